#ifndef MDB_MDRPLACE_H
#define MDB_MDRPLACE_H
// MDB_MdrPlace.h - where a city or a point of interest of the search index lies: the city's
// record in its map's LBL city table names the point that stands for the city, a point record
// names its object in the map; the position is that point's.

#include "mapengine/queries/MDB_Mdr.h"

#include <cstdint>

struct MDB_mdr_place_pos_type {
    std::uint32_t map = 0;        // map number of the record
    std::uint32_t object = 0;     // object id of the point (subdivision << 16 | index word)
    std::int32_t latitude = 0;    // of the point, as the map reads it
    std::int32_t longitude = 0;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
};

// City record n of section 5. 0; 3 when the city is given by a label only (no point stands for
// it) or its map is not available; 1 bad data (a city index beyond its map's table, an object
// the map does not hold). The map is opened and closed through the index's map source.
int MDB_mdr_city_position(MDB_mdr_type* mdr, std::uint32_t n, MDB_mdr_place_pos_type* out);
// Point record n of section 11: its object read in its map. 0, 3 (no map source or no map), 1.
int MDB_mdr_poi_position(MDB_mdr_type* mdr, std::uint32_t n, MDB_mdr_place_pos_type* out);

#endif
