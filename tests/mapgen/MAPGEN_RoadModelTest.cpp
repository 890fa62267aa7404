// velmor-mapgen's road model: which OpenStreetMap ways become roads, open to which vehicles, in
// which direction and at what speed (tools/mapgen/README.md). Small extracts show each rule;
// every shared extract is then read a second time with libosmium, by the rules as the README
// writes them down, and compared with the product's routing graph as the engine reads it.

#include "DemoImage.h"
#include "MAPGEN_RoadMapCheck.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MAPGEN_ProductMaps.h"

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_RouteCfg.h"
#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include "support/TestSupport.h"

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/";

using Tags_t = std::vector<std::pair<std::string, std::string>>;

struct FixtureWay_t {
    std::vector<int> nodes;  // indexes into the fixture's nodes
    Tags_t tags;
};

// An .osm file of nodes (lat, lon) and ways, in a scratch folder.
std::string WriteOsm(const support::TempDir_t& dir, const std::vector<std::pair<double, double>>& nodes,
                     const std::vector<FixtureWay_t>& ways)
{
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        xml += "<node id='" + std::to_string(i + 1) + "' version='1' lat='" + std::to_string(nodes[i].first) + "' lon='" +
               std::to_string(nodes[i].second) + "'/>\n";
    for (std::size_t w = 0; w < ways.size(); ++w) {
        xml += "<way id='" + std::to_string(w + 100) + "' version='1'>\n";
        for (int n : ways[w].nodes) xml += " <nd ref='" + std::to_string(n + 1) + "'/>\n";
        for (const auto& [k, v] : ways[w].tags) xml += " <tag k='" + k + "' v='" + v + "'/>\n";
        xml += "</way>\n";
    }
    xml += "</osm>\n";
    const std::string path = dir / "fixture.osm";
    std::ofstream(path) << xml;
    return path;
}

// The road of way id, or nullptr.
// The road of a way that vehicles are routed on (routable), or that only carries names and
// house numbers (not).
const support::RnRoad_t* RoadOf(const mapgen::Extract_t& e, std::int64_t way, bool routable = true)
{
    for (std::size_t r = 0; r < e.roadWays.size(); ++r)
        if (e.roadWays[r] == way && e.network.roads[r].Routable() == routable) return &e.network.roads[r];
    return nullptr;
}

// One way over three nodes running north with the tags of each row: whether it is a road, open
// to cars and to lorries, its one-way direction against the nodes' order (1 along, -1 against,
// 0 both) and its speed code.
TEST(MapgenRoadModel, TagsGiveRoadsTheirAccessDirectionAndSpeed)
{
    struct Row_t {
        Tags_t tags;
        bool road, car, lorry;
        int oneWay;
        int speed;  // -1: not checked
    };
    const Row_t rows[] = {
        // Car roads by default, closed by their access keys, the most specific key deciding.
        {{{"highway", "residential"}}, true, true, true, 0, 7},
        {{{"highway", "residential"}, {"access", "private"}}, true, false, false, 0, -1},
        {{{"highway", "residential"}, {"access", "no"}, {"motorcar", "yes"}}, true, true, false, 0, -1},
        {{{"highway", "residential"}, {"motor_vehicle", "no"}}, true, false, false, 0, -1},
        {{{"highway", "residential"}, {"motorcar", "no"}}, true, false, true, 0, -1},
        {{{"highway", "residential"}, {"vehicle", "no"}}, true, false, false, 0, -1},
        {{{"highway", "residential"}, {"hgv", "no"}}, true, true, false, 0, -1},
        {{{"highway", "service"}, {"access", "agricultural;forestry"}}, true, false, false, 0, -1},
        {{{"highway", "service"}, {"access", "destination"}}, true, true, true, 0, -1},
        {{{"highway", "service"}, {"motor_vehicle", "unknown-value"}, {"access", "no"}}, true, false, false, 0, -1},
        // Tracks and pedestrian ways only where tagged open to cars.
        {{{"highway", "track"}}, false, false, false, 0, -1},
        {{{"highway", "track"}, {"tracktype", "grade1"}}, false, false, false, 0, -1},
        {{{"highway", "track"}, {"motor_vehicle", "agricultural"}}, false, false, false, 0, -1},
        {{{"highway", "track"}, {"access", "yes"}}, true, true, true, 0, -1},
        {{{"highway", "track"}, {"motorcar", "permissive"}}, true, true, false, 0, -1},
        {{{"highway", "track"}, {"motor_vehicle", "yes"}}, true, true, true, 0, -1},
        {{{"highway", "track"}, {"motor_vehicle", "designated"}, {"motorcar", "no"}}, false, false, false, 0, -1},
        {{{"highway", "pedestrian"}}, false, false, false, 0, -1},
        {{{"highway", "pedestrian"}, {"motor_vehicle", "destination"}}, true, true, true, 0, -1},
        {{{"highway", "pedestrian"}, {"motorcar", "yes"}}, true, true, false, 0, -1},
        {{{"highway", "footway"}, {"motor_vehicle", "yes"}}, false, false, false, 0, -1},
        // One-way roads.
        {{{"highway", "residential"}, {"oneway", "yes"}}, true, true, true, 1, -1},
        {{{"highway", "residential"}, {"oneway", "true"}}, true, true, true, 1, -1},
        {{{"highway", "residential"}, {"oneway", "1"}}, true, true, true, 1, -1},
        {{{"highway", "residential"}, {"oneway", "-1"}}, true, true, true, -1, -1},
        {{{"highway", "residential"}, {"oneway", "no"}}, true, true, true, 0, -1},
        {{{"highway", "residential"}, {"oneway", "reversible"}}, true, true, true, 0, -1},
        {{{"highway", "residential"}, {"oneway", "yes"}, {"oneway:motor_vehicle", "no"}}, true, true, true, 0, -1},
        {{{"highway", "residential"}, {"oneway:bicycle", "no"}, {"oneway", "yes"}}, true, true, true, 1, -1},
        {{{"highway", "primary"}, {"junction", "roundabout"}}, true, true, true, 1, -1},
        {{{"highway", "primary"}, {"junction", "circular"}}, true, true, true, 1, -1},
        {{{"highway", "primary"}, {"junction", "roundabout"}, {"oneway", "no"}}, true, true, true, 0, -1},
        {{{"highway", "motorway"}}, true, true, true, 1, -1},
        {{{"highway", "motorway"}, {"oneway", "-1"}}, true, true, true, -1, -1},
        // Speeds: class 2 (residential) runs from 30 km/h by 5 km/h steps (code 0 to 6), 7 is the
        // class's own speed; class 7 (motorway) from 130.
        {{{"highway", "residential"}, {"maxspeed", "50"}}, true, true, true, 0, 4},
        {{{"highway", "residential"}, {"maxspeed", "30 mph"}}, true, true, true, 0, 4},
        {{{"highway", "residential"}, {"maxspeed", "DE:urban"}}, true, true, true, 0, 4},
        {{{"highway", "residential"}, {"maxspeed", "DE:zone30"}}, true, true, true, 0, 0},
        {{{"highway", "residential"}, {"maxspeed", "none"}}, true, true, true, 0, 7},
        {{{"highway", "residential"}, {"source:maxspeed", "DE:urban"}}, true, true, true, 0, 4},
        {{{"highway", "residential"}, {"maxspeed", "signals"}, {"source:maxspeed", "DE:urban"}}, true, true, true, 0, 7},
        {{{"highway", "motorway"}, {"maxspeed", "none"}}, true, true, true, 1, 7},
        {{{"highway", "motorway"}, {"maxspeed", "150"}}, true, true, true, 1, 4},
    };
    const std::vector<std::pair<double, double>> nodes = {{47.10, 9.50}, {47.11, 9.50}, {47.12, 9.50}};
    for (const Row_t& row : rows) {
        std::string what;
        for (const auto& [k, v] : row.tags) what += k + "=" + v + " ";
        SCOPED_TRACE(what);
        support::TempDir_t dir;
        // A drawn line beside it, so that an extract without a road still holds something.
        const std::vector<FixtureWay_t> ways = {{{0, 1, 2}, row.tags}, {{2, 0}, {{"waterway", "stream"}}}};
        const mapgen::Extract_t e = mapgen::ReadOsm(WriteOsm(dir, nodes, ways));
        const support::RnRoad_t* road = RoadOf(e, 100);
        ASSERT_EQ(row.road, road != nullptr);
        if (!road) continue;
        EXPECT_EQ(!row.car, (road->access & 1) != 0);
        EXPECT_EQ(!row.lorry, (road->access & (1u << 6)) != 0);
        EXPECT_EQ(0, road->access & (1u << 4)) << "emergency vehicles pass everywhere";
        EXPECT_EQ(row.oneWay != 0, road->oneWay);
        // The road runs in its one-way direction: against the nodes for -1.
        const support::RnPos_t first = e.network.junctions[road->junctions.front()];
        EXPECT_EQ(row.oneWay < 0 ? mapgen::ToUnits(47.12) : mapgen::ToUnits(47.10), first.lat);
        if (row.speed >= 0) EXPECT_EQ(row.speed, road->speed);
        // A roundabout has the roundabout line type and keeps its highway's class.
        bool roundabout = false;
        for (const auto& [k, v] : row.tags) roundabout = roundabout || (k == "junction" && (v == "roundabout" || v == "circular"));
        EXPECT_EQ(roundabout, road->lineType == 0x0C);
        if (roundabout) EXPECT_EQ(5, road->roadClass);
    }
}

// Speed limits as mappers write them, in km/h; 0 where the value sets none.
// Footways, steps and tracks closed to cars are roads of the address data: named lines of the
// product's road data without routing data. At a point on the footway the road finder of a
// route's ends takes the street beside it, for cars and for emergency vehicles, and also once
// the route search has loosened its rules so that roads closed to cars may be passed.
TEST(MapgenRoadModel, NoRouteStartsOnAFootway)
{
    support::TempDir_t dir;
    // A street running north along 9.500 and a footway about 38 m east of it from the street's
    // middle on, beyond its end; a track closed to cars on from the footway's end.
    const std::vector<std::pair<double, double>> nodes = {{47.100, 9.500},   {47.105, 9.500},   {47.110, 9.500},
                                                          {47.105, 9.5005},  {47.110, 9.5005},  {47.115, 9.5005},
                                                          {47.120, 9.5010}};
    const std::vector<FixtureWay_t> ways = {{{0, 1, 2}, {{"highway", "residential"}, {"name", "Hauptstrasse"}}},
                                            {{1, 3, 4, 5}, {{"highway", "footway"}, {"name", "Bachweg"}}},
                                            {{5, 6}, {{"highway", "track"}, {"name", "Alpweg"}}}};
    const std::string osm = WriteOsm(dir, nodes, ways);
    const mapgentest::MadeProduct_t made(osm, 1, 1);
    const mapgen::Extract_t& e = made.extract;
    const support::RnRoad_t* street = RoadOf(e, 100);
    ASSERT_NE(nullptr, street);
    for (const std::int64_t way : {101, 102}) {
        SCOPED_TRACE("way " + std::to_string(way));
        EXPECT_EQ(nullptr, RoadOf(e, way)) << "routed on";
        const support::RnRoad_t* path = RoadOf(e, way, false);
        ASSERT_NE(nullptr, path);
        EXPECT_TRUE(path->junctions.empty());
        EXPECT_EQ(way == 101 ? 0x16 : 0x0A, path->lineType);
        EXPECT_EQ(way == 101 ? "Bachweg" : "Alpweg", path->names.at(0));
    }
    const support::RnMap_t& plan = made.summary.plans.at(0);
    const std::uint32_t footway = static_cast<std::uint32_t>(RoadOf(e, 101, false) - e.network.roads.data());
    const std::uint32_t streetRoad = static_cast<std::uint32_t>(street - e.network.roads.data());
    ASSERT_NE(support::kRnNone, plan.roadOffsets.at(footway)) << "the footway has a NET record";
    for (const support::RnLink_t& l : plan.links) EXPECT_NE(footway, l.road) << "a link on the footway";
    mapgentest::ProductMap_t opened(made.summary, 0);
    ASSERT_EQ(MDB_OK, opened.opened);
    MDB_map_type& map = opened.map;
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&map, static_cast<std::int32_t>(plan.roadOffsets[footway]), &rec));
    EXPECT_EQ(0u, rec.node_block) << "node data on the footway";
    MDB_rte_map_type slot;
    ASSERT_EQ(MDB_OK, MDB_open_route_map(&map, &slot, false, false));
    struct Case_t {
        const char* what;
        std::uint8_t vehicle;
        std::int32_t penalty;
        std::uint32_t lineTypes;
    } const cases[] = {
        {"a car", 0, MDB_CLOSED, MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE},
        {"a car, closed roads opened", 0, 600, MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE},
        {"an emergency vehicle", 4, MDB_CLOSED, MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE},
        {"any line type", 0, 600, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        MDB_rte_cfg_type cfg;
        MDB_rte_cfg_init(&cfg);
        cfg.vehicle_type = c.vehicle;
        cfg.restricted_access_penalty = c.penalty;
        // On the footway, halfway between its bend and its end, and on the track.
        for (const auto& [lat, lon] : {std::pair<double, double>{47.1125, 9.5005}, {47.1175, 9.50075}}) {
            MDB_road_query_type q;
            q.pos = {static_cast<std::int32_t>(lat * 11930464.711), static_cast<std::int32_t>(lon * 11930464.711)};
            q.radius = 2000;
            q.cfg = &cfg;
            MDB_line_work_type work;
            MDB_road_pos_type pos;
            ASSERT_EQ(MDB_OK, MDB_find_road_pos(&slot, &q, &work, c.lineTypes, nullptr, &pos));
            EXPECT_EQ(static_cast<std::int32_t>(plan.roadOffsets[streetRoad]), pos.road_id);
        }
    }
}

TEST(MapgenRoadModel, MaxspeedValues)
{
    const struct {
        const char* value;
        unsigned kmh;
    } rows[] = {
        {"50", 50},          {"50 km/h", 50},      {"50kmh", 50},     {"30 mph", 48},      {"30mph", 48},
        {"10 knots", 19},    {"7.5", 8},           {"DE:urban", 50},  {"AT:urban", 50},    {"RU:urban", 60},
        {"DE:rural", 100},   {"CH:rural", 80},     {"FR:rural", 80},  {"XX:rural", 0},     {"DE:motorway", 0},
        {"CH:motorway", 120}, {"GB:nsl_single", 97}, {"DE:zone30", 30}, {"DE:zone:20", 20}, {"DE:living_street", 7},
        {"walk", 7},         {"none", 0},          {"signals", 0},    {"variable", 0},     {"", 0},
        {"50;30", 30},       {"none;80", 80},      {"0", 0},          {"-30", 0},          {"900", 0},
        {"50 furlongs", 0},  {"DE:zone", 0},       {"DE:zone99999999999", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(row.kmh, mapgen::ParseMaxspeed(row.value)) << '"' << row.value << '"';
}

// Junctions reached from junction `from` over the roads open to cars, by their one-way marks.
std::set<std::uint32_t> ReachedByCar(const support::RoadNetwork_t& net, std::uint32_t from)
{
    std::map<std::uint32_t, std::vector<std::uint32_t>> next;
    for (const support::RnRoad_t& r : net.roads) {
        if (r.access & 1) continue;
        for (std::size_t k = 0; k + 1 < r.junctions.size(); ++k) {
            next[r.junctions[k]].push_back(r.junctions[k + 1]);
            if (!r.oneWay) next[r.junctions[k + 1]].push_back(r.junctions[k]);
        }
    }
    std::set<std::uint32_t> seen = {from};
    std::queue<std::uint32_t> open;
    open.push(from);
    while (!open.empty()) {
        const std::uint32_t j = open.front();
        open.pop();
        for (std::uint32_t n : next[j])
            if (seen.insert(n).second) open.push(n);
    }
    return seen;
}

// A square (a closed way tagged area=yes) that two streets end on, at opposite corners: by car
// one street reaches the other round the square's outline when the square is open to cars.
TEST(MapgenRoadModel, StreetsMeetRoundASquareOpenToCars)
{
    const std::vector<std::pair<double, double>> nodes = {
        {47.100, 9.500}, {47.100, 9.501}, {47.101, 9.501}, {47.101, 9.500},  // the square's corners
        {47.095, 9.495}, {47.106, 9.506},                                     // the streets' far ends
    };
    const struct {
        Tags_t square;
        bool joined;
    } rows[] = {
        {{{"highway", "service"}, {"area", "yes"}}, true},
        {{{"highway", "pedestrian"}, {"area", "yes"}, {"motor_vehicle", "destination"}}, true},
        {{{"highway", "pedestrian"}, {"area", "yes"}}, false},
        {{{"highway", "service"}, {"area", "yes"}, {"access", "no"}}, false},
        {{{"highway", "service"}, {"area", "yes"}, {"oneway", "yes"}}, true},
    };
    for (const auto& row : rows) {
        std::string what;
        for (const auto& [k, v] : row.square) what += k + "=" + v + " ";
        SCOPED_TRACE(what);
        support::TempDir_t dir;
        const std::vector<FixtureWay_t> ways = {
            {{0, 1, 2, 3, 0}, row.square},
            {{4, 0}, {{"highway", "residential"}}},
            {{2, 5}, {{"highway", "residential"}}},
        };
        const mapgen::Extract_t e = mapgen::ReadOsm(WriteOsm(dir, nodes, ways));
        const support::RnRoad_t* a = RoadOf(e, 101);
        const support::RnRoad_t* b = RoadOf(e, 102);
        ASSERT_TRUE(a && b);
        const std::set<std::uint32_t> there = ReachedByCar(e.network, a->junctions.front());
        const std::set<std::uint32_t> back = ReachedByCar(e.network, b->junctions.back());
        EXPECT_EQ(row.joined, there.count(b->junctions.back()) != 0);
        EXPECT_EQ(row.joined, back.count(a->junctions.front()) != 0);
        // The pedestrian square closed to cars is a road nothing is routed on (drawn as a road).
        if (!RoadOf(e, 100)) EXPECT_NE(nullptr, RoadOf(e, 100, false));
    }
}

// ---- The road model read independently ---------------------------------------------------------

// The values that open and close a way, and the keys asked for cars, most specific first.
const std::set<std::string> kOpen = {"yes", "true", "1", "designated", "permissive", "destination",
                                     "delivery", "customers", "official", "discouraged"};
const std::set<std::string> kClosed = {"no", "false", "0", "private", "agricultural", "forestry", "permit",
                                       "military", "emergency", "psv", "bus", "use_sidepath"};
const char* const kCarKeys[] = {"motorcar", "motor_vehicle", "vehicle", "access"};
const std::set<std::string> kCarRoads = {
    "motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link", "trunk_link", "primary_link",
    "secondary_link", "tertiary_link", "unclassified", "residential", "road", "living_street", "service"};
const std::set<std::string> kRoadsWhereTagged = {"track", "pedestrian"};

// 1 open, 0 closed, -1 neither, for a value or a ';' list of them.
int AccessOf(const char* value)
{
    if (!value) return -1;
    int result = -1;
    std::string list = value;
    std::size_t from = 0;
    while (from <= list.size()) {
        std::size_t to = list.find(';', from);
        if (to == std::string::npos) to = list.size();
        std::string v = list.substr(from, to - from);
        v.erase(0, v.find_first_not_of(' '));
        v.erase(v.find_last_not_of(' ') + 1);
        if (kOpen.count(v)) return 1;
        if (kClosed.count(v)) result = 0;
        from = to + 1;
    }
    return result;
}

struct ModelWay_t {
    bool car = false;
    int oneWay = 0;  // 1 along the nodes, -1 against, 0 both
    std::vector<std::pair<std::int32_t, std::int32_t>> points;  // map units, lat and lon
};

std::int32_t Units(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 16777216.0 / 360.0)); }

// The ways that are roads by the README, read with libosmium.
class ModelReader_t : public osmium::handler::Handler {
public:
    std::map<std::int64_t, ModelWay_t> roads;

    void way(const osmium::Way& w)
    {
        const osmium::TagList& t = w.tags();
        const char* highway = t["highway"];
        if (!highway) return;
        const bool byDefault = kCarRoads.count(highway) != 0;
        if (!byDefault && !kRoadsWhereTagged.count(highway)) return;
        ModelWay_t m;
        m.car = byDefault;
        for (const char* key : kCarKeys) {
            const int v = AccessOf(t[key]);
            if (v >= 0) {
                m.car = v == 1;
                break;
            }
        }
        if (!byDefault && !m.car) return;
        m.oneWay = OneWay(t, highway);
        std::int64_t last = 0;
        for (const osmium::NodeRef& r : w.nodes()) {
            if (!r.location().valid() || (!m.points.empty() && r.ref() == last)) continue;
            last = r.ref();
            m.points.emplace_back(Units(r.location().lat()), Units(r.location().lon()));
        }
        if (m.points.size() >= 2) roads[w.id()] = std::move(m);
    }

private:
    static int OneWay(const osmium::TagList& t, const char* highway)
    {
        for (const char* key : {"oneway:motorcar", "oneway:motor_vehicle", "oneway:vehicle", "oneway"}) {
            const char* v = t[key];
            if (!v) continue;
            const std::string s = v;
            if (s == "yes" || s == "true" || s == "1") return 1;
            if (s == "-1" || s == "reverse") return -1;
            if (s == "no" || s == "false" || s == "0" || !std::strcmp(key, "oneway")) return 0;
        }
        const char* junction = t["junction"];
        if (junction && (!std::strcmp(junction, "roundabout") || !std::strcmp(junction, "circular"))) return 1;
        return !std::strcmp(highway, "motorway") ? 1 : 0;
    }
};

std::map<std::int64_t, ModelWay_t> ReadModel(const std::string& path)
{
    using Index_t = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index_t index;
    osmium::handler::NodeLocationsForWays<Index_t> locations{index};
    locations.ignore_errors();
    ModelReader_t model;
    osmium::io::Reader file{path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
    osmium::apply(file, locations, model);
    file.close();
    return model.roads;
}

// The ways of the model's pieces shorter than 500 m in all that no way joins to the rest (ways
// join where they share a point), the longest piece aside: roads drawn without routing by the
// README. Lengths on a sphere of 6,371 km.
std::set<std::int64_t> ModelIslands(const std::map<std::int64_t, ModelWay_t>& model)
{
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> pointIndex;
    std::vector<std::size_t> parent;
    const auto find = [&parent](std::size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    const auto indexOf = [&](const std::pair<std::int32_t, std::int32_t>& p) {
        const auto [it, added] = pointIndex.emplace(p, parent.size());
        if (added) parent.push_back(parent.size());
        return it->second;
    };
    std::map<std::int64_t, double> metres;
    for (const auto& [id, w] : model) {
        double m = 0;
        for (std::size_t i = 0; i + 1 < w.points.size(); ++i) {
            const std::size_t a = find(indexOf(w.points[i])), b = find(indexOf(w.points[i + 1]));
            if (a != b) parent[a] = b;
            const double toRad = 3.14159265358979 * 2 / 16777216.0;
            const double dLat = (w.points[i + 1].first - w.points[i].first) * toRad;
            const double dLon = (w.points[i + 1].second - w.points[i].second) * toRad * std::cos(w.points[i].first * toRad);
            m += 6371000.0 * std::sqrt(dLat * dLat + dLon * dLon);
        }
        if (w.points.size() == 1) indexOf(w.points[0]);
        metres[id] = m;
    }
    std::map<std::size_t, double> pieceMetres;
    for (const auto& [id, w] : model)
        if (!w.points.empty()) pieceMetres[find(pointIndex.at(w.points.front()))] += metres[id];
    std::size_t longest = 0;
    double most = -1;
    for (const auto& [root, m] : pieceMetres)
        if (m > most) most = m, longest = root;
    std::set<std::int64_t> out;
    for (const auto& [id, w] : model) {
        if (w.points.empty()) continue;
        const std::size_t root = find(pointIndex.at(w.points.front()));
        if (root != longest && pieceMetres[root] < 500) out.insert(id);
    }
    return out;
}

// What the product's links say of one way.
struct ProductWay_t {
    unsigned links = 0, placed = 0;                // links, and those placed on the way
    unsigned along = 0, against = 0;               // placed drivable links along and against the way
    unsigned closedToCars = 0, wrongWay = 0;     // links with the car bit set; one-way links drivable the wrong way
};

// Every way that the road model makes a road is a road of the product, open to cars where the
// model says so, drivable in the model's direction only; and the product has no other road.
// Compared: per OSM way, the product's links as the engine's link reader gives them, placed on
// the way by their two nodes' positions (links that end on a map's cut line are not placed).
TEST(MapgenRoadModel, EveryExtractsRoadsAreTheProductsRoads)
{
    const struct {
        const char* file;
        std::uint32_t columns, rows;
    } kExtracts[] = {{"small-town-corner.osm", 1, 1},
                     {"three-rivers-intro_graph.osm", 1, 1},
                     {"liechtenstein-2013-08-03.osm.pbf", 2, 2}};
    unsigned read = 0;
    for (const auto& x : kExtracts) {
        SCOPED_TRACE(x.file);
        const std::string path = kData + x.file;
        if (!std::filesystem::exists(path)) continue;
        ++read;
        const std::map<std::int64_t, ModelWay_t> model = ReadModel(path);
        const mapgentest::MadeProduct_t made(path, x.columns, x.rows);
        const mapgen::Extract_t& e = made.extract;
        const mapgen::Summary_t& s = made.summary;
        std::map<std::int64_t, ProductWay_t> product;
        for (std::size_t i = 0; i < s.maps.size(); ++i) {
            const support::RnMap_t& plan = s.plans[i];
            std::map<std::uint32_t, std::int64_t> wayOfRoad;  // NET offset -> OSM way
            for (std::uint32_t r : plan.roads) wayOfRoad[plan.roadOffsets[r]] = e.roadWays[r];
            mapgentest::ProductMap_t opened(s, i);
            ASSERT_EQ(MDB_OK, opened.opened);
            MDB_map_type& map = opened.map;
            for (const support::RnNode_t& n : plan.nodes) {
                MDB_node_type node;
                MDB_route_rec_type rec;
                ASSERT_EQ(MDB_OK, mapcheck::ReadNode(&map, n.id, &node, &rec));
                std::vector<MDB_link_type> links;
                ASSERT_EQ(MDB_OK, mapcheck::ReadLinks(&map, n.id, &links));
                for (const MDB_link_type& l : links) {
                    const auto way = wayOfRoad.find(l.road);
                    ASSERT_NE(wayOfRoad.end(), way) << "a link of no road of the map";
                    ProductWay_t& p = product[way->second];
                    ++p.links;
                    if (MDB_link_access(l) & 1) ++p.closedToCars;
                    const bool drivable = (l.flags & 2) == 0;
                    MDB_node_type to;
                    MDB_route_rec_type toRec;
                    ASSERT_EQ(MDB_OK, mapcheck::ReadNode(&map, static_cast<std::int32_t>(l.target), &to, &toRec));
                    const auto it = model.find(way->second);
                    if (it == model.end() || (node.flags & 0x08) || (to.flags & 0x08)) continue;
                    // Along the way when the link's start comes before its end among the way's
                    // points; a way that passes both twice places nothing.
                    const std::pair<std::int32_t, std::int32_t> a{node.pos.lat >> 8, node.pos.lon >> 8};
                    const std::pair<std::int32_t, std::int32_t> b{to.pos.lat >> 8, to.pos.lon >> 8};
                    const auto& pts = it->second.points;
                    bool before = false, after = false;
                    for (std::size_t i = 0; i < pts.size(); ++i)
                        for (std::size_t j = 0; j < pts.size(); ++j)
                            if (pts[i] == a && pts[j] == b && i != j) (i < j ? before : after) = true;
                    if (before == after) continue;
                    ++p.placed;
                    if (drivable) ++(before ? p.along : p.against);
                    const int oneWay = it->second.oneWay;
                    if (drivable && oneWay != 0 && (oneWay > 0) != before) ++p.wrongWay;
                }
            }
        }
        unsigned roads = 0, oneWays = 0, unplaced = 0;
        const std::set<std::int64_t> islands = ModelIslands(model);
        for (const auto& [id, m] : model) {
            SCOPED_TRACE("way " + std::to_string(id));
            const auto it = product.find(id);
            if (islands.count(id) != 0) {
                EXPECT_EQ(product.end(), it) << "a road of a small piece nothing joins has links";
                continue;
            }
            ASSERT_NE(product.end(), it) << "a road of the model is no road of the product";
            const ProductWay_t& p = it->second;
            ++roads;
            EXPECT_EQ(m.car ? 0u : p.links, p.closedToCars);
            EXPECT_EQ(0u, p.wrongWay);
            if (m.oneWay != 0) ++oneWays;
            if (p.placed == 0) {
                ++unplaced;
                continue;
            }
            if (m.oneWay == 0) {
                EXPECT_GT(p.along, 0u);
                EXPECT_GT(p.against, 0u);
            } else {
                EXPECT_GT(m.oneWay > 0 ? p.along : p.against, 0u) << "a one-way road drivable in neither direction";
            }
        }
        for (const auto& [id, p] : product) EXPECT_EQ(1u, model.count(id)) << "way " << id << " is a road of the product only";
        std::cout << x.file << ": " << roads << " roads (" << oneWays << " one-way) alike in the model and the product (" << islands.size()
                  << " more in small pieces nothing joins, without links in both), "
                  << unplaced << " of them with no link placed on the way (cut by the map grid, or passing a point twice)\n";
        EXPECT_LT(unplaced * 20, roads);
    }
    if (read == 0) GTEST_SKIP() << "no extract in " << kData << " (the shared data folder is absent)";
}

} // namespace
