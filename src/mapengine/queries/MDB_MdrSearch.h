#ifndef MDB_MDRSEARCH_H
#define MDB_MDRSEARCH_H
// MDB_MdrSearch.h - the name searches of a search index: place references of cities and points,
// the name-prefix index, postal-code runs; the country and region walks; and the get-first /
// get-next searches of cities, points of interest, postal codes and streets with their match
// modes, place filters and type filters.
//
// Names compare in the index's sort order at the primary level (letters without their case or
// accents), so that "vad" finds "Vaduz".

#include "mapengine/reading/MDB_Section.h"
#include "mapengine/queries/MDB_Mdr.h"

#include <cstdint>

// --- place references

int MDB_mdr_country_by_index(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t country_index,
                             std::uint32_t* country_ref);
int MDB_mdr_region_by_index(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t region_index,
                            std::uint32_t* region_ref, std::uint32_t* country_ref);
// value: a point's place field (through_city false) or a city record number (true). The
// references are section-15 name offsets (read with name kind 6) when the index keeps names.
int MDB_mdr_decode_place_ref(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t value, std::uint32_t* city_ref,
                             std::uint32_t* region_ref, std::uint32_t* country_ref, bool through_city);
int MDB_mdr_place_via_city(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t city_value, std::uint32_t* city_ref,
                           std::uint32_t* region_ref, std::uint32_t* country_ref, bool through_city);
// The run of per-map references (section 24, or 23 for regions) of a country or region entry:
// first record and count. 1 for an empty run.
int MDB_mdr_country_ref_run(MDB_mdr_type* mdr, std::uint32_t entry, std::uint32_t* first, std::uint32_t* count);
int MDB_mdr_region_ref_run(MDB_mdr_type* mdr, std::uint32_t entry, std::uint32_t* first, std::uint32_t* count);
// Binary search by map number over records [first, first + count) of a section by kind: 1
// cities (the city's index in its map; *flag its index flag), 9 region references, 10 country
// references (the index), 3 postal codes (the postal-code id). A miss gives -1 with status 0.
int MDB_mdr_find_map_ref(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t first, std::uint32_t count,
                         std::int32_t* value, int kind, std::uint8_t* flag);
// The text of a decoded reference: name kind 6 when the index keeps names, else the label of
// the map (kind 7).
int MDB_mdr_ref_text(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t ref, char* buffer, int length);

// --- name-prefix index (section 17)

struct MDB_mdr_prefix_type {
    std::uint32_t position = 0;  // file offset of the first record
    std::uint16_t flags = 0;
    std::uint16_t word2 = 0;
    std::uint32_t count = 0;
    std::uint32_t targets = 0;  // the target list's record count
    std::uint32_t length = 0;   // bytes of records
    std::uint8_t rec_size = 0;
    std::uint8_t prefix_len = 0;
    std::uint8_t target_width = 0;
};

// A variable-length number: 1 to 4 bytes, the first byte's lowest set bit (0, 1, 2, none) gives
// the length.
int MDB_mdr_read_vlen(MDB_section_type* cur, std::uint32_t* value);
int MDB_mdr_prefix_open(MDB_mdr_type* mdr, unsigned block, std::uint32_t targets, MDB_mdr_prefix_type* out);
// Record n (1-based): prefix (prefix_len bytes and a terminator) and target record number.
int MDB_mdr_prefix_get(MDB_mdr_type* mdr, const MDB_mdr_prefix_type* block, std::uint32_t n, char* prefix,
                       std::uint32_t* target);
// The run of targets whose names start as the text does, over min(prefix length, text length)
// characters: first target (1-based) and count; count 0 when none.
int MDB_mdr_prefix_range(MDB_mdr_type* mdr, const MDB_mdr_prefix_type* block, std::uint32_t* first,
                         std::uint32_t* count, const char* text);

// The same inside the run [run_first, run_last] of one place in a list of streets by place: the
// block's records whose targets lie in the run, the first of them at the run's start. 3 when
// the block has no records for the place.
int MDB_mdr_prefix_place_range(MDB_mdr_type* mdr, const MDB_mdr_prefix_type* block, std::uint32_t run_first,
                               std::uint32_t run_last, std::uint32_t* first, std::uint32_t* count, const char* text);

// --- postal codes

int MDB_mdr_postal_range(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* first, std::uint32_t* count);

// --- place blocks

// The block of a place in a list sorted by place: its entry's first record there, up to just
// before the first record of the next primary entry that has one (or to the list's end).
// Country entries (section 29) over the regions list (regions set, section 26) or the cities
// list (section 25); region entries (section 28) over the cities list by region (section 27).
// 3 when the entry has no records there, 1 for an entry outside its section.
int MDB_mdr_country_block(MDB_mdr_type* mdr, std::uint32_t entry, bool regions, std::uint32_t* first, std::uint32_t* last);
int MDB_mdr_region_block(MDB_mdr_type* mdr, std::uint32_t entry, std::uint32_t* first, std::uint32_t* last);
// The cities' block of a place entry by kind (MDB_MDR_PLACE_REGION or MDB_MDR_PLACE_COUNTRY);
// 1 for another kind or an index whose entries of that kind give no city lists.
int MDB_mdr_place_block(MDB_mdr_type* mdr, int kind, std::uint32_t entry, std::uint32_t* first, std::uint32_t* last);

// --- country and region walks

struct MDB_mdr_walk_type {
    char* name = nullptr;
    std::uint16_t name_length = 0;
    std::uint32_t flags = 0;  // 0x10000000: only places with streets
    std::uint32_t current = 0;
    std::uint32_t result = 0;  // the entry, or its primary entry
    char* country_name = nullptr;
    std::uint16_t country_name_length = 0;
    std::int32_t country_filter = 0;  // a country entry, 0 or -1 for none
    std::uint32_t position = 0, run_first = 0, run_last = 0;
};

int MDB_mdr_country_first(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws);
int MDB_mdr_country_next(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws);
int MDB_mdr_region_first(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws);
int MDB_mdr_region_next(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws);

// --- name searches

enum : std::uint32_t {
    MDB_MDR_MODE_MASK = 0x3,
    MDB_MDR_MODE_AT = 0,      // at the first name not below the text
    MDB_MDR_MODE_AFTER = 1,   // just after the names that start with the text
    MDB_MDR_MODE_BEFORE = 2,  // just before the first name that starts with the text
    MDB_MDR_MODE_PREFIX = 3,  // names that start with the text only
    MDB_MDR_RUN_END = 0x4,
    MDB_MDR_WRAP = 0x8,
    MDB_MDR_WITH_STREETS = 0x10000000,
    MDB_MDR_ONE_PER_RUN = 0x20000000,
};

// Place kinds of the street search and of the city place-entry filter.
enum : std::uint32_t {
    MDB_MDR_PLACE_NONE = 0,
    MDB_MDR_PLACE_CITY = 1,
    MDB_MDR_PLACE_REGION = 9,
    MDB_MDR_PLACE_COUNTRY = 10,
};

// A point type filter: a group (section 9) and the subtypes wanted (0: all).
struct MDB_mdr_type_filter_type {
    std::uint8_t group = 0;
    std::uint32_t subtypes = 0;
    // working state
    std::uint32_t section = 0;  // 10 or 19
    std::uint32_t run_first = 0, run_end = 0, position = 0, point = 0;
    std::uint8_t subtype = 0;  // of the current record
    std::uint8_t exhausted = 1;
};

// The workspace of the city, point, postal-code and street searches.
struct MDB_mdr_search_type {
    char* name = nullptr;        // receives the found name
    std::uint16_t name_length = 0;
    std::uint32_t flags = 0;     // match mode, MDB_MDR_RUN_END, MDB_MDR_WRAP, ...
    std::uint32_t position = 0;  // current record number - 1
    std::uint32_t record_count = 0;
    std::uint32_t current = 0;   // 1-based record of the searched list (first of the found run)
    std::uint32_t run_count = 0;
    std::uint32_t match_count = 0;
    const std::uint32_t* maps = nullptr;  // map numbers; none: every map
    std::uint32_t map_count = 0;
    // Place: for cities a region or country entry (kind 9 or 10); for streets a city record
    // (kind 1) or a region or country entry.
    std::uint32_t place_kind = 0;
    std::int32_t place = 0;
    // Place filter of cities and points: 0 none; 3 region and country references equal
    // place_region and place_country; 4 country reference equals place_country. Cities: 1, 2 and
    // 5 the country's name equals country_text, with 5 the region's name region_text too.
    // Points: 1 in the city whose record place_region is (its same-city run); 2 and 5 the names
    // of country and region, with 2 also the city's (city_text).
    std::uint8_t filter_mode = 0;
    std::uint32_t place_region = 0, place_country = 0;
    const char* region_text = nullptr;
    const char* country_text = nullptr;
    const char* city_text = nullptr;
    std::uint32_t city_run_first = 0, city_run_last = 0;
    // Point type filters.
    MDB_mdr_type_filter_type* types = nullptr;
    std::uint32_t type_count = 0;
    std::uint8_t type_index = 0;
    // Results.
    MDB_mdr_city_type city;
    MDB_mdr_poi_type poi;
    MDB_mdr_street_type street;
    MDB_mdr_postal_type postal;
    std::uint32_t map = 0;  // map number of the found record
    char* region_name = nullptr;
    std::uint16_t region_name_length = 0;
    char* country_name = nullptr;
    std::uint16_t country_name_length = 0;
    // Internal: the searched list and its range.
    std::uint8_t list = 0;  // section searched: 5, 6, 7, 11, 20, 21, 22; 40 a city's bit list
    std::uint8_t cross = 0; // 25 or 27 when cities are reached through a cross list
    std::uint32_t first = 0, last = 0;  // 1-based, inclusive
    std::uint8_t street_flags = 0;
    // A city's bit-packed street list: its byte offset in section 20, entry width in bits and
    // the region's (section 21) or country's (section 22) street run the entries point into.
    std::uint32_t bit_list = 0;
    std::uint8_t bit_width = 0;
    std::uint8_t bit_target = 0;
    std::uint32_t bit_base = 0;
    char text[256] = {};
    int text_len = 0;  // sort length of the text
};

// A prefix search with room for the name, region and country of each hit (the search state
// points into its own buffers, so it is neither copied nor moved).
struct MDB_mdr_prefix_search_type {
    char name[256] = {};
    char region[128] = {};
    char country[128] = {};
    MDB_mdr_search_type ws;
    MDB_mdr_prefix_search_type()
    {
        ws.name = name;
        ws.name_length = sizeof name;
        ws.region_name = region;
        ws.region_name_length = sizeof region;
        ws.country_name = country;
        ws.country_name_length = sizeof country;
        ws.flags = MDB_MDR_MODE_PREFIX;
    }
    MDB_mdr_prefix_search_type(const MDB_mdr_prefix_search_type&) = delete;
    MDB_mdr_prefix_search_type& operator=(const MDB_mdr_prefix_search_type&) = delete;
};

int MDB_mdr_city_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws, std::uint32_t reuse);
int MDB_mdr_city_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws);
int MDB_mdr_city_names(MDB_mdr_type* mdr, std::uint32_t city, std::uint32_t* first, std::uint32_t* count);
int MDB_mdr_poi_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws, std::uint32_t reuse);
int MDB_mdr_poi_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws);
int MDB_mdr_postal_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws);
int MDB_mdr_postal_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws);
// flags bit 1: the display name is the indexed part of the name (from its name start on).
int MDB_mdr_street_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws, std::uint32_t flags);
int MDB_mdr_street_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws);

// The point types the index holds at a level (sections 4 and 32, laid out as a map's point-type
// overview): type codes (section 32's from 0x100 on), subtype masks, at most capacity. 0, 2 when
// they do not fit, 3 when the index has no section 4, 1 bad data.
int MDB_mdr_list_poi_types(MDB_mdr_type* mdr, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                           std::uint32_t* masks, const MDB_criteria_type* criteria, std::uint8_t level);

// --- candidate streets of the address and intersection searches

struct MDB_mdr_cand_street_type {
    std::uint32_t map = 0;    // map number
    std::uint32_t label = 0;  // low 22 bits of the street record's label reference
    std::uint8_t name_equal = 0;
    std::uint8_t full_compare = 0;
    std::uint8_t full_compare_copy = 0;
};

// The candidate streets of the street a street search found (ws after a successful
// MDB_mdr_street_first or _next): every record of the searched list and place whose name in
// search form equals the found street's, those whose display name equals it first, one per
// map. maps: allowed map numbers (none: all). only_equal: display-name equals only. marking:
// skip records that carry the trailing flag and mark the equal names. 0, 1 bad data, 2 the
// output is full (the candidates written so far stand).
int MDB_mdr_find_streets(MDB_mdr_type* mdr, const MDB_mdr_search_type* ws, const std::uint32_t* maps,
                         std::uint32_t map_count, bool only_equal, bool marking, MDB_mdr_cand_street_type* out,
                         std::uint32_t capacity, std::uint32_t* count);

// The section-7 street that a record of a street list stands for (references followed).
int MDB_mdr_list_street(MDB_mdr_type* mdr, int list, std::uint32_t n, MDB_mdr_street_type* out);

#endif
