#ifndef FND_WAYPOINTSEARCH_H
#define FND_WAYPOINTSEARCH_H
// FND_WaypointSearch.h - the user's own waypoints found by name: those whose names begin with
// the text, case aside, in the database's name order, at most limit of them.

#include "fnd/FND_FindResult.h"
#include "udb/UDB_Database.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Whether the name begins with the text, letters compared without their case.
bool BeginsNoCase(std::string_view name, std::string_view text);
// Whether the name holds the text anywhere, letters compared without their case (an empty text
// is in every name).
bool ContainsNoCase(std::string_view name, std::string_view text);

// In the database's name order; waypoints that stand for map places are skipped. An empty text
// matches every waypoint.
std::vector<FindResult_t> FindWaypoints(const udb::Database_t& database, const std::string& text, std::size_t limit,
                                        std::uint32_t productCode);

// The waypoint that stands for a result, as route editing and the waypoint button need it: a
// waypoint result names one of the user's own (none when it was deleted or renamed since); any
// other result becomes a new waypoint at its position, a map place (key type by kind of search:
// a point 8, an area 9, an address 11, an intersection 10, a city 8) or, asUserWaypoint, one
// of the user's own, named after the result (made unique) and inserted into the database.
// The symbol: a point of interest's picture's when the user chose symbols from features
// (usePreferredSymbol false), a city's by its size (or its picture's) for either kind of waypoint,
// else the preferences' (map places) or 18.
// elevation: the ground height at a position, when known.
struct WaypointDefaults_t {
    // The preferences' symbol and display mode for map places; false: points take their pictures'.
    bool usePreferredSymbol = true;
    udb::Symbol_t symbol = 18;
    udb::DisplayMode_t display = 1;
};
std::optional<udb::WaypointId_t> MakeWaypoint(FindResult_t& result, udb::Database_t& database, bool asUserWaypoint,
                                              const WaypointDefaults_t& defaults,
                                              const std::function<glo::Optional_t<double>(const geo::Position_t&)>& elevation);

} // namespace fnd

#endif
