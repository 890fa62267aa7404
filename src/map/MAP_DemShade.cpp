// MAP_DemShade.cpp - integer relief shading: normals, the light and the per-pixel pass.

#include "map/MAP_DemShade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace map {

int VerticalScaleFor(unsigned level)
{
    // Signed, because 13 - level goes negative for levels above 13. The product is divided last
    // and truncates towards zero: level 14 gives -139 and a result of 3050.
    const int l = static_cast<int>(level);
    return 2 * (1536 + (13 - l) * 1536 / 11) + 256;
}

ShadeVector_t ShadeLight()
{
    const double r = 3.14159265358979323846 / 180;
    // The raw vector is (-128, 128, 181). It goes through the same approximate scaling as the
    // surface normals.
    const ShadeVector_t raw{static_cast<std::int32_t>(std::round(std::cos(135 * r) * std::cos(45 * r) * 256)),
                            static_cast<std::int32_t>(std::round(std::sin(135 * r) * std::cos(45 * r) * 256)),
                            static_cast<std::int32_t>(std::round(std::sin(45 * r) * 256))};
    return ScaleToLength256(raw);
}

void ShadeBlock(ShadeBuffer_t buffer, int left, int top, const DemBlock_t& block, int verticalScale,
                const ShadeVector_t& light)
{
    if (!buffer.pixels || buffer.width <= 0 || buffer.height <= 0 || block.width <= 0 || block.height <= 0 ||
        verticalScale == 0)
        return;
    // The vertical component is the same for the whole block. A scale of 260 with a vertical scale
    // of 3328 gives 20. The product is formed in 64 bits and clamped so that it fits the 32-bit
    // component.
    const std::int32_t z = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t(block.scale) * 256 / verticalScale, INT32_MIN, INT32_MAX));
    for (int j = 0; j < block.height; ++j) {
        // Column and row are checked apart: a column past the right edge must not wrap onto the
        // next row.
        const std::int64_t row = std::int64_t(top) + block.row + j;
        if (row < 0 || row >= buffer.height) continue;
        std::uint32_t* line = buffer.pixels + row * buffer.width;
        for (int i = 0; i < block.width; ++i) {
            const std::int64_t col = std::int64_t(left) + block.column + i;
            if (col < 0 || col >= buffer.width) continue;
            const std::size_t s = std::size_t(j) * std::size_t(block.width) + std::size_t(i);
            const std::int32_t gx = block.gx[s];
            const std::int32_t gy = block.gy[s];
            if (gx == kNoDemSample || gy == kNoDemSample) continue;
            std::uint32_t& pixel = line[col];
            // The top byte is ignored in this test, so a black pixel is skipped whatever that byte
            // holds.
            if ((pixel & 0xFFFFFFu) == 0) continue;
            // -gx of INT32_MIN is excluded above; of INT32_MIN + 1 it fits.
            const ShadeVector_t n = ScaleToLength256({-gx, gy, z});
            // Flat ground with z 20 scales to (0, 0, 256), and the standard light then gives -12.
            const int delta = ShadeDelta(light, n);
            std::uint32_t out = pixel & 0xFF000000u;
            // Each channel is clamped by itself, so none borrows from its neighbour, and the top
            // byte stays as it was. A delta of -48 turns 0x804020 into 0x501000.
            for (int shift = 0; shift < 24; shift += 8) {
                const int value = static_cast<int>((pixel >> shift) & 0xFFu) + delta;
                out |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
            }
            pixel = out;
        }
    }
}

} // namespace map
