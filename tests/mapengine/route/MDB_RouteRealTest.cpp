// Routes over the road network of a real extract (Liechtenstein, OpenStreetMap; map data ©
// OpenStreetMap contributors, ODbL) cut into 3 x 2 maps, against Boost Graph's Dijkstra over
// the network as read from the extract: exact on every level, within the measured tolerance with
// level climbing, never through a banned turn, every path a chain of links.

#include "MDB_RouteMaps.h"

#include "support/SUP_RouteReference.h"

#ifdef VELMOR_ROUTE_MAPGEN
#include "MapgenOsm.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <tuple>

namespace {

#ifdef VELMOR_ROUTE_MAPGEN
const char* const kExtract = VELMOR_SOURCE_DIR "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";

TEST(RouteReal, LiechtensteinAgainstDijkstra)
{
    if (!std::ifstream(kExtract).good()) GTEST_SKIP() << "no extract at " << kExtract;
    const mapgen::Extract_t extract = mapgen::ReadOsm(kExtract);
    const support::RoadNetwork_t& net = extract.network;
    ASSERT_GT(net.junctions.size(), 1000u);
    support::RnOptions_t cut;
    cut.columns = 3;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> banned;
    for (const auto& b : net.bans) banned.insert({b.from, b.via, b.to});

    MDB_rte_cfg_type exact = routetest::PlainDistanceCfg();
    exact.allow_u_turns = 1;  // the reference may turn back to get round a ban
    MDB_rte_cfg_type climbing = exact;
    climbing.top_level = 4;
    climbing.climb_floor = 0;  // climbing at any distance
    // Roads closed to cars (vehicle type 0) are closed to the engine's search: the reference
    // gives them a cost no route reaches.
    constexpr double kClosed = 1e12;
    support::RefOptions_t refOptions;
    refOptions.cost = [](const support::RnRoad_t& road, std::uint32_t metres) {
        const bool carpoolOnly = (road.access & ~2u) == 0x1F5;
        return (road.access & 1) && !carpoolOnly ? kClosed : double(metres);
    };
    const support::RouteReference_t reference(net, refOptions);
    std::mt19937 random(15);
    std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net.junctions.size() - 1));
    std::vector<double> ratios;
    unsigned routes = 0, crossing = 0;
    std::uint64_t settledExact = 0, settledClimbing = 0;
    for (int k = 0; k < 120; ++k) {
        const std::uint32_t a = pick(random), b = pick(random);
        if (a == b) continue;
        SCOPED_TRACE(testing::Message() << a << " -> " << b);
        support::RefRoute_t ref = reference.Route(a, b);
        if (ref.cost >= kClosed) ref.found = false;
        const routetest::RouteRun_t run = maps.RouteJunctions(a, b, &exact);
        if (!ref.found) {
            EXPECT_NE(MDB_OK, run.status);
            continue;
        }
        ASSERT_EQ(MDB_OK, run.status);
        ++routes;
        EXPECT_EQ(static_cast<std::uint32_t>(ref.cost), run.cost);
        maps.ExpectChainOfLinks(run);
        for (const support::RnTurnBan_t& t : maps.Turns(run))
            EXPECT_EQ(0u, banned.count({t.from, t.via, t.to})) << "banned turn at " << t.via;
        for (std::size_t i = 1; i < run.steps.size(); ++i)
            if (run.steps[i].map != run.steps[i - 1].map) {
                ++crossing;
                break;
            }
        const routetest::RouteRun_t up = maps.RouteJunctions(a, b, &climbing);
        ASSERT_EQ(MDB_OK, up.status);
        settledExact += run.stats.settled;
        settledClimbing += up.stats.settled;
        EXPECT_GE(up.cost, run.cost);
        ratios.push_back(static_cast<double>(up.cost) / std::max<std::uint32_t>(run.cost, 1));
    }
    ASSERT_GT(routes, 50u);
    EXPECT_GT(crossing, 10u);
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2], p95 = ratios[ratios.size() * 95 / 100], worst = ratios.back();
    std::printf("Liechtenstein: %u routes (%u across map edges); with level climbing the cost over the optimum: median "
                "%.4f, 95th percentile %.4f, worst %.4f; states settled per route %.0f exact, %.0f climbing\n",
                routes, crossing, median, p95, worst, double(settledExact) / routes, double(settledClimbing) / routes);
    // Measured over these 103 routes: median 1.0000, 95th percentile 1.1467, worst 1.3067. In
    // the distance mode the climbing trades length for the main roads on a few routes: a side
    // that climbs keeps only a few of its states below the new level (1.0582 and 1.3067 when it
    // kept them all and climbed on its own count of settled states and reach).
    EXPECT_LE(median, 1.001);
    EXPECT_LE(p95, 1.20);
    EXPECT_LE(worst, 1.35);
}
// The fastest mode: link times of the cost model per edge of the description. An edge cut at a
// map edge is two links whose times are rounded apart: a second per crossing at most.
TEST(RouteReal, LiechtensteinFastestAgainstDijkstra)
{
    if (!std::ifstream(kExtract).good()) GTEST_SKIP() << "no extract at " << kExtract;
    const mapgen::Extract_t extract = mapgen::ReadOsm(kExtract);
    const support::RoadNetwork_t& net = extract.network;
    support::RnOptions_t cut;
    cut.columns = 3;
    cut.rows = 2;
    routetest::RouteMaps_t maps(net, cut, false);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.fastest = 1;
    cfg.allow_u_turns = 1;
    MDB_route_ctx_type ctx;
    ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
    constexpr double kClosed = 1e12;
    support::RefOptions_t refOptions;
    refOptions.cost = [&ctx](const support::RnRoad_t& road, std::uint32_t metres) {
        const bool carpoolOnly = (road.access & ~2u) == 0x1F5;
        if ((road.access & 1) && !carpoolOnly) return kClosed;
        return double(MDB_link_time(&ctx, metres, road.roadClass, road.speed, false));
    };
    const support::RouteReference_t reference(net, refOptions);
    std::mt19937 random(51);
    std::uniform_int_distribution<std::uint32_t> pick(0, static_cast<std::uint32_t>(net.junctions.size() - 1));
    unsigned routes = 0, equal = 0;
    double worst = 0;
    for (int k = 0; k < 80; ++k) {
        const std::uint32_t a = pick(random), b = pick(random);
        if (a == b) continue;
        SCOPED_TRACE(testing::Message() << a << " -> " << b);
        support::RefRoute_t ref = reference.Route(a, b);
        if (ref.cost >= kClosed) ref.found = false;
        const routetest::RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
        if (!ref.found) {
            EXPECT_NE(MDB_OK, run.status);
            continue;
        }
        ASSERT_EQ(MDB_OK, run.status);
        ++routes;
        maps.ExpectChainOfLinks(run);
        unsigned crossings = 0;
        for (std::size_t i = 1; i < run.steps.size(); ++i)
            if (run.steps[i].map != run.steps[i - 1].map) ++crossings;
        const double diff = std::fabs(double(run.cost) - ref.cost);
        EXPECT_LE(diff, crossings + 0.5);
        equal += diff < 0.5 ? 1 : 0;
        worst = std::max(worst, diff);
    }
    ASSERT_GT(routes, 40u);
    std::printf("Liechtenstein, fastest: %u routes, %u of equal cost, the others within %.0f s (one second per map "
                "crossing at most)\n",
                routes, equal, worst);
}
#endif

} // namespace
