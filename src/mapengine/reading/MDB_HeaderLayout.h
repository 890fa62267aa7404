#ifndef MDB_HEADERLAYOUT_H
#define MDB_HEADERLAYOUT_H
// MDB_HeaderLayout.h - subfile header layouts as tables: each field's name, offset, width and the
// shortest header length that has it, with where the field goes in its record. The header
// readers read a header into a zeroed buffer and take every field the header length reaches.

#include "mapengine/reading/MDB_Bytes.h"

#include <cstddef>
#include <cstdint>

template <typename Record>
struct MDB_hdr_field_type {
    const char* name;
    std::uint16_t offset;      // from the header's first byte
    std::uint8_t width;        // bytes, 1 to 4, little-endian
    std::uint16_t min_length;  // taken when the header is at least this long
    void (*store)(Record&, std::uint32_t);
};

// A field read where it is needed rather than stored by a table.
struct MDB_hdr_at_type {
    const char* name;
    std::uint16_t offset;
    std::uint8_t width;
    std::uint16_t min_length;
};

inline bool MDB_hdr_has(std::uint32_t length, const MDB_hdr_at_type& field) { return length >= field.min_length; }
inline std::uint32_t MDB_hdr_get(const std::uint8_t* h, const MDB_hdr_at_type& field)
{
    return MDB_le_n(h + field.offset, field.width);
}

// The header every subfile starts with.
constexpr MDB_hdr_at_type MDB_HDR_LENGTH{"header length", 0, 2, 0};
constexpr MDB_hdr_at_type MDB_HDR_MAGIC{"magic", 2, 10, 0};  // "VELMOR " and the subfile's letters
constexpr MDB_hdr_at_type MDB_HDR_FLAG_WORD{"flag word", 12, 2, 0};
constexpr MDB_hdr_at_type MDB_HDR_YEAR{"creation year", 14, 2, 0};
constexpr MDB_hdr_at_type MDB_HDR_MONTH{"creation month", 16, 1, 0};
constexpr MDB_hdr_at_type MDB_HDR_DAY{"creation day", 17, 1, 0};
constexpr MDB_hdr_at_type MDB_HDR_HOUR{"creation hour", 18, 1, 0};
constexpr MDB_hdr_at_type MDB_HDR_MINUTE{"creation minute", 19, 1, 0};
constexpr std::uint16_t MDB_HDR_COMMON_LENGTH = 21;

// True when every field of the table lies inside a buffer of size bytes.
template <typename Record, std::size_t N>
constexpr bool MDB_hdr_fits(const MDB_hdr_field_type<Record> (&table)[N], std::size_t size)
{
    for (const auto& field : table)
        if (field.width == 0 || field.width > 4 || field.offset + field.width > size) return false;
    return true;
}

// Stores the fields of the table that a header of length bytes has; h holds the header's bytes
// (those past the header 0), at least as many as MDB_hdr_fits was checked for.
template <typename Record, std::size_t N>
void MDB_hdr_apply(const std::uint8_t* h, std::uint32_t length, const MDB_hdr_field_type<Record> (&table)[N],
                   Record& record)
{
    for (const auto& field : table)
        if (length >= field.min_length) field.store(record, MDB_le_n(h + field.offset, field.width));
}

#endif
