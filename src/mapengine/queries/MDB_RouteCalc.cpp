// MDB_RouteCalc.cpp - the route calculation entry with its work buffer and retry ladder.
//
// The work buffer holds, from its front: the map entries the caller delivered, one opened
// per-map record and routing map slot per routable map kept, the table of their slots, and the
// route area that the driver lays out. Everything placed there is destroyed before the call
// returns, on every path; the result is then moved to the front of the buffer.

#include "mapengine/queries/MDB_RouteCalc.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_RouteContext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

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

// The maps of one call, in the work buffer: opened there, or taken from the calculation
// context (the room for the own copies is taken all the same, so that the search gets the same
// work area either way).
struct RouteCalcMap_t {
    MDB_map_type own_map;
    MDB_rte_map_type own_slot;
    // The road finder's link index of this map, built on the first end placed on it and kept
    // for the other end and the retries of the calculation (with a context, for later ones).
    MDB_line_work_type own_work;
    const MDB_route_map_entry_type* entry = nullptr;
    MDB_rte_map_type* slot = nullptr;  // null: the map takes no part
    MDB_line_work_type* work = nullptr;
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

struct RouteCalc_t {
    RouteCalc_t(MDB_route_req_type* r, RouteCalcArena_t a) : req(r), arena(a) {}
    RouteCalc_t(const RouteCalc_t&) = delete;
    RouteCalc_t& operator=(const RouteCalc_t&) = delete;
    MDB_route_req_type* req;
    RouteCalcArena_t arena;
    MDB_route_map_entry_type* entries = nullptr;  // contiguous, in delivery order
    std::uint32_t entry_count = 0;
    RouteCalcMap_t* maps = nullptr;
    std::uint32_t map_count = 0;
    MDB_rte_map_type** slots = nullptr;
    MDB_box_type start_box{0, 0, 0, 0}, end_box{0, 0, 0, 0};

    ~RouteCalc_t() { release(); }

    // Closes the maps and destroys what was placed in the buffer.
    void release()
    {
        for (std::uint32_t i = 0; i < map_count; ++i) {
            if (!req->context) MDB_close_map(&maps[i].own_map);
            maps[i].~RouteCalcMap_t();
        }
        map_count = 0;
        for (std::uint32_t i = 0; i < entry_count; ++i) entries[i].~MDB_route_map_entry_type();
        entry_count = 0;
        req->start_slot.map = nullptr;
        req->end_slot.map = nullptr;
    }

    int gather()
    {
        // Entries one after the other at the buffer's front.
        for (int first = 1;; first = 0) {
            void* p = arena.take(sizeof(MDB_route_map_entry_type), alignof(MDB_route_map_entry_type));
            if (!p) return MDB_NO_ROOM;
            if (!entries) entries = static_cast<MDB_route_map_entry_type*>(p);
            if (static_cast<void*>(entries + entry_count) != p) return MDB_NO_ROOM;  // not contiguous
            auto* e = new (p) MDB_route_map_entry_type();
            ++entry_count;
            if (req->map_supply(first, e, &start_box, &end_box, req->cfg, req->user_data) != 0) {
                e->~MDB_route_map_entry_type();
                --entry_count;
                break;
            }
            e->order = entry_count - 1;
            e->name[11] = 0;
            bool keep = (e->info.flags & MDB_MAPINFO_ROUTING_GRAPH) != 0;
            for (std::uint32_t i = 0; keep && i + 1 < entry_count; ++i)
                if (entries[i].info.map_id == e->info.map_id) keep = false;
            if (!keep) {
                e->~MDB_route_map_entry_type();
                --entry_count;
                arena.used = reinterpret_cast<std::uint8_t*>(e) - arena.base;
            }
        }
        return MDB_OK;
    }

    int openMaps()
    {
        if (entry_count == 0) return MDB_OK;
        void* p = arena.take(sizeof(RouteCalcMap_t) * entry_count);
        void* q = arena.take(sizeof(MDB_rte_map_type*) * entry_count);
        if (!p || !q) return MDB_NO_ROOM;
        maps = static_cast<RouteCalcMap_t*>(p);
        slots = static_cast<MDB_rte_map_type**>(q);
        for (std::uint32_t i = 0; i < entry_count; ++i) {
            RouteCalcMap_t* m = new (&maps[map_count]) RouteCalcMap_t();
            ++map_count;
            m->entry = &entries[i];
            if (req->context) {
                if (MDB_route_kept_map_type* k = MDB_route_context_map(req->context, entries[i].location, entries[i].name,
                                                                       entries[i].info.map_id)) {
                    m->slot = &k->slot;
                    m->work = &k->work;
                }
            } else if (MDB_open_map(&m->own_map, entries[i].name, nullptr, entries[i].location) != MDB_OK ||
                       MDB_open_route_map(&m->own_map, &m->own_slot, false, true) != MDB_OK) {
                MDB_close_map(&m->own_map);
                m->own_slot = MDB_rte_map_type{};
            } else {
                m->slot = &m->own_slot;
                m->work = &m->own_work;
            }
            slots[i] = m->slot;
        }
        return MDB_OK;
    }

    // The calculation's own map: the one map delivered as own (none when the supplier marks
    // several maps so: which of them the calculation is run for is then not known).
    RouteCalcMap_t* ownMap() const
    {
        RouteCalcMap_t* own = nullptr;
        for (std::uint32_t i = 0; i < map_count; ++i) {
            if (!maps[i].entry->own) continue;
            if (own) return nullptr;
            own = &maps[i];
        }
        return own && own->slot ? own : nullptr;
    }

    // Whether the own map serves as the bridge between the start's and the end's map: always
    // when it is one of them; not when both ends lie in one other map, nor when the boxes of
    // the candidate maps chain the start's map to the end's.
    bool bridgeWanted(const RouteCalcMap_t& own) const
    {
        const std::uint32_t sid = req->start_pos.map_id, eid = req->end_pos.map_id;
        if (own.slot->map_id == sid || own.slot->map_id == eid) return true;
        if (sid == eid) return false;
        std::vector<MDB_box_type> boxes;
        MDB_box_type endBox{0, 0, 0, 0};
        bool haveStart = false, haveEnd = false;
        for (std::uint32_t i = 0; i < map_count; ++i) {
            const RouteCalcMap_t& m = maps[i];
            if (m.entry->own || !m.slot) continue;
            if (m.slot->map_id == sid) {
                boxes.insert(boxes.begin(), m.entry->info.box);
                haveStart = true;
            } else {
                if (m.slot->map_id == eid) {
                    endBox = m.entry->info.box;
                    haveEnd = true;
                }
                boxes.push_back(m.entry->info.box);
            }
        }
        if (!haveStart || !haveEnd) return true;
        // A reached set grown from the start map's box by overlapping boxes.
        std::vector<bool> reached(boxes.size(), false);
        reached[0] = true;
        std::vector<std::size_t> todo{0};
        if (routeCalcOverlap(boxes[0], endBox)) return false;
        while (!todo.empty()) {
            const std::size_t r = todo.back();
            todo.pop_back();
            for (std::size_t j = 0; j < boxes.size(); ++j) {
                if (reached[j] || !routeCalcOverlap(boxes[r], boxes[j])) continue;
                if (routeCalcOverlap(boxes[j], endBox)) return false;
                reached[j] = true;
                todo.push_back(j);
            }
        }
        return true;
    }

    // The road position of one end in the best-suited map.
    bool snap(bool start)
    {
        const MDB_box_type& box = start ? start_box : end_box;
        const MDB_position_type& at = start ? req->start : req->end;
        std::uint16_t family = req->start_slot.family;
        for (std::uint32_t i = 0; i < entry_count; ++i) {
            entries[i].ref_pos = &at;
            entries[i].ref_family = start ? nullptr : &family;
        }
        std::uint32_t order[256];
        const std::uint32_t n = std::min<std::uint32_t>(map_count, 256);
        for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order, order + n, [this](std::uint32_t a, std::uint32_t b) {
            return MDB_route_map_cmp(entries[a], entries[b]);
        });
        MDB_road_query_type query;
        query.pos = at;
        query.radius = req->search_radius;
        query.preferred_road = start ? req->start_road_pref : req->end_road_pref;
        query.start = start ? 1 : 0;
        query.heading = start ? req->start_course : req->end_course;
        query.heading_valid = start ? req->start_course_valid : req->end_course_valid;
        query.entry_penalty = req->entry_penalty;
        query.cfg = req->cfg;
        query.request = start ? nullptr : req;
        if (req->cfg->vehicle_type == 4) query.heading_valid = 0;
        std::uint32_t best = 0xFFFFFFFFu;
        for (std::uint32_t k = 0; k < n; ++k) {
            RouteCalcMap_t& m = maps[order[k]];
            if (!m.slot || !routeCalcOverlap(m.entry->info.box, box)) continue;
            query.candidate = start && req->start_candidate && m.slot->map_id == req->candidate_map_id ? req->start_candidate : nullptr;
            MDB_road_pos_type pos;
            MDB_line_match_type cand;
            if (MDB_find_road_pos(m.slot, &query, m.work, 0, &cand, &pos) != MDB_OK) continue;
            if (pos.chosen_distance >= best && !query.candidate) continue;
            best = pos.chosen_distance;
            (start ? req->start_pos : req->end_pos) = pos;
            (start ? req->start_slot : req->end_slot) = *m.slot;
            if (query.candidate) break;
        }
        return best != 0xFFFFFFFFu;
    }
};

} // namespace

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

int MDB_calc_route(MDB_route_req_type* req)
{
    if (!req) return MDB_BAD_DATA;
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
    MDB_rte_cfg_type& cfg = *req->cfg;
    const std::uint8_t topLevel = cfg.top_level;
    const std::uint8_t levelTable = cfg.level_table;
    std::uint8_t tollFactor = cfg.toll_factor;
    if (cfg.toll_factor > 1) cfg.toll_factor = 255;  // first without toll roads

    int st = MDB_OK;
    std::size_t resultBytes = 0;
    std::uint8_t* resultAt = nullptr;
    {
        RouteCalc_t calc(req, {static_cast<std::uint8_t*>(req->work_buffer), req->work_size, 0});
        const std::uint32_t half = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{req->search_radius} * 107, 0x3FFFFFFF));
        MDB_box_around(&req->start, static_cast<std::int32_t>(half), routeCalcCos(req->start.lat), &calc.start_box);
        MDB_box_around(&req->end, static_cast<std::int32_t>(half), routeCalcCos(req->end.lat), &calc.end_box);
        st = calc.gather();
        if (st == MDB_OK) st = calc.openMaps();
        if (st == MDB_OK && !calc.snap(true)) st = 5;
        if (st == MDB_OK && !calc.snap(false)) st = 6;
        if (st == MDB_OK) {
            void* area = calc.arena.base + calc.arena.used;
            const std::size_t areaSize = calc.arena.size - calc.arena.used;
            // The own map serves as the bridge where the other maps do not join the two ends,
            // and after a run without a route; it takes no other part in the search.
            RouteCalcMap_t* own = calc.ownMap();
            MDB_route_maps_type extra;
            if (own && calc.bridgeWanted(*own)) extra.bridge = own->slot;
            std::vector<MDB_rte_map_type*> more;
            for (std::uint32_t i = 0; i < calc.map_count; ++i)
                if (calc.slots[i] && (!own || calc.slots[i] != own->slot)) more.push_back(calc.slots[i]);
            const double straight = static_cast<double>(MDB_dist_semicircles(
                                        static_cast<std::int32_t>(std::int64_t{req->end.lon} - req->start.lon),
                                        static_cast<std::int32_t>(std::int64_t{req->end.lat} - req->start.lat),
                                        routeCalcCos(req->start.lat / 2 + req->end.lat / 2))) / 107.0;
            bool widened = false;
            for (int guard = 0; guard < 32; ++guard) {
                ++req->attempts;
                MDB_route_result_type* result = nullptr;
                st = MDB_route_driver(&req->start_slot, &req->start_pos, &req->end_slot, &req->end_pos, more.data(),
                                      static_cast<int>(more.size()), area, areaSize, &cfg, &req->stats, req->progress,
                                      req->progress_data, &result, MDB_route_context_cache(req->context), nullptr, 0,
                                      &extra);
                if (st == MDB_OK) {
                    if (req->attempts == 1 && cfg.top_level > 0 && req->stats.top_level > 0 &&
                        result->length > 2 * straight + 10000) {
                        cfg.top_level = 0;  // a detour through the higher levels: once more on every level
                        continue;
                    }
                    resultAt = reinterpret_cast<std::uint8_t*>(result);
                    resultBytes = MDB_route_result_size(result);
                    break;
                }
                const auto relax = [&]() {
                    if (!MDB_relax_route_cfg(req)) return false;
                    if (cfg.toll_factor == 255 && (req->relax_flags & 0x10)) cfg.toll_factor = tollFactor;
                    return true;
                };
                if (st == MDB_NO_ROOM) {
                    if (req->stats.meetings > 0 && cfg.node_table_percent < 25) {
                        cfg.node_table_percent = static_cast<std::uint8_t>(cfg.node_table_percent + 5);
                        continue;
                    }
                    if (!widened && cfg.node_table_percent < 25) {
                        widened = true;  // more room for the open states
                        cfg.node_table_percent = static_cast<std::uint8_t>(cfg.node_table_percent + 5);
                        continue;
                    }
                    if (cfg.top_level < topLevel) {
                        ++cfg.top_level;
                        continue;
                    }
                    if (cfg.level_table > 0) {
                        --cfg.level_table;
                        if (req->tune_speed_factor && cfg.fastest) {
                            if (cfg.level_table == 0 && cfg.estimate_speed > 5) cfg.estimate_speed = static_cast<std::uint8_t>(cfg.estimate_speed - 5);
                            else if (cfg.level_table > 0 && cfg.estimate_speed > 2) cfg.estimate_speed = static_cast<std::uint8_t>(cfg.estimate_speed - 2);
                        }
                        continue;
                    }
                    // The own map as the bridge may spare the search the detour.
                    if (own && !extra.bridge) {
                        extra.bridge = own->slot;
                        continue;
                    }
                    if (relax()) continue;
                    break;
                }
                if (st == MDB_NOT_FOUND) {
                    // The own map may join what the other maps do not.
                    if (own && !extra.bridge) {
                        extra.bridge = own->slot;
                        continue;
                    }
                    // The search itself does not read the level table, so running it again with a
                    // lower one would repeat the same search. Only a loosened configuration can
                    // join the two ends.
                    if (relax()) continue;
                    break;
                }
                break;
            }
            (void)levelTable;
        }
        if (st == MDB_NO_ROOM && req->attempts > 0) st = 8;
        if (st == MDB_NOT_FOUND) st = 7;
        if (st == MDB_OK && resultAt) {
            // The maps in front of the result are closed (their bytes in the buffer are no
            // longer used), then the result moves to the front.
            calc.release();
            std::memmove(req->work_buffer, resultAt, resultBytes);
            req->result = static_cast<MDB_route_result_type*>(req->work_buffer);
            req->result_size = static_cast<std::uint32_t>(resultBytes);
        }
    }
    MDB_route_context_done(req->context);
    return st;
}
