#ifndef DIO_UIACCESSPOINT_H
#define DIO_UIACCESSPOINT_H
// DIO_UIAccessPoint.h - the worker side of the channel to one owner window. A call moves the
// stack into a shared call record, posts the record to the window and waits for the reply or
// the terminate event, the reply listed first.
//
// The window is reached through a post function (in the program: a post by stable window id,
// which fails once the window is gone); the message itself carries only the shared record.

#include "dio/DIO_CallRecord.h"
#include "dio/DIO_Reference.h"
#include "thr/THR_Event.h"

#include <functional>
#include <memory>

namespace dio {

// Queues the call for the owner window's server; false when the window no longer exists.
using Post_t = std::function<bool(std::shared_ptr<CallRecord_t> call)>;

class UIAccessPoint_t : public AccessPointIntf_t {
public:
    // terminate: a handle of the owner's terminate event (shared with the owner).
    UIAccessPoint_t(Post_t post, const thr::Event_t& terminate);
    // Copies share the window and the terminate event.
    UIAccessPoint_t(const UIAccessPoint_t& other);
    UIAccessPoint_t& operator=(const UIAccessPoint_t&) = delete;

    // Reply: returns with the results on the stack, or throws dio::CallFailed_t when the call
    // failed on the user-interface side. Terminate (and no reply): glo::Terminate_t. The
    // window is gone: dio::WindowsError_t. A posted stack returns once the call is queued.
    void Call(Stack_t& stack) override;

    // True when the owner has asked the worker to stop (a zero-time poll).
    bool IsTerminated() const { return terminate_.Wait(0); }
    // Throws glo::Terminate_t when the owner has asked the worker to stop.
    void CheckTerminate() const;
    const thr::Event_t& GetTerminateEvent() const noexcept { return terminate_; }
    const Post_t& GetPost() const noexcept { return post_; }

private:
    Post_t post_;
    thr::Event_t terminate_;
};

} // namespace dio

#endif
