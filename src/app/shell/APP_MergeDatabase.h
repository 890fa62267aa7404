#ifndef APP_MERGEDATABASE_H
#define APP_MERGEDATABASE_H
// APP_MergeDatabase.h - the one merge of user data into a database, used by the paste and the
// import alike.

#include "udb/UDB_Database.h"

#include <functional>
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
    // The merge that asks: the items both held with other contents, by the user's answer.
    std::size_t waypointsReplaced = 0, routesReplaced = 0, tracksReplaced = 0;
    std::size_t waypointsKept = 0, routesKept = 0, tracksKept = 0;
    geo::Box_t added;  // empty when nothing was added (or replaced)
    // Of the waypoints added, those that are points of the file's routes (a GPX route's points
    // come in as waypoints): told apart from the file's own waypoints.
    std::size_t routePointsAdded = 0;
    std::size_t Added() const noexcept { return waypointsAdded + routesAdded + tracksAdded; }
    std::size_t There() const noexcept { return waypointsThere + routesThere + tracksThere; }
    std::size_t Replaced() const noexcept { return waypointsReplaced + routesReplaced + tracksReplaced; }
    std::size_t Kept() const noexcept { return waypointsKept + routesKept + tracksKept; }
};
udb::WaypointIdConversions_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database,
                                           MergeSummary_t* summary = nullptr);

// The merge that asks: what is new is taken over silently; a user waypoint, route or track that
// both hold with other contents is offered to the user item by item (in key order, waypoints,
// then routes, then tracks), whose answers "yes to all" and "no to all" hold for every kind that
// follows. Every route of the database that uses a clashing waypoint (replaced or kept) is
// recalculated. The caller ends the transaction, so the whole merge is one undo step; exceptions
// of the database and of the route calculation pass to it.
struct MergeQuestions_t {
    enum : int { kYes = 6, kYesToAll = 4115, kNoToAll = 4116 };
    // Shows the question and returns the answer (any other than the three above keeps the item).
    std::function<int(const std::string& text, const std::string& caption)> ask;
    // Recalculates a route (a copy) in place along the database's waypoints.
    std::function<void(udb::Route_t& route, udb::Database_t& database)> recalculate;
};
struct MergeAnswers_t {
    std::size_t asked = 0, waypointsReplaced = 0, routesReplaced = 0, tracksReplaced = 0;
    udb::RouteIdSet_t recalculated;
    // The incoming waypoints stored under another name (the route points whose names were taken).
    udb::WaypointIdConversions_t renamed;
};
// summary (when given) counts what was added, what was there already the same, and the clashes
// replaced and kept, and bounds what was added or replaced.
MergeAnswers_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database, const MergeQuestions_t& questions,
                             MergeSummary_t* summary = nullptr);

// What an import of the file (its name) brought, as the user is told: the counts added and,
// when some were there already, those, then those replaced and kept after the questions; a file
// that added and replaced nothing and asked nothing says it was imported before.
std::string DescribeImport(const std::string& fileName, const MergeSummary_t& summary);

} // namespace app

#endif
