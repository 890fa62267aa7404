// MDB_AvoidStretch.cpp - avoided stretches located by steps.

#include "mapengine/queries/MDB_AvoidStretch.h"

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_RouteGraph.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kAvoidStretchLinks = 64;
constexpr std::uint32_t kAvoidStretchNone = 0xFFFFFFFFu;
// A walk along a road passes at most this many nodes (a road has at most 65535 steps).
constexpr std::uint32_t kAvoidStretchMaxWalk = 65535;

std::int32_t avoidStretchNode(std::uint32_t v)
{
    return v == kAvoidStretchNone ? -1 : static_cast<std::int32_t>(v);
}

} // namespace

int MDB_locate_avoided_stretch(const MDB_rte_map_type* slot, std::int32_t road, std::int32_t node_a, std::int32_t node_b,
                               std::uint16_t* step_a, std::uint16_t* step_b)
{
    if (step_a) *step_a = MDB_STEP_UNKNOWN;
    if (step_b) *step_b = MDB_STEP_UNKNOWN;
    if (!slot || !slot->map) return MDB_BAD_DATA;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(slot->map, road, &rec)) return st;
    if (step_a && node_a != -1)
        if (int st = MDB_road_link_count(slot->map, node_a, &rec, step_a, nullptr)) return st;
    if (step_b && node_b != -1)
        if (int st = MDB_road_link_count(slot->map, node_b, &rec, step_b, nullptr)) return st;
    if (step_a && step_b && (node_a == -1) != (node_b == -1)) {
        std::uint16_t* known = node_a == -1 ? step_b : step_a;
        std::uint16_t* other = node_a == -1 ? step_a : step_b;
        const std::uint16_t s = *known;
        if (s == 0) {
            *other = 1;
        } else {
            *other = static_cast<std::uint16_t>(s - 1);
            *known = static_cast<std::uint16_t>(std::min<std::uint32_t>(s + 1u, MDB_STEP_UNKNOWN - 1));
        }
    }
    return MDB_OK;
}

int MDB_walk_road_length(const MDB_rte_map_type* slot, std::int32_t road, std::uint32_t length, std::int32_t start,
                         int direction, std::int32_t* end)
{
    if (!end) return MDB_BAD_DATA;
    *end = start;
    if (!slot || length == 0) return MDB_OK;
    std::uint32_t left = length;
    for (std::uint32_t passed = 0; passed < kAvoidStretchMaxWalk; ++passed) {
        MDB_link_type links[kAvoidStretchLinks];
        int count = 0;
        if (int st = MDB_node_links_read(slot, *end, links, kAvoidStretchLinks, &count)) return st;
        const MDB_link_type* next = nullptr;
        for (int i = 0; i < count && !next; ++i)
            if (links[i].road == static_cast<std::uint32_t>(road) && links[i].target != kAvoidStretchNone &&
                ((links[i].flags & MDB_LINK_DIRECTION) ? 1 : 0) == (direction ? 1 : 0))
                next = &links[i];
        if (!next) return MDB_OK;
        *end = static_cast<std::int32_t>(next->target);
        if (left <= next->length) return MDB_OK;
        left -= next->length;
    }
    return MDB_OK;
}

int MDB_avoided_stretch_covers(const MDB_rte_map_type* slot, MDB_avoid_link_type* rec, std::int32_t node,
                               const MDB_link_type* link)
{
    if (!slot || !rec || !link || link->target == kAvoidStretchNone) return -1;
    const std::int32_t road = static_cast<std::int32_t>(rec->road_id);
    if (rec->step_a == MDB_STEP_UNKNOWN || rec->step_b == MDB_STEP_UNKNOWN) {
        const std::int32_t a = avoidStretchNode(rec->node_a), b = avoidStretchNode(rec->node_b);
        // A length is measured from node a: without it the stretch covers nothing.
        if (rec->length != 0 && a == -1) return 0;
        if (MDB_locate_avoided_stretch(slot, road, a, b, &rec->step_a, &rec->step_b) != MDB_OK) return -1;
        if (rec->length != 0 && rec->step_a != MDB_STEP_UNKNOWN && rec->step_b != MDB_STEP_UNKNOWN) {
            const int gap = static_cast<int>(rec->step_b) - static_cast<int>(rec->step_a);
            if (gap != 1 && gap != -1) {
                std::int32_t stop = a;
                MDB_walk_road_length(slot, road, rec->length, a, rec->step_b > rec->step_a ? 1 : 0, &stop);
                rec->node_b = static_cast<std::uint32_t>(stop);
                if (MDB_locate_avoided_stretch(slot, road, a, stop, &rec->step_a, &rec->step_b) != MDB_OK) {
                    rec->step_a = rec->step_b = MDB_STEP_UNKNOWN;
                    return -1;
                }
            }
        }
        if (rec->step_a == MDB_STEP_UNKNOWN || rec->step_b == MDB_STEP_UNKNOWN) return -1;
    }
    if (rec->step_a > rec->step_b) {
        std::swap(rec->step_a, rec->step_b);
        std::swap(rec->node_a, rec->node_b);
    }
    // The record's steps are its nodes' own only when it names both: a stretch around one node
    // has been widened to the steps on either side of it.
    std::uint16_t here = MDB_STEP_UNKNOWN, there = MDB_STEP_UNKNOWN;
    if (rec->node_a != kAvoidStretchNone && rec->node_b != kAvoidStretchNone) {
        const std::uint32_t self = static_cast<std::uint32_t>(node);
        if (self == rec->node_a) here = rec->step_a;
        else if (self == rec->node_b) here = rec->step_b;
        if (link->target == rec->node_a) there = rec->step_a;
        else if (link->target == rec->node_b) there = rec->step_b;
    }
    if (here == MDB_STEP_UNKNOWN || there == MDB_STEP_UNKNOWN) {
        std::uint16_t sh = here, st = there;
        if (MDB_locate_avoided_stretch(slot, road, here == MDB_STEP_UNKNOWN ? node : -1,
                                       there == MDB_STEP_UNKNOWN ? static_cast<std::int32_t>(link->target) : -1,
                                       here == MDB_STEP_UNKNOWN ? &sh : nullptr, there == MDB_STEP_UNKNOWN ? &st : nullptr) !=
            MDB_OK)
            return -1;
        here = sh;
        there = st;
        if (here == MDB_STEP_UNKNOWN || there == MDB_STEP_UNKNOWN) return -1;
    }
    const std::uint16_t lo = std::min(here, there), hi = std::max(here, there);
    return lo < rec->step_b && hi > rec->step_a ? 1 : 0;
}
