#ifndef MDB_ADDRPOS_H
#define MDB_ADDRPOS_H
// MDB_AddrPos.h - a place on a road turned into a road position: the point, the road's heading
// there, the road name that applies and, per side, the house number, its format, the city and
// the postal code. Two modes: an address hit (road, number node and distance along the node)
// and a position already projected onto a segment of one of the road's routable pieces.
//
// Distances along a node are planar semicircle lengths; a node starts at the road's first
// point or at a point of the road marked as a number node (flag bit of its points).

#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// A place on a road as the address search found it.
struct MDB_nrst_adr_type {
    std::int32_t road = -1;      // NET road offset
    std::uint32_t distance = 0;  // along the node from its start
    std::uint16_t node = 0;
    std::uint8_t label_index = 0;
    std::uint8_t extra_city = 0;   // 0 the city list, k the k-th extra city list
    std::uint8_t range_index = 0;  // 0 the first stream, k the node's k-th second-stream range
};

// A position on a segment of one of the road's routable pieces.
struct MDB_piece_pos_type {
    std::int32_t road = -1;  // NET road offset; replaced by the record whose name was used
    MDB_position_type position{0, 0};
    std::uint32_t piece = 0;     // from 0 in the road's stored order
    std::uint16_t segment = 0;   // index of the segment's first point in the piece
    std::uint8_t extra_city = 0;
};

struct MDB_addr_side_type {
    std::int32_t number = 0;
    std::int32_t city = -1;
    std::int32_t postal = -1;
    std::uint8_t format = 0;
};

struct MDB_addr_pos_type {
    std::int32_t label = -1;
    std::uint32_t distance = 0;
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    std::int32_t heading = 0;  // 0 north, 0x40000000 a quarter turn
    std::uint16_t node = 0;    // 0x7FFF on a road without address data (nearest mode)
    std::uint8_t label_index = 0;
    MDB_addr_side_type side[2];
};

enum : std::uint8_t {
    MDB_ADDR_MODE_ADDRESS = 0,
    MDB_ADDR_MODE_NEAREST = 1,
};

// mode 0: input is an MDB_nrst_adr_type; any other mode: an MDB_piece_pos_type. line is work
// space for the road's pieces, read with detail. Status 0; 3 for road -1; else the first
// failing status of reading the road, its name, its pieces or its address data.
int MDB_addr_to_road_pos(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::uint8_t mode, void* input,
                         MDB_addr_pos_type* out);

#endif
