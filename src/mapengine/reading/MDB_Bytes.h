#ifndef MDB_BYTES_H
#define MDB_BYTES_H
// MDB_Bytes.h - little-endian values out of byte arrays, for the engine's decoders.

#include <cstdint>

inline std::uint16_t MDB_le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t MDB_le24(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}


inline std::uint32_t MDB_le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Value of n (0 to 4) little-endian bytes.
inline std::uint32_t MDB_le_n(const std::uint8_t* p, unsigned n)
{
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n && i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// A signed value of the low bits (1 to 32) of v; a width of 0 or 32 and more keeps v as it is.
inline std::int32_t MDB_sign_extend(std::uint32_t v, unsigned bits)
{
    // Without a branch: a width of 0, or of 32 and more, shifts by 0. Signed values shift right
    // arithmetically with the compilers the engine is built with.
    const unsigned spare = (32 - (bits > 32 ? 32 : bits)) & 31;
    return static_cast<std::int32_t>(v << spare) >> spare;
}

// A signed 24-bit map unit.
inline std::int32_t MDB_le24s(const std::uint8_t* p)
{
    return MDB_sign_extend(MDB_le24(p), 24);
}

// Field numbers: 1 to 4 little-endian bytes. The low bits of the first byte give the width
// (xx1: 1 byte, x10: 2, 100: 3, 000: 4) and are not part of the value.
inline unsigned MDB_fieldnum_size(std::uint8_t first)
{
    static constexpr std::uint8_t kFieldnumSize[8] = {4, 1, 2, 1, 3, 1, 2, 1};
    return kFieldnumSize[first & 7];
}

// The value of a field number of size bytes at p.
inline std::uint32_t MDB_fieldnum_value(const std::uint8_t* p, unsigned size)
{
    return MDB_le_n(p, size) >> (size == 4 ? 3 : size);
}

// Semicircle value of a 24-bit map unit.
inline std::int32_t MDB_map_units(std::int32_t units)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units) << 8);
}

#endif
