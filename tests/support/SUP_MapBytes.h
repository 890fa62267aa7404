#ifndef TESTS_SUPPORT_SUP_MAPBYTES_H
#define TESTS_SUPPORT_SUP_MAPBYTES_H
// SUP_MapBytes.h - little-endian fields patched into subfile bytes that the map writers lay out
// in a string.

#include <cstddef>
#include <cstdint>
#include <string>

namespace support {

inline void PutLe16(std::string& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void PutLe32(std::string& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The n (0 to 4) little-endian bytes of v.
inline std::string Le(std::uint32_t v, unsigned n)
{
    std::string s;
    for (unsigned i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

} // namespace support

#endif
