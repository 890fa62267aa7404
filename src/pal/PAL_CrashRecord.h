#ifndef PAL_CRASHRECORD_H
#define PAL_CRASHRECORD_H
// PAL_CrashRecord.h - what a processor fault leaves for the next start: a record of fixed size
// written with write() into a file opened beforehand, from the fault handler, which neither
// allocates nor parses. It holds the signal, the faulting and accessed addresses, the return
// addresses of the faulting thread and the table of modules loaded when the record was armed.
//
// Layout, little-endian: "VCR1", the record size (u32), signal (i32), si_code (i32), program
// address (u64), data address (u64), frame count (u32), module count (u32), kCrashFrames
// addresses (u64), then kCrashModules modules of start, end and bias (u64 each), build id
// (kBuildIdSize bytes, zero-padded text) and path (kPathSize bytes, zero-padded text).

#include "pal/PAL_Signals.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pal {

struct CrashModule_t {
    std::uint64_t start = 0, end = 0, bias = 0;
    std::string buildId;
    std::string path;
};

struct CrashRecord_t {
    int signal = 0;
    int code = 0;
    std::uint64_t programAddress = 0;
    std::uint64_t dataAddress = 0;
    std::vector<std::uint64_t> frames;  // innermost first, the faulting instruction first of all
    std::vector<CrashModule_t> modules;
};

constexpr std::size_t kCrashFrames = 50;
constexpr std::size_t kCrashModules = 96;
constexpr std::size_t kBuildIdSize = 48;
constexpr std::size_t kPathSize = 256;
constexpr std::size_t kCrashHeaderSize = 4 + 4 + 4 + 4 + 8 + 8 + 4 + 4;
constexpr std::size_t kCrashModuleSize = 3 * 8 + kBuildIdSize + kPathSize;
constexpr std::size_t kCrashRecordSize = kCrashHeaderSize + kCrashFrames * 8 + kCrashModules * kCrashModuleSize;

// From now on the first fault of the process writes its record at the start of fd (which the
// caller keeps open). The modules are those a frame may lie in; longer texts are cut.
void ArmCrashRecord(int fd, const std::vector<CrashModule_t>& modules);
// No record is written any more (fd is not closed).
void DisarmCrashRecord();
// Called by the fault handler; async-signal-safe, writes at most once. True when this call
// wrote the record.
bool WriteCrashRecord(const Fault_t& fault) noexcept;

// The bytes as a record; none when they are not one (wrong size, tag or counts).
std::optional<CrashRecord_t> ParseCrashRecord(const std::string& bytes);
// The record's bytes (tests, and the handler's layout in one place).
std::string FormatCrashRecord(const CrashRecord_t& record);

} // namespace pal

#endif
