// IOS_SerialLink.cpp - acknowledged, retried and segmented transfer over the serial line.

#include "ios/IOS_SerialLink.h"

#include "thr/THR_Delay.h"

#include "iol/IOL_Exception.h"

#include <algorithm>

namespace ios {

namespace {

// The command that is written without waiting for its acknowledgement (16-bit value 8).
bool IsUnacknowledgedCommand(const iol::Frame_t& frame)
{
    // The payload holds the value low byte first, so 8 arrives as the bytes 8, 0. The length is
    // tested before the bytes are indexed, so a shorter payload is never read past its end.
    return frame.id == 10 && frame.GetLength() == 2 && frame.GetBytes()[0] == 8 && frame.GetBytes()[1] == 0;
}

std::unique_ptr<spo::PortIntf_t> OpenSerialPort(const std::string& portName, std::uint32_t speed)
{
    auto port = std::make_unique<spo::SerialPort_t>();
    port->Open(portName, LinkLineSettings(speed));
    return port;
}

// The field order here is the one ExpectReply reads back: answered segment id, packet id,
// sequence.
iol::Frame_t ReplyFrame(bool positive, std::uint16_t answered, std::uint16_t packetId, std::uint8_t sequence)
{
    iol::FrameStream_t stream;
    stream.Put(answered).Put(packetId).Put(sequence);
    return iol::Frame_t(positive ? kPositiveReplyId : kNegativeReplyId, stream);
}

} // namespace

spo::LineSettings_t LinkLineSettings(std::uint32_t speed)
{
    spo::LineSettings_t settings;
    settings.speed = speed;
    return settings;
}

SerialLink_t::SerialLink_t(const thr::Event_t& abortEvent, const std::string& portName, std::uint32_t speed)
    : SerialLink_t(abortEvent, OpenSerialPort(portName, speed), portName)
{
    // The delegated constructor leaves rate_ at 9600, while the port was opened at speed. SetRate
    // works out its wait from rate_, so the two have to agree.
    rate_ = speed;
}

// port_ is declared before transmitter_ and receiver_ and is therefore built first. They must take
// *port_, because the parameter port is already empty after the move.
SerialLink_t::SerialLink_t(const thr::Event_t& abortEvent, std::unique_ptr<spo::PortIntf_t> port, std::string portName)
    : iol::Link_t(abortEvent),
      port_(std::move(port)),
      transmitter_(*port_, abortEvent),
      receiver_(*port_, abortEvent),
      portName_(std::move(portName))
{
    // this-> picks the link's own event. The bare name would mean the constructor's parameter,
    // which is gone by the time the function runs.
    delay = [this](std::uint32_t ms) { thr::Delay(ms, this->abortEvent); };
    tick = [] { return iol::TickCount(); };
}

SerialLink_t::~SerialLink_t() = default;

void SerialLink_t::SendBestEffort(const iol::Frame_t& frame, std::uint32_t writeTimeout) noexcept
{
    try {
        // A separate event keeps the link's abort from stopping this write, and a separate
        // transmitter leaves the link's kept block untouched for Retransmit.
        const thr::Event_t never;
        Transmitter_t(*port_, never).Transmit(frame, writeTimeout);
    } catch (...) {
    }
}

void SerialLink_t::TransmitAck(std::uint16_t id)
{
    // Low byte first: id 123 gives 123, 0. A sender waiting in AwaitAck compares just the first of
    // these bytes.
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    transmitter_.TransmitReply(kAckId, payload, sizeof payload, kWriteTimeout);
}

iol::Frame_t SerialLink_t::ReceiveAndAcknowledge(std::uint32_t timeout)
{
    const std::uint32_t start = iol::TickCount();
    for (;;) {
        // Checked on every pass, so a run of garbled blocks or stray acknowledgements cannot hold
        // the loop forever. Each GetFrame still gets the full timeout, so the call as a whole can
        // last longer than timeout.
        if (iol::HasTimedOut(start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
        std::optional<iol::Frame_t> heard;
        try {
            heard.emplace(receiver_.GetFrame(timeout));
        } catch (const BadRcvBlock_t& bad) {
            const std::uint8_t blockId = bad.GetBlockId();
            // The refusal names the first byte collected, which may itself be garbled.
            // TransmitReply has its own buffer, so a block kept for retransmission survives this.
            transmitter_.TransmitReply(kNakId, &blockId, 1, kWriteTimeout);
            continue;
        }
        // Late acknowledgements, such as those caused by a repeated block, are dropped and get no
        // answer of their own.
        if (heard->id == kAckId || heard->id == kNakId) continue;
        // The acknowledgement goes out before the frame is returned, so it precedes whatever the
        // caller sends in response.
        if (heard->id != kUnacknowledgedId) TransmitAck(heard->id);
        return std::move(*heard);
    }
}

void SerialLink_t::SendAndWaitForAck(const iol::Frame_t& frame, std::uint32_t timeout,
                                     std::optional<std::uint16_t> abortId)
{
    transmitter_.Transmit(frame, kWriteTimeout);
    AwaitAck(timeout, abortId);
}

// Frames other than an acknowledgement, a refusal or abortId are taken from the queue and dropped
// while this waits.
void SerialLink_t::AwaitAck(std::uint32_t timeout, std::optional<std::uint16_t> abortId)
{
    std::uint32_t start = iol::TickCount();
    int timeouts = 0;
    for (;;) {
        if (iol::HasTimedOut(start, timeout)) throw glo::Timeout_t(__FILE__, __LINE__);
        Reply_t reply;
        try {
            reply = receiver_.GetReply(timeout);
        } catch (const glo::Timeout_t&) {
            // With three attempts, the first and second time-outs write the block again and the
            // third is passed on, which makes three writes counting the caller's. Refusals and
            // garbled answers are not counted here; the check at the top of the loop bounds them.
            if (++timeouts >= kSendAttempts) throw;
            transmitter_.Retransmit(kWriteTimeout);
            // The full timeout has just been used up, so without a new start the next pass would
            // throw at once instead of waiting for the repeated block.
            start = iol::TickCount();
            continue;
        } catch (const BadRcvBlock_t&) {
            // The garbled block may have been the acknowledgement itself, and writing the block
            // again asks the unit for another.
            transmitter_.Retransmit(kWriteTimeout);
            continue;
        }
        if (reply.blockId == kAckId) {
            if (reply.length == 0) throw Exception_t(__FILE__, __LINE__);
            // An acknowledgement of some other id is ignored and the wait goes on.
            if (reply.first == transmitter_.GetSentId()) return;
        } else if (reply.blockId == kNakId) {
            transmitter_.Retransmit(kWriteTimeout);
        } else if (abortId && reply.blockId == *abortId) {
            throw iol::Abort_t(__FILE__, __LINE__, 1);
        }
    }
}

void SerialLink_t::SendReply(bool positive, std::uint16_t answered, std::uint16_t packetId, std::uint8_t sequence,
                             std::uint32_t timeout)
{
    // The reply is a block that the other side must acknowledge too, and it becomes the
    // transmitter's kept block.
    SendAndWaitForAck(LowLevelFrame_t(ReplyFrame(positive, answered, packetId, sequence)), timeout, std::nullopt);
}

void SerialLink_t::ExpectReply(std::uint16_t answered, std::uint16_t packetId, std::uint8_t sequence,
                               std::uint32_t timeout)
{
    const iol::Frame_t reply = ReceiveAndAcknowledge(timeout);
    iol::FrameStream_t stream(reply);
    std::uint16_t gotAnswered = 0;
    std::uint16_t gotPacketId = 0;
    std::uint8_t gotSequence = 0;
    stream.Get(gotAnswered).Get(gotPacketId).Get(gotSequence);
    // The fields are compared before the verdict is looked at, so a rejection of some other
    // segment is a bad frame, not a TransAbort_t. By then the block has already been acknowledged.
    if (stream.fail() || gotAnswered != answered || gotPacketId != packetId || gotSequence != sequence)
        throw iol::BadFrame_t(reply, __FILE__, __LINE__);
    if (reply.id != kPositiveReplyId) throw TransAbort_t(__FILE__, __LINE__);
}

void SerialLink_t::Send(const iol::Frame_t& frame, std::uint32_t timeout)
{
    if (IsUnacknowledgedCommand(frame)) {
        transmitter_.Transmit(frame, kWriteTimeout);
        return;
    }
    // Id and size are single bytes in a block. Id 10 with 255 payload bytes goes as one block; 256
    // bytes, or id 300 with any payload, needs a segmented transfer.
    if (frame.id <= 255 && frame.GetLength() <= 255) {
        SendAndWaitForAck(frame, timeout, std::nullopt);
        return;
    }
    if (!segmented) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
    SendSegmented(frame, timeout);
}

void SerialLink_t::SendWatching(const iol::Frame_t& frame, std::uint32_t timeout, std::uint16_t abortId)
{
    SendAndWaitForAck(AssertFitsBlock(frame), timeout, abortId);
}


// --- Speed negotiation

void BaudRqst_t::Read(const iol::Frame_t& frame)
{
    // A wrong id is treated as a caller's error, while a payload too short for the rate is
    // reported as a bad frame.
    glo::Assert(frame.id == id, "IOS_BaudRqst", 76);
    iol::FrameStream_t in(frame);
    in.Get(rate);
    if (in.fail()) throw iol::BadFrame_t(frame, "IOS_BaudRqst", 83);
}

iol::Frame_t BaudRqst_t::Write() const
{
    iol::FrameStream_t out;
    out.Put(rate);
    return iol::Frame_t(id, out);
}

void BaudAcpt_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOS_BaudAcpt", 76);
    iol::FrameStream_t in(frame);
    in.Get(rate);
    if (in.fail()) throw iol::BadFrame_t(frame, "IOS_BaudAcpt", 83);
}

iol::Frame_t BaudAcpt_t::Write() const
{
    iol::FrameStream_t out;
    out.Put(rate);
    return iol::Frame_t(id, out);
}

void SerialLink_t::Ping(std::uint32_t milliseconds)
{
    // 58 as a 16-bit value, low byte first. Only value 8 skips the acknowledgement, so Send waits
    // for one here.
    const std::uint8_t command[2] = {58, 0};
    Send(iol::Frame_t(10, command, 2), milliseconds);
}

void SerialLink_t::SetRate(std::uint32_t rate)
{
    // rate_ still holds the old speed, at which the pending bytes leave: 14 ms at 9600, 1272 ms at
    // 110. Changing the port first would send what is left at the wrong speed.
    delay(140000 / rate_);
    port_->SetSpeed(rate);
    rate_ = rate;
}

std::uint32_t SerialLink_t::MatchRate(std::uint32_t rate) const
{
    glo::Assert(!speeds.empty(), "IOS_SerialLink", 169);
    std::uint32_t best = *speeds.begin();
    for (const std::uint32_t s : speeds) {
        const auto d = [rate](std::uint32_t x) { return x > rate ? x - rate : rate - x; };
        // The set runs upwards and the comparison is strict, so the lower of two equally near
        // speeds wins.
        if (d(s) < d(best)) best = s;
    }
    const double difference = rate > best ? rate - best : best - rate;
    // 115000 is 200 away from 115200, about 0.2 %, and gives 115200. 100000 is also nearest to
    // 115200 but about 13 % off, and gives 9600.
    return difference / best <= 0.025 ? best : 9600;
}

std::uint32_t SerialLink_t::NextLowerRate(std::uint32_t rate)
{
    const auto it = speeds.find(rate);
    delay(5500);
    // The new request travels at 9600, since the rate being left has just failed.
    SetRate(9600);
    glo::Assert(it != speeds.end(), "IOS_SerialLink", 201);
    // 57600 gives 38400; the lowest speed, 110, gives itself.
    const std::uint32_t lower = it == speeds.begin() ? *it : *std::prev(it);
    SendPacket(BaudRqst_t(lower), timeout);
    BaudAcpt_t accepted;
    ReceivePacket(accepted, timeout);
    // The port stays at 9600 here; the caller moves it to the returned rate, which is the unit's
    // choice and need not be the one asked for.
    return MatchRate(accepted.rate);
}

void SerialLink_t::ChangeBaudRate(std::uint32_t requested)
{
    const std::uint32_t current = rate_;
    BaudAcpt_t accepted;
    try {
        SendPacket(BaudRqst_t(requested), timeout);
        ReceivePacket(accepted, timeout);
    } catch (const glo::Timeout_t&) {
        return;
    }
    std::uint32_t target = MatchRate(accepted.rate);
    if (target == current) return;
    SetRate(target);
    int failures = 0, good = 0;
    std::uint32_t start = tick();
    // The two good pings must follow each other, as a failure sets the count back to zero.
    while (good < 2) {
        try {
            Ping(300);
            ++good;
        } catch (const glo::CommunicationsError_t&) {
            ++failures;
            good = 0;
            // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512
            // ms. If the unit accepts each rate asked for, 115200 falls to 57600, then 38400, and
            // the third failure ends at 9600.
            if (static_cast<std::uint32_t>(tick() - start) > 5000 || failures == 3) {
                delay(5500);
                SetRate(9600);
                return;
            }
            target = NextLowerRate(target);
            SetRate(target);
            // Each new rate gets its own 5000 ms, while failures keeps counting across rates.
            start = tick();
            // No ping is needed, because the request and its answer have just passed at 9600.
            if (target == 9600) return;
        }
    }
}

void SerialLink_t::SendSegmented(const iol::Frame_t& frame, std::uint32_t timeout)
{
    const std::vector<std::uint8_t>& payload = frame.GetBytes();
    const auto total = static_cast<std::uint32_t>(payload.size());
    // Total (4 bytes), id (2) and 249 payload bytes fill the 255 a block can carry. A 600-byte
    // payload goes as 249, 254 and 97.
    std::size_t offset = std::min<std::size_t>(kFirstSegment, payload.size());
    {
        iol::FrameStream_t stream;
        stream.Put(total).Put(frame.id);
        stream.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(offset));
        SendAndWaitForAck(LowLevelFrame_t(iol::Frame_t(kSegmentStartId, stream)), timeout, std::nullopt);
    }
    // When the start segment holds everything, the receiving side sends no reply, and waiting for
    // one would time out.
    if (offset < payload.size()) ExpectReply(kSegmentStartId, frame.id, 0, timeout);
    std::uint8_t sequence = 0;
    while (offset < payload.size()) {
        const std::size_t count = std::min<std::size_t>(kNextSegment, payload.size() - offset);
        iol::FrameStream_t stream;
        stream.Put(sequence);
        stream.write(reinterpret_cast<const char*>(payload.data() + offset), static_cast<std::streamsize>(count));
        SendAndWaitForAck(LowLevelFrame_t(iol::Frame_t(kSegmentNextId, stream)), timeout, std::nullopt);
        ExpectReply(kSegmentNextId, frame.id, sequence, timeout);
        offset += count;
        // The sequence wraps from 255 to 0. A 65536-byte payload needs 258 continuation segments,
        // so it does happen, and ReceiveSegmented wraps the same way.
        ++sequence;
    }
}

void SerialLink_t::Receive(iol::Frame_t& frame, std::uint32_t timeout)
{
    const iol::Frame_t first = ReceiveAndAcknowledge(timeout);
    if (first.id == kSegmentNextId) throw iol::BadFrame_t(first, __FILE__, __LINE__);
    frame = first.id == kSegmentStartId ? ReceiveSegmented(first, timeout) : first;
}

iol::Frame_t SerialLink_t::ReceiveSegmented(const iol::Frame_t& start, std::uint32_t timeout)
{
    iol::FrameStream_t header(start);
    std::uint32_t total = 0;
    std::uint16_t packetId = 0;
    header.Get(total).Get(packetId);
    if (header.fail()) throw iol::BadFrame_t(start, __FILE__, __LINE__);
    // The two reads succeeded, so the 6 header bytes are there and the subtraction cannot go below
    // zero.
    const std::size_t n = start.GetLength() - 6;
    // n > total would make the remaining count wrap around.
    if (n > total || total > kLargestSegmentedTotal) {
        SendReply(false, kSegmentStartId, packetId, 0, timeout);
        throw iol::BadFrame_t(start, __FILE__, __LINE__);
    }
    std::vector<std::uint8_t> payload(start.GetBytes().begin() + 6, start.GetBytes().end());
    payload.reserve(total);
    std::size_t remaining = total - n;
    if (remaining != 0) SendReply(true, kSegmentStartId, packetId, 0, timeout);
    std::uint8_t sequence = 0;
    while (remaining != 0) {
        const iol::Frame_t next = ReceiveAndAcknowledge(timeout);
        const std::size_t m = next.GetLength() == 0 ? 0 : next.GetLength() - 1;
        // Every segment but the last must be full. After 249 of 600 bytes 351 remain, so the next
        // must bring 254 and the one after exactly 97.
        const bool badShape = next.id != kSegmentNextId || next.GetLength() == 0 || m > remaining ||
                              (m != kNextSegment && m != remaining);
        // An empty frame already counts as badly shaped, so its missing sequence byte is not read.
        if (badShape || next.GetBytes()[0] != sequence) {
            SendReply(false, kSegmentNextId, packetId, sequence, timeout);
            throw iol::BadFrame_t(next, __FILE__, __LINE__);
        }
        payload.insert(payload.end(), next.GetBytes().begin() + 1, next.GetBytes().end());
        remaining -= m;
        SendReply(true, kSegmentNextId, packetId, sequence, timeout);
        ++sequence;
    }
    return iol::Frame_t(packetId, std::move(payload));
}

} // namespace ios
