// Copies of one map searched on two threads while a third queries the map itself; route legs
// converted (with their texts) on two threads while a third walks a map.

#include "mpl/MPL_Map.h"

#include "mpl/MPL_LabelUtils.h"
#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_RouteRequest.h"

#include "MPL_TestMaps.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace {

// Runs map walks, point queries, leg conversions and route calculations on three threads at once
// and counts results that differ from what is expected. In the three tests the main thread writes
// the images, opens the maps and records a reference walk before a thread starts. The threads then
// repeat their work for a fixed number of rounds and add mismatches to one atomic counter, which
// the main thread reads after joining them. Walks are equal only if the ids match in the same
// order, so a reordered result counts as a failure too.
struct Walk_t {
    std::vector<std::uint32_t> points, lines, areas;
    bool operator==(const Walk_t& o) const { return points == o.points && lines == o.lines && areas == o.areas; }
};

// Keeps ids only, in the order the searches hand them out: two walks can be compared without
// holding on to the objects. Points, lines and areas are searched one after the other with the
// same criteria.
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
    // Declared first and so destroyed last, after the image and the map made from the file in it.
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
    // An empty walk would equal another empty walk and leave the third thread nothing to query.
    // The fatal check also returns before a std::thread exists; leaving the test with a joinable
    // thread would terminate the program.
    ASSERT_FALSE(expected.points.empty());
    std::vector<mpl::Point_t> points;
    // A reference taken on this thread: the third thread fetches the same ids again and compares
    // with these objects.
    for (std::uint32_t id : expected.points) points.push_back(map.GetPoint(id));

    constexpr int kRounds = 6;
    // Both copies are made before a thread runs, so what is tested is use of the copies side by
    // side, not copying a map during a query.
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
                // Goes to the original map, while the searchers work on its copies. Latitude and
                // type are the two values compared.
                const mpl::Point_t again = map.GetPoint(p.Id());
                if (again.point.latitude != p.point.latitude || again.point.type != p.point.type) ++failures;
            }
    });
    // The threads hold references to locals of this test, so they are joined before the counter is
    // read and before those locals go.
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
        // The answer depends on the node number alone: node 10 lies at {0, 1000} with point index
        // 0, node 11 at {0, 1100} with point index 1. With no fields in the class, the calls share
        // nothing through it.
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
    std::shared_ptr<const mpl::RouteRoad_t> LoadRoad(std::uint32_t, std::uint32_t roadId) override
    {
        // The text here is an area type name, where ReadLine asks for a line type name, so the two
        // methods draw on different name lookups.
        return std::make_shared<const mpl::RouteRoad_t>(
            mpl::RouteRoad_t{roadId, 1, {{2, 0, 1, {{0, 0}, {0, 100}}}}, mpl::AreaTypeName(0x4C, 0)});
    }
    std::uint32_t CountRoadLinks(std::uint32_t, std::uint32_t, std::uint32_t node) override { return node; }
    std::vector<mpl::RouteNodeLink_t> GetNodeLinks(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        // No node has links, whatever CountRoadLinks answers for it.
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
        // With 40 records the result takes 36 + 32 * 40 = 1316 bytes.
        const std::uint32_t n = 40;
        // The whole result is written, as the engine writes it (the buffer is not cleared).
        std::fill(buffer, buffer + 36 + 32 * n, std::uint8_t{0});
        // The count fits one byte; the fill above has left the bytes after it zero.
        buffer[0] = n;
        // The same 36 as in the record address below: the first record starts right behind the
        // header.
        buffer[32] = 36;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Record i starts at 36 + 32 * i, so record 0 is at 36 and record 39 at 1284, ending
            // at 1316.
            std::uint8_t* r = buffer + 36 + 32 * i;
            r[0] = 1;
            r[4] = 7;
            r[7] = static_cast<std::uint8_t>(i % 2 ? 2 : 5);
            // Numbers 10 to 49, one per record, beginning with the number start.firstNode gets
            // below.
            r[8] = static_cast<std::uint8_t>(10 + i);
            r[12] = 50;
        }
        start.firstNode = 10;
        start.lengthToFirst = 5000;
        start.mapId = end.mapId = 1;
        // Map 1 and road 7 are the values the records carry in r[0] and r[4].
        start.roadId = end.roadId = 7;
        end.firstNode = 60;
        return 0;
    };
    constexpr int kRounds = 20;
    std::atomic<int> failures{0};
    // Both threads run this one closure and share the engine, whose lambda captures nothing and
    // writes only through its arguments. The maps and the answer are made anew in each round.
    auto converter = [&] {
        for (int round = 0; round < kRounds; ++round) {
            ThreadRouteMaps_t maps;
            const mpl::RouteAnswer_t answer = mpl::RunRouteRequest(engine, maps);
            // 42 is the 40 records and two more nodes. The size is tested first, so nodes[1] is
            // read only when it exists.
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

// Two threads calculate route legs over their own copies of the maps of a street grid while a
// third walks the maps themselves.
TEST(MplThreads, TwoThreadsRouteOverCopiesWhileAThirdWalksTheMaps)
{
    support::RoadNetwork_t net;
    const std::uint32_t n = 8;
    // Junction (r, c) gets index r * 8 + c; neighbours are 50 units apart.
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 50, 400000 + static_cast<std::int32_t>(c) * 50});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        support::RnRoad_t road;
        // Roads 0 to 7 follow the rows and 8 to 15 the columns: road 2 takes junctions 16 to 23,
        // road 9 takes 1, 9, 17 and on to 57. Each junction therefore lies on two roads.
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.names = {"Street " + std::to_string(k)};
        net.roads.push_back(road);
    }
    support::RnOptions_t options;
    options.columns = 2;
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
    support::RnEncoding_t encoding;
    // One id per piece, 1 in the upper half and the piece number from 1 in the lower: piece 0
    // gives 0x10001.
    encoding.lineIds = [](std::size_t piece) {
        return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
    };
    support::TempDir_t dir;
    std::vector<mpl::Map_t> maps;
    for (support::RnMap_t& m : planned) {
        support::EncodeRoadMap(net, m, encoding);
        const support::MapDesc_t desc = mpltest::RoadMapDesc(m);
        mpltest::WriteMapImage(dir / (desc.name + ".img"), {desc});
        maps.emplace_back();
        maps.back().Open(0x00030001, mpl::ImageLocation_t(dir / (desc.name + ".img"), true, "", nullptr), desc.name);
    }
    // Positions are junction units times 256. The start is 3 units from junction 0 along Street 8,
    // the end 3 units before junction 63 on Street 15. These two columns share no junction, so a
    // route has to use a row street as well.
    const MDB_position_type from{(net.junctions[0].lat + 3) * 256, net.junctions[0].lon * 256};
    const MDB_position_type to{(net.junctions[n * n - 1].lat - 3) * 256, net.junctions[n * n - 1].lon * 256};
    std::vector<Walk_t> expected;
    std::vector<mpl::Criteria_t> criteria;
    // Fills criteria and expected in the order of maps; the third thread relies on the common
    // index, as each map has its own bounding box.
    for (mpl::Map_t& map : maps) {
        mpl::Criteria_t all;
        all.bits = 24;
        all.box = map.GetBoundingBox();
        criteria.push_back(all);
        expected.push_back(WalkAll(map, all));
    }
    // Copies for the two routing threads, made on this thread.
    std::vector<std::unique_ptr<mpl::RouteMaps_t>> copies;
    for (int t = 0; t < 2; ++t) {
        copies.push_back(std::make_unique<mpl::RouteMaps_t>());
        for (const mpl::Map_t& map : maps) copies.back()->Add(map);
    }
    std::atomic<int> failures{0};
    auto router = [&](mpl::RouteMaps_t& mine) {
        for (int round = 0; round < 4; ++round) {
            MDB_rte_cfg_type cfg;
            const mpl::RouteAnswer_t answer = mpl::CalculateRoute(mine, from, to, cfg, 200);
            // The outcome is tested before the nodes and the size before nodes[0], so a failed
            // calculation is counted without reading a missing node.
            if (answer.outcome != mpl::RouteOutcome_t::kRoute || answer.route.nodes.size() < 3 ||
                answer.route.nodes[0].text.empty())
                ++failures;
        }
    };
    std::thread a(router, std::ref(*copies[0]));
    std::thread b(router, std::ref(*copies[1]));
    std::thread c([&] {
        for (int round = 0; round < 4; ++round)
            for (std::size_t i = 0; i < maps.size(); ++i)
                if (!(WalkAll(maps[i], criteria[i]) == expected[i])) ++failures;
    });
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(0, failures.load());
}

} // namespace
