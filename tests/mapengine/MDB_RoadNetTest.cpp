// Routing records, nodes and roads of the node section, and the road lines that road
// references of a subdivision stand for.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/objects/MDB_RoadRefs.h"
#include "mapengine/network/MDB_Search.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using support::Bytes_t;
using support::MapDesc_t;
using support::MapSubdiv_t;
using support::NetGraph_t;

constexpr std::int32_t kRoadNetLonBase = 0x10000000;
constexpr std::int32_t kRoadNetLatBase = 0x08000000;

// Road 0: a straight road of one piece through nodes 0, 1, 2. Road 1: three pieces over the
// nodes 2, 3, 4, 5, 6 with count words of width 6 (piece 0 one step, piece 1 two steps).
NetGraph_t RoadNetGraph()
{
    NetGraph_t g;
    g.lonBase = kRoadNetLonBase;
    g.latBase = kRoadNetLatBase;
    g.nodes.resize(7);
    for (int i = 0; i < 7; ++i) {
        g.nodes[i].dlon = static_cast<std::int16_t>(10 * i);
        g.nodes[i].dlat = static_cast<std::int16_t>(-3 * i);
    }
    g.nodes[0].links = {{0, 1}};
    g.nodes[1].links = {{0, 2}};
    g.nodes[2].links = {{1, 3}};  // road 0 ends here, road 1 starts
    g.nodes[3].links = {{1, 4}};
    g.nodes[4].links = {{1, 5}};
    g.nodes[5].links = {{1, 6}};
    support::NetRoad_t straight;
    straight.cls = 0x06;
    straight.oneWay = true;
    straight.firstNode = 0;
    support::NetRoad_t pieces;
    pieces.cls = 0x03;
    pieces.onePiece = false;
    pieces.firstNode = 2;
    pieces.countWidth = 6;
    pieces.counts = {0x01, 0x02};
    g.roads = {straight, pieces};
    return g;
}

MDB_position_type NodePos(int i)
{
    return {static_cast<std::int32_t>(kRoadNetLatBase + (static_cast<std::uint32_t>(-3 * i) << 8)),
            static_cast<std::int32_t>(kRoadNetLonBase + (static_cast<std::uint32_t>(10 * i) << 8))};
}

// The geometry table of the shape tests: codes 0 "0", 1 "10", 2 "110", 3 "111".
Bytes_t GeometryTable()
{
    return support::HuffTable(0, 3, 8, false, {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}}, {}, {0, 1, 2, 3});
}
const std::vector<std::pair<std::uint32_t, unsigned>> kCodes = {{0, 1}, {2, 2}, {6, 3}, {7, 3}};

struct RoadMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    support::BuiltNet_t net;
    explicit RoadMap_t(const Bytes_t& refs, const NetGraph_t& g = RoadNetGraph())
    {
        net = support::BuildNet(g);
        MapDesc_t d;
        d.levels = {{0, 24}};
        MapSubdiv_t s;
        s.lat = kRoadNetLatBase >> 8;
        s.lon = kRoadNetLonBase >> 8;
        s.halfWidth = 0x4000;
        s.halfHeight = 0x4000;
        s.roadRefs = refs;
        d.subdivs.push_back(s);
        if (g.geometryTable) d.tables = {GeometryTable()};
        d.raw["NET"] = net.net;
        d.raw["NOD"] = net.nod;
        support::BuildMap(d).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~RoadMap_t() { MDB_close_map(&map); }

    std::vector<MDB_line_type> Lines(std::uint32_t detail)
    {
        std::vector<MDB_line_type> found;
        MDB_line_type line;
        int st = MDB_line_first(&map, &line, detail, nullptr);
        for (; st == MDB_OK && found.size() < 20; st = MDB_line_next(&map, &line, detail, nullptr)) found.push_back(line);
        EXPECT_EQ(MDB_NOT_FOUND, st);
        return found;
    }
};

TEST(RoutingRecords, RecordsNodesAndClassesOfTheNodeSection)
{
    RoadMap_t m(support::RoadRefGroup(1, {0, 1}, {}));
    MDB_route_rec_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_record(&m.map, 1, &rec));
    EXPECT_EQ(2, rec.roads);
    EXPECT_EQ(kRoadNetLonBase, rec.lon);
    std::uint8_t cls = 0, first = 0, last = 0;
    ASSERT_EQ(MDB_OK, MDB_road_class(&m.map, &rec, 1, &cls, &first, &last));
    EXPECT_EQ(0x03, cls);
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, last);
    ASSERT_EQ(MDB_OK, MDB_road_class(&m.map, &rec, 0, &cls, &first, &last));
    EXPECT_EQ(0x06, cls);
    EXPECT_EQ(0, last);

    // The record that holds each node, and the node's position.
    for (int i = 0; i < 7; ++i) {
        MDB_node_type node;
        node.id = static_cast<std::int32_t>(m.net.nodeIds[i]);
        ASSERT_EQ(MDB_OK, MDB_node_record(&m.map, &node)) << i;
        EXPECT_EQ(0, node.record);
        EXPECT_EQ(4, node.hdr_length);
        EXPECT_EQ(NodePos(i).lat, node.pos.lat) << i;
        EXPECT_EQ(NodePos(i).lon, node.pos.lon) << i;
    }

    // Past the table, a negative index, a node outside the section.
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_record(&m.map, 2, &rec));
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_record(&m.map, -1, &rec));
    MDB_node_type far;
    far.id = 0xFFFFFF;
    EXPECT_EQ(MDB_BAD_DATA, MDB_node_record(&m.map, &far));
    // A far-node index beyond the table.
    ASSERT_EQ(MDB_OK, MDB_road_record(&m.map, 0, &rec));
    std::uint32_t id = 0;
    EXPECT_EQ(MDB_OK, MDB_node_link_entry(&m.map, &rec, rec.far_count - 1u, &id));
    EXPECT_EQ(MDB_BAD_DATA, MDB_node_link_entry(&m.map, &rec, rec.far_count, &id));
}

TEST(RoutingRecords, CacheHitMovesTheEntryToTheFront)
{
    RoadMap_t m(support::RoadRefGroup(1, {0}, {}));
    MDB_node_type node;
    for (int i : {0, 1, 2}) {
        node.id = static_cast<std::int32_t>(m.net.nodeIds[i]);
        ASSERT_EQ(MDB_OK, MDB_node_record(&m.map, &node));
    }
    const auto& rows = m.map.labels.nodes.entry;
    EXPECT_EQ(static_cast<std::int32_t>(m.net.nodeIds[2]), rows[0][0]);
    node.id = static_cast<std::int32_t>(m.net.nodeIds[0]);  // third entry
    ASSERT_EQ(MDB_OK, MDB_node_record(&m.map, &node));
    EXPECT_EQ(NodePos(0).lon, node.pos.lon);
    EXPECT_EQ(static_cast<std::int32_t>(m.net.nodeIds[0]), rows[0][0]);
    EXPECT_EQ(static_cast<std::int32_t>(m.net.nodeIds[2]), rows[1][0]);
    EXPECT_EQ(static_cast<std::int32_t>(m.net.nodeIds[1]), rows[2][0]);
    // A cache left stale by an interrupted move is emptied, not trusted.
    m.map.labels.nodes.stale = true;
    m.map.labels.nodes.entry[0][2] = 12345;
    ASSERT_EQ(MDB_OK, MDB_node_record(&m.map, &node));
    EXPECT_EQ(NodePos(0).lat, node.pos.lat);
}

TEST(Roads, WalkAndPiecesOfTheRoadGeometry)
{
    RoadMap_t m(support::RoadRefGroup(1, {0}, {{1, 1}, {1, 2}, {1, 3}, {0, 1}}));
    MDB_road_rec_type road;
    ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
    EXPECT_EQ(6, road.line_type);
    EXPECT_EQ(1, road.one_piece);
    EXPECT_EQ(m.net.roadOffsets[0], static_cast<std::uint32_t>(road.net_road));
    int nodes = 1;
    while (MDB_road_next_piece(&m.map, &road) == MDB_OK) ++nodes;
    EXPECT_EQ(3, nodes) << "road 0 stops at node 2 where road 1 goes on";

    // Pieces: road 0 whole; road 1 piece 0 one step, piece 1 two, piece 2 to the end; piece 3
    // does not exist; piece 1 of the one-piece road neither.
    struct Case_t {
        std::uint8_t link;
        std::uint32_t piece;
        int status;
        std::vector<int> nodes;
    } cases[] = {{0, 0, MDB_OK, {0, 1, 2}}, {1, 0, MDB_OK, {2, 3}},     {1, 1, MDB_OK, {3, 4, 5}},
                 {1, 2, MDB_OK, {5, 6}},    {1, 3, MDB_NOT_FOUND, {}}, {0, 1, MDB_NOT_FOUND, {}}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "link " << int(c.link) << " piece " << c.piece);
        ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, c.link, &road));
        MDB_line_type line;
        EXPECT_EQ(c.status, MDB_road_line_geometry(&m.map, &road, c.piece, &line, 1000 | MDB_DETAIL_FLAG_BITS));
        ASSERT_EQ(c.nodes.size(), line.shape.points.size());
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            const MDB_position_type p = NodePos(c.nodes[i]);
            EXPECT_EQ(p.lon, line.shape.points[i].lon);
            // Node flags: none on a piece's first point, nor on the last point of the road.
            const bool flagged = i > 0 && !(c.piece == 2 && i + 1 == c.nodes.size()) && !(c.link == 0 && i == 2);
            EXPECT_EQ(flagged ? (p.lat | 1) : p.lat, line.shape.points[i].lat) << i;
        }
    }

    // A straight piece has at most the detail's number of points.
    ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
    MDB_line_type line;
    EXPECT_EQ(MDB_OK, MDB_road_line_geometry(&m.map, &road, 0, &line, 2));
    EXPECT_EQ(2u, line.shape.points.size());
}

TEST(Roads, WalkOfTheNodesPieceByPiece)
{
    RoadMap_t m(support::RoadRefGroup(1, {0}, {}));
    struct Case_t {
        std::uint8_t link;
        std::vector<int> nodes;
    } cases[] = {{0, {0, 1, 2}}, {1, {2, 3, 4, 5, 6}}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(int(c.link));
        MDB_road_walk_type walk;
        MDB_node_type node;
        std::vector<int> seen;
        int st = MDB_road_walk_first(&m.map, 1, c.link, &walk, &node);
        for (; st == MDB_OK && seen.size() < 20; st = MDB_road_walk_next(&m.map, &walk, &node))
            for (int i = 0; i < 7; ++i)
                if (static_cast<std::uint32_t>(node.id) == m.net.nodeIds[i]) seen.push_back(i);
        EXPECT_EQ(MDB_NOT_FOUND, st);
        EXPECT_EQ(c.nodes, seen);
    }
    // A piece list naming more node steps than the road has.
    NetGraph_t g = RoadNetGraph();
    g.roads[1].counts = {0x01, 0x1F};
    RoadMap_t bad(support::RoadRefGroup(1, {0}, {}), g);
    MDB_road_walk_type walk;
    MDB_node_type node;
    int st = MDB_road_walk_first(&bad.map, 1, 1, &walk, &node);
    for (int i = 0; st == MDB_OK && i < 20; ++i) st = MDB_road_walk_next(&bad.map, &walk, &node);
    EXPECT_EQ(MDB_BAD_DATA, st);
}

// A road whose links lead round in a circle (node 1 back to node 0 on the same road) ends as bad
// data after as many steps as the road can have: its own node steps when its record has node
// data, else twice the nodes its node section has room for; never after the walk's cap of 32,767.
TEST(Roads, AWalkRoundACircleEndsAtTheRoadsSize)
{
    for (const bool nodeData : {false, true}) {
        SCOPED_TRACE(nodeData ? "with node data" : "without node data");
        NetGraph_t g = RoadNetGraph();
        g.nodes[1].links = {{0, 0}};
        if (nodeData) {
            g.roads[0].hasNodes = true;
            g.roads[0].stepNodes = {true, true, true};
        }
        RoadMap_t m(support::RoadRefGroup(1, {0}, {}), g);
        MDB_road_walk_type walk;
        MDB_node_type node;
        int st = MDB_road_walk_first(&m.map, 1, 0, &walk, &node);
        unsigned steps = 0;
        for (; st == MDB_OK && steps < 0x8000; st = MDB_road_walk_next(&m.map, &walk, &node)) ++steps;
        EXPECT_EQ(MDB_BAD_DATA, st);
        if (nodeData) EXPECT_LE(steps, 4u);
        else EXPECT_LE(steps, 2 * (m.map.nod.node_length >> m.map.nod.node_shift) + 3);
    }
}

TEST(Roads, PieceListAndBlocksReadBackwards)
{
    // Read backwards from the last byte: block length 0x03 (1), then h = 0b0101 (three pieces,
    // width 6) and the words 0x23 and 0x04, then a block of field code 0x08 (one byte beyond
    // the code) and a run of one empty block with flag bit 0 (code 0x02).
    support::MsbBitWriter_t bits;
    bits.Put(0x5, 4);
    bits.Put(0x23, 6);
    bits.Put(0x04, 6);
    Bytes_t reading = {0x03};
    reading.insert(reading.end(), bits.bytes.begin(), bits.bytes.end());
    reading.insert(reading.end(), {0x08, 0xAA, 0x02});
    EXPECT_EQ((Bytes_t{0x03, 0x58, 0xC4, 0x08, 0xAA, 0x02}), reading);
    Bytes_t stored(reading.rbegin(), reading.rend());

    auto image = std::make_shared<support::MemImage_t>(4);
    image->Put("G.BIN", stored);
    MDB_file_ptr file;
    ASSERT_EQ(MDB_OK, MDB_file_open(support::MemImage_t::Location(image), &file, "G.BIN"));
    MDB_bits_type rd;
    ASSERT_EQ(MDB_OK, MDB_bits_open_at(&rd, file, stored.size() - 1, MDB_bit_order::backward, "test stream"));
    std::uint32_t length = 0, n = 0, d = 0, top = 0;
    ASSERT_EQ(MDB_OK, MDB_bits_varnum_back(&rd, &length));
    EXPECT_EQ(1u, length);
    std::uint16_t counts[255] = {};
    ASSERT_EQ(MDB_OK, MDB_road_level_counts(&rd, counts, &top, &n, &d));
    EXPECT_EQ(3u, n);
    EXPECT_EQ(6u, d);
    EXPECT_EQ(5u, top);
    EXPECT_EQ(0x23, counts[0]);
    EXPECT_EQ(3, counts[0] & 0x1F) << "piece 0 spans 3 node steps";
    EXPECT_TRUE(counts[0] & 0x20) << "piece 1 has a shape block";
    EXPECT_EQ(4, counts[1] & 0x1F);
    EXPECT_EQ(MDB_OK, MDB_road_skip_block(&rd));
    EXPECT_EQ(MDB_OK, MDB_road_skip_blocks(&rd));
    EXPECT_NE(MDB_OK, MDB_road_skip_block(&rd)) << "nothing is left";

    // Forwards too, a byte read leaves the whole bytes it did not need in the word.
    MDB_bits_type fw;
    ASSERT_EQ(MDB_OK, MDB_bits_open_at(&fw, file, 0, MDB_bit_order::lsb_first, "test stream"));
    std::uint32_t v = 0;
    ASSERT_EQ(MDB_OK, MDB_bits_get(&fw, &v, 8));
    EXPECT_EQ(stored[0], v);
    for (int i = 1; i < 4; ++i) {
        std::uint8_t b = 0;
        ASSERT_EQ(MDB_OK, MDB_bits_read(&fw, &b, 1));
        EXPECT_EQ(stored[i], b) << i;
    }
    MDB_file_release(&file);
}

TEST(RoadLines, LineSearchTakesTheRoadReferencesOfASubdivision)
{
    RoadMap_t m(support::RoadRefGroup(1, {0}, {{1, 1}, {1, 5}}));
    // Detail 1: the whole world's box and no points.
    auto lines = m.Lines(1);
    ASSERT_EQ(3u, lines.size()) << "the reference to a piece the road lacks is read with detail 1 too";
    for (const auto& l : lines) {
        EXPECT_TRUE(l.shape.points.empty());
        EXPECT_EQ(0x40000000, l.shape.north);
        EXPECT_EQ(-1, l.shape.label);
    }
    EXPECT_EQ(m.net.roadOffsets[0], static_cast<std::uint32_t>(lines[0].net_road));
    EXPECT_EQ(1, lines[0].direction);
    EXPECT_EQ(MDB_ID_ROAD_REF | 1, lines[0].shape.index);

    // With points: the pieces' nodes; piece 5 of road 1 does not exist and the search goes on.
    lines = m.Lines(1000);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3u, lines[0].shape.points.size());
    EXPECT_EQ(3, lines[1].shape.type);
    EXPECT_EQ(3u, lines[1].shape.points.size());

    // Read again by id.
    MDB_line_type again;
    again.shape.subdivision = lines[1].shape.subdivision;
    again.shape.index = lines[1].shape.index;
    ASSERT_EQ(MDB_OK, MDB_line_get(&m.map, &again, 1000, nullptr));
    EXPECT_EQ(lines[1].shape.points.size(), again.shape.points.size());
    EXPECT_EQ(lines[1].shape.west, again.shape.west);

    // Line criteria reject road 0's type.
    m.map.query.kind_criteria[1].mode = 0;
    m.map.query.kind_criteria[1].types[0x06] = 0xFFFFFFFFu;
    lines = m.Lines(1000);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(3, lines[0].shape.type);
}

TEST(RoadLines, CoarserLevelShapeFromTheGeometryTable)
{
    // One-piece road with coarser-level geometry: block length, then one block (code: 6 bytes,
    // last of its run) with the first point (5, -3) in level units from the centre, longitude
    // signs fixed positive, latitude signs per difference, the pair (2, -1) and the zero pair.
    support::MsbBitWriter_t bits;
    bits.Put(5, 16);
    bits.Put(0xFFFD, 16);
    bits.Put(0b10, 2);
    bits.Put(0b0, 1);
    bits.Put(0b110, 3);  // symbol 2
    bits.Put(0b10, 2);   // symbol 1
    bits.Put(1, 1);      // negative
    bits.Put(0b00, 2);   // the zero pair
    ASSERT_EQ(6u, bits.bytes.size());
    NetGraph_t g = RoadNetGraph();
    g.geometryTable = 1;
    g.roads[0].upper = true;
    g.roads[0].blocks = {6 << 3 | 2};  // after the block length the writer puts first
    g.roads[0].blocks.insert(g.roads[0].blocks.end(), bits.bytes.begin(), bits.bytes.end());
    const support::BuiltNet_t net = support::BuildNet(g);

    MapDesc_t d;
    d.levels = {{1, 22}, {0, 24}};
    MapSubdiv_t top;
    top.lat = kRoadNetLatBase >> 8;
    top.lon = kRoadNetLonBase >> 8;
    top.roadRefs = support::RoadRefGroup(1, {0}, {});
    MapSubdiv_t child = top;
    child.roadRefs.clear();
    child.points.push_back({0x2A, 1, 1, 5});
    top.children = {child};
    d.subdivs.push_back(top);
    // Codes: 0 "0", 1 "10", 2 "110", 3 "111".
    d.tables = {support::HuffTable(0, 3, 8, false, {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}}, {}, {0, 1, 2, 3})};
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    auto image = std::make_shared<support::MemImage_t>(16);
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    map.query.level = 1;
    MDB_line_type line;
    ASSERT_EQ(MDB_OK, MDB_line_first(&map, &line, 1000, nullptr));
    ASSERT_EQ(2u, line.shape.points.size());
    const std::int32_t lat0 = kRoadNetLatBase + static_cast<std::int32_t>(static_cast<std::uint32_t>(-3) << 10);
    const std::int32_t lon0 = kRoadNetLonBase + (5 << 10);
    EXPECT_EQ(lat0, line.shape.points[0].lat);
    EXPECT_EQ(lon0, line.shape.points[0].lon);
    EXPECT_EQ(lat0 - (1 << 10), line.shape.points[1].lat);
    EXPECT_EQ(lon0 + (2 << 10), line.shape.points[1].lon);
    EXPECT_EQ(lat0, line.shape.north);
    EXPECT_EQ(lon0 + (2 << 10), line.shape.east);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_line_next(&map, &line, 1000, nullptr));
    MDB_close_map(&map);

    // Without the geometry table the piece cannot be decoded.
    g.geometryTable = 0;
    d.raw["NET"] = support::BuildNet(g).net;
    support::BuildMap(d).InstallInto(*image);
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    map.query.level = 1;
    EXPECT_EQ(MDB_BAD_DATA, MDB_line_first(&map, &line, 1000, nullptr));
    MDB_close_map(&map);
}

TEST(RoadLines, MalformedRoadDataIsBadData)
{
    // A reference to a routing record the table lacks ends the search with bad data.
    {
        RoadMap_t m(support::RoadRefGroup(7, {0}, {}));
        MDB_line_type line;
        EXPECT_EQ(MDB_BAD_DATA, MDB_line_first(&m.map, &line, 2, nullptr));
    }
    // A road index past the record's roads.
    {
        RoadMap_t m(support::RoadRefGroup(1, {9}, {}));
        MDB_line_type line;
        EXPECT_EQ(MDB_BAD_DATA, MDB_line_first(&m.map, &line, 2, nullptr));
    }
    // A link list that points at a far node the record does not have; a cycle of nodes is cut
    // off at the road's bound (here the node section's room for nodes) instead of running on.
    NetGraph_t g = RoadNetGraph();
    g.nodes[1].links = {{0, 0}};  // back to node 0: a cycle
    RoadMap_t m(support::RoadRefGroup(1, {0}, {}), g);
    MDB_road_rec_type road;
    ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
    int steps = 0;
    int st;
    while ((st = MDB_road_next_piece(&m.map, &road)) == MDB_OK) ++steps;
    EXPECT_EQ(MDB_BAD_DATA, st);
    EXPECT_EQ(static_cast<int>(road.max_steps), steps);
    EXPECT_LT(steps, 0x7FFF);
}

} // namespace

namespace {

// A point expected of a shape piece: a node's position plus a difference in resolution units,
// and whether its node flag is set.
struct Expect_t {
    int node;
    std::int32_t dlon, dlat;
    bool flagged;
};

void RoadNetExpectPoints(const std::vector<Expect_t>& want, const MDB_line_type& line)
{
    ASSERT_EQ(want.size(), line.shape.points.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const MDB_position_type n = NodePos(want[i].node);
        const std::int32_t lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(n.lat) +
                                                           (static_cast<std::uint32_t>(want[i].dlat) << 8));
        const std::int32_t lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(n.lon) +
                                                           (static_cast<std::uint32_t>(want[i].dlon) << 8));
        EXPECT_EQ(want[i].flagged ? (lat | 1) : lat, line.shape.points[i].lat) << "point " << i;
        EXPECT_EQ(lon, line.shape.points[i].lon) << "point " << i;
    }
}

NetGraph_t ShapedRoad0(const Bytes_t& block)
{
    NetGraph_t g = RoadNetGraph();
    g.geometryTable = 1;
    g.roads[0].firstShape = true;
    g.roads[0].blocks = block;
    return g;
}

} // namespace

TEST(RoadShapes, OnePieceShapeStreamsBetweenNodes)
{
    using support::ShapeBlock_t;
    ShapeBlock_t counted;  // runs with point counts, a sign bit per nonzero difference
    counted.runs = {{{2, -1}, {1, 0}}, {{0, 3}}};
    ShapeBlock_t flagged;  // runs ending with a flag bit, fixed signs, node bits
    flagged.nodeBits = true;
    flagged.flagRuns = true;
    flagged.lonSign = 1;
    flagged.latSign = -1;
    flagged.runs = {{{1, -1, true}, {2, -2}}, {{3, 0}}};
    ShapeBlock_t backwards;  // the first run ends at the first node
    backwards.backwards = true;
    backwards.runs = {{{1, 1}, {2, 0}}, {{0, 1}}, {{1, 0}}};
    ShapeBlock_t open = counted;  // no end mark: the block's bits end the piece at the last node
    open.endMark = false;
    ShapeBlock_t shortRun = counted;  // a zero pair ends a forward run early
    shortRun.runs = {{{1, 1}, {0, 0}, {3, 3}}};
    struct Case_t {
        const char* name;
        ShapeBlock_t block;
        std::vector<Expect_t> points;
    } cases[] = {
        // Routing nodes carry the node flag, shape points only their own node bits.
        {"counted", counted, {{0, 0, 0, false}, {0, 2, -1, false}, {0, 3, -1, false}, {1, 0, 0, true},
                              {1, 0, 3, false}, {2, 0, 0, false}}},
        {"flag bits", flagged, {{0, 0, 0, false}, {0, 1, -1, true}, {0, 3, -3, false}, {1, 0, 0, true},
                                {1, 3, 0, false}, {2, 0, 0, false}}},
        {"backwards", backwards, {{0, -3, -1, false}, {0, -2, 0, false}, {0, 0, 0, true}, {0, 0, 1, false},
                                  {1, 0, 0, true}, {1, 1, 0, false}, {2, 0, 0, false}}},
        {"open end", open, {{0, 0, 0, false}, {0, 2, -1, false}, {0, 3, -1, false}, {1, 0, 0, true},
                            {1, 0, 3, false}, {2, 0, 0, false}}},
        {"zero pair", shortRun, {{0, 0, 0, false}, {0, 1, 1, false}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        RoadMap_t m(support::RoadRefGroup(1, {0}, {}), ShapedRoad0(support::ShapeBlock(c.block, kCodes)));
        MDB_road_rec_type road;
        ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_road_line_geometry(&m.map, &road, 0, &line, 1000 | MDB_DETAIL_FLAG_BITS));
        RoadNetExpectPoints(c.points, line);
        // Without node flags the same points, no flag set; the box holds them all.
        ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
        MDB_line_type plain;
        ASSERT_EQ(MDB_OK, MDB_road_line_geometry(&m.map, &road, 0, &plain, 1000));
        ASSERT_EQ(line.shape.points.size(), plain.shape.points.size());
        for (std::size_t i = 0; i < plain.shape.points.size(); ++i) {
            EXPECT_EQ(line.shape.points[i].lat & ~1, plain.shape.points[i].lat);
            EXPECT_LE(plain.shape.points[i].lat, plain.shape.north);
            EXPECT_GE(plain.shape.points[i].lat, plain.shape.south);
            EXPECT_LE(plain.shape.points[i].lon, plain.shape.east);
            EXPECT_GE(plain.shape.points[i].lon, plain.shape.west);
        }
        EXPECT_FALSE(m.map.nod.geometry_table.loaded) << "parsed for the decode only";
    }
}

TEST(RoadShapes, HandWrittenBlock)
{
    // Field code 0x10: 2 bytes, value 00 (no node bits, forwards). Then 0100 1011 0101 0000:
    // runs with counts, longitude signs fixed positive, latitude signs per difference; a run of
    // 1 point (2, -1); the count 0 ends the piece.
    const Bytes_t block = {0x10, 0x4B, 0x50};
    support::ShapeBlock_t same;
    same.lonSign = 1;
    same.runs = {{{2, -1}}};
    EXPECT_EQ(block, support::ShapeBlock(same, kCodes));
    // The same bits under a 6-bit code value (000100, then 1011 0101 0 in 2 bytes) and a 10-bit
    // one (0001001011, then 01010 in 1 byte).
    const Bytes_t forms[] = {block, {0x11, 0x02, 0xB5, 0x00}, {0x2F, 0x11, 0x00, 0x50}};
    for (const Bytes_t& b : forms) {
        SCOPED_TRACE(int(b[0]));
        RoadMap_t m(support::RoadRefGroup(1, {0}, {}), ShapedRoad0(b));
        const std::vector<MDB_line_type> lines = m.Lines(1000);
        ASSERT_EQ(1u, lines.size());
        RoadNetExpectPoints({{0, 0, 0, false}, {0, 2, -1, false}, {1, 0, 0, false}}, lines[0]);
    }
}

TEST(RoadShapes, PiecesWithShapeBlocksAmongStraightOnes)
{
    // Road 1 over nodes 2 to 6: piece 0 one step with a shape block, piece 1 two steps with one
    // (the top bit of count word 0) whose first run is backwards, piece 2 straight to the end.
    support::ShapeBlock_t first;
    first.runs = {{{1, 0}}};
    support::ShapeBlock_t second;
    second.backwards = true;
    second.runs = {{{0, 1}}, {{2, 0}}, {{3, 0}}};
    NetGraph_t g = RoadNetGraph();
    g.geometryTable = 1;
    g.roads[1].firstShape = true;
    g.roads[1].counts = {0x21, 0x02};
    g.roads[1].blocks = support::ShapeBlock(first, kCodes);
    const Bytes_t b2 = support::ShapeBlock(second, kCodes);
    g.roads[1].blocks.insert(g.roads[1].blocks.end(), b2.begin(), b2.end());
    RoadMap_t m(support::RoadRefGroup(1, {}, {}), g);
    const std::vector<Expect_t> want[3] = {
        // Piece 1's first run ends at node 3, so piece 0 leaves it out.
        {{2, 0, 0, false}, {2, 1, 0, false}},
        {{3, 0, -1, false}, {3, 0, 0, true}, {3, 2, 0, false}, {4, 0, 0, true}, {4, 3, 0, false}, {5, 0, 0, true}},
        {{5, 0, 0, false}, {6, 0, 0, false}},
    };
    for (std::uint32_t piece = 0; piece < 3; ++piece) {
        SCOPED_TRACE(piece);
        MDB_road_rec_type road;
        ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 1, &road));
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_road_line_geometry(&m.map, &road, piece, &line, 1000 | MDB_DETAIL_FLAG_BITS));
        RoadNetExpectPoints(want[piece], line);
    }

    // When piece 1's first run goes forwards, piece 0 ends with node 3 itself.
    second.backwards = false;
    second.runs = {{{2, 0}}, {{3, 0}}};
    g.roads[1].blocks = support::ShapeBlock(first, kCodes);
    const Bytes_t forwards = support::ShapeBlock(second, kCodes);
    g.roads[1].blocks.insert(g.roads[1].blocks.end(), forwards.begin(), forwards.end());
    RoadMap_t f(support::RoadRefGroup(1, {}, {}), g);
    MDB_road_rec_type road;
    ASSERT_EQ(MDB_OK, MDB_road_read(&f.map, 1, 1, &road));
    MDB_line_type line;
    ASSERT_EQ(MDB_OK, MDB_road_line_geometry(&f.map, &road, 0, &line, 1000 | MDB_DETAIL_FLAG_BITS));
    RoadNetExpectPoints({{2, 0, 0, false}, {2, 1, 0, false}, {3, 0, 0, true}}, line);
}

TEST(RoadShapes, LongBlockWithAWideCodeValue)
{
    // A run of 100 points takes more than 31 bytes: the field code carries 6 bits of the head,
    // and the bits of its value left under the flags are the first bits of the points. (Blocks of
    // more than 255 bytes would put the road's record beyond the fixture's 8-bit NET offsets.)
    struct Case_t {
        int points;
        int form;
    } cases[] = {{100, 1}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.points);
        support::ShapeBlock_t block;
        block.flagRuns = true;
        block.runs = {std::vector<support::ShapePoint_t>(c.points, support::ShapePoint_t{1, 0, false}), {{0, 2}}};
        const Bytes_t bytes = support::ShapeBlock(block, kCodes);
        ASSERT_EQ(c.form, bytes[0] & 3);
        RoadMap_t m(support::RoadRefGroup(1, {0}, {}), ShapedRoad0(bytes));
        MDB_road_rec_type road;
        ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_road_line_geometry(&m.map, &road, 0, &line, 1000));
        std::vector<Expect_t> want;
        for (int i = 0; i <= c.points; ++i) want.push_back({0, i, 0, false});
        want.push_back({1, 0, 0, false});
        want.push_back({1, 0, 2, false});
        want.push_back({2, 0, 0, false});
        RoadNetExpectPoints(want, line);
    }
}

TEST(RoadShapes, MalformedShapeBlocksAreBadData)
{
    MDB_road_rec_type road;
    MDB_line_type line;
    {
        SCOPED_TRACE("a block of no bytes beyond its code");
        RoadMap_t m(support::RoadRefGroup(1, {0}, {}), ShapedRoad0({0x00}));
        ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
        EXPECT_EQ(MDB_BAD_DATA, MDB_road_line_geometry(&m.map, &road, 0, &line, 1000));
    }
    {
        SCOPED_TRACE("no geometry table");
        NetGraph_t g = ShapedRoad0({0x10, 0x4B, 0x50});
        RoadMap_t m(support::RoadRefGroup(1, {0}, {}), g);
        g.geometryTable = 0;
        RoadMap_t without(support::RoadRefGroup(1, {0}, {}), g);
        ASSERT_EQ(MDB_OK, MDB_road_read(&without.map, 1, 0, &road));
        EXPECT_EQ(MDB_BAD_DATA, MDB_road_line_geometry(&without.map, &road, 0, &line, 1000));
    }
    // Every value of the data bytes and of the field code decodes or fails cleanly, the points
    // bounded by the block's bits and the road's nodes.
    for (int at = 0; at < 3; ++at)
        for (int v = 0; v < 256; ++v) {
            Bytes_t block = {0x10, 0x4B, 0x50};
            block[at] = static_cast<std::uint8_t>(v);
            RoadMap_t m(support::RoadRefGroup(1, {0}, {}), ShapedRoad0(block));
            ASSERT_EQ(MDB_OK, MDB_road_read(&m.map, 1, 0, &road));
            MDB_line_type l;
            const int st = MDB_road_line_geometry(&m.map, &road, 0, &l, 1000 | MDB_DETAIL_FLAG_BITS);
            EXPECT_TRUE(st == MDB_OK || st == MDB_BAD_DATA) << at << " " << v << ": " << st;
            EXPECT_LT(l.shape.points.size(), 300u);
        }
}

TEST(RoadShapes, WalkStepsOverShapeBlocks)
{
    // Road 0's shape ends at node 1 (a run, node 1, then the end count); road 1 has shape blocks
    // on its first two pieces. Walked by record and link, and by NET road offset alone.
    support::ShapeBlock_t shortShape;
    shortShape.runs = {{{1, 0}}};
    support::ShapeBlock_t first;
    first.runs = {{{1, 0}}};
    support::ShapeBlock_t second;
    second.backwards = true;
    second.runs = {{{0, 1}}, {{2, 0}}, {{3, 0}}};
    NetGraph_t g = ShapedRoad0(support::ShapeBlock(shortShape, kCodes));
    g.roads[1].firstShape = true;
    g.roads[1].counts = {0x21, 0x02};
    g.roads[1].blocks = support::ShapeBlock(first, kCodes);
    const Bytes_t b2 = support::ShapeBlock(second, kCodes);
    g.roads[1].blocks.insert(g.roads[1].blocks.end(), b2.begin(), b2.end());
    RoadMap_t m(support::RoadRefGroup(1, {0}, {}), g);
    const std::vector<int> want[2] = {{0, 1}, {2, 3, 4, 5, 6}};
    for (int byOffset = 0; byOffset < 2; ++byOffset)
        for (std::uint8_t link = 0; link < 2; ++link) {
            SCOPED_TRACE(testing::Message() << "link " << int(link) << (byOffset ? " by offset" : ""));
            MDB_road_walk_type walk;
            MDB_node_type node;
            std::vector<int> seen;
            int st = byOffset ? MDB_road_walk_first_road(&m.map, static_cast<std::int32_t>(m.net.roadOffsets[link]),
                                                         -1, &walk, &node)
                              : MDB_road_walk_first(&m.map, 1, link, &walk, &node);
            for (; st == MDB_OK && seen.size() < 20; st = MDB_road_walk_next(&m.map, &walk, &node))
                for (int i = 0; i < 7; ++i)
                    if (static_cast<std::uint32_t>(node.id) == m.net.nodeIds[i]) seen.push_back(i);
            EXPECT_EQ(MDB_NOT_FOUND, st);
            EXPECT_EQ(want[link], seen);
        }
    MDB_road_walk_type walk;
    MDB_node_type node;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_walk_first_road(&m.map, 0x7777, -1, &walk, &node)) << "no record lists it";
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_walk_first_road(&m.map, -1, -1, &walk, &node));

    // A shape block cut short is bad data for the walk too.
    RoadMap_t bad(support::RoadRefGroup(1, {0}, {}), ShapedRoad0({0x00}));
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_walk_first(&bad.map, 1, 0, &walk, &node));
}
