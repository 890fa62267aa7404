// velmor-demo route over products made by velmor-mapgen: a generated country of four maps, whose
// route length is checked against Boost's Dijkstra over the country's description, the GeoJSON
// geometry, bad arguments, and the Liechtenstein extract.

#include "MapgenCountry.h"
#include "MapgenProduct.h"

#include "support/SUP_RouteReference.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Run_t {
    int status = -1;
    std::string out, err;
};

Run_t RunDemo(const std::string& arguments)
{
    support::TempDir_t scratch;
    const std::string out = scratch / "out.txt", err = scratch / "err.txt";
    const std::string command = std::string("'") + VELMOR_DEMO_PROGRAM + "' route " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    Run_t r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = read(out);
    r.err = read(err);
    return r;
}

std::string Deg(std::int32_t units)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", units * (360.0 / (1 << 24)));
    return text;
}

// The number after "Route: " in km.
double RouteKm(const std::string& out)
{
    const std::size_t at = out.find("Route: ");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 7);
}

class RouteCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        country_ = new support::CountryOptions_t;
        ASSERT_TRUE(mapgen::ParseCountry("2x2x6", *country_));
        extract_ = new mapgen::Extract_t(mapgen::CountryExtract(*country_));
        dir_ = new support::TempDir_t;
        mapgen::Options_t options;
        options.folder = *dir_ / "country";
        options.productName = "Generated Country";
        options.columns = 2;
        options.rows = 2;
        mapgen::MakeProduct(*extract_, options);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        delete extract_;
        delete country_;
    }
    static std::string Folder() { return *dir_ / "country"; }
    static std::string At(std::uint32_t junction)
    {
        const support::RnPos_t p = extract_->network.junctions.at(junction);
        return Deg(p.lat) + " " + Deg(p.lon);
    }
    static support::CountryOptions_t* country_;
    static mapgen::Extract_t* extract_;
    static support::TempDir_t* dir_;
};

support::CountryOptions_t* RouteCommand::country_ = nullptr;
mapgen::Extract_t* RouteCommand::extract_ = nullptr;
support::TempDir_t* RouteCommand::dir_ = nullptr;

// From a corner of the first town to the far corner of the last one: the route crosses maps, and
// its length is no shorter than the optimum and not much longer.
TEST_F(RouteCommand, AcrossTheCountryAgainstTheReference)
{
    const std::uint32_t from = 0, to = static_cast<std::uint32_t>(extract_->network.junctions.size() - 1);
    const support::RefRoute_t best = support::ReferenceRoute(extract_->network, from, to);
    ASSERT_TRUE(best.found);
    const Run_t r = RunDemo("'" + Folder() + "' " + At(from) + " " + At(to) + " --shortest");
    ASSERT_EQ(0, r.status) << r.err;
    const double km = RouteKm(r.out);
    EXPECT_GE(km * 1000, best.metres * 0.999 - 10) << r.out;
    EXPECT_LE(km * 1000, best.metres * 1.25) << r.out;
    const std::size_t maps = r.out.find("Maps crossed:");
    ASSERT_NE(std::string::npos, maps);
    const std::string line = r.out.substr(maps, r.out.find('\n', maps) - maps);
    EXPECT_GE(std::count(line.begin(), line.end(), ' '), 3) << "at least two maps: " << line;
    EXPECT_NE(std::string::npos, r.out.find("arrive")) << r.out;

    const Run_t fastest = RunDemo("'" + Folder() + "' " + At(from) + " " + At(to));
    ASSERT_EQ(0, fastest.status) << fastest.err;
    EXPECT_GE(RouteKm(fastest.out), km - 0.01) << "the fastest route is never the shorter one";
}

TEST_F(RouteCommand, GeoJsonLineStringFromStartToEnd)
{
    const Run_t r = RunDemo("'" + Folder() + "' " + At(7) + " " + At(30) + " --geojson");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("{\"type\": \"Feature\"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("\"geometry\": {\"type\": \"LineString\", \"coordinates\": [[")) << r.out;
    // The first coordinate pair is the start as given, longitude first.
    const support::RnPos_t p = extract_->network.junctions[7];
    const std::size_t at = r.out.find("[[");
    double lon = 0, lat = 0;
    ASSERT_EQ(2, std::sscanf(r.out.c_str() + at, "[[%lf, %lf]", &lon, &lat));
    EXPECT_NEAR(p.lon * (360.0 / (1 << 24)), lon, 1e-6);
    EXPECT_NEAR(p.lat * (360.0 / (1 << 24)), lat, 1e-6);
    EXPECT_EQ('\n', r.out.back());
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), std::count(r.out.begin(), r.out.end(), '}'));
}

TEST_F(RouteCommand, BadArgumentsAndPlaces)
{
    support::TempDir_t empty;
    const struct {
        const char* label;
        std::string args;
        int status;
        const char* says;
    } kRows[] = {
        {"too few numbers", "'" + Folder() + "' 1 2 3", 2, "usage"},
        {"not a number", "'" + Folder() + "' 45.1 6.4 north 6.5", 2, "usage"},
        {"latitude beyond the pole", "'" + Folder() + "' 95 6.4 45 6.5", 2, "latitudes"},
        {"unknown option", "'" + Folder() + "' " + At(0) + " " + At(1) + " --slowest", 2, "usage"},
        {"no product there", "'" + std::string(empty.Path()) + "' " + At(0) + " " + At(1), 1, "No product registry"},
        {"start far from every road", "'" + Folder() + "' 0 0 " + At(1), 1, "No road near the start"},
    };
    for (const auto& row : kRows) {
        const Run_t r = RunDemo(row.args);
        EXPECT_EQ(row.status, r.status) << row.label;
        EXPECT_NE(std::string::npos, r.err.find(row.says)) << row.label << ": " << r.err;
    }
}

TEST(RouteCommandReal, LiechtensteinFromVaduzToSchaan)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no " << pbf << " (the shared data folder is absent)";
    support::TempDir_t dir;
    mapgen::Options_t options;
    options.folder = dir / "li";
    options.productName = "Liechtenstein";
    mapgen::MakeProduct(mapgen::ReadOsm(pbf), options);
    // Vaduz, Städtle, to Schaan, Landstrasse: about 4 km by road.
    const Run_t r = RunDemo("'" + options.folder + "' 47.1410 9.5215 47.1660 9.5100");
    ASSERT_EQ(0, r.status) << r.err;
    const double km = RouteKm(r.out);
    EXPECT_GT(km, 3.0) << r.out;
    EXPECT_LT(km, 7.0) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("onto ")) << "named roads: " << r.out;
    EXPECT_NE(std::string::npos, r.out.find("OpenStreetMap contributors")) << r.out;
}

} // namespace
