// MDB_Graph.cpp - the routing graph of the NOD node section: node positions, the quick scans
// for a road's first forward link, boundary nodes, time conditions, alternative road classes
// and distances. A node's link list is decoded in MDB_SectionLinks.cpp.

#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_GraphRecord.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_NodBits.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/network/MDB_RouteCfg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace mdb_graph {

// Derives where each variable-length part of a routing record lies, with each part starting where
// the one before it ends. Because of this chain, a wrong count or entry size shifts every later
// part.
int layout(MDB_map_type* map, const MDB_route_rec_type* rec, RecLayout_t* l)
{
    const MDB_nod_info_type& nod = map->nod;
    const std::uint64_t start = std::uint64_t{nod.node_offset} + rec->start;
    const std::uint64_t end = std::uint64_t{nod.node_offset} + rec->end;
    // The fixed header takes 19 bytes, and flag 0x800 adds one more before the road table.
    l->roads = start + 19 + ((rec->flags & 0x800) ? 1 : 0);
    // Road entries are packed as bits and the table is rounded up to whole bytes: 3 roads of 18
    // bits make 54 bits, so 7 bytes.
    l->far = l->roads + (std::uint64_t{rec->roads} * rec->road_bits + 7) / 8;
    l->runs = l->far + 3u * rec->far_count;
    l->masks = l->runs + std::uint64_t{rec->class_runs} * nod.class_run_size;
    const std::uint64_t tail = l->masks + 2u * rec->access_count;
    // The option byte's distance from the record's tail, in (flag bits 0-1) bytes.
    if (tail + (rec->flags & 3) > end) return MDB_fail("NOD record: parts", tail);
    // The check above guarantees that end - tail cannot wrap. The distance counts from just after
    // its own field: with a one-byte field at tail 100 holding 5, the option byte is at 106.
    MDB_section_type sec;
    std::uint32_t distance = 0;
    if (int st = MDB_section_open(&sec, nod.file, tail, end - tail, "NOD record: option")) return st;
    if (int st = MDB_section_uint(&sec, rec->flags & 3, &distance, "NOD record: option")) return st;
    l->option = sec.position + distance;
    l->hasOption = (rec->flags & 0x1000) != 0;
    if (l->hasOption && l->option + 1 > end) return MDB_fail("NOD record: option", l->option);
    return MDB_OK;
}

// Halves each latitude before adding, since the sum of two full-range values could overflow 32
// bits. The truncation costs at most one unit: 3 and 5 give 3, not 4. A cosine of 0 is returned as
// 1, so callers never get a zero scale.
std::int32_t meanCosine(const MDB_position_type& a, const MDB_position_type& b)
{
    const std::int32_t c = MDB_fx_cos(a.lat / 2 + b.lat / 2);
    return c == 0 ? 1 : c;
}

} // namespace mdb_graph

namespace {

using mdb_graph::RecLayout_t;
using mdb_graph::layout;
using mdb_graph::meanCosine;

// Shared body of the two quick scans. The count is zeroed before the node is examined, so every
// later failure leaves an empty result.
int linkFind(MDB_map_type* map, const MDB_link_req_type* req, bool compact)
{
    if (!map || !req || !req->node || !req->record || !req->links || !req->count) return MDB_BAD_DATA;
    *req->count = 0;
    // Flag 0x20 clear means the compact form. A node of the other form is refused as bad data
    // instead of being scanned.
    if (((req->node->flags & 0x20) == 0) != compact) return MDB_BAD_DATA;
    std::int32_t target = -1, road = -1;
    const int st = MDB_link_find(map, req->node, req->road_index, req->road, &target, &road);
    if (st) return st;
    // Room is checked only after the search, so a node without a matching link reports the
    // search's own status even when the caller gave no room.
    if (req->room < 1) return MDB_NO_ROOM;
    // The record is reset first because only the target and road index are filled in; its other
    // fields keep their defaults.
    req->links[0] = MDB_link_type();
    req->links[0].target = static_cast<std::uint32_t>(target);
    req->links[0].road_index = static_cast<std::uint8_t>(road);
    *req->count = 1;
    return MDB_OK;
}

} // namespace

int MDB_read_node_pos(MDB_map_type* map, const MDB_route_rec_type* rec, MDB_node_type* node, unsigned precision,
                      MDB_position_type* snapped)
{
    if (!map || !rec || !node) return MDB_BAD_DATA;
    if (int st = MDB_node_header(map, rec, node)) return st;
    if (snapped) {
        *snapped = node->pos;
        // A precision of 0 or of 32 and more leaves the position as decoded. This also keeps the
        // shift below within 1 to 31.
        if (precision > 0 && precision < 32) {
            const std::uint32_t low = (1u << (32 - precision)) - 1;
            // Adds half a grid step and then clears the low bits, which rounds to the nearest step
            // with halves going up. At precision 24, 0x12345680 becomes 0x12345700 and 0x1234567F
            // becomes 0x12345600. The sum is unsigned so that a carry past the top wraps instead
            // of overflowing a signed value.
            snapped->lat = static_cast<std::int32_t>((static_cast<std::uint32_t>(node->pos.lat) + (low + 1) / 2) & ~low);
            snapped->lon = static_cast<std::int32_t>((static_cast<std::uint32_t>(node->pos.lon) + (low + 1) / 2) & ~low);
        }
    }
    return MDB_OK;
}

int MDB_route_rec_nodes_start(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint64_t* at)
{
    if (!map || !rec || !at) return MDB_BAD_DATA;
    RecLayout_t l;
    // The option position is just past the tail whether or not an option byte exists, so one byte
    // is added only when the record has it.
    if (int st = layout(map, rec, &l)) return st;
    *at = l.option + (l.hasOption ? 1 : 0);
    return MDB_OK;
}

int MDB_link_find_compact(MDB_map_type* map, const MDB_link_req_type* req) { return linkFind(map, req, true); }
int MDB_link_find_full(MDB_map_type* map, const MDB_link_req_type* req) { return linkFind(map, req, false); }

int MDB_boundary_table(const MDB_map_type* map, int level, MDB_boundary_table_type* table)
{
    if (!map || !table) return MDB_BAD_DATA;
    *table = MDB_boundary_table_type();
    const MDB_nod_info_type& nod = map->nod;
    std::uint32_t offset = nod.boundary_offset, length = nod.boundary_length;
    // The second table replaces the first only when it is not empty and the level has reached its
    // own; otherwise the first one serves every level.
    if (nod.boundary2_length != 0 && level >= static_cast<int>(nod.boundary2_level)) {
        offset = nod.boundary2_offset;
        length = nod.boundary2_length;
    }
    const unsigned extra = (nod.flags >> 10) & 7;
    // A width of 0 means no extra bits, while 1 to 3 are raised to 4. A stored 2 thus needs 9 + 1
    // bytes per record and a stored 7 needs 9 + 2.
    table->extra_bits = extra ? std::max(extra, 4u) : 0;
    table->size = nod.boundary_rec_size;
    // The fields read: longitude, latitude, node (3 bytes each), then the extra bits.
    if (table->size == 0 || table->size < 9 + (2 * table->extra_bits + 7) / 8) return MDB_BAD_DATA;
    table->offset = offset;
    // The division drops a partial record at the table's end.
    table->count = length / table->size;
    return MDB_OK;
}

// Expects a table filled by MDB_boundary_table: its limit of 7 extra bits keeps the read within 11
// bytes of the buffer and the shifts by 8 - p from going negative.
int MDB_boundary_read(const MDB_map_type* map, const MDB_boundary_table_type& table, std::uint32_t index,
                      MDB_boundary_rec_type* rec)
{
    if (!map || !rec || index >= table.count) return MDB_BAD_DATA;
    const unsigned p = table.extra_bits;
    const unsigned extraBytes = (2 * p + 7) / 8;
    std::uint8_t b[16];
    if (int st = MDB_nod_read(map, table.offset + std::uint64_t{index} * table.size, b, 9 + extraBytes)) return st;
    // The 24-bit coordinates move to the top of the word, leaving the low 8 bits clear for the
    // extra precision.
    rec->lon = MDB_le24(b) << 8;
    rec->lat = MDB_le24(b + 3) << 8;
    rec->node = static_cast<std::int32_t>(MDB_le24(b + 6));
    if (p) {
        // A little-endian value: the longitude's p bits lowest, then the latitude's.
        const std::uint32_t all = MDB_le_n(b + 9, extraBytes);
        // The extra bits sit directly below the 24-bit value, so records compare correctly as
        // plain numbers. With p = 4 and the byte 0xA3, the longitude gains 0x30 and the latitude
        // 0xA0.
        rec->lon |= (all & ((1u << p) - 1)) << (8 - p);
        rec->lat |= ((all >> p) & ((1u << p) - 1)) << (8 - p);
    }
    return MDB_OK;
}

// Binary search that reads one record per step and relies on the table being sorted by longitude,
// then latitude, both as unsigned values. Only an exact match counts, extra precision bits
// included. A failed read ends the search with the node still -1.
int MDB_find_boundary_node(MDB_map_type* map, std::uint32_t lon, std::uint32_t lat, std::int32_t* node, int level)
{
    if (!map || !node) return MDB_BAD_DATA;
    *node = -1;
    MDB_boundary_table_type table;
    if (int st = MDB_boundary_table(map, level, &table)) return st;
    // Longitude in the upper half makes one 64-bit comparison order by longitude first and
    // latitude second.
    const std::uint64_t key = std::uint64_t{lon} << 32 | lat;
    std::uint32_t lo = 0, hi = table.count;
    // The range is half-open: hi is never read, and an empty table goes straight to not found.
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        MDB_boundary_rec_type rec;
        if (int st = MDB_boundary_read(map, table, mid, &rec)) return st;
        const std::uint64_t here = std::uint64_t{rec.lon} << 32 | rec.lat;
        if (here == key) {
            *node = rec.node;
            return MDB_OK;
        }
        if (here < key) lo = mid + 1;
        else hi = mid;
    }
    return MDB_NOT_FOUND;
}

// Decodes records one after another until the end mark or until max is reached. A caller can
// continue a long list by passing the updated position back, and must stop at 0. On an error the
// position is not updated, while count still tells how many complete records were stored.
int MDB_read_time_conditions(MDB_map_type* map, std::uint32_t* pos, MDB_time_cond_type* out, int max, int* count)
{
    if (!map || !pos || !out || !count || max < 0) return MDB_BAD_DATA;
    *count = 0;
    // The records run to the last one's end mark, at most to the file's end.
    MDB_section_type sec;
    if (int st = MDB_section_open(&sec, map->nod.file, *pos, UINT64_MAX, "NOD time conditions")) return st;
    bool ended = false;
    const auto get = [&](unsigned n, std::uint32_t* v) {
        return MDB_section_uint(&sec, n, v, "NOD time conditions");
    };
    while (*count < max && !ended) {
        std::uint32_t h = 0, v = 0;
        if (int st = get(2, &h)) return st;
        MDB_time_cond_type c;
        // The four kind bits can hold up to 15, but only 0 to 10 are accepted.
        const unsigned kind = (h >> 5) & 0xF;
        if (kind > 10) return MDB_BAD_DATA;
        c.kind = static_cast<std::uint8_t>(kind);
        c.negated = (h >> 12) & 1;
        c.from_end = (h >> 13) & 1;
        // The bounds take 3 bytes for kind 1, 2 bytes for kinds 2, 5 and 9, and 1 byte for the
        // rest. A wrong width would misplace everything read after it.
        const unsigned width = kind == 1 ? 3 : (kind == 2 || kind == 5 || kind == 9) ? 2 : 1;
        if (kind != 0)
            if (int st = get(width, &c.from)) return st;
        if (h & 0x200)
            if (int st = get(width, &c.until)) return st;
        // The low five bits hold the hour, and bit 7 announces a second byte with the minutes:
        // 0x88 0x1E gives 8 * 60 + 30 = 510. The first byte is handed back because its bits 5 and
        // 6 can carry a special code.
        const auto time = [&](std::uint32_t* minutes, std::uint32_t* first) -> int {
            if (int st = get(1, first)) return st;
            *minutes = (*first & 0x1F) * 60;
            if (*first & 0x80) {
                if (int st = get(1, &v)) return st;
                *minutes += v & 0x3F;
            }
            return MDB_OK;
        };
        if (h & 0x400) {
            std::uint32_t minutes = 0, first = 0;
            if (int st = time(&minutes, &first)) return st;
            c.start = static_cast<std::uint16_t>(minutes);
            const unsigned special = (first >> 5) & 3;
            // The special codes apply only when the start has no minutes byte and no end time
            // follows. The byte 0x20 has code 1 and sets 1500 to 1501, code 2 swaps the two, and
            // code 3 covers the whole day.
            if (!(first & 0x80) && !(h & 0x800) && special) {
                if (special == 1) c.start = 1500, c.end = 1501;
                else if (special == 2) c.start = 1501, c.end = 1500;
                else c.start = 0, c.end = 1439;
            }
        }
        // Without this flag the end keeps its default of 1439 or the value set by a special code.
        if (h & 0x800) {
            std::uint32_t minutes = 0, first = 0;
            if (int st = time(&minutes, &first)) return st;
            c.end = static_cast<std::uint16_t>(minutes);
        }
        // Bytes of the record this reader does not use; the next record starts after them.
        sec.position += h & 0x1F;
        out[(*count)++] = c;
        // Bit 15 marks the last record, which is still stored before the loop stops.
        ended = (h & 0x8000) != 0;
    }
    *pos = ended ? 0 : static_cast<std::uint32_t>(sec.position);
    return MDB_OK;
}

int MDB_road_alt_classes(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t road, std::uint8_t* first,
                         std::uint8_t* second)
{
    if (!map || !rec || !first || !second) return MDB_BAD_DATA;
    // The index is checked before the map's flag, so a bad index gives bad data even on a map
    // without alternative classes.
    if (road >= rec->roads) return MDB_BAD_DATA;
    if (!(map->nod.flags & 0x4000)) return MDB_NOT_FOUND;
    RecLayout_t l{};
    if (int st = layout(map, rec, &l)) return st;
    MDB_road_entry_type e;
    if (int st = MDB_road_entry(map, rec, road, MDB_ENTRY_ALT_CLASSES, 0, &e)) return st;
    const std::uint8_t a = e.alt_classes[0], c = e.alt_classes[1];
    *first = static_cast<std::uint8_t>(a);
    *second = static_cast<std::uint8_t>(c);
    return MDB_OK;
}

int MDB_road_alt_classes(MDB_map_type* map, std::uint32_t group_start, std::uint32_t group_roads, std::uint32_t road,
                         std::uint8_t* first, std::uint8_t* second)
{
    if (!map || !first || !second) return MDB_BAD_DATA;
    if (road >= group_roads) return MDB_BAD_DATA;
    const MDB_nod_info_type& nod = map->nod;
    if (!(nod.flags & 0x4000)) return MDB_NOT_FOUND;
    // Roads of a fixed size start 13 bytes into the group, and flag 4 moves the class byte one
    // further into each road. Road 2 at 8 bytes per road with that flag set is read at 13 + 16 + 1
    // = 30 from the group's start.
    const std::uint64_t at = std::uint64_t{group_start} + 13 + std::uint64_t{road} * nod.classic_road_size + ((nod.flags & 4) ? 1 : 0);
    // One byte holds both classes, the first in bits 0 to 2 and the second in bits 3 to 5: 0x1A
    // gives 2 and 3.
    std::uint8_t b = 0;
    if (int st = MDB_nod_read(map, at, &b, 1)) return st;
    *first = b & 7;
    *second = (b >> 3) & 7;
    return MDB_OK;
}

std::uint32_t MDB_point_dist(const MDB_position_type* a, const MDB_position_type* b)
{
    // Subtracting as unsigned lets the difference wrap, so two points either side of the 180
    // degree meridian get the short way round: from 0x7FFFFFF0 to 0x80000010 is 32.
    const std::int32_t dlon = static_cast<std::int32_t>(static_cast<std::uint32_t>(b->lon) - static_cast<std::uint32_t>(a->lon));
    const std::int32_t dlat = static_cast<std::int32_t>(static_cast<std::uint32_t>(b->lat) - static_cast<std::uint32_t>(a->lat));
    return MDB_dist_semicircles(dlon, dlat, meanCosine(*a, *b));
}

std::uint32_t MDB_leg_from_hyp(std::uint32_t a, std::uint32_t b)
{
    if (b >= a) return 0;
    // The squares are formed in 64 bits, where any 32-bit value squared fits, and the test above
    // keeps the difference positive. For 5 and 3 the result is 4.
    return MDB_isqrt64(std::uint64_t{a} * a - std::uint64_t{b} * b);
}

std::uint32_t MDB_point_box_dist(const MDB_position_type* position, const MDB_box_type* box)
{
    MDB_position_type near;
    near.lon = std::min(std::max(position->lon, box->west), box->east);
    // Taken in 64 bits because the gap between two 32-bit latitudes can exceed the signed 32-bit
    // range.
    const std::int64_t toNorth = std::abs(std::int64_t{box->north} - position->lat);
    const std::int64_t toSouth = std::abs(std::int64_t{box->south} - position->lat);
    // The point is put on the north or south edge even when the position lies between them, so a
    // position inside the box does not get 0 unless it is on such an edge. With edges at 0 and
    // 100, latitude 90 is measured to 100; a tie goes to the north.
    near.lat = toNorth <= toSouth ? box->north : box->south;
    return MDB_point_dist(position, &near);
}
