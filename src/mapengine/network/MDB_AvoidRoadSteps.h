#ifndef MDB_AVOIDROADSTEPS_H
#define MDB_AVOIDROADSTEPS_H
// MDB_AvoidRoadSteps.h - what a calculation keeps to check avoidances cheaply: the steps of a
// road's routing nodes, read once for a road that has avoided stretches (a link on such a road
// is placed on it by a lookup instead of a walk along the road for each of its two nodes), and
// quick rejects made from the configuration (a bit per road with stretches, the latitudes of
// the avoided areas).

#include "mapengine/reading/MDB_Status.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

struct MDB_avoid_road_steps_type {
    // Of reading the road's record: when not MDB_OK, no node of the road can be located.
    int status = MDB_OK;
    // (node, step) ascending by node: each routing node at the first step where the walk along
    // the road from its first step meets it (the walk stops where a node has no link on).
    std::vector<std::pair<std::int32_t, std::uint16_t>> steps;
};

// The step of node on the road, as a walk along the road finds it: MDB_OK, MDB_NOT_FOUND when
// the walk does not meet it, MDB_BAD_DATA for a negative node. *step is 0 unless found.
inline int MDB_avoid_road_step(const MDB_avoid_road_steps_type& road, std::int32_t node, std::uint16_t* step)
{
    *step = 0;
    if (node < 0) return MDB_BAD_DATA;
    const auto at = std::lower_bound(road.steps.begin(), road.steps.end(), std::make_pair(node, std::uint16_t{0}));
    if (at == road.steps.end() || at->first != node) return MDB_NOT_FOUND;
    *step = at->second;
    return MDB_OK;
}

// The quick rejects. Roads: a bit for each map id << 32 | road key of the configuration's road
// index (roads_ready only when there is one); a clear bit means the road has no stretch.
// Areas: the latitudes every avoided area lies within (area_south > area_north: none).
struct MDB_avoid_filter_type {
    bool roads_ready = false;
    std::uint64_t road_bits[64] = {};
    std::int64_t area_south = 1, area_north = 0;
};

inline std::uint32_t MDB_avoid_filter_bit(std::uint64_t key)
{
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 52);  // 12 bits
}

// False only when no stretch of the configuration lies on the road.
inline bool MDB_avoid_filter_may_hold(const MDB_avoid_filter_type& f, std::uint64_t key)
{
    if (!f.roads_ready) return true;
    const std::uint32_t bit = MDB_avoid_filter_bit(key);
    return (f.road_bits[bit >> 6] >> (bit & 63)) & 1u;
}

// Made from the road keys (the configuration's index) and the counted areas; boxes given with
// south above north count with both latitudes.
template <class Keys_t, class Areas_t>
void MDB_avoid_filter_make(MDB_avoid_filter_type* f, bool indexed, const Keys_t& keys, const Areas_t& areas, std::size_t area_count)
{
    *f = MDB_avoid_filter_type{};
    f->roads_ready = indexed;
    if (indexed)
        for (const std::uint64_t key : keys) {
            const std::uint32_t bit = MDB_avoid_filter_bit(key);
            f->road_bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
    for (std::size_t i = 0; i < area_count && i < areas.size(); ++i) {
        const std::int64_t lo = std::min(areas[i].south, areas[i].north), hi = std::max(areas[i].south, areas[i].north);
        f->area_south = i == 0 ? lo : std::min(f->area_south, lo);
        f->area_north = i == 0 ? hi : std::max(f->area_north, hi);
    }
}

#endif
