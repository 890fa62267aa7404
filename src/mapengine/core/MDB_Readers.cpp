/*
 * Reads map files as bit streams in three ways: forward from the low bit, forward from the high
 * bit, and backward from the high bit. An open function picks the refill, which borrows a block
 * through MDB_file_peek_at; the getters take bits from a 32-bit word and turn to their fill
 * function when it runs short. The bits field counts unused bits for the low-bit reader but used
 * bits for the other two, so one reader must stay with one family of calls. The borrowed pointer
 * lies in the file handle's block, which other users of that handle can replace.
 */
#include "mapengine/core/MDB_Readers.h"

#include "mapengine/core/MDB_Bytes.h"

#include <algorithm>
#include <cstring>

// Widths by 4-bit index: 0 to 9 give the index plus 2, then steps of 2 lead from 13 to 23.
const std::uint8_t MDB_coord_widths[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23};

// --- bit-stream readers

namespace {

std::uint32_t Available(const MDB_bitrd_type* rd)
{
    return rd->data ? rd->end - rd->position : 0;
}

// Unsigned arithmetic keeps this right when end has wrapped: position 5 with end 0xFFFFFFFF gives
// 6 bytes.
std::uint32_t AvailableBack(const MDB_bitrd_type* rd)
{
    return rd->data ? rd->position - rd->end : 0;
}

int RefillForward(MDB_bitrd_type* rd)
{
    // Cleared first, so after a failed refill data stays null and later loads report the end of
    // the data.
    rd->data = nullptr;
    rd->end = rd->position;
    const std::uint8_t* p = nullptr;
    const std::uint32_t n = MDB_file_peek_at(rd->file, rd->position, &p, nullptr);
    if (n == 0) return MDB_BAD_DATA;
    rd->data = p;
    rd->end = rd->position + n;
    return MDB_OK;
}

int RefillBackward(MDB_bitrd_type* rd)
{
    rd->data = nullptr;
    rd->end = rd->position;
    const std::uint8_t* p = nullptr;
    std::uint32_t before = 0;
    // before includes the byte at position, which puts end one below the first byte of the block.
    if (MDB_file_peek_at(rd->file, rd->position, &p, &before) == 0 || before == 0) return MDB_BAD_DATA;
    rd->data = p;
    rd->end = rd->position - before;  // may wrap below 0: the block starts at file offset 0
    return MDB_OK;
}

// One byte forward, refilling across blocks.
bool NextByte(MDB_bitrd_type* rd, std::uint8_t* byte)
{
    if (Available(rd) == 0 && (!rd->data || rd->refill(rd) != MDB_OK)) return false;
    *byte = *rd->data++;
    ++rd->position;
    return true;
}

// After the byte at offset 0 the position wraps to 0xFFFFFFFF, where a refill finds nothing, so
// the stream ends there.
bool NextByteBack(MDB_bitrd_type* rd, std::uint8_t* byte)
{
    if (AvailableBack(rd) == 0 && (!rd->data || rd->refill(rd) != MDB_OK)) return false;
    *byte = *rd->data--;
    --rd->position;
    return true;
}

// The next 4 bytes as a little-endian word; bytes the stream no longer has stay 0, but a word
// with no byte at all is the end of the data.
int LoadWord(MDB_bitrd_type* rd, std::uint32_t* word)
{
    if (Available(rd) >= 4) {
        *word = MDB_le32(rd->data);
        rd->data += 4;
        rd->position += 4;
        return MDB_OK;
    }
    if (!rd->data) return MDB_BAD_DATA;
    std::uint32_t w = 0;
    unsigned got = 0;
    std::uint8_t b;
    while (got < 4 && NextByte(rd, &b)) w |= static_cast<std::uint32_t>(b) << (8 * got++);
    if (got == 0) return MDB_BAD_DATA;
    *word = w;
    return MDB_OK;
}

// The 4 bytes below and including the current one, the highest most significant.
int LoadWordBack(MDB_bitrd_type* rd, std::uint32_t* word)
{
    // data points at the highest of the four bytes, so the load starts three below it.
    if (AvailableBack(rd) >= 4) {
        *word = MDB_le32(rd->data - 3);
        rd->data -= 4;
        rd->position -= 4;
        return MDB_OK;
    }
    if (!rd->data) return MDB_BAD_DATA;
    std::uint32_t w = 0;
    // The first byte met goes to bits 24-31 and the next below it, so a short word has its zeros
    // at the low end, which is used last.
    unsigned got = 0;
    std::uint8_t b;
    while (got < 4 && NextByteBack(rd, &b)) w |= static_cast<std::uint32_t>(b) << (24 - 8 * got++);
    if (got == 0) return MDB_BAD_DATA;
    *word = w;
    return MDB_OK;
}

std::uint32_t Mask(std::uint32_t n)
{
    // A shift by 32 is undefined in C++, hence the separate case.
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
}

int Skip(MDB_bitrd_type* rd, std::uint32_t skip, int (*get)(MDB_bitrd_type*, std::uint32_t*, std::uint32_t))
{
    // A getter takes at most 32 bits a call, so skipping 70 bits takes calls of 32, 32 and 6.
    while (skip > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(skip, 32);
        std::uint32_t dropped;
        const int status = get(rd, &dropped, n);
        if (status != MDB_OK) return status;
        skip -= n;
    }
    return MDB_OK;
}

// emptyBits is the value of bits that means an empty word: 0 for the low-bit reader, 32 for the
// others. The first get therefore loads a word.
int Open(MDB_file_ptr file, std::uint32_t start, MDB_bitrd_type* rd, std::uint32_t emptyBits,
         MDB_bitrd_refill_fn refill)
{
    rd->bits = emptyBits;
    rd->word = 0;
    rd->position = start;
    rd->file = std::move(file);
    rd->data = nullptr;
    rd->end = start;
    rd->refill = refill;
    rd->user = 0;
    if (!MDB_file_is_open(rd->file)) return MDB_BAD_DATA;
    return refill(rd);
}

} // namespace

int MDB_bitrd_open(MDB_file_ptr file, std::uint32_t start, std::uint32_t skip_bits, MDB_bitrd_type* rd)
{
    const int status = Open(std::move(file), start, rd, 0, RefillForward);
    return status != MDB_OK ? status : Skip(rd, skip_bits, MDB_bitrd_get);
}

int MDB_bitrd_open_msb(MDB_file_ptr file, std::uint32_t start, std::uint32_t skip_bits, MDB_bitrd_type* rd)
{
    const int status = Open(std::move(file), start, rd, 32, RefillForward);
    return status != MDB_OK ? status : Skip(rd, skip_bits, MDB_bitrd_get_msb);
}

int MDB_bitrd_open_back(MDB_file_ptr file, std::uint32_t start, std::uint32_t skip_bits, MDB_bitrd_type* rd)
{
    const int status = Open(std::move(file), start, rd, 32, RefillBackward);
    return status != MDB_OK ? status : Skip(rd, skip_bits, MDB_bitrd_get_back);
}

// Joins the b bits left in the old word, as the low part, with the first bits of the next word.
// With b = 4 and n = 10, six bits come from the new word and 26 remain.
int MDB_bitrd_fill(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0 || n > 32) return MDB_BAD_DATA;
    if (rd->bits >= n) return MDB_bitrd_get(rd, result, n);
    const std::uint32_t b = rd->bits;
    const std::uint32_t low = b ? rd->word >> (32 - b) : 0;
    // Loaded into a local, so that at the end of the data the reader keeps its old word and bit
    // count.
    std::uint32_t w;
    const int status = LoadWord(rd, &w);
    if (status != MDB_OK) return status;
    const std::uint32_t rest = n - b;
    *result = (low & Mask(b)) | ((w & Mask(rest)) << b);
    rd->word = w;
    rd->bits = 32 - rest;
    return MDB_OK;
}

int MDB_bitrd_get(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0) {
        *result = 0;
        return MDB_OK;
    }
    if (rd->bits >= n) {
        *result = (rd->word >> (32 - rd->bits)) & Mask(n);
        rd->bits -= n;
        return MDB_OK;
    }
    return MDB_bitrd_fill(rd, result, n);
}

// Here the bits left over form the high part of the result and those of the next word the low
// part.
int MDB_bitrd_fill_msb(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0 || n > 32) return MDB_BAD_DATA;
    if (32 - rd->bits >= n) return MDB_bitrd_get_msb(rd, result, n);
    const std::uint32_t unused = 32 - rd->bits;
    // The two shifts clear the used bits at the top; with none unused the shift would be by 32, so
    // that case is apart.
    const std::uint32_t high = unused ? (rd->word << rd->bits) >> rd->bits : 0;
    std::uint32_t w;
    const int status = LoadWord(rd, &w);
    if (status != MDB_OK) return status;
    // Swapped so that the first byte of the file becomes the most significant.
    w = __builtin_bswap32(w);
    const std::uint32_t rest = n - unused;
    // rest is 32 when the old word was used up and n is 32; then the new word is the whole result,
    // and shifting high by 32 is avoided.
    const std::uint32_t top = rest ? w >> (32 - rest) : 0;
    *result = rest >= 32 ? top : (high << rest) | top;
    rd->word = w;
    rd->bits = rest;
    return MDB_OK;
}

int MDB_bitrd_get_msb(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0) {
        *result = 0;
        return MDB_OK;
    }
    // With 12 bits used and n = 5, the shifts by 12 and 27 leave bits 15 to 19.
    if (32 - rd->bits >= n) {
        *result = (rd->word << rd->bits) >> (32 - n);
        rd->bits += n;
        return MDB_OK;
    }
    return MDB_bitrd_fill_msb(rd, result, n);
}

// Works as MDB_bitrd_fill_msb does, but without a byte swap, since LoadWordBack already puts the
// byte met first at the top.
int MDB_bitrd_fill_back(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0 || n > 32) return MDB_BAD_DATA;
    if (32 - rd->bits >= n) return MDB_bitrd_get_back(rd, result, n);
    const std::uint32_t unused = 32 - rd->bits;
    const std::uint32_t high = unused ? (rd->word << rd->bits) >> rd->bits : 0;
    std::uint32_t w;
    const int status = LoadWordBack(rd, &w);
    if (status != MDB_OK) return status;
    const std::uint32_t rest = n - unused;
    const std::uint32_t top = rest ? w >> (32 - rest) : 0;
    *result = rest >= 32 ? top : (high << rest) | top;
    rd->word = w;
    rd->bits = rest;
    return MDB_OK;
}

int MDB_bitrd_get_back(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n == 0) {
        *result = 0;
        return MDB_OK;
    }
    if (32 - rd->bits >= n) {
        *result = (rd->word << rd->bits) >> (32 - n);
        rd->bits += n;
        return MDB_OK;
    }
    return MDB_bitrd_fill_back(rd, result, n);
}

int MDB_bitrd_read(MDB_bitrd_type* rd, void* dst, std::uint32_t count)
{
    auto* out = static_cast<std::uint8_t*>(dst);
    // position is already past the loaded word, so its unused bytes must be handed out before any
    // from the block.
    while (count > 0 && rd->bits >= 8) {
        *out++ = static_cast<std::uint8_t>(rd->word >> (32 - rd->bits));
        rd->bits -= 8;
        --count;
    }
    // A partly used byte is not read as a whole one; whole bytes left in the word stay there.
    if (count > 0) rd->bits = 0;
    while (count > 0) {
        std::uint32_t n = Available(rd);
        if (n == 0) {
            // The copy goes block by block; a failure here leaves the bytes already copied in dst.
            if (!rd->data || rd->refill(rd) != MDB_OK) return MDB_BAD_DATA;
            n = Available(rd);
        }
        n = std::min(n, count);
        std::memcpy(out, rd->data, n);
        out += n;
        rd->data += n;
        rd->position += n;
        count -= n;
    }
    return MDB_OK;
}

// dst receives the bytes in falling file order, the one nearest the starting point first.
int MDB_bitrd_read_back(MDB_bitrd_type* rd, void* dst, std::uint32_t count)
{
    auto* out = static_cast<std::uint8_t*>(dst);
    while (count > 0 && rd->bits <= 24) {
        *out++ = static_cast<std::uint8_t>(rd->word >> (24 - rd->bits));
        rd->bits += 8;
        --count;
    }
    // Marks the word as used up, which is 32 in this direction; a partly used byte is dropped with
    // it.
    if (count > 0) rd->bits = 32;
    while (count > 0) {
        std::uint8_t b;
        if (!NextByteBack(rd, &b)) return MDB_BAD_DATA;
        *out++ = b;
        --count;
    }
    return MDB_OK;
}

namespace {

// The first byte alone tells the full size, which must not exceed the 4 bytes of the buffer.
// Passing the read function lets one decoder serve both directions.
int VarNum(MDB_bitrd_type* rd, std::uint32_t* value, int (*read)(MDB_bitrd_type*, void*, std::uint32_t))
{
    std::uint8_t bytes[4] = {};
    int status = read(rd, bytes, 1);
    if (status != MDB_OK) return status;
    const unsigned size = MDB_fieldnum_size(bytes[0]);
    if (size > 1 && (status = read(rd, bytes + 1, size - 1)) != MDB_OK) return status;
    *value = MDB_fieldnum_value(bytes, size);
    return MDB_OK;
}

// The low two bits of the first byte choose the form. 0x2C has a clear low bit: field 5, value 2,
// width 2. Low bits 01 give a 6-bit value with the field in the next byte. 0x0B followed by the
// word 0x0123 gives value 2 + (3 << 6) = 194, width 10 and field 18.
int FieldCode(MDB_bitrd_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width,
              int (*read)(MDB_bitrd_type*, void*, std::uint32_t))
{
    std::uint8_t b[2];
    int status = read(rd, b, 1);
    if (status != MDB_OK) return status;
    const std::uint8_t first = b[0];
    if (!(first & 1)) {
        *field = first >> 3;
        *value = (first >> 1) & 3;
        *width = 2;
        return MDB_OK;
    }
    if (!(first & 2)) {
        if ((status = read(rd, b, 1)) != MDB_OK) return status;
        *value = first >> 2;
        *width = 6;
        *field = b[0];
        return MDB_OK;
    }
    if ((status = read(rd, b, 2)) != MDB_OK) return status;
    const std::uint32_t word = MDB_le16(b);
    *value = (first >> 2) | ((word & 0xF) << 6);
    *width = 10;
    *field = word >> 4;
    return MDB_OK;
}

} // namespace

int MDB_bitrd_byte(MDB_bitrd_type* rd, std::uint32_t* value)
{
    std::uint8_t b = 0;
    if (int st = MDB_bitrd_read(rd, &b, 1)) return st;
    *value = b;
    return MDB_OK;
}

int MDB_bitrd_varnum(MDB_bitrd_type* rd, std::uint32_t* value)
{
    return VarNum(rd, value, MDB_bitrd_read);
}

int MDB_bitrd_varnum_back(MDB_bitrd_type* rd, std::uint32_t* value)
{
    return VarNum(rd, value, MDB_bitrd_read_back);
}

int MDB_bitrd_fieldcode(MDB_bitrd_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width)
{
    return FieldCode(rd, field, value, width, MDB_bitrd_read);
}

int MDB_bitrd_fieldcode_back(MDB_bitrd_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width)
{
    return FieldCode(rd, field, value, width, MDB_bitrd_read_back);
}

// Puts n bits back in front of a backward reader. The word's whole unused bytes return to the
// stream first, as the word is then replaced by the value, placed in its low n bits.
int MDB_bitrd_unread_back(MDB_bitrd_type* rd, std::uint32_t value, std::uint32_t n)
{
    rd->position += (32 - rd->bits) / 8;
    rd->bits = 32;
    if (int st = rd->refill(rd)) return st;
    rd->word = value & Mask(n);
    rd->bits = 32 - n;
    return MDB_OK;
}

// Renews the borrowed pointer at the current position and leaves word and bits alone, for use
// after the handle's block has been replaced.
int MDB_bitrd_reload(MDB_bitrd_type* rd)
{
    return rd->refill(rd);
}

int MDB_bitrd_seek(MDB_bitrd_type* rd, std::uint32_t position)
{
    rd->position = position;
    // Zero means an empty word only for the low-bit reader, so this seek belongs with
    // MDB_bitrd_get.
    rd->bits = 0;
    rd->word = 0;
    return rd->refill(rd);
}

// A partly used byte counts as consumed: position 104 with 20 unused bits gives 102.
std::uint32_t MDB_bitrd_byte_position(const MDB_bitrd_type* rd)
{
    return rd->position - rd->bits / 8;
}

std::uint32_t MDB_bitrd_byte_position_back(const MDB_bitrd_type* rd)
{
    // Unused bytes lie above position here: position 99 with 12 bits used gives 101.
    return rd->position + (32 - rd->bits) / 8;
}

int MDB_bitrd_align_back(MDB_bitrd_type* rd)
{
    if (rd->bits % 8 == 0) return MDB_OK;
    std::uint32_t v;
    // With 12 bits used, 4 are dropped, which ends the partly used byte.
    return MDB_bitrd_get_back(rd, &v, 8 - rd->bits % 8);
}

int MDB_bitrd_unread(MDB_bitrd_type* rd, std::uint32_t value, std::uint32_t n)
{
    if (n == 0 || n > 32) return MDB_OK;
    // The whole unused bytes of the word go back to the stream; a partly used byte is dropped.
    rd->position -= rd->bits / 8;
    const int status = rd->refill(rd);
    // The value goes to the top of the word, where MDB_bitrd_get looks next: 0xD with n = 4 is
    // stored as 0xD0000000 and read back with a shift of 28.
    rd->word = n == 32 ? value : value << (32 - n);
    rd->bits = n;
    return status;
}
