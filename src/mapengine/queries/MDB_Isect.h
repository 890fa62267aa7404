#ifndef MDB_ISECT_H
#define MDB_ISECT_H
// MDB_Isect.h - where two streets meet: the roads of both names in each map the two streets
// share, walked piece by piece for the points both roads hold, each meeting with its place,
// postal code and a 4-bit score (lower is better); one meeting per point, in score order.
//
// Score bits: 0 the second road's name is not the second street's label (or that street's
// name-equal flag is clear); 1 the same for the first road; 2 not the place asked for; 3 not
// the postal code asked for.

#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/queries/MDB_MdrSearch.h"

#include <cstdint>

struct MDB_isect_road_type {
    std::uint8_t compass = 0xFF;  // MDB_compass_dir code of the road at the meeting; 10 no direction
    std::uint8_t label_index = 0xFF;
    std::uint8_t piece = 0xFF;
    std::uint32_t label = 0xFFFFFFFF;
    std::uint32_t road = 0xFFFFFFFF;
};

struct MDB_isect_hit_type {
    MDB_isect_road_type first, second;
    std::int32_t city = -1;
    std::uint16_t region = 0xFFFF, country = 0xFFFF;
    std::int32_t postal = -1;
    std::int32_t lat = -1, lon = -1;  // semicircles
    std::uint8_t extra_list = 0xFF;
    std::uint8_t second_side = 0xFF;
    std::uint8_t score = 0xFF;  // 0xFF: a free slot
};

struct MDB_isect_criteria_type {
    std::uint32_t first_label = 0, second_label = 0;
    std::int32_t place = -1;
    std::uint8_t place_kind = 0;
    std::int32_t postal = -1;
    std::uint8_t flags = 0;  // bit 0 first street's name-equal flag, bit 1 the second's
};

struct MDB_mdr_iinfo_type {
    std::uint32_t reserved = 0;
    std::uint32_t map = 0;  // 0: an empty slot
    MDB_isect_hit_type hit;
};

// Whether city (an id of the map's own city table) lies in the place: kind 1 the same city,
// 2 a city of region place, 3 of country place. A city of 0 or -1 never does.
bool MDB_place_test(MDB_map_type* map, std::int32_t city, std::int32_t place, std::uint8_t kind);
// Whether one of the road's number nodes lies in the criteria's place and postal code (yes when
// they name neither). A road without address data has none.
bool MDB_road_has_place(MDB_map_type* map, const MDB_ulnk_hdr_type* road, const MDB_isect_criteria_type* criteria);
// Sets the per-map record's progress callback (null: none).
void MDB_set_map_progress(MDB_map_type* map, MDB_progress_fn fn, void* user);

// True when the segments cross properly (not at a shared end point); *at the crossing point,
// rounded to a multiple of 256.
bool MDB_segments_cross(const MDB_position_type a[2], const MDB_position_type b[2], MDB_position_type* at);

// The meetings of the two streets in one map, best first, at most count. 0, 3 without a
// road-name table, 4 stopped, 1 bad data.
int MDB_isect_find(MDB_map_type* map, const MDB_isect_criteria_type* criteria, MDB_line_type* line,
                   std::uint32_t detail, MDB_isect_hit_type* meetings, std::uint32_t count);

// Over the candidate streets of both streets (MDB_mdr_find_streets): each pair in the same map,
// the map opened through the index's map source. place and postal as for MDB_mdr_addr_search.
int MDB_mdr_isect_search(MDB_mdr_type* mdr, const MDB_mdr_cand_street_type* first, std::uint32_t first_count,
                         const MDB_mdr_cand_street_type* second, std::uint32_t second_count, std::int32_t place,
                         std::uint8_t place_kind, std::int32_t postal, MDB_line_type* line, std::uint32_t detail,
                         MDB_mdr_iinfo_type* results, std::uint16_t capacity, MDB_isect_hit_type* meetings,
                         std::uint16_t meeting_capacity);

#endif
