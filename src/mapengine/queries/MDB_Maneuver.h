#ifndef MDB_MANEUVER_H
#define MDB_MANEUVER_H
// MDB_Maneuver.h - what a route node looks like from the arriving road (the intersection
// description) and the manoeuvre code guidance announces there.
//
// Angles and headings are bytes of 256 units to the full circle, clockwise; differences are taken
// modulo 256. A turn angle is the leaving heading minus the arrival direction: 0 straight on, 1 to
// 127 right, 128 back, 129 to 255 left.

#include "mapengine/queries/MDB_RouteGraph.h"

#include <cstdint>

// Manoeuvre codes (bits 0 to 4 of a route record's manoeuvre byte). 1 to 7 are turns by angle.
enum MDB_maneuver_code : int {
    MDB_MAN_NONE = 0,
    MDB_MAN_BACK = 4,
    MDB_MAN_RAMP_TO_RAMP = 8,
    MDB_MAN_ENTER_RAMP = 10,
    MDB_MAN_LEAVE_RAMP = 11,
    MDB_MAN_ENTER_FERRY = 12,
    MDB_MAN_LEAVE_FERRY = 13,
    MDB_MAN_ENTER_ROUNDABOUT = 14,
    MDB_MAN_LEAVE_ROUNDABOUT = 15,
    MDB_MAN_LEAVE_ROUNDABOUT_RIGHT = 16,  // another roundabout link lies right of the leaving one
    MDB_MAN_BRIDGE_TURN = 17,
    MDB_MAN_LEAVE_ROUNDABOUT_FAR = 18,    // 15 and 16 with 5 to 8 exits
    MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT = 19,
    MDB_MAN_BEFORE_MAP_CHANGE = 20,
    MDB_MAN_AFTER_MAP_CHANGE = 21,
    MDB_MAN_KEEP_LEFT = 24,
    MDB_MAN_KEEP_RIGHT = 25,
    MDB_MAN_ROAD_FLAG_CHANGE = 26,
};

// Road kinds of the road attributes.
constexpr int MDB_ROAD_KIND_ORDINARY = 0;
constexpr int MDB_ROAD_KIND_ROUNDABOUT = 2;
constexpr int MDB_ROAD_KIND_RAMP = 3;
constexpr int MDB_ROAD_KIND_FERRY = 4;

// The intersection description of one route node.
struct MDB_node_desc_type {
    MDB_link_type straightest;  // enterable link deviating least from the arrival direction
    MDB_link_type arrival;      // the node's link on the arriving road, pointing back along it
    std::uint8_t has_arrival = 0;
    std::uint8_t has_straightest = 0;
    std::uint8_t no_others = 0;               // no enterable link besides arrival and leaving link
    std::uint8_t leaving_is_straightest = 0;
    std::uint8_t leaving_left = 0;            // 225 to 255 units from the straightest heading
    std::uint8_t leaving_right = 0;           // 1 to 31 units from it
    std::uint8_t all_ramps = 0;
    std::uint8_t ties = 0;
    std::uint8_t max_class = 0;
    std::uint8_t max_level = 0;
    std::uint8_t max_level_near = 0;
    std::uint8_t link_count = 0;
    std::uint8_t enterable = 0;
    std::uint8_t ahead = 0;
    std::uint8_t left = 0;
    std::uint8_t right = 0;
    std::uint8_t same = 0;
    std::uint8_t left_ramps = 0;
    std::uint8_t left_rounds = 0;
    std::uint8_t right_rounds = 0;
    std::uint8_t right_ramps = 0;
    std::uint8_t same_ramps = 0;
    std::uint8_t fan = 0;
    std::uint8_t fan_ramps = 0;
    std::uint8_t min_dev = 128;
    std::uint8_t forced = 0;
};

// Most links a node description reads.
constexpr int MDB_DESC_MAX_LINKS = 30;

// The turn code 1 to 7 of an angle, 0 for straight on.
int MDB_turn_code(int angle);

// The road kind of a link's road (0 ordinary, 2 roundabout, 3 ramp, 4 ferry): 0 with *kind set,
// 3 when the link has no road, another status for a failed read.
using MDB_link_kind_fn = int (*)(void* data, const MDB_link_type* link, int* kind);
// The bearing (1/256 circle) from the node to a link's target node: 0, or the status of the read.
using MDB_link_bearing_fn = int (*)(void* data, const MDB_link_type* link, std::uint8_t* bearing);

// One side of a node's manoeuvre: a road by its NET reference, the direction bit of its links on
// the route and its road kind.
struct MDB_desc_road_type {
    std::uint32_t road = 0xFFFFFFFFu;
    int direction = 0;
    int kind = 0;
};

// Tells apart the first two links (in list order) of equal heading: the first link's heading moves
// one unit towards the side its target lies on, seen from the second's. 0, or the bearing status.
int MDB_separate_headings(MDB_link_type* links, int count, MDB_link_bearing_fn bearing, void* data);

// Describes a node from its links (count at most MDB_DESC_MAX_LINKS, headings already separated)
// for a route that arrives on one road and leaves on another by the turn angle. forced: a
// restriction of the node prescribes this path. The out flags (optional) tell whether exactly one
// link of the node lies on the arriving road, and on the leaving road. 0, or a road-kind read status.
int MDB_describe_links(const MDB_link_type* links, int count, std::uint8_t turn, const MDB_desc_road_type& arriving,
                       const MDB_desc_road_type& leaving, bool forced, MDB_link_kind_fn kind_of, void* data,
                       MDB_node_desc_type* out, bool* arriving_ends_here, bool* leaving_starts_here);

// Room for the links of the node being described.
struct MDB_desc_scratch_type {
    MDB_link_type links[MDB_DESC_MAX_LINKS];
    int count = 0;
};

// Tells apart the first two links of equal heading of a node read into the scratch, by the
// bearings from the node (at node_pos) to their targets in the slot's map.
int MDB_separate_headings(const MDB_rte_map_type* slot, MDB_desc_scratch_type* scratch, const MDB_position_type* node_pos);

// Describes a node of the slot's map for the route record at it: reads the node (its position to
// *node_pos) and its links (at most MDB_DESC_MAX_LINKS), looks for a restriction of kind 7 that
// prescribes the path from the arriving road onto the leaving road (only when the arriving kind
// is not 0; a value of 0 counts with cfg's kind7_zero_forces), separates equal headings, then
// MDB_describe_links with the road kinds read from the map. The status of the readers.
int MDB_describe_node(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, MDB_desc_scratch_type* scratch,
                      std::int32_t node, MDB_position_type* node_pos, std::uint8_t turn, const MDB_desc_road_type& arriving,
                      const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* arriving_ends_here,
                      bool* leaving_starts_here);
// The same with the road kinds from kind_of (data its first argument), for callers that keep
// the kinds they have read.
int MDB_describe_node_with(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, MDB_desc_scratch_type* scratch,
                           std::int32_t node, MDB_position_type* node_pos, std::uint8_t turn, const MDB_desc_road_type& arriving,
                           const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* arriving_ends_here,
                           bool* leaving_starts_here, MDB_link_kind_fn kind_of, void* data);

// What a node's description reads of the map: the node's header and query (its links in the
// scratch, at most MDB_DESC_MAX_LINKS, their headings not yet separated) and the position of its
// restriction records. Callers that keep it describe the node again without reading it.
struct MDB_desc_node_type {
    std::int32_t id = -1;      // the node asked for
    bool header_read = false;  // node holds its header (also when its links could not be read)
    MDB_node_type node;
    MDB_node_query_type query;
    std::uint32_t restr_pos = 0;
};
int MDB_describe_node_read(const MDB_rte_map_type* slot, std::int32_t node, MDB_desc_node_type* read,
                           MDB_desc_scratch_type* scratch);
// The route on either side of a node, for the restrictions of more than three nodes, which name
// the path a route must have driven (and drive on) to bind it: fn(data, side, want, nodes,
// roads) fills up to `want` of the route's nodes before the node (side 0) or after it (side 1),
// the nearest first, with roads[t] the road of the link between nodes[t] and the node next to
// it towards the described node, and gives how many it filled (fewer where the route ends or
// leaves the map). Asked only at a node that has such a restriction.
using MDB_desc_route_fn = int (*)(void* data, int side, int want, std::uint32_t* nodes, std::uint32_t* roads);
struct MDB_desc_route_type {
    MDB_desc_route_fn fn = nullptr;
    void* data = nullptr;
};

// Whether the route (as route tells it) drives restriction r's path through its node at r's
// index at (0 < at < node count - 1): its nodes before, and with ahead those after, with their
// roads (roads: r's own, as MDB_restr_roads resolves them).
bool MDB_route_drives_path(const MDB_desc_route_type& route, const MDB_restr_type& r, const std::uint32_t* roads, int at,
                           bool ahead = true);

// The rest of MDB_describe_node_with from what MDB_describe_node_read gave (scratch holding the
// links it read, which get their headings separated). With route, a prescribed path of more
// than three nodes counts at each of its inner nodes where the route keeps to the whole path.
int MDB_describe_node_from(const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg, MDB_desc_scratch_type* scratch,
                           const MDB_desc_node_type& read, std::uint8_t turn, const MDB_desc_road_type& arriving,
                           const MDB_desc_road_type& leaving, MDB_node_desc_type* out, bool* arriving_ends_here,
                           bool* leaving_starts_here, MDB_link_kind_fn kind_of, void* data,
                           const MDB_desc_route_type* route = nullptr);

// The manoeuvre code of one route record. Names are the first labels of the two roads (0: none).
int MDB_classify_maneuver(std::uint8_t turn, int arriving_kind, int leaving_kind, int arriving_class, int leaving_class,
                          int arriving_level, int leaving_level, bool arriving_mark, bool leaving_mark,
                          const MDB_node_desc_type* desc, bool in_bridge_map, int previous_code,
                          std::uint32_t previous_length, bool left_hand, bool both_one_way, std::uint32_t arriving_name,
                          std::uint32_t leaving_name);

#endif
