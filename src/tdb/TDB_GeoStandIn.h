#ifndef TDB_GEOSTANDIN_H
#define TDB_GEOSTANDIN_H
// TDB_GeoStandIn.h - the few position and box types of the geodesy library that the catalogue
// uses, with the same names and field layout, until that library is part of this tree.
// Positions are signed 32-bit semicircles (2^31 = 180 degrees); latitudes stay within
// -2^30..2^30, longitudes wrap modulo 2^32. Box altitudes are not modelled here.

#include "glo/GLO_Optional.h"

#include <cstdint>
#include <vector>

namespace geo {

class Position_t {
public:
    Position_t() = default;
    // glo::OutOfRange_t when the latitude lies outside -2^30..2^30.
    Position_t(std::int32_t latitude, std::int32_t longitude);
    Position_t(std::int32_t latitude, std::int32_t longitude, const glo::Optional_t<double>& elevation);

    std::int32_t GetLatitude() const noexcept { return latitude_; }
    std::int32_t GetLongitude() const noexcept { return longitude_; }
    const glo::Optional_t<double>& GetElevation() const noexcept { return elevation_; }
    void SetLatitude(std::int32_t latitude);
    void SetLongitude(std::int32_t longitude) noexcept { longitude_ = longitude; }

    bool operator==(const Position_t& other) const;
    bool operator!=(const Position_t& other) const { return !(*this == other); }

private:
    std::int32_t latitude_ = 0;
    std::int32_t longitude_ = 0;
    glo::Optional_t<double> elevation_;
};

struct PositionPair_t {
    Position_t first;
    Position_t second;
};

class Polyline_t : public std::vector<Position_t> {
public:
    using std::vector<Position_t>::vector;
};

// A latitude band times the longitude arc that runs eastward from west to east (both edges
// included), or the empty box.
class Box_t {
public:
    Box_t() = default;
    Box_t(const Position_t& northEast, const Position_t& southWest);

    bool IsEmpty() const noexcept { return empty_; }
    // The edges and corners throw glo::OutOfRange_t on the empty box.
    const Position_t& GetNorthEast() const;
    const Position_t& GetSouthWest() const;
    std::int32_t North() const { return GetNorthEast().GetLatitude(); }
    std::int32_t East() const { return GetNorthEast().GetLongitude(); }
    std::int32_t South() const { return GetSouthWest().GetLatitude(); }
    std::int32_t West() const { return GetSouthWest().GetLongitude(); }

    bool ContainsLongitude(std::int32_t longitude) const;
    bool OverlapsInLongitude(const Box_t& other) const;
    // South above north swaps the latitudes; the longitudes take the shorter arc.
    void Normalize();
    void Extend(const Box_t& other);

    static Box_t FromSegment(const PositionPair_t& segment);
    static Box_t FromPolyline(const Polyline_t& polyline);

private:
    bool empty_ = true;
    Position_t northEast_;
    Position_t southWest_;
};

Box_t BoxUnion(const Box_t& a, const Box_t& b);

} // namespace geo

#endif
