#ifndef MDB_RGNRECORDS_H
#define MDB_RGNRECORDS_H
// MDB_RgnRecords.h - the RGN part of the per-map record: the header fields, the section
// cursors of the loaded subdivision, the Huffman tables of the table-coded streams and the
// address point group being read.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_HuffTable.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>
#include <vector>

// Cursor over one object section of the loaded subdivision.
struct MDB_cursor_type {
    std::uint32_t start = 0;
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    std::uint16_t index = 1;  // 1-based index of the next object
};

// Section cursors, in this order.
enum MDB_section_kind : int {
    MDB_SEC_POINTS = 0,
    MDB_SEC_INDEXED = 1,
    MDB_SEC_LINES = 2,
    MDB_SEC_AREAS = 3,
    MDB_SEC_EXT_AREAS = 4,
    MDB_SEC_EXT_LINES = 5,
    MDB_SEC_EXT_POINTS = 6,
    MDB_SECTIONS = 7,
};

// The address point group being read: set up by MDB_addr_group_first for a block of grouped
// address points and carried on by MDB_addr_group_next, member by member.
struct MDB_addr_group_type {
    std::uint32_t value = 0;       // group value: road line index (low 12 bits), number width (bits 17-18)
    std::int32_t lat = 0;          // position of the member last delivered
    std::int32_t lon = 0;
    std::uint32_t type_pos = 0;    // the next member's type byte
    std::uint32_t run_pos = 0;     // where the type bytes start; 0 once the last member is read
    std::uint32_t bits_used = 0;   // sign-scheme and difference bits read after the type bytes
    std::uint32_t field_pos = 0;   // the next member's field record
    std::uint32_t count = 0;       // members of the block
    std::uint32_t end = 0;         // where the block ends
    std::int16_t lon_sign = 0;     // fixed sign of the differences: -1, +1, or 0 for a sign bit each
    std::int16_t lat_sign = 0;
    std::uint16_t number = 0;      // group number of the member last delivered
    // Where the extended point walk found the block: its subdivision (0 none), the position of
    // its record in the extended-point section, the index of its first member and of the
    // member last delivered.
    std::uint16_t subdivision = 0;
    std::uint32_t record = 0;
    std::uint16_t first_index = 0;
    std::uint16_t last_index = 0;
};

struct MDB_rgn_info_type {
    MDB_file_ptr file;
    MDB_bits_type coord_stream;  // the bits of the coordinate stream being decoded (MDB_Coords.h)
    std::uint32_t data_offset = 0;
    std::uint32_t data_size = 0;
    std::uint32_t ext[3][7] = {};  // extended areas, lines, points: offset, length, -, trailer code, field mask, size codes
    std::uint32_t table_offset = 0;  // Huffman table section
    std::uint32_t table_length = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> huff_cache[4];
    std::uint8_t huff_stale[4] = {};
    std::uint32_t extra_area = 0;
    std::uint32_t extra_unused = 0;
    std::uint32_t refine_form = 0;
    std::uint16_t cursor_subdiv = 0;  // the subdivision whose cursors are set up
    MDB_cursor_type cursor[MDB_SECTIONS];
    std::uint16_t road_start = 0;
    std::uint16_t road_length = 0;
    MDB_cursor_type xp_cursor[6];  // ext areas, ext lines, ext points, areas, lines, points
    MDB_huff_table_type stream_table;  // table-coded streams of extended lines and areas
    MDB_huff_table_type address_table; // address readers of the intersection search
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
    MDB_addr_group_type group;  // grouped address points
};

#endif
