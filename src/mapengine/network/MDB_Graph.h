#ifndef MDB_GRAPH_H
#define MDB_GRAPH_H
// MDB_Graph.h - the routing graph of a map's NOD subfile as the route search reads it: node
// positions, a node's link list decoded into link records, the quick scans for a road's first
// forward link, boundary nodes, the time conditions of restrictions and the alternative road
// classes.
//
// Headings are 1/256 circle, 0 north and 64 east. Link lengths come out in metres, except for
// the link-back reads of the decoder itself (a target filter with kind filter 1), which keep
// the map's semicircle units.

#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_RouteCost.h"

#include <cstdint>

// What a link-list read is asked for.
struct MDB_link_req_type {
    const MDB_node_type* node = nullptr;
    const MDB_route_rec_type* record = nullptr;  // the node's routing record
    int min_level = 0;
    MDB_link_type* links = nullptr;
    int room = 0;
    int* count = nullptr;
    std::uint32_t* end_pos = nullptr;  // optional: byte position (in NOD) after the list
    std::int32_t target = -1;          // target filter: only links to this node (-1 all)
    std::int32_t road = -1;            // road filter: only links on this NET road offset (-1 all)
    int kind = -1;                     // kind filter: 0, 1 or 2 (-1 all)
    bool all_levels = false;
    std::int32_t road_index = -1;      // the quick scans: the wanted road, or by road (NET offset)
};

// The kinds of link list entries.
constexpr int MDB_LINK_KIND_BACKWARD = 0;  // against the road's direction
constexpr int MDB_LINK_KIND_FORWARD = 1;   // in the road's direction
constexpr int MDB_LINK_KIND_NONE = 2;      // without a target

// Decodes node->id's header within its routing record: position, flag bits, header length;
// snapped (optional) receives the position at the map's coordinate precision (bits).
int MDB_read_node_pos(MDB_map_type* map, const MDB_route_rec_type* rec, MDB_node_type* node, unsigned precision,
                      MDB_position_type* snapped);

// Where a routing record's first node lies in NOD: after its header, its tables, its tail and
// its option byte. 1 when those parts run past the record.
int MDB_route_rec_nodes_start(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint64_t* at);

// Decodes a node's link list into link records. ctx (optional) selects alternative road
// classes. 1 bad data or no node section, 2 too many forward roads at a compact node, 3 the
// record array is full.
int MDB_read_node_links(MDB_map_type* map, const MDB_link_req_type* req, const MDB_route_ctx_type* ctx);

// The first primary forward link of the wanted road (req->road_index, or req->road as NET
// offset) of a compact-form or full-form node: one record with its target and road index in
// req->links[0]. 3 when the node has none.
int MDB_link_find_compact(MDB_map_type* map, const MDB_link_req_type* req);
int MDB_link_find_full(MDB_map_type* map, const MDB_link_req_type* req);

// The boundary-node table a search at a level reads (the second one from its level on): where
// its records lie, how many, and the record's extra precision bits per coordinate.
struct MDB_boundary_table_type {
    std::uint64_t offset = 0;
    std::uint32_t count = 0;
    std::uint32_t size = 0;   // bytes per record
    unsigned extra_bits = 0;  // per coordinate, 0 or 4 to 7
};

// One boundary node: its position (map units, 24-bit, with extra low bits of the map's extra
// precision in the low 8 bits: (units << 8) | extra) and its node id.
struct MDB_boundary_rec_type {
    std::uint32_t lon = 0;
    std::uint32_t lat = 0;
    std::int32_t node = -1;
};

// 1 a record size of 0 or too small for the fields.
int MDB_boundary_table(const MDB_map_type* map, int level, MDB_boundary_table_type* table);
int MDB_boundary_read(const MDB_map_type* map, const MDB_boundary_table_type& table, std::uint32_t index,
                      MDB_boundary_rec_type* rec);

// The node of the boundary-node table at a position (as MDB_boundary_rec_type has it),
// searched in the second table from its level on. 3 none, 1 a record size of 0.
int MDB_find_boundary_node(MDB_map_type* map, std::uint32_t lon, std::uint32_t lat, std::int32_t* node, int level);

// One time condition of a restriction.
struct MDB_time_cond_type {
    std::uint8_t kind = 0;  // 0 a time window only, 1 to 10
    bool negated = false;
    bool from_end = false;
    std::uint32_t from = 0;
    std::uint32_t until = 0;
    std::uint16_t start = 0;  // minutes of the day; 1500 and 1501 are two special times
    std::uint16_t end = 1439;
};

// Reads up to max records from NOD position *pos; *pos receives the position after the last
// record read, 0 when the list ended.
int MDB_read_time_conditions(MDB_map_type* map, std::uint32_t* pos, MDB_time_cond_type* out, int max, int* count);

// The two alternative classes of road road of a routing record, or of a classic node group
// (group start in NOD, its road count). 1 for a road index not below the road count, 3 when the
// map has no alternative classes.
int MDB_road_alt_classes(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t road, std::uint8_t* first,
                         std::uint8_t* second);
int MDB_road_alt_classes(MDB_map_type* map, std::uint32_t group_start, std::uint32_t group_roads, std::uint32_t road,
                         std::uint8_t* first, std::uint8_t* second);

// Distance in semicircles between two positions, the longitude difference scaled by the
// cosine of their mean latitude.
std::uint32_t MDB_point_dist(const MDB_position_type* a, const MDB_position_type* b);
// The other leg of a right triangle: the integer square root of a * a - b * b (0 when b is
// not below a).
std::uint32_t MDB_leg_from_hyp(std::uint32_t a, std::uint32_t b);
// Distance from a position to the box: to the point at its longitude clamped into the box and
// at the nearer of the box's two latitudes.
std::uint32_t MDB_point_box_dist(const MDB_position_type* position, const MDB_box_type* box);

#endif
