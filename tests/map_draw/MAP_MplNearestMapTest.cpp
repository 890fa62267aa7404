// The features under a point of the demo product, found through the map product library: a
// point, a road and an area each give exactly what lies there, in the fixed order.

#include "map/draw/MAP_MplNearestMap.h"

#include "DemoTown.h"
#include "map/MAP_NearbyFeatures.h"
#include "mpl/MPL_ImageLocation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A town position (map units from the centre) as a position.
geo::Position_t MplTownAt(int x, int y)
{
    return geo::Position_t((2449008 + y) * 256, (435742 + x) * 256);
}

struct MplDemoFixture_t : testing::Test {
    support::TempDir_t dir;
    mpl::Map_t map;
    std::shared_ptr<map::MplNearestMap_t> adapter;
    void SetUp() override
    {
        const std::string path = dir.Path() + "/" + demo::kMapName + ".img";
        std::ofstream(path, std::ios::binary) << demo::BuildMapImage();
        map.Open(demo::kProductCode, mpl::ImageLocation_t(path, true, "", nullptr), demo::kMapName);
        adapter = std::make_shared<map::MplNearestMap_t>(map);
    }
    map::NearbyResult_t At(int x, int y, std::uint32_t radius = 20)
    {
        map::Nearest_t search;
        search.maps.push_back({adapter});
        search.centre = MplTownAt(x, y);
        search.radius = radius;
        search.level = map.FinestLevelBits();
        return map::FindNearbyFeatures(search, map::NearbyPointFilter(nullptr));
    }
    static std::vector<std::string> Names(const map::NearbyResult_t& r)
    {
        std::vector<std::string> names;
        for (const auto& p : r.points) names.push_back("point " + p.name);
        for (const auto& p : r.specialPoints) names.push_back("special " + p.name);
        if (r.junctionFound) names.push_back("junction " + r.junctionText);
        for (const auto& l : r.lines) names.push_back("line " + l.name);
        for (const auto& a : r.areas) names.push_back("area " + a.name);
        return names;
    }
};

TEST_F(MplDemoFixture_t, APointARoadAndAnAreaOfTheDemoProduct)
{
    const std::uint8_t levelBefore = map.GetLevelBits();
    EXPECT_EQ(Names(At(150, 40)), (std::vector<std::string>{"point Town Hall"}));
    EXPECT_EQ(Names(At(-300, -120)), (std::vector<std::string>{"line Mill Lane"}));
    EXPECT_EQ(Names(At(-285, 160)), (std::vector<std::string>{"area Linden Park"}));
    // Where two roads meet: the junction, and the roads are not listed again.
    const auto names = Names(At(120, -120));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front().rfind("junction ", 0), 0u) << names.front();
    EXPECT_NE(names.front().find("Mill Lane"), std::string::npos);
    EXPECT_NE(names.front().find("Market Street"), std::string::npos);
    for (const auto& n : names) EXPECT_NE(n.rfind("line ", 0), 0u) << n;
    // The searches leave the map as they found it.
    EXPECT_EQ(map.GetLevelBits(), levelBefore);
}

} // namespace
