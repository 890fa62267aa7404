#ifndef FND_WAYPOINTSEARCH_H
#define FND_WAYPOINTSEARCH_H
// FND_WaypointSearch.h - the user's own waypoints found by name: those whose names begin with
// the text, case aside, in the database's name order, at most limit of them.

#include "fnd/FND_FindResult.h"
#include "udb/UDB_Database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fnd {

// Whether the name begins with the text, letters compared without their case.
bool BeginsNoCase(const std::string& name, const std::string& text);

// In the database's name order; waypoints that stand for map places are skipped. An empty text
// matches every waypoint.
std::vector<FindResult_t> FindWaypoints(const udb::Database_t& database, const std::string& text, std::size_t limit,
                                        std::uint32_t productCode);

} // namespace fnd

#endif
