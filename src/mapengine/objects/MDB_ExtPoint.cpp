// MDB_ExtPoint.cpp - the extended information of points: address line, city, postal code,
// phone, exit data and further blocks, from the LBL point-properties records and the RGN
// address records.

#include "mapengine/objects/MDB_ExtPoint.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const kUnits[8] = {"# ", "APT ", "BLDG ", "DEPT ", "FL ", "RM ", "STE ", "UNIT "};
const char kDigits[] = "0123456789-?";
constexpr int kMaxPackedBytes = 64;  // far more than a number buffer holds

unsigned bitsFor(std::uint64_t n)
{
    unsigned b = 0;
    for (; n; n >>= 1) ++b;
    return b;
}

std::uint8_t pointKind(std::uint16_t type)
{
    if (type >= 0x29 && type <= 0x31) return MDB_XPI_SERVICES;
    if (type >= 0x20 && type <= 0x27) return MDB_XPI_EXITS;
    if (type >= 0x16 && type <= 0x1B) return MDB_XPI_KIND2;
    if (type == 0x1D) return MDB_XPI_TIDE;
    if (type == 0x12) return MDB_XPI_KIND4;
    return MDB_XPI_OTHER;
}

bool isAddressType(std::uint16_t type) { return type >= 0x10B && type <= 0x111; }

// Symbols of packed digits, kept within the buffer; trailing dashes go at the end.
struct Packed_t {
    char* out;
    int capacity;
    int n = 0;
    void Add(std::uint32_t v)
    {
        for (std::uint32_t s : {v / 11, v % 11})
            if (n < capacity - 1) out[n++] = kDigits[s];
    }
    void Finish()
    {
        while (n > 0 && out[n - 1] == '-') --n;
        out[n] = '\0';
    }
};

} // namespace

bool MDB_xpi_append(char* buffer, int capacity, const char* text)
{
    const std::size_t have = std::strlen(buffer), add = std::strlen(text);
    if (have + add + 1 > static_cast<std::size_t>(capacity)) return false;
    std::memcpy(buffer + have, text, add + 1);
    return true;
}

int MDB_xpi_label_text(MDB_map_type* map, std::uint32_t label, char* buffer, int capacity, std::uint32_t mode)
{
    buffer[0] = '\0';
    const int st = MDB_lbl_read_text(map, label, buffer, capacity, mode);
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}

namespace {

// The number part of a number text and its unit: characters up to the first single dash
// ("--" a dash); the character after that dash picks the designator ('0' to '7'; any other
// one gives designator 0 or, without anyDesignator, no unit) and the rest is the unit text.
struct NumberText_t {
    char number[MDB_XPI_TEXT] = {};
    bool hasUnit = false;
    int designator = 0;
    const char* unit = "";
};

void splitNumber(const char* text, NumberText_t* out, bool anyDesignator)
{
    int n = 0;
    const char* p = text;
    while (*p && n < MDB_XPI_TEXT - 1) {
        if (*p == '-') {
            if (p[1] != '-') break;
            out->number[n++] = '-';
            p += 2;
            continue;
        }
        out->number[n++] = *p++;
    }
    out->number[n] = '\0';
    if (*p != '-') return;
    const char x = p[1];
    if (x >= '0' && x <= '7') {
        out->designator = x - '0';
    } else if (!anyDesignator || x == '\0') {
        return;
    }
    out->hasUnit = true;
    out->unit = p + 2;
}

int readBytes(MDB_section_type* rd, unsigned n, std::uint32_t* value, const char* what)
{
    return MDB_section_uint(rd, n, value, what);
}

// An index into an LBL table: 1, 2 or 3 bytes by the table's record count.
int readIndex(MDB_section_type* rd, const MDB_lbl_section_type& table, std::int32_t* index)
{
    const std::int32_t count = table.count;
    const unsigned n = count < 256 ? 1 : count < 65536 ? 2 : 3;
    std::uint32_t v = 0;
    if (int st = readBytes(rd, n, &v, "LBL point properties: table index")) return st;
    *index = static_cast<std::int32_t>(v);
    return MDB_OK;
}

// A table index of an address record: bits(count - 1) bits plus 1.
int readBitIndex(MDB_bits_type* rd, std::int32_t count, std::int32_t* index)
{
    if (count <= 0) return MDB_BAD_DATA;
    if (count == 1) {
        *index = 1;
        return MDB_OK;
    }
    std::uint32_t v = 0;
    if (int st = MDB_bits_get(rd, &v, bitsFor(static_cast<std::uint32_t>(count - 1)))) return st;
    *index = static_cast<std::int32_t>(v + 1);
    return MDB_OK;
}

// A fixed-width text of a number prefix or suffix record.
void copyRecordText(const std::uint8_t* bytes, unsigned width, char* out)
{
    unsigned i = 0;
    for (; i < width && bytes[i]; ++i) out[i] = static_cast<char>(bytes[i]);
    out[i] = '\0';
}

int readRecord(MDB_map_type* map, const MDB_lbl_section_type& table, std::int32_t index, std::uint8_t* bytes,
               unsigned size)
{
    if (index < 0 || index >= table.count || table.rec_size < size) return MDB_BAD_DATA;
    const std::uint64_t at = std::uint64_t{table.offset} + std::uint64_t(index) * table.rec_size;
    return MDB_record_at(map->lbl.file, at, bytes, size, "LBL table record");
}

// Block A: bytes up to one with bit 7 set, 4 bits of the packed length and a 3-bit value each;
// more than four such bytes would overflow the 16-bit length.
int readBlockA(MDB_section_type* rd, MDB_ext_point_info_type* info)
{
    std::uint32_t length = 0, values = 0;
    for (unsigned k = 0;; ++k) {
        if (k >= 4) return MDB_BAD_DATA;
        std::uint8_t b = 0;
        if (int st = MDB_section_u8(rd, &b, "LBL point properties: block A head")) return st;
        length |= static_cast<std::uint32_t>(b & 0xF) << (4 * k);
        values |= static_cast<std::uint32_t>((b >> 4) & 7) << (3 * k);
        if (b & 0x80) break;
    }
    info->a_length = static_cast<std::uint16_t>(length);
    info->a_values = values;
    info->a_start = static_cast<std::uint32_t>(rd->position);
    const std::uint64_t end = rd->position + length;
    if (end > rd->end) return MDB_fail("LBL point properties: block A length", rd->position);
    if (values & 4) {
        if (length < 3) return MDB_fail("LBL point properties: block A value", rd->position);
        rd->position = end - 3;
        std::uint32_t v = 0;
        if (int st = readBytes(rd, 3, &v, "LBL point properties: block A value")) return st;
        info->a_value = static_cast<std::int32_t>(v);
    }
    rd->position = end;
    return MDB_OK;
}

int readBlockB(MDB_section_type* rd, MDB_ext_point_info_type* info)
{
    std::uint32_t length = 0, v = 0;
    if (int st = MDB_section_fieldnum(rd, &length, "LBL point properties: block B length")) return st;
    const std::uint64_t end = rd->position + length;
    if (end > rd->end) return MDB_fail("LBL point properties: block B length", rd->position);
    const char* what = "LBL point properties: block B";
    if (int st = readBytes(rd, 1, &v, what)) return st;
    info->b_flags = static_cast<std::uint8_t>(v);
    if (info->b_flags & 0x01) {
        if (int st = readBytes(rd, 3, &v, what)) return st;
        info->b_value1 = static_cast<std::uint16_t>(v);
        info->b_byte1 = static_cast<std::uint8_t>(v >> 16);
    }
    if (info->b_flags & 0x02) {
        if (int st = readBytes(rd, 3, &v, what)) return st;
        info->b_value2 = static_cast<std::uint16_t>(v);
        info->b_byte2 = static_cast<std::uint8_t>(v >> 16);
    }
    if (info->b_flags & 0x0C) {
        if (int st = readBytes(rd, 1, &v, what)) return st;
        info->b_bytes[0] = static_cast<std::uint8_t>(v);
    }
    if (info->b_flags & 0x30) {
        if (int st = readBytes(rd, 1, &v, what)) return st;
        info->b_bytes[1] = static_cast<std::uint8_t>(v);
    }
    if (info->b_flags & 0x40)
        if (int st = readBytes(rd, 4, &info->b_value, what)) return st;
    if (rd->position > end) return MDB_fail("LBL point properties: block B fields", end);
    rd->position = end;
    return MDB_OK;
}

int readEntries(MDB_section_type* rd, MDB_ext_point_info_type* info)
{
    std::uint32_t length = 0, v = 0;
    if (int st = MDB_section_fieldnum(rd, &length, "LBL point properties: entries length")) return st;
    const std::uint64_t end = rd->position + length;
    if (end > rd->end || length < 1) return MDB_fail("LBL point properties: entries length", rd->position);
    if (int st = readBytes(rd, 1, &v, "LBL point properties: entry count")) return st;
    info->entries = static_cast<std::uint8_t>(v);
    info->entries_at = static_cast<std::uint32_t>(rd->position);
    rd->position = end;
    return MDB_OK;
}

// The address line of a point-properties record: the number (up to its unit marker), a
// blank, the street text; then a blank, the designator and the unit.
int buildPropsLine(MDB_ext_point_info_type* info, const char* numberText, const char* street)
{
    NumberText_t n;
    splitNumber(numberText, &n, true);
    char line[MDB_XPI_TEXT] = {};
    if (!MDB_xpi_append(line, MDB_XPI_TEXT, n.number)) return MDB_NO_ROOM;
    info->number_length = static_cast<std::uint8_t>(std::strlen(line));
    if (street[0]) {
        if (line[0] && !MDB_xpi_append(line, MDB_XPI_TEXT, " ")) return MDB_NO_ROOM;
        if (!MDB_xpi_append(line, MDB_XPI_TEXT, street)) return MDB_NO_ROOM;
    }
    if (n.hasUnit && line[0]) {
        const std::size_t before = std::strlen(line);
        if (!MDB_xpi_append(line, MDB_XPI_TEXT, " ") || !MDB_xpi_append(line, MDB_XPI_TEXT, kUnits[n.designator]) ||
            !MDB_xpi_append(line, MDB_XPI_TEXT, n.unit))
            return MDB_NO_ROOM;
        info->unit_length = static_cast<std::uint8_t>(std::strlen(line) - before - 2);
    }
    std::memcpy(info->text, line, sizeof line);
    return MDB_OK;
}

int propertiesInfo(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point, std::uint32_t mode)
{
    const MDB_lbl_info_type& lbl = map->lbl;
    const MDB_lbl_section_type& props = lbl.section[MDB_LBL_POINT_PROPS];
    if (point->info < 0 || lbl.point_props_shift > 31) return MDB_NOT_FOUND;
    const std::uint64_t position = std::uint64_t(static_cast<std::uint32_t>(point->info)) << lbl.point_props_shift;
    if (position >= props.length) return MDB_NOT_FOUND;
    // A record may reach to the end of the file.
    MDB_section_type rd;
    if (int st = MDB_section_open(&rd, lbl.file, props.offset + position, UINT64_MAX, "LBL point properties: record"))
        return st;
    std::uint32_t v = 0;
    if (int st = readBytes(&rd, 3, &v, "LBL point properties: name")) return st;
    info->name = static_cast<std::int32_t>(v & 0x3FFFFF);
    std::uint32_t own = 0xFFFFFFFFu;
    if (v & 0x800000) {
        // The record's own mask: 7 bits a byte, lowest first; five bytes hold every field.
        own = 0;
        for (unsigned k = 0;; ++k) {
            if (k >= 5) return MDB_BAD_DATA;
            std::uint8_t b = 0;
            if (int st = MDB_section_u8(&rd, &b, "LBL point properties: field mask")) return st;
            own |= static_cast<std::uint32_t>(b & 0x7F) << (7 * k);
            if (b & 0x80) break;
        }
    }
    const std::uint32_t global = props.word & 0x1FF;
    unsigned next = 0;
    const auto present = [&](std::uint32_t field) {
        if (!(global & field)) return false;
        return ((own >> next++) & 1) != 0;
    };
    char numberText[MDB_XPI_NUMBER] = {};
    char street[MDB_XPI_TEXT] = {};
    if (present(0x01))
        if (int st = MDB_read_number_field(&rd, map, numberText, MDB_XPI_NUMBER)) return st;
    if (present(0x02)) {
        if (int st = readBytes(&rd, 3, &v, "LBL point properties: street")) return st;
        if (info->kind == MDB_XPI_KIND2 && (v & 0x400000)) {
            info->street = static_cast<std::int32_t>(v);
        } else {
            info->street = static_cast<std::int32_t>(v & 0x3FFFFF);
            if (MDB_xpi_label_text(map, static_cast<std::uint32_t>(info->street), street, MDB_XPI_TEXT, mode) != MDB_OK) {
                info->street = -1;
                street[0] = '\0';
            }
            info->street_length = static_cast<std::uint8_t>(std::strlen(street));
        }
    }
    if (numberText[0] || street[0])
        if (int st = buildPropsLine(info, numberText, street)) return st;
    if (present(0x04))
        if (int st = readIndex(&rd, lbl.section[MDB_LBL_CITIES], &info->city)) return st;
    if (present(0x08))
        if (int st = readIndex(&rd, lbl.section[MDB_LBL_POSTAL_CODES], &info->postal_code)) return st;
    if (present(0x10))
        if (int st = MDB_read_number_field(&rd, map, info->number, MDB_XPI_NUMBER)) return st;
    if (present(0x20)) {
        if (int st = readBytes(&rd, 3, &v, "LBL point properties: exit")) return st;
        info->exit_label = static_cast<std::int32_t>(v & 0x3FFFFF);
        info->exit_flag = (v >> 22) & 1;
        if (int st = readIndex(&rd, lbl.section[MDB_LBL_HIGHWAYS], &info->highway)) return st;
        if (v & 0x800000)
            if (int st = readIndex(&rd, lbl.section[MDB_LBL_EXITS], &info->exit_facility)) return st;
    }
    if (present(0x40))
        if (int st = readBlockA(&rd, info)) return st;
    if (present(0x80))
        if (int st = readBlockB(&rd, info)) return st;
    if (present(0x100))
        if (int st = readEntries(&rd, info)) return st;
    return MDB_OK;
}

// An address point outside any group: its address record in RGN.
int addressInfo(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point, std::uint32_t mode)
{
    info->kind = MDB_XPI_SERVICES;
    info->name = point->label;
    if (point->info < 0) return MDB_NOT_FOUND;
    MDB_bits_type rd;
    if (int st = MDB_bits_open_at(&rd, map->rgn.file, static_cast<std::uint32_t>(point->info), MDB_bit_order::lsb_first, "extended point address")) return st;
    std::uint32_t h = 0, length = 0, v = 0;
    if (int st = MDB_bits_byte(&rd, &h)) return st;
    if ((h & 0xF0) != 0xF0) return MDB_BAD_DATA;
    if (int st = MDB_bits_varnum(&rd, &length)) return st;
    if (h & 1) {
        char scratch[MDB_XPI_TEXT];
        std::uint32_t end = 0;
        const std::uint32_t at = MDB_bits_byte_position(&rd);
        if (int st = MDB_lbl_read_text(map, 0x80000000u | at, scratch, MDB_XPI_TEXT, mode, &end)) return st;
        if (end < at) return MDB_BAD_DATA;
        if (int st = MDB_bits_seek(&rd, end)) return st;
    } else if (int st = MDB_bits_get(&rd, &v, 22)) {
        return st;
    }
    char* text = info->text;
    char unit[MDB_XPI_NUMBER] = {};
    std::uint32_t bit = 0;
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    if (bit) {
        if (int st = MDB_read_number_bits(&rd, map, text, MDB_XPI_TEXT)) return st;
        if (int st = MDB_split_unit(text, unit, MDB_XPI_NUMBER)) return st;
        std::memcpy(info->number, unit, sizeof unit);
        info->number_length = static_cast<std::uint8_t>(std::strlen(text));
        info->unit_length = static_cast<std::uint8_t>(std::strlen(unit));
    }
    const std::size_t numberLength = std::strlen(text);
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    if (bit) {
        if (int st = MDB_bits_get(&rd, &v, 22)) return st;
        info->street = static_cast<std::int32_t>(v);
        if (numberLength > 150) return MDB_NO_ROOM;
        char street[MDB_XPI_TEXT] = {};
        const int room = static_cast<int>(150 - numberLength) - (numberLength ? 1 : 0);
        if (room > 0)
            if (int st = MDB_xpi_label_text(map, v, street, room + 1, mode)) return st;
        if (numberLength && street[0] && !MDB_xpi_append(text, MDB_XPI_TEXT, " ")) return MDB_NO_ROOM;
        if (!MDB_xpi_append(text, MDB_XPI_TEXT, street)) return MDB_NO_ROOM;
        const std::size_t all = std::strlen(text);
        info->street_length = static_cast<std::uint8_t>(numberLength ? all - numberLength - (street[0] ? 1 : 0) : all);
        if (unit[0] && (!MDB_xpi_append(text, MDB_XPI_TEXT, " ") || !MDB_xpi_append(text, MDB_XPI_TEXT, unit))) return MDB_NO_ROOM;
    } else if (unit[0]) {
        if ((text[0] && !MDB_xpi_append(text, MDB_XPI_TEXT, " ")) || !MDB_xpi_append(text, MDB_XPI_TEXT, unit)) return MDB_NO_ROOM;
    }
    if (unit[0]) info->number[0] = '\0';  // the unit has moved into the address line
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    if (bit)
        if (int st = readBitIndex(&rd, map->lbl.section[MDB_LBL_CITIES].count, &info->city)) return st;
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    if (bit)
        if (int st = readBitIndex(&rd, map->lbl.section[MDB_LBL_POSTAL_CODES].count, &info->postal_code)) return st;
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    if (bit)
        if (int st = MDB_read_coded_number(map, &rd, info->number, MDB_XPI_NUMBER)) return st;
    return MDB_OK;
}

} // namespace

int MDB_read_addr_ref(MDB_map_type* map, const MDB_point_type* point, MDB_addr_ref_type* ref)
{
    if (!map || !point || !ref) return MDB_BAD_DATA;
    *ref = MDB_addr_ref_type{};
    const std::uint32_t flags = point->group_value;
    ref->name_index = static_cast<std::uint8_t>((flags >> 19) & 3);
    ref->follow = static_cast<std::uint8_t>((flags >> 21) & 1);
    if (point->info < 0) return MDB_NOT_FOUND;
    MDB_bits_type rd;
    if (int st = MDB_bits_open_at(&rd, map->rgn.file, static_cast<std::uint32_t>(point->info), MDB_bit_order::lsb_first, "extended point address")) return st;
    MDB_field_header_type h;
    if (int st = MDB_read_field_header(&rd, flags, &h)) return st;
    std::uint32_t v = 0;
    if (h.at_position) {
        char scratch[MDB_XPI_TEXT];
        std::uint32_t end = 0;
        const std::uint32_t at = MDB_bits_byte_position(&rd);
        if (int st = MDB_lbl_read_text(map, 0x80000000u | at, scratch, MDB_XPI_TEXT, 0, &end)) return st;
        if (end < at) return MDB_BAD_DATA;
        if (int st = MDB_bits_seek(&rd, end)) return st;
    } else {
        // The label offset is passed over; the number bits of the header and the two bits
        // after the label are read again as the start of the record's bits.
        if (int st = MDB_bits_get(&rd, &v, 22)) return st;
        std::uint32_t x = 0;
        if (int st = MDB_bits_get(&rd, &x, 2)) return st;
        if (h.number_bits + 2 > 32) return MDB_BAD_DATA;
        if (int st = MDB_bits_unread(&rd, h.number | x << h.number_bits, h.number_bits + 2)) return st;
    }
    if (h.has_number)
        if (int st = MDB_bits_get(&rd, &v, MDB_group_number_width(flags))) return st;
    std::uint32_t bit = 0;
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    ref->second_side = static_cast<std::uint8_t>(bit);
    if (ref->name_index == 3) {
        if (int st = MDB_bits_get(&rd, &v, 2)) return st;
        ref->name_index = static_cast<std::uint8_t>(v);
    }
    if (ref->follow) {
        if (int st = MDB_bits_get(&rd, &v, 3)) return st;
        ref->follow = static_cast<std::uint8_t>(v);
    }
    // The number's width: up to three 1 bits before the bit that ends the count.
    unsigned ones = 0;
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    while (bit && ones < 3) {
        ++ones;
        if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    }
    const unsigned width = (ones + bit) * 4 + 4;
    if (width < 20) {
        ref->number_is_label = 0;
        if (int st = MDB_bits_get(&rd, &ref->number, width)) return st;
    } else if (int st = MDB_bits_get(&rd, &ref->number, 22)) {
        return st;
    }
    if (flags & (1u << 22)) {
        if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
        if (bit) {
            if (int st = MDB_bits_get(&rd, &v, 22)) return st;
            ref->second_label = static_cast<std::int32_t>(v);
        }
    }
    if (int st = MDB_bits_get(&rd, &bit, 1)) return st;
    if (bit)
        if (int st = MDB_read_coded_number(map, &rd, ref->phone, MDB_XPI_NUMBER)) return st;
    return MDB_OK;
}

int MDB_read_number_field(MDB_section_type* rd, MDB_map_type* map, char* buffer, int capacity)
{
    if (!rd || !map || !buffer || capacity <= 0) return MDB_BAD_DATA;
    buffer[0] = '\0';
    std::uint8_t b = 0;
    if (int st = MDB_section_u8(rd, &b, "number field")) return st;
    if (!(b & 0x80)) {
        std::uint8_t w[2];
        if (int st = MDB_section_bytes(rd, w, 2, "number field: label")) return st;
        const std::uint32_t label = (static_cast<std::uint32_t>(b) << 16 | w[0] | w[1] << 8) & 0x3FFFFF;
        return MDB_xpi_label_text(map, label, buffer, capacity, 0);
    }
    Packed_t p{buffer, capacity};
    p.Add(b & 0x7F);
    for (int i = 0;; ++i) {
        if (i >= kMaxPackedBytes) return MDB_BAD_DATA;
        if (int st = MDB_section_u8(rd, &b, "number field: packed digits")) return st;
        p.Add(b & 0x7F);
        if (b & 0x80) break;
    }
    p.Finish();
    return MDB_OK;
}

int MDB_read_number_bits(MDB_bits_type* rd, MDB_map_type* map, char* buffer, int capacity)
{
    if (!rd || !map || !buffer || capacity <= 0) return MDB_BAD_DATA;
    buffer[0] = '\0';
    std::uint32_t b = 0;
    if (int st = MDB_bits_get(rd, &b, 8)) return st;
    if (!(b & 0x80)) {
        std::uint32_t w = 0;
        if (int st = MDB_bits_get(rd, &w, 16)) return st;
        return MDB_xpi_label_text(map, (b << 16 | w) & 0x3FFFFF, buffer, capacity, 0);
    }
    Packed_t p{buffer, capacity};
    p.Add(b & 0x7F);
    for (int i = 0;; ++i) {
        if (i >= kMaxPackedBytes) return MDB_BAD_DATA;
        if (int st = MDB_bits_get(rd, &b, 8)) return st;
        p.Add(b & 0x7F);
        if (b & 0x80) break;
    }
    p.Finish();
    return MDB_OK;
}

int MDB_split_unit(char* text, char* unit, int capacity)
{
    if (!text || !unit || capacity <= 0) return MDB_BAD_DATA;
    unit[0] = '\0';
    NumberText_t n;
    splitNumber(text, &n, false);
    int status = MDB_OK;
    if (n.hasUnit && !(MDB_xpi_append(unit, capacity, kUnits[n.designator]) && MDB_xpi_append(unit, capacity, n.unit))) {
        unit[0] = '\0';
        status = MDB_NO_ROOM;
    }
    std::memcpy(text, n.number, std::strlen(n.number) + 1);
    return status;
}

int MDB_read_coded_number(MDB_map_type* map, MDB_bits_type* rd, char* buffer, int capacity)
{
    if (!map || !rd || !buffer || capacity <= 0) return MDB_BAD_DATA;
    buffer[0] = '\0';
    std::uint32_t bit = 0;
    if (int st = MDB_bits_get(rd, &bit, 1)) return st;
    if (!bit) {
        std::uint32_t label = 0;
        if (int st = MDB_bits_get(rd, &label, 22)) return st;
        return MDB_xpi_label_text(map, label, buffer, capacity, 0);
    }
    const MDB_lbl_section_type& prefixes = map->lbl.section[MDB_LBL_NUMBER_PREFIXES];
    const MDB_lbl_section_type& suffixes = map->lbl.section[MDB_LBL_NUMBER_SUFFIXES];
    if (prefixes.count <= 0) return MDB_BAD_DATA;
    std::int32_t i = 0;
    if (prefixes.count > 1)
        for (;;) {
            if (int st = MDB_bits_get(rd, &bit, 1)) return st;
            if (!bit) break;
            if (++i >= prefixes.count) return MDB_BAD_DATA;
        }
    const unsigned textWidth = prefixes.word & 7, valueWidth = (prefixes.word >> 3) & 3;
    const unsigned suffixWidth = suffixes.word & 7;
    std::uint8_t record[12] = {};
    if (int st = readRecord(map, prefixes, i, record, textWidth + valueWidth)) return st;
    char part[8];
    copyRecordText(record, textWidth, part);
    if (!MDB_xpi_append(buffer, capacity, part)) return MDB_NO_ROOM;
    std::uint32_t value = 0, next = static_cast<std::uint32_t>(std::max(suffixes.count, 0));
    for (unsigned k = 0; k < valueWidth; ++k) value |= static_cast<std::uint32_t>(record[textWidth + k]) << (8 * k);
    if (i + 1 < prefixes.count) {
        if (int st = readRecord(map, prefixes, i + 1, record, textWidth + valueWidth)) return st;
        next = 0;
        for (unsigned k = 0; k < valueWidth; ++k) next |= static_cast<std::uint32_t>(record[textWidth + k]) << (8 * k);
    }
    if (next < value) return MDB_BAD_DATA;
    const std::uint32_t range = next - value == 0 ? 1 : next - value;
    std::uint32_t g = 0;
    if (int st = MDB_bits_get(rd, &g, bitsFor(range - 1))) return st;
    if (int st = readRecord(map, suffixes, static_cast<std::int32_t>(g + value), record, suffixWidth)) return st;
    copyRecordText(record, suffixWidth, part);
    if (!MDB_xpi_append(buffer, capacity, part)) return MDB_NO_ROOM;
    const unsigned d = (map->lbl.section[MDB_LBL_POINT_PROPS].word >> 9) & 0xF;
    if (d == 0) return MDB_OK;
    if (d > 9) return MDB_BAD_DATA;
    std::uint32_t limit = 1;
    for (unsigned k = 0; k < d; ++k) limit *= 10;
    std::uint32_t digits = 0;
    if (int st = MDB_bits_get(rd, &digits, bitsFor(limit - 1))) return st;
    char number[16];
    std::snprintf(number, sizeof number, "%0*u", static_cast<int>(d), digits);
    return MDB_xpi_append(buffer, capacity, number) ? MDB_OK : MDB_NO_ROOM;
}

int MDB_ext_point_info_with(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                            std::uint32_t mode, MDB_road_address_fn road_address)
{
    if (!map || !info || !point) return MDB_BAD_DATA;
    *info = MDB_ext_point_info_type{};
    info->properties = point->info;
    info->kind = pointKind(point->type);
    if (isAddressType(point->type)) {
        info->properties = -1;
        // Members of a group block take their house numbers from the road's address data.
        if (point->group_value & 0x1FFFF) return road_address ? road_address(map, info, point, mode) : MDB_NOT_FOUND;
        return addressInfo(map, info, point, mode);
    }
    return propertiesInfo(map, info, point, mode);
}

int MDB_ext_entry_first(MDB_map_type* map, MDB_ext_entry_iter_type* iter)
{
    if (!map || !iter || !iter->info) return MDB_BAD_DATA;
    iter->left = iter->info->entries & 0xF;
    iter->next = iter->info->entries_at;
    return MDB_ext_entry_next(map, iter);
}

int MDB_ext_entry_next(MDB_map_type* map, MDB_ext_entry_iter_type* iter)
{
    if (!map || !iter || !iter->info) return MDB_BAD_DATA;
    if (iter->left == 0) return MDB_NOT_FOUND;
    const bool labelled = (iter->info->entries & 0x10) != 0;
    const unsigned size = labelled ? 9 : 6;
    std::uint8_t b[9] = {};
    if (int st = MDB_record_at(map->lbl.file, iter->next, b, size, "LBL extra position")) return st;
    const std::uint32_t lat = MDB_le24(b);
    const std::uint32_t lon = MDB_le24(b + 3);
    iter->latitude = MDB_map_units(static_cast<std::int32_t>(lat));
    iter->flag = (lon & 0x800000) ? 0 : 1;
    iter->longitude = MDB_map_units(MDB_sign_extend(lon, 23));
    iter->label = 0;
    iter->label_kind = 0;
    if (labelled) {
        const std::uint32_t v = MDB_le24(b + 6);
        iter->label = b[8] > 191 ? 0 : v & 0x3FFFFF;
        iter->label_kind = static_cast<std::uint8_t>(v >> 22);
    }
    --iter->left;
    iter->next += size;
    return MDB_OK;
}
