// IOL_Packet.cpp - the packet base.

#include "iol/IOL_Packet.h"

#include "iol/IOL_Exception.h"

namespace iol {

void Packet_t::Read(const Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOL_Packet", __LINE__);
}

Frame_t Packet_t::Write() const
{
    return Frame_t(id);
}

void Packet_t::CheckRead(const FrameStream_t& stream, const Frame_t& frame, const char* sourceFile, unsigned line)
{
    if (stream.fail()) throw BadFrame_t(frame, sourceFile, line);
}

Frame_t Packet_t::MakeFrame(FrameStream_t& stream) const
{
    glo::Assert(stream.good(), "IOL_Packet", __LINE__);
    stream.seekg(0);
    return Frame_t(id, stream);
}

} // namespace iol
