/*
 * Converts between latitude and longitude and Dutch grid metres with fixed polynomials around one
 * origin, not with a projection computed from an ellipsoid. Both directions scale the offset from
 * the origin, sum a coefficient table and add the origin's own value. The ellipsoid arguments are
 * ignored, so positions must already be on the datum the coefficients suit. Forward and inverse
 * tables are separate approximations and have to be changed together.
 */
#include "geo/GEO_NationalGrids.h"

#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {

constexpr double kDutchOriginLatitude = 52.156160556;   // degrees
constexpr double kDutchOriginLongitude = 5.387638889;   // degrees
constexpr double kDutchFalseEasting = 155000;
constexpr double kDutchFalseNorthing = 463000;

struct Term_t {
    int p, q;
    double c;
};

// Easting and northing in metres from dphi^p dlambda^q (units of 10000 arc-seconds).
constexpr Term_t kEasting[] = {{0, 1, 190066.98903}, {1, 1, -11830.85831}, {2, 1, -114.19754},
                               {0, 3, -32.3836},     {3, 1, -2.34078},     {1, 3, -0.60639},
                               {2, 3, 0.15774},      {4, 1, -0.04158},     {0, 5, -0.00661}};
constexpr Term_t kNorthing[] = {{1, 0, 309020.3181}, {0, 2, 3638.36193}, {1, 2, -157.95222}, {2, 0, 72.97141},
                                {3, 0, 59.79734},    {2, 2, -6.43481},   {0, 4, 0.09351},    {3, 2, -0.07379},
                                {1, 4, -0.05419},    {4, 0, -0.03444}};
// Latitude and longitude in arc-seconds from dX^p dY^q (units of 100 km).
constexpr Term_t kLatitude[] = {{0, 1, 3236.0331637}, {2, 0, -32.5915821}, {0, 2, -0.2472814}, {2, 1, -0.8501341},
                                {0, 3, -0.0655238},   {2, 2, -0.0171137},  {4, 0, 0.0052771},  {2, 3, -0.0003859},
                                {4, 1, 0.0003314},    {0, 4, 0.0000371},   {4, 2, 0.0000143},  {2, 4, -0.000009}};
constexpr Term_t kLongitude[] = {{1, 0, 5261.3028966}, {1, 1, 105.9780241}, {1, 2, 2.4576469},  {3, 0, -0.8192156},
                                 {3, 1, -0.0560092},   {1, 3, 0.0560089},   {3, 2, -0.0025614}, {1, 4, 0.001277},
                                 {5, 0, 0.0002574},    {3, 3, -0.0000973},  {5, 1, 0.0000293},  {1, 5, 0.0000291}};

// No table has a term with both powers zero, so a zero offset sums to zero and the origin lands on
// 155000, 463000.
template <std::size_t N>
double Sum(const Term_t (&terms)[N], double u, double v)
{
    double sum = 0;
    for (const Term_t& t : terms) sum += t.c * std::pow(u, t.p) * std::pow(v, t.q);
    return sum;
}

} // namespace

EastNorth_t Dutch_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t&) const
{
    // A degree is 3600 arc-seconds, or 0.36 units. One degree north of the origin gives dphi =
    // 0.36 and a northing of about 463000 + 111260 = 574260, with the easting still 155000.
    const double dphi = 0.36 * (position.latitude * kRadiansToDegrees - kDutchOriginLatitude);
    const double dlambda = 0.36 * (position.longitude * kRadiansToDegrees - kDutchOriginLongitude);
    const double e = kDutchFalseEasting + Sum(kEasting, dphi, dlambda);
    const double n = kDutchFalseNorthing + Sum(kNorthing, dphi, dlambda);
    // The negated form also rejects not a number, before the conversion to integers.
    if (!(e >= 0 && e < 10000000 && n >= 0 && n < 10000000)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return EastNorth_t{grid::Round(e, __FILE__, __LINE__), grid::Round(n, __FILE__, __LINE__)};
}

RadianPosition_t Dutch_t::FromGrid(const Ellipsoid_t&, double easting, double northing) const
{
    // For easting 255000 and northing 463000, dx is 1 and dy is 0. The longitude sum is then about
    // 5260.48 arc-seconds, 1.4612 degrees, which gives 6.8489.
    const double dx = (easting - kDutchFalseEasting) * 1e-5;
    const double dy = (northing - kDutchFalseNorthing) * 1e-5;
    RadianPosition_t out;
    out.latitude = grid::Radians(kDutchOriginLatitude + Sum(kLatitude, dx, dy) / 3600);
    out.longitude = grid::Radians(kDutchOriginLongitude + Sum(kLongitude, dx, dy) / 3600);
    return out;
}

// Measured from the origin's meridian with the position as given; neither the datum nor the
// polynomials enter.
double Dutch_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    return GridConvergence(radians.longitude - grid::Radians(kDutchOriginLongitude), radians.latitude);
}

} // namespace geo
