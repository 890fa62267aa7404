// The cities of a map's own place tables on the Liechtenstein product (Map data © OpenStreetMap
// contributors, ODbL): every town and village of the extract, read here with libosmium, is
// suggested by its first letters and found by its name at its place, in any case; the search
// stops at the limit.

#include "FND_RealProduct.h"

#include "fnd/FND_MapCitySearch.h"
#include "geo/GEO_Vector.h"

#include <gtest/gtest.h>

#ifdef VELMOR_MAPGEN_PROGRAM

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <cctype>

namespace {

// ASCII letters in lower case (the rest as it is).
std::string Lower(std::string s)
{
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Places_t : osmium::handler::Handler {
    struct Place_t {
        std::string name;
        geo::Position_t at;
    };
    std::vector<Place_t> places;
    void node(const osmium::Node& n)
    {
        const char* place = n.tags().get_value_by_key("place");
        const char* name = n.tags().get_value_by_key("name");
        if (!place || !name || !*name || !n.location().valid()) return;
        const std::string kind = place;
        if (kind == "city" || kind == "town" || kind == "village")
            places.push_back({name, fndtest::Degrees(n.location().lat(), n.location().lon())});
    }
};

TEST(FndMapCities, EveryTownAndVillageIsFoundAtItsPlace)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fndtest::OpenLiechtensteinMaps();
    if (maps.empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
    Places_t extract;
    osmium::io::Reader input{fndtest::LiechtensteinExtract(), osmium::osm_entity_bits::node};
    osmium::apply(input, extract);
    input.close();
    ASSERT_GT(extract.places.size(), 5u);
    std::size_t found = 0;
    for (const Places_t::Place_t& place : extract.places) {
        std::vector<fnd::FindResult_t> results;
        std::vector<std::string> names;
        for (const auto& map : maps) {
            for (auto& r : fnd::FindMapCities(map, Lower(place.name), 20, 7))
                results.push_back(std::move(r));
            for (auto& n : fnd::MapCityNames(*map, place.name.substr(0, 3), 50)) names.push_back(n);
        }
        const auto near = std::find_if(results.begin(), results.end(), [&](const fnd::FindResult_t& r) {
            return geo::Distance(r.GetPosition(), place.at) < 100.0;
        });
        if (near == results.end()) {
            ADD_FAILURE() << place.name << " is not found at its place";
            continue;
        }
        ++found;
        EXPECT_EQ(near->searchType, fnd::FindResult_t::MapCity);
        EXPECT_EQ(near->productId, 7u);
        EXPECT_NE(std::find(names.begin(), names.end(), near->name), names.end()) << place.name;
    }
    EXPECT_EQ(found, extract.places.size());
    // At most the limit; nothing for a name no city begins with.
    for (const auto& map : maps) {
        EXPECT_LE(fnd::FindMapCities(map, "", 2, 0).size(), 2u);
        EXPECT_TRUE(fnd::FindMapCities(map, "Qqqz", 20, 0).empty());
        EXPECT_TRUE(fnd::MapCityNames(*map, "", 5).empty());
    }
}

} // namespace

#endif
