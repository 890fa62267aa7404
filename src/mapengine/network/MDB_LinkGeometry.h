#ifndef MDB_LINKGEOMETRY_H
#define MDB_LINKGEOMETRY_H
// MDB_LinkGeometry.h - the stretch of a road's drawn geometry that one link covers: where it
// starts and ends among the road's pieces and points, how long it is along the road, and the
// box that holds it.

#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>
#include <vector>

// Link flag byte bits of MDB_link_geometry.
constexpr std::uint8_t MDB_LINK_GEOM_WHOLE = 0x80;    // the link covers its whole road
constexpr std::uint8_t MDB_LINK_GEOM_FORWARD = 0x40;  // ... from the road's start (else from its end)

struct MDB_link_range_type {
    std::int16_t first_piece = -1;  // -1 unknown
    std::int16_t first_point = -1;
    std::int16_t last_piece = -1;
    std::int16_t last_point = -1;
    // The stretch's length along the road (semicircle units) shifted left by 4; the low 4 bits
    // the index of the map level whose geometry was measured.
    std::uint32_t length_level = 0;
    MDB_box_type box{0, 0, 0, 0};  // the two end points, widened by the length
};

// The stretch of road `road` (NET offset) between the link's two nodes `ends[0]` (where it
// leaves) and `ends[1]` (its target), each matched to the nearest point of the road's pieces on
// the most detailed level; `detail` as for the line readers. With MDB_LINK_GEOM_WHOLE in
// link_flags and a road that lists its lines by reference, the whole road is the stretch,
// counted from its end unless MDB_LINK_GEOM_FORWARD is set. 3 for road -1 or a road without
// pieces, 1 for missing arguments; read failures are passed on. The map's query rectangle and
// level are kept.
int MDB_link_geometry(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::int32_t road,
                      const MDB_position_type ends[2], std::uint8_t link_flags, MDB_link_range_type* out);

// A point of a road's drawn geometry: its along-road distance from the road's first point
// (semicircle units), its piece and its index in the piece.
struct MDB_link_point_type {
    std::uint64_t along = 0;
    std::int16_t piece = -1, point = -1;
    MDB_position_type pos{0, 0};
};

// The points of road `road` (NET offset) on the most detailed level in the road's stored order,
// as MDB_link_geometry walks them; *level (optional) the index of that level. 3 for road -1 or
// a road without points; read failures are passed on. The map's query rectangle and level are
// kept.
int MDB_link_geometry_points(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::int32_t road,
                             std::vector<MDB_link_point_type>* out, std::uint8_t* level = nullptr);
// The points nearest to the link's two nodes ends[0] and ends[1] (the first of equally near
// ones), as indexes into points (not empty).
void MDB_link_geometry_match(const std::vector<MDB_link_point_type>& points, const MDB_position_type ends[2],
                             std::size_t* from, std::size_t* to);

#endif
