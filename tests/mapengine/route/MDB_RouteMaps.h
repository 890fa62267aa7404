#ifndef TESTS_MAPENGINE_ROUTE_MDB_ROUTEMAPS_H
#define TESTS_MAPENGINE_ROUTE_MDB_ROUTEMAPS_H
// MDB_RouteMaps.h - a road network description written as maps (NET, NOD and one line per road
// piece in a single subdivision), opened by the engine with a routing map slot each, and routes
// between its junctions through the route driver, read back as steps.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_RouteGraph.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include "support/SUP_RoadMapDesc.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_RoadNetwork.h"
#include "support/SUP_RouteReference.h"

#include "mapengine/network/MDB_RouteCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace routetest {

using support::kRnNone;
using support::RnMap_t;
using support::RoadNetwork_t;

struct RouteMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(512);
    MDB_map_type map;
    MDB_rte_map_type slot;
    int opened = -1;
    std::map<std::uint32_t, std::uint32_t> roadOfOffset;  // NET offset -> description road
    ~RouteMap_t() { MDB_close_map(&map); }
};


// One step of a route: a record of the result.
struct Step_t {
    std::size_t map = 0;       // index of the map
    std::uint32_t map_id = 0;
    std::uint32_t node = 0;    // node id
    std::uint32_t road = 0;    // leaving NET road
    std::uint32_t length = 0;  // metres to the next step
    MDB_position_type pos{0, 0};
    std::uint32_t delay = 0;   // seconds of the leg delay to the next step
    std::uint8_t maneuver = 0; // the record's manoeuvre byte
    std::uint8_t rec_flags = 0;  // the record's flags (turn angle, direction bit, whole-road mark)
    bool passed = false;       // a node the record before's leg passes (no record of its own)
};

struct RouteRun_t {
    int status = -1;
    std::uint32_t cost = 0;
    std::uint32_t length = 0;
    std::uint32_t time = 0;
    std::vector<Step_t> steps;
    std::uint16_t items = 0;
    std::vector<MDB_map_change_type> crossings;  // the items
    std::uint32_t start_length = 0;
    MDB_route_stats_type stats;
    std::vector<std::uint8_t> block;  // a copy of the result (header, items and records)
};

class RouteMaps_t {
public:
    // With lineTypes, each road's lines have its line type (else type 6).
    // With pathBansAtTurn, bans along three links or more are listed only at the node of their
    // last turn.
    RouteMaps_t(const RoadNetwork_t& net, const support::RnOptions_t& options, bool compact, bool classic = false,
                bool lineTypes = false, bool pathBansAtTurn = false)
    {
        planned_ = support::PlanRoadNetwork(net, options);
        support::RnEncoding_t enc;
        enc.compact = compact;
        enc.classic = classic;
        enc.pathBansAtTurn = pathBansAtTurn;
        enc.lineIds = [](std::size_t piece) { return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)}; };
        for (RnMap_t& m : planned_) support::EncodeRoadMap(net, m, enc);
        for (const RnMap_t& m : planned_) {
            auto r = std::make_unique<RouteMap_t>();
            const support::MapDesc_t d = support::RoadMapDesc(m, lineTypes ? &net : nullptr);
            support::BuildMap(d).InstallInto(*r->image);
            r->opened = MDB_open_map(&r->map, d.name.c_str(), nullptr, support::MemImage_t::Location(r->image));
            EXPECT_EQ(MDB_OK, r->opened) << m.name;
            if (r->opened == MDB_OK) {
                EXPECT_EQ(MDB_OK, MDB_open_route_map(&r->map, &r->slot, false, false));
            }
            for (std::uint32_t road = 0; road < m.roadOffsets.size(); ++road)
                if (m.roadOffsets[road] != kRnNone) r->roadOfOffset[m.roadOffsets[road]] = road;
            maps_.push_back(std::move(r));
        }
    }

    // The leg-delay callback of the routes (none: no delays).
    MDB_leg_delay_fn legDelay = nullptr;
    std::uintptr_t legDelayData = 0;
    // The progress callback handed to the driver.
    MDB_route_progress_fn progress = nullptr;
    std::uintptr_t progressData = 0;
    // The maps handed to the driver besides the two ends' (empty: all of them), and its bridge
    // map and map-search callback.
    std::vector<bool> handed;
    MDB_route_maps_type extra;
    // The decoded nodes kept across the routes (none: each run keeps its own).
    MDB_route_cache_type* cache = nullptr;

    const std::vector<RnMap_t>& Planned() const { return planned_; }
    RouteMap_t& Map(std::size_t i) { return *maps_.at(i); }
    std::size_t Count() const { return maps_.size(); }

    // The map and node of a junction.
    bool NodeOf(std::uint32_t junction, std::size_t* map, std::int32_t* id) const
    {
        for (std::size_t i = 0; i < planned_.size(); ++i) {
            const std::uint32_t n = planned_[i].junctionNode.at(junction);
            if (n == kRnNone) continue;
            *map = i;
            *id = planned_[i].nodes[n].id;
            return true;
        }
        return false;
    }
    // The junction of a node (kRnNone for a map-edge node).
    std::uint32_t JunctionOf(std::size_t map, std::uint32_t node) const
    {
        for (const support::RnNode_t& n : planned_.at(map).nodes)
            if (static_cast<std::uint32_t>(n.id) == node) return n.junction;
        return kRnNone;
    }
    std::size_t MapOfId(std::uint32_t id) const
    {
        for (std::size_t i = 0; i < maps_.size(); ++i)
            if (maps_[i]->slot.map_id == id) return i;
        return maps_.size();
    }

    // A route between two road positions; the work area is `area` bytes.
    RouteRun_t Route(std::size_t startMap, const MDB_road_pos_type& start, std::size_t endMap, const MDB_road_pos_type& end,
                     const MDB_rte_cfg_type* cfg, std::size_t area = 4u << 20)
    {
        RouteRun_t run;
        buffer_.assign(area, 0);
        std::vector<MDB_rte_map_type*> more;
        for (std::size_t i = 0; i < maps_.size(); ++i)
            if (handed.empty() || (i < handed.size() && handed[i])) more.push_back(&maps_[i]->slot);
        MDB_route_result_type* result = nullptr;
        MDB_route_run_type req;
        req.start_slot = &maps_[startMap]->slot;
        req.start_pos = &start;
        req.end_slot = &maps_[endMap]->slot;
        req.end_pos = &end;
        req.more_slots = more.data();
        req.more_count = static_cast<int>(more.size());
        req.area = buffer_.data();
        req.size = buffer_.size();
        req.cfg = cfg;
        req.stats = &run.stats;
        req.progress = progress;
        req.progress_data = progressData;
        req.leg_delay = legDelay;
        req.leg_delay_data = legDelayData;
        req.maps = extra;
        req.cache = cache;
        run.status = MDB_route_driver(&req, &result);
        if (run.status != MDB_OK) return run;
        run.cost = result->cost;
        run.length = result->length;
        run.items = result->item_count;
        const MDB_route_node_rec_type* recs = MDB_route_result_recs(result, buffer_.size());
        EXPECT_NE(nullptr, recs);
        if (!recs) return run;
        run.time = result->time;
        run.start_length = result->start_length;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(result);
        run.block.assign(bytes, bytes + MDB_route_result_size(result));
        if (const MDB_map_change_type* items = MDB_route_result_items(result, buffer_.size()))
            run.crossings.assign(items, items + result->item_count);
        for (std::uint32_t i = 0; i < result->rec_count; ++i) {
            Step_t s;
            s.delay = recs[i].delay;
            s.map = MapOfId(recs[i].map_id);
            s.map_id = recs[i].map_id;
            s.node = MDB_route_rec_node(recs[i]);
            s.road = MDB_route_rec_road(recs[i]);
            s.length = recs[i].length;
            s.pos = {recs[i].node_lat, recs[i].node_lon};
            s.maneuver = recs[i].maneuver;
            s.rec_flags = recs[i].rec_flags;
            run.steps.push_back(s);
            if (i + 1 < result->rec_count) ExpandLeg(recs[i], recs[i + 1], &run.steps);
        }
        return run;
    }

    // A record whose leg passes nodes along its road without records of their own (the
    // finishing pass merges records that go on along the road they arrived by) stands for one
    // step per link: the nodes passed are walked along the road by the record's direction bit,
    // each step with its link's length, the record's manoeuvre and delay (of all its links) on
    // the first.
    void ExpandLeg(const MDB_route_node_rec_type& r, const MDB_route_node_rec_type& next, std::vector<Step_t>* steps)
    {
        const std::uint32_t road = MDB_route_rec_road(r), to = MDB_route_rec_node(next);
        if (r.map_id != next.map_id || road == MDB_ROUTE_NO_ROAD || to == MDB_ROUTE_NO_NODE ||
            MDB_route_rec_node(r) == MDB_ROUTE_NO_NODE)
            return;
        const std::size_t m = MapOfId(r.map_id);
        if (m >= maps_.size()) return;
        const MDB_rte_map_type* slot = &maps_[m]->slot;
        const bool direction = (r.rec_flags & 0x40) != 0;
        std::vector<Step_t> passed;
        std::uint32_t at = MDB_route_rec_node(r);
        bool reached = false;
        for (int k = 0; k < 100000 && !reached; ++k) {
            MDB_link_type links[64];
            int count = 0;
            if (MDB_node_links_read(slot, static_cast<std::int32_t>(at), links, 64, &count) != MDB_OK) return;
            const MDB_link_type* on = nullptr;
            // (A road that passes a node twice, a closed loop, has two links there with the
            // direction bit.)
            for (int j = 0; j < count; ++j)
                if (links[j].road == road && ((links[j].flags & MDB_LINK_DIRECTION) != 0) == direction &&
                    (!on || links[j].target == to))
                    on = &links[j];
            if (!on) return;  // (the chain check reports the step)
            if (on->target == to && passed.empty()) return;  // one link
            if (passed.empty()) passed.push_back(steps->back());
            passed.back().length = on->length;
            reached = on->target == to;
            if (reached) break;
            Step_t s = passed.back();
            s.node = on->target;
            s.maneuver = 0;
            s.delay = 0;
            s.passed = true;
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = static_cast<std::int32_t>(on->target);
            if (MDB_node_read_core(slot, &n, &q) == MDB_OK) s.pos = n.pos;
            passed.push_back(s);
            at = on->target;
        }
        if (!reached) return;
        steps->pop_back();
        steps->insert(steps->end(), passed.begin(), passed.end());
    }

    // The road position on junction j's node, in *map; false when the junction has no node.
    bool PosAtJunction(std::uint32_t j, std::size_t* map, MDB_road_pos_type* pos)
    {
        std::int32_t node = -1;
        if (!NodeOf(j, map, &node)) return false;
        EXPECT_EQ(MDB_OK, MDB_road_pos_at_node(&maps_[*map]->slot, node, pos));
        return true;
    }

    // A route between two junctions, each end placed on its node.
    RouteRun_t RouteJunctions(std::uint32_t from, std::uint32_t to, const MDB_rte_cfg_type* cfg, std::size_t area = 4u << 20)
    {
        std::size_t ma = 0, mb = 0;
        MDB_road_pos_type pa, pb;
        if (!PosAtJunction(from, &ma, &pa) || !PosAtJunction(to, &mb, &pb)) return RouteRun_t{};
        return Route(ma, pa, mb, pb, cfg, area);
    }

    // Every step is a link of the map (its target, road and length), or a crossing to the same
    // position in another map between two boundary nodes.
    void ExpectChainOfLinks(const RouteRun_t& run)
    {
        for (std::size_t i = 0; i + 1 < run.steps.size(); ++i) {
            const Step_t& s = run.steps[i];
            const Step_t& t = run.steps[i + 1];
            ASSERT_LT(s.map, maps_.size());
            ASSERT_LT(t.map, maps_.size());
            if (s.map == t.map) {
                MDB_link_type link;
                ASSERT_EQ(MDB_OK, MDB_link_between(nullptr, &maps_[s.map]->slot, static_cast<std::int32_t>(s.node),
                                                   static_cast<std::int32_t>(t.node), -1, &link))
                    << "step " << i << " is no link";
                // Of several links between the two nodes, the one on the step's road.
                bool found = false;
                MDB_link_type links[64];
                int count = 0;
                ASSERT_EQ(MDB_OK, MDB_node_links_read(&maps_[s.map]->slot, static_cast<std::int32_t>(s.node), links, 64, &count));
                for (int k = 0; k < count; ++k)
                    if (links[k].target == t.node && links[k].road == s.road && links[k].length == s.length) found = true;
                EXPECT_TRUE(found) << "step " << i << ": no link of that road and length";
            } else {
                EXPECT_EQ(0u, s.length) << "step " << i;
                EXPECT_EQ(s.pos.lat, t.pos.lat);
                EXPECT_EQ(s.pos.lon, t.pos.lon);
                for (const Step_t* e : {&s, &t}) {
                    MDB_node_type n;
                    MDB_node_query_type q;
                    q.id = static_cast<std::int32_t>(e->node);
                    ASSERT_EQ(MDB_OK, MDB_node_read(&maps_[e->map]->slot, &n, &q));
                    EXPECT_NE(0, n.flags & MDB_NODE_BOUNDARY) << "a map change at a node that is no boundary node";
                }
            }
        }
    }

    // The description's (arriving road, junction, leaving road) of every junction the route
    // passes.
    std::vector<support::RnTurnBan_t> Turns(const RouteRun_t& run)
    {
        std::vector<support::RnTurnBan_t> turns;
        std::uint32_t arriving = kRnNone;
        for (const Step_t& s : run.steps) {
            const std::uint32_t leaving = s.road == MDB_ROUTE_NO_ROAD ? kRnNone : maps_[s.map]->roadOfOffset.at(s.road);
            const std::uint32_t j = JunctionOf(s.map, s.node);
            if (j != kRnNone && arriving != kRnNone && leaving != kRnNone) turns.push_back({arriving, j, leaving});
            if (leaving != kRnNone) arriving = leaving;
        }
        return turns;
    }

private:
    std::vector<RnMap_t> planned_;
    std::vector<std::unique_ptr<RouteMap_t>> maps_;
    std::vector<std::uint8_t> buffer_;
};

// n x n junctions `step` map units apart, rows south to north (junctions rn to rn + n - 1, west
// to east) and columns west to east (junctions c, c + n, ...): roads 0 to n - 1 are the rows,
// n to 2n - 1 the columns, two-way, of class 0 and straight-line lengths.
inline support::RoadNetwork_t SquareGrid(std::uint32_t n, std::int32_t step)
{
    support::RoadNetwork_t net;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * step, 400000 + static_cast<std::int32_t>(c) * step});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        support::RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        net.roads.push_back(road);
    }
    return net;
}

// Dijkstra's options for the search's costs with turns (cfg, and ctx set up from it): each
// edge costs its link's time or metres, a junction its road change and turn cost (bounded as the
// search bounds the soft costs), and no route goes back along its road or through the turn
// cost's U-turn band. net and the two records must outlive the options.
inline support::RefOptions_t TurnCostReference(const support::RoadNetwork_t& net, const MDB_rte_cfg_type& cfg,
                                               const MDB_route_ctx_type& ctx)
{
    support::RefOptions_t o;
    o.bans = false;
    const bool fastest = cfg.fastest != 0;
    o.cost = [&ctx, fastest](const support::RnRoad_t& road, std::uint32_t metres) {
        return fastest ? double(MDB_link_time(&ctx, metres, road.roadClass, road.speed, false)) : double(metres);
    };
    o.turn = [&net, &cfg, &ctx, fastest](std::uint32_t in, std::uint32_t out, std::uint8_t back, std::uint8_t ahead) -> double {
        const support::RnRoad_t& ri = net.roads[in];
        const support::RnRoad_t& ro = net.roads[out];
        if (in == out && back == ahead) return -1;  // back along the same road
        double cost = 0;
        if (in != out) cost += cfg.road_change_cost * (fastest ? 1.0 : ctx.class_speed_ms[ro.roadClass]);
        const std::uint8_t heading = static_cast<std::uint8_t>(back + 128);
        if (heading != ahead) {
            const MDB_rte_map_type slot;
            bool uTurn = false;
            cost += MDB_turn_cost(&ctx, &slot, ri.roadClass, ro.roadClass, ri.level, ro.level, heading, ahead, false, false, false,
                                  false, false, &uTurn);
            if (uTurn) return -1;
        }
        return cost;
    };
    o.turnCap = [&ctx, &cfg, fastest](const support::RnRoad_t& road, std::uint32_t metres) {
        return double(MDB_soft_cost_cap(cfg, fastest ? MDB_link_time(&ctx, metres, road.roadClass, road.speed, false) : metres));
    };
    return o;
}

// A configuration in the distance mode with turn, road change and class costs off.
inline MDB_rte_cfg_type PlainDistanceCfg()
{
    MDB_rte_cfg_type cfg;
    cfg.fastest = 0;
    cfg.turn_factor = 0;
    cfg.road_change_cost = 0;
    cfg.distance_class_costs = 0;
    cfg.class_drop_length = 0;
    cfg.top_level = 0;
    cfg.toll_factor = 0;
    cfg.unpaved_factor = 0;
    cfg.crossing_unit = 0;
    return cfg;
}

// A leg of a hand-made result at a junction, on its link to junction `to` (none when `to` is
// the junction itself: the last leg), 100 m long.
inline MDB_route_leg_type LegAt(RouteMaps_t& maps, std::uint32_t from, std::uint32_t to)
{
    std::size_t m = 0;
    std::int32_t a = -1, b = -1;
    EXPECT_TRUE(maps.NodeOf(from, &m, &a));
    MDB_route_leg_type l;
    l.slot = &maps.Map(0).slot;
    l.node = static_cast<std::uint32_t>(a);
    l.length = 100;
    if (to == from) return l;
    EXPECT_TRUE(maps.NodeOf(to, &m, &b));
    MDB_link_type link;
    EXPECT_EQ(MDB_OK, MDB_link_between(nullptr, l.slot, a, b, -1, &link));
    l.road = link.road;
    l.direction = (link.flags & MDB_LINK_DIRECTION) != 0;
    return l;
}

} // namespace routetest

#endif
