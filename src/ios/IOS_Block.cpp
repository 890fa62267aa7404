// IOS_Block.cpp - block framing, stuffing and the receiving byte machine.

#include "ios/IOS_Block.h"

#include "iol/IOL_Link.h"

#include <algorithm>
#include <cstring>

namespace ios {

LowLevelFrame_t::LowLevelFrame_t(const iol::Frame_t& frame) : iol::Frame_t(frame)
{
    glo::Assert(id < 256 && GetLength() < 256, "IOS_LowLevelFrame", __LINE__);
}

LowLevelFrame_t::LowLevelFrame_t(std::uint8_t blockId, iol::FrameStream_t& stream) : iol::Frame_t(blockId, stream)
{
    glo::Assert(GetLength() < 256, "IOS_LowLevelFrame", __LINE__);
}

std::vector<std::uint8_t> EncodeBlock(const iol::Frame_t& frame)
{
    std::vector<std::uint8_t> out;
    EncodeBlock(frame, out);
    return out;
}

void EncodeBlock(const iol::Frame_t& frame, std::vector<std::uint8_t>& out)
{
    if (frame.id > 255 || frame.GetLength() > 255) throw glo::OutOfRange_t(__FILE__, __LINE__, "frame too long for a block");
    EncodeBlock(static_cast<std::uint8_t>(frame.id), frame.GetData(), static_cast<std::uint8_t>(frame.GetLength()), out);
}

void EncodeBlock(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length, std::vector<std::uint8_t>& out)
{
    // Room for every byte doubled; written through a pointer and cut to what was used.
    out.resize(2 * (std::size_t{length} + 3) + 3);
    std::uint8_t* at = out.data();
    std::uint8_t sum = 0;
    const auto put = [&at, &sum](std::uint8_t byte) {
        sum = static_cast<std::uint8_t>(sum + byte);
        *at++ = byte;
        if (byte == kDle) *at++ = kDle;
    };
    *at++ = kDle;
    put(blockId);
    put(length);
    for (std::size_t i = 0; i < length; ++i) put(payload[i]);
    const auto checksum = static_cast<std::uint8_t>(-sum);
    *at++ = checksum;
    if (checksum == kDle) *at++ = kDle;
    *at++ = kDle;
    *at++ = kEtx;
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void Transmitter_t::Transmit(const iol::Frame_t& frame, std::uint32_t writeTimeout)
{
    EncodeBlock(frame, buffer_);
    port_->Write(buffer_.data(), buffer_.size(), writeTimeout, abort_);
}

void Transmitter_t::Transmit(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length, std::uint32_t writeTimeout)
{
    EncodeBlock(blockId, payload, length, buffer_);
    port_->Write(buffer_.data(), buffer_.size(), writeTimeout, abort_);
}

void RcvBlock_t::Store(std::uint8_t byte)
{
    if (bytes.size() < kLargestBlock)
        bytes.push_back(byte);
    else
        overflow = true;
}

void RcvBlock_t::Store(const std::uint8_t* run, std::size_t count)
{
    const std::size_t room = kLargestBlock - std::min(bytes.size(), kLargestBlock);
    bytes.insert(bytes.end(), run, run + std::min(room, count));
    if (count > room) overflow = true;
}

bool RcvBlock_t::Check()
{
    if (checked) return true;
    if (overflow || bytes.size() < 3 || bytes[1] != bytes.size() - 3) return false;
    std::uint8_t sum = 0;
    for (std::uint8_t byte : bytes) sum = static_cast<std::uint8_t>(sum + byte);
    if (sum != 0) return false;
    checked = true;
    return true;
}

iol::Frame_t RcvBlock_t::MakeFrame() const
{
    return iol::Frame_t(bytes[0], bytes.data() + 2, bytes[1]);
}

void ByteMachine_t::Feed(const std::uint8_t* bytes, std::size_t count)
{
    const std::uint8_t* const end = bytes + count;
    while (bytes != end) {
        if (state_ == 2) {
            // Inside a block everything up to the next DLE is block bytes: stored in one go.
            const auto* dle = static_cast<const std::uint8_t*>(std::memchr(bytes, kDle, static_cast<std::size_t>(end - bytes)));
            const std::uint8_t* const stop = dle ? dle : end;
            block_.Store(bytes, static_cast<std::size_t>(stop - bytes));
            bytes = stop;
            if (bytes == end) break;
        }
        Feed(*bytes++);
    }
}

void ByteMachine_t::Feed(std::uint8_t byte)
{
    switch (state_) {
    case 0:
        if (byte == kDle) state_ = 1;
        break;
    case 1:
        if (byte == kEtx || byte == kDle) {
            state_ = 0;
        } else {
            block_.Restart();
            block_.Store(byte);
            state_ = 2;
        }
        break;
    case 2:
        if (byte == kDle)
            state_ = 3;
        else
            block_.Store(byte);
        break;
    default:
        if (byte == kDle) {
            block_.Store(kDle);
            state_ = 2;
        } else {
            if (byte == kEtx) Finish();
            state_ = 0;
        }
        break;
    }
}

void ByteMachine_t::Finish()
{
    Entry_t entry;
    if (block_.Check()) {
        entry.frame = block_.MakeFrame();
    } else {
        entry.rejected = true;
        entry.blockId = block_.bytes.empty() ? 0 : block_.bytes[0];
    }
    queue_.push_back(std::move(entry));
}

iol::Frame_t ByteMachine_t::Pop()
{
    glo::Assert(!queue_.empty(), __FILE__, __LINE__);
    Entry_t entry = std::move(queue_.front());
    queue_.pop_front();
    if (entry.rejected) throw BadRcvBlock_t(__FILE__, __LINE__, entry.blockId);
    return entry.frame;
}

iol::Frame_t Receiver_t::GetFrame(std::uint32_t timeout)
{
    const std::uint32_t start = iol::TickCount();
    while (machine_.IsEmpty()) {
        if (iol::HasTimedOut(start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
        const std::uint8_t* bytes = nullptr;
        const std::size_t count = port_->Read(bytes, timeout, abort_);
        machine_.Feed(bytes, count);
    }
    return machine_.Pop();
}

} // namespace ios
