// IOL_Frame.cpp - frames and frame streams.

#include "iol/IOL_Frame.h"

#include <string>

namespace iol {

Frame_t::Frame_t(std::uint16_t packetId) : id(packetId), data(new Data_t) {}

Frame_t::Frame_t(std::uint16_t packetId, FrameStream_t& stream) : Frame_t(packetId)
{
    if (stream.fail()) return;
    const std::size_t remaining = stream.GetRemaining();
    data->bytes.resize(remaining);
    if (remaining != 0) stream.read(reinterpret_cast<char*>(data->bytes.data()), static_cast<std::streamsize>(remaining));
    if (stream.fail()) data->bytes.clear();
}

Frame_t::Frame_t(std::uint16_t packetId, const void* bytes, std::size_t length) : Frame_t(packetId)
{
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    if (length != 0) data->bytes.assign(first, first + length);
}

Frame_t::Frame_t(std::uint16_t packetId, std::vector<std::uint8_t> bytes) : Frame_t(packetId)
{
    data->bytes = std::move(bytes);
}

bool operator==(const Frame_t& a, const Frame_t& b)
{
    return a.id == b.id && a.GetBytes() == b.GetBytes();
}

FrameStream_t::FrameStream_t(const Frame_t& frame)
    : bin::basic_stringstream(std::string(frame.GetBytes().begin(), frame.GetBytes().end()))
{
}

FrameStream_t& FrameStream_t::GetBool(bool& value)
{
    std::uint8_t byte = 0;
    Get(byte);
    if (good()) value = byte != 0;
    return *this;
}

std::size_t FrameStream_t::GetRemaining()
{
    if (fail()) return 0;
    const auto position = tellg();
    const std::string bytes = str();
    if (position < 0 || static_cast<std::size_t>(position) > bytes.size()) return 0;
    return bytes.size() - static_cast<std::size_t>(position);
}

} // namespace iol
