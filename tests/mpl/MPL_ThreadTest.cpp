// Copies of one map searched on two threads while a third queries the map itself; route legs
// converted (with their texts) on two threads while a third walks a map.

#include "mpl/MPL_Map.h"

#include "mpl/MPL_LabelUtils.h"
#include "mpl/MPL_RouteRequest.h"

#include "MPL_TestMaps.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Walk_t {
    std::vector<std::uint32_t> points, lines, areas;
    bool operator==(const Walk_t& o) const { return points == o.points && lines == o.lines && areas == o.areas; }
};

Walk_t WalkAll(mpl::Map_t& map, const mpl::Criteria_t& criteria)
{
    Walk_t walk;
    for (const auto& p : map.SearchPoints(criteria)) walk.points.push_back(p.Id());
    for (const auto& l : map.SearchLines(criteria)) walk.lines.push_back(l.Id());
    for (const auto& a : map.SearchAreas(criteria)) walk.areas.push_back(a.Id());
    return walk;
}

TEST(MplThreads, CopiesSearchOnTwoThreadsWhileAThirdQueriesTheMap)
{
    support::TempDir_t dir;
    const support::MapDesc_t desc = support::GeneratedMap(64, 20, 11);
    mpltest::WriteMapImage(dir / "00000002.img", {desc});
    mpl::ImageLocation_t image(dir / "00000002.img", true, "", nullptr);
    mpl::Map_t map;
    map.Open(0x00020001, image, desc.name);

    mpl::Criteria_t all;
    all.bits = 24;
    all.box = map.GetBoundingBox();
    const Walk_t expected = WalkAll(map, all);
    ASSERT_FALSE(expected.points.empty());
    std::vector<mpl::Point_t> points;
    for (std::uint32_t id : expected.points) points.push_back(map.GetPoint(id));

    constexpr int kRounds = 6;
    mpl::Map_t first(map), second(map);
    std::atomic<int> failures{0};
    auto searcher = [&](mpl::Map_t& copy) {
        for (int round = 0; round < kRounds; ++round)
            if (!(WalkAll(copy, all) == expected)) ++failures;
    };
    std::thread a(searcher, std::ref(first));
    std::thread b(searcher, std::ref(second));
    std::thread c([&] {
        for (int round = 0; round < kRounds; ++round)
            for (const mpl::Point_t& p : points) {
                const mpl::Point_t again = map.GetPoint(p.Id());
                if (again.point.latitude != p.point.latitude || again.point.type != p.point.type) ++failures;
            }
    });
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(0, failures.load());
}

// The maps of a leg of n nodes on one road, for the conversion threads.
class ThreadRouteMaps_t : public mpl::RouteMapsIntf_t {
public:
    bool HasMap(std::uint32_t) const override { return true; }
    void OpenRouting(std::uint32_t) override {}
    NodeData_t ReadNode(std::uint32_t, std::uint32_t, std::uint32_t node) override
    {
        NodeData_t d;
        d.position = {0, std::int32_t(node) * 100};
        d.pointIndex = static_cast<std::uint16_t>(node % 2);
        return d;
    }
    LineData_t ReadLine(std::uint32_t, std::uint32_t) override
    {
        // Labels of unnamed objects come from the shared type-name caches.
        return {2, mpl::LineTypeName(2, 0)};
    }
    std::uint16_t PieceOfLine(std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    mpl::RouteRoad_t LoadRoad(std::uint32_t, std::uint32_t roadId) override
    {
        return {roadId, 1, {{2, 0, 1, {{0, 0}, {0, 100}}}}, mpl::AreaTypeName(0x4C, 0)};
    }
    std::uint32_t CountRoadLinks(std::uint32_t, std::uint32_t, std::uint32_t node) override { return node; }
    std::vector<mpl::RouteNodeLink_t> GetNodeLinks(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return {};
    }
    mpl::RoadSign_t ReadRoadSign(std::uint32_t, const mpl::RouteNodeLink_t&) override { return {{}, 0}; }
};

TEST(MplThreads, RouteLegsConvertOnTwoThreadsWhileAThirdWalksAMap)
{
    support::TempDir_t dir;
    const support::MapDesc_t desc = support::GeneratedMap(16, 10, 5);
    mpltest::WriteMapImage(dir / "00000003.img", {desc});
    mpl::ImageLocation_t image(dir / "00000003.img", true, "", nullptr);
    mpl::Map_t map;
    map.Open(0x00020001, image, desc.name);
    mpl::Criteria_t all;
    all.bits = 24;
    all.box = map.GetBoundingBox();
    const Walk_t expected = WalkAll(map, all);

    // An engine answering a leg of 40 turns on the first try.
    const mpl::RouteEngineRun_t engine = [](std::uint8_t* buffer, std::size_t, mpl::RoadLocation_t& start,
                                            mpl::RoadLocation_t& end) {
        const std::uint32_t n = 40;
        buffer[0] = n;
        buffer[32] = 36;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t* r = buffer + 36 + 32 * i;
            r[0] = 1;
            r[4] = 7;
            r[7] = static_cast<std::uint8_t>(i % 2 ? 2 : 5);
            r[8] = static_cast<std::uint8_t>(10 + i);
            r[12] = 50;
        }
        start.firstNode = 10;
        start.lengthToFirst = 5000;
        start.mapId = end.mapId = 1;
        start.roadId = end.roadId = 7;
        end.firstNode = 60;
        return 0;
    };
    constexpr int kRounds = 20;
    std::atomic<int> failures{0};
    auto converter = [&] {
        for (int round = 0; round < kRounds; ++round) {
            ThreadRouteMaps_t maps;
            const mpl::RouteAnswer_t answer = mpl::RunRouteRequest(false, engine, maps);
            if (answer.route.nodes.size() != 42 || answer.route.nodes[1].text.empty()) ++failures;
        }
    };
    std::thread a(converter), b(converter);
    std::thread c([&] {
        for (int round = 0; round < 4; ++round)
            if (!(WalkAll(map, all) == expected)) ++failures;
    });
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(0, failures.load());
}

} // namespace
