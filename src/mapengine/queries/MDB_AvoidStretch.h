#ifndef MDB_AVOIDSTRETCH_H
#define MDB_AVOIDSTRETCH_H
// MDB_AvoidStretch.h - avoided stretches of a road located by the steps of their end nodes on
// the road (its node data): the steps of two nodes, the walk along a road over a length,
// whether a link lies on an avoided stretch, and the avoidance cost of a link (avoided
// stretches, avoided areas of the configuration and the leg-delay callback).

#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <cstdint>

// The steps of node a and node b on road (NET offset) of the slot's map; a step not wanted
// (null) or of a node -1 is left at MDB_STEP_UNKNOWN. When both are wanted and exactly one node
// is -1, the stretch covers the links on both sides of the other node: with a missing and s the
// step of b, a gets s - 1 and b s + 1 (s 0: a 1, b 0); with b missing likewise the other way.
// 3 when a node is not on the road or the road has no node data.
int MDB_locate_avoided_stretch(const MDB_rte_map_type* slot, std::int32_t road, std::int32_t node_a, std::int32_t node_b,
                               std::uint16_t* step_a, std::uint16_t* step_b);

// The node where a walk along road from start over length metres stops, following the road's
// links whose direction bit is the one given: the walk stops at the first node whose link lies
// at or beyond the remaining length, or where the road has no further link that way. *end is
// the node reached even when a read fails (its status is returned).
int MDB_walk_road_length(const MDB_rte_map_type* slot, std::int32_t road, std::uint32_t length, std::int32_t start,
                         int direction, std::int32_t* end);

// The steps of the road's routing nodes in the slot's map, each where MDB_road_link_count finds
// it; out's status (returned) is that of reading the road's record.
int MDB_read_avoid_road_steps(const MDB_rte_map_type* slot, std::int32_t road, MDB_avoid_road_steps_type* out);

// Whether the link from node lies on the avoided stretch rec (located into rec's steps when they
// are unknown; a length walks the road from node_a): 1 on it, 0 off it, -1 when the stretch or
// the link cannot be located on the road (the record is then passed over). Steps given (the
// road's, from MDB_read_avoid_road_steps) are looked up instead of walking the road.
int MDB_avoided_stretch_covers(const MDB_rte_map_type* slot, MDB_avoid_link_type* rec, std::int32_t node,
                               const MDB_link_type* link, const MDB_avoid_road_steps_type* steps = nullptr);

// Whether the segment from p to q touches the box; *ends (optional) tells whether an end point
// lies in it.
bool MDB_segment_hits_box(const MDB_position_type* p, const MDB_position_type* q, const MDB_box_type* box,
                          bool* ends);

// Whether the road of the link from node_pos to target_pos touches the box: the stretch of the
// road's drawn geometry between the points nearest to the two (as MDB_link_geometry finds it),
// segment by segment, from node_pos and on to target_pos. A road whose geometry cannot be read
// is taken as the straight line between the two positions. With a context (optional) the
// road's points are read once a calculation.
bool MDB_link_line_hits_box(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, const MDB_link_type* link,
                            const MDB_position_type* node_pos, const MDB_position_type* target_pos, const MDB_box_type* box);

// The avoidance cost of taking link from node (at node_pos) in the slot: 0 or more, -1 when
// closed. Avoided stretches: a record on the link's map and road covers the link when it names
// neither node (the whole road), or when the link runs between its two nodes, or when it names
// one node and the link touches it. An avoided area is hit when the node or the exact position
// of the link's target (read from the graph; target_pos when that fails) lies in it, or when
// the road's line between them touches it (read only for an area the link's length lets it
// reach). In distance mode a penalty is multiplied by estimate_speed.
std::int32_t MDB_link_avoid_cost(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                                 const MDB_link_type* link, const MDB_position_type* node_pos,
                                 const MDB_position_type* target_pos, int side);

#endif
