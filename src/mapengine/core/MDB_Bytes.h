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

// A signed 24-bit map unit.
inline std::int32_t MDB_le24s(const std::uint8_t* p)
{
    const std::uint32_t v = MDB_le24(p);
    return static_cast<std::int32_t>(v << 8) >> 8;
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

// Semicircle value of a 24-bit map unit.
inline std::int32_t MDB_map_units(std::int32_t units)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units) << 8);
}

#endif
