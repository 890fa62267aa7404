#include "dsk/DSK_Bytes.h"

#include <algorithm>
#include <cstring>

namespace dsk {
namespace detail {

std::uint8_t ByteSum(const std::uint8_t* bytes, std::size_t count)
{
    // Eight bytes at a time in 16-bit lanes; 128 steps add at most 128 x 510, which fits a lane.
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (count - i >= 8) {
        std::uint64_t lanes = 0;
        std::size_t stop = i + std::min<std::size_t>((count - i) / 8, 128) * 8;
        for (; i < stop; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            lanes += word & 0x00FF00FF00FF00FFull;
            lanes += (word >> 8) & 0x00FF00FF00FF00FFull;
        }
        for (int k = 0; k < 4; ++k) total += (lanes >> (16 * k)) & 0xFFFF;
    }
    for (; i < count; ++i) total += bytes[i];
    return static_cast<std::uint8_t>(total);
}

void ApplyMask(std::uint8_t* bytes, std::size_t count, std::uint8_t mask)
{
    if (mask == 0) return;
    for (std::size_t i = 0; i < count; ++i) bytes[i] ^= mask;
}

} // namespace detail
} // namespace dsk
