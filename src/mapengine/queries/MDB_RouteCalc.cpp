// MDB_RouteCalc.cpp - the route calculation entry with its work buffer and retry ladder.
//
// The work buffer holds, from its front: the ends block (MDB_route_ends_type), the map entries
// the caller delivered, one opened per-map record and routing map slot per routable map, and
// the route area that the driver lays out. Every routable map stays open for the whole call and
// is handed to every driver run (the own map only as the bridge map), so that a route may pass
// maps that lie between the two ends. Everything placed in the buffer is destroyed before the
// call returns, on every path; the result is then moved to the front of the buffer.

#include "mapengine/queries/MDB_RouteCalc.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_RouteContext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Distances in semicircles.
constexpr std::uint32_t kRouteCalcNearOwn = 32100;    // about 300 m: the own map must do better by this
constexpr std::uint32_t kRouteCalcNearFamily = 10700; // about 100 m: a map of another family likewise
constexpr std::uint32_t kRouteCalcUnitsPerMetre = 107;
// The road finder's line types for route ends: the road type codes, roads open to the vehicle.
constexpr std::uint32_t kRouteCalcFinderMode = MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE;
// A bound on the driver runs of one call (each ladder step changes the configuration for good,
// so the ladder ends well before it).
constexpr int kRouteCalcMaxRuns = 64;

// The stage cell a profiler samples (MDB_route_calc_stage_set); null: none.
std::atomic<std::uint8_t>* routeCalcStageCell = nullptr;

// Marks a stage for the scope's length, the stage before it written back at its end.
struct RouteCalcStage_t {
    std::uint8_t was;
    explicit RouteCalcStage_t(std::uint8_t stage) : was(MDB_route_calc_stage_mark(stage)) {}
    ~RouteCalcStage_t() { MDB_route_calc_stage_mark(was); }
    RouteCalcStage_t(const RouteCalcStage_t&) = delete;
    RouteCalcStage_t& operator=(const RouteCalcStage_t&) = delete;
};

// A bump allocator over the work buffer.
struct RouteCalcArena_t {
    std::uint8_t* base;
    std::size_t size;
    std::size_t used;
    void* take(std::size_t bytes, std::size_t align = 16)
    {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(base) + used;
        const std::size_t pad = ((at + align - 1) & ~std::uintptr_t{align - 1}) - at;
        if (pad + bytes > size - used) return nullptr;
        void* p = base + used + pad;
        used += pad + bytes;
        return p;
    }
};

// A map of one call opened in the work buffer (with a calculation context the context holds
// it, and this room stays unused, so that the search gets the same work area either way).
struct RouteCalcMap_t {
    MDB_map_type own_map;
    MDB_rte_map_type own_slot;
    // The road finder's link index of this map, built on the first end placed on it and kept
    // for the other end and the retries of the calculation.
    MDB_line_work_type own_work;
    bool opened = false;
};

int routeCalcFamilyRank(std::uint16_t f)
{
    return f == 17 ? 0 : f == 22 ? 1 : 2;
}

bool routeCalcInBox(const MDB_box_type& box, const MDB_position_type& p)
{
    std::uint8_t in = 0;
    MDB_point_in_box(&box, &p, &in);
    return in != 0;
}

bool routeCalcOverlap(const MDB_box_type& a, const MDB_box_type& b)
{
    std::uint8_t f = 0;
    MDB_box_overlap(&a, &b, &f);
    return f != 0;
}

std::int32_t routeCalcCos(std::int32_t lat)
{
    const std::int32_t c = MDB_fx_cos(lat);
    return c <= 0 ? 1 : c;
}

MDB_box_type routeCalcBoxAround(const MDB_position_type& at, std::uint64_t half)
{
    MDB_box_type box{0, 0, 0, 0};
    MDB_box_around(&at, static_cast<std::int32_t>(std::min<std::uint64_t>(half, 0x3FFFFFFF)), routeCalcCos(at.lat), &box);
    return box;
}

MDB_box_type routeCalcSideBox(const MDB_route_req_type& req, const MDB_position_type& at)
{
    return routeCalcBoxAround(at, std::uint64_t{req.search_radius} * kRouteCalcUnitsPerMetre);
}

std::uint32_t routeCalcWidth(const MDB_box_type& b)
{
    return static_cast<std::uint32_t>(b.east) - static_cast<std::uint32_t>(b.west);
}

std::uint32_t routeCalcHeight(const MDB_box_type& b)
{
    return static_cast<std::uint32_t>(b.north) - static_cast<std::uint32_t>(b.south);
}

// Semicircles between two positions, with the cosine of their mean latitude (differences
// taken modulo 2^32, so that a pair across the 180-degree meridian is near).
std::uint32_t routeCalcStraight(const MDB_position_type& a, const MDB_position_type& b)
{
    const auto diff = [](std::int32_t x, std::int32_t y) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(x));
    };
    return MDB_dist_semicircles(diff(a.lon, b.lon), diff(a.lat, b.lat), routeCalcCos(a.lat / 2 + b.lat / 2));
}

// The road query of one side (MDB_snap_route_end).
MDB_road_query_type routeCalcQuery(const MDB_route_req_type& req, bool start)
{
    MDB_road_query_type q;
    q.pos = start ? req.start : req.end;
    q.radius = req.search_radius;
    q.candidate = nullptr;
    q.preferred_road = start ? req.start_road_pref : req.end_road_pref;
    q.start = start ? 1 : 0;
    q.heading = start ? req.start_course : req.end_course;
    q.heading_valid = start ? req.start_course_valid : req.end_course_valid;
    q.entry_penalty = req.entry_penalty;
    q.cfg = req.cfg;
    q.request = start ? nullptr : &req;
    if (req.cfg && req.cfg->vehicle_type == 4) q.heading_valid = 0;
    return q;
}

// Placing one end: the entries in the order they are tried and the best road so far.
struct RouteCalcSnap_t {
    MDB_route_req_type& req;
    MDB_route_ends_type& ends;
    bool start;
    bool via_own;
    const MDB_route_map_entry_type* best = nullptr;
    std::uint32_t best_distance = 0;
    bool candidate_seen = false;
    bool inside_candidate = false;

    MDB_box_type& box() { return start ? ends.start_box : ends.end_box; }
    MDB_rte_map_type& sideSlot() { return via_own ? ends.spare_slot : start ? req.start_slot : req.end_slot; }

    // Whether an entry is left out before its map is searched.
    bool skipped(const MDB_route_map_entry_type& e)
    {
        if (!routeCalcOverlap(e.info.box, box())) return true;
        if (!e.own && !candidate_seen) {
            candidate_seen = true;
            inside_candidate = routeCalcInBox(e.info.box, ends.query.pos);
        }
        if (!best) return false;
        if (e.own && best_distance <= kRouteCalcNearOwn) return true;
        return best_distance <= kRouteCalcNearFamily && e.info.family != best->info.family;
    }

    // Whether the road found in an entry's map replaces the best one.
    bool accepted(const MDB_route_map_entry_type& e, std::uint32_t distance, bool given) const
    {
        if (!best || given) return true;
        if (distance >= best_distance) return false;
        if (!e.own && e.info.family == best->info.family) return true;
        const bool insideBest = routeCalcInBox(best->info.box, ends.query.pos);
        if (!start && insideBest && !e.own && best->info.family == req.start_slot.family) return false;
        if (e.own) return std::uint64_t{distance} + kRouteCalcNearOwn < best_distance && !insideBest && !inside_candidate;
        return std::uint64_t{distance} + kRouteCalcNearFamily < best_distance;
    }

    void accept(const MDB_route_map_entry_type& e, std::uint32_t distance)
    {
        if (!via_own) (start ? req.start_pos : req.end_pos) = ends.candidate_pos;
        else if (start) ends.own_start = ends.candidate_pos;
        ends.accepted = ends.recent;
        best = &e;
        best_distance = distance;
        box() = routeCalcBoxAround(ends.query.pos, distance);
        ends.query.radius = distance / kRouteCalcUnitsPerMetre;
        // The side's slot takes the map's routing data (a copy of the opened slot: the map
        // stays open in its own record).
        sideSlot() = *e.slot;
    }

    // Tries one entry; true when the search ends with it.
    bool tryEntry(const MDB_route_map_entry_type& e)
    {
        if (skipped(e)) return false;
        if (e.own && !best) ends.query.radius = ends.query.radius > 0x7FFFFFFF ? 0xFFFFFFFFu : ends.query.radius * 2;
        if (!e.slot || !e.work) return false;
        const bool given = start && req.start_candidate && e.info.map_id == req.candidate_map_id;
        if (start) ends.query.candidate = given ? req.start_candidate : nullptr;
        if (MDB_find_road_pos(e.slot, &ends.query, e.work, kRouteCalcFinderMode, &ends.recent, &ends.candidate_pos) != MDB_OK)
            return false;
        const std::uint32_t distance = ends.candidate_pos.chosen_distance;
        if (!accepted(e, distance, given)) return false;
        accept(e, distance);
        return given;
    }
};

struct RouteCalc_t {
    RouteCalc_t(MDB_route_req_type* r, RouteCalcArena_t a) : req(r), cfg(*r->cfg), arena(a) {}
    RouteCalc_t(const RouteCalc_t&) = delete;
    RouteCalc_t& operator=(const RouteCalc_t&) = delete;
    ~RouteCalc_t() { release(); }

    MDB_route_req_type* req;
    MDB_rte_cfg_type& cfg;
    RouteCalcArena_t arena;
    MDB_route_ends_type* ends = nullptr;
    MDB_route_map_entry_type* entries = nullptr;  // contiguous, in delivery order
    std::uint32_t entry_count = 0;
    RouteCalcMap_t* maps = nullptr;               // one per entry
    std::uint32_t map_count = 0;
    MDB_route_map_entry_type* own = nullptr;      // the own map, when it is open
    // The configuration as it came in, and the ladder's state.
    std::uint8_t top_level = 0;
    std::uint8_t level_table = 0;
    std::uint8_t toll_factor = 0;
    bool limited = false;                         // vehicle types 4 and 5
    bool widened = false;                         // the meeting budget was raised
    // The driver runs.
    void* area = nullptr;
    std::size_t area_size = 0;
    MDB_route_maps_type extra;
    std::vector<MDB_rte_map_type*> more;
    MDB_route_result_type* result = nullptr;

    // Closes the maps and destroys what was placed in the buffer.
    void release()
    {
        for (std::uint32_t i = 0; i < map_count; ++i) {
            if (maps[i].opened) MDB_close_map(&maps[i].own_map);
            maps[i].~RouteCalcMap_t();
        }
        map_count = 0;
        for (std::uint32_t i = 0; i < entry_count; ++i) entries[i].~MDB_route_map_entry_type();
        entry_count = 0;
        if (ends) ends->~MDB_route_ends_type();
        ends = nullptr;
        own = nullptr;
        req->start_slot.map = nullptr;
        req->end_slot.map = nullptr;
    }

    void remember()
    {
        top_level = cfg.top_level;
        level_table = cfg.level_table;
        limited = cfg.vehicle_type == 4 || cfg.vehicle_type == 5;
        // The first runs leave toll roads out; the ladder brings the caller's factor back.
        toll_factor = cfg.toll_factor;
        if (cfg.toll_factor > 1) cfg.toll_factor = 255;
    }

    int carveEnds()
    {
        void* p = arena.take(sizeof(MDB_route_ends_type), alignof(MDB_route_ends_type));
        if (!p) return MDB_NO_ROOM;
        ends = new (p) MDB_route_ends_type();
        MDB_route_ends_init(req, ends);
        return MDB_OK;
    }

    // Whether a delivered entry is taken: it has a routing graph and its map id is new.
    bool takes(const MDB_route_map_entry_type& e) const
    {
        if ((e.info.flags & MDB_MAPINFO_ROUTING_GRAPH) == 0) return false;
        for (std::uint32_t i = 0; i + 1 < entry_count; ++i)
            if (entries[i].info.map_id == e.info.map_id) return false;
        return true;
    }

    // Counts a taken entry into max_maps and notes candidate maps of a second family.
    void count(const MDB_route_map_entry_type& e, bool* first_candidate, std::uint16_t* family)
    {
        if (cfg.max_maps < 0xFFFF) ++cfg.max_maps;
        if (e.own) return;
        if (*first_candidate) {
            *first_candidate = false;
            *family = e.info.family;
        } else if (e.info.family != *family) {
            cfg.scratch_map = 1;
        }
    }

    // Every routable map the caller delivers is kept (one entry per map id), whether its box
    // touches the ends' boxes or not: the driver runs get them all, so that a route can pass the
    // maps between the ends.
    int gather()
    {
        cfg.max_maps = 0;
        cfg.scratch_map = 0;
        bool firstCandidate = true;
        std::uint16_t family = 0;
        for (int first = 1;; first = 0) {
            void* p = arena.take(sizeof(MDB_route_map_entry_type), alignof(MDB_route_map_entry_type));
            if (!p) return MDB_NO_ROOM;
            if (!entries) entries = static_cast<MDB_route_map_entry_type*>(p);
            if (static_cast<void*>(entries + entry_count) != p) return MDB_NO_ROOM;  // not contiguous
            auto* e = new (p) MDB_route_map_entry_type();
            ++entry_count;
            if (req->map_supply(first, e, &ends->start_box, &ends->end_box, req->cfg, req->user_data) != 0) {
                drop(e);
                break;
            }
            e->order = entry_count - 1;
            e->name[11] = 0;
            e->ref_pos = nullptr;
            e->ref_family = nullptr;
            e->slot = nullptr;
            e->work = nullptr;
            if (takes(*e)) count(*e, &firstCandidate, &family);
            else drop(e);
        }
        if (req->map_search) cfg.max_maps = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{cfg.max_maps} + req->map_search_room, 0xFFFF));
        capMaxMaps();
        return MDB_OK;
    }

    void drop(MDB_route_map_entry_type* e)
    {
        e->~MDB_route_map_entry_type();
        --entry_count;
        arena.used = static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(e) - arena.base);
    }

    // A node reference holds the map's number above id_bits bits of node id.
    void capMaxMaps()
    {
        const unsigned bits = cfg.id_bits == 0 || cfg.id_bits > 31 ? 24 : cfg.id_bits;
        const std::uint64_t most = (std::uint64_t{1} << (32 - bits)) - 1;
        cfg.max_maps = static_cast<std::uint16_t>(std::min<std::uint64_t>({cfg.max_maps, most, 0xFFFF}));
    }

    int openMaps()
    {
        if (entry_count == 0) return MDB_OK;
        void* p = arena.take(sizeof(RouteCalcMap_t) * entry_count);
        if (!p) return MDB_NO_ROOM;
        maps = static_cast<RouteCalcMap_t*>(p);
        for (std::uint32_t i = 0; i < entry_count; ++i) {
            RouteCalcMap_t* m = new (&maps[map_count]) RouteCalcMap_t();
            ++map_count;
            openMap(entries[i], *m);
        }
        return MDB_OK;
    }

    void openMap(MDB_route_map_entry_type& e, RouteCalcMap_t& m)
    {
        if (req->context) {
            if (MDB_route_kept_map_type* k = MDB_route_context_map(req->context, e.location, e.name, e.info.map_id)) {
                e.slot = &k->slot;
                e.work = &k->work;
            }
            return;
        }
        m.opened = true;
        if (MDB_open_map(&m.own_map, e.name, nullptr, e.location) != MDB_OK ||
            MDB_open_route_map(&m.own_map, &m.own_slot, false, true) != MDB_OK) {
            MDB_close_map(&m.own_map);
            m.opened = false;
            m.own_slot = MDB_rte_map_type{};
            return;
        }
        e.slot = &m.own_slot;
        e.work = &m.own_work;
    }

    // Whether an entry's box touches the start's or the end's area.
    bool near(const MDB_route_map_entry_type& e) const
    {
        return routeCalcOverlap(e.info.box, routeCalcSideBox(*req, req->start)) ||
               routeCalcOverlap(e.info.box, routeCalcSideBox(*req, req->end));
    }

    // The own map: the first own entry near the ends, replaced by a later one that is both
    // narrower and shorter, or by the one that holds the start's road. One that cannot be
    // opened leaves none.
    void chooseOwn()
    {
        own = nullptr;
        for (std::uint32_t i = 0; i < entry_count; ++i) {
            MDB_route_map_entry_type& e = entries[i];
            if (!e.own || !near(e)) continue;
            const bool smaller = own && routeCalcWidth(e.info.box) < routeCalcWidth(own->info.box) &&
                                 routeCalcHeight(e.info.box) < routeCalcHeight(own->info.box);
            if (!own || smaller || e.info.map_id == req->start_pos.map_id) own = e.slot ? &e : nullptr;
        }
    }

    std::uint32_t ownId() const { return own->info.map_id; }

    // Whether the boxes of the caller's routable candidate maps chain the start's map to the
    // end's (a second pass over the supplier).
    bool chained() const
    {
        std::vector<MDB_box_type> boxes;
        MDB_box_type endBox{0, 0, 0, 0};
        bool haveStart = false, haveEnd = false;
        const MDB_box_type startArea = routeCalcSideBox(*req, req->start), endArea = routeCalcSideBox(*req, req->end);
        for (int first = 1;; first = 0) {
            MDB_route_map_entry_type e;
            if (req->map_supply(first, &e, &startArea, &endArea, nullptr, req->user_data) != 0) break;
            if (e.own || (e.info.flags & MDB_MAPINFO_ROUTING_GRAPH) == 0) continue;
            if (e.info.map_id == req->start_pos.map_id && !haveStart) {
                boxes.insert(boxes.begin(), e.info.box);
                haveStart = true;
                continue;
            }
            if (e.info.map_id == req->end_pos.map_id) {
                endBox = e.info.box;
                haveEnd = true;
            }
            boxes.push_back(e.info.box);
        }
        return haveStart && haveEnd && reaches(boxes, endBox);
    }

    // A reached set grown from the first box by overlapping boxes: whether it touches `to`.
    static bool reaches(const std::vector<MDB_box_type>& boxes, const MDB_box_type& to)
    {
        std::vector<bool> reached(boxes.size(), false);
        std::vector<std::size_t> todo{0};
        reached[0] = true;
        while (!todo.empty()) {
            const std::size_t r = todo.back();
            todo.pop_back();
            for (std::size_t j = 0; j < boxes.size(); ++j) {
                if (reached[j] || !routeCalcOverlap(boxes[r], boxes[j])) continue;
                if (routeCalcOverlap(boxes[j], to)) return true;
                reached[j] = true;
                todo.push_back(j);
            }
        }
        return false;
    }

    // Whether the first run gets the own map as the bridge: always when it holds one of the
    // ends' roads; not when both ends lie in one other map, nor when the candidate maps chain
    // the start's map to the end's.
    bool bridgeWanted() const
    {
        const std::uint32_t sid = req->start_pos.map_id, eid = req->end_pos.map_id;
        if (ownId() == sid || ownId() == eid) return true;
        if (sid == eid) return false;
        return !chained();
    }

    // The route area and the maps of the driver runs: every open map but the own one, which
    // takes part as the bridge map only.
    void prepareRuns()
    {
        area = arena.base + arena.used;
        area_size = arena.size - arena.used;
        for (std::uint32_t i = 0; i < entry_count; ++i)
            if (entries[i].slot && &entries[i] != own) more.push_back(entries[i].slot);
        extra.map_search = req->map_search;
        extra.map_search_data = req->route_maps;
        if (own && bridgeWanted()) extra.bridge = own->slot;
    }

    int run(MDB_rte_map_type* startSlot, const MDB_road_pos_type* startPos, MDB_rte_map_type* endSlot,
            const MDB_road_pos_type* endPos)
    {
        const RouteCalcStage_t stage(MDB_ROUTE_STAGE_DRIVER);
        if (req->attempts < 255) ++req->attempts;
        result = nullptr;
        MDB_route_run_type r;
        r.start_slot = startSlot;
        r.start_pos = startPos;
        r.end_slot = endSlot;
        r.end_pos = endPos;
        r.more_slots = more.data();
        r.more_count = static_cast<int>(more.size());
        r.area = area;
        r.size = area_size;
        r.cfg = &cfg;
        r.stats = &req->stats;
        r.progress = req->progress;
        r.progress_data = req->progress_data;
        r.cache = MDB_route_context_cache(req->context);
        r.leg_delay = req->leg_delay;
        r.leg_delay_data = req->leg_delay_data;
        r.maps = extra;
        const int st = MDB_route_driver(&r, &result);
        if (widened && cfg.top_level == top_level) cfg.low_level_widening = 0;
        return st;
    }

    int runEnds() { return run(&req->start_slot, &req->start_pos, &req->end_slot, &req->end_pos); }

    bool relax()
    {
        if (!MDB_relax_route_cfg(req)) return false;
        if (cfg.toll_factor == 255 && (req->relax_flags & 0x10)) cfg.toll_factor = toll_factor;
        return true;
    }

    bool giveBridge()
    {
        if (extra.bridge || !own) return false;
        extra.bridge = own->slot;
        return true;
    }

    // With tune_speed_factor in the time mode, a lower level table comes with a lower estimate
    // speed (by `by`, while it stays above it).
    void lowerEstimateSpeed(std::uint8_t by)
    {
        if (req->tune_speed_factor && cfg.fastest && cfg.estimate_speed > by)
            cfg.estimate_speed = static_cast<std::uint8_t>(cfg.estimate_speed - by);
    }

    // After status 2: the next configuration to try; false when none is left.
    bool nextAfterNoRoom()
    {
        if (req->stats.meetings > 0 && cfg.node_table_percent < 25) {
            cfg.node_table_percent = static_cast<std::uint8_t>(cfg.node_table_percent + 5);
            return true;
        }
        if (limited && !widened && !cfg.low_level_widening) {
            widened = true;
            cfg.low_level_widening = 1;
            const unsigned n = cfg.max_meetings;
            cfg.max_meetings = static_cast<std::uint8_t>(std::min(255u, n + (n + 1) / 2));
            return true;
        }
        if (cfg.top_level < top_level) {
            ++cfg.top_level;
            return true;
        }
        if (cfg.level_table > 0) {
            --cfg.level_table;
            if (cfg.level_table == 0) lowerEstimateSpeed(5);
            else lowerEstimateSpeed(2);
            return true;
        }
        return relax() || giveBridge();
    }

    // After status 3: the next configuration to try; false when none is left.
    bool nextAfterNoRoute()
    {
        if (own && !extra.bridge) {
            if (cfg.level_table == level_table && cfg.level_table > 0) {
                --cfg.level_table;
                lowerEstimateSpeed(3);
            } else {
                extra.bridge = own->slot;
            }
            return true;
        }
        return relax();
    }

    // A first route more than twice the straight line plus 10 km long, found on the higher
    // levels: once more on every level.
    bool detour() const
    {
        const MDB_route_stats_type& s = req->stats;
        const std::uint64_t memory = std::uint64_t{s.memory[0]} + s.memory[1] + s.memory[2];
        if (req->attempts != 1 || memory >= 2 * std::uint64_t{area_size} || s.top_level == 0 || !result) return false;
        const std::uint32_t straight = routeCalcStraight(req->start, req->end) / kRouteCalcUnitsPerMetre;
        return result->length > 2 * std::uint64_t{straight} + 10000;
    }

    // Ends that no road joins: their nodes lie in parts of their maps' graphs that no link
    // joins, whatever the one-way, access and turn rules, and at least one of the parts cannot
    // leave its map. No step of the ladder adds a link (each only opens what the configuration
    // closed), so none could find a route; with the own-map fallback out of play too (no own
    // map, or the own map that of both ends), no other maps to come (no map search) and a
    // single family (no road found in another family's map at a map's edge), the answer is no
    // route without a run.
    bool apart()
    {
        const RouteCalcStage_t stage(MDB_ROUTE_STAGE_ISLANDS);
        if (!cfg.island_check || req->map_search || extra.bridge) return false;
        if (own && !(req->start_slot.map_id == ownId() && req->end_slot.map_id == ownId())) return false;
        MDB_route_map_entry_type* at[2] = {nullptr, nullptr};
        const MDB_route_map_entry_type* first = nullptr;
        for (std::uint32_t i = 0; i < entry_count; ++i) {
            MDB_route_map_entry_type& e = entries[i];
            if (!e.slot || !e.work) continue;
            if (!first) first = &e;
            if (e.info.family != first->info.family) return false;
            if (e.info.map_id == req->start_slot.map_id && !at[0]) at[0] = &e;
            if (e.info.map_id == req->end_slot.map_id && !at[1]) at[1] = &e;
        }
        if (!at[0] || !at[1]) return false;
        const MDB_road_pos_type* pos[2] = {&req->start_pos, &req->end_pos};
        MDB_line_work_type* work[2] = {at[0]->work, at[1]->work};
        const MDB_rte_map_type* slot[2] = {at[0]->slot, at[1]->slot};
        bool parted = false;
        return MDB_road_pos_apart(work, slot, pos, &parted) == MDB_OK && parted;
    }

    // The retry ladder; 3 when only the own-map fallback is left.
    int ladder()
    {
        if (limited && cfg.top_level > 2) cfg.top_level = 2;
        int st = MDB_OK;
        for (int runs = 0; runs < kRouteCalcMaxRuns; ++runs) {
            st = runEnds();
            if (st == MDB_OK) {
                if (!detour()) return st;
                cfg.top_level = 0;
            } else if (st == MDB_NO_ROOM) {
                if (!nextAfterNoRoom()) return st;
            } else if (st == MDB_NOT_FOUND) {
                if (!nextAfterNoRoute()) return st;
            } else {
                return st;
            }
        }
        return st;
    }

    // After a run without a route that no ladder step could answer: the ends placed on the own
    // map alone, and the route from the own map's start to the end, else from the start to the
    // own map's end, else between the two.
    int fallback()
    {
        if (!own || (req->start_slot.map_id == ownId() && req->end_slot.map_id == ownId())) return MDB_NOT_FOUND;
        cfg.start_free_distance = 0;
        MDB_route_ends_init(req, ends);
        if (!MDB_snap_route_end(req, ends, own, 1, true, true) || !MDB_snap_route_end(req, ends, own, 1, false, true))
            return MDB_NOT_FOUND;
        int st = MDB_NOT_FOUND;
        if (req->start_slot.map_id != ownId()) {
            st = run(&ends->spare_slot, &ends->own_start, &req->end_slot, &req->end_pos);
            if (st == MDB_OK) req->start_pos = ends->own_start;
        }
        if (fallbackGoesOn(st) && req->end_slot.map_id != ownId()) {
            st = run(&req->start_slot, &req->start_pos, &ends->spare_slot, &ends->candidate_pos);
            if (st == MDB_OK) req->end_pos = ends->candidate_pos;
        }
        if (fallbackGoesOn(st)) {
            st = run(&ends->spare_slot, &ends->own_start, &ends->spare_slot, &ends->candidate_pos);
            if (st == MDB_OK) {
                req->start_pos = ends->own_start;
                req->end_pos = ends->candidate_pos;
            }
        }
        ends->spare_slot = MDB_rte_map_type{};
        return st == MDB_OK || !fallbackGoesOn(st) ? st : MDB_NOT_FOUND;
    }

    // A fallback run that found nothing (or ran out of room) lets the next one try; a
    // cancelled or failed one ends the calculation with its status.
    static bool fallbackGoesOn(int st) { return st == MDB_NOT_FOUND || st == MDB_NO_ROOM; }

    int calculate()
    {
        int st = carveEnds();
        if (st == MDB_OK) st = gather();
        if (st == MDB_OK) st = openMaps();
        if (st != MDB_OK) return st;
        if (!MDB_snap_route_end(req, ends, entries, entry_count, true, false)) return MDB_NO_START_ROAD;
        if (!MDB_snap_route_end(req, ends, entries, entry_count, false, false)) return MDB_NO_END_ROAD;
        chooseOwn();
        prepareRuns();
        if (apart()) return MDB_NO_ROUTE;
        st = ladder();
        if (st == MDB_NOT_FOUND) st = fallback();
        if (st == MDB_NO_ROOM) return MDB_ROUTE_NO_ROOM;
        if (st == MDB_NOT_FOUND) return MDB_NO_ROUTE;
        return st;
    }
};

} // namespace

void MDB_route_ends_init(const MDB_route_req_type* req, MDB_route_ends_type* ends)
{
    *ends = MDB_route_ends_type{};
    ends->start_box = routeCalcSideBox(*req, req->start);
    ends->end_box = routeCalcSideBox(*req, req->end);
}

bool MDB_snap_route_end(MDB_route_req_type* req, MDB_route_ends_type* ends, MDB_route_map_entry_type* entries,
                        std::uint32_t n, bool is_start, bool via_own)
{
    if (!req || !ends || (n > 0 && !entries)) return false;
    const RouteCalcStage_t stage(MDB_ROUTE_STAGE_ENDS);
    const MDB_position_type& at = is_start ? req->start : req->end;
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        order[i] = i;
        entries[i].ref_pos = &at;
        entries[i].ref_family = is_start ? nullptr : &req->start_slot.family;
    }
    std::stable_sort(order.begin(), order.end(),
                     [entries](std::uint32_t a, std::uint32_t b) { return MDB_route_map_cmp(entries[a], entries[b]); });
    ends->query = routeCalcQuery(*req, is_start);
    RouteCalcSnap_t snap{*req, *ends, is_start, via_own};
    for (const std::uint32_t i : order)
        if (snap.tryEntry(entries[i])) break;
    return snap.best != nullptr;
}

bool MDB_route_map_cmp(const MDB_route_map_entry_type& a, const MDB_route_map_entry_type& b)
{
    if (a.own != b.own) return a.own < b.own;  // candidate maps before own maps
    if (a.ref_family && b.ref_family && a.info.family != b.info.family) {
        const bool ea = a.info.family == *a.ref_family, eb = b.info.family == *b.ref_family;
        if (ea != eb) return ea;
    }
    if (a.info.priority != b.info.priority) return a.info.priority > b.info.priority;
    if (a.info.family != b.info.family) {
        const int ra = routeCalcFamilyRank(a.info.family), rb = routeCalcFamilyRank(b.info.family);
        if (ra != rb) return ra < rb;
        return a.info.family < b.info.family;
    }
    if (a.ref_pos && b.ref_pos) {
        const bool ia = routeCalcInBox(a.info.box, *a.ref_pos), ib = routeCalcInBox(b.info.box, *b.ref_pos);
        if (ia != ib) return ia;
    }
    return a.order < b.order;
}

bool MDB_relax_route_cfg(MDB_route_req_type* req)
{
    if (!req || !req->cfg) return false;
    MDB_rte_cfg_type& c = *req->cfg;
    if (c.avoided_area_penalty == MDB_CLOSED && c.avoided_area_count != 0) {
        c.avoided_area_penalty = 1800;
        req->relax_flags |= 0x01;
        return true;
    }
    if (c.avoid_flagged_roads) {
        c.avoid_flagged_roads = 0;
        req->relax_flags |= 0x08;
        return true;
    }
    // Once only: a caller whose own factor closes toll links gets it back unchanged, and the
    // ladder must not take that for a loosening again.
    if (c.toll_factor == 255 && (req->relax_flags & 0x10) == 0) {
        req->relax_flags |= 0x10;
        return true;
    }
    if (c.restricted_access_penalty == MDB_CLOSED) {
        c.restricted_access_penalty = 600;
        req->relax_flags |= 0x02;
        return true;
    }
    if (c.kind5_penalty != MDB_CLOSED && c.allow_u_turns) return false;
    if (!c.allow_u_turns) req->relax_flags |= 0x20;
    if (c.kind5_penalty == MDB_CLOSED) req->relax_flags |= 0x04;
    c.kind5_penalty = 120;
    c.allow_u_turns = 1;
    return true;
}

void MDB_route_calc_stage_set(std::atomic<std::uint8_t>* cell)
{
    routeCalcStageCell = cell;
}

std::uint8_t MDB_route_calc_stage_mark(std::uint8_t stage)
{
    std::atomic<std::uint8_t>* cell = routeCalcStageCell;
    return cell ? cell->exchange(stage, std::memory_order_relaxed) : std::uint8_t{MDB_ROUTE_STAGE_NONE};
}

MDB_route_calc_part_type::MDB_route_calc_part_type(std::uint8_t stage, std::uint8_t part) : was(MDB_ROUTE_STAGE_NONE), marked(false)
{
    std::atomic<std::uint8_t>* cell = routeCalcStageCell;
    if (!cell || cell->load(std::memory_order_relaxed) != stage) return;
    was = cell->exchange(part, std::memory_order_relaxed);
    marked = true;
}

MDB_route_calc_part_type::~MDB_route_calc_part_type()
{
    if (marked) MDB_route_calc_stage_mark(was);
}

int MDB_calc_route(MDB_route_req_type* req)
{
    if (!req) return MDB_BAD_DATA;
    const RouteCalcStage_t stage(MDB_ROUTE_STAGE_MAPS);
    req->start_pos = MDB_road_pos_type{};
    req->end_pos = MDB_road_pos_type{};
    req->stats = MDB_route_stats_type{};
    req->result = nullptr;
    req->result_size = 0;
    req->attempts = 0;
    req->relax_flags = 0;
    if (!req->work_buffer || req->user_data == 0 || req->search_radius == 0 || !req->cfg || !req->map_supply)
        return MDB_BAD_DATA;
    if (MDB_rte_cfg_check(req->cfg) != MDB_OK) return MDB_BAD_DATA;
    int st = MDB_OK;
    {
        RouteCalc_t calc(req, {static_cast<std::uint8_t*>(req->work_buffer), req->work_size, 0});
        calc.remember();
        st = calc.calculate();
        if (st == MDB_OK && calc.result) {
            // The maps in front of the result are closed (their bytes in the buffer are no
            // longer used), then the result moves to the front.
            MDB_route_calc_stage_mark(MDB_ROUTE_STAGE_CLOSE);
            const std::size_t bytes = MDB_route_result_size(calc.result);
            void* from = calc.result;
            calc.release();
            std::memmove(req->work_buffer, from, bytes);
            req->result = static_cast<MDB_route_result_type*>(req->work_buffer);
            req->result_size = static_cast<std::uint32_t>(bytes);
        } else if (st == MDB_OK) {
            st = MDB_BAD_DATA;
        }
        MDB_route_calc_stage_mark(MDB_ROUTE_STAGE_CLOSE);
    }
    MDB_route_context_done(req->context);
    return st;
}
