#ifndef SPO_PORT_H
#define SPO_PORT_H
// SPO_Port.h - what the serial link needs of a port: one whole write within a time-out and a
// read of what has arrived (at most kReadChunk bytes), both ended by the owner's abort event.
// Tests put an in-memory port in its place.

#include "thr/THR_Event.h"

#include <cstddef>
#include <cstdint>

namespace spo {

// Room for a whole block of the serial link with every byte doubled (520 bytes) and the
// acknowledgement after it, so that one read takes in what one write of the far end put out.
constexpr std::size_t kReadChunk = 1024;

class PortIntf_t {
public:
    virtual ~PortIntf_t() = default;
    // Returns when every byte was written: glo::Timeout_t, glo::Terminate_t or spo errors.
    virtual void Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout,
                       const thr::Event_t& abort) = 0;
    // 1 to kReadChunk bytes, valid until the next read: glo::Timeout_t when nothing arrives in time.
    virtual std::size_t Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort) = 0;
    // Sets the line's speed in bits per second (spo errors when the port refuses it). A port
    // without a line of its own (a pseudo-terminal) takes any speed and ignores it.
    virtual void SetSpeed(std::uint32_t /*bitsPerSecond*/) {}
};

} // namespace spo

#endif
