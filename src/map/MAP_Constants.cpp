// MAP_Constants.cpp - colour tables, unit conversion and the arrow shape.

#include "map/MAP_Constants.h"

#include "glo/GLO_Exception.h"

#include <cmath>

namespace map {

// GetColor does not read this; its caller passes the scheme as an argument.
int CurrentColorScheme = 0;

namespace {

constexpr unsigned kDayEntries[16] = {33, 34, 35, 36, 37, 38, 39, 40, 0, 41, 42, 43, 44, 45, 46, 1};
// Differs from the day table at two indices: 5 maps to 45 instead of 38, sharing that entry with
// index 13, and 8 maps to 50 instead of 0.
constexpr unsigned kNightEntries[16] = {33, 34, 35, 36, 37, 45, 39, 40, 50, 41, 42, 43, 44, 45, 46, 1};

int ArrowRound(double v)
{
    // Halves round away from zero, so opposite offsets stay symmetric: 2.5 gives 3 and -2.5 gives
    // -3.
    return static_cast<int>(std::round(v));
}

} // namespace

Colour_t GetColor(unsigned index, int scheme)
{
    if (scheme == 0) {
        glo::Assert(index < 16, "MAP_Color", 267);
        return PaletteIndex(kDayEntries[index]);
    }
    glo::Assert(index < 16, "MAP_Color", 272);
    return PaletteIndex(kNightEntries[index]);
}

double MdbUnitsToMetres(double value, int unit)
{
    switch (unit) {
    case 0: return value * 0.3048;
    case 1: return value * 0.030480000000000004;
    case 2: return value;
    case 3: return value * 0.1;
    case 4: return value * 1.8288000000000002;
    default: throw glo::Assert_t("MAP_MdbUnitsConverter", 46);
    }
}

ArrowShape_t ComputeArrowShape(IntPoint_t clientTopLeft, int xOffset, int yOffset, unsigned length, unsigned width,
                               double directionDegrees)
{
    const double r = directionDegrees / 57.29577951308239;
    const double s = std::sin(r);
    const double c = std::cos(r);
    // The shifts drop the remainder before the conversion to double: a length of 41 gives 20 and
    // 10.
    const double half = length >> 1;
    const double quarter = length >> 2;
    const double h = width >> 1;
    ArrowShape_t a;
    a.origin = {clientTopLeft.x + xOffset, clientTopLeft.y + yOffset};
    a.tip = {a.origin.x + ArrowRound(half * s), a.origin.y + ArrowRound(-half * c)};
    a.tail = {a.origin.x + ArrowRound(-quarter * s), a.origin.y + ArrowRound(quarter * c)};
    // Screen y grows downwards, so direction 0 points up. With length 40 and width 20 the tip is
    // then 20 above the origin, the tail 10 below, and the sides 17 below and 10 to either side,
    // which leaves the tail as a notch between them.
    const IntPoint_t base{a.origin.x - ArrowRound((half - 3) * s), a.origin.y - ArrowRound(-(half - 3) * c)};
    a.firstSide = {base.x + ArrowRound(h * c), base.y + ArrowRound(h * s)};
    a.secondSide = {base.x - ArrowRound(h * c), base.y - ArrowRound(h * s)};
    a.labelCentre = {a.origin.x - ArrowRound(length * s * 0.1), a.origin.y - ArrowRound(-(length * c) * 0.1)};
    return a;
}

const glo::TwoWayLookupTable_t<int, std::string>& DisplayModeNames()
{
    // The string ids of the levels, least detail first.
    static const std::uint32_t kNames[] = {6168, 6169, 6170, 6171, 6172, 6186, 6187};
    static_assert(sizeof kNames / sizeof kNames[0] == kMostDetail - kLeastDetail + 1, "one name a level");
    // The strings are loaded once, on the first call, and kept for the rest of the run.
    static const glo::TwoWayLookupTable_t<int, std::string> table = [] {
        glo::TwoWayLookupTable_t<int, std::string> names;
        for (int offset = kLeastDetail; offset <= kMostDetail; ++offset)
            names.Add(offset, glo::LoadString(kNames[offset - kLeastDetail]));
        return names;
    }();
    return table;
}

int ArrowLabelFontHeight(unsigned length)
{
    // A length of 41 gives 102.5 and so 102.
    return static_cast<int>(2.5 * length);
}

} // namespace map
