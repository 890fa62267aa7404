/*
 * Converts between positions and zone, easting and northing text through the transverse Mercator
 * projection of the base class. Formatting shifts to the datum first, then picks the zone and
 * projects relative to its central meridian; parsing runs the same steps backwards.
 */
#include "geo/GEO_GaussKrueger.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {
constexpr double kGaussKruegerFalseEasting = 500000;
}

int GaussKrueger_t::Zone(double longitude)
{
    const double z = longitude * kRadiansToDegrees / 3;
    // The negated test also refuses a NaN. The lower bound keeps z + 0.5 above zero, so the cast
    // below rounds to the nearest zone: 10 degrees gives 3.83 and zone 3, 11 degrees gives 4.17
    // and zone 4.
    if (!(z > -0.5 && z < 5.5)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return static_cast<int>(z + 0.5);
}

double GaussKrueger_t::CentralMeridian(int zone)
{
    if (zone < 0 || zone > 5) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return grid::Radians(3.0 * zone);
}

PositionText_t GaussKrueger_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    // The zone comes from the longitude in the datum, which near a zone edge can differ from the
    // WGS 84 one.
    const int zone = Zone(radians.longitude);
    const EastNorth_t xy = ToTransverseMercatorRounded(datum.ellipsoid, 1.0, radians.latitude,
                                                       grid::Normalize(radians.longitude - CentralMeridian(zone)));
    const std::int32_t e = xy.easting + static_cast<std::int32_t>(kGaussKruegerFalseEasting);
    // Parse refuses negative coordinates, so none may be written.
    if (e < 0 || xy.northing < 0) throw glo::OutOfRange_t(__FILE__, __LINE__);
    grid::TextWriter_t out;
    out << zone << ' ' << e << ' ' << xy.northing;
    return PositionText_t(out.str(), radians.elevation);
}

Position_t GaussKrueger_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const int zone = in.Integer(grid::kLetterUnreadable, __LINE__);
    // Checked before CentralMeridian is called, so that a bad zone in the text is reported as
    // invalid input and not as glo::OutOfRange_t.
    if (zone < 0 || zone > 5) grid::ThrowInvalid(grid::kGaussKruegerZone, __FILE__, __LINE__);
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);

    const double x = easting - kGaussKruegerFalseEasting;
    const RadianPosition_t radians =
        FromTransverseMercatorChecked(datum.ellipsoid, 1.0, x, northing, CentralMeridian(zone), __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double GaussKrueger_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    // Uses the WGS 84 longitude without a datum shift, for the zone as well as for the angle.
    const RadianPosition_t radians(position);
    return GridConvergence(radians.longitude - CentralMeridian(Zone(radians.longitude)), radians.latitude);
}

} // namespace geo
