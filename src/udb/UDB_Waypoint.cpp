/*
 * Compares waypoints, moves them to and from a versioned binary stream and picks symbols for map
 * features. Write and Read handle the fields in the same order, and the stream's data version
 * decides which of the later fields take part. On the way out, colours and symbols that an older
 * version does not know become defaults; on the way in, values are range-checked and a failed
 * stream leaves the waypoint untouched.
 */
#include "udb/UDB_Waypoint.h"

#include "udb/UDB_Name.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace udb {

namespace {

// Two unset values are equal, a set and an unset one differ, and set values are compared exactly,
// without a tolerance.
bool SameOptional(const glo::Optional_t<double>& a, const glo::Optional_t<double>& b)
{
    if (a.IsSet() != b.IsSet()) return false;
    return !a.IsSet() || a.Get() == b.Get();
}

bool SamePosition(const geo::Position_t& a, const geo::Position_t& b)
{
    return a.GetLatitude() == b.GetLatitude() && a.GetLongitude() == b.GetLongitude() &&
           SameOptional(a.GetElevation(), b.GetElevation());
}

// Two limits apply in turn: at version 105 symbol 140 and above become the default, while at 107
// only custom symbols do.
Symbol_t SymbolForVersion(Symbol_t symbol, std::uint16_t dataVersion)
{
    if (dataVersion < 106 && symbol >= 140) return kDefaultSymbol;
    if (dataVersion < 108 && symbol >= kFirstCustomSymbol) return kDefaultSymbol;
    return symbol;
}

void ReadSymbol(basic_istream& in, Symbol_t& symbol)
{
    if (!in.good()) return;
    std::int32_t read = 0;
    bin::ReadLE(in, read);
    if (!in.good()) return;
    if (!IsValidSymbol(read)) {
        // Marks the stream as failed, so that the final test in Waypoint_t::Read rejects the whole
        // record and not just the symbol.
        in.setstate(std::ios_base::failbit);
        return;
    }
    symbol = read;
}

// Wraps modulo 2^32 before the cast, because converting an out-of-range double to an unsigned
// integer is undefined. 2.5 gives 3, -1 gives 4294967295, 4294967297 gives 1, and NaN or an
// infinity gives 0.
std::uint32_t RoundEte(double ete)
{
    const double rounded = std::round(ete);  // halves away from zero
    if (!std::isfinite(rounded)) return 0;
    const double wrapped = std::fmod(rounded, 4294967296.0);
    const double positive = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
    return static_cast<std::uint32_t>(positive);
}

// Pairs of feature code and symbol. Rows must stay in ascending order of code, since
// SymbolForFeatureClass searches them by halving; a row out of order could hide itself or others.
constexpr std::pair<std::uint32_t, Symbol_t> kFeatureCodeSymbols[] = {
    {2, 0},    {3, 38},   {4, 43},   {5, 46},   {6, 13},   {7, 58},   {8, 107},  {9, 73},   {10, 76},  {11, 75},
    {12, 6},   {13, 90},  {14, 8},   {15, 11},  {16, 59},  {17, 79},  {18, 80},  {19, 81},  {20, 83},  {21, 85},
    {22, 87},  {23, 88},  {25, 47},  {27, 37},  {28, 51},  {29, 53},  {30, 41},  {31, 7},   {32, 68},  {33, 39},
    {34, 45},  {35, 42},  {36, 48},  {37, 40},  {38, 49},  {39, 19},  {40, 50},  {41, 9},   {42, 36},  {43, 36},
    {55, 32},  {56, 28},  {57, 24},  {58, 21},  {59, 27},  {60, 31},  {61, 23},  {62, 25},  {63, 44},  {64, 63},
    {74, 91},  {75, 92},  {81, 108}, {82, 0},   {113, 44}, {137, 62}, {143, 106}, {146, 74}, {147, 78}, {150, 154},
};

} // namespace

// Both ends of both ranges count as valid. ReadSymbol and the stored symbol preference rely on
// this test, so widening it changes what streams and settings may contain.
bool IsValidSymbol(Symbol_t symbol)
{
    return (symbol >= 0 && symbol <= kLastBuiltInSymbol) || (symbol >= kFirstCustomSymbol && symbol <= kLastCustomSymbol);
}

void ReadColorCode(basic_istream& in, Color_t& color)
{
    ReadEnum(in, color, 0, kLastColor);
}

// Before version 106 the highest colour code has no counterpart and is written as 0; other codes
// pass unchanged.
Color_t ColorForVersion(Color_t color, std::uint16_t dataVersion)
{
    return dataVersion < 106 && color == kLastColor ? 0 : color;
}

// Trailing blanks are cut from the comment, as in SetText, so both routes store the same text; the
// other strings are taken as given.
Waypoint_t::Waypoint_t(const geo::Position_t& position_, const std::string& comment_,
                       const glo::Optional_t<double>& proximity_, DisplayMode_t displayMode_, Color_t color_,
                       Symbol_t symbol_, const std::string& city_, const std::string& state_,
                       const std::string& facility_, std::uint8_t refHigh_, const glo::Optional_t<double>& depth_,
                       const std::string& address_, const std::string& crossRoad_, double ete_,
                       const std::string& link_)
    : position(position_), comment(TrimTrailingBlanks(comment_)), proximity(proximity_), displayMode(displayMode_),
      color(color_), symbol(symbol_), city(city_), state(state_), facility(facility_), refHigh(refHigh_),
      depth(depth_), address(address_), crossRoad(crossRoad_), ete(ete_), link(link_)
{
}

Waypoint_t::Waypoint_t(const geo::Position_t& position_, double ete_, const std::string& roadName_,
                       const glo::Optional_t<std::uint8_t>& maneuver_, std::int32_t linkId_)
    : position(position_), ete(ete_), roadName(roadName_), maneuver(maneuver_), linkId(linkId_)
{
}

void Waypoint_t::SetText(const std::string& text)
{
    comment = TrimTrailingBlanks(text);
}

// Waypoints that differ only in ete, roadName, maneuver, linkId or time compare as equal. A new
// field takes no part until it is added here.
bool Waypoint_t::operator==(const Waypoint_t& o) const
{
    return SamePosition(position, o.position) && comment == o.comment && SameOptional(proximity, o.proximity) &&
           displayMode == o.displayMode && color == o.color && symbol == o.symbol && city == o.city &&
           state == o.state && facility == o.facility && refHigh == o.refHigh && SameOptional(depth, o.depth) &&
           address == o.address && crossRoad == o.crossRoad && link == o.link && categories == o.categories &&
           SameOptional(temperature, o.temperature);
}

// The order of these calls is the stream format. Version changes to colour and symbol affect the
// written values, not the waypoint; maneuver and linkId are not written.
void Waypoint_t::Write(basic_ostream& out) const
{
    const std::uint16_t version = out.DataVersion();
    WritePosition(out, position);
    bin::WriteZString(out, comment);
    WriteOptionalDouble(out, proximity);
    bin::WriteLE(out, displayMode);
    bin::WriteLE(out, ColorForVersion(color, version));
    bin::WriteLE(out, SymbolForVersion(symbol, version));
    bin::WriteZString(out, city);
    bin::WriteZString(out, state);
    bin::WriteZString(out, facility);
    bin::WriteLE(out, refHigh);
    WriteOptionalDouble(out, depth);
    bin::WriteZString(out, address);
    bin::WriteZString(out, crossRoad);
    bin::WriteU32(out, RoundEte(ete));
    bin::WriteZString(out, roadName);
    // The fields below belong to version 106 and later, and Read skips them under the same
    // condition.
    if (version < 106) return;
    bin::WriteZString(out, link);
    bin::WriteU16(out, static_cast<std::uint16_t>(categories.to_ulong()));
    WriteOptionalDouble(out, temperature);
    WriteOptionalTime(out, time);
}

void Waypoint_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    // Fields are collected in a fresh waypoint and copied over at the end, so an error halfway
    // leaves this one whole. After a success, fields that the stream lacks hold their initial
    // values, not the old ones.
    Waypoint_t w;
    ReadPosition(in, w.position);
    bin::ReadZString(in, w.comment);
    ReadOptionalDouble(in, w.proximity);
    ReadEnum(in, w.displayMode, 0, kLastDisplayMode);
    ReadColorCode(in, w.color);
    ReadSymbol(in, w.symbol);
    bin::ReadZString(in, w.city);
    bin::ReadZString(in, w.state);
    bin::ReadZString(in, w.facility);
    bin::ReadLE(in, w.refHigh);
    ReadOptionalDouble(in, w.depth);
    bin::ReadZString(in, w.address);
    bin::ReadZString(in, w.crossRoad);
    if (in.DataVersion() >= 102) {
        std::uint32_t ete = 0;
        bin::ReadU32(in, ete);
        // Fractions were rounded away when writing: 2.6 comes back as 3.
        w.ete = static_cast<double>(ete);
        bin::ReadZString(in, w.roadName);
    }
    if (in.DataVersion() >= 106) {
        bin::ReadZString(in, w.link);
        std::uint16_t flags = 0;
        bin::ReadU16(in, flags);
        w.categories = std::bitset<16>(flags);
        ReadOptionalDouble(in, w.temperature);
        ReadOptionalTime(in, w.time);
    }
    if (in.good()) *this = w;
}

// The class wins over the code: class 7 with code 2 gives 70. For other classes the code decides:
// 25 gives 47, while 24 has no row, so the search stops at row 25 and the default is returned.
Symbol_t SymbolForFeatureClass(std::int32_t featureClass, std::uint32_t featureCode)
{
    if (featureClass >= 1 && featureClass <= 5) return 71;
    if (featureClass >= 6 && featureClass <= 8) return 70;
    if (featureClass >= 9 && featureClass <= 13) return 69;
    const auto* end = std::end(kFeatureCodeSymbols);
    const auto* found = std::lower_bound(std::begin(kFeatureCodeSymbols), end, featureCode,
                                         [](const auto& row, std::uint32_t code) { return row.first < code; });
    // The test against end comes first, because a code above the last row, such as 151, leaves
    // nothing to dereference.
    return found != end && found->first == featureCode ? found->second : kDefaultSymbol;
}

} // namespace udb
