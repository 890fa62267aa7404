#ifndef GEO_GREATCIRCLE_H
#define GEO_GREATCIRCLE_H
// GEO_GreatCircle.h - the points of a great-circle arc at a fixed angular step, for legs drawn
// between two waypoints that a GPS unit sends without the road between them.

#include "geo/GEO_Position.h"

#include <vector>

namespace geo {

// 18000 m on a sphere of radius 6378137 m.
constexpr double kGreatCircleStep = 0.0028221406971973163;

// from, then points every kGreatCircleStep radians along the arc (without altitude), then to once
// the angle left is at most one step; two equal positions give the one point.
std::vector<Position_t> GreatCirclePolyline(const Position_t& from, const Position_t& to);

} // namespace geo

#endif
