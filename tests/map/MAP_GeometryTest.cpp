// Window rectangles and integer segment clipping.

#include "map/MAP_Geometry.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

namespace {

using map::ClipSegment;
using map::IntPoint_t;
using map::IntRect_t;

// The fields q1 and q2 are compared in visible cases alone; the rejected rows repeat their input
// there and it goes unread.
struct ClipCase {
    const char* name;
    IntPoint_t p1, p2;
    bool visible;
    IntPoint_t q1, q2;  // the clipped segment, ordered as ClipSegment leaves it
};

TEST(MapClipSegment, CutsToTheRectangle)
{
    const IntRect_t r{0, 0, 100, 50};
    // A visible segment comes back with the smaller x first, and the vertical one with the larger
    // y first. The line that misses runs at slope 1 from (90, -30): it is at y = -20 when x = 100
    // and reaches y = 0 at x = 120, beyond the right edge.
    const ClipCase cases[] = {
        {"inside, reordered by x", {80, 10}, {20, 40}, true, {20, 40}, {80, 10}},
        {"both left", {-10, 10}, {-5, 40}, false, {-10, 10}, {-5, 40}},
        {"both above", {10, -10}, {90, -1}, false, {10, -10}, {90, -1}},
        {"horizontal through", {-50, 25}, {150, 25}, true, {0, 25}, {100, 25}},
        {"vertical through", {30, -20}, {30, 90}, true, {30, 50}, {30, 0}},
        {"diagonal across two edges", {-10, -5}, {110, 55}, true, {0, 0}, {100, 50}},
        {"from inside out through the right edge", {50, 25}, {150, 25 + 50}, true, {50, 25}, {100, 50}},
        {"misses the corner", {90, -30}, {130, 10}, false, {90, -30}, {130, 10}},
        {"touches one corner only", {90, -10}, {110, 10}, true, {100, 0}, {100, 0}},
    };
    for (const ClipCase& c : cases) {
        // ClipSegment changes its end points in place, so it gets copies of the const row.
        IntPoint_t a = c.p1, b = c.p2;
        EXPECT_EQ(ClipSegment(a, b, r), c.visible) << c.name;
        if (!c.visible) continue;
        EXPECT_EQ(a, c.q1) << c.name << ": (" << a.x << "," << a.y << ")";
        EXPECT_EQ(b, c.q2) << c.name << ": (" << b.x << "," << b.y << ")";
    }
}

TEST(MapClipSegment, FarApartPointsDoNotOverflow)
{
    // The crossing's products exceed 32 bits.
    IntPoint_t a{-2000000000, -2000000000};
    // The x difference alone is 4,000,000,000, above the 2,147,483,647 a signed 32-bit int holds,
    // so widening has to come before the subtraction.
    IntPoint_t b{2000000000, 2000000000};
    ASSERT_TRUE(ClipSegment(a, b, IntRect_t{-100, -100, 100, 100}));
    EXPECT_EQ(a, (IntPoint_t{-100, -100}));
    EXPECT_EQ(b, (IntPoint_t{100, 100}));
}

TEST(MapScrnRect, CornersOutOfOrderAreRefusedAndRoundingGoesAwayFromZero)
{
    EXPECT_THROW(map::ScrnRect_t(10, 0, 5, 3), glo::Assert_t);
    EXPECT_THROW(map::ScrnRect_t(IntRect_t{0, 9, 5, 3}), glo::Assert_t);
    const map::ScrnRect_t r(-2.5, -0.4, 2.5, 7.5);
    EXPECT_EQ(r.Round(), (IntRect_t{-3, 0, 3, 8}));
    // Disjoint rectangles give an empty result and no exception, although their raw overlap would
    // have left 2 beyond right 1.
    EXPECT_TRUE(map::ScrnRect_t(0, 0, 1, 1).Intersect(map::ScrnRect_t(2, 2, 3, 3)).IsEmpty());
    const map::ScrnRect_t common = map::ScrnRect_t(0, 0, 10, 10).Intersect(map::ScrnRect_t(5, -5, 20, 5));
    EXPECT_EQ(common.Round(), (IntRect_t{5, 0, 10, 5}));
}

} // namespace
