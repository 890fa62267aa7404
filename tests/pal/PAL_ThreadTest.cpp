// Threads: suspended start, timed join, and the end of a thread that is let go.

#include "pal/PAL_Event.h"
#include "pal/PAL_Mutex.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Thread.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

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

// A thread whose entry has returned waits for the next thread's entry and runs it: each entry
// keeps its own suspension, exit code and end, and more threads than wait are still started.
TEST(PalThread, AnEndedThreadRunsTheNextEntry)
{
    std::uint32_t first = 0;
    {
        pal::Thread_t thread([] { return 3u; }, false);
        ASSERT_TRUE(thread.Join(5000));
        EXPECT_EQ(thread.GetExitCode(), 3u);
        first = thread.GetId();
    }
    // The ended thread waits for work once it is past its end: try a few times.
    bool reused = false;
    for (int attempt = 0; attempt < 100 && !reused; ++attempt) {
        std::atomic<bool> ran{false};
        pal::Thread_t thread([&] { ran = true; return 5u; }, true);
        EXPECT_TRUE(thread.IsSuspended());
        EXPECT_FALSE(thread.Join(0));
        EXPECT_FALSE(ran) << "a reused thread still waits for Resume";
        thread.Resume();
        ASSERT_TRUE(thread.Join(5000));
        EXPECT_TRUE(ran);
        EXPECT_EQ(thread.GetExitCode(), 5u);
        reused = thread.GetId() == first;
        first = thread.GetId();
        if (!reused) std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(reused);

    // Never resumed: the reused thread runs nothing and is free for the next one.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    { pal::Thread_t thread([ran] { *ran = true; return 0u; }, true); }
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(*ran);

    // Eight at once, all blocked until the end: none waits for another to finish.
    pal::Event_t go(true, false);
    std::atomic<int> started{0};
    std::vector<std::unique_ptr<pal::Thread_t>> many;
    for (int i = 0; i < 8; ++i)
        many.push_back(std::make_unique<pal::Thread_t>([go, &started, i] {
            ++started;
            go.Wait(pal::kInfinite);
            return static_cast<std::uint32_t>(i);
        }, false));
    for (int i = 0; i < 500 && started < 8; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(started.load(), 8);
    go.Set();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(many[i]->Join(5000));
        EXPECT_EQ(many[i]->GetExitCode(), static_cast<std::uint32_t>(i));
    }
}

// A child of fork has none of the threads that waited in its parent: its threads still run.
TEST(PalThread, AChildOfForkStartsThreadsOfItsOwn)
{
    {
        pal::Thread_t thread([] { return 0u; }, false);
        ASSERT_TRUE(thread.Join(5000));
    }
    std::this_thread::sleep_for(20ms);  // the ended thread now waits for the next entry
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> ran{false};
        pal::Thread_t thread([&] { ran = true; return 0u; }, false);
        ::_exit(thread.Join(5000) && ran ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
