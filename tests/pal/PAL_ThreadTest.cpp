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

// What the kept entries below leave behind in thread-local storage, and its registered reset.
thread_local int t_leftBehind = 0;
[[maybe_unused]] const bool g_leftBehindReset = (pal::AddThreadEntryReset([] { t_leftBehind = 0; }), true);

// Runs one kept entry to its end; the id of the thread it ran on.
std::uint32_t RunKept(const std::function<std::uint32_t()>& entry, std::uint32_t expectedCode)
{
    pal::Thread_t thread(entry, false, true);
    EXPECT_TRUE(thread.Join(5000));
    EXPECT_EQ(thread.GetExitCode(), expectedCode);
    return thread.GetId();
}

// A kept thread whose entry has returned runs the next kept entry: each entry keeps its own
// suspension, exit code and end, starts with the registered thread-local state reset, and more
// kept threads than wait are still started.
TEST(PalThread, AKeptThreadRunsTheNextKeptEntryWithItsStateReset)
{
    std::uint32_t previous = RunKept([] { t_leftBehind = 42; return 3u; }, 3u);
    // The ended thread waits for work once it is past its end: try a few times.
    bool reused = false;
    for (int attempt = 0; attempt < 100 && !reused; ++attempt) {
        std::atomic<bool> ran{false};
        std::atomic<int> seen{-1};
        pal::Thread_t thread([&] { seen = t_leftBehind; t_leftBehind = 42; ran = true; return 5u; }, true, true);
        EXPECT_TRUE(thread.IsSuspended());
        EXPECT_FALSE(thread.Join(0));
        EXPECT_FALSE(ran) << "a kept thread still waits for Resume";
        thread.Resume();
        ASSERT_TRUE(thread.Join(5000));
        EXPECT_TRUE(ran);
        EXPECT_EQ(seen.load(), 0) << "the last entry's thread-local state was reset";
        EXPECT_EQ(thread.GetExitCode(), 5u);
        reused = thread.GetId() == previous;
        previous = thread.GetId();
        if (!reused) std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(reused);

    // Never resumed: the kept thread runs nothing and is free for the next one.
    std::this_thread::sleep_for(5ms);
    auto ran = std::make_shared<std::atomic<bool>>(false);
    { pal::Thread_t thread([ran] { *ran = true; return 0u; }, true, true); }
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(*ran);
    (void)RunKept([] { return 9u; }, 9u);  // the next entry ends with its own code

    // Eight at once, all blocked until the end: none waits for another to finish.
    pal::Event_t go(true, false);
    std::atomic<int> started{0};
    std::vector<std::unique_ptr<pal::Thread_t>> many;
    for (int i = 0; i < 8; ++i)
        many.push_back(std::make_unique<pal::Thread_t>([go, &started, i] {
            ++started;
            go.Wait(pal::kInfinite);
            return static_cast<std::uint32_t>(i);
        }, false, true));
    for (int i = 0; i < 500 && started < 8; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(started.load(), 8);
    go.Set();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(many[i]->Join(5000));
        EXPECT_EQ(many[i]->GetExitCode(), static_cast<std::uint32_t>(i));
    }
}

// Kept threads handed entries back to back from several threads at once, each entry returning
// at once so that its thread goes back to wait while the next hand-over wakes it: every entry
// runs exactly once and ends (a wake-up lost, or a waiting slot freed while it is woken, shows
// here; the sanitizers see the latter).
TEST(PalThread, KeptEntriesHandedBackToBackEachRunOnce)
{
    constexpr int kHanders = 4, kEntries = 150;
    std::atomic<int> runs{0};
    std::vector<std::thread> handers;
    for (int h = 0; h < kHanders; ++h)
        handers.emplace_back([&runs, h] {
            for (int i = 0; i < kEntries; ++i) {
                const auto code = static_cast<std::uint32_t>(h * 1000 + i);
                pal::Thread_t thread([&runs, code] { ++runs; return code; }, i % 2 == 0, true);
                if (i % 2 == 0) thread.Resume();
                EXPECT_TRUE(thread.Join(5000));
                EXPECT_EQ(thread.GetExitCode(), code);
            }
        });
    for (std::thread& t : handers) t.join();
    EXPECT_EQ(runs.load(), kHanders * kEntries);
}

// Threads not asked to be kept are never handed another entry, and a kept entry never lands on
// one of them.
TEST(PalThread, OnlyKeptEntriesShareAThread)
{
    pal::Event_t hold(true, false);
    std::atomic<std::uint32_t> plainId{0};
    pal::Thread_t plain([&] { plainId = static_cast<std::uint32_t>(::gettid()); hold.Wait(pal::kInfinite); return 0u; }, false);
    for (int i = 0; i < 500 && plainId == 0; ++i) std::this_thread::sleep_for(1ms);
    for (int i = 0; i < 5; ++i) EXPECT_NE(RunKept([] { return 1u; }, 1u), plainId.load());
    hold.Set();
    ASSERT_TRUE(plain.Join(5000));
}

// A child of fork has none of the kept threads that waited in its parent: its threads still run.
TEST(PalThread, AChildOfForkStartsThreadsOfItsOwn)
{
    (void)RunKept([] { return 0u; }, 0u);
    std::this_thread::sleep_for(20ms);  // the ended thread now waits for the next entry
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> ran{false};
        pal::Thread_t thread([&] { ran = true; return 0u; }, false, true);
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
