#include "dio/DIO_UIAccessPoint.h"

#include "dio/DIO_Exception.h"

#include <cerrno>

namespace dio {

UIAccessPoint_t::UIAccessPoint_t(Post_t post, const thr::Event_t& terminate)
    : post_(std::move(post)), terminate_(terminate.Duplicate())
{
    Assert(static_cast<bool>(post_), __FILE__, __LINE__);
}

UIAccessPoint_t::UIAccessPoint_t(const UIAccessPoint_t& other)
    : AccessPointIntf_t(), post_(other.post_), terminate_(other.terminate_.Duplicate())
{
}

void UIAccessPoint_t::Call(Stack_t& stack)
{
    auto call = std::make_shared<CallRecord_t>();
    call->stack.oneWay = stack.oneWay;
    call->stack.Push(stack.GetBytes().data(), stack.GetSize());
    const bool oneWay = stack.oneWay || stack.posted;
    const bool posted = stack.posted;
    stack = Stack_t();
    stack.oneWay = oneWay;

    if (!post_(call)) throw WindowsError_t(__FILE__, __LINE__, EPIPE);
    if (posted) return;

    const int signalled = thr::WaitForAny({call->reply.get(), &terminate_}, thr::kInfinite);
    if (signalled != 0) {
        call->abandoned.store(true);
        if (signalled == 1) throw glo::Terminate_t(__FILE__, __LINE__);
        throw WindowsError_t(__FILE__, __LINE__, EINVAL);
    }
    if (call->dropped) throw WindowsError_t(__FILE__, __LINE__, EPIPE);
    if (call->failed) throw CallFailed_t(call->failedFile, call->failedLine, call->failedMessage, call->failedExtra);

    // A one-way target may still be running with the record: it has no results, and its stack
    // stays where it is. Otherwise the server has let go of the stack: it is the worker's again.
    if (oneWay) return;
    stack = std::move(call->stack);
    stack.SetReplyEvent(nullptr);
}

void UIAccessPoint_t::CheckTerminate() const
{
    if (IsTerminated()) throw glo::Terminate_t(__FILE__, __LINE__);
}

} // namespace dio
