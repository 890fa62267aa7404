// MDB_ClassicNod.cpp - the classic node format of NOD: node groups (a header, the road table,
// the far-node table and the restriction table), nodes addressed by their offset, their link
// lists and restriction lists.
//
// A group's road-table entry holds the 22-bit NET road reference in bytes 0 to 2, the road's
// flag word bits 0 to 7 (class, one-way, level, toll) in byte 3 and its speed code (bits 0 to
// 2) and miles flag (bit 3) in byte 4.

#include "mapengine/network/MDB_ClassicNod.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>

namespace {

// The section of the classic node groups, positioned at pos; fails (noted under what) when pos
// lies outside it.
int nodClassicSection(const MDB_map_type* map, std::uint64_t pos, MDB_section_type* sec, const char* what)
{
    const MDB_nod_info_type& nod = map->nod;
    if (int st = MDB_section_open(sec, nod.file, nod.classic_offset, nod.classic_length, what)) return st;
    // The subtraction below is unsigned, so a position in front of the section has to be refused
    // first or it would wrap to a huge offset.
    if (pos < sec->start) return MDB_fail(what, pos);
    return MDB_section_seek(sec, pos - sec->start, what);
}

// n bytes at a NOD position inside the classic section; 1 when they are not all in it.
int nodClassicRead(const MDB_map_type* map, std::uint64_t pos, std::uint8_t* b, std::uint32_t n,
                          const char* what)
{
    MDB_section_type sec;
    if (int st = nodClassicSection(map, pos, &sec, what)) return st;
    return MDB_section_bytes(&sec, b, n, what);
}

// A cursor over classic link-list, group and restriction bytes: the first read that runs
// short ends it, and every later read gives 0.
struct NodClassicCursor_t {
    MDB_section_type sec;
    const char* what;
    int st = MDB_OK;
    NodClassicCursor_t(const MDB_map_type* map, std::uint64_t pos, const char* name) : what(name)
    {
        // A position outside the section is kept in st like a short read, so a cursor can be built
        // and read from without a check in between.
        st = nodClassicSection(map, pos, &sec, what);
    }
    std::uint32_t get(unsigned n)
    {
        std::uint32_t v = 0;
        if (st == MDB_OK) st = MDB_section_uint(&sec, n, &v, what);
        // Because a failed read gives 0, callers decode on and test st once, before they rely on
        // the values.
        return st == MDB_OK ? v : 0;
    }
    void skip(std::uint64_t n)
    {
        if (st == MDB_OK) st = MDB_section_skip(&sec, n, what);
    }
    std::uint64_t pos() const { return sec.position; }
};

// Road table entry i of a group: road reference, flag word (bits 0-7), speed code and miles flag.
int nodClassicRoad(const MDB_map_type* map, const MDB_group_type& g, std::uint32_t i, std::uint32_t* road,
                          std::uint32_t* flags, std::uint8_t* speed)
{
    const std::uint32_t size = map->nod.classic_road_size;
    // An entry needs at least its 3 reference bytes and its flag byte.
    if (i >= g.roads || size < 4) return MDB_BAD_DATA;
    std::uint8_t b[5] = {};
    // A 4-byte entry has no speed byte and reports speed 7, which leaves the miles flag clear.
    // Bytes beyond the fifth count in the stride but are not read.
    const std::uint32_t n = std::min<std::uint32_t>(size, 5);
    // The 9 bytes are the fixed group header: flags 1, longitude 3, latitude 3, road count 1,
    // far-node count 1. With 5-byte entries, entry 2 lies at start + 19.
    if (int st = nodClassicRead(map, std::uint64_t{g.start} + 9 + std::uint64_t{i} * size, b, n,
                                       "NOD classic group: road table entry"))
        return st;
    *road = MDB_le_n(b, 3) & 0x3FFFFF;
    *flags = b[3];
    *speed = n >= 5 ? static_cast<std::uint8_t>(b[4] & 0xF) : 7;
    return MDB_OK;
}

// Far nodes are stored as whole 24-bit node ids, for targets that a link or restriction cannot
// express relatively.
int nodClassicFar(const MDB_map_type* map, const MDB_group_type& g, std::uint32_t i, std::uint32_t* id)
{
    if (i >= g.far_count) return MDB_BAD_DATA;
    std::uint8_t b[3] = {};
    // The far-node table follows the road table directly: with 2 roads of 5 bytes, entry 1 lies at
    // start + 9 + 10 + 3 = start + 22.
    const std::uint64_t at = std::uint64_t{g.start} + 9 + std::uint64_t{g.roads} * map->nod.classic_road_size + 3u * i;
    if (int st = nodClassicRead(map, at, b, 3, "NOD classic group: far node entry")) return st;
    *id = MDB_le_n(b, 3);
    return MDB_OK;
}

// The classic restriction record at index i of the group's table.
int nodClassicRestr(const MDB_map_type* map, const MDB_group_type& g, std::uint32_t index, MDB_restr_type* out)
{
    // The index is a byte offset into the restriction table, not a record number, hence the
    // comparison with the table's length in bytes.
    if (index >= g.restr_length) return MDB_BAD_DATA;
    const MDB_nod_info_type& nod = map->nod;
    NodClassicCursor_t c{map, std::uint64_t{g.restr_at} + index, "NOD classic restriction"};
    const std::uint64_t end = std::uint64_t{g.restr_at} + g.restr_length;
    const std::uint32_t h = c.get(3);
    const std::uint32_t maskByte = MDB_restr_mask_follows(h) ? c.get(1) : 0xFF;
    if (int st = MDB_restr_header(h, maskByte, out)) return st;
    const unsigned n = out->node_count;
    for (unsigned i = 0; i < n; ++i) {
        const std::uint32_t e = c.get(2);
        std::uint32_t id = 0;
        // With bit 15 set, the low 15 bits are a distance in bytes back from the group's header;
        // otherwise the value indexes the far-node table. For group 3, group shift 8 and node
        // shift 4, 0x8040 gives (768 - 64) >> 4 = node 44.
        if (e & 0x8000) {
            const std::uint64_t base = std::uint64_t{static_cast<std::uint32_t>(g.index)} << (nod.group_shift & 31);
            // A distance beyond the section's start would wrap the unsigned subtraction.
            if ((e & 0x7FFF) > base) return MDB_BAD_DATA;
            id = static_cast<std::uint32_t>((base - (e & 0x7FFF)) >> (nod.node_shift & 31));
        } else if (c.st == MDB_OK) {
            c.st = nodClassicFar(map, g, e, &id);
        }
        out->nodes[i] = id;
    }
    // The node ids are followed by one road index for each pair of neighbouring nodes, so 3 nodes
    // have 2. Writing the test as i + 1 < n also keeps a count of 0 from wrapping.
    for (unsigned i = 0; i + 1 < n; ++i) {
        const std::uint32_t r = c.get(1);
        // The status is tested first so that the 0 of a failed read is not judged as a road index;
        // the read error is returned after the loop.
        if (c.st == MDB_OK && r >= g.roads) return MDB_BAD_DATA;
        out->road_index[i] = static_cast<std::uint8_t>(r);
    }
    if (c.st != MDB_OK) return c.st;
    // The cursor is bounded only by the whole section, so a record running out of its own group's
    // table is caught here.
    if (c.pos() > end) return MDB_fail("NOD classic restriction: past the group's table", c.pos());
    if (out->has_time) out->time_pos = static_cast<std::uint32_t>(c.pos());
    return MDB_OK;
}

} // namespace

int MDB_group_read(const MDB_rte_map_type* slot, std::int32_t group, MDB_group_type* out)
{
    // A negative group must be refused here, because the cast below would turn it into a large
    // positive one.
    if (!slot || !slot->map || slot->map->map_id == 0 || !out || group < 0 || !MDB_nod_classic(slot->map)) return MDB_BAD_DATA;
    const MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    // Widening to 64 bits before the shift keeps a large group number from wrapping back into the
    // section.
    const std::uint64_t offset = std::uint64_t{static_cast<std::uint32_t>(group)} << (nod.group_shift & 31);
    if (offset >= nod.classic_length) return MDB_fail("NOD classic group: past the section", nod.classic_offset + offset);
    NodClassicCursor_t c{map, std::uint64_t{nod.classic_offset} + offset, "NOD classic group"};
    MDB_group_type g;
    g.index = group;
    g.map_id = slot->map_id;
    g.start = static_cast<std::uint32_t>(c.pos());
    const std::uint32_t flags = c.get(1);
    // The two declarators are evaluated in order, so longitude is read before latitude; swapping
    // them would swap the coordinates.
    const std::uint32_t lon = c.get(3), lat = c.get(3);
    g.lon = MDB_map_units(static_cast<std::int32_t>(lon));
    g.lat = MDB_map_units(MDB_sign_extend(lat, 23));  // bit 22 the sign, units of 256
    g.roads = static_cast<std::uint8_t>(c.get(1));
    g.far_count = static_cast<std::uint8_t>(c.get(1));
    // Only the counts of the two tables are kept; nodClassicRoad and nodClassicFar compute entry
    // positions from them when needed.
    c.skip(std::uint64_t{g.roads} * nod.classic_road_size + 3u * g.far_count);
    // Flag bits 0 and 1 give the width of the restriction table's length field, and 0 means there
    // is neither field nor table. Flags 0x06 mean a 2-byte length and a part1 byte after the
    // table.
    const unsigned width = flags & 3;
    g.restr_length = width ? c.get(width) : 0;
    g.restr_at = static_cast<std::uint32_t>(c.pos());
    c.skip(g.restr_length);
    if (flags & 4) g.part1 = static_cast<std::uint8_t>(c.get(1));
    if (flags & 8) g.part2 = static_cast<std::uint8_t>(c.get(1));
    // This one check covers every read above, and out is written only after it passes.
    if (c.st != MDB_OK) return c.st;
    *out = g;
    return MDB_OK;
}

// A node holds no full position: its header gives a step to the group and an offset from the
// group's position, so the group must be read before the node can be placed. The slot and its map
// must be valid on entry, since they are used before MDB_group_read checks them.
int MDB_classic_node(const MDB_rte_map_type* slot, MDB_node_type* node, MDB_node_query_type* query)
{
    const MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t offset = std::uint64_t{static_cast<std::uint32_t>(query->id)} << (nod.node_shift & 31);
    if (offset >= nod.classic_length) return MDB_fail("NOD classic node: past the section", nod.classic_offset + offset);
    std::uint8_t b[6] = {};
    const std::uint64_t at = std::uint64_t{nod.classic_offset} + offset;
    // The header is read on its own because its flags decide whether 3 or 4 position bytes follow;
    // asking for 4 at once could fail for a short node at the section's end.
    if (int st = nodClassicRead(map, at, b, 2, "NOD classic node: header")) return st;
    const std::uint8_t flags = b[1];
    const unsigned posBytes = (flags & 0x20) ? 4 : 3;
    if (int st = nodClassicRead(map, at + 2, b + 2, posBytes, "NOD classic node: position")) return st;
    std::int32_t dlon = 0, dlat = 0;
    if (flags & 0x20) {
        dlon = MDB_sign_extend(MDB_le16(b + 2), 16);
        dlat = MDB_sign_extend(MDB_le16(b + 4), 16);
    } else {
        // Longitude is the low 12 bits and latitude the high 12, both signed: 0xFFF001 gives
        // longitude 1 and latitude -1.
        const std::uint32_t v = MDB_le_n(b + 2, 3);
        dlon = MDB_sign_extend(v, 12);
        dlat = MDB_sign_extend(v >> 12, 12);
    }
    // The group header lies behind its nodes, at least one group unit further on. With group shift
    // 8, offset 0x340 and step byte 1, the group is 3 + 1 + 1 = 5, at offset 0x500.
    const std::int64_t group = static_cast<std::int64_t>(offset >> (nod.group_shift & 31)) + b[0] + 1;
    MDB_group_type g;
    if (int st = MDB_group_read(slot, static_cast<std::int32_t>(std::min<std::int64_t>(group, 0x7FFFFFFF)), &g)) return st;
    MDB_node_type n;
    n.id = query->id;
    n.offset = static_cast<std::uint32_t>(offset);
    // The offsets are in units of 256. Unsigned arithmetic lets a longitude wrap across the date
    // line without signed overflow.
    n.pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.lat) + (static_cast<std::uint32_t>(dlat) << 8));
    n.pos.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.lon) + (static_cast<std::uint32_t>(dlon) << 8));
    n.flags = flags;
    n.hdr_length = static_cast<std::uint8_t>(2 + posBytes);
    n.record = g.index;
    *node = n;
    // MDB_classic_links resolves far nodes and road indexes through this group, so the query has
    // to be filled before the links are read. The query's links_at is not set here.
    query->group = g;
    query->level = static_cast<std::uint8_t>(flags & 7);
    return MDB_OK;
}

// Decodes a classic link list.
int MDB_classic_links(const MDB_rte_map_type* slot, const MDB_node_query_type* query, const MDB_node_type* node,
                           int min_level, MDB_link_type* links, int room, int* count, std::uint32_t* restr_pos,
                           std::int32_t target, std::int32_t road, bool all_levels)
{
    const MDB_map_type* map = slot->map;
    const MDB_nod_info_type& nod = map->nod;
    const MDB_group_type& g = query->group;
    *count = 0;
    if ((node->flags & 0x40) == 0) {  // no link list
        // Without links the restriction list begins where the link list would have.
        if (restr_pos) *restr_pos = query->links_at;
        return MDB_OK;
    }
    NodClassicCursor_t c{map, query->links_at, "NOD classic link list"};
    // NOD flag bits 5 to 7 scale all link lengths, and bits 3 and 4 choose the extra data that
    // follows each link.
    const unsigned shift = (nod.flags >> 5) & 7;
    const unsigned extraKind = (nod.flags >> 3) & 3;
    bool first = true, wholeHeadings = false, pairOpen = false;
    std::uint8_t nibbles = 0;
    int prevRoad = -1;
    bool prevDir = false;
    std::uint32_t prevLength = 0;
    bool overflow = false;
    // The bound ends a list whose last-entry bit never comes.
    for (int guard = 0; guard < 4096; ++guard) {
        // Word layout: bits 0 to 2 level, 3 to 5 length form, 6 direction, 7 new road index, 8 to
        // 13 target, 14 far target, 15 last entry. How many bytes follow depends on these bits, so
        // the reads below must keep their order.
        const std::uint32_t w = c.get(2);
        const bool last = (w & 0x8000) != 0;
        const bool dir = (w & 0x40) != 0;
        std::uint32_t tgt = 0;
        if (w & 0x4000) {
            std::uint32_t fi = (w >> 8) & 0x3F;
            // Six bits hold far indexes up to 62; 63 means that the index is in the next byte.
            if (fi == 63) fi = c.get(1);
            if (c.st == MDB_OK) c.st = nodClassicFar(map, g, fi, &tgt);
        } else {
            const std::uint32_t lo = c.get(1);
            // A near target is a signed 14-bit distance in node ids: high bits 0x3F with low byte
            // 0xFE give -2.
            const std::int32_t rel = MDB_sign_extend((((w >> 8) & 0x3F) << 8) | lo, 14);
            tgt = static_cast<std::uint32_t>(node->id + rel);
        }
        int roadIx = prevRoad;
        // An entry without an index stays on the previous entry's road.
        if (first || (w & 0x80)) roadIx = static_cast<int>(c.get(1));
        // The first entry reads a road index in any case, so its bit 7 is free to choose the
        // heading form for the whole list: clear for a byte each, set for half a byte each.
        if (first) wholeHeadings = (w & 0x80) == 0;
        if (roadIx < 0) return MDB_BAD_DATA;
        const bool continues = !first && roadIx == prevRoad && dir == prevDir;
        // Length.
        std::uint32_t units = 0;
        bool headingBytes = false;
        // Bits 3 and 4 extend the length byte to 10 bits: 2 with byte 0x10 gives 528 units. With
        // bit 5 set, heading data follows too, and 3 in those bits is the escape to the longer
        // forms.
        if ((w & 0x20) == 0) {
            units = ((w >> 3) & 3) * 256 + c.get(1);
        } else if ((w & 0x38) != 0x38) {
            units = ((w >> 3) & 3) * 256 + c.get(1);
            headingBytes = true;
        } else {
            const std::uint32_t e = c.get(1);
            // The escape byte selects 15 bits with heading data (below 0x80), 14 bits without
            // (0x80 to 0xBF) or 22 bits with (from 0xC0). For example 0x85 followed by 2 gives 5 +
            // 2 * 64 = 133 units.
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
        // Lengths accumulate along a continued road: entries of 100 and 50 report 100 and 150.
        if (continues) len += prevLength;
        // A zero length becomes a quarter of a unit, but at least 1: with shift 4 it is 4.
        if (len == 0) len = shift <= 2 ? 1 : (std::uint64_t{1} << (shift - 2));
        std::uint8_t heading = 0;
        if (!continues) {
            if (wholeHeadings) {
                heading = static_cast<std::uint8_t>(c.get(1));
            } else {
                // Two links that start a run share one byte, low half first: 0x5A gives 0xA0, then
                // 0x50. Continuing entries in between take no half, so the open pair must outlast
                // them.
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
            // Above 31 one byte carries both values: the low 5 bits are the start heading in steps
            // of 8, the high 3 the straightness. 200 gives heading 64 and straightness (6 + 8) *
            // 16 = 224. Up to 31 it is straightness alone, and the heading has its own byte.
            if (f > 31) {
                startHeading = static_cast<std::uint8_t>(f * 8);
                straight = static_cast<std::uint8_t>((f / 32 + 8) * 16);
            } else {
                straight = static_cast<std::uint8_t>(f * 8);
                startHeading = static_cast<std::uint8_t>(c.get(1));
            }
        }
        // The extra data is read only to bring the cursor to the next entry; kind 3 states its
        // size in its low 4 bits, as 1 to 16 bytes.
        if (extraKind == 1) c.get(1);
        else if (extraKind == 2) c.get(2);
        else if (extraKind == 3) {
            const std::uint32_t x = c.get(1);
            c.skip((x & 15) + 1);
        }
        if (c.st != MDB_OK) return c.st;
        std::uint32_t roadRef = 0, rflags = 0;
        std::uint8_t speed = 7;
        if (int st = nodClassicRoad(map, g, static_cast<std::uint32_t>(roadIx), &roadRef, &rflags, &speed)) return st;
        MDB_link_type l;
        l.target = tgt;
        l.road = roadRef;
        // The factor comes to about 2.389, so a length of 100 becomes 238.
        l.length = static_cast<std::uint32_t>(std::min<std::uint64_t>((len * 256 * 40076594u) >> 32, 0xFFFFFFFEu));
        std::uint32_t f = 0;
        if (rflags & 0x08) f |= dir ? 0x1 : 0x2;
        if (dir) f |= MDB_LINK_DIRECTION;
        // The order of the road table carries meaning: with part1 = 3 and part2 = 2, roads 0 to 2
        // get the first flag and roads 3 and 4 the second.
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
        // This state is updated for links the filter drops as well, because the next entry is
        // decoded against it.
        prevRoad = roadIx;
        prevDir = dir;
        prevLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(len, 0xFFFFFFFF));
        first = false;
        const bool pass = (all_levels || static_cast<int>(w & 7) >= min_level) &&
                          (target < 0 || l.target == static_cast<std::uint32_t>(target)) &&
                          (road < 0 || l.road == static_cast<std::uint32_t>(road));
        if (pass) {
            // A replacement needs no free slot, so a run still completes when the array is full. A
            // continuation whose start was filtered out is added as a link of its own.
            if (continues && *count > 0 && links[*count - 1].road_index == l.road_index &&
                ((links[*count - 1].flags ^ l.flags) & MDB_LINK_DIRECTION) == 0) {
                links[*count - 1] = l;  // the continued entry is replaced by its continuation
            } else if (*count < room) {
                links[(*count)++] = l;
            } else {
                // Decoding goes on without room, since the end of the list is also the start of
                // the restriction list.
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

// The road reference of a group's road-table entry, without its flags and speed.
int MDB_classic_road_ref(const MDB_rte_map_type* slot, const MDB_group_type& group, std::uint32_t index, std::uint32_t* road)
{
    std::uint32_t flags = 0;
    std::uint8_t speed = 0;
    // An index outside the road table gives MDB_BAD_DATA and leaves road unwritten.
    return nodClassicRoad(slot->map, group, index, road, &flags, &speed);
}

// The next index of a node's classic restriction list.
int MDB_classic_restr_next(const MDB_rte_map_type* slot, MDB_restr_iter_type* it, MDB_restr_type* out)
{
    if (it->left == 0) return MDB_NOT_FOUND;
    const MDB_group_type& g = it->group;
    // An entry is just wide enough for an offset into the group's table plus a top bit that marks
    // the last entry, hence the limit of 128 for one byte.
    const unsigned width = g.restr_length < 128 ? 1 : g.restr_length < 32767 ? 2 : 3;
    NodClassicCursor_t c{slot->map, it->pos, "NOD classic restriction list"};
    const std::uint32_t v = c.get(width);
    if (c.st != MDB_OK) return c.st;
    // The iterator moves on before the record is decoded, so after a bad record the next call
    // continues with the following entry.
    it->pos = static_cast<std::uint32_t>(c.pos());
    const std::uint32_t top = 1u << (8 * width - 1);
    // For a 2-byte entry top is 0x8000, so 0x8012 is the last entry and refers to offset 0x12.
    it->left = (v & top) ? 0 : it->left - 1;
    return nodClassicRestr(slot->map, g, v & (top - 1), out);
}
