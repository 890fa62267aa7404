// IOL_Link.cpp - the packet receive loop and the tick counter.

#include "iol/IOL_Link.h"
#include "glo/GLO_Exception.h"

#include <chrono>

namespace iol {

std::uint32_t TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool HasTimedOut(std::uint32_t start, std::uint32_t timeout)
{
    return timeout != kNoTimeout && static_cast<std::uint32_t>(TickCount() - start) > timeout;
}

void Link_t::ReceivePacket(Packet_t& packet, std::uint32_t timeout)
{
    const std::uint32_t start = TickCount();
    for (;;) {
        if (HasTimedOut(start, timeout)) throw glo::Timeout_t("IOL_Link", __LINE__);
        Frame_t frame;
        Receive(frame, timeout);
        if (frame.id == packet.id) {
            packet.Read(frame);
            return;
        }
    }
}

} // namespace iol
