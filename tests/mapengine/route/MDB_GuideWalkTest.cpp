// What guidance reads of the roads of a written network: the steps of a road with its routing
// nodes (from the road's node data in NET and the links in NOD), a node's place on its road
// (from the node marks of the road's lines), the road's attributes, the step mark tables, and the
// signs of the next exit ahead of a vehicle. The network is small and hand-made: a main road
// with shape points that count as steps, a ramp leaving it to the north and a street to the
// south, one sign for each exit; it is written in each node format.

#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RoadAhead.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_RoadMapDesc.h"
#include "support/SUP_RoadNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using support::RnPos_t;

constexpr std::int32_t kWalkLat = 2100000;
constexpr std::int32_t kWalkLon = 300000;

// Junctions 0 to 4 west to east along the main road (0), with a shape point between 1 and 2
// (north of the line) and one between 2 and 3 (south of it); the ramp (1) leaves junction 2 to
// the north (junction 5), the street (2) to the south (junction 6).
support::RoadNetwork_t WalkNetwork()
{
    support::RoadNetwork_t net;
    for (int i = 0; i < 5; ++i) net.junctions.push_back({kWalkLat, kWalkLon + 100 * i});
    net.junctions.push_back({kWalkLat + 100, kWalkLon + 200});
    net.junctions.push_back({kWalkLat - 100, kWalkLon + 200});
    support::RnRoad_t main;
    main.junctions = {0, 1, 2, 3, 4};
    main.shapes = {{}, {{kWalkLat + 5, kWalkLon + 150}}, {{kWalkLat - 5, kWalkLon + 250}}, {}};
    main.roadClass = 3;
    main.level = 1;
    main.lineType = 4;
    main.names = {"Landstrasse"};
    main.shapeSteps = true;
    support::RnRoad_t ramp;
    ramp.junctions = {2, 5};
    ramp.roadClass = 1;
    ramp.lineType = 9;
    support::RnRoad_t street;
    street.junctions = {2, 6};
    street.roadClass = 0;
    street.lineType = 6;
    street.names = {"Kirchweg"};
    net.roads = {main, ramp, street};
    net.signs.push_back({0, 2, 1, true, {{1, "12"}, {2, "Vaduz"}, {2, "Schaan"}, {4, "Zentrum"}}});
    net.signs.push_back({0, 2, 2, false, {{0, "291"}, {3, "Ruggell"}}});
    return net;
}

// The network as one map with its labels, opened.
struct WalkMap_t {
    support::RnMap_t plan;
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    int opened = -1;
    WalkMap_t(const support::RoadNetwork_t& net, bool compact, bool classic)
    {
        plan = support::PlanRoadNetwork(net, {}).at(0);
        support::LblBuilder_t lbl;
        support::RnEncoding_t enc;
        enc.compact = compact;
        enc.classic = classic;
        enc.label = [&lbl](const std::string& text) { return lbl.AddLabel(text); };
        enc.lineIds = [](std::size_t piece) { return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)}; };
        support::EncodeRoadMap(net, plan, enc);
        support::MapDesc_t d = support::RoadMapDesc(plan, &net);
        const std::string bytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
        support::BuildMap(d).InstallInto(*image);
        opened = MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~WalkMap_t() { MDB_close_map(&map); }
    std::int32_t Node(std::uint32_t junction) const { return plan.nodes.at(plan.NodeOfJunction(junction)).id; }
    std::int32_t Road(std::uint32_t road) const { return static_cast<std::int32_t>(plan.roadOffsets.at(road)); }
};

MDB_position_type WalkSemicircles(std::int32_t lat, std::int32_t lon) { return {lat * 256, lon * 256}; }

struct WalkFormat_t {
    const char* label;
    bool compact, classic;
};
const WalkFormat_t kWalkFormats[] = {{"node section, full links", false, false},
                                     {"node section, compact links", true, false},
                                     {"classic node groups", false, true}};

} // namespace

// The steps of the main road: routing nodes where the road's junctions are, -1 at its two shape
// points; a node's step and the routing nodes passed to reach it; its place on the road.
TEST(MDB_GuideWalk, StepsOfARoadAndANodesPlaceOnIt)
{
    const support::RoadNetwork_t net = WalkNetwork();
    for (const WalkFormat_t& f : kWalkFormats) {
        SCOPED_TRACE(f.label);
        WalkMap_t w(net, f.compact, f.classic);
        ASSERT_EQ(MDB_OK, w.opened);
        const std::vector<std::int32_t> expected = {w.Node(0), w.Node(1), -1, w.Node(2), -1, w.Node(3), w.Node(4)};
        MDB_road_links_type it;
        it.road = w.Road(0);
        std::vector<std::int32_t> walked;
        std::int32_t node = -2;
        int st = MDB_road_links_start(&w.map, &it, &node);
        for (; st == MDB_OK; st = MDB_road_links_next(&w.map, &it, &node)) walked.push_back(node);
        EXPECT_EQ(MDB_NOT_FOUND, st);
        EXPECT_EQ(expected, walked);

        MDB_ulnk_hdr_type road;
        ASSERT_EQ(MDB_OK, MDB_road_get(&w.map, w.Road(0), &road));
        const struct {
            std::uint32_t junction;
            std::uint16_t step, passed;
            RnPos_t pos;
            std::uint16_t point;
        } kNodes[] = {{0, 0, 0, {kWalkLat, kWalkLon}, 0},
                      {2, 3, 2, {kWalkLat, kWalkLon + 200}, 3},
                      {4, 6, 4, {kWalkLat, kWalkLon + 400}, 6}};
        for (const auto& n : kNodes) {
            SCOPED_TRACE(n.junction);
            std::uint16_t step = 99, passed = 99;
            EXPECT_EQ(MDB_OK, MDB_road_link_count(&w.map, w.Node(n.junction), &road, &step, &passed));
            EXPECT_EQ(n.step, step);
            EXPECT_EQ(n.passed, passed);
            MDB_node_info_type info;
            info.road = w.Road(0);
            info.node = w.Node(n.junction);
            MDB_line_type line;
            ASSERT_EQ(MDB_OK, MDB_link_node_info(&w.map, &line, 0, &info));
            EXPECT_EQ(n.step, info.step);
            EXPECT_EQ(n.passed, info.nodes_before);
            EXPECT_EQ(0, info.piece);
            EXPECT_EQ(n.point, info.point);
            EXPECT_EQ(WalkSemicircles(n.pos.lat, n.pos.lon).lat, info.pos.lat);
            EXPECT_EQ(WalkSemicircles(n.pos.lat, n.pos.lon).lon, info.pos.lon);
            // Class 3, level 1 from the node data; the road ends on routing nodes at both ends.
            EXPECT_EQ(3 | 1 << 3 | 0x80, info.attrs);
            // The distance along the road, against the great-circle length of its points.
            double metres = 0;
            RnPos_t prev = net.junctions[0];
            const std::vector<RnPos_t> points = {net.junctions[0], net.junctions[1], net.roads[0].shapes[1][0], net.junctions[2],
                                                 net.roads[0].shapes[2][0], net.junctions[3], net.junctions[4]};
            for (std::size_t k = 1; k <= n.point; ++k) {
                metres += support::RnMetres(prev, points[k]);
                prev = points[k];
            }
            const double semicircles = metres * 2147483648.0 / (40075016.686 / 2);
            EXPECT_NEAR(semicircles, info.distance, 0.01 * semicircles + 300);
        }
        // A node that is not on the road, missing outputs and arguments.
        std::uint16_t step = 0;
        EXPECT_EQ(MDB_NOT_FOUND, MDB_road_link_count(&w.map, w.Node(5), &road, &step, nullptr));
        EXPECT_EQ(MDB_BAD_DATA, MDB_road_link_count(&w.map, w.Node(1), &road, nullptr, nullptr));
        MDB_node_info_type none;
        MDB_line_type line;
        none.road = w.Road(0);
        EXPECT_EQ(MDB_BAD_DATA, MDB_link_node_info(&w.map, &line, 0, &none)) << "node -1";
        none.road = -1;
        none.node = w.Node(0);
        EXPECT_EQ(MDB_BAD_DATA, MDB_link_node_info(&w.map, &line, 0, &none)) << "road -1";
        // The ramp: class 1 from its node data, of the ramp kind by its line type.
        MDB_ulnk_hdr_type ramp;
        ASSERT_EQ(MDB_OK, MDB_road_get(&w.map, w.Road(1), &ramp));
        int level = -1, cls = -1, kind = -1;
        bool whole = false;
        EXPECT_EQ(MDB_OK, MDB_road_attrs(&w.map, &ramp, &level, &cls, &kind, &whole, nullptr));
        EXPECT_EQ(1, cls);
        EXPECT_EQ(0, level);
        EXPECT_EQ(MDB_ROAD_KIND_RAMP, kind);
        EXPECT_TRUE(whole);
    }
}

// A road without node data has no steps to walk.
// The walk of the main road's marks: every step once, in order, at its point of the one piece,
// then the step one past the last mark at the road's last point; a visitor that stops is not
// called again. Each step's place agrees with the node information of its routing node.
TEST(MDB_GuideWalk, TheWalkOfARoadsStepMarks)
{
    const support::RoadNetwork_t net = WalkNetwork();
    for (const WalkFormat_t& f : kWalkFormats) {
        SCOPED_TRACE(f.label);
        WalkMap_t w(net, f.compact, f.classic);
        ASSERT_EQ(MDB_OK, w.opened);
        MDB_select_level(&w.map, 24, 0);
        MDB_ulnk_hdr_type road;
        ASSERT_EQ(MDB_OK, MDB_road_get(&w.map, w.Road(0), &road));
        struct Walk_t {
            std::vector<MDB_road_step_type> seen;
            std::size_t stop_after = 1000;
        } all;
        const auto collect = [](void* data, const MDB_road_step_type* step) {
            Walk_t& walk = *static_cast<Walk_t*>(data);
            walk.seen.push_back(*step);
            return walk.seen.size() < walk.stop_after;
        };
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_road_steps_walk(&w.map, &road, &line, 2, collect, &all));
        ASSERT_EQ(8u, all.seen.size());
        for (std::size_t k = 0; k < all.seen.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(k, all.seen[k].step);
            EXPECT_EQ(0, all.seen[k].piece);
            EXPECT_EQ(std::min<std::size_t>(k, 6), all.seen[k].point);
            if (k > 0 && k < 7) EXPECT_LT(all.seen[k - 1].along, all.seen[k].along);
            EXPECT_EQ(0, all.seen[k].pos.lat & 1) << "mark bit cleared";
        }
        EXPECT_EQ(all.seen[6].along, all.seen[7].along);
        EXPECT_EQ(all.seen[6].pos.lat, all.seen[7].pos.lat);
        for (std::uint32_t j : {0u, 1u, 2u, 3u, 4u}) {
            MDB_node_info_type info;
            info.road = w.Road(0);
            info.node = w.Node(j);
            ASSERT_EQ(MDB_OK, MDB_link_node_info(&w.map, &line, 0, &info));
            const MDB_road_step_type& at = all.seen.at(info.step);
            EXPECT_EQ(at.point, info.point) << "junction " << j;
            EXPECT_EQ(at.pos.lat, info.pos.lat) << "junction " << j;
            EXPECT_EQ(at.pos.lon, info.pos.lon) << "junction " << j;
            EXPECT_EQ(at.along, info.distance) << "junction " << j;
        }
        Walk_t three;
        three.stop_after = 3;
        ASSERT_EQ(MDB_OK, MDB_road_steps_walk(&w.map, &road, &line, 2, collect, &three));
        EXPECT_EQ(3u, three.seen.size());
        EXPECT_EQ(MDB_BAD_DATA, MDB_road_steps_walk(&w.map, &road, &line, 2, nullptr, &three));
    }
}

TEST(MDB_GuideWalk, RoadWithoutNodeData)
{
    MDB_ulnk_hdr_type bare;
    MDB_road_nodes_type nodes;
    MDB_map_type map;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_node_data(&map, &bare, &nodes));
    EXPECT_EQ(0, MDB_road_step_marks(&map, &bare, 0));
    const support::RoadNetwork_t net = WalkNetwork();
    WalkMap_t w(net, false, false);
    ASSERT_EQ(MDB_OK, w.opened);
    MDB_road_links_type it;
    it.road = -1;
    std::int32_t node = 0;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_links_start(&w.map, &it, &node));
    EXPECT_EQ(-1, node);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_links_next(&w.map, &it, &node)) << "a walk that never started";
}

// The signs of the exit at the node ahead, for a vehicle on the main road: the ramp's sign for
// traffic going east, the street's for traffic going west; no exit where the node ahead has two
// links only.
TEST(MDB_GuideWalk, DescribeTheRoadAhead)
{
    const support::RoadNetwork_t net = WalkNetwork();
    const struct {
        const char* label;
        RnPos_t pos;
        std::uint8_t heading;
        bool found;
        const char *exit, *destinations, *more;
        bool ramp;
    } kCases[] = {
        {"east towards the ramp", {kWalkLat + 3, kWalkLon + 130}, 64, true, "12", "Vaduz/Schaan", "Zentrum", true},
        {"west towards the street", {kWalkLat - 3, kWalkLon + 270}, 192, true, "291", "Ruggell", "", false},
        {"east before a node of two links", {kWalkLat, kWalkLon + 40}, 64, false, "", "", "", false},
        {"east beyond the exits", {kWalkLat - 2, kWalkLon + 280}, 64, false, "", "", "", false},
    };
    for (const WalkFormat_t& f : kWalkFormats) {
        // The road finder does not read classic node groups yet.
        if (f.classic) continue;
        SCOPED_TRACE(f.label);
        WalkMap_t w(net, f.compact, f.classic);
        ASSERT_EQ(MDB_OK, w.opened);
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.label);
            char a[32] = "x", b[32] = "x", m[32] = "x";
            bool ramp = !c.ramp;
            const MDB_position_type at = WalkSemicircles(c.pos.lat, c.pos.lon);
            EXPECT_EQ(c.found, MDB_describe_road_at(&w.map, &at, c.heading, a, sizeof a, b, sizeof b, m, sizeof m, "/", &ramp));
            EXPECT_STREQ(c.exit, a);
            EXPECT_STREQ(c.destinations, b);
            EXPECT_STREQ(c.more, m);
            if (c.found) {
                EXPECT_EQ(c.ramp, ramp);
            }
        }
        // Texts that do not fit are cut, still terminated.
        char a[2], b[6], m[4];
        bool ramp = false;
        const MDB_position_type at = WalkSemicircles(kWalkLat + 3, kWalkLon + 130);
        EXPECT_TRUE(MDB_describe_road_at(&w.map, &at, 64, a, sizeof a, b, sizeof b, m, sizeof m, "/", &ramp));
        EXPECT_STREQ("1", a);
        EXPECT_STREQ("Vaduz", b);
        EXPECT_STREQ("Zen", m);
        EXPECT_FALSE(MDB_describe_road_at(&w.map, nullptr, 64, a, sizeof a, b, sizeof b, m, sizeof m, "/", &ramp));
    }
}

// Step mark tables of the three kinds, as hand-written bytes.
TEST(MDB_GuideWalk, StepMarkTables)
{
    // Kind 3 without a count: step numbers of 5 bits, 2-byte entries carrying marks 2 and 6.
    const std::vector<std::uint8_t> plain = {0x11, 0x0A, 0x11, 0x23, 0x00, 0x69, 0x00, 0x54, 0x00};
    // Kind 3 with a size byte (3) and a count (2): 8-bit step numbers carrying mark 0, and a
    // third entry beyond the count.
    const std::vector<std::uint8_t> counted = {0x1B, 0x7D, 0x00, 0x03, 0x04, 0x10, 0x01, 0x00,
                                               0x30, 0x00, 0x00, 0x40, 0x01, 0x00};
    const std::vector<std::uint8_t> one = {0xA5}, two = {0x07, 0x45};
    const std::vector<std::uint8_t> cut(plain.begin(), plain.begin() + 5);  // shorter than its length
    const struct {
        const char* label;
        int kind;
        const std::vector<std::uint8_t>& bytes;
        std::uint16_t step;
        std::uint8_t marks;
    } kCases[] = {
        {"kind 1: marks 3 and 5 of step 5", 1, one, 5, 0x28},
        {"kind 1: another step", 1, one, 4, 0},
        {"kind 2: step 7", 2, two, 7, 0x45},
        {"kind 2: another step", 2, two, 6, 0},
        {"kind 3: mark 2", 3, plain, 3, 0x04},
        {"kind 3: marks 2 and 6", 3, plain, 9, 0x44},
        {"kind 3: mark 6", 3, plain, 20, 0x40},
        {"kind 3: between entries", 3, plain, 4, 0},
        {"kind 3: beyond the last", 3, plain, 21, 0},
        {"kind 3 counted: mark 0", 3, counted, 0x10, 0x01},
        {"kind 3 counted: no marks", 3, counted, 0x30, 0},
        {"kind 3 counted: beyond the count", 3, counted, 0x40, 0},
        {"kind 3 cut short", 3, cut, 3, 0},
        {"kind 0 is none", 0, one, 5, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.marks, MDB_step_mark_table(c.kind, c.bytes.data(), c.bytes.size(), c.step)) << c.label;
}
