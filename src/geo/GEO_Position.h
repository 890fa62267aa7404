#ifndef GEO_POSITION_H
#define GEO_POSITION_H
// GEO_Position.h - the position of the whole system: latitude and longitude in signed 32-bit
// semicircles (2^31 = 180 degrees) with an optional elevation in metres; its radian form and the
// difference of two positions.

#include "glo/GLO_Optional.h"

#include <cstdint>

namespace bin {
class basic_istream;
class basic_ostream;
}

namespace geo {

struct RadianPosition_t;

// The latitude always lies in -2^30..2^30: every way of setting it checks and throws
// glo::OutOfRange_t. Every longitude is valid; longitude arithmetic wraps modulo 2^32.
class Position_t {
public:
    Position_t() = default;
    Position_t(std::int32_t latitude, std::int32_t longitude);
    Position_t(std::int32_t latitude, std::int32_t longitude, const glo::Optional_t<double>& elevation);

    std::int32_t GetLatitude() const noexcept { return latitude_; }
    std::int32_t GetLongitude() const noexcept { return longitude_; }
    const glo::Optional_t<double>& GetElevation() const noexcept { return elevation_; }

    void SetLatitude(std::int32_t latitude);
    void SetLongitude(std::int32_t longitude) noexcept { longitude_ = longitude; }
    void SetElevation(const glo::Optional_t<double>& elevation) { elevation_ = elevation; }

    // Wrap into [-180, 180) degrees (or [-pi, pi)), round half away from zero and store; each
    // returns the stored value. The latitude setters throw glo::OutOfRange_t beyond +-90 degrees,
    // and every setter throws it for a value that is not a finite number; the position is then
    // unchanged.
    std::int32_t SetLatitudeDegrees(double degrees);
    std::int32_t SetLongitudeDegrees(double degrees);
    std::int32_t SetLatitudeRadians(double radians);
    std::int32_t SetLongitudeRadians(double radians);

    double GetLatitudeDegrees() const noexcept;
    double GetLongitudeDegrees() const noexcept;

    // Latitude first, then longitude, the elevation copied.
    static Position_t FromRadians(const RadianPosition_t& position);

    bool operator==(const Position_t& other) const;
    bool operator!=(const Position_t& other) const { return !(*this == other); }

    // Latitude, longitude (4 bytes each, little-endian), then the optional elevation (a presence
    // byte and 8 bytes; in the padded form of older user-data streams the 8 bytes follow also when
    // absent: the stream's header tells, see doc::IRecordStream_t). A failed stream leaves the
    // position alone; a short read or a latitude out of range marks the stream bad and keeps the
    // previous value. Nothing is thrown.
    static void ReadBinary(bin::basic_istream& in, Position_t& position, bool paddedOptionals);
    static void WriteBinary(bin::basic_ostream& out, const Position_t& position, bool paddedOptionals);

private:
    std::int32_t latitude_ = 0;
    std::int32_t longitude_ = 0;
    glo::Optional_t<double> elevation_;
};

// The same place in radians: the form every projection and datum shift works in. No range is
// enforced here.
struct RadianPosition_t {
    RadianPosition_t() = default;
    RadianPosition_t(double latitudeRadians, double longitudeRadians, const glo::Optional_t<double>& elev = {})
        : latitude(latitudeRadians), longitude(longitudeRadians), elevation(elev)
    {
    }
    explicit RadianPosition_t(const Position_t& position);

    double latitude = 0;
    double longitude = 0;
    glo::Optional_t<double> elevation;
};

// a - b: latitude and longitude differences with 32-bit wrap; an elevation difference only when
// both positions have one.
struct PositionOffset_t {
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    glo::Optional_t<double> elevation;
};

PositionOffset_t PositionDifference(const Position_t& a, const Position_t& b);
// Throws glo::OutOfRange_t when the latitude leaves its range.
Position_t PositionPlusOffset(const Position_t& position, const PositionOffset_t& offset);

// Semicircles to degrees and back as the setters do it (wrap, scale, round half away from zero,
// low 32 bits). Throws glo::OutOfRange_t for a value that is not finite.
std::int32_t DegreesToSemicircles(double degrees);
std::int32_t RadiansToSemicircles(double radians);
double SemicirclesToDegrees(std::int32_t semicircles) noexcept;
double SemicirclesToRadians(std::int32_t semicircles) noexcept;

// x folded into [-180, 180) as x - 360 floor((x + 180) / 360); the radian form into [-pi, pi).
double WrapDegrees(double degrees) noexcept;
double WrapRadians(double radians) noexcept;

// 32-bit wrapping arithmetic on semicircles, without signed overflow.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace geo

#endif
