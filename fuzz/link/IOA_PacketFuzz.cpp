// Every application packet reader over one payload: the first byte picks the reader.

#include "ioa/IOA_Pvt.h"

#include <cstddef>
#include <cstdint>

namespace {

// The packet is taken by value: flags the caller set beforehand come along in the copy, but
// nothing read here reaches the caller's object. The payload carries id 0, so the frame is rebuilt
// under the packet's own id before reading.
template <class Packet_t>
void ReadAs(const iol::Frame_t& payload, Packet_t packet)
{
    try {
        packet.Read(iol::Frame_t(packet.id, payload.GetData(), payload.GetLength()));
        // What was read writes back without failing.
        packet.Write();
    } catch (const iol::BadFrame_t&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // Byte 0 is used up as the selector, so a one-byte input gives every reader an empty payload.
    const iol::Frame_t payload(0, data + 1, size - 1);
    ioa::ProductData_t unit;
    unit.productId = 111;
    // The selector byte also sets the version. Case 0 needs a multiple of 16, so it sees versions
    // 0, 32, 64 and so on up to 480.
    unit.softwareVersion = static_cast<std::int16_t>(data[0] * 2);
    switch (data[0] % 16) {
    case 0: {
        try {
            const ioa::PvtData_t pvt(iol::Frame_t(51, payload.GetData(), payload.GetLength()), unit);
            // Position, time and heading are asked for only once the record reports a fix.
            if (pvt.HasFix()) {
                pvt.GetPosition();
                pvt.GetTime();
                pvt.GetHeading();
            }
        } catch (const iol::BadFrame_t&) {
        }
        break;
    }
    case 1: ReadAs(payload, ioa::SatDataMsg_t()); break;
    case 2: ReadAs(payload, ioa::SvMonitorMsg_t()); break;
    case 3: ReadAs(payload, ioa::TimeData_t()); break;
    case 4: ReadAs(payload, ioa::DataRqst_t()); break;
    case 5: {
        ioa::AlmanacEntry_t entry;
        // The low four bits chose this case, which leaves bits 4 and 5 free to vary the entry's
        // layout: 0x05 sets neither flag, 0x15 the satellite number, 0x35 both.
        entry.hasSatelliteNumber = data[0] & 0x10;
        entry.hasHealth = data[0] & 0x20;
        ReadAs(payload, entry);
        break;
    }
    case 6: ReadAs(payload, ioa::ProductData_t()); break;
    case 7: {
        ioa::Protocols_t protocols;
        ReadAs(payload, protocols);
        try {
            // ReadAs filled only its copy, so the list is read again into this object before
            // Supports is asked.
            protocols.Read(iol::Frame_t(253, payload.GetData(), payload.GetLength()));
            protocols.Supports({'A', 100}, {{100, 101}, {200}});
        } catch (const ioa::Exception_t&) {
        }
        break;
    }
    case 8: ReadAs(payload, ioa::UnitIdPacket_t()); break;
    case 9: ReadAs(payload, ioa::UnitNamePacket_t()); break;
    case 10: ReadAs(payload, ioa::VmapRgnInfo_t()); break;
    case 11: ReadAs(payload, ioa::CommandPacket_t()); break;
    case 12: ReadAs(payload, ioa::SatModePacket_t()); break;
    case 13: ReadAs(payload, ioa::Power169Packet_t()); break;
    // Selectors 14 and 15 both come here. Unlike case 3, the packet is read by its constructor and
    // then converted to a time.
    default: {
        try {
            ioa::TimeData_t time(iol::Frame_t(14, payload.GetData(), payload.GetLength()));
            time.ToTime();
        } catch (const glo::Exception_t&) {
        }
        break;
    }
    }
    return 0;
}
