// MDB_RoadRefs.cpp - road-reference groups.
//
// Group: a variable-length length (bytes after it); a header of W + 1 bytes (byte 0: 2-bit
// width codes of the counts c1, c2, c3 - 1: 4 bits, 2: 8, 3: 10, 0: absent; then the base road
// index in W bytes, W by the map's road count); the counts minus 1, bit-packed least
// significant first; then c1 entries of 1 byte (offset, piece 0), c3 of 2 bytes (offset, piece)
// and c2 of 10 bits (offset in the low 8 bits, piece - 1 in the top 2).

#include "mapengine/objects/MDB_RoadRefs.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

namespace {

constexpr unsigned kWidths[4] = {0, 4, 8, 10};

std::uint32_t sectionStart(const MDB_map_type* map)
{
    return map->rgn.data_offset + map->tre.subdiv.rgn_offset + map->rgn.road_start;
}

std::uint32_t sectionEnd(const MDB_map_type* map) { return sectionStart(map) + map->rgn.road_length; }

// Byte width of road indexes by the number of entries of the NOD record table.
int indexWidth(const MDB_map_type* map, unsigned* w)
{
    const MDB_nod_info_type& nod = map->nod;
    const std::uint32_t roads = nod.record_table_step ? nod.record_table_length / nod.record_table_step : 0;
    if (roads > 16777216u) return MDB_BAD_DATA;
    *w = roads <= 256 ? 1 : roads <= 65536 ? 2 : 3;
    return MDB_OK;
}

// Reads the group that starts at pos.
int readGroup(MDB_map_type* map, std::uint32_t pos, MDB_roadref_cursor_type* c)
{
    const std::uint32_t end = sectionEnd(map);
    if (map->rgn.road_length == 0 || pos >= end) return MDB_NOT_FOUND;
    unsigned w = 1;
    if (int st = indexWidth(map, &w)) return st;
    std::uint32_t at = pos, length = 0;
    if (int st = MDB_fieldnum_at(map->rgn.file, &at, &length, "RGN road reference group: length")) return st;
    if (length == 0 || length > end - at || length < w + 1) return MDB_BAD_DATA;
    std::uint8_t h[4 + 4];
    if (int st = MDB_record_at(map->rgn.file, at, h, w + 1, "RGN road reference group")) return st;
    unsigned widths[3];
    unsigned total = 0;
    for (int k = 0; k < 3; ++k) total += widths[k] = kWidths[(h[0] >> (2 * k)) & 3];
    if (total > 32) return MDB_BAD_DATA;
    const unsigned countBytes = (total + 7) / 8;
    if (w + 1 + countBytes > length) return MDB_BAD_DATA;
    std::uint8_t b[4] = {};
    if (countBytes && MDB_record_at(map->rgn.file, at + w + 1, b, countBytes, "RGN road reference group") != MDB_OK)
        return MDB_BAD_DATA;
    const std::uint32_t packed = MDB_le_n(b, countBytes);
    unsigned shift = 0;
    for (int k = 0; k < 3; ++k) {
        c->counts[k] = widths[k] ? ((packed >> shift) & ((1u << widths[k]) - 1)) + 1 : 0;
        shift += widths[k];
    }
    c->base = MDB_le_n(h + 1, w);
    c->group_start = pos;
    c->group_end = at + length;
    c->entries = at + w + 1 + countBytes;
    c->index = 0;
    c->subdivision = map->tre.subdiv.number;
    return MDB_OK;
}

std::uint32_t groupEntries(const MDB_roadref_cursor_type& c) { return c.counts[0] + c.counts[1] + c.counts[2]; }

// Reads entry k of the current group into the cursor.
int readEntry(MDB_map_type* map, MDB_roadref_cursor_type* c, std::uint32_t k)
{
    const std::uint32_t c1 = c->counts[0], c3 = c->counts[2];
    std::uint8_t b[2] = {};
    std::uint32_t at;
    unsigned n;
    if (k < c1) {
        at = c->entries + k;
        n = 1;
    } else if (k < c1 + c3) {
        at = c->entries + c1 + 2 * (k - c1);
        n = 2;
    } else {
        const std::uint32_t bit = 10 * (k - c1 - c3);
        at = c->entries + c1 + 2 * c3 + bit / 8;
        n = 2;
        if (at + n > c->group_end) return MDB_BAD_DATA;
        if (int st = MDB_record_at(map->rgn.file, at, b, n, "RGN road reference group")) return st;
        const std::uint32_t v = (MDB_le16(b) >> (bit % 8)) & 0x3FF;
        c->road = c->base + (v & 0xFF);
        c->offset = static_cast<std::uint8_t>(v & 0xFF);
        c->piece = static_cast<std::uint8_t>((v >> 8) + 1);
        c->index = k + 1;
        return MDB_OK;
    }
    if (at + n > c->group_end) return MDB_BAD_DATA;
    if (int st = MDB_record_at(map->rgn.file, at, b, n, "RGN road reference group")) return st;
    c->road = c->base + b[0];
    c->offset = b[0];
    c->piece = n == 2 ? b[1] : 0;
    c->index = k + 1;
    return MDB_OK;
}

} // namespace

int MDB_roadref_group(MDB_map_type* map, std::uint32_t group)
{
    if (!map) return MDB_BAD_DATA;
    MDB_roadref_cursor_type c;
    std::uint32_t pos = sectionStart(map);
    for (std::uint32_t g = 0;; ++g) {
        if (int st = readGroup(map, pos, &c)) return st;
        if (g == group) break;
        c.before += groupEntries(c);
        pos = c.group_end;
    }
    c.group = group;
    map->labels.roadref = c;
    return MDB_OK;
}

int MDB_roadref_next(MDB_map_type* map)
{
    if (!map) return MDB_BAD_DATA;
    MDB_roadref_cursor_type& c = map->labels.roadref;
    if (c.subdivision != map->tre.subdiv.number) return MDB_BAD_DATA;
    if (c.index >= groupEntries(c)) {
        MDB_roadref_cursor_type next;
        if (int st = readGroup(map, c.group_end, &next)) return st;
        next.group = c.group + 1;
        next.before = c.before + groupEntries(c);
        c = next;
    }
    return readEntry(map, &c, c.index);
}

int MDB_roadref_seek(MDB_map_type* map, std::uint32_t n)
{
    if (!map) return MDB_BAD_DATA;
    if (n == 0) return MDB_NOT_FOUND;
    if (int st = MDB_roadref_group(map, 0)) return st;
    MDB_roadref_cursor_type& c = map->labels.roadref;
    while (c.before + groupEntries(c) < n) {
        MDB_roadref_cursor_type next;
        if (int st = readGroup(map, c.group_end, &next)) return st;
        next.group = c.group + 1;
        next.before = c.before + groupEntries(c);
        c = next;
    }
    return readEntry(map, &c, n - c.before - 1);
}
