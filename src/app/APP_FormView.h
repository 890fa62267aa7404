#ifndef APP_FORMVIEW_H
#define APP_FORMVIEW_H
// APP_FormView.h - the row of information pages below the map: the form view, the page sheet
// inside it, the page interface the sheet relies on, the user-data list pages with their stored
// column headers, and the pages whose full content comes with route guidance.

#include "afx/AFX_ListCtrl.h"
#include "afx/AFX_PropertySheet.h"
#include "app/data/APP_ListCtrlWaypoints.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Registry.h"
#include "fnd/FND_Favorite.h"
#include "pal/PAL_ResourceTemplates.h"
#include "pal/gui/PAL_Controls.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Observer.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Symbols.h"

#include <QSplitter>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace afx {
class OClipboard_t;
}

namespace mat {
class UnitEntry_t;
}

namespace udb {
class WaypointImages_t;
}

namespace app {

class SatStatusDialog_t;
class CurrentStatusPage_t;
struct StatusUnits_t;
struct CmdUi_t;

// The edit command that selects every row of the shown list.
constexpr std::uint32_t kSelectAllCommand = 57642;
constexpr std::uint32_t kPasteCommand = 57637;

// --- stored list columns ("Tabs" of the settings)

// A header whose column labels always follow the language file: a label read from the
// settings is replaced by the one given now.
class FormHeader_t : public afx::Header_t {
public:
    FormHeader_t(const win::RegKey_t& tabs, const std::string& name, std::uint32_t columnCount);
    void AddColumn(std::uint32_t index, std::int32_t position, const std::string& label, std::int32_t format, std::int32_t width) override;

protected:
    struct ColumnDefault_t {
        std::uint32_t label;
        std::int32_t format, width, position;  // position -1: the index
    };
    void AddColumns(const std::vector<ColumnDefault_t>& columns);
};

class RoutesHeader_t : public FormHeader_t {
public:
    explicit RoutesHeader_t(const win::RegKey_t& tabs);
};
class TracksHeader_t : public FormHeader_t {
public:
    explicit TracksHeader_t(const win::RegKey_t& tabs);
};
class WaypointsHeader_t : public FormHeader_t {
public:
    explicit WaypointsHeader_t(const win::RegKey_t& tabs);
};
class FavoritesHeader_t : public FormHeader_t {
public:
    explicit FavoritesHeader_t(const win::RegKey_t& tabs);
};

// The four headers over the settings' "Tabs" key, built in the order routes, tracks,
// waypoints, favourites on first use (each writes its columns back when it goes).
struct FormHeaders_t {
    explicit FormHeaders_t(const win::RegKey_t& tabs);
    RoutesHeader_t routes;
    TracksHeader_t tracks;
    WaypointsHeader_t waypoints;
    FavoritesHeader_t favorites;
    static FormHeaders_t& Instance();
};

// --- pages

// The page interface of the sheet: told when it becomes or stops being the shown page (or the
// form view the active view while it is shown), every colour-scheme change, and asked to
// refill itself.
class PropertyPage_t : public afx::ResizablePropertyPage_t {
public:
    explicit PropertyPage_t(std::uint32_t templateId);

    bool OnSetActive() override;
    bool OnKillActive() override;
    virtual void OnViewActivated() {}
    virtual void OnViewDeactivated() {}
    virtual void OnColorSchemeChanged(Scheme_t scheme) = 0;
    virtual void Refresh() {}
    // The document's user data or selection changed (the view update).
    virtual void OnDocumentUpdate() {}
    // A command of the frame, offered while the form view is the active view and the page is
    // shown: with ui, only its state is asked. True when the page handles it.
    virtual bool OnCmdMsg(std::uint32_t /*id*/, CmdUi_t* /*ui*/) { return false; }

    Scheme_t GetScheme() const noexcept { return scheme_; }

protected:
    Scheme_t scheme_ = Scheme_t::Day;
};

// A page with one report list: the columns from a stored header, the list following the page's
// size, the column order given back to the header when the page goes.
class ListPage_t : public PropertyPage_t {
public:
    ListPage_t(std::uint32_t templateId, std::int32_t listId, afx::Header_t* header);
    pal::gui::ListView_t& GetList() noexcept { return list_; }
    void OnColorSchemeChanged(Scheme_t scheme) override;
    // Shown again, the list reads what changed while another page was shown.
    void OnViewActivated() override { FillList(); }
    void OnDocumentUpdate() override { FillList(); }
    // Empties the list and fills it anew (nothing before the page has a window).
    void FillList();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    virtual void AddRows() = 0;
    // After every fill, while IsFilling still holds.
    virtual void RowsAdded() {}
    // The new row's index; image -1: none.
    std::int32_t AddRow(const std::vector<std::string>& texts, std::int32_t image = -1);
    // Changes the rows (change empties, fills or reorders them) as a fill, then RowsAdded.
    void ChangeRows(const std::function<void()>& change);
    void ApplyColors();
    bool IsFilling() const noexcept { return filling_; }

    std::int32_t listId_;
    afx::Header_t* header_;
    pal::gui::ListView_t list_;
    bool flatRows_ = false;  // set before the window: the list is one of flat rows

private:
    bool filling_ = false;
};

// The waypoints, routes and tracks of the user data. The list follows the user database (it
// is filled anew when a change of its kind completes) and the program's selection: a row is
// selected exactly when its item is, whichever side changed.
class UserDataPage_t : public ListPage_t, public udb::StdObserver_t {
public:
    UserDataPage_t(std::uint32_t templateId, std::int32_t listId, afx::Header_t* header, std::uint32_t changeFlag);
    ~UserDataPage_t() override;
    // Appends the texts of the selected rows, one row a line, after "\r\n" when text is not
    // empty; nothing when no row is selected.
    void AppendSelectionText(std::string& text) const;
    // Selects the rows of the selected items and no other (the selection stays as it is).
    void ShowSelection();
    // Told when a change of the rows' selection changed the program's selection.
    std::function<void()> selectionChanged;
    // The edit commands of the page. Copy puts the program's selection on the clipboard as user
    // data in the current and the previous version, with the selected rows as text; false when
    // nothing is selected. Cut copies, then the main window deletes what was copied. Paste merges
    // the clipboard's user data into the document as one undo step, asking about every waypoint,
    // route and track both hold with other contents (the routes through a clashing waypoint are
    // calculated again); a cancelled calculation takes the whole paste back.
    bool Copy();
    void Cut();
    void Paste();

    void OnViewActivated() override;
    void OnDocumentUpdate() override;
    // Select All selects every row (and so every item of the list).
    bool OnCmdMsg(std::uint32_t id, CmdUi_t* ui) override;
    void TransactionComplete(const std::uint32_t& changeFlags) override;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    void RowsAdded() override { ShowSelection(); }
    // A double click or Enter on the list: the properties of the selected items.
    virtual void OnProperties() {}
    // The context menu at a screen point: the page's own items (AddMenuItems) first, then cut,
    // copy, paste, delete, zoom to and properties of the selection. A chosen command the page
    // does not take (OnMenuCommand) goes to the main window.
    void ShowContextMenu(pal::gui::Point_t screenPoint);
    virtual void AddMenuItems(std::vector<pal::MenuItem_t>& /*items*/) {}
    virtual bool OnMenuCommand(std::uint32_t /*command*/) { return false; }
    // The page's own items of a copy, after the user data and the text.
    virtual void AddClipboardData(afx::OClipboard_t& /*clipboard*/) {}
    // Cut, copy and paste (with ui: their state); false for any other command.
    bool OnEditCommand(std::uint32_t id, CmdUi_t* ui);
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    // The item of a row (its row data) in the program's selection.
    virtual bool IsItemSelected(std::size_t item) const = 0;
    virtual void SelectItem(std::size_t item, bool selected) = 0;
    // A press in the list first keeps only the page's own kind in the program's selection, so
    // that its commands act on what the page shows: the items of the other kinds selected
    // elsewhere are dropped (KeepInSelection), and the views told.
    virtual void KeepOnlyOwnKind() = 0;
    // Erases from the selection the kinds not kept, the maps, and the waypoints that are not the
    // user's; selectionChanged when that changed it.
    void KeepInSelection(bool waypoints, bool routes, bool tracks);

private:
    void TakeRowSelection();
    void StopObserving();
    void WatchContextMenu();

    std::uint32_t changeFlag_;
    std::unique_ptr<QObject> menuWatcher_;  // the right click on the list
    udb::Database_t* observed_ = nullptr;
    bool showing_ = false;
};

// The user's own waypoints of the category chosen above the list (all, those in no category,
// or one of the sixteen by its name), each with the picture of its symbol; a new list of
// symbol pictures (the large-images setting, custom symbols) fills it anew.
class WaypointsPage_t : public UserDataPage_t, public udb::ImageListener_t {
public:
    enum : std::int32_t { kTemplate = 816, kList = 8765, kCategory = 8905, kCategoryLabel = 1635 };
    WaypointsPage_t();
    ~WaypointsPage_t() override;
    void ImageListChanged() override;
    // The category names may have changed (the preferences) and so may the category shown.
    void OnDocumentUpdate() override;
    // A paste first shows every category, so that the pasted waypoints are seen.
    bool OnCmdMsg(std::uint32_t id, CmdUi_t* ui) override;
    pal::gui::ComboBox_t& GetCategoryList() noexcept { return category_; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    // The category box follows the right edge; on a page too narrow for it, it is cut at the
    // left edge, and hidden and disabled once narrower than its drop-down button.
    void OnResize(std::int32_t width, std::int32_t height) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void AddRows() override;
    bool IsItemSelected(std::size_t item) const override;
    void SelectItem(std::size_t item, bool selected) override;
    void KeepOnlyOwnKind() override { KeepInSelection(true, false, false); }
    // The waypoint dialog of the selected rows.
    void OnProperties() override;
    // For one selected waypoint: go to it (when the product routes), find near it (when the base
    // map is open), and in every case a new route from the selection.
    void AddMenuItems(std::vector<pal::MenuItem_t>& items) override;
    bool OnMenuCommand(std::uint32_t command) override;
    void RowsAdded() override;
    // A click on a column header sorts by it (again: the other way round).
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    // A change of the waypoints is written into the rows the list has where it can (only the rows
    // that changed), as a fill.
    void TransactionComplete(const std::uint32_t& changeFlags) override;

private:
    const udb::WaypointImages_t* UseCurrentImages();
    void FillCategories();
    void OnCategoryChosen();
    void ShowCategory(int category);
    std::vector<udb::WaypointId_t> keys_;
    void FillRows();
    ListCtrlWaypoints_t rows_{true};
    pal::gui::ComboBox_t category_;
    int categoryWidth_ = 0;  // the category box's own width, as its template gives it
    int categorySeen_;
    bool listening_ = false;
};

// What the routes page shows of one route: its length in metres, travel time, the bearing from
// its first to its last point with its text in the heading settings (none without two points on
// known waypoints) and its via count.
struct RoutesPageRow_t {
    double length = 0;
    glo::Optional_t<glo::TimeSpan_t> duration;
    glo::Optional_t<double> bearing;
    std::string heading;
    std::size_t vias = 0;
};
RoutesPageRow_t RoutesPageRowOf(const udb::Route_t& route, const udb::Database_t& database);

// The order of two routes in the routes page by a column (0 name, 1 length, 2 travel time, 3
// heading, 4 via points; an absent time or heading first), ties by name: below 0 when a comes
// first. Another column throws.
int CompareRoutesPageRows(int column, const udb::RouteId_t& aKey, const RoutesPageRow_t& a, const udb::RouteId_t& bKey,
                          const RoutesPageRow_t& b);

class RoutesPage_t : public UserDataPage_t {
public:
    enum : std::int32_t { kTemplate = 8711, kList = 8755 };
    RoutesPage_t();
    // The key of the selected row when exactly one row is selected.
    std::optional<udb::RouteId_t> GetSelectedRoute() const;
    int GetSortColumn() const noexcept { return sortColumn_; }
    bool IsSortAscending() const noexcept { return ascending_; }

protected:
    // A click on a column header sorts by it (again: the other way round).
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    void AddRows() override;
    bool IsItemSelected(std::size_t item) const override;
    void SelectItem(std::size_t item, bool selected) override;
    void KeepOnlyOwnKind() override { KeepInSelection(false, true, false); }
    // Double click, Enter: the route dialog of the only selected route.
    void OnProperties() override;
    // For one selected route: navigate it (when the main map's product routes), copy, reverse and
    // recalculate it.
    void AddMenuItems(std::vector<pal::MenuItem_t>& items) override;
    bool OnMenuCommand(std::uint32_t command) override;

private:
    std::vector<udb::RouteId_t> keys_;
    int sortColumn_ = 0;
    bool ascending_ = true;
};

// The order of two tracks in the tracks page by a column (0 name, 1 points, 2 start time, 3
// elapsed time, 4 distance, 5 area, 6 average speed; an absent time or speed first), ties by
// name: below 0 when a comes first. Another column throws.
int CompareTracksPageRows(int column, const udb::TrackId_t& aKey, const udb::Track_t& a, const udb::TrackId_t& bKey,
                          const udb::Track_t& b);

class TracksPage_t : public UserDataPage_t {
public:
    enum : std::int32_t { kTemplate = 772, kList = 8756, kRecord = 1619, kLogDialog = 1618, kSaveLog = 1620, kLogFilter = 1592 };
    TracksPage_t();
    ~TracksPage_t() override;
    // The track log's buttons follow the recording setting and whether a track log exists.
    void UpdateTrackLogButtons();
    void OnDocumentUpdate() override;
    int GetSortColumn() const noexcept { return sortColumn_; }
    bool IsSortAscending() const noexcept { return ascending_; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    // A click on a column header sorts by it (again: the other way round).
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    void AddRows() override;
    // A double click or Enter: the track dialog of the one selected track.
    void OnProperties() override;
    bool IsItemSelected(std::size_t item) const override;
    void SelectItem(std::size_t item, bool selected) override;
    void KeepOnlyOwnKind() override { KeepInSelection(false, false, true); }

private:
    // The track-log database's points and erasures enable or disable the log's buttons.
    class LogObserver_t : public udb::StdObserver_t {
    public:
        explicit LogObserver_t(TracksPage_t& page) : page_(page) {}
        void TrackPointAppended(const udb::TrackId_t&, const udb::Trackpoint_t&) override { page_.EnableTrackLogButtons(); }
        void TrackErased(const udb::TrackId_t&) override { page_.EnableTrackLogButtons(); }
        void TracksCleared() override { page_.EnableTrackLogButtons(); }

    private:
        TracksPage_t& page_;
    };
    void EnableTrackLogButtons();
    void StopObservingLog();
    void ShowSortIndicator();
    LogObserver_t logObserver_{*this};
    udb::Database_t* log_ = nullptr;
    std::vector<udb::TrackId_t> keys_;
    int sortColumn_ = 0;
    bool ascending_ = true;
};

// Shows the menu of a list page's right click (the favourites page's own menu).
void WatchFavoritesMenu(ListPage_t& page, std::unique_ptr<QObject>& watcher, std::function<void(pal::gui::Point_t)> show);

// The stored favourites (nearest searches) by name, category, sub-category, distance and search
// text; the defaults are added when the page first opens (once). A double click or Enter runs
// the selected favourite around the matched position; the right click's menu runs, deletes
// (asked first), edits and adds favourites.
// Nothing on this page is user data: showing it, choosing rows and its menu clear the program's
// selection, and cut, copy and paste are offered disabled. The rows keep the store's order until
// a column header is clicked (the category columns sort by their numbers, not their names).
class FavoritesPage_t : public ListPage_t {
public:
    enum : std::int32_t { kTemplate = 796, kList = 8757 };
    enum : std::uint32_t { kCmdRun = 33902, kCmdAdd = 33901 };
    FavoritesPage_t();
    void Refresh() override { FillFavorites(true); }
    void OnViewActivated() override;
    void OnDocumentUpdate() override { FillFavorites(false); }
    // Delete, edit, add, run and select all of the favourites; cut, copy and paste disabled.
    bool OnCmdMsg(std::uint32_t id, CmdUi_t* ui) override;
    // The favourite of a row (as the list shows them); none for a row out of range.
    const fnd::Favorite_t* RowFavorite(std::int32_t row) const;
    // The order of two favourites by a column: names and search texts by the locale's collation,
    // categories, sub-categories and distances by their numbers; -1, 0 or 1. Another column
    // throws glo::Exception_t.
    static int Compare(const fnd::Favorite_t& a, const fnd::Favorite_t& b, int column);

protected:
    bool OnInitDialog() override;
    void AddRows() override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;

private:
    // Reads the store again; the rows are made anew when forced or when the count differs.
    void FillFavorites(bool forced);
    void SortBy(int column);
    void RunSelected();
    std::vector<std::string> SelectedNames() const;
    void ShowContextMenu(pal::gui::Point_t screenPoint);

    std::vector<fnd::Favorite_t> rows_;
    std::unique_ptr<QObject> menuWatcher_;
    int sortColumn_ = 0;
    bool ascending_ = true;
    bool shownBefore_ = false;
};

// The active route page and the trip computer (APP_GuidePages.h).
class ActiveRouteDialog_t;
class TripCompDialog_t;

// --- the sheet

// The eight pages, in their order; they outlive the sheet's windows (the last goes first).
struct FormPages_t {
    FormPages_t(const mat::UnitEntry_t& satUnits, const StatusUnits_t& statusUnits);
    ~FormPages_t();
    std::unique_ptr<WaypointsPage_t> waypoints;
    std::unique_ptr<RoutesPage_t> routes;
    std::unique_ptr<TracksPage_t> tracks;
    std::unique_ptr<FavoritesPage_t> favorites;
    std::unique_ptr<CurrentStatusPage_t> status;
    std::unique_ptr<ActiveRouteDialog_t> activeRoute;
    std::unique_ptr<TripCompDialog_t> trip;
    std::unique_ptr<SatStatusDialog_t> sat;
};

class PropertySheet_t : private FormPages_t, public afx::ModelessPropertySheet_t, public ColorSchemeListener_t {
public:
    enum : std::int32_t { kPageCount = 8, kSatellitePage = 7 };
    // The pages are built in their order; the first shown is startPage (page 0 when it is not
    // below the page count). satUnits formats the satellite page's accuracy.
    PropertySheet_t(std::string title, std::uint32_t startPage, const mat::UnitEntry_t& satUnits,
                    const StatusUnits_t& statusUnits, ColorSchemeMonitor_t* monitor = nullptr,
                    Registry_t* settings = nullptr);
    ~PropertySheet_t() override;

    void OnColorSchemeChanged(Scheme_t scheme) override;
    // The tabs of the three user-data pages take their own texts.
    void SetTabTexts();
    void OnViewActivated();
    void OnViewDeactivated();
    void RefreshActivePage();
    // The selected rows of the three user-data pages as text.
    void AppendSelectionText(std::string& text);
    // The shown page follows the document's change of the user data or the selection.
    void UpdateActivePage();
    // Offers a command to the shown page (with ui: asks its state); true when it handles it.
    bool OnCmdMsg(std::uint32_t id, CmdUi_t* ui);
    // Told when a user-data list changed the program's selection.
    std::function<void()> selectionChanged;

    // The page at index; a page that is not one of ours (the satellite page) is null.
    PropertyPage_t* GetAppPage(std::int32_t index) const;
    SatStatusDialog_t& GetSatellitePage() const { return *sat; }
    CurrentStatusPage_t& GetStatusPage() const { return *status; }

protected:
    bool OnInitDialog() override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    // Ctrl+Page Down and Ctrl+Page Up choose the next and the previous page, as their tabs do.
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;

private:
    // A page the user chose: it is the one the next start shows.
    void OnPageChosen();

    ColorSchemeMonitor_t* monitor_;
    Registry_t* settings_;
};

// The lower pane of the main window: only the sheet, which takes the whole pane.
class FormView_t : public QWidget {
    Q_OBJECT
public:
    FormView_t(Registry_t& settings, ColorSchemeMonitor_t* monitor, QWidget* parent = nullptr);
    ~FormView_t() override;

    PropertySheet_t& GetSheet() const noexcept { return *sheet_; }
    // The sheet's window and the pages' windows are made here (once); the first control takes
    // the keyboard focus unless told not to.
    void OnInitialUpdate(bool takeFocus = true);
    // While set, the view makes no windows when it is first shown: the program's start has its
    // first map drawn first and then calls EndDeferral, which makes them (without the focus).
    bool deferWindows = false;
    void EndDeferral();
    // The shown page reads the user data again (the document's view update).
    void OnUpdate();
    // Commands 33877 to 33884: shows page (command - 33877); not stored as "ActivePage".
    void OnSelectPage(std::uint32_t command);
    // The page at index: an index beyond the sheet throws glo::OutOfRange_t.
    afx::ResizablePropertyPage_t& GetPage(std::int32_t index) const;
    void RefreshActivePage();
    // The form view became or stopped being the active view.
    void OnActivateView(bool active);
    bool IsViewActive() const noexcept { return viewActive_; }
    // A command of the frame (with ui: only its state is asked): while the form view is the
    // active view the shown page has it first, then the view's own page commands. While the map
    // view is active, no page hears a command. True when handled here.
    bool OnCmdMsg(std::uint32_t id, CmdUi_t* ui);
    // The first control of the view, in the order of the Tab key, that takes the focus by it.
    QWidget* FirstTabStop() const;
    // The height that shows the tallest page whole, with its tab above it (pixels).
    int NeededHeight() const;

    // The main map window drawn again (a page command); told of a selection made in a list.
    std::function<void()> redrawMap;
    std::function<void()> selectionChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<pal::gui::Window_t> host_;
    std::unique_ptr<PropertySheet_t> sheet_;
    bool firstUpdate_ = true;
    bool viewActive_ = false;
};

// The two rows below the status row: the map view over the form view. The form view row has the
// height the user dragged the bar to (kept in the settings), at first one that shows its pages
// whole, never less than 165 pixels at 96 dots per inch (scaled with the screen) while the map
// keeps a third; hidden, it has none.
class FormSplitterWnd_t : public QSplitter {
    Q_OBJECT
public:
    FormSplitterWnd_t(bool showInfoTabs, QWidget* parent = nullptr);
    // round(165 x dpi / 96), halves away from zero: the least height of the information pages.
    static int LowerHeight(int dotsPerInch);
    // The height the pages get until the user drags the bar: round(240 x dpi / 96).
    static int DefaultLowerHeight(int dotsPerInch);
    // The pages' height for a splitter of that height: the wanted one (0: the default), no less
    // than LowerHeight and leaving the map a third of the splitter, never more than there is.
    static int FittedLowerHeight(int wanted, int total, int dotsPerInch);
    // The pages' height the user chose by dragging (0: none yet); set before the first layout
    // from the settings. Called with the new height after each drag.
    void SetWantedLowerHeight(int height);
    // The height the pages get until the user drags the bar (0: DefaultLowerHeight).
    void SetPreferredLowerHeight(int height);
    int GetWantedLowerHeight() const noexcept { return wanted_; }
    std::function<void(int)> lowerHeightChanged;
    void ShowInfoTabs();
    // The map view becomes the active view when the form view was; the form view is disabled.
    void HideInfoTabs();
    bool IsShowingInfoTabs() const noexcept { return showInfoTabs_; }
    // Lays the rows out for the present height.
    void LayOut();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool showInfoTabs_;
    int wanted_ = 0;
    int preferred_ = 0;
    bool layingOut_ = false;
};

} // namespace app

#endif
