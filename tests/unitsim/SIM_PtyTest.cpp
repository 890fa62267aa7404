// The unit's end of a pseudo-terminal: each thread that uses it has a wake signal of its own
// while it runs, and only while it runs.

#include "SIM_Pty.h"

#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// A port that serves a long run of short-lived threads (one per exchange) keeps no ticker of
// the threads that have ended.
TEST(PtyPort, TheTickerOfAThreadGoesWithTheThread)
{
    sim::PtyPort_t port;
    thr::Event_t never(true, false);
    const std::uint8_t byte = 0x10;
    const auto exchange = [&] { port.Write(&byte, 1, 1000, never); };
    std::size_t whileRunning = 0;
    std::thread([&] {
        exchange();
        exchange();  // the same thread: the same ticker
        whileRunning = port.TickerCount();
    }).join();
    EXPECT_EQ(whileRunning, 1u);
    for (int i = 0; i < 40; ++i) std::thread(exchange).join();
    EXPECT_EQ(port.TickerCount(), 0u);
    // A thread whose port has closed before it ends leaves nothing behind either.
    std::thread([&never, byte] {
        sim::PtyPort_t shortLived;
        shortLived.Write(&byte, 1, 1000, never);
    }).join();
}

} // namespace
