// The track replay and the clock plausibility test.

#include "app/link/APP_RxThread.h"
#include "app/link/APP_TrackPlayer.h"
#include "geo/GEO_Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Status_t = app::ConnectionStatus_t;

struct Listener_t : public app::PvtListener_t {
    void OnPvt(const ioa::PvtData_t& fix) override { fixes.push_back(fix); }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<ioa::PvtData_t> fixes;
    std::vector<int> statuses;
};

// A point metres north of 50 N 6 E (on the sphere of 6378137 m the vector uses).
app::TrackPoint_t North(double metres, glo::Optional_t<std::int64_t> seconds = {})
{
    app::TrackPoint_t point;
    point.position.SetLatitudeRadians(50.0 * M_PI / 180 + metres / 6378137.0);
    point.position.SetLongitudeDegrees(6.0);
    if (seconds.IsSet()) point.time = glo::Time_t::FromSeconds(1700000000 + seconds.Get());
    return point;
}

double Speed(const ioa::PvtData_t& fix)
{
    return std::hypot(fix.eastVelocity, fix.northVelocity);
}

struct Player_t {
    Player_t()
    {
        positions.AddListener(&listener);
        player.onStopped = [this] { ++restarts; };
    }
    ~Player_t() { positions.RemoveListener(&listener); }
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    Listener_t listener;
    app::TrackReplay_t player{positions};
    int restarts = 0;
};

TEST(AppTrackPlayer, AOnePointTrackGivesOneFixThenStops)
{
    Player_t p;
    ASSERT_TRUE(p.player.Start({North(0)}));
    ASSERT_EQ(p.listener.fixes.size(), 1u);
    EXPECT_NEAR(Speed(p.listener.fixes[0]), 1.0, 1e-6);
    EXPECT_EQ(p.player.lastBearing, 0.0);
    EXPECT_FALSE(p.player.Tick());
    EXPECT_EQ(p.listener.statuses, (std::vector<int>{Status_t::kIdentified, Status_t::kLost}));
    EXPECT_EQ(p.restarts, 1);

    Player_t skipping;
    skipping.player.skipNearPoints = true;
    EXPECT_FALSE(skipping.player.Start({North(0)}));
    EXPECT_TRUE(skipping.listener.fixes.empty());
    EXPECT_EQ(skipping.listener.statuses, (std::vector<int>{Status_t::kIdentified, Status_t::kLost}));
    EXPECT_FALSE(skipping.player.IsPlaying());
}

TEST(AppTrackPlayer, SpeedIsDistanceOverTimeWithinItsLimits)
{
    struct Row_t {
        const char* label;
        double metres;
        std::int64_t seconds;
        double speed;
    } rows[] = {
        {"10 m in 5 s", 10, 5, 2.0},
        {"0.5 m in 1 s", 0.5, 1, 1.0},
        {"10 m at the same moment: a second is assumed", 10, 0, 10.0},
        {"10 m backwards in time: a second is assumed", 10, -4, 10.0},
        {"1 km in 1 s", 1000, 1, app::kTrackPlayerTopSpeed},
    };
    for (const auto& row : rows) {
        Player_t p;
        ASSERT_TRUE(p.player.Start({North(0, 0), North(0, 0), North(row.metres, row.seconds)}));
        ASSERT_TRUE(p.player.Tick());  // the second point sets the last played time
        ASSERT_TRUE(p.player.Tick()) << row.label;
        // Positions are kept in semicircles (about 9 mm): 1 % covers the rounding.
        EXPECT_NEAR(Speed(p.listener.fixes.back()), row.speed, row.speed * 0.01) << row.label;
        EXPECT_NEAR(p.player.lastBearing, 0.0, 1e-6) << row.label;  // due north
    }
}

TEST(AppTrackPlayer, NearPointsAreMeasuredFromTheLastPlayedPoint)
{
    Player_t p;
    p.player.skipNearPoints = true;
    // 21.5 is 1.5 m from the played 20 and passed over; 22.5 is 2.5 m from 20 (but 1 m from
    // the passed-over point) and played.
    const double metres[] = {0, 10, 20, 21.5, 22.5};
    std::vector<app::TrackPoint_t> track;
    for (double m : metres) track.push_back(North(m));
    ASSERT_TRUE(p.player.Start(track));
    ASSERT_TRUE(p.player.Tick());
    ASSERT_TRUE(p.player.Tick());
    EXPECT_FALSE(p.player.Tick());
    ASSERT_EQ(p.listener.fixes.size(), 3u);
    const double expected[] = {10, 20, 22.5};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(p.listener.fixes[i].latitude, North(expected[i]).position.GetLatitude() * M_PI / 2147483648.0, 1e-12) << i;
}

TEST(AppTrackPlayer, RestartingReplaysFromTheFirstPointWithoutTheOldTime)
{
    Player_t p;
    ASSERT_TRUE(p.player.Start({North(0, 0), North(10, 100)}));
    ASSERT_TRUE(p.player.Tick());
    ASSERT_TRUE(p.player.Start({North(0, 0), North(10, 100)}));
    ASSERT_TRUE(p.player.Tick());
    // Without a last time the step counts a second: 10 m/s, not 10 m over -100 s.
    EXPECT_NEAR(Speed(p.listener.fixes.back()), 10.0, 0.1);
}

// A point metres east and north of 50 N 6 E at a second of the track.
app::TrackPoint_t At(double east, double north, std::int64_t second)
{
    app::TrackPoint_t point;
    point.position.SetLatitudeRadians(50.0 * M_PI / 180 + north / 6378137.0);
    point.position.SetLongitudeRadians(6.0 * M_PI / 180 + east / (6378137.0 * std::cos(50.0 * M_PI / 180)));
    point.time = glo::Time_t::FromSeconds(1700000000 + second);
    return point;
}

double BearingError(double a, double b)
{
    return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

// Where the track holds the receiver's course and speed, the replayed fix carries them (also
// a standing vehicle's 0); otherwise speed and bearing come from the points around the fix: a
// drive east at 14 m/s recorded with 10 m of noise replays within a few degrees of its true
// course, where the step from the last point alone errs by tens of degrees.
TEST(AppTrackPlayer, CourseAndSpeedComeFromTheTrackOrThePointsAround)
{
    {
        Player_t p;
        std::vector<app::TrackPoint_t> track{At(0, 0, 0), At(10, 0, 1), At(10, 0, 2)};
        track[1].course = 135.0;
        track[1].speed = 7.5;
        track[2].course = 135.0;
        track[2].speed = 0.0;
        ASSERT_TRUE(p.player.Start(track));
        ASSERT_TRUE(p.player.Tick());
        EXPECT_NEAR(p.player.lastBearing, 135.0, 1e-9);
        EXPECT_NEAR(Speed(p.listener.fixes.back()), 7.5, 1e-4);
        EXPECT_NEAR(p.listener.fixes.back().eastVelocity, 7.5 * std::sin(135 * M_PI / 180), 1e-4);
        ASSERT_TRUE(p.player.Tick());
        EXPECT_NEAR(Speed(p.listener.fixes.back()), 0.0, 1e-6);
    }
    std::mt19937 random(4);
    std::normal_distribution<double> noise(0.0, 10.0);
    std::vector<app::TrackPoint_t> track;
    for (int i = 0; i < 120; ++i) track.push_back(At(14.0 * i + noise(random), noise(random), i));
    Player_t p;
    ASSERT_TRUE(p.player.Start(track));
    std::vector<double> errors, speeds;
    double pairErrors = 0;
    for (std::size_t i = 1; i < track.size(); ++i) {
        ASSERT_TRUE(p.player.Tick());
        errors.push_back(BearingError(p.player.lastBearing, 90.0));
        speeds.push_back(Speed(p.listener.fixes.back()));
        pairErrors += BearingError(geo::Vector_t(geo::PositionPair_t(track[i - 1].position, track[i].position)).GetBearing(), 90.0);
    }
    std::sort(errors.begin(), errors.end());
    std::sort(speeds.begin(), speeds.end());
    EXPECT_LT(errors[errors.size() * 95 / 100], 15.0) << "95 % of the bearings within 15 degrees";
    EXPECT_NEAR(speeds[speeds.size() / 2], 14.0, 1.5);
    EXPECT_GT(pairErrors / double(errors.size()), 25.0) << "the pair's own bearing is that poor";
}

TEST(AppTrackPlayer, FixTimesAndRates)
{
    std::int32_t days = 0;
    double timeOfWeek = 0;
    app::FixTimeOf(glo::Time_t::FromFieldsUtc(1990, 1, 7, 0, 0, 0), days, timeOfWeek);  // a Sunday
    EXPECT_EQ(days, 7);
    EXPECT_EQ(timeOfWeek, 13.0);
    const std::pair<int, std::uint32_t> rates[] = {{0, 0}, {1, 2000}, {2, 1000}, {3, 500}, {5, 125}, {6, 1}, {40, 1}};
    for (const auto& rate : rates) EXPECT_EQ(app::TrackPlayerInterval(rate.first), rate.second) << rate.first;
}

TEST(AppClock, PlausibleYearsStartIn2004AndReachFarAhead)
{
    struct Row_t {
        std::uint16_t year, month, day, hour, minute, second;
        bool plausible;
    } rows[] = {
        {2003, 12, 31, 23, 59, 59, false}, {2004, 1, 1, 0, 0, 0, true}, {2012, 12, 31, 23, 59, 59, true},
        {2013, 1, 1, 0, 0, 0, true},       {2026, 12, 17, 5, 0, 0, true}, {2038, 1, 1, 0, 0, 0, true},
        {1990, 1, 7, 0, 0, 0, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(app::IsPlausibleClockYear(glo::Time_t::FromFieldsUtc(row.year, row.month, row.day, row.hour, row.minute, row.second)),
                  row.plausible)
            << row.year;
    }
}

} // namespace
