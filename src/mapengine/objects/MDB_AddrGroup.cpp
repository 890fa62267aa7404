// MDB_AddrGroup.cpp - address point groups: blocks of address points coded together in the
// extended-point section.
//
// A group block (the data of an extended point record of type 10) holds, in order: a header
// byte (bits 5-7 set; bit 1 a 2-byte base value; bit 2 an extension byte), the length of the
// rest as a variable-length number, the base value, a member count byte when the record's
// subtype is 31, the extension byte, one field record per member, one type byte per member,
// and then, most significant bit first, the sign schemes of the members' coordinate
// differences followed by the differences of members 2 to n as symbols of the geometry table.

#include "mapengine/objects/MDB_AddrGroup.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t lowBits(std::uint32_t v, std::uint32_t n)
{
    return n >= 32 ? v : v & ((1u << n) - 1);
}

// The bits after a group's type bytes, most significant first, from the first byte not fully
// used and never past the block's end.
struct GroupBits_t {
    MDB_bits_type stream;
    std::uint32_t from = 0;  // bits used before the stream's first byte

    int Load(const MDB_map_type* map, std::uint32_t start, std::uint32_t used, std::uint32_t end)
    {
        const std::uint64_t first = std::uint64_t{start} + used / 8;
        if (first >= end) return MDB_fail("address group: coordinate bits", first);
        if (int st = MDB_bits_open_range(&stream, map->rgn.file, first, end - first, MDB_bit_order::msb_first,
                                         "address group: coordinate bits"))
            return st;
        from = used - used % 8;
        return MDB_bits_skip(&stream, used % 8);
    }
    std::uint32_t Used() const { return from + static_cast<std::uint32_t>(MDB_bits_used(&stream)); }
    int Window(std::uint32_t* w) { return MDB_bits_peek_msb(&stream, w); }
    int Take(std::uint32_t n, std::uint32_t* v) { return MDB_bits_get_msb(&stream, v, n); }
};

// The map's geometry table, parsed on first use and kept with the map.
int geometryTable(MDB_map_type* map, const MDB_huff_table_type** table)
{
    if (int st = MDB_huff_geometry_table(map, nullptr)) return st;
    *table = &map->nod.geometry_table;
    return MDB_OK;
}

// One coordinate difference of a grouped point: a symbol shifted left by s, with the axis's
// fixed sign or a sign bit after a nonzero symbol.
int readDifference(const MDB_huff_table_type* table, GroupBits_t* bits, int sign, unsigned s, std::int32_t* d)
{
    std::uint32_t symbol = 0, length = 0;
    std::uint32_t window = 0;
    if (int st = bits->Window(&window)) return st;
    if (int st = MDB_huff_decode_symbol(table, window, &symbol, &length)) return st;
    std::uint32_t skipped = 0;
    if (length == 0 || length > 32) return MDB_BAD_DATA;
    if (int st = bits->Take(length, &skipped)) return st;
    const std::uint32_t magnitude = s >= 32 ? 0 : symbol << s;
    bool negative = sign < 0;
    if (sign == 0 && symbol != 0) {
        std::uint32_t bit = 0;
        if (int st = bits->Take(1, &bit)) return st;
        negative = bit != 0;
    }
    *d = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
    return MDB_OK;
}

void setType(MDB_point_type* point, std::uint8_t byte)
{
    point->type = static_cast<std::uint16_t>(0x10B + (byte >> 5));
    point->subtype = byte & 0x1F;
}

} // namespace

std::uint32_t MDB_group_number_width(std::uint32_t flags)
{
    return ((flags >> 16) & 6) + 4;
}


int MDB_read_field_header(MDB_bits_type* rd, std::uint32_t flags, MDB_field_header_type* header)
{
    if (!rd || !header) return MDB_BAD_DATA;
    *header = MDB_field_header_type{};
    std::uint32_t length = 0, value = 0, width = 0;
    if (int st = MDB_bits_fieldcode(rd, &length, &value, &width)) return st;
    header->length = length;
    header->at_position = (value & 1) != 0;
    header->has_number = (value & 2) != 0;
    std::uint32_t number = value >> 2, bits = width - 2;
    if (header->has_number) {
        const std::uint32_t wanted = MDB_group_number_width(flags);
        while (bits < wanted) {
            std::uint32_t b = 0;
            if (int st = MDB_bits_byte(rd, &b)) return st;
            number |= b << bits;
            bits += 8;
        }
    }
    header->number = number;
    header->number_bits = bits;
    header->value = (number << 2) | (value & 3);
    header->width = bits + 2;
    header->end = MDB_bits_byte_position(rd) + length;
    return MDB_OK;
}

int MDB_read_field_text(MDB_bits_type* rd, std::uint32_t flags, std::uint16_t* number, std::uint32_t* label)
{
    MDB_field_header_type h;
    if (int st = MDB_read_field_header(rd, flags, &h)) return st;
    if (label) {
        if (h.at_position) {
            *label = 0x80000000u + MDB_bits_byte_position(rd);
        } else {
            if (h.length < 3) return MDB_BAD_DATA;  // no room for the label offset
            std::uint32_t v = 0;
            if (int st = MDB_bits_get(rd, &v, 22)) return st;
            *label = v;
        }
    }
    if (number && h.has_number) *number = static_cast<std::uint16_t>(lowBits(h.number, MDB_group_number_width(flags)));
    return MDB_bits_seek(rd, h.end);
}

int MDB_addr_group_first(MDB_map_type* map, MDB_point_type* point, std::uint32_t data_position)
{
    if (!map || !point) return MDB_BAD_DATA;
    MDB_addr_group_type& g = map->rgn.group;
    g.run_pos = 0;
    g.value = 0;
    std::uint32_t n = (point->subtype & 0x1Fu) + 1;
    const std::uint32_t first = map->rgn.cursor[MDB_SEC_EXT_POINTS].index;
    const std::uint32_t wanted = point->index & 0xFFFu;
    if (n < 32 && wanted >= first + n) return MDB_OK;

    MDB_bits_type rd;
    if (int st = MDB_bits_open_at(&rd, map->rgn.file, data_position, MDB_bit_order::lsb_first, "address group")) return st;
    std::uint32_t h = 0, length = 0, v = 0;
    if (int st = MDB_bits_byte(&rd, &h)) return st;
    if ((h & 0xE0) != 0xE0) return MDB_BAD_DATA;
    if (int st = MDB_bits_varnum(&rd, &length)) return st;
    const std::uint64_t end = std::uint64_t{MDB_bits_byte_position(&rd)} + length;
    if (end > (MDB_file_is_open(map->rgn.file) ? map->rgn.file->size : 0)) return MDB_BAD_DATA;
    std::uint8_t base[2] = {};
    if (int st = MDB_bits_read(&rd, base, (h & 2) ? 2 : 1)) return st;
    v = base[0] | (static_cast<std::uint32_t>(base[1]) << 8);
    std::uint32_t value = (v + 1) & 0x1FFFF;
    if ((point->subtype & 0x1F) == 31) {
        std::uint32_t c = 0;
        if (int st = MDB_bits_byte(&rd, &c)) return st;
        n = c + 1;
        if (wanted >= first + n) return MDB_OK;
    }
    if (h & 4) {
        std::uint32_t e = 0;
        if (int st = MDB_bits_byte(&rd, &e)) return st;
        value |= e << 17;
    }
    g.value = value;
    g.count = n;
    g.end = static_cast<std::uint32_t>(end);
    g.lat = point->latitude;
    g.lon = point->longitude;
    g.lon_sign = g.lat_sign = 0;
    g.bits_used = 0;
    g.number = 0;

    point->info = static_cast<std::int32_t>(MDB_bits_byte_position(&rd));
    point->group_value = value;
    std::uint32_t label = 0;
    if (int st = MDB_read_field_text(&rd, value, &g.number, &label)) return st;
    point->label = static_cast<std::int32_t>(label);
    point->group_number = static_cast<std::int16_t>(g.number);
    g.field_pos = MDB_bits_byte_position(&rd);
    for (std::uint32_t i = 1; i < n; ++i) {
        if (MDB_bits_byte_position(&rd) >= g.end) return MDB_BAD_DATA;
        if (int st = MDB_read_field_text(&rd, value, nullptr, nullptr)) return st;
    }
    const std::uint32_t run = MDB_bits_byte_position(&rd);
    if (std::uint64_t{run} + n > g.end) return MDB_BAD_DATA;
    std::uint32_t type = 0;
    if (int st = MDB_bits_byte(&rd, &type)) return st;
    setType(point, static_cast<std::uint8_t>(type));
    g.type_pos = run + 1;
    if (n > 1) {
        const MDB_huff_table_type* table = nullptr;
        if (int st = geometryTable(map, &table)) return st;
        GroupBits_t bits;
        if (int st = bits.Load(map, run + n, 0, g.end)) return st;
        std::int16_t* signs[2] = {&g.lon_sign, &g.lat_sign};
        for (std::int16_t* sign : signs) {
            std::uint32_t fixed = 0, negative = 0;
            if (int st = bits.Take(1, &fixed)) return st;
            if (fixed) {
                if (int st = bits.Take(1, &negative)) return st;
                *sign = negative ? -1 : 1;
            }
        }
        g.bits_used = bits.Used();
    }
    g.run_pos = g.field_pos == run ? 0 : run;
    return MDB_OK;
}

int MDB_addr_group_next(MDB_map_type* map, MDB_point_type* point)
{
    if (!map || !point) return MDB_BAD_DATA;
    MDB_addr_group_type& g = map->rgn.group;
    point->label = -1;
    point->info = static_cast<std::int32_t>(g.field_pos);
    point->group_value = g.value;
    if (g.run_pos == 0 || g.field_pos >= g.run_pos || g.type_pos >= g.end) return MDB_BAD_DATA;
    const MDB_subdiv_type& s = map->tre.subdiv;
    const unsigned shiftBits = static_cast<unsigned>(s.bits) + s.ext_bits;
    if (s.bits == 0 || shiftBits > 32) return MDB_BAD_DATA;

    MDB_bits_type rd;
    if (int st = MDB_bits_open_at(&rd, map->rgn.file, g.field_pos, MDB_bit_order::lsb_first, "address group fields")) return st;
    std::uint32_t label = 0;
    if (int st = MDB_read_field_text(&rd, g.value, &g.number, &label)) return st;
    point->label = static_cast<std::int32_t>(label);
    point->group_number = static_cast<std::int16_t>(g.number);
    g.field_pos = MDB_bits_byte_position(&rd);
    if (g.field_pos > g.run_pos) return MDB_BAD_DATA;

    std::uint8_t type = 0;
    if (int st = MDB_record_at(map->rgn.file, g.type_pos, &type, 1, "address group: type byte")) return st;
    setType(point, type);
    ++g.type_pos;

    const MDB_huff_table_type* table = nullptr;
    if (int st = geometryTable(map, &table)) return st;
    GroupBits_t bits;
    if (int st = bits.Load(map, g.run_pos + g.count, g.bits_used, g.end)) return st;
    std::int32_t dlon = 0, dlat = 0;
    const unsigned shift = 32 - shiftBits;
    if (int st = readDifference(table, &bits, g.lon_sign, shift, &dlon)) return st;
    if (int st = readDifference(table, &bits, g.lat_sign, shift, &dlat)) return st;
    g.bits_used = bits.Used();
    g.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.lon) + static_cast<std::uint32_t>(dlon));
    g.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(g.lat) + static_cast<std::uint32_t>(dlat));
    point->latitude = g.lat;
    point->longitude = g.lon;
    if (g.field_pos >= g.run_pos) g.run_pos = 0;
    return MDB_OK;
}

// --- extended point information
//
// Ordinary points keep their information in the point-properties records of LBL: a name label
// (bit 23: a field mask of the record's own follows), then the fields that both the map's
// global mask and the record's mask name, in bit order: house number, street, city, postal
// code, phone, exit, block A, block B, extra positions. Address points outside any group keep
// theirs in an address record of RGN, a bit stream after a header byte and its length.
