// Where the search's two sides meet: a route through the node where they meet obeys the turn
// bans and the U-turn rule there as at any other node, also when one side's state there is
// where it started (an end that lies on a road short of the node).

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_RoadPos.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// A cross at junction 1: road A runs west to east (junctions 0, 1, 2), road B south to north
// (4, 1, 3); roads C (0 to 5) and D (5 to 3) go round the cross's north-west corner. Lengths
// are those of the straight lines.
RoadNetwork_t Cross()
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2300040, 400040}, {2299960, 400040}, {2300040, 400000}};
    RnRoad_t a, b, c, d;
    a.junctions = {0, 1, 2};
    b.junctions = {4, 1, 3};
    c.junctions = {0, 5};
    d.junctions = {5, 3};
    net.roads = {a, b, c, d};
    return net;
}

// The road position halfway between two junctions of a road.
MDB_road_pos_type Between(RouteMaps_t& maps, const RoadNetwork_t& net, std::uint32_t a, std::uint32_t b)
{
    MDB_road_query_type q;
    q.pos = {(net.junctions[a].lat + net.junctions[b].lat) * 128, (net.junctions[a].lon + net.junctions[b].lon) * 128};
    q.radius = 30;
    MDB_line_work_type work;
    MDB_line_match_type candidate;
    MDB_road_pos_type pos;
    EXPECT_EQ(MDB_OK, MDB_find_road_pos(&maps.Map(0).slot, &q, &work, 0, &candidate, &pos));
    return pos;
}

MDB_road_pos_type AtJunction(RouteMaps_t& maps, std::uint32_t j)
{
    std::size_t m = 0;
    std::int32_t node = -1;
    EXPECT_TRUE(maps.NodeOf(j, &m, &node));
    MDB_road_pos_type pos;
    EXPECT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(0).slot, node, &pos));
    return pos;
}

// The junctions a route passes, the ends' own nodes included.
std::vector<std::uint32_t> Junctions(RouteMaps_t& maps, const RouteRun_t& run)
{
    std::vector<std::uint32_t> out;
    for (const routetest::Step_t& s : run.steps) out.push_back(maps.JunctionOf(s.map, s.node));
    return out;
}

// A ban from road A onto road B at junction 1 (the left turn going east, the right turn going
// west): a route from a start on A short of the cross to junction 3 goes round by C and D,
// whichever side of the cross the start lies on, in both modes; so does a route from junction 4
// to an end on A west of the cross with a ban from B onto A. Without the ban each turns at the
// cross.
TEST(RouteMeet, ABanAtTheNodeNextToAnEndIsNeverTaken)
{
    const struct {
        const char* label;
        bool endOnRoad;       // the end (not the start) lies on road A
        std::uint32_t a, b;   // the junctions the end on A lies between
        std::uint32_t other;  // the junction the route goes to or comes from
        support::RnTurnBan_t ban;
        std::vector<std::uint32_t> banned, free;  // the junctions of the route with and without the ban
    } rows[] = {
        {"from a start west of the cross", false, 0, 1, 3, {0, 1, 1}, {0, 5, 3}, {1, 3}},
        {"from a start east of the cross", false, 2, 1, 3, {0, 1, 1}, {1, 0, 5, 3}, {1, 3}},
        {"to an end west of the cross", true, 0, 1, 4, {1, 1, 0}, {4, 1, 3, 5, 0}, {4, 1}},
    };
    for (const bool fastest : {false, true})
        for (const auto& row : rows) {
            SCOPED_TRACE(fastest ? "fastest" : "shortest");
            SCOPED_TRACE(row.label);
            for (const bool ban : {true, false}) {
                SCOPED_TRACE(ban ? "with the ban" : "without it");
                RoadNetwork_t net = Cross();
                if (ban) net.bans.push_back(row.ban);
                RouteMaps_t maps(net, RnOptions_t{}, false);
                MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
                cfg.fastest = fastest ? 1 : 0;
                const MDB_road_pos_type onRoad = Between(maps, net, row.a, row.b);
                const MDB_road_pos_type atJunction = AtJunction(maps, row.other);
                const RouteRun_t run = row.endOnRoad ? maps.Route(0, atJunction, 0, onRoad, &cfg) : maps.Route(0, onRoad, 0, atJunction, &cfg);
                ASSERT_EQ(MDB_OK, run.status);
                std::vector<std::uint32_t> route = Junctions(maps, run);
                EXPECT_EQ(ban ? row.banned : row.free, route);
            }
        }
}

} // namespace
