// Elevation lookup: locating positions, samples to elevations, nearest sample and bilinear
// interpolation over tile boundaries, level edges and the 180-degree meridian.
#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapDem.h"

#include <gtest/gtest.h>

#include <random>

using support::DemDesc_t;
using support::DemLevel_t;
using support::DemMap_t;

namespace {

constexpr std::int32_t kElevationNorth = 0x100000;
constexpr std::int32_t kElevationWest = 0x200000;
constexpr std::int32_t kElevationStep = 0x100;  // both ways: a position in 1/256 steps is exact

// 11 x 13 samples in tiles of 4 x 5 (the last tile row 3 high, the last column 3 wide).
DemDesc_t ElevationHills(std::uint16_t tolerance = 0)
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = 11;
    lv.cols = 13;
    lv.tileWidth = 5;
    lv.tileHeight = 4;
    lv.tolerance = tolerance;
    lv.north = kElevationNorth;
    lv.west = kElevationWest;
    lv.latStep = lv.lonStep = kElevationStep;
    std::mt19937 rng(3);
    for (std::uint32_t r = 0; r < 11; ++r)
        for (std::uint32_t c = 0; c < 13; ++c)
            lv.grid.push_back(static_cast<std::int32_t>(500 + 30 * r - 20 * c + rng() % 40));
    d.levels = {lv};
    return d;
}

// A position at row r and column c of the level, both in 1/256 sample steps.
MDB_position_type ElevationAt(std::int64_t r256, std::int64_t c256, std::int32_t north = kElevationNorth, std::int32_t west = kElevationWest,
                     std::int64_t latStep = kElevationStep, std::int64_t lonStep = kElevationStep)
{
    return {static_cast<std::int32_t>(north - r256 * latStep / 256),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(west + c256 * lonStep / 256))};
}

struct ElevationOpened_t {
    DemDesc_t desc;
    support::DemBuilt_t built;
    DemMap_t m;
    explicit ElevationOpened_t(DemDesc_t d) : desc(std::move(d)), built(support::BuildDem(desc))
    {
        EXPECT_EQ(m.Open(built.bytes), MDB_OK);
        EXPECT_EQ(m.Select(desc.levels[0].number), MDB_OK);
    }
    // The expected elevation (1/256 m) of a sample.
    std::int32_t Sample(std::uint32_t r, std::uint32_t c) const
    {
        const std::int32_t e = support::DemDecodedSample(built, desc, 0, r, c);
        return e == support::kDemNoData ? MDB_NO_ELEVATION : MDB_dem_to_metres256(&m.map, e);
    }
    std::int32_t Get(const MDB_position_type& p, std::uint8_t mode, int want = MDB_OK)
    {
        std::int32_t e = 7;
        EXPECT_EQ(MDB_get_elevation(&m.map, &p, mode, &e), want);
        return e;
    }
};

} // namespace

TEST(Elevation, LocatesSamplesAndRoundsInNearestMode)
{
    ElevationOpened_t o(ElevationHills());
    struct Case_t {
        std::int64_t r256, c256;
        std::uint8_t mode;
        std::int32_t tile;
        std::uint32_t row, col;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},                  // the north-west corner
        {0, 0, 1, 0, 0, 0},
        {2 * 256 + 128, 3 * 256 + 128, 0, 0, 3 << 16, 4 << 16},  // half a step south-east rounds up
        {2 * 256 + 127, 3 * 256 + 127, 0, 0, 2 << 16, 3 << 16},
        {2 * 256 + 128, 3 * 256 + 128, 1, 0, (2 << 16) + 0x8000, (3 << 16) + 0x8000},
        {5 * 256 + 64, 7 * 256, 1, 3 + 1, (1 << 16) + 0x4000, 2 << 16},  // tile row 1, column 1
        {10 * 256, 12 * 256, 0, 8, 2 << 16, 2 << 16},  // the last sample: the last tile
        {11 * 256, 13 * 256, 1, 8, 3 << 16, 3 << 16},  // the box's south-east corner
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(testing::Message() << k.r256 << "," << k.c256 << " mode " << int(k.mode));
        MDB_dem_located_type at;
        const MDB_position_type p = ElevationAt(k.r256, k.c256);
        ASSERT_EQ(MDB_dem_locate(&o.m.map, &p, k.mode, &at), MDB_OK);
        EXPECT_EQ(at.tile, k.tile);
        EXPECT_EQ(at.row, k.row);
        EXPECT_EQ(at.col, k.col);
    }
    // Outside the level's box, without a level, without DEM.
    MDB_dem_located_type at;
    for (const MDB_position_type& p : {ElevationAt(-1, 0), ElevationAt(0, -1), ElevationAt(11 * 256 + 1, 0), ElevationAt(0, 13 * 256 + 1)}) {
        EXPECT_EQ(MDB_dem_locate(&o.m.map, &p, 1, &at), MDB_NOT_FOUND);
        EXPECT_EQ(at.tile, MDB_DEM_NO_TILE);
    }
    const MDB_position_type inside = ElevationAt(256, 256);
    MDB_dem_reset_tile_state(&o.m.map);
    o.Get(inside, 1, MDB_NOT_FOUND);
    ASSERT_EQ(o.m.Select(0), MDB_OK);
    EXPECT_EQ(o.Get(inside, 1), o.Sample(1, 1));
    MDB_close_map(&o.m.map);
    o.Get(inside, 1, MDB_NOT_FOUND);
}

TEST(Elevation, SamplesAndInterpolationAcrossTiles)
{
    for (std::uint16_t tolerance : {0, 2}) {
        SCOPED_TRACE(tolerance);
        ElevationOpened_t o(ElevationHills(tolerance));
        // On a sample both modes give the sample.
        for (std::uint32_t r = 0; r < 11; ++r)
            for (std::uint32_t c = 0; c < 13; ++c) {
                ASSERT_EQ(o.Get(ElevationAt(r * 256, c * 256), 1), o.Sample(r, c)) << r << "," << c;
                ASSERT_EQ(o.Get(ElevationAt(r * 256 + 100, c * 256 + 127), 0), o.Sample(r, c)) << r << "," << c;
            }
        // Between samples, with corners in up to four tiles; beyond the last row or column
        // the missing corners take the first corner's value.
        std::mt19937 rng(9);
        for (int i = 0; i < 300; ++i) {
            const std::int64_t r256 = rng() % (11 * 256 + 1), c256 = rng() % (13 * 256 + 1);
            const auto r = static_cast<std::uint32_t>(r256 / 256), c = static_cast<std::uint32_t>(c256 / 256);
            const std::int32_t e00 = r < 11 && c < 13 ? o.Sample(r, c) : 0;
            auto corner = [&](std::uint32_t rr, std::uint32_t cc) { return rr < 11 && cc < 13 ? o.Sample(rr, cc) : e00; };
            if (r == 11 || c == 13) continue;  // on the box's far edges, checked below
            const std::int32_t want = MDB_dem_bilinear(static_cast<std::uint32_t>(c256 % 256) << 8,
                                                       static_cast<std::uint32_t>(r256 % 256) << 8, e00,
                                                       corner(r, c + 1), corner(r + 1, c), corner(r + 1, c + 1));
            ASSERT_EQ(o.Get(ElevationAt(r256, c256), 1), want) << r256 << "," << c256;
        }
    }
}

TEST(Elevation, FarEdgesOfTheLevelHoldTheLastSamples)
{
    ElevationOpened_t o(ElevationHills());
    // The box reaches one step beyond the last sample row and column. What lies there takes
    // the last samples (the row buffer's zero border would read as the tile's base).
    for (std::uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int(mode));
        EXPECT_EQ(o.Get(ElevationAt(3 * 256, 12 * 256 + 200), mode), o.Sample(3, 12));
        EXPECT_EQ(o.Get(ElevationAt(3 * 256, 13 * 256), mode), o.Sample(3, 12));
        EXPECT_EQ(o.Get(ElevationAt(10 * 256 + 200, 4 * 256), mode), o.Sample(10, 4));
        EXPECT_EQ(o.Get(ElevationAt(11 * 256, 13 * 256), mode), o.Sample(10, 12));
    }
    // Interpolating south of the last row: the corners below take the first corner's value.
    const std::int32_t e00 = o.Sample(10, 4), e01 = o.Sample(10, 5);
    EXPECT_EQ(o.Get(ElevationAt(10 * 256 + 128, 4 * 256 + 64), 1), MDB_dem_bilinear(64 << 8, 128 << 8, e00, e01, e00, e00));
}

TEST(Elevation, InterpolatesAcrossTheDateLineOnAWorldLevel)
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = 4;
    lv.cols = 256;
    lv.tileWidth = 64;
    lv.tileHeight = 2;
    lv.west = INT32_MIN;
    lv.north = 0x2000000;
    lv.latStep = lv.lonStep = 0x1000000;
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 256; ++c) lv.grid.push_back(static_cast<std::int32_t>(10 * r + 3 * (c % 50)));
    d.levels = {lv};
    ElevationOpened_t o(d);
    ASSERT_EQ(o.m.map.dem.levels[0].box.east, 0x7FFFFFFF);
    auto at = [](std::int64_t r256, std::int64_t c256) { return ElevationAt(r256, c256, 0x2000000, INT32_MIN, 0x1000000, 0x1000000); };
    // Half way from the last column to the first, in the second tile row.
    const std::int32_t want = MDB_dem_bilinear(0x8000, 0x4000, o.Sample(2, 255), o.Sample(2, 0), o.Sample(3, 255),
                                               o.Sample(3, 0));
    EXPECT_EQ(o.Get(at(2 * 256 + 64, 255 * 256 + 128), 1), want);
    EXPECT_NE(want, o.Sample(2, 255));
    // Nearest mode half a step or more east of the last column is the first column.
    EXPECT_EQ(o.Get(at(256, 255 * 256 + 200), 0), o.Sample(1, 0));
}

TEST(Elevation, BilinearArithmetic)
{
    constexpr std::int32_t kNone = MDB_NO_ELEVATION, kNone1 = MDB_NO_ELEVATION_1;
    struct Case_t {
        std::uint32_t fx, fy;
        std::int32_t e00, e01, e10, e11, want;
    } cases[] = {
        {0, 0, 100, 200, 300, 400, 100},
        {0x8000, 0, 0, 256, 0, 256, 128},
        {0x8000, 0x8000, 0, 256, 512, 768, 384},
        {0x8000, 0, 0, 1, 0, 1, 1},          // halves away from zero
        {0x8000, 0, 0, -1, 0, -1, -1},
        {0xFFFF, 0xFFFF, 0, 0, 0, 65536, 65534},
        {0x4000, 0x4000, 100, kNone, 100, 100, 100},  // a marked corner takes the nearest one's value
        {0x4000, 0x4000, 100, kNone1, kNone, 400, 119},
        {0xC000, 0x1000, 100, kNone, 300, 400, kNone},  // the nearest corner itself is marked
        {0x1000, 0x1000, kNone1, 5, 5, 5, kNone1},
        {0x8000, 0x8000, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(testing::Message() << k.fx << "," << k.fy << " " << k.e00);
        EXPECT_EQ(MDB_dem_bilinear(k.fx, k.fy, k.e00, k.e01, k.e10, k.e11), k.want);
    }
    // The fast form stays within a little of the exact one, and is the exact one for steep
    // differences.
    std::mt19937 rng(4);
    for (int i = 0; i < 500; ++i) {
        const std::uint32_t fx = rng() & 0xFFFF, fy = rng() & 0xFFFF;
        const std::int32_t base = static_cast<std::int32_t>(rng() % 2000000) - 1000000;
        auto near = [&] { return base + static_cast<std::int32_t>(rng() % 0x100000) - 0x80000; };
        const std::int32_t e00 = near(), e01 = near(), e10 = near(), e11 = near();
        EXPECT_NEAR(MDB_dem_bilinear_fast(fx, fy, e00, e01, e10, e11), MDB_dem_bilinear(fx, fy, e00, e01, e10, e11),
                    0x1000);
    }
    EXPECT_EQ(MDB_dem_bilinear_fast(0x1234, 0x8765, 0, 10, 0x900000, -0x900000),
              MDB_dem_bilinear(0x1234, 0x8765, 0, 10, 0x900000, -0x900000));
}

TEST(Elevation, SamplesToElevations)
{
    // The record's current tile as a decoder leaves it.
    MDB_map_type map;
    alignas(8) std::uint8_t space[MDB_DEM_CODER_SIZE] = {};
    auto* coder = new (space) MDB_dem_coder_type();
    map.dem.coder = coder;
    map.dem.cur_level = 0;
    map.dem.levels[0].min_elev = -500;
    map.dem.levels[0].max_elev = 3000;
    struct Case_t {
        bool flat;
        std::uint16_t maxval, near;
        std::uint8_t special;
        std::int16_t base;
        std::int32_t sample, want;
        int status;
    } cases[] = {
        {false, 100, 0, 0x00, 10, 100, 110, MDB_OK},   // T = MAXVAL + 1
        {false, 100, 0, 0x02, 10, 100, MDB_DEM_NO_SAMPLE, MDB_OK},  // T = 101 - 1
        {false, 100, 0, 0x02, 10, 99, 109, MDB_OK},
        {false, 100, 0, 0x06, 10, 99, MDB_DEM_NO_SAMPLE, MDB_OK},   // two bits: T = 99
        {false, 100, 2, 0x01, 10, 98, MDB_DEM_NO_SAMPLE_1, MDB_OK},  // T = 100 - 2, to T + 4
        {false, 100, 2, 0x01, 10, 100, MDB_DEM_NO_SAMPLE_1, MDB_OK},
        {false, 100, 2, 0x01, 10, 97, 107, MDB_OK},
        {false, 100, 2, 0x03, 10, 93, MDB_DEM_NO_SAMPLE_1, MDB_OK},  // T = 98 - 5
        {false, 100, 2, 0x03, 10, 98, MDB_DEM_NO_SAMPLE, MDB_OK},
        {false, 100, 0, 0x00, 2990, 50, 3000, MDB_OK},  // held to the level's range
        {false, 100, 0, 0x00, -600, 50, -500, MDB_OK},
        {true, 0, 0, 0x00, -7, 0, -7, MDB_OK},           // flat: the base everywhere
        {true, 0, 0, 0x01, -7, 0, MDB_DEM_NO_SAMPLE_1, MDB_OK},
        {true, 0, 0, 0x80, -7, 0, MDB_DEM_NO_SAMPLE, MDB_OK},
        {true, 0, 0, 0x00, -7, 3, 3, MDB_BAD_DATA},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(testing::Message() << k.maxval << " near " << k.near << " special " << int(k.special) << " sample "
                                        << k.sample);
        map.dem.flat = k.flat;
        map.dem.special = k.special;
        map.dem.base = k.base;
        coder->maxval = k.maxval;
        coder->near = k.near;
        std::int32_t s = k.sample;
        int status = -1;
        MDB_dem_sample_value(&map, &s, &status);
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(s, k.want);
    }
    map.dem.coder = nullptr;
    std::int32_t s = 5;
    int status = 0;
    MDB_dem_sample_value(&map, &s, &status);
    EXPECT_EQ(status, MDB_BAD_DATA);

    // To 1/256 metre: feet are rounded to the nearest 1/256 m.
    struct Unit_t {
        std::uint8_t metres;
        std::int32_t e, want;
    } units[] = {{1, 100, 25600}, {1, -3, -768}, {0, 100, 7803}, {0, -100, -7804}, {0, 1, 78},
                 {0, MDB_DEM_NO_SAMPLE, MDB_NO_ELEVATION}, {1, MDB_DEM_NO_SAMPLE_1, MDB_NO_ELEVATION}};
    for (const Unit_t& u : units) {
        map.dem.in_metres = u.metres;
        EXPECT_EQ(MDB_dem_to_metres256(&map, u.e), u.want) << u.e;
    }
}

TEST(Elevation, MarkedSamplesFeetAndFlatTilesThroughAMap)
{
    // A tile with one sample without elevation; a flat tile; elevations in feet.
    DemDesc_t d;
    d.demFlags = 1;
    DemLevel_t lv;
    lv.rows = 4;
    lv.cols = 8;
    lv.tileWidth = 4;
    lv.north = kElevationNorth;
    lv.west = kElevationWest;
    lv.latStep = lv.lonStep = kElevationStep;
    lv.grid.assign(32, 100);
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) lv.grid[r * 8 + c] = static_cast<std::int32_t>(100 + 10 * r + c);
    lv.grid[1 * 8 + 2] = support::kDemNoData;
    d.levels = {lv};
    ElevationOpened_t o(d);
    EXPECT_EQ(o.m.map.dem.levels[0].entry_flags & 0x10, 0x10);

    EXPECT_EQ(o.Get(ElevationAt(256, 512), 0), MDB_NO_ELEVATION);  // status 0, no elevation
    EXPECT_EQ(o.Get(ElevationAt(2 * 256, 1 * 256), 0), o.Sample(2, 1));
    EXPECT_EQ(o.Sample(2, 1), 9441);  // 121 ft
    EXPECT_EQ(o.Sample(0, 0), 7803);  // 100 ft
    // Nearest corner valid: the marked one takes its value.
    const std::int32_t e01 = o.Sample(1, 3), e10 = o.Sample(2, 2), e11 = o.Sample(2, 3);
    EXPECT_EQ(o.Get(ElevationAt(256 + 200, 2 * 256 + 200), 1), MDB_dem_bilinear(200 << 8, 200 << 8, e11, e01, e10, e11));
    // Nearest corner marked: no elevation.
    EXPECT_EQ(o.Get(ElevationAt(256 + 50, 2 * 256 + 50), 1), MDB_NO_ELEVATION);
    // The flat tile: its base everywhere.
    for (std::int64_t r256 : {0, 300, 767})
        for (std::int64_t c256 : {4 * 256, 5 * 256 + 77, 7 * 256 + 10}) {
            EXPECT_EQ(o.Get(ElevationAt(r256, c256), 0), 7803);
            EXPECT_EQ(o.Get(ElevationAt(r256, c256), 1), 7803);
        }
}

TEST(Elevation, SamplePositions)
{
    ElevationOpened_t o(ElevationHills());
    std::int32_t lat = 0, lon = 0;
    ASSERT_EQ(MDB_dem_sample_position(&o.m.map, 3 + 2, 1, 4, &lat, &lon), MDB_OK);  // tile row 1, column 2
    EXPECT_EQ(lat, kElevationNorth - (4 + 1) * kElevationStep);
    EXPECT_EQ(lon, kElevationWest + (10 + 4) * kElevationStep);
    MDB_dem_reset_tile_state(&o.m.map);
    EXPECT_EQ(MDB_dem_sample_position(&o.m.map, 0, 0, 0, &lat, &lon), MDB_NOT_FOUND);
}
