#ifndef DIO_THREAD_H
#define DIO_THREAD_H
// DIO_Thread.h - a worker thread bound to an owner window: a terminate event that wakes every
// blocked call and that the work polls between steps, a second event for the thread procedure's
// own use, and the access point through which the worker calls the owner's user-interface
// objects.
//
// The parameter block and the owner's argument block are shared between this object and the
// running thread: a worker that does not stop in time and is abandoned keeps them alive, so it
// never uses or writes into freed memory. Results the owner wants back belong in the argument
// block (which the owner keeps a handle of) or travel through the channel.

#include "dio/DIO_UIAccessPoint.h"
#include "glo/GLO_NonCopyable.h"
#include "thr/THR_Event.h"
#include "thr/THR_OsThread.h"

#include <cstdint>
#include <memory>

namespace dio {

class ThreadParams_t {
public:
    ThreadParams_t(const thr::Event_t& secondEvent, std::uint32_t creatorThreadId, std::shared_ptr<void> userData,
                   UIAccessPoint_t accessPoint)
        : secondEvent_(secondEvent.Duplicate()),
          creatorThreadId_(creatorThreadId),
          userData_(std::move(userData)),
          accessPoint_(std::move(accessPoint))
    {
    }

    // A copy of the block's access point (sharing its window and terminate event).
    UIAccessPoint_t GetAccessPoint() const { return accessPoint_; }
    const thr::Event_t& GetSecondEvent() const noexcept { return secondEvent_; }
    std::uint32_t GetCreatorThreadId() const noexcept { return creatorThreadId_; }
    // The owner's argument block; the worker shares its ownership.
    const std::shared_ptr<void>& GetUserData() const noexcept { return userData_; }
    template <class T>
    std::shared_ptr<T> GetUserDataAs() const
    {
        return std::static_pointer_cast<T>(userData_);
    }

private:
    thr::Event_t secondEvent_;
    std::uint32_t creatorThreadId_;
    std::shared_ptr<void> userData_;
    UIAccessPoint_t accessPoint_;
};

using ThreadProc_t = std::uint32_t (*)(ThreadParams_t* params);

class Thread_t : public glo::NonCopyable_t {
public:
    // Starts the thread procedure with the parameter block; post reaches the owner window.
    // kept: the procedure runs on a kept thread (pal::Thread_t), for work that is started
    // again and again and is waited for. Event creation or thread start failures throw
    // win::Error_t.
    Thread_t(ThreadProc_t proc, Post_t post, std::shared_ptr<void> userData, bool startSuspended, bool kept = false);
    // Stop (3000 ms), any exception swallowed; a worker still running is abandoned and ends on
    // its own, keeping what it shares.
    virtual ~Thread_t();

    // True at once when the thread has already ended; otherwise sets the terminate event and
    // waits up to milliseconds for the end.
    bool Stop(std::uint32_t milliseconds);
    void Resume() { thread_->Resume(); }
    bool HasEnded() { return thread_->Wait(0); }

    const thr::Event_t& GetTerminateEvent() const noexcept { return terminate_; }
    const thr::Event_t& GetSecondEvent() const noexcept { return second_; }

private:
    thr::Event_t terminate_{nullptr, true, false, nullptr};
    thr::Event_t second_{nullptr, true, false, nullptr};
    std::shared_ptr<ThreadParams_t> params_;
    std::unique_ptr<thr::OsThread_t> thread_;
};

} // namespace dio

#endif
