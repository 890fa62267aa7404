// Progress shared between a worker and a display.

#include "thr/THR_Delay.h"
#include "thr/THR_Progress.h"

#include <chrono>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Notes the percentage at every change notification, so a test can check both the values and how
// many notifications there were.
class Recording_t : public thr::Progress_t {
public:
    using Progress_t::Progress_t;
    std::vector<double> seen;

protected:
    // Runs under the lock; reading again here must not deadlock (the lock is recursive).
    void OnChange() override { seen.push_back(GetPercent()); }
};

TEST(ThrProgress, CountsStayWithinTheirBounds)
{
    Recording_t progress(10, 4);
    EXPECT_DOUBLE_EQ(progress.GetPercent(), 40.0);
    // The total is raised to the 4 already done, which reads as 100 percent.
    progress.SetTotal(2);
    EXPECT_EQ(progress.GetTotal(), 4u) << "the total never drops below the work done";
    progress.SetTotal(8);
    progress.Add(100);
    EXPECT_EQ(progress.GetDone(), 8u);
    progress.Step();
    EXPECT_EQ(progress.GetDone(), 8u);
    progress.SetDone(2);
    progress.Step();
    EXPECT_EQ(progress.GetDone(), 3u);
    // One entry per call after construction: total 4 of 4, then 4 of 8, Add cut to 8, a Step at
    // the end that changes nothing but still notifies, 2 of 8, and 3 of 8.
    EXPECT_EQ(progress.seen, (std::vector<double>{100.0, 50.0, 100.0, 100.0, 25.0, 37.5}));

    // With a total of 0 the percentage is 0 instead of a division by zero, and nothing can be
    // added.
    Recording_t empty;
    EXPECT_DOUBLE_EQ(empty.GetPercent(), 0.0);
    empty.Add(1);
    EXPECT_EQ(empty.GetDone(), 0u);
}

TEST(ThrProgress, ClockRunsUntilStopped)
{
    thr::Progress_t progress(1);
    EXPECT_TRUE(progress.IsRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The limit is 5 ms below the sleep to allow for timer granularity.
    EXPECT_GE(progress.GetElapsedMilliseconds(), 25u) << "the clock runs from construction";
    progress.Stop();
    const std::uint32_t frozen = progress.GetElapsedMilliseconds();
    EXPECT_FALSE(progress.IsRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    progress.Stop();  // a second stop does not move the frozen time
    EXPECT_EQ(progress.GetElapsedMilliseconds(), frozen);
    progress.Start();
    EXPECT_TRUE(progress.IsRunning());
}

enum class Phase_t { Connect, Send, Done };

TEST(ThrPhasedProgress, PhaseChangeResetsCountsAndSignalsOnce)
{
    // The 150 given as done is cut to the total of 100.
    thr::PhasedProgress_t<Phase_t> progress(100, Phase_t::Connect, 150);
    EXPECT_EQ(progress.GetDone(), 100u);
    EXPECT_FALSE(progress.GetChangeEvent().Wait(0));

    progress.SetPhase(Phase_t::Send, 20);
    EXPECT_EQ(progress.GetPhase(), Phase_t::Send);
    EXPECT_EQ(progress.GetDone(), 0u);
    EXPECT_EQ(progress.GetTotal(), 20u);
    // This second change comes before anyone has waited, so both fall into one signal.
    progress.SetPhase(Phase_t::Done, 1);
    EXPECT_TRUE(progress.GetChangeEvent().Wait(0));
    EXPECT_FALSE(progress.GetChangeEvent().Wait(0)) << "automatic reset: two changes, one wake";

    // The total is still updated to 5; only the signal is left out.
    progress.SetPhase(Phase_t::Done, 5);
    EXPECT_FALSE(progress.GetChangeEvent().Wait(0)) << "the same phase again does not signal";
    EXPECT_EQ(progress.GetTotal(), 5u);
}

} // namespace

namespace {

TEST(ThrDelay, WaitsAndACancelCutsItShort)
{
    thr::Event_t event;
    const auto start = std::chrono::steady_clock::now();
    thr::Delay(30, event);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    event.Set();
    // The event is already set, so the call throws at once instead of waiting ten seconds.
    EXPECT_THROW(thr::Delay(10000, event), glo::Terminate_t);
}

} // namespace
