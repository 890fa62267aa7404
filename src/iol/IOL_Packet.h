#ifndef IOL_PACKET_H
#define IOL_PACKET_H
// IOL_Packet.h - base of every application packet: a fixed packet id, a reader from a frame
// and a writer to a frame. A plain packet is an empty request.

#include "iol/IOL_Frame.h"

#include <cstdint>

namespace iol {

class Packet_t {
public:
    explicit Packet_t(std::uint16_t packetId) : id(packetId) {}
    virtual ~Packet_t() = default;
    Packet_t(const Packet_t&) = default;
    Packet_t& operator=(const Packet_t&) = default;

    // Asserts that the frame carries this packet's id; reads nothing.
    virtual void Read(const Frame_t& frame);
    // A frame with the packet's id and an empty payload.
    virtual Frame_t Write() const;

    std::uint16_t id;

protected:
    // The common end of every Read: a failed stream throws BadFrame_t with the frame.
    static void CheckRead(const FrameStream_t& stream, const Frame_t& frame, const char* sourceFile, unsigned line);
    // The common end of every Write: asserts the stream is good and makes the frame.
    Frame_t MakeFrame(FrameStream_t& stream) const;
};

} // namespace iol

#endif
