// Line widths and marker squares of user data on the map at a few scales.
#include "udb/UDB_PolylineStyle.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

namespace {

using namespace udb;

constexpr double kMetresPerSemicircle = 0.009330691929342794;

TEST(UdbPolylineStyle, WidthFollowsTheScale)
{
    struct Row_t {
        double metresPerPixel;
        std::int32_t width;
    } rows[] = {
        {50, 3},    // 2 pixels per 100 m, made odd
        {200, 1},   // 0.5 rounds away from zero to 1
        {5, 5},     // 20 pixels per 100 m, capped
        {1000, 1},  // 0.1 rounds to 0, which becomes 1
        {33.4, 3},  // 2.99 rounds to 3
    };
    for (const Row_t& row : rows)
        EXPECT_EQ(PolylineBaseWidth(row.metresPerPixel / kMetresPerSemicircle), row.width) << row.metresPerPixel;
    EXPECT_EQ(PolylineBaseWidth(0), 1);
    const PolylineStyle_t s = MakePolylineStyle(5 / kMetresPerSemicircle);
    EXPECT_EQ(s.bandWidth, 9);
    EXPECT_EQ(s.outer.low, 4);
    EXPECT_EQ(s.outer.high, 5);
    EXPECT_EQ(s.inner.low, 2);
    EXPECT_EQ(s.inner.high, 3);
    EXPECT_TRUE(s.vertexMarkers);
    EXPECT_FALSE(MakePolylineStyle(200 / kMetresPerSemicircle).vertexMarkers);
    EXPECT_EQ(PolylineColor(1), 0x00ffffu);
    EXPECT_THROW(PolylineColor(3), glo::Assert_t);
}

} // namespace
