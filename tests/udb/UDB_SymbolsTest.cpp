// Waypoint symbols: names, groups, custom symbol files and the checks made before a bitmap is decoded.
#include "UDB_TestSupport.h"

#include "udb/UDB_Symbols.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using namespace udb;
using udbtest::Bytes_t;

// Checks the symbol code against tables of inputs and expected results. Numbers 0 to 220 are built
// in and 500 to 563 stand for custom files, so file number 5 becomes symbol 505. Bitmap() builds
// image files in memory, and the decoding checks damage parts of its output. The tests share no
// state and need no order.
TEST(UdbSymbols, NamesAndGroups)
{
    struct Row_t {
        Symbol_t symbol;
        std::uint32_t string;
    } rows[] = {{0, 4720}, {118, 4838}, {119, 5067}, {122, 5076}, {123, 5070}, {129, 5077}, {139, 5087},
                {140, 5091}, {149, 7500}, {155, 7510}, {220, 7575}, {500, 7610}, {563, 7610}};
    for (const Row_t& row : rows) EXPECT_EQ(SymbolNameString(row.symbol), row.string) << row.symbol;
    EXPECT_THROW(SymbolNameString(221), glo::OutOfRange_t);

    SymbolIndexTable_t none;
    const auto groups = MakeSymbolGroups(none);
    ASSERT_EQ(groups.size(), 11u);
    // A multiset keeps repeats, so a symbol listed in two groups fails the count of 1 below.
    std::multiset<Symbol_t> codes;
    for (const auto& g : groups)
        for (const auto& e : g.entries) codes.insert(e.first);
    EXPECT_EQ(codes.size(), 221u);
    for (Symbol_t c = 0; c <= 220; ++c) EXPECT_EQ(codes.count(c), 1u) << c;
    EXPECT_EQ(groups[8].entries.front().first, 119);

    SymbolIndexTable_t custom;
    EXPECT_TRUE(custom.Add(505, 222));
    EXPECT_TRUE(custom.Add(500, 221));
    EXPECT_FALSE(custom.Add(505, 223));  // the first file of a number wins
    EXPECT_FALSE(custom.Add(564, 224));
    const auto withCustom = MakeSymbolGroups(custom);
    ASSERT_EQ(withCustom.size(), 12u);
    // These entries hold image indexes, not symbol numbers: 500 and 505 appear as 221 and 222,
    // ascending although 505 was added first.
    EXPECT_EQ(withCustom[11].entries, (std::vector<std::pair<Symbol_t, std::uint32_t>>{{221, 7610}, {222, 7610}}));
    EXPECT_EQ(custom.ImageIndexOfSymbol(42), 42);
    EXPECT_EQ(custom.ImageIndexOfSymbol(505), 222);
    // A custom number without an image falls back to 18, as does an unknown image index below.
    EXPECT_EQ(custom.ImageIndexOfSymbol(506), 18);
    EXPECT_EQ(custom.SymbolOfImageIndex(222), 505);
    EXPECT_EQ(custom.SymbolOfImageIndex(230), 18);
}

TEST(UdbSymbols, CustomSymbolFileNames)
{
    struct Row_t {
        const char* name;
        int n;  // -1: refused
    } rows[] = {{"5.bmp", 5}, {"05.bmp", 5}, {"005.bmp", 5}, {"63.bmp", 63}, {"64.bmp", -1}, {"abc.bmp", -1},
                {"1a.bmp", -1}, {"-1.bmp", -1}, {".bmp", -1}, {"7", 7}, {"1.2.bmp", -1}};
    for (const Row_t& row : rows) {
        const auto n = ParseCustomSymbolName(row.name);
        EXPECT_EQ(n.IsSet() ? n.Get() : -1, row.n) << row.name;
    }
    support::TempDir_t dir;
    // Each temporary stream closes before the search runs. 5.BMP and 05.bmp both mean number 5, so
    // only one may be reported.
    for (const char* name : {"5.BMP", "05.bmp", "12.bmp", "x.bmp", "13.txt"}) std::ofstream(dir / name) << "x";
    const auto files = FindCustomSymbolFiles(dir.Path());
    std::set<Symbol_t> found;
    for (const auto& f : files) found.insert(f.first);
    EXPECT_EQ(found, (std::set<Symbol_t>{505, 512}));
    // The set would hide a second file for 505; the size shows it.
    EXPECT_EQ(files.size(), 2u);
}

// A Windows bitmap with an information header of 40 bytes and a zeroed palette and pixels.
std::string Bitmap(std::int32_t width, std::int32_t height, std::uint32_t bits, std::size_t cutPixels = 0)
{
    const std::uint32_t palette = bits <= 8 ? (1u << bits) * 4 : 0;
    // Rows are padded to 4-byte units: 10 pixels at 8 bits give (80 + 31) / 32 = 3 units, 12
    // bytes.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
    const std::uint32_t pixels = row * static_cast<std::uint32_t>(height < 0 ? -height : height);
    Bytes_t b;
    b.Raw("BM").U32(14 + 40 + palette + pixels).U32(0).U32(14 + 40 + palette);
    b.U32(40).I32(width).I32(height).U16(1).U16(bits).U32(0).U32(pixels).U32(2835).U32(2835).U32(0).U32(0);
    // Only the data is shortened; the size fields above still state the full amount. cutPixels
    // must not exceed palette + pixels, or the unsigned subtraction wraps.
    b.Raw(std::string(palette + pixels - cutPixels, '\0'));
    return b.Str();
}

TEST(UdbSymbols, BitmapsAreCheckedBeforeDecoding)
{
    // The replaced offsets count from the start of the file: width and height fill the 8 bytes at
    // 18, after the 14-byte file header and the 4-byte header size; bits per pixel are at 28.
    struct Row_t {
        const char* label;
        std::string bytes;
        bool accepted;
    } rows[] = {
        {"10 x 10 at 8 bits", Bitmap(10, 10, 8), true},
        {"32 x 20 at 24 bits", Bitmap(32, 20, 24), true},
        {"top-down 24 x 24 at 32 bits", Bitmap(24, -24, 32), true},
        {"5000 x 5000 declared in a small file", Bitmap(10, 10, 8).replace(18, 8, Bytes_t().I32(5000).I32(5000).Str()), false},
        {"rows cut short", Bitmap(16, 16, 24, 10), false},
        {"7 bits per pixel", Bitmap(8, 8, 24).replace(28, 2, Bytes_t().U16(7).Str()), false},
        {"zero width", Bitmap(0, 8, 24), false},
        {"not a bitmap", std::string("PNG...................................................."), false},
        {"header cut", Bitmap(8, 8, 24).substr(0, 30), false},
    };
    for (const Row_t& row : rows) {
        std::string reason;
        EXPECT_EQ(CheckSymbolBitmap(row.bytes, kMaxSymbolBitmapSide, &reason), row.accepted) << row.label << ": " << reason;
    }
}

TEST(UdbSymbols, ImageListeners)
{
    struct Counter_t : ImageListener_t {
        int changes = 0;
        void ImageListChanged() override { ++changes; }
    } a, b;
    ImageBroadcaster_t listeners;
    listeners.AddListener(&a);
    listeners.AddListener(&a);
    listeners.AddListener(&b);
    listeners.Notify();
    listeners.RemoveListener(&b);
    listeners.RemoveListener(&b);
    listeners.Notify();
    // Adding a twice registers it once, so two notifications give 2, not 4. The repeated removal
    // of b does nothing.
    EXPECT_EQ(a.changes, 2);
    EXPECT_EQ(b.changes, 1);
    EXPECT_THROW(listeners.AddListener(nullptr), glo::Assert_t);
}

} // namespace
