// MDB_ClassOverride.cpp - road-class overrides by restriction records.

#include "mapengine/network/MDB_ClassOverride.h"

#include "mapengine/network/MDB_RouteTime.h"

bool MDB_is_class_override(const MDB_restr_type* r)
{
    return r && r->kind == 8 && (r->subkind & 0xF) == 2 && r->flag12 && r->node_count >= 2;
}

bool MDB_class_override_joins(const MDB_restr_type& r, std::uint8_t road_in, std::uint8_t road_out)
{
    if (!MDB_is_class_override(&r) || r.node_count > 3) return false;
    // A record of two nodes has one road, so both sides compare with road_index[0] and it matches
    // only when road_in and road_out are equal. With three nodes the second road is road_index[1].
    const std::uint8_t a = r.road_index[0], b = r.road_index[r.node_count >= 3 ? 1 : 0];
    return (a == road_in && b == road_out) || (a == road_out && b == road_in);
}

int MDB_class_override_rank(MDB_map_type* map, const MDB_restr_type& r, const MDB_rte_cfg_type& cfg, std::uint32_t travel_seconds)
{
    if (!MDB_is_class_override(&r) || ((r.vehicle_mask >> (cfg.vehicle_type & 15)) & 1) == 0) return -1;
    // Without a map the time condition is not tested and the record counts as applying.
    if (r.has_time && map && !MDB_restr_time_applies(map, r.time_pos, cfg, travel_seconds)) return -1;
    // Class in the low bits of the rank, subclass above.
    const unsigned cls = (r.subkind >> 4) & 7, sub = r.subkind >> 7;
    // Subkind 0xB2 has class 3 and subclass 1, giving rank 11. Rank 0 is valid, hence -1 for none.
    return static_cast<int>(cls | sub << 3);
}

// Ranks cannot be compared as plain numbers because the class sits in the low bits: rank 11 (class
// 3) beats rank 4 (class 4). On a full tie the earlier one stays.
void MDB_class_override_best_type::offer(int rank)
{
    if (rank < 0) return;
    const unsigned r = static_cast<unsigned>(rank);
    // Lower wins on class first, then on subclass.
    if (!found || (r & 7) < (best & 7) || ((r & 7) == (best & 7) && (r >> 3) < (best >> 3))) best = r;
    found = true;
}

MDB_class_override_best_type MDB_road_class_override_best(MDB_map_type* map, const MDB_restr_type* records, int count,
                                                          const MDB_rte_cfg_type& cfg, std::uint8_t road_in, std::uint8_t road_out,
                                                          std::uint32_t travel_seconds)
{
    MDB_class_override_best_type best;
    // A null record list yields a result with found unset.
    for (int i = 0; records && i < count; ++i) {
        if (MDB_class_override_joins(records[i], road_in, road_out))
            best.offer(MDB_class_override_rank(map, records[i], cfg, travel_seconds));
    }
    return best;
}

bool MDB_road_class_override(MDB_map_type* map, const MDB_restr_type* records, int count, const MDB_rte_cfg_type& cfg,
                             std::uint8_t road_in, std::uint8_t road_out, std::uint32_t travel_seconds, int* road_class)
{
    if (!records || !road_class) return false;
    const MDB_class_override_best_type best = MDB_road_class_override_best(map, records, count, cfg, road_in, road_out, travel_seconds);
    // When nothing applies, road_class keeps the caller's value.
    if (best.found) *road_class = best.roadClass();
    return best.found;
}
