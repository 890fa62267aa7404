// The finishing pass's steps over hand-made result blocks: map changes with their kinds, the
// records doubled and split around them, headings and the turn angles at the route's ends, and
// the restriction marks and sign entries along a stretch of road.

#include "MDB_RouteMaps.h"

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteFinishSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using routetest::LegAt;
using routetest::RouteMaps_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

constexpr std::uint32_t kNone = MDB_ROUTE_NO_NODE;

// A result of one leg per map id given (nodes 100, 101, ...; 100 m and 10 s each; a road of its
// own, none before a change of map), finished over slots without maps (no codes are worked out
// but those of the map changes) with the families given per map id and the bridge map's id.
struct Finished_t {
    std::vector<std::uint8_t> area;
    MDB_route_result_type* result = nullptr;
    const MDB_route_node_rec_type* recs = nullptr;
    int status = MDB_OK;
};
Finished_t FinishMaps(const std::vector<std::uint32_t>& maps, const std::map<std::uint32_t, std::uint16_t>& families,
                      std::uint32_t bridge, std::int32_t meeting)
{
    std::map<std::uint32_t, MDB_rte_map_type> slots;
    for (const auto& [id, family] : families) {
        slots[id].map_id = id;
        slots[id].family = family;
    }
    std::vector<const MDB_rte_map_type*> table;
    for (const auto& [id, slot] : slots) table.push_back(&slot);
    std::vector<MDB_route_leg_type> legs(maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        legs[i].slot = &slots.at(maps[i]);
        legs[i].node = static_cast<std::uint32_t>(100 + i);
        legs[i].road = i + 1 < maps.size() && maps[i + 1] != maps[i] ? MDB_ROUTE_NO_ROAD : static_cast<std::uint32_t>(500 + i);
        legs[i].length = 100;
        legs[i].time = 10;
    }
    Finished_t f;
    f.area.assign(sizeof(MDB_route_result_type) + 8 * sizeof(MDB_map_change_type) + (maps.size() + 8) * sizeof(MDB_route_node_rec_type), 0);
    EXPECT_EQ(MDB_OK, MDB_route_result_write(f.area.data(), f.area.size(), legs.data(), static_cast<std::uint32_t>(legs.size()), 100,
                                             0, 0, bridge));
    f.result = reinterpret_cast<MDB_route_result_type*>(f.area.data());
    MDB_road_pos_type start;
    start.map_id = maps[0];
    start.node_a = 100;
    f.status = MDB_finish_route(f.result, f.area.size(), &start, nullptr, table.data(), static_cast<int>(table.size()), nullptr,
                                nullptr, bridge, meeting);
    f.recs = MDB_route_result_recs(f.result, f.area.size());
    return f;
}

// Worked out by hand from the rules of the pass: code 20 (0x14) on the last record before a
// change and 21 (0x15) on the first after it, the kind in bits 5 to 7; a change with a kind
// takes an item and is split into a record of its own (node 0xFFFFFF) that carries the leg
// across; a record alone in its map is doubled, the first copy of no length.
TEST(RouteFinish, MapChangesTheirKindsAndCrossingRecords)
{
    const struct {
        const char* label;
        std::vector<std::uint32_t> maps;
        std::map<std::uint32_t, std::uint16_t> families;
        std::uint32_t bridge;
        std::int32_t meeting;
        std::uint16_t items;
        std::vector<std::uint8_t> maneuvers;
        std::vector<std::uint32_t> nodes, lengths;
    } rows[] = {
        {"one family", {1, 1, 2, 2}, {{1, 0}, {2, 0}}, 0, 103, 0,
         {0, 0x14, 0x15, 0}, {100, 101, 102, 103}, {100, 100, 100, 100}},
        {"another family before the meeting node", {1, 1, 2, 2}, {{1, 0}, {2, 1}}, 0, 103, 1,
         {0, 0x74, 0x75, 0, 0}, {100, 101, kNone, 102, 103}, {100, 0, 100, 100, 100}},
        {"another family after the meeting node", {1, 1, 2, 2}, {{1, 0}, {2, 1}}, 0, 100, 1,
         {0, 0, 0x94, 0x95, 0}, {100, 101, kNone, 102, 103}, {100, 100, 0, 100, 100}},
        {"into the bridge map and out of it", {1, 1, 9, 9, 2, 2}, {{1, 0}, {2, 0}, {9, 0}}, 9, -1, 2,
         {0, 0x34, 0x35, 0, 0, 0x54, 0x55, 0}, {100, 101, kNone, 102, 103, kNone, 104, 105},
         {100, 0, 100, 100, 100, 0, 100, 100}},
        {"alone in a map of the same family", {1, 1, 2, 3, 3}, {{1, 0}, {2, 0}, {3, 0}}, 0, -1, 0,
         {0, 0x14, 0x15, 0x14, 0x15, 0}, {100, 101, 102, 102, 103, 104}, {100, 100, 0, 100, 100, 100}},
        {"alone in a map of another family", {1, 1, 2, 3, 3}, {{1, 0}, {2, 1}, {3, 0}}, 0, -1, 2,
         {0, 0x74, 0x75, 0, 0x74, 0x75, 0, 0}, {100, 101, kNone, 102, 102, kNone, 103, 104},
         {100, 0, 100, 0, 0, 100, 100, 100}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const Finished_t f = FinishMaps(row.maps, row.families, row.bridge, row.meeting);
        ASSERT_EQ(MDB_OK, f.status);
        ASSERT_NE(nullptr, f.recs);
        EXPECT_EQ(row.items, f.result->item_count);
        EXPECT_EQ(row.items == 0, MDB_route_result_items(f.result, f.area.size()) == nullptr);
        ASSERT_EQ(row.maneuvers.size(), f.result->rec_count);
        std::uint64_t metres = 0;
        for (std::uint32_t i = 0; i < f.result->rec_count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(row.maneuvers[i], f.recs[i].maneuver);
            EXPECT_EQ(row.nodes[i], MDB_route_rec_node(f.recs[i]));
            EXPECT_EQ(row.lengths[i], f.recs[i].length);
            metres += f.recs[i].length;
        }
        // Nothing is driven twice nor lost.
        EXPECT_EQ(f.result->length, metres);
    }
}

// A change that needs more items than the header reserved is refused, one that leaves items
// unfilled is bad data; a split without room for its record is refused.
TEST(RouteFinish, MapChangesCheckTheirItemsAndRoom)
{
    MDB_rte_map_type one, two;
    one.map_id = 1;
    two.map_id = 2;
    two.family = 1;
    std::vector<MDB_route_leg_type> legs(3);
    for (std::size_t i = 0; i < legs.size(); ++i) {
        legs[i].slot = i < 2 ? &one : &two;
        legs[i].node = static_cast<std::uint32_t>(i);
        legs[i].length = 10;
    }
    const MDB_rte_map_type* slots[] = {&one, &two};
    const std::size_t need = sizeof(MDB_route_result_type) + sizeof(MDB_map_change_type) + 3 * sizeof(MDB_route_node_rec_type);
    MDB_road_pos_type start;
    start.map_id = 1;
    start.node_a = 0;
    const struct {
        const char* label;
        std::uint16_t items;
        std::size_t room;
        int status;
    } rows[] = {
        {"room for the crossing record", 1, need + sizeof(MDB_route_node_rec_type), MDB_OK},
        {"no room for it", 1, need, MDB_NO_ROOM},
        {"no item reserved", 0, need + sizeof(MDB_route_node_rec_type), MDB_NO_ROOM},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<std::uint8_t> area(need + 64, 0xEE);
        ASSERT_EQ(MDB_OK, MDB_route_result_write(area.data(), need, legs.data(), 3, 30, 0, 0));
        auto* result = reinterpret_cast<MDB_route_result_type*>(area.data());
        ASSERT_EQ(1, result->item_count);
        result->item_count = row.items;
        EXPECT_EQ(row.status, MDB_finish_route(result, row.room, &start, nullptr, slots, 2));
        for (std::size_t i = row.room; i < area.size(); ++i) ASSERT_EQ(0xEE, area[i]) << i;
    }
    // Two maps of one family reserve no item: one given is left unfilled.
    two.family = 0;
    std::vector<std::uint8_t> area(need + 64, 0);
    ASSERT_EQ(MDB_OK, MDB_route_result_write(area.data(), need, legs.data(), 3, 30, 0, 0));
    auto* result = reinterpret_cast<MDB_route_result_type*>(area.data());
    EXPECT_EQ(0, result->item_count);
    result->item_count = 1;
    result->items_offset = sizeof(MDB_route_result_type);
    EXPECT_EQ(MDB_BAD_DATA, MDB_finish_route(result, need, &start, nullptr, slots, 2));
}

// Four roads meet at junction 0 from the west (1), north (2), east (3) and south (4).
RoadNetwork_t Cross()
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 399960}, {2300040, 400000}, {2300000, 400040}, {2299960, 400000}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        RnRoad_t road;
        road.junctions = {k + 1, 0};
        net.roads.push_back(road);
    }
    return net;
}

// A result over the legs given in one map, finished from the first leg's node with room for
// more records.
struct OnMap_t {
    std::vector<std::uint8_t> area;
    MDB_route_result_type* result = nullptr;
    const MDB_route_node_rec_type* recs = nullptr;
    int status = MDB_OK;
};
OnMap_t FinishOnMap(const std::vector<MDB_route_leg_type>& legs, const MDB_rte_map_type* slot, std::size_t more)
{
    OnMap_t f;
    f.area.assign(sizeof(MDB_route_result_type) + (legs.size() + more) * sizeof(MDB_route_node_rec_type), 0);
    f.status = MDB_route_result_write(f.area.data(), f.area.size(), legs.data(), static_cast<std::uint32_t>(legs.size()), 100, 0, 0);
    if (f.status != MDB_OK) return f;
    f.result = reinterpret_cast<MDB_route_result_type*>(f.area.data());
    MDB_road_pos_type start;
    start.map_id = slot->map_id;
    start.node_a = static_cast<std::int32_t>(legs[0].node);
    f.status = MDB_finish_route(f.result, f.area.size(), &start, nullptr, &slot, 1);
    f.recs = MDB_route_result_recs(f.result, f.area.size());
    return f;
}

// A route that starts on a road short of its first node turns there as the way from the start
// says: from the west road through the cross, left to the north, right to the south, straight
// on to the east. A start on the node itself says nothing of how the route came there.
TEST(RouteFinish, TheFirstRecordTurnsAsTheWayFromTheStartSays)
{
    const RoadNetwork_t net = Cross();
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    MDB_road_query_type q;
    q.pos = {(net.junctions[1].lat + net.junctions[0].lat) * 128, (net.junctions[1].lon + net.junctions[0].lon) * 128};
    q.radius = 50;
    MDB_line_work_type work;
    MDB_line_match_type candidate;
    MDB_road_pos_type onRoad, onNode;
    ASSERT_EQ(MDB_OK, MDB_find_road_pos(slot, &q, &work, 0, &candidate, &onRoad));
    std::size_t m = 0;
    std::int32_t centre = -1;
    ASSERT_TRUE(maps.NodeOf(0, &m, &centre));
    ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(slot, centre, &onNode));
    const struct {
        std::uint32_t to;
        int fromRoad, fromNode;  // the first record's code from each start
    } rows[] = {{2, 6, 0}, {4, 2, 0}, {3, 0, 0}};
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "to junction " << row.to);
        std::int32_t node = -1;
        ASSERT_TRUE(maps.NodeOf(row.to, &m, &node));
        MDB_road_pos_type end;
        ASSERT_EQ(MDB_OK, MDB_road_pos_at_node(slot, node, &end));
        const routetest::RouteRun_t fromRoad = maps.Route(0, onRoad, 0, end, &cfg);
        ASSERT_EQ(MDB_OK, fromRoad.status);
        ASSERT_EQ(static_cast<std::uint32_t>(centre), fromRoad.steps.at(0).node);
        EXPECT_EQ(row.fromRoad, fromRoad.steps[0].maneuver & 0x1F);
        const routetest::RouteRun_t fromNode = maps.Route(0, onNode, 0, end, &cfg);
        ASSERT_EQ(MDB_OK, fromNode.status);
        EXPECT_EQ(row.fromNode, fromNode.steps.at(0).maneuver & 0x1F);
    }
}

// The route goes from junction 0 east to junction 3, where it ends. Headings are 1/256 circle
// clockwise from north: the link east leaves at 64. The start comes to junction 0 from a
// position whose heading towards it is given (or lies on it), the end lies beyond junction 3
// to the north (heading 128 towards it) or on it.
TEST(RouteFinish, HeadingsAndTheTurnsAtTheRoutesEnds)
{
    RouteMaps_t maps(Cross(), RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    std::vector<MDB_route_leg_type> legs = {LegAt(maps, 0, 3), LegAt(maps, 3, 3)};
    std::vector<std::uint8_t> area(sizeof(MDB_route_result_type) + 2 * sizeof(MDB_route_node_rec_type));
    ASSERT_EQ(MDB_OK, MDB_route_result_write(area.data(), area.size(), legs.data(), 2, 100, 0, 0));
    auto* result = reinterpret_cast<MDB_route_result_type*>(area.data());
    auto* recs = const_cast<MDB_route_node_rec_type*>(MDB_route_result_recs(result, area.size()));
    std::uint8_t h = 0;
    ASSERT_EQ(MDB_OK, MDB_record_heading(recs, 2, &slot, 1, nullptr, nullptr, 0, true, &h));
    EXPECT_EQ(64, h);
    ASSERT_EQ(MDB_OK, MDB_record_heading(recs, 2, &slot, 1, nullptr, nullptr, 1, false, &h));
    EXPECT_EQ(64, h) << "arriving at junction 3 from the west";
    EXPECT_EQ(MDB_BAD_DATA, MDB_record_heading(recs, 2, &slot, 1, nullptr, nullptr, 2, true, &h));

    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    const std::uint8_t west = 192;
    const struct {
        const char* label;
        std::uint8_t startHeading;
        std::uint32_t startDistance;
        std::uint32_t startFlags;
        const std::uint8_t* configured;
        std::uint32_t endDistance;
        std::uint32_t endFlags;
        std::uint8_t first, last;  // turn angles / 4
    } rows[] = {
        {"from the south, turning right; ending left", 0, 200 * 107, 0, nullptr, 300 * 107, 0, 16, 48},
        {"from the west, straight on; ending on the node", 64, 200 * 107, 0, nullptr, 0, 0, 0, 0},
        {"on the node, a start heading to the west: back", 0, 0, 0, &west, 0, 0, 32, 0},
        {"on the node without a start heading", 0, 0, 0, nullptr, 300 * 107, 0, 0, 48},
        {"moved onto the nodes: their headings count", 0, 0, MDB_RPOS_MOVED, nullptr, 0, MDB_RPOS_MOVED, 16, 48},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        MDB_road_pos_type start, end;
        start.node_a = static_cast<std::int32_t>(legs[0].node);
        start.heading_a = row.startHeading;
        start.dist_a = row.startDistance;
        start.flags = row.startFlags;
        end.node_b = static_cast<std::int32_t>(legs[1].node);
        end.heading_b = 128;
        end.dist_b = row.endDistance;
        end.flags = row.endFlags;
        cfg.start_heading = row.configured;
        // The angles are replaced, the direction bit stays.
        recs[0].rec_flags = static_cast<std::uint8_t>(legs[0].direction ? 0x7F : 0x3F);
        recs[1].rec_flags = 0x3F;
        MDB_route_turn_times(recs, 2, &slot, 1, &start, &end, &cfg);
        EXPECT_EQ(row.first, recs[0].rec_flags & 0x3F);
        EXPECT_EQ(legs[0].direction, (recs[0].rec_flags & 0x40) != 0);
        EXPECT_EQ(row.last, recs[1].rec_flags & 0x3F);
    }
    // A start whose nodes are not the first record's gives no angle.
    MDB_road_pos_type elsewhere;
    elsewhere.node_a = 12345;
    elsewhere.dist_a = 100;
    recs[0].rec_flags = 0x3F;
    MDB_route_turn_times(recs, 2, &slot, 1, &elsewhere, nullptr, &cfg);
    EXPECT_EQ(0, recs[0].rec_flags & 0x3F);
}

// Road 0 runs west to east through junctions 0 to 3 with marks at junction 1's step; road 1
// leaves junction 1 to the north and carries the node link entry of a sign posted on road 0
// for it; roads 2 and 3 (junctions 5 to 7, 8 to 10) carry a mark outside the mask (0x02) and
// one inside it (0x10) at their middle junction.
TEST(RouteFinish, StretchMarksAndSignEntries)
{
    RoadNetwork_t net;
    for (std::int32_t k = 0; k < 4; ++k) net.junctions.push_back({2300000, 400000 + 40 * k});
    net.junctions.push_back({2300040, 400040});
    for (std::int32_t k = 0; k < 3; ++k) net.junctions.push_back({2300400, 400000 + 40 * k});
    for (std::int32_t k = 0; k < 3; ++k) net.junctions.push_back({2300800, 400000 + 40 * k});
    RnRoad_t main, side, other, inside;
    main.junctions = {0, 1, 2, 3};
    main.markedAt = 1;
    main.marks = 0x01;
    side.junctions = {1, 4};
    other.junctions = {5, 6, 7};
    other.markedAt = 1;
    other.marks = 0x02;
    inside.junctions = {8, 9, 10};
    inside.markedAt = 1;
    inside.marks = 0x10;
    net.roads = {main, side, other, inside};
    support::RnSign_t sign;
    sign.road = 0;
    sign.junction = 1;
    sign.exit = 1;
    sign.entries = {{0, "12"}};
    net.signs = {sign};
    RouteMaps_t maps(net, RnOptions_t{}, false);
    MDB_map_type* map = &maps.Map(0).map;
    const auto node = [&maps](std::uint32_t j) {
        std::size_t m = 0;
        std::int32_t id = -1;
        EXPECT_TRUE(maps.NodeOf(j, &m, &id));
        return id;
    };
    const struct {
        const char* label;
        std::uint32_t road, a, b;
        int status;
        std::uint16_t step, nextStep;
        bool first, last, signs;
    } rows[] = {
        {"leaving the marked junction", 0, 1, 2, MDB_OK, 1, 2, true, true, false},
        {"arriving at it", 0, 0, 1, MDB_OK, 0, 1, false, false, false},
        {"leaving it against the road's direction", 0, 2, 1, MDB_OK, 2, 1, true, true, false},
        {"two steps from it", 0, 1, 3, MDB_OK, 1, 3, true, false, false},
        {"two steps towards it against the road", 0, 3, 1, MDB_OK, 3, 1, false, true, false},
        {"a mark outside the mask", 2, 6, 7, MDB_OK, 1, 2, false, false, false},
        {"a mark of the mask", 3, 9, 10, MDB_OK, 1, 2, true, true, false},
        {"the exit road's sign entry", 1, 1, 4, MDB_OK, 0, 1, false, false, true},
        {"a node off the road", 0, 1, 4, MDB_NOT_FOUND, 0, 0, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        MDB_ulnk_hdr_type rec;
        ASSERT_EQ(MDB_OK, MDB_road_get(map, static_cast<std::int32_t>(maps.Planned()[0].roadOffsets[row.road]), &rec));
        MDB_stretch_marks_type marks;
        ASSERT_EQ(row.status, MDB_stretch_marks(map, &rec, node(row.a), node(row.b), 0x11, &marks));
        if (row.status != MDB_OK) continue;
        EXPECT_EQ(row.step, marks.step);
        EXPECT_EQ(row.nextStep, marks.next_step);
        EXPECT_EQ(row.first, marks.first_mark);
        EXPECT_EQ(row.last, marks.last_mark);
        EXPECT_EQ(row.signs, marks.signs);
    }
}

// Junctions 0, 1, 2 and 4 lie on a line from west to east, 3 north of 1. Road A (0-1) has the
// record flag clear; B (1-2), D (2-4) and C (1-3) have it set. Going on without a manoeuvre
// from a road onto one whose flag differs is code 26, bit 6 set when the leaving road's flag is
// clear; a turn keeps its code.
TEST(RouteFinish, RoadFlagChangesWithoutAManoeuvre)
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2300040, 400040}, {2300000, 400120}};
    RnRoad_t a, b, c, d;
    a.junctions = {0, 1};
    b.junctions = {1, 2};
    b.recordFlag = true;
    c.junctions = {1, 3};
    c.recordFlag = true;
    d.junctions = {2, 4};
    d.recordFlag = true;
    net.roads = {a, b, c, d};
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    const struct {
        const char* label;
        std::uint32_t from, via, to;
        std::uint8_t turn;
        bool flagChange;
        std::uint8_t maneuver;  // when it is a flag change
    } rows[] = {
        {"onto a flagged road", 0, 1, 2, 0, true, MDB_MAN_ROAD_FLAG_CHANGE},
        {"off a flagged road", 2, 1, 0, 0, true, MDB_MAN_ROAD_FLAG_CHANGE | 0x40},
        {"between two flagged roads", 1, 2, 4, 0, false, 0},
        {"a turn onto a flagged road", 0, 1, 3, 192, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<MDB_route_leg_type> legs = {LegAt(maps, row.from, row.via), LegAt(maps, row.via, row.to),
                                                LegAt(maps, row.to, row.to)};
        legs[1].turn = row.turn;
        const OnMap_t f = FinishOnMap(legs, slot, 0);
        ASSERT_EQ(MDB_OK, f.status);
        const std::uint8_t m = f.recs[1].maneuver;
        if (row.flagChange) {
            EXPECT_EQ(row.maneuver, m);
        } else {
            EXPECT_NE(MDB_MAN_ROAD_FLAG_CHANGE, m & 0x1F);
            EXPECT_EQ(row.turn != 0, (m & 0x1F) != 0) << int(m);
        }
    }
}

// A record whose leaving link ends short of the next record's node (the record of junction 1
// is missing) gets one for that node: the first keeps the link's length, the new one the rest;
// the seconds are shared without loss; its turn angle is the road's bend there. On roads of
// level 3 and above only ramps (and kind 1) get it. The finishing pass then merges it back:
// the route goes on along its road there without a manoeuvre.
TEST(RouteFinish, APassedNodeGetsItsRecord)
{
    const struct {
        const char* label;
        support::RnPos_t third;  // junction 2 (junction 0 lies west of junction 1)
        std::uint8_t level, lineType;
        bool inserted;
        std::uint8_t bend;  // the turn angle / 4 at junction 1
    } rows[] = {
        {"straight on", {2300000, 400080}, 0, 6, true, 0},
        {"bending left", {2300040, 400040}, 0, 6, true, 48},
        {"bending right", {2299960, 400040}, 2, 6, true, 16},
        {"a road of level 3", {2300000, 400080}, 3, 6, false, 0},
        {"a ramp of level 3", {2300000, 400080}, 3, 9, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        RoadNetwork_t net;
        net.junctions = {{2300000, 400000}, {2300000, 400040}, row.third};
        RnRoad_t road;
        road.junctions = {0, 1, 2};
        road.level = row.level;
        road.lineType = row.lineType;
        net.roads = {road};
        RouteMaps_t maps(net, RnOptions_t{}, false, false, true);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        std::vector<MDB_route_leg_type> legs = {LegAt(maps, 0, 1), LegAt(maps, 2, 2)};
        legs[0].length = 500;
        legs[0].time = 60;
        MDB_link_type link;
        ASSERT_EQ(MDB_OK, MDB_link_by_road(nullptr, slot, static_cast<std::int32_t>(legs[0].node), legs[0].road, legs[0].direction, &link));
        const OnMap_t f = FinishOnMap(legs, slot, 1);
        ASSERT_EQ(MDB_OK, f.status);
        ASSERT_EQ(2u, f.result->rec_count) << "merged back";
        EXPECT_EQ(500u, f.recs[0].length);
        EXPECT_EQ(60u, f.recs[0].time);
        std::vector<std::uint8_t> area(sizeof(MDB_route_result_type) + 3 * sizeof(MDB_route_node_rec_type));
        ASSERT_EQ(MDB_OK, MDB_route_result_write(area.data(), area.size(), legs.data(), 2, 100, 0, 0));
        auto* result = reinterpret_cast<MDB_route_result_type*>(area.data());
        if (row.inserted) EXPECT_EQ(MDB_NO_ROOM, MDB_insert_passed_node(result, area.size() - 1, &slot, 1, nullptr, 0));
        ASSERT_EQ(MDB_OK, MDB_insert_passed_node(result, area.size(), &slot, 1, nullptr, 0));
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(result, area.size());
        if (!row.inserted) {
            EXPECT_EQ(2u, result->rec_count);
            EXPECT_EQ(500u, recs[0].length);
            continue;
        }
        ASSERT_EQ(3u, result->rec_count);
        const MDB_route_leg_type passed = LegAt(maps, 1, 1);
        EXPECT_EQ(passed.node, MDB_route_rec_node(recs[1]));
        EXPECT_EQ(link.length, recs[0].length);
        EXPECT_EQ(500u, recs[0].length + recs[1].length);
        EXPECT_EQ(60u, recs[0].time + recs[1].time);
        EXPECT_GT(recs[1].time, 0u);
        EXPECT_EQ(MDB_route_rec_road(recs[0]), MDB_route_rec_road(recs[1]));
        EXPECT_EQ(recs[0].rec_flags & 0x40, recs[1].rec_flags & 0x40);
        EXPECT_EQ(row.bend, recs[1].rec_flags & 0x3F);
        EXPECT_NEAR(net.junctions[1].lat * 256.0, recs[1].node_lat, 256);
        EXPECT_NEAR(net.junctions[1].lon * 256.0, recs[1].node_lon, 256);
    }
}

// A leg along one road that passes two nodes, the road turning left at the second where a side
// road goes on straight: the first passed node is merged back, the second keeps its record and
// a code. The pass inserts a record before it merges the one before: it needs room for two
// records more than the route holds (with less, the leg keeps its one record); with more room
// the records are the same.
TEST(RouteFinish, PassedNodesTheSameInAnyRoom)
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2300040, 400080}, {2300000, 400120}};
    RnRoad_t road, side;
    road.junctions = {0, 1, 2, 3};
    side.junctions = {2, 4};
    net.roads = {road, side};
    RouteMaps_t maps(net, RnOptions_t{}, false, false, true);
    const MDB_rte_map_type* slot = &maps.Map(0).slot;
    std::vector<MDB_route_leg_type> legs = {LegAt(maps, 0, 1), LegAt(maps, 3, 3)};
    legs[0].length = 300;
    legs[0].time = 30;
    const OnMap_t roomy = FinishOnMap(legs, slot, 8);
    ASSERT_EQ(MDB_OK, roomy.status);
    ASSERT_EQ(3u, roomy.result->rec_count) << "junctions 0, 2 and 3";
    EXPECT_EQ(LegAt(maps, 2, 2).node, MDB_route_rec_node(roomy.recs[1]));
    EXPECT_NE(0, roomy.recs[1].maneuver & 0x1F) << "the road turns off the straight way";
    EXPECT_EQ(300u, roomy.recs[0].length + roomy.recs[1].length);
    for (const std::size_t more : {0u, 1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "room for " << more << " more");
        const OnMap_t f = FinishOnMap(legs, slot, more);
        ASSERT_EQ(MDB_OK, f.status);
        if (more < 2) {
            ASSERT_EQ(2u, f.result->rec_count);
            EXPECT_EQ(300u, f.recs[0].length);
            continue;
        }
        ASSERT_EQ(3u, f.result->rec_count);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(0, std::memcmp(&f.recs[i], &roomy.recs[i], sizeof(MDB_route_node_rec_type))) << "record " << i;
    }
}

// A route from junction 3 over junction 0 to junction 2 (road 0, then road 1 for 500 m in
// 600 s, past junction 1), the first record firstSeconds long, with room for one more record.
struct ThroughJunction0_t {
    std::vector<std::uint8_t> area;
    std::int32_t firstNode = -1;
    MDB_route_result_type* Result() { return reinterpret_cast<MDB_route_result_type*>(area.data()); }
    // The seconds of record 1 that stay with it for its link to junction 1 once junction 1 has
    // its record.
    std::uint32_t KeptSeconds()
    {
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(Result(), area.size());
        EXPECT_EQ(4u, Result()->rec_count) << "junction 1 has its record";
        EXPECT_EQ(600u, recs[1].time + recs[2].time) << "the sum stays";
        return recs[1].time;
    }
};
ThroughJunction0_t ThroughJunction0(RouteMaps_t& maps, std::uint32_t firstSeconds)
{
    std::vector<MDB_route_leg_type> legs = {LegAt(maps, 3, 0), LegAt(maps, 0, 1), LegAt(maps, 2, 2)};
    legs[0].time = firstSeconds;
    legs[1].length = 500;
    legs[1].time = 600;
    ThroughJunction0_t route;
    route.area.assign(sizeof(MDB_route_result_type) + 4 * sizeof(MDB_route_node_rec_type), 0);
    EXPECT_EQ(MDB_OK, MDB_route_result_write(route.area.data(), route.area.size(), legs.data(), 3, 100, 0, 0));
    route.firstNode = static_cast<std::int32_t>(legs[0].node);
    return route;
}

// At a node with restriction records, a class override between the arriving road and the road
// of the record whose leg passes a node gives the leg its class: the record's seconds are
// shared as on a road of that class. Road A comes from the south (junction 3) to junction 0,
// road B runs east from 0 past 1 to 2 (class 0), road C leaves 0 to the north (junction 4). The
// shares are compared with those on a network whose road B has the override's class.
TEST(RouteFinish, APassedNodeSharesTheSecondsByAnOverriddenClass)
{
    const auto network = [](std::uint8_t eastClass, std::uint32_t overrideFrom, bool withOverride) {
        RoadNetwork_t net;
        net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2299960, 400000}, {2300040, 400000}};
        RnRoad_t a, b, c;
        a.junctions = {3, 0};
        b.junctions = {0, 1, 2};
        b.roadClass = eastClass;
        c.junctions = {0, 4};
        net.roads = {a, b, c};
        if (withOverride) {
            net.classTurns.push_back({overrideFrom, 0, 1});
            net.classOf.push_back(4);
        }
        return net;
    };
    // The seconds of record 1 (of 600 on its 500 m to junction 2) that stay with it for its
    // link to junction 1.
    const auto kept = [](const RoadNetwork_t& net) {
        RouteMaps_t maps(net, RnOptions_t{}, false);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        ThroughJunction0_t route = ThroughJunction0(maps, 0);
        const MDB_rte_cfg_type cfg;
        EXPECT_EQ(MDB_OK, MDB_insert_passed_node(route.Result(), route.area.size(), &slot, 1, &cfg, 1));
        return route.KeptSeconds();
    };
    const std::uint32_t own = kept(network(0, 0, false)), asClass4 = kept(network(4, 0, false));
    ASSERT_NE(own, asClass4) << "the fixture tells the classes apart";
    const struct {
        const char* label;
        std::uint32_t from;  // the road the override is from
        bool overridden;
    } rows[] = {
        {"from the arriving road", 0, true},
        {"from another road", 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.overridden ? asClass4 : own, kept(network(0, row.from, true)));
    }
}

// The same share through the whole finishing pass, with the override under a time window: its
// condition is tested at the seconds the route has taken to the override's node (those of
// every record before it), not at the departure. Road A comes from the south (junction 3) to
// junction 0 in 40 minutes (2400 s); road B leaves 0 east and turns north at junction 1 (to 2),
// where road D goes on east (to 5), so the record of the passed junction 1 keeps its turn. A
// time condition is tested a quarter of an hour before and after the time the route reaches
// its node: leaving at 08:00 it reaches junction 0 at 08:40 and the window, 08:20 to 08:28,
// holds at 08:25.
TEST(RouteFinish, ATimedOverrideIsTestedWhenTheRouteReachesItsNode)
{
    const auto network = [](std::uint8_t eastClass, bool withOverride) {
        RoadNetwork_t net;
        net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300040, 400040},
                         {2299960, 400000}, {2300040, 400000}, {2300000, 400080}};
        RnRoad_t a, b, c, d;
        a.junctions = {3, 0};
        b.junctions = {0, 1, 2};
        b.roadClass = eastClass;
        c.junctions = {0, 4};
        d.junctions = {1, 5};
        net.roads = {a, b, c, d};
        if (withOverride) {
            net.classTurns.push_back({0, 0, 1});
            net.classOf.push_back(4);
            // 08:20 to 08:28.
            net.banTimes.push_back({support::RnTimeCond_t{0, 0, 0, 500, 508}});
        }
        return net;
    };
    // The seconds of record 1 (of 600 on its 500 m to junction 2) that stay with it for its
    // link to junction 1, leaving at the departure time.
    const auto kept = [](const RoadNetwork_t& net, const MDB_time_type& departure) {
        RouteMaps_t maps(net, RnOptions_t{}, false);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        ThroughJunction0_t route = ThroughJunction0(maps, 2400);
        const MDB_date_type date;
        MDB_rte_cfg_type cfg;
        cfg.departure_date = &date;
        cfg.departure_time = &departure;
        cfg.ignore_time_conditions = 0;
        MDB_road_pos_type start;
        start.map_id = slot->map_id;
        start.node_a = route.firstNode;
        EXPECT_EQ(MDB_OK, MDB_finish_route(route.Result(), route.area.size(), &start, nullptr, &slot, 1, &cfg));
        return route.KeptSeconds();
    };
    const MDB_time_type eight{8, 0};
    const std::uint32_t own = kept(network(0, false), eight), asClass4 = kept(network(4, false), eight);
    ASSERT_NE(own, asClass4) << "the fixture tells the classes apart";
    const struct {
        const char* label;
        MDB_time_type departure;
        bool overridden;
    } rows[] = {
        {"reaching the node at 08:40, the window holding at 08:25", {8, 0}, true},
        {"leaving inside the window, reaching the node at 09:01", {8, 21}, false},
        {"reaching the node at 08:50, the window over by 08:35", {8, 10}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.overridden ? asClass4 : own, kept(network(0, true), row.departure));
    }
}

// The marks of codes 8 and 10 and the revision of the previous record over a short unnamed
// link, on hand-made facts; the expected bytes are worked out by hand from the rules. The
// previous record (its code, 20 m long unless given) leads over the link to this record (100 m).
TEST(RouteFinish, MarksAndTheRevisionOfThePreviousRecord)
{
    MDB_node_desc_type twoRight;  // two exits on the right, one of them a ramp
    twoRight.right = 2;
    twoRight.right_ramps = 1;
    MDB_node_desc_type onlyRamp;  // the ramp is the only way right, none left or ahead
    onlyRamp.right = 1;
    onlyRamp.right_ramps = 1;
    MDB_node_desc_type bothSides = onlyRamp;
    bothSides.left = 1;
    const struct {
        const char* label;
        int code, state;
        std::uint32_t previousLength;
        MDB_node_desc_type desc;
        int arrivingClass, arrivingLevel;
        std::uint8_t turn;
        int expectCode;
        std::uint8_t expectMarks;
    } marks[] = {
        {"onto a ramp right after a turn: no code", 8, 2, 30, {}, 0, 0, 0, 0, 0},
        {"onto a ramp after no code", 8, 0, 30, {}, 0, 0, 0, 8, 0x40},
        {"onto a ramp right after leaving one", 8, 11, 30, {}, 0, 0, 0, 8, 0x40},
        {"onto a ramp 40 m after a turn", 8, 2, 40, {}, 0, 0, 0, 8, 0x40},
        {"an exit beside another on the right, off a major road", 10, 0, 100, twoRight, 5, 0, 0, 10, 0xC0},
        {"the only way right", 10, 0, 100, onlyRamp, 2, 0, 20, 10, 0x40},
        {"a way left too", 10, 0, 100, bothSides, 3, 0, 20, 10, 0},
        {"off a level 2 road of class 4 while turning", 10, 0, 100, bothSides, 4, 2, 100, 10, 0},
        {"off a level 3 road of class 5 while turning", 10, 0, 100, bothSides, 5, 3, 100, 10, 0x80},
    };
    for (const auto& row : marks) {
        SCOPED_TRACE(row.label);
        MDB_rec_node_facts_type here;
        here.described = true;
        here.desc = row.desc;
        here.turn = row.turn;
        here.leaving_kind = row.code == 8 ? MDB_ROAD_KIND_RAMP : 0;
        here.arriving_class = row.arrivingClass;
        here.arriving_level = row.arrivingLevel;
        std::uint8_t m = 0;
        EXPECT_EQ(row.expectCode, MDB_mark_maneuver(row.code, here, row.state, row.previousLength, false, &m));
        EXPECT_EQ(row.expectMarks, m);
    }

    const struct {
        const char* label;
        std::uint8_t previous;  // its manoeuvre byte
        std::uint32_t previousLength;
        std::uint8_t pt, t;     // turn angles at the previous node and at this one
        int code;
        bool named, mark, signs, forced, leftHand;
        std::uint8_t expectPrevious;
        int expectCode;
        std::uint8_t expectMarks;
    } rows[] = {
        {"two right turns over a short link: one", 2, 20, 40, 40, 2, false, false, false, false, false, 0x22, 0, 0x20},
        {"the link has a name", 2, 20, 40, 40, 2, true, false, false, false, false, 2, 2, 0},
        {"the link is over 100 m", 2, 120, 40, 40, 2, false, false, false, false, false, 2, 2, 0},
        {"the link is no shorter than the leg after it", 2, 100, 40, 40, 2, false, false, false, false, false, 2, 2, 0},
        {"with a mark next to the node the link may be longer", 2, 120, 60, 60, 2, false, true, false, false, false, 0x22, 0, 0x20},
        {"without the mark those angles stay apart", 2, 20, 60, 60, 2, false, false, false, false, false, 2, 2, 0},
        {"turns to both sides", 2, 20, 40, 200, 6, false, false, false, false, false, 2, 6, 0},
        {"a sign on the way on", 2, 20, 40, 40, 2, false, false, true, false, false, 2, 2, 0},
        {"off a ramp and turning: the turn", 11, 20, 0, 64, 3, false, false, false, false, false, 0x20, 2, 0},
        {"leaving a roundabout and turning: the exit", 0x8F, 20, 40, 40, 2, false, false, false, false, false, 0xAF, 0, 0x20},
        // Into a roundabout heading south and out of it east by a short unnamed slip road: the
        // circle's heading at its exit node turns right onto the slip road, the route turns left.
        {"out of a roundabout by a short slip road: the exit", 0x10, 34, 36, 8, 11, false, false, false, false, false, 0x30, 0, 0x20},
        {"the 2nd exit by a short slip road: the exit", 0x4F, 34, 36, 8, 11, false, false, false, false, false, 0x6F, 0, 0x20},
        {"keep right, then off the ramp: a right turn", 25, 50, 10, 10, 11, false, false, false, false, false, 0x22, 0, 0x20},
        {"keep right, then off a forced ramp", 25, 50, 10, 10, 11, false, false, false, true, false, 25, 11, 0},
        {"onto a ramp, then a turn: the ramp mark goes", 0x48, 20, 0, 64, 2, false, false, false, false, false, 0x20, 2, 0},
        {"onto a ramp, then nothing", 0x48, 20, 0, 0, 0, false, false, false, false, false, 0x48, 0, 0x20},
        {"keep left onto a roundabout, right-hand traffic", 24, 20, 10, 10, 14, false, false, false, false, false, 24, 14, 0},
        {"keep left onto a roundabout, left-hand traffic", 24, 20, 10, 10, 14, false, false, false, false, true, 0x2E, 0, 0x20},
        {"a turn, then an exit ramp: its marks stay", 2, 20, 40, 40, 10, false, false, false, false, false, 0x22, 0, 0x60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        MDB_route_node_rec_type previous;
        previous.maneuver = row.previous;
        previous.length = row.previousLength;
        MDB_rec_node_facts_type here, before;
        here.described = before.described = true;
        here.turn = row.t;
        before.turn = row.pt;
        here.arriving_named = row.named;
        here.leaving_named = true;
        here.arriving_mark = row.mark;
        here.signs = row.signs;
        here.left_hand = row.leftHand;
        before.desc.forced = row.forced ? 1 : 0;
        int state = row.previous & 0x1F, code = row.code;
        std::uint8_t m = row.code == 10 ? 0x40 : 0;
        MDB_revise_previous(&previous, 100, here, before, &state, &code, &m);
        EXPECT_EQ(row.expectPrevious, previous.maneuver);
        EXPECT_EQ(row.expectCode, code);
        EXPECT_EQ(row.expectMarks, m);
    }
}

} // namespace

// A motorway (M1, class 4, level 3) from junction 0 east over junction 1 to junction 2, where
// M1 goes on slightly left and M2 leaves slightly right; at junction 1 a way leaves slightly
// right (the row's line type: 9 a ramp, 6 an ordinary road). The route keeps right onto M2 at
// junction 2; its record at junction 0 names the leg over junction 1 (no node of its own: the
// road's level is 3).
RoadNetwork_t KeepFork(std::uint8_t sideType, std::uint32_t forkLength)
{
    RoadNetwork_t net;
    net.junctions = {{2300000, 400000}, {2300000, 400040}, {2300000, 400080}, {2299988, 400080}, {2300006, 400120}, {2299994, 400120}};
    RnRoad_t m1;
    m1.junctions = {0, 1, 2, 4};
    m1.lengths = {200, forkLength, 100};
    m1.roadClass = 4;
    m1.level = 3;
    m1.lineType = 1;
    m1.names = {"M1"};
    RnRoad_t side;
    side.junctions = {1, 3};
    side.roadClass = 3;
    side.level = 3;
    side.lineType = sideType;
    RnRoad_t m2;
    m2.junctions = {2, 5};
    m2.roadClass = 4;
    m2.level = 3;
    m2.lineType = 1;
    m2.names = {"M2"};
    net.roads = {m1, side, m2};
    return net;
}

// The fork a keep code belongs to: with a ramp on the right at junction 1 guidance says "keep
// left" there (the side without ramps), in a record of its own that takes the metres and
// seconds from the fork on; the keep right at junction 2 stays. An ordinary road at the fork is
// no reason for it.
TEST(RouteFinish, AKeepCodeTurnsAwayFromTheRampsAtItsFork)
{
    const struct {
        const char* label;
        std::uint8_t sideType;
        std::uint32_t forkLength;
        bool forkRecord;
    } rows[] = {
        {"a ramp on the right", 9, 150, true},
        {"an ordinary road on the right", 6, 150, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const RoadNetwork_t net = KeepFork(row.sideType, row.forkLength);
        RouteMaps_t maps(net, RnOptions_t{}, false, false, true);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        std::vector<MDB_route_leg_type> legs = {LegAt(maps, 0, 1), LegAt(maps, 2, 5), LegAt(maps, 5, 5)};
        legs[0].length = 200 + row.forkLength;
        legs[0].time = 35;
        const OnMap_t f = FinishOnMap(legs, slot, 2);
        ASSERT_EQ(MDB_OK, f.status);
        const MDB_route_node_rec_type* recs = f.recs;
        ASSERT_EQ(row.forkRecord ? 4u : 3u, f.result->rec_count);
        const std::uint32_t at2 = row.forkRecord ? 2 : 1;
        EXPECT_EQ(MDB_MAN_KEEP_RIGHT, recs[at2].maneuver & 0x1F) << "the keep right at junction 2 stays";
        EXPECT_EQ(0, recs[0].maneuver & 0x1F);
        if (!row.forkRecord) {
            EXPECT_EQ(200 + row.forkLength, recs[0].length);
            continue;
        }
        const MDB_route_node_rec_type& fork = recs[1];
        EXPECT_EQ(LegAt(maps, 1, 1).node, MDB_route_rec_node(fork));
        EXPECT_EQ(MDB_MAN_KEEP_LEFT, fork.maneuver);
        EXPECT_EQ(200u, recs[0].length);
        EXPECT_EQ(row.forkLength, fork.length);
        EXPECT_EQ(35u, recs[0].time + fork.time);
        EXPECT_EQ(35u * row.forkLength / (200 + row.forkLength), fork.time);
        EXPECT_EQ(MDB_route_rec_road(recs[0]), MDB_route_rec_road(fork));
        EXPECT_EQ(recs[0].rec_flags & 0x40, fork.rec_flags & 0x40);
        EXPECT_EQ(0, fork.rec_flags & 0x3F) << "straight on along M1 at the fork";
        EXPECT_NEAR(net.junctions[1].lon * 256.0, fork.node_lon, 256);

        // The leg's record loses its whole-road mark (its leg ends at the fork now) and keeps
        // its own turn angle and direction bit.
        std::vector<std::uint8_t> area(sizeof(MDB_route_result_type) + 5 * sizeof(MDB_route_node_rec_type));
        ASSERT_EQ(MDB_OK, MDB_route_result_write(area.data(), area.size(), legs.data(), 3, 100, 0, 0));
        auto* result = reinterpret_cast<MDB_route_result_type*>(area.data());
        auto* marked = const_cast<MDB_route_node_rec_type*>(MDB_route_result_recs(result, area.size()));
        marked[0].rec_flags = static_cast<std::uint8_t>(marked[0].rec_flags | 0x80 | 5);
        MDB_road_pos_type start;
        start.map_id = slot->map_id;
        start.node_a = static_cast<std::int32_t>(legs[0].node);
        ASSERT_EQ(MDB_OK, MDB_finish_route(result, area.size(), &start, nullptr, &slot, 1));
        ASSERT_EQ(4u, result->rec_count);
        EXPECT_EQ(MDB_MAN_KEEP_LEFT, marked[1].maneuver);
        EXPECT_EQ((legs[0].direction ? 0x40 : 0) | 5, marked[0].rec_flags);
    }
}

// Records that go on along the road they arrived by without a manoeuvre are merged into the
// record before (its metres and seconds grow by theirs); a record where the route goes on onto
// another road stays, and so do the first and the last.
TEST(RouteFinish, RecordsAlongOneRoadAreMerged)
{
    const struct {
        const char* label;
        std::vector<std::uint32_t> roadOf;  // per edge of the straight line 0-1-2-3-4: its road
        std::vector<std::uint32_t> kept;    // the junctions of the records left
    } rows[] = {
        {"one road", {0, 0, 0, 0}, {0, 4}},
        {"two roads meeting at junction 2", {0, 0, 1, 1}, {0, 2, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        RoadNetwork_t net;
        for (std::int32_t k = 0; k < 5; ++k) net.junctions.push_back({2300000, 400000 + 40 * k});
        for (std::uint32_t e = 0; e < 4; ++e) {
            if (net.roads.size() <= row.roadOf[e]) net.roads.emplace_back();
            RnRoad_t& road = net.roads[row.roadOf[e]];
            if (road.junctions.empty()) road.junctions.push_back(e);
            road.junctions.push_back(e + 1);
            road.names = {row.roadOf[e] == 0 ? "West Street" : "East Street"};
        }
        RouteMaps_t maps(net, RnOptions_t{}, false);
        const MDB_rte_map_type* slot = &maps.Map(0).slot;
        std::vector<MDB_route_leg_type> legs;
        for (std::uint32_t j = 0; j < 5; ++j) {
            legs.push_back(LegAt(maps, j, j < 4 ? j + 1 : j));
            legs.back().length = 100 + j;
            legs.back().time = 10 + j;
        }
        const OnMap_t f = FinishOnMap(legs, slot, 4);
        ASSERT_EQ(MDB_OK, f.status);
        ASSERT_EQ(row.kept.size(), f.result->rec_count);
        std::uint32_t metres = 0, seconds = 0;
        for (std::uint32_t i = 0; i < f.result->rec_count; ++i) {
            EXPECT_EQ(legs[row.kept[i]].node, MDB_route_rec_node(f.recs[i])) << "record " << i;
            metres += f.recs[i].length;
            seconds += f.recs[i].time;
        }
        EXPECT_EQ(510u, metres);
        EXPECT_EQ(60u, seconds);
        // The record before junction 2 holds the legs up to it.
        if (row.kept.size() == 3) EXPECT_EQ(100u + 101u, f.recs[0].length);
    }
}

// The whole-road mark of a record says that its leg is one whole road: the road runs from the
// record's node to the next record's and no further either way. On a grid whose streets are cut
// into roads of one to three blocks, the mark of every record of many routes is checked against
// the description's roads (their first and last junctions).
TEST(RouteFinish, TheWholeRoadMarkIsSetOnLegsThatAreOneWholeRoad)
{
    constexpr std::uint32_t kColumns = 7, kRows = 5;
    RoadNetwork_t net;
    for (std::uint32_t r = 0; r < kRows; ++r)
        for (std::uint32_t c = 0; c < kColumns; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 40, 400000 + static_cast<std::int32_t>(c) * 40});
    // A street of junctions `line`, cut into roads of `blocks` links in turn.
    const auto street = [&net](const std::vector<std::uint32_t>& line, const std::vector<std::uint32_t>& blocks) {
        std::size_t at = 0, b = 0;
        while (at + 1 < line.size()) {
            RnRoad_t road;
            const std::size_t n = std::min<std::size_t>(blocks[b++ % blocks.size()], line.size() - 1 - at);
            for (std::size_t k = 0; k <= n; ++k) road.junctions.push_back(line[at + k]);
            for (std::size_t k = 0; k < n; ++k) road.lengths.push_back(static_cast<std::uint32_t>(100 + (7 * (at + k) + 13 * b) % 40));
            net.roads.push_back(road);
            at += n;
        }
    };
    for (std::uint32_t r = 0; r < kRows; ++r) {
        std::vector<std::uint32_t> line;
        for (std::uint32_t c = 0; c < kColumns; ++c) line.push_back(r * kColumns + c);
        street(line, {1 + r % 3, 2, 1});
    }
    for (std::uint32_t c = 0; c < kColumns; ++c) {
        std::vector<std::uint32_t> line;
        for (std::uint32_t r = 0; r < kRows; ++r) line.push_back(r * kColumns + c);
        street(line, {1 + (c + 1) % 3, 3});
    }
    RouteMaps_t maps(net, RnOptions_t{}, false);
    const MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    unsigned marked = 0, unmarked = 0;
    for (std::uint32_t a = 0; a < net.junctions.size(); a += 3)
        for (std::uint32_t b = 1; b < net.junctions.size(); b += 4) {
            if (a == b) continue;
            SCOPED_TRACE(testing::Message() << a << " -> " << b);
            const routetest::RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
            ASSERT_EQ(MDB_OK, run.status);
            // Each record (a step of its own) with the next record.
            std::vector<const routetest::Step_t*> records;
            for (const routetest::Step_t& s : run.steps)
                if (!s.passed) records.push_back(&s);
            for (std::size_t i = 0; i + 1 < records.size(); ++i) {
                const routetest::Step_t& s = *records[i];
                const RnRoad_t& road = net.roads.at(maps.Map(0).roadOfOffset.at(s.road));
                const std::uint32_t here = maps.JunctionOf(0, s.node), next = maps.JunctionOf(0, records[i + 1]->node);
                const std::uint32_t first = road.junctions.front(), last = road.junctions.back();
                const bool whole = (here == first && next == last) || (here == last && next == first);
                EXPECT_EQ(whole, (s.rec_flags & 0x80) != 0) << "record " << i << " at junction " << here;
                (whole ? marked : unmarked) += 1;
            }
        }
    EXPECT_GT(marked, 20u);
    EXPECT_GT(unmarked, 20u);
}
