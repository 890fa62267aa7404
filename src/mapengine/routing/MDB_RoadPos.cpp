// MDB_RoadPos.cpp - route ends placed on roads.

#include "mapengine/routing/MDB_RoadPos.h"

#include "mapengine/core/MDB_Geometry.h"
#include "mapengine/core/MDB_Levels.h"
#include "mapengine/routing/MDB_RouteCfg.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Bounds the walk in MDB_road_pos_build: on a longer road only the stretches between the first
// 4096 nodes are considered.
constexpr std::uint32_t kRoadPosMaxNodes = 4096;  // nodes of one road walked
// In semicircle units and exclusive: a node 383 away takes the position over, one 384 away does
// not.
constexpr std::uint32_t kRoadPosOntoNode = 384;   // about 3.6 m

// A cosine of 0, as at a pole, becomes 1, so the distance, projection and box calls never receive
// zero.
std::int32_t roadPosCosine(std::int32_t lat)
{
    const std::int32_t c = MDB_fx_cos(lat);
    return c == 0 ? 1 : c;
}

std::uint32_t roadPosDist(const MDB_position_type& a, const MDB_position_type& b)
{
    // The mean latitude is formed in 64 bits because the sum of two 32-bit latitudes can overflow.
    const std::int32_t cosine = roadPosCosine(static_cast<std::int32_t>((std::int64_t{a.lat} + b.lat) / 2));
    // Narrowing the longitude difference to 32 bits wraps it to the shorter way round: from 100
    // units west of the 180 degree meridian to 100 units east of it the result is 200 units, not
    // almost a full circle.
    return MDB_dist_semicircles(static_cast<std::int32_t>(std::int64_t{a.lon} - b.lon),
                                static_cast<std::int32_t>(std::int64_t{a.lat} - b.lat), cosine);
}

// The parts of the map's query that MDB_find_road_lines changes and must put back.
struct RoadPosQueryState_t {
    MDB_box_type box;
    std::uint8_t level;
};

} // namespace

std::uint8_t MDB_bearing(const MDB_position_type* a, const MDB_position_type* b)
{
    // Equal points have no direction; they give 0, which a caller cannot tell from a real bearing
    // of 0.
    if (a->lat == b->lat && a->lon == b->lon) return 0;
    const std::int32_t cosine = roadPosCosine(static_cast<std::int32_t>((std::int64_t{a->lat} + b->lat) / 2));
    // The cosine is scaled by 2^31, so the shift brings the product back to units that compare
    // with the latitude difference.
    const std::int64_t dlon = (std::int64_t{b->lon} - a->lon) * cosine >> 31;
    const std::int64_t dlat = std::int64_t{b->lat} - a->lat;
    // Keep both within 31 bits for the arc tangent.
    std::int64_t x = dlon, y = dlat;
    // Halving both together keeps their ratio, and with it the angle.
    while (std::llabs(x) > 0x3FFFFFFF || std::llabs(y) > 0x3FFFFFFF) {
        x /= 2;
        y /= 2;
    }
    const std::int32_t angle = MDB_fx_atan2(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    // The top 8 bits make 256 steps to the circle. Subtracting from 64 reverses the turning sense
    // and shifts by a quarter turn; the cast wraps negative results, so an angle of 128 steps
    // gives 192.
    return static_cast<std::uint8_t>(64 - (static_cast<std::uint32_t>(angle) >> 24));
}

int MDB_find_road_lines(MDB_map_type* map, const MDB_road_query_type* query, MDB_line_work_type* work,
                        std::uint32_t line_types, MDB_line_match_type* candidates, int max, int* count)
{
    (void)work;
    (void)line_types;
    if (count) *count = 0;
    if (!map || !query || !candidates || max <= 0 || !count) return MDB_BAD_DATA;
    // At most four candidates are returned, however large the caller's array is.
    max = std::min(max, 4);
    const RoadPosQueryState_t saved{map->query.box, map->query.level};
    MDB_select_level(map, 24, 0);
    // A metre is about 107 semicircle units, so the radius is taken in metres. The 64-bit product
    // is capped before it is narrowed.
    const std::uint32_t rmax = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{query->radius} * 107, 0x3FFFFFFF));
    // The search starts at about 400 m and grows fivefold up to the full radius, so dense areas
    // stay cheap. A radius of 3000 gives boxes of 42800, 214000 and finally 321000 units.
    std::uint32_t r = std::min<std::uint32_t>(rmax, 42800);
    const std::int32_t cosine = roadPosCosine(query->pos.lat);
    int st = MDB_NOT_FOUND;
    for (;;) {
        MDB_box_around(&query->pos, static_cast<std::int32_t>(r), cosine, &map->query.box);
        MDB_line_type line;
        // Cleared on every round, so no match from a smaller box survives into the next.
        for (int i = 0; i < max; ++i) candidates[i] = MDB_line_match_type{};
        st = MDB_find_near_lines(map, &query->pos, &line, 0, candidates, max, nullptr);
        if (st == MDB_OK) {
            int n = 0;
            // Compacts the usable matches to the front in place. The box's corners lie farther
            // away than r, so a match there is dropped: a nearer road just outside the box could
            // exist, and the next round decides.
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
    // Reached on every way out of the loop, so the caller's box and level return after a failure
    // as well.
    map->query.box = saved.box;
    MDB_select_level(map, 24, 0);
    map->query.level = saved.level;
    return st;
}

// Overwrites the node and point lists of the work space, which run in parallel. The position is
// filled step by step, so its contents count only when MDB_OK is returned. MDB_NOT_FOUND means
// this candidate does not serve, and MDB_find_road_pos then tries the next.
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
    // The road's nodes in its direction.
    work->points.clear();
    work->nodes.clear();
    MDB_road_walk_type walk;
    MDB_node_type node;
    int st = MDB_road_walk_first_road(slot->map, candidate->net_road, -1, &walk, &node);
    while (st == MDB_OK && work->nodes.size() < kRoadPosMaxNodes) {
        MDB_node_type n;
        MDB_node_query_type q;
        q.id = node.id;
        if (MDB_node_read_core(slot, &n, &q) != MDB_OK) return MDB_BAD_DATA;
        work->nodes.push_back(node.id);
        work->points.push_back(n.pos);
        st = MDB_road_walk_next(slot->map, &walk, &node);
    }
    // MDB_NOT_FOUND is the normal end of the walk; any other failure is passed on.
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    if (work->nodes.size() < 2) return MDB_NOT_FOUND;
    // The stretch between two consecutive nodes nearest to the point.
    const std::int32_t cosine = roadPosCosine(pos->pos.lat);
    std::uint32_t best = 0xFFFFFFFFu;
    std::size_t at = 0;
    MDB_position_type on{0, 0};
    for (std::size_t i = 0; i + 1 < work->points.size(); ++i) {
        MDB_position_type p;
        const std::uint32_t d = MDB_nearest_on_segment(&work->points[i], &work->points[i + 1], &pos->pos, &p, cosine);
        // The strict comparison keeps the earlier stretch on a tie, as when the nearest point is a
        // node shared by two stretches.
        if (d < best) {
            best = d;
            at = i;
            on = p;
        }
    }
    // Replaces the candidate's projection by the nearest point on the straight line between the
    // two nodes; all distances and headings below start from it.
    pos->pos = on;
    std::uint32_t along = 0;
    for (std::size_t i = 0; i < at; ++i) along += roadPosDist(work->points[i], work->points[i + 1]);
    pos->node_a = work->nodes[at];
    pos->node_b = work->nodes[at + 1];
    // Node A's number along the road, counted from 1.
    pos->node_number = static_cast<std::uint16_t>(at + 1);
    pos->dist_a = roadPosDist(on, work->points[at]);
    pos->dist_b = roadPosDist(on, work->points[at + 1]);
    // Measured along straight lines between nodes: after stretches of 1000 and 500, a point 200
    // past node A lies at 1700.
    pos->along = along + pos->dist_a;
    MDB_link_type ab;
    if (int s = MDB_link_between(nullptr, slot, pos->node_a, pos->node_b, -1, &ab)) return s == MDB_NOT_FOUND ? MDB_NOT_FOUND : s;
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
    pos->heading_a = MDB_bearing(&on, &work->points[at]);
    pos->heading_b = MDB_bearing(&on, &work->points[at + 1]);
    if (query->heading_valid) {
        const std::uint8_t dir = MDB_bearing(&work->points[at], &work->points[at + 1]);
        // The heading relative to the direction from A to B, in 256 steps. B stays within 48 steps
        // (67.5 degrees) of that direction, A within 48 steps of its opposite. A heading across
        // the road, such as a difference of 64, clears both, and the candidate fails unless the
        // heading is dropped.
        const std::uint8_t d = static_cast<std::uint8_t>(query->heading - dir);
        if (d < 80 || d > 176) flags &= ~MDB_RPOS_DIR_A;
        if (d > 48 && d < 208) flags &= ~MDB_RPOS_DIR_B;
    }
    // A point almost on a permitted node becomes that node, with the other node set to -1 and its
    // direction removed. Node A is tested first and wins when both are close; a node whose
    // direction is barred does not attract the point.
    if ((flags & MDB_RPOS_DIR_A) && pos->dist_a < kRoadPosOntoNode) {
        flags &= ~MDB_RPOS_DIR_B;
        if (pos->dist_a != 0) flags |= MDB_RPOS_MOVED;
        pos->dist_a = 0;
        pos->node_b = -1;
        pos->pos = work->points[at];
    } else if ((flags & MDB_RPOS_DIR_B) && pos->dist_b < kRoadPosOntoNode) {
        flags &= ~MDB_RPOS_DIR_A;
        if (pos->dist_b != 0) flags |= MDB_RPOS_MOVED;
        pos->dist_b = 0;
        pos->node_a = -1;
        pos->pos = work->points[at + 1];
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
        // A candidate supplied by the caller replaces the search, and neither radius nor preferred
        // road matters then.
        cands[0] = *query->candidate;
        count = 1;
    } else {
        if (int st = MDB_find_road_lines(slot->map, query, work, line_types, cands, 4, &count)) return st;
    }
    if (count >= 2 && query->preferred_road != 0 && query->preferred_road != -1) {
        // The preferred road gains 1070 units, about 10 m: at 3000 it counts as 1930 and passes a
        // road at 2000. The reduced distance is also the one reported in the result.
        for (int i = 0; i < count; ++i)
            if (cands[i].label == query->preferred_road) cands[i].distance = cands[i].distance > 1070 ? cands[i].distance - 1070 : 0;
        std::stable_sort(cands, cands + count,
                         [](const MDB_line_match_type& a, const MDB_line_match_type& b) { return a.distance < b.distance; });
    }
    // The first pass honours the heading for every candidate; only when none fits does the second
    // accept the candidates without it.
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

// Gives the same form as a point moved onto node A in MDB_road_pos_build: node B is -1 and only
// DIR_A is set. Road, class and heading come from the node's first link that has a target; a node
// without one is MDB_BAD_DATA.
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
