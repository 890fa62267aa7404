#ifndef MDB_ADDRPOINT_H
#define MDB_ADDRPOINT_H
// MDB_AddrPoint.h - the extended information of any point, address points tied to a road
// included: their house number, city and postal code come from the road's address data.

#include "mapengine/objects/MDB_ExtPoint.h"
#include "mapengine/queries/MDB_AddrData.h"

#include <cstdint>

// The extended information of a point (its type, label, info, group value, group number and
// subdivision are used); mode goes to label reading. Address points tied to a road take their
// house number, city and postal code from the road's address data. 3 when the point has no
// properties record (or its road chain ends), 2 when the address line does not fit or no line
// record can be had, 1 for bad data.
int MDB_get_ext_point_info(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                           std::uint32_t mode);

// The same for the nearest-point search (mode 4).
int MDB_get_ext_point_info_near(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point);

// An address point tied to a road (MDB_road_address_fn): the house number from the range of
// its node in the road's address data, the city and postal code of its side, the street from
// the road's names.
int MDB_addr_point_info(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                        std::uint32_t mode);

// Walks a road's address block, as MDB_addr_block_read left it, to node k for the road's name
// b: its postal-code and city lists and house-number streams stand at the node; a second
// stream stands at the node's first range for name b (its ranges 0 when the node has none).
int MDB_addr_walk_nodes(MDB_map_type* map, MDB_addr_block_type* block, std::uint32_t k, std::uint32_t b);

#endif
