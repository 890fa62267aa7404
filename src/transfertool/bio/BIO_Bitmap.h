#ifndef BIO_BITMAP_H
#define BIO_BITMAP_H
// BIO_Bitmap.h - the pieces of a device-independent bitmap that screens and images share: the
// information header, the row stride and the placing of one pixel.

#include "iol/IOL_Exception.h"

#include <cstdint>
#include <vector>

namespace bio {

inline void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int width)
{
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Bytes of one row of pixels, padded to 4 bytes.
inline std::size_t Stride(std::uint32_t bpp, std::uint32_t width)
{
    return ((static_cast<std::size_t>(bpp) * width + 31) / 32) * 4;
}

// The 40-byte BITMAPINFOHEADER (uncompressed).
inline std::vector<std::uint8_t> InfoHeader(std::uint32_t width, std::uint32_t height, std::uint32_t bpp,
                                            std::uint32_t imageSize, std::uint32_t coloursUsed)
{
    std::vector<std::uint8_t> info;
    PutLE(info, 40, 4);
    PutLE(info, width, 4);
    PutLE(info, height, 4);
    PutLE(info, 1, 2);
    PutLE(info, bpp, 2);
    PutLE(info, 0, 4);
    PutLE(info, imageSize, 4);
    PutLE(info, 0, 4);
    PutLE(info, 0, 4);
    PutLE(info, coloursUsed, 4);
    PutLE(info, 0, 4);
    return info;
}

// ORs the value in at the pixel; the leftmost pixel of a byte takes its high bits.
inline void PutPixel(std::vector<std::uint8_t>& pixels, std::size_t stride, std::uint32_t row, std::uint32_t column,
                     std::uint32_t bpp, std::uint32_t value)
{
    const std::size_t bits = static_cast<std::size_t>(column) * bpp;
    const auto shift = static_cast<unsigned>((8 - (bits + bpp) % 8) % 8);
    pixels[row * stride + bits / 8] |= static_cast<std::uint8_t>(value << shift);
}

// Bits first..first+bpp-1 of a row of the unit's pixels, packed from the low bits of each byte.
inline std::uint32_t UnitPixel(const std::vector<std::uint8_t>& raw, std::size_t rowStart, std::uint32_t column, std::uint32_t bpp)
{
    const std::size_t bit = static_cast<std::size_t>(column) * bpp;
    return (raw[rowStart + bit / 8] >> (bit % 8)) & ((1u << bpp) - 1);
}

[[noreturn]] inline void UnitFault(const char* source, unsigned line, const char* what)
{
    throw iol::Exception_t(source, line, what);
}

} // namespace bio

#endif
