// MDB_RouteGraph.cpp - graph access of a route calculation through routing map slots.

#include "mapengine/routing/MDB_RouteGraph.h"

#include "mapengine/core/MDB_Bytes.h"
#include "mapengine/core/MDB_Geometry.h"
#include "mapengine/core/MDB_NodBits.h"
#include "mapengine/routing/MDB_MapInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives a route calculation its view of the road graph: nodes, links, turn restrictions and
// avoidance costs, read from the NOD data of the map behind a slot. MDB_node_read_core comes
// first, because it turns a node id into a node and fills the query whose record the link and
// restriction reads depend on. The link lookups then read a node's links into a local array of
// this size and search it. Restrictions are walked with an iterator that carries its own position
// and remaining count, so the walk needs no shared state.
constexpr int kRouteGraphLinkRoom = 64;

bool routeGraphSlotOk(const MDB_rte_map_type* slot)
{
    return slot != nullptr && slot->map != nullptr && slot->map->map_id != 0 && slot->map->nod.node_length != 0;
}

void routeGraphRound(std::int32_t* v, unsigned bits)
{
    // Widths of 0 and of 24 or more leave the value as it is. Otherwise the value goes to the
    // nearest multiple of 2^(32 - bits), halves going up: with 22 bits the step is 1024, so 1535
    // becomes 1024 and 1536 becomes 2048.
    if (bits == 0 || bits >= 24) return;
    const unsigned low = 32 - bits;
    const std::int64_t half = std::int64_t{1} << (low - 1);
    const std::int64_t mask = ~((std::int64_t{1} << low) - 1);
    *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(((std::int64_t{*v} + half) & mask) & 0xFFFFFFFF));
}

// Segment crossing test (proper or touching) in 64-bit arithmetic.
std::int64_t routeGraphCross(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c)
{
    // The sign tells on which side of the line a-b the point c lies, and zero means all three are
    // in line. With a at 0/0, b 10 units east and c 5 units north, the result is 10 * 5 - 0 = 50,
    // so north of an eastward segment is positive.
    return (std::int64_t{b.lon} - a.lon) * (std::int64_t{c.lat} - a.lat) -
           (std::int64_t{b.lat} - a.lat) * (std::int64_t{c.lon} - a.lon);
}

bool routeGraphOnSeg(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c)
{
    // Compares coordinate ranges and nothing else, so the answer is meaningful just for a point
    // already known to be in line with a and b. That is why the caller tests for a zero cross
    // product first.
    return std::min(a.lon, b.lon) <= c.lon && c.lon <= std::max(a.lon, b.lon) && std::min(a.lat, b.lat) <= c.lat &&
           c.lat <= std::max(a.lat, b.lat);
}

bool routeGraphSegmentsCross(const MDB_position_type& p1, const MDB_position_type& p2, const MDB_position_type& q1,
                             const MDB_position_type& q2)
{
    const std::int64_t d1 = routeGraphCross(q1, q2, p1), d2 = routeGraphCross(q1, q2, p2);
    const std::int64_t d3 = routeGraphCross(p1, p2, q1), d4 = routeGraphCross(p1, p2, q2);
    // A proper crossing needs both segments to have their end points on strictly opposite sides of
    // the other one. Zero products fail this test and are left to the touching cases below.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    if (d1 == 0 && routeGraphOnSeg(q1, q2, p1)) return true;
    if (d2 == 0 && routeGraphOnSeg(q1, q2, p2)) return true;
    if (d3 == 0 && routeGraphOnSeg(p1, p2, q1)) return true;
    if (d4 == 0 && routeGraphOnSeg(p1, p2, q2)) return true;
    return false;
}

bool routeGraphInBox(const MDB_box_type& box, const MDB_position_type& p)
{
    std::uint8_t in = 0;
    MDB_point_in_box(&box, &p, &in);
    return in != 0;
}

// Reads one restriction record at it->pos.
int routeGraphRestrRead(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t sectionEnd = std::uint64_t{nod.node_offset} + nod.node_length;
    std::uint8_t b[4] = {};
    std::uint64_t pos = it->pos;
    // Each read is checked against the end of the NOD section first, in 64 bits so that the sum
    // cannot wrap. The iterator is moved on only at the end, so a failed record leaves its
    // position and count unchanged.
    if (pos + 3 > sectionEnd) return MDB_BAD_DATA;
    if (int st = MDB_nod_read(map, pos, b, 3)) return st;
    const std::uint32_t h = MDB_le_n(b, 3);
    pos += 3;
    *out = MDB_restr_type{};
    out->kind = static_cast<std::uint8_t>(h & 0xF);
    out->subkind = static_cast<std::uint16_t>((h >> 4) & 0xF);
    // Kind 8 has a wider subkind: the header's top six bits (18 to 23) are placed above the usual
    // four, giving ten bits in all.
    if (out->kind == 8) out->subkind = static_cast<std::uint16_t>(((h >> 18) << 4) | ((h >> 4) & 0xF));
    out->has_time = (h & 0x100) != 0;
    // Header bits 9 and 10 become mask bits 8 and 9. The low eight mask bits come from an extra
    // byte if header bit 11 is set, and are otherwise all ones.
    std::uint16_t mask = static_cast<std::uint16_t>(((h >> 9) & 3) << 8);
    if (h & 0x800) {
        if (pos + 1 > sectionEnd) return MDB_BAD_DATA;
        if (int st = MDB_nod_read(map, pos, b, 1)) return st;
        mask = static_cast<std::uint16_t>(mask | b[0]);
        ++pos;
    } else {
        mask = static_cast<std::uint16_t>(mask | 0xFF);
    }
    // Flipping both bits when they differ swaps them: 0x010 becomes 0x100, and the default 0x0FF
    // becomes 0x1EF.
    if (((mask >> 4) & 1) != ((mask >> 8) & 1)) mask ^= 0x110;  // exactly one of bits 4 and 8: moved
    out->vehicle_mask = mask;
    const unsigned n = ((h >> 13) & 0x1F) + 1;
    // A restriction joins at least two nodes by a road, so a stored count of zero, which means one
    // node, is rejected.
    if (n < 2) return MDB_BAD_DATA;
    out->node_count = static_cast<std::uint8_t>(n);
    // Checks the whole tail at once: n two-byte node entries, then n - 1 one-byte road indexes.
    // Three nodes need 6 + 2 = 8 bytes.
    if (pos + 2 * n + (n - 1) > sectionEnd) return MDB_BAD_DATA;
    for (unsigned i = 0; i < n; ++i) {
        if (int st = MDB_nod_read(map, pos, b, 2)) return st;
        pos += 2;
        const std::uint32_t e = MDB_le_n(b, 2);
        std::uint32_t id = 0;
        // Bit 15 marks a near node, given as a distance back from the record start. With a start
        // of 0x400, a shift of 6 and entry 0x8040, the id is (0x400 - 0x40) >> 6 = 15. Without the
        // bit, the entry is an index into the record's table of far nodes.
        if (e & 0x8000) {
            const std::uint32_t back = e & 0x7FFF;
            if (back > it->record.start) return MDB_BAD_DATA;
            id = (it->record.start - back) >> (nod.node_shift & 31);
        } else {
            if (e >= it->record.far_count) return MDB_BAD_DATA;
            if (int st = MDB_node_link_entry(map, &it->record, e, &id)) return st;
        }
        // Either form of entry must lead to a node whose offset, the id shifted back up, falls
        // inside the section.
        if ((std::uint64_t{id} << (nod.node_shift & 31)) >= nod.node_length) return MDB_BAD_DATA;
        out->nodes[i] = id;
    }
    for (unsigned i = 0; i + 1 < n; ++i) {
        if (int st = MDB_nod_read(map, pos, b, 1)) return st;
        ++pos;
        if (b[0] >= it->record.roads) return MDB_BAD_DATA;
        out->road_index[i] = b[0];
    }
    if (out->has_time) out->time_pos = static_cast<std::uint32_t>(pos);
    // A time-condition block's length is known only to its reader: such a record ends the list.
    it->pos = static_cast<std::uint32_t>(pos);
    it->left = out->has_time ? 0 : it->left - 1;
    return MDB_OK;
}

} // namespace

int MDB_open_route_map(MDB_map_type* map, MDB_rte_map_type* slot, bool own_nod, bool caller_flag)
{
    if (!map || !slot || map->map_id == 0) return MDB_BAD_DATA;
    if (!MDB_nod_section_ok(map->nod) || map->nod.node_length == 0) return MDB_BAD_DATA;
    MDB_map_info_type info;
    if (int st = MDB_get_map_info(map, &info, 0, nullptr)) return st;
    // The slot is built in a local copy and assigned at the very end, so a failed open leaves the
    // caller's slot untouched.
    MDB_rte_map_type s;
    std::memcpy(s.name, map->name, sizeof map->name);
    s.name[11] = 0;
    s.map = map;
    s.map_id = map->map_id;
    s.bounds = info.box;
    s.family = info.family;
    // Kept for MDB_node_read_core, which rounds node positions to this many bits. With no levels
    // it is 0, which turns the rounding off.
    s.resolution = info.level_count > 0 ? info.level_bits[0] : 0;
    s.flags = (map->nod.flags & 0x100) ? MDB_SLOT_LEFT_HAND : 0;
    s.slot_flags = static_cast<std::uint8_t>((caller_flag ? MDB_SLOT_MANAGED : 0) | (own_nod ? MDB_SLOT_OWN_NOD : 0));
    *slot = s;
    return MDB_OK;
}

void MDB_rte_map_copy(MDB_rte_map_type* dst, const MDB_rte_map_type* src)
{
    if (dst && src && dst != src) *dst = *src;
}

int MDB_node_read_core(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    if (!routeGraphSlotOk(slot) || !node || !query || query->id < 0) return MDB_BAD_DATA;
    MDB_map_type* map = slot->map;
    MDB_node_type n;
    n.id = query->id;
    // These three reads build on each other: the node record yields the offset of its road record,
    // and the position needs both. The query's record is written on the way, so after a failure it
    // may have changed although the node has not.
    if (int st = MDB_node_record(map, &n)) return st;
    if (int st = MDB_road_record(map, n.record, &query->record)) return st;
    if (int st = MDB_read_node_pos(map, &query->record, &n, 24, nullptr)) return st;
    // Positions are brought to the coordinate grid of the map's first level, so what callers get
    // can differ slightly from the position stored for the node.
    routeGraphRound(&n.pos.lat, slot->resolution);
    routeGraphRound(&n.pos.lon, slot->resolution);
    *node = n;
    query->flags = n.flags;
    query->pos = n.pos;
    query->links_at = static_cast<std::uint32_t>(map->nod.node_offset + n.offset + n.hdr_length);
    return MDB_OK;
}

int MDB_node_read(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    return MDB_node_read_core(slot, node, query);
}

int MDB_link_list_read(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, const MDB_node_query_type* query,
                       const MDB_node_type* node, int min_level, MDB_link_type* links, int room, int* count,
                       std::uint32_t* restr_pos, std::int32_t target, std::int32_t road, bool all_levels)
{
    // The count is cleared before the arguments are checked, so a caller that looks at it after a
    // failure finds no links.
    if (count) *count = 0;
    if (!routeGraphSlotOk(slot) || !query || !node || !links || room <= 0 || !count) return MDB_BAD_DATA;
    MDB_link_req_type req;
    req.node = node;
    req.record = &query->record;
    req.min_level = min_level;
    req.links = links;
    req.room = room;
    req.count = count;
    req.end_pos = restr_pos;
    req.target = target;
    req.road = road;
    req.all_levels = all_levels;
    const int st = MDB_read_node_links(slot->map, &req, ctx);
    // Changing the code here keeps MDB_NOT_FOUND free for MDB_link_between and MDB_link_by_road,
    // where it means that the list was read but held no matching link.
    if (st == MDB_NOT_FOUND) return MDB_NO_ROOM;  // the record array is full
    return st;
}

int MDB_node_links_read(const MDB_rte_map_type* slot, std::int32_t node, MDB_link_type* links, int room, int* count)
{
    if (count) *count = 0;
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read(slot, &n, &q)) return st;
    return MDB_link_list_read(slot, nullptr, &q, &n, 0, links, room, count, nullptr, -1, -1, true);
}

int MDB_node_level(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, const MDB_node_type* node,
                   MDB_node_query_type* query, int* level)
{
    if (!level) return MDB_BAD_DATA;
    *level = 0;
    MDB_link_type links[kRouteGraphLinkRoom];
    int count = 0;
    // A node with more links than the local array can hold fails with MDB_NO_ROOM instead of
    // giving a level taken from part of its links.
    if (int st = MDB_link_list_read(slot, ctx, query, node, 0, links, kRouteGraphLinkRoom, &count, nullptr, -1, -1, true))
        return st;
    int best = 0;
    for (int i = 0; i < count; ++i) {
        // A link counts with the higher of two values, the three-bit level in its flags and the
        // level of its road. The node gets the maximum over its links, or 0 if it has none.
        best = std::max(best, static_cast<int>((links[i].flags >> MDB_LINK_LEVEL_SHIFT) & 7));
        best = std::max(best, MDB_link_road_level(links[i]));
    }
    *level = best;
    query->level = static_cast<std::uint8_t>(best);
    return MDB_OK;
}

int MDB_link_between(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                     std::int32_t next, int road_index, MDB_link_type* link)
{
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read(slot, &n, &q)) return st;
    MDB_link_type links[kRouteGraphLinkRoom];
    int count = 0;
    if (int st = MDB_link_list_read(slot, ctx, &q, &n, 0, links, kRouteGraphLinkRoom, &count, nullptr, -1, -1, true))
        return st;
    // A negative road_index accepts any road between the two nodes, and the first match in list
    // order wins. The link argument may be null when only the existence matters.
    for (int i = 0; i < count; ++i)
        if (static_cast<std::int32_t>(links[i].target) == next && (road_index < 0 || links[i].road_index == road_index)) {
            if (link) *link = links[i];
            return MDB_OK;
        }
    return MDB_NOT_FOUND;
}

int MDB_link_by_road(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                     std::uint32_t road, bool direction, MDB_link_type* link)
{
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read(slot, &n, &q)) return st;
    MDB_link_type links[kRouteGraphLinkRoom];
    int count = 0;
    if (int st = MDB_link_list_read(slot, ctx, &q, &n, 0, links, kRouteGraphLinkRoom, &count, nullptr, -1, -1, true))
        return st;
    // Road and direction must both agree, and links whose target is 0xFFFFFFFF are passed over
    // because they lead to no node id.
    for (int i = 0; i < count; ++i)
        if (links[i].road == road && ((links[i].flags & MDB_LINK_DIRECTION) != 0) == direction &&
            links[i].target != 0xFFFFFFFFu) {
            if (link) *link = links[i];
            return MDB_OK;
        }
    return MDB_NOT_FOUND;
}

int MDB_restr_first(const MDB_rte_map_type* slot, std::uint32_t restr_pos, const MDB_node_query_type* query,
                    MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (!routeGraphSlotOk(slot) || !query || !it || !out) return MDB_BAD_DATA;
    *it = MDB_restr_iter_type{};
    // The flag comes from the node read, so the query must have been filled for this same node.
    // Without the flag, restr_pos is not looked at.
    if ((query->flags & MDB_NODE_RESTRICTED) == 0) return MDB_NOT_FOUND;
    const MDB_nod_info_type& nod = slot->map->nod;
    if (restr_pos < nod.node_offset || std::uint64_t{restr_pos} + 1 > std::uint64_t{nod.node_offset} + nod.node_length)
        return MDB_BAD_DATA;
    std::uint8_t b[1] = {};
    if (int st = MDB_nod_read(slot->map, restr_pos, b, 1)) return st;
    it->pos = restr_pos + 1;
    // The list opens with one byte holding the number of records. If it is 0, MDB_restr_next below
    // answers MDB_NOT_FOUND.
    it->left = b[0];
    // The iterator keeps its own copy of the record, because near entries count back from its
    // start and far entries use its table.
    it->record = query->record;
    return MDB_restr_next(slot, it, out);
}

int MDB_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (!routeGraphSlotOk(slot) || !it || !out) return MDB_BAD_DATA;
    if (it->left == 0) return MDB_NOT_FOUND;
    return routeGraphRestrRead(slot, it, out);
}

bool MDB_segment_hits_box(const MDB_position_type* p, const MDB_position_type* q, const MDB_box_type* box, bool* ends)
{
    // An end point inside the box settles the question without edge tests, and is reported through
    // ends. If both lie outside, the segment can still pass through, which the four edges decide;
    // touching an edge or a corner counts as a hit.
    const bool in = routeGraphInBox(*box, *q) || routeGraphInBox(*box, *p);
    if (ends) *ends = in;
    if (in) return true;
    const MDB_position_type ne{box->north, box->east}, se{box->south, box->east};
    const MDB_position_type sw{box->south, box->west}, nw{box->north, box->west};
    return routeGraphSegmentsCross(*p, *q, nw, ne) || routeGraphSegmentsCross(*p, *q, ne, se) ||
           routeGraphSegmentsCross(*p, *q, se, sw) || routeGraphSegmentsCross(*p, *q, sw, nw);
}

std::int32_t MDB_link_avoid_cost(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                                 const MDB_link_type* link, const MDB_position_type* node_pos,
                                 const MDB_position_type* target_pos, int side)
{
    (void)side;
    if (!ctx || !slot || !link || !node_pos || !target_pos) return 0;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint32_t a = static_cast<std::uint32_t>(node), b = link->target;
    std::int64_t answer = 0;
    bool hit = false;
    const std::size_t links = std::min<std::size_t>(cfg.avoided_link_count, cfg.avoided_links.size());
    for (std::size_t i = 0; i < links && !hit; ++i) {
        const MDB_avoid_link_type& r = cfg.avoided_links[i];
        if (r.map_id != slot->map_id || r.road_id != link->road) continue;
        // 0xFFFFFFFF stands for a node not given. With neither node the entry covers the whole
        // road, provided its length is 0.
        const bool noA = r.node_a == 0xFFFFFFFFu, noB = r.node_b == 0xFFFFFFFFu;
        bool covers = false;
        if (noA && noB) {
            covers = r.length == 0;  // a length without a start node covers nothing
        } else if (noA || noB) {
            const std::uint32_t given = noA ? r.node_b : r.node_a;
            // One given node matches either end of the link. If that node is node_a, the length
            // must also be 0; if it is node_b, the length is ignored.
            covers = (noA || r.length == 0) && (a == given || b == given);
        } else {
            covers = (a == r.node_a && b == r.node_b) || (a == r.node_b && b == r.node_a);
        }
        if (!covers) continue;
        // -1 means the link is closed, which callers must keep apart from 0, meaning no extra
        // cost. The first entry that covers the link ends the search, so the order of the list
        // matters.
        if (r.penalty == MDB_CLOSED) return -1;
        answer = r.penalty;
        hit = true;
    }
    const std::size_t areas = std::min<std::size_t>(cfg.avoided_area_count, cfg.avoided_areas.size());
    if (areas != 0) {
        // The exact position of the target, read once for every area.
        MDB_position_type target = *target_pos;
        MDB_node_type tn;
        MDB_node_query_type tq;
        tq.id = static_cast<std::int32_t>(link->target);
        // The node's own position is preferred, and the caller's target_pos serves when the link
        // has no target or the node cannot be read.
        if (link->target != 0xFFFFFFFFu && MDB_node_read_core(slot, &tn, &tq) == MDB_OK) target = tn.pos;
        for (std::size_t i = 0; i < areas; ++i) {
            if (!MDB_segment_hits_box(node_pos, &target, &cfg.avoided_areas[i], nullptr)) continue;
            if (cfg.avoided_area_penalty == MDB_CLOSED) return -1;
            // The area penalty is added once, however many areas the link touches, and on top of
            // any link penalty found above.
            answer += cfg.avoided_area_penalty;
            break;
        }
    }
    if (answer <= 0) return 0;
    // Unless the route is to be the fastest, the penalty is scaled by the estimate speed: 60 at a
    // speed of 20 becomes 1200. The 64-bit product is then capped so that it stays positive in the
    // 32-bit result.
    if (!cfg.fastest) answer *= cfg.estimate_speed;
    return static_cast<std::int32_t>(std::min<std::int64_t>(answer, 0x7FFFFFFF));
}
