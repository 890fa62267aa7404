// APP_PreferencesTest.cpp - the preferences sheet on its own (offscreen, a registry of its own):
// the pages in their order (some only under their condition), the page it starts on and
// remembers, each page writing its settings, the snapshot telling the windows what changed; the
// power log and the battery pictures of the unit's pane.

#include "APP_PreferencePages.h"
#include "APP_Power.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/dlg/APP_BluetoothPwrPage.h"
#include "app/views/APP_VesselUpdater.h"
#include "APP_Preferences.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/voice/APP_Voice.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_Registry.h"
#include "unt/vpm/VPM_WaveFile.h"
#include "vpm/VPM_TestWaves.h"
#include "APP_RoutePreferencesPage.h"
#include "afx/AFX_Resources.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "geo/GEO_Settings.h"
#include "geo/dlg/GEO_PositionPreferencesPage.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_AreaUnits.h"
#include "mat/MAT_DepthUnits.h"
#include "mat/MAT_ElevUnits.h"
#include "mat/MAT_TemperatureUnits.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "support/TestSupport.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_WaypointPreferences.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_TimeSettings.h"
#include "map/draw/MAP_FeatureImages.h"
#include "udb/gui/UDB_WaypointImages.h"
#include "win/WIN_DebugServer.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <filesystem>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include "map/gui/MAP_Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The folder of the program's run: the data folder, the voice files, the spoken prompts.
const support::TempDir_t& PrefsFolder()
{
    static const support::TempDir_t root;
    return root;
}

// Where the program's voice player writes its prompts (a WAV file, rewritten per prompt).
std::string PrefsPrompts()
{
    return PrefsFolder() / "install/prompts.wav";
}

// Before the first test (the registry is the GUI test main's scratch folder): the data folder,
// the map display settings handed to the map windows, and what the process's voice player takes
// when it is first made, whichever test makes it: voice files of 10 ms tones below the
// machine's InstallDir and the prompts' WAV file.
class PrefsTestWorld_t : public testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (PrefsFolder() / "data").c_str(), 1);
        ::setenv("TARVIK_QUIET_MESSAGES", "1", 1);
        app::MapSettings();
        const std::string install = PrefsFolder() / "install";
        vpmtest::WriteToneVoice(install, vpmtest::ToneWave(22050, 20));  // 441 samples, 882 bytes a word
        const win::RegKey_t machine(pal::Registry_t::ForHive(pal::Hive_t::Machine), "HKEY_LOCAL_MACHINE");
        win::RegKey_t(machine, "Software\\Velmor\\Tarvik", win::RegKey_t::KeyCreator_t()).SetString("InstallDir", install);
        ::setenv("VELMOR_VOICE_OUTPUT", ("wav:" + PrefsPrompts()).c_str(), 1);
    }
};
[[maybe_unused]] testing::Environment* const g_prefsWorld = testing::AddGlobalTestEnvironment(new PrefsTestWorld_t);

// What the sheet told the windows, in order.
struct Recorder_t : app::PreferencesTargets_t {
    std::vector<std::string> calls;
    void UpdateFieldLabels() override { calls.push_back("labels"); }
    void SetDetail(std::int32_t) override { calls.push_back("detail"); }
    void UpdateSelectionPane() override { calls.push_back("selection"); }
    void RepaintFrame() override { calls.push_back("repaint"); }
    void ReloadZoomUnits(std::int32_t) override { calls.push_back("zoomunits"); }
    void ReleaseFonts() override { calls.push_back("fonts"); }
    void EvaluateColorScheme() override { calls.push_back("evaluate"); }
    void StartColorSchemeTimer() override { calls.push_back("starttimer"); }
    void StopColorSchemeTimer() override { calls.push_back("stoptimer"); }
    void NotifyColorListeners() override { calls.push_back("notify"); }
    void ApplyVesselSize() override { calls.push_back("vessel"); }
    void RedrawMap() override { calls.push_back("redraw"); }
    void UpdateGridPane() override { calls.push_back("grid"); }
    void UpdateFormView() override { calls.push_back("form"); }
};

std::string Joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& c : calls) text += (text.empty() ? "" : " ") + c;
    return text;
}

std::vector<std::uint32_t> Templates(const app::PreferencesSheet_t& sheet)
{
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < sheet.Pages()->count(); ++i) ids.push_back(sheet.Pages()->widget(i)->property("template").toUInt());
    return ids;
}

class AppPreferencesSheet : public ::testing::Test {
protected:
    void SetUp() override { app::LastPreferencesPage = 0; }
    app::Registry_t& settings = app::Registry_t::Instance();
};

} // namespace

namespace {

// The refusal the sheet printed while fn ran (messages are quiet in these tests).
std::string RefusalDuring(const std::function<void()>& fn)
{
    ::testing::internal::CaptureStderr();
    fn();
    return ::testing::internal::GetCapturedStderr();
}

template <class Widget_t>
Widget_t* Find(const app::PreferencesSheet_t& sheet, const char* name)
{
    auto* widget = sheet.findChild<Widget_t*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
}

} // namespace

// Each value of the snapshot refreshes what shows it, and only that; the snapshot then holds the
// new value, so the same confirmation again refreshes only the form view.
TEST(AppPreferencesSnapshot, EachChangedValueRefreshesWhatShowsIt)
{
    using Snap_t = app::PreferencesSnapshot_t;
    struct Case_t {
        const char* name;
        std::function<void(Snap_t&)> before;  // the snapshot's start, from the defaults
        std::function<void(Snap_t&)> change;
        bool avoidances;
        const char* calls;
    };
    const auto none = [](Snap_t&) {};
    const Case_t cases[] = {
        {"nothing", none, none, false, "form"},
        {"detail", none, [](Snap_t& s) { s.detail = 2; }, false, "detail redraw form"},
        {"distance units", none, [](Snap_t& s) { s.distanceUnits = 2; }, false, "labels selection repaint zoomunits redraw form"},
        {"elevation units", none, [](Snap_t& s) { s.elevationUnitsName = "Feet"; }, false, "labels redraw form"},
        {"depth units", none, [](Snap_t& s) { s.depthUnits = 2; }, false, "labels redraw form"},
        {"area units", none, [](Snap_t& s) { s.areaUnits = 3; }, false, "labels redraw form"},
        {"heading", none, [](Snap_t& s) { s.headingKind = 3; }, false, "selection repaint redraw form"},
        {"variation", none, [](Snap_t& s) { s.userMagVar = -3.5; }, false, "redraw form"},
        {"grid", none, [](Snap_t& s) { s.grid = 7; }, false, "grid repaint form"},
        {"datum", none, [](Snap_t& s) { s.datum = 12; }, false, "grid repaint form"},
        {"services", none, [](Snap_t& s) { s.displayServices = 2; }, false, "redraw form"},
        {"soundings", none, [](Snap_t& s) { s.displaySoundings = true; }, false, "redraw form"},
        {"sectors", none, [](Snap_t& s) { s.displaySectors = true; }, false, "redraw form"},
        {"route avoidances", none, [](Snap_t& s) { s.displayRouteAvoidances = 1; }, false, "redraw form"},
        {"tracks", none, [](Snap_t& s) { s.displayTracks = 2; }, false, "redraw form"},
        {"routes", none, [](Snap_t& s) { s.displayRoutes = 1; }, false, "redraw form"},
        {"map font", none, [](Snap_t& s) { s.mapFont.height = -19; }, false, "fonts redraw form"},
        {"vessel size", none, [](Snap_t& s) { s.vesselSize = 3; }, false, "vessel redraw form"},
        {"info bar field", none, [](Snap_t& s) { s.infoBar[3] = 9; }, false, "labels form"},
        {"avoidances edited", none, none, true, "redraw form"},
        {"automatic to night", [](Snap_t& s) { s.colorScheme = 0; }, [](Snap_t& s) { s.colorScheme = 2; }, false,
         "stoptimer notify redraw form"},
        {"night to automatic", [](Snap_t& s) { s.colorScheme = 2; }, [](Snap_t& s) { s.colorScheme = 0; }, false,
         "evaluate starttimer notify redraw form"},
        {"day to night", [](Snap_t& s) { s.colorScheme = 1; }, [](Snap_t& s) { s.colorScheme = 2; }, false, "notify redraw form"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Snap_t snapshot;
        snapshot.elevationUnitsName = "Metres";
        c.before(snapshot);
        Snap_t now = snapshot;
        c.change(now);
        Recorder_t first;
        app::ApplyPreferenceChanges(snapshot, now, c.avoidances, first);
        EXPECT_EQ(c.calls, Joined(first.calls));
        Recorder_t second;
        app::ApplyPreferenceChanges(snapshot, now, false, second);
        EXPECT_EQ("form", Joined(second.calls));
    }
}

// The pages in their tab order; the route page only with a routable product, the GPS power
// page only once a unit reported its battery, and the pages after a missing one move up.
TEST_F(AppPreferencesSheet, PagesComeInTheirOrderAndTheRoutePageOnlyWithARoutableProduct)
{
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames(queue);
    const std::vector<std::uint32_t> always = {766, 771, 8724, 5382, 8726, 9271, 8729, 6204, 759};
    {
        app::PreferencesSheet_t sheet(settings, {}, nullptr, 0, false, &frames);
        EXPECT_EQ(always, Templates(sheet));
        EXPECT_EQ(-1, sheet.PageIndex(8725));
        EXPECT_EQ(-1, sheet.PageIndex(822));
        EXPECT_FALSE(sheet.findChild<QCheckBox*>("UseAutoroute"));
    }
    // A unit's battery state, then the connection lost: the page stays for the run.
    frames.OnFrame(iol::Frame_t(ioa::kPidBattery));
    frames.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    settings.showDebug.Set(true);
    {
        app::PreferencesSheet_t sheet(settings, {}, nullptr, 0, false, &frames);
        EXPECT_EQ(7, sheet.PageIndex(6204));
        EXPECT_EQ(8, sheet.PageIndex(759));
        EXPECT_EQ(9, sheet.PageIndex(822));
        EXPECT_EQ(10, sheet.PageIndex(768));
    }
    app::PreferencesSheet_t sheet(settings, {}, nullptr, 0, true, &frames);
    settings.showDebug.Set(false);
    std::vector<std::uint32_t> all = always;
    all.insert(all.end(), {8725, 822, 768});
    EXPECT_EQ(all, Templates(sheet));
    EXPECT_EQ(9, sheet.PageIndex(8725));
    EXPECT_EQ(11, sheet.PageIndex(768));
    // With VELMOR_DIALOG_PNG_DIR set, each page is written there for a person to look at.
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        sheet.show();
        for (int i = 0; i < sheet.Pages()->count(); ++i) {
            sheet.Pages()->setCurrentIndex(i);
            pal::gui::Application_t::ProcessEvents(20);
            sheet.grab().save(QString("%1/Tarvik_preferences_%2.png").arg(folder).arg(Templates(sheet)[static_cast<std::size_t>(i)]));
        }
        sheet.hide();
    }
    // The route page: whether routes follow the roads, stored under the routing settings.
    QRadioButton* straight = sheet.findChild<QRadioButton*>("StraightLines");
    ASSERT_TRUE(straight);
    EXPECT_TRUE(sheet.findChild<QRadioButton*>("FollowRoads")->isChecked());
    straight->click();
    ASSERT_TRUE(sheet.Apply());
    EXPECT_FALSE(settings.useAutoroute.Get());
    EXPECT_FALSE(app::Registry_t(settings.root).useAutoroute.Get());  // read back from the registry
    settings.useAutoroute.Set(true);
}

// The debug page is there only while "ShowDebug" is on; switching it off there takes the page
// away from the next sheet, and a sheet without it leaves the setting alone.
TEST_F(AppPreferencesSheet, TheDebugPageComesAndGoesWithShowDebug)
{
    settings.showDebug.Set(false);
    {
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_EQ(-1, sheet.PageIndex(768));
        EXPECT_FALSE(sheet.findChild<QCheckBox*>("ShowDebug"));
        ASSERT_TRUE(sheet.Apply());
        EXPECT_FALSE(settings.showDebug.Get());
    }
    settings.showDebug.Set(true);
    {
        app::PreferencesSheet_t sheet(settings, {});
        const int debug = sheet.PageIndex(768);
        EXPECT_EQ(sheet.Pages()->count() - 1, debug);  // the last tab
        QCheckBox* box = sheet.findChild<QCheckBox*>("ShowDebug");
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isChecked());
        box->click();
        ASSERT_TRUE(sheet.Apply());
        EXPECT_FALSE(app::Registry_t(settings.root).showDebug.Get());  // read back from the registry
    }
    app::PreferencesSheet_t sheet(settings, {});
    EXPECT_EQ(-1, sheet.PageIndex(768));
}

// The numbers of the debug page's rows: what follows the first " : ".
TEST(AppDebugPreferences, RowValuesAreTheNumberAfterTheFirstSeparator)
{
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"Watchdog Timeout : 3000", 3000u}, {"Off-route Threshold : 6 ", 6u}, {"A : B : 7", std::nullopt}, {"X :  12", 12u},
        {"Watchdog Timeout : ", std::nullopt}, {"Watchdog Timeout: 5", std::nullopt}, {"X : 12a", std::nullopt},
        {"X : -1", std::nullopt}, {"X : 4294967295", 4294967295u}, {"X : 4294967296", std::nullopt}};
    for (const auto& [row, value] : cases) EXPECT_EQ(value, app::DebugRowValue(row)) << '"' << row << '"';
}

// The debug page: the raw-fix marker written and the map told, a row edited only by a second
// click on it, a row without a number keeping its value, the first row changing nothing.
TEST_F(AppPreferencesSheet, TheDebugPageWritesTheMarkerAndTheNavigationValues)
{
    settings.showDebug.Set(true);
    app::NavPreferences_t& nav = app::NavPreferences_t::Instance();
    EXPECT_EQ(3000u, nav.watchdogTimeout.Get());
    EXPECT_EQ(6u, nav.offRouteThreshold.Get());
    app::NavPreferences_t::Instance().SetShowPvtVessel(false);
    {
        app::PreferencesSheet_t sheet(settings, {});
        Recorder_t recorder;
        sheet.SetTargets(&recorder);
        auto* pvt = Find<QCheckBox>(sheet, "ShowPvtVessel");
        auto* rows = Find<QListWidget>(sheet, "DebugValues");
        ASSERT_TRUE(pvt && rows);
        ASSERT_EQ(3, rows->count());
        EXPECT_EQ("Watchdog Timeout : 3000", rows->item(1)->text().toStdString());
        EXPECT_EQ("Off-route Threshold : 6", rows->item(2)->text().toStdString());
        sheet.Pages()->setCurrentIndex(sheet.PageIndex(768));
        sheet.show();
        emit rows->itemClicked(rows->item(1));
        EXPECT_FALSE(rows->viewport()->findChild<QLineEdit*>());  // the first click only selects
        emit rows->itemClicked(rows->item(1));
        auto* editor = rows->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        EXPECT_EQ("Watchdog Timeout : 3000", editor->text().toStdString());
        editor->setText("Watchdog Timeout : 4500");
        emit rows->itemDelegate()->commitData(editor);
        emit rows->itemDelegate()->closeEditor(editor);
        EXPECT_EQ("Watchdog Timeout : 4500", rows->item(1)->text().toStdString());
        rows->item(0)->setText("anything");
        rows->item(2)->setText("Off-route Threshold : many");
        pvt->click();
        ASSERT_TRUE(sheet.Apply());
        EXPECT_EQ("vessel redraw form", Joined(recorder.calls));
        EXPECT_EQ("Off-route Threshold : 6", rows->item(2)->text().toStdString());
        sheet.hide();
    }
    EXPECT_TRUE(app::NavPreferences_t::Instance().GetShowPvtVessel());
    app::NavPreferences_t stored(app::Registry_t::Instance().root);
    EXPECT_EQ(4500u, stored.watchdogTimeout.Get());
    EXPECT_EQ(6u, stored.offRouteThreshold.Get());
    app::NavPreferences_t::Instance().SetShowPvtVessel(false);
    nav.watchdogTimeout.Set(3000);
    settings.showDebug.Set(false);
}

// Apply is offered once the user changed something on any page, and again after each write;
// a refused value leaves it offered.
TEST_F(AppPreferencesSheet, ApplyIsOfferedOnceSomethingWasChanged)
{
    struct Case_t {
        const char* name;
        std::function<void(app::PreferencesSheet_t&)> edit;
    };
    const Case_t cases[] = {
        {"list", [](app::PreferencesSheet_t& s) { emit Find<QComboBox>(s, "ColorScheme")->activated(1); }},
        {"edit", [](app::PreferencesSheet_t& s) { emit Find<QLineEdit>(s, "MaxRecent")->textEdited("12"); }},
        {"typed length", [](app::PreferencesSheet_t& s) { Find<QComboBox>(s, "NameLength")->setEditText("9"); }},
        {"check box", [](app::PreferencesSheet_t& s) { Find<QCheckBox>(s, "UseLocalTime")->click(); }},
        {"radio button", [](app::PreferencesSheet_t& s) { Find<QRadioButton>(s, "PreferredSymbol")->click(); }},
        {"slider", [](app::PreferencesSheet_t& s) { Find<QSlider>(s, "PromptDistance")->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"position page", [](app::PreferencesSheet_t& s) {
             QComboBox* grid = s.Pages()->widget(s.PageIndex(5382))->findChild<QComboBox*>();
             ASSERT_TRUE(grid);
             emit grid->activated(grid->currentIndex());
         }},
        {"map font", [](app::PreferencesSheet_t& s) { s.ChooseMapFont(QFont("DejaVu Sans")); }},
    };
    const auto before = win::GetTimeSettings().useLocalTime.Get();
    for (const Case_t& c : cases) {
        app::PreferencesSheet_t sheet(settings, {});
        ASSERT_TRUE(sheet.ApplyButton());
        EXPECT_FALSE(sheet.ApplyButton()->isEnabled()) << c.name;
        c.edit(sheet);
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled()) << c.name;
    }
    win::GetTimeSettings().useLocalTime.Set(before);
    // Written: no longer offered; refused: still offered.
    app::PreferencesSheet_t sheet(settings, {});
    auto* recent = Find<QLineEdit>(sheet, "MaxRecent");
    const std::string stored = recent->text().toStdString();
    recent->setText("99");
    emit recent->textEdited("99");
    RefusalDuring([&] { EXPECT_FALSE(sheet.Apply()); });
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    recent->setText(QString::fromStdString(stored));
    ASSERT_TRUE(sheet.Apply());
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

// The first opening shows the display page; the page shown at closing is shown next time; a
// sheet opened on the info-bar page and closed there leaves the remembered page alone.
// The time page writes the foundation library's time settings, the one owner of "UseLocalTime"
// and "UserUtcOffset" (seconds, 8 bytes): the offset survives the next start, when the settings
// objects are built again over the same key, and an offset an earlier build stored in minutes is
// shown as it was.
TEST_F(AppPreferencesSheet, TheTimePagesOffsetSurvivesTheNextStart)
{
    win::TimeSettings_t& times = win::GetTimeSettings();
    {
        app::PreferencesSheet_t sheet(settings, {});
        Find<QCheckBox>(sheet, "UseLocalTime")->setChecked(false);
        Find<QDoubleSpinBox>(sheet, "UtcOffset")->setValue(5.5);
        ASSERT_TRUE(sheet.Apply());
    }
    EXPECT_FALSE(times.useLocalTime.Get());
    EXPECT_EQ(5.5 * 3600, times.userUtcOffset.Get().GetSeconds());
    // The next start: the app's settings first, then the time settings (either order).
    const app::Registry_t again(win::AppSettingsKey());
    const win::TimeSettings_t next(win::AppSettingsKey());
    EXPECT_FALSE(next.useLocalTime.Get());
    EXPECT_EQ(5.5 * 3600, next.userUtcOffset.Get().GetSeconds());
    ASSERT_TRUE(win::AppSettingsKey().TryQueryValue("UserUtcOffset"));
    EXPECT_EQ(8u, win::AppSettingsKey().TryQueryValue("UserUtcOffset")->bytes.size());
    {
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_DOUBLE_EQ(5.5, Find<QDoubleSpinBox>(sheet, "UtcOffset")->value());
    }
    // An offset of minutes from an earlier build (+2 hours).
    std::uint8_t minutes[4];
    win::RegCodec_t<std::int32_t>::Encode(120, minutes);
    win::AppSettingsKey().SetValue("UserUtcOffset", win::kRegBinary, minutes, 4);
    EXPECT_EQ(7200, win::TimeSettings_t(win::AppSettingsKey()).userUtcOffset.Get().GetSeconds());
    times.useLocalTime.Set(true);
    times.userUtcOffset.Set(glo::TimeSpan_t(0));
}

TEST_F(AppPreferencesSheet, StartsOnThePageShownLastOrTheOneAskedFor)
{
    {
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_EQ(0, sheet.Pages()->currentIndex());
        sheet.Pages()->setCurrentIndex(sheet.PageIndex(8729));
        sheet.reject();
    }
    EXPECT_EQ(6, app::LastPreferencesPage);
    {
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_EQ(6, sheet.Pages()->currentIndex());
    }
    {
        app::PreferencesSheet_t sheet(settings, {}, nullptr, 771);
        EXPECT_EQ(1, sheet.Pages()->currentIndex());
        sheet.reject();
    }
    EXPECT_EQ(6, app::LastPreferencesPage);
    {
        app::PreferencesSheet_t sheet(settings, {}, nullptr, 771);
        sheet.Pages()->setCurrentIndex(sheet.PageIndex(8724));
        sheet.accept();
    }
    EXPECT_EQ(2, app::LastPreferencesPage);
}

// The display page's lists of what the map shows: the stored values selected; nothing written
// until one of them changes, then all of them (a choice made and taken back still writes).
TEST_F(AppPreferencesSheet, TheDisplayPageWritesWhatTheMapShowsOnceAListChanged)
{
    map::Registry_t& display = app::MapSettings();
    display.displaySoundings.Set(true);
    display.displaySectors.Set(false);
    display.displayServices.Set(map::Registry_t::Display_t::Never);
    display.displayTracks.Set(map::Registry_t::DisplayUserData_t::Selected);  // not offered by the list
    app::PreferencesSheet_t sheet(settings, {});
    QComboBox* soundings = sheet.findChild<QComboBox*>("DisplaySoundings");
    QComboBox* services = sheet.findChild<QComboBox*>("DisplayServices");
    QComboBox* tracks = sheet.findChild<QComboBox*>("DisplayTracks");
    QComboBox* sectors = sheet.findChild<QComboBox*>("DisplaySectors");
    ASSERT_TRUE(soundings && services && tracks && sectors);
    EXPECT_EQ(app::Text(9144), soundings->currentText().toStdString());
    EXPECT_EQ(2, services->currentIndex());
    EXPECT_EQ(-1, tracks->currentIndex());
    EXPECT_EQ(3, tracks->count());
    // Untouched: an outside change made meanwhile stays.
    display.displaySectors.Set(true);
    ASSERT_TRUE(sheet.Apply());
    EXPECT_TRUE(display.displaySectors.Get());
    // A choice taken back still marks the page: every list is written, the sectors from the page.
    services->setCurrentIndex(0);
    services->setCurrentIndex(2);
    soundings->setCurrentIndex(1);
    Recorder_t targets;
    sheet.SetTargets(&targets);
    ASSERT_TRUE(sheet.Apply());
    EXPECT_FALSE(display.displaySoundings.Get());
    EXPECT_EQ(map::Registry_t::Display_t::Never, display.displayServices.Get());
    EXPECT_EQ(1, sectors->currentIndex());
    EXPECT_FALSE(display.displaySectors.Get());
    EXPECT_EQ(map::Registry_t::DisplayUserData_t::Selected, display.displayTracks.Get());  // no selection: kept
    EXPECT_EQ("redraw form", Joined(targets.calls));
    display.displaySoundings.Set(true);
    display.displaySectors.Set(true);
    display.displayServices.Set(map::Registry_t::Display_t::Automatic);
    display.displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
}

// Elevation shading is switched on the display page: the list shows the stored setting, and
// what is chosen is written and redraws the map, whose windows follow the setting.
TEST_F(AppPreferencesSheet, TheDisplayPageSwitchesElevationShading)
{
    map::Registry_t& display = app::MapSettings();
    for (const bool shaded : {true, false}) {
        SCOPED_TRACE(shaded ? "from on to off" : "from off to on");
        display.displayDemShading.Set(shaded);
        app::PreferencesSheet_t sheet(settings, {});
        QComboBox* shading = sheet.findChild<QComboBox*>("DisplayDemShading");
        ASSERT_NE(nullptr, shading);
        EXPECT_EQ(app::Text(shaded ? 9144 : 9145), shading->currentText().toStdString());
        shading->setCurrentIndex(shaded ? 1 : 0);
        Recorder_t targets;
        sheet.SetTargets(&targets);
        ASSERT_TRUE(sheet.Apply());
        EXPECT_EQ(!shaded, display.displayDemShading.Get());
        EXPECT_EQ("redraw form", Joined(targets.calls));
        map::Window_t window(false);
        EXPECT_EQ(!shaded, window.DemWanted());
    }
    display.displayDemShading.Set(true);
}

// Large images chosen on the display page: the map's feature pictures and the waypoint symbols
// are made in 24 pixels as the page is applied, the feature pictures' listeners told once; an
// Apply without a change tells nobody.
TEST_F(AppPreferencesSheet, TheDisplayPageRefreshesTheMapPicturesInTheNewSize)
{
    map::Registry_t& display = app::MapSettings();
    display.displayLargeImages.Set(false);
    map::FeatureImages_t& pictures = map::GetFeatureImages();
    pictures.Refresh();
    ASSERT_EQ(1, pictures.GetSize());
    struct Listener_t : map::ImageListener_t {
        int told = 0;
        void ImageListChanged() override { ++told; }
    } listener;
    pictures.AddListener(&listener);
    app::PreferencesSheet_t sheet(settings, {});
    QComboBox* large = sheet.findChild<QComboBox*>("DisplayLargeImages");
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(0, large->currentIndex());
    app::InstallLargeImagesSetting();
    udb::GetWaypointImages().ReloadAndNotify();
    EXPECT_EQ(1, udb::GetWaypointImages().GetSize());
    large->setCurrentIndex(1);
    ASSERT_TRUE(sheet.Apply());
    EXPECT_TRUE(display.displayLargeImages.Get());
    EXPECT_EQ(2, udb::GetWaypointImages().GetSize());  // the waypoint symbols too
    EXPECT_EQ(2, pictures.GetSize());
    ASSERT_NE(nullptr, pictures.Images());
    EXPECT_EQ(24, pictures.Images()->ImageSize());
    EXPECT_EQ(1, listener.told);
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(1, listener.told);
    large->setCurrentIndex(0);
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(1, pictures.GetSize());
    EXPECT_EQ(1, udb::GetWaypointImages().GetSize());
    EXPECT_EQ(2, listener.told);
    pictures.RemoveListener(&listener);
}

// The info-bar lists: data types by item data (0 to 4 while mapping, 0 to 10 while guiding), the
// stored type selected, all four written only after a change on the page, and once.
TEST_F(AppPreferencesSheet, TheInfoBarPageOffersItsTypesAndWritesOnlyAfterAChange)
{
    using Type_t = app::Registry_t::DataType_t;
    settings.mappingData1.Set(Type_t(99));  // no type of the list: shown as the default, kept
    settings.mappingData2.Set(Type_t(4));
    settings.routingData1.Set(Type_t(5));
    settings.routingData2.Set(Type_t(7));
    app::PreferencesSheet_t sheet(settings, {});
    const char* names[4] = {"MappingData1", "MappingData2", "RoutingData1", "RoutingData2"};
    QComboBox* lists[4];
    for (int i = 0; i < 4; ++i) {
        lists[i] = sheet.findChild<QComboBox*>(names[i]);
        ASSERT_TRUE(lists[i]) << names[i];
        const int types = i < 2 ? 5 : 11;
        ASSERT_EQ(types, lists[i]->count());
        for (int t = 0; t < types; ++t) EXPECT_EQ(app::Text(app::InfoBarTypeTextId(t)), lists[i]->itemText(lists[i]->findData(t)).toStdString());
    }
    EXPECT_EQ(2, lists[0]->currentData().toInt());
    EXPECT_EQ(4, lists[1]->currentData().toInt());
    EXPECT_EQ("Time to turn", lists[3]->currentText().toStdString());  // text 434
    EXPECT_EQ(-1, lists[0]->findData(5));                               // never a route value while mapping
    // The item already selected changes nothing.
    lists[1]->setCurrentIndex(lists[1]->currentIndex());
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(Type_t(99), settings.mappingData1.Get());
    // A change writes the four fields.
    lists[2]->setCurrentIndex(lists[2]->findData(10));
    Recorder_t targets;
    sheet.SetTargets(&targets);
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(Type_t(2), settings.mappingData1.Get());
    EXPECT_EQ(Type_t(4), settings.mappingData2.Get());
    EXPECT_EQ(Type_t(10), settings.routingData1.Get());
    EXPECT_EQ(Type_t(7), settings.routingData2.Get());
    EXPECT_EQ("labels form", Joined(targets.calls));
    // A second Apply writes nothing: a value set meanwhile elsewhere stays.
    settings.mappingData1.Set(Type_t(3));
    targets.calls.clear();
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(Type_t(3), settings.mappingData1.Get());
    EXPECT_EQ("labels form", Joined(targets.calls));  // the snapshot compares with the sheet's last look
    settings.mappingData1.Set(Type_t(2));
    settings.mappingData2.Set(Type_t(1));
    settings.routingData1.Set(Type_t(5));
}

// The units page's four unit lists show the unit tables' names with the stored unit selected,
// and write the chosen unit to the map display settings; the map is redrawn and the info bar
// relabelled for a new depth unit, the grid pane left alone.
TEST_F(AppPreferencesSheet, TheUnitsPageWritesElevationDepthAreaAndTemperatureUnits)
{
    map::Registry_t& display = app::MapSettings();
    display.elevationUnits.Set(0);
    display.depthUnits.Set(0);
    display.areaUnits.Set(0);
    display.temperatureUnits.Set(0);
    app::PreferencesSheet_t sheet(settings, {});
    Recorder_t targets;
    sheet.SetTargets(&targets);
    struct List_t {
        const char* name;
        int count;
        std::function<std::string(int)> unitName;
        win::RegValue_t<std::int32_t>* value;
        int choice;
    };
    const List_t lists[] = {
        {"ElevationUnits", 2, [](int u) { return mat::ElevationUnitsName(mat::ElevationUnits_t(u)); }, &display.elevationUnits, 1},
        {"DepthUnits", 3, [](int u) { return mat::DepthUnitsName(mat::DepthUnits_t(u)); }, &display.depthUnits, 2},
        {"AreaUnits", 4, [](int u) { return mat::AreaUnitsName(mat::AreaUnits_t(u)); }, &display.areaUnits, 3},
        {"TemperatureUnits", 2, [](int u) { return mat::TemperatureUnitsName(mat::TemperatureUnits_t(u)); }, &display.temperatureUnits, 1},
    };
    for (const List_t& l : lists) {
        SCOPED_TRACE(l.name);
        QComboBox* list = sheet.findChild<QComboBox*>(l.name);
        ASSERT_TRUE(list);
        ASSERT_EQ(l.count, list->count());
        for (int u = 0; u < l.count; ++u) EXPECT_EQ(l.unitName(u), list->itemText(list->findData(u)).toStdString());
        EXPECT_EQ(0, list->currentData().toInt());
    }
    // The depth alone first.
    QComboBox* depth = sheet.findChild<QComboBox*>("DepthUnits");
    depth->setCurrentIndex(depth->findData(2));
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(2, display.depthUnits.Get());
    EXPECT_EQ("labels redraw form", Joined(targets.calls));
    for (const List_t& l : lists) {
        QComboBox* list = sheet.findChild<QComboBox*>(l.name);
        list->setCurrentIndex(list->findData(l.choice));
    }
    ASSERT_TRUE(sheet.Apply());
    for (const List_t& l : lists) EXPECT_EQ(l.choice, l.value->Get()) << l.name;
    // A new sheet shows what was stored.
    app::PreferencesSheet_t again(settings, {});
    for (const List_t& l : lists) EXPECT_EQ(l.choice, again.findChild<QComboBox*>(l.name)->currentData().toInt()) << l.name;
    for (const List_t& l : lists) l.value->Set(0);
}

// The position page in its tab: it shows the position settings and writes a new grid only on
// Apply; the grid pane and the form view follow, the map does not.
TEST_F(AppPreferencesSheet, ThePositionPageWritesTheGridOnApplyAndTheGridPaneFollows)
{
    geo::Settings_t& position = geo::GetSettings();
    const int grid = position.GetGrid().GetId();
    app::PreferencesSheet_t sheet(settings, {});
    Recorder_t targets;
    sheet.SetTargets(&targets);
    geo::PositionPreferencesPage_t* page = sheet.PositionPage();
    ASSERT_TRUE(page && page->HasWindow());
    EXPECT_EQ(sheet.Pages()->widget(sheet.PageIndex(5382)), page->GetWidget()->parentWidget());
    auto* grids = dynamic_cast<pal::gui::ComboBox_t*>(page->GetDlgItem(geo::PositionPreferencesPage_t::kGridList));
    ASSERT_TRUE(grids);
    ASSERT_GE(grids->GetCurSel(), 0);
    EXPECT_EQ(grid, grids->GetItemData(grids->GetCurSel()));
    // Another grid of the catalogue (neither the user's nor Loran, which open their own dialogs).
    std::int32_t other = -1;
    for (std::int32_t i = 0; i < grids->GetCount() && other < 0; ++i) {
        const std::int64_t id = grids->GetItemData(i);
        if (id != grid && id != geo::kUserGrid && id != geo::kLoranGrid) other = i;
    }
    ASSERT_GE(other, 0);
    const std::int64_t chosen = grids->GetItemData(other);
    grids->SetCurSel(other);
    emit grids->Combo()->activated(other);
    EXPECT_EQ(grid, position.GetGrid().GetId());  // nothing before Apply
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(chosen, position.GetGrid().GetId());
    EXPECT_EQ("grid repaint form", Joined(targets.calls));
    position.SetGrid(grid);
}

// The power log: each event a line in PowerMgmt_Debug.txt after the run's banner, the status
// lines after a status change, the battery reports; appended by the next run, private to the
// user; an unwritable folder is said once and nothing breaks.
TEST(AppPowerLog, RecordsEventsStatusAndBatteryPrivatelyAndAppends)
{
    support::TempDir_t dir;
    const bool logging = win::DebugLoggingOn.load();
    win::DebugLoggingOn = true;
    app::PowerStatus_t onBattery;
    onBattery.known = true;
    onBattery.onBattery = true;
    onBattery.percent = 3;
    onBattery.secondsLeft = 300;
    {
        app::PowerLog_t log(dir.Path());
        log.Event("PBT_APMSUSPEND");
        log.StatusChange(onBattery);
        log.Battery(3457, 1, 0);
        EXPECT_TRUE(log.IsOpen());
        EXPECT_EQ(dir.Path() + "/PowerMgmt_Debug.txt", log.GetPath());
    }
    {
        app::PowerLog_t log(dir.Path());
        log.Event("PBT_APMRESUMESUSPEND");
    }
    struct stat st {};
    ASSERT_EQ(0, ::stat((dir.Path() + "/PowerMgmt_Debug.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::ifstream in(dir.Path() + "/PowerMgmt_Debug.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.size() > 10 && line[8] == ':' ? line.substr(10) : line);
    const std::vector<std::string> expected = {
        "", "PBT_APMSUSPEND", "PBT_APMPOWERSTATUSCHANGE", "  ACLineStatus:        0", "  BatteryFlag:         2",
        "  BatteryLifePercent:  3", "  BatteryLifeTime:     300", "  BatteryFullLifeTime: 4294967295",
        "The battery voltage = 3457 the percent = 1 Flash status = 0", "", "PBT_APMRESUMESUSPEND"};
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (expected[i].empty()) EXPECT_NE(std::string::npos, lines[i].find("New Run")) << lines[i];
        else EXPECT_EQ(expected[i], lines[i]);
    }
    // A folder that cannot take the file: a path below a plain file fails for every user.
    support::WriteFile(dir / "plain", "x");
    testing::internal::CaptureStderr();
    {
        app::PowerLog_t log(dir.Path() + "/plain");
        log.Event("PBT_APMSUSPEND");
        log.StatusChange(onBattery);
        EXPECT_FALSE(log.IsOpen());
        EXPECT_NE(std::string::npos, log.GetError().find(dir.Path() + "/plain/PowerMgmt_Debug.txt")) << log.GetError();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("the power log cannot be written")) << said;
    EXPECT_EQ(said.find("power log"), said.rfind("power log")) << "said once: " << said;
    // A folder without the write right (the owner's right does not bind the superuser).
    if (::geteuid() != 0) {
        support::TempDir_t locked;
        ::chmod(locked.Path().c_str(), 0500);
        testing::internal::CaptureStderr();
        app::PowerLog_t log(locked.Path());
        log.Event("PBT_APMSUSPEND");
        EXPECT_FALSE(log.IsOpen());
        EXPECT_NE(std::string::npos, log.GetError().find("Permission denied")) << log.GetError();
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Permission denied"));
        ::chmod(locked.Path().c_str(), 0700);
    }
    win::DebugLoggingOn = logging;
}

// The status lines in the classic power-status terms.
TEST(AppPowerLog, StatusLinesTellMainsFlagPercentAndTimeLeft)
{
    struct Case_t {
        bool known, onBattery, critical;
        double percent;
        std::int64_t left;
        const char* line;
        const char* flag;
        const char* percentText;
        const char* leftText;
    };
    const Case_t cases[] = {
        {false, false, false, -1, -1, "255", "128", "255", "4294967295"},  // no battery found
        {true, false, false, 100, -1, "1", "1", "100", "4294967295"},      // on mains, full
        {true, true, false, 50, 5400, "0", "0", "50", "5400"},
        {true, true, true, 2, 120, "0", "6", "2", "120"},                 // low and critical
        {true, true, false, -1, -1, "0", "0", "255", "4294967295"},       // percent unknown
    };
    for (const Case_t& c : cases) {
        app::PowerStatus_t s;
        s.known = c.known;
        s.onBattery = c.onBattery;
        s.critical = c.critical;
        s.percent = c.percent;
        s.secondsLeft = c.left;
        const std::string expected = std::string("  ACLineStatus:        ") + c.line + "\n  BatteryFlag:         " + c.flag +
                                     "\n  BatteryLifePercent:  " + c.percentText + "\n  BatteryLifeTime:     " + c.leftText +
                                     "\n  BatteryFullLifeTime: 4294967295\n";
        EXPECT_EQ(expected, app::PowerStatusLines(s));
    }
}

// The battery pictures: each level its own picture, from the language file's bitmaps (the same
// pixels as the PNG files the script made), the drawn ones distinct as well; with
// VELMOR_DIALOG_PNG_DIR set, the eight are written side by side for a person to look at.
TEST(AppBatteryPictures, EachLevelHasAPictureOfItsOwn)
{
    std::vector<QImage> loaded, drawn;
    for (std::uint32_t id = 9321; id <= 9328; ++id) {
        SCOPED_TRACE(id);
        const QImage picture = app::BatteryIcon(id);
        ASSERT_EQ(QSize(16, 16), picture.size());
        EXPECT_EQ(0, qAlpha(picture.pixel(0, 0)));
        // The bitmap as the script wrote it, read by Qt's own PNG reader.
        QImage file(QString("%1/battery_%2.png").arg(TARVIK_BITMAPS_DIR).arg(id));
        ASSERT_FALSE(file.isNull());
        file = file.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = file.pixel(x, y);
                if ((p & 0xFFFFFF) == 0xFF00FF) EXPECT_EQ(0, qAlpha(picture.pixel(x, y)));
                else EXPECT_EQ(p, picture.pixel(x, y)) << x << "," << y;
            }
        for (const QImage& other : loaded) EXPECT_NE(other, picture);
        loaded.push_back(picture);
        const QImage fallback = app::DrawBatteryIcon(id);
        for (const QImage& other : drawn) EXPECT_NE(other, fallback);
        drawn.push_back(fallback);
    }
    // The levels of a report: every percent band and charge state gives its picture.
    struct Level_t { int percent; std::int32_t state; std::uint32_t id; };
    std::set<std::uint32_t> seen;
    for (const Level_t l : {Level_t{100, 0, 9321}, {80, 0, 9322}, {60, 0, 9323}, {40, 0, 9324}, {20, 0, 9325}, {5, 0, 9326},
                            {50, 1, 9326}, {50, 3, 9327}, {100, 2, 9328}}) {
        EXPECT_EQ(l.id, app::BatteryIconId(l.percent, l.state)) << l.percent << " " << l.state;
        seen.insert(l.id);
    }
    EXPECT_EQ(8u, seen.size());
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        QImage strip(8 * 20, 20, QImage::Format_ARGB32);
        strip.fill(Qt::lightGray);
        QPainter painter(&strip);
        for (int i = 0; i < 8; ++i) painter.drawImage(i * 20 + 2, 2, loaded[static_cast<std::size_t>(i)]);
        painter.end();
        strip.save(QString::fromStdString(std::string(folder) + "/Tarvik_battery_pictures.png"));
    }
}


// How a typed name length reads, and the example name the page shows for it.
TEST(AppWaypointPreferences, NameLengthStatusAndTheExampleName)
{
    const std::pair<const char*, int> lengths[] = {{"", 0}, {"a", 0}, {"12a", 0}, {" 6", 0}, {"-4", 0}, {"0", 1},
                                                   {"2", 1}, {"002", 1}, {"3", 2}, {"10", 2}, {"007", 2}, {"99999999999999999999", 2}};
    for (const auto& [text, status] : lengths) EXPECT_EQ(status, app::NameLengthStatus(text)) << '"' << text << '"';
    EXPECT_EQ("ABC001", app::WaypointNameExample("ABC", 6));
    EXPECT_EQ("ABCD001", app::WaypointNameExample("ABC DEFG", 8));  // the first five, the blank dropped
    EXPECT_EQ("001", app::WaypointNameExample("Boat", 3));
    EXPECT_EQ("Boat001", app::WaypointNameExample("Boat", 40));
    // The database names new waypoints in the same form once it is given the new defaults.
    udb::Database_t database(udb::Name_t("WPT"), 10);
    database.SetWaypointNameDefaults(udb::Name_t("Harbour "), 7);
    udb::WaypointId_t key;
    database.MakeUniqueWaypointName(key);
    EXPECT_EQ(app::WaypointNameExample("Harbour", 7), key.name.GetText());
}

// The waypoint page: the stored defaults shown, the example following prefix and length, a
// refused length writing nothing, then everything written on Apply; an untouched page writes
// nothing.
TEST_F(AppPreferencesSheet, TheWaypointPageWritesTheDefaultsOfNewWaypoints)
{
    udb::WaypointPreferences_t& prefs = udb::WaypointPreferences();
    prefs.name.Set("WPT");
    prefs.nameLength.Set(udb::WaypointPreferences_t::NameLength_t(10));
    prefs.display.Set(1);
    prefs.usersOptions.Set(udb::WaypointPreferences_t::kFeatureSymbol);
    prefs.symbol.Set(udb::kDefaultSymbol);
    {
        app::PreferencesSheet_t sheet(settings, {});
        auto* prefix = Find<QLineEdit>(sheet, "Name");
        auto* length = Find<QComboBox>(sheet, "NameLength");
        auto* preview = Find<QLabel>(sheet, "Preview");
        auto* symbol = Find<QComboBox>(sheet, "Symbol");
        auto* display = Find<QComboBox>(sheet, "Display");
        auto* preferred = Find<QRadioButton>(sheet, "PreferredSymbol");
        ASSERT_TRUE(prefix && length && preview && symbol && display && preferred);
        EXPECT_EQ("WPT", prefix->text().toStdString());
        EXPECT_EQ("10", length->currentText().toStdString());
        EXPECT_EQ("WPT001", preview->text().toStdString());
        EXPECT_EQ(1, display->currentData().toInt());
        EXPECT_FALSE(preferred->isChecked());
        ASSERT_GT(symbol->count(), 100);
        EXPECT_EQ(udb::kDefaultSymbol, symbol->currentData().toInt());

        prefix->setText("Anchorage");
        length->setEditText("7");
        EXPECT_TRUE(preview->isEnabled());
        EXPECT_EQ("Anch001", preview->text().toStdString());
        length->setEditText("x");  // the example stays as it was, greyed
        EXPECT_FALSE(preview->isEnabled());
        EXPECT_EQ("Anch001", preview->text().toStdString());
        length->setEditText("12");
        EXPECT_EQ("Anchorage001", preview->text().toStdString());

        const struct {
            const char* length;
            std::uint32_t text;
        } refused[] = {{"2", 9034}, {"x", 9033}, {"", 9033}};
        for (const auto& r : refused) {
            length->setEditText(r.length);
            EXPECT_NE(std::string::npos, RefusalDuring([&] { EXPECT_FALSE(sheet.Apply()); }).find(app::Text(r.text))) << r.length;
            EXPECT_EQ(sheet.PageIndex(8726), sheet.Pages()->currentIndex());
            EXPECT_EQ("WPT", udb::WaypointPreferences_t(win::AppSettingsKey()).name.Get());
        }
        length->setEditText("8");
        display->setCurrentIndex(display->findData(2));
        symbol->setCurrentIndex(symbol->findData(5));
        emit symbol->activated(symbol->currentIndex());
        preferred->click();
        ASSERT_TRUE(sheet.Apply());
    }
    udb::WaypointPreferences_t stored(win::AppSettingsKey());  // read back from the registry
    EXPECT_EQ("Anchorage", stored.name.Get());
    EXPECT_EQ(8u, stored.NameLength());
    EXPECT_EQ(2, stored.display.Get());
    EXPECT_EQ(5, stored.symbol.Get());
    EXPECT_EQ(udb::WaypointPreferences_t::kPreferredSymbol, stored.usersOptions.Get());

    {
        // A length of more digits than any name: kept at a limit an edit box can still take.
        app::PreferencesSheet_t sheet(settings, {});
        Find<QComboBox>(sheet, "NameLength")->setEditText("99999999999");
        ASSERT_TRUE(sheet.Apply());
        EXPECT_EQ(2147483647u, udb::WaypointPreferences_t(win::AppSettingsKey()).NameLength());
    }
    app::PreferencesSheet_t sheet(settings, {});
    prefs.name.Set("Elsewhere");  // changed behind the page's back
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ("Elsewhere", udb::WaypointPreferences_t(win::AppSettingsKey()).name.Get());
    prefs.name.Set("WPT");
    prefs.nameLength.Set(udb::WaypointPreferences_t::NameLength_t(10));
}

// The category page: names shown, an emptied name back to its default, trailing blanks
// dropped, typing cut to what a name can hold; an untouched page writes nothing.
TEST_F(AppPreferencesSheet, TheCategoryPageWritesTheSixteenNames)
{
    auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    names[0]->Set("Fuel");
    {
        app::PreferencesSheet_t sheet(settings, {});
        auto* first = Find<QLineEdit>(sheet, "Category1");
        auto* fifth = Find<QLineEdit>(sheet, "Category5");
        auto* last = Find<QLineEdit>(sheet, "Category16");
        ASSERT_TRUE(first && fifth && last);
        EXPECT_EQ("Fuel", first->text().toStdString());
        EXPECT_EQ(names[15]->GetDefault().Get(), last->text().toStdString());
        fifth->setText("");
        emit fifth->textEdited(fifth->text());
        first->setText("Diesel  ");
        emit first->textEdited(first->text());
        // Sixteen bytes at most: ten two-byte letters become eight.
        const QString wide = QString::fromUtf8("\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84");
        last->setText(wide);
        emit last->textEdited(wide);
        EXPECT_EQ(8, last->text().size());
        ASSERT_TRUE(sheet.Apply());
        EXPECT_EQ(names[4]->GetDefault().Get(), fifth->text().toStdString());
    }
    udb::WaypointPreferences_t stored(win::AppSettingsKey());
    auto& read = udb::WaypointCategoryName(stored).CategoryNames();
    EXPECT_EQ("Diesel", read[0]->Get());
    EXPECT_EQ(read[4]->GetDefault().Get(), read[4]->Get());
    EXPECT_EQ(16u, read[15]->Get().size());

    app::PreferencesSheet_t sheet(settings, {});
    names[1]->Set("Elsewhere");
    ASSERT_TRUE(sheet.Apply());
    udb::WaypointPreferences_t again(win::AppSettingsKey());
    EXPECT_EQ("Elsewhere", udb::WaypointCategoryName(again).CategoryNames()[1]->Get());
    for (auto* name : names) name->Set(name->GetDefault().Get());
}

// The find limits as typed: leading blanks skipped, what follows the digits ignored.
TEST(AppFindPreferences, TypedLimitsReadLikeNumbersInAStream)
{
    const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
        {"12", 12}, {"  7", 7}, {"12a", 12}, {"+5", 5}, {"0", 0}, {"65535", 65535}, {"", std::nullopt}, {"   ", std::nullopt},
        {"a1", std::nullopt}, {"-3", std::nullopt}, {"65536", std::nullopt}, {"99999999999", std::nullopt}, {"+", std::nullopt}};
    for (const auto& [text, value] : cases) EXPECT_EQ(value, fnd::ParseFindLimit(text)) << '"' << text << '"';
}

// The find page: each limit accepted at its bounds and refused beyond them with a message
// naming the range; a change writes all three; an untouched page writes nothing.
TEST_F(AppPreferencesSheet, TheFindPageChecksAndWritesItsLimits)
{
    fnd::Registry_t& find = fnd::Registry_t::Instance();
    find.maxResults.Set(50);
    find.maxRecent.Set(10);
    find.maxAutoComplete.Set(5);
    struct Case_t {
        const char* edit;
        const char* text;
        bool accepted;
        const char* range;
    };
    const Case_t cases[] = {
        {"MaxResults", "2000", true, ""},   {"MaxResults", "2001", false, "1 to 2000"}, {"MaxResults", "0", false, "1 to 2000"},
        {"MaxRecent", "25", true, ""},      {"MaxRecent", "26", false, "1 to 25"},     {"MaxAutoComplete", "50", true, ""},
        {"MaxAutoComplete", "51", false, "1 to 50"}, {"MaxResults", "", false, "1 to 2000"}, {"MaxRecent", "x", false, "1 to 25"},
        {"MaxAutoComplete", "12a", true, ""},
    };
    for (const Case_t& c : cases) {
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_EQ("50", Find<QLineEdit>(sheet, "MaxResults")->text().toStdString());
        auto* edit = Find<QLineEdit>(sheet, c.edit);
        ASSERT_TRUE(edit);
        edit->setText(c.text);
        bool applied = false;
        const std::string refusal = RefusalDuring([&] { applied = sheet.Apply(); });
        EXPECT_EQ(c.accepted, applied) << c.edit << " " << c.text;
        fnd::Registry_t stored(win::AppSettingsKey());
        if (c.accepted) {
            EXPECT_EQ(std::string(c.edit) == "MaxResults" ? 2000 : 50, stored.maxResults.Get());
            EXPECT_EQ(std::string(c.edit) == "MaxRecent" ? 25 : 10, stored.maxRecent.Get());
            EXPECT_EQ(std::string(c.edit) == "MaxAutoComplete" ? (std::string(c.text) == "50" ? 50 : 12) : 5, stored.maxAutoComplete.Get());
        } else {
            EXPECT_NE(std::string::npos, refusal.find(std::string("from ") + c.range)) << refusal;
            EXPECT_EQ(sheet.PageIndex(6204), sheet.Pages()->currentIndex());
            EXPECT_EQ(50, stored.maxResults.Get());
            EXPECT_EQ(10, stored.maxRecent.Get());
        }
        find.maxResults.Set(50);
        find.maxRecent.Set(10);
        find.maxAutoComplete.Set(5);
    }
    // Stored out of range elsewhere: shown as it is, and an untouched page lets the sheet go.
    find.maxResults.Set(0);
    app::PreferencesSheet_t sheet(settings, {});
    EXPECT_EQ("0", Find<QLineEdit>(sheet, "MaxResults")->text().toStdString());
    find.maxRecent.Set(20);
    EXPECT_TRUE(sheet.Apply());
    EXPECT_EQ(20, fnd::Registry_t(win::AppSettingsKey()).maxRecent.Get());
    find.maxResults.Set(50);
    find.maxRecent.Set(10);
}

// The navigation page: defaults shown, a change writes all four values, choosing what is
// already chosen marks nothing, a stored distance beyond the slider is said at once.
TEST_F(AppPreferencesSheet, TheNavigationPageWritesTheVoiceSettings)
{
    app::NavPreferences_t& nav = app::NavPreferences_t::Instance();
    app::VoiceSettings_t& voice = app::VoiceSettings_t::Instance();
    {
        app::PreferencesSheet_t sheet(settings, {});
        auto* distance = Find<QSlider>(sheet, "PromptDistance");
        auto* mode = Find<QComboBox>(sheet, "VoiceMode");
        auto* alert = Find<QComboBox>(sheet, "VoicePromptAlert");
        auto* recalc = Find<QComboBox>(sheet, "OffroadRecalc");
        ASSERT_TRUE(distance && mode && alert && recalc);
        EXPECT_EQ(50, distance->value());
        EXPECT_EQ(2, mode->currentIndex());
        EXPECT_EQ(0, alert->currentIndex());
        EXPECT_EQ(0, recalc->currentIndex());
        EXPECT_EQ(4, recalc->count());
        mode->setCurrentIndex(2);  // as it was
        voice.voiceMode.Set(1);      // behind the page's back
        ASSERT_TRUE(sheet.Apply());
        EXPECT_EQ(1, app::VoiceSettings_t({}, app::Registry_t::Instance().root).voiceMode.Get());
        voice.voiceMode.Set(2);
        // The slider there and back still counts as a change: all four are written.
        distance->setValue(80);
        distance->setValue(50);
        nav.offroadRecalc.Set(app::NavPreferences_t::kRecalcOff);
        ASSERT_TRUE(sheet.Apply());
        EXPECT_EQ(0, app::NavPreferences_t(app::Registry_t::Instance().root).offroadRecalc.Get());
        distance->setValue(90);
        mode->setCurrentIndex(1);
        alert->setCurrentIndex(1);
        recalc->setCurrentIndex(2);
        ASSERT_TRUE(sheet.Apply());
    }
    app::NavPreferences_t stored(app::Registry_t::Instance().root);
    app::VoiceSettings_t storedVoice({}, app::Registry_t::Instance().root);
    EXPECT_EQ(90, stored.promptDistance.Get());
    EXPECT_EQ(1, storedVoice.voiceMode.Get());
    EXPECT_FALSE(storedVoice.voicePromptAlert.Get());
    EXPECT_EQ(2, stored.offroadRecalc.Get());

    nav.promptDistance.Set(150);
    EXPECT_NE(std::string::npos, RefusalDuring([&] { app::PreferencesSheet_t sheet(settings, {}); }).find(app::Text(8937)));
    nav.promptDistance.Set(50);
    voice.voiceMode.Set(2);
    voice.voicePromptAlert.Set(true);
    nav.offroadRecalc.Set(app::NavPreferences_t::kRecalcAtOnce);
}

// "Test voice" speaks through the program's voice player with the page's choices as they stand
// (not yet stored): the tone voice files of the program's run, the prompts added to its WAV
// file, counted in words.
TEST_F(AppPreferencesSheet, TestVoiceSpeaksWithTheChoicesOfThePage)
{
    const auto words = [] {
        EXPECT_TRUE(app::GuidanceVoice().WaitUntilQuiet(5000));
        vpm::WaveFile_t file;
        return file.Open(PrefsPrompts()) ? file.GetSize() / 882 : 0;
    };
    const auto before = words();  // what the run spoke before
    const auto wordsWritten = [&] { return words() - before; };

    app::PreferencesSheet_t sheet(settings, {});
    auto* mode = Find<QComboBox>(sheet, "VoiceMode");
    auto* alert = Find<QComboBox>(sheet, "VoicePromptAlert");
    auto* test = Find<QPushButton>(sheet, "TestVoice");
    ASSERT_TRUE(mode && alert && test);
    EXPECT_EQ(app::Text(10202), test->text().toStdString());
    // Guidance without alert: "in", "three", "hundred", "meters", "turn", "left".
    mode->setCurrentIndex(1);
    alert->setCurrentIndex(1);
    test->click();
    EXPECT_EQ(6u, wordsWritten());
    // No voice, with alert: the tone alone ("cl_fade", "space").
    mode->setCurrentIndex(0);
    alert->setCurrentIndex(0);
    test->click();
    EXPECT_EQ(8u, wordsWritten());
    EXPECT_EQ(2, app::VoiceSettings_t({}, win::AppSettingsKey()).voiceMode.Get()) << "nothing was stored";
}

// Where the voice files are looked for: the machine's InstallDir when it holds a VOICE folder,
// else the first of the other folders that does (the program's own, the data folders); with
// none, the folder the warning names.
TEST(AppVoice, TheVoiceFolderIsTheFirstThatHoldsVoiceFiles)
{
    support::TempDir_t root;
    const std::string install = root / "install", program = root / "bin", user = root / "user", none = root / "none";
    for (const std::string& folder : {program, user}) std::filesystem::create_directories(folder + "/VOICE");
    std::filesystem::create_directories(install);
    struct Case_t {
        std::string installDir;
        std::vector<std::string> others;
        std::string chosen;
    } cases[] = {
        {install, {program, user}, program},  // InstallDir without voice: the program's folder
        {"", {none, user}, user},             // no InstallDir: the first with a VOICE folder
        {program, {user}, program},           // InstallDir with voice comes first
        {install, {none}, install},           // nothing anywhere: InstallDir is named
        {"", {none, user + "x"}, none},       // nothing and no InstallDir: the first looked in
        {"", {}, ""},
    };
    for (const Case_t& c : cases) EXPECT_EQ(c.chosen, app::VoiceInstallFolder(c.installDir, c.others)) << c.installDir;

    support::ScopedEnv_t dirs("XDG_DATA_DIRS", "/opt/share/:relative:/usr/share");
    support::ScopedEnv_t home("XDG_DATA_HOME", root / "data");
    const std::vector<std::string> folders = app::VoiceSearchFolders();
    std::string own = pal::FolderOf(pal::ProgramPath());
    own.pop_back();
    // An installed program's prefix keeps its voice in share/velmor beside the program's bin folder.
    const std::string prefixShare = std::filesystem::path(own + "/../share/velmor").lexically_normal().string();
    const std::vector<std::string> expected{own, prefixShare, (root / "data") + "/velmor", "/opt/share/velmor",
                                            "/usr/share/velmor"};
    EXPECT_EQ(expected, folders);
}

// The GPS power page in its tab: the kept states shown, and on Apply the commands queued for
// the unit, the first option before the second.
TEST_F(AppPreferencesSheet, ThePowerPageSendsTheReceiversOptions)
{
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames(queue);
    frames.OnFrame(iol::Frame_t(ioa::kPidBattery));
    frames.OnFrame(ioa::Power169Packet_t(1).Write());
    app::PreferencesSheet_t sheet(settings, {}, nullptr, 822, false, &frames);
    EXPECT_EQ(sheet.PageIndex(822), sheet.Pages()->currentIndex());
    ASSERT_TRUE(sheet.PowerPage());
    using Page_t = app::BluetoothPwrPreferencesPage_t;
    auto box = [&](std::int32_t id) -> pal::gui::Button_t& { return dynamic_cast<pal::gui::Button_t&>(*sheet.PowerPage()->GetDlgItem(id)); };
    EXPECT_EQ(pal::gui::kBstChecked, box(Page_t::kFirstBox).GetCheck());
    EXPECT_EQ(pal::gui::kBstIndeterminate, box(Page_t::kSecondBox).GetCheck());
    ASSERT_TRUE(sheet.Apply());
    iol::Frame_t frame;
    EXPECT_FALSE(queue.TryPop(frame));  // untouched: nothing sent
    box(Page_t::kSecondBox).Click();
    ASSERT_TRUE(sheet.Apply());
    std::vector<std::uint16_t> sent;
    while (queue.TryPop(frame)) sent.push_back(ioa::CommandPacket_t(frame).value);
    EXPECT_EQ((std::vector<std::uint16_t>{Page_t::kFirstOn, Page_t::kSecondOff}), sent);
}

namespace {

// The route page over settings of its own: what the routing mode and the vehicle enable, what
// it writes, and that it writes nothing untouched.
class AppRoutePreferencesPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        afx::InstallToolkit();  // the driving speeds dialog's template
        store = std::make_shared<pal::Registry_t>(dir.Path() + "/route.db");
        const win::RegKey_t::KeyCreator_t create;
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", create));
    }
    template <class Widget_t>
    Widget_t* In(const QWidget& page, const char* name)
    {
        auto* w = page.findChild<Widget_t*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Picks a vehicle by its type as the user does.
    void PickVehicle(QComboBox& list, std::uint8_t type)
    {
        const int index = list.findData(type);
        ASSERT_GE(index, 0);
        list.setCurrentIndex(index);
        emit list.activated(index);
    }

    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
};

} // namespace

TEST_F(AppRoutePreferencesPage, ModeAndVehicleEnableTheirControls)
{
    app::RoutePreferencesPage_t page(*prefs);
    auto* vehicle = In<QComboBox>(page, "VehicleType");
    ASSERT_TRUE(vehicle);
    ASSERT_EQ(vehicle->count(), 8);
    EXPECT_EQ(vehicle->itemData(0).toInt(), 5);
    EXPECT_EQ(vehicle->itemText(5).toStdString(), "Pedestrian") << "the names from the resource file";
    EXPECT_EQ(In<QRadioButton>(page, "FollowRoads")->text().toStdString(), "Follow roads");
    EXPECT_EQ(vehicle->currentData().toInt(), 0) << "the stored default";
    auto* faster = In<QRadioButton>(page, "Faster");
    auto* road = In<QSlider>(page, "RoadsPref");
    auto* speeds = In<QPushButton>(page, "DrivingSpeeds");
    auto* avoidances = In<QPushButton>(page, "Avoidances");
    auto* tolls = In<QCheckBox>(page, "AvoidTollRoads");
    EXPECT_TRUE(faster->isEnabled() && road->isEnabled() && speeds->isEnabled() && tolls->isEnabled());
    ASSERT_TRUE(app::AvoidanceProducts().empty()) << "this program installs no product that takes avoidances";
    EXPECT_FALSE(avoidances->isEnabled()) << "no product to draw avoidances on";
    EXPECT_EQ(road->minimum(), -3);
    EXPECT_EQ(road->maximum(), 3);

    PickVehicle(*vehicle, app::RoutePreferencesPage_t::kPedestrian);
    EXPECT_FALSE(faster->isEnabled() || road->isEnabled() || speeds->isEnabled());
    EXPECT_TRUE(tolls->isEnabled() && vehicle->isEnabled());
    PickVehicle(*vehicle, 6);
    EXPECT_TRUE(faster->isEnabled() && road->isEnabled() && speeds->isEnabled());

    In<QRadioButton>(page, "StraightLines")->click();
    for (QWidget* w : std::initializer_list<QWidget*>{vehicle, faster, road, speeds, avoidances, tolls}) EXPECT_FALSE(w->isEnabled());
    In<QRadioButton>(page, "FollowRoads")->click();
    EXPECT_TRUE(vehicle->isEnabled() && faster->isEnabled() && tolls->isEnabled());
    EXPECT_FALSE(avoidances->isEnabled()) << "following the roads again enables it only with such a product";
}

TEST_F(AppRoutePreferencesPage, WritesWhatChangedAndNothingUntouched)
{
    {
        app::RoutePreferencesPage_t page(*prefs);
        const auto before = store->ChangeStamp();
        page.Write();
        EXPECT_EQ(store->ChangeStamp(), before) << "nothing written without a change";
        EXPECT_FALSE(page.IsModified());

        In<QCheckBox>(page, "AvoidTollRoads")->click();
        In<QRadioButton>(page, "Shorter")->click();
        In<QSlider>(page, "RoadsPref")->setValue(-2);
        PickVehicle(*In<QComboBox>(page, "VehicleType"), 6);
        EXPECT_TRUE(page.IsModified());
        page.Write();
        EXPECT_FALSE(page.IsModified());
    }
    const win::RegKey_t::KeyCreator_t create;
    const app::RoutePreferences_t again(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", create));
    EXPECT_TRUE(again.avoidTollRoads.Get());
    EXPECT_FALSE(again.avoidUnpavedRoads.Get());
    EXPECT_EQ(again.calcType.Get(), app::RoutePreferences_t::CalcType_t::kShorter);
    EXPECT_EQ(static_cast<int>(again.roadsPref.Get()), -2);
    EXPECT_EQ(again.vehicleType.Get(), 6);
    EXPECT_TRUE(again.useAutoroute.Get());

    // A stored vehicle the list does not offer shows the default type, which the page stores.
    prefs->vehicleType.Set(3);
    app::RoutePreferencesPage_t page(*prefs);
    EXPECT_EQ(In<QComboBox>(page, "VehicleType")->currentData().toInt(), 0);
    EXPECT_TRUE(page.IsModified());
    page.Write();
    EXPECT_EQ(prefs->vehicleType.Get(), 0);
}

// The driving speeds button runs the page's own dialog; speeds changed there are stored with
// the page.
TEST_F(AppRoutePreferencesPage, TheDrivingSpeedsDialogIsStoredWithThePage)
{
    const double before = prefs->GetCustomSpeed(0).Get() + 50;
    prefs->GetCustomSpeed(0).Set(before);
    app::RoutePreferencesPage_t page(*prefs);
    // The sheet offers Apply when a page tells it of a change, also one made in a dialog.
    int told = 0;
    QObject::connect(&page, &app::PreferencePage_t::Modified, [&told] { ++told; });
    // Defaults, then Cancel: nothing changed.
    QTimer::singleShot(0, [&page] {
        app::DrivingSpeedsDialog_t& dialog = page.SpeedsDialog();
        dialog.RestoreDefaults();
        dialog.EndDialog(pal::gui::kIdCancel);
    });
    In<QPushButton>(page, "DrivingSpeeds")->click();
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(told, 0);
    In<QCheckBox>(page, "AvoidTollRoads")->click();
    page.Write();
    EXPECT_DOUBLE_EQ(prefs->GetCustomSpeed(0).Get(), before) << "the cancelled defaults are not stored";

    QTimer::singleShot(0, [&page] {
        app::DrivingSpeedsDialog_t& dialog = page.SpeedsDialog();
        dialog.RestoreDefaults();
        dialog.EndDialog(pal::gui::kIdOk);
    });
    told = 0;
    In<QPushButton>(page, "DrivingSpeeds")->click();
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(told, 1);
    EXPECT_DOUBLE_EQ(prefs->GetCustomSpeed(0).Get(), before) << "nothing stored before the page is";
    page.Write();
    const auto& fallback = prefs->GetCustomSpeed(0).GetDefault();
    ASSERT_TRUE(fallback.IsSet());
    EXPECT_DOUBLE_EQ(prefs->GetCustomSpeed(0).Get(), fallback.Get());
}

// The driving speeds dialog as the user sees it, in kilometres and in miles per hour: stored
// speeds (tenths of a metre per second) shown as whole display units, held to 1..32767; the
// number typed replaces only its own speed (the others are written back exactly as stored); a
// number outside 1..32767 or no number is refused with a message and the dialog stays open.
// The factors are the definitions of the units (1 km/h = 1/3.6 m/s, 1 mph = 0.44704 m/s).
TEST_F(AppRoutePreferencesPage, DrivingSpeedsShowInTheUsersUnitAndStoreOnlyWhatWasTyped)
{
    struct Case_t {
        const char* name;
        mat::DistUnitsTypes_t units;
        double stored[5];
        const char* shown[5];
        const char* typed;  // into the first speed's edit
        double typedStored;
    };
    const Case_t cases[] = {
        {"kilometres per hour", mat::DistUnitsTypes_t::Metric, {277.8, 0, 1e9, -5, 41.6},
         {"100", "1", "32767", "32767", "15"}, "90", 90 / 3.6 * 10},
        {"miles per hour", mat::DistUnitsTypes_t::Statute, {447.04, 0.1, 22.352, 134.112, 268.224},
         {"100", "1", "5", "30", "60"}, "55", 55 * 0.44704 * 10},
    };
    constexpr std::int32_t kEdits[5] = {8817, 8815, 8813, 8811, 8809};
    constexpr std::int32_t kOk = 1;
    std::vector<std::string> boxes;
    const pal::gui::MessageBoxHandler_t before = pal::gui::SetMessageBoxHandler([&](const pal::gui::MessageBoxRequest_t& r) {
        boxes.push_back(r.text);
        return pal::gui::kIdOk;
    });
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < 5; ++i) prefs->GetCustomSpeed(i).Set(c.stored[i]);
        app::DrivingSpeedsDialog_t dialog(*prefs, mat::UnitConverterTable_t::Instance().GetSpeedConverter(c.units));
        const auto edit = [&dialog](std::int32_t id) { return dialog.Item(id); };
        const auto pressOk = [&dialog] {
            auto* ok = qobject_cast<QPushButton*>(dialog.Item(kOk) ? dialog.Item(kOk)->GetWidget() : nullptr);
            ASSERT_TRUE(ok);
            ok->click();
        };
        boxes.clear();
        std::vector<std::string> shown;
        bool stillOpenAfterRefusals = true;
        QTimer::singleShot(0, [&] {
            for (const std::int32_t id : kEdits) shown.push_back(edit(id) ? edit(id)->GetText() : "?");
            for (const char* refused : {"0", "40000", "", "12a"}) {
                edit(kEdits[0])->SetText(refused);
                pressOk();
                stillOpenAfterRefusals = stillOpenAfterRefusals && dialog.GetWidget() && dialog.GetWidget()->isVisible();
            }
            edit(kEdits[0])->SetText(c.typed);
            pressOk();
        });
        EXPECT_EQ(dialog.Run(), pal::gui::kIdOk);
        EXPECT_EQ(shown, std::vector<std::string>(std::begin(c.shown), std::end(c.shown)));
        EXPECT_TRUE(stillOpenAfterRefusals);
        EXPECT_EQ(boxes.size(), 4u) << "one message for each refused entry";
        EXPECT_DOUBLE_EQ(prefs->GetCustomSpeed(0).Get(), c.stored[0]) << "nothing stored before the page is";
        dialog.Store();
        EXPECT_NEAR(prefs->GetCustomSpeed(0).Get(), c.typedStored, 1e-9);
        for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(prefs->GetCustomSpeed(i).Get(), c.stored[i]) << "speed " << i;
    }
    pal::gui::SetMessageBoxHandler(before);
}
