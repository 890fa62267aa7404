// The search index of the Liechtenstein extract: every place is found by its name, every named
// street by its full name and by each start of it of three letters or more. The names come from
// the extract as libosmium reads it, independently of the index writer's tables.
#include "MapgenSearch.h"

#include "mapengine/search/MDB_MdrSearch.h"
#include "pal/PAL_CodePage.h"
#include "support/SUP_MapFiles.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    support::RnMap_t plan;
    plan.number = 78000001;
    plan.north = 0x7FFFFFFF;
    plan.east = 0x7FFFFFFF;
    plan.south = -0x7FFFFFFF;
    plan.west = -0x7FFFFFFF;
    const support::SearchIndexContent_t indexContent = mapgen::SearchContent(data, {plan}, "Liechtenstein");
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("SEARCH.MDR", support::BuildSearchIndex(indexContent));
    image->Put("SEARCH.SRT", support::Bytes_t(indexContent.srt.begin(), indexContent.srt.end()));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "SEARCH", "SEARCH", support::MemImage_t::Location(image)), MDB_OK);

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
