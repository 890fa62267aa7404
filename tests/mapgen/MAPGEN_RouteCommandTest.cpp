// velmor-demo route over products made by velmor-mapgen: a generated country of four maps, whose
// route length is checked against Boost's Dijkstra over the country's description, the GeoJSON
// geometry, bad arguments, and the Liechtenstein extract.

#include "MapgenCountry.h"
#include "MapgenOsm.h"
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

// A ladder of named residential streets (OpenStreetMap nodes 9 and 1 to 4 west to east along
// South Street, 5 and 6 along West Road, 6 to 8 along East Road 50 m north; lanes join 1 and 5
// (bent far west), 2 and 6, 3 and 7 (bent a little east), 4 and 8), with the relations given.
// Nodes 1 to 8 lie some 100 m apart.
std::string LadderOsm(const support::TempDir_t& dir, const std::string& relations)
{
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    const auto node = [&xml](int id, double lat, double lon) {
        char text[160];
        std::snprintf(text, sizeof text, "<node id='%d' version='1' lat='%.7f' lon='%.7f'/>\n", id, lat, lon);
        xml += text;
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) node(1 + 4 * r + c, 47.0 + 0.00045 * r, 9.5 + 0.0013 * c);
    node(9, 47.0, 9.4987);
    node(20, 47.000225, 9.4975);
    node(22, 47.000225, 9.5028);
    const auto way = [&xml](int id, const std::vector<int>& nodes, const char* name) {
        xml += "<way id='" + std::to_string(id) + "' version='1'>";
        for (int n : nodes) xml += "<nd ref='" + std::to_string(n) + "'/>";
        xml += "<tag k='highway' v='residential'/><tag k='name' v='" + std::string(name) + "'/></way>\n";
    };
    way(100, {9, 1, 2, 3, 4}, "South Street");
    way(101, {5, 6}, "West Road");
    way(102, {1, 20, 5}, "First Lane");
    way(103, {2, 6}, "Second Lane");
    way(104, {3, 22, 7}, "Third Lane");
    way(105, {4, 8}, "Fourth Lane");
    way(106, {6, 7, 8}, "East Road");
    xml += relations + "</osm>\n";
    const std::string path = dir / "ladder.osm";
    std::ofstream(path) << xml;
    return path;
}

std::string ViaWay(const std::string& what)
{
    return "<relation id='900' version='1'><member type='way' ref='100' role='from'/><member type='way' ref='103' role='via'/>"
           "<member type='way' ref='" +
           std::string(what == "only_straight_on" ? "106" : "101") +
           "' role='to'/><tag k='type' v='restriction'/><tag k='restriction' v='" + what + "'/></relation>\n";
}

// The manoeuvres of velmor-demo's route ("turn left onto Second Lane", ...), without the start.
std::vector<std::string> Manoeuvres(const std::string& out)
{
    std::vector<std::string> said;
    const std::size_t at = out.find("Manoeuvres:");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"Manoeuvres:\" line in the output";
        return said;
    }
    std::istringstream lines(out.substr(at));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        double km = 0, lat = 0, lon = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), " %lf km %lf %lf %n", &km, &lat, &lon, &used) != 3) continue;
        const std::string text = line.substr(static_cast<std::size_t>(used));
        if (text.rfind("start", 0) != 0) said.push_back(text);
    }
    return said;
}

// Turn restrictions with a via road on a product of velmor-mapgen, as velmor-demo routes and
// announces them: the route from South Street west of node 1 keeps off the path a restriction
// bans, or keeps to the one it prescribes (an only_* restriction is written as the bans of the
// other ways out and as the path itself, from each side of the via road's start). The ways round,
// worked out on the ladder by hand, are the shortest left. (The turn onto the road the route
// ends on has no announcement of its own.)
TEST(RouteCommandRestrictions, ViaRoadsOnALadderOfStreets)
{
    const std::string toWest = "47.00045 9.50065", farEast = "47.00045 9.50325";
    using Said_t = std::vector<std::string>;
    const Said_t secondLane = {"turn left onto Second Lane"};
    const Said_t leftRight = {"turn left onto Second Lane", "turn right onto East Road"};
    const Said_t byThirdLane = {"turn left onto Third Lane", "turn left onto East Road"};
    const Said_t thirdLane = {"turn left onto Third Lane"};
    const struct {
        const char* label;
        std::string relations;
        std::string to;
        std::uint32_t bans, paths;  // along the via road (into it from either side)
        Said_t said;
    } rows[] = {
        {"no restriction, to West Road", "", toWest, 0, 0, secondLane},
        {"no restriction, to East Road", "", farEast, 0, 0, leftRight},
        {"no_left_turn onto West Road", ViaWay("no_left_turn"), toWest, 2, 0, byThirdLane},
        {"no_left_turn, the turn onto East Road still free", ViaWay("no_left_turn"), farEast, 2, 0, leftRight},
        {"only_left_turn onto West Road, to East Road", ViaWay("only_left_turn"), farEast, 4, 2, thirdLane},
        {"only_left_turn onto West Road, to West Road", ViaWay("only_left_turn"), toWest, 4, 2, secondLane},
        {"only_straight_on onto East Road, to West Road", ViaWay("only_straight_on"), toWest, 4, 2, byThirdLane},
        {"only_straight_on onto East Road, to its far end", ViaWay("only_straight_on"), farEast, 4, 2, leftRight},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        support::TempDir_t dir;
        const mapgen::Extract_t extract = mapgen::ReadOsm(LadderOsm(dir, row.relations));
        ASSERT_EQ(row.paths, extract.network.longPaths.size());
        for (const support::RnPathBan_t& p : extract.network.longPaths) EXPECT_EQ(4u, p.junctions.size()) << "1 or 3, 2, 6 and on";
        mapgen::Options_t options;
        options.folder = dir / "ladder";
        options.productName = "Ladder";
        options.columns = 1;
        options.rows = 1;
        const mapgen::Summary_t summary = mapgen::MakeProduct(extract, options);
        EXPECT_EQ(row.bans, summary.pathBans);
        EXPECT_EQ(row.paths, summary.longPaths);
        const Run_t r = RunDemo("'" + options.folder + "' 47.0 9.49935 " + row.to + " --shortest");
        ASSERT_EQ(0, r.status) << r.err;
        EXPECT_EQ(row.said, Manoeuvres(r.out)) << r.out;
    }
}

// A route end beside a small piece of roads that nothing joins (two unnamed service roads with a
// turn ban between them, as a car park's lanes in an extract): the piece keeps its lines but no
// routing (nor its ban), so the end takes the street beside it and the route is found, where the
// end's road had no way out before. A piece of 500 m or more is kept routable. The lengths: 0.001
// degrees of longitude at 47 N are about 76 m.
TEST(RouteCommandIslands, AnEndBesideAPieceNothingJoinsTakesTheStreet)
{
    const struct {
        const char* label;
        double pieceEast;  // longitude of the end of the piece's first road (from 9.501; the second as long on)
        bool routable;     // the piece keeps its routing
    } rows[] = {
        {"a piece of 2 x 76 m", 9.502, false},
        {"a piece of 2 x 380 m", 9.506, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        support::TempDir_t dir;
        char xml[2048];
        std::snprintf(xml, sizeof xml,
                      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
                      "<node id='1' version='1' lat='47.0' lon='9.500'/><node id='2' version='1' lat='47.0' lon='9.520'/>"
                      "<node id='3' version='1' lat='47.0003' lon='9.501'/><node id='4' version='1' lat='47.0003' lon='%.4f'/>"
                      "<node id='5' version='1' lat='47.0003' lon='%.4f'/>\n"
                      "<way id='10' version='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/>"
                      "<tag k='name' v='Long Street'/></way>\n"
                      "<way id='11' version='1'><nd ref='3'/><nd ref='4'/><tag k='highway' v='service'/></way>\n"
                      "<way id='12' version='1'><nd ref='4'/><nd ref='5'/><tag k='highway' v='service'/></way>\n"
                      "<relation id='20' version='1'><member type='way' ref='11' role='from'/><member type='node' ref='4' role='via'/>"
                      "<member type='way' ref='12' role='to'/><tag k='type' v='restriction'/>"
                      "<tag k='restriction' v='no_straight_on'/></relation>\n</osm>\n",
                      row.pieceEast, 2 * row.pieceEast - 9.501);
        const std::string osm = dir / "island.osm";
        std::ofstream(osm) << xml;
        const mapgen::Extract_t extract = mapgen::ReadOsm(osm);
        ASSERT_EQ(3u, extract.network.roads.size());
        EXPECT_TRUE(extract.network.roads[0].Routable()) << "the street";
        EXPECT_EQ(row.routable, extract.network.roads[1].Routable());
        EXPECT_EQ(row.routable, extract.network.roads[2].Routable());
        EXPECT_EQ(row.routable ? 0u : 2u, extract.islandRoads);
        // The piece's turn ban goes with its routing.
        EXPECT_EQ(row.routable ? 1u : 0u, extract.network.bans.size());
        mapgen::Options_t options;
        options.folder = dir / "island";
        options.productName = "Island";
        options.columns = 1;
        options.rows = 1;
        mapgen::MakeProduct(extract, options);
        if (row.routable) continue;
        // From beside the piece's first road (11 m from it, 22 m from the street) to the
        // street's far end.
        const Run_t r = RunDemo("'" + options.folder + "' 47.0002 9.5013 47.0 9.519");
        ASSERT_EQ(0, r.status) << r.err << r.out;
        // Along the street from about 9.5013 to 9.519: about 1.35 km.
        EXPECT_NEAR(1.35, RouteKm(r.out), 0.1) << r.out;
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
