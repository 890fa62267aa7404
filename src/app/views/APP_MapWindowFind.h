#ifndef APP_MAPWINDOWFIND_H
#define APP_MAPWINDOWFIND_H
// APP_MapWindowFind.h - the find dialogs of the main map: find by name over the selected
// product's search index, find nearest (also from a favourite), the favourite dialog and the
// recent results, connected to the navigation entry points; Set Home and Go.

namespace app {

class MapWindow_t;

// Fills the find-by-name and recent-results entry points for the map window.
void ConnectFindEntries(MapWindow_t* mapWindow);

// Set Home and Go: the home's place found by name becomes the home waypoint and is guided to.
// It needs an open map, the find dialogs and guidance; true when guidance started.
bool CanSetHomeAndGo(const MapWindow_t& window);
bool SetHomeAndGo(MapWindow_t& window);

} // namespace app

#endif
