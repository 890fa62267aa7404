// APP_RouteStops.cpp - the edited route, the stops list's edits and the page's undo and redo.

#include "app/routeedit/APP_RouteStops.h"

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "glo/GLO_Exception.h"

#include <algorithm>

namespace app {

namespace {

// Equality through operator< alone, the way an ordered map by default decides that two keys are
// the same.
bool SameWaypoint(const udb::WaypointId_t& a, const udb::WaypointId_t& b) { return !(a < b) && !(b < a); }
bool SameRoute(const udb::RouteId_t& a, const udb::RouteId_t& b) { return !(a < b) && !(b < a); }

// The row an insertion goes before. No selection means the end row, so the insertion appends, and
// a row past the end is clamped: with endRow 5, {2, 4} gives 2 and {7} gives 5.
std::size_t FirstRow(const RouteStops_t::Rows_t& selected, std::size_t endRow)
{
    return selected.empty() ? endRow : std::min(selected.front(), endRow);
}

} // namespace

// --- the edited route

EditedRoute_t::EditedRoute_t(udb::Database_t& database, const udb::RouteId_t& routeKey) : key(routeKey), database_(database)
{
    if (!IsNew()) {
        const auto found = database_.GetRoutes().find(key);
        glo::Assert(found != database_.GetRoutes().end(), "RouteDialog", __LINE__);
        key = found->first;
        route = found->second;
    }
    // Registered last: if construction ended early by an exception, the destructor would not run
    // to remove the observer.
    database_.AddObserver(this);
}

EditedRoute_t::~EditedRoute_t() { database_.RemoveObserver(this); }

void EditedRoute_t::Reset()
{
    key = udb::RouteId_t();
    route = udb::Route_t();
    route.UpdateBox();
}

void EditedRoute_t::Changed() const
{
    if (changed) changed();
}

void EditedRoute_t::RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey)
{
    if (IsNew() || !SameRoute(oldKey, key)) return;
    key = newKey;
    Changed();
}

// Unlike the other two handlers this one does not compare keys, because an inserted route can
// carry a key not held here yet, such as that of a new route being stored or of a deleted one
// brought back by undo.
void EditedRoute_t::RouteInserted(const udb::RouteId_t& inserted, const udb::Route_t& stored)
{
    key = inserted;
    route = stored;
    Changed();
}

void EditedRoute_t::RouteUpdated(const udb::RouteId_t& updated, const udb::Route_t& stored)
{
    if (IsNew() || !SameRoute(updated, key)) return;
    route = stored;
    Changed();
}

// Route nodes are left out, so the points A, node, node, B give the stops A, B.
std::vector<udb::WaypointId_t> StopsOf(const udb::Route_t& route)
{
    std::vector<udb::WaypointId_t> stops;
    for (const udb::RouteWaypoint_t& point : route.points)
        if (!point.id.IsRouteNode()) stops.push_back(point.id);
    return stops;
}

// --- the stops

RouteStops_t::RouteStops_t(EditedRoute_t& edited, RoutePreferences_t& prefs, std::function<const mpl::Map_t*()> map,
                           Recalculator_t recalculate)
    : edited_(edited), prefs_(prefs), map_(std::move(map)), recalculate_(std::move(recalculate))
{
    edited_.Database().AddObserver(this);
    Reload();
}

RouteStops_t::~RouteStops_t() { edited_.Database().RemoveObserver(this); }

void RouteStops_t::Reload() { stops_ = StopsOf(edited_.route); }

// Rebuilds all legs from stops_ rather than patching the changed ones. An empty list is left alone
// here, since removing the last stop goes through DeleteRoute.
void RouteStops_t::ApplyStops()
{
    if (stops_.empty()) return;
    udb::Database_t& database = edited_.Database();
    const bool wasNew = edited_.IsNew();
    if (wasNew) {
        edited_.Reset();
        edited_.route.AppendWaypoint(stops_.front(), udb::Path_t());
        // The key goes through a local because RouteInserted can assign edited_.key while the
        // database is still working with the argument.
        udb::RouteId_t key = edited_.key;
        database.InsertRoute(key, edited_.route);
        edited_.key = key;
    } else {
        const auto found = database.GetRoutes().find(edited_.key);
        glo::Assert(found != database.GetRoutes().end(), "RouteStopsListCtrl", __LINE__);
        // Starts from the stored route so that what it holds besides its points survives the
        // rebuild.
        edited_.route = found->second;
    }
    edited_.route.points.clear();
    edited_.route.UpdateBox();
    const mpl::Map_t closed;
    const mpl::Map_t* map = map_ ? map_() : nullptr;
    AutoRouter_t router(AutoRouteRequest_t{prefs_, edited_.route, map != nullptr ? *map : closed, database,
                                           edited_.legsPending, {}, 0, false});
    // Of a run of equal neighbours the last one is kept: A, B, B, C skips the first B and gives A,
    // B, C. Equal stops that are apart, as in A, B, A, both stay.
    bool folded = false;
    for (std::size_t i = 0; i < stops_.size(); ++i) {
        if (i + 1 < stops_.size() && SameWaypoint(stops_[i], stops_[i + 1])) {
            folded = true;
            continue;
        }
        router.AppendVia(stops_[i]);
    }
    if (folded) {
        if (duplicateFolded) duplicateFolded();
        Reload();
    }
    // Folding can undo an edit: inserting B before B in A, B ends as A, B again. Then nothing is
    // stored and no transaction is closed, so no undo step without effect arises. A new route goes
    // on in any case.
    if (!wasNew && !DiffersFromStoredRoute()) return;
    if (edited_.changed) edited_.changed();
    udb::RouteId_t key = edited_.key;
    database.UpdateRoute(key, edited_.route);
    // No transaction is ended between InsertRoute and this point, so creating a route and filling
    // in its stops are undone together.
    database.EndTransaction();
    if (stored) stored(edited_.key);
}

// Compares the keys of the stops in order, not the legs or the positions of the waypoints. The
// route must be stored already.
bool RouteStops_t::DiffersFromStoredRoute() const
{
    const auto found = edited_.Database().GetRoutes().find(edited_.key);
    glo::Assert(found != edited_.Database().GetRoutes().end(), "RouteStopsListCtrl", __LINE__);
    const std::vector<udb::WaypointId_t> vias = StopsOf(found->second);
    if (vias.size() != stops_.size()) return true;
    for (std::size_t i = 0; i < vias.size(); ++i)
        if (!SameWaypoint(vias[i], stops_[i])) return true;
    return false;
}

// Also answers true when there is nothing to calculate, for a new route or without a recalculator.
// When cancelled, legsPending stays set and the caller has to roll back the journal.
bool RouteStops_t::Recalculate()
{
    if (edited_.IsNew() || !recalculate_) return true;
    try {
        udb::RouteId_t key = edited_.key;
        edited_.route = recalculate_(key, edited_.Database());
        edited_.key = key;
    } catch (const RouteAborted_t&) {
        return false;
    }
    edited_.legsPending = false;
    Reload();
    return true;
}

// The flag is set before ApplyStops, which passes it on to the router. The row is clamped
// afterwards because folding may have shortened the list.
std::size_t RouteStops_t::Edited(std::size_t row)
{
    edited_.legsPending = true;
    ApplyStops();
    return std::min(row, EndRow());
}

std::size_t RouteStops_t::InsertAt(std::size_t index, const std::vector<udb::WaypointId_t>& ids)
{
    stops_.insert(stops_.begin() + static_cast<std::ptrdiff_t>(std::min(index, stops_.size())), ids.begin(), ids.end());
    return stops_.size();
}

// InsertAt answers the size before folding, so an equal size afterwards means the stop stayed.
// Inserting C at row 1 of A, B gives A, C, B and row 2, so the next insertion follows C. Inserting
// B there folds away and row 1 stays selected.
std::size_t RouteStops_t::InsertWaypoint(const Rows_t& selected, const udb::WaypointId_t& id)
{
    const std::size_t row = FirstRow(selected, EndRow());
    const std::size_t inserted = InsertAt(row, {id});
    Edited(row);
    return std::min(stops_.size() == inserted ? row + 1 : row, EndRow());
}

std::size_t RouteStops_t::InsertWaypoints(const Rows_t& selected, const std::vector<udb::WaypointId_t>& ids)
{
    if (ids.empty()) return FirstRow(selected, EndRow());
    const std::size_t row = FirstRow(selected, EndRow());
    const std::size_t before = stops_.size();
    InsertAt(row, ids);
    Edited(row);
    // Moves on by the net growth: A and C inserted at row 1 of A, B fold to A, C, B, which grew by
    // one, so row 2 is selected. The inner min keeps the unsigned difference from wrapping if
    // folding left fewer stops than before.
    return std::min(row + (stops_.size() - std::min(before, stops_.size())), EndRow());
}

std::size_t RouteStops_t::DeleteSelected(const Rows_t& selected)
{
    std::vector<std::size_t> rows;
    for (std::size_t r : selected)
        if (r < stops_.size()) rows.push_back(r);
    if (rows.empty()) return FirstRow(selected, EndRow());
    if (rows.size() == stops_.size()) {
        DeleteRoute();
        return 0;
    }
    // Erased from the back so that the remaining indices stay valid, which relies on ascending
    // rows. Deleting rows 1 and 3 of five stops then selects 3 + 1 - 2 = 2, the stop that followed
    // the last deleted one.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) stops_.erase(stops_.begin() + static_cast<std::ptrdiff_t>(*r));
    return Edited(rows.back() + 1 - rows.size());
}

// The erase is a transaction of its own, so undo can bring the route back. Reset is needed here
// because EditedRoute_t handles no erase notification.
void RouteStops_t::DeleteRoute()
{
    udb::Database_t& database = edited_.Database();
    stops_.clear();
    if (!edited_.IsNew()) {
        database.EraseRoute(edited_.key);
        database.EndTransaction();
    }
    edited_.Reset();
    edited_.legsPending = false;
    if (edited_.changed) edited_.changed();
}

std::size_t RouteStops_t::MoveUp(const Rows_t& selected)
{
    if (!CanMoveUp(selected)) return FirstRow(selected, EndRow());
    const std::size_t row = selected.front();
    std::swap(stops_[row], stops_[row - 1]);
    return Edited(row - 1);
}

std::size_t RouteStops_t::MoveDown(const Rows_t& selected)
{
    if (!CanMoveDown(selected)) return FirstRow(selected, EndRow());
    const std::size_t row = selected.front();
    std::swap(stops_[row], stops_[row + 1]);
    return Edited(row + 1);
}

std::size_t RouteStops_t::Reverse()
{
    if (stops_.size() < 2) return EndRow();
    std::reverse(stops_.begin(), stops_.end());
    Edited(EndRow());
    return EndRow();
}

// Unlike InsertWaypoint, keeps the selection on the row where the paste began; without a selection
// it ends on the end row. If no pasted waypoint is known, nothing is stored.
std::size_t RouteStops_t::Paste(const Rows_t& selected, const std::vector<udb::WaypointId_t>& ids)
{
    std::vector<udb::WaypointId_t> known;
    for (const udb::WaypointId_t& id : ids)
        if (edited_.Database().GetWaypoints().count(id) != 0) known.push_back(id);
    const std::size_t row = FirstRow(selected, EndRow());
    if (known.empty()) return row;
    InsertAt(row, known);
    Edited(row);
    return selected.empty() ? EndRow() : std::min(row, EndRow());
}

std::vector<udb::WaypointId_t> RouteStops_t::SelectedStops(const Rows_t& selected) const
{
    std::vector<udb::WaypointId_t> ids;
    for (std::size_t r : selected)
        if (r < stops_.size()) ids.push_back(stops_[r]);
    return ids;
}

bool RouteStops_t::HasSelectedStops(const Rows_t& selected) const
{
    return std::any_of(selected.begin(), selected.end(), [this](std::size_t r) { return r < stops_.size(); });
}

bool RouteStops_t::SingleStopSelected(const Rows_t& selected) const
{
    return selected.size() == 1 && selected.front() < stops_.size();
}

bool RouteStops_t::CanMoveUp(const Rows_t& selected) const { return SingleStopSelected(selected) && selected.front() != 0; }

// Neither the last stop nor the end row can move down. With three stops RowCount is 4: row 1
// passes as 3 < 4, row 2 fails as 4 < 4.
bool RouteStops_t::CanMoveDown(const Rows_t& selected) const
{
    return SingleStopSelected(selected) && selected.front() + 2 < RowCount();
}

// The stops are held by key, so a rename must reach each occurrence or later lookups in the
// database would miss.
void RouteStops_t::WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey)
{
    for (udb::WaypointId_t& stop : stops_)
        if (SameWaypoint(stop, oldKey)) stop = newKey;
}

// --- undo and redo

RouteStopsJournal_t::RouteStopsJournal_t(udb::Database_t& database) : database_(database), undo_(database) {}

// While the undo journal is replayed, the reverse changes are recorded in redo_; Redo does the
// same with the journals swapped.
bool RouteStopsJournal_t::Undo()
{
    if (undo_.IsEmpty()) return false;
    journal::JournalRestorer_t restore(database_, &redo_);
    database_.Replay(undo_);
    return true;
}

bool RouteStopsJournal_t::Redo()
{
    if (redo_.IsEmpty()) return false;
    journal::JournalRestorer_t restore(database_, &undo_);
    database_.Replay(redo_);
    return true;
}

void RouteStopsJournal_t::Cancel()
{
    redo_.Clear();
    if (undo_.IsEmpty()) return;
    // Merged into one transaction because a replay takes back just the last one.
    undo_.MergeTransactions();
    journal::JournalRestorer_t restore(database_, nullptr);
    database_.Replay(undo_);
}

void ResyncAfterUndo(EditedRoute_t& edited, RouteStops_t& stops)
{
    const auto found = edited.IsNew() ? edited.Database().GetRoutes().end() : edited.Database().GetRoutes().find(edited.key);
    if (found != edited.Database().GetRoutes().end()) {
        edited.key = found->first;
        edited.route = found->second;
    } else {
        edited.Reset();
    }
    if (edited.changed) edited.changed();
    stops.Reload();
    // The restored legs may be straight or along roads, which cannot be told here, so a route with
    // stops counts as pending.
    edited.legsPending = !stops.Stops().empty();
}

} // namespace app
