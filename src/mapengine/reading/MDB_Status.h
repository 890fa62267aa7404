#ifndef MDB_STATUS_H
#define MDB_STATUS_H
// MDB_Status.h - what every engine call shares: its status codes, the level count, positions
// and boxes, the progress callback.
//
// Units: positions are signed 32-bit semicircles (2^31 = 180 degrees); subfiles store 24-bit
// map units, kept here shifted left by 8.

#include <cstdint>

// Status codes of every engine operation.
enum : int {
    MDB_OK = 0,
    MDB_BAD_DATA = 1,      // bad or absent data, a header that does not match, a failed read
    MDB_NO_ROOM = 2,       // the caller's work space is too small; a shape with no point
    MDB_NOT_FOUND = 3,     // not found, or the end of an iteration
    MDB_STOPPED = 4,       // a progress callback answered false
    MDB_NO_START_ROAD = 5, // route calculation only
    MDB_NO_END_ROAD = 6,
    MDB_NO_ROUTE = 7,
    MDB_ROUTE_NO_ROOM = 8,
};

constexpr int MDB_LEVELS = 9;  // levels 0 (most detailed) to 8

struct MDB_position_type {
    std::int32_t lat;
    std::int32_t lon;
};

// A box may wrap: its longitude range runs eastwards from west to east.
struct MDB_box_type {
    std::int32_t north;
    std::int32_t east;
    std::int32_t south;
    std::int32_t west;
};

// A progress callback: (done, total, caller data); false stops the operation.
typedef bool (*MDB_progress_fn)(std::uint32_t, std::uint32_t, void*);

#endif
