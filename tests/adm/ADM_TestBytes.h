#ifndef ADM_TESTBYTES_H
#define ADM_TESTBYTES_H
// Little-endian byte builders for hand-made user-data records, written from the file layout
// rather than through the code under test.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace admtest {

using Bytes_t = std::vector<std::uint8_t>;

inline void Put(Bytes_t& b, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void Put8(Bytes_t& b, std::uint32_t v) { Put(b, v, 1); }
inline void Put16(Bytes_t& b, std::uint32_t v) { Put(b, v, 2); }
inline void Put32(Bytes_t& b, std::uint32_t v) { Put(b, v, 4); }
inline void PutText(Bytes_t& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline std::uint32_t Get32(const Bytes_t& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline std::uint16_t Get16(const Bytes_t& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
inline void Set32(Bytes_t& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t Sum(const Bytes_t& b, std::size_t end)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < end; ++i) sum += b[i];
    return sum;
}
// Writes the byte sum of everything before the footer into the footer.
inline void FixSum(Bytes_t& b)
{
    const std::uint32_t footer = Get32(b, 2);
    Set32(b, footer + 6, Sum(b, footer));
}

} // namespace admtest

#endif
