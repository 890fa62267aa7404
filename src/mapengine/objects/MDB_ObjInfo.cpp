// MDB_ObjInfo.cpp - information blocks of extended objects.
//
// Block: head byte H, whose top bits give the data length L (0x00-0x7F: 0, the facts are in H;
// 0x80-0x9F: 1; 0xA0-0xBF: 2; 0xC0-0xDF: 3; 0xE0-0xFF: a variable-length number follows), then
// L data bytes. The block is always stepped over whole.

#include "mapengine/objects/MDB_ObjInfo.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

namespace {

// One rule of the kind table. Bit n of subtypes stands for subtype n, so a row covers subtypes 0
// to 31 of one class and type.
struct KindRow_t {
    int kind;
    int cls;
    std::uint16_t type;
    std::uint32_t subtypes;
};

// Rows sharing a class and type split its subtypes between kinds. For line type 0x41, mask 0xE0
// gives subtypes 5 to 7 kind 3, 0x100 gives subtype 8 kind 6 and 0x200 gives subtype 9 kind 11.
// Keep the masks of such rows disjoint, since the lookup stops at the first row that matches.
constexpr KindRow_t kInfoKinds[] = {
    {3, 2, 0x81, 0x20},          {2, 2, 0x83, 0x7C},         {3, 12, 0x41, 0xE0},       {2, 12, 0x43, 0x7E},
    {2, 18, 0x103, 0x3002},      {3, 18, 0x103, 0xFFFFCFFD}, {4, 12, 0x44, 0xFFFFFFFF}, {4, 12, 0x45, 0xFFFFFFFF},
    {4, 12, 0x46, 0xFFFFFFFF},   {5, 18, 0x105, 0xFFFFFFFF}, {6, 12, 0x41, 0x100},      {7, 18, 0x101, 0xFFFFFFFF},
    {8, 18, 0x102, 0xFFFFFFFF},  {9, 18, 0x104, 0xFFFFFFFF}, {10, 18, 0x109, 0x8},      {11, 2, 0x81, 0x10},
    {11, 12, 0x41, 0x200},       {12, 2, 0x87, 0x12},        {12, 18, 0x108, 0xFFFFFFFF}, {12, 18, 0x109, 0x4},
    {5, 2, 0x86, 0x402},         {14, 18, 0x10B, 0xFFFFFFFF}, {14, 18, 0x10C, 0xFFFFFFFF}, {14, 18, 0x10D, 0xFFFFFFFF},
    {14, 18, 0x10E, 0xFFFFFFFF}, {14, 18, 0x10F, 0xFFFFFFFF}, {14, 18, 0x110, 0xFFFFFFFF}, {14, 18, 0x111, 0xFFFFFFFF},
};

// The block's data bytes, read from RGN through a section that ends with the block.
class Data_t {
public:
    Data_t(const MDB_file_ptr& file, std::uint32_t start, std::uint32_t length)
    {
        sec_.file = file;
        sec_.start = sec_.position = start;
        // Added in 64 bits, so a large length cannot wrap the end round to a position before the
        // start.
        sec_.end = std::uint64_t{start} + length;
    }

    int Byte(std::uint8_t* b) { return MDB_section_u8(&sec_, b, "object information block"); }
    // n (0 to 4) bytes little-endian.
    int Value(unsigned n, std::uint32_t* v) { return MDB_section_uint(&sec_, n, v, "object information block"); }
    // The position in RGN, not within the block; readLight and readKind8 store it for data that is
    // read later.
    std::uint32_t Position() const { return static_cast<std::uint32_t>(sec_.position); }
    std::uint32_t Left() const { return static_cast<std::uint32_t>(MDB_section_left(sec_)); }

private:
    MDB_section_type sec_;
};

// Kinds 2 and 3. The length picks the form: small value in the head, 11-bit value, signed value or
// pair, or two separate numbers. The two-number forms change the kind to 13, so callers must look
// at info->kind after decoding rather than at the table's kind.
int readValue(Data_t& d, std::uint8_t h, std::uint32_t l, MDB_obj_info_type* info)
{
    if (l == 0) {
        // Bit 6 of the head lands on bit 1 of the unit, so this form can give just units 0 and 2,
        // with values 0 to 63.
        info->unit = (h >> 5) & 2;
        info->value = h & 0x3F;
        return MDB_OK;
    }
    info->unit = (h >> 3) & 3;
    std::uint32_t v = 0;
    if (l == 1) {
        if (int st = d.Value(1, &v)) return st;
        // The head's low three bits go above the data byte: head 0x8A with byte 0x34 gives unit 1
        // and value 0x234, which is 564.
        info->value = static_cast<std::int32_t>(v | (h & 7u) << 8);
        return MDB_OK;
    }
    if (l <= 3) {
        if (int st = d.Value(l, &v)) return st;
        if (!(h & 4)) {
            // The head adds two bits on top, for an 18-bit or 26-bit signed number. Head 0xA3 with
            // data 0xFFFF is all ones in 18 bits, hence -1.
            info->value = MDB_sign_extend(v | (h & 3u) << (8 * l), 8 * l + 2);
            return MDB_OK;
        }
        // The data splits into two halves of 8 or 12 bits, each with one more top bit from the
        // head, and both are unsigned. Head 0xA6 with data 0x2C10 gives 0x10 and 0x12C, a range of
        // 16 to 300.
        const unsigned s = 4 * l;
        const std::uint32_t mask = (1u << s) - 1;
        info->kind = 13;
        info->value = static_cast<std::int32_t>((v & mask) | (h & 1u) << s);
        info->value2 = static_cast<std::int32_t>(((v >> s) & mask) | ((h >> 1) & 1u) << s);
        return MDB_OK;
    }
    info->kind = 13;
    // Bit 0 of the head selects two or three bytes for each bound. Block bytes after the second
    // bound are left unread, which is harmless because MDB_info_read has already set the position
    // past the block.
    const unsigned n = (h & 1) + 2;
    std::uint32_t v2 = 0;
    if (int st = d.Value(n, &v)) return st;
    if (int st = d.Value(n, &v2)) return st;
    info->value = static_cast<std::int32_t>(v);
    info->value2 = static_cast<std::int32_t>(v2);
    return MDB_OK;
}

// Bit 0 of the first byte announces a second one. has_span is set last, so a read that fails does
// not mark the span as present.
int readSpan(Data_t& d, MDB_obj_info_type* info)
{
    std::uint8_t b;
    if (int st = d.Byte(&b)) return st;
    info->span = b >> 1;
    if (b & 1) {
        std::uint8_t hi;
        if (int st = d.Byte(&hi)) return st;
        info->span = static_cast<std::uint16_t>(info->span + (hi << 8));
    }
    info->has_span = 1;
    return MDB_OK;
}

// Kind 6 has two layouts. With a length held in the head, the bits of the first data byte tell
// what follows; with a variable-length head, a separate flag byte does, even if the block is
// short.
int readKind6(Data_t& d, std::uint8_t h, std::uint32_t l, bool variable, MDB_obj_info_type* info)
{
    info->style = h & 3;
    // The value when the block carries no code3; the flag byte's bit 2 is what replaces it.
    info->code3 = 8;
    if (l == 0) {
        info->kind = 1;
        return MDB_OK;
    }
    std::uint8_t b0;
    if (int st = d.Byte(&b0)) return st;
    info->code = static_cast<std::uint16_t>(((h >> 2) & 3) << 8 | b0);
    std::uint32_t v = 0;
    if (!variable && l <= 3) {
        if (b0 & 0x0E) {
            // Here an extra word follows b0, so the block must hold exactly 1 + 2 bytes.
            if (l != 3) return MDB_BAD_DATA;
            if (int st = d.Value(2, &v)) return st;
            info->extra = static_cast<std::uint16_t>(v);
            info->has_extra = 1;
        } else if (b0 & 0x70) {
            if (int st = readSpan(d, info)) return st;
        }
        return MDB_OK;
    }
    std::uint8_t f;
    if (int st = d.Byte(&f)) return st;
    // The optional fields have no tags of their own. They lie in the order of the flag bits, span,
    // extra, codes, and must be read in that order.
    if ((f & 1))
        if (int st = readSpan(d, info)) return st;
    if (f & 2) {
        if (int st = d.Value(2, &v)) return st;
        info->extra = static_cast<std::uint16_t>(v);
        info->has_extra = 1;
    }
    if (f & 4) {
        std::uint8_t c;
        if (int st = d.Byte(&c)) return st;
        info->code3 = c & 0x0F;
        info->code4 = (c >> 4) & 7;
    }
    return MDB_OK;
}

// Sets the top byte whatever the 24 bits hold: 0x000010 becomes 0xFF000010, a negative number. The
// stored bits are the low 24.
std::int32_t ref24(std::uint32_t v) { return static_cast<std::int32_t>(0xFF000000u | v); }

// Head bits 1 to 3 announce up to three references, stored without gaps. Head 0xEA has bits 1 and
// 3 set, so the first three bytes go to ref1, the next three to ref3, and ref2 keeps its -1.
int readRefs(Data_t& d, std::uint8_t h, MDB_obj_info_type* info)
{
    std::int32_t* refs[3] = {&info->ref1, &info->ref2, &info->ref3};
    for (int i = 0; i < 3; ++i) {
        if (!(h & (2 << i))) continue;
        std::uint32_t v;
        if (int st = d.Value(3, &v)) return st;
        *refs[i] = ref24(v);
    }
    return MDB_OK;
}

// Light-sector boundaries: 16-bit words (bit 15 the last), a range byte after a coloured one.
int skipSectors(Data_t& d)
{
    for (;;) {
        std::uint32_t w;
        if (int st = d.Value(2, &w)) return st;
        if ((w >> 12) & 7) {
            std::uint8_t range;
            if (int st = d.Byte(&range)) return st;
        }
        // Tested after the range byte, since the closing word may be coloured too and its range
        // belongs to the list. The loop has no count; it ends here or at a failed read.
        if (w & 0x8000) return MDB_OK;
    }
}

// Two streams of count run-length coded durations.
int skipFlashes(Data_t& d, unsigned count)
{
    for (int stream = 0; stream < 2; ++stream) {
        for (unsigned values = 0; values < count;) {
            std::uint8_t v;
            if (int st = d.Byte(&v)) return st;
            // The top two bits give 0 to 3 repeats beyond the first value. With a count of 5,
            // bytes 0xC5 and 0x05 give 4 + 1 values and end the stream.
            values += 1 + (v >> 6);
            // Low bits all set mean the duration continues in another byte, which has to be
            // stepped over too.
            if ((v & 0x3F) == 0x3F) {
                std::uint8_t more;
                if (int st = d.Byte(&more)) return st;
            }
        }
    }
    return MDB_OK;
}

// Kind 7. The word w says which optional fields are present and g how long two of them are. As
// nothing in the block is tagged, every field must be consumed in this order, even those whose
// content is just skipped, or the later ones are read from the wrong bytes.
int readLight(Data_t& d, std::uint8_t h, MDB_obj_info_type* info)
{
    info->flag = h & 1;
    std::uint32_t w, v;
    std::uint8_t g;
    if (int st = d.Value(2, &w)) return st;
    info->code1 = w & 0x3F;
    if (int st = d.Byte(&g)) return st;
    info->code2 = (g >> 4) & 3;
    info->code3 = g & 3;
    // Bits 6-7 of g are the byte count of value1 and bits 2-3 that of value2u. For g = 0x58,
    // value1 takes one byte, value2u two, code2 is 1 and code3 is 0.
    if (g > 63) {
        if (int st = d.Value(g >> 6, &v)) return st;
        info->value1 = v;
    }
    if ((g >> 2) & 3) {
        if (int st = d.Value((g >> 2) & 3, &v)) return st;
        info->value2u = v;
    }
    // Bit 7 set means a 9-bit value with bit 6 as its top bit; bit 6 alone means a full 16-bit
    // value. A low byte of 0xC5 followed by 0x2C gives 0x12C, which is 300.
    if ((w & 0xFF) > 63) {
        if (w & 0x80) {
            if (int st = d.Value(1, &v)) return st;
            info->value3 = static_cast<std::uint16_t>(v | ((w >> 6) & 1) << 8);
        } else {
            if (int st = d.Value(2, &v)) return st;
            info->value3 = static_cast<std::uint16_t>(v);
        }
    }
    if (int st = readRefs(d, h, info)) return st;
    if (w & 0x200) {
        if (int st = d.Value(2, &v)) return st;
        // The mask keeps the value at 0 to 4095, so it cannot be mistaken for the -1 of an absent
        // one.
        info->value4 = static_cast<std::int16_t>(v & 0xFFF);
    }
    if (w & 0x400) {
        if (int st = d.Value(1, &v)) return st;
        info->code4 = v & 0x0F;
    }
    const bool sectors = w & 0x800;
    if (!sectors) {
        std::uint8_t u;
        if (int st = d.Byte(&u)) return st;
        info->code5 = u >> 5;
        info->code6 = u & 0x1F;
        // 31 is an escape: a further byte is added to it, so 0x1F followed by 9 gives 40.
        if (info->code6 == 0x1F) {
            std::uint8_t add;
            if (int st = d.Byte(&add)) return st;
            info->code6 = static_cast<std::uint8_t>(info->code6 + add);
        }
    } else {
        // Taken before the skip, so it points at the first boundary word. The skip is still needed
        // to find the fields behind the list.
        info->sectors = static_cast<std::int32_t>(d.Position());
        if (int st = skipSectors(d)) return st;
    }
    if (w & 0x100) {
        std::uint8_t vb;
        if (int st = d.Byte(&vb)) return st;
        // The number of durations in each of the two flash streams; bit 7 tells whether the
        // streams follow.
        info->code7 = vb & 0x7F;
        if (vb & 0x80) {
            info->flashes = static_cast<std::int32_t>(d.Position());
            if (int st = skipFlashes(d, info->code7)) return st;
        }
    }
    if (w & 0x8000) {
        std::uint8_t x;
        if (int st = d.Byte(&x)) return st;
        if (x & 1) {
            // Points at the extra data itself, before any of it is read. A light without sectors
            // has its 4-bit code there, and that replaces the 3-bit code5 read above.
            info->extra_pos = static_cast<std::int32_t>(d.Position());
            if (!sectors) {
                std::uint8_t c;
                if (int st = d.Byte(&c)) return st;
                info->code5 = c & 0x0F;
            }
        }
    }
    return MDB_OK;
}

// Kind 8. Heads below 0x80 hold one code, heads from 0xE0 on the full description, and those
// between give kind 1.
int readKind8(Data_t& d, std::uint8_t h, MDB_obj_info_type* info)
{
    info->flag = h & 1;
    if (h < 0x80) {
        info->code1 = (h >> 1) & 0x3F;
        return MDB_OK;
    }
    if (h < 0xE0) {
        info->kind = 1;
        return MDB_OK;
    }
    std::uint32_t w, v;
    if (int st = d.Value(2, &w)) return st;
    info->code1 = w & 0x3F;
    info->code2 = (w >> 10) & 0x0F;
    // The 4-bit field is preferred and the 3-bit one is the fallback. If both are 0 there is no
    // byte q, so code3 and value3 stay 0.
    if (info->code2 == 0) info->code2 = (w >> 6) & 7;
    if (int st = readRefs(d, h, info)) return st;
    if (info->code2 != 0) {
        std::uint8_t q;
        if (int st = d.Byte(&q)) return st;
        info->code3 = q & 0x3F;
        if (q > 63) {
            if (q & 0x80) {
                if (int st = d.Value(1, &v)) return st;
                info->value3 = static_cast<std::uint16_t>(v | ((q >> 6) & 1) << 8);
            } else {
                if (int st = d.Value(2, &v)) return st;
                info->value3 = static_cast<std::uint16_t>(v);
            }
        }
    }
    if (w & 0x200) {
        std::uint8_t r;
        if (int st = d.Byte(&r)) return st;
        info->code4 = r & 0x7F;
        // Position of the data after the code, which is not read here; more stays -1 when bit 7 is
        // clear.
        if (r & 0x80) info->more = static_cast<std::int32_t>(d.Position());
    }
    return MDB_OK;
}

int readKind9(Data_t& d, std::uint8_t h, std::uint32_t l, MDB_obj_info_type* info)
{
    info->code1 = h & 7;
    if (l == 0) {
        info->code2 = (h >> 3) & 7;
        return MDB_OK;
    }
    if (l > 3) {
        info->kind = 1;
        return MDB_OK;
    }
    info->code2 = 5;
    info->code3 = (h >> 3) & 3;
    // 7 is an escape: the real code is in the first data byte, leaving fewer bytes for the list.
    // Head 0xCF with three data bytes gives code1 from the first and two entries in bytes.
    if (info->code1 == 7) {
        std::uint8_t b;
        if (int st = d.Byte(&b)) return st;
        info->code1 = b & 7;
    }
    while (d.Left() > 0 && info->byte_count < 3)
        if (int st = d.Byte(&info->bytes[info->byte_count++])) return st;
    return MDB_OK;
}

// Kinds 10, 11 and 12 differ in the longest data they accept (2, 1 and 3 bytes) and in where the
// head's five bits go. With head 0x83 and data byte 2, kind 10 gives 3 + (2 << 5) = 67, the others
// 0x302 = 770.
int readNumber(Data_t& d, int kind, std::uint8_t h, std::uint32_t l, MDB_obj_info_type* info)
{
    if (l == 0) {
        info->number = h & 0x7F;
        return MDB_OK;
    }
    const std::uint32_t most = kind == 10 ? 2 : kind == 11 ? 1 : 3;
    if (l > most) {
        info->kind = 1;
        return MDB_OK;
    }
    std::uint32_t v;
    if (int st = d.Value(l, &v)) return st;
    if (kind == 10)
        info->number = (h & 0x1Fu) + (v << 5);
    else
        info->number = v | (h & 0x1Fu) << (8 * l);
    return MDB_OK;
}

int readKind(MDB_map_type* map, int kind, std::uint32_t data, std::uint8_t h, std::uint32_t l, bool variable,
             MDB_obj_info_type* info)
{
    Data_t d(map->rgn.file, data, l);
    switch (kind) {
    case 2:
    case 3: return readValue(d, h, l, info);
    case 4:
        if (l > 1) {
            info->kind = 1;
            return MDB_OK;
        }
        info->code1 = h & 0x0F;
        if (l == 0) {
            info->code2 = (h >> 4) & 7;
            return MDB_OK;
        } else {
            std::uint8_t b;
            if (int st = d.Byte(&b)) return st;
            info->code2 = b & 7;
            info->code3 = (b >> 3) & 3;
            return MDB_OK;
        }
    case 5:
        if (l != 0) info->kind = 1;
        else info->code1 = h & 0x0F;
        return MDB_OK;
    case 6: return readKind6(d, h, l, variable, info);
    case 7: return readLight(d, h, info);
    case 8: return readKind8(d, h, info);
    case 9: return readKind9(d, h, l, info);
    case 10:
    case 11:
    case 12: return readNumber(d, kind, h, l, info);
    case 14:
        if (h & 1) {
            // The top bit marks an RGN position, so a reader must test it before using number as a
            // label. The label form below is cut to 22 bits and cannot have it set.
            info->number = data | 0x80000000u;
            return MDB_OK;
        }
        if (l < 3) {
            info->kind = 1;
            return MDB_OK;
        } else {
            std::uint32_t v;
            if (int st = d.Value(3, &v)) return st;
            info->number = v & 0x3FFFFF;
            return MDB_OK;
        }
    default:
        info->kind = 1;
        return MDB_OK;
    }
}

} // namespace

void MDB_obj_info_clear(MDB_obj_info_type* info)
{
    if (info) *info = MDB_obj_info_type{};
}

int MDB_info_kind(int cls, std::uint16_t type, std::uint8_t subtype)
{
    // The subtype test comes before the shift, because shifting a 32-bit mask by 32 or more is
    // undefined.
    for (const auto& row : kInfoKinds)
        if (row.cls == cls && row.type == type && subtype < 32 && ((row.subtypes >> subtype) & 1)) return row.kind;
    return 1;
}

// Reads the head and length, moves *position past the block, then decodes. A failure in the head
// or length leaves *position as it was; a failure in the decoding finds it already moved, so the
// caller can still go on behind the block.
int MDB_info_read(MDB_map_type* map, int cls, std::uint16_t type, std::uint8_t subtype, std::uint32_t* position,
                  MDB_obj_info_type* info)
{
    if (!map || !position) return MDB_BAD_DATA;
    std::uint8_t h;
    if (int st = MDB_record_at(map->rgn.file, *position, &h, 1, "RGN information block: head")) return st;
    std::uint32_t pos = *position + 1;
    std::uint32_t l = h < 0x80 ? 0 : h < 0xA0 ? 1 : h < 0xC0 ? 2 : h < 0xE0 ? 3 : 0;
    const bool variable = h >= 0xE0;
    if (variable)
        if (int st = MDB_fieldnum_at(map->rgn.file, &pos, &l, "RGN information block: length")) return st;
    const std::uint32_t size = MDB_file_is_open(map->rgn.file) ? map->rgn.file->size : 0;
    // pos is compared first, so size - pos cannot wrap below zero. With no open file the size is 0
    // and the block is refused.
    if (pos > size || l > size - pos) return MDB_BAD_DATA;
    *position = pos + l;
    if (!info) return MDB_OK;
    MDB_obj_info_clear(info);
    info->kind = static_cast<std::uint8_t>(MDB_info_kind(cls, type, subtype));
    return readKind(map, info->kind, pos, h, l, variable, info);
}
