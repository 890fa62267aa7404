#ifndef MDB_CLASSOVERRIDE_H
#define MDB_CLASSOVERRIDE_H
// MDB_ClassOverride.h - road-class overrides: a restriction of kind 8 whose value's low nibble
// is 2 and whose flag bit 12 is set gives the links between its two roads at its node another
// road class. The class is bits 4 to 6 of its value, the bits above them a subclass; of several
// records that apply, the lowest class wins, on equal class the lowest subclass.

#include "mapengine/network/MDB_RouteCfg.h"
#include "mapengine/network/MDB_RouteCost.h"

#include <cstdint>

// Whether a record is a class override.
bool MDB_is_class_override(const MDB_restr_type* r);

// Whether a class override of two or three nodes joins the roads of index road_in and road_out
// (either order) at its node. One of more than three nodes names the whole path a route must
// have driven to take its last link with its class, which two roads cannot tell: false.
bool MDB_class_override_joins(const MDB_restr_type& r, std::uint8_t road_in, std::uint8_t road_out);

// The rank of a class override that applies to the configuration's vehicle, its time condition
// (if any, and map given) holding travel_seconds after the departure: its class in the low three
// bits, its subclass above. -1 when the record is no class override or does not apply. Which
// links it applies to is the caller's to test.
int MDB_class_override_rank(MDB_map_type* map, const MDB_restr_type& r, const MDB_rte_cfg_type& cfg, std::uint32_t travel_seconds);

// The winner of the overrides offered by their ranks: the lowest class, on equal class the
// lowest subclass (a rank below 0 is passed over).
struct MDB_class_override_best_type {
    bool found = false;
    unsigned best = 0;

    void offer(int rank);
    int roadClass() const { return static_cast<int>(best & 7); }
};

// The best of the class overrides of two or three nodes among records that join the roads of
// index road_in and road_out (either order) and apply (MDB_class_override_rank).
MDB_class_override_best_type MDB_road_class_override_best(MDB_map_type* map, const MDB_restr_type* records, int count,
                                                          const MDB_rte_cfg_type& cfg, std::uint8_t road_in, std::uint8_t road_out,
                                                          std::uint32_t travel_seconds);

// The class a link gets when the route passes from the road of index road_in to the road of
// index road_out (in either order) at a node with these restriction records: the records that
// are class overrides, whose roads are the two (either order), whose vehicle mask includes the
// configuration's vehicle and whose time condition (if any) holds travel_seconds after the
// departure. True with *road_class set when one applies. Records of more than three nodes are
// left to callers that know the route's path (MDB_class_override_joins): the route search
// follows them as it follows bans along three links or more, the finishing pass along the
// route it describes.
bool MDB_road_class_override(MDB_map_type* map, const MDB_restr_type* records, int count, const MDB_rte_cfg_type& cfg,
                             std::uint8_t road_in, std::uint8_t road_out, std::uint32_t travel_seconds, int* road_class);

#endif
