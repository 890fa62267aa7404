/*
 * Projects positions to whole-metre grid figures and back by shifting the shared transverse
 * Mercator series to the central meridian and false origin held here. ToGrid takes the meridian
 * off, projects and adds the offsets; FromGrid undoes these steps in reverse order.
 */
#include "geo/GEO_UserGrid.h"

#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

namespace geo {

UserGrid_t::UserGrid_t(int gridId, double centralMeridianDegrees, double scale, double falseEasting,
                       double falseNorthing)
    : centralMeridian_(grid::Radians(centralMeridianDegrees)), scale_(scale), falseEasting_(falseEasting),
      falseNorthing_(falseNorthing), gridId_(gridId)
{
}

EastNorth_t UserGrid_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const
{
    const TransverseMercator_t xy = ToTransverseMercator(ellipsoid, scale_, position.latitude,
                                                         grid::Normalize(position.longitude - centralMeridian_));
    const double e = xy.x + falseEasting_;
    const double n = xy.y + falseNorthing_;
    // Tested before rounding, so -0.3 is refused although it would round to 0; written as a
    // negation so that NaN is refused too.
    if (!(e >= 0 && n >= 0)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return EastNorth_t{grid::Round(e, __FILE__, __LINE__), grid::Round(n, __FILE__, __LINE__)};
}

RadianPosition_t UserGrid_t::FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const
{
    RadianPosition_t out = FromTransverseMercator(ellipsoid, scale_, easting - falseEasting_, northing - falseNorthing_);
    out.longitude = grid::Normalize(centralMeridian_ + out.longitude);
    return out;
}

double UserGrid_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    // GridConvergence normalizes the difference itself, so it goes in as it is.
    return GridConvergence(radians.longitude - centralMeridian_, radians.latitude);
}

} // namespace geo
