// velmor-mapgen's generated country: sizes it accepts, and a small country written as a product
// whose maps open and whose routing data read back junction by junction.

#include "DemoImage.h"
#include "MAPGEN_RoadMapCheck.h"
#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_Maneuver.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

namespace {

// The junctions of a small country's first town, read through the map the product made: going
// straight on along a street is no manoeuvre, turning from the street onto the avenue is a turn
// by its angle, and the description counts the crossing's links.
TEST(MapgenCountry, TownCrossingDescribedFromItsMap)
{
    support::CountryOptions_t country;
    ASSERT_TRUE(mapgen::ParseCountry("1x1x5", country));
    const mapgen::Extract_t e = mapgen::CountryExtract(country);
    support::TempDir_t scratch;
    mapgen::Options_t options;
    options.folder = scratch / "country";
    const mapgen::Summary_t s = mapgen::MakeProduct(e, options);
    ASSERT_EQ(1u, s.maps.size());
    const support::RnMap_t& plan = s.plans[0];
    MDB_map_type map;
    MDB_map_location location;
    location.image = std::make_shared<demo::ImageFiles_t>(s.maps[0].image);
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, plan.name.c_str(), plan.name.c_str(), location));
    MDB_rte_map_type slot;
    ASSERT_EQ(MDB_OK, MDB_open_route_map(&map, &slot, false, false));

    // Junction (i, j) of the town grid; roads 2 and 3 are the second street (eastwards) and the
    // second avenue (northwards), crossing at (1, 1).
    const auto node = [&](std::uint32_t i, std::uint32_t j) { return plan.nodes[plan.NodeOfJunction(j * 5 + i)].id; };
    const auto link = [&](std::int32_t from, std::int32_t to) {
        MDB_link_type l;
        EXPECT_EQ(MDB_OK, MDB_link_between(nullptr, &slot, from, to, -1, &l));
        return l;
    };
    const MDB_link_type in = link(node(0, 1), node(1, 1));
    const MDB_link_type on = link(node(1, 1), node(2, 1));
    const MDB_link_type left = link(node(1, 1), node(1, 2));
    ASSERT_EQ(in.road, on.road) << "the street goes on through the crossing";
    ASSERT_NE(in.road, left.road);
    const auto dir = [](const MDB_link_type& l) { return (l.flags & MDB_LINK_DIRECTION) ? 1 : 0; };
    const MDB_desc_road_type arriving{in.road, dir(in), 0};

    MDB_desc_scratch_type work;
    MDB_node_desc_type d;
    MDB_position_type at{0, 0};
    bool ends = true, starts = true;
    ASSERT_EQ(MDB_OK, MDB_describe_node(&slot, nullptr, &work, node(1, 1), &at, 0, arriving, {on.road, dir(on), 0}, &d, &ends, &starts));
    EXPECT_EQ(e.network.junctions[6].lat * 256, at.lat);
    EXPECT_EQ(4, d.link_count);
    EXPECT_TRUE(d.has_arrival);
    EXPECT_TRUE(d.leaving_is_straightest);
    EXPECT_FALSE(ends);
    EXPECT_FALSE(starts);
    EXPECT_EQ(0, d.fan);
    const std::uint32_t street = static_cast<std::uint32_t>(plan.roadOffsets[2]);
    EXPECT_EQ(street, in.road);
    EXPECT_EQ(0, MDB_classify_maneuver(0, 0, 0, 2, 2, 0, 0, false, false, &d, false, 0, 0, false, false, 7, 7));

    // Left onto the avenue: the street heads east (64), the avenue north (0): t = 192.
    ASSERT_EQ(MDB_OK, MDB_describe_node(&slot, nullptr, &work, node(1, 1), &at, 192, arriving, {left.road, dir(left), 0}, &d,
                                        nullptr, nullptr));
    EXPECT_FALSE(d.leaving_is_straightest);
    EXPECT_EQ(3, d.enterable) << "east, north and south";
    EXPECT_EQ(6, MDB_classify_maneuver(192, 0, 0, 2, 2, 0, 0, false, false, &d, false, 0, 0, false, false, 7, 8));
    MDB_close_map(&map);
}

} // namespace

namespace {

// The road kinds guidance reads from a real map agree with the OpenStreetMap highway each road
// came from: links (line types 8 and 9) are ramps, roundabouts (12) roundabouts, the rest
// ordinary roads; classes and levels follow the line type.
TEST(MapgenGuidance, RoadKindsOfLiechtenstein)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no " << pbf << " (the shared data folder is absent)";
    const mapgen::Extract_t e = mapgen::ReadOsm(pbf);
    support::TempDir_t scratch;
    mapgen::Options_t options;
    options.folder = scratch / "li";
    const mapgen::Summary_t s = mapgen::MakeProduct(e, options);
    ASSERT_EQ(1u, s.maps.size());
    const support::RnMap_t& plan = s.plans[0];
    MDB_map_type map;
    MDB_map_location location;
    location.image = std::make_shared<demo::ImageFiles_t>(s.maps[0].image);
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, plan.name.c_str(), plan.name.c_str(), location));
    std::map<int, unsigned> kinds;
    for (std::uint32_t r : plan.roads) {
        MDB_ulnk_hdr_type rec;
        ASSERT_EQ(MDB_OK, MDB_road_get(&map, static_cast<std::int32_t>(plan.roadOffsets[r]), &rec));
        int level = -1, cls = -1, kind = -1;
        ASSERT_EQ(MDB_OK, MDB_road_attrs(&map, &rec, &level, &cls, &kind, nullptr, nullptr)) << "road " << r;
        const int type = e.network.roads[r].lineType;
        EXPECT_EQ(MDB_road_kind_of_type(type), kind) << "road " << r << " type " << type;
        if (rec.node_block != 0) {
            // Roads with node data carry their own class and level.
            EXPECT_EQ(e.network.roads[r].roadClass, cls) << "road " << r;
            EXPECT_EQ(e.network.roads[r].level, level) << "road " << r;
        } else if (type == 6) {
            EXPECT_EQ(0, level);
            EXPECT_EQ(2, cls);
        }
        ++kinds[kind];
    }
    EXPECT_GT(kinds[MDB_ROAD_KIND_RAMP], 0u) << "the extract has motorway and trunk links";
    EXPECT_GT(kinds[MDB_ROAD_KIND_ORDINARY], 1000u);
    MDB_close_map(&map);
}

} // namespace
