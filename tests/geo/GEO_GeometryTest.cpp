#include "geo/GEO_MagVar.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_UnitVector.h"
#include "geo/GEO_Vector.h"

#include "GEO_GridTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using geo::Position_t;
using geo::PositionPair_t;
using geo::Vector_t;

using geotest::Deg;

TEST(GeoVector, BearingsAndDistancesOfSimpleCases)
{
    struct Row_t {
        const char* label;
        Position_t to;
        double bearing;
        double distance;  // metres
        double tolerance;
    };
    // One degree on the sphere is 111319.49 m; along the equator the flattening term vanishes.
    // Along the meridian the WGS 84 geodesic from 0 to 1 degree is 110574.4 m, which the
    // first-order term meets within its second-order error (about 1e-5 relative).
    const Row_t rows[] = {
        {"itself", Deg(0, 0), 0, 0, 0},
        {"east", Deg(0, 1), 90, 111319.49, 0.01},
        {"north", Deg(1, 0), 0, 110574.4, 2},
        {"west", Deg(0, -1), 270, 111319.49, 0.01},
        {"south", Deg(-1, 0), 180, 110574.4, 2},
        {"antipode", Deg(0, 180), 0, 6378137.0 * 3.14159265358979, 1},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const Vector_t v(PositionPair_t(Deg(0, 0), row.to));
        EXPECT_NEAR(v.GetBearing(), row.bearing, 1e-9);
        EXPECT_NEAR(v.GetDistance(), row.distance, row.tolerance);
        EXPECT_DOUBLE_EQ(geo::Distance(Deg(0, 0), row.to), v.GetDistance());
    }
}

TEST(GeoVector, AgreesWithGeographicLib)
{
    // Reference values: GeographicLib 2.1 GeodSolve -i, the initial azimuth on the sphere of
    // radius 6378137 m ("-e 6378137 0") and the distance on WGS 84. The bearing is spherical; the
    // distance's first-order flattening term keeps it within about 1e-5 of the ellipsoid's.
    struct Row_t {
        double lat1, lon1, lat2, lon2;
        double sphereAzimuth;
        double wgs84Distance;
    };
    const Row_t rows[] = {
        {47.5, 8.25, 40.7, -74.0, -64.07482743363806, 6315336.374009},
        {-33.9, 151.2, 51.5, -0.1, -40.90719733315915, 16990083.880122},
        {10, 170, -10, -170, 134.56145141325769, 3130218.198436},
        {60, 10, 60.3, 10.5, 39.46083928630897, 43457.397515},
        {-45, -60, 30, 100, 126.83767985870917, 17598526.383100},
        {89, 0, 89, 180, 0.0, 223387.729828},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(testing::Message() << row.lat1 << " " << row.lon1 << " to " << row.lat2 << " " << row.lon2);
        const Vector_t v(PositionPair_t(Deg(row.lat1, row.lon1), Deg(row.lat2, row.lon2)));
        // Positions are rounded to semicircles (about 1 cm).
        EXPECT_NEAR(std::remainder(v.GetBearing() - row.sphereAzimuth, 360.0), 0.0, 1e-5);
        EXPECT_NEAR(v.GetDistance(), row.wgs84Distance, row.wgs84Distance * 2e-5);
        EXPECT_GE(v.GetBearing(), 0.0);
        EXPECT_LT(v.GetBearing(), 360.0);
    }
}

TEST(GeoVector, FlatteningTermStartsBeyondAboutEighteenKilometres)
{
    // 10 km along a meridian: the plain spherical arc.
    const Position_t start = Deg(0, 0);
    const Position_t near = Deg(10000.0 / 6378137.0 * 57.29577951308239, 0);
    const double arc = geo::SemicirclesToRadians(near.GetLatitude()) * 6378137.0;
    EXPECT_DOUBLE_EQ(geo::Distance(start, near), arc);
    // 100 km: the meridian at the equator is shorter than the sphere's arc.
    const Position_t far = Deg(100000.0 / 6378137.0 * 57.29577951308239, 0);
    const double farArc = geo::SemicirclesToRadians(far.GetLatitude()) * 6378137.0;
    EXPECT_LT(geo::Distance(start, far), farArc - 600);
}

TEST(GeoVector, ArcDistanceTruncatesToSemicircles)
{
    EXPECT_EQ(geo::ArcDistance(Deg(10, 10), Deg(10, 10)), 0u);
    // One semicircle of longitude on the equator is just under 0.009330691929342794 m.
    EXPECT_EQ(geo::ArcDistance(Position_t(0, 0), Position_t(0, 1)), 0u);
    EXPECT_EQ(geo::ArcDistance(Position_t(0, 0), Position_t(0, 1000)), 999u);
    // Half the circumference is 2^31; the unsigned result holds it.
    EXPECT_NEAR(static_cast<double>(geo::ArcDistance(Position_t(0, 0), Position_t(0, 1 << 30))), 1073741824.0, 2.0);
}

TEST(GeoVector, BearingIsFoldedIntoOneTurn)
{
    EXPECT_DOUBLE_EQ(Vector_t(Deg(0, 0), 5, -90).GetBearing(), 270);
    EXPECT_DOUBLE_EQ(Vector_t(Deg(0, 0), 5, 720).GetBearing(), 0);
    EXPECT_DOUBLE_EQ(Vector_t(Deg(0, 0), 5, 361.5).GetBearing(), 1.5);
    EXPECT_DOUBLE_EQ(geo::NormalizeBearing(-360), 0);
}

TEST(GeoVector, DestinationAndInverseAgree)
{
    const Position_t start(Deg(47.5, 8.25).GetLatitude(), Deg(47.5, 8.25).GetLongitude(), 400.0);
    // Distance 0: the start without its elevation.
    const PositionPair_t still(Vector_t(start, 0, 33));
    EXPECT_EQ(still.Second().GetLatitude(), start.GetLatitude());
    EXPECT_EQ(still.Second().GetLongitude(), start.GetLongitude());
    EXPECT_FALSE(still.Second().GetElevation().IsSet());
    EXPECT_TRUE(still.First().GetElevation().IsSet());

    for (double bearing : {0.0, 45.0, 135.0, 250.0, 359.0}) {
        for (double distance : {500.0, 25000.0, 900000.0}) {
            SCOPED_TRACE(testing::Message() << bearing << " deg " << distance << " m");
            const PositionPair_t pair(Vector_t(start, distance, bearing));
            const Vector_t back(pair);
            EXPECT_NEAR(back.GetDistance(), distance, 0.05 + distance * 2e-6);
            // The destination is rounded to semicircles (under 1 cm).
            EXPECT_NEAR(std::remainder(back.GetBearing() - bearing, 360.0), 0.0, 1e-6 + 0.01 / distance * 57.3);
        }
    }
    // Across a pole: due north from 89 N over 2 degrees lands at 89 N on the opposite meridian.
    const Position_t over = PositionPair_t(Vector_t(Deg(89, 10), 222390, 0)).Second();
    EXPECT_NEAR(over.GetLatitudeDegrees(), 89.0, 0.01);
    EXPECT_NEAR(over.GetLongitudeDegrees(), -170.0, 1e-6);
}

TEST(GeoSegment, CrossTrackDistanceFootAndWhere)
{
    const PositionPair_t eastbound(Deg(0, 0), Deg(0, 10));
    struct Row_t {
        const char* label;
        Position_t point;
        double crossTrack;  // metres
        double footLon;
        std::int32_t where;
    };
    const Row_t rows[] = {
        {"on the segment", Deg(0, 5), 0, 5, geo::kOnSegment},
        {"north of it is on the left", Deg(1, 5), 111319.49, 5, geo::kOnSegment},
        {"south of it", Deg(-1, 3), -111319.49, 3, geo::kOnSegment},
        {"behind the start", Deg(0.5, -2), 55659.7, -2, geo::kBeforeStart},
        {"beyond the end", Deg(0, 12), 0, 12, geo::kBeyondEnd},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        double crossTrack = 1;
        Position_t foot;
        std::int32_t where = -1;
        geo::DistanceToSegment(eastbound, row.point, crossTrack, foot, where);
        EXPECT_NEAR(crossTrack, row.crossTrack, 0.5);
        EXPECT_NEAR(foot.GetLatitudeDegrees(), 0.0, 1e-7);
        EXPECT_NEAR(foot.GetLongitudeDegrees(), row.footLon, 1e-7);
        EXPECT_EQ(where, row.where);
    }
    // The pole of the segment's great circle: the foot is the segment's start.
    double crossTrack = 0;
    Position_t foot;
    std::int32_t where = -1;
    geo::DistanceToSegment(eastbound, Deg(90, 0), crossTrack, foot, where);
    EXPECT_NEAR(crossTrack, 6378137.0 * 1.570796326794895, 1.0);
    EXPECT_EQ(foot, Deg(0, 0));
}

TEST(GeoSegment, DensifyStepsAtMostEighteenKilometres)
{
    const Position_t start(0, 0, 5.0);
    const Position_t end(Deg(50000.0 / 6378137.0 * 57.29577951308239, 0).GetLatitude(), 0, 9.0);
    const geo::Polyline_t line = PositionPair_t(start, end).Densify();
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line.front(), start);
    EXPECT_EQ(line.back(), end);
    EXPECT_FALSE(line[1].GetElevation().IsSet());
    for (std::size_t i = 1; i < 3; ++i) {
        const double step = geo::SemicirclesToRadians(line[i].GetLatitude() - line[i - 1].GetLatitude()) * 6378137.0;
        EXPECT_NEAR(step, 18000.0, 0.01);
    }
    EXPECT_EQ(PositionPair_t(start, start).Densify().size(), 1u);
    // Antipodes have no unique great circle: just the two ends.
    EXPECT_EQ(PositionPair_t(Deg(0, 0), Deg(0, 180)).Densify().size(), 2u);
    // Long lines keep every step within the limit.
    const geo::Polyline_t ocean = PositionPair_t(Deg(40, -74), Deg(51.5, 0)).Densify();
    for (std::size_t i = 1; i < ocean.size(); ++i) EXPECT_LE(geo::Distance(ocean[i - 1], ocean[i]), 18000.5);
    EXPECT_GT(ocean.size(), 300u);
}

TEST(GeoCircle, RingOfPositions)
{
    const geo::Circle_t circle(Deg(45, 7), 1000000);  // about 9.3 km
    const geo::Polyline_t ring(circle, 90, 0, 0);
    ASSERT_EQ(ring.size(), 90u);
    EXPECT_EQ(ring.front(), ring.back());
    for (const Position_t& p : ring) EXPECT_NEAR(geo::Distance(circle.GetCentre(), p), 9330.69, 0.05);
    // A quarter arc from east to south.
    const geo::Polyline_t arc(circle, 3, 90, 180);
    ASSERT_EQ(arc.size(), 3u);
    EXPECT_NEAR(Vector_t(PositionPair_t(circle.GetCentre(), arc[1])).GetBearing(), 135.0, 1e-3);

    EXPECT_TRUE(geo::Polyline_t(geo::Circle_t(Deg(0, 0), 0), 90, 0, 0).empty());
    EXPECT_THROW(geo::Polyline_t(circle, 1, 0, 0), glo::Assert_t);
}

TEST(GeoMagVar, InterpolatesTheTable)
{
    using geo::detail::kMagVarTable;
    const double unit = 0.0054931640625;
    // Cell corners give the table values.
    EXPECT_DOUBLE_EQ(geo::MagneticVariation(Deg(0, -180)), kMagVarTable[18][0] * unit);
    EXPECT_NEAR(geo::MagneticVariation(Deg(45, 10)), kMagVarTable[27][38] * unit, 1e-6);
    // Half way along a cell edge: the mean of its corners.
    EXPECT_NEAR(geo::MagneticVariation(Deg(47.5, 10)), (kMagVarTable[27][38] + kMagVarTable[28][38]) / 2.0 * unit,
                1e-6);
    // Longitude 177.5 interpolates between the last column and the first.
    EXPECT_NEAR(geo::MagneticVariation(Deg(0, 177.5)), (kMagVarTable[18][71] + kMagVarTable[18][0]) / 2.0 * unit,
                1e-6);
}

TEST(GeoMagVar, PolesStayInsideTheTableAndCrossOneEightyTheShortWay)
{
    using geo::detail::kMagVarTable;
    const double unit = 0.0054931640625;
    // Latitude +90 uses the last row only.
    EXPECT_NEAR(geo::MagneticVariation(Deg(90, 12.5)), (kMagVarTable[36][38] + kMagVarTable[36][39]) / 2.0 * unit,
                1e-6);
    // Find a pair of neighbours in the polar rows whose values jump across the 16-bit limit:
    // half way between them the variation is near 180 degrees, not near 0.
    int found = 0;
    for (int row : {0, 1, 35, 36}) {
        for (int j = 0; j < 72; ++j) {
            const int a = kMagVarTable[row][j];
            const int b = kMagVarTable[row][(j + 1) % 72];
            if (std::abs(a - b) < 32768) continue;
            ++found;
            const double lat = row * 5.0 - 90.0;
            const double v = geo::MagneticVariation(Deg(lat, j * 5.0 - 180.0 + 2.5));
            EXPECT_GT(std::abs(v), 170.0) << row << " " << j;
            EXPECT_LT(v, 180.0);
            EXPECT_GE(v, -180.0);
        }
    }
    EXPECT_GT(found, 0);
}

TEST(GeoMagVar, FollowsTheModelBetweenCells)
{
    // The model's declination changes smoothly away from the poles: a cell centre stays within
    // the range of its corners.
    for (double lat = -57.5; lat < 60; lat += 15) {
        for (double lon = -177.5; lon < 180; lon += 25) {
            const double v = geo::MagneticVariation(Deg(lat, lon));
            double lo = 1e9, hi = -1e9;
            for (double dlat : {-2.5, 2.5})
                for (double dlon : {-2.5, 2.5}) {
                    const double c = geo::MagneticVariation(Deg(lat + dlat, lon + dlon));
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                }
            EXPECT_GE(v, lo - 1e-9);
            EXPECT_LE(v, hi + 1e-9);
        }
    }
}

} // namespace
