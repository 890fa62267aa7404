// The bitmap file reader through a scratch file. A file that loads hands back exactly the bytes
// its header points at; any other file fails with glo::FileError_t.

#include "FUZZ_Check.h"
#include "FUZZ_Scratch.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_LoadBitmapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads the input through a scratch file, then reads the header fields again straight from the
// input and compares both returned vectors with the bytes they should cover. With a pixel offset
// of 54 and a file size of 58, info must be the 40 bytes from 14 and pixels the 4 bytes from 54.
std::uint32_t U32At(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::Require;
    const std::string path = fuzzsupport::Scratch_t::Write("image.bmp", data, size);
    std::vector<std::uint8_t> info, pixels;
    try {
        win::LoadBitmapFile(path, info, pixels);
    } catch (const glo::FileError_t& e) {
        Require(e.GetPath() == path, "a bad bitmap is named in its error");
        return 0;
    }
    // Must hold before the two reads below, which reach up to byte 13.
    Require(size >= 14, "a loaded bitmap has its file header");
    const std::uint32_t fileSize = U32At(data + 2);
    const std::uint32_t pixelOffset = U32At(data + 10);
    // Keeps the later subtraction and comparisons inside the input; bytes after the declared file
    // size are allowed.
    Require(fileSize <= size && pixelOffset <= fileSize, "a loaded bitmap lies inside its file");
    Require(info.size() == pixelOffset - 14 && std::memcmp(info.data(), data + 14, info.size()) == 0,
            "the bitmap information is the bytes before the pixels");
    Require(info.size() >= 12 && U32At(info.data()) <= info.size(), "the information header fits");
    // An empty vector may give a null pointer, which memcmp must not get even for zero bytes.
    Require(pixels.size() == fileSize - pixelOffset &&
                (pixels.empty() || std::memcmp(pixels.data(), data + pixelOffset, pixels.size()) == 0),
            "the pixels are the bytes up to the declared file size");
    return 0;
}
