#ifndef MDB_ROUTESEARCH_H
#define MDB_ROUTESEARCH_H
// MDB_RouteSearch.h - the route search and its driver: a bidirectional, hierarchical
// best-first search over the routing graphs of the maps of a calculation, from a start road
// position forward and from an end road position backward, and the driver that lays out the
// work area, runs the search and writes the result (MDB_RouteResult.h).
//
// The search states are directed: a state is a node reached from a previous node by a road, so
// that turn bans and turn costs at a node apply exactly. Each side climbs to higher road levels
// (the levels of the links it takes) as it settles more states, up to the configuration's
// top_level; with top_level 0 the search is exact (a bidirectional Dijkstra search) over maps
// that meet at boundary nodes. A climbing side keeps the states it reaches across a map edge in
// its pending list until a flush rule lets them in. Into a map of another family or the bridge
// map the search goes at a road near the boundary node, at the cost of the straight line.
// On the main roads' level (3), with the other side there too, a side goes along a chain of
// that level's links (nodes where only lower roads join) to its next junction without a state
// at each node; a record's node before it is then the chain's last node, not its parent's
// node, and the route's legs take the chain's nodes from the map again.
// Every record lives in the caller's work area; a search that runs out of it answers status 2.
//
// A node reference is the node id in the low id_bits bits and the map's number in the
// calculation's map table above them.

#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::uint32_t MDB_NO_NODE = 0xFFFFFFFFu;
constexpr std::uint32_t MDB_NO_INDEX = 0xFFFFFFFFu;

// An open search state.
struct MDB_search_node_type {
    std::uint32_t node = MDB_NO_NODE;
    std::uint32_t prev = MDB_NO_NODE;
    std::uint16_t flags = 0;          // bits 0-2 level of the arriving link, bit 3 forward side, bit 8 its direction bit
    std::uint32_t road = MDB_ROUTE_NO_ROAD;
    std::uint32_t cost = 0;
    std::uint32_t estimate = 0;
    std::uint32_t parent = MDB_NO_INDEX;  // closed record of prev
    std::uint32_t length = 0;             // metres of the arriving link
    std::uint32_t link_flags = 0;         // of the arriving link
    std::uint8_t class_byte = 0;          // of the arriving link
    double key = 0;                       // cost plus the side's potential at the node (heap order)
};

// A settled search state: 32 bytes, so that the work area holds as many as it can (a side
// climbs by the share of these records in use). What a route needs of it: the state (node, the
// node before it and the road between), its cost, its parent record, the next record of its
// hash bucket, and the arriving link as the route's leg (length, flags, class byte). The class
// byte shares a word with the parent's index (24 bits): a work area holds at most
// MDB_CLOSED_MAX_RECORDS records.
constexpr std::uint32_t MDB_CLOSED_MAX_RECORDS = 0xFFFFFFu - 1;
struct MDB_closed_node_type {
    std::uint32_t node = MDB_NO_NODE;
    std::uint32_t prev = MDB_NO_NODE;
    std::uint32_t road = MDB_ROUTE_NO_ROAD;
    std::uint32_t cost = 0;
    std::uint32_t next = MDB_NO_INDEX;  // in its hash bucket
    std::uint32_t length = 0;
    std::uint32_t link_flags = 0;
    std::uint32_t parent_class = 0xFFFFFFFFu;  // bits 0-23 the parent record (0xFFFFFF none), 24-31 the class byte

    // The closed record of prev (MDB_NO_INDEX none).
    std::uint32_t parent() const
    {
        const std::uint32_t v = parent_class & 0xFFFFFFu;
        return v | (((v + 1) >> 24) * 0xFF000000u);
    }
    void set_parent(std::uint32_t i) { parent_class = (parent_class & 0xFF000000u) | (i & 0xFFFFFFu); }
    std::uint8_t class_byte() const { return static_cast<std::uint8_t>(parent_class >> 24); }
    void set_class_byte(std::uint8_t c) { parent_class = (parent_class & 0xFFFFFFu) | (std::uint32_t{c} << 24); }
};
static_assert(sizeof(MDB_closed_node_type) == 32, "a settled state takes 32 bytes");

// The open list keeps the states apart from their keys: a binary heap of (key, record)
// pairs moves 16 bytes a step, the records stay where they were written. A record and its heap
// entry take the room of one MDB_search_node_type.
struct MDB_open_key_type {
    double key = 0;
    std::uint32_t rec = 0;
    std::uint32_t hint = 0xFFFFFFFFu;  // where the node cache holds the node's record (when known)
};
// (A record leaves out what the others give: its estimate is not used.) 32 bytes: half a
// cache line.
struct MDB_open_rec_type {
    std::uint32_t node, prev;  // a free record: node is the next free one
    std::uint32_t road, cost, parent, length, link_flags;
    std::uint16_t flags;
    std::uint8_t class_byte;
};
static_assert(sizeof(MDB_open_rec_type) == 32, "an open record takes 32 bytes");
// The bytes of the work area an open state takes: its heap entry and its record.
constexpr std::size_t MDB_ROUTE_OPEN_STATE_BYTES = sizeof(MDB_open_key_type) + sizeof(MDB_open_rec_type);

// The open states' heap: the parent of entry i (above 0), and the first entry without a child
// in a heap of n entries.
constexpr std::uint32_t MDB_open_heap_parent(std::uint32_t i) { return (i - 1) / 2; }
constexpr std::uint32_t MDB_open_heap_first_leaf(std::uint32_t n) { return n / 2; }

// One side of the search.
struct MDB_search_side_type {
    MDB_open_key_type* heap = nullptr;     // open states, a binary heap by key
    MDB_open_rec_type* recs = nullptr;     // their records
    std::uint32_t recs_used = 0;           // records ever taken
    std::uint32_t free_rec = 0xFFFFFFFFu;  // the first free record
    std::uint32_t heap_count = 0;
    std::uint32_t heap_room = 0;
    std::uint32_t* hash = nullptr;         // closed records by node
    std::uint32_t hash_mask = 0;           // buckets in use - 1: they double as the side settles more
    std::uint32_t hash_room = 0;           // buckets reserved (a power of two)
    std::uint32_t hash_records = 0;        // closed records of this side
    const MDB_road_pos_type* origin = nullptr;
    std::uint16_t origin_map = 0;
    const MDB_road_pos_type* target = nullptr;
    std::uint16_t target_map = 0;
    std::uint8_t level = 0;
    std::uint32_t reach = 0;               // metres: the farthest settled state from the origin
    double first_key = -1;                 // the key of the first state settled (-1 none yet)
    std::uint8_t seeds_open = 0;           // start states not yet taken from the open states
    // States reached across a map edge wait in the pending list (by key, at most the list's
    // room) until the side flushes it into its open states; once flushed, states reached across
    // an edge go straight in.
    MDB_search_node_type* pending = nullptr;
    std::uint8_t pending_room = 0;
    std::uint8_t pending_count = 0;
    std::uint16_t pending_runs = 0;        // expansions since the list got its first state
    std::uint8_t stalls = 0;               // expansions in a row that did not lower best_estimate (at most 255)
    bool flushed = false;
    bool in_bridge = false;                // the side's origin lies in the bridge map
    std::uint32_t best_estimate = 0;       // metres: the least distance from an expanded node to the target
    std::uint8_t level0_changes = 0;       // changes into a map of another family at level 0
    // Climbing: states reached on a level above the side's (from a lower-level state), those of
    // them that moved away from the target on a one-way link, and how many expansions found
    // ups at the level row's three counts; the closed records' free counts that gate it.
    std::uint16_t ups = 0;
    std::uint16_t ups_away = 0;
    std::uint8_t up_runs[3] = {};
    std::uint16_t below_other = 0;         // states opened while the side was below the other one
    // Nodes the side passed along chains of its level without states of their own: in the
    // time mode a side climbs by them as by the records they would have taken.
    std::uint32_t chain_nodes = 0;
    std::uint32_t free_mark1 = 0;
    std::uint32_t free_mark2 = 0;
};

// An open state's record: stored in a free record (or a new one) when the state goes into the
// heap, its index returned; and the state taken back out of its heap entry, the record freed.
inline std::uint32_t MDB_open_store(MDB_search_side_type& s, const MDB_search_node_type& n)
{
    std::uint32_t r = s.free_rec;
    if (r != MDB_NO_INDEX) {
        s.free_rec = s.recs[r].node;
    } else {
        r = s.recs_used++;
    }
    s.recs[r] = MDB_open_rec_type{n.node, n.prev, n.road, n.cost, n.parent, n.length, n.link_flags, n.flags, n.class_byte};
    return r;
}

inline MDB_search_node_type MDB_open_take(MDB_search_side_type& s, const MDB_open_key_type& entry)
{
    MDB_open_rec_type& r = s.recs[entry.rec];
    MDB_search_node_type out;
    out.node = r.node;
    out.prev = r.prev;
    out.flags = r.flags;
    out.road = r.road;
    out.cost = r.cost;
    out.parent = r.parent;
    out.length = r.length;
    out.link_flags = r.link_flags;
    out.class_byte = r.class_byte;
    out.key = entry.key;
    r.node = s.free_rec;
    s.free_rec = entry.rec;
    return out;
}

// One row of the level table: how a side climbs from its level. Row set level_table, one row
// per level 0 to 4 (a side on level 5 or above has none).
struct MDB_route_level_row_type {
    std::uint8_t count[3];   // ups ...
    std::uint8_t runs[3];    // ... seen in at least this many expansions
    std::uint32_t distance;  // metres the side must have reached from its origin
    std::uint8_t mem1;       // per cent of the closed records in use that lets a side climb on fewer ups
    std::uint8_t mem2;       // per cent that must be in use before a side climbs at all
    std::uint8_t keep;       // states below the new level kept when climbing
    std::uint8_t slack;      // 256ths above the best key within which they are kept
};
extern const MDB_route_level_row_type MDB_route_level_rows[25];

// Statistics of a driver run. A search run again (it learnt a ban or a class override along a
// via road too late for its states) counts the work of every run: the counts add up over the runs, open_peak and
// top_level are the largest of any, closed_used is the last run's.
struct MDB_route_stats_type {
    std::uint32_t settled = 0;      // states settled by both sides
    std::uint32_t meetings = 0;
    std::uint32_t closed_used = 0;  // closed records used
    std::uint32_t open_peak = 0;    // the most open states of one side
    std::uint32_t memory[3] = {};   // bytes: context and tables, open states, closed records
    std::uint8_t top_level = 0;     // highest level a side reached
    std::uint32_t crossings = 0;    // map crossings taken by the search
    std::uint32_t flushes = 0;      // pending lists flushed into the open states
    std::uint32_t maps_supplied = 0;  // maps the map-search callback added
    std::uint32_t nod_opened = 0;   // NOD files of managed maps opened again
    std::uint32_t nod_closed = 0;   // and closed to keep the open-map list's bound
    std::uint32_t evicted = 0;      // open states given up when a side's open states filled their room
    std::uint32_t search_runs = 0;  // runs of the searches (more than one each: a ban learnt late)
    // Steps not taken because a side's progress along bans (and class overrides) of three or
    // more links took more sets than it can tell apart: the route found may cost more than the
    // best, or none be found.
    std::uint32_t long_refused = 0;
};

// Asked at a map edge for further maps around pos: fills up to offered slots (each from an
// opened per-map record that stays open while the calculation runs) and answers how many it
// filled. maps: the calculation's map table, map_count maps; family: the current map's.
using MDB_route_map_search_fn = int (*)(const MDB_position_type* pos, MDB_rte_map_type* const* maps, int map_count,
                                        MDB_rte_map_type* slots, int offered, std::uint16_t family, std::uintptr_t data);

// A node as the progress callback sees it: its map's id and its id there (0, 65535 and 255
// for none).
struct MDB_step_report_type {
    std::uint32_t map_id = 0;
    std::uint16_t spare16 = 65535;
    std::uint8_t spare8 = 255;
    std::uint16_t id_low = 65535;   // bits 0-15 of the node id
    std::uint8_t id_high = 255;     // bits 16-23
    std::uint8_t spare8b = 0;
    std::uint32_t spare32 = 0;
};

// What the search tells its progress callback: kind 7 the progress in percent (both nodes
// null), asked at every step; the search events, only when the configuration's quiet is clear:
// a state's node with the node it came from as the entry.
enum MDB_route_event_kind {
    MDB_ROUTE_EVENT_OPENED = 0,     // a state joined the open states
    MDB_ROUTE_EVENT_SETTLED = 1,    // a state was settled
    MDB_ROUTE_EVENT_CLIMBED = 2,    // a state was reached on a level above its side's
    MDB_ROUTE_EVENT_MEETING = 3,    // the two sides met at the node (entry: the forward side's node before it)
    MDB_ROUTE_EVENT_CROSSED = 4,    // the search crossed into another map at a boundary node (entry: the first node there)
    MDB_ROUTE_EVENT_DEAD_END = 5,   // a boundary node where no other map goes on
    MDB_ROUTE_EVENT_EVICTED = 6,    // an open state was given up to make room
    MDB_ROUTE_EVENT_PROGRESS = 7,
};

// The progress callback: (kind, node, entry, percent, data); false cancels the search (status 1).
using MDB_route_progress_fn = bool (*)(int kind, const MDB_step_report_type* node, const MDB_step_report_type* entry,
                                       int percent, std::uintptr_t data);

// A meeting of the two sides: the forward state at node (or the forward closed record and the
// link from it to node) and the backward closed record at node.
struct MDB_meeting_type {
    std::uint32_t cost = 0xFFFFFFFFu;
    std::uint32_t fwd = MDB_NO_INDEX;       // forward closed record
    std::uint32_t bwd = MDB_NO_INDEX;       // backward closed record
    std::uint32_t node = MDB_NO_NODE;       // the meeting node
    bool via_link = false;                  // the forward side reaches node by the link below
    // The node the link leaves: the record's own node, or the last node of a chain the side
    // went along from the record's node without states of its own.
    std::uint32_t link_from = MDB_NO_NODE;
    std::uint32_t link_road = MDB_ROUTE_NO_ROAD;
    std::uint32_t link_length = 0;
    std::uint32_t link_flags = 0;
    std::uint8_t link_class_byte = 0;
    bool backward_link = false;             // the link is the backward side's (from its record to node)
};

// Decoded nodes kept across searches (a calculation context keeps one): per map, each node's
// own links, restriction records and position as a search read them, in pages of node ids.
// Bounded by a byte budget: when it would be passed, what the searches used since it was last
// reached stays (the nodes later searches read again first, then the latest ones, within half
// the budget) and the rest is dropped. A map is known by its per-map record: before a record is closed or reused, the
// map must be forgotten (MDB_route_cache_forget). Not for two searches at once. An eighth of
// the budget holds what the driver's finishing passes read (MDB_finish_memo_type).
struct MDB_route_cache_type;
MDB_route_cache_type* MDB_route_cache_new(std::size_t budget_bytes);
void MDB_route_cache_free(MDB_route_cache_type* cache);
void MDB_route_cache_forget(MDB_route_cache_type* cache, const MDB_map_type* map);
// The bytes the cache holds now.
std::size_t MDB_route_cache_bytes(const MDB_route_cache_type* cache);

// The search context: carved from the front of the work area.
struct MDB_search_ctx_type {
    MDB_route_ctx_type cost;
    const MDB_rte_cfg_type* cfg = nullptr;
    MDB_rte_map_type** maps = nullptr;
    std::uint16_t map_count = 0;
    std::uint16_t max_maps = 0;
    std::uint8_t id_bits = 24;
    MDB_closed_node_type* closed = nullptr;
    std::uint32_t closed_count = 0;
    std::uint32_t closed_room = 0;
    MDB_search_side_type side[2];
    MDB_meeting_type best;
    MDB_route_stats_type* stats = nullptr;
    MDB_route_progress_fn progress = nullptr;
    std::uintptr_t progress_data = 0;
    std::uint32_t steps = 0;
    std::uint8_t level_cap = 7;  // the highest level a side may climb to in this run
    // The potentials that steer both sides towards each other: half the difference of lower
    // bounds of the cost to the end and from the start (the same for both sides, so that the
    // search stays exact). Lower bound: a planar distance with the cosine of the latitude
    // farthest from the equator, times cost_per_unit.
    double cost_per_unit = 0;    // cost units per semicircle of that distance; 0: no potentials
    double pot_cos = 1;
    // With pot_mean set the planar distance takes the cosine of the mean latitude of its two
    // positions instead, from the cosine and sine of each end's latitude (start, end); see
    // MDB_search_mean_bound.
    bool pot_mean = false;
    double pot_end_cos[2] = {1, 1};
    double pot_end_sin[2] = {0, 0};
    MDB_route_cache_type* cache = nullptr;  // the caller's node cache; none: each search keeps its own
    // The start free distance left (metres): while it is not 0 the forward side follows its
    // road (or the one link it can take) instead of branching.
    std::uint32_t start_free = 0;
    // The nodes the forward side passed during it, each with the node it went on to: the route
    // may meet the other side there only going on the same way.
    std::uint32_t start_list[12][2] = {};
    std::uint8_t start_count = 0;
    // The maps a calculation reaches beyond its table and the maps it keeps open.
    std::uint16_t bridge = 0xFFFF;          // number of the bridge map (0xFFFF none)
    bool bridge_closed = false;             // too many meetings in the bridge map: it is left alone
    std::uint8_t bridge_meetings = 0;
    std::uint8_t percent = 0;               // the search's progress (85 at the first meeting)
    std::uint32_t extra_taken = 0;          // steps since the first meeting
    bool events = false;                    // the progress callback hears of the search's events
    std::uint32_t initial_estimate = 0;     // metres from the start to the end
    MDB_route_map_search_fn map_search = nullptr;
    std::uintptr_t map_search_data = 0;
    // The open-map list: the numbers of the managed maps whose NOD file is open, most recently
    // used first (open_map_room entries at most).
    std::uint16_t* open_maps = nullptr;
    std::uint16_t open_map_count = 0;
    std::uint16_t open_map_room = 0;
    std::uint16_t fixed_maps = 0;           // the first maps (start, end, bridge) are never managed
    std::uint32_t pinned_map = 0xFFFFFFFFu; // the map of the node being expanded keeps its NOD file open
    std::uint8_t managed_closed[32] = {};   // managed maps whose NOD file the search closed (bit per map number)
    MDB_line_work_type* edge_work = nullptr;  // the road finder's storage at map edges
};

// The maps a driver run is given besides the start's and the end's: a bridge map (the search
// may enter it at a level of at least bridge_level where no other map goes on, its links cost
// bridge_factor eighths, the two sides meet there) and a callback that supplies further maps
// at map edges. Either may be null.
struct MDB_route_maps_type {
    MDB_rte_map_type* bridge = nullptr;
    MDB_route_map_search_fn map_search = nullptr;
    std::uintptr_t map_search_data = 0;
};

// Enters a slot into the calculation's map table: the number of a slot with the same map id, or
// a new one. 1 when the table is full or the map's node ids do not fit in id_bits bits.
int MDB_route_add_map(MDB_search_ctx_type* ctx, MDB_rte_map_type* slot, std::uint16_t* number);
// The slot of a map number (null when none). A managed map (slot flag MDB_SLOT_MANAGED, not one
// of the fixed maps) gets its NOD file opened when it is not open, and goes first in the
// open-map list; null when its NOD file cannot be opened.
MDB_rte_map_type* MDB_route_map_get(MDB_search_ctx_type* ctx, std::uint32_t number);
// Opens the NOD file of a managed map unless it is open; when the open-map list is full, the
// NOD file of its least recently used map is closed first. The map goes first in the list.
int MDB_route_map_open_nod(MDB_search_ctx_type* ctx, std::uint32_t number);
// Ends a run's use of the managed maps: those whose NOD file the run closed are opened again,
// so that the caller's per-map records are left as they were handed in.
void MDB_route_maps_release(MDB_search_ctx_type* ctx);
// The slot of a map id (null when none).
MDB_rte_map_type* MDB_route_map_find(MDB_search_ctx_type* ctx, std::uint32_t map_id);

// Continues the search of side `side` at a boundary node (at pos in map map_no, reached by a
// state of level state_level; the side's links are of at least min_level) in other maps, each
// link record with its map number in link_maps, at most room:
// 1. maps of the same family (not the bridge map) whose box holds the node and whose
//    boundary-node table has it: the twin node;
// 2. else maps the map-search callback supplies (same family, tried as in 1; added to the table);
// 3. else, at a state level above 0 or while the side has changed family fewer than 3 times at
//    level 0, maps of other families (not the bridge map) whose box holds the node: the road
//    finder within 100 m;
// 4. else the bridge map, at a state level of at least bridge_level while it is not closed:
//    the road finder within bridge_radius.
// A link of 1 or 2 has length 0 and no road; a link of 3 or 4 goes to node A and to node B of
// the road position found (those whose level reaches min_level), road the position's road,
// length the estimate from the boundary node to that node (in time mode the estimated
// seconds), the direction bit set for node B. Road index 255, the node's level in both level
// fields. 3 when no map continues it.
int MDB_cross_map_edge(MDB_search_ctx_type* ctx, int side, int state_level, int min_level, std::uint16_t map_no,
                       const MDB_position_type* pos, MDB_link_type* links, std::uint16_t* link_maps, int room,
                       int* count);

// Whether side `side` flushes its pending list after an expansion: it holds states and has not
// flushed, and the search's progress (percent, from how near both sides came to their targets)
// reached progress_mark2, or progress_mark1 with pending_runs at expansion_limit or stalls at
// open_limit; or a meeting exists; or fewer closed records are free than the
// (100 - memory_reserve) % of them; or the side's level is 3 or more.
bool MDB_pending_flush_due(const MDB_search_ctx_type* ctx, int side);

// The open states of a side: a state in (its record taken from the free records or the unused
// ones; false when the heap is full) and the state of the least key out (the heap not empty).
// Of equal keys, either may come first.
bool MDB_open_heap_push(MDB_search_side_type* side, const MDB_search_node_type& n, std::uint32_t hint);
MDB_search_node_type MDB_open_heap_pop(MDB_search_side_type* side);

// Gives up one open state of side `side` when its open states fill their room: among the
// heap's leaves, the state on the lowest level (levels 0 to 5), of those the one with the
// highest key; the heap's top and the start states stay. Reported as an event (1 when the
// callback asks to stop); MDB_NO_ROOM when no state can go.
int MDB_evict_open_leaf(MDB_search_ctx_type* ctx, int side);

// Level climbing of side `side`: its closed-record marks for its level (long calculations and
// low_level_widening lower the first; in the time mode the shares are of at most climb_records
// records, in the distance mode the second of at most 60,000, the rest of the room counting as
// free); whether it may climb now (in the distance mode a side climbs onto the top level that the
// other side is on only once the area runs short; in the time mode the nodes a side passed along
// chains count as records in use); the climb itself, which keeps
// the open states that reach the new level and, of the others, the row's keep count within its
// slack of the best key.
void MDB_side_thresholds(MDB_search_ctx_type* ctx, int side);
bool MDB_side_may_climb(const MDB_search_ctx_type* ctx, int side);
void MDB_climb_level(MDB_search_ctx_type* ctx, int side);

// The distance mode's bound on a leg of up to 4 degrees each way with both ends below 75
// degrees of latitude: the planar distance with the cosine of the mean latitude of a position
// and the end, at 0.985 of the metres (cost_per_unit, set for 0.97 of them, is raised to
// that). Link by link it stays within 1.2 % of the distance on the sphere in an area 3
// degrees wider than the ends' on every side, so the bound stays below every link's length;
// the farthest latitude widened for the whole area (the time mode's) under-estimates east-west
// distances by a tenth and more. Does nothing on longer or more polar legs.
void MDB_search_mean_bound(MDB_search_ctx_type* ctx, const MDB_position_type& start, const MDB_position_type& end);
// The lower bound of the cost between position p and the origin of side e (0 the start, 1
// the end).
double MDB_search_bound(const MDB_search_ctx_type* ctx, const MDB_position_type& p, int e);

// Runs the search between the two sides' origins. 0 with a meeting in ctx->best (also when the
// work area ran out after the first meeting: the best one so far), 3 no route, 2 out of work
// area without a meeting, 1 cancelled or bad data.
int MDB_route_search(MDB_search_ctx_type* ctx);

// The steps of a driver run that reach into the search's own records: the buckets a side
// starts with; the sides made ready for another run on every level, free from the start; the
// legs of the best meeting's route (its nodes' positions and turn angles read through a node
// cache of the run's own), *start_length the metres from the start to the first node; the
// time of a length along the road of a road position; the finishing passes' memo of a cache.
void MDB_search_hash_start(MDB_search_side_type* side);
void MDB_search_restart(MDB_search_ctx_type* ctx);
int MDB_search_legs(MDB_search_ctx_type* ctx, const MDB_road_pos_type* end_pos, std::vector<MDB_route_leg_type>* legs,
                    std::uint32_t* start_length);
std::uint32_t MDB_road_pos_leg_time(const MDB_route_ctx_type* cost, const MDB_road_pos_type* pos, std::uint32_t length);
MDB_finish_memo_type* MDB_route_cache_finish_memo(MDB_route_cache_type* cache);

// Metres of a distance along a road position's road (semicircle units).
inline std::uint32_t MDB_pos_units_metres(std::uint32_t units)
{
    return static_cast<std::uint32_t>((std::uint64_t{units} * 40076594u) >> 32);
}

// The node cache of a run given none, shared by its searches and the reading of its route.
constexpr std::size_t MDB_ROUTE_OWN_CACHE_BYTES = std::size_t{48} << 20;

// What one driver run is asked: the two ends with their maps, further maps, the work area, the
// configuration (null: the defaults) and the caller's services (each optional). cache: the
// decoded nodes kept across runs (none: the run keeps its own while it lasts). leg_delay:
// asked for every link the search may take (-1 closes it, other answers add to its cost) and,
// on the finished result, for every leg between two nodes (MDB_apply_leg_delays).
struct MDB_route_run_type {
    MDB_rte_map_type* start_slot = nullptr;
    const MDB_road_pos_type* start_pos = nullptr;
    MDB_rte_map_type* end_slot = nullptr;
    const MDB_road_pos_type* end_pos = nullptr;
    MDB_rte_map_type* const* more_slots = nullptr;  // more_count further maps
    int more_count = 0;
    void* area = nullptr;
    std::size_t size = 0;
    const MDB_rte_cfg_type* cfg = nullptr;
    MDB_route_stats_type* stats = nullptr;
    MDB_route_progress_fn progress = nullptr;
    std::uintptr_t progress_data = 0;
    MDB_route_cache_type* cache = nullptr;
    MDB_leg_delay_fn leg_delay = nullptr;
    std::uintptr_t leg_delay_data = 0;
    MDB_route_maps_type maps;  // the bridge map and the map-search callback
};

// One driver run: lays out the work area (context, map table of the two slots and the further
// slots given, open heaps, closed records), runs the search, and writes the result at the
// area's aligned start (*result). 0 with a result; 1 missing argument, bad configuration or
// data, cancelled; 2 work area too small; 3 no route or an end without a usable node.
int MDB_route_driver(const MDB_route_run_type* run, MDB_route_result_type** result);

// Where the search's time goes, for a profiler that samples it from another thread: with a
// probe set (MDB_route_probe_set), the searches of every thread write the part of their loop
// they are in into the probe's part as they enter it (relaxed stores, one thread searching at
// a time), and count the node reads and key positions the node cache answered or decoded.
// Without a probe the loop tests a null pointer at each part.
enum MDB_route_part : std::uint8_t {
    MDB_ROUTE_PART_NONE = 0,     // no search running
    MDB_ROUTE_PART_LOOP,         // the loop's own work: turns, the stop test, pending lists, seeds
    MDB_ROUTE_PART_HEAP_POP,     // the open states' heap: the least key out
    MDB_ROUTE_PART_RECORD,       // settled records: looked up, written, hashed (and the settled bits)
    MDB_ROUTE_PART_NODE_KEPT,    // a node read the node cache answered
    MDB_ROUTE_PART_NODE_DECODE,  // a node, or a target's position, decoded from its map (and kept)
    MDB_ROUTE_PART_LINK_CHECK,   // a link's level, direction, turning back, bans of 3+ links, settled test
    MDB_ROUTE_PART_LINK_COST,    // its cost: class and speed, connection, class overrides, restrictions
    MDB_ROUTE_PART_TARGET,       // the target's position and node record (beside the links or in the node cache's table)
    MDB_ROUTE_PART_KEY,          // the state's key (the potentials) and its record filled
    MDB_ROUTE_PART_HEAP_PUSH,    // the open states' heap: a state in
    MDB_ROUTE_PART_MEET,         // meetings with the other side's settled states
    MDB_ROUTE_PART_PROGRESS,     // estimates to the target, start free distance, climbing
    MDB_ROUTE_PART_COUNT
};
// An operation on a side's open states as the probe's trace records it: a state in (its key),
// the least out, a climb that kept count states, one given up for room, the start of a search.
struct MDB_route_heap_op_type {
    enum : std::uint8_t { PUSH, POP, CLIMB, EVICT, START };
    double key = 0;
    std::uint32_t count = 0;
    std::uint8_t side = 0;
    std::uint8_t op = PUSH;
};
struct MDB_route_probe_type {
    std::atomic<std::uint8_t> part{MDB_ROUTE_PART_NONE};
    // When set, the operations on the open states are appended (to replay them apart).
    std::vector<MDB_route_heap_op_type>* heap_trace = nullptr;
    // Written by the searching thread only: node reads the node cache answered and those it
    // decoded; target positions it answered (beside their node's links or in its table) and
    // those it read from the map.
    std::uint64_t nodes_kept = 0, nodes_decoded = 0;
    std::uint64_t nodes_hinted = 0;  // of those kept: found where the state's heap entry said, without the table
    std::uint64_t positions_kept = 0, positions_read = 0;
    std::uint64_t settled = 0, links = 0;  // states settled, links looked at
};
// Sets the probe (null: none). Not while a search runs.
void MDB_route_probe_set(MDB_route_probe_type* probe);

// The smallest work area a driver run accepts.
constexpr std::size_t MDB_ROUTE_MIN_AREA = 1456;

#endif
