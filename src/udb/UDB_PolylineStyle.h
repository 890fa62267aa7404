#ifndef UDB_POLYLINESTYLE_H
#define UDB_POLYLINESTYLE_H
// UDB_PolylineStyle.h - the sizes and colours of user-data lines on the map, which the renderer
// over a device context uses: the base width from the map scale, the band and marker squares, and
// the colour of each kind (0 normal, 1 selected, 2 the selected stretch of a selected item).

#include <cstdint>

namespace udb {

struct MarkerSquare_t {
    std::int32_t low;   // from -low ...
    std::int32_t high;  // ... to +high around the point, on both axes
};

struct PolylineStyle_t {
    std::int32_t baseWidth;  // 1, 3 or 5 pixels
    std::int32_t bandWidth;  // base + 4
    MarkerSquare_t outer;
    MarkerSquare_t inner;
    bool vertexMarkers;  // at close zoom: a marker at every vertex that does not crowd the previous
};

// The base width for a scale given as semicircles per pixel: pixels per 100 m, rounded (halves
// away from zero), kept in 1 to 5 and made odd.
std::int32_t PolylineBaseWidth(double semicirclesPerPixel);
PolylineStyle_t MakePolylineStyle(double semicirclesPerPixel);
// Windows colour values (red in the lowest byte); asserts the kind.
std::uint32_t PolylineColor(std::int32_t kind);

} // namespace udb

#endif
