// MDB_RouteResult.cpp - route result blocks and their finishing pass.

#include "mapengine/routing/MDB_RouteResult.h"

#include <cstring>

namespace {

// Builds and reads route results stored as one flat block: a header, then map change items, then
// node records, found by byte offsets in the header. MDB_route_result_write fills the header and
// records and reserves zeroed items, and MDB_finish_route later fills those items in place from
// the records. The accessors and the finishing pass first check here that both arrays lie inside
// the given size, and the sums are 64-bit so that large counts cannot wrap.
bool routeResultFits(const MDB_route_result_type* r, std::size_t size)
{
    if (!r || size < sizeof(MDB_route_result_type)) return false;
    const std::uint64_t items = std::uint64_t{r->item_count} * sizeof(MDB_map_change_type);
    const std::uint64_t recs = std::uint64_t{r->rec_count} * sizeof(MDB_route_node_rec_type);
    // Without items the offset is not checked, since the writer stores 0 there in that case. The
    // record offset is checked even when there are no records.
    if (r->item_count != 0 && (r->items_offset < sizeof(MDB_route_result_type) || r->items_offset + items > size))
        return false;
    if (r->recs_offset < sizeof(MDB_route_result_type) || r->recs_offset + recs > size) return false;
    return true;
}

} // namespace

const MDB_route_node_rec_type* MDB_route_result_recs(const MDB_route_result_type* result, std::size_t size)
{
    if (!routeResultFits(result, size)) return nullptr;
    // The pointer leads into the caller's block, so it is valid just as long as that block is.
    return reinterpret_cast<const MDB_route_node_rec_type*>(reinterpret_cast<const std::uint8_t*>(result) +
                                                            result->recs_offset);
}

const MDB_map_change_type* MDB_route_result_items(const MDB_route_result_type* result, std::size_t size)
{
    if (!routeResultFits(result, size) || result->item_count == 0) return nullptr;
    return reinterpret_cast<const MDB_map_change_type*>(reinterpret_cast<const std::uint8_t*>(result) +
                                                        result->items_offset);
}

std::size_t MDB_route_result_size(const MDB_route_result_type* result)
{
    if (!result) return 0;
    // Must stay in step with the size worked out in MDB_route_result_write. It trusts the header's
    // counts and does not look at the offsets.
    return sizeof(MDB_route_result_type) + std::size_t{result->item_count} * sizeof(MDB_map_change_type) +
           std::size_t{result->rec_count} * sizeof(MDB_route_node_rec_type);
}

int MDB_route_result_write(void* area, std::size_t room, const MDB_route_leg_type* legs, std::uint32_t count,
                           std::uint32_t cost, std::uint32_t start_length, std::uint32_t start_time)
{
    if (!area || (count != 0 && !legs)) return MDB_BAD_DATA;
    // One item is reserved for every crossing from one map into another.
    std::uint32_t items = 0;
    for (std::uint32_t i = 1; i < count; ++i)
        if (legs[i].slot != legs[i - 1].slot) ++items;
    // The header holds the item count in 16 bits, so a larger number is refused rather than cut
    // off.
    if (items > 0xFFFF) return MDB_NO_ROOM;
    const std::uint64_t need = sizeof(MDB_route_result_type) + std::uint64_t{items} * sizeof(MDB_map_change_type) +
                               std::uint64_t{count} * sizeof(MDB_route_node_rec_type);
    if (need > room) return MDB_NO_ROOM;
    auto* base = static_cast<std::uint8_t*>(area);
    MDB_route_result_type h;
    h.rec_count = count;
    h.item_count = static_cast<std::uint16_t>(items);
    // A cost of 0 is stored as 1, so a written result has a nonzero cost.
    h.cost = cost == 0 ? 1 : cost;
    h.start_length = start_length;
    h.start_time = start_time;
    h.items_offset = items ? static_cast<std::uint32_t>(sizeof(MDB_route_result_type)) : 0;
    h.recs_offset = static_cast<std::uint32_t>(sizeof(MDB_route_result_type) + items * sizeof(MDB_map_change_type));
    std::uint64_t length = start_length, time = start_time;
    // Clears items and records together. The items stay zero until MDB_finish_route fills them.
    std::memset(base + sizeof h, 0, static_cast<std::size_t>(need - sizeof h));
    for (std::uint32_t i = 0; i < count; ++i) {
        const MDB_route_leg_type& l = legs[i];
        MDB_route_node_rec_type r;
        r.map_id = l.slot ? l.slot->map_id : 0;
        // Road and node numbers are split into 16 low and 8 high bits: 0x123456 is stored as
        // 0x3456 and 0x12. Bits above the 24th are dropped.
        r.road_lo = static_cast<std::uint16_t>(l.road & 0xFFFF);
        r.road_hi = static_cast<std::uint8_t>((l.road >> 16) & 0xFF);
        r.node_lo = static_cast<std::uint16_t>(l.node & 0xFFFF);
        r.node_hi = static_cast<std::uint8_t>((l.node >> 16) & 0xFF);
        // The turn is kept in steps of four in the low six bits, which leaves bit 6 for the
        // direction. A turn of 90 is stored as 22 and read back as 88.
        r.rec_flags = static_cast<std::uint8_t>((l.turn / 4) & 0x3F);
        if (l.direction) r.rec_flags |= 0x40;
        r.length = l.length;
        r.time = l.time;
        r.node_lat = l.pos.lat;
        r.node_lon = l.pos.lon;
        std::memcpy(base + h.recs_offset + i * sizeof r, &r, sizeof r);
        length += l.length;
        time += l.time;
    }
    // Totals are summed in 64 bits and held at the 32-bit maximum instead of wrapping. The header
    // goes in last because they are known only after the loop.
    h.length = static_cast<std::uint32_t>(length > 0xFFFFFFFFu ? 0xFFFFFFFFu : length);
    h.time = static_cast<std::uint32_t>(time > 0xFFFFFFFFu ? 0xFFFFFFFFu : time);
    std::memcpy(base, &h, sizeof h);
    return MDB_OK;
}

int MDB_finish_route(MDB_route_result_type* result, std::size_t size, const MDB_road_pos_type* start,
                     const MDB_road_pos_type* end)
{
    (void)end;
    if (!result || !start) return MDB_BAD_DATA;
    if (!routeResultFits(result, size)) return MDB_NO_ROOM;
    auto* base = reinterpret_cast<std::uint8_t*>(result);
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(base + result->recs_offset);
    auto* items = result->item_count ? reinterpret_cast<MDB_map_change_type*>(base + result->items_offset) : nullptr;
    if (result->rec_count != 0) {
        const std::uint32_t first = MDB_route_rec_node(recs[0]);
        const bool isA = start->node_a >= 0 && first == static_cast<std::uint32_t>(start->node_a);
        const bool isB = start->node_b >= 0 && first == static_cast<std::uint32_t>(start->node_b);
        // If the route begins on the start's map, its first node must be one of the two nodes of
        // the start position. A negative node number there matches nothing.
        if (recs[0].map_id == start->map_id && !isA && !isB) return MDB_BAD_DATA;
    }
    std::uint32_t filled = 0;
    for (std::uint32_t i = 1; i < result->rec_count; ++i) {
        // The writer reserved items by change of slot, while this pass counts changes of map id.
        // Both counts must agree: too many changes give MDB_NO_ROOM, too few give MDB_BAD_DATA
        // after the loop.
        if (recs[i].map_id == recs[i - 1].map_id) continue;
        // Every insertion checks the room reserved.
        if (filled >= result->item_count || !items) return MDB_NO_ROOM;
        MDB_map_change_type item;
        item.cross_lat = recs[i].node_lat;
        item.cross_lon = recs[i].node_lon;
        item.cross_line = 0;
        item.cross_point = 0;
        std::uint8_t angle = static_cast<std::uint8_t>((recs[i - 1].rec_flags & 0x3F) * 4);
        // The turn comes from the record before the crossing. Values near straight ahead, below 32
        // or above 224, are flattened to 0: a stored 7 gives 28 and becomes 0, while a stored 22
        // gives 88 and is kept.
        if (angle < 32 || angle > 224) angle = 0;
        item.cross_flags = static_cast<std::uint8_t>((angle / 4) & 0x3F);
        std::memcpy(&items[filled], &item, sizeof item);
        ++filled;
        // Only the low five bits are replaced; the top three of the maneuver byte are kept.
        recs[i - 1].maneuver = static_cast<std::uint8_t>((recs[i - 1].maneuver & 0xE0) | MDB_MANEUVER_MAP_CHANGE);
    }
    if (filled != result->item_count) return MDB_BAD_DATA;
    return MDB_OK;
}
