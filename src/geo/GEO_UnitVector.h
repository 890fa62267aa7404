#ifndef GEO_UNITVECTOR_H
#define GEO_UNITVECTOR_H
// GEO_UnitVector.h - positions as vectors on the unit sphere, and the small vector algebra the
// spherical geometry works with.

#include "geo/GEO_Position.h"

#include <cmath>

namespace geo {

struct UnitVector_t {
    double x = 0;
    double y = 0;
    double z = 0;
};

inline UnitVector_t operator+(const UnitVector_t& a, const UnitVector_t& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline UnitVector_t operator-(const UnitVector_t& a, const UnitVector_t& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline UnitVector_t operator*(double k, const UnitVector_t& a) { return {k * a.x, k * a.y, k * a.z}; }
inline UnitVector_t operator/(const UnitVector_t& a, double k) { return {a.x / k, a.y / k, a.z / k}; }
inline double Dot(const UnitVector_t& a, const UnitVector_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline UnitVector_t Cross(const UnitVector_t& a, const UnitVector_t& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const UnitVector_t& a) { return std::sqrt(Dot(a, a)); }

// (cos lat cos lon, cos lat sin lon, sin lat).
UnitVector_t SemicirclesToUnitVector(const Position_t& position);
// The great-circle distance in metres of geo::Distance, from the points' unit vectors: for walks
// along a line that convert each point once.
double Distance(const UnitVector_t& a, const UnitVector_t& b);
// Longitude atan2(y, x), latitude atan2(z, sqrt(x^2 + y^2)), through the radian setters.
Position_t UnitVectorToPosition(const UnitVector_t& vector, const glo::Optional_t<double>& elevation = {});

// North and east unit vectors of the tangent plane; fixed axes at the poles.
struct LocalAxes_t {
    UnitVector_t north;
    UnitVector_t east;
};
LocalAxes_t LocalAxes(const UnitVector_t& point);

// The unit pole of the great circle through a and b; for coincident or antipodal points the
// normal of a's meridian plane (not rescaled), or (0, a.z, 0) at a pole.
UnitVector_t GreatCirclePole(const UnitVector_t& a, const UnitVector_t& b);

// First-order flattening term of Andoyer's distance, in radians of arc; z1 and z2 are the sines
// of the latitudes and sigma the central angle. Zero for arcs under about 18.5 km and near the
// antipode.
double AndoyerCorrection(double z1, double z2, double sigma);

} // namespace geo

#endif
