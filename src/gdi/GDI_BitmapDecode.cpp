#include "gdi/GDI_BitmapDecode.h"

#include <climits>

namespace gdi {

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

bool DecodeBitmap(const std::vector<std::uint8_t>& info, const std::vector<std::uint8_t>& pixels, DecodedBitmap_t& out)
{
    if (info.size() < kInfoHeaderSize) return false;
    const std::uint32_t headerSize = U32(&info[0]);
    const auto width = static_cast<std::int32_t>(U32(&info[4]));
    const auto height = static_cast<std::int32_t>(U32(&info[8]));
    const std::uint16_t bitCount = U16(&info[14]);
    const std::uint32_t compression = U32(&info[16]);
    const std::uint32_t colorsUsed = U32(&info[32]);
    if (headerSize < kInfoHeaderSize || headerSize > info.size()) return false;
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const std::int32_t rows = height < 0 ? -height : height;
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows) > kMaxBitmapPixels) return false;
    if (compression != 0) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return false;
    }

    // The colour table of the indexed formats follows the header.
    std::vector<std::uint32_t> table;
    if (bitCount <= 8) {
        const std::uint32_t entries = colorsUsed != 0 ? colorsUsed : (1u << bitCount);
        if (entries > (1u << bitCount) || (info.size() - headerSize) / 4 < entries) return false;
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = &info[headerSize + 4 * i];
            table.push_back(static_cast<std::uint32_t>(e[0]) | static_cast<std::uint32_t>(e[1]) << 8 |
                            static_cast<std::uint32_t>(e[2]) << 16);
        }
    }
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    if (stride * static_cast<std::uint64_t>(rows) > pixels.size()) return false;

    out.width = width;
    out.height = rows;
    out.bitCount = bitCount;
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::int32_t sourceRow = height > 0 ? rows - 1 - y : y;
        const std::uint8_t* row = pixels.data() + stride * static_cast<std::uint64_t>(sourceRow);
        std::uint32_t* dest = out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            switch (bitCount) {
            case 32: pixel = U32(row + 4 * x) & 0x00FFFFFFu; break;
            case 24:
                pixel = static_cast<std::uint32_t>(row[3 * x]) | static_cast<std::uint32_t>(row[3 * x + 1]) << 8 |
                        static_cast<std::uint32_t>(row[3 * x + 2]) << 16;
                break;
            case 16: {
                const std::uint16_t v = U16(row + 2 * x);
                const auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
                pixel = five(v & 0x1Fu) | five((v >> 5) & 0x1Fu) << 8 | five((v >> 10) & 0x1Fu) << 16;
                break;
            }
            default: {
                const unsigned perByte = 8u / bitCount;
                const unsigned byte = row[static_cast<unsigned>(x) / perByte];
                const unsigned shift = 8u - bitCount * (static_cast<unsigned>(x) % perByte + 1);
                const unsigned index = (byte >> shift) & ((1u << bitCount) - 1);
                pixel = index < table.size() ? table[index] : 0;
            }
            }
            dest[x] = pixel;
        }
    }
    return true;
}

} // namespace gdi
