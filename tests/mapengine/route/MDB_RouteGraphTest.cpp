// Graph access of a calculation: restriction records read after a node's link list (and the
// checks of their node, far-table and road indexes), the avoidance cost of a link for avoided
// stretches and for every avoided area, and result blocks that never grow past their room.

#include "MDB_RouteMaps.h"

#include "mapengine/queries/MDB_AvoidStretch.h"
#include "mapengine/queries/MDB_Maneuver.h"

#include "support/SUP_MapBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using routetest::RouteMaps_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// A T junction: road 0 west to east through junction 1, road 1 north from it; no turn from
// road 0 onto road 1.
RoadNetwork_t Tee()
{
    RoadNetwork_t net;
    net.junctions = {{1000000, 500000}, {1000000, 500020}, {1000000, 500040}, {1000020, 500020}};
    RnRoad_t through;
    through.junctions = {0, 1, 2};
    RnRoad_t side;
    side.junctions = {1, 3};
    net.roads = {through, side};
    net.bans = {{0, 1, 1}};
    return net;
}

struct TeeMap_t {
    RoadNetwork_t net = Tee();
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, RnOptions_t{});
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    MDB_rte_map_type slot;
    std::uint32_t restrAt = 0;  // NOD position of the via node's restriction records
    explicit TeeMap_t(const std::function<void(support::Bytes_t& nod, std::uint32_t at)>& patch = nullptr)
    {
        support::RnEncoding_t enc;
        support::EncodeRoadMap(net, planned[0], enc);
        support::MapDesc_t d = support::RoadMapDesc(planned[0]);
        if (patch) {
            // Find the position first on the map as written.
            auto probe = std::make_shared<support::MemImage_t>(64);
            support::BuildMap(d).InstallInto(*probe);
            MDB_map_type m;
            EXPECT_EQ(MDB_OK, MDB_open_map(&m, d.name.c_str(), nullptr, support::MemImage_t::Location(probe)));
            MDB_rte_map_type s;
            EXPECT_EQ(MDB_OK, MDB_open_route_map(&m, &s, false, false));
            const std::uint32_t at = RestrPos(&s);
            MDB_close_map(&m);
            support::Bytes_t nod = planned[0].nod;
            patch(nod, at);
            d.raw["NOD"] = nod;
        }
        support::BuildMap(d).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
        EXPECT_EQ(MDB_OK, MDB_open_route_map(&map, &slot, false, false));
        restrAt = RestrPos(&slot);
    }
    ~TeeMap_t() { MDB_close_map(&map); }
    std::int32_t Node(std::uint32_t junction) const { return planned[0].nodes[planned[0].NodeOfJunction(junction)].id; }
    std::uint32_t RestrPos(MDB_rte_map_type* s) const
    {
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = Node(1);
        EXPECT_EQ(MDB_OK, MDB_node_read(s, &n, &q));
        MDB_link_type links[8];
        int count = 0;
        std::uint32_t at = 0;
        EXPECT_EQ(MDB_OK, MDB_link_list_read(s, nullptr, &q, &n, 0, links, 8, &count, &at, -1, -1, true));
        return at;
    }
    int First(MDB_restr_type* r)
    {
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = Node(1);
        EXPECT_EQ(MDB_OK, MDB_node_read(&slot, &n, &q));
        MDB_restr_iter_type it;
        return MDB_restr_first(&slot, restrAt, &q, &it, r);
    }
};

TEST(RouteGraph, RestrictionRecordsAfterTheLinkList)
{
    TeeMap_t t;
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = t.Node(1);
    ASSERT_EQ(MDB_OK, MDB_node_read(&t.slot, &n, &q));
    EXPECT_NE(0, q.flags & MDB_NODE_RESTRICTED);
    MDB_restr_iter_type it;
    MDB_restr_type r;
    ASSERT_EQ(MDB_OK, MDB_restr_first(&t.slot, t.restrAt, &q, &it, &r));
    EXPECT_EQ(5, r.kind);  // a turn ban, closed by the kind-5 penalty
    ASSERT_EQ(3, r.node_count);
    EXPECT_EQ(static_cast<std::uint32_t>(t.Node(1)), r.nodes[1]);
    EXPECT_EQ(static_cast<std::uint32_t>(t.Node(3)), r.nodes[2]);
    const std::uint32_t before = r.nodes[0];
    EXPECT_TRUE(before == static_cast<std::uint32_t>(t.Node(0)) || before == static_cast<std::uint32_t>(t.Node(2)));
    ASSERT_EQ(MDB_OK, MDB_restr_next(&t.slot, &it, &r));  // the arrival from the other side
    EXPECT_NE(before, r.nodes[0]);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_restr_next(&t.slot, &it, &r));
    // A node without restriction records has none.
    MDB_node_query_type q0;
    q0.id = t.Node(0);
    ASSERT_EQ(MDB_OK, MDB_node_read(&t.slot, &n, &q0));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_restr_first(&t.slot, t.restrAt, &q0, &it, &r));
}

// Indexes read from NOD are checked: a far-table index beyond the table, a road index beyond
// the record's roads, a node count of 32 whose entries run past the section, a count of records
// larger than what follows. Each is bad data, never a read past the arrays or the section.
TEST(RouteGraph, MalformedRestrictionRecordsAreBadData)
{
    const struct {
        const char* label;
        std::function<void(support::Bytes_t&, std::uint32_t)> patch;
    } cases[] = {
        {"a far-table index beyond the table", [](support::Bytes_t& nod, std::uint32_t at) { nod[at + 1 + 3] = 0x7F; nod[at + 1 + 4] = 0x00; }},
        {"a road index beyond the roads", [](support::Bytes_t& nod, std::uint32_t at) { nod[at + 1 + 9] = 200; }},
        {"32 nodes running past the section",
         [](support::Bytes_t& nod, std::uint32_t at) {
             nod[at + 1 + 1] = static_cast<std::uint8_t>(nod[at + 1 + 1] | 0xE0);
             nod[at + 1 + 2] = static_cast<std::uint8_t>(nod[at + 1 + 2] | 0x03);
         }},
        {"a node of the record before its start", [](support::Bytes_t& nod, std::uint32_t at) { nod[at + 1 + 3] = 0xFF; nod[at + 1 + 4] = 0xFF; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TeeMap_t t(c.patch);
        MDB_restr_type r;
        EXPECT_EQ(MDB_BAD_DATA, t.First(&r));
    }
    // A count of records larger than what follows: the first reads, the next ones fail.
    TeeMap_t t([](support::Bytes_t& nod, std::uint32_t at) { nod[at] = 200; });
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = t.Node(1);
    ASSERT_EQ(MDB_OK, MDB_node_read(&t.slot, &n, &q));
    MDB_restr_iter_type it;
    MDB_restr_type r;
    int st = MDB_restr_first(&t.slot, t.restrAt, &q, &it, &r);
    int reads = 0;
    while (st == MDB_OK && reads < 300) {
        ++reads;
        st = MDB_restr_next(&t.slot, &it, &r);
    }
    EXPECT_NE(MDB_NOT_FOUND, st);
    EXPECT_LT(reads, 200);
}

// The avoidance cost of the link from junction 0 to junction 1 (west to east on road 0).
TEST(RouteGraph, AvoidedStretchesAndEveryAvoidedArea)
{
    TeeMap_t t;
    const std::int32_t a = t.Node(0);
    const std::uint32_t ua = static_cast<std::uint32_t>(a), b = static_cast<std::uint32_t>(t.Node(1)),
                        c = static_cast<std::uint32_t>(t.Node(2));
    MDB_link_type link;
    ASSERT_EQ(MDB_OK, MDB_link_between(nullptr, &t.slot, a, static_cast<std::int32_t>(b), -1, &link));
    MDB_node_type na;
    MDB_node_query_type qa;
    qa.id = a;
    ASSERT_EQ(MDB_OK, MDB_node_read(&t.slot, &na, &qa));
    // Semicircle boxes around map-unit coordinates.
    const auto box = [](std::int32_t n, std::int32_t e, std::int32_t s, std::int32_t w) {
        return MDB_box_type{n * 256, e * 256, s * 256, w * 256};
    };
    const MDB_box_type far = box(1000100, 500100, 1000090, 500090);
    const MDB_box_type aroundTarget = box(1000001, 500021, 999999, 500019);  // only node 1 inside
    const MDB_box_type across = box(1000005, 500011, 999995, 500009);     // the segment crosses it
    const MDB_box_type aroundNode = box(1000001, 500001, 999999, 499999);
    const std::uint32_t none = 0xFFFFFFFFu;
    const struct {
        const char* label;
        std::vector<MDB_avoid_link_type> links;
        std::vector<MDB_box_type> areas;
        std::int32_t areaPenalty;
        std::uint8_t fastest;
        std::int32_t expect;
    } cases[] = {
        {"nothing avoided", {}, {}, 100, 1, 0},
        {"the whole road", {{t.slot.map_id, link.road, none, none, 30, 0}}, {}, 100, 1, 30},
        {"the link by its two nodes", {{t.slot.map_id, link.road, b, ua, 30, 0}}, {}, 100, 1, 30},
        {"another link of the road", {{t.slot.map_id, link.road, b, c, 30, 0}}, {}, 100, 1, 0},
        {"the links at one node", {{t.slot.map_id, link.road, none, b, 40, 0}}, {}, 100, 1, 40},
        {"a length without a first node covers nothing", {{t.slot.map_id, link.road, none, none, 30, 600}}, {}, 100, 1, 0},
        {"another map", {{t.slot.map_id + 1, link.road, none, none, 30, 0}}, {}, 100, 1, 0},
        {"a closed stretch", {{t.slot.map_id, link.road, none, none, MDB_CLOSED, 0}}, {aroundNode}, 100, 1, -1},
        {"the node in an area", {}, {aroundNode}, 100, 1, 100},
        {"only the target in the second area", {}, {far, aroundTarget}, 100, 1, 100},
        {"the segment across the second area", {}, {far, across}, 100, 1, 100},
        {"the segment across the third area", {}, {far, far, across}, 100, 1, 100},
        {"no area touched", {}, {far}, 100, 1, 0},
        {"a closed area", {}, {far, across}, MDB_CLOSED, 1, -1},
        {"distance mode: times the estimate speed", {}, {aroundNode}, 10, 0, 10 * 25},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        MDB_rte_cfg_type cfg;
        cfg.fastest = k.fastest;
        cfg.estimate_speed = 25;
        cfg.avoided_links = k.links;
        cfg.avoided_link_count = static_cast<std::uint16_t>(k.links.size());
        cfg.avoided_areas = k.areas;
        cfg.avoided_area_count = static_cast<std::uint16_t>(k.areas.size());
        cfg.avoided_area_penalty = k.areaPenalty;
        MDB_route_ctx_type ctx;
        ASSERT_EQ(MDB_OK, MDB_route_cost_setup(&ctx, &cfg, 0x80000000u));
        // The target's position is estimated far off: the exact one is read from the graph.
        const MDB_position_type estimate{na.pos.lat + 100000, na.pos.lon - 100000};
        EXPECT_EQ(k.expect, MDB_link_avoid_cost(&ctx, &t.slot, a, &link, &na.pos, &estimate, 0));
    }
}

TEST(RouteGraph, SegmentAgainstBox)
{
    const MDB_box_type box{100, 100, 0, 0};
    const struct {
        MDB_position_type p, q;
        bool hits, ends;
    } rows[] = {
        {{50, 50}, {500, 500}, true, true},     // one end inside
        {{-50, 50}, {150, 50}, true, false},    // through, north to south
        {{50, -50}, {50, 150}, true, false},    // through, west to east
        {{-50, -40}, {40, 150}, true, false},   // across a corner
        {{200, 0}, {200, 100}, false, false},   // beside it
        {{100, -10}, {100, 0}, true, true},     // ending on the corner
    };
    for (const auto& r : rows) {
        bool ends = false;
        EXPECT_EQ(r.hits, MDB_segment_hits_box(&r.p, &r.q, &box, &ends)) << r.p.lat << "," << r.p.lon;
        EXPECT_EQ(r.ends, ends);
    }
}

// A result block is written only when it fits, and the finishing pass fills no more map-change
// items than were reserved: both answer 2 and leave the bytes behind their room alone.
TEST(RouteResult, NeverWritesPastItsRoom)
{
    MDB_rte_map_type one, two;
    one.map_id = 1;
    two.map_id = 2;
    two.family = 1;  // each crossing takes an item
    std::vector<MDB_route_leg_type> legs(5);
    for (std::size_t i = 0; i < legs.size(); ++i) {
        legs[i].slot = i < 2 || i == 4 ? &one : &two;  // crossings after 1 and after 3
        legs[i].node = static_cast<std::uint32_t>(i);
        legs[i].length = 10;
    }
    const std::size_t need = sizeof(MDB_route_result_type) + 2 * sizeof(MDB_map_change_type) + 5 * sizeof(MDB_route_node_rec_type);
    // The finishing pass gives each crossing a record of its own: two more.
    const std::size_t finished = need + 2 * sizeof(MDB_route_node_rec_type);
    std::vector<std::uint8_t> area(finished + 64, 0xEE);
    for (std::size_t room : {need - 1, need - 32, sizeof(MDB_route_result_type)}) {
        std::fill(area.begin(), area.end(), 0xEE);
        EXPECT_EQ(MDB_NO_ROOM, MDB_route_result_write(area.data(), room, legs.data(), 5, 50, 0, 0)) << room;
        for (std::size_t i = room; i < area.size(); ++i) ASSERT_EQ(0xEE, area[i]) << room;
    }
    auto* result = reinterpret_cast<MDB_route_result_type*>(area.data());
    const auto fresh = [&] {
        std::fill(area.begin(), area.end(), 0xEE);
        ASSERT_EQ(MDB_OK, MDB_route_result_write(area.data(), need, legs.data(), 5, 50, 0, 0));
    };
    const MDB_rte_map_type* slots[] = {&one, &two};
    fresh();
    EXPECT_EQ(2, result->item_count);
    EXPECT_EQ(need, MDB_route_result_size(result));
    MDB_road_pos_type start;
    start.map_id = 1;
    start.node_a = 0;
    EXPECT_EQ(MDB_NO_ROOM, MDB_finish_route(result, finished - 1, &start, nullptr, slots, 2));
    for (std::size_t i = finished - 1; i < area.size(); ++i) ASSERT_EQ(0xEE, area[i]);
    fresh();
    ASSERT_EQ(MDB_OK, MDB_finish_route(result, finished, &start, nullptr, slots, 2));
    EXPECT_EQ(7u, result->rec_count);
    const MDB_map_change_type* items = MDB_route_result_items(result, finished);
    ASSERT_NE(nullptr, items);
    for (std::size_t i = finished; i < area.size(); ++i) ASSERT_EQ(0xEE, area[i]);
    // A result whose header reserved fewer items than it crosses maps: 2, nothing written past.
    fresh();
    result->item_count = 1;
    EXPECT_EQ(MDB_NO_ROOM, MDB_finish_route(result, need, &start, nullptr, slots, 2));
    for (std::size_t i = need; i < area.size(); ++i) ASSERT_EQ(0xEE, area[i]);
    // Offsets that point outside the block are refused.
    fresh();
    result->recs_offset = static_cast<std::uint32_t>(need);
    EXPECT_EQ(nullptr, MDB_route_result_recs(result, need));
    EXPECT_EQ(MDB_NO_ROOM, MDB_finish_route(result, need, &start, nullptr, slots, 2));
    // The first record must be one of the start's nodes.
    fresh();
    start.node_a = 7;
    EXPECT_EQ(MDB_BAD_DATA, MDB_finish_route(result, finished, &start, nullptr, slots, 2));
}

// A result over the legs given (lengths, leaving roads, direction bits and turn angles), its
// records' manoeuvre bytes set as given, finished with the slots given (none: no codes are
// worked out, only the passes over them run), the map of bridge (a map id, 0 none) as the
// bridge map.
struct FinishedCodes_t {
    std::vector<std::uint8_t> area;
    MDB_route_node_rec_type* recs = nullptr;
    int status = MDB_OK;
};
FinishedCodes_t FinishWithCodes(std::vector<MDB_route_leg_type> legs, const std::vector<std::uint8_t>& codes,
                                const MDB_rte_map_type* slot, std::uint32_t bridge = 0)
{
    FinishedCodes_t f;
    f.area.assign(sizeof(MDB_route_result_type) + legs.size() * sizeof(MDB_route_node_rec_type), 0);
    EXPECT_EQ(MDB_OK, MDB_route_result_write(f.area.data(), f.area.size(), legs.data(), static_cast<std::uint32_t>(legs.size()),
                                             100, 0, 0));
    auto* result = reinterpret_cast<MDB_route_result_type*>(f.area.data());
    f.recs = const_cast<MDB_route_node_rec_type*>(MDB_route_result_recs(result, f.area.size()));
    for (std::size_t i = 0; i < codes.size(); ++i) f.recs[i].maneuver = codes[i];
    MDB_road_pos_type start;
    start.map_id = legs[0].slot->map_id;
    start.node_a = static_cast<std::int32_t>(legs[0].node);
    f.status = MDB_finish_route(result, f.area.size(), &start, nullptr, slot ? &slot : nullptr, slot ? 1 : 0, nullptr, nullptr,
                                bridge);
    return f;
}

// The route leg from junction `from` to junction `to` of a one-map network: its node, road and
// direction bit as the map's link between them has them.
MDB_route_leg_type LegBetween(RouteMaps_t& maps, std::uint32_t from, std::uint32_t to, std::uint32_t length,
                              std::uint8_t turn = 0)
{
    std::size_t m = 0;
    std::int32_t a = -1, b = -1;
    EXPECT_TRUE(maps.NodeOf(from, &m, &a) && maps.NodeOf(to, &m, &b));
    MDB_route_leg_type l;
    l.slot = &maps.Map(0).slot;
    l.node = static_cast<std::uint32_t>(a);
    l.length = length;
    l.turn = turn;
    MDB_link_type link;
    EXPECT_EQ(MDB_OK, MDB_link_between(nullptr, l.slot, a, b, -1, &link));
    l.road = link.road;
    l.direction = (link.flags & MDB_LINK_DIRECTION) != 0;
    return l;
}

// The last leg of a route, at junction j.
MDB_route_leg_type LastLeg(RouteMaps_t& maps, std::uint32_t j)
{
    std::size_t m = 0;
    std::int32_t id = -1;
    EXPECT_TRUE(maps.NodeOf(j, &m, &id));
    MDB_route_leg_type l;
    l.slot = &maps.Map(0).slot;
    l.node = static_cast<std::uint32_t>(id);
    return l;
}

// A keep code shortly before a turn to its own side is dropped: within 60 m walked back (the
// record's own length included), over records without a code, up to any other code. Worked
// out by hand from the records' lengths.
TEST(RouteResult, KeepCodesBeforeATurnToTheSameSideGo)
{
    MDB_rte_map_type map;
    map.map_id = 1;
    const struct {
        const char* label;
        std::vector<std::uint32_t> lengths;
        std::vector<std::uint8_t> codes, expect;
    } rows[] = {
        {"keep right 40 m before a right turn", {100, 40, 100, 0}, {0, 25, 2, 0}, {0, 0, 2, 0}},
        {"with its marks", {100, 40, 100, 0}, {0, 25 | 0x40, 2, 0}, {0, 0, 2, 0}},
        {"keep right 70 m before it stays", {100, 70, 100, 0}, {0, 25, 2, 0}, {0, 25, 2, 0}},
        {"keep left before a right turn stays", {100, 40, 100, 0}, {0, 24, 2, 0}, {0, 24, 2, 0}},
        {"keep left before a left turn, over a record without a code", {20, 30, 100, 0}, {24, 0, 6, 0}, {0, 0, 6, 0}},
        {"the lengths walked pass 60 m", {40, 30, 100, 0}, {24, 0, 6, 0}, {24, 0, 6, 0}},
        {"another code between ends the walk", {10, 10, 100, 0}, {25, 3, 2, 0}, {25, 3, 2, 0}},
        {"a sharp right is no right turn", {100, 40, 100, 0}, {0, 25, 3, 0}, {0, 25, 3, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<MDB_route_leg_type> legs(row.lengths.size());
        for (std::size_t i = 0; i < legs.size(); ++i) {
            legs[i].slot = &map;
            legs[i].node = static_cast<std::uint32_t>(i);
            legs[i].length = row.lengths[i];
        }
        const FinishedCodes_t f = FinishWithCodes(legs, row.codes, nullptr);
        ASSERT_EQ(MDB_OK, f.status);
        for (std::size_t i = 0; i < legs.size(); ++i) EXPECT_EQ(row.expect[i], f.recs[i].maneuver) << "record " << i;
    }
}

// In the bridge map a turn from or onto a major road is a bridge turn: from class 6 marked
// 0x40, from or onto class 5 plain; turns between minor roads, slight turns and the same turns
// in a map that is not the bridge keep their codes.
TEST(RouteResult, TurnsOfMajorRoadsInTheBridgeMapAreBridgeTurns)
{
    // Four roads meet at junction 0: to 1 class 6, to 2 class 5, to 3 class 2, to 4 class 1.
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 399960}, {2300040, 400000}, {2300000, 400040}, {2299960, 400000}};
    const std::uint8_t classes[] = {6, 5, 2, 1};
    for (std::uint32_t k = 0; k < 4; ++k) {
        RnRoad_t road;
        road.junctions = {k + 1, 0};
        road.roadClass = classes[k];
        net.roads.push_back(road);
    }
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const struct {
        const char* label;
        std::uint32_t from, to;  // junctions the route comes from and goes to through junction 0
        std::uint8_t code, expect;
        bool bridge;
    } rows[] = {
        {"off class 6", 1, 3, 2, MDB_MAN_BRIDGE_TURN | 0x40, true},
        {"off class 5", 2, 3, 6, MDB_MAN_BRIDGE_TURN, true},
        {"onto class 5", 4, 2, 3, MDB_MAN_BRIDGE_TURN, true},
        {"sharp left onto class 6 from class 1", 4, 1, 5, MDB_MAN_BRIDGE_TURN, true},
        {"between minor roads", 4, 3, 2, 2, true},
        {"a slight turn", 1, 3, 1, 1, true},
        {"not the bridge map", 1, 3, 2, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::vector<MDB_route_leg_type> legs = {LegBetween(maps, row.from, 0, 100), LegBetween(maps, 0, row.to, 100),
                                                      LastLeg(maps, row.to)};
        const std::uint32_t bridge = row.bridge ? slot->map_id : 0;
        const FinishedCodes_t f = FinishWithCodes(legs, {0, row.code, 0}, slot, bridge);
        ASSERT_EQ(MDB_OK, f.status);
        EXPECT_EQ(row.expect, f.recs[1].maneuver);
    }
}

// Two left turns (under right-hand traffic) within 30 m that turn the route round onto a
// one-way are one turn back at the first node, marked 0x20: the second says nothing. A two-way
// road, a longer gap or turns that do not add up to about half a circle keep both.
TEST(RouteResult, CloseTurnsRoundOntoAOneWayAreOneTurnBack)
{
    // 0 - 1 - 2 two-way west to east; 1 -> 3 one-way to the north; 1 - 4 two-way to the south.
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2300040, 400040}, {2299960, 400040}};
    RnRoad_t main, oneWay, twoWay;
    main.junctions = {0, 1, 2};
    oneWay.junctions = {1, 3};
    oneWay.oneWay = true;
    twoWay.junctions = {1, 4};
    net.roads = {main, oneWay, twoWay};
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const struct {
        const char* label;
        std::uint32_t leaveTo;  // the second turn's node (1) leaves towards it
        std::uint32_t gap;
        std::uint8_t first, second;
        std::uint8_t expectFirst, expectSecond;
    } rows[] = {
        {"onto the one-way", 3, 20, 60, 64, 0x20 | 4, 0},
        {"onto a two-way road", 4, 20, 60, 64, 6, 6},
        {"40 m apart", 3, 40, 60, 64, 6, 6},
        {"half a circle less a quarter", 3, 20, 32, 64, 6, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::vector<MDB_route_leg_type> legs = {LegBetween(maps, 0, 1, row.gap, row.first),
                                                      LegBetween(maps, 1, row.leaveTo, 50, row.second), LastLeg(maps, row.leaveTo)};
        const FinishedCodes_t f = FinishWithCodes(legs, {6, 6, 0}, slot);
        ASSERT_EQ(MDB_OK, f.status);
        EXPECT_EQ(row.expectFirst, f.recs[0].maneuver);
        EXPECT_EQ(row.expectSecond, f.recs[1].maneuver);
    }
}

// An avoided area that closes the junction of the only way round makes the route impossible;
// with a penalty the route still runs through it.
TEST(RouteGraph, ClosedAreaInTheSearch)
{
    RoadNetwork_t net;
    net.junctions = {{1000000, 500000}, {1000000, 500040}, {1000000, 500080}};
    RnRoad_t road;
    road.junctions = {0, 1, 2};
    net.roads = {road};
    RouteMaps_t maps(net, RnOptions_t{}, false);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    cfg.avoided_areas = {MDB_box_type{1000002 * 256, 500042 * 256, 999998 * 256, 500038 * 256}};
    cfg.avoided_area_count = 1;
    cfg.avoided_area_penalty = MDB_CLOSED;
    EXPECT_EQ(MDB_NOT_FOUND, maps.RouteJunctions(0, 2, &cfg).status);
    cfg.avoided_area_penalty = 10;
    const routetest::RouteRun_t run = maps.RouteJunctions(0, 2, &cfg);
    ASSERT_EQ(MDB_OK, run.status);
    EXPECT_EQ(run.length + 2 * 10 * cfg.estimate_speed, run.cost);  // both links touch the area
}

} // namespace

namespace {

// A classic node section derived by hand from the record layouts: group shift 8, node shift 0,
// 5-byte road entries. Node 0 (offset 0): group delta 0 (group 1, at 256), flags 0x61 (level 1,
// 16-bit offsets, links), offsets lon +16, lat -16; one last entry W 0x8049 (level 1, direction,
// length high bits 1, relative target), target byte 0x10 (node 16), road index 0, length byte
// 0x2C (300 units), heading 0x40. Node 16: flags 0x20, no link list. Group 1: no restriction
// table, bases lon 0x100000 and lat 0x080000 map units, one road (NET 0x123, class 2, level 1,
// speed code 4), no far nodes.
support::Bytes_t ClassicSection(std::uint8_t groupLatHigh = 0x08)
{
    support::Bytes_t section = {0x00, 0x61, 0x10, 0x00, 0xF0, 0xFF, 0x49, 0x80, 0x10, 0x00, 0x2C, 0x40};
    section.resize(16, 0);
    const support::Bytes_t node16 = {0x00, 0x20, 0x20, 0x00, 0xF0, 0xFF};
    section.insert(section.end(), node16.begin(), node16.end());
    section.resize(256, 0);
    const support::Bytes_t group = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, groupLatHigh, 0x01, 0x00, 0x23, 0x01, 0x00, 0x12, 0x04};
    section.insert(section.end(), group.begin(), group.end());
    return section;
}

// A map whose NOD holds the classic section; the header gives the section's length as
// sectionLength (all of it by default), the file holding every byte of it in any case.
struct ClassicMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    MDB_rte_map_type slot;
    int opened = MDB_BAD_DATA;
    explicit ClassicMap_t(const support::Bytes_t& section, std::uint32_t sectionLength = 0)
    {
        support::Bytes_t nod = support::SubfileHeader("NOD", 0x7F);
        nod[0x21] = 8;
        support::PutLe(nod, 0x23, 5, 2);
        nod.resize(0x80, 0);
        nod.insert(nod.end(), section.begin(), section.end());
        support::PutLe(nod, 0x15, 0x80, 4);
        support::PutLe(nod, 0x19, sectionLength ? sectionLength : static_cast<std::uint32_t>(section.size()), 4);
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = 0x080000;
        s.lon = 0x100000;
        d.subdivs.push_back(s);
        d.raw["NOD"] = nod;
        support::BuildMap(d).InstallInto(*image);
        opened = MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
        if (opened == MDB_OK) opened = MDB_open_route_map(&map, &slot, false, false);
    }
    ~ClassicMap_t() { MDB_close_map(&map); }
};

TEST(RouteGraph, HandDerivedClassicNodeGroup)
{
    ClassicMap_t m(ClassicSection());
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_map_type& map = m.map;
    MDB_rte_map_type& slot = m.slot;
    EXPECT_TRUE(MDB_nod_classic(&map));
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = 0;
    ASSERT_EQ(MDB_OK, MDB_node_read(&slot, &n, &q));
    EXPECT_EQ((0x100000 + 16) << 8, n.pos.lon);
    EXPECT_EQ((0x080000 - 16) << 8, n.pos.lat);
    EXPECT_EQ(1, q.group.index);
    EXPECT_EQ(1, q.level);
    MDB_link_type links[4];
    int count = 0;
    ASSERT_EQ(MDB_OK, MDB_node_links_read(&slot, 0, links, 4, &count));
    ASSERT_EQ(1, count);
    EXPECT_EQ(16u, links[0].target);
    EXPECT_EQ(0x123u, links[0].road);
    EXPECT_EQ(716u, links[0].length);  // 300 x 256 semicircles
    EXPECT_EQ(0x40, links[0].heading);
    EXPECT_EQ(255, links[0].straightness);
    EXPECT_EQ(MDB_LINK_DIRECTION, links[0].flags & (MDB_LINK_DIRECTION | MDB_LINK_ONEWAY_MASK));
    EXPECT_EQ(1, static_cast<int>((links[0].flags >> MDB_LINK_LEVEL_SHIFT) & 7));
    EXPECT_EQ(2, MDB_link_class(links[0]));
    EXPECT_EQ(1, MDB_link_road_level(links[0]));
    EXPECT_EQ(4, links[0].class_byte & MDB_CLASS_SPEED_MASK);
    // Node 16 has no link list; an id beyond the section is bad data.
    ASSERT_EQ(MDB_OK, MDB_node_links_read(&slot, 16, links, 4, &count));
    EXPECT_EQ(0, count);
    q.id = 100000;
    EXPECT_EQ(MDB_BAD_DATA, MDB_node_read(&slot, &n, &q));
}

// The group's latitude base is a 23-bit signed value: bit 22 set gives a southern base.
TEST(RouteGraph, ClassicGroupBaseBelowTheEquator)
{
    ClassicMap_t m(ClassicSection(0x48));  // 0x480000: bit 22 set
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_group_type g;
    ASSERT_EQ(MDB_OK, MDB_group_read(&m.slot, 1, &g));
    EXPECT_EQ((0x080000 - 0x400000) * 256, g.lat);
    EXPECT_EQ(0x100000 * 256, g.lon);
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = 0;
    ASSERT_EQ(MDB_OK, MDB_node_read(&m.slot, &n, &q));
    EXPECT_EQ((0x080000 - 0x400000 - 16) * 256, n.pos.lat);
}

// Reads stop at the end the header gives the classic section, though the file goes on: each
// failure names the record and the offset where it ran short.
TEST(RouteGraph, ClassicReadsStopAtTheSectionsEnd)
{
    struct Case_t {
        const char* name;
        std::uint32_t length;  // of the section, as the header gives it
        std::int32_t node;
        const char* what;
        std::uint64_t offset;  // in NOD
    } cases[] = {
        {"group past the section", 20, 0, "NOD classic group: past the section", 0x80 + 256},
        {"node position cut", 19, 16, "NOD classic node: position", 0x80 + 18},
        {"node past the section", 16, 16, "NOD classic node: past the section", 0x80 + 16},
        {"group's road table cut", 256 + 12, 0, "NOD classic group", 0x80 + 256 + 9},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicMap_t m(ClassicSection(), c.length);
        ASSERT_EQ(MDB_OK, m.opened);
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = c.node;
        MDB_failure_clear();
        EXPECT_EQ(MDB_BAD_DATA, MDB_node_read(&m.slot, &n, &q));
        ASSERT_NE(nullptr, MDB_last_failure().what);
        EXPECT_STREQ(c.what, MDB_last_failure().what);
        EXPECT_EQ(c.offset, MDB_last_failure().offset);
    }
}

} // namespace

namespace {

// Slots from opened maps, and the map table of a search context: a map entered twice keeps its
// number, a full table or node ids beyond id_bits refuse a map, and a failed slot fill leaves
// the slot as it was.
TEST(RouteGraph, SlotsAndTheMapTable)
{
    RoadNetwork_t net = Tee();
    RnOptions_t cut;
    cut.columns = 2;
    RouteMaps_t maps(net, cut, false);
    ASSERT_EQ(2u, maps.Count());
    MDB_rte_map_type& a = maps.Map(0).slot;
    MDB_rte_map_type& b = maps.Map(1).slot;
    EXPECT_EQ(maps.Map(0).map.map_id, a.map_id);
    EXPECT_STREQ(maps.Planned()[0].name.c_str(), a.name);
    EXPECT_NE(a.map_id, b.map_id);
    MDB_rte_map_type copy;
    MDB_rte_map_copy(&copy, &a);
    EXPECT_EQ(a.map, copy.map);
    EXPECT_EQ(a.map_id, copy.map_id);

    // A map without routing data: the slot stays as it was.
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    d.subdivs.push_back(support::MapSubdiv_t{});
    auto image = std::make_shared<support::MemImage_t>(64);
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type plain;
    ASSERT_EQ(MDB_OK, MDB_open_map(&plain, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    MDB_rte_map_type kept = a;
    EXPECT_EQ(MDB_BAD_DATA, MDB_open_route_map(&plain, &kept, false, false));
    EXPECT_EQ(a.map_id, kept.map_id);
    EXPECT_EQ(a.map, kept.map);
    MDB_close_map(&plain);

    MDB_rte_map_type* table[2];
    MDB_search_ctx_type ctx;
    ctx.maps = table;
    ctx.max_maps = 2;
    std::uint16_t n = 99;
    ASSERT_EQ(MDB_OK, MDB_route_add_map(&ctx, &a, &n));
    EXPECT_EQ(0, n);
    ASSERT_EQ(MDB_OK, MDB_route_add_map(&ctx, &copy, &n));
    EXPECT_EQ(0, n) << "the same map id keeps its number";
    ASSERT_EQ(MDB_OK, MDB_route_add_map(&ctx, &b, &n));
    EXPECT_EQ(1, n);
    EXPECT_EQ(&b, MDB_route_map_get(&ctx, 1));
    EXPECT_EQ(nullptr, MDB_route_map_get(&ctx, 2));
    EXPECT_EQ(&b, MDB_route_map_find(&ctx, b.map_id));
    MDB_rte_map_type other = b;
    other.map_id += 100;
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_add_map(&ctx, &other, &n)) << "the table is full";
    // Node ids that do not fit in id_bits.
    MDB_search_ctx_type narrow;
    narrow.maps = table;
    narrow.max_maps = 2;
    narrow.id_bits = 4;
    EXPECT_EQ(MDB_BAD_DATA, MDB_route_add_map(&narrow, &a, &n));
}

} // namespace
