#ifndef MDB_ROADPOS_H
#define MDB_ROADPOS_H
// MDB_RoadPos.h - road positions: a route end placed on the nearest usable road between two of
// its routing nodes, with the directions the route may take from it (or arrive by), the
// distances to both nodes and the road's attributes; and the heading between two positions.
//
// Distances are semicircle units (107 are about a metre).

#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// Road position flag bits.
constexpr std::uint32_t MDB_RPOS_ONEWAY = 0x1;
constexpr std::uint32_t MDB_RPOS_DIR_A = 0x2;    // the route may use node A
constexpr std::uint32_t MDB_RPOS_DIR_B = 0x4;    // the route may use node B
constexpr int MDB_RPOS_CLASS_SHIFT = 3;          // bits 3-5
constexpr int MDB_RPOS_KIND_SHIFT = 6;           // bits 6-8: 0 ordinary, 2 roundabout, 3 ramp, 4 ferry
constexpr int MDB_RPOS_LEVEL_SHIFT = 9;          // bits 9-11
constexpr std::uint32_t MDB_RPOS_MOVED = 1u << 13;  // moved onto a node
constexpr int MDB_RPOS_SPEED_SHIFT = 14;         // bits 14-16
constexpr std::uint32_t MDB_RPOS_MILES = 1u << 17;

struct MDB_road_pos_type {
    MDB_position_type pos{0, 0};      // the point on the road
    std::int32_t node_a = -1;         // node before the position (-1 none)
    std::int32_t node_b = -1;         // node after it
    std::uint32_t along = 0;          // distance along the road from its first node
    std::uint16_t node_number = 0;    // place of node A among the road's nodes, from 1
    std::uint32_t dist_a = 0;         // from the position to node A
    std::uint32_t dist_b = 0;
    std::uint8_t heading_a = 0;       // heading at the position towards node A
    std::uint8_t heading_b = 0;
    std::uint8_t penalty_a = 0;       // entry penalties
    std::uint8_t penalty_b = 0;
    std::uint32_t flags = 0;
    std::uint32_t line_id = 0;        // the line the position lies on
    std::int32_t label = -1;          // the road's first label
    std::int32_t road_id = -1;        // NET road offset
    std::uint32_t candidate_id = 0;
    std::uint16_t piece = 0;
    std::uint16_t point = 0;
    std::uint32_t info[2] = {};
    std::uint32_t map_id = 0;
    std::uint32_t candidate_distance = 0;
    std::uint32_t chosen_distance = 0;  // of the chosen candidate from the sought position
};

struct MDB_rte_cfg_type;
struct MDB_route_req_type;

// What the road finder is asked.
struct MDB_road_query_type {
    MDB_position_type pos{0, 0};
    std::uint32_t radius = 0;                      // metres
    const MDB_line_match_type* candidate = nullptr;  // the only candidate, or null
    std::int32_t preferred_road = -1;              // a label offset; 0 or -1 none
    std::uint8_t start = 1;                        // 1 the start of the route, 0 its end
    std::uint8_t heading = 0;
    std::uint8_t heading_valid = 0;
    std::uint32_t entry_penalty = 0;
    const MDB_rte_cfg_type* cfg = nullptr;
    const MDB_route_req_type* request = nullptr;
};

// A link of the road finder's index of a map's graph.
struct MDB_road_link_ref_type {
    std::int32_t from = -1;
    std::int32_t to = -1;
    std::uint32_t road = 0;  // NET road offset
    std::uint32_t flags = 0;
    MDB_position_type a{0, 0};
    MDB_position_type b{0, 0};
};

// The link from one node to another as read, with the status of reading it.
struct MDB_road_link_read_type {
    int status = 0;
    MDB_link_type link;
};

// A road's drawn shape on the most detailed level, its pieces joined in the road's order: each
// point's piece and point index and its distance along the road from the road's first point
// (semicircle units). Empty when the road's pieces could not be read.
struct MDB_road_shape_type {
    std::vector<MDB_position_type> points;
    std::vector<std::uint32_t> along;
    std::vector<std::uint16_t> piece;
    std::vector<std::uint16_t> point;
};

// What walks over a map's graph found out (MDB_road_pos_apart): nodes known to share a part of
// the graph, by group (groups merged where a walk met both), and per group whether its part
// holds a boundary node.
struct MDB_road_parts_memo_type {
    std::uint32_t generation = 0;  // counts the times the memo started again (full)
    std::unordered_map<std::int32_t, std::uint32_t> group;  // node -> group
    std::vector<std::uint32_t> up;                          // per group: a group of the same part
    std::vector<std::uint8_t> open;                         // per root group
};

// What the road finder keeps of one map: its link index while another map is the indexed one,
// the lines its nearest-line searches read, the links read for its road positions (by the two
// node ids), the shapes of the roads it placed positions on, the links of the roads its
// candidates lay on and whether a candidate's road has links (by NET offset; 4,096 roads each
// at most), and what the island check's walks found out.
struct MDB_road_index_type {
    const MDB_map_type* map = nullptr;
    std::uint32_t map_id = 0;
    bool has_links = false;  // links holds the map's index
    std::vector<MDB_road_link_ref_type> links;
    MDB_line_cache_type lines;
    std::unordered_map<std::uint64_t, MDB_road_link_read_type> between;
    std::unordered_map<std::uint32_t, MDB_road_shape_type> shapes;
    std::unordered_map<std::uint32_t, std::vector<MDB_road_link_ref_type>> road_links;
    std::unordered_map<std::uint32_t, bool> routed;  // whether a road has links
    // Positions of some of its boundary nodes, where walks over its graph head (read once).
    bool has_boundary = false;
    std::vector<MDB_position_type> boundary;
    MDB_road_parts_memo_type parts_memo;
    const MDB_rte_map_type* finding = nullptr;     // its slot while MDB_find_road_pos searches it
    // The parts of the map's graph that links join (made the first time they are asked for):
    // the map's node ids in order, each one's part, and per part whether it holds a boundary
    // node (where it may go on in another map).
    bool has_parts = false;
    std::vector<std::int32_t> part_nodes;
    std::vector<std::uint32_t> part_of;
    std::vector<std::uint8_t> part_open;
    std::uint64_t used = 0;  // the finder's call that used the map last
};

// Working storage of the road finder and what it keeps of the maps it met (up to 33, the least
// recently used given up; the lines of 8 at most): the lines and links read, so that later
// searches near the same places decode nothing. A road position reads only the links of its
// candidate's road (from the road's first routing node along the road); the links of a whole
// map are indexed only for a road without node data, or when the parts of its graph are asked
// for and a bounded walk from the nodes cannot tell them (see MDB_road_pos_apart): the links of
// the map it indexed last (found by reading the nodes of every routing record in order and
// every node their links reach; sorted by road, each road's links in that order), the other
// maps' indexes kept with them.
// The route calculation carves one per map from its work buffer: the record keeps its size, so
// that the search's work area stays as it was. Everything is known by per-map record and map
// id: a record that closes while the work record lives must have it dropped (clear the work
// record).
struct MDB_line_work_type {
    const MDB_map_type* indexed = nullptr;
    std::uint32_t indexed_id = 0;
    bool keep_lines = true;  // false: every search decodes the lines it meets, reads every link
    // true: road positions take their roads' links from the whole map's index, as a check on
    // reading them road by road (the same links in the same order)
    bool map_index = false;
    std::vector<MDB_road_link_ref_type> links;
    std::vector<MDB_road_index_type> kept;
};

// Line type flags of the road finder. MDB_ROAD_TYPES_ROUTING: only lines of the road type codes
// (MDB_road_type_codes); MDB_ROAD_TYPES_SHORT: only those of the shorter set (no ferries, no
// minor types); MDB_ROAD_TYPES_VEHICLE: only roads the query's configuration does not close to
// its vehicle.
constexpr std::uint32_t MDB_ROAD_TYPES_ROUTING = 0x1;
constexpr std::uint32_t MDB_ROAD_TYPES_SHORT = 0x2;
constexpr std::uint32_t MDB_ROAD_TYPES_VEHICLE = 0x100;

// The line types a road position is looked for on in another map: 14, or the 9 of the shorter
// set that leaves out ferries and minor types; *count receives the number.
const std::uint16_t* MDB_road_type_codes(bool shorter, int* count);

// Heading from a to b in 1/256 circle (0 north, 64 east); 0 for equal positions.
std::uint8_t MDB_bearing(const MDB_position_type* a, const MDB_position_type* b);

// Up to max nearest candidate lines with a NET road, the radius growing from 400 m (or the
// query's radius when smaller) five times at a time up to the query's radius. 3 none.
int MDB_find_road_lines(MDB_map_type* map, const MDB_road_query_type* query, MDB_line_work_type* work,
                        std::uint32_t line_types, MDB_line_match_type* candidates, int max, int* count);
// One candidate as a road position in the slot's map; 3 when the road cannot be used.
int MDB_road_pos_build(MDB_line_work_type* work, const MDB_rte_map_type* slot, const MDB_road_query_type* query,
                       std::uint32_t line_types, const MDB_line_match_type* candidate, MDB_road_pos_type* pos);
// The road position nearest to the query's position; 3 when no usable road lies in the radius.
// The per-map record's query rectangle and level are restored.
int MDB_find_road_pos(const MDB_rte_map_type* slot, const MDB_road_query_type* query, MDB_line_work_type* work,
                      std::uint32_t line_types, MDB_line_match_type* candidate, MDB_road_pos_type* pos);
// The part of the slot's map's graph that the node lies in: the nodes joined to it by links in
// either direction, whatever the links' one-way, access or turn rules; *open set when the part
// holds a boundary node. 3 for a node the map's link index does not hold, or a map whose graph
// the index holds only in part (classic node groups).
int MDB_road_pos_part(MDB_line_work_type* work, const MDB_rte_map_type* slot, std::int32_t node, std::uint32_t* part, bool* open);

// Whether two road positions' nodes (node_a, else node_b, of each) lie in parts of their maps'
// graphs that no link joins, whatever the links' one-way, access or turn rules, with at least
// one of the parts unable to leave its map (it holds no boundary node): then no route joins
// them. A walk over each node's part, nearest the other node or its map's edge first, answers
// most pairs after a few nodes; one that meets more than `budget` nodes without an answer takes
// the parts from the whole map's index (MDB_road_pos_part), so the answer is always the same.
// *apart false when a node cannot be told (not in the index, classic node groups).
int MDB_road_pos_apart(MDB_line_work_type* work[2], const MDB_rte_map_type* slot[2], const MDB_road_pos_type* pos[2],
                       bool* apart, std::uint32_t budget = 4096);

// The road position nearest to pos in another map of a route (at a map change): on the lines of
// the road type codes, the shorter set when `shorter`, within radius metres; heading (when
// valid) the way the route goes there, start 1 when the route leaves the position and 0 when it
// arrives. 3 when no usable road lies in the radius.
int MDB_find_map_road_pos(const MDB_rte_map_type* slot, const MDB_position_type* pos, std::uint8_t start, std::uint8_t heading,
                          bool heading_valid, std::uint32_t radius, bool shorter, const MDB_rte_cfg_type* cfg,
                          MDB_line_work_type* work, MDB_road_pos_type* out);

// A road position on a node of the slot's map: node A the node, moved onto it, both directions
// of its links open. 1 when the node cannot be read or has no link.
int MDB_road_pos_at_node(const MDB_rte_map_type* slot, std::int32_t node, MDB_road_pos_type* pos);

#endif
