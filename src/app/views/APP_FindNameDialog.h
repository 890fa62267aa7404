#ifndef APP_FINDNAMEDIALOG_H
#define APP_FINDNAMEDIALOG_H
// APP_FindNameDialog.h - Tarvik's find-by-name and recent-results dialogs: over the find
// library's dialogs, the map window as their view (the result's own product shown, the view and
// product put back on Cancel), the properties of the selected result (a map feature's dialog, a
// waypoint's properties), the preferences sheet at its find page, the Waypoint button (left out
// for the route stops page) and, while a waypoint dialog opened from the find-by-name dialog
// runs, the waypoint results following the user's edits.

#include "fnd/FND_WaypointSearch.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "udb/UDB_Observer.h"

#include <functional>
#include <string>

namespace udb {
class Database_t;
}

namespace app {

class MapWindow_t;

// The find dialogs' view of the map window: the view and product as the dialog opened, the
// result centred at zoom level 23 on its own product with a popup, distances in the user's
// unit and the results' pictures.
class MapFindView_t : public fnd::FindMapView_t {
public:
    explicit MapFindView_t(MapWindow_t& window) : window_(window) {}
    std::optional<geo::Position_t> Reference() const override { return centre_; }
    void Remember() override;
    void Restore() override;
    void Show(fnd::FindResult_t& result) override;
    QString DistanceText(double metres) const override;
    QIcon Icon(const fnd::FindResult_t& result) const override;

private:
    MapWindow_t& window_;
    geo::Position_t centre_;
    unsigned level_ = 0;
    std::uint32_t product_ = 0;  // the product shown when the dialog opened
};

// Shows the map product of that code in the window unless it is shown already; false when it is
// no longer installed (the window stays as it is).
bool ShowFindProduct(MapWindow_t& window, std::uint32_t productCode);

// Where a find dialog is opened from: the map window or the main frame (0), or the route stops
// page (1), which has no Waypoint button.
enum class FindMode_t : int { kMapWindow = 0, kRouteStops = 1 };

// The buttons the application adds to a find dialog: properties, preferences and, in mode 0,
// the Waypoint button (waypoint runs it, for the selected result).
void SetUpFindDialogButtons(fnd::FindDialogBase_t& dialog, MapWindow_t& window, FindMode_t mode,
                            std::function<void(fnd::FindResult_t&)> waypoint);

class FindNameDialog_t : public fnd::FindNameDialog_t, private udb::StdObserver_t {
public:
    // database: the document's user data (none: no waypoint page and no Waypoint button);
    // directory: the product's search index (none: the pages that need no index alone).
    FindNameDialog_t(mpl::MapDirectory_t* directory, MapFindView_t& view, int page, MapWindow_t& window,
                     udb::Database_t* database, FindMode_t mode);
    FindNameDialog_t(mpl::MapDirectory_t& directory, MapFindView_t& view, int page, MapWindow_t& window,
                     udb::Database_t* database, FindMode_t mode);

    // Runs a waypoint dialog (the Waypoint button, a waypoint's properties) with the dialog
    // following the database's changes: a change of waypoints runs the search again and selects
    // the waypoint result that was selected, under its new name when it was renamed (none when
    // it is not found again; the first result when it was deleted). Exceptions pass on after it
    // stopped following them.
    void WhileEditingWaypoints(const std::function<void()>& run);
    FindMode_t Mode() const noexcept { return mode_; }
    // Cancel: the waypoint category the views showed when the dialog opened comes back (a
    // waypoint search that found some shows every category).
    void reject() override;

private:
    void OnWaypoint(fnd::FindResult_t& result);
    void ChangeStarting() override;
    void WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey) override;
    void WaypointErased(const udb::WaypointId_t& key) override;
    void WaypointsCleared() override;
    void TransactionComplete(const std::uint32_t& changeFlags) override;

    MapWindow_t& window_;
    udb::Database_t* database_;
    FindMode_t mode_;
    std::string remembered_;  // the waypoint result to select again; empty: none
    bool editing_ = false;
    int categoryAtOpen_ = 0;
};

class FindRecentDialog_t : public fnd::RecentDialog_t {
public:
    FindRecentDialog_t(MapFindView_t& view, MapWindow_t& window, udb::Database_t* database, FindMode_t mode);
};

// The Waypoint button's action: a user waypoint made of a place and shown in the new-waypoint
// dialog (Cancel takes it away again; OK remembers the place among the recent results); a
// waypoint of the user's own shown in its properties. A waypoint without altitude takes the
// elevation the window's maps give at its place (window may be null: none). In mode 1 (the
// route stops page) the waypoint's dialog is that of a route stop.
void RunFindWaypoint(fnd::FindResult_t& result, QWidget* parent, MapWindow_t* window,
                     FindMode_t mode = FindMode_t::kMapWindow);
// The elevation the window's maps give at a position, for a waypoint made of a place.
std::function<glo::Optional_t<double>(const geo::Position_t&)> FindElevation(MapWindow_t* window);
// What a user waypoint made of a place starts with: the waypoint preferences' symbol and display.
fnd::WaypointDefaults_t FindWaypointDefaults();

} // namespace app

#endif
