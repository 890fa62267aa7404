// Points along a great-circle arc: spacing, ends and the degenerate cases, checked with the
// haversine formula on the sphere.

#include "geo/GEO_GreatCircle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Radians(std::int32_t semicircles)
{
    return semicircles * M_PI / 2147483648.0;
}

double Haversine(const geo::Position_t& a, const geo::Position_t& b)
{
    const double f1 = Radians(a.GetLatitude()), f2 = Radians(b.GetLatitude());
    const double dl = Radians(b.GetLongitude()) - Radians(a.GetLongitude());
    const double h = std::pow(std::sin((f2 - f1) / 2), 2) + std::cos(f1) * std::cos(f2) * std::pow(std::sin(dl / 2), 2);
    return 2 * std::asin(std::sqrt(h));
}

TEST(GeoGreatCircle, PointsEveryStepFromOneEndToTheOther)
{
    struct Row_t {
        geo::Position_t from, to;
    } rows[] = {
        {geo::Position_t(564082631, 113715720), geo::Position_t(600000000, 150000000)},   // about 400 km
        {geo::Position_t(0, 0), geo::Position_t(0, 536870912)},                             // 45 degrees of the equator
        {geo::Position_t(-300000000, -2000000000), geo::Position_t(-310000000, 2100000000)},  // across the date line
    };
    for (const Row_t& row : rows) {
        const auto points = geo::GreatCirclePolyline(row.from, row.to);
        const double angle = Haversine(row.from, row.to);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(std::ceil(angle / geo::kGreatCircleStep)) + 1);
        EXPECT_EQ(points.front(), row.from);
        EXPECT_EQ(points.back(), row.to);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            EXPECT_NEAR(Haversine(points[i - 1], points[i]), geo::kGreatCircleStep, 1e-8) << i;
            // On the arc: the two parts add up to the whole.
            EXPECT_NEAR(Haversine(row.from, points[i]) + Haversine(points[i], row.to), angle, 1e-8) << i;
        }
        EXPECT_LE(Haversine(points[points.size() - 2], row.to), geo::kGreatCircleStep + 1e-9);
    }
    const geo::Position_t p(564082631, 113715720);
    EXPECT_EQ(geo::GreatCirclePolyline(p, p).size(), 1u);
    // A short leg is its two ends.
    EXPECT_EQ(geo::GreatCirclePolyline(p, geo::Position_t(564082631 + 1000, 113715720)).size(), 2u);
}

} // namespace
