// Elevations of a map with a DEM subfile, read through the image file system.

#include "mpl/MPL_Map.h"

#include "MPL_TestMaps.h"
#include "support/SUP_MapDem.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Level 0: 4 x 6 samples in one tile; level 1: 2 x 3.
support::DemDesc_t SmallDem()
{
    support::DemDesc_t d;
    support::DemLevel_t fine;
    fine.number = 0;
    fine.rows = 4;
    fine.cols = 6;
    fine.north = 0x100000;
    fine.west = 0x200000;
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 6; ++c) fine.grid.push_back(static_cast<std::int32_t>(400 + 9 * r + 2 * c));
    support::DemLevel_t coarse = fine;
    coarse.number = 1;
    coarse.rows = 2;
    coarse.cols = 3;
    coarse.latStep = 0x200;
    coarse.lonStep = 0x200;
    coarse.grid = {900, 910, 920, 930, 940, 950};
    d.levels = {fine, coarse};
    return d;
}

struct DemImage_t {
    support::TempDir_t dir;
    support::DemDesc_t dem;
    support::DemBuilt_t built;
    mpl::Map_t map;
    explicit DemImage_t(const support::DemDesc_t& d) : dem(d), built(support::BuildDem(d))
    {
        support::MapDesc_t desc = support::SmallSampleMap();
        desc.raw["DEM"] = built.bytes;
        mpltest::WriteMapImage(dir / "00000005.img", {desc});
        map.Open(0x00050001, mpl::ImageLocation_t(dir / "00000005.img", true, "", nullptr), desc.name);
    }
};

TEST(MplMapDem, ElevationsOfTheLevelOfTheCurrentMapLevel)
{
    DemImage_t m(SmallDem());
    ASSERT_TRUE(m.map.HasDem());
    m.map.SelectLevel(24);
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 6; ++c) {
            const MDB_position_type p{0x100000 - static_cast<std::int32_t>(r) * 0x100,
                                      0x200000 + static_cast<std::int32_t>(c) * 0x100};
            const auto e = m.map.GetElevation(p);
            ASSERT_TRUE(e.IsSet()) << r << "," << c;
            EXPECT_DOUBLE_EQ(support::DemDecodedSample(m.built, m.dem, 0, r, c), e.Get());
        }
    m.map.SelectLevel(24, 1);
    const auto coarse = m.map.GetElevation(MDB_position_type{0x100000, 0x200000});
    ASSERT_TRUE(coarse.IsSet());
    EXPECT_DOUBLE_EQ(support::DemDecodedSample(m.built, m.dem, 1, 0, 0), coarse.Get());

    // Outside the grid, and on a copy (which selects its own level over its own table).
    EXPECT_FALSE(m.map.GetElevation(MDB_position_type{0x400000, 0x200000}).IsSet());
    mpl::Map_t copy(m.map);
    ASSERT_TRUE(copy.GetElevation(MDB_position_type{0x100000, 0x200000}).IsSet());
    EXPECT_DOUBLE_EQ(coarse.Get(), copy.GetElevation(MDB_position_type{0x100000, 0x200000}).Get());
}

TEST(MplMapDem, WithoutDemTilesTheAnswerIsEmpty)
{
    // The only DEM level record is marked to be skipped: no level has tiles.
    support::DemDesc_t above = SmallDem();
    above.levels.resize(1);
    above.levels[0].skip = true;
    DemImage_t m(above);
    m.map.SelectLevel(24);
    EXPECT_FALSE(m.map.DemTileCount(24));
    EXPECT_FALSE(m.map.GetElevation(MDB_position_type{0x100000, 0x200000}).IsSet());

    mpl::Map_t closed;
    EXPECT_FALSE(closed.GetElevation(MDB_position_type{0, 0}).IsSet());
}

} // namespace
