/*
 * Converts positions to unit vectors and back, and supplies the tangent axes, great-circle poles
 * and flattening correction that spherical geometry needs, with explicit results where a formula
 * would divide by nearly zero.
 */
#include "geo/GEO_UnitVector.h"

#include "geo/GEO_Constants.h"

namespace geo {

UnitVector_t SemicirclesToUnitVector(const Position_t& position)
{
    const double lat = SemicirclesToRadians(position.GetLatitude());
    const double lon = SemicirclesToRadians(position.GetLongitude());
    const double c = std::cos(lat);
    return {c * std::cos(lon), c * std::sin(lon), std::sin(lat)};
}

Position_t UnitVectorToPosition(const UnitVector_t& vector, const glo::Optional_t<double>& elevation)
{
    Position_t position;
    position.SetLongitudeRadians(std::atan2(vector.y, vector.x));
    position.SetLatitudeRadians(std::atan2(vector.z, std::sqrt(vector.x * vector.x + vector.y * vector.y)));
    position.SetElevation(elevation);
    return position;
}

LocalAxes_t LocalAxes(const UnitVector_t& p)
{
    // Rounding can push p.z slightly past 1, so a negative r2 is clamped before the root.
    const double r2 = 1.0 - p.z * p.z;
    const double rho = r2 < 0 ? 0.0 : std::sqrt(r2);
    // East has no direction at a pole; the fixed axes are those of the meridian 90 degrees west.
    if (rho < kTiny) return {{0, p.z, 0}, {1, 0, 0}};
    return {{-p.z * p.x / rho, -p.z * p.y / rho, rho}, {-p.y / rho, p.x / rho, 0}};
}

UnitVector_t GreatCirclePole(const UnitVector_t& a, const UnitVector_t& b)
{
    const UnitVector_t n = Cross(a, b);
    const double length = Length(n);
    if (length > kTiny) return n / length;
    if (std::sqrt(a.x * a.x + a.y * a.y) < kTiny) return {0, a.z, 0};
    return {a.y, -a.x, 0};
}

double AndoyerCorrection(double z1, double z2, double sigma)
{
    const double s = std::sin(sigma);
    // Keeps 1 + c and 1 - c below away from zero.
    if (s <= 0.00290435536) return 0.0;
    const double c = std::cos(sigma);
    const double d = (z1 + z2) * (z1 + z2) / (1.0 + c);
    const double e = (z1 - z2) * (z1 - z2) / (1.0 - c);
    return (3.0 * s * (d - e) - sigma * (d + e)) * 0.25 * kWgs84F;
}

} // namespace geo
