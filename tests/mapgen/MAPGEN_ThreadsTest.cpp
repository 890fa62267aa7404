// velmor-mapgen makes its maps several at a time and reads the extract's roads, addresses and
// regions in one pass over the file: the product must be the one the plain way makes, map by map
// from separate reads (ReadOsm, then ReadSearchData), byte for byte in every file.
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "OsmCountry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Every file under a folder by its path in it, with its bytes.
std::map<std::string, std::string> MgtFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = support::ReadFile(entry.path().string());
    return files;
}

// How a product is made: the plain way (two passes over the extract, one map at a time, the
// index without the maps' inputs) or the quick way (one pass, threads, the index given the maps'
// inputs, the plans released as their maps are written, as velmor-mapgen makes it), with a bound
// on the maps in the making.
struct MgtWay_t {
    const char* name;
    bool quick;
    unsigned threads;
    std::size_t mapsRoom;  // 0 none
};

// The product of an extract with its search index in a grid of maps.
void MgtMake(const std::string& osm, const std::string& folder, const MgtWay_t& way)
{
    mapgen::SearchData_t data;
    mapgen::Extract_t extract;
    if (way.quick) {
        extract = mapgen::ReadOsmAndSearchData(osm, &data);
    } else {
        extract = mapgen::ReadOsm(osm);
        data = mapgen::ReadSearchData(osm);
    }
    const std::vector<mapgen::HouseAddress_t> houses = mapgen::HouseAddresses(data);
    std::vector<mapgen::HousePlace_t> places;
    std::vector<mapgen::HousePostal_t> postals;
    mapgen::HousePlaceInputs(data, &places, &postals);
    mapgen::AddSearchPoints(data, &extract);
    mapgen::Options_t options;
    options.folder = folder;
    options.columns = 3;
    options.rows = 2;
    options.houses = &houses;
    options.places = &places;
    options.postals = &postals;
    options.country = data.country.empty() ? options.productName : data.country;
    options.threads = way.threads;
    options.releasePlans = way.quick;
    options.mapsRoom = way.mapsRoom;
    const mapgen::Summary_t product = mapgen::MakeProduct(extract, options);
    const mapgen::SearchInputs_t inputs{&houses, &places, &postals};
    mapgen::WriteSearchIndex(data, product, options, way.quick ? &inputs : nullptr);
}

// Every way into the same folder (the registry names it), one after the other, against the
// plain way.
void MgtExpectSameProduct(const std::string& osm)
{
    const MgtWay_t kWays[] = {
        {"four threads", true, 4, 0},
        // A bound below any map's room: one map in the making at a time, the others waiting.
        {"four threads, one map at a time", true, 4, 1},
    };
    const support::TempDir_t dir;
    const std::string folder = dir / "product";
    MgtMake(osm, folder, {"plain", false, 1, 0});
    const std::map<std::string, std::string> plain = MgtFiles(folder);
    ASSERT_GE(plain.size(), 10u) << osm;  // 6 maps, the index, the product file, the registry
    for (const MgtWay_t& way : kWays) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove_all(folder);
        MgtMake(osm, folder, way);
        const std::map<std::string, std::string> quick = MgtFiles(folder);
        for (const auto& [path, bytes] : plain) {
            const auto it = quick.find(path);
            ASSERT_NE(it, quick.end()) << path << " is missing, " << osm;
            EXPECT_TRUE(it->second == bytes) << path << " differs (" << it->second.size() << " bytes against " << bytes.size() << "), "
                                             << osm;
        }
        EXPECT_EQ(plain.size(), quick.size()) << osm;
    }
}

} // namespace

TEST(MapgenThreads, ProductIsTheSameMadeAtOnceAsMapByMap)
{
    // A synthetic country (towns of street grids, addresses, main roads, a motorway with ramps,
    // restrictions) and, where the shared data is there, a real extract with multipolygons and
    // administrative regions.
    const support::TempDir_t dir;
    osmcountry::Options_t country;
    country.townsX = 4;
    country.townsY = 3;
    country.streets = 6;
    country.motorwayEvery = 2;
    const std::string synthetic = dir / "country.osm";
    osmcountry::Write(country, synthetic);
    MgtExpectSameProduct(synthetic);
    const std::string real = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(real)) GTEST_SKIP() << "no " << real << " (the shared data folder is absent); the synthetic country passed";
    MgtExpectSameProduct(real);
}
