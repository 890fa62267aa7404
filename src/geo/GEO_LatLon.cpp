/*
 * Writes positions as latitude and longitude texts in three styles and reads them back with one
 * parser. Format moves the position from WGS84 to the datum and leaves the angle style to
 * FormatDegrees, whose versions share Hemispheres and differ in the writer they pass. Parse takes
 * two coordinates in either order, each led by its hemisphere letter, and accepts one to three
 * number fields whichever style is in use. Input errors leave as glo::InvalidInput_t with a
 * message id.
 */
#include "geo/GEO_LatLon.h"

#include "geo/GEO_Constants.h"
#include "geo/GEO_Datum.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace geo {

namespace {

enum : std::uint32_t {
    kLatitudeMissing = 5260,
    kLongitudeMissing = 5261,
    kTooManyFields = 5262,
    kLongitudeOutOfRange = 5263,
    kLatitudeOutOfRange = 5264,
    kNoNumber = 5265,
    kBadNumber = 5266,
    kNoHemisphere = 5285,
};

// The default argument is evaluated at the call, so the exception carries the line of the check
// that failed.
[[noreturn]] void Fail(std::uint32_t id, unsigned line = __builtin_LINE())
{
    throw glo::InvalidInput_t(id, "GEO_LatLon", line);
}

bool IsHemisphere(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }
// Plain comparisons do not depend on the locale and accept negative char values, which the
// <cctype> functions do not.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The classic locale guarantees a decimal point and no digit grouping. With another locale the
// texts could hold a comma, which ReadField refuses.
std::ostringstream ClassicStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

// Digits with at most one point anywhere; a lone point is no number.
double ReadField(const std::string& word)
{
    bool point = false;
    bool digit = false;
    // This loop also keeps out signs, "inf" and "nan", which from_chars would accept. The sign of
    // a coordinate can thus come from its hemisphere letter alone.
    for (char c : word) {
        if (c == '.') {
            if (point) Fail(kBadNumber);
            point = true;
        } else if (IsDigit(c)) {
            digit = true;
        } else {
            Fail(kBadNumber);
        }
    }
    if (!digit) Fail(kBadNumber);
    double value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    // Too many digits: a value no range admits.
    if (result.ec == std::errc::result_out_of_range) return HUGE_VAL;
    if (result.ec != std::errc() || result.ptr != word.data() + word.size()) Fail(kBadNumber);
    return value;
}

// The letter carries the sign and the writer sees the magnitude alone: 12.5 and -7.25 in decimal
// degrees become "N12.50000 W7.25000". Zero is written with S and W.
std::string Hemispheres(double latitude, double longitude, std::string (*write)(double))
{
    std::string text = latitude > 0 ? "N" : "S";
    text += write(std::fabs(latitude));
    text += longitude > 0 ? " E" : " W";
    text += write(std::fabs(longitude));
    return text;
}

std::string WriteDegrees(double magnitude)
{
    std::ostringstream out = ClassicStream();
    out << std::fixed << std::setprecision(5) << magnitude;
    return out.str();
}

} // namespace

PositionText_t LatLon_t::Format(const Position_t& position, const Datum_t& datum) const
{
    RadianPosition_t p(position);
    datum.FromWgs84(p);
    return PositionText_t(FormatDegrees(p.latitude * kRadiansToDegrees, p.longitude * kRadiansToDegrees),
                          p.elevation);
}

// Reads one coordinate and leaves the remainder in rest, which is either empty or starts with the
// next hemisphere letter. "N47 30 E8 15" gives latitude 47.5 and the rest "E8 15". Letters must be
// upper case.
LatLon_t::Coordinate_t LatLon_t::ParseCoordinate(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size() || !IsHemisphere(text[i])) Fail(kNoHemisphere);
    const char hemisphere = text[i++];
    std::size_t end = i;
    while (end < text.size() && !IsHemisphere(text[end])) ++end;
    Coordinate_t c;
    c.isLatitude = hemisphere == 'N' || hemisphere == 'S';
    const double magnitude = ParseAngle(text.substr(i, end - i));
    c.degrees = hemisphere == 'S' || hemisphere == 'W' ? -magnitude : magnitude;
    c.rest = text.substr(end);
    return c;
}

double LatLon_t::ParseAngle(const std::string& numberText)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < numberText.size()) {
        while (i < numberText.size() && IsBlank(numberText[i])) ++i;
        const std::size_t start = i;
        while (i < numberText.size() && !IsBlank(numberText[i])) ++i;
        if (i > start) words.push_back(numberText.substr(start, i - start));
    }
    if (words.empty()) Fail(kNoNumber);
    double value = 0;
    double scale = 1;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k == 3) Fail(kTooManyFields);
        // Each field counts a sixtieth of the one before: "47 30 36" is 47 + 30 / 60 + 36 / 3600 =
        // 47.51. A fourth field is refused before it is read.
        value += ReadField(words[k]) / scale;
        scale *= 60;
        // A field with a decimal point must be the last one.
        if (words[k].find('.') != std::string::npos && k + 1 < words.size()) Fail(kTooManyFields);
    }
    return value;
}

Position_t LatLon_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    const Coordinate_t first = ParseCoordinate(text.text);
    if (first.rest.empty()) Fail(first.isLatitude ? kLongitudeMissing : kLatitudeMissing);
    const Coordinate_t second = ParseCoordinate(first.rest);
    if (!second.rest.empty()) Fail(kTooManyFields);
    // Two coordinates of the same kind mean that the other kind is missing, so "N10 N20" reports
    // the longitude.
    if (first.isLatitude == second.isLatitude) Fail(first.isLatitude ? kLongitudeMissing : kLatitudeMissing);
    const double latitude = first.isLatitude ? first.degrees : second.degrees;
    const double longitude = first.isLatitude ? second.degrees : first.degrees;
    // The limits apply to the angles as typed, before the datum shift, and include 180 and 90
    // themselves. The infinite value ReadField returns for an overlong number ends here. Longitude
    // is tested first, so it is the one reported when both are wrong.
    if (!(longitude >= -180.0 && longitude <= 180.0)) Fail(kLongitudeOutOfRange);
    if (!(latitude >= -90.0 && latitude <= 90.0)) Fail(kLatitudeOutOfRange);
    RadianPosition_t p(latitude / kRadiansToDegrees, longitude / kRadiansToDegrees, text.altitude);
    datum.ToWgs84(p);
    // Translates a range error from FromRadians into the input error that callers get for other
    // bad texts.
    try {
        return Position_t::FromRadians(p);
    } catch (const glo::OutOfRange_t&) {
        // Only a datum without sense can carry a valid latitude beyond a pole.
        Fail(kLatitudeOutOfRange);
    }
}

std::string LatLonDegrees_t::FormatDegrees(double latitude, double longitude) const
{
    return Hemispheres(latitude, longitude, &WriteDegrees);
}

std::string LatLonDegMins_t::WriteDegMins(double magnitude)
{
    // Adds half of the last digit, 0.0005 minutes in degrees, so that the floors below round
    // instead of truncating. Rounding before the split lets the carry reach the degrees:
    // 12.99999999 gives "13 00.000", never 60.000 minutes.
    const double q = magnitude + 0.001 / 120;
    const double degrees = std::floor(q);
    const double minutes = std::floor((q - degrees) * 60 * 1000) / 1000;
    std::ostringstream out = ClassicStream();
    out << std::fixed << std::setprecision(0) << degrees << ' ' << std::setprecision(3) << std::setw(6)
        << std::setfill('0') << minutes;
    return out.str();
}

std::string LatLonDegMins_t::FormatDegrees(double latitude, double longitude) const
{
    return Hemispheres(latitude, longitude, &WriteDegMins);
}

std::string LatLonDMS_t::WriteDms(double magnitude)
{
    // Same method with half of a tenth of a second: 9.99999 is 9 59 59.964 and is written "10 00
    // 00.0".
    const double q = magnitude + 0.1 / 7200;
    const double degrees = std::floor(q);
    const double m = (q - degrees) * 60;
    const double minutes = std::floor(m);
    const double seconds = std::floor((m - minutes) * 60 * 10) / 10;
    std::ostringstream out = ClassicStream();
    // setw holds for one output and is repeated for the seconds, whereas the zero fill stays in
    // force.
    out << std::fixed << std::setprecision(0) << degrees << ' ' << std::setw(2) << std::setfill('0') << minutes
        << ' ' << std::setprecision(1) << std::setw(4) << seconds;
    return out.str();
}

std::string LatLonDMS_t::FormatDegrees(double latitude, double longitude) const
{
    return Hemispheres(latitude, longitude, &WriteDms);
}

} // namespace geo
