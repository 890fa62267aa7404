// Point symbols and recoloured marine pictures: the symbol table, the category pictures, the
// marine override, and the placeholder recolouring on a tiny strip.

#include "map/MAP_MarineIcon.h"
#include "map/MAP_PointSymbol.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

namespace {

using map::PointSymbolInput_t;

TEST(MapPointSymbol, TableRowsDefaultsAndSharedPairLists)
{
    EXPECT_EQ(map::SymbolTableTypeCount(), 76u);
    struct Case_t {
        std::uint16_t type;
        std::uint8_t subtype;
        int image;
    };
    const Case_t cases[] = {
        {0x14, 0, 0},    {0x14, 9, 0},     {0x43, 200, 2},  {0x2A, 1, 15},   {0x10B, 0, 15},  {0x12, 0, 135},
        {0x16, 1, 41},   {0x1B, 22, 62},   {0x16, 23, 47},  {0x16, 0, 47},   {0x1C, 4, 72},   {0x1C, 11, 69},
        {0x2B, 3, 3},    {0x10C, 2, 16},   {0x2C, 8, 145},  {0x10D, 4, 144}, {0x2F, 22, 137}, {0x110, 13, 76},
        {0x102, 3, 88},  {0x102, 16, 83},  {0x102, 24, 97}, {0x102, 25, 88}, {0x103, 1, 0},   {0x104, 14, 136},
        {0x107, 9, 82},  {0x109, 3, 78},   {0x109, 1, 1},   {0x59, 4, 81},   {0x59, 3, 8},    {0x66, 22, 143},
        {0x999, 0, 1},   {0x0, 0, 1},      {0x110, 255, 76},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(map::SymbolImageFor(c.type, c.subtype), c.image)
            << std::hex << "type 0x" << c.type << std::dec << " subtype " << int(c.subtype);
}

TEST(MapPointSymbol, CategoryPicturesAndTheMarineOverride)
{
    PointSymbolInput_t p;
    p.type = 0x101;
    EXPECT_EQ(map::FeatureIconFor(p), 114);
    p.extendedKind = 7;
    const int expected[] = {1, 115, 116, 117, 118, 119, 138, 139, 140, 1, 1};
    for (int c = 0; c <= 10; ++c) {
        p.category = std::uint8_t(c);
        EXPECT_EQ(map::FeatureIconFor(p), expected[c]) << "category " << c;
    }
    p.flag = true;
    p.category = 1;
    EXPECT_EQ(map::FeatureIconFor(p), 117);
    // The image list's own picture wins; a source without one leaves the table's.
    EXPECT_EQ(map::FeatureIconFor(p, [](const PointSymbolInput_t&) { return std::optional<int>(300); }), 300);
    EXPECT_EQ(map::FeatureIconFor(p, [](const PointSymbolInput_t&) { return std::optional<int>(); }), 117);

    map::PointSymbol_t s;
    PointSymbolInput_t fuel;
    fuel.type = 0x2F;
    fuel.subtype = 1;
    s.Place(fuel, {100, 50}, 16, 15);
    EXPECT_EQ(s.x, 92);
    EXPECT_EQ(s.y, 43);
    EXPECT_EQ(s.image, 14);
}

PointSymbolInput_t SymbolBuoy(std::uint8_t subtype, std::uint8_t body, std::uint8_t light)
{
    PointSymbolInput_t p;
    p.type = 0x102;
    p.subtype = subtype;
    p.auxKind = 8;
    p.auxByte1 = body;
    p.auxByte2 = light;
    return p;
}

std::uint32_t SymbolReplacementOf(const map::MarineRecolour_t& r, std::uint32_t placeholder)
{
    for (const auto& x : r.replace)
        if (x.first == placeholder) return x.second;
    return 0xDEADBEEF;
}

TEST(MapMarineIcon, WhichPointsQualifyAndTheirKeys)
{
    // Symbol 85 (subtype 19), red body, green light: drawn from template 83.
    const auto lit = map::MarineRecolourFor(SymbolBuoy(19, 1, 2));
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->map, map::MarineRecolour_t::kMapA);
    EXPECT_EQ(lit->templateImage, 83);
    EXPECT_EQ(SymbolReplacementOf(*lit, 0x00FFFF), 0xFFu);     // body 1 red
    EXPECT_EQ(SymbolReplacementOf(*lit, 0x80FFFF), 0xFF00u);   // light A green
    EXPECT_EQ(SymbolReplacementOf(*lit, 0xFF0000), 0xFFFFFFu); // light B white
    // The same point unlit keeps 85, its light placeholders transparent.
    const auto unlit = map::MarineRecolourFor(SymbolBuoy(19, 1, 0));
    ASSERT_TRUE(unlit);
    EXPECT_EQ(unlit->templateImage, 85);
    EXPECT_EQ(SymbolReplacementOf(*unlit, 0x80FFFF), map::kMarineMagenta);
    EXPECT_EQ(SymbolReplacementOf(*unlit, 0xFF0000), map::kMarineMagenta);
    // Unlit 88 becomes the unlit picture 89; white codes turn black on symbol 83.
    EXPECT_EQ(map::MarineRecolourFor(SymbolBuoy(0, 3, 0))->templateImage, 89);
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(SymbolBuoy(6, 0, 1)), 0x00FFFF), 0u);
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(SymbolBuoy(6, 26, 1)), 0x0000FF), 0u);
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(SymbolBuoy(0, 26, 1)), 0x0000FF), 0xFFFFFFu);
    // Codes beyond the tables: white body, no lights.
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(SymbolBuoy(0, 200, 200)), 0x00FF00), 0xFFFFFFu);
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(SymbolBuoy(0, 200, 200)), 0x80FFFF), map::kMarineMagenta);
    // Different colours, different keys; the same, the same key.
    EXPECT_NE(lit->Key(), map::MarineRecolourFor(SymbolBuoy(19, 2, 2))->Key());
    EXPECT_EQ(lit->Key(), map::MarineRecolourFor(SymbolBuoy(21, 1, 2))->Key());  // 83 directly
    // Not recoloured: subtypes 23 and 24, another auxiliary kind, another type.
    EXPECT_FALSE(map::MarineRecolourFor(SymbolBuoy(23, 1, 2)));
    EXPECT_FALSE(map::MarineRecolourFor(SymbolBuoy(24, 1, 2)));
    PointSymbolInput_t other = SymbolBuoy(19, 1, 2);
    other.auxKind = 9;
    EXPECT_FALSE(map::MarineRecolourFor(other));

    // Type 0x104: subtype 10 always, kind 9 unless one of the excluded subtypes.
    PointSymbolInput_t beacon;
    beacon.type = 0x104;
    beacon.subtype = 10;
    const auto b = map::MarineRecolourFor(beacon);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->map, map::MarineRecolour_t::kMapB);
    EXPECT_EQ(b->templateImage, 130);
    EXPECT_EQ(SymbolReplacementOf(*b, 0xFF0000), 0u);
    EXPECT_EQ(SymbolReplacementOf(*b, 0x00FF00), map::kMarineMagenta);
    beacon.subtype = 3;
    beacon.auxKind = 9;
    EXPECT_FALSE(map::MarineRecolourFor(beacon));
    beacon.subtype = 2;  // symbol 133
    beacon.auxByte2 = 2;
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(beacon), 0xFF0000), map::kMarineMagenta);
    beacon.subtype = 1;
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(beacon), 0x0000FF), 0u);
    beacon.auxByte2 = 5;
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(beacon), 0x00FF00), 0u);
    EXPECT_EQ(SymbolReplacementOf(*map::MarineRecolourFor(beacon), 0x0000FF), map::kMarineMagenta);
}

TEST(MapMarineIcon, RecolouringReplacesOnlyPlaceholders)
{
    // A strip of two 2 x 2 images; the second holds yellow, pale yellow, blue and a grey.
    using map::MarinePixelOf;
    const std::uint32_t strip[] = {
        0, 0, MarinePixelOf(0x00FFFF), MarinePixelOf(0x80FFFF) | 0xFF000000u,
        0, 0, MarinePixelOf(0xFF0000), MarinePixelOf(0x808080),
    };
    std::uint32_t out[4] = {};
    const auto r = map::MarineRecolourFor(SymbolBuoy(19, 1, 2));
    map::RecolourMarineImage(strip, 4, 2, 2, 2, 2, *r, out);
    EXPECT_EQ(out[0], MarinePixelOf(0xFF));      // yellow -> red body
    EXPECT_EQ(out[1], MarinePixelOf(0xFF00));    // pale yellow -> green light, fourth byte 0
    EXPECT_EQ(out[2], MarinePixelOf(0xFFFFFF));  // blue -> white
    EXPECT_EQ(out[3], MarinePixelOf(0x808080));  // kept
    EXPECT_EQ(out[2], 0x00FFFFFFu);
    EXPECT_EQ(MarinePixelOf(0x0000FF), 0x00FF0000u);  // red COLORREF is 0x00RR0000 in a section
    // An image outside the strip is an internal error, not a read past it.
    EXPECT_THROW(map::RecolourMarineImage(strip, 4, 2, 3, 2, 2, *r, out), glo::Assert_t);
}

} // namespace
