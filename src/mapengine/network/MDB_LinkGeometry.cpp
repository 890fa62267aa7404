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
    ~LinkGeometryKeep_t()
    {
        m->query.box = box;
        MDB_select_level(m, 24, 0);
        m->query.level = static_cast<std::uint8_t>(level);
    }
};

struct LinkGeometryPoint_t {
    std::uint32_t dist = std::numeric_limits<std::uint32_t>::max();  // from the node
    std::uint64_t along = 0;
    std::int16_t piece = -1, point = -1;
    MDB_position_type pos{0, 0};
};

} // namespace

int MDB_link_geometry(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::int32_t road,
                      const MDB_position_type ends[2], std::uint8_t link_flags, MDB_link_range_type* out)
{
    if (!map || !line || !out || !ends) return MDB_BAD_DATA;
    *out = MDB_link_range_type{};
    if (road == -1) return MDB_NOT_FOUND;
    LinkGeometryKeep_t keep{map, map->query.box, map->query.level};
    MDB_select_level(map, 24, 0);
    const std::uint8_t levelIndex = static_cast<std::uint8_t>(map->query.level & 15);
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;
    rec.direction = 0;
    const bool whole = (link_flags & MDB_LINK_GEOM_WHOLE) && !MDB_uline_own_geometry(map);
    // One walk over the road's points: the along-road distance of each, the points nearest to
    // the two nodes, the road's first and last points.
    LinkGeometryPoint_t nearest[2], first, last;
    std::uint64_t along = 0;
    MDB_position_type prev{0, 0};
    bool any = false;
    std::int16_t piece = 0;
    int st = MDB_uline_first(map, &rec, line, detail);
    for (; st == MDB_OK; st = MDB_uline_next(map, &rec, line, detail), ++piece) {
        if (piece == std::numeric_limits<std::int16_t>::max()) return MDB_BAD_DATA;
        const auto& pts = line->shape.points;
        for (std::size_t k = 0; k < pts.size() && k < 0x7FFF; ++k) {
            MDB_position_type p = pts[k];
            if (detail & MDB_DETAIL_FLAG_BITS) p.lat &= ~1;
            if (any) along += MDB_point_dist(&prev, &p);
            prev = p;
            LinkGeometryPoint_t here;
            here.along = along;
            here.piece = piece;
            here.point = static_cast<std::int16_t>(k);
            here.pos = p;
            if (!any) first = here;
            last = here;
            any = true;
            for (int e = 0; e < 2; ++e) {
                const std::uint32_t d = MDB_point_dist(&ends[e], &p);
                // The first of equally near points: a road that passes a node twice ends there
                // the first time.
                if (d < nearest[e].dist) {
                    nearest[e] = here;
                    nearest[e].dist = d;
                }
            }
        }
    }
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    if (!any) return MDB_NOT_FOUND;
    LinkGeometryPoint_t from = nearest[0], to = nearest[1];
    if (whole) {
        from = (link_flags & MDB_LINK_GEOM_FORWARD) ? first : last;
        to = (link_flags & MDB_LINK_GEOM_FORWARD) ? last : first;
    }
    out->first_piece = from.piece;
    out->first_point = from.point;
    out->last_piece = to.piece;
    out->last_point = to.point;
    const std::uint64_t length = from.along > to.along ? from.along - to.along : to.along - from.along;
    const std::uint32_t clamped = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0x0FFFFFFFu));
    out->length_level = clamped << 4 | levelIndex;
    MDB_segment_box(&from.pos, &to.pos, static_cast<std::int32_t>(std::min<std::uint32_t>(clamped, 0x7FFFFFFF)), &out->box);
    return MDB_OK;
}
