// The routing graph of the NOD node section: node positions, full-form and compact link
// lists decoded into link records, the forward-link scans, boundary nodes, time conditions and
// alternative classes, over hand-written records.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::Bytes_t;
using support::GraphNodeId;
using support::MsbBits;
using Fields_t = std::vector<std::pair<std::uint32_t, unsigned>>;

constexpr std::int32_t kGraphLonBase = 0x10000000;
constexpr std::int32_t kGraphLatBase = 0x01000000;
constexpr std::int32_t kGraphStep = static_cast<std::int32_t>(GraphNodeId(1) - GraphNodeId(0));

struct GraphMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(8);
    MDB_map_type map;
    support::BuiltNod_t nod;
    explicit GraphMap_t(const support::GraphNod_t& g) : nod(support::BuildGraphNod(g))
    {
        support::NetGraph_t net;
        net.nodes.resize(2);
        net.nodes[0].links = {{0, 1}};
        net.roads.resize(1);
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = 0x010000;
        s.lon = 0x100000;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        d.subdivs.push_back(s);
        d.raw["NET"] = support::BuildNet(net).net;
        d.raw["NOD"] = nod.nod;
        support::BuildMap(d).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~GraphMap_t() { MDB_close_map(&map); }

    int Node(std::uint32_t k, MDB_node_type* node, MDB_route_rec_type* rec)
    {
        node->id = static_cast<std::int32_t>(GraphNodeId(k));
        if (int st = MDB_road_record(&map, 0, rec)) return st;
        return MDB_node_record(&map, node);
    }
    // The links of node k.
    int Links(std::uint32_t k, MDB_link_req_type req, std::vector<MDB_link_type>* out, int room = 8,
              const MDB_route_ctx_type* ctx = nullptr)
    {
        MDB_node_type node;
        MDB_route_rec_type rec;
        if (int st = Node(k, &node, &rec)) return st;
        out->assign(static_cast<std::size_t>(room), MDB_link_type());
        int count = 0;
        req.node = &node;
        req.record = &rec;
        req.links = out->data();
        req.room = room;
        req.count = &count;
        const int st = MDB_read_node_links(&map, &req, ctx);
        out->resize(static_cast<std::size_t>(count));
        return st;
    }
};

// Road entries of 32 bits: 12-bit head, 16-bit NET offset, 4-bit speed field (code, miles).
support::GraphRecord_t Record()
{
    support::GraphRecord_t r;
    r.flags = 0x20 | 0x6000;  // 16-bit NET offsets, 4-bit speed fields
    r.lon = kGraphLonBase;
    r.lat = kGraphLatBase;
    r.roadBits = 32;
    r.roads = {
        {{0x0A, 12}, {0x1234, 16}, {0x3, 4}},  // class 2, one-way; speed code 3
        {{0xA3, 12}, {0x0055, 16}, {0xD, 4}},  // class 3, level 2, toll; speed code 5, miles
    };
    r.runs = {{0, 10}, {1, 12}};
    return r;
}

// Relative target fields of a 9-bit-code node: (code, width) then (more, e).
Fields_t Relative(std::int32_t rel)
{
    // e = 5 more bits: a signed 10-bit offset.
    const std::uint32_t v = static_cast<std::uint32_t>(rel) & 0x3FF;
    return {{(v >> 5) << 4 | 3u << 1, 9}, {v & 31, 5}};
}

Fields_t GraphCat(std::initializer_list<Fields_t> parts)
{
    Fields_t out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes_t Node(std::uint8_t code, std::uint32_t dlon, std::uint32_t dlat, const Fields_t& list)
{
    // 16-bit deltas.
    return MsbBits(GraphCat({{{code, 8}, {dlon & 0xFFFF, 16}, {dlat & 0xFFFF, 16}}, list}));
}

// A full-form node (9-bit codes) with a forward link to node 1 (road 1, chord pair) and a
// backward link through the far-node table to node 2.
support::GraphNod_t FullGraph()
{
    support::GraphNod_t g;
    g.record = Record();
    g.record.far = {GraphNodeId(2)};
    const Fields_t list = GraphCat({
        {{0x4B, 8}, {1, 8}, {0x40, 8}, {1, 1}, {0x0, 4}, {0x5, 4}},  // kind 1 level 3; road 1, heading, length 40
        Relative(kGraphStep),
        {{0xA4, 8}},                                                 // chord bearing 0x20, straightness 0xD0
        {{0xA2, 8}, {1, 8}, {0xC0, 8}, {0xF, 4}, {3, 20}, {1, 9}},   // last, kind 0 level 2; far node 0
    });
    g.record.nodes = {Node(0x63, 0, 0, list), Node(0x63, 0x10, 0, {{0x90, 8}, {0, 8}}),
                      Node(0x63, 0, 0x10, {{0x90, 8}, {0, 8}})};
    return g;
}

TEST(GraphNodes, HeaderPositionsAndWidths)
{
    support::GraphNod_t g;
    g.flags = 2u << 10;  // 26 coordinate bits: deltas shifted by 6, 2 extra bits each
    g.record = Record();
    g.record.nodes = {
        Node(0x03, 0x10, 0xFFFE, {}),                  // 16-bit deltas: 5 bytes
        MsbBits({{0x08, 8}, {3, 12}, {1, 12}, {3, 2}, {1, 2}}),  // 12-bit deltas and extra bits
        Bytes_t{0x07, 0, 0, 0, 0},                     // width code 7
    };
    GraphMap_t m(g);
    MDB_route_rec_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_record(&m.map, 0, &rec));
    MDB_node_type node;
    MDB_position_type snapped{0, 0};
    node.id = static_cast<std::int32_t>(GraphNodeId(0));
    ASSERT_EQ(MDB_OK, MDB_read_node_pos(&m.map, &rec, &node, 24, &snapped));
    EXPECT_EQ(5, node.hdr_length);
    EXPECT_EQ(kGraphLonBase + (0x10 << 6), node.pos.lon);
    EXPECT_EQ(kGraphLatBase - (2 << 6), node.pos.lat);

    node.id = static_cast<std::int32_t>(GraphNodeId(1));
    ASSERT_EQ(MDB_OK, MDB_read_node_pos(&m.map, &rec, &node, 24, &snapped));
    EXPECT_EQ(5, node.hdr_length);  // 3 delta bytes, the code byte and the extra byte
    EXPECT_EQ(0x08, node.flags);
    EXPECT_EQ(kGraphLonBase + (3 << 6 | 3 << 4), node.pos.lon);
    EXPECT_EQ(kGraphLatBase + (1 << 6 | 1 << 4), node.pos.lat);
    // At 24 bits: half a unit added, the low 8 bits cleared.
    EXPECT_EQ(kGraphLonBase + 0x100, snapped.lon);
    EXPECT_EQ(kGraphLatBase, snapped.lat);

    node.id = static_cast<std::int32_t>(GraphNodeId(2));
    EXPECT_EQ(MDB_BAD_DATA, MDB_read_node_pos(&m.map, &rec, &node, 24, nullptr));

    g.noSection = true;
    GraphMap_t none(g);
    node.id = static_cast<std::int32_t>(GraphNodeId(0));
    EXPECT_EQ(MDB_BAD_DATA, MDB_read_node_pos(&none.map, &rec, &node, 24, nullptr));
}

TEST(GraphLinks, FullFormListDecodesIntoLinkRecords)
{
    GraphMap_t m(FullGraph());
    std::vector<MDB_link_type> links;
    std::uint32_t end = 0;
    MDB_link_req_type req;
    req.end_pos = &end;
    ASSERT_EQ(MDB_OK, m.Links(0, req, &links));
    ASSERT_EQ(2u, links.size());
    // 53 + 57 bits of list after the 5-byte header.
    EXPECT_EQ(m.nod.section + GraphNodeId(0) + 5 + 14, end);

    const MDB_link_type& f = links[0];
    EXPECT_EQ(GraphNodeId(1), f.target);
    EXPECT_EQ(0x55u, f.road);
    EXPECT_EQ(1, f.road_index);
    EXPECT_EQ(0x40, f.heading);
    EXPECT_EQ(0x20, f.start_heading);
    EXPECT_EQ(0xD0, f.straightness);
    EXPECT_EQ(95u, f.length);  // 40 << 8 semicircles
    EXPECT_EQ(MDB_LINK_DIRECTION | MDB_LINK_LINE12 | 3u << MDB_LINK_LEVEL_SHIFT | 3u << MDB_LINK_CLASS_SHIFT |
                  MDB_LINK_TOLL | 2u << MDB_LINK_ROAD_LEVEL_SHIFT | MDB_LINK_CHORD,
              f.flags);
    EXPECT_EQ(0x0D, f.class_byte);
    EXPECT_EQ(3, f.mark);  // the toggle and a relative target
    EXPECT_EQ(GraphNodeId(1), f.primary_target);

    const MDB_link_type& b = links[1];
    EXPECT_EQ(GraphNodeId(2), b.target);
    EXPECT_EQ(0xC0, b.heading);
    EXPECT_EQ(0xC0, b.start_heading);
    EXPECT_EQ(255, b.straightness);
    EXPECT_EQ(7u, b.length);  // the accumulator restarts at the heading: 3 << 8
    EXPECT_EQ(0u, b.flags & MDB_LINK_DIRECTION);
    EXPECT_EQ(2u, (b.flags >> MDB_LINK_LEVEL_SHIFT) & 7);
    EXPECT_EQ(0, b.mark);
    EXPECT_EQ(GraphNodeId(2), b.primary_target);
}

TEST(GraphLinks, FiltersChooseTheRecords)
{
    GraphMap_t m(FullGraph());
    struct Case_t {
        const char* what;
        int minLevel, kind;
        std::int32_t target, road;
        std::vector<std::uint32_t> targets;
    } cases[] = {
        {"level 3: the level-2 link on a level-2 road drops out", 3, -1, -1, -1, {GraphNodeId(1)}},
        {"level 2 by the road's level", 2, -1, -1, -1, {GraphNodeId(1), GraphNodeId(2)}},
        {"kind 0", 0, 0, -1, -1, {GraphNodeId(2)}},
        {"target", 0, -1, static_cast<std::int32_t>(GraphNodeId(2)), -1, {GraphNodeId(2)}},
        {"a road no link is on", 0, -1, -1, 0x1234, {}},
        {"the road of both", 0, -1, -1, 0x55, {GraphNodeId(1), GraphNodeId(2)}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        MDB_link_req_type req;
        req.min_level = c.minLevel;
        req.kind = c.kind;
        req.target = c.target;
        req.road = c.road;
        std::vector<MDB_link_type> links;
        ASSERT_EQ(MDB_OK, m.Links(0, req, &links));
        std::vector<std::uint32_t> targets;
        for (const auto& l : links) targets.push_back(l.target);
        EXPECT_EQ(c.targets, targets);
    }
    std::vector<MDB_link_type> links;
    EXPECT_EQ(MDB_NO_ROOM, m.Links(0, MDB_link_req_type(), &links, 1));
}

TEST(GraphLinks, ContinuingLinksReplaceOrDropTheirPredecessor)
{
    // Road 1 (level 2) forward: a level-1 link to node 1, then a continuing level-3 link to
    // node 2 without road index or heading, its length added to the first.
    support::GraphNod_t g = FullGraph();
    g.record.far = {GraphNodeId(1), GraphNodeId(2)};
    g.record.nodes[0] = Node(0x63, 0, 0,
                             {{0x41, 8}, {1, 8}, {0x40, 8}, {0, 1}, {0, 4}, {1, 4}, {1, 9},
                              {0xC3, 8}, {0, 4}, {2, 4}, {3, 9}});
    GraphMap_t m(g);
    struct Case_t {
        const char* what;
        int minLevel;
        bool all;
        std::vector<std::uint32_t> targets;
    } cases[] = {
        {"a predecessor below the level is replaced", 2, false, {GraphNodeId(2)}},
        {"a predecessor at the level stays alone", 1, false, {GraphNodeId(1)}},
        {"all levels keep both", 2, true, {GraphNodeId(1), GraphNodeId(2)}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        MDB_link_req_type req;
        req.min_level = c.minLevel;
        req.all_levels = c.all;
        std::vector<MDB_link_type> links;
        ASSERT_EQ(MDB_OK, m.Links(0, req, &links));
        std::vector<std::uint32_t> targets;
        for (const auto& l : links) targets.push_back(l.target);
        EXPECT_EQ(c.targets, targets);
        const MDB_link_type& l = links.back();
        if (l.target == GraphNodeId(2)) {
            EXPECT_EQ(57u, l.length);  // (8 + 16) << 8 semicircles
            EXPECT_EQ(0x40, l.heading);
            EXPECT_NE(0u, l.flags & MDB_LINK_CONTINUES);
            EXPECT_EQ(1, l.road_index);
        }
    }
}

// A compact node (9-bit codes): a forward link east to node 1 on road 0 and a backward link
// from node 2 (north) that the link back at node 2 completes.
support::GraphNod_t CompactGraph(const Fields_t* nodeZero = nullptr)
{
    support::GraphNod_t g;
    g.record = Record();
    const Fields_t list = GraphCat({{{0x41, 8}, {0, 8}}, Relative(kGraphStep), {{0xA1, 8}}, Relative(2 * kGraphStep)});
    const Fields_t back = GraphCat({{{0xC1, 8}, {0, 8}}, Relative(-2 * kGraphStep)});
    g.record.nodes = {Node(0x43, 0, 0, nodeZero ? *nodeZero : list), Node(0x43, 0x100, 0, {{0x90, 8}, {0, 8}}),
                      Node(0x43, 0, 0x100, back)};
    return g;
}

TEST(GraphLinks, CompactListCompletedFromPositionsAndTheLinkBack)
{
    GraphMap_t m(CompactGraph());
    std::vector<MDB_link_type> links;
    ASSERT_EQ(MDB_OK, m.Links(0, MDB_link_req_type(), &links));
    ASSERT_EQ(2u, links.size());
    const MDB_link_type& f = links[0];
    EXPECT_EQ(GraphNodeId(1), f.target);
    EXPECT_EQ(64, f.heading);  // east, from the two positions
    EXPECT_EQ(64, f.start_heading);
    EXPECT_EQ(255, f.straightness);
    EXPECT_EQ(611u, f.length);  // 0x10000 semicircles
    EXPECT_EQ(0x1234u, f.road);
    EXPECT_EQ(MDB_LINK_DIRECTION | 1u, f.flags & 7);  // one-way marker of a forward link
    EXPECT_EQ(MDB_LINK_UNPAVED, f.flags & (MDB_LINK_UNPAVED | MDB_LINK_LINE12));

    const MDB_link_type& b = links[1];
    EXPECT_EQ(GraphNodeId(2), b.target);
    EXPECT_EQ(0, b.road_index);  // from the link back
    EXPECT_EQ(611u, b.length);
    EXPECT_EQ(64 + 128, b.heading);  // the road's forward heading turned
    EXPECT_EQ(0, b.start_heading);   // the link back's bearing (south) turned
    EXPECT_EQ(2u, b.flags & 7);      // one-way marker of a backward link
    EXPECT_EQ(GraphNodeId(2), b.primary_target);

    // The quick scan finds road 0's forward link, by index and by NET offset.
    MDB_node_type node;
    MDB_route_rec_type rec;
    ASSERT_EQ(MDB_OK, m.Node(0, &node, &rec));
    MDB_link_type one;
    int count = 0;
    MDB_link_req_type req;
    req.node = &node;
    req.record = &rec;
    req.links = &one;
    req.room = 1;
    req.count = &count;
    req.road_index = 0;
    ASSERT_EQ(MDB_OK, MDB_link_find_compact(&m.map, &req));
    EXPECT_EQ(GraphNodeId(1), one.target);
    req.road_index = -1;
    req.road = 0x1234;
    ASSERT_EQ(MDB_OK, MDB_link_find_compact(&m.map, &req));
    EXPECT_EQ(0, one.road_index);
    req.road = 0x55;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_link_find_compact(&m.map, &req));
    EXPECT_EQ(MDB_BAD_DATA, MDB_link_find_full(&m.map, &req));  // not a full-form node
}

TEST(GraphLinks, WaitingHeadingsAreFilledBetweenTheirNeighbours)
{
    // Kind-2 entries: heading 0x10, one without heading, then heading 0x50: it gets 0x30.
    // A last entry without heading waits for the first heading: between 0x50 and 0x10 the
    // long way round, (0x50 + 0xC0 / 2) = 0xB0.
    const Fields_t list = {{0x11, 8}, {0x10, 8}, {0x31, 8}, {0x11, 8}, {0x50, 8}, {0xB1, 8}};
    GraphMap_t m(CompactGraph(&list));
    std::vector<MDB_link_type> links;
    ASSERT_EQ(MDB_OK, m.Links(0, MDB_link_req_type(), &links));
    ASSERT_EQ(4u, links.size());
    EXPECT_EQ(0x10, links[0].heading);
    EXPECT_EQ(0x30, links[1].heading);
    EXPECT_EQ(0x50, links[2].heading);
    EXPECT_EQ(0xB0, links[3].heading);
    EXPECT_EQ(0xFFFFFFFFu, links[0].target);
    EXPECT_EQ(0, links[3].mark & 4);
}

TEST(GraphLinks, MalformedListsAreBadData)
{
    struct Case_t {
        const char* what;
        support::GraphNod_t graph;
        int status;
        const char* reason = nullptr;  // the failure noted, where the list itself is short
    };
    const Fields_t noSource = GraphCat({{{0x11, 8}, {0x10, 8}, {0xA1, 8}}, Relative(2 * kGraphStep)});
    support::GraphNod_t endless = FullGraph();
    endless.record.nodes = {Node(0x63, 0, 0, {})};  // zero flags to the section's end
    support::GraphNod_t farIndex = FullGraph();
    farIndex.record.nodes[0] = Node(0x63, 0, 0, {{0xC0, 8}, {0, 8}, {0, 8}, {0, 1}, {0, 8}, {5 << 1 | 1, 9}});
    support::GraphNod_t badRoad = FullGraph();
    badRoad.record.nodes[0] = Node(0x63, 0, 0, {{0xC0, 8}, {7, 8}, {0, 8}, {0, 1}, {0, 8}, {1, 9}});
    badRoad.record.far = {GraphNodeId(2)};
    support::GraphNod_t lonelyBack = CompactGraph();
    lonelyBack.record.nodes[2] = Node(0x43, 0, 0x100, {{0x90, 8}, {0, 8}});  // no link back
    support::GraphNod_t noSection = FullGraph();
    noSection.noSection = true;
    std::vector<Case_t> cases = {
        {"a list that runs off the section", endless, MDB_BAD_DATA, "NOD link list"},
        {"a far-node index past the table", farIndex, MDB_BAD_DATA},
        {"a road index past the road table", badRoad, MDB_BAD_DATA},
        {"a backward link without a heading source", CompactGraph(&noSource), MDB_BAD_DATA},
        {"a backward link whose target has no link back", lonelyBack, MDB_BAD_DATA},
        {"no node section", noSection, MDB_BAD_DATA},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        GraphMap_t m(c.graph);
        std::vector<MDB_link_type> links;
        EXPECT_EQ(c.status, m.Links(0, MDB_link_req_type(), &links));
        if (c.reason) EXPECT_STREQ(c.reason, MDB_last_failure().what);
    }
}

TEST(GraphRoads, EntryFieldsStayInsideTheEntryWidth)
{
    // Entries of 28 bits, but the record announces a 4-bit speed field after the 12-bit head
    // and the 16-bit NET offset: the speed of road 0 would be read from road 1's head.
    support::GraphNod_t g = FullGraph();
    g.record.roadBits = 28;
    g.record.roads = {{{0x0A, 12}, {0x1234, 16}}, {{0xA3, 12}, {0x0055, 16}}};
    GraphMap_t m(g);
    MDB_node_type node;
    MDB_route_rec_type rec;
    ASSERT_EQ(MDB_OK, m.Node(0, &node, &rec));
    MDB_road_entry_type e;
    // The road and its node need only the first 28 bits.
    ASSERT_EQ(MDB_OK, MDB_road_entry(&m.map, &rec, 0, MDB_ENTRY_ROAD, 0, &e));
    EXPECT_EQ(0x1234, e.net_road);
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_entry(&m.map, &rec, 0, MDB_ENTRY_ALL, 0, &e));
    EXPECT_STREQ("NOD road entry: width", MDB_last_failure().what);
    // Road 1's speed field would lie past the road table's last byte.
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_entry(&m.map, &rec, 1, MDB_ENTRY_ALL, 0, &e));
    EXPECT_STREQ("NOD road entry", MDB_last_failure().what);
}

TEST(GraphLinks, MoreThanThirtyForwardRoadsIsNoRoom)
{
    // 31 forward links of roads 0 and 1 alternating, each to node 1.
    Fields_t list;
    for (int i = 0; i < 31; ++i) {
        list.push_back({static_cast<std::uint32_t>(i == 0 ? 0x41 : 0x61) | (i == 30 ? 0x80u : 0u), 8});
        list.push_back({static_cast<std::uint32_t>(i & 1), 8});
        list.push_back({0 << 1 | 1, 9});
    }
    support::GraphNod_t g = CompactGraph(&list);
    g.record.far = {GraphNodeId(1)};
    GraphMap_t m(g);
    std::vector<MDB_link_type> links;
    EXPECT_EQ(MDB_NO_ROOM, m.Links(0, MDB_link_req_type(), &links, 40));
}

TEST(GraphClasses, AlternativeClassesAndAccessMasks)
{
    support::GraphNod_t g;
    g.flags = 0x4000;
    g.record = Record();
    // Access-mask indexes of 2 bits (2 masks), no speed field: the classes follow the index.
    g.record.flags = 0x20 | 0x800;
    g.record.roadBits = 36;
    g.record.masks = {0x0001, 0x0302};
    g.record.roads = {{{0x01, 12}, {0x10, 16}, {2, 2}, {5, 3}, {2, 3}}, {{0x02, 12}, {0x20, 16}, {0, 2}, {1, 3}, {6, 3}}};
    g.record.far = {GraphNodeId(1)};
    g.record.nodes = {Node(0x63, 0, 0, {{0xC0, 8}, {0, 8}, {0, 8}, {0, 1}, {0, 8}, {1, 9}}),
                      Node(0x63, 0, 0x10, {{0x90, 8}, {0, 8}})};
    GraphMap_t m(g);
    MDB_route_rec_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_record(&m.map, 0, &rec));
    std::uint8_t a = 0, b = 0;
    ASSERT_EQ(MDB_OK, MDB_road_alt_classes(&m.map, &rec, 0, &a, &b));
    EXPECT_EQ(5, a);
    EXPECT_EQ(2, b);
    ASSERT_EQ(MDB_OK, MDB_road_alt_classes(&m.map, &rec, 1, &a, &b));
    EXPECT_EQ(1, a);
    EXPECT_EQ(6, b);
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_alt_classes(&m.map, &rec, 2, &a, &b));

    // The link's class: stored, then the second alternative with speed code 7.
    std::vector<MDB_link_type> links;
    ASSERT_EQ(MDB_OK, m.Links(0, MDB_link_req_type(), &links));
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ(GraphNodeId(1), links[0].target);
    EXPECT_EQ(1, MDB_link_class(links[0]));
    EXPECT_EQ(0x302u, MDB_link_access(links[0]));
    MDB_rte_cfg_type cfg;
    cfg.alt_class_set = 2;
    MDB_route_ctx_type ctx;
    ctx.cfg = &cfg;
    ASSERT_EQ(MDB_OK, m.Links(0, MDB_link_req_type(), &links, 8, &ctx));
    EXPECT_EQ(2, MDB_link_class(links[0]));
    EXPECT_EQ(7, links[0].class_byte & 7);

    // Without the map's flag there are none.
    g.flags = 0;
    GraphMap_t plain(g);
    ASSERT_EQ(MDB_OK, MDB_road_record(&plain.map, 0, &rec));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_alt_classes(&plain.map, &rec, 0, &a, &b));
}

Bytes_t GraphBoundary(std::uint32_t lon, std::uint32_t lat, std::uint32_t node, int extra = -1)
{
    Bytes_t b;
    for (std::uint32_t v : {lon, lat, node})
        for (int i = 0; i < 3; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    if (extra >= 0) b.push_back(static_cast<std::uint8_t>(extra));
    return b;
}

TEST(GraphBoundary, BinarySearchOverBothTables)
{
    support::GraphNod_t g;
    g.record = Record();
    g.boundarySize = 9;
    for (const Bytes_t& r : {GraphBoundary(0x100, 0x10, 5), GraphBoundary(0x100, 0x20, 6), GraphBoundary(0x200, 0x05, 7)})
        g.boundary.insert(g.boundary.end(), r.begin(), r.end());
    g.boundary2 = GraphBoundary(0x300, 0, 9);
    g.boundaryLevel = 2;
    GraphMap_t m(g);
    std::int32_t node = 0;
    EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&m.map, 0x100 << 8, 0x20 << 8, &node, 0));
    EXPECT_EQ(6, node);
    EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&m.map, 0x200 << 8, 0x05 << 8, &node, 1));
    EXPECT_EQ(7, node);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_find_boundary_node(&m.map, 0x100 << 8, 0x15 << 8, &node, 0));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_find_boundary_node(&m.map, 0x300 << 8, 0, &node, 1));
    EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&m.map, 0x300 << 8, 0, &node, 2));
    EXPECT_EQ(9, node);

    // Extra precision of 2 bits compares 4 extra bits: longitude's low, latitude's high.
    g.flags = 2u << 10;
    g.boundarySize = 10;
    g.boundary = GraphBoundary(0x100, 0x10, 5, 0x3A);
    g.boundary2.clear();
    GraphMap_t x(g);
    EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&x.map, 0x100 << 8 | 0xA0, 0x10 << 8 | 0x30, &node, 0));
    EXPECT_EQ(5, node);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_find_boundary_node(&x.map, 0x100 << 8, 0x10 << 8, &node, 0));

    // Longer records: the fields are their first bytes.
    g.flags = 0;
    g.boundarySize = 12;
    g.boundary.clear();
    for (const Bytes_t& r : {GraphBoundary(0x100, 0x10, 5), GraphBoundary(0x200, 0x05, 7)}) {
        g.boundary.insert(g.boundary.end(), r.begin(), r.end());
        g.boundary.insert(g.boundary.end(), {0xFF, 0xFF, 0xFF});
    }
    GraphMap_t wide(g);
    EXPECT_EQ(MDB_OK, MDB_find_boundary_node(&wide.map, 0x200 << 8, 0x05 << 8, &node, 0));
    EXPECT_EQ(7, node);

    g.boundarySize = 0;
    GraphMap_t none(g);
    EXPECT_EQ(MDB_BAD_DATA, MDB_find_boundary_node(&none.map, 0, 0, &node, 0));
}

TEST(GraphBoundary, RecordsReadByIndex)
{
    // Extra precision of 2 bits: 4 extra bits per coordinate, longitude's low in the byte.
    support::GraphNod_t g;
    g.record = Record();
    g.flags = 2u << 10;
    g.boundarySize = 10;
    for (const Bytes_t& r : {GraphBoundary(0x100, 0x10, 5, 0x3A), GraphBoundary(0x200, 0x05, 7, 0x00)})
        g.boundary.insert(g.boundary.end(), r.begin(), r.end());
    GraphMap_t m(g);
    MDB_boundary_table_type table;
    ASSERT_EQ(MDB_OK, MDB_boundary_table(&m.map, 0, &table));
    EXPECT_EQ(2u, table.count);
    EXPECT_EQ(4u, table.extra_bits);
    MDB_boundary_rec_type rec;
    ASSERT_EQ(MDB_OK, MDB_boundary_read(&m.map, table, 0, &rec));
    EXPECT_EQ(std::uint32_t{0x100 << 8 | 0xA0}, rec.lon);
    EXPECT_EQ(std::uint32_t{0x10 << 8 | 0x30}, rec.lat);
    EXPECT_EQ(5, rec.node);
    ASSERT_EQ(MDB_OK, MDB_boundary_read(&m.map, table, 1, &rec));
    EXPECT_EQ(std::uint32_t{0x200 << 8}, rec.lon);
    EXPECT_EQ(7, rec.node);
    EXPECT_EQ(MDB_BAD_DATA, MDB_boundary_read(&m.map, table, 2, &rec));

    // Records too short for the extra bits a map declares are no table.
    g.boundarySize = 9;
    GraphMap_t shortRecords(g);
    EXPECT_EQ(MDB_BAD_DATA, MDB_boundary_table(&shortRecords.map, 0, &table));
    EXPECT_EQ(0u, table.count);
}

TEST(GraphTimeConditions, RecordsAndPortions)
{
    struct Case_t {
        const char* what;
        Bytes_t bytes;
        MDB_time_cond_type want;
    } cases[] = {
        {"a final time window without times", {0x00, 0x80}, {0, false, false, 0, 0, 0, 1439}},
        {"start byte 0x20 alone", {0x00, 0x84, 0x20}, {0, false, false, 0, 0, 1500, 1501}},
        {"start byte 0x40 alone", {0x00, 0x84, 0x40}, {0, false, false, 0, 0, 1501, 1500}},
        {"start byte 0x60 alone keeps the defaults", {0x00, 0x84, 0x60}, {0, false, false, 0, 0, 0, 1439}},
        {"kind 1 with until, times with minutes, negated, extra bytes",
         {0x22, 0x9E, 1, 2, 3, 4, 5, 6, 0x88, 0x1E, 0x11, 0xEE, 0xEE},
         {1, true, false, 0x030201, 0x060504, 8 * 60 + 30, 17 * 60}},
        {"kind 2: 16-bit values, counted from the end", {0x40, 0xA2, 0x34, 0x12, 0x78, 0x56},
         {2, false, true, 0x1234, 0x5678, 0, 1439}},
        {"kind 3: 8-bit value", {0x60, 0x80, 7}, {3, false, false, 7, 0, 0, 1439}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        support::GraphNod_t g;
        g.record = Record();
        g.extra = c.bytes;
        GraphMap_t m(g);
        std::uint32_t pos = m.nod.extra;
        MDB_time_cond_type out[2];
        int count = 0;
        ASSERT_EQ(MDB_OK, MDB_read_time_conditions(&m.map, &pos, out, 2, &count));
        ASSERT_EQ(1, count);
        EXPECT_EQ(0u, pos);
        EXPECT_EQ(c.want.kind, out[0].kind);
        EXPECT_EQ(c.want.negated, out[0].negated);
        EXPECT_EQ(c.want.from_end, out[0].from_end);
        EXPECT_EQ(c.want.from, out[0].from);
        EXPECT_EQ(c.want.until, out[0].until);
        EXPECT_EQ(c.want.start, out[0].start);
        EXPECT_EQ(c.want.end, out[0].end);
    }

    support::GraphNod_t g;
    g.record = Record();
    g.extra = {0x00, 0x00, 0x00, 0x80, 0x60, 0x81};  // two records, then kind 11
    GraphMap_t m(g);
    std::uint32_t pos = m.nod.extra;
    MDB_time_cond_type out[2];
    int count = 0;
    ASSERT_EQ(MDB_OK, MDB_read_time_conditions(&m.map, &pos, out, 1, &count));
    EXPECT_EQ(m.nod.extra + 2, pos);  // read on from here
    ASSERT_EQ(MDB_OK, MDB_read_time_conditions(&m.map, &pos, out, 2, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(0u, pos);
    pos = m.nod.extra + 4;
    EXPECT_EQ(MDB_BAD_DATA, MDB_read_time_conditions(&m.map, &pos, out, 2, &count));
    pos = static_cast<std::uint32_t>(m.nod.nod.size() - 1);  // a header cut off
    EXPECT_EQ(MDB_BAD_DATA, MDB_read_time_conditions(&m.map, &pos, out, 2, &count));
}

TEST(GraphGeometry, PointAndBoxDistances)
{
    const MDB_position_type a{0, 0}, b{300, 400};
    EXPECT_NEAR(500.0, MDB_point_dist(&a, &b), 1.0);
    EXPECT_EQ(4u, MDB_leg_from_hyp(5, 3));
    EXPECT_EQ(0u, MDB_leg_from_hyp(3, 5));  // no triangle
    EXPECT_EQ(3000000000u, MDB_leg_from_hyp(3000000000u, 0));  // 64-bit squares
    const MDB_box_type box{1000, 1000, 0, 0};
    struct Case_t {
        const char* what;
        MDB_position_type p;
        double want;
    } cases[] = {
        {"east of the box, level with its north edge", {1000, 1300}, 300},
        {"south-west of it", {-300, -400}, 500},
        {"inside, nearer the south edge", {100, 500}, 100},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.want, MDB_point_box_dist(&c.p, &box), 1.0);
    }
}

TEST(GraphLinks, RoundTripThroughTheRoadNetworkWriter)
{
    // The writer's compact lists: forward links through the far-node table.
    support::NetGraph_t net;
    net.nodes.resize(3);
    net.nodes[1].dlon = 0x100;  // east of node 0
    net.nodes[2].dlat = 0x100;  // north of node 0
    net.nodes[0].links = {{0, 1}, {1, 2}};
    net.nodes[1].links = {{0, 2}};
    net.roads.resize(2);
    net.roads[1].firstNode = 0;
    const support::BuiltNet_t built = support::BuildNet(net);

    auto image = std::make_shared<support::MemImage_t>(8);
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = 0x010000;
    s.lon = 0x100000;
    s.halfWidth = 0x1000;
    s.halfHeight = 0x1000;
    d.subdivs.push_back(s);
    d.raw["NET"] = built.net;
    d.raw["NOD"] = built.nod;
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    MDB_node_type node;
    node.id = static_cast<std::int32_t>(built.nodeIds[0]);
    ASSERT_EQ(MDB_OK, MDB_node_record(&map, &node));
    MDB_route_rec_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_record(&map, node.record, &rec));
    MDB_link_type links[4];
    int count = 0;
    MDB_link_req_type req;
    req.node = &node;
    req.record = &rec;
    req.links = links;
    req.room = 4;
    req.count = &count;
    req.all_levels = true;
    ASSERT_EQ(MDB_OK, MDB_read_node_links(&map, &req, nullptr));
    ASSERT_EQ(2, count);
    EXPECT_EQ(built.nodeIds[1], links[0].target);
    EXPECT_EQ(built.roadOffsets[0], links[0].road);
    EXPECT_EQ(64, links[0].heading);  // east
    EXPECT_EQ(built.nodeIds[2], links[1].target);
    EXPECT_EQ(built.roadOffsets[1], links[1].road);
    EXPECT_EQ(0, links[1].heading);  // north
    for (int i = 0; i < count; ++i) EXPECT_NEAR(611.0, links[i].length, 1.0);  // 0x100 map units
    MDB_close_map(&map);
}

} // namespace
