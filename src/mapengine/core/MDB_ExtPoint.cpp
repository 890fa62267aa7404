// MDB_ExtPoint.cpp - the extended information of points: address line, city, postal code,
// phone, exit data and further blocks, from the LBL point-properties records and the RGN
// address records.

#include "mapengine/core/MDB_ExtPoint.h"

#include "mapengine/core/MDB_Failure.h"
#include "mapengine/core/MDB_Huffman.h"
#include "mapengine/core/MDB_Label.h"
#include "mapengine/core/MDB_NetRoad.h"
#include "mapengine/core/MDB_Objects.h"
#include "mapengine/core/MDB_Search.h"
#include "mapengine/core/MDB_Section.h"
#include "mapengine/routing/MDB_ULine.h"
#include "mapengine/search/MDB_AddrData.h"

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

// Appends text at the end of buffer; false when the whole does not fit.
bool append(char* buffer, int capacity, const char* text)
{
    const std::size_t have = std::strlen(buffer), add = std::strlen(text);
    if (have + add + 1 > static_cast<std::size_t>(capacity)) return false;
    std::memcpy(buffer + have, text, add + 1);
    return true;
}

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

int readLabelText(MDB_map_type* map, std::uint32_t label, char* buffer, int capacity, std::uint32_t mode)
{
    buffer[0] = '\0';
    const int st = MDB_lbl_read_text(map, label, buffer, capacity, mode);
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}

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
    if (!append(line, MDB_XPI_TEXT, n.number)) return MDB_NO_ROOM;
    info->number_length = static_cast<std::uint8_t>(std::strlen(line));
    if (street[0]) {
        if (line[0] && !append(line, MDB_XPI_TEXT, " ")) return MDB_NO_ROOM;
        if (!append(line, MDB_XPI_TEXT, street)) return MDB_NO_ROOM;
    }
    if (n.hasUnit && line[0]) {
        const std::size_t before = std::strlen(line);
        if (!append(line, MDB_XPI_TEXT, " ") || !append(line, MDB_XPI_TEXT, kUnits[n.designator]) ||
            !append(line, MDB_XPI_TEXT, n.unit))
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
            if (readLabelText(map, static_cast<std::uint32_t>(info->street), street, MDB_XPI_TEXT, mode) != MDB_OK) {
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
            if (int st = readLabelText(map, v, street, room + 1, mode)) return st;
        if (numberLength && street[0] && !append(text, MDB_XPI_TEXT, " ")) return MDB_NO_ROOM;
        if (!append(text, MDB_XPI_TEXT, street)) return MDB_NO_ROOM;
        const std::size_t all = std::strlen(text);
        info->street_length = static_cast<std::uint8_t>(numberLength ? all - numberLength - (street[0] ? 1 : 0) : all);
        if (unit[0] && (!append(text, MDB_XPI_TEXT, " ") || !append(text, MDB_XPI_TEXT, unit))) return MDB_NO_ROOM;
    } else if (unit[0]) {
        if ((text[0] && !append(text, MDB_XPI_TEXT, " ")) || !append(text, MDB_XPI_TEXT, unit)) return MDB_NO_ROOM;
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

// An address point tied to a road: its house number from the range of its node in the road's
// address data, the city and postal code of its side, the street from the road's names.
int roadInfo(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point, std::uint32_t mode)
{
    MDB_addr_ref_type ref;
    if (int st = MDB_read_addr_ref(map, point, &ref)) return st;
    info->kind = MDB_XPI_SERVICES;
    info->name = point->label;
    std::memcpy(info->number, ref.phone, sizeof ref.phone);

    const std::uint32_t flags = point->group_value;
    MDB_line_type line;
    try {
        line.shape.points.reserve(2100);
    } catch (const std::bad_alloc&) {
        return MDB_NO_ROOM;
    }
    line.shape.subdivision = point->subdivision;
    line.shape.index = static_cast<std::uint16_t>(MDB_ID_ROAD_REF + (flags & 0xFFF));
    const std::uint32_t lineId = static_cast<std::uint32_t>(point->subdivision) << 16 | line.shape.index;
    if (int st = MDB_line_get(map, &line, 1, nullptr)) return st;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, line.net_road, &rec)) return st;
    std::uint32_t piece = 0;
    if (int st = MDB_link_to_line(map, &rec, lineId, &piece)) return st;
    // Number nodes of the pieces before the point's own.
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < piece; ++i) {
        if (int st = MDB_uline_get(map, &rec, i, &line, 2 | MDB_DETAIL_FLAG_BITS)) return st;
        for (const MDB_position_type& p : line.shape.points)
            if (p.lat & 1) ++k;
    }
    k += static_cast<std::uint16_t>(point->group_number);

    MDB_addr_block_type block;
    for (unsigned i = 0; i < ref.follow; ++i) {
        if (int st = MDB_addr_block_read(map, &rec, &block)) return st;
        const std::int32_t next = block.next_road == 0xFFFFFFFFu ? -1 : static_cast<std::int32_t>(block.next_road);
        if (int st = MDB_road_get(map, next, &rec)) return st;
    }
    if (!rec.has_address) return MDB_BAD_DATA;
    if (int st = MDB_addr_block_read(map, &rec, &block)) return st;
    if (int st = MDB_addr_walk_nodes(map, &block, k, ref.name_index)) return st;
    const int side = ref.second_side ? 1 : 0;
    info->city = block.city.side[side];
    info->postal_code = block.postal.side[side];
    const MDB_hnum_stream_type* stream = nullptr;
    if (!block.stream[0].ended) stream = &block.stream[0];
    else if (block.has_second && !block.stream[1].ended) stream = &block.stream[1];
    if (!stream) return MDB_BAD_DATA;
    const std::int64_t start = stream->start[side], end = stream->end[side];
    const std::int64_t house = start < end ? start + ref.number : start - ref.number;

    char numberText[MDB_XPI_TEXT] = {};
    if (ref.number_is_label) {
        if (int st = readLabelText(map, ref.number, numberText, MDB_XPI_TEXT, mode)) return st;
    } else {
        std::snprintf(numberText, sizeof numberText, "%u", static_cast<unsigned>(static_cast<std::uint32_t>(house)));
    }
    char unit[MDB_XPI_NUMBER] = {};
    if (int st = MDB_split_unit(numberText, unit, MDB_XPI_NUMBER)) return st;
    char* text = info->text;
    std::memcpy(text, numberText, std::strlen(numberText) + 1);
    info->number_length = static_cast<std::uint8_t>(std::strlen(text));
    info->unit_length = static_cast<std::uint8_t>(std::strlen(unit));
    char street[MDB_XPI_TEXT] = {};
    if (ref.name_index < 4 && rec.labels[ref.name_index] >= 0) {
        info->street = rec.labels[ref.name_index];
        if (int st = readLabelText(map, static_cast<std::uint32_t>(info->street), street, MDB_XPI_TEXT, mode)) return st;
    }
    if (text[0] && !append(text, MDB_XPI_TEXT, " ")) return MDB_NO_ROOM;
    if (!append(text, MDB_XPI_TEXT, street)) return MDB_NO_ROOM;
    info->street_length = static_cast<std::uint8_t>(std::strlen(street));
    if (unit[0] && (!append(text, MDB_XPI_TEXT, " ") || !append(text, MDB_XPI_TEXT, unit))) return MDB_NO_ROOM;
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

int MDB_addr_walk_nodes(MDB_map_type* map, MDB_addr_block_type* block, std::uint32_t k, std::uint32_t b)
{
    if (!map || !block || !block->present) return MDB_BAD_DATA;
    // A node beyond the block's nodes finds its lists and streams ended.
    const std::uint32_t nodes = std::min<std::uint32_t>(k, block->nodes);
    for (std::uint32_t i = 0; i <= nodes; ++i)
        if (int st = MDB_addr_runs_next(&block->postal)) return st;
    for (std::uint32_t i = 0; i <= nodes; ++i)
        if (int st = MDB_addr_runs_next(&block->city)) return st;
    for (std::uint32_t i = 0; i <= nodes; ++i)
        if (int st = MDB_hnum_next_range(&block->stream[0])) return st;
    MDB_hnum_stream_type& second = block->stream[1];
    if (!block->has_second || second.rd.left == 0) {
        second.ended = true;
        return MDB_OK;
    }
    // Each range takes bytes of the stream, which bounds the walk.
    const auto step = [&second]() { return MDB_hnum_next_range(&second); };
    for (std::uint32_t i = 0; i < nodes && !second.ended; ++i)
        do {
            if (int st = step()) return st;
        } while (!second.last_range && !second.ended);
    if (int st = step()) return st;
    const std::uint32_t bit = b < 4 ? 1u << b : 0;
    bool found = (second.label_mask & bit) != 0;
    while (!found && !second.last_range && !second.ended) {
        if (int st = step()) return st;
        found = (second.label_mask & bit) != 0;
    }
    if (!found) second.start[0] = second.start[1] = second.end[0] = second.end[1] = 0;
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
        return readLabelText(map, label, buffer, capacity, 0);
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
        return readLabelText(map, (b << 16 | w) & 0x3FFFFF, buffer, capacity, 0);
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
    if (n.hasUnit && !(append(unit, capacity, kUnits[n.designator]) && append(unit, capacity, n.unit))) {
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
        return readLabelText(map, label, buffer, capacity, 0);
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
    if (!append(buffer, capacity, part)) return MDB_NO_ROOM;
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
    if (!append(buffer, capacity, part)) return MDB_NO_ROOM;
    const unsigned d = (map->lbl.section[MDB_LBL_POINT_PROPS].word >> 9) & 0xF;
    if (d == 0) return MDB_OK;
    if (d > 9) return MDB_BAD_DATA;
    std::uint32_t limit = 1;
    for (unsigned k = 0; k < d; ++k) limit *= 10;
    std::uint32_t digits = 0;
    if (int st = MDB_bits_get(rd, &digits, bitsFor(limit - 1))) return st;
    char number[16];
    std::snprintf(number, sizeof number, "%0*u", static_cast<int>(d), digits);
    return append(buffer, capacity, number) ? MDB_OK : MDB_NO_ROOM;
}

int MDB_get_ext_point_info(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                           std::uint32_t mode)
{
    if (!map || !info || !point) return MDB_BAD_DATA;
    *info = MDB_ext_point_info_type{};
    info->properties = point->info;
    info->kind = pointKind(point->type);
    if (isAddressType(point->type)) {
        info->properties = -1;
        // Members of a group block take their house numbers from the road's address data.
        if (point->group_value & 0x1FFFF) return roadInfo(map, info, point, mode);
        return addressInfo(map, info, point, mode);
    }
    return propertiesInfo(map, info, point, mode);
}

int MDB_get_ext_point_info_near(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point)
{
    return MDB_get_ext_point_info(map, info, point, 4);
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
    const std::uint32_t lat = b[0] | b[1] << 8 | static_cast<std::uint32_t>(b[2]) << 16;
    const std::uint32_t lon = b[3] | b[4] << 8 | static_cast<std::uint32_t>(b[5]) << 16;
    iter->latitude = static_cast<std::int32_t>(lat << 8);
    iter->flag = (lon & 0x800000) ? 0 : 1;
    iter->longitude = static_cast<std::int32_t>(lon << 9) >> 1;
    iter->label = 0;
    iter->label_kind = 0;
    if (labelled) {
        const std::uint32_t v = b[6] | b[7] << 8 | static_cast<std::uint32_t>(b[8]) << 16;
        iter->label = b[8] > 191 ? 0 : v & 0x3FFFFF;
        iter->label_kind = static_cast<std::uint8_t>(v >> 22);
    }
    --iter->left;
    iter->next += size;
    return MDB_OK;
}
