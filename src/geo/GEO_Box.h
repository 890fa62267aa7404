#ifndef GEO_BOX_H
#define GEO_BOX_H
// GEO_Box.h - latitude-longitude boxes: a latitude band times a longitude arc that may cross the
// 180-degree meridian, with an optional altitude range, or the empty box.

#include "geo/GEO_Position.h"

#include <cstdint>

namespace geo {

class Circle_t;
class PositionPair_t;
class Polyline_t;

// The arc runs eastward from the west edge to the east edge, both included: a west edge
// numerically above the east edge crosses the 180-degree meridian. The corners' elevations are
// the upper and lower altitudes. Edge accessors throw glo::OutOfRange_t on the empty box; the
// tests answer false instead.
class Box_t {
public:
    Box_t() = default;
    Box_t(const Position_t& northEast, const Position_t& southWest);
    // North and south are checked like any latitude.
    Box_t(std::int32_t north, std::int32_t south, std::int32_t east, std::int32_t west,
          const glo::Optional_t<double>& upper = {}, const glo::Optional_t<double>& lower = {});
    // SetAround(centre, radius, radius): the radius applies to both axes unchanged.
    explicit Box_t(const Circle_t& circle);

    bool IsEmpty() const noexcept { return empty_; }

    const Position_t& GetNorthEast() const;
    const Position_t& GetSouthWest() const;
    std::int32_t North() const;
    std::int32_t South() const;
    std::int32_t East() const;
    std::int32_t West() const;
    const glo::Optional_t<double>& GetNorthEastAltitude() const;
    const glo::Optional_t<double>& GetSouthWestAltitude() const;
    // Upper minus lower when both are present.
    glo::Optional_t<double> AltitudeSpan() const;

    bool ContainsLongitude(std::int32_t longitude) const;
    bool OverlapsInLongitude(const Box_t& other) const;
    bool Intersects(const Box_t& other) const;

    // This becomes the union of itself and other.
    void Extend(const Box_t& other);
    // North above south, the shorter of the two longitude arcs, both altitudes or none.
    void Normalize();
    // Latitudes clamped to the poles, longitudes wrapped; both corners take the centre's elevation.
    void SetAround(const Position_t& centre, std::uint32_t latitudeHalfSpan, std::uint32_t longitudeHalfSpan);

    static Box_t FromSegment(const PositionPair_t& segment);
    static Box_t FromPolyline(const Polyline_t& line);

    // North-east minus south-west (longitudes with 32-bit wrap).
    PositionOffset_t Size() const;
    Position_t Center() const;

private:
    bool empty_ = true;
    Position_t northEast_;
    Position_t southWest_;
};

Box_t BoxUnion(const Box_t& a, const Box_t& b);
Box_t BoxIntersection(const Box_t& a, const Box_t& b);

// An absent altitude is lower than any present one.
glo::Optional_t<double> MaxAltitude(const glo::Optional_t<double>& x, const glo::Optional_t<double>& y);
glo::Optional_t<double> MinAltitude(const glo::Optional_t<double>& x, const glo::Optional_t<double>& y);

} // namespace geo

#endif
