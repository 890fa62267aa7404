#ifndef APP_NAVIGATIONENTRY_H
#define APP_NAVIGATIONENTRY_H
// APP_NavigationEntry.h - where the map views reach route calculation, guidance and the find
// dialogs. Those parts of the program are not built yet: every entry point is empty, and the map
// window's commands that need one are disabled (or do nothing) until it is filled in. The
// navigator's state counts as 0 (no fix) without a navigator.

#include "geo/GEO_Position.h"
#include "udb/UDB_Key.h"

#include <functional>

namespace app {

class NavigationEntry_t {
public:
    static NavigationEntry_t& Instance();

    // The navigator's state: 0 no fix, 1 fix without route, 2 route without fix, 3 waiting for
    // a fix, 4 calculating, 5 started, 6 following, 7 left the route, 8 stopped, 9 arrived.
    std::function<int()> state;
    // Starts guidance to a waypoint of the user database (copied into the active route database,
    // the route calculated from the current position).
    std::function<void(const udb::WaypointId_t&)> goTo;
    std::function<void()> stopNavigation;
    // Reverses, or recalculates along roads, a stored route of the user database as one
    // undoable update; the key is left as the route then has it.
    std::function<void(udb::RouteId_t&)> reverseStoredRoute;
    std::function<void(udb::RouteId_t&)> recalculateStoredRoute;
    // The map-matched position of the last fix, when there is one.
    std::function<bool(geo::Position_t&)> matchedPosition;

    int State() const { return state ? state() : 0; }
    // Guidance counts as active in states 2, 5, 6, 7 and 9.
    bool IsGuidanceActive() const;
    bool CanGoTo() const { return static_cast<bool>(goTo); }
};

} // namespace app

#endif
