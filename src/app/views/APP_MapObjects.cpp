// APP_MapObjects.cpp - the user's waypoints, routes and tracks under a point of a map window.

#include "APP_MapObjects.h"

#include "geo/GEO_Vector.h"
#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_Projector.h"
#include "app/shell/APP_Text.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <cmath>

namespace app {

namespace {

// Metres per semicircle of a great circle on the map's sphere (pi x 6378137 / 2^31).
constexpr double kMapObjectsMetresPerSemicircle = 3.14159265358979323846 * 6378137.0 / 2147483648.0;

bool MapObjectsIsGenerated(const udb::WaypointId_t& key)
{
    return key.IsRouteNode();
}

bool MapObjectsInCategory(const udb::Waypoint_t& waypoint, int category)
{
    if (category < 0 || category >= kAllWaypointCategories) return true;
    return waypoint.categories.test(static_cast<std::size_t>(category));
}

// The nearest foot within its segment over one polyline; best is the distance to beat.
void MapObjectsNearestOnPolyline(const std::vector<geo::Position_t>& points, const geo::Position_t& position,
                                 double& best, glo::Optional_t<geo::Position_t>& found)
{
    for (std::size_t i = 1; i < points.size(); ++i) {
        double crossTrack = 0;
        geo::Position_t foot;
        std::int32_t where = geo::kBeforeStart;
        geo::DistanceToSegment(geo::PositionPair_t(points[i - 1], points[i]), position, crossTrack, foot, where);
        if (where != geo::kOnSegment) continue;
        const double distance = std::fabs(crossTrack);
        if (distance <= best) {
            best = distance;
            found = foot;
        }
    }
}

} // namespace

geo::Box_t PixelBoxAround(const map::Projector_t& projector, pal::gui::Point_t point, unsigned pixels)
{
    const int p = static_cast<int>(pixels);
    geo::Box_t box = projector.RectToBox(map::IntRect_t{point.x - p, point.y - p, point.x + p, point.y + p});
    return box;
}

double PixelsAsMetres(const map::Projector_t& projector, unsigned pixels)
{
    return static_cast<double>(pixels) * projector.GetScale() * kMapObjectsMetresPerSemicircle;
}

udb::WaypointIdSet_t UserWaypointsAt(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    udb::WaypointIdSet_t result;
    if (!scope.projector || !scope.user) return result;
    const geo::Box_t box = PixelBoxAround(*scope.projector, point, kWaypointPickPixels);
    const udb::WaypointTable_t& table = scope.user->GetWaypoints();
    for (const udb::WaypointId_t& key : scope.user->WaypointsInBox(box)) {
        const auto it = table.find(key);
        if (it == table.end()) continue;
        if (!MapObjectsInCategory(it->second, scope.category)) continue;
        if (MapObjectsIsGenerated(it->first)) continue;
        if (scope.displayRoutes == 1 && it->first.type != udb::WaypointId_t::kUser) continue;
        result.insert(result.end(), it->first);
    }
    return result;
}

PerDatabase_t<udb::WaypointIdSet_t> WaypointsAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    PerDatabase_t<udb::WaypointIdSet_t> result;
    if (!scope.projector) return result;
    if (scope.activeRoute && scope.guidanceActive) {
        const geo::Box_t box = PixelBoxAround(*scope.projector, point, kWaypointPickPixels);
        for (const udb::WaypointId_t& key : scope.activeRoute->WaypointsInBox(box))
            if (!MapObjectsIsGenerated(key)) result[0].insert(result[0].end(), key);
    }
    result[1] = UserWaypointsAt(scope, point);
    return result;
}

PerDatabase_t<udb::RouteIdSet_t> RoutesAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    PerDatabase_t<udb::RouteIdSet_t> result;
    if (!scope.projector || (scope.displayRoutes != 0 && scope.displayRoutes != 1)) return result;
    const geo::Box_t box = PixelBoxAround(*scope.projector, point, kLinePickPixels);
    if (scope.activeRoute && scope.guidanceActive) result[0] = scope.activeRoute->RoutesInBox(box);
    if (scope.displayRoutes == 0 && scope.user) result[1] = scope.user->RoutesInBox(box);
    return result;
}

PerDatabase_t<udb::TrackIdSet_t> TracksAtBoth(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    PerDatabase_t<udb::TrackIdSet_t> result;
    if (!scope.projector || (scope.displayTracks != 0 && scope.displayTracks != 1)) return result;
    const geo::Box_t box = PixelBoxAround(*scope.projector, point, kLinePickPixels);
    if (scope.activeRoute) result[0] = scope.activeRoute->TracksInBox(box);
    if (scope.displayTracks == 0 && scope.user) result[1] = scope.user->TracksInBox(box);
    return result;
}

glo::Optional_t<geo::Position_t> NearestOnRoute(const udb::Route_t& route, const geo::Position_t& position,
                                                double tolerance)
{
    glo::Optional_t<geo::Position_t> found;
    double best = tolerance;
    for (const udb::RouteWaypoint_t& point : route.points)
        MapObjectsNearestOnPolyline(point.leg.points, position, best, found);
    return found;
}

glo::Optional_t<geo::Position_t> NearestOnTrack(const udb::Track_t& track, const geo::Position_t& position,
                                                double tolerance)
{
    glo::Optional_t<geo::Position_t> found;
    double best = tolerance;
    const geo::Position_t* previous = nullptr;
    for (const udb::Track_t::Block_t& block : track.Blocks()) {
        for (const udb::Trackpoint_t& p : block.points) {
            const double d = geo::Distance(p.position, position);
            if (d < best) {
                best = d;
                found = p.position;
            } else if (previous) {
                MapObjectsNearestOnPolyline({*previous, p.position}, position, best, found);
            }
            previous = &p.position;
        }
    }
    return found;
}

std::vector<map::NrstFeature_t> UserObjectRecordsAt(const MapObjectScope_t& scope, pal::gui::Point_t point,
                                                     const std::function<bool()>& inputWaiting,
                                                     map::Window_t* window, const void* waypointImages)
{
    std::vector<map::NrstFeature_t> records;
    if (!scope.projector) return records;
    const auto interrupted = [&inputWaiting] { return inputWaiting && inputWaiting(); };
    const udb::Database_t* databases[2] = {scope.activeRoute, scope.user};

    const PerDatabase_t<udb::WaypointIdSet_t> waypoints = WaypointsAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::WaypointId_t& key : waypoints[static_cast<std::size_t>(d)]) {
            const auto it = databases[d]->GetWaypoints().find(key);
            glo::Assert(it != databases[d]->GetWaypoints().end(), __FILE__, __LINE__);
            const udb::Waypoint_t& w = it->second;
            records.emplace_back(window, map::NrstFeature_t::kWaypoint, key.name.GetText(), 0xFFFFFFFFu, nullptr, 0, 0,
                                 waypointImages ? static_cast<int>(udb::SymbolImageIndex(w)) : -1, waypointImages, w.position,
                                 std::nullopt, std::string(), std::nullopt);
        }
    if (interrupted()) return {};

    const geo::Position_t at = scope.projector->ScreenToPosition(map::IntPoint_t{point.x, point.y});
    const double tolerance = PixelsAsMetres(*scope.projector, kLinePickPixels);
    const PerDatabase_t<udb::RouteIdSet_t> routes = RoutesAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::RouteId_t& key : routes[static_cast<std::size_t>(d)]) {
            const auto it = databases[d]->GetRoutes().find(key);
            glo::Assert(it != databases[d]->GetRoutes().end(), __FILE__, __LINE__);
            const glo::Optional_t<geo::Position_t> nearest = NearestOnRoute(it->second, at, tolerance);
            std::optional<geo::Position_t> position;
            if (nearest.IsSet()) position = nearest.Get();
            records.emplace_back(window, map::NrstFeature_t::kRoute, key.name.GetText(), 0xFFFFFFFFu, nullptr, 0, 0, -1,
                                 nullptr, position, std::nullopt, std::string(), std::nullopt);
        }
    if (interrupted()) return {};

    const PerDatabase_t<udb::TrackIdSet_t> tracks = TracksAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::TrackId_t& key : tracks[static_cast<std::size_t>(d)]) {
            const auto it = databases[d]->GetTracks().find(key);
            glo::Assert(it != databases[d]->GetTracks().end(), __FILE__, __LINE__);
            const glo::Optional_t<geo::Position_t> nearest = NearestOnTrack(it->second, at, tolerance);
            std::optional<geo::Position_t> position;
            if (nearest.IsSet()) position = nearest.Get();
            records.emplace_back(window, map::NrstFeature_t::kTrack, key.Text(), 0xFFFFFFFFu, nullptr, 0, 0, -1, nullptr,
                                 position, std::nullopt, std::string(), std::nullopt);
        }
    if (interrupted()) return {};
    return records;
}

bool PickObject_t::IsSelected(const Selection_t& selection) const
{
    if (database != 1) return false;
    switch (kind) {
    case kWaypoint: return selection.ContainsWaypoint(waypoint);
    case kRoute: return selection.ContainsRoute(route);
    case kTrack: return selection.ContainsTrack(track);
    }
    return false;
}

std::vector<PickObject_t> UserPickObjectsAt(const MapObjectScope_t& scope, pal::gui::Point_t point)
{
    std::vector<PickObject_t> objects;
    const PerDatabase_t<udb::WaypointIdSet_t> waypoints = WaypointsAtBoth(scope, point);
    const PerDatabase_t<udb::RouteIdSet_t> routes = RoutesAtBoth(scope, point);
    const PerDatabase_t<udb::TrackIdSet_t> tracks = TracksAtBoth(scope, point);
    for (int d = 0; d < 2; ++d)
        for (const udb::WaypointId_t& key : waypoints[static_cast<std::size_t>(d)]) {
            PickObject_t o;
            o.kind = PickObject_t::kWaypoint;
            o.database = d;
            o.waypoint = key;
            o.name = key.name.GetText();
            objects.push_back(std::move(o));
        }
    for (int d = 0; d < 2; ++d)
        for (const udb::RouteId_t& key : routes[static_cast<std::size_t>(d)]) {
            PickObject_t o;
            o.kind = PickObject_t::kRoute;
            o.database = d;
            o.route = key;
            o.name = key.name.GetText();
            objects.push_back(std::move(o));
        }
    for (int d = 0; d < 2; ++d)
        for (const udb::TrackId_t& key : tracks[static_cast<std::size_t>(d)]) {
            PickObject_t o;
            o.kind = PickObject_t::kTrack;
            o.database = d;
            o.track = key;
            o.name = key.Text();
            objects.push_back(std::move(o));
        }
    return objects;
}

std::string PickMenuText(const PickObject_t& object)
{
    const std::uint32_t id = object.kind == PickObject_t::kWaypoint ? 9080 : object.kind == PickObject_t::kRoute ? 9081 : 9082;
    return Text(id, {map::EscapeMenuText(object.name)});
}

} // namespace app
