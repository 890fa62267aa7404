// The routing levels velmor-mapgen gives the roads of an OpenStreetMap extract: each level's
// roads one network wherever the roads of cars join them, counted with Boost's
// connected_components, on small extracts that show each way a level falls apart in the data
// (a road ending at a village's residential streets, motorway carriageways joined only by their
// ramps), on a synthetic country and on the shared extracts.

#include "MapgenOsm.h"
#include "OsmCountry.h"

#include "support/TestSupport.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

bool LvCarRoad(const support::RnRoad_t& r) { return r.Routable() && r.junctions.size() >= 2 && (r.access & 1) == 0; }

// The components of the roads of at least `level` (counting the junctions on them), and of the
// whole car network that hold such a junction.
std::pair<std::size_t, std::size_t> LvPieces(const support::RoadNetwork_t& net, int level)
{
    using Graph_t = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
    Graph_t top(net.junctions.size()), all(net.junctions.size());
    std::vector<bool> on(net.junctions.size(), false);
    for (const support::RnRoad_t& r : net.roads) {
        if (!LvCarRoad(r)) continue;
        for (std::size_t i = 0; i + 1 < r.junctions.size(); ++i) {
            boost::add_edge(r.junctions[i], r.junctions[i + 1], all);
            if (r.level < level) continue;
            boost::add_edge(r.junctions[i], r.junctions[i + 1], top);
            on[r.junctions[i]] = on[r.junctions[i + 1]] = true;
        }
    }
    std::vector<int> a(net.junctions.size()), b(net.junctions.size());
    boost::connected_components(top, a.data());
    boost::connected_components(all, b.data());
    std::set<int> pa, pb;
    for (std::size_t j = 0; j < on.size(); ++j)
        if (on[j]) pa.insert(a[j]), pb.insert(b[j]);
    return {pa.size(), pb.size()};
}

void LvExpectJoined(const support::RoadNetwork_t& net)
{
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto [pieces, networks] = LvPieces(net, level);
        EXPECT_EQ(networks, pieces) << "the level falls apart where the car network does not";
    }
}

// A small extract: nodes on a line of longitudes at one latitude (or given), ways by tag.
struct LvNode_t {
    int id;
    double lat, lon;
};
struct LvWay_t {
    int id;
    std::vector<int> nodes;
    std::string tags;  // k=v;k=v
};
std::string LvWrite(const support::TempDir_t& dir, const std::vector<LvNode_t>& nodes, const std::vector<LvWay_t>& ways)
{
    const std::string path = dir / "extract.osm";
    std::ofstream f(path);
    f << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n";
    for (const LvNode_t& n : nodes) f << " <node id=\"" << n.id << "\" version=\"1\" lat=\"" << n.lat << "\" lon=\"" << n.lon << "\"/>\n";
    for (const LvWay_t& w : ways) {
        f << " <way id=\"" << w.id << "\" version=\"1\">";
        for (int n : w.nodes) f << "<nd ref=\"" << n << "\"/>";
        std::string tags = w.tags;
        std::size_t at = 0;
        while (at < tags.size()) {
            std::size_t end = tags.find(';', at);
            if (end == std::string::npos) end = tags.size();
            const std::string kv = tags.substr(at, end - at);
            const std::size_t eq = kv.find('=');
            f << "<tag k=\"" << kv.substr(0, eq) << "\" v=\"" << kv.substr(eq + 1) << "\"/>";
            at = end + 1;
        }
        f << "</way>\n";
    }
    f << "</osm>\n";
    return path;
}

int LvLevelOfWay(const mapgen::Extract_t& e, int way)
{
    for (std::size_t r = 0; r < e.roadWays.size(); ++r)
        if (e.roadWays[r] == way) return e.network.roads[r].level;
    return -1;
}

// Each case: an extract whose level `level` falls apart by its tags, and the level each way is
// expected to have (raised or left as tagged).
TEST(MapgenLevels, SmallExtractsJoinTheirLevels)
{
    // 0.001 degrees of longitude at 47 N are about 76 m.
    const std::vector<LvNode_t> line = {{1, 47.0, 9.000}, {2, 47.0, 9.010}, {3, 47.0, 9.020}, {4, 47.0, 9.030},
                                        {5, 47.0, 9.040}, {6, 47.0, 9.050}, {7, 47.001, 9.020}, {8, 47.001, 9.030}};
    const struct {
        const char* name;
        std::vector<LvWay_t> ways;
        std::vector<std::pair<int, int>> levels;  // way, routing level
    } kCases[] = {
        // A secondary road broken by a village street: the street is raised to level 2; the side
        // street off it stays a street.
        {"village street between two secondary roads",
         {{10, {1, 2, 3}, "highway=secondary"}, {11, {3, 4}, "highway=residential"}, {12, {4, 5, 6}, "highway=secondary"},
          {13, {3, 7}, "highway=residential"}},
         {{10, 2}, {11, 2}, {12, 2}, {13, 0}}},
        // Two motorway carriageways joined only by motorway links: the links join level 4.
        {"carriageways joined by their links",
         {{20, {1, 2, 3}, "highway=motorway"}, {21, {8, 7}, "highway=motorway"}, {22, {3, 8}, "highway=motorway_link"},
          {23, {7, 2}, "highway=motorway_link"}},
         {{20, 4}, {21, 4}, {22, 4}, {23, 4}}},
        // A ramp from a motorway to a secondary road keeps the ramps' level.
        {"ramp onto a secondary road",
         {{30, {1, 2, 3}, "highway=motorway"}, {31, {3, 4}, "highway=motorway_link"}, {32, {4, 5, 6}, "highway=secondary"}},
         {{30, 4}, {31, 3}, {32, 2}}},
        // Primary pieces apart, joined by a tertiary road and a longer way round by streets: the
        // tertiary road is raised, the streets are not.
        {"primary pieces joined by a tertiary road",
         {{40, {1, 2}, "highway=primary"}, {41, {2, 3, 4}, "highway=tertiary"}, {42, {4, 5}, "highway=primary"},
          {43, {2, 7, 8, 4}, "highway=residential"}},
         {{40, 3}, {41, 3}, {42, 3}, {43, 0}}},
        // A level that does not fall apart is left as it is.
        {"nothing to join",
         {{50, {1, 2, 3, 4}, "highway=primary"}, {51, {2, 7}, "highway=tertiary"}, {52, {7, 8}, "highway=residential"}},
         {{50, 3}, {51, 1}, {52, 0}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        support::TempDir_t dir;
        const mapgen::Extract_t e = mapgen::ReadOsm(LvWrite(dir, line, c.ways));
        for (const auto& [way, level] : c.levels) EXPECT_EQ(level, LvLevelOfWay(e, way)) << "way " << way;
        LvExpectJoined(e.network);
    }
}

// A synthetic country of towns and villages (whose main streets are residential), motorways
// with ramps and interchanges: every level one network after the read.
TEST(MapgenLevels, SyntheticCountryLevelsAreNetworks)
{
    osmcountry::Options_t o;
    o.townsX = 7;
    o.townsY = 5;
    o.streets = 8;
    o.motorwayEvery = 2;
    support::TempDir_t dir;
    const std::string path = dir / "country.osm";
    osmcountry::Write(o, path);
    const mapgen::Extract_t e = mapgen::ReadOsm(path);
    EXPECT_GT(e.roadsRaised, 0u);
    LvExpectJoined(e.network);
}

TEST(MapgenLevels, SharedExtractsLevelsAreNetworks)
{
    const std::string folder = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no " << folder << " (the shared data folder is absent)";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().string();
        if (file.find(".osm") == std::string::npos) continue;
        SCOPED_TRACE(file);
        LvExpectJoined(mapgen::ReadOsm(file).network);
    }
}

} // namespace
