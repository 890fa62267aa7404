/*
 * Measures and lays off lines between positions with unit vectors: lengths come from the central
 * angle plus a flattening correction, directions from the local north and east axes. Building a
 * vector from a pair and a pair from a vector are approximate inverses of each other. Densify and
 * DistanceToSegment stay on the plain sphere, without the correction.
 */
#include "geo/GEO_Vector.h"

#include "geo/GEO_Constants.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_UnitVector.h"

#include <cmath>

namespace geo {

namespace {

// Central angle with its flattening correction, in radians.
double CorrectedArc(const UnitVector_t& a, const UnitVector_t& b, double& crossLength)
{
    crossLength = Length(Cross(a, b));
    // The arctangent of sine and cosine stays accurate for very small angles and near 180 degrees,
    // where an arc cosine of the dot product loses digits.
    const double sigma = std::atan2(crossLength, Dot(a, b));
    return sigma + AndoyerCorrection(a.z, b.z, sigma);
}

} // namespace

double NormalizeBearing(double degrees)
{
    // fmod keeps the sign of the dividend: -90 stays -90 and becomes 270, while 725 gives 5.
    const double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

Vector_t::Vector_t(const PositionPair_t& pair) : start_(pair.First())
{
    const UnitVector_t a = SemicirclesToUnitVector(pair.First());
    const UnitVector_t b = SemicirclesToUnitVector(pair.Second());
    double crossLength = 0;
    distance_ = CorrectedArc(a, b, crossLength) * kEarthRadius;
    if (crossLength > kTiny) {
        const LocalAxes_t axes = LocalAxes(a);
        bearing_ = NormalizeBearing(std::atan2(Dot(b, axes.east), Dot(b, axes.north)) * kRadiansToDegrees);
    }
}

Vector_t::Vector_t(const Position_t& start, double distance, double bearing)
    : start_(start), distance_(distance), bearing_(NormalizeBearing(bearing))
{
}

PositionPair_t::PositionPair_t(const Vector_t& vector) : first_(vector.GetStart())
{
    const UnitVector_t a = SemicirclesToUnitVector(vector.GetStart());
    const LocalAxes_t axes = LocalAxes(a);
    const double beta = vector.GetBearing() / kRadiansToDegrees;
    const UnitVector_t u = std::cos(beta) * axes.north + std::sin(beta) * axes.east;
    const double sigma0 = vector.GetDistance() * kMetresToRadians;
    // The correction needs the z of the end point, which is not known yet. p0, reached without
    // correction, stands in for it, and the corrected angle then gives the end.
    const UnitVector_t p0 = std::cos(sigma0) * a + std::sin(sigma0) * u;
    const double sigma1 = sigma0 - AndoyerCorrection(a.z, p0.z, sigma0);
    second_ = UnitVectorToPosition(std::cos(sigma1) * a + std::sin(sigma1) * u);
}

Polyline_t PositionPair_t::Densify() const
{
    constexpr double kStep = 0.0028221406971973163;  // 18000 m on the sphere
    Polyline_t line;
    line.push_back(first_);
    if (first_ == second_) return line;
    UnitVector_t c = SemicirclesToUnitVector(first_);
    const UnitVector_t e = SemicirclesToUnitVector(second_);
    const double cosStep = std::cos(kStep);
    const double sinStep = std::sin(kStep);
    for (;;) {
        const double s = Length(Cross(c, e));
        if (s <= kStep) break;
        const LocalAxes_t axes = LocalAxes(c);
        // The part of e at right angles to c has length s, so dividing by s makes u a unit vector;
        // the break above keeps s from being zero. The direction is taken afresh from each c. A 45
        // km line gets points at 0, 18, 36 and 45 km.
        const UnitVector_t u = (Dot(e, axes.north) / s) * axes.north + (Dot(e, axes.east) / s) * axes.east;
        c = cosStep * c + sinStep * u;
        line.push_back(UnitVectorToPosition(c));
    }
    line.push_back(second_);
    return line;
}

double Distance(const Position_t& a, const Position_t& b)
{
    return Distance(SemicirclesToUnitVector(a), SemicirclesToUnitVector(b));
}

double Distance(const UnitVector_t& a, const UnitVector_t& b)
{
    double crossLength = 0;
    return CorrectedArc(a, b, crossLength) * kEarthRadius;
}

std::uint32_t ArcDistance(const Position_t& a, const Position_t& b)
{
    return static_cast<std::uint32_t>(Distance(a, b) / kSemicircleArcToMetres);
}

void DistanceToSegment(const PositionPair_t& segment, const Position_t& position, double& crossTrack,
                       Position_t& foot, std::int32_t& where)
{
    const UnitVector_t a = SemicirclesToUnitVector(segment.First());
    const UnitVector_t b = SemicirclesToUnitVector(segment.Second());
    const UnitVector_t p = SemicirclesToUnitVector(position);
    const UnitVector_t n = GreatCirclePole(a, b);
    const double t = Dot(p, n);
    const double c = Length(Cross(p, n));
    crossTrack = std::atan2(t, c) * kEarthRadius;
    // t and c are the sine and cosine of p's angle from the great circle, so removing t * n leaves
    // a vector of length c in its plane. With p at the pole every point of the circle is equally
    // near, and the start is taken.
    const UnitVector_t f = c < kTiny ? a : (p - t * n) / c;
    foot = UnitVectorToPosition(f);
    // n points along a x b, so f x a along n means that f lies behind a. The start is tested
    // first: a foot more than 180 degrees past it counts as before it.
    if (Dot(Cross(f, a), n) > 0)
        where = kBeforeStart;
    else if (Dot(Cross(f, b), n) < 0)
        where = kBeyondEnd;
    else
        where = kOnSegment;
}

} // namespace geo
