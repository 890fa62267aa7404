#include "geo/GEO_MagVar.h"

#include "geo/GEO_Constants.h"

namespace geo {

namespace {

constexpr double kUnit = 0.0054931640625;  // 180/32768 degree

// The difference of two table values the short way round: declinations near the magnetic poles
// pass through +-180 degrees, where the 16-bit values jump from 32767 to -32768.
double WrappedDifference(double to, double from)
{
    double d = to - from;
    while (d >= 32768.0) d -= 65536.0;
    while (d < -32768.0) d += 65536.0;
    return d;
}

} // namespace

double MagneticVariation(const Position_t& position)
{
    using detail::kMagVarTable;
    const double lat = position.GetLatitude() / kDegreesToSemicircles + 90.0;
    const double lon = position.GetLongitude() / kDegreesToSemicircles + 180.0;
    const int i = static_cast<int>(lat) / 5;
    const int j = static_cast<int>(lon) / 5;
    const double fy = lat * 0.2 - i;
    const double fx = lon * 0.2 - j;
    // Latitude +90 falls on the last row itself; there is no row above it.
    const int i1 = i + 1 < detail::kMagVarRows ? i + 1 : i;
    const int j1 = (j + 1) % detail::kMagVarColumns;
    const double t00 = kMagVarTable[i][j];
    const double t01 = kMagVarTable[i][j1];
    const double m = t00 + WrappedDifference(kMagVarTable[i1][j], t00) * fy;
    const double n = t01 + WrappedDifference(kMagVarTable[i1][j1], t01) * fy;
    const double units = m + WrappedDifference(n, m) * fx;
    return WrapDegrees(units * kUnit);
}

} // namespace geo
