#ifndef GDI_BITMAPDECODE_H
#define GDI_BITMAPDECODE_H
// GDI_BitmapDecode.h - the pixels of a bitmap file as 32-bit top-down pixels (0x00RRGGBB):
// uncompressed 1, 4, 8 (with their colour tables), 16 (5-5-5), 24 and 32 bits per pixel, rows
// bottom-up or top-down. Every size and count of the file is checked against the bytes there.

#include <cstdint>
#include <vector>

namespace gdi {

struct DecodedBitmap_t {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::vector<std::uint32_t> pixels;  // width x height, rows top-down
};

// The largest picture decoded: 2^26 pixels (256 MiB as 32-bit pixels).
constexpr std::uint64_t kMaxBitmapPixels = 1ull << 26;

// info: the bytes from the end of the 14-byte file header to the pixels (header and colour
// table); pixels: the pixel bytes. False for anything malformed or unsupported.
bool DecodeBitmap(const std::vector<std::uint8_t>& info, const std::vector<std::uint8_t>& pixels,
                  DecodedBitmap_t& out);

} // namespace gdi

#endif
