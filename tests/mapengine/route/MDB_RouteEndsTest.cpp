// The route's ends and the calculation's own map: which of several maps an end is placed on
// (the acceptance rules over road distances around the 100 m and 300 m margins, families, boxes
// and start candidates), which own map the calculation keeps, and the route through the own
// map when the candidate maps give none.

#include "MDB_RouteMaps.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/queries/MDB_RouteCalc.h"

#include "support/SUP_RouteReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using routetest::RouteMaps_t;
using support::RnOptions_t;
using support::RnRoad_t;
using support::RoadNetwork_t;

// The sought position of the ends table, in map units (256 semicircles, about 2.4 m).
constexpr std::int32_t kQLat = 2300000, kQLon = 400050;

MDB_position_type Semis(std::int32_t lat, std::int32_t lon)
{
    return {lat * 256, lon * 256};
}

// A map holding one east-west road `offset` map units north of the sought position.
std::unique_ptr<RouteMaps_t> RoadNorthOf(std::int32_t offset)
{
    RoadNetwork_t net;
    net.junctions = {{kQLat + offset, kQLon - 50}, {kQLat + offset, kQLon + 50}};
    RnRoad_t road;
    road.junctions = {0, 1};
    net.roads.push_back(road);
    RnOptions_t o;
    o.firstMapNumber = 40000000 + static_cast<std::uint32_t>(offset);
    return std::make_unique<RouteMaps_t>(net, o, false);
}

MDB_route_map_entry_type EntryOf(routetest::RouteMap_t& m)
{
    MDB_route_map_entry_type e;
    e.location = m.map.location;
    std::memcpy(e.name, m.map.name, sizeof m.map.name);
    EXPECT_EQ(MDB_OK, MDB_get_map_info(&m.map, &e.info, 0, nullptr));
    e.slot = &m.slot;
    return e;
}

// Entry boxes, relative to the sought position (map units).
enum class Box_t {
    kHolds,    // holds the position and every road of the table
    kBeside,   // just north of the position: the roads, not the position
    kFar,      // misses the area around the position
    kAbove31,  // from 31 units north on
};

MDB_box_type BoxOf(Box_t kind)
{
    switch (kind) {
    case Box_t::kHolds: return {(kQLat + 200) * 256, (kQLon + 150) * 256, (kQLat - 200) * 256, (kQLon - 150) * 256};
    case Box_t::kBeside: return {(kQLat + 200) * 256, (kQLon + 150) * 256, (kQLat + 1) * 256, (kQLon - 150) * 256};
    case Box_t::kFar: return {(kQLat + 6000) * 256, (kQLon + 150) * 256, (kQLat + 5000) * 256, (kQLon - 150) * 256};
    case Box_t::kAbove31: return {(kQLat + 200) * 256, (kQLon + 150) * 256, (kQLat + 31) * 256, (kQLon - 150) * 256};
    }
    return {};
}

struct EndEntry_t {
    std::int32_t offset;     // of its road, map units north (one road map per offset)
    std::uint8_t own;
    std::uint16_t family;
    std::uint8_t priority;   // higher first: the rows list the candidate maps in the order tried
    Box_t box;
    bool candidate = false;  // the request's start candidate lies in this map
    bool unopened = false;   // the map could not be opened
};

struct EndRow_t {
    const char* label;
    bool start;
    std::vector<EndEntry_t> entries;
    int winner;                     // index into entries, -1 none
    std::uint32_t radius = 500;     // metres
    std::uint16_t startFamily = 1;  // the start slot's family (the end side orders and judges by it)
};

// Rows worked out from the acceptance rules: distances are offset x 256 semicircles; another
// family must be nearer by 10700 (about 100 m), the own map by 32100 (about 300 m).
const EndRow_t kEndRows[] = {
    {"the nearer road of one family wins", true, {{60, 0, 1, 2, Box_t::kHolds}, {29, 0, 1, 1, Box_t::kHolds}}, 1},
    {"a road of another family 100 m nearer wins", true, {{60, 0, 1, 2, Box_t::kHolds}, {15, 0, 2, 1, Box_t::kHolds}}, 1},
    {"one less than 100 m nearer does not", true, {{60, 0, 1, 2, Box_t::kHolds}, {20, 0, 2, 1, Box_t::kHolds}}, 0},
    {"another family is not tried while the best lies within 100 m, not even for its start candidate", true,
     {{30, 0, 1, 2, Box_t::kHolds}, {40, 0, 2, 1, Box_t::kHolds, true}}, 0},
    {"beyond 100 m its start candidate is taken, however far", true,
     {{45, 0, 1, 2, Box_t::kHolds}, {60, 0, 2, 1, Box_t::kHolds, true}}, 1},
    {"a start candidate ends the search", true, {{40, 0, 1, 2, Box_t::kHolds, true}, {10, 0, 1, 1, Box_t::kHolds}}, 0},
    {"a map whose box misses the area is not tried", true, {{10, 0, 1, 2, Box_t::kFar}, {60, 0, 1, 1, Box_t::kHolds}}, 1},
    {"the area shrinks to the best distance", true, {{30, 0, 1, 2, Box_t::kHolds}, {29, 0, 1, 1, Box_t::kAbove31}}, 0},
    {"the own map is not tried while the best lies within 300 m", true,
     {{120, 0, 1, 2, Box_t::kBeside}, {1, 1, 1, 1, Box_t::kHolds}}, 0},
    {"the own map's road 300 m nearer wins outside every candidate map", true,
     {{150, 0, 1, 2, Box_t::kBeside}, {20, 1, 1, 1, Box_t::kHolds}}, 1},
    {"one less than 300 m nearer does not", true, {{150, 0, 1, 2, Box_t::kBeside}, {25, 1, 1, 1, Box_t::kHolds}}, 0},
    {"nor one inside the best map", true, {{150, 0, 1, 2, Box_t::kHolds}, {5, 1, 1, 1, Box_t::kHolds}}, 0},
    {"nor one inside the first candidate map, even one that cannot be opened", true,
     {{90, 0, 1, 3, Box_t::kHolds, false, true}, {150, 0, 1, 2, Box_t::kBeside}, {5, 1, 1, 1, Box_t::kHolds}}, 1},
    {"only the first candidate map counts for that (a later one that holds the position has no road near)", true,
     {{90, 0, 1, 4, Box_t::kBeside, false, true}, {150, 0, 1, 3, Box_t::kBeside}, {300, 0, 1, 2, Box_t::kHolds},
      {5, 1, 1, 1, Box_t::kHolds}}, 3},
    {"no road in the candidate maps: the own map's within twice the radius", true,
     {{150, 0, 1, 2, Box_t::kHolds}, {151, 1, 1, 1, Box_t::kHolds}}, 1, 200},
    {"a candidate map alone does not double the radius", true, {{151, 0, 1, 2, Box_t::kHolds}}, -1, 200},
    {"the end stays on a map of the start's family that holds it", false,
     {{60, 0, 1, 1, Box_t::kHolds}, {10, 0, 2, 2, Box_t::kHolds}}, 0},
    {"the end leaves a map of the start's family that does not hold it", false,
     {{60, 0, 1, 1, Box_t::kBeside}, {10, 0, 2, 2, Box_t::kHolds}}, 1},
    {"the start has no such rule", true, {{60, 0, 1, 2, Box_t::kHolds}, {10, 0, 2, 1, Box_t::kHolds}}, 1},
};

TEST(RouteEnds, AcceptanceOfRoadsAcrossMaps)
{
    std::map<std::int32_t, std::unique_ptr<RouteMaps_t>> roads;
    const MDB_position_type q = Semis(kQLat, kQLon);
    for (const EndRow_t& row : kEndRows) {
        SCOPED_TRACE(row.label);
        std::vector<MDB_route_map_entry_type> entries;
        std::vector<MDB_line_work_type> works(row.entries.size());
        MDB_line_match_type candidate;
        MDB_route_req_type req;
        req.start = q;
        req.end = q;
        req.search_radius = row.radius;
        MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
        req.cfg = &cfg;
        req.start_slot.family = row.startFamily;
        for (std::size_t i = 0; i < row.entries.size(); ++i) {
            const EndEntry_t& r = row.entries[i];
            auto& maps = roads[r.offset];
            if (!maps) maps = RoadNorthOf(r.offset);
            MDB_route_map_entry_type e = EntryOf(maps->Map(0));
            e.own = r.own;
            e.info.family = r.family;
            e.info.priority = r.priority;
            e.info.box = BoxOf(r.box);
            e.order = static_cast<std::uint32_t>(i);
            e.work = &works[i];
            if (r.unopened) {
                e.slot = nullptr;
                e.work = nullptr;
            }
            if (r.candidate) {
                MDB_road_query_type cq;
                cq.pos = q;
                cq.radius = 500;
                MDB_road_pos_type pos;
                ASSERT_EQ(MDB_OK, MDB_find_road_pos(e.slot, &cq, e.work, 0, &candidate, &pos));
                req.start_candidate = &candidate;
                req.candidate_map_id = e.info.map_id;
            }
            entries.push_back(e);
        }
        MDB_route_ends_type ends;
        MDB_route_ends_init(&req, &ends);
        const bool found = MDB_snap_route_end(&req, &ends, entries.data(), static_cast<std::uint32_t>(entries.size()),
                                              row.start, false);
        ASSERT_EQ(row.winner >= 0, found);
        if (!found) continue;
        const EndEntry_t& w = row.entries[static_cast<std::size_t>(row.winner)];
        const MDB_road_pos_type& pos = row.start ? req.start_pos : req.end_pos;
        const MDB_rte_map_type& slot = row.start ? req.start_slot : req.end_slot;
        EXPECT_EQ(entries[static_cast<std::size_t>(row.winner)].info.map_id, pos.map_id);
        EXPECT_EQ(pos.map_id, slot.map_id);
        const std::uint32_t distance = static_cast<std::uint32_t>(w.offset) * 256;
        EXPECT_NEAR(distance, pos.chosen_distance, 2);
        // The side's area is now the box of the accepted distance, and the radius that distance.
        MDB_box_type shrunk;
        MDB_box_around(&q, static_cast<std::int32_t>(pos.chosen_distance), MDB_fx_cos(q.lat), &shrunk);
        const MDB_box_type& box = row.start ? ends.start_box : ends.end_box;
        EXPECT_EQ(shrunk.north, box.north);
        EXPECT_EQ(shrunk.south, box.south);
        EXPECT_EQ(shrunk.east, box.east);
        EXPECT_EQ(pos.chosen_distance / 107, ends.query.radius);
    }
}

// Placed on the own map (the fallback's way), an end leaves the request's positions and slots
// alone and goes to the ends block's own start (or the candidate position) and spare slot.
TEST(RouteEnds, OnTheOwnMapTheRequestStaysUntouched)
{
    const std::unique_ptr<RouteMaps_t> maps = RoadNorthOf(20);
    MDB_route_map_entry_type own = EntryOf(maps->Map(0));
    MDB_line_work_type work;
    own.own = 1;
    own.work = &work;
    MDB_route_req_type req;
    req.start = req.end = Semis(kQLat, kQLon);
    req.search_radius = 200;
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    req.cfg = &cfg;
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "start" : "end");
        MDB_route_ends_type ends;
        MDB_route_ends_init(&req, &ends);
        ASSERT_TRUE(MDB_snap_route_end(&req, &ends, &own, 1, start, true));
        EXPECT_EQ(0u, req.start_pos.map_id);
        EXPECT_EQ(0u, req.end_pos.map_id);
        EXPECT_EQ(nullptr, req.start_slot.map);
        EXPECT_EQ(nullptr, req.end_slot.map);
        EXPECT_EQ(own.info.map_id, ends.spare_slot.map_id);
        EXPECT_EQ(own.info.map_id, (start ? ends.own_start : ends.candidate_pos).map_id);
    }
}

// The calculation's maps, as a caller offers them: in this order, each optionally with another
// box and priority, or under a name that cannot be opened.
struct Offer_t {
    RouteMaps_t* maps;
    std::uint8_t own = 0;
    bool boxed = false;
    MDB_box_type box{0, 0, 0, 0};
    std::uint8_t priority = 0;
    bool badName = false;
};

struct Offers_t {
    std::vector<Offer_t> offers;
    std::size_t next = 0;
};

int SupplyOffers(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*, const MDB_rte_cfg_type*,
                 std::uintptr_t user)
{
    auto* s = reinterpret_cast<Offers_t*>(user);
    if (first) s->next = 0;
    if (s->next >= s->offers.size()) return 1;
    const Offer_t& o = s->offers[s->next++];
    routetest::RouteMap_t& m = o.maps->Map(0);
    entry->own = o.own;
    entry->location = m.map.location;
    std::memcpy(entry->name, m.map.name, sizeof m.map.name);
    EXPECT_EQ(MDB_OK, MDB_get_map_info(&m.map, &entry->info, 0, nullptr));
    if (o.boxed) entry->info.box = o.box;
    entry->info.priority = o.priority;
    if (o.badName) entry->name[0] = 'X';
    return 0;
}

RoadNetwork_t Grid6()
{
    RoadNetwork_t net = routetest::SquareGrid(6, 50);
    for (std::uint32_t k = 0; k < 12; ++k) net.roads[k].roadClass = static_cast<std::uint8_t>(k % 4);
    return net;
}

// One road of the grid between two of its junctions, alone in a map: a piece that leads nowhere.
RoadNetwork_t PieceOf(const RoadNetwork_t& grid, std::uint32_t a, std::uint32_t b)
{
    RoadNetwork_t net;
    net.junctions = {grid.junctions[a], grid.junctions[b]};
    RnRoad_t road;
    road.junctions = {0, 1};
    net.roads.push_back(road);
    return net;
}

RnOptions_t Numbered(std::uint32_t number, std::uint16_t family)
{
    RnOptions_t o;
    o.firstMapNumber = number;
    o.families = {family};
    return o;
}

// The grid as three own maps (family 2) and two pieces of it as candidate maps (family 1): the
// piece by the start (the road of junctions 0 and 1) and the piece by the end (34 and 35).
struct OwnFixture_t {
    RoadNetwork_t net = Grid6();
    RouteMaps_t own1{net, Numbered(20000001, 2), false};
    RouteMaps_t own2{net, Numbered(21000001, 2), false};
    RouteMaps_t own3{net, Numbered(22000001, 2), false};
    RouteMaps_t startPiece{PieceOf(net, 0, 1), Numbered(30000001, 1), false};
    RouteMaps_t endPiece{PieceOf(net, 34, 35), Numbered(31000001, 1), false};
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(4u << 20);
    MDB_rte_cfg_type cfg = routetest::PlainDistanceCfg();
    Offers_t offers;
    MDB_route_req_type req;
    OwnFixture_t()
    {
        req.search_radius = 200;
        req.work_buffer = buffer.data();
        req.work_size = static_cast<std::uint32_t>(buffer.size());
        req.cfg = &cfg;
        req.map_supply = SupplyOffers;
        req.user_data = reinterpret_cast<std::uintptr_t>(&offers);
        // Just north of the middle of the road from junction 0 to 1, just south of the one from 34 to 35.
        req.start = {(net.junctions[0].lat + 4) * 256, (net.junctions[0].lon + 25) * 256};
        req.end = {(net.junctions[34].lat - 4) * 256, (net.junctions[34].lon + 25) * 256};
    }
    std::uint32_t IdOf(RouteMaps_t& m) { return m.Map(0).slot.map_id; }
    // The shortest route over the whole grid, with the two half edges to the ends.
    double ReferenceLength() const
    {
        double best = 1e18;
        for (std::uint32_t a : {0u, 1u})
            for (std::uint32_t b : {34u, 35u}) {
                const support::RefRoute_t ref = support::ReferenceRoute(net, a, b);
                if (ref.found) best = std::min(best, ref.cost);
            }
        return best + support::RnMetres(net.junctions[0], net.junctions[1]) / 2.0 +
               support::RnMetres(net.junctions[34], net.junctions[35]) / 2.0;
    }
};

// A route between pieces that lead nowhere is found through the own map: from the own map's
// start to the end, from the start to the own map's end, or between the two, the runs in this
// order; the positions used are those the route starts and ends at. Attempts: the first run,
// the two loosenings of the plain configuration (restricted access, then U-turns and the
// fifth penalty kind), then the fallback's runs.
TEST(RouteEnds, RouteThroughTheOwnMap)
{
    const struct {
        const char* label;
        bool startPiece, endPiece;
        int attempts;
    } rows[] = {
        {"the start on a piece", true, false, 1 + 2 + 1},
        {"the end on a piece", false, true, 1 + 2 + 1},
        {"both ends on pieces", true, true, 1 + 2 + 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        OwnFixture_t f;
        f.offers.offers.push_back({&f.own1, 1});
        if (row.startPiece) f.offers.offers.push_back({&f.startPiece});
        if (row.endPiece) f.offers.offers.push_back({&f.endPiece});
        ASSERT_EQ(MDB_OK, MDB_calc_route(&f.req));
        EXPECT_EQ(row.attempts, f.req.attempts);
        EXPECT_EQ(f.IdOf(f.own1), f.req.start_pos.map_id);
        EXPECT_EQ(f.IdOf(f.own1), f.req.end_pos.map_id);
        EXPECT_EQ(0u, f.cfg.start_free_distance);
        // (The own map is the bridge map by then: its links cost bridge_factor eighths, the
        // length is the length.)
        EXPECT_NEAR(f.ReferenceLength(), f.req.result->length, 3.0);
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(f.req.result, f.req.result_size);
        ASSERT_NE(nullptr, recs);
        for (std::uint32_t i = 0; i < f.req.result->rec_count; ++i) EXPECT_EQ(f.IdOf(f.own1), recs[i].map_id);
    }
}

// A run of the fallback cancelled through the progress callback (here at the end of its first,
// successful run, when its progress reaches 100) ends the calculation as cancelled, without
// further runs.
TEST(RouteEnds, ACancelledFallbackRunIsCancelled)
{
    OwnFixture_t f;
    f.offers.offers = {{&f.own1, 1}, {&f.startPiece}};
    int calls = 0;
    // (The runs before found no route: their progress stays below 100.)
    f.req.progress = [](int, const MDB_step_report_type*, const MDB_step_report_type*, int percent, std::uintptr_t data) {
        if (percent < 100) return true;
        ++*reinterpret_cast<int*>(data);
        return false;
    };
    f.req.progress_data = reinterpret_cast<std::uintptr_t>(&calls);
    EXPECT_EQ(MDB_BAD_DATA, MDB_calc_route(&f.req));
    EXPECT_EQ(1 + 2 + 1, f.req.attempts);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(nullptr, f.req.result);
}

// Without a way through the own map: no own map, or one that holds both ends already (its
// runs would repeat the search). Both are 7 after the first run and the loosenings.
TEST(RouteEnds, NoFallbackWithoutAnotherWay)
{
    {
        SCOPED_TRACE("no own map");
        OwnFixture_t f;
        f.offers.offers = {{&f.startPiece}, {&f.endPiece}};
        f.cfg.island_check = 0;  // the searches find out
        EXPECT_EQ(MDB_NO_ROUTE, MDB_calc_route(&f.req));
        EXPECT_EQ(1 + 2, f.req.attempts);
        EXPECT_EQ(nullptr, f.req.result);
    }
    {
        SCOPED_TRACE("the own map holds both ends");
        RoadNetwork_t net = Grid6();
        const RoadNetwork_t island = PieceOf(net, 34, 35);
        net.junctions.push_back({island.junctions[0].lat + 400, island.junctions[0].lon});
        net.junctions.push_back({island.junctions[1].lat + 400, island.junctions[1].lon});
        RnRoad_t road;
        road.junctions = {36, 37};
        net.roads.push_back(road);
        RouteMaps_t own(net, Numbered(20000001, 2), false);
        OwnFixture_t f;
        f.offers.offers = {{&own, 1}};
        f.req.end = {(net.junctions[36].lat - 4) * 256, (net.junctions[36].lon + 25) * 256};
        f.cfg.island_check = 0;
        EXPECT_EQ(MDB_NO_ROUTE, MDB_calc_route(&f.req));
        EXPECT_EQ(1 + 2, f.req.attempts);
        EXPECT_EQ(own.Map(0).slot.map_id, f.req.start_pos.map_id);
        EXPECT_EQ(own.Map(0).slot.map_id, f.req.end_pos.map_id);
    }
}

// Which own map the calculation keeps when several are offered: the first near the ends,
// replaced by a later one both narrower and shorter, or by the one that holds the start's road;
// one that cannot be opened leaves none. The end lies on a piece of a candidate map, the start
// on the first own map tried (the highest priority): the fallback shows which map was kept.
TEST(RouteEnds, TheOwnMapKept)
{
    const auto box = [](std::int32_t margin) {
        return MDB_box_type{(2300250 + margin) * 256, (400250 + margin) * 256, (2300000 - margin) * 256, (400000 - margin) * 256};
    };
    const MDB_box_type big = box(1000), small = box(100), mid = box(500);
    const struct {
        const char* label;
        int order[3];          // delivery order of own1 (big box), own2 (small), own3 (mid)
        int first;             // the one tried first for the start (0 to 2)
        bool own2Unopened;
        int kept;              // -1 none
        int status, attempts;
    } rows[] = {
        {"a later narrower and shorter map replaces the first", {0, 1, 2}, 0, false, 1, MDB_OK, 1 + 2 + 3},
        {"the map holding the start's road replaces a smaller one", {0, 1, 2}, 2, false, 2, MDB_OK, 1 + 2 + 1},
        {"a smaller map that cannot be opened leaves none", {0, 2, 1}, 0, true, -1, MDB_NO_ROUTE, 1 + 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        OwnFixture_t f;
        RouteMaps_t* own[3] = {&f.own1, &f.own2, &f.own3};
        const MDB_box_type boxes[3] = {big, small, mid};
        for (int i : row.order) {
            Offer_t o{own[i], 1, true, boxes[i], static_cast<std::uint8_t>(i == row.first ? 9 : 1)};
            o.badName = i == 1 && row.own2Unopened;
            f.offers.offers.push_back(o);
        }
        f.offers.offers.push_back({&f.endPiece});
        EXPECT_EQ(row.status, MDB_calc_route(&f.req));
        EXPECT_EQ(row.attempts, f.req.attempts);
        if (row.kept < 0) continue;
        EXPECT_EQ(f.IdOf(*own[row.kept]), f.req.start_pos.map_id);
        EXPECT_EQ(f.IdOf(*own[row.kept]), f.req.end_pos.map_id);
    }
}

} // namespace
