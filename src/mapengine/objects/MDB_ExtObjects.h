#ifndef MDB_EXTOBJECTS_H
#define MDB_EXTOBJECTS_H
// MDB_ExtObjects.h - extended points, lines and areas of a subdivision: their records in the
// three extended sections of RGN with labels, information blocks, optional fields and trailing
// bytes. Ids of extended objects carry bit 15 in their index word.

#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Extended sections in the order of the RGN header's descriptors.
enum : int { MDB_EXT_SEC_AREAS = 0, MDB_EXT_SEC_LINES = 1, MDB_EXT_SEC_POINTS = 2 };

// Steps over the optional fields and trailing bytes of a record of an extended section at
// *position (absolute). *first_field receives the position of the field of mask bit 0 (-1
// when it is absent).
int MDB_ext_skip_fields(MDB_map_type* map, int section, bool has_fields, std::uint32_t* position,
                        std::int32_t* first_field);

// The extended point of the id (subdivision, index with bit 15); 3 past the section's end or
// when the point fails the running criteria.
int MDB_decode_ext_point(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info);

// The extended line or area of the shape's id, walking the section from the cursor.
int MDB_decode_ext_shape(MDB_map_type* map, MDB_shape_type* shape, std::uint32_t detail, MDB_obj_info_type* info,
                         bool is_area);

// True once the subdivision's extended section of that kind has been walked to its end.
bool MDB_ext_at_end(const MDB_map_type* map, int section);

#endif
