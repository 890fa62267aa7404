// The position simulator: standing still, driving a leg, speed steps and stopping, a jump
// while it drives.

#include "app/link/APP_Simulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Status_t = app::ConnectionStatus_t;

struct SimulatorListener_t : public app::PvtListener_t {
    void OnPvt(const ioa::PvtData_t& fix) override { fixes.push_back(fix); }
    void OnSatData(const ioa::SatDataMsg_t& report) override { reports.push_back(report); }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<ioa::PvtData_t> fixes;
    std::vector<ioa::SatDataMsg_t> reports;
    std::vector<int> statuses;
};

geo::Position_t East(double metres)
{
    geo::Position_t position;
    position.SetLatitudeDegrees(0.0);
    position.SetLongitudeRadians(metres / 6378137.0);
    return position;
}

// metresEast along the equator, metresNorth off it (1 m is 1 / 6378137 rad on the sphere).
geo::Position_t At(double metresEast, double metresNorth)
{
    geo::Position_t position;
    position.SetLatitudeRadians(metresNorth / 6378137.0);
    position.SetLongitudeRadians(metresEast / 6378137.0);
    return position;
}

struct Sim_t {
    Sim_t() { positions.AddListener(&listener); }
    ~Sim_t() { positions.RemoveListener(&listener); }
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    SimulatorListener_t listener;
    std::vector<std::uint32_t> ticks;
};

TEST(AppSimulator, StandingStillItReportsItsPositionAndSatellitesEveryTick)
{
    Sim_t s;
    app::Simulator_t simulator(s.positions, s.frames, East(50));
    simulator.scheduleTick = [&](std::uint32_t ms) { s.ticks.push_back(ms); };
    simulator.OnTimer();
    EXPECT_TRUE(s.listener.fixes.empty());  // not running: nothing
    simulator.Start();
    for (int i = 0; i < 3; ++i) simulator.OnTimer();
    ASSERT_EQ(s.listener.fixes.size(), 3u);
    EXPECT_EQ(s.ticks, (std::vector<std::uint32_t>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(s.listener.fixes[2].longitude, East(50).GetLongitude() * M_PI / 2147483648.0);
    EXPECT_EQ(s.listener.fixes[2].eastVelocity, 0.0f);
    ASSERT_EQ(s.listener.reports.size(), 3u);
    for (std::size_t i = 0; i < 12; ++i) {
        const auto& sat = s.listener.reports.back().satellites[i];
        EXPECT_EQ(sat.satelliteNumber, i + 2);
        EXPECT_GE(sat.signalStrength, 3000);
        EXPECT_LE(sat.signalStrength, 4800);
    }
    simulator.Stop();
    EXPECT_EQ(s.listener.statuses.back(), Status_t::kLost);
    simulator.OnTimer();
    EXPECT_EQ(s.listener.fixes.size(), 3u);
}

TEST(AppSimulator, ItDrivesALegAtTheSpeedOfItsTravelTimeAndStopsAtItsEnd)
{
    Sim_t s;
    app::Simulator_t simulator(s.positions, s.frames);
    // 100 m in 10 s: 10 m/s (22.4 mph, inside the 20 to 300 mph limits).
    simulator.activeRoute = [](std::vector<app::SimLeg_t>& route) {
        route = {{{East(0), East(0.2), East(100)}, 10.0}};
        return true;
    };
    simulator.navigatorState = [] { return 5; };
    simulator.Start();
    ASSERT_TRUE(simulator.IsFollowing());
    // Positions are kept in semicircles (about 9 mm), hence the tolerances.
    EXPECT_NEAR(simulator.GetSpeed(), 10.0, 1e-3);
    for (int i = 0; i < 12; ++i) simulator.OnTimer();
    EXPECT_FALSE(simulator.IsFollowing());
    ASSERT_GE(s.listener.fixes.size(), 10u);
    EXPECT_NEAR(s.listener.fixes[0].eastVelocity, 10.0f, 1e-3);
    // The 0.2 m first segment is too short to drive: the drive starts at its end.
    EXPECT_NEAR(s.listener.fixes[0].longitude * 6378137.0, 10.2, 0.05);
    EXPECT_NEAR(s.listener.fixes[4].longitude * 6378137.0, 50.2, 0.05);
    // The segment ends on its point.
    EXPECT_NEAR(s.listener.fixes.back().longitude * 6378137.0, 100.0, 0.02);
    EXPECT_NEAR(s.positions.GetHeading(), 90.0, 1e-6);
}

TEST(AppSimulator, SpeedStepsAndRoutesItMayNotDrive)
{
    Sim_t s;
    app::Simulator_t simulator(s.positions, s.frames);
    simulator.activeRoute = [](std::vector<app::SimLeg_t>& route) {
        route = {{{East(0), East(1000)}, 100.0}};
        return true;
    };
    simulator.Start();
    simulator.OnNavState(5);
    const double factors[] = {1.2, 1.8, 3.6, 9.0, 9.0};
    for (double factor : factors) {
        simulator.Faster();
        EXPECT_NEAR(simulator.GetSpeed(), 10.0 * factor, 1e-3 * factor) << factor;
    }
    simulator.OnNavState(4);
    EXPECT_FALSE(simulator.IsFollowing());
    EXPECT_EQ(simulator.GetSpeed(), 0.0);

    simulator.askDrive = [] { return false; };
    simulator.OnNavState(5);
    EXPECT_FALSE(simulator.IsFollowing());

    // A leg without a travel time ends the drive.
    simulator.askDrive = [] { return true; };
    simulator.activeRoute = [](std::vector<app::SimLeg_t>& route) {
        route = {{{East(0), East(1000)}, {}}};
        return true;
    };
    simulator.OnNavState(5);
    EXPECT_FALSE(simulator.IsFollowing());
}

// Set Position Here while the guided route is driven: a jump the navigator keeps on the route
// (a position beside its road) drives on from there after a few fixes; a jump off the route,
// one the navigator finds off it, or one while the simulator stood still, stays where it is.
TEST(AppSimulator, AJumpWhileDrivingGoesOnAlongTheRouteOnlyWhereTheNavigatorKeepsItOnTheRoute)
{
    struct Case_t {
        const char* what;
        bool drivingBefore;
        double north;   // metres from the route's road
        int navigator;  // the navigator's state after the jump
        bool drivesOn;
    };
    const Case_t cases[] = {
        {"beside the road, kept on the route", true, 12.0, 6, true},
        {"on the road, kept on the route", true, 0.0, 6, true},
        {"200 m off, not yet found off the route", true, 200.0, 6, false},
        {"beside the road, found off the route", true, 12.0, 7, false},
        {"beside the road, not driving before", false, 12.0, 6, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        Sim_t s;
        app::Simulator_t simulator(s.positions, s.frames, At(0, 0));
        // 1000 m in 100 s: 10 m/s.
        simulator.activeRoute = [](std::vector<app::SimLeg_t>& route) {
            route = {{{At(0, 0), At(1000, 0)}, 100.0}};
            return true;
        };
        int state = c.drivingBefore ? 5 : 1;
        simulator.navigatorState = [&state] { return state; };
        simulator.Start();
        ASSERT_EQ(simulator.IsFollowing(), c.drivingBefore);
        for (int i = 0; i < 3; ++i) simulator.OnTimer();
        state = 6;
        simulator.OnNavState(6);
        simulator.SetPosition(At(500, c.north));
        EXPECT_FALSE(simulator.IsFollowing());
        state = c.navigator;
        simulator.OnNavState(c.navigator);
        for (int i = 0; i < 6; ++i) simulator.OnTimer();
        EXPECT_EQ(simulator.IsFollowing(), c.drivesOn);
        const ioa::PvtData_t& last = s.listener.fixes.back();
        const double east = last.longitude * 6378137.0;
        const double north = last.latitude * 6378137.0;
        if (c.drivesOn) {
            // Back on the road at the point nearest the jump, then 10 m a fix for four fixes.
            EXPECT_NEAR(north, 0.0, 0.05);
            EXPECT_NEAR(east, 540.0, 0.1);
            EXPECT_NEAR(s.positions.GetHeading(), 90.0, 1e-6);
        } else {
            EXPECT_NEAR(north, c.north, 0.05);
            EXPECT_NEAR(east, 500.0, 0.05);
        }
    }
}

} // namespace
