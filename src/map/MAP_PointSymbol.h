#ifndef MAP_POINTSYMBOL_H
#define MAP_POINTSYMBOL_H
// MAP_PointSymbol.h - which picture of the feature image list shows a point: the symbol table
// from point type and subtype to image number, the category pictures of type 0x101, and the
// symbol record (where the picture is drawn) the map window hands to point labels.

#include "map/MAP_Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace map {

// What the symbol choice reads of a point record.
struct PointSymbolInput_t {
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    int extendedKind = 0;
    std::uint8_t category = 0;  // extended kind 7
    bool flag = false;          // extended kind 7
    // Auxiliary information (marine points): kind and the two bytes after it.
    int auxKind = 0;
    std::uint8_t auxByte1 = 0;  // kind 8: object colour; kind 9: category
    std::uint8_t auxByte2 = 0;  // kind 8: light colour; kind 9: value kind
};

// The symbol table's image for a type and subtype (the table's default, 1, for a type it does
// not hold).
int SymbolImageFor(std::uint16_t type, std::uint8_t subtype);
// The number of types the table holds.
std::size_t SymbolTableTypeCount();

// An image list's own picture for a point (the recoloured marine pictures); empty otherwise.
using MarineImageSource_t = std::function<std::optional<int>(const PointSymbolInput_t&)>;

// The marine picture when the source has one, else the category picture of a type 0x101 point
// of extended kind 7, else the symbol table's.
int FeatureIconFor(const PointSymbolInput_t& point, const MarineImageSource_t& marine = {});

struct PointSymbol_t {
    int x = 0;
    int y = 0;
    int image = 0;

    // Centres an image of the given size on the screen point.
    void Place(const PointSymbolInput_t& point, IntPoint_t at, int imageWidth, int imageHeight,
               const MarineImageSource_t& marine = {});
};

} // namespace map

#endif
