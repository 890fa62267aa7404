#ifndef THR_EVENTTHREAD_H
#define THR_EVENTTHREAD_H
// THR_EventThread.h - a stoppable worker: a thread whose entry watches a stop event, with a
// second event for the caller's own use.
//
// The events and the argument block are owned jointly by this object and the running thread,
// so a thread that does not stop in time can still use them after this object is gone. The
// user data is the caller's: it must outlive the thread, or belong to it.

#include "thr/THR_Event.h"
#include "thr/THR_OsThread.h"

#include <cstdint>
#include <memory>

namespace thr {

class EventThread_t {
public:
    // What the entry function receives as its argument.
    struct Args_t {
        Event_t* stopEvent;
        Event_t* secondEvent;
        void* userData;
    };

    EventThread_t(ThreadEntry_t entry, void* userData, bool startSuspended);
    // Stop (3000), swallowing errors; a thread still running keeps its events and arguments.
    ~EventThread_t();
    EventThread_t(const EventThread_t&) = delete;
    EventThread_t& operator=(const EventThread_t&) = delete;

    // True at once when the thread has ended; otherwise signals the stop event and waits up to
    // milliseconds for the end.
    bool Stop(std::uint32_t milliseconds);
    void Resume() { thread_->Resume(); }

    Event_t& GetStopEvent() noexcept { return shared_->stopEvent; }
    Event_t& GetSecondEvent() noexcept { return shared_->secondEvent; }
    OsThread_t& GetThread() noexcept { return *thread_; }

private:
    struct Shared_t {
        Event_t stopEvent{nullptr, true, false, nullptr};
        Event_t secondEvent{nullptr, true, false, nullptr};
        Args_t args{nullptr, nullptr, nullptr};
    };

    std::shared_ptr<Shared_t> shared_;
    std::unique_ptr<OsThread_t> thread_;
};

} // namespace thr

#endif
