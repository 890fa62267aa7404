// The profiles' tools: the elevation scale with a fixed range (exact end ticks, the automatic
// range back with its margins), its settings dialog's entry rules, the right click that opens it
// only on the elevation axis; the zoom tool's gestures and the markers after new data.
#include "app/track/APP_ProfileDialog.h"

#include "pal/gui/PAL_Application.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Drives the profile window, its elevation scale, its settings dialog and its selector through
// direct calls, with no real mouse or shown dialog. Profile_t fills two series, builds the window
// over them with a recording listener and paints once, so the tests can ask for rectangles and
// ticks straight away. The window keeps working from the fixture's own series: the last test
// assigns new ones in place and has the selector check its markers against them. Zoom gestures end
// at the listener, which notes them but zooms nothing.
const mat::UnitEntry_t& Metres()
{
    // Static, so the returned reference stays valid after the call.
    static const mat::UnitEntry_t entry("m", "km", "m", "km", mat::ConversionFunctor_t(1, 1000), 1000, 100);
    return entry;
}

// Keeps the calls in order, so a test can check both which one came and that no second one
// followed.
struct Listener_t : app::ProfileListenerIntf_t {
    void OnZoomInAt() override { calls.push_back("in"); }
    void OnZoomOutAt() override { calls.push_back("out"); }
    void OnZoomToRange() override { calls.push_back("range"); }
    std::vector<std::string> calls;
};

// A profile window over 0..3000 m of distance and 120..300 m of elevation, laid out at 600 x 400.
struct Profile_t {
    Profile_t()
    {
        std::vector<plt::ConverterDataType_t> xs, ys;
        // A straight climb of 6 m every 100 m: i = 5 gives 500 m and 150 m, i = 30 gives 3000 m
        // and 300 m.
        for (int i = 0; i <= 30; ++i) {
            xs.emplace_back(i * 100.0, 0);
            ys.emplace_back(120 + 6.0 * i, app::kKnownElevationColour);
        }
        distances = plt::CurveSeries_t(xs, Metres(), plt::kSmallUnit);
        elevations = plt::CurveSeries_t(ys, Metres(), plt::kSmallUnit);
        window = std::make_unique<Window_t>(app::ProfileWindowSettings(0x0000FF, nullptr), distances, elevations, nullptr,
                                            nullptr, listener);
        Paint();
    }
    QImage Paint()
    {
        QImage image(600, 400, QImage::Format_RGB32);
        window->Reset();
        window->Resize(600, 400);
        pal::gui::Dc_t dc(&image);
        window->Paint(dc, 600, 400);
        // Ends the drawing before the image is handed to the caller.
        dc.End();
        return image;
    }
    std::vector<double> YTicks()
    {
        std::vector<double> v;
        for (const plt::Tick_t& t : window->ElevationScale().Ticks()) v.push_back(t.value);
        return v;
    }
    // Makes Resize callable from Profile_t and inherits the base's constructors, which make_unique
    // needs.
    struct Window_t : app::VerticalProfileWindow_t {
        using app::VerticalProfileWindow_t::Resize;
        using app::VerticalProfileWindow_t::VerticalProfileWindow_t;
    };
    // Members are destroyed in reverse order, so the window goes before the listener and the
    // series it was given. Keep it declared last.
    plt::CurveSeries_t distances, elevations;
    Listener_t listener;
    std::unique_ptr<Window_t> window;
};

TEST(ProfileScale, AFixedRangeShowsItsEndsAndAutomaticComesBack)
{
    Profile_t p;
    app::VerticalProfileScale_t& y = p.window->ElevationScale();
    // Automatic: the data with 10 % margins (120..300 -> 102..318), widened to whole steps.
    EXPECT_DOUBLE_EQ(y.VisibleMin(), 102);
    // The data span 180 m, so each margin is 18 m: 120 - 18 = 102 and 300 + 18 = 318.
    EXPECT_DOUBLE_EQ(y.VisibleMax(), 318);
    y.SetRange(false, 100, 350);
    p.Paint();
    const std::vector<double> ticks = p.YTicks();
    // Stops the test here if ticks are missing, since front and back of an empty vector are
    // undefined. Three means at least one tick between the two ends.
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks.front(), 100);
    EXPECT_DOUBLE_EQ(ticks.back(), 350);
    EXPECT_DOUBLE_EQ(y.DataMin(), 100);  // zooming and scrolling keep to the fixed range
    // With the automatic flag set the two zeros do not become the range, as the limits below show.
    y.SetRange(true, 0, 0);
    p.Paint();
    EXPECT_DOUBLE_EQ(y.VisibleMin(), 102);
    EXPECT_DOUBLE_EQ(y.VisibleMax(), 318);
}

TEST(ProfileScale, TheRightClickOpensTheSettingsOnTheElevationAxisOnly)
{
    Profile_t p;
    int opened = 0;
    // The runner is called in place of showing the dialog, so its checks run inside OnRightUp and
    // its return value is the dialog's answer.
    p.window->SetScaleDialogRunner([&](app::VerticalProfileScaleSettings_t& dialog) {
        ++opened;
        EXPECT_TRUE(dialog.IsAutomatic());
        EXPECT_DOUBLE_EQ(dialog.GetMinimum(), 120);  // the data's extremes, without margins
        EXPECT_DOUBLE_EQ(dialog.GetMaximum(), 300);
        return false;  // Cancel: nothing changes
    });
    const pal::gui::Rect_t plot = p.window->PlotRect(), xAxis = p.window->XAxisRect(), yAxis = p.window->YAxisRect();
    p.window->OnRightUp(plot.left + 50, plot.top + 50);
    p.window->OnRightUp(xAxis.left + 50, xAxis.top + 5);
    EXPECT_EQ(opened, 0);
    p.window->OnRightUp(yAxis.left + 5, yAxis.top + 50);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(p.window->ElevationScale().IsFixed());
}

TEST(ProfileScale, TheSettingsKeepTwentyUnitsBetweenMinimumAndMaximum)
{
    // The entry just finished is the one that gives way. The minimum is checked first, against the
    // 300 the dialog was opened with: 500 becomes 300 - 20 = 280. The maximum is then checked
    // against the new minimum: 160 becomes 150 + 20 = 170.
    const struct {
        const char* label;
        const char* minimum;
        const char* maximum;
        double wantMinimum, wantMaximum;
    } rows[] = {
        {"in order", "150", "400", 150, 400},
        {"a minimum above the maximum", "500", "300", 280, 300},
        {"a minimum that is no number", "abc", "300", 0, 300},
        {"a maximum that is no number", "150", "x", 150, 170},
        {"a maximum too close", "150", "160", 150, 170},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        app::VerticalProfileScaleSettings_t dialog(false, Metres(), plt::kSmallUnit, 120, 300);
        ASSERT_TRUE(dialog.CreateModeless());
        auto* minimum = dialog.Item(app::VerticalProfileScaleSettings_t::kMinimum);
        auto* maximum = dialog.Item(app::VerticalProfileScaleSettings_t::kMaximum);
        ASSERT_TRUE(minimum && maximum);
        // The automatic box is off: both entries are open.
        EXPECT_TRUE(minimum->IsEnabled());
        minimum->SetText(r.minimum);
        // The entry rule is run by hand after each text, minimum first; the expected values depend
        // on this order.
        dialog.OnMinimumDone();
        maximum->SetText(r.maximum);
        dialog.OnMaximumDone();
        EXPECT_DOUBLE_EQ(dialog.GetMinimum(), r.wantMinimum);
        EXPECT_DOUBLE_EQ(dialog.GetMaximum(), r.wantMaximum);
        dialog.EndDialog(pal::gui::kIdCancel);
    }
}

TEST(ProfileSelector, ZoomGesturesAndMarkersAfterNewData)
{
    Profile_t p;
    app::VerticalProfileWindow_t& w = *p.window;
    app::VerticalProfileSelector_t& s = w.Selector();
    const pal::gui::Rect_t plot = w.PlotRect();
    const std::int32_t y = plot.top + plot.Height() / 2;
    s.SetMode(app::VerticalProfileSelector_t::kZoom);
    const struct {
        const char* label;
        std::int32_t pressX, pressY, releaseX;
        const char* call;
    } rows[] = {
        {"a drag of 9 pixels is a click", plot.left + 100, y, plot.left + 109, "in"},
        {"a drag of 10 is a range", plot.left + 100, y, plot.left + 110, "range"},
        {"a press outside the plot starts no range", plot.left + 100, plot.top - 20, plot.left + 200, "in"},
    };
    for (const auto& r : rows) {
        // Emptied for each row, because the comparison below wants exactly one call.
        p.listener.calls.clear();
        s.OnLButtonDown(w, r.pressX, r.pressY);
        s.OnMouseMove(w, r.releaseX, y, pal::gui::kMkLButton);
        s.OnLButtonUp(w, r.releaseX, y);
        EXPECT_EQ(p.listener.calls, std::vector<std::string>{r.call}) << r.label;
    }
    // A range in base units, from start to end.
    s.OnLButtonDown(w, plot.left + 100, y);
    s.OnMouseMove(w, plot.left + 300, y, pal::gui::kMkLButton);
    s.OnLButtonUp(w, plot.left + 300, y);
    EXPECT_LT(s.GetZoomStart().first, s.GetZoomEnd().first);
    s.OnRButtonUp(w, plot.left + 50, y);
    EXPECT_EQ(p.listener.calls.back(), "out");

    // Markers at 500 m and 2500 m; the data shrink to 0..1500 m: A moves onto the new curve, B goes.
    s.SetMarkerA(w.GetProjector().Interpolate(500));
    s.SetMarkerB(w.GetProjector().Interpolate(2500));
    std::vector<plt::ConverterDataType_t> xs, ys;
    for (int i = 0; i <= 15; ++i) {
        xs.emplace_back(i * 100.0, 0);
        // The new curve falls from 400 m, so at 500 m (i = 5) it stands at 400 - 10 = 390, where
        // the old one had 150.
        ys.emplace_back(400 - 2.0 * i, app::kKnownElevationColour);
    }
    p.distances = plt::CurveSeries_t(xs, Metres(), plt::kSmallUnit);
    p.elevations = plt::CurveSeries_t(ys, Metres(), plt::kSmallUnit);
    // The marker at 500 m is still within the new distances and takes their elevation; the one at
    // 2500 m lies past their end at 1500 m.
    s.Revalidate();
    ASSERT_TRUE(s.MarkerA().has_value());
    EXPECT_NEAR(s.MarkerA()->second, 390, 1e-3);
    EXPECT_FALSE(s.MarkerB().has_value());
}

} // namespace
