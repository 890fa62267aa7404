#include "pal/PAL_Event.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pal {

// One lock for every event: a wait over several events needs to see them all at once, and
// events are set far too rarely for the lock to matter.
namespace {
std::mutex& EventLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

struct Event_t::State_t {
    State_t(bool manual, bool initially) : manualReset(manual), signalled(initially) {}
    State_t(const State_t&) = delete;
    State_t& operator=(const State_t&) = delete;
    ~State_t()
    {
        if (pollFd >= 0) ::close(pollFd);
    }

    // Called under the lock whenever signalled changes: the descriptor is readable exactly
    // while the event is signalled.
    void Mark(bool now)
    {
        if (now == signalled.load(std::memory_order_relaxed)) return;
        signalled.store(now, std::memory_order_release);
        if (pollFd < 0) return;
        if (now) {
            const std::uint64_t one = 1;
            while (::write(pollFd, &one, sizeof one) < 0 && errno == EINTR) {}
        } else {
            std::uint64_t count = 0;
            while (::read(pollFd, &count, sizeof count) < 0 && errno == EINTR) {}
        }
    }

    bool manualReset;
    // Written only under the lock; read without it by a zero-time wait, which the workers' stop
    // checks make many times a second.
    std::atomic<bool> signalled;
    int pollFd = -1;
    std::vector<std::condition_variable*> waiters;
};

namespace {

using Clock_t = std::chrono::steady_clock;

// True when one of the events is signalled; then index names the first, consumed if automatic.
bool TakeFirst(const std::vector<Event_t::State_t*>& states, int& index)
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i]->signalled) continue;
        if (!states[i]->manualReset) states[i]->Mark(false);
        index = static_cast<int>(i);
        return true;
    }
    return false;
}

// The wait itself, with the lock held and no event signalled yet.
int WaitLocked(const std::vector<Event_t::State_t*>& states, std::uint32_t milliseconds, std::unique_lock<std::mutex>& lock)
{
    int index = -1;
    std::condition_variable wake;
    for (auto* state : states) state->waiters.push_back(&wake);
    const auto deadline = Clock_t::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (milliseconds == kInfinite) {
            wake.wait(lock);
        } else if (wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            TakeFirst(states, index);
            break;
        }
        if (TakeFirst(states, index)) break;
    }
    for (auto* state : states) {
        auto& w = state->waiters;
        w.erase(std::find(w.begin(), w.end(), &wake));
    }
    return index;
}

int WaitStates(const std::vector<Event_t::State_t*>& states, std::uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(EventLock());
    int index = -1;
    if (TakeFirst(states, index) || milliseconds == 0 || states.empty()) return index;
    return WaitLocked(states, milliseconds, lock);
}

// The zero-time wait for one event: an event that is not signalled is seen so without the
// lock (a Set racing with it counts as coming after the wait); one that is, is taken under it.
bool PollState(Event_t::State_t& state)
{
    if (!state.signalled.load(std::memory_order_acquire)) return false;
    if (state.manualReset) return true;
    const std::lock_guard<std::mutex> lock(EventLock());
    if (!state.signalled.load(std::memory_order_relaxed)) return false;
    state.Mark(false);
    return true;
}

} // namespace

Event_t::Event_t(bool manualReset, bool initiallySignalled)
    : state_(std::make_shared<State_t>(manualReset, initiallySignalled))
{
}

void Event_t::Set()
{
    std::lock_guard<std::mutex> lock(EventLock());
    state_->Mark(true);
    // Every waiter rechecks; for an automatic event the first to run takes it.
    for (auto* waiter : state_->waiters) waiter->notify_one();
}

void Event_t::Reset()
{
    std::lock_guard<std::mutex> lock(EventLock());
    state_->Mark(false);
}

bool Event_t::Wait(std::uint32_t milliseconds) const
{
    if (milliseconds == 0) return PollState(*state_);
    return WaitStates({state_.get()}, milliseconds) == 0;
}

bool Event_t::IsSignalled() const
{
    std::lock_guard<std::mutex> lock(EventLock());
    return state_->signalled;
}

int Event_t::PollDescriptor() const
{
    std::lock_guard<std::mutex> lock(EventLock());
    if (state_->pollFd < 0) {
        const int fd = ::eventfd(state_->signalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        state_->pollFd = fd;
    }
    return state_->pollFd;
}

int WaitAny(const std::vector<Event_t>& events, std::uint32_t milliseconds)
{
    std::vector<Event_t::State_t*> states;
    states.reserve(events.size());
    for (const auto& event : events) states.push_back(event.state_.get());
    return WaitStates(states, milliseconds);
}

} // namespace pal
