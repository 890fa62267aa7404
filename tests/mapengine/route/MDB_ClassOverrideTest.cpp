// MDB_ClassOverrideTest.cpp - road-class overrides: which record wins, the records the
// road-network fixture writes for them, read back from its maps, and the routes the search
// finds with them against Boost Graph's Dijkstra over the graph of directed edges.

#include "mapengine/network/MDB_ClassOverride.h"

#include "MDB_RouteMaps.h"

#include "mapengine/network/MDB_RouteCost.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

MDB_restr_type ClassRecord(unsigned cls, unsigned sub, std::uint8_t in, std::uint8_t out, bool flag = true,
                           std::uint16_t mask = 0x3FF, std::uint8_t low = 2)
{
    MDB_restr_type r;
    r.kind = 8;
    r.subkind = static_cast<std::uint16_t>(sub << 7 | cls << 4 | low);
    r.flag12 = flag;
    r.vehicle_mask = mask;
    r.node_count = 3;
    r.road_index[0] = in;
    r.road_index[1] = out;
    return r;
}

TEST(ClassOverride, TheRecordThatWins)
{
    const MDB_rte_cfg_type cfg;  // vehicle type 0
    const struct {
        const char* label;
        std::vector<MDB_restr_type> records;
        bool applies;
        int cls;
    } rows[] = {
        {"one record", {ClassRecord(3, 0, 1, 2)}, true, 3},
        {"the roads in the other order", {ClassRecord(3, 0, 2, 1)}, true, 3},
        {"other roads", {ClassRecord(3, 0, 1, 5)}, false, 0},
        {"flag bit 12 clear", {ClassRecord(3, 0, 1, 2, false)}, false, 0},
        {"another value", {ClassRecord(3, 0, 1, 2, true, 0x3FF, 1)}, false, 0},
        {"not for the vehicle", {ClassRecord(3, 0, 1, 2, true, 0x3FE)}, false, 0},
        {"the lowest class wins", {ClassRecord(5, 0, 1, 2), ClassRecord(2, 1, 2, 1), ClassRecord(4, 0, 1, 2)}, true, 2},
        {"on equal class the lower subclass", {ClassRecord(2, 3, 1, 2), ClassRecord(2, 1, 1, 2)}, true, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        int cls = -1;
        EXPECT_EQ(row.applies, MDB_road_class_override(nullptr, row.records.data(), static_cast<int>(row.records.size()), cfg, 1, 2,
                                                       0, &cls));
        if (row.applies) {
            EXPECT_EQ(row.cls, cls);
        }
    }
    // A ban of the same roads is no override.
    MDB_restr_type ban = ClassRecord(3, 0, 1, 2);
    ban.kind = 5;
    int cls = -1;
    EXPECT_FALSE(MDB_road_class_override(nullptr, &ban, 1, cfg, 1, 2, 0, &cls));
    // One of four nodes whose first two roads are these names a path two roads cannot tell,
    // though its rank is that of any other override.
    MDB_restr_type along = ClassRecord(3, 0, 1, 2);
    along.node_count = 4;
    along.road_index[2] = 2;
    EXPECT_FALSE(MDB_road_class_override(nullptr, &along, 1, cfg, 1, 2, 0, &cls));
    EXPECT_FALSE(MDB_class_override_joins(along, 1, 2));
    EXPECT_EQ(3, MDB_class_override_rank(nullptr, along, cfg, 0));
    EXPECT_EQ(-1, MDB_class_override_rank(nullptr, ban, cfg, 0));
}

// The fixture's override at junction 4 of a 3 x 3 grid, read with the node's restriction
// records: it applies between the middle row and column (either way) and nowhere else.
TEST(ClassOverride, FixtureRecordsReadBack)
{
    RoadNetwork_t net = routetest::SquareGrid(3, 40);
    for (RnRoad_t& road : net.roads) road.lengths = {100, 100};
    net.classTurns.push_back({1, 4, 4});
    net.classOf.push_back(3);
    const MDB_rte_cfg_type cfg;
    for (const bool classic : {false, true})
        for (const bool compact : {false, true}) {
            if (classic && compact) continue;
            SCOPED_TRACE(classic ? "classic node groups" : compact ? "compact form" : "full form");
            RouteMaps_t maps(net, support::RnOptions_t{}, compact, classic);
            std::size_t m = 0;
            std::int32_t via = -1;
            ASSERT_TRUE(maps.NodeOf(4, &m, &via));
            const MDB_rte_map_type* slot = &maps.Map(m).slot;
            MDB_node_type node;
            MDB_node_query_type q;
            q.id = via;
            ASSERT_EQ(MDB_OK, MDB_node_read_core(slot, &node, &q));
            MDB_link_type links[16];
            int count = 0;
            std::uint32_t restrAt = 0;
            ASSERT_EQ(MDB_OK, MDB_link_list_read(slot, nullptr, &q, &node, 0, links, 16, &count, &restrAt, -1, -1, false));
            std::vector<MDB_restr_type> records(32);
            int n = 0;
            MDB_restr_iter_type it;
            for (int st = MDB_restr_first(slot, restrAt, &q, &it, &records[0]); st == MDB_OK && n < 31;
                 st = MDB_restr_next(slot, &it, &records[static_cast<std::size_t>(n)]))
                ++n;
            ASSERT_GT(n, 0);
            std::uint8_t row = 255, column = 255, other = 255;
            const std::uint32_t rowRoad = maps.Planned()[m].roadOffsets.at(1), columnRoad = maps.Planned()[m].roadOffsets.at(4);
            for (int i = 0; i < count; ++i) {
                if (links[i].road == rowRoad) row = links[i].road_index;
                else if (links[i].road == columnRoad) column = links[i].road_index;
                else other = links[i].road_index;
            }
            ASSERT_NE(255, row);
            ASSERT_NE(255, column);
            int cls = -1;
            EXPECT_TRUE(MDB_road_class_override(slot->map, records.data(), n, cfg, row, column, 0, &cls));
            EXPECT_EQ(3, cls);
            EXPECT_TRUE(MDB_road_class_override(slot->map, records.data(), n, cfg, column, row, 0, &cls));
            EXPECT_FALSE(MDB_road_class_override(slot->map, records.data(), n, cfg, row, row, 0, &cls));
            if (other != 255) {
                EXPECT_FALSE(MDB_road_class_override(slot->map, records.data(), n, cfg, row, other, 0, &cls));
            }
        }
}

// The search in the fastest mode over a 5 x 5 grid (rows and columns of varied classes and
// speeds, some one-way) with overrides at the crossings of road pairs that give the link taken a
// slower class, against Dijkstra over the directed edges, where such a turn costs the link's
// extra time: equal for every pair of junctions in one map (the two sides meet anywhere, also
// at an overridden crossing), and the overrides change routes; in both link-list forms. Cut into four maps, a link that
// leaves a crossing towards a map edge ends at the edge, so only its part up to there takes the
// override's class: the cost lies between the routes without and with overrides on whole edges.
TEST(ClassOverride, SearchEqualsDijkstraWithOverriddenTurns)
{
    const std::uint32_t n = 5;
    RoadNetwork_t net;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 40, 400000 + static_cast<std::int32_t>(c) * 40});
    // Every edge longer than the straight line between its junctions (95 m), as the compact
    // form needs.
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(2 + k % 3);
        road.speed = static_cast<std::uint8_t>(3 + (k * 3) % 5);
        road.oneWay = k % 4 == 1;
        for (std::uint32_t i = 0; i + 1 < n; ++i) road.lengths.push_back(100 + (7 * i + 13 * k) % 60);
        net.roads.push_back(road);
    }
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.fastest = 1;
    MDB_route_ctx_type ctx;
    ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
    const auto time = [&](const RnRoad_t& road, std::uint32_t metres, int cls) {
        return double(MDB_link_time(&ctx, metres, cls, road.speed, false));
    };
    // Row r and column c cross at junction r * n + c; overrides at about half the crossings.
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            if ((r * 3 + c) % 2 == 0) {
                net.classTurns.push_back({r, r * n + c, n + c});
                net.classOf.push_back(static_cast<std::uint8_t>(r % 2));
            }
    // The class the link leaving on road out gets after road in: the override's or none.
    const auto overridden = [&](std::uint32_t in, std::uint32_t out) -> int {
        for (std::size_t t = 0; t < net.classTurns.size(); ++t) {
            const auto& ct = net.classTurns[t];
            if ((ct.from == in && ct.to == out) || (ct.from == out && ct.to == in)) return net.classOf[t];
        }
        return -1;
    };
    support::RefOptions_t refOptions;
    refOptions.bans = false;
    refOptions.cost = [&](const RnRoad_t& road, std::uint32_t metres) { return time(road, metres, road.roadClass); };
    refOptions.turn = [&](std::uint32_t in, std::uint32_t out, std::uint8_t back, std::uint8_t ahead) -> double {
        if (in == out) return back == ahead ? -1 : 0;
        const int cls = overridden(in, out);
        if (cls < 0) return 0;
        // The edge leaving the crossing on road out: rows run east, columns north.
        const RnRoad_t& road = net.roads[out];
        const std::uint32_t at = out < n ? in - n : in;
        const bool increasing = out < n ? ahead < 128 : (ahead < 64 || ahead >= 192);
        const std::uint32_t edge = increasing ? at : at - 1;
        const std::uint32_t metres = road.lengths.at(edge);
        const double extra = time(road, metres, cls) - time(road, metres, road.roadClass);
        EXPECT_GE(extra, 0) << "overrides are to slower classes here";
        return extra;
    };
    const support::RouteReference_t reference(net, refOptions);
    support::RefOptions_t plainOptions = refOptions;
    plainOptions.turn = [](std::uint32_t in, std::uint32_t out, std::uint8_t back, std::uint8_t ahead) -> double {
        return in == out && back == ahead ? -1 : 0;
    };
    const support::RouteReference_t plain(net, plainOptions);
    int changed = 0;
    for (const bool compact : {false, true})
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(compact ? "compact form" : "full form");
        SCOPED_TRACE(cut ? "2 x 2 maps" : "one map");
        support::RnOptions_t options;
        options.columns = options.rows = cut ? 2 : 1;
        RouteMaps_t maps(net, options, compact);
        for (std::uint32_t a = 0; a < net.junctions.size(); ++a)
            for (std::uint32_t b = 0; b < net.junctions.size(); ++b) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const support::RefRoute_t ref = reference.Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                ASSERT_EQ(ref.found ? MDB_OK : MDB_NOT_FOUND, run.status);
                if (!ref.found) continue;
                const support::RefRoute_t without = plain.Route(a, b);
                if (cut) {
                    // Map crossings cost up to a second each (rounded lengths).
                    EXPECT_LE(without.cost - 4, double(run.cost));
                    EXPECT_GE(ref.cost + 4, double(run.cost));
                } else {
                    EXPECT_EQ(static_cast<std::uint32_t>(std::lround(ref.cost)), run.cost);
                    if (without.junctions != ref.junctions) ++changed;
                }
            }
    }
    EXPECT_GT(changed, 0) << "the overrides should change some routes";
}

} // namespace
