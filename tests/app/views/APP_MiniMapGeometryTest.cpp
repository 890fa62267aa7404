// The mini map's turn arrow and map turn: about 30 m of route before and after a point, the 0.5 m
// rules, the arrowhead, and the angle of the leg arriving at a point. Distances are checked with
// GeographicLib on the map's sphere.

#include "app/views/APP_MiniMapWindow.h"

#include <GeographicLib/Geodesic.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A position so many metres east and north of 47 N 9.5 E.
geo::Position_t MiniAt(double east, double north)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(47.0 + north / 6378137.0 * 180 / M_PI);
    p.SetLongitudeDegrees(9.5 + east / (6378137.0 * std::cos(47.0 * M_PI / 180)) * 180 / M_PI);
    return p;
}

double MiniMetres(const geo::Position_t& a, const geo::Position_t& b)
{
    static const GeographicLib::Geodesic sphere(6378137.0, 0.0);
    double s12 = 0;
    sphere.Inverse(a.GetLatitudeDegrees(), a.GetLongitudeDegrees(), b.GetLatitudeDegrees(), b.GetLongitudeDegrees(), s12);
    return s12;
}

TEST(AppMiniMapGeometry, TheTurnArrowTakesThirtyMetresBeforeAndAfterThePoint)
{
    const geo::Position_t p = MiniAt(0, 0);
    struct Case_t {
        std::string name;
        std::vector<geo::Position_t> incoming, outgoing;
        bool drawn;
        double before, after;  // metres from the point to the line's first and last positions
        double bearing;
    };
    const Case_t cases[] = {
        {"straight through", {MiniAt(-100, 0), p}, {p, MiniAt(100, 0)}, true, 30, 30, 90},
        {"a turn to the north", {MiniAt(-100, 0), p}, {p, MiniAt(0, 100)}, true, 30, 30, 0},
        {"a short outgoing leg is taken whole", {MiniAt(-100, 0), p}, {p, MiniAt(20, 0)}, true, 30, 20, 90},
        {"exactly 30 m out ends on the segment's end", {MiniAt(-100, 0), p}, {p, MiniAt(30, 0), MiniAt(60, 0)}, true, 30, 30, 90},
        // Outgoing: every segment counts, the 0.3 m one too, so the cut lies 30 m from the point.
        {"outgoing counts short segments", {MiniAt(-100, 0), p}, {p, MiniAt(0.3, 0), MiniAt(100, 0)}, true, 30, 30, 90},
        // Incoming: the 0.3 m segment adds nothing, so the cut lies 30.3 m from the point.
        {"incoming ignores short segments", {MiniAt(-100, 0), MiniAt(-0.3, 0), p}, {p, MiniAt(100, 0)}, true, 30.3, 30, 90},
        {"no leg before the point", {}, {p, MiniAt(100, 0)}, true, 0, 30, 90},
        {"an outgoing leg of short segments only draws nothing", {MiniAt(-100, 0), p}, {p, MiniAt(0.2, 0), MiniAt(0.4, 0)}, false,
         0, 0, 0},
        {"no outgoing leg draws nothing", {MiniAt(-100, 0), p}, {}, false, 0, 0, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const app::TurnArrowLine_t arrow = app::TurnArrowLine(c.incoming, c.outgoing);
        if (!c.drawn) {
            EXPECT_FALSE(arrow.bearing.IsSet());
            EXPECT_TRUE(arrow.line.empty());
            continue;
        }
        ASSERT_TRUE(arrow.bearing.IsSet());
        ASSERT_GE(arrow.line.size(), 2u);
        EXPECT_NEAR(std::remainder(arrow.bearing.Get() - c.bearing, 360.0), 0.0, 0.01);
        EXPECT_NEAR(MiniMetres(p, arrow.line.front()), c.before, 0.05);
        EXPECT_NEAR(MiniMetres(p, arrow.line.back()), c.after, 0.05);
        // The point itself lies on the line once.
        int at = 0;
        for (const geo::Position_t& q : arrow.line) at += q == p ? 1 : 0;
        EXPECT_EQ(at, 1);
    }
}

TEST(AppMiniMapGeometry, TheArrowheadAndTheArrivalAngle)
{
    struct Head_t {
        double angle;
        std::vector<pal::gui::Point_t> corners;
    };
    const Head_t heads[] = {
        {0.0, {{100, 100}, {103, 110}, {97, 110}}},         // pointing up: the base 10 pixels below
        {M_PI / 2, {{100, 100}, {90, 103}, {90, 97}}},      // pointing right
        {M_PI, {{100, 100}, {97, 90}, {103, 90}}},          // pointing down
    };
    for (const Head_t& h : heads) {
        SCOPED_TRACE(h.angle);
        EXPECT_EQ(app::TurnArrowHead({100, 100}, h.angle), h.corners);
    }

    // Arriving eastwards the map turns by -90 degrees; a last segment under 0.5 m is passed over.
    ASSERT_TRUE(app::ArrivalAngle({MiniAt(-100, 0), MiniAt(0, 0)}).IsSet());
    EXPECT_NEAR(app::ArrivalAngle({MiniAt(-100, 0), MiniAt(0, 0)}).Get(), -90.0, 0.01);
    EXPECT_NEAR(std::remainder(app::ArrivalAngle({MiniAt(0, -100), MiniAt(0, 0), MiniAt(0.2, 0.2)}).Get(), 360.0), 0.0, 0.01);
    EXPECT_FALSE(app::ArrivalAngle({MiniAt(0, 0)}).IsSet());
    // Only short segments: the angle of the last one examined (the first of the leg).
    EXPECT_NEAR(std::remainder(app::ArrivalAngle({MiniAt(0, 0), MiniAt(0, 0.2), MiniAt(0.2, 0.2)}).Get(), 360.0), 0.0, 0.5);
}

} // namespace
