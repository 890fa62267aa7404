#ifndef GEO_ELLIPSOID_H
#define GEO_ELLIPSOID_H
// GEO_Ellipsoid.h - reference ellipsoids, and the conformal (Gaussian) sphere of an ellipsoid at
// a reference latitude that some national grids project through.

namespace geo {

struct Ellipsoid_t {
    double a = 0;  // semi-major axis, metres
    double f = 0;  // flattening
};

// The 21 ellipsoids of the built-in datums, numbered from 1 (1 is WGS 84).
constexpr int kEllipsoidCount = 21;
const Ellipsoid_t& BuiltInEllipsoid(int number);

class ConformalSphere_t {
public:
    ConformalSphere_t(const Ellipsoid_t& ellipsoid, double referenceLatitudeDegrees, double scale);

    double phi0 = 0;    // reference latitude, radians
    double k0 = 0;      // scale factor
    double alpha = 0;   // ratio of longitudes on the sphere and the ellipsoid
    double K = 0;       // constant of the latitude mapping
    double b0 = 0;      // reference latitude on the sphere, radians
    double radius = 0;  // k0 times the Gaussian mean radius at phi0, metres
};

} // namespace geo

#endif
