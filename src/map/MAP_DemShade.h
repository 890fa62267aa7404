#ifndef MAP_DEMSHADE_H
#define MAP_DEMSHADE_H
// MAP_DemShade.h - relief shading of a drawn map: slope normals from elevation gradients, lit
// from the upper left, darken the pixels of a 32-bit top-down shade buffer.

#include <cstdint>

namespace map {

struct ShadeVector_t {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    bool operator==(const ShadeVector_t& o) const { return x == o.x && y == o.y && z == o.z; }
};

// A gradient value that marks a sample without data.
constexpr std::int32_t kNoDemSample = INT32_MIN;

// Scales to a length of roughly 256 by the fast inverse square root of coarse (>> 5) components.
// A vector too short for the coarse components (every component below 32) is scaled exactly; the
// zero vector stays zero.
ShadeVector_t ScaleToLength256(ShadeVector_t v);

// 2 x (1536 + (13 - level) x 1536 / 11) + 256: 3328 at level 13, 256 at level 24.
int VerticalScaleFor(unsigned level);

// The light from the upper left, scaled: (-137, 137, 193).
ShadeVector_t ShadeLight();

// Brightness change of a pixel whose surface has normal n: -96 (facing away) to 0.
int ShadeDelta(const ShadeVector_t& light, const ShadeVector_t& n);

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
