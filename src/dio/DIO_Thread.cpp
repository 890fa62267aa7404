/*
 * Starts a worker on a shared parameter block and stops it through the terminate event. The
 * destructor uses the same Stop as the owner, with a fixed time limit.
 */
#include "dio/DIO_Thread.h"

#include "dio/DIO_Exception.h"
#include "win/WIN_Exception.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace dio {

namespace {

std::uint32_t CurrentThreadId()
{
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

} // namespace

Thread_t::Thread_t(ThreadProc_t proc, Post_t post, std::shared_ptr<void> userData, bool startSuspended, bool kept)
{
    if (proc == nullptr) throw win::Error_t(__FILE__, __LINE__, EINVAL);
    // CurrentThreadId runs here, on the constructing thread, so the block records the creator and
    // not the worker.
    params_ = std::make_shared<ThreadParams_t>(second_, CurrentThreadId(), std::move(userData),
                                               UIAccessPoint_t(std::move(post), terminate_));
    // The lambda keeps its own handle, so the block stays alive if the worker outlasts this
    // object.
    std::shared_ptr<ThreadParams_t> params = params_;
    thread_ = std::make_unique<thr::OsThread_t>([params, proc] { return proc(params.get()); }, true, kept);
    if (!startSuspended) thread_->Resume();
}

Thread_t::~Thread_t()
{
    // A thread never resumed ends without running its procedure once it is let go.
    if (thread_->IsSuspended()) return;
    try {
        Stop(3000);
    } catch (...) {
    }
}

bool Thread_t::Stop(std::uint32_t milliseconds)
{
    if (thread_->Wait(0)) return true;
    terminate_.Set();
    return thread_->Wait(milliseconds);
}

} // namespace dio
