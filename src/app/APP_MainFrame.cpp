// APP_MainFrame.cpp - the main window, its commands, timers, link and power handling.

#include "APP_MainFrame.h"

#include "APP_Application.h"
#include "APP_Dialogs.h"
#include "APP_Preferences.h"
#include "APP_PreferencePages.h"
#include "APP_FormView.h"
#include "APP_MapView.h"
#include "APP_Power.h"
#include "APP_UnsavedClose.h"
#include "app/guide/APP_StatusView.h"
#include "APP_ToolBarComboBox.h"
#include "APP_ShellDialogs.h"
#include "geo/GEO_DatumNames.h"
#include "geo/GEO_GridCatalogue.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"

#include "afx/AFX_Resources.h"

#include "app/link/APP_RxThread.h"
#include "app/link/dlg/APP_TimeCompareDialog.h"
#include "app/link/APP_Simulator.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouter.h"
#include "app/link/dlg/APP_TrackPlayerDlg.h"
#include "mat/MAT_UnitConverterTable.h"
#include "app/link/dlg/APP_GpsSelectDialog.h"
#include "app/link/dlg/APP_UnitInfoDialog.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_MergeDatabase.h"
#include "app/views/APP_SelectionEdit.h"
#include "app/shell/APP_Text.h"
#include "tdb/TDB_Product.h"
#include "app/shell/APP_UserTimeStr.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_MapWindowFind.h"
#include "app/views/APP_Selection.h"
#include "app/views/APP_VesselUpdater.h"
#include "dio/DIO_Thread.h"
#include "udb/gui/UDB_DrawRoute.h"
#include "map/MAP_Constants.h"
#include "map/MAP_LocalSyncChannel.h"
#include "map/MAP_SlaveModeManager.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/gui/PAL_Application.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/dlg/TDB_SlideShow.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_Waypoint.h"
#include "upd/dlg/UPD_SoftwareUpdatesDialog.h"
#include "win/WIN_Resource.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPointer>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include "map/draw/MAP_LabelDraw.h"
#include "map/draw/MAP_Popup.h"

#include <functional>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <time.h>

namespace app {

namespace {

MainFrame_t* g_mainFrame = nullptr;

QString FrameText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return QString::fromStdString(Text(id, args));
}

// "menu help\ntool tip" of a command string.
QString FrameHelp(std::uint32_t id)
{
    return FrameText(id).section('\n', 0, 0);
}
QString FrameTip(std::uint32_t id)
{
    const QString t = FrameText(id);
    return t.contains('\n') ? t.section('\n', 1, 1) : t;
}

// The bars: id, caption string, field name, toggle command, buttons (0: separator).
struct FrameBar_t {
    std::uint32_t id, caption, toggle;
    bool topOnly;
    std::vector<std::uint32_t> buttons;
};
const std::vector<FrameBar_t>& FrameBars()
{
    static const std::vector<FrameBar_t> bars = {
        {769, 9053, 33860, false, {57635, 57634, 57637, 9190, 57643, 57644}},
        {757, 9054, 33861, true, {0, 9183, 9184, 0, 0, 33850, 33859, 0, 33912}},
        {758, 9055, 33862, false, {8707, 9186, 9198, 8712, 8713}},
        {770, 440, 33863, false, {33851, 33849, 33872}},
        {797, 467, 33864, false, {33892, 33893, 33894, 0, 33920}},
        {801, 9173, 33865, false, {9197, 33848, 32870}},
    };
    return bars;
}

// Commands of parts of the program that come with later releases: shown, never enabled.
bool FrameIsLaterCommand(std::uint32_t id)
{
    static const std::set<std::uint32_t> later;
    return later.count(id) != 0;
}

constexpr std::uint32_t kFrameFirstRuntimeId = 57343;

// Picture index of a tool bar strip (19 by 19 pixels a button; magenta is transparent); a null
// icon when the strip holds no such picture.
constexpr int kFrameButtonSide = 19;
QIcon FrameButtonIcon(const QImage& strip, int index)
{
    if (strip.isNull() || strip.height() < kFrameButtonSide || (index + 1) * kFrameButtonSide > strip.width()) return {};
    QImage picture = strip.copy(index * kFrameButtonSide, 0, kFrameButtonSide, kFrameButtonSide).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) picture.setPixel(x, y, 0);
    return QIcon(QPixmap::fromImage(picture));
}

std::uint32_t FrameDebugTrackPlayer = 33900;

// Runs a function on a double click in the window it watches.
class FrameDoubleClick_t : public QObject {
public:
    FrameDoubleClick_t(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            fn_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> fn_;
};

} // namespace

MainFrame_t::MainFrame_t(Document_t& document, Registry_t& settings, ColorSchemeMonitor_t& colours)
    : document_(document), settings_(settings), colours_(colours), frameListenerRef_(FrameServer_t::Instance())
{
    glo::Assert(g_mainFrame == nullptr, __FILE__, __LINE__);
    g_mainFrame = this;
    setObjectName("MainFrame");
    setWindowTitle("Tarvik");
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    // Panes: the status row above, the map and the form view below it.
    BuildStatusRow();
    BuildFormPanes();
    BuildCommands();
    BuildMenus();
    BuildBars();
    BuildStatusBar();
    ConnectMapView();
    ConnectDocument();
    StartTimers();
    ConnectLinkRestartAndSplitters();
    StartPowerMonitor();
    RegisterLinkCalls();
    OpenSyncChannel();
    RefreshUserData();
    statusView_->OnInitialUpdate(settings_.transferInitialized.Get());
    UpdateCommands();
    resize(1024, 720);
    if (settings_.showDebug.IsSet() && settings_.showDebug.Get()) CreateTrackPlayer();
}

// The status row above the map, in the splitter that holds the map and the form view below it.
void MainFrame_t::BuildStatusRow()
{
    statusSplitter_ = new QSplitter(Qt::Vertical, this);
    statusSplitter_->setObjectName("StatusSplitter");
    statusRow_ = new QWidget(statusSplitter_);
    statusRow_->setObjectName("StatusRow");
    auto* rowLayout = new QHBoxLayout(statusRow_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The status view: the turn picture, the status or next-turn text and the two fields.
    StatusViewSources_t statusSources;
    statusSources.settings = &settings_;
    statusSources.simulating = [this] { return simulator_ && simulator_->IsRunning(); };
    if (settings_.mapFont.IsSet()) statusSources.font = QFont(QString::fromStdString(settings_.mapFont.Get().faceName));
    statusView_ = new StatusView_t(statusSources, statusRow_);
    rowLayout->addWidget(statusView_, 1);
    // A double click on the info bar opens the preferences on its page.
    statusView_->doubleClicked = [this] { QTimer::singleShot(0, this, [this] { OpenPreferences(771); }); };
    statusRow_->installEventFilter(new FrameDoubleClick_t(statusRow_, [this] { QTimer::singleShot(0, this, [this] { OpenPreferences(771); }); }));
    statusRow_->setMinimumHeight(30);
    statusRow_->setMaximumHeight(100);
}

// The map and the form view below it, in their splitters.
void MainFrame_t::BuildFormPanes()
{
    formSplitter_ = new FormSplitterWnd_t(settings_.showInfoTabs.Get(), statusSplitter_);
    mapView_ = new MapView_t(formSplitter_);
    formView_ = new FormView_t(settings_, &colours_, formSplitter_);
    formView_->redrawMap = [this] { mapView_->GetMapWindow().Redraw(); };
    // A selection made in a list shows on the map at once.
    formView_->selectionChanged = [this] {
        mapView_->GetMapWindow().Redraw();
        UpdateCommands();
        UpdateSelectionPane();
    };
    // Erased user data leave the selection.
    selectionKeeper_ = std::make_unique<SelectionKeeper_t>(Selection_t::Instance(), document_.GetDatabase());
    document_.GetDatabase().AddObserver(selectionKeeper_.get());
    formSplitter_->setStretchFactor(0, 1);
    formSplitter_->setStretchFactor(1, 0);
    formSplitter_->SetPreferredLowerHeight(formView_->NeededHeight());
    if (settings_.infoPaneHeight.IsSet()) formSplitter_->SetWantedLowerHeight(settings_.infoPaneHeight.Get());
    formSplitter_->lowerHeightChanged = [this](int height) { settings_.infoPaneHeight.Set(height); };
    // The form view is the active view while the keyboard focus is in it; the map view when it
    // moves there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || formView_ == nullptr || mapView_ == nullptr) return;
        if (now == formView_ || formView_->isAncestorOf(now)) formView_->OnActivateView(true);
        else if (now == mapView_ || mapView_->isAncestorOf(now)) formView_->OnActivateView(false);
    });
    statusSplitter_->setStretchFactor(1, 1);
    statusSplitter_->setSizes({settings_.statusSplitSize.IsSet() ? std::clamp(settings_.statusSplitSize.Get(), 30, 100) : 40, 600});
    setCentralWidget(statusSplitter_);
    statusRow_->setVisible(settings_.showInfoBar.Get());
}

// The map view's and the map window's reports into the frame.
void MainFrame_t::ConnectMapView()
{
    mapView_->firstMapDrawn = [this] {
        if (firstMapDrawn) firstMapDrawn();
    };
    mapView_->viewChanged = [this] { OnViewChanged(); };
    mapView_->fellBackToBaseMap = [this] { ShowNoProductSelected(); };
    mapView_->pointerMoved = [this](double lat, double lon) {
        geo::Position_t at;
        at.SetLatitudeDegrees(lat);
        at.SetLongitudeDegrees(lon);
        SetPaneText(1, QString::fromStdString(PositionText(at)));
    };
    mapView_->SetDetail(settings_.detail.Get());
    mapView_->SetShowCrossHair(settings_.showCrossHair.Get());
    colours_.AddListener(this);
    MapWindow_t& map = mapView_->GetMapWindow();
    map.SetColorMonitor(&colours_);
    map.setPaneText = [this](std::uint32_t pane, const std::string& text) {
        // The position pane shows the map's texts; the tool's status text goes to the message
        // pane while it has one.
        if (pane == MapWindow_t::kPanePosition) SetPaneText(1, QString::fromStdString(text));
        else if (!text.empty()) SetPaneText(0, QString::fromStdString(text));
    };
    // With messages kept quiet (tests, make run) the product notice goes to the log.
    if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES"))
        map.showProductNotice = [](const tdb::Product_t& product) {
            std::fprintf(stderr, "Tarvik: product notice for %s\n", product.GetName().c_str());
        };
    map.showPrintError = [this](std::uint32_t id) { ShowMessage(Text(id), true); };
}

// The document's messages and view updates.
void MainFrame_t::ConnectDocument()
{
    document_.notify = [this](const DocumentMessage_t& m) { ShowMessage(m.text, m.kind); };
    document_.updateViews = [this](int) { RefreshUserData(); };
    document_.postToUi = [alive = std::weak_ptr<bool>(alive_)](std::function<void()> fn) {
        pal::gui::PostToUi([alive, fn] {
            const auto a = alive.lock();
            if (a && *a) fn();
        });
    };
    document_.navigating = [this] { return settings_.navigating.Get(); };
}

// Timers: 1 autosave every 300 s, 2 the colour scheme every minute (automatic scheme only),
// 5 the simulator's steps, 6 the link's restart; the commands' states are refreshed while idle.
void MainFrame_t::StartTimers()
{
    autosave_ = new QTimer(this);
    autosave_->setInterval(300000);
    connect(autosave_, &QTimer::timeout, this, [this] {
        Guarded("autosave", [this] { document_.SaveInBackground([this](bool ok) { if (autosaved) autosaved(ok); }); });
    });
    autosave_->start();
    colourTimer_ = new QTimer(this);
    colourTimer_->setObjectName("ColorSchemeTimer");
    colourTimer_->setInterval(60000);
    connect(colourTimer_, &QTimer::timeout, this, [this] { Guarded("colour scheme", [this] { colours_.Evaluate(); }); });
    if (settings_.colorScheme.Get() == Scheme_t::Automatic) colourTimer_->start();
    simulatorTimer_ = new QTimer(this);
    simulatorTimer_->setSingleShot(true);
    connect(simulatorTimer_, &QTimer::timeout, this, [this] {
        Guarded("simulator", [this] {
            if (simulator_) simulator_->OnTimer();
        });
    });
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(500);
    connect(updateTimer_, &QTimer::timeout, this, [this] {
        UpdateCommands();
    });
    updateTimer_->start();
    // Timer 6: the link restarted a moment after a connection change asked for it.
    linkRestartTimer_ = new QTimer(this);
    linkRestartTimer_->setObjectName("LinkRestartTimer");
    linkRestartTimer_->setSingleShot(true);
    linkRestartTimer_->setInterval(500);
    connect(linkRestartTimer_, &QTimer::timeout, this, [this] { Guarded("device link", [this] { RestartLink(); }); });
}

void MainFrame_t::ConnectLinkRestartAndSplitters()
{
    // The receive thread ended on an error: the user is asked whether to start it again.
    FrameServer_t::Instance().SetRestartHandlers([this] { return Show(Text(532), kMbYesNoQuestion, 0) == kIdYes; },
                                                 [this] { ScheduleLinkRestart(); });
    // The click that brings the inactive program to the front does not reach the map tools.
    if (QWidget* mapWidget = mapView_->GetMapWindow().GetWidget()) mapWidget->installEventFilter(this);
    connect(statusSplitter_, &QSplitter::splitterMoved, this, [this] { UpdateMinimumHeight(); });
    connect(formSplitter_, &QSplitter::splitterMoved, this, [this] { UpdateMinimumHeight(); });
}

void MainFrame_t::StartPowerMonitor()
{
    powerLog_ = std::make_unique<PowerLog_t>();
    power_ = new PowerMonitor_t(this);
    connect(power_, &PowerMonitor_t::Suspending, this, [this] { OnSuspend(); });
    connect(power_, &PowerMonitor_t::Resumed, this, [this] { OnResume(); });
    connect(power_, &PowerMonitor_t::StatusChanged, this, [this](const PowerStatus_t& s) { OnPowerStatus(s); });
    power_->Start();
    OnPowerStatus(power_->GetStatus());
}

// The link thread's calls.
void MainFrame_t::RegisterLinkCalls()
{
    accessPoint_.Register({dio::kFrameListenerInterface, 1}, frameListenerRef_);
    accessPoint_.Register({dio::kMessageBoxInterface, 1}, messageBoxRef_);
    accessPoint_.Register({dio::kFatalDialogInterface, 1}, fatalDialogRef_);
    accessPoint_.Register({kClockQuestionInterface, 1}, clockRef_);
    PvtServer_t::Instance().AddListener(this);
    batteryListener_ = std::make_unique<BatteryListener_t>([this](const BatteryReport_t& r) { OnBatteryReport(r); },
                                                           [this](Status_t status) { OnBatteryLinkStatus(status); });
    FrameServer_t::Instance().AddListener(batteryListener_.get(), kBatteryPacketId);
    UpdateGridPane();
}

// Map synchronisation: our channel in the user's private runtime folder.
void MainFrame_t::OpenSyncChannel()
{
    try {
        sync_ = std::make_unique<map::LocalSyncChannel_t>(map::LocalSyncChannel_t::DefaultFolder());
        map::GetSlaveModeManager().SetTransport(sync_.get());
        syncNotifier_ = new QSocketNotifier(sync_->Fd(), QSocketNotifier::Read, this);
        connect(syncNotifier_, &QSocketNotifier::activated, this, [this] { Guarded("map synchronisation", [this] { ReceiveSync(); }); });
    } catch (const std::exception&) {
        // No runtime folder: this program does not synchronise.
        sync_.reset();
    }
}

void MainFrame_t::CreateTrackPlayer()
{
    if (trackPlayer_) return;
    const mat::UnitEntry_t& speedUnits = mat::UnitConverterTable_t::Instance().GetSpeedConverter(MapSettings().distanceUnitsType.Get());
    trackPlayer_ = std::make_unique<TrackPlayer_t>(document_.GetDatabase(), speedUnits);
    trackPlayer_->simulatorRunning = [this] { return IsSimulatorRunning(); };
    trackPlayer_->stopLink = [this] { StopLink(); };
    trackPlayer_->restartLink = [this] { RestartLink(); };
}

MainFrame_t::~MainFrame_t()
{
    // A background save still running reports to this frame: it ends first, and its report,
    // queued for the user-interface thread, finds the frame gone.
    document_.WaitForBackgroundSave();
    *alive_ = false;
    DisconnectGuidance();
    FrameServer_t::Instance().SetRestartHandlers({}, {});
    if (mapView_ && mapView_->GetMapWindow().GetWidget()) mapView_->GetMapWindow().GetWidget()->removeEventFilter(this);
    document_.GetDatabase().RemoveObserver(selectionKeeper_.get());
    trackPlayer_.reset();
    StopLink();
    StopSimulator();
    map::GetSlaveModeManager().SetTransport(nullptr);
    PvtServer_t::Instance().RemoveListener(this);
    FrameServer_t::Instance().RemoveListener(batteryListener_.get(), kBatteryPacketId);
    if (mapView_) mapView_->GetMapWindow().SetColorMonitor(nullptr);
    colours_.RemoveListener(this);
    document_.notify = nullptr;
    document_.updateViews = nullptr;
    document_.postToUi = nullptr;
    g_mainFrame = nullptr;
}

MainFrame_t& MainFrame_t::Get()
{
    glo::Assert(g_mainFrame != nullptr, __FILE__, __LINE__);
    return *g_mainFrame;
}

MainFrame_t* MainFrame_t::Find() noexcept
{
    return g_mainFrame;
}

QToolBar* MainFrame_t::Bar(std::uint32_t id) const
{
    const auto it = bars_.find(id);
    return it == bars_.end() ? nullptr : it->second;
}

QAction* MainFrame_t::Action(std::uint32_t id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainFrame_t::Guarded(const char* what, const std::function<void()>& handler)
{
    // A failing command is reported and the program goes on: ending here would lose what the
    // user did since the last save, and nothing of the failure harms the data kept.
    std::string failure;
    try {
        handler();
        return;
    } catch (const glo::Exception_t& e) {
        failure = std::string(e.what()) + (e.GetDetail().empty() ? "" : " (" + e.GetDetail() + ")");
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    lastFailure_ = std::string(what) + ": " + failure;
    ShowMessage(Text(8963, {lastFailure_}), true);
}

void MainFrame_t::ShowMessage(const std::string& text, bool error)
{
    ShowMessage(text, error ? DocumentMessage_t::kError : DocumentMessage_t::kWarning);
}

void MainFrame_t::ShowMessage(const std::string& text, int kind)
{
    SetPaneText(0, QString::fromStdString(text).section('\n', 0, 0));
    if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
        return;
    }
    // Told from inside a look at the waiting input (a background save's report), the box waits
    // for the event loop.
    if (pal::gui::InModalFence()) {
        pal::gui::QueueModal([frame = QPointer<MainFrame_t>(this), text, kind] {
            if (frame) frame->ShowMessage(text, kind);
        });
        return;
    }
    const QMessageBox::Icon icon = kind == DocumentMessage_t::kError     ? QMessageBox::Critical
                                   : kind == DocumentMessage_t::kWarning ? QMessageBox::Warning
                                                                         : QMessageBox::Information;
    QMessageBox box(icon, "Tarvik", QString::fromStdString(text), QMessageBox::Ok, this);
    box.exec();
}

QAction* MainFrame_t::MakeAction(std::uint32_t id, const QString& text)
{
    if (QAction* existing = Action(id)) return existing;
    auto* action = new QAction(text.isEmpty() ? FrameTip(id) : text, this);
    action->setObjectName(QString("Command%1").arg(id));
    action->setStatusTip(FrameHelp(id));
    action->setToolTip(FrameTip(id));
    action->setData(id);
    const auto cmd = commands_.find(id);
    if (cmd != commands_.end() && cmd->second.checked) action->setCheckable(true);
    // The map window's tool buttons and switches show their state.
    static const std::set<std::uint32_t> mapSwitches = {8707, 9186, 9198, 8712, 8713, 33850, 33859, 33912};
    if (cmd == commands_.end() && mapSwitches.count(id)) action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] {
        // A shortcut works while a render looks at the waiting input: what it opens (most
        // commands open a dialog) runs from the event loop once the look is over.
        if (!pal::gui::InModalFence()) {
            Command(id);
            return;
        }
        pal::gui::QueueModal([frame = QPointer<MainFrame_t>(this), id] {
            if (frame) frame->Command(id);
        });
    });
    connect(action, &QAction::hovered, this, [this, action] {
        if (!action->statusTip().isEmpty()) SetPaneText(0, action->statusTip());
    });
    actions_[id] = action;
    addAction(action);
    return action;
}

MapWindow_t* MainFrame_t::GetMapWindow() const noexcept
{
    return mapView_ ? &mapView_->GetMapWindow() : nullptr;
}

bool MainFrame_t::Command(std::uint32_t id)
{
    if (FrameIsLaterCommand(id)) return false;
    const auto run = runtimeItems_.find(id);
    if (run != runtimeItems_.end()) {
        Guarded("menu", run->second);
        return true;
    }
    // While the form view is the active view, its shown page has the command first.
    bool handled = false;
    Guarded(FrameTip(id).toStdString().c_str(), [&] { handled = formView_ && formView_->OnCmdMsg(id, nullptr); });
    if (handled) {
        UpdateCommands();
        return true;
    }
    const auto it = commands_.find(id);
    if (it == commands_.end()) {
        // The map window's commands: run when its update handler enables them.
        MapWindow_t& map = mapView_->GetMapWindow();
        CmdUi_t ui;
        ui.id = id;
        if (!map.UpdateCommandUi(ui)) {
            bool known = false;
            for (const auto& entry : MapWindow_t::MessageMap())
                known |= id >= entry.first && id <= entry.last;
            if (!known) return false;
        } else if (!ui.enabled) {
            return false;
        }
        bool ran = false;
        Guarded(FrameTip(id).toStdString().c_str(), [&] { ran = map.RunCommand(id); });
        UpdateCommands();
        return ran;
    }
    if (it->second.enabled && !it->second.enabled()) return false;
    Guarded(FrameTip(id).toStdString().c_str(), it->second.run);
    UpdateCommands();
    return true;
}

void MainFrame_t::UpdateCommands()
{
    for (auto& [id, action] : actions_) {
        if (runtimeItems_.count(id)) continue;
        if (FrameIsLaterCommand(id)) {
            action->setEnabled(false);
            continue;
        }
        CmdUi_t page;
        page.id = id;
        bool pageHandles = false;
        try {
            pageHandles = formView_ && formView_->OnCmdMsg(id, &page);
        } catch (const std::exception&) {
            page.enabled = false;
            pageHandles = true;
        }
        if (pageHandles) {
            action->setEnabled(page.enabled);
            if (action->isCheckable()) action->setChecked(page.checked);
            continue;
        }
        const auto it = commands_.find(id);
        if (it == commands_.end()) {
            CmdUi_t ui;
            ui.id = id;
            try {
                if (mapView_ && mapView_->GetMapWindow().UpdateCommandUi(ui)) {
                    action->setEnabled(ui.enabled);
                    if (action->isCheckable()) action->setChecked(ui.checked);
                    if (ui.text) action->setText(QString::fromStdString(*ui.text));
                } else {
                    // A command of the map window without an update handler is enabled, as it
                    // runs (Command).
                    bool known = false;
                    for (const auto& entry : MapWindow_t::MessageMap()) known |= id >= entry.first && id <= entry.last;
                    action->setEnabled(known);
                }
            } catch (const std::exception&) {
                action->setEnabled(false);
            }
            continue;
        }
        try {
            action->setEnabled(!it->second.enabled || it->second.enabled());
            if (it->second.checked) action->setChecked(it->second.checked());
        } catch (const std::exception&) {
            action->setEnabled(false);
        }
    }
    UpdateRuntimeChecks();
    if (QAction* a = Action(9199)) a->setText(FrameText(settings_.drawDetailedMaps.Get() ? 9163 : 9162));
    if (QAction* a = Action(9233)) a->setText(FrameText(settings_.showCrossHair.Get() ? 9165 : 9164));
}

void MainFrame_t::ToggleBar(std::uint32_t id)
{
    if (QToolBar* bar = Bar(id)) bar->setVisible(!bar->isVisible());
}

namespace {

// Where File > Import and Export open: the folder used last when it is still there, else the
// user's documents (else home), never the folder Tarvik happened to be started from.
QString FrameFileFolder(const std::string& stored)
{
    const QString last = QString::fromStdString(stored);
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

} // namespace

void MainFrame_t::AddCommand(std::uint32_t id, std::function<void()> run, std::function<bool()> enabled, std::function<bool()> checked)
{
    commands_[id] = CommandInfo_t{std::move(run), std::move(enabled), std::move(checked)};
}

void MainFrame_t::BuildCommands()
{
    BuildFileCommands();
    BuildViewCommands();
    BuildDeviceCommands();
    BuildHelpCommands();
}

void MainFrame_t::BuildFileCommands()
{
    // File.
    AddCommand(33856, [this] {
        const QString start = FrameFileFolder(settings_.defaultDirectory.Get());
        const QStringList filters = {"Tarvik user data (*.udb *.dvh)", "GPX files (*.gpx)", "LOC files (*.loc)", "XML files (*.xml)",
                                     "All files (*)"};
        QString chosen = filters.value(std::clamp<int>(settings_.fileOpenFormat.Get(), 1, static_cast<int>(filters.size())) - 1);
        const QString path = QFileDialog::getOpenFileName(this, FrameTip(33856), start, filters.join(";;"), &chosen);
        if (path.isEmpty()) return;
        settings_.defaultDirectory.Set(QFileInfo(path).absolutePath().toStdString());
        settings_.fileOpenFormat.Set(static_cast<std::int16_t>(filters.indexOf(chosen) + 1));
        repaint();
        ImportFiles({path.toStdString()});
    });
    AddCommand(33857, [this] {
        const QStringList filters = {QString::fromStdString(Text(9291, {"2"})).isEmpty() ? "" : "Tarvik user data, version 2 (*.udb)",
                                     "Tarvik user data, version 1 (*.udb)", "Tarvik user data, oldest version (*.dvh)"};
        QString chosen = filters[0];
        const QString path = QFileDialog::getSaveFileName(this, FrameTip(33857), FrameFileFolder(settings_.defaultDirectory.Get()),
                                                          filters.join(";;"), &chosen);
        if (path.isEmpty()) return;
        settings_.defaultDirectory.Set(QFileInfo(path).absolutePath().toStdString());
        const int n = std::max(0, static_cast<int>(filters.indexOf(chosen)));
        document_.Export(path.toStdString(), static_cast<ExportVersion_t>(n + 1));
    });
    AddCommand(57603, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        document_.DoSave();
        QApplication::restoreOverrideCursor();
    });
    AddCommand(57665, [this] { close(); });
}

void MainFrame_t::BuildViewCommands()
{
    // Edit.
    AddCommand(57643, [this] { document_.OnEditUndo(); }, [this] { return document_.CanUndo(); });
    AddCommand(57644, [this] { document_.OnEditRedo(); }, [this] { return document_.CanRedo(); });
    // Bars and panes.
    for (const FrameBar_t& b : FrameBars()) {
        const std::uint32_t bar = b.id;
        AddCommand(b.toggle, [this, bar] { ToggleBar(bar); }, {}, [this, bar] { return Bar(bar) && Bar(bar)->isVisible(); });
    }
    AddCommand(9207, [this] { for (auto& [id, bar] : bars_) bar->setVisible(true); },
        [this] { return std::any_of(bars_.begin(), bars_.end(), [](const auto& b) { return !b.second->isVisible(); }); });
    AddCommand(9208, [this] { for (auto& [id, bar] : bars_) bar->setVisible(false); },
        [this] { return std::any_of(bars_.begin(), bars_.end(), [](const auto& b) { return b.second->isVisible(); }); });
    AddCommand(33919, [this] {
        settings_.showInfoBar.Set(!settings_.showInfoBar.Get());
        statusRow_->setVisible(settings_.showInfoBar.Get());
    }, {}, [this] { return settings_.showInfoBar.Get(); });
    AddCommand(33905, [this] {
        settings_.showInfoTabs.Set(!settings_.showInfoTabs.Get());
        if (settings_.showInfoTabs.Get()) formSplitter_->ShowInfoTabs();
        else formSplitter_->HideInfoTabs();
    }, {}, [this] { return settings_.showInfoTabs.Get(); });
    for (std::uint32_t page = 33877; page <= 33884; ++page) AddCommand(page, [this, page] { formView_->OnSelectPage(page); });
    // View.
    AddCommand(9183, [this] { ShowZoomLevel(mapView_->GetZoomLevel() - 1); }, [this] { return mapView_->GetZoomLevel() > 0; });
    AddCommand(9184, [this] { ShowZoomLevel(mapView_->GetZoomLevel() + 1); },
        [this] { return mapView_->GetZoomLevel() + 1 < mapView_->ZoomLevelCount(); });
    // Following the vessel, auto zoom, orientation and the map tools are the map window's
    // commands (Command and UpdateCommands pass them on).
    AddCommand(9199, [this] {
        settings_.drawDetailedMaps.Set(!settings_.drawDetailedMaps.Get());
        mapView_->update();
    });
    AddCommand(9233, [this] {
        settings_.showCrossHair.Set(!settings_.showCrossHair.Get());
        mapView_->SetShowCrossHair(settings_.showCrossHair.Get());
    });
    // Set Home and Go: the home's place found by name, then guided to.
    AddCommand(33927, [this] {
        if (MapWindow_t* window = GetMapWindow()) SetHomeAndGo(*window);
    }, [this] {
        const MapWindow_t* window = GetMapWindow();
        return window != nullptr && CanSetHomeAndGo(*window);
    });
    // Go To: opens at the map's centre; the map is centred on the position given, its following
    // of the vessel and its automatic zoom ended.
    AddCommand(8706, [this] {
        MapWindow_t& window = mapView_->GetMapWindow();
        GoToDialog_t dialog(window.GetProjector().GetCenter());
        if (dialog.DoModal() != pal::gui::kIdOk) return;
        window.SetFollowFlags({false, false});
        mapView_->SetCentre(dialog.GetPosition().GetLatitudeDegrees(), dialog.GetPosition().GetLongitudeDegrees());
    });
}

void MainFrame_t::BuildDeviceCommands()
{
    // Device and position.
    AddCommand(33849, [this] {
        SelectDevice([] {
            GpsSelectDialog_t dialog(xfr::CommSettings(), false);
            return dialog.DoModal();
        });
    });
    AddCommand(9244, [this] { RenameUnit(AskUnitName); }, [this] { return CanRenameUnit(); });
    AddCommand(33876, [] {
        UnitInfoDialog_t dialog;
        dialog.DoModal();
    }, [] { return FrameServer_t::Instance().GetProductData().IsSet(); });
    AddCommand(9211, [this] { SetClockFromFix(); }, [] {
        const auto& fix = PvtServer_t::Instance().GetLastFix();
        return fix.IsSet() && fix.Get().HasFix();
    });
    AddCommand(33914, [this] {
        if (IsSimulatorRunning()) {
            StopSimulator();
            RestartLink();
        } else {
            StopLink();
            StartSimulator();
        }
    }, {}, [this] { return IsSimulatorRunning(); });
    AddCommand(33915, [this] {
        if (simulator_) simulator_->Faster();
    });
    AddCommand(33916, [this] {
        if (simulator_) simulator_->Slower();
    });
    AddCommand(FrameDebugTrackPlayer, [this] {
        CreateTrackPlayer();
        trackPlayer_->Show(!trackPlayer_->IsVisible());
    }, {}, [this] { return trackPlayer_ && trackPlayer_->IsVisible(); });
}

void MainFrame_t::BuildHelpCommands()
{
    // Preferences and help.
    AddCommand(9189, [this] { OpenPreferences(0); });
    AddCommand(57664, [this] {
        {
            AboutBox_t about(this);
            about.exec();
        }
        // Then the installed products' about pictures (none: nothing shows).
        tdb::SlideShow_t show(true, std::nullopt);
        if (show.HasPictures()) show.DoModal();
    });
    // Help > Check for Updates: the update server of the settings; the program closes once the
    // checked installer has started.
    AddCommand(33923, [this] {
        upd::CheckForUpdatesCommand(
            [this] {
                if (document_.IsModified()) document_.DoSave();
                return true;
            },
            [this] { close(); });
    });
    AddCommand(57666, [this] {
        const std::string help = HelpFile();
        if (help.empty() || !pal::gui::OpenLink(help)) ShowMessage(Text(62801, {help.empty() ? "README.md" : help}), true);
    });
    // Printing: the set-up, print (with the dialog, or directly) and the preview.
    const auto haveProduct = [this] { return mapView_ && mapView_->GetProductCode() != 0; };
    AddCommand(57606, [this] {
        QPageSetupDialog dialog(&GetPrinter(), this);
        dialog.exec();
    }, haveProduct);
    AddCommand(57607, [this] { PrintMap(false); }, haveProduct);
    AddCommand(57608, [this] { PrintMap(true); }, haveProduct);
    AddCommand(57609, [this] { PrintPreview(); }, haveProduct);
}

// The windows that follow the preferences: what the sheet's comparison finds changed.
class FramePreferenceTargets_t : public PreferencesTargets_t {
public:
    FramePreferenceTargets_t(MainFrame_t& frame, QTimer& colourTimer, ColorSchemeMonitor_t& colours)
        : frame_(frame), colourTimer_(colourTimer), colours_(colours)
    {
    }
    void UpdateFieldLabels() override { frame_.UpdateStatusRow(); }
    void SetDetail(std::int32_t detail) override { frame_.GetMapView()->SetDetail(detail); }
    void RepaintFrame() override { frame_.repaint(); }
    void ReloadZoomUnits(std::int32_t units) override
    {
        frame_.GetMapView()->LoadZoomUnits(static_cast<mat::DistUnitsTypes_t>(units));
    }
    void ReleaseFonts() override
    {
        map::ReleaseLabelResources();
        map::ReleasePopupResources();
        udb::ReleaseWaypointLabelFont();
    }
    void EvaluateColorScheme() override { colours_.Evaluate(); }
    void StartColorSchemeTimer() override { colourTimer_.start(); }
    void StopColorSchemeTimer() override { colourTimer_.stop(); }
    void NotifyColorListeners() override { colours_.NotifyListeners(); }
    void ApplyVesselSize() override { frame_.GetMapView()->GetMapWindow().ApplyVesselSize(); }
    void RedrawMap() override
    {
        frame_.FillScales();
        frame_.BuildZoomMenu();
        frame_.GetMapView()->GetMapWindow().InvalidateMaps();
        frame_.GetMapView()->GetMapWindow().Invalidate(true);
    }
    void UpdateGridPane() override { frame_.UpdateGridPane(); }
    void UpdateFormView() override
    {
        if (FormView_t* form = frame_.GetFormView()) form->OnUpdate();
    }

private:
    MainFrame_t& frame_;
    QTimer& colourTimer_;
    ColorSchemeMonitor_t& colours_;
};

void MainFrame_t::OpenPreferences(std::uint32_t startTemplate)
{
    PreferencesSheet_t sheet(settings_, [this] {
        if (detailBox_) detailBox_->setCurrentIndex(detailBox_->findData(settings_.detail.Get()));
    }, this, startTemplate, AnyRoutableProduct());
    FramePreferenceTargets_t targets(*this, *colourTimer_, colours_);
    sheet.SetTargets(&targets);
    sheet.mapCentre = [this]() -> std::optional<std::pair<double, double>> {
        if (mapView_->GetProductCode() == 0) return std::nullopt;
        return std::make_pair(mapView_->CentreLatitude(), mapView_->CentreLongitude());
    };
    sheet.exec();
}

void MainFrame_t::AddMenuItems(QMenu* menu, const std::vector<pal::MenuItem_t>& items)
{
    for (const pal::MenuItem_t& item : items) {
        switch (item.kind) {
        case pal::MenuItemKind_t::kSeparator: menu->addSeparator(); break;
        case pal::MenuItemKind_t::kPopup: {
            QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
            // The run-time menus are marked by their placeholder item.
            const std::uint32_t first = item.children.empty() ? 0 : item.children.front().id;
            if (first == kProductMenuPlaceholder) productMenu_ = sub;
            else if (first == kZoomMenuPlaceholder) zoomMenu_ = sub;
            else if (first == kDetailMenuPlaceholder) detailMenu_ = sub;
            else AddMenuItems(sub, item.children);
            break;
        }
        case pal::MenuItemKind_t::kCommand: {
            const QString text = QString::fromStdString(item.text);
            QAction* action = MakeAction(item.id, text.section('\t', 0, 0));
            if (text.contains('\t')) action->setShortcut(QKeySequence(text.section('\t', 1, 1)));
            if (item.id == FrameDebugTrackPlayer && !(settings_.showDebug.IsSet() && settings_.showDebug.Get())) continue;
            menu->addAction(action);
            if (item.id == 33876) usbMenu_ = menu;
            break;
        }
        }
    }
}

void MainFrame_t::BuildMenus()
{
    std::vector<pal::MenuItem_t> items;
    try {
        const auto bytes = win::GetResourceModule().GetFile().Find(pal::ResourceKind_t::kMenu, 754);
        if (bytes) items = pal::DecodeMenu(*bytes, win::GetResourceModule().GetPath(), "menu 754");
    } catch (const std::exception&) {
        // Without the resource file (tests of parts of the frame) the bar stays empty.
    }
    for (const pal::MenuItem_t& top : items) {
        if (top.kind != pal::MenuItemKind_t::kPopup) continue;
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(top.text));
        AddMenuItems(menu, top.children);
        // The zoom levels follow the distance units, which the preferences may have changed.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            Guarded("zoom menu", [this] { BuildZoomMenu(); });
            UpdateUsbMenuItem();
            UpdateCommands();
        });
        connect(menu, &QMenu::aboutToHide, this, [this] { UpdateSelectionPane(); });
    }
    if (!productMenu_) productMenu_ = new QMenu(this);
    if (!zoomMenu_) zoomMenu_ = new QMenu(this);
    if (!detailMenu_) detailMenu_ = new QMenu(this);
    BuildProductMenu();
    BuildZoomMenu();
    BuildDetailMenu();
    UpdateUsbMenuItem();
}

void MainFrame_t::BuildBars()
{
    for (const FrameBar_t& b : FrameBars()) {
        auto* bar = new QToolBar(FrameText(b.caption), this);
        bar->setObjectName(QString("Bar%1").arg(b.id));
        bar->setIconSize(QSize(19, 19));
        bar->setAllowedAreas(b.topOnly ? Qt::TopToolBarArea : Qt::AllToolBarAreas);
        bool skipSeparator = false;
        if (b.id == 757) {
            // The product list only where there is a choice: two products or more besides the
            // base map (its place on the bar goes with it).
            std::size_t products = 0;
            for (const auto& entry : tdb::ProductDir_t::Instance()) products += entry.first != tdb::ProductDir_t::kBuiltInCode;
            if (products >= 2) {
                productBox_ = new ToolBarComboBox_t(bar);
                productBox_->setObjectName("ProductList");
                productBox_->setToolTip(FrameTip(8704));
                productBox_->setMinimumContentsLength(18);
                bar->addWidget(productBox_);
                connect(productBox_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
                    const std::uint32_t code = productBox_->itemData(index).toUInt();
                    Guarded("map product", [this, code] { SwitchProduct(code); });
                });
            } else {
                skipSeparator = true;
            }
            scaleBox_ = new ToolBarComboBox_t(bar);
            scaleBox_->setObjectName("ScaleList");
            scaleBox_->setToolTip(FrameTip(8705));
            bar->addWidget(scaleBox_);
            connect(scaleBox_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
                ChooseZoomLevel(mapView_->ZoomLevelCount() - 1 - index);
            });
            detailBox_ = new ToolBarComboBox_t(bar);
            detailBox_->setObjectName("DetailList");
            detailBox_->setToolTip(FrameTip(9294));
            // The detail levels in the order of their table, each with its value.
            for (const auto& [detail, name] : map::DisplayModeNames()) detailBox_->addItem(QString::fromStdString(name), detail);
            detailBox_->setCurrentIndex(detailBox_->findData(std::clamp(settings_.detail.Get(), map::kLeastDetail, map::kMostDetail)));
            bar->addWidget(detailBox_);
            connect(detailBox_, QOverload<int>::of(&QComboBox::activated), this,
                    [this](int index) { SelectDetail(detailBox_->itemData(index).toInt()); });
        }
        // The bar's bitmap holds one picture a button, in the order of the buttons.
        const QImage strip = afx::LoadBitmapResource(b.id);
        int picture = 0;
        bool lastWasSeparator = false;
        for (std::uint32_t id : b.buttons) {
            if (id == 0 && skipSeparator) {
                skipSeparator = false;
                continue;
            }
            if (id == 0) {
                if (!lastWasSeparator) bar->addSeparator();
                lastWasSeparator = true;
                continue;
            }
            lastWasSeparator = false;
            QAction* action = MakeAction(id);
            const QIcon icon = FrameButtonIcon(strip, picture++);
            if (!icon.isNull()) action->setIcon(icon);
            bar->addAction(action);
        }
        bar->setToolButtonStyle(strip.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        addToolBar(Qt::TopToolBarArea, bar);
        bars_[b.id] = bar;
    }
}

void MainFrame_t::BuildStatusBar()
{
    const std::uint32_t ids[5] = {9195, 9194, 9193, 9192, 9320};
    for (int i = 0; i < 5; ++i) {
        auto* pane = new QLabel(FrameText(ids[i]), this);
        pane->setObjectName(QString("Pane%1").arg(ids[i]));
        pane->setMinimumWidth(i == 0 ? 200 : 60);
        statusBar()->addWidget(pane, i == 3 ? 1 : 0);
        panes_.push_back(pane);
    }
    // The unit's battery picture, beside its pane while a report is known.
    batteryIcon_ = new QLabel(this);
    batteryIcon_->setObjectName("Pane9320Icon");
    statusBar()->addWidget(batteryIcon_);
    batteryIcon_->hide();
}

void MainFrame_t::UpdateGridPane()
{
    const geo::Settings_t& position = geo::GetSettings();
    SetPaneText(1, QString::fromStdString(geo::GridName(position.GetGrid().GetId()) + "(" + geo::DatumName(position.GetDatum().id) + ")"));
}

void MainFrame_t::OnBatteryReport(const BatteryReport_t& report)
{
    const int percent = BatteryPercent(report.voltage);
    if (batteryPercent_ == percent && ledFlashState_ == report.ledFlashState) return;
    batteryPercent_ = percent;
    ledFlashState_ = report.ledFlashState;
    powerLog_->Battery(report.voltage, percent, report.ledFlashState);
    UpdateBatteryPane();
}

void MainFrame_t::OnBatteryLinkStatus(Status_t status)
{
    if (status == kIdentified || !batteryPercent_) return;
    batteryPercent_.reset();
    ledFlashState_.reset();
    UpdateBatteryPane();
}

void MainFrame_t::UpdateBatteryPane()
{
    QLabel* pane = Pane(4);
    if (!batteryPercent_ || !ledFlashState_) {
        pane->setToolTip({});
        batteryIcon_->clear();
        batteryIcon_->hide();
        return;
    }
    if (const std::uint32_t icon = BatteryIconId(*batteryPercent_, *ledFlashState_)) {
        batteryIcon_->setPixmap(QPixmap::fromImage(BatteryIcon(icon)));
        batteryIcon_->setProperty("iconId", icon);
        batteryIcon_->show();
    }
    const auto& product = FrameServer_t::Instance().GetProductData();
    if (product.IsSet()) SetPaneText(4, QString::fromStdString(product.Get().GetModelName()) + "           ");
    pane->setToolTip(FrameText(553) + QString::number(*batteryPercent_) + "%");
}

void MainFrame_t::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) return;
    QLabel* label = panes_[static_cast<std::size_t>(pane)];
    // The same text again (the idle updates) neither lays out nor redraws anything.
    if (label->text() == text) return;
    // The stretching pane takes what the others leave.
    if (pane != 3 && !text.isEmpty())
        label->setMinimumWidth(PaneWidth(label->minimumWidth(), label->fontMetrics().horizontalAdvance(text)));
    label->setText(text);
}

int MainFrame_t::PaneWidth(int current, int textWidth)
{
    // A pane grows at once and shrinks only by more than 8 pixels, so that it does not flicker
    // with texts of nearly the same width. A very long text (a message) is cut rather than
    // widening the window beyond the screen.
    const int wanted = std::min(textWidth + 10, 600);
    const int change = wanted - current;
    return change > 0 || change < -8 ? wanted : current;
}

void MainFrame_t::FillProducts(std::uint32_t selected)
{
    if (!productBox_) return;
    const QSignalBlocker quiet(productBox_);
    productBox_->clear();
    // Sorted by name, equal names in the directory's order.
    std::vector<std::pair<std::string, std::uint32_t>> names;
    for (const auto& [code, product] : tdb::ProductDir_t::Instance())
        if (code != tdb::ProductDir_t::kBuiltInCode) names.emplace_back(product.GetName(), code);
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, code] : names) {
        productBox_->addItem(QString::fromStdString(name), code);
        if (code == selected) productBox_->setCurrentIndex(productBox_->count() - 1);
    }
}

void MainFrame_t::ClearRuntimeMenu(QMenu* menu, IdRange_t range)
{
    for (std::uint32_t id = range.first; id <= range.last; ++id) {
        runtimeItems_.erase(id);
        actions_.erase(id);
    }
    menu->clear();
}

QAction* MainFrame_t::AddRuntimeItem(QMenu* menu, std::uint32_t id, const QString& text, std::function<void()> run)
{
    QAction* a = menu->addAction(text);
    a->setData(id);
    a->setCheckable(true);
    a->setStatusTip(MenuHelp(id));
    runtimeItems_[id] = std::move(run);
    actions_[id] = a;
    connect(a, &QAction::triggered, this, [this, id] { Command(id); });
    connect(a, &QAction::hovered, this, [this, id] { SetPaneText(0, MenuHelp(id)); });
    return a;
}

QString MainFrame_t::MenuHelp(std::uint32_t id) const
{
    if (productIds_.Contains(id)) return FrameText(9056);
    if (zoomIds_.Contains(id)) return FrameText(9057);
    if (detailIds_.Contains(id)) return FrameText(9293);
    if (id == 0) return {};
    try {
        const auto text = win::GetResourceModule().GetFile().FindString(id);
        return text ? QString::fromStdString(std::string(*text)).section('\n', 0, 0) : QString();
    } catch (const std::exception&) {
        return {};  // no resource file
    }
}

std::vector<MainFrame_t::ProductMenuItem_t> MainFrame_t::ProductMenuItems(const std::vector<std::pair<std::uint32_t, std::string>>& products)
{
    // Ids from 57343 down in the directory's order; sorted by the bytes of the texts, a shorter
    // text first when it begins the other, equal texts in the directory's order. "&" is doubled
    // so that the menu shows it.
    std::vector<ProductMenuItem_t> items;
    std::uint32_t id = kFrameFirstRuntimeId;
    for (const auto& [code, name] : products) {
        ProductMenuItem_t item{{}, id--, code};
        for (char c : name) item.text += c == '&' ? std::string("&&") : std::string(1, c);
        const auto at = std::upper_bound(items.begin(), items.end(), item,
                                         [](const ProductMenuItem_t& a, const ProductMenuItem_t& b) { return a.text < b.text; });
        items.insert(at, item);
    }
    return items;
}

void MainFrame_t::BuildProductMenu()
{
    glo::Assert(productMenu_ != nullptr, __FILE__, __LINE__);
    ClearRuntimeMenu(productMenu_, productIds_);
    productOfCommand_.clear();
    // The built-in product has no maps of its own to show.
    std::vector<std::pair<std::uint32_t, std::string>> products;
    for (const auto& [code, product] : tdb::ProductDir_t::Instance())
        if (code != tdb::ProductDir_t::kBuiltInCode) products.emplace_back(code, product.GetName());
    productIds_ = {kFrameFirstRuntimeId - static_cast<std::uint32_t>(products.size()), kFrameFirstRuntimeId};
    for (const ProductMenuItem_t& item : ProductMenuItems(products)) {
        AddRuntimeItem(productMenu_, item.id, QString::fromStdString(item.text), [this, code = item.code] { SwitchProduct(code); });
        productOfCommand_[item.id] = item.code;
    }
}

void MainFrame_t::SelectProduct(std::uint32_t code)
{
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code);
    // Guidance ends when the user changes the product (its route lies on the other's roads).
    const std::uint32_t previous = mapView_->GetProductCode();
    mapView_->SelectProduct(product);
    if (previous != 0 && previous != code)
        if (Navigator_t* navigator = Navigator_t::Find()) navigator->StopNavigation();
    MapSettings().mruProduct.Set(code);
    if (productBox_) {
        const QSignalBlocker quiet(productBox_);
        for (int i = 0; i < productBox_->count(); ++i)
            if (productBox_->itemData(i).toUInt() == code) productBox_->setCurrentIndex(i);
    }
    UpdateRuntimeChecks();
    SetPaneText(2, FrameText(8924, {product.GetName()}));
}

void MainFrame_t::SelectScaleEntry(int zoomLevel)
{
    mapView_->SetZoomLevel(zoomLevel);
    FillScales();
    BuildZoomMenu();
}

void MainFrame_t::ChooseZoomLevel(int zoomLevel)
{
    if (zoomLevel == mapView_->GetZoomLevel()) return;
    // A level the user chooses ends the zoom that guidance keeps.
    MapWindow_t& map = mapView_->GetMapWindow();
    if (map.IsAutoZoomActive()) map.SetFollowFlags({false, false});
    ShowZoomLevel(zoomLevel);
}

void MainFrame_t::ShowZoomLevel(int zoomLevel)
{
    mapView_->SetZoomLevel(zoomLevel);
    const QSignalBlocker quiet(scaleBox_);
    scaleBox_->setCurrentIndex(mapView_->ZoomLevelCount() - 1 - mapView_->GetZoomLevel());
    UpdateRuntimeChecks();
}

void MainFrame_t::FillScales()
{
    const int count = mapView_->ZoomLevelCount();
    const QSignalBlocker quiet(scaleBox_);
    scaleBox_->clear();
    // Entries run from the coarsest level down.
    for (int level = count - 1; level >= 0; --level) scaleBox_->addItem(QString::fromStdString(mapView_->ZoomLevelName(level)));
    scaleBox_->setCurrentIndex(count - 1 - mapView_->GetZoomLevel());
    UpdateRuntimeChecks();
}

void MainFrame_t::BuildZoomMenu()
{
    glo::Assert(productIds_.first != kProductMenuPlaceholder, __FILE__, __LINE__);
    ClearRuntimeMenu(zoomMenu_, zoomIds_);
    const auto n = static_cast<std::uint32_t>(mapView_->ZoomLevelCount());
    zoomIds_.last = productIds_.first - 1;
    zoomIds_.first = zoomIds_.last - n + 1;
    // The coarsest level first.
    for (std::uint32_t k = 0; k < n; ++k) {
        const int level = static_cast<int>(n - 1 - k);
        AddRuntimeItem(zoomMenu_, zoomIds_.first + k, QString::fromStdString(mapView_->ZoomLevelName(level)),
                       [this, level] { ChooseZoomLevel(level); });
    }
    // A table of another length moves the range of the detail menu, which lies just below.
    if (detailIds_.first != kDetailMenuPlaceholder && detailIds_.last != zoomIds_.first - 1) BuildDetailMenu();
    UpdateRuntimeChecks();
}

void MainFrame_t::BuildDetailMenu()
{
    glo::Assert(zoomIds_.first != kZoomMenuPlaceholder, __FILE__, __LINE__);
    ClearRuntimeMenu(detailMenu_, detailIds_);
    const auto& names = map::DisplayModeNames();
    detailIds_.last = zoomIds_.first - 1;
    detailIds_.first = detailIds_.last - static_cast<std::uint32_t>(names.size()) + 1;
    std::uint32_t id = detailIds_.first;
    for (const auto& [detail, name] : names)
        AddRuntimeItem(detailMenu_, id++, QString::fromStdString(name), [this, detail = detail] { SelectDetail(detail); });
    UpdateRuntimeChecks();
}

void MainFrame_t::SelectDetail(int detail)
{
    glo::Assert(detail >= map::kLeastDetail && detail <= map::kMostDetail, __FILE__, __LINE__);
    if (detailBox_) detailBox_->setCurrentIndex(detailBox_->findData(detail));
    if (settings_.detail.Get() == detail) return;
    settings_.detail.Set(detail);
    mapView_->SetDetail(detail);
    UpdateRuntimeChecks();
}

void MainFrame_t::UpdateRuntimeChecks()
{
    const int zoomCount = mapView_ ? mapView_->ZoomLevelCount() : 0;
    for (auto& [id, action] : actions_) {
        if (runtimeItems_.count(id) == 0) continue;
        if (productIds_.Contains(id)) {
            const auto product = productOfCommand_.find(id);
            action->setChecked(product != productOfCommand_.end() && mapView_ && product->second == mapView_->GetProductCode());
        } else if (zoomIds_.Contains(id)) {
            action->setChecked(mapView_ && zoomCount - mapView_->GetZoomLevel() == static_cast<int>(id - zoomIds_.first) + 1);
        } else if (detailIds_.Contains(id)) {
            action->setChecked(static_cast<int>(id - detailIds_.first) == settings_.detail.Get() - map::kLeastDetail);
        }
    }
    // The scale list follows a zoom of the map window (the mouse wheel, its tools) unless it is
    // dropped down.
    if (scaleBox_ && mapView_ && scaleBox_->count() == zoomCount && !scaleBox_->view()->isVisible()) {
        const QSignalBlocker quiet(scaleBox_);
        scaleBox_->setCurrentIndex(zoomCount - 1 - mapView_->GetZoomLevel());
    }
}

std::vector<std::uint32_t> MainFrame_t::DefaultBarOrder()
{
    return {757, 801, 797, 758, 770, 769};
}

void MainFrame_t::RestoreBarLayout()
{
    // The default layout: the bars docked at the top one beside the other, a new row where a
    // bar does not fit into the frame's width; bar 769 hidden.
    int used = 0;
    bool first = true;
    for (std::uint32_t id : DefaultBarOrder()) {
        QToolBar* bar = Bar(id);
        if (!bar) continue;
        removeToolBarBreak(bar);
        const int width = bar->sizeHint().width();
        if (!first && used + width - 2 >= this->width()) {
            addToolBarBreak(Qt::TopToolBarArea);
            used = 0;
        }
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(id != 769);
        used += width;
        first = false;
    }
    // Then what the user left; bars it does not know keep the default.
    const std::string state = settings_.dockState.Get();
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)), 1);
}

void MainFrame_t::RestoreFrameRect(bool allowMaximise)
{
    if (settings_.frameRect.IsSet()) {
        const FrameRect_t r = settings_.frameRect.Get();
        // A rectangle that lies on no screen any more (a monitor removed) is not used.
        const pal::gui::Rect_t screen = pal::gui::GetVirtualScreenRect();
        const QRect wanted(r.left, r.top, r.Width(), r.Height());
        const QRect all(screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top);
        if (r.Width() >= 200 && r.Height() >= 150 && (all.isEmpty() || all.intersects(wanted))) {
            setGeometry(wanted);
        } else {
            SetDefaultFrameRect();
        }
    } else {
        SetDefaultFrameRect();
    }
    if (allowMaximise && settings_.startMaximized.IsSet() && settings_.startMaximized.Get()) setWindowState(windowState() | Qt::WindowMaximized);
}

QRect DefaultFrameRect(const QRect& available)
{
    // Four fifths of the screen's free area each way, in its middle (on a 1600 x 1000 screen
    // 1280 x 800, where the window's own size was 890 x 645), never smaller than 800 x 600
    // unless the screen is.
    if (!available.isValid()) return {};
    const int width = std::min(available.width(), std::max(800, available.width() * 4 / 5));
    const int height = std::min(available.height(), std::max(600, available.height() * 4 / 5));
    return {available.left() + (available.width() - width) / 2, available.top() + (available.height() - height) / 2, width, height};
}

void MainFrame_t::SetDefaultFrameRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect rect = DefaultFrameRect(screen->availableGeometry());
    if (rect.isValid()) setGeometry(rect);
}

void MainFrame_t::StoreLayout()
{
    settings_.startMaximized.Set(isMaximized());
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (g.isValid()) settings_.frameRect.Set(FrameRect_t{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    if (statusRow_->isVisible()) settings_.statusSplitSize.Set(statusSplitter_->sizes().value(0));
    settings_.dockState.Set(saveState(1).toBase64().toStdString());
}

void MainFrame_t::closeEvent(QCloseEvent* event)
{
    // The user data are saved without asking; when that fails the user saves them elsewhere,
    // quits without them or stays. Without anyone to ask (scripted runs without messages, a
    // SIGTERM) they go to a file of their own and Tarvik ends.
    bool saved = false;
    Guarded("save", [this, &saved] {
        const UnsavedCloseQuestions_t questions = DialogUnsavedCloseQuestions(this);
        const bool ask = !pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES") &&
                         !(Application_t::Instance() && Application_t::Instance()->EndingOnRequest());
        saved = SaveForClose(document_, ask ? &questions : nullptr);
    });
    if (!saved) {
        event->ignore();
        return;
    }
    Guarded("layout", [this] { StoreLayout(); });
    closing_ = true;
    StopLink();
    StopSimulator();
    event->accept();
}

void MainFrame_t::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) OnActivate(isActiveWindow());
}

void MainFrame_t::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainFrame_t::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    // Full paths, however long.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    activateWindow();
    ImportFiles(paths);
}

void MainFrame_t::ImportFiles(const std::vector<std::string>& paths)
{
    // Each file says what it brought; what a file imported before holds is not doubled. The map
    // then shows what was added, the tracks and routes among it too.
    std::string report;
    geo::Box_t added;
    bool tracks = false, routes = false;
    // A waypoint, route or track the file holds with other contents than the user's is asked
    // about, as a paste does.
    const MergeQuestions_t questions = PasteMergeQuestions();
    for (const std::string& path : paths) {
        MergeSummary_t summary;
        bool merged = false;
        bool stopped = false;
        Guarded("import", [this, &path, &summary, &merged, &questions, &stopped] {
            try {
                merged = document_.ImportFile(path, &summary, &questions);
            } catch (const RouteAborted_t&) {
                // The user stopped a route calculation of the merge: the document took that
                // file's merge back, and the files after it are not imported either.
                stopped = true;
            }
        });
        if (stopped) break;
        if (!merged) continue;
        if (!report.empty()) report += "\n";
        report += DescribeImport(QFileInfo(QString::fromStdString(path)).fileName().toStdString(), summary);
        added.Extend(summary.added);
        tracks |= summary.tracksAdded + summary.tracksReplaced != 0;
        routes |= summary.routesAdded + summary.routesReplaced != 0;
    }
    if (report.empty()) return;
    using Shown_t = map::Registry_t::DisplayUserData_t;
    map::Registry_t& shown = MapSettings();
    if (tracks && shown.displayTracks.Get() != Shown_t::All) shown.displayTracks.Set(Shown_t::All);
    if (routes && shown.displayRoutes.Get() != Shown_t::All) shown.displayRoutes.Set(Shown_t::All);
    if (!added.IsEmpty() && mapView_) {
        MapWindow_t& map = mapView_->GetMapWindow();
        map.ZoomToBox(added);
        map.Redraw();
    }
    ShowMessage(report, DocumentMessage_t::kInformation);
}

void MainFrame_t::RefreshUserData()
{
    if (formView_) formView_->OnUpdate();
    if (!Document_t::Exists() || !mapView_) return;
    const udb::Database_t& db = Document_t::GetDatabase();
    (void)db;
    mapView_->GetMapWindow().Redraw();
    UpdateSelectionPane();
}

std::string MainFrame_t::DescribeSelectedWaypoint() const
{
    const Selection_t& selection = Selection_t::Instance();
    glo::Assert(selection.WaypointCount() == 1 && selection.Total() == 1, __FILE__, __LINE__);
    glo::Optional_t<geo::Position_t> from;
    const glo::Optional_t<ioa::PvtData_t>& fix = PvtServer_t::Instance().GetLastFix();
    if (fix.IsSet() && fix.Get().HasFix()) from = fix.Get().GetPosition();
    else from = NavPreferences_t::Instance().GetLastPosition();
    if (!from.IsSet() || !Document_t::Exists()) return {};
    // A point of the active route is selected as the user's own are.
    const udb::WaypointId_t& key = *selection.GetWaypoints().begin();
    const udb::Waypoint_t* waypoint = nullptr;
    for (const udb::Database_t* db : {&Document_t::GetDatabase(), &Document_t::GetActiveRouteDatabase()}) {
        const auto found = db->GetWaypoints().find(key);
        if (found != db->GetWaypoints().end()) {
            waypoint = &found->second;
            break;
        }
    }
    if (waypoint == nullptr) return {};
    const geo::Vector_t way(geo::PositionPair_t(from.Get(), waypoint->position));
    const mat::UnitEntry_t& units = mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    return Text(463, {key.name.GetText(), units.FormatWithUnit(way.GetDistance(), true), geo::FormatHeading(way)});
}

void MainFrame_t::UpdateSelectionPane()
{
    const Selection_t& selection = Selection_t::Instance();
    std::string text;
    if (selection.WaypointCount() == 1 && selection.Total() == 1) text = DescribeSelectedWaypoint();
    if (text.empty() && selection.Total() != 0) {
        // Maps count in the total but have no part of their own.
        std::string parts;
        const std::pair<std::size_t, std::uint32_t> counts[] = {
            {selection.WaypointCount(), 9047}, {selection.RouteCount(), 9048}, {selection.TrackCount(), 9049}};
        for (const auto& [count, string] : counts) {
            if (count == 0) continue;
            if (!parts.empty()) parts += Text(9050);
            parts += Text(string, {std::to_string(count)});
        }
        text = Text(9051, {parts});
    }
    if (text.empty()) text = Text(9195);
    SetPaneText(0, QString::fromStdString(text));
}

void MainFrame_t::UpdateStatusRow()
{
    // The info-bar page may have chosen other fields; the status view follows the servers itself.
    if (statusView_ != nullptr) statusView_->ApplyPaneTypes();
}

void MainFrame_t::OnViewChanged()
{
    geo::Position_t centre;
    centre.SetLatitudeDegrees(mapView_->CentreLatitude());
    centre.SetLongitudeDegrees(mapView_->CentreLongitude());
    SetPaneText(1, QString::fromStdString(PositionText(centre)));
    map::ProjectorState_t state;
    state.centre = geo::Position_t();
    state.centre.SetLatitudeDegrees(mapView_->CentreLatitude());
    state.centre.SetLongitudeDegrees(mapView_->CentreLongitude());
    state.scale = mapView_->DegreesPerPixel() * 11930464.711111112;
    map::GetSlaveModeManager().Publish(state);
}

void MainFrame_t::ReceiveSync()
{
    if (!sync_) return;
    map::ProjectorState_t current;
    current.centre.SetLatitudeDegrees(mapView_->CentreLatitude());
    current.centre.SetLongitudeDegrees(mapView_->CentreLongitude());
    current.scale = mapView_->DegreesPerPixel() * 11930464.711111112;
    // While the frame is minimised the views of the other programs are read and left.
    const bool minimised = isMinimized();
    sync_->Receive([&](std::uint32_t code, const std::uint8_t* data, std::size_t size) {
        if (!minimised) map::GetSlaveModeManager().OnCopyData(code, data, size, current);
    });
    if (auto view = map::GetSlaveModeManager().TakePendingView()) {
        // Applying a received view does not send it back.
        map::GetSlaveModeManager().SetApplying(true);
        mapView_->SetFollowVessel(false);
        mapView_->SetCentre(view->centre.GetLatitudeDegrees(), view->centre.GetLongitudeDegrees());
        const double dpp = view->scale / 11930464.711111112;
        ShowZoomLevel(mapView_->LevelNearest(dpp * 111320.0));
        map::GetSlaveModeManager().SetApplying(false);
    }
}

void MainFrame_t::OnColorSchemeChanged(Scheme_t scheme)
{
    // The status view keeps its own light yellow on black; only the row around it changes.
    statusRow_->setStyleSheet(scheme == Scheme_t::Night ? "QWidget#StatusRow { background: #202830; }" : "");
}

void MainFrame_t::OnPvt(const ioa::PvtData_t& fix)
{
    // The vessel updater moves the map's marker; the frame shows the fix's figures, and the
    // distance and bearing to one selected waypoint follow the vessel.
    (void)fix;
    const Selection_t& selection = Selection_t::Instance();
    if (selection.WaypointCount() == 1 && selection.Total() == 1) UpdateSelectionPane();
}

void MainFrame_t::OnConnectionStatus(Status_t status)
{
    const std::string unit = FrameServer_t::Instance().GetUnitName().IsSet() ? "" : "";
    SetPaneText(4, status == kIdentified ? QString::fromStdString(unit.empty() ? Text(8991) : unit) : FrameText(9320));
    if (status == kFailed && Show(Text(532), kMbYesNoQuestion, 0) == kIdYes) ScheduleLinkRestart();
}

std::int32_t MainFrame_t::Show(const std::string& text, std::uint32_t type, std::uint32_t)
{
    if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) {
        std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
        return type == kMbYesNoQuestion ? kIdNo : 1;
    }
    if (type == kMbYesNoQuestion)
        return QMessageBox::question(this, "Tarvik", QString::fromStdString(text)) == QMessageBox::Yes ? kIdYes : kIdNo;
    QMessageBox::warning(this, "Tarvik", QString::fromStdString(text));
    return 1;
}

std::int32_t MainFrame_t::Ask(const std::string& unitTime, const std::string& computerTime)
{
    // The three choices of the clock comparison: the unit's time for the computer, the
    // computer's for the unit, or leave both.
    if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) return kLeaveClocks;
    return TimeCompareQuestion_t(nullptr).Ask(unitTime, computerTime);
}

void MainFrame_t::Report(const err::ErrorInfo_t& info)
{
    ShowMessage(Text(8963, {info.message + (info.extra.empty() ? "" : " (" + info.extra + ")")}), true);
}

void MainFrame_t::SetClockFromFix()
{
    const auto& fix = PvtServer_t::Instance().GetLastFix();
    if (!fix.IsSet() || !fix.Get().HasFix()) return;
    ShowMessage(SetComputerClock(fix.Get().GetTime(), clockSetter_), false);
}

void MainFrame_t::RestartLink()
{
    StopLink();
    if (suspended_ || IsSimulatorRunning() || !settings_.transferInitialized.Get()) return;
    // This thread serves the link's calls: fixes reach the listeners without waiting for turns.
    RequestQuickWakeups();
    auto services = std::make_shared<RxServices_t>();
    // The receive time-out as stored when the link starts (0 would never wait: the default then).
    const std::uint32_t watchdog = NavPreferences_t::Instance().watchdogTimeout.Get();
    services->watchdogTimeout = [watchdog] { return watchdog != 0 ? watchdog : 3000u; };
    services->formatTime = [](glo::Time_t t) { return UserTimeStr_t(t).FormatDateTime(); };
    // The stored almanac as it is when the link starts (read on the link's thread); a newer one
    // of the unit is stored on ours.
    services->loadAlmanac = [stored = NavPreferences_t::Instance().GetAlmanac()] { return stored; };
    {
        std::weak_ptr<bool> living = alive_;
        services->storeAlmanac = [living](const ioa::Almanac_t& almanac) {
            pal::gui::PostToUi([living, almanac] {
                const auto a = living.lock();
                if (!a || !*a) return;
                try {
                    NavPreferences_t::Instance().SetAlmanac(almanac);
                } catch (const glo::Exception_t& e) {
                    std::fprintf(stderr, "Tarvik: the almanac could not be stored: %s\n", e.what());
                }
            });
        };
    }
    // The clock comparison's "use the unit's time": the clock is set here, on the link's
    // thread, and the outcome told on ours.
    {
        std::weak_ptr<bool> living = alive_;
        services->setComputerClock = [this, living](glo::Time_t t) {
            const std::string message = SetComputerClock(t, clockSetter_);
            pal::gui::PostToUi([this, living, message] {
                const auto a = living.lock();
                if (a && *a) ShowMessage(message, false);
            });
        };
    }
    std::weak_ptr<bool> alive = alive_;
    dio::Post_t post = [this, alive](std::shared_ptr<dio::CallRecord_t> call) {
        pal::gui::PostToUi([this, alive, call] {
            const auto a = alive.lock();
            if (!a || !*a) return;
            try {
                callServer_.Serve(call);
            } catch (const std::exception& e) {
                lastFailure_ = e.what();
            }
        });
        return true;
    };
    linkThread_ = std::make_unique<dio::Thread_t>(&RxThreadEntry, post, services, false);
}

void MainFrame_t::StopLink()
{
    if (!linkThread_) return;
    // The thread may wait for a call of ours while it is told to stop: serve while waiting.
    std::atomic<bool> ended{false};
    std::thread stopper([&] { ended = linkThread_->Stop(3000); });
    while (!ended) pal::gui::Application_t::ProcessEvents(5);
    stopper.join();
    linkThread_.reset();
}

void MainFrame_t::StartSimulator()
{
    if (!simulator_) {
        glo::Optional_t<geo::Position_t> start;
        if (mapView_->GetProductCode() != 0) {
            geo::Position_t p;
            p.SetLatitudeDegrees(mapView_->CentreLatitude());
            p.SetLongitudeDegrees(mapView_->CentreLongitude());
            start = p;
        }
        simulator_ = std::make_unique<Simulator_t>(PvtServer_t::Instance(), FrameServer_t::Instance(), start);
        simulator_->scheduleTick = [this](std::uint32_t ms) { simulatorTimer_->start(static_cast<int>(ms)); };
        // The simulated vehicle drives the active route while guidance runs.
        simulator_->navigatorState = [] { return static_cast<int>(Navigator_t::Instance().GetState()); };
        simulator_->activeRoute = &FrameActiveRouteLegs;
    }
    simulator_->Start();
    SetPaneText(4, FrameText(8991));
}

void MainFrame_t::StopSimulator()
{
    if (simulator_ && simulator_->IsRunning()) SetPaneText(4, FrameText(9320));
    if (simulator_) simulator_->Stop();
    if (simulatorTimer_) simulatorTimer_->stop();
}

bool MainFrame_t::IsSimulatorRunning() const
{
    return simulator_ && simulator_->IsRunning();
}

void MainFrame_t::SetAutosavePeriod(int milliseconds)
{
    autosave_->start(milliseconds);
}

void MainFrame_t::OnSuspend()
{
    // Saved before the machine sleeps: a battery that runs out while asleep loses nothing.
    Guarded("save before suspend", [this] { document_.Save(); });
    powerLog_->Event("PBT_APMSUSPEND");
    suspended_ = true;
    StopLink();
    autosave_->stop();
}

void MainFrame_t::OnResume()
{
    // Without the suspend's notice nothing was saved before the machine slept.
    const bool critical = !suspended_;
    suspended_ = false;
    RestartLink();
    autosave_->start(300000);
    powerLog_->Event(critical ? "PBT_APMRESUMECRITICAL" : "PBT_APMRESUMESUSPEND");
    if (critical) Show(Text(446, {"Tarvik"}), kMbExclamation, 0);
}

void MainFrame_t::OnPowerStatus(const PowerStatus_t& status)
{
    powerLog_->StatusChange(status);
    if (status.known) {
        SetPaneText(4, status.onBattery ? FrameText(8967, {std::to_string(static_cast<int>(std::lround(status.percent)))}) : FrameText(8968));
    }
    if (IsBatteryLow(status)) {
        if (!lowBatterySaved_) {
            Guarded("save on low battery", [this] { document_.Save(); });
            powerLog_->Event("PBT_APMBATTERYLOW");
        }
        lowBatterySaved_ = true;
    } else if (!status.onBattery) {
        lowBatterySaved_ = false;
    }
}

} // namespace app
