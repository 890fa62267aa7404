// What the route search tells its progress callback (the events of every state, meeting and
// map crossing, and the progress), the open states it gives up when their room is full, and the
// turns of its two sides, which leave an exact search exact.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_RouteSearch.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

namespace {

using routetest::PlainDistanceCfg;
using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// columns x rows junctions 40 units apart, a road along every row and every column, every
// third one-way, the roads of every third row and column on level `high`.
RoadNetwork_t EventsGrid(std::uint32_t columns, std::uint32_t rows, std::uint8_t high = 0)
{
    RoadNetwork_t net;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 40, 400000 + static_cast<std::int32_t>(c) * 40});
    for (std::uint32_t k = 0; k < rows + columns; ++k) {
        RnRoad_t road;
        const bool row = k < rows;
        const std::uint32_t n = row ? columns : rows;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(row ? k * columns + i : i * columns + (k - rows));
        for (std::uint32_t i = 0; i + 1 < n; ++i) road.lengths.push_back(100 + (7 * i + 13 * k) % 60);
        road.oneWay = k % 3 == 1;
        road.level = k % 3 == 0 ? high : 0;
        net.roads.push_back(road);
    }
    return net;
}

// What a callback heard.
struct EventsHeard_t {
    std::array<std::uint32_t, 8> kinds{};
    std::set<std::uint32_t> mapIds;  // of every node described
    std::vector<std::uint32_t> deadEndMaps;
    int lastPercent = -1;
    bool percentFell = false;
    bool nodeless = false;  // an event without its node
    int stopAt = -1;        // answer false at the first event of this kind
};

bool EventsListen(int kind, const MDB_step_report_type* node, const MDB_step_report_type* entry, int percent, std::uintptr_t data)
{
    auto* h = reinterpret_cast<EventsHeard_t*>(data);
    if (kind < 0 || kind > 7) return false;
    ++h->kinds[static_cast<std::size_t>(kind)];
    if (kind == MDB_ROUTE_EVENT_PROGRESS) {
        if (node || entry) h->nodeless = true;  // (progress comes without nodes)
        if (percent < h->lastPercent) h->percentFell = true;
        h->lastPercent = percent;
    } else if (!node || !entry || node->map_id == 0) {
        h->nodeless = true;
    } else {
        h->mapIds.insert(node->map_id);
        if (kind == MDB_ROUTE_EVENT_DEAD_END) h->deadEndMaps.push_back(node->map_id);
    }
    return kind != h->stopAt;
}

TEST(RouteSearchEvents, ReportsMatchTheSearch)
{
    const RoadNetwork_t net = EventsGrid(8, 8, 1);
    RnOptions_t o;
    o.columns = 2;
    o.rows = 2;
    RouteMaps_t maps(net, o, false);
    ASSERT_EQ(4u, maps.Count());
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < maps.Count(); ++i) ids.insert(maps.Map(i).slot.map_id);

    for (const std::uint8_t top : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "top level " << int{top});
        MDB_rte_cfg_type cfg = PlainDistanceCfg();
        cfg.top_level = top;
        cfg.climb_floor = 0;  // climbing at any distance
        const RouteRun_t quietRun = maps.RouteJunctions(0, 63, &cfg);
        ASSERT_EQ(MDB_OK, quietRun.status);

        EventsHeard_t heard;
        maps.progress = EventsListen;
        maps.progressData = reinterpret_cast<std::uintptr_t>(&heard);
        cfg.quiet = 0;
        const RouteRun_t run = maps.RouteJunctions(0, 63, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(quietRun.cost, run.cost) << "listening changes nothing";
        EXPECT_EQ(quietRun.stats.settled, run.stats.settled);
        EXPECT_EQ(run.stats.settled, heard.kinds[MDB_ROUTE_EVENT_SETTLED]);
        EXPECT_EQ(run.stats.meetings, heard.kinds[MDB_ROUTE_EVENT_MEETING]);
        EXPECT_GE(heard.kinds[MDB_ROUTE_EVENT_OPENED], heard.kinds[MDB_ROUTE_EVENT_SETTLED]);
        EXPECT_GT(heard.kinds[MDB_ROUTE_EVENT_CROSSED], 0u) << "the route runs through all four maps";
        EXPECT_EQ(0u, heard.kinds[MDB_ROUTE_EVENT_DEAD_END]);
        EXPECT_EQ(0u, heard.kinds[MDB_ROUTE_EVENT_EVICTED]);
        if (top == 0) {
            EXPECT_EQ(0u, heard.kinds[MDB_ROUTE_EVENT_CLIMBED]);
        } else {
            EXPECT_GT(heard.kinds[MDB_ROUTE_EVENT_CLIMBED], 0u) << "states reached on the higher roads";
        }
        // Progress at every step (and once more at the end), never falling, 100 at the end.
        EXPECT_GE(heard.kinds[MDB_ROUTE_EVENT_PROGRESS], heard.kinds[MDB_ROUTE_EVENT_SETTLED]);
        EXPECT_FALSE(heard.percentFell);
        EXPECT_EQ(100, heard.lastPercent);
        EXPECT_FALSE(heard.nodeless);
        for (std::uint32_t id : heard.mapIds) EXPECT_TRUE(ids.count(id)) << id;

        // Quiet: the progress alone.
        EventsHeard_t progressOnly;
        maps.progressData = reinterpret_cast<std::uintptr_t>(&progressOnly);
        cfg.quiet = 1;
        ASSERT_EQ(MDB_OK, maps.RouteJunctions(0, 63, &cfg).status);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(0u, progressOnly.kinds[static_cast<std::size_t>(k)]) << k;
        EXPECT_GT(progressOnly.kinds[MDB_ROUTE_EVENT_PROGRESS], 0u);
        maps.progress = nullptr;
    }
}

// A boundary node whose neighbouring map is not part of the calculation is a dead end.
TEST(RouteSearchEvents, CrossingWithoutContinuation)
{
    const RoadNetwork_t net = EventsGrid(9, 3);
    RnOptions_t o;
    o.columns = 3;
    RouteMaps_t maps(net, o, false);
    ASSERT_EQ(3u, maps.Count());
    maps.handed = {true, true, false};
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.quiet = 0;
    EventsHeard_t heard;
    maps.progress = EventsListen;
    maps.progressData = reinterpret_cast<std::uintptr_t>(&heard);
    // From the first map to the middle one's east column.
    for (const std::uint32_t to : {5u, 14u, 23u}) ASSERT_EQ(MDB_OK, maps.RouteJunctions(0, to, &cfg).status) << to;
    EXPECT_GT(heard.kinds[MDB_ROUTE_EVENT_CROSSED], 0u);
    ASSERT_GT(heard.kinds[MDB_ROUTE_EVENT_DEAD_END], 0u) << "the middle map's east edge leads nowhere";
    for (std::uint32_t id : heard.deadEndMaps) EXPECT_EQ(maps.Map(1).slot.map_id, id);
}

// The probe a profiler samples sees the search the callback hears: every state settled, every
// state put into the open states (and the first operation of the trace is the search's start),
// and the part of the loop is "none" once the search is done.
TEST(RouteSearchEvents, TheProbeCountsWhatTheEventsReport)
{
    const RoadNetwork_t net = EventsGrid(12, 12);
    RnOptions_t o;
    o.columns = 2;
    RouteMaps_t maps(net, o, false);
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.quiet = 0;
    maps.progress = EventsListen;
    EventsHeard_t heard;
    maps.progressData = reinterpret_cast<std::uintptr_t>(&heard);
    std::vector<MDB_route_heap_op_type> trace;
    MDB_route_probe_type probe;
    probe.heap_trace = &trace;
    MDB_route_probe_set(&probe);
    const RouteRun_t run = maps.RouteJunctions(0, 143, &cfg);
    MDB_route_probe_set(nullptr);
    ASSERT_EQ(MDB_OK, run.status);
    EXPECT_EQ(MDB_ROUTE_PART_NONE, probe.part.load());
    EXPECT_EQ(heard.kinds[MDB_ROUTE_EVENT_SETTLED], probe.settled);
    EXPECT_EQ(run.stats.settled, probe.settled);
    std::uint64_t pushes = 0, pops = 0, starts = 0;
    for (const MDB_route_heap_op_type& op : trace) {
        pushes += op.op == MDB_route_heap_op_type::PUSH ? 1 : 0;
        pops += op.op == MDB_route_heap_op_type::POP ? 1 : 0;
        starts += op.op == MDB_route_heap_op_type::START ? 1 : 0;
    }
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(MDB_route_heap_op_type::START, trace.front().op);
    EXPECT_EQ(run.stats.search_runs, starts);
    EXPECT_EQ(heard.kinds[MDB_ROUTE_EVENT_OPENED], pushes);
    EXPECT_GE(pops, probe.settled) << "a state comes out of the heap before it settles (or is found settled already)";
    EXPECT_GE(probe.nodes_kept + probe.nodes_decoded, probe.settled) << "every settled state's node is read";
    EXPECT_GT(probe.links, probe.settled);
}

// An answer of false to any report stops the search with status 1.
TEST(RouteSearchEvents, FalseAnswerCancels)
{
    const RoadNetwork_t net = EventsGrid(8, 8);
    RnOptions_t o;
    o.columns = 2;
    RouteMaps_t maps(net, o, false);
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.quiet = 0;
    maps.progress = EventsListen;
    for (const int kind : {MDB_ROUTE_EVENT_OPENED, MDB_ROUTE_EVENT_SETTLED, MDB_ROUTE_EVENT_MEETING,
                           MDB_ROUTE_EVENT_CROSSED, MDB_ROUTE_EVENT_PROGRESS}) {
        SCOPED_TRACE(kind);
        EventsHeard_t heard;
        heard.stopAt = kind;
        maps.progressData = reinterpret_cast<std::uintptr_t>(&heard);
        EXPECT_EQ(MDB_BAD_DATA, maps.RouteJunctions(0, 63, &cfg).status);
        EXPECT_EQ(1u, heard.kinds[static_cast<std::size_t>(kind)]) << "nothing more after the first refusal";
    }
}

// Giving up an open state: a table of heaps (keys in heap order, levels; prev -1 marks a start
// state) and the entry that goes.
TEST(RouteSearchEvents, EvictsTheLowestLevelLeafWithTheHighestKey)
{
    struct Case_t {
        const char* label;
        std::vector<double> keys;
        std::vector<int> levels;
        std::vector<bool> start;
        int gone;  // index of the entry that goes, -1 none
    };
    const Case_t cases[] = {
        {"one state: the top stays", {1}, {0}, {false}, -1},
        {"two states: the leaf", {1, 2}, {0, 0}, {false, false}, 1},
        {"lowest level first", {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 1, 0, 2, 1}, {false, false, false, false, false, false, false}, 4},
        {"equal levels: the highest key", {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 1, 1, 1, 1}, {false, false, false, false, false, false, false}, 6},
        {"inner nodes never go", {1, 9, 2, 10, 11, 3, 4}, {0, 0, 0, 2, 2, 1, 1}, {false, false, false, false, false, false, false}, 6},
        {"the last entry rises into the leaf's place", {1, 3, 2, 6, 4, 7, 8, 9, 10, 5}, {0, 0, 0, 0, 0, 1, 1, 1, 0, 1},
         {false, false, false, false, false, false, false, false, false, false}, 8},
        {"start states stay", {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {false, false, true, true, true}, -1},
        {"levels above 5 stay", {1, 2, 3, 4}, {0, 0, 6, 7}, {false, false, false, false}, -1},
        {"start states stay, another goes", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 1, 1}, {false, false, false, true, false, false}, 5},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        MDB_search_ctx_type ctx;
        std::vector<MDB_open_key_type> heap(c.keys.size() + 1);
        std::vector<MDB_open_rec_type> recs(c.keys.size() + 1);
        MDB_search_side_type& side = ctx.side[0];
        side.heap = heap.data();
        side.recs = recs.data();
        side.heap_room = static_cast<std::uint32_t>(heap.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            heap[i] = MDB_open_key_type{c.keys[i], static_cast<std::uint32_t>(i), 0};
            recs[i] = MDB_open_rec_type{};
            recs[i].node = static_cast<std::uint32_t>(100 + i);
            recs[i].prev = c.start[i] ? MDB_NO_NODE : 1;
            recs[i].flags = static_cast<std::uint16_t>(c.levels[i]);
        }
        side.heap_count = side.recs_used = static_cast<std::uint32_t>(c.keys.size());
        MDB_route_stats_type stats;
        ctx.stats = &stats;
        const int st = MDB_evict_open_leaf(&ctx, 0);
        if (c.gone < 0) {
            EXPECT_EQ(MDB_NO_ROOM, st);
            EXPECT_EQ(c.keys.size(), side.heap_count);
            continue;
        }
        ASSERT_EQ(MDB_OK, st);
        EXPECT_EQ(1u, stats.evicted);
        ASSERT_EQ(c.keys.size() - 1, side.heap_count);
        std::multiset<double> left(c.keys.begin(), c.keys.end());
        left.erase(left.find(c.keys[static_cast<std::size_t>(c.gone)]));
        std::multiset<double> now;
        for (std::uint32_t i = 0; i < side.heap_count; ++i) {
            now.insert(heap[i].key);
            EXPECT_NE(static_cast<std::uint32_t>(c.gone), heap[i].rec);
            if (i > 0) EXPECT_LE(heap[MDB_open_heap_parent(i)].key, heap[i].key) << "heap order at " << i;
        }
        EXPECT_EQ(left, now);
        EXPECT_EQ(static_cast<std::uint32_t>(c.gone), side.free_rec) << "its record is free again";
    }
}

// A search whose open states outgrow their room gives states up instead of failing: the route
// is still a path of the network, never below the optimum.
TEST(RouteSearchEvents, FullOpenStatesGiveUpStatesInsteadOfFailing)
{
    const RoadNetwork_t net = EventsGrid(24, 24);
    const support::RouteReference_t reference(net);
    RouteMaps_t maps(net, RnOptions_t{}, false);
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.node_table_percent = 1;  // open states get the least room there is
    cfg.quiet = 0;
    EventsHeard_t heard;
    maps.progress = EventsListen;
    maps.progressData = reinterpret_cast<std::uintptr_t>(&heard);
    unsigned evicting = 0;
    for (const std::uint32_t to : {575u, 552u, 23u, 299u}) {
        SCOPED_TRACE(to);
        const support::RefRoute_t ref = reference.Route(0, to);
        ASSERT_TRUE(ref.found);
        const std::uint32_t before = heard.kinds[MDB_ROUTE_EVENT_EVICTED];
        const RouteRun_t run = maps.RouteJunctions(0, to, &cfg, 48000);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(run.stats.evicted, heard.kinds[MDB_ROUTE_EVENT_EVICTED] - before);
        evicting += run.stats.evicted > 0 ? 1 : 0;
        EXPECT_GE(run.cost, static_cast<std::uint32_t>(ref.cost));
        maps.ExpectChainOfLinks(run);
        // With room enough nothing is given up and the route is the optimum.
        const RouteRun_t roomy = maps.RouteJunctions(0, to, &cfg);
        ASSERT_EQ(MDB_OK, roomy.status);
        EXPECT_EQ(0u, roomy.stats.evicted);
        EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), roomy.cost);
    }
    EXPECT_GT(evicting, 0u) << "the small area makes the search give states up";
}

// However the two sides take turns, a search on every level finds the optimum.
TEST(RouteSearchEvents, SideTurnsKeepTheSearchExact)
{
    std::mt19937 random(7);
    RoadNetwork_t net = EventsGrid(10, 10);
    for (RnRoad_t& r : net.roads)
        for (std::uint32_t& m : r.lengths) m = 100 + random() % 400;
    const support::RouteReference_t reference(net);
    RnOptions_t o;
    o.columns = 2;
    RouteMaps_t maps(net, o, false);
    for (const std::uint8_t steps : {1, 2, 7, 20, 255}) {
        SCOPED_TRACE(testing::Message() << "side steps " << int{steps});
        MDB_rte_cfg_type cfg = PlainDistanceCfg();
        cfg.side_steps = steps;
        for (std::uint32_t a = 0; a < 100; a += 7)
            for (std::uint32_t b = 3; b < 100; b += 11) {
                if (a == b) continue;
                const support::RefRoute_t ref = reference.Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                if (!ref.found) {
                    EXPECT_EQ(MDB_NOT_FOUND, run.status) << a << " -> " << b;
                    continue;
                }
                ASSERT_EQ(MDB_OK, run.status) << a << " -> " << b;
                EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost) << a << " -> " << b;
            }
    }
}

} // namespace
