/*
 * Writes a fixed-size crash record from a fault handler and converts such records to and from a
 * structure. ArmCrashRecord does the work that needs allocation ahead of time, filling the module
 * table in static memory, so WriteCrashRecord has only to add the frames and header and write the
 * buffer out. FormatCrashRecord produces the same byte layout in a string, and ParseCrashRecord
 * reads it back after checking it.
 */
#include "pal/PAL_CrashRecord.h"

#include "pal/PAL_StackTrace.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace pal {

namespace {

constexpr std::size_t kFramesAt = kCrashHeaderSize;
// The frame area has its full size whatever the number of frames found, so the modules start at a
// constant offset.
constexpr std::size_t kModulesAt = kFramesAt + kCrashFrames * 8;

// Prepared when armed; the handler fills the header and the frames in place.
unsigned char g_record[kCrashRecordSize];
// The module ranges are kept here as plain numbers too, so the frame walk can compare addresses
// without decoding the record.
std::uint64_t g_moduleStart[kCrashModules];
std::uint64_t g_moduleEnd[kCrashModules];
std::size_t g_moduleCount = 0;
// A negative value means disarmed.
std::atomic<int> g_fd{-1};
// Set by the first write and cleared by arming, which allows one record per arming.
std::atomic<bool> g_written{false};

// Stores the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void Put32(unsigned char* at, std::uint32_t value) noexcept
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void Put64(unsigned char* at, std::uint64_t value) noexcept
{
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t Get32(const unsigned char* at) noexcept
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

std::uint64_t Get64(const unsigned char* at) noexcept
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// Fills a fixed text field. At most size - 1 bytes are copied over zeros, so longer text is cut
// and a terminating zero remains.
void PutText(unsigned char* at, std::size_t size, const std::string& text)
{
    std::memset(at, 0, size);
    std::memcpy(at, text.data(), std::min(text.size(), size - 1));
}

// Stops at the field's end if there is no zero, so a damaged record cannot lead the read into the
// next field.
std::string GetText(const unsigned char* at, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && at[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(at), length);
}

void PutHeader(unsigned char* record, int signal, int code, std::uint64_t pc, std::uint64_t data, std::size_t frames,
               std::size_t modules) noexcept
{
    std::memcpy(record, "VCR1", 4);
    Put32(record + 4, static_cast<std::uint32_t>(kCrashRecordSize));
    Put32(record + 8, static_cast<std::uint32_t>(signal));
    Put32(record + 12, static_cast<std::uint32_t>(code));
    Put64(record + 16, pc);
    Put64(record + 24, data);
    Put32(record + 32, static_cast<std::uint32_t>(frames));
    Put32(record + 36, static_cast<std::uint32_t>(modules));
}

// Writes every slot of the table, taking a default-constructed module for those beyond the list.
void PutModules(unsigned char* record, const std::vector<CrashModule_t>& modules)
{
    for (std::size_t i = 0; i < kCrashModules; ++i) {
        unsigned char* at = record + kModulesAt + i * kCrashModuleSize;
        const CrashModule_t empty;
        const CrashModule_t& module = i < modules.size() ? modules[i] : empty;
        Put64(at, module.start);
        Put64(at + 8, module.end);
        Put64(at + 16, module.bias);
        PutText(at + 24, kBuildIdSize, module.buildId);
        PutText(at + 24 + kBuildIdSize, kPathSize, module.path);
    }
}

// The end address is exclusive, so adjoining modules do not both claim the boundary.
bool InArmedModule(std::uint64_t address) noexcept
{
    for (std::size_t i = 0; i < g_moduleCount; ++i)
        if (address >= g_moduleStart[i] && address < g_moduleEnd[i]) return true;
    return false;
}

} // namespace

void ArmCrashRecord(int fd, const std::vector<CrashModule_t>& modules)
{
    // Withdrawn first, so a fault during the preparation finds no descriptor and leaves the
    // half-filled record alone.
    g_fd.store(-1);
    const std::size_t count = std::min(modules.size(), kCrashModules);
    // Also clears the frames of an earlier record, which a shorter walk would not overwrite.
    std::memset(g_record, 0, sizeof g_record);
    PutModules(g_record, std::vector<CrashModule_t>(modules.begin(), modules.begin() + static_cast<long>(count)));
    for (std::size_t i = 0; i < count; ++i) {
        g_moduleStart[i] = modules[i].start;
        g_moduleEnd[i] = modules[i].end;
    }
    g_moduleCount = count;
    g_written.store(false);
    // Stored last: a handler that sees the descriptor finds the record, the ranges and the cleared
    // flag ready.
    g_fd.store(fd);
}

void DisarmCrashRecord() { g_fd.store(-1); }

bool WriteCrashRecord(const Fault_t& fault) noexcept
{
    const int fd = g_fd.load();
    // The exchange lets only one caller proceed when several threads fault together. It is not
    // reached while disarmed, so such a call does not use up the one write.
    if (fd < 0 || g_written.exchange(true)) return false;
    std::size_t frames = 0;
    // The faulting address is always the first frame, even outside the known modules, as after a
    // jump to a bad address.
    Put64(g_record + kFramesAt, fault.programAddress);
    frames = 1;
    auto fp = reinterpret_cast<std::uintptr_t>(ContextFramePointer(fault.context));
    // The chain may be corrupt, so a null or misaligned pointer ends the walk before it is read.
    while (frames < kCrashFrames && fp != 0 && fp % sizeof(void*) == 0) {
        std::uintptr_t frame[2];
        // frame[0] is the caller's saved frame pointer and frame[1] the return address; one
        // outside the armed modules is taken as the end of the usable chain.
        if (!ReadMemory(fp, frame, sizeof frame) || !InArmedModule(frame[1])) break;
        Put64(g_record + kFramesAt + frames * 8, frame[1]);
        ++frames;
        // Callers' frames lie at higher addresses, so a pointer that does not rise is bad;
        // stopping here also prevents an endless loop.
        if (frame[0] <= fp) break;
        fp = frame[0];
    }
    // The header comes after the walk because it holds the number of frames.
    PutHeader(g_record, fault.signal, fault.code, fault.programAddress, fault.dataAddress, frames, g_moduleCount);
    std::size_t done = 0;
    while (done < kCrashRecordSize) {
        // A short write continues from where it stopped; the explicit offset puts the record at
        // the start of the file whatever the descriptor's position.
        const ssize_t n = ::pwrite(fd, g_record + done, kCrashRecordSize - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::fdatasync(fd);
    return true;
}

std::string FormatCrashRecord(const CrashRecord_t& record)
{
    std::string bytes(kCrashRecordSize, '\0');
    auto* at = reinterpret_cast<unsigned char*>(bytes.data());
    // Frames and modules beyond the layout's capacity are dropped, and the header gets the reduced
    // counts.
    const std::size_t frames = std::min(record.frames.size(), kCrashFrames);
    const std::size_t modules = std::min(record.modules.size(), kCrashModules);
    PutHeader(at, record.signal, record.code, record.programAddress, record.dataAddress, frames, modules);
    for (std::size_t i = 0; i < frames; ++i) Put64(at + kFramesAt + i * 8, record.frames[i]);
    PutModules(at, std::vector<CrashModule_t>(record.modules.begin(), record.modules.begin() + static_cast<long>(modules)));
    return bytes;
}

std::optional<CrashRecord_t> ParseCrashRecord(const std::string& bytes)
{
    // The exact size is checked first, which keeps all the fixed offsets read below within the
    // string.
    if (bytes.size() != kCrashRecordSize) return std::nullopt;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(at, "VCR1", 4) != 0 || Get32(at + 4) != kCrashRecordSize) return std::nullopt;
    const std::uint32_t frames = Get32(at + 32);
    const std::uint32_t modules = Get32(at + 36);
    // The counts come from the input and drive the loops below, so they must not exceed the
    // tables.
    if (frames > kCrashFrames || modules > kCrashModules) return std::nullopt;
    CrashRecord_t record;
    record.signal = static_cast<int>(Get32(at + 8));
    record.code = static_cast<int>(Get32(at + 12));
    record.programAddress = Get64(at + 16);
    record.dataAddress = Get64(at + 24);
    for (std::uint32_t i = 0; i < frames; ++i) record.frames.push_back(Get64(at + kFramesAt + i * 8));
    for (std::uint32_t i = 0; i < modules; ++i) {
        const unsigned char* module = at + kModulesAt + i * kCrashModuleSize;
        record.modules.push_back({Get64(module), Get64(module + 8), Get64(module + 16), GetText(module + 24, kBuildIdSize),
                                  GetText(module + 24 + kBuildIdSize, kPathSize)});
    }
    return record;
}

} // namespace pal
