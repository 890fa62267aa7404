// Events: manual and automatic reset, timed waits, and the wait for the first of several.

#include "pal/PAL_Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(PalEvent, ManualResetStaysSignalledUntilReset)
{
    pal::Event_t event(true, false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(PalEvent, AutoResetReleasesOneWaitOnly)
{
    pal::Event_t event(false, true);
    EXPECT_TRUE(event.IsSignalled());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
}

TEST(PalEvent, TimedWaitTimesOutAndWakesOnSet)
{
    pal::Event_t event(true, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    std::thread setter([copy = event]() mutable {
        std::this_thread::sleep_for(20ms);
        copy.Set();
    });
    EXPECT_TRUE(event.Wait(pal::kInfinite)) << "a copy is a handle of the same event";
    setter.join();
}

TEST(PalEvent, WaitAnyGivesTheLowestSignalledIndex)
{
    pal::Event_t a(true, false), b(false, false), c(true, false);
    EXPECT_EQ(pal::WaitAny({a, b, c}, 0), -1);
    EXPECT_EQ(pal::WaitAny({}, 10), -1);
    c.Set();
    b.Set();
    EXPECT_EQ(pal::WaitAny({a, b, c}, 0), 1);
    EXPECT_FALSE(b.IsSignalled()) << "the automatic event was consumed";
    EXPECT_EQ(pal::WaitAny({a, b, c}, 0), 2);
    EXPECT_TRUE(c.IsSignalled()) << "the manual event stays set";
}

TEST(PalEvent, WaitAnyWakesForAnEventSetLater)
{
    pal::Event_t reply(true, false), terminate(true, false);
    std::thread setter([terminate]() mutable {
        std::this_thread::sleep_for(20ms);
        terminate.Set();
    });
    EXPECT_EQ(pal::WaitAny({reply, terminate}, 5000), 1);
    setter.join();
}

// Several threads wait on one automatic event; each Set releases exactly one of them.
TEST(PalEvent, AutoResetHandsEachSetToOneWaiter)
{
    pal::Event_t event(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(5000)) ++released;
        });
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(5ms);
        event.Set();
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (released < i + 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(released.load(), i + 1);
    }
    for (auto& t : waiters) t.join();
    EXPECT_FALSE(event.IsSignalled());
}

// Zero-time polls see an unset event without the lock; a set automatic event must still go to
// exactly one of several threads polling it at once, and a manual one to all of them.
TEST(PalEvent, ZeroTimePollsRacingForOneSet)
{
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual reset" : "automatic reset");
        pal::Event_t event(manual, false);
        constexpr int kSets = 300, kPollers = 3;
        std::atomic<int> taken{0}, round{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> pollers;
        for (int i = 0; i < kPollers; ++i)
            pollers.emplace_back([&] {
                int seen = -1;  // a manual event counts once per poller and round
                while (!stop) {
                    const int r = round.load();
                    if (r != seen && event.Wait(0)) {
                        ++taken;
                        seen = r;
                    }
                }
            });
        for (int k = 0; k < kSets; ++k) {
            event.Set();
            const auto deadline = std::chrono::steady_clock::now() + 2s;
            const int want = manual ? (k + 1) * kPollers : k + 1;
            while (taken < want && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            if (manual) event.Reset();
            ++round;
        }
        stop = true;
        for (auto& t : pollers) t.join();
        EXPECT_EQ(taken.load(), manual ? kSets * kPollers : kSets);
    }
}

} // namespace

namespace {

bool DescriptorReadable(int fd, int waitMs = 0)
{
    pollfd entry {fd, POLLIN, 0};
    return ::poll(&entry, 1, waitMs) == 1 && (entry.revents & POLLIN);
}

// The descriptor follows the event through every change of state, whoever makes it.
TEST(PalEvent, PollDescriptorIsReadableExactlyWhileSignalled)
{
    pal::Event_t manual(true, true);
    const int fd = manual.PollDescriptor();
    EXPECT_EQ(fd, manual.PollDescriptor());
    EXPECT_TRUE(DescriptorReadable(fd));
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(DescriptorReadable(fd));
    manual.Reset();
    EXPECT_FALSE(DescriptorReadable(fd));
    manual.Set();
    manual.Set();
    EXPECT_TRUE(DescriptorReadable(fd));
    manual.Reset();
    EXPECT_FALSE(DescriptorReadable(fd));

    pal::Event_t automatic(false, false);
    const int autoFd = automatic.PollDescriptor();
    EXPECT_FALSE(DescriptorReadable(autoFd));
    automatic.Set();
    EXPECT_TRUE(DescriptorReadable(autoFd));
    EXPECT_EQ(pal::WaitAny({automatic}, 0), 0);
    EXPECT_FALSE(DescriptorReadable(autoFd));
}

TEST(PalEvent, PollOnTheDescriptorWakesWhenAnotherThreadSets)
{
    pal::Event_t event(true, false);
    const int fd = event.PollDescriptor();
    std::thread setter([copy = event]() mutable {
        std::this_thread::sleep_for(20ms);
        copy.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DescriptorReadable(fd, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    setter.join();
}

// A pipe: a blocking read of it ends only with bytes or a signal.
struct Pipe_t {
    Pipe_t()
    {
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    }
    ~Pipe_t()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Put(char c) const { ASSERT_EQ(::write(fds[1], &c, 1), 1); }
    int fds[2] = {-1, -1};
};

TEST(PalEvent, ReadUnlessSetReadsWhatComesAndEndsAtOnceOnSet)
{
    const Pipe_t pipe;
    pal::Event_t event(true, false);
    char got = 0;
    pipe.Put('x');
    EXPECT_EQ(event.ReadUnlessSet(pipe.fds[0], &got, 1), 1);
    EXPECT_EQ(got, 'x');
    EXPECT_FALSE(::fcntl(pipe.fds[0], F_GETFL) & O_NONBLOCK);

    auto reader = std::async(std::launch::async, [&] {
        errno = 0;
        const long n = event.ReadUnlessSet(pipe.fds[0], &got, 1);
        return std::make_pair(n, errno);
    });
    std::this_thread::sleep_for(30ms);
    // Another thread in such a read on the same event waits another way. (Should the reader not
    // have begun yet, this thread would be the one left in the read: a byte after 2 s ends it,
    // so that the test fails rather than hangs.)
    pal::Event_t answered(true, false);
    auto rescue = std::async(std::launch::async, [&] {
        if (!answered.Wait(2000)) pipe.Put('y');
    });
    errno = 0;
    const long mine = event.ReadUnlessSet(pipe.fds[0], &got, 1);
    const int mineError = errno;
    answered.Set();
    rescue.wait();
    if (mine != -1) {
        event.Set();
        reader.wait();
        FAIL() << "the reader had not begun its read after 30 ms";
    }
    EXPECT_EQ(mineError, EBUSY);
    const auto set = std::chrono::steady_clock::now();
    event.Set();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready) << "the read was not ended";
    EXPECT_LT(std::chrono::steady_clock::now() - set, 100ms);
    EXPECT_EQ(reader.get(), std::make_pair(-1L, EINTR));
    EXPECT_FALSE(::fcntl(pipe.fds[0], F_GETFL) & O_NONBLOCK);
    // Once set, a read ends before it begins.
    auto late = std::async(std::launch::async, [&] { return event.ReadUnlessSet(pipe.fds[0], &got, 1); });
    if (late.wait_for(2s) != std::future_status::ready) pipe.Put('x');
    EXPECT_EQ(late.get(), -1);
}

// Sets at every moment of the reader's way into the read, including just before it blocks:
// none is lost.
TEST(PalEvent, ReadUnlessSetLosesNoSetRacingWithTheRead)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const Pipe_t pipe;
        pal::Event_t event(true, false);
        std::atomic<bool> started {false};
        auto reader = std::async(std::launch::async, [&] {
            char got = 0;
            started = true;
            while (!event.Wait(0)) event.ReadUnlessSet(pipe.fds[0], &got, 1);
        });
        while (!started) {}
        const auto spin = std::chrono::nanoseconds(random() % 40000);
        for (const auto until = std::chrono::steady_clock::now() + spin; std::chrono::steady_clock::now() < until;) {}
        event.Set();
        if (reader.wait_for(2s) != std::future_status::ready) {
            pipe.Put('x');  // lets the reader go before the failure is reported
            reader.wait();
            FAIL() << "a Set was lost in round " << round;
        }
    }
}

// A waiter that frees its event as soon as it sees it set (a worker's "done" event): the Set
// that it saw must touch nothing of the event afterwards, whether the waiter slept or polled.
TEST(PalEvent, SetTouchesNothingOnceItsWaiterMayHaveFreedTheEvent)
{
    for (int round = 0; round < 2000; ++round) {
        const bool polls = round % 3 == 2;
        auto* event = new pal::Event_t(polls || round % 2 == 0, false);
        std::atomic<bool> waiting {false};
        std::thread waiter([event, polls, &waiting] {
            waiting = true;
            if (polls)
                while (!event->Wait(0)) {}
            else
                event->Wait(2000);
            delete event;
        });
        while (!waiting) {}
        event->Set();
        waiter.join();
    }
}

} // namespace

