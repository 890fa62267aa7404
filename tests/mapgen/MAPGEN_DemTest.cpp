// velmor-mapgen with an elevation raster: the maps' DEM subfiles give back, through the map
// engine, the elevations GDAL reads from the raster itself (the Luxembourg GeoTIFF of the
// shared data), and a file that is not a raster ends the tool with the reason. The raster is read
// by velmor-mapgen-dem, which hands its samples over in a file: a malformed one, or a reader that
// is missing or fails, ends the tool with the reason too.

#include "MapgenDem.h"
#include "MapgenDemFile.h"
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
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <stdexcept>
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

// The elevation file read back: its samples as written (heights beyond -12000..12000 m and
// infinities as no elevation), and every kind of damage to it a clear error that names the
// raster and the reason, before anything the size fields ask for is allocated.
TEST(MapgenDem, AnElevationFileReadBackOrRefusedWithTheReason)
{
    support::TempDir_t scratch;
    mapgen::DemRaster_t r;
    r.cols = 3;
    r.rows = 2;
    r.west = 6.0;
    r.north = 49.6;
    r.lonStep = r.latStep = 1.0 / 120;
    const float inf = std::numeric_limits<float>::infinity();
    r.heights = {250.5f, -3.25f, std::numeric_limits<float>::quiet_NaN(), 12001.0f, inf, 8848.0f};
    const std::string good = scratch / "good.elev";
    mapgen::WriteDemElevations(r, good);
    // The header is 48 bytes: magic, cols, rows, west, north, lonStep, latStep; then the samples.
    EXPECT_EQ(48u + 6 * 4, std::filesystem::file_size(good));
    const mapgen::DemRaster_t back = mapgen::ReadDemElevations(good, "lux.tif");
    EXPECT_EQ(3u, back.cols);
    EXPECT_EQ(2u, back.rows);
    EXPECT_EQ(6.0, back.west);
    EXPECT_EQ(49.6, back.north);
    EXPECT_EQ(1.0 / 120, back.lonStep);
    EXPECT_EQ(1.0 / 120, back.latStep);
    ASSERT_EQ(6u, back.heights.size());
    EXPECT_EQ(250.5f, back.heights[0]);
    EXPECT_EQ(-3.25f, back.heights[1]);
    EXPECT_EQ(8848.0f, back.heights[5]);
    for (int i : {2, 3, 4}) EXPECT_TRUE(std::isnan(back.heights[i])) << i;

    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    const auto f64 = [](std::string& b, std::size_t at, double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) b[at + i] = static_cast<char>(bits >> (8 * i));
    };
    struct Case_t {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    const Case_t kCases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "cut short before their samples"},
        {"header cut", [](std::string& b) { b.resize(30); }, "cut short before their samples"},
        {"last sample cut", [](std::string& b) { b.pop_back(); }, "cut short (71 of 72 bytes)"},
        {"a byte more", [](std::string& b) { b.push_back('x'); }, "hold more than their 6 samples"},
        {"other magic", [](std::string& b) { b[0] = 'X'; }, "not an elevation file"},
        {"no columns", [&](std::string& b) { u32(b, 8, 0); }, "has no samples or too many"},
        {"2^32 x 2^32 samples", [&](std::string& b) { u32(b, 8, 0xFFFFFFFF), u32(b, 12, 0xFFFFFFFF); }, "has no samples or too many"},
        {"2^28 samples, file short", [&](std::string& b) { u32(b, 8, 1 << 14), u32(b, 12, 1 << 14); }, "cut short (72 of 1073741872 bytes)"},
        {"step not a number", [&](std::string& b) { f64(b, 32, std::nan("")); }, "is not north-up"},
        {"rows upwards", [&](std::string& b) { f64(b, 40, -1.0 / 120); }, "is not north-up"},
        {"beyond the pole", [&](std::string& b) { f64(b, 24, 91.0); }, "lies outside longitude"},
    };
    for (const Case_t& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes;
        c.damage(damaged);
        const std::string path = scratch / "damaged.elev";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        try {
            (void)mapgen::ReadDemElevations(path, "lux.tif");
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(0u, what.find("elevation raster lux.tif: ")) << what;
            EXPECT_NE(std::string::npos, what.find(c.reason)) << what;
        }
    }
}

// velmor-mapgen without its raster reader beside it, or with one that fails or hands back a
// damaged file, ends with status 1 and the reason, and writes no map; without --dem it needs no
// reader.
TEST(MapgenDem, AReaderMissingOrFailingEndsTheToolWithTheReason)
{
    support::TempDir_t scratch;
    const std::string osm = scratch / "streets.osm";
    WriteLuxembourgStreets(osm);
    const std::string tool = scratch / "velmor-mapgen";
    std::filesystem::copy_file(VELMOR_MAPGEN_PROGRAM, tool);
    const std::string reader = scratch / "velmor-mapgen-dem";
    const std::string raster = scratch / "any.tif";
    std::ofstream(raster) << "not read by the stand-in readers\n";
    struct Case_t {
        const char* name;
        const char* script;  // the reader's shell script, or none
        const char* said;
    };
    const Case_t kCases[] = {
        {"missing", nullptr, "velmor-mapgen-dem is missing"},
        {"writes nothing", "#!/bin/sh\nexit 0\n", "cut short before their samples"},
        {"writes a wrong file", "#!/bin/sh\necho not elevations > \"$2\"\n", "cut short before their samples"},
        {"says why", "#!/bin/sh\necho \"elevation raster $1: has no band\"\nexit 1\n", "any.tif: has no band"},
        {"ends silently", "#!/bin/sh\nexit 3\n", "ended with status 3"},
        {"is killed", "#!/bin/sh\nkill -9 $$\n", "ended on signal 9"},
    };
    for (const Case_t& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(reader);
        if (c.script) {
            std::ofstream(reader) << c.script;
            std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
        }
        const std::string folder = scratch / "product";
        const std::string out = scratch / "out.txt";
        const std::string command = "'" + tool + "' --dem '" + raster + "' '" + osm + "' '" + folder + "' >'" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1000);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(std::string::npos, text.str().find(c.said)) << text.str();
        EXPECT_NE(std::string::npos, text.str().find("elevation raster " + raster)) << text.str();
        EXPECT_FALSE(std::filesystem::exists(folder + "/product/maps")) << "maps written without elevations";
    }
    std::filesystem::remove(reader);
    const std::string out = scratch / "plain.txt";
    const std::string command = "'" + tool + "' '" + osm + "' '" + std::string(scratch / "plain") + "' >'" + out + "' 2>&1";
    EXPECT_EQ(0, std::system(command.c_str())) << "velmor-mapgen without a raster needs its reader";
}

} // namespace
