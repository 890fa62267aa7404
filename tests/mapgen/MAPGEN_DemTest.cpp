// velmor-mapgen with an elevation raster: the maps' DEM subfiles give back, through the map
// engine, the elevations GDAL reads from the raster itself (the Luxembourg GeoTIFF of the
// shared data), and a file that is not a raster ends the tool with the reason.

#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "DemoImage.h"

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/TestSupport.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string kDemData = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/dem/";

// A few streets around a square in the south of Luxembourg, 49.50-49.56 N, 6.00-6.10 E.
// (Moved by the degrees given: the same streets elsewhere.)
void WriteLuxembourgStreets(const std::string& path, double north = 0, double east = 0)
{
    std::ofstream out(path);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    const double lat[4] = {49.50, 49.50, 49.56, 49.56}, lon[4] = {6.00, 6.10, 6.10, 6.00};
    for (int i = 0; i < 4; ++i)
        out << "<node id='" << i + 1 << "' version='1' lat='" << lat[i] + north << "' lon='" << lon[i] + east << "'/>\n";
    out << "<node id='5' version='1' lat='" << 49.53 + north << "' lon='" << 6.05 + east << "'/>\n";
    const int ways[3][3] = {{1, 5, 3}, {2, 5, 4}, {1, 2, 0}};
    for (int w = 0; w < 3; ++w) {
        out << "<way id='" << 100 + w << "' version='1'>";
        for (int k = 0; k < 3 && ways[w][k]; ++k) out << "<nd ref='" << ways[w][k] << "'/>";
        out << "<tag k='highway' v='residential'/><tag k='name' v='Rue " << w << "'/></way>\n";
    }
    out << "</osm>\n";
}

int MapgenDemRun(const std::string& arguments, const std::string& output)
{
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' " + arguments + " >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// Elevations at the raster's own sample centres inside the map come back from the map's most
// detailed DEM level within a metre or two (the level's steps are whole semicircles, so its
// nodes sit a little off the raster's), and on average within half a metre; the coarser level
// follows them more loosely.
TEST(MapgenDem, ElevationsOfTheRasterComeBackThroughTheEngine)
{
    const std::string tif = kDemData + "terra-luxembourg-elev-30s.tif";
    if (!std::filesystem::exists(tif)) GTEST_SKIP() << "no " << tif << " (the shared data folder is absent)";
    support::TempDir_t scratch;
    const std::string osm = scratch / "streets.osm";
    WriteLuxembourgStreets(osm);
    mapgen::Options_t options;
    options.folder = scratch / "product";
    options.demRaster = tif;
    const mapgen::Summary_t s = mapgen::MakeProduct(mapgen::ReadOsm(osm), options);
    ASSERT_EQ(1u, s.maps.size());
    EXPECT_GT(s.maps[0].demBytes, 0u);

    // The raster as GDAL reads it.
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(tif.c_str(), GA_ReadOnly);
    ASSERT_NE(nullptr, ds);
    double gt[6];
    ASSERT_EQ(CE_None, GDALGetGeoTransform(ds, gt));
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    std::vector<float> band(static_cast<std::size_t>(w) * h);
    ASSERT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, w, h, band.data(), w, h, GDT_Float32, 0, 0));
    GDALClose(ds);

    MDB_map_type map;
    MDB_map_location location;
    location.image = std::make_shared<demo::ImageFiles_t>(s.maps[0].image);
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, s.plans[0].name.c_str(), s.plans[0].name.c_str(), location));
    const struct {
        std::uint8_t level;
        double worst, mean;
    } kLevels[] = {{0, 2.0, 0.5}, {1, 40.0, 8.0}};
    for (const auto& lv : kLevels) {
        SCOPED_TRACE(int(lv.level));
        std::vector<std::uint64_t> work(MDB_dem_tile_count(&map, lv.level) / 8 + 2);
        std::uint32_t used = 0;
        ASSERT_EQ(MDB_OK, MDB_dem_tile_table(&map, lv.level, work.data(), static_cast<std::uint32_t>(work.size() * 8), &used));
        double sum = 0, worst = 0;
        int n = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const double lat = gt[3] + (r + 0.5) * gt[5], lon = gt[0] + (c + 0.5) * gt[1];
                // Inside the streets' square, away from its edges.
                if (lat < 49.505 || lat > 49.555 || lon < 6.005 || lon > 6.095) continue;
                const float expected = band[static_cast<std::size_t>(r) * w + c];
                const MDB_position_type p{static_cast<std::int32_t>(std::lround(lat * 2147483648.0 / 180)),
                                          static_cast<std::int32_t>(std::lround(lon * 2147483648.0 / 180))};
                std::int32_t e = 0;
                ASSERT_EQ(MDB_OK, MDB_get_elevation(&map, &p, 1, &e)) << lat << " " << lon;
                ASSERT_NE(MDB_NO_ELEVATION, e) << lat << " " << lon;
                const double d = std::fabs(e / 256.0 - expected);
                worst = std::max(worst, d);
                sum += d;
                ++n;
            }
        ASSERT_GT(n, 20);
        EXPECT_LE(worst, lv.worst);
        EXPECT_LE(sum / n, lv.mean);
    }
    // Far outside the raster the map has no elevation.
    std::uint32_t used = 0;
    std::vector<std::uint64_t> work(MDB_dem_tile_count(&map, 0) / 8 + 2);
    ASSERT_EQ(MDB_OK, MDB_dem_tile_table(&map, 0, work.data(), static_cast<std::uint32_t>(work.size() * 8), &used));
    const MDB_position_type north{static_cast<std::int32_t>(60.0 * 2147483648.0 / 180), static_cast<std::int32_t>(6.05 * 2147483648.0 / 180)};
    std::int32_t e = 0;
    EXPECT_NE(MDB_OK, MDB_get_elevation(&map, &north, 1, &e));
    MDB_close_map(&map);
}

// A file GDAL cannot read as a raster ends the tool with status 1, naming the file; no map is
// left behind.
TEST(MapgenDem, ARasterThatCannotBeReadEndsTheTool)
{
    support::TempDir_t scratch;
    const std::string osm = scratch / "streets.osm";
    WriteLuxembourgStreets(osm);
    const std::string bad = scratch / "not-a-raster.tif";
    std::ofstream(bad) << "plain text, not a raster\n";
    const std::string out = scratch / "out.txt";
    const std::string folder = scratch / "product";
    EXPECT_EQ(1, MapgenDemRun("--dem '" + bad + "' '" + osm + "' '" + folder + "'", out));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("elevation raster " + bad)) << text.str();
    EXPECT_FALSE(std::filesystem::exists(folder + "/product/maps")) << "maps written before the raster was read";
}

// A raster that does not reach the extract adds nothing, and the tool says so and why (it said
// nothing); one that covers it is not mentioned.
TEST(MapgenDem, ARasterBesideTheExtractIsToldToHaveAddedNothing)
{
    const std::string tif = kDemData + "terra-luxembourg-elev-30s.tif";
    if (!std::filesystem::exists(tif)) GTEST_SKIP() << "no " << tif << " (the shared data folder is absent)";
    struct Case_t {
        double north, east;  // the streets moved by
        bool told;
    };
    for (const Case_t c : {Case_t{-2.4, 3.5, true}, Case_t{0, 0, false}}) {
        SCOPED_TRACE(c.told);
        support::TempDir_t scratch;
        const std::string osm = scratch / "streets.osm";
        WriteLuxembourgStreets(osm, c.north, c.east);
        const std::string out = scratch / "out.txt";
        EXPECT_EQ(0, MapgenDemRun("--dem '" + tif + "' '" + osm + "' '" + std::string(scratch / "product") + "'", out));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(c.told, text.str().find("no elevations were added") != std::string::npos) << text.str();
        if (c.told) EXPECT_NE(std::string::npos, text.str().find("holds no elevation inside the extract")) << text.str();
    }
}

} // namespace
