// APP_Application.cpp - start-up in its steps, each failure reported as the handler ladder says.

#include "APP_Application.h"

#include "APP_Dialogs.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "APP_Preferences.h"
#include "APP_FormView.h"
#include "APP_MainFrame.h"
#include "APP_MapView.h"
#include "APP_SingleInstance.h"

#include "afx/AFX_Resources.h"
#include "app/track/APP_TrackDialog.h"
#include "app/track/APP_VerticalProfileDialog.h"
#include "app/link/APP_PvtServer.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "udb/UDB_Database.h"
#include "geo/GEO_Box.h"
#include "app/link/dlg/APP_GpsSelectDialog.h"
#include "APP_GuidePages.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/link/APP_FrameServer.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_VesselUpdater.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/dlg/DSK_MediaPrompter.h"
#include "err/ERR_FatalDialog.h"
#include "err/dlg/ERR_Startup.h"
#include "upd/UPD_Installer.h"
#include "glo/GLO_Locale.h"
#include "iou/IOU_UsbLink.h"
#include "map/MAP_SlaveModeManager.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_LabelUtils.h"
#include "pal/PAL_Registry.h"
#include "pal/PAL_Termination.h"
#include "pal/gui/PAL_Application.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/dlg/TDB_SplashWindow.h"
#include "udb/UDB_WaypointPreferences.h"
#include "win/WIN_DebugServer.h"
#include "win/WIN_Exception.h"
#include "win/WIN_Folders.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_Resource.h"
#include "xfr/XFR_CommSettings.h"
#include "app/data/APP_WaypointDialog.h"
#include "app/routeedit/APP_RouteDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace app {

namespace {

// How long a start waits for an instance that is ending (writing its data) before it gives up.
constexpr int kEndingInstanceWaitMs = 15000;

Application_t* g_application = nullptr;

bool ApplicationQuiet()
{
    return pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES");
}

void ApplicationMessage(const std::string& text, bool error)
{
    std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
    if (ApplicationQuiet()) return;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning, "Tarvik", QString::fromStdString(text));
    box.exec();
}

// The settings files, before anything reads them. A damaged user file is moved aside (kept,
// the user told once where), and Tarvik starts with default settings. A damaged machine file
// (the installed products) ends the start with what is damaged. False: the start ends.
bool CheckSettingsFiles()
{
    try {
        pal::Registry_t::ForHive(pal::Hive_t::User)->Verify();
        pal::Registry_t::ForHive(pal::Hive_t::Machine)->Verify();
    } catch (const pal::RegistryError_t& e) {
        std::string what = e.what();
        if (what.rfind("registry ", 0) == 0) what = "the settings file " + what.substr(9);
        ApplicationMessage(Text(8949, {"Tarvik", what}), true);
        return false;
    }
    for (const pal::RegSetAside_t& file : pal::Registry_t::TakeSetAsideFiles())
        ApplicationMessage(Text(8948, {file.path, file.reason, file.movedTo, "Tarvik"}), false);
    return true;
}

// Resident memory of this process in kilobytes.
long ApplicationResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Milliseconds since the process started (its start time from /proc).
double ApplicationMillisSinceStart()
{
    std::ifstream in("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) start = std::stoull(field);
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    return (boot.tv_sec + boot.tv_nsec / 1e9 - start / hz) * 1000.0;
}

} // namespace

void CommandLineInfo_t::ParseParam(const std::string& parameter, bool isSwitch)
{
    if (isSwitch) {
        if (::strcasecmp(parameter.c_str(), "Slave") == 0) slave = true;
        else if (::strcasecmp(parameter.c_str(), "Sim") == 0) sim = true;
        else if (::strcasecmp(parameter.c_str(), "UsbUnitId") == 0) unitIdExpected_ = true;
        return;
    }
    if (unitIdExpected_) {
        std::istringstream in(parameter);
        std::uint32_t id = 0;
        char rest = 0;
        if (!parameter.empty() && parameter[0] != '-' && (in >> id) && !(in >> rest)) usbUnitId = id;
        unitIdExpected_ = false;
    }
}

void CommandLineInfo_t::Parse(const std::vector<std::string>& arguments)
{
    for (const std::string& a : arguments) {
        // An absolute path begins like a switch: a file that is there is a file.
        std::error_code ec;
        if (!unitIdExpected_ && std::filesystem::is_regular_file(a, ec)) {
            files.push_back(std::filesystem::absolute(a, ec).lexically_normal().string());
            continue;
        }
        const bool isSwitch = a.size() > 1 && (a[0] == '/' || a[0] == '-');
        std::string name = isSwitch ? a.substr(a[1] == '-' ? 2 : 1) : a;
        ParseParam(name, isSwitch);
    }
}

struct Application_t::Impl_t {
    // Every map image opened from the start to the end asks for its removed medium in this box.
    dsk::MediaPrompter_t mediaPrompter;
    mpl::MediaPrompterScope_t mediaPrompterScope{mediaPrompter};
    std::unique_ptr<pal::gui::Application_t> gui;
    std::unique_ptr<InstanceChecker_t> instance;
    std::unique_ptr<Document_t> document;
    std::unique_ptr<ColorSchemeMonitor_t> colours;
    std::unique_ptr<VesselUpdater_t> vessels;
    std::unique_ptr<MainFrame_t> frame;
    // A logout or kill (SIGTERM, SIGHUP) reaches the event loop here.
    std::unique_ptr<QSocketNotifier> termination;
    // For a script that watches the program (TARVIK_REPORT_START): the navigator's states as
    // they come, and the tracks kept when it ends.
    struct NavStateReport_t : public NavListener_t {
        void OnState(std::int32_t state) override
        {
            std::printf("nav-state %d %.1f\n", static_cast<int>(state), ApplicationMillisSinceStart());
            std::fflush(stdout);
        }
    };
    std::unique_ptr<NavStateReport_t> navReport;
    static void ReportTracks(const udb::Database_t& database, const char* where)
    {
        for (const auto& [key, track] : database.GetTracks()) {
            std::printf("track %s %zu %s\n", where, static_cast<std::size_t>(track.PointCount()), key.Text().c_str());
            for (const udb::Trackpoint_t& p : track.Points())
                std::printf("point %.7f %.7f %d\n", p.position.GetLatitudeDegrees(), p.position.GetLongitudeDegrees(),
                            p.time.IsSet() ? static_cast<int>(p.time.Get().GetSeconds()) : -1);
        }
        std::fflush(stdout);
    }
    bool terminating = false;  // the close of a request is under way
    bool terminated = false;   // closed on a request: the loop is not (or no longer) run
    bool firstMapSeen = false;
    // What waits for the first map (the information pages' windows, the simulator's drive,
    // which reads the product's roads): run once it is drawn, or a few seconds after the start
    // when no map comes.
    std::vector<std::function<void()>> afterFirstMap;
    bool afterFirstMapRan = false;
    void RunAfterFirstMap()
    {
        afterFirstMapRan = true;
        std::vector<std::function<void()>> run = std::move(afterFirstMap);
        afterFirstMap.clear();
        for (const auto& f : run) f();
    }
    // Queued for the first map, or run now when it has come (or its wait ended) already: a
    // start-up dialog answered late finds the list run inside its own loop.
    void WhenFirstMap(std::function<void()> f)
    {
        if (afterFirstMapRan) f();
        else afterFirstMap.push_back(std::move(f));
    }
    // A start-up event with its time, at once, for a script that watches the start.
    static void Report(const char* name)
    {
        if (!qEnvironmentVariableIsSet("TARVIK_REPORT_START")) return;
        std::printf("%s-ms %.1f\n", name, ApplicationMillisSinceStart());
        std::fflush(stdout);
    }
    // Where the start's time went (reported with the first map): each step's end since start.
    std::vector<std::pair<const char*, double>> steps;
    void Step(const char* name)
    {
        if (qEnvironmentVariableIsSet("TARVIK_REPORT_START")) steps.emplace_back(name, ApplicationMillisSinceStart());
    }
};

Application_t::Application_t(int& argc, char** argv) : impl_(new Impl_t)
{
    g_application = this;
    for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
    impl_->Step("process");
    impl_->gui = std::make_unique<pal::gui::Application_t>(argc, argv);
    impl_->Step("toolkit");
}

Application_t::~Application_t()
{
    NavigationEntry_t::Instance() = NavigationEntry_t();  // its entries point into the frame
    if (impl_->navReport) Navigator_t::Instance().RemoveListener(impl_->navReport.get());
    MmpServer_t::Instance().GetMatcher().GetMapCache().SetBaseMap({});  // the frame's map goes
    if (impl_->frame && impl_->frame->GetFormView())
        if (auto* page = dynamic_cast<ActiveRouteDialog_t*>(impl_->frame->GetFormView()->GetSheet().GetAppPage(5))) page->DetachMiniMap();
    impl_->frame.reset();
    impl_->vessels.reset();
    impl_->colours.reset();
    impl_->document.reset();
    impl_->instance.reset();
    pal::gui::SetHandlerFailureHandler({});
    g_application = nullptr;
}

Application_t* Application_t::Instance() noexcept
{
    return g_application;
}

void Application_t::ReportFileError(const std::string& fileName)
{
    ApplicationMessage(Text(8926, {"Tarvik", fileName}), false);
}

bool Application_t::InitInstance()
{
    // 1. The language resource file; without it not one text can be shown but this one.
    try {
        win::GetResourceModule();
    } catch (const std::exception& e) {
        const char* text = "Incorrect or missing language dll file. Please reinstall Tarvik_LANG.dll. ";
        std::fprintf(stderr, "Tarvik: %s(%s)\n", text, e.what());
        if (!ApplicationQuiet()) QMessageBox::critical(nullptr, "Tarvik", text);
        exitCode_ = 1;
        return false;
    }
    afx::InstallToolkit();
    impl_->Step("language-file");
    // The map engine's labels take their type names, shield and exit prefixes and label language
    // from the language file.
    mpl::InstallEngineTextServices();
    // 2. One instance per user: a second start hands over to the first and ends.
    impl_->instance = std::make_unique<InstanceChecker_t>(qEnvironmentVariable("TARVIK_INSTANCE_DIR").toStdString());
    // An instance that holds the lock but does not answer is ending (its window closed, its data
    // being written): this start waits for it and goes on.
    if (impl_->instance->IsOtherInstanceRunning() && !impl_->instance->ActivateOtherInstance() &&
        !impl_->instance->WaitForLock(kEndingInstanceWaitMs)) {
        std::fprintf(stderr, "Tarvik: %s\n", Text(9337, {"Tarvik"}).c_str());
        exitCode_ = 1;
        return false;
    }
    if (impl_->instance->IsOtherInstanceRunning()) {
        std::fprintf(stderr, "Tarvik: %s\n", Text(9336, {"Tarvik"}).c_str());
        exitCode_ = 0;
        return false;
    }
    impl_->Step("single-instance");
    if (!CheckSettingsFiles()) {
        exitCode_ = 1;
        return false;
    }
    // Unexpected errors from here on go to the error report, then to the reporter or the
    // built-in dialog; the crash the last run left is recorded.
    err::StartErrorReporting("Tarvik");
    pal::gui::SetHandlerFailureHandler(&Application_t::ReportFailure);
    // The installer a finished update left behind.
    try {
        upd::DeleteOldInstaller();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarvik: the old installer cannot be removed: %s\n", e.what());
    }
    commandLine_.Parse(arguments_);
    // The ladder of the start-up: every step after the language file.
    std::string failure;
    try {
        return Start();
    } catch (const pal::gui::HandlerFailed_t&) {
        // A handler of a start-up dialog failed: reported there.
        SaveUserData();
    } catch (const tdb::NoProductsInstalled_t&) {
        ApplicationMessage(Text(8923, {"Tarvik"}), true);
        exitCode_ = 1;
        return false;
    } catch (const tdb::ProductDir_t::ProductNotFound_t&) {
        ApplicationMessage(Text(8925, {"Tarvik"}), true);
    } catch (const tdb::ProductDir_t::TdbFileError_t&) {
        ApplicationMessage(Text(8925, {"Tarvik"}), true);
    } catch (const tdb::BadProductInstallation_t&) {
        ApplicationMessage(Text(8925, {"Tarvik"}), true);
    } catch (...) {
        ReportFailure(std::current_exception(), "start-up");
        failure = pal::gui::DescribeFailure(std::current_exception());
    }
    if (!failure.empty()) std::fprintf(stderr, "Tarvik: start-up failed: %s\n", failure.c_str());
    if (impl_->frame) impl_->frame->hide();
    exitCode_ = 1;
    return false;
}

std::uint32_t Application_t::ChooseProduct()
{
    const tdb::ProductDir_t& products = tdb::ProductDir_t::Instance();
    const std::uint32_t wanted = MapSettings().mruProduct.Get();
    if (products.FindProduct(wanted) && wanted != tdb::ProductDir_t::kBuiltInCode) return wanted;
    // Not installed any more: the installed product with the smallest id (the built-in base map
    // does not count).
    for (const auto& [code, product] : products)
        if (code != tdb::ProductDir_t::kBuiltInCode) return code;
    throw tdb::NoProductsInstalled_t(__FILE__, __LINE__);
}

std::optional<int> MonitorOfRect(const FrameRect_t& rect, const std::vector<FrameRect_t>& screens)
{
    std::optional<int> best;
    std::int64_t bestArea = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const FrameRect_t& s = screens[i];
        const std::int64_t w = std::int64_t(std::min(rect.right, s.right)) - std::max(rect.left, s.left);
        const std::int64_t h = std::int64_t(std::min(rect.bottom, s.bottom)) - std::max(rect.top, s.top);
        if (w <= 0 || h <= 0) continue;
        if (w * h > bestArea) {
            bestArea = w * h;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool Application_t::Start()
{
    std::unique_ptr<tdb::SplashWindow_t> splash = OpenSplash();
    const std::uint32_t product = ChooseProductTellingLeftOut(splash);
    impl_->Step("splash-and-products");
    MakeDocumentAndFrame();
    impl_->Step("document-and-frame");
    LoadUserData();
    impl_->Step("user-data");
    MainFrame_t& frame = *impl_->frame;
    map::GetSlaveModeManager().SetEnabled(commandLine_.slave);
    PutProductIntoMap(frame, product, splash);
    impl_->Step("product");
    const bool minimised = LayOutFrame(frame);
    ConnectMap(frame);
    impl_->Step("layout");
    ShowFrame(frame, minimised);
    splash.reset();
    impl_->Step("shown");
    ShowCaution(frame);
    StartLinkOrSimulator(frame);
    impl_->Step("link-or-simulator");
    return true;
}

std::unique_ptr<tdb::SplashWindow_t> Application_t::OpenSplash()
{
    Registry_t& settings = Registry_t::Instance();
    // The labels and popups of the map in the font the user chose, the symbol pictures in the
    // size chosen.
    ApplyStoredMapFont(settings);
    MapSettings();
    InstallLargeImagesSetting();
    // The splash window while the program starts, on the screen of the last main window.
    std::optional<int> monitor;
    if (settings.frameRect.IsSet()) {
        std::vector<FrameRect_t> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect g = screen->geometry();
            screens.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
        }
        monitor = MonitorOfRect(settings.frameRect.Get(), screens);
    }
    std::unique_ptr<tdb::SplashWindow_t> splash;
    try {
        splash = std::make_unique<tdb::SplashWindow_t>(tdb::SplashWindow_t::kSplashBitmap, monitor);
    } catch (const glo::Exception_t& e) {
        std::fprintf(stderr, "Tarvik: no splash window: %s\n", e.what());
    }
    return splash;
}

std::uint32_t Application_t::ChooseProductTellingLeftOut(std::unique_ptr<tdb::SplashWindow_t>& splash)
{
    // The registered products left out of the catalogue, named once in one message (before the
    // notice that none is left, when that is so).
    std::string leftOut;
    for (const tdb::ProductDir_t::LeftOut_t& l : tdb::ProductDir_t::Instance().LeftOut()) {
        if (!leftOut.empty()) leftOut += "\n\n";
        leftOut += l.reason == tdb::ProductDir_t::LeftOut_t::kFileMissing
                       ? Text(62600, {l.productFile})
                       : Text(62601, {l.name, l.productFile, l.keptProductFile});
    }
    if (!leftOut.empty()) {
        if (splash) splash.reset();
        ApplicationMessage(leftOut, false);
    }
    return ChooseProduct();
}

// The document over the data folder, the colour scheme, the frame.
void Application_t::MakeDocumentAndFrame()
{
    Registry_t& settings = Registry_t::Instance();
    const std::string folder = win::GetAppDataFolder("Tarvik");
    udb::WaypointPreferences_t& wpt = udb::WaypointPreferences();
    impl_->document = std::make_unique<Document_t>(folder, udb::Name_t(wpt.name.Get()), wpt.NameLength());
    // The vessel updater turns the position service's fixes into the map's markers and the track log.
    impl_->vessels = std::make_unique<VesselUpdater_t>();
    // The colour scheme starts from the stored last position: a start at night is drawn in the
    // night colours at once, not only after the first minute's evaluation.
    impl_->colours = std::make_unique<ColorSchemeMonitor_t>([&settings] { return settings.colorScheme.Get(); },
                                                            NavPreferences_t::Instance().GetLastPosition(),
                                                            &PvtServer_t::Instance());
    impl_->frame = std::make_unique<MainFrame_t>(*impl_->document, settings, *impl_->colours);
}

void Application_t::LoadUserData()
{
    pal::gui::Application_t::Instance()->SetMainWindow(pal::gui::kNoWindow);
    // From here on a request to end (a logout, kill) ends as File > Exit does: the user data are
    // saved first. The signal only writes to a pipe; the work is done here, in the event loop.
    impl_->termination = std::make_unique<QSocketNotifier>(pal::TerminationRequestFd(), QSocketNotifier::Read);
    QObject::connect(impl_->termination.get(), &QSocketNotifier::activated, [this] { OnTerminationRequest(); });
    // The routes of the user data wait for the first map, which does not show them yet: a long
    // route does not hold it up.
    impl_->document->OnOpenDocumentRoutesLater();
    impl_->frame->GetFormView()->OnUpdate();
    impl_->WhenFirstMap([this] {
        impl_->document->LoadHeldRoutes();
        Impl_t::Report("routes-loaded");
    });
}

// The map product into the map window; a missing medium gives the base map silently.
void Application_t::PutProductIntoMap(MainFrame_t& frame, std::uint32_t product,
                                      std::unique_ptr<tdb::SplashWindow_t>& splash)
{
    try {
        frame.FillProducts(product);
        frame.SelectProduct(product);
    } catch (const dsk::MediaUnavailable_t&) {
        frame.GetMapView()->SelectBaseMap();
    } catch (const glo::LocaleDoesNotExist_t&) {
        splash.reset();
        ApplicationMessage(Text(8941), false);
        frame.GetMapView()->SelectBaseMap();
    }
}

// The scale, the detail, the bars and the frame's place; whether it starts minimised.
bool Application_t::LayOutFrame(MainFrame_t& frame)
{
    // The zoom levels of the distance units; the first view shows about 200 m across 100 pixels
    // (the product may have zoomed the window to its whole extent).
    frame.GetMapView()->LoadZoomUnits(MapSettings().distanceUnitsType.Get());
    frame.SelectScaleEntry(frame.GetMapView()->LevelNearest(MapView_t::kStartMetresPerPixel));
    frame.BuildDetailMenu();
    frame.RestoreBarLayout();
    // Started minimised (-platform option or the desktop's hint) keeps that; otherwise the last
    // maximised state.
    const bool minimised = qEnvironmentVariable("TARVIK_START_MINIMIZED") == "1";
    frame.RestoreFrameRect(!minimised);
    frame.GetMapView()->SetDetail(Registry_t::Instance().detail.Get());
    return minimised;
}

// The main map shows the vessel from now on, starting at the stored last position; the pages,
// dialogs and commands that work on it are connected to it.
void Application_t::ConnectMap(MainFrame_t& frame)
{
    MapWindow_t& map = *frame.GetMapWindow();
    impl_->vessels->simulatorRunning = [f = &frame] { return f->IsSimulatorRunning(); };
    impl_->vessels->AddListener(&map);
    map.SetVesselUpdater(impl_->vessels.get());
    // Every fix is matched to the roads of the window's product; the matched positions move
    // the vessel while "LockOnRoad" is on.
    MmpServer_t& matching = MmpServer_t::Instance();
    matching.GetMatcher().GetMapCache().SetBaseMap([&map]() -> const mpl::Map_t* { return &map.GetBaseMap(); });
    impl_->vessels->ListenToMatching(matching);
    map.CenterOnVessel();
    ShowProductAreaAwayFromVessel(frame, commandLine_.sim);
    // The active route page's small map shows the main map's product, the vessel and the route.
    if (auto* page = dynamic_cast<ActiveRouteDialog_t*>(frame.GetFormView()->GetSheet().GetAppPage(5)))
        page->AttachMiniMap(&map, impl_->vessels.get(), impl_->colours.get());
    // The map's commands reach the receiver, the simulator, the updater and the frame's commands.
    ConnectMapCommandEntries(FrameServer_t::Instance(), [f = &frame] { return f->GetSimulator(); }, impl_->vessels.get(),
                             [f = &frame](std::uint32_t id) { f->Command(id); }, &map);
    NavigationEntry_t::Instance().openPreferences = [f = &frame](std::uint32_t page) { f->OpenPreferences(page); };
    frame.ConnectGuidance();
    if (qEnvironmentVariableIsSet("TARVIK_REPORT_START")) {
        impl_->navReport = std::make_unique<Impl_t::NavStateReport_t>();
        Navigator_t::Instance().AddListener(impl_->navReport.get());
    }
    ConnectWaypointDialogs(&map);
    ConnectTrackDialogs(&map, impl_->vessels.get());
    ConnectRouteDialogs(&map);
    // The route dialog's Profile button: the route's elevation profile from the maps' elevations.
    RouteDialog_t::SetProfileHook([m = &map](const udb::Route_t& route, QWidget*) {
        VerticalProfileDialog_t dialog(m->GetBaseMap(), route, Document_t::GetDatabase(), nullptr);
        dialog.DoModal();
    });
    RouteDialog_t::SetProfileOfferedHook([m = &map](const udb::Route_t& route, const udb::Database_t& database) {
        return m->HasProduct() && RouteHasElevationData(m->GetBaseMap(), route, database);
    });
}

// The frame shown; what waits for the first map is queued.
void Application_t::ShowFrame(MainFrame_t& frame, bool minimised)
{
    Registry_t& settings = Registry_t::Instance();
    const bool debug = settings.showDebug.IsSet() && settings.showDebug.Get();
    if (debug) win::DebugLoggingOn = true;

    impl_->instance->Listen([this] {
        // An instance that is ending (its window closed, on a signal or by the user) brings no
        // window back: the later start waits for it to end and then runs.
        MainFrame_t* f = impl_->frame.get();
        if (!f || impl_->terminating || impl_->terminated || !f->isVisible()) return false;
        if (f->isMinimized()) f->showNormal();
        f->show();
        f->raise();
        f->activateWindow();
        return true;
    });
    // From the moment the program is to end, later starts are no longer answered.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, impl_->instance.get(),
                     [instance = impl_->instance.get()] { instance->StopListening(); });

    frame.firstMapDrawn = [this] { AfterFirstMap(); };
    // The information pages are made once the first map is drawn.
    frame.GetFormView()->deferWindows = true;
    impl_->afterFirstMap.push_back([f = &frame] { f->GetFormView()->EndDeferral(); });
    QTimer::singleShot(3000, &frame, [this] { impl_->RunAfterFirstMap(); });
    if (minimised) frame.showMinimized();
    else frame.show();
    frame.GetMapView()->setFocus();
}

void Application_t::ShowCaution(MainFrame_t& frame)
{
    if (qEnvironmentVariableIsSet("TARVIK_SKIP_CAUTION") || ApplicationQuiet()) return;
    CautionDialog_t caution(&frame);
    caution.Show([this] { return impl_->terminated || impl_->terminating; });
    Impl_t::Report("caution-closed");
}

// A unit named on the command line, then the simulator or the device link; the files named on
// the command line are imported once the loop runs.
void Application_t::StartLinkOrSimulator(MainFrame_t& frame)
{
    Registry_t& settings = Registry_t::Instance();
    // A unit named on the command line is used when it is attached.
    if (commandLine_.usbUnitId.IsSet()) {
        try {
            const auto units = iou::EnumerateUnits();
            if (units.count(commandLine_.usbUnitId.Get())) {
                xfr::CommSettings().SetTransferMethod(xfr::XferMethod_t::kUsb);
                xfr::CommSettings().SetUsbUnitId(commandLine_.usbUnitId.Get());
                settings.transferInitialized.Set(true);
            }
        } catch (const std::exception&) {
        }
    }
    if (commandLine_.sim) {
        // The simulator starts once the first map is drawn: its drive reads the product's
        // roads, which the first map need not wait for. Drawn while the caution was up, it
        // starts now.
        impl_->WhenFirstMap([f = &frame] {
            f->StartSimulator();
            Impl_t::Report("simulator-started");
        });
    } else {
        if (!settings.transferInitialized.Get() && !ApplicationQuiet()) {
            GpsSelectDialog_t dialog(xfr::CommSettings(), false);
            if (dialog.DoModal() == 1) settings.transferInitialized.Set(true);
        }
        frame.RestartLink();
    }
    if (!commandLine_.files.empty())
        QTimer::singleShot(0, &frame, [f = &frame, files = commandLine_.files] { f->ImportFiles(files); });
}

std::optional<geo::Position_t> ProductAreaAwayFromVessel(const geo::Box_t& area, const glo::Optional_t<geo::Position_t>& vessel)
{
    if (area.IsEmpty() || !vessel.IsSet()) return std::nullopt;
    const geo::Position_t& at = vessel.Get();
    if (at.GetLatitude() <= area.North() && at.GetLatitude() >= area.South() && area.ContainsLongitude(at.GetLongitude()))
        return std::nullopt;
    constexpr double kDegreesPerSemicircle = 180.0 / 2147483648.0;
    const double west = area.West() * kDegreesPerSemicircle;
    double east = area.East() * kDegreesPerSemicircle;
    if (east < west) east += 360;  // across the date line
    double middle = (east + west) / 2;
    if (middle > 180) middle -= 360;
    geo::Position_t centre;
    centre.SetLatitudeDegrees((area.North() * kDegreesPerSemicircle + area.South() * kDegreesPerSemicircle) / 2);
    centre.SetLongitudeDegrees(middle);
    return centre;
}

void Application_t::ShowProductAreaAwayFromVessel(MainFrame_t& frame, bool simulating)
{
    // A vessel outside the chosen product's area (a product made for another region, the
    // vessel left where the last one was) would leave the map grey: the product's area is
    // shown instead. The simulator starts in the middle of the view, there; a receiver's
    // vessel is not followed until the user asks (Home).
    MapWindow_t* window = frame.GetMapWindow();
    if (window == nullptr || !window->HasProduct()) return;
    const std::optional<geo::Position_t> centre =
        ProductAreaAwayFromVessel(window->GetProduct().GetBox(), NavPreferences_t::Instance().GetLastPosition());
    if (!centre) return;
    if (!simulating) frame.GetMapView()->SetFollowVessel(false);
    frame.GetMapView()->SetCentre(centre->GetLatitudeDegrees(), centre->GetLongitudeDegrees());
}

void Application_t::AfterFirstMap()
{
    if (impl_->firstMapSeen) return;
    impl_->firstMapSeen = true;
    if (qEnvironmentVariableIsSet("TARVIK_REPORT_START")) {
        impl_->Step("first-map");
        for (const auto& [name, ms] : impl_->steps) std::printf("start-step %s %.1f\n", name, ms);
        std::printf("first-map-ms %.1f\nresident-kb %ld\n", ApplicationMillisSinceStart(), ApplicationResidentKb());
        if (impl_->frame) {
            const MapView_t& view = *impl_->frame->GetMapView();
            std::printf("scale %s\n", view.ZoomLevelName(view.GetZoomLevel()).c_str());
        }
        if (impl_->colours)
            std::printf("colours %s\n", impl_->colours->GetCurrentScheme() == Scheme_t::Night ? "night" : "day");
        std::fflush(stdout);
        if (qEnvironmentVariable("TARVIK_REPORT_START") == "exit")
            QTimer::singleShot(0, [this] {
                if (impl_->frame) impl_->frame->close();
            });
    }
    const QString snapshot = qEnvironmentVariable("TARVIK_SNAPSHOT");
    if (!snapshot.isEmpty()) {
        // A few seconds of the simulator first, so the picture shows the vessel under way.
        QTimer::singleShot(qEnvironmentVariableIntValue("TARVIK_SNAPSHOT_DELAY_MS"), [this, snapshot] {
            if (!impl_->frame) return;
            const QImage image = impl_->frame->grab().toImage();
            if (image.save(snapshot, "PNG")) std::printf("Tarvik: picture of the main window written to %s\n", snapshot.toLocal8Bit().constData());
            else std::fprintf(stderr, "Tarvik: could not write %s\n", snapshot.toLocal8Bit().constData());
            std::fflush(stdout);
            impl_->frame->close();
        });
    }
    impl_->RunAfterFirstMap();
}

bool Application_t::EndingOnRequest() const noexcept
{
    return impl_->terminating;
}

void Application_t::OnTerminationRequest()
{
    const int signal = pal::TakeTerminationRequest();
    MainFrame_t* frame = impl_->frame.get();
    if (signal == 0 || !frame || impl_->terminating || impl_->terminated) return;
    std::fprintf(stderr, "Tarvik: signal %d: saving and ending\n", signal);
    impl_->terminating = true;
    const bool closed = frame->close();
    impl_->terminating = false;
    if (!closed) return;  // the user chose to stay (the save failed and they went back)
    impl_->terminated = true;
    QCoreApplication::quit();
}

void Application_t::ReportFailure(const std::exception_ptr& failure, const std::string& place)
{
    try {
        std::rethrow_exception(failure);
    } catch (const win::RegError_t&) {
        ApplicationMessage(Text(8925, {"Tarvik"}), true);
    } catch (const glo::FileError_t& e) {
        ReportFileError(e.GetPath());
    } catch (const glo::Exception_t& e) {
        err::ErrorInfo_t info = err::MakeErrorInfo(e);
        info.extra += (info.extra.empty() ? "in the " : "; in the ") + place;
        err::FatalDialog_t report;
        report.Report(info);
    } catch (const std::exception& e) {
        err::FatalDialog_t report;
        report.Report(err::MakeErrorInfo(glo::Exception_t(__FILE__, __LINE__, e.what(), "in the " + place)));
    } catch (...) {
        err::FatalDialog_t report;
        report.Report(err::MakeErrorInfo(glo::Exception_t(__FILE__, __LINE__, {}, "in the " + place)));
    }
}

void Application_t::SaveUserData()
{
    if (!impl_->document) return;
    impl_->document->WaitForBackgroundSave();
    if (impl_->document->IsModified()) impl_->document->DoSave();
}

int Application_t::Run()
{
    int code = 0;
    try {
        // Closed on a request while still starting (inside a start-up dialog): nothing to run.
        if (!impl_->terminated) code = impl_->gui->Run();
    } catch (const pal::gui::HandlerFailed_t&) {
        code = 1;  // an event handler failed: reported where the loop called it
    } catch (...) {
        ReportFailure(std::current_exception(), "main loop");
        code = 1;
    }
    // A start from now on waits for this instance to end instead of handing over to it.
    if (impl_->instance) impl_->instance->StopListening();
    // Whatever ended the loop, the user data are written before the program goes.
    SaveUserData();
    if (qEnvironmentVariableIsSet("TARVIK_REPORT_START") && impl_->document) {
        Impl_t::ReportTracks(Document_t::GetDatabase(), "saved");
        Impl_t::ReportTracks(Document_t::GetActiveRouteDatabase(), "log");
    }
    return code;
}

} // namespace app
