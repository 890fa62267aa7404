#ifndef SIM_PTY_H
#define SIM_PTY_H
// SIM_Pty.h - the unit's end of a pseudo-terminal pair: the program opens the other end (the
// slave path) as its serial port. While no program has it open, what the unit writes is lost
// and reads find nothing.
//
// The unit's end blocks in read() and write() themselves: every thread that uses the port gets
// a wake signal of its own every 10 ms from its first read or write until the port is closed
// (its blocking calls may end with EINTR), which bounds every wait, so that time-outs and the
// abort event are seen within 10 ms. Threads that share a port never take each other's.
// The first read after a write watches for the answer a short while before it blocks, as the
// host's serial port does (spo::AnswerSpin_t).

#include "spo/SPO_AnswerSpin.h"
#include "spo/SPO_Port.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class PtyPort_t : public spo::PortIntf_t {
public:
    // Opens a new pair in raw mode; glo::FileError_t when none can be made.
    PtyPort_t();
    ~PtyPort_t() override;
    PtyPort_t(const PtyPort_t&) = delete;
    PtyPort_t& operator=(const PtyPort_t&) = delete;

    const std::string& GetSlavePath() const noexcept { return slavePath_; }
    // The line's speed as the program last set it on its end (both ends share one line).
    std::uint32_t GetLineSpeed() const;
    // How many threads have their wake signal from the port now (tests).
    std::size_t TickerCount() const;
    // How long the first read after a write watches for the answer (0: never; at most
    // spo::kMaxAnswerSpinUs; spo::kAnswerSpinUs at first).
    void SetAnswerSpin(std::uint32_t microseconds) noexcept;
    void Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort) override;
    std::size_t Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort) override;

private:
    // Starts the wake signal for the calling thread (once per thread that uses the port);
    // false when it cannot be had.
    bool TickThisThread();
    bool StartTicker(std::uint64_t thread);
    std::size_t PolledRead(const std::uint8_t*& bytes, std::uint32_t start, std::uint32_t timeout, const thr::Event_t& abort);

    int master_ = -1;
    // Kept open so the pair keeps its settings while the program has the port closed.
    int slave_ = -1;
    std::string slavePath_;
    std::uint8_t buffer_[spo::kReadChunk] = {};
    std::unique_ptr<spo::AnswerSpin_t> spin_;
    std::atomic<std::uint32_t> answerSpinUs_{spo::kAnswerSpinUs};
    // A write has gone out since a read last began.
    std::atomic<bool> answerDue_{false};
    // This port among all ports, so that a thread can tell whether it has its ticker.
    const std::uint64_t serial_;
    struct Ticker_t {
        std::uint64_t thread;  // the thread's number among all threads that used a port
        timer_t timer;
    };
    // Shared with the threads that use the port: a thread that ends drops its own ticker.
    struct Tickers_t;
    std::shared_ptr<Tickers_t> tickers_;
};

} // namespace sim

#endif
