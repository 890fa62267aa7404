// The simulated unit's replay of a recorded track: it starts over at the end, and the fixes it
// reports keep moving forward in time across the rounds.
#include "SIM_Track.h"
#include "SIM_Unit.h"

#include "ioa/IOA_Identity.h"
#include "ioa/IOA_Packet.h"
#include "ioa/IOA_Pvt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

sim::Track_t TrackAt(std::initializer_list<std::int64_t> times)
{
    std::vector<sim::TrackPoint_t> points;
    double latitude = 47.10;
    for (const std::int64_t t : times) points.push_back({latitude += 0.01, 9.52, 450, t});
    return sim::Track_t(std::move(points));
}

struct RoundCase_t {
    const char* what;
    sim::Track_t track;
    std::int64_t round;  // seconds from one round's first point to the next's
};

TEST(SimReplay, EachRoundStartsOneIntervalAfterTheLastPointOfTheRoundBefore)
{
    const RoundCase_t cases[] = {
        {"one point a second", TrackAt({1000, 1001, 1002, 1003}), 4},
        {"one point every ten seconds", TrackAt({1000, 1010, 1020}), 30},
        // A long stop before the last point: the mean step, not the stop, separates the rounds.
        {"a pause at the end", TrackAt({1000, 1001, 1002, 1060}), 60 + 20},
        {"a single point", TrackAt({1000}), 1},
        {"every point at one time", TrackAt({1000, 1000, 1000}), 3},
    };
    for (const RoundCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t size = c.track.Points().size();
        EXPECT_EQ(c.track.RoundSeconds(), c.round);
        for (std::size_t n = 0; n < 3 * size; ++n) {
            const sim::TrackPoint_t& original = c.track.Points()[n % size];
            const sim::TrackPoint_t point = c.track.At(n);
            EXPECT_EQ(point.latitude, original.latitude) << n;  // a new round starts where the track does
            EXPECT_EQ(point.time, original.time + static_cast<std::int64_t>(n / size) * c.round) << n;
            if (n > 0 && c.track.Points().front().time != c.track.Points().back().time)
                EXPECT_GT(point.time, c.track.At(n - 1).time) << n;
        }
    }
}

// What a host reads from the unit over several rounds: every fix later than the one before, and
// no velocity made up across the jump back to the start.
TEST(SimReplay, TheUnitsFixesKeepGoingForwardInTimeAcrossRounds)
{
    const sim::Track_t track = TrackAt({1'700'000'000, 1'700'000'005, 1'700'000'010});
    sim::Unit_t unit({}, track);
    unit.Handle(ioa::CommandPacket_t(ioa::kCmdStartPvt).Write());
    ASSERT_TRUE(unit.IsReporting());
    std::vector<ioa::PvtData_t> fixes;
    for (int tick = 0; tick < 8; ++tick) {
        for (const iol::Frame_t& frame : unit.Tick())
            if (frame.id == ioa::kPidPvt) fixes.emplace_back(frame, ioa::ProductData_t{});
    }
    ASSERT_EQ(fixes.size(), 8u);
    const std::int64_t expected[] = {0, 5, 10, 15, 20, 25, 30, 35};
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fixes[i].GetTime().GetSeconds() - fixes[0].GetTime().GetSeconds(), expected[i]);
        const bool lastOfRound = i % 3 == 2;
        EXPECT_EQ(fixes[i].northVelocity == 0.0f, lastOfRound);
    }
    EXPECT_DOUBLE_EQ(fixes[3].latitude, fixes[0].latitude);
}

} // namespace
