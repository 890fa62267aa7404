#ifndef MDB_OBJINFO_H
#define MDB_OBJINFO_H
// MDB_ObjInfo.h - the information blocks that extended points, lines and areas may carry
// (measured values and ranges, codes, light descriptions, label references) and the record
// they decode into. The kind of record follows from the object's class, type and subtype.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Object classes of the kind table.
enum : int {
    MDB_INFO_CLASS_AREA = 2,
    MDB_INFO_CLASS_LINE = 12,
    MDB_INFO_CLASS_POINT = 18,
};

// One flat record; each kind uses the fields its reader names. Kind 0: nothing read yet; 1: no
// information decoded; 13: a range (value to value2); 0xFF: an unused slot of a list.
struct MDB_obj_info_type {
    std::uint8_t kind = 0;
    // Kinds 2, 3, 13: a value with its unit.
    std::uint8_t unit = 0;
    std::int32_t value = 0;
    std::int32_t value2 = 0;
    // Kind 6 (lines 0x41/8).
    std::uint16_t code = 0;
    std::uint8_t style = 0;
    std::uint8_t has_span = 0;
    std::uint8_t has_extra = 0;
    std::uint16_t span = 0;
    std::uint16_t extra = 0;
    // Codes of kinds 4, 5, 6, 7, 8, 9.
    std::uint8_t code1 = 0, code2 = 0, code3 = 0, code4 = 0, code5 = 0, code6 = 0, code7 = 0;
    std::uint8_t flag = 0;
    // Kinds 7 and 8: light values, references (-1 when absent) and RGN positions (-1 when none).
    std::uint32_t value1 = 0;
    std::uint32_t value2u = 0;
    std::uint16_t value3 = 0;  // kind 8 keeps its value here too
    std::int16_t value4 = -1;
    std::int32_t ref1 = -1, ref2 = -1, ref3 = -1;
    std::int32_t sectors = -1;
    std::int32_t extra_pos = -1;
    std::int32_t flashes = -1;
    std::int32_t more = -1;
    // Kinds 10, 11, 12, 14: a number (kind 14: a label reference, or an RGN position | 0x80000000).
    std::uint32_t number = 0;
    // Kind 9: the bytes after the codes.
    std::uint8_t bytes[3] = {};
    std::uint8_t byte_count = 0;
};

// Empties an information record: no kind, no values.
void MDB_obj_info_clear(MDB_obj_info_type* info);

// The kind of record for an object class, engine type and subtype; 1 when no row matches.
int MDB_info_kind(int cls, std::uint16_t type, std::uint8_t subtype);

// Steps over the information block at *position (which moves past the whole block) and, with
// a record, decodes it. A block the kind's reader does not accept gives kind 1.
int MDB_info_read(MDB_map_type* map, int cls, std::uint16_t type, std::uint8_t subtype, std::uint32_t* position,
                  MDB_obj_info_type* info);

#endif
