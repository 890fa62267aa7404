#ifndef MDB_OBJECTS_H
#define MDB_OBJECTS_H
// MDB_Objects.h - the loaded subdivision and its standard points, lines and areas: subdivision
// records of TRE, the section cursors over its RGN data, and the object decoders.

#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>


// Detail of line and area reads: low 15 bits 0 no coordinates, 1 the first point, 2 or more
// all points; bit 15 keeps the per-point flag bits of a standard line in the latitudes.
constexpr std::uint32_t MDB_DETAIL_FLAG_BITS = 0x8000;

int MDB_load_subdivision(MDB_map_type* map, std::uint16_t n, bool want_ext);
int MDB_load_ext_offsets(MDB_map_type* map, std::uint16_t n);
int MDB_setup_sections(MDB_map_type* map);
// Refines a line's or area's points by its extra-precision data (a field-number length and the
// stream, at extra_at in RGN's extra area) in the map's refinement form, the coordinates having
// bits bits and the extra precision ext_bits more; the box follows the refined points. The
// stream form refines at most as many points as the low 15 bits of detail count. 0, 1 bad
// data, or MDB_NO_ROOM.
int MDB_refine_shape(MDB_map_type* map, MDB_shape_type* shape, std::uint32_t extra_at, unsigned bits, unsigned ext_bits,
                     std::uint32_t detail);
// Adds the extra-precision corrections of a point: 2e + 2 bits (longitude then latitude, e + 1
// bits each, signed) at bit 'first' of the extra-data bytes at 'at' in RGN. 1 when they lie
// outside the file.
int MDB_apply_point_extra(MDB_map_type* map, MDB_point_type* point, std::uint64_t at, unsigned first, unsigned e);

// Forgets what a decode fills in a point (label, info, optional field, group) and empties info.
void MDB_point_clear_decoded(MDB_point_type* point, MDB_obj_info_type* info);
int MDB_point_decode(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info);
int MDB_line_decode(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info);
int MDB_area_decode(MDB_map_type* map, MDB_area_type* area, MDB_obj_info_type* info, std::uint32_t detail);
int MDB_decode_std_shape(MDB_map_type* map, MDB_cursor_type* cursor, MDB_shape_type* shape, std::uint32_t detail,
                         MDB_cursor_type* xp_cursor);

bool MDB_criteria_test(const MDB_criteria_type* criteria, std::uint16_t type, std::uint8_t subtype);
// Passes when there are no criteria.
bool MDB_criteria_check(const MDB_criteria_type* criteria, std::uint16_t type, std::uint8_t subtype);

// Bits a to b (inclusive, at most 32 of them) of a byte array of length bytes.
int MDB_get_bits(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t a, std::uint32_t b, std::uint32_t* value);
int MDB_bit_length(std::uint32_t value);

#endif
