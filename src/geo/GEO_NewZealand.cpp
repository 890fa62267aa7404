#include "geo/GEO_NationalGrids.h"

#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <complex>

namespace geo {

// The coefficients of the New Zealand Map Grid from its published definition by Land Information
// New Zealand (LINZ, "New Zealand Map Grid" projection parameters; the projection of W. I. Reilly,
// "A conformal mapping projection with minimum scale error", Survey Review, 1973): A for the
// latitude series, B for the forward complex polynomial, C for its first inverse estimate and D
// for the inverse latitude series.
namespace {

using Complex_t = std::complex<double>;

constexpr double kA[10] = {0.6399175073,  -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                           -0.0055161,    0.0026906,     -0.001333,   0.00067,     -0.00034};
const Complex_t kB[6] = {{0.7557853228, 0.0},        {0.249204646, 0.003371507}, {-0.001541739, 0.041058560},
                         {-0.10162907, 0.01727609},  {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
const Complex_t kC[6] = {{1.3231270439, 0.0},       {-0.577245789, -0.007809598}, {0.508307513, -0.112208952},
                         {-0.15094762, 0.18200602}, {1.01418179, 1.64497696},     {1.9660549, 2.5127645}};
constexpr double kD[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                          0.007317,     0.01220,      0.00394,     -0.0013};

constexpr double kA_axis = 6378388;
constexpr double kNewZealandFalseEasting = 2510000;
constexpr double kNewZealandFalseNorthing = 6023150;
const double kNewZealandOriginLatitude = grid::Radians(-41);
const double kNewZealandOriginLongitude = grid::Radians(173);

} // namespace

EastNorth_t NewZealand_t::ToGrid(const RadianPosition_t& position, const Ellipsoid_t&) const
{
    // Latitude difference in units of 10^5 arc-seconds.
    const double dphi = (position.latitude - kNewZealandOriginLatitude) * 2.062648062;
    double dpsi = 0, power = 1;
    for (const double a : kA) {
        power *= dphi;
        dpsi += a * power;
    }
    const Complex_t zeta(dpsi, position.longitude - kNewZealandOriginLongitude);
    Complex_t z = 0, zpower = 1;
    for (const Complex_t& b : kB) {
        zpower *= zeta;
        z += b * zpower;
    }
    const double n = kNewZealandFalseNorthing + kA_axis * z.real();
    const double e = kNewZealandFalseEasting + kA_axis * z.imag();
    if (!(e >= 0 && e < 10000000 && n >= 0 && n < 10000000)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return EastNorth_t{grid::Round(e, __FILE__, __LINE__), grid::Round(n, __FILE__, __LINE__)};
}

RadianPosition_t NewZealand_t::FromGrid(const Ellipsoid_t&, double easting, double northing) const
{
    const Complex_t z((northing - kNewZealandFalseNorthing) * 1.5677942451917318e-7, (easting - kNewZealandFalseEasting) * 1.5677942451917318e-7);
    Complex_t zeta0 = 0, power = 1;
    for (const Complex_t& c : kC) {
        power *= z;
        zeta0 += c * power;
    }
    // One Newton-Raphson step on the forward polynomial.
    Complex_t numerator = z, denominator = kB[0];
    power = zeta0;
    for (int k = 2; k <= 6; ++k) {
        const Complex_t before = power;  // zeta0^(k-1)
        power *= zeta0;                  // zeta0^k
        numerator += static_cast<double>(k - 1) * kB[k - 1] * power;
        denominator += static_cast<double>(k) * kB[k - 1] * before;
    }
    const Complex_t zeta = numerator / denominator;
    double dphi = 0, p = 1;
    for (const double d : kD) {
        p *= zeta.real();
        dphi += d * p;
    }
    RadianPosition_t out;
    out.latitude = kNewZealandOriginLatitude + dphi * 0.4848136812202333;
    out.longitude = kNewZealandOriginLongitude + zeta.imag();
    return out;
}

double NewZealand_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    return GridConvergence(radians.longitude - kNewZealandOriginLongitude, radians.latitude);
}

} // namespace geo
