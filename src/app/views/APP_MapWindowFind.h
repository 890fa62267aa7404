#ifndef APP_MAPWINDOWFIND_H
#define APP_MAPWINDOWFIND_H
// APP_MapWindowFind.h - the find dialogs of the main map: find by name over the selected
// product's search index and the recent results, connected to the navigation entry points.

namespace app {

class MapWindow_t;

// Fills the find-by-name and recent-results entry points for the map window.
void ConnectFindEntries(MapWindow_t* mapWindow);

} // namespace app

#endif
