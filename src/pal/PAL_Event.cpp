#include "pal/PAL_Event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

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
    bool manualReset;
    bool signalled;
    std::vector<std::condition_variable*> waiters;
};

namespace {

using Clock_t = std::chrono::steady_clock;

// True when one of the events is signalled; then index names the first, consumed if automatic.
bool TakeFirst(const std::vector<Event_t::State_t*>& states, int& index)
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i]->signalled) continue;
        if (!states[i]->manualReset) states[i]->signalled = false;
        index = static_cast<int>(i);
        return true;
    }
    return false;
}

int WaitStates(const std::vector<Event_t::State_t*>& states, std::uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(EventLock());
    int index = -1;
    if (TakeFirst(states, index) || milliseconds == 0 || states.empty()) return index;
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

} // namespace

Event_t::Event_t(bool manualReset, bool initiallySignalled)
    : state_(std::make_shared<State_t>(State_t{manualReset, initiallySignalled, {}}))
{
}

void Event_t::Set()
{
    std::lock_guard<std::mutex> lock(EventLock());
    state_->signalled = true;
    // Every waiter rechecks; for an automatic event the first to run takes it.
    for (auto* waiter : state_->waiters) waiter->notify_one();
}

void Event_t::Reset()
{
    std::lock_guard<std::mutex> lock(EventLock());
    state_->signalled = false;
}

bool Event_t::Wait(std::uint32_t milliseconds) const
{
    return WaitStates({state_.get()}, milliseconds) == 0;
}

bool Event_t::IsSignalled() const
{
    std::lock_guard<std::mutex> lock(EventLock());
    return state_->signalled;
}

int WaitAny(const std::vector<Event_t>& events, std::uint32_t milliseconds)
{
    std::vector<Event_t::State_t*> states;
    states.reserve(events.size());
    for (const auto& event : events) states.push_back(event.state_.get());
    return WaitStates(states, milliseconds);
}

} // namespace pal
