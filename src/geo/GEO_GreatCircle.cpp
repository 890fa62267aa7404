// GEO_GreatCircle.cpp - points along a great-circle arc.

#include "geo/GEO_GreatCircle.h"

#include "geo/GEO_UnitVector.h"

#include <cmath>

namespace geo {

std::vector<Position_t> GreatCirclePolyline(const Position_t& from, const Position_t& to)
{
    std::vector<Position_t> points{from};
    if (from == to) return points;
    const UnitVector_t a = SemicirclesToUnitVector(from);
    const UnitVector_t b = SemicirclesToUnitVector(to);
    const double angle = std::atan2(Length(Cross(a, b)), Dot(a, b));
    const double sinAngle = std::sin(angle);
    // Antipodes (or all but) have no one arc: the straight pair stands for it.
    if (sinAngle > 1e-12) {
        for (double t = kGreatCircleStep; angle - t > kGreatCircleStep * 1e-9 && t < angle; t += kGreatCircleStep) {
            const UnitVector_t p = (std::sin(angle - t) / sinAngle) * a + (std::sin(t) / sinAngle) * b;
            points.push_back(UnitVectorToPosition(p / Length(p)));
        }
    }
    points.push_back(to);
    return points;
}

} // namespace geo
