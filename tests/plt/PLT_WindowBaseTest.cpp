// The plot window base: a small elevation plot (axes with labelled ticks and a curve) drawn
// through the base's double-buffered paint and compared with a golden image; mouse keys and
// modifiers, resizing, and the arrowheads of the measurement lines.
#include "plt/PLT_WindowBase.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using pal::gui::Point_t;

namespace {

// A plot of one curve over 0..10 km, 0..500 m, the way the profile windows draw.
class CurvePlot_t : public plt::WindowBase_t {
public:
    // The handlers append to this as they run, so a test can compare the whole sequence at once.
    // Sizes and cursor calls are kept apart so as not to disturb that comparison.
    std::vector<std::string> calls;
    std::vector<pal::gui::Size_t> sizes;
    bool drewOnMemory = true;

    void ZoomIn() override {}
    void ZoomOut() override {}
    void ZoomAll() override {}
    bool CanZoomIn() const override { return true; }
    bool CanZoomOut() const override { return false; }

protected:
    void Initialise() override { calls.push_back("init"); }
    void Resize(std::int32_t w, std::int32_t h) override { sizes.push_back({w, h}); }
    // Lays everything out from the client rectangle with fixed margins: at 300 x 200 the area is
    // 50..290 by 10..170, so 240 pixels stand for 10 km and 160 for 500 m. Fonts, pens, margins
    // and formulas here all shape the golden image, which has to be written again after a change
    // to them.
    void Draw(plt::Dc_t& dc) override
    {
        using namespace pal::gui;
        calls.push_back("draw");
        if (dc.Target() == Surface()) drewOnMemory = false;
        const Rect_t c = GetClientRect();
        dc.FillSolidRect(c, Rgb(255, 255, 255));
        LogFont_t lf;
        lf.faceName = "DejaVu Sans";
        lf.height = -11;
        dc.SelectFont(Font_t(lf));
        dc.SetBkMode(BkMode_t::kTransparent);
        const Rect_t area{50, 10, c.right - 10, c.bottom - 30};
        dc.SelectPen(Pen_t{PenStyle_t::kSolid, 1, Rgb(0, 0, 0)});
        dc.MoveTo({area.left, area.top});
        dc.LineTo({area.left, area.bottom});
        dc.LineTo({area.right, area.bottom});
        for (int k = 0; k <= 5; ++k) {
            // Multiplying before dividing keeps the last tick on the axis end for any width;
            // dividing first would lose the remainder. A width of 240 gives 50, 98, 146, 194, 242
            // and 290.
            const std::int32_t x = area.left + k * area.Width() / 5;
            dc.MoveTo({x, area.bottom});
            dc.LineTo({x, area.bottom + 4});
            Rect_t label{x - 20, area.bottom + 6, x + 20, area.bottom + 20};
            dc.DrawText(std::to_string(2 * k) + " km", label, kDtCenter | kDtSingleLine);
            const std::int32_t y = area.bottom - k * area.Height() / 5;
            dc.MoveTo({area.left - 4, y});
            dc.LineTo({area.left, y});
            Rect_t value{2, y - 7, area.left - 6, y + 7};
            dc.DrawText(std::to_string(100 * k), value, kDtRight | kDtSingleLine | kDtVCenter);
        }
        std::vector<Point_t> curve;
        for (int i = 0; i <= 100; ++i) {
            const double km = i / 10.0;
            // Stays within 50..450 m because the damping factor is at most 1, so the curve never
            // leaves the axes. The first point is 250 m, drawn at (50, 90).
            const double m = 250 + 200 * std::sin(km * 0.9) * std::exp(-km / 12);
            curve.push_back({area.left + static_cast<std::int32_t>(std::lround(km / 10 * area.Width())),
                             area.bottom - static_cast<std::int32_t>(std::lround(m / 500 * area.Height()))});
        }
        dc.SelectPen(Pen_t{PenStyle_t::kSolid, 2, Rgb(0, 64, 192)});
        dc.Polyline(curve);
        // Point 30 is km 3, about 317 m, at (122, 69). The tip goes 12 pixels above it, at row 57,
        // and direction 3 opens the strokes upwards, so the head points down at the curve.
        plt::DrawArrowHead(dc, curve[30].x, curve[30].y - 12, 3, 8, 6);
    }
    void OnLeftDown(std::int32_t x, std::int32_t y) override { calls.push_back("ldown " + Xy(x, y)); }
    void OnLeftUp(std::int32_t x, std::int32_t y) override { calls.push_back("lup " + Xy(x, y)); }
    void OnMouseMove(std::int32_t, std::int32_t, std::uint32_t) override {}
    void OnRightDown(std::int32_t x, std::int32_t y) override { calls.push_back("rdown " + Xy(x, y)); }
    void OnRightUp(std::int32_t x, std::int32_t y) override { calls.push_back("rup " + Xy(x, y)); }
    void SetCursorAt(std::int32_t, std::int32_t) override { ++cursorCalls; }
    void OnVScroll(pal::gui::ScrollCode_t, std::int32_t, pal::gui::ScrollBar_t) override {}
    void OnHScroll(pal::gui::ScrollCode_t, std::int32_t, pal::gui::ScrollBar_t) override {}

public:
    int cursorCalls = 0;

private:
    static std::string Xy(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
};

// A dialog holding a plot control of the class, 300 x 200 pixels.
pal::DialogTemplate_t PlotTemplate()
{
    pal::DialogTemplate_t t;
    t.width = 240;
    t.height = 160;
    t.caption = "Profile";
    // The id has to match the one PlotScene_t hands to SubclassDlgItem. The size given here does
    // not last, as the scene sets the pixels itself.
    t.controls.push_back({7001, pal::ControlKind_t::kCustom, plt::WindowBase_t::kClassName, "", 0, 0, 200, 125, 0});
    return t;
}

class PlotDialog_t : public pal::gui::Dialog_t {
public:
    PlotDialog_t() : pal::gui::Dialog_t(9002, PlotTemplate()) {}

protected:
    bool OnInitDialog() override { return true; }
};

// Builds a shown plot in the order it needs: the dialog creates the control, the plot attaches to
// it, and only then is the pixel size set. Pending events are handled last, so a test begins with
// entries already in the logs and clears them when it wants an exact list.
struct PlotScene_t {
    PlotScene_t()
    {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show(true);
        plot.SubclassDlgItem(dialog, 7001);
        plot.SetSize({300, 200});
        pal::gui::Application_t::ProcessEvents();
    }
    // Declared before the plot, so it is destroyed after the plot that is attached to one of its
    // controls.
    PlotDialog_t dialog;
    CurvePlot_t plot;
};

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p)
{
    // In Qt the button is the one that changed and the buttons are those held after the event: a
    // left press carries LeftButton in both, its release only in the first. sendEvent delivers at
    // once, so the calls can be checked on return.
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Pixels whose channels differ by more than 48, out of all (antialiased text may shift a little).
double DifferentShare(const QImage& a, const QImage& b)
{
    // Pictures of different size count as wholly different, which also keeps the loop from reading
    // outside the smaller one.
    if (a.size() != b.size()) return 1.0;
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 || std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    return static_cast<double>(differing) / (a.width() * a.height());
}

} // namespace

TEST(PlotWindow, AxesAndCurveMatchTheGoldenImage)
{
    PlotScene_t s;
    s.plot.Invalidate(true);
    s.plot.UpdateNow();
    ASSERT_NE(s.plot.Surface(), nullptr);
    const QImage shown = s.plot.Surface()->convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(s.plot.drewOnMemory);  // nothing drawn on the window but the final copy
    const std::string golden = std::string(VELMOR_PLT_GOLDEN_DIR) + "/axes_and_curve.png";
    // Any value, even an empty one, makes the test write the picture instead of comparing it. It
    // then ends as skipped, so such a run does not count as a match.
    if (std::getenv("VELMOR_UPDATE_GOLDEN")) {
        ASSERT_TRUE(shown.save(QString::fromStdString(golden)));
        GTEST_SKIP() << "golden image written: " << golden;
    }
    const QImage expected = QImage(QString::fromStdString(golden)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << golden;
    // At 300 x 200 there are 60000 pixels, so fewer than 120 may differ.
    EXPECT_LT(DifferentShare(shown, expected), 0.002);
    // The comparison itself tells a different picture apart: the picture three pixels lower.
    QImage moved = expected.copy();
    moved.fill(Qt::white);
    for (int y = 0; y + 3 < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) moved.setPixel(x, y + 3, expected.pixel(x, y));
    EXPECT_GT(DifferentShare(moved, expected), 0.002);
}

TEST(PlotWindow, SubclassingInitialisesAndResizeReportsTheClientSizeBeforeThePaint)
{
    PlotScene_t s;
    ASSERT_FALSE(s.plot.calls.empty());
    EXPECT_EQ(s.plot.calls.front(), "init");
    ASSERT_GE(s.plot.sizes.size(), 2u);
    EXPECT_EQ(s.plot.sizes.back(), (pal::gui::Size_t{300, 200}));
    s.plot.calls.clear();
    s.plot.SetSize({320, 180});
    // Checked before UpdateNow, so the size has to be reported within SetSize and not with the
    // next paint.
    EXPECT_EQ(s.plot.sizes.back(), (pal::gui::Size_t{320, 180}));
    s.plot.UpdateNow();
    EXPECT_EQ(s.plot.Surface()->width(), 320);
    // The list was cleared before resizing, so this also rules out a second initialisation and any
    // paint besides the one just forced.
    EXPECT_EQ(s.plot.calls, std::vector<std::string>{"draw"});
}

TEST(PlotWindow, ClicksWithModifiersOrOtherButtonsAreIgnored)
{
    PlotScene_t s;
    QWidget* w = s.plot.GetWidget();
    s.plot.calls.clear();
    const QPoint p(40, 30);
    // Shift held: no left press; the release with nothing held still arrives.
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, p);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, p);
    // Ctrl held on the release: no left release.
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, p);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier, p);
    // Right press while the left button is down: ignored.
    SendMouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier, p);
    SendMouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier, p);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, p);
    // Seven events leave four calls. The plain release gives the first entry although its press
    // was refused, so a handler can get a release without a press.
    EXPECT_EQ(s.plot.calls, (std::vector<std::string>{"lup 40,30", "ldown 40,30", "rdown 40,30", "rup 40,30"}));
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, p);
    EXPECT_EQ(s.plot.cursorCalls, 1);
}

TEST(PlotArrows, StrokesAndBoundingRectangles)
{
    // Expected ends and rectangles from the arrow tables, at (100, 50), length 8, half width 6.
    struct Row_t {
        bool full;
        // Heads and full arrows number their directions oppositely: head 0 has its strokes to the
        // right of the tip and points left, while arrow 0 has them to the left and points right.
        // Likewise 1 is up for a head and down for an arrow.
        int direction;
        std::vector<Point_t> ends;  // the points the strokes reach from the tip
        // Reaches two pixels past the tip on the pointed side: head 0 starts at 98 for a tip at
        // 100. A full arrow's shaft is twice the length, so arrow 0 runs back to 100 - 16 = 84.
        pal::gui::Rect_t box;
    } rows[] = {
        {false, 0, {{108, 44}, {108, 56}}, {98, 44, 108, 56}},
        {false, 1, {{94, 58}, {106, 58}}, {94, 48, 106, 58}},
        {false, 2, {{92, 44}, {92, 56}}, {92, 44, 102, 56}},
        {false, 3, {{94, 42}, {106, 42}}, {94, 42, 106, 52}},
        {true, 0, {{92, 44}, {92, 56}, {84, 50}}, {84, 44, 102, 56}},
        {true, 1, {{94, 42}, {106, 42}, {100, 34}}, {94, 34, 106, 52}},
        {true, 2, {{108, 44}, {108, 56}, {116, 50}}, {98, 44, 116, 56}},
        {true, 3, {{94, 58}, {106, 58}, {100, 66}}, {94, 48, 106, 66}},
    };
    for (const Row_t& r : rows) {
        SCOPED_TRACE(std::string(r.full ? "arrow " : "head ") + std::to_string(r.direction));
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        pal::gui::Dc_t dc(&image);
        dc.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, 0});
        const pal::gui::Rect_t box = r.full ? plt::DrawArrow(dc, 100, 50, r.direction, 8, 6) : plt::DrawArrowHead(dc, 100, 50, r.direction, 8, 6);
        dc.End();
        EXPECT_EQ(box, r.box);
        EXPECT_NE(image.pixel(100, 50) & 0xFFFFFF, 0xFFFFFFu);  // the tip
        for (const Point_t& p : r.ends) {
            // A line's last point may be left out: look at it and its neighbours towards the tip.
            bool inked = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) inked |= (image.pixel(p.x + dx, p.y + dy) & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_TRUE(inked) << p.x << "," << p.y;
        }
        // Nothing is drawn outside the rectangle (one pixel of slack for the pen).
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    // ASSERT_TRUE ends the test at the first stray pixel instead of reporting each
                    // of up to 24000.
                    ASSERT_TRUE(x >= box.left - 1 && x <= box.right + 1 && y >= box.top - 1 && y <= box.bottom + 1) << x << "," << y;
                }
            }
    }
    QImage image(10, 10, QImage::Format_RGB32);
    pal::gui::Dc_t dc(&image);
    // Directions run from 0 to 3; 4 and -1 lie just past either end.
    EXPECT_THROW(plt::DrawArrowHead(dc, 5, 5, 4, 8, 6), glo::Assert_t);
    EXPECT_THROW(plt::DrawArrow(dc, 5, 5, -1, 8, 6), glo::Assert_t);
}
