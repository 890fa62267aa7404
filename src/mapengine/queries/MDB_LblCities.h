#ifndef MDB_LBLCITIES_H
#define MDB_LBLCITIES_H
// MDB_LblCities.h - the country, region and city records of the LBL subfile and the map's own
// city search over them.

#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// An LBL country, region or city record as read.
struct MDB_lbl_place_type {
    std::uint32_t number = 0;  // 1-based
    std::uint8_t kind = 1;     // 1 city, 2 region, 3 country
    std::uint8_t kept = 0;
    std::uint8_t language = 0;
    std::uint8_t variant = 0;  // 0 single, 1 first, 2 middle, 3 last of a run of language variants
    std::int32_t label = -1;   // -1 for a city given by a point
    std::int32_t ref = -1;     // city: point reference (subdivision << 16 | index word); region: country
    std::uint32_t parent = 0;  // city: region number, or country number with bit 14 set; 0 none
};

// 3 for number 0 or beyond the table; 1 for other kinds or a bad city record.
int MDB_lbl_place_get(MDB_map_type* map, MDB_lbl_place_type* place);
// Moves to the first (backward) or last variant of the record's run.
int MDB_lbl_place_walk(MDB_map_type* map, MDB_lbl_place_type* place, bool backward);

// Steps to the next (forward) or previous variant of the record's run: 3 when the record is
// single or already at that end of its run.
int MDB_lbl_place_step(MDB_map_type* map, MDB_lbl_place_type* place, bool forward);
// Replaces the record by the variant of its run in the user interface's language, or by the
// run's first variant when none is.
int MDB_lbl_place_language(MDB_map_type* map, MDB_lbl_place_type* place);
// The point reference and the city, region and country labels of city number city, each in the
// user interface's language and each only where its out-parameter is not null; the region and
// country labels only when the city has them (left as they are otherwise).
int MDB_lbl_city_names(MDB_map_type* map, std::uint32_t city, std::int32_t* point, std::int32_t* city_label,
                       std::int32_t* region_label, std::int32_t* country_label);
// The labels of a city's parent word: bit 14 clear, the low 14 bits name a region (its record
// gives its country); set, a country. Number 0 gives label 0, a number beyond the table -1 and 3.
int MDB_lbl_place_labels(MDB_map_type* map, std::uint32_t place, std::int32_t* country_label,
                         std::int32_t* region_label);
// The region and country numbers of city number city (region 0 for a city under a country).
int MDB_map_city_region(MDB_map_type* map, std::uint32_t city, std::uint16_t* region, std::uint16_t* country);

// The place references of a city of the map's own city table.
struct MDB_point_addr_refs_type {
    std::uint32_t city = 0;      // city number (input)
    std::int32_t point = -1;     // object id of the city's point; -1 when the city has its own label
    std::int32_t city_label = -1;
    std::int32_t region_label = 0;
    std::int32_t country_label = 0;
};
// Fills the references; with extended set the labels are those of the user interface's
// language. A city without a label takes its point's.
int MDB_point_addr_refs(MDB_map_type* map, MDB_point_addr_refs_type* refs, bool extended);

// The index (0 to 31) of the lowest set bit of word (0 for 0).
int MDB_lowest_bit(std::uint32_t word);

// The map's own city search over the city table of LBL.
struct MDB_city_search_type {
    char key[151] = {};
    int key_sort_length = 0;  // as MDB_lbl_bytelen gives it
    std::uint32_t mode = 3;   // bits 0-1 match mode, bit 2 end of a run, bits 3-5 == 1: wrap around
    std::uint16_t found = 0;  // city number
    std::uint16_t matches = 0;
    std::uint8_t caller_flag = 0;
    std::uint16_t region_first = 0;
    std::uint16_t region_count = 0;  // 0xFFFF: the single region region_first
    std::int32_t country = -1;       // -1: no place filter
    std::int32_t range_first = 0;    // 0-based range of cities searched
    std::int32_t range_last = -1;
    std::int32_t current = -1;       // 0-based
    int compare_length = 0;          // sort codes compared by the binary search
    MDB_point_type point;
    char name[152] = {};
};

// key may be null (no name condition); country and region -1 when not given. *match_count
// receives the number of matching cities of the last binary search.
int MDB_city_first(MDB_map_type* map, const char* key, bool sorted_table, std::int32_t country, std::int32_t region,
                   MDB_city_search_type* ws, int* match_count);
int MDB_city_next(MDB_map_type* map, MDB_city_search_type* ws);

#endif
