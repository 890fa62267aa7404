// Roundabouts in the finished route: the record where the route comes onto the roundabout
// enters it, the records along it name nothing, and the record where it leaves names the exit
// taken, counted over the exits passed since it came on (the fifth to the eighth with their own
// codes, past the eighth a plain turn).

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_Maneuver.h"

#include <gtest/gtest.h>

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
RoadNetwork_t RoundaboutNetwork()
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
    for (std::uint32_t k = 0; k <= kRing; ++k) ring.junctions.push_back(k % kRing);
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

TEST(RouteRoundabout, LeavingNamesTheExitTaken)
{
    const RoadNetwork_t net = RoundaboutNetwork();
    RouteMaps_t maps(net, support::RnOptions_t{}, false, false, true);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 1;
    const struct {
        std::uint32_t exit;  // the arm left by, counted from the arm come by
        int code;
        int bits;            // bits 6 and 7 of the manoeuvre byte
    } rows[] = {
        {1, MDB_MAN_LEAVE_ROUNDABOUT, 0},     {2, MDB_MAN_LEAVE_ROUNDABOUT, 1},     {4, MDB_MAN_LEAVE_ROUNDABOUT, 3},
        {5, MDB_MAN_LEAVE_ROUNDABOUT_FAR, 0}, {8, MDB_MAN_LEAVE_ROUNDABOUT_FAR, 3}, {9, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "exit " << row.exit);
        const std::uint32_t from = 3, to = (from + row.exit) % kRing;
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

} // namespace
