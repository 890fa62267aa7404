// Elevations from contour lines and spot heights where no DEM covers a profile.
//
// Every map the caller offers for a box is searched on its most detailed level with the
// profile's line and point types; its query state is put back afterwards, so that a caller's
// search of the same map carries on undisturbed.

#include "mapengine/network/MDB_ProfileEstimate.h"

#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_Search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kEstShortRun = 5;
constexpr std::uint64_t kEstPoolHeader = 2112;
constexpr std::uint32_t kEstMaxSlots = 32;
constexpr int kEstMaxMaps = 64;  // maps offered for one box, at most (a callback may repeat)
constexpr std::uint32_t kEstDefaultWindow = 5359;  // 50 m in semicircles
constexpr std::uint8_t kEstNodeExamined = 0x02;
constexpr std::uint32_t kEstDetail = 2;  // every point of a line

std::int32_t EstCos(std::int32_t lat)
{
    const std::int32_t c = MDB_fx_cos(lat);
    return c == 0 ? 1 : c;
}

std::uint32_t EstDistance(const MDB_position_type& a, const MDB_position_type& b, std::int32_t cos_factor)
{
    return MDB_dist_semicircles(MDB_wrap_sub(b.lon, a.lon), MDB_wrap_sub(b.lat, a.lat), cos_factor);
}

// An object met in a search: which it is and where it is nearest.
struct EstObject_t {
    std::uint32_t map_id = 0;
    std::uint32_t id = 0;  // subdivision << 16 | index word
    bool line = false;
    std::int32_t elevation = 0;
    std::uint32_t distance = 0;
    MDB_position_type nearest{0, 0};
};

// An object of the pools: a line or point met in a search, by its map and object id, with its
// elevation worked out once; and, while a radius search round has found it, its distance and
// nearest place and the next object that round found.
struct EstPooled_t {
    std::uint32_t map_id = 0;
    std::uint32_t id = 0;
    const MDB_map_type* map = nullptr;  // the record it was met through (with the id, the key)
    bool line = false;
    std::int32_t elevation = 0;
    bool has_elevation = false;
    std::uint32_t stamp = 0;  // the radius search round that found it last
    std::uint32_t distance = 0;
    MDB_position_type nearest{0, 0};
    EstPooled_t* next_found = nullptr;
};

int EstPooledCompare(const void* a, const void* b, void*)
{
    const auto* x = static_cast<const EstPooled_t*>(a);
    const auto* y = static_cast<const EstPooled_t*>(b);
    if (x->map_id != y->map_id) return x->map_id < y->map_id ? MDB_TREE_BEFORE : MDB_TREE_AFTER;
    if (x->id != y->id) return x->id < y->id ? MDB_TREE_BEFORE : MDB_TREE_AFTER;
    if (x->map != y->map) return std::less<const MDB_map_type*>()(x->map, y->map) ? MDB_TREE_BEFORE : MDB_TREE_AFTER;
    return MDB_TREE_EQUAL;
}

// The header of the work space of a run: the two pools (lines, points) whose entries are carved
// downwards from the work space's end, above the node list that grows from after the header.
struct EstPools_t {
    std::uint8_t* floor = nullptr;  // first byte past the node list
    std::uint8_t* top = nullptr;    // lowest byte of the pooled objects
    MDB_tree_type lines, points;
    std::uint32_t stamp = 0;
};
static_assert(sizeof(EstPools_t) <= kEstPoolHeader, "the pools' header fits its room");

void* EstPoolStorage(std::uint32_t size, void* user)
{
    auto* pools = static_cast<EstPools_t*>(user);
    const std::size_t need = (std::size_t{size} + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(pools->top - pools->floor) < need) return nullptr;
    pools->top -= need;
    return pools->top;
}

// Sets up the pools over a work space, from its first 8-byte boundary: 0, or 2 when it cannot
// hold their header.
int EstPoolsOpen(void* work, std::uint64_t size, EstPools_t** pools)
{
    auto* bytes = static_cast<std::uint8_t*>(work);
    if (!bytes) return MDB_NO_ROOM;
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(bytes) % 8;
    const std::uint64_t skip = misalign ? 8 - misalign : 0;
    if (size < skip + kEstPoolHeader) return MDB_NO_ROOM;
    bytes += skip;
    size -= skip;
    auto* p = new (bytes) EstPools_t();
    p->floor = bytes + kEstPoolHeader;
    p->top = bytes + (size & ~std::uint64_t{7});
    MDB_tree_init(&p->lines, EstPooledCompare, nullptr, EstPoolStorage, p, nullptr, sizeof(EstPooled_t));
    MDB_tree_init(&p->points, EstPooledCompare, nullptr, EstPoolStorage, p, nullptr, sizeof(EstPooled_t));
    *pools = p;
    return MDB_OK;
}

// The pooled entry of an object met in map m, its elevation worked out when it is new: 0, or 2
// when the work space holds no further object.
int EstPooled(EstPools_t* pools, bool line, MDB_map_type* m, std::uint32_t id, std::uint16_t type,
              std::uint8_t subtype, const MDB_obj_info_type& info, std::int32_t label, EstPooled_t** out)
{
    EstPooled_t key;
    key.map_id = m->map_id;
    key.id = id;
    key.map = m;
    key.line = line;
    MDB_tree_node_type* node = nullptr;
    const int st = MDB_tree_insert(line ? &pools->lines : &pools->points, &key, &node);
    if (st == MDB_TREE_NO_STORAGE) return MDB_NO_ROOM;
    if (st != MDB_TREE_MORE && st != MDB_TREE_FOUND) return MDB_BAD_DATA;
    auto* p = static_cast<EstPooled_t*>(MDB_tree_key(node));
    if (st == MDB_TREE_MORE)
        p->has_elevation = MDB_profile_object_elev(m, type, subtype, &info, label, &p->elevation) == MDB_OK;
    *out = p;
    return MDB_OK;
}

std::uint32_t EstLineId(const MDB_line_type& l) { return std::uint32_t{l.shape.subdivision} << 16 | l.shape.index; }
std::uint32_t EstPointId(const MDB_point_type& p) { return std::uint32_t{p.subdivision} << 16 | p.index; }

void EstCriteria(const MDB_code_set_type& set, MDB_criteria_type* c)
{
    c->mode = 1;
    c->types.clear();
    for (const auto& [code, value] : set.codes) c->types[code] = static_cast<std::uint32_t>(value);
}

// A map's query state set for a search of the box and put back when it goes out of scope.
struct EstQuery_t {
    MDB_map_type* map;
    MDB_query_type kept;
    EstQuery_t(MDB_map_type* m, const MDB_elev_profile_cfg_type& cfg, const MDB_box_type& box) : map(m)
    {
        MDB_copy_query_state(&kept, &m->query);
        MDB_query_type& q = m->query;
        q.box = box;
        q.secondary = *MDB_empty_box();  // nothing excluded
        q.classes = 0;
        q.progress = nullptr;
        EstCriteria(cfg.line_types, &q.kind_criteria[MDB_KIND_LINES]);
        EstCriteria(cfg.point_types, &q.kind_criteria[MDB_KIND_POINTS]);
        MDB_select_level(m, 24, 0);
    }
    ~EstQuery_t() { MDB_copy_query_state(&map->query, &kept); }
    EstQuery_t(const EstQuery_t&) = delete;
    EstQuery_t& operator=(const EstQuery_t&) = delete;
};

// Calls visit(map) for each map the callback offers for the box: 0, or the first status other
// than 0 and 3 of the callback or of visit. visit returns 3 to stop early (not an error).
template <typename Visit_t>
int EstEachMap(MDB_elev_profile_cfg_type* cfg, const MDB_box_type& box, Visit_t visit)
{
    std::uint32_t previous = 0;
    MDB_map_type* last = nullptr;
    for (int round = 0; round < kEstMaxMaps; ++round) {
        MDB_map_type* m = nullptr;
        const int status = cfg->map(cfg->map_user, previous, &box, &m);
        if (status == MDB_NOT_FOUND || (status == MDB_OK && (!m || m == last))) return MDB_OK;
        if (status != MDB_OK) return status;
        last = m;
        previous = m->map_id;
        const int vs = visit(m);
        if (vs == MDB_NOT_FOUND) return MDB_OK;
        if (vs != MDB_OK) return vs;
    }
    return MDB_OK;
}

// Walks the wanted lines and points of a prepared map: line(l, info) and point(p, info)
// return 0 to go on, 3 to stop, anything else to fail.
template <typename Line_t, typename Point_t>
int EstEachObject(MDB_map_type* map, Line_t line, Point_t point)
{
    MDB_line_type l;
    MDB_obj_info_type info;
    int st = MDB_line_first(map, &l, kEstDetail, &info);
    while (st == MDB_OK) {
        const int ls = line(l, info);
        if (ls == MDB_NOT_FOUND) return MDB_NOT_FOUND;
        if (ls != MDB_OK) return ls;
        MDB_obj_info_clear(&info);
        st = MDB_line_next(map, &l, kEstDetail, &info);
    }
    if (st != MDB_NOT_FOUND) return st;
    MDB_point_type p;
    MDB_obj_info_clear(&info);
    st = MDB_point_first(map, &p, &info);
    while (st == MDB_OK) {
        const int ps = point(p, info);
        if (ps == MDB_NOT_FOUND) return MDB_NOT_FOUND;
        if (ps != MDB_OK) return ps;
        MDB_obj_info_clear(&info);
        st = MDB_point_next(map, &p, &info);
    }
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}

bool EstBoxesMeet(const MDB_box_type& a, const MDB_box_type& b)
{
    std::uint8_t meet = 0;
    MDB_box_overlap(&a, &b, &meet);
    return meet != 0;
}

// Where segment ab crosses segment cd: the parameter along ab in Q31 (0 to 2^31), or -1.
// Longitudes are taken relative to a, so that a segment across the date line works.
std::int64_t EstCrossing(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c,
                         const MDB_position_type& d)
{
    const std::int64_t bx = MDB_wrap_sub(b.lon, a.lon), by = std::int64_t{b.lat} - a.lat;
    const std::int64_t cx = MDB_wrap_sub(c.lon, a.lon), cy = std::int64_t{c.lat} - a.lat;
    const std::int64_t dx = MDB_wrap_sub(d.lon, a.lon), dy = std::int64_t{d.lat} - a.lat;
    const std::int64_t ex = dx - cx, ey = dy - cy;
    // 33-bit differences: the products need 66 bits at worst, so they are taken in long double.
    const long double den = static_cast<long double>(bx) * ey - static_cast<long double>(by) * ex;
    if (den == 0) return -1;
    const long double tn = static_cast<long double>(cx) * ey - static_cast<long double>(cy) * ex;
    const long double un = static_cast<long double>(cx) * by - static_cast<long double>(cy) * bx;
    const long double t = tn / den, u = un / den;
    if (t < 0 || t > 1 || u < 0 || u > 1) return -1;
    return static_cast<std::int64_t>(t * 2147483648.0L);
}

// The nearest point of a line to p within the box: its distance, or UINT32_MAX.
std::uint32_t EstNearestOnLine(const MDB_line_type& l, const MDB_position_type& p, const MDB_box_type& box,
                               std::int32_t cos_factor, MDB_position_type* nearest)
{
    std::uint32_t best = UINT32_MAX;
    const auto& pts = l.shape.points;
    if (pts.size() == 1) {
        *nearest = pts[0];
        return EstDistance(p, pts[0], cos_factor);
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        MDB_box_type seg;
        MDB_segment_box(&pts[i], &pts[i + 1], 0, &seg);
        if (!EstBoxesMeet(seg, box)) continue;
        MDB_position_type q;
        const std::uint32_t d = MDB_nearest_on_segment(&pts[i], &pts[i + 1], &p, &q, cos_factor);
        if (d < best) {
            best = d;
            *nearest = q;
        }
    }
    return best;
}

struct EstSlot_t {
    bool used = false;
    EstObject_t object;
};

// Does a wanted object other than the candidate lie between p and it: a line crossing the
// straight segment, or a point within the spot height distance of it?
int EstHidden(MDB_elev_profile_cfg_type* cfg, const MDB_position_type& p, const EstObject_t& cand, bool* hidden)
{
    *hidden = false;
    if (cand.distance == 0) return MDB_OK;
    const MDB_position_type to = cand.nearest;
    const std::int32_t c = EstCos(p.lat);
    MDB_box_type box;
    MDB_segment_box(&p, &to, static_cast<std::int32_t>(std::min<std::uint32_t>(cfg->spot_distance, 0x3FFFFFFF)), &box);
    return EstEachMap(cfg, box, [&](MDB_map_type* m) {
        EstQuery_t query(m, *cfg, box);
        const int st = EstEachObject(
            m,
            [&](const MDB_line_type& l, const MDB_obj_info_type&) {
                if (cand.line && m->map_id == cand.map_id && EstLineId(l) == cand.id) return int{MDB_OK};
                const auto& pts = l.shape.points;
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                    const std::int64_t t = EstCrossing(p, to, pts[i], pts[i + 1]);
                    // Touching the candidate's own end does not count.
                    if (t >= 0 && t < (std::int64_t{1} << 31)) {
                        *hidden = true;
                        return int{MDB_NOT_FOUND};
                    }
                }
                return int{MDB_OK};
            },
            [&](const MDB_point_type& q, const MDB_obj_info_type&) {
                if (!cand.line && m->map_id == cand.map_id && EstPointId(q) == cand.id) return int{MDB_OK};
                const MDB_position_type at{q.latitude, q.longitude};
                MDB_position_type foot;
                if (MDB_nearest_on_segment(&p, &to, &at, &foot, c) <= cfg->spot_distance) {
                    *hidden = true;
                    return int{MDB_NOT_FOUND};
                }
                return int{MDB_OK};
            });
        return *hidden ? int{MDB_NOT_FOUND} : st;
    });
}

// Distance of sample i along the polyline.
std::uint64_t EstSampleDistance(const MDB_profile_ctx_type* ctx, std::uint32_t i)
{
    const MDB_elev_profile_type* r = ctx->result;
    if (i + 1 == r->used && r->count > 1) return std::uint64_t{r->length} * 32768;
    return std::uint64_t{i} * r->step;
}

std::uint64_t EstTotal(const MDB_profile_ctx_type* ctx) { return std::uint64_t{ctx->result->length} * 32768; }

// The node list of a run, in distance order, right after the pools' header; it grows up to the
// pooled objects.
struct EstNodes_t {
    EstPools_t* pools = nullptr;
    MDB_profile_node_type* nodes = nullptr;
    std::size_t count = 0;
    bool Room() const
    {
        return reinterpret_cast<std::uint8_t*>(nodes + count + 1) <= pools->top;
    }
    const MDB_profile_node_type& back() const { return nodes[count - 1]; }
    void Place(std::size_t at, const MDB_profile_node_type& n)
    {
        std::memmove(nodes + at + 1, nodes + at, (count - at) * sizeof *nodes);
        nodes[at] = n;
        ++count;
        pools->floor = reinterpret_cast<std::uint8_t*>(nodes + count);
    }
    int Append(const MDB_profile_node_type& n)
    {
        if (!Room()) return MDB_NO_ROOM;
        Place(count, n);
        return MDB_OK;
    }
    int Insert(std::uint64_t distance, std::int32_t elevation)
    {
        if (!Room()) return MDB_NO_ROOM;
        MDB_profile_node_type* it = std::upper_bound(
            nodes, nodes + count, distance, [](std::uint64_t d, const MDB_profile_node_type& n) { return d < n.distance; });
        MDB_profile_node_type n;
        n.distance = distance;
        n.elevation = elevation;
        if (it != nodes) std::prev(it)->flags &= static_cast<std::uint8_t>(~kEstNodeExamined);
        Place(static_cast<std::size_t>(it - nodes), n);
        return MDB_OK;
    }
};

// One window of the polyline from d0 to d1 (inside one segment): a node for each crossing of
// a wanted line and each spot height beside it, between the list's first and last node.
int EstWindow(MDB_profile_ctx_type* ctx, std::uint64_t d0, std::uint64_t d1, EstNodes_t* list, std::uint32_t* met)
{
    MDB_elev_profile_cfg_type* cfg = ctx->cfg;
    const MDB_position_type a = MDB_profile_position(ctx, d0), b = MDB_profile_position(ctx, d1);
    const std::int32_t c = EstCos(a.lat / 2 + b.lat / 2);
    const std::uint64_t span = d1 - d0;
    const std::uint32_t ab = EstDistance(a, b, c);
    MDB_box_type box;
    MDB_segment_box(&a, &b, static_cast<std::int32_t>(std::min<std::uint32_t>(cfg->spot_distance, 0x3FFFFFFF)), &box);
    return EstEachMap(cfg, box, [&](MDB_map_type* m) {
        EstQuery_t query(m, *cfg, box);
        return EstEachObject(
            m,
            [&](const MDB_line_type& l, const MDB_obj_info_type& info) {
                EstPooled_t* o = nullptr;
                if (int ps = EstPooled(list->pools, true, m, EstLineId(l), l.shape.type, l.shape.subtype, info,
                                       l.shape.label, &o))
                    return ps;
                if (!o->has_elevation) return int{MDB_OK};
                const std::int32_t e = o->elevation;
                ++*met;
                const auto& pts = l.shape.points;
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                    MDB_box_type seg;
                    MDB_segment_box(&pts[i], &pts[i + 1], 0, &seg);
                    if (!EstBoxesMeet(seg, box)) continue;
                    const std::int64_t t = EstCrossing(a, b, pts[i], pts[i + 1]);
                    // A crossing at the window's end belongs to the next window.
                    if (t < 0 || (t == (std::int64_t{1} << 31) && d1 < list->back().distance)) continue;
                    const std::uint64_t d = d0 + ((static_cast<unsigned __int128>(span) * static_cast<std::uint64_t>(t)) >> 31);
                    if (int st = list->Insert(d, e)) return st;
                }
                return int{MDB_OK};
            },
            [&](const MDB_point_type& q, const MDB_obj_info_type& info) {
                EstPooled_t* o = nullptr;
                if (int ps = EstPooled(list->pools, false, m, EstPointId(q), q.type, q.subtype, info, q.label, &o))
                    return ps;
                if (!o->has_elevation) return int{MDB_OK};
                const std::int32_t e = o->elevation;
                ++*met;
                const MDB_position_type at{q.latitude, q.longitude};
                MDB_position_type foot;
                if (MDB_nearest_on_segment(&a, &b, &at, &foot, c) > cfg->spot_distance) return int{MDB_OK};
                const std::uint32_t along = EstDistance(a, foot, c);
                const std::uint64_t d = ab == 0 ? d0 : d0 + span * std::min(along, ab) / ab;
                return list->Insert(d, e);
            });
    });
}

int EstCrossings(MDB_profile_ctx_type* ctx, EstNodes_t* list, std::uint64_t from, std::uint64_t to)
{
    MDB_elev_profile_cfg_type* cfg = ctx->cfg;
    if (cfg->window == 0) cfg->window = kEstDefaultWindow;
    std::uint64_t d0 = from;
    while (d0 < to) {
        // The window ends at its length, the next vertex or the last node, whichever comes first.
        std::uint64_t d1 = std::min(to, d0 + std::uint64_t{cfg->window} * 32768);
        for (std::uint32_t k = 1; k + 1 < ctx->point_count; ++k) {
            const std::uint64_t v = std::uint64_t{ctx->segments[2 * k]} * 32768;
            if (v > d0) {
                d1 = std::min(d1, v);
                break;
            }
        }
        std::uint32_t met = 0;
        if (int st = EstWindow(ctx, d0, d1, list, &met)) return st;
        if (met < cfg->window_objects / 2) cfg->window = std::min(std::max(cfg->max_window, 1u), cfg->window * 2);
        else if (met > cfg->window_objects) cfg->window = std::max(std::max(cfg->min_window, 1u), cfg->window / 2);
        d0 = d1;
    }
    return MDB_OK;
}

int EstMidpoints(MDB_profile_ctx_type* ctx, EstNodes_t* list)
{
    const MDB_elev_profile_cfg_type* cfg = ctx->cfg;
    const std::uint64_t sampleGap = std::uint64_t{cfg->midpoint_sample_gap} * ctx->result->step;
    const std::uint64_t minGap = std::uint64_t{cfg->midpoint_min_gap} * 32768;
    for (bool added = true; added;) {
        added = false;
        for (std::size_t i = 1; i + 2 < list->count; ++i) {
            MDB_profile_node_type& n1 = list->nodes[i];
            if (n1.flags & kEstNodeExamined) continue;
            n1.flags |= kEstNodeExamined;
            const MDB_profile_node_type n2 = list->nodes[i + 1];
            const std::uint64_t gap = n2.distance - n1.distance;
            if (gap <= sampleGap || gap <= minGap) continue;
            const std::uint64_t mid = n1.distance + gap / 2;
            const MDB_position_type p = MDB_profile_position(ctx, mid);
            std::int32_t e = 0;
            const int st = MDB_profile_radius_search(ctx, &p, &e);
            if (st == MDB_NOT_FOUND) continue;
            if (st != MDB_OK) return st;
            if (e == n1.elevation && e == n2.elevation) continue;
            if (int is = list->Insert(mid, e)) return is;
            added = true;
            break;
        }
    }
    return MDB_OK;
}

// The node list of a long run a..b and the samples filled from it.
int EstNodesRun(MDB_profile_ctx_type* ctx, std::uint32_t a, std::uint32_t b)
{
    MDB_elev_profile_type* r = ctx->result;
    const std::uint64_t step = r->step;
    EstNodes_t list;
    list.pools = static_cast<EstPools_t*>(ctx->pools);
    list.nodes = reinterpret_cast<MDB_profile_node_type*>(list.pools->floor);
    // The first and last sample of the run that give an elevation.
    std::int32_t eFirst = 0, eLast = 0;
    std::uint32_t first = b + 1, last = a;
    for (std::uint32_t j = a; j <= b; ++j) {
        const MDB_position_type p = MDB_profile_position(ctx, EstSampleDistance(ctx, j));
        const int st = MDB_profile_radius_search(ctx, &p, &eFirst);
        if (st == MDB_NOT_FOUND) continue;
        if (st != MDB_OK) return st;
        first = j;
        break;
    }
    if (first > b) return MDB_NOT_FOUND;
    for (std::uint32_t j = b; j >= first; --j) {
        if (j == first) {
            eLast = eFirst;
            last = j;
            break;
        }
        const MDB_position_type p = MDB_profile_position(ctx, EstSampleDistance(ctx, j));
        const int st = MDB_profile_radius_search(ctx, &p, &eLast);
        if (st == MDB_NOT_FOUND) continue;
        if (st != MDB_OK) return st;
        last = j;
        break;
    }
    const std::uint64_t dFirst = EstSampleDistance(ctx, first), dLast = EstSampleDistance(ctx, last);
    // Boundary nodes a step outside: the samples beside the run, else a radius search there.
    const auto outside = [&](std::uint64_t d, std::int64_t beside, std::int32_t own, std::int32_t* e) {
        if (beside >= 0 && static_cast<std::uint64_t>(beside) < r->used && r->samples[beside] != MDB_NO_ELEVATION) {
            *e = r->samples[beside];
            return int{MDB_OK};
        }
        const MDB_position_type p = MDB_profile_position(ctx, d);
        const int st = MDB_profile_radius_search(ctx, &p, e);
        if (st == MDB_NOT_FOUND) *e = own;
        return st == MDB_NOT_FOUND ? int{MDB_OK} : st;
    };
    const std::uint64_t dBefore = dFirst >= step ? dFirst - step : 0;
    const std::uint64_t dAfter = std::min(dLast + step, std::max(EstTotal(ctx), dLast));
    std::int32_t eBefore = 0, eAfter = 0;
    if (int st = outside(dBefore, std::int64_t{a} - 1, eFirst, &eBefore)) return st;
    if (int st = outside(dAfter, std::int64_t{b} + 1, eLast, &eAfter)) return st;
    const MDB_profile_node_type before{dBefore, eBefore, 0}, after{dAfter, eAfter, 0};
    if (int st = list.Append({dFirst, eFirst, 0})) return st;
    if (last != first) {
        // The crossings go between the first and last node, the nodes a step outside around them.
        if (int st = list.Append({dLast, eLast, 0})) return st;
        if (int st = EstCrossings(ctx, &list, dFirst, dLast)) return st;
        if (!list.Room()) return MDB_NO_ROOM;
        list.Place(0, before);
        if (int st = list.Append(after)) return st;
        if (int st = EstMidpoints(ctx, &list)) return st;
    } else {
        if (!list.Room()) return MDB_NO_ROOM;
        list.Place(0, before);
        if (int st = list.Append(after)) return st;
    }
    // Only the run's own samples are written; the DEM samples beside it stay.
    MDB_profile_fill(list.nodes, static_cast<std::uint32_t>(list.count), step, first, last, r->samples);
    return MDB_OK;
}

// The elevation at a position from the wanted objects around it (see MDB_profile_radius_search):
// rounds over a growing box fill the candidate slots, then their inverse-distance mean.
struct EstRadiusSearch_t {
    MDB_elev_profile_cfg_type* cfg;
    MDB_profile_ctx_type* ctx;
    MDB_position_type p;
    std::int32_t c;
    std::uint32_t slotCount;
    EstSlot_t slots[kEstMaxSlots];
    std::uint64_t radius;
    EstPools_t* pools = nullptr;
    // The objects a round finds, in the order met, linked through their pool entries.
    std::uint32_t stamp = 0;
    EstPooled_t* found = nullptr;
    EstPooled_t** tail = &found;

    EstRadiusSearch_t(MDB_profile_ctx_type* x, const MDB_position_type& at)
        : cfg(x->cfg), ctx(x), p(at), c(EstCos(at.lat)),
          slotCount(std::min<std::uint32_t>(std::max<std::uint8_t>(x->cfg->candidate_slots, 1), kEstMaxSlots)),
          radius(std::max<std::uint32_t>(x->cfg->initial_radius, 1))
    {
    }
    EstRadiusSearch_t(const EstRadiusSearch_t&) = delete;
    EstRadiusSearch_t& operator=(const EstRadiusSearch_t&) = delete;

    int search(std::int32_t* elevation)
    {
        // Outside a run the objects are pooled over the work space for this search alone.
        pools = static_cast<EstPools_t*>(ctx->pools);
        if (!pools)
            if (int st = EstPoolsOpen(ctx->work, ctx->work_size, &pools)) return st;
        for (std::uint32_t k = 0; k < std::max<std::uint32_t>(cfg->max_rounds, 1); ++k) {
            if (int st = gather(k)) return st;
            if (exact(elevation)) return MDB_OK;
            if (int st = fillSlots()) return st;
            if (enough(k)) break;
        }
        return mean(elevation);
    }

    // The round's box, and the objects with an elevation of every map in it.
    int gather(std::uint32_t k)
    {
        if (k > 0) radius = static_cast<std::uint64_t>(static_cast<double>(radius) * (1.0 + cfg->radius_growth) + 0.5);
        radius = std::min<std::uint64_t>(radius, 0x3FFFFFFF);
        MDB_box_type box;
        MDB_box_around(&p, static_cast<std::int32_t>(radius), c, &box);
        bool first = k == 0;
        stamp = ++pools->stamp;
        found = nullptr;
        tail = &found;
        return EstEachMap(cfg, box, [&](MDB_map_type* m) { return visitMap(m, &first, &box); });
    }

    int visitMap(MDB_map_type* m, bool* first, MDB_box_type* box)
    {
        if (*first) {
            // The first map's resolution scales the starting radius.
            *first = false;
            const int bits = m->tre.coord_bits[std::min<int>(m->tre.lowest_level, MDB_LEVELS - 1)];
            const int shift = 24 - std::clamp(bits, 1, 24);
            radius = std::min<std::uint64_t>(std::uint64_t{std::max<std::uint32_t>(cfg->initial_radius, 1)} << shift,
                                             0x3FFFFFFF);
            MDB_box_around(&p, static_cast<std::int32_t>(radius), c, box);
        }
        EstQuery_t query(m, *cfg, *box);
        MDB_box_type near;
        MDB_box_around(&p, static_cast<std::int32_t>(std::min<std::uint64_t>((3 * radius + 1) / 2, 0x3FFFFFFF)), c, &near);
        return EstEachObject(
            m,
            [&](const MDB_line_type& l, const MDB_obj_info_type& info) {
                EstPooled_t* o = nullptr;
                if (int ps = EstPooled(pools, true, m, EstLineId(l), l.shape.type, l.shape.subtype, info, l.shape.label,
                                       &o))
                    return ps;
                if (!o->has_elevation) return int{MDB_OK};
                MDB_position_type nearest{0, 0};
                const std::uint32_t d = EstNearestOnLine(l, p, near, c, &nearest);
                if (d == UINT32_MAX) return int{MDB_OK};
                return take(o, d, nearest);
            },
            [&](const MDB_point_type& q, const MDB_obj_info_type& info) {
                EstPooled_t* o = nullptr;
                if (int ps = EstPooled(pools, false, m, EstPointId(q), q.type, q.subtype, info, q.label, &o)) return ps;
                if (!o->has_elevation) return int{MDB_OK};
                const MDB_position_type at{q.latitude, q.longitude};
                return take(o, EstDistance(p, at, c), at);
            });
    }

    // An object met in this round: its nearest distance kept. One at the position ends the walk.
    int take(EstPooled_t* o, std::uint32_t distance, const MDB_position_type& nearest)
    {
        if (o->stamp == stamp) {
            if (distance < o->distance) {
                o->distance = distance;
                o->nearest = nearest;
            }
        } else {
            o->stamp = stamp;
            o->distance = distance;
            o->nearest = nearest;
            o->next_found = nullptr;
            *tail = o;
            tail = &o->next_found;
        }
        return distance == 0 ? int{MDB_NOT_FOUND} : int{MDB_OK};
    }

    bool exact(std::int32_t* elevation) const
    {
        for (const EstPooled_t* f = found; f; f = f->next_found) {
            if (f->distance == 0) {
                *elevation = f->elevation;
                return true;
            }
        }
        return false;
    }

    int fillSlots()
    {
        for (const EstPooled_t* f = found; f; f = f->next_found) {
            EstObject_t o;
            o.map_id = f->map_id;
            o.id = f->id;
            o.line = f->line;
            o.elevation = f->elevation;
            o.distance = f->distance;
            o.nearest = f->nearest;
            EstSlot_t* target = slotFor(o);
            if (!target) continue;
            // An object behind another wanted one does not speak for the position.
            bool hidden = false;
            if (int hs = EstHidden(cfg, p, o, &hidden)) return hs;
            if (hidden) continue;
            target->used = true;
            target->object = o;
        }
        return MDB_OK;
    }

    // The slot an object takes: none when it is there already or farther than the objects kept.
    EstSlot_t* slotFor(const EstObject_t& o)
    {
        // An object met again (the next round, another subdivision) is the one in its slot.
        bool again = false;
        for (std::uint32_t i = 0; i < slotCount; ++i)
            again = again || (slots[i].used && slots[i].object.map_id == o.map_id && slots[i].object.id == o.id &&
                              slots[i].object.line == o.line);
        if (again) return nullptr;
        // Pieces of one contour count once: the nearest piece stands for it.
        EstSlot_t* same = nullptr;
        if (o.line)
            for (std::uint32_t i = 0; i < slotCount; ++i)
                if (slots[i].used && slots[i].object.line && slots[i].object.elevation == o.elevation) same = &slots[i];
        if (same) return o.distance >= same->object.distance ? nullptr : same;
        for (std::uint32_t i = 0; i < slotCount; ++i)
            if (!slots[i].used) return &slots[i];
        EstSlot_t* far = &slots[0];
        for (std::uint32_t i = 1; i < slotCount; ++i)
            if (slots[i].object.distance > far->object.distance) far = &slots[i];
        return o.distance >= far->object.distance ? nullptr : far;
    }

    bool enough(std::uint32_t k) const
    {
        std::uint32_t used = 0, lines = 0;
        for (std::uint32_t i = 0; i < slotCount; ++i)
            if (slots[i].used) {
                ++used;
                lines += slots[i].object.line ? 1 : 0;
            }
        return lines >= cfg->enough_lines || used == slotCount || (lines == 1 && k >= cfg->single_line_round);
    }

    // The inverse-distance mean of the slots (squared weights with two or more points).
    int mean(std::int32_t* elevation) const
    {
        std::uint32_t used = 0, points = 0;
        const EstSlot_t* nearest = nullptr;
        for (std::uint32_t i = 0; i < slotCount; ++i)
            if (slots[i].used) {
                ++used;
                points += slots[i].object.line ? 0 : 1;
                if (!nearest || slots[i].object.distance < nearest->object.distance) nearest = &slots[i];
            }
        if (!used) return MDB_NOT_FOUND;
        std::int64_t sum = 0;
        std::uint64_t weights = 0;
        for (std::uint32_t i = 0; i < slotCount; ++i) {
            if (!slots[i].used) continue;
            std::uint64_t w = 0x80000000u / slots[i].object.distance;
            if (points >= 2) w = w * w >> 31;
            sum += std::int64_t{slots[i].object.elevation} * static_cast<std::int64_t>(w);
            weights += w;
        }
        if (weights == 0) {
            *elevation = nearest->object.elevation;
            return MDB_OK;
        }
        *elevation = static_cast<std::int32_t>(((sum >> 8) * 256) / static_cast<std::int64_t>(weights));
        return MDB_OK;
    }
};

} // namespace

MDB_position_type MDB_profile_position(const MDB_profile_ctx_type* ctx, std::uint64_t distance)
{
    const std::uint32_t segs = ctx->point_count - 1;
    const std::uint32_t* s = ctx->segments;
    // The last segment that starts at or before the distance.
    std::uint32_t lo = 0, hi = segs;
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (std::uint64_t{s[2 * mid]} * 32768 <= distance) lo = mid;
        else hi = mid;
    }
    const MDB_position_type& a = ctx->points[lo];
    const MDB_position_type& b = ctx->points[lo + 1];
    const std::uint64_t start = std::uint64_t{s[2 * lo]} * 32768, len = std::uint64_t{s[2 * lo + 1]} * 32768;
    if (len == 0) return a;
    const auto t = static_cast<std::int64_t>(std::min(distance - std::min(distance, start), len));
    std::int32_t lon1 = a.lon, lon2 = b.lon;
    const bool shifted = (lon1 < 0) != (lon2 < 0);
    if (shifted) {
        lon1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(lon1) + 0x80000000u);
        lon2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(lon2) + 0x80000000u);
    }
    const std::int64_t lat = a.lat + MDB_round_div((std::int64_t{b.lat} - a.lat) * t, static_cast<std::int64_t>(len));
    std::int64_t lon = lon1 + MDB_round_div((std::int64_t{lon2} - lon1) * t, static_cast<std::int64_t>(len));
    if (shifted) lon += 0x80000000ll;
    return {static_cast<std::int32_t>(lat), static_cast<std::int32_t>(static_cast<std::uint32_t>(lon))};
}

int MDB_profile_object_elev(MDB_map_type* map, std::uint16_t type, std::uint8_t subtype, const MDB_obj_info_type* info,
                            std::int32_t label, std::int32_t* elevation)
{
    if (!map || !elevation) return MDB_BAD_DATA;
    int sign = 0;  // by label: 1 a height, -1 a depth
    switch (type) {
    case 32: case 33: case 34: case 99: sign = 1; break;
    case 35: case 36: case 37: case 98: sign = -1; break;
    case 65:
        if (subtype == 1) {
            *elevation = 0;
            return MDB_OK;
        }
        if (subtype != 5) return MDB_NOT_FOUND;
        break;
    case 67:
        if (subtype < 1 || subtype > 6) return MDB_NOT_FOUND;
        break;
    case 259: break;
    default: return MDB_NOT_FOUND;
    }
    if (sign != 0) {
        if (label <= 0) return MDB_NOT_FOUND;
        char text[151] = {};
        if (MDB_lbl_read_text(map, static_cast<std::uint32_t>(label) & 0x3FFFFF, text, sizeof text, 0) != MDB_OK)
            return MDB_NOT_FOUND;
        // A decimal number at the start, as "%d" reads it: blanks, a sign, digits.
        const char* p = text;
        while (*p == ' ' || *p == '\t') ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        if (*p < '0' || *p > '9') return MDB_NOT_FOUND;
        std::int64_t feet = 0;
        for (; *p >= '0' && *p <= '9'; ++p) feet = std::min<std::int64_t>(feet * 10 + (*p - '0'), 0x7FFFFFFF / 78);
        if (negative) feet = -feet;
        *elevation = static_cast<std::int32_t>(feet * 78 * sign);
        return MDB_OK;
    }
    if (!info || (info->kind != 2 && info->kind != 3)) return MDB_NOT_FOUND;
    static const float kFactors[5] = {0.3048f, 0.03048f, 1.0f, 0.1f, 0.3048f};
    if (info->unit > 4) return MDB_NOT_FOUND;
    const double v = static_cast<double>(static_cast<float>(info->value) * kFactors[info->unit] * 256.0f);
    if (!(v > -2147483648.0 && v < 2147483648.0)) return MDB_NOT_FOUND;
    std::int32_t e = static_cast<std::int32_t>(v);
    if (info->kind == 2 && e > 0) e = -e;
    *elevation = e;
    return MDB_OK;
}

std::int32_t MDB_catmull_rom(std::int32_t p0, std::int32_t p1, std::int32_t p2, std::int32_t p3, std::uint32_t t)
{
    const std::int64_t P0 = p0, P1 = p1, P2 = p2, P3 = p3, T = t;
    const std::int64_t c3 = 3 * P1 + P3 - 3 * P2 - P0;
    const std::int64_t c2 = 2 * (P0 + 2 * P2) - 5 * P1 - P3;
    const std::int64_t c1 = P2 - P0;
    const std::int64_t inner = (c2 + ((c3 * T) >> 31)) * T >> 31;
    return static_cast<std::int32_t>(P1 + (((c1 + inner) * (T / 2)) >> 31));
}

void MDB_profile_fill(const MDB_profile_node_type* nodes, std::uint32_t count, std::uint64_t step, std::uint32_t first,
                      std::uint32_t last, std::int32_t* samples)
{
    if (!nodes || !samples || count == 0) return;
    std::uint32_t k = 0;  // nodes[k] is the first node past the sample, kept as the samples go on
    for (std::uint32_t j = first; j <= last; ++j) {
        const std::uint64_t s = std::uint64_t{j} * step;
        if (s < nodes[0].distance || s > nodes[count - 1].distance || count < 2) {
            samples[j] = MDB_NO_ELEVATION;
            continue;
        }
        while (k < count && nodes[k].distance <= s) ++k;
        // N1 <= s <= N2; at the last node the last pair.
        const std::uint32_t i2 = std::min(std::max(k, 1u), count - 1), i1 = i2 - 1;
        const MDB_profile_node_type& n1 = nodes[i1];
        const MDB_profile_node_type& n2 = nodes[i2];
        if ((n1.flags | n2.flags) & MDB_PROFILE_NODE_BREAK) {
            samples[j] = MDB_NO_ELEVATION;
            continue;
        }
        const std::uint64_t gap = n2.distance - n1.distance;
        // Coincident nodes (two lines crossing the polyline at one place): no span to divide.
        if (gap == 0) {
            samples[j] = n2.elevation;
            continue;
        }
        const auto t = static_cast<std::uint32_t>(((s - n1.distance) * 32768 / gap) << 16);
        const std::int64_t e0 = nodes[i1 > 0 ? i1 - 1 : i1].elevation, e1 = n1.elevation, e2 = n2.elevation;
        const std::int64_t e3 = nodes[i2 + 1 < count ? i2 + 1 : i2].elevation;
        const std::int64_t a = std::llabs((e2 - e0) >> 1), b = std::llabs((e3 - e1) >> 1);
        const std::int64_t p = ((a * b) >> 8) + 1;
        const std::int64_t q = p == 0 ? -1 : (std::llabs(a - b) * 256) / p;
        if (p == 0 || q < 0 || q >= 256)
            samples[j] = static_cast<std::int32_t>(e1 + (((e2 - e1) * static_cast<std::int64_t>(t)) >> 31));
        else
            samples[j] = MDB_catmull_rom(static_cast<std::int32_t>(e0), static_cast<std::int32_t>(e1),
                                         static_cast<std::int32_t>(e2), static_cast<std::int32_t>(e3), t);
    }
}

int MDB_profile_radius_search(MDB_profile_ctx_type* ctx, const MDB_position_type* position, std::int32_t* elevation)
{
    if (!ctx || !ctx->cfg || !ctx->cfg->map || !position || !elevation) return MDB_BAD_DATA;
    EstRadiusSearch_t search(ctx, *position);
    return search.search(elevation);
}

int MDB_profile_estimate(MDB_profile_ctx_type* ctx, std::uint32_t first, std::uint32_t last)
{
    if (!ctx || !ctx->cfg || !ctx->result || !ctx->points || !ctx->segments || first > last || last >= ctx->result->used)
        return MDB_BAD_DATA;
    const std::uint32_t samples = last - first + 1;
    const std::uint64_t need = samples > kEstShortRun ? std::uint64_t{ctx->result->used} * 48 + kEstPoolHeader : kEstPoolHeader;
    if (ctx->work_size < need) return MDB_NO_ROOM;
    // The run's pools over the work space, for its radius searches and windows alike.
    EstPools_t* pools = nullptr;
    if (int st = EstPoolsOpen(ctx->work, ctx->work_size, &pools)) return st;
    struct RunPools_t {
        MDB_profile_ctx_type* ctx;
        ~RunPools_t() { ctx->pools = nullptr; }
    } runPools{ctx};
    ctx->pools = pools;
    if (samples > kEstShortRun) return EstNodesRun(ctx, first, last);
    bool any = false;
    for (std::uint32_t j = first; j <= last; ++j) {
        const MDB_position_type p = MDB_profile_position(ctx, EstSampleDistance(ctx, j));
        std::int32_t e = MDB_NO_ELEVATION;
        const int st = MDB_profile_radius_search(ctx, &p, &e);
        if (st == MDB_NOT_FOUND) continue;
        if (st != MDB_OK) return st;
        ctx->result->samples[j] = e;
        any = true;
    }
    if (ctx->cfg->progress) {
        const int ps = ctx->cfg->progress(ctx->cfg->progress_user, 2, ctx->result);
        if (ps != 0) return ps;
    }
    return any ? MDB_OK : MDB_NOT_FOUND;
}
