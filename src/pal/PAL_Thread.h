#ifndef PAL_THREAD_H
#define PAL_THREAD_H
// PAL_Thread.h - an operating-system thread that may start suspended, with a timed join.
// Every thread started here first gives itself an alternate signal stack, so that a fault
// on it can still be reported.

#include <cstdint>
#include <functional>
#include <memory>

namespace pal {

class Thread_t {
public:
    using Entry_t = std::function<std::uint32_t()>;

    // A suspended thread exists at once but runs its entry only after Resume.
    // Throws SystemError_t when no thread can be started.
    Thread_t(Entry_t entry, bool suspended);
    // A thread that still runs is left to finish on its own (its state lives until it ends);
    // a thread that was never resumed ends without running its entry.
    ~Thread_t();
    Thread_t(const Thread_t&) = delete;
    Thread_t& operator=(const Thread_t&) = delete;

    void Resume();
    // True when the thread has ended within milliseconds (0 tests; kInfinite waits).
    bool Join(std::uint32_t milliseconds);
    bool HasEnded() const;
    // True while a thread started suspended waits for Resume.
    bool IsSuspended() const;
    // The kernel's thread id.
    std::uint32_t GetId() const noexcept { return id_; }
    // The entry's result; 0 until the thread has ended.
    std::uint32_t GetExitCode() const;

    struct State_t;

private:
    std::shared_ptr<State_t> state_;
    std::uint32_t id_ = 0;
};

} // namespace pal

#endif
