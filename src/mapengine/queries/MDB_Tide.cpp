/*
 * Decodes tide records from the map's LBL subfile into the plain structs and sums that callers
 * use. Station offsets count from the start of the tide table, and tideOpen turns one into a
 * cursor for the field reads. Constituents are walked in order: MDB_tide_read_station finds the
 * header length, MDB_tide_const_first steps past the header, and MDB_tide_const_next carries on
 * from the position kept in the work space. MDB_tide_index_value and MDB_tide_list_value need a
 * station already filled by MDB_tide_read_full_station, because its flags and list offsets tell
 * them where and how to read. Tide points are read at their own file position and yield a station
 * reference.
 */
#include "mapengine/queries/MDB_Tide.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>

namespace {

// The table's start and length are words 0 and 1 of tide_words; the start is a position in the LBL
// file.
std::uint32_t tideOffset(const MDB_map_type* map) { return map->lbl.tide_words[0]; }
std::uint32_t tideLength(const MDB_map_type* map) { return map->lbl.tide_words[1]; }

// A cursor over the tide table, at offset bytes into it. 3 for an offset at or past its end.
int tideOpen(MDB_map_type* map, std::uint32_t offset, MDB_section_type* cur)
{
    if (offset >= tideLength(map)) return MDB_NOT_FOUND;
    if (int st = MDB_section_open(cur, map->lbl.file, tideOffset(map), tideLength(map), "tide table")) return st;
    return MDB_section_seek(cur, offset, "tide table");
}

// The sign applies to hours and minutes together: 5 hours, 30 minutes and negative gives -330, not
// -270.
std::int16_t tideMinutes(unsigned hours, unsigned minutes, bool negative)
{
    const int m = static_cast<int>(minutes + hours * 60);
    return static_cast<std::int16_t>(negative ? -m : m);
}

// The scales of a correction list: (reported scale, s1, s2).
void tideScales(bool thousandths, bool flag, std::uint16_t* scale, std::int32_t* s1, std::int32_t* s2)
{
    *s1 = *s2 = 1;
    if (thousandths) {
        *scale = 1000;
        if (!flag) *s1 = 10;
    } else if (flag) {
        *scale = 1000;
        *s2 = 10;
    } else {
        *scale = 100;
    }
}

} // namespace

unsigned MDB_tide_index_width(std::uint32_t table_length)
{
    // The limits are inclusive because offsets start at 0: a table of 256 bytes has offsets 0 to
    // 255, which still fit one byte.
    if (table_length <= 0x100) return 1;
    if (table_length <= 0x10000) return 2;
    if (table_length <= 0x1000000) return 3;
    return 0;
}

// The low four flag bits are hours, 0x10 is the sign and 0x20 announces a minutes byte. That byte
// sits between the flags and the 16-bit value, so the header is 1 + 2 = 3 bytes without it and 4
// with it.
int MDB_tide_read_station(MDB_map_type* map, MDB_tide_ref_info_type* info)
{
    if (info->station < 0) return MDB_NOT_FOUND;
    MDB_section_type cur;
    if (int st = tideOpen(map, static_cast<std::uint32_t>(info->station), &cur)) return st;
    info->header_length = 3;
    info->time_offset = 0;
    std::uint8_t flags = 0, minutes = 0;
    if (int st = MDB_section_u8(&cur, &flags, "tide station: flags")) return st;
    if (flags & 0x20) {
        if (int st = MDB_section_u8(&cur, &minutes, "tide station: minutes")) return st;
        info->header_length = 4;
    }
    info->time_offset = tideMinutes(flags & 0xF, minutes, flags & 0x10);
    return MDB_section_u16(&cur, &info->value, "tide station: value");
}

// Needs info as MDB_tide_read_station left it: a header_length of 0 means the header was not read
// and gives MDB_NOT_FOUND.
int MDB_tide_const_first(MDB_map_type* map, const MDB_tide_ref_info_type* info, MDB_tide_constituent_ws_type* ws)
{
    ws->position = -1;
    if (info->station < 0 || info->header_length == 0) return MDB_NOT_FOUND;
    // Added in 64 bits, so that a large station offset cannot wrap round and pass the test against
    // the table's end.
    const std::uint64_t at = std::uint64_t(tideOffset(map)) + static_cast<std::uint32_t>(info->station) + info->header_length;
    if (at >= std::uint64_t(tideOffset(map)) + tideLength(map)) return MDB_NOT_FOUND;
    ws->position = static_cast<std::int32_t>(at);
    return MDB_tide_const_next(map, ws);
}

// Reads the record at ws->position and moves the position to the next one. The call that returns
// the last record still gives MDB_OK; the one after it gives MDB_NOT_FOUND.
int MDB_tide_const_next(MDB_map_type* map, MDB_tide_constituent_ws_type* ws)
{
    if (ws->position < 0) return MDB_NOT_FOUND;
    const std::uint32_t table = tideOffset(map);
    const auto pos = static_cast<std::uint32_t>(ws->position);
    if (pos < table) return MDB_fail("tide constituent: before the table", pos);
    MDB_section_type cur;
    if (int st = tideOpen(map, pos - table, &cur)) {
        ws->position = -1;
        return st;
    }
    // Cleared before decoding, so a record that fails halfway ends the walk instead of being read
    // again.
    ws->position = -1;
    std::uint16_t w = 0, g = 0;
    std::uint8_t number = 0, low = 0;
    const char* what = "tide constituent";
    if (int st = MDB_section_u16(&cur, &w, what)) return st;
    if (int st = MDB_section_u8(&cur, &number, what)) return st;
    MDB_tide_constituent_type& c = ws->constituent;
    c.amplitude = std::uint32_t(w & 0xFFF) << 20;
    c.number = number;
    // In w, 0x8000 marks the last record, 0x4000 the long form, bits 12 and 13 are the top phase
    // bits and the low 12 bits the amplitude. The long form has a 15-bit phase and the short one
    // 10 bits. With w = 0xE00A and g = 0x2005 the amplitude is 10, the phase 2 * 8192 + 5 = 16389,
    // and one extra byte is skipped.
    if (w & 0x4000) {
        if (int st = MDB_section_u16(&cur, &g, what)) return st;
        c.phase = static_cast<std::uint16_t>(((w >> 12) & 3) * 8192 + (g & 0x1FFF));
        // The top three bits of g count 0 to 7 further bytes of this record; without the skip the
        // next position would fall inside it.
        if (int st = MDB_section_skip(&cur, g >> 13, what)) return st;
    } else {
        if (int st = MDB_section_u8(&cur, &low, what)) return st;
        c.phase = static_cast<std::uint16_t>(((w >> 12) & 3) * 256 + low);
    }
    if (!(w & 0x8000) && cur.position < cur.end) ws->position = static_cast<std::int32_t>(cur.position);
    return MDB_OK;
}

namespace {
// A point's a_start is used as a file position as it stands, without the tide table's offset.
int tidePointCursor(MDB_map_type* map, const MDB_ext_point_info_type* point, MDB_section_type* cur)
{
    return MDB_section_open(cur, map->lbl.file, point->a_start, 0xFFFFFFFFu, "tide point");
}
} // namespace

// Subtypes 0 and 6 hold only a station reference; subtype 1 adds corrections. Fields that the
// record does not carry keep the struct's defaults, such as a ratio of 100 and a height of 0.
int MDB_tide_read_ref_info(MDB_map_type* map, const MDB_ext_point_info_type* point, std::uint16_t type,
                           std::uint8_t subtype, MDB_tide_point_info_type* out)
{
    *out = MDB_tide_point_info_type{};
    if (type != 0x1D || !(subtype == 0 || subtype == 1 || subtype == 6)) return MDB_NOT_FOUND;
    MDB_section_type cur;
    if (int st = tidePointCursor(map, point, &cur)) return st;
    const char* what = "tide point";
    std::uint32_t ref = 0;
    if (int st = MDB_section_uint(&cur, MDB_tide_index_width(tideLength(map)), &ref, what)) return st;
    out->reference = static_cast<std::int32_t>(ref);
    if (subtype != 1) return MDB_OK;
    std::uint16_t f = 0;
    if (int st = MDB_section_u16(&cur, &f, what)) return st;
    // The hours and sign in f count only when the minutes byte is present; otherwise time_offset
    // stays 0.
    if (f & 0x400) {
        std::uint8_t m = 0;
        if (int st = MDB_section_u8(&cur, &m, what)) return st;
        out->time_offset = tideMinutes((f >> 6) & 7, m & 0x3F, f & 0x200);
    }
    // Each time is split: its top three bits are in f, the rest follows in 8 bits (long form,
    // -1024 to 1023) or 4 bits (short form, -64 to 63). In the short form, top bits 7 and a nibble
    // of 0xE make 0x7E, which is -2.
    if (f & 0x800) {
        std::uint16_t w = 0;
        if (int st = MDB_section_u16(&cur, &w, what)) return st;
        out->hw_time = static_cast<std::int16_t>(MDB_sign_extend(std::uint32_t(f & 7) << 8 | (w & 0xFF), 11));
        out->lw_time = static_cast<std::int16_t>(MDB_sign_extend(std::uint32_t((f >> 3) & 7) << 8 | (w >> 8), 11));
    } else {
        std::uint8_t b = 0;
        if (int st = MDB_section_u8(&cur, &b, what)) return st;
        out->hw_time = static_cast<std::int16_t>(MDB_sign_extend(std::uint32_t(f & 7) << 4 | (b & 0xF), 7));
        out->lw_time = static_cast<std::int16_t>(MDB_sign_extend(std::uint32_t((f >> 3) & 7) << 4 | (b >> 4), 7));
    }
    // Bits 12 and 13 of f are the ninth bits of the two bytes that follow, giving ratios of 0 to
    // 511 and signed heights of -256 to 255. A byte of 0xF0 with its ninth bit set is 496 as a
    // ratio and -16 as a height.
    const std::uint32_t hi1 = (f & 0x1000) ? 256 : 0, hi2 = (f & 0x2000) ? 256 : 0;
    const unsigned form = f >> 14;
    if (form == 0) {
        std::uint8_t b = 0;
        if (int st = MDB_section_u8(&cur, &b, what)) return st;
        out->hw_ratio = out->lw_ratio = static_cast<std::uint16_t>(b + hi1);
        return MDB_OK;
    }
    std::uint16_t w = 0;
    if (int st = MDB_section_u16(&cur, &w, what)) return st;
    const std::uint32_t lo = (w & 0xFF) + hi1, hi = (w >> 8) + hi2;
    // Form 1 shares one ratio and one height between high and low water, form 2 has two ratios,
    // and form 3 two heights.
    switch (form) {
    case 1:
        out->hw_ratio = out->lw_ratio = static_cast<std::uint16_t>(lo);
        out->hw_height = out->lw_height = static_cast<std::int16_t>(MDB_sign_extend((w >> 8) + hi2, 9));
        break;
    case 2:
        out->hw_ratio = static_cast<std::uint16_t>(lo);
        out->lw_ratio = static_cast<std::uint16_t>(hi);
        break;
    default:
        out->hw_height = static_cast<std::int16_t>(MDB_sign_extend(lo, 9));
        out->lw_height = static_cast<std::int16_t>(MDB_sign_extend(hi, 9));
        break;
    }
    return MDB_OK;
}

int MDB_tide_ref_station(MDB_map_type* map, const MDB_ext_point_info_type* point, std::uint16_t type,
                         std::uint8_t subtype, std::uint32_t* reference)
{
    *reference = 0;
    if (type != 0x1D || subtype != 2) return MDB_NOT_FOUND;
    MDB_section_type cur;
    if (int st = tidePointCursor(map, point, &cur)) return st;
    return MDB_section_uint(&cur, MDB_tide_index_width(tideLength(map)), reference, "tide point: reference");
}

// Field widths and optional fields depend on the flags read first, so the reads must stay in this
// order; each one decides where the next begins.
int MDB_tide_read_full_station(MDB_map_type* map, MDB_tide_station_type* station)
{
    // The station offset is the caller's input and has to survive the reset of the struct.
    const std::int32_t at = station->station;
    *station = MDB_tide_station_type{};
    station->station = at;
    if (at < 0) return MDB_NOT_FOUND;
    MDB_section_type cur;
    if (int st = tideOpen(map, static_cast<std::uint32_t>(at), &cur)) return st;
    const char* what = "tide station record";
    const std::uint64_t start = cur.position;
    std::uint32_t v = 0;
    if (int st = MDB_section_u16(&cur, &station->flags, what)) return st;
    const std::uint16_t f = station->flags;
    if (int st = MDB_section_uint(&cur, (f & 0x80) ? 2 : 1, &v, what)) return st;
    station->value = static_cast<std::uint16_t>(v);
    // Three bytes hold two 12-bit values, the low one first: 0xABC123 gives 0x123 and 0xABC, each
    // shifted to the top of 32 bits.
    auto pair = [&](int i) -> int {
        std::uint32_t p = 0;
        if (int st = MDB_section_u24(&cur, &p, what)) return st;
        station->pairs[i] = (p & 0xFFF) << 20;
        station->pairs[i + 1] = ((p >> 12) & 0xFFF) << 20;
        return MDB_OK;
    };
    if (int st = pair(0)) return st;
    if (int st = pair(2)) return st;
    for (std::uint32_t& a : station->a)
        if (int st = MDB_section_uint(&cur, (f & 0x200) ? 2 : 1, &a, what)) return st;
    // Either bit brings in the third pair and both b values. 0x800 alone makes b one byte each,
    // 0x1000 alone widens b[0], and both bits widen b[0] and b[1].
    if (f & 0x1800) {
        if (int st = pair(4)) return st;
        if (int st = MDB_section_uint(&cur, (f & 0x1000) ? 2 : 1, &station->b[0], what)) return st;
        if (int st = MDB_section_uint(&cur, (f & 0x1800) == 0x1800 ? 2 : 1, &station->b[1], what)) return st;
    }
    std::uint8_t minutes = 0;
    if (f & 0x20) {
        if (int st = MDB_section_u8(&cur, &minutes, what)) return st;
    }
    if ((f >> 8) & 4) {
        std::uint32_t ref = 0;
        if (int st = MDB_section_uint(&cur, MDB_tide_index_width(tideLength(map)), &ref, what)) return st;
        station->reference = static_cast<std::int32_t>(ref);
    }
    if ((f >> 8) & 0x20) {
        if (int st = MDB_section_u8(&cur, &station->l1, what)) return st;
        // Kept for MDB_tide_index_value, which reads the list later. Even with all the optional
        // fields the offsets stay below 48, so 8 bits hold them.
        station->l1_list = static_cast<std::uint8_t>(cur.position - start);
        if (int st = MDB_section_skip(&cur, (station->l1 & 0x10) ? 16 : 8, what)) return st;
    }
    if ((f >> 8) & 0x40) {
        if (int st = MDB_section_u8(&cur, &station->l2, what)) return st;
        station->l2_lists = static_cast<std::uint8_t>(cur.position - start);
    }
    station->time_offset = tideMinutes(f & 0xF, minutes, f & 0x10);
    return MDB_OK;
}

int MDB_tide_index_value(MDB_map_type* map, const MDB_tide_station_type* station, std::uint8_t index,
                         std::int32_t* result, std::uint16_t* scale)
{
    if (station->station < 0 || index > 7 || !((station->flags >> 8) & 0x20)) return MDB_NOT_FOUND;
    MDB_section_type cur;
    if (int st = tideOpen(map, static_cast<std::uint32_t>(station->station) + station->l1_list, &cur)) return st;
    const unsigned width = (station->l1 & 0x10) ? 2 : 1;
    std::int32_t sum = 0;
    // Entries are signed steps, so the value at index is the sum of entries 0 to index: 5, -2, 3
    // gives 6 for index 2.
    for (unsigned i = 0; i <= index; ++i) {
        std::uint32_t e = 0;
        if (int st = MDB_section_uint(&cur, width, &e, "tide station: index list")) return st;
        sum += MDB_sign_extend(e, 8 * width);
    }
    std::int32_t s1 = 1, s2 = 1;
    tideScales(station->l1 & 8, station->flags & 0x40, scale, &s1, &s2);
    *result = static_cast<std::int32_t>(station->value) * s1 + s2 * sum;
    return MDB_OK;
}

// Even selectors 0 to 6 choose lists 0 to 3. l2 holds two bits per list: 0 is absent, 1 has
// one-byte entries, 2 and 3 have two-byte entries. Lists 0 and 1 correct pairs[0] and pairs[1],
// lists 2 and 3 correct a[0] and a[1].
int MDB_tide_list_value(MDB_map_type* map, const MDB_tide_station_type* station, std::uint8_t count,
                        std::uint8_t selector, std::int32_t* result, std::uint16_t* scale)
{
    const unsigned list = selector / 2u;
    if (station->station < 0 || (selector & 1) || list > 3 || !((station->flags >> 8) & 0x40)) return MDB_NOT_FOUND;
    const unsigned code = (station->l2 >> (2 * list)) & 3;
    if (code == 0) return MDB_NOT_FOUND;
    MDB_section_type cur;
    if (int st = tideOpen(map, static_cast<std::uint32_t>(station->station) + station->l2_lists, &cur)) return st;
    const char* what = "tide station: correction list";
    // Lists that are present lie one after another with 11 entries each, so the earlier ones take
    // 11 or 22 bytes and absent ones none.
    for (unsigned i = 0; i < list; ++i) {
        const unsigned c = (station->l2 >> (2 * i)) & 3;
        if (c) {
            if (int st = MDB_section_skip(&cur, 11u * (c == 1 ? 1 : 2), what)) return st;
        }
    }
    const unsigned width = code == 1 ? 1 : 2;
    // The base value stands for a count of 1, so a count of 0 or 1 adds nothing and 12 or more
    // adds all 11 entries.
    const unsigned entries = count == 0 ? 0 : std::min<unsigned>(count - 1u, 11);
    std::int32_t sum = 0;
    for (unsigned i = 0; i < entries; ++i) {
        std::uint32_t e = 0;
        if (int st = MDB_section_uint(&cur, width, &e, what)) return st;
        sum += MDB_sign_extend(e, 8 * width);
    }
    if (list < 2) {
        // A sum of 90 with code 1, or of 900 with code 3, becomes 1024 steps of the 12-bit base.
        // The final shift by 20 drops the bits above the twelfth, so the result wraps modulo 4096.
        const float x = static_cast<float>(sum) / static_cast<float>(code == 3 ? 10 : 1) * 11.377778f;
        const auto rounded = static_cast<std::int32_t>(x >= 0 ? x + 0.5f : x - 0.5f);
        const std::uint32_t base = station->pairs[list] >> 20;
        *result = static_cast<std::int32_t>(static_cast<std::uint32_t>(rounded + static_cast<std::int32_t>(base)) << 20);
        *scale = 1;
        return MDB_OK;
    }
    std::int32_t s1 = 1, s2 = 1;
    tideScales(code == 3, (station->flags >> 8) & 1, scale, &s1, &s2);
    *result = s1 * static_cast<std::int32_t>(station->a[list - 2]) + s2 * sum;
    return MDB_OK;
}

// The header byte holds the entry width in bits 0 and 1, the scale in bit 2 and a signed base in
// the top five bits. 0x0D means 4-bit entries, scale 100 and base 1; a following byte of 0xF2 with
// a count of 2 adds 2 and -1, giving 2.
int MDB_tide_packed_sum(MDB_map_type* map, std::uint32_t offset, std::uint8_t count, std::int32_t* result,
                        std::uint16_t* scale)
{
    MDB_section_type cur;
    if (int st = tideOpen(map, offset, &cur)) return st;
    const char* what = "tide packed list";
    std::uint8_t h = 0;
    if (int st = MDB_section_u8(&cur, &h, what)) return st;
    *scale = (h & 4) ? 100 : 10;
    const std::int32_t base = MDB_sign_extend(h >> 3, 5);
    const unsigned c = 2u << (h & 3);
    std::int32_t sum = 0;
    int status = MDB_OK;
    if (c == 16) {
        for (unsigned i = 0; i < count && status == MDB_OK; ++i) {
            std::uint16_t e = 0;
            status = MDB_section_u16(&cur, &e, what);
            if (status == MDB_OK) sum += MDB_sign_extend(e, 16);
        }
    } else {
        const unsigned perByte = 8 / c;
        const unsigned n = std::min<unsigned>(count, 12);
        std::uint8_t b = 0;
        for (unsigned i = 0; i < n && status == MDB_OK; ++i) {
            // Packed entries start at the low end of a byte, and a new byte is read only when the
            // previous one is used up.
            if (i % perByte == 0) status = MDB_section_u8(&cur, &b, what);
            if (status == MDB_OK) sum += MDB_sign_extend((b >> (c * (i % perByte))) & ((1u << c) - 1), c);
        }
    }
    *result = base + sum;
    return status;
}
