#ifndef APP_MAPWINDOWFIND_H
#define APP_MAPWINDOWFIND_H
// APP_MapWindowFind.h - the find dialogs of the main map: find by name over the selected
// product's search index and the recent results, connected to the navigation entry points.

#include "udb/UDB_Key.h"

#include <optional>

namespace app {

class MapWindow_t;

// Runs find by name (recent: the recent results) on the map window's product and answers the
// user waypoint of the chosen result in the document's database (made or reused, its name made
// unique when needed); nothing after Cancel. The map's popup is cleared in every case.
std::optional<udb::WaypointId_t> FindStopWaypoint(MapWindow_t& window, bool recent);

// Fills the find-by-name and recent-results entry points for the map window.
void ConnectFindEntries(MapWindow_t* mapWindow);

} // namespace app

#endif
