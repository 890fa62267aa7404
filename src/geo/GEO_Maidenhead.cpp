/*
 * Converts positions to six-character locators and back. Format moves the position to the datum
 * and lets Locator split each axis into three characters; Parse checks the characters one by one,
 * rebuilds the degrees and returns to WGS 84.
 */
#include "geo/GEO_Maidenhead.h"

#include "geo/GEO_Constants.h"
#include "geo/GEO_Datum.h"

#include <cmath>

namespace geo {

namespace {

// The default argument is evaluated at the call, so the exception carries the line of the failed
// check.
[[noreturn]] void MaidenheadFail(std::uint32_t id, unsigned line = __builtin_LINE())
{
    throw glo::InvalidInput_t(id, "GEO_Maidenhead", line);
}

bool InRange(char c, char first, char last) { return c >= first && c <= last; }

// The field, square and subsquare characters of one axis: value in fields (0 to 18).
void Axis(double fields, char& field, char& square, char& subsquare)
{
    // The north pole (and nothing else) reaches 18: it belongs to the top row of field R, so the
    // locator stays one the reader accepts.
    if (!(fields < 18.0)) fields = std::nextafter(18.0, 0.0);
    // Negative input is held at the lowest cell, since the characters below are computed by adding
    // to 'A' and '0'.
    if (!(fields >= 0.0)) fields = 0.0;
    const int f = static_cast<int>(fields);
    const double squares = (fields - f) * 10;
    const int s = static_cast<int>(squares);
    const int sub = static_cast<int>((squares - s) * 24);
    field = static_cast<char>('A' + f);
    square = static_cast<char>('0' + s);
    subsquare = static_cast<char>('A' + sub);
}

} // namespace

// Longitude 8.535 gives 9.42675 fields, hence J, 4, G; latitude 47.38 gives 13.738, hence N, 7, J:
// "JN47GJ".
std::string Maidenhead_t::Locator(double latitude, double longitude)
{
    std::string text(6, ' ');
    Axis(longitude / 20 + 9, text[0], text[2], text[4]);
    Axis(latitude / 10 + 9, text[1], text[3], text[5]);
    return text;
}

PositionText_t Maidenhead_t::Format(const Position_t& position, const Datum_t& datum) const
{
    RadianPosition_t p(position);
    datum.FromWgs84(p);
    return PositionText_t(Locator(p.latitude * kRadiansToDegrees, p.longitude * kRadiansToDegrees), p.elevation);
}

Position_t Maidenhead_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    const std::string& t = text.text;
    // Must come first, as the checks below index six characters.
    if (t.size() < 6) MaidenheadFail(5291);
    if (!InRange(t[0], 'A', 'R')) MaidenheadFail(5292);
    if (!InRange(t[1], 'A', 'R')) MaidenheadFail(5293);
    if (!InRange(t[2], '0', '9')) MaidenheadFail(5294);
    if (!InRange(t[3], '0', '9')) MaidenheadFail(5295);
    if (!InRange(t[4], 'A', 'X')) MaidenheadFail(5296);
    if (!InRange(t[5], 'A', 'X')) MaidenheadFail(5297);
    // The last term is half a subsquare, so "JN47GJ" reads as 47.3958, not the 47.38 it may have
    // come from.
    const double latitude = 10.0 * (t[1] - 'A') - 90 + (t[3] - '0') + (t[5] - 'A') / 24.0 + 1 / 48.0;
    const double longitude = 20.0 * (t[0] - 'A') - 180 + 2.0 * (t[2] - '0') + (t[4] - 'A') / 12.0 + 1 / 24.0;
    RadianPosition_t p(latitude / kRadiansToDegrees, longitude / kRadiansToDegrees, text.altitude);
    datum.ToWgs84(p);
    try {
        return Position_t::FromRadians(p);
    } catch (const glo::OutOfRange_t&) {
        // Turns a position that the datum shift pushed out of range into the same kind of error as
        // bad text.
        MaidenheadFail(5264);
    }
}

} // namespace geo
