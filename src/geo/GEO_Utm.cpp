/*
 * Converts positions to zone, band, easting and northing and back, as figures and as text. The
 * band is found first because the zone exceptions depend on it, and the zone then fixes the
 * central meridian for the shared series. Parse inverts the typed figures and projects the result
 * again in the typed zone, so that figures the series cannot reproduce are refused.
 */
#include "geo/GEO_Utm.h"

#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {
constexpr double kUtmFalseEasting = 500000;
constexpr double kFalseNorthingSouth = 10000000;
} // namespace

char Utm_t::LatitudeBand(double latitude)
{
    const double d = latitude * kRadiansToDegrees;
    if (!(d < 84 && d > -80)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    if (d >= 80) return 'X';
    int c = static_cast<int>(d / 8 + 77);
    if (c > 'H') ++c;
    if (c > 'N') ++c;
    if (c < 'C' || c > 'X') throw glo::OutOfRange_t(__FILE__, __LINE__);
    return static_cast<char>(c);
}

int Utm_t::ZoneNumber(double longitude, char band)
{
    const double l = longitude * kRadiansToDegrees;
    // Zone 1 starts at -180 degrees: 10 degrees east gives 32.67, zone 32. Exactly 180 gives 61
    // and is refused, as is NaN.
    const double z0 = l / 6 + 31;
    if (!(z0 >= 1 && z0 < 61)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    int z = static_cast<int>(z0);
    // In band V zone 32 takes 3 to 6 degrees east from zone 31. In band X zones 32, 34 and 36 are
    // given up to their odd neighbours: 8 degrees east goes to 31, 10 to 33.
    if (band == 'V') {
        if (z == 31 && l >= 3) z = 32;
    } else if (band == 'X') {
        if (z == 32) z = l < 9 ? 31 : 33;
        else if (z == 34) z = l < 21 ? 33 : 35;
        else if (z == 36) z = l < 33 ? 35 : 37;
    }
    return z;
}

double Utm_t::CentralMeridian(int zone) { return grid::Radians(6.0 * zone - 183); }

UtmCoordinate_t Utm_t::ToUtm(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid)
{
    UtmCoordinate_t out;
    out.band = LatitudeBand(position.latitude);
    out.zone = ZoneNumber(position.longitude, out.band);
    const double dl = grid::Normalize(position.longitude - CentralMeridian(out.zone));
    const EastNorth_t xy = ToTransverseMercatorRounded(ellipsoid, kScale, position.latitude, dl);
    // The offset is added after rounding: x = -0.5 rounds to -1 and gives 499999, while 499999.5
    // would round to 500000.
    out.easting = xy.easting + static_cast<std::int32_t>(kUtmFalseEasting);
    if (out.easting < 0) throw glo::OutOfRange_t(__FILE__, __LINE__);
    out.northing = xy.northing;
    // The hemisphere follows the band, as the text is read: a southern position within half a
    // metre of the equator rounds to y = 0, and "M 0" would read back near the south pole.
    if (out.band < 'N') out.northing += static_cast<std::int32_t>(kFalseNorthingSouth);
    if (out.northing < 0) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return out;
}

RadianPosition_t Utm_t::FromUtm(const Ellipsoid_t& ellipsoid, char band, int zone, double easting, double northing)
{
    const double x = easting - kUtmFalseEasting;
    // A southern northing of 9999000 becomes y = -1000, south of the equator.
    const double y = band >= 'N' ? northing : northing - kFalseNorthingSouth;
    RadianPosition_t out = FromTransverseMercator(ellipsoid, kScale, x, y);
    out.longitude = grid::Normalize(CentralMeridian(zone) + out.longitude);
    return out;
}

TransverseMercator_t Utm_t::ProjectInZone(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid, char band,
                                          int zone)
{
    // The zone comes from the caller and is not derived from the longitude, so figures typed in a
    // neighbouring zone are compared in the frame they were given in.
    const double dl = grid::Normalize(position.longitude - CentralMeridian(zone));
    TransverseMercator_t xy = ToTransverseMercator(ellipsoid, kScale, position.latitude, dl);
    xy.x += kUtmFalseEasting;
    if (band < 'N') xy.y += kFalseNorthingSouth;
    return xy;
}

PositionText_t Utm_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const UtmCoordinate_t utm = ToUtm(radians, grid::EllipsoidOf(datum));
    grid::TextWriter_t out;
    out << utm.zone << ' ' << utm.band << ' ' << utm.easting << ' ' << utm.northing;
    return PositionText_t(out.str(), radians.elevation);
}

Position_t Utm_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const int zone = in.Integer(grid::kZoneUnreadable, __LINE__);
    if (zone < 1 || zone > 60) grid::ThrowInvalid(grid::kUtmZoneRange, __FILE__, __LINE__);
    const std::string band = in.Word(grid::kBandUnreadable, __LINE__);
    if (band.size() != 1) grid::ThrowInvalid(grid::kUtmBandCount, __FILE__, __LINE__);
    if (band[0] < 'C' || band[0] > 'X') grid::ThrowInvalid(grid::kUtmBandRange, __FILE__, __LINE__);
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);

    const Ellipsoid_t& ellipsoid = grid::EllipsoidOf(datum);
    const RadianPosition_t radians = FromUtm(ellipsoid, band[0], zone, easting, northing);
    const TransverseMercator_t back = ProjectInZone(radians, ellipsoid, band[0], zone);
    grid::CheckInverse(easting, northing, back.x, back.y, 1.0, __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double Utm_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    // The band lookup throws outside the UTM latitudes, so no convergence is given there.
    const int zone = ZoneNumber(radians.longitude, LatitudeBand(radians.latitude));
    return GridConvergence(radians.longitude - CentralMeridian(zone), radians.latitude);
}

} // namespace geo
