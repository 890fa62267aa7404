// MAP_RealNearestAddressTest.cpp - the nearest-feature search over the velmor-mapgen product of the
// Liechtenstein extract names a house by its address: at a numbered house node, the road beside
// it gives the node's number with its street. The nodes come from our own libosmium reading of
// the OpenStreetMap file (not the reader velmor-mapgen uses).
// Map data © OpenStreetMap contributors, ODbL.

#include "map/MAP_NearbyFeatures.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "mpl/MPL_ImageLocation.h"
#include "pal/PAL_CodePage.h"
#include "support/TestSupport.h"

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kNearPbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
constexpr double kNearSemicircles = 2147483648.0 / 180.0;

struct NearHouse_t {
    std::string street, number;  // UTF-8
    double lat, lon;
};

// Numbered house nodes with a street and a plain number (digits only: the nearest search gives
// the number as a number).
class NearHouses_t : public osmium::handler::Handler {
public:
    std::vector<NearHouse_t> houses;
    void node(const osmium::Node& n)
    {
        const char* number = n.tags().get_value_by_key("addr:housenumber");
        const char* street = n.tags().get_value_by_key("addr:street");
        if (!number || !street || !n.location().valid()) return;
        const std::string digits = number;
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return;
        houses.push_back({street, digits, n.location().lat(), n.location().lon()});
    }
};

} // namespace

TEST(MapRealNearestAddress, HousesAreNamedByTheirNumberAndStreet)
{
    if (!std::filesystem::exists(kNearPbf)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm";
    support::TempDir_t dir;
    const std::string folder = dir / "product";
    const std::string command =
        std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --grid 1x1 '" + kNearPbf + "' '" + folder + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "velmor-mapgen failed";
    std::string image;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/product/maps"))
        if (entry.path().extension() == ".img" && entry.path().stem() != "SEARCH") image = entry.path().string();
    ASSERT_FALSE(image.empty());
    mpl::Map_t map;
    map.Open(0x00780001, mpl::ImageLocation_t(image, true, "", nullptr), std::filesystem::path(image).stem().string());
    ASSERT_TRUE(map.IsOpen());
    auto adapter = std::make_shared<map::MplNearestMap_t>(map);

    NearHouses_t reader;
    osmium::io::Reader input{kNearPbf, osmium::osm_entity_bits::node};
    osmium::apply(input, reader);
    input.close();
    ASSERT_GT(reader.houses.size(), 40u);

    // Per house: its number on a road within 30 m (the road's details at the house), and then
    // the feature search's text for it, unless a junction lies there (whose roads the search
    // names instead).
    std::size_t onRoad = 0, atJunction = 0, named = 0;
    for (const NearHouse_t& h : reader.houses) {
        const geo::Position_t at(static_cast<std::int32_t>(h.lat * kNearSemicircles), static_cast<std::int32_t>(h.lon * kNearSemicircles));
        map.SelectLevel(map.FinestLevelBits());
        adapter->SetQueryCircle(at, 30);
        bool numbered = false;
        for (const map::NearestLineCandidate_t& c : adapter->NearestLines(at)) {
            if (c.lineId == -1) break;
            if (c.distance > 30) continue;
            const map::NearestLineDetails_t d = adapter->LineDetails(c);
            for (const map::NearestAddress_t& side : d.sides)
                numbered = numbered || (!side.Empty() && std::to_string(side.number) == h.number &&
                                        adapter->GetLabel(d.labelId, 0) == pal::FromUtf8(1252, h.street));
        }
        if (!numbered) continue;
        ++onRoad;
        // The feature search as the map window runs it under the pointer, in the map's order of
        // number and street.
        map::Nearest_t search;
        search.maps.push_back({adapter});
        search.centre = at;
        search.radius = 30;
        search.level = map.FinestLevelBits();
        const map::NearbyResult_t found = map::FindNearbyFeatures(search, map::NearbyPointFilter(nullptr));
        // (The search gives its texts as the user interface shows them, in UTF-8.)
        const std::string want = map.StreetBeforeNumber() ? h.street + " " + h.number : h.number + " " + h.street;
        bool hit = false;
        for (const auto& line : found.lines) hit = hit || (line.byAddress && (line.name == want || line.name == pal::FromUtf8(1252, want)));
        if (hit) ++named;
        else if (found.junctionFound) ++atJunction;
        else std::cout << "  not named: " << want << "\n";
    }
    std::cout << reader.houses.size() << " numbered house nodes with a plain number (libosmium): " << onRoad
              << " with their number on a road within 30 m, of them " << named << " named by their address in the feature search, "
              << atJunction << " by the junction beside them\n";
    // The others stand farther from every road or between the number nodes of their road.
    EXPECT_GE(onRoad * 10, reader.houses.size() * 7);
    EXPECT_EQ(named + atJunction, onRoad);
    EXPECT_GT(named, 0u);
}
