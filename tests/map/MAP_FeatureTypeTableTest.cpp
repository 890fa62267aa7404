// Feature classes of points, lines and areas, with the subtype fallback.

#include "map/MAP_FeatureTypeTable.h"

#include <gtest/gtest.h>

namespace {

TEST(MapFeatureClasses, RowsAsListedAndLookups)
{
    // The row lists as transcribed: a dropped or doubled row shows here.
    EXPECT_EQ(map::GetFeatureTypeTable().RowCount(), 109u);
    EXPECT_EQ(map::GetLineTypeTable().RowCount(), 77u);
    // Areas: the distinct rows; two exact duplicates of the original list would change nothing.
    EXPECT_EQ(map::GetAreaTypeTable().RowCount(), 99u);

    struct Case {
        const map::FeatureTypeTable_t& table;
        unsigned type, subtype;
        int want;
    } cases[] = {
        {map::GetFeatureTypeTable(), 0x114, 200, 13},  // falls back to subtype 0
        {map::GetFeatureTypeTable(), 0x1, 5, 1},
        {map::GetFeatureTypeTable(), 0x114, 5, 5},
        {map::GetFeatureTypeTable(), 0x2f, 0, 24},
        {map::GetFeatureTypeTable(), 0x59, 0, 27},
        {map::GetFeatureTypeTable(), 0x3000, 0, 36},
        {map::GetLineTypeTable(), 0x60, 0, 37},
        {map::GetLineTypeTable(), 0x48, 7, 8},
        {map::GetLineTypeTable(), 0x49, 5, 25},
        {map::GetLineTypeTable(), 0x48, 99, 1},
        {map::GetAreaTypeTable(), 0x53, 0, 31},
        {map::GetAreaTypeTable(), 0x8c, 6, 31},
        {map::GetAreaTypeTable(), 0x8b, 0, 19},
        {map::GetAreaTypeTable(), 0x99, 0, 38},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table.Find(static_cast<std::uint16_t>(c.type), static_cast<std::uint8_t>(c.subtype)), c.want)
            << std::hex << c.type << "/" << std::dec << c.subtype;
}

} // namespace
