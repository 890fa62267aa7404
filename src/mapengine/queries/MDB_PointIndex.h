#ifndef MDB_POINTINDEX_H
#define MDB_POINTINDEX_H
// MDB_PointIndex.h - an in-memory index of one map level's points for nearest searches: each
// point's position, type, subtype, id and where its label lies, grouped by type, each group in
// a grid of its own over the group's box. A walk visits a group's cells in growing rings around
// a position, each ring with a distance (metres on a sphere) that no point of it comes nearer
// than, so a search for the nearest points stops as soon as the next ring cannot improve them.
//
// Maps whose box crosses the 180-degree meridian or spans more than a quarter turn of longitude
// get no index (the walk's bounds assume neither).

#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_QueryRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MDB_point_entry_type {
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    std::uint32_t id = 0;    // subdivision << 16 | index
    std::int32_t label = -1;  // the point record's label and information fields
    std::int32_t info = -1;
    std::uint8_t subtype = 0;
};

// The points of one type in a grid of cols x rows cells; cell (x, y) holds
// entries[start[y * cols + x], start[y * cols + x + 1]).
struct MDB_point_group_type {
    std::uint16_t type = 0;
    std::int32_t south = 0, west = 0;  // the grid's corner
    std::uint32_t cell_lat = 1, cell_lon = 1;
    std::uint32_t cols = 1, rows = 1;
    std::int32_t max_abs_lat = 0;  // of the group's points
    std::vector<std::uint32_t> start;
    std::vector<MDB_point_entry_type> entries;
    // Per entry, where its kept name starts in the index's name bytes (MDB_POINT_NO_NAME: not
    // kept).
    std::vector<std::uint32_t> names;
};

constexpr std::uint32_t MDB_POINT_NO_NAME = 0xFFFFFFFFu;

struct MDB_point_index_type {
    std::vector<MDB_point_group_type> groups;  // by type
    std::size_t bytes = 0;                     // held by the groups (the kept names apart)
    // The names of points as a search has read them, each ended by a NUL, for the searches
    // after it (the caller reads and keeps them; they live as long as the index).
    std::string name_bytes;
};

// Builds the index of the given points (one map level's). False when the points cannot be
// indexed (see above); the index is then empty.
bool MDB_point_index_build(const std::vector<MDB_point_type>& points, MDB_point_index_type* index);

// The name kept for entry number entry of group number group, or null when none is kept.
const char* MDB_point_index_name(const MDB_point_index_type& index, std::size_t group, std::size_t entry);

// Keeps the name of an entry (up to a NUL in it) for the searches after this one.
void MDB_point_index_keep_name(MDB_point_index_type* index, std::size_t group, std::size_t entry, std::string_view name);

// Keeps, as the name of an entry, the one that starts at start in the index's name bytes (put
// there by the caller, ended by a NUL); false, keeping nothing, when no such name lies there.
bool MDB_point_index_keep_name_at(MDB_point_index_type* index, std::size_t group, std::size_t entry, std::size_t start);

// Forgets every kept name.
void MDB_point_index_forget_names(MDB_point_index_type* index);

// The point record of an entry as a search would have read it (type, subtype, id, position,
// label and information fields).
MDB_point_type MDB_point_index_record(const MDB_point_group_type& group, const MDB_point_entry_type& entry);

// A ring walk over one group around a position.
struct MDB_point_walk_type {
    const MDB_point_group_type* group = nullptr;
    std::int32_t lat = 0, lon = 0;    // the position
    std::int64_t off_lat = 0, off_lon = 0;  // its offsets from the grid's corner
    std::int64_t cx = 0, cy = 0;  // the position's cell (may lie outside the grid)
    std::int64_t ring = 0, last_ring = -1;
    double radius = 0;         // of the sphere
    double cos_bound = 1;      // the cosine of the largest latitude of the points and the position
    double lat_step = 0, lon_step = 0;  // a cell's size in radians
    // The current ring's non-empty cells: their entry ranges and a distance that no entry of
    // the cell comes nearer than.
    struct Cell_t {
        std::uint32_t first, last;
        double bound;
    };
    std::vector<Cell_t> cells;
};

// Starts a walk around the position on a sphere of the radius (metres). False when the walk's
// bounds do not hold for this position (it lies more than a quarter turn of longitude beyond the
// group's box either way round): the caller then looks at every entry.
bool MDB_point_walk_start(const MDB_point_group_type* group, std::int32_t lat, std::int32_t lon, double radius,
                          MDB_point_walk_type* walk);

// The next ring that holds cells of the grid: its non-empty cells' entry ranges in walk->cells
// and, in bound, a distance that no entry of this ring or any later one comes nearer than.
// False when no ring is left.
bool MDB_point_walk_next(MDB_point_walk_type* walk, double* bound);

// A distance that the entry does not come nearer to the walk's position than, found without
// trigonometry: for passing over most far entries before their distance is worked out.
double MDB_point_walk_entry_bound(const MDB_point_walk_type* walk, const MDB_point_entry_type& entry);

#endif
