#ifndef APP_GUIDEPAGES_H
#define APP_GUIDEPAGES_H
// APP_GuidePages.h - the guidance pages of the information sheet below the map: the active
// route page (the route's title, the distance and time to go, the points still ahead with the
// distance and time to each, rows dropped as the navigator announces the next point) and the
// trip computer (named trips that add up distance, moving and standing time and top speed from
// the fixes, kept under "Trips").

#include "APP_FormView.h"
#include "app/guide/APP_DirectionRows.h"
#include "app/guide/APP_GuideNav.h"
#include "app/guide/APP_TripData.h"
#include "app/link/dlg/APP_GpsFieldCtrl.h"
#include "app/nav/APP_Navigator.h"
#include "mat/MAT_UnitConverter.h"

#include <QObject>

#include <array>
#include <memory>
#include <functional>
#include <optional>

namespace app {

class MapWindow_t;
class MiniMapWindow_t;
class VesselUpdater_t;

// The zoom index to choose to show at least the wanted index (counted from the least detailed
// level) on a table of that many levels, when the current level is not detailed enough; a
// shorter table takes its most detailed level.
std::optional<unsigned> ZoomInTo(unsigned currentLevel, unsigned levelCount, unsigned wantedIndex);

// Centres the main map on the place and zooms in to the zoom index (counted from the least
// detailed level; a shorter table takes its most detailed level) unless it shows more detail.
void CentreMainMap(const geo::Position_t& place, unsigned zoomIndex);
// The same on a given map window (nothing without one).
void CentreMap(MapWindow_t* map, const geo::Position_t& place, unsigned zoomIndex);

class ActiveRouteDialog_t : public PropertyPage_t, public NavListener_t {
public:
    enum : std::int32_t {
        kTemplate = 763, kList = 1611, kTitle = 1607, kDestinationDistance = 1608, kDestinationTime = 1633,
        kShowOnMap = 1609, kShowRoute = 1610, kMiniMap = 1584,
    };
    static constexpr unsigned kShowLevel = 23;

    explicit ActiveRouteDialog_t(Navigator_t* navigator = nullptr);
    ~ActiveRouteDialog_t() override;

    void OnColorSchemeChanged(Scheme_t scheme) override;
    void Refresh() override {}

    using PropertyPage_t::OnMessage;
    void OnProgress() override;
    void OnMessage(const std::string& text, const NavMessageManeuver_t& maneuver) override;
    void OnState(std::int32_t state) override;

    void OnShowOnMap();
    void OnShowRoute();
    // The small map of the selected point, over its place in the page, once the main map and
    // the vessel updater exist (now when the page has its window, else when it gets it).
    void AttachMiniMap(MapWindow_t* mainMap, VesselUpdater_t* updater, ColorSchemeMonitor_t* monitor);
    MiniMapWindow_t* GetMiniMap() const noexcept { return mini_.get(); }
    // Before the main map goes: the small map leaves it.
    void DetachMiniMap();
    pal::gui::ListView_t& GetList() noexcept { return list_; }
    std::string GetItemText(std::int32_t row, std::int32_t column) const { return list_.GetItemText(row, column); }
    const glo::Optional_t<udb::WaypointId_t>& GetSelectedKey() const noexcept { return selectedKey_; }
    bool IsGuidanceLook() const noexcept { return guidanceLook_; }
    // Told when the selected point changes (the small map turns to it).
    std::function<void(const udb::WaypointId_t&)> selectedPointChanged;
    std::function<void(const geo::Position_t&, unsigned)> centreMap = CentreMainMap;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void OnResize(std::int32_t width, std::int32_t height) override;

private:
    const udb::Route_t* ActiveRoute(std::string* name = nullptr) const;
    void FillList();
    void ClearList();
    void DropPassedRows(const std::string& text);
    void SelectTop();
    void SetDestinationTexts(const std::string& distance, const std::string& time);
    void UpdateControls();
    void ApplyListColours();
    void FitNameColumn();
    void OnItemChanged();
    void CreateMiniMap();
    void PlaceMiniMap();
    void SetMiniMapNoRoute(bool noRoute);
    const mat::UnitEntry_t& Units() const;

    std::unique_ptr<MiniMapWindow_t> mini_;
    std::unique_ptr<QObject> returnWatcher_;
    MapWindow_t* mainMap_ = nullptr;
    VesselUpdater_t* updater_ = nullptr;
    ColorSchemeMonitor_t* monitor_ = nullptr;

    Navigator_t* navigator_;
    pal::gui::ListView_t list_;
    std::vector<udb::WaypointId_t> keys_;  // per list row, copies of the points' keys
    std::vector<std::string> texts_;       // per list row, its text (column 0)
    bool guidanceLook_ = true;
    bool registered_ = false;
    bool columnsSized_ = false;
    bool droppingRows_ = false;
    std::uint32_t activeBackground_, activeText_, inactiveBackground_, inactiveText_;
    std::string lastMessage_;
    glo::Optional_t<udb::WaypointId_t> selectedKey_;
};

// A trip's distance: whole metres (feet) in the small unit ("341 m", never "341.45 m"), two
// decimals in the large one ("12.35 km").
std::string TripDistanceText(const mat::UnitEntry_t& unit, double metres);

class TripCompDialog_t : public PropertyPage_t, public PvtListener_t {
public:
    enum : std::int32_t {
        kTemplate = 746, kTrips = 1586, kDelete = 1587, kNew = 1588, kReset = 1589, kStartStop = 1590,
        kDistance = 1574, kOverall = 1580, kMoving = 1575, kTop = 1578, kTotal = 1577, kMovingTime = 1576, kStopped = 1579,
    };
    // trips: the "Trips" key (the settings' own when null); positions: the fixes' server.
    explicit TripCompDialog_t(const win::RegKey_t* trips = nullptr, PvtServer_t* positions = nullptr);
    ~TripCompDialog_t() override;

    void OnColorSchemeChanged(Scheme_t scheme) override;
    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnConnectionStatus(Status_t) override {}

    void OnNewTrip();
    void OnStartStop();
    void OnReset();
    void OnDelete();
    void Save();

    const Trips_t& GetTrips() const noexcept { return trips_; }
    const std::string& GetCurrent() const noexcept { return current_; }
    GpsFieldCtrl_t& GetField(std::size_t i) { return fields_.at(i); }
    // Asks for a trip's name (empty: cancelled) and answers a question (true: OK); the program's
    // dialogs unless set (tests answer for the user).
    std::function<std::optional<std::string>(const std::string& title, const std::string& prompt, const std::string& initial)> askName;
    std::function<bool(const std::string& text)> confirm;
    std::function<void(const std::string& text)> warn;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void Load();
    void FillCombo();
    void RefreshValues();

    win::RegKey_t key_;
    PvtServer_t* positions_;
    Trips_t trips_;
    std::string current_;
    std::array<GpsFieldCtrl_t, 7> fields_;
    pal::gui::ComboBox_t combo_;
    bool registered_ = false;
    bool loaded_ = false;
};

} // namespace app

#endif
