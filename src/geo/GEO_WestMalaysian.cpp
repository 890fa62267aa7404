/*
 * Converts positions to a letter pair with easting and northing, and back, through a skewed
 * Mercator projection. The ellipsoid is first mapped to a conformal sphere, the sphere is
 * projected along a tilted axis to u and v, and these are turned and shifted into grid axes.
 * FromGrid undoes the steps in reverse order. Parse runs FromGrid and then ToGrid, so text must
 * survive the round trip to be accepted.
 */
#include "geo/GEO_NationalGrids.h"

#include "geo/GEO_BritNational.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_Ellipsoid.h"
#include "geo/GEO_GridMath.h"
#include "geo/GEO_LambertConical.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {

constexpr double kWestMalaysianReferenceLatitude = 4;
constexpr double kWestMalaysianScale = 0.99984;
const double kSkewLongitude = grid::Radians(105.236442875);
// Cosine and sine of one angle, so their squares must add up to 1. They set both the tilt of the
// projection and the turn back to grid axes, and GetConvergence uses their ratio as the literal
// 0.75.
constexpr double kCos = 0.8;
constexpr double kSin = 0.6;
constexpr double kWestMalaysianFalseEasting = 804671.299784;

// Isometric latitude on the conformal sphere.
double SphereIsometric(const ConformalSphere_t& sphere, double e, double phi)
{
    // The two logarithms are the inverse hyperbolic tangents of s and es written out. At the
    // equator both vanish and the result is K; phi must stay short of the poles for a finite
    // result.
    const double s = std::sin(phi);
    const double es = e * s;
    return sphere.alpha * (0.5 * std::log((1 + s) / (1 - s)) - e / 2 * std::log((1 + es) / (1 - es))) + sphere.K;
}

} // namespace

MalaysianCoordinate_t WestMalaysian_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t& ellipsoid) const
{
    const ConformalSphere_t sphere(ellipsoid, kWestMalaysianReferenceLatitude, kWestMalaysianScale);
    const double e = std::sqrt(grid::EccentricitySquared(ellipsoid));
    const double q = SphereIsometric(sphere, e, position.latitude);
    // Counted positive to the west of the skew longitude, which is why FromGrid subtracts l at its
    // end.
    const double l = sphere.alpha * (kSkewLongitude - position.longitude);
    const double R = sphere.radius;
    // A plain arctangent is enough only while cos(l) is positive, that is, with l within 90
    // degrees of zero.
    const double u = R * std::atan((kCos * std::sinh(q) + kSin * std::sin(l)) / std::cos(l));
    const double d = (kSin * std::sinh(q) - kCos * std::sin(l)) / std::cosh(q);
    const double v = R / 2 * std::log((1 + d) / (1 - d));
    const double E = kCos * v - kSin * u + kWestMalaysianFalseEasting;
    const double N = kCos * u + kSin * v;

    MalaysianCoordinate_t out;
    out.easting = grid::Round(E, __FILE__, __LINE__);
    out.northing = grid::Round(N, __FILE__, __LINE__);
    // The limits are tested on the rounded figures, and before the letters: a negative figure
    // would give a negative index.
    if (out.easting < 0 || out.easting >= 1000000 || out.northing < 0 || out.northing >= 1000000)
        throw glo::OutOfRange_t(__FILE__, __LINE__);
    const std::string& letters = NationalGridLetters();
    // The first letter picks a 500 km square and the second a 100 km square within it, both in
    // rows of five. Easting 650000 and northing 320000 give index 0 * 5 + 1 = 1, then 1 + 3 * 5 =
    // 16. The figures themselves keep their full length.
    out.letters[0] = letters[static_cast<std::size_t>(((out.northing / 500000) % 5) * 5 + (out.easting / 500000) % 5)];
    out.letters[1] =
        letters[static_cast<std::size_t>((out.easting % 500000) / 100000 + ((out.northing % 500000) / 100000) * 5)];
    return out;
}

RadianPosition_t WestMalaysian_t::FromGrid(const Ellipsoid_t& ellipsoid, double easting, double northing) const
{
    const ConformalSphere_t sphere(ellipsoid, kWestMalaysianReferenceLatitude, kWestMalaysianScale);
    const double e2 = grid::EccentricitySquared(ellipsoid);
    const double e = std::sqrt(e2);
    const double R = sphere.radius;
    // The two added constants are the false easting already turned: 0.6 * 804671.299784 =
    // 482802.7798704 and 0.8 * 804671.299784 = 643737.0398272. They must change together with it.
    const double u = (kCos * northing - kSin * easting + 482802.7798704) / R;
    const double v = (kCos * easting + kSin * northing - 643737.0398272) / R;
    const double sinB = (kCos * std::sin(u) + kSin * std::sinh(v)) / std::cosh(v);
    // Undoes SphereIsometric: t is the isometric latitude on the ellipsoid.
    const double t = (std::atanh(sinB) - sphere.K) / sphere.alpha;
    const double l = std::atan((kSin * std::sin(u) - kCos * std::sinh(v)) / std::cos(u)) / sphere.alpha;
    double phi = t;
    for (int steps = 0; steps < 10; ++steps) {
        const double s = std::sin(phi);
        // A Newton step: the difference in isometric latitude divided by that latitude's
        // derivative at phi. The loop ends once a step is under half a metre on the ground, with
        // that step already added.
        const double change = (t - IsometricLatitude(phi, e)) * std::cos(phi) * (1 - e2 * s * s) / (1 - e2);
        phi += change;
        if (std::fabs(change) < 0.5 / ellipsoid.a) break;
    }
    RadianPosition_t out;
    out.latitude = phi;
    out.longitude = kSkewLongitude - l;
    return out;
}

PositionText_t WestMalaysian_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const MalaysianCoordinate_t c = ToGrid(radians, datum.ellipsoid);
    grid::TextWriter_t out;
    out << c.letters[0] << c.letters[1] << ' ' << c.easting << ' ' << c.northing;
    return PositionText_t(out.str(), radians.elevation);
}

Position_t WestMalaysian_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const std::string letters = in.Word(grid::kLetterUnreadable, __LINE__);
    if (letters.size() != 2) grid::ThrowInvalid(grid::kLetterCount, __FILE__, __LINE__);
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);
    if (easting >= 1000000) grid::ThrowInvalid(grid::kMalaysianEastingTooLarge, __FILE__, __LINE__);
    if (northing >= 1000000) grid::ThrowInvalid(grid::kMalaysianNorthingTooLarge, __FILE__, __LINE__);

    const RadianPosition_t radians = FromGrid(datum.ellipsoid, easting, northing);
    MalaysianCoordinate_t back;
    try {
        back = ToGrid(radians, datum.ellipsoid);
    } catch (const glo::OutOfRange_t&) {
        grid::ThrowInvalid(grid::kOutsideGrid, __FILE__, __LINE__);
    }
    // ToGrid rounds to whole metres, which alone can account for half a metre of the 1.5 allowed.
    grid::CheckInverse(easting, northing, back.easting, back.northing, 1.5, __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double WestMalaysian_t::GetConvergence(const Position_t& position, const Datum_t& datum) const
{
    const ConformalSphere_t sphere(datum.ellipsoid, kWestMalaysianReferenceLatitude, kWestMalaysianScale);
    const double e = std::sqrt(grid::EccentricitySquared(datum.ellipsoid));
    const RadianPosition_t radians(position);
    const double q = SphereIsometric(sphere, e, radians.latitude);
    const double l = sphere.alpha * (kSkewLongitude - radians.longitude);
    // The second arctangent takes off the fixed turn of the grid axes: at l = 0 and q = 0 both are
    // equal and the result is 0.
    return (std::atan(-0.75 / (std::cos(l) * std::cosh(q)) - std::tan(l) * std::tanh(q)) - std::atan(-0.75)) *
           kRadiansToDegrees;
}

} // namespace geo
