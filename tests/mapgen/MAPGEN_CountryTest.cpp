// velmor-mapgen's generated country: sizes it accepts, and a small country written as a product
// whose maps open and whose routing data read back junction by junction.

#include "DemoImage.h"
#include "MAPGEN_RoadMapCheck.h"
#include "MapgenCountry.h"
#include "MapgenProduct.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(MapgenCountry, SizesAccepted)
{
    const struct {
        const char* text;
        bool ok;
        std::uint32_t x, y, streets;
    } kRows[] = {
        {"32x32x32", true, 32, 32, 32}, {"1x1x2", true, 1, 1, 2},  {"64x64x250", true, 64, 64, 250},
        {"65x1x4", false, 0, 0, 0},     {"4x4x1", false, 0, 0, 0}, {"4x4", false, 0, 0, 0},
        {"4x4x4x", false, 0, 0, 0},     {"x4x4", false, 0, 0, 0},  {"4x-4x4", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& r : kRows) {
        support::CountryOptions_t o;
        EXPECT_EQ(r.ok, mapgen::ParseCountry(r.text, o)) << r.text;
        if (!r.ok) continue;
        EXPECT_EQ(r.x, o.townsX) << r.text;
        EXPECT_EQ(r.y, o.townsY) << r.text;
        EXPECT_EQ(r.streets, o.streets) << r.text;
    }
}

TEST(MapgenCountry, SmallCountryReadsBackFromItsMaps)
{
    support::CountryOptions_t country;
    ASSERT_TRUE(mapgen::ParseCountry("3x2x6", country));
    const mapgen::Extract_t e = mapgen::CountryExtract(country);
    ASSERT_EQ(3u * 2 * 6 * 6, e.network.junctions.size());
    ASSERT_EQ(e.network.roads.size(), e.roadLevels.size());
    support::TempDir_t scratch;
    mapgen::Options_t options;
    options.folder = scratch / "country";
    options.columns = 2;
    options.rows = 2;
    const mapgen::Summary_t s = mapgen::MakeProduct(e, options);
    ASSERT_EQ(4u, s.maps.size());
    std::set<std::uint32_t> junctions;
    std::uint64_t metres = 0;
    for (std::size_t i = 0; i < s.maps.size(); ++i) {
        MDB_map_type map;
        MDB_map_location location;
        location.image = std::make_shared<demo::ImageFiles_t>(s.maps[i].image);
        ASSERT_EQ(MDB_OK, MDB_open_map(&map, s.plans[i].name.c_str(), s.plans[i].name.c_str(), location));
        mapcheck::ExpectRoadMapReadsBack(&map, e.network, s.plans[i], nullptr, &junctions, &metres);
        MDB_close_map(&map);
    }
    EXPECT_EQ(e.network.junctions.size(), junctions.size());
    std::uint64_t described = 0;
    for (const auto& road : e.network.roads)
        for (std::size_t k = 0; k + 1 < road.junctions.size(); ++k) described += support::RnEdgeMetres(e.network, road, k);
    EXPECT_EQ(described, metres);
}

} // namespace
