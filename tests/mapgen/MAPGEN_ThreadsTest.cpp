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

// The product of an extract with its search index in a grid of maps, as velmor-mapgen makes it:
// the quick way (one pass, four threads, the index given the maps' inputs) or the plain way.
void MgtMake(const std::string& osm, const std::string& folder, bool quick)
{
    mapgen::SearchData_t data;
    mapgen::Extract_t extract;
    if (quick) {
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
    options.threads = quick ? 4 : 1;
    const mapgen::Summary_t product = mapgen::MakeProduct(extract, options);
    const mapgen::SearchInputs_t inputs{&houses, &places, &postals};
    mapgen::WriteSearchIndex(data, product, options, quick ? &inputs : nullptr);
}

// Both ways into the same folder (the registry names it), one after the other.
void MgtExpectSameProduct(const std::string& osm)
{
    const support::TempDir_t dir;
    const std::string folder = dir / "product";
    MgtMake(osm, folder, false);
    const std::map<std::string, std::string> plain = MgtFiles(folder);
    std::filesystem::remove_all(folder);
    MgtMake(osm, folder, true);
    const std::map<std::string, std::string> quick = MgtFiles(folder);
    ASSERT_GE(plain.size(), 10u) << osm;  // 6 maps, the index, the product file, the registry
    for (const auto& [path, bytes] : plain) {
        const auto it = quick.find(path);
        ASSERT_NE(it, quick.end()) << path << " is missing, " << osm;
        EXPECT_TRUE(it->second == bytes) << path << " differs (" << it->second.size() << " bytes against " << bytes.size() << "), " << osm;
    }
    EXPECT_EQ(plain.size(), quick.size()) << osm;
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
