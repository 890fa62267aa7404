// SIM_Pty.cpp - the unit's end of a pseudo-terminal pair.

#include "SIM_Pty.h"

#include "glo/GLO_Exception.h"
#include "iol/IOL_Link.h"
#include "spo/SPO_LineSpeed.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace sim {

namespace {

std::atomic<std::uint64_t> nextPortSerial{1};
std::atomic<std::uint64_t> nextThreadNumber{1};

// The thread's number among the threads that used a port (thread ids are used again once a
// thread has ended; these numbers are not).
std::uint64_t ThisThreadNumber()
{
    thread_local const std::uint64_t number = nextThreadNumber++;
    return number;
}

// The port whose ticker the thread found last: a thread that keeps to one port finds its
// ticker without the lock.
thread_local std::uint64_t tlsTickedPort = 0;

// gettid is a system call each time: asked once per thread.
pid_t ThisThread()
{
    thread_local const pid_t self = gettid();
    return self;
}

} // namespace

struct PtyPort_t::Tickers_t {
    std::mutex lock;
    std::vector<Ticker_t> list;

    // With the lock held.
    void Drop(std::uint64_t thread)
    {
        const auto mine = std::stable_partition(list.begin(), list.end(), [thread](const Ticker_t& t) { return t.thread != thread; });
        for (auto t = mine; t != list.end(); ++t) timer_delete(t->timer);
        list.erase(mine, list.end());
    }
};

PtyPort_t::PtyPort_t() : serial_(nextPortSerial++), tickers_(std::make_shared<Tickers_t>())
{
    char name[256] = {};
    termios raw {};
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) throw glo::FileError_t(__FILE__, __LINE__, "/dev/ptmx");
    slavePath_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    spin_ = std::make_unique<spo::AnswerSpin_t>(master_);
}

void PtyPort_t::SetAnswerSpin(std::uint32_t microseconds) noexcept
{
    answerSpinUs_ = std::min(microseconds, spo::kMaxAnswerSpinUs);
}

PtyPort_t::~PtyPort_t()
{
    {
        const std::lock_guard<std::mutex> hold(tickers_->lock);
        for (const Ticker_t& ticker : tickers_->list) timer_delete(ticker.timer);
        tickers_->list.clear();
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void PtyPort_t::Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort)
{
    const bool ticked = TickThisThread();
    std::optional<std::uint32_t> start;  // read once the line first cannot take everything
    std::size_t written = 0;
    while (written < count) {
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        // Without the wake signal a write waits for room first, so that it cannot block.
        pollfd entry {master_, POLLOUT, 0};
        const ssize_t n = ticked || ::poll(&entry, 1, 5) > 0 ? ::write(master_, bytes + written, count - written) : 0;
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EIO) return;  // nobody listens
        if (!start) start = iol::TickCount();
        if (iol::HasTimedOut(*start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
    }
    answerDue_ = true;
}

std::uint32_t PtyPort_t::GetLineSpeed() const { return spo::GetLineSpeed(master_); }

std::size_t PtyPort_t::TickerCount() const
{
    const std::lock_guard<std::mutex> hold(tickers_->lock);
    return tickers_->list.size();
}

bool PtyPort_t::TickThisThread()
{
    if (tlsTickedPort == serial_) return true;
    const std::uint64_t thread = ThisThreadNumber();
    const std::lock_guard<std::mutex> hold(tickers_->lock);
    const auto& list = tickers_->list;
    const bool known = std::any_of(list.begin(), list.end(), [thread](const Ticker_t& t) { return t.thread == thread; });
    if (!known && !StartTicker(thread)) return false;
    tlsTickedPort = serial_;
    return true;
}

// With the lock held: a periodic timer whose signal goes to the calling thread only, until the
// thread or the port ends.
bool PtyPort_t::StartTicker(std::uint64_t thread)
{
    // The ports the thread has a ticker of: when it ends, the ports still open drop them.
    struct ThreadTickers_t {
        std::uint64_t thread = 0;
        std::vector<std::weak_ptr<Tickers_t>> ports;
        ~ThreadTickers_t()
        {
            for (const std::weak_ptr<Tickers_t>& port : ports) {
                if (const std::shared_ptr<Tickers_t> tickers = port.lock()) {
                    const std::lock_guard<std::mutex> hold(tickers->lock);
                    tickers->Drop(thread);
                }
            }
        }
    };
    thread_local ThreadTickers_t mine;
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = pal::WakeSignal();
    event._sigev_un._tid = ThisThread();  // sigev_notify_thread_id, which glibc does not name
    timer_t timer {};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return false;
    constexpr long kTickNs = 10'000'000;
    const itimerspec every {{0, kTickNs}, {0, kTickNs}};
    timer_settime(timer, 0, &every, nullptr);
    tickers_->list.push_back({thread, timer});
    mine.thread = thread;
    mine.ports.erase(std::remove_if(mine.ports.begin(), mine.ports.end(), [](const std::weak_ptr<Tickers_t>& p) { return p.expired(); }),
                     mine.ports.end());
    mine.ports.push_back(tickers_);
    return true;
}

std::size_t PtyPort_t::Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort)
{
    const std::uint32_t start = iol::TickCount();
    const bool answerDue = answerDue_.exchange(false);
    if (!TickThisThread()) return PolledRead(bytes, start, timeout, abort);
    // The answer to a write is watched for before the blocking read, which then finds it.
    const std::uint32_t spinUs = answerSpinUs_;
    if (answerDue && spinUs > 0 && timeout > 0)
        spin_->Spin(static_cast<std::uint32_t>(std::min<std::uint64_t>(spinUs, std::uint64_t {timeout} * 1000)), abort);
    for (;;) {
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        // The unit's reads mostly wait for the host's next block: a blocking read wakes
        // sooner and costs less than a poll and a read. The wake signal ends it within 10 ms.
        const ssize_t n = ::read(master_, buffer_, sizeof buffer_);
        if (n > 0) {
            bytes = buffer_;
            return static_cast<std::size_t>(n);
        }
        // Nobody has the other end open: reads fail at once.
        if (n < 0 && errno == EIO) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (iol::HasTimedOut(start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
    }
}

// For a thread that cannot have the wake signal: a read only once poll has seen bytes.
std::size_t PtyPort_t::PolledRead(const std::uint8_t*& bytes, std::uint32_t start, std::uint32_t timeout, const thr::Event_t& abort)
{
    for (;;) {
        if (abort.Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
        // A few milliseconds at a time, to look at the abort event.
        pollfd entry {master_, POLLIN, 0};
        if (::poll(&entry, 1, 5) > 0) {
            const ssize_t n = ::read(master_, buffer_, sizeof buffer_);
            if (n > 0) {
                bytes = buffer_;
                return static_cast<std::size_t>(n);
            }
            // Nobody has the other end open: the hang-up wakes every wait.
            if (entry.revents & POLLHUP) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (iol::HasTimedOut(start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
    }
}

} // namespace sim
