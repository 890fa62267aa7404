// APP_MapObjects.cpp - the user's objects at a point of the main map.

#include "APP_MapWindow.h"

#include "map/MAP_NrstFeature.h"

namespace app {

std::vector<map::NrstFeature_t> MapWindow_t::FindFeaturesAt(pal::gui::Point_t point, bool quietCheck)
{
    return map::Window_t::FindFeaturesAt(point, quietCheck);
}

bool MapWindow_t::SelectFeatureAt(pal::gui::Point_t point)
{
    return map::Window_t::SelectFeatureAt(point);
}

udb::WaypointIdSet_t MapWindow_t::WaypointsAtPoint(pal::gui::Point_t) const
{
    return {};
}

std::pair<udb::WaypointIdSet_t, udb::WaypointIdSet_t> MapWindow_t::WaypointsAtPointBothDatabases(pal::gui::Point_t) const
{
    return {};
}

std::pair<udb::RouteIdSet_t, udb::RouteIdSet_t> MapWindow_t::RoutesAtPoint(pal::gui::Point_t) const
{
    return {};
}

std::pair<udb::TrackIdSet_t, udb::TrackIdSet_t> MapWindow_t::TracksAtPoint(pal::gui::Point_t) const
{
    return {};
}

} // namespace app
