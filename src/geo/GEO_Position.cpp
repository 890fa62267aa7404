/*
 * Keeps positions as 32-bit semicircles and converts them to and from degrees, radians and binary
 * streams. An angle is folded into one turn, scaled and rounded to an integer; a latitude is then
 * checked against the poles before it is stored, while a longitude needs no check. Differences and
 * sums work on the integers with wrapping arithmetic, so they hold across the 180 degree meridian.
 * The optional elevation travels beside the two angles.
 */
#include "geo/GEO_Position.h"

#include <utility>

#include "geo/GEO_Constants.h"
#include "bin/BIN_Optional.h"

#include <cmath>

namespace geo {

namespace {

void CheckLatitude(std::int64_t latitude, const char* sourceFile, unsigned line)
{
    if (latitude < -kMaxLatitude || latitude > kMaxLatitude)
        throw glo::OutOfRange_t(sourceFile, line, "a latitude beyond the poles (" + std::to_string(latitude) + " semicircles)");
}

// Steps 2 and 3 of every conversion: scale, round half away from zero, keep the low 32 bits.
// The wrapped input lies within a half turn, so the scaled value fits 64 bits easily.
std::int32_t ScaleAndRound(double wrapped, double factor, const char* sourceFile, unsigned line)
{
    // Infinity has become NaN in the wrapping by now; it must stop here, because casting NaN to an
    // integer below would be undefined.
    if (!std::isfinite(wrapped)) throw glo::OutOfRange_t(sourceFile, line);
    const double v = wrapped * factor;
    // The cast cuts toward zero, so the half takes the sign of v: 2.5 becomes 3 and -2.5 becomes
    // -3.
    const auto whole = static_cast<std::int64_t>(v >= 0 ? v + 0.5 : v - 0.5);
    // An angle just under 180 degrees can round up to 2^31, one more than a signed 32-bit value
    // holds; keeping the low bits makes it -2^31, the same meridian.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

} // namespace

double WrapDegrees(double degrees) noexcept
{
    // 190 gives floor(370 / 360) = 1 and comes out as -170.
    return degrees - std::floor((degrees + 180.0) * kOneOver360) * 360.0;
}

double WrapRadians(double radians) noexcept
{
    return radians - std::floor((radians + kPi) * kOneOverTwoPi) * kTwoPi;
}

std::int32_t DegreesToSemicircles(double degrees)
{
    return ScaleAndRound(WrapDegrees(degrees), kDegreesToSemicircles, "GEO_Position.cpp", 34);
}

std::int32_t RadiansToSemicircles(double radians)
{
    return ScaleAndRound(WrapRadians(radians), kRadiansToSemicircles, "GEO_Position.cpp", 73);
}

double SemicirclesToDegrees(std::int32_t semicircles) noexcept { return semicircles / kDegreesToSemicircles; }
double SemicirclesToRadians(std::int32_t semicircles) noexcept { return semicircles / kRadiansToSemicircles; }

Position_t::Position_t(std::int32_t latitude, std::int32_t longitude) : latitude_(latitude), longitude_(longitude)
{
    CheckLatitude(latitude_, "GEO_Position.h", 62);
}

Position_t::Position_t(std::int32_t latitude, std::int32_t longitude, const glo::Optional_t<double>& elevation)
    : latitude_(latitude), longitude_(longitude), elevation_(elevation)
{
    CheckLatitude(latitude_, "GEO_Position.h", 62);
}

void Position_t::SetLatitude(std::int32_t latitude)
{
    CheckLatitude(latitude, "GEO_Position.h", 129);
    latitude_ = latitude;
}

std::int32_t Position_t::SetLatitudeDegrees(double degrees)
{
    // Folding comes before the range check: 350 is stored as -10, but 100 stays 100 and is
    // refused, not carried over the pole.
    const std::int32_t value = ScaleAndRound(WrapDegrees(degrees), kDegreesToSemicircles, "GEO_Position.cpp", 34);
    CheckLatitude(value, "GEO_Position.cpp", 34);
    return latitude_ = value;
}

std::int32_t Position_t::SetLongitudeDegrees(double degrees)
{
    return longitude_ = DegreesToSemicircles(degrees);
}

std::int32_t Position_t::SetLatitudeRadians(double radians)
{
    const std::int32_t value = ScaleAndRound(WrapRadians(radians), kRadiansToSemicircles, "GEO_Position.cpp", 73);
    CheckLatitude(value, "GEO_Position.cpp", 73);
    return latitude_ = value;
}

std::int32_t Position_t::SetLongitudeRadians(double radians)
{
    return longitude_ = RadiansToSemicircles(radians);
}

double Position_t::GetLatitudeDegrees() const noexcept { return SemicirclesToDegrees(latitude_); }
double Position_t::GetLongitudeDegrees() const noexcept { return SemicirclesToDegrees(longitude_); }

Position_t Position_t::FromRadians(const RadianPosition_t& position)
{
    Position_t result;
    result.SetLatitudeRadians(position.latitude);
    result.SetLongitudeRadians(position.longitude);
    result.elevation_ = position.elevation;
    return result;
}

bool Position_t::operator==(const Position_t& other) const
{
    return latitude_ == other.latitude_ && longitude_ == other.longitude_ && elevation_ == other.elevation_;
}

void Position_t::ReadBinary(bin::basic_istream& in, Position_t& position, bool paddedOptionals)
{
    if (!in.good()) return;
    try {
        std::int32_t latitude = 0;
        std::int32_t longitude = 0;
        glo::Optional_t<double> elevation;
        bin::ReadLE(in, latitude);
        bin::ReadLE(in, longitude);
        bin::ReadOptionalDouble(in, elevation, paddedOptionals);
        // The reads went into locals, so a short read leaves position as it was.
        if (!in.good()) return;
        // The latitude is checked before anything changes; then the fields are set in place.
        position.SetLatitude(latitude);
        position.longitude_ = longitude;
        position.elevation_ = std::move(elevation);
    } catch (...) {
        // A latitude refused by SetLatitude ends here too; the caller learns of it from the stream
        // state alone.
        in.setstate(std::ios_base::badbit);
    }
}

void Position_t::WriteBinary(bin::basic_ostream& out, const Position_t& position, bool paddedOptionals)
{
    // Order and widths must match ReadBinary, and the reader must be given the same
    // paddedOptionals, or the data after an absent elevation is read from the wrong place.
    bin::WriteLE(out, position.latitude_);
    bin::WriteLE(out, position.longitude_);
    bin::WriteOptionalDouble(out, position.elevation_, paddedOptionals);
}

RadianPosition_t::RadianPosition_t(const Position_t& position)
    : latitude(SemicirclesToRadians(position.GetLatitude())),
      longitude(SemicirclesToRadians(position.GetLongitude())),
      elevation(position.GetElevation())
{
}

PositionOffset_t PositionDifference(const Position_t& a, const Position_t& b)
{
    PositionOffset_t offset;
    offset.latitude = WrapSub(a.GetLatitude(), b.GetLatitude());
    // With a at -179 and b at 179 degrees the plain difference is -358; the wrap makes it 2.
    offset.longitude = WrapSub(a.GetLongitude(), b.GetLongitude());
    if (a.GetElevation().IsSet() && b.GetElevation().IsSet())
        offset.elevation = a.GetElevation().Get() - b.GetElevation().Get();
    return offset;
}

Position_t PositionPlusOffset(const Position_t& position, const PositionOffset_t& offset)
{
    glo::Optional_t<double> elevation;
    if (position.GetElevation().IsSet() && offset.elevation.IsSet())
        elevation = position.GetElevation().Get() + offset.elevation.Get();
    // Undoes PositionDifference even from pole to pole: 90 minus -90 wraps to -180, and -90 plus
    // -180 wraps back to 90. The constructor checks the resulting latitude.
    return Position_t(WrapAdd(position.GetLatitude(), offset.latitude),
                      WrapAdd(position.GetLongitude(), offset.longitude), elevation);
}

} // namespace geo
