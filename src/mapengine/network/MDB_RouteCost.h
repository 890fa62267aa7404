#ifndef MDB_ROUTECOST_H
#define MDB_ROUTECOST_H
// MDB_RouteCost.h - the cost model of route calculations: the distance estimate, link travel
// times, the cost of taking a link (flags, penalties, turns, crossings, class drops), turn and
// crossing costs and restriction penalties, all computed from a route configuration.
//
// The records of the graph access and the search are declared here only with the fields the
// cost model reads; the graph access and the search complete them.

#include "mapengine/network/MDB_AvoidRoadSteps.h"
#include "mapengine/network/MDB_LinkGeometry.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

// Link flag word bits.
constexpr std::uint32_t MDB_LINK_ONEWAY_MASK = 0x3;       // bits 0 and 1
constexpr std::uint32_t MDB_LINK_DIRECTION = 1u << 2;
constexpr std::uint32_t MDB_LINK_LINE12 = 1u << 3;
constexpr std::uint32_t MDB_LINK_UNPAVED = 1u << 4;
constexpr std::uint32_t MDB_LINK_CONTINUES = 1u << 5;     // continuation of the previous entry
constexpr int MDB_LINK_CLASS_SHIFT = 14;                  // bits 14 to 16
constexpr int MDB_LINK_ACCESS_SHIFT = 17;                 // bits 17 to 26
constexpr std::uint32_t MDB_LINK_TOLL = 1u << 27;
constexpr int MDB_LINK_ROAD_LEVEL_SHIFT = 28;             // bits 28 to 30
constexpr int MDB_LINK_LEVEL_SHIFT = 11;                  // bits 11 to 13
constexpr std::uint32_t MDB_LINK_CHORD = 1u << 31;
// Class byte bits.
constexpr std::uint8_t MDB_CLASS_SPEED_MASK = 0x7;
constexpr std::uint8_t MDB_CLASS_MILES = 0x8;
constexpr std::uint8_t MDB_CLASS_FLAGGED = 0x80;
// Routing map slot flags: left-hand traffic (turn costs mirror).
constexpr std::uint32_t MDB_SLOT_LEFT_HAND = 0x100;

// A link record of a node, as the link readers return it (the graph access may add fields).
struct MDB_link_type {
    std::uint32_t target = 0;      // target node id
    std::uint32_t road = 0;        // NET road reference
    std::uint32_t length = 0;      // metres
    std::uint32_t flags = 0;       // link flag word
    std::uint8_t road_index = 0;
    std::uint8_t heading = 0;      // heading at the node, 1/256 circle
    std::uint8_t start_heading = 0;
    std::uint8_t straightness = 255;
    std::uint8_t class_byte = 0;   // speed code, miles flag, road flags 12-14, flagged-road mark
    std::uint32_t primary_target = 0xFFFFFFFFu;  // the most recent primary link's target
    std::uint8_t mark = 0;         // entry marks: 0 the toggle, 1 a relative target, 2 heading waited for
};

inline int MDB_link_class(const MDB_link_type& l) { return static_cast<int>((l.flags >> MDB_LINK_CLASS_SHIFT) & 7); }
inline int MDB_link_road_level(const MDB_link_type& l) { return static_cast<int>((l.flags >> MDB_LINK_ROAD_LEVEL_SHIFT) & 7); }
inline std::uint32_t MDB_link_access(const MDB_link_type& l) { return (l.flags >> MDB_LINK_ACCESS_SHIFT) & 0x3FF; }

// Routing map slot flags of slot_flags: the calculation manages the slot's routing data; the
// slot opened the NOD data of its own.
constexpr std::uint8_t MDB_SLOT_MANAGED = 0x1;
constexpr std::uint8_t MDB_SLOT_OWN_NOD = 0x2;

// A routing map slot: one map's routing data in a calculation. The cost model reads map_id and
// flags; the graph access (MDB_RouteGraph.h) reads the map through map, the opened per-map
// record whose NOD and NET the slot uses.
struct MDB_rte_map_type {
    std::uint32_t map_id = 0;
    std::uint32_t flags = 0;  // MDB_SLOT_LEFT_HAND
    char name[12] = {};
    MDB_map_type* map = nullptr;
    MDB_box_type bounds{0, 0, 0, 0};
    std::uint16_t family = 0;
    std::uint8_t resolution = 0;  // coordinate bits that node positions are rounded to
    std::uint8_t slot_flags = 0;  // MDB_SLOT_MANAGED, MDB_SLOT_OWN_NOD
};

// The most nodes a restriction names: its node count field has 5 bits.
constexpr int MDB_RESTR_MAX_NODES = 32;

// A restriction record. The cost model reads kind, subkind and open; the graph access fills
// the rest (MDB_RouteGraph.h).
struct MDB_restr_type {
    std::uint8_t kind = 0;         // 0 to 6
    std::uint16_t subkind = 0;
    std::uint32_t open = 0;        // the open value
    std::uint16_t vehicle_mask = 0x3FF;
    bool has_time = false;         // a time-condition block follows the record
    bool flag12 = false;           // header bit 12, its use the kind's
    std::uint32_t time_pos = 0;    // its position in NOD
    std::uint8_t node_count = 0;   // 2 to 32
    std::uint32_t nodes[MDB_RESTR_MAX_NODES] = {};            // node ids along the restriction
    std::uint8_t road_index[MDB_RESTR_MAX_NODES - 1] = {};    // road of each step, in the via node's record
};

// Reads the links of a node of at least a level into links (room records); the graph access
// supplies it. Status 0, or that of the read.
using MDB_node_links_fn = int (*)(void* data, const MDB_rte_map_type* slot, std::uint32_t node, int min_level,
                                  MDB_link_type* links, int room, int* count);

// The cost values of a calculation's search context.
struct MDB_map_type;
struct MDB_line_work_type;
struct MDB_ulnk_hdr_type;

// What the leg-delay callback is told about a leg of a result or a link the search may take
// (the meaning for a link in brackets where it differs).
struct MDB_leg_delay_info_type {
    MDB_map_type* map = nullptr;              // the leg's per-map record (the link's)
    const MDB_rte_map_type* slot = nullptr;   // its routing map slot
    std::uint8_t road_class = 0;
    std::uint8_t side = 0;                    // 0 (1 on the search's backward side)
    std::uint8_t area = 0;                    // 0 (1 when area_option is 0)
    std::int32_t road = -1;                   // NET road offset
    std::uint32_t time = 0;                   // the leg's seconds (the link's travel time)
    std::int32_t node = -1;                   // the leg's node (the node being expanded)
    std::int32_t next_node = -1;              // the next leg's node (the link's target)
    std::uint16_t step_a = 0xFFFF;            // the link's steps on its road, smaller first
    std::uint16_t step_b = 0xFFFF;            // (0xFFFF: not located)
    const MDB_position_type* node_pos = nullptr;
    const MDB_position_type* next_pos = nullptr;
    const MDB_position_type* reference = nullptr;  // the first leg's node (the route's end position)
    std::uint32_t cosine = 0;                 // 0 (of the calculation's mean latitude)
    MDB_line_work_type* line_work = nullptr;
    const MDB_ulnk_hdr_type* road_record = nullptr;
    std::uint32_t length = 0;                 // metres
};
// Extra seconds for a leg or link; -1 closes a link for the search.
using MDB_leg_delay_fn = std::int32_t (*)(const MDB_leg_delay_info_type* info, std::uintptr_t data);

struct MDB_route_ctx_type {
    const MDB_rte_cfg_type* cfg = nullptr;  // never null once set up
    std::uint16_t class_speed_ms[MDB_ROAD_CLASSES] = {};
    std::uint16_t class_time_factor[MDB_ROAD_CLASSES] = {};
    std::uint16_t class_length_ratio[MDB_ROAD_CLASSES] = {};
    std::uint16_t class_flags = 0;     // MDB_CLASS_RATIOS when a ratio is in use
    std::uint32_t estimate_factor = 0;
    std::uint32_t cosine = 0x80000000u;  // of the mean latitude, 2^31 = 1
    std::uint32_t map_count = 1;
    const MDB_rte_map_type* bridge = nullptr;  // the bridge map's slot, or null
    MDB_node_links_fn node_links = nullptr;
    void* node_links_data = nullptr;
    MDB_leg_delay_fn leg_delay = nullptr;           // asked for every link the search may take
    std::uintptr_t leg_delay_data = 0;
    const MDB_position_type* leg_end = nullptr;     // the route's end position, for leg_delay
    // The avoided stretches this calculation has located on their roads so far, by their index
    // in cfg's avoided links (MDB_link_avoid_cost); emptied by MDB_route_cost_setup.
    mutable std::unordered_map<std::uint32_t, MDB_avoid_link_type> avoided_located;
    // The roads with avoided stretches that this calculation has met, by map id << 32 | road:
    // the steps of their nodes; emptied by MDB_route_cost_setup.
    mutable std::unordered_map<std::uint64_t, MDB_avoid_road_steps_type> avoided_road_steps;
    // Whether the line of a road between two nodes touches an avoided area, by map id << 32 |
    // road, the two nodes (the smaller first) and the area's index in cfg: each read once a
    // calculation (MDB_link_avoid_cost); emptied by MDB_route_cost_setup.
    struct AvoidLineKey_t {
        std::uint64_t road = 0, nodes = 0;
        std::uint32_t area = 0;
        bool operator==(const AvoidLineKey_t& o) const { return road == o.road && nodes == o.nodes && area == o.area; }
    };
    struct AvoidLineHash_t {
        std::size_t operator()(const AvoidLineKey_t& k) const
        {
            return std::hash<std::uint64_t>{}(k.road * 0x9E3779B97F4A7C15ull ^ k.nodes) ^ (std::size_t{k.area} << 1);
        }
    };
    mutable std::unordered_map<AvoidLineKey_t, bool, AvoidLineHash_t> avoided_lines;
    // The drawn points of the roads whose line was read for that, by map id << 32 | road (empty
    // when they could not be read); emptied by MDB_route_cost_setup.
    mutable std::unordered_map<std::uint64_t, std::vector<MDB_link_point_type>> avoided_road_points;
    // The avoidance checks' quick rejects, made by MDB_route_cost_setup from cfg.
    MDB_avoid_filter_type avoid_filter;
};

constexpr std::uint16_t MDB_CLASS_RATIOS = 0x8000;

// Sets the context's configuration (null: the defaults) and derives the per-class values from
// its search speeds. A cosine of 0 is taken as 1 (2^-31). Status 1 for a configuration that
// MDB_rte_cfg_check refuses.
int MDB_route_cost_setup(MDB_route_ctx_type* ctx, const MDB_rte_cfg_type* cfg, std::uint32_t cosine);
// Computes class_speed_ms and class_time_factor again from the travel speeds (classes whose
// travel speed is 0 keep their values), for the travel times of the result.
void MDB_route_cost_travel(MDB_route_ctx_type* ctx);

// Estimated distance in metres between two positions (latitude first).
std::uint32_t MDB_dist_estimate(const MDB_route_ctx_type* ctx, const MDB_position_type* a, const MDB_position_type* b);

// Travel time in seconds of length metres on a link of the class and speed code.
std::uint32_t MDB_link_time(const MDB_route_ctx_type* ctx, std::uint32_t length, int road_class, int speed_code,
                            bool miles);

// The smallest travel time a metre of link can take in the time mode, in 1/1024 s: the lowest
// per-metre factor of MDB_link_time over every class and speed code (in kilometres and in miles
// an hour) and the configured class speeds, lowered by a bridge factor below one. Every link's
// time is at least its length times this over 1024, which makes it a lower bound for the
// estimates that must never exceed the true remaining cost.
std::uint32_t MDB_link_time_floor(const MDB_route_ctx_type* ctx);

// The smallest cost a metre of link can take in the distance mode, in 1/128: class speeds
// above the defaults make their classes' links cost less than their length (the lowest class
// length ratio), never more than 128 (a metre costs at least a metre otherwise).
std::uint32_t MDB_distance_cost_floor(const MDB_route_ctx_type* ctx);

// True when the configuration closes the link to its vehicle (its access bit set, not only a
// carpool lane the vehicle may use, and a restricted access that closes rather than costs).
bool MDB_link_closed_to_vehicle(const MDB_rte_cfg_type* cfg, const MDB_link_type& link);
// Extra cost of a link from its flag word, for its base cost.
std::uint32_t MDB_link_flag_cost(const MDB_route_ctx_type* ctx, const MDB_link_type* link, std::uint32_t base);

// Turn cost; *u_turn (optional) receives whether the turn lies in the U-turn band.
std::uint32_t MDB_turn_cost(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, int class_in, int class_out,
                            int level_in, int level_out, std::uint8_t heading_in, std::uint8_t heading_out,
                            bool crossing_a, bool crossing_b, bool halve, bool zero, bool reverse, bool* u_turn);

// Crossing cost at a node over its links; *highest (optional) receives the highest crossing
// class (crossing_class - 1 when no link crosses).
std::uint32_t MDB_crossing_cost(const MDB_route_ctx_type* ctx, const MDB_link_type* links, int count,
                                std::uint8_t heading_in, std::uint8_t heading_out, int class_in, int level_in,
                                bool reverse, int* highest);

// Summed crossing cost of the nodes along the link's road from the link's target on, in the
// link's direction, through ctx->node_links. side_level is the level of the arriving search
// entry's side. 0 without a reader or with crossing_level 0.
std::uint32_t MDB_node_crossing_cost(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, std::uint32_t node,
                                     const MDB_link_type* link, int side_level, bool reverse);

// Penalty of one restriction record: 0, seconds (metres in distance mode) or -1 for closed.
std::int32_t MDB_restriction_penalty(const MDB_restr_type* restriction, const MDB_route_ctx_type* ctx);

// What the search knows about a link it may take from a node.
struct MDB_link_cost_in_type {
    const MDB_rte_map_type* slot = nullptr;     // the node's slot
    std::uint32_t node = 0;
    const MDB_link_type* link = nullptr;        // the link to take
    const MDB_link_type* node_links = nullptr;  // all links of the node (crossing costs)
    int node_link_count = 0;
    std::uint32_t arriving_road = 0xFFFFFFFFu;  // none at a search origin
    int arriving_class = 0;
    int arriving_level = 0;
    std::uint8_t arriving_heading = 0;          // direction of travel into the node
    int side_level = 0;
    bool crossing_a = false;
    bool crossing_b = false;
    bool halve = false;
    bool zero = false;
    bool reverse = false;
    bool u_turn_allowed_here = false;  // the search allows a U-turn at this node
    bool direction_mark = false;       // the arriving entry's direction mark matches the turn
};

struct MDB_link_cost_out_type {
    std::uint32_t base = 0;      // travel time or length, with flag costs and bridge factor
    std::uint32_t turn = 0;      // turn cost, or the crossing cost that replaced a zero one
    std::uint32_t crossing = 0;  // chain crossing cost
    std::int64_t extra = 0;      // penalties and surcharges; negative for a class faster than its default
    bool u_turn = false;
    // base + turn + crossing + extra: 0 when negative, at most 0xFFFFFFFE.
    std::uint32_t total() const;
};

// The soft costs of taking a link (road change, turn, crossings, class drop and the distance
// mode's class surcharges) choose between routes of about the same time or length; they never
// make one plainly longer or slower. The soft costs of the link itself, and those of the turn
// onto it, are each at most its base cost shifted right by the configuration's soft_cost_shift
// (6 by default: a route costs at most 1/32 more than its time or length, and the route found
// is never more than about 3 % slower, in the distance mode longer, than the best one); a shift
// of 0 leaves them unbounded. The distance mode shifts them MDB_DISTANCE_SOFT_SHIFT further
// (1/512 of a link's length by default): with 1/64 its turn and class costs chose a route up
// to 0.08 % longer than the same pair's fastest route (4 of 1,000 pairs of the generated
// country), and up to 0.72 % longer than the shortest one on Liechtenstein; with 1/512 they
// still choose between routes within a few metres a kilometre, and neither happens.
constexpr unsigned MDB_DISTANCE_SOFT_SHIFT = 3;

inline std::uint64_t MDB_soft_cost_cap(const MDB_rte_cfg_type& cfg, std::uint64_t base)
{
    if (cfg.soft_cost_shift == 0) return std::uint64_t{1} << 62;
    return base >> std::min<unsigned>((cfg.soft_cost_shift & 63) + (cfg.fastest ? 0 : MDB_DISTANCE_SOFT_SHIFT), 63);
}

// Cost of taking a link: 0 with *out filled, 3 when the link is closed or dropped.
int MDB_link_cost(const MDB_route_ctx_type* ctx, const MDB_link_cost_in_type* in, MDB_link_cost_out_type* out);

#endif
