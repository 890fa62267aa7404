#ifndef THR_OSTHREAD_H
#define THR_OSTHREAD_H
// THR_OsThread.h - an operating-system thread running an entry function with one argument,
// optionally created suspended. Failures throw win::Error_t.

#include "pal/PAL_Thread.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace thr {

using ThreadEntry_t = std::uint32_t (*)(void* argument);

// The creation flag that starts a thread suspended until Resume.
constexpr std::uint32_t kCreateSuspended = 4;

class OsThread_t {
public:
    // security and stackSize are accepted for the callers' sake; threads get the default stack.
    OsThread_t(const void* security, std::uint32_t stackSize, ThreadEntry_t entry, void* argument,
               std::uint32_t creationFlags);
    // A body that owns what it uses (see thr::EventThread_t); kept: on a kept thread (see
    // pal::Thread_t).
    OsThread_t(std::function<std::uint32_t()> body, bool suspended, bool kept = false);
    // Lets go of the thread; one that still runs goes on and ends on its own.
    ~OsThread_t() = default;
    OsThread_t(const OsThread_t&) = delete;
    OsThread_t& operator=(const OsThread_t&) = delete;

    void Resume() { thread_->Resume(); }
    // True when the thread has ended within milliseconds (0 tests without waiting).
    bool Wait(std::uint32_t milliseconds) { return thread_->Join(milliseconds); }
    bool IsSuspended() const { return thread_->IsSuspended(); }
    std::uint32_t GetId() const noexcept { return thread_->GetId(); }
    // The entry's result once the thread has ended.
    std::uint32_t GetExitCode() const { return thread_->GetExitCode(); }

private:
    std::unique_ptr<pal::Thread_t> thread_;
};

} // namespace thr

#endif
