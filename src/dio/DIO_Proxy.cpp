/*
 * Wraps a worker's call in two layers, selector below and key above, and after a two-way call
 * checks both echoes from the outside in.
 */
#include "dio/DIO_Proxy.h"

#include "dio/DIO_Exception.h"

namespace dio {

void Proxy_t::Call(std::uint32_t selector, Stack_t& stack)
{
    stack.PushUInt32(selector);
    const bool oneWay = stack.oneWay;
    reference_->Call(stack);
    if (oneWay) return;
    const std::uint32_t echoed = stack.PopUInt32(__FILE__, __LINE__);
    Assert(echoed == selector, __FILE__, __LINE__);
}

void RemoteReference_t::Call(Stack_t& stack)
{
    stack.PushUInt32(key_.interfaceId);
    stack.PushUInt32(key_.instance);
    const bool oneWay = stack.oneWay;
    accessPoint_->Call(stack);
    if (oneWay) return;
    // Key {3, 1} leaves as 3, then 1, and must return with 1 on top.
    const std::uint32_t instance = stack.PopUInt32(__FILE__, __LINE__);
    const std::uint32_t interfaceId = stack.PopUInt32(__FILE__, __LINE__);
    Assert(instance == key_.instance && interfaceId == key_.interfaceId, __FILE__, __LINE__);
}

} // namespace dio
