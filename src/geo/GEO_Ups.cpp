/*
 * Converts between positions and polar grid coordinates centred on a false origin of 2000000,
 * 2000000 at each pole. Project is the unrounded forward step: ToUps rounds its result and adds
 * the letter, and Parse uses it to test what FromUps returned. The letter carries the hemisphere,
 * since the same easting and northing occur at both poles.
 */
#include "geo/GEO_Ups.h"

#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {

constexpr double kFalseOrigin = 2000000;

// Both limits count as inside: exactly 84 and exactly -80 degrees are accepted.
bool InUpsLatitudes(double latitude)
{
    const double d = latitude * kRadiansToDegrees;
    return !(d > -80 && d < 84);
}

// Distance from the pole in metres on the International 1924 ellipsoid with scale 0.994, from
// the angle to the nearer pole.
double PolarDistance(double c)
{
    // Odd polynomial in c, evaluated by Horner's rule; at the pole c is 0 and so is the distance.
    const double c2 = c * c;
    return c * (6361536.988459 + c2 * (508600.09984 + c2 * (53122.087 + c2 * (5252.83 + c2 * (539.4 + c2 * 54)))));
}

} // namespace

void Ups_t::Project(const RadianPosition_t& position, double& easting, double& northing)
{
    const bool north = position.latitude >= 0;
    const double rho = PolarDistance(kHalfPi - std::fabs(position.latitude));
    easting = kFalseOrigin + rho * std::sin(position.longitude);
    const double dy = rho * std::cos(position.longitude);
    // Longitude 0 points down the grid in the north and up it in the south, so a point on that
    // meridian has northing 2000000 - rho or 2000000 + rho.
    northing = north ? kFalseOrigin - dy : kFalseOrigin + dy;
}

UpsCoordinate_t Ups_t::ToUps(const RadianPosition_t& position)
{
    double easting = 0, northing = 0;
    Project(position, easting, northing);
    const bool north = position.latitude >= 0;
    UpsCoordinate_t out;
    out.easting = grid::Round(easting, __FILE__, __LINE__);
    out.northing = grid::Round(northing, __FILE__, __LINE__);
    // From the rounded easting: on the meridian through the pole a sine of -1e-16 must not pick
    // the western letter for an easting written as 2000000.
    if (out.easting < kFalseOrigin)
        out.letter = north ? 'Y' : 'A';
    else
        out.letter = north ? 'Z' : 'B';
    return out;
}

RadianPosition_t Ups_t::FromUps(char letter, double easting, double northing)
{
    // Fixed flattening to match PolarDistance; the datum's ellipsoid plays no part here.
    const double f = 1.0 / 297;
    const double e2 = 2 * f - f * f;
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double x = easting - kFalseOrigin;
    double y = northing - kFalseOrigin;
    // Undoes the northern sign flip of Project, so that positive y points towards longitude 0 in
    // both hemispheres.
    if (letter >= 'Y') y = -y;

    RadianPosition_t out;
    if (y != 0) {
        out.longitude = std::atan(x / y);
        // atan covers just the half with positive y. With x and y both -100000 it gives 45
        // degrees, and adding pi makes 225, that is 135 west, so the longitude may exceed pi here.
        if (y < 0) out.longitude += kPi;
    } else {
        out.longitude = x == 0 ? 0 : x > 0 ? kHalfPi : -kHalfPi;
    }
    const double rho = std::sqrt(x * x + y * y);
    // Conformal latitude, computed as if north: rho = 0 gives 90 degrees. The sign is set before
    // the series below, whose sine terms are odd and so serve both hemispheres.
    double chi = kHalfPi - 2 * std::atan(rho * 7.912869807970475e-8);
    if (!(letter > 'B')) chi = -chi;
    const double u = e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360;
    const double t = 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520;
    out.latitude = chi + u * std::sin(2 * chi) + t * std::sin(4 * chi);
    return out;
}

PositionText_t Ups_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    // Tested after the datum shift, so the shifted latitude decides whether a position near a
    // limit is accepted.
    if (!InUpsLatitudes(radians.latitude)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    const UpsCoordinate_t ups = ToUps(radians);
    grid::TextWriter_t out;
    out << ups.letter << ' ' << ups.easting << ' ' << ups.northing;
    return PositionText_t(out.str(), radians.elevation);
}

Position_t Ups_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const std::string letter = in.Word(grid::kLetterUnreadable, __LINE__);
    if (letter.size() != 1) grid::ThrowInvalid(grid::kUpsLetterCount, __FILE__, __LINE__);
    // Only the four UPS letters: any other character would silently pick a hemisphere.
    const char l = letter[0];
    if (l != 'A' && l != 'B' && l != 'Y' && l != 'Z') grid::ThrowInvalid(grid::kUpsLetterRange, __FILE__, __LINE__);
    const double easting = in.Easting(__LINE__);
    const double northing = in.Northing(__LINE__);

    const RadianPosition_t radians = FromUps(l, easting, northing);
    // Projects the result forward again for comparison with the typed numbers. PolarDistance is a
    // separate formula from the inverse, so the comparison also shows how well the two agree at
    // this distance from the pole.
    double backEasting = 0, backNorthing = 0;
    Project(radians, backEasting, backNorthing);
    grid::CheckInverse(easting, northing, backEasting, backNorthing, 1.0, __FILE__, __LINE__);
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double Ups_t::GetConvergence(const Position_t& position, const Datum_t&) const
{
    const RadianPosition_t radians(position);
    if (!InUpsLatitudes(radians.latitude)) throw glo::OutOfRange_t(__FILE__, __LINE__);
    // Meridians are straight lines through the pole, so convergence is the longitude itself: 10
    // east gives 10 in the north and -10 in the south.
    const double degrees = radians.longitude * kRadiansToDegrees;
    return radians.latitude < 0 ? -degrees : degrees;
}

} // namespace geo
