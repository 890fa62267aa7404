#ifndef IOA_PACKET_H
#define IOA_PACKET_H
// IOA_Packet.h - the application layer's exceptions and the packet that carries one value
// (commands, record counts, transfer completion and the small unit settings).

#include "iol/IOL_Exception.h"
#include "iol/IOL_Packet.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace ioa {

class Exception_t : public iol::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {})
        : iol::Exception_t(sourceFile, line, std::move(message))
    {
    }
};

// The unit lists none of the protocols an operation can use.
class ProtocolNotSupportedException_t : public Exception_t {
public:
    using Exception_t::Exception_t;
};

// Device command codes (sent in Packet_t<10, uint16_t>).
enum : std::uint16_t {
    kCmdAbort = 0,
    kCmdAlmanac = 1,
    kCmdDateTime = 5,
    kCmdUnitId = 14,
    kCmdLeaveClocks = 16,
    kCmdStartPvt = 49,
    kCmdRegionInfo = 63,
    kCmdPowerQuery = 142,
    kCmdPowerAnswer = 145,
};

// Packet ids.
enum : std::uint16_t {
    kPidCommand = 10,
    kPidTransferComplete = 12,
    kPidDateTime = 14,
    kPidSetPosition = 17,
    kPidSvMonitor = 26,
    kPidRecords = 27,
    kPidDataRequest = 28,
    kPidAlmanac = 31,
    kPidUnitId = 38,
    kPidClockSet = 47,
    kPidPvt = 51,
    kPidRegionInfo = 95,
    kPidSatData = 114,
    kPidSatMode = 144,
    kPidBattery = 167,
    kPidPower169 = 169,
    kPidPower171 = 171,
    kPidProtocols = 253,
    kPidProductRequest = 254,
    kPidProductData = 255,
    kPidUnitName = 525,
    kPidUnitNameRequest = 526,
};

// One value of type T, its bytes little-endian; a bool is one byte, any non-zero value true.
template <std::uint16_t Id, class T>
class Packet_t : public iol::Packet_t {
public:
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    Packet_t() : iol::Packet_t(Id) {}
    explicit Packet_t(T v) : iol::Packet_t(Id), value(v) {}
    explicit Packet_t(const iol::Frame_t& frame) : iol::Packet_t(Id) { Read(frame); }

    void Read(const iol::Frame_t& frame) override
    {
        iol::Packet_t::Read(frame);
        iol::FrameStream_t stream(frame);
        if constexpr (std::is_same<T, bool>::value)
            stream.GetBool(value);
        else
            stream.Get(value);
        CheckRead(stream, frame, __FILE__, __LINE__);
    }
    iol::Frame_t Write() const override
    {
        iol::FrameStream_t stream;
        if constexpr (std::is_same<T, bool>::value)
            stream.PutBool(value);
        else
            stream.Put(value);
        return MakeFrame(stream);
    }

    T value{};
};

// A packet whose payload is taken as it stands (the unit's screen and image packets).
class GenericPacket_t : public iol::Packet_t {
public:
    explicit GenericPacket_t(std::uint16_t packetId) : iol::Packet_t(packetId) {}
    void Read(const iol::Frame_t& frame) override
    {
        iol::Packet_t::Read(frame);
        bytes = frame.GetBytes();
    }
    iol::Frame_t Write() const override { return iol::Frame_t(id, bytes); }
    std::vector<std::uint8_t> bytes;
};

using CommandPacket_t = Packet_t<kPidCommand, std::uint16_t>;
using TransferCompletePacket_t = Packet_t<kPidTransferComplete, std::uint16_t>;
using RecordsPacket_t = Packet_t<kPidRecords, std::uint16_t>;
using ClockSetPacket_t = Packet_t<kPidClockSet, std::int16_t>;
using SatModePacket_t = Packet_t<kPidSatMode, bool>;
using Power169Packet_t = Packet_t<kPidPower169, std::int8_t>;
using Power171Packet_t = Packet_t<kPidPower171, std::int8_t>;

} // namespace ioa

#endif
