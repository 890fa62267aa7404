#ifndef MDB_ADDRSEARCH_H
#define MDB_ADDRSEARCH_H
// MDB_AddrSearch.h - the parts of the address search that rank house numbers: the hits and
// their scores (lower is better), the place match of a side, keeping the best hits of a street
// and merging them into the results of all candidate streets; and the entries of a map's
// road-name table.
//
// Score bits: 0-23 the distance in number units (0 inside the range with the right parity, 1
// inside with the wrong one, the gap to the nearer bound outside, 0xFFFFFF without numbers);
// 24 a format that differs only in its lowest variant bit (codes 5 to 10); 25 not the exact
// street; 26 another format (also part of the no-numbers value 0x4FFFFFF); 27 an inexact
// number; 28 not the place asked for; 29 not the postal code asked for, or none asked for.

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/queries/MDB_HouseNum.h"
#include "mapengine/queries/MDB_MdrSearch.h"

#include <cstdint>

constexpr std::uint32_t MDB_ADDR_NO_SCORE = 0x3FFFFFFF;
enum : std::uint32_t {
    MDB_ADDR_NEAR_FORMAT = 0x1000000,
    MDB_ADDR_NOT_EXACT_STREET = 0x2000000,
    MDB_ADDR_OTHER_FORMAT = 0x4000000,
    MDB_ADDR_INEXACT = 0x8000000,
    MDB_ADDR_OTHER_PLACE = 0x10000000,
    MDB_ADDR_OTHER_POSTAL = 0x20000000,
};

struct MDB_addr_hit_type {
    std::int32_t nearest = -1;
    std::uint32_t label = 0;
    std::int32_t city = -1;
    std::uint16_t region = 0;
    std::uint16_t country = 0;
    std::int32_t extra_city[7] = {-1, -1, -1, -1, -1, -1, -1};  // kind in bits 30-31, id below
    std::int32_t postal = -1;
    std::int32_t lat = 0, lon = 0;
    std::int32_t first = 0, second = 0;  // range bounds in stream order
    std::uint32_t road = 0;
    std::uint32_t distance = 0;
    std::uint16_t node = 0;
    std::uint8_t label_index = 0;
    std::uint8_t range_index = 0;
    std::uint8_t side = 0;
    std::uint8_t parity = 0;  // 0 none, 1 even, 2 odd, 3 all
    std::uint8_t format = 0;
    std::uint32_t score = MDB_ADDR_NO_SCORE;
    // 1 when the position is the house's own address point (MDB_AddrHouse.h), 0 on the road.
    std::uint8_t at_house = 0;
};

struct MDB_addr_criteria_type {
    const char* text = nullptr;
    std::uint32_t label = 0;
    std::int32_t place = -1;
    std::uint8_t place_kind = 0;  // 1 city, 2 region, 3 country
    std::int32_t postal = -1;
    std::uint8_t exact_street = 0;
};

struct MDB_addr_query_type {
    const MDB_addr_criteria_type* criteria = nullptr;
    MDB_hnum_type candidates[4];
    std::uint8_t count = 0;
    std::uint8_t road_exact = 0;  // the road being walked carries the exact street
};

struct MDB_mdr_ainfo_type {
    std::uint32_t reserved = 0;
    std::uint32_t map = 0;  // 0: an empty slot
    MDB_addr_hit_type hit;
    std::uint32_t reserved2 = 0;
};

// Parses the criteria's text into the query's candidates.
void MDB_addr_query_init(MDB_addr_query_type* query, const MDB_addr_criteria_type* criteria);
// Scores a side against the query; sets the side's nearest number and score and returns it.
std::uint32_t MDB_addr_score_side(const MDB_addr_query_type* query, MDB_addr_hit_type* side);
// Whether the side lies in the criteria's place; *extra the matching extra city's index or -1.
bool MDB_addr_place_match(const MDB_addr_criteria_type* criteria, const MDB_addr_hit_type* side, int* extra);
// Keeps the hit among the count best (sorted by score) of pass 0 (exact numbers only) or 1.
// True when it was inserted.
bool MDB_addr_insert_hit(MDB_addr_hit_type* hits, std::uint32_t count, const MDB_addr_hit_type& hit, int pass);
// Merges a street's hits (in score order) into the results of the search so far.
void MDB_mdr_addr_merge(MDB_mdr_ainfo_type* results, std::uint32_t capacity, const MDB_addr_hit_type* hits,
                        std::uint32_t count, std::uint32_t map);
// Entry n (0-based) of the map's road-name table: the road reference and the label index. A
// table of the NET header's alternative block has its record size in bits and is addressed in
// bits. 0, 1 for n past the table or a failed read, 3 for a map without the table.
int MDB_addr_road_name_entry(MDB_map_type* map, std::uint32_t n, std::uint32_t* road, std::uint8_t* label_index);

// The entries [first, first + count) of the road-name table whose roads carry the street's
// name (label offset of the map) in search form; with full, in full form too. 0, 3 without a
// table.
int MDB_addr_road_range(MDB_map_type* map, std::uint32_t label, bool full, std::int32_t* first, std::int32_t* count);
// The road (NET road offset) and its matching name's label of table entry n.
int MDB_addr_road_of_entry(MDB_map_type* map, std::uint32_t n, MDB_ulnk_hdr_type* rec, std::uint32_t* label,
                           std::uint8_t* label_index);

// The roads of a street in one map (by the road-name table) whose house numbers come nearest
// the criteria's: up to count hits in score order, each placed on its road (latitude and
// longitude in semicircles, distance along its number node), then at its house where the map
// has an address point for it (the distance along the node stays). line is the work space of the
// road's pieces, read with detail. full_compare: roads must also have the street's full name.
// 0, 3 for a map without a road-name table, 1 for bad data.
int MDB_addr_match_street(MDB_map_type* map, const MDB_addr_criteria_type* criteria, MDB_addr_hit_type* hits,
                          std::uint32_t count, bool full_compare, MDB_line_type* line, std::uint32_t detail);

// The address search over candidate streets (MDB_mdr_find_streets): each candidate's map is
// opened through the index's map source, the street matched there, the map closed and the hits
// merged into results (capacity slots, map 0 marks the end). place: a city record (kind 1), a
// region entry (2) or a country entry (3) of the index, -1 or kind 0 none; postal: a postal-code
// record of the index, -1 none. hits: work space of hit_capacity. 0, 1, 3 (a map without a
// road-name table), 4 (stopped by the progress callback), or the map source's status.
int MDB_mdr_addr_search(MDB_mdr_type* mdr, const MDB_mdr_cand_street_type* candidates, std::uint32_t count,
                        const char* text, std::int32_t place, std::uint8_t place_kind, std::int32_t postal,
                        MDB_mdr_ainfo_type* results, std::uint16_t capacity, MDB_line_type* line, std::uint32_t detail,
                        MDB_addr_hit_type* hits, std::uint16_t hit_capacity, bool full_compare);

#endif
