#ifndef MDB_ROUTEFINISHSTEPS_H
#define MDB_ROUTEFINISHSTEPS_H
// MDB_RouteFinishSteps.h - steps of the finishing pass over a route result that work on the
// records alone or on one record's roads: headings at a record's node, the turn angles at the
// route's ends, restriction marks and sign entries along a stretch of a road, the kinds of map
// changes, the copy of a record that is alone in its map and the split of map changes into a
// crossing record of their own.

#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RouteResult.h"

#include <cstddef>
#include <cstdint>

struct MDB_ulnk_hdr_type;

// Map-change kinds, bits 5 to 7 of the manoeuvre byte of records with codes 20 and 21.
constexpr int MDB_MAP_CHANGE_NONE = 0;            // one family, no bridge map
constexpr int MDB_MAP_CHANGE_INTO_BRIDGE = 1;     // the next map is the bridge map
constexpr int MDB_MAP_CHANGE_IN_BRIDGE = 2;       // this record lies in the bridge map
constexpr int MDB_MAP_CHANGE_FAMILY = 3;          // another family, the meeting node not passed yet
constexpr int MDB_MAP_CHANGE_FAMILY_PASSED = 4;   // another family after the meeting node

inline int MDB_route_rec_change_kind(const MDB_route_node_rec_type& r)
{
    return r.maneuver >> 5;
}

// The kind of a change from the map of slot `here` into that of `next`; bridge_map_id 0: none.
int MDB_map_change_kind(const MDB_rte_map_type* here, const MDB_rte_map_type* next, std::uint32_t bridge_map_id,
                        bool meeting_passed);

// The heading at record index's node: leaving (the first link there on the record's road with
// its direction bit; for the last record the end position's heading towards the node turned by
// 128) or arriving (the first link on the previous record's road whose direction bit differs
// from that record's, turned by 128; for the first record the start position's heading towards
// the node). 1 when a first or last record's node is neither node of its position or an index
// is out of range, 3 when the node has no such link, else the link reader's status.
int MDB_record_heading(const MDB_route_node_rec_type* recs, std::uint32_t count, const MDB_rte_map_type* const* slots,
                       int slot_count, const MDB_road_pos_type* start, const MDB_road_pos_type* end, std::uint32_t index,
                       bool leaving, std::uint8_t* heading);

// The turn angles at the route's two ends, into bits 0 to 5 of rec_flags (bits 6 and 7 kept);
// the search's legs carry those of the nodes between. At the first record from the start
// position's heading towards its node (when the start lies on the node: the configured start
// heading, else 0); at the last record towards the end position (0 when the end lies on the
// node). Angles whose headings cannot be read are 0. The turn and crossing costs are in the
// route's cost already (the search adds them); the records' seconds stay travel time.
void MDB_route_turn_times(MDB_route_node_rec_type* recs, std::uint32_t count, const MDB_rte_map_type* const* slots,
                          int slot_count, const MDB_road_pos_type* start, const MDB_road_pos_type* end,
                          const MDB_rte_cfg_type* cfg);

// Restriction marks and sign entries on a road between two of its nodes.
struct MDB_stretch_marks_type {
    std::uint16_t step = 0;       // of node a on the road
    std::uint16_t next_step = 0;  // of node b
    bool signs = false;           // the road's node link table has entries between the two steps
    bool first_mark = false;      // a mark of the mask lies next to node a
    bool last_mark = false;       // next to node b
};
// The step numbers of nodes a and b on the road (road: its record, MDB_road_get) and, when the
// road has a step mark table, whether the mark of the step next to each node (the smaller step,
// and the step before the larger) has a bit of mask. 3 when a node is not on the road.
int MDB_stretch_marks(MDB_map_type* map, const MDB_ulnk_hdr_type* road, std::int32_t a, std::int32_t b, std::uint8_t mask,
                      MDB_stretch_marks_type* out);

// A record whose map differs from those of the records before and after it is doubled: the
// first of the two has length and time 0, so that one takes the change into its map and the
// other the change out of it. 2 when the result's room (size bytes) cannot hold the copies.
int MDB_route_double_lone_records(MDB_route_result_type* result, std::size_t size);

// Gives each map change with a kind (1 to 4) a crossing record of its own, using the items in
// order: for kinds 1 and 3 the code-21 record becomes the crossing (node 0xFFFFFF, the previous
// record's road, length and time, the item's flags) and a copy of it after it takes the turn
// code of the crossing's angle, while the code-20 record keeps only its node; for kinds 2 and 4
// the code-20 record takes the turn code and the item's flags and a copy after it (no road, no
// node, nothing to drive) keeps code 20. 2 when the room (size bytes) is too small.
int MDB_split_map_changes(MDB_route_result_type* result, std::size_t size);

// What the map-change readers need of the calculation: the slots of its maps (by map id), the
// start position (whose road arrives at the first record), the configuration, the travel times
// of the classes and the road finder's storage.
struct MDB_map_change_env_type {
    const MDB_rte_map_type* const* slots = nullptr;
    int slot_count = 0;
    const MDB_road_pos_type* start = nullptr;
    const MDB_rte_cfg_type* cfg = nullptr;
    const MDB_route_ctx_type* times = nullptr;
    MDB_line_work_type* work = nullptr;
};

// The crossing of the map change after record i (code 20) as a road position in the map of
// `other`, within radius metres of the crossing node: MDB_map_change_at_new for changes into the
// bridge map or another family (the crossing node is record i's own, the position lies in the
// next record's map), MDB_map_change_at_old for changes out of the bridge map or into another
// family after the meeting node (the crossing node is the next record's, the position lies in
// record i's map); above level 0 on the main road types, on all where none of those is found.
// The item gets the position's point, line, piece and point index (one more,
// and flag bit 6, when the node beyond is the position's node B); record i gets the position's
// road and, as its length and time, the way from the position to the node beyond it (the next
// record's node, or record i's own for _at_old); the header's length and time follow. *heading
// ends as the heading along the road at the crossing the way the route goes, for the turn angle
// of the crossing. The finder's status when no road is found, 1 when the node beyond is neither
// node of the position (the item and record i then keep what was written), else the node
// reader's status.
int MDB_map_change_at_new(const MDB_map_change_env_type& env, MDB_route_result_type* result, std::uint32_t i,
                          const MDB_rte_map_type* other, std::uint32_t radius, MDB_map_change_type* item,
                          std::uint8_t* heading);
int MDB_map_change_at_old(const MDB_map_change_env_type& env, MDB_route_result_type* result, std::uint32_t i,
                          const MDB_rte_map_type* other, std::uint32_t radius, MDB_map_change_type* item,
                          std::uint8_t* heading);

// The fork that a keep code (24, 25) at record i belongs to: walking back from i's node along
// the arriving road (d: i's node description, its arrival link the first step), over records
// without a code in the same map, up to 4000 m, the first node with another link and more
// than one link ahead. rec: the record for the fork's node, a copy of the record whose leg holds
// it (after: its index) with the fork's node and position, the metres from the fork to the end
// of that leg and their share of its seconds, no code, the direction bit of the leg and the turn
// angle of the route's link there; desc: the fork's description. 3 when there is none.
struct MDB_keep_fork_type {
    MDB_route_node_rec_type rec;
    MDB_node_desc_type desc;
    std::uint32_t after = 0;
};
int MDB_find_keep_fork(const MDB_node_desc_type& d, const MDB_route_node_rec_type* recs, std::uint32_t count,
                       std::uint32_t i, const MDB_rte_map_type* const* slots, int slot_count, const MDB_rte_cfg_type* cfg,
                       MDB_keep_fork_type* out);

// What the pass knows of a record's node when it marks and revises manoeuvre codes.
struct MDB_rec_node_facts_type {
    bool described = false;       // desc holds the node's description
    MDB_node_desc_type desc;
    std::uint8_t turn = 0;        // the turn angle at the node
    int arriving_kind = 0, leaving_kind = 0;
    int arriving_class = 0, arriving_level = 0;
    bool arriving_mark = false;   // a restriction mark next to the node on the arriving stretch
    bool signs = false;           // sign entries along the leaving stretch
    bool arriving_named = false;  // the arriving road's first label is a name
    bool leaving_named = false;
    bool left_hand = false;
};

// The marks a code gets at its node (code 8 onto a ramp: 0x40, or no code at all right after
// another manoeuvre; code 10: 0x40 for an exit on the right that is not the only way right,
// 0x80 from a major road): the code, the marks in *marks. state is the previous record's code,
// previous_length its length.
int MDB_mark_maneuver(int code, const MDB_rec_node_facts_type& here, int state, std::uint32_t previous_length, bool first,
                      std::uint8_t* marks);

// The rules that revise the previous record (prev, whose code is *state and turn angle pt) from
// this record's code *code and marks *marks, over a short unnamed link or ramp between the two:
// a turn and its continuation become one turn at the first node (the merge), an exit followed
// by a turn becomes the turn. *state ends as the previous record's code. True when the previous
// record was revised.
bool MDB_revise_previous(MDB_route_node_rec_type* prev, std::uint32_t length, const MDB_rec_node_facts_type& here,
                         const MDB_rec_node_facts_type& before, int* state, int* code, std::uint8_t* marks);

#endif
