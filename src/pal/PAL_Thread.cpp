#include "pal/PAL_Thread.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Event.h"
#include "pal/PAL_Signals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace pal {

struct Thread_t::State_t {
    std::mutex lock;
    std::condition_variable changed;
    Entry_t entry;
    std::thread thread;
    bool idKnown = false;
    std::uint32_t id = 0;
    bool resumed = false;
    bool cancelled = false;
    bool ended = false;
    std::uint32_t exitCode = 0;
};

namespace {

void Run(const std::shared_ptr<Thread_t::State_t>& state)
{
    EnsureAltStack();
    bool run;
    {
        std::unique_lock<std::mutex> lock(state->lock);
        state->id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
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

} // namespace

Thread_t::Thread_t(Entry_t entry, bool suspended) : state_(std::make_shared<State_t>())
{
    state_->entry = std::move(entry);
    state_->resumed = !suspended;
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

Thread_t::~Thread_t()
{
    bool ended;
    {
        std::lock_guard<std::mutex> lock(state_->lock);
        state_->cancelled = true;
        state_->changed.notify_all();
        ended = state_->ended;
    }
    if (ended)
        state_->thread.join();
    else
        state_->thread.detach();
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
