#ifndef AFX_THREAD_H
#define AFX_THREAD_H
// AFX_Thread.h - a worker thread that reaches the user interface by means of its own (the device
// link's receive thread, the voice thread, receiver detection): a terminate event the work polls
// between steps and a second event for the thread procedure's own use, without the call channel
// of dio::Thread_t.
//
// The parameter block and the owner's argument block are shared between this object and the
// running thread, so a worker that does not stop in time and is abandoned never uses freed
// memory.

#include "glo/GLO_NonCopyable.h"
#include "thr/THR_Event.h"
#include "thr/THR_OsThread.h"

#include <cstdint>
#include <memory>

namespace afx {

class ThreadParams_t {
public:
    ThreadParams_t(const thr::Event_t& terminate, const thr::Event_t& second, std::uint32_t creatorThreadId,
                   std::shared_ptr<void> userData)
        : terminate_(terminate.Duplicate()),
          second_(second.Duplicate()),
          creatorThreadId_(creatorThreadId),
          userData_(std::move(userData))
    {
    }

    const thr::Event_t& GetTerminateEvent() const noexcept { return terminate_; }
    const thr::Event_t& GetSecondEvent() const noexcept { return second_; }
    std::uint32_t GetCreatorThreadId() const noexcept { return creatorThreadId_; }
    // The owner's argument block; the worker shares its ownership.
    const std::shared_ptr<void>& GetUserData() const noexcept { return userData_; }
    template <class T>
    std::shared_ptr<T> GetUserDataAs() const
    {
        return std::static_pointer_cast<T>(userData_);
    }

private:
    thr::Event_t terminate_;
    thr::Event_t second_;
    std::uint32_t creatorThreadId_;
    std::shared_ptr<void> userData_;
};

using ThreadProc_t = std::uint32_t (*)(ThreadParams_t* params);

class Thread_t : public glo::NonCopyable_t {
public:
    Thread_t() = default;
    // Stop (3000 ms), any exception swallowed; a worker still running is abandoned and ends on
    // its own, keeping what it shares.
    virtual ~Thread_t();

    // Creates the two events and starts the procedure with the parameter block. A second start
    // while a thread is held is an assertion; event creation or thread start failures throw
    // win::Error_t.
    void Start(ThreadProc_t proc, std::shared_ptr<void> userData, bool startSuspended);
    // True at once when no thread was started or it has already ended; otherwise sets the
    // terminate event and waits up to milliseconds for the end.
    bool Stop(std::uint32_t milliseconds);
    void Resume();
    bool HasEnded();

    // The events of the running thread (an assertion before Start).
    const thr::Event_t& GetTerminateEvent() const;
    const thr::Event_t& GetSecondEvent() const;

private:
    std::unique_ptr<thr::Event_t> terminate_;
    std::unique_ptr<thr::Event_t> second_;
    std::shared_ptr<ThreadParams_t> params_;
    std::unique_ptr<thr::OsThread_t> thread_;
};

} // namespace afx

#endif
