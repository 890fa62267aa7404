// MDB_RoutePrescribedTest.cpp - restrictions of more than three nodes in the finishing pass: a
// prescribed path along a via road marks its turns as forced where the route keeps to the whole
// path, and a class override along one gives its last link its class where the route drove the
// rest of it.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RouteResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using routetest::RouteMaps_t;
using support::RnOptions_t;
using support::RnPathBan_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// A ramp from junction 0 east over 1 and 2 to 3 (roads A, V, B), a ramp S leaving junction 2
// to 4 some 52/256 of a circle right of the way on, and a ramp C from 5 (north) into
// junction 1. The prescribed path, when given, runs 0, 1, 2, 3 along A, V and B.
RoadNetwork_t RampPath(bool prescribed)
{
    RoadNetwork_t net;
    net.junctions = {{100000, 400000}, {100000, 400100}, {100000, 400200}, {100000, 400300}, {99904, 400229}, {100100, 400100}};
    const auto ramp = [](std::vector<std::uint32_t> js) {
        RnRoad_t r;
        r.junctions = std::move(js);
        r.lineType = 9;
        return r;
    };
    net.roads = {ramp({0, 1}), ramp({1, 2}), ramp({2, 3}), ramp({2, 4}), ramp({5, 1})};
    if (prescribed) net.longPaths.push_back(RnPathBan_t{{0, 1, 2, 3}, {0, 1, 2}});
    return net;
}

// The manoeuvre code of a route's record at a junction (-1 when it has none).
int CodeAt(RouteMaps_t& maps, const routetest::RouteRun_t& run, std::uint32_t junction)
{
    std::size_t m = 0;
    std::int32_t id = -1;
    EXPECT_TRUE(maps.NodeOf(junction, &m, &id));
    for (const routetest::Step_t& s : run.steps)
        if (s.node == static_cast<std::uint32_t>(id) && !s.passed) return s.maneuver & 0x1F;
    return -1;
}

// At junction 2 the way on along the ramp is the straightest: without a forced path the side
// ramp lies outside the leaving fan and the route follows the ramp (code 0); a forced path
// widens the fan over it, so the route keeps left of it (24). The path binds only a route that
// came along its first link; it is read in every layout, also listed only at its last turn.
TEST(RoutePrescribed, ATurnOfAPathAlongAViaRoadIsForcedWhereTheRouteKeepsToIt)
{
    const struct {
        const char* label;
        bool prescribed;
        std::uint32_t from;
        bool classic, atTurn;
        int code;
    } rows[] = {
        {"no prescribed path", false, 0, false, false, 0},
        {"along the whole path", true, 0, false, false, MDB_MAN_KEEP_LEFT},
        {"onto the via road from another ramp", true, 5, false, false, 0},
        {"the path listed only at its last turn", true, 0, false, true, MDB_MAN_KEEP_LEFT},
        {"classic node groups", true, 0, true, false, MDB_MAN_KEEP_LEFT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        RouteMaps_t maps(RampPath(row.prescribed), RnOptions_t{}, false, row.classic, true, row.atTurn);
        if (row.prescribed) {
            ASSERT_EQ(1u, maps.Planned()[0].longPathsWritten);
        }
        MDB_rte_cfg_type cfg;
        const routetest::RouteRun_t run = maps.RouteJunctions(row.from, 3, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        EXPECT_EQ(row.code, CodeAt(maps, run, 2));
        if (row.from == 0) {
            EXPECT_EQ(0, CodeAt(maps, run, 1)) << "straight on at the via road's start";
        }
    }
}

// The route's nodes on each side of a node, nearest first (MDB_desc_route_type).
struct HandRoute_t {
    std::vector<std::uint32_t> before, beforeRoads, after, afterRoads;
    static int Fill(void* data, int side, int want, std::uint32_t* nodes, std::uint32_t* roads)
    {
        const auto* r = static_cast<const HandRoute_t*>(data);
        const std::vector<std::uint32_t>& n = side == 0 ? r->before : r->after;
        const std::vector<std::uint32_t>& w = side == 0 ? r->beforeRoads : r->afterRoads;
        int got = 0;
        for (; got < want && got < static_cast<int>(n.size()); ++got) nodes[got] = n[got], roads[got] = w[got];
        return got;
    }
};

// A record of nodes 10, 11, 12, 13, 14 along roads 100 to 103, looked at from node 12: the
// route drives it when its nodes back to 10 and on to 14 are the record's, by the record's roads.
TEST(RoutePrescribed, TheRouteDrivesAPathWhenItsNodesAndRoadsAreThePathsOnBothSides)
{
    MDB_restr_type r;
    r.kind = 7;
    r.node_count = 5;
    for (int i = 0; i < 5; ++i) r.nodes[i] = 10u + static_cast<std::uint32_t>(i);
    const std::uint32_t roads[] = {100, 101, 102, 103};
    const struct {
        const char* label;
        HandRoute_t route;
        bool ahead, drives;
    } rows[] = {
        {"the whole path", {{11, 10}, {101, 100}, {13, 14}, {102, 103}}, true, true},
        {"the whole path and more on both sides", {{11, 10, 9}, {101, 100, 99}, {13, 14, 15}, {102, 103, 104}}, true, true},
        {"started inside the path", {{11}, {101}, {13, 14}, {102, 103}}, true, false},
        {"from another node before it", {{11, 9}, {101, 100}, {13, 14}, {102, 103}}, true, false},
        {"onto the first node by another road", {{11, 10}, {101, 99}, {13, 14}, {102, 103}}, true, false},
        {"leaving it before its end", {{11, 10}, {101, 100}, {13, 15}, {102, 103}}, true, false},
        {"ending inside it", {{11, 10}, {101, 100}, {13}, {102}}, true, false},
        {"only the way there asked", {{11, 10}, {101, 100}, {13, 15}, {102, 103}}, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const MDB_desc_route_type route{&HandRoute_t::Fill, const_cast<HandRoute_t*>(&row.route)};
        EXPECT_EQ(row.drives, MDB_route_drives_path(route, r, roads, 2, row.ahead));
    }
    EXPECT_FALSE(MDB_route_drives_path(MDB_desc_route_type{}, r, roads, 2)) << "no route told";
    EXPECT_FALSE(MDB_route_drives_path(MDB_desc_route_type{&HandRoute_t::Fill, const_cast<HandRoute_t*>(&rows[0].route)}, r, roads, 4))
        << "its last node is no inner one";
}

// A result over legs at the given junctions, each on its link to the next one given (the last
// leg ends there), with room for one more record.
struct Legs_t {
    std::vector<std::uint8_t> area;
    MDB_route_result_type* Result() { return reinterpret_cast<MDB_route_result_type*>(area.data()); }
    const MDB_route_node_rec_type* Recs() { return MDB_route_result_recs(Result(), area.size()); }
};
Legs_t LegsThrough(RouteMaps_t& maps, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& at)
{
    std::vector<MDB_route_leg_type> legs;
    for (const auto& [from, to] : at) legs.push_back(routetest::LegAt(maps, from, to));
    legs[legs.size() - 2].length = 500;
    legs[legs.size() - 2].time = 600;
    Legs_t out;
    out.area.assign(sizeof(MDB_route_result_type) + (legs.size() + 1) * sizeof(MDB_route_node_rec_type), 0);
    EXPECT_EQ(MDB_OK, MDB_route_result_write(out.area.data(), out.area.size(), legs.data(), static_cast<std::uint32_t>(legs.size()),
                                             100, 0, 0));
    return out;
}

// A class override along a via road: roads P (junction 5 to 3), A (3 to 0), B (0 east past 1 to
// 2, class 0), C (0 north to 4) and D (6 to 3). The override names 5, 3, 0, 1 along P, A and B
// with class 4: a route that came along P and A and passes junction 1 on B without a record
// shares B's seconds as on a class-4 road; one that came by D, or an override whose last link
// is C's, leaves B its own class. Compared with the shares on a network whose road B has class 4.
TEST(RoutePrescribed, AClassOverrideAlongAViaRoadGivesItsLastLinkItsClass)
{
    const auto network = [](std::uint8_t eastClass, std::vector<std::uint32_t> path) {
        RoadNetwork_t net;
        net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2299960, 400000},
                         {2300040, 400000}, {2299920, 400000}, {2299960, 399960}};
        RnRoad_t p, a, b, c, d;
        p.junctions = {5, 3};
        a.junctions = {3, 0};
        b.junctions = {0, 1, 2};
        b.roadClass = eastClass;
        c.junctions = {0, 4};
        d.junctions = {6, 3};
        net.roads = {p, a, b, c, d};
        if (!path.empty()) {
            const std::uint32_t last = path.back() == 1 ? 2 : 3;  // B, or C
            net.pathClasses.push_back(RnPathBan_t{std::move(path), {0, 1, last}});
            net.pathClassOf.push_back(4);
        }
        return net;
    };
    // The seconds of the record at junction 0 (of 600 on its 500 m to junction 2) that stay
    // with it for its link to junction 1, coming from `from`.
    const auto kept = [](const RoadNetwork_t& net, std::uint32_t from, bool atTurn) {
        RouteMaps_t maps(net, RnOptions_t{}, false, false, false, atTurn);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        Legs_t route = LegsThrough(maps, {{from, 3}, {3, 0}, {0, 1}, {2, 2}});
        const MDB_rte_cfg_type cfg;
        EXPECT_EQ(MDB_OK, MDB_insert_passed_node(route.Result(), route.area.size(), &slot, 1, &cfg, 2));
        EXPECT_EQ(5u, route.Result()->rec_count) << "junction 1 has its record";
        return route.Recs()[2].time;
    };
    const std::uint32_t own = kept(network(0, {}), 5, false), asClass4 = kept(network(4, {}), 5, false);
    ASSERT_NE(own, asClass4) << "the fixture tells the classes apart";
    const struct {
        const char* label;
        std::vector<std::uint32_t> path;
        std::uint32_t from;
        bool atTurn, overridden;
    } rows[] = {
        {"along the whole path", {5, 3, 0, 1}, 5, false, true},
        {"listed only at its last turn", {5, 3, 0, 1}, 5, true, true},
        {"onto the via road from another road", {5, 3, 0, 1}, 6, false, false},
        {"a path whose last link is another road's", {5, 3, 0, 4}, 5, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.overridden ? asClass4 : own, kept(network(0, row.path), row.from, row.atTurn));
    }
}

} // namespace
