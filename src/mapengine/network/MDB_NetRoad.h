#ifndef MDB_NETROAD_H
#define MDB_NETROAD_H
// MDB_NetRoad.h - NET road records decoded: a road's labels with their language numbers and
// direction codes, its label kind value, flags, stored length, per-level line counts and the
// line references of the current level; the distance along a road; the road label in the map
// language and the direction letter of a line label.

#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

struct MDB_ulnk_hdr_type {
    std::int32_t road = -1;          // NET road offset
    std::int32_t labels[4] = {-1, -1, -1, -1};
    std::uint32_t label_values[4] = {};  // the 3-byte value a label may carry
    std::uint8_t languages[4] = {};      // per label: the value of the 2-, 4- or 6-bit group
    std::uint8_t directions[4] = {};     // per label: the 4-bit value
    std::uint8_t label_count = 0;
    std::uint8_t kind = 0xF0;  // the byte stored before the record; 0xF0 none
    std::uint8_t flags = 0;    // the record's flag byte
    // Bit-stream records: the label byte (the index of the last label without its per-label
    // flag, plus 1; 5 when every label has it), the position of the block after the labels, the
    // tail's flag byte, its next-road value, the positions of its node link table and sign
    // table blocks, and its 2-bit value with the position of the data after the tail (positions
    // 0 when absent).
    bool bit_stream = false;
    std::uint8_t label_byte = 0;
    std::uint32_t label_block = 0;
    std::uint8_t tail = 0;
    bool has_next = false;
    std::uint32_t next_road = 0;
    std::uint32_t link_table = 0;
    std::uint32_t sign_table = 0;
    std::uint8_t tail_value = 0;
    std::uint32_t tail_end = 0;
    std::uint32_t length = 0;  // stored length, shifted left by 8
    std::uint8_t levels = 0;
    std::uint16_t level_counts[MDB_LEVELS] = {};
    std::uint16_t pieces = 0;          // line references of the current level
    std::uint16_t piece = 0;           // the current one
    std::uint32_t refs = 0;            // file position of the current level's first reference
    std::uint32_t refs_end = 0;
    // Byte records with flag bit 6: the road's node data after the line references (before the
    // address data): a flag byte (bit 0 node data follow, bits 1-3 the road class, bits 4-6 its
    // level, bit 7 a table byte follows), the first node id (24 bits), the step count (16 bits)
    // and one bit per step (LSB first; set: the step is a routing node); the table byte (bit 0
    // a node link table, bit 1 a sign table, bits 2-3 the kind of the step mark table), then the
    // tables in this order. Positions 0 when absent; link_table and sign_table above are then
    // these tables' positions after their lengths.
    std::uint32_t node_block = 0;   // file position of the flag byte
    std::uint8_t node_flags = 0;
    std::uint32_t first_node = 0;
    std::uint16_t steps = 0;
    std::uint32_t step_bits = 0;    // file position of the step bitmap
    std::uint8_t mark_kind = 0;
    std::uint32_t mark_table = 0;   // kinds 1 and 2 its bytes, kind 3 after its length
    std::uint32_t mark_length = 0;  // kind 3: the length
    // Address data.
    bool has_address = false;
    std::uint32_t address = 0;   // file position of the address block
    std::uint8_t road_byte = 0xF0;  // the per-road byte (label mask 0xF without address data)
    bool side_order = false;
    bool extra_byte = false;
    // Routable-piece iteration (MDB_ULine.h): 1 walks the road from its end; for roads with
    // their own geometry the road's entry in the NET road index table and the geometry piece
    // that covers the road's start (-1 until known).
    std::uint8_t direction = 0;
    std::int32_t geometry = -1;
    std::int32_t start_piece = -1;
};

// Decodes the record of a NET road offset: the bit-stream record when the map has that road
// section, else the byte record. 3 for -1 or (byte records) an offset outside the road
// section; 1 for a record that does not fit its section or (bit-stream records) lies beyond it.
int MDB_road_get(MDB_map_type* map, std::int32_t road, MDB_ulnk_hdr_type* rec);

// Up to four line references of the current level from the record's current piece on, as
// object ids (subdivision << 16 | index); *count receives how many.
int MDB_read_line_refs(MDB_map_type* map, MDB_ulnk_hdr_type* rec, std::uint32_t ids[4], int* count);

// Distance along the road to the point nearest a position, and the road's length (the stored
// length on the most detailed level, else the summed length of its lines), in semicircles.
int MDB_road_distance_along(MDB_map_type* map, const MDB_position_type* position, std::int32_t road,
                            std::uint32_t detail, MDB_line_type* line, std::uint32_t* distance, std::uint32_t* length);

// The road's label whose language number is the given one (3 when none).
int MDB_road_label_by_language(MDB_map_type* map, std::int32_t road, std::uint8_t language, std::uint32_t* label);

// The NET road offset of a road segment: entry n (3 bytes each, low 22 bits) of the road
// segment table. 3 past the table or without one.
int MDB_road_of_segment(MDB_map_type* map, std::uint32_t segment, std::int32_t* road);

// Appends a blank and the direction letter of the road label equal to the line's label.
bool MDB_lbl_add_direction(MDB_map_type* map, const MDB_line_type* line, char* text, int size);

#endif
