#ifndef GEO_VECTOR_H
#define GEO_VECTOR_H
// GEO_Vector.h - displacements and segments on the sphere of radius 6378137 m: distance and
// initial bearing between positions, the destination of a displacement, the cross-track distance
// of a position from a segment, and the subdivision of a segment along its great circle.

#include "geo/GEO_Position.h"

#include <cstdint>
#include <vector>

namespace geo {

class PositionPair_t;
class Polyline_t;

// Remainder of division by 360 with the dividend's sign, plus 360 when negative: [0, 360).
double NormalizeBearing(double degrees);

// A start position, a distance in metres and an initial bearing in degrees clockwise from true
// north, in [0, 360).
class Vector_t {
public:
    // From the pair's first position to its second; coincident or antipodal points give bearing 0.
    explicit Vector_t(const PositionPair_t& pair);
    Vector_t(const Position_t& start, double distance, double bearing);

    const Position_t& GetStart() const noexcept { return start_; }
    double GetDistance() const noexcept { return distance_; }
    double GetBearing() const noexcept { return bearing_; }

private:
    Position_t start_;
    double distance_ = 0;
    double bearing_ = 0;
};

class PositionPair_t {
public:
    PositionPair_t() = default;
    PositionPair_t(const Position_t& first, const Position_t& second) : first_(first), second_(second) {}
    // The vector's start (with its elevation) and the place reached along it (without one).
    explicit PositionPair_t(const Vector_t& vector);

    const Position_t& First() const noexcept { return first_; }
    const Position_t& Second() const noexcept { return second_; }

    // The great circle from first to second in steps of at most 18 km, both ends included.
    Polyline_t Densify() const;

private:
    Position_t first_;
    Position_t second_;
};

double Distance(const Position_t& a, const Position_t& b);
// The distance in semicircles of arc, truncated (half the circumference is 2^31); compare unsigned.
std::uint32_t ArcDistance(const Position_t& a, const Position_t& b);

// Where the foot of the perpendicular lies on a segment.
enum SegmentWhere_t : std::int32_t { kBeforeStart = 0, kOnSegment = 1, kBeyondEnd = 2 };

// The cross-track distance in metres (positive to the left when travelling from first to
// second), the foot of the perpendicular on the segment's great circle, and where it lies.
void DistanceToSegment(const PositionPair_t& segment, const Position_t& position, double& crossTrack,
                       Position_t& foot, std::int32_t& where);

} // namespace geo

#endif
