#ifndef MAP_MARINEICON_H
#define MAP_MARINEICON_H
// MAP_MarineIcon.h - buoys and other marine points in the colours of the feature: one template
// picture per symbol whose placeholder colours are replaced by the feature's body and light
// colours. This part decides whether a point qualifies, its key and the replacements, and
// recolours the pixels; the image list (map_draw) adds and remembers the pictures.

#include "map/MAP_PointSymbol.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace map {

// Colour values with red in the low byte (COLORREF).
constexpr std::uint32_t kMarineMagenta = 0xFF00FF;  // transparent

struct MarineRecolour_t {
    enum Map_e { kMapA, kMapB } map = kMapA;
    int templateImage = 0;  // the (adjusted) symbol whose template is recoloured
    std::uint8_t code1 = 0; // map A: object colour; map B: colour code
    std::uint8_t code2 = 0; // map A: light colour; map B: unused
    std::vector<std::pair<std::uint32_t, std::uint32_t>> replace;  // placeholder -> colour

    // The key the picture is remembered under.
    std::uint64_t Key() const
    {
        return (std::uint64_t(map) << 48) | (std::uint64_t(std::uint32_t(templateImage)) << 16) |
               (std::uint64_t(code1) << 8) | code2;
    }
};

// Empty when the point is not one of the recoloured kinds (type 0x102 of auxiliary kind 8, not
// subtypes 23 and 24; type 0x104 subtype 10, or of auxiliary kind 9 except subtypes 3, 6, 9, 11,
// 12 and 14).
std::optional<MarineRecolour_t> MarineRecolourFor(const PointSymbolInput_t& point);

// A pixel of a 32-bit top-down section (blue, green, red, zero in memory) for a colour value,
// and back.
constexpr std::uint32_t MarinePixelOf(std::uint32_t c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr std::uint32_t MarineColourOf(std::uint32_t pixel) { return MarinePixelOf(pixel & 0xFFFFFFu); }

// Copies one image (width x height, starting at column x0 of a strip stripWidth pixels wide)
// into out, replacing placeholders; the fourth byte of written pixels is 0. The image must lie
// inside the strip (glo::Assert_t otherwise).
void RecolourMarineImage(const std::uint32_t* strip, int stripWidth, int stripHeight, int x0, int width, int height,
                         const MarineRecolour_t& recolour, std::uint32_t* out);

} // namespace map

#endif
