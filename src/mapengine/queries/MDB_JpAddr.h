#ifndef MDB_JPADDR_H
#define MDB_JPADDR_H
// MDB_JpAddr.h - the Japanese address tables of LBL: prefectures, their cities and the cities'
// housing areas, with display and search names, and the name searches over them.
//
// Record numbers are 1-based. Label offsets are handed out in two fields: the low 16 bits and
// bits 16-21.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// A prefecture or a city with the range of its children (cities of a prefecture, housing areas
// of a city).
struct MDB_jpn_place_type {
    std::uint16_t display_lo = 0;
    std::uint16_t display_hi = 0;
    std::uint16_t search_lo = 0;
    std::uint16_t search_hi = 0;
    std::uint32_t first_child = 0;
    std::uint32_t last_child = 0;
};

struct MDB_jpn_harea_type {
    std::uint16_t display_lo = 0;
    std::uint16_t display_hi = 0;
    std::uint16_t search_lo = 0;
    std::uint16_t search_hi = 0;
    std::int32_t lat = 0;  // semicircles
    std::int32_t lon = 0;
};

// 1 for missing arguments, a record size of 0 (below 12 for housing areas), a child field wider
// than 4 bytes or records too small for it, a sharing reference outside the table; 3 for an
// empty table or a number of 0, 0xFFFFFFFF or beyond the table.
int MDB_jpn_pref_get(MDB_map_type* map, std::uint32_t number, MDB_jpn_place_type* pref);
int MDB_jpn_city_get(MDB_map_type* map, std::uint32_t number, MDB_jpn_place_type* city);
int MDB_jpn_harea_get(MDB_map_type* map, std::uint32_t number, MDB_jpn_harea_type* area);

// State of a name search. The caller sets the text buffer (or none), the mode and, for cities
// and housing areas, the parent's number; each hit leaves its number in current and its display
// name in the text.
struct MDB_jpn_search_type {
    char* text = nullptr;
    std::int32_t size = 0;
    int key_sort_length = 0;  // as MDB_lbl_bytelen gives it
    std::uint32_t mode = 0;   // bit 3: wrap around at the end
    std::uint32_t parent = 0; // the prefecture of a city search, the city of a housing-area search
    std::uint32_t first = 0;  // the parent's children
    std::uint32_t last = 0;
    std::uint32_t current = 0;
    std::uint32_t display = 0;  // display label offset of current
};

constexpr std::uint32_t MDB_JPN_WRAP = 0x8;

// The first prefecture whose search name starts with the key (all sort levels); 3 when none.
int MDB_jpn_pref_first(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws);
// Without a key the following prefecture; with one the following prefecture whose search name
// matches the current one's over the key's sort length.
int MDB_jpn_pref_next(MDB_map_type* map, MDB_jpn_search_type* ws);
// Positions on the parent's first child whose search name does not sort before the key, kept
// inside the parent's children; 3 when the parent has none.
int MDB_jpn_city_first(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws);
int MDB_jpn_city_next(MDB_map_type* map, MDB_jpn_search_type* ws);
int MDB_jpn_harea_first(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws);
int MDB_jpn_harea_next(MDB_map_type* map, MDB_jpn_search_type* ws);

#endif
