#ifndef MDB_TIDE_H
#define MDB_TIDE_H
// MDB_Tide.h - the tide stations of a marine map: the tide table of the LBL subfile with its
// station records, harmonic constituents, the reference information of tide points and the
// correction lists of full station records. The engine decodes; predictions are made elsewhere.
//
// Station offsets are relative to the tide table; -1 means none. Every read goes through a
// section cursor bounded by the table.

#include "mapengine/objects/MDB_ExtPoint.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

struct MDB_tide_ref_info_type {
    std::int32_t station = -1;     // input
    std::int16_t time_offset = 0;  // minutes
    std::uint16_t value = 0;
    std::uint8_t header_length = 0;  // 3 or 4: bytes before the first constituent
};

struct MDB_tide_constituent_type {
    std::uint32_t amplitude = 0;  // the 12-bit amplitude << 20
    std::uint8_t number = 0;
    std::uint16_t phase = 0;
};

struct MDB_tide_constituent_ws_type {
    MDB_tide_constituent_type constituent;
    std::int32_t position = -1;  // LBL position of the next constituent record, -1 none
};

struct MDB_tide_point_info_type {
    std::int32_t reference = -1;
    std::int16_t hw_time = 0, lw_time = 0;
    std::uint16_t hw_ratio = 100, lw_ratio = 100;
    std::int16_t hw_height = 0, lw_height = 0;
    std::int16_t time_offset = 0;
};

struct MDB_tide_station_type {
    std::int32_t station = -1;  // input
    std::int16_t time_offset = 0;
    std::uint16_t value = 0;      // V
    std::uint16_t flags = 0;      // F
    std::uint32_t pairs[6] = {};  // 12-bit values << 20
    std::uint32_t a[4] = {};
    std::uint32_t b[2] = {};
    std::int32_t reference = -1;
    std::uint8_t l2 = 0, l1 = 0;
    std::uint8_t l1_list = 0, l2_lists = 0;  // offsets relative to the station record
};

// Bytes of a station index stored in a tide point: 1, 2, 3, or 0 above 2^24 bytes of table.
unsigned MDB_tide_index_width(std::uint32_t table_length);

int MDB_tide_read_station(MDB_map_type* map, MDB_tide_ref_info_type* info);
int MDB_tide_const_first(MDB_map_type* map, const MDB_tide_ref_info_type* info, MDB_tide_constituent_ws_type* ws);
int MDB_tide_const_next(MDB_map_type* map, MDB_tide_constituent_ws_type* ws);
int MDB_tide_read_ref_info(MDB_map_type* map, const MDB_ext_point_info_type* point, std::uint16_t type,
                           std::uint8_t subtype, MDB_tide_point_info_type* out);
int MDB_tide_ref_station(MDB_map_type* map, const MDB_ext_point_info_type* point, std::uint16_t type,
                         std::uint8_t subtype, std::uint32_t* reference);
int MDB_tide_read_full_station(MDB_map_type* map, MDB_tide_station_type* station);
int MDB_tide_list_value(MDB_map_type* map, const MDB_tide_station_type* station, std::uint8_t count,
                        std::uint8_t selector, std::int32_t* result, std::uint16_t* scale);
int MDB_tide_index_value(MDB_map_type* map, const MDB_tide_station_type* station, std::uint8_t index,
                         std::int32_t* result, std::uint16_t* scale);
int MDB_tide_packed_sum(MDB_map_type* map, std::uint32_t offset, std::uint8_t count, std::int32_t* result,
                        std::uint16_t* scale);

#endif
