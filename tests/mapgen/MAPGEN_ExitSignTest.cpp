// Exit signs that velmor-mapgen takes from motorway junctions: the sign entries of a junction's
// and an exit road's tags, the signs of a small hand-written extract, and the same signs read
// back from its product by the engine's description of the road ahead of a vehicle.

#include "DemoImage.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "support/TestSupport.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RoadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ExitEntries_t = std::vector<std::pair<std::uint8_t, std::string>>;

const std::string kExitOsm = std::string(VELMOR_SOURCE_DIR) + "/tests/data/motorway-exit.osm";

TEST(MapgenExitSign, EntriesOfTheTags)
{
    std::string longName;
    for (int i = 0; i < 30; ++i) longName += "\xc3\x84";  // "Ä", two bytes each
    std::string many;
    for (int i = 0; i < 25; ++i) many += (i ? ";" : "") + std::to_string(i);
    const struct {
        const char* what;
        mapgen::ExitTags_t junction;
        mapgen::ExitRoadTags_t road;
        ExitEntries_t expected;
    } kCases[] = {
        {"every tag",
         {"12", "Nord", ""},
         {"Vaduz; Schaan", "28", ""},
         {{1, "12"}, {3, "28"}, {2, "Vaduz"}, {2, "Schaan"}, {4, "Nord"}}},
        {"the road's exit_to without destination", {"", "", "Buchs"}, {"", "", "Sevelen"}, {{2, "Sevelen"}}},
        {"the junction's exit_to when the road has none", {"7", "", "Buchs"}, {"", "", ""}, {{1, "7"}, {2, "Buchs"}}},
        {"destination before exit_to", {"", "", "Buchs"}, {"Vaduz", "", "Sevelen"}, {{2, "Vaduz"}}},
        {"blank and empty values left out", {" ;12a; ", "", ""}, {";;Vaduz;", " ", ""}, {{1, "12a"}, {2, "Vaduz"}}},
        {"no tags, no sign", {}, {}, {}},
        {"a long text cut between characters", {"", longName, ""}, {}, {{4, longName.substr(0, 50)}}},
    };
    for (const auto& c : kCases) EXPECT_EQ(mapgen::ExitSignEntries(c.junction, c.road), c.expected) << c.what;

    // Twenty-five numbers: the first twenty.
    const ExitEntries_t capped = mapgen::ExitSignEntries({many, "", ""}, {});
    ASSERT_EQ(capped.size(), mapgen::kMaxSignEntries);
    EXPECT_EQ(capped.back(), (std::pair<std::uint8_t, std::string>{1, "19"}));
    // A cut that would split a character keeps it whole or leaves it out.
    const ExitEntries_t odd = mapgen::ExitSignEntries({"", "x" + longName, ""}, {});
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].second, "x" + longName.substr(0, 48));
}

TEST(MapgenExitSign, SignsOfAnExtractAndTheirProduct)
{
    const mapgen::Extract_t e = mapgen::ReadOsm(kExitOsm);
    EXPECT_EQ(e.exitJunctions, 2u);
    const auto roadOf = [&](std::int64_t way) {
        return static_cast<std::uint32_t>(std::find(e.roadWays.begin(), e.roadWays.end(), way) - e.roadWays.begin());
    };
    // Junction 12: the ramp (way 102) signed on the motorway (way 101); junction 13's plain street
    // tells nothing and is no ramp, so it has no sign.
    ASSERT_EQ(e.network.signs.size(), 1u);
    const support::RnSign_t& sign = e.network.signs[0];
    EXPECT_EQ(sign.road, roadOf(101));
    EXPECT_EQ(sign.exit, roadOf(102));
    EXPECT_TRUE(sign.forward);
    EXPECT_EQ(e.network.junctions.at(sign.junction), (support::RnPos_t{mapgen::ToUnits(47.2080), mapgen::ToUnits(9.5540)}));
    const ExitEntries_t expected = {{1, "12"}, {3, "28"}, {2, "Vaduz"}, {2, "Schaan"}, {4, "Ruggell S\xc3\xbc" "d"}};
    EXPECT_EQ(sign.entries, expected);

    // The engine reads the sign of the next exit for a vehicle on the motorway heading north
    // before junction 12, and none after it.
    support::TempDir_t scratch;
    mapgen::Options_t options;
    options.folder = scratch / "product";
    options.columns = options.rows = 1;
    const mapgen::Summary_t s = mapgen::MakeProduct(e, options);
    ASSERT_EQ(s.maps.size(), 1u);
    MDB_map_type map;
    MDB_map_location location;
    location.image = std::make_shared<demo::ImageFiles_t>(s.maps[0].image);
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, s.plans[0].name.c_str(), s.plans[0].name.c_str(), location));
    const auto at = [](double lat, double lon) {
        return MDB_position_type{static_cast<std::int32_t>(lat * 11930464.711111112),
                                 static_cast<std::int32_t>(lon * 11930464.711111112)};
    };
    char t1[51], t2[51], t3[51];
    bool ramp = false;
    const MDB_position_type before = at(47.2060, 9.5540);
    ASSERT_TRUE(MDB_describe_road_at(&map, &before, 0, t1, sizeof t1, t2, sizeof t2, t3, sizeof t3, "/", &ramp));
    EXPECT_STREQ(t1, "12");
    EXPECT_STREQ(t2, "28/Vaduz/Schaan");
    EXPECT_STREQ(t3, "Ruggell S\xc3\xbc" "d");
    EXPECT_TRUE(ramp);
    const MDB_position_type after = at(47.2100, 9.5540);
    EXPECT_FALSE(MDB_describe_road_at(&map, &after, 0, t1, sizeof t1, t2, sizeof t2, t3, sizeof t3, "/", &ramp))
        << "junction 13 has no sign";
    MDB_close_map(&map);
}

} // namespace
