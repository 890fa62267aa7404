#ifndef MDB_ROADAHEAD_H
#define MDB_ROADAHEAD_H
// MDB_RoadAhead.h - the road ahead of a vehicle: the signs of the next exit that leaves the
// road it drives on, found by placing the vehicle on its road and reading the road's guidance
// tables at the node ahead.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// The next exit of the road ahead of a vehicle at position heading (1/256 circle): the sign
// texts of the exit that leaves at the node ahead (exit references, destinations and the rest,
// each joined by the separator) and whether the exit road is a ramp. False when the vehicle's
// road cannot be told, the node ahead has two links or fewer, or no exit there has signs.
bool MDB_describe_road_at(MDB_map_type* map, const MDB_position_type* position, std::uint8_t heading, char* text1,
                          int size1, char* text2, int size2, char* text3, int size3, const char* separator,
                          bool* ramp);

#endif
