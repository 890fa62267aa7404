// Routes over many maps against Boost Graph's Dijkstra over the network descriptions: maps of
// two families, whose edges the search crosses at a road near the boundary node; a bridge map
// that joins maps that do not meet; maps supplied by the map-search callback at map edges;
// fewer NOD files open at once than the route crosses maps. And the rules by which a side
// lets the states it reached across map edges into its open states.

#include "MDB_RouteMaps.h"

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_MapInfo.h"
#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteContext.h"
#include "mapengine/queries/MDB_RouteFinishSteps.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using routetest::PlainDistanceCfg;
using routetest::RouteMaps_t;
using routetest::RouteRun_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;
using support::kRnNone;

// A grid of columns x rows junctions `step` map units apart, rows west to east and columns
// south to north, every third road one-way, edge lengths varied, all roads on `level`.
RoadNetwork_t Grid(std::uint32_t columns, std::uint32_t rows, std::uint8_t level, std::int32_t lon0 = 400000)
{
    RoadNetwork_t net;
    const std::int32_t lat0 = 2300000, step = 40;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c)
            net.junctions.push_back({lat0 + static_cast<std::int32_t>(r) * step, lon0 + static_cast<std::int32_t>(c) * step});
    for (std::uint32_t r = 0; r < rows; ++r) {
        RnRoad_t road;
        for (std::uint32_t c = 0; c < columns; ++c) road.junctions.push_back(r * columns + c);
        for (std::uint32_t c = 0; c + 1 < columns; ++c) road.lengths.push_back(100 + (7 * c + 13 * r) % 60);
        road.oneWay = r % 3 == 1;
        road.level = level;
        net.roads.push_back(road);
    }
    for (std::uint32_t c = 0; c < columns; ++c) {
        RnRoad_t road;
        for (std::uint32_t r = 0; r < rows; ++r) road.junctions.push_back(r * columns + c);
        for (std::uint32_t r = 0; r + 1 < rows; ++r) road.lengths.push_back(100 + (11 * r + 5 * c) % 50);
        road.oneWay = c % 3 == 2;
        road.level = level;
        net.roads.push_back(road);
    }
    return net;
}

// The steps at graph nodes: without the records of their own that crossings into another
// family take (node 0xFFFFFF).
std::vector<routetest::Step_t> NodeSteps(const RouteRun_t& run)
{
    std::vector<routetest::Step_t> steps;
    for (const routetest::Step_t& s : run.steps)
        if (s.node != MDB_ROUTE_NO_NODE) steps.push_back(s);
    return steps;
}

unsigned MapChanges(const RouteRun_t& run)
{
    const std::vector<routetest::Step_t> steps = NodeSteps(run);
    unsigned n = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) n += steps[i].map_id != steps[i - 1].map_id ? 1 : 0;
    return n;
}

// The crossings of a route's map changes: each item lies at the crossing node (within a metre
// or two; the node of the route's last record in the old map for changes into a family or into
// the bridge map, of its first in the new map for changes out of them), and the record of its own that the
// crossing takes (node 0xFFFFFF) leaves by that road into the new map (changes into a family or
// into the bridge map) or has no road (changes out of them, whose record before names the road
// to the crossing). The route's length is its records' and the start piece's. Answers the
// crossings into another family after the meeting node of the search's two sides.
unsigned ExpectCrossings(RouteMaps_t& maps, const RouteRun_t& run, RouteMaps_t* bridge = nullptr)
{
    unsigned afterMeeting = 0;
    std::uint64_t metres = run.start_length;
    for (const routetest::Step_t& s : run.steps) metres += s.length;
    EXPECT_EQ(metres, run.length);
    std::size_t item = 0;
    for (std::size_t i = 1; i + 1 < run.steps.size(); ++i) {
        const routetest::Step_t& s = run.steps[i];
        if (s.node != MDB_ROUTE_NO_NODE) continue;
        SCOPED_TRACE(testing::Message() << "crossing record " << i);
        if (item >= run.crossings.size()) {
            ADD_FAILURE() << "a crossing record without an item";
            return afterMeeting;
        }
        const MDB_map_change_type& c = run.crossings[item++];
        const int kind = s.maneuver >> 5;
        const bool intoNew = (s.maneuver & 0x1F) == MDB_MAN_AFTER_MAP_CHANGE;
        // The crossing node: the old map's last for changes into the new map, the new map's
        // first for changes out of the old one.
        const routetest::Step_t& node = intoNew ? run.steps[i - 1] : run.steps[i + 1];
        EXPECT_LE(std::abs(c.cross_lat - node.pos.lat) + std::abs(c.cross_lon - node.pos.lon), 2 * 256);
        if (intoNew) {
            EXPECT_TRUE(kind == MDB_MAP_CHANGE_INTO_BRIDGE || kind == MDB_MAP_CHANGE_FAMILY) << kind;
            const bool inBridge = bridge && s.map_id == bridge->Map(0).slot.map_id;
            const auto& roads = inBridge ? bridge->Map(0).roadOfOffset : maps.Map(s.map).roadOfOffset;
            EXPECT_EQ(1u, roads.count(s.road)) << "the crossing's road is a road of the new map";
        } else {
            EXPECT_TRUE(kind == MDB_MAP_CHANGE_IN_BRIDGE || kind == MDB_MAP_CHANGE_FAMILY_PASSED) << kind;
            afterMeeting += kind == MDB_MAP_CHANGE_FAMILY_PASSED ? 1 : 0;
            EXPECT_EQ(MDB_ROUTE_NO_ROAD, s.road);
            EXPECT_NE(MDB_ROUTE_NO_ROAD, run.steps[i - 1].road);
        }
    }
    EXPECT_EQ(run.crossings.size(), item) << "an item for every crossing record";
    return afterMeeting;
}

// Maps of two families side by side: the search goes from one into the other at the road on
// the boundary node; routes cost what Dijkstra's do (up to the estimate of a metre or two where
// a junction lies next to the map edge), leave a map at boundary nodes, and every map change
// has its item in the result.
TEST(RouteMapChange, TwoFamiliesEqualDijkstra)
{
    // Roads of level 1: the states crossing an edge are above level 0, so that the limit of
    // three family changes at level 0 does not apply. (Maps in rows as well as columns are left
    // out: the boxes of the maps overlap by a few units, so that near a corner the nearest road
    // of the other family may be another road than the node's own.)
    // (At crossing nodes above level 0 the crossing is looked for on the main road types, of
    // which line type 4 is one, and on all types, 6 among them, where none of those lies there.)
    RoadNetwork_t net = Grid(9, 5, 1);
    support::RefOptions_t refOptions;
    refOptions.bans = false;
    const support::RouteReference_t reference(net, refOptions);
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    struct Cut_t {
        const char* label;
        std::uint32_t columns, rows;
        std::vector<std::uint16_t> families;
        std::uint8_t lineType;
    };
    const Cut_t cuts[] = {
        {"3 x 1, families 1 2 1", 3, 1, {1, 2, 1}, 4},
        {"4 x 1, families 1 2 1 2", 4, 1, {1, 2, 1, 2}, 4},
        {"3 x 1, families 1 2 1, minor roads", 3, 1, {1, 2, 1}, 6},
    };
    for (const Cut_t& cut : cuts) {
        SCOPED_TRACE(cut.label);
        for (RnRoad_t& road : net.roads) road.lineType = cut.lineType;
        RnOptions_t o;
        o.columns = cut.columns;
        o.rows = cut.rows;
        o.families = cut.families;
        RouteMaps_t maps(net, o, false, false, true);
        for (std::size_t i = 0; i < maps.Count(); ++i) ASSERT_EQ(cut.families[i], maps.Map(i).slot.family);
        unsigned familyChanges = 0, afterMeeting = 0;
        for (std::uint32_t a = 0; a < net.junctions.size(); a += 2)
            for (std::uint32_t b = 1; b < net.junctions.size(); b += 7) {
                if (a == b) continue;
                SCOPED_TRACE(testing::Message() << a << " -> " << b);
                const support::RefRoute_t ref = reference.Route(a, b);
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                if (!ref.found) {
                    EXPECT_EQ(MDB_NOT_FOUND, run.status);
                    continue;
                }
                ASSERT_EQ(MDB_OK, run.status);
                EXPECT_EQ(MapChanges(run), run.items);
                EXPECT_EQ(run.steps.size() - NodeSteps(run).size(), run.items) << "a crossing record per change of family";
                const std::vector<routetest::Step_t> steps = NodeSteps(run);
                // A family change goes from a boundary node to the node of the other map's road
                // there: the same place, or, where a junction lies within a unit of the map edge
                // (the edges are one unit off the network's coordinates), that junction, an
                // estimated metre or two away.
                unsigned changes = 0;
                for (std::size_t i = 1; i < steps.size(); ++i) {
                    const routetest::Step_t& s = steps[i - 1];
                    const routetest::Step_t& t = steps[i];
                    if (s.map == t.map) continue;
                    ++changes;
                    EXPECT_NE(maps.Map(s.map).slot.family, maps.Map(t.map).slot.family);
                    EXPECT_LE(s.length, 3u);
                    EXPECT_LE(std::abs(s.pos.lat - t.pos.lat) + std::abs(s.pos.lon - t.pos.lon), 2 * 256);
                    // The side that crossed did so at a boundary node: the node before the
                    // change for the forward side, the one after it for the backward side.
                    bool boundary = false;
                    for (const routetest::Step_t* e : {&s, &t}) {
                        MDB_node_type n;
                        MDB_node_query_type q;
                        q.id = static_cast<std::int32_t>(e->node);
                        ASSERT_EQ(MDB_OK, MDB_node_read(&maps.Map(e->map).slot, &n, &q));
                        boundary = boundary || (n.flags & MDB_NODE_BOUNDARY) != 0;
                    }
                    EXPECT_TRUE(boundary) << "a map change away from the boundary nodes";
                }
                afterMeeting += ExpectCrossings(maps, run);
                familyChanges += changes;
                EXPECT_NEAR(ref.cost, run.cost, 3.0 * changes + 0.5);
                EXPECT_NEAR(static_cast<double>(ref.metres), run.length, 3.0 * changes + 0.5);
            }
        EXPECT_GT(familyChanges, 0u);
        EXPECT_GT(afterMeeting, 0u) << "a family change beyond the node where the two sides met";
    }
}

// A side changes family at most three times at level 0 (above it without a limit): on local
// roads a route across five maps of alternating families, whose sides each go into the next
// family at every boundary node they settle, is not found; on level 1 roads it is.
TEST(RouteMapChange, ThreeFamilyChangesPerSideAtLevelZero)
{
    RnOptions_t o;
    o.columns = 5;
    o.families = {1, 2, 1, 2, 1};
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    for (std::uint8_t level : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int(level));
        const RoadNetwork_t net = Grid(20, 3, level);
        RouteMaps_t maps(net, o, false);
        const RouteRun_t run = maps.RouteJunctions(20, 39, &cfg);  // the middle row, end to end
        if (level == 0) {
            EXPECT_EQ(MDB_NOT_FOUND, run.status);
        } else {
            ASSERT_EQ(MDB_OK, run.status);
            EXPECT_EQ(4u, MapChanges(run));
        }
    }
    // Three maps (a family change for each side) join the same ends on local roads.
    RnOptions_t three;
    three.columns = 3;
    three.families = {1, 2, 1};
    const RoadNetwork_t net = Grid(12, 3, 0);
    RouteMaps_t maps(net, three, false);
    const RouteRun_t run = maps.RouteJunctions(12, 23, &cfg);
    ASSERT_EQ(MDB_OK, run.status);
    EXPECT_EQ(2u, MapChanges(run));
    ExpectCrossings(maps, run);
}

// Two towns whose maps do not meet: the road between them runs through a map the calculation
// does not have. The bridge map (the whole network as one map) joins them: each side goes
// into it at its map's edge, and they meet there.
TEST(RouteMapChange, BridgeMapJoinsMapsThatDoNotMeet)
{
    RoadNetwork_t net = Grid(4, 3, 0);
    const RoadNetwork_t east = Grid(4, 3, 0, 400000 + 320);
    const std::uint32_t base = static_cast<std::uint32_t>(net.junctions.size());
    for (const support::RnPos_t& p : east.junctions) net.junctions.push_back(p);
    for (RnRoad_t road : east.roads) {
        for (std::uint32_t& j : road.junctions) j += base;
        net.roads.push_back(road);
    }
    // A straight road from the middle row's east end through a middle junction to the east
    // town's middle row.
    const std::uint32_t mid = static_cast<std::uint32_t>(net.junctions.size());
    net.junctions.push_back({2300040, 400000 + 220});
    RnRoad_t link;
    link.junctions = {7, mid, base + 4};
    net.roads.push_back(link);

    const support::RouteReference_t reference(net);
    RnOptions_t detail;
    detail.columns = 3;
    detail.families = {1, 1, 1};
    RouteMaps_t maps(net, detail, false);
    ASSERT_EQ(3u, maps.Count());
    RnOptions_t whole;
    whole.firstMapNumber = 20000001;
    whole.families = {2};
    RouteMaps_t bridge(net, whole, false);
    maps.handed = {true, false, true};  // the middle map is missing

    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.bridge_level = 0;
    cfg.bridge_factor = 8;
    cfg.allow_u_turns = 1;
    const std::uint32_t from = 0, to = base + 11;
    const support::RefRoute_t ref = reference.Route(from, to);
    ASSERT_TRUE(ref.found);
    EXPECT_EQ(MDB_NOT_FOUND, maps.RouteJunctions(from, to, &cfg).status) << "no way without the bridge";

    maps.extra.bridge = &bridge.Map(0).slot;
    const RouteRun_t run = maps.RouteJunctions(from, to, &cfg);
    ASSERT_EQ(MDB_OK, run.status);
    bool inBridge = false;
    for (const routetest::Step_t& s : run.steps) inBridge = inBridge || s.map_id == bridge.Map(0).slot.map_id;
    EXPECT_TRUE(inBridge);
    EXPECT_EQ(maps.Map(0).slot.map_id, run.steps.front().map_id);
    EXPECT_EQ(maps.Map(2).slot.map_id, run.steps.back().map_id);
    EXPECT_EQ(MapChanges(run), run.items) << "an item for every map change, also into and out of the bridge";
    ExpectCrossings(maps, run, &bridge);
    // Into and out of the bridge map the cost is the estimate of the straight line: the road
    // between the towns is straight, so the route costs what the network's shortest path does.
    EXPECT_NEAR(ref.cost, run.cost, 0.01 * ref.cost + 3);
    EXPECT_NEAR(static_cast<double>(ref.metres), run.length, 0.01 * static_cast<double>(ref.metres) + 3);

    // After max_meetings - 1 meetings in the bridge map it is closed: with room for two
    // meetings the first one there is kept, with room for one there is none.
    cfg.max_meetings = 2;
    const RouteRun_t two = maps.RouteJunctions(from, to, &cfg);
    ASSERT_EQ(MDB_OK, two.status);
    EXPECT_EQ(run.cost, two.cost);
    cfg.max_meetings = 1;
    EXPECT_EQ(MDB_NOT_FOUND, maps.RouteJunctions(from, to, &cfg).status);
    cfg.max_meetings = 6;

    // The bridge is not entered below bridge_level.
    cfg.bridge_level = 1;
    EXPECT_EQ(MDB_NOT_FOUND, maps.RouteJunctions(from, to, &cfg).status);
}

// The calculation entry gives its own map (the whole network) as the bridge when the candidate
// maps do not chain the start's map to the end's, and not when they do.
struct CalcSupply_t {
    RouteMaps_t* own = nullptr;
    RouteMaps_t* candidates = nullptr;
    std::vector<bool> offered;  // of the candidates
    int ownRole = 1;            // the own map's entry: 1 as the own map, 0 as a candidate, -1 none
    std::size_t next = 0;
};

int SupplyOwnFirst(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*,
                   const MDB_rte_cfg_type*, std::uintptr_t user)
{
    auto* s = reinterpret_cast<CalcSupply_t*>(user);
    if (first) s->next = 0;
    for (;;) {
        const std::size_t i = s->next++;
        routetest::RouteMap_t* m = nullptr;
        if (i == 0) {
            if (s->ownRole < 0) continue;
            m = &s->own->Map(0);
        } else if (i <= s->candidates->Count()) {
            if (!s->offered[i - 1]) continue;
            m = &s->candidates->Map(i - 1);
        } else {
            return 1;
        }
        entry->own = i == 0 && s->ownRole == 1 ? 1 : 0;
        entry->location = m->map.location;
        std::memcpy(entry->name, m->map.name, sizeof m->map.name);
        EXPECT_EQ(MDB_OK, MDB_get_map_info(&m->map, &entry->info, 0, nullptr));
        return 0;
    }
}

// A calculation over the supply's maps inside the buffer (ends within 200 m of a road).
MDB_route_req_type CalcRequest(CalcSupply_t& supply, MDB_rte_cfg_type& cfg, std::vector<std::uint8_t>& buffer)
{
    MDB_route_req_type req;
    req.search_radius = 200;
    req.work_buffer = buffer.data();
    req.work_size = static_cast<std::uint32_t>(buffer.size());
    req.cfg = &cfg;
    req.map_supply = SupplyOwnFirst;
    req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
    return req;
}

// A town over three detailed maps of one family, and the whole network as one map of another.
RnOptions_t CalcDetailOptions()
{
    RnOptions_t detail;
    detail.columns = 3;
    detail.families = {1, 1, 1};
    return detail;
}

RnOptions_t CalcWholeOptions()
{
    RnOptions_t whole;
    whole.firstMapNumber = 20000001;
    whole.families = {2};
    return whole;
}

struct CalcMaps_t {
    RoadNetwork_t net = Grid(12, 3, 0);
    RouteMaps_t candidates{net, CalcDetailOptions(), false};
    RouteMaps_t own{net, CalcWholeOptions(), false};
};

TEST(RouteMapChange, CalculationGivesItsOwnMapAsTheBridge)
{
    CalcMaps_t maps;
    const RoadNetwork_t& net = maps.net;
    RouteMaps_t& candidates = maps.candidates;
    RouteMaps_t& own = maps.own;
    double chained = 0;
    for (bool middle : {true, false}) {
        SCOPED_TRACE(middle ? "the candidate maps chain the ends" : "the middle map is missing");
        CalcSupply_t supply;
        supply.own = &own;
        supply.candidates = &candidates;
        supply.offered = {true, middle, true};
        MDB_rte_cfg_type cfg = PlainDistanceCfg();
        cfg.bridge_level = 0;
        cfg.bridge_factor = 8;
        std::vector<std::uint8_t> buffer(4u << 20);
        MDB_route_req_type req = CalcRequest(supply, cfg, buffer);
        req.start = {net.junctions[12].lat * 256, net.junctions[12].lon * 256};
        req.end = {net.junctions[23].lat * 256, net.junctions[23].lon * 256};
        ASSERT_EQ(MDB_OK, MDB_calc_route(&req));
        EXPECT_EQ(candidates.Map(0).slot.map_id, req.start_pos.map_id);
        EXPECT_EQ(candidates.Map(2).slot.map_id, req.end_pos.map_id);
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(req.result, req.result_size);
        ASSERT_NE(nullptr, recs);
        bool viaOwn = false;
        for (std::uint32_t i = 0; i < req.result->rec_count; ++i) viaOwn = viaOwn || recs[i].map_id == own.Map(0).slot.map_id;
        EXPECT_EQ(!middle, viaOwn);
        // Into and out of the bridge the estimates of straight lines stand for the roads.
        if (middle) chained = req.result->cost;
        else EXPECT_NEAR(chained, req.result->cost, 0.1 * chained);
    }
}

// A calculation context kept across calculations keeps the costs its searches took at the
// nodes of each map, also of the map that one calculation takes as its bridge (its turns cost
// less there, and beside other maps its links bridge_factor eighths) and the next one as a map
// of its own: every calculation over the shared context gives the route a calculation without
// it gives. The own map alone is how the map library routes over a single map.
struct CalcRoles_t {
    const char* label;
    int own;                    // the whole network: 1 as the own map, 0 as a candidate, -1 not given
    std::vector<bool> offered;  // the detailed maps
};

TEST(RouteMapChange, AContextKeptAcrossBridgeRolesGivesEachCalculationItsOwnRoute)
{
    CalcMaps_t maps;
    const RoadNetwork_t& net = maps.net;
    RouteMaps_t& candidates = maps.candidates;
    RouteMaps_t& own = maps.own;
    const CalcRoles_t roles[] = {
        {"the own map alone", 1, {false, false, false}},
        {"the whole network as a candidate", 0, {false, false, false}},
        {"the middle map missing: the own map bridges", 1, {true, false, true}},
        {"the detailed maps chain the ends", 1, {true, true, true}},
        {"the detailed maps alone", -1, {true, true, true}},
    };
    MDB_route_context_type* context = MDB_route_context_open(8, std::size_t{8} << 20);
    ASSERT_NE(nullptr, context);
    std::vector<std::uint8_t> buffer(4u << 20);
    const auto calc = [&](const CalcRoles_t& r, bool fastest, MDB_route_context_type* kept, std::vector<std::uint32_t>* out) {
        CalcSupply_t supply;
        supply.own = &own;
        supply.candidates = &candidates;
        supply.offered = r.offered;
        supply.ownRole = r.own;
        MDB_rte_cfg_type cfg;
        cfg.fastest = fastest ? 1 : 0;
        cfg.bridge_level = 0;
        cfg.bridge_factor = 4;
        MDB_route_req_type req = CalcRequest(supply, cfg, buffer);
        req.context = kept;
        // Corner to corner: the route turns.
        req.start = {net.junctions[0].lat * 256, net.junctions[0].lon * 256};
        req.end = {net.junctions[35].lat * 256, net.junctions[35].lon * 256};
        ASSERT_EQ(MDB_OK, MDB_calc_route(&req));
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(req.result, req.result_size);
        ASSERT_NE(nullptr, recs);
        *out = {req.result->cost, req.result->length, req.result->time, req.result->rec_count};
        for (std::uint32_t i = 0; i < req.result->rec_count; ++i) {
            out->push_back(recs[i].map_id);
            out->push_back(MDB_route_rec_node(recs[i]));
        }
    };
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < std::size(roles); ++k) {
            const CalcRoles_t& r = roles[round == 0 ? k : std::size(roles) - 1 - k];
            for (bool fastest : {true, false}) {
                SCOPED_TRACE(std::string(r.label) + (fastest ? ", fastest" : ", shortest"));
                std::vector<std::uint32_t> alone, shared;
                calc(r, fastest, nullptr, &alone);
                calc(r, fastest, context, &shared);
                EXPECT_EQ(alone, shared);
            }
        }
    MDB_route_context_close(context);
}

// In the bridge map the links cost bridge_factor eighths of their length: with two junctions
// on the road through the missing map, the sides meet only over the link between them.
TEST(RouteMapChange, BridgeLinksCostTheBridgeFactor)
{
    RoadNetwork_t net = Grid(4, 3, 0);
    const RoadNetwork_t east = Grid(4, 3, 0, 400000 + 480);
    const std::uint32_t base = static_cast<std::uint32_t>(net.junctions.size());
    for (const support::RnPos_t& p : east.junctions) net.junctions.push_back(p);
    for (RnRoad_t road : east.roads) {
        for (std::uint32_t& j : road.junctions) j += base;
        net.roads.push_back(road);
    }
    const std::uint32_t mid = static_cast<std::uint32_t>(net.junctions.size());
    net.junctions.push_back({2300040, 400000 + 260});
    net.junctions.push_back({2300040, 400000 + 340});
    RnRoad_t link;
    link.junctions = {7, mid, mid + 1, base + 4};
    link.lengths = {0, 500, 0};  // the middle edge: 500 m
    net.roads.push_back(link);
    RnOptions_t detail;
    detail.columns = 3;
    detail.families = {1, 1, 1};
    RouteMaps_t maps(net, detail, false);
    ASSERT_EQ(3u, maps.Count());
    ASSERT_NE(kRnNone, maps.Planned()[1].junctionNode.at(mid));
    ASSERT_NE(kRnNone, maps.Planned()[1].junctionNode.at(mid + 1));
    RnOptions_t whole;
    whole.firstMapNumber = 20000001;
    whole.families = {2};
    RouteMaps_t bridge(net, whole, false);
    maps.handed = {true, false, true};
    maps.extra.bridge = &bridge.Map(0).slot;
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.bridge_level = 0;
    std::uint32_t cost[3] = {};
    const std::uint8_t factors[3] = {8, 16, 4};
    for (int i = 0; i < 3; ++i) {
        cfg.bridge_factor = factors[i];
        const RouteRun_t run = maps.RouteJunctions(0, base + 11, &cfg);
        ASSERT_EQ(MDB_OK, run.status) << int(factors[i]);
        cost[i] = run.cost;
    }
    EXPECT_NEAR(500.0, double(cost[1]) - cost[0], 2) << "twice the 500 m link";
    EXPECT_NEAR(250.0, double(cost[0]) - cost[2], 2) << "half of it";
}

// The maps the calculation does not have from the start come from the map-search callback at
// the map edges; the route is the one over all maps.
struct Supplier_t {
    RouteMaps_t* maps = nullptr;
    int calls = 0;
    int most_offered = 0;
};

int SupplyMaps(const MDB_position_type* pos, MDB_rte_map_type* const* table, int count, MDB_rte_map_type* slots,
               int offered, std::uint16_t family, std::uintptr_t data)
{
    auto* s = reinterpret_cast<Supplier_t*>(data);
    ++s->calls;
    s->most_offered = std::max(s->most_offered, offered);
    int filled = 0;
    for (std::size_t i = 0; i < s->maps->Count() && filled < offered; ++i) {
        const MDB_rte_map_type& slot = s->maps->Map(i).slot;
        bool known = false;
        for (int k = 0; k < count; ++k) known = known || table[k]->map_id == slot.map_id;
        std::uint8_t inside = 0;
        MDB_point_in_box(&slot.bounds, pos, &inside);
        if (known || !inside || slot.family != family) continue;
        slots[filled++] = slot;
    }
    return filled;
}

TEST(RouteMapChange, MapSearchSuppliesTheMapsBetween)
{
    const RoadNetwork_t net = Grid(12, 3, 0);
    RnOptions_t o;
    o.columns = 4;
    RouteMaps_t maps(net, o, false);
    const MDB_rte_cfg_type cfg = PlainDistanceCfg();
    const std::uint32_t from = 12, to = 23;  // the middle row, west end to east end
    const RouteRun_t all = maps.RouteJunctions(from, to, &cfg);
    ASSERT_EQ(MDB_OK, all.status);
    ASSERT_GE(MapChanges(all), 3u);

    maps.handed = {false, false, false, false};
    EXPECT_EQ(MDB_NOT_FOUND, maps.RouteJunctions(from, to, &cfg).status) << "the maps between are missing";
    struct Row_t {
        const char* label;
        std::uint8_t slots;
        std::uint16_t max_maps;
        int status;
    };
    const Row_t rows[] = {
        {"four slots at a time", 4, 48, MDB_OK},
        {"one slot at a time", 1, 48, MDB_OK},
        {"no slot offered", 0, 48, MDB_NOT_FOUND},
        {"the table holds the two ends' maps alone", 4, 2, MDB_NOT_FOUND},
        {"room for one map more", 4, 3, MDB_NOT_FOUND},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        Supplier_t supplier;
        supplier.maps = &maps;
        maps.extra.map_search = SupplyMaps;
        maps.extra.map_search_data = reinterpret_cast<std::uintptr_t>(&supplier);
        MDB_rte_cfg_type c = cfg;
        c.route_map_slots = row.slots;
        c.max_maps = row.max_maps;
        const RouteRun_t run = maps.RouteJunctions(from, to, &c);
        ASSERT_EQ(row.status, run.status);
        EXPECT_LE(supplier.most_offered, std::max<int>(row.slots, 0));
        if (row.status != MDB_OK) continue;
        EXPECT_GT(supplier.calls, 0);
        EXPECT_EQ(2u, run.stats.maps_supplied);
        EXPECT_EQ(all.cost, run.cost);
        ASSERT_EQ(all.steps.size(), run.steps.size());
        for (std::size_t i = 0; i < all.steps.size(); ++i) {
            EXPECT_EQ(all.steps[i].map_id, run.steps[i].map_id);
            EXPECT_EQ(all.steps[i].node, run.steps[i].node);
        }
    }
    maps.extra = MDB_route_maps_type{};
    maps.handed.clear();
}

// Managed maps keep at most open_map_entries NOD files open during the search: with fewer
// entries than maps crossed the files are closed and opened again as the search needs them,
// the route is the same, and every map has its NOD file again afterwards.
TEST(RouteMapChange, FewerOpenNodFilesThanMapsCrossed)
{
    const RoadNetwork_t net = Grid(15, 3, 0);
    RnOptions_t o;
    o.columns = 5;
    RouteMaps_t maps(net, o, false);
    for (std::size_t i = 0; i < maps.Count(); ++i) maps.Map(i).slot.slot_flags |= MDB_SLOT_MANAGED;
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    const std::uint32_t from = 15, to = 29;
    const RouteRun_t wide = maps.RouteJunctions(from, to, &cfg);
    ASSERT_EQ(MDB_OK, wide.status);
    ASSERT_GE(MapChanges(wide), 4u);
    EXPECT_EQ(0u, wide.stats.nod_closed) << "16 entries hold the three maps between the ends";
    for (std::uint16_t entries : {1, 2}) {
        SCOPED_TRACE(entries);
        cfg.open_map_entries = entries;
        const RouteRun_t narrow = maps.RouteJunctions(from, to, &cfg);
        ASSERT_EQ(MDB_OK, narrow.status);
        EXPECT_GT(narrow.stats.nod_closed, 0u);
        EXPECT_GT(narrow.stats.nod_opened, 0u);
        EXPECT_EQ(wide.cost, narrow.cost);
        ASSERT_EQ(wide.steps.size(), narrow.steps.size());
        for (std::size_t i = 0; i < wide.steps.size(); ++i) EXPECT_EQ(wide.steps[i].node, narrow.steps[i].node);
        for (std::size_t i = 0; i < maps.Count(); ++i) EXPECT_TRUE(MDB_file_is_open(maps.Map(i).map.nod.file)) << i;
    }
}

// The flush rules of a side's pending list, on a context set up by hand: the search's
// progress comes from how near both sides came to their targets (initial estimate 1000 m).
TEST(RoutePending, FlushRules)
{
    MDB_rte_cfg_type cfg;
    cfg.progress_mark1 = 50;
    cfg.progress_mark2 = 75;
    cfg.expansion_limit = 100;
    cfg.open_limit = 20;
    cfg.memory_reserve = 75;
    struct Row_t {
        const char* label;
        std::uint32_t left;  // both sides' best estimates together
        std::uint16_t runs;
        std::uint8_t stalls;
        std::uint32_t closed_used;  // of 1000
        std::uint8_t level;
        bool met;
        std::uint8_t pending;
        bool flushed;
        bool due;
    };
    // left 1400: 51 %; left 1100: 76 %; left 1500: 42 %.
    const Row_t rows[] = {
        {"nothing pending", 1100, 200, 200, 0, 3, true, 0, false, false},
        {"already flushed", 1100, 200, 200, 0, 3, true, 4, true, false},
        {"below mark 1 the runs do not count", 1500, 100, 20, 0, 0, false, 4, false, false},
        {"mark 1 with runs at the limit", 1400, 100, 0, 0, 0, false, 4, false, true},
        {"mark 1 with runs below the limit", 1400, 99, 19, 0, 0, false, 4, false, false},
        {"mark 1 with stalls at the open limit", 1400, 0, 20, 0, 0, false, 4, false, true},
        {"mark 2", 1100, 0, 0, 0, 0, false, 4, false, true},
        {"a meeting", 2000, 0, 0, 0, 0, true, 4, false, true},
        {"free records below the reserve", 2000, 0, 0, 751, 0, false, 4, false, true},
        {"free records at the reserve", 2000, 0, 0, 750, 0, false, 4, false, false},
        {"level 3", 2000, 0, 0, 0, 3, false, 4, false, true},
        {"level 2", 2000, 0, 0, 0, 2, false, 4, false, false},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        MDB_search_ctx_type ctx;
        ctx.cfg = &cfg;
        ctx.closed_room = 1000;
        ctx.closed_count = row.closed_used;
        ctx.initial_estimate = 1000;
        ctx.side[0].best_estimate = row.left / 2;
        ctx.side[1].best_estimate = row.left - row.left / 2;
        ctx.side[0].pending_runs = row.runs;
        ctx.side[0].stalls = row.stalls;
        ctx.side[0].level = row.level;
        ctx.side[0].pending_count = row.pending;
        ctx.side[0].flushed = row.flushed;
        if (row.met) ctx.best.cost = 500;
        EXPECT_EQ(row.due, MDB_pending_flush_due(&ctx, 0));
        EXPECT_FALSE(MDB_pending_flush_due(&ctx, 1)) << "the other side holds nothing";
    }
}

// A search that climbs levels keeps the states it reached across map edges back until a rule
// lets them in: routes across maps are still found, never cheaper than the optimum, and with
// the lists off (bridge_entries 0) nothing is flushed.
TEST(RoutePending, ClimbingSearchAcrossMapsFlushesItsLists)
{
    const RoadNetwork_t net = Grid(16, 6, 1);
    const support::RouteReference_t reference(net);
    RnOptions_t o;
    o.columns = 4;
    o.rows = 2;
    RouteMaps_t maps(net, o, false);
    MDB_rte_cfg_type cfg = PlainDistanceCfg();
    cfg.top_level = 2;
    cfg.climb_floor = 0;  // climbing at any distance
    std::uint32_t flushes = 0, routes = 0;
    for (std::uint32_t a = 0; a < net.junctions.size(); a += 5)
        for (std::uint32_t b = 3; b < net.junctions.size(); b += 11) {
            if (a == b) continue;
            SCOPED_TRACE(testing::Message() << a << " -> " << b);
            const support::RefRoute_t ref = reference.Route(a, b);
            if (!ref.found) continue;
            for (std::uint8_t entries : {std::uint8_t{0}, std::uint8_t{15}, std::uint8_t{2}}) {
                cfg.bridge_entries = entries;
                const RouteRun_t run = maps.RouteJunctions(a, b, &cfg);
                ASSERT_EQ(MDB_OK, run.status) << int(entries);
                EXPECT_GE(run.cost, static_cast<std::uint32_t>(ref.cost));
                EXPECT_LE(run.cost, ref.cost * 1.5 + 10);
                maps.ExpectChainOfLinks(run);
                if (entries == 0) EXPECT_EQ(0u, run.stats.flushes);
                else flushes += run.stats.flushes;
            }
            ++routes;
        }
    EXPECT_GT(routes, 10u);
    EXPECT_GT(flushes, 0u);
}

} // namespace
