#ifndef PAL_THREAD_H
#define PAL_THREAD_H
// PAL_Thread.h - an operating-system thread that may start suspended, with a timed join.
// Every thread started here first gives itself an alternate signal stack, so that a fault
// on it can still be reported.
//
// A kept thread (asked for by its creator) does not end with its entry: it waits a while for
// the next kept Thread_t's entry and runs it instead of a new thread being made. A program that
// runs one short job after another behind a dialog (a route calculation) then pays neither for
// a new thread nor for the scheduler's wait to place one. Before each entry on a kept thread the
// thread-local state that libraries registered (AddThreadEntryReset) is put back to its
// defaults, so an entry sees what it would see on a new thread; each Thread_t keeps its own
// suspension, end and exit code.

#include <cstdint>
#include <functional>
#include <memory>

namespace pal {

class Thread_t {
public:
    using Entry_t = std::function<std::uint32_t()>;

    // A suspended thread exists at once but runs its entry only after Resume.
    // Throws SystemError_t when no thread can be started.
    Thread_t(Entry_t entry, bool suspended, bool kept = false);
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
    struct Idle_t;

private:
    void HandOver();

    std::shared_ptr<State_t> state_;
    std::shared_ptr<Idle_t> reserved_;  // the waiting kept thread taken for a suspended entry
    std::uint32_t id_ = 0;
};

// Registers a function that puts the calling thread's thread-local state of a library back to its
// defaults; every registered function runs on a kept thread before each entry. Meant for static
// initialisers (at most 16 functions; more are a programming error and are ignored).
void AddThreadEntryReset(void (*reset)());

} // namespace pal

#endif
