#ifndef MDB_ROUTEGRAPH_H
#define MDB_ROUTEGRAPH_H
// MDB_RouteGraph.h - the graph access of a route calculation: routing map slots filled from
// opened maps, a node with all its links, a node's level, and the link between two nodes or on
// a road. Nodes, link lists and restriction records are read through a slot by the network
// layer's node readers (MDB_NodeRead.h), in either node format.
//
// A slot reads its map through the per-map record it was filled from (MDB_open_route_map); the
// record must stay open while the slot is in use.

#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_RouteCost.h"
#include "mapengine/network/MDB_NodeRead.h"

#include <cstdint>

// Fills a slot from an opened map: name, map id, box, family and the first level's coordinate
// bits of its map information, the slot flags (bit 0 the caller flag, bit 1 own NOD). The NOD
// data is always shared with the per-map record. 1 when the map is not open or has no node
// section; on failure the slot is left as it was.
int MDB_open_route_map(MDB_map_type* map, MDB_rte_map_type* slot, bool own_nod, bool caller_flag);
// Copies a slot (the per-map record is shared).
void MDB_rte_map_copy(MDB_rte_map_type* dst, const MDB_rte_map_type* src);

// A node and all its links.
int MDB_node_links_read(const MDB_rte_map_type* slot, std::int32_t node, MDB_link_type* links, int room, int* count);
// The node's level: the highest link level of its links.
int MDB_node_level(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, const MDB_node_type* node,
                   MDB_node_query_type* query, int* level);
// The link from node to next (on the road of road_index when not -1); 3 when there is none.
int MDB_link_between(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                     std::int32_t next, int road_index, MDB_link_type* link);
// The link of node on the road (NET offset) with the direction bit; 3 when there is none.
int MDB_link_by_road(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                     std::uint32_t road, bool direction, MDB_link_type* link);

#endif
