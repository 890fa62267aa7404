#ifndef MDB_ROADREFS_H
#define MDB_ROADREFS_H
// MDB_RoadRefs.h - the road-reference section of a subdivision: groups of references to roads
// of the routing graph (a road index and a piece of its geometry) that stand for lines.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Reads group g of the loaded subdivision and stands before its first entry. 3 for an empty
// section or a group at or past its end; 1 for a malformed group.
int MDB_roadref_group(MDB_map_type* map, std::uint32_t group);
// Reads the next entry (moving on to the next group at a group's end) into the cursor.
int MDB_roadref_next(MDB_map_type* map);
// Stands at entry n (1-based, over all groups) and reads it; 3 for 0 or past the last entry.
int MDB_roadref_seek(MDB_map_type* map, std::uint32_t n);

#endif
