#ifndef APP_CONTEXTMENU_H
#define APP_CONTEXTMENU_H
// APP_ContextMenu.h - the main map window's context menu: its command ids, what the menu is
// built from (the tool's state, the selected user data under the point, the clipboard, the fix)
// and the builder that puts the items together in their order.

#include "pal/PAL_ResourceTemplates.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Commands of the map window's context menu and selection.
enum MapCommand_t : std::uint32_t {
    kCmdCenterItem = 6143,
    kCmdPropertiesItem = 6145,
    kCmdTideItem = 10332,
    kCmdDeleteSelection = 9190,
    kCmdZoomToSelection = 9191,
    kCmdSelectionProperties = 9200,
    kCmdRemoveFromRoute = 9201,
    kCmdNewRoute = 9203,
    kCmdCopyRoute = 9204,
    kCmdNewWaypointHere = 9212,
    kCmdToolClick = 9213,
    kCmdDropHere = 9214,
    kCmdRulerPoint = 9215,
    kCmdFinish = 9216,
    kCmdStopRuler = 9217,
    kCmdMoveWaypoint = 9218,
    kCmdExtendRoute = 9219,
    kCmdMoveRoutePoint = 9220,
    kCmdInsertRoutePoint = 9221,
    kCmdMeasure = 9222,
    kCmdEndMeasuring = 9223,
    kCmdDeleteItem = 9224,
    kCmdRemoveItem = 9225,
    kCmdReverseRoute = 9226,
    kCmdRecalculateRoute = 9227,
    kCmdFindNearHere = 9228,
    kCmdNewRouteFromSelection = 9259,
    kCmdGoTo = 33854,
    kCmdSetPosition = 33858,
    kCmdNavigateRoute = 33897,
    kCmdSaveActiveRoute = 33899,
    kCmdSetHome = 33924,
    kCmdCelestialHere = 33931,
    kCmdEditCut = 57635,
    kCmdEditCopy = 57634,
    kCmdEditPaste = 57637,
};

// What the menu is built from, all taken at the click.
struct ContextMenuInput_t {
    int toolMode = 0;                     // the current tool's state
    std::size_t selectedWaypointsHere = 0;  // W: selected user waypoints under the point
    std::size_t selectedRoutesHere = 0;     // R: selected user routes under the point
    int routeRelation = 0;                // of the point (mode 0)
    bool canDropAtCursor = false;         // modes 5 to 8: a drop would change the edited route
    bool productCanRoute = false;
    bool hasOpenMap = false;
    std::string removalText;              // the remove-from-route text in menu form (empty: none)
    bool userDataSelected = false;        // a waypoint, route or track is selected
    bool anythingSelected = false;        // also a map
    bool canPaste = false;                // user data on the clipboard
    bool offerSetPosition = false;        // no real fix, or the simulator runs
    bool homeExists = false;
    std::string selectionDescription;
    std::optional<std::string> centreText;      // the map display's centre item
    std::optional<std::string> propertiesText;  // the map display's properties item
    bool tideStation = false;                   // the held feature is a tide station point
    std::string tideText;
};

std::vector<pal::MenuItem_t> BuildContextMenu(const ContextMenuInput_t& input);

// The remove-from-route text in its menu form: the first "&" removed, cut at the first tab.
std::string ContextMenuForm(std::string text);

} // namespace app

#endif
