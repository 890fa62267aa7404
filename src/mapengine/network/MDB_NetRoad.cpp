// MDB_NetRoad.cpp - NET road records in the byte and the bit-stream format.
//
// Bit-stream record (the road section at NET 0x43, when it has a length): a flag byte (bit 0
// labels follow, bit 1 a block follows them, bits 2-4 flags kept, bit 5 a tail follows); up to
// four 3-byte labels (bits 0-21 the label, bit 22 a per-label flag, bit 23 the last); the block
// (a variable-length byte count and its bytes); the tail: a flag byte, then per label a 4-bit
// value (bit 0), per label a value of (bits 1-2) bits, a 3-byte next-road value (bit 3), two
// blocks (bits 4 and 5), and bits 6-7 a 2-bit value. Each group of values ends on a byte.
//
// Record at (road offset << shift) in the road section: up to four 3-byte label entries (bits
// 0-21 the label, bit 22 a 3-byte value follows, bit 23 the last); a flag byte; the road length
// (24 bits); the line counts of each level (1 byte, 7-bit count and bit 7 the last; with flag
// bit 0 2 bytes, 15-bit count and bit 15 the last); then the line references of every level,
// 3 bytes each, level after level. When flag bit 2 is clear or bit 7 set, bytes stored just
// before the record, read downwards, give the label kind value and, by its bits, the 4-bit
// direction values and the language numbers of the labels. With flag bit 6 the road's node data
// and its node link, sign and step mark tables follow the line references (MDB_NetRoad.h). With
// flag bit 1 and a NET shift value the per-road byte and the address block come next.

#include "mapengine/network/MDB_NetRoad.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kWindow = 46;

// A record's bytes within [pos, end) of the road section, on the section cursor.
struct NetRoadCursor_t {
    MDB_section_type sec;
    int open(MDB_map_type* map, std::uint64_t pos, std::uint64_t end)
    {
        if (int st = MDB_section_open(&sec, map->net.file, pos, end - pos, "NET road record")) return st;
        return MDB_OK;
    }
    std::uint64_t pos() const { return sec.position; }
    int bytes(std::uint8_t* dst, std::uint32_t n) { return MDB_section_bytes(&sec, dst, n, "NET road record"); }
    int skip(std::uint64_t n, const char* what) { return MDB_section_skip(&sec, n, what); }
    // A block: its byte count as a field number, then its bytes; the block's position, skipped.
    int block(std::uint32_t* at)
    {
        std::uint32_t count = 0;
        if (int st = MDB_section_fieldnum(&sec, &count, "NET road record: block")) return st;
        *at = static_cast<std::uint32_t>(sec.position);
        return skip(count, "NET road record: block");
    }
    // count values of width bits, most significant bit first, ending on a byte.
    int values(unsigned width, int count, std::uint8_t* out, const char* what)
    {
        if (count <= 0) return MDB_OK;
        MDB_bits_type bits;
        if (int st = MDB_bits_open(&bits, sec, MDB_bit_order::msb_first, what)) return st;
        for (int i = 0; i < count; ++i) {
            std::uint32_t v = 0;
            if (int st = MDB_bits_get_msb(&bits, &v, width)) return st;
            out[i] = static_cast<std::uint8_t>(v);
        }
        return skip((MDB_bits_used(&bits) + 7) / 8, what);
    }
};

int bitStreamRoad(MDB_map_type* map, std::int32_t road, MDB_ulnk_hdr_type* rec)
{
    const MDB_net_section_type& sec = map->net.bit_roads;
    if (road < 0 || !MDB_file_is_open(map->net.file)) return MDB_NOT_FOUND;
    const std::uint64_t rel = std::uint64_t(static_cast<std::uint32_t>(road)) << (sec.shift & 31);
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{sec.offset} + sec.length, map->net.file->size);
    const std::uint64_t pos = sec.offset + rel;
    if (rel >= sec.length || pos >= end) return MDB_BAD_DATA;
    rec->road = road;
    rec->bit_stream = true;
    NetRoadCursor_t c;
    if (int st = c.open(map, pos, end)) return st;
    std::uint8_t b[3] = {};
    if (int st = c.bytes(b, 1)) return st;
    rec->flags = b[0];
    if (rec->flags & 0x01) {
        int lastClear = -1;
        for (int i = 0;; ++i) {
            if (i >= 4) return MDB_BAD_DATA;
            if (int st = c.bytes(b, 3)) return st;
            const std::uint32_t e = MDB_le24(b);
            rec->labels[i] = static_cast<std::int32_t>(e & 0x3FFFFF);
            if (!(e & 0x400000u)) lastClear = i;
            rec->label_count = static_cast<std::uint8_t>(i + 1);
            if (e & 0x800000u) break;
        }
        rec->label_byte |= static_cast<std::uint8_t>(lastClear < 0 ? 5 : lastClear + 1);
    } else {
        rec->labels[0] = 0;
    }
    if (rec->flags & 0x02)
        if (int st = c.block(&rec->label_block)) return st;
    if (!(rec->flags & 0x20)) return MDB_OK;
    if (int st = c.bytes(&rec->tail, 1)) return st;
    const std::uint8_t t = rec->tail;
    if (t & 0x01)
        if (int st = c.values(4, rec->label_count, rec->directions, "NET road record: directions")) return st;
    if (const unsigned width = t & 0x06)
        if (int st = c.values(width, rec->label_count, rec->languages, "NET road record: languages")) return st;
    if (t & 0x08) {
        if (int st = c.bytes(b, 3)) return st;
        rec->has_next = true;
        rec->next_road = MDB_le16(b) | std::uint32_t{b[2]} << 16;
    }
    if (t & 0x10)
        if (int st = c.block(&rec->link_table)) return st;
    if (t & 0x20)
        if (int st = c.block(&rec->sign_table)) return st;
    rec->tail_value = static_cast<std::uint8_t>(t >> 6);
    rec->tail_end = static_cast<std::uint32_t>(c.pos());
    return MDB_OK;
}

} // namespace

int MDB_road_get(MDB_map_type* map, std::int32_t road, MDB_ulnk_hdr_type* rec)
{
    if (!map || !rec) return MDB_BAD_DATA;
    *rec = MDB_ulnk_hdr_type();
    if (map->net.bit_roads.length != 0) return bitStreamRoad(map, road, rec);
    const MDB_net_section_type& sec = map->net.roads;
    if (road < 0 || !MDB_file_is_open(map->net.file)) return MDB_NOT_FOUND;
    const std::uint64_t rel = std::uint64_t(static_cast<std::uint32_t>(road)) << (sec.shift & 31);
    if (rel >= sec.length) return MDB_NOT_FOUND;
    const std::uint64_t pos = sec.offset + rel;
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{sec.offset} + sec.length, map->net.file->size);
    if (pos >= end) return MDB_fail("NET road record: past the road section", pos);
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kWindow, end - pos));
    std::uint8_t b[kWindow];
    if (int st = MDB_record_at(map->net.file, pos, b, n, "NET road record")) return st;
    rec->road = road;
    std::uint32_t at = 0;
    for (int i = 0;; ++i) {
        // At most four labels, all inside the bytes read.
        if (i >= 4 || at + 3 > n) return MDB_fail("NET road record: label list", pos + at);
        const std::uint32_t e = MDB_le24(b + at);
        at += 3;
        rec->labels[i] = static_cast<std::int32_t>(e & 0x3FFFFF);
        if (e & 0x400000u) {
            if (at + 3 > n) return MDB_fail("NET road record: label value", pos + at);
            rec->label_values[i] = MDB_le24(b + at);
            at += 3;
        }
        rec->label_count = static_cast<std::uint8_t>(i + 1);
        if (e & 0x800000u) break;
    }
    if (at + 4 > n) return MDB_fail("NET road record: flags and length", pos + at);
    rec->flags = b[at];
    rec->length = MDB_le24(b + at + 1) << 8;
    at += 4;
    const unsigned width = (rec->flags & 1) ? 2 : 1;
    std::uint32_t total = 0;
    for (;;) {
        if (rec->levels >= MDB_LEVELS || at + width > n) return MDB_fail("NET road record: level counts", pos + at);
        const std::uint32_t v = width == 2 ? MDB_le16(b + at) : b[at];
        at += width;
        const std::uint32_t count = v & (width == 2 ? 0x7FFFu : 0x7Fu);
        rec->level_counts[rec->levels++] = static_cast<std::uint16_t>(count);
        total += count;
        if (v & (width == 2 ? 0x8000u : 0x80u)) break;
    }
    // The current level's references.
    const std::uint8_t level = map->query.level < MDB_LEVELS ? map->net.level_index[map->query.level] : 0xFF;
    std::uint32_t before = 0;
    if (level < rec->levels) {
        for (unsigned k = 0; k < level; ++k) before += rec->level_counts[k];
        rec->pieces = rec->level_counts[level];
    }
    rec->refs = static_cast<std::uint32_t>(pos + at + 3u * before);
    rec->refs_end = rec->refs + 3u * rec->pieces;
    if (pos + at + 3u * total > end) return MDB_BAD_DATA;
    std::uint64_t byteAt = pos + at + 3u * total;
    // The road's node data and tables.
    if (rec->flags & 0x40) {
        NetRoadCursor_t c;
        if (int st = c.open(map, byteAt, end)) return st;
        std::uint8_t b[5] = {};
        if (int st = c.bytes(b, 1)) return st;
        rec->node_block = static_cast<std::uint32_t>(byteAt);
        rec->node_flags = b[0];
        if (rec->node_flags & 0x01) {
            if (int st = c.bytes(b, 5)) return st;
            rec->first_node = MDB_le24(b);
            rec->steps = MDB_le16(b + 3);
            rec->step_bits = static_cast<std::uint32_t>(c.pos());
            if (int st = c.skip((std::uint32_t{rec->steps} + 7) / 8, "NET road record: node steps")) return st;
        }
        if (rec->node_flags & 0x80) {
            if (int st = c.bytes(b, 1)) return st;
            const std::uint8_t tables = b[0];
            if (tables & 0x01)
                if (int st = c.block(&rec->link_table)) return st;
            if (tables & 0x02)
                if (int st = c.block(&rec->sign_table)) return st;
            rec->mark_kind = (tables >> 2) & 3;
            if (rec->mark_kind == 1 || rec->mark_kind == 2) {
                rec->mark_table = static_cast<std::uint32_t>(c.pos());
                if (int st = c.skip(rec->mark_kind, "NET road record: marks")) return st;
            } else if (rec->mark_kind == 3) {
                if (int st = c.block(&rec->mark_table)) return st;
                rec->mark_length = static_cast<std::uint32_t>(c.pos() - rec->mark_table);
            }
        }
        byteAt = c.pos();
    }
    // Address data after the line references (and the node data).
    if ((rec->flags & 0x02) && map->net.shift_value != 0) {
        if (byteAt + 1 > end) return MDB_fail("NET road record: address data", byteAt);
        std::uint8_t roadByte = 0;
        if (int st = MDB_record_at(map->net.file, byteAt, &roadByte, 1, "NET road record: address data")) return st;
        rec->has_address = true;
        rec->road_byte = roadByte;
        rec->side_order = (roadByte & 0x01) != 0;
        rec->extra_byte = (roadByte & 0x02) != 0;
        rec->address = static_cast<std::uint32_t>(byteAt + 1);
    }
    // Bytes before the record.
    if (!(rec->flags & 0x04) || (rec->flags & 0x80)) {
        if (pos == 0 || pos - 1 < sec.offset) return MDB_fail("NET road record: bytes before", pos);
        // MSB-first bits of the bytes before the record, taken downwards.
        MDB_bits_type back;
        if (int st = MDB_bits_open_range(&back, map->net.file, sec.offset, pos - sec.offset, MDB_bit_order::backward,
                                         "NET road record: bytes before"))
            return st;
        std::uint32_t kind = 0;
        if (int st = MDB_bits_get_back(&back, &kind, 8)) return st;
        rec->kind = static_cast<std::uint8_t>(kind);
        if (kind & 1) {
            for (int i = 0; i < rec->label_count; i += 2) {
                std::uint32_t two = 0;
                if (int st = MDB_bits_get_back(&back, &two, 8)) return st;
                rec->directions[i] = two & 0x0F;
                if (i + 1 < rec->label_count) rec->directions[i + 1] = static_cast<std::uint8_t>(two >> 4);
            }
        }
        const unsigned bits = ((kind >> 2) & 3) * 2;
        if (bits) {
            for (int i = 0; i < rec->label_count; ++i) {
                std::uint32_t v = 0;
                if (int st = MDB_bits_get_back(&back, &v, bits)) return st;
                rec->languages[i] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return MDB_OK;
}

int MDB_read_line_refs(MDB_map_type* map, MDB_ulnk_hdr_type* rec, std::uint32_t ids[4], int* count)
{
    if (!map || !rec || !ids || !count) return MDB_BAD_DATA;
    *count = 0;
    std::uint8_t b[12];
    const int n = std::min<int>(4, rec->pieces - rec->piece);
    if (n <= 0) return MDB_NOT_FOUND;
    const std::uint32_t at = rec->refs + 3u * rec->piece;
    if (int st = MDB_record_at(map->net.file, at, b, 3u * n, "NET road record: line references")) return st;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = b + 3 * i;
        ids[i] = static_cast<std::uint32_t>(p[1] | p[2] << 8) << 16 | p[0];
    }
    rec->piece = static_cast<std::uint16_t>(rec->piece + n);
    *count = n;
    return MDB_OK;
}

int MDB_road_distance_along(MDB_map_type* map, const MDB_position_type* position, std::int32_t road,
                            std::uint32_t detail, MDB_line_type* line, std::uint32_t* distance, std::uint32_t* length)
{
    if (!map || !position || !line || !distance || !length) return MDB_BAD_DATA;
    *distance = 0;
    *length = 0;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;
    if (rec.pieces == 0) return MDB_NOT_FOUND;
    std::int32_t cosFactor = MDB_fx_cos(position->lat);
    if (cosFactor == 0) cosFactor = 1;
    std::uint64_t summed = 0, along = 0;
    std::uint32_t best = 0xFFFFFFFFu;
    bool any = false;
    for (;;) {
        std::uint32_t ids[4];
        int n = 0;
        const int st = MDB_read_line_refs(map, &rec, ids, &n);
        if (st == MDB_NOT_FOUND) break;
        if (st) return st;
        for (int i = 0; i < n; ++i) {
            line->shape.subdivision = static_cast<std::uint16_t>(ids[i] >> 16);
            line->shape.index = static_cast<std::uint16_t>(ids[i]);
            if (int s = MDB_line_get(map, line, detail, nullptr)) return s;
            const auto& pts = line->shape.points;
            for (std::size_t k = 1; k < pts.size(); ++k) {
                MDB_position_type a = pts[k - 1], c = pts[k], q;
                if (detail & 0x8000) {
                    a.lat &= ~1;
                    c.lat &= ~1;
                }
                const std::uint32_t seg = MDB_dist_semicircles(c.lon - a.lon, c.lat - a.lat, cosFactor);
                const std::uint32_t d = MDB_nearest_on_segment(&a, &c, position, &q, cosFactor);
                if (!any || d < best) {
                    best = d;
                    any = true;
                    along = summed + MDB_dist_semicircles(q.lon - a.lon, q.lat - a.lat, cosFactor);
                }
                summed += seg;
            }
        }
    }
    if (!any) return MDB_NOT_FOUND;
    if (map->query.level == map->tre.lowest_level && rec.length != 0 && summed != 0) {
        *distance = static_cast<std::uint32_t>(std::min<std::uint64_t>(along * rec.length / summed, rec.length));
        *length = rec.length;
    } else {
        *distance = static_cast<std::uint32_t>(std::min<std::uint64_t>(along, 0xFFFFFFFFu));
        *length = static_cast<std::uint32_t>(std::min<std::uint64_t>(summed, 0xFFFFFFFFu));
    }
    return MDB_OK;
}

int MDB_road_label_by_language(MDB_map_type* map, std::int32_t road, std::uint8_t language, std::uint32_t* label)
{
    if (!map || !label) return MDB_BAD_DATA;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;
    for (int i = 0; i < rec.label_count; ++i)
        if (rec.languages[i] == language) {
            *label = static_cast<std::uint32_t>(rec.labels[i]);
            return MDB_OK;
        }
    return MDB_NOT_FOUND;
}

int MDB_road_of_segment(MDB_map_type* map, std::uint32_t segment, std::int32_t* road)
{
    if (!map || !road) return MDB_BAD_DATA;
    *road = -1;
    const MDB_net_section_type& sec = map->net.segments;
    if (!MDB_file_is_open(map->net.file) || sec.length < 3) return MDB_NOT_FOUND;
    const std::uint64_t rel = std::uint64_t{segment} * 3;
    if (rel + 3 > sec.length) return MDB_NOT_FOUND;
    const std::uint64_t at = sec.offset + rel;
    if (at + 3 > map->net.file->size) return MDB_BAD_DATA;
    std::uint8_t b[3];
    if (int st = MDB_record_at(map->net.file, at, b, 3, "NET sorted road")) return st;
    *road = static_cast<std::int32_t>(MDB_le24(b) & 0x3FFFFF);
    return MDB_OK;
}

bool MDB_lbl_add_direction(MDB_map_type* map, const MDB_line_type* line, char* text, int size)
{
    if (!map || !line || !text || line->shape.label == -1 || line->net_road < 0) return false;
    const std::size_t len = std::strlen(text);
    if (len == 0 || size < 3 || len >= static_cast<std::size_t>(size - 3)) return false;
    MDB_ulnk_hdr_type rec;
    if (MDB_road_get(map, line->net_road, &rec) != MDB_OK) return false;
    static const char kLetters[] = "NSEWNSEONSEO";
    for (int i = 0; i < rec.label_count; ++i)
        if (rec.labels[i] == line->shape.label) {
            const unsigned code = rec.directions[i];
            if (code == 0 || code > 12) return false;
            text[len] = ' ';
            text[len + 1] = kLetters[code - 1];
            text[len + 2] = 0;
            return true;
        }
    return false;
}
