#ifndef DSK_BYTES_H
#define DSK_BYTES_H
// DSK_Bytes.h - little-endian fields of the image layout, and the byte sum its checksum keeps.

#include <cstddef>
#include <cstdint>

namespace dsk {
namespace detail {

inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The sum of the bytes modulo 256.
std::uint8_t ByteSum(const std::uint8_t* bytes, std::size_t count);
// XORs every byte with mask (nothing for mask 0).
void ApplyMask(std::uint8_t* bytes, std::size_t count, std::uint8_t mask);

} // namespace detail
} // namespace dsk

#endif
