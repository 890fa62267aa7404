/*
 * Runs a procedure on a worker thread that is asked to end, not forced. Start builds the two
 * events and a parameter block holding duplicates of them, and the thread's closure shares that
 * block with this object. Stop sets the terminate event and waits, so it succeeds in time only if
 * the procedure watches that event. Start must come before Resume and the event getters.
 */
#include "afx/AFX_Thread.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace afx {

Thread_t::~Thread_t()
{
    // A thread never resumed ends without running its procedure once it is let go.
    if (!thread_ || thread_->IsSuspended()) return;
    try {
        Stop(3000);
    } catch (...) {
    }
}

void Thread_t::Start(ThreadProc_t proc, std::shared_ptr<void> userData, bool startSuspended)
{
    // Nothing here resets thread_, even after the worker has ended, so one object serves one
    // successful start.
    glo::Assert(!thread_, __FILE__, __LINE__);
    if (proc == nullptr) throw win::Error_t(__FILE__, __LINE__, EINVAL);
    auto terminate = std::make_unique<thr::Event_t>(true, false);
    auto second = std::make_unique<thr::Event_t>(true, false);
    auto params = std::make_shared<ThreadParams_t>(*terminate, *second,
                                                   static_cast<std::uint32_t>(::syscall(SYS_gettid)), std::move(userData));
    auto thread = std::make_unique<thr::OsThread_t>([params, proc] { return proc(params.get()); }, true);
    // The members are filled only after everything was created, so an exception above leaves the
    // object as it was. The worker is resumed after that.
    terminate_ = std::move(terminate);
    second_ = std::move(second);
    params_ = std::move(params);
    thread_ = std::move(thread);
    if (!startSuspended) thread_->Resume();
}

bool Thread_t::Stop(std::uint32_t milliseconds)
{
    if (!thread_ || thread_->Wait(0)) return true;
    terminate_->Set();
    return thread_->Wait(milliseconds);
}

void Thread_t::Resume()
{
    glo::Assert(thread_ != nullptr, __FILE__, __LINE__);
    thread_->Resume();
}

bool Thread_t::HasEnded() { return !thread_ || thread_->Wait(0); }

const thr::Event_t& Thread_t::GetTerminateEvent() const
{
    glo::Assert(terminate_ != nullptr, __FILE__, __LINE__);
    return *terminate_;
}

const thr::Event_t& Thread_t::GetSecondEvent() const
{
    glo::Assert(second_ != nullptr, __FILE__, __LINE__);
    return *second_;
}

} // namespace afx
