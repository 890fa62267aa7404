#ifndef MDB_ADDRHOUSE_H
#define MDB_ADDRHOUSE_H
// MDB_AddrHouse.h - a house number found on a road, moved to the address point of its house.
// A map may carry, beside the numbers of its roads, an address point where each house stands
// (an extended point of the address types with its own number and street). The number found
// on the road then lies at the foot of the house; its point tells where the house is.

#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// How far from its place on the road the house of a number is looked for: about 250 m.
constexpr std::int32_t MDB_ADDR_HOUSE_RADIUS = 250 * 107;

// Looks among the address points around each placed hit (nearest number not negative, its
// position on its road; the placed hits come first, as MDB_addr_match_street keeps them) for
// the house of its street (the hit's label) whose number holds the hit's nearest number: one
// that reads as the typed text comes first ("23b" beside "23a"), then one of the range of the
// hit's number node ("3-7"), then any other; of equals the nearest to the hit. Such a point
// gives the hit its position and sets its at_house flag; without one the hit stays where it
// is. One walk over the points serves all the hits. The map's query box and level are
// restored. 0, or the status of a read that failed.
int MDB_addr_move_to_houses(MDB_map_type* map, const char* typed, MDB_addr_hit_type* hits, std::uint32_t count);

#endif
