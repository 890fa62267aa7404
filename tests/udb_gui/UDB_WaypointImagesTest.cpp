// Tests of the waypoint symbol images: custom symbol files loaded beside a small built-in strip,
// their cells, the seeded custom folder and the holder's reloads.

#include "gdi/GDI_DibSection.h"
#include "gdi/GDI_Exception.h"
#include "pal/PAL_ResourceFile.h"
#include "support/TestSupport.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Lowest byte first, as bitmap headers store numbers: Le(40, 4) gives the bytes 40, 0, 0, 0. Bits
// above the requested bytes are dropped.
std::string Le(std::uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// An uncompressed bottom-up bitmap file.
std::string WpiBmp(std::int32_t width, std::int32_t height, std::uint16_t bits, const std::string& pixels,
                   const std::string& table = {})
{
    // The 14-byte file header and the 40-byte info header make 54 bytes, and the colour table of
    // 4-byte entries follows: two colours put the pixels at 62. Callers pass rows already padded
    // and with the bottom row first.
    const std::uint32_t offset = 54 + static_cast<std::uint32_t>(table.size());
    const std::uint32_t colours = static_cast<std::uint32_t>(table.size() / 4);
    std::string info = Le(40, 4) + Le(static_cast<std::uint32_t>(width), 4) + Le(static_cast<std::uint32_t>(height), 4) +
                       Le(1, 2) + Le(bits, 2) + Le(0, 4) + Le(static_cast<std::uint32_t>(pixels.size()), 4) + Le(0, 4) +
                       Le(0, 4) + Le(colours, 4) + Le(0, 4);
    return "BM" + Le(offset + static_cast<std::uint32_t>(pixels.size()), 4) + Le(0, 4) + Le(offset, 4) + info + table +
           pixels;
}

// A 24-bit picture of one colour (red, green, blue).
std::string WpiSolid24(std::int32_t width, std::int32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::string row;
    for (std::int32_t x = 0; x < width; ++x) row += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    // Bitmap rows fill whole groups of 4 bytes: 10 pixels take 30 bytes and are padded to 32.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    std::string pixels;
    for (std::int32_t y = 0; y < height; ++y) pixels += row;
    return WpiBmp(width, height, 24, pixels);
}

// An 8-bit picture: every pixel colour 0 (red, green, blue) but the top-left one, colour 1 (black).
std::string WpiPalette8(std::int32_t side, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const std::string table = std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\0'} + Le(0, 4);
    std::string pixels;
    const std::size_t stride = (static_cast<std::size_t>(side) + 3) / 4 * 4;
    for (std::int32_t y = 0; y < side; ++y) {
        std::string row(stride, '\0');
        if (y == side - 1) row[0] = 1;  // the last file row is the top row
        pixels += row;
    }
    return WpiBmp(side, side, 8, pixels, table);
}

// A built-in strip: every image magenta with one black pixel in its middle.
void WpiStrip(gdi::DibSection_t& strip, std::int32_t side)
{
    strip.Create(udb::kBuiltInSymbols * side, side);
    std::uint32_t* p = strip.GetPixels();
    for (std::int32_t i = 0; i < strip.GetWidth() * side; ++i) p[i] = gdi::PixelOf(udb::kSymbolMaskColour);
    // The strip is one picture with its cells side by side, so a step down one row is the width of
    // the whole strip. With a side of 16, image 3 gets its black pixel at row 8, column 3 * 16 + 8
    // = 56.
    for (std::int32_t i = 0; i < udb::kBuiltInSymbols; ++i) p[(side / 2) * strip.GetWidth() + i * side + side / 2] = 0;
}

bool WpiIsMagenta(const gdi::DibSection_t& cell, std::int32_t x, std::int32_t y)
{
    return gdi::PixelIs(cell.GetPixel(x, y), udb::kSymbolMaskColour);
}

bool WpiExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(UdbWaypointImages, LoadsNumberedFilesAfterTheStrip)
{
    support::TempDir_t dir;
    // Three spellings of number 5, which must yield symbol 505 once; the test leaves open which of
    // the three pictures is used.
    support::WriteFile(dir / "5.bmp", WpiSolid24(10, 10, 255, 0, 0));
    support::WriteFile(dir / "05.bmp", WpiSolid24(10, 10, 0, 255, 0));
    support::WriteFile(dir / "005.bmp", WpiSolid24(10, 10, 0, 0, 255));
    support::WriteFile(dir / "7.BMP", WpiSolid24(32, 20, 0, 0, 255));
    // Each of these holds a readable bitmap, so only its name can keep it out: a number too high,
    // characters that are not digits, no number at all or another extension.
    for (const char* ignored : {"64.bmp", "abc.bmp", "1a.bmp", "-1.bmp", ".bmp", "3.png"})
        support::WriteFile(dir / ignored, WpiSolid24(4, 4, 0, 0, 0));
    // Unreadable files are skipped: cut short, a huge declared size, not a bitmap at all.
    support::WriteFile(dir / "8.bmp", WpiSolid24(10, 10, 1, 2, 3).substr(0, 80));
    std::string huge = WpiSolid24(2, 2, 1, 2, 3);
    // Bytes 18 to 25 hold the width and height, so the file now claims 100000 x 100000 pixels
    // while only 16 bytes of pixels follow.
    huge.replace(18, 8, Le(100000, 4) + Le(100000, 4));
    support::WriteFile(dir / "9.bmp", huge);
    support::WriteFile(dir / "10.bmp", "hello");

    gdi::DibSection_t strip;
    WpiStrip(strip, 16);
    udb::WaypointImages_t images(strip, 16, dir.Path());
    EXPECT_EQ(images.GetImageCount(), udb::kBuiltInSymbols + 2);
    EXPECT_EQ(images.GetCount(), udb::kBuiltInSymbols + 2);

    const std::int32_t i505 = images.ImageIndexOfSymbol(505);
    const std::int32_t i507 = images.ImageIndexOfSymbol(507);
    EXPECT_GE(i505, udb::kBuiltInSymbols);
    EXPECT_GE(i507, udb::kBuiltInSymbols);
    EXPECT_NE(i505, i507);
    EXPECT_EQ(images.SymbolOfImageIndex(i505), 505);
    EXPECT_EQ(images.SymbolOfImageIndex(i507), 507);
    struct Case_t {
        udb::Symbol_t symbol;
        std::int32_t index;
    };
    // Built-in symbols 0 and 220 are their own image index. Numbers between the built-in and
    // custom ranges, custom numbers without a file and those whose file could not be read fall
    // back to image 18, while -1 stays -1.
    for (const Case_t& c : {Case_t{0, 0}, Case_t{220, 220}, Case_t{221, 18}, Case_t{499, 18}, Case_t{500, 18},
                            Case_t{508, 18}, Case_t{509, 18}, Case_t{-1, -1}})
        EXPECT_EQ(images.ImageIndexOfSymbol(c.symbol), c.index) << c.symbol;
    EXPECT_EQ(images.SymbolOfImageIndex(220), 220);
    EXPECT_EQ(images.SymbolOfImageIndex(udb::kBuiltInSymbols + 2), 18);

    // The custom images were measured like the strip's: the centred 10 x 10 square and the
    // squeezed picture that fills its cell.
    EXPECT_EQ(images.GetOpaqueSize(0), (pal::gui::Size_t{2, 2}));
    EXPECT_GE(images.GetOpaqueSize(i505).cx, 10);
    EXPECT_GE(images.GetOpaqueSize(i507).cx, 16);
    // Magenta of the cells is transparent in the list.
    EXPECT_EQ(qAlpha(images.Get(i505).pixel(0, 0)), 0);
    // In a 16-pixel cell the 10-pixel square starts at (16 - 10) / 2 = 3 and ends at 12, so (8, 8)
    // is inside it and (0, 0) is margin.
    EXPECT_NE(qAlpha(images.Get(i505).pixel(8, 8)), 0);

    const auto entries = images.CustomSymbolEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, i505);
    EXPECT_EQ(entries[1].first, i507);
}

TEST(UdbWaypointImages, CellsAreCentredOrSqueezed)
{
    support::TempDir_t dir;
    for (std::int32_t side : {16, 24}) {
        gdi::DibSection_t cell;
        support::WriteFile(dir / "small.bmp", WpiSolid24(10, 10, 255, 0, 0));
        udb::WaypointImages_t::PrepareCustomSymbolBitmap(dir / "small.bmp", side, cell);
        ASSERT_EQ(cell.GetWidth(), side);
        ASSERT_EQ(cell.GetHeight(), side);
        // Margin before the centred square: 3 for a side of 16 and 7 for 24. The four probes below
        // sit just outside and just inside two opposite corners.
        const std::int32_t o = (side - 10) / 2;
        EXPECT_TRUE(WpiIsMagenta(cell, o - 1, o - 1)) << side;
        EXPECT_FALSE(WpiIsMagenta(cell, o, o)) << side;
        EXPECT_FALSE(WpiIsMagenta(cell, o + 9, o + 9)) << side;
        EXPECT_TRUE(WpiIsMagenta(cell, o + 10, o + 10)) << side;

        // At 16 both dimensions are too large; at 24 only the width is, yet the probes still
        // expect blue in both corners. The height of 20 is thus stretched to 24, and the
        // proportions are not kept.
        support::WriteFile(dir / "big.bmp", WpiSolid24(32, 20, 0, 0, 255));
        udb::WaypointImages_t::PrepareCustomSymbolBitmap(dir / "big.bmp", side, cell);
        ASSERT_EQ(cell.GetWidth(), side);
        for (std::int32_t xy : {0, side / 2, side - 1})
            EXPECT_EQ(cell.GetPixel(xy, xy) & 0xFFFFFFu, 0x0000FFu) << side << " at " << xy;
    }
    gdi::DibSection_t cell;
    // Called directly, the function reports a file it cannot read to its caller; the image list
    // built from a folder skips unreadable files instead.
    EXPECT_THROW(udb::WaypointImages_t::PrepareCustomSymbolBitmap(dir / "missing.bmp", 16, cell), glo::Exception_t);
}

TEST(UdbWaypointImages, NearMagentaIsSnappedInPaletteFilesOnly)
{
    support::TempDir_t dir;
    struct Case_t {
        const char* label;
        std::string file;
        bool transparent;
    };
    // The limits row and the two after it pin the edges: green up to 2 and blue from 158 count as
    // magenta, and one step beyond either does not. The same near-magenta colour in a 24-bit file
    // stays visible.
    const Case_t cases[] = {
        {"8-bit near magenta", WpiPalette8(16, 230, 0, 250), true},
        {"8-bit at the limits", WpiPalette8(16, 224, 2, 158), true},
        {"8-bit too much green", WpiPalette8(16, 230, 3, 250), false},
        {"8-bit too little blue", WpiPalette8(16, 230, 0, 157), false},
        {"24-bit near magenta", WpiSolid24(16, 16, 230, 0, 250), false},
    };
    for (const Case_t& c : cases) {
        support::WriteFile(dir / "f.bmp", c.file);
        gdi::DibSection_t cell;
        udb::WaypointImages_t::PrepareCustomSymbolBitmap(dir / "f.bmp", 16, cell);
        EXPECT_EQ(WpiIsMagenta(cell, 8, 8), c.transparent) << c.label;
    }
}

TEST(UdbWaypointImages, NewCustomFolderIsSeededOnce)
{
    pal::ResourceWriter_t writer;
    writer.Add(pal::ResourceKind_t::kBitmap, udb::kSeedCustomSymbolBitmap, WpiSolid24(12, 12, 0, 128, 0));
    const pal::ResourceFile_t resources = pal::ResourceFile_t::Parse(writer.Build(), "seed.res");
    support::TempDir_t dir;
    const std::string folder = dir / "Custom Symbols/";

    // The result is true when this call made the folder; the later calls, on a standing folder and
    // on a plain file, return false.
    ASSERT_TRUE(udb::WaypointImages_t::EnsureCustomSymbolFolder(folder, &resources));
    for (const char* name : {"000.bmp", "003.bmp", "007.bmp"}) EXPECT_TRUE(WpiExists(folder + name)) << name;
    EXPECT_FALSE(WpiExists(folder + "008.bmp"));

    gdi::DibSection_t strip;
    WpiStrip(strip, 24);
    {
        udb::WaypointImages_t images(strip, 24, folder);
        EXPECT_EQ(images.GetImageCount(), udb::kBuiltInSymbols + 8);
        for (udb::Symbol_t s = 500; s <= 507; ++s) EXPECT_GE(images.ImageIndexOfSymbol(s), udb::kBuiltInSymbols) << s;
    }

    // Removed files are not made again while the folder stands.
    ASSERT_EQ(::unlink((folder + "000.bmp").c_str()), 0);
    EXPECT_FALSE(udb::WaypointImages_t::EnsureCustomSymbolFolder(folder, &resources));
    EXPECT_FALSE(WpiExists(folder + "000.bmp"));
    udb::WaypointImages_t images(strip, 24, folder);
    EXPECT_EQ(images.ImageIndexOfSymbol(500), 18);

    // A plain file where the folder should be: nothing made, nothing loaded.
    support::WriteFile(dir / "plain", "x");
    EXPECT_FALSE(udb::WaypointImages_t::EnsureCustomSymbolFolder(dir / "plain", &resources));
    EXPECT_EQ(udb::WaypointImages_t(strip, 24, dir / "plain").GetImageCount(), udb::kBuiltInSymbols);

    // A seed bitmap missing from the resources fails the build.
    const pal::ResourceFile_t empty = pal::ResourceFile_t::Parse(pal::ResourceWriter_t().Build(), "empty.res");
    EXPECT_THROW(udb::WaypointImages_t::EnsureCustomSymbolFolder(dir / "other", &empty), gdi::RenderFailed_t);
}

TEST(UdbWaypointImages, HolderReloadsOnlyOnChangeAndKeepsItsSizeWhenABuildFails)
{
    gdi::DibSection_t strip16, strip24;
    WpiStrip(strip16, 16);
    WpiStrip(strip24, 24);
    bool large = false;
    bool fail = false;
    int builds = 0;
    // The holder asks the first function for the setting and calls the second with size 1 for
    // small or 2 for large images, here 16 and 24 pixels. Both capture locals by reference, so
    // those are declared before the holder and outlive it.
    udb::WaypointImagesHolder holder([&] { return large; },
                                     [&](std::int32_t size) {
                                         // Counted before the throw, so failed attempts are
                                         // included in the total.
                                         ++builds;
                                         if (fail) throw gdi::RenderFailed_t(__FILE__, __LINE__);
                                         return std::make_unique<udb::WaypointImages_t>(size == 2 ? strip24 : strip16,
                                                                                        size == 2 ? 24 : 16, "");
                                     });
    struct Counter_t : udb::ImageListener_t {
        int calls = 0;
        void ImageListChanged() override { ++calls; }
    } a, b;
    holder.GetListeners().AddListener(&a);
    holder.GetListeners().AddListener(&b);

    EXPECT_EQ(holder.GetSize(), 0);
    // Size 0 means nothing is loaded yet. Reload builds the first list without telling the
    // listeners, which the zero count of calls below confirms.
    EXPECT_TRUE(holder.Reload());
    EXPECT_EQ(holder.GetSize(), 1);
    EXPECT_EQ(holder.GetImages()->GetImageSize(), (pal::gui::Size_t{16, 16}));

    holder.ReloadAndNotify();
    EXPECT_EQ(a.calls + b.calls, 0);
    EXPECT_EQ(builds, 1);

    large = true;
    holder.ReloadAndNotify();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(holder.GetSize(), 2);
    EXPECT_EQ(holder.GetImages()->GetImageSize(), (pal::gui::Size_t{24, 24}));

    // A failed build keeps the size and the list, and the next reload tries again.
    large = false;
    fail = true;
    const udb::WaypointImages_t* before = holder.GetImages();
    EXPECT_THROW(holder.ReloadAndNotify(), gdi::RenderFailed_t);
    EXPECT_EQ(holder.GetSize(), 2);
    // The very same object must survive, so a pointer taken before the failure still points to the
    // current list. As the size also stays 2 while the setting asks for 1, the next reload still
    // sees a change and builds again.
    EXPECT_EQ(holder.GetImages(), before);
    EXPECT_EQ(a.calls, 1);
    fail = false;
    holder.ReloadAndNotify();
    EXPECT_EQ(holder.GetSize(), 1);
    EXPECT_EQ(a.calls, 2);
    // The first load, the large size, the failed attempt and the successful retry.
    EXPECT_EQ(builds, 4);
}

TEST(UdbWaypointImages, ProcessWideListFromTheResourcesAndTheDocumentsFolder)
{
    // The only test of the process-wide holder: it is built once, on this first use.
    support::TempDir_t home;
    // Must be set before the folder and the holder are first used, because the holder loads its
    // first list from the folder this variable leads to.
    support::ScopedEnv_t documents("XDG_DOCUMENTS_DIR", home / "Docs");
    const std::string folder = udb::CustomSymbolFolder();
    EXPECT_EQ(folder, home / "Docs/Velmor/Custom Symbols/");
    EXPECT_TRUE(WpiExists(home / "Docs/Velmor"));
    EXPECT_FALSE(WpiExists(folder)) << "made only by the first image list";

    bool large = false;
    // Has to come before the first use of the holder, which builds its list then and needs the
    // setting to choose the size.
    udb::SetLargeImagesSetting([&] { return large; });
    udb::WaypointImagesHolder& holder = udb::GetWaypointImages();
    EXPECT_EQ(&holder, &udb::GetWaypointImages());
    ASSERT_NE(holder.GetImages(), nullptr);
    EXPECT_EQ(holder.GetSize(), 1);
    EXPECT_EQ(holder.GetImages()->GetImageSize(), (pal::gui::Size_t{16, 16}));
    EXPECT_EQ(holder.GetImages()->GetImageCount(), udb::kBuiltInSymbols + 8) << "the seeded folder's symbols";
    EXPECT_TRUE(WpiExists(folder + "007.bmp"));

    udb::Waypoint_t waypoint;
    struct Case_t {
        udb::Symbol_t symbol;
        bool custom;
    };
    for (const Case_t& c : {Case_t{3, false}, Case_t{220, false}, Case_t{500, true}, Case_t{507, true}}) {
        waypoint.symbol = c.symbol;
        const std::int32_t index = udb::SymbolImageIndex(waypoint);
        EXPECT_EQ(index >= udb::kBuiltInSymbols, c.custom) << c.symbol;
        // Overwritten with the default first, so the symbol checked at the end can only have come
        // from the image index.
        waypoint.symbol = udb::kDefaultSymbol;
        EXPECT_EQ(udb::SetSymbolFromImageIndex(waypoint, index), c.symbol);
        EXPECT_EQ(waypoint.symbol, c.symbol);
    }
    waypoint.symbol = 508;
    EXPECT_EQ(udb::SymbolImageIndex(waypoint), udb::kDefaultSymbol);
    // With eight custom images the last index is kBuiltInSymbols + 7, so this one is just past the
    // end.
    EXPECT_EQ(udb::SetSymbolFromImageIndex(waypoint, udb::kBuiltInSymbols + 8), udb::kDefaultSymbol);

    // The picker's groups end with the custom symbols found at their first use, and keep them.
    const std::vector<udb::SymbolGroup_t>& groups = udb::SymbolGroups();
    ASSERT_EQ(groups.size(), 12u);
    EXPECT_EQ(groups.back().name, "Custom");
    ASSERT_EQ(groups.back().entries.size(), 8u);
    EXPECT_EQ(groups.back().entries.front(),
              (std::pair<udb::Symbol_t, std::uint32_t>{holder.GetImages()->ImageIndexOfSymbol(500), udb::kCustomSymbolNameString}));
    ASSERT_EQ(::unlink((folder + "003.bmp").c_str()), 0);

    // The holder rebuilds only when the size changes, so switching to large images is what makes
    // it read the folder without 003.bmp. The list drops to seven custom images and symbol 503
    // falls back to the default, but the picker's groups, filled once, still have eight.
    large = true;
    holder.ReloadAndNotify();
    EXPECT_EQ(holder.GetImages()->GetImageCount(), udb::kBuiltInSymbols + 7);
    EXPECT_EQ(udb::SymbolGroups().back().entries.size(), 8u);
    EXPECT_EQ(holder.GetSize(), 2);
    EXPECT_EQ(holder.GetImages()->GetImageSize(), (pal::gui::Size_t{24, 24}));
    EXPECT_EQ(holder.GetImages()->ImageIndexOfSymbol(503), udb::kDefaultSymbol);
}
