#ifndef IOA_IDENTITY_H
#define IOA_IDENTITY_H
// IOA_Identity.h - the packets that identify a unit: product data (255), protocol list (253),
// unit id (38), unit name (525) and the map-region information (95).

#include "ioa/IOA_Packet.h"

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace ioa {

// productId u16, softwareVersion s16, then 0-terminated description strings to the end.
class ProductData_t : public iol::Packet_t {
public:
    ProductData_t() : iol::Packet_t(kPidProductData) {}
    explicit ProductData_t(const iol::Frame_t& frame) : ProductData_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;

    // The first description cut before " Software" (or " software"); empty without one.
    std::string GetModelName() const;

    std::uint16_t productId = 0;
    std::int16_t softwareVersion = 0;
    std::vector<std::string> descriptions;
};

// One protocol list entry: 'A' application, 'D' data type, 'L' link, 'P' physical,
// 'T' transport; written as the letter and three digits (A010).
struct Protocol_t {
    char tag = 0;
    std::uint16_t number = 0;
    bool operator==(const Protocol_t& other) const { return tag == other.tag && number == other.number; }
};

// A sequence of 3-byte entries: tag u8, number u16.
class Protocols_t : public iol::Packet_t {
public:
    Protocols_t() : iol::Packet_t(kPidProtocols) {}
    explicit Protocols_t(const iol::Frame_t& frame) : Protocols_t() { Read(frame); }
    Protocols_t(std::initializer_list<Protocol_t> list) : iol::Packet_t(kPidProtocols), entries(list) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;

    bool Holds(const Protocol_t& entry) const;
    // True when the protocol is listed and the 'D' entries that follow it hold, in order, a
    // number of each set; ioa::Exception_t when the list has fewer 'D' entries than sets.
    bool Supports(const Protocol_t& protocol, const std::vector<std::set<std::uint16_t>>& dataTypes = {}) const;

    std::vector<Protocol_t> entries;
};

// "A010 D100 ..." as entries; a malformed word throws glo::OutOfRange_t.
std::vector<Protocol_t> ParseProtocolText(const std::string& text);

class UnitIdPacket_t : public iol::Packet_t {
public:
    UnitIdPacket_t() : iol::Packet_t(kPidUnitId) {}
    explicit UnitIdPacket_t(std::uint32_t id) : iol::Packet_t(kPidUnitId), unitId(id) {}
    explicit UnitIdPacket_t(const iol::Frame_t& frame) : UnitIdPacket_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint32_t unitId = 0;
};

// A 0-terminated name; an empty payload or one without the terminator is a bad frame.
class UnitNamePacket_t : public iol::Packet_t {
public:
    UnitNamePacket_t() : iol::Packet_t(kPidUnitName) {}
    explicit UnitNamePacket_t(std::string text) : iol::Packet_t(kPidUnitName), name(std::move(text)) {}
    explicit UnitNamePacket_t(const iol::Frame_t& frame) : UnitNamePacket_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::string name;
};

// u16, u16, u32 and a kind byte 0 to 4 that may be missing (kind 0).
class VmapRgnInfo_t : public iol::Packet_t {
public:
    VmapRgnInfo_t() : iol::Packet_t(kPidRegionInfo) {}
    explicit VmapRgnInfo_t(const iol::Frame_t& frame) : VmapRgnInfo_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint32_t third = 0;
    std::uint8_t kind = 0;
};

} // namespace ioa

#endif
