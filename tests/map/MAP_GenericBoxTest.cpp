// Turned boxes and map boxes across the 180-degree meridian.

#include "map/MAP_GenericBox.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

namespace {

using map::Point_t;
using Box = map::GenericBox_t<Point_t>;

constexpr double kDegree = 2147483648.0 / 180;

geo::Box_t GeoBox(double north, double south, double east, double west)
{
    auto s = [](double deg) { return static_cast<std::int32_t>(std::round(deg * kDegree)); };
    return geo::Box_t(s(north), s(south), s(east), s(west));
}

TEST(MapGenericBox, CornerOrderTurnsAndEmptyAccess)
{
    Box b({30, 40}, {10, 20}, {30, 20}, {10, 40}, 0);
    b.Rearrange();
    EXPECT_EQ(b.First(), (Point_t{10, 20}));
    EXPECT_EQ(b.Second(), (Point_t{10, 40}));
    EXPECT_EQ(b.Third(), (Point_t{30, 40}));
    EXPECT_EQ(b.Fourth(), (Point_t{30, 20}));
    EXPECT_EQ(b.Center(), (Point_t{20, 30}));

    b.Rotate(20, 30, 90);
    b.Rotate(20, 30, 90);
    EXPECT_EQ(b.Angle(), 180);
    // 89.6 degrees counts as 90: the box is rebuilt axis-parallel, 20 high and 20 wide.
    Box t({0, 0}, {0, 10}, {20, 10}, {20, 0}, 0);
    t.Rotate(10, 5, 89.6);
    EXPECT_NEAR(t.Second().x, t.First().x, 1e-9);
    EXPECT_NEAR(t.Width(), 10, 0.2);
    EXPECT_NEAR(t.Height(), 20, 0.2);

    const Box empty;
    EXPECT_THROW(empty.First(), glo::OutOfRange_t);
    EXPECT_THROW(empty.Fourth(), glo::OutOfRange_t);
    EXPECT_THROW(empty.Angle(), glo::OutOfRange_t);
    EXPECT_THROW(empty.Center(), glo::OutOfRange_t);
    EXPECT_THROW(empty.Width(), glo::OutOfRange_t);
}

TEST(MapGenericBox, ContainmentAndOverlapOfTurnedBoxes)
{
    const Box a({0, 0}, {0, 10}, {10, 10}, {10, 0}, 0);
    const Box touching({10, 0}, {10, 10}, {20, 10}, {20, 0}, 0);
    const Box apart({11, 0}, {11, 10}, {20, 10}, {20, 0}, 0);
    EXPECT_TRUE(a.Intersects(touching));  // a shared edge counts
    EXPECT_FALSE(a.Intersects(apart));
    EXPECT_TRUE(a.Contains({5, 5}));
    EXPECT_TRUE(a.Contains({10, 5}));
    EXPECT_FALSE(a.Contains({10.5, 5}));

    // A diamond inside a's bounding rectangle corner but not overlapping it.
    Box diamond({12, 5}, {15, 2}, {18, 5}, {15, 8}, 45);
    diamond.Rearrange();
    Box near({9, 0}, {9, 10}, {11, 10}, {11, 0}, 0);
    EXPECT_FALSE(diamond.Intersects(a));
    EXPECT_FALSE(a.Intersects(diamond));
    // Only the diamond's corner pokes into wide: both ways round they overlap.
    Box wide({5, 0}, {5, 10}, {13, 10}, {13, 0}, 0);
    EXPECT_TRUE(diamond.Intersects(wide));
    EXPECT_TRUE(wide.Intersects(diamond));
    EXPECT_TRUE(a.ContainsBox(Box({2, 2}, {2, 3}, {3, 3}, {3, 2}, 0)));
    EXPECT_FALSE(a.ContainsBox(near));
}

TEST(MapGenericMapBox, BoxAcrossTheMeridian)
{
    const map::GenericMapBox_t b(GeoBox(10, -10, -170, 170));
    EXPECT_TRUE(b.Wraps());
    EXPECT_NEAR(b.Width() / kDegree, 20, 1e-6);
    EXPECT_EQ(b.Center().x, -2147483648.0);
    EXPECT_GT(b.Second().x, b.Fourth().x);  // the western corner, the larger x
    EXPECT_TRUE(b.Contains({-175 * kDegree, 0}));
    EXPECT_TRUE(b.Contains({175 * kDegree, 0}));
    EXPECT_FALSE(b.Contains({0, 0}));

    const map::GenericMapBox_t plain(GeoBox(5, -5, 20, 10));
    EXPECT_FALSE(plain.Wraps());
    EXPECT_FALSE(b.IntersectsMapBox(plain));
    EXPECT_TRUE(b.IntersectsBox(GeoBox(5, -5, -160, -175)));  // east of the meridian
    EXPECT_TRUE(b.IntersectsBox(GeoBox(5, -5, 178, 160)));    // west of it
    EXPECT_TRUE(map::GenericMapBox_t(GeoBox(5, -5, -160, -175)).IntersectsMapBox(b));

    // Turning a map box by a quarter turn about its centre keeps it across the meridian with its
    // western corner second.
    map::GenericMapBox_t turned(GeoBox(10, -10, -170, 170));
    turned.Rotate(b.Center().x, 0, 90);
    EXPECT_TRUE(turned.Wraps());
    EXPECT_EQ(turned.Angle(), 90);
    EXPECT_TRUE(turned.Contains({179 * kDegree, 0}));
    EXPECT_GT(turned.Second().x, turned.Fourth().x);
    // A turn of 30 degrees takes the general path.
    map::GenericMapBox_t slanted(GeoBox(10, -10, -170, 170));
    slanted.Rotate(b.Center().x, 0, 30);
    EXPECT_TRUE(slanted.Wraps());
    EXPECT_TRUE(slanted.Contains({-179 * kDegree, 0}));
    EXPECT_FALSE(slanted.Contains({150 * kDegree, 0}));
}

} // namespace
