/*
 * Reads bounded stretches of a file, as whole bytes through a section and as single bits through a
 * stream laid over one. A section call checks what is left before it moves its position. A stream
 * keeps a 32-bit word of loaded bits and a pointer into the current file block: a refill fetches
 * the next block, a load tops up the word, and the fill calls join the word's last bits to the new
 * ones. The bit count means unread bits in least-significant-first streams but used bits in the
 * other two orders, so a stream must be read with the calls of its own order.
 */
#include "mapengine/reading/MDB_Section.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Status.h"

#include <algorithm>
#include <cstring>

int MDB_section_open(MDB_section_type* sec, const MDB_file_ptr& file, std::uint64_t start, std::uint64_t length,
                     const char* what)
{
    sec->file = file;
    // Set before the check, so a failed open leaves an empty section at start. A start equal to
    // the file size succeeds and is empty too.
    sec->start = sec->end = sec->position = start;
    if (!MDB_file_is_open(file) || start > file->size) return MDB_fail(what, start);
    // Clipped by subtraction, so a length of UINT64_MAX means up to the end of the file and cannot
    // overflow.
    sec->end = start + std::min<std::uint64_t>(length, file->size - start);
    return MDB_OK;
}

int MDB_section_seek(MDB_section_type* sec, std::uint64_t offset, const char* what)
{
    // An offset equal to the section's length is allowed and leaves nothing to read.
    if (offset > sec->end - sec->start) return MDB_fail(what, sec->start + offset);
    sec->position = sec->start + offset;
    return MDB_OK;
}

int MDB_section_skip(MDB_section_type* sec, std::uint64_t count, const char* what)
{
    if (count > MDB_section_left(*sec)) return MDB_fail(what, sec->position);
    sec->position += count;
    return MDB_OK;
}

int MDB_section_bytes(MDB_section_type* sec, void* dst, std::uint32_t count, const char* what)
{
    // The position moves only after the whole read has succeeded, so a failed read can be reported
    // at the place where it began.
    if (count > MDB_section_left(*sec) || MDB_file_read_at(sec->file, sec->position, dst, count) != MDB_OK)
        return MDB_fail(what, sec->position);
    sec->position += count;
    return MDB_OK;
}

// Gives a pointer to the bytes at the position without moving it. The count returned is cut to the
// section's end and may be less than what is left, so a caller goes on by skipping and peeking
// again. 0 means failure, the end of the section included.
std::uint32_t MDB_section_peek(MDB_section_type* sec, const std::uint8_t** data, const char* what)
{
    const std::uint64_t left = MDB_section_left(*sec);
    const std::uint32_t n = left ? MDB_file_peek_at(sec->file, sec->position, data, nullptr) : 0;
    if (n == 0) {
        MDB_fail(what, sec->position);
        return 0;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, left));
}

int MDB_section_uint(MDB_section_type* sec, unsigned width, std::uint32_t* value, const char* what)
{
    std::uint8_t b[4] = {};
    // The buffer holds four bytes. Bytes 01 02 03 read with width 3 give 0x030201.
    if (width > 4) return MDB_fail(what, sec->position);
    if (int st = MDB_section_bytes(sec, b, width, what)) return st;
    *value = MDB_le_n(b, width);
    return MDB_OK;
}

int MDB_section_u8(MDB_section_type* sec, std::uint8_t* value, const char* what)
{
    return MDB_section_bytes(sec, value, 1, what);
}

int MDB_section_u16(MDB_section_type* sec, std::uint16_t* value, const char* what)
{
    std::uint32_t v = 0;
    if (int st = MDB_section_uint(sec, 2, &v, what)) return st;
    *value = static_cast<std::uint16_t>(v);
    return MDB_OK;
}

int MDB_section_u24(MDB_section_type* sec, std::uint32_t* value, const char* what)
{
    return MDB_section_uint(sec, 3, value, what);
}

int MDB_section_u32(MDB_section_type* sec, std::uint32_t* value, const char* what)
{
    return MDB_section_uint(sec, 4, value, what);
}

// The first byte tells the size of the whole number, so it is read alone and the rest follows. If
// the rest is missing, the position stays one byte further on and value is untouched.
int MDB_section_fieldnum(MDB_section_type* sec, std::uint32_t* value, const char* what)
{
    std::uint8_t b[4] = {};
    if (int st = MDB_section_bytes(sec, b, 1, what)) return st;
    const unsigned size = MDB_fieldnum_size(b[0]);
    if (int st = MDB_section_bytes(sec, b + 1, size - 1, what)) return st;
    *value = MDB_fieldnum_value(b, size);
    return MDB_OK;
}

// Reads through a temporary section that runs to the end of the file. The caller's position moves
// past the number only on success.
int MDB_fieldnum_at(const MDB_file_ptr& file, std::uint32_t* position, std::uint32_t* value, const char* what)
{
    MDB_section_type sec;
    if (int st = MDB_section_open(&sec, file, *position, UINT64_MAX, what)) return st;
    if (int st = MDB_section_fieldnum(&sec, value, what)) return st;
    *position = static_cast<std::uint32_t>(sec.position);
    return MDB_OK;
}


// --- bit streams

namespace {

// Bytes the section has left at and after position (forward), or at and below it (backward).
std::uint64_t SectionBitsLeft(const MDB_bits_type* rd)
{
    // Backward, position is the next byte to take, and after the first byte of the section it is
    // start - 1. The unsigned sum still works then: with start 10 and end 20, position 19 gives 10
    // bytes and position 9 gives 0. Results larger than the section come from positions outside it
    // and count as 0.
    if (rd->order == MDB_bit_order::backward)
        return rd->position + 1 - rd->sec.start <= rd->sec.end - rd->sec.start ? rd->position + 1 - rd->sec.start : 0;
    return rd->position < rd->sec.end ? rd->sec.end - rd->position : 0;
}

// Unread bits held in the word.
std::uint32_t SectionBitsHeld(const MDB_bits_type* rd)
{
    // In the two most-significant-first orders the unread bits lie at the bottom of the word, and
    // bits counts the used ones above them.
    return rd->order == MDB_bit_order::lsb_first ? rd->bits : 32 - rd->bits;
}

// Notes where the next unread bit lies: the byte that holds it and its place there.
int SectionBitsShort(const MDB_bits_type* rd)
{
    const std::uint32_t held = SectionBitsHeld(rd);
    // With 13 bits held, two bytes are still partly or wholly unread: the next bit is in the byte
    // two back from position, where 3 bits are already used.
    const unsigned place = (8 - held % 8) % 8;
    const std::uint64_t bytes = (held + 7) / 8;
    const std::uint64_t at = rd->order == MDB_bit_order::backward ? rd->position + bytes : rd->position - bytes;
    return MDB_fail_bit(rd->what, at, place);
}

int SectionBitsRefill(MDB_bits_type* rd)
{
    // Cleared first, so a failed refill leaves an empty block and no stale pointer.
    rd->data = nullptr;
    rd->end = rd->position;
    const std::uint64_t left = SectionBitsLeft(rd);
    const std::uint8_t* p = nullptr;
    std::uint32_t before = 0;
    if (left == 0) return MDB_fail(rd->what, rd->position);
    if (rd->order == MDB_bit_order::backward) {
        if (MDB_file_peek_at(rd->sec.file, rd->position, &p, &before) == 0 || before == 0)
            return MDB_fail(rd->what, rd->position);
        rd->data = p;
        // Here end lies one below the lowest byte of the block. It may wrap below 0 when the block
        // reaches the start of the file, but position - end still gives the right count.
        rd->end = rd->position - std::min<std::uint64_t>(before, left);
        return MDB_OK;
    }
    const std::uint32_t n = MDB_file_peek_at(rd->sec.file, rd->position, &p, nullptr);
    if (n == 0) return MDB_fail(rd->what, rd->position);
    rd->data = p;
    rd->end = rd->position + std::min<std::uint64_t>(n, left);
    return MDB_OK;
}

std::uint64_t SectionBitsInBlock(const MDB_bits_type* rd)
{
    if (!rd->data) return 0;
    return rd->order == MDB_bit_order::backward ? rd->position - rd->end : rd->end - rd->position;
}

// count bytes (the section holds them) at the stream's position, forward or backward.
int SectionBitsTake(MDB_bits_type* rd, std::uint8_t* out, std::uint64_t count)
{
    const bool back = rd->order == MDB_bit_order::backward;
    while (count > 0) {
        std::uint64_t n = SectionBitsInBlock(rd);
        if (n == 0) {
            if (int st = SectionBitsRefill(rd)) return st;
            n = SectionBitsInBlock(rd);
        }
        n = std::min(n, count);
        if (back) {
            for (std::uint64_t i = 0; i < n; ++i) *out++ = *rd->data--;
            rd->position -= n;
        } else {
            std::memcpy(out, rd->data, n);
            out += n;
            rd->data += n;
            rd->position += n;
        }
        count -= n;
    }
    return MDB_OK;
}

// The next k (1 to 4) bytes of the stream: forward as a little-endian value, backward with the
// first byte taken the most significant of a 32-bit word.
int SectionBitsWord(MDB_bits_type* rd, unsigned k, std::uint32_t* word)
{
    const bool back = rd->order == MDB_bit_order::backward;
    // The quick path needs all four bytes in one block; a word that straddles two blocks is put
    // together byte by byte below.
    if (k == 4 && SectionBitsInBlock(rd) >= 4) {
        if (back) {
            *word = MDB_le32(rd->data - 3);
            rd->data -= 4;
            rd->position -= 4;
        } else {
            *word = MDB_le32(rd->data);
            rd->data += 4;
            rd->position += 4;
        }
        return MDB_OK;
    }
    std::uint8_t b[4] = {};
    if (int st = SectionBitsTake(rd, b, k)) return st;
    *word = back ? (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3]
                 : MDB_le32(b);
    return MDB_OK;
}

std::uint32_t SectionBitsMask(std::uint32_t n)
{
    // Shifting a 32-bit value by 32 is undefined in C++, so a full mask is a case of its own.
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

// Bytes a word load takes for a read that wants more bits than the word holds, or 0 when the
// section has too few left.
unsigned SectionBitsLoad(const MDB_bits_type* rd, std::uint32_t n)
{
    const std::uint64_t left = SectionBitsLeft(rd);
    const unsigned k = static_cast<unsigned>(std::min<std::uint64_t>(left, 4));
    // With 3 bits held and one byte left, 11 bits can be had, so a read of 12 gets 0. Testing this
    // before any byte is taken leaves the stream unmoved when a read is too long.
    return SectionBitsHeld(rd) + 8 * k >= n ? k : 0;
}

// The most-significant-first reads of both directions once the word is used up.
int SectionBitsFillHigh(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    const std::uint32_t unused = 32 - rd->bits;
    // Clears the used bits above the unread ones. An empty word has bits at 32, a shift that must
    // not be done.
    const std::uint32_t high = unused ? (rd->word << rd->bits) >> rd->bits : 0;
    std::uint32_t w;
    unsigned k = 4;
    if (rd->data && SectionBitsInBlock(rd) >= 4) {  // a whole word in the block (and the section)
        if (rd->order == MDB_bit_order::backward) {
            w = MDB_le32(rd->data - 3);
            rd->data -= 4;
            rd->position -= 4;
        } else {
            w = __builtin_bswap32(MDB_le32(rd->data));
            rd->data += 4;
            rd->position += 4;
        }
    } else {
        k = SectionBitsLoad(rd, n);
        if (k == 0) return SectionBitsShort(rd);
        if (int st = SectionBitsWord(rd, k, &w)) return st;
        if (rd->order == MDB_bit_order::msb_first) w = __builtin_bswap32(w);
    }
    // The old bits become the upper part of the result and the top of the new word the lower part.
    // With 4 bits left holding 0xA, n = 12 and a new word 0xBCDE1234, rest is 8 and the result is
    // 0xABC.
    const std::uint32_t rest = n - unused;
    const std::uint32_t top = w >> (32 - rest);
    *result = rest >= 32 ? top : (high << rest) | top;
    // Fewer than 4 bytes at the section's end: the word holds just their bits, at its bottom.
    rd->word = w >> (32 - 8 * k);
    // The bytes that were not loaded count as used, so 32 - bits remains the number of unread
    // bits. With k = 2 and rest = 5, bits becomes 21 and 11 bits are left.
    rd->bits = 32 - 8 * k + rest;
    return MDB_OK;
}

} // namespace

namespace {

// Starts a stream over rd->sec at its position.
int SectionBitsStart(MDB_bits_type* rd, MDB_bit_order order, const char* what)
{
    rd->order = order;
    rd->what = what;
    // Both values mean an empty word: no bits unread, or all 32 used.
    rd->bits = order == MDB_bit_order::lsb_first ? 0 : 32;
    rd->word = 0;
    rd->position = rd->sec.position;
    rd->data = nullptr;
    rd->end = rd->sec.position;
    if (!MDB_file_is_open(rd->sec.file)) return MDB_fail(what, rd->sec.position);
    return SectionBitsRefill(rd);
}

} // namespace

// Works on a copy of the section, so the caller's own position does not follow the stream. A
// backward stream starts with the byte at that position and goes down. Opening fails if there is
// no byte to take.
int MDB_bits_open(MDB_bits_type* rd, const MDB_section_type& sec, MDB_bit_order order, const char* what)
{
    rd->sec = sec;
    return SectionBitsStart(rd, order, what);
}

int MDB_bits_open_range(MDB_bits_type* rd, const MDB_file_ptr& file, std::uint64_t start, std::uint64_t length,
                        MDB_bit_order order, const char* what)
{
    // The section is set up in place: streams over byte ranges open once per object decoded.
    rd->order = order;
    rd->what = what;
    rd->bits = order == MDB_bit_order::lsb_first ? 0 : 32;
    rd->word = 0;
    rd->data = nullptr;
    if (rd->sec.file != file) rd->sec.file = file;  // a stream reopened on the same file keeps its handle
    const MDB_file_obj* f = file.get();
    // Unlike a section, a stream cannot open at the very end of the file, since it needs at least
    // one byte.
    if (!f || !f->source || start >= f->size) {
        rd->sec.start = rd->sec.end = rd->sec.position = rd->position = rd->end = start;
        return MDB_fail(what, start);
    }
    rd->sec.start = start;
    rd->sec.end = start + std::min<std::uint64_t>(length, f->size - start);
    if (rd->sec.end == start) {
        rd->sec.position = rd->position = rd->end = start;
        return MDB_fail(what, start);
    }
    // A backward stream starts on the last byte of the range: start 100 and length 8 begin at 107.
    rd->sec.position = order == MDB_bit_order::backward ? rd->sec.end - 1 : start;
    rd->position = rd->end = rd->sec.position;
    return SectionBitsRefill(rd);
}

int MDB_bits_open_at(MDB_bits_type* rd, const MDB_file_ptr& file, std::uint64_t position, MDB_bit_order order,
                     const char* what)
{
    rd->order = order;
    rd->what = what;
    if (int st = MDB_section_open(&rd->sec, file, 0, UINT64_MAX, what)) return st;
    // The section covers the whole file, so a backward stream can run down to its first byte. The
    // position is not checked here; the refill fails if no byte can be taken there.
    rd->sec.position = position;
    return SectionBitsStart(rd, order, what);
}

int MDB_bits_fill(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0 || n > 32) return SectionBitsShort(rd);
    if (rd->bits >= n) return MDB_bits_get(rd, result, n);
    const std::uint32_t b = rd->bits;
    // The unread bits are at the top of the word, the next one lowest. With b = 0 the shift would
    // be by 32, hence the test.
    const std::uint32_t low = b ? rd->word >> (32 - b) : 0;
    std::uint32_t w;
    unsigned k = 4;
    if (rd->data && rd->end - rd->position >= 4) {  // a whole word in the block (and the section)
        w = MDB_le32(rd->data);
        rd->data += 4;
        rd->position += 4;
    } else {
        k = SectionBitsLoad(rd, n);
        if (k == 0) return SectionBitsShort(rd);
        if (int st = SectionBitsWord(rd, k, &w)) return st;
    }
    // The old bits are the low part of the result. With 3 bits left holding 5, n = 8 and a new
    // word 0x1234567A, the low 5 bits are 0x1A, the result is 5 + (0x1A << 3) = 0xD5, and 27 bits
    // stay unread.
    const std::uint32_t rest = n - b;
    *result = (low & SectionBitsMask(b)) | ((w & SectionBitsMask(rest)) << b);
    // Fewer than 4 bytes at the section's end: the word holds just their bits, at its top.
    rd->word = w << (32 - 8 * k);
    rd->bits = 8 * k - rest;
    return MDB_OK;
}

int MDB_bits_fill_msb(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0 || n > 32) return SectionBitsShort(rd);
    if (32 - rd->bits >= n) return MDB_bits_get_msb(rd, result, n);
    return SectionBitsFillHigh(rd, result, n);
}

// Differs from the forward call only in how it serves bits already in the word. When it loads, the
// stream's own order decides the direction.
int MDB_bits_fill_back(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0 || n > 32) return SectionBitsShort(rd);
    if (32 - rd->bits >= n) return MDB_bits_get_back(rd, result, n);
    return SectionBitsFillHigh(rd, result, n);
}

// Counts the zero bits before the next one bit and uses up that one bit as well. More than limit
// zeros, or the end of the section, is a failure, and zeros is then not written.
int MDB_bits_unary_msb(MDB_bits_type* rd, std::uint32_t limit, std::uint32_t* zeros)
{
    if (rd->order == MDB_bit_order::lsb_first) return MDB_fail(rd->what, rd->position);
    std::uint32_t count = 0;
    for (;;) {
        // The unused bits of the word, at its top.
        const std::uint32_t unused = 32 - rd->bits;
        // The shift brings in zeros from below, but the highest set bit is still a true stream
        // bit. If the unread bits are 00101, z is 2 and three bits are used up.
        const std::uint32_t w = unused ? rd->word << rd->bits : 0;
        if (w != 0) {
            const auto z = static_cast<std::uint32_t>(__builtin_clz(w));
            count += z;
            if (count > limit) return SectionBitsShort(rd);
            rd->bits += z + 1;
            *zeros = count;
            return MDB_OK;
        }
        // All held bits were zeros, so the run goes on in the next word. With 5 zeros held and 001
        // next, the single-bit read makes it 6 and the following round finds one more, 7 in all.
        count += unused;
        rd->bits = 32;
        if (count > limit) return SectionBitsShort(rd);
        // One bit loads the next bytes into the word.
        std::uint32_t bit = 0;
        if (int st = SectionBitsFillHigh(rd, &bit, 1)) return st;
        if (bit) {
            *zeros = count;
            return MDB_OK;
        }
        ++count;
    }
}

// Shows the next 32 bits, first bit on top, without using them up. Near the end the missing bits
// are zeros: 12 last bits 0xABC give 0xABC00000. With no bits left the window is 0 and the call
// succeeds, so callers that care must check the number of bits left.
int MDB_bits_peek_msb(MDB_bits_type* rd, std::uint32_t* window)
{
    if (rd->order == MDB_bit_order::lsb_first) return MDB_fail(rd->what, rd->position);
    const std::uint64_t have = (32 - rd->bits) + 8 * SectionBitsLeft(rd);
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(have, 32));
    *window = 0;
    if (n == 0) return MDB_OK;
    if (32 - rd->bits >= n) {
        *window = (rd->word << rd->bits) >> (32 - n) << (32 - n);
        return MDB_OK;
    }
    // The fill below changes all of these, so they are kept to put the stream back where it was.
    const std::uint32_t bits = rd->bits, word = rd->word;
    const std::uint64_t position = rd->position;
    const std::uint8_t* data = rd->data;
    const std::uint64_t end = rd->end;
    std::uint32_t v = 0;
    const int st = SectionBitsFillHigh(rd, &v, n);
    rd->bits = bits;
    rd->word = word;
    if (rd->position != position) {
        // The look may have loaded another block: the stream takes its bytes afresh.
        rd->position = position;
        if (SectionBitsLeft(rd) == 0) {
            rd->data = nullptr;
            rd->end = position;
        } else if (int re = SectionBitsRefill(rd)) {
            return re;
        }
    } else {
        rd->data = data;
        rd->end = end;
    }
    if (st != MDB_OK) return st;
    *window = n == 32 ? v : v << (32 - n);
    return MDB_OK;
}

std::uint64_t MDB_bits_left(const MDB_bits_type* rd)
{
    // position is already past the bytes loaded into the word, so no bit is counted twice.
    return SectionBitsHeld(rd) + 8 * SectionBitsLeft(rd);
}

// Reads and drops up to 32 bits at a time: 70 bits go as 32, 32 and 6. If a step fails, the
// earlier ones stay skipped.
int MDB_bits_skip(MDB_bits_type* rd, std::uint64_t count)
{
    while (count > 0) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 32));
        std::uint32_t dropped;
        int st;
        switch (rd->order) {
        case MDB_bit_order::lsb_first: st = MDB_bits_get(rd, &dropped, n); break;
        case MDB_bit_order::msb_first: st = MDB_bits_get_msb(rd, &dropped, n); break;
        default: st = MDB_bits_get_back(rd, &dropped, n); break;
        }
        if (st != MDB_OK) return st;
        count -= n;
    }
    return MDB_OK;
}

int MDB_bits_read(MDB_bits_type* rd, void* dst, std::uint32_t count)
{
    // Checked before any byte is delivered. Bytes in the word come first, as position is already
    // past them: with 16 bits unread, a read of 5 takes two from the word and three from the
    // section. Counting bits as unread ties this call to least-significant-first streams.
    if (count > rd->bits / 8 + SectionBitsLeft(rd)) return SectionBitsShort(rd);
    auto* out = static_cast<std::uint8_t*>(dst);
    while (count > 0 && rd->bits >= 8) {
        *out++ = static_cast<std::uint8_t>(rd->word >> (32 - rd->bits));
        rd->bits -= 8;
        --count;
    }
    // A partly used byte is not read as a whole one; whole bytes left in the word stay there.
    if (count > 0) rd->bits = 0;
    return SectionBitsTake(rd, out, count);
}

int MDB_bits_read_back(MDB_bits_type* rd, void* dst, std::uint32_t count)
{
    if (count > (32 - rd->bits) / 8 + SectionBitsLeft(rd)) return SectionBitsShort(rd);
    auto* out = static_cast<std::uint8_t*>(dst);
    // bits counts used bits here, so 24 is the last value with a whole byte left. At 8 the byte
    // taken is the second from the top.
    while (count > 0 && rd->bits <= 24) {
        *out++ = static_cast<std::uint8_t>(rd->word >> (24 - rd->bits));
        rd->bits += 8;
        --count;
    }
    if (count > 0) rd->bits = 32;
    return SectionBitsTake(rd, out, count);
}

namespace {

// One decoder for both directions, which differ only in the read call passed in. Backward, the
// byte that tells the size is the one at the highest position.
int SectionBitsVarNum(MDB_bits_type* rd, std::uint32_t* value, int (*read)(MDB_bits_type*, void*, std::uint32_t))
{
    std::uint8_t bytes[4] = {};
    if (int st = read(rd, bytes, 1)) return st;
    const unsigned size = MDB_fieldnum_size(bytes[0]);
    if (size > 1)
        if (int st = read(rd, bytes + 1, size - 1)) return st;
    *value = MDB_fieldnum_value(bytes, size);
    return MDB_OK;
}

// The low two bits of the first byte choose a form of one, two or three bytes. width tells the
// caller how many bits value has.
int SectionBitsFieldCode(MDB_bits_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width,
                         int (*read)(MDB_bits_type*, void*, std::uint32_t))
{
    std::uint8_t b[2];
    if (int st = read(rd, b, 1)) return st;
    const std::uint8_t first = b[0];
    // 0x2C gives field 5 and value 2.
    if (!(first & 1)) {
        *field = first >> 3;
        *value = (first >> 1) & 3;
        *width = 2;
        return MDB_OK;
    }
    // 0x15 followed by 0x20 gives value 5 and field 32, for fields up to 255.
    if (!(first & 2)) {
        if (int st = read(rd, b, 1)) return st;
        *value = first >> 2;
        *width = 6;
        *field = b[0];
        return MDB_OK;
    }
    // The value's upper four bits come from the low end of the next two bytes, and the field takes
    // the other 12. 0x07 with the word 0x1232 gives value 1 + (2 << 6) = 129 and field 0x123.
    if (int st = read(rd, b, 2)) return st;
    const std::uint32_t word = MDB_le16(b);
    *value = (first >> 2) | ((word & 0xF) << 6);
    *width = 10;
    *field = word >> 4;
    return MDB_OK;
}

} // namespace

int MDB_bits_varnum(MDB_bits_type* rd, std::uint32_t* value)
{
    return SectionBitsVarNum(rd, value, MDB_bits_read);
}

int MDB_bits_varnum_back(MDB_bits_type* rd, std::uint32_t* value)
{
    return SectionBitsVarNum(rd, value, MDB_bits_read_back);
}

int MDB_bits_fieldcode(MDB_bits_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width)
{
    return SectionBitsFieldCode(rd, field, value, width, MDB_bits_read);
}

int MDB_bits_fieldcode_back(MDB_bits_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width)
{
    return SectionBitsFieldCode(rd, field, value, width, MDB_bits_read_back);
}

// Puts n bits back in front of a least-significant-first stream. Whole unread bytes in the word
// return to the section: with 19 bits held, position goes back by 2. The word is then replaced, so
// the other 3 bits survive only if value includes them.
int MDB_bits_unread(MDB_bits_type* rd, std::uint32_t value, std::uint32_t n)
{
    if (n == 0 || n > 32) return MDB_OK;
    rd->position -= rd->bits / 8;
    // The word is set whatever the refill returns, and the status is passed on.
    const int status = SectionBitsRefill(rd);
    rd->word = n == 32 ? value : value << (32 - n);
    rd->bits = n;
    return status;
}

// The backward twin: position goes up again by the whole bytes still in the word, and value lies
// at the bottom of the new one. n is 0 to 32. If the refill fails, the word is left empty.
int MDB_bits_unread_back(MDB_bits_type* rd, std::uint32_t value, std::uint32_t n)
{
    rd->position += (32 - rd->bits) / 8;
    rd->bits = 32;
    if (int st = SectionBitsRefill(rd)) return st;
    rd->word = value & SectionBitsMask(n);
    rd->bits = 32 - n;
    return MDB_OK;
}

// Fetches the block pointer again at the same position. The word and its unread bits stay as they
// are.
int MDB_bits_reload(MDB_bits_type* rd)
{
    if (SectionBitsLeft(rd) == 0) {  // every byte is in the word: nothing to take afresh
        rd->data = nullptr;
        rd->end = rd->position;
        return MDB_OK;
    }
    return SectionBitsRefill(rd);
}

// Takes a position in the file, not an offset into the section, and drops the bits held.
int MDB_bits_seek(MDB_bits_type* rd, std::uint64_t position)
{
    if (position < rd->sec.start || position > rd->sec.end) return MDB_fail(rd->what, position);
    rd->position = position;
    // 0 means an empty word only in least-significant-first order, so this call is for such
    // streams.
    rd->bits = 0;
    rd->word = 0;
    if (position == rd->sec.end) {  // at the end: nothing to take, and the next read fails
        rd->data = nullptr;
        rd->end = position;
        return MDB_OK;
    }
    return SectionBitsRefill(rd);
}

// Drops the rest of a partly used byte: with 13 bits used, 3 more go, making 16. Those bits are in
// the word already, so no load is needed.
int MDB_bits_align_back(MDB_bits_type* rd)
{
    if (rd->bits % 8 == 0) return MDB_OK;
    std::uint32_t v;
    return MDB_bits_get_back(rd, &v, 8 - rd->bits % 8);
}
