#ifndef TDB_UTILITIES_H
#define TDB_UTILITIES_H
// TDB_Utilities.h - choosing the installed maps of a product for a task: the maps that cover a
// box, the maps a polyline crosses, all of them.

#include "tdb/TDB_BoundingBox.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_Position.h"
#include "geo/GEO_Vector.h"
#include "tdb/TDB_MapAvailability.h"

#include <cstdint>
#include <vector>

namespace tdb {

class Product_t;

// A geodesy box as a region box: north and east from the north-east corner, south and west
// from the south-west corner. The empty box throws glo::OutOfRange_t.
BoundingBox_t ToBoundingBox(const geo::Box_t& box);

// Appends, in ascending id, every installed map whose box intersects the given box.
void FindMapsInBox(const BoundingBox_t& box, const Product_t& product, std::vector<std::uint32_t>& maps,
                   MapAvailabilityCache_t& cache = MapAvailabilityCache_t::Instance());
// Appends the installed maps whose boxes intersect the box of a segment of the polyline, in
// ascending order without repeats. The polyline must hold two positions at least (assertion).
void FindMapsAlongPolyline(const geo::Polyline_t& positions, const Product_t& product,
                           std::vector<std::uint32_t>& maps,
                           MapAvailabilityCache_t& cache = MapAvailabilityCache_t::Instance());
// Appends, in ascending id, every installed map of the product.
void FindAvailableMaps(const Product_t& product, std::vector<std::uint32_t>& maps,
                       MapAvailabilityCache_t& cache = MapAvailabilityCache_t::Instance());

} // namespace tdb

#endif
