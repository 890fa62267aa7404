// Threads, events and the stoppable worker, including a worker that outlives its owner.

#include "thr/THR_Event.h"
#include "thr/THR_EventThread.h"
#include "thr/THR_Mutex.h"
#include "thr/THR_OsThread.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ThrEvent, WaitsAndWaitForAny)
{
    // The second argument chooses manual or automatic reset, and the third is the initial state,
    // here not set.
    thr::Event_t manual(nullptr, true, false, nullptr);
    thr::Event_t automatic(nullptr, false, false, nullptr);
    EXPECT_FALSE(manual.Wait(10));
    EXPECT_EQ(thr::WaitForAny({&manual, &automatic}, 0), thr::kWaitTimeout);
    automatic.Set();
    // The result is the zero-based index of the event that was set, so 1 means the automatic one.
    // That successful wait also resets it, which is why the next wait on it fails.
    EXPECT_EQ(thr::WaitForAny({&manual, &automatic}, 0), 1);
    EXPECT_FALSE(automatic.Wait(0));

    thr::Event_t second = manual.Duplicate();
    second.Set();
    EXPECT_TRUE(manual.Wait(0)) << "a duplicate is the same event";
    manual.Reset();
    EXPECT_FALSE(second.Wait(0));
}

TEST(ThrEvent, NamedObjectsAreRefused)
{
    try {
        // Only unnamed objects are supported. A name is refused with ENOTSUP and not silently
        // ignored, as a caller would otherwise believe the event is shared.
        thr::Event_t named(nullptr, true, false, "Global\\Something");
        FAIL() << "named events are not supported";
    } catch (const win::Error_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(ENOTSUP));
    }
    EXPECT_THROW(thr::Mutex_t(nullptr, false, "name"), win::Error_t);
}

TEST(ThrMutex, ReleaseByAnotherThreadThrows)
{
    // Created as owned by the test's thread. The other thread gets EPERM, and the failed attempt
    // leaves the ownership alone, so the release at the end succeeds.
    thr::Mutex_t mutex(nullptr, true, nullptr);
    bool threw = false;
    std::thread other([&] {
        try {
            mutex.Release();
        } catch (const win::Error_t& e) {
            threw = e.GetCode() == static_cast<std::uint32_t>(EPERM);
        }
    });
    other.join();
    EXPECT_TRUE(threw);
    mutex.Release();
}

// Hands its argument back as the exit code, so 42 in must be 42 out.
std::uint32_t ReturnArgument(void* argument)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(argument));
}

TEST(ThrOsThread, CreatedSuspendedRunsAfterResume)
{
    thr::OsThread_t thread(nullptr, 0, ReturnArgument, reinterpret_cast<void*>(42), thr::kCreateSuspended);
    EXPECT_FALSE(thread.Wait(20));
    thread.Resume();
    EXPECT_TRUE(thread.Wait(5000));
    EXPECT_EQ(thread.GetExitCode(), 42u);
}

// Written by the worker thread and read by the test, hence the atomics.
struct Worker_t {
    std::atomic<int> loops{0};
    std::atomic<bool> sawStop{false};
};

// The 1 ms wait is both the pause and the stop check: each timeout counts one loop, and a set stop
// event ends the thread.
std::uint32_t StoppableEntry(void* argument)
{
    auto* args = static_cast<thr::EventThread_t::Args_t*>(argument);
    auto* worker = static_cast<Worker_t*>(args->userData);
    while (!args->stopEvent->Wait(1)) ++worker->loops;
    worker->sawStop = true;
    return 0;
}

TEST(ThrEventThread, StopSignalsAndWaits)
{
    Worker_t worker;
    // The loop below waits for the first count, so that Stop meets a thread that is already
    // running its loop.
    thr::EventThread_t thread(StoppableEntry, &worker, false);
    while (worker.loops == 0) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(thread.Stop(5000));
    EXPECT_TRUE(worker.sawStop);
}

std::uint32_t EndAtOnce(void*)
{
    return 0;
}

TEST(ThrEventThread, StopOnAnEndedThreadDoesNotSignal)
{
    thr::EventThread_t thread(EndAtOnce, nullptr, false);
    ASSERT_TRUE(thread.GetThread().Wait(5000));
    // The thread has ended, so a timeout of 0 is enough, and the stop event stays unset.
    EXPECT_TRUE(thread.Stop(0));
    EXPECT_FALSE(thread.GetStopEvent().Wait(0));
}

TEST(ThrEventThread, SuspendedStartAndUnresumedDestruction)
{
    // The worker lives outside the inner scope, so its count can still be read after the thread
    // object is gone.
    Worker_t worker;
    {
        thr::EventThread_t thread(StoppableEntry, &worker, true);
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(worker.loops.load(), 0);
    }
    EXPECT_EQ(worker.loops.load(), 0) << "a thread never resumed never runs";

    thr::EventThread_t thread(StoppableEntry, &worker, true);
    thread.Resume();
    while (worker.loops == 0) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(thread.Stop(5000));
}

// The owner gives up after its 3 s stop wait while the thread still runs; the thread then
// keeps using the events and the argument block. Under AddressSanitizer a use of freed memory
// here fails the run.
struct Stubborn_t {
    thr::Event_t release{nullptr, true, false, nullptr};
    thr::Event_t finished{nullptr, true, false, nullptr};
};

std::uint32_t IgnoresStop(void* argument)
{
    auto* args = static_cast<thr::EventThread_t::Args_t*>(argument);
    auto* stubborn = static_cast<Stubborn_t*>(args->userData);
    // Ignores the stop request until the test sets release, by which time the owner is destroyed.
    // Finished is set only if the stop event was seen, so the test's last wait also proves that
    // the owner signalled it.
    stubborn->release.Wait(thr::kInfinite);
    const bool stopSeen = args->stopEvent->Wait(0);
    args->secondEvent->Set();
    if (stopSeen) stubborn->finished.Set();
    return 0;
}

TEST(ThrEventThread, ThreadOutlivingItsOwnerUsesNoFreedMemory)
{
    Stubborn_t stubborn;
    { thr::EventThread_t thread(IgnoresStop, &stubborn, false); }
    stubborn.release.Set();
    EXPECT_TRUE(stubborn.finished.Wait(5000));
}

} // namespace
