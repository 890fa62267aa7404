// The unit's end of a pseudo-terminal: each thread that uses it has a wake signal of its own
// while it runs, and only while it runs.

#include "SIM_Pty.h"

#include "glo/GLO_Exception.h"
#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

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

// The unit's first read after a write watches for the host's answer; over the longest watch
// its time-out (which bounds the watch), the host's bytes and the abort event still end it
// promptly.
TEST(PtyPort, AReadAfterAWriteEndsByTimeOutBytesOrTheAbortEventWhileItWatches)
{
    using Ms_t = std::chrono::milliseconds;
    enum class Ending_t { kTimeOut, kBytes, kAbort };
    const Ending_t rows[] = {Ending_t::kTimeOut, Ending_t::kBytes, Ending_t::kAbort};
    for (const Ending_t ending : rows) {
        SCOPED_TRACE(static_cast<int>(ending));
        sim::PtyPort_t port;
        port.SetAnswerSpin(spo::kMaxAnswerSpinUs);
        const int host = ::open(port.GetSlavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(host, 0);
        thr::Event_t abort;
        const std::uint8_t* bytes = nullptr;
        const std::uint32_t timeout = ending == Ending_t::kTimeOut ? 30 : 2000;
        auto reader = std::async(std::launch::async, [&] {
            const std::uint8_t ack = 0x06;
            port.Write(&ack, 1, 1000, abort);
            return port.Read(bytes, timeout, abort);
        });
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(Ms_t(30));
        const auto cause = std::chrono::steady_clock::now();
        const std::uint8_t block = 0x10;
        if (ending == Ending_t::kBytes) ASSERT_EQ(::write(host, &block, 1), 1);
        if (ending == Ending_t::kAbort) abort.Set();
        switch (ending) {
        case Ending_t::kTimeOut:
            EXPECT_THROW(reader.get(), glo::Timeout_t);
            EXPECT_LT(std::chrono::steady_clock::now() - start, Ms_t(timeout + 60));
            break;
        case Ending_t::kBytes:
            EXPECT_EQ(reader.get(), 1u);
            EXPECT_EQ(bytes[0], block);
            EXPECT_LT(std::chrono::steady_clock::now() - cause, Ms_t(50));
            break;
        case Ending_t::kAbort:
            EXPECT_THROW(reader.get(), glo::Terminate_t);
            EXPECT_LT(std::chrono::steady_clock::now() - cause, Ms_t(50));
            break;
        }
        ::close(host);
    }
}

} // namespace
