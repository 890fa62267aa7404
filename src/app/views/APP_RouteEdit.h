#ifndef APP_ROUTEEDIT_H
#define APP_ROUTEEDIT_H
// APP_RouteEdit.h - route edits of the map window while routing along roads is not available:
// the legs an edit touches become straight legs between their via points (generated points of
// those legs are dropped with them). Whoever calculates along roads later replaces these edits.

#include "udb/UDB_Database.h"

#include <functional>

namespace app {

// Removes every via point the test picks; a run of removed via points is one gap, closed by one
// straight leg from the via point before it to the one after it. The last via point left keeps
// an empty leg. True when something was removed.
bool RemoveViaPoints(udb::Route_t& route, const std::function<bool(const udb::WaypointId_t&)>& remove,
                     const udb::Database_t& database);
// The number of via points (generated points not counted).
std::size_t CountViaPoints(const udb::Route_t& route);
// Makes the legs into and out of every via point of the waypoint straight; true when the route
// uses the waypoint.
bool StraightenLegsAround(udb::Route_t& route, const udb::WaypointId_t& key, const udb::Database_t& database);
// StraightenLegsAround for every route of the database through the waypoint (each an update).
void RecalculateLegsAround(udb::Database_t& database, const udb::WaypointId_t& key);

} // namespace app

#endif
