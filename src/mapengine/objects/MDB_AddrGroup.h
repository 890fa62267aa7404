#ifndef MDB_ADDRGROUP_H
#define MDB_ADDRGROUP_H
// MDB_AddrGroup.h - the address point groups of the extended-point section (blocks of address
// points coded together) and the field records of address records they share.

#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// --- field records of address records and grouped address points

// The head of an address-record field: a field code gives the byte length of the field's
// body, a value and its width; value bit 0 tells that the text lies right here in RGN, bit 1
// that a number follows in the rest of the value (completed by further bytes when it is
// narrower than the group's number width).
struct MDB_field_header_type {
    std::uint32_t length = 0;
    std::uint32_t value = 0;       // the value bits, completed
    std::uint32_t width = 0;       // their count
    bool at_position = false;
    bool has_number = false;
    std::uint32_t number = 0;      // the value above its two flags
    std::uint32_t number_bits = 0;
    std::uint64_t end = 0;         // byte position where the field ends
};

// Width of the numbers of a group's members: bits 17 and 18 of its flags.
std::uint32_t MDB_group_number_width(std::uint32_t flags);

// Reads a field head at a byte boundary.
int MDB_read_field_header(MDB_bits_type* rd, std::uint32_t flags, MDB_field_header_type* header);

// Reads a field: its number (when wanted and present) and its label (0x80000000 plus the RGN
// position of a text stored in the field, else a 22-bit label offset); the reader then stands
// at the field's end.
int MDB_read_field_text(MDB_bits_type* rd, std::uint32_t flags, std::uint16_t* number, std::uint32_t* label);

// The first member of an address point group. The point holds the block's decoded position
// and, in its index word, the wanted member; the extended-point cursor's index is the index of
// the block's first member. Returns 0 without reading anything when the wanted member lies
// beyond the block (the group state's run position stays 0), else 0 with the first member in
// the point: its type, subtype, label, info (its field record), group value and group number.
// 1 for a malformed block.
int MDB_addr_group_first(MDB_map_type* map, MDB_point_type* point, std::uint32_t data_position);

// The member after the one delivered last. 1 when none is left or the block is malformed.
int MDB_addr_group_next(MDB_map_type* map, MDB_point_type* point);

#endif
