// MAP_Styles.cpp - palette, named objects and the area and line style tables.

#include "map/gui/MAP_Styles.h"

#include "glo/GLO_Exception.h"

#include <memory>
#include <optional>

namespace map {

namespace {

using pal::gui::Brush_t;
using pal::gui::HatchStyle_t;
using pal::gui::Pen_t;
using pal::gui::PenStyle_t;

// Rows are red, green, blue, and a row's position is its entry number. The style tables below name
// colours by that number, so a row inserted in the middle would shift the colours after it. A row
// left out at the end would be filled with zeros and show as black.
constexpr std::uint8_t kStylesPalette[kMapPaletteSize][3] = {
    {0, 0, 0},       {255, 255, 255}, {0, 0, 255},     {0, 128, 255},   {255, 0, 0},     {255, 200, 200},
    {255, 255, 0},   {0, 96, 0},      {0, 0, 128},     {126, 201, 255}, {60, 157, 255},  {156, 243, 189},
    {255, 255, 230}, {192, 192, 192}, {235, 235, 235}, {128, 128, 128}, {64, 64, 64},    {150, 115, 70},
    {185, 148, 102}, {0, 255, 255},   {255, 240, 210}, {0, 255, 0},     {255, 0, 255},   {0, 191, 255},
    {85, 213, 255},  {123, 232, 255}, {165, 243, 255}, {206, 255, 255}, {51, 51, 204},   {0, 0, 204},
    {51, 51, 153},   {0, 51, 153},    {0, 0, 153},     {200, 200, 200}, {0, 144, 252},   {0, 200, 0},
    {160, 240, 252}, {252, 56, 64},   {228, 0, 228},   {252, 220, 0},   {252, 104, 0},   {120, 228, 252},
    {120, 68, 0},    {200, 252, 252}, {192, 240, 188}, {252, 180, 252}, {220, 212, 148}, {0, 128, 128},
    {145, 177, 196}, {255, 128, 0},   {255, 255, 176}, {0, 160, 0},     {128, 64, 192},  {192, 144, 64},
};

} // namespace

pal::gui::Color_t PaletteColor(unsigned entry)
{
    // The entry is unsigned, so one comparison covers the whole range: 53 is the last entry and 54
    // throws.
    if (entry >= kMapPaletteSize) throw glo::Assert_t("MAP_Styles", __LINE__);
    const auto& c = kStylesPalette[entry];
    return pal::gui::Rgb(c[0], c[1], c[2]);
}

pal::gui::Color_t ResolveMapColor(std::uint32_t colour)
{
    // The top byte tells the two forms apart. 0x01000004 has 1 there and gives entry 4, red;
    // 0x01000036 asks for entry 54 and throws in PaletteColor().
    if ((colour >> 24) == 1) return PaletteColor(colour & 0xFFFFu);
    // Any other top byte is dropped and the low 24 bits are taken as the colour itself.
    return colour & 0x00FFFFFFu;
}

// The scheme must be set before the body runs, because SolidBrush() and Pen() read it to pick
// between their two entries.
MapStyles_t::MapStyles_t(int scheme) : scheme_(scheme)
{
    background_ = SolidBrush(14, 16);
    land_ = SolidBrush(12, 0);
    marineLand_ = SolidBrush(46, 17);
    shadingMask_ = SolidBrush(1, 1);
    defaultArea_ = SolidBrush(1, 16);
    graticule_ = Pen(PenStyle_t::kSolid, 1, 0, 13);
    defaultLine_ = Pen(PenStyle_t::kSolid, 1, 0, 13);
}

Brush_t MapStyles_t::SolidBrush(unsigned day, unsigned night) const
{
    // Scheme 0 takes the day entry and any other value the night entry. Only the entry chosen is
    // looked up, so a bad number for the other scheme shows up when that scheme is applied.
    return Brush_t::Solid(PaletteColor(scheme_ == 0 ? day : night));
}

Pen_t MapStyles_t::Pen(PenStyle_t style, int width, unsigned day, unsigned night) const
{
    return Pen_t{style, width, PaletteColor(scheme_ == 0 ? day : night)};
}

AreaStyle_t MapStyles_t::Area(int displayClass, std::uint8_t subtype, bool marineBase) const
{
    AreaStyle_t s;
    const auto solid = [&](unsigned d, unsigned n) { s.brush = SolidBrush(d, n); };
    // A hatch picks its entry by scheme here, since SolidBrush() makes solid brushes only.
    const auto hatch = [&](HatchStyle_t h, unsigned d, unsigned n) {
        s.brush = Brush_t::Hatch(h, PaletteColor(scheme_ == 0 ? d : n));
    };
    // Land cover is a pattern over a fill of its own colour: woods, scrub and orchards green,
    // wet land and intermittent water pale blue, glaciers white, sand pale yellow.
    const auto over = [&](unsigned d, unsigned n) { s.under = SolidBrush(d, n); };
    // Set before the switch, so that a class or subtype without a case of its own still has a
    // fill.
    s.brush = defaultArea_;
    switch (displayClass) {
    case 1: marineBase ? solid(39, 16) : solid(14, 0); break;
    case 3: solid(20, 16); break;
    case 4: solid(15, 15); break;
    case 5: case 6: case 7: case 8: case 9: solid(11, 7); break;
    case 10: solid(7, 7); break;
    // These classes share one fill: pale blue by day and dark blue by night, but white and black
    // on a marine base map.
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21:
        marineBase ? solid(1, 0) : solid(9, 8);
        break;
    case 22:
        // Not filled: what is drawn below stays visible and the area shows by its outline alone,
        // in the same grey in both schemes.
        s.brush = Brush_t::Null();
        s.outlined = true;
        s.outline = Pen(PenStyle_t::kSolid, 1, 13, 13);
        break;
    case 24: hatch(HatchStyle_t::kDiagCross, 9, 10); over(43, 8); break;
    case 25: hatch(HatchStyle_t::kVertical, 9, 9); over(1, 16); break;
    case 26: hatch(HatchStyle_t::kVertical, 49, 49); over(44, 7); break;
    case 27: hatch(HatchStyle_t::kVertical, 47, 47); over(44, 7); break;
    // Woods and forests: green, a sparse darker green pattern over a green fill; by night a dark
    // grey pattern over a dark green, calm beside the black land.
    case 28: hatch(HatchStyle_t::kDiagCross, 51, 16); over(44, 7); break;
    case 29: hatch(HatchStyle_t::kHorizontal, 9, 9); over(43, 8); break;
    // There is no fill under this hatch, unlike the land cover classes around it.
    case 30: hatch(HatchStyle_t::kFDiagonal, 48, 48); break;
    case 31: hatch(HatchStyle_t::kBDiagonal, 17, 17); over(50, 16); break;
    case 32:
        switch (subtype) {
        case 1: solid(46, 17); break;
        case 2: solid(39, 16); break;
        case 3: hatch(HatchStyle_t::kDiagCross, 33, 33); break;
        case 4: solid(1, 0); break;
        case 5: solid(42, 42); break;
        // An unlisted subtype keeps the default area brush set above, so the area is still filled.
        default: break;
        }
        break;
    case 33:
        switch (subtype) {
        case 1: solid(44, 44); break;
        // From subtype 2 to 6 the entries climb together, 23 to 27 by day and 28 to 32 by night:
        // subtype 4 gives 25 or 30. By day the blue gets paler as the subtype rises.
        case 2: solid(23, 28); break;
        case 3: solid(24, 29); break;
        case 4: solid(25, 30); break;
        case 5: solid(26, 31); break;
        case 6: solid(27, 32); break;
        default: break;
        }
        break;
    // The null brush has to be set explicitly, as the default area brush would paint over what
    // lies below.
    case 34: case 35: s.brush = Brush_t::Null(); break;
    case 36:
        if (subtype == 1 || subtype == 18) hatch(HatchStyle_t::kDiagCross, 33, 33);
        else if (subtype == 10) solid(38, 38);
        else s.brush = Brush_t::Null();
        break;
    case 37:
        if (subtype == 1) hatch(HatchStyle_t::kBDiagonal, 3, 3);
        else if (subtype == 2) hatch(HatchStyle_t::kFDiagonal, 5, 5);
        else if (subtype == 3) hatch(HatchStyle_t::kVertical, 17, 17);
        break;
    default: break;  // 2, 23, 38 and the rest: the default area brush
    }
    return s;
}

AreaStyle_t MapStyles_t::AreaOf(std::uint16_t type, int displayClass, std::uint8_t subtype, bool marineBase) const
{
    // The type is tested before the display class, so a building looks the same whatever class or
    // subtype it comes with.
    if (type != kBuildingAreaType) return Area(displayClass, subtype, marineBase);
    AreaStyle_t s;
    s.brush = SolidBrush(33, 15);
    s.outlined = true;
    s.outline = Pen(PenStyle_t::kSolid, 1, 15, 13);
    return s;
}

LineStyle_t MapStyles_t::Line(int displayClass, std::uint8_t subtype, const LineGroups_t& groups) const
{
    LineStyle_t s;
    // The cases below change only what differs from this pen; class 12, for one, keeps it and adds
    // ticks.
    s.pen = defaultLine_;
    const auto pen = [&](PenStyle_t style, int width, unsigned d, unsigned n) { s.pen = Pen(style, width, d, n); };
    constexpr PenStyle_t solid = PenStyle_t::kSolid, dash = PenStyle_t::kDash, dot = PenStyle_t::kDot;
    switch (displayClass) {
    case 1: pen(solid, 3, 2, 2); break;
    case 2: pen(solid, 3, 4, 4); break;
    case 3: pen(solid, 2, 4, 4); break;
    case 4: pen(solid, 2, 0, 13); break;
    case 5: pen(solid, 1, 0, 13); break;
    case 6: case 7: pen(solid, 1, 15, 15); break;
    case 8: pen(solid, 3, 15, 15); break;
    case 9: pen(dash, 1, 15, 15); break;
    case 10: pen(solid, 3, 16, 13); break;
    case 12: s.ticks = 3; break;
    case 14: pen(dot, 1, 15, 15); break;
    case 15: case 19: pen(solid, 1, 10, 3); break;
    case 17: pen(dash, 1, 0, 1); break;
    case 18: pen(solid, 2, 15, 15); break;
    // Classes 20 to 22 depend on the groups present. With group1 alone they are 1, 2 and 3 wide
    // and all labelled; with group2 alone they are 1, 1 and 2 wide and class 22 alone is labelled.
    case 20:
        pen(solid, 1, 18, 17);
        if (groups.group2 || groups.group3) s.labelled = false;
        break;
    case 21:
        if (groups.group1) {
            pen(solid, 2, 18, 17);
        } else {
            pen(solid, 1, 18, 17);
            s.labelled = false;
        }
        break;
    case 22:
        if (groups.group1) pen(solid, 3, 18, 17);
        else if (groups.group2) pen(solid, 2, 18, 17);
        else pen(solid, 1, 18, 17);
        break;
    case 23: case 24: case 25: pen(solid, 1, 19, 34); break;
    case 26: pen(dash, 1, 10, 8); break;
    case 30: pen(solid, 1, 4, 4); break;
    case 31:
        switch (subtype) {
        case 1: pen(solid, 1, 15, 15); break;
        case 4: pen(dot, 1, 0, 15); break;
        case 8: pen(solid, 1, 38, 38); break;
        case 9: pen(solid, 2, 0, 1); break;
        // An unlisted subtype gets entry 15 by night, a darker grey than entry 13 of the default
        // pen, which the unlisted subtypes of class 36 keep.
        default: pen(solid, 1, 0, 15); break;
        }
        break;
    case 32: pen(solid, 1, 34, 34); break;
    case 33: case 35: pen(solid, 1, 0, 15); break;
    case 34: pen(solid, 1, 5, 5); break;
    case 36:
        switch (subtype) {
        case 1: pen(dash, 1, 0, 19); break;
        case 3: pen(solid, 1, 3, 3); break;
        case 4: pen(solid, 1, 5, 5); break;
        case 5: pen(solid, 1, 17, 17); break;
        case 6: pen(solid, 1, 0, 1); break;
        case 7: pen(solid, 1, 6, 6); break;
        default: break;
        }
        break;
    default: break;  // 11, 13, 16, 27 to 29, 37 and the rest: the default line pen
    }
    return s;
}

namespace {

// Holds the one set of styles in force. The scheme is optional so that "none applied yet" differs
// from scheme 0.
struct StylesHolder_t {
    std::optional<int> applied;
    std::unique_ptr<MapStyles_t> styles;
    unsigned builds = 0;
};

StylesHolder_t& StylesHolder()
{
    static StylesHolder_t holder;
    return holder;
}

} // namespace

const MapStyles_t& ApplySchemeStyles(int scheme)
{
    StylesHolder_t& h = StylesHolder();
    // Windows that apply the scheme already in force share the existing objects, and the build
    // count stays as it is.
    if (h.applied && *h.applied == scheme && h.styles) return *h.styles;
    // Replacing the pointer destroys the former styles, so a reference obtained before a scheme
    // change must not be used after it. If the constructor throws, the former styles and their
    // scheme both stay in force.
    h.styles = std::make_unique<MapStyles_t>(scheme);
    h.applied = scheme;
    ++h.builds;
    return *h.styles;
}

unsigned StyleBuildCount() noexcept { return StylesHolder().builds; }

const MapStyles_t& CurrentStyles()
{
    StylesHolder_t& h = StylesHolder();
    // A caller that comes before any scheme was applied gets the day styles; this counts as a
    // build, and a later request for scheme 0 reuses them.
    if (!h.styles) return ApplySchemeStyles(0);
    return *h.styles;
}

} // namespace map
