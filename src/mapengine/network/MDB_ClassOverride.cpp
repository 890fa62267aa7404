// MDB_ClassOverride.cpp - road-class overrides by restriction records.

#include "mapengine/network/MDB_ClassOverride.h"

#include "mapengine/network/MDB_RouteTime.h"

bool MDB_is_class_override(const MDB_restr_type* r)
{
    return r && r->kind == 8 && (r->subkind & 0xF) == 2 && r->flag12 && r->node_count >= 2;
}

bool MDB_road_class_override(MDB_map_type* map, const MDB_restr_type* records, int count, const MDB_rte_cfg_type& cfg,
                             std::uint8_t road_in, std::uint8_t road_out, std::uint32_t travel_seconds, int* road_class)
{
    if (!records || !road_class) return false;
    bool found = false;
    unsigned best = 0;
    for (int i = 0; i < count; ++i) {
        const MDB_restr_type& r = records[i];
        if (!MDB_is_class_override(&r) || r.node_count > 3) continue;
        if (((r.vehicle_mask >> (cfg.vehicle_type & 15)) & 1) == 0) continue;
        const std::uint8_t a = r.road_index[0], b = r.road_index[r.node_count >= 3 ? 1 : 0];
        if (!((a == road_in && b == road_out) || (a == road_out && b == road_in))) continue;
        if (r.has_time && map && !MDB_restr_time_applies(map, r.time_pos, cfg, travel_seconds)) continue;
        // Class in the low bits of the rank, subclass above: lower wins on class first.
        const unsigned cls = (r.subkind >> 4) & 7, sub = r.subkind >> 7;
        const unsigned rank = cls | sub << 3;
        if (!found || (rank & 7) < (best & 7) || ((rank & 7) == (best & 7) && (rank >> 3) < (best >> 3))) best = rank;
        found = true;
    }
    if (found) *road_class = static_cast<int>(best & 7);
    return found;
}
