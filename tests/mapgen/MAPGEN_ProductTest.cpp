// velmor-mapgen on real OpenStreetMap extracts: the product opens through the catalogue and the
// map engine, carries the OpenStreetMap attribution, and its streets and buildings are those of
// the extract, counted here with a plain XML read (expat) instead of libosmium.

#include "DemoImage.h"
#include "DemoShow.h"
#include "MAPGEN_RoadMapCheck.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MAPGEN_ProductMaps.h"

#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_MapInfo.h"
#include "mapengine/network/MDB_ULine.h"

#include "support/SUP_RouteReference.h"
#include "support/TestSupport.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::string kData = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/";

// What the extract holds, by a plain read of its XML.
struct OsmCount_t {
    std::map<std::string, std::pair<double, double>> nodes;  // id -> (lat, lon)
    struct Way_t {
        std::vector<std::string> refs;
        std::map<std::string, std::string> tags;
    };
    std::vector<Way_t> ways;
    bool inWay = false;
};

void XMLCALL CountStart(void* data, const XML_Char* name, const XML_Char** attrs)
{
    auto* c = static_cast<OsmCount_t*>(data);
    std::map<std::string, std::string> a;
    for (int i = 0; attrs[i]; i += 2) a[attrs[i]] = attrs[i + 1];
    const std::string n = name;
    if (n == "node") {
        c->nodes[a["id"]] = {std::atof(a["lat"].c_str()), std::atof(a["lon"].c_str())};
    } else if (n == "way") {
        c->ways.emplace_back();
        c->inWay = true;
    } else if (n == "nd" && c->inWay) {
        c->ways.back().refs.push_back(a["ref"]);
    } else if (n == "tag" && c->inWay) {
        c->ways.back().tags[a["k"]] = a["v"];
    }
}

void XMLCALL CountEnd(void* data, const XML_Char* name)
{
    if (std::string(name) == "way") static_cast<OsmCount_t*>(data)->inWay = false;
}

OsmCount_t ReadXml(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    OsmCount_t count;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &count);
    XML_SetElementHandler(p, CountStart, CountEnd);
    const bool ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    if (!ok) throw std::runtime_error("bad XML in " + path);
    return count;
}

// Car roads among the highway values.
bool CarRoad(const std::string& v)
{
    static const std::set<std::string> kRoads = {
        "motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link", "trunk_link", "primary_link",
        "secondary_link", "tertiary_link", "unclassified", "residential", "road", "living_street", "service", "track"};
    return kRoads.count(v) != 0;
}

int RunMapgen(const std::string& arguments, const std::string& output)
{
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' " + arguments + " >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status)) return -1000;
    return WEXITSTATUS(status);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Extracts that cannot be read end the tool with status 1 and a message naming the reason, and
// leave no product behind.
TEST(MapgenProduct, BadExtractsFailWithTheirReason)
{
    support::TempDir_t scratch;
    const std::string node = "<node id=\"1\" lat=\"48.1\" lon=\"10.0\"/>";
    const struct {
        const char* label;
        std::string name, bytes;
        const char* reason;
    } kRows[] = {
        {"missing", "missing.osm", "", "No such file"},
        {"cut short", "cut.osm", "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">" + node + "<way id=\"2\"><nd ref=", "XML parsing error"},
        {"not a PBF", "noise.osm.pbf", std::string(600, '\x7f'), "PBF error"},
        {"no roads", "lonely.osm", "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">" + node + "</osm>", "nothing a map draws"},
    };
    for (const auto& row : kRows) {
        const std::string path = scratch / row.name;
        if (!row.bytes.empty()) support::WriteFile(path, row.bytes);
        const std::string folder = scratch / (row.name + "-product");
        const std::string out = scratch / "out.txt";
        EXPECT_EQ(1, RunMapgen("'" + path + "' '" + folder + "'", out)) << row.label;
        EXPECT_NE(std::string::npos, ReadText(out).find(row.reason)) << row.label << ": " << ReadText(out);
        EXPECT_FALSE(std::filesystem::exists(folder + "/product")) << row.label;
    }
}

// A generated country holds no OpenStreetMap data: neither its product nor the tool's summary
// credits OpenStreetMap for it.
TEST(MapgenProduct, AGeneratedCountryIsNotCreditedToOpenStreetMap)
{
    support::TempDir_t scratch;
    const std::string folder = scratch / "country";
    const std::string out = scratch / "out.txt";
    ASSERT_EQ(0, RunMapgen("--country 2x2x4 '" + folder + "'", out)) << ReadText(out);
    EXPECT_EQ(std::string::npos, ReadText(out).find("OpenStreetMap")) << ReadText(out);
    const std::vector<demo::ProductReport_t> products = demo::InspectFolder(folder);
    ASSERT_EQ(1u, products.size());
    ASSERT_FALSE(products[0].copyrights.empty());
    for (const std::string& c : products[0].copyrights) {
        EXPECT_EQ(std::string::npos, c.find("OpenStreetMap")) << c;
        EXPECT_NE(std::string::npos, c.find("generated")) << c;
    }
}

TEST(MapgenProduct, SmallTownOpensWithItsStreetsAndBuildings)
{
    const std::string osm = kData + "small-town-corner.osm";
    if (!std::filesystem::exists(osm)) GTEST_SKIP() << "no " << osm << " (the shared data folder is absent)";
    const OsmCount_t xml = ReadXml(osm);
    // Roads with two nodes in the extract at least, their names, and buildings whose closed ring
    // keeps three corners at the map's resolution of 2^24 units to the circle.
    unsigned roads = 0, buildings = 0;
    std::set<std::string> names;
    for (const OsmCount_t::Way_t& w : xml.ways) {
        std::vector<std::pair<long, long>> pts;
        for (const std::string& r : w.refs) {
            auto it = xml.nodes.find(r);
            if (it == xml.nodes.end()) continue;
            const std::pair<long, long> q{std::lround(it->second.first * 16777216 / 360), std::lround(it->second.second * 16777216 / 360)};
            if (pts.empty() || pts.back() != q) pts.push_back(q);
        }
        const auto highway = w.tags.find("highway");
        if (highway != w.tags.end() && CarRoad(highway->second) && w.refs.size() >= 2) {
            ++roads;
            if (w.tags.count("name")) names.insert(w.tags.at("name"));
        }
        const bool closed = w.refs.size() >= 4 && w.refs.front() == w.refs.back();
        if (w.tags.count("building") && closed && pts.size() - 1 >= 3) ++buildings;
    }
    ASSERT_GT(roads, 5u);
    ASSERT_GT(buildings, 20u);
    ASSERT_FALSE(names.empty());

    support::TempDir_t scratch;
    const std::string folder = scratch / "product";
    const std::string out = scratch / "out.txt";
    ASSERT_EQ(0, RunMapgen("--name 'Small Town Corner' '" + osm + "' '" + folder + "'", out)) << ReadText(out);
    EXPECT_NE(std::string::npos, ReadText(out).find(mapgen::kAttribution)) << ReadText(out);

    const std::vector<demo::ProductReport_t> products = demo::InspectFolder(folder);
    ASSERT_EQ(1u, products.size());
    const demo::ProductReport_t& p = products[0];
    EXPECT_EQ("Small Town Corner", p.name);
    bool attributed = false;
    for (const std::string& c : p.copyrights) attributed = attributed || c.find("OpenStreetMap contributors, ODbL") != std::string::npos;
    EXPECT_TRUE(attributed);
    ASSERT_EQ(1u, p.maps.size());
    const demo::MapReport_t& m = p.maps[0];
    ASSERT_EQ(4u, m.levels.size());
    const demo::LevelReport_t& detailed = m.levels.back();
    EXPECT_EQ(24, detailed.bits);
    // The street level below it keeps every named street with its name, without the buildings.
    const demo::LevelReport_t& streets = m.levels[2];
    EXPECT_EQ(22, streets.bits);
    std::set<std::string> streetNames;
    for (const demo::FoundLabel_t& l : streets.labels) {
        if (l.kind == 'L') streetNames.insert(l.text);
        EXPECT_FALSE(l.kind == 'A' && l.type == 0x13) << "a building on the street level";
    }
    for (const std::string& name : names) EXPECT_EQ(1u, streetNames.count(name)) << name;
    // Each road is one line; every building one area; the streets keep their names.
    EXPECT_EQ(roads, detailed.lines);
    unsigned drawnBuildings = 0;
    std::set<std::string> labels;
    for (const demo::FoundLabel_t& l : detailed.labels) {
        if (l.kind == 'A' && l.type == 0x13) ++drawnBuildings;
        if (l.kind == 'L') labels.insert(l.text);
    }
    EXPECT_EQ(buildings, drawnBuildings);
    for (const std::string& name : names) EXPECT_EQ(1u, labels.count(name)) << name;
    // The box is the extract's.
    EXPECT_NEAR(48.1364, m.north, 0.0005);
    EXPECT_NEAR(10.0682, m.west, 0.0005);
}

TEST(MapgenProduct, LiechtensteinOpensInSeveralMaps)
{
    const std::string pbf = kData + "liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no " << pbf << " (the shared data folder is absent)";
    const mapgen::Extract_t e = mapgen::ReadOsm(pbf);
    EXPECT_EQ(65733u, e.nodesRead);
    EXPECT_EQ(7121u, e.waysRead);
    // Tracks not tagged open to cars are no roads (about 600 of them).
    EXPECT_GT(e.network.roads.size(), 1500u);
    std::set<std::string> named;
    for (const auto& r : e.network.roads)
        if (!r.names.empty()) named.insert(r.names[0]);
    EXPECT_GT(named.size(), 300u);

    support::TempDir_t scratch;
    const std::string folder = scratch / "product";
    const std::string out = scratch / "out.txt";
    ASSERT_EQ(0, RunMapgen("--grid 2x2 '" + pbf + "' '" + folder + "'", out)) << ReadText(out);
    const std::vector<demo::ProductReport_t> products = demo::InspectFolder(folder);
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(4u, products[0].maps.size());
    std::set<std::string> labels;
    unsigned lines = 0;
    for (const demo::MapReport_t& m : products[0].maps) {
        ASSERT_EQ(4u, m.levels.size()) << m.name;
        lines += m.levels.back().lines;
        for (const demo::FoundLabel_t& l : m.levels.back().labels)
            if (l.kind == 'L') labels.insert(l.text);
    }
    EXPECT_GE(lines, e.network.roads.size());
    // Every named road of the extract is drawn with its name, the main road through the
    // country among them.
    EXPECT_EQ(1u, labels.count("Landstrasse"));
    unsigned missing = 0;
    for (const std::string& name : named)
        if (!labels.count(name)) {
            ++missing;
            ADD_FAILURE() << "no line named " << name;
        }
    EXPECT_EQ(0u, missing);
}

// The routing data as the product's map images hold it: every node and link through the image
// file system and the engine, the maps summarised as routable with a routing graph, and every
// road's NET record leading to its drawn lines, which name the road and show its name.
TEST(MapgenProduct, RoutingDataInTheImages)
{
    const struct {
        const char* file;
        std::uint32_t columns, rows;
    } kExtracts[] = {{"small-town-corner.osm", 1, 1}, {"liechtenstein-2013-08-03.osm.pbf", 2, 2}};
    for (const auto& x : kExtracts) {
        SCOPED_TRACE(x.file);
        const std::string path = kData + x.file;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " (the shared data folder is absent)";
        const mapgentest::MadeProduct_t made(path, x.columns, x.rows);
        const mapgen::Extract_t& e = made.extract;
        const mapgen::Summary_t& s = made.summary;
        ASSERT_EQ(x.columns * x.rows, s.maps.size());
        std::set<std::uint32_t> junctions;
        std::uint64_t metres = 0;
        for (std::size_t i = 0; i < s.maps.size(); ++i) {
            const support::RnMap_t& plan = s.plans[i];
            mapgentest::ProductMap_t opened(s, i);
            ASSERT_EQ(MDB_OK, opened.opened);
            MDB_map_type& map = opened.map;
            MDB_map_info_type info;
            EXPECT_EQ(MDB_OK, MDB_get_map_info(&map, &info, 0, nullptr));
            EXPECT_EQ(MDB_MAPINFO_ROUTABLE | MDB_MAPINFO_ROUTING_GRAPH | MDB_MAPINFO_ROADS,
                      info.flags & (MDB_MAPINFO_ROUTABLE | MDB_MAPINFO_ROUTING_GRAPH | MDB_MAPINFO_ROADS));
            EXPECT_EQ(4, info.level_count);
            mapcheck::ExpectRoadMapReadsBack(&map, e.network, plan, nullptr, &junctions, &metres);
            MDB_select_level(&map, 24, 0);
            for (std::uint32_t r : plan.roads) {
                MDB_ulnk_hdr_type rec;
                ASSERT_EQ(MDB_OK, MDB_road_get(&map, static_cast<std::int32_t>(plan.roadOffsets[r]), &rec));
                MDB_line_type line;
                unsigned pieces = 0;
                for (int st = MDB_uline_first(&map, &rec, &line, 2); st == MDB_OK; st = MDB_uline_next(&map, &rec, &line, 2)) {
                    ++pieces;
                    // The line names its road, whose record carries the names.
                    EXPECT_EQ(static_cast<std::int32_t>(plan.roadOffsets[r]), line.net_road) << "road " << r;
                    if (!e.network.roads[r].names.empty()) {
                        char text[256];
                        ASSERT_EQ(MDB_OK, MDB_read_label(&map, &line, MDB_LBL_KIND_LINE, text, sizeof text, MDB_LBLF_UI_TEXT));
                        EXPECT_EQ(e.network.roads[r].names[0], text) << "road " << r;
                    }
                }
                EXPECT_GE(pieces, 1u) << "road " << r;
            }
        }
        EXPECT_FALSE(junctions.empty());
    }
}

// The routing data of a real country through the engine's readers: every node and link of a
// 3 x 2 cut, routing records with far-node tables, boundary nodes on the cut lines.
TEST(MapgenProduct, LiechtensteinRoutingDataReadsBack)
{
    const std::string pbf = kData + "liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no " << pbf << " (the shared data folder is absent)";
    const mapgen::Extract_t e = mapgen::ReadOsm(pbf);
    const support::RoadNetwork_t& net = e.network;
    support::RnOptions_t options;
    options.columns = 3;
    options.rows = 2;
    std::vector<support::RnMap_t> maps = support::PlanRoadNetwork(net, options);
    std::set<std::uint32_t> junctions;
    std::uint64_t metres = 0, nodes = 0, links = 0, records = 0;
    std::map<std::pair<std::int32_t, std::int32_t>, unsigned> twins;
    for (support::RnMap_t& m : maps) {
        support::EncodeRoadMap(net, m, {});
        mapcheck::ExpectRoadMapReadsBack(net, m, nullptr, &junctions, &metres);
        nodes += m.nodes.size();
        links += m.links.size();
        records += m.records;
        mapcheck::OpenRoadMap_t open(m);
        for (const support::RnNode_t& n : m.nodes) {
            if (!n.boundary) continue;
            ++twins[{n.pos.lat, n.pos.lon}];
            std::int32_t id = -1;
            EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&open.map, static_cast<std::uint32_t>(n.pos.lon) << 8,
                                                     static_cast<std::uint32_t>(n.pos.lat) << 8, &id, 0));
            EXPECT_EQ(n.id, id);
        }
    }
    // Every junction with an edge is in some map, every edge keeps its length.
    std::set<std::uint32_t> connected;
    std::uint64_t described = 0;
    for (const auto& road : net.roads)
        for (std::size_t k = 0; k + 1 < road.junctions.size(); ++k)
            if (road.junctions[k] != road.junctions[k + 1]) {
                connected.insert({road.junctions[k], road.junctions[k + 1]});
                described += support::RnEdgeMetres(net, road, k);
            }
    EXPECT_EQ(connected, junctions);
    EXPECT_EQ(described, metres);
    EXPECT_GT(records, maps.size());
    ASSERT_FALSE(twins.empty());
    for (const auto& [pos, count] : twins) EXPECT_GE(count, 2u);
    std::cout << "Liechtenstein in 3 x 2 maps: " << nodes << " nodes (" << twins.size() << " on cut lines), " << links
              << " links, " << records << " routing records\n";
}

// The reference over a real network: the route over the graph of directed edges costs what the
// junction graph's Dijkstra gives without turn bans, never less than the straight line, and the
// banned turns of the extract are never taken.
TEST(MapgenProduct, LiechtensteinReferenceRoutes)
{
    const std::string pbf = kData + "liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no " << pbf << " (the shared data folder is absent)";
    const mapgen::Extract_t e = mapgen::ReadOsm(pbf);
    const support::RoadNetwork_t& net = e.network;
    ASSERT_FALSE(net.bans.empty());
    support::RefOptions_t noBans;
    noBans.bans = false;
    const support::RouteReference_t plainRef(net, noBans), bannedRef(net);
    const std::uint32_t n = static_cast<std::uint32_t>(net.junctions.size());
    unsigned found = 0;
    for (std::uint32_t k = 0; k < 10; ++k) {
        const std::uint32_t from = (k * 7919u) % n;
        const std::vector<double> costs = plainRef.Costs(from);
        for (std::uint32_t j = 0; j < 10; ++j) {
            const std::uint32_t to = (from + 1 + j * 104729u) % n;
            const support::RefRoute_t plain = plainRef.Route(from, to);
            ASSERT_EQ(costs[to] != std::numeric_limits<double>::max(), plain.found) << from << " to " << to;
            if (!plain.found) continue;
            ++found;
            EXPECT_EQ(costs[to], plain.cost);
            EXPECT_GE(plain.metres + 1, support::RnMetres(net.junctions[from], net.junctions[to]));
            const support::RefRoute_t banned = bannedRef.Route(from, to);
            if (!banned.found) continue;
            EXPECT_GE(banned.cost, plain.cost);
            for (std::size_t s = 1; s + 1 < banned.junctions.size(); ++s)
                for (const support::RnTurnBan_t& b : net.bans)
                    EXPECT_FALSE(b.via == banned.junctions[s] && b.from == banned.roads[s - 1] && b.to == banned.roads[s]);
        }
    }
    EXPECT_GT(found, 50u);
}

} // namespace
