/*
 * Looks up reference ellipsoids by number and derives the conformal sphere that touches one of
 * them at a reference latitude. The table is constant and shared, and callers get a reference into
 * it. The sphere's constructor does all its work at once from the ellipsoid's curvature at phi0,
 * so changing one public field later does not update the others.
 */
#include "geo/GEO_Ellipsoid.h"

#include "geo/GEO_Constants.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {

// f is the double nearest to 1 / (1/f), not the quotient of the rounded inverse.
const Ellipsoid_t kEllipsoids[kEllipsoidCount] = {
    {6378137, 0.0033528106647474805},  // 1: 1/f = 298.257223563
    {6377563.396, 0.0033408506414970775},  // 2: 1/f = 299.3249646
    {6377340.189, 0.0033408506414970775},  // 3: 1/f = 299.3249646
    {6378160, 0.003352891869237217},  // 4: 1/f = 298.25
    {6377397.155, 0.003342773182174806},  // 5: 1/f = 299.1528128
    {6377483.865, 0.003342773182174806},  // 6: 1/f = 299.1528128
    {6378206.4, 0.0033900753040885176},  // 7: 1/f = 294.9786982
    {6378249.145, 0.003407561378699334},  // 8: 1/f = 293.465
    {6377104, 0.0033333333333333335},  // 9: 1/f = 300
    {6377276.345, 0.003324449296662885},  // 10: 1/f = 300.8017
    {6377304.063, 0.003324449296662885},  // 11: 1/f = 300.8017
    {6378155, 0.003352329869259135},  // 12: 1/f = 298.3
    {6378160, 0.0033529233468076146},  // 13: 1/f = 298.2472
    {6378137, 0.003352810681182319},  // 14: 1/f = 298.257222101
    {6378200, 0.003352329869259135},  // 15: 1/f = 298.3
    {6378270, 0.003367003367003367},  // 16: 1/f = 297
    {6378388, 0.003367003367003367},  // 17: 1/f = 297
    {6378245, 0.003352329869259135},  // 18: 1/f = 298.3
    {6378160, 0.003352891869237217},  // 19: 1/f = 298.25
    {6378135, 0.003352779454167505},  // 20: 1/f = 298.26
    {6378155, 0.003352891869237217},  // 21: 1/f = 298.25
};

} // namespace

const Ellipsoid_t& BuiltInEllipsoid(int number)
{
    // Numbers start at 1 and the array at 0: number 1 reads entry 0 and number 21 reads entry 20.
    if (number < 1 || number > kEllipsoidCount) throw glo::OutOfRange_t("GEO_Ellipsoid.cpp", __LINE__);
    return kEllipsoids[number - 1];
}

ConformalSphere_t::ConformalSphere_t(const Ellipsoid_t& ellipsoid, double referenceLatitudeDegrees, double scale)
    : phi0(referenceLatitudeDegrees / kRadiansToDegrees), k0(scale)
{
    const double e2 = 2 * ellipsoid.f - ellipsoid.f * ellipsoid.f;
    const double e = std::sqrt(e2);
    const double s = std::sin(phi0);
    const double c = std::cos(phi0);
    const double w = 1 - e2 * s * s;
    const double n = ellipsoid.a / std::sqrt(w);
    // m is the radius of curvature along the meridian and n the one across it; their geometric
    // mean r is the sphere's radius before scaling.
    const double m = ellipsoid.a * (1 - e2) / std::pow(w, 1.5);
    const double r = std::sqrt(m * n);
    alpha = std::sqrt(1 + e2 / (1 - e2) * c * c * c * c);
    const double x = r * alpha / (n * c);
    // The first logarithm is the inverse hyperbolic cosine of x, which needs x to be at least 1.
    K = std::log(x + std::sqrt(x * x - 1)) -
        0.5 * alpha * (std::log((1 + s) / (1 - s)) - e * std::log((1 + e * s) / (1 - e * s)));
    const double q = s / alpha;
    // The arcsine of q, written as an arctangent. alpha is at least 1, so b0 is never further from
    // the equator than phi0.
    b0 = std::atan(q / std::sqrt(1 - q * q));
    // The scale enters only here; alpha, K and b0 do not depend on it.
    radius = k0 * r;
}

} // namespace geo
