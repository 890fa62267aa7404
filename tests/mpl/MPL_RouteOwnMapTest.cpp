// The own map of a route leg: the leg's current map is offered to the engine as the
// calculation's own map and the others as candidates, so that the ends go on the start's and
// the end's maps whenever these have a road near enough, even where the current map's road is
// nearer; route maps without a current map offer every map (of several) as a candidate, the
// nearest road winning.

#include "mpl/MPL_RouteMaps.h"

#include "MPL_TestMaps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// 6 x 6 junctions 50 map units (about 120 m) apart, `north` units north of the first grid.
support::RoadNetwork_t OwnGrid(std::int32_t north)
{
    support::RoadNetwork_t net;
    for (std::int32_t r = 0; r < 6; ++r)
        for (std::int32_t c = 0; c < 6; ++c) net.junctions.push_back({2300000 + north + r * 50, 400000 + c * 50});
    for (std::uint32_t k = 0; k < 12; ++k) {
        support::RnRoad_t road;
        for (std::uint32_t i = 0; i < 6; ++i) road.junctions.push_back(k < 6 ? k * 6 + i : i * 6 + (k - 6));
        road.names = {"Street " + std::to_string(k)};
        net.roads.push_back(road);
    }
    return net;
}

struct OwnMaps_t {
    support::TempDir_t dir;
    std::vector<std::unique_ptr<mpl::ImageLocation_t>> images;
    mpl::Map_t Write(const support::RoadNetwork_t& net, std::uint32_t number)
    {
        support::RnOptions_t options;
        options.firstMapNumber = number;
        std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
        support::RnEncoding_t encoding;
        encoding.lineIds = [](std::size_t piece) {
            return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
        };
        support::EncodeRoadMap(net, planned[0], encoding);
        const support::MapDesc_t desc = mpltest::RoadMapDesc(planned[0]);
        const std::string path = dir / (desc.name + ".img");
        mpltest::WriteMapImage(path, {desc});
        images.push_back(std::make_unique<mpl::ImageLocation_t>(path, true, "", nullptr));
        mpl::Map_t map;
        map.Open(0x00030001, *images.back(), desc.name);
        return map;
    }
};

TEST(MplRouteOwnMap, TheEndsGoOnTheCandidateMapsBeforeTheCurrentMap)
{
    OwnMaps_t files;
    // The other map's streets lie 20 units (about 48 m) north of the current map's.
    const mpl::Map_t current = files.Write(OwnGrid(0), 20000001);
    const mpl::Map_t other = files.Write(OwnGrid(20), 30000001);
    // 4 units north of the current map's first row (16 units south of the other's), and 4 units
    // south of its last row.
    const MDB_position_type from{(2300000 + 4) * 256, (400000 + 25) * 256};
    const MDB_position_type to{(2300250 - 4) * 256, (400250 - 25) * 256};
    const auto mapsOf = [](const mpl::RouteAnswer_t& leg) {
        std::vector<std::uint32_t> ids;
        for (std::size_t i = 0; i < leg.route.nodes.size(); ++i) ids.push_back(leg.route.nodes[i].GetMapId());
        return ids;
    };

    mpl::RouteMaps_t maps;
    MDB_rte_cfg_type cfg;
    const mpl::RouteAnswer_t leg = mpl::CalculateRoute(current, from, other, to, other, cfg, maps, 200);
    ASSERT_EQ(leg.outcome, mpl::RouteOutcome_t::kRoute);
    ASSERT_GE(leg.route.nodes.size(), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(leg.route.nodes.size(), other.GetMapId()), mapsOf(leg));

    // The same two maps without a current one: the nearest roads, those of the first map.
    MDB_rte_cfg_type plain;
    const mpl::RouteAnswer_t nearest = mpl::CalculateRoute(maps, from, to, plain, 200);
    ASSERT_EQ(nearest.outcome, mpl::RouteOutcome_t::kRoute);
    EXPECT_EQ(std::vector<std::uint32_t>(nearest.route.nodes.size(), current.GetMapId()), mapsOf(nearest));
}

} // namespace
