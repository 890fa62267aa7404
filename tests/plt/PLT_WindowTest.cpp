// The plot window: the linear scale's zooming and pixel mapping, and a window with two curves
// drawn offscreen (curves inside the axes, background, gaps), zooming, scrolling, and the
// selector set, dragged and cleared with the mouse.
#include "plt/PLT_Window.h"

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <cmath>
#include <limits>
#include <string>

namespace {

using pal::gui::Color_t;
using pal::gui::Rgb;

TEST(PlotScale, ZoomsAboutTheMiddleWithinTheData)
{
    // Each row is one step from the row above, on data 0..1000.
    enum class Step_t { kIn, kOut, kAll, kPanLeft, kPanRight };
    struct Row_t {
        const char* label;
        Step_t step;
        // A zoom changes the width by a factor of two about the middle, and a range pushed past
        // the data is slid back, not cut. Zooming out from 0..250 gives -125..375, which becomes
        // 0..500.
        double shownMin, shownMax;
        bool canIn, canOut;
    } rows[] = {
        {"in", Step_t::kIn, 250, 750, true, true},
        {"in again", Step_t::kIn, 375, 625, true, true},
        {"pan right a fifth", Step_t::kPanRight, 425, 675, true, true},
        {"pan left past the start stops at 0", Step_t::kPanLeft, 0, 250, true, true},
        {"out", Step_t::kOut, 0, 500, true, true},
        {"out past the data stops at all of it", Step_t::kOut, 0, 1000, true, false},
        {"out at all of it stays", Step_t::kOut, 0, 1000, true, false},
        {"in", Step_t::kIn, 250, 750, true, true},
        {"all", Step_t::kAll, 0, 1000, true, false},
    };
    plt::LinearScale_t scale;
    // The ends come in descending order, and Fit still has to yield 0 and 1000.
    scale.Fit(1000, 0);
    EXPECT_EQ(scale.DataMin(), 0);
    EXPECT_EQ(scale.DataMax(), 1000);
    for (const Row_t& r : rows) {
        SCOPED_TRACE(r.label);
        switch (r.step) {
        case Step_t::kIn: scale.ZoomIn(); break;
        case Step_t::kOut: scale.ZoomOut(); break;
        case Step_t::kAll: scale.ZoomAll(); break;
        // Pan takes a fraction of the shown width: 0.2 of 250 moves by 50, and -10 would move by
        // 2500 but stops at the data's start with the width kept.
        case Step_t::kPanLeft: scale.Pan(-10); break;
        case Step_t::kPanRight: scale.Pan(0.2); break;
        }
        EXPECT_DOUBLE_EQ(scale.ShownMin(), r.shownMin);
        EXPECT_DOUBLE_EQ(scale.ShownMax(), r.shownMax);
        EXPECT_EQ(scale.CanZoomIn(), r.canIn);
        EXPECT_EQ(scale.CanZoomOut(), r.canOut);
    }
    // Magnification stops at 64: six halvings, then no more.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(scale.CanZoomIn()) << i;
        scale.ZoomIn();
    }
    EXPECT_FALSE(scale.CanZoomIn());
    // A further call at the limit must do nothing: the width stays 1000 / 64 = 15.625, still
    // centred on 500.
    scale.ZoomIn();
    EXPECT_DOUBLE_EQ(scale.ShownMax() - scale.ShownMin(), 1000.0 / 64);
    EXPECT_DOUBLE_EQ((scale.ShownMax() + scale.ShownMin()) / 2, 500);
}

TEST(PlotScale, MapsValuesToPixelsBothWays)
{
    plt::LinearScale_t y;
    y.Fit(100, 500);
    y.SetPixels(179, 8);  // a y axis: low values at the bottom
    EXPECT_DOUBLE_EQ(y.ToPixel(100), 179);
    EXPECT_DOUBLE_EQ(y.ToPixel(500), 8);
    // The first pixel belongs to the low value, so rows fall as values rise: 300 is half way from
    // 100 to 500, and 179 - 171 / 2 = 93.5.
    EXPECT_DOUBLE_EQ(y.ToPixel(300), 93.5);
    EXPECT_DOUBLE_EQ(y.FromPixel(93.5), 300);
    y.ZoomIn();
    EXPECT_DOUBLE_EQ(y.ToPixel(200), 179);
    // One value or no finite values: a usable range around it, never a division by zero.
    struct Row_t {
        // Equal ends widen by 1 on both sides, 5 to 4..6, while a NaN or infinite end discards
        // both and gives 0..1.
        double first, last, min, max;
    } rows[] = {{5, 5, 4, 6}, {std::nan(""), 3, 0, 1}, {0, HUGE_VAL, 0, 1}};
    for (const Row_t& r : rows) {
        plt::LinearScale_t s;
        s.Fit(r.first, r.last);
        s.SetPixels(0, 10);
        EXPECT_EQ(s.ShownMin(), r.min);
        EXPECT_EQ(s.ShownMax(), r.max);
        EXPECT_TRUE(std::isfinite(s.ToPixel(r.min)));
    }
}

// Two profiles over 0..100: a gentle slope (blue) and a wave (green) well above it.
const Color_t kPwSlope = Rgb(0, 0, 255), kPwWave = Rgb(0, 160, 0), kPwBackground = Rgb(255, 250, 220);

// Runs from 10 to 20 and so stays under the wave's lowest value of 30. The curves never cross, so
// neither can hide the other's colour in a column.
double PwSlopeAt(double x) { return 10 + x / 10; }
// Peak at x = 25 (90), trough at x = 75 (30): both on sample points, so the y range is 10..90.
double PwWaveAt(double x) { return 60 + 30 * std::sin(x * M_PI / 50); }

// Opens the protected scroll handlers to the tests and counts the selector notifications. The
// handlers are called directly with position 0, without going through a scroll bar.
class TwoCurvePlot_t : public plt::Window_t {
public:
    int selectorMoves = 0;

    void Scroll(pal::gui::ScrollCode_t code, bool horizontal)
    {
        if (horizontal)
            OnHScroll(code, 0, pal::gui::ScrollBar_t::kHorizontal);
        else
            OnVScroll(code, 0, pal::gui::ScrollBar_t::kVertical);
    }

protected:
    void SelectorMoved() override { ++selectorMoves; }
};

pal::DialogTemplate_t PwTemplate()
{
    pal::DialogTemplate_t t;
    t.width = 240;
    t.height = 160;
    t.caption = "Elevation";
    t.controls.push_back({7002, pal::ControlKind_t::kCustom, plt::WindowBase_t::kClassName, "", 0, 0, 200, 125, 0});
    return t;
}

class PwDialog_t : public pal::gui::Dialog_t {
public:
    PwDialog_t() : pal::gui::Dialog_t(9003, PwTemplate()) {}

protected:
    bool OnInitDialog() override { return true; }
};

// The plot, 300 x 200 pixels, with both curves and a pale background.
struct PwScene_t {
    PwScene_t()
    {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show(true);
        plot.SubclassDlgItem(dialog, 7002);
        plot.SetSize({300, 200});
        plt::Series_t slope{{}, kPwSlope}, wave{{}, kPwWave};
        for (int i = 0; i <= 100; ++i) {
            slope.points.push_back({double(i), PwSlopeAt(i)});
            wave.points.push_back({double(i), PwWaveAt(i)});
        }
        plot.AddSeries(slope);
        plot.AddSeries(wave);
        plot.SetBackground(kPwBackground);
        pal::gui::Application_t::ProcessEvents();
    }
    // Invalidates and updates before reading the surface, so each picture reflects the latest
    // zoom, series and selector rather than an earlier paint.
    QImage Paint()
    {
        plot.Invalidate(false);
        plot.UpdateNow();
        return plot.Surface()->convertToFormat(QImage::Format_RGB32);
    }
    PwDialog_t dialog;
    TwoCurvePlot_t plot;
};

// An exact match on the three channels, with no tolerance: a blended edge pixel counts as neither
// curve nor background.
bool PwIs(const QImage& image, int x, int y, Color_t c)
{
    const QRgb p = image.pixel(x, y);
    return qRed(p) == pal::gui::RedOf(c) && qGreen(p) == pal::gui::GreenOf(c) && qBlue(p) == pal::gui::BlueOf(c);
}

// The rows of a column in the colour, top first; -1 when there is none.
int PwFirstRow(const QImage& image, int x, Color_t c)
{
    for (int y = 0; y < image.height(); ++y)
        if (PwIs(image, x, y, c)) return y;
    return -1;
}

// Sends one event, which may also be a move; a whole click takes two calls. The button is the one
// that changed, none for a move, and the buttons are those held after the event.
void PwClick(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint p)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Every column of the plot area shows both curves where the scales put them, and neither curve
// shows outside the area.
void PwExpectCurvesAt(const QImage& image, const plt::Window_t& plot)
{
    const pal::gui::Rect_t area = plot.GetPlotArea();
    const plt::LinearScale_t &xs = plot.GetXScale(), &ys = plot.GetYScale();
    for (int x = area.left + 1; x < area.right - 1; ++x) {
        // Goes from the column back to a data value and through the curve's own formula to a row,
        // so the plot's scales are taken as given here and only the drawing is tested.
        const double at = xs.FromPixel(x);
        const struct {
            Color_t color;
            double y;
        } curves[] = {{kPwSlope, PwSlopeAt(at)}, {kPwWave, PwWaveAt(at)}};
        for (const auto& c : curves) {
            const double expected = ys.ToPixel(c.y);
            // With y zoomed to 30..70 this skips the slope, whose values of 12.5 to 17.5 lie below
            // the area, and the wave wherever it rises above 70.
            if (expected < area.top || expected > area.bottom - 1) continue;  // zoomed out of view
            bool near = false;
            // Three rows either way leave room for rounding, the pen's width and the straight
            // segments between samples. The range check on y comes first so that PwIs reads no
            // pixel outside the image.
            for (int dy = -3; dy <= 3; ++dy) {
                const int y = static_cast<int>(std::lround(expected)) + dy;
                near |= y >= 0 && y < image.height() && PwIs(image, x, y, c.color);
            }
            EXPECT_TRUE(near) << "column " << x << " colour " << c.color << " expected row " << expected;
        }
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!area.Contains({x, y})) {
                // ASSERT_FALSE returns from this helper only; the calling test goes on afterwards.
                ASSERT_FALSE(PwIs(image, x, y, kPwSlope) || PwIs(image, x, y, kPwWave)) << x << "," << y;
            }
}

} // namespace

TEST(PlotWindowSeries, BothCurvesAreDrawnInsideTheAxesOverTheBackground)
{
    PwScene_t s;
    const QImage image = s.Paint();
    const pal::gui::Rect_t area = s.plot.GetPlotArea();
    // The margins are 40 left, 8 top, 8 right and 20 bottom. Right and bottom are exclusive: the
    // last column of the area is 291 and the last row 179.
    EXPECT_EQ(area, (pal::gui::Rect_t{40, 8, 292, 180}));
    EXPECT_DOUBLE_EQ(s.plot.GetXScale().ShownMin(), 0);
    EXPECT_DOUBLE_EQ(s.plot.GetXScale().ShownMax(), 100);
    EXPECT_DOUBLE_EQ(s.plot.GetYScale().ShownMin(), 10);  // the slope's start
    EXPECT_DOUBLE_EQ(s.plot.GetYScale().ShownMax(), 90);  // the wave's top
    PwExpectCurvesAt(image, s.plot);
    // The curves' ends lie on the area's corners: the slope starts bottom left.
    EXPECT_TRUE(PwIs(image, area.left, area.bottom - 1, kPwSlope));
    EXPECT_TRUE(PwIs(image, 5, 5, kPwBackground));
    // This point lies between the curves: at column 150, x is about 43.8, with the wave near row
    // 48 and the slope near row 170.
    EXPECT_TRUE(PwIs(image, 150, 100, kPwBackground));
    // The axes: left of and below the area.
    EXPECT_TRUE(PwIs(image, area.left - 1, 100, 0));
    // The axis lines sit on the first column and row outside the area, 39 and 180, so they do not
    // cover the curves.
    EXPECT_TRUE(PwIs(image, 150, area.bottom, 0));
}

TEST(PlotWindowSeries, PointsThatAreNotFiniteLeaveAGap)
{
    PwScene_t s;
    s.plot.ClearSeries();
    // The NaN at 50 removes both segments that touch it, so nothing joins 40 to 60. It must not
    // spoil the fitted ranges either, which stay 0..100.
    plt::Series_t broken{{{0, 0}, {40, 50}, {50, std::nan("")}, {60, 50}, {100, 100}}, kPwSlope};
    s.plot.AddSeries(broken);
    EXPECT_DOUBLE_EQ(s.plot.GetXScale().ShownMax(), 100);
    EXPECT_DOUBLE_EQ(s.plot.GetYScale().ShownMax(), 100);
    const QImage image = s.Paint();
    const plt::LinearScale_t& xs = s.plot.GetXScale();
    for (double x : {20.0, 39.0, 61.0, 80.0}) EXPECT_NE(PwFirstRow(image, int(std::lround(xs.ToPixel(x))), kPwSlope), -1) << x;
    // 42 and 58 are about five pixels from the points at 40 and 60, at 2.51 pixels a unit, so the
    // pen's width does not reach these columns.
    for (double x : {42.0, 50.0, 58.0}) EXPECT_EQ(PwFirstRow(image, int(std::lround(xs.ToPixel(x))), kPwSlope), -1) << x;
}

TEST(PlotWindowZoom, ZoomChangesTheShownRangeAndWhatCanBeDone)
{
    PwScene_t s;
    plt::Window_t& plot = s.plot;
    EXPECT_TRUE(plot.CanZoomIn());
    EXPECT_FALSE(plot.CanZoomOut());  // all data shown
    // Both axes zoom together, each about its own middle: x goes from 0..100 to 25..75, y from
    // 10..90 to 30..70.
    plot.ZoomIn();
    EXPECT_DOUBLE_EQ(plot.GetXScale().ShownMin(), 25);
    EXPECT_DOUBLE_EQ(plot.GetXScale().ShownMax(), 75);
    EXPECT_DOUBLE_EQ(plot.GetYScale().ShownMin(), 30);
    EXPECT_DOUBLE_EQ(plot.GetYScale().ShownMax(), 70);
    EXPECT_TRUE(plot.CanZoomOut());
    // Zoomed, the curves still follow the scales and stay inside the axes.
    PwExpectCurvesAt(s.Paint(), plot);
    plot.ZoomOut();
    EXPECT_DOUBLE_EQ(plot.GetXScale().ShownMin(), 0);
    EXPECT_DOUBLE_EQ(plot.GetXScale().ShownMax(), 100);
    EXPECT_FALSE(plot.CanZoomOut());
    while (plot.CanZoomIn()) plot.ZoomIn();
    // The loop ends only when CanZoomIn turns false, which comes after six halvings, with 1.5625
    // of the 100 shown.
    EXPECT_DOUBLE_EQ(plot.GetXScale().ShownMax() - plot.GetXScale().ShownMin(), 100.0 / 64);
    plot.ZoomAll();
    EXPECT_DOUBLE_EQ(plot.GetYScale().ShownMin(), 10);
    EXPECT_DOUBLE_EQ(plot.GetYScale().ShownMax(), 90);
    EXPECT_FALSE(plot.CanZoomOut());
    EXPECT_TRUE(plot.CanZoomIn());
}

TEST(PlotWindowZoom, ScrollingPansTheZoomedRange)
{
    using pal::gui::ScrollCode_t;
    PwScene_t s;
    s.plot.ZoomIn();  // x 25..75, y 30..70
    struct Row_t {
        const char* label;
        ScrollCode_t code;
        bool horizontal;
        // The rows build on one another. A line step is a tenth of the shown width: 5 of 50 on x,
        // 4 of 40 on y. Scrolling keeps the width and stops at the data's ends, so a page left
        // from 30..80 ends at 0..50.
        double min, max;
    } rows[] = {
        {"line right", ScrollCode_t::kLineDown, true, 30, 80},
        {"page left", ScrollCode_t::kPageUp, true, 0, 50},
        {"to the end", ScrollCode_t::kBottom, true, 50, 100},
        {"to the start", ScrollCode_t::kTop, true, 0, 50},
        {"thumb positions are not used", ScrollCode_t::kThumbTrack, true, 0, 50},
        {"line up is higher values", ScrollCode_t::kLineUp, false, 34, 74},
        {"to the bottom is the lowest values", ScrollCode_t::kBottom, false, 10, 50},
    };
    for (const Row_t& r : rows) {
        SCOPED_TRACE(r.label);
        s.plot.Scroll(r.code, r.horizontal);
        const plt::LinearScale_t& scale = r.horizontal ? s.plot.GetXScale() : s.plot.GetYScale();
        EXPECT_DOUBLE_EQ(scale.ShownMin(), r.min);
        EXPECT_DOUBLE_EQ(scale.ShownMax(), r.max);
    }
}

TEST(PlotWindowSelector, ClickSetsItDragMovesItRightClickClearsIt)
{
    PwScene_t s;
    QWidget* w = s.plot.GetWidget();
    const plt::LinearScale_t& xs = s.plot.GetXScale();
    EXPECT_FALSE(s.plot.GetSelectedX());
    const QColor selector = QColor(220, 0, 0);
    // Repaints on each call, so it counts what is shown at that moment. The colour must equal the
    // one the plot draws its selector in, exactly.
    const auto selectorRows = [&](int column) {
        const QImage image = s.Paint();
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) rows += image.pixelColor(column, y) == selector;
        return rows;
    };
    // Outside the axes or with Shift held: nothing.
    PwClick(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {20, 100});
    PwClick(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, {20, 100});
    PwClick(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, {100, 100});
    PwClick(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, {100, 100});
    EXPECT_FALSE(s.plot.GetSelectedX());
    EXPECT_EQ(s.plot.selectorMoves, 0);

    PwClick(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {100, 100});
    ASSERT_TRUE(s.plot.GetSelectedX());
    EXPECT_DOUBLE_EQ(*s.plot.GetSelectedX(), xs.FromPixel(100));
    // The 252 columns 40..291 span the data in 251 steps, so pixel 100 is 60 / 251 of the way,
    // about 23.9.
    EXPECT_NEAR(*s.plot.GetSelectedX(), 60.0 * 100 / 251, 1e-9);  // pixel 100 of 40..291 over 0..100
    EXPECT_GT(selectorRows(100), 150);  // a line across the area's height
    // Dragging with the button held moves it, beyond the area it stops at the end.
    PwClick(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {200, 50});
    EXPECT_DOUBLE_EQ(*s.plot.GetSelectedX(), xs.FromPixel(200));
    EXPECT_EQ(selectorRows(100), 0);
    EXPECT_GT(selectorRows(200), 150);
    PwClick(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, {299, 50});
    // Pixel 299 lies beyond the area's last column, 291, so the position is held at the data's end
    // and not lost.
    EXPECT_DOUBLE_EQ(*s.plot.GetSelectedX(), 100);
    PwClick(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, {299, 50});
    // After the release, moving no longer drags.
    PwClick(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, {120, 50});
    EXPECT_DOUBLE_EQ(*s.plot.GetSelectedX(), 100);
    EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
    PwClick(w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, {10, 50});
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    // One for the press and one for each of the two drags; the release, the free moves and the
    // refused clicks add none.
    EXPECT_EQ(s.plot.selectorMoves, 3);

    PwClick(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier, {120, 50});
    PwClick(w, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, {120, 50});
    EXPECT_FALSE(s.plot.GetSelectedX());
    EXPECT_EQ(s.plot.selectorMoves, 4);
    EXPECT_EQ(selectorRows(291), 0);
    // A selected position outside the data is no position.
    s.plot.SetSelectedX(150.0);
    EXPECT_FALSE(s.plot.GetSelectedX());
    s.plot.SetSelectedX(std::nan(""));
    EXPECT_FALSE(s.plot.GetSelectedX());
}
