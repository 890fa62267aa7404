#ifndef MAP_DEMSHADE_H
#define MAP_DEMSHADE_H
// MAP_DemShade.h - relief shading of a drawn map: slope normals from elevation gradients, lit
// from the upper left, darken the pixels of a 32-bit top-down shade buffer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace map {

struct ShadeVector_t {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    bool operator==(const ShadeVector_t& o) const { return x == o.x && y == o.y && z == o.z; }
};

// A gradient value that marks a sample without data.
constexpr std::int32_t kNoDemSample = INT32_MIN;

namespace detail {

inline std::int32_t ShadeRoundComponent(double v)
{
    // Half away from zero by truncation of the shifted value: no library call in the pixel loop.
    const double shifted = v >= 0 ? v + 0.5 : v - 0.5;
    if (!(shifted > -2147483649.0 && shifted < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(shifted);
}

inline double ShadeInverseSqrt(double g)
{
    std::uint64_t bits;
    std::memcpy(&bits, &g, sizeof bits);
    bits = ((std::uint64_t(1608969349u) << 32) | 0xE7DE30DAu) - (bits >> 1);
    double m;
    std::memcpy(&m, &bits, sizeof m);
    return m * (1.5 - 0.5 * g * m * m);
}

} // namespace detail

// Scales to a length of roughly 256 by the fast inverse square root of coarse (>> 5) components.
// A vector too short for the coarse components (every component below 32) is scaled exactly; the
// zero vector stays zero. Inline: the pixel and cell loops call it for every sample.
inline ShadeVector_t ScaleToLength256(ShadeVector_t v)
{
    // Magnitudes in 64 bits: the absolute value of INT32_MIN and the squares below do not fit 32.
    const std::int64_t ax = std::llabs(v.x), ay = std::llabs(v.y), az = std::llabs(v.z);
    const std::int64_t a = ax >> 5, b = ay >> 5, c = az >> 5;
    const double g = (b * b / 8 + c * c / 8 + a * a / 8) * 0.125;
    double m;
    if (g > 0) {
        m = detail::ShadeInverseSqrt(g);
    } else {
        const double length = std::sqrt(double(ax) * ax + double(ay) * ay + double(az) * az);
        if (length == 0) return {};
        m = 256 / length;
    }
    return {detail::ShadeRoundComponent(v.x * m), detail::ShadeRoundComponent(v.y * m),
            detail::ShadeRoundComponent(v.z * m)};
}

// 2 x (1536 + (13 - level) x 1536 / 11) + 256: 3328 at level 13, 256 at level 24.
int VerticalScaleFor(unsigned level);

// The light from the upper left, scaled: (-137, 137, 193).
ShadeVector_t ShadeLight();

// Brightness change of a pixel whose surface has normal n: -96 (facing away) to 0.
inline int ShadeDelta(const ShadeVector_t& light, const ShadeVector_t& n)
{
    const std::int64_t b0 = ((std::int64_t(light.x) * n.x) >> 8) + ((std::int64_t(light.y) * n.y) >> 8) +
                            ((std::int64_t(light.z) * n.z) >> 8);
    const std::int64_t b = std::clamp<std::int64_t>(b0, -256, 256);
    return static_cast<int>(((b * 48) >> 8) - 48);
}

// One decoded block of the DEM walk: its grid offset, size in samples, horizontal scale value and
// row-major gradients (width x height each).
struct DemBlock_t {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
    std::int32_t scale = 0;
    const std::int32_t* gx = nullptr;
    const std::int32_t* gy = nullptr;
};

// The shade buffer: width x height pixels of 0x00RRGGBB, row after row.
struct ShadeBuffer_t {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Shades the block's samples into the buffer, the block placed at (left + column, top + row).
// Samples off the buffer (column or row outside it), without data, or over black pixels are
// skipped.
void ShadeBlock(ShadeBuffer_t buffer, int left, int top, const DemBlock_t& block, int verticalScale,
                const ShadeVector_t& light);

} // namespace map

#endif
