#ifndef APP_MAPWINDOWFIND_H
#define APP_MAPWINDOWFIND_H
// APP_MapWindowFind.h - the find dialogs of the main map: find by name over the selected
// product's search index, find nearest (also from a favourite), the favourite dialog and the
// recent results, connected to the navigation entry points; Set Home and Go.

#include "geo/GEO_Position.h"
#include "udb/UDB_Key.h"

#include <optional>
#include <string>

namespace app {

class MapWindow_t;

// Runs find by name (recent: the recent results) on the map window's product and answers the
// user waypoint of the chosen result in the document's database (made or reused, its name made
// unique when needed); nothing after Cancel. The map's popup is cleared in every case.
std::optional<udb::WaypointId_t> FindStopWaypoint(MapWindow_t& window, bool recent);
// The same with the nearest dialog around the reference, its OK button carrying the text.
std::optional<udb::WaypointId_t> FindStopWaypointNear(MapWindow_t& window, const geo::Position_t& reference, const std::string& okText);

// Fills the find-by-name and recent-results entry points for the map window.
void ConnectFindEntries(MapWindow_t* mapWindow);

// Set Home and Go: the home's place found by name becomes the home waypoint and is guided to.
// It needs an open map, the find dialogs and guidance; true when guidance started.
bool CanSetHomeAndGo(const MapWindow_t& window);
bool SetHomeAndGo(MapWindow_t& window);

} // namespace app

#endif
