// Bitmap files: the good case and headers whose fields do not fit the file.

#include "glo/GLO_Exception.h"
#include "support/TestSupport.h"
#include "win/WIN_LoadBitmapFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Writes the low byte first, as bitmap headers store numbers: 40 becomes 28 00 00 00 in hex. It
// overwrites in place, so the string must already reach at + 4.
void PutU32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 2 x 2 bitmap of 24 bits: 14-byte file header, 40-byte information header, 16 pixel bytes.
std::string GoodBitmap()
{
    // A row of two 3-byte pixels is 6 bytes, padded to 8, so two rows take 16.
    std::string s(14 + 40 + 16, '\0');
    s[0] = 'B';
    s[1] = 'M';
    // Header fields by offset: 2 is the file size (70), 10 the start of the pixels, 14 the size of
    // the information header, 18 the width and 22 the height.
    PutU32(s, 2, static_cast<std::uint32_t>(s.size()));
    PutU32(s, 10, 54);
    PutU32(s, 14, 40);
    PutU32(s, 18, 2);
    PutU32(s, 22, 2);
    // Each pixel byte holds its own file offset, so a read that starts at the wrong place shows in
    // the first value.
    for (std::size_t i = 54; i < s.size(); ++i) s[i] = static_cast<char>(i);
    return s;
}

TEST(WinBitmap, ReadsInformationAndPixels)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "b.bmp", GoodBitmap());
    std::vector<std::uint8_t> info, pixels;
    win::LoadBitmapFile(dir / "b.bmp", info, pixels);
    ASSERT_EQ(info.size(), 40u);
    EXPECT_EQ(info[0], 40);
    // Byte 4 of the information header is the low byte of the width.
    EXPECT_EQ(info[4], 2);
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(pixels[0], 54);
}

struct BadBitmap_t {
    const char* label;
    std::string bytes;
};

// Changes a single field of the good file, so the refusal is due to that field alone.
BadBitmap_t Patched(const char* label, std::size_t at, std::uint32_t value)
{
    std::string s = GoodBitmap();
    PutU32(s, at, value);
    return {label, s};
}

TEST(WinBitmap, BadHeadersAreFileErrors)
{
    std::string wrongMagic = GoodBitmap();
    wrongMagic[1] = 'A';
    // The wrap cases aim at unsigned subtraction: a pixel offset of 4 less the 14-byte header, or
    // a file size of 70 less an offset of 1000, would come out as a huge length.
    const BadBitmap_t cases[] = {
        {"empty file", ""},
        {"shorter than the file header", GoodBitmap().substr(0, 13)},
        {"wrong signature", wrongMagic},
        Patched("pixel offset inside the file header (would wrap)", 10, 4),
        Patched("pixel offset leaves no room for an information header", 10, 20),
        Patched("pixel offset past the file size field (would wrap)", 10, 1000),
        Patched("file size field past the real file", 2, 0xFFFFFFF0u),
        Patched("file size field of 0", 2, 0),
        Patched("information header larger than its room", 14, 1000),
        Patched("information header smaller than any", 14, 3),
        {"cut short after the header", GoodBitmap().substr(0, 30)},
    };
    support::TempDir_t dir;
    for (const auto& c : cases) {
        const std::string path = dir / "bad.bmp";
        support::WriteFile(path, c.bytes);
        std::vector<std::uint8_t> info, pixels;
        try {
            win::LoadBitmapFile(path, info, pixels);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const glo::FileError_t& e) {
            EXPECT_EQ(e.GetPath(), path) << c.label;
        }
        // Checked after the failure too: a size field of 0xFFFFFFF0 must not lead to buffers of
        // that size, and an empty file must leave both empty.
        EXPECT_LE(info.size() + pixels.size(), c.bytes.size()) << c.label << ": nothing sized beyond the file";
    }
}

TEST(WinBitmap, MissingFileIsAFileError)
{
    support::TempDir_t dir;
    std::vector<std::uint8_t> info, pixels;
    EXPECT_THROW(win::LoadBitmapFile(dir / "none.bmp", info, pixels), glo::FileError_t);
}

} // namespace
