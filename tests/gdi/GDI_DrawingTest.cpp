// Drawing object wrappers: the failure policy, scoped selection and savers, regions, the
// rubber bands on a window, the default font and the sunken panel, checked on pixels.

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Font.h"
#include "gdi/GDI_Region.h"
#include "gdi/GDI_RubberBand.h"
#include "gdi/GDI_Savers.h"
#include "gdi/GDI_Selectors.h"
#include "pal/gui/PAL_Window.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace pal::gui;

namespace {

QImage Filled(int w, int h, Color_t c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(c));
    return image;
}

Color_t At(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

TEST(GdiVerify, OnlyRealFailuresThrow)
{
    struct Case {
        bool result;
        std::uint32_t error;
        bool throws;
    };
    // A true result passes whatever the error code says, so a stale 87 does no harm. A false
    // result passes with codes 6 and 5 and throws with 87, and also with 0: a failure without a
    // code is still a failure.
    const Case cases[] = {{true, 87, false}, {false, 6, false}, {false, 5, false}, {false, 87, true}, {false, 0, true}};
    for (const Case& c : cases) {
        // Written out instead of using EXPECT_THROW because the exception's contents are checked
        // as well: an empty message, the code as decimal text in the detail, and the line number
        // that was passed in.
        try {
            gdi::VerifyGdiCall(c.result, c.error, "GDI_Caller", 12);
            // Reached when nothing was thrown, so a case that should throw fails here.
            EXPECT_FALSE(c.throws) << c.error;
        } catch (const gdi::RenderFailed_t& e) {
            EXPECT_TRUE(c.throws) << c.error;
            EXPECT_STREQ(e.what(), "");
            EXPECT_EQ(e.GetDetail(), std::to_string(c.error));
            EXPECT_EQ(e.GetLine(), 12u);
        }
    }
}

TEST(GdiSelectors, ScopesPutBackWhatTheirFirstSelectionDisplaced)
{
    QImage image = Filled(4, 4, 0);
    Dc_t dc(&image);
    const Pen_t original = dc.GetPen();
    {
        gdi::ObjectSelector_t pens(dc);
        pens.SelectStock(gdi::kWhitePen);
        // The second selection displaces the white pen, but the end of the scope must bring back
        // the pen from before the first one.
        pens.SelectStock(gdi::kBlackPen);
        EXPECT_EQ(dc.GetPen().color, Rgb(0, 0, 0));
    }
    EXPECT_EQ(dc.GetPen(), original);

    {
        gdi::SmartPen_t pen(dc, PenStyle_t::kDash, 3, Rgb(1, 2, 3));
        EXPECT_EQ(dc.GetPen(), (Pen_t{PenStyle_t::kDash, 3, Rgb(1, 2, 3)}));
        // The object already holds a pen, so a second Create is refused; the dashed pen is still
        // replaced by the original when the scope ends.
        EXPECT_THROW(pen.Create(PenStyle_t::kSolid, 1, 0), glo::Exception_t);
        gdi::SmartBrush_t brush(dc, Rgb(9, 9, 9));
        EXPECT_EQ(dc.GetBrush().GetColor(), Rgb(9, 9, 9));
        gdi::SmartFont_t font(dc, nullptr);
        font.Select(Font_t(gdi::MakeDefaultLogFont()));
        EXPECT_THROW(font.Select(Font_t()), glo::Exception_t);
    }
    EXPECT_EQ(dc.GetPen(), original);
    // No brush was selected before the scope, so white is the context's default.
    EXPECT_EQ(dc.GetBrush().GetColor(), Rgb(255, 255, 255));
    EXPECT_THROW(gdi::ObjectSelector_t(dc).SelectStock(99), gdi::RenderFailed_t);
}

TEST(GdiSavers, ClipTextBackgroundAndRasterOperationComeBack)
{
    QImage image = Filled(20, 20, Rgb(255, 255, 255));
    Dc_t dc(&image);
    Region_t none;
    {
        // Right and bottom are exclusive: the fill of the whole image reaches pixels 5 to 9, and
        // (10, 10) stays white.
        gdi::Clipper_t clip(dc, Rect_t{5, 5, 10, 10});
        dc.FillSolidRect({0, 0, 20, 20}, Rgb(0, 0, 255));
    }
    EXPECT_FALSE(dc.GetClipRegion(none)) << "a context without a clip ends without one";
    // Ends the drawing before the image is read; the context is used again below.
    dc.End();
    EXPECT_EQ(At(image, 7, 7), Rgb(0, 0, 255));
    EXPECT_EQ(At(image, 4, 7), Rgb(255, 255, 255));
    EXPECT_EQ(At(image, 10, 10), Rgb(255, 255, 255));

    const Region_t outer(Rect_t{0, 0, 12, 12});
    dc.SelectClipRegion(&outer);
    {
        // This clip does not overlap the outer one at all, so the outer box can come back intact
        // only if the old region was saved, not worked out from the combined clip.
        gdi::Clipper_t clip(dc, gdi::Region_t(Rect_t{15, 15, 18, 18}, gdi::kRectRegion));
    }
    Region_t back;
    ASSERT_TRUE(dc.GetClipRegion(back));
    EXPECT_EQ(back.GetBox(), (Rect_t{0, 0, 12, 12}));

    dc.SetTextColor(Rgb(1, 1, 1));
    dc.SetTextAlign(kTaRight);
    dc.SetBkColor(Rgb(2, 2, 2));
    dc.SetBkMode(BkMode_t::kTransparent);
    {
        // The first two savers just remember the current settings, while the third also sets the
        // operation it is given. All three put the old values back at the closing brace.
        gdi::TextSettingsSaver_t text(dc);
        gdi::BkModeSaver_t bk(dc);
        gdi::Rop2Saver_t rop(dc, Rop2_t::kNot);
        dc.SetTextColor(Rgb(7, 7, 7));
        dc.SetTextAlign(kTaCenter);
        dc.SetBkColor(Rgb(8, 8, 8));
        dc.SetBkMode(BkMode_t::kOpaque);
        EXPECT_EQ(dc.GetRop2(), Rop2_t::kNot);
    }
    EXPECT_EQ(dc.GetTextColor(), Rgb(1, 1, 1));
    // The setter returns the previous value, which is how the restored alignment is read; the
    // background mode is checked in the same way.
    EXPECT_EQ(dc.SetTextAlign(kTaLeft), kTaRight);
    EXPECT_EQ(dc.GetBkColor(), Rgb(2, 2, 2));
    EXPECT_EQ(dc.SetBkMode(BkMode_t::kOpaque), BkMode_t::kTransparent);
    EXPECT_EQ(dc.GetRop2(), Rop2_t::kCopyPen);
}

TEST(GdiRegion, ShapesCombineInPlace)
{
    // Starts with ones so that the zeros below prove that GetBox writes the rectangle for an empty
    // region too.
    Rect_t box{1, 1, 1, 1};
    gdi::Region_t empty;
    EXPECT_EQ(empty.GetBox(box), gdi::kNullRegion);
    EXPECT_EQ(box, (Rect_t{0, 0, 0, 0}));

    gdi::Region_t region(Rect_t{0, 0, 10, 10}, gdi::kRectRegion);
    EXPECT_EQ(region.GetBox(box), gdi::kSimpleRegion);
    // The two squares do not touch: the box spans both, 0 to 30, but the gap at x 15 belongs to
    // neither.
    region.Union(gdi::Region_t(Rect_t{20, 0, 30, 10}, gdi::kRectRegion));
    EXPECT_EQ(region.GetBox(box), gdi::kComplexRegion);
    EXPECT_EQ(box, (Rect_t{0, 0, 30, 10}));
    EXPECT_FALSE(region.Contains(15, 5));
    region.Subtract(gdi::Region_t(Rect_t{0, 0, 10, 10}, gdi::kRectRegion));
    EXPECT_FALSE(region.Contains(5, 5));
    // After the subtraction x 20 to 30 is left; cutting it with 25 to 40 leaves 25 to 30, and the
    // height stays 10.
    region.Intersect(gdi::Region_t(Rect_t{25, 0, 40, 40}, gdi::kRectRegion));
    region.GetBox(box);
    EXPECT_EQ(box, (Rect_t{25, 0, 30, 10}));

    const gdi::Region_t ellipse(Rect_t{0, 0, 20, 20}, gdi::kEllipticRegion);
    EXPECT_TRUE(ellipse.Contains(10, 10));
    // The centre is (10, 10) and the radius 10; (1, 1) is about 12.7 away, inside the box but
    // outside the ellipse.
    EXPECT_FALSE(ellipse.Contains(1, 1));
    gdi::Region_t copy(ellipse);
    // Assign replaces the shape of the copy, which now spans x 25 to 30 and no longer holds the
    // ellipse's centre.
    copy.Assign(region);
    EXPECT_FALSE(copy.Contains(10, 10));
    EXPECT_THROW(gdi::Region_t(Rect_t{0, 0, 5, 5}, 2), glo::Assert_t);
}

TEST(GdiSelectors, PointsRoundHalfAwayFromZero)
{
    struct P {
        double x, y;
    };
    // The last pair is the largest double below a half. Adding 0.5 to it rounds up to 1.0, so
    // rounding by adding a half and cutting off would give 1 where 0 is expected.
    const P points[] = {{0.5, -0.5}, {1.49, -1.49}, {2.5, -2.5}, {0.49999999999999994, -0.49999999999999994}};
    gdi::SmartPointBuffer_t buffer(std::begin(points), std::end(points));
    const std::vector<Point_t> expected{{1, -1}, {1, -1}, {3, -3}, {0, 0}};
    EXPECT_EQ(buffer.Points(), expected);
}

// A window that draws itself, white all over.
class Canvas_t : public Window_t {
public:
    Canvas_t()
    {
        Create(nullptr, Rect_t{100, 100, 160, 140}, kWsPopup | kWsVisible);
        // The white goes straight to the window's surface, since the handlers below paint nothing;
        // later differences between two pictures therefore come from the bands.
        ClientDc_t dc(*this);
        dc.FillSolidRect(GetClientRect(), Rgb(255, 255, 255));
    }
    QImage Picture() { return Surface()->copy(); }

protected:
    bool OnEraseBackground(Dc_t&) override { return true; }
    void OnPaint(Dc_t&, const Rect_t&) override {}
};

int CountChanged(const QImage& a, const QImage& b)
{
    // Both images must have the same size: the loops follow the first and do not check the second.
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

TEST(GdiRubberBand, MarqueeInvertsFourBandsOnceAndErasesItself)
{
    Canvas_t canvas;
    ASSERT_TRUE(canvas.HasWindow());
    ASSERT_EQ(canvas.GetClientRect(), (Rect_t{0, 0, 60, 40}));
    const QImage blank = canvas.Picture();
    {
        gdi::Marquee_t marquee(canvas, {20, 15}, Brush_t::Solid(Rgb(255, 255, 255)), 2, true);
        // Both corners at the start: four 2 x 2 squares around the point.
        EXPECT_EQ(CountChanged(blank, canvas.Picture()), 16);
        // The squares together cover x 18 to 21 and y 13 to 16; these are the opposite corners of
        // that 4 x 4 block. Inverting white gives black.
        EXPECT_EQ(At(*canvas.Surface(), 18, 13), Rgb(0, 0, 0));
        EXPECT_EQ(At(*canvas.Surface(), 21, 16), Rgb(0, 0, 0));

        marquee.MoveCorner({30, 20});
        // Bands of width 2 just outside the 10 x 5 rectangle, no pixel inverted twice.
        EXPECT_EQ(CountChanged(blank, canvas.Picture()), 2 * (10 + 2) * 2 + 2 * (5 + 2) * 2);
        // The upper band lies on rows 13 and 14, above the rectangle, and row 16 is already inside
        // it. Pixel (31, 21) is the outer corner, which would be white again if two bands
        // overlapped there.
        EXPECT_EQ(At(*canvas.Surface(), 25, 14), Rgb(0, 0, 0));
        EXPECT_EQ(At(*canvas.Surface(), 25, 16), Rgb(255, 255, 255));
        EXPECT_EQ(At(*canvas.Surface(), 31, 21), Rgb(0, 0, 0));
        EXPECT_EQ(marquee.GetRect(), (Rect_t{20, 15, 30, 20}));

        // Up and to the left, and out of the window: clamped 2 pixels inside.
        marquee.MoveCorner({-50, -50});
        // The rectangle is put in order: the fixed corner (20, 15) becomes the bottom right when
        // the other corner moves past it. The client area is 60 x 40, so the limits are 2 to 58
        // and 2 to 38.
        EXPECT_EQ(marquee.GetRect(), (Rect_t{2, 2, 20, 15}));
        marquee.MoveCorner({500, 500});
        EXPECT_EQ(marquee.GetRect(), (Rect_t{20, 15, 58, 38}));
        EXPECT_TRUE(canvas.HasCapture());
    }
    // The marquee's destructor has erased the bands and released the mouse capture.
    EXPECT_EQ(CountChanged(blank, canvas.Picture()), 0);
    EXPECT_FALSE(canvas.HasCapture());
}

TEST(GdiRubberBand, XorLineDrawnTwiceLeavesNothing)
{
    Canvas_t canvas;
    const QImage blank = canvas.Picture();
    gdi::XorLine_t line(canvas, {5, 5}, 1, true);
    line.MoveEnd({40, 30});
    EXPECT_GT(CountChanged(blank, canvas.Picture()), 30);
    line.MoveEnd({200, -7});
    // The end is clamped to one pixel inside the 60 x 40 client area: x 200 becomes 59 and y -7
    // becomes 1.
    EXPECT_EQ(line.GetEnd(), (Point_t{59, 1}));
    line.EraseNoThrow();
    // MoveEnd removed the first line when it drew the second, so one erase is enough to restore
    // each pixel.
    EXPECT_EQ(CountChanged(blank, canvas.Picture()), 0);
}

TEST(GdiFont, DefaultLogFontIsFixedWhateverTheStockFont)
{
    const LogFont_t font = gdi::MakeDefaultLogFont();
    const LogFont_t stock = DefaultGuiLogFont();
    // These values hold whatever the stock font has; the character set and the face name are
    // compared with the stock font instead.
    EXPECT_EQ(font.height, 13);
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(font.outPrecision, 7);
    EXPECT_EQ(font.quality, 2);
    EXPECT_EQ(font.pitchAndFamily, 0x22);
    EXPECT_EQ(font.charSet, stock.charSet);
    EXPECT_EQ(font.faceName, stock.faceName);
    EXPECT_EQ(gdi::GetDefaultGuiFont().GetLogFont().faceName, stock.faceName);
    EXPECT_GE(gdi::DesktopDC_t().GetColorDepth(), 24);
}

TEST(GdiPanel, SunkenEdgesLightFromTheBottomRight)
{
    QImage image = Filled(12, 10, Rgb(9, 9, 9));
    {
        Dc_t dc(&image);
        gdi::DrawSunkenPanel(dc, {1, 1, 11, 9}, Rgb(200, 100, 50), true);
    }
    const Color_t white = Rgb(255, 255, 255), shadow = GetSysColor(SysColor_t::kBtnShadow);
    // The panel's right and bottom are exclusive, so its last column is 10 and its last row is 8.
    EXPECT_EQ(At(image, 5, 8), white);   // bottom edge
    EXPECT_EQ(At(image, 10, 4), white);  // right edge
    EXPECT_EQ(At(image, 5, 1), shadow);  // top edge
    EXPECT_EQ(At(image, 1, 4), shadow);  // left edge
    // A second frame lies one pixel further in, light at the bottom and black at the top, and the
    // fill colour starts inside it. Pixel (0, 0) is outside the panel and keeps its colour.
    EXPECT_EQ(At(image, 5, 7), GetSysColor(SysColor_t::k3dLight));
    EXPECT_EQ(At(image, 5, 2), Rgb(0, 0, 0));
    EXPECT_EQ(At(image, 5, 5), Rgb(200, 100, 50));
    EXPECT_EQ(At(image, 0, 0), Rgb(9, 9, 9));
}

} // namespace
