// Colour tables, map-database units and the north arrow's shape.

#include "map/MAP_Constants.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// GetColor returns a palette entry with 1 in the top byte, not an RGB value: index 5 by day is
// entry 38, so 0x01000026.
TEST(MapColours, DayAndNightEntries)
{
    struct Case {
        unsigned index;
        unsigned day, night;
    } cases[] = {{0, 33, 33}, {5, 38, 45}, {8, 0, 50}, {15, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(map::GetColor(c.index, 0), 0x01000000u + c.day) << c.index;
        EXPECT_EQ(map::GetColor(c.index, 1), 0x01000000u + c.night) << c.index;
        EXPECT_EQ(map::GetColor(c.index, -3), 0x01000000u + c.night) << "any non-zero scheme is night";
    }
    // The tables end at index 15. Both are tried, since each scheme could have its own limit.
    EXPECT_THROW(map::GetColor(16, 0), glo::Assert_t);
    EXPECT_THROW(map::GetColor(16, 1), glo::Assert_t);
}

TEST(MapUnits, DatabaseUnitsToMetres)
{
    // The second argument picks the metres per unit: 0.3048 for 0, 0.03048 for 1, 1 for 2, 0.1 for
    // 3 and 1.8288 for 4.
    EXPECT_DOUBLE_EQ(map::MdbUnitsToMetres(10, 4), 18.288);
    EXPECT_DOUBLE_EQ(map::MdbUnitsToMetres(100, 0), 30.48);
    EXPECT_DOUBLE_EQ(map::MdbUnitsToMetres(100, 1), 3.048);
    EXPECT_DOUBLE_EQ(map::MdbUnitsToMetres(7, 2), 7);
    EXPECT_DOUBLE_EQ(map::MdbUnitsToMetres(7, 3), 0.7);
    EXPECT_THROW(map::MdbUnitsToMetres(1, 5), glo::Assert_t);
}

TEST(MapDirectionArrow, ShapePointsAlongTheDirection)
{
    // The first point is an offset added to the next two numbers: 10 + 30 and 20 + 40 give the
    // origin (40, 60).
    const map::ArrowShape_t north = map::ComputeArrowShape({10, 20}, 30, 40, 45, 12, 0);
    EXPECT_EQ(north.origin, (map::IntPoint_t{40, 60}));
    // Screen y grows downwards, so north means a smaller y.
    EXPECT_EQ(north.tip, (map::IntPoint_t{40, 60 - 22}));  // 45 halved by shifting
    EXPECT_EQ(north.tail, (map::IntPoint_t{40, 60 + 11}));
    EXPECT_EQ(north.firstSide, (map::IntPoint_t{46, 60 + 19}));
    EXPECT_EQ(north.secondSide, (map::IntPoint_t{34, 60 + 19}));
    EXPECT_EQ(north.labelCentre, (map::IntPoint_t{40, 60 + 5}));  // 4.5 rounded away from zero
    EXPECT_EQ(map::ArrowLabelFontHeight(45), 112);

    // Turned to the east the tip points right and the sides stand above and below.
    const map::ArrowShape_t east = map::ComputeArrowShape({0, 0}, 100, 100, 45, 12, 90);
    EXPECT_EQ(east.tip, (map::IntPoint_t{122, 100}));
    EXPECT_EQ(east.firstSide.x, east.secondSide.x);
    // The distance between the sides stays at the full width of 12 after turning.
    EXPECT_EQ(east.firstSide.y - east.secondSide.y, 12);
}

} // namespace
