// MDB_RouteMapTable.cpp - the maps of a route calculation: its map table, the managed maps
// whose NOD files it opens and closes to keep the open-map list's bound, and the crossing of a
// boundary node into the other maps that go on there (twin nodes, supplied maps, roads of
// other families and the bridge map).

#include "mapengine/queries/MDB_RouteSearch.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"

#include <algorithm>
#include <cstring>

namespace {

bool searchInBox(const MDB_rte_map_type* slot, const MDB_position_type* pos)
{
    std::uint8_t inside = 0;
    MDB_point_in_box(&slot->bounds, pos, &inside);
    return inside != 0;
}

// The twin of a boundary node in another map of the same family: 0 with the link appended.
bool searchTwinLink(MDB_search_ctx_type* ctx, std::uint16_t m, const MDB_position_type* pos, MDB_link_type* links,
                    std::uint16_t* link_maps, int* count)
{
    MDB_rte_map_type* other = MDB_route_map_get(ctx, m);
    if (!other || !other->map || other->map->nod.boundary_rec_size == 0) return false;
    std::int32_t twin = -1;
    if (MDB_find_boundary_node(other->map, static_cast<std::uint32_t>(pos->lon), static_cast<std::uint32_t>(pos->lat), &twin,
                               0) != MDB_OK)
        return false;
    if (twin < 0 || (ctx->id_bits < 32 && static_cast<std::uint32_t>(twin) >> ctx->id_bits)) return false;
    MDB_link_type l;
    l.target = static_cast<std::uint32_t>(twin);
    l.road = MDB_ROUTE_NO_ROAD;
    l.length = 0;
    l.road_index = 255;
    l.flags = 0;
    links[*count] = l;
    link_maps[*count] = m;
    ++*count;
    return true;
}

// A road position within radius metres of pos in map m: the links to its nodes A and B (of a
// level of at least min_level), with their lengths the estimate from pos. Answers the links
// appended.
// The road position within radius metres of pos in map m; false when there is none.
bool searchFindRoadPos(MDB_search_ctx_type* ctx, std::uint16_t m, const MDB_position_type* pos, std::uint32_t radius,
                       MDB_road_pos_type* rp)
{
    MDB_rte_map_type* slot = MDB_route_map_get(ctx, m);
    if (!slot || !slot->map || !ctx->edge_work) return false;
    MDB_road_query_type q;
    q.pos = *pos;
    q.radius = radius;
    q.cfg = ctx->cfg;
    q.start = 1;
    MDB_line_match_type cand;
    return MDB_find_road_pos(slot, &q, ctx->edge_work, 0, &cand, rp) == MDB_OK;
}

int searchRoadPosLinks(MDB_search_ctx_type* ctx, std::uint16_t m, const MDB_position_type* pos, const MDB_road_pos_type& rp,
                       int min_level, MDB_link_type* links, std::uint16_t* link_maps, int room, int* count)
{
    MDB_rte_map_type* slot = MDB_route_map_get(ctx, m);
    if (!slot) return 0;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    MDB_link_type found[2];
    int n = 0;
    bool onNode = false;
    for (int end = 0; end < 2; ++end) {
        const std::int32_t id = end == 0 ? rp.node_a : rp.node_b;
        if (id < 0 || (ctx->id_bits < 32 && static_cast<std::uint32_t>(id) >> ctx->id_bits)) continue;
        MDB_node_type node;
        MDB_node_query_type nq;
        nq.id = id;
        if (MDB_node_read_core(slot, &node, &nq) != MDB_OK) continue;
        int level = 0;
        if (MDB_node_level(slot, &ctx->cost, &node, &nq, &level) != MDB_OK) continue;
        if (level < min_level) continue;
        std::uint32_t length = MDB_dist_estimate(&ctx->cost, pos, &node.pos);
        // A node on the boundary node itself is the only way on: the road's links go on from it
        // with their own lengths and directions (the estimate to the farther node would undercut
        // the road, also against a one-way).
        if (length == 0 && !onNode) {
            onNode = true;
            n = 0;
        } else if (onNode) {
            continue;
        }
        if (cfg.fastest && length != 0)
            length = static_cast<std::uint32_t>(std::uint64_t{length} * ctx->cost.estimate_factor / 1024 + 1);
        MDB_link_type& l = found[n++];
        l = MDB_link_type{};
        l.target = static_cast<std::uint32_t>(id);
        l.road = rp.road_id;
        l.length = length;
        l.road_index = 255;
        l.flags = (static_cast<std::uint32_t>(level & 7) << MDB_LINK_LEVEL_SHIFT) |
                  (static_cast<std::uint32_t>(level & 7) << MDB_LINK_ROAD_LEVEL_SHIFT);
        if (end == 1 && rp.road_id != MDB_ROUTE_NO_ROAD) l.flags |= MDB_LINK_DIRECTION;
    }
    int added = 0;
    for (int i = 0; i < n && *count < room; ++i) {
        links[*count] = found[i];
        link_maps[*count] = m;
        ++*count;
        ++added;
    }
    return added;
}

// Maps from the map-search callback around pos: each one of the family that holds the node
// and does not hold this side's target while the other side starts in the bridge map; taken
// into the table when try_map answers true for it. Slots of maps not taken are given back.
template <typename TryMap>
void searchSuppliedMaps(MDB_search_ctx_type* ctx, int side, const MDB_position_type* pos, std::uint16_t family,
                        bool same_family, TryMap try_map)
{
    if (!ctx->map_search || ctx->map_count >= ctx->max_maps || ctx->id_bits >= 32) return;
    if ((std::uint64_t{ctx->map_count} << ctx->id_bits) > 0xFFFFFFFEu) return;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    // The slots are carved from the top of the closed records' room.
    const std::size_t perSlot = (sizeof(MDB_rte_map_type) + sizeof(MDB_closed_node_type) - 1) / sizeof(MDB_closed_node_type);
    const std::size_t freeRecs = ctx->closed_room > ctx->closed_count ? ctx->closed_room - ctx->closed_count : 0;
    const int offered = static_cast<int>(std::min<std::size_t>({std::size_t{cfg.route_map_slots}, freeRecs / (perSlot + 1),
                                                                std::size_t{ctx->max_maps} - ctx->map_count}));
    if (offered <= 0) return;
    // One array of slots at the top of the closed records' room.
    const std::uint32_t top = ctx->closed_room;
    const std::size_t bytes = sizeof(MDB_rte_map_type) * static_cast<std::size_t>(offered) + alignof(MDB_rte_map_type);
    const std::uint32_t recs = static_cast<std::uint32_t>((bytes + sizeof(MDB_closed_node_type) - 1) / sizeof(MDB_closed_node_type));
    if (recs > top - ctx->closed_count) return;
    const std::uintptr_t region = reinterpret_cast<std::uintptr_t>(ctx->closed + (top - recs));
    auto* slots = reinterpret_cast<MDB_rte_map_type*>((region + alignof(MDB_rte_map_type) - 1) &
                                                      ~std::uintptr_t{alignof(MDB_rte_map_type) - 1});
    for (int i = 0; i < offered; ++i) new (&slots[i]) MDB_rte_map_type();
    ctx->closed_room = top - recs;
    int filled = ctx->map_search(pos, ctx->maps, ctx->map_count, slots, offered, family, ctx->map_search_data);
    filled = std::clamp(filled, 0, offered);
    // The slots taken move to the top of the array (from the last one down, so that none is
    // overwritten before it moved); the room below them is given back.
    const MDB_search_side_type& other = ctx->side[1 - side];
    const MDB_search_side_type& self = ctx->side[side];
    int dst = offered;
    for (int i = filled - 1; i >= 0; --i) {
        const MDB_rte_map_type& sl = slots[i];
        if (!sl.map || MDB_route_map_find(ctx, sl.map_id)) continue;
        if ((sl.family == family) != same_family || !searchInBox(&sl, pos)) continue;
        if (other.in_bridge && self.target && searchInBox(&sl, &self.target->pos)) continue;
        --dst;
        if (dst != i) slots[dst] = sl;
    }
    const std::uintptr_t keptAt = reinterpret_cast<std::uintptr_t>(slots + dst);
    ctx->closed_room = static_cast<std::uint32_t>((keptAt - reinterpret_cast<std::uintptr_t>(ctx->closed)) / sizeof(MDB_closed_node_type));
    for (int k = dst; k < offered; ++k) {
        std::uint16_t n = 0;
        // A supplied map is managed: its NOD file may be closed and opened again.
        slots[k].slot_flags = static_cast<std::uint8_t>(slots[k].slot_flags | MDB_SLOT_MANAGED);
        if (MDB_route_add_map(ctx, &slots[k], &n) != MDB_OK) continue;
        ctx->cost.map_count = ctx->map_count;
        if (ctx->stats) ++ctx->stats->maps_supplied;
        (void)try_map(n);
    }
}

} // namespace

int MDB_cross_map_edge(MDB_search_ctx_type* ctx, int side, int state_level, int min_level, std::uint16_t map_no,
                       const MDB_position_type* pos, MDB_link_type* links, std::uint16_t* link_maps, int room, int* count)
{
    if (count) *count = 0;
    if (!ctx || !pos || !links || !link_maps || !count || side < 0 || side > 1) return MDB_BAD_DATA;
    MDB_rte_map_type* here = MDB_route_map_get(ctx, map_no);
    if (!here) return MDB_BAD_DATA;
    const std::uint16_t family = here->family;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    // 1. The same node in another map of the family.
    for (std::uint16_t m = 0; m < ctx->map_count && *count < room; ++m) {
        if (m == map_no || m == ctx->bridge) continue;
        const MDB_rte_map_type* other = ctx->maps[m];
        if (!other || other->family != family || !searchInBox(other, pos)) continue;
        searchTwinLink(ctx, m, pos, links, link_maps, count);
    }
    // 2. Further maps of the family from the callback.
    if (*count == 0)
        searchSuppliedMaps(ctx, side, pos, family, true, [&](std::uint16_t m) {
            return *count < room && searchTwinLink(ctx, m, pos, links, link_maps, count);
        });
    // 3. A road near the node in a map of another family.
    MDB_search_side_type& s = ctx->side[side];
    if (*count == 0 && ctx->edge_work && (state_level > 0 || s.level0_changes < 3)) {
        // Of the maps that have a road there, the one whose road lies nearest goes on (where
        // boxes overlap, another family's map may hold a road near the node that is not the
        // node's own).
        std::uint16_t bestMap = 0xFFFF;
        MDB_road_pos_type best;
        for (std::uint16_t m = 0; m < ctx->map_count; ++m) {
            if (m == map_no || m == ctx->bridge) continue;
            const MDB_rte_map_type* other = ctx->maps[m];
            if (!other || other->family == family || !searchInBox(other, pos)) continue;
            MDB_road_pos_type rp;
            if (!searchFindRoadPos(ctx, m, pos, 100, &rp)) continue;
            if (bestMap == 0xFFFF || rp.chosen_distance < best.chosen_distance) {
                bestMap = m;
                best = rp;
            }
        }
        if (bestMap != 0xFFFF) searchRoadPosLinks(ctx, bestMap, pos, best, min_level, links, link_maps, room, count);
        if (*count == 0)
            searchSuppliedMaps(ctx, side, pos, family, false, [&](std::uint16_t m) {
                MDB_road_pos_type rp;
                return *count < room && searchFindRoadPos(ctx, m, pos, 100, &rp) &&
                       searchRoadPosLinks(ctx, m, pos, rp, min_level, links, link_maps, room, count) > 0;
            });
        if (*count != 0 && state_level == 0 && s.level0_changes < 255) ++s.level0_changes;
    }
    // 4. The bridge map.
    if (*count == 0 && ctx->edge_work && ctx->bridge != 0xFFFF && ctx->bridge != map_no && !ctx->bridge_closed &&
        state_level >= cfg.bridge_level) {
        MDB_road_pos_type rp;
        if (searchFindRoadPos(ctx, ctx->bridge, pos, cfg.bridge_radius, &rp))
            searchRoadPosLinks(ctx, ctx->bridge, pos, rp, min_level, links, link_maps, room, count);
    }
    return *count ? MDB_OK : MDB_NOT_FOUND;
}

int MDB_route_add_map(MDB_search_ctx_type* ctx, MDB_rte_map_type* slot, std::uint16_t* number)
{
    if (!ctx || !slot || !slot->map || !number) return MDB_BAD_DATA;
    for (std::uint16_t i = 0; i < ctx->map_count; ++i)
        if (ctx->maps[i]->map_id == slot->map_id) {
            *number = i;
            return MDB_OK;
        }
    if (ctx->map_count >= ctx->max_maps) return MDB_BAD_DATA;
    if (ctx->id_bits < 32) {
        const MDB_nod_info_type& nod = slot->map->nod;
        const std::uint64_t ids = std::uint64_t{nod.node_length} >> (nod.node_shift & 31);
        if (ids >= (std::uint64_t{1} << ctx->id_bits)) return MDB_BAD_DATA;
        if ((std::uint64_t{ctx->map_count} << ctx->id_bits) > 0xFFFFFFFEu) return MDB_BAD_DATA;
    }
    *number = ctx->map_count;
    ctx->maps[ctx->map_count++] = slot;
    return MDB_OK;
}

namespace {

bool searchManaged(const MDB_search_ctx_type* ctx, std::uint32_t number)
{
    return number >= ctx->fixed_maps && (ctx->maps[number]->slot_flags & MDB_SLOT_MANAGED) && ctx->open_maps &&
           ctx->open_map_room > 0 && number < 256;
}

void searchNodClose(MDB_search_ctx_type* ctx, std::uint16_t number)
{
    MDB_map_type* map = ctx->maps[number]->map;
    if (!map || !MDB_file_is_open(map->nod.file)) return;
    MDB_file_release(&map->nod.file);
    if (map->nod.file2) MDB_file_release(&map->nod.file2);
    ctx->managed_closed[number / 8] = static_cast<std::uint8_t>(ctx->managed_closed[number / 8] | (1u << (number % 8)));
    if (ctx->stats) ++ctx->stats->nod_closed;
}

int searchNodOpen(MDB_search_ctx_type* ctx, std::uint16_t number)
{
    MDB_map_type* map = ctx->maps[number]->map;
    if (!map) return MDB_BAD_DATA;
    if (MDB_file_is_open(map->nod.file)) return MDB_OK;
    // The header was read when the map was opened: only the two handles come back.
    std::uint32_t at = 0, at2 = 0;
    if (int st = MDB_open_subfile(&map->nod.file, map->name, ".NOD", map->location, &at)) return st;
    if (int st = MDB_open_subfile(&map->nod.file2, map->name, ".NOD", map->location, &at2)) {
        MDB_file_release(&map->nod.file);
        return st;
    }
    if (at != map->nod.hdr_offset) {
        MDB_file_release(&map->nod.file);
        MDB_file_release(&map->nod.file2);
        return MDB_BAD_DATA;  // not the file the map was opened from
    }
    ctx->managed_closed[number / 8] = static_cast<std::uint8_t>(ctx->managed_closed[number / 8] & ~(1u << (number % 8)));
    if (ctx->stats) ++ctx->stats->nod_opened;
    return MDB_OK;
}

} // namespace

int MDB_route_map_open_nod(MDB_search_ctx_type* ctx, std::uint32_t number)
{
    if (!ctx || number >= ctx->map_count) return MDB_BAD_DATA;
    if (!searchManaged(ctx, number)) return MDB_OK;
    const std::uint16_t n = static_cast<std::uint16_t>(number);
    std::uint16_t at = 0;
    while (at < ctx->open_map_count && ctx->open_maps[at] != n) ++at;
    if (at == ctx->open_map_count) {
        // Not in the list: the least recently used map gives its NOD file up when the list is full.
        // (The map of the node being expanded keeps its file; the list may then hold one more.)
        if (ctx->open_map_count >= ctx->open_map_room) {
            std::uint16_t victim = ctx->open_map_count;
            while (victim > 0 && ctx->open_maps[victim - 1] == ctx->pinned_map) --victim;
            if (victim > 0) {
                searchNodClose(ctx, ctx->open_maps[victim - 1]);
                for (std::uint16_t i = victim - 1; i + 1 < ctx->open_map_count; ++i) ctx->open_maps[i] = ctx->open_maps[i + 1];
                --ctx->open_map_count;
            }
        }
        if (int st = searchNodOpen(ctx, n)) return st;
        at = ctx->open_map_count++;
    } else if (int st = searchNodOpen(ctx, n)) {
        return st;
    }
    for (; at > 0; --at) ctx->open_maps[at] = ctx->open_maps[at - 1];
    ctx->open_maps[0] = n;
    return MDB_OK;
}

MDB_rte_map_type* MDB_route_map_get(MDB_search_ctx_type* ctx, std::uint32_t number)
{
    if (!ctx || number >= ctx->map_count) return nullptr;
    if (number < ctx->fixed_maps || !(ctx->maps[number]->slot_flags & MDB_SLOT_MANAGED) ||
        (ctx->open_map_count > 0 && ctx->open_maps[0] == number))
        return ctx->maps[number];
    if (MDB_route_map_open_nod(ctx, number) != MDB_OK) return nullptr;
    return ctx->maps[number];
}

void MDB_route_maps_release(MDB_search_ctx_type* ctx)
{
    if (!ctx) return;
    for (std::uint16_t n = 0; n < ctx->map_count && n < 256; ++n)
        if (ctx->managed_closed[n / 8] & (1u << (n % 8))) (void)searchNodOpen(ctx, n);
    // From now on no NOD file is closed.
    ctx->open_map_count = 0;
    ctx->open_maps = nullptr;
}

MDB_rte_map_type* MDB_route_map_find(MDB_search_ctx_type* ctx, std::uint32_t map_id)
{
    if (!ctx) return nullptr;
    for (std::uint16_t i = 0; i < ctx->map_count; ++i)
        if (ctx->maps[i]->map_id == map_id) return ctx->maps[i];
    return nullptr;
}
