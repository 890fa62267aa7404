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

#include "mapengine/search/MDB_AddrData.h"

#include "mapengine/core/MDB_Files.h"
#include "mapengine/core/MDB_Geometry.h"

#include <algorithm>
#include <cstring>

namespace {

// --- Byte reads.

int skipBytes(MDB_addr_rd_type* rd, std::uint32_t n)
{
    // A refused skip leaves the reader where it was. The cached bytes need no change, because
    // MDB_addr_rd_byte compares the position with the cached range on every read.
    if (n > rd->left) return MDB_BAD_DATA;
    rd->position += n;
    rd->left -= n;
    return MDB_OK;
}

// A sub-reader over the next n bytes, which the outer reader steps over.
int takeSpan(MDB_addr_rd_type* rd, std::uint32_t n, MDB_addr_rd_type* span)
{
    if (n > rd->left) return MDB_BAD_DATA;
    // The span gets its own position and limit, so reading it, even to its end or into an error,
    // does not disturb the outer reader.
    MDB_addr_rd_open(span, rd->file, rd->position, n);
    return skipBytes(rd, n);
}

std::uint8_t listWidth(const MDB_map_type* map, int section)
{
    // A negative count is treated as 0, which gives the smallest width of one byte.
    const std::int32_t count = map->lbl.section[section].count;
    return MDB_addr_id_width(count > 0 ? static_cast<std::uint32_t>(count) : 0);
}

// Width of an extra city list's ids: a bound of 256 inclusive.
std::uint8_t extraWidth(std::uint64_t shifted)
{
    // Differs from MDB_addr_id_width at the edges: a bound of 256 gives one byte here and two
    // there. Mixing up the two would shift every later read in the block.
    return shifted > 65536 ? 3 : shifted > 256 ? 2 : 1;
}

void singleId(MDB_addr_runs_type* list, std::int32_t id, std::uint16_t nodes)
{
    // One id for both sides, with a run that covers all nodes of the road, lets MDB_addr_runs_next
    // treat it like a list that has just read such a run.
    list->side[0] = list->side[1] = id;
    list->run = nodes;
}

// A postal-code or city list by its mode.
int readList(MDB_addr_rd_type* rd, unsigned mode, std::uint8_t width, std::uint16_t nodes, MDB_addr_runs_type* list)
{
    list->width = width;
    std::uint32_t n = 0;
    switch (mode) {
    // Modes 0 and 1 differ only in the size of the length field, one or two bytes. Mode 2 holds a
    // single id in place of a list, and mode 3 takes no bytes from the block.
    case 0:
    case 1:
        if (int st = MDB_addr_rd_value(rd, mode == 0 ? 1 : 2, &n)) return st;
        return takeSpan(rd, n, &list->rd);
    case 2:
        if (int st = MDB_addr_rd_value(rd, width, &n)) return st;
        singleId(list, static_cast<std::int32_t>(n), nodes);
        return MDB_OK;
    default:
        return MDB_OK;
    }
}

// An extra city list opened by its byte Y.
int readExtraList(MDB_addr_rd_type* rd, std::uint32_t cities, std::uint16_t nodes, MDB_addr_runs_type* list)
{
    std::uint8_t y = 0;
    if (int st = MDB_addr_rd_byte(rd, &y)) return st;
    list->kind = y & 3;
    std::uint64_t shifted = cities;
    // Bits 2 to 4 of Y all set mean that the ids carry two more bits, so the bound grows by a
    // factor of 4. With bit 2 clear, a single id shares its first byte with three other bits, so
    // the bound grows by 8.
    if ((y & 0x1C) == 0x1C) {
        list->kinded = true;
        shifted <<= 2;
    } else if (!(y & 0x04)) {
        shifted <<= 3;
    }
    list->width = extraWidth(shifted);
    if (!(y & 0x04)) {
        // The id's low five bits are in Y itself and the following bytes go above them. With 100
        // cities the bound is 800 and the width 2, so Y = 0x50 and a next byte of 1 give 10 + 32 =
        // 42, and the id is 43 because the stored value is one less.
        std::uint32_t id = y >> 3;
        std::uint8_t b = 0;
        if (list->width >= 2) {
            if (int st = MDB_addr_rd_byte(rd, &b)) return st;
            id |= static_cast<std::uint32_t>(b) << 5;
        }
        if (list->width == 3) {
            if (int st = MDB_addr_rd_byte(rd, &b)) return st;
            id |= static_cast<std::uint32_t>(b) << 13;
        }
        singleId(list, static_cast<std::int32_t>(id + 1), nodes);
        return MDB_OK;
    }
    std::uint32_t length = 0;
    // A short length is held in Y alone: 0x34 gives 3 + 1 = 4 bytes. With bit 3 set, Y holds only
    // the low three bits and another byte the rest: 0x4C followed by 3 gives 2 + 24 + 1 = 27.
    if (!(y & 0x08)) {
        length = (y >> 4) + 1u;
    } else {
        std::uint8_t b = 0;
        if (int st = MDB_addr_rd_byte(rd, &b)) return st;
        length = (y >> 5) + 8u * b + 1u;
    }
    return takeSpan(rd, length, &list->rd);
}

// A stream of length bytes at the reader's position, read by a 1- or 2-byte length.
int readStream(MDB_addr_rd_type* rd, unsigned lengthBytes, MDB_hnum_stream_type* stream)
{
    std::uint32_t n = 0;
    if (int st = MDB_addr_rd_value(rd, lengthBytes, &n)) return st;
    return takeSpan(rd, n, &stream->rd);
}

// --- Bits of a house-number stream.

bool dataLeft(const MDB_hnum_stream_type* s)
{
    // Bits still in the window count as data, so the stream ends only once these and the unread
    // bytes are both used up.
    return s->window_bits > 0 || s->rd.left > 0;
}

// n bits (0 to 24); bits past the end are zero.
int bits24(MDB_hnum_stream_type* s, unsigned n, std::uint32_t* v)
{
    // With n at most 24, a byte is added only while fewer than 24 bits are held, so the window
    // never exceeds 31 bits. Taking 3 bits from the byte 0xB5 gives 5 and leaves 0x16 with 5 bits.
    while (s->window_bits < n && s->rd.left > 0) {
        std::uint8_t b = 0;
        if (int st = MDB_addr_rd_byte(&s->rd, &b)) return st;
        s->window |= static_cast<std::uint32_t>(b) << s->window_bits;
        s->window_bits = static_cast<std::uint8_t>(s->window_bits + 8);
    }
    const std::uint32_t mask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
    *v = s->window & mask;
    // When fewer bits are held than were asked for, the value already has zeros in the missing
    // places, and the window simply becomes empty.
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
    // More than 24 bits could overflow the window, so such a value is read as 16 low bits and then
    // the rest, with 32 as the upper limit.
    if (n <= 24) return bits24(s, n, v);
    std::uint32_t lo = 0, hi = 0;
    if (int st = bits24(s, 16, &lo)) return st;
    if (int st = bits24(s, std::min(n, 32u) - 16, &hi)) return st;
    *v = lo | hi << 16;
    return MDB_OK;
}

std::uint8_t widthByte(unsigned mode, unsigned width)
{
    // Packs the sign mode into the width: the low six bits are the number of bits to read, 0x40
    // asks for negation and 0x80 for sign extension. Mode 2 with width 5 becomes 0x86, that is 6
    // bits including the sign. Mode 3 is treated like mode 0.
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
    // Copies the sign bit into all higher bits: with width byte 0x86, a raw 61 has bit 5 set and
    // becomes 61 - 64 = -3. A 32-bit value is left out because it is already complete and shifting
    // by 32 is undefined.
    if ((width & 0x80) && n > 0 && n < 32 && (raw >> (n - 1)) & 1) raw |= ~((1u << n) - 1);
    // Negating in unsigned arithmetic wraps instead of overflowing; with width byte 0x45 a raw 7
    // becomes -7.
    if (width & 0x40) raw = 0u - raw;
    *v = static_cast<std::int32_t>(raw);
    return MDB_OK;
}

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
    s->header_skip_width = widthByte(skipMode, skipWidth);
    s->header_length_width = widthByte(lengthMode, lengthWidth);
    std::uint32_t start = 0;
    // In the short form the field is the number of bits to read for the start number, so a field
    // of 0 means a start of 0.
    if (!longStart) {
        if (int st = bits(s, field, &start)) return st;
    } else {
        // In the long form the field is the low part of the start number, and the map's shift
        // value tells how many bits it has in all. In the first stream, with a shift value of 20,
        // 16 more bits follow: field 9 and high part 3 give 9 + 48 = 57.
        const unsigned highBits = s->shift_value > lowBits ? s->shift_value - lowBits : 0;
        if (highBits + lowBits > 32) return MDB_BAD_DATA;
        std::uint32_t high = 0;
        if (int st = bits(s, highBits, &high)) return st;
        start = field | (highBits ? high << lowBits : 0);
    }
    // Both sides count on from the same start number. The header is marked as read after
    // everything succeeded, since MDB_hnum_next_range uses the mark to decide whether to parse it.
    s->running[0] = s->running[1] = static_cast<std::int32_t>(start);
    s->header_read = true;
    return MDB_OK;
}

void setRange(MDB_hnum_stream_type* s, int side, std::int32_t skip, std::int32_t length)
{
    // The range begins at the running number plus the skip, and the running number moves on to its
    // raw end. From 100 with skip 0 and length 10, the next range starts from 110, although
    // finishStep may shorten this one to 100 to 108.
    s->start[side] = MDB_wrap_add(s->running[side], skip);
    s->end[side] = MDB_wrap_add(s->start[side], length);
    s->running[side] = s->end[side];
    s->last_length[side] = length;
}

int finishStep(MDB_hnum_stream_type* s)
{
    // Must follow setRange for both sides, because it alters just the reported range and not the
    // running numbers. The second stream then has one more bit, telling whether this was the
    // node's last range.
    MDB_hnum_fix_range(&s->start[0], &s->end[0], s->parity[0]);
    MDB_hnum_fix_range(&s->start[1], &s->end[1], s->parity[1]);
    if (!s->second) return MDB_OK;
    std::uint32_t last = 0;
    if (int st = bits(s, 1, &last)) return st;
    s->last_range = last != 0;
    return MDB_OK;
}

int oneSideStep(MDB_hnum_stream_type* s, std::uint32_t op)
{
    // Picks the side that has numbers. The other side takes over its running number and last
    // length, so both are in step if a later parity change brings it back.
    const int from = s->parity[0] != 0 ? 0 : 1;
    const int to = 1 - from;
    s->running[to] = s->running[from];
    s->last_length[to] = s->last_length[from];
    std::int32_t skip = 0, length = s->last_length[from];
    // Bit 1 set means no skip is stored and 0 is used. Bit 2 set means no length is stored and the
    // previous one is repeated.
    if (!(op & 2))
        if (int st = valueOf(s, s->skip_width, &skip)) return st;
    if (!(op & 4))
        if (int st = valueOf(s, s->length_width, &length)) return st;
    setRange(s, 0, skip, length);
    setRange(s, 1, skip, length);
    return finishStep(s);
}

int bothSidesStep(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t f = op, more = 0;
    // Brings two layouts into one set of flags. With bit 1 set, three more bits follow at 3 to 5;
    // without it, the opcode's bit 2 is moved to bit 3 and only two more bits follow, at 4 and 5.
    // From here on bit 4 means no skip and bit 5 means the last length again.
    if (f & 2) {
        if (int st = bits(s, 3, &more)) return st;
        f |= more << 3;
    } else {
        f = (f & 3) | (f & 4) << 1;
        if (int st = bits(s, 2, &more)) return st;
        f |= more << 4;
    }
    // Bit 1 makes both sides start from one number: that of side 0 if bit 2 is set, otherwise that
    // of side 1.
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
    // One bit is read for each question about side 1 that the flags leave open. The lines below
    // put the answers into fixed places, bit 0 for the skip and bit 1 for the length, with
    // questions already settled set to 1.
    const unsigned n = (f & 2 ? 0 : 1) + (f & 8 ? 0 : 1);
    std::uint32_t g = 0;
    if (int st = bits(s, n, &g)) return st;
    if (f & 2) g = g << 1 | 1;
    if (f & 8) g |= 2;
    skip = 0;
    if (!(f & 2) && !(g & 1))
        if (int st = valueOf(s, s->skip_width, &skip)) return st;
    if (!(g & 2)) {
        if (int st = valueOf(s, s->length_width, &length)) return st;
    } else {
        // Side 1 copies the length of side 0 only if flag bit 3 is set and side 0 did not reuse
        // its own earlier length. Otherwise side 1 repeats its own last length.
        length = (!(f & 8) || (f & 0x20)) ? s->last_length[1] : firstLength;
    }
    setRange(s, 1, skip, length);
    return finishStep(s);
}

int parityChange(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t more = 0;
    if (int st = bits(s, 3, &more)) return st;
    // The opcode's bit 2 is already the low bit of the first parity. Opcode 4 followed by 4 gives
    // 4 + 32 = 36, which is parity 1 for side 0 and 2 for side 1.
    const std::uint32_t six = op | more << 3;
    s->parity[0] = static_cast<std::uint8_t>((six >> 2) & 3);
    s->parity[1] = static_cast<std::uint8_t>((six >> 4) & 3);
    if (!s->second) return MDB_OK;
    std::uint32_t which = 0, v = 0;
    // Bits 0 and 1 announce a new format byte for side 0 and side 1, and bit 2 a new label mask
    // with one bit for each label of the road.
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

int widthOverride(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t more = 0;
    if (int st = bits(s, s->second ? 8 : 7, &more)) return st;
    const std::uint32_t all = op | more << 3;
    const bool lengthWidth = (all >> 3) & 1;
    const unsigned mode = (all >> 4) & 3;
    // The first stream adds the same base as its header, 2 for lengths and 5 for skips. If the
    // seven bits are 27, this sets the length width to mode 1 with 3 + 2 = 5 bits, or 0x45. The
    // change lasts until the next call of MDB_hnum_next_range.
    const unsigned width = s->second ? (all >> 6) & 0x1F : ((all >> 6) & 0xF) + (lengthWidth ? 2 : 5);
    (lengthWidth ? s->length_width : s->skip_width) = widthByte(mode, width);
    return MDB_OK;
}

int nodeSkip(MDB_hnum_stream_type* s, std::uint32_t op)
{
    std::uint32_t more = 0;
    if (int st = bits(s, 6, &more)) return st;
    std::uint32_t all = op | more << 3;
    // The short form covers 1 to 32 nodes and the long form up to 1024. Six bits with the value 6
    // have the long mark clear and give 3 + 1 = 4 nodes.
    if (all & 8) {
        if (int st = bits(s, 5, &more)) return st;
        all |= more << 9;
        s->node_skip = ((all >> 4) & 0x3FF) + 1;
    } else {
        s->node_skip = ((all >> 4) & 0x1F) + 1;
    }
    return MDB_OK;
}

void clearRanges(MDB_hnum_stream_type* s)
{
    s->start[0] = s->start[1] = s->end[0] = s->end[1] = 0;
}

} // namespace

void MDB_addr_rd_open(MDB_addr_rd_type* rd, const MDB_file_ptr& file, std::uint32_t position, std::uint32_t length)
{
    *rd = MDB_addr_rd_type();
    rd->file = file;
    rd->position = position;
    rd->left = length;
}

int MDB_addr_rd_byte(MDB_addr_rd_type* rd, std::uint8_t* byte)
{
    if (!rd || rd->left == 0) return MDB_BAD_DATA;
    // Refills when the position lies outside the cached bytes. The read is cut to what the reader
    // has left, so it does not go past the end of its span.
    if (rd->position < rd->cache_start || rd->position - rd->cache_start >= rd->cache_length) {
        const std::uint32_t n = std::min<std::uint32_t>(sizeof rd->cache, rd->left);
        if (int st = MDB_file_read_at(rd->file, rd->position, rd->cache, n)) return st;
        rd->cache_start = rd->position;
        rd->cache_length = static_cast<std::uint8_t>(n);
    }
    *byte = rd->cache[rd->position - rd->cache_start];
    ++rd->position;
    --rd->left;
    return MDB_OK;
}

int MDB_addr_rd_value(MDB_addr_rd_type* rd, unsigned n, std::uint32_t* value)
{
    *value = 0;
    // Low byte first, so 0x34 then 0x12 is 0x1234. At most four bytes are taken, and after a
    // failure the value holds the bytes read so far.
    for (unsigned i = 0; i < n && i < 4; ++i) {
        std::uint8_t b = 0;
        if (int st = MDB_addr_rd_byte(rd, &b)) return st;
        *value |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    return MDB_OK;
}

int MDB_addr_varnum(MDB_addr_rd_type* rd, std::uint32_t* value)
{
    std::uint8_t b = 0;
    if (int st = MDB_addr_rd_byte(rd, &b)) return st;
    std::uint32_t more = 0;
    // The lowest set bit among the first three gives the size: 7 bits in one byte, 14 in two, 21
    // in three, and 29 in four if none is set. 0x0A followed by 3 is the two-byte form and gives 2
    // + 3 * 64 = 194.
    if (b & 1) {
        *value = b >> 1;
    } else if (b & 2) {
        if (int st = MDB_addr_rd_value(rd, 1, &more)) return st;
        *value = (b >> 2) + (more << 6);
    } else {
        if (int st = MDB_addr_rd_value(rd, (b & 4) ? 2 : 3, &more)) return st;
        *value = (b >> 3) + (more << 5);
    }
    return MDB_OK;
}

std::uint8_t MDB_addr_id_width(std::uint32_t count)
{
    return count < 256 ? 1 : count < 65536 ? 2 : 3;
}

int MDB_addr_block_read(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_addr_block_type* block)
{
    if (!map || !road || !block) return MDB_BAD_DATA;
    *block = MDB_addr_block_type();
    // Counting stops at the first -1, so a label after a gap is not counted. The number also sets
    // how many bits a label mask takes in the second stream.
    std::uint8_t labels = 0;
    while (labels < 4 && road->labels[labels] != -1) ++labels;
    block->label_count = labels;
    block->label_mask = road->road_byte >> 4;
    block->mask.label_count = labels;
    for (int i = 0; i < 2; ++i) {
        MDB_hnum_stream_type& s = block->stream[i];
        s.second = i == 1;
        s.label_count = labels;
        // The first stream starts with the road's own mask, the second with all four bits set
        // until a format block changes it.
        s.label_mask = i == 0 ? block->label_mask : 0xF;
        s.parity[0] = road->side_order ? 1 : 2;
        s.parity[1] = road->side_order ? 2 : 1;
        s.shift_value = map->net.shift_value;
    }
    // A road without an address is a success, so callers must look at the block's present flag and
    // not just at the status.
    if (!road->has_address) return MDB_OK;
    if (!MDB_file_is_open(map->net.file)) return MDB_BAD_DATA;
    const MDB_net_section_type& sec = map->net.roads;
    // The section may claim more than the file holds, so the smaller end counts. It also becomes
    // the reader's limit for everything that follows.
    const std::uint64_t sectionEnd = std::min<std::uint64_t>(std::uint64_t{sec.offset} + sec.length, map->net.file->size);
    if (road->address < sec.offset || road->address >= sectionEnd) return MDB_BAD_DATA;
    MDB_addr_rd_type rd;
    MDB_addr_rd_open(&rd, map->net.file, road->address, static_cast<std::uint32_t>(sectionEnd - road->address));

    std::uint32_t word = 0;
    // The parts follow one another without an index: this word, postal codes, cities, first
    // stream, extra part, label masks, next road. Each must be stepped over exactly, or all later
    // ones are read from the wrong place.
    if (int st = MDB_addr_rd_value(&rd, 2, &word)) return st;
    block->present = true;
    block->word = static_cast<std::uint16_t>(word);
    block->nodes = static_cast<std::uint16_t>((word & 0x3FF) + 1);
    if (int st = readList(&rd, (word >> 10) & 3, listWidth(map, MDB_LBL_POSTAL_CODES), block->nodes, &block->postal))
        return st;
    if (int st = readList(&rd, (word >> 12) & 3, listWidth(map, MDB_LBL_CITIES), block->nodes, &block->city))
        return st;
    // Modes 0 and 1 mean a stream with a one- or two-byte length, while 2 and 3 mean that there is
    // no first stream.
    const unsigned streamMode = (word >> 14) & 3;
    if (streamMode < 2)
        if (int st = readStream(&rd, streamMode + 1, &block->stream[0])) return st;
    if (road->extra_byte) {
        std::uint8_t x = 0;
        if (int st = MDB_addr_rd_byte(&rd, &x)) return st;
        block->extra = x;
        // The low two bits are a size code: 0 means nothing to skip, and 1, 2 and 3 mean two,
        // three and four bytes.
        if (x & 3)
            if (int st = skipBytes(&rd, (x & 3) + 1u)) return st;
        block->extra_count = (x >> 5) & 3;
        const std::int32_t cities = map->lbl.section[MDB_LBL_CITIES].count;
        for (unsigned i = 0; i < block->extra_count; ++i)
            if (int st = readExtraList(&rd, cities > 0 ? static_cast<std::uint32_t>(cities) : 0, block->nodes,
                                       &block->extra_city[i]))
                return st;
        if (x & 0x80) {
            std::uint32_t size = 0;
            if (int st = MDB_addr_varnum(&rd, &size)) return st;
            MDB_addr_rd_type part;
            // Taking the part as a span moves the outer reader past all of it, so bytes in it that
            // are not read here do no harm.
            if (int st = takeSpan(&rd, size, &part)) return st;
            std::uint8_t g = 0;
            if (int st = MDB_addr_rd_byte(&part, &g)) return st;
            if (g & 1) {
                if (int st = readStream(&part, (g & 2) ? 2 : 1, &block->stream[1])) return st;
                block->has_second = true;
            }
        }
    }
    // A mask of 0 in the road byte means that the mask changes along the road and is listed here
    // instead.
    if (block->label_mask == 0) {
        std::uint32_t size = 0;
        if (int st = MDB_addr_varnum(&rd, &size)) return st;
        if (int st = takeSpan(&rd, size, &block->mask.rd)) return st;
        block->has_mask = true;
    }
    if (road->road_byte & 0x08) {
        std::uint32_t next = 0;
        if (int st = MDB_addr_rd_value(&rd, 3, &next)) return st;
        block->next_road = next;
    }
    block->end = rd.position;
    return MDB_OK;
}

int MDB_addr_runs_next(MDB_addr_runs_type* list)
{
    if (!list) return MDB_BAD_DATA;
    if (list->run == 0) {
        // Running out of data is a normal end: both sides become MDB_ADDR_NONE and the status is
        // still MDB_OK, so callers check ended.
        if (list->rd.left == 0) {
            list->side[0] = list->side[1] = MDB_ADDR_NONE;
            list->ended = true;
            return MDB_OK;
        }
        // An error also empties the list, so later calls report a plain end and do not decode from
        // the middle of a run.
        const auto fail = [list](int st) {
            list->side[0] = list->side[1] = MDB_ADDR_NONE;
            list->ended = true;
            list->run = 0;
            list->rd.left = 0;
            return st;
        };
        std::uint8_t c = 0;
        if (int st = MDB_addr_rd_byte(&list->rd, &c)) return fail(st);
        std::uint32_t count = (c & 0x1Fu) + 1;
        unsigned kind = (c >> 5) & 7;
        // Kind 7 is an escape for long runs: a second byte adds multiples of 32 and holds the real
        // kind. 0xE4 then 0x22 gives 5 + 64 = 69 nodes of kind 1.
        if (kind == 7) {
            std::uint8_t e = 0;
            if (int st = MDB_addr_rd_byte(&list->rd, &e)) return fail(st);
            count += (e & 0x1Fu) * 32;
            kind = (e >> 5) & 7;
        }
        std::uint32_t a = 0, b = 0;
        if (kind <= 3)
            if (int st = MDB_addr_rd_value(&list->rd, list->width, &a)) return fail(st);
        if (kind == 3)
            if (int st = MDB_addr_rd_value(&list->rd, list->width, &b)) return fail(st);
        const auto id = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
        // Kinds 1, 2, 5 and 6 change one side and keep the other from the run before, so a list
        // can only be read in order from its start. A kind of 7 in the second byte keeps both
        // sides.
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
    if (list->run > 0) --list->run;
    return MDB_OK;
}

int MDB_addr_mask_next(MDB_addr_mask_type* list, std::uint32_t* mask)
{
    if (!list) return MDB_BAD_DATA;
    if (list->run == 0) {
        if (list->rd.left > 0) {
            std::uint8_t h = 0;
            if (int st = MDB_addr_rd_byte(&list->rd, &h)) return st;
            const unsigned n = h >> 6;
            if (n == 0) {
                // No new bytes: the next mask is already waiting in the value above the current
                // one. With four labels, 0x21 gives mask 1 first and then 2.
                list->value >>= list->label_count;
            } else {
                if (list->rd.left < n) {
                    list->rd.left = 0;
                    list->ended = true;
                    list->value = 0xF;
                    if (mask) *mask = list->value;
                    return MDB_BAD_DATA;
                }
                if (int st = MDB_addr_rd_value(&list->rd, n, &list->value)) return st;
            }
            list->run = (h & 0x3Fu) + 1;
        } else {
            // Past the end of the list all four mask bits are set, so no label is left out.
            list->value = 0xF;
            list->ended = true;
        }
    }
    if (list->run > 0) --list->run;
    if (mask) *mask = list->value & 0xF;
    return MDB_OK;
}

int MDB_hnum_next_range(MDB_hnum_stream_type* s)
{
    if (!s) return MDB_BAD_DATA;
    // The first stream has one range per node, so each call completes a node. The second can have
    // several, and the caller goes on until last_range is set.
    s->last_range = !s->second;
    // Going back to the header's widths first limits a width override to the call that read it.
    s->skip_width = s->header_skip_width;
    s->length_width = s->header_length_width;
    if (dataLeft(s) && !s->header_read) {
        if (int st = readHeader(s)) return st;
        s->skip_width = s->header_skip_width;
        s->length_width = s->header_length_width;
    }
    if (s->node_skip == 0) {
        for (;;) {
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
            // Parity and width opcodes only change the state, so the loop goes on to the next
            // opcode. A number step or a node skip ends it.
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
    // The call that reads a skip also uses up its first node: a skip of 4 gives empty ranges for
    // this call and the next three, with no opcodes read in those.
    if (s->node_skip > 0) {
        --s->node_skip;
        s->last_range = true;
        clearRanges(s);
    }
    if (!dataLeft(s)) s->last_range = true;
    return MDB_OK;
}

void MDB_hnum_fix_range(std::int32_t* start, std::int32_t* end, std::uint8_t parity)
{
    if (!start || !end) return;
    // The end comes in as exclusive and is moved one toward the start, in either direction. A
    // range whose start and end are equal stays a single number.
    if (*end != *start) *end = *end > *start ? *end - 1 : *end + 1;
    const bool ascending = *start <= *end;
    std::int32_t lo = ascending ? *start : *end;
    std::int32_t hi = ascending ? *end : *start;
    switch (parity) {
    case 0:
        *start = *end = 0;
        return;
    // Parity 1 keeps even numbers and 2 odd ones, moving both ends inward. Going down from 109 to
    // 99 with parity 2, the end becomes 100 and then 101, so the result is 109 to 101.
    case 1:
        if (lo & 1) lo = MDB_wrap_add(lo, 1);
        if (hi & 1) hi = MDB_wrap_add(hi, -1);
        break;
    case 2:
        if (!(lo & 1)) lo = MDB_wrap_add(lo, 1);
        if (!(hi & 1)) hi = MDB_wrap_add(hi, -1);
        break;
    // Any other parity keeps both even and odd numbers, so just the inclusive end set above
    // remains.
    default:
        return;
    }
    *start = ascending ? lo : hi;
    *end = ascending ? hi : lo;
}
