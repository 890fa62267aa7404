// MDB_RoadPos.cpp - route ends placed on roads.

#include "mapengine/queries/MDB_RoadPos.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/network/MDB_RouteCfg.h"
#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_ULine.h"
#include "mapengine/network/MDB_NetRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>
#include <unordered_set>

namespace {

constexpr std::uint32_t kRoadPosHeadingReach = 3215;  // 30 m in semicircles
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

// The kept record of the map, when the work record has one.
MDB_road_index_type* roadPosKept(MDB_line_work_type* work, const MDB_map_type* map, std::uint32_t map_id)
{
    for (MDB_road_index_type& e : work->kept)
        if (e.map == map && e.map_id == map_id) return &e;
    return nullptr;
}

// Marks the map MDB_find_road_pos searches in its kept record while it runs (the record is
// found again at the end: the work record's kept records may move meanwhile).
struct RoadPosFinding_t {
    MDB_line_work_type* work;
    const MDB_rte_map_type* slot;
    RoadPosFinding_t(MDB_line_work_type* w, const MDB_rte_map_type* s);
    ~RoadPosFinding_t()
    {
        if (MDB_road_index_type* own = roadPosKept(work, slot->map, slot->map_id)) own->finding = nullptr;
    }
    RoadPosFinding_t(const RoadPosFinding_t&) = delete;
    RoadPosFinding_t& operator=(const RoadPosFinding_t&) = delete;
};

struct RoadPosQueryState_t {
    MDB_box_type box;
    std::uint8_t level;
};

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
constexpr std::uint32_t kRoadPosFirstNodes = 1u << 10;   // nodes the index has room for from the start

// A link read at node id, its far end's position still to be filled.
MDB_road_link_ref_type roadPosLinkRef(std::int32_t id, const MDB_node_type& n, const MDB_link_type& link)
{
    MDB_road_link_ref_type l;
    l.from = id;
    l.to = static_cast<std::int32_t>(link.target);
    l.road = link.road;
    l.flags = link.flags;
    l.a = n.pos;
    return l;
}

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
        work->links.push_back(roadPosLinkRef(id, n, links[i]));
        targets->push_back(work->links.back().to);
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

RoadPosFinding_t::RoadPosFinding_t(MDB_line_work_type* w, const MDB_rte_map_type* s) : work(w), slot(s)
{
    roadPosEntry(work, slot->map, slot->map_id)->finding = slot;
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
    // Room for a small map's links at once (a node has about three); larger ones grow from there.
    const std::size_t guess = static_cast<std::size_t>(std::min<std::uint64_t>(ids, kRoadPosFirstNodes));
    targets.reserve(3 * guess);
    work->links.reserve(3 * guess);
    for (std::int32_t r = 0;; ++r) {
        MDB_route_rec_type rec;
        if (MDB_road_record(map, r, &rec) != MDB_OK) break;
        std::uint64_t at = 0;
        if (MDB_route_rec_nodes_start(map, &rec, &at) != MDB_OK) continue;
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
    at.reserve(work->links.size());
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

// The node's header and its links; false when either cannot be read.
bool roadPosNodeLinks(const MDB_rte_map_type* slot, std::int32_t id, MDB_node_type* n, MDB_link_type (&links)[64], int* count)
{
    MDB_node_query_type q;
    q.id = id;
    *count = 0;
    if (MDB_node_read_core(slot, n, &q) != MDB_OK) return false;
    return MDB_link_list_read(slot, nullptr, &q, n, 0, links, 64, count, nullptr, -1, -1, true) == MDB_OK;
}

// The road's first routing node (from its node data in NET); -1 when it has none.
std::int32_t roadPosFirstNode(MDB_map_type* map, std::uint32_t road)
{
    MDB_ulnk_hdr_type rec;
    MDB_road_nodes_type nodes;
    if (road > 0x7FFFFFFFu || MDB_road_get(map, static_cast<std::int32_t>(road), &rec) != MDB_OK ||
        MDB_road_node_data(map, &rec, &nodes) != MDB_OK || nodes.steps == 0 || nodes.first_node > 0x7FFFFFFFu)
        return -1;
    return static_cast<std::int32_t>(nodes.first_node);
}

// The far ends' positions: those of the nodes read, else read now (the near end's when the
// far end cannot be read).
void roadPosFarEnds(const MDB_rte_map_type* slot, const std::unordered_map<std::int32_t, MDB_position_type>& read,
                    std::vector<MDB_road_link_ref_type>* links)
{
    for (MDB_road_link_ref_type& l : *links) {
        const auto it = read.find(l.to);
        if (it != read.end()) {
            l.b = it->second;
            continue;
        }
        MDB_node_type far;
        MDB_node_query_type q;
        q.id = l.to;
        l.b = MDB_node_read_core(slot, &far, &q) == MDB_OK ? far.pos : l.a;
    }
}

constexpr std::size_t kRoadPosRoadNodes = 65536;  // nodes of one road read at most

// The links of a road: from its first routing node, every node its links on the road reach,
// each node's links on the road in the order its list holds them, the nodes by id: the links
// and the order a walk over all of the map's nodes in order meets them in.
std::vector<MDB_road_link_ref_type> roadPosCollect(const MDB_rte_map_type* slot, std::uint32_t road)
{
    std::vector<MDB_road_link_ref_type> out;
    const std::int32_t first = roadPosFirstNode(slot->map, road);
    if (first < 0) return out;
    std::unordered_map<std::int32_t, MDB_position_type> read;
    std::unordered_set<std::int32_t> seen{first};
    std::vector<std::int32_t> todo{first};
    while (!todo.empty() && seen.size() <= kRoadPosRoadNodes) {
        const std::int32_t id = todo.back();
        todo.pop_back();
        MDB_node_type n;
        MDB_link_type links[64];
        int count = 0;
        if (!roadPosNodeLinks(slot, id, &n, links, &count)) continue;
        read.emplace(id, n.pos);
        for (int i = 0; i < count; ++i) {
            if (links[i].target == 0xFFFFFFFFu || links[i].road != road) continue;
            out.push_back(roadPosLinkRef(id, n, links[i]));
            if (seen.insert(out.back().to).second) todo.push_back(out.back().to);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const MDB_road_link_ref_type& x, const MDB_road_link_ref_type& y) { return x.from < y.from; });
    roadPosFarEnds(slot, read, &out);
    return out;
}

// Classic node groups: the road's links at its routing nodes in the road's order (the road's
// node walk), a node that repeats the one before it read once.
std::vector<MDB_road_link_ref_type> roadPosCollectClassic(const MDB_rte_map_type* slot, std::uint32_t road)
{
    MDB_road_links_type it;
    it.road = static_cast<std::int32_t>(road);
    std::vector<std::int32_t> nodes;
    std::int32_t node = -1;
    for (int st = MDB_road_links_start(slot->map, &it, &node); st == MDB_OK && nodes.size() < kRoadPosRoadNodes;
         st = MDB_road_links_next(slot->map, &it, &node))
        if (node >= 0 && (nodes.empty() || nodes.back() != node)) nodes.push_back(node);
    std::vector<MDB_road_link_ref_type> found;
    for (const std::int32_t id : nodes) {
        MDB_node_type n;
        MDB_link_type links[64];
        int count = 0;
        if (!roadPosNodeLinks(slot, id, &n, links, &count)) continue;
        for (int i = 0; i < count; ++i)
            if (links[i].target != 0xFFFFFFFFu && links[i].road == road) found.push_back(roadPosLinkRef(id, n, links[i]));
    }
    roadPosFarEnds(slot, {}, &found);
    return found;
}

// The road's links out of the whole map's index (classic node groups: read for the road and
// added to it in the road's place).
int roadPosIndexedLinks(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::uint32_t road, std::vector<MDB_road_link_ref_type>* out)
{
    if (int st = roadPosIndex(work, slot)) return st;
    const auto byRoad = [](const MDB_road_link_ref_type& x, std::uint32_t r) { return x.road < r; };
    auto first = std::lower_bound(work->links.begin(), work->links.end(), road, byRoad);
    if (MDB_nod_classic(slot->map) && (first == work->links.end() || first->road != road)) {
        const std::vector<MDB_road_link_ref_type> found = roadPosCollectClassic(slot, road);
        first = work->links.insert(first, found.begin(), found.end());
    }
    auto last = first;
    while (last != work->links.end() && last->road == road) ++last;
    out->assign(first, last);
    return MDB_OK;
}

constexpr std::size_t kRoadPosRoads = 4096;  // roads' links kept per map at most

// The links of the road: read road by road and kept per map (unless the work record keeps
// nothing), or out of the whole map's index when the work record asks for it.
int roadPosRoadLinks(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::uint32_t road, const std::vector<MDB_road_link_ref_type>** out)
{
    MDB_road_index_type* own = roadPosEntry(work, slot->map, slot->map_id);
    auto it = own->road_links.find(road);
    if (it != own->road_links.end() && work->keep_lines && !work->map_index) {
        *out = &it->second;
        return MDB_OK;
    }
    if (!work->keep_lines || work->map_index || own->road_links.size() >= kRoadPosRoads) own->road_links.clear();
    const bool classic = MDB_nod_classic(slot->map);
    std::vector<MDB_road_link_ref_type> links;
    int st = MDB_OK;
    // A road without node data (one of several stretches of the road in the map, or no routing
    // data) has its links found in the whole map's index.
    if (work->map_index || (!classic && roadPosFirstNode(slot->map, road) < 0)) st = roadPosIndexedLinks(work, slot, road, &links);
    else links = classic ? roadPosCollectClassic(slot, road) : roadPosCollect(slot, road);
    // Found again: the whole map's index may make or give up kept records.
    std::vector<MDB_road_link_ref_type>& kept = roadPosEntry(work, slot->map, slot->map_id)->road_links[road];
    kept = std::move(links);
    *out = &kept;
    return st;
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

// The road kind of a line type: ramps, roundabouts and ferries.
std::uint32_t roadPosKind(std::uint16_t type)
{
    switch (type) {
    case 8:
    case 9:
        return 3;
    case 12:
        return 2;
    case 27:
        return 4;
    default:
        return 0;
    }
}

// Whether a road has links in the map MDB_find_road_pos searches (a road without routing data,
// such as a footway that carries house numbers, has none): whether its first routing node has
// a link on it, as its links are read from there (kept per map), or, for a road without node
// data, whether the whole map's index holds one; true outside that search.
bool roadPosRouted(MDB_line_work_type* work, const MDB_map_type* map, std::int32_t road)
{
    MDB_road_index_type* own = work ? roadPosKept(work, map, map->map_id) : nullptr;
    const MDB_rte_map_type* slot = own ? own->finding : nullptr;
    if (!slot || MDB_nod_classic(map)) return true;
    const std::uint32_t r = static_cast<std::uint32_t>(road);
    // A road answered before is not looked at again: its record is not read, nor the whole
    // map's index searched.
    if (!work->map_index) {
        const auto known = own->routed.find(r);
        if (known != own->routed.end()) return known->second;
    }
    const std::int32_t first = work->map_index ? -1 : roadPosFirstNode(slot->map, r);
    if (first < 0) {
        // A failed index leaves the answer to the road position, which reports the failure.
        if (roadPosIndex(work, slot) != MDB_OK) return true;
        const auto at = std::lower_bound(work->links.begin(), work->links.end(), r,
                                         [](const MDB_road_link_ref_type& x, std::uint32_t v) { return x.road < v; });
        const bool indexed = at != work->links.end() && at->road == r;
        // (The index may have made kept records: the map's is found again.)
        if (work->keep_lines && !work->map_index)
            if (MDB_road_index_type* again = roadPosKept(work, map, map->map_id)) {
                if (again->routed.size() >= kRoadPosRoads) again->routed.clear();
                again->routed.emplace(r, indexed);
            }
        return indexed;
    }
    MDB_node_type n;
    MDB_link_type links[64];
    int count = 0;
    bool routed = false;
    if (roadPosNodeLinks(slot, first, &n, links, &count))
        for (int i = 0; i < count && !routed; ++i) routed = links[i].target != 0xFFFFFFFFu && links[i].road == r;
    if (work->keep_lines) {
        if (own->routed.size() >= kRoadPosRoads) own->routed.clear();
        own->routed.emplace(r, routed);
    }
    return routed;
}

// Whether the line type flags admit a line of the type.
bool roadPosTypeAllowed(std::uint32_t line_types, std::uint16_t type)
{
    if ((line_types & (MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_SHORT)) == 0) return true;
    int n = 0;
    const std::uint16_t* codes = MDB_road_type_codes((line_types & MDB_ROAD_TYPES_SHORT) != 0, &n);
    return std::find(codes, codes + n, type) != codes + n;
}

constexpr std::size_t kRoadPosShapes = 4096;  // road shapes kept per map at most

// The road's shape: its pieces on the most detailed level in the road's order, a point that
// repeats the previous one (where two pieces join) counted once. Kept per map unless the work
// record keeps nothing; null when the road has no readable piece or more points than the
// indexes hold. The map's query rectangle and level are restored.
const MDB_road_shape_type* roadPosShape(MDB_line_work_type* work, MDB_map_type* map, std::int32_t road)
{
    MDB_road_index_type* own = roadPosEntry(work, map, map->map_id);
    if (work->keep_lines) {
        const auto it = own->shapes.find(static_cast<std::uint32_t>(road));
        if (it != own->shapes.end()) return it->second.points.size() >= 2 ? &it->second : nullptr;
        if (own->shapes.size() >= kRoadPosShapes) own->shapes.clear();
    } else {
        own->shapes.clear();
    }
    MDB_road_shape_type& shape = own->shapes[static_cast<std::uint32_t>(road)];
    const RoadPosQueryState_t saved{map->query.box, map->query.level};
    MDB_select_level(map, 24, 0);
    MDB_ulnk_hdr_type rec;
    MDB_line_type line;
    std::uint64_t along = 0;
    bool ok = MDB_road_get(map, road, &rec) == MDB_OK;
    if (ok) {
        rec.direction = 0;
        std::uint32_t piece = 0;
        int st = MDB_uline_first(map, &rec, &line, 2);
        for (; st == MDB_OK && ok; st = MDB_uline_next(map, &rec, &line, 2), ++piece) {
            const auto& pts = line.shape.points;
            for (std::size_t k = 0; k < pts.size(); ++k) {
                if (piece > 0xFFFF || k > 0xFFFF || shape.points.size() >= 0xFFFF) {
                    ok = false;
                    break;
                }
                if (!shape.points.empty()) {
                    const MDB_position_type& prev = shape.points.back();
                    if (prev.lat == pts[k].lat && prev.lon == pts[k].lon) continue;
                    along += MDB_point_dist(&prev, &pts[k]);
                }
                shape.points.push_back(pts[k]);
                shape.along.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(along, 0x7FFFFFFF)));
                shape.piece.push_back(static_cast<std::uint16_t>(piece));
                shape.point.push_back(static_cast<std::uint16_t>(k));
            }
        }
        ok = ok && st == MDB_NOT_FOUND;
    }
    map->query.box = saved.box;
    MDB_select_level(map, 24, 0);
    map->query.level = saved.level;
    if (!ok || shape.points.size() < 2) {
        shape = MDB_road_shape_type{};
        return nullptr;
    }
    return &shape;
}

// A position on a road's shape: the point, its segment (from point segment to segment + 1),
// its distance along the road and the road's direction there.
struct RoadPosOnShape_t {
    MDB_position_type pos{0, 0};
    std::size_t segment = 0;
    std::uint32_t along = 0;
    std::uint8_t direction = 0;
};

// The nearest point of the shape to q; false for a shape without a segment.
bool roadPosProject(const MDB_road_shape_type& shape, const MDB_position_type& q, RoadPosOnShape_t* on)
{
    const std::int32_t cosine = roadPosCosine(q.lat);
    std::uint32_t best = 0xFFFFFFFFu;
    for (std::size_t i = 0; i + 1 < shape.points.size(); ++i) {
        MDB_position_type p;
        const std::uint32_t d = MDB_nearest_on_segment(&shape.points[i], &shape.points[i + 1], &q, &p, cosine);
        if (d < best) {
            best = d;
            on->pos = p;
            on->segment = i;
        }
    }
    if (best == 0xFFFFFFFFu) return false;
    const std::uint32_t part = MDB_point_dist(&shape.points[on->segment], &on->pos);
    const std::uint32_t next = shape.along[on->segment + 1];
    on->along = std::min(shape.along[on->segment] + part, next);
    return true;
}

// A link of the road and the stretch of the road's shape it covers: the along-road distances
// of its two nodes and the place of its first node among the road's nodes (from 1).
struct RoadPosStretch_t {
    const MDB_road_link_ref_type* link = nullptr;
    std::uint32_t from = 0, to = 0;
    std::uint16_t number = 1;
};

// The stretches of the road's links (those in the road's direction): the links joined into
// runs from node to node, each node matched to the nearest shape point not before the previous
// node's (the first of equally near ones), so that a road passing a junction twice meets it in
// order. A link whose nodes match out of order is left out.
std::vector<RoadPosStretch_t> roadPosStretches(const MDB_road_shape_type& shape, const std::vector<const MDB_road_link_ref_type*>& links)
{
    std::vector<RoadPosStretch_t> out;
    std::vector<bool> used(links.size(), false);
    const auto match = [&](const MDB_position_type& p, std::size_t from) {
        std::size_t best = from;
        std::uint32_t dist = 0xFFFFFFFFu;
        for (std::size_t i = from; i < shape.points.size(); ++i) {
            const std::uint32_t d = MDB_point_dist(&p, &shape.points[i]);
            if (d < dist) {
                dist = d;
                best = i;
                if (d == 0) break;
            }
        }
        return best;
    };
    // A run starts at a link whose first node no other link reaches (any link, for a road that
    // closes on itself).
    const auto starts = [&](std::size_t k) {
        for (std::size_t j = 0; j < links.size(); ++j)
            if (!used[j] && j != k && links[j]->to == links[k]->from) return false;
        return true;
    };
    for (std::size_t done = 0; done < links.size();) {
        std::size_t k = links.size();
        for (std::size_t j = 0; j < links.size() && k == links.size(); ++j)
            if (!used[j] && starts(j)) k = j;
        // A road that closes on itself begins at the node nearest to its first point.
        std::uint32_t nearest = 0xFFFFFFFFu;
        for (std::size_t j = 0; j < links.size() && (k == links.size() || nearest != 0xFFFFFFFFu); ++j) {
            if (used[j]) continue;
            const std::uint32_t d = MDB_point_dist(&links[j]->a, &shape.points.front());
            if (d < nearest) {
                nearest = d;
                k = j;
            }
        }
        std::size_t cursor = match(links[k]->a, 0);
        std::uint16_t number = 1;
        while (k < links.size()) {
            used[k] = true;
            ++done;
            std::size_t begin = cursor, end = match(links[k]->b, cursor);
            if (end <= begin) {
                // Out of order (the run went round the road's end): the link's own nodes on
                // the whole shape.
                begin = match(links[k]->a, 0);
                end = begin + 1 < shape.points.size() ? match(links[k]->b, begin + 1) : begin;
            }
            if (end > begin) {
                RoadPosStretch_t st;
                st.link = links[k];
                st.from = shape.along[begin];
                st.to = shape.along[end];
                st.number = number;
                out.push_back(st);
                cursor = end;
            }
            if (number < 0xFFFF) ++number;
            const std::int32_t next = links[k]->to;
            k = links.size();
            for (std::size_t j = 0; j < links.size(); ++j)
                if (!used[j] && links[j]->from == next) {
                    k = j;
                    break;
                }
        }
    }
    return out;
}

} // namespace

const std::uint16_t* MDB_road_type_codes(bool shorter, int* count)
{
    static const std::uint16_t kAll[] = {1, 2, 3, 4, 5, 6, 8, 9, 11, 10, 12, 7, 22, 27};
    static const std::uint16_t kShort[] = {1, 2, 3, 4, 5, 8, 9, 11, 12};
    if (count) *count = shorter ? 9 : 14;
    return shorter ? kShort : kAll;
}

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
    if (count) *count = 0;
    if (!map || !query || !candidates || max <= 0 || !count) return MDB_BAD_DATA;
    max = std::min(max, 4);
    const RoadPosQueryState_t saved{map->query.box, map->query.level};
    MDB_select_level(map, 24, 0);
    const std::uint32_t rmax = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{query->radius} * 107, 0x3FFFFFFF));
    std::uint32_t r = std::min<std::uint32_t>(rmax, 42800);
    const std::int32_t cosine = roadPosCosine(query->pos.lat);
    int st = MDB_NOT_FOUND;
    // The nearest lines that can carry the end are asked for: lines of other types and roads
    // without routing (footways, paths, short pieces nothing joins) lie among the nearest lines
    // (four such lines nearer than a main road 13 m away had left the end without a road), and
    // are passed over as the search meets them.
    struct Test_t {
        MDB_line_work_type* work;
        MDB_map_type* map;
        std::uint32_t line_types;
        std::uint32_t r;
        static bool fn(const MDB_line_type& line, std::uint32_t distance, void* data)
        {
            const auto* t = static_cast<const Test_t*>(data);
            return distance <= t->r && line.net_road >= 0 && roadPosTypeAllowed(t->line_types, line.shape.type) &&
                   roadPosRouted(t->work, t->map, line.net_road);
        }
    } carries{work, map, line_types, r};
    MDB_line_test_type test;
    test.fn = &Test_t::fn;
    test.data = &carries;
    MDB_line_match_type near[4];
    for (;;) {
        MDB_box_around(&query->pos, static_cast<std::int32_t>(r), cosine, &map->query.box);
        for (int i = 0; i < max; ++i) candidates[i] = MDB_line_match_type{};
        carries.r = r;
        // With the points.
        if (work && work->keep_lines) {
            st = MDB_find_near_lines_kept(map, &query->pos, roadPosLines(work, map), 2, near, max, &test);
        } else {
            MDB_line_type line;
            st = MDB_find_near_lines(map, &query->pos, &line, 2, near, max, nullptr, &test);
        }
        if (st == MDB_OK) {
            int n = 0;
            for (int i = 0; i < max; ++i)
                if (near[i].distance != 0xFFFFFFFFu) candidates[n++] = near[i];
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

namespace {

// A route end placed on the road of a candidate line (see MDB_road_pos_build).
struct RoadPosBuild_t {
    MDB_line_work_type* work;
    const MDB_rte_map_type* slot;
    const MDB_road_query_type* query;
    std::uint32_t line_types;
    const MDB_line_match_type* candidate;
    MDB_road_pos_type* pos;
    std::vector<const MDB_road_link_ref_type*> links;  // the road's links along its direction
    const MDB_road_link_ref_type* link = nullptr;      // the one the position lies on
    std::uint8_t direction = 0;                        // the road's direction at the position
    MDB_link_type ab;
    std::uint32_t flags = 0;
    std::uint32_t headingDrops = 0;

    RoadPosBuild_t(MDB_line_work_type* w, const MDB_rte_map_type* s, const MDB_road_query_type* q, std::uint32_t types,
                   const MDB_line_match_type* c, MDB_road_pos_type* p)
        : work(w), slot(s), query(q), line_types(types), candidate(c), pos(p)
    {
    }

    // The candidate's fields, and the road's links.
    int start()
    {
        *pos = MDB_road_pos_type{};
        pos->map_id = slot->map_id;
        pos->pos = candidate->projection;
        pos->road_id = candidate->net_road;
        pos->line_id = candidate->id;
        pos->candidate_id = candidate->id;
        pos->label = candidate->label;
        pos->point = candidate->seg_index;
        pos->candidate_distance = candidate->distance;
        const std::vector<MDB_road_link_ref_type>* roadLinks = nullptr;
        if (int st = roadPosRoadLinks(work, slot, static_cast<std::uint32_t>(candidate->net_road), &roadLinks)) return st;
        for (const MDB_road_link_ref_type& l : *roadLinks)
            if (l.flags & MDB_LINK_DIRECTION) links.push_back(&l);
        return links.empty() ? MDB_NOT_FOUND : MDB_OK;
    }

    // The point on the road's shape and the link whose stretch of the shape holds it; false
    // without a shape.
    bool placeOnShape()
    {
        const MDB_road_shape_type* shape = roadPosShape(work, slot->map, candidate->net_road);
        RoadPosOnShape_t on;
        std::vector<RoadPosStretch_t> stretches;
        if (shape && roadPosProject(*shape, candidate->projection, &on)) stretches = roadPosStretches(*shape, links);
        const RoadPosStretch_t* at = nullptr;
        std::uint32_t gap = 0xFFFFFFFFu;
        for (const RoadPosStretch_t& st : stretches) {
            const std::uint32_t g = on.along < st.from ? st.from - on.along : on.along > st.to ? on.along - st.to : 0;
            if (g < gap) {
                gap = g;
                at = &st;
            }
        }
        if (!at) return false;
        link = at->link;
        const std::uint32_t along = std::clamp(on.along, at->from, at->to);
        if (along != on.along) on.pos = along == at->from ? link->a : link->b;
        pos->pos = on.pos;
        pos->along = along;
        pos->dist_a = along - at->from;
        pos->dist_b = at->to - along;
        pos->node_number = at->number;
        pos->piece = shape->piece[on.segment];
        pos->point = shape->point[on.segment];
        pos->info[0] = along;
        pos->info[1] = shape->along.back();
        const auto& points = shape->points;
        pos->heading_a = MDB_bearing(&on.pos, &points[on.segment]);
        if (pos->heading_a == 0 && on.segment > 0 && on.pos.lat == points[on.segment].lat &&
            on.pos.lon == points[on.segment].lon)
            pos->heading_a = MDB_bearing(&on.pos, &points[on.segment - 1]);
        pos->heading_b = MDB_bearing(&on.pos, &points[on.segment + 1]);
        direction = MDB_bearing(&points[on.segment], &points[on.segment + 1]);
        return true;
    }

    // Without a shape: the nearest of the straight lines between the links' nodes.
    void placeOnLinks()
    {
        const std::int32_t cosine = roadPosCosine(candidate->projection.lat);
        std::uint32_t best = 0xFFFFFFFFu;
        MDB_position_type p{0, 0};
        for (const MDB_road_link_ref_type* l : links) {
            MDB_position_type q;
            const std::uint32_t d = MDB_nearest_on_segment(&l->a, &l->b, &candidate->projection, &q, cosine);
            if (d < best) {
                best = d;
                link = l;
                p = q;
            }
        }
        const MDB_position_type nodeA = link->a, nodeB = link->b;
        pos->pos = p;
        pos->dist_a = roadPosDist(p, nodeA);
        pos->dist_b = roadPosDist(p, nodeB);
        pos->along = pos->dist_a;
        pos->node_number = 1;
        pos->heading_a = MDB_bearing(&p, &nodeA);
        pos->heading_b = MDB_bearing(&p, &nodeB);
        direction = MDB_bearing(&nodeA, &nodeB);
    }

    // The link from node A to node B, as the route search reads it.
    int readLink()
    {
        pos->node_a = link->from;
        pos->node_b = link->to;
        const MDB_rte_cfg_type* cfg = query->cfg;
        if (cfg && cfg->alt_class_set != 0 && (slot->map->nod.flags & 0x4000)) {
            // The alternative classes are the link reader's when it is given the configuration.
            MDB_route_ctx_type ctx;
            ctx.cfg = cfg;
            return MDB_link_between(&ctx, slot, pos->node_a, pos->node_b, -1, &ab);
        }
        return roadPosBetween(work, slot, pos->node_a, pos->node_b, &ab);
    }

    // The directions the link allows and what the position takes from it.
    void linkFlags()
    {
        const bool forwardOk = (ab.flags & 0x2) == 0;   // travel from A to B
        const bool backwardOk = (ab.flags & 0x1) == 0;  // travel from B to A
        if (ab.flags & MDB_LINK_ONEWAY_MASK) flags |= MDB_RPOS_ONEWAY;
        // The start leaves towards a node; the end is reached from one.
        const bool useA = query->start ? backwardOk : forwardOk;
        const bool useB = query->start ? forwardOk : backwardOk;
        if (useA) flags |= MDB_RPOS_DIR_A;
        if (useB) flags |= MDB_RPOS_DIR_B;
        flags |= static_cast<std::uint32_t>(MDB_link_class(ab)) << MDB_RPOS_CLASS_SHIFT;
        // The kind by the line's type, or by the type the routing data gives the road.
        const std::uint32_t kind = roadPosKind(candidate->type);
        flags |= (kind == 0 && (ab.flags & MDB_LINK_LINE12) ? 2u : kind) << MDB_RPOS_KIND_SHIFT;
        flags |= static_cast<std::uint32_t>(MDB_link_road_level(ab)) << MDB_RPOS_LEVEL_SHIFT;
        flags |= static_cast<std::uint32_t>(ab.class_byte & MDB_CLASS_SPEED_MASK) << MDB_RPOS_SPEED_SHIFT;
        if (ab.class_byte & MDB_CLASS_MILES) flags |= MDB_RPOS_MILES;
    }

    // The directions the query's heading leaves out: the road's direction at the position
    // against the heading.
    // A position well off the road (a car park beside it, say) says nothing of the way the
    // vehicle will join the road: the heading counts only for a vehicle on it.
    void dropByHeading()
    {
        if (!query->heading_valid || candidate->distance > kRoadPosHeadingReach) return;
        const std::uint8_t d = static_cast<std::uint8_t>(query->heading - direction);
        if (d < 80 || d > 176) headingDrops |= MDB_RPOS_DIR_A;
        if (d > 48 && d < 208) headingDrops |= MDB_RPOS_DIR_B;
        flags &= ~headingDrops;
    }

    // Entry penalty: where the road's step at node A carries restriction mark 5 and the query
    // asks for a penalty, it falls on one direction, chosen by the side of the road the sought
    // position lies on, the map's traffic side and whether this is the start; -1 closes that
    // direction.
    void entryPenalty()
    {
        if (query->entry_penalty == 0) return;
        MDB_ulnk_hdr_type rec;
        std::uint16_t step = 0;
        if (MDB_road_get(slot->map, pos->road_id, &rec) != MDB_OK ||
            MDB_road_link_count(slot->map, pos->node_a, &rec, &step, nullptr) != MDB_OK ||
            !(MDB_road_step_marks(slot->map, &rec, step) & 0x20))
            return;
        const bool leftHand = (slot->map->nod.flags & 0x100) != 0;
        const bool start = query->start != 0;
        const bool onA = candidate->side ? leftHand != start : leftHand == start;
        const std::uint32_t dir = onA ? MDB_RPOS_DIR_A : MDB_RPOS_DIR_B;
        if (query->entry_penalty == 0xFFFFFFFFu) {
            flags &= ~dir;
            headingDrops |= dir;
        } else {
            const std::uint8_t penalty =
                static_cast<std::uint8_t>(query->entry_penalty >= 256 ? 255 : query->entry_penalty & 0xFF);
            (onA ? pos->penalty_a : pos->penalty_b) = penalty;
        }
    }

    // A position at a junction is the junction: the route may leave it (or reach it) by any
    // link the junction has, whatever the one-way rule of the link the position was found on.
    // Only a direction the heading or an entry penalty closed keeps the position off its node.
    // The point stays where it lies on the road (at most 3.6 m from the node): the route is
    // drawn from there, and the search starts at the node.
    void ontoNode()
    {
        if ((headingDrops & MDB_RPOS_DIR_A) == 0 && pos->dist_a < kRoadPosOntoNode && pos->dist_a <= pos->dist_b) {
            flags = (flags & ~MDB_RPOS_DIR_B) | MDB_RPOS_DIR_A;
            if (pos->dist_a != 0) flags |= MDB_RPOS_MOVED;
            pos->along -= pos->dist_a;
            pos->dist_a = 0;
            pos->node_b = -1;
        } else if ((headingDrops & MDB_RPOS_DIR_B) == 0 && pos->dist_b < kRoadPosOntoNode) {
            flags = (flags & ~MDB_RPOS_DIR_A) | MDB_RPOS_DIR_B;
            if (pos->dist_b != 0) flags |= MDB_RPOS_MOVED;
            pos->along += pos->dist_b;
            pos->dist_b = 0;
            pos->node_a = -1;
        }
    }

    int build()
    {
        if (int st = start()) return st;
        if (!placeOnShape()) placeOnLinks();
        if (int st = readLink()) return st;
        if ((line_types & MDB_ROAD_TYPES_VEHICLE) && MDB_link_closed_to_vehicle(query->cfg, ab)) return MDB_NOT_FOUND;
        linkFlags();
        dropByHeading();
        entryPenalty();
        ontoNode();
        pos->flags = flags;
        if ((flags & (MDB_RPOS_DIR_A | MDB_RPOS_DIR_B)) == 0) return MDB_NOT_FOUND;
        return MDB_OK;
    }
};

} // namespace

int MDB_road_pos_build(MDB_line_work_type* work, const MDB_rte_map_type* slot, const MDB_road_query_type* query,
                       std::uint32_t line_types, const MDB_line_match_type* candidate, MDB_road_pos_type* pos)
{
    if (!work || !slot || !slot->map || !query || !candidate || !pos) return MDB_BAD_DATA;
    RoadPosBuild_t b(work, slot, query, line_types, candidate, pos);
    return b.build();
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
        // The lines of roads without links are passed over.
        if (work->map_index)
            if (int st = roadPosIndex(work, slot)) return st;
        RoadPosFinding_t finding(work, slot);
        const MDB_route_calc_part_type part(MDB_ROUTE_STAGE_ENDS, MDB_ROUTE_STAGE_ENDS_LINES);
        if (int st = MDB_find_road_lines(slot->map, query, work, line_types, cands, 4, &count)) return st;
    }
    if (count >= 2 && query->preferred_road != 0 && query->preferred_road != -1) {
        for (int i = 0; i < count; ++i)
            if (cands[i].label == query->preferred_road) cands[i].distance = cands[i].distance > 1070 ? cands[i].distance - 1070 : 0;
        std::stable_sort(cands, cands + count,
                         [](const MDB_line_match_type& a, const MDB_line_match_type& b) { return a.distance < b.distance; });
    }
    const MDB_route_calc_part_type part(MDB_ROUTE_STAGE_ENDS, MDB_ROUTE_STAGE_ENDS_ROADS);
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

int MDB_find_map_road_pos(const MDB_rte_map_type* slot, const MDB_position_type* pos, std::uint8_t start, std::uint8_t heading,
                          bool heading_valid, std::uint32_t radius, bool shorter, const MDB_rte_cfg_type* cfg,
                          MDB_line_work_type* work, MDB_road_pos_type* out)
{
    if (!pos) return MDB_BAD_DATA;
    MDB_road_query_type q;
    q.pos = *pos;
    q.radius = radius;
    q.start = start;
    q.heading = heading;
    q.heading_valid = heading_valid ? 1 : 0;
    q.cfg = cfg;
    MDB_line_match_type candidate;
    return MDB_find_road_pos(slot, &q, work, MDB_ROAD_TYPES_ROUTING | (shorter ? MDB_ROAD_TYPES_SHORT : 0), &candidate, out);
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

int MDB_road_pos_part(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::int32_t node, std::uint32_t* part, bool* open)
{
    if (!work || !slot || !slot->map || !part || !open) return MDB_BAD_DATA;
    if (node < 0 || MDB_nod_classic(slot->map)) return MDB_NOT_FOUND;
    if (int st = roadPosIndex(work, slot)) return st;
    MDB_road_index_type* own = roadPosEntry(work, slot->map, slot->map_id);
    if (!own->has_parts) {
        std::vector<std::int32_t>& ids = own->part_nodes;
        ids.clear();
        for (const MDB_road_link_ref_type& l : work->links) {
            ids.push_back(l.from);
            ids.push_back(l.to);
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const auto index = [&ids](std::int32_t id) {
            return static_cast<std::uint32_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
        };
        std::vector<std::uint32_t>& up = own->part_of;
        up.resize(ids.size());
        for (std::uint32_t i = 0; i < up.size(); ++i) up[i] = i;
        const auto root = [&up](std::uint32_t i) {
            while (up[i] != i) i = up[i] = up[up[i]];
            return i;
        };
        for (const MDB_road_link_ref_type& l : work->links) {
            const std::uint32_t a = root(index(l.from)), b = root(index(l.to));
            if (a != b) up[std::max(a, b)] = std::min(a, b);
        }
        for (std::uint32_t i = 0; i < up.size(); ++i) up[i] = root(i);
        own->part_open.assign(ids.size(), 0);
        for (std::uint32_t i = 0; i < ids.size(); ++i) {
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = ids[i];
            // A node that cannot be read may lead anywhere.
            if (MDB_node_read_core(slot, &n, &q) != MDB_OK || (n.flags & MDB_NODE_BOUNDARY)) own->part_open[up[i]] = 1;
        }
        own->has_parts = true;
    }
    const auto it = std::lower_bound(own->part_nodes.begin(), own->part_nodes.end(), node);
    if (it == own->part_nodes.end() || *it != node) return MDB_NOT_FOUND;
    *part = own->part_of[static_cast<std::size_t>(it - own->part_nodes.begin())];
    *open = own->part_open[*part] != 0;
    return MDB_OK;
}

namespace {

// What a walk over a node's part of the map's graph found: the other node, a boundary node (or
// one that cannot be read: it may lead anywhere), the part's end, or no answer (past the
// budget, or a node the whole map's index may see otherwise).
enum class RoadPosReach_t { joined, open, closed, unknown, going };

// A near-distance for the walk's order: latitude and scaled longitude differences added.
std::uint32_t roadPosNear(const MDB_position_type& a, const MDB_position_type& b, std::int64_t cosine)
{
    const std::int64_t dlat = std::llabs(std::int64_t{a.lat} - b.lat);
    const std::int64_t dlon = std::llabs(std::int64_t{a.lon} - b.lon) * cosine >> 31;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(dlat + dlon, 0xFFFFFFFF));
}

constexpr std::uint32_t kRoadPosBoundaryPoints = 256;

// Up to kRoadPosBoundaryPoints of the map's boundary nodes' positions, spread over its
// boundary-node table (sorted by position), read once per map: where a walk for a boundary
// node heads. Empty without a table.
const std::vector<MDB_position_type>& roadPosBoundary(MDB_road_index_type* own, const MDB_map_type* map)
{
    if (own->has_boundary) return own->boundary;
    own->has_boundary = true;
    MDB_boundary_table_type table;
    if (MDB_boundary_table(map, 0, &table) != MDB_OK) return own->boundary;
    const std::uint32_t step = std::max<std::uint32_t>(1, (table.count + kRoadPosBoundaryPoints - 1) / kRoadPosBoundaryPoints);
    for (std::uint32_t i = 0; i < table.count; i += step) {
        MDB_boundary_rec_type rec;
        if (MDB_boundary_read(map, table, i, &rec) != MDB_OK) break;
        own->boundary.push_back({static_cast<std::int32_t>(rec.lat), static_cast<std::int32_t>(rec.lon)});
    }
    return own->boundary;
}

// Whether the node has a link with a target (then the whole map's index holds it).
bool roadPosLinked(const MDB_rte_map_type* slot, std::int32_t node)
{
    MDB_node_type n;
    MDB_link_type links[64];
    int count = 0;
    if (!roadPosNodeLinks(slot, node, &n, links, &count)) return false;
    for (int i = 0; i < count; ++i)
        if (links[i].target != 0xFFFFFFFFu) return true;
    return false;
}

constexpr std::size_t kRoadPosMemoNodes = 1u << 16;  // nodes a map's parts memo holds at most
constexpr std::uint32_t kRoadPosNoGroup = 0xFFFFFFFFu;

std::uint32_t roadPosFind(MDB_road_parts_memo_type& memo, std::uint32_t g)
{
    while (memo.up[g] != g) g = memo.up[g] = memo.up[memo.up[g]];
    return g;
}

// The root group of a node in the memo; kRoadPosNoGroup for a node it does not hold.
std::uint32_t roadPosRoot(MDB_road_parts_memo_type& memo, std::int32_t node)
{
    const auto it = memo.group.find(node);
    return it == memo.group.end() ? kRoadPosNoGroup : roadPosFind(memo, it->second);
}

void roadPosUnite(MDB_road_parts_memo_type& memo, std::uint32_t a, std::uint32_t b)
{
    a = roadPosFind(memo, a);
    b = roadPosFind(memo, b);
    if (a == b) return;
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    memo.up[hi] = lo;
    memo.open[lo] = memo.open[lo] | memo.open[hi];
}

// A walk over a node's part: the nodes met are queued by how near their estimated positions
// (along their links from the node that met them) lie to the other node or to a boundary
// node, and read when their turn comes. A node the memo holds in an open part, or in the
// other node's part, answers at once.
struct RoadPosWalk_t {
    const MDB_rte_map_type* slot;
    std::int32_t other;                               // -1 none
    MDB_position_type toward;                         // the other node's position
    std::uint32_t budget;
    const std::vector<MDB_position_type>* boundary;  // heading for these and the other node
    MDB_road_parts_memo_type* memo;
    std::uint32_t otherRoot = kRoadPosNoGroup;
    std::uint32_t generation = 0;  // the memo's when the walk began
    std::uint64_t ids = 0;  // node ids of the map: the index reads no larger one
    std::unordered_set<std::int32_t> seen;
    std::vector<std::uint32_t> roots;  // groups of the memo met
    struct Entry_t {
        std::uint32_t near;
        std::int32_t id;
        bool operator>(const Entry_t& e) const { return near != e.near ? near > e.near : id > e.id; }
    };
    std::priority_queue<Entry_t, std::vector<Entry_t>, std::greater<Entry_t>> next;

    RoadPosWalk_t(const MDB_rte_map_type* s, std::int32_t o, std::uint32_t b, const std::vector<MDB_position_type>* to,
                  MDB_road_parts_memo_type* m)
        : slot(s), other(o), toward{0, 0}, budget(b), boundary(to), memo(m)
    {
    }

    std::uint32_t nearness(const MDB_position_type& p) const
    {
        const std::int64_t cosine = roadPosCosine(p.lat);
        std::uint32_t near = other < 0 ? 0xFFFFFFFFu : roadPosNear(p, toward, cosine);
        for (const MDB_position_type& b : *boundary) near = std::min(near, roadPosNear(p, b, cosine));
        return near;
    }

    // Where a link leads: its length (metres) along its heading from the node.
    static MDB_position_type along(const MDB_position_type& from, const MDB_link_type& link)
    {
        const double angle = link.heading * (3.14159265358979 / 128);
        const double units = link.length * 107.0;
        const double cosine = std::max(0.01, std::cos(from.lat * (3.14159265358979 / 2147483648.0)));
        return {static_cast<std::int32_t>(std::clamp(from.lat + units * std::cos(angle), -2147483647.0, 2147483647.0)),
                static_cast<std::int32_t>(std::clamp(from.lon + units * std::sin(angle) / cosine, -2147483647.0, 2147483647.0))};
    }

    // What the memo knows of a node met: its part open or the other node's (closed: nothing).
    RoadPosReach_t recall(std::int32_t id)
    {
        const std::uint32_t root = roadPosRoot(*memo, id);
        if (root == kRoadPosNoGroup) return RoadPosReach_t::going;
        if (memo->open[root]) return RoadPosReach_t::open;
        if (root == otherRoot) return RoadPosReach_t::joined;
        roots.push_back(root);
        return RoadPosReach_t::going;
    }

    // The node's turn: open for a boundary node or one that cannot be read (it may lead
    // anywhere); unknown where the index would read none of its links (beyond the map's ids,
    // or a list that cannot be read: another node's links may still join it); else its links
    // queue their far ends, joined when one is the other node.
    RoadPosReach_t visit(std::int32_t id)
    {
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = id;
        if (MDB_node_read_core(slot, &n, &q) != MDB_OK || (n.flags & MDB_NODE_BOUNDARY)) return RoadPosReach_t::open;
        MDB_link_type links[64];
        int count = 0;
        if (id < 0 || static_cast<std::uint64_t>(id) >= ids ||
            MDB_link_list_read(slot, nullptr, &q, &n, 0, links, 64, &count, nullptr, -1, -1, true) != MDB_OK)
            return RoadPosReach_t::unknown;
        for (int i = 0; i < count; ++i) {
            if (links[i].target == 0xFFFFFFFFu) continue;
            const std::int32_t to = static_cast<std::int32_t>(links[i].target);
            if (to == other) return RoadPosReach_t::joined;
            if (!seen.insert(to).second) continue;
            if (const RoadPosReach_t r = recall(to); r != RoadPosReach_t::going) return r;
            next.push({nearness(along(n.pos, links[i])), to});
        }
        return RoadPosReach_t::going;
    }

    // The walk's first node: going on, or the answer at once.
    RoadPosReach_t begin(std::int32_t start)
    {
        ids = std::uint64_t{slot->map->nod.node_length} >> (slot->map->nod.node_shift & 31);
        // The index holds the first node when it has a link.
        if (!roadPosLinked(slot, start)) return RoadPosReach_t::unknown;
        if (other >= 0) {
            MDB_node_type n;
            MDB_node_query_type q;
            q.id = other;
            if (MDB_node_read_core(slot, &n, &q) != MDB_OK) return RoadPosReach_t::unknown;
            toward = n.pos;
            otherRoot = roadPosRoot(*memo, other);
        }
        generation = memo->generation;
        seen.insert(start);
        if (const RoadPosReach_t r = recall(start); r != RoadPosReach_t::going) return r;
        next.push({0, start});
        return RoadPosReach_t::going;
    }

    // The next node's turn: going on, or the answer.
    RoadPosReach_t step()
    {
        if (next.empty()) return RoadPosReach_t::closed;
        const std::int32_t id = next.top().id;
        next.pop();
        const RoadPosReach_t r = visit(id);
        return r == RoadPosReach_t::going && seen.size() > budget ? RoadPosReach_t::unknown : r;
    }

    // An open or joined part: the nodes met (and the other node) form one group with the
    // groups met, open when the part is.
    void keep(RoadPosReach_t r)
    {
        if (r != RoadPosReach_t::open && r != RoadPosReach_t::joined) return;
        // Groups met before the memo started again are no groups of it.
        if (generation != memo->generation) roots.clear();
        if (memo->group.size() + seen.size() + 1 > kRoadPosMemoNodes) {
            const std::uint32_t restart = memo->generation + 1;
            *memo = MDB_road_parts_memo_type{};
            memo->generation = restart;
            roots.clear();
        }
        const std::uint32_t g = static_cast<std::uint32_t>(memo->up.size());
        memo->up.push_back(g);
        memo->open.push_back(r == RoadPosReach_t::open ? 1 : 0);
        for (const std::int32_t id : seen) memo->group.emplace(id, g);
        if (r == RoadPosReach_t::joined) {
            memo->group.emplace(other, g);
            roots.push_back(roadPosRoot(*memo, other));
        }
        for (const std::uint32_t root : roots) roadPosUnite(*memo, root, g);
    }
};

// A walk on the slot's map, with what its kept record holds (made before: a walk keeps
// pointers into it, and making a record may move the others).
RoadPosWalk_t roadPosWalk(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::int32_t other, std::uint32_t budget)
{
    MDB_road_index_type* own = roadPosKept(work, slot->map, slot->map_id);
    return RoadPosWalk_t(slot, other, budget, &roadPosBoundary(own, slot->map), &own->parts_memo);
}

// The answer from the parts of the whole maps' indexes.
int roadPosApartByParts(MDB_line_work_type* work[2], const MDB_rte_map_type* slot[2], const std::int32_t node[2], bool* apart)
{
    std::uint32_t part[2] = {};
    bool open[2] = {};
    for (int k = 0; k < 2; ++k)
        if (int st = MDB_road_pos_part(work[k], slot[k], node[k], &part[k], &open[k])) return st;
    *apart = !(slot[0] == slot[1] && part[0] == part[1]) && (!open[0] || !open[1]);
    return MDB_OK;
}

} // namespace

int MDB_road_pos_apart(MDB_line_work_type* work[2], const MDB_rte_map_type* slot[2], const MDB_road_pos_type* pos[2],
                       bool* apart, std::uint32_t budget)
{
    if (!apart) return MDB_BAD_DATA;
    *apart = false;
    std::int32_t node[2];
    for (int k = 0; k < 2; ++k) {
        if (!work[k] || !slot[k] || !slot[k]->map || !pos[k]) return MDB_BAD_DATA;
        node[k] = pos[k]->node_a >= 0 ? pos[k]->node_a : pos[k]->node_b;
        if (node[k] < 0 || MDB_nod_classic(slot[k]->map)) return MDB_NOT_FOUND;
    }
    const bool same = slot[0] == slot[1];
    // Parts a walk could not tell are kept from the whole map's index.
    const MDB_road_index_type* kept[2] = {roadPosKept(work[0], slot[0]->map, slot[0]->map_id),
                                          roadPosKept(work[1], slot[1]->map, slot[1]->map_id)};
    if (kept[0] && kept[0]->has_parts && kept[1] && kept[1]->has_parts) return roadPosApartByParts(work, slot, node, apart);
    // The two parts walked in turn, a node each, so that a small part ends its walk first. A
    // part that meets the other node joins them; one that ends first parts them (when the
    // other node is one the index holds); with both parts open they may join in other maps.
    // What the walks found is kept in the memo once the answer is known.
    for (int k = 0; k < 2; ++k) roadPosEntry(work[k], slot[k]->map, slot[k]->map_id);
    RoadPosWalk_t walk[2] = {roadPosWalk(work[0], slot[0], same ? node[1] : -1, budget),
                             roadPosWalk(work[1], slot[1], same ? node[0] : -1, budget)};
    RoadPosReach_t r[2] = {walk[0].begin(node[0]), walk[1].begin(node[1])};
    const auto keep = [&walk, &r] {
        walk[0].keep(r[0]);
        walk[1].keep(r[1]);
    };
    for (int k = 0;; k ^= 1) {
        const bool going[2] = {r[0] == RoadPosReach_t::going, r[1] == RoadPosReach_t::going};
        if (r[0] == RoadPosReach_t::joined || r[1] == RoadPosReach_t::joined ||
            (r[0] == RoadPosReach_t::open && r[1] == RoadPosReach_t::open)) {
            keep();
            return MDB_OK;
        }
        const int closed = r[0] == RoadPosReach_t::closed ? 0 : r[1] == RoadPosReach_t::closed ? 1 : -1;
        if (closed >= 0 || (!going[0] && !going[1])) {
            keep();
            if (closed < 0 || !roadPosLinked(slot[closed ^ 1], node[closed ^ 1])) break;
            *apart = true;
            return MDB_OK;
        }
        // One part open and the other's walk given up: only the whole map's parts can tell.
        if ((r[0] == RoadPosReach_t::unknown || r[1] == RoadPosReach_t::unknown) &&
            (r[0] == RoadPosReach_t::open || r[1] == RoadPosReach_t::open))
            break;
        if (going[k]) r[k] = walk[k].step();
    }
    return roadPosApartByParts(work, slot, node, apart);
}
