/*
 * Reads little-endian values and field numbers from a bounded range of a file. A section is opened
 * first, which fixes its limits, and each read then moves its position forward. The typed reads
 * all go through MDB_section_bytes, where the bounds check, the file read and the advance sit
 * together. The two functions that take a file and a position open a temporary section for a
 * single read. The what text passes through each layer to name the field when something fails.
 */
#include "mapengine/core/MDB_Section.h"

#include "mapengine/core/MDB_Bytes.h"
#include "mapengine/core/MDB_Failure.h"
#include "mapengine/core/MDB_Status.h"

#include <algorithm>

int MDB_section_open(MDB_section_type* sec, const MDB_file_ptr& file, std::uint64_t start, std::uint64_t length,
                     const char* what)
{
    sec->file = file;
    // Set before the checks, so a failed open leaves an empty section with no bytes left to read.
    sec->start = sec->end = sec->position = start;
    if (!MDB_file_is_open(file) || start > file->size) return MDB_fail(what, start);
    // Taking the minimum before adding keeps a huge length from overflowing. With size 1000, start
    // 900 and length 200 the end is 1000; a start equal to the size gives an empty section.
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
    // The bounds are checked before the file is touched, and the position moves only after the
    // read succeeds.
    if (count > MDB_section_left(*sec) || MDB_file_read_at(sec->file, sec->position, dst, count) != MDB_OK)
        return MDB_fail(what, sec->position);
    sec->position += count;
    return MDB_OK;
}

int MDB_section_uint(MDB_section_type* sec, unsigned width, std::uint32_t* value, const char* what)
{
    std::uint8_t b[4] = {};
    // Keeps the read within the four-byte buffer.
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

int MDB_section_fieldnum(MDB_section_type* sec, std::uint32_t* value, const char* what)
{
    std::uint8_t b[4] = {};
    if (int st = MDB_section_bytes(sec, b, 1, what)) return st;
    // The first byte alone decides the size, so the rest takes a second read. The size must stay
    // within 1 to 4: zero would wrap size - 1, and more would overrun the buffer.
    const unsigned size = MDB_fieldnum_size(b[0]);
    if (int st = MDB_section_bytes(sec, b + 1, size - 1, what)) return st;
    *value = MDB_fieldnum_value(b, size);
    return MDB_OK;
}

int MDB_fieldnum_at(const MDB_file_ptr& file, std::uint32_t* position, std::uint32_t* value, const char* what)
{
    MDB_section_type sec;
    // The unlimited length is cut to the end of the file. The caller's position changes only once
    // the whole number has been read.
    if (int st = MDB_section_open(&sec, file, *position, UINT64_MAX, what)) return st;
    if (int st = MDB_section_fieldnum(&sec, value, what)) return st;
    *position = static_cast<std::uint32_t>(sec.position);
    return MDB_OK;
}

int MDB_record_at(const MDB_file_ptr& file, std::uint64_t position, void* dst, std::uint32_t count, const char* what)
{
    MDB_section_type sec;
    // Opening succeeds even if the file ends inside the record, because the section is merely cut
    // short; the read of the full count then fails.
    if (int st = MDB_section_open(&sec, file, position, count, what)) return st;
    return MDB_section_bytes(&sec, dst, count, what);
}
