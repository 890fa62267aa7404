#ifndef MAP_STYLES_H
#define MAP_STYLES_H
// MAP_Styles.h - the window palette of the map display and the drawing objects of the day and
// night colour schemes: the named brushes and pens, the area fills and the line pens by display
// class.

#include "pal/gui/PAL_Dc.h"

#include <array>
#include <cstdint>

namespace map {

constexpr unsigned kMapPaletteSize = 54;

// The RGB colour of a palette entry; an entry beyond the palette is glo::Assert_t.
pal::gui::Color_t PaletteColor(unsigned entry);
// The colour a map colour (palette-relative 0x01000000 | entry, or plain RGB) stands for.
pal::gui::Color_t ResolveMapColor(std::uint32_t colour);

// The line groups present in the map being drawn (they choose the pens of classes 20 to 22).
struct LineGroups_t {
    bool group1 = false, group2 = false, group3 = false;
};

struct AreaStyle_t {
    pal::gui::Brush_t brush;     // the null brush: not filled
    bool outlined = false;       // class 22 and buildings: outlined with outline
    pal::gui::Pen_t outline;
    // The fill under a hatched brush (land cover: woods, scrub, orchards, wetland, sand), the
    // null brush for none; the hatch is drawn over it.
    pal::gui::Brush_t under;
};

// Area type 0x13: buildings, drawn grey with an outline (the default brush of their class is
// the white of the land).
constexpr std::uint16_t kBuildingAreaType = 0x13;

struct LineStyle_t {
    pal::gui::Pen_t pen;
    int ticks = 0;               // tick length on both sides (class 12), 0 none
    bool labelled = true;
};

// The process-wide drawing objects of one colour scheme (0 day, other night).
class MapStyles_t {
public:
    explicit MapStyles_t(int scheme);

    int Scheme() const noexcept { return scheme_; }
    const pal::gui::Brush_t& Background() const noexcept { return background_; }
    const pal::gui::Brush_t& Land() const noexcept { return land_; }
    const pal::gui::Brush_t& MarineLand() const noexcept { return marineLand_; }
    const pal::gui::Brush_t& ShadingMask() const noexcept { return shadingMask_; }
    const pal::gui::Brush_t& DefaultArea() const noexcept { return defaultArea_; }
    const pal::gui::Pen_t& Graticule() const noexcept { return graticule_; }
    const pal::gui::Pen_t& DefaultLine() const noexcept { return defaultLine_; }

    // The fill of an area of the display class; marineBase: an area of the base map of a
    // product with the marine flag.
    AreaStyle_t Area(int displayClass, std::uint8_t subtype, bool marineBase) const;
    // The style of an area of a type and subtype (buildings apart) and its display class.
    AreaStyle_t AreaOf(std::uint16_t type, int displayClass, std::uint8_t subtype, bool marineBase) const;
    LineStyle_t Line(int displayClass, std::uint8_t subtype, const LineGroups_t& groups) const;

    // A solid brush or pen of a palette entry, by scheme (day entry, night entry).
    pal::gui::Brush_t SolidBrush(unsigned day, unsigned night) const;
    pal::gui::Pen_t Pen(pal::gui::PenStyle_t style, int width, unsigned day, unsigned night) const;

private:
    int scheme_;
    pal::gui::Brush_t background_, land_, marineLand_, shadingMask_, defaultArea_;
    pal::gui::Pen_t graticule_, defaultLine_;
};

// The styles of a scheme, made once per scheme change for every window (ApplyColorScheme).
// Returns the styles now in force.
const MapStyles_t& ApplySchemeStyles(int scheme);
// How many times the drawing objects were made (a scheme change makes them once).
unsigned StyleBuildCount() noexcept;
const MapStyles_t& CurrentStyles();

} // namespace map

#endif
