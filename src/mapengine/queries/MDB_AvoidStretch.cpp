// MDB_AvoidStretch.cpp - avoided stretches located by steps.

#include "mapengine/queries/MDB_AvoidStretch.h"

#include "mapengine/network/MDB_LinkGeometry.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Segment crossing test (proper or touching) in 64-bit arithmetic.
std::int64_t avoidCross(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c)
{
    return (std::int64_t{b.lon} - a.lon) * (std::int64_t{c.lat} - a.lat) -
           (std::int64_t{b.lat} - a.lat) * (std::int64_t{c.lon} - a.lon);
}

bool avoidOnSeg(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c)
{
    return std::min(a.lon, b.lon) <= c.lon && c.lon <= std::max(a.lon, b.lon) && std::min(a.lat, b.lat) <= c.lat &&
           c.lat <= std::max(a.lat, b.lat);
}

bool avoidSegmentsCross(const MDB_position_type& p1, const MDB_position_type& p2, const MDB_position_type& q1,
                             const MDB_position_type& q2)
{
    const std::int64_t d1 = avoidCross(q1, q2, p1), d2 = avoidCross(q1, q2, p2);
    const std::int64_t d3 = avoidCross(p1, p2, q1), d4 = avoidCross(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    if (d1 == 0 && avoidOnSeg(q1, q2, p1)) return true;
    if (d2 == 0 && avoidOnSeg(q1, q2, p2)) return true;
    if (d3 == 0 && avoidOnSeg(p1, p2, q1)) return true;
    if (d4 == 0 && avoidOnSeg(p1, p2, q2)) return true;
    return false;
}

bool avoidInBox(const MDB_box_type& box, const MDB_position_type& p)
{
    std::uint8_t in = 0;
    MDB_point_in_box(&box, &p, &in);
    return in != 0;
}


// Semicircle units per metre along a meridian (2^32 units round the earth).
constexpr double kAvoidUnitsPerMetre = 4294967296.0 / 40075016.68557844;

// Whether the box lies within reach_lat units north or south of p.
bool avoidBoxWithinLatitudes(const MDB_box_type& box, const MDB_position_type& p, std::uint32_t reach_lat)
{
    const std::int64_t lat = p.lat;
    const std::int64_t off_lat = lat > box.north ? lat - box.north : lat < box.south ? std::int64_t{box.south} - lat : 0;
    return off_lat <= reach_lat;
}

// Whether the box lies within reach of p: at most reach_lat units north or south of it and
// reach_lon units east or west (longitudes round the circle).
bool avoidBoxWithinReach(const MDB_box_type& box, const MDB_position_type& p, std::uint32_t reach_lat,
                         std::uint32_t reach_lon)
{
    if (!avoidBoxWithinLatitudes(box, p, reach_lat)) return false;
    const std::uint32_t offset = static_cast<std::uint32_t>(p.lon) - static_cast<std::uint32_t>(box.west);
    const std::uint32_t width = static_cast<std::uint32_t>(box.east) - static_cast<std::uint32_t>(box.west);
    if (offset <= width) return true;
    return std::min(offset - width, 0u - offset) <= reach_lon;
}

// The areas a link from p of length metres may touch: its target lies no farther away than its
// length along the road. A tenth and 20 m more allow for lengths rounded or measured on another
// model of the earth. False when no area lies within reach (the target need not be read).
bool avoidAreasWithinReach(const MDB_rte_cfg_type& cfg, const MDB_avoid_filter_type& filter, std::size_t areas,
                           const MDB_position_type& p, std::uint32_t length)
{
    const double metres = (static_cast<double>(length) + 20.0) * 1.1;
    const double reach_lat = metres * kAvoidUnitsPerMetre;
    // The latitudes first: they need no cosine; all the areas' together before each one's.
    if (reach_lat < 1073741824.0) {
        if (filter.area_south <= filter.area_north) {
            const auto reach = static_cast<std::int64_t>(static_cast<std::uint32_t>(reach_lat));
            if (p.lat > filter.area_north + reach || p.lat < filter.area_south - reach) return false;
        }
        bool near = false;
        for (std::size_t i = 0; i < areas && !near; ++i)
            near = avoidBoxWithinLatitudes(cfg.avoided_areas[i], p, static_cast<std::uint32_t>(reach_lat));
        if (!near) return false;
    }
    const double lat = (std::abs(static_cast<double>(p.lat)) + reach_lat) * 3.14159265358979323846 / 2147483648.0;
    // Near the poles (or for a reach of a quarter circle) every area may be met.
    if (reach_lat >= 1073741824.0 || lat >= 1.5) return true;
    const double reach_lon = std::min(reach_lat / std::cos(lat), 4294967295.0);
    const auto rl = static_cast<std::uint32_t>(reach_lat), ro = static_cast<std::uint32_t>(reach_lon);
    for (std::size_t i = 0; i < areas; ++i)
        if (avoidBoxWithinReach(cfg.avoided_areas[i], p, rl, ro)) return true;
    return false;
}

// How far the road of a link of length metres from p to q may stray from the straight line
// between them, in latitude and longitude units: every point of it lies no farther from p and
// q together than the length (a tenth and 20 m more, as for the reach), so within the ellipse
// of that sum round them, no farther from the line than half the ellipse's narrow axis. A road
// nearly as straight as its chord is decided by its chord. False near the poles (every area
// may be met).
struct AvoidLinkReach_t {
    std::int64_t lat = 0, lon = 0;
    MDB_box_type chord{0, 0, 0, 0};  // the box of p and q
};

bool avoidLinkReach(const MDB_position_type& p, const MDB_position_type& q, std::uint32_t length, AvoidLinkReach_t* out)
{
    const double lat = std::max(std::abs(static_cast<double>(p.lat)), std::abs(static_cast<double>(q.lat))) *
                       3.14159265358979323846 / 2147483648.0;
    if (lat >= 1.5) return false;
    const double cosine = std::cos(lat);
    const double dn = (static_cast<double>(p.lat) - q.lat) / kAvoidUnitsPerMetre;
    const double de = (static_cast<double>(p.lon) - q.lon) * cosine / kAvoidUnitsPerMetre;
    const double sum = (static_cast<double>(length) + 20.0) * 1.1;
    const double half = std::sqrt(std::max(0.0, sum * sum - (dn * dn + de * de))) / 2.0 * kAvoidUnitsPerMetre;
    out->lat = static_cast<std::int64_t>(half) + 1;
    out->lon = static_cast<std::int64_t>(std::min(half / cosine, 2147483647.0)) + 1;
    out->chord = {std::max(p.lat, q.lat), std::max(p.lon, q.lon), std::min(p.lat, q.lat), std::min(p.lon, q.lon)};
    return true;
}

// Whether the road of the link from p to q, straying as far as reach allows, may touch the box.
bool avoidLinkMayReach(const MDB_box_type& box, const MDB_position_type& p, const MDB_position_type& q,
                       const AvoidLinkReach_t& reach)
{
    const std::int64_t north = std::int64_t{box.north} + reach.lat, south = std::int64_t{box.south} - reach.lat;
    const std::int64_t east = std::int64_t{box.east} + reach.lon, west = std::int64_t{box.west} - reach.lon;
    // A widened box past the coordinates' range (or an area round the 180th meridian) is not
    // narrowed here: the road's line decides.
    constexpr std::int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (north > hi || south < lo || east > hi || west < lo || box.east < box.west) return true;
    if (reach.chord.south > north || reach.chord.north < south || reach.chord.west > east || reach.chord.east < west)
        return false;
    const MDB_box_type wide{static_cast<std::int32_t>(north), static_cast<std::int32_t>(east),
                            static_cast<std::int32_t>(south), static_cast<std::int32_t>(west)};
    return MDB_segment_hits_box(&p, &q, &wide, nullptr);
}

constexpr int kAvoidStretchLinks = 64;
constexpr std::uint32_t kAvoidStretchNone = 0xFFFFFFFFu;
// A walk along a road passes at most this many nodes (a road has at most 65535 steps).
constexpr std::uint32_t kAvoidStretchMaxWalk = 65535;

std::int32_t avoidStretchNode(std::uint32_t v)
{
    return v == kAvoidStretchNone ? -1 : static_cast<std::int32_t>(v);
}

// The step of a node on the road: from the road's table when given, else by a walk along it.
int avoidNodeStep(const MDB_rte_map_type* slot, const MDB_ulnk_hdr_type& rec, const MDB_avoid_road_steps_type* steps,
                  std::int32_t node, std::uint16_t* step)
{
    if (steps) return MDB_avoid_road_step(*steps, node, step);
    return MDB_road_link_count(slot->map, node, &rec, step, nullptr);
}

// MDB_locate_avoided_stretch, its steps looked up in the road's table when one is given.
int avoidLocate(const MDB_rte_map_type* slot, std::int32_t road, std::int32_t node_a, std::int32_t node_b,
                std::uint16_t* step_a, std::uint16_t* step_b, const MDB_avoid_road_steps_type* steps)
{
    if (step_a) *step_a = MDB_STEP_UNKNOWN;
    if (step_b) *step_b = MDB_STEP_UNKNOWN;
    if (!slot || !slot->map) return MDB_BAD_DATA;
    MDB_ulnk_hdr_type rec{};
    if (steps) {
        if (steps->status != MDB_OK) return steps->status;
    } else if (int st = MDB_road_get(slot->map, road, &rec)) {
        return st;
    }
    if (step_a && node_a != -1)
        if (int st = avoidNodeStep(slot, rec, steps, node_a, step_a)) return st;
    if (step_b && node_b != -1)
        if (int st = avoidNodeStep(slot, rec, steps, node_b, step_b)) return st;
    if (step_a && step_b && (node_a == -1) != (node_b == -1)) {
        std::uint16_t* known = node_a == -1 ? step_b : step_a;
        std::uint16_t* other = node_a == -1 ? step_a : step_b;
        const std::uint16_t s = *known;
        if (s == 0) {
            *other = 1;
        } else {
            *other = static_cast<std::uint16_t>(s - 1);
            *known = static_cast<std::uint16_t>(std::min<std::uint32_t>(s + 1u, MDB_STEP_UNKNOWN - 1));
        }
    }
    return MDB_OK;
}

} // namespace

int MDB_locate_avoided_stretch(const MDB_rte_map_type* slot, std::int32_t road, std::int32_t node_a, std::int32_t node_b,
                               std::uint16_t* step_a, std::uint16_t* step_b)
{
    return avoidLocate(slot, road, node_a, node_b, step_a, step_b, nullptr);
}

int MDB_read_avoid_road_steps(const MDB_rte_map_type* slot, std::int32_t road, MDB_avoid_road_steps_type* out)
{
    if (!out) return MDB_BAD_DATA;
    out->steps.clear();
    out->status = MDB_BAD_DATA;
    if (!slot || !slot->map) return out->status;
    MDB_ulnk_hdr_type rec;
    out->status = MDB_road_get(slot->map, road, &rec);
    if (out->status != MDB_OK) return out->status;
    // As MDB_road_link_count walks: from the first step until the walk ends or fails.
    MDB_road_links_type it;
    it.road = rec.road;
    std::int32_t at = -1;
    for (int st = MDB_road_links_start(slot->map, &it, &at); st == MDB_OK; st = MDB_road_links_next(slot->map, &it, &at))
        if (at >= 0) out->steps.emplace_back(at, static_cast<std::uint16_t>(it.step));
    // Steps grow along the walk: after a stable sort by node the first of each node is its first step.
    std::stable_sort(out->steps.begin(), out->steps.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    out->steps.erase(std::unique(out->steps.begin(), out->steps.end(),
                                 [](const auto& x, const auto& y) { return x.first == y.first; }),
                     out->steps.end());
    return MDB_OK;
}

int MDB_walk_road_length(const MDB_rte_map_type* slot, std::int32_t road, std::uint32_t length, std::int32_t start,
                         int direction, std::int32_t* end)
{
    if (!end) return MDB_BAD_DATA;
    *end = start;
    if (!slot || length == 0) return MDB_OK;
    std::uint32_t left = length;
    for (std::uint32_t passed = 0; passed < kAvoidStretchMaxWalk; ++passed) {
        MDB_link_type links[kAvoidStretchLinks];
        int count = 0;
        if (int st = MDB_node_links_read(slot, *end, links, kAvoidStretchLinks, &count)) return st;
        const MDB_link_type* next = nullptr;
        for (int i = 0; i < count && !next; ++i)
            if (links[i].road == static_cast<std::uint32_t>(road) && links[i].target != kAvoidStretchNone &&
                ((links[i].flags & MDB_LINK_DIRECTION) ? 1 : 0) == (direction ? 1 : 0))
                next = &links[i];
        if (!next) return MDB_OK;
        *end = static_cast<std::int32_t>(next->target);
        if (left <= next->length) return MDB_OK;
        left -= next->length;
    }
    return MDB_OK;
}

int MDB_avoided_stretch_covers(const MDB_rte_map_type* slot, MDB_avoid_link_type* rec, std::int32_t node,
                               const MDB_link_type* link, const MDB_avoid_road_steps_type* steps)
{
    if (!slot || !rec || !link || link->target == kAvoidStretchNone) return -1;
    const std::int32_t road = static_cast<std::int32_t>(rec->road_id);
    if (rec->step_a == MDB_STEP_UNKNOWN || rec->step_b == MDB_STEP_UNKNOWN) {
        const std::int32_t a = avoidStretchNode(rec->node_a), b = avoidStretchNode(rec->node_b);
        // A length is measured from node a: without it the stretch covers nothing.
        if (rec->length != 0 && a == -1) return 0;
        // A stretch that cannot be located stays so: a step found before the other failed
        // would otherwise be taken as located on the next link.
        if (avoidLocate(slot, road, a, b, &rec->step_a, &rec->step_b, steps) != MDB_OK) {
            rec->step_a = rec->step_b = MDB_STEP_UNKNOWN;
            return -1;
        }
        if (rec->length != 0 && rec->step_a != MDB_STEP_UNKNOWN && rec->step_b != MDB_STEP_UNKNOWN) {
            const int gap = static_cast<int>(rec->step_b) - static_cast<int>(rec->step_a);
            if (gap != 1 && gap != -1) {
                std::int32_t stop = a;
                MDB_walk_road_length(slot, road, rec->length, a, rec->step_b > rec->step_a ? 1 : 0, &stop);
                rec->node_b = static_cast<std::uint32_t>(stop);
                if (avoidLocate(slot, road, a, stop, &rec->step_a, &rec->step_b, steps) != MDB_OK) {
                    rec->step_a = rec->step_b = MDB_STEP_UNKNOWN;
                    return -1;
                }
            }
        }
        if (rec->step_a == MDB_STEP_UNKNOWN || rec->step_b == MDB_STEP_UNKNOWN) return -1;
    }
    if (rec->step_a > rec->step_b) {
        std::swap(rec->step_a, rec->step_b);
        std::swap(rec->node_a, rec->node_b);
    }
    // The record's steps are its nodes' own only when it names both: a stretch around one node
    // has been widened to the steps on either side of it.
    std::uint16_t here = MDB_STEP_UNKNOWN, there = MDB_STEP_UNKNOWN;
    if (rec->node_a != kAvoidStretchNone && rec->node_b != kAvoidStretchNone) {
        const std::uint32_t self = static_cast<std::uint32_t>(node);
        if (self == rec->node_a) here = rec->step_a;
        else if (self == rec->node_b) here = rec->step_b;
        if (link->target == rec->node_a) there = rec->step_a;
        else if (link->target == rec->node_b) there = rec->step_b;
    }
    if (here == MDB_STEP_UNKNOWN || there == MDB_STEP_UNKNOWN) {
        std::uint16_t sh = here, st = there;
        if (avoidLocate(slot, road, here == MDB_STEP_UNKNOWN ? node : -1,
                        there == MDB_STEP_UNKNOWN ? static_cast<std::int32_t>(link->target) : -1,
                        here == MDB_STEP_UNKNOWN ? &sh : nullptr, there == MDB_STEP_UNKNOWN ? &st : nullptr, steps) != MDB_OK)
            return -1;
        here = sh;
        there = st;
        if (here == MDB_STEP_UNKNOWN || there == MDB_STEP_UNKNOWN) return -1;
    }
    const std::uint16_t lo = std::min(here, there), hi = std::max(here, there);
    return lo < rec->step_b && hi > rec->step_a ? 1 : 0;
}

bool MDB_segment_hits_box(const MDB_position_type* p, const MDB_position_type* q, const MDB_box_type* box, bool* ends)
{
    const bool in = avoidInBox(*box, *q) || avoidInBox(*box, *p);
    if (ends) *ends = in;
    if (in) return true;
    const MDB_position_type ne{box->north, box->east}, se{box->south, box->east};
    const MDB_position_type sw{box->south, box->west}, nw{box->north, box->west};
    return avoidSegmentsCross(*p, *q, nw, ne) || avoidSegmentsCross(*p, *q, ne, se) ||
           avoidSegmentsCross(*p, *q, se, sw) || avoidSegmentsCross(*p, *q, sw, nw);
}

bool MDB_link_line_hits_box(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, const MDB_link_type* link,
                            const MDB_position_type* node_pos, const MDB_position_type* target_pos, const MDB_box_type* box)
{
    if (!node_pos || !target_pos || !box) return false;
    const bool straight = MDB_segment_hits_box(node_pos, target_pos, box, nullptr);
    if (!slot || !slot->map || !link) return straight;
    // The road's points, read once a calculation when there is one (all of them, without their
    // flag bits).
    std::vector<MDB_link_point_type> own;
    std::vector<MDB_link_point_type>* points = &own;
    bool read = true;
    if (ctx) {
        const auto [at, added] = ctx->avoided_road_points.try_emplace((std::uint64_t{slot->map_id} << 32) | link->road);
        points = &at->second;
        read = added;
    }
    if (read) {
        MDB_line_type line;
        if (MDB_link_geometry_points(slot->map, &line, 2, static_cast<std::int32_t>(link->road), points) != MDB_OK)
            points->clear();
    }
    // A road whose geometry cannot be read is taken as the straight line between its nodes.
    if (points->empty()) return straight;
    const MDB_position_type ends[2] = {*node_pos, *target_pos};
    std::size_t from = 0, to = 0;
    MDB_link_geometry_match(*points, ends, &from, &to);
    // Both ends on one point of the road: the straight line between them. Otherwise from the
    // node over the road's points between the two to the target.
    if (from == to) return straight;
    const MDB_position_type* prev = node_pos;
    const int step = from < to ? 1 : -1;
    for (std::size_t k = from;; k = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(k) + step)) {
        const MDB_position_type* p = &(*points)[k].pos;
        if (MDB_segment_hits_box(prev, p, box, nullptr)) return true;
        prev = p;
        if (k == to) break;
    }
    return MDB_segment_hits_box(prev, target_pos, box, nullptr);
}

namespace {

// The steps of the road's nodes, read on the calculation's first look at the road.
const MDB_avoid_road_steps_type& avoidRoadSteps(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot,
                                                std::uint32_t road)
{
    const std::uint64_t key = (std::uint64_t{slot->map_id} << 32) | road;
    const auto [at, added] = ctx->avoided_road_steps.try_emplace(key);
    if (added) MDB_read_avoid_road_steps(slot, static_cast<std::int32_t>(road), &at->second);
    return at->second;
}

} // namespace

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
    // 1 when the stretch covers the link (its penalty taken), -1 when it closes it, 0 otherwise.
    const auto consider = [&](std::uint32_t i) -> int {
        const MDB_avoid_link_type& r = cfg.avoided_links[i];
        if (r.map_id != slot->map_id || r.road_id != link->road) return 0;
        const bool noA = r.node_a == 0xFFFFFFFFu, noB = r.node_b == 0xFFFFFFFFu;
        bool covers = false;
        // By the steps of the stretch and of the link on the road; a road without node data
        // takes the nodes alone. The stretch is located once a calculation.
        int onStretch = -1;
        if (!noA || !noB) {
            MDB_avoid_link_type& located = ctx->avoided_located.try_emplace(i, r).first->second;
            onStretch = MDB_avoided_stretch_covers(slot, &located, node, link, &avoidRoadSteps(ctx, slot, link->road));
        }
        if (onStretch >= 0) {
            covers = onStretch == 1;
        } else if (noA && noB) {
            covers = r.length == 0;  // a length without a start node covers nothing
        } else if (noA || noB) {
            const std::uint32_t given = noA ? r.node_b : r.node_a;
            covers = (noA || r.length == 0) && (a == given || b == given);
        } else {
            covers = (a == r.node_a && b == r.node_b) || (a == r.node_b && b == r.node_a);
        }
        if (!covers) return 0;
        if (r.penalty == MDB_CLOSED) return -1;
        answer = r.penalty;
        return 1;
    };
    const auto& keys = cfg.avoided_road_keys;
    if (cfg.avoided_link_index.size() == links && links != 0 && cfg.avoided_road_begin.size() == keys.size() + 1) {
        // The road's stretches only, in their given order.
        const std::uint64_t key = (std::uint64_t{slot->map_id} << 32) | link->road;
        const auto at = MDB_avoid_filter_may_hold(ctx->avoid_filter, key) ? std::lower_bound(keys.begin(), keys.end(), key) : keys.end();
        if (at != keys.end() && *at == key) {
            const std::size_t k = static_cast<std::size_t>(at - keys.begin());
            const std::uint32_t end = std::min<std::uint32_t>(cfg.avoided_road_begin[k + 1], static_cast<std::uint32_t>(links));
            for (std::uint32_t j = cfg.avoided_road_begin[k]; j < end && !hit; ++j) {
                const int c = consider(cfg.avoided_link_index[j]);
                if (c < 0) return -1;
                hit = c > 0;
            }
        }
    } else {
        for (std::size_t i = 0; i < links && !hit; ++i) {
            const int c = consider(static_cast<std::uint32_t>(i));
            if (c < 0) return -1;
            hit = c > 0;
        }
    }
    const std::size_t areas = std::min<std::size_t>(cfg.avoided_area_count, cfg.avoided_areas.size());
    if (areas != 0 && avoidAreasWithinReach(cfg, ctx->avoid_filter, areas, *node_pos, link->length)) {
        // The exact position of the target, read once for every area.
        MDB_position_type target = *target_pos;
        MDB_node_type tn;
        MDB_node_query_type tq;
        tq.id = static_cast<std::int32_t>(link->target);
        if (link->target != 0xFFFFFFFFu && MDB_node_read_core(slot, &tn, &tq) == MDB_OK) target = tn.pos;
        AvoidLinkReach_t reach;
        const bool narrowed = avoidLinkReach(*node_pos, target, link->length, &reach);
        for (std::size_t i = 0; i < areas; ++i) {
            const MDB_box_type& area = cfg.avoided_areas[i];
            // Either end inside decides; a road that cannot reach the area misses it; otherwise
            // the road's own line between the two ends.
            bool hits = avoidInBox(area, *node_pos) || avoidInBox(area, target);
            if (!hits && (!narrowed || avoidLinkMayReach(area, *node_pos, target, reach))) {
                // Read once a calculation for the link, whichever way it is taken.
                const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
                const MDB_route_ctx_type::AvoidLineKey_t key{(std::uint64_t{slot->map_id} << 32) | link->road,
                                                             (std::uint64_t{lo} << 32) | hi, static_cast<std::uint32_t>(i)};
                const auto [at, added] = ctx->avoided_lines.try_emplace(key, false);
                if (added) at->second = MDB_link_line_hits_box(ctx, slot, link, node_pos, &target, &area);
                hits = at->second;
            }
            if (!hits) continue;
            if (cfg.avoided_area_penalty == MDB_CLOSED) return -1;
            answer += cfg.avoided_area_penalty;
            break;
        }
    }
    // The leg-delay callback for a link still open: its answer in seconds, in distance mode
    // eighths of it (rounded up) taken like the other penalties.
    if (ctx->leg_delay) {
        MDB_leg_delay_info_type info;
        info.map = slot->map;
        info.slot = slot;
        info.road_class = static_cast<std::uint8_t>(MDB_link_class(*link));
        info.side = side ? 1 : 0;
        info.area = cfg.area_option == 0 ? 1 : 0;
        info.road = static_cast<std::int32_t>(link->road);
        info.time = MDB_link_time(ctx, link->length, MDB_link_class(*link), link->class_byte & MDB_CLASS_SPEED_MASK,
                                  (link->class_byte & MDB_CLASS_MILES) != 0);
        info.node = node;
        info.next_node = static_cast<std::int32_t>(link->target);
        info.node_pos = node_pos;
        info.next_pos = target_pos;
        info.reference = ctx->leg_end;
        info.cosine = ctx->cosine;
        info.length = link->length;
        const std::int32_t delay = ctx->leg_delay(&info, ctx->leg_delay_data);
        if (delay == -1) return -1;
        if (delay > 0) answer += cfg.fastest ? delay : (std::int64_t{delay} + 7) / 8;
    }
    if (answer <= 0) return 0;
    if (!cfg.fastest) answer *= cfg.estimate_speed;
    return static_cast<std::int32_t>(std::min<std::int64_t>(answer, 0x7FFFFFFF));
}
