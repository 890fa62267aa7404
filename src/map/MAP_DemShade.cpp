// MAP_DemShade.cpp - integer relief shading: normals, the light and the per-pixel pass.

#include "map/MAP_DemShade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace map {

namespace {

std::int32_t ShadeRoundComponent(double v)
{
    // Half away from zero by truncation of the shifted value: no library call in the pixel loop.
    const double shifted = v >= 0 ? v + 0.5 : v - 0.5;
    if (!(shifted > -2147483649.0 && shifted < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(shifted);
}

double ShadeInverseSqrt(double g)
{
    std::uint64_t bits;
    std::memcpy(&bits, &g, sizeof bits);
    bits = ((std::uint64_t(1608969349u) << 32) | 0xE7DE30DAu) - (bits >> 1);
    double m;
    std::memcpy(&m, &bits, sizeof m);
    return m * (1.5 - 0.5 * g * m * m);
}

ShadeVector_t ShadeScaleInline(ShadeVector_t v);
int ShadeDeltaInline(const ShadeVector_t& light, const ShadeVector_t& n);

} // namespace

ShadeVector_t ScaleToLength256(ShadeVector_t v)
{
    return ShadeScaleInline(v);
}

int ShadeDelta(const ShadeVector_t& light, const ShadeVector_t& n)
{
    return ShadeDeltaInline(light, n);
}

namespace {

// The pixel loop's two steps, kept in this file so that they inline into it.
inline ShadeVector_t ShadeScaleInline(ShadeVector_t v)
{
    // Magnitudes in 64 bits: the absolute value of INT32_MIN and the squares below do not fit 32.
    const std::int64_t ax = std::llabs(v.x), ay = std::llabs(v.y), az = std::llabs(v.z);
    const std::int64_t a = ax >> 5, b = ay >> 5, c = az >> 5;
    const double g = (b * b / 8 + c * c / 8 + a * a / 8) * 0.125;
    double m;
    if (g > 0) {
        m = ShadeInverseSqrt(g);
    } else {
        const double length = std::sqrt(double(ax) * ax + double(ay) * ay + double(az) * az);
        if (length == 0) return {};
        m = 256 / length;
    }
    return {ShadeRoundComponent(v.x * m), ShadeRoundComponent(v.y * m), ShadeRoundComponent(v.z * m)};
}

inline int ShadeDeltaInline(const ShadeVector_t& light, const ShadeVector_t& n)
{
    const std::int64_t b0 = ((std::int64_t(light.x) * n.x) >> 8) + ((std::int64_t(light.y) * n.y) >> 8) +
                            ((std::int64_t(light.z) * n.z) >> 8);
    const std::int64_t b = std::clamp<std::int64_t>(b0, -256, 256);
    return static_cast<int>(((b * 48) >> 8) - 48);
}

} // namespace

int VerticalScaleFor(unsigned level)
{
    const int l = static_cast<int>(level);
    return 2 * (1536 + (13 - l) * 1536 / 11) + 256;
}

ShadeVector_t ShadeLight()
{
    const double r = 3.14159265358979323846 / 180;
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
            if ((pixel & 0xFFFFFFu) == 0) continue;
            // -gx of INT32_MIN is excluded above; of INT32_MIN + 1 it fits.
            const ShadeVector_t n = ShadeScaleInline({-gx, gy, z});
            const int delta = ShadeDeltaInline(light, n);
            std::uint32_t out = pixel & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int value = static_cast<int>((pixel >> shift) & 0xFFu) + delta;
                out |= static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
            }
            pixel = out;
        }
    }
}

} // namespace map
