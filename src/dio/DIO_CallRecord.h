#ifndef DIO_CALLRECORD_H
#define DIO_CALLRECORD_H
// DIO_CallRecord.h - one posted call: the stack and its reply event, shared by the worker that
// waits and the user-interface thread that serves it. Whichever side lets go last frees it,
// so a worker that gives up (terminate) never leaves the server a freed stack, and a queued
// call never outlives what it points to: it points to nothing.

#include "dio/DIO_Stack.h"
#include "thr/THR_Event.h"

#include <atomic>
#include <memory>
#include <string>

namespace dio {

struct CallRecord_t {
    CallRecord_t() : reply(std::make_shared<thr::Event_t>(nullptr, false, false, nullptr))
    {
        stack.SetReplyEvent(reply);
    }

    Stack_t stack;
    std::shared_ptr<thr::Event_t> reply;
    // Set by the worker when it stops waiting without a reply; the server then drops the call.
    std::atomic<bool> abandoned{false};

    // Set before the reply when the call was dropped unserved (its window went away).
    bool dropped = false;
    // Written by the server before the reply when the call failed on its side.
    bool failed = false;
    const char* failedFile = __FILE__;
    unsigned failedLine = 0;
    std::string failedMessage;
    std::string failedExtra;
};

// What a posted message carries: the call, released with a failure when the message is
// dropped unserved (its window went away before the message was delivered), so the worker
// never waits for a reply that cannot come.
class CallTicket_t {
public:
    explicit CallTicket_t(std::shared_ptr<CallRecord_t> call) : call_(std::move(call)) {}
    ~CallTicket_t()
    {
        if (served_ || call_ == nullptr || call_->stack.IsReplied()) return;
        call_->dropped = true;
        try {
            call_->stack.SignalReply();
        } catch (...) {
        }
    }
    CallTicket_t(const CallTicket_t&) = delete;
    CallTicket_t& operator=(const CallTicket_t&) = delete;

    // Hands the call to the server; from then on the server answers it.
    const std::shared_ptr<CallRecord_t>& TakeCall() noexcept
    {
        served_ = true;
        return call_;
    }

private:
    std::shared_ptr<CallRecord_t> call_;
    bool served_ = false;
};

} // namespace dio

#endif
