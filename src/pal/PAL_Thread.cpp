#include "pal/PAL_Thread.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Event.h"
#include "pal/PAL_Signals.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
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
    std::thread thread;
    bool kept = false;
    bool idKnown = false;
    std::uint32_t id = 0;
    bool resumed = false;
    bool cancelled = false;
    bool ended = false;
    std::uint32_t exitCode = 0;
};

// One kept operating-system thread between two entries.
struct Thread_t::Idle_t {
    std::condition_variable handed;
    std::shared_ptr<Thread_t::State_t> next;
    std::uint32_t id = 0;
    bool reserved = false;  // taken by a Thread_t: its entry comes, whatever the wait
};

namespace {

// How long a kept thread whose entry has returned waits for the next one, and how many wait.
constexpr auto kIdleWait = std::chrono::seconds(20);
constexpr std::size_t kIdleLimit = 2;

struct IdleThreads_t {
    std::mutex lock;
    // The most recently parked last. Shared with the thread that hands a slot its entry: it
    // wakes the slot's thread after letting the lock go (so that the thread does not wake only
    // to wait for the lock), and the slot must outlive that call.
    std::vector<std::shared_ptr<Thread_t::Idle_t>> waiting;
};

IdleThreads_t* g_idle = nullptr;

// A child of fork has none of its parent's other threads: it starts with none waiting (and a
// lock nobody holds).
void ForgetIdleThreads() { g_idle = new IdleThreads_t; }

// Never destroyed: kept threads may still wait on it while the program ends.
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

// The registered resets: written by static initialisers, read by kept threads.
std::array<std::atomic<void (*)()>, 16> g_resets{};
std::atomic<std::size_t> g_resetCount{0};

void ResetThreadState()
{
    const std::size_t n = std::min(g_resetCount.load(std::memory_order_acquire), g_resets.size());
    for (std::size_t i = 0; i < n; ++i)
        if (void (*reset)() = g_resets[i].load(std::memory_order_acquire)) reset();
}

// A waiting kept thread taken out of the list, or null when none waits.
std::shared_ptr<Thread_t::Idle_t> TakeIdle()
{
    IdleThreads_t& idle = Idle();
    const std::lock_guard<std::mutex> hold(idle.lock);
    if (idle.waiting.empty()) return nullptr;
    std::shared_ptr<Thread_t::Idle_t> slot = std::move(idle.waiting.back());
    idle.waiting.pop_back();
    slot->reserved = true;
    return slot;
}

// Waits for the next entry's state; null when none came in time (the thread then ends).
std::shared_ptr<Thread_t::State_t> WaitForNext(std::uint32_t id)
{
    IdleThreads_t& idle = Idle();
    std::unique_lock<std::mutex> hold(idle.lock);
    if (idle.waiting.size() >= kIdleLimit) return nullptr;
    const auto slot = std::make_shared<Thread_t::Idle_t>();
    slot->id = id;
    idle.waiting.push_back(slot);
    const auto handed = [&] { return slot->next != nullptr; };
    if (!slot->handed.wait_for(hold, kIdleWait, handed) && !slot->reserved) {
        idle.waiting.erase(std::find(idle.waiting.begin(), idle.waiting.end(), slot));
        return nullptr;
    }
    slot->handed.wait(hold, handed);
    return std::move(slot->next);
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
    if (run && state->kept) ResetThreadState();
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
        const bool kept = state->kept;
        RunEntry(state, id);
        state.reset();
        if (kept) state = WaitForNext(id);
    }
}

} // namespace

void AddThreadEntryReset(void (*reset)())
{
    const std::size_t i = g_resetCount.fetch_add(1, std::memory_order_acq_rel);
    if (i < g_resets.size()) g_resets[i].store(reset, std::memory_order_release);
}

Thread_t::Thread_t(Entry_t entry, bool suspended, bool kept) : state_(std::make_shared<State_t>())
{
    state_->entry = std::move(entry);
    state_->resumed = !suspended;
    state_->kept = kept;
    if (kept && (reserved_ = TakeIdle()) != nullptr) {
        // A waiting kept thread: its id is known at once; a suspended entry is handed to it at
        // Resume, so that it wakes once.
        id_ = reserved_->id;
        if (!suspended) HandOver();
        return;
    }
    try {
        // The thread holds its own reference: its state outlives this object when it must.
        state_->thread = std::thread(Run, state_);
    } catch (const std::system_error& e) {
        throw SystemError_t(e.code().value() ? e.code().value() : EAGAIN, "start thread");
    }
    std::unique_lock<std::mutex> lock(state_->lock);
    state_->changed.wait(lock, [&] { return state_->idKnown; });
    id_ = state_->id;
}

void Thread_t::HandOver()
{
    const std::shared_ptr<Idle_t> slot = std::move(reserved_);
    reserved_ = nullptr;
    {
        const std::lock_guard<std::mutex> hold(Idle().lock);
        slot->next = state_;
    }
    slot->handed.notify_one();
}

Thread_t::~Thread_t()
{
    bool ended;
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        state_->cancelled = true;
        state_->changed.notify_all();
        ended = state_->ended;
    }
    // A reserved thread never resumed runs nothing and waits for the next entry again.
    if (reserved_ != nullptr) HandOver();
    if (!state_->thread.joinable()) return;
    if (ended && !state_->kept)
        state_->thread.join();
    else
        state_->thread.detach();
}

void Thread_t::Resume()
{
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        state_->resumed = true;
        state_->changed.notify_all();
    }
    if (reserved_ != nullptr) HandOver();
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
