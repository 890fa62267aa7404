// BIO_ScreenModels.cpp - the units' screen models and palettes.

#include "transfertool/bio/BIO_Screen.h"

#include <initializer_list>

namespace bio {
namespace {

// Holds the table that maps a unit's product id to its screen model, and the colour tables the
// models point to. Palette turns 0xRRGGBB values into the blue, green, red, 0 order of Rgbq_t, so
// 0x800000 becomes {0, 0, 0x80, 0}. ScreenModels expands the product groups into a map on its
// first call and returns that same map afterwards. The map is const, but its palette pointers lead
// to writable tables that all units of a group share.
std::vector<Rgbq_t> Palette(std::initializer_list<std::uint32_t> colours)
{
    std::vector<Rgbq_t> out;
    for (const std::uint32_t c : colours)
        out.push_back({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16), 0});
    return out;
}

// An entry's position is the pixel value it colours, so the order matters: here 0 is white and 1
// is black.
std::vector<Rgbq_t> g_mono = Palette({0xFFFFFF, 0x000000});
std::vector<Rgbq_t> g_grey4 = Palette({0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000});
std::vector<Rgbq_t> g_colour16a = Palette({0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF});
std::vector<Rgbq_t> g_colour16b = Palette({0x808080, 0x000000, 0x000080, 0x0000FF, 0x008000, 0x00FF00, 0x008080, 0x00FFFF,
                                           0x800000, 0xFF0000, 0x8080FF, 0x80FF80, 0xFF8000, 0xFFFF00, 0xC0C0C0, 0xFFFFFF});
// Filled by the colour packets of the units that send their own; kept for the program's run.
std::vector<Rgbq_t> g_unit16(16, Rgbq_t{0, 0, 0, 0});
std::vector<Rgbq_t> g_unit256(256, Rgbq_t{0, 0, 0, 0});

struct Group_t {
    std::uint32_t widthCode;
    std::uint8_t bpp;
    // Needs 2^bpp entries, as the groups below have: 2 for 1 bit, 4 for 2, 16 for 4 and 256 for 8.
    std::vector<Rgbq_t>* palette;
    std::uint32_t fixUp;
    std::initializer_list<std::uint16_t> products;
};

} // namespace

const std::map<std::uint16_t, ScreenModel_t>& ScreenModels()
{
    static const std::map<std::uint16_t, ScreenModel_t> models = [] {
        const Group_t groups[] = {
            {0, 1, &g_mono, 0, {95}},
            {0, 1, &g_mono, 4, {59, 61, 62, 73, 77, 84, 85, 87, 96, 97, 103, 104, 105, 106, 107, 108, 109, 112, 138, 139, 140}},
            {0, 2, &g_grey4, 0, {48, 49, 67, 71, 72, 78, 89, 90, 119, 121, 122, 129, 132, 135, 137, 146}},
            {0, 4, &g_colour16b, 0, {118, 133}},
            {1, 2, &g_grey4, 0, {101}},
            {1, 2, &g_grey4, 1, {113}},
            {2, 4, &g_colour16a, 0, {111, 114, 123, 126, 127, 128, 130, 141, 142, 143, 148, 149, 150, 153, 154, 155, 156, 157,
                                     159, 160, 165, 168, 169, 171, 173, 175, 177, 179, 185, 186, 194, 195, 196, 197, 209, 247,
                                     248, 255, 256}},
            {2, 4, &g_colour16a, 5, {282, 283}},
            {3, 4, &g_unit16, 0, {136, 145, 151}},
            {3, 4, &g_unit16, 2, {158}},
            {3, 4, &g_unit16, 3, {166, 213}},
            {3, 8, &g_unit256, 0, {144, 170, 208, 210, 231, 265, 280, 291}},
        };
        std::map<std::uint16_t, ScreenModel_t> table;
        // emplace keeps the entry that is already there, so an id repeated in a later group would
        // be ignored without an error.
        for (const Group_t& g : groups)
            for (const std::uint16_t id : g.products) table.emplace(id, ScreenModel_t{g.widthCode, g.bpp, g.palette, g.fixUp});
        return table;
    }();
    return models;
}

} // namespace bio
