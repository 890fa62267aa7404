#ifndef MDB_SECTION_H
#define MDB_SECTION_H
// MDB_Section.h - the bounded reader under the engine's decoders: a cursor over one section of
// a subfile, [start, end) in file offsets, and the position of the next byte. Every read checks
// the bytes left before it reads; one that would run past the end reads nothing, fails with
// MDB_BAD_DATA and notes the field it was reading (MDB_Failure.h).

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>

struct MDB_section_type {
    MDB_file_ptr file;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t position = 0;
};

// A cursor over length bytes from start; the section is cut where the file ends. 0, or 1 for
// an empty handle or a start past the file's end (noted under what).
int MDB_section_open(MDB_section_type* sec, const MDB_file_ptr& file, std::uint64_t start, std::uint64_t length,
                     const char* what);

inline std::uint64_t MDB_section_left(const MDB_section_type& sec)
{
    return sec.position < sec.end ? sec.end - sec.position : 0;
}

// Moves to offset bytes from the section's start; past the end fails.
int MDB_section_seek(MDB_section_type* sec, std::uint64_t offset, const char* what);
int MDB_section_skip(MDB_section_type* sec, std::uint64_t count, const char* what);

int MDB_section_bytes(MDB_section_type* sec, void* dst, std::uint32_t count, const char* what);
int MDB_section_u8(MDB_section_type* sec, std::uint8_t* value, const char* what);
int MDB_section_u16(MDB_section_type* sec, std::uint16_t* value, const char* what);
int MDB_section_u24(MDB_section_type* sec, std::uint32_t* value, const char* what);
int MDB_section_u32(MDB_section_type* sec, std::uint32_t* value, const char* what);
// Little-endian value of width (0 to 4) bytes.
int MDB_section_uint(MDB_section_type* sec, unsigned width, std::uint32_t* value, const char* what);
// The bytes from the position that the file's current block holds, up to the section's end,
// for decoders that take bytes one at a time: *data points at the first; 0 (noted under what)
// when the section has none left. The position does not move; the pointer stays valid until the
// file loads another block.
std::uint32_t MDB_section_peek(MDB_section_type* sec, const std::uint8_t** data, const char* what);
// A field number: 1 to 4 bytes whose first byte's low bits give the width (MDB_Bytes.h).
int MDB_section_fieldnum(MDB_section_type* sec, std::uint32_t* value, const char* what);

// A field number at *position of a structure that may reach to the end of the file, read
// through a section from there: *position moves past it. Fails (noted under what) when the
// file ends inside it.
int MDB_fieldnum_at(const MDB_file_ptr& file, std::uint32_t* position, std::uint32_t* value, const char* what);

// count bytes of a record at position, read as through a section of exactly that many bytes
// (its bounds checked without making one): fails (noted under what) when the file ends inside
// the record.
inline int MDB_record_at(const MDB_file_ptr& file, std::uint64_t position, void* dst, std::uint32_t count,
                         const char* what)
{
    if (!MDB_file_is_open(file) || position > file->size || count > file->size - position ||
        MDB_file_read_at(file, position, dst, count) != MDB_OK)
        return MDB_fail(what, position);
    return MDB_OK;
}

// --- bit streams

// The orders of the engine's bit streams: forward with the least significant bit of each byte
// first, forward with the most significant first, and backward (bytes downwards, each most
// significant bit first).
enum class MDB_bit_order : std::uint8_t { lsb_first, msb_first, backward };

// A bit stream over a section. A forward stream starts at the section's position and stops at
// its end; a backward one takes the byte at the section's position first and stops at its
// start. A read that wants more bits than the section has left reads nothing and fails with
// MDB_BAD_DATA, noting the stream's name, the byte that holds the first bit it wanted and that
// bit's place in the byte in the stream's order (MDB_Failure.h).
struct MDB_bits_type {
    // lsb_first: the unread bits of word, at its top (0: none); the other orders: the bits of
    // word already used, from its top (32: none).
    std::uint32_t bits = 0;
    std::uint32_t word = 0;
    std::uint64_t position = 0;          // next byte not yet taken into word (backward: the next byte to take)
    const std::uint8_t* data = nullptr;  // the byte at position in the file's block buffer, or none
    std::uint64_t end = 0;               // forward: where the bytes at data end; backward: the byte below the lowest
    MDB_section_type sec;
    const char* what = nullptr;
    MDB_bit_order order = MDB_bit_order::lsb_first;
};

// A stream in the given order from the section's position; fails (noted under what) when the
// section has no byte there.
int MDB_bits_open(MDB_bits_type* rd, const MDB_section_type& sec, MDB_bit_order order, const char* what);
// A stream over length bytes from start (cut where the file ends), from its first byte forward
// or, backward, from its last.
int MDB_bits_open_range(MDB_bits_type* rd, const MDB_file_ptr& file, std::uint64_t start, std::uint64_t length,
                        MDB_bit_order order, const char* what);
// The same over the whole file from position, for streams whose extent the format does not give.
int MDB_bits_open_at(MDB_bits_type* rd, const MDB_file_ptr& file, std::uint64_t position, MDB_bit_order order,
                     const char* what);

// n bits (1 to 32; 0 gives 0) in the stream's order, the first one read the lowest bit of the
// value (lsb_first) or the highest (the other orders). The fast path takes them from the word.
int MDB_bits_fill(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bits_fill_msb(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bits_fill_back(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n);

inline int MDB_bits_get(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n - 1 < rd->bits) {  // 1 <= n <= bits
        *result = (rd->word >> (32 - rd->bits)) & (0xFFFFFFFFu >> (32 - n));
        rd->bits -= n;
        return MDB_OK;
    }
    if (n == 0) {
        *result = 0;
        return MDB_OK;
    }
    return MDB_bits_fill(rd, result, n);
}

inline int MDB_bits_get_msb(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n - 1 < 32 - rd->bits) {
        *result = (rd->word << rd->bits) >> (32 - n);
        rd->bits += n;
        return MDB_OK;
    }
    if (n == 0) {
        *result = 0;
        return MDB_OK;
    }
    return MDB_bits_fill_msb(rd, result, n);
}

inline int MDB_bits_get_back(MDB_bits_type* rd, std::uint32_t* result, std::uint32_t n)
{
    if (n - 1 < 32 - rd->bits) {
        *result = (rd->word << rd->bits) >> (32 - n);
        rd->bits += n;
        return MDB_OK;
    }
    if (n == 0) {
        *result = 0;
        return MDB_OK;
    }
    return MDB_bits_fill_back(rd, result, n);
}

// Most significant first (forward or backward): the 0 bits before the next 1 bit, both taken;
// *zeros their count. More than limit zeros fail (noted as the stream's), as does a stream that
// ends before its 1 bit.
int MDB_bits_unary_msb(MDB_bits_type* rd, std::uint32_t limit, std::uint32_t* zeros);

// Most significant first (forward or backward): the next 32 bits without taking them, those
// past the section's end as 0, for decoders that match codes against a window.
int MDB_bits_peek_msb(MDB_bits_type* rd, std::uint32_t* window);

// The bits the stream has left: those of the word and the section's bytes not yet taken.
std::uint64_t MDB_bits_left(const MDB_bits_type* rd);

// Drops count bits in the stream's order.
int MDB_bits_skip(MDB_bits_type* rd, std::uint64_t count);

// Whole bytes: forward (lsb_first) the whole unread bytes of the word first, then the stream's;
// a partly used byte is dropped. Backward the same downwards.
int MDB_bits_read(MDB_bits_type* rd, void* dst, std::uint32_t count);
int MDB_bits_read_back(MDB_bits_type* rd, void* dst, std::uint32_t count);
// One whole byte forward (MDB_bits_read), as a value; straight from the block when the word
// holds no bits.
inline int MDB_bits_byte(MDB_bits_type* rd, std::uint32_t* value)
{
    if (rd->bits == 0 && rd->data && rd->position < rd->end) {
        *value = *rd->data++;
        ++rd->position;
        return MDB_OK;
    }
    std::uint8_t b = 0;
    if (int st = MDB_bits_read(rd, &b, 1)) return st;
    *value = b;
    return MDB_OK;
}
// A field number (MDB_Bytes.h) of whole bytes, forward or backward.
int MDB_bits_varnum(MDB_bits_type* rd, std::uint32_t* value);
int MDB_bits_varnum_back(MDB_bits_type* rd, std::uint32_t* value);
// A field code of 1 to 3 bytes: a field number and a value of 2, 6 or 10 bits (*width).
int MDB_bits_fieldcode(MDB_bits_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width);
int MDB_bits_fieldcode_back(MDB_bits_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width);

// lsb_first: the whole unused bytes of the word go back to the stream (a partly used byte is
// dropped) and the low n bits (1 to 32; other widths do nothing) of value become the next ones.
int MDB_bits_unread(MDB_bits_type* rd, std::uint32_t value, std::uint32_t n);
// Backward: the whole unused bytes of the word go back to the stream and the word holds the low
// n bits (0 to 31) of value as the next bits to read.
int MDB_bits_unread_back(MDB_bits_type* rd, std::uint32_t value, std::uint32_t n);

// lsb_first reading restarted at a file offset inside the section.
int MDB_bits_seek(MDB_bits_type* rd, std::uint64_t position);
// Forward: the file offset of the byte that holds the next unread bit.
inline std::uint64_t MDB_bits_byte_position(const MDB_bits_type* rd)
{
    return rd->position - rd->bits / 8;
}
// The bits taken since the stream was opened at the section's position.
inline std::uint64_t MDB_bits_used(const MDB_bits_type* rd)
{
    switch (rd->order) {
    case MDB_bit_order::lsb_first: return (rd->position - rd->sec.position) * 8 - rd->bits;
    case MDB_bit_order::msb_first: return (rd->position - rd->sec.position) * 8 - (32 - rd->bits);
    default: return (rd->sec.position - rd->position) * 8 - (32 - rd->bits);
    }
}
// Backward: the offset just above the next unread whole byte.
inline std::uint64_t MDB_bits_byte_position_back(const MDB_bits_type* rd)
{
    return rd->position + (32 - rd->bits) / 8;
}
// Backward: the bits up to the next byte boundary dropped.
int MDB_bits_align_back(MDB_bits_type* rd);

// Takes the bytes at the stream's position afresh from the file's block buffer, after another
// reader of the same file moved it. A stream whose bytes are all in its word keeps reading them.
int MDB_bits_reload(MDB_bits_type* rd);

// Where a stream stands, to count the bits read since.
struct MDB_bits_mark_type {
    std::uint64_t position = 0;
    std::uint32_t bits = 0;
};
inline MDB_bits_mark_type MDB_bits_mark(const MDB_bits_type* rd) { return {rd->position, rd->bits}; }
inline std::uint64_t MDB_bits_used_back(const MDB_bits_type* rd, const MDB_bits_mark_type& mark)
{
    return (mark.position - rd->position) * 8 + rd->bits - mark.bits;
}

#endif
