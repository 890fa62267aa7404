// IOS_Block.cpp - block framing, stuffing and the receiving byte machine.

#include "ios/IOS_Block.h"

#include "iol/IOL_Link.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ios {

const iol::Frame_t& AssertFitsBlock(const iol::Frame_t& frame)
{
    glo::Assert(frame.id < 256 && frame.GetLength() < 256, "IOS_LowLevelFrame", __LINE__);
    return frame;
}

LowLevelFrame_t::LowLevelFrame_t(const iol::Frame_t& frame) : iol::Frame_t(AssertFitsBlock(frame)) {}

LowLevelFrame_t::LowLevelFrame_t(std::uint8_t blockId, iol::FrameStream_t& stream) : iol::Frame_t(blockId, stream)
{
    AssertFitsBlock(*this);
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

namespace {

// Copies the bytes with every DLE doubled; returns the end of what was written. Runs between
// DLEs go in one copy, short blocks (the acknowledgements) byte by byte.
std::uint8_t* Stuff(const std::uint8_t* bytes, std::size_t count, std::uint8_t* at)
{
    constexpr std::size_t kShort = 16;
    if (count < kShort) {
        for (std::size_t i = 0; i < count; ++i) {
            *at++ = bytes[i];
            if (bytes[i] == kDle) *at++ = kDle;
        }
        return at;
    }
    while (count != 0) {
        const auto* dle = static_cast<const std::uint8_t*>(std::memchr(bytes, kDle, count));
        const std::size_t run = dle ? static_cast<std::size_t>(dle - bytes) + 1 : count;
        std::memcpy(at, bytes, run);
        at += run;
        if (dle) *at++ = kDle;
        bytes += run;
        count -= run;
    }
    return at;
}

// Modulo 256, as the checksum wants it (and the compiler adds 16 or 32 bytes at a time).
std::uint8_t Sum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum;
}

} // namespace

void EncodeBlock(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length, std::vector<std::uint8_t>& out)
{
    // Room for every byte doubled; written through a pointer and cut to what was used.
    out.resize(2 * (std::size_t{length} + 3) + 3);
    const std::uint8_t head[2] = {blockId, length};
    const auto checksum = static_cast<std::uint8_t>(-(Sum(head, 2) + Sum(payload, length)));
    std::uint8_t* at = out.data();
    *at++ = kDle;
    at = Stuff(head, 2, at);
    at = Stuff(payload, length, at);
    at = Stuff(&checksum, 1, at);
    *at++ = kDle;
    *at++ = kEtx;
    out.resize(static_cast<std::size_t>(at - out.data()));
}

Transmitter_t::Transmitter_t(spo::PortIntf_t& port, const thr::Event_t& abort) : port_(&port), abort_(abort.Duplicate())
{
    constexpr std::size_t kRoom = 2 * kLargestBlock + 4;
    sent_.reserve(kRoom);
    prepared_.reserve(kRoom);
    reply_.reserve(kRoom);
}

void Transmitter_t::Write(const std::vector<std::uint8_t>& bytes, std::uint32_t writeTimeout)
{
    port_->Write(bytes.data(), bytes.size(), writeTimeout, abort_);
}

void Transmitter_t::Transmit(const iol::Frame_t& frame, std::uint32_t writeTimeout)
{
    EncodeBlock(frame, sent_);
    sentId_ = static_cast<std::uint8_t>(frame.id);
    Write(sent_, writeTimeout);
}

void Transmitter_t::TransmitReply(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length,
                                  std::uint32_t writeTimeout)
{
    EncodeBlock(blockId, payload, length, reply_);
    Write(reply_, writeTimeout);
}

void Transmitter_t::Prepare(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length)
{
    EncodeBlock(blockId, payload, length, prepared_);
    preparedId_ = blockId;
}

void Transmitter_t::TransmitPrepared(std::uint32_t writeTimeout)
{
    glo::Assert(!prepared_.empty(), __FILE__, __LINE__);
    sent_.swap(prepared_);
    prepared_.clear();
    sentId_ = preparedId_;
    Write(sent_, writeTimeout);
}

void Transmitter_t::Retransmit(std::uint32_t writeTimeout)
{
    Write(sent_, writeTimeout);
}

void ByteMachine_t::Entry_t::Store(std::uint8_t byte)
{
    if (used < kLargestBlock)
        bytes[used++] = byte;
    else
        overflow = true;
}

void ByteMachine_t::Entry_t::Store(const std::uint8_t* run, std::size_t count)
{
    const std::size_t room = kLargestBlock - used;
    const std::size_t n = std::min(room, count);
    std::memcpy(bytes + used, run, n);
    used = static_cast<std::uint16_t>(used + n);
    if (count > room) overflow = true;
}

bool ByteMachine_t::Entry_t::Check() const
{
    if (overflow || used < 3 || bytes[1] != used - 3) return false;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < used; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum == 0;
}

void ByteMachine_t::Feed(const std::uint8_t* bytes, std::size_t count)
{
    fed_ += count;
    const std::uint8_t* const end = bytes + count;
    while (bytes != end) {
        if (state_ == 2) {
            // Inside a block everything up to the next DLE is block bytes: stored in one go.
            const auto* dle = static_cast<const std::uint8_t*>(std::memchr(bytes, kDle, static_cast<std::size_t>(end - bytes)));
            const std::uint8_t* const stop = dle ? dle : end;
            queue_[tail_].Store(bytes, static_cast<std::size_t>(stop - bytes));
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
            Begin();
            queue_[tail_].Store(byte);
            state_ = 2;
        }
        break;
    case 2:
        if (byte == kDle)
            state_ = 3;
        else
            queue_[tail_].Store(byte);
        break;
    default:
        if (byte == kDle) {
            queue_[tail_].Store(kDle);
            state_ = 2;
        } else {
            if (byte == kEtx) Finish();
            state_ = 0;
        }
        break;
    }
}

void ByteMachine_t::Begin()
{
    if (head_ == tail_) {
        head_ = tail_ = 0;
    } else if (tail_ == queue_.size() && queue_.size() == queue_.capacity() && head_ != 0) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        tail_ -= head_;
        head_ = 0;
    }
    if (tail_ == queue_.size()) queue_.emplace_back();
    Entry_t& entry = queue_[tail_];
    entry.used = 0;
    entry.overflow = false;
}

void ByteMachine_t::Finish()
{
    Entry_t& entry = queue_[tail_++];
    entry.rejected = !entry.Check();
}

ByteMachine_t::Entry_t& ByteMachine_t::Front()
{
    glo::Assert(!IsEmpty(), __FILE__, __LINE__);
    Entry_t& entry = queue_[head_];
    if (entry.rejected) {
        const std::uint8_t blockId = entry.BlockId();
        PopFront();
        throw BadRcvBlock_t(__FILE__, __LINE__, blockId);
    }
    return entry;
}

// The frame's payload is the spare when nobody else holds that any more, else a new one that
// becomes the spare.
iol::Frame_t ByteMachine_t::Pop()
{
    const Entry_t& entry = Front();
    if (spare_ && spare_->GetRefCount() == 1) {
        // The last other holder has let go: what it did with the bytes comes before the reuse.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        spare_ = new iol::Frame_t::Data_t;
    }
    spare_->bytes.assign(entry.Payload(), entry.Payload() + entry.Length());
    iol::Frame_t frame(entry.BlockId(), spare_);
    PopFront();
    return frame;
}

Reply_t ByteMachine_t::PopReply()
{
    const Entry_t& entry = Front();
    Reply_t reply;
    reply.blockId = entry.BlockId();
    reply.length = entry.Length();
    reply.first = entry.Length() == 0 ? 0 : entry.Payload()[0];
    PopFront();
    return reply;
}

void Receiver_t::AwaitBlock(std::uint32_t timeout)
{
    if (!machine_.IsEmpty()) return;
    // One deadline for the block: bytes that trickle in without completing one do not make
    // the wait any longer.
    const std::uint32_t start = iol::TickCount();
    std::uint32_t left = timeout;
    for (;;) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t count = port_->Read(bytes, left, abort_);
        machine_.Feed(bytes, count);
        if (!machine_.IsEmpty()) return;
        if (timeout == iol::kNoTimeout) continue;
        const auto spent = static_cast<std::uint32_t>(iol::TickCount() - start);
        if (spent >= timeout) throw glo::Timeout_t(__FILE__, __LINE__);
        left = timeout - spent;
    }
}

iol::Frame_t Receiver_t::GetFrame(std::uint32_t timeout)
{
    AwaitBlock(timeout);
    return machine_.Pop();
}

Reply_t Receiver_t::GetReply(std::uint32_t timeout)
{
    AwaitBlock(timeout);
    return machine_.PopReply();
}

} // namespace ios
