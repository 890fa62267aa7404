#ifndef IOL_LINK_H
#define IOL_LINK_H
// IOL_Link.h - the abstract device link: frames in and out under a time-out, interruptible by
// the owner's abort event; and the millisecond tick counter the link layers time against.
//
// A time-out of kNoTimeout means none, throughout the device link.

#include "iol/IOL_Frame.h"
#include "iol/IOL_Packet.h"
#include "thr/THR_Event.h"

#include <cstdint>

namespace iol {

constexpr std::uint32_t kNoTimeout = 0xFFFFFFFFu;
constexpr std::uint32_t kDefaultTimeout = 3000;

// Milliseconds from an arbitrary start; differences in unsigned 32-bit arithmetic survive the wrap.
std::uint32_t TickCount();
// True when more than timeout milliseconds have passed since start (never for kNoTimeout).
bool HasTimedOut(std::uint32_t start, std::uint32_t timeout);

class Link_t {
public:
    // abortEvent: the owner's manual-reset event; the link keeps its own handle of it.
    explicit Link_t(const thr::Event_t& abortEvent, std::uint32_t defaultTimeout = kDefaultTimeout)
        : abortEvent(abortEvent.Duplicate()), timeout(defaultTimeout)
    {
    }
    virtual ~Link_t() = default;
    Link_t(const Link_t&) = delete;
    Link_t& operator=(const Link_t&) = delete;

    // Waits at most timeout ms for the next frame: glo::Timeout_t, glo::Terminate_t when the
    // abort event is set, or the link's own errors.
    virtual void Receive(Frame_t& frame, std::uint32_t timeout) = 0;
    virtual void Send(const Frame_t& frame, std::uint32_t timeout) = 0;

    // Receives until a frame with the packet's id arrives and lets the packet read it; other
    // frames are dropped. The whole wait is bounded by timeout.
    void ReceivePacket(Packet_t& packet, std::uint32_t timeout);
    void SendPacket(const Packet_t& packet, std::uint32_t timeout) { Send(packet.Write(), timeout); }

    thr::Event_t abortEvent;
    std::uint32_t timeout;
};

} // namespace iol

#endif
