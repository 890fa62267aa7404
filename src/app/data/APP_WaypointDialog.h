#ifndef APP_WAYPOINTDIALOG_H
#define APP_WAYPOINTDIALOG_H
// APP_WaypointDialog.h - the properties dialog of one or several user waypoints.
//
// Each field is written to the database as soon as it validates (inside the dialog's journal), so
// Cancel takes every change back and OK leaves one undo step. Several waypoints are edited at once
// field by field: a field whose values differ shows that and is left alone unless the user edits
// it, and every waypoint keeps its own values of the fields the user did not touch. Numbers show
// in the units of the map display settings; the check box beside each says the value is unknown
// (indeterminate: known for some of the waypoints only). A moved waypoint recalculates the
// routes through it.

#include "app/data/APP_DatabaseDialog.h"
#include "afx/AFX_ImageSelector.h"
#include "geo/GEO_Position.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Waypoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QTreeWidgetItem;

namespace mat {
class UnitEntry_t;
}

namespace app {

class MapWindow_t;

// The main map's view (centre, zoom level, following), taken when a dialog opens so that
// Cancel can put back what Show on map moved.
struct MapViewSnapshot_t {
    geo::Position_t centre;
    unsigned zoomIndex = 0;  // counted from the coarsest level
    bool follow = false, autoZoom = false;
    bool valid = false;

    static MapViewSnapshot_t Take(const MapWindow_t* window);
    void Restore(MapWindow_t* window) const;
};

// The main map window the waypoint dialogs move and route on (none: no map commands).
void SetWaypointDialogMapWindow(MapWindow_t* window);
MapWindow_t* WaypointDialogMapWindow();

// Adds the display-mode names to a combo box of the dialog.
void FillDisplayModeCombo(pal::gui::Dialog_t& dialog, std::int32_t comboId);

// The numbers of a waypoint as the dialogs show them, in the map display settings' units: 0 the
// altitude (elevation unit), 1 the proximity distance (the large distance unit), 2 the depth,
// 3 the temperature (both with one decimal).
enum class WaypointNumber_t { kAltitude = 0, kProximity = 1, kDepth = 2, kTemperature = 3 };
const mat::UnitEntry_t& WaypointNumberUnit(WaypointNumber_t field);
std::string FormatWaypointNumber(WaypointNumber_t field, double baseValue);
// The symbol pictures of the process (an empty list when they cannot be had).
std::shared_ptr<const pal::gui::ImageList_t> WaypointSymbolImages();

class WaypointDialog_t : public DatabaseDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 8708,
        kName = 8745, kComment = 8746, kPosition = 8744, kAltitude = 8757, kAltitudeUnknown = 8786,
        kProximity = 8747, kProximityUnknown = 8787, kDepth = 8753, kDepthUnknown = 8788,
        kTemperature = 8913, kTemperatureUnknown = 8915, kTime = 8916, kDisplayMode = 8759, kSymbol = 8758,
        kCategories = 8907, kAltitudeUnit = 8782, kProximityUnit = 8783, kDepthUnit = 8785, kTemperatureUnit = 8914,
        kLink = 8917, kOpenLink = 8918, kShortBottom = 8905, kLongBottom = 8908, kMoreLess = 8911,
        kShowOnMap = 8769, kGoTo = 9261,
    };
    using WorkingCopies_t = udb::BasicTable_t<udb::WaypointId_t, udb::Waypoint_t>;

    // One waypoint (routeStopMode 1: a stop of a route being edited, whose routes are not
    // recalculated), or several. Every key must be in the database.
    WaypointDialog_t(udb::Database_t& database, const udb::WaypointId_t& key, int routeStopMode = 0);
    WaypointDialog_t(udb::Database_t& database, const udb::WaypointIdSet_t& keys);
    // A new waypoint: create makes it (at a map point, from a map feature or a find result)
    // inside the dialog's journal, so that Cancel removes it again; see AddCreatedWaypoint.
    WaypointDialog_t(udb::Database_t& database, const std::function<udb::WaypointId_t()>& create);
    // A waypoint just made (in this dialog's journal, so Cancel removes it): it joins the category
    // the lists show. Call before the dialog is shown.
    void AddCreatedWaypoint(const udb::WaypointId_t& key);
    // The one waypoint becomes a new copy of itself under a unique name.
    void DuplicateAsNewWaypoint();

    bool ValidateControl(std::int32_t id) override;
    const WorkingCopies_t& GetWorkingCopies() const noexcept { return copies_; }
    std::int32_t GetCategoryState(int category) const;  // 1 out, 2 in, 3 some

    // Runs the dialog modally (tests answer instead of the user).
    static std::function<std::int32_t(WaypointDialog_t&)>& Runner();
    std::int32_t Run() { return Runner()(*this); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The four numbers: altitude, proximity, depth, temperature.
    struct NumberField_t {
        std::int32_t edit, check, unit;
        std::uint32_t errorText;
        int flag;  // index into edited_
    };
    static const std::array<NumberField_t, 4>& NumberFields();
    glo::Optional_t<double> ValueOf(int field, const udb::Waypoint_t& w) const;
    void SetValue(int field, udb::Waypoint_t& w, const glo::Optional_t<double>& value) const;

    void RefreshCopies();
    void LoadOrSaveNumber(pal::gui::DataExchange_t& dx, int field);
    void ExchangeTime(pal::gui::DataExchange_t& dx);
    void ShowCategoryStates();
    void UpdateAllViews();
    void SetWindowTitle(const std::string& title);
    void OnValidatedControlLeft(std::int32_t id) override;
    void LoadNumber(pal::gui::DataExchange_t& dx, int field);
    void SaveNumber(pal::gui::DataExchange_t& dx, int field);
    void ExchangeName(pal::gui::DataExchange_t& dx);
    void ExchangePosition(pal::gui::DataExchange_t& dx);
    void ExchangeText(pal::gui::DataExchange_t& dx, std::int32_t id, std::string udb::Waypoint_t::*field,
                      std::uint32_t severalText, bool edited);
    void ExchangeDisplayMode(pal::gui::DataExchange_t& dx);
    void ExchangeSymbol(pal::gui::DataExchange_t& dx);
    void ExchangeCategories(pal::gui::DataExchange_t& dx);
    bool RenameWaypoint(const std::string& text);
    bool CommitPosition();
    bool CommitField(std::int32_t id);
    void RecalculateRoutes(const udb::WaypointId_t& key);
    void InitCategoryList();
    void OnUnknownClicked(std::int32_t check);
    void OnCategoryChanged(QTreeWidgetItem* item);
    void ShowError(std::uint32_t text, const std::string& detail, std::int32_t control);
    void LayoutDetails();
    void MarkTabStops(std::int32_t bottom);
    void CreateGoToButton();
    void ShowOnMap();
    void GoTo();

    // Posted to put the focus back on a field found wrong (wParam: the field's window id).
    enum : std::uint32_t { kMsgRefocus = pal::gui::kMsgApp + 40 };

    WorkingCopies_t copies_;
    int shownCategory_;
    std::string positionTextShown_;
    int routeStopMode_ = 0;
    std::array<bool, 6> edited_{};  // altitude, proximity, depth, temperature, comment, map moved
    bool linkEdited_ = false;
    MapViewSnapshot_t snapshot_;
    afx::ImageSelector_t symbol_;
    pal::gui::ComboBox_t displayMode_;
    pal::gui::ListView_t categories_;
    std::array<std::string, 4> loadedNumbers_;
    bool loading_ = false;
    std::array<int, 16> categoryStates_{};
    bool fillingCategories_ = false;
    std::unique_ptr<pal::gui::Button_t> goTo_;
};

// Opens the dialog of the waypoints on the document's database (one waypoint from the map data:
// its read-only dialog); true when it ended with OK.
bool RunWaypointDialog(const udb::WaypointIdSet_t& keys);
// The dialog over a waypoint make creates first, inside the dialog's journal (Cancel removes it);
// its key when it ended with OK.
std::optional<udb::WaypointId_t> RunNewWaypointDialog(udb::Database_t& database, const std::function<udb::WaypointId_t()>& make);
// The main map window's waypoint commands open this dialog, and Show on map moves that window.
void ConnectWaypointDialogs(MapWindow_t* map);

} // namespace app

#endif
