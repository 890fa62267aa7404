#ifndef MDB_NODEREAD_H
#define MDB_NODEREAD_H
// MDB_NodeRead.h - a node, its link list and its restriction records read through a routing
// map slot: the one place that tells the map's node format (the node section, or the classic
// node groups) and hands the read to that format's decoder (MDB_SectionLinks.cpp through
// MDB_read_node_links, or MDB_ClassicNod.cpp).

#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_RouteCost.h"

#include <cstdint>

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
// The fields of a restriction record's header h (*out cleared first) with its mask byte (0xFF
// where none follows); 1 for a record of fewer than two nodes.
inline bool MDB_restr_mask_follows(std::uint32_t h) { return (h & 0x800) != 0; }
int MDB_restr_header(std::uint32_t h, std::uint32_t mask_byte, MDB_restr_type* out);
int MDB_restr_first(const MDB_rte_map_type* slot, std::uint32_t restr_pos, const MDB_node_query_type* query,
                    MDB_restr_iter_type* it, MDB_restr_type* out);
int MDB_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out);
// The road references (NET road offsets, as the links carry them) of a restriction record's
// steps into roads (node_count - 1 of them): its road indexes are entries of the road table of
// the record or group that holds the node whose list it came from (query, as the node's read
// filled it). 1 for an index the table does not have.
int MDB_restr_roads(const MDB_rte_map_type* slot, const MDB_node_query_type* query, const MDB_restr_type* r, std::uint32_t* roads);

#endif
