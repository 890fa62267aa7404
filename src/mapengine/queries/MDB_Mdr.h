#ifndef MDB_MDR_H
#define MDB_MDR_H
// MDB_Mdr.h - a product's search index (the MDR subfile): the context a product opens once, its
// header of 38 section descriptors, the map list, the compressed-name table and the name of any
// record by kind; and the readers of the index's record kinds into their in-memory forms.
//
// Every section is checked against the file when the index opens (a section that does not lie
// inside the file makes the open fail), so counts taken from the header never size or index
// anything outside the file. Records are read through a section cursor bounded by their section.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <vector>

constexpr int MDB_MDR_SECTIONS = 38;

// How a section descriptor is laid out in the header.
enum MDB_mdr_form : std::uint8_t {
    MDB_MDR_STANDARD = 0,  // offset, length, record size (16), flags: 14 bytes
    MDB_MDR_SHORT = 1,     // offset, length, a third word: 12 bytes
    MDB_MDR_TEXT = 2,      // offset, length, format byte: 9 bytes
    MDB_MDR_LONG = 3,      // standard and two more words: 22 bytes
};

// One section as the header describes it. Fields a descriptor form does not have stay 0.
struct MDB_mdr_sec_type {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint16_t rec_size = 0;
    std::uint32_t flags = 0;
    std::uint32_t count = 0;   // length / record size; 0 with record size 0
    std::uint32_t word3 = 0;   // short form: third word
    std::uint32_t extra[2] = {};  // long form
    std::uint8_t format = 0;   // text form: 0 plain strings, 1 compressed
};

// The names from a map's own label data, which the map product library serves (it opens the
// record's map). Null: such names are not available (status 1).
typedef int (*MDB_mdr_label_fn)(void* user, std::uint32_t map_number, std::uint32_t label_offset, char* buffer,
                                int length, std::uint32_t format_flags);
// The maps of the product by map number, which the map product library opens for the address
// search and closes after it. Null: the maps are not available (status 1).
typedef int (*MDB_mdr_map_open_fn)(void* user, std::uint32_t map_number, MDB_map_type** map);
typedef void (*MDB_mdr_map_close_fn)(void* user, MDB_map_type* map);
// The progress and cancel callback of the longer searches; 0 stops the search (status 4).
typedef std::uint8_t (*MDB_mdr_progress_fn)(int a, int b, void* user);

// The primary sort codes of every byte of the index's sort table, read once when the index
// opens: name comparisons look them up instead of reading the table letter by letter. Not
// ready for tables with contractions, 2-byte characters or a backward primary level, which
// keep the table's own comparison.
struct MDB_mdr_fold_type {
    bool ready = false;
    std::int8_t count[256] = {};   // codes of the byte; -1: its entry cannot be read
    std::uint8_t length[256] = {};  // its count in a sort length
    std::uint16_t codes[256][8] = {};
};

struct MDB_mdr_type {
    char name[11] = {};
    char srt_name[11] = {};
    MDB_map_location location;
    MDB_file_ptr file;
    std::uint32_t file_size = 0;
    std::int16_t hdr_length = 0;
    std::uint16_t sort_id = 0;
    std::uint16_t sort_version = 0;
    MDB_mdr_sec_type sec[MDB_MDR_SECTIONS + 1];  // 1-based; sec[0] unused
    std::uint8_t map_width = 0;   // bytes of a map number
    std::uint8_t name_width = 0;  // bytes of a name offset into section 15
    MDB_srt_type srt;
    MDB_mdr_fold_type fold;
    std::vector<std::uint8_t> sec16;  // the compressed-name table, once loaded
    MDB_huff_table_type sec16_table;  // checked when loaded
    MDB_mdr_label_fn label_fn = nullptr;
    void* label_user = nullptr;
    MDB_mdr_map_open_fn map_open = nullptr;
    MDB_mdr_map_close_fn map_close = nullptr;
    void* map_user = nullptr;
    MDB_mdr_progress_fn progress = nullptr;
    void* progress_user = nullptr;
    std::uint8_t ui_language = 0;  // the user interface's language code
};

const MDB_srt_type* MDB_mdr_srt(const MDB_mdr_type* mdr);
// MDB_srt_strncmp at the primary level (highest level 0) and MDB_lbl_bytelen over the index's
// sort table, with the same results, through the codes read when the index opened.
signed char MDB_mdr_strncmp(const MDB_mdr_type* mdr, const char* a, const char* b, int n);
int MDB_mdr_bytelen(const MDB_mdr_type* mdr, const char* s);
// Reads the codes of every byte of the open sort table (clears the table when it cannot serve).
void MDB_mdr_fold_load(MDB_mdr_type* mdr);

// Clears every field but the location and the file handles.
void MDB_mdr_init(MDB_mdr_type* mdr);
// Opens "<name>.MDR" through the location and, with a sort-table name, "<srt_name>.SRT".
int MDB_mdr_open(MDB_mdr_type* mdr, const char* name, const char* srt_name, const MDB_map_location& location);
void MDB_mdr_close(MDB_mdr_type* mdr);
void MDB_mdr_set_progress(MDB_mdr_type* mdr, MDB_mdr_progress_fn fn, void* user);
void MDB_mdr_set_label_source(MDB_mdr_type* mdr, MDB_mdr_label_fn fn, void* user);
void MDB_mdr_set_map_source(MDB_mdr_type* mdr, MDB_mdr_map_open_fn open, MDB_mdr_map_close_fn close, void* user);
// Reads section 16 into the context and checks it as a Huffman table: 0 (also when empty), 1.
int MDB_mdr_load_sec16(MDB_mdr_type* mdr);
// Calls the progress callback; false when it asks to stop.
bool MDB_mdr_progress(MDB_mdr_type* mdr);

int MDB_mdr_get_map_id(MDB_mdr_type* mdr, std::uint32_t map_number, std::uint32_t* id);
int MDB_mdr_find_map(MDB_mdr_type* mdr, std::uint32_t id, std::int32_t* map_number);

// Bytes to hold value (1 for 0); 1 as status when more than 4 would be needed (never for 32 bits).
int MDB_byte_width(std::uint64_t value, std::uint8_t* width);
// Bits to number count values: 0 for 0, 1 for 1, else the bit length of count - 1.
std::uint8_t MDB_bit_width(std::uint32_t count);

// Name kinds of MDB_mdr_get_name.
enum MDB_mdr_name_kind : int {
    MDB_MDR_NAME_POI = 0,
    MDB_MDR_NAME_CITY = 1,
    MDB_MDR_NAME_STREET = 2,
    MDB_MDR_NAME_POSTAL = 3,
    MDB_MDR_NAME_WORD3 = 4,
    MDB_MDR_NAME_WORD3B = 5,
    MDB_MDR_NAME_OFFSET = 6,
    MDB_MDR_NAME_LABEL = 7,
    MDB_MDR_NAME_STREET_START = 8,
    MDB_MDR_NAME_REGION_ENTRY = 9,
    MDB_MDR_NAME_COUNTRY_ENTRY = 10,
    MDB_MDR_NAME_ADDRESS = 16,
};
// Street name options of MDB_mdr_get_name.
enum : std::uint32_t {
    MDB_MDR_FMT_FROM_START = 0x2,      // kind 8: the name from its name start on
    MDB_MDR_FMT_BEFORE_SEP = 0x20000,  // the part before the separator (extended by the name start)
};

// The display text of a record of the given kind. record points to: kind 0 the 1-based point
// number (std::uint32_t); 1 an MDB_mdr_city_type; 2 and 8 an MDB_mdr_street_type; 3 an
// MDB_mdr_postal_type; 4 and 5 three words, the third a name offset; 6 a name offset; 7 two
// words, map number and label offset; 9 an MDB_mdr_region_entry_type; 10 an
// MDB_mdr_country_entry_type; 16 four words (map, group offset, entry, name offset).
// 0, 1 bad data or a kind without a name source, 3 no name.
int MDB_mdr_get_name(MDB_mdr_type* mdr, const void* record, int kind, char* buffer, int length,
                     std::uint32_t format_flags);
// A name from section 15 at a name offset.
int MDB_mdr_read_name(MDB_mdr_type* mdr, std::uint32_t offset, char* buffer, int length, std::uint32_t format_flags);

// --- records

struct MDB_mdr_city_type {
    std::uint32_t map = 0;
    std::uint32_t primary_rec = 0;
    std::uint32_t city_index = 0;
    std::uint32_t label = 0;
    std::uint32_t place_ref = 0;
    std::uint32_t name = 0xFFFFFFFF;
    std::uint32_t first_street = 0;
    std::uint32_t street_bits = 0;
    std::uint32_t place_entry = 0;
    std::uint8_t index_flag = 0;
    std::uint8_t language = 0;
    std::uint8_t primary = 1;
    std::uint8_t listed = 1;
};

struct MDB_mdr_street_type {
    std::uint32_t map = 0;
    std::uint32_t label = 0;
    std::uint32_t name = 0xFFFFFFFF;
    std::uint8_t name_start = 0;
    std::uint32_t trail_bits = 0;
    std::uint32_t trail_value = 0;
    std::uint8_t trail_flag = 0;
    std::uint32_t ref = 0;
    std::uint8_t ref_flags = 0;
};

struct MDB_mdr_poi_type {
    std::uint32_t map = 0;
    std::uint32_t object = 0;
    std::uint32_t label = 0;
    std::uint32_t place = 0;
    std::uint32_t name = 0xFFFFFFFF;
    std::uint8_t language = 0;
    std::uint8_t primary = 1;
    std::uint8_t listed = 1;
};

// An entry of the region or the country list (sections 28 and 29): the same fields, a country
// entry having the first region besides.
struct MDB_mdr_area_entry_type {
    std::uint32_t ref = 0;  // the region's (section 23) or country's (section 24) reference
    std::uint32_t name = 0xFFFFFFFF;
    std::uint32_t first_street = 0;
    std::uint32_t first_city = 0;
    std::uint32_t first_region = 0;  // countries only
    std::uint32_t address_ref = 0;
    std::uint32_t extra = 0;
    std::uint32_t primary_entry = 0;
    std::uint16_t extra_word = 0;
    std::uint16_t language = 0;
    std::uint8_t primary = 1;
    std::uint8_t listed = 1;
};
using MDB_mdr_region_entry_type = MDB_mdr_area_entry_type;
using MDB_mdr_country_entry_type = MDB_mdr_area_entry_type;

struct MDB_mdr_place_rec_type {
    std::uint32_t map = 0;
    std::uint16_t index = 0;
    std::uint16_t parent = 0;
    std::uint32_t text = 0;
};

struct MDB_mdr_postal_type {
    std::uint32_t map = 0;
    std::uint32_t id = 0;
    std::uint32_t name = 0xFFFFFFFF;
};

// A small index record: the first byte and the value after it.
struct MDB_mdr_table_rec_type {
    std::uint8_t first = 0;
    std::uint32_t value = 0;
};

int MDB_mdr_get_city(MDB_mdr_type* mdr, MDB_mdr_city_type* out, std::uint32_t n);
int MDB_mdr_get_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n);
int MDB_mdr_get_city_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n);
int MDB_mdr_get_region_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n);
int MDB_mdr_get_country_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n);
int MDB_mdr_get_street_bits(MDB_mdr_type* mdr, std::uint32_t* value, std::uint32_t list_offset, unsigned bits,
                            std::uint32_t entry);
int MDB_mdr_get_poi(MDB_mdr_type* mdr, MDB_mdr_poi_type* out, std::uint32_t n);
int MDB_mdr_get_poi_alt_name(MDB_mdr_type* mdr, MDB_mdr_poi_type* out, std::uint32_t n);
int MDB_mdr_get_region_entry(MDB_mdr_type* mdr, MDB_mdr_region_entry_type* out, std::uint32_t n);
int MDB_mdr_get_country_entry(MDB_mdr_type* mdr, MDB_mdr_country_entry_type* out, std::uint32_t n);
int MDB_mdr_get_region(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n);
int MDB_mdr_get_country(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n);
int MDB_mdr_get_region_ref(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n);
int MDB_mdr_get_country_ref(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n);
int MDB_mdr_get_country_city(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* value);
int MDB_mdr_get_country_region(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* value);
int MDB_mdr_get_region_city(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* value);
int MDB_read_table_rec(MDB_mdr_type* mdr, MDB_mdr_table_rec_type* out, std::uint32_t n);
int MDB_mdr_read_type_rec(MDB_mdr_type* mdr, MDB_mdr_table_rec_type* out, std::uint32_t n);
int MDB_mdr_get_postal_code(MDB_mdr_type* mdr, MDB_mdr_postal_type* out, std::uint32_t n);
// Section 8 (streets) and 12 (points) name indexes: the stored prefix (terminated) and the
// first record of its run.
int MDB_mdr_get_name_index(MDB_mdr_type* mdr, int section, std::uint32_t n, char* prefix, int length,
                           std::uint32_t* first);
// Section 18: the subtype key and the first record of its run in section 19; section 19: a
// point reference.
int MDB_mdr_get_subtype_key(MDB_mdr_type* mdr, std::uint32_t n, std::uint16_t* key, std::uint32_t* first);
int MDB_mdr_get_subtype_point(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* ref);

// Object id of a 3-byte object reference: subdivision * 65536 + index.
std::uint32_t MDB_obj_id_from_ref3(const std::uint8_t* ref);

#endif
