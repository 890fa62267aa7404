#ifndef DIO_PROXY_H
#define DIO_PROXY_H
// DIO_Proxy.h - base of the worker-side proxies, and the worker-side handle of one
// user-interface object.

#include "dio/DIO_Reference.h"

namespace dio {

// A proxy derives first from its interface, second from Proxy_t; it owns nothing.
class Proxy_t {
public:
    explicit Proxy_t(ReferenceIntf_t& reference) : reference_(&reference) {}
    virtual ~Proxy_t() = default;

protected:
    // Pushes the selector, hands the stack on and, unless one-way, checks the echoed selector.
    void Call(std::uint32_t selector, Stack_t& stack);

private:
    ReferenceIntf_t* reference_;
};

// Pushes its key above the proxy's selector and checks the echoed key after the call.
class RemoteReference_t : public ReferenceIntf_t {
public:
    RemoteReference_t(Key_t key, AccessPointIntf_t& accessPoint) : key_(key), accessPoint_(&accessPoint) {}
    RemoteReference_t(std::uint32_t interfaceId, AccessPointIntf_t& accessPoint)
        : RemoteReference_t(Key_t{interfaceId, 1}, accessPoint)
    {
    }

    void CallDirect(Stack_t& stack) override { Call(stack); }
    void Call(Stack_t& stack) override;
    const Key_t& GetKey() const noexcept { return key_; }

private:
    Key_t key_;
    AccessPointIntf_t* accessPoint_;
};

} // namespace dio

#endif
