// The track player's window over a user database and a position server of its own: the lists,
// a replay at a chosen rate with the fixes in order, pausing, stopping, the refusals, and the
// remembered visibility.

#include "app/link/dlg/APP_TrackPlayerDlg.h"

#include "mat/MAT_UnitConverterTable.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using PlayerWnd_t = app::TrackPlayer_t;
using PlayerStatus_t = app::ConnectionStatus_t;

// Keeps what the position server sends in order of arrival. Statuses are stored as int so that a
// test can compare the whole sequence with a list of enumerators.
struct PlayerListener_t : public app::PvtListener_t {
    void OnPvt(const ioa::PvtData_t& fix) override { fixes.push_back(fix); }
    void OnConnectionStatus(PlayerStatus_t::Status_t status) override { statuses.push_back(status); }
    std::vector<ioa::PvtData_t> fixes;
    std::vector<int> statuses;
};

// The optional seconds count from a fixed base time, so two points given 0 and 20 lie 20 s apart.
// Without them the point has a position but no time.
udb::Trackpoint_t PlayerPoint(double latitude, double longitude, glo::Optional_t<std::int64_t> seconds = {})
{
    geo::Position_t position;
    position.SetLatitudeDegrees(latitude);
    position.SetLongitudeDegrees(longitude);
    glo::Optional_t<glo::Time_t> time;
    if (seconds.IsSet()) time = glo::Time_t::FromSeconds(1700000000 + seconds.Get());
    return udb::Trackpoint_t(position, time);
}

// Everything a player window needs, with a settings store of its own.
struct PlayerRig_t {
    // The members with initialisers in the class, such as the directory name, the servers and the
    // database, already exist when this body runs. What is left is the part that needs the
    // directory on disk: first the store, then the key inside it.
    PlayerRig_t()
    {
        fs::create_directories(dir);
        store = std::make_shared<pal::Registry_t>((dir / "user.db").string());
        key = std::make_unique<win::RegKey_t>(win::RegKey_t(store, "HKEY_CURRENT_USER"), "Software\\Velmor\\Tarvik\\Settings",
                                              win::RegKey_t::KeyCreator_t());
        // Joined before a window is opened, so the status sent by the very first start is recorded
        // too.
        positions.AddListener(&listener);
        // A geodesic from 50 N 6 E at 60 degrees, points 100 m apart (from PROJ's geod on the
        // sphere of 6378137 m), 20 s apart.
        udb::Track_t beta;
        beta.AppendPoint(PlayerPoint(50, 6, 0));
        beta.AppendPoint(PlayerPoint(50.000449151348, 6.001210308215, 20));
        beta.AppendPoint(PlayerPoint(50.000898290106, 6.002420639045, 40));
        database.InsertTrack(udb::TrackId_t("Beta"), beta);
        udb::Track_t alpha;
        alpha.AppendPoint(PlayerPoint(48, 11));
        database.InsertTrack(udb::TrackId_t("Alpha"), alpha);
        // The tracks go in as Beta, Alpha, Gamma, so a list that shows Alpha first was sorted by
        // key and not by insertion. Gamma has no points and serves the case of a start with
        // nothing to play.
        database.InsertTrack(udb::TrackId_t("Gamma"), udb::Track_t());
        // Takes the place of the real message boxes: the text is kept and OK is answered at once,
        // so a refusal does not wait for a user. The handler captures this rig and has to be taken
        // out again before the rig goes.
        previous = pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& request) {
            messages.push_back(request.text);
            return pal::gui::kIdOk;
        });
    }
    // The order matters: the handler that points into this rig goes first, then the listener, then
    // the key before the store it was opened on. The directory is deleted last, when the rig has
    // let go of its database file.
    ~PlayerRig_t()
    {
        pal::gui::SetMessageBoxHandler(previous);
        positions.RemoveListener(&listener);
        key.reset();
        store.reset();
        fs::remove_all(dir);
    }

    // The window gets references to the rig's members and callbacks that capture the rig, so it
    // has to go first. Tests get this by declaring the rig before the player.
    std::unique_ptr<PlayerWnd_t> Open()
    {
        auto player = std::make_unique<PlayerWnd_t>(database, speedUnits, positions, *key);
        // Reads the flag at each call, so a test can start the simulator in the middle of a
        // replay.
        player->simulatorRunning = [this] { return simulator; };
        player->stopLink = [this] { ++linkStops; };
        player->restartLink = [this] { ++linkRestarts; };
        return player;
    }

    // The process id keeps test programs running side by side apart. Two rigs alive at once in one
    // process would share this directory and its user.db, so a test uses one at a time.
    fs::path dir = fs::temp_directory_path() / ("track_player_" + std::to_string(getpid()));
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<win::RegKey_t> key;
    // The queue, the frame server and the position server are each built on the one before. They
    // must stay declared in this order, which also destroys them in reverse.
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    PlayerListener_t listener;
    udb::Database_t database{udb::Name_t("WPT"), 6};
    // Metric units are why a replay at 5 m/s shows as 18 in the speed field.
    const mat::UnitEntry_t& speedUnits = mat::UnitConverterTable_t::Instance().GetSpeedConverter(mat::DistUnitsTypes_t::Metric);
    pal::gui::MessageBoxHandler_t previous;
    std::vector<std::string> messages;
    bool simulator = false;
    int linkStops = 0;
    int linkRestarts = 0;
};

QComboBox* PlayerCombo(PlayerWnd_t& player, std::int32_t id)
{
    return qobject_cast<QComboBox*>(player.GetDlgItem(id)->GetWidget());
}

// Qt emits activated() only when the user picks an entry, not for setCurrentIndex(). The signal is
// therefore emitted by hand after the index is set, as a real choice would do it.
void ChooseRate(PlayerWnd_t& player, int index)
{
    QComboBox* rates = PlayerCombo(player, PlayerWnd_t::kRateList);
    rates->setCurrentIndex(index);
    emit rates->activated(index);
}

// For a name not in the list, findText() gives -1, which clears the selection, and the name is
// then typed into the edit field. That is how "Omega" and "Alpha" with trailing blanks get into
// the box.
void ChooseTrack(PlayerWnd_t& player, const QString& name)
{
    QComboBox* tracks = PlayerCombo(player, PlayerWnd_t::kTrackList);
    tracks->setCurrentIndex(tracks->findText(name));
    if (tracks->currentText() != name) tracks->setEditText(name);
}

void ClickStartStop(PlayerWnd_t& player)
{
    static_cast<pal::gui::Button_t*>(player.GetDlgItem(PlayerWnd_t::kStartStop))->Click();
}

std::string PlayerItemText(PlayerWnd_t& player, std::int32_t id)
{
    return player.GetDlgItem(id)->GetText();
}

// Lets the timer run until the replay ends (or a few seconds pass).
void PlayUntilStopped(PlayerWnd_t& player)
{
    // Running out of the 5 s looks the same to the caller as a replay that ended, so tests check
    // IsPlaying() afterwards.
    QElapsedTimer clock;
    clock.start();
    while (player.IsPlaying() && clock.elapsed() < 5000) pal::gui::Application_t::ProcessEvents(5);
}

// Keeps handling events for the whole time instead of sleeping, so a timer that is due would fire.
// This lets a test show that no tick came.
void PlayFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) pal::gui::Application_t::ProcessEvents(5);
}

// The fix holds its latitude in radians; the tests compare in degrees.
double PlayerLatitude(const ioa::PvtData_t& fix) { return fix.latitude * 180 / M_PI; }

TEST(AppTrackPlayerDlg, FillsFromTheTracksAndPlaysATrackWithSpeedAndBearingInOrder)
{
    PlayerRig_t rig;
    auto player = rig.Open();
    QComboBox* tracks = PlayerCombo(*player, PlayerWnd_t::kTrackList);
    ASSERT_EQ(tracks->count(), 3);
    EXPECT_EQ(tracks->itemText(0), "Alpha");  // key order
    EXPECT_EQ(tracks->itemText(2), "Gamma");
    EXPECT_EQ(tracks->currentIndex(), 0);
    QComboBox* rates = PlayerCombo(*player, PlayerWnd_t::kRateList);
    EXPECT_EQ(rates->count(), 7);
    // Index 2 is the entry for 1000 ms, which the next check confirms as the interval of a new
    // window.
    EXPECT_EQ(rates->currentIndex(), 2);
    EXPECT_EQ(player->GetInterval(), 1000u);
    EXPECT_EQ(PlayerItemText(*player, PlayerWnd_t::kStartStop), "&Start");
    EXPECT_FALSE(player->IsVisible());  // never shown before: stays hidden

    // A track added later shows after a refill.
    rig.database.InsertTrack(udb::TrackId_t("Delta"), udb::Track_t());
    // The list does not have to follow the database by itself: Delta is looked for only after this
    // button has filled it again.
    static_cast<pal::gui::Button_t*>(player->GetDlgItem(PlayerWnd_t::kFillButton))->Click();
    EXPECT_EQ(tracks->count(), 4);

    // The fastest rate, 1 ms between fixes, keeps the replay short. The 20 s between the points
    // still decide the speed, not the rate of play.
    ChooseRate(*player, 6);
    EXPECT_EQ(player->GetInterval(), 1u);
    EXPECT_FALSE(player->IsPlaying());  // a rate change alone starts nothing
    EXPECT_TRUE(rig.listener.statuses.empty());

    ChooseTrack(*player, "Beta");
    ClickStartStop(*player);
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_EQ(rig.linkStops, 1);
    EXPECT_EQ(PlayerItemText(*player, PlayerWnd_t::kStartStop), "&Stop");
    EXPECT_FALSE(player->GetDlgItem(PlayerWnd_t::kTrackList)->IsEnabled());
    // No events were processed since the click, so no timer tick can have sent this fix: it comes
    // from the start itself.
    ASSERT_EQ(rig.listener.fixes.size(), 1u);  // the first fix comes at once
    PlayUntilStopped(*player);
    ASSERT_FALSE(player->IsPlaying());

    // Each fix's speed and bearing are fitted over the points around it: the track goes 100 m
    // every 20 s on one line, so every fix has 5 m/s at the geodesic's azimuth (positions are
    // kept to 1/2^31 of a half turn, a few millimetres).
    struct PlayerExpected_t {
        double latitude, speed, bearing;
    };
    const PlayerExpected_t expected[] = {{50, 5.0, 60.000927}, {50.000449151348, 5.0, 60.000927}, {50.000898290106, 5.0, 60.000927}};
    ASSERT_EQ(rig.listener.fixes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const ioa::PvtData_t& fix = rig.listener.fixes[i];
        // The tolerance is just above one step of the stored position: 180 / 2^31 is about 8.4e-8
        // degrees.
        EXPECT_NEAR(PlayerLatitude(fix), expected[i].latitude, 1e-7) << i;
        EXPECT_NEAR(std::hypot(fix.eastVelocity, fix.northVelocity), expected[i].speed, 1e-3) << i;
        if (expected[i].bearing != 0) {
            // East comes first in atan2 because a bearing counts clockwise from north. At 5 m/s
            // and 60 degrees the parts are about 4.33 east and 2.5 north, and atan2(4.33, 2.5)
            // gives 60 again.
            double bearing = std::atan2(fix.eastVelocity, fix.northVelocity) * 180 / M_PI;
            EXPECT_NEAR(bearing, expected[i].bearing, 0.01) << i;
        }
        EXPECT_EQ(fix.fixType, 3) << i;
        EXPECT_EQ(fix.leapSeconds, 13) << i;
    }
    // A replay looks to listeners like a unit that was connected and then lost, with one status at
    // each end and none between the fixes.
    EXPECT_EQ(rig.listener.statuses, (std::vector<int>{PlayerStatus_t::kIdentified, PlayerStatus_t::kLost}));
    // Running out of points gives the link back just as the stop button does.
    EXPECT_EQ(rig.linkRestarts, 1);
    EXPECT_EQ(PlayerItemText(*player, PlayerWnd_t::kStartStop), "&Start");
    EXPECT_TRUE(player->GetDlgItem(PlayerWnd_t::kTrackList)->IsEnabled());
    // The fields show the last fix: 5 m/s is 18 km/h.
    const auto& speedField = static_cast<app::GpsFieldCtrl_t&>(*player->GetDlgItem(PlayerWnd_t::kSpeed));
    const auto& bearingField = static_cast<app::GpsFieldCtrl_t&>(*player->GetDlgItem(PlayerWnd_t::kBearing));
    // Only the digits are looked for, so the text around them may change without breaking the
    // test.
    EXPECT_NE(speedField.GetValueText().find("18"), std::string::npos) << speedField.GetValueText();
    EXPECT_EQ(bearingField.GetValueText(), "60");
    EXPECT_EQ(speedField.GetLabel(), "Speed");
    EXPECT_EQ(bearingField.GetLabel(), "Bearing");
    // Reaching the end of a track is no reason for a message.
    EXPECT_TRUE(rig.messages.empty());
}

TEST(AppTrackPlayerDlg, PausingResumingAndStoppingByTheButton)
{
    PlayerRig_t rig;
    auto player = rig.Open();
    // The rate at index 0 has interval 0, which means paused. Starting in that state still sends
    // the first fix and counts as playing; only the ticks are missing.
    ChooseTrack(*player, "Beta");
    ChooseRate(*player, 0);
    EXPECT_EQ(player->GetInterval(), 0u);
    ClickStartStop(*player);
    ASSERT_TRUE(player->IsPlaying());
    PlayFor(60);
    EXPECT_EQ(rig.listener.fixes.size(), 1u);  // paused: no ticks
    EXPECT_EQ(PlayerItemText(*player, PlayerWnd_t::kStartStop), "&Stop");

    // Through the list, each index and its interval.
    const std::uint32_t intervals[] = {0, 2000, 1000, 500, 250, 125, 1};
    // Counts down so that the loop ends at index 0, paused again. No events run inside it, so even
    // the 1 ms rate at index 6 sends nothing on the way.
    for (int index = 6; index >= 0; --index) {
        ChooseRate(*player, index);
        EXPECT_EQ(player->GetInterval(), intervals[index]) << index;
    }
    PlayFor(30);
    EXPECT_EQ(rig.listener.fixes.size(), 1u);
    // The replay plays what the track held at the start, even when the track goes meanwhile.
    rig.database.EraseTrack(udb::TrackId_t("Beta"));
    // Filling the list again takes Beta out of it as well, so neither the database nor the box can
    // feed the running replay.
    static_cast<pal::gui::Button_t*>(player->GetDlgItem(PlayerWnd_t::kFillButton))->Click();
    // Resuming goes on where the pause began: two more fixes join the first, three in all, with no
    // second copy of the first point.
    ChooseRate(*player, 6);  // resumed
    PlayUntilStopped(*player);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(rig.listener.fixes.size(), 3u);

    // The button stops a replay at once and the link comes back; the next start replays from
    // the first point.
    {
        udb::Track_t beta;
        beta.AppendPoint(PlayerPoint(50, 6, 0));
        beta.AppendPoint(PlayerPoint(50.000449151348, 6.001210308215, 20));
        rig.database.InsertTrack(udb::TrackId_t("Beta"), beta);
    }
    // Beta was missing when the list was last filled by the test. If the box still lacks it,
    // ChooseTrack() types the name, and the start finds the track in the database by that name.
    ChooseTrack(*player, "Beta");
    // Index 1 waits 2000 ms between fixes, so the clicks below are not mixed with ticks.
    ChooseRate(*player, 1);
    rig.listener.fixes.clear();
    rig.listener.statuses.clear();
    ClickStartStop(*player);
    ASSERT_TRUE(player->IsPlaying());
    ClickStartStop(*player);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(rig.listener.statuses, (std::vector<int>{PlayerStatus_t::kIdentified, PlayerStatus_t::kLost}));
    // One restart from the replay that ran to its end and one from the button.
    EXPECT_EQ(rig.linkRestarts, 2);
    ClickStartStop(*player);
    // The fixes were not cleared between the two starts: the first belongs to the stopped replay,
    // the second to the new one.
    ASSERT_EQ(rig.listener.fixes.size(), 2u);
    // Latitude 50 is the first point. A replay that went on after the stop would send 50.00045
    // here.
    EXPECT_NEAR(PlayerLatitude(rig.listener.fixes[1]), 50, 1e-7);
    EXPECT_NEAR(std::hypot(rig.listener.fixes[1].eastVelocity, rig.listener.fixes[1].northVelocity), 1.0, 1e-6);
    ClickStartStop(*player);
}

TEST(AppTrackPlayerDlg, StartsThatDoNothingOrStopAtOnce)
{
    struct PlayerCase_t {
        const char* what;
        QString track;
        bool simulator, nearPoints;
        std::string message;
        std::vector<int> statuses;
        int linkStops, linkRestarts;
    };
    // The statuses tell the outcomes apart: none for a start that was refused or had nothing to
    // play, one for a replay that goes on, two for one that began and ended within the click.
    const PlayerCase_t cases[] = {
        {"the simulator runs", "Beta", true, false, "TrackPlayer may not be used while the Simulator is running.", {}, 0, 0},
        {"a name not in the table", "Omega", false, false, "That track is not found in the database.", {}, 0, 0},
        {"trailing blanks do not count", "Alpha   ", false, false, "", {PlayerStatus_t::kIdentified}, 1, 0},
        {"a track without points", "Gamma", false, false, "", {}, 0, 0},
        // One point measured against itself is nearer than 2 m: no fix, stopped at once.
        {"only near points", "Alpha", false, true, "", {PlayerStatus_t::kIdentified, PlayerStatus_t::kLost}, 1, 1},
    };
    for (const PlayerCase_t& c : cases) {
        // A new rig for each case starts the counters at zero. The one before has already removed
        // its directory, which has the same name.
        PlayerRig_t rig;
        auto player = rig.Open();
        rig.simulator = c.simulator;
        ChooseTrack(*player, c.track);
        static_cast<pal::gui::Button_t*>(player->GetDlgItem(PlayerWnd_t::kNearPoints))->SetCheck(c.nearPoints ? 1 : 0);
        ClickStartStop(*player);
        EXPECT_EQ(rig.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(rig.listener.statuses, c.statuses) << c.what;
        EXPECT_EQ(rig.linkStops, c.linkStops) << c.what;
        EXPECT_EQ(rig.linkRestarts, c.linkRestarts) << c.what;
        // A lone kIdentified means the replay still runs. With kLost behind it the size is 2, so
        // the case with only near points counts as not playing.
        const bool plays = c.statuses.size() == 1;
        EXPECT_EQ(player->IsPlaying(), plays) << c.what;
        // In the case with only near points the link is stopped and restarted, yet no fix goes
        // out.
        EXPECT_EQ(rig.listener.fixes.size(), plays ? 1u : 0u) << c.what;
        EXPECT_EQ(PlayerItemText(*player, PlayerWnd_t::kStartStop), plays ? "&Stop" : "&Start") << c.what;
        if (plays) ClickStartStop(*player);
    }
}

// The simulator is asked about at each tick and not just at the start. The first fix is already
// out when the flag is set, so the next tick has to notice it.
TEST(AppTrackPlayerDlg, ASimulatorStartedWhilePlayingStopsThePlayerAtTheNextTick)
{
    PlayerRig_t rig;
    auto player = rig.Open();
    ChooseTrack(*player, "Beta");
    ClickStartStop(*player);
    ASSERT_TRUE(player->IsPlaying());
    rig.simulator = true;
    // Shortens the wait from the default 1000 ms, so the tick that finds the simulator comes
    // almost at once.
    ChooseRate(*player, 6);
    PlayUntilStopped(*player);
    EXPECT_FALSE(player->IsPlaying());
    // Still one fix: the tick checks for the simulator before it sends the next point.
    EXPECT_EQ(rig.listener.fixes.size(), 1u);
    EXPECT_EQ(rig.messages, std::vector<std::string>{"The track player has been stopped by the simulator."});
    EXPECT_EQ(rig.listener.statuses, (std::vector<int>{PlayerStatus_t::kIdentified, PlayerStatus_t::kLost}));
    EXPECT_EQ(rig.linkRestarts, 0);  // the simulator has the link now
}

TEST(AppTrackPlayerDlg, RemembersItsPlaceAndWhetherItWasShown)
{
    PlayerRig_t rig;
    pal::gui::Rect_t moved{};
    {
        auto player = rig.Open();
        player->Show(true);
        // With the variable set, a picture of the window during a replay is saved there. The
        // replay is stopped again, so the rest of the test runs from the same state either way.
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
            ChooseTrack(*player, "Beta");
            ClickStartStop(*player);
            player->Grab().save(QString::fromStdString(std::string(folder) + "/track_player.png"));
            ClickStartStop(*player);
        }
        // Moved off its first place, so that coming back there cannot be mistaken for the default
        // position.
        moved = player->GetWindowRect().Offset(12, 8);
        player->MoveWindow(moved);
    }  // kept when the window goes with the program
    // Opened below the key given to the window, which keeps its values in a subkey of its own.
    win::RegKey_t key(*rig.key, "TrackPlayer", win::RegKey_t::KeyCreator_t());
    const auto visible = key.TryQueryValue("Visible");
    ASSERT_TRUE(visible.has_value());
    // The value is a 32-bit 1, low byte first. The length 4 is needed because the literal holds
    // NUL bytes: without it the string would end after the first one.
    EXPECT_EQ(visible->bytes, std::string("\x01\x00\x00\x00", 4));
    {
        auto player = rig.Open();
        // No Show() was called on this window: it became visible from the stored value alone.
        EXPECT_TRUE(player->IsVisible());
        // Back at its place, give or take the frame's margins (unknown before a window is shown).
        EXPECT_NEAR(player->GetWindowRect().left, moved.left, 4);
        EXPECT_NEAR(player->GetWindowRect().top, moved.top, 4);
        // Hiding is remembered as hidden, while the window destroyed above was still visible and
        // was remembered as shown.
        player->Show(false);  // hidden by the main frame's command
    }
    EXPECT_FALSE(rig.Open()->IsVisible());
}

} // namespace
