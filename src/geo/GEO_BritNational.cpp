/*
 * Converts positions to and from British grid references such as TQ 30000 80000. Format shifts the
 * position to the datum, projects it, moves the result to the false origin and splits it into two
 * letters plus the metres left over inside a 100 km square. Parse undoes those steps in reverse
 * order, so the offsets and the letter arithmetic have to stay matched between the two.
 */
#include "geo/GEO_BritNational.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

namespace geo {

namespace {
constexpr double kScale = 0.9996012717;
constexpr double kFalseEasting = 400000;
// The false northing of -100000 m plus the scaled meridian arc to the 49 degree origin.
constexpr double kNorthingOffset = 5527064;
const double kCentralMeridian = grid::Radians(-2);
} // namespace

const std::string& NationalGridLetters()
{
    static const std::string letters = "VWXYZQRSTULMNOPFGHJKABCDE";
    return letters;
}

PositionText_t BritNational_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const EastNorth_t xy = ToTransverseMercatorRounded(datum.ellipsoid, kScale, radians.latitude,
                                                       grid::Normalize(radians.longitude - kCentralMeridian));
    const std::int32_t e = xy.easting + static_cast<std::int32_t>(kFalseEasting);
    const std::int32_t n = xy.northing - static_cast<std::int32_t>(kNorthingOffset);
    // Negatives are refused before the divisions, which truncate toward zero and would let -1 pass
    // as square 0. Eastings below 1000000 and northings below 1500000 remain, six squares of 500
    // km.
    if (e < 0 || n < 0 || e / 500000 > 1 || n / 500000 > 2) throw glo::OutOfRange_t(__FILE__, __LINE__);
    const std::string& letters = NationalGridLetters();
    // The false origin lies in S, at column 2 and row 1 of the table, hence the added 2 and 1. For
    // e = 530000 and n = 180000 the index is 1 * 5 + 3 = 8, T; the second letter is 0 + 1 * 5 = 5,
    // Q.
    const char first = letters[static_cast<std::size_t>(((n / 500000 + 1) % 5) * 5 + (e / 500000 + 2) % 5)];
    const char second = letters[static_cast<std::size_t>((e % 500000) / 100000 + ((n % 500000) / 100000) * 5)];
    grid::TextWriter_t out;
    out << first << second << ' ';
    out.FiveDigits(e % 100000) << ' ';
    out.FiveDigits(n % 100000);
    return PositionText_t(out.str(), radians.elevation);
}

Position_t BritNational_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const std::string square = in.Word(grid::kLetterUnreadable, __LINE__);
    if (square.size() != 2) grid::ThrowInvalid(grid::kLetterCount, __FILE__, __LINE__);
    // These are the six first letters Format can produce.
    if (std::string("HJNOST").find(square[0]) == std::string::npos)
        grid::ThrowInvalid(grid::kBritishFirstLetter, __FILE__, __LINE__);
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);
    // A full 100000 belongs to the neighbouring square and its own letters.
    if (easting >= 100000) grid::ThrowInvalid(grid::kSquareEastingTooLarge, __FILE__, __LINE__);
    if (northing >= 100000) grid::ThrowInvalid(grid::kSquareNorthingTooLarge, __FILE__, __LINE__);

    const std::string& letters = NationalGridLetters();
    const std::size_t first = letters.find(square[0]);
    if (first == std::string::npos) grid::ThrowInvalid(grid::kFirstLetterUnknown, __FILE__, __LINE__);
    // Takes back the 2 and 1 added in Format: T is index 8, so column 1 and row 0, and e starts at
    // 500000.
    const int c0 = static_cast<int>(first % 5) - 2;
    const int r0 = static_cast<int>(first / 5) - 1;
    double e = (c0 < 0 ? c0 + 5 : c0) * 500000.0;
    double n = (r0 < 0 ? r0 + 5 : r0) * 500000.0;
    const std::size_t second = letters.find(square[1]);
    if (second == std::string::npos || square[1] == '\0')
        grid::ThrowInvalid(grid::kSecondLetterUnknown, __FILE__, __LINE__);
    e += (second % 5) * 100000.0 + easting;
    n += (second / 5) * 100000.0 + northing;

    const double x = e - kFalseEasting;
    const double y = n + kNorthingOffset;
    const RadianPosition_t radians =
        FromTransverseMercatorChecked(datum.ellipsoid, kScale, x, y, kCentralMeridian, __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

// Uses the position as given, without a datum shift.
double BritNational_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    return GridConvergence(radians.longitude - kCentralMeridian, radians.latitude);
}

} // namespace geo
