// MDB_RouteSearch.cpp - the bidirectional route search over directed states and the legs of the route it finds.
//
// Both sides keep a binary heap of open states by cost (stale entries are skipped when popped)
// and a hashed set of settled states. A meeting is looked for whenever a side settles a state
// or reaches a node that the other side has settled; the connection cost at the meeting node
// (turn, road change, turn bans) is the same one the sides use when they expand a node. The
// search stops when the two heaps' smallest costs together reach the best meeting's cost.

#include "mapengine/queries/MDB_RouteSearch.h"

#include "mapengine/queries/MDB_AvoidStretch.h"
#include "mapengine/queries/MDB_RouteCache.h"
#include "mapengine/queries/MDB_RouteLongBans.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_ClassOverride.h"
#include "mapengine/network/MDB_RouteTime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSearchLinks = 48;  // links of one node, own and appended at a map edge
constexpr int kSearchBans = 32;
constexpr std::uint32_t kSearchInf = 0xFFFFFFFFu;
// Latitudes no node has: of a target position that could not be read, and of one not looked up yet.
constexpr std::int32_t kSearchUnreadLat = INT32_MIN;
constexpr std::int32_t kSearchUnknownLat = INT32_MIN + 1;
constexpr int kSearchForward = 0;
constexpr int kSearchBackward = 1;

// A node read for the search: its links (those appended at a map edge carry their map number
// in link_map) and its restriction records. links and bans point into the buffers here or into
// the node cache, where they stay valid until the cache keeps another node.
struct SearchNodeInfo_t {
    MDB_rte_map_type* slot = nullptr;
    std::uint16_t map_no = 0;
    MDB_node_type node;
    MDB_node_query_type q;
    const MDB_link_type* links = link_buf;
    // The own links' targets when the node cache holds them beside the links (null: ask the
    // cache per target): a target that cannot be read has latitude kSearchUnreadLat, one not
    // looked up yet kSearchUnknownLat.
    mdb_search_store::SearchTarget_t* targets = nullptr;
    // The costs the node cache keeps for the node (mdb_search_store::SearchCostMemo; null: none
    // are kept, each is taken when asked for).
    std::uint32_t* memo = nullptr;
    std::uint16_t link_map[kSearchLinks];  // from own on
    int count = 0;
    int own = 0;  // links of the node itself; the rest were appended
    const MDB_restr_type* bans = ban_buf;
    int ban_count = 0;
    // The buffers (7 KB) are written by the reads that fill them, not before: a search sets up
    // three of these, most of whose nodes come from the node cache.
    union {
        MDB_link_type link_buf[kSearchLinks];
    };
    union {
        MDB_restr_type ban_buf[kSearchBans];
    };

    SearchNodeInfo_t() {}
    SearchNodeInfo_t(const SearchNodeInfo_t&) = delete;
    SearchNodeInfo_t& operator=(const SearchNodeInfo_t&) = delete;
    // The map number of link k.
    std::uint16_t mapOf(int k) const { return k < own ? map_no : link_map[k]; }
};

std::uint32_t searchRef(const MDB_search_ctx_type* ctx, std::uint32_t map_no, std::uint32_t id)
{
    return (map_no << ctx->id_bits) | id;
}
std::uint32_t searchRefId(const MDB_search_ctx_type* ctx, std::uint32_t ref)
{
    return ctx->id_bits >= 32 ? ref : ref & ((1u << ctx->id_bits) - 1);
}
std::uint32_t searchRefMap(const MDB_search_ctx_type* ctx, std::uint32_t ref)
{
    return ctx->id_bits >= 32 ? 0 : ref >> ctx->id_bits;
}

// The probe a profiler samples (MDB_route_probe_set); null: none.
MDB_route_probe_type* searchProbe = nullptr;

// Marks the part of the loop the search enters.
[[gnu::always_inline]] inline void searchPart(MDB_route_part part)
{
    if (searchProbe) searchProbe->part.store(part, std::memory_order_relaxed);
}
// Counts an event of the probe's.
[[gnu::always_inline]] inline void searchCount(std::uint64_t MDB_route_probe_type::*what)
{
    if (searchProbe) ++(searchProbe->*what);
}

// Appends an operation on side s's open states to the probe's trace (when it keeps one).
[[gnu::noinline]] void searchTraceKeep(std::uint8_t op, int s, double key, std::uint32_t count)
{
    MDB_route_heap_op_type o;
    o.key = key;
    o.count = count;
    o.side = static_cast<std::uint8_t>(s);
    o.op = op;
    try {
        searchProbe->heap_trace->push_back(o);
    } catch (const std::bad_alloc&) {
        searchProbe->heap_trace = nullptr;  // the trace ends short
    }
}
[[gnu::always_inline]] inline void searchTrace(std::uint8_t op, int s, double key = 0, std::uint32_t count = 0)
{
    if (searchProbe && searchProbe->heap_trace) searchTraceKeep(op, s, key, count);
}

std::uint32_t searchAdd(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t s = a + b;
    return s >= kSearchInf ? kSearchInf - 1 : static_cast<std::uint32_t>(s);
}

// Reads a node with its links of at least min_level, the links appended at a map edge (with
// edges) and its restriction records.
int searchReadNode(MDB_search_ctx_type* ctx, std::uint32_t ref, int min_level, SearchNodeInfo_t* info, bool edges)
{
    const std::uint32_t map_no = searchRefMap(ctx, ref);
    MDB_rte_map_type* slot = MDB_route_map_get(ctx, map_no);
    if (!slot) return MDB_BAD_DATA;
    info->slot = slot;
    info->map_no = static_cast<std::uint16_t>(map_no);
    info->q = MDB_node_query_type{};
    info->q.id = static_cast<std::int32_t>(searchRefId(ctx, ref));
    if (int st = MDB_node_read_core(slot, &info->node, &info->q)) return st;
    std::uint32_t restrAt = 0;
    int count = 0;
    info->links = info->link_buf;
    info->bans = info->ban_buf;
    int st = MDB_link_list_read(slot, &ctx->cost, &info->q, &info->node, min_level, info->link_buf, kSearchLinks - 8, &count,
                                &restrAt, -1, -1, false);
    if (st != MDB_OK) return st;
    for (int i = 0; i < count; ++i) info->link_map[i] = info->map_no;
    info->own = count;
    // A node on a map edge continues in every neighbouring map that has it as a boundary node.
    if (edges && (info->node.flags & MDB_NODE_BOUNDARY)) {
        int appended = 0;
        const int st = MDB_cross_map_edge(ctx, 0, 0, min_level, info->map_no, &info->node.pos, info->link_buf + count,
                                          info->link_map + count, kSearchLinks - count, &appended);
        if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
        count += appended;
    }
    info->count = count;
    info->ban_count = 0;
    if (info->node.flags & MDB_NODE_RESTRICTED) {
        MDB_restr_iter_type it;
        int rs = MDB_restr_first(slot, restrAt, &info->q, &it, &info->ban_buf[0]);
        while (rs == MDB_OK && info->ban_count < kSearchBans) {
            ++info->ban_count;
            if (info->ban_count < kSearchBans) rs = MDB_restr_next(slot, &it, &info->ban_buf[info->ban_count]);
        }
        if (rs != MDB_OK && rs != MDB_NOT_FOUND) return rs;
    }
    return MDB_OK;
}

// The link of the node back to prev on road (the arrival link); -1 when none.
int searchArrival(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, std::uint32_t prev, std::uint32_t road)
{
    if (prev == MDB_NO_NODE || searchRefMap(ctx, prev) != info.map_no) return -1;
    const std::uint32_t id = searchRefId(ctx, prev);
    for (int i = 0; i < info.own; ++i)
        if (info.links[i].target == id && info.links[i].road == road) return i;
    return -1;
}

// The link of a start state's node back towards its side's origin position, along the
// position's road: the way the route comes from the start, on the backward side the way it goes
// on to the end. -1 when the position lies on the node itself (the route may leave it any
// way) or the link is not one of the node's own.
int searchOriginArrival(const MDB_search_side_type& side, const SearchNodeInfo_t& info)
{
    if (!side.origin || info.map_no != side.origin_map) return -1;
    const MDB_road_pos_type& o = *side.origin;
    if (o.road_id < 0 || (o.flags & MDB_RPOS_MOVED)) return -1;
    const std::uint32_t id = static_cast<std::uint32_t>(info.node.id);
    const bool atA = o.node_a >= 0 && id == static_cast<std::uint32_t>(o.node_a);
    if (!atA && !(o.node_b >= 0 && id == static_cast<std::uint32_t>(o.node_b))) return -1;
    const std::int32_t other = atA ? o.node_b : o.node_a;
    if ((atA ? o.dist_a : o.dist_b) == 0 || other < 0) return -1;
    for (int k = 0; k < info.own; ++k)
        if (info.links[k].target == static_cast<std::uint32_t>(other) && info.links[k].road == static_cast<std::uint32_t>(o.road_id))
            return k;
    return -1;
}

// The link the forward side follows from a node during the start free distance: the link
// appended last at a map edge; else the one continuing the road it arrived on (for a start
// state the start's road, away from the start position), or the one leaving within 32/256 of
// a circle of the direction of travel (the nearest); else the only link it may take. -1 ends
// the free distance (also when a link reaches one of the end position's nodes).
int searchFreeLink(const MDB_search_ctx_type* ctx, const MDB_search_side_type& side, const SearchNodeInfo_t& info,
                   int arr, std::uint32_t prev, bool* near_end)
{
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const MDB_road_pos_type* target = side.target;
    for (int k = 0; k < info.count; ++k) {
        const std::uint32_t id = info.links[k].target;
        if (target && info.mapOf(k) == side.target_map && id != 0xFFFFFFFFu &&
            ((target->node_a >= 0 && id == static_cast<std::uint32_t>(target->node_a)) ||
             (target->node_b >= 0 && id == static_cast<std::uint32_t>(target->node_b)))) {
            *near_end = true;
            return -1;
        }
    }
    if (info.count > info.own) return info.count - 1;
    std::uint32_t road = MDB_ROUTE_NO_ROAD;
    std::uint32_t behind = 0xFFFFFFFFu;  // the node the route comes from
    int travel = -1;                     // heading of the direction of travel
    if (arr >= 0) {
        road = info.links[arr].road;
        behind = info.links[arr].target;
        travel = static_cast<std::uint8_t>(info.links[arr].heading + 128);
    } else if (prev == MDB_NO_NODE && side.origin) {
        const MDB_road_pos_type& o = *side.origin;
        road = static_cast<std::uint32_t>(o.road_id);
        const std::int32_t other = static_cast<std::uint32_t>(info.node.id) == static_cast<std::uint32_t>(o.node_a) ? o.node_b : o.node_a;
        behind = other < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(other);
        if (o.pos.lat != info.node.pos.lat || o.pos.lon != info.node.pos.lon) travel = MDB_bearing(&o.pos, &info.node.pos);
    }
    int sameRoad = -1, straight = -1, usable = 0, lone = -1, best = 33;
    for (int k = 0; k < info.own; ++k) {
        const MDB_link_type& l = info.links[k];
        if (l.target == 0xFFFFFFFFu || k == arr) continue;
        if (l.road == road && l.target == behind) continue;  // back the way it came
        if (cfg.vehicle_type != 4 && (l.flags & 0x2)) continue;
        ++usable;
        lone = k;
        if (l.road == road && road != MDB_ROUTE_NO_ROAD && sameRoad < 0) sameRoad = k;
        if (travel >= 0) {
            const int d = std::abs(static_cast<std::int8_t>(static_cast<std::uint8_t>(l.heading - travel)));
            if (d < best) {
                best = d;
                straight = k;
            }
        }
    }
    if (sameRoad >= 0) return sameRoad;
    if (straight >= 0) return straight;
    return usable == 1 ? lone : -1;
}

// Whether the route may go on from node to after at a meeting: at a node the forward side
// passed during the start free distance only the way it went on.
bool searchStartListAllows(const MDB_search_ctx_type* ctx, std::uint32_t node, std::uint32_t after)
{
    for (std::uint8_t i = 0; i < ctx->start_count; ++i)
        if (ctx->start_list[i][0] == node) return ctx->start_list[i][1] == after;
    return true;
}

// The seconds from the start to a position as the time conditions of restrictions are tested.
std::uint32_t searchSecondsTo(const MDB_search_ctx_type* ctx, const MDB_position_type& pos)
{
    std::uint64_t seconds = 0;
    if (ctx->side[kSearchForward].origin != nullptr)
        seconds = std::uint64_t{MDB_dist_estimate(&ctx->cost, &ctx->side[kSearchForward].origin->pos, &pos)} *
                  ctx->cost.estimate_factor / 1024;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(seconds, 0xFFFFFFFFu));
}

// Whether a restriction with a time condition applies at the node: its conditions are tested
// at the estimated time the route passes it (the estimate from the start).
bool searchTimedApplies(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, const MDB_restr_type& r)
{
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    if (!r.has_time || cfg.ignore_time_conditions || cfg.departure_date == nullptr) return true;
    return MDB_restr_time_applies(info.slot->map, r.time_pos, cfg, searchSecondsTo(ctx, info.node.pos));
}

// Whether a restriction of a node's list keeps the route's vehicle from its path or costs it:
// kinds 0 to 6 cost or close it; kind 8 overrides a class and kind 7 prescribes the path it
// names (the route description marks it as forced), so neither keeps the route from taking it.
bool searchRestricts(const MDB_rte_cfg_type& cfg, const MDB_restr_type& r)
{
    return r.kind <= 6 && ((r.vehicle_mask >> (cfg.vehicle_type & 15)) & 1) != 0;
}

// The penalty of the restrictions of the node for the route before -> node -> after, arriving
// by link in and leaving by link out (indexes into info.links; -1 unknown): -1 forbidden.
std::int64_t searchBans(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, std::uint32_t before, int in,
                        std::uint32_t after, int out)
{
    if (info.ban_count == 0) return 0;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint32_t self = static_cast<std::uint32_t>(info.node.id);
    const bool beforeHere = before != MDB_NO_NODE && searchRefMap(ctx, before) == info.map_no && in >= 0;
    const bool afterHere = after != MDB_NO_NODE && searchRefMap(ctx, after) == info.map_no && out >= 0;
    std::int64_t worst = 0;
    for (int k = 0; k < info.ban_count; ++k) {
        const MDB_restr_type& r = info.bans[k];
        if (!searchRestricts(cfg, r)) continue;
        bool applies = false;
        if (r.node_count == 3 && beforeHere && afterHere) {
            applies = r.nodes[0] == searchRefId(ctx, before) && r.nodes[1] == self && r.nodes[2] == searchRefId(ctx, after) &&
                      r.road_index[0] == info.links[in].road_index && r.road_index[1] == info.links[out].road_index;
        } else if (r.node_count == 2 && afterHere) {
            applies = r.nodes[0] == self && r.nodes[1] == searchRefId(ctx, after) &&
                      r.road_index[0] == info.links[out].road_index;
        }
        if (!applies) continue;
        if (!searchTimedApplies(ctx, info, r)) continue;
        const std::int32_t p = MDB_restriction_penalty(&r, &ctx->cost);
        if (p == MDB_CLOSED) return -1;
        worst = std::max<std::int64_t>(worst, p);
    }
    return worst;
}

// The cost of a link l of the node taken by a side on the given level (reverse: the backward
// side), without turn, road change or crossing (those are the connection's): false when the
// link is closed.
bool searchLinkCostTaken(const MDB_search_ctx_type* ctx, const MDB_rte_map_type* slot, std::uint32_t node, const MDB_link_type& l,
                         bool reverse, int sideLevel, std::uint32_t* cost)
{
    MDB_link_cost_in_type in;
    in.slot = slot;
    in.node = node;
    in.link = &l;
    in.node_link_count = 0;
    in.arriving_road = l.road;
    in.arriving_class = MDB_link_class(l);
    in.arriving_level = MDB_link_road_level(l);
    in.arriving_heading = l.heading;
    in.side_level = sideLevel;
    in.reverse = reverse;
    in.u_turn_allowed_here = true;
    MDB_link_cost_out_type out;
    if (MDB_link_cost(&ctx->cost, &in, &out) != MDB_OK) return false;
    *cost = out.total();
    return true;
}
bool searchLinkCostTaken(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, const MDB_link_type& l, bool reverse,
                         int sideLevel, std::uint32_t* cost)
{
    return searchLinkCostTaken(ctx, info.slot, static_cast<std::uint32_t>(info.node.id), l, reverse, sideLevel, cost);
}

// The cost of the node's own link l taken by a side on the given level, its class taken as cls.
std::uint64_t searchOwnLinkCost(const MDB_search_ctx_type* ctx, const MDB_rte_map_type* slot, std::uint32_t node,
                                const MDB_link_type& l, int cls, bool reverse, int sideLevel)
{
    MDB_link_type copy = l;
    copy.flags = (copy.flags & ~(std::uint32_t{7} << MDB_LINK_CLASS_SHIFT)) | (static_cast<std::uint32_t>(cls & 7) << MDB_LINK_CLASS_SHIFT);
    std::uint32_t cost = 0;
    return searchLinkCostTaken(ctx, slot, node, copy, reverse, sideLevel, &cost) ? cost : 0;
}

// The change of cost when link l of a node, costed with class from, gets class to instead.
std::int64_t searchClassChange(const MDB_search_ctx_type* ctx, const MDB_rte_map_type* slot, std::uint32_t node,
                               const MDB_link_type& l, int from, int to, bool reverse, int sideLevel)
{
    if (from == to) return 0;
    return static_cast<std::int64_t>(searchOwnLinkCost(ctx, slot, node, l, to, reverse, sideLevel)) -
           static_cast<std::int64_t>(searchOwnLinkCost(ctx, slot, node, l, from, reverse, sideLevel));
}

// The change of cost that a class override at the node makes for the route arriving by link in
// and leaving by link out (own links of the node): the out link costs what a link of the
// override's class costs instead of its own. 0 when no override applies. reverse and sideLevel
// are those the out link's own cost was taken with.
std::int64_t searchClassOverride(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, int in, int out, bool reverse,
                                 int sideLevel)
{
    if (info.ban_count == 0 || in < 0 || out < 0 || in >= info.own || out >= info.own) return 0;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const bool timed = !cfg.ignore_time_conditions && cfg.departure_date != nullptr;
    int cls = -1;
    if (!MDB_road_class_override(timed ? info.slot->map : nullptr, info.bans, info.ban_count, cfg, info.links[in].road_index,
                                 info.links[out].road_index, timed ? searchSecondsTo(ctx, info.node.pos) : 0, &cls))
        return 0;
    const MDB_link_type& l = info.links[out];
    return searchClassChange(ctx, info.slot, static_cast<std::uint32_t>(info.node.id), l, MDB_link_class(l), cls, reverse, sideLevel);
}

// The cost of passing the node arriving by link a (the node's link back where the route comes
// from) and leaving by link b: turn and road change. false when the turn is a U-turn that is
// not allowed.
bool searchConnect(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, int a, int b, std::uint32_t* cost)
{
    *cost = 0;
    if (a < 0 || b < 0 || a >= info.own || b >= info.own) return true;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const MDB_link_type& la = info.links[a];
    const MDB_link_type& lb = info.links[b];
    if (a == b && !cfg.allow_u_turns) return false;
    std::uint64_t c = 0;
    if (la.road != lb.road) {
        c += static_cast<std::uint64_t>(cfg.road_change_cost) *
             (cfg.fastest ? 1u : ctx->cost.class_speed_ms[MDB_link_class(lb)]);
    }
    const std::uint8_t in = static_cast<std::uint8_t>(la.heading + 128);
    std::uint32_t turn = 0;
    if (cfg.turn_factor != 0 && in != lb.heading) {
        bool u_turn = false;
        turn = MDB_turn_cost(&ctx->cost, info.slot, MDB_link_class(la), MDB_link_class(lb), MDB_link_road_level(la),
                             MDB_link_road_level(lb), in, lb.heading, false, false, false, false, false, &u_turn);
        if (u_turn && !cfg.allow_u_turns) return false;
    }
    // Crossing the node's other roads, in the fastest mode where the turn costs nothing.
    if (cfg.fastest && cfg.crossing_unit != 0 && turn == 0)
        turn = MDB_crossing_cost(&ctx->cost, info.links, info.own, in, lb.heading, MDB_link_class(la), MDB_link_road_level(la),
                                 false, nullptr);
    c += turn;
    if (c == 0) return true;
    // Within the soft costs' share of the link the route goes on by.
    const std::uint64_t base = cfg.fastest ? MDB_link_time(&ctx->cost, lb.length, MDB_link_class(lb), lb.class_byte & MDB_CLASS_SPEED_MASK,
                                                           (lb.class_byte & MDB_CLASS_MILES) != 0)
                                           : lb.length;
    c = std::min(c, MDB_soft_cost_cap(cfg, base));
    *cost = static_cast<std::uint32_t>(std::min<std::uint64_t>(c, kSearchInf - 1));
    return true;
}

// The cost of passing the node beside the end onto link b, the end's road towards the end
// position (conn: searchConnect's): the route goes along b only as far as the end, so the
// soft costs of the turn stay within their share of that part, not of the whole link.
std::uint32_t searchEndConnect(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, int b, std::uint32_t conn)
{
    const MDB_road_pos_type* end = ctx->side[kSearchBackward].origin;
    if (conn == 0 || b < 0 || b >= info.own || !end) return conn;
    const bool atA = end->node_a >= 0 && static_cast<std::uint32_t>(info.node.id) == static_cast<std::uint32_t>(end->node_a);
    const std::uint32_t metres = MDB_pos_units_metres(atA ? end->dist_a : end->dist_b);
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const MDB_link_type& lb = info.links[b];
    const std::uint64_t base = cfg.fastest ? MDB_link_time(&ctx->cost, metres, MDB_link_class(lb), lb.class_byte & MDB_CLASS_SPEED_MASK,
                                                           (lb.class_byte & MDB_CLASS_MILES) != 0)
                                           : metres;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(conn, MDB_soft_cost_cap(cfg, base)));
}

// The key of the costs the node cache keeps for the nodes of a map (mdb_search_store): every
// setting and per-class value the link, turn, crossing and soft costs are taken from, whether
// the map is the bridge map (its turns cost less, and with other maps its links cost
// bridge_factor eighths) and whether it drives on the left. false when this search keeps no
// costs for the map: with chain crossing costs (they depend on the side's level).
bool searchCostKey(const MDB_search_ctx_type* ctx, const MDB_rte_map_type* slot, mdb_search_store::SearchCostKey_t* key)
{
    const MDB_rte_cfg_type& c = MDB_rte_cfg_or_default(ctx->cfg);
    if (c.chain_crossing_costs != 0 && c.crossing_level != 0) return false;
    const MDB_route_ctx_type& cost = ctx->cost;
    const std::uint32_t bridge = slot == nullptr || slot != cost.bridge ? 0u : cost.map_count > 1 ? 2u : 1u;
    const std::uint32_t settings[] = {
        std::uint32_t{c.fastest}, std::uint32_t{c.allow_u_turns}, c.road_change_cost, c.turn_factor, c.crossing_unit,
        std::uint32_t{c.crossing_class}, std::uint32_t{c.vehicle_type}, std::uint32_t{c.avoid_carpool},
        static_cast<std::uint32_t>(c.restricted_access_penalty), std::uint32_t{c.toll_factor}, std::uint32_t{c.avoid_flagged_roads},
        std::uint32_t{c.bridge_factor}, std::uint32_t{c.unpaved_factor}, std::uint32_t{c.avoid_major_roads},
        std::uint32_t{c.class_drop_length}, std::uint32_t{c.distance_class_costs}, std::uint32_t{c.soft_cost_shift},
        slot ? slot->flags & MDB_SLOT_LEFT_HAND : 0u, bridge};
    static_assert(sizeof settings / sizeof settings[0] + 3 * MDB_ROAD_CLASSES == mdb_search_store::kSearchCostKeyWords,
                  "the key holds every setting and per-class value");
    mdb_search_store::SearchCostKey_t& k = *key;
    std::size_t i = 0;
    for (const std::uint32_t v : settings) k[i++] = v;
    for (int g = 0; g < MDB_ROAD_CLASSES; ++g) {
        k[i++] = cost.class_speed_ms[g];
        k[i++] = cost.class_time_factor[g];
        k[i++] = cost.class_length_ratio[g];
    }
    return true;
}

// A kept cost word's answer (false: unknown), and the word kept for a cost just taken.
bool searchMemoAnswer(std::uint32_t word, bool* open, std::uint32_t* cost)
{
    if (word == mdb_search_store::SearchCostMemo::kUnknown) return false;
    *open = word != mdb_search_store::SearchCostMemo::kClosed;
    if (*open) *cost = word;
    return true;
}
void searchMemoKeep(std::uint32_t* word, bool open, std::uint32_t cost)
{
    if (!open) {
        *word = mdb_search_store::SearchCostMemo::kClosed;
    } else if (cost < mdb_search_store::SearchCostMemo::kClosed - 1) {
        *word = cost;
    }
}

#ifndef NDEBUG
// Debug builds check every kept cost against the cost taken afresh: a setting the key leaves
// out would show here.
void searchMemoCheck(bool keptOpen, std::uint32_t kept, bool open, std::uint32_t cost)
{
    if (keptOpen != open || (open && kept != cost)) {
        std::fprintf(stderr, "route search: a kept cost (%u, %d) differs from its cost (%u, %d)\n", kept, keptOpen ? 1 : 0, cost,
                     open ? 1 : 0);
        std::abort();
    }
}
#endif

// A cost through a kept word (null: none kept): the word's answer when it has one, else the
// cost take(&cost) answers, kept. false: closed.
template <typename Take>
bool searchThroughMemo(std::uint32_t* word, std::uint32_t* cost, Take take)
{
    bool open = false;
    if (word && searchMemoAnswer(*word, &open, cost)) {
#ifndef NDEBUG
        std::uint32_t fresh = 0;
        const bool freshOpen = take(&fresh);
        searchMemoCheck(open, *cost, freshOpen, fresh);
#endif
        if (!open) *cost = 0;
        return open;
    }
    *cost = 0;
    open = take(cost);
    if (word) searchMemoKeep(word, open, *cost);
    return open;
}

// The cost of the node's own link k taken by a side on the given level, through the node's
// kept costs: false when the link is closed.
bool searchLinkCost(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, int k, bool reverse, int sideLevel,
                    std::uint32_t* cost)
{
    std::uint32_t* word = info.memo && k < info.own ? info.memo + (reverse ? info.own : 0) + k : nullptr;
    return searchThroughMemo(word, cost, [&](std::uint32_t* c) { return searchLinkCostTaken(ctx, info, info.links[k], reverse, sideLevel, c); });
}

// searchConnect through the node's kept costs.
bool searchConnectKept(const MDB_search_ctx_type* ctx, const SearchNodeInfo_t& info, int a, int b, std::uint32_t* cost)
{
    const int n = info.own;
    std::uint32_t* word = info.memo && n <= mdb_search_store::SearchCostMemo::kConnLinks && a >= 0 && b >= 0 && a < n && b < n
                              ? info.memo + 2 * n + a * n + b
                              : nullptr;
    return searchThroughMemo(word, cost, [&](std::uint32_t* c) { return searchConnect(ctx, info, a, b, c); });
}

// Closed records, hashed by node reference. The reference's low bits are a byte offset within
// the map's node section and its high bits the map's number: the bits are mixed, so that the
// same offsets in different maps and nodes a few bytes apart fall into different buckets. (The
// records of one node share a bucket, newest first, whatever the hash.)
std::uint32_t searchBucket(std::uint32_t node, std::uint32_t mask)
{
    std::uint32_t h = node * 0x9E3779B1u;
    h ^= h >> 15;
    return h & mask;
}

std::uint32_t searchClosedFind(const MDB_search_ctx_type* ctx, const MDB_search_side_type& s, std::uint32_t node,
                               std::uint32_t prev, std::uint32_t road)
{
    for (std::uint32_t i = s.hash[searchBucket(node, s.hash_mask)]; i != MDB_NO_INDEX; i = ctx->closed[i].next) {
        const MDB_closed_node_type& c = ctx->closed[i];
        if (c.node == node && c.prev == prev && c.road == road) return i;
    }
    return MDB_NO_INDEX;
}

// The buckets a side starts with; they double whenever the side holds half as many records,
// up to the room reserved for them: most look-ups are of nodes the side has not settled, and
// an empty bucket answers them without touching a record.
constexpr std::uint32_t kSearchFirstBuckets = 4096;

void searchHashStart(MDB_search_side_type& s)
{
    const std::uint32_t n = std::min(s.hash_room, kSearchFirstBuckets);
    std::memset(s.hash, 0xFF, std::size_t{n} * 4);
    s.hash_mask = n - 1;
    s.hash_records = 0;
}

// Doubles the side's buckets. The records of old bucket b go to b or b + n; they are chained
// again oldest first, so that every bucket keeps its records newest first (the order in which
// meetings are looked at).
void searchHashGrow(MDB_search_ctx_type* ctx, MDB_search_side_type& s)
{
    const std::uint32_t n = s.hash_mask + 1;
    if (n >= s.hash_room) return;
    std::vector<std::uint32_t> chain;
    chain.reserve(64);
    std::memset(s.hash + n, 0xFF, std::size_t{n} * 4);
    s.hash_mask = 2 * n - 1;
    // The buckets are taken in order, their records are anywhere in the area: the first record
    // of a bucket a few ahead is asked for while this one's are chained.
    constexpr std::uint32_t kAhead = 16;
    for (std::uint32_t b = 0; b < n; ++b) {
        if (b + kAhead < n && s.hash[b + kAhead] != MDB_NO_INDEX) __builtin_prefetch(&ctx->closed[s.hash[b + kAhead]]);
        chain.clear();
        for (std::uint32_t i = s.hash[b]; i != MDB_NO_INDEX; i = ctx->closed[i].next) chain.push_back(i);
        s.hash[b] = MDB_NO_INDEX;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::uint32_t to = searchBucket(ctx->closed[*it].node, s.hash_mask);
            ctx->closed[*it].next = s.hash[to];
            s.hash[to] = *it;
        }
    }
}

bool searchClosedAny(const MDB_search_ctx_type* ctx, const MDB_search_side_type& s, std::uint32_t node)
{
    for (std::uint32_t i = s.hash[searchBucket(node, s.hash_mask)]; i != MDB_NO_INDEX; i = ctx->closed[i].next)
        if (ctx->closed[i].node == node) return true;
    return false;
}

constexpr double kSearchToRad = 3.14159265358979323846 / 2147483648.0;

// MDB_search_bound (the search's own calls are inlined).
inline double searchBound(const MDB_search_ctx_type* ctx, const MDB_position_type& p, int e)
{
    const MDB_position_type& at = ctx->side[e].origin->pos;
    const double dlat = static_cast<double>(p.lat) - at.lat;
    double c = ctx->pot_cos;
    if (ctx->pot_mean) {
        // cos(end + d) for the half difference d, to the third power of d.
        const double d = dlat * (kSearchToRad / 2);
        c = ctx->pot_end_cos[e] * (1 - d * d / 2) - ctx->pot_end_sin[e] * d * (1 - d * d / 6);
    }
    const double dlon = (static_cast<double>(p.lon) - at.lon) * c;
    return std::sqrt(dlat * dlat + dlon * dlon) * ctx->cost_per_unit;
}

// The potential at a position: half the difference of the lower bounds to the end and from
// the start.
double searchPotential(const MDB_search_ctx_type* ctx, const MDB_position_type& p)
{
    if (ctx->cost_per_unit <= 0) return 0;
    return (searchBound(ctx, p, 1) - searchBound(ctx, p, 0)) / 2;
}

// The key of a state of side s at a position.
double searchKey(const MDB_search_ctx_type* ctx, int s, std::uint32_t cost, const MDB_position_type& p)
{
    const double pot = searchPotential(ctx, p);
    return static_cast<double>(cost) + (s == 0 ? pot : -pot);
}

// Heap of open states: binary. (Four children an entry, each pop half as many levels, were no
// faster over the searches' own sequences of states in and out: bench_route replays them.)
[[gnu::always_inline]] inline bool searchHeapPush(MDB_search_side_type& s, const MDB_search_node_type& n, std::uint32_t hint)
{
    if (s.heap_count >= s.heap_room) return false;
    const std::uint32_t r = MDB_open_store(s, n);
    MDB_open_key_type* const h = s.heap;
    std::uint32_t i = s.heap_count++;
    while (i > 0) {
        const std::uint32_t p = MDB_open_heap_parent(i);
        if (!(n.key < h[p].key)) break;
        h[i] = h[p];
        i = p;
    }
    h[i] = MDB_open_key_type{n.key, r, hint};
    return true;
}

[[gnu::always_inline]] inline MDB_search_node_type searchHeapPop(MDB_search_side_type& s)
{
    MDB_open_key_type* const h = s.heap;
    const MDB_open_key_type top = h[0];
    const MDB_open_key_type last = h[--s.heap_count];
    std::uint32_t i = 0;
    const std::uint32_t n = s.heap_count;
    // The hole goes down along the smaller children to a leaf, then the last entry rises from
    // there past every entry on that path whose key is not below its own: the place where a
    // sift from the top would have stopped (keys grow along the path), with one comparison a
    // level on the way down.
    // (Where both children exist the choice is made without a branch: it goes either way.)
    for (std::uint32_t c = 1; c + 1 < n; c = 2 * i + 1) {
        c += h[c + 1].key < h[c].key ? 1u : 0u;
        h[i] = h[c];
        i = c;
    }
    if (2 * i + 1 < n) {
        h[i] = h[2 * i + 1];
        i = 2 * i + 1;
    }
    while (i > 0) {
        const std::uint32_t p = MDB_open_heap_parent(i);
        if (h[p].key < last.key) break;
        h[i] = h[p];
        i = p;
    }
    if (n > 0) h[i] = last;
    return MDB_open_take(s, top);
}

constexpr double kSearchNoKey = 1e300;

double searchTop(const MDB_search_side_type& s)
{
    return s.heap_count ? s.heap[0].key : kSearchNoKey;
}

// The description of a node reference for the progress callback.
MDB_step_report_type searchDescribe(const MDB_search_ctx_type* ctx, std::uint32_t ref)
{
    MDB_step_report_type r;
    if (ref == MDB_NO_NODE) return r;
    const std::uint32_t m = searchRefMap(ctx, ref), id = searchRefId(ctx, ref);
    if (m < ctx->map_count && ctx->maps[m]) r.map_id = ctx->maps[m]->map_id;
    r.id_low = static_cast<std::uint16_t>(id & 0xFFFF);
    r.id_high = static_cast<std::uint8_t>((id >> 16) & 0xFF);
    return r;
}

// Tells the progress callback of a search event (when it wants to hear of them): status 1
// when it asks to stop.
// (The report is a call of its own: most searches hear of no events, and the test stays
// inline at the node loop's several calls.)
[[gnu::noinline]] int searchEventReport(const MDB_search_ctx_type* ctx, int kind, std::uint32_t node, std::uint32_t entry)
{
    const MDB_step_report_type a = searchDescribe(ctx, node), b = searchDescribe(ctx, entry);
    return ctx->progress(kind, &a, &b, ctx->percent, ctx->progress_data) ? MDB_OK : MDB_BAD_DATA;
}
[[gnu::always_inline]] inline int searchEvent(const MDB_search_ctx_type* ctx, int kind, std::uint32_t node, std::uint32_t entry)
{
    return ctx->events ? searchEventReport(ctx, kind, node, entry) : MDB_OK;
}

} // namespace

void MDB_search_mean_bound(MDB_search_ctx_type* ctx, const MDB_position_type& start, const MDB_position_type& end)
{
    constexpr double kSpan = 4 * 3.14159265358979323846 / 180, kPolar = 75 * 3.14159265358979323846 / 180;
    const double lat[2] = {start.lat * kSearchToRad, end.lat * kSearchToRad};
    const double dlon = std::fabs(static_cast<double>(start.lon) - end.lon) * kSearchToRad;
    ctx->pot_mean = false;
    if (std::fabs(lat[0] - lat[1]) > kSpan || dlon > kSpan || std::max(std::fabs(lat[0]), std::fabs(lat[1])) > kPolar) return;
    ctx->pot_mean = true;
    ctx->cost_per_unit = ctx->cost_per_unit * 0.985 / 0.97;
    for (int e = 0; e < 2; ++e) {
        ctx->pot_end_cos[e] = std::cos(lat[e]);
        ctx->pot_end_sin[e] = std::sin(lat[e]);
    }
}

double MDB_search_bound(const MDB_search_ctx_type* ctx, const MDB_position_type& p, int e)
{
    return searchBound(ctx, p, e);
}

bool MDB_open_heap_push(MDB_search_side_type* side, const MDB_search_node_type& n, std::uint32_t hint)
{
    return searchHeapPush(*side, n, hint);
}

MDB_search_node_type MDB_open_heap_pop(MDB_search_side_type* side)
{
    return searchHeapPop(*side);
}

int MDB_evict_open_leaf(MDB_search_ctx_type* ctx, int s)
{
    MDB_search_side_type& side = ctx->side[s];
    const std::uint32_t n = side.heap_count;
    std::uint32_t at = MDB_NO_INDEX;
    int atLevel = 6;
    double atKey = 0;
    // The leaves: the entries without a child (and with a parent).
    for (std::uint32_t i = std::max<std::uint32_t>(MDB_open_heap_first_leaf(n), 1); i < n; ++i) {
        const MDB_open_rec_type& r = side.recs[side.heap[i].rec];
        if (r.prev == MDB_NO_NODE) continue;
        const int level = r.flags & 7;
        if (level > 5) continue;
        if (level < atLevel || (level == atLevel && side.heap[i].key > atKey)) {
            at = i;
            atLevel = level;
            atKey = side.heap[i].key;
        }
    }
    if (at == MDB_NO_INDEX) return MDB_NO_ROOM;
    const std::uint32_t rec = side.heap[at].rec;
    if (int st = searchEvent(ctx, MDB_ROUTE_EVENT_EVICTED, side.recs[rec].node, side.recs[rec].prev)) return st;
    // A leaf leaves the heap: the last entry takes its place and rises as far as its key lets it.
    const MDB_open_key_type last = side.heap[--side.heap_count];
    if (at < side.heap_count) {
        std::uint32_t i = at;
        while (i > 0) {
            const std::uint32_t p = MDB_open_heap_parent(i);
            if (!(last.key < side.heap[p].key)) break;
            side.heap[i] = side.heap[p];
            i = p;
        }
        side.heap[i] = last;
    }
    side.recs[rec].node = side.free_rec;
    side.free_rec = rec;
    if (ctx->stats) ++ctx->stats->evicted;
    return MDB_OK;
}

namespace {

} // namespace

const MDB_route_level_row_type MDB_route_level_rows[25] = {
    // Row set 0.
    {{1, 2, 3}, {5, 1, 0}, 500, 10, 0, 1, 16},
    {{1, 2, 3}, {5, 1, 0}, 2000, 20, 0, 1, 8},
    {{1, 3, 4}, {10, 5, 0}, 7500, 35, 5, 0, 4},
    {{1, 3, 4}, {10, 5, 0}, 50000, 45, 10, 0, 0},
    {{1, 3, 4}, {10, 5, 0}, 100000, 60, 20, 0, 0},
    // Row set 1.
    {{1, 2, 3}, {7, 3, 0}, 1000, 25, 0, 5, 16},
    {{1, 2, 3}, {7, 3, 0}, 8000, 45, 0, 2, 16},
    {{1, 4, 6}, {15, 8, 0}, 15000, 65, 10, 1, 8},
    {{1, 4, 6}, {15, 8, 0}, 125000, 75, 30, 1, 8},
    {{1, 4, 6}, {15, 8, 0}, 250000, 85, 75, 0, 0},
    // Row set 2.
    {{1, 2, 4}, {15, 7, 0}, 2000, 30, 2, 10, 32},
    {{1, 2, 8}, {25, 15, 0}, 20000, 60, 5, 3, 32},
    {{1, 4, 12}, {25, 10, 0}, 50000, 75, 20, 2, 16},
    {{1, 4, 12}, {25, 10, 0}, 300000, 85, 40, 1, 16},
    {{1, 4, 12}, {25, 10, 0}, 500000, 90, 80, 0, 0},
    // Row set 3.
    {{1, 2, 6}, {25, 15, 0}, 3000, 35, 3, 17, 64},
    {{1, 2, 6}, {40, 25, 0}, 25000, 60, 10, 8, 24},
    {{1, 4, 16}, {50, 30, 0}, 100000, 77, 25, 5, 16},
    {{1, 6, 16}, {65, 40, 0}, 400000, 88, 70, 2, 16},
    {{1, 6, 16}, {65, 40, 0}, 800000, 90, 85, 0, 0},
    // Row set 4.
    {{1, 4, 10}, {50, 50, 0}, 5000, 40, 5, 25, 96},
    {{1, 4, 10}, {50, 50, 0}, 45000, 65, 15, 15, 32},
    {{1, 8, 20}, {90, 50, 0}, 200000, 80, 40, 8, 16},
    {{1, 8, 20}, {90, 50, 0}, 500000, 90, 75, 3, 8},
    {{1, 8, 20}, {90, 50, 0}, 900000, 95, 85, 0, 0},
};

namespace {

// The level row of a side (null on level 5 and above).
const MDB_route_level_row_type* searchLevelRow(const MDB_search_ctx_type* ctx, const MDB_search_side_type& side)
{
    if (side.level > 4) return nullptr;
    const std::uint8_t table = std::min<std::uint8_t>(MDB_rte_cfg_or_default(ctx->cfg).level_table, 4);
    return &MDB_route_level_rows[table * 5 + side.level];
}

// The records of which the distance mode's first climbs are counted: what a 4 MB work area
// held when a settled state took 44 bytes, so that a larger pool does not hold a side on its
// level longer where its row's ups and reach call for the climb.
constexpr std::uint64_t kSearchDistanceClimbRecords = 60000;

// The closed records still free when the distance mode forces a side up while the other side
// is on a higher level already: a share of the area, and at least as many as leave both sides
// room to meet on the higher level (in a small area the side climbs by its row as before).
constexpr std::uint64_t kSearchDistanceLastFree = 3;  // per cent
constexpr std::uint32_t kSearchDistanceLastRecords = 2000;

std::uint32_t searchFreeClosed(const MDB_search_ctx_type* ctx)
{
    return ctx->closed_room > ctx->closed_count ? ctx->closed_room - ctx->closed_count : 0;
}

// The closed records still free when the distance mode lets a side onto the top level that the
// other side is on already (a share of the room, at least kSearchDistanceLastRecords).
constexpr std::uint64_t kSearchDistanceTopFree = 6;  // per cent

// Whether the distance mode holds side s below the top level because the other side is there:
// the top level's network (the motorways) is too sparse for the shortest way between two of its
// far-apart parts, and a route on it at both ends keeps to it over the middle (1 to 3 % longer
// on the generated country of 4 million junctions, where routes climb onto it). With one side
// on it and the other on the level below, the meeting comes down from it wherever the shortest
// way does. Such a side climbs only once the area runs short: free tells whether it may then.
bool searchDistanceTopHeld(const MDB_search_ctx_type* ctx, int s, std::uint32_t freeRecs, bool* may)
{
    const MDB_search_side_type& side = ctx->side[s];
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint8_t top = std::min<std::uint8_t>(cfg.top_level, ctx->level_cap);
    if (cfg.fastest || side.level + 1 < top || ctx->side[1 - s].level <= side.level) return false;
    const std::uint32_t mark = std::max(kSearchDistanceLastRecords,
                                        static_cast<std::uint32_t>(std::uint64_t{ctx->closed_room} * kSearchDistanceTopFree / 100));
    *may = side.ups != 0 && freeRecs < mark;
    return true;
}

// Whether side s, out of open states with none kept back, has settled every state that a
// route of this run could pass: then, with no meeting yet, no route joins the two ends. That
// holds when the side searched every level (it never climbed), left out no link (no start free
// distance at its start, no change into another family refused, no bridge map closed) and the
// other side took its start states (a meeting at them is looked for as the later of the two
// sides settles the node).
bool searchExhausted(const MDB_search_ctx_type* ctx, int s, bool freeStart)
{
    const MDB_search_side_type& side = ctx->side[s];
    const MDB_search_side_type& other = ctx->side[1 - s];
    return side.heap_count == 0 && side.pending_count == 0 && side.level == 0 && side.level0_changes == 0 &&
           !ctx->bridge_closed && other.seeds_open == 0 && (s == kSearchBackward || freeStart);
}

} // namespace

void MDB_side_thresholds(MDB_search_ctx_type* ctx, int s)
{
    MDB_search_side_type& side = ctx->side[s];
    const MDB_route_level_row_type* row = searchLevelRow(ctx, side);
    std::uint32_t p1 = row ? row->mem1 : 100, p2 = row ? row->mem2 : 100;
    if (ctx->initial_estimate > 250000 && side.level < 3) p1 = p1 * 77 / 128;
    if (MDB_rte_cfg_or_default(ctx->cfg).low_level_widening && side.level < 2) {
        p1 = p1 * (side.level + 1u) / 4;
        p2 = 0;
    }
    // The shares are of `of` records; the room beyond them counts as free. In the distance
    // mode the share before which a side does not climb at all is of at most
    // kSearchDistanceClimbRecords, the one that makes it climb on fewer ups of the whole room:
    // a side climbs by its row's ups and reach after as many states whatever the area, and is
    // forced up only once the area really runs short.
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint64_t room = ctx->closed_room;
    const std::uint64_t of = cfg.fastest && cfg.climb_records != 0 ? std::min<std::uint64_t>(room, cfg.climb_records) : room;
    const std::uint64_t of2 = cfg.fastest ? of : std::min<std::uint64_t>(room, kSearchDistanceClimbRecords);
    side.free_mark1 = static_cast<std::uint32_t>(room - of + (100 - std::min<std::uint32_t>(p1, 100)) * of / 100);
    side.free_mark2 = static_cast<std::uint32_t>(room - of2 + (100 - std::min<std::uint32_t>(p2, 100)) * of2 / 100);
}

bool MDB_side_may_climb(const MDB_search_ctx_type* ctx, int s)
{
    const MDB_search_side_type& side = ctx->side[s];
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    if (side.level >= std::min<std::uint8_t>(cfg.top_level, ctx->level_cap)) return false;
    if (ctx->initial_estimate < cfg.climb_floor) return false;
    const MDB_route_level_row_type* row = searchLevelRow(ctx, side);
    if (!row) return false;
    std::uint32_t freeRecs = searchFreeClosed(ctx);
    if (bool may = false; searchDistanceTopHeld(ctx, s, freeRecs, &may)) return may;
    // In the time mode the nodes the side passed along chains count as the records they would
    // have taken: the side climbs after as much of the network as it would with a state at
    // each. (The distance mode climbs by its records alone: the main roads' network is dense
    // enough for the shortest way, the motorways' is not.)
    if (cfg.fastest) freeRecs -= std::min(freeRecs, side.chain_nodes);
    if (freeRecs > side.free_mark2) return false;
    const int e = static_cast<int>(side.ups) - static_cast<int>(side.ups_away);
    for (int i = 0; i < 3; ++i)
        if (e >= row->count[i] && side.up_runs[i] >= row->runs[i] && side.reach >= row->distance) return true;
    // The memory rule. In the distance mode a side whose other side is on a higher level already
    // is forced up only once the area is nearly full: the other side grows slowly on its sparser
    // network, this one keeps its roads to meet it, and the route leaves them for the higher
    // network at one end only. (Forced up together, both sides drop their roads wherever the
    // area ran short, which is near the meeting, and the route goes round by the higher network
    // at both ends.)
    std::uint32_t mark = side.free_mark1;
    if (!cfg.fastest && ctx->side[1 - s].level > side.level)
        mark = std::min(mark, std::max(kSearchDistanceLastRecords,
                                       static_cast<std::uint32_t>(std::uint64_t{ctx->closed_room} * kSearchDistanceLastFree / 100)));
    return side.ups != 0 && freeRecs < mark && (side.up_runs[0] >= (row->runs[0] + 3) / 4 || side.up_runs[1] != 0);
}

void MDB_climb_level(MDB_search_ctx_type* ctx, int s)
{
    MDB_search_side_type& side = ctx->side[s];
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const MDB_route_level_row_type* row = searchLevelRow(ctx, side);
    const std::uint32_t keep = row ? row->keep : 0, slack = row ? row->slack : 0;
    std::uint32_t lower = cfg.low_level_widening && side.level < 2 ? keep / 2 : 0;
    // Over maps whose nodes all carry their level no lower state is kept, and a state below the
    // new level takes its node's level (the highest of its links) before it is judged.
    bool allLevelled = true;
    for (std::uint16_t m = 0; m < ctx->map_count && allLevelled; ++m)
        allLevelled = ctx->maps[m] && ctx->maps[m]->map && (ctx->maps[m]->map->nod.flags & 0x200) != 0;
    if (allLevelled) lower = keep;
    ++side.level;
    side.ups = side.ups_away = side.below_other = 0;
    std::fill_n(side.up_runs, 3, std::uint8_t{0});
    MDB_side_thresholds(ctx, s);
    // The open states in key order: those on the new level stay, of the others the first keep
    // within the row's slack of the best key.
    if (side.heap_count > 0) {
        MDB_open_key_type* h = side.heap;
        const std::uint32_t n = side.heap_count;
        std::sort(h, h + n, [](const MDB_open_key_type& a, const MDB_open_key_type& b) {
            return a.key < b.key || (a.key == b.key && a.rec < b.rec);
        });
        const double f = h[0].key;
        const double limit = f + std::fabs(f) * slack / 256.0;
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            MDB_open_rec_type& r = side.recs[h[i].rec];
            if (allLevelled && (r.flags & 7) < side.level) {
                const MDB_rte_map_type* slot = MDB_route_map_get(ctx, searchRefMap(ctx, r.node));
                MDB_node_type node;
                MDB_node_query_type q;
                q.id = static_cast<std::int32_t>(searchRefId(ctx, r.node));
                int level = 0;
                if (slot && MDB_node_read_core(slot, &node, &q) == MDB_OK &&
                    MDB_node_level(slot, &ctx->cost, &node, &q, &level) == MDB_OK)
                    r.flags = static_cast<std::uint16_t>((r.flags & ~7u) | static_cast<std::uint16_t>(std::min(level, 7)));
            }
            bool stays = (r.flags & 7) >= side.level;
            if (!stays && lower < keep && h[i].key <= limit) {
                stays = true;
                ++lower;
            }
            if (stays) {
                h[kept++] = h[i];  // (a sorted array is a heap)
            } else {
                if (r.prev == MDB_NO_NODE && side.seeds_open) --side.seeds_open;
                r.node = side.free_rec;
                side.free_rec = h[i].rec;
            }
        }
        side.heap_count = kept;
        searchTrace(MDB_route_heap_op_type::CLIMB, s, 0, kept);
    }
    // Pending states more than one level below the new level go.
    if (!side.flushed && side.pending_count) {
        std::uint8_t kept = 0;
        for (std::uint8_t i = 0; i < side.pending_count; ++i)
            if ((side.pending[i].flags & 7) + 1 >= side.level) side.pending[kept++] = side.pending[i];
        side.pending_count = kept;
        if (kept == 0) side.pending_runs = 0;
    }
}

namespace {

// Puts a state into side s's open states, giving up another one when they are full; reports it.
int searchOpenPush(MDB_search_ctx_type* ctx, int s, const MDB_search_node_type& n,
                   std::uint32_t hint = mdb_search_store::kSearchNoHead)
{
    MDB_search_side_type& side = ctx->side[s];
    if (!searchHeapPush(side, n, hint)) {
        if (int st = MDB_evict_open_leaf(ctx, s)) return st;
        searchTrace(MDB_route_heap_op_type::EVICT, s);
        if (!searchHeapPush(side, n, hint)) return MDB_NO_ROOM;
    }
    searchTrace(MDB_route_heap_op_type::PUSH, s, n.key);
    return searchEvent(ctx, MDB_ROUTE_EVENT_OPENED, n.node, n.prev);
}

// A state waits in the pending list while it carries this flag.
constexpr std::uint16_t kSearchPendingFlag = 0x10;

// Merges side s's pending list into its open states; from now on states reached across a map
// edge go straight in.
int MDB_flush_pending(MDB_search_ctx_type* ctx, int s)
{
    MDB_search_side_type& side = ctx->side[s];
    side.flushed = true;
    int st = MDB_OK;
    for (std::uint8_t i = 0; i < side.pending_count; ++i) {
        MDB_search_node_type n = side.pending[i];
        n.flags = static_cast<std::uint16_t>(n.flags & ~kSearchPendingFlag);
        if (st == MDB_OK) st = searchOpenPush(ctx, s, n);
    }
    side.pending_count = 0;
    side.pending_runs = 0;
    if (ctx->stats) ++ctx->stats->flushes;
    return st;
}

// Puts a state reached across a map edge into side s's pending list, behind every pending state
// whose key is not above its own; a list that becomes full is flushed at once.
int MDB_add_pending(MDB_search_ctx_type* ctx, int s, const MDB_search_node_type& n)
{
    MDB_search_side_type& side = ctx->side[s];
    if (!side.pending || side.pending_count >= side.pending_room) return searchOpenPush(ctx, s, n);
    std::uint8_t at = side.pending_count;
    while (at > 0 && side.pending[at - 1].key > n.key) {
        side.pending[at] = side.pending[at - 1];
        --at;
    }
    side.pending[at] = n;
    side.pending[at].flags = static_cast<std::uint16_t>(n.flags | kSearchPendingFlag);
    ++side.pending_count;
    if (side.pending_count >= side.pending_room) return MDB_flush_pending(ctx, s);
    return MDB_OK;
}

// The search's progress in percent (85 at most before a meeting): how far both sides came
// towards their targets.
std::uint8_t searchPercent(const MDB_search_ctx_type* ctx)
{
    if (ctx->best.cost != kSearchInf) {
        // After the first meeting: the steps taken since against the configuration's extra steps.
        const std::uint32_t extra = MDB_rte_cfg_or_default(ctx->cfg).extra_steps;
        if (extra == 0) return 100;
        return static_cast<std::uint8_t>(std::min<std::uint64_t>(85 + std::uint64_t{ctx->extra_taken} * 15 / extra, 100));
    }
    const std::uint64_t e = ctx->initial_estimate;
    if (e == 0) return ctx->percent;
    const std::uint64_t left = std::uint64_t{ctx->side[0].best_estimate} + ctx->side[1].best_estimate;
    if (left >= 2 * e) return 0;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>((2 * e - left) * 85 / e, 85));
}

// After an expansion of side s: the pending list is flushed when the search came far enough
// (progress_mark2, or progress_mark1 with expansion_limit expansions since the list began or
// open_limit expansions in a row without coming nearer), when a meeting exists, when fewer
// closed records are free than memory_reserve leaves, or from level 3 on.
bool searchFlushDue(const MDB_search_ctx_type* ctx, int s)
{
    const MDB_search_side_type& side = ctx->side[s];
    if (side.flushed || side.pending_count == 0) return false;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint8_t percent = std::max(ctx->percent, searchPercent(ctx));
    const std::uint64_t reserve = std::uint64_t{ctx->closed_room} * (100 - std::min<std::uint8_t>(cfg.memory_reserve, 100)) / 100;
    const std::uint32_t freeRecs = ctx->closed_room > ctx->closed_count ? ctx->closed_room - ctx->closed_count : 0;
    return (percent >= cfg.progress_mark1 && (side.pending_runs >= cfg.expansion_limit || side.stalls >= cfg.open_limit)) ||
           percent >= cfg.progress_mark2 || ctx->best.cost != kSearchInf || freeRecs < reserve || side.level >= 3;
}

int searchPendingRules(MDB_search_ctx_type* ctx, int s)
{
    MDB_search_side_type& side = ctx->side[s];
    if (side.flushed || side.pending_count == 0) return MDB_OK;
    if (side.pending_runs < 0xFFFF) ++side.pending_runs;
    ctx->percent = std::max(ctx->percent, searchPercent(ctx));
    return searchFlushDue(ctx, s) ? MDB_flush_pending(ctx, s) : MDB_OK;
}

// A search reads every node through the route cache: a node settled in several states (one per
// arrival), met by the other side, or read again by a later search of the same calculation
// context is decoded once. The cache keeps, per map and per class choice, each node's own links
// and restriction records (what a read of every link level gives: the same for every search
// over the map) and the positions of the nodes whose headers were read, in a hash table by node
// id. The links a boundary node gets at a map edge depend on the calculation's map table, so
// they are looked up per search (edgeLinks).
} // namespace

using mdb_search_store::SearchStore_t;
using mdb_search_store::SearchStoreSlot_t;
using mdb_search_store::SearchStoreHead_t;
using mdb_search_store::SearchCostKey_t;
using mdb_search_store::kSearchNoHead;
using mdb_search_store::kSearchLocalCacheBytes;
using mdb_search_store::kSearchFirstArenaBytes;

namespace {

class SearchNodeCache_t {
public:
    SearchNodeCache_t() = default;
    // following: the reads are those of the route the search before found (they count as that
    // search's for what the cache keeps when it makes room).
    explicit SearchNodeCache_t(bool following) : following_(following) {}
    SearchNodeCache_t(const SearchNodeCache_t&) = delete;
    SearchNodeCache_t& operator=(const SearchNodeCache_t&) = delete;
    ~SearchNodeCache_t() { delete local_; }

    // Fills info from the cache or by reading the node (and, with keep, keeps it: the links and
    // records of nodes read before may move then). With side 0 or 1, a boundary node reached
    // from its own map (prev there or none) gets the links across the map edge for that side
    // (not in the bridge map). hint: where the node's record was (from its target entry).
    // Returns the read's status.
    int read(MDB_search_ctx_type* ctx, std::uint32_t ref, SearchNodeInfo_t* info, bool keepIt = true, int side = -1,
             int state_level = 0, std::uint32_t prev = MDB_NO_NODE, std::uint32_t hint = kSearchNoHead)
    {
        const std::uint32_t map_no = searchRefMap(ctx, ref);
        const std::uint32_t id = searchRefId(ctx, ref);
        SearchStore_t* store = storeOf(ctx, map_no);
        if (!store) return MDB_BAD_DATA;
        SearchStoreHead_t* h = hintsValid() ? store->recordAt(hint, id) : nullptr;
        std::uint32_t at = hint;
        last_head_ = kSearchNoHead;
        if (h) searchCount(&MDB_route_probe_type::nodes_hinted);
        if (!h) {
            const SearchStoreSlot_t* e = store->find(id);
            at = e ? e->head : kSearchNoHead;
            h = at != kSearchNoHead ? store->head(at) : nullptr;
        }
        if (h) {
            searchCount(&MDB_route_probe_type::nodes_kept);
            used(h);
            last_head_ = at;
            info->slot = MDB_route_map_get(ctx, map_no);
            info->map_no = static_cast<std::uint16_t>(map_no);
            info->node = h->node;
            // (Nothing reads the rest of a kept node's query: its links and records are here.)
            info->q.id = h->node.id;
            info->own = info->count = h->count;
            info->ban_count = h->ban_count;
            info->links = store->links(at);
            info->targets = store->targets(at, h->count);
            info->bans = store->bans(at, h->count);
            info->memo = memoOf(map_no, store, at, h);
        } else {
            searchPart(MDB_ROUTE_PART_NODE_DECODE);
            searchCount(&MDB_route_probe_type::nodes_decoded);
            info->targets = nullptr;
            info->memo = nullptr;
            if (int st = searchReadNode(ctx, ref, 0, info, false)) return st;
            if (keepIt) keep(store, id, info);
        }
        if (side < 0 || !(info->node.flags & MDB_NODE_BOUNDARY) || map_no == ctx->bridge) return MDB_OK;
        if (prev != MDB_NO_NODE && searchRefMap(ctx, prev) != map_no) return MDB_OK;
        searchPart(MDB_ROUTE_PART_NODE_DECODE);
        return edgeLinks(ctx, ref, info, side, state_level);
    }

    // The search's own node cache keeps the costs it takes at the nodes it expands (for its
    // maps with the key of this search's costs); the others leave them alone.
    void keepCosts() { costs_ = true; }

    // Asks for a node's record (or, without a hint and with table, its table entry) ahead of
    // its read: the work in between hides the wait for memory.
    // (Always inlined: a call of it has no effect the compiler sees, and GCC drops such calls.)
    [[gnu::always_inline]] void prefetch(const MDB_search_ctx_type* ctx, std::uint32_t ref, std::uint32_t hint,
                                         bool table = true) const
    {
        const std::uint32_t map_no = searchRefMap(ctx, ref);
        if (map_no >= stores_.size() || !stores_[map_no]) return;
        const SearchStore_t& store = *stores_[map_no];
        if (hint != kSearchNoHead && hintsValid() && std::size_t{hint} < store.arena.size()) {
            // The head, the links, the targets and the kept costs of a node of up to three
            // links (the costs are read first thing after the links).
            const unsigned char* at = store.arena.data() + hint;
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
            __builtin_prefetch(at + 128);
            __builtin_prefetch(at + 192);
            return;
        }
        if (!table || store.table.empty()) return;
        const std::uint32_t mask = static_cast<std::uint32_t>(store.table.size() - 1);
        __builtin_prefetch(store.table.data() + (SearchStore_t::hash(searchRefId(ctx, ref)) & mask));
    }

    // Asks for a node's table entry ahead of its look-up (its map's nodes taken in first): a run
    // of look-ups asked for together waits for memory once.
    void ask(MDB_search_ctx_type* ctx, std::uint32_t ref)
    {
        if (storeOf(ctx, searchRefMap(ctx, ref))) prefetch(ctx, ref, kSearchNoHead);
    }

    // Asks for the table entries of the own links' targets whose records a node's expansion
    // will look up (those it has not learnt yet): on a large map most nodes expanded are new
    // to it, and each look-up would wait for memory in turn.
    void askTargets(const SearchNodeInfo_t& info) const
    {
        if (info.map_no >= stores_.size() || !stores_[info.map_no]) return;
        const SearchStore_t& store = *stores_[info.map_no];
        if (store.table.empty()) return;
        const std::uint32_t mask = static_cast<std::uint32_t>(store.table.size() - 1);
        for (int k = 0; k < info.own; ++k)
            if (!info.targets || info.targets[k].head == kSearchNoHead)
                __builtin_prefetch(store.table.data() + (SearchStore_t::hash(info.links[k].target) & mask));
    }

    // The position of a node's header (for the keys of the states that reach it) and where its
    // record is (kSearchNoHead when it was not decoded).
    int position(MDB_search_ctx_type* ctx, std::uint32_t map_no, std::uint32_t id, MDB_position_type* pos, std::uint32_t* head)
    {
        *head = kSearchNoHead;
        SearchStore_t* store = storeOf(ctx, map_no);
        MDB_rte_map_type* slot = MDB_route_map_get(ctx, map_no);
        if (!store || !slot) return MDB_BAD_DATA;
        if (const SearchStoreSlot_t* e = store->find(id)) {
            searchCount(&MDB_route_probe_type::positions_kept);
            *pos = e->pos;
            *head = e->head;
            return MDB_OK;
        }
        searchPart(MDB_ROUTE_PART_NODE_DECODE);
        searchCount(&MDB_route_probe_type::positions_read);
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = static_cast<std::int32_t>(id);
        if (int st = MDB_node_read_core(slot, &n, &q)) return st;
        *pos = n.pos;
        // Kept only while there is room: dropping what is kept would take the links of the node
        // being expanded away.
        if (cache_->bytes + store->growth() > cache_->nodeBudget()) return MDB_OK;
        try {
            SearchStoreSlot_t& e = store->insert(id, &cache_->bytes);
            e.pos = n.pos;
        } catch (const std::bad_alloc&) {
            // Short of memory: the position is not kept.
        }
        return MDB_OK;
    }

    // Where the record of the target of an own link with a known position is, from the table
    // (kSearchNoHead when it was not decoded).
    std::uint32_t recordOf(MDB_search_ctx_type* ctx, std::uint32_t map_no, std::uint32_t id)
    {
        SearchStore_t* store = storeOf(ctx, map_no);
        const SearchStoreSlot_t* e = store ? store->find(id) : nullptr;
        return e ? e->head : kSearchNoHead;
    }

    // Where the last read found or kept its node's record (kSearchNoHead: it keeps none), to be
    // given as the hint of later reads of the node.
    std::uint32_t lastHead() const { return last_head_; }

    // Notes beside own link k of the node kept at `at` (id) where its target's position and
    // record are, unless known already: later reads of the target through that link need no
    // look-up in the table.
    void learnTarget(std::uint32_t map_no, std::uint32_t at, std::uint32_t id, int k, const mdb_search_store::SearchTarget_t& t)
    {
        if (map_no >= stores_.size() || !stores_[map_no]) return;
        SearchStore_t& store = *stores_[map_no];
        // (An offset from before the cache last made room may lie inside another record now.)
        if (!hintsValid()) return;
        SearchStoreHead_t* h = store.recordAt(at, id);
        if (!h || k >= h->count) return;
        mdb_search_store::SearchTarget_t& e = store.targets(at, h->count)[k];
        if (e.head == kSearchNoHead) e = t;
    }

private:
    std::uint32_t last_head_ = kSearchNoHead;

    SearchStore_t* storeOf(MDB_search_ctx_type* ctx, std::uint32_t map_no)
    {
        return map_no < stores_.size() && stores_[map_no] ? stores_[map_no] : openStore(ctx, map_no);
    }

    SearchStore_t* openStore(MDB_search_ctx_type* ctx, std::uint32_t map_no)
    {
        MDB_rte_map_type* slot = MDB_route_map_get(ctx, map_no);
        if (!slot || !slot->map) return nullptr;
        if (!cache_) {
            cache_ = ctx->cache;
            if (!cache_) {
                local_ = MDB_route_cache_new(kSearchLocalCacheBytes);
                if (!local_) return nullptr;
                cache_ = local_;
            }
            epoch_ = cache_->epoch;
            if (!following_ || cache_->searches == 0) ++cache_->searches;
            serial_ = static_cast<std::uint8_t>(1 + (cache_->searches - 1) % (mdb_search_store::kSearchUseStep - 1));
        }
        const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
        // The links' classes depend on the alternative class set only where the map has them.
        const std::uint8_t alt = (slot->map->nod.flags & 0x4000) ? cfg.alt_class_set : 0;
        if (stores_.size() <= map_no) {
            stores_.resize(map_no + 1, nullptr);
            memo_.resize(map_no + 1, 0);
        }
        SearchStore_t* store = cache_->storeFor(slot, alt);
        stores_[map_no] = store;
        // The costs kept for the map's nodes hold for this search when its key is theirs; under
        // another key they are taken afresh (the store's generation moves on).
        SearchCostKey_t key;
        memo_[map_no] = costs_ && searchCostKey(ctx, slot, &key) ? 1 : 0;
        if (memo_[map_no] && key != store->cost_key) {
            // Two map numbers of one search on the same map (as the bridge and as itself) keep
            // costs under one key only: the first one's.
            if (sharesStore(map_no, store)) {
                memo_[map_no] = 0;
                return store;
            }
            store->cost_key = key;
            ++store->cost_gen;
        }
        return store;
    }

    // Whether another map number of this search keeps costs in the store.
    bool sharesStore(std::uint32_t map_no, const SearchStore_t* store) const
    {
        for (std::size_t i = 0; i < stores_.size(); ++i)
            if (i != map_no && stores_[i] == store && memo_[i]) return true;
        return false;
    }

    // The kept costs of a node's record for this search (null when the map keeps none for it),
    // forgotten first when they were kept under another key.
    std::uint32_t* memoOf(std::uint32_t map_no, SearchStore_t* store, std::uint32_t at, SearchStoreHead_t* h)
    {
        if (!memo_[map_no]) return nullptr;
        std::uint32_t* memo = store->memo(at, h->count);
        if (h->cost_gen != store->cost_gen) {
            std::fill_n(memo, mdb_search_store::SearchCostMemo::words(h->count), mdb_search_store::SearchCostMemo::kUnknown);
            h->cost_gen = store->cost_gen;
        }
        return memo;
    }

    // Notes a kept record's read: read again when an earlier search kept or read it.
    void used(SearchStoreHead_t* h) const
    {
        const std::uint8_t u = h->used;
        if (u % mdb_search_store::kSearchUseStep == serial_) {
            if (u < mdb_search_store::kSearchUseStep) h->used = static_cast<std::uint8_t>(u + mdb_search_store::kSearchUseKept * mdb_search_store::kSearchUseStep);
            return;
        }
        h->used = static_cast<std::uint8_t>(mdb_search_store::kSearchUseAgain * mdb_search_store::kSearchUseStep + serial_);
    }

    // Record offsets handed out during this search hold while nothing kept was dropped or moved.
    bool hintsValid() const { return cache_ && cache_->epoch == epoch_; }

    // Keeps the node with its own links and room for what searches learn of their targets, so
    // that the keys of the states a kept node leads to need no look-up of their own when it is
    // expanded again; info's links, targets and records then point into the store.
    void keep(SearchStore_t* store, std::uint32_t id, SearchNodeInfo_t* infoOut)
    {
        const SearchNodeInfo_t& info = *infoOut;
        // (Targets are not looked up here: on a first read the expansion asks for each target
        // it costs anyway, and a look-up of every target would be a second one.)
        const std::size_t record = SearchStore_t::recordBytes(info.own, info.ban_count);
        const std::size_t more = record + store->growth();
        if (store->arena.size() + record > 0xFFFFFFF0u || !cache_->room(more)) return;
        try {
            if (store->arena.capacity() == 0) store->arena.reserve(kSearchFirstArenaBytes);
            SearchStoreSlot_t& e = store->insert(id, &cache_->bytes);
            const std::uint32_t at = static_cast<std::uint32_t>(store->arena.size());
            store->arena.resize(store->arena.size() + record);
            SearchStoreHead_t* h = new (store->head(at)) SearchStoreHead_t{info.node, static_cast<std::uint8_t>(info.own),
                                                                           static_cast<std::uint8_t>(info.ban_count)};
            std::uninitialized_copy_n(info.links, info.own, store->links(at));
            std::uninitialized_fill_n(store->targets(at, h->count), info.own,
                                      mdb_search_store::SearchTarget_t{{kSearchUnknownLat, 0}, kSearchNoHead});
            std::uninitialized_fill_n(store->memo(at, h->count), mdb_search_store::SearchCostMemo::words(h->count),
                                      mdb_search_store::SearchCostMemo::kUnknown);
            h->cost_gen = store->cost_gen;
            h->used = static_cast<std::uint8_t>(mdb_search_store::kSearchUseKept * mdb_search_store::kSearchUseStep + serial_);
            std::uninitialized_copy_n(info.bans, info.ban_count, store->bans(at, h->count));
            e.head = at;
            e.pos = info.node.pos;
            last_head_ = at;
            cache_->bytes += record;
            infoOut->links = store->links(at);
            infoOut->targets = store->targets(at, h->count);
            infoOut->bans = store->bans(at, h->count);
            infoOut->memo = memoOf(static_cast<std::uint32_t>(info.map_no), store, at, h);
        } catch (const std::bad_alloc&) {
            // Short of memory: what is kept goes, reads decode again.
            cache_->room(cache_->nodeBudget() + 1);
            infoOut->targets = nullptr;
            infoOut->memo = nullptr;
        }
    }

    // Appends the links across the map edges of a boundary node, found once per search and side.
    int edgeLinks(MDB_search_ctx_type* ctx, std::uint32_t ref, SearchNodeInfo_t* info, int side, int state_level)
    {
        // The node's own links first, in the info's buffer.
        if (info->links != info->link_buf) std::copy_n(info->links, info->own, info->link_buf);
        info->links = info->link_buf;
        const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(side)} << 32) | ref;
        const auto it = edges_.find(key);
        if (it != edges_.end()) {
            const auto [at, n] = it->second;
            std::copy_n(edge_links_.data() + at, n, info->link_buf + info->count);
            std::copy_n(edge_maps_.data() + at, n, info->link_map + info->count);
            info->count += n;
            return report(ctx, ref, info, n);
        }
        int appended = 0;
        const int st = MDB_cross_map_edge(ctx, side, state_level, 0, info->map_no, &info->node.pos, info->link_buf + info->count,
                                          info->link_map + info->count, kSearchLinks - info->count, &appended);
        if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
        // (The slot of the node is read again: the crossing may have opened other maps.)
        info->slot = MDB_route_map_get(ctx, info->map_no);
        if (!info->slot) return MDB_BAD_DATA;
        const std::uint32_t at = static_cast<std::uint32_t>(edge_links_.size());
        edge_links_.insert(edge_links_.end(), info->link_buf + info->count, info->link_buf + info->count + appended);
        edge_maps_.insert(edge_maps_.end(), info->link_map + info->count, info->link_map + info->count + appended);
        edges_.emplace(key, std::make_pair(at, appended));
        info->count += appended;
        return report(ctx, ref, info, appended);
    }

    // A crossing into another map (the first node there as the entry), or none found.
    static int report(const MDB_search_ctx_type* ctx, std::uint32_t ref, const SearchNodeInfo_t* info, int appended)
    {
        if (!ctx->events) return MDB_OK;
        if (appended == 0) return searchEvent(ctx, MDB_ROUTE_EVENT_DEAD_END, ref, MDB_NO_NODE);
        const int k = info->count - appended;
        return searchEvent(ctx, MDB_ROUTE_EVENT_CROSSED, ref, searchRef(ctx, info->mapOf(k), info->links[k].target));
    }

    MDB_route_cache_type* cache_ = nullptr;
    MDB_route_cache_type* local_ = nullptr;
    std::uint32_t epoch_ = 0;  // the cache's when this search began to use it
    std::uint8_t serial_ = 0;  // this search's among those of the cache (1 to kSearchUseStep - 1)
    bool following_ = false;
    std::vector<SearchStore_t*> stores_;  // by map number
    std::vector<std::uint8_t> memo_;      // by map number: 1 when its nodes' kept costs hold for this search
    bool costs_ = false;
    std::unordered_map<std::uint64_t, std::pair<std::uint32_t, int>> edges_;
    std::vector<MDB_link_type> edge_links_;
    std::vector<std::uint16_t> edge_maps_;
};

// The nodes each side has settled, as one bit per hash of the node, and its states, as one
// bit per hash of the node and the node before it: most look-ups of settled states are of
// nodes the side has not settled or reached from another node, and a clear bit answers them
// without the buckets and records (a set bit may be another node's or state's: the records
// tell). 2^17 bits each: a long search settles some 10,000 nodes a side, and every node passed
// along a main-road chain is asked for against the other side; at 2^15 bits one answer in
// five came from another node, and each sent the look-up to the buckets.
class SearchSettledBits_t {
public:
    // Every settled record so far counts for both sides (a record does not say whose it is).
    explicit SearchSettledBits_t(const MDB_search_ctx_type* ctx)
    {
        for (std::uint32_t i = 0; i < ctx->closed_count; ++i)
            for (int s = 0; s < 2; ++s) mark(s, ctx->closed[i].node, ctx->closed[i].prev);
    }
    void mark(int s, std::uint32_t node, std::uint32_t prev)
    {
        set(bits_[s], at(node));
        set(states_[s], stateAt(node, prev));
    }
    bool maybe(int s, std::uint32_t node) const { return get(bits_[s], at(node)); }
    bool maybeState(int s, std::uint32_t node, std::uint32_t prev) const { return get(states_[s], stateAt(node, prev)); }

private:
    static constexpr int kBits = 17;
    static std::uint32_t at(std::uint32_t node) { return (node * 0x9E3779B1u) >> (32 - kBits); }
    static std::uint32_t stateAt(std::uint32_t node, std::uint32_t prev)
    {
        return ((node * 0x9E3779B1u) ^ (prev * 0x85EBCA77u)) >> (32 - kBits);
    }
    static void set(std::uint64_t* bits, std::uint32_t i) { bits[i >> 6] |= std::uint64_t{1} << (i & 63); }
    static bool get(const std::uint64_t* bits, std::uint32_t i) { return (bits[i >> 6] >> (i & 63)) & 1; }
    std::uint64_t bits_[2][(1u << kBits) / 64] = {};
    std::uint64_t states_[2][(1u << kBits) / 64] = {};
};

struct SearchRun_t {
    MDB_search_ctx_type* ctx;
    const MDB_rte_cfg_type& cfg;
    SearchNodeInfo_t here;   // the node being expanded
    SearchNodeInfo_t there;  // a meeting node
    SearchNodeCache_t nodes;
    SearchSettledBits_t settled;
    MDB_long_bans_type& longs;  // the bans and class overrides of three or more links learnt so far
    SearchNodeInfo_t chainNode;  // a node a side passes along a chain of its level

    // Where a side follows restrictions of three or more links: the node it passes (info) and
    // the side that costs an overridden last link (on its level).
    struct LongAt_t {
        MDB_search_ctx_type* ctx;
        const SearchNodeInfo_t* info;
        int side;
        int level;
    };

    // Whether a timed ban of three or more links applies at the node (info) it is passed at.
    static bool longTimed(const void* data, const MDB_long_ban_type& b)
    {
        const auto* at = static_cast<const LongAt_t*>(data);
        MDB_restr_type r;
        r.has_time = true;
        r.time_pos = b.time_pos;
        return searchTimedApplies(at->ctx, *at->info, r);
    }

    // The change of cost of a class override's last link as the side costs it.
    static std::int64_t longChange(const void* data, const MDB_long_link_type& l, int from, int to)
    {
        const auto* at = static_cast<const LongAt_t*>(data);
        MDB_search_ctx_type* ctx = at->ctx;
        const MDB_rte_map_type* slot = MDB_route_map_get(ctx, l.map_no);
        if (!slot) return 0;
        return searchClassChange(ctx, slot, searchRefId(ctx, l.node), l.link, from < 0 ? MDB_link_class(l.link) : from & 7, to & 7,
                                 at->side == kSearchBackward, at->level);
    }

    // A class override of four nodes or more as the search follows it (b's nodes, roads and map
    // filled): its last link, read at the node it leaves (info when that is the node), the
    // rank the overrides between the road before and the last link's give that link there, and
    // its own rank, both with their time conditions tested there. false when it does not apply
    // to the vehicle then or its links are not the node's.
    bool longOverride(const SearchNodeInfo_t& info, const MDB_restr_type& r, MDB_long_ban_type* b)
    {
        if (MDB_class_override_rank(nullptr, r, cfg, 0) < 0) return false;
        const std::uint32_t from = b->nodes[b->links - 1];
        std::unique_ptr<SearchNodeInfo_t> read;
        const SearchNodeInfo_t* at = &info;
        if (searchRef(ctx, info.map_no, static_cast<std::uint32_t>(info.node.id)) != from) {
            read.reset(new (std::nothrow) SearchNodeInfo_t);
            if (!read || nodes.read(ctx, from, read.get(), false) != MDB_OK) return false;
            at = read.get();
        }
        const auto own = [&](std::uint32_t to, std::uint32_t road) {
            for (int k = 0; k < at->own; ++k)
                if (at->links[k].target == searchRefId(ctx, to) && at->links[k].road == road) return k;
            return -1;
        };
        const int in = own(b->nodes[b->links - 2], b->roads[b->links - 2]);
        const int last = own(b->nodes[b->links], b->roads[b->links - 1]);
        if (in < 0 || last < 0) return false;
        const bool timed = !cfg.ignore_time_conditions && cfg.departure_date != nullptr;
        const std::uint32_t seconds = timed ? searchSecondsTo(ctx, at->node.pos) : 0;
        const int rank = MDB_class_override_rank(timed ? at->slot->map : nullptr, r, cfg, seconds);
        if (rank < 0) return false;
        const MDB_class_override_best_type base = MDB_road_class_override_best(
            timed ? at->slot->map : nullptr, at->bans, at->ban_count, cfg, at->links[in].road_index, at->links[last].road_index, seconds);
        b->over = true;
        b->rank = static_cast<std::uint8_t>(rank);
        b->base = base.found ? static_cast<std::int16_t>(base.best) : std::int16_t{-1};
        b->last = longs.link(MDB_long_link_type{from, at->map_no, at->links[last]});
        return true;
    }

    // Whether side s has left behind the first link of ban b (forward) or its last (backward)
    // already: it learnt the ban too late for the states after them.
    bool longLate(int s, const MDB_long_ban_type& b) const
    {
        const std::uint32_t node = s == kSearchForward ? b.nodes[1] : b.nodes[b.links - 1];
        const std::uint32_t from = s == kSearchForward ? b.nodes[0] : b.nodes[b.links];
        const std::uint32_t road = s == kSearchForward ? b.roads[0] : b.roads[b.links - 1];
        if (!settled.maybe(s, node)) return false;
        const MDB_search_side_type& side = ctx->side[s];
        for (std::uint32_t i = side.hash[searchBucket(node, side.hash_mask)]; i != MDB_NO_INDEX; i = ctx->closed[i].next) {
            const MDB_closed_node_type& c = ctx->closed[i];
            if (c.node == node && (c.prev == MDB_NO_NODE || (c.prev == from && (c.road & MDB_LONG_ROAD_MASK) == road))) return true;
        }
        return false;
    }

    // Takes in the restrictions of three or more links in a node's list (once a node), with
    // their roads from the road table of the node's own record.
    // Class overrides of four nodes or more are taken in likewise (longOverride).
    void learnLong(const SearchNodeInfo_t& info)
    {
        bool any = false;
        for (int k = 0; k < info.ban_count && !any; ++k) any = info.bans[k].node_count >= 4;
        if (!any || longs.seen(searchRef(ctx, info.map_no, static_cast<std::uint32_t>(info.node.id)))) return;
        MDB_node_type node;
        MDB_node_query_type q;
        q.id = info.node.id;
        if (MDB_node_read_core(info.slot, &node, &q) != MDB_OK) return;
        for (int k = 0; k < info.ban_count; ++k) {
            const MDB_restr_type& r = info.bans[k];
            const bool over = MDB_is_class_override(&r);
            if (r.node_count < 4 || (!over && !searchRestricts(cfg, r))) continue;
            MDB_long_ban_type b;
            b.penalty = over ? 0 : MDB_restriction_penalty(&r, &ctx->cost);
            if ((!over && b.penalty == 0) || MDB_restr_roads(info.slot, &q, &r, b.roads) != MDB_OK) continue;
            b.links = static_cast<std::uint8_t>(r.node_count - 1);
            for (int i = 0; i < r.node_count; ++i) b.nodes[i] = searchRef(ctx, info.map_no, r.nodes[i]);
            b.has_time = !over && r.has_time;
            b.time_pos = r.time_pos;
            b.map_no = info.map_no;
            if (over && !longOverride(info, r, &b)) continue;
            if (longs.add(b) >= 0 && (longLate(kSearchForward, b) || longLate(kSearchBackward, b))) longs.late = true;
        }
    }

    // Asks for the buckets of node in the settled records of side s (its state from prev) and
    // of the other side, where the bits leave it open whether they hold it; then for the first
    // record of each such bucket.
    void askBuckets(int s, std::uint32_t node, std::uint32_t prev) const
    {
        for (int t = 0; t < 2; ++t)
            if (t == s ? settled.maybeState(t, node, prev) : settled.maybe(t, node))
                __builtin_prefetch(&ctx->side[t].hash[searchBucket(node, ctx->side[t].hash_mask)]);
    }
    void askRecords(int s, std::uint32_t node, std::uint32_t prev) const
    {
        for (int t = 0; t < 2; ++t) {
            if (!(t == s ? settled.maybeState(t, node, prev) : settled.maybe(t, node))) continue;
            const std::uint32_t i = ctx->side[t].hash[searchBucket(node, ctx->side[t].hash_mask)];
            if (i != MDB_NO_INDEX) __builtin_prefetch(&ctx->closed[i]);
        }
    }

    // The record of side s settled at node from prev by road (MDB_NO_INDEX when none).
    std::uint32_t settledAt(int s, std::uint32_t node, std::uint32_t prev, std::uint32_t road) const
    {
        return settled.maybeState(s, node, prev) ? searchClosedFind(ctx, ctx->side[s], node, prev, road) : MDB_NO_INDEX;
    }

    // Looks for meetings at node between side s's state (cost, prev, road; its link back a at
    // node when known) and the other side's settled states there. Reads the node when the
    // other side has one. via: the state is not settled yet, it is reached from closed record
    // from by link (length, flags, class byte, road).
    // (Most nodes a side reaches are none the other side settled: the bits answer those here,
    // without the call.)
    int meet(int s, std::uint32_t node, std::uint32_t cost, std::uint32_t prev, std::uint32_t road,
             std::uint32_t from, std::uint32_t self_closed, const MDB_link_type* via)
    {
        return settled.maybe(1 - s, node) ? meetSettled(s, node, cost, prev, road, from, self_closed, via) : MDB_OK;
    }

    // The bans of three or more links a meeting at there completes (side s's state with road
    // key `road` and link a, the other side's record with road key otherRoad and link b), with
    // the ban penalty found so far: the larger, -1 closed.
    // *change: the change of cost of the class overrides it completes.
    std::int64_t longMeet(int s, std::uint32_t road, int a, std::uint32_t before, std::uint32_t otherRoad, int b,
                          std::uint32_t after, std::int64_t ban, std::int64_t* change)
    {
        const std::uint32_t ra = a >= 0 ? there.links[a].road : road & MDB_LONG_ROAD_MASK;
        const std::uint32_t rb = b >= 0 ? there.links[b].road : otherRoad & MDB_LONG_ROAD_MASK;
        const bool fwd = s == kSearchForward;
        const LongAt_t at{ctx, &there, kSearchBackward, ctx->side[kSearchBackward].level};
        const std::int64_t p = longs.meet(static_cast<std::uint8_t>((fwd ? road : otherRoad) >> MDB_LONG_TAG_SHIFT), before,
                                          fwd ? ra : rb, searchRef(ctx, there.map_no, static_cast<std::uint32_t>(there.node.id)),
                                          static_cast<std::uint8_t>((fwd ? otherRoad : road) >> MDB_LONG_TAG_SHIFT), after,
                                          fwd ? rb : ra, longTimed, &at, change, longChange);
        return p < 0 ? -1 : std::max(ban, p);
    }

    int meetSettled(int s, std::uint32_t node, std::uint32_t cost, std::uint32_t prev, std::uint32_t road,
                    std::uint32_t from, std::uint32_t self_closed, const MDB_link_type* via)
    {
        const int o = 1 - s;
        MDB_search_side_type& other = ctx->side[o];
        searchPart(MDB_ROUTE_PART_MEET);
        if (!searchClosedAny(ctx, other, node)) return MDB_OK;
        // Meetings in the bridge map: when as many as max_meetings less one were recorded
        // there, the bridge map is closed (unless a side starts in it).
        const bool inBridge = ctx->bridge != 0xFFFF && searchRefMap(ctx, node) == ctx->bridge;
        if (inBridge && ctx->map_count > 1 && !ctx->side[0].in_bridge && !ctx->side[1].in_bridge &&
            ctx->bridge_meetings + 1 >= std::max<int>(cfg.max_meetings, 1)) {
            ctx->bridge_closed = true;
            return MDB_OK;
        }
        searchPart(MDB_ROUTE_PART_NODE_KEPT);
        if (int st = nodes.read(ctx, node, &there, false)) return st;  // here's links stay where they are
        searchPart(MDB_ROUTE_PART_MEET);
        if (there.ban_count) learnLong(there);
        // Each side's link at the node towards where its state came from: a start state's
        // towards its side's origin (the node beside it, behind, when the origin lies off the
        // node).
        const int a = prev == MDB_NO_NODE ? searchOriginArrival(ctx->side[s], there)
                                          : searchArrival(ctx, there, prev, road & MDB_LONG_ROAD_MASK);
        const std::uint32_t behind = prev == MDB_NO_NODE && a >= 0 ? searchRef(ctx, there.map_no, there.links[a].target) : prev;
        for (std::uint32_t i = other.hash[searchBucket(node, other.hash_mask)]; i != MDB_NO_INDEX; i = ctx->closed[i].next) {
            const MDB_closed_node_type& r = ctx->closed[i];
            if (r.node != node) continue;
            const int b = r.prev == MDB_NO_NODE ? searchOriginArrival(other, there)
                                                : searchArrival(ctx, there, r.prev, r.road & MDB_LONG_ROAD_MASK);
            const std::uint32_t otherBehind = r.prev == MDB_NO_NODE && b >= 0 ? searchRef(ctx, there.map_no, there.links[b].target) : r.prev;
            std::uint32_t conn = 0;
            std::int64_t ban = 0, over = 0;
            // Forward arrives by a and leaves by b; backward the other way round.
            const int in = s == kSearchForward ? a : b;
            const int out = s == kSearchForward ? b : a;
            const std::uint32_t before = s == kSearchForward ? behind : otherBehind;
            const std::uint32_t after = s == kSearchForward ? otherBehind : behind;
            if (!searchStartListAllows(ctx, node, after)) continue;
            if (behind != MDB_NO_NODE && otherBehind != MDB_NO_NODE) {
                // Back the way it came (two start states are told apart by their links).
                if (prev != MDB_NO_NODE && prev == r.prev && ((road ^ r.road) & MDB_LONG_ROAD_MASK) == 0 && !cfg.allow_u_turns)
                    continue;
                if (!searchConnectKept(ctx, there, in, out, &conn)) continue;
                // Out onto the end's road from a start state of the backward side.
                if (s == kSearchForward ? r.prev == MDB_NO_NODE : prev == MDB_NO_NODE) conn = searchEndConnect(ctx, there, out, conn);
                ban = searchBans(ctx, there, before, in, after, out);
                if (ban < 0) continue;
                std::int64_t longOver = 0;
                if (!longs.empty()) {
                    ban = longMeet(s, road, a, before, r.road, b, after, ban, &longOver);
                    if (ban < 0) continue;
                }
                // The link leaving the meeting node belongs to the backward side, its cost
                // counted with its own class there: an override of the turn changes it here
                // (and one along the links before it that the meeting completes, the link
                // it gives its class).
                over = searchClassOverride(ctx, there, in, out, true, ctx->side[kSearchBackward].level) + longOver;
            }
            const std::int64_t joined = static_cast<std::int64_t>(searchAdd(searchAdd(cost, conn), searchAdd(static_cast<std::uint64_t>(ban), r.cost))) + over;
            const std::uint32_t total = static_cast<std::uint32_t>(std::max<std::int64_t>(joined, 0));
            if (ctx->stats) ++ctx->stats->meetings;
            if (inBridge && ctx->bridge_meetings < 255) ++ctx->bridge_meetings;
            if (int st = searchEvent(ctx, MDB_ROUTE_EVENT_MEETING, node, s == kSearchForward ? prev : r.prev)) return st;
            if (total >= ctx->best.cost) continue;
            MDB_meeting_type m;
            m.cost = total;
            m.node = node;
            m.via_link = via != nullptr;
            if (via) {
                m.link_from = prev;
                m.link_road = via->road;
                m.link_length = via->length;
                m.link_flags = via->flags;
                m.link_class_byte = via->class_byte;
            }
            if (s == kSearchForward) {
                m.fwd = via ? from : self_closed;
                m.bwd = i;
            } else {
                m.bwd = via ? from : self_closed;
                m.fwd = i;
                m.backward_link = via != nullptr;
            }
            ctx->best = m;
        }
        return MDB_OK;
    }

    // What expanding a state keeps of it for its links: the state, the link it arrived by (arr,
    // -1 none) and the node behind it, its closed record, and the side's climb and progress.
    struct ExpandAt_t {
        int s;
        const MDB_search_node_type& n;
        bool seed;     // a start state
        bool climbs;   // the side may still climb in this search
        std::uint8_t climbTop;
        int arr = -1;
        std::uint32_t behind = MDB_NO_NODE;
        std::uint32_t ci = 0;            // the closed record
        std::uint32_t hereEstimate = 0;  // the estimate from the node to the side's target
        int only = -1;                   // the one link followed in the start free distance
    };

    // Settles state n of side s and expands it.
    // hint: where the node cache holds the node's record (kSearchNoHead: not known).
    int expand(int s, const MDB_search_node_type& n, std::uint32_t hint)
    {
        MDB_search_side_type& side = ctx->side[s];
        const std::uint8_t climbTop = std::min<std::uint8_t>(cfg.top_level, ctx->level_cap);
        // Whether the side may still climb in this search: below its top level on a leg not
        // too short for climbs (neither changes while the side stays on its level). Where it
        // may not, its reach, ups and climb rule are left alone.
        ExpandAt_t e{s, n, n.prev == MDB_NO_NODE, side.level < climbTop && ctx->initial_estimate >= cfg.climb_floor, climbTop};
        bool settledBefore = false;
        if (int st = settle(e, hint, &settledBefore)) return st;
        if (settledBefore) return MDB_OK;
        const int minLevel = side.level;  // the links taken from here reach at least the side's level
        searchPart(MDB_ROUTE_PART_PROGRESS);
        noteProgress(e);
        e.only = startFreeLink(e);
        // A meeting at this node.
        if (int st = meet(s, n.node, n.cost, n.prev, n.road, MDB_NO_INDEX, e.ci, nullptr)) return st;
        // A closed bridge map is not searched any further.
        if (ctx->bridge_closed && here.map_no == ctx->bridge) return MDB_OK;
        const bool chains = chainsOn(e);
        int chainCount = 0;
        // Successors. (here may be overwritten by meet's reads of other nodes: it is not,
        // meet reads into there.)
        for (int k = 0; k < here.count; ++k) {
            searchPart(MDB_ROUTE_PART_LINK_CHECK);
            searchCount(&MDB_route_probe_type::links);
            if (k + 1 < here.own) askRecords(s, searchRef(ctx, here.map_no, here.links[k + 1].target), n.node);
            const MDB_link_type& l = here.links[k];
            if (l.target == 0xFFFFFFFFu) continue;
            if (e.only >= 0 && k != e.only) continue;
            const bool appended = k >= here.own;
            const std::uint32_t target = searchRef(ctx, here.mapOf(k), l.target);
            if (appended && target == n.prev) continue;  // back across the edge it came over
            // The link's own flags first: the link back where the state came from leads to a
            // node the side has settled, whose records the look-up below would walk in vain.
            if (!appended) {
                if (static_cast<int>((l.flags >> MDB_LINK_LEVEL_SHIFT) & 7) < minLevel) continue;
                if (cfg.vehicle_type != 4) {
                    if (s == kSearchForward && (l.flags & 0x2)) continue;
                    if (s == kSearchBackward && (l.flags & 0x1)) continue;
                }
                if (e.arr >= 0 && k == e.arr && !cfg.allow_u_turns) continue;
            }
            std::uint32_t roadKey = l.road;
            std::int64_t longPenalty = 0, longOver = 0;
            if (!longs.empty() && !appended && !longStep(e, k, target, &roadKey, &longPenalty, &longOver)) continue;
            // A state the side has settled already: nothing to cost.
            if (settledAt(s, target, n.node, roadKey) != MDB_NO_INDEX) continue;
            std::uint64_t cost = n.cost;
            searchPart(MDB_ROUTE_PART_LINK_COST);
            if (!appended) {
                if (!linkCost(e, k, target, longPenalty, longOver, &cost)) continue;
            } else {
                cost += l.length;  // the estimate into a map of another family (0 to a twin node)
            }
            searchPart(MDB_ROUTE_PART_TARGET);
            if (!appended && chains && static_cast<int>((l.flags >> MDB_LINK_LEVEL_SHIFT) & 7) == kChainLevel) {
                chainStarts[chainCount++] = ChainStart_t{l, target, roadKey, cost, k, here.targets ? here.targets[k].head : kSearchNoHead};
                continue;
            }
            if (int st = openState(e, k, target, roadKey, cost)) return st;
        }
        // The links into chains last: the nodes along them are kept in the node cache, which
        // may move the links of here.
        for (int i = 0; i < chainCount; ++i)
            if (int st = chainStep(e, chainStarts[i])) return st;
        searchPart(MDB_ROUTE_PART_PROGRESS);
        climbAfter(e);
        return MDB_OK;
    }

    // The state's closed record, in the side's settled records; settledBefore when the side
    // had settled it already (nothing more to do).
    int settle(ExpandAt_t& e, std::uint32_t hint, bool* settledBefore)
    {
        const int s = e.s;
        const MDB_search_node_type& n = e.n;
        MDB_search_side_type& side = ctx->side[s];
        searchPart(MDB_ROUTE_PART_RECORD);
        // The state's bucket is written when it settles, after the node's read: asked for now.
        __builtin_prefetch(&side.hash[searchBucket(n.node, side.hash_mask)]);
        if (settledAt(s, n.node, n.prev, n.road) != MDB_NO_INDEX) {
            *settledBefore = true;
            return MDB_OK;
        }
        if (ctx->closed_count >= ctx->closed_room) return MDB_NO_ROOM;
        ctx->pinned_map = searchRefMap(ctx, n.node);
        searchPart(MDB_ROUTE_PART_NODE_KEPT);
        if (int st = nodes.read(ctx, n.node, &here, true, s, n.flags & 7, n.prev, hint)) return st;
        hereHead = nodes.lastHead();
        searchPart(MDB_ROUTE_PART_RECORD);
        searchCount(&MDB_route_probe_type::settled);
        if (here.ban_count) learnLong(here);
        // The targets are wanted once the links are costed: asked for now, they arrive while
        // the links are looked at.
        if (here.targets) __builtin_prefetch(here.targets);
        if (here.memo) __builtin_prefetch(here.memo);
        nodes.askTargets(here);
        // A start state arrives from its origin (on the backward side: goes on to it) along the
        // origin's road, from the node behind it there.
        e.arr = e.seed ? searchOriginArrival(side, here) : searchArrival(ctx, here, n.prev, n.road & MDB_LONG_ROAD_MASK);
        e.behind = e.seed && e.arr >= 0 ? searchRef(ctx, here.map_no, here.links[e.arr].target) : n.prev;
        e.ci = ctx->closed_count++;
        MDB_closed_node_type& c = ctx->closed[e.ci];
        c = MDB_closed_node_type{};
        c.node = n.node;
        c.prev = n.prev;
        c.road = n.road;
        c.cost = n.cost;
        c.set_parent(n.parent);
        c.length = n.length;
        c.link_flags = n.link_flags;
        c.set_class_byte(n.class_byte);
        const std::uint32_t bucket = searchBucket(n.node, side.hash_mask);
        c.next = side.hash[bucket];
        side.hash[bucket] = e.ci;
        settled.mark(s, n.node, n.prev);
        if (++side.hash_records > (side.hash_mask + 1) / 2) {
            try {
                searchHashGrow(ctx, side);
            } catch (const std::bad_alloc&) {
                // The buckets stay as they are (longer chains).
            }
        }
        if (side.first_key < 0) side.first_key = n.key;
        // Each own link's target is looked up in both sides' settled records below (is the
        // state settled already, does it meet the other side): their buckets are asked for now,
        // each target's first records one link ahead.
        for (int k = 0; k < here.own; ++k) askBuckets(s, searchRef(ctx, here.map_no, here.links[k].target), n.node);
        if (ctx->stats) {
            ++ctx->stats->settled;
            ctx->stats->closed_used = ctx->closed_count;
        }
        return searchEvent(ctx, MDB_ROUTE_EVENT_SETTLED, n.node, n.prev);
    }

    // The side's reach from its origin and how near it came to its target (the progress that
    // lets a pending list go).
    void noteProgress(ExpandAt_t& e)
    {
        MDB_search_side_type& side = ctx->side[e.s];
        if (e.climbs && side.origin) side.reach = std::max(side.reach, MDB_dist_estimate(&ctx->cost, &side.origin->pos, &here.node.pos));
        if (!side.target) return;
        const std::uint32_t d = MDB_dist_estimate(&ctx->cost, &side.target->pos, &here.node.pos);
        e.hereEstimate = d;
        if (d < side.best_estimate) {
            side.best_estimate = d;
            side.stalls = 0;
        } else if (side.stalls < 255) {
            ++side.stalls;
        }
    }

    // During the start free distance only one link is followed (the node joins the start list
    // with it); a link to the end position's nodes ends it and empties the list. The link, -1
    // for every link.
    int startFreeLink(const ExpandAt_t& e)
    {
        if (e.s != kSearchForward || ctx->start_free == 0) return -1;
        MDB_search_side_type& side = ctx->side[e.s];
        bool nearEnd = false;
        int only = searchFreeLink(ctx, side, here, e.seed ? -1 : e.arr, e.n.prev, &nearEnd);
        if (nearEnd) ctx->start_count = 0;
        if (only < 0 || ctx->start_count >= 12) {
            ctx->start_free = 0;
            return -1;
        }
        const std::uint32_t used = here.links[only].length;
        ctx->start_free = used >= ctx->start_free ? 0 : ctx->start_free - used;
        ctx->start_list[ctx->start_count][0] = e.n.node;
        ctx->start_list[ctx->start_count][1] = searchRef(ctx, here.mapOf(only), here.links[only].target);
        ++ctx->start_count;
        return only;
    }

    // Where the step along own link k leaves the side along bans (and class overrides) of three
    // or more links: the new state's tag in its road key, or the penalty of a ban it completes
    // (longOver: the change of the cost of its last link where a class override along them is
    // completed). False where such a ban closes the step.
    bool longStep(const ExpandAt_t& e, int k, std::uint32_t target, std::uint32_t* roadKey, std::int64_t* longPenalty,
                  std::int64_t* longOver)
    {
        const MDB_link_type& l = here.links[k];
        const LongAt_t at{ctx, &here, e.s, ctx->side[e.s].level};
        const std::uint8_t tag = longs.step(e.s, static_cast<std::uint8_t>(e.n.road >> MDB_LONG_TAG_SHIFT),
                                            e.arr >= 0 ? e.behind : MDB_NO_NODE, e.arr >= 0 ? here.links[e.arr].road : MDB_ROUTE_NO_ROAD,
                                            e.n.node, target, l.road, longPenalty, longTimed, &at, longOver, longChange);
        if (*longPenalty < 0) return false;
        *roadKey |= std::uint32_t{tag} << MDB_LONG_TAG_SHIFT;
        return true;
    }

    // The cost of the step along own link k added to cost: the link, the connection from the
    // link the state arrived by, class overrides, the bans' penalties and the avoidances. False
    // where the step may not be taken.
    bool linkCost(const ExpandAt_t& e, int k, std::uint32_t target, std::int64_t longPenalty, std::int64_t longOver, std::uint64_t* costOut)
    {
        const int s = e.s;
        const int arr = e.arr;
        const MDB_search_node_type& n = e.n;
        const MDB_link_type& l = here.links[k];
        std::uint64_t cost = *costOut;
        std::uint32_t taken = 0;
        if (!searchLinkCost(ctx, here, k, s == kSearchBackward, ctx->side[s].level, &taken)) return false;
        cost += taken;
        if (arr >= 0) {
            std::uint32_t conn = 0;
            const bool ok = s == kSearchForward ? searchConnectKept(ctx, here, arr, k, &conn) : searchConnectKept(ctx, here, k, arr, &conn);
            if (!ok) return false;
            if (e.seed && s == kSearchBackward) conn = searchEndConnect(ctx, here, arr, conn);
            cost += conn;
            // A class override between the two roads: forward it changes the class of the link
            // taken here, backward that of the link the side came over (its cost already
            // counted, so the change may lower the cost, never below the state's own).
            const std::int64_t over = s == kSearchForward ? searchClassOverride(ctx, here, arr, k, false, ctx->side[s].level)
                                                          : searchClassOverride(ctx, here, k, arr, true, ctx->side[s].level);
            if (over != 0) cost = std::max<std::int64_t>(static_cast<std::int64_t>(n.cost), static_cast<std::int64_t>(cost) + over);
        }
        // A class override along the links before: forward it gives the link taken here its
        // class, backward the last link of its path, which the side took before.
        if (longOver != 0) cost = std::max<std::int64_t>(static_cast<std::int64_t>(n.cost), static_cast<std::int64_t>(cost) + longOver);
        std::int64_t penalty = 0;
        if (e.behind != MDB_NO_NODE) {
            penalty = s == kSearchForward ? searchBans(ctx, here, e.behind, arr, target, k) : searchBans(ctx, here, target, k, e.behind, arr);
            if (penalty < 0) return false;
        } else if (s == kSearchForward) {
            penalty = searchBans(ctx, here, MDB_NO_NODE, -1, target, k);
            if (penalty < 0) return false;
        }
        penalty = std::max(penalty, longPenalty);
        if ((cfg.avoided_link_count != 0 && !cfg.avoided_links.empty()) || (cfg.avoided_area_count != 0 && !cfg.avoided_areas.empty()) ||
            ctx->cost.leg_delay) {
            const std::int32_t avoid = MDB_link_avoid_cost(&ctx->cost, here.slot, here.node.id, &l, &here.node.pos, &here.node.pos, s);
            if (avoid < 0) return false;
            penalty += avoid;
        }
        *costOut = cost + static_cast<std::uint64_t>(penalty);
        return true;
    }

    // The state reached along link k at the cost: its key from the target's position, opened
    // (or kept pending across a map edge), the side's climb count, a meeting at the target.
    int openState(const ExpandAt_t& e, int k, std::uint32_t target, std::uint32_t roadKey, std::uint64_t cost)
    {
        const int s = e.s;
        const MDB_search_node_type& n = e.n;
        MDB_search_side_type& side = ctx->side[s];
        const MDB_search_side_type& other = ctx->side[1 - s];
        const MDB_link_type& l = here.links[k];
        const bool appended = k >= here.own;
        const std::uint32_t newCost = searchAdd(cost, 0);
        // The target's position for its key (its header only).
        MDB_position_type at = here.node.pos;
        // The node's own targets are kept beside its links (position and record); a target
        // across a map edge is looked up in its own map.
        mdb_search_store::SearchTarget_t* kept = !appended && here.targets ? here.targets + k : nullptr;
        std::uint32_t record = kept ? kept->head : kSearchNoHead;
        if (ctx->cost_per_unit > 0 && (!appended || l.length != 0)) {
            if (kept && kept->pos.lat != kSearchUnknownLat) {
                at = kept->pos;
                if (record == kSearchNoHead && at.lat != kSearchUnreadLat) record = nodes.recordOf(ctx, here.map_no, l.target);
            } else if (nodes.position(ctx, here.mapOf(k), l.target, &at, &record) != MDB_OK) {
                at.lat = kSearchUnreadLat;
            }
            if (kept) *kept = mdb_search_store::SearchTarget_t{at, record};
            if (at.lat == kSearchUnreadLat) return MDB_OK;  // an unreadable target leads nowhere
        }
        searchPart(MDB_ROUTE_PART_KEY);
        MDB_search_node_type m;
        m.node = target;
        m.prev = n.node;
        m.road = roadKey;
        m.cost = newCost;
        m.parent = e.ci;
        m.length = l.length;
        m.link_flags = l.flags;
        m.class_byte = l.class_byte;
        // The step to the same node in the next map is no road of its own: the state stays on
        // the level of the road it came by (else a climb would drop every state that has just
        // crossed a map edge, and the route would have to keep off the roads it climbed to).
        const std::uint16_t level = appended && l.road == MDB_ROUTE_NO_ROAD ? (n.flags & 7) : ((l.flags >> MDB_LINK_LEVEL_SHIFT) & 7);
        m.flags = static_cast<std::uint16_t>(level | (s == kSearchForward ? 8 : 0) | ((l.flags & MDB_LINK_DIRECTION) ? 0x100 : 0));
        m.key = searchKey(ctx, s, newCost, at);
        if (appended) record = kSearchNoHead;
        // Most states are expanded soon after they were opened: their records are asked for
        // now.
        nodes.prefetch(ctx, target, record, false);
        searchPart(MDB_ROUTE_PART_HEAP_PUSH);
        if (appended && !side.flushed && side.pending_room > 0) {
            if (int st = MDB_add_pending(ctx, s, m)) return st;
        } else if (int st = searchOpenPush(ctx, s, m, record)) {
            return st;
        }
        searchPart(MDB_ROUTE_PART_PROGRESS);
        if (side.level < other.level && side.below_other < 0xFFFF) ++side.below_other;
        // A state on a level above the side's, while the side may still climb: an up, unless
        // the first one would come from the bridge map while the other side is no higher.
        if ((m.flags & 7) > side.level && side.level < e.climbTop) {
            const bool bridgeFirst = ctx->bridge != 0xFFFF && here.map_no == ctx->bridge && side.ups == 0 && !side.in_bridge &&
                                     (side.level >= other.level || side.below_other < 256);
            if (e.climbs && !bridgeFirst && ((n.flags & 7) < (m.flags & 7) || side.ups == 0) && side.ups < 0xFFFF) {
                ++side.ups;
                if ((l.flags & 0x3) && side.target && at.lat != kSearchUnreadLat &&
                    MDB_dist_estimate(&ctx->cost, &side.target->pos, &at) > e.hereEstimate)
                    ++side.ups_away;
            }
            if (int st = searchEvent(ctx, MDB_ROUTE_EVENT_CLIMBED, m.node, m.prev)) return st;
        }
        if (ctx->stats) ctx->stats->open_peak = std::max(ctx->stats->open_peak, side.heap_count);
        if (appended && ctx->stats) ++ctx->stats->crossings;
        return meet(s, target, newCost, n.node, roadKey, e.ci, MDB_NO_INDEX, &l);
    }

    // Chains of the main roads' level. Between two junctions of that level a main road passes
    // many nodes where only lower roads join (the side streets of a town): a side on that level
    // with the other side there too goes along such a chain without a state at each node, from
    // the junction it expands to the next one, and opens the state there (its record's node
    // before it is the chain's last node, its parent the junction's record; the route's legs
    // take the nodes between from the map again). The other side has no state on such a node's
    // lower roads (it is on that level), and a node it has a record at ends the chain, so the
    // two sides still meet wherever the search without chains would have them meet.
    static constexpr int kChainLevel = 3;
    static constexpr int kChainSteps = 4096;
    struct ChainStart_t {
        MDB_link_type link;
        std::uint32_t first, road;
        std::uint64_t cost;
        int k;               // the link's index at the expanded node
        std::uint32_t hint;  // where the node cache keeps first, as far as the expanded node knows
    };
    ChainStart_t chainStarts[kSearchLinks];

    bool chainsOn(const ExpandAt_t& e) const
    {
        const MDB_search_side_type& side = ctx->side[e.s];
        return side.level == kChainLevel && ctx->side[1 - e.s].level >= kChainLevel && e.only < 0 && longs.empty() &&
               !(e.s == kSearchForward && ctx->start_free != 0) && !ctx->cost.leg_delay &&
               (cfg.avoided_link_count == 0 || cfg.avoided_links.empty()) && (cfg.avoided_area_count == 0 || cfg.avoided_areas.empty());
    }

    // Whether a node is one of the two ends' road nodes (a route starts or ends beside it).
    bool chainEndNode(std::uint32_t ref) const
    {
        for (const MDB_search_side_type& side : ctx->side) {
            if (!side.origin) continue;
            const MDB_road_pos_type& p = *side.origin;
            if ((p.node_a >= 0 && searchRef(ctx, side.origin_map, static_cast<std::uint32_t>(p.node_a)) == ref) ||
                (p.node_b >= 0 && searchRef(ctx, side.origin_map, static_cast<std::uint32_t>(p.node_b)) == ref))
                return true;
        }
        return false;
    }

    // Of a node read into info, reached from prev on road, the link it arrives by (*in) and the
    // one link of the chain's level on (*out): false unless the node has exactly two links of
    // that level or above, both of the level itself, one of them back to prev.
    bool chainLinks(const SearchNodeInfo_t& info, std::uint32_t prev, std::uint32_t road, int* in, int* out) const
    {
        if ((info.node.flags & MDB_NODE_BOUNDARY) || info.ban_count != 0 || info.own != info.count) return false;
        if (prev == MDB_NO_NODE || searchRefMap(ctx, prev) != info.map_no) return false;
        const std::uint32_t prevId = searchRefId(ctx, prev);
        int a = -1, b = -1, n = 0;
        for (int i = 0; i < info.own; ++i) {
            const int level = static_cast<int>((info.links[i].flags >> MDB_LINK_LEVEL_SHIFT) & 7);
            if (level < kChainLevel) continue;
            if (level != kChainLevel || ++n > 2) return false;
            if (a < 0 && info.links[i].target == prevId && info.links[i].road == (road & MDB_LONG_ROAD_MASK))
                a = i;
            else
                b = i;
        }
        if (n != 2 || a < 0 || b < 0 || info.links[b].target == prevId) return false;
        *in = a;
        *out = b;
        return true;
    }

    // What a walk along a chain found, apart from the cost it started at: the state it ends in
    // (at a ring, the state at its first node), the cost it added and the nodes it passed. A
    // side enters a chain again from each state it settles at the chain's junction; the walk's
    // result holds for the whole run as long as the other side has settled none of the nodes
    // passed (a node it has settled ends the walk there), which is checked each time it is used.
    struct ChainKey_t {
        std::uint32_t from, first, road;
        int side;
        bool operator==(const ChainKey_t& o) const { return from == o.from && first == o.first && road == o.road && side == o.side; }
    };
    struct ChainKeyHash_t {
        std::size_t operator()(const ChainKey_t& k) const
        {
            std::uint64_t h = (std::uint64_t{k.from} << 32 | k.first) * 0x9E3779B97F4A7C15ull;
            h ^= (std::uint64_t{k.road} << 1 | static_cast<std::uint64_t>(k.side)) * 0xC2B2AE3D27D4EB4Full;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    struct ChainWalk_t {
        MDB_link_type last;
        MDB_position_type at;
        std::uint64_t added = 0;
        std::uint32_t end = MDB_NO_NODE, prev = MDB_NO_NODE, road = 0;
        std::uint32_t passedAt = 0, passedCount = 0;
        bool ring = false;
    };
    // The nodes passed by the walks kept, for all of them; beyond this the walks are not kept.
    static constexpr std::size_t kChainPassedMax = std::size_t{1} << 22;
    std::unordered_map<ChainKey_t, ChainWalk_t, ChainKeyHash_t> chainWalks;
    std::vector<std::uint32_t> chainPassed;
    std::uint32_t hereHead = kSearchNoHead;  // where the node cache keeps the expanded node

    // The step along an own link of the expanded state into the node `first` (at cost): along
    // the chain it leads into, the state at its end; the state at first where it leads into none.
    int chainStep(const ExpandAt_t& e, const ChainStart_t& start)
    {
        const int s = e.s;
        const ChainKey_t key{e.n.node, start.first, start.road, s};
        if (const auto it = chainWalks.find(key); it != chainWalks.end()) {
            ChainWalk_t& w = it->second;
            const std::uint32_t* passed = chainPassed.data() + w.passedAt;
            // (The bits answer most nodes; a set bit may be another node's: the records tell.)
            const MDB_search_side_type& other = ctx->side[1 - s];
            bool stillOpen = true;
            for (std::uint32_t i = 0; i < w.passedCount && stillOpen; ++i)
                stillOpen = !(settled.maybe(1 - s, passed[i]) && searchClosedAny(ctx, other, passed[i]));
            if (stillOpen) {
                MDB_search_side_type& side = ctx->side[s];
                side.chain_nodes = static_cast<std::uint32_t>(std::min<std::uint64_t>(0xFFFFFFFFu, std::uint64_t{side.chain_nodes} + w.passedCount));
                return chainArrive(e, start, w, start.cost + w.added);
            }
            // The other side has settled a node on the way since: the chain is walked again up
            // to it. The nodes it passes are the first of those passed before, where they are
            // kept, and the walk holds from now on as the first one did.
            ChainWalk_t again;
            if (chainWalk(e, start, &again, nullptr) != MDB_OK) return MDB_OK;  // an unreadable node leads nowhere
            again.passedAt = w.passedAt;
            w = again;
            return chainArrive(e, start, w, start.cost + w.added);
        }
        ChainWalk_t w;
        std::vector<std::uint32_t>* keep = chainPassed.size() < kChainPassedMax ? &chainPassed : nullptr;
        w.passedAt = static_cast<std::uint32_t>(chainPassed.size());
        if (chainWalk(e, start, &w, keep) != MDB_OK) {
            if (keep) chainPassed.resize(w.passedAt);
            return MDB_OK;  // an unreadable node leads nowhere
        }
        if (keep) chainWalks.emplace(key, w);
        return chainArrive(e, start, w, start.cost + w.added);
    }

    // The walk's end reached at cost: the state there, unless the side has settled it.
    int chainArrive(const ExpandAt_t& e, const ChainStart_t& start, const ChainWalk_t& w, std::uint64_t cost)
    {
        if (w.ring) {
            if (settledAt(e.s, start.first, e.n.node, start.road) != MDB_NO_INDEX) return MDB_OK;
            return chainEnd(e, start.first, e.n.node, start.road, start.link, cost, w.at);
        }
        if (w.end != start.first && settledAt(e.s, w.end, w.prev, w.road) != MDB_NO_INDEX) return MDB_OK;
        // (Where it passed no node its link is the start's own: a parallel link may share the key.)
        return chainEnd(e, w.end, w.prev, w.road, w.passedCount == 0 ? start.link : w.last, cost, w.at);
    }

    // Walks the chain from start's node (see chainStep) into *out, the nodes passed appended
    // to passed when given. kChainUnread where a node could not be read.
    static constexpr int kChainUnread = -1;
    int chainWalk(const ExpandAt_t& e, const ChainStart_t& start, ChainWalk_t* out, std::vector<std::uint32_t>* passed)
    {
        const int s = e.s;
        std::uint32_t prev = e.n.node, cur = start.first, road = start.road;
        MDB_link_type last = start.link;
        std::uint64_t c = start.cost;
        SearchNodeInfo_t& w = chainNode;
        MDB_position_type firstPos{};
        // The node before's link into cur: where the node cache keeps the node before (id),
        // the link's index there and what it knows of cur (its record: the read's hint).
        std::uint32_t fromAt = hereHead, fromId = searchRefId(ctx, e.n.node);
        int fromK = start.k;
        std::uint32_t hint = start.hint;
        for (int steps = 0;; ++steps) {
            if (steps >= kChainSteps || (steps > 0 && cur == e.n.node)) {
                // A ring: the state at first, as without chains.
                out->ring = true;
                out->added = 0;
                out->at = firstPos;
                return MDB_OK;
            }
            searchPart(MDB_ROUTE_PART_NODE_KEPT);
            if (nodes.read(ctx, cur, &w, true, -1, 0, MDB_NO_NODE, hint) != MDB_OK) return kChainUnread;
            const std::uint32_t curAt = nodes.lastHead();
            if (hint == kSearchNoHead && fromAt != kSearchNoHead && curAt != kSearchNoHead)
                nodes.learnTarget(w.map_no, fromAt, fromId, fromK, mdb_search_store::SearchTarget_t{w.node.pos, curAt});
            searchPart(MDB_ROUTE_PART_LINK_CHECK);
            if (steps == 0) firstPos = w.node.pos;
            int a = -1, b = -1;
            if (chainEndNode(cur) || !chainLinks(w, prev, road, &a, &b)) break;
            if (settled.maybe(1 - s, cur) && searchClosedAny(ctx, ctx->side[1 - s], cur)) break;
            const MDB_link_type& l = w.links[b];
            if (cfg.vehicle_type != 4 && ((s == kSearchForward && (l.flags & 0x2)) || (s == kSearchBackward && (l.flags & 0x1)))) break;
            // The next node's record is asked for now: it arrives while the link is costed.
            const std::uint32_t nextHint = curAt != kSearchNoHead && w.targets ? w.targets[b].head : kSearchNoHead;
            nodes.prefetch(ctx, searchRef(ctx, w.map_no, l.target), nextHint);
            searchPart(MDB_ROUTE_PART_LINK_COST);
            std::uint32_t taken = 0, conn = 0;
            if (!searchLinkCost(ctx, w, b, s == kSearchBackward, kChainLevel, &taken)) break;
            if (!(s == kSearchForward ? searchConnectKept(ctx, w, a, b, &conn) : searchConnectKept(ctx, w, b, a, &conn))) break;
            std::uint64_t next = c + taken + conn;
            const std::int64_t over = s == kSearchForward ? searchClassOverride(ctx, w, a, b, false, kChainLevel)
                                                          : searchClassOverride(ctx, w, b, a, true, kChainLevel);
            if (over != 0) next = static_cast<std::uint64_t>(std::max<std::int64_t>(static_cast<std::int64_t>(c), static_cast<std::int64_t>(next) + over));
            if (passed) passed->push_back(cur);
            ++out->passedCount;
            fromAt = curAt;
            fromId = static_cast<std::uint32_t>(w.node.id);
            fromK = b;
            hint = nextHint;
            prev = cur;
            cur = searchRef(ctx, w.map_no, l.target);
            road = l.road;
            last = l;
            c = next;
            if (ctx->side[s].chain_nodes < 0xFFFFFFFFu) ++ctx->side[s].chain_nodes;
        }
        out->ring = false;
        out->end = cur;
        out->prev = prev;
        out->road = road;
        out->last = last;
        out->added = c - start.cost;
        out->at = w.node.pos;
        return MDB_OK;
    }

    // The state at a chain's end (reached from prev over link l, at cost; at position at).
    int chainEnd(const ExpandAt_t& e, std::uint32_t node, std::uint32_t prev, std::uint32_t road, const MDB_link_type& l,
                 std::uint64_t cost, const MDB_position_type& at)
    {
        const int s = e.s;
        MDB_search_side_type& side = ctx->side[s];
        const std::uint32_t newCost = searchAdd(cost, 0);
        searchPart(MDB_ROUTE_PART_KEY);
        MDB_search_node_type m;
        m.node = node;
        m.prev = prev;
        m.road = road;
        m.cost = newCost;
        m.parent = e.ci;
        m.length = l.length;
        m.link_flags = l.flags;
        m.class_byte = l.class_byte;
        m.flags = static_cast<std::uint16_t>(kChainLevel | (s == kSearchForward ? 8 : 0) | ((l.flags & MDB_LINK_DIRECTION) ? 0x100 : 0));
        m.key = searchKey(ctx, s, newCost, at);
        searchPart(MDB_ROUTE_PART_HEAP_PUSH);
        if (int st = searchOpenPush(ctx, s, m)) return st;
        searchPart(MDB_ROUTE_PART_PROGRESS);
        if (side.level < ctx->side[1 - s].level && side.below_other < 0xFFFF) ++side.below_other;
        if (ctx->stats) ctx->stats->open_peak = std::max(ctx->stats->open_peak, side.heap_count);
        return meet(s, node, newCost, prev, road, e.ci, MDB_NO_INDEX, &l);
    }

    // The expansions that found ups at each of the level row's counts, and the climb.
    void climbAfter(const ExpandAt_t& e)
    {
        if (!e.climbs) return;
        MDB_search_side_type& side = ctx->side[e.s];
        if (side.ups != 0 && side.level <= 4) {
            const MDB_route_level_row_type& row = MDB_route_level_rows[cfg.level_table * 5 + side.level];
            for (int i = 0; i < 3; ++i)
                if (side.ups >= row.count[i] && side.up_runs[i] < 255) ++side.up_runs[i];
        }
        if (MDB_side_may_climb(ctx, e.s)) {
            MDB_climb_level(ctx, e.s);
            if (ctx->stats) ctx->stats->top_level = std::max(ctx->stats->top_level, side.level);
        }
    }
};

// The start states of a side from its origin road position: one per allowed direction.
int searchSeed(MDB_search_ctx_type* ctx, int s)
{
    MDB_search_side_type& side = ctx->side[s];
    const MDB_road_pos_type& p = *side.origin;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const int speed = static_cast<int>((p.flags >> MDB_RPOS_SPEED_SHIFT) & 7);
    const int cls = static_cast<int>((p.flags >> MDB_RPOS_CLASS_SHIFT) & 7);
    const bool miles = (p.flags & MDB_RPOS_MILES) != 0;
    bool any = false;
    for (int end = 0; end < 2; ++end) {
        const std::int32_t node = end == 0 ? p.node_a : p.node_b;
        const std::uint32_t dir = end == 0 ? MDB_RPOS_DIR_A : MDB_RPOS_DIR_B;
        if (node < 0 || (p.flags & dir) == 0) continue;
        const std::uint32_t units = end == 0 ? p.dist_a : p.dist_b;
        const std::uint32_t metres = MDB_pos_units_metres(units);
        MDB_search_node_type n;
        n.node = searchRef(ctx, side.origin_map, static_cast<std::uint32_t>(node));
        n.cost = cfg.fastest && metres != 0 ? MDB_link_time(&ctx->cost, metres, cls, speed, miles) : metres;
        // The position's entry penalty for this direction counts from the first step.
        n.cost += end == 0 ? p.penalty_a : p.penalty_b;
        n.length = metres;
        n.flags = static_cast<std::uint16_t>((s == kSearchForward ? 8 : 0) | (end == 1 ? 0x100 : 0));
        n.road = MDB_ROUTE_NO_ROAD;
        MDB_node_type on;
        MDB_node_query_type oq;
        oq.id = node;
        MDB_position_type at = p.pos;
        if (ctx->cost_per_unit > 0 && MDB_node_read_core(MDB_route_map_get(ctx, side.origin_map), &on, &oq) == MDB_OK) at = on.pos;
        n.key = searchKey(ctx, s, n.cost, at);
        if (int st = searchOpenPush(ctx, s, n)) return st;
        ++side.seeds_open;
        any = true;
    }
    return any ? MDB_OK : MDB_BAD_DATA;
}

} // namespace

void MDB_route_probe_set(MDB_route_probe_type* probe)
{
    searchProbe = probe;
}

bool MDB_pending_flush_due(const MDB_search_ctx_type* ctx, int side)
{
    return ctx && side >= 0 && side < 2 && searchFlushDue(ctx, side);
}

namespace {

int searchRunOnce(MDB_search_ctx_type* ctx, MDB_long_bans_type& longs)
{
    // Owned here: a map read that throws (a medium gone) takes the run's node buffers with it.
    const std::unique_ptr<SearchRun_t> run(
        new (std::nothrow) SearchRun_t{ctx, MDB_rte_cfg_or_default(ctx->cfg), {}, {}, {}, SearchSettledBits_t(ctx), longs, {}, {}, {}, {}, kSearchNoHead});
    if (!run) return MDB_NO_ROOM;
    run->nodes.keepCosts();
    searchPart(MDB_ROUTE_PART_LOOP);
    searchTrace(MDB_route_heap_op_type::START, 0);
    int st = MDB_OK;
    for (int s = 0; s < 2 && st == MDB_OK; ++s) st = searchSeed(ctx, s);
    // The sides take turns of side_steps steps (half as many for a side that starts in the
    // bridge map). A side hands over at once to one that neither has let its pending list go nor
    // lies in the bridge map when it has done either itself, and to one on a lower level unless
    // that one has (and itself has not). The order of the sides leaves the route as it is: the
    // test below stops only once no state of either side can lead to a cheaper one.
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint32_t sideSteps = std::max<std::uint32_t>(cfg.side_steps, 1);
    int cur = kSearchForward;
    std::uint32_t turn = 0;  // steps of the current side in its turn
    const bool freeStart = ctx->start_free == 0;
    while (st == MDB_OK) {
        searchPart(MDB_ROUTE_PART_LOOP);
        // A side without open states, and both sides once they met, take their pending states
        // in (the test below then sees every state of both sides).
        for (int s = 0; s < 2 && st == MDB_OK; ++s) {
            const MDB_search_side_type& side = ctx->side[s];
            if (!side.flushed && side.pending_count && (side.heap_count == 0 || ctx->best.cost != kSearchInf))
                st = MDB_flush_pending(ctx, s);
        }
        if (st != MDB_OK) break;
        const double tf = searchTop(ctx->side[0]), tb = searchTop(ctx->side[1]);
        if (tf == kSearchNoKey && tb == kSearchNoKey) break;
        // A start state has no link into it whose relaxation would meet the other side: a
        // route through one (the other side settled its node first) is found only once it is
        // settled itself, so the search stops only after every start state was taken.
        if (ctx->best.cost != kSearchInf && ctx->side[0].seeds_open == 0 && ctx->side[1].seeds_open == 0) {
            // Keys of the two sides add up to the cost of a path through them. With one side
            // exhausted, every state it reaches is settled: the other side goes on until its
            // keys with the first key of the exhausted side reach the best meeting.
            const double best = ctx->best.cost;
            if (tf == kSearchNoKey) {
                if (tb + std::max(ctx->side[0].first_key, -1e299) >= best) break;
            } else if (tb == kSearchNoKey) {
                if (tf + std::max(ctx->side[1].first_key, -1e299) >= best) break;
            } else if (tf + tb >= best) {
                break;
            }
        }
        if (ctx->best.cost != kSearchInf) ++ctx->extra_taken;
        if (ctx->progress) {
            ctx->percent = std::max(ctx->percent, searchPercent(ctx));
            if (!ctx->progress(MDB_ROUTE_EVENT_PROGRESS, nullptr, nullptr, ctx->percent, ctx->progress_data)) {
                st = MDB_BAD_DATA;
                break;
            }
        }
        // Whose turn it is.
        if (++turn >= sideSteps || (ctx->side[cur].in_bridge && turn >= sideSteps / 2 + 1)) {
            cur = 1 - cur;
            turn = 0;
        }
        {
            const MDB_search_side_type& a = ctx->side[cur];
            const MDB_search_side_type& b = ctx->side[1 - cur];
            const bool bOpen = b.heap_count > 0;
            if ((bOpen && !b.in_bridge && !b.flushed && (a.in_bridge || a.flushed)) ||
                (a.level > b.level && bOpen && !(b.in_bridge && !a.in_bridge) && !(b.flushed && !a.flushed))) {
                cur = 1 - cur;
                turn = 0;
            }
        }
        // A side that settled every state a route could pass without meeting the other: no
        // route (the other side would search on to no end).
        if (ctx->best.cost == kSearchInf && searchExhausted(ctx, cur, freeStart)) break;
        if (ctx->side[cur].heap_count == 0) {
            // This side has run out (its pending states went in above): the other one goes on,
            // with its own pending states let in. (Giving up here would miss the routes the
            // other side has yet to find into the states this one settled.)
            cur = 1 - cur;
            turn = 0;
            MDB_search_side_type& other = ctx->side[cur];
            if (!other.flushed && other.pending_count) st = MDB_flush_pending(ctx, cur);
            continue;
        }
        const int s = cur;
        const std::uint32_t hint = ctx->side[s].heap[0].hint;
        searchPart(MDB_ROUTE_PART_HEAP_POP);
        searchTrace(MDB_route_heap_op_type::POP, s);
        const MDB_search_node_type n = searchHeapPop(ctx->side[s]);
        if (ctx->side[s].heap_count) {
            const MDB_open_key_type& top = ctx->side[s].heap[0];
            run->nodes.prefetch(ctx, ctx->side[s].recs[top.rec].node, top.hint);
        }
        if (n.prev == MDB_NO_NODE && ctx->side[s].seeds_open) --ctx->side[s].seeds_open;
        st = run->expand(s, n, hint);
        searchPart(MDB_ROUTE_PART_LOOP);
        if (st == MDB_OK) st = searchPendingRules(ctx, s);
        ++ctx->steps;
    }
    searchPart(MDB_ROUTE_PART_NONE);
    // Out of work area with a meeting found: the route of the best meeting so far.
    if (st == MDB_NO_ROOM && ctx->best.cost != kSearchInf) return MDB_OK;
    if (st != MDB_OK) return st;
    return ctx->best.cost == kSearchInf ? MDB_NOT_FOUND : MDB_OK;
}

// Runs of one search that learnt a ban of three or more links too late for its states: each
// run again knows every ban the runs before it learnt, so a run learns none late unless its
// search reached further.
constexpr int kSearchLongRuns = 8;

} // namespace

int MDB_route_search(MDB_search_ctx_type* ctx)
{
    if (!ctx || !ctx->side[0].origin || !ctx->side[1].origin) return MDB_BAD_DATA;
    MDB_long_bans_type longs;
    // What another run starts from: the sides as the driver laid them out.
    const MDB_search_side_type sides[2] = {ctx->side[0], ctx->side[1]};
    const std::uint32_t closed = ctx->closed_count, startFree = ctx->start_free, extra = ctx->extra_taken;
    const std::uint8_t startCount = ctx->start_count, bridgeMeetings = ctx->bridge_meetings;
    const bool bridgeClosed = ctx->bridge_closed;
    for (int runs = 1;; ++runs) {
        const int st = searchRunOnce(ctx, longs);
        if (ctx->stats) {
            ++ctx->stats->search_runs;
            ctx->stats->long_refused += longs.refused;
        }
        longs.refused = 0;
        // (Records settled before the search began would have to be hashed again: not run again.)
        if (!longs.late || runs >= kSearchLongRuns || closed != 0) return st;
        longs.late = false;
        for (int s = 0; s < 2; ++s) {
            ctx->side[s] = sides[s];
            searchHashStart(ctx->side[s]);
        }
        ctx->closed_count = closed;
        ctx->best = MDB_meeting_type{};
        ctx->start_free = startFree;
        ctx->start_count = startCount;
        ctx->extra_taken = extra;
        // (The progress goes on from where the run before left it: it never goes back.)
        ctx->bridge_meetings = bridgeMeetings;
        ctx->bridge_closed = bridgeClosed;
    }
}

namespace {

struct SearchLegNode_t {
    std::uint32_t ref;
    std::uint32_t length;    // metres to the next node
    std::uint32_t road;      // of the leg to the next node
    std::uint32_t flags;     // link flags of that leg
    std::uint8_t class_byte;
};

// The chain of closed records from a side's origin to record i.
void searchChain(const MDB_search_ctx_type* ctx, std::uint32_t i, std::vector<std::uint32_t>* out)
{
    out->clear();
    for (std::uint32_t guard = 0; i != MDB_NO_INDEX && guard <= ctx->closed_count; ++guard) {
        out->push_back(i);
        i = ctx->closed[i].parent();
    }
    std::reverse(out->begin(), out->end());
}

std::uint32_t searchLegTime(const MDB_search_ctx_type* ctx, std::uint32_t length, std::uint32_t flags,
                            std::uint8_t class_byte)
{
    if (length == 0) return 0;
    return MDB_link_time(&ctx->cost, length, static_cast<int>((flags >> MDB_LINK_CLASS_SHIFT) & 7),
                         class_byte & MDB_CLASS_SPEED_MASK, (class_byte & MDB_CLASS_MILES) != 0);
}

} // namespace

void MDB_search_hash_start(MDB_search_side_type* side)
{
    searchHashStart(*side);
}

void MDB_search_restart(MDB_search_ctx_type* ctx)
{
    for (MDB_search_side_type& side : ctx->side) {
        side.heap_count = 0;
        side.recs_used = 0;
        side.free_rec = MDB_NO_INDEX;
        searchHashStart(side);
        side.level = 0;
        side.reach = 0;
        side.seeds_open = 0;
        side.pending_count = 0;
        side.pending_runs = 0;
        side.stalls = 0;
        side.flushed = false;
        side.best_estimate = ctx->initial_estimate;
        side.level0_changes = 0;
        side.pending_room = 0;  // (this run is on every level)
        side.ups = side.ups_away = side.below_other = 0;
        side.chain_nodes = 0;
        std::fill_n(side.up_runs, 3, std::uint8_t{0});
    }
    for (int s = 0; s < 2; ++s) MDB_side_thresholds(ctx, s);
    ctx->percent = 0;
    ctx->bridge_closed = false;
    ctx->bridge_meetings = 0;
    ctx->closed_count = 0;
    ctx->best = MDB_meeting_type{};
    ctx->level_cap = 0;
    ctx->start_free = 0;
    ctx->start_count = 0;
}

std::uint32_t MDB_road_pos_leg_time(const MDB_route_ctx_type* cost, const MDB_road_pos_type* pos, std::uint32_t length)
{
    if (length == 0) return 0;
    return MDB_link_time(cost, length, static_cast<int>((pos->flags >> MDB_RPOS_CLASS_SHIFT) & 7),
                         static_cast<int>((pos->flags >> MDB_RPOS_SPEED_SHIFT) & 7), false);
}

namespace {

// The nodes of the best meeting's route from the start to the end, each with the leg to the
// next one: the forward chain, the meeting's link, then the backward chain turned round.
struct SearchLegs_t {
    MDB_search_ctx_type* ctx;
    std::vector<SearchLegNode_t> nodes;
    std::uint32_t endLength = 0;

    void setLeg(std::uint32_t length, std::uint32_t road, std::uint32_t flags, std::uint8_t cls)
    {
        nodes.back().length = length;
        nodes.back().road = road;
        nodes.back().flags = flags;
        nodes.back().class_byte = cls;
    }
    void add(std::uint32_t ref) { nodes.push_back({ref, 0, MDB_ROUTE_NO_ROAD, 0, 0}); }

    // The nodes of a chain the search went along without states (see chainStep): from first,
    // the node beside `beside`, away from it along the chain's level to goal. Empty when the map
    // does not lead there so.
    std::vector<std::uint32_t> chainNodes(SearchNodeCache_t& cache, SearchNodeInfo_t& info, std::uint32_t beside, std::uint32_t first,
                                          std::uint32_t goal) const
    {
        std::vector<std::uint32_t> out;
        std::uint32_t prev = beside, cur = first;
        for (int steps = 0; steps < 4096; ++steps) {
            out.push_back(cur);
            if (cur == goal) return out;
            if (cache.read(ctx, cur, &info, false) != MDB_OK) break;
            int next = -1, n = 0;
            for (int i = 0; i < info.own; ++i) {
                if (static_cast<int>((info.links[i].flags >> MDB_LINK_LEVEL_SHIFT) & 7) < 3) continue;
                ++n;
                if (searchRef(ctx, info.map_no, info.links[i].target) != prev) next = i;
            }
            if (n != 2 || next < 0) break;
            prev = cur;
            cur = searchRef(ctx, info.map_no, info.links[next].target);
        }
        return {};
    }

    // The legs along the nodes of path (the last node added is its first) in the route's
    // direction, each from its node's own link to the next one.
    void addPath(SearchNodeCache_t& cache, SearchNodeInfo_t& info, const std::vector<std::uint32_t>& path)
    {
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            if (cache.read(ctx, path[i], &info, false) != MDB_OK) return;
            const std::uint32_t to = searchRefId(ctx, path[i + 1]);
            for (int k = 0; k < info.own; ++k)
                if (info.links[k].target == to && static_cast<int>((info.links[k].flags >> MDB_LINK_LEVEL_SHIFT) & 7) >= 3) {
                    setLeg(info.links[k].length, info.links[k].road, info.links[k].flags, info.links[k].class_byte);
                    break;
                }
            add(path[i + 1]);
        }
    }

    // Where a record's node before it (prev) is not its parent's node, the side went along a
    // chain from the parent's node (from) to prev: forward, the chain's nodes from `from` on;
    // backward (the record at node `at` ahead of the chain on the route), those up to `to`.
    void forwardChain(SearchNodeCache_t& cache, SearchNodeInfo_t& info, std::uint32_t from, std::uint32_t prev, std::uint32_t at)
    {
        if (prev == MDB_NO_NODE || prev == from) return;
        std::vector<std::uint32_t> path = chainNodes(cache, info, at, prev, from);
        std::reverse(path.begin(), path.end());
        addPath(cache, info, path);
    }
    void backwardTo(SearchNodeCache_t& cache, SearchNodeInfo_t& info, std::uint32_t at, std::uint32_t prev, std::uint32_t to)
    {
        std::vector<std::uint32_t> path;
        if (prev != MDB_NO_NODE && prev != to) path = chainNodes(cache, info, at, prev, to);
        if (path.empty()) {
            add(to);
            return;
        }
        add(path.front());
        addPath(cache, info, path);
    }

    // The origin's node first; each record's arriving link is the leg before it.
    void forwardPart(SearchNodeCache_t& cache, SearchNodeInfo_t& info, const std::vector<std::uint32_t>& fwd)
    {
        const MDB_meeting_type& m = ctx->best;
        for (std::size_t i = 0; i < fwd.size(); ++i) {
            const MDB_closed_node_type& r = ctx->closed[fwd[i]];
            if (i > 0) {
                forwardChain(cache, info, ctx->closed[fwd[i - 1]].node, r.prev, r.node);
                setLeg(r.length, r.road, r.link_flags, r.class_byte());
            }
            add(r.node);
        }
        if (m.via_link && !m.backward_link) {
            forwardChain(cache, info, ctx->closed[fwd.back()].node, m.link_from, m.node);
            setLeg(m.link_length, m.link_road, m.link_flags, m.link_class_byte);
            add(m.node);
        }
    }

    // From the meeting to the end. The last backward record is at the meeting node, or, met by
    // a backward link, at the node after it. A backward record's arriving link was read at the
    // node after it on the route: its direction bit is turned for the route's direction.
    void backwardPart(SearchNodeCache_t& cache, SearchNodeInfo_t& info, const std::vector<std::uint32_t>& bwd)
    {
        const MDB_meeting_type& m = ctx->best;
        std::size_t j = bwd.size() - 1;
        if (m.via_link && m.backward_link) {
            setLeg(m.link_length, m.link_road, m.link_flags ^ MDB_LINK_DIRECTION, m.link_class_byte);
            backwardTo(cache, info, m.node, m.link_from, ctx->closed[bwd[j]].node);
        }
        for (; j > 0; --j) {
            const MDB_closed_node_type& r = ctx->closed[bwd[j]];
            setLeg(r.length, r.road, r.link_flags ^ MDB_LINK_DIRECTION, r.class_byte());
            backwardTo(cache, info, r.node, r.prev, ctx->closed[bwd[j - 1]].node);
        }
    }

    // The legs as the result takes them, with their nodes' positions; a leg into another map
    // has no road of the record's map.
    void legsOut(SearchNodeCache_t& legNodes, const MDB_road_pos_type* end_pos, std::vector<MDB_route_leg_type>* legs)
    {
        legs->assign(nodes.size(), MDB_route_leg_type{});
        for (const SearchLegNode_t& n : nodes) legNodes.ask(ctx, n.ref);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            MDB_route_leg_type& l = (*legs)[i];
            MDB_rte_map_type* slot = MDB_route_map_get(ctx, searchRefMap(ctx, nodes[i].ref));
            l.slot = slot;
            const bool last = i + 1 == nodes.size();
            if (!last && searchRefMap(ctx, nodes[i + 1].ref) != searchRefMap(ctx, nodes[i].ref))
                nodes[i].road = MDB_ROUTE_NO_ROAD;
            l.node = searchRefId(ctx, nodes[i].ref);
            l.road = nodes[i].road == MDB_ROUTE_NO_ROAD ? MDB_ROUTE_NO_ROAD : nodes[i].road & 0xFFFFFF;
            l.length = last ? endLength : nodes[i].length;
            l.direction = (nodes[i].flags & MDB_LINK_DIRECTION) != 0;
            l.time = last ? MDB_road_pos_leg_time(&ctx->cost, end_pos, l.length)
                          : searchLegTime(ctx, l.length, nodes[i].flags, nodes[i].class_byte);
            MDB_position_type at;
            std::uint32_t record = kSearchNoHead;
            if (slot && legNodes.position(ctx, searchRefMap(ctx, nodes[i].ref), l.node, &at, &record) == MDB_OK) l.pos = at;
            legNodes.prefetch(ctx, nodes[i].ref, record, false);  // (for the turns)
        }
    }

    // Turn angles at the inner nodes of one map: between the node's first links to the nodes
    // before and after it.
    void turns(SearchNodeCache_t& legNodes, std::vector<MDB_route_leg_type>* legsOut)
    {
        std::vector<MDB_route_leg_type>& legs = *legsOut;
        const std::unique_ptr<SearchNodeInfo_t> back(new SearchNodeInfo_t);
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
            if (legs[i - 1].slot != legs[i].slot || legs[i + 1].slot != legs[i].slot) continue;
            if (legNodes.read(ctx, nodes[i].ref, back.get()) != MDB_OK) continue;
            const SearchNodeInfo_t& info = *back;
            const auto firstTo = [&info](std::uint32_t target) {
                for (int k = 0; k < info.own; ++k)
                    if (info.links[k].target == target) return k;
                return -1;
            };
            const int kb = firstTo(legs[i - 1].node), ka = firstTo(legs[i + 1].node);
            if (kb < 0 || ka < 0) continue;
            legs[i].turn = static_cast<std::uint8_t>(info.links[ka].heading - static_cast<std::uint8_t>(info.links[kb].heading + 128));
        }
    }
};

} // namespace

int MDB_search_legs(MDB_search_ctx_type* ctx, const MDB_road_pos_type* end_pos, std::vector<MDB_route_leg_type>* legs,
                    std::uint32_t* start_length)
{
    std::vector<std::uint32_t> fwd, bwd;
    searchChain(ctx, ctx->best.fwd, &fwd);
    searchChain(ctx, ctx->best.bwd, &bwd);
    if (fwd.empty() || bwd.empty()) return MDB_BAD_DATA;
    SearchLegs_t chain{ctx, {}, ctx->closed[bwd.front()].length};
    // The route's nodes are read through the node cache (with the caller's cache, the search
    // has just read them).
    SearchNodeCache_t legNodes(true);
    const std::unique_ptr<SearchNodeInfo_t> chainInfo(new SearchNodeInfo_t);
    chain.forwardPart(legNodes, *chainInfo, fwd);
    chain.backwardPart(legNodes, *chainInfo, bwd);
    *start_length = ctx->closed[fwd.front()].length;
    chain.legsOut(legNodes, end_pos, legs);
    chain.turns(legNodes, legs);
    return MDB_OK;
}
