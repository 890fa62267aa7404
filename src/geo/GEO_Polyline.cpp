/*
 * Places positions on a circle by projecting a vector of fixed length from its centre at evenly
 * stepped bearings.
 */
#include "geo/GEO_Polyline.h"

#include "geo/GEO_Constants.h"
#include "geo/GEO_Vector.h"

namespace geo {

Polyline_t::Polyline_t(const Circle_t& circle, std::int32_t count, double startBearing, double endBearing)
{
    glo::Assert(count > 1, "GEO_Polyline", 24);
    if (circle.GetRadius() == 0) return;
    reserve(static_cast<std::size_t>(count));
    const double r = circle.GetRadius() * kSemicircleArcToMetres;
    double b = NormalizeBearing(startBearing);
    double e = NormalizeBearing(endBearing);
    // An end not past the start goes on into the next turn: 350 to 10 becomes 350 to 370, and
    // three positions step by 10.
    if (e <= b) e += 360.0;
    const double step = (e - b) / (count - 1);
    for (std::int32_t i = 0; i < count; ++i) {
        push_back(PositionPair_t(Vector_t(circle.GetCentre(), r, b)).Second());
        b = NormalizeBearing(b + step);
    }
}

} // namespace geo
