// The search index of the Liechtenstein extract: every place is found by its name, every named
// street by its full name and by each start of it of three letters or more. The names come from
// the extract as libosmium reads it, independently of the index writer's tables.
#include "MAPGEN_SearchIndex.h"
#include "MapgenSearch.h"
#include "OsmCountry.h"

#include "mapengine/queries/MDB_MdrSearch.h"
#include "pal/PAL_CodePage.h"
#include "support/SUP_MapFiles.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

std::string LiechtensteinExtract()
{
    return std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
}

// Every name that a prefix search for text returns, up to the end of the names that start so.
template <typename First, typename Next>
std::set<std::string> AllFound(First first, Next next, MDB_mdr_search_type& ws)
{
    static char name[256];
    ws.name = name;
    ws.name_length = sizeof name;
    ws.flags = MDB_MDR_MODE_PREFIX;
    std::set<std::string> out;
    for (int st = first(); st == MDB_OK && out.size() < 5000; st = next()) out.insert(name);
    return out;
}

int MapgenSearchRun(const std::string& program, const std::string& arguments, std::string* output)
{
    const std::string file = std::filesystem::temp_directory_path() / ("mapgen_search_" + std::to_string(::getpid()) + ".txt");
    const std::string command = "'" + program + "' " + arguments + " >'" + file + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    *output = s.str();
    std::filesystem::remove(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

} // namespace

// velmor-mapgen writes the index beside the maps and velmor-demo find searches it.
TEST(MapgenSearch, FindCommandOverAProduct)
{
    const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/small-town-corner.osm";
    if (!std::filesystem::exists(extract)) GTEST_SKIP() << "small-town-corner.osm is not in ../shared/data/osm";
    const std::string folder = std::filesystem::temp_directory_path() / ("mapgen_search_product_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::string out;
    ASSERT_EQ(MapgenSearchRun(VELMOR_MAPGEN_PROGRAM, "'" + extract + "' '" + folder + "'", &out), 0) << out;
    EXPECT_NE(out.find("search "), std::string::npos) << out;
    struct Case_t {
        std::string arguments;
        int status;
        std::string shown;
    };
    const Case_t cases[] = {
        {"street goethe", 0, "Goethestra\xC3\x9F" "e"},       // lower case finds it; shown in UTF-8
        {"street Richard-Wag", 0, "Richard-Wagner-Stra\xC3\x9F" "e"},
        {"street Zzz", 1, "nothing found"},
        {"street Goethestr", 0, "Goethestra\xC3\x9F" "e  at 48.1"},  // placed on its road
        {"planet Mars", 2, "unknown kind"},
        {"address Goethestra\xC3\x9F" "e 13", 0, "Goethestra\xC3\x9F" "e 13  at 48.13"},  // the number on its street
        {"address Goethestrasse", 2, "STREET NUMBER"},
        // Typed with "ss"; a number with a blank and a letter.
        {"address Goethestrasse 13 a", 0, "Goethestra\xC3\x9F" "e 13 a  at 48.13"},
        // Goethestraße and Haydnstraße share node 274969427 at 48.1356574 10.0706984.
        {"intersection goethe / Haydn", 0, "Goethestra\xC3\x9F" "e / Haydnstra\xC3\x9F" "e  at 48.1356"},
        {"intersection Goethe / Zzz", 1, "nothing found"},
        {"intersection Goethestrasse", 2, "STREET / STREET"},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(MapgenSearchRun(VELMOR_DEMO_PROGRAM, "find '" + folder + "' " + c.arguments, &out), c.status) << c.arguments << "\n" << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.arguments << "\n" << out;
    }
    EXPECT_EQ(MapgenSearchRun(VELMOR_DEMO_PROGRAM, "find '" + folder + "/nothing' city A", &out), 1) << out;
    EXPECT_NE(out.find("no search index"), std::string::npos) << out;
    std::filesystem::remove_all(folder);
}

TEST(MapgenSearch, LiechtensteinPlacesAndStreets)
{
    if (!std::filesystem::exists(LiechtensteinExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    const mapgen::SearchData_t data = mapgen::ReadSearchData(LiechtensteinExtract());
    MapgenTestIndex_t ix(data, "Liechtenstein");
    ASSERT_TRUE(ix.open);
    MDB_mdr_type& mdr = ix.mdr;

    // Places.
    std::size_t tried = 0, found = 0;
    for (const mapgen::SearchPlace_t& p : data.places) {
        const std::string latin = pal::FromUtf8(1252, p.name);
        MDB_mdr_search_type ws;
        const auto names = AllFound([&] { return MDB_mdr_city_first(&mdr, latin.c_str(), &ws, 0); },
                                    [&] { return MDB_mdr_city_next(&mdr, &ws); }, ws);
        ++tried;
        if (names.count(latin)) ++found;
        else ADD_FAILURE() << "place not found: " << p.name;
    }
    std::cout << "places found " << found << " / " << tried << "\n";
    EXPECT_GT(tried, 10u);

    // Streets: by full name and by every start of three letters or more.
    std::set<std::string> streets;
    for (const mapgen::SearchStreet_t& s : data.streets) streets.insert(pal::FromUtf8(1252, s.name));
    std::size_t searches = 0, hits = 0;
    for (const std::string& name : streets) {
        bool all = true;
        for (std::size_t n = 3; n <= name.size(); ++n) {
            const std::string prefix = name.substr(0, n);
            MDB_mdr_search_type ws;
            const auto names = AllFound([&] { return MDB_mdr_street_first(&mdr, prefix.c_str(), &ws, 0); },
                                        [&] { return MDB_mdr_street_next(&mdr, &ws); }, ws);
            ++searches;
            if (names.count(name)) ++hits;
            else all = false;
        }
        if (!all) ADD_FAILURE() << "street not found by every start: " << pal::ToUtf8(1252, name);
    }
    std::cout << "streets " << streets.size() << ", searches found the street " << hits << " / " << searches << "\n";
    EXPECT_GT(streets.size(), 300u);
    EXPECT_EQ(hits, searches);
}

// The regions of the Liechtenstein index are the extract's administrative areas: each village
// lies in the electoral district the country's constitution puts its municipality in (Unterland:
// Eschen, Gamprin, Mauren, Ruggell, Schellenberg; Oberland: the other six), whatever the index
// writer's tables say. The region walk lists both under the country, and a city search within a
// region finds exactly its villages.
TEST(MapgenSearch, LiechtensteinRegions)
{
    if (!std::filesystem::exists(LiechtensteinExtract()))
        GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    const mapgen::SearchData_t data = mapgen::ReadSearchData(LiechtensteinExtract());
    EXPECT_EQ(data.country, "Liechtenstein");
    MapgenTestIndex_t ix(data, "Nowhere");
    ASSERT_TRUE(ix.open);
    MDB_mdr_type& mdr = ix.mdr;

    char name[128], country[128];
    MDB_mdr_walk_type w;
    w.name = name;
    w.name_length = sizeof name;
    w.country_name = country;
    w.country_name_length = sizeof country;
    std::map<std::string, std::uint32_t> entries;
    for (int st = MDB_mdr_region_first(&mdr, &w); st == MDB_OK; st = MDB_mdr_region_next(&mdr, &w)) {
        EXPECT_STREQ(country, "Liechtenstein") << name;
        entries[name] = w.result;
    }
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(entries.count("Wahlkreis Oberland") && entries.count("Wahlkreis Unterland"));

    struct Village_t {
        const char* name;  // UTF-8
        const char* region;
    };
    const Village_t villages[] = {
        {"Eschen", "Wahlkreis Unterland"},       {"Nendeln", "Wahlkreis Unterland"},    {"Gamprin", "Wahlkreis Unterland"},
        {"Gamprin-Bendern", "Wahlkreis Unterland"}, {"Ruggell", "Wahlkreis Unterland"}, {"Schellenberg", "Wahlkreis Unterland"},
        {"Schaanwald", "Wahlkreis Unterland"},   {"Vaduz", "Wahlkreis Oberland"},       {"Schaan", "Wahlkreis Oberland"},
        {"Balzers", "Wahlkreis Oberland"},       {"Triesen", "Wahlkreis Oberland"},     {"Triesenberg", "Wahlkreis Oberland"},
        {"Planken", "Wahlkreis Oberland"},       {"Oberplanken", "Wahlkreis Oberland"}, {"Malbun", "Wahlkreis Oberland"},
        {"Steg", "Wahlkreis Oberland"},          {"Rotenboden", "Wahlkreis Oberland"},
    };
    // All cities of a region, by a search within it with an empty text.
    const auto citiesOf = [&](std::uint32_t entry) {
        MDB_mdr_search_type ws;
        ws.place_kind = MDB_MDR_PLACE_REGION;
        ws.place = static_cast<std::int32_t>(entry);
        char region[128];
        ws.region_name = region;
        ws.region_name_length = sizeof region;
        ws.name = name;
        ws.name_length = sizeof name;
        ws.flags = MDB_MDR_MODE_AT;
        std::set<std::string> out;
        for (int st = MDB_mdr_city_first(&mdr, "", &ws, 0); st == MDB_OK && out.size() < 100; st = MDB_mdr_city_next(&mdr, &ws))
            out.insert(pal::ToUtf8(1252, name));
        return out;
    };
    std::map<std::string, std::set<std::string>> found;
    for (const auto& [region, entry] : entries) found[region] = citiesOf(entry);
    for (const Village_t& v : villages) {
        EXPECT_TRUE(found[v.region].count(v.name)) << v.name << " not in " << v.region;
        for (const auto& [region, cities] : found)
            if (region != v.region) EXPECT_FALSE(cities.count(v.name)) << v.name << " also in " << region;
    }
    std::cout << "regions " << entries.size() << ": Oberland " << found["Wahlkreis Oberland"].size() << " places, Unterland "
              << found["Wahlkreis Unterland"].size() << "\n";
}

// A product west of Greenwich (negative longitudes all through the map grid): made whole, and
// velmor-demo find places cities and points at their nodes (Pizza Hut: node 892 at 41.942933
// -85.637433; Memory Isle: place=island, node 2405 at 41.944492 -85.63666, as the file says them).
TEST(MapgenSearch, FindPlacesWestOfGreenwich)
{
    const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/three-rivers-intro_graph.osm";
    if (!std::filesystem::exists(extract)) GTEST_SKIP() << "three-rivers-intro_graph.osm is not in ../shared/data/osm";
    const std::string folder = std::filesystem::temp_directory_path() / ("mapgen_search_west_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::string out;
    ASSERT_EQ(MapgenSearchRun(VELMOR_MAPGEN_PROGRAM, "'" + extract + "' '" + folder + "'", &out), 0) << out;
    struct Case_t {
        std::string arguments;
        int status;
        std::string shown;
    };
    const Case_t cases[] = {
        {"point Pizza", 0, "Pizza Hut  at 41.9429"},
        {"point pizza h", 0, "-85.6374"},
        {"city Mem", 0, "Memory Isle"},
        {"city Mem", 0, "at 41.9444"},
        {"point Zzz", 1, "nothing found"},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(MapgenSearchRun(VELMOR_DEMO_PROGRAM, "find '" + folder + "' " + c.arguments, &out), c.status) << c.arguments << "\n" << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.arguments << "\n" << out;
    }
    std::filesystem::remove_all(folder);
}

// The region of a place from a small extract: the administrative area of the lowest admin_level
// from 3 to 6 that holds it (boundary relations assembled into areas; level 2 gives the country,
// level 8 is no region), else the region its is_in tags name.
TEST(MapgenSearch, RegionsOfPlaces)
{
    const std::string path = std::filesystem::temp_directory_path() / ("mapgen_regions_" + std::to_string(::getpid()) + ".osm");
    std::ofstream osm(path);
    osm << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    // Squares (south, west, north, east in degrees): node ids from first, one way, one relation.
    int id = 1;
    std::string ways, relations;
    const auto square = [&](double s0, double w0, double n0, double e0, const char* level, const char* name) {
        const int first = id;
        const double corners[4][2] = {{s0, w0}, {s0, e0}, {n0, e0}, {n0, w0}};
        for (const auto& c : corners) osm << "<node id='" << id++ << "' version='1' lat='" << c[0] << "' lon='" << c[1] << "'/>\n";
        const int way = first;
        ways += "<way id='" + std::to_string(way) + "' version='1'>";
        for (int k = 0; k < 4; ++k) ways += "<nd ref='" + std::to_string(first + k) + "'/>";
        ways += "<nd ref='" + std::to_string(first) + "'/></way>\n";
        relations += "<relation id='" + std::to_string(way) + "' version='1'><member type='way' ref='" + std::to_string(way) +
                     "' role='outer'/><tag k='type' v='boundary'/><tag k='boundary' v='administrative'/><tag k='admin_level' v='" +
                     level + "'/><tag k='name' v='" + name + "'/></relation>\n";
    };
    square(-5, -5, 5, 5, "2", "Testland");
    square(0, 0, 1, 1, "4", "Nordmark");
    square(0.8, 0.8, 1.5, 1.5, "6", "Kreis Ost");
    square(0.25, 0.25, 0.35, 0.35, "8", "Gemeinde");
    const auto place = [&](double lat, double lon, const char* name, const char* extra) {
        osm << "<node id='" << id++ << "' version='1' lat='" << lat << "' lon='" << lon << "'><tag k='place' v='village'/><tag k='name' v='"
            << name << "'/>" << extra << "</node>\n";
    };
    place(0.3, 0.3, "Mitte", "<tag k='is_in:state' v='Anderswo'/>");  // in Nordmark and Gemeinde
    place(0.9, 0.9, "Rand", "");                                        // in Nordmark and Kreis Ost
    place(1.2, 1.2, "Ostdorf", "");                                     // in Kreis Ost only
    place(3, 3, "Feld", "<tag k='is_in:province' v='Tirol'/>");         // in Testland only
    place(3, -3, "Weit", "");
    osm << ways << relations << "</osm>\n";
    osm.close();
    const mapgen::SearchData_t data = mapgen::ReadSearchData(path);
    std::filesystem::remove(path);
    EXPECT_EQ(data.country, "Testland");
    const std::map<std::string, std::string> want = {
        {"Mitte", "Nordmark"}, {"Rand", "Nordmark"}, {"Ostdorf", "Kreis Ost"}, {"Feld", "Tirol"}, {"Weit", ""}};
    ASSERT_EQ(data.places.size(), want.size());
    for (const mapgen::SearchPlace_t& p : data.places) EXPECT_EQ(p.region, want.at(p.name)) << p.name;
}

// Each town's streets are indexed in the maps they lie in, not in every map whose roads carry
// the same name: 16 towns whose streets share their names ("Street 2", "Main Street"), one town
// to a map of a 4 x 4 grid, give one record per street and town, and a few more for streets
// that cross a map edge. (Every map with the name took a record for each town's street: 16
// times as many.)
TEST(MapgenSearch, StreetsOfManyTownsInTheirOwnMaps)
{
    osmcountry::Options_t country;
    country.townsX = country.townsY = 4;
    country.streets = 6;
    country.motorwayEvery = 0;
    const std::string folder = std::filesystem::temp_directory_path() / ("mapgen_search_towns_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string extract = folder + "/towns.osm";
    osmcountry::Write(country, extract);
    std::string out;
    ASSERT_EQ(MapgenSearchRun(VELMOR_MAPGEN_PROGRAM, "--grid 4x4 '" + extract + "' '" + folder + "/product'", &out), 0) << out;
    const std::size_t at = out.find(" places, ");
    ASSERT_NE(at, std::string::npos) << out;
    const unsigned long streets = std::strtoul(out.c_str() + at + 9, nullptr, 10);
    // Per town: Street 1 .. 6 and Avenue 1 .. 6 but the middle ones (its main streets), Main
    // Street and High Street.
    const unsigned long perTown = 2 * (country.streets - 1) + 2, towns = 16;
    EXPECT_GE(streets, perTown * towns) << out;
    EXPECT_LE(streets, perTown * towns * 3 / 2) << out;
    std::filesystem::remove_all(folder);
}
