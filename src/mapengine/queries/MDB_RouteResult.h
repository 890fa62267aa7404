#ifndef MDB_ROUTERESULT_H
#define MDB_ROUTERESULT_H
// MDB_RouteResult.h - the result of a route calculation: a header, the map-change items and the
// route records, one per graph node of the route from the start to the end, laid out one after
// the other in one block. The header names its parts by byte offsets from its own start, never
// by pointers, so that the block can be moved or copied and read by any reader.
//
// Angles are 1/256 circle; a turn angle is the leaving heading minus the arrival direction
// (0 straight on, 1-127 right, 128 back, 129-255 left).

#include "mapengine/queries/MDB_RoadPos.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct MDB_route_result_type {
    std::uint32_t rec_count = 0;
    std::uint16_t item_count = 0;
    std::uint16_t reserved = 0;
    std::uint32_t cost = 0;          // seconds when fastest, else metres; at least 1
    std::uint32_t length = 0;        // metres, the start piece included
    std::uint32_t time = 0;          // seconds, the start piece included
    std::uint32_t start_length = 0;  // from the start road position to the first record's node
    std::uint32_t start_time = 0;
    std::uint32_t items_offset = 0;  // from the header's start; 0 when there are no items
    std::uint32_t recs_offset = 0;   // from the header's start
};
static_assert(sizeof(MDB_route_result_type) == 36, "the result header is 36 bytes");

constexpr std::uint32_t MDB_ROUTE_NO_NODE = 0xFFFFFF;
constexpr std::uint32_t MDB_ROUTE_NO_ROAD = 0xFFFFFF;

// One route record (32 bytes). Named so as not to clash with the routing record of the node
// section (MDB_route_rec_type).
struct MDB_route_node_rec_type {
    std::uint32_t map_id = 0;
    std::uint16_t road_lo = 0xFFFF;  // the NET road by which the route leaves the node
    std::uint8_t road_hi = 0xFF;
    std::uint8_t maneuver = 0;       // bits 0-4 the manoeuvre code, 5-7 by code
    std::uint16_t node_lo = 0xFFFF;  // node id within its map
    std::uint8_t node_hi = 0xFF;
    std::uint8_t rec_flags = 0;      // bits 0-5 turn angle / 4, bit 6 leaving link's direction bit,
                                     // bit 7 the whole-road mark
    std::uint32_t length = 0;        // metres to the next record (the last: to the end position)
    std::uint32_t time = 0;          // seconds to the next record, delay included
    std::uint32_t delay = 0;
    std::int32_t node_lat = 0;
    std::int32_t node_lon = 0;
};
static_assert(sizeof(MDB_route_node_rec_type) == 32, "a route record is 32 bytes");

// A map-change item (20 bytes).
struct MDB_map_change_type {
    std::int32_t cross_lat = 0;
    std::int32_t cross_lon = 0;
    std::uint32_t cross_line = 0;
    std::uint16_t cross_piece = 0;
    std::uint16_t cross_point = 0;
    std::uint8_t cross_flags = 0;
    std::uint8_t pad[3] = {};
};
static_assert(sizeof(MDB_map_change_type) == 20, "a map-change item is 20 bytes");

// Manoeuvre codes of map changes.
constexpr std::uint8_t MDB_MANEUVER_MAP_CHANGE = 20;

inline std::uint32_t MDB_route_rec_node(const MDB_route_node_rec_type& r)
{
    return r.node_lo | (std::uint32_t{r.node_hi} << 16);
}
inline std::uint32_t MDB_route_rec_road(const MDB_route_node_rec_type& r)
{
    return r.road_lo | (std::uint32_t{r.road_hi} << 16);
}

// The exit a record that leaves a roundabout names (codes 15, 16, 18 and 19): 1 for the first
// exit after the route came onto the roundabout, up to 8; 0 for any other record.
inline int MDB_route_rec_exit(const MDB_route_node_rec_type& r)
{
    const int code = r.maneuver & 0x1F;
    const int m = r.maneuver >> 6;
    if (code == 15 || code == 16) return m + 1;
    if (code == 18 || code == 19) return m + 5;
    return 0;
}

// The parts of a result block of size bytes: null when the header's counts and offsets do not
// fit in it.
const MDB_route_node_rec_type* MDB_route_result_recs(const MDB_route_result_type* result, std::size_t size);
const MDB_map_change_type* MDB_route_result_items(const MDB_route_result_type* result, std::size_t size);
// Bytes of a result: header, items and records.
std::size_t MDB_route_result_size(const MDB_route_result_type* result);

// What the driver hands to the result builder: the route's nodes in order with the leg after
// each node.
struct MDB_route_leg_type {
    const MDB_rte_map_type* slot = nullptr;
    std::uint32_t node = 0;          // node id in the slot's map
    MDB_position_type pos{0, 0};
    std::uint32_t road = MDB_ROUTE_NO_ROAD;  // leaving road
    std::uint32_t length = 0;        // metres to the next node (the last: to the end position)
    std::uint32_t time = 0;
    std::uint8_t turn = 0;           // turn angle at the node
    bool direction = false;          // leaving link's direction bit
};

// Writes a result into area (room bytes): header, one map-change item for every pair of
// consecutive legs in maps of different families or into or out of the bridge map (its id, 0
// none), one record per leg. 2 when the area cannot hold it; no byte is written past room.
int MDB_route_result_write(void* area, std::size_t room, const MDB_route_leg_type* legs, std::uint32_t count,
                           std::uint32_t cost, std::uint32_t start_length, std::uint32_t start_time,
                           std::uint32_t bridge_map_id = 0);

// The finishing pass over a written result: a record alone in its map between two others is
// doubled (MDB_route_double_lone_records); the records where the map changes get code 20 (the
// last record before the change) and 21 (the first after it) with the change's kind in bits 5
// to 7 (MDB_map_change_kind; kind 4 once the route passed meeting_node, the node id where the
// search's two sides met, -1 none); the changes with a kind fill the items reserved in route
// order (the crossing's place, its turn angle) and are split into crossing records of their own
// at the end (MDB_split_map_changes). Checks that every item reserved was filled and that the
// first record's node is one of the start position's nodes. With the slots of the maps (found
// by map id), a record whose leaving link ends short of the next record's node gets a record
// for the node it passes (roads below level 3, ramps); the other records get the manoeuvre code
// of their node's description (MDB_describe_node, MDB_classify_maneuver, with the restriction
// marks next to the node, MDB_stretch_marks), their marks (MDB_mark_maneuver) and revise the
// previous record over a short unnamed link (MDB_revise_previous); the first record arrives by
// the start's road when the start lies off its node; going on without a code onto a road whose
// record flag differs is code 26; a record whose leg is one whole road gets the whole-road
// mark (bit 7 of rec_flags);
// a record that leaves a roundabout counts the exits passed on it since the route came onto it
// (MDB_count_roundabout_exits: those at the leaving node included, on the side the
// roundabout's traffic leaves by) and names the exit taken (MDB_route_rec_exit); past the
// eighth it is a plain turn. Then two
// passes over the codes: two turns across the traffic (left under right-hand traffic) within
// 30 m that add up to 112 to 144 units and leave by a one-way become one turn back (code 4,
// mark 0x20) at the first node and no code at the second (a read failure ends the pass with
// its status); and a keep code within 60 m before a turn to its side (25 before 2, 24 before 6)
// is dropped, the walk back passing records without a code and stopping at any other. With
// the bridge map's id (among the slots), its turns (codes 2, 3, 5, 6) from a road of class 5
// or more, or onto one, become bridge turns (17; marked 0x40 from an arriving class of 6),
// the arriving road the previous bridge record's or the start's; 1 when a road cannot be read.
// 1 when the first node is wrong, 2 when the result's parts do not fit in size bytes or more
// map changes than items reserved.
// What finishing passes keep of their maps from one calculation to the next: the nodes they
// described, as MDB_describe_node_read read them (nodes with restriction records are read again
// each time), and the kinds and first labels of the roads. It holds at most budget bytes: when
// more would be kept, everything goes. A map that is closed must be forgotten first; one memo
// serves one pass at a time.
struct MDB_finish_memo_type;
MDB_finish_memo_type* MDB_finish_memo_new(std::size_t budget_bytes);
void MDB_finish_memo_free(MDB_finish_memo_type* memo);
void MDB_finish_memo_forget(MDB_finish_memo_type* memo, const MDB_map_type* map);
std::size_t MDB_finish_memo_bytes(const MDB_finish_memo_type* memo);

// (memo: optional, the pass reads every node and road otherwise.)
int MDB_finish_route(MDB_route_result_type* result, std::size_t size, const MDB_road_pos_type* start,
                     const MDB_road_pos_type* end, const MDB_rte_map_type* const* slots = nullptr, int slot_count = 0,
                     const MDB_rte_cfg_type* cfg = nullptr, MDB_finish_memo_type* memo = nullptr,
                     std::uint32_t bridge_map_id = 0, std::int32_t meeting_node = -1);

// Where record i's leaving link ends at a node short of the next record's (on roads below level
// 3, and on ramps and roads of kind 1 at any level), a record for that node is inserted after
// i: i keeps the link's length and seconds by its class (its extra seconds kept; at a node with
// restriction records the class of an override from the previous record's road), the new record
// the rest, no code, i's road and direction bit, and as turn angle the bend of the road there.
// The finishing pass inserts them and then merges those that need no manoeuvre back into the
// record before. 1 when i's leaving link or the way on cannot be found (the record is inserted
// in the second case), 2 without room (size bytes) for one more record.
int MDB_insert_passed_node(MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                           int slot_count, const MDB_rte_cfg_type* cfg, std::uint32_t i);

// The exits a route passes on a roundabout, counted on the side traffic leaves it by under
// right-hand traffic (first) and under left-hand traffic (second): one for each node with such
// an exit.
struct MDB_roundabout_exits_type {
    std::uint32_t first = 0, second = 0;
};
// Adds the exits record i passes on its roundabout road to *exits: the road is walked node by
// node from i's node to the next record's (the leg may pass nodes without records), and at each
// node after i's own (at i's own too when start_road, the road of a start that lies on the
// roundabout before it, is given) every enterable link off the roundabout counts by its side of
// the way on. A record on a road that is no roundabout sets *exits to none. 1 for missing
// arguments or an index without a next record.
int MDB_count_roundabout_exits(const MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                               int slot_count, std::uint32_t i, std::int32_t start_road, MDB_roundabout_exits_type* exits);

// The links of record r's leg to the node `to` (the next record's, in r's map): from r's node
// along r's road by its direction bit, node by node (a record that goes on along its road
// takes the records of the nodes after it, so that its leg may pass several). Where the road
// leaves a node by more than one link in that direction, the link reaching `to` is taken, else
// the last of them (as the roundabout exit count walks). False when the chain breaks before
// `to`: links then holds nothing.
bool MDB_route_leg_links(const MDB_rte_map_type* slot, const MDB_route_node_rec_type& r, std::uint32_t to,
                         std::vector<MDB_link_type>* links);

// The leg delays of a finished result: for every record but the last whose node and the next
// record's node are nodes of one map and whose road is known, the callback's answer (0 when
// negative) becomes the record's delay and is added to its time and to the header's time.
// Records whose map is not among the slots or whose link cannot be read are passed over. 1 for
// missing arguments, 2 when the result does not fit in size bytes.
int MDB_apply_leg_delays(MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                         int slot_count, const MDB_rte_cfg_type* cfg, MDB_leg_delay_fn leg_delay,
                         std::uintptr_t leg_delay_data);

#endif
