#ifndef PAL_EVENT_H
#define PAL_EVENT_H
// PAL_Event.h - events as the system's threads use them: manual or automatic reset, a timed wait,
// and a wait for the first of several events. An Event_t is a handle: copies share one event,
// which lives as long as any copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pal {

// Milliseconds: waits without a limit.
constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

class Event_t {
public:
    // A manual-reset event stays signalled until Reset; an automatic one releases one waiter
    // and resets itself.
    Event_t(bool manualReset, bool initiallySignalled);

    void Set();
    void Reset();
    // True when the event was signalled within milliseconds (0 tests without waiting).
    bool Wait(std::uint32_t milliseconds) const;
    // Shows the state without consuming an automatic reset.
    bool IsSignalled() const;
    // A descriptor that poll() sees readable while the event is signalled, so that a wait on a
    // device can end at once when the event is set. Made on first use; it belongs to the event
    // (never close it), and reading it is the event's business: an automatic event is still
    // taken by Wait. Throws std::system_error when no descriptor can be made.
    int PollDescriptor() const;
    // A read of a blocking descriptor (its termios VMIN and VTIME may bound it) that Set ends
    // at once: Set sends the reading thread WakeSignal(), which ends the read with EINTR, or,
    // if the read has not begun yet, makes the descriptor non-blocking for it (and blocking
    // again after it). The descriptor's other status flags (O_APPEND, O_ASYNC) are left clear.
    // Returns what read() returns; -1 with EINTR or EAGAIN when the event was set (or another
    // wake signal came), EBUSY when another thread is in such a read on this event (then wait
    // another way).
    long ReadUnlessSet(int fd, void* buffer, std::size_t size) const;

    bool operator==(const Event_t& other) const { return state_ == other.state_; }

    struct State_t;

private:
    friend int WaitAny(const std::vector<Event_t>&, std::uint32_t);
    std::shared_ptr<State_t> state_;
};

// The signal that ends a blocking read early (installed on first use, without SA_RESTART).
// Its handler only makes the descriptor of the thread's ReadUnlessSet non-blocking; sent to
// a thread that is in no such read, it ends whatever blocking call that thread is in with
// EINTR, so send it only to threads that expect it.
int WakeSignal();

// The index of the first signalled event (the lowest index when several are), consuming it
// when it resets automatically; -1 when the time ran out. An empty list times out.
int WaitAny(const std::vector<Event_t>& events, std::uint32_t milliseconds);

} // namespace pal

#endif
