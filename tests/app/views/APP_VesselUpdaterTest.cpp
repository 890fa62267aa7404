// The vessel updater: fixes to markers, the remembered position, the track logs through their
// filters, archiving when the fix or the link is lost. Fixes come from the simulator or are fed
// to the position server as a receiver would deliver them.

#include "app/views/APP_VesselUpdater.h"

#include "app/link/APP_Simulator.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "geo/GEO_Vector.h"
#include "support/SUP_ScratchRegistry.h"
#include "support/TestSupport.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Status_t = app::ConnectionStatus_t;

struct UpdaterCall_t {
    std::string what;  // "vessel", "pvt", "remove", "removepvt"
    glo::Optional_t<geo::Position_t> position;
    glo::Optional_t<double> heading;
};

struct UpdaterRecorder_t : public app::VesselUpdateListener_t {
    void UpdateVessel(const glo::Optional_t<geo::Position_t>& p, const glo::Optional_t<double>& h) override
    {
        calls.push_back({"vessel", p, h});
    }
    void UpdatePvtVessel(const glo::Optional_t<geo::Position_t>& p, const glo::Optional_t<double>& h) override
    {
        calls.push_back({"pvt", p, h});
    }
    void RemoveVessel() override { calls.push_back({"remove", {}, {}}); }
    void RemovePvtVessel() override { calls.push_back({"removepvt", {}, {}}); }
    std::vector<UpdaterCall_t> calls;
};

geo::Position_t UpdaterEast(double metres)
{
    geo::Position_t position;
    position.SetLatitudeDegrees(47.0);
    position.SetLongitudeDegrees(9.5 + metres / (6378137.0 * std::cos(47.0 * M_PI / 180)) * 180 / M_PI);
    return position;
}

// A fix as the receiver sends it: 2-D, moving east at 10 m/s.
ioa::PvtData_t UpdaterFix(const geo::Position_t& at, double timeOfWeek, std::uint32_t type = 2)
{
    ioa::PvtData_t fix;
    fix.fixType = type;
    fix.latitude = at.GetLatitude() * M_PI / 2147483648.0;
    fix.longitude = at.GetLongitude() * M_PI / 2147483648.0;
    fix.eastVelocity = 10.0f;
    fix.timeOfWeek = timeOfWeek;
    fix.weekStartDays = 13000;
    return fix;
}

class AppVesselUpdater : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<app::Document_t>(dir.Path() + "/", "WPT", 10);
        app::Registry_t& settings = app::Registry_t::Instance();
        settings.lockOnRoad.Set(false);
        settings.filterMethod.Set(udb::TrackFilterIntf_t::kEveryPoint);
        app::NavPreferences_t::Instance().SetRecordTrack(true);
        app::NavPreferences_t::Instance().SetShowPvtVessel(false);
        app::NavPreferences_t::Instance().ForgetLastPosition();
    }
    void TearDown() override
    {
        app::Registry_t::Instance().lockOnRoad.Set(true);
        document.reset();
    }
    const udb::TrackTable_t& Log() const { return app::Document_t::GetActiveRouteDatabase().GetTracks(); }
    const udb::TrackTable_t& Saved() const { return app::Document_t::GetDatabase().GetTracks(); }

    support::TempDir_t dir;
    std::unique_ptr<app::Document_t> document;
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
};

// The simulator drives a leg; the log holds exactly what the chosen filter keeps of the fixes
// it sent (the same filter over a plain track is the reference; with no filter: every fix).
TEST_F(AppVesselUpdater, TheLogHoldsTheSimulatedFixesAsTheChosenFilterKeepsThem)
{
    struct Case_t {
        udb::TrackFilterIntf_t::FilterMethod_t method;
        std::function<std::unique_ptr<udb::TrackFilterIntf_t>()> reference;
    };
    const Case_t cases[] = {
        {udb::TrackFilterIntf_t::kEveryPoint, [] { return std::make_unique<udb::NullFilter_t>(); }},
        {udb::TrackFilterIntf_t::kByTime, [] { return std::make_unique<udb::TimeFilter_t>(7.0); }},
        {udb::TrackFilterIntf_t::kByDistance, [] { return std::make_unique<udb::DistanceFilter_t>(120.0); }},
        {udb::TrackFilterIntf_t::kAutomatic, [] { return std::make_unique<udb::AutoFilter_t>(0); }},
    };
    app::Registry_t& settings = app::Registry_t::Instance();
    settings.timeFilterThreshold.Set(7.0);
    settings.distanceFilterThreshold.Set(120.0);
    settings.autoFilterThreshold.Set(0);
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.method);
        settings.filterMethod.Set(c.method);
        app::Document_t::GetActiveRouteDatabase().EraseAllTracks();
        struct Sent_t : app::PvtListener_t {
            void OnPvt(const ioa::PvtData_t& fix) override { fixes.push_back(fix); }
            void OnConnectionStatus(Status_t) override {}
            std::vector<ioa::PvtData_t> fixes;
        } sent;
        positions.AddListener(&sent);
        app::VesselUpdater_t updater(positions);
        app::Simulator_t simulator(positions, frames);
        std::int32_t clock = 1000000000;
        simulator.now = [&] { return glo::Time_t::FromSeconds(clock++); };
        // An L-shaped drive: 400 m east, then 300 m north, at 10 m/s.
        simulator.activeRoute = [](std::vector<app::SimLeg_t>& route) {
            const geo::Position_t corner = UpdaterEast(400);
            geo::Position_t north = corner;
            north.SetLatitudeDegrees(corner.GetLatitudeDegrees() + 300.0 / 6378137.0 * 180 / M_PI);
            route = {{{UpdaterEast(0), corner}, 40.0}, {{corner, north}, 30.0}};
            return true;
        };
        simulator.navigatorState = [] { return 5; };
        simulator.Start();
        for (int i = 0; i < 60; ++i) simulator.OnTimer();
        positions.RemoveListener(&sent);

        udb::Track_t expected;
        auto filter = c.reference();
        for (const ioa::PvtData_t& fix : sent.fixes)
            if (fix.HasFix()) filter->AddPoint(expected, udb::Trackpoint_t(fix.GetPosition(), fix.GetTime()));
        ASSERT_GE(sent.fixes.size(), 60u);
        ASSERT_EQ(Log().size(), 1u);
        const std::vector<udb::Trackpoint_t> recorded = Log().begin()->second.Points();
        EXPECT_EQ(recorded, expected.Points());
        if (c.method == udb::TrackFilterIntf_t::kEveryPoint) {
            EXPECT_EQ(recorded.size(), sent.fixes.size());
            EXPECT_EQ(recorded.front().position, sent.fixes.front().GetPosition());
        } else {
            EXPECT_LT(recorded.size(), sent.fixes.size());
        }
    }
}

TEST_F(AppVesselUpdater, AnUnknownFilterMethodGivesTheAutomaticFilterAndIsStoredBack)
{
    app::Registry_t::Instance().filterMethod.Set(udb::TrackFilterIntf_t::FilterMethod_t(4));
    app::VesselUpdater_t updater(positions);
    EXPECT_NE(dynamic_cast<const udb::AutoFilter_t*>(&updater.GetTrackLogFilter()), nullptr);
    EXPECT_EQ(app::Registry_t::Instance().filterMethod.Get(), udb::TrackFilterIntf_t::kAutomatic);
}

TEST_F(AppVesselUpdater, AFixMovesTheMarkerRemembersThePositionAndStartsALog)
{
    app::VesselUpdater_t updater(positions);
    UpdaterRecorder_t window;
    updater.AddListener(&window);
    // Nothing stored yet: an absent position with the server's heading (0).
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_FALSE(window.calls[0].position.IsSet());
    EXPECT_EQ(window.calls[0].heading.Get(), 0.0);
    window.calls.clear();

    positions.ProcessFix(UpdaterFix(UpdaterEast(0), 1000));
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].what, "removepvt");
    EXPECT_EQ(window.calls[1].what, "vessel");
    EXPECT_EQ(window.calls[1].position.Get(), UpdaterEast(0));
    EXPECT_NEAR(window.calls[1].heading.Get(), 90.0, 1e-6);  // east, from the velocity
    ASSERT_TRUE(app::NavPreferences_t::Instance().GetLastPosition().IsSet());
    EXPECT_NEAR(app::NavPreferences_t::Instance().GetLastPosition().Get().GetLongitudeDegrees(), UpdaterEast(0).GetLongitudeDegrees(),
                1e-6);
    EXPECT_NEAR(app::NavPreferences_t::Instance().GetLastBearing().Get(), 90.0, 1e-6);
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_TRUE(updater.HasFix());
    EXPECT_TRUE(updater.IsRecording());

    // The same listener again: held once, but everybody is told the stored position again.
    UpdaterRecorder_t other;
    updater.AddListener(&other);
    window.calls.clear();
    other.calls.clear();
    updater.AddListener(&window);
    EXPECT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(other.calls.size(), 1u);
    EXPECT_TRUE(window.calls[0].position.IsSet());
}

TEST_F(AppVesselUpdater, LosingTheFixShowsTheLastPositionAndMovesTheLogIntoTheUserTracks)
{
    app::VesselUpdater_t updater(positions);
    UpdaterRecorder_t window;
    updater.AddListener(&window);
    for (int i = 0; i < 3; ++i) positions.ProcessFix(UpdaterFix(UpdaterEast(10.0 * i), 1000 + i));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log().begin()->second.PointCount(), 3u);
    window.calls.clear();

    positions.ProcessFix(UpdaterFix(UpdaterEast(30), 1003, 1));
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].what, "vessel");
    EXPECT_FALSE(window.calls[0].heading.IsSet());  // remembered: the no-fix label
    EXPECT_NEAR(window.calls[0].position.Get().GetLongitudeDegrees(), UpdaterEast(20).GetLongitudeDegrees(), 1e-6);
    EXPECT_TRUE(Log().empty());
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved().begin()->first.Text().rfind(glo::LoadString(7576), 0), 0u);
    EXPECT_EQ(Saved().begin()->second.PointCount(), 3u);
    EXPECT_FALSE(updater.HasFix());

    // A second lost fix does nothing more; the next usable fix starts a fresh log.
    window.calls.clear();
    positions.ProcessFix(UpdaterFix(UpdaterEast(30), 1004, 0));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(Saved().size(), 1u);
    positions.ProcessFix(UpdaterFix(UpdaterEast(40), 1005));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log().begin()->second.PointCount(), 1u);
}

TEST_F(AppVesselUpdater, LosingTheLinkArchivesTheLogEvenWithoutAFix)
{
    app::VesselUpdater_t updater(positions);
    // No log at all: nothing is inserted.
    positions.OnConnectionStatus(Status_t::kLost);
    EXPECT_TRUE(Saved().empty());
    // A log left over from the last session is archived although no fix came in this one.
    udb::Database_t& log = app::Document_t::GetActiveRouteDatabase();
    log.AppendActiveTrackPoint(udb::Trackpoint_t(UpdaterEast(0), glo::Time_t::FromSeconds(5)), udb::NullFilter_t());
    log.AppendActiveTrackPoint(udb::Trackpoint_t(UpdaterEast(15), glo::Time_t::FromSeconds(6)), udb::NullFilter_t());
    log.EndTransaction();
    positions.OnConnectionStatus(Status_t::kLost);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Saved().size(), 1u);
    EXPECT_FALSE(log.GetTrackLogKey().IsSet());
}

TEST_F(AppVesselUpdater, SwitchingRecordingOffEndsTheLogAtTheNextFix)
{
    app::VesselUpdater_t updater(positions);
    positions.ProcessFix(UpdaterFix(UpdaterEast(0), 1000));
    positions.ProcessFix(UpdaterFix(UpdaterEast(10), 1001));
    app::NavPreferences_t::Instance().SetRecordTrack(false);
    EXPECT_EQ(Log().size(), 1u);  // still open: no fix came
    EXPECT_TRUE(Saved().empty());
    positions.ProcessFix(UpdaterFix(UpdaterEast(20), 1002));
    EXPECT_TRUE(Log().empty());
    ASSERT_EQ(Saved().size(), 1u);
    EXPECT_EQ(Saved().begin()->second.PointCount(), 2u);
    EXPECT_FALSE(updater.IsRecording());
    positions.ProcessFix(UpdaterFix(UpdaterEast(30), 1003));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(AppVesselUpdater, TheRawFixMarkerAndItsLogWhileShown)
{
    app::NavPreferences_t::Instance().SetShowPvtVessel(true);
    app::VesselUpdater_t updater(positions);
    UpdaterRecorder_t window;
    updater.AddListener(&window);
    EXPECT_EQ(window.calls.size(), 2u);  // the main and the raw-fix marker
    positions.ProcessFix(UpdaterFix(UpdaterEast(0), 1000));
    positions.ProcessFix(UpdaterFix(UpdaterEast(10), 1001));
    const udb::TrackTable_t& raw = app::Document_t::Get().GetPvtTrackDatabase().GetTracks();
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw.begin()->second.PointCount(), 2u);
    // Recording off ends both logs at the next fix; the raw one goes in as "PvtTrack".
    app::NavPreferences_t::Instance().SetRecordTrack(false);
    positions.ProcessFix(UpdaterFix(UpdaterEast(20), 1002));
    EXPECT_TRUE(raw.empty());
    std::vector<std::string> names;
    for (const auto& entry : Saved()) names.push_back(entry.first.Text());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names[0].rfind("PvtTrack", 0) == 0 || names[1].rfind("PvtTrack", 0) == 0);
}

// "LockOnRoad" on: map-matched positions drive the main marker. An updater that listens to no
// map-matching server takes the raw fix in their place, so both markers follow the raw fix.
TEST_F(AppVesselUpdater, WithLockOnRoadTheRawFixStandsInForTheMatchedPosition)
{
    app::Registry_t::Instance().lockOnRoad.Set(true);
    app::NavPreferences_t::Instance().SetShowPvtVessel(true);
    app::VesselUpdater_t updater(positions);
    UpdaterRecorder_t window;
    updater.AddListener(&window);
    window.calls.clear();
    positions.ProcessFix(UpdaterFix(UpdaterEast(0), 1000));
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].what, "pvt");
    EXPECT_EQ(window.calls[1].what, "vessel");
    EXPECT_EQ(window.calls[1].position.Get(), UpdaterEast(0));
    EXPECT_EQ(Log().size(), 1u);
    // A matched position with the lock off is ignored.
    app::Registry_t::Instance().lockOnRoad.Set(false);
    window.calls.clear();
    updater.OnMatchedPosition(UpdaterEast(5), 45.0, glo::Time_t::FromSeconds(7));
    EXPECT_TRUE(window.calls.empty());
}

// Listening to a map-matching server, the main marker and the track log follow the matched
// position (here 20 m east of each fix) and the raw-fix marker the fix; a fix without a position
// reaches neither through the server.
TEST_F(AppVesselUpdater, WithMapMatchingTheMatchedPositionDrivesTheMarkerAndTheLog)
{
    struct Shifted_t : public app::MmpMapMatcher_t {
        app::MmpData_t Match(const ioa::PvtData_t& fix, double heading) override
        {
            if (!fix.HasFix()) return app::MmpMapMatcher_t::Match(fix, heading);
            geo::Position_t on = fix.GetPosition();
            on.SetLongitude(on.GetLongitude() + (UpdaterEast(20).GetLongitude() - UpdaterEast(0).GetLongitude()));
            return app::MmpData_t(app::MatchedLine_t("Main Street", std::nullopt, 4), {}, on, 80.0, 10.0, fix.GetTime(), false);
        }
    };
    app::Registry_t::Instance().lockOnRoad.Set(true);
    app::NavPreferences_t::Instance().SetShowPvtVessel(true);
    app::MmpServer_t server(positions, std::make_unique<Shifted_t>());
    {
        app::VesselUpdater_t updater(positions);
        updater.ListenToMatching(server);
        EXPECT_TRUE(updater.MapMatchingRuns());
        UpdaterRecorder_t window;
        updater.AddListener(&window);
        window.calls.clear();
        positions.ProcessFix(UpdaterFix(UpdaterEast(0), 1000));
        // Both servers hear the fix; which of them first is the position server's affair.
        ASSERT_EQ(2u, window.calls.size());
        const bool pvtFirst = window.calls[0].what == "pvt";
        const UpdaterCall_t& raw = window.calls[pvtFirst ? 0 : 1];
        const UpdaterCall_t& main = window.calls[pvtFirst ? 1 : 0];
        EXPECT_EQ("pvt", raw.what);
        EXPECT_EQ("vessel", main.what);
        EXPECT_EQ(UpdaterEast(0), raw.position.Get());
        EXPECT_NEAR(UpdaterEast(20).GetLongitudeDegrees(), main.position.Get().GetLongitudeDegrees(), 1e-6);
        EXPECT_EQ(80.0, main.heading.Get());
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_NEAR(UpdaterEast(20).GetLongitudeDegrees(),
                    app::NavPreferences_t::Instance().GetLastPosition().Get().GetLongitudeDegrees(), 1e-6);
    }
    app::NavPreferences_t::Instance().SetShowPvtVessel(false);
}

TEST_F(AppVesselUpdater, SetPositionShowsThePositionAtOnceOnlyWhileSimulating)
{
    app::VesselUpdater_t updater(positions);
    UpdaterRecorder_t window;
    updater.AddListener(&window);
    window.calls.clear();
    updater.SetPosition(UpdaterEast(100));
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_FALSE(window.calls[0].heading.IsSet());  // the stored position, no fix
    bool simulating = true;
    updater.simulatorRunning = [&] { return simulating; };
    window.calls.clear();
    updater.SetPosition(UpdaterEast(200));
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_TRUE(window.calls[0].heading.IsSet());
    EXPECT_NEAR(app::NavPreferences_t::Instance().GetLastPosition().Get().GetLongitudeDegrees(),
                UpdaterEast(200).GetLongitudeDegrees(), 1e-6);
}

// Jumps against drives, by the legs' lengths (east along 47 N, metres by hand) and times.
TEST(AppTrackJump, ALegIsAJumpOnlyWhenLongAndFasterThanAnyVesselGoes)
{
    struct Case_t {
        double metres;
        glo::Optional_t<std::int32_t> seconds;  // absent: the points carry no time
        bool jump;
    };
    const Case_t cases[] = {
        {20, 1, false},            // a car in town
        {90, 0, false},            // receiver noise at one time: too short to count
        {400, 0, true},            // the same time, 400 m apart
        {400, -5, true},           // the time ran back
        {1207, 1, false},          // the simulator at its fastest (300 mph x 9)
        {601000, 1, true},         // 601 km in a second
        {601000, 600, false},      // an airliner: 1000 m/s
        {50000, {}, false},        // no times: nothing to judge by
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.metres);
        const udb::Trackpoint_t from(UpdaterEast(0), glo::Time_t::FromSeconds(100000));
        const glo::Optional_t<glo::Time_t> to =
            c.seconds.IsSet() ? glo::Optional_t<glo::Time_t>(glo::Time_t::FromSeconds(100000 + c.seconds.Get())) : glo::Optional_t<glo::Time_t>();
        udb::Trackpoint_t a = from;
        if (!c.seconds.IsSet()) a.time.Reset();
        EXPECT_EQ(app::IsTrackJump(a, udb::Trackpoint_t(UpdaterEast(c.metres), to)), c.jump);
    }
}

// A jump in the drive (a set position; a fix far off with a second between) ends the log and
// the next point starts another: the user's tracks hold the drive before it, and no kept leg is
// faster than a vessel goes. A vessel that stood still leaves no track at all.
TEST_F(AppVesselUpdater, AJumpStartsANewTrackAndAStandingVesselLeavesNone)
{
    const auto fastest = [](const udb::Track_t& track) {
        double most = 0;
        const std::vector<udb::Trackpoint_t> points = track.Points();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double metres = geo::Vector_t(geo::PositionPair_t(points[i - 1].position, points[i].position)).GetDistance();
            const double seconds = points[i].time.Get().GetSeconds() - points[i - 1].time.Get().GetSeconds();
            most = std::max(most, metres / std::max(seconds, 1e-3));
        }
        return most;
    };
    struct Case_t {
        const char* what;
        std::function<void(app::VesselUpdater_t&, int)> jump;  // at the time given
        double secondStretch;  // metres: a far fix is the new log's first point
    };
    const Case_t cases[] = {
        {"set position here", [](app::VesselUpdater_t& u, int) { u.SetPosition(UpdaterEast(600000)); }, 40.0},
        {"a fix 601 km on", [this](app::VesselUpdater_t&, int t) { positions.ProcessFix(UpdaterFix(UpdaterEast(601000), t)); }, 50.0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        app::Document_t::GetActiveRouteDatabase().EraseAllTracks();
        app::Document_t::GetDatabase().EraseAllTracks();
        {
            app::VesselUpdater_t updater(positions);
            for (int i = 0; i < 5; ++i) positions.ProcessFix(UpdaterFix(UpdaterEast(10.0 * i), 2000 + i));
            c.jump(updater, 2005);
            // The first stretch went into the user's tracks whole, at the jump.
            ASSERT_EQ(Saved().size(), 1u);
            EXPECT_EQ(Saved().begin()->second.PointCount(), 5u);
            EXPECT_NEAR(Saved().begin()->second.GetSummary().distance, 40.0, 0.1);
            for (int i = 1; i <= 5; ++i) positions.ProcessFix(UpdaterFix(UpdaterEast(601000 + 10.0 * i), 2005 + i));
            ASSERT_EQ(Log().size(), 1u);
            EXPECT_NEAR(Log().begin()->second.GetSummary().distance, c.secondStretch, 0.1);
            positions.OnConnectionStatus(Status_t::kLost);
        }
        ASSERT_EQ(Saved().size(), 2u);
        for (const auto& [key, track] : Saved()) EXPECT_LE(fastest(track), app::kTrackFastestMetresPerSecond) << key.Text();
    }

    // Standing: the same fix every second, then the link goes; nothing is kept.
    app::Registry_t::Instance().filterMethod.Set(udb::TrackFilterIntf_t::kAutomatic);
    app::Document_t::GetDatabase().EraseAllTracks();
    {
        app::VesselUpdater_t updater(positions);
        for (int i = 0; i < 30; ++i) positions.ProcessFix(UpdaterFix(UpdaterEast(0), 3000 + i));
        EXPECT_EQ(Log().size(), 1u);
        positions.OnConnectionStatus(Status_t::kLost);
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(Saved().empty());
}

// A stored position of the wrong size is treated as absent, not as a reason to fail on every fix.
TEST_F(AppVesselUpdater, ADamagedStoredPositionCountsAsNone)
{
    const win::RegKey_t navigation(app::Registry_t::Instance().root, "Navigation", win::RegKey_t::KeyCreator_t());
    navigation.SetValue("LastPosition", win::kRegBinary, "\x01\x02\x03", 3);
    app::VesselUpdater_t updater(positions);
    UpdaterRecorder_t window;
    EXPECT_NO_THROW(updater.AddListener(&window));
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_FALSE(window.calls[0].position.IsSet());
    positions.ProcessFix(UpdaterFix(UpdaterEast(0), 1000));
    EXPECT_TRUE(app::NavPreferences_t::Instance().GetLastPosition().IsSet());
}

} // namespace
