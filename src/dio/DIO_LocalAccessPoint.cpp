/*
 * Carries a posted call to its registered target and answers the waiting worker. Serve hands the
 * record's stack to LocalAccessPoint_t::Call, which finds the target by the key on top. A normal
 * return signals the reply; an exception is first stored in the record, then signalled, then
 * passed on to the caller.
 */
#include "dio/DIO_LocalAccessPoint.h"

#include "dio/DIO_Exception.h"

#include <exception>

namespace dio {

void LocalAccessPoint_t::Register(const Key_t& key, ReferenceIntf_t& reference)
{
    const bool inserted = references_.emplace(key, &reference).second;
    Assert(inserted, __FILE__, __LINE__);
}

void LocalAccessPoint_t::Unregister(const Key_t& key) noexcept
{
    references_.erase(key);
}

void LocalAccessPoint_t::Call(Stack_t& stack)
{
    Key_t key;
    key.instance = stack.PopUInt32(__FILE__, __LINE__);
    key.interfaceId = stack.PopUInt32(__FILE__, __LINE__);
    const auto found = references_.find(key);
    Assert(found != references_.end(), __FILE__, __LINE__);
    // Copied before the call, because the target may signal the reply itself and this side must
    // not rely on the stack after that.
    const bool oneWay = stack.oneWay;
    found->second->Call(stack);
    if (oneWay) return;
    // Pushed in this order so that the worker pops the instance first, then the interface id.
    stack.PushUInt32(key.interfaceId);
    stack.PushUInt32(key.instance);
}

namespace {

// Hands the failure to the waiting worker, unless a one-way target has already let it go.
void ReleaseWithFailure(CallRecord_t& call, const char* file, unsigned line, std::string message, std::string extra)
{
    if (call.stack.IsReplied()) return;
    // The failure fields are filled before the signal, since the worker reads them as soon as it
    // wakes.
    call.failed = true;
    call.failedFile = file;
    call.failedLine = line;
    call.failedMessage = std::move(message);
    call.failedExtra = std::move(extra);
    call.stack.SignalReply();
}

} // namespace

void UIServer_t::Serve(const std::shared_ptr<CallRecord_t>& call)
{
    Assert(call != nullptr, __FILE__, __LINE__);
    Assert(call->reply != nullptr && call->stack.HasReplyEvent(), __FILE__, __LINE__);
    if (call->abandoned.load()) return;
    try {
        local_->Call(call->stack);
    } catch (const glo::Exception_t& e) {
        ReleaseWithFailure(*call, e.GetSourceFile(), e.GetLine(), e.what(), e.GetDetail());
        throw;
    } catch (const std::exception& e) {
        ReleaseWithFailure(*call, __FILE__, __LINE__, e.what(), {});
        throw;
    } catch (...) {
        ReleaseWithFailure(*call, __FILE__, __LINE__, "Unknown error.", {});
        throw;
    }
    call->stack.SignalReply();
}

} // namespace dio
