/*
 * Checks box construction, containment, union, intersection, normalising and centring in
 * semicircles, the integer angle unit in which 1 << 30 is 90 degrees. Most tests build boxes from
 * degrees through B, which converts each edge with D, and compare the result edge by edge through
 * ExpectEdges. A box runs eastward from its west edge to its east edge, so a west edge numerically
 * above the east one means that it crosses the date line. Altitudes are optional and are checked
 * separately from the four edges.
 */
#include "geo/GEO_Box.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_Vector.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using geo::Box_t;

std::int32_t D(double degrees) { return geo::DegreesToSemicircles(degrees); }

// North, south, east, west in degrees.
Box_t B(double north, double south, double east, double west) { return Box_t(D(north), D(south), D(east), D(west)); }

void ExpectEdges(const Box_t& box, std::int32_t north, std::int32_t south, std::int32_t east, std::int32_t west)
{
    // The edge getters throw on an empty box, so the assertion leaves this helper first. It
    // returns only from the helper; the calling test goes on.
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.North(), north);
    EXPECT_EQ(box.South(), south);
    EXPECT_EQ(box.East(), east);
    EXPECT_EQ(box.West(), west);
}

TEST(GeoBox, EmptyBoxRefusesEdgesButAnswersTests)
{
    const Box_t empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_THROW(empty.North(), glo::OutOfRange_t);
    EXPECT_THROW(empty.South(), glo::OutOfRange_t);
    EXPECT_THROW(empty.East(), glo::OutOfRange_t);
    EXPECT_THROW(empty.West(), glo::OutOfRange_t);
    EXPECT_THROW(empty.GetNorthEast(), glo::OutOfRange_t);
    EXPECT_THROW(empty.GetSouthWest(), glo::OutOfRange_t);
    EXPECT_THROW(empty.GetNorthEastAltitude(), glo::OutOfRange_t);
    EXPECT_THROW(empty.GetSouthWestAltitude(), glo::OutOfRange_t);
    EXPECT_THROW(empty.Center(), glo::OutOfRange_t);
    // Containment and overlap queries answer false for an empty box, where the getters above
    // throw.
    EXPECT_FALSE(empty.ContainsLongitude(0));
    const Box_t world = B(90, -90, 180, -180);
    EXPECT_FALSE(empty.Intersects(world));
    EXPECT_FALSE(world.Intersects(empty));
    EXPECT_FALSE(world.OverlapsInLongitude(empty));
    // Neutral in unions, absorbing in intersections.
    ExpectEdges(geo::BoxUnion(empty, world), world.North(), world.South(), world.East(), world.West());
    ExpectEdges(geo::BoxUnion(world, empty), world.North(), world.South(), world.East(), world.West());
    EXPECT_TRUE(geo::BoxIntersection(world, empty).IsEmpty());
    // One semicircle beyond 90 degrees north is already out of range for the constructor.
    EXPECT_THROW(Box_t(D(90) + 1, 0, 0, 0), glo::OutOfRange_t);
}

TEST(GeoBox, LongitudeContainmentAcrossTheDateLine)
{
    // West 170 is above east -170, so this box spans the 20 degrees over the date line, not the
    // 340 degrees through Greenwich.
    const Box_t pacific = B(10, -10, -170, 170);
    // INT32_MIN is the 180 degree meridian itself, where semicircles wrap.
    EXPECT_TRUE(pacific.ContainsLongitude(INT32_MIN));
    EXPECT_TRUE(pacific.ContainsLongitude(D(175)));
    EXPECT_TRUE(pacific.ContainsLongitude(D(-170)));  // both edges included
    EXPECT_TRUE(pacific.ContainsLongitude(D(170)));
    EXPECT_FALSE(pacific.ContainsLongitude(0));
    EXPECT_FALSE(pacific.ContainsLongitude(D(169.9)));
    const Box_t alps = B(48, 45, 12, 5);
    EXPECT_FALSE(alps.Intersects(pacific));
    EXPECT_TRUE(alps.Intersects(B(46, 40, 6, 0)));
    EXPECT_FALSE(alps.Intersects(B(44, 40, 6, 0)));   // south of it
    EXPECT_TRUE(alps.Intersects(B(45, 40, 6, 0)));    // touching the south edge
    // Neither 0 nor 20 lies within 5 to 12, so looking only for the argument's edges inside alps
    // would miss this overlap. The latitudes are far apart and play no part.
    EXPECT_TRUE(alps.OverlapsInLongitude(B(-10, -20, 20, 0)));  // contains both of alps' edges
}

TEST(GeoBox, UnionTakesTheSmallerGapAndCanGoAllTheWayRound)
{
    struct Row_t {
        const char* label;
        Box_t a, b;
        std::int32_t east, west;
    };
    // Two separate arcs leave two gaps, and the union bridges the smaller. In the first row the
    // gaps are 10 degrees (175 to -175) and 320 degrees (-160 to 160), so the result runs from 160
    // to -160. In the row where each holds both edges of the other, two 200-degree arcs leave no
    // gap, and the full circle is expected as INT32_MIN to INT32_MAX.
    const Row_t rows[] = {
        {"10-degree gap across the date line", B(1, 0, 175, 160), B(1, 0, -160, -175), D(-160), D(160)},
        {"the same the other way round", B(1, 0, -160, -175), B(1, 0, 175, 160), D(-160), D(160)},
        {"gap across Greenwich", B(1, 0, -5, -20), B(1, 0, 20, 5), D(20), D(-20)},
        {"overlapping", B(1, 0, 10, 0), B(1, 0, 15, 5), D(15), 0},
        {"one inside the other", B(1, 0, 30, 0), B(1, 0, 15, 5), D(30), 0},
        {"each holds both edges of the other", B(1, 0, -160, 0), B(1, 0, 20, -180), INT32_MAX, INT32_MIN},
        {"equal arcs", B(1, 0, 20, 10), B(1, 0, 20, 10), D(20), D(10)},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const Box_t u = geo::BoxUnion(row.a, row.b);
        ExpectEdges(u, D(1), 0, row.east, row.west);
    }
    Box_t grow = B(5, 0, 1, 0);
    // Longitudes 0 to 1 and 3 to 4 join across the 2-degree gap; the north edge stays at 5 because
    // the added box only reaches 2.
    grow.Extend(B(2, -3, 4, 3));
    ExpectEdges(grow, D(5), D(-3), D(4), 0);
}

TEST(GeoBox, AltitudesOfUnionAndIntersection)
{
    // The last two arguments are the north-east (upper) and south-west (lower) altitude, so low
    // covers 0 to 100 and high 100 to 300.
    const Box_t low(D(1), 0, D(1), 0, 100.0, 0.0);
    const Box_t high(D(1), 0, D(1), 0, 300.0, 100.0);
    const Box_t flat = B(1, 0, 1, 0);
    const Box_t u = geo::BoxUnion(low, high);
    EXPECT_DOUBLE_EQ(u.GetNorthEastAltitude().Get(), 300.0);
    EXPECT_DOUBLE_EQ(u.GetSouthWestAltitude().Get(), 0.0);
    // In a union, a box without altitudes leaves the other's range as it is; in the intersection
    // at the end of this test, it removes the range.
    const Box_t one = geo::BoxUnion(flat, high);
    EXPECT_DOUBLE_EQ(one.GetNorthEastAltitude().Get(), 300.0);
    EXPECT_DOUBLE_EQ(one.GetSouthWestAltitude().Get(), 100.0);
    EXPECT_FALSE(geo::BoxUnion(flat, flat).AltitudeSpan().IsSet());

    // Altitude ranges that touch at one altitude do not intersect.
    EXPECT_TRUE(geo::BoxIntersection(low, high).IsEmpty());
    const Box_t mid(D(1), 0, D(1), 0, 200.0, 50.0);
    const Box_t i = geo::BoxIntersection(low, mid);
    EXPECT_DOUBLE_EQ(i.GetNorthEastAltitude().Get(), 100.0);
    EXPECT_DOUBLE_EQ(i.GetSouthWestAltitude().Get(), 50.0);
    EXPECT_FALSE(geo::BoxIntersection(low, flat).AltitudeSpan().IsSet());
}

TEST(GeoBox, IntersectionOfArcs)
{
    // Touching along an edge: the edge itself.
    ExpectEdges(geo::BoxIntersection(B(10, 0, 10, 0), B(10, 0, 20, 10)), D(10), 0, D(10), D(10));
    // Edges that touch leave a box of zero height, which still counts as non-empty, unlike
    // touching altitude ranges.
    ExpectEdges(geo::BoxIntersection(B(10, 0, 10, 0), B(20, 10, 10, 0)), D(10), D(10), D(10), 0);
    // Across the date line.
    ExpectEdges(geo::BoxIntersection(B(10, -10, -170, 170), B(5, -20, -160, 175)), D(5), D(-10), D(-170), D(175));
    // One inside the other.
    ExpectEdges(geo::BoxIntersection(B(10, 0, 30, 0), B(5, 1, 20, 10)), D(5), D(1), D(20), D(10));
    EXPECT_TRUE(geo::BoxIntersection(B(10, 0, 10, 0), B(10, 0, 30, 20)).IsEmpty());
}

TEST(GeoBox, NormalizeSwapsCornersAndDropsHalfAltitudes)
{
    // Each pair is reversed here: north below south, east 350 degrees eastward of west, and the
    // upper altitude below the lower.
    Box_t box(D(-10), D(10), D(-5), D(5), 50.0, 100.0);
    box.Normalize();
    ExpectEdges(box, D(10), D(-10), D(5), D(-5));
    EXPECT_DOUBLE_EQ(box.GetNorthEastAltitude().Get(), 100.0);
    EXPECT_DOUBLE_EQ(box.GetSouthWestAltitude().Get(), 50.0);

    // An altitude range needs both ends, so a lone one is dropped.
    Box_t lowerOnly(D(1), 0, D(1), 0, {}, 10.0);
    lowerOnly.Normalize();
    EXPECT_FALSE(lowerOnly.GetSouthWestAltitude().IsSet());
    Box_t upperOnly(D(1), 0, D(1), 0, 10.0, {});
    upperOnly.Normalize();
    EXPECT_FALSE(upperOnly.GetNorthEastAltitude().IsSet());

    // The shorter arc wins: 350 degrees eastward from 5 to -5 becomes 10 degrees.
    Box_t longWay = B(1, 0, -5, 5);
    longWay.Normalize();
    ExpectEdges(longWay, D(1), 0, D(5), D(-5));
    // From 170 eastward to -170 is only 20 degrees, so the edges must stay put even though west is
    // numerically the larger.
    Box_t pacific = B(1, 0, -170, 170);
    pacific.Normalize();
    ExpectEdges(pacific, D(1), 0, D(-170), D(170));
}

TEST(GeoBox, BoxesOfCirclesSegmentsAndPolylines)
{
    // The radius is in semicircles too. North would be 90.9 degrees and is clamped to the pole,
    // while the longitudes stay at 10 plus and minus 1, with no widening for the high latitude.
    Box_t polar(geo::Circle_t(geo::Position_t(D(89.9), D(10)), static_cast<std::uint32_t>(D(1))));
    ExpectEdges(polar, 1 << 30, D(88.9), D(11), D(9));
    Box_t around;
    around.SetAround(geo::Position_t(D(-89.5), D(179.5), 7.0), D(1), D(1));
    // South is clamped at the pole, and east passes 180 to about -179.5. WrapAdd forms that sum
    // because a plain signed addition would overflow.
    ExpectEdges(around, D(-89.5) + D(1), -(1 << 30), geo::WrapAdd(D(179.5), D(1)), D(179.5) - D(1));
    EXPECT_DOUBLE_EQ(around.GetNorthEastAltitude().Get(), 7.0);

    const Box_t segment = Box_t::FromSegment(
        geo::PositionPair_t(geo::Position_t(D(-5), D(179)), geo::Position_t(D(5), D(-179))));
    ExpectEdges(segment, D(5), D(-5), D(-179), D(179));

    EXPECT_TRUE(Box_t::FromPolyline(geo::Polyline_t()).IsEmpty());
    geo::Polyline_t one;
    one.push_back(geo::Position_t(D(3), D(4)));
    // A single point gives a box of zero size, not an empty one.
    ExpectEdges(Box_t::FromPolyline(one), D(3), D(3), D(4), D(4));
    geo::Polyline_t track;
    // Dividing by 100 gives latitudes 1.70, 1.75, -1.78 and -1.72, so the north and south extremes
    // come from the two middle points.
    for (double lon : {170.0, 175.0, -178.0, -172.0}) track.push_back(geo::Position_t(D(lon / 100), D(lon)));
    ExpectEdges(Box_t::FromPolyline(track), D(1.75), D(-1.78), D(-172), D(170));
}

TEST(GeoBox, CenterHalvesTheSizeUnsigned)
{
    // The width is 2^32 - 4056358002 = 238609294 semicircles. Half of it, 119304647, added to the
    // west edge gives exactly 2^31, which wraps to INT32_MIN. The latitude, 59652323.5, is cut to
    // 59652323.
    const Box_t pacific(119304647, 0, -2028179001, 2028179001);
    const geo::Position_t c = pacific.Center();
    EXPECT_EQ(c.GetLatitude(), 59652323);
    EXPECT_EQ(c.GetLongitude(), INT32_MIN);
    EXPECT_FALSE(c.GetElevation().IsSet());
    const Box_t tall(D(10), D(-10), D(10), D(-10), 1000.0, 200.0);
    EXPECT_DOUBLE_EQ(tall.Center().GetElevation().Get(), 600.0);
    EXPECT_EQ(tall.Center().GetLatitude(), 0);
}

} // namespace
