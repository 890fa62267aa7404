#ifndef APP_MAINFRAME_H
#define APP_MAINFRAME_H
// APP_MainFrame.h - Tarvik's main window: the status row above the map view, the form view of
// information pages below it, six tool bars, the status bar with its panes and menu help, the
// menus (the product, zoom and detail menus filled at run time), the timers (autosave, colour
// scheme, simulator), the power events, the device link's receive thread and the map
// synchronisation with the user's other map programs. It keeps its size, position and layout.

#include "app/link/APP_FrameServer.h"
#include "app/link/APP_LinkProxies.h"
#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "dio/DIO_LocalAccessPoint.h"
#include "err/ERR_FatalDialog.h"
#include "pal/PAL_ResourceTemplates.h"
#include "udb/UDB_Database.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <ctime>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QPrinter;
class QLabel;
class QMenu;
class QSocketNotifier;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace dio {
class Thread_t;
}
namespace map {
class LocalSyncChannel_t;
}

namespace app {

class StatusView_t;

class Document_t;
class FormSplitterWnd_t;
class FormView_t;
class MapView_t;
class MapWindow_t;
class NavListener_t;
class PowerMonitor_t;
class PowerLog_t;
class Registry_t;
class Simulator_t;
class SelectionKeeper_t;
class TrackPlayer_t;
struct PowerStatus_t;
struct BatteryReport_t;
class BatteryListener_t;

struct SimLeg_t;
// The legs of the active route as the simulator drives them; false without exactly one route.
bool FrameActiveRouteLegs(std::vector<SimLeg_t>& legs);

// Save Active Route: a copy of the active route, with the waypoints it needs, stored among the
// user's routes under a name the user enters, as one change of the user data. A user waypoint
// that the user data does not hold unchanged comes as a map point, so that it cannot replace the
// user's own waypoint of that name. askName is shown the name to offer (first a free one, then
// the name last entered) and answers the name entered (none: cancelled); refuse is told when a
// route of that name exists. scratch: an empty database with the user data's naming. Returns the
// key stored under, none when cancelled or when there is no active route.
struct SaveActiveRouteUi_t {
    std::function<std::optional<std::string>(const std::string& offered)> askName;
    std::function<void(const std::string& text)> refuse;
    std::function<void(const udb::WaypointIdConversions_t&)> renamed;
};
std::optional<udb::RouteId_t> SaveActiveRoute(const udb::Database_t& active, udb::Database_t& user, udb::Database_t& scratch,
                                              const SaveActiveRouteUi_t& ui);

// The main window's first size in a screen's free area (empty without one): four fifths of it
// each way, at least 800 x 600 where the screen has room, in its middle.
QRect DefaultFrameRect(const QRect& available);

class MainFrame_t : public QMainWindow, public ColorSchemeListener_t, public PvtListener_t, public MessageBoxIntf_t,
                    public ClockQuestionIntf_t, public err::FatalDialogIntf_t {
    Q_OBJECT
public:
    MainFrame_t(Document_t& document, Registry_t& settings, ColorSchemeMonitor_t& colours);
    ~MainFrame_t() override;

    static MainFrame_t& Get();
    static MainFrame_t* Find() noexcept;

    MapView_t* GetMapView() const noexcept { return mapView_; }
    // The one main map window (the map view's).
    MapWindow_t* GetMapWindow() const noexcept;
    // The position simulator, while one is made.
    Simulator_t* GetSimulator() const noexcept { return simulator_.get(); }
    FormView_t* GetFormView() const noexcept { return formView_; }
    FormSplitterWnd_t* GetFormSplitter() const noexcept { return formSplitter_; }
    QToolBar* Bar(std::uint32_t id) const;
    QLabel* Pane(int index) const { return panes_.at(static_cast<std::size_t>(index)); }
    QAction* Action(std::uint32_t id) const;
    QWidget* StatusRow() const noexcept { return statusRow_; }
    // The status view that fills the status row.
    StatusView_t* GetStatusView() const noexcept { return statusView_; }

    // Runs the command as the menus and bars do (unknown or disabled ids: false).
    bool Command(std::uint32_t id);
    // Refreshes the enabled and checked states of the commands.
    void UpdateCommands();

    // Product, zoom and detail: the tool bar's lists and the run-time menus. The menus' command
    // ids are handed out downward from 57343: the products (in the order of the product
    // directory, one id more below them), the zoom levels below those, the detail levels below
    // those. Before a menu is built its range is the id of its placeholder item.
    struct IdRange_t {
        std::uint32_t first, last;
        bool Contains(std::uint32_t id) const noexcept { return id >= first && id <= last; }
    };
    void FillProducts(std::uint32_t selected);
    void SelectProduct(std::uint32_t code);
    // The product chosen in the product list or menu: a product whose medium is not supplied
    // changes nothing and says nothing; one whose language is not installed gives the base map
    // with string 8941. The keyboard focus goes back to the map.
    void SwitchProduct(std::uint32_t code);
    // The map shows the base map, no product: none selected in the list, the product pane empty.
    void ShowNoProductSelected();
    // How SwitchProduct puts the product into the map (SelectProduct when empty; tests replace it).
    std::function<void(std::uint32_t)> productLoader;
    // The view bar's product list; none with fewer than two products besides the base map.
    QComboBox* GetProductList() const noexcept { return productBox_; }
    // Start-up: the level shown, the scale list filled in the present distance units and the
    // zoom menu built anew.
    void SelectScaleEntry(int zoomLevel);
    // The scale list refilled (its labels follow the distance units), the current level selected.
    void FillScales();
    // A level chosen in the scale list or the zoom menu: another level than the one shown ends
    // the automatic zoom of guidance.
    void ChooseZoomLevel(int zoomLevel);
    // A level set by a command or a view received from another program.
    void ShowZoomLevel(int zoomLevel);
    void BuildZoomMenu();
    // The preferences sheet, modal, on the page of the template (0: the page shown last).
    void OpenPreferences(std::uint32_t startTemplate);
    void BuildDetailMenu();
    void BuildProductMenu();
    // Sets the "Detail" setting (-3 to 3) and the map's detail; nothing when it holds it already.
    void SelectDetail(int detail);
    struct ProductMenuItem_t {
        std::string text;
        std::uint32_t id, code;
    };
    // The product menu's items, in menu order, for products (code, name) in directory order.
    static std::vector<ProductMenuItem_t> ProductMenuItems(const std::vector<std::pair<std::uint32_t, std::string>>& products);
    IdRange_t GetProductIds() const noexcept { return productIds_; }
    IdRange_t GetZoomIds() const noexcept { return zoomIds_; }
    IdRange_t GetDetailIds() const noexcept { return detailIds_; }
    QMenu* GetDetailMenu() const noexcept { return detailMenu_; }
    QMenu* GetZoomMenu() const noexcept { return zoomMenu_; }
    // The help line pane 0 shows for a menu item: the run-time menus' own lines, else the first
    // line of the command's string (empty when it has none).
    QString MenuHelp(std::uint32_t id) const;

    // Layout: restores the bars and the frame's rectangle; stored when the frame closes. The
    // default layout docks the bars at the top in the order 757, 801, 797, 758, 770, 769, a
    // bar that does not fit beside the one before starting a new row, and hides bar 769.
    void RestoreBarLayout();
    // The bars in the order of the default layout.
    static std::vector<std::uint32_t> DefaultBarOrder();
    // Menu item 9244 (rename the unit) is offered only while the unit's USB driver is
    // installed ("vlmrusb.sys" in the drivers folder, win::GetDriversFolder when empty):
    // inserted before item 33876 or removed.
    void UpdateUsbMenuItem(const std::string& driversFolder = {});
    // The frame may not be made smaller than everything but the map view.
    void UpdateMinimumHeight();
    // The status row's maximum height: the map view keeps at least the height it has beyond
    // half the splitter bars', and the row never grows past 100 pixels.
    static int StatusRowMaximum(int statusHeight, int mapHeight, int formHeight, int splitterHeight);
    // The stored rectangle; without one (a first start), DefaultFrameRect of the primary screen.
    void RestoreFrameRect(bool allowMaximise);
    void SetDefaultFrameRect();
    void StoreLayout();

    // Device link and simulator.
    void RestartLink();
    void StopLink();
    // Restarts the link 500 ms from now (timer 6); called again meanwhile it waits 500 ms from
    // the last call, so that several changes close together restart the link once.
    void ScheduleLinkRestart();
    bool IsLinkRestartScheduled() const;
    bool IsLinkRunning() const noexcept { return linkThread_ != nullptr; }
    // Choose Device: stops the simulator (after asking, string 536) or a connected link (after
    // asking, string 443), runs the device dialog (the runner gives its result, 1 for OK), and
    // restarts the link; after Cancel a simulator that ran is started again.
    void SelectDevice(const std::function<int()>& runDialog);
    // Rename Unit: a USB unit with application protocol 601 whose name is known is asked for a
    // new name (the asker gives it, nothing after Cancel), which is sent as packet 525.
    void RenameUnit(const std::function<std::optional<std::string>(const std::string& present)>& ask);
    bool CanRenameUnit() const;
    // Help topics: the README of the installation in the desktop's viewer.
    static std::string HelpFile();
    // Printing the map: the printer set up by Print Setup is used by print and preview.
    QPrinter& GetPrinter();
    // Print (the print dialog first unless direct) and print preview; false when nothing was
    // printed (cancelled, no product, no printer).
    bool PrintMap(bool direct);
    bool PrintPreview();
    // Clicks on the map that only brought the inactive program to the front (tests).
    int EatenActivationClicks() const noexcept { return eatenActivationClicks_; }
    // The frame became active or inactive (the window system's activation).
    void OnActivate(bool active);
    void StartSimulator();
    void StopSimulator();
    bool IsSimulatorRunning() const;
    // Route guidance: the navigator's voice, timer and keep-awake, the guidance commands and the
    // simulator driving the active route (once, after the map window exists).
    void ConnectGuidance();
    void DisconnectGuidance();
    // Command 33899: the active route saved among the user's routes (asks for the name).
    void OnSaveActiveRoute();

    // Pane text: sets the text and fits the pane to it (status bar panes by index).
    void SetPaneText(int pane, const QString& text);
    // The width of a pane now current pixels wide for a text textWidth pixels wide.
    static int PaneWidth(int current, int textWidth);
    // Files dropped on the window or named by the user: imported one after the other.
    void ImportFiles(const std::vector<std::string>& paths);

    // Runs a command handler: an exception that escapes is reported, and the program goes on.
    void Guarded(const char* what, const std::function<void()>& handler);
    // What the last Guarded call reported (tests).
    const std::string& LastReportedFailure() const noexcept { return lastFailure_; }

    // Called once after the first complete map (benchmarks, the picture of make run).
    std::function<void()> firstMapDrawn;
    // Autosave: the period and a hook after each save (tests).
    void SetAutosavePeriod(int milliseconds);
    std::function<void(bool)> autosaved;

    // ColorSchemeListener_t, PvtListener_t
    void OnColorSchemeChanged(Scheme_t scheme) override;
    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnConnectionStatus(Status_t status) override;
    // MessageBoxIntf_t, ClockQuestionIntf_t, err::FatalDialogIntf_t: the link thread's calls.
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) override;
    std::int32_t Ask(const std::string& unitTime, const std::string& computerTime) override;
    void Report(const err::ErrorInfo_t& info) override;

    // Power handling (also called by tests).
    void OnSuspend();
    // A resume that came without the suspend's notice (a critical suspend: nothing was saved
    // before it) tells the user so (string 446).
    void OnResume();
    void OnPowerStatus(const PowerStatus_t& status);
    // The unit's battery report (packet 167) and the pane that shows it: the unit's model name,
    // its battery picture and the percent as the tip. Forgotten when the link is lost.
    void OnBatteryReport(const BatteryReport_t& report);
    void OnBatteryLinkStatus(Status_t status);
    void UpdateBatteryPane();
    // The grid and datum of the position settings in their pane.
    void UpdateGridPane();
    // Pane 0: what is selected - one waypoint by name, distance and bearing from the vessel (or
    // the last position), else the counts of waypoints, routes and tracks, else the pane's own
    // text.
    void UpdateSelectionPane();
    // The text for one selected waypoint; empty without a position to measure from.
    std::string DescribeSelectedWaypoint() const;
    // How the computer's clock is set (clock_settime when empty; tests replace it).
    std::function<int(const timespec&)> clockSetter_;

protected:
    friend class FramePreferenceTargets_t;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct CommandInfo_t {
        std::function<void()> run;
        std::function<bool()> enabled;  // empty: always
        std::function<bool()> checked;  // empty: not checkable
    };
    // The constructor's steps, in this order (the menus, bars and commands between the panes and
    // the map view).
    void BuildStatusRow();
    void BuildFormPanes();
    void ConnectMapView();
    void ConnectDocument();
    void StartTimers();
    void ConnectLinkRestartAndSplitters();
    void StartPowerMonitor();
    void RegisterLinkCalls();
    void OpenSyncChannel();
    void BuildMenus();
    void AddMenuItems(QMenu* menu, const std::vector<pal::MenuItem_t>& items);
    void BuildBars();
    void BuildStatusBar();
    void BuildCommands();
    // The command table by menu: File; Edit, bars, panes and View; the device and position;
    // preferences, help, updates and printing.
    void BuildFileCommands();
    void BuildViewCommands();
    void BuildDeviceCommands();
    void BuildHelpCommands();
    void AddCommand(std::uint32_t id, std::function<void()> run, std::function<bool()> enabled = {},
                    std::function<bool()> checked = {});
    QAction* MakeAction(std::uint32_t id, const QString& text = {});
    void ShowMessage(const std::string& text, bool error);
    // kind: a DocumentMessage_t kind (information, warning, error).
    void ShowMessage(const std::string& text, int kind);
    void RefreshUserData();
    void UpdateStatusRow();
    void OnViewChanged();
    void ReceiveSync();
    void SetClockFromFix();
    void ToggleBar(std::uint32_t id);

    Document_t& document_;
    Registry_t& settings_;
    ColorSchemeMonitor_t& colours_;
    MapView_t* mapView_ = nullptr;
    FormView_t* formView_ = nullptr;
    QWidget* statusRow_ = nullptr;
    StatusView_t* statusView_ = nullptr;
    QSplitter* statusSplitter_ = nullptr;
    FormSplitterWnd_t* formSplitter_ = nullptr;
    std::vector<QLabel*> panes_;
    std::map<std::uint32_t, QAction*> actions_;
    std::map<std::uint32_t, CommandInfo_t> commands_;
    std::map<std::uint32_t, QToolBar*> bars_;
    QMenu* productMenu_ = nullptr;
    QMenu* zoomMenu_ = nullptr;
    QMenu* detailMenu_ = nullptr;
    std::map<std::uint32_t, std::function<void()>> runtimeItems_;
    IdRange_t productIds_{kProductMenuPlaceholder, kProductMenuPlaceholder};
    IdRange_t zoomIds_{kZoomMenuPlaceholder, kZoomMenuPlaceholder};
    IdRange_t detailIds_{kDetailMenuPlaceholder, kDetailMenuPlaceholder};
    static constexpr std::uint32_t kProductMenuPlaceholder = 9205, kZoomMenuPlaceholder = 9206, kDetailMenuPlaceholder = 33929;
    // Empties a run-time menu and forgets the commands of its range.
    void ClearRuntimeMenu(QMenu* menu, IdRange_t range);
    QAction* AddRuntimeItem(QMenu* menu, std::uint32_t id, const QString& text, std::function<void()> run);
    // The check marks of the run-time menus: the shown product, zoom level and detail.
    void UpdateRuntimeChecks();
    std::map<std::uint32_t, std::uint32_t> productOfCommand_;
    QComboBox* productBox_ = nullptr;
    QComboBox* scaleBox_ = nullptr;
    QComboBox* detailBox_ = nullptr;
    QTimer* autosave_ = nullptr;
    QTimer* colourTimer_ = nullptr;
    QTimer* simulatorTimer_ = nullptr;
    QTimer* updateTimer_ = nullptr;
    QTimer* linkRestartTimer_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QMenu* usbMenu_ = nullptr;
    bool frameInactive_ = false;
    bool eatRelease_ = false;
    int eatenActivationClicks_ = 0;
    std::chrono::steady_clock::time_point activatedAt_{};
    PowerMonitor_t* power_ = nullptr;
    std::unique_ptr<PowerLog_t> powerLog_;
    bool suspended_ = false;
    bool lowBatterySaved_ = false;
    std::optional<int> batteryPercent_;
    std::optional<std::int32_t> ledFlashState_;
    QLabel* batteryIcon_ = nullptr;
    std::unique_ptr<BatteryListener_t> batteryListener_;
    bool screenSaverHeld_ = false;
    std::unique_ptr<Simulator_t> simulator_;
    std::unique_ptr<NavListener_t> guidanceListener_;
    // The track player window (only with "ShowDebug").
    std::unique_ptr<TrackPlayer_t> trackPlayer_;
    void CreateTrackPlayer();
    // The device link.
    dio::LocalAccessPoint_t accessPoint_;
    dio::UIServer_t callServer_{accessPoint_};
    FrameListenerRef_t frameListenerRef_;
    MessageBoxRef_t messageBoxRef_{*this};
    err::FatalDialogRef_t fatalDialogRef_{*this};
    ClockQuestionRef_t clockRef_{*this};
    std::unique_ptr<dio::Thread_t> linkThread_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Map synchronisation.
    std::unique_ptr<map::LocalSyncChannel_t> sync_;
    QSocketNotifier* syncNotifier_ = nullptr;
    std::string lastFailure_;
    bool closing_ = false;
    std::unique_ptr<SelectionKeeper_t> selectionKeeper_;
};

} // namespace app

#endif
