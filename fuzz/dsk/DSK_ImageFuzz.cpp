// Fuzz target: the map image reader. Opens the input as an image, reads every partition's
// directories and files, then writes a file into a writable copy and closes it.
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "glo/GLO_Exception.h"
#include "support/SUP_ImageMedia.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The reader's caller decides how much it reads; a file may name blocks past the end of the input.
constexpr std::uint32_t kMaxBytesPerFile = 1u << 20;

void ReadDirectory(dsk::Directory_t& directory, unsigned depth)
{
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (auto it = directory.Begin(); it != directory.End(); ++it) {
        dsk::FileBuffer_t& state = it.GetBuffer();
        if (state.IsDirectory()) {
            if (!state.IsRoot() && depth < 4)
                if (dsk::Directory_t* sub = directory.GetSubDirectory(state.GetName())) ReadDirectory(*sub, depth + 1);
            continue;
        }
        dsk::File_t file(state, dsk::File_t::kRead);
        const std::uint32_t size = std::min(file.GetSize(), kMaxBytesPerFile);
        for (std::uint32_t at = 0; at < size;) {
            const std::uint32_t n = std::min<std::uint32_t>(size - at, static_cast<std::uint32_t>(chunk.size()) - at % 977);
            file.Read(chunk.data(), n);
            at += n;
        }
        const std::uint8_t* view = nullptr;
        file.SeekAbsolute(file.GetSize() / 2);
        file.Peek(&view);
    }
}

void ReadImage(const std::string& bytes)
{
    support::MemoryMedia_t media(bytes, true);
    dsk::Disk_t disk(media, 8);
    for (unsigned i = 0; i < disk.GetPartitionCount(); ++i) {
        try {
            ReadDirectory(disk.GetPartition(i).GetRootDirectory(), 0);
        } catch (const glo::Assert_t&) {
            throw;
        } catch (const glo::Exception_t&) {
        }
    }
}

void WriteImage(const std::string& bytes)
{
    support::MemoryMedia_t media(bytes, false);
    media.SetCapacity(bytes.size() + (1u << 20));
    dsk::Disk_t disk(media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    {
        dsk::File_t file("FUZZ.BIN", root, dsk::File_t::kWrite);
        const std::vector<std::uint8_t> data(3000, 0x5A);
        file.Write(data.data(), static_cast<std::uint32_t>(data.size()));
        file.Close();
    }
    disk.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (auto run : {ReadImage, WriteImage}) {
        try {
            run(bytes);
        } catch (const glo::Assert_t&) {
            // An image must never reach an internal consistency check.
            __builtin_trap();
        } catch (const glo::Exception_t&) {
            // Refused images and failed writes are errors, never crashes. Assertions are bugs.
        } catch (const support::MediaFailure_t&) {
        }
    }
    return 0;
}
