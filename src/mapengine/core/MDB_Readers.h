#ifndef MDB_READERS_H
#define MDB_READERS_H
// MDB_Readers.h - the bit-stream readers (forward least- or most-significant bit first, and
// backward) that read straight out of the file object's block buffer. Byte fields are read
// through the section cursor (MDB_Section.h).

#include "mapengine/core/MDB_Files.h"
#include "mapengine/core/MDB_Status.h"

#include <cstdint>

struct MDB_bitrd_type;
typedef int (*MDB_bitrd_refill_fn)(MDB_bitrd_type*);

// Bit-stream reader. bits: least-significant-first, the unread bits of the word (0 empty);
// most-significant-first and backward, the bits already used (32 empty).
struct MDB_bitrd_type {
    std::uint32_t bits = 0;
    std::uint32_t word = 0;
    std::uint32_t position = 0;  // next byte not yet taken (backward: next byte below the data taken)
    MDB_file_ptr file;
    const std::uint8_t* data = nullptr;  // the byte at position in the block buffer, or none
    std::uint32_t end = 0;               // where the available bytes end
    MDB_bitrd_refill_fn refill = nullptr;
    std::uint32_t user = 0;
};

int MDB_bitrd_open(MDB_file_ptr file, std::uint32_t start, std::uint32_t skip_bits, MDB_bitrd_type* rd);
int MDB_bitrd_open_back(MDB_file_ptr file, std::uint32_t start, std::uint32_t skip_bits, MDB_bitrd_type* rd);
// Most-significant-first forward reading; bits starts at 32 (empty).
int MDB_bitrd_open_msb(MDB_file_ptr file, std::uint32_t start, std::uint32_t skip_bits, MDB_bitrd_type* rd);
int MDB_bitrd_fill(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bitrd_fill_msb(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bitrd_fill_back(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bitrd_read(MDB_bitrd_type* rd, void* dst, std::uint32_t count);
int MDB_bitrd_read_back(MDB_bitrd_type* rd, void* dst, std::uint32_t count);
// One whole byte forward (MDB_bitrd_read), as a value.
int MDB_bitrd_byte(MDB_bitrd_type* rd, std::uint32_t* value);
int MDB_bitrd_varnum(MDB_bitrd_type* rd, std::uint32_t* value);
int MDB_bitrd_varnum_back(MDB_bitrd_type* rd, std::uint32_t* value);
int MDB_bitrd_fieldcode(MDB_bitrd_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width);
int MDB_bitrd_fieldcode_back(MDB_bitrd_type* rd, std::uint32_t* field, std::uint32_t* value, std::uint32_t* width);
int MDB_bitrd_unread(MDB_bitrd_type* rd, std::uint32_t value, std::uint32_t n);
// Backward: the whole unused bytes of the word go back to the stream and the word holds the low
// n bits (0 to 31) of value as the next bits to read.
int MDB_bitrd_unread_back(MDB_bitrd_type* rd, std::uint32_t value, std::uint32_t n);

// Forward least-significant-first reading restarted at a byte position.
int MDB_bitrd_seek(MDB_bitrd_type* rd, std::uint32_t position);
// Forward: the position of the byte that holds the next unread bit.
std::uint32_t MDB_bitrd_byte_position(const MDB_bitrd_type* rd);
// Backward: the position just above the next unread whole byte, and the bits up to the next
// byte boundary dropped.
std::uint32_t MDB_bitrd_byte_position_back(const MDB_bitrd_type* rd);
int MDB_bitrd_align_back(MDB_bitrd_type* rd);

// Takes the bytes at the reader's position afresh from the file's block buffer, after another
// reader of the same file moved it.
int MDB_bitrd_reload(MDB_bitrd_type* rd);

// Where a reader stands, to count the bits read since.
struct MDB_bitrd_mark_type {
    std::uint32_t position = 0;
    std::uint32_t bits = 0;
};
inline MDB_bitrd_mark_type MDB_bitrd_mark(const MDB_bitrd_type* rd) { return {rd->position, rd->bits}; }
inline std::uint64_t MDB_bitrd_used_back(const MDB_bitrd_type* rd, const MDB_bitrd_mark_type& mark)
{
    return (std::uint64_t{mark.position} - rd->position) * 8 + rd->bits - mark.bits;
}

// n bits (1 to 32) in each direction: the fast path in the current word, else the fill.
int MDB_bitrd_get(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bitrd_get_msb(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n);
int MDB_bitrd_get_back(MDB_bitrd_type* rd, std::uint32_t* result, std::uint32_t n);

// Bit widths of coordinate streams, indexed by a 4-bit value.
extern const std::uint8_t MDB_coord_widths[16];

#endif
