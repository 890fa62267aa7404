// APP_MapWindowWaypoints.cpp - waypoints made on the main map and the home waypoint.

#include "APP_MapWindow.h"

namespace app {

void MapWindow_t::StoreHomeWaypoint(const geo::Position_t&) {}

void MapWindow_t::OnSetHomeHere() {}

void MapWindow_t::OnNewWaypoint() {}

udb::WaypointId_t MapWindow_t::CreateWaypointAtPoint(pal::gui::Point_t, bool)
{
    return {};
}

udb::WaypointId_t MapWindow_t::CreateWaypointAtPosition(const geo::Position_t&, bool)
{
    return {};
}

udb::WaypointId_t MapWindow_t::CreateWaypointFromFeature(const map::NrstFeature_t&, const geo::Position_t&, bool)
{
    return {};
}

udb::WaypointId_t MapWindow_t::WaypointForRoutePoint(pal::gui::Point_t)
{
    return {};
}

void MapWindow_t::RunNewWaypointDialogAt(pal::gui::Point_t) {}

} // namespace app
