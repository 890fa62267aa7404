#ifndef MDB_SEARCH_H
#define MDB_SEARCH_H
// MDB_Search.h - get-first / get-next searches over the points, lines and areas of the current
// level inside the query rectangle, and the reads of one object by its id.
//
// Each kind keeps its search state in the query state: an object id whose high 16 bits are the
// subdivision being read, bit 15 the extended pass, bit 13 (lines) the road-line phase and the
// low 12 bits the index of the object read last (0: move to the next subdivision).

#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

int MDB_point_first(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info);
int MDB_point_next(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info);
int MDB_point_get(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info);

int MDB_line_first(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info);
int MDB_line_next(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info);
int MDB_line_get(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info);

int MDB_area_first(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info);
int MDB_area_next(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info);
int MDB_area_get(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info);

#endif
