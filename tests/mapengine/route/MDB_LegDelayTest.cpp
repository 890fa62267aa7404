// MDB_LegDelayTest.cpp - the leg-delay callback of the route driver: the search takes its
// answers as extra cost of the links (as they are in the fastest mode, eighths times the
// estimate speed in the distance mode) and never takes a link it closes, checked against Boost
// Graph's Dijkstra over the description with the same extra costs and without the closed road;
// the finished result carries each leg's delay in its record and in the route's time.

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

constexpr std::uint32_t kLegDelayRoad = 2;    // a row whose links are delayed
constexpr std::uint32_t kLegClosedRoad = 6;   // a column the callback closes
constexpr std::int32_t kLegDelaySeconds = 4;

struct LegDelayTable_t {
    RouteMaps_t* maps = nullptr;
    int calls = 0;
};

// The description road of the link's NET road, found through the map it lies in.
std::uint32_t LegDelayRoadOf(const LegDelayTable_t& t, const MDB_leg_delay_info_type* info)
{
    for (std::size_t m = 0; m < t.maps->Count(); ++m)
        if (&t.maps->Map(m).slot == info->slot || t.maps->Map(m).slot.map == info->map) {
            const auto it = t.maps->Map(m).roadOfOffset.find(static_cast<std::uint32_t>(info->road));
            if (it != t.maps->Map(m).roadOfOffset.end()) return it->second;
        }
    return support::kRnNone;
}

std::int32_t LegDelayAnswer(const MDB_leg_delay_info_type* info, std::uintptr_t data)
{
    auto* t = reinterpret_cast<LegDelayTable_t*>(data);
    ++t->calls;
    const std::uint32_t road = LegDelayRoadOf(*t, info);
    if (road == kLegClosedRoad) return -1;
    return road == kLegDelayRoad ? kLegDelaySeconds : 0;
}

TEST(LegDelay, SearchAndResultAgainstDijkstra)
{
    const std::uint32_t n = 5;
    RoadNetwork_t net;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 40, 400000 + static_cast<std::int32_t>(c) * 40});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(2 + k % 3);
        road.speed = static_cast<std::uint8_t>(3 + (k * 3) % 5);
        for (std::uint32_t i = 0; i + 1 < n; ++i) road.lengths.push_back(100 + (7 * i + 13 * k) % 60);
        net.roads.push_back(road);
    }
    // The reference: the network without the closed road, the delayed road's edges dearer.
    RoadNetwork_t open = net;
    open.roads.erase(open.roads.begin() + kLegClosedRoad);
    for (const bool fastest : {false, true})
        for (const bool compact : {false, true}) {
            SCOPED_TRACE(fastest ? "fastest" : "shortest");
            SCOPED_TRACE(compact ? "compact form" : "full form");
            MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
            cfg.fastest = fastest ? 1 : 0;
            MDB_route_ctx_type ctx;
            ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
            const double extra = fastest ? kLegDelaySeconds : double((kLegDelaySeconds + 7) / 8) * cfg.estimate_speed;
            support::RefOptions_t options;
            options.bans = false;
            options.cost = [&](const RnRoad_t& road, std::uint32_t metres) {
                const std::size_t index = static_cast<std::size_t>(&road - open.roads.data());
                const std::size_t original = index >= kLegClosedRoad ? index + 1 : index;
                const double base = fastest ? double(MDB_link_time(&ctx, metres, road.roadClass, road.speed, false)) : double(metres);
                return base + (original == kLegDelayRoad ? extra : 0);
            };
            const support::RouteReference_t reference(open, options);
            RouteMaps_t maps(net, support::RnOptions_t{}, compact);
            LegDelayTable_t table;
            table.maps = &maps;
            maps.legDelay = LegDelayAnswer;
            maps.legDelayData = reinterpret_cast<std::uintptr_t>(&table);
            unsigned delayedRoutes = 0;
            for (std::uint32_t a = 0; a < net.junctions.size(); a += 2)
                for (std::uint32_t b = 1; b < net.junctions.size(); b += 3) {
                    if (a == b) continue;
                    SCOPED_TRACE(testing::Message() << a << " -> " << b);
                    const support::RefRoute_t ref = reference.Route(a, b);
                    const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                    ASSERT_EQ(ref.found ? MDB_OK : MDB_NOT_FOUND, run.status);
                    if (!ref.found) continue;
                    EXPECT_EQ(static_cast<std::uint32_t>(std::lround(ref.cost)), run.cost);
                    // The result: every leg on the delayed road carries the delay, no leg runs
                    // on the closed road, and the route's time holds the delays.
                    // (A record that took the records of the nodes after it along its road
                    // holds the delays of all its links.)
                    std::uint32_t delays = 0, expected = 0;
                    for (std::size_t i = 0; i + 1 < run.steps.size(); ++i) {
                        const std::uint32_t road = maps.Map(run.steps[i].map).roadOfOffset.at(run.steps[i].road);
                        EXPECT_NE(kLegClosedRoad, road);
                        expected += road == kLegDelayRoad ? std::uint32_t{kLegDelaySeconds} : 0u;
                        delays += run.steps[i].delay;
                    }
                    EXPECT_EQ(expected, delays);
                    if (delays) ++delayedRoutes;
                    maps.ExpectChainOfLinks(run);
                }
            EXPECT_GT(table.calls, 0);
            EXPECT_GT(delayedRoutes, 0u) << "some routes should still use the delayed road";
        }
}

// The route's time grows by the delays of its legs: the same route with and without them.
TEST(LegDelay, ResultTimeHoldsTheDelays)
{
    RoadNetwork_t net;
    for (std::uint32_t i = 0; i < 4; ++i) net.junctions.push_back({2300000, 400000 + static_cast<std::int32_t>(i) * 40});
    RnRoad_t only;
    only.junctions = {0, 1, 2, 3};
    only.lengths = {100, 110, 120};
    net.roads.push_back(only);
    RouteMaps_t maps(net, support::RnOptions_t{}, false);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.fastest = 1;
    const RouteRun_t plain = maps.RouteJunctions(0, 3, &cfg);
    ASSERT_EQ(MDB_OK, plain.status);
    maps.legDelay = [](const MDB_leg_delay_info_type* info, std::uintptr_t) -> std::int32_t {
        return info->length > 105 ? 7 : -5;  // a negative answer is no delay
    };
    const RouteRun_t delayed = maps.RouteJunctions(0, 3, &cfg);
    ASSERT_EQ(MDB_OK, delayed.status);
    ASSERT_EQ(plain.steps.size(), delayed.steps.size());
    EXPECT_EQ(plain.time + 14, delayed.time);
    EXPECT_EQ(plain.cost + 14, delayed.cost);
    // Two links of the one road are longer than 105 m: the record that stands for the road's
    // three links holds both delays.
    std::uint32_t delays = 0;
    for (const routetest::Step_t& s : delayed.steps) delays += s.delay;
    EXPECT_EQ(14u, delays);
}

} // namespace
