// MDB_RouteGraph.cpp - graph access of a route calculation through routing map slots.

#include "mapengine/queries/MDB_RouteGraph.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/queries/MDB_AvoidStretch.h"
#include "mapengine/network/MDB_MapInfo.h"
#include "mapengine/network/MDB_RouteTime.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRouteGraphLinkRoom = 64;

bool routeGraphSlotOk(const MDB_rte_map_type* slot)
{
    return slot != nullptr && slot->map != nullptr && slot->map->map_id != 0 &&
           (slot->map->nod.node_length != 0 || slot->map->nod.classic_length != 0);
}

// --- the classic node format

// The section of the classic node groups, positioned at pos; fails (noted under what) when pos
// lies outside it.
int routeGraphClassicSection(const MDB_map_type* map, std::uint64_t pos, MDB_section_type* sec, const char* what)
{
    const MDB_nod_info_type& nod = map->nod;
    if (int st = MDB_section_open(sec, nod.file, nod.classic_offset, nod.classic_length, what)) return st;
    if (pos < sec->start) return MDB_fail(what, pos);
    return MDB_section_seek(sec, pos - sec->start, what);
}

// n bytes at a NOD position inside the classic section; 1 when they are not all in it.
int routeGraphClassicRead(const MDB_map_type* map, std::uint64_t pos, std::uint8_t* b, std::uint32_t n,
                          const char* what)
{
    MDB_section_type sec;
    if (int st = routeGraphClassicSection(map, pos, &sec, what)) return st;
    return MDB_section_bytes(&sec, b, n, what);
}

// A cursor over classic link-list, group and restriction bytes: the first read that runs
// short ends it, and every later read gives 0.
struct RouteGraphCursor_t {
    MDB_section_type sec;
    const char* what;
    int st = MDB_OK;
    RouteGraphCursor_t(const MDB_map_type* map, std::uint64_t pos, const char* name) : what(name)
    {
        st = routeGraphClassicSection(map, pos, &sec, what);
    }
    std::uint32_t get(unsigned n)
    {
        std::uint32_t v = 0;
        if (st == MDB_OK) st = MDB_section_uint(&sec, n, &v, what);
        return st == MDB_OK ? v : 0;
    }
    void skip(std::uint64_t n)
    {
        if (st == MDB_OK) st = MDB_section_skip(&sec, n, what);
    }
    std::uint64_t pos() const { return sec.position; }
};

// Road table entry i of a group: road reference, flag word (bits 0-7), speed code and miles flag.
int routeGraphClassicRoad(const MDB_map_type* map, const MDB_group_type& g, std::uint32_t i, std::uint32_t* road,
                          std::uint32_t* flags, std::uint8_t* speed)
{
    const std::uint32_t size = map->nod.classic_road_size;
    if (i >= g.roads || size < 4) return MDB_BAD_DATA;
    std::uint8_t b[5] = {};
    const std::uint32_t n = std::min<std::uint32_t>(size, 5);
    if (int st = routeGraphClassicRead(map, std::uint64_t{g.start} + 9 + std::uint64_t{i} * size, b, n,
                                       "NOD classic group: road table entry"))
        return st;
    *road = MDB_le_n(b, 3) & 0x3FFFFF;
    *flags = b[3];
    *speed = n >= 5 ? static_cast<std::uint8_t>(b[4] & 0xF) : 7;
    return MDB_OK;
}

int routeGraphClassicFar(const MDB_map_type* map, const MDB_group_type& g, std::uint32_t i, std::uint32_t* id)
{
    if (i >= g.far_count) return MDB_BAD_DATA;
    std::uint8_t b[3] = {};
    const std::uint64_t at = std::uint64_t{g.start} + 9 + std::uint64_t{g.roads} * map->nod.classic_road_size + 3u * i;
    if (int st = routeGraphClassicRead(map, at, b, 3, "NOD classic group: far node entry")) return st;
    *id = MDB_le_n(b, 3);
    return MDB_OK;
}

int routeGraphClassicNode(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    const MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t offset = std::uint64_t{static_cast<std::uint32_t>(query->id)} << (nod.node_shift & 31);
    if (offset >= nod.classic_length) return MDB_fail("NOD classic node: past the section", nod.classic_offset + offset);
    std::uint8_t b[6] = {};
    const std::uint64_t at = std::uint64_t{nod.classic_offset} + offset;
    if (int st = routeGraphClassicRead(map, at, b, 2, "NOD classic node: header")) return st;
    const std::uint8_t flags = b[1];
    const unsigned posBytes = (flags & 0x20) ? 4 : 3;
    if (int st = routeGraphClassicRead(map, at + 2, b + 2, posBytes, "NOD classic node: position")) return st;
    std::int32_t dlon = 0, dlat = 0;
    if (flags & 0x20) {
        dlon = MDB_sign_extend(MDB_le16(b + 2), 16);
        dlat = MDB_sign_extend(MDB_le16(b + 4), 16);
    } else {
        const std::uint32_t v = MDB_le_n(b + 2, 3);
        dlon = MDB_sign_extend(v, 12);
        dlat = MDB_sign_extend(v >> 12, 12);
    }
    const std::int64_t group = static_cast<std::int64_t>(offset >> (nod.group_shift & 31)) + b[0] + 1;
    MDB_group_type g;
    if (int st = MDB_group_read(slot, static_cast<std::int32_t>(std::min<std::int64_t>(group, 0x7FFFFFFF)), &g)) return st;
    MDB_node_type n;
    n.id = query->id;
    n.offset = static_cast<std::uint32_t>(offset);
    n.pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.lat) + (static_cast<std::uint32_t>(dlat) << 8));
    n.pos.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.lon) + (static_cast<std::uint32_t>(dlon) << 8));
    n.flags = flags;
    n.hdr_length = static_cast<std::uint8_t>(2 + posBytes);
    n.record = g.index;
    *node = n;
    query->group = g;
    query->level = static_cast<std::uint8_t>(flags & 7);
    return MDB_OK;
}

// Decodes a classic link list.
int routeGraphClassicLinks(const MDB_rte_map_type* slot, const MDB_node_query_type* query, const MDB_node_type* node,
                           int min_level, MDB_link_type* links, int room, int* count, std::uint32_t* restr_pos,
                           std::int32_t target, std::int32_t road, bool all_levels)
{
    const MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const MDB_group_type& g = query->group;
    *count = 0;
    if ((node->flags & 0x40) == 0) {  // no link list
        if (restr_pos) *restr_pos = query->links_at;
        return MDB_OK;
    }
    RouteGraphCursor_t c{map, query->links_at, "NOD classic link list"};
    const unsigned shift = (nod.flags >> 5) & 7;
    const unsigned extraKind = (nod.flags >> 3) & 3;
    bool first = true, wholeHeadings = false, pairOpen = false;
    std::uint8_t nibbles = 0;
    int prevRoad = -1;
    bool prevDir = false;
    std::uint32_t prevLength = 0;
    bool overflow = false;
    for (int guard = 0; guard < 4096; ++guard) {
        const std::uint32_t w = c.get(2);
        const bool last = (w & 0x8000) != 0;
        const bool dir = (w & 0x40) != 0;
        std::uint32_t tgt = 0;
        if (w & 0x4000) {
            std::uint32_t fi = (w >> 8) & 0x3F;
            if (fi == 63) fi = c.get(1);
            if (c.st == MDB_OK) c.st = routeGraphClassicFar(map, g, fi, &tgt);
        } else {
            const std::uint32_t lo = c.get(1);
            const std::int32_t rel = MDB_sign_extend((((w >> 8) & 0x3F) << 8) | lo, 14);
            tgt = static_cast<std::uint32_t>(node->id + rel);
        }
        int roadIx = prevRoad;
        if (first || (w & 0x80)) roadIx = static_cast<int>(c.get(1));
        if (first) wholeHeadings = (w & 0x80) == 0;
        if (roadIx < 0) return MDB_BAD_DATA;
        const bool continues = !first && roadIx == prevRoad && dir == prevDir;
        // Length.
        std::uint32_t units = 0;
        bool headingBytes = false;
        if ((w & 0x20) == 0) {
            units = ((w >> 3) & 3) * 256 + c.get(1);
        } else if ((w & 0x38) != 0x38) {
            units = ((w >> 3) & 3) * 256 + c.get(1);
            headingBytes = true;
        } else {
            const std::uint32_t e = c.get(1);
            if (e < 128) {
                units = (e & 127) + c.get(1) * 128;
                headingBytes = true;
            } else if ((e & 0x40) == 0) {
                units = (e & 63) + c.get(1) * 64;
            } else {
                units = (e & 63) + c.get(2) * 64;
                headingBytes = true;
            }
        }
        std::uint64_t len = std::uint64_t{units} << shift;
        if (continues) len += prevLength;
        if (len == 0) len = shift <= 2 ? 1 : (std::uint64_t{1} << (shift - 2));
        std::uint8_t heading = 0;
        if (!continues) {
            if (wholeHeadings) {
                heading = static_cast<std::uint8_t>(c.get(1));
            } else {
                if (!pairOpen) {
                    nibbles = static_cast<std::uint8_t>(c.get(1));
                    heading = static_cast<std::uint8_t>((nibbles & 0xF) << 4);
                    pairOpen = true;
                } else {
                    heading = static_cast<std::uint8_t>(nibbles & 0xF0);
                    pairOpen = false;
                }
            }
        }
        std::uint8_t startHeading = heading, straight = 255;
        if (headingBytes) {
            const std::uint32_t f = c.get(1);
            if (f > 31) {
                startHeading = static_cast<std::uint8_t>(f * 8);
                straight = static_cast<std::uint8_t>((f / 32 + 8) * 16);
            } else {
                straight = static_cast<std::uint8_t>(f * 8);
                startHeading = static_cast<std::uint8_t>(c.get(1));
            }
        }
        if (extraKind == 1) c.get(1);
        else if (extraKind == 2) c.get(2);
        else if (extraKind == 3) {
            const std::uint32_t x = c.get(1);
            c.skip((x & 15) + 1);
        }
        if (c.st != MDB_OK) return c.st;
        std::uint32_t roadRef = 0, rflags = 0;
        std::uint8_t speed = 7;
        if (int st = routeGraphClassicRoad(map, g, static_cast<std::uint32_t>(roadIx), &roadRef, &rflags, &speed)) return st;
        MDB_link_type l;
        l.target = tgt;
        l.road = roadRef;
        l.length = static_cast<std::uint32_t>(std::min<std::uint64_t>((len * 256 * 40076594u) >> 32, 0xFFFFFFFEu));
        std::uint32_t f = 0;
        if (rflags & 0x08) f |= dir ? 0x1 : 0x2;
        if (dir) f |= MDB_LINK_DIRECTION;
        if (roadIx < g.part1) f |= MDB_LINK_LINE12;
        else if (roadIx < g.part1 + g.part2) f |= MDB_LINK_UNPAVED;
        if (continues) f |= MDB_LINK_CONTINUES;
        f |= (w & 7) << MDB_LINK_LEVEL_SHIFT;
        f |= (rflags & 7) << MDB_LINK_CLASS_SHIFT;
        if (rflags & 0x80) f |= MDB_LINK_TOLL;
        f |= ((rflags >> 4) & 7) << MDB_LINK_ROAD_LEVEL_SHIFT;
        if (headingBytes) f |= MDB_LINK_CHORD;
        l.flags = f;
        l.road_index = static_cast<std::uint8_t>(roadIx);
        l.heading = heading;
        l.start_heading = startHeading;
        l.straightness = straight;
        l.class_byte = speed;
        prevRoad = roadIx;
        prevDir = dir;
        prevLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(len, 0xFFFFFFFF));
        first = false;
        const bool pass = (all_levels || static_cast<int>(w & 7) >= min_level) &&
                          (target < 0 || l.target == static_cast<std::uint32_t>(target)) &&
                          (road < 0 || l.road == static_cast<std::uint32_t>(road));
        if (pass) {
            if (continues && *count > 0 && links[*count - 1].road_index == l.road_index &&
                ((links[*count - 1].flags ^ l.flags) & MDB_LINK_DIRECTION) == 0) {
                links[*count - 1] = l;  // the continued entry is replaced by its continuation
            } else if (*count < room) {
                links[(*count)++] = l;
            } else {
                overflow = true;
            }
        }
        if (last) {
            if (restr_pos) *restr_pos = static_cast<std::uint32_t>(c.pos());
            return overflow ? MDB_NO_ROOM : MDB_OK;
        }
    }
    return MDB_BAD_DATA;  // no last entry
}

// The classic restriction record at index i of the group's table.
int routeGraphClassicRestr(const MDB_map_type* map, const MDB_group_type& g, std::uint32_t index, MDB_restr_type* out)
{
    if (index >= g.restr_length) return MDB_BAD_DATA;
    const MDB_nod_info_type& nod = map->nod;
    RouteGraphCursor_t c{map, std::uint64_t{g.restr_at} + index, "NOD classic restriction"};
    const std::uint64_t end = std::uint64_t{g.restr_at} + g.restr_length;
    const std::uint32_t h = c.get(3);
    *out = MDB_restr_type{};
    out->kind = static_cast<std::uint8_t>(h & 0xF);
    out->subkind = static_cast<std::uint16_t>((h >> 4) & 0xF);
    if (out->kind == 8) out->subkind = static_cast<std::uint16_t>(((h >> 18) << 4) | ((h >> 4) & 0xF));
    out->has_time = (h & 0x100) != 0;
    out->flag12 = (h & 0x1000) != 0;
    std::uint16_t mask = static_cast<std::uint16_t>(((h >> 9) & 3) << 8);
    mask = static_cast<std::uint16_t>(mask | ((h & 0x800) ? c.get(1) : 0xFF));
    if (((mask >> 4) & 1) != ((mask >> 8) & 1)) mask ^= 0x110;
    out->vehicle_mask = mask;
    const unsigned n = ((h >> 13) & 0x1F) + 1;
    if (n < 2) return MDB_BAD_DATA;
    out->node_count = static_cast<std::uint8_t>(n);
    for (unsigned i = 0; i < n; ++i) {
        const std::uint32_t e = c.get(2);
        std::uint32_t id = 0;
        if (e & 0x8000) {
            const std::uint64_t base = std::uint64_t{static_cast<std::uint32_t>(g.index)} << (nod.group_shift & 31);
            if ((e & 0x7FFF) > base) return MDB_BAD_DATA;
            id = static_cast<std::uint32_t>((base - (e & 0x7FFF)) >> (nod.node_shift & 31));
        } else if (c.st == MDB_OK) {
            c.st = routeGraphClassicFar(map, g, e, &id);
        }
        out->nodes[i] = id;
    }
    for (unsigned i = 0; i + 1 < n; ++i) {
        const std::uint32_t r = c.get(1);
        if (c.st == MDB_OK && r >= g.roads) return MDB_BAD_DATA;
        out->road_index[i] = static_cast<std::uint8_t>(r);
    }
    if (c.st != MDB_OK) return c.st;
    if (c.pos() > end) return MDB_fail("NOD classic restriction: past the group's table", c.pos());
    if (out->has_time) out->time_pos = static_cast<std::uint32_t>(c.pos());
    return MDB_OK;
}

// The next index of a node's classic restriction list.
int routeGraphClassicRestrNext(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (it->left == 0) return MDB_NOT_FOUND;
    const MDB_group_type& g = it->group;
    const unsigned width = g.restr_length < 128 ? 1 : g.restr_length < 32767 ? 2 : 3;
    RouteGraphCursor_t c{slot->map, it->pos, "NOD classic restriction list"};
    const std::uint32_t v = c.get(width);
    if (c.st != MDB_OK) return c.st;
    it->pos = static_cast<std::uint32_t>(c.pos());
    const std::uint32_t top = 1u << (8 * width - 1);
    it->left = (v & top) ? 0 : it->left - 1;
    return routeGraphClassicRestr(slot->map, g, v & (top - 1), out);
}

void routeGraphRound(std::int32_t* v, unsigned bits)
{
    if (bits == 0 || bits >= 24) return;
    const unsigned low = 32 - bits;
    const std::int64_t half = std::int64_t{1} << (low - 1);
    const std::int64_t mask = ~((std::int64_t{1} << low) - 1);
    *v = static_cast<std::int32_t>(static_cast<std::uint32_t>(((std::int64_t{*v} + half) & mask) & 0xFFFFFFFF));
}

// Segment crossing test (proper or touching) in 64-bit arithmetic.
std::int64_t routeGraphCross(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c)
{
    return (std::int64_t{b.lon} - a.lon) * (std::int64_t{c.lat} - a.lat) -
           (std::int64_t{b.lat} - a.lat) * (std::int64_t{c.lon} - a.lon);
}

bool routeGraphOnSeg(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& c)
{
    return std::min(a.lon, b.lon) <= c.lon && c.lon <= std::max(a.lon, b.lon) && std::min(a.lat, b.lat) <= c.lat &&
           c.lat <= std::max(a.lat, b.lat);
}

bool routeGraphSegmentsCross(const MDB_position_type& p1, const MDB_position_type& p2, const MDB_position_type& q1,
                             const MDB_position_type& q2)
{
    const std::int64_t d1 = routeGraphCross(q1, q2, p1), d2 = routeGraphCross(q1, q2, p2);
    const std::int64_t d3 = routeGraphCross(p1, p2, q1), d4 = routeGraphCross(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    if (d1 == 0 && routeGraphOnSeg(q1, q2, p1)) return true;
    if (d2 == 0 && routeGraphOnSeg(q1, q2, p2)) return true;
    if (d3 == 0 && routeGraphOnSeg(p1, p2, q1)) return true;
    if (d4 == 0 && routeGraphOnSeg(p1, p2, q2)) return true;
    return false;
}

bool routeGraphInBox(const MDB_box_type& box, const MDB_position_type& p)
{
    std::uint8_t in = 0;
    MDB_point_in_box(&box, &p, &in);
    return in != 0;
}

// Reads one restriction record at it->pos.
int routeGraphRestrRead(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t sectionEnd = std::uint64_t{nod.node_offset} + nod.node_length;
    std::uint8_t b[4] = {};
    std::uint64_t pos = it->pos;
    if (pos + 3 > sectionEnd) return MDB_BAD_DATA;
    if (int st = MDB_nod_read(map, pos, b, 3)) return st;
    const std::uint32_t h = MDB_le_n(b, 3);
    pos += 3;
    *out = MDB_restr_type{};
    out->kind = static_cast<std::uint8_t>(h & 0xF);
    out->subkind = static_cast<std::uint16_t>((h >> 4) & 0xF);
    if (out->kind == 8) out->subkind = static_cast<std::uint16_t>(((h >> 18) << 4) | ((h >> 4) & 0xF));
    out->has_time = (h & 0x100) != 0;
    out->flag12 = (h & 0x1000) != 0;
    std::uint16_t mask = static_cast<std::uint16_t>(((h >> 9) & 3) << 8);
    if (h & 0x800) {
        if (pos + 1 > sectionEnd) return MDB_BAD_DATA;
        if (int st = MDB_nod_read(map, pos, b, 1)) return st;
        mask = static_cast<std::uint16_t>(mask | b[0]);
        ++pos;
    } else {
        mask = static_cast<std::uint16_t>(mask | 0xFF);
    }
    if (((mask >> 4) & 1) != ((mask >> 8) & 1)) mask ^= 0x110;  // exactly one of bits 4 and 8: moved
    out->vehicle_mask = mask;
    const unsigned n = ((h >> 13) & 0x1F) + 1;
    if (n < 2) return MDB_BAD_DATA;
    out->node_count = static_cast<std::uint8_t>(n);
    if (pos + 2 * n + (n - 1) > sectionEnd) return MDB_BAD_DATA;
    for (unsigned i = 0; i < n; ++i) {
        if (int st = MDB_nod_read(map, pos, b, 2)) return st;
        pos += 2;
        const std::uint32_t e = MDB_le_n(b, 2);
        std::uint32_t id = 0;
        if (e & 0x8000) {
            const std::uint32_t back = e & 0x7FFF;
            if (back > it->record.start) return MDB_BAD_DATA;
            id = (it->record.start - back) >> (nod.node_shift & 31);
        } else {
            if (e >= it->record.far_count) return MDB_BAD_DATA;
            if (int st = MDB_node_link_entry(map, &it->record, e, &id)) return st;
        }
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
    if (out->has_time && MDB_time_conds_end(map, next, &next) != MDB_OK) it->left = 1;
    it->pos = next;
    it->left = it->left - 1;
    return MDB_OK;
}

} // namespace

int MDB_open_route_map(MDB_map_type* map, MDB_rte_map_type* slot, bool own_nod, bool caller_flag)
{
    if (!map || !slot || map->map_id == 0) return MDB_BAD_DATA;
    if (map->nod.node_length == 0 ? map->nod.classic_length == 0 : !MDB_nod_section_ok(map->nod)) return MDB_BAD_DATA;
    MDB_map_info_type info;
    if (int st = MDB_get_map_info(map, &info, 0, nullptr)) return st;
    MDB_rte_map_type s;
    std::memcpy(s.name, map->name, sizeof map->name);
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

bool MDB_nod_classic(const MDB_map_type* map)
{
    return map && map->nod.node_length == 0 && map->nod.classic_length != 0;
}

int MDB_group_read(const MDB_rte_map_type* slot, std::int32_t group, MDB_group_type* out)
{
    if (!routeGraphSlotOk(slot) || !out || group < 0 || !MDB_nod_classic(slot->map)) return MDB_BAD_DATA;
    const MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t offset = std::uint64_t{static_cast<std::uint32_t>(group)} << (nod.group_shift & 31);
    if (offset >= nod.classic_length) return MDB_fail("NOD classic group: past the section", nod.classic_offset + offset);
    RouteGraphCursor_t c{map, std::uint64_t{nod.classic_offset} + offset, "NOD classic group"};
    MDB_group_type g;
    g.index = group;
    g.map_id = slot->map_id;
    g.start = static_cast<std::uint32_t>(c.pos());
    const std::uint32_t flags = c.get(1);
    const std::uint32_t lon = c.get(3), lat = c.get(3);
    g.lon = MDB_map_units(static_cast<std::int32_t>(lon));
    g.lat = MDB_map_units(MDB_sign_extend(lat, 23));  // bit 22 the sign, units of 256
    g.roads = static_cast<std::uint8_t>(c.get(1));
    g.far_count = static_cast<std::uint8_t>(c.get(1));
    c.skip(std::uint64_t{g.roads} * nod.classic_road_size + 3u * g.far_count);
    const unsigned width = flags & 3;
    g.restr_length = width ? c.get(width) : 0;
    g.restr_at = static_cast<std::uint32_t>(c.pos());
    c.skip(g.restr_length);
    if (flags & 4) g.part1 = static_cast<std::uint8_t>(c.get(1));
    if (flags & 8) g.part2 = static_cast<std::uint8_t>(c.get(1));
    if (c.st != MDB_OK) return c.st;
    *out = g;
    return MDB_OK;
}

void MDB_rte_map_copy(MDB_rte_map_type* dst, const MDB_rte_map_type* src)
{
    if (dst && src && dst != src) *dst = *src;
}

int MDB_node_read_core(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    if (!routeGraphSlotOk(slot) || !node || !query || query->id < 0) return MDB_BAD_DATA;
    MDB_map_type* map = slot->map;
    if (MDB_nod_classic(map)) {
        if (int st = routeGraphClassicNode(slot, node, query)) return st;
        routeGraphRound(&node->pos.lat, slot->resolution);
        routeGraphRound(&node->pos.lon, slot->resolution);
        query->flags = node->flags;
        query->pos = node->pos;
        query->links_at = static_cast<std::uint32_t>(map->nod.classic_offset + node->offset + node->hdr_length);
        return MDB_OK;
    }
    MDB_node_type n;
    n.id = query->id;
    if (int st = MDB_node_record(map, &n)) return st;
    if (int st = MDB_road_record(map, n.record, &query->record)) return st;
    if (int st = MDB_read_node_pos(map, &query->record, &n, 24, nullptr)) return st;
    routeGraphRound(&n.pos.lat, slot->resolution);
    routeGraphRound(&n.pos.lon, slot->resolution);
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
    if (count) *count = 0;
    if (!routeGraphSlotOk(slot) || !query || !node || !links || room <= 0 || !count) return MDB_BAD_DATA;
    if (MDB_nod_classic(slot->map))
        return routeGraphClassicLinks(slot, query, node, min_level, links, room, count, restr_pos, target, road, all_levels);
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
    if (st == MDB_NOT_FOUND) return MDB_NO_ROOM;  // the record array is full
    return st;
}

int MDB_node_links_read(const MDB_rte_map_type* slot, std::int32_t node, MDB_link_type* links, int room, int* count)
{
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
        best = std::max(best, static_cast<int>((links[i].flags >> MDB_LINK_LEVEL_SHIFT) & 7));
        best = std::max(best, MDB_link_road_level(links[i]));
    }
    *level = best;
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
            return l.road == road && ((l.flags & MDB_LINK_DIRECTION) != 0) == direction && l.target != 0xFFFFFFFFu;
        },
        link);
}

int MDB_restr_first(const MDB_rte_map_type* slot, std::uint32_t restr_pos, const MDB_node_query_type* query,
                    MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (!routeGraphSlotOk(slot) || !query || !it || !out) return MDB_BAD_DATA;
    *it = MDB_restr_iter_type{};
    if ((query->flags & MDB_NODE_RESTRICTED) == 0) return MDB_NOT_FOUND;
    if (MDB_nod_classic(slot->map)) {
        it->classic = true;
        it->group = query->group;
        it->pos = restr_pos;
        it->left = 0xFFFFFFFFu;  // until the index with the top bit
        return routeGraphClassicRestrNext(slot, it, out);
    }
    const MDB_nod_info_type& nod = slot->map->nod;
    if (restr_pos < nod.node_offset || std::uint64_t{restr_pos} + 1 > std::uint64_t{nod.node_offset} + nod.node_length)
        return MDB_BAD_DATA;
    std::uint8_t b[1] = {};
    if (int st = MDB_nod_read(slot->map, restr_pos, b, 1)) return st;
    it->pos = restr_pos + 1;
    it->left = b[0];
    it->record = query->record;
    return MDB_restr_next(slot, it, out);
}

int MDB_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (!routeGraphSlotOk(slot) || !it || !out) return MDB_BAD_DATA;
    if (it->classic) return routeGraphClassicRestrNext(slot, it, out);
    if (it->left == 0) return MDB_NOT_FOUND;
    return routeGraphRestrRead(slot, it, out);
}

bool MDB_segment_hits_box(const MDB_position_type* p, const MDB_position_type* q, const MDB_box_type* box, bool* ends)
{
    const bool in = routeGraphInBox(*box, *q) || routeGraphInBox(*box, *p);
    if (ends) *ends = in;
    if (in) return true;
    const MDB_position_type ne{box->north, box->east}, se{box->south, box->east};
    const MDB_position_type sw{box->south, box->west}, nw{box->north, box->west};
    return routeGraphSegmentsCross(*p, *q, nw, ne) || routeGraphSegmentsCross(*p, *q, ne, se) ||
           routeGraphSegmentsCross(*p, *q, se, sw) || routeGraphSegmentsCross(*p, *q, sw, nw);
}

std::int32_t MDB_link_avoid_cost(const MDB_route_ctx_type* ctx, const MDB_rte_map_type* slot, std::int32_t node,
                                 const MDB_link_type* link, const MDB_position_type* node_pos,
                                 const MDB_position_type* target_pos, int side)
{
    (void)side;
    if (!ctx || !slot || !link || !node_pos || !target_pos) return 0;
    const MDB_rte_cfg_type& cfg = MDB_rte_cfg_or_default(ctx->cfg);
    const std::uint32_t a = static_cast<std::uint32_t>(node), b = link->target;
    std::int64_t answer = 0;
    bool hit = false;
    const std::size_t links = std::min<std::size_t>(cfg.avoided_link_count, cfg.avoided_links.size());
    for (std::size_t i = 0; i < links && !hit; ++i) {
        const MDB_avoid_link_type& r = cfg.avoided_links[i];
        if (r.map_id != slot->map_id || r.road_id != link->road) continue;
        const bool noA = r.node_a == 0xFFFFFFFFu, noB = r.node_b == 0xFFFFFFFFu;
        bool covers = false;
        // By the steps of the stretch and of the link on the road; a road without node data
        // takes the nodes alone.
        MDB_avoid_link_type located = r;
        const int onStretch = noA && noB ? -1 : MDB_avoided_stretch_covers(slot, &located, node, link);
        if (onStretch >= 0) {
            covers = onStretch == 1;
        } else if (noA && noB) {
            covers = r.length == 0;  // a length without a start node covers nothing
        } else if (noA || noB) {
            const std::uint32_t given = noA ? r.node_b : r.node_a;
            covers = (noA || r.length == 0) && (a == given || b == given);
        } else {
            covers = (a == r.node_a && b == r.node_b) || (a == r.node_b && b == r.node_a);
        }
        if (!covers) continue;
        if (r.penalty == MDB_CLOSED) return -1;
        answer = r.penalty;
        hit = true;
    }
    const std::size_t areas = std::min<std::size_t>(cfg.avoided_area_count, cfg.avoided_areas.size());
    if (areas != 0) {
        // The exact position of the target, read once for every area.
        MDB_position_type target = *target_pos;
        MDB_node_type tn;
        MDB_node_query_type tq;
        tq.id = static_cast<std::int32_t>(link->target);
        if (link->target != 0xFFFFFFFFu && MDB_node_read_core(slot, &tn, &tq) == MDB_OK) target = tn.pos;
        for (std::size_t i = 0; i < areas; ++i) {
            if (!MDB_segment_hits_box(node_pos, &target, &cfg.avoided_areas[i], nullptr)) continue;
            if (cfg.avoided_area_penalty == MDB_CLOSED) return -1;
            answer += cfg.avoided_area_penalty;
            break;
        }
    }
    // The leg-delay callback for a link still open: its answer in seconds, in distance mode
    // eighths of it (rounded up) taken like the other penalties.
    if (ctx->leg_delay) {
        MDB_leg_delay_info_type info;
        info.map = slot->map;
        info.slot = slot;
        info.road_class = static_cast<std::uint8_t>(MDB_link_class(*link));
        info.side = side ? 1 : 0;
        info.area = cfg.area_option == 0 ? 1 : 0;
        info.road = static_cast<std::int32_t>(link->road);
        info.time = MDB_link_time(ctx, link->length, MDB_link_class(*link), link->class_byte & MDB_CLASS_SPEED_MASK,
                                  (link->class_byte & MDB_CLASS_MILES) != 0);
        info.node = node;
        info.next_node = static_cast<std::int32_t>(link->target);
        info.node_pos = node_pos;
        info.next_pos = target_pos;
        info.reference = ctx->leg_end;
        info.cosine = ctx->cosine;
        info.length = link->length;
        const std::int32_t delay = ctx->leg_delay(&info, ctx->leg_delay_data);
        if (delay == -1) return -1;
        if (delay > 0) answer += cfg.fastest ? delay : (std::int64_t{delay} + 7) / 8;
    }
    if (answer <= 0) return 0;
    if (!cfg.fastest) answer *= cfg.estimate_speed;
    return static_cast<std::int32_t>(std::min<std::int64_t>(answer, 0x7FFFFFFF));
}
