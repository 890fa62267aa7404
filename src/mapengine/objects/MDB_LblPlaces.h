#ifndef MDB_LBLPLACES_H
#define MDB_LBLPLACES_H
// MDB_LblPlaces.h - the postal-code and highway tables of the LBL subfile.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// A highway as handed out: its 1-based number is given, the rest is read.
struct MDB_highway_type {
    std::uint32_t number = 0;
    std::uint32_t label = 0xFFFFFFFFu;
    std::uint32_t first_data = 0xFFFFFFFFu;  // first record in the highway data table
    std::uint32_t data_count = 0;
};

// Label offset of postal code number (1-based): 0 for number 0, 0xFFFFFFFF and 3 beyond the
// table.
int MDB_get_postal_code(MDB_map_type* map, std::uint32_t number, std::uint32_t* label);

// Fills a highway record whose number is set: 3 for a number outside 1..count.
int MDB_get_highway(MDB_map_type* map, MDB_highway_type* highway);

#endif
