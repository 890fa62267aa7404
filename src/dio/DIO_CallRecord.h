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

    // Written by the server before the reply when the call failed on its side.
    bool failed = false;
    const char* failedFile = __FILE__;
    unsigned failedLine = 0;
    std::string failedMessage;
    std::string failedExtra;
};

} // namespace dio

#endif
