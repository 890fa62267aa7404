#ifndef APP_NAVDEBUGLOG_H
#define APP_NAVDEBUGLOG_H
// APP_NavDebugLog.h - the route listing of the navigator's debug log ("NavDbg.txt"), written
// after every calculation of the working route: the number of route points and of positions in
// the first leg, then per point its name, its leg's positions, length, time and speed, for a
// calculated point its manoeuvre kind and route text, and the first segment's length and bearing.
// Nothing is formatted while debug logging is off.

#include "app/shell/APP_DebugServer.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

namespace app {

// Every route point must have its record in the database (an internal error otherwise). A leg
// time of 0 gives the speed "inf" (IEEE arithmetic, nothing traps).
void WriteNavRouteListing(DebugServer_t& log, const udb::Route_t& route, const udb::Database_t& database);

} // namespace app

#endif
