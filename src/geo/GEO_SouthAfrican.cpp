/*
 * Turns a position into Lo, Y and X text and back through a transverse Mercator projection at
 * scale 1 with both axes reversed. Format shifts the position to the datum first and picks the
 * meridian from the shifted longitude, while Parse takes the meridian from the text and undoes the
 * projection on it. Both directions and the convergence get the meridian in radians from
 * CentralMeridian.
 */
#include "geo/GEO_SouthAfrican.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>
#include <iomanip>

namespace geo {

namespace {

// The number after the letter of a "Y..." or "X..." word; the whole rest must be the number.
double NumberAfterLetter(const std::string& word, std::uint32_t unreadable, const char* sourceFile, unsigned line)
{
    // The caller has already matched the first character, so the word is not empty and substr(1)
    // cannot throw.
    grid::TextReader_t in(word.substr(1), sourceFile);
    const double value = in.Double(unreadable, line);
    if (!in.AtEnd()) grid::ThrowInvalid(unreadable, sourceFile, line);
    return value;
}

} // namespace

int SouthAfrican_t::Lo(double longitude)
{
    const double d = longitude * kRadiansToDegrees;
    // Written as a negated range test so that a NaN longitude throws too.
    if (!(d >= 14 && d < 34)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    int lo = static_cast<int>(d);
    // An even degree belongs to the next odd meridian, so each meridian serves one degree on
    // either side: 26.0 and 27.9 both give 27, and 14.2 gives 15.
    if (lo % 2 == 0) ++lo;
    if (lo < 15 || lo > 33) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return lo;
}

double SouthAfrican_t::CentralMeridian(int lo)
{
    if (lo < 15 || lo > 33) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return grid::Radians(lo);
}

PositionText_t SouthAfrican_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const int lo = Lo(radians.longitude);
    const EastNorth_t xy = ToTransverseMercatorRounded(datum.ellipsoid, 1.0, radians.latitude,
                                                       grid::Normalize(radians.longitude - CentralMeridian(lo)));
    const std::int32_t y = -xy.easting;
    const std::int32_t x = -xy.northing;
    // Northern positions have a positive northing, hence a negative x, which Parse would refuse as
    // well.
    if (x < 0) throw glo::OutOfRange_t(__FILE__, __LINE__);
    grid::TextWriter_t out;
    // Internal fill puts the zeros after the sign, and the width includes the sign: 1234 becomes
    // Y0001234 and -1234 becomes Y-001234.
    out << lo << " Y" << std::setw(7) << std::setfill('0') << std::internal << y << std::setfill(' ') << " X" << x;
    return PositionText_t(out.str(), radians.elevation);
}

Position_t SouthAfrican_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const int lo = in.Integer(grid::kLetterUnreadable, __LINE__);
    if (lo < 15 || lo > 33) grid::ThrowInvalid(grid::kSouthAfricanLo, __FILE__, __LINE__);
    const std::string yWord = in.Word(grid::kEastingUnreadable, __LINE__);
    if (yWord[0] != 'Y' && yWord[0] != 'y') grid::ThrowInvalid(grid::kSouthAfricanYWord, __FILE__, __LINE__);
    const double y = NumberAfterLetter(yWord, grid::kEastingUnreadable, __FILE__, __LINE__);
    if (std::fabs(y) > 999999) grid::ThrowInvalid(grid::kSouthAfricanY, __FILE__, __LINE__);
    const std::string xWord = in.Word(grid::kNorthingUnreadable, __LINE__);
    if (xWord[0] != 'X' && xWord[0] != 'x') grid::ThrowInvalid(grid::kSouthAfricanXWord, __FILE__, __LINE__);
    const double x = NumberAfterLetter(xWord, grid::kNorthingUnreadable, __FILE__, __LINE__);
    if (x < 0) grid::ThrowInvalid(grid::kNorthingNegative, __FILE__, __LINE__);
    if (x > 9999999) grid::ThrowInvalid(grid::kSouthAfricanX, __FILE__, __LINE__);

    // Y and X are negated back into easting and northing, mirroring Format.
    const RadianPosition_t radians =
        FromTransverseMercatorChecked(datum.ellipsoid, 1.0, -y, -x, CentralMeridian(lo), __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double SouthAfrican_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    // Works on the position as given, without the datum shift Format applies, and throws through
    // Lo outside the covered longitudes.
    const RadianPosition_t radians(position);
    return GridConvergence(radians.longitude - CentralMeridian(Lo(radians.longitude)), radians.latitude);
}

} // namespace geo
