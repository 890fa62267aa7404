/*
 * Projects latitude and longitude onto conformal cones and an equatorial Mercator cylinder, and
 * back. Each ToGrid turns the latitude into a distance on the map through the isometric latitude,
 * and each FromGrid recovers its exponential and hands it to LatitudeFromIsometric. The cone
 * constants depend on the ellipsoid, which comes with the call, so they are worked out anew for
 * each conversion and the grid objects hold just their defining parameters. Angles are in radians
 * except in the constructors' arguments and the convergence results.
 */
#include "geo/GEO_LambertConical.h"

#include "geo/GEO_Ellipsoid.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

// The result is about 0 at the equator, grows northward and is negative in the south. It has no
// finite value at a pole, so callers need a latitude between the poles.
double IsometricLatitude(double latitude, double e)
{
    const double es = e * std::sin(latitude);
    return std::log(std::tan(kPi / 4 + latitude / 2) * std::pow((1 - es) / (1 + es), e / 2));
}

double LatitudeFromIsometric(double t, double e, double a, double start)
{
    // The eccentricity term needs the latitude being sought, so each pass evaluates it at the last
    // estimate. With e = 0 the term is 1 and the first pass already gives the answer.
    double phi = start;
    for (int evaluations = 0; evaluations < 10; ++evaluations) {
        const double es = e * std::sin(phi);
        const double next = 2 * std::atan(t * std::pow((1 + es) / (1 - es), e / 2)) - kHalfPi;
        const double change = next - phi;
        phi = next;
        // Dividing by the semi-major axis turns half a metre on the ground into radians, about
        // 0.00000008 for a = 6378137. The new value is stored before the test, so the last step
        // counts. Running out of passes raises no error; the latest estimate is returned.
        if (std::fabs(change) < 0.5 / a) break;
    }
    return phi;
}

LambertConical_t::LambertConical_t(int gridId, double originLatitudeDegrees, double centralMeridianDegrees,
                                   double falseEasting, double falseNorthing, double scale)
    : originLatitude_(grid::Radians(originLatitudeDegrees)), centralMeridian_(grid::Radians(centralMeridianDegrees)),
      falseEasting_(falseEasting), falseNorthing_(falseNorthing), scale_(scale), gridId_(gridId)
{
}

namespace {

struct SingleCone_t {
    // The cone touches along the origin latitude, so its constant n is the sine of that latitude.
    // rho0 divides by n, which rules out an origin on the equator. A southern origin makes n and
    // rho0 negative together.
    SingleCone_t(const Ellipsoid_t& ellipsoid, double phi0, double k0)
        : e(std::sqrt(grid::EccentricitySquared(ellipsoid))), n(std::sin(phi0))
    {
        const double es = e * n;
        rho0 = k0 * ellipsoid.a * std::cos(phi0) / (n * std::sqrt(1 - es * es));
        psi0 = IsometricLatitude(phi0, e);
    }
    double e, n, rho0, psi0;
};

} // namespace

EastNorth_t LambertConical_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const
{
    const SingleCone_t cone(ellipsoid, originLatitude_, scale_);
    // R is the distance from the apex as a fraction of rho0. At the origin latitude on the central
    // meridian R is 1 and theta is 0, so the result is exactly the false easting and northing.
    const double R = std::exp(-cone.n * (IsometricLatitude(position.latitude, cone.e) - cone.psi0));
    const double theta = cone.n * (position.longitude - centralMeridian_);
    const double e = falseEasting_ + cone.rho0 * R * std::sin(theta);
    const double n = falseNorthing_ + cone.rho0 * (1 - R * std::cos(theta));
    // Written as a negated test so that NaN is refused too. It comes before rounding, so even -0.3
    // is out of range here.
    if (!(e >= 0 && n >= 0)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return EastNorth_t{grid::Round(e, __FILE__, __LINE__), grid::Round(n, __FILE__, __LINE__)};
}

RadianPosition_t LambertConical_t::FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const
{
    const SingleCone_t cone(ellipsoid, originLatitude_, scale_);
    // C equals rho0 * R * cos(theta), the distance from the apex measured along the central
    // meridian. Dividing the easting offset by it leaves tan(theta), and dividing C by rho0 *
    // cos(theta) then leaves R, whose logarithm gives the isometric latitude. For a southern cone
    // C and rho0 are both negative, so the logarithm still gets a positive argument.
    const double C = cone.rho0 - (northing - falseNorthing_);
    const double theta = std::atan((easting - falseEasting_) / C);
    const double t = std::exp(cone.psi0 - std::log(C / (cone.rho0 * std::cos(theta))) / cone.n);
    RadianPosition_t out;
    out.latitude = LatitudeFromIsometric(t, cone.e, ellipsoid.a, 0);
    out.longitude = theta / cone.n + centralMeridian_;
    return out;
}

// Meridians lean by the longitude difference times the sine of the origin latitude, positive to
// the east. With an origin at 30 degrees, a point 4 degrees east gets 4 * 0.5 = 2 degrees.
// Normalize works on radians, so the conversion to degrees comes last. The datum is not used.
double LambertConical_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    return grid::Normalize(radians.longitude - centralMeridian_) * std::sin(originLatitude_) * kRadiansToDegrees;
}

TwoParallelLambertConicConformal_t::TwoParallelLambertConicConformal_t(int gridId, double originLatitudeDegrees,
                                                                       double centralMeridianDegrees,
                                                                       double firstParallelDegrees,
                                                                       double secondParallelDegrees,
                                                                       double falseEasting, double falseNorthing)
    : gridId_(gridId), originLatitude_(grid::Radians(originLatitudeDegrees)),
      centralMeridian_(grid::Radians(centralMeridianDegrees)), firstParallel_(grid::Radians(firstParallelDegrees)),
      secondParallel_(grid::Radians(secondParallelDegrees)), falseEasting_(falseEasting), falseNorthing_(falseNorthing)
{
}

namespace {

// Radius of the parallel at phi as a fraction of the semi-major axis: 1 at the equator, falling to
// 0 at a pole.
double ConeM(double phi, double e)
{
    const double es = e * std::sin(phi);
    return std::cos(phi) / std::sqrt(1 - es * es);
}

// This is exp(-psi), the reciprocal of the t that LatitudeFromIsometric takes: 1 at the equator
// and shrinking toward the north pole.
double ConeT(double phi, double e)
{
    const double es = e * std::sin(phi);
    return std::tan(kPi / 4 - phi / 2) / std::pow((1 - es) / (1 + es), e / 2);
}

// A figure from -0.5 up to 0 is taken as 0; the grid holds six digits.
double TwoParallelFigure(double v)
{
    // The negated test refuses NaN as well. The upper bound stops a figure such as 999999.7 from
    // rounding to seven digits.
    if (!(v > -0.5 && v < 999999.5)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return v <= 0 ? 0 : v;
}

} // namespace

TwoParallelLambertConicConformal_t::Cone_t TwoParallelLambertConicConformal_t::ConeOf(const Ellipsoid_t& ellipsoid) const
{
    Cone_t cone;
    cone.e = std::sqrt(grid::EccentricitySquared(ellipsoid));
    const double m1 = ConeM(firstParallel_, cone.e), m2 = ConeM(secondParallel_, cone.e);
    const double t1 = ConeT(firstParallel_, cone.e), t2 = ConeT(secondParallel_, cone.e);
    // The constant is chosen so that the scale is true on both parallels. They must differ,
    // because equal ones make this 0 / 0. aF then fixes the size of the cone from the first
    // parallel, and rho0 is the radius at the origin latitude, from which northings are counted.
    cone.n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
    cone.aF = ellipsoid.a * m1 / (cone.n * std::pow(t1, cone.n));
    cone.rho0 = cone.aF * std::pow(ConeT(originLatitude_, cone.e), cone.n);
    return cone;
}

EastNorth_t TwoParallelLambertConicConformal_t::ToGrid(const RadianPosition_t& position,
                                                       const Ellipsoid_t& ellipsoid) const
{
    const Cone_t cone = ConeOf(ellipsoid);
    const double rho = cone.aF * std::pow(ConeT(position.latitude, cone.e), cone.n);
    const double theta = cone.n * (position.longitude - centralMeridian_);
    const double e = TwoParallelFigure(falseEasting_ + rho * std::sin(theta));
    const double n = TwoParallelFigure(falseNorthing_ + cone.rho0 - rho * std::cos(theta));
    return EastNorth_t{grid::Round(e, __FILE__, __LINE__), grid::Round(n, __FILE__, __LINE__)};
}

RadianPosition_t TwoParallelLambertConicConformal_t::FromGrid(const Ellipsoid_t& ellipsoid, double easting,
                                                              double northing) const
{
    const Cone_t cone = ConeOf(ellipsoid);
    const double dE = easting - falseEasting_;
    const double dN = northing - falseNorthing_;
    // Undoes rho = aF * t^n from ToGrid. The root is never negative, so aF must be positive, which
    // holds for a northern cone with n above 0.
    const double t = std::pow(std::sqrt(dE * dE + (cone.rho0 - dN) * (cone.rho0 - dN)) / cone.aF, 1 / cone.n);
    const double theta = std::atan(dE / (cone.rho0 - dN));
    RadianPosition_t out;
    // The fixed-point iteration on 1/t gives the same latitude as the one on t from the north.
    out.latitude = LatitudeFromIsometric(1 / t, cone.e, ellipsoid.a, kHalfPi - 2 * std::atan(t));
    out.longitude = theta / cone.n + centralMeridian_;
    return out;
}

double TwoParallelLambertConicConformal_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    return grid::Normalize(radians.longitude - centralMeridian_) * std::sin(originLatitude_) * kRadiansToDegrees;
}

namespace {
constexpr double kIndoScale = 0.997;
const double kIndoMeridian = grid::Radians(110);
} // namespace

EastNorth_t IndoEquat_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const
{
    const double e2 = grid::EccentricitySquared(ellipsoid);
    // The point at 110 degrees east on the equator comes out as 3900000, 900000. Mercator spacing
    // is linear in longitude, while the northing grows with the isometric latitude.
    const double e = 3900000 + kIndoScale * ellipsoid.a * (position.longitude - kIndoMeridian);
    const double n = 900000 + kIndoScale * ellipsoid.a * IsometricLatitude(position.latitude, std::sqrt(e2));
    const EastNorth_t out{grid::Round(e, __FILE__, __LINE__), grid::Round(n, __FILE__, __LINE__)};
    // The test is on the rounded figures, unlike the one in LambertConical_t::ToGrid.
    if (out.easting < 0 || out.northing < 0) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return out;
}

RadianPosition_t IndoEquat_t::FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const
{
    const double e = std::sqrt(grid::EccentricitySquared(ellipsoid));
    // t is exp(-psi) as in ConeT, hence 1 / t in the call below. The starting value is the
    // latitude a sphere would give.
    const double t = std::exp(-(northing - 900000) / (kIndoScale * ellipsoid.a));
    RadianPosition_t out;
    out.latitude = LatitudeFromIsometric(1 / t, e, ellipsoid.a, kHalfPi - 2 * std::atan(t));
    // The factor is 1 / 0.997, the inverse of kIndoScale, and must change along with it.
    out.longitude = (easting - 3900000) * 1.0030090270812437 / ellipsoid.a + kIndoMeridian;
    return out;
}

} // namespace geo
