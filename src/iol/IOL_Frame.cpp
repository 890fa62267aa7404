// IOL_Frame.cpp - frames and frame streams.

#include "iol/IOL_Frame.h"

#include <algorithm>

namespace iol {

Frame_t::Frame_t(std::uint16_t packetId) : id(packetId), data(new Data_t) {}

Frame_t::Frame_t(std::uint16_t packetId, FrameStream_t& stream) : Frame_t(packetId)
{
    if (!stream.fail()) stream.TakeRest(data->bytes);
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
    : frame_(frame.data), data_(frame.GetLength() != 0 ? frame.GetData() : inline_), size_(frame.GetLength())
{
}

FrameStream_t& FrameStream_t::GetBool(bool& value)
{
    std::uint8_t byte = 0;
    Get(byte);
    if (good()) value = byte != 0;
    return *this;
}

FrameStream_t& FrameStream_t::GetZString(std::string& text)
{
    text.clear();
    if (!good()) {
        setstate(std::ios_base::failbit);
        return *this;
    }
    const auto* first = data_ + get_;
    const auto* end = data_ + size_;
    const auto* nul = std::find(first, end, std::uint8_t(0));
    text.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(nul - first));
    if (nul == end) {
        get_ = size_;
        setstate(std::ios_base::eofbit | std::ios_base::failbit);
    } else {
        get_ += text.size() + 1;
    }
    return *this;
}

FrameStream_t& FrameStream_t::PutZString(const std::string& text)
{
    write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
    return *this;
}

FrameStream_t& FrameStream_t::ReadRest(char* buffer, std::streamsize n)
{
    if (!good()) {
        setstate(std::ios_base::failbit);
        return *this;
    }
    if (n <= 0) return *this;
    const auto count = static_cast<std::size_t>(n);
    if (count > size_ - get_) {
        get_ = size_;
        setstate(std::ios_base::eofbit | std::ios_base::failbit);
        return *this;
    }
    std::memcpy(buffer, data_ + get_, count);
    get_ += count;
    return *this;
}

FrameStream_t& FrameStream_t::WriteRest(const char* buffer, std::streamsize n)
{
    if (!good()) {
        setstate(std::ios_base::failbit);
        return *this;
    }
    if (n <= 0) return *this;
    const auto count = static_cast<std::size_t>(n);
    std::memcpy(Reserve(count), buffer, count);
    put_ += count;
    size_ = std::max(size_, put_);
    return *this;
}

std::uint8_t* FrameStream_t::Reserve(std::size_t n)
{
    const std::size_t needed = put_ + n;
    if (frame_) {
        // A write to a stream reading a frame: the frame's bytes are copied, never changed.
        if (std::max(needed, size_) > kInline) {
            heap_.assign(data_, data_ + size_);
            heap_.resize(std::max(needed, size_));
            data_ = heap_.data();
        } else {
            if (size_ != 0 && data_ != inline_) std::memcpy(inline_, data_, size_);
            data_ = inline_;
        }
        frame_ = nullptr;
    } else if (needed > kInline && data_ == inline_) {
        heap_.reserve(std::max(needed, 2 * kInline));
        heap_.assign(inline_, inline_ + size_);
        heap_.resize(needed);
        data_ = heap_.data();
    } else if (data_ == heap_.data() && needed > heap_.size()) {
        heap_.resize(needed);
        data_ = heap_.data();
    }
    return const_cast<std::uint8_t*>(data_) + put_;
}

void FrameStream_t::TakeRest(std::vector<std::uint8_t>& bytes)
{
    bytes.assign(data_ + get_, data_ + size_);
    get_ = size_;
}

FrameStream_t& FrameStream_t::seekg(std::size_t position)
{
    clear(rdstate() & ~std::ios_base::eofbit);
    if (!fail() && position > size_) setstate(std::ios_base::failbit);
    if (!fail()) get_ = position;
    return *this;
}

} // namespace iol
