// NET road records: labels with their direction codes and language numbers, the label kind
// value, length, line references, and the operations over them.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_Nearest.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using support::Bytes_t;
using support::MapDesc_t;
using support::MapSubdiv_t;

// Map units divide the circle into 2^24 parts, while the engine takes 32-bit positions. That is
// why the tests shift these values left by 8 before putting them into a position.
constexpr std::int32_t kNetRoadLat = support::kNetMapLat;  // map units
constexpr std::int32_t kNetRoadLon = support::kNetMapLon;

// The base road for these tests. Its labels, directions and languages are parallel lists, so entry
// 1 of each belongs together: label 0x202 has direction 8 and language 2. Tests that need more
// alter their own copy of the graph.
support::NetGraph_t NetRoadGraph()
{
    support::NetGraph_t g;
    g.nodes.resize(2);
    g.nodes[0].links = {{0, 1}};
    support::NetRoad_t road;
    road.cls = 6;
    road.labels = {0x101, 0x202, 0x303};
    road.kind = 0x05;  // direction values, 2-bit language numbers
    road.directions = {3, 8, 0};
    road.languages = {1, 2, 3};
    // The record stores 0x10, and the engine gives the length back 256 times larger, as 0x1000.
    road.length = 0x10;
    road.lineIds = {0x00010001};
    g.roads = {road};
    return g;
}

// Works on a copy of the graph, so the caller's stays as it was. With secondLine set, the
// reference added here has to go with the second shape from NetMapLines(), or the road would name
// a line that the map does not hold.
support::BuiltNet_t NetMapNet(const support::NetGraph_t& g, const Bytes_t* netBytes, bool secondLine)
{
    support::NetGraph_t graph = g;
    if (secondLine) graph.roads[0].lineIds.push_back(0x00010002);
    support::BuiltNet_t net = support::BuildNet(graph);
    // The bytes alone are replaced. roadOffsets still comes from the graph, so the map's line
    // keeps pointing at the offset of the road that was built first.
    if (netBytes) net.net = *netBytes;
    return net;
}

// The road's one line: 0x100 units east, then 0x100 north; with secondLine a second line
// then goes on to the north-east.
std::vector<support::MapShape_t> NetMapLines(const support::BuiltNet_t& net, bool secondLine)
{
    const std::uint32_t road = net.roadOffsets.empty() ? 0 : net.roadOffsets[0];
    std::vector<support::MapShape_t> lines = {support::NetMapLine(road, {{0x100, 0}, {0, 0x100}})};
    if (secondLine) {
        support::MapShape_t line = support::NetMapLine(road, {{0x100, 0x100}});
        // The first line's deltas add up to (0x100, 0x100), so starting here makes the two lines
        // meet end to end.
        line.dlon = 0x100;
        line.dlat = 0x100;
        lines.push_back(line);
    }
    return lines;
}

// The members are initialised in the order they are declared: opened is built from net, and map
// refers into opened. Reordering them would use a member before it is built.
struct NetMap_t {
    support::BuiltNet_t net;
    support::OpenedMap_t opened;
    MDB_map_type& map;
    explicit NetMap_t(const support::NetGraph_t& g = NetRoadGraph(), const Bytes_t* netBytes = nullptr, bool secondLine = false)
        : net(NetMapNet(g, netBytes, secondLine)),
          opened(support::NetMapDesc(net, NetMapLines(net, secondLine))),
          map(opened.map)
    {
    }
};

TEST(NetRoadRecord, DecodesLabelsDirectionsLanguagesAndLineReferences)
{
    NetMap_t m;
    // The writer's bytes against the layout written out by hand: the bytes before the record
    // (stored downwards: kind 0x05, directions 3 | 8 << 4 and 0, languages 01 10 11), then the
    // record.
    const Bytes_t expected = {0x00, 0x6C, 0x00, 0x83, 0x05, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x03, 0x03,
                              0x80, 0x00, 0x10, 0x00, 0x00, 0x81, 0x01, 0x01, 0x00};
    const std::uint32_t road = m.net.roadOffsets[0];
    // Road offsets count from the start of the section at file byte 0x40. The five bytes stored
    // ahead of the record put it at offset 5, which is file byte 0x45.
    ASSERT_EQ(5u, road);
    // In 0x6C, binary 01 10 11 00, the first label's language sits in the top two bits. In 0x83
    // the first label's direction is the low half, 3, and the second label's is the high half, 8.
    EXPECT_EQ(expected, Bytes_t(m.net.net.begin() + 0x40, m.net.net.begin() + 0x40 + expected.size()));

    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(road), &rec));
    EXPECT_EQ(3, rec.label_count);
    EXPECT_EQ(0x202, rec.labels[1]);
    // The slot after the last label reads -1, so a caller can tell it from a real label.
    EXPECT_EQ(-1, rec.labels[3]);
    EXPECT_EQ(0x05, rec.kind);
    EXPECT_EQ(3, rec.directions[0]);
    EXPECT_EQ(8, rec.directions[1]);
    EXPECT_EQ(0, rec.directions[2]);
    EXPECT_EQ(1, rec.languages[0]);
    EXPECT_EQ(2, rec.languages[1]);
    EXPECT_EQ(3, rec.languages[2]);
    EXPECT_EQ(0x1000u, rec.length);
    EXPECT_EQ(1, rec.pieces);
    std::uint32_t ids[4];
    int n = 0;
    ASSERT_EQ(MDB_OK, MDB_read_line_refs(&m.map, &rec, ids, &n));
    ASSERT_EQ(1, n);
    EXPECT_EQ(0x00010001u, ids[0]);
    // References are handed out once. A second call on the same record answers MDB_NOT_FOUND,
    // which lets a caller loop until the references run out.
    EXPECT_EQ(MDB_NOT_FOUND, MDB_read_line_refs(&m.map, &rec, ids, &n));

    std::uint32_t label = 0;
    EXPECT_EQ(MDB_OK, MDB_road_label_by_language(&m.map, static_cast<std::int32_t>(road), 2, &label));
    EXPECT_EQ(0x202u, label);
    // The road's languages are 1, 2 and 3, so asking for 0 matches no label, and the answer does
    // not fall back to the first one.
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_label_by_language(&m.map, static_cast<std::int32_t>(road), 0, &label));

    // An offset that cannot be a road, whether negative or past the section, is answered as not
    // found. MDB_BAD_DATA is kept for records that can be reached but do not hold together.
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_get(&m.map, -1, &rec));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_get(&m.map, 0x7FFF, &rec));
}

TEST(NetRoadRecord, MalformedRecordsAreBadData)
{
    // Records patched into the road section after the valid one.
    struct Case_t {
        // More than a trace text: the loop searches it for the word "before" to decide where the
        // record goes, so rewording a case can change what it tests.
        const char* what;
        Bytes_t record;
        const char* reason;  // the failure noted, where the check names one
    } cases[] = {
        {"five labels without an end", {0x01, 0, 0, 0x02, 0, 0, 0x03, 0, 0, 0x04, 0, 0, 0x05, 0, 0, 0x04, 0, 0, 0, 0x81},
         "NET road record: label list"},
        {"a level list without its last count", {0x01, 0, 0x80, 0x04, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         "NET road record: level counts"},
        {"line references past the section", {0x01, 0, 0x80, 0x04, 0, 0, 0, 0xFF}, nullptr},
        {"bytes before the record outside the section", {0x01, 0, 0x80, 0x00, 0, 0, 0, 0x81}, nullptr},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        NetMap_t base;
        Bytes_t net = base.net.net;
        const std::uint32_t at = static_cast<std::uint32_t>(net.size());
        net.insert(net.end(), c.record.begin(), c.record.end());
        std::uint32_t road = at - 0x40;
        // This record's flag byte is 0x00, as in the valid road whose label bytes are stored below
        // it. At offset 0 there is nothing below, so the record must overwrite the start of the
        // section and the appended copy is cut off again.
        if (std::string(c.what).find("before") != std::string::npos) {
            // The record at the very start of the section: nothing lies before it.
            std::copy(c.record.begin(), c.record.end(), net.begin() + 0x40);
            net.resize(at);
            road = 0;
        }
        // The header's section length has to follow the new size. With the old length an appended
        // record would lie outside the section, and the test would not reach the check it is meant
        // for.
        support::PutLe(net, 0x19, static_cast<std::uint32_t>(net.size() - 0x40), 4);
        NetMap_t m(NetRoadGraph(), &net);
        MDB_ulnk_hdr_type rec;
        // Clears what an earlier case noted, so the reason compared below can only come from this
        // call.
        MDB_failure_clear();
        EXPECT_EQ(MDB_BAD_DATA, MDB_road_get(&m.map, static_cast<std::int32_t>(road), &rec));
        if (c.reason) {
            ASSERT_NE(MDB_last_failure().what, nullptr);
            EXPECT_STREQ(c.reason, MDB_last_failure().what);
        }
    }
}

// The line's label picks the entry in the road's label list, and the direction code at that entry
// picks the letter. "Main E" takes 7 bytes with its terminator, yet a size of 7 is refused and 8
// is the smallest accepted. A refusal must leave the text unchanged.
TEST(NetRoadRecord, DirectionLetterOfTheLineLabel)
{
    NetMap_t m;
    struct Case_t {
        std::int32_t label;
        const char* text;
        int size;
        bool added;
        const char* result;
    } cases[] = {
        {0x101, "Main", 32, true, "Main E"},   // code 3
        {0x202, "Main", 32, true, "Main O"},   // code 8
        {0x303, "Main", 32, false, "Main"},    // code 0
        {0x404, "Main", 32, false, "Main"},    // not a label of the road
        {0x101, "", 32, false, ""},            // empty text
        {0x101, "Main", 7, false, "Main"},     // no room for two more characters
        {0x101, "Main", 8, true, "Main E"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        MDB_line_type line;
        line.shape.label = c.label;
        line.net_road = static_cast<std::int32_t>(m.net.roadOffsets[0]);
        // The buffer is 32 bytes in every case. The room the function may use is set by the size
        // passed to it, so the small sizes are tried without a small buffer.
        char text[32] = {};
        std::strcpy(text, c.text);
        EXPECT_EQ(c.added, MDB_lbl_add_direction(&m.map, &line, text, c.size));
        EXPECT_STREQ(c.result, text);
    }
}

// The result is a share of the stored length, measured along the line's shape. With c as the
// cosine of the latitude, the east leg measures c and the north leg 1, so half the east leg is
// 0.5c / (c + 1) of 0x1000. At the equator that would be 0x400.
TEST(NetRoadRecord, DistanceAlongTheRoad)
{
    NetMap_t m;
    const std::int32_t road = static_cast<std::int32_t>(m.net.roadOffsets[0]);
    // Halfway along the first segment, a little south of it. East-west distances shrink with
    // the cosine of the latitude, so this is a little less than a quarter of the road.
    const MDB_position_type pos{(kNetRoadLat - 4) << 8, (kNetRoadLon + 0x80) << 8};
    MDB_line_type line;
    std::uint32_t distance = 0, length = 0;
    ASSERT_EQ(MDB_OK, MDB_road_distance_along(&m.map, &pos, road, 1000, &line, &distance, &length));
    EXPECT_EQ(0x1000u, length) << "the stored length on the most detailed level";
    const double c = std::cos(kNetRoadLat * 360.0 / (1 << 24) * M_PI / 180.0);
    EXPECT_NEAR(0x1000 * 0.5 * c / (c + 1), static_cast<double>(distance), 4);
    // At the far end.
    const MDB_position_type end{(kNetRoadLat + 0x100) << 8, (kNetRoadLon + 0x100) << 8};
    ASSERT_EQ(MDB_OK, MDB_road_distance_along(&m.map, &end, road, 1000, &line, &distance, &length));
    EXPECT_NEAR(0x1000, static_cast<double>(distance), 8);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_distance_along(&m.map, &end, -1, 1000, &line, &distance, &length));
}

TEST(NetRoadRecord, RoadSegmentLabelThroughTheSegmentTable)
{
    support::NetGraph_t g = NetRoadGraph();
    // Each value ties the label at the same place to a segment, and -1 ties it to none. Segment 0
    // is therefore in the table but has no label of its own.
    g.roads[0].labelValues = {-1, 1, 2};  // labels 2 and 3 belong to segments 1 and 2
    g.segments = {0, 0, 0};
    NetMap_t m(g);
    struct Case_t {
        std::uint32_t segment;
        std::uint32_t label;
    } cases[] = {{1, 0x202}, {2, 0x303}, {0, MDB_LABEL_ABSENT}, {7, MDB_LABEL_ABSENT}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.segment);
        MDB_road_seg_rec_type seg;
        seg.segment = c.segment;
        const int st = MDB_read_label(&m.map, &seg, MDB_LBL_KIND_ROAD_SEGMENT, nullptr, 0, 0);
        EXPECT_EQ(c.label, seg.label);
        // A segment without a label is still a success with its road filled in, whereas one past
        // the three entries is MDB_NOT_FOUND. The label is set to MDB_LABEL_ABSENT in both cases.
        EXPECT_EQ(c.segment == 7 ? MDB_NOT_FOUND : MDB_OK, st) << "a segment past the table";
        if (c.segment != 7) {
            EXPECT_EQ(static_cast<std::int32_t>(m.net.roadOffsets[0]), seg.road);
        }
    }
}

// The piece is the place of the line among the road's references, and the segment index starts
// again at 0 in each line. The third position lies on the second line's single segment, so it
// gives piece 1 and segment 0.
TEST(NetRoadRecord, PositionOnARoad)
{
    NetMap_t m(NetRoadGraph(), nullptr, true);
    MDB_line_type line;
    MDB_line_match_type match;
    struct Case_t {
        MDB_position_type pos;
        std::uint32_t piece;
        std::uint16_t segment;
    } cases[] = {
        {{(kNetRoadLat - 4) << 8, (kNetRoadLon + 0x80) << 8}, 0, 0},
        {{(kNetRoadLat + 0x80) << 8, (kNetRoadLon + 0x104) << 8}, 0, 1},
        {{(kNetRoadLat + 0x180) << 8, (kNetRoadLon + 0x180) << 8}, 1, 0},
    };
    m.map.query.level = 3;  // restored afterwards
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.piece);
        // The match carries input as well as output: net_road names the road to search. Starting
        // from an empty one keeps an earlier case's results from passing for this one's.
        match = MDB_line_match_type{};
        match.net_road = static_cast<std::int32_t>(m.net.roadOffsets[0]);
        ASSERT_EQ(MDB_OK, MDB_line_info_at_pos(&m.map, &c.pos, &line, 1000, &match));
        EXPECT_EQ(c.piece, match.id);
        EXPECT_EQ(c.segment, match.seg_index);
        EXPECT_EQ(match.net_road, static_cast<std::int32_t>(m.net.roadOffsets[0]));
        EXPECT_LT(match.distance, 0x800u);
    }
    EXPECT_EQ(3, m.map.query.level);
    match.net_road = -1;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_line_info_at_pos(&m.map, &cases[0].pos, &line, 1000, &match));
}

} // namespace
