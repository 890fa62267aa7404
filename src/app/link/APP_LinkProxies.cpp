// APP_LinkProxies.cpp - marshalling of the receive thread's calls.

#include "app/link/APP_LinkProxies.h"

#include "dio/DIO_Exception.h"

#include <cerrno>
#include <vector>

namespace app {

namespace {

// Carries method calls from one thread to another as bytes on a dio::Stack_t. A proxy method
// pushes its arguments and names a selector; the matching reference's Call pops the selector, then
// the arguments in reverse order, calls its target and leaves any result under the selector.
// Frames are posted without waiting and their outcomes collected later, while statuses go through
// the waiting proxy. Push order and pop order form one contract: a change on one side needs the
// same change on the other.
enum : std::uint32_t { kSelOnFrame = 0, kSelOnStatus = 1, kSelShow = 0, kSelAsk = 0 };

// A payload no unit can send: a call that claims more is malformed.
constexpr std::uint32_t kLargestMarshalledPayload = 1u << 20;

} // namespace

void ProxyFrameListener_t::OnFrame(const iol::Frame_t& frame)
{
    // The length goes on after the bytes because the stack is last in, first out: the receiver
    // needs it before it can pop the payload. A three-byte frame is pushed as id, bytes, 3.
    dio::Stack_t stack;
    stack.PushUInt32(frame.id);
    if (frame.GetLength()) stack.Push(frame.GetData(), frame.GetLength());
    stack.PushUInt32(static_cast<std::uint32_t>(frame.GetLength()));
    Call(kSelOnFrame, stack);
}

void ProxyFrameListener_t::OnConnectionStatus(Status_t status)
{
    dio::Stack_t stack;
    stack.PushInt32(status);
    Call(kSelOnStatus, stack);
}

PostedFrameListener_t::PostedFrameListener_t(dio::Key_t key, dio::UIAccessPoint_t& accessPoint, std::size_t maxUnserved)
    : key_(key),
      accessPoint_(&accessPoint),
      maxUnserved_(maxUnserved > 0 ? maxUnserved : 1),
      reference_(key, accessPoint),
      proxy_(reference_)
{
}

void PostedFrameListener_t::OnFrame(const iol::Frame_t& frame)
{
    // Makes room first: with a limit of 64 and 64 calls outstanding, Settle(63) waits for the
    // oldest, so the new call brings the count back to 64 at most.
    Settle(maxUnserved_ - 1);
    // The same call the proxy makes: arguments, selector, then the key.
    dio::Stack_t stack;
    stack.PushUInt32(frame.id);
    if (frame.GetLength()) stack.Push(frame.GetData(), frame.GetLength());
    stack.PushUInt32(static_cast<std::uint32_t>(frame.GetLength()));
    stack.PushUInt32(kSelOnFrame);
    stack.PushUInt32(key_.interfaceId);
    stack.PushUInt32(key_.instance);
    auto call = std::make_shared<dio::CallRecord_t>();
    call->stack.Push(stack.GetBytes().data(), stack.GetSize());
    // The call is recorded only once the post has succeeded; for a refused call Settle could wait
    // on a reply that nobody sets.
    if (!accessPoint_->GetPost()(call)) throw dio::WindowsError_t(__FILE__, __LINE__, EPIPE);
    unserved_.push_back(std::move(call));
}

void PostedFrameListener_t::OnConnectionStatus(Status_t status)
{
    proxy_.OnConnectionStatus(status);
    // Served in order: every frame before the status has been served too.
    Settle(0);
}

void PostedFrameListener_t::Settle(std::size_t keep)
{
    while (!unserved_.empty()) {
        const std::shared_ptr<dio::CallRecord_t> oldest = unserved_.front();
        // Above keep, this blocks until the reply or the terminate event comes. At or below it,
        // finished calls are still collected, but the first unfinished one ends the loop.
        if (unserved_.size() > keep) {
            if (thr::WaitForAny({oldest->reply.get(), &accessPoint_->GetTerminateEvent()}, thr::kInfinite) != 0) {
                oldest->abandoned.store(true);
                throw glo::Terminate_t(__FILE__, __LINE__);
            }
        } else if (!oldest->reply->Wait(0)) {
            return;
        }
        // Removed before its outcome is examined, so a failed call is thrown once and the next
        // Settle goes on with the call behind it.
        unserved_.pop_front();
        if (oldest->dropped) throw dio::WindowsError_t(__FILE__, __LINE__, EPIPE);
        if (oldest->failed)
            throw dio::CallFailed_t(oldest->failedFile, oldest->failedLine, oldest->failedMessage, oldest->failedExtra);
    }
}

void FrameListenerRef_t::Call(dio::Stack_t& stack)
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    if (selector == kSelOnFrame) {
        const std::uint32_t length = stack.PopUInt32(__FILE__, __LINE__);
        // The size limit is tested first so that length + 4 cannot wrap around; the 4 is the id
        // still lying under the payload. A length of 3 needs at least 7 bytes on the stack.
        if (length > kLargestMarshalledPayload || length + 4 > stack.GetSize()) throw dio::Exception_t(__FILE__, __LINE__);
        std::vector<std::uint8_t> payload(length);
        if (length) stack.Pop(payload.data(), length, __FILE__, __LINE__);
        const std::uint32_t id = stack.PopUInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty() && id <= 0xFFFF, __FILE__, __LINE__);
        target_->OnFrame(iol::Frame_t(static_cast<std::uint16_t>(id), std::move(payload)));
    } else if (selector == kSelOnStatus) {
        const std::int32_t status = stack.PopInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty() && status >= 0 && status <= 3, __FILE__, __LINE__);
        target_->OnConnectionStatus(static_cast<ConnectionStatus_t::Status_t>(status));
    } else {
        throw dio::Exception_t(__FILE__, __LINE__);
    }
    stack.PushUInt32(selector);
}

std::int32_t ProxyMessageBox_t::Show(const std::string& text, std::uint32_t type, std::uint32_t helpId)
{
    dio::Stack_t stack;
    stack.PushString(text);
    stack.PushUInt32(type);
    stack.PushUInt32(helpId);
    Call(kSelShow, stack);
    return stack.PopInt32(__FILE__, __LINE__);
}

void MessageBoxRef_t::Call(dio::Stack_t& stack)
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    if (selector != kSelShow) throw dio::Exception_t(__FILE__, __LINE__);
    const std::uint32_t helpId = stack.PopUInt32(__FILE__, __LINE__);
    const std::uint32_t type = stack.PopUInt32(__FILE__, __LINE__);
    const std::string text = stack.PopString();
    dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
    stack.PushInt32(target_->Show(text, type, helpId));
    stack.PushUInt32(selector);
}

std::int32_t ProxyClockQuestion_t::Ask(const std::string& unitTime, const std::string& computerTime)
{
    dio::Stack_t stack;
    stack.PushString(unitTime);
    stack.PushString(computerTime);
    Call(kSelAsk, stack);
    return stack.PopInt32(__FILE__, __LINE__);
}

void ClockQuestionRef_t::Call(dio::Stack_t& stack)
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    if (selector != kSelAsk) throw dio::Exception_t(__FILE__, __LINE__);
    // The computer's time was pushed last, so it comes off first. Both are plain strings, so a
    // swapped order would raise no error.
    const std::string computerTime = stack.PopString();
    const std::string unitTime = stack.PopString();
    dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
    stack.PushInt32(target_->Ask(unitTime, computerTime));
    stack.PushUInt32(selector);
}

} // namespace app
