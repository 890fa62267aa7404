#ifndef MDB_EXTPOINT_H
#define MDB_EXTPOINT_H
// MDB_ExtPoint.h - what a point carries beyond type, position and name: the extended
// information of a point (address line, city, postal code, phone, exit data and further
// blocks) gathered from the LBL point-properties records and the RGN address records. The
// address point groups are read by MDB_AddrGroup.h.

#include "mapengine/objects/MDB_AddrGroup.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_Section.h"

#include <cstdint>

// --- extended point information

// Kinds of points by type.
enum : std::uint8_t {
    MDB_XPI_SERVICES = 0,  // types 0x29 to 0x31
    MDB_XPI_EXITS = 1,     // 0x20 to 0x27
    MDB_XPI_KIND2 = 2,     // 0x16 to 0x1B
    MDB_XPI_TIDE = 3,      // 0x1D
    MDB_XPI_KIND4 = 4,     // 0x12
    MDB_XPI_OTHER = 5,
};

constexpr int MDB_XPI_TEXT = 151;
constexpr int MDB_XPI_NUMBER = 51;

// What a point carries beyond its type, position and name. Offsets and indexes are -1 when
// absent.
struct MDB_ext_point_info_type {
    std::int32_t properties = -1;  // point-properties record number
    std::int32_t name = -1;        // name label offset (22 bits)
    std::int32_t city = -1;        // LBL city table index (1-based)
    std::int32_t postal_code = -1; // LBL postal-code table index
    std::int32_t street = -1;      // street label offset (22 bits)
    char text[MDB_XPI_TEXT] = {};  // the address line: house number, street, unit
    char number[MDB_XPI_NUMBER] = {};  // the phone number
    std::uint8_t number_length = 0;
    std::uint8_t unit_length = 0;
    std::uint8_t street_length = 0;
    std::uint8_t kind = MDB_XPI_OTHER;
    std::uint8_t exit_flag = 0;
    std::int32_t exit_label = -1;
    std::int32_t highway = -1;
    std::int32_t exit_facility = -1;
    // Block A: its packed length, where its data start, its 3-bit values and its 24-bit value.
    std::uint16_t a_length = 0;
    std::uint32_t a_start = 0;
    std::uint32_t a_values = 0;
    std::int32_t a_value = -1;
    // Block B: two pairs of a 16-bit and an 8-bit value, a 32-bit value, its flag byte and
    // two more bytes.
    std::uint16_t b_value1 = 0;
    std::uint8_t b_byte1 = 0;
    std::uint16_t b_value2 = 0;
    std::uint8_t b_byte2 = 0;
    std::uint32_t b_value = 0;
    std::uint8_t b_flags = 0;
    std::uint8_t b_bytes[2] = {};
    // Extra positions: low 4 bits the count, bit 4 a label with each; where the first is.
    std::uint8_t entries = 0;
    std::uint32_t entries_at = 0;
};

// Fills the extended information of an address point tied to a road (a member of a group
// block) from the road's address data; the queries layer gives it (MDB_AddrPoint.h).
using MDB_road_address_fn = int (*)(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                                    std::uint32_t mode);

// The extended information of a point (its type, label, info, group value, group number and
// subdivision are used); mode goes to label reading. Address points tied to a road are passed
// to road_address (3 without one). 3 when the point has no properties record (or its road chain
// ends), 2 when the address line does not fit or no line record can be had, 1 for bad data.
// MDB_get_ext_point_info (MDB_AddrPoint.h) is this with the road address data.
int MDB_ext_point_info_with(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                            std::uint32_t mode, MDB_road_address_fn road_address);

// Appends text at the end of buffer; false when the whole does not fit.
bool MDB_xpi_append(char* buffer, int capacity, const char* text);
// The text of a label into buffer (empty for no label); mode goes to label reading.
int MDB_xpi_label_text(MDB_map_type* map, std::uint32_t label, char* buffer, int capacity, std::uint32_t mode);

// A number-or-label field: a 22-bit label offset whose text is the field, or packed digits
// (two symbols of "0123456789-?" per 7-bit value, the last byte with bit 7 set), trailing
// dashes removed. The byte form and the form of a least-significant-bit-first stream.
int MDB_read_number_field(MDB_section_type* rd, MDB_map_type* map, char* buffer, int capacity);
int MDB_read_number_bits(MDB_bits_type* rd, MDB_map_type* map, char* buffer, int capacity);

// Cuts a number text (number, dash, designator digit, unit text; "--" for a dash) at its unit
// marker and writes the unit (designator and unit text) into unit; a designator character
// other than '0' to '7' drops the unit. 1 for missing arguments, 2 when the unit does not fit.
int MDB_split_unit(char* text, char* unit, int capacity);

// A coded phone-like number: a plain label, or a prefix record, a suffix record and decimal
// digits.
int MDB_read_coded_number(MDB_map_type* map, MDB_bits_type* rd, char* buffer, int capacity);

// The road reference of an address point tied to a road (a member of a group block): its
// house number (an offset from the start of the node's range, or a label), a second label,
// which of the road's names the address belongs to, the road record count to follow, its phone
// text and the side of the road.
struct MDB_addr_ref_type {
    std::uint8_t number_is_label = 1;
    std::uint32_t number = 0;
    std::int32_t second_label = -1;
    std::uint8_t name_index = 0;
    std::uint8_t follow = 0;  // road records to follow from the road's record
    char phone[MDB_XPI_NUMBER] = {};
    std::uint8_t second_side = 0;
};

// Reads the road reference of a grouped address point (its info, group value and label).
int MDB_read_addr_ref(MDB_map_type* map, const MDB_point_type* point, MDB_addr_ref_type* ref);

// Extra positions of a point with their labels.
struct MDB_ext_entry_iter_type {
    const MDB_ext_point_info_type* info = nullptr;
    std::uint32_t next = 0;  // LBL position of the next entry
    std::uint32_t left = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::uint8_t flag = 0;
    std::uint32_t label = 0;  // 22 bits, 0 none
    std::uint8_t label_kind = 0;
};

// 0 with the next entry, 3 when none is left, 1 for missing arguments or a failed read.
int MDB_ext_entry_first(MDB_map_type* map, MDB_ext_entry_iter_type* iter);
int MDB_ext_entry_next(MDB_map_type* map, MDB_ext_entry_iter_type* iter);

#endif
