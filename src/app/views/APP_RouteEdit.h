#ifndef APP_ROUTEEDIT_H
#define APP_ROUTEEDIT_H
// APP_RouteEdit.h - route edits of the map window's commands: the legs an edit touches first
// become straight legs between their via points (generated points of those legs are dropped with
// them), then are calculated again as the route preferences say (along roads behind the route
// calculation's progress dialog, or straight) on the map window's map. A cancelled calculation
// leaves the legs it had not finished straight.

#include "udb/UDB_Database.h"

#include <functional>
#include <set>

namespace app {

// Removes every via point the test picks; a run of removed via points is one gap, closed by one
// straight leg from the via point before it to the one after it. The last via point left keeps
// an empty leg. True when something was removed.
bool RemoveViaPoints(udb::Route_t& route, const std::function<bool(const udb::WaypointId_t&)>& remove,
                     udb::Database_t& database);
// The number of via points (generated points not counted).
std::size_t CountViaPoints(const udb::Route_t& route);
// Makes the legs into and out of every via point of the waypoint straight; true when the route
// uses the waypoint.
bool StraightenLegsAround(udb::Route_t& route, const udb::WaypointId_t& key, udb::Database_t& database);
// Calculates the legs of the via points of these ordinals (0 the first via point) again, as the
// route preferences say, on the map window's map; nothing without one.
void CalculateLegs(udb::Route_t& route, const std::set<std::size_t>& legs, udb::Database_t& database);
// StraightenLegsAround for every route of the database through the waypoint (each an update).
void RecalculateLegsAround(udb::Database_t& database, const udb::WaypointId_t& key);

} // namespace app

#endif
