// Device contexts: raster operations that must undo themselves, memory contexts and transfers,
// clipping, bounds accumulation, text measuring and regions.
#include "pal/gui/PAL_Dc.h"

#include "support/SUP_KeptThread.h"

#include <gtest/gtest.h>

using namespace pal::gui;

namespace {

// A new QImage has undefined pixels, so the fill is needed before a test can compare colours.
// RGB32 has no transparency, which keeps the expected values exact.
QImage Filled(int w, int h, Color_t c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(c));
    return image;
}

// Converts back to Color_t so that expectations can be written with Rgb, whatever channel order Qt
// uses.
Color_t At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

} // namespace

TEST(DcRasterOps, XorDrawingTwiceRestoresThePicture)
{
    QImage image = Filled(40, 40, Rgb(10, 200, 30));
    // One pixel on the diagonal differs from the rest, so the lines must restore what was really
    // there and not just one uniform colour.
    image.setPixelColor(5, 5, ToQColor(Rgb(1, 2, 3)));
    // copy() gives the reference picture pixels of its own, independent of what is drawn on image
    // afterwards.
    const QImage before = image.copy();
    {
        Dc_t dc(&image);
        dc.SelectPen(Pen_t{PenStyle_t::kSolid, 1, Rgb(255, 255, 255)});
        dc.SetRop2(Rop2_t::kXorPen);
        // XOR with white turns red 10 into 245 and the second pass turns it back into 10. The two
        // lines cross at (20,20), which is inverted twice in each pass and so comes out right as
        // well.
        for (int pass = 0; pass < 2; ++pass) {
            dc.MoveTo({0, 0});
            dc.LineTo({39, 39});
            dc.MoveTo({0, 20});
            dc.LineTo({39, 20});
        }
        dc.SetRop2(Rop2_t::kNot);
        dc.MoveTo({3, 0});
        dc.LineTo({3, 39});
        dc.MoveTo({3, 0});
        dc.LineTo({3, 39});
        dc.SelectBrush(Brush_t::Solid(Rgb(0x55, 0xAA, 0xFF)));
        EXPECT_TRUE(dc.PatBlt({2, 2, 30, 30}, Rop_t::kPatInvert));
        // Finishes the drawing so far, so that image can be compared. The context stays usable:
        // the PatBlt calls after it still draw, with the brush selected before.
        dc.End();
        // Without this check the test would also pass if nothing had been drawn at all.
        EXPECT_NE(image, before);
        EXPECT_TRUE(dc.PatBlt({2, 2, 30, 30}, Rop_t::kPatInvert));
        EXPECT_TRUE(dc.PatBlt({0, 0, 8, 8}, Rop_t::kDstInvert));
        EXPECT_TRUE(dc.PatBlt({0, 0, 8, 8}, Rop_t::kDstInvert));
    }
    EXPECT_EQ(image, before);
}

TEST(DcRasterOps, NotAndMaskPensChangeTheDestinationAsTheirOperationsSay)
{
    QImage image = Filled(10, 3, Rgb(0xF0, 0x0F, 0x33));
    Dc_t dc(&image);
    dc.SelectPen(Pen_t{PenStyle_t::kSolid, 1, Rgb(0x3C, 0xFF, 0x0F)});
    dc.SetRop2(Rop2_t::kMaskPen);
    dc.MoveTo({0, 0});
    // The end point is not drawn, so x = 10 is needed to cover pixels 0 to 9 of the ten-pixel row.
    dc.LineTo({10, 0});
    dc.SetRop2(Rop2_t::kNot);
    dc.MoveTo({0, 1});
    dc.LineTo({10, 1});
    dc.End();
    // Mask pen is a bitwise AND of pen and picture: F0 & 3C = 30, 0F & FF = 0F, 33 & 0F = 03.
    EXPECT_EQ(At(image, 4, 0), Rgb(0x30, 0x0F, 0x03));
    // Inverts the picture and ignores the pen colour: F0 becomes 0F, 0F becomes F0 and 33 becomes
    // CC.
    EXPECT_EQ(At(image, 4, 1), Rgb(0x0F, 0xF0, 0xCC));
    // A line leaves out its end point.
    EXPECT_EQ(At(image, 9, 1), Rgb(0x0F, 0xF0, 0xCC));
    EXPECT_EQ(At(image, 4, 2), Rgb(0xF0, 0x0F, 0x33));
}

TEST(DcTransfers, MemoryContextsCopyAndCombineBitmaps)
{
    Bitmap_t bitmap(8, 8);
    Dc_t memory;
    EXPECT_FALSE(memory.HasTarget());
    // Drawing without a target does not throw; it only leaves an error code behind for LastError.
    memory.FillSolidRect({0, 0, 8, 8}, Rgb(1, 1, 1));
    EXPECT_EQ(Dc_t::LastError(), kDcErrorNoTarget);
    // Returns the bitmap selected before, here none. The context keeps using bitmap until another
    // is selected, so bitmap has to outlive that use.
    EXPECT_EQ(memory.SelectBitmap(&bitmap), nullptr);
    memory.FillSolidRect({0, 0, 8, 8}, Rgb(0x10, 0x20, 0x40));
    memory.FillSolidRect({4, 4, 8, 8}, Rgb(0x01, 0x02, 0x04));

    QImage screen = Filled(20, 20, Rgb(0x80, 0x80, 0x80));
    Dc_t dc(&screen);
    // Covers x 2 to 9 and y 3 to 10. Pixel (9,10) is therefore source (7,7), from the small
    // square, while (10,11) lies just outside and stays grey.
    EXPECT_TRUE(dc.BitBlt({2, 3}, {8, 8}, memory, {0, 0}));
    // Combines source and picture with OR: 80 | 01 = 81, 80 | 02 = 82, 80 | 04 = 84.
    EXPECT_TRUE(dc.BitBlt({12, 0}, {4, 4}, memory, {4, 4}, Rop_t::kSrcPaint));
    dc.End();
    EXPECT_EQ(At(screen, 2, 3), Rgb(0x10, 0x20, 0x40));
    EXPECT_EQ(At(screen, 9, 10), Rgb(0x01, 0x02, 0x04));
    EXPECT_EQ(At(screen, 10, 11), Rgb(0x80, 0x80, 0x80));
    EXPECT_EQ(At(screen, 12, 0), Rgb(0x81, 0x82, 0x84));
    EXPECT_EQ(memory.SelectBitmap(nullptr), &bitmap);

    // A context without a source image fails the copy with an error code.
    Dc_t empty;
    Dc_t target(&screen);
    EXPECT_FALSE(target.BitBlt({0, 0}, {4, 4}, empty, {0, 0}));
    EXPECT_EQ(Dc_t::LastError(), kDcErrorInvalidHandle);
}

// A kept thread's next entry never finds the drawing error the last entry left.
TEST(DcTransfers, AKeptThreadsNextEntryStartsWithoutTheLastError)
{
    // Starts as the very error the first entry leaves, so the final check fails too if the second
    // entry never stores its result.
    std::uint32_t seen = kDcErrorNoTarget;
    EXPECT_TRUE(support::RunOnOneKeptThread(
        [] {
            Dc_t memory;
            memory.FillSolidRect({0, 0, 8, 8}, Rgb(1, 1, 1));
            EXPECT_EQ(Dc_t::LastError(), kDcErrorNoTarget);
        },
        [&] { seen = Dc_t::LastError(); }));
    EXPECT_EQ(seen, kDcErrorNone);
}

TEST(DcClipping, ClipsDrawingAndBoundsCollectOnlyWhatWasDrawn)
{
    QImage image = Filled(30, 30, Rgb(0, 0, 0));
    Dc_t dc(&image);
    dc.EnableBounds(true);
    EXPECT_TRUE(dc.GetBounds().IsEmpty());
    dc.IntersectClipRect({10, 10, 20, 20});
    EXPECT_EQ(dc.GetClipBox(), (Rect_t{10, 10, 20, 20}));
    dc.FillSolidRect({0, 0, 30, 30}, Rgb(255, 255, 255));
    // The fill asked for 30 x 30, but the bounds hold only the part that passed the clipping.
    EXPECT_EQ(dc.GetBounds(), (Rect_t{10, 10, 20, 20}));
    // A null region removes the clipping; otherwise the fill at (2,3) below would be cut away
    // entirely and leave no bounds.
    dc.SelectClipRegion(nullptr);
    dc.ResetBounds();
    dc.FillSolidRect({2, 3, 4, 5}, Rgb(9, 9, 9));
    EXPECT_EQ(dc.GetBounds(), (Rect_t{2, 3, 4, 5}));
    dc.SetViewportOrg({5, 5});
    dc.ResetBounds();
    dc.FillSolidRect({0, 0, 1, 1}, Rgb(7, 7, 7));
    // Bounds are given in logical coordinates: the origin moved by (5,5), so the pixel lands at
    // (5,5) in the image while the bounds still say 0 to 1.
    EXPECT_EQ(dc.GetBounds(), (Rect_t{0, 0, 1, 1}));
    dc.End();
    EXPECT_EQ(At(image, 9, 9), Rgb(0, 0, 0));
    EXPECT_EQ(At(image, 10, 10), Rgb(255, 255, 255));
    // Right and bottom edges are exclusive, so (20,20) is the first pixel outside the clipping
    // rectangle.
    EXPECT_EQ(At(image, 20, 20), Rgb(0, 0, 0));
    EXPECT_EQ(At(image, 5, 5), Rgb(7, 7, 7));
}

TEST(DcClipping, TextCallsLeaveTheContextsClippingForImagesDrawnAfterThem)
{
    // An image list draws straight on the painter: after a clipped text it must still reach
    // everything the context's own clipping allows.
    ImageList_t images(4, 4);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    images.Add(red);
    for (const bool withClip : {false, true}) {
        SCOPED_TRACE(withClip ? "context clipped" : "no clipping");
        QImage image = Filled(40, 20, Rgb(255, 255, 255));
        Dc_t dc(&image);
        if (withClip) dc.IntersectClipRect({0, 0, 30, 20});
        Rect_t r{0, 0, 10, 10};
        dc.DrawText("T", r, kDtSingleLine);
        const Rect_t box{0, 0, 10, 10};
        dc.ExtTextOut({0, 0}, kEtoClipped, &box, "T");
        // Lies outside the 10 x 10 text box, so it would vanish if the clipping of the text calls
        // were still set on the painter.
        images.Draw(dc, 0, {20, 12});
        // Starts at x = 32, beyond the context's right edge of 30. It must stay hidden when
        // clipped, which shows that the text calls did not drop the context's own clipping either.
        images.Draw(dc, 0, {32, 12});
        dc.End();
        EXPECT_EQ(At(image, 21, 13), Rgb(255, 0, 0));
        EXPECT_EQ(At(image, 33, 13), withClip ? Rgb(255, 255, 255) : Rgb(255, 0, 0));
    }
}

TEST(DcBrushes, HatchedAndPatternBrushesUseTheContextColours)
{
    QImage image = Filled(16, 16, Rgb(0, 0, 0));
    Dc_t dc(&image);
    dc.SetBkColor(Rgb(0, 0, 200));
    dc.SetBkMode(BkMode_t::kOpaque);
    dc.FillRect({0, 0, 16, 8}, Brush_t::Hatch(HatchStyle_t::kHorizontal, Rgb(255, 0, 0)));
    // A monochrome 8 x 8 pattern: 0 bits the text colour, 1 bits the background colour.
    QImage mono(8, 8, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    // Sets the even pixels of the top row to 1, so that row alternates between both colours and
    // the other rows hold only 0 bits.
    for (int x = 0; x < 8; x += 2) mono.setPixel(x, 0, 1);
    dc.SetTextColor(Rgb(0, 255, 0));
    dc.SetBkColor(Rgb(255, 255, 0));
    // The rectangle starts at a multiple of the pattern size, so image pixel (0,8) shows pattern
    // pixel (0,0). The black and white of the colour table give way to the context's colours.
    dc.FillRect({0, 8, 8, 16}, Brush_t::Pattern(mono));
    dc.FillRect({8, 8, 16, 16}, Brush_t::Null());
    dc.End();
    int red = 0, blue = 0;
    for (int y = 0; y < 8; ++y) {
        const Color_t c = At(image, 3, y);
        if (c == Rgb(255, 0, 0)) ++red;
        else if (c == Rgb(0, 0, 200)) ++blue;
    }
    EXPECT_GE(red, 1);
    // In opaque mode the gaps between hatch lines take the background colour, so no pixel of the
    // column may keep the black from before.
    EXPECT_EQ(red + blue, 8);
    EXPECT_EQ(At(image, 0, 8), Rgb(255, 255, 0));
    EXPECT_EQ(At(image, 1, 8), Rgb(0, 255, 0));
    EXPECT_EQ(At(image, 1, 9), Rgb(0, 255, 0));
    EXPECT_EQ(At(image, 12, 12), Rgb(0, 0, 0));
}

TEST(DcText, MeasuresAndAlignsText)
{
    QImage image = Filled(200, 60, Rgb(255, 255, 255));
    Dc_t dc(&image);
    const Size_t one = dc.GetTextExtent("W");
    const Size_t two = dc.GetTextExtent("WW");
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(one.cy, dc.GetTextMetrics().height);

    Rect_t r{10, 10, 60, 10};
    // With kDtCalcRect the call measures: it returns the height and writes the needed size into r,
    // whose height starts at 0. The width of 50 is the limit at which words wrap.
    const std::int32_t h = dc.DrawText("one two three four five six", r, kDtWordBreak | kDtCalcRect);
    EXPECT_GT(h, one.cy);  // wrapped onto more than one line
    EXPECT_LE(r.Width(), 50);
    EXPECT_EQ(r.Height(), h);

    // Right alignment ends the text at the reference point.
    dc.SetBkMode(BkMode_t::kTransparent);
    dc.SetTextAlign(kTaRight | kTaTop);
    dc.TextOut({100, 20}, "WWW");
    dc.End();
    bool inkLeft = false, inkRight = false;
    for (int y = 20; y < 20 + one.cy; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Any pixel that is not pure white counts as ink, so faint antialiased edges right of
            // the reference point would be noticed too.
            if (At(image, x, y) == Rgb(255, 255, 255)) continue;
            if (x < 100) inkLeft = true;
            else inkRight = true;
        }
    }
    EXPECT_TRUE(inkLeft);
    EXPECT_FALSE(inkRight);
}

TEST(Regions, CombineAndHitTest)
{
    Region_t a(Rect_t{0, 0, 10, 10});
    Region_t b(Rect_t{5, 5, 15, 15});
    Region_t r;
    r.Combine(a, b, RegionOp_t::kAnd);
    EXPECT_EQ(r.GetBox(), (Rect_t{5, 5, 10, 10}));
    // r still holds the result of the previous call; Combine replaces it and does not add to it.
    r.Combine(a, b, RegionOp_t::kDiff);
    EXPECT_TRUE(r.Contains({1, 1}));
    EXPECT_FALSE(r.Contains({6, 6}));
    r.Combine(a, b, RegionOp_t::kOr);
    EXPECT_EQ(r.GetBox(), (Rect_t{0, 0, 15, 15}));
    // (12,2) lies inside the bounding box of the union but in neither square, so the hit test has
    // to use the real shape and not the box.
    EXPECT_FALSE(r.Contains({12, 2}));
    const Region_t e = Region_t::Ellipse({0, 0, 20, 20});
    EXPECT_TRUE(e.Contains({10, 10}));
    EXPECT_FALSE(e.Contains({0, 0}));
}

// Text in transparent mode leaves the background as it was, also right after a fill made in
// opaque mode (the fill's background must not stay behind for the text).
TEST(DcText, TransparentTextAfterAnOpaqueFillHasNoBox)
{
    // On a mid-grey picture both a white text box and black ink stand out, so each can be counted
    // separately.
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    Dc_t dc(&image);
    dc.SetBkMode(BkMode_t::kOpaque);
    dc.SetBkColor(Rgb(255, 255, 255));
    // Fills with the grey of the picture itself, so the fill adds no white and any white found
    // later must come from the text.
    dc.FillRect({0, 0, 10, 10}, Brush_t::Solid(Rgb(128, 128, 128)));
    dc.SetBkMode(BkMode_t::kTransparent);
    dc.SetTextColor(Rgb(0, 0, 0));
    Rect_t box{0, 10, 200, 35};
    dc.DrawText("Wide text here", box, 0x11);
    dc.TextOut({0, 35}, "Wide text here");
    dc.End();
    int white = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(255, 255, 255)) ++white;
            // The limit of 80 lies well below the grey of 128, so untouched background and faint
            // glyph edges are not counted as ink.
            if (c.red() < 80 && c.green() < 80 && c.blue() < 80) ++ink;
        }
    // Proves that text was really drawn; a picture without any text would have no white pixels
    // either.
    EXPECT_GT(ink, 20);
    EXPECT_EQ(white, 0);
}
