#ifndef APP_MERGEDATABASE_H
#define APP_MERGEDATABASE_H
// APP_MergeDatabase.h - the one merge of user data into a database, used by the paste and the
// import alike.

#include "udb/UDB_Database.h"

namespace app {

// Merges the source's waypoints, routes, tracks and the maps the database lacks into it: a
// waypoint whose name is taken by a different waypoint gets a new name (returned, old key to new),
// and the routes that use it follow; a route or track whose name is taken by another gets a new
// name; identical ones are not doubled. The caller ends the transaction.
udb::WaypointIdConversions_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database);

} // namespace app

#endif
