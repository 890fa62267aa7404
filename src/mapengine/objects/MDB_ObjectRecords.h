#ifndef MDB_OBJECTRECORDS_H
#define MDB_OBJECTRECORDS_H
// MDB_ObjectRecords.h - the point, line and area records the object decoders fill and the
// searches hand out.

#include "mapengine/reading/MDB_Status.h"

#include <cstdint>
#include <vector>

// Object records the decoders fill. An object id holds the subdivision number in its high 16
// bits and the index word in its low 16: bits 0-11 the 1-based index, 0x2000 a road-reference
// line, 0x8000 an extended object.
constexpr std::uint16_t MDB_ID_ROAD_REF = 0x2000;
constexpr std::uint16_t MDB_ID_EXTENDED = 0x8000;

struct MDB_shape_type {
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::uint16_t index = 0;
    std::uint16_t subdivision = 0;
    std::int32_t label = 0;
    std::int32_t north = 0;
    std::int32_t east = 0;
    std::int32_t south = 0;
    std::int32_t west = 0;
    std::vector<MDB_position_type> points;
};
using MDB_area_type = MDB_shape_type;

// The shape's box set from a decoded one.
inline void MDB_shape_set_box(MDB_shape_type* shape, const MDB_box_type& box)
{
    shape->north = box.north;
    shape->east = box.east;
    shape->south = box.south;
    shape->west = box.west;
}

struct MDB_line_type {
    std::uint8_t direction = 0;
    std::int32_t net_road = -1;
    MDB_shape_type shape;
};

struct MDB_point_type {
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::uint16_t index = 0;
    std::uint16_t subdivision = 0;
    std::int32_t label = -1;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::int32_t optfield = -1;
    std::int32_t info = -1;
    std::uint32_t group_value = 0;
    std::int16_t group_number = -1;
};

#endif
