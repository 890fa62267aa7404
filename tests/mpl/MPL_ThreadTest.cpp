// Copies of one map searched on two threads while a third queries the map itself.

#include "mpl/MPL_Map.h"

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

} // namespace
