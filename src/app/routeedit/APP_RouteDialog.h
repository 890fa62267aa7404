#ifndef APP_ROUTEDIALOG_H
#define APP_ROUTEDIALOG_H
// APP_RouteDialog.h - the properties dialog of one user route: its name (or automatic naming),
// its file link, a sheet with the stops page and the driving directions page, Show on map, Show
// route and Navigate. Every stop edit is stored at once (straight legs, calculated when the page
// is left, on OK or by Recalculate); Cancel undoes everything done while the dialog was open and
// puts the main map back where it was.

#include "app/data/APP_WaypointDialog.h"
#include "app/routeedit/APP_RouteStops.h"
#include "geo/GEO_Position.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace app {

class MapWindow_t;
class RouteDialog_t;

// The first page of the dialog: the stops list, its tool bars and buttons, undo and redo.
class RouteStopsPage_t : public QWidget {
public:
    // Commands of the page (tool bars, buttons, context menu).
    enum Command_t : std::uint32_t {
        kCmdAddWaypoints = 8761, kCmdReverse = 8762, kCmdRecalculate = 8763, kCmdProfile = 8842, kCmdProperties = 8917,
        kCmdRedo = 9236, kCmdUndo = 9237, kCmdDelete = 9238, kCmdPaste = 9239, kCmdCopy = 9240, kCmdCut = 9241,
        kCmdMoveUp = 9242, kCmdMoveDown = 9243, kCmdFindName = 9245, kCmdFindNearest = 9246, kCmdFindRecent = 9247,
        kCmdFindNearStop = 32771, kCmdSelectAll = 9196,
    };

    RouteStopsPage_t(RouteDialog_t& owner, QWidget* parent);
    ~RouteStopsPage_t() override;

    RouteStops_t& Stops() noexcept { return *stops_; }
    RouteStopsJournal_t& Journal() noexcept { return *journal_; }
    QListWidget& List() noexcept { return *list_; }
    QAction* Command(std::uint32_t id) const;
    // Runs a command when it is enabled; false otherwise.
    bool Run(std::uint32_t id);
    // The selected rows, ascending.
    RouteStops_t::Rows_t SelectedRows() const;
    void Refresh(std::size_t row);
    void UpdateCommands();
    void ShowSelectedOnMap();
    void AddSelectedWaypoints();
    // Leaving the page or OK: the pending legs are calculated; false when that was cancelled.
    bool CalculatePending();
    // Undoes every change made while the dialog was open.
    void CancelEdits();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* AddCommand(QWidget* bar, std::uint32_t id, std::uint32_t text, const QKeySequence& keys = {});
    void BuildList();
    void Execute(std::uint32_t id);
    void Edit(const std::function<std::size_t()>& edit);
    void UndoRedo(bool undo);
    void Copy();
    void Paste();
    void AddFound(bool recent);
    // A stop found with the nearest dialog around the map's centre or the selected stop.
    void AddFoundNear(bool nearStop);
    void AddWaypoints();
    void Properties();
    void Profile();
    bool ProfileOffered();

    RouteDialog_t& owner_;
    // The route the profile was last offered or refused for, and the answer.
    std::vector<geo::Position_t> profilePoints_;
    std::size_t profileStops_ = 0;
    std::optional<bool> profileOffered_;
    std::unique_ptr<RouteStopsJournal_t> journal_;
    std::unique_ptr<RouteStops_t> stops_;
    QListWidget* list_ = nullptr;
    std::map<std::uint32_t, QAction*> commands_;
};

class RouteDialog_t : public QDialog {
public:
    // The directions page of a route (the guidance displays build it) and the elevation profile
    // of a route (the track views show it); empty: the dialog has no directions page, and no
    // profile is offered.
    using DirectionsPageFactory_t = std::function<QWidget*(RouteDialog_t& dialog, QWidget* parent)>;
    using ProfileHook_t = std::function<void(const udb::Route_t& route, QWidget* parent)>;
    static void SetDirectionsPageFactory(DirectionsPageFactory_t factory);
    // What the dialog tells the page its factory made: the key or the working route changed
    // (the page reads the route again while it is shown), and the show-on-map box was checked
    // while the page is the shown one.
    struct PageHooks_t {
        std::function<void()> routeChanged;
        std::function<void()> showOnMap;
    };
    PageHooks_t& DirectionsHooks() noexcept { return directionsHooks_; }
    static void SetProfileHook(ProfileHook_t hook);
    static const ProfileHook_t& ProfileHook();
    // Whether a route's profile is offered: the maps hold elevations along it. Without this
    // hook every route of two or more points is offered once the profile hook is set.
    using ProfileOfferedHook_t = std::function<bool(const udb::Route_t& route, const udb::Database_t& database)>;
    static void SetProfileOfferedHook(ProfileOfferedHook_t hook);
    static bool ProfileOffered(const udb::Route_t& route, const udb::Database_t& database);

    // A stored route (key with a name) or a new one; fromSelection: the selected user waypoints
    // become its first stops.
    RouteDialog_t(udb::Database_t& database, const udb::RouteId_t& key, bool fromSelection, MapWindow_t* mainMap,
                  QWidget* parent);
    ~RouteDialog_t() override;

    static bool IsAnyOpen();
    static const udb::Route_t& GetEditedRoute();

    EditedRoute_t& Edited() noexcept { return edited_; }
    RouteStopsPage_t& StopsPage() noexcept { return *stopsPage_; }
    MapWindow_t* MainMap() const noexcept { return mainMap_; }
    QLineEdit& NameEdit() noexcept { return *name_; }
    QCheckBox& AutoName() noexcept { return *autoName_; }
    QCheckBox& ShowOnMapBox() noexcept { return *showOnMap_; }
    QPushButton* NavigateButton() noexcept { return navigate_; }
    bool MapMoved() const noexcept { return mapMoved_; }
    void MarkMapMoved() noexcept { mapMoved_ = true; }

    void UpdateControls();
    // The name typed in: true when taken (or unchanged); an empty or taken name is refused with
    // a message and the focus stays in the edit.
    bool CommitName();
    void SetRouteKey(const udb::RouteId_t& newKey);
    void ShowRoute();

    // The dialog's own ends (Navigate ends with kResultNavigate).
    enum : int { kResultNavigate = 9269 };
    void accept() override;
    void reject() override;

private:
    void BuildControls(bool routable);
    void OnAutoName(bool checked);
    void OnNavigate();
    bool Finish();
    void RestoreMap();
    void RepaintMap();

    udb::Database_t& database_;
    MapWindow_t* mainMap_;
    EditedRoute_t edited_;
    MapViewSnapshot_t savedView_;
    std::string initialLink_;
    bool fromSelection_;
    bool mapMoved_ = false;
    bool ready_ = false;
    bool committing_ = false;
    QLineEdit* name_ = nullptr;
    QCheckBox* autoName_ = nullptr;
    QCheckBox* showOnMap_ = nullptr;
    QPushButton* showRoute_ = nullptr;
    QPushButton* navigate_ = nullptr;
    QLineEdit* link_ = nullptr;
    QTabWidget* sheet_ = nullptr;
    RouteStopsPage_t* stopsPage_ = nullptr;
    PageHooks_t directionsHooks_;
};

// Fills the route dialog's entry points (new route, new route from the selected waypoints, a
// stored route) over the document's database and the main map window.
void ConnectRouteDialogs(MapWindow_t* mainMap);

} // namespace app

#endif
