// The Dijkstra reference over road network descriptions, against costs worked out by hand.

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using support::RoadNetwork_t;
using support::RnRoad_t;

RnRoad_t Road(std::vector<std::uint32_t> junctions, std::vector<std::uint32_t> lengths, bool oneWay = false)
{
    RnRoad_t r;
    r.junctions = std::move(junctions);
    r.lengths = std::move(lengths);
    r.oneWay = oneWay;
    return r;
}

// 3 x 3 junctions (id = 3 row + column): east-west roads of 10 m edges, north-south roads of
// 20 m edges. From the corner 0 every junction costs 10 x column + 20 x row.
TEST(RouteReference, GridCostsFromACorner)
{
    RoadNetwork_t net;
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c < 3; ++c) net.junctions.push_back({1000 * r, 1000 * c});
    for (std::uint32_t r = 0; r < 3; ++r) net.roads.push_back(Road({3 * r, 3 * r + 1, 3 * r + 2}, {10, 10}));
    for (std::uint32_t c = 0; c < 3; ++c) net.roads.push_back(Road({c, c + 3, c + 6}, {20, 20}));
    const std::vector<double> costs = support::ReferenceCosts(net, 0);
    for (std::uint32_t j = 0; j < 9; ++j) EXPECT_EQ(10.0 * (j % 3) + 20.0 * (j / 3), costs[j]) << "junction " << j;
    const support::RefRoute_t route = support::ReferenceRoute(net, 0, 8);
    ASSERT_TRUE(route.found);
    EXPECT_EQ(60u, route.metres);
    EXPECT_EQ(5u, route.junctions.size());
    EXPECT_EQ(0u, route.junctions.front());
    EXPECT_EQ(8u, route.junctions.back());
}

// Junctions 0 to 4: roads 0 (0-1, 100 m), 1 (1-2, 100 m), 2 (0-3, 150 m), 3 (3 to 2 one way,
// 100 m); junction 4 stands alone. No turn from road 0 onto road 1 at junction 1.
RoadNetwork_t Detours()
{
    RoadNetwork_t net;
    net.junctions = {{0, 0}, {0, 100}, {0, 200}, {100, 100}, {500, 500}};
    net.roads = {Road({0, 1}, {100}), Road({1, 2}, {100}), Road({0, 3}, {150}), Road({3, 2}, {100}, true)};
    net.bans = {{0, 1, 1}};
    return net;
}

TEST(RouteReference, OneWaysBansAndCosts)
{
    const RoadNetwork_t net = Detours();
    support::RefOptions_t plain;
    support::RefOptions_t noBans;
    noBans.bans = false;
    support::RefOptions_t bothWays;
    bothWays.oneWays = false;
    support::RefOptions_t slowTop;  // roads 0 and 1 cost three times their length
    slowTop.bans = false;
    slowTop.cost = [&](const RnRoad_t& road, std::uint32_t metres) {
        return &road == &net.roads[0] || &road == &net.roads[1] ? 3.0 * metres : double(metres);
    };
    const struct {
        const char* label;
        std::uint32_t from, to;
        const support::RefOptions_t* options;
        double cost;
        std::vector<std::uint32_t> junctions;
        std::vector<std::uint32_t> roads;
    } kRows[] = {
        {"the ban forces the detour", 0, 2, &plain, 250, {0, 3, 2}, {2, 3}},
        {"without bans straight on", 0, 2, &noBans, 200, {0, 1, 2}, {0, 1}},
        {"the ban holds one way only", 2, 0, &plain, 200, {2, 1, 0}, {1, 0}},
        {"against the one-way the long way", 2, 3, &plain, 350, {2, 1, 0, 3}, {1, 0, 2}},
        {"one-way ignored", 2, 3, &bothWays, 100, {2, 3}, {3}},
        {"costs by road", 0, 2, &slowTop, 250, {0, 3, 2}, {2, 3}},
        {"start is the end", 1, 1, &plain, 0, {1}, {}},
    };
    for (const auto& row : kRows) {
        const support::RefRoute_t r = support::ReferenceRoute(net, row.from, row.to, *row.options);
        ASSERT_TRUE(r.found) << row.label;
        EXPECT_EQ(row.cost, r.cost) << row.label;
        EXPECT_EQ(row.junctions, r.junctions) << row.label;
        EXPECT_EQ(row.roads, r.roads) << row.label;
    }
    EXPECT_FALSE(support::ReferenceRoute(net, 0, 4).found);
    EXPECT_EQ(std::numeric_limits<double>::max(), support::ReferenceCosts(net, 0)[4]);
}

} // namespace
