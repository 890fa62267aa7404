/*
 * Converts between positions and Irish grid texts made of a two-letter square and an easting and
 * northing inside it. Format shifts the position to the datum, projects it, moves the result to
 * the grid's own origin and splits off the 100 km square. Parse undoes these steps in reverse
 * order, so both must use the same scale, meridian and offsets.
 */
#include "geo/GEO_IrishTransMerc.h"

#include "geo/GEO_BritNational.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

namespace geo {

namespace {
constexpr double kIrishScale = 1.000035;
constexpr double kIrishFalseEasting = 200000;
// The scaled meridian arc to the 53.5 degree origin less the false northing of 250000 m
// (truncated: the exact figure is 5679822.876).
constexpr double kIrishNorthingOffset = 5679822;
const double kIrishCentralMeridian = grid::Radians(-8);
} // namespace

PositionText_t IrishTransMerc_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const EastNorth_t xy = ToTransverseMercatorRounded(datum.ellipsoid, kIrishScale, radians.latitude,
                                                       grid::Normalize(radians.longitude - kIrishCentralMeridian));
    const std::int32_t e = xy.easting + static_cast<std::int32_t>(kIrishFalseEasting);
    const std::int32_t n = xy.northing - static_cast<std::int32_t>(kIrishNorthingOffset);
    // The signs are tested first because integer division truncates toward zero: -1 / 100000 is 0
    // and would pass as the first square. The limit of 5 keeps the letter index at 24 or less. For
    // example, e = 315904 and n = 234671 give index 3 + 2 * 5 = 13 and the remainders 15904 and
    // 34671.
    if (e < 0 || n < 0 || e / 100000 >= 5 || n / 100000 >= 5) throw glo::OutOfRange_t(__FILE__, __LINE__);
    grid::TextWriter_t out;
    out << 'I' << NationalGridLetters()[static_cast<std::size_t>(e / 100000 + (n / 100000) * 5)] << ' ';
    out.FiveDigits(e % 100000) << ' ';
    out.FiveDigits(n % 100000);
    return PositionText_t(out.str(), radians.elevation);
}

Position_t IrishTransMerc_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const std::string square = in.Word(grid::kLetterUnreadable, __LINE__);
    if (square.size() != 2) grid::ThrowInvalid(grid::kLetterCount, __FILE__, __LINE__);
    if (square[0] != 'I') grid::ThrowInvalid(grid::kIrishFirstLetter, __FILE__, __LINE__);
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);
    if (easting >= 100000) grid::ThrowInvalid(grid::kSquareEastingTooLarge, __FILE__, __LINE__);
    if (northing >= 100000) grid::ThrowInvalid(grid::kSquareNorthingTooLarge, __FILE__, __LINE__);
    const std::size_t cell = NationalGridLetters().find(square[1]);
    if (cell == std::string::npos || square[1] == '\0')
        grid::ThrowInvalid(grid::kSecondLetterUnknown, __FILE__, __LINE__);

    // The remainder of the index is the column and the quotient the row. Index 13 with 15904 and
    // 34671 gives x = 300000 + 15904 - 200000 = 115904 and y = 200000 + 34671 + 5679822 = 5914493.
    const double x = (cell % 5) * 100000.0 + easting - kIrishFalseEasting;
    const double y = (cell / 5) * 100000.0 + northing + kIrishNorthingOffset;
    const RadianPosition_t radians =
        FromTransverseMercatorChecked(datum.ellipsoid, kIrishScale, x, y, kIrishCentralMeridian, __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double IrishTransMerc_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    return GridConvergence(radians.longitude - kIrishCentralMeridian, radians.latitude);
}

} // namespace geo
