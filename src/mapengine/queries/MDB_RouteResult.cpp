// MDB_RouteResult.cpp - route result blocks and their finishing pass.

#include "mapengine/queries/MDB_RouteResult.h"

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_Maneuver.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

bool routeResultFits(const MDB_route_result_type* r, std::size_t size)
{
    if (!r || size < sizeof(MDB_route_result_type)) return false;
    const std::uint64_t items = std::uint64_t{r->item_count} * sizeof(MDB_map_change_type);
    const std::uint64_t recs = std::uint64_t{r->rec_count} * sizeof(MDB_route_node_rec_type);
    if (r->item_count != 0 && (r->items_offset < sizeof(MDB_route_result_type) || r->items_offset + items > size))
        return false;
    if (r->recs_offset < sizeof(MDB_route_result_type) || r->recs_offset + recs > size) return false;
    return true;
}

const MDB_rte_map_type* routeResultSlot(const MDB_rte_map_type* const* slots, int count, std::uint32_t map_id)
{
    for (int i = 0; i < count; ++i)
        if (slots[i] && slots[i]->map_id == map_id) return slots[i];
    return nullptr;
}

// What the finishing pass has read of the roads of one route: a road's kind and first label
// come from its line data, which is decoded once per road instead of at every node the road
// passes or meets.
struct RouteResultRoads_t {
    struct Road_t {
        int kind_status = -1;  // -1: not read yet
        int kind = 0;
        bool label_read = false;
        std::uint32_t label = 0;
    };
    MDB_map_type* map = nullptr;  // the map the kinds are asked for next
    std::map<std::pair<const MDB_map_type*, std::uint32_t>, Road_t> roads;

    Road_t& at(const MDB_map_type* m, std::uint32_t road) { return roads[{m, road}]; }
};

int routeResultKindOf(void* data, const MDB_link_type* link, int* kind)
{
    auto* known = static_cast<RouteResultRoads_t*>(data);
    if (!known || !link || !kind) return MDB_BAD_DATA;
    RouteResultRoads_t::Road_t& r = known->at(known->map, link->road);
    if (r.kind_status < 0) r.kind_status = MDB_link_road_kind(known->map, link, &r.kind);
    *kind = r.kind;
    return r.kind_status;
}

int routeResultKind(RouteResultRoads_t* known, MDB_map_type* map, std::uint32_t road)
{
    MDB_link_type l;
    l.road = road;
    int kind = 0;
    known->map = map;
    return routeResultKindOf(known, &l, &kind) == MDB_OK ? kind : 0;
}

std::uint32_t routeResultFirstLabel(RouteResultRoads_t* known, MDB_map_type* map, std::uint32_t road)
{
    if (road == MDB_ROUTE_NO_ROAD) return 0;
    RouteResultRoads_t::Road_t& r = known->at(map, road);
    if (!r.label_read) {
        r.label_read = true;
        MDB_ulnk_hdr_type rec;
        if (MDB_road_get(map, static_cast<std::int32_t>(road), &rec) == MDB_OK && rec.label_count != 0)
            r.label = static_cast<std::uint32_t>(rec.labels[0]);
    }
    return r.label;
}

// The manoeuvre code at record i, arriving by record i - 1's road, from the node's description.
int routeResultManeuver(RouteResultRoads_t* known, const MDB_rte_map_type* slot, const MDB_rte_cfg_type* cfg,
                        const MDB_route_node_rec_type* recs, std::uint32_t i, int previous)
{
    const MDB_route_node_rec_type& r = recs[i];
    const MDB_route_node_rec_type& p = recs[i - 1];
    const std::uint32_t inRoad = MDB_route_rec_road(p), outRoad = MDB_route_rec_road(r);
    if (!slot || !slot->map || inRoad == MDB_ROUTE_NO_ROAD || outRoad == MDB_ROUTE_NO_ROAD) return MDB_MAN_NONE;
    const std::uint8_t turn = static_cast<std::uint8_t>((r.rec_flags & 0x3F) * 4);
    const MDB_desc_road_type arriving{inRoad, (p.rec_flags >> 6) & 1, routeResultKind(known, slot->map, inRoad)};
    const MDB_desc_road_type leaving{outRoad, (r.rec_flags >> 6) & 1, routeResultKind(known, slot->map, outRoad)};
    MDB_desc_scratch_type scratch;
    MDB_node_desc_type d;
    MDB_position_type at{0, 0};
    known->map = slot->map;
    if (MDB_describe_node_with(slot, cfg, &scratch, static_cast<std::int32_t>(MDB_route_rec_node(r)), &at, turn, arriving,
                               leaving, &d, nullptr, nullptr, &routeResultKindOf, known) != MDB_OK)
        return MDB_turn_code(turn);
    int inClass = 0, inLevel = 0, outClass = 0, outLevel = 0;
    bool inOneWay = false, outOneWay = false;
    for (int k = 0; k < scratch.count; ++k) {
        const MDB_link_type& l = scratch.links[k];
        if (l.road == inRoad) {
            inClass = MDB_link_class(l);
            inLevel = MDB_link_road_level(l);
            inOneWay = inOneWay || (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
        }
        if (l.road == outRoad) {
            outClass = MDB_link_class(l);
            outLevel = MDB_link_road_level(l);
            outOneWay = outOneWay || (l.flags & MDB_LINK_ONEWAY_MASK) != 0;
        }
    }
    const bool leftHand = (slot->flags & MDB_SLOT_LEFT_HAND) != 0;
    return MDB_classify_maneuver(turn, arriving.kind, leaving.kind, inClass, outClass, inLevel, outLevel, false, false, &d,
                                 false, previous, p.length, leftHand, inOneWay && outOneWay,
                                 routeResultFirstLabel(known, slot->map, inRoad),
                                 routeResultFirstLabel(known, slot->map, outRoad));
}

} // namespace

const MDB_route_node_rec_type* MDB_route_result_recs(const MDB_route_result_type* result, std::size_t size)
{
    if (!routeResultFits(result, size)) return nullptr;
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
    if (items > 0xFFFF) return MDB_NO_ROOM;
    const std::uint64_t need = sizeof(MDB_route_result_type) + std::uint64_t{items} * sizeof(MDB_map_change_type) +
                               std::uint64_t{count} * sizeof(MDB_route_node_rec_type);
    if (need > room) return MDB_NO_ROOM;
    auto* base = static_cast<std::uint8_t*>(area);
    MDB_route_result_type h;
    h.rec_count = count;
    h.item_count = static_cast<std::uint16_t>(items);
    h.cost = cost == 0 ? 1 : cost;
    h.start_length = start_length;
    h.start_time = start_time;
    h.items_offset = items ? static_cast<std::uint32_t>(sizeof(MDB_route_result_type)) : 0;
    h.recs_offset = static_cast<std::uint32_t>(sizeof(MDB_route_result_type) + items * sizeof(MDB_map_change_type));
    std::uint64_t length = start_length, time = start_time;
    std::memset(base + sizeof h, 0, static_cast<std::size_t>(need - sizeof h));
    for (std::uint32_t i = 0; i < count; ++i) {
        const MDB_route_leg_type& l = legs[i];
        MDB_route_node_rec_type r;
        r.map_id = l.slot ? l.slot->map_id : 0;
        r.road_lo = static_cast<std::uint16_t>(l.road & 0xFFFF);
        r.road_hi = static_cast<std::uint8_t>((l.road >> 16) & 0xFF);
        r.node_lo = static_cast<std::uint16_t>(l.node & 0xFFFF);
        r.node_hi = static_cast<std::uint8_t>((l.node >> 16) & 0xFF);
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
    h.length = static_cast<std::uint32_t>(length > 0xFFFFFFFFu ? 0xFFFFFFFFu : length);
    h.time = static_cast<std::uint32_t>(time > 0xFFFFFFFFu ? 0xFFFFFFFFu : time);
    std::memcpy(base, &h, sizeof h);
    return MDB_OK;
}

int MDB_finish_route(MDB_route_result_type* result, std::size_t size, const MDB_road_pos_type* start,
                     const MDB_road_pos_type* end, const MDB_rte_map_type* const* slots, int slot_count,
                     const MDB_rte_cfg_type* cfg)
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
        if (recs[0].map_id == start->map_id && !isA && !isB) return MDB_BAD_DATA;
    }
    std::uint32_t filled = 0;
    for (std::uint32_t i = 1; i < result->rec_count; ++i) {
        if (recs[i].map_id == recs[i - 1].map_id) continue;
        // Every insertion checks the room reserved.
        if (filled >= result->item_count || !items) return MDB_NO_ROOM;
        MDB_map_change_type item;
        item.cross_lat = recs[i].node_lat;
        item.cross_lon = recs[i].node_lon;
        item.cross_line = 0;
        item.cross_point = 0;
        std::uint8_t angle = static_cast<std::uint8_t>((recs[i - 1].rec_flags & 0x3F) * 4);
        if (angle < 32 || angle > 224) angle = 0;
        item.cross_flags = static_cast<std::uint8_t>((angle / 4) & 0x3F);
        std::memcpy(&items[filled], &item, sizeof item);
        ++filled;
        recs[i - 1].maneuver = static_cast<std::uint8_t>((recs[i - 1].maneuver & 0xE0) | MDB_MANEUVER_MAP_CHANGE);
        recs[i].maneuver = static_cast<std::uint8_t>((recs[i].maneuver & 0xE0) | MDB_MAN_AFTER_MAP_CHANGE);
    }
    if (filled != result->item_count) return MDB_BAD_DATA;
    // Manoeuvres at the nodes inside one map.
    if (slots && slot_count > 0) {
        int previous = MDB_MAN_NONE;
        RouteResultRoads_t known;
        for (std::uint32_t i = 1; i + 1 < result->rec_count; ++i) {
            if (recs[i].map_id != recs[i - 1].map_id || recs[i].map_id != recs[i + 1].map_id) continue;
            if ((recs[i].maneuver & 0x1F) != 0) continue;
            const int code = routeResultManeuver(&known, routeResultSlot(slots, slot_count, recs[i].map_id), cfg, recs, i, previous);
            recs[i].maneuver = static_cast<std::uint8_t>((recs[i].maneuver & 0xE0) | (code & 0x1F));
            if (code != MDB_MAN_NONE) previous = code;
        }
    }
    return MDB_OK;
}

int MDB_apply_leg_delays(MDB_route_result_type* result, std::size_t size, const MDB_rte_map_type* const* slots,
                         int slot_count, const MDB_rte_cfg_type* cfg, MDB_leg_delay_fn leg_delay,
                         std::uintptr_t leg_delay_data)
{
    (void)cfg;
    if (!result || !leg_delay || (slot_count > 0 && !slots)) return MDB_BAD_DATA;
    if (!routeResultFits(result, size)) return MDB_NO_ROOM;
    auto* recs = reinterpret_cast<MDB_route_node_rec_type*>(reinterpret_cast<std::uint8_t*>(result) + result->recs_offset);
    if (result->rec_count == 0) return MDB_OK;
    const MDB_position_type first{recs[0].node_lat, recs[0].node_lon};
    std::uint64_t total = result->time;
    for (std::uint32_t i = 0; i + 1 < result->rec_count; ++i) {
        MDB_route_node_rec_type& r = recs[i];
        const MDB_route_node_rec_type& next = recs[i + 1];
        const std::uint32_t node = MDB_route_rec_node(r), to = MDB_route_rec_node(next), road = MDB_route_rec_road(r);
        if (node == MDB_ROUTE_NO_NODE || to == MDB_ROUTE_NO_NODE || road == MDB_ROUTE_NO_ROAD || r.map_id != next.map_id)
            continue;
        const MDB_rte_map_type* slot = routeResultSlot(slots, slot_count, r.map_id);
        if (!slot || !slot->map) continue;
        MDB_link_type link;
        if (MDB_link_between(nullptr, slot, static_cast<std::int32_t>(node), static_cast<std::int32_t>(to), -1, &link) != MDB_OK ||
            link.road != road)
            continue;
        const MDB_position_type here{r.node_lat, r.node_lon}, there{next.node_lat, next.node_lon};
        MDB_leg_delay_info_type info;
        info.map = slot->map;
        info.slot = slot;
        info.road_class = static_cast<std::uint8_t>(MDB_link_class(link));
        info.road = static_cast<std::int32_t>(road);
        info.time = r.time;
        info.node = static_cast<std::int32_t>(node);
        info.next_node = static_cast<std::int32_t>(to);
        info.node_pos = &here;
        info.next_pos = &there;
        info.reference = &first;
        info.length = r.length;
        const std::int32_t answer = leg_delay(&info, leg_delay_data);
        const std::uint32_t delay = answer > 0 ? static_cast<std::uint32_t>(answer) : 0;
        r.delay = delay;
        r.time = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{r.time} + delay, 0xFFFFFFFFu));
        total += delay;
    }
    result->time = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
    return MDB_OK;
}
