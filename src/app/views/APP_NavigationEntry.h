#ifndef APP_NAVIGATIONENTRY_H
#define APP_NAVIGATIONENTRY_H
// APP_NavigationEntry.h - where the map window's commands reach route calculation, guidance, the
// find dialogs, the tide dialog and the route dialog. Route calculation fills its entry points
// (recalculating and reversing stored routes, the map routes are calculated on, the pointer's
// route edits) and guidance its own (go to a point, stop); the parts of the program not built
// yet leave theirs empty, and the commands that need one are disabled (or do nothing) until it
// is filled in. The navigator's state and the matched position are APP_NavigationLinks.h.

#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "udb/UDB_Key.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace iol {
class Packet_t;
}
namespace mpl {
class Map_t;
}
namespace udb {
class Database_t;
class Route_t;
}
namespace fnd {
class Favorite_t;
}
namespace app {

class NavigationEntry_t {
public:
    static NavigationEntry_t& Instance();

    // Starts guidance to a waypoint of the user database (copied into the active route database,
    // the route calculated from the current position).
    std::function<void(const udb::WaypointId_t&)> goTo;
    std::function<void()> stopNavigation;
    // Reverses, or recalculates along roads, a stored route of the user database as one
    // undoable update; the key is left as the route then has it.
    std::function<void(udb::RouteId_t&)> reverseStoredRoute;
    std::function<void(udb::RouteId_t&)> recalculateStoredRoute;
    // The route dialog for a new route (plain, or starting with the selected user waypoints);
    // true when it ended with OK.
    std::function<bool(bool fromSelection)> newRouteDialog;
    // The properties dialogs of a stored route and of a track (the track dialog is given the
    // map position of the right click when there is one).
    std::function<void(const udb::RouteId_t&)> routeDialog;
    // The route an open route dialog edits (its working copy), or null while none is open: the
    // main map draws it and its end points while the dialog is open.
    std::function<const udb::Route_t*()> editedRoute;
    std::function<void(const udb::TrackId_t&, const glo::Optional_t<geo::Position_t>&)> trackDialog;
    // The properties dialog of one or several user waypoints; true when it ended with OK.
    std::function<bool(const udb::WaypointIdSet_t&)> waypointDialog;
    // The same dialog over a waypoint that make creates first (Cancel removes it); its key when
    // it ended with OK.
    std::function<std::optional<udb::WaypointId_t>(udb::Database_t&, const std::function<udb::WaypointId_t()>& make)> newWaypointDialog;
    // The find dialogs: by name (on a page, or 0 for its first), near a position, the recent
    // results; each true when it ended with OK, the chosen result then guided to by the caller.
    std::function<bool(std::uint32_t page)> findByName;
    std::function<bool(const glo::Optional_t<geo::Position_t>& reference, const std::string& okText)> findNear;
    std::function<bool(const std::string& okText)> findRecent;
    // The nearest dialog opened from a saved favourite, which it runs at once.
    std::function<bool(const glo::Optional_t<geo::Position_t>& reference, const std::string& okText,
                       const fnd::Favorite_t& favorite)>
        findNearFavorite;
    // The favourite dialog for a new favourite; true (and the favourite filled) on OK.
    std::function<bool(fnd::Favorite_t&)> favoriteDialog;
    // The tide dialog of a tide station point (by its id in its map) with the feature's name as
    // its title; empty: the tide subsystem is not part of the program.
    std::function<void(mpl::Map_t& map, std::uint32_t pointId, const std::string& title)> tideDialog;

    // The position simulator (owned by the main frame): whether it runs, and a position given
    // to it by hand (which also starts map matching afresh).
    std::function<bool()> simulatorRunning;
    std::function<void(const geo::Position_t&)> setSimulatorPosition;
    // The vessel updater's position given by hand (stored as the last position, markers moved).
    std::function<void(const geo::Position_t&)> setVesselPosition;
    // Sends a frame to the receiver through the device link (the frame server's link); empty:
    // nothing is sent.
    std::function<void(const iol::Packet_t&)> sendToReceiver;

    // The map route calculations use (the main map window's map), or null while none is open.
    std::function<const mpl::Map_t*()> routeMap;

    // A command for the application's main window, which routes it (the main frame's own
    // commands, such as navigating the selected route or saving the active route).
    std::function<void(std::uint32_t command)> sendToMainWindow;

    // The program's preferences sheet, showing the page of that dialog template first (the
    // find dialogs' Preferences button).
    std::function<void(std::uint32_t startTemplate)> openPreferences;

    bool CanGoTo() const { return static_cast<bool>(goTo); }
    const udb::Route_t* EditedRoute() const { return editedRoute ? editedRoute() : nullptr; }
    bool IsSimulatorRunning() const { return simulatorRunning && simulatorRunning(); }
};

class FrameServer_t;
class MapWindow_t;
class Simulator_t;
class VesselUpdater_t;

// Connects the entry points the program has: the receiver through the frame server's link (with
// the link's time-out), the position simulator (found through simulator, null while none is
// made), the vessel updater, the main window's commands and route calculation on the map
// window's map (the route preferences are read, and repaired, here), and the navigator (built
// here) over the map window: its product, its map for the calculations, the map following, the
// off-route question. Called once by the main frame.
void ConnectMapCommandEntries(FrameServer_t& frames, std::function<Simulator_t*()> simulator, VesselUpdater_t* updater,
                              std::function<void(std::uint32_t)> mainWindow, MapWindow_t* mapWindow = nullptr);

} // namespace app

#endif
