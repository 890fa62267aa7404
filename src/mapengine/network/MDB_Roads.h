#ifndef MDB_ROADS_H
#define MDB_ROADS_H
// MDB_Roads.h - position helpers of the road readers: the box of a subdivision and the query
// rectangles of a road search around a position.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// The box of subdivision n, loading it when it is not the loaded one.
int MDB_subdivision_box(MDB_map_type* map, std::uint16_t n, MDB_box_type* box);

// Query rectangle: the square of the radius around the position; secondary rectangle: that of
// the inner radius, or the empty box when the inner radius is 0 or less.
void MDB_road_query_boxes(MDB_map_type* map, const MDB_position_type* position, std::int32_t radius,
                          std::int32_t inner_radius);

#endif
