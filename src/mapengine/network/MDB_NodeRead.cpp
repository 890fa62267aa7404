// MDB_NodeRead.cpp - a node, its link list and its restriction records read through a routing
// map slot, in whichever of the two node formats the map's NOD holds.

#include "mapengine/network/MDB_NodeRead.h"

#include "mapengine/network/MDB_ClassicNod.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/network/MDB_RouteTime.h"
#include "mapengine/reading/MDB_Bytes.h"

namespace {

// Since one of the two lengths must be nonzero here, a slot that passes and is not classic is
// known to have a node section. The readers below rely on that when they branch on MDB_nod_classic
// alone.
bool nodSlotOk(const MDB_rte_map_type* slot)
{
    return slot != nullptr && slot->map != nullptr && slot->map->map_id != 0 &&
           (slot->map->nod.node_length != 0 || slot->map->nod.classic_length != 0);
}

// Rounds to the nearest multiple of 2^(32 - bits), halves going up. With bits 20 the unit is 4096,
// so 5000 becomes 7048 after adding half and 4096 after masking, and -5000 becomes -4096. The sum
// is taken in 64 bits because a value near the top of the range would overflow 32.
void nodRound(std::int32_t* v, unsigned bits)
{
    if (bits == 0 || bits >= 24) return;
    const unsigned low = 32 - bits;
    const std::int64_t half = std::int64_t{1} << (low - 1);
    const std::int64_t mask = ~((std::int64_t{1} << low) - 1);
    *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(((std::int64_t{*v} + half) & mask) & 0xFFFFFFFF));
}

// Reads one restriction record at it->pos.
int nodRestrRead(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    // Kept in 64 bits, like pos, so that the bounds checks below cannot wrap.
    const std::uint64_t sectionEnd = std::uint64_t{nod.node_offset} + nod.node_length;
    std::uint8_t b[4] = {};
    std::uint64_t pos = it->pos;
    if (pos + 3 > sectionEnd) return MDB_BAD_DATA;
    if (int st = MDB_nod_read(map, pos, b, 3)) return st;
    const std::uint32_t h = MDB_le_n(b, 3);
    pos += 3;
    std::uint32_t maskByte = 0xFF;
    if (MDB_restr_mask_follows(h)) {
        if (pos + 1 > sectionEnd) return MDB_BAD_DATA;
        if (int st = MDB_nod_read(map, pos, b, 1)) return st;
        maskByte = b[0];
        ++pos;
    }
    if (int st = MDB_restr_header(h, maskByte, out)) return st;
    const unsigned n = out->node_count;
    // One check covers both loops below: n two-byte node entries and n - 1 road bytes, so 8 bytes
    // for three nodes. MDB_restr_header has refused n below 2, so n - 1 cannot wrap.
    if (pos + 2 * n + (n - 1) > sectionEnd) return MDB_BAD_DATA;
    for (unsigned i = 0; i < n; ++i) {
        if (int st = MDB_nod_read(map, pos, b, 2)) return st;
        pos += 2;
        const std::uint32_t e = MDB_le_n(b, 2);
        std::uint32_t id = 0;
        // With the top bit set, the low 15 bits count back from the record's start. For a start of
        // 0x1000, an entry of 0x8040 and a shift of 6, the node is 0xFC0 >> 6 = 63. A distance
        // larger than the start would land before the section and is refused.
        if (e & 0x8000) {
            const std::uint32_t back = e & 0x7FFF;
            if (back > it->record.start) return MDB_BAD_DATA;
            id = (it->record.start - back) >> (nod.node_shift & 31);
        } else {
            if (e >= it->record.far_count) return MDB_BAD_DATA;
            if (int st = MDB_node_link_entry(map, &it->record, e, &id)) return st;
        }
        // Both kinds of entry pass through this check. The id is widened before the shift so that
        // a large one cannot wrap into range.
        if ((std::uint64_t{id} << (nod.node_shift & 31)) >= nod.node_length) return MDB_BAD_DATA;
        out->nodes[i] = id;
    }
    for (unsigned i = 0; i + 1 < n; ++i) {
        if (int st = MDB_nod_read(map, pos, b, 1)) return st;
        ++pos;
        if (b[0] >= it->record.roads) return MDB_BAD_DATA;
        out->road_index[i] = b[0];
    }
    if (out->has_time) out->time_pos = static_cast<std::uint32_t>(pos);
    // The next record follows the time-condition list; an unreadable list ends the records.
    std::uint32_t next = static_cast<std::uint32_t>(pos);
    // Setting left to 1 makes the decrement below reach 0: this record is still returned, and the
    // next call gives MDB_NOT_FOUND instead of reading from an unknown position.
    if (out->has_time && MDB_time_conds_end(map, next, &next) != MDB_OK) it->left = 1;
    // The iterator moves only once the whole record has been read. After an error, pos and left
    // still name the same record, so a caller looping until MDB_NOT_FOUND must also stop on
    // errors.
    it->pos = next;
    it->left = it->left - 1;
    return MDB_OK;
}

} // namespace

int MDB_restr_header(std::uint32_t h, std::uint32_t mask_byte, MDB_restr_type* out)
{
    *out = MDB_restr_type{};
    out->kind = static_cast<std::uint8_t>(h & 0xF);
    out->subkind = static_cast<std::uint16_t>((h >> 4) & 0xF);
    // Kind 8 has a wider subkind, with header bits 18 and up placed above the usual four. For
    // example, h = 0x42038 gives (1 << 4) | 3 = 19.
    if (out->kind == 8) out->subkind = static_cast<std::uint16_t>(((h >> 18) << 4) | ((h >> 4) & 0xF));
    out->has_time = (h & 0x100) != 0;
    out->flag12 = (h & 0x1000) != 0;
    std::uint16_t mask = static_cast<std::uint16_t>((((h >> 9) & 3) << 8) | (mask_byte & 0xFF));
    // Flipping both bits swaps them when they differ; equal bits stay as they are. A mask of 0x0FF
    // becomes 0x1EF.
    if (((mask >> 4) & 1) != ((mask >> 8) & 1)) mask ^= 0x110;  // exactly one of bits 4 and 8: moved
    out->vehicle_mask = mask;
    const unsigned n = ((h >> 13) & 0x1F) + 1;
    if (n < 2) return MDB_BAD_DATA;
    out->node_count = static_cast<std::uint8_t>(n);
    return MDB_OK;
}

bool MDB_nod_classic(const MDB_map_type* map)
{
    // The node section wins when both lengths are nonzero.
    return map && map->nod.node_length == 0 && map->nod.classic_length != 0;
}

int MDB_node_read_core(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    if (!nodSlotOk(slot) || !node || !query || query->id < 0) return MDB_BAD_DATA;
    MDB_map_type* map = slot->map;
    if (MDB_nod_classic(map)) {
        if (int st = MDB_classic_node(slot, node, query)) return st;
        nodRound(&node->pos.lat, slot->resolution);
        nodRound(&node->pos.lon, slot->resolution);
        query->flags = node->flags;
        query->pos = node->pos;
        query->links_at = static_cast<std::uint32_t>(map->nod.classic_offset + node->offset + node->hdr_length);
        return MDB_OK;
    }
    MDB_node_type n;
    // Filled locally, so *node stays unchanged if a later step fails. The order matters: the node
    // gives its record number, and the position is decoded with that record loaded. query->record
    // may already be overwritten on failure.
    n.id = query->id;
    if (int st = MDB_node_record(map, &n)) return st;
    if (int st = MDB_road_record(map, n.record, &query->record)) return st;
    if (int st = MDB_read_node_pos(map, &query->record, &n, 24, nullptr)) return st;
    nodRound(&n.pos.lat, slot->resolution);
    nodRound(&n.pos.lon, slot->resolution);
    *node = n;
    query->flags = n.flags;
    query->pos = n.pos;
    query->links_at = static_cast<std::uint32_t>(map->nod.node_offset + n.offset + n.hdr_length);
    return MDB_OK;
}

int MDB_node_read(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    return MDB_node_read_core(slot, node, query);
}

int MDB_link_list_read(const MDB_rte_map_type* slot, const MDB_route_ctx_type* ctx, const MDB_node_query_type* query,
                       const MDB_node_type* node, int min_level, MDB_link_type* links, int room, int* count,
                       std::uint32_t* restr_pos, std::int32_t target, std::int32_t road, bool all_levels)
{
    // Cleared before the argument checks, so a refused call also reports no links.
    if (count) *count = 0;
    if (!nodSlotOk(slot) || !query || !node || !links || room <= 0 || !count) return MDB_BAD_DATA;
    if (MDB_nod_classic(slot->map))
        return MDB_classic_links(slot, query, node, min_level, links, room, count, restr_pos, target, road, all_levels);
    MDB_link_req_type req;
    req.node = node;
    req.record = &query->record;
    req.min_level = min_level;
    req.links = links;
    req.room = room;
    req.count = count;
    req.end_pos = restr_pos;
    req.target = target;
    req.road = road;
    req.all_levels = all_levels;
    const int st = MDB_read_node_links(slot->map, &req, ctx);
    // Translated because MDB_NOT_FOUND from the restriction readers means a normal end, whereas
    // here the list is cut short.
    if (st == MDB_NOT_FOUND) return MDB_NO_ROOM;  // the record array is full
    return st;
}

int MDB_restr_first(const MDB_rte_map_type* slot, std::uint32_t restr_pos, const MDB_node_query_type* query,
                    MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (!nodSlotOk(slot) || !query || !it || !out) return MDB_BAD_DATA;
    *it = MDB_restr_iter_type{};
    // The iterator has just been cleared, so a later MDB_restr_next on it also ends at once.
    if ((query->flags & MDB_NODE_RESTRICTED) == 0) return MDB_NOT_FOUND;
    if (MDB_nod_classic(slot->map)) {
        it->classic = true;
        it->group = query->group;
        it->pos = restr_pos;
        it->left = 0xFFFFFFFFu;  // until the index with the top bit
        return MDB_classic_restr_next(slot, it, out);
    }
    const MDB_nod_info_type& nod = slot->map->nod;
    if (restr_pos < nod.node_offset || std::uint64_t{restr_pos} + 1 > std::uint64_t{nod.node_offset} + nod.node_length)
        return MDB_BAD_DATA;
    std::uint8_t b[1] = {};
    if (int st = MDB_nod_read(slot->map, restr_pos, b, 1)) return st;
    it->pos = restr_pos + 1;
    it->left = b[0];
    // MDB_restr_next receives no query, so the iterator carries the record that node entries and
    // road indexes are resolved against.
    it->record = query->record;
    // A count byte of 0 comes back from here as MDB_NOT_FOUND.
    return MDB_restr_next(slot, it, out);
}

int MDB_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (!nodSlotOk(slot) || !it || !out) return MDB_BAD_DATA;
    if (it->classic) return MDB_classic_restr_next(slot, it, out);
    if (it->left == 0) return MDB_NOT_FOUND;
    return nodRestrRead(slot, it, out);
}

int MDB_restr_roads(const MDB_rte_map_type* slot, const MDB_node_query_type* query, const MDB_restr_type* r, std::uint32_t* roads)
{
    if (!nodSlotOk(slot) || !query || !r || !roads || r->node_count < 2) return MDB_BAD_DATA;
    const bool classic = MDB_nod_classic(slot->map);
    // A record of three nodes has two steps and fills roads[0] and roads[1]. On an error, the
    // entries before the failing step have already been written.
    for (unsigned i = 0; i + 1 < r->node_count; ++i) {
        if (classic) {
            if (int st = MDB_classic_road_ref(slot, query->group, r->road_index[i], &roads[i])) return st;
            continue;
        }
        if (r->road_index[i] >= query->record.roads) return MDB_BAD_DATA;
        MDB_road_entry_type e;
        if (int st = MDB_road_entry(slot->map, &query->record, r->road_index[i], MDB_ENTRY_ROAD, 0, &e)) return st;
        // A negative value would turn into a huge offset in the unsigned result.
        if (e.net_road < 0) return MDB_BAD_DATA;
        roads[i] = static_cast<std::uint32_t>(e.net_road);
    }
    return MDB_OK;
}
