#include "pal/PAL_Event.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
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
        const int fd = pollFd.load(std::memory_order_relaxed);
        if (fd < 0) return;
        if (now) {
            const std::uint64_t one = 1;
            while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {}
        } else {
            std::uint64_t count = 0;
            while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {}
        }
    }

    bool manualReset;
    // Written only under the lock; read without it by a zero-time wait, which the workers' stop
    // checks make many times a second.
    std::atomic<bool> signalled;
    // Made once under the lock and never changed after: read without the lock once it is there.
    std::atomic<int> pollFd{-1};
    std::vector<std::condition_variable*> waiters;
    // The thread in ReadUnlessSet on this event, if any.
    std::atomic<const pthread_t*> reader{nullptr};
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

// Marks the slot of a reader that a Set is signalling: the reader leaves only once the signal
// has gone, so that it never reaches a thread that has moved on (or ended).
const pthread_t kSignalling {};

// The descriptor of the thread's ReadUnlessSet, and whether a wake signal has made it
// non-blocking.
thread_local int tlsReadFd = -1;
thread_local bool tlsReadWoken = false;

void OnWakeSignal(int)
{
    const int saved = errno;
    if (tlsReadFd >= 0) {
        ::fcntl(tlsReadFd, F_SETFL, O_NONBLOCK);
        tlsReadWoken = true;
    }
    errno = saved;
}

// Pairs with the reader's look at the event after it registered: either the reader sees the
// event set, or Set sees the reader.
void WakeReader(Event_t::State_t& state)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const pthread_t* reader = state.reader.load();
    if (reader == nullptr || reader == &kSignalling) return;
    if (!state.reader.compare_exchange_strong(reader, &kSignalling)) return;
    pthread_kill(*reader, WakeSignal());
    state.reader.store(nullptr);
}

// Leaves the slot. A Set that is signalling the thread is waited for, and its signal taken
// (on the return of a system call) while the thread's descriptor is still named.
void Unregister(Event_t::State_t& state, const pthread_t* self)
{
    const pthread_t* expected = self;
    if (state.reader.compare_exchange_strong(expected, nullptr)) return;
    while (state.reader.load() == &kSignalling) sched_yield();
    sched_yield();
}

} // namespace

int WakeSignal()
{
    static const int number = [] {
        const int signal = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = OnWakeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the read must end
        if (::sigaction(signal, &action, nullptr) != 0) throw std::system_error(errno, std::generic_category(), "sigaction");
        return signal;
    }();
    return number;
}

long Event_t::ReadUnlessSet(int fd, void* buffer, std::size_t size) const
{
    WakeSignal();
    const pthread_t self = pthread_self();
    const pthread_t* expected = nullptr;
    if (!state_->reader.compare_exchange_strong(expected, &self)) {
        errno = EBUSY;
        return -1;
    }
    tlsReadFd = fd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ssize_t n = -1;
    errno = EINTR;
    if (!state_->signalled.load()) n = ::read(fd, buffer, size);
    const int code = errno;
    Unregister(*state_, &self);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tlsReadFd = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (tlsReadWoken) {
        tlsReadWoken = false;
        ::fcntl(fd, F_SETFL, 0);
    }
    errno = code;
    return n;
}

Event_t::Event_t(bool manualReset, bool initiallySignalled)
    : state_(std::make_shared<State_t>(manualReset, initiallySignalled))
{
}

void Event_t::Set()
{
    // Once marked, a waiter may return and free this handle (a "done" event of its own): the
    // rest of the call works through a reference of its own.
    const std::shared_ptr<State_t> state = state_;
    {
        std::lock_guard<std::mutex> lock(EventLock());
        state->Mark(true);
        // Every waiter rechecks; for an automatic event the first to run takes it.
        for (auto* waiter : state->waiters) waiter->notify_one();
    }
    WakeReader(*state);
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
    // Ports ask for it on every wait: the lock is taken only to make it.
    const int made = state_->pollFd.load(std::memory_order_acquire);
    if (made >= 0) return made;
    std::lock_guard<std::mutex> lock(EventLock());
    if (state_->pollFd.load(std::memory_order_relaxed) < 0) {
        const int fd = ::eventfd(state_->signalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
        state_->pollFd.store(fd, std::memory_order_release);
    }
    return state_->pollFd.load(std::memory_order_relaxed);
}

int WaitAny(const std::vector<Event_t>& events, std::uint32_t milliseconds)
{
    std::vector<Event_t::State_t*> states;
    states.reserve(events.size());
    for (const auto& event : events) states.push_back(event.state_.get());
    return WaitStates(states, milliseconds);
}

} // namespace pal
