// MAP_MarineIcon.cpp - marine pictures in the feature's colours.

#include "map/MAP_MarineIcon.h"

#include "glo/GLO_Exception.h"

#include <algorithm>

namespace map {

namespace {

// Works out the colours of marine point symbols and paints them into a copy of the symbol's
// picture. MarineRecolourFor turns a point's type and auxiliary bytes into a recipe, a template
// image plus placeholder and colour pairs, or returns empty for other points; RecolourMarineImage
// then applies that recipe pixel by pixel. Tables and recipes hold red in the low byte while the
// pixels hold blue there, so colours are converted on reading and again on writing.
constexpr std::uint32_t kMarW = 0xFFFFFF, kMarK = 0, kMarR = 0xFF, kMarG = 0xFF00, kMarY = 0xFFFF, kMarB = 0xFF0000,
                        kMarO = 0x4080FF, kMarM = kMarineMagenta, kMarViolet = 0xC04080, kMarAmber = 0x4090C0;

struct MarineBody_t {
    // In order, the colours for placeholders 0x00FFFF, 0xFFFF00, 0x0000FF and 0x00FF00.
    std::uint32_t c[4];
};

// Body colours by object colour code 0 to 36 (code 0 and 26 are white, black for symbol 83).
const MarineBody_t kMarineBodies[37] = {
    {{kMarW, kMarW, kMarW, kMarW}}, {{kMarR, kMarR, kMarR, kMarR}}, {{kMarG, kMarG, kMarG, kMarG}},
    {{kMarY, kMarY, kMarY, kMarY}}, {{kMarW, kMarW, kMarW, kMarW}}, {{kMarK, kMarK, kMarK, kMarK}},
    {{kMarK, kMarK, kMarY, kMarY}}, {{kMarW, kMarW, kMarR, kMarR}}, {{kMarK, kMarK, kMarR, kMarR}},
    {{kMarW, kMarW, kMarG, kMarG}}, {{kMarR, kMarR, kMarY, kMarY}}, {{kMarR, kMarR, kMarG, kMarG}},
    {{kMarO, kMarO, kMarO, kMarO}}, {{kMarK, kMarY, kMarY, kMarK}}, {{kMarY, kMarY, kMarK, kMarK}},
    {{kMarY, kMarK, kMarK, kMarY}}, {{kMarR, kMarR, kMarW, kMarW}}, {{kMarG, kMarR, kMarR, kMarG}},
    {{kMarR, kMarG, kMarG, kMarR}}, {{kMarK, kMarR, kMarR, kMarK}}, {{kMarY, kMarR, kMarR, kMarY}},
    {{kMarG, kMarG, kMarR, kMarR}}, {{kMarK, kMarK, kMarW, kMarW}}, {{kMarW, kMarW, kMarO, kMarO}},
    {{kMarO, kMarO, kMarW, kMarW}}, {{kMarG, kMarG, kMarW, kMarW}}, {{kMarW, kMarW, kMarW, kMarW}},
    {{kMarO, kMarO, kMarK, kMarK}}, {{kMarB, kMarB, kMarB, kMarB}}, {{kMarB, kMarB, kMarW, kMarW}},
    {{kMarR, kMarY, kMarY, kMarR}}, {{kMarR, kMarO, kMarO, kMarW}}, {{kMarY, kMarY, kMarR, kMarR}},
    {{kMarW, kMarG, kMarG, kMarW}}, {{kMarR, kMarW, kMarW, kMarR}}, {{kMarG, kMarW, kMarW, kMarG}},
    {{kMarW, kMarW, kMarK, kMarK}},
};

// Light colours A and B by light colour code 0 to 8.
const std::uint32_t kMarineLights[9][2] = {
    {kMarM, kMarM}, {kMarR, kMarM}, {kMarG, kMarW}, {kMarW, kMarK}, {kMarB, kMarM},
    {kMarY, kMarK}, {kMarViolet, kMarW}, {kMarAmber, kMarM}, {kMarO, kMarK},
};

} // namespace

std::optional<MarineRecolour_t> MarineRecolourFor(const PointSymbolInput_t& p)
{
    if (p.type == 0x102 && p.auxKind == 8 && p.subtype != 23 && p.subtype != 24) {
        MarineRecolour_t r;
        r.map = MarineRecolour_t::kMapA;
        r.code1 = p.auxByte1;
        r.code2 = p.auxByte2;
        int symbol = SymbolImageFor(p.type, p.subtype);
        // The light code also picks the picture: with a light, symbols 85 and 86 share template
        // 83; without one, a symbol listed in kUnlit changes to its partner, such as 83 to 84.
        if (r.code2 != 0) {
            if (symbol == 85 || symbol == 86) symbol = 83;
        } else {
            static const std::pair<int, int> kUnlit[] = {{83, 84}, {88, 89}, {90, 91}, {93, 94},
                                                         {95, 96}, {98, 99}, {100, 101}};
            // The loop may run on after a match because no partner number is itself a first number
            // in the list.
            for (const auto& u : kUnlit)
                if (symbol == u.first) symbol = u.second;
        }
        r.templateImage = symbol;
        // A code beyond the table takes entry 0.
        MarineBody_t body = r.code1 < 37 ? kMarineBodies[r.code1] : kMarineBodies[0];
        // Tests the adjusted symbol, so a lit 85 counts as 83 here, while an unlit 83 has already
        // become 84 and keeps white.
        if ((r.code1 == 0 || r.code1 == 26) && symbol == 83) body = {{kMarK, kMarK, kMarK, kMarK}};
        const auto& light = r.code2 < 9 ? kMarineLights[r.code2] : kMarineLights[0];
        // Object colour 6, for instance, turns the first two placeholders black and the next two
        // yellow.
        r.replace = {{0x00FFFF, body.c[0]}, {0xFFFF00, body.c[1]}, {0x0000FF, body.c[2]},
                     {0x00FF00, body.c[3]}, {0x80FFFF, light[0]}, {0xFF0000, light[1]}};
        return r;
    }
    const bool kind9 = p.auxKind == 9 && p.subtype != 3 && p.subtype != 6 && p.subtype != 9 && p.subtype != 11 &&
                       p.subtype != 12 && p.subtype != 14;
    if (p.type == 0x104 && (p.subtype == 10 || kind9)) {
        MarineRecolour_t r;
        r.map = MarineRecolour_t::kMapB;
        r.templateImage = SymbolImageFor(p.type, p.subtype);
        // Subtype 10 can get here with another auxiliary kind; its byte is then ignored and code 0
        // gives the default colours.
        r.code1 = p.auxKind == 9 ? p.auxByte2 : 0;
        std::uint32_t c1 = kMarK, c2 = kMarM, c3 = kMarM;
        // Code 2 makes image 133 wholly magenta, the transparent colour, and gives other images
        // black, magenta, black. Code 5 gives black, black, magenta.
        if (r.code1 == 2) {
            if (r.templateImage == 133) c1 = c2 = c3 = kMarM;
            else c3 = kMarK;
        } else if (r.code1 == 5) {
            c2 = kMarK;
        }
        r.replace = {{0xFF0000, c1}, {0x00FF00, c2}, {0x0000FF, c3}};
        return r;
    }
    return std::nullopt;
}

void RecolourMarineImage(const std::uint32_t* strip, int stripWidth, int stripHeight, int x0, int width, int height,
                         const MarineRecolour_t& recolour, std::uint32_t* out)
{
    // Checked before a pixel is touched; the sum is made in 64 bits so that a large x0 cannot
    // overflow and slip past the limit.
    glo::Assert(strip && out && width > 0 && height > 0 && x0 >= 0 && height <= stripHeight &&
                    std::int64_t(x0) + width <= stripWidth,
                "GDI_DibSection", 235);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Dropping the fourth byte lets the comparison see the colour alone and makes
            // unreplaced pixels end in 0 as well.
            const std::uint32_t pixel = strip[std::size_t(y) * stripWidth + x0 + x] & 0xFFFFFFu;
            const std::uint32_t colour = MarineColourOf(pixel);
            std::uint32_t result = pixel;
            for (const auto& r : recolour.replace)
                if (colour == r.first) {
                    // The search uses the template's colour and stops at the first match, so a new
                    // colour that equals another placeholder is not replaced again. Green,
                    // 0x00FF00, is both.
                    result = MarinePixelOf(r.second);
                    break;
                }
            // Rows in out are packed at the image's own width, not the strip's, so out needs width
            // x height elements.
            out[std::size_t(y) * width + x] = result;
        }
    }
}

} // namespace map
