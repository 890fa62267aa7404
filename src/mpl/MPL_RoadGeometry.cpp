// MPL_RoadGeometry.cpp - the shape points of a route's road.

#include "mpl/MPL_RoadGeometry.h"

namespace mpl {

std::size_t RoadGeometry_t::PointCount() const
{
    std::size_t n = 0;
    for (const auto& piece : pieces) n += piece.size();
    return n;
}

RoadGeometry_t LoadRoadGeometry(RouteMapsIntf_t& maps, std::uint32_t mapId, std::uint32_t roadId)
{
    if (!maps.HasMap(mapId)) throw AutoRoutingMapException_t(AutoRoutingMapException_t::kRecordMap);
    const std::shared_ptr<const RouteRoad_t> held = maps.LoadRoad(mapId, roadId);
    const RouteRoad_t& road = *held;
    RoadGeometry_t geometry;
    geometry.mapId = mapId;
    geometry.roadId = roadId;
    geometry.pieces.reserve(road.pieces.size());
    for (const RoutePiece_t& piece : road.pieces) {
        std::vector<geo::Position_t> points;
        points.reserve(piece.points.size());
        // A latitude beyond the poles (damaged map data) throws glo::OutOfRange_t.
        for (const MDB_position_type& p : piece.points) points.emplace_back(p.lat, p.lon);
        geometry.pieces.push_back(std::move(points));
    }
    return geometry;
}

} // namespace mpl
