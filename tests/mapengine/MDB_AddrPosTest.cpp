// Address hits and nearest positions placed on roads with address data: the point, heading,
// road name, house numbers, cities and postal codes.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/queries/MDB_AddrPos.h"
#include "mapengine/queries/MDB_HouseNum.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using support::AddrData_t;
using support::HnumRange_t;
using support::HnumSide_t;

constexpr std::int32_t kAddrPosLat = 0x080000;  // subdivision centre, map units
constexpr std::int32_t kAddrPosLon = 0x100000;
constexpr std::uint32_t kAddrPosStep = 100 << 8;  // 100 map units in semicircles
constexpr std::uint32_t kDetail = 2;

MDB_position_type AddrPosAt(std::int32_t dlat, std::int32_t dlon = 0)
{
    return {(kAddrPosLat + dlat) * 256, (kAddrPosLon + dlon) * 256};
}

HnumSide_t Side(std::int32_t from, std::int32_t to, std::uint8_t parity, std::uint8_t format = 0)
{
    return HnumSide_t{from, to, parity, format};
}

// Road 0 runs north over two pieces (lines 1 and 2, points every 100 units); the last point of
// line 1 (200 units north) is a number node, so its nodes are 0 to 200 and 200 to 400.
//   first stream   node 0: 2..20 even | 1..19 odd      node 1: 20..2 even | none
//   second stream  node 0: 100..110 even (format 1) | 101..111 odd
//                  node 1: 50..60 even | 51..61 odd, then 70..80 all | 71..81 all
//   cities: node 0 5 | 6, node 1 7 | 7; postal code 9; one extra city list: 20 on both sides.
// Road 1 (line 3, farther east) has no address data. Road 2 (line 4) has three names and only a
// first stream, with the label mask 0x4, and two nodes of 100 units: 10..20 even | 11..21 odd,
// then 30..40 even | no numbers.
struct AddrRoads_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    support::BuiltNet_t net;
    std::uint32_t names[3] = {};
    std::uint32_t plain = 0;
    std::uint32_t trees[3] = {};

    AddrRoads_t()
    {
        support::LblBuilder_t lbl;
        const char* roadNames[] = {"Main St", "High St", "Mill Rd"};
        for (int i = 0; i < 3; ++i) names[i] = lbl.AddLabel(roadNames[i]);
        plain = lbl.AddLabel("Plain Rd");
        const char* treeNames[] = {"Elm St", "Oak St", "Ash St"};
        for (int i = 0; i < 3; ++i) trees[i] = lbl.AddLabel(treeNames[i]);

        AddrData_t a;
        a.nodes = 2;
        a.sideOrder = true;
        a.postal.mode = 2;
        a.postal.single = 9;
        a.city.mode = 0;
        a.city.runs = {{1, 3, {5, 6}}, {1, 0, {7}}};
        a.first.start = 2;
        a.first.nodes = {{HnumRange_t{{Side(2, 20, 1), Side(1, 19, 2)}}}, {HnumRange_t{{Side(20, 2, 1), Side(0, 0, 0)}}}};
        a.extraByte = true;
        support::ExtraCity_t extra;
        extra.kind = 1;
        extra.id = 20;
        a.extra = {extra};
        a.hasSecond = true;
        a.second.start = 100;
        a.second.nodes = {{HnumRange_t{{Side(100, 110, 1, MDB_hnum_format(1, 0)), Side(101, 111, 2)}}},
                          {HnumRange_t{{Side(50, 60, 1), Side(51, 61, 2)}}, HnumRange_t{{Side(70, 80, 3), Side(71, 81, 3)}}}};

        AddrData_t t;
        t.nodes = 2;
        t.labelMask = 4;
        t.first.start = 10;
        t.first.nodes = {{HnumRange_t{{Side(10, 20, 1), Side(11, 21, 2)}}}, {HnumRange_t{{Side(30, 40, 1), Side(0, 0, 0)}}}};

        support::NetGraph_t g;
        g.shiftValue = 10;
        g.nodes.resize(2);
        g.nodes[0].links = {{0, 1}};
        support::NetRoad_t road;
        road.labels.assign(names, names + 3);
        road.hasAddress = true;
        road.address = a;
        road.lineIds = {0x00010001, 0x00010002};
        support::NetRoad_t other;
        other.labels = {plain};
        other.lineIds = {0x00010003};
        support::NetRoad_t treeRoad;
        treeRoad.labels.assign(trees, trees + 3);
        treeRoad.hasAddress = true;
        treeRoad.address = t;
        treeRoad.lineIds = {0x00010004};
        g.roads = {road, other, treeRoad};
        net = support::BuildNet(g);

        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = kAddrPosLat;
        s.lon = kAddrPosLon;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        const auto line = [&](std::uint32_t road, std::int16_t dlon, std::int16_t dlat, std::vector<std::uint8_t> flags) {
            support::MapShape_t l;
            l.type = 6;
            l.netRoad = true;
            l.label = road;
            l.dlon = dlon;
            l.dlat = dlat;
            l.deltas = {{0, 100}, {0, 100}};
            l.flagBits = true;
            l.pointFlags = std::move(flags);
            return l;
        };
        s.lines = {line(net.roadOffsets[0], 0, 0, {1, 0, 1}), line(net.roadOffsets[0], 0, 200, {0, 0, 0}),
                   line(net.roadOffsets[1], 1000, 0, {0, 0, 0}), line(net.roadOffsets[2], 2000, 0, {0, 1, 0})};
        d.subdivs.push_back(s);
        const std::string lblBytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        d.raw["NET"] = net.net;
        d.raw["NOD"] = net.nod;
        support::BuildMap(d).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~AddrRoads_t() { MDB_close_map(&map); }
    std::int32_t Road(int i) const { return static_cast<std::int32_t>(net.roadOffsets[i]); }
};

TEST(AddrToRoadPos, AddressHits)
{
    AddrRoads_t m;
    struct Case_t {
        const char* what;
        std::uint16_t node;
        std::uint32_t distance;
        std::uint8_t label, selector, range;
        std::int32_t dlat;  // of the position
        std::int32_t numbers[2];
        std::uint8_t format0;
        std::int32_t cities[2];
    } cases[] = {
        // 2 + 2 * round(9 * 0.6) = 12 and 1 + 2 * round(9 * 0.6) = 11.
        {"even and odd ranges at 0.6 of the node", 0, 120 << 8, 0, 0, 0, 120, {12, 11}, 0, {5, 6}},
        {"distance 0: the node's first point", 0, 0, 0, 0, 0, 0, {2, 1}, 0, {5, 6}},
        // Written from 20 down to 2: measured from the node's other end; the second side has
        // no first-stream range and takes the second stream's first range.
        {"falling range; a side without numbers takes the second stream", 1, 80 << 8, 0, 0, 0, 280, {12, 55}, 0, {7, 7}},
        {"start of the second node", 1, 0, 0, 0, 0, 200, {20, 51}, 0, {7, 7}},
        {"beyond the node's length: its last point", 0, 300 << 8, 0, 0, 0, 200, {20, 19}, 0, {5, 6}},
        {"range index 1: both sides from the second stream", 1, 80 << 8, 0, 0, 1, 280, {54, 55}, 0, {7, 7}},
        {"range index 2", 1, 80 << 8, 0, 0, 2, 280, {74, 75}, 0, {7, 7}},
        {"range index 1 on the first node keeps its format", 0, 120 << 8, 0, 0, 1, 120, {106, 107}, 1, {5, 6}},
        {"extra city list 1", 0, 120 << 8, 0, 1, 0, 120, {12, 11}, 0, {20, 20}},
        {"selector beyond the extra lists: the city list", 0, 120 << 8, 0, 2, 0, 120, {12, 11}, 0, {5, 6}},
        {"the road's second name", 0, 120 << 8, 1, 0, 0, 120, {12, 11}, 0, {5, 6}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        MDB_nrst_adr_type hit;
        hit.road = m.Road(0);
        hit.node = c.node;
        hit.distance = c.distance;
        hit.label_index = c.label;
        hit.extra_city = c.selector;
        hit.range_index = c.range;
        MDB_line_type line;
        MDB_addr_pos_type out;
        ASSERT_EQ(MDB_OK, MDB_addr_to_road_pos(&m.map, &line, kDetail, MDB_ADDR_MODE_ADDRESS, &hit, &out));
        const MDB_position_type want = AddrPosAt(c.dlat);
        EXPECT_EQ(want.lat, out.lat);
        EXPECT_EQ(want.lon, out.lon);
        EXPECT_EQ(0, out.heading) << "north";
        EXPECT_EQ(std::min<std::uint32_t>(c.distance, 200 << 8), out.distance) << "both nodes are 200 units long";
        EXPECT_EQ(c.node, out.node);
        EXPECT_EQ(static_cast<std::int32_t>(m.names[c.label]), out.label);
        EXPECT_EQ(c.numbers[0], out.side[0].number);
        EXPECT_EQ(c.numbers[1], out.side[1].number);
        EXPECT_EQ(c.format0, out.side[0].format);
        EXPECT_EQ(c.cities[0], out.side[0].city);
        EXPECT_EQ(c.cities[1], out.side[1].city);
        EXPECT_EQ(9, out.side[0].postal);
        EXPECT_EQ(9, out.side[1].postal);
    }

    MDB_nrst_adr_type none;
    MDB_line_type line;
    MDB_addr_pos_type out;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_addr_to_road_pos(&m.map, &line, kDetail, MDB_ADDR_MODE_ADDRESS, &none, &out));
    EXPECT_EQ(-1, out.label);
    EXPECT_EQ(-1, out.side[1].postal);
}

TEST(AddrToRoadPos, NearestPositions)
{
    AddrRoads_t m;
    struct Case_t {
        const char* what;
        int road;
        std::uint32_t piece;
        std::uint16_t segment;
        std::int32_t dlat, dlon;  // of the given position
        std::int32_t wantLat;     // of the position handed back
        std::uint32_t distance;
        std::uint16_t node;
        std::uint32_t (AddrRoads_t::*names)[3];
        std::uint8_t label;
        std::int32_t numbers[2];
        std::int32_t cities[2];
    } cases[] = {
        // Running length 0 at the node's first point plus 50 units; the falling range at 0.25
        // from its start: 2 + 2 * round(9 * 0.75) = 16; the other side 51 + 2 * round(5 * 0.25).
        {"on the second node", 0, 1, 0, 250, 0, 250, 50 << 8, 1, &AddrRoads_t::names, 0, {16, 53}, {7, 7}},
        {"on the first node's second segment", 0, 0, 1, 150, 0, 150, 150 << 8, 0, &AddrRoads_t::names, 0, {16, 15}, {5, 6}},
        {"never met: the road's end", 0, 5, 0, 250, 0, 400, 200 << 8, 1, &AddrRoads_t::names, 0, {2, 61}, {7, 7}},
        {"no address data", 1, 0, 1, 150, 1000, 150, 150 << 8, 0x7FFF, nullptr, 0, {0, 0}, {-1, -1}},
        // The numbers belong to name 2 only: the name switches to it.
        {"label mask 0x4", 2, 0, 0, 25, 2000, 25, 25 << 8, 0, &AddrRoads_t::trees, 2, {12, 13}, {-1, -1}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        MDB_piece_pos_type pos;
        pos.road = m.Road(c.road);
        pos.position = AddrPosAt(c.dlat, c.dlon);
        pos.piece = c.piece;
        pos.segment = c.segment;
        MDB_line_type line;
        MDB_addr_pos_type out;
        ASSERT_EQ(MDB_OK, MDB_addr_to_road_pos(&m.map, &line, kDetail, MDB_ADDR_MODE_NEAREST, &pos, &out));
        EXPECT_EQ(m.Road(c.road), pos.road);
        EXPECT_EQ(AddrPosAt(c.wantLat, c.dlon).lat, out.lat);
        EXPECT_EQ(c.distance, out.distance);
        EXPECT_EQ(c.node, out.node);
        EXPECT_EQ(0, out.heading);
        const std::uint32_t wantLabel = c.names ? (m.*c.names)[c.label] : m.plain;
        EXPECT_EQ(static_cast<std::int32_t>(wantLabel), out.label);
        EXPECT_EQ(c.label, out.label_index);
        EXPECT_EQ(c.numbers[0], out.side[0].number);
        EXPECT_EQ(c.numbers[1], out.side[1].number);
        EXPECT_EQ(c.cities[0], out.side[0].city);
        EXPECT_EQ(c.cities[1], out.side[1].city);
    }
}

TEST(AddrToRoadPos, SideWithoutNumbersAndOtherNames)
{
    AddrRoads_t m;
    struct Case_t {
        std::uint8_t label;
        std::int32_t numbers[2];
    } cases[] = {
        {2, {32, 0}},  // 30 + 2 * round(5 * 0.25); the side with parity 0 has number 0
        {0, {0, 0}},   // the numbers belong to name 2 only
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(int(c.label));
        MDB_nrst_adr_type hit;
        hit.road = m.Road(2);
        hit.node = 1;
        hit.distance = 25 << 8;
        hit.label_index = c.label;
        MDB_line_type line;
        MDB_addr_pos_type out;
        ASSERT_EQ(MDB_OK, MDB_addr_to_road_pos(&m.map, &line, kDetail, MDB_ADDR_MODE_ADDRESS, &hit, &out));
        EXPECT_EQ(AddrPosAt(125, 2000).lat, out.lat);
        EXPECT_EQ(static_cast<std::int32_t>(m.trees[c.label]), out.label);
        EXPECT_EQ(c.numbers[0], out.side[0].number);
        EXPECT_EQ(c.numbers[1], out.side[1].number);
    }
}

TEST(NearestLine, AddressOfTheNearestRoad)
{
    AddrRoads_t m;
    const MDB_position_type pos = AddrPosAt(250, 20);  // 20 units east of road 0's second piece
    MDB_line_type line;
    MDB_line_match_type matches[2];
    MDB_addr_pos_type addr;
    ASSERT_EQ(MDB_OK, MDB_nearest_line(&m.map, &pos, &line, kDetail, matches, 2, &addr));
    EXPECT_EQ(m.Road(0), line.net_road);
    EXPECT_EQ(2, line.shape.index) << "the line record holds the nearest line again";
    EXPECT_EQ(AddrPosAt(250).lat, addr.lat);
    EXPECT_EQ(AddrPosAt(250).lon, addr.lon);
    EXPECT_EQ(1, addr.node);
    EXPECT_EQ(50u << 8, addr.distance);
    EXPECT_EQ(16, addr.side[0].number);
    EXPECT_EQ(static_cast<std::int32_t>(m.names[0]), addr.label);

    // Without an address record only the line is found.
    ASSERT_EQ(MDB_OK, MDB_nearest_line(&m.map, &pos, &line, kDetail, matches, 1, nullptr));
    EXPECT_EQ(2, line.shape.index);

    // A match on a line that is no road: the record is cleared and the status is 3.
    MDB_line_type noRoad;
    noRoad.net_road = -1;
    MDB_addr_pos_type cleared;
    cleared.node = 5;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_nearest_line_info(&m.map, &noRoad, kDetail, &matches[0], &cleared));
    EXPECT_EQ(0, cleared.node);
    EXPECT_EQ(-1, cleared.label);
    EXPECT_EQ(-1, cleared.side[0].city);
    EXPECT_EQ(-1, cleared.side[1].postal);
}

} // namespace
