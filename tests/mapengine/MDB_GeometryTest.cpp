/*
 * Checks box, search, fixed-point and direction functions against values worked out by hand or in
 * floating point. Angles and coordinates are signed 32-bit semicircles, with 2^31 for 180 degrees,
 * so the step east past 180 degrees comes out at INT32_MIN. The helpers turn degrees into these
 * units and give the binary search a callback over a plain vector. Cosines and sines are scaled by
 * 2^31 as well.
 */
#include "mapengine/reading/MDB_Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t kGeometryDeg = 0x40000000 / 90;  // semicircles per degree, truncated

std::int32_t Deg(double d)
{
    return static_cast<std::int32_t>(std::llround(d * 2147483648.0 / 180.0));
}

MDB_box_type Box(double n, double e, double s, double w)
{
    // 180 degrees east would be 2^31, one more than the type holds, so the largest positive value
    // stands for it.
    return {Deg(n), e >= 180 ? 0x7FFFFFFF : Deg(e), Deg(s), Deg(w)};
}

int CompareInts(void* context, std::int32_t index)
{
    auto* c = static_cast<std::pair<const std::vector<int>*, int>*>(context);
    const int v = (*c->first)[static_cast<std::size_t>(index)];
    // The search steers by these codes: 0 for equal, 1 when the wanted key comes before the entry,
    // 2 when it comes after.
    return c->second == v ? 0 : (c->second < v ? 1 : 2);
}

} // namespace

TEST(Boxes, WrapAcrossTheMeridianAndEdges)
{
    const MDB_box_type across = Box(10, -178, -10, 178);  // west 178 E, east 178 W
    const MDB_box_type east = Box(1, -179, -1, -179.5);
    const MDB_box_type far = Box(1, 20, -1, 10);
    std::uint8_t f;
    MDB_box_overlap(&across, &east, &f);
    EXPECT_EQ(f, 1);
    MDB_box_overlap(&east, &across, &f);
    EXPECT_EQ(f, 1);
    MDB_box_overlap(&across, &far, &f);
    EXPECT_EQ(f, 0);
    MDB_box_inside(&across, &east, &f);
    EXPECT_EQ(f, 1);
    MDB_box_inside(&east, &across, &f);
    EXPECT_EQ(f, 0);
    const MDB_position_type onMeridian{0, INT32_MIN};
    MDB_point_in_box(&across, &onMeridian, &f);
    EXPECT_EQ(f, 1);
    const MDB_position_type corner{across.north, across.east};
    MDB_point_in_box(&across, &corner, &f);
    EXPECT_EQ(f, 1);
    const MDB_position_type outside{across.north + 1, across.east};
    MDB_point_in_box(&across, &outside, &f);
    EXPECT_EQ(f, 0);
    // Nothing overlaps the empty box.
    MDB_box_type world{0x40000000, 0x7FFFFFFF, -0x40000000, INT32_MIN};
    // Its latitude is one unit below the south pole, which even the box of the whole world does
    // not reach.
    MDB_box_type empty{-0x40000000 - 1, 0x7FFFFFFF, -0x40000000 - 1, 0x7FFFFFFF};
    MDB_box_overlap(&world, &empty, &f);
    EXPECT_EQ(f, 0);
    MDB_box_type common;
    MDB_box_intersect(&across, &east, &common);
    EXPECT_EQ(common.north, east.north);
    EXPECT_EQ(common.west, east.west);
    EXPECT_EQ(common.east, east.east);
}

TEST(Boxes, AroundAPointAndASegment)
{
    MDB_box_type b;
    const MDB_position_type p{Deg(89), 0};
    MDB_box_around(&p, Deg(2), 0x7FFFFFFF, &b);
    EXPECT_EQ(b.north, 0x40000000);
    EXPECT_EQ(b.south, Deg(87));
    const MDB_position_type q{0, 0};
    MDB_box_around(&q, 1000, 0x40000000, &b);  // cosine 1/2 doubles the longitude half size
    EXPECT_EQ(b.east, 2000);
    EXPECT_EQ(b.west, -2000);

    const MDB_position_type a{0, 0}, c{0, 100000};
    // A path of 1000 is shorter than the segment's 100000, so the box is that of the two ends
    // alone.
    MDB_segment_box(&a, &c, 1000, &b);
    EXPECT_EQ(b.north, 0);
    EXPECT_EQ(b.south, 0);
    EXPECT_EQ(b.east, 100000);
    EXPECT_EQ(b.west, 0);
    // A path much longer than the segment: an ellipse around it, a little wider than the path.
    MDB_segment_box(&a, &c, 200000, &b);
    // The ends are the foci and the path is the long axis: half of 200000 each way from the centre
    // at 50000 gives 150000 and -50000.
    EXPECT_NEAR(b.east, 150000, 3);
    EXPECT_NEAR(b.west, -50000, 3);
    EXPECT_NEAR(b.north, 86603, 3);  // semi-minor sqrt(200000^2 - 100000^2) / 2
}

TEST(Search, BinarySearchFindsRunsAndInsertionPoints)
{
    const std::vector<int> keys = {1, 3, 3, 3, 7};
    // The count is the length of the run of equal keys, and the index is its first entry or the
    // place where a missing key would go. Both ends of the range are inclusive: 3 is found three
    // times from index 1, and 8 belongs at 5, past the last entry.
    struct Case_t {
        int key, count, index;
    } cases[] = {{3, 3, 1}, {4, 0, 4}, {0, 0, 0}, {7, 1, 4}, {8, 0, 5}, {1, 1, 0}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.key);
        std::pair<const std::vector<int>*, int> context{&keys, c.key};
        std::int32_t index = -1;
        EXPECT_EQ(MDB_bsearch(CompareInts, &context, 0, 4, &index), c.count);
        EXPECT_EQ(index, c.index);
    }
    std::int32_t index = -1;
    std::pair<const std::vector<int>*, int> context{&keys, 3};
    EXPECT_EQ(MDB_bsearch(CompareInts, &context, 2, 1, &index), 0);
    EXPECT_EQ(index, 2);
}

TEST(FixedPoint, ScalingRootsAndAngles)
{
    // Halves round up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    EXPECT_EQ(MDB_muldiv_round(5, 1, 2), 3);
    EXPECT_EQ(MDB_muldiv_round(-5, 1, 2), -2);
    EXPECT_EQ(MDB_isqrt64(8), 3u);
    EXPECT_EQ(MDB_isqrt64(6), 2u);
    EXPECT_EQ(MDB_isqrt64(0), 0u);
    EXPECT_EQ(MDB_isqrt64(0xFFFFFFFFFFFFFFFFull), 0x100000000ull & 0xFFFFFFFF);  // rounds to 2^32
    // The nearest root around squares, small and near the top, where a double rounds: r^2 + r
    // rounds down, r^2 + r + 1 up.
    for (const std::uint64_t r : {2ull, 3ull, 1000ull, 94906265ull, 94906266ull, 3037000499ull, 4294967294ull, 4294967295ull}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(MDB_isqrt64(r * r), static_cast<std::uint32_t>(r));
        EXPECT_EQ(MDB_isqrt64(r * r - 1), static_cast<std::uint32_t>(r));
        EXPECT_EQ(MDB_isqrt64(r * r + r), static_cast<std::uint32_t>(r));
        // (r + 1/2)^2 is r^2 + r + 1/4, so the rounding changes between these two integers. For
        // the largest r, the expected r + 1 wraps to 0 in 32 bits.
        EXPECT_EQ(MDB_isqrt64(r * r + r + 1), static_cast<std::uint32_t>(r + 1));
    }
    EXPECT_EQ(MDB_isqrt64(0xFFFFFFFE00000001ull + 0xFFFFFFFFull), 0xFFFFFFFFu);  // (2^32 - 1)^2 + 2^32 - 1
    EXPECT_EQ(MDB_dist_semicircles(3, 4, 0x80000000), 5u);
    // A cosine of 1/2 halves the first difference, 6 to 3, and leaves the second, so the sides are
    // again 3 and 4.
    EXPECT_EQ(MDB_dist_semicircles(6, 4, 0x40000000), 5u);

    // The arguments are x and then y, the reverse of std::atan2: (0, 5) is 90 degrees.
    EXPECT_EQ(MDB_fx_atan2(0, 5), 0x40000000);
    EXPECT_EQ(MDB_fx_atan2(-1, 0), INT32_MIN + 1);
    EXPECT_EQ(MDB_fx_atan2(3, 3), 0x20000000);
    EXPECT_EQ(MDB_fx_atan2(5, 0), 0);
    for (double a = -179; a < 180; a += 7.3) {
        const double r = Deg(a) * M_PI / 2147483648.0;
        const std::int32_t got = MDB_fx_atan2(static_cast<std::int32_t>(1e6 * std::cos(r)), static_cast<std::int32_t>(1e6 * std::sin(r)));
        EXPECT_NEAR(got, Deg(a), 2 * kGeometryDeg / 1000) << a;
        EXPECT_NEAR(MDB_fx_sin(Deg(a)), std::sin(r) * 2147483648.0, 3) << a;
        EXPECT_NEAR(MDB_fx_cos(Deg(a)), std::cos(r) * 2147483648.0, 3) << a;
    }
}

TEST(Directions, CompassSideAndNearestPoint)
{
    const MDB_position_type a{0, 0};
    struct Case_t {
        MDB_position_type b;
        // Codes run clockwise from 2 for north to 9 for north-west; 1 means that both points are
        // the same.
        int code;
    } cases[] = {{{100, 0}, 2},   {{100, 100}, 3}, {{0, 100}, 4},    {{-100, 100}, 5}, {{-100, 0}, 6},
                 {{-100, -100}, 7}, {{0, -100}, 8}, {{100, -100}, 9}, {{0, 0}, 1}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MDB_compass_dir(&a, &c.b), c.code);
    }
    const MDB_position_type north{100, 0}, east{0, 50}, west{0, -50};
    // True when the third point lies to the right of the way from the first to the second.
    EXPECT_TRUE(MDB_orient(&a, &north, &east));
    EXPECT_FALSE(MDB_orient(&a, &north, &west));

    const MDB_position_type b{0, 1000}, q{300, 400}, beyond{0, 2000};
    MDB_position_type n;
    EXPECT_EQ(MDB_nearest_on_segment(&a, &b, &q, &n, INT32_MIN), 300u);
    EXPECT_EQ(n.lat, 0);
    EXPECT_NEAR(n.lon, 400, 1);
    // The foot of the perpendicular would be at 2000, past the end, so the nearest point is held
    // at b.
    EXPECT_EQ(MDB_nearest_on_segment(&a, &b, &beyond, &n, INT32_MIN), 1000u);
    EXPECT_EQ(n.lon, 1000);
}
