/*
 * Shared steps for turning grid text into positions and back. A grid's Parse reads fields with
 * TextReader_t, inverts its projection and ends in FromDatum; its Format starts with ToDatum and
 * writes through TextWriter_t. Bad text ends in glo::InvalidInput_t with a message id, while Round
 * reports a number out of range as glo::OutOfRange_t.
 */
#include "geo/GEO_GridMath.h"

#include "geo/GEO_Datum.h"
#include "glo/GLO_Exception.h"

#include <cmath>
#include <iomanip>
#include <locale>

namespace geo {
namespace grid {

void ThrowInvalid(std::uint32_t messageId, const char* sourceFile, unsigned line)
{
    throw glo::InvalidInput_t(messageId, sourceFile, line);
}

std::int32_t Round(double value, const char* sourceFile, unsigned line)
{
    // A NaN fails the comparison and is refused too. The limit leaves room for the added half:
    // 2147483646.7 becomes 2147483647.2 and truncates to the largest 32-bit value. Halves go
    // outwards, so 2.5 gives 3 and -2.5 gives -3.
    if (!(std::fabs(value) < 2147483647.0)) throw glo::OutOfRange_t(sourceFile, line);
    return static_cast<std::int32_t>(value >= 0 ? value + 0.5 : value - 0.5);
}

double EccentricitySquared(const Ellipsoid_t& ellipsoid) noexcept
{
    return 2 * ellipsoid.f - ellipsoid.f * ellipsoid.f;
}

TextReader_t::TextReader_t(const std::string& text, const char* sourceFile) : in_(text), sourceFile_(sourceFile)
{
    // Keeps the decimal point a dot whatever the program's global locale is.
    in_.imbue(std::locale::classic());
}

std::int32_t TextReader_t::Integer(std::uint32_t messageId, unsigned line)
{
    std::int32_t value = 0;
    if (!(in_ >> value)) ThrowInvalid(messageId, sourceFile_, line);
    return value;
}

double TextReader_t::Double(std::uint32_t messageId, unsigned line)
{
    double value = 0;
    if (!(in_ >> value) || !std::isfinite(value)) ThrowInvalid(messageId, sourceFile_, line);
    return value;
}

std::string TextReader_t::Word(std::uint32_t messageId, unsigned line)
{
    std::string value;
    if (!(in_ >> value)) ThrowInvalid(messageId, sourceFile_, line);
    return value;
}

char TextReader_t::Character(std::uint32_t messageId, unsigned line)
{
    char value = 0;
    if (!(in_ >> value)) ThrowInvalid(messageId, sourceFile_, line);
    return value;
}

bool TextReader_t::AtEnd()
{
    // Skipping whitespace may itself reach the end and set eof; otherwise peek looks for it.
    in_ >> std::ws;
    return in_.eof() || in_.peek() == std::char_traits<char>::eof();
}

char TextReader_t::Peek()
{
    // Tested first so that the end-of-file value is never cast to a character.
    if (AtEnd()) return 0;
    return static_cast<char>(in_.peek());
}

double TextReader_t::Easting(unsigned line)
{
    const double value = Double(kEastingUnreadable, line);
    if (value < 0) ThrowInvalid(kEastingNegative, sourceFile_, line);
    return value;
}

double TextReader_t::Northing(unsigned line)
{
    const double value = Double(kNorthingUnreadable, line);
    if (value < 0) ThrowInvalid(kNorthingNegative, sourceFile_, line);
    return value;
}

TextWriter_t::TextWriter_t() { imbue(std::locale::classic()); }

// 42 is written as 00042. The width is only a minimum, so n must lie in 0 to 99999. The fill
// character would persist in the stream, so it is set back to a space.
TextWriter_t& TextWriter_t::FiveDigits(std::int32_t n)
{
    *this << std::setw(5) << std::setfill('0') << n << std::setfill(' ');
    return *this;
}

RadianPosition_t ToDatum(const Position_t& position, const Datum_t& datum)
{
    RadianPosition_t radians(position);
    datum.FromWgs84(radians);
    return radians;
}

Position_t FromDatum(RadianPosition_t position, const glo::Optional_t<double>& altitude, const Datum_t& datum,
                     const char* sourceFile, unsigned line)
{
    // Longitude only has to be finite here; its range is not checked.
    if (!std::isfinite(position.latitude) || !std::isfinite(position.longitude) ||
        std::fabs(position.latitude) > kHalfPi)
        ThrowInvalid(kOutsideGrid, sourceFile, line);
    // Set before the shift, so that ToWgs84 works on the position with its altitude.
    position.elevation = altitude;
    datum.ToWgs84(position);
    return Position_t::FromRadians(position);
}

void CheckInverse(double easting, double northing, double backEasting, double backNorthing, double tolerance,
                  const char* sourceFile, unsigned line)
{
    // Written so that a NaN fails too.
    if (!(std::fabs(backEasting - easting) <= tolerance && std::fabs(backNorthing - northing) <= tolerance))
        ThrowInvalid(kOutsideGrid, sourceFile, line);
}

// Lets code that sees only the forward declaration of Datum_t reach its ellipsoid.
const Ellipsoid_t& EllipsoidOf(const Datum_t& datum) { return datum.ellipsoid; }

} // namespace grid
} // namespace geo
