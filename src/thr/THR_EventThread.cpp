/*
 * Runs an entry function on a thread that is asked to stop through an event and is never forced to
 * end.
 */
#include "thr/THR_EventThread.h"

#include "win/WIN_Exception.h"

#include <cerrno>

namespace thr {

EventThread_t::EventThread_t(ThreadEntry_t entry, void* userData, bool startSuspended)
    : shared_(std::make_shared<Shared_t>())
{
    if (entry == nullptr) throw win::Error_t(__FILE__, __LINE__, EINVAL);
    shared_->args = Args_t{&shared_->stopEvent, &shared_->secondEvent, userData};
    // The body captures this copy instead of the object itself, so the pointers in args stay valid
    // for as long as the body exists.
    std::shared_ptr<Shared_t> shared = shared_;
    thread_ = std::make_unique<OsThread_t>([shared, entry] { return entry(&shared->args); },
                                           startSuspended);
}

EventThread_t::~EventThread_t()
{
    // A thread never resumed ends without running its entry once its owner lets go.
    if (thread_->IsSuspended()) return;
    try {
        Stop(3000);
    } catch (...) {
    }
}

bool EventThread_t::Stop(std::uint32_t milliseconds)
{
    // An ended thread returns here without its stop event being set.
    if (thread_->Wait(0)) return true;
    shared_->stopEvent.Set();
    return thread_->Wait(milliseconds);
}

} // namespace thr
