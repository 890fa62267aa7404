#ifndef GEO_POLYLINE_H
#define GEO_POLYLINE_H
// GEO_Polyline.h - an ordered line of positions, and circles with the ring of positions around them.

#include "geo/GEO_Position.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace geo {

// A centre and a radius in semicircles of arc.
class Circle_t {
public:
    Circle_t(const Position_t& centre, std::uint32_t radius) : centre_(centre), radius_(radius) {}

    const Position_t& GetCentre() const noexcept { return centre_; }
    std::uint32_t GetRadius() const noexcept { return radius_; }

private:
    Position_t centre_;
    std::uint32_t radius_;
};

class Polyline_t : public std::vector<Position_t> {
public:
    Polyline_t() = default;
    Polyline_t(std::initializer_list<Position_t> positions) : std::vector<Position_t>(positions) {}
    // count positions on the circle, clockwise from the start bearing to the end bearing; equal
    // bearings give a full ring whose first and last positions coincide. A zero radius gives no
    // positions; count below 2 is an assertion failure.
    Polyline_t(const Circle_t& circle, std::int32_t count, double startBearing, double endBearing);
};

} // namespace geo

#endif
