// The auto zoom's guidance box: the margins about both ends, the track-up box even about the
// vehicle at any map angle and still holding a long stretch, the level steps as the vehicle nears
// the turn (never one of the two most detailed), and the in-view test.

#include "app/nav/APP_GuidanceBox.h"
#include "support/SUP_FakeSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using support::FakeSelection_t;

geo::Position_t Deg(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

const map::IntRect_t kWindow{0, 0, 640, 480};
const geo::Position_t kVaduz = Deg(47.14, 9.52);
const map::DistanceZoomScale_t& Metric() { return map::GetUnitsZoomScales(mat::DistUnitsTypes_t::Metric); }

// A projector takes its view at the first SetScale.
template <class P>
P Ready(P projector, unsigned level)
{
    projector.SetScale(Metric().GetMapScale(level));
    return projector;
}

// Level 8 of the metric table is 3 m a pixel.
map::AngledProjector_t TurnedView(FakeSelection_t& sel, double angle, unsigned level = 8)
{
    return Ready(map::AngledProjector_t(sel, angle, Metric().GetMapScale(level), kVaduz, kWindow, 0), level);
}

map::CosProjector_t NorthUpView(FakeSelection_t& sel, unsigned level)
{
    return Ready(map::CosProjector_t(sel, Metric().GetMapScale(level), kVaduz, kWindow, 0), level);
}

// A road from the vehicle to the turn given by screen offsets from the vehicle in the view.
std::vector<geo::Position_t> ScreenPath(const map::Projector_t& view, map::IntPoint_t vehicle,
                                        const std::vector<map::IntPoint_t>& offsets)
{
    std::vector<geo::Position_t> path{view.ScreenToPosition(vehicle)};
    for (const map::IntPoint_t& d : offsets) path.push_back(view.ScreenToPosition({vehicle.x + d.x, vehicle.y + d.y}));
    return path;
}

bool Holds(const map::GenericMapBox_t& box, const geo::Position_t& p)
{
    return box.Contains(map::Point_t{double(p.GetLongitude()), double(p.GetLatitude())});
}

TEST(GuidanceBox, NorthUpReachesATwentiethOfTheViewBeyondBothEnds)
{
    FakeSelection_t sel;
    const map::CosProjector_t view = NorthUpView(sel, 8);
    const std::vector<geo::Position_t> path{kVaduz, Deg(47.141, 9.521), Deg(47.142, 9.523)};
    const map::GenericMapBox_t box = app::ComputeGuidanceBox(view, Metric(), path, false);
    const geo::Box_t visible = view.GetVisibleBox();
    const double latMargin = (double(visible.North()) - visible.South()) / 20;
    const double lonMargin = (double(visible.East()) - visible.West()) / 20;
    EXPECT_EQ(box.Angle(), 0);
    EXPECT_NEAR(box.First().y, path.front().GetLatitude() - latMargin, 2);  // south of the vehicle
    EXPECT_NEAR(box.Third().y, path.back().GetLatitude() + latMargin, 2);   // north of the turn
    EXPECT_NEAR(box.Second().x, path.front().GetLongitude() - lonMargin, 2);
    EXPECT_NEAR(box.Fourth().x, path.back().GetLongitude() + lonMargin, 2);
    EXPECT_TRUE(app::ComputeGuidanceBox(view, Metric(), {}, false).IsEmpty());
}

// The vehicle near the left (or the right) of the stretch as the window shows it, at several
// map angles: the box is widened on the vehicle's side, so that centring the map on the box puts
// the vehicle on the window's vertical centre line.
TEST(GuidanceBox, TrackUpKeepsTheVehicleOnTheVerticalCentreLine)
{
    struct Case_t {
        const char* label;
        double angle;
        std::vector<map::IntPoint_t> road;
    };
    const Case_t cases[] = {
        {"turn up and right, map not turned", 0, {{150, -100}, {260, -180}}},
        {"turn up and right, map at 30 degrees", 30, {{150, -100}, {260, -180}}},
        {"turn up and left, map at 135 degrees", 135, {{-80, -120}, {-240, -160}}},
        {"turn straight up, map at 270 degrees", 270, {{5, -200}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSelection_t sel;
        const map::AngledProjector_t view = TurnedView(sel, c.angle);
        const std::vector<geo::Position_t> path = ScreenPath(view, {320, 400}, c.road);
        const map::GenericMapBox_t box = app::ComputeGuidanceBox(view, Metric(), path, true);
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_NEAR(box.Angle(), map::NormalizeDegrees(view.GetAngle()), 1e-9);
        for (const geo::Position_t& p : path) EXPECT_TRUE(Holds(box, p));
        const double boxX = view.PositionToScreenExact(app::GuidanceBoxCentre(box)).x;
        EXPECT_NEAR(boxX, view.PositionToScreenExact(path.front()).x, 1.0);
    }
}

// 60 km to the turn does not fit the screen limits at the most detailed level (0.2 m a pixel):
// the search steps out until it does, so the box still holds the whole stretch.
TEST(GuidanceBox, TrackUpHoldsAStretchLongerThanTheScreenLimitsAtFineLevels)
{
    FakeSelection_t sel;
    const map::AngledProjector_t view = TurnedView(sel, 40, 20);
    const std::vector<geo::Position_t> path{kVaduz, Deg(47.40, 9.60), Deg(47.60, 9.90)};
    const map::GenericMapBox_t box = app::ComputeGuidanceBox(view, Metric(), path, true);
    for (const geo::Position_t& p : path) EXPECT_TRUE(Holds(box, p));
    EXPECT_NEAR(view.PositionToScreenExact(app::GuidanceBoxCentre(box)).x, view.PositionToScreenExact(kVaduz).x, 1.0);
}

// The turn 5 km ahead and the vehicle nearing it; each fix the map takes the level the box fits
// at (as the follow step does): the zoom steps in, never to the two most detailed levels (nor
// here to the third, see below). The
// fit is checked against the projector's own pixel extent of the box's spans.
TEST(GuidanceBox, TheZoomStepsInAsTheTurnNearsButNeverPastTheThirdMostDetailedLevel)
{
    FakeSelection_t sel;
    map::CosProjector_t view = NorthUpView(sel, 20);
    const geo::Position_t turn = Deg(47.14 + 5000 / 111195.0, 9.52);
    unsigned previous = Metric().GetLevelCount();
    for (const double metres : {5000.0, 2000.0, 800.0, 300.0, 100.0, 30.0, 5.0}) {
        SCOPED_TRACE(metres);
        const geo::Position_t vehicle = Deg(47.14 + (5000 - metres) / 111195.0, 9.52);
        const map::GenericMapBox_t box = app::ComputeGuidanceBox(view, Metric(), {vehicle, turn}, false);
        const unsigned level = app::GuidanceFitLevel(view, Metric(), box, 2);
        EXPECT_GE(level, 2u);
        EXPECT_LE(level, previous);
        const auto latSpan = static_cast<std::uint32_t>(box.Third().y - box.First().y);
        const auto lonSpan = static_cast<std::uint32_t>(box.Fourth().x - box.Second().x);
        view.SetCenter(app::GuidanceBoxCentre(box));
        view.SetScale(Metric().GetMapScale(level));
        EXPECT_LT(view.ExtentToPixelSize(latSpan, lonSpan).height, 480);
        if (level > 3) {
            view.SetScale(Metric().GetMapScale(level - 1));
            EXPECT_GE(view.ExtentToPixelSize(latSpan, lonSpan).height, 479);
            view.SetScale(Metric().GetMapScale(level));
        }
        previous = level;
    }
    EXPECT_EQ(previous, 3u);  // the metric table's finest level with map detail
}

// The vehicle 5 m from the turn: the box is tiny and fits everywhere. The statute and nautical
// tables' third most detailed level (2 ft, 0.61 m a pixel) still shows map detail; the metric
// tables' (0.5 m a pixel) is finer than 24-bit map coordinates can show, so the auto zoom stops
// one level out (0.7 m). Checked against the map window's own "beyond the map detail" test.
TEST(GuidanceBox, TheZoomNeverGoesBeyondTheMapDetail)
{
    struct Case_t {
        const char* label;
        mat::DistUnitsTypes_t units;
        unsigned level;
    };
    const Case_t cases[] = {
        {"statute", mat::DistUnitsTypes_t::Statute, 2},
        {"nautical", mat::DistUnitsTypes_t::Nautical, 2},
        {"metric", mat::DistUnitsTypes_t::Metric, 3},
        {"nautical with metres", mat::DistUnitsTypes_t::NauticalMetric, 3},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        const map::DistanceZoomScale_t& table = map::GetUnitsZoomScales(c.units);
        FakeSelection_t sel;
        map::CosProjector_t view(sel, table.GetMapScale(10), kVaduz, kWindow, 0);
        view.SetScale(table.GetMapScale(10));
        // The margins are a share of the view: fix after fix the zoom steps in until it settles.
        unsigned level = 10;
        for (int fix = 0; fix < 10; ++fix) {
            const map::GenericMapBox_t box =
                app::ComputeGuidanceBox(view, table, {kVaduz, Deg(47.14 + 5 / 111195.0, 9.52)}, false);
            level = app::GuidanceFitLevel(view, table, box, 2);
            view.SetScale(table.GetMapScale(level));
        }
        EXPECT_EQ(c.level, level);
        view.SetScale(table.GetMapScale(level));
        EXPECT_LE(view.GetAdjustedDetailBits(), 25);
    }
}

TEST(GuidanceBox, InViewWhenTheViewHoldsItOrItIsLargerThanTheWindow)
{
    struct Case_t {
        const char* label;
        map::IntRect_t screen;
        bool inView;
    };
    const Case_t cases[] = {
        {"well inside", {100, 100, 300, 300}, true},
        {"half beyond the right edge", {500, 100, 800, 300}, false},
        {"above the window", {200, -150, 300, -20}, false},
        {"taller than the window", {100, -50, 200, 600}, true},
        {"wider than the window", {-20, 100, 700, 200}, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSelection_t sel;
        for (const double angle : {0.0, 60.0}) {
            const map::AngledProjector_t view = TurnedView(sel, angle);
            EXPECT_EQ(app::GuidanceBoxInView(view, view.RectToMapBox(c.screen)), c.inView);
        }
    }
}

} // namespace
