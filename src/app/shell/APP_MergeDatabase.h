#ifndef APP_MERGEDATABASE_H
#define APP_MERGEDATABASE_H
// APP_MergeDatabase.h - the one merge of user data into a database, used by the paste and the
// import alike.

#include "udb/UDB_Database.h"

#include <string>

namespace app {

// Merges the source's waypoints, routes, tracks and the maps the database lacks into it: a
// waypoint whose name is taken by a different waypoint gets a new name (returned, old key to new),
// and the routes that use it follow; a route or track whose name is taken by another gets a new
// name; identical ones are not doubled. The caller ends the transaction.
// A track is identical to one of the same name and the same points (a file imported again).
// summary (when given) counts what was added and what was there already, and bounds what was added.
struct MergeSummary_t {
    std::size_t waypointsAdded = 0, routesAdded = 0, tracksAdded = 0;
    std::size_t waypointsThere = 0, routesThere = 0, tracksThere = 0;
    geo::Box_t added;  // empty when nothing was added
    std::size_t Added() const noexcept { return waypointsAdded + routesAdded + tracksAdded; }
    std::size_t There() const noexcept { return waypointsThere + routesThere + tracksThere; }
};
udb::WaypointIdConversions_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database,
                                           MergeSummary_t* summary = nullptr);

// What an import of the file (its name) brought, as the user is told: the counts added and,
// when some were there already, those; a file that added nothing says it was imported before.
std::string DescribeImport(const std::string& fileName, const MergeSummary_t& summary);

} // namespace app

#endif
