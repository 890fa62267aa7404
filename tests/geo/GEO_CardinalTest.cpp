/*
 * Checks how bearings in degrees map to eight direction indices, clockwise from north at 0, and
 * how an index leads to a name and an abbreviation. Bearings are folded into one turn first, so
 * negative values and several turns are valid input. Expected texts are loaded by string number
 * rather than written out here.
 */
#include "geo/GEO_CardinalDirections.h"

#include "GEO_TestStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using geo::CardinalDirection_t;

TEST(GeoCardinal, SectorsStartTwentyThreeDegreesBeforeEachPoint)
{
    struct Row_t {
        double bearing;
        std::int32_t index;
    };
    // Index i covers 45 * i - 23 up to, but not including, 45 * i + 22. Thus 157 = 4 * 45 - 23
    // opens south, while 156.9 still belongs to index 3. NaN and infinity have no sector and are
    // expected to give north.
    const Row_t rows[] = {
        {21.99, 0}, {22, 1},     {336.99, 7}, {337, 0},   {360, 0},  {720, 0},   {-360, 0},
        {-23, 0},   {-23.5, 7},  {180, 4},    {157, 4},   {156.9, 3}, {90, 2},   {202, 5},
        {291.9, 6}, {292, 7},    {-1e-300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        // Just below -23: the remainder plus 360 rounds to 360, the start of north.
        {-23.000000000000004, 0},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(CardinalDirection_t(row.bearing).GetIndex(), row.index) << row.bearing;
    }
}

TEST(GeoCardinal, IndexConstructorChecksItsRange)
{
    // An integer argument is an index and a double is a bearing: 7 is north-west here, but 7.0
    // would be north.
    EXPECT_EQ(CardinalDirection_t(0).GetDirection(), CardinalDirection_t::North);
    EXPECT_EQ(CardinalDirection_t(7).GetDirection(), CardinalDirection_t::NorthWest);
    EXPECT_THROW(CardinalDirection_t(8), geo::CardinalDirectionsAbbreviationNotFound_t);
    EXPECT_THROW(CardinalDirection_t(-1), geo::CardinalDirectionsAbbreviationNotFound_t);
}

TEST(GeoCardinal, NamesAndAbbreviationsComeFromTheStringTable)
{
    const auto& names = geo::CardinalDirectionNames();
    ASSERT_EQ(names.size(), 8u);
    std::int32_t expected = 0;
    for (const auto& entry : names) {
        // The keys must run from 0 without a gap, since each name's string number is 5372 plus its
        // index.
        EXPECT_EQ(entry.first, expected);
        EXPECT_EQ(entry.second, geotest::LoadTestString(5372 + static_cast<std::uint32_t>(expected)));
        EXPECT_TRUE(geotest::HasTestString(5372 + static_cast<std::uint32_t>(expected)));
        ++expected;
    }
    // Abbreviation numbers don't follow the index order (1 is 5318, 2 is 5311), so no base plus
    // index can replace the lookup.
    EXPECT_EQ(CardinalDirection_t(1).GetAbbreviation(), geotest::LoadTestString(5318));
    EXPECT_EQ(CardinalDirection_t(2).GetAbbreviation(), geotest::LoadTestString(5311));
    EXPECT_EQ(CardinalDirection_t(7).GetAbbreviation(), geotest::LoadTestString(5321));
    EXPECT_EQ(CardinalDirection_t(4).GetName(), geotest::LoadTestString(5376));
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_FALSE(CardinalDirection_t(i).GetAbbreviation().empty());
}

} // namespace
