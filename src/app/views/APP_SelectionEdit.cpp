// APP_SelectionEdit.cpp - delete, remove from route, copy route, clipboard and zoom box of the
// selection.

#include "APP_SelectionEdit.h"

#include "APP_ContextMenu.h"
#include "APP_RouteEdit.h"
#include "app/shell/APP_Text.h"
#include "glo/GLO_Exception.h"

#include <map>
#include <set>

namespace app {

namespace {

// Replaces the route by its edited copy, or erases it when no via point is left.
void SelectionEditStoreRoute(udb::Database_t& database, udb::RouteId_t key, const udb::Route_t& copy)
{
    if (CountViaPoints(copy) != 0) database.UpdateRoute(key, copy);
    else database.EraseRoute(key);
}

// The one route a selected waypoint is removed from, by the rule of the remove command.
std::optional<udb::RouteId_t> SelectionEditRouteOf(const udb::Database_t& database, const Selection_t& selection,
                                                   const udb::WaypointId_t& key)
{
    // A waypoint on a single route yields that route whether or not the route is selected. On
    // several routes, the selection has to settle it: on A, B and C with only B selected the
    // result is B, but with B and C both selected, or none of them, there is no result.
    const udb::RouteIdSet_t routes = database.RoutesUsingWaypoint(key);
    if (routes.empty()) return std::nullopt;
    if (routes.size() == 1) return *routes.begin();
    std::optional<udb::RouteId_t> chosen;
    for (const udb::RouteId_t& r : routes) {
        if (!selection.ContainsRoute(r)) continue;
        // A second selected route makes the choice ambiguous, so the search stops with no route
        // rather than keeping the first one found.
        if (chosen) return std::nullopt;
        chosen = r;
    }
    return chosen;
}

void SelectionEditExtendBox(geo::Box_t& box, const geo::Box_t& other)
{
    // An empty addition must not change the box, and an empty box takes the other one over whole,
    // so the meaningless corners of an empty box never widen the result.
    if (other.IsEmpty()) return;
    if (box.IsEmpty()) box = other;
    else box.Extend(other);
}

geo::Box_t SelectionEditPointBox(const geo::Position_t& p)
{
    return geo::Box_t(p, p);
}

} // namespace

void DeleteSelection(udb::Database_t& database, const Selection_t& selection, const DeleteQuestions_t& ask)
{
    // The selected routes go first so that RoutesUsingWaypoint no longer reports them below. A
    // waypoint used only by a route that is itself being deleted therefore raises no question.
    for (const udb::RouteId_t& key : selection.GetRoutes()) database.EraseRoute(key);

    // The waypoint loop only gathers what to delete and which routes that affects; the database
    // stays unchanged until the answers are in. Each call to RoutesUsingWaypoint thus sees the
    // same routes, whatever was answered for the waypoints before it.
    std::set<udb::WaypointId_t> doomed;
    std::set<udb::RouteId_t> touched;
    bool yesToAll = false, noToAll = false;
    for (const udb::WaypointId_t& key : selection.GetWaypoints()) {
        const udb::RouteIdSet_t routes = database.RoutesUsingWaypoint(key);
        // No to all answers every later question too; waypoints no route uses ask nothing and
        // are deleted still.
        if (!routes.empty() && noToAll) continue;
        // With four selected waypoints, the first three on routes, the answers yes and then no to
        // all delete the first, keep the second and third without another question, and still
        // delete the fourth, which no route uses.
        if (!routes.empty() && !yesToAll) {
            // Without a callback the answer counts as no, so a waypoint on a route is kept unless
            // someone actively agreed to lose it. A value outside QueryAnswer_t is treated the
            // same way further down.
            const int answer = ask.routedWaypoint ? ask.routedWaypoint(key.name.GetText()) : kAnswerNo;
            if (answer == kAnswerNoToAll) noToAll = true;
            if (answer == kAnswerNo || answer == kAnswerNoToAll) continue;
            if (answer == kAnswerYesToAll) yesToAll = true;
            else if (answer != kAnswerYes) continue;
        }
        doomed.insert(key);
        touched.insert(routes.begin(), routes.end());
    }
    // Each touched route is edited once, with all its doomed waypoints taken out together, even
    // when several of them lie on it. This has to come before the waypoints are erased, so that no
    // route still refers to a waypoint that is gone.
    for (udb::RouteId_t key : touched) {
        const auto found = database.GetRoutes().find(key);
        glo::Assert(found != database.GetRoutes().end(), __FILE__, __LINE__);
        // The edit works on a copy because the stored route is changed through UpdateRoute or
        // EraseRoute, not in place.
        udb::Route_t copy = found->second;
        RemoveViaPoints(copy, [&doomed](const udb::WaypointId_t& id) { return doomed.count(id) != 0; }, database);
        SelectionEditStoreRoute(database, key, copy);
    }
    for (const udb::WaypointId_t& key : doomed)
        if (database.GetWaypoints().count(key) != 0) database.EraseWaypoint(key);

    for (const udb::TrackId_t& key : selection.GetTracks()) {
        const glo::Optional_t<udb::TrackId_t>& log = database.GetTrackLogKey();
        // Neither key being less than the other means this track is the track log. It is kept
        // unless the callback exists and returns true; other tracks are deleted without a
        // question.
        if (log.IsSet() && !(log.Get() < key) && !(key < log.Get()) && !(ask.trackLog && ask.trackLog())) continue;
        database.EraseTrack(key);
    }
    for (const udb::Map_t& map : selection.GetMaps()) database.EraseMap(map);

    // The keys are collected first because erasing from the route container while iterating over
    // it could invalidate the iterator the loop stands on.
    std::vector<udb::RouteId_t> empty;
    for (const auto& [key, route] : database.GetRoutes())
        if (route.points.empty()) empty.push_back(key);
    for (const udb::RouteId_t& key : empty) database.EraseRoute(key);
    // One end of transaction covers the routes, waypoints, tracks and maps together, so the steps
    // above must not end it themselves.
    database.EndTransaction();
}

std::string RemoveFromRouteText(const udb::Database_t& database, const Selection_t& selection, bool menuBar)
{
    if (selection.GetWaypoints().empty()) return {};
    // A single waypoint without a definite route withdraws the command for the whole selection.
    // RemoveWaypointsFromRoutes relies on this check, since it asserts that each waypoint has a
    // route.
    for (const udb::WaypointId_t& key : selection.GetWaypoints())
        if (!SelectionEditRouteOf(database, selection, key)) return {};
    const std::string text = Text(selection.WaypointCount() == 1 ? 9097 : 9098);
    return menuBar ? text : ContextMenuForm(text);
}

void RemoveWaypointsFromRoutes(udb::Database_t& database, const Selection_t& selection)
{
    for (const udb::WaypointId_t& key : selection.GetWaypoints()) {
        // The route is looked up again for each waypoint because the previous pass may have
        // changed or erased routes, and the copy below must start from the route as it now stands.
        std::optional<udb::RouteId_t> route = SelectionEditRouteOf(database, selection, key);
        glo::Assert(route.has_value(), __FILE__, __LINE__);
        const auto found = database.GetRoutes().find(*route);
        glo::Assert(found != database.GetRoutes().end(), __FILE__, __LINE__);
        udb::Route_t copy = found->second;
        RemoveViaPoints(copy, [&key](const udb::WaypointId_t& id) { return udb::Name_t::IsEquivalent(id.name, key.name); },
                        database);
        SelectionEditStoreRoute(database, *route, copy);
    }
    database.EndTransaction();
}

udb::RouteId_t CopySelectedRoute(udb::Database_t& database, const Selection_t& selection)
{
    glo::Assert(selection.RouteCount() == 1, __FILE__, __LINE__);
    const auto found = database.GetRoutes().find(*selection.GetRoutes().begin());
    glo::Assert(found != database.GetRoutes().end(), __FILE__, __LINE__);
    // The route is copied out before the insertion, so the new entry does not depend on a
    // reference into the container being changed.
    const udb::Route_t route = found->second;
    udb::RouteId_t key(found->first.name);
    key.autoNamed = 1;
    // The key comes from the stored entry, not from the local one, because the entry may be stored
    // under another name than the one passed in. It is copied here so that the return value does
    // not depend on the iterator later.
    const udb::RouteId_t stored = database.InsertRoute(key, route)->first;
    database.EndTransaction();
    return stored;
}

void CopySelectionToDatabase(const udb::Database_t& source, const Selection_t& selection, udb::Database_t& target)
{
    // The target is emptied first, so passing the same database twice would destroy the data to be
    // copied.
    glo::Assert(&source != &target, __FILE__, __LINE__);
    target.EraseAllRoutes();
    target.EraseAllTracks();
    target.EraseAllWaypoints();
    target.EraseAllMaps();
    // A selected map that the source no longer holds is skipped, while a missing track, waypoint
    // or route is an assertion failure.
    for (const udb::Map_t& map : selection.GetMaps())
        if (source.GetMaps().count(map) != 0) target.InsertMap(*source.GetMaps().find(map));
    for (const udb::TrackId_t& key : selection.GetTracks()) {
        const auto found = source.GetTracks().find(key);
        glo::Assert(found != source.GetTracks().end(), __FILE__, __LINE__);
        target.InsertTrack(found->first, found->second);
    }
    // Inserts a waypoint once only: it may be selected itself and also lie on one or more of the
    // selected routes, and later requests for it return early.
    const auto copyWaypoint = [&](const udb::WaypointId_t& key) {
        if (target.GetWaypoints().count(key) != 0) return;
        const auto found = source.GetWaypoints().find(key);
        glo::Assert(found != source.GetWaypoints().end(), __FILE__, __LINE__);
        target.InsertWaypoint(found->first, found->second);
    };
    for (const udb::WaypointId_t& key : selection.GetWaypoints()) copyWaypoint(key);
    for (const udb::RouteId_t& key : selection.GetRoutes()) {
        const auto found = source.GetRoutes().find(key);
        glo::Assert(found != source.GetRoutes().end(), __FILE__, __LINE__);
        // The route's waypoints go in before the route, so the waypoints it refers to are already
        // in the target when it is inserted.
        for (const udb::RouteWaypoint_t& p : found->second.points) copyWaypoint(p.id);
        udb::RouteId_t copyKey = found->first;
        target.InsertRoute(copyKey, found->second);
    }
    target.EndTransaction();
}

std::vector<udb::ClipboardItem_t> SelectionClipboardItems(const udb::Database_t& database, const Selection_t& selection,
                                                           const udb::Name_t& namePrefix, std::uint32_t nameLength)
{
    if (selection.Total() == 0) return {};
    // The scratch database lives only for this call; the items are built from it and returned by
    // value.
    udb::Database_t scratch(namePrefix, nameLength);
    CopySelectionToDatabase(database, selection, scratch);
    std::vector<udb::ClipboardItem_t> items = udb::CopyDatabaseToClipboard(scratch);
    // The track is read from the original database and its items are added after those of the
    // whole selection. Two or more selected tracks travel only inside the user data.
    if (selection.TrackCount() == 1) {
        const auto found = database.GetTracks().find(*selection.GetTracks().begin());
        glo::Assert(found != database.GetTracks().end(), __FILE__, __LINE__);
        for (udb::ClipboardItem_t& item : udb::CopyTrackToClipboard(found->second)) items.push_back(std::move(item));
    }
    return items;
}

PasteResult_t PasteUserData(const udb::ClipboardSource_t& source, udb::Database_t& database,
                            const udb::Name_t& namePrefix, std::uint32_t nameLength, const MergeQuestions_t* questions)
{
    PasteResult_t result;
    udb::Database_t scratch(namePrefix, nameLength);
    try {
        // No user data on the clipboard is not an error: the result has pasted false and an empty
        // error text. The failures below also leave pasted false but always fill in a text, which
        // is how a caller tells the cases apart.
        if (!udb::PasteDatabase(source, scratch)) return result;
    } catch (const udb::BadStream_t& e) {
        result.error = e.Reason().empty() ? std::string("damaged user data") : e.Reason();
        return result;
    } catch (const glo::Exception_t& e) {
        result.error = *e.what() != 0 ? std::string(e.what()) : std::string("unreadable user data");
        return result;
    }
    // The merge stands outside the try block, so an exception from it or from the questions passes
    // to the caller and the transaction is not ended here. With questions the merge returns a
    // larger result of which only the renames are kept.
    result.renamed = questions != nullptr ? MergeDatabase(scratch, database, *questions).renamed : MergeDatabase(scratch, database);
    database.EndTransaction();
    result.pasted = true;
    return result;
}

geo::Box_t SelectionBox(const udb::Database_t& database, const Selection_t& selection, bool routesCount, bool tracksCount)
{
    geo::Box_t box;
    for (const udb::WaypointId_t& key : selection.GetWaypoints()) {
        const auto found = database.GetWaypoints().find(key);
        glo::Assert(found != database.GetWaypoints().end(), __FILE__, __LINE__);
        SelectionEditExtendBox(box, SelectionEditPointBox(found->second.position));
    }
    if (routesCount)
        for (const udb::RouteId_t& key : selection.GetRoutes()) {
            const auto found = database.GetRoutes().find(key);
            glo::Assert(found != database.GetRoutes().end(), __FILE__, __LINE__);
            const udb::Route_t& route = found->second;
            // A route with one point has no leg to span a box, so the position of its waypoint is
            // used instead. A route without points adds nothing.
            if (route.points.size() == 1) {
                const auto w = database.GetWaypoints().find(route.points.front().id);
                glo::Assert(w != database.GetWaypoints().end(), __FILE__, __LINE__);
                SelectionEditExtendBox(box, SelectionEditPointBox(w->second.position));
            } else if (route.points.size() > 1) {
                SelectionEditExtendBox(box, route.GetBox());
            }
        }
    if (tracksCount)
        for (const udb::TrackId_t& key : selection.GetTracks()) {
            const auto found = database.GetTracks().find(key);
            glo::Assert(found != database.GetTracks().end(), __FILE__, __LINE__);
            const udb::Track_t::Summary_t& summary = found->second.GetSummary();
            // The same split for tracks, taken from the summary without walking the points: one
            // point gives its own position, more give the summary's box, and an empty track adds
            // nothing.
            if (summary.count == 1 && summary.first.IsSet())
                SelectionEditExtendBox(box, SelectionEditPointBox(summary.first.Get().position));
            else if (summary.count > 1)
                SelectionEditExtendBox(box, summary.box);
        }
    return box;
}

} // namespace app
