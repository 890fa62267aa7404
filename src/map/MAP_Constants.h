#ifndef MAP_CONSTANTS_H
#define MAP_CONSTANTS_H
// MAP_Constants.h - what the map display shares: the palette colours of the map colour indices
// by day and night, fixed greys, the colour scheme, map-database height units, the names of the
// detail levels, and the shape of the north arrow.

#include "glo/GLO_TwoWayLookupTable.h"
#include "map/MAP_Geometry.h"

#include <cstdint>
#include <string>

namespace map {

using Colour_t = std::uint32_t;  // COLORREF layout: palette-relative 0x01000000 | entry

constexpr Colour_t PaletteIndex(unsigned entry) { return 0x01000000u | entry; }
constexpr Colour_t kMapGrey = 0x02808080u;
constexpr Colour_t kMapLightGrey = 0x02C0C0C0u;

// 0 is day, any other value night; the map windows follow it.
extern int CurrentColorScheme;

// The palette colour of a map colour index (0-15); another index is glo::Assert_t.
Colour_t GetColor(unsigned index, int scheme);

// Unit codes: 0 feet, 1 tenths of a foot, 2 metres, 3 decimetres, 4 fathoms; another code is
// glo::Assert_t.
double MdbUnitsToMetres(double value, int unit);

// The detail offset (-3 least to 3 most detail) that the projectors add to the detail they want,
// and the names of the seven levels from the resource file, least detail first. Built on first
// use: the resource file must be loaded by then.
constexpr int kLeastDetail = -3;
constexpr int kMostDetail = 3;
const glo::TwoWayLookupTable_t<int, std::string>& DisplayModeNames();

// The north arrow's corners for a direction (degrees): drawn as the polygon tip, first side,
// tail, second side, its label centred on labelCentre.
struct ArrowShape_t {
    IntPoint_t origin, labelCentre, tip, firstSide, tail, secondSide;
};
ArrowShape_t ComputeArrowShape(IntPoint_t clientTopLeft, int xOffset, int yOffset, unsigned length, unsigned width,
                               double directionDegrees);
// The label font height in tenths of a point: 2.5 times the arrow length, truncated.
int ArrowLabelFontHeight(unsigned length);

} // namespace map

#endif
