// Roundabouts in the finished route: the record where the route comes onto the roundabout
// enters it, the records along it name nothing, and the record where it leaves names the exit
// taken, counted over the exits passed since it came on (the fifth to the eighth with their own
// codes, past the eighth a plain turn).

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

constexpr std::uint32_t kRing = 10;

// A one-way roundabout of kRing junctions (line type 12), anticlockwise seen from above as under
// right-hand traffic, about 240 m across; each of its junctions k has a two-way arm leading
// outwards to junction kRing + k, a dead end.
// (clockwise: the ring runs the other way round, as under left-hand traffic.)
RoadNetwork_t RoundaboutNetwork(bool clockwise = false)
{
    RoadNetwork_t net;
    const std::int32_t lat0 = 2300000, lon0 = 400000;
    const double stretch = 1 / std::cos(lat0 * 3.14159265358979 / (1 << 23));  // map units east per unit north
    const auto at = [&](double radius, std::uint32_t k) {
        const double phi = 2 * 3.14159265358979 * k / kRing;
        return support::RnPos_t{lat0 + static_cast<std::int32_t>(std::lround(radius * std::sin(phi))),
                                lon0 + static_cast<std::int32_t>(std::lround(radius * std::cos(phi) * stretch))};
    };
    for (std::uint32_t k = 0; k < kRing; ++k) net.junctions.push_back(at(50, k));
    for (std::uint32_t k = 0; k < kRing; ++k) net.junctions.push_back(at(90, k));
    RnRoad_t ring;
    for (std::uint32_t k = 0; k <= kRing; ++k) ring.junctions.push_back((clockwise ? kRing - k : k) % kRing);
    ring.oneWay = true;
    ring.lineType = 12;
    ring.roadClass = 2;
    ring.names = {"Ring"};
    net.roads.push_back(ring);
    for (std::uint32_t k = 0; k < kRing; ++k) {
        RnRoad_t arm;
        arm.junctions = {kRing + k, k};
        arm.roadClass = 2;
        arm.names = {"Arm " + std::to_string(k)};
        net.roads.push_back(arm);
    }
    return net;
}

// Under left-hand traffic the ring runs clockwise and its exits lie on the left: leaving names
// the exit taken with code 16 (19 from the fifth, a left turn past the eighth).
TEST(RouteRoundabout, LeavingNamesTheExitTaken)
{
    for (const bool leftHand : {false, true}) {
        SCOPED_TRACE(leftHand ? "left-hand traffic" : "right-hand traffic");
        const RoadNetwork_t net = RoundaboutNetwork(leftHand);
        RouteMaps_t maps(net, support::RnOptions_t{}, false, false, true);
        if (leftHand) maps.Map(0).slot.flags |= MDB_SLOT_LEFT_HAND;
        MDB_rte_cfg_type cfg;
        cfg.fastest = 1;
        const int near = leftHand ? MDB_MAN_LEAVE_ROUNDABOUT_RIGHT : MDB_MAN_LEAVE_ROUNDABOUT;
        const int far = leftHand ? MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT : MDB_MAN_LEAVE_ROUNDABOUT_FAR;
        const struct {
            std::uint32_t exit;  // the arm left by, counted from the arm come by
            int code;
            int bits;            // bits 6 and 7 of the manoeuvre byte
        } rows[] = {
            {1, near, 0}, {2, near, 1}, {4, near, 3}, {5, far, 0}, {8, far, 3}, {9, leftHand ? 6 : 2, 0},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "exit " << row.exit);
            const std::uint32_t from = 3, to = (from + (leftHand ? kRing - row.exit : row.exit)) % kRing;
            const RouteRun_t run = maps.RouteJunctions(kRing + from, kRing + to, &cfg);
            ASSERT_EQ(MDB_OK, run.status);
            // The records: the arm's end, the roundabout's junctions from `from` to `to`, the arm's end.
            ASSERT_EQ(row.exit + 3, run.steps.size());
            std::size_t m = 0;
            std::int32_t enter = -1, leave = -1;
            ASSERT_TRUE(maps.NodeOf(from, &m, &enter));
            ASSERT_TRUE(maps.NodeOf(to, &m, &leave));
            for (std::size_t i = 1; i + 1 < run.steps.size(); ++i) {
                const routetest::Step_t& s = run.steps[i];
                const int code = s.maneuver & 0x1F;
                if (s.node == static_cast<std::uint32_t>(enter)) {
                    EXPECT_EQ(MDB_MAN_ENTER_ROUNDABOUT, code) << "record " << i;
                } else if (s.node == static_cast<std::uint32_t>(leave)) {
                    EXPECT_EQ(row.code, code) << "record " << i;
                    EXPECT_EQ(row.bits, s.maneuver >> 6) << "record " << i;
                    MDB_route_node_rec_type r;
                    r.maneuver = s.maneuver;
                    EXPECT_EQ(row.exit <= 8 ? static_cast<int>(row.exit) : 0, MDB_route_rec_exit(r));
                } else {
                    EXPECT_EQ(0, code) << "record " << i << ": along the roundabout";
                }
            }
        }
    }
}

// For vehicle type 4 the ring is a road as any other: nothing enters or leaves a roundabout.
TEST(RouteRoundabout, VehicleType4TakesTheRingAsAPlainRoad)
{
    const RoadNetwork_t net = RoundaboutNetwork();
    RouteMaps_t maps(net, support::RnOptions_t{}, false, false, true);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    cfg.vehicle_type = 4;
    const RouteRun_t run = maps.RouteJunctions(kRing + 3, kRing + 6, &cfg);
    ASSERT_EQ(MDB_OK, run.status);
    for (const routetest::Step_t& s : run.steps) {
        const int code = s.maneuver & 0x1F;
        EXPECT_TRUE(code < MDB_MAN_ENTER_ROUNDABOUT || code > MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT) << code;
    }
    cfg.vehicle_type = 0;
    const RouteRun_t car = maps.RouteJunctions(kRing + 3, kRing + 6, &cfg);
    ASSERT_EQ(MDB_OK, car.status);
    EXPECT_EQ(MDB_MAN_ENTER_ROUNDABOUT, car.steps.at(1).maneuver & 0x1F) << "a car enters it";
}

// The exits are counted along a record's whole leg on the ring: the record that comes onto the
// ring at junction 3 and whose leg (the records along the ring merged into it) ends at junction
// 6 passes the exits at junctions 4, 5 and 6, each on the right.
TEST(RouteRoundabout, TheExitsAreCountedAlongTheWholeLeg)
{
    const RoadNetwork_t net = RoundaboutNetwork();
    RouteMaps_t maps(net, support::RnOptions_t{}, false, false, true);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    const RouteRun_t run = maps.RouteJunctions(kRing + 3, kRing + 6, &cfg);
    ASSERT_EQ(MDB_OK, run.status);
    const auto* result = reinterpret_cast<const MDB_route_result_type*>(run.block.data());
    const MDB_route_node_rec_type* recs = MDB_route_result_recs(result, run.block.size());
    ASSERT_NE(nullptr, recs);
    ASSERT_EQ(4u, result->rec_count) << "the arm's end, junctions 3 and 6, the arm's end";
    const MDB_rte_map_type* slots[] = {&maps.Map(0).slot};
    const struct {
        std::uint32_t record;
        std::int32_t startRoad;
        std::uint32_t before, first;  // the first counter before and after
    } rows[] = {
        {1, -1, 0, 3},                                                   // junctions 4, 5 and 6
        {1, -1, 2, 5},                                                   // added to those counted
        {1, static_cast<std::int32_t>(MDB_route_rec_road(recs[1])), 0, 4},  // a start on the ring: 3 too
        {0, -1, 7, 0},                                                   // on the arm: counts forgotten
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "record " << row.record << ", start road " << row.startRoad);
        MDB_roundabout_exits_type exits;
        exits.first = row.before;
        ASSERT_EQ(MDB_OK, MDB_count_roundabout_exits(result, run.block.size(), slots, 1, row.record, row.startRoad, &exits));
        EXPECT_EQ(row.first, exits.first);
        EXPECT_EQ(0u, exits.second) << "no exit on the left";
    }
    MDB_roundabout_exits_type exits;
    EXPECT_EQ(MDB_BAD_DATA, MDB_count_roundabout_exits(result, run.block.size(), slots, 1, 3, -1, &exits)) << "the last record";
}

// A route that starts on the ring between two of its junctions passes the exit at the first
// junction it reaches: that exit counts as the first.
TEST(RouteRoundabout, AStartOnTheRingCountsTheExitAtItsFirstJunction)
{
    const RoadNetwork_t net = RoundaboutNetwork();
    RouteMaps_t maps(net, support::RnOptions_t{}, false, false, true);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    // Halfway from junction 2 to 3 (the ring runs from 2 to 3).
    const support::RnPos_t a = net.junctions[2], b = net.junctions[3];
    MDB_road_query_type q;
    q.pos = {(a.lat + b.lat) * 128, (a.lon + b.lon) * 128};  // (map units to semicircles)
    q.radius = 50;
    MDB_line_work_type work;
    MDB_line_match_type candidate;
    MDB_road_pos_type start;
    ASSERT_EQ(MDB_OK, MDB_find_road_pos(&maps.Map(0).slot, &q, &work, 0, &candidate, &start));
    ASSERT_EQ(MDB_ROAD_KIND_ROUNDABOUT, static_cast<int>((start.flags >> MDB_RPOS_KIND_SHIFT) & 7));
    for (std::uint32_t to : {3u, 4u, 6u}) {
        SCOPED_TRACE(testing::Message() << "leaving at junction " << to);
        std::size_t m = 0;
        std::int32_t node = -1, leave = -1;
        ASSERT_TRUE(maps.NodeOf(kRing + to, &m, &node));
        ASSERT_TRUE(maps.NodeOf(to, &m, &leave));
        MDB_road_pos_type end;
        ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(&maps.Map(0).slot, node, &end));
        const RouteRun_t run = maps.Route(0, start, 0, end, &cfg);
        ASSERT_EQ(MDB_OK, run.status);
        const auto left = std::find_if(run.steps.begin(), run.steps.end(),
                                       [&](const routetest::Step_t& s) { return s.node == static_cast<std::uint32_t>(leave); });
        ASSERT_NE(run.steps.end(), left);
        if (left == run.steps.begin()) {
            // Leaving at the first junction: the first record, whose manoeuvre the start names.
            EXPECT_EQ(3u, to);
            continue;
        }
        MDB_route_node_rec_type r;
        r.maneuver = left->maneuver;
        EXPECT_EQ(MDB_MAN_LEAVE_ROUNDABOUT, left->maneuver & 0x1F);
        EXPECT_EQ(static_cast<int>(to - 2), MDB_route_rec_exit(r)) << "the exits at junctions 3 to " << to;
    }
}

} // namespace
