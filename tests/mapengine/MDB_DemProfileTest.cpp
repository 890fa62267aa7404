// Elevation profile along a polyline over the DEMs of maps offered through callbacks.
#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/network/MDB_DemProfile.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Geometry.h"

#include "support/SUP_MapDem.h"

#include <gtest/gtest.h>

using support::DemDesc_t;
using support::DemLevel_t;
using support::DemMap_t;

namespace {

// A DEM of 20 x 30 samples, one semicircle step 0x100, from (north, west).
DemLevel_t DemProfileSlope(std::int32_t north, std::int32_t west, std::int32_t base, std::uint8_t number = 0,
                 std::int32_t step = 0x100)
{
    DemLevel_t lv;
    lv.number = number;
    lv.rows = 20;
    lv.cols = 30;
    lv.tileWidth = 8;
    lv.tileHeight = 8;
    lv.north = north;
    lv.west = west;
    lv.latStep = lv.lonStep = step;
    for (std::uint32_t r = 0; r < 20; ++r)
        for (std::uint32_t c = 0; c < 30; ++c) lv.grid.push_back(base + static_cast<std::int32_t>(3 * r + 5 * c));
    return lv;
}

// The maps a caller offers: those whose box holds the rectangle's corner, in order.
struct Maps_t {
    std::vector<DemMap_t*> maps;
    int calls = 0;
    static int Map(void* user, std::uint32_t previous, const MDB_box_type* rect, MDB_map_type** out)
    {
        auto* self = static_cast<Maps_t*>(user);
        ++self->calls;
        bool after = previous == 0;
        for (DemMap_t* m : self->maps) {
            if (!after) {
                after = m->map.map_id == previous;
                continue;
            }
            std::uint8_t inside = 0;
            const MDB_position_type p{rect->north, rect->west};
            MDB_point_in_box(&m->map.box, &p, &inside);
            if (inside) {
                *out = &m->map;
                return MDB_OK;
            }
        }
        return MDB_NOT_FOUND;
    }
    static int ById(void*, std::uint32_t, MDB_map_type**) { return MDB_NOT_FOUND; }
};

// Opens a map with the DEM and makes its box that of the DEM's first level.
void OpenDem(DemMap_t& m, const DemDesc_t& d)
{
    ASSERT_EQ(m.Open(support::BuildDem(d).bytes), MDB_OK);
    m.map.box = m.map.dem.levels[d.levels[0].number].box;
}

struct Profile_t {
    MDB_elev_profile_cfg_type cfg;
    MDB_elev_profile_type result;
    std::vector<std::int32_t> samples;
    std::vector<std::uint64_t> work;
    Profile_t(Maps_t* maps, std::uint32_t n, std::uint32_t workBytes = 1 << 20)
    {
        samples.assign(n, 0);
        work.assign(workBytes / 8, 0);
        cfg.work = work.data();
        cfg.work_size = workBytes;
        cfg.map = Maps_t::Map;
        cfg.map_user = maps;
        cfg.map_by_id = Maps_t::ById;
        result.count = n;
        result.samples = samples.data();
    }
    int Run(const std::vector<MDB_position_type>& line)
    {
        return MDB_elev_profile(&cfg, line.data(), static_cast<std::uint32_t>(line.size()), &result);
    }
};

std::int32_t Elevation(DemMap_t& m, const MDB_position_type& p, std::uint8_t level = 0)
{
    EXPECT_EQ(m.Select(level), MDB_OK);
    std::int32_t e = 0;
    EXPECT_EQ(MDB_get_elevation(&m.map, &p, 1, &e), MDB_OK);
    MDB_dem_reset_tile_state(&m.map);
    return e;
}

constexpr std::int32_t kDemProfileNorth = 0x100000, kWest = 0x200000;

} // namespace

TEST(DemProfile, RefusesWhatCannotBeProfiled)
{
    Maps_t maps;
    const std::vector<MDB_position_type> line = {{kDemProfileNorth, kWest}, {kDemProfileNorth, kWest + 0x800}};
    {
        Profile_t pr(&maps, 4);
        pr.cfg.map = nullptr;
        EXPECT_EQ(pr.Run(line), MDB_BAD_DATA);
    }
    {
        Profile_t pr(&maps, 4);
        pr.cfg.map_by_id = nullptr;
        EXPECT_EQ(pr.Run(line), MDB_BAD_DATA);
    }
    {
        Profile_t pr(&maps, 0);
        std::int32_t dummy;
        pr.result.samples = &dummy;
        EXPECT_EQ(pr.Run(line), MDB_BAD_DATA);
    }
    {
        Profile_t pr(&maps, 4);
        EXPECT_EQ(pr.Run({line[0]}), MDB_BAD_DATA);
        EXPECT_EQ(pr.Run({line[0], line[0]}), MDB_BAD_DATA);  // length 0
    }
    {
        Profile_t pr(&maps, 100, 100 * 96);  // short of the samples' reserve
        EXPECT_EQ(pr.Run(line), MDB_NO_ROOM);
        EXPECT_EQ(pr.result.length, MDB_dist_semicircles(0x800, 0, MDB_fx_cos(kDemProfileNorth)));  // planar, scaled
    }
}

TEST(DemProfile, SamplesAlongALineFromTheDem)
{
    DemDesc_t d;
    d.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    DemMap_t m;
    OpenDem(m, d);
    Maps_t maps{{&m}};
    const MDB_position_type a{kDemProfileNorth - 0x180, kWest + 0x80}, b{kDemProfileNorth - 0x180, kWest + 0x1480};
    for (std::uint32_t n : {1u, 2u, 5u}) {
        SCOPED_TRACE(n);
        Profile_t pr(&maps, n);
        ASSERT_EQ(pr.Run({a, b}), MDB_OK);
        EXPECT_EQ(pr.result.used, n);
        EXPECT_EQ(pr.result.length, MDB_dist_semicircles(0x1400, 0, MDB_fx_cos(a.lat)));
        EXPECT_EQ(pr.result.reserved, MDB_NO_ELEVATION);
        EXPECT_EQ(pr.samples[0], Elevation(m, a));  // n = 1: the start of the line
        for (std::uint32_t i = 1; i < n; ++i) {
            const MDB_position_type p{a.lat, a.lon + static_cast<std::int32_t>(0x1400 * i / (n - 1))};
            EXPECT_EQ(pr.samples[i], Elevation(m, p)) << i;
        }
        EXPECT_EQ(pr.cfg.line_types.codes.size(), 8u);  // defaults filled in
        EXPECT_EQ(pr.cfg.point_types.codes.count(259), 1u);
        EXPECT_EQ(m.map.dem.cur_level, MDB_DEM_NO_LEVEL);  // the map's tile state is let go
    }
}

TEST(DemProfile, ChangesMapWhereOneDemEndsAndLeavesGapsEmpty)
{
    // Two maps side by side, with a gap of no map between them.
    DemDesc_t d1, d2;
    d1.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    d2.levels = {DemProfileSlope(kDemProfileNorth, kWest + 40 * 0x100, 2000)};
    DemMap_t m1, m2;
    OpenDem(m1, d1);
    OpenDem(m2, d2);
    Maps_t maps{{&m1, &m2}};
    Profile_t pr(&maps, 71);
    const MDB_position_type a{kDemProfileNorth - 0x200, kWest}, b{kDemProfileNorth - 0x200, kWest + 70 * 0x100};
    ASSERT_EQ(pr.Run({a, b}), MDB_OK);
    for (std::uint32_t i = 0; i < 71; ++i) {
        const MDB_position_type p{a.lat, a.lon + static_cast<std::int32_t>(i) * 0x100};
        SCOPED_TRACE(i);
        if (i <= 30) EXPECT_EQ(pr.samples[i], Elevation(m1, p));
        else if (i < 40) EXPECT_EQ(pr.samples[i], MDB_NO_ELEVATION);
        else EXPECT_EQ(pr.samples[i], Elevation(m2, p));
    }
}

TEST(DemProfile, CellsAtTheEdgeOfADemTakeTheirCornersFromTheNeighbouringMap)
{
    // The second map's first sample column follows one step after the first map's last one.
    DemDesc_t d1, d2;
    d1.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    d2.levels = {DemProfileSlope(kDemProfileNorth, kWest + 30 * 0x100, 2000)};
    DemMap_t m1, m2;
    OpenDem(m1, d1);
    OpenDem(m2, d2);
    m2.map.map_id = m1.map.map_id + 1;
    Maps_t maps{{&m1, &m2}};
    // Samples every half step; the line runs along sample row 2.
    Profile_t pr(&maps, 81);
    const MDB_position_type a{kDemProfileNorth - 0x200, kWest}, b{kDemProfileNorth - 0x200, kWest + 40 * 0x100};
    ASSERT_EQ(pr.Run({a, b}), MDB_OK);
    const std::int32_t last1 = (100 + 3 * 2 + 5 * 29) * 256, first2 = (2000 + 3 * 2) * 256;
    EXPECT_EQ(pr.samples[58], last1);
    EXPECT_EQ(pr.samples[59], MDB_dem_bilinear(32768, 0, last1, first2, last1, first2));
    EXPECT_EQ(pr.samples[60], first2);  // inside the first map's box, beyond its last sample
    EXPECT_EQ(pr.samples[61], MDB_dem_bilinear(32768, 0, first2, first2 + 5 * 256, first2, first2 + 5 * 256));

    // Without a neighbour the last column's value holds across the cell.
    Maps_t alone{{&m1}};
    Profile_t single(&alone, 81);
    ASSERT_EQ(single.Run({a, b}), MDB_OK);
    EXPECT_EQ(single.samples[59], last1);
}

// The corners of an edge cell are looked up in the neighbouring map once, however many samples
// fall into the cell: twice the samples ask the maps just as often.
TEST(DemProfile, EdgeCornersAreLookedUpOnce)
{
    DemDesc_t d1, d2;
    d1.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    d2.levels = {DemProfileSlope(kDemProfileNorth, kWest + 30 * 0x100, 2000)};
    DemMap_t m1, m2;
    OpenDem(m1, d1);
    OpenDem(m2, d2);
    m2.map.map_id = m1.map.map_id + 1;
    const MDB_position_type a{kDemProfileNorth - 0x280, kWest + 28 * 0x100}, b{kDemProfileNorth - 0x280, kWest + 32 * 0x100};
    const std::int32_t west = (100 + 3 * 2 + 5 * 29) * 256, east = (2000 + 3 * 2) * 256;
    int calls[2] = {};
    for (std::uint8_t shared : {0, 1})
        for (int k = 0; k < 2; ++k) {
            Maps_t maps{{&m1, &m2}};
            const std::uint32_t n = k == 0 ? 33 : 65;  // 8 or 16 samples a cell
            Profile_t pr(&maps, n);
            pr.cfg.shared_cells = shared;
            ASSERT_EQ(pr.Run({a, b}), MDB_OK);
            calls[k] = maps.calls;
            // Half a row down and halfway across the edge cell (rows 2 and 3, columns 29 and 30).
            const std::uint32_t middle = (n - 1) * 3 / 8;
            EXPECT_EQ(pr.samples[middle], MDB_dem_bilinear(32768, 32768, west, east, west + 3 * 256, east + 3 * 256))
                << n << " samples";
        }
    EXPECT_EQ(calls[0], calls[1]);
}

TEST(DemProfile, MoreSamplesThanTheStepAllows)
{
    DemDesc_t d;
    d.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    DemMap_t m;
    OpenDem(m, d);
    Maps_t maps{{&m}};
    // A line 2 semicircles long has room for 2 x 32768 + 1 samples only.
    Profile_t pr(&maps, 70000, 8 << 20);
    const MDB_position_type a{kDemProfileNorth - 0x100, kWest + 0x100}, b{kDemProfileNorth - 0x100, kWest + 0x103};
    ASSERT_EQ(pr.Run({a, b}), MDB_OK);
    ASSERT_EQ(pr.result.length, 2u);
    EXPECT_EQ(pr.result.step, 1u);
    EXPECT_EQ(pr.result.used, 65537u);
    EXPECT_EQ(pr.samples[65536], Elevation(m, b));
    EXPECT_EQ(pr.samples[0], Elevation(m, a));
    EXPECT_EQ(pr.samples[65537], MDB_NO_ELEVATION);
}

TEST(DemProfile, DemLevelChoice)
{
    // Level 0 with steps of 0x100, level 1 with steps of 0x400.
    DemDesc_t d;
    d.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100, 0, 0x100), DemProfileSlope(kDemProfileNorth, kWest, 100, 1, 0x400)};
    DemMap_t m;
    ASSERT_EQ(m.Open(support::BuildDem(d).bytes), MDB_OK);
    const std::uint64_t fine = 0x100ull * 46341, coarse = 0x400ull * 46341;
    struct Case_t {
        std::uint8_t mode;
        std::uint64_t step;
        std::uint8_t level, interpolate;
    } cases[] = {
        {0, fine - 1, 0, 1},    // level 0's spacing exceeds the step
        {0, fine, 1, 1},
        {0, coarse * 4, 1, 1},  // nothing exceeds it: the coarsest level with DEM
        {1, fine - 1, 0, 1},    // found at once: no more detailed level
        {1, fine + 1, 0, 0},    // found level 1; level 0 is more detailed: nearest there
        {1, coarse + 1, 1, 0},  // nothing found: nearest sample
        {2, fine + 1, 1, 0},
        {3, coarse * 4, 0, 1},  // the lowest level
        {4, fine - 1, 0, 1},
        {4, fine, 0, 0},
        {7, 1, 0, 0},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(k.mode) << " step " << k.step);
        std::uint8_t level = 9, interpolate = 9;
        ASSERT_EQ(MDB_profile_dem_level(&m.map, k.mode, k.step, &level, &interpolate), MDB_OK);
        EXPECT_EQ(level, k.level);
        EXPECT_EQ(interpolate, k.interpolate);
    }
    // Without DEM data there is nothing to choose.
    DemMap_t none;
    ASSERT_EQ(none.Open({}), MDB_OK);
    std::uint8_t level = 0, interpolate = 0;
    EXPECT_EQ(MDB_profile_dem_level(&none.map, 0, 1, &level, &interpolate), MDB_BAD_DATA);
}

TEST(DemProfile, CodeSets)
{
    MDB_code_set_type set;
    set.codes[7] = 3;
    const std::uint16_t codes[] = {5, 2, 5};
    const std::int32_t values[] = {1, 2, 3};
    MDB_set_codes(&set, codes, values, 3);
    EXPECT_EQ(set.present, 1);
    EXPECT_EQ(set.codes, (std::map<std::uint16_t, std::int32_t>{{2, -1}, {5, -1}}));
    MDB_set_codes(&set, codes, nullptr, 1);
    EXPECT_EQ(set.codes, (std::map<std::uint16_t, std::int32_t>{{5, -1}}));
}

namespace {

int g_progressCalls = 0;
int StopAtSecond(void*, std::uint32_t stage, MDB_elev_profile_type*)
{
    EXPECT_EQ(stage, 2u);
    return ++g_progressCalls == 2 ? 9 : 0;
}
int Failing(void*, std::uint32_t, const MDB_box_type*, MDB_map_type**)
{
    return 5;
}
int NoMap(void*, std::uint32_t, const MDB_box_type*, MDB_map_type**)
{
    return MDB_NOT_FOUND;
}
int Fallback(void* user, MDB_map_type** out)
{
    *out = &static_cast<DemMap_t*>(user)->map;
    return MDB_OK;
}

} // namespace

TEST(DemProfile, CallbacksStopOrStandIn)
{
    DemDesc_t d;
    d.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    DemMap_t m;
    OpenDem(m, d);
    Maps_t maps{{&m}};
    const MDB_position_type a{kDemProfileNorth - 0x180, kWest + 0x80}, b{kDemProfileNorth - 0x180, kWest + 0x1480};

    Profile_t stopped(&maps, 20);
    stopped.cfg.progress = StopAtSecond;
    g_progressCalls = 0;
    EXPECT_EQ(stopped.Run({a, b}), 9);  // after every 20 / 4 samples written
    EXPECT_EQ(g_progressCalls, 2);
    EXPECT_NE(stopped.samples[9], MDB_NO_ELEVATION);
    EXPECT_EQ(stopped.samples[10], MDB_NO_ELEVATION);

    Profile_t failing(&maps, 5);
    failing.cfg.map = Failing;
    EXPECT_EQ(failing.Run({a, b}), 5);

    // No map offered: the fallback map stands in; without one the samples stay empty.
    Profile_t fallback(&maps, 5);
    fallback.cfg.map = NoMap;
    EXPECT_EQ(fallback.Run({a, b}), MDB_OK);
    EXPECT_EQ(fallback.samples[2], MDB_NO_ELEVATION);
    fallback.cfg.fallback = Fallback;
    fallback.cfg.fallback_user = &m;
    EXPECT_EQ(fallback.Run({a, b}), MDB_OK);
    EXPECT_EQ(fallback.samples[2], Elevation(m, {a.lat, a.lon + 0xA00}));
}

namespace {

// A caller that keeps one per-map record and loads whichever map is asked for into it (unless
// it holds that map already), as a product library with a small map cache may.
struct OneRecord_t {
    std::vector<DemMap_t*> maps;
    MDB_map_type holder;
    int byId = 0;
    static int Map(void* user, std::uint32_t previous, const MDB_box_type* rect, MDB_map_type** out)
    {
        auto* self = static_cast<OneRecord_t*>(user);
        bool after = previous == 0;
        for (DemMap_t* m : self->maps) {
            if (!after) {
                after = m->map.map_id == previous;
                continue;
            }
            std::uint8_t inside = 0;
            const MDB_position_type p{rect->north, rect->west};
            MDB_point_in_box(&m->map.box, &p, &inside);
            if (inside) {
                if (self->holder.map_id != m->map.map_id) self->holder = m->map;
                *out = &self->holder;
                return MDB_OK;
            }
        }
        return MDB_NOT_FOUND;
    }
    static int ById(void* user, std::uint32_t id, MDB_map_type** out)
    {
        auto* self = static_cast<OneRecord_t*>(user);
        ++self->byId;
        for (DemMap_t* m : self->maps)
            if (m->map.map_id == id) {
                self->holder = m->map;
                *out = &self->holder;
                return MDB_OK;
            }
        return MDB_NOT_FOUND;
    }
};

} // namespace

// The located cells are read after sorting, map by map: a record the caller reused for the
// next map is fetched again by its id, once a map, and each sample still comes from its own
// map's DEM.
TEST(DemProfile, SortedCellsOfAMapLoadedAgainByItsId)
{
    DemDesc_t d1, d2;
    d1.levels = {DemProfileSlope(kDemProfileNorth, kWest, 100)};
    d2.levels = {DemProfileSlope(kDemProfileNorth, kWest + 40 * 0x100, 2000)};
    DemMap_t m1, m2;
    ASSERT_EQ(m1.Open(support::BuildDem(d1).bytes, 0x101), MDB_OK);
    ASSERT_EQ(m2.Open(support::BuildDem(d2).bytes, 0x102), MDB_OK);
    m1.map.box = m1.map.dem.levels[0].box;
    m2.map.box = m2.map.dem.levels[0].box;
    OneRecord_t caller;
    caller.maps = {&m1, &m2};
    std::vector<std::int32_t> samples(51);
    std::vector<std::uint64_t> work(1 << 17);
    MDB_elev_profile_cfg_type cfg;
    cfg.work = work.data();
    cfg.work_size = static_cast<std::uint32_t>(work.size() * 8);
    cfg.map = OneRecord_t::Map;
    cfg.map_user = &caller;
    cfg.map_by_id = OneRecord_t::ById;
    cfg.map_by_id_user = &caller;
    MDB_elev_profile_type result;
    result.count = 51;
    result.samples = samples.data();
    const MDB_position_type a{kDemProfileNorth - 0x300, kWest + 0x80}, b{kDemProfileNorth - 0x300, kWest + 0x80 + 50 * 0x100};
    const MDB_position_type line[] = {a, b};
    ASSERT_EQ(MDB_elev_profile(&cfg, line, 2, &result), MDB_OK);
    EXPECT_EQ(2, caller.byId) << "each map fetched once by its id as its turn comes";
    for (std::uint32_t i = 0; i < 51; ++i) {
        const MDB_position_type p{a.lat, a.lon + static_cast<std::int32_t>(i) * 0x100};
        SCOPED_TRACE(i);
        // Cells at the first map's east edge hold its last column; no map covers the gap.
        if (i >= 29 && i < 40) continue;
        EXPECT_EQ(samples[i], Elevation(i < 29 ? m1 : m2, p));
    }
}
