#ifndef SPO_ANSWERSPIN_H
#define SPO_ANSWERSPIN_H
// SPO_AnswerSpin.h - a short bounded busy wait for an answer due within microseconds.
//
// The far end of a pseudo-terminal (or of a fast line) answers a block just written within tens
// of microseconds, and a thread that sleeps in poll() or read() takes about as long again to be
// woken on a machine whose idle cores halt. A reader that expects such an answer first watches
// the descriptor for a bounded time through an edge-triggered epoll set. A zero-time epoll_wait
// takes none of the terminal's locks, while a poll() or an empty read of a terminal waits for
// bytes already on their way to it (and sleeps again).
//
// On a real line at its speed an answer takes milliseconds and no watch sees it: after a run of
// watches that ran out, the following ones are left out, more of them the longer the run (up to
// kMostWatchesLeftOut in a row), until a watch sees bytes again.

#include "thr/THR_Event.h"

#include <atomic>
#include <cstdint>

namespace spo {

// What a read expects of an answer's wait by default: long enough for a pseudo-terminal's round
// trip on a busy machine, nothing worth counting beside a real line's milliseconds.
constexpr std::uint32_t kAnswerSpinUs = 150;
// No spin lasts longer, whatever a caller asks.
constexpr std::uint32_t kMaxAnswerSpinUs = 100'000;
constexpr std::uint32_t kMostWatchesLeftOut = 63;

class AnswerSpin_t {
public:
    enum class End_t {
        kBytes,    // the descriptor has bytes to read
        kRanOut,   // none came within the time
        kAborted,  // the abort event was set
        kLeftOut,  // not watched: the last watches ran out
    };

    AnswerSpin_t() = default;
    // Watches fd, which stays the caller's; a spin that cannot have its epoll set never spins.
    explicit AnswerSpin_t(int fd);
    ~AnswerSpin_t();
    AnswerSpin_t(const AnswerSpin_t&) = delete;
    AnswerSpin_t& operator=(const AnswerSpin_t&) = delete;

    bool CanSpin() const noexcept { return epoll_ >= 0; }
    // Waits up to microseconds (at most kMaxAnswerSpinUs) for bytes that came after the last
    // spin that saw bytes (or after the spin was made), or for the abort event.
    // Safe to call from several threads.
    End_t Spin(std::uint32_t microseconds, const thr::Event_t& abort);

private:
    End_t Watch(std::uint32_t microseconds, const thr::Event_t& abort) const;

    int epoll_ = -1;
    // Watches run out in a row, and the watches still to leave out.
    std::atomic<std::uint32_t> ranOut_{0};
    std::atomic<std::uint32_t> leaveOut_{0};
};

} // namespace spo

#endif
