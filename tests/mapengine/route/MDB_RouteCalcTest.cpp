// The route calculation entry: maps supplied by a callback, both ends placed on the nearest
// road, the result moved to the front of the work buffer, the status codes and the retry
// ladder; the order in which maps are tried; road positions of the road finder.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RouteCalc.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

RoadNetwork_t CalcGrid(std::uint32_t n)
{
    RoadNetwork_t net;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 50, 400000 + static_cast<std::int32_t>(c) * 50});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(k % 4);
        net.roads.push_back(road);
    }
    return net;
}

// Supplies the maps of a RouteMaps_t, each delivered `times` times, after the own map when
// there is one and after `unroutable` entries without a routing graph.
struct Supply_t {
    RouteMaps_t* maps = nullptr;
    std::size_t next = 0;
    int times = 1;
    int calls = 0;
    RouteMaps_t* own = nullptr;
    std::size_t unroutable = 0;
};

void FillEntry(routetest::RouteMap_t& m, MDB_route_map_entry_type* entry)
{
    entry->location = m.map.location;
    std::memcpy(entry->name, m.map.name, sizeof m.map.name);
    EXPECT_EQ(MDB_OK, MDB_get_map_info(&m.map, &entry->info, 0, nullptr));
}

int SupplyMaps(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*, const MDB_rte_cfg_type*,
               std::uintptr_t user)
{
    auto* s = reinterpret_cast<Supply_t*>(user);
    ++s->calls;
    if (first) s->next = 0;
    std::size_t i = s->next++;
    if (s->own && i-- == 0) {
        FillEntry(s->own->Map(0), entry);
        entry->own = 1;
        return 0;
    }
    if (i < s->unroutable) {
        FillEntry(s->maps->Map(0), entry);
        entry->info.flags &= ~std::uint32_t{MDB_MAPINFO_ROUTING_GRAPH};
        entry->info.map_id += 1000 + static_cast<std::uint32_t>(i);
        return 0;
    }
    i -= s->unroutable;
    if (i >= s->maps->Count() * static_cast<std::size_t>(s->times)) return 1;
    FillEntry(s->maps->Map(i % s->maps->Count()), entry);
    entry->own = 0;
    return 0;
}

MDB_position_type Semis(const support::RnPos_t& p, std::int32_t dlat = 0, std::int32_t dlon = 0)
{
    return {(p.lat + dlat) * 256, (p.lon + dlon) * 256};
}

struct Calc_t {
    RoadNetwork_t net;
    RouteMaps_t maps;
    Supply_t supply;
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    std::vector<std::uint8_t> buffer;
    MDB_route_req_type req;
    Calc_t(std::uint32_t columns, std::size_t bytes = 4u << 20, std::uint32_t n = 6) : net(CalcGrid(n)), maps(net, Cut(columns), false)
    {
        supply.maps = &maps;
        buffer.assign(bytes, 0);
        req.search_radius = 200;
        req.work_buffer = buffer.data();
        req.work_size = static_cast<std::uint32_t>(buffer.size());
        req.cfg = &cfg;
        req.map_supply = SupplyMaps;
        req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
    }
    // Two junctions south of the grid joined by a road of their own, unreachable from it: ends
    // on them have no route between them and the grid.
    void AddIsland()
    {
        const auto first = static_cast<std::uint32_t>(net.junctions.size());
        net.junctions.push_back({2290000, 400000});
        net.junctions.push_back({2290000, 400060});
        RnRoad_t island;
        island.junctions = {first, first + 1};
        net.roads.push_back(island);
    }
    static RnOptions_t Cut(std::uint32_t columns)
    {
        RnOptions_t o;
        o.columns = columns;
        return o;
    }
};

TEST(RouteCalc, RouteBetweenTwoPositionsOffTheRoads)
{
    for (std::uint32_t columns : {1u, 3u}) {
        SCOPED_TRACE(columns);
        Calc_t c(columns);
        // A little north of the middle of the edge 0 -> 1 (road 0), and a little east of the
        // middle of the edge 34 -> 35 (road 5).
        c.req.start = Semis(c.net.junctions[0], 4, 25);
        c.req.end = Semis(c.net.junctions[29], 25, 3);
        ASSERT_EQ(MDB_OK, MDB_calc_route(&c.req));
        ASSERT_EQ(static_cast<void*>(c.buffer.data()), static_cast<void*>(c.req.result));
        EXPECT_EQ(MDB_route_result_size(c.req.result), c.req.result_size);
        EXPECT_GE(c.req.attempts, 1);
        // Both ends sit on the middle of their edges, between the edge's two nodes.
        EXPECT_NE(-1, c.req.start_pos.node_a);
        EXPECT_NE(-1, c.req.start_pos.node_b);
        EXPECT_NEAR(c.net.junctions[0].lat * 256, c.req.start_pos.pos.lat, 16);
        EXPECT_NEAR((c.net.junctions[0].lon + 25) * 256, c.req.start_pos.pos.lon, 16);
        EXPECT_NEAR((c.net.junctions[29].lat + 25) * 256, c.req.end_pos.pos.lat, 16);
        // The cost: the optimum between the two edges' ends plus the two half edges, measured
        // against the reference between all four pairs of their junctions.
        const double halves = support::RnMetres(c.net.junctions[0], c.net.junctions[1]) / 2.0 +
                              support::RnMetres(c.net.junctions[29], c.net.junctions[35]) / 2.0;
        double best = 1e18;
        for (std::uint32_t a : {0u, 1u})
            for (std::uint32_t b : {29u, 35u}) {
                const support::RefRoute_t ref = support::ReferenceRoute(c.net, a, b);
                ASSERT_TRUE(ref.found);
                best = std::min(best, ref.cost);
            }
        EXPECT_NEAR(best + halves, c.req.result->cost, 3.0);
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(c.req.result, c.req.result_size);
        ASSERT_NE(nullptr, recs);
        ASSERT_GT(c.req.result->rec_count, 1u);
        // The records mark the map changes; between maps of one family they take no item.
        std::uint32_t changes = 0;
        for (std::uint32_t i = 1; i < c.req.result->rec_count; ++i)
            if (recs[i].map_id != recs[i - 1].map_id) {
                ++changes;
                EXPECT_EQ(MDB_MANEUVER_MAP_CHANGE, recs[i - 1].maneuver);
                EXPECT_EQ(MDB_MAN_AFTER_MAP_CHANGE, recs[i].maneuver);
            }
        EXPECT_EQ(0, c.req.result->item_count);
        if (columns > 1) {
            EXPECT_GT(changes, 0u);
        }
        // Manoeuvres: straight on along one road is none, a right-angle turn onto another
        // road is a turn code where the junction offers another way (at the grid's corners the
        // road only bends).
        const auto ways = [&c](const MDB_route_node_rec_type& r) {
            unsigned n = 0;
            for (const support::RnRoad_t& road : c.net.roads)
                for (std::size_t k = 0; k < road.junctions.size(); ++k) {
                    const support::RnPos_t& p = c.net.junctions[road.junctions[k]];
                    if (p.lat * 256 == r.node_lat && p.lon * 256 == r.node_lon) n += k == 0 || k + 1 == road.junctions.size() ? 1 : 2;
                }
            return n;
        };
        unsigned turns = 0;
        for (std::uint32_t i = 1; i + 1 < c.req.result->rec_count; ++i) {
            if (recs[i].map_id != recs[i - 1].map_id || recs[i].map_id != recs[i + 1].map_id) continue;
            const int code = recs[i].maneuver & 0x1F;
            const int angle = (recs[i].rec_flags & 0x3F) * 4;
            if (MDB_route_rec_road(recs[i]) == MDB_route_rec_road(recs[i - 1]) && angle == 0) {
                EXPECT_EQ(0, code) << "record " << i;
            } else if (angle >= 48 && angle <= 208) {
                if (ways(recs[i]) > 2) {
                    EXPECT_GE(code, 1) << "record " << i;
                    EXPECT_LE(code, 7) << "record " << i;
                }
                ++turns;
            }
        }
        EXPECT_GT(turns, 0u);
        // The slots' per-map records are gone with the call.
        EXPECT_EQ(nullptr, c.req.start_slot.map);
    }
}

// The stages a profiler reads: the stage cell the calculation writes, sampled from its
// callbacks (maps delivered while they are gathered, progress from the driver's runs), and
// nothing left marked after the call, with a route and without.
std::atomic<std::uint8_t> gStageCell{MDB_ROUTE_STAGE_NONE};
std::vector<std::uint8_t> gStagesSeen;

int SupplyMapsNotingStage(int first, MDB_route_map_entry_type* entry, const MDB_box_type* a, const MDB_box_type* b,
                          const MDB_rte_cfg_type* cfg, std::uintptr_t user)
{
    gStagesSeen.push_back(gStageCell.load());
    return SupplyMaps(first, entry, a, b, cfg, user);
}

bool ProgressNotingStage(int, const MDB_step_report_type*, const MDB_step_report_type*, int, std::uintptr_t)
{
    gStagesSeen.push_back(gStageCell.load());
    return true;
}

TEST(RouteCalc, StagesMarkedForAProfiler)
{
    MDB_route_calc_stage_set(&gStageCell);
    struct Unset_t {
        ~Unset_t() { MDB_route_calc_stage_set(nullptr); }
    } unset;
    struct Case_t {
        const char* name;
        std::int32_t endLat;  // offset from junction 29, in its units
        int status;
        std::vector<std::uint8_t> stages;  // as the callbacks saw them, repeats dropped
    };
    const Case_t cases[] = {
        {"a route", 25, MDB_OK, {MDB_ROUTE_STAGE_MAPS, MDB_ROUTE_STAGE_DRIVER}},
        // No road within the search radius of the end: the calculation stops after the
        // placing of the ends, before any driver run.
        {"no road near the end", 40000, MDB_NO_END_ROAD, {MDB_ROUTE_STAGE_MAPS}},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.name);
        Calc_t c(3);
        c.req.map_supply = SupplyMapsNotingStage;
        c.req.progress = ProgressNotingStage;
        c.req.start = Semis(c.net.junctions[0], 4, 25);
        c.req.end = Semis(c.net.junctions[29], k.endLat, 3);
        gStagesSeen.clear();
        gStageCell.store(MDB_ROUTE_STAGE_NONE);
        EXPECT_EQ(k.status, MDB_calc_route(&c.req));
        gStagesSeen.erase(std::unique(gStagesSeen.begin(), gStagesSeen.end()), gStagesSeen.end());
        EXPECT_EQ(k.stages, gStagesSeen);
        EXPECT_EQ(MDB_ROUTE_STAGE_NONE, gStageCell.load());
    }
    // Without a cell nothing is marked and the mark answers none.
    MDB_route_calc_stage_set(nullptr);
    EXPECT_EQ(MDB_ROUTE_STAGE_NONE, MDB_route_calc_stage_mark(MDB_ROUTE_STAGE_ENDS));
}

// The road finder marks its parts (the nearest lines, the roads) only while the calculation
// places the ends: at a map change inside a driver run or the finishing steps the stage stays
// the run's, and each part gives back the stage it found.
TEST(RouteCalc, PartsOfAStageMarkedOnlyInsideIt)
{
    MDB_route_calc_stage_set(&gStageCell);
    struct Unset_t {
        ~Unset_t() { MDB_route_calc_stage_set(nullptr); }
    } unset;
    gStageCell.store(MDB_ROUTE_STAGE_ENDS);
    {
        const MDB_route_calc_part_type lines(MDB_ROUTE_STAGE_ENDS, MDB_ROUTE_STAGE_ENDS_LINES);
        EXPECT_EQ(MDB_ROUTE_STAGE_ENDS_LINES, gStageCell.load());
        {
            // Inside another part the stage is not the one asked for: nothing changes.
            const MDB_route_calc_part_type roads(MDB_ROUTE_STAGE_ENDS, MDB_ROUTE_STAGE_ENDS_ROADS);
            EXPECT_EQ(MDB_ROUTE_STAGE_ENDS_LINES, gStageCell.load());
        }
        EXPECT_EQ(MDB_ROUTE_STAGE_ENDS_LINES, gStageCell.load());
    }
    EXPECT_EQ(MDB_ROUTE_STAGE_ENDS, gStageCell.load());
    for (const std::uint8_t other : {MDB_ROUTE_STAGE_DRIVER, MDB_ROUTE_STAGE_FINISH, MDB_ROUTE_STAGE_NONE}) {
        gStageCell.store(other);
        {
            const MDB_route_calc_part_type lines(MDB_ROUTE_STAGE_ENDS, MDB_ROUTE_STAGE_ENDS_LINES);
            EXPECT_EQ(other, gStageCell.load());
        }
        EXPECT_EQ(other, gStageCell.load());
    }
    // Without a cell a part marks nothing.
    MDB_route_calc_stage_set(nullptr);
    const MDB_route_calc_part_type lines(MDB_ROUTE_STAGE_ENDS, MDB_ROUTE_STAGE_ENDS_LINES);
    EXPECT_EQ(MDB_ROUTE_STAGE_NONE, MDB_route_calc_stage_mark(MDB_ROUTE_STAGE_NONE));
    gStageCell.store(MDB_ROUTE_STAGE_NONE);
}

TEST(RouteCalc, StatusCodesAndTheRetryLadder)
{
    {
        Calc_t c(1);
        c.req.start = Semis(c.net.junctions[0], 0, 20);
        c.req.end = Semis(c.net.junctions[35], 0, -20);
        MDB_route_req_type bad = c.req;
        bad.work_buffer = nullptr;
        EXPECT_EQ(MDB_BAD_DATA, MDB_calc_route(&bad));
        bad = c.req;
        bad.user_data = 0;
        EXPECT_EQ(MDB_BAD_DATA, MDB_calc_route(&bad));
        bad = c.req;
        bad.search_radius = 0;
        EXPECT_EQ(MDB_BAD_DATA, MDB_calc_route(&bad));
        bad = c.req;
        bad.work_size = 64;  // not even one map entry
        EXPECT_EQ(MDB_NO_ROOM, MDB_calc_route(&bad));
        // No road within 200 m of the start, then of the end.
        bad = c.req;
        bad.start = Semis(c.net.junctions[0], -2000, 0);
        EXPECT_EQ(5, MDB_calc_route(&bad));
        bad = c.req;
        bad.end = Semis(c.net.junctions[35], 2000, 0);
        EXPECT_EQ(6, MDB_calc_route(&bad));
        // A map delivered three times is kept once.
        c.supply.times = 3;
        ASSERT_EQ(MDB_OK, MDB_calc_route(&c.req));
        EXPECT_EQ(1, c.req.attempts);
    }
    {
        // A route area too small for the search: the ladder runs the driver again with other
        // shares and reports 8 in the end; the caller's configuration shows what it changed.
        Calc_t c(1, 12000, 20);
        c.req.start = Semis(c.net.junctions[0], 0, 20);
        c.req.end = Semis(c.net.junctions[399], 0, -20);
        c.cfg.node_table_percent = 12;
        const int st = MDB_calc_route(&c.req);
        EXPECT_EQ(8, st);
        EXPECT_GT(c.req.attempts, 1);
        EXPECT_EQ(0, c.cfg.level_table);
        EXPECT_NE(0, c.req.relax_flags);
        EXPECT_EQ(nullptr, c.req.result);
        EXPECT_EQ(0u, c.req.result_size);
    }
}

TEST(RouteCalc, NoRouteIsSeven)
{
    Calc_t c(1);
    // Road 0 made one-way westwards would still join; an island does not.
    c.AddIsland();
    RouteMaps_t maps(c.net, RnOptions_t{}, false);
    c.supply.maps = &maps;
    c.req.start = Semis(c.net.junctions[0], 0, 20);
    c.req.end = Semis(c.net.junctions[36], 0, 30);
    // The island check refuses the pair without a search; the other way round too.
    EXPECT_EQ(7, MDB_calc_route(&c.req));
    EXPECT_EQ(0, c.req.attempts);
    std::swap(c.req.start, c.req.end);
    EXPECT_EQ(7, MDB_calc_route(&c.req));
    EXPECT_EQ(0, c.req.attempts);
    std::swap(c.req.start, c.req.end);
    // Without it the searches find out.
    c.cfg.island_check = 0;
    EXPECT_EQ(7, MDB_calc_route(&c.req));
    EXPECT_GT(c.req.attempts, 1);  // the relaxations of the configuration were tried
    // Every run after the first one loosens something: no search is repeated unchanged.
    MDB_rte_cfg_type fresh = routetest::PlainDistanceCfg();
    MDB_route_req_type probe;
    probe.cfg = &fresh;
    int loosened = 0;
    while (MDB_relax_route_cfg(&probe)) ++loosened;
    EXPECT_EQ(1 + loosened, c.req.attempts);
}

RnOptions_t Numbered(std::uint32_t number)
{
    RnOptions_t o;
    o.firstMapNumber = number;
    return o;
}

// The retry ladder after runs out of work space: a route area far too small for a 20 x 20 grid
// gives status 2 on every run, so each ladder step is taken in turn; the caller's configuration
// and the number of runs show which. Expected values worked out from the ladder's steps over
// the plain distance configuration (top_level 0, level_table 2, estimate_speed 25, toll_factor
// 0): no meetings, so the node table share stays; a limited vehicle widens the meeting budget
// once (n + (n + 1) / 2) and climbs back to its top level; the level table goes down to 0 (with
// tune_speed_factor in the time mode the estimate speed 2 lower, then 5 lower at 0); the
// loosenings (tolls back when the calculation closed them, restricted access, U-turns with
// the fifth penalty kind); the own map as the bridge; then 8.
TEST(RouteCalc, RetryLadderAfterRunsOutOfRoom)
{
    const struct {
        const char* label;
        std::uint8_t vehicle, top, fastest, tune, toll, meetings;
        bool own;
        int attempts;
        std::uint8_t topAfter, speedAfter, meetingsAfter, tollAfter, flags;
    } rows[] = {
        {"the level table, then the loosenings", 0, 0, 0, 0, 0, 6, false, 5, 0, 25, 6, 0, 0x26},
        {"in the time mode with tune_speed_factor: the estimate speed lower; tolls come back", 0, 0, 1, 1, 3, 6, false, 6, 0,
         18, 6, 3, 0x36},
        {"a limited vehicle starts at level 2, widens its meeting budget and climbs back", 4, 4, 0, 0, 0, 6, false, 8, 4, 25, 9,
         0, 0x26},
        {"a widened budget stays within 255", 5, 1, 0, 0, 0, 200, false, 6, 1, 25, 255, 0, 0x26},
        {"the own map as the bridge last", 0, 0, 0, 0, 0, 6, true, 6, 0, 25, 6, 0, 0x26},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Calc_t c(1, 12000, 20);
        RouteMaps_t own(c.net, Numbered(20000001), false);
        if (row.own) c.supply.own = &own;
        c.req.start = Semis(c.net.junctions[0], 0, 20);
        c.req.end = Semis(c.net.junctions[399], 0, -20);
        c.req.tune_speed_factor = row.tune;
        c.cfg.vehicle_type = row.vehicle;
        c.cfg.top_level = row.top;
        c.cfg.fastest = row.fastest;
        c.cfg.toll_factor = row.toll;
        c.cfg.max_meetings = row.meetings;
        EXPECT_EQ(MDB_ROUTE_NO_ROOM, MDB_calc_route(&c.req));
        EXPECT_EQ(row.attempts, c.req.attempts);
        EXPECT_EQ(row.topAfter, c.cfg.top_level);
        EXPECT_EQ(0, c.cfg.level_table);
        EXPECT_EQ(row.speedAfter, c.cfg.estimate_speed);
        EXPECT_EQ(row.meetingsAfter, c.cfg.max_meetings);
        EXPECT_EQ(0, c.cfg.low_level_widening) << "cleared once the top level is back";
        EXPECT_EQ(row.tollAfter, c.cfg.toll_factor);
        EXPECT_EQ(row.flags, c.req.relax_flags);
        EXPECT_EQ(12, c.cfg.node_table_percent);
        EXPECT_EQ(nullptr, c.req.result);
    }
}

// The retry ladder after runs without a route (an end on an island): with an own map open and
// no bridge yet, the level table goes one lower once (with tune_speed_factor in the time mode
// the estimate speed 3 lower), then the own map becomes the bridge; then the loosenings; then
// the own map's three runs (its start to the end, the start to its end, its start to its end).
TEST(RouteCalc, RetryLadderAfterNoRoute)
{
    const struct {
        const char* label;
        bool own;
        std::uint8_t fastest, tune, levelTable;
        int attempts;
        std::uint8_t levelAfter, speedAfter;
    } rows[] = {
        {"no own map: the loosenings alone", false, 0, 0, 2, 1 + 2, 2, 25},
        {"the level table once, the bridge, the loosenings, the own map's runs", true, 0, 0, 2, 1 + 1 + 1 + 2 + 3, 1, 25},
        {"in the time mode with tune_speed_factor the estimate speed too", true, 1, 1, 2, 1 + 1 + 1 + 2 + 3, 1, 22},
        {"with a level table of 0 the bridge at once", true, 0, 0, 0, 1 + 1 + 2 + 3, 0, 25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Calc_t c(1);
        c.AddIsland();
        RouteMaps_t maps(c.net, RnOptions_t{}, false);
        RouteMaps_t own(c.net, Numbered(20000001), false);
        c.supply.maps = &maps;
        if (row.own) c.supply.own = &own;
        c.req.start = Semis(c.net.junctions[0], 0, 20);
        c.req.end = Semis(c.net.junctions[36], 0, 30);
        c.req.tune_speed_factor = row.tune;
        c.cfg.fastest = row.fastest;
        c.cfg.level_table = row.levelTable;
        c.cfg.island_check = 0;  // the searches find the island
        EXPECT_EQ(MDB_NO_ROUTE, MDB_calc_route(&c.req));
        EXPECT_EQ(row.attempts, c.req.attempts);
        EXPECT_EQ(row.levelAfter, c.cfg.level_table);
        EXPECT_EQ(row.speedAfter, c.cfg.estimate_speed);
        // The ends stay where the candidate map placed them.
        EXPECT_EQ(maps.Map(0).slot.map_id, c.req.start_pos.map_id);
        EXPECT_EQ(maps.Map(0).slot.map_id, c.req.end_pos.map_id);
    }
}

// Two street grids side by side (20 columns of 14 rows, 200 map units apart, about 480 m),
// joined only by the top row: the bottom ends of columns 9 and 10 are 480 m apart, the route
// between them about 12.9 km; the bottom ends of columns 0 and 19 are 9.1 km apart, the route
// about 21.5 km. The columns and the top row are roads of level 1.
RoadNetwork_t TwoBlocks()
{
    RoadNetwork_t net;
    const std::uint32_t rows = 14, cols = 20;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r * 200), 400000 + static_cast<std::int32_t>(c * 200)});
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t half = 0; half < (r + 1 == rows ? 1u : 2u); ++half) {
            RnRoad_t road;
            const std::uint32_t from = r + 1 == rows ? 0 : half * cols / 2, to = r + 1 == rows ? cols : from + cols / 2;
            for (std::uint32_t c = from; c < to; ++c) road.junctions.push_back(r * cols + c);
            road.level = r + 1 == rows ? 1 : 0;
            net.roads.push_back(road);
        }
    for (std::uint32_t c = 0; c < cols; ++c) {
        RnRoad_t road;
        for (std::uint32_t r = 0; r < rows; ++r) road.junctions.push_back(r * cols + c);
        road.level = 1;
        net.roads.push_back(road);
    }
    return net;
}

// A first route found on the higher levels that is longer than twice the straight line plus
// 10 km is calculated once more on every level (the second one is kept); one that is no such
// detour is kept at once. A limited vehicle climbs to level 2 at most.
TEST(RouteCalc, FirstRouteThatIsADetourIsCalculatedOnEveryLevel)
{
    const RoadNetwork_t net = TwoBlocks();
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const struct {
        const char* label;
        std::uint32_t from, to;  // junctions
        std::uint8_t vehicle;
        int attempts;
        std::uint8_t topAfter;
    } rows[] = {
        {"a detour", 9, 10, 0, 2, 0},
        {"a long way round that is no detour", 0, 19, 0, 1, 4},
        {"a limited vehicle", 0, 19, 4, 1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Supply_t supply;
        supply.maps = &maps;
        MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
        cfg.top_level = 4;
        cfg.climb_floor = 0;  // climbing at any distance
        cfg.level_table = 0;  // climbing after 500 m, whatever the memory in use
        cfg.vehicle_type = row.vehicle;
        std::vector<std::uint8_t> buffer(4u << 20);
        MDB_route_req_type req;
        req.search_radius = 200;
        req.work_buffer = buffer.data();
        req.work_size = static_cast<std::uint32_t>(buffer.size());
        req.cfg = &cfg;
        req.map_supply = SupplyMaps;
        req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
        // On the columns, 3 units (about 7 m) north of the junctions.
        req.start = Semis(net.junctions[row.from], 3, 0);
        req.end = Semis(net.junctions[row.to], 3, 0);
        ASSERT_EQ(MDB_OK, MDB_calc_route(&req));
        EXPECT_EQ(row.attempts, req.attempts);
        EXPECT_EQ(row.topAfter, cfg.top_level);
        if (row.attempts == 1) {
            EXPECT_GT(req.stats.top_level, 0) << "the run climbed";
            EXPECT_LE(req.stats.top_level, row.topAfter);
        }
        const support::RefRoute_t ref = support::ReferenceRoute(net, row.from, row.to);
        ASSERT_TRUE(ref.found);
        EXPECT_NEAR(ref.cost, req.result->length, 20.0);
    }
}

// What the gathering leaves in the configuration: max_maps counts the routable maps delivered
// (each map id once), capped at 2^(32 - id_bits) - 1; scratch_map is set when the candidate
// maps are of more than one family.
TEST(RouteCalc, MapCountAndScratchMapFromTheGathering)
{
    const struct {
        const char* label;
        std::vector<std::uint16_t> families;
        int times;
        std::size_t unroutable;
        std::uint8_t idBits;
        std::uint16_t maxMaps;
        std::uint8_t scratch;
    } rows[] = {
        {"each map once, those without a routing graph not at all", {1, 1, 1}, 2, 2, 24, 3, 0},
        {"a candidate map of a second family", {1, 2, 1}, 1, 0, 24, 3, 1},
        {"capped by the node id bits", {1, 1, 1, 1}, 1, 0, 30, 3, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Calc_t c(1);
        RnOptions_t o;
        o.columns = static_cast<std::uint32_t>(row.families.size());
        o.families = row.families;
        RouteMaps_t maps(c.net, o, false);
        c.supply.maps = &maps;
        c.supply.times = row.times;
        c.supply.unroutable = row.unroutable;
        c.cfg.id_bits = row.idBits;
        c.cfg.max_maps = 48;
        c.cfg.scratch_map = 1 - row.scratch;
        c.req.start = Semis(c.net.junctions[0], 4, 25);
        c.req.end = Semis(c.net.junctions[29], 25, 3);
        EXPECT_EQ(MDB_OK, MDB_calc_route(&c.req));
        EXPECT_EQ(row.maxMaps, c.cfg.max_maps);
        EXPECT_EQ(row.scratch, c.cfg.scratch_map);
    }
}

// The order of map entries is a strict weak ordering (a sort may rely on it) that keeps the
// delivery order among entries no rule separates.
TEST(RouteCalc, MapOrderIsAStrictWeakOrdering)
{
    const MDB_position_type at{0x100000, 0x100000};
    const std::uint16_t family = 5;
    std::vector<MDB_route_map_entry_type> e(10);
    const struct {
        std::uint8_t own, priority;
        std::uint16_t family;
        bool containsRef;
    } rows[] = {{0, 1, 5, true}, {1, 1, 5, true}, {0, 2, 17, false}, {0, 1, 22, true}, {0, 1, 5, false},
                {0, 1, 5, true}, {1, 3, 9, false}, {0, 1, 17, true}, {0, 1, 5, true}, {0, 0, 30, true}};
    for (std::size_t i = 0; i < e.size(); ++i) {
        e[i].own = rows[i].own;
        e[i].info.priority = rows[i].priority;
        e[i].info.family = rows[i].family;
        e[i].info.box = rows[i].containsRef ? MDB_box_type{0x200000, 0x200000, 0, 0} : MDB_box_type{0x50, 0x50, 0x10, 0x10};
        e[i].ref_pos = &at;
        e[i].ref_family = &family;
        e[i].order = static_cast<std::uint32_t>(i);
    }
    for (const auto& a : e) {
        EXPECT_FALSE(MDB_route_map_cmp(a, a));
        for (const auto& b : e) {
            if (MDB_route_map_cmp(a, b)) {
                EXPECT_FALSE(MDB_route_map_cmp(b, a));
            }
            for (const auto& c : e)
                if (MDB_route_map_cmp(a, b) && MDB_route_map_cmp(b, c)) {
                    EXPECT_TRUE(MDB_route_map_cmp(a, c)) << a.order << " " << b.order << " " << c.order;
                }
        }
    }
    // Entries 0, 5 and 8 are alike in every rule: they stay in delivery order.
    std::vector<MDB_route_map_entry_type> sorted = e;
    std::sort(sorted.begin(), sorted.end(), MDB_route_map_cmp);
    std::vector<std::uint32_t> alike;
    for (const auto& x : sorted)
        if (x.order == 0 || x.order == 5 || x.order == 8) alike.push_back(x.order);
    EXPECT_EQ((std::vector<std::uint32_t>{0, 5, 8}), alike);
    EXPECT_EQ(0, sorted.back().own == 0);  // own maps last
}

// The road finder: the nearest road's point between its two nodes, the allowed directions of a
// one-way road at the start and at the end, moving onto a node that is very near; in each
// node format.
TEST(RoadPositions, NearestRoadBetweenItsNodes)
{
    RoadNetwork_t net = CalcGrid(3);
    net.roads[1].oneWay = true;  // the middle row, west to east
    const struct {
        const char* label;
        bool compact, classic;
    } kForms[] = {{"full form", false, false}, {"compact form", true, false}, {"classic node groups", false, true}};
    for (const auto& form : kForms) {
    SCOPED_TRACE(form.label);
    RouteMaps_t maps(net, RnOptions_t{}, form.compact, form.classic);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    MDB_line_work_type work;
    MDB_road_query_type q;
    q.radius = 100;
    MDB_road_pos_type pos;
    const struct {
        const char* label;
        std::int32_t dlat, dlon;  // from junction 3 (middle row, west end), map units
        bool start;
        int expect;
        std::uint32_t dirs;       // MDB_RPOS_DIR_A | B expected
        bool moved;
    } cases[] = {
        {"start on a one-way road goes with it", 2, 20, true, MDB_OK, MDB_RPOS_DIR_B, false},
        {"end on a one-way road is reached along it", -2, 20, false, MDB_OK, MDB_RPOS_DIR_A, false},
        {"a point next to node A becomes node A", 0, 1, false, MDB_OK, MDB_RPOS_DIR_A, true},
        {"a two-way road at the start", 20, 2, true, MDB_OK, MDB_RPOS_DIR_A | MDB_RPOS_DIR_B, false},
        {"nothing within the radius", -400, 0, true, MDB_NOT_FOUND, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        q.pos = Semis(net.junctions[3], c.dlat, c.dlon);
        q.start = c.start ? 1 : 0;
        ASSERT_EQ(c.expect, MDB_find_road_pos(slot, &q, &work, 0, nullptr, &pos));
        if (c.expect != MDB_OK) continue;
        EXPECT_EQ(c.dirs, pos.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B));
        EXPECT_EQ(c.moved, (pos.flags & MDB_RPOS_MOVED) != 0);
        if (c.moved) {
            EXPECT_EQ(-1, pos.node_b);
            EXPECT_EQ(0u, pos.dist_a);
            // Moved onto the node, its distance along the road is the node's own: that of a
            // point right on the node.
            MDB_road_query_type onNode = q;
            onNode.pos = Semis(net.junctions[3], 0, 0);
            MDB_road_pos_type exact;
            ASSERT_EQ(MDB_OK, MDB_find_road_pos(slot, &onNode, &work, 0, nullptr, &exact));
            EXPECT_EQ(exact.road_id, pos.road_id);
            EXPECT_EQ(exact.along, pos.along);
        } else {
            // The two distances add up to the stretch between the nodes.
            MDB_node_type na, nb;
            MDB_node_query_type qa, qb;
            qa.id = pos.node_a;
            qb.id = pos.node_b;
            ASSERT_EQ(MDB_OK, MDB_node_read(slot, &na, &qa));
            ASSERT_EQ(MDB_OK, MDB_node_read(slot, &nb, &qb));
            const double stretch = MDB_point_dist(&na.pos, &nb.pos);
            EXPECT_NEAR(stretch, pos.dist_a + pos.dist_b, stretch * 0.01);
        }
    }
    }
}

// Entry penalties: on a road whose step at node A carries restriction mark 5, the query's
// penalty falls on one direction: the other one for a position on the road's other side, and
// the other one at the end than at the start (the same traffic side); a penalty above 255 is
// 255, -1 closes that direction; a road without the mark and a query without a penalty get
// none. The search counts it from the first step: leaving through the penalised direction on
// a route without a cheaper way round costs the penalty more.
TEST(RoadPositions, EntryPenaltyOnMarkedSteps)
{
    RoadNetwork_t net = CalcGrid(3);
    net.roads[1].markedAt = 0;  // the middle row's step at junction 3
    net.roads[1].marks = 0x20;
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    MDB_line_work_type work;
    const auto find = [&](std::int32_t dlat, std::int32_t dlon, bool start, std::uint32_t penalty, MDB_road_pos_type* pos) {
        MDB_road_query_type q;
        q.radius = 100;
        q.pos = Semis(net.junctions[3], dlat, dlon);
        q.start = start ? 1 : 0;
        q.entry_penalty = penalty;
        return MDB_find_road_pos(slot, &q, &work, 0, nullptr, pos);
    };
    // Which direction (0 A, 1 B, -1 none) carries a penalty, and how much.
    const auto penalised = [](const MDB_road_pos_type& p, int* value) {
        *value = p.penalty_a ? p.penalty_a : p.penalty_b;
        return p.penalty_a ? 0 : p.penalty_b ? 1 : -1;
    };
    int dirs[2][2] = {};  // [north of the road][start]
    for (const bool north : {false, true})
        for (const bool start : {false, true}) {
            SCOPED_TRACE(testing::Message() << (north ? "north" : "south") << (start ? " start" : " end"));
            MDB_road_pos_type pos;
            ASSERT_EQ(MDB_OK, find(north ? 3 : -3, 20, start, 90, &pos));
            int value = 0;
            dirs[north][start] = penalised(pos, &value);
            ASSERT_NE(-1, dirs[north][start]);
            EXPECT_EQ(90, value);
            EXPECT_EQ(MDB_RPOS_DIR_A | MDB_RPOS_DIR_B, pos.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B));
        }
    EXPECT_NE(dirs[1][1], dirs[0][1]) << "the two sides of the road";
    EXPECT_NE(dirs[1][1], dirs[1][0]) << "start and end";
    EXPECT_EQ(dirs[1][1], dirs[0][0]);
    // Which side: the map drives on the right. South of the row (west to east, A to B) is the
    // right-hand kerb of traffic going east: a start there leaves east (B) freely and pays for
    // turning west (A) across the road; an end there is reached freely from A and pays from B.
    ASSERT_EQ(0, maps.Map(0).map.nod.flags & 0x100) << "right-hand traffic";
    EXPECT_EQ(0, dirs[0][1]) << "start on the south side: the penalty westwards (A)";
    EXPECT_EQ(1, dirs[1][1]) << "start on the north side: the penalty eastwards (B)";
    EXPECT_EQ(1, dirs[0][0]) << "end on the south side: the penalty for arriving from B";
    EXPECT_EQ(0, dirs[1][0]) << "end on the north side: the penalty for arriving from A";
    {
        MDB_road_pos_type pos;
        int value = 0;
        ASSERT_EQ(MDB_OK, find(3, 20, true, 300, &pos));
        EXPECT_EQ(dirs[1][1], penalised(pos, &value));
        EXPECT_EQ(255, value);
        ASSERT_EQ(MDB_OK, find(3, 20, true, 0xFFFFFFFFu, &pos));
        EXPECT_EQ(-1, penalised(pos, &value));
        EXPECT_EQ(dirs[1][1] == 0 ? MDB_RPOS_DIR_B : MDB_RPOS_DIR_A, pos.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B));
        ASSERT_EQ(MDB_OK, find(3, 20, true, 0, &pos));
        EXPECT_EQ(-1, penalised(pos, &value)) << "no penalty asked for";
    }
    {
        // The bottom row carries no mark.
        MDB_road_query_type q;
        q.radius = 100;
        q.pos = Semis(net.junctions[0], 3, 20);
        q.entry_penalty = 90;
        MDB_road_pos_type pos;
        ASSERT_EQ(MDB_OK, MDB_find_road_pos(slot, &q, &work, 0, nullptr, &pos));
        EXPECT_EQ(0, pos.penalty_a + pos.penalty_b);
    }
    // From the position east along the row to junction 5 (node B's side): the penalty counts
    // exactly when it lies on direction B (40 m, less than turning round at node A: the search
    // must not stop before it took the dearer start state, whose node the other side settled
    // long before).
    const MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    std::size_t m = 0;
    std::int32_t east = -1;
    ASSERT_TRUE(maps.NodeOf(5, &m, &east));
    MDB_road_pos_type end;
    ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(slot, east, &end));
    for (const bool north : {false, true}) {
        SCOPED_TRACE(north ? "north" : "south");
        MDB_road_pos_type with, without;
        ASSERT_EQ(MDB_OK, find(north ? 3 : -3, 20, true, 40, &with));
        ASSERT_EQ(MDB_OK, find(north ? 3 : -3, 20, true, 0, &without));
        const routetest::RouteRun_t a = maps.Route(0, with, 0, end, &cfg);
        const routetest::RouteRun_t b = maps.Route(0, without, 0, end, &cfg);
        ASSERT_EQ(MDB_OK, a.status);
        ASSERT_EQ(MDB_OK, b.status);
        EXPECT_EQ(b.cost + (dirs[north][1] == 1 ? 40u : 0u), a.cost);
    }
}

// The start free distance: a start that may leave in one direction only follows its road for
// that distance before the route may turn off (here straight over the first junction to the
// row's end, then round to the end); a distance used up before the first junction, or none,
// lets the route turn there; a free run that would pass a neighbour of the end position stops
// there. The other side met at a junction the free run passed does not let the route turn
// there.
TEST(StartFreeDistance, FollowsTheStartRoad)
{
    RoadNetwork_t net = CalcGrid(3);
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    MDB_line_work_type work;
    MDB_road_query_type q;
    q.radius = 100;
    q.pos = Semis(net.junctions[3], 0, 20);  // on the middle row, heading east
    q.heading = 64;
    q.heading_valid = 1;
    MDB_road_pos_type start;
    ASSERT_EQ(MDB_OK, MDB_find_road_pos(slot, &q, &work, 0, nullptr, &start));
    ASSERT_EQ(MDB_RPOS_DIR_B, start.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B));
    const auto junctions = [&](const routetest::RouteRun_t& run) {
        std::vector<std::uint32_t> out;
        for (const auto& st : run.steps) out.push_back(maps.JunctionOf(st.map, st.node));
        return out;
    };
    const auto route = [&](std::uint32_t to, std::uint32_t free) {
        MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
        cfg.start_free_distance = free;
        std::size_t m = 0;
        std::int32_t node = -1;
        EXPECT_TRUE(maps.NodeOf(to, &m, &node));
        MDB_road_pos_type end;
        EXPECT_EQ(MDB_OK, MDB_road_pos_at_node(slot, node, &end));
        return maps.Route(0, start, 0, end, &cfg);
    };
    const struct {
        const char* label;
        std::uint32_t to, free;
        std::vector<std::uint32_t> path;
    } kRows[] = {
        {"no free distance: north at the first junction", 7, 0, {4, 7}},
        {"used up before the first junction", 7, 30, {4, 7}},
        {"straight over the first junction, round from the row's end", 6, 150, {4, 5, 8, 7, 6}},
        {"the end next to the first junction", 7, 150, {4, 7}},
        {"a free distance longer than the road", 6, 5000, {4, 5, 8, 7, 6}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.label);
        const routetest::RouteRun_t run = route(row.to, row.free);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(row.path, junctions(run));
        maps.ExpectChainOfLinks(run);
    }
}

TEST(RoadPositions, BearingTable)
{
    const MDB_position_type o{0x10000000, 0x10000000};
    const struct {
        std::int32_t dlat, dlon;
        int heading;
    } rows[] = {{1000, 0, 0}, {0, 1000, 64}, {-1000, 0, 128}, {0, -1000, 192}, {0, 0, 0}};
    for (const auto& r : rows) {
        const MDB_position_type p{o.lat + r.dlat, o.lon + r.dlon};
        const int got = MDB_bearing(&o, &p);
        // East and west shrink with the latitude's cosine, but stay east and west.
        EXPECT_LE(std::abs(got - r.heading) % 256, 1) << r.dlat << " " << r.dlon;
    }
}

} // namespace
