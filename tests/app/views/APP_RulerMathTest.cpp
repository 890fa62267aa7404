// The ruler's figures against GeographicLib on a sphere of the map's radius: the length of a
// path, the bearing from its first point and the area it encloses, also across the 180-degree
// meridian and at the poles.

#include "app/views/APP_Ruler.h"

#include "geo/GEO_Vector.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const GeographicLib::Geodesic& RulerSphere()
{
    static const GeographicLib::Geodesic sphere(6378137.0, 0.0);
    return sphere;
}

geo::Position_t RulerAt(double latitude, double longitude)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(latitude);
    p.SetLongitudeDegrees(longitude);
    return p;
}

double RulerNormal(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    return d;
}

struct RulerReference_t {
    double length = 0, area = 0, bearing = 0;
};

// GeographicLib over the same (semicircle-rounded) positions.
RulerReference_t RulerReferenceOf(const std::vector<geo::Position_t>& points)
{
    RulerReference_t r;
    GeographicLib::PolygonArea polygon(RulerSphere());
    for (std::size_t i = 0; i < points.size(); ++i) {
        polygon.AddPoint(points[i].GetLatitudeDegrees(), points[i].GetLongitudeDegrees());
        if (i == 0) continue;
        double s12 = 0, azi1 = 0, azi2 = 0;
        RulerSphere().Inverse(points[i - 1].GetLatitudeDegrees(), points[i - 1].GetLongitudeDegrees(),
                              points[i].GetLatitudeDegrees(), points[i].GetLongitudeDegrees(), s12, azi1, azi2);
        r.length += s12;
    }
    double perimeter = 0, area = 0;
    polygon.Compute(false, true, perimeter, area);
    r.area = points.size() >= 3 ? std::fabs(area) : 0;
    double s12 = 0, azi1 = 0, azi2 = 0;
    RulerSphere().Inverse(points.front().GetLatitudeDegrees(), points.front().GetLongitudeDegrees(),
                          points.back().GetLatitudeDegrees(), points.back().GetLongitudeDegrees(), s12, azi1, azi2);
    r.bearing = RulerNormal(azi1);
    return r;
}

// A right triangle with two legs of about 1000 m: north from the corner, then back to the
// corner's latitude 1000 m east.
std::vector<geo::Position_t> RulerTriangle(double latitude, double longitude)
{
    const double north = 1000.0 / 6378137.0 * 180 / M_PI;
    const double east = north / std::cos(latitude * M_PI / 180);
    double lon2 = longitude + east;
    if (lon2 >= 180) lon2 -= 360;
    return {RulerAt(latitude, longitude), RulerAt(latitude + north, longitude), RulerAt(latitude, lon2)};
}

TEST(AppRulerMath, LengthBearingAndAreaAgreeWithGeographicLib)
{
    struct Case_t {
        std::string name;
        std::vector<geo::Position_t> points;
        double areaTolerance;    // relative: the area is taken in a plane at the middle latitude
        double lengthTolerance;  // relative: long lines carry the distance's flattening correction
    };
    const Case_t cases[] = {
        {"two points: no area", {RulerAt(47.1, 9.5), RulerAt(47.2, 9.7)}, 0, 1e-3},
        {"right triangle at the equator", RulerTriangle(0.0, 10.0), 1e-3, 1e-6},
        {"right triangle in Vaduz", RulerTriangle(47.14, 9.52), 1e-3, 1e-6},
        {"right triangle across the 180-degree meridian", RulerTriangle(-17.0, 179.995), 1e-3, 1e-6},
        {"right triangle west of the meridian", RulerTriangle(-17.0, -179.995 - 0.02), 1e-3, 1e-6},
        {"a long path across the meridian", {RulerAt(10, 170), RulerAt(12, -175), RulerAt(-5, -178), RulerAt(-3, 176)}, 2e-2,
         5e-3},
        {"over the north pole", {RulerAt(89.9, 0), RulerAt(90, 0), RulerAt(89.9, 180)}, 0, 1e-6},
        {"right triangle near the south pole", RulerTriangle(-89.5, 10.0), 2e-2, 1e-6},
        {"a path from the south pole", {RulerAt(-90, 0), RulerAt(-89.99, 0), RulerAt(-89.99, 10)}, 0, 1e-6},
        {"every point at the pole", {RulerAt(90, 0), RulerAt(90, 120), RulerAt(90, -120)}, 0, 1e-6},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const app::RulerFigures_t figures = app::MeasurePath(c.points);
        const RulerReference_t reference = RulerReferenceOf(c.points);
        EXPECT_NEAR(figures.length, reference.length, c.lengthTolerance * reference.length + 1e-3);
        const double bearing = geo::Vector_t(geo::PositionPair_t(c.points.front(), c.points.back())).GetBearing();
        if (reference.length > 1 && std::fabs(c.points.front().GetLatitudeDegrees()) < 90) {
            EXPECT_NEAR(std::remainder(RulerNormal(bearing) - reference.bearing, 360.0), 0.0, 1e-6);
        }
        if (c.areaTolerance > 0) {
            EXPECT_NEAR(figures.area, reference.area, c.areaTolerance * reference.area);
        } else if (c.points.size() == 2) {
            EXPECT_EQ(figures.area, 0.0);
        }
    }
}

TEST(AppRulerMath, TheRightTriangleOfTwoKilometreLegsEnclosesHalfASquareKilometre)
{
    const app::RulerFigures_t figures = app::MeasurePath(RulerTriangle(0.0, 0.0));
    EXPECT_NEAR(figures.area, 500000.0, 500.0);
    // Across the meridian the same triangle measures the same.
    const app::RulerFigures_t across = app::MeasurePath(RulerTriangle(0.0, 179.995));
    EXPECT_NEAR(across.area, figures.area, 1.0);
    EXPECT_NEAR(across.length, figures.length, 1e-3);
}

} // namespace
