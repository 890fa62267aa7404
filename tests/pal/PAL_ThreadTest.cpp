// Threads: suspended start, timed join, and the end of a thread that is let go.

#include "pal/PAL_Event.h"
#include "pal/PAL_Mutex.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Thread.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(PalThread, SuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> ran{false};
    pal::Thread_t thread([&] { ran = true; return 7u; }, true);
    EXPECT_NE(thread.GetId(), 0u);
    EXPECT_TRUE(thread.IsSuspended());
    EXPECT_FALSE(thread.Join(30));
    EXPECT_FALSE(ran);
    thread.Resume();
    EXPECT_TRUE(thread.Join(pal::kInfinite));
    EXPECT_TRUE(ran);
    EXPECT_EQ(thread.GetExitCode(), 7u);
}

TEST(PalThread, ZeroTimeoutJoinTestsForTheEnd)
{
    pal::Event_t go(true, false);
    pal::Thread_t thread([go] { go.Wait(pal::kInfinite); return 0u; }, false);
    EXPECT_FALSE(thread.Join(0));
    EXPECT_FALSE(thread.HasEnded());
    go.Set();
    EXPECT_TRUE(thread.Join(5000));
    EXPECT_TRUE(thread.Join(0));
}

TEST(PalThread, NeverResumedThreadEndsWithoutRunning)
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    { pal::Thread_t thread([ran] { *ran = true; return 0u; }, true); }
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(*ran);
}

// A thread still running when its object goes keeps its own state and finishes normally.
TEST(PalThread, ThreadLetGoFinishesOnItsOwn)
{
    pal::Event_t go(true, false), done(true, false);
    { pal::Thread_t thread([go, done]() mutable { go.Wait(pal::kInfinite); done.Set(); return 0u; }, false); }
    go.Set();
    EXPECT_TRUE(done.Wait(5000));
}

TEST(PalThread, EntryRunsWithAnAlternateSignalStack)
{
    std::atomic<bool> hasAltStack{false};
    pal::Thread_t thread([&] {
        stack_t current{};
        hasAltStack = sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
        return 0u;
    }, false);
    ASSERT_TRUE(thread.Join(5000));
    EXPECT_TRUE(hasAltStack);
}

TEST(PalMutex, RecursiveTimedAndOwnedByOneThread)
{
    pal::Mutex_t mutex(true);
    EXPECT_TRUE(mutex.IsHeldByCaller());
    EXPECT_TRUE(mutex.Wait(0)) << "the owner may wait again";
    std::atomic<int> otherResult{-1};
    std::thread other([&] {
        otherResult = mutex.Wait(20) ? 1 : 0;
        try {
            mutex.Release();
            otherResult = 2;
        } catch (const pal::SystemError_t& e) {
            if (e.Code() != EPERM) otherResult = 3;
        }
    });
    other.join();
    EXPECT_EQ(otherResult.load(), 0) << "timed out, and a release by a non-owner is refused";
    mutex.Release();
    EXPECT_TRUE(mutex.IsHeldByCaller()) << "held twice, released once";
    mutex.Release();
    EXPECT_FALSE(mutex.IsHeldByCaller());
    EXPECT_THROW(mutex.Release(), pal::SystemError_t);
    std::thread taker([&] { otherResult = mutex.Wait(1000) ? 1 : 0; mutex.Release(); });
    taker.join();
    EXPECT_EQ(otherResult.load(), 1);
}

} // namespace
