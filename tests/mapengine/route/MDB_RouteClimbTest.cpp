// How a side of the route search climbs to the next road level: the closed-record marks of its
// level row, the rule that lets it climb (ups seen over enough expansions, reach, memory in
// use), and the climb itself, which keeps the open states on the new level and a few lower
// ones near the best key. Worked through the level table's rows by hand; and routes that climb
// across map edges against Dijkstra.

#include "MDB_RouteMaps.h"

#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/queries/MDB_RouteCache.h"
#include "mapengine/queries/MDB_RouteSearch.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A search context over one map (whose nodes do not carry their level) with 10,000 closed
// records, `used` of them in use.
struct ClimbCtx_t {
    MDB_rte_cfg_type cfg;
    MDB_map_type map;
    MDB_rte_map_type slot;
    MDB_rte_map_type* table[1] = {&slot};
    MDB_search_ctx_type ctx;
    std::vector<MDB_open_key_type> heap;
    std::vector<MDB_open_rec_type> recs;

    explicit ClimbCtx_t(std::uint8_t levelTable, std::uint32_t used = 0)
    {
        cfg.level_table = levelTable;
        cfg.top_level = 4;
        cfg.climb_floor = 0;  // climbing at any distance
        cfg.climb_records = 0;  // shares of the whole room unless a case says otherwise
        map.nod.flags = 0;
        slot.map = &map;
        ctx.cfg = &cfg;
        ctx.maps = table;
        ctx.map_count = 1;
        ctx.closed_room = 10000;
        ctx.closed_count = used;
        ctx.side[0].best_estimate = ctx.side[1].best_estimate = 1000000;  // a far goal
    }
    MDB_search_side_type& Side() { return ctx.side[0]; }

    // Open states (key, level, start state) in heap order.
    void Open(const std::vector<double>& keys, const std::vector<int>& levels, std::vector<bool> start = {})
    {
        start.resize(keys.size(), false);
        heap.assign(keys.size(), MDB_open_key_type{});
        recs.assign(keys.size(), MDB_open_rec_type{});
        for (std::size_t i = 0; i < keys.size(); ++i) {
            heap[i] = MDB_open_key_type{keys[i], static_cast<std::uint32_t>(i), 0};
            recs[i].node = static_cast<std::uint32_t>(10 + i);
            recs[i].prev = start[i] ? MDB_NO_NODE : 1;
            recs[i].flags = static_cast<std::uint16_t>(levels[i]);
        }
        MDB_search_side_type& s = Side();
        s.heap = heap.data();
        s.recs = recs.data();
        s.heap_room = s.heap_count = s.recs_used = static_cast<std::uint32_t>(keys.size());
        s.seeds_open = static_cast<std::uint8_t>(std::count(start.begin(), start.end(), true));
    }
};

TEST(RouteClimb, ThresholdsFromTheLevelRow)
{
    struct Case_t {
        const char* label;
        std::uint8_t table, level;
        bool longRoute, widening;
        std::uint32_t mark1, mark2;
        std::uint8_t fastest = 1;
        std::uint32_t records = 0;  // climb_records
        std::uint32_t room = 10000;  // closed records
    };
    const Case_t cases[] = {
        // The time mode takes the shares of 4,000 records; the 6,000 beyond them count as free.
        {"time, shares of 4,000: 30 % and 2 %", 2, 0, false, false, 8800, 9920, 1, 4000},
        {"time, shares of 4,000, level 2", 2, 2, false, false, 7000, 9200, 1, 4000},
        {"time, more records than the room: the room", 2, 0, false, false, 7000, 9800, 1, 20000},
        {"distance: shares of the whole room", 2, 0, false, false, 7000, 9800, 0, 4000},
        // In a larger room the distance mode's second share is of 60,000 records (the side
        // climbs on its ups after as many states in any area), the first of the whole room.
        {"distance, room of 100,000: 30 % of it, 2 % of 60,000", 2, 0, false, false, 70000, 98800, 0, 4000, 100000},
        {"distance, room of 100,000, level 2: 75 % of it, 20 % of 60,000", 2, 2, false, false, 25000, 88000, 0, 4000, 100000},
        {"distance, room of exactly 60,000: shares of it", 2, 2, false, false, 15000, 48000, 0, 0, 60000},
        {"set 2, level 0: 30 % and 2 %", 2, 0, false, false, 7000, 9800},
        {"set 2, level 2: 75 % and 20 %", 2, 2, false, false, 2500, 8000},
        {"long: the first share times 77/128", 2, 0, true, false, 8200, 9800},
        {"long, level 3: as it is", 2, 3, true, false, 1500, 6000},
        {"widening, level 0: a quarter, no second", 2, 0, false, true, 9300, 10000},
        {"widening, level 1: a half, no second", 2, 1, false, true, 7000, 10000},
        {"widening, level 2: as it is", 2, 2, false, true, 2500, 8000},
        {"set 0, level 4: 60 % and 20 %", 0, 4, false, false, 4000, 8000},
        {"level 5: no row", 2, 5, false, false, 0, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        ClimbCtx_t t(c.table);
        t.cfg.low_level_widening = c.widening ? 1 : 0;
        t.cfg.fastest = c.fastest;
        t.cfg.climb_records = c.records;
        t.ctx.closed_room = c.room;
        t.ctx.initial_estimate = c.longRoute ? 250001 : 250000;
        t.Side().level = c.level;
        MDB_side_thresholds(&t.ctx, 0);
        EXPECT_EQ(c.mark1, t.Side().free_mark1);
        EXPECT_EQ(c.mark2, t.Side().free_mark2);
    }
}

TEST(RouteClimb, MayClimbOnUpsReachAndMemory)
{
    // Row set 2, level 0: pairs (1, 15) (2, 7) (4, 0), 2000 m; marks 7000 and 9800 free.
    struct Case_t {
        const char* label;
        std::uint16_t ups, away;
        std::uint8_t runs[3];
        std::uint32_t reach, used;
        std::uint8_t level;
        bool climbs;
        std::uint32_t goal = 1000000;  // metres from the side's nearest state to its goal
        std::uint32_t floor = 0;       // the climb floor (0: climbing at any distance)
        std::uint8_t fastest = 1;
        std::uint8_t otherLevel = 0;   // the other side's level
        std::uint32_t room = 10000;    // closed records
        std::uint32_t chain = 0;       // nodes the side passed along chains without states
    };
    const Case_t cases[] = {
        {"four ups, far enough, 2 % in use", 4, 0, {0, 0, 0}, 2000, 200, 0, true},
        {"less than 2 % in use", 4, 0, {0, 0, 0}, 2000, 199, 0, false},
        {"not far enough", 4, 0, {0, 0, 0}, 1999, 200, 0, false},
        {"an up away on a one-way does not count", 4, 1, {0, 0, 0}, 2000, 200, 0, false},
        {"two ups over 7 expansions", 2, 0, {0, 7, 0}, 2000, 200, 0, true},
        {"two ups over 6 expansions", 2, 0, {0, 6, 0}, 2000, 200, 0, false},
        {"one up over 15 expansions", 1, 0, {15, 0, 0}, 2000, 200, 0, true},
        {"memory: one up over 4 expansions, 30 % in use", 1, 0, {4, 0, 0}, 0, 3001, 0, true},
        {"memory: just under 30 %", 1, 0, {4, 0, 0}, 0, 3000, 0, false},
        {"memory: one up over 3 expansions", 1, 0, {3, 0, 0}, 0, 3001, 0, false},
        {"memory: the second count seen once", 1, 0, {0, 1, 0}, 0, 3001, 0, true},
        {"memory: no up", 0, 0, {4, 1, 0}, 0, 9000, 0, false},
        {"at the top level", 4, 0, {0, 0, 0}, 2000, 200, 4, false},
        // The side's own goal does not hold it back (the climb floor judges the whole trip):
        // near its goal a side climbs by the same rules, on ups and on memory.
        {"goal 20 km away", 4, 0, {0, 0, 0}, 2000, 200, 0, true, 20000, 30000},
        {"goal just under 20 km away", 4, 0, {0, 0, 0}, 2000, 200, 0, true, 19999, 30000},
        {"floor 0: climbing at any distance", 4, 0, {0, 0, 0}, 2000, 200, 0, true, 19999, 0},
        {"goal near, memory: 30 % in use", 1, 0, {4, 0, 0}, 0, 3001, 0, true, 5000, 30000},
        {"goal near, memory: just under 30 %", 1, 0, {4, 0, 0}, 0, 3000, 0, false, 5000, 30000},
        {"goal near, pool nearly full", 1, 0, {4, 0, 0}, 0, 8751, 0, true, 5000, 30000},
        {"level 1, goal 40 km away", 8, 0, {0, 0, 0}, 20000, 2000, 1, true, 40000, 30000},
        {"level 1, goal 50 km away", 8, 0, {0, 0, 0}, 20000, 2000, 1, true, 50000, 30000},
        {"level 1, not far enough", 8, 0, {0, 0, 0}, 19999, 2000, 1, false, 50000, 30000},
        // In the distance mode a side is forced up only once 3 % of the area, and at least
        // 2,000 records, are left while the other side is higher already; its ups and reach
        // still climb.
        {"distance, other side higher: 30 % in use", 1, 0, {4, 0, 0}, 0, 3001, 0, false, 1000000, 0, 0, 1},
        {"distance, other side higher: 2000 free", 1, 0, {4, 0, 0}, 0, 8000, 0, false, 1000000, 0, 0, 1},
        {"distance, other side higher: 1999 free", 1, 0, {4, 0, 0}, 0, 8001, 0, true, 1000000, 0, 0, 1},
        {"distance, other side higher: ups and reach", 4, 0, {0, 0, 0}, 2000, 200, 0, true, 1000000, 0, 0, 1},
        {"distance, both on level 0: 30 % in use", 1, 0, {4, 0, 0}, 0, 3001, 0, true, 1000000, 0, 0, 0},
        {"time, other side higher: 30 % in use", 1, 0, {4, 0, 0}, 0, 3001, 0, true, 1000000, 0, 1, 1},
        {"distance, other side higher, large area: 3000 free", 1, 0, {4, 0, 0}, 0, 97000, 0, false, 1000000, 0, 0, 1, 100000},
        {"distance, other side higher, large area: 2999 free", 1, 0, {4, 0, 0}, 0, 97001, 0, true, 1000000, 0, 0, 1, 100000},
        // Onto the top level (4) while the other side is there, the distance mode lets a side
        // climb only on the same memory mark, not on its ups and reach.
        {"distance, other side on the top level: ups and reach", 4, 0, {25, 10, 0}, 300000, 4000, 3, false, 1000000, 0, 0, 4},
        {"distance, other side on the top level: 1999 free", 1, 0, {0, 0, 0}, 0, 8001, 3, true, 1000000, 0, 0, 4},
        {"distance, other side on the top level: 1999 free, no up", 0, 0, {0, 0, 0}, 0, 8001, 3, false, 1000000, 0, 0, 4},
        {"distance, both on level 3: ups and reach", 4, 0, {25, 10, 0}, 300000, 4000, 3, true, 1000000, 0, 0, 3},
        {"time, other side on the top level: ups and reach", 4, 0, {25, 10, 0}, 300000, 4000, 3, true, 1000000, 0, 1, 4},
        // In the time mode the nodes passed along chains count as records in use; the distance
        // mode climbs by its records alone.
        {"time, memory: 3000 in use and a node along a chain", 1, 0, {4, 0, 0}, 0, 3000, 0, true, 1000000, 0, 1, 0, 10000, 1},
        {"time, memory: 1000 in use and 2001 nodes along chains", 1, 0, {4, 0, 0}, 0, 1000, 0, true, 1000000, 0, 1, 0, 10000, 2001},
        {"time, memory: 1000 in use and 2000 nodes along chains", 1, 0, {4, 0, 0}, 0, 1000, 0, false, 1000000, 0, 1, 0, 10000, 2000},
        {"time, level 3: 1000 in use and 7501 nodes along chains", 1, 0, {0, 1, 0}, 0, 1000, 3, true, 1000000, 0, 1, 3, 10000, 7501},
        {"time, level 3: 1000 in use and 7500 nodes along chains", 1, 0, {0, 1, 0}, 0, 1000, 3, false, 1000000, 0, 1, 3, 10000, 7500},
        {"distance, level 3: 1000 in use and 9000 nodes along chains", 1, 0, {0, 1, 0}, 0, 1000, 3, false, 1000000, 0, 0, 3, 10000, 9000},
        {"distance, level 3: 8501 in use", 1, 0, {0, 1, 0}, 0, 8501, 3, true, 1000000, 0, 0, 3, 10000, 0},
        {"distance, other side on the top level: 2000 free, nodes along chains", 1, 0, {0, 0, 0}, 0, 8000, 3, false, 1000000, 0, 0, 4, 10000, 5000},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        ClimbCtx_t t(2, c.used);
        t.ctx.closed_room = c.room;
        t.cfg.fastest = c.fastest;
        t.ctx.side[1].level = c.otherLevel;
        MDB_search_side_type& s = t.Side();
        s.level = c.level;
        MDB_side_thresholds(&t.ctx, 0);
        s.ups = c.ups;
        s.ups_away = c.away;
        std::copy_n(c.runs, 3, s.up_runs);
        s.reach = c.reach;
        s.chain_nodes = c.chain;
        s.best_estimate = c.goal;
        t.cfg.climb_floor = c.floor;
        t.ctx.initial_estimate = 1000000;
        EXPECT_EQ(c.climbs, MDB_side_may_climb(&t.ctx, 0));
    }
}

TEST(RouteClimb, ClimbKeepsTheNewLevelAndAFewLowerStates)
{
    struct Case_t {
        const char* label;
        std::uint8_t table;
        bool widening;
        bool levelledMaps;
        std::vector<double> keys;
        std::vector<int> levels;
        std::vector<bool> start;
        std::vector<double> kept;  // in key order
        std::uint8_t seedsLeft;
    };
    const Case_t cases[] = {
        // Set 0, level 0: keep 1 within 16/256 of the best key (100 -> 106.25).
        {"set 0: one lower state near the best", 0, false, false, {100, 101, 110, 200, 300}, {0, 0, 1, 0, 1}, {}, {100, 110, 300}, 0},
        {"set 0: a lower state beyond the slack goes", 0, false, false, {100, 107, 110}, {1, 0, 0}, {}, {100}, 0},
        // Set 2, level 0: keep 10 within 32/256 (100 -> 112.5); widening starts the count at 5.
        {"set 2: up to ten lower states", 2, false, false, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 113},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 111}, 0},
        {"set 2, widening: five", 2, true, false, {100, 101, 102, 103, 104, 105, 106, 120}, {0, 0, 0, 0, 0, 0, 0, 1}, {},
         {100, 101, 102, 103, 104, 120}, 0},
        {"maps whose nodes carry their level: none", 2, false, true, {100, 101, 130}, {0, 0, 1}, {}, {130}, 0},
        {"a start state below the level goes like any other", 0, false, false, {100, 101, 102}, {0, 0, 1}, {false, true, false},
         {100, 102}, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        ClimbCtx_t t(c.table);
        t.cfg.low_level_widening = c.widening ? 1 : 0;
        if (c.levelledMaps) t.map.nod.flags = 0x200;
        t.Open(c.keys, c.levels, c.start);
        MDB_search_side_type& s = t.Side();
        s.ups = 3;
        s.ups_away = 1;
        s.up_runs[0] = 9;
        s.below_other = 5;
        MDB_climb_level(&t.ctx, 0);
        EXPECT_EQ(1, s.level);
        EXPECT_EQ(0u, s.ups + s.ups_away + s.up_runs[0] + s.below_other) << "the counts start again";
        ASSERT_EQ(c.kept.size(), s.heap_count);
        std::vector<double> now;
        for (std::uint32_t i = 0; i < s.heap_count; ++i) {
            now.push_back(s.heap[i].key);
            if (i > 0) EXPECT_LE(s.heap[MDB_open_heap_parent(i)].key, s.heap[i].key) << "heap order at " << i;
        }
        std::sort(now.begin(), now.end());
        EXPECT_EQ(c.kept, now);
        EXPECT_EQ(c.seedsLeft, s.seeds_open);
        // The records of the states that went are free again.
        std::uint32_t freed = 0;
        for (std::uint32_t r = s.free_rec; r != MDB_NO_INDEX && freed <= c.keys.size(); r = s.recs[r].node) ++freed;
        EXPECT_EQ(c.keys.size() - c.kept.size(), freed);
    }
}

// Over maps whose nodes carry their level, a climbing side reads the level of each lower state's
// node: a state that reached a node on a higher road is kept, the others go.
TEST(RouteClimb, LevelledMapsJudgeStatesByTheirNodesLevel)
{
    // A level-1 road 0-1-2, level-0 roads 3-4-5 and 1-4.
    support::RoadNetwork_t net;
    for (std::int32_t i = 0; i < 6; ++i) net.junctions.push_back({2300000 + (i / 3) * 200, 400000 + (i % 3) * 200});
    support::RnRoad_t main;
    main.junctions = {0, 1, 2};
    main.level = 1;
    support::RnRoad_t side;
    side.junctions = {3, 4, 5};
    support::RnRoad_t cross;
    cross.junctions = {1, 4};
    net.roads = {main, side, cross};
    routetest::RouteMaps_t maps(net, support::RnOptions_t{}, false);
    std::size_t m = 0;
    std::int32_t id[6];
    for (std::uint32_t j = 0; j < 6; ++j) ASSERT_TRUE(maps.NodeOf(j, &m, &id[j])) << j;

    for (const bool levelled : {true, false}) {
        SCOPED_TRACE(levelled ? "levelled" : "not levelled");
        ClimbCtx_t t(0);  // set 0, level 0: keep 1 within 16/256
        t.table[0] = &maps.Map(0).slot;
        const std::uint32_t flags = maps.Map(0).map.nod.flags;
        if (levelled) maps.Map(0).map.nod.flags |= 0x200;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&t.ctx.cost, &t.cfg, 0x7FFFFFFF));
        t.Open({100, 101, 102, 103}, {0, 0, 0, 0});
        const std::uint32_t nodes[4] = {3, 0, 4, 2};
        for (int i = 0; i < 4; ++i) t.recs[static_cast<std::size_t>(i)].node = static_cast<std::uint32_t>(id[nodes[i]]);
        MDB_climb_level(&t.ctx, 0);
        maps.Map(0).map.nod.flags = flags;
        std::vector<double> kept;
        for (std::uint32_t i = 0; i < t.Side().heap_count; ++i) kept.push_back(t.Side().heap[i].key);
        std::sort(kept.begin(), kept.end());
        // Levelled: the states at nodes 0 and 2 (on the main road); else the one lower state
        // within the slack.
        EXPECT_EQ(levelled ? std::vector<double>({101, 103}) : std::vector<double>({100}), kept);
    }
}

// A generated country of townsX x townsY towns of streets x streets streets.
support::CountryOptions_t ClimbCountry(std::uint32_t townsX, std::uint32_t townsY, std::uint32_t streets)
{
    support::CountryOptions_t country;
    country.townsX = townsX;
    country.townsY = townsY;
    country.streets = streets;
    return country;
}

// Dijkstra over the network at the engine's link times of the configuration.
support::RouteReference_t ClimbTimeReference(const support::RoadNetwork_t& net, const MDB_rte_cfg_type& cfg)
{
    auto ctx = std::make_shared<MDB_route_ctx_type>();
    EXPECT_EQ(MDB_OK, MDB_route_cost_setup(ctx.get(), &cfg, 0x80000000u));
    support::RefOptions_t options;
    options.cost = [ctx](const support::RnRoad_t& road, std::uint32_t metres) {
        return double(MDB_link_time(ctx.get(), metres, road.roadClass, road.speed, false));
    };
    return support::RouteReference_t(net, options);
}

// A route that climbs while it crosses map edges: the step to the same node in the next map
// leaves a state on the level of the road it came by, so a climb keeps the states that have
// just crossed an edge on a main road or a motorway. (When that step counted as level 0, a
// climb dropped them and the route kept off the main roads beyond the edge: here 48 of the 64
// routes were slower, up to +47 %.) Fastest routes across two rows of towns cut into four
// maps, against Dijkstra.
TEST(RouteClimb, StatesThatCrossAMapEdgeKeepTheirRoadsLevel)
{
    const support::CountryOptions_t country = ClimbCountry(8, 2, 6);
    const support::RoadNetwork_t net = support::GeneratedCountry(country);
    support::RnOptions_t cut;
    cut.columns = 4;
    routetest::RouteMaps_t maps(net, cut, false);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.fastest = 1;
    cfg.top_level = 4;
    cfg.level_table = 0;
    cfg.climb_floor = 0;  // climbing at any distance
    const support::RouteReference_t reference = ClimbTimeReference(net, cfg);
    // From the corners of the westernmost towns to the corners of the easternmost ones.
    const std::uint32_t s = country.streets, perTown = s * s;
    const std::uint32_t corners[4] = {0, s - 1, perTown - s, perTown - 1};
    unsigned climbed = 0;
    for (const std::uint32_t fromTown : {0u, 8u})
        for (const std::uint32_t toTown : {7u, 15u})
            for (const std::uint32_t a : corners)
                for (const std::uint32_t b : corners) {
                    const std::uint32_t from = fromTown * perTown + a, to = toTown * perTown + b;
                    SCOPED_TRACE(testing::Message() << from << " -> " << to);
                    const support::RefRoute_t ref = reference.Route(from, to);
                    ASSERT_TRUE(ref.found);
                    const routetest::RouteRun_t run = maps.RouteJunctions(from, to, &cfg);
                    ASSERT_EQ(MDB_OK, run.status);
                    EXPECT_LE(run.cost, std::lround(ref.cost * 1.01));
                    if (run.stats.top_level >= 2) ++climbed;
                }
    EXPECT_GT(climbed, 0u) << "routes that climbed";
}

// In the time mode a side climbs after as many settled records in any work buffer: the level
// table's memory shares are of climb_records records, not of the room. (As shares of the room a
// search in a larger buffer climbed later and settled more states: a 4 MB buffer took three
// times the states of a 512 KB one on a country of a million junctions.) The same fastest
// routes over a country of 8 x 8 towns in a 256 KB and a 1 MB buffer, climbing and near the
// optimum by Dijkstra.
TEST(RouteClimb, TimeModeClimbsAfterTheSameStatesInAnyBuffer)
{
    const support::CountryOptions_t country = ClimbCountry(8, 8, 8);
    const support::RoadNetwork_t net = support::GeneratedCountry(country);
    support::RnOptions_t cut;
    cut.columns = 2;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    cfg.climb_floor = 0;  // climbing at any distance
    cfg.climb_records = 600;
    const support::RouteReference_t reference = ClimbTimeReference(net, cfg);
    const std::uint32_t s = country.streets, perTown = s * s;
    unsigned climbed = 0;
    for (const auto& [fromTown, toTown] : {std::pair{0u, 63u}, {7u, 56u}, {0u, 7u}, {8u, 47u}, {3u, 60u}})
        for (const std::uint32_t a : {0u, perTown - 1}) {
            const std::uint32_t from = fromTown * perTown + a, to = toTown * perTown + (perTown - 1 - a);
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            const routetest::RouteRun_t small = maps.RouteJunctions(from, to, &cfg, 256u << 10);
            const routetest::RouteRun_t large = maps.RouteJunctions(from, to, &cfg, 1u << 20);
            ASSERT_EQ(MDB_OK, small.status);
            ASSERT_EQ(MDB_OK, large.status);
            EXPECT_EQ(small.stats.settled, large.stats.settled);
            EXPECT_EQ(small.cost, large.cost);
            EXPECT_EQ(small.steps.size(), large.steps.size());
            const support::RefRoute_t ref = reference.Route(from, to);
            ASSERT_TRUE(ref.found);
            EXPECT_LE(large.cost, std::lround(ref.cost * 1.01));
            if (large.stats.top_level >= 3) ++climbed;
        }
    EXPECT_GT(climbed, 5u) << "routes that climbed";
}

// In the distance mode a side does not climb onto the top level while the other side is on it
// already: the top level's network is too sparse for the shortest way, and a route with both
// of its ends on it keeps to it over the middle. With one side held on the level below (until
// the area runs short), the route comes down from the top level wherever the shortest way
// does. Long shortest routes over a country of 8 x 64 towns with a motorway on every fourth row
// and column of towns, in a 192 KB work area, against Dijkstra: each climbs onto the motorways
// (row set 0: both sides reach its level-3 distance). (The area was 256 KB while each node along
// a main road took a record: going along those chains without states, fewer of these routes
// fill it and climb.) (When both sides climbed onto them, 18 of
// these 32 routes were more than 1 % longer than the shortest, up to +6.3 %; now the worst is
// +0.84 %.)
TEST(RouteClimb, DistanceModeKeepsOneSideBelowTheTopLevel)
{
    support::CountryOptions_t country = ClimbCountry(8, 64, 6);
    country.motorwayEvery = 4;
    const support::RoadNetwork_t net = support::GeneratedCountry(country);
    support::RnOptions_t cut;
    cut.columns = 2;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.top_level = 4;
    cfg.level_table = 0;
    cfg.climb_floor = 0;  // climbing at any distance
    const support::RouteReference_t reference(net, support::RefOptions_t{});
    // From a street corner of each town of the southernmost row to one in every second town of
    // the northernmost row.
    const std::uint32_t s = country.streets, perTown = s * s;
    unsigned onTop = 0;
    for (std::uint32_t fromTown = 0; fromTown < 8; ++fromTown)
        for (std::uint32_t toTown = 63 * 8 + 1; toTown < 64 * 8; toTown += 2) {
            const std::uint32_t from = fromTown * perTown + s + 1, to = toTown * perTown + perTown - s - 2;
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            const support::RefRoute_t ref = reference.Route(from, to);
            ASSERT_TRUE(ref.found);
            const routetest::RouteRun_t run = maps.RouteJunctions(from, to, &cfg, 192u << 10);
            ASSERT_EQ(MDB_OK, run.status);
            EXPECT_LE(run.cost, std::lround(ref.cost * 1.01));
            EXPECT_GE(run.cost, std::lround(ref.cost)) << "a route shorter than the shortest";
            if (run.stats.top_level >= 4) ++onTop;
        }
    EXPECT_GT(onTop, 24u) << "routes that climbed onto the motorways";
}

} // namespace

// On the main roads' level a side goes along the chains of main-road links between two
// junctions of that level (the nodes between where only side streets join) without a state at
// each node, and the route's legs take those nodes from the map again. Long shortest routes
// over a country of 8 x 8 towns cut into four maps, in a 256 KB work area so that both sides
// climb onto the main roads, against Dijkstra: the cost is the shortest one (within the
// climbing's 1 %), every step is a link of its map, and the legs add up to the cost (a leg
// left out along a chain would make the route shorter than what it cost).
TEST(RouteClimb, MainRoadChainsKeepEveryNodeOfTheRoute)
{
    support::CountryOptions_t country = ClimbCountry(8, 8, 10);
    country.motorwayEvery = 4;
    const support::RoadNetwork_t net = support::GeneratedCountry(country);
    support::RnOptions_t cut;
    cut.columns = 2;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    const std::uint32_t s = country.streets, perTown = s * s;
    for (const std::uint8_t fastest : {0, 1}) {
        SCOPED_TRACE(fastest ? "fastest" : "shortest");
        MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
        cfg.fastest = fastest;
        cfg.top_level = 4;
        cfg.level_table = 0;
        cfg.climb_floor = 0;  // climbing at any distance
        const support::RouteReference_t reference =
            fastest ? ClimbTimeReference(net, cfg) : support::RouteReference_t(net, support::RefOptions_t{});
        unsigned onMainRoads = 0;
        for (const auto& [fromTown, toTown] : {std::pair{0u, 63u}, {7u, 56u}, {0u, 7u}, {8u, 47u}, {3u, 60u}, {57u, 6u}, {16u, 23u}})
            for (const std::uint32_t a : {s + 1, perTown - s - 2, perTown / 2 + 2}) {
                const std::uint32_t from = fromTown * perTown + a, to = toTown * perTown + (perTown - 1 - a);
                SCOPED_TRACE(testing::Message() << from << " -> " << to);
                const support::RefRoute_t ref = reference.Route(from, to);
                ASSERT_TRUE(ref.found);
                const routetest::RouteRun_t run = maps.RouteJunctions(from, to, &cfg, 256u << 10);
                ASSERT_EQ(MDB_OK, run.status);
                EXPECT_LE(run.cost, std::lround(ref.cost * 1.01));
                if (!fastest) {
                    EXPECT_GE(run.cost, std::lround(ref.cost)) << "a route shorter than the shortest";
                    EXPECT_EQ(run.cost, run.length) << "the legs against the cost";
                } else {
                    EXPECT_LE(run.length, ref.metres * 1.3) << "the legs against the fastest route's metres";
                    EXPECT_GE(run.length, ref.metres * 0.7) << "the legs against the fastest route's metres";
                }
                maps.ExpectChainOfLinks(run);
                if (run.stats.top_level >= 3) ++onMainRoads;
            }
        EXPECT_GT(onMainRoads, 10u) << "routes that climbed onto the main roads";
    }
}

// Decoded nodes kept across the calculations: a chain walked by one route notes beside each of
// its links where the next node is kept, and later routes read the chain's nodes from there.
// The routes of the country above, twice over through one kept cache (the second time every
// chain is known), in both modes, are byte for byte those of calculations of their own.
TEST(RouteClimb, MainRoadChainsThroughAKeptCacheAsOnTheirOwn)
{
    support::CountryOptions_t country = ClimbCountry(8, 8, 10);
    country.motorwayEvery = 4;
    const support::RoadNetwork_t net = support::GeneratedCountry(country);
    support::RnOptions_t cut;
    cut.columns = 2;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    MDB_route_cache_type* cache = MDB_route_cache_new(std::size_t{64} << 20);
    ASSERT_NE(nullptr, cache);
    const std::uint32_t s = country.streets, perTown = s * s;
    unsigned onMainRoads = 0;
    for (int round = 0; round < 2; ++round)
        for (const std::uint8_t fastest : {0, 1}) {
            MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
            cfg.fastest = fastest;
            cfg.top_level = 4;
            cfg.level_table = 0;
            cfg.climb_floor = 0;
            for (const auto& [fromTown, toTown] : {std::pair{0u, 63u}, {7u, 56u}, {8u, 47u}, {57u, 6u}, {63u, 0u}})
                for (const std::uint32_t a : {s + 1, perTown / 2 + 2}) {
                    const std::uint32_t from = fromTown * perTown + a, to = toTown * perTown + (perTown - 1 - a);
                    SCOPED_TRACE(testing::Message() << (fastest ? "fastest " : "shortest ") << from << " -> " << to << ", round " << round);
                    maps.cache = nullptr;
                    const routetest::RouteRun_t own = maps.RouteJunctions(from, to, &cfg, 256u << 10);
                    maps.cache = cache;
                    const routetest::RouteRun_t kept = maps.RouteJunctions(from, to, &cfg, 256u << 10);
                    maps.cache = nullptr;
                    ASSERT_EQ(MDB_OK, own.status);
                    ASSERT_EQ(MDB_OK, kept.status);
                    EXPECT_EQ(own.cost, kept.cost);
                    EXPECT_EQ(own.block, kept.block);
                    if (own.stats.top_level >= 3) ++onMainRoads;
                }
        }
    MDB_route_cache_free(cache);
    EXPECT_GT(onMainRoads, 8u) << "routes that went along the main roads";
}

// A node cache at its budget keeps what the searches use, not only what came last: one route
// asked between others, each of them filling a good part of the cache, decodes no more nodes
// than when nothing was ever dropped (its nodes were read again, so they stay when room is
// made), the routes in between make room several times, and every route through the cache is
// the one calculated alone, within the budget.
TEST(RouteClimb, ACacheAtItsBudgetKeepsTheNodesRoutesReadAgain)
{
    support::CountryOptions_t country = ClimbCountry(8, 8, 10);
    country.motorwayEvery = 4;
    const support::RoadNetwork_t net = support::GeneratedCountry(country);
    support::RnOptions_t cut;
    cut.columns = 2;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.top_level = 4;
    cfg.level_table = 0;
    cfg.climb_floor = 0;
    const std::uint32_t s = country.streets, perTown = s * s;
    const auto junction = [&](std::uint32_t town, std::uint32_t at) { return town * perTown + at; };
    const std::pair<std::uint32_t, std::uint32_t> asked{junction(0, 0), junction(0, perTown - 1)};
    // The others: across towns away from the asked route's, corner to corner.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> others;
    for (std::uint32_t y = 0; y < country.townsY; ++y)
        for (std::uint32_t x = 0; x < country.townsX; ++x)
            if (x + y >= 3) others.push_back({junction(y * country.townsX + x, 0), junction(y * country.townsX + x, perTown - 1)});
    // What each route keeps in a cache of its own.
    std::size_t most = 0;
    for (std::size_t i = 0; i <= others.size(); ++i) {
        const auto [from, to] = i == 0 ? asked : others[i - 1];
        MDB_route_cache_type* alone = MDB_route_cache_new(std::size_t{256} << 20);
        ASSERT_NE(nullptr, alone);
        maps.cache = alone;
        ASSERT_EQ(MDB_OK, maps.RouteJunctions(from, to, &cfg, 256u << 10).status);
        maps.cache = nullptr;
        most = std::max(most, alone->bytes);
        MDB_route_cache_free(alone);
    }
    ASSERT_GT(most, std::size_t{10000});
    // Half the nodes' share holds any one route with room to spare, the whole share not all.
    const std::size_t budget = most * 4 * 8 / 7;
    MDB_route_cache_type* cache = MDB_route_cache_new(budget);
    ASSERT_NE(nullptr, cache);
    // The asked route twice, then each of the others followed by the asked route.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> turns{asked, asked};
    for (const auto& other : others) {
        turns.push_back(other);
        turns.push_back(asked);
    }
    std::uint64_t decodedKept = 0;  // by the asked route's second run, all it read kept
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const auto [from, to] = turns[i];
        SCOPED_TRACE(testing::Message() << from << " -> " << to << ", turn " << i);
        maps.cache = nullptr;
        const routetest::RouteRun_t own = maps.RouteJunctions(from, to, &cfg, 256u << 10);
        maps.cache = cache;
        MDB_route_probe_type probe;
        MDB_route_probe_set(&probe);
        const routetest::RouteRun_t kept = maps.RouteJunctions(from, to, &cfg, 256u << 10);
        MDB_route_probe_set(nullptr);
        maps.cache = nullptr;
        ASSERT_EQ(MDB_OK, own.status);
        ASSERT_EQ(MDB_OK, kept.status);
        EXPECT_EQ(own.cost, kept.cost);
        EXPECT_EQ(own.stats.settled, kept.stats.settled);
        EXPECT_EQ(own.block, kept.block);
        EXPECT_LE(cache->bytes, cache->nodeBudget());
        if (i == 1) decodedKept = probe.nodes_decoded;
        if (i > 1 && i % 2 == 1) EXPECT_LE(probe.nodes_decoded, decodedKept) << "the asked route's nodes were dropped";
    }
    EXPECT_GE(cache->epoch, 3u) << "the routes between made room so often";
    MDB_route_cache_free(cache);
}
