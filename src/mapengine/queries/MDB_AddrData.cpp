// MDB_AddrData.cpp - address blocks of NET roads, their run lists, label-mask list and
// house-number streams.
//
// House-number streams are read least-significant bit first; bits past the stream's end read
// as zero. The first stream opens with a 17-bit header, the second with a 20-bit one:
//   skip sign mode      bits 0-1           bits 0-1
//   skip width          bits 2-5, plus 5   bits 2-6
//   length sign mode    bits 6-7           bits 7-8
//   length width        bits 8-11, plus 2  bits 9-13
//   long start flag     bit 12             bit 14
//   start field         bits 13-16         bits 15-19
// Sign mode 1 negates the values read, 2 reads them as two's-complement numbers one bit wider.
// Then 3-bit opcodes: bit 0 set a number step (bits 1 and 2 belong to it); 00x a parity change
// (3 more bits; in the second stream a format block follows); 010 a width override (7 more
// bits, second stream 8); 011 a node skip (6 more bits, 5 more again when bit 3 is set).

#include "mapengine/queries/MDB_AddrData.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <cstring>

namespace {

// --- Byte reads: each list and stream is a section of the block, read byte by byte from the
// file's block buffer.

constexpr const char* kBlockWhat = "NET address block";
constexpr const char* kStreamWhat = "NET house-number stream";
constexpr const char* kMaskWhat = "NET label-mask list";

// Fetches one byte through the peek window, so the position moves only after a successful read; a
// failed peek leaves the section where it was.
int takeByte(MDB_section_type* rd, std::uint8_t* byte, const char* what)
{
    const std::uint8_t* p = nullptr;
    if (MDB_section_peek(rd, &p, what) == 0) return MDB_BAD_DATA;
    *byte = *p;
    ++rd->position;
    return MDB_OK;
}

// n (0 to 4) bytes, little-endian.
int takeValue(MDB_section_type* rd, unsigned n, std::uint32_t* value, const char* what)
{
    *value = 0;
    n = std::min(n, 4u);
    if (n == 0) return MDB_OK;
    // Checked before anything is consumed, so a value that overruns its section fails with the
    // position unchanged.
    if (n > MDB_section_left(*rd)) return MDB_fail(what, rd->position);
    const std::uint8_t* p = nullptr;
    // Peek returns how many bytes lie together in the current block. When all n are there they are
    // decoded in one go; otherwise the loop below collects them singly, letting each takeByte peek
    // again.
    if (MDB_section_peek(rd, &p, what) >= n) {
        *value = MDB_le_n(p, n);
        rd->position += n;
        return MDB_OK;
    }
    for (unsigned i = 0; i < n; ++i) {  // across a block's end, or short
        std::uint8_t b = 0;
        if (int st = takeByte(rd, &b, what)) return st;
        *value |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    return MDB_OK;
}

// A section over the next n bytes, which the outer one steps over.
int takeSpan(MDB_section_type* rd, std::uint32_t n, MDB_section_type* span, const char* what)
{
    if (n > MDB_section_left(*rd)) return MDB_fail(what, rd->position);
    // The span must be opened before the outer position moves, because it starts at that position.
    // Nothing is decoded here: the outer reader goes on behind the span however much of it is read
    // later.
    if (int st = MDB_section_open(span, rd->file, rd->position, n, what)) return st;
    rd->position += n;
    return MDB_OK;
}

// A negative record count is treated as an empty table, which gives one-byte ids.
std::uint8_t listWidth(const MDB_map_type* map, int section)
{
    const std::int32_t count = map->lbl.section[section].count;
    return MDB_addr_id_width(count > 0 ? static_cast<std::uint32_t>(count) : 0);
}

// Width of an extra city list's ids: a bound of 256 inclusive.
std::uint8_t extraWidth(std::uint64_t shifted)
{
    // Differs from MDB_addr_id_width exactly at the bounds: 256 still gives one byte here but two
    // there, and 65536 gives two here but three there.
    return shifted > 65536 ? 3 : shifted > 256 ? 2 : 1;
}

// Represents a single id as one run covering all nodes, with no list bytes behind it.
// MDB_addr_runs_next then counts the run down and ends the list on the call after the last node.
void singleId(MDB_addr_runs_type* list, std::int32_t id, std::uint16_t nodes)
{
    list->side[0] = list->side[1] = id;
    list->run = nodes;
}

// A postal-code or city list by its mode.
int readList(MDB_section_type* rd, unsigned mode, std::uint8_t width, std::uint16_t nodes, MDB_addr_runs_type* list)
{
    // Set before the mode is looked at, since mode 2 reads its id with this width and
    // MDB_addr_runs_next needs it later for the run ids.
    list->width = width;
    std::uint32_t n = 0;
    switch (mode) {
    case 0:
    case 1:
        if (int st = takeValue(rd, mode == 0 ? 1 : 2, &n, "NET address list: length")) return st;
        return takeSpan(rd, n, &list->rd, "NET address list: length");
    case 2:
        if (int st = takeValue(rd, width, &n, "NET address list: single id")) return st;
        singleId(list, static_cast<std::int32_t>(n), nodes);
        return MDB_OK;
    // Mode 3 leaves the run at 0 and the section unopened, so the first MDB_addr_runs_next reports
    // no ids and marks the list ended.
    default:
        return MDB_OK;
    }
}

// An extra city list opened by its byte Y.
int readExtraList(MDB_section_type* rd, std::uint32_t cities, std::uint16_t nodes, MDB_addr_runs_type* list)
{
    std::uint8_t y = 0;
    if (int st = takeByte(rd, &y, "NET extra city list: kind")) return st;
    list->kind = y & 3;
    std::uint64_t shifted = cities;
    // Bits 2-4 all set mean a run list whose ids are shifted up by two to hold a kind, so the
    // width is chosen for four times the city count: 64 cities still fit one byte, 65 need two.
    // MDB_addr_runs_next returns such ids unsplit.
    if ((y & 0x1C) == 0x1C) {
        list->kinded = true;
        shifted <<= 2;
    } else if (!(y & 0x04)) {
        // A single id shares its first byte with three flag bits, so the width is chosen for eight
        // times the city count: 32 cities give 256 and one byte, 33 give 264 and two.
        shifted <<= 3;
    }
    list->width = extraWidth(shifted);
    if (!(y & 0x04)) {
        // The id's low five bits come from Y, the following bytes add bits 5-12 and 13-20. The
        // stored number is one less than the id: Y 0x50 at width 1 holds 10 and yields id 11; at
        // width 2 a next byte of 1 makes it 42 and yields 43.
        std::uint32_t id = y >> 3;
        std::uint8_t b = 0;
        if (list->width >= 2) {
            if (int st = takeByte(rd, &b, "NET extra city list")) return st;
            id |= static_cast<std::uint32_t>(b) << 5;
        }
        if (list->width == 3) {
            if (int st = takeByte(rd, &b, "NET extra city list")) return st;
            id |= static_cast<std::uint32_t>(b) << 13;
        }
        singleId(list, static_cast<std::int32_t>(id + 1), nodes);
        return MDB_OK;
    }
    std::uint32_t length = 0;
    // Short form: the top four bits give 1 to 16 list bytes. The long form below uses three bits
    // of Y and a further byte for 1 to 2048; Y 0x3C followed by 2 gives 1 + 16 + 1 = 18.
    if (!(y & 0x08)) {
        length = (y >> 4) + 1u;
    } else {
        std::uint8_t b = 0;
        if (int st = takeByte(rd, &b, "NET extra city list")) return st;
        length = (y >> 5) + 8u * b + 1u;
    }
    return takeSpan(rd, length, &list->rd, "NET extra city list: length");
}

// A stream of length bytes at the reader's position, read by a 1- or 2-byte length.
int readStream(MDB_section_type* rd, unsigned lengthBytes, MDB_hnum_stream_type* stream)
{
    // Only the stream's section is set up here; its bit header is read by the first
    // MDB_hnum_next_range.
    std::uint32_t n = 0;
    if (int st = takeValue(rd, lengthBytes, &n, "NET house-number stream: length")) return st;
    return takeSpan(rd, n, &stream->rd, "NET house-number stream: length");
}

// --- Bits of a house-number stream.

bool dataLeft(const MDB_hnum_stream_type* s)
{
    // Bits already moved into the window count as data, so a stream is not finished just because
    // its bytes have all been fetched.
    return s->window_bits > 0 || MDB_section_left(s->rd) > 0;
}

// n bits (0 to 24); bits past the end are zero.
int bits24(MDB_hnum_stream_type* s, unsigned n, std::uint32_t* v)
{
    // The limit of 24 bits keeps this loop moving: a window that is short of n then holds at most
    // 23 bits, so at least one whole byte fits. Larger requests have to go through bits().
    while (s->window_bits < n && MDB_section_left(s->rd) > 0) {
        // As many whole bytes as the window has room for, from the block at hand.
        const std::uint8_t* p = nullptr;
        const std::uint32_t have = MDB_section_peek(&s->rd, &p, kStreamWhat);
        if (have == 0) return MDB_BAD_DATA;
        const std::uint32_t take = std::min<std::uint32_t>((32u - s->window_bits) / 8, have);
        for (std::uint32_t i = 0; i < take; ++i) {
            s->window |= static_cast<std::uint32_t>(p[i]) << s->window_bits;
            s->window_bits = static_cast<std::uint8_t>(s->window_bits + 8);
        }
        s->rd.position += take;
    }
    const std::uint32_t mask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
    *v = s->window & mask;
    // A request that uses up or exceeds the window empties it. The window is zero above its valid
    // bits, so with 5 bits left and 8 asked for, the upper 3 bits of the result are zero.
    if (s->window_bits <= n) {
        s->window = 0;
        s->window_bits = 0;
    } else {
        s->window >>= n;
        s->window_bits = static_cast<std::uint8_t>(s->window_bits - n);
    }
    return MDB_OK;
}

int bits(MDB_hnum_stream_type* s, unsigned n, std::uint32_t* v)
{
    // Wider values are read in two parts, low 16 bits first, because the window cannot be sure to
    // hold more than 24 bits. Widths above 32 are cut to 32.
    if (n <= 24) return bits24(s, n, v);
    std::uint32_t lo = 0, hi = 0;
    if (int st = bits24(s, 16, &lo)) return st;
    if (int st = bits24(s, std::min(n, 32u) - 16, &hi)) return st;
    *v = lo | hi << 16;
    return MDB_OK;
}

// Packs mode and width into the byte valueOf reads. Mode 2 counts its sign bit in the width, so
// mode 2 with width 5 becomes 0x86, six bits in two's complement. Modes 0 and 3 read plain
// unsigned values.
std::uint8_t widthByte(unsigned mode, unsigned width)
{
    if (mode == 1) return static_cast<std::uint8_t>(width | 0x40);
    if (mode == 2) return static_cast<std::uint8_t>((width + 1) | 0x80);
    return static_cast<std::uint8_t>(width);
}

// A value read with a width byte.
int valueOf(MDB_hnum_stream_type* s, std::uint8_t width, std::int32_t* v)
{
    const unsigned n = std::min(width & 0x3Fu, 32u);
    std::uint32_t raw = 0;
    if (int st = bits(s, n, &raw)) return st;
    // With width byte 0x86 the raw bits 111110 become -2; with 0x45 a raw 3 becomes -3. The
    // negation is done unsigned so that it cannot overflow.
    if (width & 0x80) raw = static_cast<std::uint32_t>(MDB_sign_extend(raw, n));
    if (width & 0x40) raw = 0u - raw;
    *v = static_cast<std::int32_t>(raw);
    return MDB_OK;
}

// Decodes the fixed header fields and then the start number, which seeds the running position of
// both sides. It must run before the first opcode, since the skip and length widths come from
// here.
int readHeader(MDB_hnum_stream_type* s)
{
    std::uint32_t h = 0;
    unsigned lowBits = 0;
    unsigned skipMode, skipWidth, lengthMode, lengthWidth, longStart, field;
    if (!s->second) {
        if (int st = bits(s, 17, &h)) return st;
        skipMode = h & 3;
        skipWidth = ((h >> 2) & 0xF) + 5;
        lengthMode = (h >> 6) & 3;
        lengthWidth = ((h >> 8) & 0xF) + 2;
        longStart = (h >> 12) & 1;
        field = (h >> 13) & 0xF;
        lowBits = 4;
    } else {
        if (int st = bits(s, 20, &h)) return st;
        skipMode = h & 3;
        skipWidth = (h >> 2) & 0x1F;
        lengthMode = (h >> 7) & 3;
        lengthWidth = (h >> 9) & 0x1F;
        longStart = (h >> 14) & 1;
        field = (h >> 15) & 0x1F;
        lowBits = 5;
    }
    // Kept apart from the working widths so that MDB_hnum_next_range can restore them on each
    // call; a width override therefore lasts only for the call that reads it.
    s->header_skip_width = widthByte(skipMode, skipWidth);
    s->header_length_width = widthByte(lengthMode, lengthWidth);
    std::uint32_t start = 0;
    // In the short form the field is the number of bits the start number takes; in the long form
    // it is the start number's low bits and the rest follows. In a first stream with shift value
    // 10, a field of 10 and six more bits holding 3 give 3 * 16 + 10 = 58.
    if (!longStart) {
        if (int st = bits(s, field, &start)) return st;
    } else {
        const unsigned highBits = s->shift_value > lowBits ? s->shift_value - lowBits : 0;
        // Rejects a shift value above 32, whose start number would not fit 32 bits.
        if (highBits + lowBits > 32) return MDB_BAD_DATA;
        std::uint32_t high = 0;
        if (int st = bits(s, highBits, &high)) return st;
        start = field | (highBits ? high << lowBits : 0);
    }
    s->running[0] = s->running[1] = static_cast<std::int32_t>(start);
    s->header_read = true;
    return MDB_OK;
}

// Places one side's range after its running position and moves that position to the raw end. With
// running 10, skip 2 and length 20 the range is 12 to 32 and the next step continues from 32. The
// length is remembered because later steps may repeat it.
void setRange(MDB_hnum_stream_type* s, int side, std::int32_t skip, std::int32_t length)
{
    s->start[side] = MDB_wrap_add(s->running[side], skip);
    s->end[side] = MDB_wrap_add(s->start[side], length);
    s->running[side] = s->end[side];
    s->last_length[side] = length;
}

// Turns the raw ranges into inclusive ones of the right parity. Only start and end are changed,
// not the running positions, so rounding never shifts later ranges. For parity 1 a raw 12 to 32
// becomes 12 to 30.
int finishStep(MDB_hnum_stream_type* s)
{
    MDB_hnum_fix_range(&s->start[0], &s->end[0], s->parity[0]);
    MDB_hnum_fix_range(&s->start[1], &s->end[1], s->parity[1]);
    if (!s->second) return MDB_OK;
    // A second stream can hold several ranges per node, and this bit, which follows each number
    // step, tells whether the range was the node's last.
    std::uint32_t last = 0;
    if (int st = bits(s, 1, &last)) return st;
    s->last_range = last != 0;
    return MDB_OK;
}

// Number step while at least one side has parity 0. Opcode bit 1 set means no skip and bit 2 set
// repeats the last length, so opcode 7 reads no values at all.
int oneSideStep(MDB_hnum_stream_type* s, std::uint32_t op)
{
    const int from = s->parity[0] != 0 ? 0 : 1;
    const int to = 1 - from;
    // The side without numbers follows the numbered one, so both continue from the same place if a
    // later parity change gives it numbers.
    s->running[to] = s->running[from];
    s->last_length[to] = s->last_length[from];
    std::int32_t skip = 0, length = s->last_length[from];
    if (!(op & 2))
        if (int st = valueOf(s, s->skip_width, &skip)) return st;
    if (!(op & 4))
        if (int st = valueOf(s, s->length_width, &length)) return st;
    // Both sides get the same raw range; finishStep then sets the side with parity 0 to 0 to 0.
    setRange(s, 0, skip, length);
    setRange(s, 1, skip, length);
    return finishStep(s);
}

// Number step with both sides numbered. The flags are first brought to one layout: bit 1 common
// running position, bit 2 which side supplies it, bit 3 side 1's length is tied to side 0's, bit 4
// no skip for side 0, bit 5 side 0 repeats its last length.
int bothSidesStep(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t f = op, more = 0;
    if (f & 2) {
        if (int st = bits(s, 3, &more)) return st;
        f |= more << 3;
    } else {
        // Without a common position the opcode's bit 2 stands for flag bit 3 and is moved there,
        // so opcode 5 becomes 9; the two bits read next fill flag bits 4 and 5.
        f = (f & 3) | (f & 4) << 1;
        if (int st = bits(s, 2, &more)) return st;
        f |= more << 4;
    }
    if (f & 2) {
        if (f & 4)
            s->running[1] = s->running[0];
        else
            s->running[0] = s->running[1];
    }
    std::int32_t skip = 0, length = s->last_length[0];
    if (!(f & 0x10))
        if (int st = valueOf(s, s->skip_width, &skip)) return st;
    if (!(f & 0x20))
        if (int st = valueOf(s, s->length_width, &length)) return st;
    setRange(s, 0, skip, length);
    const std::int32_t firstLength = length;
    // Side 1 needs two flags, bit 0 for no skip and bit 1 for a length that is not read. A common
    // position already implies the first and a tied length the second, so only the open ones are
    // read: none, one or two bits.
    const unsigned n = (f & 2 ? 0 : 1) + (f & 8 ? 0 : 1);
    std::uint32_t g = 0;
    if (int st = bits(s, n, &g)) return st;
    if (f & 2) g = g << 1 | 1;
    if (f & 8) g |= 2;
    // The variable still holds side 0's skip, which must not carry over to side 1.
    skip = 0;
    if (!(f & 2) && !(g & 1))
        if (int st = valueOf(s, s->skip_width, &skip)) return st;
    if (!(g & 2)) {
        if (int st = valueOf(s, s->length_width, &length)) return st;
    } else {
        // If the lengths are tied and side 0 has just read one, side 1 uses it too. In the other
        // cases side 1 repeats its own previous length, which side 0's setRange has left alone.
        length = (!(f & 8) || (f & 0x20)) ? s->last_length[1] : firstLength;
    }
    setRange(s, 1, skip, length);
    return finishStep(s);
}

// Bit 2 of the opcode is already the low bit of side 0's parity. Opcode 4 followed by 3 gives 28,
// binary 011100: side 0 gets parity 3 and side 1 parity 1. The parities hold until the next
// change.
int parityChange(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t more = 0;
    if (int st = bits(s, 3, &more)) return st;
    const std::uint32_t six = op | more << 3;
    s->parity[0] = static_cast<std::uint8_t>((six >> 2) & 3);
    s->parity[1] = static_cast<std::uint8_t>((six >> 4) & 3);
    if (!s->second) return MDB_OK;
    std::uint32_t which = 0, v = 0;
    // Bits 0 and 1 announce a format byte for each side and bit 2 a label mask of label_count
    // bits. Whatever is not announced keeps its earlier value.
    if (int st = bits(s, 3, &which)) return st;
    for (int side = 0; side < 2; ++side)
        if (which & (1u << side)) {
            if (int st = bits(s, 8, &v)) return st;
            s->format[side] = static_cast<std::uint8_t>(v);
        }
    if (which & 4) {
        if (int st = bits(s, s->label_count, &v)) return st;
        s->label_mask = v;
    }
    return MDB_OK;
}

// Replaces one working width. In the first stream the stored width has the header's offsets, 2 for
// lengths and 5 for skips. Seven more bits with value 27 select the length width, mode 1 and 3 + 2
// bits, giving 0x45.
int widthOverride(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t more = 0;
    if (int st = bits(s, s->second ? 8 : 7, &more)) return st;
    const std::uint32_t all = op | more << 3;
    const bool lengthWidth = (all >> 3) & 1;
    const unsigned mode = (all >> 4) & 3;
    const unsigned width = s->second ? (all >> 6) & 0x1F : ((all >> 6) & 0xF) + (lengthWidth ? 2 : 5);
    (lengthWidth ? s->length_width : s->skip_width) = widthByte(mode, width);
    return MDB_OK;
}

// Sets how many nodes have no numbers: 1 to 32 in the short form, 1 to 1024 in the long one. Six
// more bits with value 8 give 5 nodes, the first of them being the node of the current call.
int nodeSkip(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t more = 0;
    if (int st = bits(s, 6, &more)) return st;
    std::uint32_t all = op | more << 3;
    if (all & 8) {
        if (int st = bits(s, 5, &more)) return st;
        all |= more << 9;
        s->node_skip = ((all >> 4) & 0x3FF) + 1;
    } else {
        s->node_skip = ((all >> 4) & 0x1F) + 1;
    }
    return MDB_OK;
}

// Leaves the running positions alone, so numbering after a skipped node continues where it
// stopped.
void clearRanges(MDB_hnum_stream_type* s)
{
    s->start[0] = s->start[1] = s->end[0] = s->end[1] = 0;
}

} // namespace

// Examples: 255 records give 1 byte, 256 give 2 and 65536 give 3.
std::uint8_t MDB_addr_id_width(std::uint32_t count)
{
    return count < 256 ? 1 : count < 65536 ? 2 : 3;
}

// Walks the block's parts in file order, since each begins where the previous one ends. Lists and
// streams are only opened as sections; the *_next functions decode them later, so the map's NET
// file has to stay open until then.
int MDB_addr_block_read(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_addr_block_type* block)
{
    if (!map || !road || !block) return MDB_BAD_DATA;
    *block = MDB_addr_block_type();
    std::uint8_t labels = 0;
    while (labels < 4 && road->labels[labels] != -1) ++labels;
    block->label_count = labels;
    block->label_mask = road->road_byte >> 4;
    block->mask.label_count = labels;
    // The streams get their starting state before the check for address data, so it is also valid
    // for a road without any. The side order decides which side starts even and which odd.
    for (int i = 0; i < 2; ++i) {
        MDB_hnum_stream_type& s = block->stream[i];
        s.second = i == 1;
        s.label_count = labels;
        s.label_mask = i == 0 ? block->label_mask : 0xF;
        s.parity[0] = road->side_order ? 1 : 2;
        s.parity[1] = road->side_order ? 2 : 1;
        s.shift_value = map->net.shift_value;
    }
    if (!road->has_address) return MDB_OK;
    if (!MDB_file_is_open(map->net.file)) return MDB_BAD_DATA;
    const MDB_net_section_type& sec = map->net.roads;
    // The end is the smaller of section end and file size, computed in 64 bits so that offset plus
    // length cannot wrap.
    const std::uint64_t sectionEnd = std::min<std::uint64_t>(std::uint64_t{sec.offset} + sec.length, map->net.file->size);
    if (road->address < sec.offset || road->address >= sectionEnd) return MDB_BAD_DATA;
    MDB_section_type rd;
    if (int st = MDB_section_open(&rd, map->net.file, road->address, sectionEnd - road->address, kBlockWhat)) return st;

    std::uint32_t word = 0;
    if (int st = takeValue(&rd, 2, &word, "NET address block: address word")) return st;
    block->present = true;
    block->word = static_cast<std::uint16_t>(word);
    // For example, word 0x7803 means 4 nodes, a single postal code for all of them (mode 2), no
    // cities (mode 3) and a stream with a 2-byte length (mode 1).
    block->nodes = static_cast<std::uint16_t>((word & 0x3FF) + 1);
    if (int st = readList(&rd, (word >> 10) & 3, listWidth(map, MDB_LBL_POSTAL_CODES), block->nodes, &block->postal))
        return st;
    if (int st = readList(&rd, (word >> 12) & 3, listWidth(map, MDB_LBL_CITIES), block->nodes, &block->city))
        return st;
    const unsigned streamMode = (word >> 14) & 3;
    if (streamMode < 2)
        if (int st = readStream(&rd, streamMode + 1, &block->stream[0])) return st;
    if (road->extra_byte) {
        std::uint8_t x = 0;
        if (int st = takeByte(&rd, &x, "NET address block: extra byte")) return st;
        block->extra = x;
        // X 0xA1, for instance, skips 2 bytes, announces one extra city list and has a
        // second-stream block. The list count is a two-bit field, so it cannot exceed the three
        // entries of extra_city.
        if (x & 3)
            if (int st = MDB_section_skip(&rd, (x & 3) + 1u, "NET address block: extra bytes")) return st;
        block->extra_count = (x >> 5) & 3;
        const std::int32_t cities = map->lbl.section[MDB_LBL_CITIES].count;
        for (unsigned i = 0; i < block->extra_count; ++i)
            if (int st = readExtraList(&rd, cities > 0 ? static_cast<std::uint32_t>(cities) : 0, block->nodes,
                                       &block->extra_city[i]))
                return st;
        if (x & 0x80) {
            std::uint32_t size = 0;
            if (int st = MDB_section_fieldnum(&rd, &size, "NET address block: second-stream block size")) return st;
            MDB_section_type part;
            // The outer reader passes the whole recorded size at once, so the parts that follow
            // are found even if the stream does not fill its block.
            if (int st = takeSpan(&rd, size, &part, "NET address block: second-stream block size")) return st;
            std::uint8_t g = 0;
            if (int st = takeByte(&part, &g, "NET address block: second-stream flags")) return st;
            if (g & 1) {
                if (int st = readStream(&part, (g & 2) ? 2 : 1, &block->stream[1])) return st;
                block->has_second = true;
            }
        }
    }
    // A road mask of 0 means the mask varies by node and comes from this list.
    if (block->label_mask == 0) {
        std::uint32_t size = 0;
        if (int st = MDB_section_fieldnum(&rd, &size, "NET label-mask list: size")) return st;
        if (int st = takeSpan(&rd, size, &block->mask.rd, "NET label-mask list: size")) return st;
        block->has_mask = true;
    }
    if (road->road_byte & 0x08) {
        std::uint32_t next = 0;
        if (int st = takeValue(&rd, 3, &next, "NET address block: next record")) return st;
        block->next_road = next;
    }
    // No total size is recorded, so the end is known only after every part has been passed.
    block->end = static_cast<std::uint32_t>(rd.position);
    return MDB_OK;
}

// Call once before using each node's ids. A new run is read only when the current one is used up;
// after the last run both sides are MDB_ADDR_NONE and ended is set.
int MDB_addr_runs_next(MDB_addr_runs_type* list)
{
    if (!list) return MDB_BAD_DATA;
    if (list->run == 0) {
        if (MDB_section_left(list->rd) == 0) {
            list->side[0] = list->side[1] = MDB_ADDR_NONE;
            list->ended = true;
            return MDB_OK;
        }
        // After a failed read the list is moved to its end, so further calls report an ended list
        // instead of decoding from the middle of a run.
        const auto fail = [list](int st) {
            list->side[0] = list->side[1] = MDB_ADDR_NONE;
            list->ended = true;
            list->run = 0;
            list->rd.position = list->rd.end;
            return st;
        };
        std::uint8_t c = 0;
        if (int st = takeByte(&list->rd, &c, "NET address list: run")) return fail(st);
        std::uint32_t count = (c & 0x1Fu) + 1;
        unsigned kind = (c >> 5) & 7;
        // Kind 7 is an escape: a second byte adds multiples of 32 to the count and carries the
        // actual kind. Bytes 0xE1 and 0x02 give 2 + 64 = 66 nodes of kind 0.
        if (kind == 7) {
            std::uint8_t e = 0;
            if (int st = takeByte(&list->rd, &e, "NET address list: run")) return fail(st);
            count += (e & 0x1Fu) * 32;
            kind = (e >> 5) & 7;
        }
        std::uint32_t a = 0, b = 0;
        if (kind <= 3)
            if (int st = takeValue(&list->rd, list->width, &a, "NET address list: id")) return fail(st);
        if (kind == 3)
            if (int st = takeValue(&list->rd, list->width, &b, "NET address list: id")) return fail(st);
        const auto id = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
        // Kinds 1, 2, 5 and 6 change one side only; the other keeps its id from the previous run,
        // so the side values must persist between runs.
        switch (kind) {
        case 0: list->side[0] = list->side[1] = id(a); break;
        case 1: list->side[0] = id(a); break;
        case 2: list->side[1] = id(a); break;
        case 3: list->side[0] = id(a); list->side[1] = id(b); break;
        case 4: list->side[0] = list->side[1] = MDB_ADDR_NONE; break;
        case 5: list->side[0] = MDB_ADDR_NONE; break;
        case 6: list->side[1] = MDB_ADDR_NONE; break;
        default: break;
        }
        list->run = count;
    }
    // The node of this call is the run's first, so it is counted off right away.
    if (list->run > 0) --list->run;
    return MDB_OK;
}

int MDB_addr_mask_next(MDB_addr_mask_type* list, std::uint32_t* mask)
{
    if (!list) return MDB_BAD_DATA;
    if (list->run == 0) {
        if (MDB_section_left(list->rd) > 0) {
            std::uint8_t h = 0;
            if (int st = takeByte(&list->rd, &h, kMaskWhat)) return st;
            const unsigned n = h >> 6;
            if (n == 0) {
                // No value bytes: the next mask is taken from the previous value by dropping one
                // road's worth of label bits. With three labels, 0x39 first yields 0x9 and after
                // the shift 0x7.
                list->value >>= list->label_count;
            } else {
                if (MDB_section_left(list->rd) < n) {
                    MDB_fail("NET label-mask list: value", list->rd.position);
                    list->rd.position = list->rd.end;
                    list->ended = true;
                    list->value = 0xF;
                    if (mask) *mask = list->value;
                    return MDB_BAD_DATA;
                }
                if (int st = takeValue(&list->rd, n, &list->value, kMaskWhat)) return st;
            }
            list->run = (h & 0x3Fu) + 1;
        } else {
            // Past the end, or with no list at all, every label applies.
            list->value = 0xF;
            list->ended = true;
        }
    }
    if (list->run > 0) --list->run;
    if (mask) *mask = list->value & 0xF;
    return MDB_OK;
}

// Runs opcodes until one produces a range or a node skip; parity and width opcodes only change
// state and let the loop go on. The caller reads start, end and last_range afterwards.
int MDB_hnum_next_range(MDB_hnum_stream_type* s)
{
    if (!s) return MDB_BAD_DATA;
    // The first stream has one range per node, so it is always the last one; for the second stream
    // a number step, a node skip or the end of data sets the flag.
    s->last_range = !s->second;
    s->skip_width = s->header_skip_width;
    s->length_width = s->header_length_width;
    if (dataLeft(s) && !s->header_read) {
        if (int st = readHeader(s)) return st;
        // The copies made above predate the header on the first call, so they are taken again.
        s->skip_width = s->header_skip_width;
        s->length_width = s->header_length_width;
    }
    if (s->node_skip == 0) {
        for (;;) {
            // Zero bits left over after the last step decode as parity changes to 0, which use
            // them up until this test ends the stream.
            if (!dataLeft(s)) {
                s->ended = true;
                clearRanges(s);
                break;
            }
            std::uint32_t op = 0;
            if (int st = bits(s, 3, &op)) return st;
            if (op & 1) {
                const bool bothSides = s->parity[0] != 0 && s->parity[1] != 0;
                if (int st = bothSides ? bothSidesStep(s, op) : oneSideStep(s, op)) return st;
                break;
            }
            if (!(op & 2)) {
                if (int st = parityChange(s, op)) return st;
            } else if (!(op & 4)) {
                if (int st = widthOverride(s, op)) return st;
            } else {
                if (int st = nodeSkip(s, op)) return st;
                break;
            }
        }
    }
    // Also reached in the call that has just read the skip, so a skip of 5 covers this call and
    // the next four.
    if (s->node_skip > 0) {
        --s->node_skip;
        s->last_range = true;
        clearRanges(s);
    }
    // Ensures that a caller looping over second-stream ranges until last_range stops when the data
    // runs out.
    if (!dataLeft(s)) s->last_range = true;
    return MDB_OK;
}

void MDB_hnum_fix_range(std::int32_t* start, std::int32_t* end, std::uint8_t parity)
{
    if (!start || !end) return;
    // The stored end lies one past the range in its own direction, so it moves one towards the
    // start; equal bounds stay as a single number.
    if (*end != *start) *end = *end > *start ? *end - 1 : *end + 1;
    // Rounding works on the low and high bound, and the direction is restored afterwards. A
    // descending 20 to 10 with parity 1 becomes 20 to 11 and then 20 to 12.
    const bool ascending = *start <= *end;
    std::int32_t lo = ascending ? *start : *end;
    std::int32_t hi = ascending ? *end : *start;
    switch (parity) {
    case 0:
        *start = *end = 0;
        return;
    case 1:
        if (lo & 1) lo = MDB_wrap_add(lo, 1);
        if (hi & 1) hi = MDB_wrap_add(hi, -1);
        break;
    case 2:
        if (!(lo & 1)) lo = MDB_wrap_add(lo, 1);
        if (!(hi & 1)) hi = MDB_wrap_add(hi, -1);
        break;
    default:
        return;
    }
    *start = ascending ? lo : hi;
    *end = ascending ? hi : lo;
}
