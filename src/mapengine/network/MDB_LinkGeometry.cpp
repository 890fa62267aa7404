// MDB_LinkGeometry.cpp - the stretch of a road's geometry that a link covers.

#include "mapengine/network/MDB_LinkGeometry.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_ULine.h"

#include <algorithm>
#include <limits>

namespace {

// Restores the map's query rectangle and level when the walk is done.
struct LinkGeometryKeep_t {
    MDB_map_type* m;
    MDB_box_type box;
    int level;
    // Runs on every return after the keeper is built, so a failed read restores the map too. The
    // saved level is written last, so that it replaces the one the select call leaves.
    ~LinkGeometryKeep_t()
    {
        m->query.box = box;
        MDB_select_level(m, 24, 0);
        m->query.level = static_cast<std::uint8_t>(level);
    }
};

} // namespace

int MDB_link_geometry_points(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::int32_t road,
                             std::vector<MDB_link_point_type>* out, std::uint8_t* level)
{
    if (!map || !line || !out) return MDB_BAD_DATA;
    out->clear();
    if (level) *level = 0;
    if (road == -1) return MDB_NOT_FOUND;
    // Has to be built before the level is selected, or it would save the walk's level instead of
    // the caller's.
    LinkGeometryKeep_t keep{map, map->query.box, map->query.level};
    MDB_select_level(map, 24, 0);
    if (level) *level = static_cast<std::uint8_t>(map->query.level & 15);
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;
    rec.direction = 0;
    // One walk over the road's points: the along-road distance of each.
    std::uint64_t along = 0;
    std::int16_t piece = 0;
    int st = MDB_uline_first(map, &rec, line, detail);
    for (; st == MDB_OK; st = MDB_uline_next(map, &rec, line, detail), ++piece) {
        // The piece number is stored in 16 bits; stopping here keeps the increment from passing
        // 32767.
        if (piece == std::numeric_limits<std::int16_t>::max()) return MDB_BAD_DATA;
        const auto& pts = line->shape.points;
        // Point indexes must fit 16 bits as well, but a longer piece is cut after 32767 points
        // rather than refused.
        for (std::size_t k = 0; k < pts.size() && k < 0x7FFF; ++k) {
            MDB_position_type p = pts[k];
            // Rounds an odd latitude down to even (101 to 100, -3 to -4) before measuring, so the
            // distances agree with the positions stored.
            if (detail & MDB_DETAIL_FLAG_BITS) p.lat &= ~1;
            // The previous point may belong to the piece before, so a gap between two pieces
            // counts towards the distance.
            if (!out->empty()) along += MDB_point_dist(&out->back().pos, &p);
            out->push_back({along, piece, static_cast<std::int16_t>(k), p});
        }
    }
    // MDB_NOT_FOUND is how the walk ends normally. After another failure the points gathered so
    // far stay in out.
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    return out->empty() ? MDB_NOT_FOUND : MDB_OK;
}

void MDB_link_geometry_match(const std::vector<MDB_link_point_type>& points, const MDB_position_type ends[2],
                             std::size_t* from, std::size_t* to)
{
    std::uint32_t best[2] = {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max()};
    *from = *to = 0;
    for (std::size_t k = 0; k < points.size(); ++k)
        for (int e = 0; e < 2; ++e) {
            const std::uint32_t d = MDB_point_dist(&ends[e], &points[k].pos);
            // The first of equally near points: a road that passes a node twice ends there the
            // first time.
            if (d < best[e]) {
                best[e] = d;
                *(e == 0 ? from : to) = k;
            }
        }
}

int MDB_link_geometry(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::int32_t road,
                      const MDB_position_type ends[2], std::uint8_t link_flags, MDB_link_range_type* out)
{
    if (!map || !line || !out || !ends) return MDB_BAD_DATA;
    *out = MDB_link_range_type{};
    if (road == -1) return MDB_NOT_FOUND;
    // The whole-road flag counts only where the map's line walk does not report its own geometry;
    // otherwise the matched points stand.
    const bool whole = (link_flags & MDB_LINK_GEOM_WHOLE) && !MDB_uline_own_geometry(map);
    std::vector<MDB_link_point_type> points;
    std::uint8_t levelIndex = 0;
    if (int st = MDB_link_geometry_points(map, line, detail, road, &points, &levelIndex)) return st;
    std::size_t a = 0, b = 0;
    MDB_link_geometry_match(points, ends, &a, &b);
    if (whole) {
        // Replaces the matched points with the road's two ends. The points are not empty here,
        // since the call above fails on an empty road, so size() - 1 cannot wrap.
        a = (link_flags & MDB_LINK_GEOM_FORWARD) ? 0 : points.size() - 1;
        b = (link_flags & MDB_LINK_GEOM_FORWARD) ? points.size() - 1 : 0;
    }
    const MDB_link_point_type& from = points[a];
    const MDB_link_point_type& to = points[b];
    out->first_piece = from.piece;
    out->first_point = from.point;
    out->last_piece = to.piece;
    out->last_point = to.point;
    // A link may run against the stored order, so the smaller distance is taken from the larger;
    // the piece and point fields still keep the link's own direction.
    const std::uint64_t length = from.along > to.along ? from.along - to.along : to.along - from.along;
    // Caps the length at 28 bits, the room left beside the 4-bit level index: length 100 on level
    // index 3 packs to 100 * 16 + 3 = 1603.
    const std::uint32_t clamped = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0x0FFFFFFFu));
    out->length_level = clamped << 4 | levelIndex;
    MDB_segment_box(&from.pos, &to.pos, static_cast<std::int32_t>(std::min<std::uint32_t>(clamped, 0x7FFFFFFF)), &out->box);
    return MDB_OK;
}
