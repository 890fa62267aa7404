#ifndef MDB_SECTION_H
#define MDB_SECTION_H
// MDB_Section.h - the bounded reader under the engine's decoders: a cursor over one section of
// a subfile, [start, end) in file offsets, and the position of the next byte. Every read checks
// the bytes left before it reads; one that would run past the end reads nothing, fails with
// MDB_BAD_DATA and notes the field it was reading (MDB_Failure.h).

#include "mapengine/core/MDB_Files.h"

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
// A field number: 1 to 4 bytes whose first byte's low bits give the width (MDB_Bytes.h).
int MDB_section_fieldnum(MDB_section_type* sec, std::uint32_t* value, const char* what);

// A field number at *position of a structure that may reach to the end of the file, read
// through a section from there: *position moves past it. Fails (noted under what) when the
// file ends inside it.
int MDB_fieldnum_at(const MDB_file_ptr& file, std::uint32_t* position, std::uint32_t* value, const char* what);

// count bytes of a record at position, read through a section of exactly that many bytes:
// fails (noted under what) when the file ends inside the record.
int MDB_record_at(const MDB_file_ptr& file, std::uint64_t position, void* dst, std::uint32_t count, const char* what);

#endif
