#ifndef MDB_ROUTECALC_H
#define MDB_ROUTECALC_H
// MDB_RouteCalc.h - the route calculation entry: a route between two positions over the road
// networks of the maps a caller supplies, from a request block and a work buffer that the
// caller owns. The maps are opened inside the work buffer for the call and closed again before
// it returns; the result ends up at the start of the work buffer.
//
// Status codes: 0 a route; 1 missing argument, bad data or cancelled; 2 the work buffer cannot
// hold the fixed parts; 5 no road near the start; 6 none near the end; 7 no route; 8 the search
// ran out of work space (the caller doubles its buffer and calls again).
//
// The calculation's own map (the map the caller calculates for, delivered first with `own`
// set) is not searched like the candidate maps: an end is placed on it only when no candidate
// map has a road near enough, it serves the search as the bridge map where the candidate maps
// do not join the two ends, and a calculation that finds no route otherwise tries once more
// with the ends placed on the own map.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/network/MDB_MapInfo.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// One map offered by the caller.
struct MDB_route_map_entry_type {
    std::uint8_t own = 0;               // 1 the calculation's own map, 0 a candidate map
    MDB_map_location location;
    std::uint16_t code_page = 0;
    char name[12] = {};
    MDB_map_info_type info;             // map_id, flags (MDB_MAPINFO_ROUTING_GRAPH), box, priority, family
    const MDB_position_type* ref_pos = nullptr;     // set by the engine for ordering
    const std::uint16_t* ref_family = nullptr;
    std::uint32_t order = 0;            // set by the engine: the place in which it was delivered
    // Set by the engine: the map opened for the calculation (null when it cannot be opened or
    // has no routing data) and the road finder's storage for it.
    MDB_rte_map_type* slot = nullptr;
    MDB_line_work_type* work = nullptr;
};

// Fills entry with the next map and answers 0, or answers nonzero when no map is left. first
// is 1 on the first call of a pass. The boxes are the areas around the start and the end
// where roads are sought; cfg is null on the second pass (the check whether the candidate
// maps join the start's map to the end's).
using MDB_route_map_supply_fn = int (*)(int first, MDB_route_map_entry_type* entry, const MDB_box_type* start_box,
                                        const MDB_box_type* end_box, const MDB_rte_cfg_type* cfg, std::uintptr_t user);

struct MDB_route_context_type;

struct MDB_route_req_type {
    MDB_position_type start{0, 0};
    std::uint32_t search_radius = 0;   // metres; not 0
    const MDB_line_match_type* start_candidate = nullptr;  // valid in the map candidate_map_id only
    std::int32_t start_road_pref = -1;
    std::uint8_t start_course = 0;
    std::uint8_t start_course_valid = 0;
    std::uint8_t end_course = 0;
    std::uint8_t end_course_valid = 0;
    std::uint32_t entry_penalty = 0;
    std::uint32_t candidate_map_id = 0;
    MDB_position_type end{0, 0};
    std::int32_t end_road_pref = -1;
    void* work_buffer = nullptr;
    std::uint32_t work_size = 0;
    MDB_rte_cfg_type* cfg = nullptr;   // changed by the retries; must not be null
    MDB_route_map_supply_fn map_supply = nullptr;
    std::uintptr_t user_data = 0;      // not 0
    // Handed to every driver run: further maps at map edges (route_maps its data), and the
    // leg-delay callback.
    MDB_route_map_search_fn map_search = nullptr;
    std::uintptr_t route_maps = 0;
    // With map_search: how many maps it may add to a calculation's table beyond those supplied.
    std::uint16_t map_search_room = 0;
    MDB_route_progress_fn progress = nullptr;
    std::uintptr_t progress_data = 0;
    MDB_leg_delay_fn leg_delay = nullptr;
    std::uintptr_t leg_delay_data = 0;
    std::uint8_t tune_speed_factor = 0;  // the retries may lower the configuration's estimate_speed
    MDB_route_context_type* context = nullptr;  // maps and decoded nodes kept across calculations; none: opened per call
    // In/out: the start's and the end's map (their per-map records are gone after the call).
    MDB_rte_map_type start_slot;
    MDB_rte_map_type end_slot;
    // Out.
    MDB_road_pos_type start_pos;
    MDB_road_pos_type end_pos;
    MDB_route_stats_type stats;        // of the last driver run
    MDB_route_result_type* result = nullptr;
    std::uint32_t result_size = 0;
    std::uint8_t attempts = 0;         // driver runs
    std::uint8_t relax_flags = 0;      // 1 areas, 2 restricted access, 4 kind 5, 8 flagged roads, 0x10 toll, 0x20 U-turns
};

int MDB_calc_route(MDB_route_req_type* req);

// The working data of placing the route's ends: the boxes around the end and the start in
// which maps are tried (each shrinks to the distance of the road accepted so far), the
// accepted and the most recent road candidate, the road position the finder gave last, the
// road query, the slot that receives the own map's routing data when the ends are placed on
// the own map, and the start placed there.
struct MDB_route_ends_type {
    MDB_box_type end_box{0, 0, 0, 0};
    MDB_box_type start_box{0, 0, 0, 0};
    MDB_line_match_type accepted;
    MDB_line_match_type recent;
    MDB_road_pos_type candidate_pos;
    MDB_road_query_type query;
    MDB_rte_map_type spare_slot;
    MDB_road_pos_type own_start;
};

// Clears the block and sets both boxes: search_radius around the start and around the end.
void MDB_route_ends_init(const MDB_route_req_type* req, MDB_route_ends_type* ends);

// Places the start (is_start) or the end of the request on a road of the best-suited of the n
// entries (their maps opened: slot and work set), trying them in MDB_route_map_cmp order:
// candidate maps whose box overlaps the side's box, the nearest road winning among maps of one
// family, a map of another family only when its road is about 100 m nearer, the own map only
// when nothing was found within about 300 m (with twice the radius) or its road is about 300 m
// nearer and the position lies inside no candidate map. A start candidate given for a map
// places the start on it and ends the search. The accepted road position goes to start_pos or
// end_pos and its map's slot to start_slot or end_slot; with via_own, to ends->own_start (the
// start) or ends->candidate_pos (the end) and ends->spare_slot, the request untouched. True
// when a road was accepted.
bool MDB_snap_route_end(MDB_route_req_type* req, MDB_route_ends_type* ends, MDB_route_map_entry_type* entries,
                        std::uint32_t n, bool is_start, bool via_own);

// Where a calculation's time goes around its search, for a profiler that samples it from
// another thread beside the search's probe (MDB_route_probe_set): with a stage cell set
// (MDB_route_calc_stage_set), the calculation writes the stage it is in into the cell as it
// enters it (relaxed stores, one thread calculating at a time); inside the search the probe's
// part tells more. Without a cell each mark tests a null pointer.
enum MDB_route_calc_stage : std::uint8_t {
    MDB_ROUTE_STAGE_NONE = 0,  // no calculation running
    MDB_ROUTE_STAGE_MAPS,      // the request checked, the maps delivered, gathered and opened (or found kept)
    MDB_ROUTE_STAGE_ENDS,      // the start and the end placed on their roads, but for the two parts below
    MDB_ROUTE_STAGE_ENDS_LINES,  // of that: the lines nearest to an end (the nearest-line search)
    MDB_ROUTE_STAGE_ENDS_ROADS,  // of that: the candidates' roads (links, shapes) and the positions on them
    MDB_ROUTE_STAGE_ISLANDS,   // whether a road can join the parts of the road graph the ends lie in
    MDB_ROUTE_STAGE_DRIVER,    // a driver run around its search: work area, map table, potentials, the route's legs
    MDB_ROUTE_STAGE_RESULT,    // the result's records written, the turns' times
    MDB_ROUTE_STAGE_FINISH,    // the finishing steps (manoeuvres, passed nodes, map changes)
    MDB_ROUTE_STAGE_CLOSE,     // the result moved to the buffer's front, the maps released
    MDB_ROUTE_STAGE_COUNT
};
// Sets the stage cell (null: none). Not while a calculation runs.
void MDB_route_calc_stage_set(std::atomic<std::uint8_t>* cell);
// Writes the stage into the cell when one is set; answers the stage it replaces (NONE without
// a cell), for the caller to write back when it is done.
std::uint8_t MDB_route_calc_stage_mark(std::uint8_t stage);
// Marks a part of a stage for the scope's length, only while the calculation is in that stage
// (the road finder runs in other stages too, at map changes).
struct MDB_route_calc_part_type {
    MDB_route_calc_part_type(std::uint8_t stage, std::uint8_t part);
    ~MDB_route_calc_part_type();
    MDB_route_calc_part_type(const MDB_route_calc_part_type&) = delete;
    MDB_route_calc_part_type& operator=(const MDB_route_calc_part_type&) = delete;
    std::uint8_t was;
    bool marked;
};

// Loosens the first restriction of the configuration that can be loosened; false when none.
bool MDB_relax_route_cfg(MDB_route_req_type* req);

// The order in which maps are tried for a route end: true when a sorts before b. A strict weak
// ordering; entries that no rule separates keep the order of their delivery.
bool MDB_route_map_cmp(const MDB_route_map_entry_type& a, const MDB_route_map_entry_type& b);

#endif
