#ifndef APP_FINDNEARESTDIALOG_H
#define APP_FINDNEARESTDIALOG_H
// APP_FindNearestDialog.h - Tarvik's nearest dialogs: over the find library's nearest dialog,
// the user's own waypoints as a category of their own (searched in the document's database),
// the map window as the source of the maps, and, in the map window's dialog, a button that
// saves the search as a favourite and one that guides to the selected place.

#include "fnd/dlg/FND_NearestDialog.h"
#include "udb/UDB_Observer.h"

#include <functional>
#include <string>

namespace udb {
class Database_t;
}

namespace app {

class MapWindow_t;

// The maps of the map window's product that cover a circle; the window's base map when none
// does.
class MapNearestSource_t : public fnd::NearestSource_t {
public:
    explicit MapNearestSource_t(MapWindow_t& window) : window_(window) {}
    bool HasOpenMap() const override;
    std::vector<std::shared_ptr<mpl::Map_t>> OpenMaps(const geo::Position_t& centre, double radiusMetres,
                                                      const thr::Event_t* terminate) override;
    std::uint32_t ProductCode() const override;

private:
    MapWindow_t& window_;
};

// The distance unit of the map display settings.
fnd::DistanceUnit_t UserDistanceUnit();

// While a waypoint dialog opened from it runs, the dialog follows the user's edits: the
// waypoint category comes and goes with the user's waypoints, and a change of waypoints while a
// waypoint is selected runs the search again and selects that waypoint, under its new name when
// it was renamed.
class FindNearestDialog_t : public fnd::NearestDialog_t, private udb::StdObserver_t {
public:
    // database: the document's user data (none: no waypoint category).
    FindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view, const geo::Position_t& reference,
                        udb::Database_t* database, QWidget* parent = nullptr);
    FindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view, const geo::Position_t& reference,
                        udb::Database_t* database, const fnd::Favorite_t& favorite, QWidget* parent = nullptr);

    // Runs a waypoint dialog (the waypoint button, a waypoint's properties) with the dialog
    // following the database's changes; exceptions pass on after it stopped following them.
    void WhileEditingWaypoints(const std::function<void()>& run);

protected:
    // Type 201: the user's own waypoints inside the circle whose names contain the text.
    std::vector<fnd::FindResult_t> RunSearch() override;

    udb::Database_t* database_;

private:
    bool SelectedIsWaypoint() const;
    void UpdateWaypointCategory();
    void ChangeStarting() override;
    void WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey) override;
    void WaypointErased(const udb::WaypointId_t& key) override;
    void WaypointsCleared() override;
    void WaypointInserted(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void WaypointsInserted(const std::vector<const udb::WaypointEntry_t*>& entries) override;
    void TransactionComplete(const std::uint32_t& changeFlags) override;

    std::string remembered_;  // the waypoint result to select again; empty: none
};

// The map window's and the main frame's dialog: Save as Favourite (not for the user's own
// waypoints) and, where the product can be routed, Go To.
class JRFindNearestDialog_t : public FindNearestDialog_t {
public:
    JRFindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view, const geo::Position_t& reference,
                          udb::Database_t* database, QWidget* parent = nullptr);
    JRFindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view, const geo::Position_t& reference,
                          udb::Database_t* database, const fnd::Favorite_t& favorite, QWidget* parent = nullptr);

    QPushButton* FavoriteButton() const noexcept { return favorite_; }
    QPushButton* GoButton() const noexcept { return go_; }
    // Offers the Go To button (the dialog then ends with OK and GoChosen true).
    void OfferGo(const QString& text);
    bool GoChosen() const noexcept { return goChosen_; }

    // Saves the current search as a favourite through the favourite dialog; an existing name
    // is asked about first. True when it was stored.
    bool OnSaveFavorite();
    // Answers the question whether to replace a stored favourite (tests answer instead).
    static std::function<bool(const std::string& name)>& AskReplace();

protected:
    void OnSearchTypeChanged() override;

private:
    void AddButtons();

    QPushButton* favorite_ = nullptr;
    QPushButton* go_ = nullptr;
    bool goChosen_ = false;
};

} // namespace app

#endif
