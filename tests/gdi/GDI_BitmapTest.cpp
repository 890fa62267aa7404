// DIB sections, bitmap files, masks, measured image lists, centred bitmaps and callout labels.

#include "gdi/GDI_Bitmap.h"
#include "gdi/GDI_DibSection.h"
#include "gdi/GDI_EllipseLabel.h"
#include "gdi/GDI_Exception.h"
#include "gdi/GDI_ImageList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>

using namespace pal::gui;

namespace {

// Magenta marks the transparent pixels in the mask and image list tests below.
constexpr Color_t kKey = Rgb(255, 0, 255);

void Fill(gdi::DibSection_t& section, Color_t color)
{
    for (std::uint32_t i = 0; i < section.GetPixelCount(); ++i) section.GetPixels()[i] = gdi::PixelOf(color);
}

// Coordinates are not checked. Row 0 is the top row, and an x past the width lands in the next
// row: in a section 3 wide, (2, 1) is element 5, and so is (5, 0).
void Set(gdi::DibSection_t& section, int x, int y, Color_t color)
{
    section.GetPixels()[y * section.GetWidth() + x] = gdi::PixelOf(color);
}

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    // Each char goes through uint8_t first, since a signed char such as 0xC8 would otherwise
    // spread ones over the higher bytes. The top byte is widened to 32 bits unsigned before its
    // shift by 24, because in a signed int a value of 0x80 or more would reach the sign bit.
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

std::string Le32(std::uint32_t v)
{
    // The braces build the string from a list of chars, so zero bytes are kept: Le32(40) is four
    // bytes, 28 00 00 00.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string Le16(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A bitmap file with a 40-byte header and the given pixel bytes.
std::string BmpFile(std::int32_t width, std::int32_t height, std::uint16_t bits, const std::string& pixels,
                    std::uint32_t colours = 0, const std::string& table = {})
{
    // The file header takes 14 bytes and the info header 40; the colour table follows them and
    // pushes the pixels back. Two entries of 4 bytes give an offset of 62.
    const std::uint32_t offset = 54 + static_cast<std::uint32_t>(table.size());
    // None of the arguments are checked against each other, which lets the tests describe files
    // whose headers promise more than their bytes hold. The field after the bit count is the
    // compression, 0 here, at byte 14 + 16 = 30 of the file.
    std::string info = Le32(40) + Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(height)) +
                       Le16(1) + Le16(bits) + Le32(0) + Le32(static_cast<std::uint32_t>(pixels.size())) + Le32(0) +
                       Le32(0) + Le32(colours) + Le32(0);
    return "BM" + Le32(offset + static_cast<std::uint32_t>(pixels.size())) + Le32(0) + Le32(offset) + info + table +
           pixels;
}

TEST(GdiDibSection, IsThirtyTwoBitTopDown)
{
    gdi::DibSection_t section;
    EXPECT_FALSE(section.HasPixels());
    section.Create(5, 3);
    const gdi::BitmapInfoHeader_t& h = section.GetHeader();
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 5);
    // A negative height is how a bitmap header says that the first row in memory is the top one.
    EXPECT_EQ(h.height, -3);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, 32);
    // 5 pixels of 4 bytes in 3 rows: 60 bytes. Rows of 32-bit pixels are multiples of 4 bytes
    // anyway, so there is no padding.
    EXPECT_EQ(h.sizeImage, 60u);
    EXPECT_EQ(section.GetPixelCount(), 15u);

    // Pixel memory is blue, green, red: row 0 is the top row of the picture.
    Set(section, 1, 0, Rgb(0x11, 0x22, 0x33));
    // Pixel (1, 0) starts at byte 4, after the one pixel to its left.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(section.GetPixels());
    EXPECT_EQ(bytes[4], 0x33);
    EXPECT_EQ(bytes[5], 0x22);
    EXPECT_EQ(bytes[6], 0x11);
    EXPECT_EQ(section.GetBitmap().Image().pixelColor(1, 0), QColor(0x11, 0x22, 0x33));

    // An empty side, a negative side, and a size too large: 2^15 x 2^14 pixels of 4 bytes make
    // 2^31 bytes, one more than a signed 32-bit count can hold.
    for (auto size : {std::pair<int, int>{0, 3}, {3, -1}, {1 << 15, 1 << 14}}) {
        EXPECT_THROW(section.Create(size.first, size.second), gdi::RenderFailed_t);
    }
}

TEST(GdiDibSection, WrittenFileReadsBackTheSamePixels)
{
    support::TempDir_t dir;
    gdi::DibSection_t section;
    section.Create(3, 2);
    Fill(section, Rgb(1, 2, 3));
    Set(section, 0, 0, Rgb(200, 100, 50));
    Set(section, 2, 1, Rgb(9, 8, 7));
    const std::string path = dir / "picture.bmp";
    section.WriteFile(path);

    const std::string bytes = support::ReadFile(path);
    // 14 + 40 bytes of headers, 4 zero bytes at offset 54, then 2 rows of 3 four-byte pixels: 82
    // bytes in all, the size also stored at offset 2.
    ASSERT_EQ(bytes.size(), 58u + 4 * 6);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(U32(bytes, 2), 82u);
    EXPECT_EQ(U32(bytes, 10), 58u);
    EXPECT_EQ(U32(bytes, 14), 40u);
    EXPECT_EQ(U32(bytes, 22), 2u) << "bottom-up: positive height";
    EXPECT_EQ(U32(bytes, 54), 0u);
    // The first pixel row in the file is the picture's bottom row.
    EXPECT_EQ(U32(bytes, 58 + 8), 0x00090807u);
    // A file row is 12 bytes, so this is the start of the second one, the top row of the picture.
    // Pixel (0, 0) was set to 200, 100, 50, which is c8, 64, 32 in hex.
    EXPECT_EQ(U32(bytes, 58 + 12), 0x00c86432u);

    gdi::DibSection_t back;
    // LoadFile returns the bit count of the file, while the section itself is filled with 32-bit
    // pixels; the next test gets 24 and 1 from other files.
    EXPECT_EQ(back.LoadFile(path), 32);
    ASSERT_EQ(back.GetWidth(), 3);
    ASSERT_EQ(back.GetHeight(), 2);
    // The top byte of a pixel carries no colour, so it is masked off here and in the checks that
    // follow.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.GetPixel(x, y) & 0xFFFFFF, section.GetPixel(x, y) & 0xFFFFFF);
}

TEST(GdiDibSection, ReadsPaddedAndIndexedFilesAndRefusesBadOnes)
{
    support::TempDir_t dir;
    // 3 pixels of 24 bits: 9 bytes and 3 of padding per row, bottom row first.
    std::string rows = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) + std::string(3, '\0') +
                       std::string("\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12", 9) + std::string(3, '\0');
    support::WriteFile(dir / "rgb.bmp", BmpFile(3, 2, 24, rows));
    gdi::DibSection_t section;
    EXPECT_EQ(section.LoadFile(dir / "rgb.bmp"), 24);
    // The bytes 0a 0b 0c are blue, green and red, which read as the number 0x0c0b0a.
    EXPECT_EQ(section.GetPixel(0, 0) & 0xFFFFFF, 0x0c0b0au) << "top row from the second file row";
    EXPECT_EQ(section.GetPixel(2, 0) & 0xFFFFFF, 0x121110u);
    EXPECT_EQ(section.GetPixel(2, 1) & 0xFFFFFF, 0x090807u);

    // 1 bit per pixel with a two-entry table.
    const std::string table = Le32(0x000000FF) + Le32(0x0000FF00);
    // 0xA0 is 1010 0000 and the highest bit is the leftmost pixel, so the three pixels use entries
    // 1, 0, 1: green, blue, green. The row is filled up to 4 bytes, and the explicit length keeps
    // the zero bytes of the literal.
    support::WriteFile(dir / "mono.bmp", BmpFile(3, 1, 1, std::string("\xA0\0\0\0", 4), 2, table));
    EXPECT_EQ(section.LoadFile(dir / "mono.bmp"), 1);
    EXPECT_EQ(section.GetPixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(section.GetPixel(1, 0) & 0xFFFFFF, 0x0000FFu);

    // Every entry spoils one property of an otherwise readable file. The full pixel data is 24
    // bytes, so 20 cut the last row short; 70000 x 70000 is 4.9 billion pixels, which no longer
    // fits 32 bits; 200 table entries would need 800 bytes where the table has 8.
    const std::pair<const char*, std::string> bad[] = {
        {"too few pixel bytes", BmpFile(3, 2, 24, rows.substr(0, 20))},
        {"huge dimensions", BmpFile(70000, 70000, 24, rows)},
        {"compressed", [&] {
             std::string f = BmpFile(3, 2, 24, rows);
             // Sets the low byte of the compression field; the rest of the file stays valid.
             f[30] = 1;
             return f;
         }()},
        {"colour table past the header", BmpFile(3, 1, 8, std::string(4, '\0'), 200, table)},
        {"odd bit count", BmpFile(3, 2, 7, rows)},
    };
    for (const auto& [what, file] : bad) {
        support::WriteFile(dir / "bad.bmp", file);
        EXPECT_THROW(section.LoadFile(dir / "bad.bmp"), glo::Exception_t) << what;
    }
}

TEST(GdiDibSection, ResourceBitmapsLoadWithoutSkew)
{
    // Rows of 3 pixels: 9 bytes and 3 of padding each.
    const std::string rows = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) + std::string(3, '\0') +
                             std::string("\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12", 9) + std::string(3, '\0');
    pal::ResourceWriter_t writer;
    // The resource holds a whole bitmap file, with its 14-byte file header.
    writer.Add(pal::ResourceKind_t::kBitmap, 4400, BmpFile(3, 2, 24, rows));
    writer.Add(pal::ResourceKind_t::kBitmap, 4401, "not a picture");
    const pal::ResourceFile_t file = pal::ResourceFile_t::Parse(writer.Build(), "test.res");
    gdi::DibSection_t section;
    section.LoadResource(file, 4400);
    ASSERT_EQ(section.GetWidth(), 3);
    ASSERT_EQ(section.GetHeight(), 2);
    // If rows were taken as 9 bytes without padding, the second file row would start inside the
    // zero bytes and this pixel would be black.
    EXPECT_EQ(section.GetPixel(0, 0) & 0xFFFFFF, 0x0c0b0au);
    EXPECT_EQ(section.GetPixel(2, 1) & 0xFFFFFF, 0x090807u);
    // An entry that is not a bitmap (4401) and an id that was not added (4402) fail with the same
    // exception type.
    EXPECT_THROW(section.LoadResource(file, 4401), gdi::RenderFailed_t);
    EXPECT_THROW(section.LoadResource(file, 4402), gdi::RenderFailed_t);
}

TEST(GdiDibSection, DrawsIntoAndCopiesFromMemoryContexts)
{
    gdi::DibSection_t section;
    section.Create(4, 4);
    Fill(section, Rgb(10, 20, 30));
    Set(section, 3, 3, Rgb(250, 0, 0));

    // The bitmap is declared before the context that selects it, so it is destroyed after it.
    Bitmap_t target(6, 6);
    Dc_t memory;
    memory.SelectBitmap(&target);
    memory.FillSolidRect({0, 0, 6, 6}, Rgb(0, 0, 0));
    // Draw takes no position: the 4 x 4 section covers the top-left corner and leaves the rest of
    // the 6 x 6 bitmap black, as pixel (5, 5) shows.
    section.Draw(memory);
    // A polygon drawn over it, read back from the bitmap.
    memory.SelectPen(Pen_t{PenStyle_t::kNull, 1, 0});
    // With the null pen there is no outline, so the polygon colours just the 2 x 2 square to the
    // right of the section.
    memory.SelectBrush(Brush_t::Solid(Rgb(0, 255, 0)));
    memory.Polygon({{4, 0}, {6, 0}, {6, 2}, {4, 2}});
    // End comes before the pixels of the bitmap are read; the context is still used afterwards as
    // the source of the copy.
    memory.End();
    EXPECT_EQ(target.GetPixel(0, 0), Rgb(10, 20, 30));
    EXPECT_EQ(target.GetPixel(3, 3), Rgb(250, 0, 0));
    EXPECT_EQ(target.GetPixel(5, 5), Rgb(0, 0, 0));
    EXPECT_EQ(target.GetPixel(4, 0), Rgb(0, 255, 0));

    gdi::DibSection_t copy;
    copy.CreateFromBitmap(memory, 6, 6);
    EXPECT_EQ(copy.GetPixel(3, 3) & 0xFFFFFF, gdi::PixelOf(Rgb(250, 0, 0)));
    EXPECT_EQ(copy.GetPixel(5, 1) & 0xFFFFFF, gdi::PixelOf(Rgb(0, 255, 0)));

    gdi::DibSection_t empty;
    // Drawing a section before Create breaks a precondition, so it raises an assertion and not
    // RenderFailed_t.
    EXPECT_THROW(empty.Draw(memory), glo::Assert_t);
}

TEST(GdiMask, WhiteWhereTheKeyColourWas)
{
    gdi::DibSection_t section;
    section.Create(3, 1);
    Fill(section, kKey);
    // One step of blue away from the key: the match must be exact, with no tolerance.
    Set(section, 1, 0, Rgb(255, 0, 254));
    const gdi::MaskBitmap_t mask(section, kKey);
    EXPECT_EQ(mask.BitsPerPixel(), 1);
    EXPECT_TRUE(mask.IsKey(0, 0));
    EXPECT_FALSE(mask.IsKey(1, 0));
    EXPECT_TRUE(mask.IsKey(2, 0));
}

TEST(GdiImageList, MeasuresEachImageOfTheStrip)
{
    // Three 16 x 16 images: all key colour; only the top-right pixel opaque; a centred
    // 10 x 12 block.
    gdi::DibSection_t strip;
    strip.Create(48, 16);
    Fill(strip, kKey);
    // x 31 is column 15 of the second image, its last one.
    Set(strip, 31, 0, Rgb(0, 0, 0));
    for (int y = 2; y < 14; ++y)
        for (int x = 32 + 3; x < 32 + 13; ++x) Set(strip, x, y, Rgb(0, 128, 0));

    gdi::ImageList_t list(strip, 16, 16, 4, kKey);
    ASSERT_EQ(list.GetImageCount(), 3);
    // An image with no opaque pixel has size 0 x 0 but still gets a corner offset.
    EXPECT_EQ(list.GetCornerOffset(0), (Point_t{2, -2}));
    EXPECT_EQ(list.GetOpaqueSize(0), (Size_t{0, 0}));
    EXPECT_EQ(list.GetCornerOffset(1), (Point_t{9, -9}));
    // A single opaque pixel in the corner counts as 16 x 16, not 1 x 1: the box is taken around
    // the centre of the image and must reach that pixel.
    EXPECT_EQ(list.GetOpaqueSize(1), (Size_t{16, 16}));
    EXPECT_EQ(list.GetOpaqueSize(2), (Size_t{10, 12}));
    EXPECT_EQ(list.GetCornerOffset(2), (Point_t{6, -6}));

    // The key colour is transparent in the list's images.
    EXPECT_EQ(qAlpha(list.Get(2).pixel(0, 0)), 0);
    // The block covers columns 3 to 12 and rows 2 to 13 of its image, so (5, 5) is inside it and
    // (0, 0) is key colour.
    EXPECT_EQ(qAlpha(list.Get(2).pixel(5, 5)), 255);
    EXPECT_EQ(list.GetCreationFlags(), gdi::ImageListFlagsForDepth(32));
}

TEST(GdiImageList, CreationFlagsFollowTheScreenDepth)
{
    // Up to 24 bits the value is the depth plus one: 8 gives 0x09, 16 gives 0x11, 24 gives 0x19. A
    // depth of 32 gets the value for 24.
    EXPECT_EQ(gdi::ImageListFlagsForDepth(8), 0x09u);
    EXPECT_EQ(gdi::ImageListFlagsForDepth(16), 0x11u);
    EXPECT_EQ(gdi::ImageListFlagsForDepth(24), 0x19u);
    EXPECT_EQ(gdi::ImageListFlagsForDepth(32), 0x19u);
}

TEST(GdiOemBitmap, DrawCenteredCropsOrCentres)
{
    gdi::OemBitmap_t arrow(gdi::kObmCombo);
    ASSERT_FALSE(arrow.IsNull());
    // An unknown id leaves the bitmap null instead of throwing.
    EXPECT_TRUE(gdi::OemBitmap_t(1).IsNull());
    const Size_t size = arrow.GetSize();

    QImage wide(size.cx + 10, size.cy + 4, QImage::Format_RGB32);
    wide.fill(Qt::white);
    {
        Dc_t dc(&wide);
        arrow.DrawCentered(dc, {0, 0, wide.width(), wide.height()});
    }
    // The target is 10 wider and 4 higher, so the margins are 5 and 2. The bitmap is converted
    // first because images of different formats do not compare equal.
    EXPECT_EQ(wide.copy(5, 2, size.cx, size.cy), arrow.Image().convertToFormat(QImage::Format_RGB32));

    // Narrower than the bitmap: its middle columns, cropped equally on both sides.
    QImage narrow(size.cx - 4, size.cy, QImage::Format_RGB32);
    {
        // This image is not filled beforehand: the bitmap has to cover every pixel of it for the
        // comparison to hold.
        Dc_t dc(&narrow);
        arrow.DrawCentered(dc, {0, 0, narrow.width(), narrow.height()});
    }
    EXPECT_EQ(narrow, arrow.Image().convertToFormat(QImage::Format_RGB32).copy(2, 0, size.cx - 4, size.cy));
}

TEST(GdiEllipseLabel, FirstPlaceIsUpAndLeftAndBlockedPlacesAreSkipped)
{
    const Rect_t bounds{0, 0, 400, 300};
    const Size_t text{40, 12};
    gdi::EllipseLabelPlacement_t placement;
    ASSERT_TRUE(gdi::PlaceEllipseLabel({200, 150}, text, bounds, {}, 0, placement));
    // An eighth of a turn is the first angle tried, and here it puts the label up and to the left
    // of the point.
    EXPECT_DOUBLE_EQ(placement.angle, 3.14159265358979323846 / 4);
    EXPECT_LT(placement.box.right, 200);
    EXPECT_LT(placement.box.bottom, 150);
    // The wedge sits on the bottom side and its tip is the point.
    EXPECT_NE(std::find(placement.outline.begin(), placement.outline.end(), Point_t{200, 150}),
              placement.outline.end());

    // With that place taken the next one is further round.
    gdi::EllipseLabelPlacement_t next;
    ASSERT_TRUE(gdi::PlaceEllipseLabel({200, 150}, text, bounds, {placement.box}, 5, next));
    EXPECT_GT(next.angle, placement.angle);
    EXPECT_FALSE(gdi::AnyRectIntersects(next.box, {placement.box}));
    EXPECT_EQ(std::find(next.outline.begin(), next.outline.end(), Point_t{200, 150}), next.outline.end())
        << "a tip gap moves the tip towards the label";

    // Nowhere to go: nothing is drawn and nothing is added.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A deep copy, so that later drawing into the image cannot change it.
    const QImage before = image.copy();
    Dc_t dc(&image);
    std::vector<Rect_t> occupied{{0, 0, 400, 300}};
    EXPECT_FALSE(gdi::DrawEllipseLabel(dc, {200, 150}, "Label", 0, 0, 400, 300, occupied, 0));
    EXPECT_EQ(occupied.size(), 1u);
    occupied.clear();
    // The occupied list is empty this time, so the refusal comes from the 20 x 20 bounds alone.
    EXPECT_FALSE(gdi::DrawEllipseLabel(dc, {5, 5}, "Label", 0, 0, 20, 20, occupied, 0)) << "bounds too small";
    dc.End();
    EXPECT_EQ(image, before);

    ASSERT_TRUE(gdi::DrawEllipseLabel(dc, {200, 150}, "Label", 0, 0, 400, 300, occupied, 0));
    dc.End();
    // A label that is drawn adds its own box to the list, which keeps later labels off it.
    EXPECT_EQ(occupied.size(), 1u);
    EXPECT_NE(image, before);
}

} // namespace
