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
// by a turn becomes the turn. *state ends as the previous record's code.
void MDB_revise_previous(MDB_route_node_rec_type* prev, std::uint32_t length, const MDB_rec_node_facts_type& here,
                         const MDB_rec_node_facts_type& before, int* state, int* code, std::uint8_t* marks);

#endif
