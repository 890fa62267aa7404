#ifndef MDB_AVOIDROADSTEPS_H
#define MDB_AVOIDROADSTEPS_H
// MDB_AvoidRoadSteps.h - the steps of a road's routing nodes, read once a calculation for a road
// that has avoided stretches: a link on such a road is placed on it by a lookup instead of a
// walk along the road for each of its two nodes.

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

#endif
