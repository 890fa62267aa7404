// MDB_RoadPos.cpp - route ends placed on roads.

#include "mapengine/queries/MDB_RoadPos.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint32_t kRoadPosOntoNode = 384;   // about 3.6 m

std::int32_t roadPosCosine(std::int32_t lat)
{
    const std::int32_t c = MDB_fx_cos(lat);
    return c == 0 ? 1 : c;
}

std::uint32_t roadPosDist(const MDB_position_type& a, const MDB_position_type& b)
{
    const std::int32_t cosine = roadPosCosine(static_cast<std::int32_t>((std::int64_t{a.lat} + b.lat) / 2));
    return MDB_dist_semicircles(static_cast<std::int32_t>(std::int64_t{a.lon} - b.lon),
                                static_cast<std::int32_t>(std::int64_t{a.lat} - b.lat), cosine);
}

struct RoadPosQueryState_t {
    MDB_box_type box;
    std::uint8_t level;
};

// The bytes of a routing record before its first node: header, tables, tail, option byte.
int roadPosRecordEnd(MDB_map_type* map, const MDB_route_rec_type& rec, std::uint64_t* end)
{
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t start = std::uint64_t{nod.node_offset} + rec.start;
    std::uint64_t at = start + 19 + ((rec.flags & 0x800) ? 1 : 0);
    at += (std::uint64_t{rec.roads} * rec.road_bits + 7) / 8;
    at += 3u * rec.far_count;
    at += std::uint64_t{rec.class_runs} * nod.class_run_size;
    at += 2u * rec.access_count;
    const unsigned width = rec.flags & 3;
    std::uint8_t b[4] = {};
    if (width && MDB_nod_read(map, at, b, width) != MDB_OK) return MDB_BAD_DATA;
    std::uint32_t tail = 0;
    for (unsigned i = 0; i < width; ++i) tail |= std::uint32_t{b[i]} << (8 * i);
    at += width + tail + ((rec.flags & 0x1000) ? 1 : 0);
    *end = at;
    return MDB_OK;
}

// The bytes of a node's restriction records at pos (0 when their length is unknown).
std::uint64_t roadPosRestrBytes(MDB_map_type* map, std::uint64_t pos)
{
    std::uint8_t b[3] = {};
    if (MDB_nod_read(map, pos, b, 1) != MDB_OK) return 0;
    const unsigned count = b[0];
    std::uint64_t at = pos + 1;
    for (unsigned i = 0; i < count; ++i) {
        if (MDB_nod_read(map, at, b, 3) != MDB_OK) return 0;
        const std::uint32_t h = b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
        if (h & 0x100) return 0;  // a time-condition block: its length is its reader's
        const unsigned n = ((h >> 13) & 0x1F) + 1;
        at += 3 + ((h & 0x800) ? 1 : 0) + 2 * n + (n - 1);
    }
    return at - pos;
}

constexpr std::uint32_t kRoadPosIndexNodes = 1u << 22;  // nodes of one map indexed at most

// Reads a node's links into the index; false when it cannot be read.
bool roadPosIndexNode(const MDB_rte_map_type* slot, std::int32_t id, MDB_line_work_type* work, std::uint64_t* after,
                      std::vector<std::int32_t>* targets)
{
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = id;
    if (MDB_node_read_core(slot, &n, &q) != MDB_OK) return false;
    MDB_link_type links[64];
    int count = 0;
    std::uint32_t end = 0;
    if (MDB_link_list_read(slot, nullptr, &q, &n, 0, links, 64, &count, &end, -1, -1, true) != MDB_OK) return false;
    std::uint64_t next = end;
    if (n.flags & MDB_NODE_RESTRICTED) {
        const std::uint64_t r = roadPosRestrBytes(slot->map, end);
        next = r ? end + r : 0;
    }
    if (after) *after = next;
    for (int i = 0; i < count; ++i) {
        if (links[i].target == 0xFFFFFFFFu) continue;
        MDB_road_link_ref_type l;
        l.from = id;
        l.to = static_cast<std::int32_t>(links[i].target);
        l.road = links[i].road;
        l.flags = links[i].flags;
        l.a = n.pos;
        work->links.push_back(l);
        targets->push_back(l.to);
    }
    return true;
}

constexpr std::size_t kRoadPosMaps = 33;
constexpr std::size_t kRoadPosLineMaps = 8;

// What the work record keeps of the map, made when it is new (giving up the least recently
// used map's beyond kRoadPosMaps, never the indexed one's), marked as used now.
MDB_road_index_type* roadPosEntry(MDB_line_work_type* work, const MDB_map_type* map, std::uint32_t map_id)
{
    std::uint64_t now = 1;
    MDB_road_index_type* found = nullptr;
    for (MDB_road_index_type& e : work->kept) {
        now = std::max(now, e.used + 1);
        if (e.map == map && e.map_id == map_id) found = &e;
    }
    if (!found) {
        if (work->kept.size() >= kRoadPosMaps) {
            auto oldest = work->kept.end();
            for (auto it = work->kept.begin(); it != work->kept.end(); ++it)
                if (!(it->map == work->indexed && it->map_id == work->indexed_id) && (oldest == work->kept.end() || it->used < oldest->used))
                    oldest = it;
            if (oldest != work->kept.end()) work->kept.erase(oldest);
        }
        work->kept.emplace_back();
        found = &work->kept.back();
        found->map = map;
        found->map_id = map_id;
    }
    found->used = now;
    return found;
}

// Indexes every link of the slot's map: the nodes of each routing record in order, then every
// node the links reach.
int roadPosIndex(MDB_line_work_type* work, const MDB_rte_map_type* slot)
{
    if (work->indexed == slot->map && work->indexed_id == slot->map_id) return MDB_OK;
    // The current index goes back to its map; the index kept for this map becomes current.
    if (work->indexed) {
        MDB_road_index_type* old = roadPosEntry(work, work->indexed, work->indexed_id);
        old->links.swap(work->links);
        old->has_links = true;
    }
    work->links.clear();
    work->indexed = nullptr;
    MDB_road_index_type* own = roadPosEntry(work, slot->map, slot->map_id);
    if (own->has_links) {
        work->links.swap(own->links);
        own->links.clear();
        own->has_links = false;
        work->indexed = slot->map;
        work->indexed_id = slot->map_id;
        return MDB_OK;
    }
    MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const unsigned shift = nod.node_shift & 31;
    std::vector<std::int32_t> targets;
    std::vector<bool> done;
    const std::uint64_t ids = std::uint64_t{nod.node_length} >> shift;
    if (ids > kRoadPosIndexNodes) return MDB_BAD_DATA;
    done.assign(static_cast<std::size_t>(ids) + 1, false);
    for (std::int32_t r = 0;; ++r) {
        MDB_route_rec_type rec;
        if (MDB_road_record(map, r, &rec) != MDB_OK) break;
        std::uint64_t at = 0;
        if (roadPosRecordEnd(map, rec, &at) != MDB_OK) continue;
        for (;;) {
            const std::uint64_t rel = at - nod.node_offset;
            const std::uint64_t id = (rel + (std::uint64_t{1} << shift) - 1) >> shift;
            if ((id << shift) >= rec.end || id >= ids) break;
            std::uint64_t after = 0;
            if (done[id] || !roadPosIndexNode(slot, static_cast<std::int32_t>(id), work, &after, &targets)) break;
            done[id] = true;
            if (after <= at) break;
            at = after;
        }
    }
    while (!targets.empty()) {
        const std::int32_t id = targets.back();
        targets.pop_back();
        if (id < 0 || static_cast<std::uint64_t>(id) >= ids || done[static_cast<std::size_t>(id)]) continue;
        done[static_cast<std::size_t>(id)] = true;
        (void)roadPosIndexNode(slot, id, work, nullptr, &targets);
    }
    // The far ends' positions: those of the nodes read (a node's links follow one another).
    std::vector<std::pair<std::int32_t, MDB_position_type>> at;
    for (const MDB_road_link_ref_type& l : work->links)
        if (at.empty() || at.back().first != l.from) at.push_back({l.from, l.a});
    std::sort(at.begin(), at.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (MDB_road_link_ref_type& l : work->links) {
        auto it = std::lower_bound(at.begin(), at.end(), l.to, [](const auto& x, std::int32_t v) { return x.first < v; });
        if (it != at.end() && it->first == l.to) {
            l.b = it->second;
        } else {
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = l.to;
            l.b = MDB_node_read_core(slot, &n, &q) == MDB_OK ? n.pos : l.a;
        }
    }
    // By road, each road's links in the order they were read: a candidate's road is then
    // looked up instead of passing over every link of the map.
    std::stable_sort(work->links.begin(), work->links.end(),
                     [](const MDB_road_link_ref_type& x, const MDB_road_link_ref_type& y) { return x.road < y.road; });
    work->indexed = slot->map;
    work->indexed_id = slot->map_id;
    return MDB_OK;
}

// Classic node groups have no routing records to walk for a whole-map index: the links of a
// candidate's road come from the road's routing nodes (its node data in NET), read the first
// time a candidate lies on it, and join the index in the road's place.
void roadPosAddRoad(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::uint32_t road)
{
    const auto first = std::lower_bound(work->links.begin(), work->links.end(), road,
                                        [](const MDB_road_link_ref_type& x, std::uint32_t r) { return x.road < r; });
    if (first != work->links.end() && first->road == road) return;
    MDB_road_links_type it;
    it.road = static_cast<std::int32_t>(road);
    std::vector<std::int32_t> nodes;
    std::int32_t node = -1;
    for (int st = MDB_road_links_start(slot->map, &it, &node); st == MDB_OK && nodes.size() < 65536;
         st = MDB_road_links_next(slot->map, &it, &node))
        if (node >= 0 && (nodes.empty() || nodes.back() != node)) nodes.push_back(node);
    std::vector<MDB_road_link_ref_type> found;
    for (const std::int32_t id : nodes) {
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = id;
        if (MDB_node_read_core(slot, &n, &q) != MDB_OK) continue;
        MDB_link_type links[64];
        int count = 0;
        if (MDB_link_list_read(slot, nullptr, &q, &n, 0, links, 64, &count, nullptr, -1, -1, true) != MDB_OK) continue;
        for (int i = 0; i < count; ++i) {
            if (links[i].target == 0xFFFFFFFFu || links[i].road != road) continue;
            MDB_road_link_ref_type l;
            l.from = id;
            l.to = static_cast<std::int32_t>(links[i].target);
            l.road = road;
            l.flags = links[i].flags;
            l.a = n.pos;
            MDB_node_type far;
            MDB_node_query_type fq;
            fq.id = l.to;
            l.b = MDB_node_read_core(slot, &far, &fq) == MDB_OK ? far.pos : n.pos;
            found.push_back(l);
        }
    }
    work->links.insert(first, found.begin(), found.end());
}

// The link from a to b on the indexed map, read once.
int roadPosBetween(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::int32_t a, std::int32_t b,
                   MDB_link_type* link)
{
    if (!work->keep_lines) return MDB_link_between(nullptr, slot, a, b, -1, link);
    auto& between = roadPosEntry(work, slot->map, slot->map_id)->between;
    const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(a)} << 32 | static_cast<std::uint32_t>(b);
    const auto it = between.find(key);
    if (it != between.end()) {
        *link = it->second.link;
        return it->second.status;
    }
    MDB_road_link_read_type read;
    read.status = MDB_link_between(nullptr, slot, a, b, -1, &read.link);
    // A failed read is not kept: it may not fail again.
    if (read.status == MDB_OK || read.status == MDB_NOT_FOUND) between.emplace(key, read);
    *link = read.link;
    return read.status;
}

// The kept lines of the map; beyond kRoadPosLineMaps maps with lines, the least recently used
// map's are given up.
MDB_line_cache_type* roadPosLines(MDB_line_work_type* work, const MDB_map_type* map)
{
    MDB_road_index_type* own = roadPosEntry(work, map, map->map_id);
    std::size_t withLines = 0;
    MDB_road_index_type* oldest = nullptr;
    for (MDB_road_index_type& e : work->kept) {
        if (&e == own || !e.lines.map) continue;
        ++withLines;
        if (!oldest || e.used < oldest->used) oldest = &e;
    }
    if (withLines >= kRoadPosLineMaps && oldest) MDB_line_cache_clear(&oldest->lines);
    return &own->lines;
}

} // namespace

std::uint8_t MDB_bearing(const MDB_position_type* a, const MDB_position_type* b)
{
    if (a->lat == b->lat && a->lon == b->lon) return 0;
    const std::int32_t cosine = roadPosCosine(static_cast<std::int32_t>((std::int64_t{a->lat} + b->lat) / 2));
    const std::int64_t dlon = (std::int64_t{b->lon} - a->lon) * cosine >> 31;
    const std::int64_t dlat = std::int64_t{b->lat} - a->lat;
    // Keep both within 31 bits for the arc tangent.
    std::int64_t x = dlon, y = dlat;
    while (std::llabs(x) > 0x3FFFFFFF || std::llabs(y) > 0x3FFFFFFF) {
        x /= 2;
        y /= 2;
    }
    const std::int32_t angle = MDB_fx_atan2(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    return static_cast<std::uint8_t>(64 - (static_cast<std::uint32_t>(angle) >> 24));
}

int MDB_find_road_lines(MDB_map_type* map, const MDB_road_query_type* query, MDB_line_work_type* work,
                        std::uint32_t line_types, MDB_line_match_type* candidates, int max, int* count)
{
    (void)line_types;
    if (count) *count = 0;
    if (!map || !query || !candidates || max <= 0 || !count) return MDB_BAD_DATA;
    max = std::min(max, 4);
    const RoadPosQueryState_t saved{map->query.box, map->query.level};
    MDB_select_level(map, 24, 0);
    const std::uint32_t rmax = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{query->radius} * 107, 0x3FFFFFFF));
    std::uint32_t r = std::min<std::uint32_t>(rmax, 42800);
    const std::int32_t cosine = roadPosCosine(query->pos.lat);
    int st = MDB_NOT_FOUND;
    for (;;) {
        MDB_box_around(&query->pos, static_cast<std::int32_t>(r), cosine, &map->query.box);
        for (int i = 0; i < max; ++i) candidates[i] = MDB_line_match_type{};
        // With the points.
        if (work && work->keep_lines) {
            st = MDB_find_near_lines_kept(map, &query->pos, roadPosLines(work, map), 2, candidates, max);
        } else {
            MDB_line_type line;
            st = MDB_find_near_lines(map, &query->pos, &line, 2, candidates, max, nullptr);
        }
        if (st == MDB_OK) {
            int n = 0;
            for (int i = 0; i < max; ++i)
                if (candidates[i].distance != 0xFFFFFFFFu && candidates[i].net_road >= 0 && candidates[i].distance <= r)
                    candidates[n++] = candidates[i];
            if (n > 0) {
                *count = n;
                break;
            }
            st = MDB_NOT_FOUND;
        } else if (st != MDB_NOT_FOUND) {
            break;
        }
        if (r >= rmax) break;
        r = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r} * 5, rmax));
    }
    map->query.box = saved.box;
    MDB_select_level(map, 24, 0);
    map->query.level = saved.level;
    return st;
}

int MDB_road_pos_build(MDB_line_work_type* work, const MDB_rte_map_type* slot, const MDB_road_query_type* query,
                       std::uint32_t line_types, const MDB_line_match_type* candidate, MDB_road_pos_type* pos)
{
    (void)line_types;
    if (!work || !slot || !slot->map || !query || !candidate || !pos) return MDB_BAD_DATA;
    *pos = MDB_road_pos_type{};
    pos->map_id = slot->map_id;
    pos->pos = candidate->projection;
    pos->road_id = candidate->net_road;
    pos->line_id = candidate->id;
    pos->candidate_id = candidate->id;
    pos->label = candidate->label;
    pos->point = candidate->seg_index;
    pos->candidate_distance = candidate->distance;
    if (int st = roadPosIndex(work, slot)) return st;
    if (MDB_nod_classic(slot->map)) roadPosAddRoad(work, slot, static_cast<std::uint32_t>(candidate->net_road));
    // The link of the road whose stretch is nearest to the point.
    const std::int32_t cosine = roadPosCosine(pos->pos.lat);
    std::uint32_t best = 0xFFFFFFFFu;
    const MDB_road_link_ref_type* at = nullptr;
    MDB_position_type on{0, 0};
    const std::uint32_t road = static_cast<std::uint32_t>(candidate->net_road);
    const auto first = std::lower_bound(work->links.begin(), work->links.end(), road,
                                        [](const MDB_road_link_ref_type& x, std::uint32_t r) { return x.road < r; });
    for (auto it = first; it != work->links.end() && it->road == road; ++it) {
        const MDB_road_link_ref_type& l = *it;
        if ((l.flags & MDB_LINK_DIRECTION) == 0) continue;
        MDB_position_type p;
        const std::uint32_t d = MDB_nearest_on_segment(&l.a, &l.b, &candidate->projection, &p, cosine);
        if (d < best) {
            best = d;
            at = &l;
            on = p;
        }
    }
    if (!at) return MDB_NOT_FOUND;
    pos->pos = on;
    pos->node_a = at->from;
    pos->node_b = at->to;
    pos->node_number = 1;
    pos->dist_a = roadPosDist(on, at->a);
    pos->dist_b = roadPosDist(on, at->b);
    pos->along = pos->dist_a;
    const MDB_position_type nodeA = at->a, nodeB = at->b;
    MDB_link_type ab;
    if (int s = roadPosBetween(work, slot, pos->node_a, pos->node_b, &ab)) return s == MDB_NOT_FOUND ? MDB_NOT_FOUND : s;
    const bool forwardOk = (ab.flags & 0x2) == 0;   // travel from A to B
    const bool backwardOk = (ab.flags & 0x1) == 0;  // travel from B to A
    std::uint32_t flags = 0;
    if (ab.flags & MDB_LINK_ONEWAY_MASK) flags |= MDB_RPOS_ONEWAY;
    // The start leaves towards a node; the end is reached from one.
    const bool useA = query->start ? backwardOk : forwardOk;
    const bool useB = query->start ? forwardOk : backwardOk;
    if (useA) flags |= MDB_RPOS_DIR_A;
    if (useB) flags |= MDB_RPOS_DIR_B;
    flags |= static_cast<std::uint32_t>(MDB_link_class(ab)) << MDB_RPOS_CLASS_SHIFT;
    flags |= static_cast<std::uint32_t>(MDB_link_road_level(ab)) << MDB_RPOS_LEVEL_SHIFT;
    flags |= static_cast<std::uint32_t>(ab.class_byte & MDB_CLASS_SPEED_MASK) << MDB_RPOS_SPEED_SHIFT;
    if (ab.class_byte & MDB_CLASS_MILES) flags |= MDB_RPOS_MILES;
    pos->heading_a = MDB_bearing(&on, &nodeA);
    pos->heading_b = MDB_bearing(&on, &nodeB);
    if (query->heading_valid) {
        const std::uint8_t dir = MDB_bearing(&nodeA, &nodeB);
        const std::uint8_t d = static_cast<std::uint8_t>(query->heading - dir);
        if (d < 80 || d > 176) flags &= ~MDB_RPOS_DIR_A;
        if (d > 48 && d < 208) flags &= ~MDB_RPOS_DIR_B;
    }
    // Entry penalty: where the road's step at node A carries restriction mark 5 and the query
    // asks for a penalty, it falls on one direction, chosen by the side of the road the sought
    // position lies on, the map's traffic side and whether this is the start; -1 closes that
    // direction.
    if (query->entry_penalty != 0) {
        MDB_ulnk_hdr_type rec;
        std::uint16_t step = 0;
        if (MDB_road_get(slot->map, pos->road_id, &rec) == MDB_OK &&
            MDB_road_link_count(slot->map, pos->node_a, &rec, &step, nullptr) == MDB_OK &&
            (MDB_road_step_marks(slot->map, &rec, step) & 0x20)) {
            const bool leftHand = (slot->map->nod.flags & 0x100) != 0;
            const bool start = query->start != 0;
            const bool onA = candidate->side ? leftHand != start : leftHand == start;
            const std::uint32_t dir = onA ? MDB_RPOS_DIR_A : MDB_RPOS_DIR_B;
            if (query->entry_penalty == 0xFFFFFFFFu) {
                flags &= ~dir;
            } else {
                const std::uint8_t penalty =
                    static_cast<std::uint8_t>(query->entry_penalty >= 256 ? 255 : query->entry_penalty & 0xFF);
                (onA ? pos->penalty_a : pos->penalty_b) = penalty;
            }
        }
    }
    if ((flags & MDB_RPOS_DIR_A) && pos->dist_a < kRoadPosOntoNode) {
        flags &= ~MDB_RPOS_DIR_B;
        if (pos->dist_a != 0) flags |= MDB_RPOS_MOVED;
        pos->dist_a = 0;
        pos->node_b = -1;
        pos->pos = nodeA;
    } else if ((flags & MDB_RPOS_DIR_B) && pos->dist_b < kRoadPosOntoNode) {
        flags &= ~MDB_RPOS_DIR_A;
        if (pos->dist_b != 0) flags |= MDB_RPOS_MOVED;
        pos->dist_b = 0;
        pos->node_a = -1;
        pos->pos = nodeB;
    }
    pos->flags = flags;
    if ((flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B)) == 0) return MDB_NOT_FOUND;
    return MDB_OK;
}

int MDB_find_road_pos(const MDB_rte_map_type* slot, const MDB_road_query_type* query, MDB_line_work_type* work,
                      std::uint32_t line_types, MDB_line_match_type* candidate, MDB_road_pos_type* pos)
{
    if (!slot || !slot->map || !query || !work || !pos) return MDB_BAD_DATA;
    MDB_line_match_type cands[4];
    int count = 0;
    if (query->candidate) {
        cands[0] = *query->candidate;
        count = 1;
    } else {
        if (int st = MDB_find_road_lines(slot->map, query, work, line_types, cands, 4, &count)) return st;
    }
    if (count >= 2 && query->preferred_road != 0 && query->preferred_road != -1) {
        for (int i = 0; i < count; ++i)
            if (cands[i].label == query->preferred_road) cands[i].distance = cands[i].distance > 1070 ? cands[i].distance - 1070 : 0;
        std::stable_sort(cands, cands + count,
                         [](const MDB_line_match_type& a, const MDB_line_match_type& b) { return a.distance < b.distance; });
    }
    for (int pass = 0; pass < 2; ++pass) {
        MDB_road_query_type q = *query;
        if (pass == 1) {
            if (!query->heading_valid) break;
            q.heading_valid = 0;
        }
        for (int i = 0; i < count; ++i) {
            const int st = MDB_road_pos_build(work, slot, &q, line_types, &cands[i], pos);
            if (st == MDB_NOT_FOUND) continue;
            if (st != MDB_OK) return st;
            if (candidate) *candidate = cands[i];
            pos->chosen_distance = cands[i].distance;
            return MDB_OK;
        }
    }
    return MDB_NOT_FOUND;
}

int MDB_road_pos_at_node(const MDB_rte_map_type* slot, std::int32_t node, MDB_road_pos_type* pos)
{
    if (!slot || !pos) return MDB_BAD_DATA;
    MDB_link_type links[64];
    int count = 0;
    if (int st = MDB_node_links_read(slot, node, links, 64, &count)) return st;
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read_core(slot, &n, &q)) return st;
    *pos = MDB_road_pos_type{};
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (links[i].target != 0xFFFFFFFFu) first = i;
    if (first < 0) return MDB_BAD_DATA;
    pos->pos = n.pos;
    pos->node_a = node;
    pos->node_b = -1;
    pos->road_id = static_cast<std::int32_t>(links[first].road);
    pos->map_id = slot->map_id;
    pos->flags = MDB_RPOS_DIR_A | (static_cast<std::uint32_t>(MDB_link_class(links[first])) << MDB_RPOS_CLASS_SHIFT);
    pos->heading_a = links[first].heading;
    return MDB_OK;
}
