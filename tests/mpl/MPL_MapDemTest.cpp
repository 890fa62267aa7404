// Elevations of a map with a DEM subfile, read through the image file system.

#include "mpl/MPL_Map.h"

#include "MPL_TestMaps.h"
#include "support/SUP_MapDem.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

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

// Collects the elevation of every pixel the raster hands out, row by row.
int DemCollectRows(const MDB_dem_grid_out_type* out, void* user)
{
    auto* rows = static_cast<std::vector<std::vector<std::int32_t>>*>(user);
    for (std::uint32_t r = 0; r < out->rows; ++r) {
        std::vector<std::int32_t> row;
        for (std::uint32_t c = 0; c < out->row_pixels; ++c)
            row.push_back(out->buffer[(static_cast<std::size_t>(r) * out->row_pixels + c) * 3 + 2]);
        rows->push_back(row);
    }
    return MDB_OK;
}

TEST(MplMapDem, RasterOfTheSelectedLevel)
{
    DemImage_t m(SmallDem());
    m.map.SelectLevel(24);
    ASSERT_TRUE(m.map.DemTileCount(m.map.GetLevelBits()));
    // One pixel a sample of the finest level, nearest samples: the fixture's own values.
    std::vector<std::vector<std::int32_t>> rows;
    mpl::Map_t::DemTileParams_t params;
    params.width = 6;
    params.height = 4;
    params.mode = 2;
    params.rowCallback = &DemCollectRows;
    params.rowUser = &rows;
    const geo::Box_t box(0x100000, 0x100000 - 4 * 0x100, 0x200000 + 6 * 0x100, 0x200000);
    std::vector<std::int32_t> output(6 * 3 * 2);  // room for two rows at a time
    EXPECT_EQ(m.map.ReadDemTile(4, params, box, output.data(), static_cast<std::uint32_t>(output.size())), 0);
    ASSERT_EQ(rows.size(), 4u);
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 6; ++c)
            EXPECT_DOUBLE_EQ(rows[r][c] / 256.0, support::DemDecodedSample(m.built, m.dem, 0, r, c)) << r << "," << c;

    // Nothing to make is told, not thrown; no room for a tile, or an output too small for one
    // row, throws.
    params.width = 0;
    EXPECT_EQ(m.map.ReadDemTile(4, params, box, output.data(), static_cast<std::uint32_t>(output.size())), 3);
    params.width = 6;
    EXPECT_THROW(m.map.ReadDemTile(0, params, box, output.data(), static_cast<std::uint32_t>(output.size())),
                 mpl::MdbException_t);
    EXPECT_THROW(m.map.ReadDemTile(4, params, box, output.data(), 6), mpl::MdbException_t);
}

// A level of several tiles (the last column and row of tiles narrower), with a hole of samples
// without elevation, in feet or in metres.
support::DemDesc_t TiledDem(int base, bool feet)
{
    support::DemDesc_t d;
    d.demFlags = feet ? 1 : 0;
    support::DemLevel_t level;
    level.number = 0;
    level.rows = 17;
    level.cols = 23;
    level.tileWidth = 8;
    level.tileHeight = 6;
    level.north = 0x100000;
    level.west = 0x200000;
    for (std::uint32_t r = 0; r < level.rows; ++r)
        for (std::uint32_t c = 0; c < level.cols; ++c)
            level.grid.push_back(r >= 7 && r <= 8 && c >= 9 && c <= 11
                                     ? support::kDemNoData
                                     : static_cast<std::int32_t>(base + 13 * r - 7 * c + (r * c) % 5));
    d.levels = {level};
    return d;
}

// Many positions at once answer what GetElevation answers for each, over the whole level and
// past its edges, across tile seams and next to samples without elevation; the decoded tiles
// kept belong to the map that was open, not to the one opened after it under the same name.
TEST(MplMapDem, ElevationsOfManyPositionsAnswerAsOneByOne)
{
    std::vector<MDB_position_type> positions;
    // Steps of 0x55 semicircles (a third of a sample): every fraction between samples.
    for (std::int32_t lat = 0x100000 + 0x200; lat > 0x100000 - 18 * 0x100; lat -= 0x55)
        for (std::int32_t lon = 0x200000 - 0x200; lon < 0x200000 + 24 * 0x100; lon += 0x55) positions.push_back({lat, lon});
    support::TempDir_t dir;
    const std::string path = dir / "00000005.img";
    mpl::Map_t map;
    for (const auto& [base, feet] : {std::pair<int, bool>{300, false}, {1200, true}}) {
        SCOPED_TRACE(feet ? "feet" : "metres");
        support::MapDesc_t desc = support::SmallSampleMap();
        desc.raw["DEM"] = support::BuildDem(TiledDem(base, feet)).bytes;
        mpltest::WriteMapImage(path, {desc});
        map.Open(0x00050001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
        map.SelectLevel(24);
        std::vector<float> many(positions.size());
        map.GetElevations(positions.data(), positions.size(), many.data());
        std::size_t set = 0, unset = 0;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const glo::Optional_t<double> one = map.GetElevation(positions[k]);
            if (one.IsSet()) {
                ++set;
                EXPECT_EQ(many[k], static_cast<float>(one.Get())) << positions[k].lat << "," << positions[k].lon;
            } else {
                ++unset;
                EXPECT_TRUE(std::isnan(many[k])) << positions[k].lat << "," << positions[k].lon;
            }
        }
        EXPECT_GT(set, positions.size() / 2);
        EXPECT_GT(unset, 0u);
    }
    // A closed map answers nothing.
    map.Close();
    float none = 0;
    map.GetElevations(positions.data(), 1, &none);
    EXPECT_TRUE(std::isnan(none));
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

namespace {

// Sets the type of every line of the subdivision tree; returns how many.
std::size_t DemSetLineTypes(support::MapSubdiv_t& s, std::uint16_t type)
{
    std::size_t n = 0;
    for (support::MapShape_t& line : s.lines) {
        line.type = type;
        ++n;
    }
    for (support::MapSubdiv_t& child : s.children) n += DemSetLineTypes(child, type);
    return n;
}

TEST(MplMapDem, ElevationRangeOfTheLevels)
{
    // Metres: levels -20..350 and 5..900; a level without tiles does not count.
    support::DemDesc_t metres = SmallDem();
    metres.levels[0].minElev = -20;
    metres.levels[0].maxElev = 350;
    metres.levels[1].minElev = 5;
    metres.levels[1].maxElev = 900;
    DemImage_t m(metres);
    glo::Optional_t<std::int32_t> lowest, highest;
    ASSERT_TRUE(m.map.DemElevationRange(lowest, highest, true));
    EXPECT_EQ(lowest.Get(), -20 * 256);
    EXPECT_EQ(highest.Get(), 900 * 256);
    // Without reset an existing range only widens.
    lowest.Assign(-100 * 256);
    highest.Assign(10 * 256);
    ASSERT_TRUE(m.map.DemElevationRange(lowest, highest, false));
    EXPECT_EQ(lowest.Get(), -100 * 256);
    EXPECT_EQ(highest.Get(), 900 * 256);

    // Feet: 10 ft is 780, -10 ft is -781 (the shifts round towards minus infinity).
    support::DemDesc_t feet = SmallDem();
    feet.demFlags = 1;
    for (support::DemLevel_t& level : feet.levels) {
        level.minElev = -10;
        level.maxElev = 10;
    }
    DemImage_t f(feet);
    ASSERT_TRUE(f.map.DemElevationRange(lowest, highest, true));
    EXPECT_EQ(lowest.Get(), -781);
    EXPECT_EQ(highest.Get(), 780);

    // A map without DEM: false, and a reset still empties.
    support::TempDir_t dir;
    const support::MapDesc_t plain = support::SmallSampleMap();
    mpltest::WriteMapImage(dir / "00000006.img", {plain});
    mpl::Map_t none;
    none.Open(0x00060001, mpl::ImageLocation_t(dir / "00000006.img", true, "", nullptr), plain.name);
    EXPECT_FALSE(none.DemElevationRange(lowest, highest, true));
    EXPECT_FALSE(lowest.IsSet() || highest.IsSet());
}

TEST(MplMapDem, ProfileDataLeavesTheMapAsItWas)
{
    support::TempDir_t dir;
    for (const bool withProfileLines : {false, true}) {
        support::MapDesc_t desc = support::SmallSampleMap();
        std::size_t changed = 0;
        for (support::MapSubdiv_t& s : desc.subdivs) changed += DemSetLineTypes(s, withProfileLines ? 0x21 : 0x02);
        ASSERT_GT(changed, 0u);
        const std::string path = dir / (withProfileLines ? "00000008.img" : "00000007.img");
        mpltest::WriteMapImage(path, {desc});
        mpl::Map_t map;
        map.Open(0x00070001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
        map.SelectLevel(map.CoarsestLevelBits());
        const geo::Box_t area(0x1000, -0x1000, 0x3000, 0x2000);
        map.SetQueryArea(area);
        mpl::TypeFilter_t roads;
        roads.mode = 1;
        roads.types[2] = mpl::TypeFilter_t::kAllSubtypes;
        map.SetTypeFilter(mpl::ObjectKind_t::kLines, roads);
        const std::uint8_t bits = map.GetLevelBits();

        EXPECT_EQ(map.HasProfileData(), withProfileLines);
        EXPECT_EQ(map.GetLevelBits(), bits);
        EXPECT_EQ(map.GetQueryArea().North(), area.North());
        EXPECT_TRUE(map.GetTypeFilter(mpl::ObjectKind_t::kLines) == roads);
    }
}

} // namespace
