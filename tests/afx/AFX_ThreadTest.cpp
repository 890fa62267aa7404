// Worker threads without a call channel: the parameter block the procedure gets, stopping through
// the terminate event, and a worker that outlives its wrapper.
#include "afx/AFX_Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

struct Work_t {
    std::atomic<int> steps{0};
    std::atomic<bool> sawSecondEvent{false};
    std::atomic<std::uint32_t> creator{0};
    std::atomic<bool> done{false};
};

std::uint32_t PollUntilTerminated(afx::ThreadParams_t* params)
{
    auto work = params->GetUserDataAs<Work_t>();
    work->creator = params->GetCreatorThreadId();
    work->sawSecondEvent = !params->GetSecondEvent().Wait(0);
    while (!params->GetTerminateEvent().Wait(1)) ++work->steps;
    work->done = true;
    return 7;
}

std::atomic<bool> g_slowWorkerDone{false};

// Ignores the terminate event for a while, then writes into what it shares.
std::uint32_t SlowToStop(afx::ThreadParams_t* params)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto work = params->GetUserDataAs<Work_t>();
    work->steps = 42;
    work->done = params->GetTerminateEvent().Wait(0);
    g_slowWorkerDone = true;
    return 0;
}

} // namespace

TEST(AfxThread, TheProcedureGetsItsBlockAndEndsOnStop)
{
    auto work = std::make_shared<Work_t>();
    afx::Thread_t thread;
    EXPECT_TRUE(thread.HasEnded());  // nothing started yet
    thread.Start(&PollUntilTerminated, work, false);
    while (work->steps < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(thread.HasEnded());
    EXPECT_TRUE(thread.Stop(3000));
    EXPECT_TRUE(work->done);
    EXPECT_TRUE(work->sawSecondEvent);  // handed over, never signalled by the wrapper
    EXPECT_NE(work->creator.load(), 0u);
    EXPECT_TRUE(thread.GetTerminateEvent().Wait(0));
    EXPECT_TRUE(thread.Stop(0));  // already ended: at once
}

TEST(AfxThread, AStartedSuspendedThreadRunsOnlyWhenResumed)
{
    auto work = std::make_shared<Work_t>();
    afx::Thread_t thread;
    thread.Start(&PollUntilTerminated, work, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(work->steps, 0);
    thread.Resume();
    while (work->steps < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(thread.Stop(3000));
}

TEST(AfxThread, AWorkerAbandonedByItsWrapperFinishesIntoWhatItShares)
{
    {
        auto work = std::make_shared<Work_t>();
        afx::Thread_t thread;
        thread.Start(&SlowToStop, work, false);
        EXPECT_FALSE(thread.Stop(10));
        // The wrapper and the owner let go; the destructor's own wait gives up as well.
    }
    // The worker still holds its block and the argument block: it writes into live memory (the
    // address sanitizer would report a write into freed memory) and still sees the terminate event.
    for (int i = 0; i < 600 && !g_slowWorkerDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(g_slowWorkerDone);
}
