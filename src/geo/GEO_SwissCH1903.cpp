/*
 * Projects positions to Swiss grid metres and back in two stages: from the ellipsoid to a
 * conformal sphere, then by a Mercator projection on that sphere after rotating it. ToGrid has a
 * closed form, whereas FromGrid must iterate for the ellipsoidal latitude. Both build the same
 * ConformalSphere_t from the ellipsoid passed in, so a round trip needs the same ellipsoid each
 * way.
 */
#include "geo/GEO_NationalGrids.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_Ellipsoid.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {

// Stays in degrees, unlike the central meridian below, which is converted to radians.
constexpr double kReferenceLatitude = 46.95240556;
const double kSwissCentralMeridian = grid::Radians(7.43958333);
constexpr double kSwissFalseEasting = 600000;
constexpr double kSwissFalseNorthing = 200000;

// The ellipsoid's share of the isometric latitude; SphereLatitude subtracts it and the loop in
// FromGrid adds it back.
double HalfLogRatio(double e, double phi)
{
    const double es = e * std::sin(phi);
    return e / 2 * std::log((1 + es) / (1 - es));
}

// Latitude on the conformal sphere.
double SphereLatitude(const ConformalSphere_t& sphere, double e, double phi)
{
    return 2 * std::atan(std::exp(sphere.alpha * std::log(std::tan(kPi / 4 + phi / 2)) + sphere.K -
                                  sphere.alpha * HalfLogRatio(e, phi))) -
           kHalfPi;
}

} // namespace

EastNorth_t SwissCH1903_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const
{
    const ConformalSphere_t sphere(ellipsoid, kReferenceLatitude, 1.0);
    const double e = std::sqrt(grid::EccentricitySquared(ellipsoid));
    const double b = SphereLatitude(sphere, e, position.latitude);
    const double l = sphere.alpha * (position.longitude - kSwissCentralMeridian);
    const double sb0 = std::sin(sphere.b0), cb0 = std::cos(sphere.b0);
    // Rotates the sphere so that the point b = b0, l = 0 lands on the new equator. There lBar and
    // bBar are both 0, which yields exactly 600000, 200000.
    const double lBar = std::atan(std::cos(b) * std::sin(l) / (std::sin(b) * sb0 + std::cos(b) * std::cos(l) * cb0));
    const double bBar = std::asin(cb0 * std::sin(b) - sb0 * std::cos(b) * std::cos(l));
    const double E = sphere.radius * lBar + kSwissFalseEasting;
    const double N = sphere.radius / 2 * std::log((1 + std::sin(bBar)) / (1 - std::sin(bBar))) + kSwissFalseNorthing;
    // Accepts nothing more than 600 km west or 200 km south of the origin in grid metres; the
    // negated form also rejects NaN.
    if (!(E >= 0 && N >= 0)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return EastNorth_t{grid::Round(E, __FILE__, __LINE__), grid::Round(N, __FILE__, __LINE__)};
}

RadianPosition_t SwissCH1903_t::FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const
{
    const ConformalSphere_t sphere(ellipsoid, kReferenceLatitude, 1.0);
    const double e = std::sqrt(grid::EccentricitySquared(ellipsoid));
    const double lBar = (easting - kSwissFalseEasting) / sphere.radius;
    // Inverse of the logarithm in ToGrid; tanh keeps the argument within the domain of asin.
    const double bBar = std::asin(std::tanh((northing - kSwissFalseNorthing) / sphere.radius));
    const double sb0 = std::sin(sphere.b0), cb0 = std::cos(sphere.b0);
    const double b = std::asin(cb0 * std::sin(bBar) + sb0 * std::cos(bBar) * std::cos(lBar));
    const double l =
        std::atan(std::cos(bBar) * std::sin(lBar) / (cb0 * std::cos(bBar) * std::cos(lBar) - sb0 * std::sin(bBar)));
    RadianPosition_t out;
    out.longitude = kSwissCentralMeridian + l / sphere.alpha;
    // Solves the SphereLatitude formula for the isometric latitude, leaving the term that depends
    // on the unknown phi to the loop.
    const double w = (std::log(std::tan(kPi / 4 + b / 2)) - sphere.K) / sphere.alpha;
    double phi = b;
    // Fixed-point iteration starting from the sphere latitude. It stops once a step is under half
    // a metre on the ground (about 7.8e-8 radians for a = 6378137), and after ten rounds the last
    // value is used as it is.
    for (int evaluations = 0; evaluations < 10; ++evaluations) {
        const double next = 2 * std::atan(std::exp(w + HalfLogRatio(e, phi))) - kHalfPi;
        const double change = next - phi;
        phi = next;
        if (std::fabs(change) < 0.5 / ellipsoid.a) break;
    }
    out.latitude = phi;
    return out;
}

double SwissCH1903_t::GetConvergence(const Position_t& position, const Datum_t& datum) const
{
    // Takes the position without a datum shift; the datum supplies just the ellipsoid. On the
    // central meridian l is 0 and so is the result.
    const ConformalSphere_t sphere(datum.ellipsoid, kReferenceLatitude, 1.0);
    const RadianPosition_t radians(position);
    const double l = sphere.alpha * (radians.longitude - kSwissCentralMeridian);
    return std::atan(std::sin(l) / (std::cos(radians.latitude) / std::tan(sphere.b0) +
                                    std::sin(radians.latitude) * std::cos(l))) *
           kRadiansToDegrees;
}

} // namespace geo
