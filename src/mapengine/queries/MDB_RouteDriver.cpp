// MDB_RouteDriver.cpp - one driver run of the route search: the work area laid out for the
// search, the maps entered, the potentials and the two sides set, the search run (once more on
// every level when the higher levels do not join the ends), and the route written as a result
// and finished.

#include "mapengine/queries/MDB_RouteFinishSteps.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::uint32_t kDriverNone = 0xFFFFFFFFu;

std::size_t driverAlign(std::size_t v)
{
    return (v + 15) & ~std::size_t{15};
}

// The work area from its aligned start on, handed out in aligned pieces.
struct DriverArea_t {
    std::uint8_t* base = nullptr;
    std::size_t skip = 0;  // to the aligned start
    std::uint8_t* cursor = nullptr;
    std::size_t left = 0;

    void* take(std::size_t bytes, bool clear = true)
    {
        bytes = driverAlign(bytes);
        if (bytes > left) return nullptr;
        void* p = cursor;
        if (clear) std::memset(p, 0, bytes);
        cursor += bytes;
        left -= bytes;
        return p;
    }
};

// How the rest of the work area is shared: the open heaps (node_table_percent of it for the
// two sides together, half each), the hash buckets and the closed records. The open states of
// a side are its frontier, a few per cent of what it settles; the settled records decide when
// a side has to climb, so they get the rest.
struct DriverShares_t {
    std::uint32_t heapRoom = 0;
    std::uint32_t buckets = 1;
    std::uint32_t closedRoom = 0;
};

DriverShares_t driverShares(std::size_t rest, std::uint32_t node_table_percent)
{
    DriverShares_t d;
    const std::uint32_t percent = std::max<std::uint32_t>(node_table_percent, 4);
    const std::size_t heapBytes = rest * std::min<std::uint32_t>(percent, 80) / 100 / 2;
    d.heapRoom = static_cast<std::uint32_t>(std::min<std::size_t>(heapBytes / MDB_ROUTE_OPEN_STATE_BYTES, 0x7FFFFFFF));
    const std::size_t heaps = 2 * driverAlign(d.heapRoom * MDB_ROUTE_OPEN_STATE_BYTES);
    const std::size_t afterHeaps = rest > heaps ? rest - heaps : 0;
    // Closed records with their share of hash buckets: each side gets the largest power of two
    // of buckets not above half the records (a side holding all of them has chains of two to
    // four records, the two sides together an average of one or two). Rounding the buckets up
    // instead took an eighth of a 4 MB area in buckets that are never filled.
    const std::size_t estimate = afterHeaps / (sizeof(MDB_closed_node_type) + 2);
    while (d.buckets * std::size_t{2} <= estimate / 2 && d.buckets < (1u << 24)) d.buckets <<= 1;
    // The most records that fit beside the buckets, in one step: an aligned size fits when the
    // unaligned one fits in the room rounded down to the alignment.
    const std::size_t bucketBytes = driverAlign(std::size_t{d.buckets} * 4) * 2;
    const std::size_t room = afterHeaps > bucketBytes ? (afterHeaps - bucketBytes) & ~std::size_t{15} : 0;
    d.closedRoom = static_cast<std::uint32_t>(std::min<std::size_t>(room / sizeof(MDB_closed_node_type), MDB_CLOSED_MAX_RECORDS));
    return d;
}

struct RouteDriver_t {
    RouteDriver_t(const MDB_route_run_type& r, MDB_route_result_type** out)
        : run(r), cfg(MDB_rte_cfg_or_default(r.cfg)), result(out)
    {
    }
    RouteDriver_t(const RouteDriver_t&) = delete;
    RouteDriver_t& operator=(const RouteDriver_t&) = delete;
    // The NOD files of managed maps that the search closed are opened again on every way out,
    // and a context the result did not replace is ended (what its cost checks kept is freed).
    ~RouteDriver_t()
    {
        if (release) MDB_route_maps_release(ctx);
        if (ctx) ctx->~MDB_search_ctx_type();
    }

    const MDB_route_run_type& run;
    const MDB_rte_cfg_type& cfg;
    MDB_route_result_type** result;
    DriverArea_t area;
    std::unique_ptr<MDB_route_cache_type, void (*)(MDB_route_cache_type*)> ownCache{nullptr, &MDB_route_cache_free};
    MDB_search_ctx_type* ctx = nullptr;
    bool release = false;
    std::uint16_t startMap = 0, endMap = 0;
    MDB_line_work_type edgeWork;  // the road finder's storage at map edges
    std::uint32_t direct = kDriverNone;  // metres along the one road stretch that holds both ends
    std::vector<MDB_route_leg_type> legs;
    std::uint32_t cost = 0, startLength = 0;
    bool searched = false;  // the route comes from the search's best meeting

    int check() const
    {
        if (!run.start_slot || !run.start_pos || !run.end_slot || !run.end_pos || !run.area ||
            (run.more_count > 0 && !run.more_slots))
            return MDB_BAD_DATA;
        if (run.start_pos->node_a < 0 && run.start_pos->node_b < 0) return MDB_NOT_FOUND;
        if (run.end_pos->node_a < 0 && run.end_pos->node_b < 0) return MDB_NOT_FOUND;
        if (run.size < MDB_ROUTE_MIN_AREA) return MDB_NO_ROOM;
        if (MDB_rte_cfg_check(run.cfg) != MDB_OK) return MDB_BAD_DATA;
        return MDB_OK;
    }

    MDB_rte_map_type* bridgeSlot() const
    {
        MDB_rte_map_type* bridge = run.maps.bridge;
        return bridge && bridge->map ? bridge : nullptr;
    }

    // The context at the area's aligned start, with the map table (the maps given, and with a
    // map-search callback up to max_maps) and the open-map list (one entry more for the map of
    // the node being expanded).
    int carveContext()
    {
        area.base = static_cast<std::uint8_t*>(run.area);
        const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(area.base) + 15) & ~std::uintptr_t{15};
        area.skip = aligned - reinterpret_cast<std::uintptr_t>(area.base);
        if (area.skip + sizeof(MDB_search_ctx_type) + 64 > run.size) return MDB_NO_ROOM;
        area.cursor = area.base + area.skip;
        area.left = run.size - area.skip;
        // Without a caller's cache the searches and the reading of the route's nodes share one
        // of their own (the route's nodes are then those the search has just read).
        if (!run.cache) ownCache.reset(MDB_route_cache_new(MDB_ROUTE_OWN_CACHE_BYTES));
        void* ctxMem = area.take(sizeof(MDB_search_ctx_type));
        if (!ctxMem) return MDB_NO_ROOM;
        ctx = new (ctxMem) MDB_search_ctx_type();
        ctx->cfg = run.cfg;
        ctx->stats = run.stats;
        ctx->progress = run.progress;
        ctx->progress_data = run.progress_data;
        ctx->events = run.progress && !cfg.quiet;
        ctx->cache = run.cache ? run.cache : ownCache.get();
        ctx->id_bits = cfg.id_bits == 0 || cfg.id_bits > 31 ? 24 : cfg.id_bits;
        int room = 2 + std::max(run.more_count, 0) + (bridgeSlot() ? 1 : 0);
        if (run.maps.map_search) room = std::max<int>(room, cfg.max_maps);
        ctx->max_maps = static_cast<std::uint16_t>(std::min<int>(room, 255));
        ctx->maps = static_cast<MDB_rte_map_type**>(area.take(sizeof(MDB_rte_map_type*) * ctx->max_maps));
        if (!ctx->maps) return MDB_NO_ROOM;
        ctx->open_map_room = std::max<std::uint16_t>(cfg.open_map_entries, 1);
        ctx->open_maps = static_cast<std::uint16_t*>(area.take(sizeof(std::uint16_t) * (ctx->open_map_room + 1u)));
        if (!ctx->open_maps) return MDB_NO_ROOM;
        ctx->map_search = run.maps.map_search;
        ctx->map_search_data = run.maps.map_search_data;
        return MDB_OK;
    }

    // The cost model at the ends' mean latitude, and the maps: start, end and bridge keep their
    // NOD files open; the maps after them are managed when their slots say so.
    int enterMaps()
    {
        const std::int32_t meanLat = run.start_pos->pos.lat / 2 + run.end_pos->pos.lat / 2;
        std::int32_t cosine = MDB_fx_cos(meanLat);
        if (cosine <= 0) cosine = 1;
        if (MDB_route_cost_setup(&ctx->cost, run.cfg, static_cast<std::uint32_t>(cosine)) != MDB_OK) return MDB_BAD_DATA;
        if (MDB_route_add_map(ctx, run.start_slot, &startMap) != MDB_OK) return MDB_BAD_DATA;
        if (MDB_route_add_map(ctx, run.end_slot, &endMap) != MDB_OK) return MDB_BAD_DATA;
        std::uint16_t n = 0;
        if (MDB_rte_map_type* bridge = bridgeSlot(); bridge && MDB_route_add_map(ctx, bridge, &n) == MDB_OK) {
            ctx->bridge = n;
            ctx->cost.bridge = ctx->maps[n];
            ctx->side[0].in_bridge = n == startMap;
            ctx->side[1].in_bridge = n == endMap;
        }
        ctx->fixed_maps = ctx->map_count;
        for (int i = 0; i < run.more_count; ++i)
            if (run.more_slots[i] && run.more_slots[i]->map) (void)MDB_route_add_map(ctx, run.more_slots[i], &n);
        ctx->cost.map_count = ctx->map_count;
        ctx->cost.leg_delay = run.leg_delay;
        ctx->cost.leg_delay_data = run.leg_delay_data;
        ctx->cost.leg_end = &run.end_pos->pos;
        return MDB_OK;
    }

    // The pending lists of the sides whose origin is not in the bridge map. A search on every
    // level (top_level 0) stays exact: it keeps no state back.
    int carvePending()
    {
        for (MDB_search_side_type& side : ctx->side) {
            side.pending_room = side.in_bridge || cfg.top_level == 0 ? 0 : cfg.bridge_entries;
            if (side.pending_room == 0) continue;
            side.pending = static_cast<MDB_search_node_type*>(area.take(sizeof(MDB_search_node_type) * side.pending_room, false));
            if (!side.pending) return MDB_NO_ROOM;
        }
        ctx->edge_work = &edgeWork;
        release = true;
        return MDB_OK;
    }

    // The rest of the area: both sides' open heaps and hash buckets, then the closed records.
    // They are written before they are read: nothing of them is cleared.
    int carveSearchArea()
    {
        const DriverShares_t d = driverShares(area.left, cfg.node_table_percent);
        if (d.heapRoom < 4 || d.closedRoom < 4) return MDB_NO_ROOM;
        for (MDB_search_side_type& side : ctx->side) {
            auto* open = static_cast<std::uint8_t*>(area.take(std::size_t{d.heapRoom} * MDB_ROUTE_OPEN_STATE_BYTES, false));
            side.heap = reinterpret_cast<MDB_open_key_type*>(open);
            side.recs = open ? reinterpret_cast<MDB_open_rec_type*>(open + std::size_t{d.heapRoom} * sizeof(MDB_open_key_type))
                             : nullptr;
            side.heap_room = d.heapRoom;
            side.hash = static_cast<std::uint32_t*>(area.take(std::size_t{d.buckets} * 4, false));
            if (!side.heap || !side.hash) return MDB_NO_ROOM;
            side.hash_room = d.buckets;
            MDB_search_hash_start(&side);
        }
        ctx->closed = static_cast<MDB_closed_node_type*>(area.take(std::size_t{d.closedRoom} * sizeof(MDB_closed_node_type), false));
        if (!ctx->closed) return MDB_NO_ROOM;
        ctx->closed_room = d.closedRoom;
        if (run.stats) {
            run.stats->memory[0] =
                static_cast<std::uint32_t>(area.skip + driverAlign(sizeof(MDB_search_ctx_type)) + 2 * std::size_t{d.buckets} * 4);
            run.stats->memory[1] = static_cast<std::uint32_t>(2 * std::size_t{d.heapRoom} * MDB_ROUTE_OPEN_STATE_BYTES);
            run.stats->memory[2] = static_cast<std::uint32_t>(std::size_t{d.closedRoom} * sizeof(MDB_closed_node_type));
        }
        return MDB_OK;
    }

    // Potentials: lower bounds of the cost between two positions, from a planar distance with
    // the smallest cosine of the two ends' latitudes (widened by a tenth of a radian of
    // latitude), 0.97 of it, in the time mode at the fastest speed any link's time can stand
    // for, in the distance mode at the lowest cost of a metre (class speeds raised above the
    // defaults make links cost less than their length): the cost model's own floors, so that
    // the bound stays below every real cost and the search finds the cheapest route.
    void setPotentials()
    {
        const double toRad = 3.14159265358979323846 / 2147483648.0;
        const double far = std::max(std::fabs(run.start_pos->pos.lat * toRad), std::fabs(run.end_pos->pos.lat * toRad)) + 0.1;
        ctx->pot_cos = far < 1.5 ? std::cos(far) : 0;
        const double metresPerUnit = 40075016.0 / 4294967296.0 * 0.97;
        ctx->cost_per_unit = cfg.fastest ? metresPerUnit * MDB_link_time_floor(&ctx->cost) / 1024.0
                                         : metresPerUnit * MDB_distance_cost_floor(&ctx->cost) / 128.0;
        // A bridge map whose links cost less than their length lowers the bound by as much.
        if (!cfg.fastest && ctx->bridge != 0xFFFF && cfg.bridge_factor < 8)
            ctx->cost_per_unit = ctx->cost_per_unit * cfg.bridge_factor / 8;
        // The distance mode's bound with each position's own cosine, where the leg allows it.
        // (The time mode keeps the one cosine: its searches climb to the fast roads long
        // before the bound matters as much.)
        if (!cfg.fastest) MDB_search_mean_bound(ctx, run.start_pos->pos, run.end_pos->pos);
    }

    // The forward side from the start towards the end, the backward side the other way.
    void setSides()
    {
        ctx->side[0].origin = run.start_pos;
        ctx->side[0].origin_map = startMap;
        ctx->side[0].target = run.end_pos;
        ctx->side[0].target_map = endMap;
        ctx->side[1].origin = run.end_pos;
        ctx->side[1].origin_map = endMap;
        ctx->side[1].target = run.start_pos;
        ctx->side[1].target_map = startMap;
        ctx->initial_estimate = MDB_dist_estimate(&ctx->cost, &run.start_pos->pos, &run.end_pos->pos);
        for (MDB_search_side_type& side : ctx->side) side.best_estimate = ctx->initial_estimate;
        for (int s = 0; s < 2; ++s) MDB_side_thresholds(ctx, s);
    }

    // The metres of a route along the one road stretch that holds both ends, where its
    // directions allow it.
    void directStretch()
    {
        const MDB_road_pos_type& a = *run.start_pos;
        const MDB_road_pos_type& b = *run.end_pos;
        const bool sameStretch = run.start_slot->map_id == run.end_slot->map_id && a.road_id == b.road_id && a.node_a >= 0 &&
                                 a.node_b >= 0 && a.node_a == b.node_a && a.node_b == b.node_b;
        if (!sameStretch) return;
        const bool towardsB = a.along <= b.along;
        const bool ok = towardsB ? (a.flags & MDB_RPOS_DIR_B) && (b.flags & MDB_RPOS_DIR_A)
                                 : (a.flags & MDB_RPOS_DIR_A) && (b.flags & MDB_RPOS_DIR_B);
        if (!ok) return;
        const std::uint32_t units = towardsB ? b.along - a.along : a.along - b.along;
        direct = MDB_pos_units_metres(units);
    }

    // The direction flag of a road position for one of its nodes (0 for neither).
    static std::uint32_t towards(const MDB_road_pos_type& p, std::int32_t node)
    {
        if (node < 0) return 0;
        return node == p.node_a ? MDB_RPOS_DIR_A : node == p.node_b ? MDB_RPOS_DIR_B : 0;
    }

    // Whether the only way from the start to the end runs through node: both ends lie on the
    // one road of one map, each may go only towards it, and it has no more than two links and
    // no restriction records.
    bool onlyThrough(std::int32_t node) const
    {
        const MDB_road_pos_type& a = *run.start_pos;
        const MDB_road_pos_type& b = *run.end_pos;
        const std::uint32_t dirs = MDB_RPOS_DIR_A | MDB_RPOS_DIR_B;
        if (towards(a, node) == 0 || towards(b, node) == 0) return false;
        if ((a.flags & dirs) != towards(a, node) || (b.flags & dirs) != towards(b, node)) return false;
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = node;
        if (MDB_node_read_core(run.end_slot, &n, &q) != MDB_OK || (q.flags & MDB_NODE_RESTRICTED)) return false;
        MDB_link_type links[4];
        int count = 0;
        return MDB_link_list_read(run.end_slot, &ctx->cost, &q, &n, 0, links, 4, &count, nullptr, -1, -1, true) == MDB_OK &&
               count <= 2;
    }

    // Two stretches of one road that meet at a node the route cannot but pass: one record at
    // that node, no search. The turn there is from the start's heading towards the node to the
    // heading away from it towards the end.
    bool throughSharedNode()
    {
        const MDB_road_pos_type& a = *run.start_pos;
        const MDB_road_pos_type& b = *run.end_pos;
        if (run.start_slot->map_id != run.end_slot->map_id || a.road_id < 0 || a.road_id != b.road_id) return false;
        std::int32_t node = -1;
        for (const std::int32_t n : {a.node_a, a.node_b})
            if (n >= 0 && towards(b, n) != 0 && onlyThrough(n)) node = n;
        if (node < 0) return false;
        const bool viaA = node == a.node_a, intoA = node == b.node_a;
        MDB_route_leg_type leg;
        leg.slot = run.end_slot;
        leg.node = static_cast<std::uint32_t>(node);
        leg.road = static_cast<std::uint32_t>(b.road_id);
        leg.length = MDB_pos_units_metres(intoA ? b.dist_a : b.dist_b);
        leg.direction = intoA;  // from node A towards the end: along the road's direction
        leg.turn = static_cast<std::uint8_t>((intoA ? b.heading_a : b.heading_b) + 128 - (viaA ? a.heading_a : a.heading_b));
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = node;
        if (MDB_node_read_core(run.end_slot, &n, &q) == MDB_OK) leg.pos = n.pos;
        startLength = MDB_pos_units_metres(viaA ? a.dist_a : a.dist_b);
        // The cost by the search speeds, the times (as every route's) by the travel speeds.
        cost = cfg.fastest ? MDB_road_pos_leg_time(&ctx->cost, run.start_pos, startLength) +
                                 MDB_road_pos_leg_time(&ctx->cost, run.end_pos, leg.length)
                           : startLength + leg.length;
        MDB_route_cost_travel(&ctx->cost);
        leg.time = MDB_road_pos_leg_time(&ctx->cost, run.end_pos, leg.length);
        legs.assign(1, leg);
        return true;
    }

    // The start free distance, for a start that may leave in one direction only: what is left
    // of it at the node of that direction.
    void setStartFree()
    {
        const MDB_road_pos_type& a = *run.start_pos;
        const std::uint32_t dirs = a.flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B);
        if (cfg.start_free_distance == 0 || dirs == (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B) || dirs == 0) return;
        const std::uint32_t toNode = (dirs == MDB_RPOS_DIR_A ? a.dist_a : a.dist_b) / 107;
        ctx->start_free = toNode >= cfg.start_free_distance ? 0 : cfg.start_free_distance - toNode;
    }

    // When the higher levels did not join the two ends (or the start free distance led where
    // no route goes on), once more on every level, free from the start. The result's nodes and
    // the finishing pass read the maps the route passes: every map has its NOD file again.
    int search()
    {
        const bool freeStart = ctx->start_free != 0;
        int st = MDB_route_search(ctx);
        if (st == MDB_NOT_FOUND && (ctx->side[0].level > 0 || ctx->side[1].level > 0 || freeStart)) {
            MDB_search_restart(ctx);
            st = MDB_route_search(ctx);
        }
        MDB_route_maps_release(ctx);
        release = false;
        return st;
    }

    // The cost of the direct route in the search's units.
    std::uint32_t directCost() const
    {
        if (!cfg.fastest) return direct;
        const std::uint32_t flags = run.start_pos->flags;
        const int speed = static_cast<int>((flags >> MDB_RPOS_SPEED_SHIFT) & 7);
        const int cls = static_cast<int>((flags >> MDB_RPOS_CLASS_SHIFT) & 7);
        return MDB_link_time(&ctx->cost, direct, cls, speed, (flags & MDB_RPOS_MILES) != 0);
    }

    // A route that needs no search: along the one stretch that holds both ends, or through the
    // one node the ends' stretches share. Its cost is by the search speeds, its times (as every
    // route's) by the travel speeds.
    bool withoutSearch()
    {
        if (direct == kDriverNone) return throughSharedNode();
        cost = directCost();
        startLength = direct;
        MDB_route_cost_travel(&ctx->cost);
        return true;
    }

    // The best meeting's route, its way and cost by the search speeds, its times by the travel
    // speeds.
    int routeFromSearch(int status)
    {
        if (status != MDB_OK) return status;
        cost = ctx->best.cost;
        searched = true;  // (the member: the meeting node is the route's)
        MDB_route_cost_travel(&ctx->cost);
        return MDB_search_legs(ctx, run.end_pos, &legs, &startLength);
    }

    // The node id where the search's two sides met; -1 for a route found without search.
    std::int32_t meetingNode() const
    {
        if (!searched || ctx->best.node == MDB_NO_NODE) return -1;
        const std::uint32_t bits = ctx->id_bits >= 32 ? 0xFFFFFFFFu : (1u << ctx->id_bits) - 1;
        return static_cast<std::int32_t>(ctx->best.node & bits & 0x7FFFFFFF);
    }

    // The result at the area's aligned start, written over the work area where the slots of
    // supplied maps lie: the finishing pass gets copies of the slots.
    int writeResult()
    {
        const std::uint32_t startTime = MDB_road_pos_leg_time(&ctx->cost, run.start_pos, startLength);
        std::vector<MDB_rte_map_type> slotCopies;
        slotCopies.reserve(ctx->map_count);
        for (std::uint16_t i = 0; i < ctx->map_count; ++i) slotCopies.push_back(*ctx->maps[i]);
        std::vector<const MDB_rte_map_type*> tableSlots;
        for (const MDB_rte_map_type& slot : slotCopies) tableSlots.push_back(&slot);
        for (MDB_route_leg_type& l : legs)
            for (std::uint16_t i = 0; i < ctx->map_count; ++i)
                if (l.slot == ctx->maps[i]) {
                    l.slot = &slotCopies[i];
                    break;
                }
        const std::uint32_t bridgeId = ctx->bridge != 0xFFFF ? ctx->maps[ctx->bridge]->map_id : 0;
        const std::int32_t meeting = meetingNode();
        ctx->~MDB_search_ctx_type();
        ctx = nullptr;
        std::uint8_t* at = area.base + area.skip;
        const std::size_t room = run.size - area.skip;
        int st = MDB_route_result_write(at, room, legs.data(), static_cast<std::uint32_t>(legs.size()), cost, startLength, startTime,
                                        bridgeId);
        if (st != MDB_OK) return st;
        auto* res = reinterpret_cast<MDB_route_result_type*>(at);
        const int slots = static_cast<int>(tableSlots.size());
        auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(at + res->recs_offset);
        MDB_route_turn_times(recs, res->rec_count, tableSlots.data(), slots, run.start_pos, run.end_pos, run.cfg);
        st = MDB_finish_route(res, room, run.start_pos, run.end_pos, tableSlots.data(), slots, run.cfg,
                              MDB_route_cache_finish_memo(run.cache), bridgeId, meeting);
        if (run.leg_delay)
            (void)MDB_apply_leg_delays(res, room, tableSlots.data(), slots, run.cfg, run.leg_delay, run.leg_delay_data);
        if (st != MDB_OK) return st;
        if (run.progress && !run.progress(MDB_ROUTE_EVENT_PROGRESS, nullptr, nullptr, 100, run.progress_data)) return MDB_BAD_DATA;
        *result = res;
        return MDB_OK;
    }

    int drive()
    {
        int st = check();
        if (st != MDB_OK) return st;
        if (run.stats) *run.stats = MDB_route_stats_type{};
        st = carveContext();
        if (st == MDB_OK) st = enterMaps();
        if (st == MDB_OK) st = carvePending();
        if (st == MDB_OK) st = carveSearchArea();
        if (st != MDB_OK) return st;
        setPotentials();
        setSides();
        directStretch();
        if (withoutSearch()) {
            MDB_route_maps_release(ctx);
            release = false;
            return writeResult();
        }
        setStartFree();
        st = routeFromSearch(search());
        return st == MDB_OK ? writeResult() : st;
    }
};

} // namespace

int MDB_route_driver(const MDB_route_run_type* run, MDB_route_result_type** result)
{
    if (result) *result = nullptr;
    if (!run || !result) return MDB_BAD_DATA;
    RouteDriver_t driver(*run, result);
    return driver.drive();
}
