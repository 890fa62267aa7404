/*
 * Reads a bitmap file front to back without seeking: the 14-byte file header, then the information
 * block, then the pixels. The two sizes in the header are checked against each other and the real
 * file size before they size a buffer. Failures of the file class are turned into the same
 * exception as a malformed file.
 */
#include "win/WIN_LoadBitmapFile.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_File.h"

namespace win {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kSmallestInfoHeader = 12;

std::uint32_t U32At(const std::uint8_t* p)
{
    // Each byte is widened before its shift, so the result depends neither on the host's byte
    // order nor on the alignment of p.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void ReadExactly(File_t& file, std::vector<std::uint8_t>& buffer, std::uint32_t count, const std::string& path)
{
    buffer.resize(count);
    // A short read counts as failure; a count of 0 leaves the buffer empty without a read.
    if (count != 0 && file.Read(buffer.data(), count) != count) throw glo::FileError_t(__FILE__, __LINE__, path);
}

} // namespace

void LoadBitmapFile(const std::string& path, std::vector<std::uint8_t>& info, std::vector<std::uint8_t>& pixels)
{
    try {
        File_t file(path, kGenericRead, kOpenExisting, kFileAttributeNormal, kFileShareRead | kFileShareWrite);
        const std::uint32_t realSize = file.GetSize();
        std::uint8_t header[kFileHeaderSize];
        if (file.Read(header, kFileHeaderSize) != kFileHeaderSize || header[0] != 'B' || header[1] != 'M')
            throw glo::FileError_t(__FILE__, __LINE__, path);
        const std::uint32_t fileSize = U32At(header + 2);
        const std::uint32_t pixelOffset = U32At(header + 10);
        // In this order the subtractions below cannot wrap.
        if (pixelOffset < kFileHeaderSize + kSmallestInfoHeader || pixelOffset > fileSize || fileSize > realSize)
            throw glo::FileError_t(__FILE__, __LINE__, path);
        // With a pixel offset of 54 and a file size of 1254, info gets 40 bytes and pixels 1200.
        // The offset check leaves at least 12 bytes here, so the u32 read below stays inside info.
        ReadExactly(file, info, pixelOffset - kFileHeaderSize, path);
        const std::uint32_t infoHeaderSize = U32At(info.data());
        if (infoHeaderSize < kSmallestInfoHeader || infoHeaderSize > info.size())
            throw glo::FileError_t(__FILE__, __LINE__, path);
        ReadExactly(file, pixels, fileSize - pixelOffset, path);
    } catch (const glo::FileError_t&) {
        throw;
    } catch (const Error_t&) {
        // Cannot open or read, or a file of 4 GiB or more.
        throw glo::FileError_t(__FILE__, __LINE__, path);
    }
}

} // namespace win
