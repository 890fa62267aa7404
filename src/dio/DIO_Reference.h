#ifndef DIO_REFERENCE_H
#define DIO_REFERENCE_H
// DIO_Reference.h - the interfaces of the cross-thread call layer: the key of a user-interface
// object, a call target (reference) and a place where a marshalled call is carried out
// (access point).
//
// Interface ids: 1 message box, 2 fatal-error dialog, 3 progress dialog, 4 receiver detection
// dialog, 8 frame listener of the device link. Every registration uses instance number 1.

#include "dio/DIO_Stack.h"

#include <cstdint>
#include <tuple>

namespace dio {

enum : std::uint32_t {
    kMessageBoxInterface = 1,
    kFatalDialogInterface = 2,
    kProgressDlgInterface = 3,
    kGpsDetectDlgInterface = 4,
    kFrameListenerInterface = 8,
};

struct Key_t {
    std::uint32_t interfaceId = 0;
    std::uint32_t instance = 0;

    bool operator<(const Key_t& other) const
    {
        return std::tie(interfaceId, instance) < std::tie(other.interfaceId, other.instance);
    }
    bool operator==(const Key_t& other) const
    {
        return interfaceId == other.interfaceId && instance == other.instance;
    }
};

class ReferenceIntf_t {
public:
    virtual ~ReferenceIntf_t() = default;
    // A second entry with the same argument; nothing in the layer uses it.
    virtual void CallDirect(Stack_t& stack) = 0;
    virtual void Call(Stack_t& stack) = 0;
};

class AccessPointIntf_t {
public:
    virtual ~AccessPointIntf_t() = default;
    virtual void Call(Stack_t& stack) = 0;
};

} // namespace dio

#endif
