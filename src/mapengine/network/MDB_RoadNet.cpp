// MDB_RoadNet.cpp - routing records, nodes and roads of the NOD node section for the object
// decoders.
//
// Record table (NOD 0x71): entry n, of (0x7B & 3) + 1 bytes every 0x79 bytes, shifted by the
// group shift, is the end of routing record n in the node section; record n - 1 ends where it
// starts. A routing record: flag word, longitude and latitude bases, base NET offset, bits per
// road entry, counts of roads, far nodes and class runs, an optional access-mask count; then
// the bit-packed road table, the far-node table (3 bytes each) and the class runs. A node
// header (at id << node shift) holds position deltas from its record's bases; its link list
// follows, an MSB-first bit stream.

#include "mapengine/network/MDB_RoadNet.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/objects/MDB_RoadRefs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kAll = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxSteps = 0x7FFF;   // node steps of one walk

// Record table entry n (the end of record n), uncached.
int tableEntry(MDB_map_type* map, std::uint32_t n, std::uint32_t* value)
{
    const MDB_nod_info_type& nod = map->nod;
    if (!MDB_nod_section_ok(nod) || nod.record_table_step == 0 || nod.record_table_length == 0) return MDB_BAD_DATA;
    const unsigned width = (nod.record_table_flags & 3) + 1;
    const std::uint64_t rel = std::uint64_t{n} * nod.record_table_step;
    if (rel + width > nod.record_table_length) return MDB_BAD_DATA;
    std::uint8_t b[4] = {};
    if (int st = MDB_nod_read(map, std::uint64_t{nod.record_table_offset} + rel, b, width)) return st;
    const std::uint64_t v = std::uint64_t{MDB_le_n(b, width)} << (nod.group_shift & 31);
    if (v > nod.node_length) return MDB_BAD_DATA;
    *value = static_cast<std::uint32_t>(v);
    return MDB_OK;
}

std::uint32_t tableCount(const MDB_nod_info_type& nod)
{
    const unsigned width = (nod.record_table_flags & 3) + 1;
    if (nod.record_table_step == 0 || nod.record_table_length < width) return 0;
    return (nod.record_table_length - width) / nod.record_table_step + 1;
}

// Most-recently-used move of entry i of a cache of rows to the front.
template <typename Row>
void toFront(Row* rows, int i, bool* stale)
{
    *stale = true;
    Row hit;
    std::memcpy(&hit, &rows[i], sizeof(Row));
    for (int k = i; k > 0; --k) std::memcpy(&rows[k], &rows[k - 1], sizeof(Row));
    std::memcpy(&rows[0], &hit, sizeof(Row));
    *stale = false;
}

// Routing records are cached as rows of nine values in the NOD part.
typedef std::int32_t RecRow_t[9];

void packRecord(const MDB_route_rec_type& r, std::int32_t* row)
{
    row[0] = r.index;
    row[1] = static_cast<std::int32_t>(r.start);
    row[2] = static_cast<std::int32_t>(r.end);
    row[3] = static_cast<std::int32_t>(r.flags | std::uint32_t{r.road_bits} << 16);
    row[4] = r.lon;
    row[5] = r.lat;
    row[6] = static_cast<std::int32_t>(r.net_base);
    row[7] = static_cast<std::int32_t>(r.roads | r.far_count << 8 | r.class_runs << 16 |
                                       static_cast<std::uint32_t>(r.access_count) << 24);
    row[8] = 0;
}

void unpackRecord(const std::int32_t* row, MDB_route_rec_type* r)
{
    r->index = row[0];
    r->start = static_cast<std::uint32_t>(row[1]);
    r->end = static_cast<std::uint32_t>(row[2]);
    r->flags = static_cast<std::uint16_t>(row[3]);
    r->road_bits = static_cast<std::uint16_t>(static_cast<std::uint32_t>(row[3]) >> 16);
    r->lon = row[4];
    r->lat = row[5];
    r->net_base = static_cast<std::uint32_t>(row[6]);
    const std::uint32_t c = static_cast<std::uint32_t>(row[7]);
    r->roads = c & 0xFF;
    r->far_count = (c >> 8) & 0xFF;
    r->class_runs = (c >> 16) & 0xFF;
    r->access_count = (c >> 24) & 0xFF;
}

// File position of a record's parts.
std::uint64_t recordPos(const MDB_map_type* map, const MDB_route_rec_type* rec)
{
    return std::uint64_t{map->nod.node_offset} + rec->start;
}
std::uint64_t roadTablePos(const MDB_map_type* map, const MDB_route_rec_type* rec)
{
    return recordPos(map, rec) + 19 + ((rec->flags & 0x800) ? 1 : 0);
}
std::uint64_t farTablePos(const MDB_map_type* map, const MDB_route_rec_type* rec)
{
    return roadTablePos(map, rec) + (std::uint64_t{rec->roads} * rec->road_bits + 7) / 8;
}

bool mostDetailed(const MDB_map_type* map) { return map->query.level == map->tre.lowest_level; }

} // namespace

int MDB_road_record_offset(MDB_map_type* map, std::int32_t index, std::uint32_t* start, std::uint32_t* end)
{
    if (!map || !start || !end || index < 0) return MDB_BAD_DATA;
    *start = 0;
    if (int st = tableEntry(map, static_cast<std::uint32_t>(index), end)) return st;
    if (index > 0)
        if (int st = tableEntry(map, static_cast<std::uint32_t>(index - 1), start)) return st;
    return *start <= *end ? MDB_OK : MDB_BAD_DATA;
}

int MDB_road_record(MDB_map_type* map, std::int32_t index, MDB_route_rec_type* rec)
{
    if (!map || !rec || index < 0) return MDB_BAD_DATA;
    MDB_nod_info_type& nod = map->nod;
    RecRow_t* rows = reinterpret_cast<RecRow_t*>(nod.record_cache);
    if (nod.record_cache_stale) {
        for (int i = 0; i < 4; ++i) rows[i][0] = -1;
        nod.record_cache_stale = false;
    }
    for (int i = 0; i < 4; ++i)
        if (rows[i][0] == index && rows[i][2] != 0) {
            unpackRecord(rows[i], rec);
            toFront(rows, i, &nod.record_cache_stale);
            return MDB_OK;
        }
    MDB_route_rec_type r;
    r.index = index;
    if (int st = MDB_road_record_offset(map, index, &r.start, &r.end)) return st;
    if (r.end - r.start < 19) return MDB_BAD_DATA;
    std::uint8_t b[20] = {};
    const std::uint32_t n = std::min<std::uint32_t>(20, r.end - r.start);
    if (int st = MDB_nod_read(map, std::uint64_t{nod.node_offset} + r.start, b, n)) return st;
    r.flags = MDB_le16(b);
    r.lon = static_cast<std::int32_t>(MDB_le32(b + 2));
    r.lat = static_cast<std::int32_t>(MDB_le32(b + 6));
    r.net_base = MDB_le32(b + 10);
    r.road_bits = MDB_le16(b + 14);
    r.roads = b[16];
    r.far_count = b[17];
    r.class_runs = b[18];
    if (r.flags & 0x800) {
        if (n < 20) return MDB_BAD_DATA;
        r.access_count = b[19];
    }
    // The record's parts must lie inside it.
    const std::uint64_t parts = 19 + ((r.flags & 0x800) ? 1 : 0) + (std::uint64_t{r.roads} * r.road_bits + 7) / 8 +
                                3u * r.far_count + std::uint64_t{r.class_runs} * nod.class_run_size;
    if (parts > r.end - r.start) return MDB_BAD_DATA;
    if (r.class_runs && nod.class_run_size < 2) return MDB_BAD_DATA;
    for (int i = 3; i > 0; --i) std::memcpy(rows[i], rows[i - 1], sizeof(RecRow_t));
    packRecord(r, rows[0]);
    *rec = r;
    return MDB_OK;
}

int MDB_road_record_index(MDB_map_type* map, std::uint32_t offset, std::int32_t* index)
{
    if (!map || !index) return MDB_BAD_DATA;
    *index = -1;
    MDB_nod_info_type& nod = map->nod;
    // Rows of (start, end, index + 1, unused); index + 1 of 0 is empty.
    typedef std::uint32_t IdxRow_t[4];
    IdxRow_t* rows = reinterpret_cast<IdxRow_t*>(nod.index_cache);
    if (nod.index_cache_stale) {
        std::memset(nod.index_cache, 0, sizeof nod.index_cache);
        nod.index_cache_stale = false;
    }
    for (int i = 0; i < 4; ++i)
        if (rows[i][2] != 0 && offset >= rows[i][0] && offset < rows[i][1]) {
            *index = static_cast<std::int32_t>(rows[i][2] - 1);
            toFront(rows, i, &nod.index_cache_stale);
            return MDB_OK;
        }
    if (!MDB_nod_section_ok(nod)) return MDB_BAD_DATA;
    const std::uint32_t count = tableCount(nod);
    std::uint32_t lo = 0, hi = count;  // the first record whose end is past the offset
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        std::uint32_t end = 0;
        if (int st = tableEntry(map, mid, &end)) return st;
        if (end <= offset) lo = mid + 1;
        else hi = mid;
    }
    if (lo >= count) return MDB_NOT_FOUND;
    std::uint32_t start = 0, end = 0;
    if (int st = MDB_road_record_offset(map, static_cast<std::int32_t>(lo), &start, &end)) return st;
    if (offset < start || offset >= end) return MDB_NOT_FOUND;
    for (int i = 3; i > 0; --i) std::memcpy(rows[i], rows[i - 1], sizeof(IdxRow_t));
    rows[0][0] = start;
    rows[0][1] = end;
    rows[0][2] = lo + 1;
    rows[0][3] = 0;
    *index = static_cast<std::int32_t>(lo);
    return MDB_OK;
}

int MDB_road_class(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t link, std::uint8_t* cls,
                   std::uint8_t* first, std::uint8_t* last)
{
    if (!map || !rec || !cls) return MDB_BAD_DATA;
    if (link >= rec->roads || rec->class_runs == 0) return MDB_BAD_DATA;
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t runs = farTablePos(map, rec) + 3u * rec->far_count;
    // The two bytes at the start of run i: from the table read at once when it is small enough
    // and lies inside the file, else read by themselves (a table cut short then fails at the
    // run the halving reaches, as it always did).
    std::uint8_t table[2048];
    const std::uint64_t span = std::uint64_t{rec->class_runs - 1u} * nod.class_run_size + 2;
    const bool whole = span <= sizeof table && MDB_file_is_open(nod.file) && runs + span <= nod.file->size &&
                       MDB_nod_read(map, runs, table, static_cast<std::uint32_t>(span)) == MDB_OK;
    const auto run = [&](std::uint32_t i, std::uint8_t* b) {
        const std::uint64_t at = std::uint64_t{i} * nod.class_run_size;
        if (!whole) return MDB_nod_read(map, runs + at, b, 2);
        std::memcpy(b, table + at, 2);
        return static_cast<int>(MDB_OK);
    };
    // The last run whose first road is at or before the link.
    std::uint32_t lo = 0, hi = rec->class_runs;
    std::uint8_t b[2];
    while (hi - lo > 1) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (int st = run(mid, b)) return st;
        if (b[1] <= link) lo = mid;
        else hi = mid;
    }
    if (int st = run(lo, b)) return st;
    if (b[1] > link) return MDB_BAD_DATA;
    *cls = b[0] & 0x3F;
    if (first) *first = b[1];
    if (last) {
        std::uint8_t n[2] = {0, 0};
        if (lo + 1 < rec->class_runs) {
            if (int st = run(lo + 1, n)) return st;
            *last = static_cast<std::uint8_t>(n[1] > 0 ? n[1] - 1 : 0);
        } else {
            *last = static_cast<std::uint8_t>(rec->roads - 1);
        }
    }
    return MDB_OK;
}

int MDB_road_entry(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t link, MDB_road_entry_parts parts,
                   std::uint8_t options, MDB_road_entry_type* entry)
{
    if (!map || !rec || !entry) return MDB_BAD_DATA;
    *entry = MDB_road_entry_type();
    const unsigned e = ((rec->flags >> 2) & 0x1F) + 8;
    const unsigned u = (rec->flags >> 7) & 0xF;
    const std::uint32_t g = rec->road_bits;
    if (link >= rec->roads || u >= e || g > MDB_ROAD_ENTRY_MAX_BITS || g < 12) return MDB_BAD_DATA;
    const std::uint64_t bit = std::uint64_t{link} * g;
    const std::uint32_t skip = static_cast<std::uint32_t>(bit & 7);
    const std::uint32_t bytes = (skip + g + 7) / 8;
    const std::uint64_t at = roadTablePos(map, rec) + bit / 8;
    MDB_bits_type bits;
    if (int st = MDB_bits_open_range(&bits, map->nod.file, at, bytes, MDB_bit_order::msb_first, "NOD road entry"))
        return st;
    // The entry's fields stay inside its bits; the stream may hold a few more of the next one.
    const auto inside = [&]() {
        return MDB_bits_used(&bits) <= skip + g ? MDB_OK : MDB_fail("NOD road entry: width", at);
    };
    std::uint32_t h = 0, v = 0;
    if (skip)
        if (int st = MDB_bits_skip(&bits, skip)) return st;
    if (int st = MDB_bits_get_msb(&bits, &h, 12)) return st;
    entry->flags = (h & 0xFF) | ((h >> 8) & 0xF) << 16;
    if (h & 0x100) {
        // A road offset relative to the record's base, then the first node's distance back
        // from the record.
        if (int st = MDB_bits_get_msb(&bits, &v, e - u)) return st;
        entry->net_road = static_cast<std::int32_t>((v + rec->net_base) & 0x7FFFFFFF);
        if (parts != MDB_ENTRY_ROAD) {
            std::uint32_t off = 0;
            if (u)
                if (int st = MDB_bits_get_msb(&bits, &off, u)) return st;
            if (off <= rec->start)
                entry->first_node = static_cast<std::int32_t>((rec->start - off) >> (map->nod.node_shift & 31));
            else if (parts == MDB_ENTRY_NODE)
                return MDB_BAD_DATA;
        }
    } else {
        if (int st = MDB_bits_get_msb(&bits, &v, e)) return st;
        entry->net_road = static_cast<std::int32_t>(v & 0x7FFFFFFF);
    }
    if (parts == MDB_ENTRY_ROAD || parts == MDB_ENTRY_NODE) return inside();
    // The access-mask index (1-based, 0 for none); in maps with alternative classes two 3-bit
    // classes follow it; else the speed code and its unit, then one bit for each option flag
    // the record announces.
    if (rec->flags & 0x800)
        if (int st = MDB_bits_get_msb(&bits, &entry->access_index,
                                      static_cast<unsigned>(MDB_bit_length(rec->access_count))))
            return st;
    if (parts == MDB_ENTRY_ALT_CLASSES) {
        std::uint32_t a = 0, c = 0;
        if (int st = MDB_bits_get_msb(&bits, &a, 3)) return st;
        if (int st = MDB_bits_get_msb(&bits, &c, 3)) return st;
        entry->alt_classes[0] = static_cast<std::uint8_t>(a);
        entry->alt_classes[1] = static_cast<std::uint8_t>(c);
        return inside();
    }
    std::uint32_t code = 7, miles = 0;
    switch ((rec->flags >> 13) & 3) {
    case 1:
    case 2:
        if (int st = MDB_bits_get_msb(&bits, &code, 3)) return st;
        miles = ((rec->flags >> 13) & 3) == 2;
        break;
    case 3:
        if (int st = MDB_bits_get_msb(&bits, &v, 4)) return st;
        code = v & 7;
        miles = (v >> 3) & 1;
        break;
    default:
        break;
    }
    entry->flags |= code << 8 | miles << 11;
    unsigned n = 0;
    for (int k = 0; k < 3; ++k) n += (options >> k) & 1;
    std::uint32_t group = 0;
    if (n)
        if (int st = MDB_bits_get_msb(&bits, &group, n)) return st;
    for (int k = 0; k < 3; ++k)
        if (options & (1u << k)) {
            entry->flags |= (group & 1) << (12 + k);
            group >>= 1;
        }
    return inside();
}

int MDB_link_entry(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t link, bool want_node,
                   MDB_road_entry_type* entry)
{
    return MDB_road_entry(map, rec, link, want_node ? MDB_ENTRY_NODE : MDB_ENTRY_ROAD, 0, entry);
}

int MDB_node_link_entry(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t i, std::uint32_t* id)
{
    if (!map || !rec || !id) return MDB_BAD_DATA;
    if (i >= rec->far_count) return MDB_BAD_DATA;
    std::uint8_t b[3];
    if (int st = MDB_nod_read(map, farTablePos(map, rec) + 3u * i, b, 3)) return st;
    *id = MDB_le24(b);
    return MDB_OK;
}

int MDB_node_header(MDB_map_type* map, const MDB_route_rec_type* rec, MDB_node_type* node)
{
    if (!map || !rec || !node || node->id < 0) return MDB_BAD_DATA;
    const MDB_nod_info_type& nod = map->nod;
    if (!MDB_nod_section_ok(nod)) return MDB_BAD_DATA;
    const std::uint64_t offset = std::uint64_t(static_cast<std::uint32_t>(node->id)) << (nod.node_shift & 31);
    if (offset >= nod.node_length) return MDB_BAD_DATA;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(8, nod.node_length - offset));
    MDB_bits_type bits;
    if (int st = MDB_bits_open_range(&bits, nod.file, nod.node_offset + offset, n, MDB_bit_order::msb_first,
                                     "NOD node header"))
        return st;
    static const std::uint8_t kWidths[7][2] = {{12, 12}, {8, 16}, {16, 8}, {16, 16}, {12, 20}, {20, 12}, {20, 20}};
    std::uint32_t codeBits = 0;
    if (int st = MDB_bits_get_msb(&bits, &codeBits, 8)) return st;
    const auto code = static_cast<std::uint8_t>(codeBits);
    if ((code & 7) == 7) return MDB_BAD_DATA;
    const unsigned wl = kWidths[code & 7][0], wa = kWidths[code & 7][1];
    const unsigned c = std::min(24u + ((nod.flags >> 10) & 7), 31u);
    const bool extra = (code & 8) && c < 28;
    const std::uint32_t hdr = (wl + wa) / 8 + 1 + ((code & 8) ? 1 : 0);
    if (hdr > n) return MDB_fail("NOD node header: length", nod.node_offset + offset);
    std::uint32_t dl = 0, da = 0, xl = 0, xa = 0;
    if (int st = MDB_bits_get_msb(&bits, &dl, wl)) return st;
    if (int st = MDB_bits_get_msb(&bits, &da, wa)) return st;
    if (extra) {
        if (int st = MDB_bits_get_msb(&bits, &xl, 28 - c)) return st;
        if (int st = MDB_bits_get_msb(&bits, &xa, 28 - c)) return st;
    }
    const std::uint32_t lon = (static_cast<std::uint32_t>(MDB_sign_extend(dl, wl)) << (32 - c)) | (xl << 4);
    const std::uint32_t lat = (static_cast<std::uint32_t>(MDB_sign_extend(da, wa)) << (32 - c)) | (xa << 4);
    node->offset = static_cast<std::uint32_t>(offset);
    node->pos.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(rec->lon) + lon);
    node->pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(rec->lat) + lat);
    node->flags = code & 0x78;
    node->hdr_length = static_cast<std::uint8_t>(hdr);
    node->record = rec->index;
    return MDB_OK;
}

int MDB_node_record(MDB_map_type* map, MDB_node_type* node)
{
    if (!map || !node || node->id < 0) return MDB_BAD_DATA;
    MDB_nod_info_type& nod = map->nod;
    MDB_node_cache_type& cache = map->labels.nodes;
    if (cache.stale) {
        for (auto& row : cache.entry) row[0] = -1;
        cache.stale = false;
    }
    for (int i = 0; i < 4; ++i)
        if (cache.entry[i][0] == node->id) {
            const std::int32_t* row = cache.entry[i];
            node->offset = static_cast<std::uint32_t>(row[1]);
            node->pos = {row[2], row[3]};
            node->flags = static_cast<std::uint8_t>(row[4]);
            node->hdr_length = static_cast<std::uint8_t>(row[4] >> 8);
            node->record = row[5];
            toFront(cache.entry, i, &cache.stale);
            return MDB_OK;
        }
    if (!MDB_nod_section_ok(nod)) return MDB_BAD_DATA;
    const std::uint64_t offset = std::uint64_t(static_cast<std::uint32_t>(node->id)) << (nod.node_shift & 31);
    if (offset >= nod.node_length) return MDB_BAD_DATA;
    std::int32_t recIndex = -1;
    const int found = MDB_road_record_index(map, static_cast<std::uint32_t>(offset), &recIndex);
    if (found == MDB_NOT_FOUND) return MDB_BAD_DATA;
    if (found) return found;
    MDB_route_rec_type rec;
    if (int st = MDB_road_record(map, recIndex, &rec)) return st;
    if (int st = MDB_node_header(map, &rec, node)) return st;
    node->record = recIndex;
    for (int i = 3; i > 0; --i) std::memcpy(cache.entry[i], cache.entry[i - 1], sizeof cache.entry[0]);
    std::int32_t* row = cache.entry[0];
    row[0] = node->id;
    row[1] = static_cast<std::int32_t>(node->offset);
    row[2] = node->pos.lat;
    row[3] = node->pos.lon;
    row[4] = node->flags | node->hdr_length << 8;
    row[5] = recIndex;
    return MDB_OK;
}

int MDB_link_find(MDB_map_type* map, const MDB_node_type* node, std::int32_t road_index, std::int32_t net_road,
                  std::int32_t* target, std::int32_t* found_road)
{
    if (!map || !node || !target) return MDB_BAD_DATA;
    *target = -1;
    if (found_road) *found_road = -1;
    MDB_route_rec_type rec;
    if (int st = MDB_road_record(map, node->record, &rec)) return st;
    MDB_link_list_type list;
    std::uint64_t start = 0;
    if (int st = MDB_link_list_open(map, node, &list, &start)) return st;
    std::int32_t prevRoad = -1;
    // NET offsets of the record's roads, decoded when first compared.
    std::int32_t netOf[256];
    std::fill(netOf, netOf + 256, -2);
    const auto roadMatches = [&](std::int32_t r, bool* match) -> int {
        if (road_index >= 0) {
            *match = r == road_index;
            return MDB_OK;
        }
        if (r < 0 || r >= rec.roads) return MDB_BAD_DATA;
        if (netOf[r] == -2) {
            MDB_road_entry_type e;
            if (int st = MDB_link_entry(map, &rec, static_cast<std::uint32_t>(r), false, &e)) return st;
            netOf[r] = e.net_road;
        }
        *match = netOf[r] == net_road;
        return MDB_OK;
    };
    // A list ends with its flagged entry; every entry takes at least 4 bits of the bytes read.
    for (;;) {
        MDB_link_item_type item;
        if (int st = MDB_link_list_head(&list, &item)) return st;
        // Kind-1 entries of a compact list come first.
        if (!list.full && item.code <= 2) return MDB_NOT_FOUND;
        if (int st = MDB_link_list_items(&list, &item)) return st;
        const std::int32_t road = item.has_road ? item.road : prevRoad;
        std::int32_t to = -1;
        if (item.has_target) {
            if (item.far_index != 0xFFFFFFFFu) {
                std::uint32_t id = 0;
                if (int st = MDB_node_link_entry(map, &rec, item.far_index, &id)) return st;
                to = static_cast<std::int32_t>(id);
            } else {
                to = static_cast<std::int32_t>(item.target_id);
            }
        }
        if (item.has_target && item.kind == 1 && !list.forward_seen) {
            bool match = false;
            if (int st = roadMatches(road, &match)) return st;
            if (match) {
                *target = to;
                if (found_road) *found_road = road;
                return MDB_OK;
            }
            list.forward_seen = true;
        }
        if (item.has_heading || item.has_target) {
            prevRoad = road;
            list.prev_kind = item.kind;
        }
        if (item.flag & 0x80) return MDB_NOT_FOUND;
    }
}

int MDB_road_stream(MDB_map_type* map, std::uint64_t position, MDB_bits_type* rd, const char* what)
{
    const MDB_net_section_type& roads = map->net.roads;
    if (int st = MDB_section_open(&rd->sec, map->net.file, roads.offset, roads.length, what)) return st;
    rd->sec.position = position;
    return MDB_bits_open(rd, rd->sec, MDB_bit_order::backward, what);
}

int MDB_road_read(MDB_map_type* map, std::int32_t record, std::uint8_t link, MDB_road_rec_type* road)
{
    if (!map || !road) return MDB_BAD_DATA;
    *road = MDB_road_rec_type();
    const MDB_tre_info_type& tre = map->tre;
    road->resolution = static_cast<std::uint8_t>(tre.coord_bits[tre.lowest_level < MDB_LEVELS ? tre.lowest_level : 0] +
                                                 (mostDetailed(map) ? tre.subdiv.ext_bits : 0));
    if (int st = MDB_road_record(map, record, &road->record)) return st;
    std::uint8_t cls = 0;
    if (int st = MDB_road_class(map, &road->record, link, &cls, nullptr, nullptr)) return st;
    road->line_type = cls & 0x3F;
    road->link = link;
    if (!MDB_criteria_check(map->query.criteria, road->line_type, 0)) return MDB_NOT_FOUND;
    MDB_road_entry_type entry;
    if (int st = MDB_link_entry(map, &road->record, link, true, &entry)) return st;
    road->flags = entry.flags;
    road->one_piece = (entry.flags >> 17) & 1;
    road->first_shape = (entry.flags >> 18) & 1;
    road->upper = (entry.flags >> 19) & 1;
    road->net_road = entry.net_road;
    const MDB_net_section_type& sec = map->net.roads;
    const std::uint64_t rel = std::uint64_t(static_cast<std::uint32_t>(entry.net_road)) << (sec.shift & 31);
    if (rel >= sec.length || std::uint64_t{sec.offset} + rel == 0) return MDB_BAD_DATA;
    road->geometry = static_cast<std::uint32_t>(sec.offset + rel - 1);
    if (entry.first_node < 0) return MDB_BAD_DATA;
    road->node.id = entry.first_node;
    // The walk's bound: the road's own node steps, else the node section's room for nodes.
    const MDB_nod_info_type& nod = map->nod;
    std::uint64_t room = nod.node_length ? 2 * ((std::uint64_t{nod.node_length} >> (nod.node_shift & 31)) + 1) : kMaxSteps;
    MDB_ulnk_hdr_type net;
    if (MDB_road_get(map, entry.net_road, &net) == MDB_OK && (net.node_flags & 1) && net.steps) room = net.steps;
    road->max_steps = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, kMaxSteps));
    return MDB_node_record(map, &road->node);
}

int MDB_road_next_piece(MDB_map_type* map, MDB_road_rec_type* road)
{
    if (!map || !road || road->node.id < 0) return MDB_BAD_DATA;
    if (road->steps >= road->max_steps) return MDB_BAD_DATA;
    const std::int32_t index = road->node.record == road->record.index ? road->link : -1;
    std::int32_t target = -1;
    if (int st = MDB_link_find(map, &road->node, index, road->net_road, &target)) return st;
    MDB_node_type next;
    next.id = target;
    if (int st = MDB_node_record(map, &next)) return st;
    road->node = next;
    ++road->steps;
    return MDB_OK;
}

int MDB_road_level_counts(MDB_bits_type* rd, std::uint16_t* counts, std::uint32_t* top_bit, std::uint32_t* pieces,
                          std::uint32_t* width)
{
    if (!rd || !pieces) return MDB_BAD_DATA;
    std::uint32_t h = 0, n = 0;
    if (int st = MDB_bits_get_back(rd, &h, 4)) return st;
    n = ((h >> 2) & 3) + 2;
    if (n == 5)
        if (int st = MDB_bits_get_back(rd, &n, 8)) return st;
    const std::uint32_t d = (h & 3) * 2 + 4;
    *pieces = n;
    if (width) *width = d;
    if (top_bit) *top_bit = d - 1;
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
        std::uint32_t w = 0;
        if (int st = MDB_bits_get_back(rd, &w, d)) return st;
        if (counts) counts[k] = static_cast<std::uint16_t>(w);
    }
    return MDB_OK;
}

namespace {

// One block: returns its flag bits (the low two bits of its value).
int skipOne(MDB_bits_type* rd, std::uint32_t* flags)
{
    if (int st = MDB_bits_align_back(rd)) return st;
    std::uint32_t length = 0, value = 0, width = 0;
    if (int st = MDB_bits_fieldcode_back(rd, &length, &value, &width)) return st;
    std::uint8_t scratch[64];
    while (length > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(length, sizeof scratch);
        if (int st = MDB_bits_read_back(rd, scratch, n)) return st;
        length -= n;
    }
    if (flags) *flags = value & 3;
    return MDB_OK;
}

// The decoding of one shape block of the most detailed level (see MDB_road_shape).
struct ShapeBlock_t {
    MDB_map_type* map;
    MDB_road_rec_type* road;
    MDB_bits_type* rd;
    std::uint32_t nodes;
    bool next_shape;
    MDB_line_type* line;
    MDB_huff_table_type& table;
    bool parsed = false;  // the geometry table was parsed for this block and is dropped after it
    unsigned shift = 0;
    bool flags = false;
    std::uint32_t blockStart = 0;
    bool P = false, B = false, R = false;
    int sign[2] = {0, 0};
    std::uint64_t total = 0;
    MDB_bits_mark_type before{};
    std::size_t firstPoint = 0;
    MDB_box_type box{};
    struct Pair_t {
        std::int32_t lon, lat;
        bool node;
    };
    std::vector<Pair_t> backRun;
    std::uint32_t count = 0;
    MDB_position_type prev{};
    bool backwards = false;
    int status = MDB_OK;  // a failed step to the next node: the points so far are kept

    ShapeBlock_t(MDB_map_type* m, MDB_road_rec_type* r, MDB_bits_type* bits, std::uint32_t n, bool next,
                 MDB_line_type* l, std::uint32_t detail)
        : map(m), road(r), rd(bits), nodes(n), next_shape(next), line(l), table(m->nod.geometry_table),
          shift(32 - r->resolution), flags((detail & MDB_DETAIL_FLAG_BITS) && mostDetailed(m)),
          firstPoint(l->shape.points.size()),
          box{r->node.pos.lat, r->node.pos.lon, r->node.pos.lat, r->node.pos.lon}
    {
    }
    ~ShapeBlock_t()
    {
        if (parsed) table = MDB_huff_table_type();
    }
    ShapeBlock_t(const ShapeBlock_t&) = delete;
    ShapeBlock_t& operator=(const ShapeBlock_t&) = delete;

    bool bitsLeft() { return MDB_bits_used_back(rd, before) < total; }
    std::uint32_t toOffset(std::int32_t v) const { return static_cast<std::uint32_t>(v) << shift; }

    void push(MDB_position_type p, bool nodeBit)
    {
        MDB_box_extend(&box, p.lat, p.lon);
        if (flags) p.lat = nodeBit ? (p.lat | 1) : (p.lat & ~1);
        line->shape.points.push_back(p);
    }

    // The block's field code and head. The head's data byte; then the whole bytes still in the
    // reader's word go back to the stream, so the word holds just the bits of the head left under
    // its flags.
    int readHead()
    {
        if (int st = MDB_bits_align_back(rd)) return st;
        // Where the block starts, for a look at the next one (a reader reopened there: copies of
        // a reader share the file's buffer).
        blockStart = MDB_bits_byte_position_back(rd);
        std::uint32_t length = 0, value = 0, width = 0;
        if (int st = MDB_bits_fieldcode_back(rd, &length, &value, &width)) return st;
        if (length < 1) return MDB_BAD_DATA;  // fewer bits than the block's head
        if (int st = MDB_huff_geometry_table(map, &parsed)) return st;
        std::uint32_t byte = 0;
        if (int st = MDB_bits_get_back(rd, &byte, 8)) return st;
        const std::uint32_t xbits = width + 8;
        const std::uint32_t x = value << 8 | byte;
        std::uint32_t used = 0;
        const auto head = [&]() { return (x >> (xbits - ++used)) & 1u; };
        P = head();
        B = head();
        R = head();
        for (int axis = 0; axis < 2; ++axis)
            if (head()) sign[axis] = head() ? -1 : 1;
        const std::uint32_t k = xbits - used;  // 3 to 13 bits
        if (int st = MDB_bits_unread_back(rd, x, k)) return st;
        total = width + 8ull * length - used;
        before = MDB_bits_mark(rd);
        return MDB_OK;
    }

    int readValue(int axis, std::int32_t* out)
    {
        std::uint32_t v = 0;
        if (int st = MDB_huff_read_symbol_back(&table, rd, &v)) return st;
        std::int32_t d = static_cast<std::int32_t>(v);
        if (sign[axis] < 0) d = -d;
        if (sign[axis] == 0 && v != 0) {
            std::uint32_t b = 0;
            if (int st = MDB_bits_get_back(rd, &b, 1)) return st;
            if (b) d = -d;
        }
        *out = d;
        return MDB_OK;
    }

    // The runs of points, each ended by the next node of the piece.
    int decode()
    {
        if (!B) push(road->node.pos, true);
        prev = road->node.pos;
        backwards = B;
        // Every point takes at least two bits, so the block's bits bound both loops.
        while (bitsLeft()) {
            std::uint32_t runCount = 0;
            if (!R) {
                if (int st = MDB_huff_read_symbol_back(&table, rd, &runCount)) return st;
                if (runCount == 0) break;
            }
            bool stop = false;
            if (int st = readRun(runCount, &stop)) return st;
            if (backwards) {
                closeBackRun();
                if (stop) break;
                continue;
            }
            if (stop || count >= nodes) break;
            bool more = false;
            if (int st = stepNode(&more)) return st;
            if (!more) break;
        }
        return MDB_OK;
    }

    // One run's points; *stop when the block's bits or its end mark end the walk.
    int readRun(std::uint32_t runCount, bool* stop)
    {
        for (std::uint32_t i = 0;; ++i) {
            if (!bitsLeft()) {
                *stop = true;
                return MDB_OK;
            }
            Pair_t pr{0, 0, false};
            if (int st = readValue(0, &pr.lon)) return st;
            if (int st = readValue(1, &pr.lat)) return st;
            if (P) {
                std::uint32_t b = 0;
                if (int st = MDB_bits_get_back(rd, &b, 1)) return st;
                pr.node = b != 0;
            }
            if (pr.lon == 0 && pr.lat == 0 && !pr.node && !backwards) {
                *stop = true;
                return MDB_OK;
            }
            if (backwards) {
                backRun.push_back(pr);
            } else {
                prev.lat &= ~1;
                prev.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(prev.lon) + toOffset(pr.lon));
                prev.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(prev.lat) + toOffset(pr.lat));
                push(prev, pr.node);
            }
            if (R) {
                std::uint32_t b = 0;
                if (int st = MDB_bits_get_back(rd, &b, 1)) return st;
                if (b) return MDB_OK;
            } else if (i + 1 == runCount) {
                return MDB_OK;
            }
        }
    }

    // From the node back towards the run's start: each point is the following point minus its
    // pair.
    void closeBackRun()
    {
        std::vector<MDB_position_type> rebuilt(backRun.size());
        MDB_position_type p = road->node.pos;
        for (std::size_t j = backRun.size(); j-- > 0;) {
            p.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) - toOffset(backRun[j].lon));
            p.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lat) - toOffset(backRun[j].lat));
            rebuilt[j] = p;
        }
        for (std::size_t j = 0; j < rebuilt.size(); ++j) push(rebuilt[j], backRun[j].node);
        push(road->node.pos, true);
        prev = road->node.pos;
        backwards = false;
    }

    // Onto the node that ends the run, which is pushed unless the next block does; *more is
    // false when the walk ends there.
    int stepNode(bool* more)
    {
        *more = false;
        const int st = MDB_road_next_piece(map, road);
        if (st == MDB_NOT_FOUND) return MDB_OK;
        if (st) {
            status = st;
            return MDB_OK;
        }
        ++count;
        if (count >= nodes && next_shape) {
            bool nextPushes = false;
            if (int e = nextBlockBackwards(&nextPushes)) return e;
            if (nextPushes) return MDB_OK;
        }
        push(road->node.pos, true);
        prev = road->node.pos;
        *more = count < nodes;
        return MDB_OK;
    }

    // The next block's flag B: that piece's first run ends at this node, which it pushes.
    int nextBlockBackwards(bool* backwardsNext)
    {
        MDB_bits_type peek;
        std::uint32_t l2 = 0, v2 = 0, w2 = 0;
        if (int e = MDB_road_stream(map, blockStart, &peek, "road walk block")) return e;
        if (int e = skipOne(&peek, nullptr)) return e;
        if (int e = MDB_bits_align_back(&peek)) return e;
        if (int e = MDB_bits_fieldcode_back(&peek, &l2, &v2, &w2)) return e;
        *backwardsNext = (v2 >> (w2 - 2)) & 1;
        if (*backwardsNext) return MDB_OK;
        // The look moved the file's buffer: our reader takes its bytes afresh.
        return MDB_bits_reload(rd);
    }

    int finish(bool last)
    {
        auto& points = line->shape.points;
        if (flags && points.size() > firstPoint) {
            points[firstPoint].lat &= ~1;
            if (last) points.back().lat &= ~1;
        }
        MDB_shape_set_box(&line->shape, box);
        return status;
    }
};

} // namespace

int MDB_road_skip_block(MDB_bits_type* rd)
{
    if (!rd) return MDB_BAD_DATA;
    return skipOne(rd, nullptr);
}

int MDB_road_skip_blocks(MDB_bits_type* rd)
{
    if (!rd) return MDB_BAD_DATA;
    // Every block takes at least one byte, so the reader's end stops a run without its last.
    for (;;) {
        std::uint32_t flags = 0;
        if (int st = skipOne(rd, &flags)) return st;
        if (flags & 1) return MDB_OK;
        if (flags & 2) return MDB_NOT_FOUND;
    }
}

int MDB_road_nodes(MDB_map_type* map, MDB_road_rec_type* road, std::uint32_t nodes, MDB_line_type* line, bool last,
                   std::uint32_t detail)
{
    if (!map || !road || !line) return MDB_BAD_DATA;
    const std::uint32_t limit = detail & 0x7FFF;
    const bool flags = (detail & MDB_DETAIL_FLAG_BITS) && mostDetailed(map);
    MDB_box_type box{road->node.pos.lat, road->node.pos.lon, road->node.pos.lat, road->node.pos.lon};
    auto& points = line->shape.points;
    int status = MDB_OK;
    for (std::uint32_t i = 0;; ++i) {
        if (i >= limit) break;
        MDB_box_extend(&box, road->node.pos.lat, road->node.pos.lon);
        MDB_position_type p = road->node.pos;
        if (flags) p.lat = i > 0 ? (p.lat | 1) : (p.lat & ~1);
        points.push_back(p);
        if (i == nodes) break;
        const int st = MDB_road_next_piece(map, road);
        if (st == MDB_NOT_FOUND) break;
        if (st != MDB_OK) {
            status = st;
            break;
        }
    }
    if (flags && last && !points.empty()) points.back().lat &= ~1;
    MDB_shape_set_box(&line->shape, box);
    return status;
}


// A shape block of the most detailed level. Its first byte of data is put below the field
// code's value; the bits of that word from the top are the block's flags P (node bit after each
// point), B (first run given backwards) and R (runs end with a flag bit), then the two sign
// schemes; the word's bits left below them are the first bits of the point data, so they go
// back in front of the reader.
//
// Our routing records carry no mark of a node without shape after it: every routing node of a
// shape piece is taken to be followed by a run (a piece whose nodes have no shape between them
// is stored straight instead), so the decoder never steps over nodes between runs.
int MDB_road_shape(MDB_map_type* map, MDB_road_rec_type* road, MDB_bits_type* rd, std::uint32_t nodes,
                   bool next_shape, MDB_line_type* line, bool last, std::uint32_t detail)
{
    if (!map || !road || !rd || !line) return MDB_BAD_DATA;
    if (road->resolution == 0 || road->resolution > 32) return MDB_BAD_DATA;
    ShapeBlock_t block(map, road, rd, nodes, next_shape, line, detail);
    if (int st = block.readHead()) return st;
    if (int st = block.decode()) return st;
    return block.finish(last);
}

int MDB_road_line_geometry(MDB_map_type* map, MDB_road_rec_type* road, std::uint32_t piece, MDB_line_type* line,
                           std::uint32_t detail)
{
    if (!map || !road || !line) return MDB_BAD_DATA;
    std::vector<std::uint8_t>& work = map->net.work;
    if (work.size() < 510) work.resize(510);
    std::uint16_t* counts = reinterpret_cast<std::uint16_t*>(work.data());
    if (!MDB_file_is_open(map->net.file)) return MDB_BAD_DATA;
    MDB_bits_type rd;
    if (int st = MDB_road_stream(map, road->geometry, &rd, "road geometry")) return st;
    if (road->one_piece && !road->upper) {
        if (piece != 0) return MDB_NOT_FOUND;
        if (road->first_shape) return MDB_road_shape(map, road, &rd, kAll, false, line, true, detail);
        return MDB_road_nodes(map, road, kAll, line, true, detail);
    }
    std::uint32_t blockLength = 0;
    if (int st = MDB_bits_varnum_back(&rd, &blockLength)) return st;
    std::uint32_t n = 1, d = 4;
    if (!road->one_piece)
        if (int st = MDB_road_level_counts(&rd, counts, nullptr, &n, &d)) return st;
    if (n == 0) return MDB_NOT_FOUND;
    if (piece >= n) return MDB_NOT_FOUND;
    const std::uint32_t top = 1u << (d - 1);
    const std::uint32_t mask = top - 1;
    const auto shaped = [&](std::uint32_t i) { return i == 0 ? road->first_shape != 0 : (counts[i - 1] & top) != 0; };
    if (mostDetailed(map)) {
        // Over the shape blocks of the pieces before this one.
        std::uint32_t steps = 0;
        for (std::uint32_t i = 0; i < piece; ++i) {
            if (shaped(i))
                if (int st = MDB_road_skip_block(&rd)) return st;
            steps += counts[i] & mask;
        }
        for (std::uint32_t s = 0; s < steps; ++s) {
            const int st = MDB_road_next_piece(map, road);
            if (st == MDB_NOT_FOUND) return MDB_BAD_DATA;  // the piece list names more nodes than the road has
            if (st) return st;
        }
        const bool last = piece == n - 1;
        const std::uint32_t nodes = last ? kAll : (counts[piece] & mask);
        if (shaped(piece))
            return MDB_road_shape(map, road, &rd, nodes, !last && (counts[piece] & top) != 0, line, last, detail);
        return MDB_road_nodes(map, road, nodes, line, last, detail);
    }
    if (!road->upper) return MDB_NOT_FOUND;
    // Over the shape blocks of the most detailed level, the runs of the levels below the
    // current one, and the blocks of the pieces before this one.
    for (std::uint32_t i = 0; i < n; ++i)
        if (shaped(i))
            if (int st = MDB_road_skip_block(&rd)) return st;
    const unsigned lowest = map->tre.lowest_level;
    for (unsigned level = lowest + 1; level < map->query.level && level < MDB_LEVELS; ++level)
        if (int st = MDB_road_skip_blocks(&rd)) return st == MDB_NOT_FOUND ? MDB_NOT_FOUND : st;
    for (std::uint32_t i = 0; i < piece; ++i)
        if (int st = MDB_road_skip_block(&rd)) return st;
    return MDB_road_shape_upper(map, &rd, line);
}

int MDB_road_shape_upper(MDB_map_type* map, MDB_bits_type* rd, MDB_line_type* line)
{
    if (!map || !rd || !line) return MDB_BAD_DATA;
    if (int st = MDB_huff_geometry_table(map, nullptr)) return st;
    const MDB_huff_table_type& table = map->nod.geometry_table;
    if (int st = MDB_bits_align_back(rd)) return st;
    std::uint32_t length = 0, value = 0, width = 0;
    if (int st = MDB_bits_fieldcode_back(rd, &length, &value, &width)) return st;
    if (value & 2) return MDB_NOT_FOUND;  // no block for this piece
    const MDB_subdiv_type& s = map->tre.subdiv;
    if (s.bits == 0 || s.bits > 32) return MDB_BAD_DATA;
    const unsigned shift = 32 - s.bits;
    // Bits of the block after its code; the first point takes 34 - w of them.
    const std::uint64_t total = 8ull * length;
    if (total < 34 - width) return MDB_BAD_DATA;
    std::uint32_t low = 0, lat = 0;
    if (int st = MDB_bits_get_back(rd, &low, 18 - width)) return st;
    if (int st = MDB_bits_get_back(rd, &lat, 16)) return st;
    const std::uint32_t lon16 = ((value >> 2) << (18 - width)) | low;
    const auto toOffset = [shift](std::int32_t v) { return static_cast<std::uint32_t>(v) << shift; };
    MDB_position_type p{static_cast<std::int32_t>(static_cast<std::uint32_t>(s.centre.lat) +
                                                  toOffset(MDB_sign_extend(lat, 16))),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(s.centre.lon) +
                                                  toOffset(MDB_sign_extend(lon16, 16)))};
    MDB_box_type box{p.lat, p.lon, p.lat, p.lon};
    auto& points = line->shape.points;
    points.push_back(p);
    std::uint64_t used = 34 - width;
    // Sign schemes: 1 fixed (then 1 negative), 0 a sign bit after each nonzero difference.
    int sign[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        std::uint32_t b = 0;
        if (used >= total) break;
        if (int st = MDB_bits_get_back(rd, &b, 1)) return st;
        ++used;
        if (b) {
            if (int st = MDB_bits_get_back(rd, &b, 1)) return st;
            ++used;
            sign[axis] = b ? -1 : 1;
        }
    }
    const MDB_bits_mark_type before = MDB_bits_mark(rd);
    const auto consumed = [&]() { return used + MDB_bits_used_back(rd, before); };
    // Each pair takes at least two bits, which bounds the loop by the block.
    for (std::uint64_t pairs = 0; pairs < total / 2 + 1 && consumed() < total; ++pairs) {
        std::int32_t d[2];
        for (int axis = 0; axis < 2; ++axis) {
            std::uint32_t v = 0;
            if (int st = MDB_huff_read_symbol_back(&table, rd, &v)) return st;
            std::int32_t signedValue = static_cast<std::int32_t>(v);
            if (sign[axis] < 0) signedValue = -signedValue;
            if (sign[axis] == 0 && v != 0) {
                std::uint32_t b = 0;
                if (int st = MDB_bits_get_back(rd, &b, 1)) return st;
                if (b) signedValue = -signedValue;
            }
            d[axis] = signedValue;
        }
        if (d[0] == 0 && d[1] == 0) break;
        p.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) + toOffset(d[0]));
        p.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lat) + toOffset(d[1]));
        MDB_box_extend(&box, p.lat, p.lon);
        points.push_back(p);
    }
    MDB_shape_set_box(&line->shape, box);
    return MDB_OK;
}

namespace {

// The start of the walk's current piece: its node steps from its count word, and over its shape
// block when it has one. The shape stream is stepped through on a copy of the road cursor to
// find how far its runs reach; that decides the last piece's end (its runs may end before the
// road's last node).
int walkPieceStart(MDB_map_type* map, MDB_road_walk_type* walk)
{
    const std::uint32_t top = 1u << (walk->width - 1);
    const std::uint32_t mask = top - 1;
    const bool last = walk->piece + 1 >= walk->pieces;
    walk->left = last ? kAll : (walk->counts[walk->piece] & mask);
    const bool shaped = walk->piece == 0 ? walk->road.first_shape != 0 : (walk->counts[walk->piece - 1] & top) != 0;
    if (!shaped) return MDB_OK;
    MDB_bits_type rd;
    if (int st = MDB_road_stream(map, walk->block, &rd, "road walk block")) return st;
    MDB_road_rec_type copy = walk->road;
    MDB_line_type scratch;
    const bool nextShape = !last && (walk->counts[walk->piece] & top) != 0;
    if (int st = MDB_road_shape(map, &copy, &rd, walk->left, nextShape, &scratch, last, 0x7FFF)) return st;
    if (last) walk->left = copy.steps - walk->road.steps;
    MDB_bits_type skip;
    if (int st = MDB_road_stream(map, walk->block, &skip, "road walk block")) return st;
    if (int st = skipOne(&skip, nullptr)) return st;
    walk->block = skip.position + (32 - skip.bits) / 8;
    return MDB_OK;
}

} // namespace

int MDB_road_walk_first(MDB_map_type* map, std::int32_t record, std::uint8_t link, MDB_road_walk_type* walk,
                        MDB_node_type* node)
{
    if (!map || !walk || !node) return MDB_BAD_DATA;
    *walk = MDB_road_walk_type();
    if (int st = MDB_road_read(map, record, link, &walk->road)) return st;
    const MDB_road_rec_type& road = walk->road;
    if (!MDB_file_is_open(map->net.file)) return MDB_BAD_DATA;
    walk->block = road.geometry;
    if (!road.one_piece || road.upper) {
        MDB_bits_type rd;
        if (int st = MDB_road_stream(map, road.geometry, &rd, "road geometry")) return st;
        std::uint32_t blockLength = 0;
        if (int st = MDB_bits_varnum_back(&rd, &blockLength)) return st;
        if (!road.one_piece)
            if (int st = MDB_road_level_counts(&rd, walk->counts, nullptr, &walk->pieces, &walk->width)) return st;
        if (walk->pieces == 0) return MDB_BAD_DATA;
        if (int st = MDB_bits_align_back(&rd)) return st;
        walk->block = rd.position + (32 - rd.bits) / 8;
    }
    walk->started = true;
    if (int st = walkPieceStart(map, walk)) return st;
    return MDB_road_walk_next(map, walk, node);
}

int MDB_road_walk_first_road(MDB_map_type* map, std::int32_t net_road, std::int32_t record, MDB_road_walk_type* walk,
                             MDB_node_type* node)
{
    if (!map || !walk || !node) return MDB_BAD_DATA;
    if (net_road < 0) return MDB_NOT_FOUND;
    const std::uint32_t count = MDB_nod_section_ok(map->nod) ? tableCount(map->nod) : 0;
    const std::uint32_t first = record >= 0 ? static_cast<std::uint32_t>(record) : 0;
    const std::uint32_t end = record >= 0 ? first + 1 : count;
    int failed = MDB_OK;
    for (std::uint32_t r = first; r < end; ++r) {
        MDB_route_rec_type rec;
        if (int st = MDB_road_record(map, static_cast<std::int32_t>(r), &rec)) return st;
        // The record's roads (at most 255), the first that is this road and names its first node;
        // a record that lists the road without a node reference it can give is passed by.
        for (std::uint32_t k = 0; k < rec.roads; ++k) {
            MDB_road_entry_type entry;
            if (int st = MDB_link_entry(map, &rec, k, false, &entry)) return st;
            if (entry.net_road != net_road) continue;
            if (MDB_link_entry(map, &rec, k, true, &entry) != MDB_OK) break;
            // A node reference into the record's own bytes names no node.
            const std::uint64_t at = std::uint64_t(static_cast<std::uint32_t>(entry.first_node)) << (map->nod.node_shift & 31);
            if (entry.first_node < 0 || (at >= rec.start && at < rec.end)) break;
            // A record may list the road without being the one that reads it (its class runs
            // do not cover the link): the next record is tried.
            const int st =
                MDB_road_walk_first(map, static_cast<std::int32_t>(r), static_cast<std::uint8_t>(k), walk, node);
            if (st == MDB_OK) return MDB_OK;
            if (failed == MDB_OK) failed = st;
            break;
        }
    }
    return failed != MDB_OK ? failed : MDB_NOT_FOUND;
}

int MDB_road_walk_next(MDB_map_type* map, MDB_road_walk_type* walk, MDB_node_type* node)
{
    if (!map || !walk || !node || !walk->started) return MDB_BAD_DATA;
    if (walk->done) return MDB_NOT_FOUND;
    *node = walk->road.node;
    // Step on for the next call; a piece whose node steps run past the road's last node is bad data.
    while (walk->left == 0) {
        if (++walk->piece >= walk->pieces) {
            walk->done = true;
            return MDB_OK;
        }
        if (int st = walkPieceStart(map, walk)) return st;
    }
    const int st = MDB_road_next_piece(map, &walk->road);
    if (st == MDB_NOT_FOUND) {
        if (walk->left != kAll) return MDB_BAD_DATA;
        walk->done = true;
        return MDB_OK;
    }
    if (st) return st;
    if (walk->left != kAll) --walk->left;
    return MDB_OK;
}

int MDB_road_line(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail)
{
    if (!map || !line) return MDB_BAD_DATA;
    const MDB_roadref_cursor_type& c = map->labels.roadref;
    MDB_road_rec_type road;
    line->shape.points.clear();
    const int st = MDB_road_read(map, static_cast<std::int32_t>(c.base), c.offset, &road);
    if (st) return st;
    line->shape.type = road.line_type;
    line->shape.subtype = 0;
    line->shape.label = -1;
    line->net_road = road.net_road;
    line->direction = (road.flags >> 3) & 1;
    if ((detail & 0x7FFF) < 2) {
        line->shape.north = 0x40000000;
        line->shape.east = 0x7FFFFFFF;
        line->shape.south = static_cast<std::int32_t>(0xC0000000u);
        line->shape.west = static_cast<std::int32_t>(0x80000000u);
        return MDB_OK;
    }
    return MDB_road_line_geometry(map, &road, c.piece, line, detail);
}
