#ifndef TDB_BOUNDINGBOX_H
#define TDB_BOUNDINGBOX_H
// TDB_BoundingBox.h - the bounding box of a region as the product file stores it: four edges in
// semicircles. The box covers the arc that runs eastward from west to east, so a box whose west
// is numerically greater than its east crosses the 180-degree meridian.

#include "bin/BIN_Stream.h"

#include <cstdint>
#include <ostream>

namespace tdb {

class BoundingBox_t {
public:
    BoundingBox_t() = default;
    BoundingBox_t(std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west)
        : north_(north), east_(east), south_(south), west_(west) {}
    virtual ~BoundingBox_t() = default;
    BoundingBox_t(const BoundingBox_t&) = default;
    BoundingBox_t& operator=(const BoundingBox_t&) = default;

    std::int32_t GetNorth() const noexcept { return north_; }
    std::int32_t GetEast() const noexcept { return east_; }
    std::int32_t GetSouth() const noexcept { return south_; }
    std::int32_t GetWest() const noexcept { return west_; }

    // North, east, south, west: 4 bytes each, little-endian. The values are kept only when all
    // four were read.
    void Read(bin::basic_istream& record);
    // Latitude bands overlap inclusively; the longitude arcs overlap when an edge of the narrower
    // arc lies on the wider one.
    bool Intersects(const BoundingBox_t& other) const;
    // North, east, south, west in decimal, separated by tabs.
    void Dump(std::ostream& out) const;

    bool operator==(const BoundingBox_t& other) const
    {
        return north_ == other.north_ && east_ == other.east_ && south_ == other.south_ && west_ == other.west_;
    }

private:
    std::int32_t north_ = 0;
    std::int32_t east_ = 0;
    std::int32_t south_ = 0;
    std::int32_t west_ = 0;
};

} // namespace tdb

#endif
