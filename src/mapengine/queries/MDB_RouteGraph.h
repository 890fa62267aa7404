#ifndef MDB_ROUTEGRAPH_H
#define MDB_ROUTEGRAPH_H
// MDB_RouteGraph.h - the graph access of a route calculation: routing map slots filled from
// opened maps, nodes and their link lists read through a slot, a node's level, the link between
// two nodes or on a road, a node's restriction records, and the avoidance cost of a link
// (avoided stretches of roads and avoided areas of the configuration).
//
// A slot reads its map through the per-map record it was filled from (MDB_open_route_map); the
// record must stay open while the slot is in use. Both node formats are read: the node section
// (through the readers of MDB_Graph.h) and the classic node groups (here). A classic group's
// road-table entry holds the 22-bit NET road reference in bytes 0 to 2, the road's flag word
// bits 0 to 7 (class, one-way, level, toll) in byte 3 and its speed code (bits 0 to 2) and miles
// flag (bit 3) in byte 4.

#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_RouteCost.h"

#include <cstdint>

// Fills a slot from an opened map: name, map id, box, family and the first level's coordinate
// bits of its map information, the slot flags (bit 0 the caller flag, bit 1 own NOD). The NOD
// data is always shared with the per-map record. 1 when the map is not open or has no node
// section; on failure the slot is left as it was.
int MDB_open_route_map(MDB_map_type* map, MDB_rte_map_type* slot, bool own_nod, bool caller_flag);
// Copies a slot (the per-map record is shared).
void MDB_rte_map_copy(MDB_rte_map_type* dst, const MDB_rte_map_type* src);

// A node group of the classic node format, decoded: its header at start (in NOD), the road
// table, far-node table and restriction table after it.
struct MDB_group_type {
    std::int32_t index = -1;
    std::uint32_t map_id = 0;
    std::uint32_t start = 0;       // NOD position of the group
    std::int32_t lat = 0;          // bases, semicircles
    std::int32_t lon = 0;
    std::uint32_t restr_length = 0;  // L
    std::uint32_t restr_at = 0;      // NOD position of the restriction table
    std::uint8_t roads = 0;          // A
    std::uint8_t far_count = 0;      // B
    std::uint8_t part1 = 0;          // road-table partitions
    std::uint8_t part2 = 0;
};

// True when the map's NOD holds the classic node groups (no node section).
bool MDB_nod_classic(const MDB_map_type* map);
// Reads group g of a classic map. 1 for a group outside the section or bad data.
int MDB_group_read(const MDB_rte_map_type* slot, std::int32_t group, MDB_group_type* out);

// What a node read is asked for (id in) and gives (the rest out).
struct MDB_node_query_type {
    std::int32_t id = -1;
    MDB_route_rec_type record;  // the routing record that holds the node (node section format)
    MDB_group_type group;       // the node group that holds it (classic format)
    std::uint8_t flags = 0;     // node flags: bit 3 boundary, bit 4 restriction records
    std::uint8_t level = 0;     // the highest level of its links (MDB_node_level)
    MDB_position_type pos{0, 0};
    std::uint32_t links_at = 0; // position of the link list in NOD
};

constexpr std::uint8_t MDB_NODE_BOUNDARY = 0x08;
constexpr std::uint8_t MDB_NODE_RESTRICTED = 0x10;

// Reads a node's header: position (rounded to the slot's resolution when 0 < r < 24), flags.
// 1 for a node id outside the node section or bad data.
int MDB_node_read_core(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query);
int MDB_node_read(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query);

// The node's links of at least min_level (all with all_levels) into links (capacity room);
// *restr_pos (optional) receives the NOD position after the list, where the node's
// restriction records begin. target and road (NET offset) filter when not -1. 2 when more
// links qualify than there is room for.
int MDB_link_list_read(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, const MDB_node_query_type* query,
                       const MDB_node_type* node, int min_level, MDB_link_type* links, int room, int* count,
                       std::uint32_t* restr_pos, std::int32_t target, std::int32_t road, bool all_levels);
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

// A node's restriction records, written after its link list: a count byte, then per record a
// 24-bit header (bits 0-3 kind, 4-7 value, 8 time block follows, 9-10 vehicle mask bits 8-9,
// 11 mask byte follows, 13-17 node count - 1), the mask byte, 16-bit node entries (bit 15 set:
// a node of the record given by its offset back from the node's record start; else a far-node
// table index) and one road index per step. Node ids are checked against the node section and
// far-table indexes against the table.
struct MDB_restr_iter_type {
    std::uint32_t pos = 0;   // NOD position of the next record (classic: of the next list index)
    std::uint32_t left = 0;  // records left
    MDB_route_rec_type record;
    bool classic = false;
    MDB_group_type group;
};
int MDB_restr_first(const MDB_rte_map_type* slot, std::uint32_t restr_pos, const MDB_node_query_type* query,
                    MDB_restr_iter_type* it, MDB_restr_type* out);
int MDB_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out);

// Whether the segment from p to q touches the box; *ends (optional) tells whether an end point
// lies in it.
bool MDB_segment_hits_box(const MDB_position_type* p, const MDB_position_type* q, const MDB_box_type* box,
                          bool* ends);

// The avoidance cost of taking link from node (at node_pos) in the slot: 0 or more, -1 when
// closed. Avoided stretches: a record on the link's map and road covers the link when it names
// neither node (the whole road), or when the link runs between its two nodes, or when it names
// one node and the link touches it. Every avoided area is tested in full: the node, the exact
// position of the link's target (read from the graph; target_pos when that fails) and the
// segment between them. In distance mode a penalty is multiplied by estimate_speed.
std::int32_t MDB_link_avoid_cost(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                                 const MDB_link_type* link, const MDB_position_type* node_pos,
                                 const MDB_position_type* target_pos, int side);

#endif
