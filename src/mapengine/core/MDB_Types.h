#ifndef MDB_TYPES_H
#define MDB_TYPES_H
// MDB_Types.h - the engine's shared records: status codes, positions and boxes, the per-map
// record with its subfile parts and query state, and the object records the decoders fill.
//
// Units: positions are signed 32-bit semicircles (2^31 = 180 degrees); subfiles store 24-bit
// map units, kept here shifted left by 8.

#include "mapengine/core/MDB_Files.h"
#include "mapengine/core/MDB_LabelPart.h"

#include <cstdint>
#include <map>
#include <vector>

// Status codes of every engine operation.
enum : int {
    MDB_OK = 0,
    MDB_BAD_DATA = 1,      // bad or absent data, a header that does not match, a failed read
    MDB_NO_ROOM = 2,       // the caller's work space is too small; a shape with no point
    MDB_NOT_FOUND = 3,     // not found, or the end of an iteration
    MDB_STOPPED = 4,       // a progress callback answered false
    MDB_NO_START_ROAD = 5, // route calculation only
    MDB_NO_END_ROAD = 6,
    MDB_NO_ROUTE = 7,
    MDB_ROUTE_NO_ROOM = 8,
};

constexpr int MDB_LEVELS = 9;  // levels 0 (most detailed) to 8

struct MDB_position_type {
    std::int32_t lat;
    std::int32_t lon;
};

// A box may wrap: its longitude range runs eastwards from west to east.
struct MDB_box_type {
    std::int32_t north;
    std::int32_t east;
    std::int32_t south;
    std::int32_t west;
};

// Overview section of one object kind in TRE: where its records are and how many.
struct MDB_overview_type {
    std::uint32_t offset = 0;
    std::uint16_t count = 0;
    std::uint16_t rec_size = 0;
};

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

// Extended-offset fields of a subdivision: offsets in the extended sections and, for the extra
// precision, in the RGN extra-data area.
enum MDB_ext_field : int {
    MDB_EXT_AREAS = 0,
    MDB_EXT_LINES = 1,
    MDB_EXT_POINTS = 2,
    MDB_XP_EXT_AREAS = 3,
    MDB_XP_EXT_LINES = 4,
    MDB_XP_EXT_POINTS = 5,
    MDB_XP_AREAS = 6,
    MDB_XP_LINES = 7,
    MDB_XP_POINTS = 8,
    MDB_EXT_FIELDS = 9,
};

// The loaded subdivision.
struct MDB_subdiv_type {
    std::uint16_t number = 0;  // 0: none loaded
    std::uint8_t level = 0;
    std::uint8_t bits = 0;      // the level's resolution
    std::uint8_t ext_bits = 0;  // extra-precision bit count e (most detailed level only)
    std::uint32_t rgn_offset = 0;  // relative to the RGN data section
    std::uint16_t rgn_length = 0;
    std::uint8_t kinds = 0;  // 0x01 points, 0x02 indexed points, 0x04 lines, 0x08 areas, 0x10 road refs
    MDB_position_type centre{0, 0};
    MDB_box_type box{0, 0, 0, 0};
    std::uint32_t half_width = 0;   // shifted to semicircles
    std::uint32_t half_height = 0;
    bool last_child = false;
    std::uint16_t first_child = 0;
    bool ext_loaded = false;
    std::uint32_t ext_offset[MDB_EXT_FIELDS] = {};
    std::uint32_t ext_length[MDB_EXT_FIELDS] = {};
    std::uint32_t class_mask = 0;
};

struct MDB_tre_info_type {
    MDB_file_ptr file;
    std::uint32_t subdiv_offset = 0;
    std::uint16_t total_subdivs = 0;
    std::uint16_t hidden_mask = 0xFFFF;  // bit L: level L hidden or absent
    std::uint16_t first_subdiv[MDB_LEVELS] = {};
    std::uint8_t coord_bits[MDB_LEVELS] = {};
    std::uint8_t select_bits[MDB_LEVELS] = {};
    std::uint8_t lowest_level = 8;
    std::uint8_t highest_level = 0;
    // Extended-offset section: one record per subdivision from ext_first on, plus a closing one.
    std::uint16_t ext_rec_size = 0;
    std::uint16_t ext_count = 0;
    std::uint16_t ext_first = 0;
    std::uint32_t ext_offset = 0;
    std::uint32_t ext_flags = 0;
    std::uint32_t flags = 0;
    MDB_overview_type overview[3];      // lines, areas, points
    MDB_overview_type ext_overview[3];  // lines, areas, points
    std::uint8_t class_room[3] = {};    // lines, areas, points
    MDB_subdiv_type subdiv;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
    bool date_rule = false;  // the creation-date rule of the map summary holds
};

// A parsed canonical Huffman table (the table bytes and the positions of its parts).
struct MDB_huff_table_type {
    std::vector<std::uint8_t> bytes;
    std::uint8_t k = 0;       // bits of the direct lookup table
    std::uint8_t e = 0;       // longest code
    std::uint8_t e_bytes = 0;
    std::uint8_t f = 0;       // code records
    std::uint8_t w = 0;       // symbol width in bits
    std::uint8_t w_bytes = 0;
    std::uint8_t g = 0;       // width of a record's symbol index
    std::uint8_t rec_size = 0;
    std::uint8_t lookup_size = 0;
    bool packed = false;
    std::uint32_t records = 0;
    std::uint32_t lookup = 0;
    std::uint32_t symbols = 0;
    std::uint32_t symbol_count = 0;  // symbols the table really holds
    bool loaded = false;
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
    std::vector<std::uint8_t> scratch; // bytes of the table-coded stream being decoded
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
    MDB_addr_group_type group;  // grouped address points
};

// A section descriptor of the LBL header.
struct MDB_lbl_section_type {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint16_t rec_size = 0;
    std::int32_t count = 0;  // length / record size, 0 when unknown
    std::uint32_t word = 0;
};

enum MDB_lbl_section : int {
    MDB_LBL_COUNTRIES, MDB_LBL_REGIONS, MDB_LBL_CITIES, MDB_LBL_POINT_INDEX, MDB_LBL_POINT_PROPS,
    MDB_LBL_POINT_TYPES, MDB_LBL_POSTAL_CODES, MDB_LBL_HIGHWAYS, MDB_LBL_EXITS, MDB_LBL_HIGHWAY_DATA,
    MDB_LBL_MARINE, MDB_LBL_TEXT_ENTITIES, MDB_LBL_PREFECTURES, MDB_LBL_JP_CITIES, MDB_LBL_HOUSING_AREAS,
    MDB_LBL_MULTILINGUAL, MDB_LBL_WORD_TABLE, MDB_LBL_NUMBER_PREFIXES, MDB_LBL_NUMBER_SUFFIXES,
    MDB_LBL_SECTIONS,
};

struct MDB_lbl_info_type {
    MDB_file_ptr file;
    std::uint32_t label_offset = 0;
    std::uint32_t label_length = 0;
    std::uint8_t label_shift = 0;
    std::uint8_t encoding = 0;
    std::uint16_t code_page = 0;
    std::uint8_t flags = 0;  // bits 0/1 cities, 2 regions, 3 countries
    MDB_lbl_section_type section[MDB_LBL_SECTIONS];
    std::uint8_t point_props_shift = 0;
    std::uint16_t sort_id[2] = {};
    std::uint32_t sort_words[4] = {};
    std::uint32_t word_c0 = 0;
    std::uint32_t tide_words[3] = {};
    std::uint8_t text_entity_bytes[2] = {};
    std::uint32_t postal_suffix[3] = {};
    std::vector<std::uint8_t> work[2];  // the label reader's working buffers
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
};

// A section of NET: offset, length, shift or record size, count.
struct MDB_net_section_type {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint8_t shift = 0;
    std::uint16_t rec_size = 0;
    std::uint32_t count = 0;
};

struct MDB_net_info_type {
    MDB_file_ptr file;
    MDB_file_ptr file2;  // a second read position on the same subfile
    // Header fields (MDB_Headers.cpp has their layout).
    MDB_net_section_type roads;      // road records
    MDB_net_section_type segments;   // road segments
    MDB_net_section_type sorted;     // sorted roads, or the bit-sized table when that is empty
    bool sorted_in_bits = false;
    MDB_net_section_type bit_roads;  // road records of the bit-stream format
    MDB_net_section_type road_index; // road index of the road geometry
    std::uint8_t shift_value = 0;
    std::uint32_t spare_word = 0;    // kept as read
    std::uint32_t flags = 1;         // NET flag word; its bits 5-13 add to the road flags
    std::uint32_t road_flags = 0;
    std::uint32_t road_index_key = 0;  // low 3 bits: the key width of the road index
    std::uint8_t level_index[MDB_LEVELS] = {};
    std::vector<std::uint8_t> work;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
};

struct MDB_nod_info_type {
    MDB_file_ptr file;
    MDB_file_ptr file2;
    // Header fields (MDB_Headers.cpp has their layout).
    std::uint32_t classic_offset = 0;  // node groups of the classic format
    std::uint32_t classic_length = 0;
    std::uint32_t flags = 0;  // bits 3-4 extra data per link, 5-7 link length shift, 8 left-hand
                              // traffic, 10-12 extra node precision, 13 shift sign, 14 alternative classes
    std::uint8_t group_shift = 0;  // of classic groups, routing records and record table values
    std::uint8_t node_shift = 0;   // a node's position in its section is its id shifted by this
    std::uint16_t classic_road_size = 0;  // a road-table entry of a classic group
    std::uint32_t spare_words[2] = {};     // kept as read; no reader uses them
    std::uint32_t boundary_offset = 0;     // boundary-node table
    std::uint32_t boundary_length = 0;
    std::uint16_t boundary_rec_size = 0;
    std::uint8_t boundary2_level = 0;  // low 3 bits: the lowest level that uses the second table
    std::uint32_t boundary2_offset = 0;
    std::uint32_t boundary2_length = 0;
    std::uint32_t node_offset = 0;  // node section; a length of 0: the classic format
    std::uint32_t node_length = 0;
    std::uint16_t class_run_size = 0;  // bytes of one class run of a routing record
    std::uint32_t record_table_offset = 0;
    std::uint32_t record_table_length = 0;
    std::uint16_t record_table_step = 0;   // bytes between two entries
    std::uint32_t record_table_flags = 0;  // bits 0-1: an entry's byte width minus 1
    // Caches of the routing record and node readers.
    std::uint32_t index_cache[16] = {};
    bool index_cache_stale = false;
    std::int32_t class_cache[8] = {};
    bool class_cache_stale = false;
    std::int32_t record_cache[36] = {};
    bool record_cache_stale = false;
    MDB_huff_table_type geometry_table;
    std::vector<std::uint8_t> work;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
};

// --- elevation data (DEM subfile)
// One DEM level: a grid of samples cut into tiles, read from its level record. An entry size of
// 0 marks an absent level. Widths and heights of the file are kept in their low 16 bits.
struct MDB_dem_level_type {
    std::uint16_t entry_flags = 0;
    std::uint16_t entry_size = 0;
    std::uint16_t tolerance = 0;
    std::int16_t max_elev = 0;
    std::int16_t min_elev = 0;
    std::uint16_t tile_width = 0;
    std::uint16_t tile_height = 0;
    std::uint16_t last_row_height = 0;  // tiles of the last tile row
    std::uint16_t last_col_width = 0;   // tiles of the last tile column
    std::uint32_t tile_cols = 0;
    std::uint32_t tile_rows = 0;
    std::uint32_t table_pos = 0;  // file position of the tile table
    std::uint32_t data_pos = 0;   // file position the tiles' data offsets are added to
    std::int32_t lat_step = 0;
    std::int32_t lon_step = 0;
    MDB_box_type box{0, 0, 0, 0};  // reaches one step beyond the last sample row and column
};

struct MDB_dem_coder_type;  // the tile decoder's state, carved from the caller's work space

constexpr std::uint8_t MDB_DEM_NO_LEVEL = 9;
constexpr std::uint16_t MDB_DEM_NO_ROW = 0xFFFF;
constexpr std::int32_t MDB_DEM_NO_TILE = INT32_MIN;

struct MDB_dem_info_type {
    MDB_file_ptr file;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
    std::uint8_t in_metres = 1;  // 0: elevations are in feet
    std::int32_t file_end = 0;
    MDB_dem_level_type levels[MDB_LEVELS];
    // Tile state of the selected level. The pointers lead into the work space the caller gave
    // MDB_dem_tile_table; it must stay valid while the level is selected.
    std::uint8_t flat = 0;
    std::uint8_t special = 0;  // special-value byte of the current tile
    std::uint8_t cur_level = MDB_DEM_NO_LEVEL;
    std::uint16_t cur_row = MDB_DEM_NO_ROW;
    std::int16_t base = 0;  // base elevation of the current tile
    std::int32_t cur_tile = MDB_DEM_NO_TILE;
    MDB_dem_coder_type* coder = nullptr;
    std::uint16_t* prev_row = nullptr;
    std::uint16_t* row = nullptr;  // the current row
    const std::uint8_t* table = nullptr;  // the tile table in memory, or null: read from the file
};
// --- end elevation data

// Type criteria of one object kind: mode 1 lists the wanted types, 0 the excluded ones; each
// type maps to a mask of subtypes (bit s for subtype s & 31). An empty map wants everything.
struct MDB_criteria_type {
    std::uint32_t mode = 0;
    std::map<std::uint16_t, std::uint32_t> types;
};

typedef bool (*MDB_progress_fn)(std::uint32_t, std::uint32_t, void*);

struct MDB_query_type {
    std::uint8_t level = 0;
    std::uint16_t cursor[MDB_LEVELS] = {};
    MDB_criteria_type* criteria = nullptr;  // the running search's criteria
    MDB_criteria_type kind_criteria[3];     // points, lines, areas
    MDB_box_type box{0, 0, 0, 0};
    MDB_box_type secondary{0, 0, 0, 0};
    std::uint32_t object[3] = {};  // search states (object ids): points, lines, areas
    std::uint32_t classes = 0;     // wanted object classes, 0 = no class filter
    MDB_progress_fn progress = nullptr;
    void* progress_data = nullptr;
};

// A class entry of a type list: one per (type, class) pair.
struct MDB_class_entry_type {
    std::uint16_t type;
    std::uint8_t cls;
    std::uint32_t mask;
};

struct MDB_type_filter_type {
    std::uint16_t capacity = 0;
    std::uint16_t count = 0;
    std::uint16_t class_count = 0;
    std::uint16_t class_capacity = 0;
    std::uint8_t level = 0xFF;
    std::vector<std::uint16_t> types;
    std::vector<std::uint32_t> masks;
    std::vector<MDB_class_entry_type> classes;
};

// The per-map record, one per opened map, passed first to every engine call on that map.
// Copying it with = shares the file objects; MDB_copy_map_rec gives the copy its own.
struct MDB_map_type {
    char name[11] = {};
    char sort_name[11] = {};
    MDB_map_location location;
    std::uint32_t map_id = 0;  // 0 while closed
    MDB_box_type box{0, 0, 0, 0};
    MDB_tre_info_type tre;
    MDB_rgn_info_type rgn;
    MDB_lbl_info_type lbl;
    MDB_net_info_type net;
    MDB_nod_info_type nod;
    MDB_file_ptr srt_file;  // the sort table's file; the loaded table follows in the sort part
    MDB_dem_info_type dem;
    MDB_query_type query;
    MDB_type_filter_type filter[3];  // areas, lines, points

    // --- Fields of the label, sort-table, place-table and nearest-feature readers go below.
    MDB_label_part_type labels;  // label, sort-table and place-table readers
};

#endif
