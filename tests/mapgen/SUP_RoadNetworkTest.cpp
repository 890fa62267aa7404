// Road networks written as routable maps, read back through the engine's routing graph readers:
// every junction at its position, every link with its target, road, length, heading, direction,
// one-way marks, class, level, toll and access, the road names in NET, the boundary nodes shared
// by neighbouring maps and the turn bans after a node's links; and a hand-derived byte vector.

#include "MAPGEN_RoadMapCheck.h"

#include "support/SUP_RouteReference.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_Graph.h"

#include "support/SUP_MapFiles.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using support::Bytes_t;
using support::kRnNone;
using support::RnMap_t;
using support::RnPos_t;
using support::RoadNetwork_t;
using mapcheck::OpenRoadMap_t;

// A grid of n x n junctions 40 map units apart (about 95 m), with east-west and north-south
// roads of every kind of attribute, and given lengths longer than the straight lines.
RoadNetwork_t Grid(std::uint32_t n)
{
    RoadNetwork_t net;
    const std::int32_t lat0 = 2300000, lon0 = 400000;  // about 49.3 N, 8.6 E
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c) net.junctions.push_back({lat0 + static_cast<std::int32_t>(40 * r), lon0 + static_cast<std::int32_t>(40 * c)});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        support::RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(k % 5);
        road.speed = static_cast<std::uint8_t>((k * 3) % 8);
        road.level = static_cast<std::uint8_t>(k % 3);
        road.lineType = static_cast<std::uint8_t>(1 + k % 12);
        road.oneWay = k % 4 == 1;
        road.toll = k % 5 == 2;
        road.access = k % 3 == 1 ? static_cast<std::uint16_t>(0x21 << (k % 4)) : 0;
        road.names = {"Road " + std::to_string(k)};
        if (k % 2) road.names.push_back("R" + std::to_string(k));
        for (std::uint32_t i = 0; i + 1 < n; ++i) road.lengths.push_back(150 + 7 * i + k);
        net.roads.push_back(road);
    }
    return net;
}

std::vector<RnMap_t> Encode(const RoadNetwork_t& net, const support::RnOptions_t& options, bool compact = false,
                            std::map<std::uint32_t, std::string>* labels = nullptr)
{
    std::vector<RnMap_t> maps = support::PlanRoadNetwork(net, options);
    support::RnEncoding_t enc;
    enc.compact = compact;
    std::map<std::string, std::uint32_t> given;
    enc.label = [&](const std::string& text) {
        auto it = given.find(text);
        if (it != given.end()) return it->second;
        const auto offset = static_cast<std::uint32_t>(0x100 + 8 * given.size());
        given[text] = offset;
        if (labels) (*labels)[offset] = text;
        return offset;
    };
    for (RnMap_t& m : maps) support::EncodeRoadMap(net, m, enc);
    return maps;
}

struct Layout_t {
    const char* label;
    std::uint32_t columns, rows;
    bool compact;
};
// The same grid in one map and cut into several, with both link list forms.
const Layout_t kLayouts[] = {
    {"one map, full form", 1, 1, false},
    {"one map, compact form", 1, 1, true},
    {"2 x 2 maps, full form", 2, 2, false},
    {"3 x 1 maps, compact form", 3, 1, true},
};

TEST(RoadNetworkMaps, EveryJunctionAndLinkReadsBack)
{
    const RoadNetwork_t net = Grid(5);
    for (const Layout_t& layout : kLayouts) {
        SCOPED_TRACE(layout.label);
        support::RnOptions_t options;
        options.columns = layout.columns;
        options.rows = layout.rows;
        std::map<std::uint32_t, std::string> labels;
        const std::vector<RnMap_t> maps = Encode(net, options, layout.compact, &labels);
        ASSERT_EQ(layout.columns * layout.rows, maps.size());
        std::set<std::uint32_t> seenJunctions;
        std::uint64_t forwardMetres = 0;
        for (const RnMap_t& m : maps) mapcheck::ExpectRoadMapReadsBack(net, m, &labels, &seenJunctions, &forwardMetres);
        EXPECT_EQ(net.junctions.size(), seenJunctions.size());
        // Cut edges keep their lengths: the maps' forward links sum to the description's edges.
        std::uint64_t described = 0;
        for (const auto& road : net.roads)
            for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e) described += support::RnEdgeMetres(net, road, e);
        EXPECT_EQ(described, forwardMetres);
    }
}

// A generated country of 16 towns cut into 4 x 4 maps: every node and link reads back, the
// country is one network, and the edges keep their lengths across the cuts.
TEST(RoadNetworkMaps, GeneratedCountryInSixteenMaps)
{
    support::CountryOptions_t country;
    const RoadNetwork_t net = support::GeneratedCountry(country);
    ASSERT_EQ(16u * 10 * 10, net.junctions.size());
    EXPECT_FALSE(net.bans.empty());
    // Generated again from the same seed: the same country.
    EXPECT_EQ(net.junctions, support::GeneratedCountry(country).junctions);
    support::RnOptions_t options;
    options.columns = 4;
    options.rows = 4;
    const std::vector<RnMap_t> maps = Encode(net, options);
    std::set<std::uint32_t> junctions;
    std::uint64_t metres = 0;
    std::size_t boundary = 0;
    for (const RnMap_t& m : maps) {
        mapcheck::ExpectRoadMapReadsBack(net, m, nullptr, &junctions, &metres);
        for (const support::RnNode_t& n : m.nodes) boundary += n.boundary ? 1 : 0;
    }
    EXPECT_EQ(net.junctions.size(), junctions.size());
    EXPECT_GT(boundary, 0u);
    std::uint64_t described = 0;
    for (const auto& road : net.roads)
        for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e) described += support::RnEdgeMetres(net, road, e);
    EXPECT_EQ(described, metres);
    // From the first town's centre every town centre can be reached.
    const std::vector<double> costs = support::ReferenceCosts(net, 5 * 10 + 5);
    for (std::uint32_t t = 0; t < 16; ++t) EXPECT_LT(costs[t * 100 + 5 * 10 + 5], 1e9) << "town " << t;
}

// A map's plan made again from the whole plan's grid and shared nodes (while the whole plan is
// gone) is the whole plan's map: the same nodes in the same order with their boundary marks, the
// same links and pieces, and the same NET and NOD bytes once encoded. A generated country (roads
// that cross many maps, motorways cut into stretches, maps without roads at the edges of a wider
// grid) and a grid with a footway that runs across three maps.
TEST(RoadNetworkMaps, AMapPlannedAgainIsTheWholePlansMap)
{
    support::CountryOptions_t country;
    RoadNetwork_t grid = Grid(6);
    support::RnRoad_t footway;
    footway.line = {{2300010, 399990}, {2300090, 400110}, {2300190, 400215}};
    footway.lineType = 0x16;
    footway.names = {"Footway"};
    grid.roads.push_back(footway);
    const struct {
        const char* label;
        RoadNetwork_t net;
        std::uint32_t columns, rows;
    } kCases[] = {{"country in 5 x 3 maps", support::GeneratedCountry(country), 5, 3},
                  {"country in 9 x 9 maps", support::GeneratedCountry(country), 9, 9},
                  {"grid with a footway in 3 x 2 maps", grid, 3, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        support::RnOptions_t options;
        options.columns = c.columns;
        options.rows = c.rows;
        options.firstMapNumber = 20000001;
        const std::vector<RnMap_t> whole = support::PlanRoadNetwork(c.net, options);
        const support::RnReplanner_t replanner(c.net, options, whole);
        std::size_t boundary = 0, pieces = 0;
        support::RnEncoding_t enc;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE("map " + std::to_string(i));
            RnMap_t want = whole[i];
            RnMap_t got = replanner.Plan(i);
            EXPECT_EQ(want.name, got.name);
            EXPECT_EQ(want.number, got.number);
            EXPECT_EQ(std::make_tuple(want.north, want.east, want.south, want.west), std::make_tuple(got.north, got.east, got.south, got.west));
            ASSERT_EQ(want.nodes.size(), got.nodes.size());
            for (std::size_t n = 0; n < want.nodes.size(); ++n) {
                const support::RnNode_t &a = want.nodes[n], &b = got.nodes[n];
                EXPECT_EQ(std::make_tuple(a.pos.lat, a.pos.lon, a.junction, a.boundary), std::make_tuple(b.pos.lat, b.pos.lon, b.junction, b.boundary))
                    << "node " << n;
                boundary += a.boundary ? 1 : 0;
            }
            ASSERT_EQ(want.links.size(), got.links.size());
            for (std::size_t l = 0; l < want.links.size(); ++l) {
                const support::RnLink_t &a = want.links[l], &b = got.links[l];
                EXPECT_EQ(std::make_tuple(a.from, a.to, a.road, a.forward, a.metres, a.heading),
                          std::make_tuple(b.from, b.to, b.road, b.forward, b.metres, b.heading))
                    << "link " << l;
            }
            ASSERT_EQ(want.pieces.size(), got.pieces.size());
            for (std::size_t p = 0; p < want.pieces.size(); ++p) {
                EXPECT_EQ(want.pieces[p].road, got.pieces[p].road);
                EXPECT_EQ(want.pieces[p].points, got.pieces[p].points);
                EXPECT_EQ(want.pieces[p].nodes, got.pieces[p].nodes);
                EXPECT_EQ(want.pieces[p].steps, got.pieces[p].steps);
            }
            pieces += want.pieces.size();
            EXPECT_EQ(want.roads, got.roads);
            for (std::uint32_t j = 0; j < c.net.junctions.size(); ++j) ASSERT_EQ(want.NodeOfJunction(j), got.NodeOfJunction(j)) << "junction " << j;
            support::EncodeRoadMap(c.net, want, enc);
            support::EncodeRoadMap(c.net, got, enc);
            EXPECT_EQ(want.net, got.net);
            EXPECT_EQ(want.nod, got.nod);
        }
        EXPECT_GT(boundary, 0u);
        EXPECT_GT(pieces, whole.size());
        EXPECT_THROW(replanner.Plan(whole.size()), std::out_of_range);
    }
}

// Each routing level of a generated country is one road network, as a real map's is: the roads
// of a level and above join every town they reach, so that a search that climbed to the level
// can still go on from town to town (components counted by Boost's connected_components).
TEST(RoadNetworkMaps, GeneratedCountryLevelsAreConnectedNetworks)
{
    const struct {
        std::uint32_t x, y, streets, motorwayEvery;
    } kCountries[] = {{4, 4, 10, 2}, {5, 3, 7, 2}, {3, 6, 12, 3}, {2, 1, 4, 1}};
    for (const auto& c : kCountries) {
        support::CountryOptions_t country;
        country.townsX = c.x;
        country.townsY = c.y;
        country.streets = c.streets;
        country.motorwayEvery = c.motorwayEvery;
        const RoadNetwork_t net = support::GeneratedCountry(country);
        for (std::uint8_t level = 1; level <= 4; ++level) {
            SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.streets) + " level " +
                         std::to_string(level));
            boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS> graph(net.junctions.size());
            std::vector<bool> on(net.junctions.size(), false);
            for (const support::RnRoad_t& road : net.roads) {
                if (road.level < level) continue;
                for (std::size_t i = 0; i + 1 < road.junctions.size(); ++i) {
                    boost::add_edge(road.junctions[i], road.junctions[i + 1], graph);
                    on[road.junctions[i]] = on[road.junctions[i + 1]] = true;
                }
            }
            std::vector<int> component(net.junctions.size());
            boost::connected_components(graph, component.data());
            std::set<int> components;
            for (std::size_t j = 0; j < on.size(); ++j)
                if (on[j]) components.insert(component[j]);
            EXPECT_EQ(1u, components.size());
        }
    }
}

TEST(RoadNetworkMaps, BoundaryNodesMeetTheirTwinsInTheNeighbouringMap)
{
    const RoadNetwork_t net = Grid(6);
    support::RnOptions_t options;
    options.columns = 2;
    options.rows = 2;
    const std::vector<RnMap_t> maps = Encode(net, options);
    std::map<std::pair<std::int32_t, std::int32_t>, unsigned> twins;
    for (const RnMap_t& m : maps) {
        OpenRoadMap_t open(m);
        ASSERT_EQ(MDB_OK, open.opened);
        for (const support::RnNode_t& n : m.nodes) {
            if (!n.boundary) continue;
            ++twins[{n.pos.lat, n.pos.lon}];
            std::int32_t id = -1;
            EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&open.map, static_cast<std::uint32_t>(n.pos.lon) << 8,
                                                     static_cast<std::uint32_t>(n.pos.lat) << 8, &id, 0));
            EXPECT_EQ(n.id, id);
        }
        // A junction inside the map is no boundary node.
        for (const support::RnNode_t& n : m.nodes) {
            if (n.boundary) continue;
            std::int32_t id = -1;
            EXPECT_EQ(MDB_NOT_FOUND, MDB_find_boundary_node(&open.map, static_cast<std::uint32_t>(n.pos.lon) << 8,
                                                            static_cast<std::uint32_t>(n.pos.lat) << 8, &id, 0));
        }
    }
    // Six roads cross each of the two cut lines: every crossing is in exactly two maps.
    EXPECT_EQ(12u, twins.size());
    for (const auto& [pos, count] : twins) EXPECT_EQ(2u, count);
}

TEST(RoadNetworkMaps, TurnBansFollowTheLinkList)
{
    // A T junction: road 0 west to east through junction 1, road 1 north from it; no turn
    // from road 0 onto road 1. In one map, and cut in two where the junction lies (the cut
    // moves off it), so that one arrival comes from the node where road 0 crosses the cut.
    RoadNetwork_t net;
    net.junctions = {{1000000, 500000}, {1000000, 500020}, {1000000, 500040}, {1000020, 500020}};
    support::RnRoad_t through;
    through.junctions = {0, 1, 2};
    support::RnRoad_t side;
    side.junctions = {1, 3};
    net.roads = {through, side};
    net.bans = {{0, 1, 1}};
    for (std::uint32_t columns : {1u, 2u}) {
        SCOPED_TRACE(columns);
        support::RnOptions_t options;
        options.columns = columns;
        std::vector<RnMap_t> maps = Encode(net, options);
        const RnMap_t& m = maps[0];
        ASSERT_NE(kRnNone, m.NodeOfJunction(1));
        OpenRoadMap_t open(m);
        ASSERT_EQ(MDB_OK, open.opened);
        const std::uint32_t viaNode = m.NodeOfJunction(1);
        const std::int32_t via = m.nodes[viaNode].id;
        MDB_node_type node;
        MDB_route_rec_type rec;
        ASSERT_EQ(MDB_OK, open.Node(via, &node, &rec));
        EXPECT_EQ(0x10, node.flags & 0x10);
        std::vector<MDB_link_type> links;
        std::uint32_t end = 0;
        ASSERT_EQ(MDB_OK, open.Links(via, &links, &end));
        // Each arrival on road 0 (the planned neighbours on it), banned onto road 1.
        std::set<std::int32_t> neighbours;
        unsigned crossings = 0;
        for (const support::RnLink_t& l : m.links)
            if (l.from == viaNode && l.road == 0) {
                neighbours.insert(m.nodes[l.to].id);
                crossings += m.nodes[l.to].boundary ? 1 : 0;
            }
        ASSERT_EQ(2u, neighbours.size());
        EXPECT_FALSE(m.nodes[viaNode].boundary);
        EXPECT_EQ(columns - 1, crossings);
        const Bytes_t& nod = m.nod;
        ASSERT_LT(end + 1 + 2 * 11, nod.size());
        EXPECT_EQ(2, nod[end]);
        const std::uint32_t far = 0x80 + rec.start + 19 + (rec.roads * rec.road_bits + 7) / 8;
        const auto farNode = [&](std::uint32_t index) {
            const std::uint32_t at = far + 3 * index;
            return static_cast<std::int32_t>(nod[at] | nod[at + 1] << 8 | nod[at + 2] << 16);
        };
        std::set<std::int32_t> before;
        for (int k = 0; k < 2; ++k) {
            const std::uint32_t at = end + 1 + 11 * k;
            const std::uint32_t head = nod[at] | nod[at + 1] << 8 | nod[at + 2] << 16;
            EXPECT_EQ(5u, head & 0xF);           // kind: a ban
            EXPECT_EQ(2u, (head >> 13) & 0x1F);  // three nodes
            before.insert(farNode(nod[at + 3] | nod[at + 4] << 8));
            EXPECT_EQ(via, farNode(nod[at + 5] | nod[at + 6] << 8));
            EXPECT_EQ(m.nodes[m.NodeOfJunction(3)].id, farNode(nod[at + 7] | nod[at + 8] << 8));
            const std::uint8_t fromIndex = nod[at + 9], toIndex = nod[at + 10];
            for (const MDB_link_type& l : links) {
                if (l.road_index == fromIndex) {
                    EXPECT_EQ(m.roadOffsets[0], l.road);
                }
                if (l.road_index == toIndex) {
                    EXPECT_EQ(m.roadOffsets[1], l.road);
                }
            }
        }
        EXPECT_EQ(neighbours, before);
    }
}

// Two junctions 16 map units apart on one road of class 2, speed code 4, 50 m long. Derived by
// hand from the record layout: record flags 0x2000 (8-bit NET offsets, 3-bit speed fields),
// bases at the middle (lon 0x2008, lat 0x1000 map units), one 23-bit road entry (head 0x002,
// NET offset 1, speed 4), one class run (line type 6). Node A: code 0x66 (20-bit deltas, full
// form, 9-bit targets), deltas -8 and 0; one entry: flag 0xC0, road 0, heading 0x40 (east),
// mark 0, length 50 m = 5359 semicircles, coded as 2680 units of 2 (prefix 0011, 12 bits 0x53C),
// target 14 bytes on (code 0x00E, 9 more bits 0x00E).
TEST(RoadNetworkMaps, HandDerivedNodeSection)
{
    RoadNetwork_t net;
    net.junctions = {{0x1000, 0x2000}, {0x1000, 0x2010}};
    support::RnRoad_t road;
    road.junctions = {0, 1};
    road.lengths = {50};
    road.roadClass = 2;
    road.speed = 4;
    net.roads = {road};
    std::vector<RnMap_t> maps = Encode(net, {});
    const Bytes_t& nod = maps[0].nod;
    const Bytes_t expected = {
        0x00, 0x20, 0x00, 0x08, 0x20, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,  // flags, bases, NET base
        0x17, 0x00, 0x01, 0x00, 0x01, 0x00, 0x20, 0x18, 0x06, 0x00,                          // widths, counts, road, run
        0x66, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x40, 0x1A, 0x9E, 0x03, 0x81, 0xC0,  // node A
    };
    ASSERT_GE(nod.size(), 0x80 + expected.size());
    EXPECT_EQ(expected, Bytes_t(nod.begin() + 0x80, nod.begin() + 0x80 + static_cast<std::ptrdiff_t>(expected.size())));
    EXPECT_EQ(24, maps[0].nodes[0].id);
    EXPECT_EQ(38, maps[0].nodes[1].id);
}

// Length fields of each prefix form, from the link list's length rule: 4 prefix bits whose
// trailing ones choose 7, 10, 13, 16 or 20 value bits.
TEST(RoadNetworkMaps, LengthFieldForms)
{
    const struct {
        const char* label;
        std::uint32_t units;
        Bytes_t bits;
    } kRows[] = {
        {"7 bits", 0x2D, {0xA5}},                    // 101|0 then 0101
        {"10 bits", 0x2D7, {0xDB, 0x50}},             // 11|01, then 0xB5
        {"13 bits", 0x1ABD, {0xBD, 0x5E}},            // 1|011, then 0xD5E
        {"16 bits", 0xBEEF, {0x7B, 0xEE, 0xF0}},      // 0111, then 0xBEEF
        {"20 bits", 0xABCDE, {0xFA, 0xBC, 0xDE}},     // 1111, then 0xABCDE
    };
    for (const auto& row : kRows) {
        support::MsbBitWriter_t w;
        support::RnPutLength(w, row.units);
        EXPECT_EQ(row.bits, w.bytes) << row.label;
    }
    support::MsbBitWriter_t w;
    EXPECT_THROW(support::RnPutLength(w, 0x100000), std::out_of_range);
}

// A compact link codes only what its length exceeds the straight line between its nodes: a
// road shorter than that line by more than rounding cannot be written in that form (writing the
// straight line instead would route over a network other than the described one), while a
// shortfall of rounding size takes the straight line; the full form holds any length.
TEST(RoadNetworkMaps, CompactLinksNeverShorterThanTheirStraightLine)
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300060, 400000}};  // 143 m apart
    const std::uint32_t straight = support::RnMetres(net.junctions[0], net.junctions[1]);
    support::RnRoad_t road;
    road.junctions = {0, 1};
    net.roads.push_back(road);
    const struct {
        const char* label;
        std::uint32_t metres;
        bool compactHolds;
    } kRows[] = {
        {"longer", straight + 20, true},
        {"the straight line rounded", straight - 1, true},
        {"much shorter", straight - 40, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.label);
        net.roads[0].lengths = {row.metres};
        EXPECT_NO_THROW(Encode(net, support::RnOptions_t{}, false));
        if (row.compactHolds) {
            EXPECT_NO_THROW(Encode(net, support::RnOptions_t{}, true));
        } else {
            EXPECT_THROW(Encode(net, support::RnOptions_t{}, true), std::invalid_argument);
        }
    }
}

} // namespace

// A road of 45 km between its two junctions (a motorway across empty land) does not fit a link's
// length field (19.5 km): it is cut by plain nodes, every link at most 15 km, the links together
// as long as the road, and the map encodes and reads back.
TEST(RoadNetworkMaps, ALinkLongerThanItsLengthFieldIsCutByPlainNodes)
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400000 + 29000}};  // 29000 units east: about 45 km here
    support::RnRoad_t road;
    road.junctions = {0, 1};
    road.roadClass = 4;
    road.names = {"Long Road"};
    net.roads.push_back(road);
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        support::RnOptions_t options;
        options.columns = options.rows = 1;
        std::map<std::uint32_t, std::string> labels;
        const std::vector<RnMap_t> maps = Encode(net, options, compact, &labels);
        ASSERT_EQ(1u, maps.size());
        std::uint64_t forward = 0;
        std::size_t links = 0;
        for (const support::RnLink_t& l : maps[0].links) {
            if (!l.forward) continue;
            ++links;
            forward += l.metres;
            EXPECT_LE(l.metres, 15000u);
        }
        EXPECT_EQ(forward, support::RnEdgeMetres(net, net.roads[0], 0));
        EXPECT_GE(links, 3u);
        std::set<std::uint32_t> seen;
        std::uint64_t read = 0;
        mapcheck::ExpectRoadMapReadsBack(net, maps[0], &labels, &seen, &read);
        EXPECT_EQ(2u, seen.size());
        EXPECT_EQ(forward, read);
    }
}
