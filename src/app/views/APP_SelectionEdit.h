#ifndef APP_SELECTIONEDIT_H
#define APP_SELECTIONEDIT_H
// APP_SelectionEdit.h - the map window's commands on the selected user data, over a database:
// delete (asking about waypoints that routes use and about the track log), removing waypoints
// from their routes, copying a route, the clipboard (copy through a temporary database; paste
// read completely into a temporary database first, merged only when it read), and the box a zoom
// to the selection shows. Routes lose via points through straight legs (see APP_RouteEdit.h).

#include "APP_Selection.h"
#include "app/shell/APP_MergeDatabase.h"

#include "geo/GEO_Box.h"
#include "udb/UDB_Clipboard.h"
#include "udb/UDB_Database.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The answers of the question about a waypoint that routes use.
enum QueryAnswer_t : int { kAnswerYes = 6, kAnswerNo = 7, kAnswerYesToAll = 4115, kAnswerNoToAll = 4116 };

struct DeleteQuestions_t {
    // About a selected waypoint a route uses (its name); one of QueryAnswer_t.
    std::function<int(const std::string&)> routedWaypoint;
    // About the track log; true deletes it.
    std::function<bool()> trackLog;
};

// Deletes the selected routes, waypoints (as the answers allow; routes through them lose them),
// tracks (the track log only when confirmed) and maps, then every route left without points; ends
// the transaction.
void DeleteSelection(udb::Database_t& database, const Selection_t& selection, const DeleteQuestions_t& ask);

// The text of the remove-from-route command (strings 9097 one, 9098 several), or empty when the
// command does not apply: every selected waypoint must be on exactly one route, or on several of
// which exactly one is selected. In context-menu form unless menuBar.
std::string RemoveFromRouteText(const udb::Database_t& database, const Selection_t& selection, bool menuBar);
// Takes every selected waypoint out of its route (as the text's rule finds it); the waypoints
// stay. Ends the transaction.
void RemoveWaypointsFromRoutes(udb::Database_t& database, const Selection_t& selection);

// A copy of the one selected route under a new name; ends the transaction.
udb::RouteId_t CopySelectedRoute(udb::Database_t& database, const Selection_t& selection);

// Copies the selected maps, tracks and waypoints, and the selected routes with the waypoints they
// use, into target (emptied first).
void CopySelectionToDatabase(const udb::Database_t& source, const Selection_t& selection, udb::Database_t& target);

// The clipboard items of a copy of the selection: the user data in both versions, and the one
// selected track when exactly one is. Empty when nothing is selected.
std::vector<udb::ClipboardItem_t> SelectionClipboardItems(const udb::Database_t& database, const Selection_t& selection,
                                                           const udb::Name_t& namePrefix, std::uint32_t nameLength);

// What a paste did.
struct PasteResult_t {
    bool pasted = false;     // user data was read and merged
    std::string error;       // the clipboard held user data that could not be read
    udb::WaypointIdConversions_t renamed;
};
// Reads the clipboard's user data into a temporary database and, only when all of it read,
// merges it into the database and ends the transaction. Nothing on the clipboard, or data that
// does not read, leaves the database unchanged with no transaction. With questions, the merge
// asks about every item both hold with other contents (MergeDatabase with questions); without,
// it renames.
PasteResult_t PasteUserData(const udb::ClipboardSource_t& source, udb::Database_t& database,
                            const udb::Name_t& namePrefix, std::uint32_t nameLength,
                            const MergeQuestions_t* questions = nullptr);

// The paste of the main map and the user-data pages into the document's user data: what
// PasteUserData does, then the user told of data that did not read or merge (the unfinished merge
// taken back) and of waypoints stored under new names, and the views updated. A route calculation
// the user stopped takes the paste back quietly.
void PasteIntoDocument(const MergeQuestions_t* questions);

// Recalculates a route (a copy) whole with the route settings on the main map's product (straight
// legs without one); the router's cancellation passes to the caller.
void RecalculateRouteCopy(udb::Route_t& route, udb::Database_t& database);

// The questions of a paste into the document: the generic query asks the user, and the routes
// through a clashing waypoint are calculated with the route settings along the main map's roads.
MergeQuestions_t PasteMergeQuestions();

// The box a zoom to the selection shows: the selected waypoints, and the selected routes and
// tracks when they count. Empty when nothing gives a position.
geo::Box_t SelectionBox(const udb::Database_t& database, const Selection_t& selection, bool routesCount,
                        bool tracksCount);

} // namespace app

#endif
