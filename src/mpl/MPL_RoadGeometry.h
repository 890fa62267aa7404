#ifndef MPL_ROADGEOMETRY_H
#define MPL_ROADGEOMETRY_H
// MPL_RoadGeometry.h - the shape of one road of a calculated route as the route's points take
// it: the road's routable line pieces at full detail, each a run of positions, in the order and
// numbering the route nodes' places on the road use (PlaceOnRoad: piece, point).

#include "geo/GEO_Position.h"
#include "mpl/MPL_AutoRoute.h"

#include <cstdint>
#include <vector>

namespace mpl {

struct RoadGeometry_t {
    std::uint32_t mapId = 0;
    std::uint32_t roadId = 0;
    std::vector<std::vector<geo::Position_t>> pieces;

    std::size_t PointCount() const;
};

// The geometry of a road of one of the route's maps, read through them (the maps keep what they
// read, so a road asked for again is not read twice). A map that is not among them throws
// AutoRoutingMapException_t; the engine's failures pass as MdbException_t.
RoadGeometry_t LoadRoadGeometry(RouteMapsIntf_t& maps, std::uint32_t mapId, std::uint32_t roadId);

} // namespace mpl

#endif
