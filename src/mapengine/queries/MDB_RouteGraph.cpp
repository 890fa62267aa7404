// MDB_RouteGraph.cpp - graph access of a route calculation through routing map slots.

#include "mapengine/queries/MDB_RouteGraph.h"

#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/network/MDB_MapInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Fills routing slots from opened maps and answers link questions about a node through them: its
// highest level, the link to a given neighbour, the link on a given road. The finders read the
// node record first and hand it, with the same query, to the link list reader, so that order is
// fixed. A failing reader's status is passed on unchanged. The two public link finders differ only
// in the test they give findLink.
constexpr int kRouteGraphLinkRoom = 64;

} // namespace

int MDB_open_route_map(MDB_map_type* map, MDB_rte_map_type* slot, bool own_nod, bool caller_flag)
{
    if (!map || !slot || map->map_id == 0) return MDB_BAD_DATA;
    // A node_length of 0 calls for a nonzero classic_length; any other value has the section
    // checked by MDB_nod_section_ok instead.
    if (map->nod.node_length == 0 ? map->nod.classic_length == 0 : !MDB_nod_section_ok(map->nod)) return MDB_BAD_DATA;
    MDB_map_info_type info;
    if (int st = MDB_get_map_info(map, &info, 0, nullptr)) return st;
    // Filled in a local and assigned whole at the end, so an early return cannot leave a
    // half-written slot.
    MDB_rte_map_type s;
    std::memcpy(s.name, map->name, sizeof map->name);
    // The copy takes the whole source array, so this zero limits the name to 11 characters
    // whatever the source held.
    s.name[11] = 0;
    s.map = map;
    s.map_id = map->map_id;
    s.bounds = info.box;
    s.family = info.family;
    s.resolution = info.level_count > 0 ? info.level_bits[0] : 0;
    s.flags = (map->nod.flags & 0x100) ? MDB_SLOT_LEFT_HAND : 0;
    s.slot_flags = static_cast<std::uint8_t>((caller_flag ? MDB_SLOT_MANAGED : 0) | (own_nod ? MDB_SLOT_OWN_NOD : 0));
    *slot = s;
    return MDB_OK;
}

void MDB_rte_map_copy(MDB_rte_map_type* dst, const MDB_rte_map_type* src)
{
    if (dst && src && dst != src) *dst = *src;
}

int MDB_node_links_read(const MDB_rte_map_type* slot, std::int32_t node, MDB_link_type* links, int room, int* count)
{
    // Zeroed before the node read, so a caller that ignores the status finds no links.
    if (count) *count = 0;
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read(slot, &n, &q)) return st;
    return MDB_link_list_read(slot, nullptr, &q, &n, 0, links, room, count, nullptr, -1, -1, true);
}

int MDB_node_level(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, const MDB_node_type* node,
                   MDB_node_query_type* query, int* level)
{
    if (!level) return MDB_BAD_DATA;
    *level = 0;
    MDB_link_type links[kRouteGraphLinkRoom];
    int count = 0;
    if (int st = MDB_link_list_read(slot, ctx, query, node, 0, links, kRouteGraphLinkRoom, &count, nullptr, -1, -1, true))
        return st;
    int best = 0;
    for (int i = 0; i < count; ++i) {
        // Two sources count for each link, its three level bits and its road's level: 2 in the
        // flags and 3 for the road give 3.
        best = std::max(best, static_cast<int>((links[i].flags >> MDB_LINK_LEVEL_SHIFT) & 7));
        best = std::max(best, MDB_link_road_level(links[i]));
    }
    *level = best;
    // Set only on success, while *level is already 0 when the list read fails.
    query->level = static_cast<std::uint8_t>(best);
    return MDB_OK;
}

namespace {

// The first link of the node's list, all levels, that match accepts; MDB_NOT_FOUND when none does.
template <typename Match>
int findLink(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node, Match match,
             MDB_link_type* link)
{
    MDB_node_type n;
    MDB_node_query_type q;
    q.id = node;
    if (int st = MDB_node_read(slot, &n, &q)) return st;
    MDB_link_type links[kRouteGraphLinkRoom];
    int count = 0;
    if (int st = MDB_link_list_read(slot, ctx, &q, &n, 0, links, kRouteGraphLinkRoom, &count, nullptr, -1, -1, true))
        return st;
    // List order decides between several fitting links; the first one wins.
    for (int i = 0; i < count; ++i)
        if (match(links[i])) {
            if (link) *link = links[i];
            return MDB_OK;
        }
    return MDB_NOT_FOUND;
}

} // namespace

int MDB_link_between(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                     std::int32_t next, int road_index, MDB_link_type* link)
{
    return findLink(
        ctx, slot, node,
        [&](const MDB_link_type& l) {
            // Any negative road_index drops the road test, and then the first of several parallel
            // links to next is taken.
            return static_cast<std::int32_t>(l.target) == next && (road_index < 0 || l.road_index == road_index);
        },
        link);
}

int MDB_link_by_road(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                     std::uint32_t road, bool direction, MDB_link_type* link)
{
    return findLink(
        ctx, slot, node,
        [&](const MDB_link_type& l) {
            // A link with target 0xFFFFFFFF is passed over even when road and direction fit, and
            // the search goes on behind it.
            return l.road == road && ((l.flags & MDB_LINK_DIRECTION) != 0) == direction && l.target != 0xFFFFFFFFu;
        },
        link);
}

