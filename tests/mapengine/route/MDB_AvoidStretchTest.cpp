// MDB_AvoidStretchTest.cpp - avoided stretches located by the steps of their nodes on the road:
// which links of a road a stretch closes (given by one node, by two, with a length walked along
// the road), and a route around a closed stretch against Dijkstra without its edges; avoided
// areas met by the road's own line rather than the straight line between its nodes.

#include "mapengine/queries/MDB_AvoidStretch.h"

#include "MDB_RouteMaps.h"
#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using routetest::PlainDistanceCfg;
using routetest::RouteMaps_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

constexpr std::uint32_t kAvoidTestNone = 0xFFFFFFFFu;

// Six junctions in a row on one road, 250 m apart, with a side road at every junction so that
// each is a routing node with links of its own.
RoadNetwork_t StretchRoad()
{
    RoadNetwork_t net;
    RnRoad_t main;
    for (std::uint32_t i = 0; i < 6; ++i) {
        net.junctions.push_back({2300000, 400000 + static_cast<std::int32_t>(i) * 90});
        main.junctions.push_back(i);
        if (i + 1 < 6) main.lengths.push_back(250);
    }
    net.roads.push_back(main);
    for (std::uint32_t i = 0; i < 6; ++i) {
        net.junctions.push_back({2300000 + 90, 400000 + static_cast<std::int32_t>(i) * 90});
        RnRoad_t side;
        side.junctions = {i, 6 + i};
        side.lengths = {250};
        net.roads.push_back(side);
    }
    return net;
}

// The routing nodes of the stretch road's twelve junctions (fewer when one has none).
std::vector<std::uint32_t> NodesOf(const RouteMaps_t& maps)
{
    std::vector<std::uint32_t> nodes;
    std::size_t m = 0;
    std::int32_t id = -1;
    for (std::uint32_t j = 0; j < 12 && maps.NodeOf(j, &m, &id); ++j) nodes.push_back(static_cast<std::uint32_t>(id));
    return nodes;
}

// visit(from, to, link, position of from's node) for every link between two of the nodes.
template <class Visit_t>
void ForEachLinkBetween(const MDB_rte_map_type* slot, const std::vector<std::uint32_t>& node, Visit_t visit)
{
    for (std::size_t from = 0; from < node.size(); ++from)
        for (std::size_t to = 0; to < node.size(); ++to) {
            MDB_link_type link;
            if (from == to || MDB_link_between(nullptr, slot, static_cast<std::int32_t>(node[from]),
                                               static_cast<std::int32_t>(node[to]), -1, &link) != MDB_OK)
                continue;
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = static_cast<std::int32_t>(node[from]);
            ASSERT_EQ(MDB_OK, MDB_node_read(slot, &n, &q));
            visit(from, to, link, n.pos);
        }
}

TEST(AvoidStretch, TheLinksAStretchCloses)
{
    const RoadNetwork_t net = StretchRoad();
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact form" : "full form");
        RouteMaps_t maps(net, support::RnOptions_t{}, compact);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        const std::uint32_t road = maps.Planned()[0].roadOffsets.at(0);
        std::uint32_t node[6];
        for (std::uint32_t j = 0; j < 6; ++j) {
            std::size_t m = 0;
            std::int32_t id = -1;
            ASSERT_TRUE(maps.NodeOf(j, &m, &id));
            node[j] = static_cast<std::uint32_t>(id);
        }
        const std::uint32_t none = kAvoidTestNone;
        const struct {
            const char* label;
            std::uint32_t a, b, length;
            std::set<int> closed;  // edges i (junction i to i + 1) of the road
        } rows[] = {
            {"a node alone: the links on both sides", none, node[2], 0, {1, 2}},
            {"the same node given first", node[2], none, 0, {1, 2}},
            {"the road's first node alone: its first link", none, node[0], 0, {0}},
            {"two nodes apart: the links between", node[1], node[4], 0, {1, 2, 3}},
            {"the same nodes the other way round", node[4], node[1], 0, {1, 2, 3}},
            {"600 m from node 1 over 250 m links stop at the third node", node[1], node[5], 600, {1, 2, 3}},
            {"300 m back from node 4", node[4], node[0], 300, {2, 3}},
            {"neighbours: the length is not walked", node[1], node[2], 600, {1}},
            {"a length without node a covers nothing", none, node[3], 600, {}},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            MDB_rte_cfg_type cfg;
            cfg.avoided_links = {{slot->map_id, road, row.a, row.b, MDB_CLOSED, row.length}};
            cfg.avoided_link_count = 1;
            MDB_route_ctx_type ctx;
            ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
            for (int i = 0; i < 5; ++i)
                for (const bool forward : {true, false}) {
                    const std::uint32_t from = node[forward ? i : i + 1], to = node[forward ? i + 1 : i];
                    MDB_link_type link;
                    ASSERT_EQ(MDB_OK, MDB_link_between(nullptr, slot, static_cast<std::int32_t>(from),
                                                       static_cast<std::int32_t>(to), -1, &link));
                    ASSERT_EQ(road, link.road);
                    MDB_node_type n;
                    MDB_node_query_type q;
                    q.id = static_cast<std::int32_t>(from);
                    ASSERT_EQ(MDB_OK, MDB_node_read(slot, &n, &q));
                    const bool closed = MDB_link_avoid_cost(&ctx, slot, static_cast<std::int32_t>(from), &link, &n.pos, &n.pos, 0) == -1;
                    EXPECT_EQ(row.closed.count(i) == 1, closed) << "edge " << i << (forward ? " forward" : " backward");
                }
        }
    }
}

// Many stretches over several roads, given in mixed order and two of them on the same links with
// different penalties: looked up through the index by map and road, every link costs what the
// scan over all of them gives (the first covering stretch of the given order wins), and what a
// calculation that has located none of the stretches yet gives.
TEST(AvoidStretch, TheIndexByRoadGivesWhatTheScanGives)
{
    const RoadNetwork_t net = StretchRoad();
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const std::vector<std::uint32_t> node = NodesOf(maps);
    ASSERT_EQ(12u, node.size());
    std::vector<std::uint32_t> roads;
    for (std::size_t r = 0; r < net.roads.size(); ++r) roads.push_back(maps.Planned()[0].roadOffsets.at(r));
    MDB_rte_cfg_type cfg;
    cfg.avoided_links = {
        {slot->map_id, roads[3], node[2], node[8], 40, 0},         // a side road
        {slot->map_id + 1, roads[0], node[1], node[2], MDB_CLOSED, 0},  // another map: never
        {slot->map_id, roads[0], node[1], node[4], 25, 0},         // the main road, first given
        {slot->map_id, roads[5], kAvoidTestNone, node[4], 60, 0},
        {slot->map_id, roads[0], node[2], node[3], 99, 0},         // overlaps the one above: loses
        {slot->map_id, roads[1], node[0], node[6], MDB_CLOSED, 0},
        {slot->map_id, roads[0], node[3], node[5], 45, 300},          // 300 m walked from its first node
    };
    cfg.avoided_link_count = static_cast<std::uint16_t>(cfg.avoided_links.size());
    MDB_rte_cfg_type indexed = cfg;
    MDB_rte_cfg_index_avoided_links(&indexed);
    ASSERT_EQ(indexed.avoided_link_index.size(), cfg.avoided_links.size());
    MDB_route_ctx_type scan, lookup;
    ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&scan, &cfg, 0x80000000u));
    ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&lookup, &indexed, 0x80000000u));
    std::size_t links = 0, covered = 0;
    ForEachLinkBetween(slot, node, [&](std::size_t from, std::size_t to, const MDB_link_type& link, MDB_position_type pos) {
        const auto id = static_cast<std::int32_t>(node[from]);
        const std::int32_t a = MDB_link_avoid_cost(&scan, slot, id, &link, &pos, &pos, 0);
        const std::int32_t b = MDB_link_avoid_cost(&lookup, slot, id, &link, &pos, &pos, 0);
        EXPECT_EQ(a, b) << from << " to " << to;
        // The stretches the two calculations located so far give what a fresh one gives.
        MDB_route_ctx_type fresh;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&fresh, &indexed, 0x80000000u));
        EXPECT_EQ(a, MDB_link_avoid_cost(&fresh, slot, id, &link, &pos, &pos, 0)) << from << " to " << to;
        ++links;
        covered += a != 0;
    });
    EXPECT_GT(links, 20u);
    EXPECT_GE(covered, 8u);  // the table reaches the main road's stretches and the side roads
}

// A road's steps read once for the calculation place each node where the walk along the road
// places it (nodes off the road and negative ones not at all), and every stretch, on the road or
// off it, covers with the table just the links it covers walking the road for each of them.
TEST(AvoidStretch, TheRoadsStepTableLocatesAsTheWalkDoes)
{
    const RoadNetwork_t net = StretchRoad();
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    std::vector<std::int32_t> nodes;
    for (const std::uint32_t id : NodesOf(maps)) nodes.push_back(static_cast<std::int32_t>(id));
    ASSERT_EQ(12u, nodes.size());
    nodes.push_back(-2);
    for (std::size_t r = 0; r < 3; ++r) {
        const auto road = static_cast<std::int32_t>(maps.Planned()[0].roadOffsets.at(r));
        MDB_avoid_road_steps_type table;
        ASSERT_EQ(MDB_OK, MDB_read_avoid_road_steps(slot, road, &table));
        EXPECT_EQ(r == 0 ? 6u : 2u, table.steps.size());
        for (const std::int32_t node : nodes) {
            std::uint16_t walked = 7, looked = 7;
            std::uint16_t* none = nullptr;
            EXPECT_EQ(MDB_locate_avoided_stretch(slot, road, node, -1, &walked, none),
                      MDB_avoid_road_step(table, node, &looked)) << "road " << r << " node " << node;
            if (node >= 0 && walked != MDB_STEP_UNKNOWN) EXPECT_EQ(walked, looked) << "road " << r << " node " << node;
        }
        std::uint16_t step = 0;
        for (const std::int32_t a : {-1, nodes[0], nodes[2], nodes[7]})
            for (const std::int32_t b : {-1, nodes[1], nodes[5], nodes[9]})
                for (const std::uint32_t length : {0u, 400u})
                    for (std::size_t from = 0; from < 12; ++from)
                        for (std::size_t to = 0; to < 12; ++to) {
                            MDB_link_type link;
                            if (from == to || MDB_link_between(nullptr, slot, nodes[from], nodes[to], -1, &link) != MDB_OK ||
                                link.road != static_cast<std::uint32_t>(road))
                                continue;
                            const MDB_avoid_link_type rec{slot->map_id, static_cast<std::uint32_t>(road), static_cast<std::uint32_t>(a),
                                                          static_cast<std::uint32_t>(b), MDB_CLOSED, length};
                            MDB_avoid_link_type walking = rec, looking = rec;
                            // Twice: the first call locates the record, the second uses its steps;
                            // a stretch with an end off the road is passed over every time.
                            const bool offRoad = (a >= 0 && MDB_avoid_road_step(table, a, &step) != MDB_OK) ||
                                                 (b >= 0 && MDB_avoid_road_step(table, b, &step) != MDB_OK);
                            for (int pass = 0; pass < 2; ++pass) {
                                SCOPED_TRACE(testing::Message() << "road " << r << " stretch " << a << "-" << b << "/" << length
                                                                << " link " << from << "-" << to << " pass " << pass);
                                const int walked = MDB_avoided_stretch_covers(slot, &walking, nodes[from], &link);
                                EXPECT_EQ(walked, MDB_avoided_stretch_covers(slot, &looking, nodes[from], &link, &table));
                                if (offRoad && !(length != 0 && a < 0)) EXPECT_EQ(-1, walked);
                            }
                        }
    }
    MDB_avoid_road_steps_type missing;
    EXPECT_NE(MDB_OK, MDB_read_avoid_road_steps(slot, 0x7FFFFFF0, &missing));
    std::uint16_t step = MDB_STEP_UNKNOWN;
    std::uint16_t* none = nullptr;
    EXPECT_EQ(MDB_locate_avoided_stretch(slot, 0x7FFFFFF0, nodes[0], -1, &step, none), missing.status);
}

// The quick rejects a calculation makes from its configuration (a bit per road with stretches,
// the latitudes all areas lie within) leave every link's cost as the full checks give it: areas
// north, south and on the road, one given with south above north, stretches on two roads.
TEST(AvoidStretch, TheQuickRejectsChangeNoLinksCost)
{
    const RoadNetwork_t net = StretchRoad();
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const std::vector<std::uint32_t> node = NodesOf(maps);
    ASSERT_EQ(12u, node.size());
    MDB_rte_cfg_type cfg;
    cfg.avoided_links = {{slot->map_id, maps.Planned()[0].roadOffsets.at(0), node[1], node[3], 30, 0},
                         {slot->map_id, maps.Planned()[0].roadOffsets.at(4), kAvoidTestNone, node[3], MDB_CLOSED, 0}};
    cfg.avoided_link_count = 2;
    MDB_rte_cfg_index_avoided_links(&cfg);
    cfg.avoided_area_penalty = 50;
    const struct {
        const char* label;
        std::vector<MDB_avoid_area_type> areas;
    } rows[] = {
        {"an area over junction 4", {{2300010, 400000 + 4 * 90 + 10, 2299990, 400000 + 4 * 90 - 10}}},
        {"an area far north alone: out of every link's reach", {{2400000, 400400, 2399000, 400000}}},
        {"areas far north and far south", {{2400000, 400400, 2399000, 400000}, {2200000, 400400, 2199000, 400000}}},
        {"one just north of the side roads' ends, one given south above north",
         {{2300100, 400100, 2300095, 400000}, {2299990, 400500, 2300010, 400300}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        cfg.avoided_areas = row.areas;
        cfg.avoided_area_count = static_cast<std::uint16_t>(row.areas.size());
        MDB_route_ctx_type quick, full;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&quick, &cfg, 0x80000000u));
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&full, &cfg, 0x80000000u));
        ASSERT_TRUE(quick.avoid_filter.roads_ready);
        full.avoid_filter = MDB_avoid_filter_type{};
        std::size_t costed = 0;
        ForEachLinkBetween(slot, node, [&](std::size_t from, std::size_t to, const MDB_link_type& link, MDB_position_type pos) {
            const auto id = static_cast<std::int32_t>(node[from]);
            const std::int32_t cost = MDB_link_avoid_cost(&full, slot, id, &link, &pos, &pos, 0);
            EXPECT_EQ(cost, MDB_link_avoid_cost(&quick, slot, id, &link, &pos, &pos, 0)) << from << " to " << to;
            costed += cost != 0;
        });
        EXPECT_GE(costed, 5u);
    }
}

// A closed stretch of 500 m from junction 1 (edges 1 and 2): routes go round by the side roads
// and a parallel road behind them, at the cost Dijkstra finds on the network without the two
// edges.
TEST(AvoidStretch, RoutesAroundAClosedStretchAsDijkstraWithoutIt)
{
    RoadNetwork_t net = StretchRoad();
    RnRoad_t back;
    for (std::uint32_t i = 0; i < 6; ++i) back.junctions.push_back(6 + i);
    back.lengths.assign(5, 300);
    net.roads.push_back(back);
    RoadNetwork_t without = net;
    RnRoad_t west, east;
    west.junctions = {0, 1};
    west.lengths = {250};
    east.junctions = {3, 4, 5};
    east.lengths = {250, 250};
    without.roads[0] = west;
    without.roads.push_back(east);
    const support::RouteReference_t reference(without);
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    std::size_t m = 0;
    std::int32_t n1 = -1, n5 = -1;
    ASSERT_TRUE(maps.NodeOf(1, &m, &n1));
    ASSERT_TRUE(maps.NodeOf(5, &m, &n5));
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.avoided_links = {{slot->map_id, maps.Planned()[0].roadOffsets.at(0), static_cast<std::uint32_t>(n1),
                          static_cast<std::uint32_t>(n5), MDB_CLOSED, 500}};
    cfg.avoided_link_count = 1;
    for (const auto& [a, b] : {std::pair<std::uint32_t, std::uint32_t>{0, 5}, {5, 0}, {1, 3}, {2, 4}, {0, 11}}) {
        SCOPED_TRACE(testing::Message() << a << " -> " << b);
        const support::RefRoute_t ref = reference.Route(a, b);
        ASSERT_TRUE(ref.found);
        const routetest::RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
        maps.ExpectChainOfLinks(run);
    }
}

// Roads whose line is not the straight line between their two nodes, each far from the others:
// 0 bends north over an area its chord misses, 1 bends south (the way round), 2 bends north
// round an area on its chord, 3 is short (an area holds it whole), 4 rises to one shape point.
RoadNetwork_t BentRoads()
{
    RoadNetwork_t net;
    const auto bent = [&net](std::int32_t lat, std::int32_t bend, std::uint32_t length) {
        const auto a = static_cast<std::uint32_t>(net.junctions.size());
        net.junctions.push_back({lat, 400000});
        net.junctions.push_back({lat, 400200});
        RnRoad_t road;
        road.junctions = {a, a + 1};
        road.shapes = {{{lat + bend, 400060}, {lat + bend, 400140}}};
        road.lengths = {length};
        net.roads.push_back(road);
    };
    bent(2300000, 100, 640);
    RnRoad_t south = net.roads[0];
    south.shapes = {{{2299890, 400060}, {2299890, 400140}}};
    south.lengths = {700};
    net.roads.push_back(south);
    bent(2300400, 100, 640);
    net.junctions.push_back({2300800, 400000});
    net.junctions.push_back({2300800, 400050});
    RnRoad_t shortRoad;
    shortRoad.junctions = {4, 5};
    shortRoad.lengths = {80};
    net.roads.push_back(shortRoad);
    net.junctions.push_back({2301200, 400000});
    net.junctions.push_back({2301200, 400200});
    RnRoad_t apex;
    apex.junctions = {6, 7};
    apex.shapes = {{{2301300, 400100}}};
    apex.lengths = {560};
    net.roads.push_back(apex);
    return net;
}

// An area given in map units (north, east, south, west), as semicircles.
MDB_avoid_area_type AreaOfUnits(std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west)
{
    return {north * 256, east * 256, south * 256, west * 256};
}

// Each area alone against the links of one road both ways: penalised when the road's line
// touches the area, whatever the straight line between the nodes does.
TEST(AvoidStretch, AnAreaIsMetByTheRoadsLine)
{
    const RoadNetwork_t net = BentRoads();
    const struct {
        const char* label;
        std::uint32_t road, from, to;  // the road and its junctions
        MDB_avoid_area_type area;
        bool penalised;
    } rows[] = {
        {"a bend into an area the chord misses by far", 0, 0, 1, AreaOfUnits(2300120, 400110, 2300080, 400090), true},
        {"a chord across an area the road goes round", 2, 2, 3, AreaOfUnits(2300410, 400110, 2300390, 400090), false},
        {"a link wholly inside", 3, 4, 5, AreaOfUnits(2300820, 400060, 2300780, 399990), true},
        {"an area touching the road's one shape point", 4, 6, 7, AreaOfUnits(2301320, 400110, 2301300, 400090), true},
        {"an area just above that point", 4, 6, 7,
         MDB_avoid_area_type{2301320 * 256, 400110 * 256, 2301300 * 256 + 1, 400090 * 256}, false},
        {"an area beside the bend, within the road's reach", 0, 0, 1, AreaOfUnits(2300120, 400240, 2300080, 400220), false},
        {"the southern road under the northern one's area", 1, 0, 1, AreaOfUnits(2300120, 400110, 2300080, 400090), false},
    };
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::uint32_t road = maps.Planned()[0].roadOffsets.at(row.road);
        MDB_rte_cfg_type cfg;
        cfg.avoided_area_penalty = 50;
        cfg.avoided_areas = {row.area};
        cfg.avoided_area_count = 1;
        MDB_route_ctx_type ctx;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
        for (const bool forward : {true, false}) {
            std::size_t m = 0;
            std::int32_t node = -1, other = -1;
            ASSERT_TRUE(maps.NodeOf(forward ? row.from : row.to, &m, &node));
            ASSERT_TRUE(maps.NodeOf(forward ? row.to : row.from, &m, &other));
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = node;
            ASSERT_EQ(MDB_OK, MDB_node_read(slot, &n, &q));
            MDB_link_type links[8];
            int count = 0;
            ASSERT_EQ(MDB_OK, MDB_node_links_read(slot, node, links, 8, &count));
            const auto link = std::find_if(links, links + count, [&](const MDB_link_type& l) {
                return l.road == road && l.target == static_cast<std::uint32_t>(other);
            });
            ASSERT_NE(links + count, link) << (forward ? "forward" : "backward");
            EXPECT_EQ(row.penalised, MDB_link_avoid_cost(&ctx, slot, node, link, &n.pos, &n.pos, 0) > 0)
                << (forward ? "forward" : "backward");
        }
    }
}

// Closed areas on a route: the bend into one sends the route by the southern road, at the cost
// Dijkstra finds without the northern one; an area the road goes round leaves its route as it
// is without any area.
TEST(AvoidStretch, RoutesGoRoundAnAreaTheRoadEnters)
{
    const RoadNetwork_t net = BentRoads();
    RoadNetwork_t withoutNorth = net;
    withoutNorth.roads.erase(withoutNorth.roads.begin());
    const support::RouteReference_t full(net), without(withoutNorth);
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.avoided_area_penalty = MDB_CLOSED;
    cfg.avoided_areas = {AreaOfUnits(2300120, 400110, 2300080, 400090), AreaOfUnits(2300410, 400110, 2300390, 400090)};
    cfg.avoided_area_count = 2;
    const struct {
        std::uint32_t from, to;
        const support::RouteReference_t& reference;
    } rows[] = {{0, 1, without}, {1, 0, without}, {2, 3, full}, {3, 2, full}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        const support::RefRoute_t ref = row.reference.Route(row.from, row.to);
        ASSERT_TRUE(ref.found);
        const routetest::RouteRun_t run = maps.RouteJunctions(row.from, row.to, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
        maps.ExpectChainOfLinks(run);
    }
}

} // namespace
