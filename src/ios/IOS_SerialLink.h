#ifndef IOS_SERIALLINK_H
#define IOS_SERIALLINK_H
// IOS_SerialLink.h - the device link over a serial port: every block acknowledged, sends
// retried on NAK and time-out, and frames that do not fit a block carried as a segmented
// transfer (a start frame 123, continuation frames 124, each answered by 125 or 126).

#include "iol/IOL_Link.h"
#include "ios/IOS_Block.h"
#include "spo/SPO_SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace ios {

// The most payload a segmented transfer may announce; larger totals are refused before
// anything is reserved.
constexpr std::uint32_t kLargestSegmentedTotal = 65536;

// The line settings of a serial link at a speed.
spo::LineSettings_t LinkLineSettings(std::uint32_t speed);

// The speed request and the unit's answer (4 bytes: bits per second).
class BaudRqst_t : public iol::Packet_t {
public:
    explicit BaudRqst_t(std::uint32_t rate = 0) : iol::Packet_t(48), rate(rate) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint32_t rate;
};
class BaudAcpt_t : public iol::Packet_t {
public:
    explicit BaudAcpt_t(std::uint32_t rate = 0) : iol::Packet_t(49), rate(rate) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint32_t rate;
};

class SerialLink_t : public iol::Link_t {
public:
    // Opens the port (spo exceptions when it cannot be opened).
    SerialLink_t(const thr::Event_t& abortEvent, const std::string& portName, std::uint32_t speed);
    // Over a port that is already open (tests, simulated units).
    SerialLink_t(const thr::Event_t& abortEvent, std::unique_ptr<spo::PortIntf_t> port, std::string portName);
    ~SerialLink_t() override;

    // The next frame that is not an acknowledgement, segmented transfers reassembled.
    void Receive(iol::Frame_t& frame, std::uint32_t timeout) override;
    void Send(const iol::Frame_t& frame, std::uint32_t timeout) override;

    // Writes the frame's block once within writeTimeout, whatever the abort event says, and
    // waits for nothing; failures are dropped. For a last word on the way out.
    void SendBestEffort(const iol::Frame_t& frame, std::uint32_t writeTimeout) noexcept;

    // The acknowledged send, during which a frame with abortId from the unit throws iol::Abort_t
    // with code 1.
    void SendWatching(const iol::Frame_t& frame, std::uint32_t timeout, std::uint16_t abortId);
    // SendWatching for a run of frames, each made while the line carries the acknowledgement of
    // the one before: the block of the last Prepare goes, whileWaiting runs (it may Prepare the
    // next), then the acknowledgement is waited for. What whileWaiting throws passes at once.
    void Prepare(std::uint8_t blockId, const std::uint8_t* payload, std::uint8_t length)
    {
        transmitter_.Prepare(blockId, payload, length);
    }
    template <class WhileWaiting_t>
    void SendPreparedWatching(std::uint32_t timeout, std::uint16_t abortId, WhileWaiting_t&& whileWaiting)
    {
        transmitter_.TransmitPrepared(kWriteTimeout);
        whileWaiting();
        AwaitAck(timeout, abortId);
    }

    // Speed negotiation. ChangeBaudRate asks the unit for the rate, moves the port to the
    // standard rate nearest to what the unit accepted, proves it with two answered pings and falls
    // back rate by rate (or to 9600) when they fail; it returns normally either way, and GetRate
    // tells where it ended. A unit that does not answer the request leaves everything as it was.
    void ChangeBaudRate(std::uint32_t requested);
    // Command 58, answered when the unit acknowledges it (else the link's time-out, after retries).
    void Ping(std::uint32_t milliseconds);
    // Waits 140000 / current rate ms (the last byte out), then sets the port.
    void SetRate(std::uint32_t rate);
    std::uint32_t GetRate() const noexcept { return rate_; }
    // The standard rate within 2.5 % of the given one, else 9600.
    std::uint32_t MatchRate(std::uint32_t rate) const;
    std::uint32_t NextLowerRate(std::uint32_t rate);
    // The waits and the millisecond clock of the negotiation (tests replace them).
    std::function<void(std::uint32_t)> delay;
    std::function<std::uint32_t()> tick;

    const std::string& GetPortName() const noexcept { return portName_; }
    ByteMachine_t& GetMachine() noexcept { return receiver_.GetMachine(); }

    // True lets Send carry frames that do not fit a block.
    bool segmented = false;
    const std::set<std::uint32_t> speeds{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};

private:
    iol::Frame_t ReceiveAndAcknowledge(std::uint32_t timeout);
    void SendAndWaitForAck(const iol::Frame_t& frame, std::uint32_t timeout, std::optional<std::uint16_t> abortId);
    // Waits for the acknowledgement of the block last written, writing it again on a refusal,
    // a garbled answer or a time-out.
    void AwaitAck(std::uint32_t timeout, std::optional<std::uint16_t> abortId);
    void SendReply(bool positive, std::uint16_t answered, std::uint16_t packetId, std::uint8_t sequence,
                   std::uint32_t timeout);
    void ExpectReply(std::uint16_t answered, std::uint16_t packetId, std::uint8_t sequence, std::uint32_t timeout);
    void SendSegmented(const iol::Frame_t& frame, std::uint32_t timeout);
    iol::Frame_t ReceiveSegmented(const iol::Frame_t& start, std::uint32_t timeout);
    void TransmitAck(std::uint16_t id);

    std::unique_ptr<spo::PortIntf_t> port_;
    Transmitter_t transmitter_;
    Receiver_t receiver_;
    std::string portName_;
    std::uint32_t rate_ = 9600;
};

} // namespace ios

#endif
