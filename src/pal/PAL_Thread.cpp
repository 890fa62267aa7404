#include "pal/PAL_Thread.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Event.h"
#include "pal/PAL_Signals.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pal {

struct Thread_t::State_t {
    std::mutex lock;
    std::condition_variable changed;
    Entry_t entry;
    bool idKnown = false;
    std::uint32_t id = 0;
    bool resumed = false;
    bool cancelled = false;
    bool ended = false;
    std::uint32_t exitCode = 0;
};

namespace {

// How long a thread whose entry has returned waits for the next one, and how many wait at once.
// A thread taken from those that wait starts its entry without being created: a program that
// runs one short job after another (a route calculation behind its progress dialog) does not
// pay for a new thread, and its work stays on a core whose caches hold what it read before.
constexpr auto kIdleWait = std::chrono::seconds(20);
constexpr std::size_t kIdleLimit = 4;

// One operating-system thread between two entries.
struct Idle_t {
    std::condition_variable handed;
    std::shared_ptr<Thread_t::State_t> next;
    std::uint32_t id = 0;
};

struct IdleThreads_t {
    std::mutex lock;
    std::vector<Idle_t*> waiting;  // the most recently parked last
};

IdleThreads_t* g_idle = nullptr;

// A child of fork has none of its parent's other threads: it starts with none waiting (and a
// lock nobody holds).
void ForgetIdleThreads() { g_idle = new IdleThreads_t; }

// Never destroyed: threads may still wait on it while the program ends.
IdleThreads_t& Idle()
{
    static const bool made = [] {
        g_idle = new IdleThreads_t;
        ::pthread_atfork(nullptr, nullptr, &ForgetIdleThreads);
        return true;
    }();
    (void)made;
    return *g_idle;
}

// The state handed to a waiting thread, or null when none waits.
bool HandToIdle(const std::shared_ptr<Thread_t::State_t>& state)
{
    IdleThreads_t& idle = Idle();
    const std::lock_guard<std::mutex> hold(idle.lock);
    if (idle.waiting.empty()) return false;
    Idle_t* slot = idle.waiting.back();
    idle.waiting.pop_back();
    {
        const std::lock_guard<std::mutex> stateHold(state->lock);
        state->id = slot->id;
        state->idKnown = true;
    }
    slot->next = state;
    slot->handed.notify_one();
    return true;
}

// Waits for the next entry's state; null when none came in time (the thread then ends).
std::shared_ptr<Thread_t::State_t> WaitForNext(std::uint32_t id)
{
    IdleThreads_t& idle = Idle();
    std::unique_lock<std::mutex> hold(idle.lock);
    if (idle.waiting.size() >= kIdleLimit) return nullptr;
    Idle_t slot;
    slot.id = id;
    idle.waiting.push_back(&slot);
    slot.handed.wait_for(hold, kIdleWait, [&] { return slot.next != nullptr; });
    if (slot.next == nullptr) idle.waiting.erase(std::find(idle.waiting.begin(), idle.waiting.end(), &slot));
    return std::move(slot.next);
}

void RunEntry(const std::shared_ptr<Thread_t::State_t>& state, std::uint32_t id)
{
    bool run;
    {
        std::unique_lock<std::mutex> lock(state->lock);
        state->id = id;
        state->idKnown = true;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->resumed || state->cancelled; });
        run = state->resumed;
    }
    const std::uint32_t code = run ? state->entry() : 0;
    std::lock_guard<std::mutex> lock(state->lock);
    state->entry = nullptr;
    state->exitCode = code;
    state->ended = true;
    state->changed.notify_all();
}

void Run(std::shared_ptr<Thread_t::State_t> state)
{
    EnsureAltStack();
    const auto id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    while (state != nullptr) {
        RunEntry(state, id);
        state.reset();
        state = WaitForNext(id);
    }
}

} // namespace

Thread_t::Thread_t(Entry_t entry, bool suspended) : state_(std::make_shared<State_t>())
{
    state_->entry = std::move(entry);
    state_->resumed = !suspended;
    if (!HandToIdle(state_)) {
        try {
            // The thread holds its own reference: its state outlives this object when it must.
            std::thread(Run, state_).detach();
        } catch (const std::system_error& e) {
            throw SystemError_t(e.code().value() ? e.code().value() : EAGAIN, "start thread");
        }
    }
    std::unique_lock<std::mutex> lock(state_->lock);
    state_->changed.wait(lock, [&] { return state_->idKnown; });
    id_ = state_->id;
}

Thread_t::~Thread_t()
{
    const std::lock_guard<std::mutex> lock(state_->lock);
    state_->cancelled = true;
    state_->changed.notify_all();
}

void Thread_t::Resume()
{
    std::lock_guard<std::mutex> lock(state_->lock);
    state_->resumed = true;
    state_->changed.notify_all();
}

bool Thread_t::Join(std::uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(state_->lock);
    const auto ended = [&] { return state_->ended; };
    if (milliseconds == kInfinite)
        state_->changed.wait(lock, ended);
    else
        state_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
    return state_->ended;
}

bool Thread_t::HasEnded() const
{
    std::lock_guard<std::mutex> lock(state_->lock);
    return state_->ended;
}

bool Thread_t::IsSuspended() const
{
    std::lock_guard<std::mutex> lock(state_->lock);
    return !state_->resumed;
}

std::uint32_t Thread_t::GetExitCode() const
{
    std::lock_guard<std::mutex> lock(state_->lock);
    return state_->exitCode;
}

} // namespace pal
