#ifndef GPX_DATABASE_H
#define GPX_DATABASE_H
// GPX_Database.h - GPX and LOC content into and out of a user-data database: the import adds a
// file's waypoints, routes and tracks as one change, merging and renaming what collides; the
// export gathers the database's content for a GPX root (gpx::MakeGpx11Root, MakeGpx10Root).

#include "gpx/GPX_Import.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace udb {
class Database_t;
class WaypointId_t;
class Waypoint_t;
}

namespace gpx {

// The 16 waypoint category names of the user's preferences, index 0 to 15.
using CategoryNames_t = std::array<std::wstring, 16>;

struct ImportSettings_t {
    CategoryNames_t categoryNames;
    std::wstring defaultTrackName = L"Track";  // for tracks without a name
};

// Adds the content to the database: every waypoint, then every route, then every track, each
// finished before the next. Waypoints whose name is taken are merged or renamed; routes and
// tracks whose name is taken get the database's next counter. All of it or nothing: when a
// step fails, everything the import had changed is undone and the exception passes on, its
// message extended with the failing item. The caller ends the database's transaction.
// Each segment of a track becomes a track of its own (the user data's tracks have no segments);
// times are kept to the whole second, those before 1970 or after 2038 are left out. Returns
// what could not be kept, one text each: the content's warnings, then those of the import.
std::vector<std::string> ImportContent(udb::Database_t& database, const ImportedContent_t& content,
                                       const ImportSettings_t& settings);

// Puts one waypoint into the database: inserted under its name when that is free; when a
// waypoint of that name holds an equal record, that one is used (a route waypoint becomes the
// user waypoint the incoming one is); otherwise the incoming waypoint gets a unique variant of
// the name, except that a user waypoint takes the name over from a route waypoint, which is
// renamed. The key ends as the key the waypoint is filed under.
void AddWaypoint(udb::Database_t& database, udb::WaypointId_t& key, const udb::Waypoint_t& record);

// Runs an import under its own journal: when it throws, everything it changed is undone; a
// glo::Exception_t comes out as gpx::InvalidGpxFile_t naming the item the import had reached (the
// text the import keeps in its argument).
void ImportAllOrNothing(udb::Database_t& database, const std::function<void(std::string& item)>& import);

// The user waypoints (route waypoints only inside their routes), the routes and the tracks of the
// database, in the tables' orders. A route gives the points the user put into it (its via
// points), for both versions: the road points a route calculation generated between them are no
// route points of the user's (written as route points, they would come back as as many stops).
// Reads only.
ImportedContent_t ContentOfDatabase(const udb::Database_t& database, const CategoryNames_t& categoryNames);

} // namespace gpx

#endif
