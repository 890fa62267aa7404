// Where the search's two sides meet: a route through the node where they meet obeys the turn
// bans and the U-turn rule there as at any other node, also when one side's state there is
// where it started (an end that lies on a road short of the node).

#include "MDB_RouteMaps.h"

#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/queries/MDB_RoadPos.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <cmath>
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
    MDB_road_pos_type pos;
    EXPECT_TRUE(maps.PosAtJunction(j, &m, &pos));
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

// Road A runs east from junction 0 to junction 1; road C leaves 1 back to the west, 4 map
// units north of A at its end (junction 2), within 16/256 of a circle of A; roads D and E go
// round by junction 3 north of 1. From 0 to 2 the way by C turns back at 1: a U-turn when turns
// have a cost (the turn cost's U-turn band), and then the route goes round unless U-turns are
// allowed. Without turn costs a node passes any way but straight back along the link it came
// by: the route takes C, wherever the two sides meet.
TEST(RouteMeet, TurningBackOntoAnotherRoadIsAUTurn)
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300004, 400000}, {2300040, 400040}};
    RnRoad_t a, c, d, e;
    a.junctions = {0, 1};
    c.junctions = {1, 2};
    d.junctions = {1, 3};
    e.junctions = {3, 2};
    net.roads = {a, c, d, e};
    RouteMaps_t maps(net, RnOptions_t{}, false);
    for (const std::uint8_t turnFactor : {0, 3})
        for (const std::uint8_t uTurns : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "turn factor " << int(turnFactor) << (uTurns ? ", U-turns allowed" : ""));
            MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
            cfg.turn_factor = turnFactor;
            cfg.allow_u_turns = uTurns;
            cfg.soft_cost_shift = 0;
            const RouteRun_t run = maps.RouteJunctions(0, 2, &cfg);
            ASSERT_EQ(MDB_OK, run.status);
            const std::vector<std::uint32_t> back = {0, 1, 2}, round = {0, 1, 3, 2};
            EXPECT_EQ(turnFactor != 0 && !uTurns ? round : back, Junctions(maps, run));
        }
}

// Both ends on one node: the two sides' start states meet there at once, without a link on
// either side; the meeting is kept (rejecting it would send the route round a block and back):
// a route of no length.
TEST(RouteMeet, BothEndsOnOneNodeMeetThere)
{
    const RoadNetwork_t net = Cross();
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    const RouteRun_t run = maps.RouteJunctions(1, 1, &cfg);
    ASSERT_EQ(MDB_OK, run.status);
    EXPECT_EQ(0u, run.length);
    EXPECT_EQ(std::vector<std::uint32_t>{1}, Junctions(maps, run));
}

// A 3 x 3 grid of two-way roads of varied classes and speeds, 40 map units between junctions:
// rows 0 to 2 (junctions 3r to 3r + 2) and columns 3 to 5 (junctions c, c + 3, c + 6).
RoadNetwork_t Grid3(std::int32_t spacing = 40)
{
    RoadNetwork_t net = routetest::SquareGrid(3, spacing);
    for (std::uint32_t k = 0; k < 6; ++k) {
        net.roads[k].roadClass = static_cast<std::uint8_t>((k * 2) % 5);
        net.roads[k].speed = static_cast<std::uint8_t>((k * 3) % 8);
    }
    return net;
}

// The same network with a junction halfway between junctions a and b of road k: its number.
std::uint32_t SplitAt(RoadNetwork_t* net, std::uint32_t k, std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t m = static_cast<std::uint32_t>(net->junctions.size());
    net->junctions.push_back({(net->junctions[a].lat + net->junctions[b].lat) / 2, (net->junctions[a].lon + net->junctions[b].lon) / 2});
    std::vector<std::uint32_t>& js = net->roads[k].junctions;
    for (std::size_t i = 0; i + 1 < js.size(); ++i)
        if ((js[i] == a && js[i + 1] == b) || (js[i] == b && js[i + 1] == a)) {
            js.insert(js.begin() + static_cast<std::ptrdiff_t>(i) + 1, m);
            break;
        }
    return m;
}

// Ends halfway along a road, with turn and road-change costs: the cost of each route equals
// that of Dijkstra over the graph of directed edges of the network with a junction at each end
// (the turns at the nodes next to the ends counted from the ends' roads, no U-turn back over
// an end), in both modes, with the soft costs unbounded and bounded (on a wider grid, where
// the bound matters: a turn onto the end's road within its share of the part up to the end, as
// the reference's edge to the end junction has it; bounded by the whole link, a route that
// turns there costs more). The route from the middle of row 0 to the middle of row 2 turns at
// both nodes beside its ends.
TEST(RouteMeet, TurnsBesideEndsOffTheNodesCostAsDijkstraSays)
{
    const struct {
        std::uint32_t road, a, b;  // the start's road and the junctions it lies between
        std::uint32_t endRoad, c, d;
    } rows[] = {
        {0, 0, 1, 2, 7, 8}, {0, 1, 2, 5, 5, 8}, {3, 0, 3, 4, 4, 7}, {1, 3, 4, 1, 4, 5}, {4, 1, 4, 0, 1, 2},
    };
    const struct {
        bool fastest;
        std::uint8_t shift;
        std::int32_t spacing;
    } modes[] = {{false, 0, 40}, {false, 1, 160}, {true, 0, 40}, {true, 1, 160}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(testing::Message() << (mode.fastest ? "fastest" : "shortest") << ", soft cost shift " << int(mode.shift));
        const RoadNetwork_t net = Grid3(mode.spacing);
        MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
        cfg.turn_factor = 3;
        cfg.road_change_cost = 2;
        cfg.fastest = mode.fastest ? 1 : 0;
        cfg.soft_cost_shift = mode.shift;
        MDB_route_ctx_type ctx;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
        RouteMaps_t maps(net, RnOptions_t{}, false);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "from road " << row.road << " (" << row.a << "-" << row.b << ") to road " << row.endRoad
                                            << " (" << row.c << "-" << row.d << ")");
            RoadNetwork_t split = net;
            const std::uint32_t from = SplitAt(&split, row.road, row.a, row.b), to = SplitAt(&split, row.endRoad, row.c, row.d);
            const support::RefOptions_t options = routetest::TurnCostReference(split, cfg, ctx);
            const support::RouteReference_t reference(split, options);
            const support::RefRoute_t ref = reference.Route(from, to);
            ASSERT_TRUE(ref.found);
            const RouteRun_t run = maps.Route(0, Between(maps, net, row.a, row.b), 0, Between(maps, net, row.c, row.d), &cfg);
            ASSERT_EQ(MDB_OK, run.status);
            // (The links' parts up to the ends are whole metres of their own: a metre or a second either way.)
            EXPECT_NEAR(ref.cost, run.cost, 2.0);
        }
    }
}

} // namespace
