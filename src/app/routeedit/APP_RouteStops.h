#ifndef APP_ROUTESTOPS_H
#define APP_ROUTESTOPS_H
// APP_RouteStops.h - what the route dialog edits, without its windows: the edited route (its key,
// working copy and pending-legs flag, kept in line with the database through its notifications),
// the stops list's edits (each one stored at once with straight legs, the legs along roads
// calculated later by Recalculate) and the page's undo and redo of those edits.
//
// Rows: one per stop, then the end row (inserting before it appends). Every edit takes the
// selected rows (ascending) and answers the row to select afterwards.

#include "jnl/JNL_Journal.h"
#include "mpl/MPL_Map.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Observer.h"
#include "udb/UDB_Route.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace app {

class RoutePreferences_t;

// The route the dialog edits. The key's empty name means the route is not stored yet.
class EditedRoute_t : public udb::StdObserver_t {
public:
    explicit EditedRoute_t(udb::Database_t& database, const udb::RouteId_t& key = {});
    ~EditedRoute_t() override;
    EditedRoute_t(const EditedRoute_t&) = delete;
    EditedRoute_t& operator=(const EditedRoute_t&) = delete;

    udb::Database_t& Database() const noexcept { return database_; }
    bool IsNew() const { return key.name.GetText().empty(); }
    // A fresh key (empty name, named automatically) and an empty working route.
    void Reset();

    udb::RouteId_t key;
    udb::Route_t route;
    bool legsPending = false;
    // Called after the key or the working route followed the database (the dialog's controls).
    std::function<void()> changed;

    void RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey) override;
    void RouteInserted(const udb::RouteId_t& inserted, const udb::Route_t& stored) override;
    void RouteUpdated(const udb::RouteId_t& updated, const udb::Route_t& stored) override;

private:
    void Changed() const;
    udb::Database_t& database_;
};

// The via points of a route in order (its points that no route calculation generated).
std::vector<udb::WaypointId_t> StopsOf(const udb::Route_t& route);

class RouteStops_t : public udb::StdObserver_t {
public:
    using Rows_t = std::vector<std::size_t>;
    // The route calculation of Recalculate: the stored route under the key calculated along roads
    // and stored as one undoable update; throws RouteAborted_t when cancelled.
    using Recalculator_t = std::function<udb::Route_t(udb::RouteId_t& key, udb::Database_t& database)>;

    RouteStops_t(EditedRoute_t& edited, RoutePreferences_t& prefs, std::function<const mpl::Map_t*()> map,
                 Recalculator_t recalculate);
    ~RouteStops_t() override;
    RouteStops_t(const RouteStops_t&) = delete;
    RouteStops_t& operator=(const RouteStops_t&) = delete;

    const std::vector<udb::WaypointId_t>& Stops() const noexcept { return stops_; }
    std::size_t RowCount() const noexcept { return stops_.size() + 1; }
    std::size_t EndRow() const noexcept { return stops_.size(); }
    // Reloads the stops from the working route.
    void Reload();

    // The edits; each answers the row to select.
    std::size_t InsertWaypoint(const Rows_t& selected, const udb::WaypointId_t& id);
    std::size_t InsertWaypoints(const Rows_t& selected, const std::vector<udb::WaypointId_t>& ids);
    std::size_t DeleteSelected(const Rows_t& selected);
    std::size_t MoveUp(const Rows_t& selected);
    std::size_t MoveDown(const Rows_t& selected);
    std::size_t Reverse();
    // Pasted waypoints not in the database are left out.
    std::size_t Paste(const Rows_t& selected, const std::vector<udb::WaypointId_t>& ids);
    // The waypoints of the selected stops, in order (copy and cut).
    std::vector<udb::WaypointId_t> SelectedStops(const Rows_t& selected) const;

    // Rebuilds the working route from the stops with straight legs and stores it.
    void ApplyStops();
    // The stored route's legs along roads; false when the user cancelled (legs still pending).
    bool Recalculate();
    bool DiffersFromStoredRoute() const;

    // Command predicates.
    bool HasSelectedStops(const Rows_t& selected) const;
    bool SingleStopSelected(const Rows_t& selected) const;
    bool CanMoveUp(const Rows_t& selected) const;
    bool CanMoveDown(const Rows_t& selected) const;

    // Told when consecutive equal stops were folded into one (the dialog's message) and after
    // each store of the route (the route becomes the selected one).
    std::function<void()> duplicateFolded;
    std::function<void(const udb::RouteId_t&)> stored;

    void WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey) override;

private:
    std::size_t Edited(std::size_t row);
    void DeleteRoute();
    std::size_t InsertAt(std::size_t index, const std::vector<udb::WaypointId_t>& ids);

    EditedRoute_t& edited_;
    RoutePreferences_t& prefs_;
    std::function<const mpl::Map_t*()> map_;
    Recalculator_t recalculate_;
    std::vector<udb::WaypointId_t> stops_;
};

// The page's undo and redo journals of the stop edits. The undo journal is the database's
// current journal from construction to destruction; then what was recorded joins the previous
// journal as one transaction.
class RouteStopsJournal_t {
public:
    explicit RouteStopsJournal_t(udb::Database_t& database);

    bool CanUndo() const noexcept { return !undo_.IsEmpty(); }
    bool CanRedo() const noexcept { return !redo_.IsEmpty(); }
    // A new edit: what could be redone is gone.
    void Edited() { redo_.Clear(); }
    // Undoes (redoes) the last edit; false when there was none. The caller resynchronises.
    bool Undo();
    bool Redo();
    // Undoes what an aborted edit left open.
    void Rollback() { undo_.Rollback(); }
    // Undoes every change made since construction, recording nothing.
    void Cancel();

private:
    udb::Database_t& database_;
    journal::UndoJournal_t undo_;
    journal::Journal_t redo_;
};

// After an undo or redo: the dialog's key and route follow the database (a route whose creation
// was undone leaves a new, empty route) and the stops are reloaded.
void ResyncAfterUndo(EditedRoute_t& edited, RouteStops_t& stops);

} // namespace app

#endif
