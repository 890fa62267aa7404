#ifndef IOA_PVT_H
#define IOA_PVT_H
// IOA_Pvt.h - the packets of the position service: a fix (51), satellite reports (114, 26),
// a date and time (14), a data request (28) and one satellite's almanac record (31).

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"
#include "ioa/IOA_Identity.h"
#include "ioa/IOA_Packet.h"

#include <array>
#include <set>

namespace ioa {

// Fix, 64 bytes:
//   0 altitude f32        4 positionError f32    8 horizontalError f32  12 verticalError f32
//  16 fixType u16        18 timeOfWeek f64      26 latitude f64 (rad)  34 longitude f64 (rad)
//  42 eastVelocity f32   46 northVelocity f32   50 upVelocity f32      54 mslHeight f32
//  58 leapSeconds s16    60 weekStartDays s32 (days from 1989-12-31)
class PvtData_t : public iol::Packet_t {
public:
    PvtData_t() : iol::Packet_t(kPidPvt) {}
    // The unit's product id and version correct the fix type of some older units.
    PvtData_t(const iol::Frame_t& frame, const ProductData_t& unit);
    // A usable fix with a position or a time that is no number, or a latitude beyond the
    // poles, is a bad frame.
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;

    bool HasFix() const noexcept { return fixType != 0 && fixType != 1; }
    geo::Position_t GetPosition() const;
    glo::Time_t GetTime() const;
    // Course over ground, degrees -180..180, 0 north, 90 east.
    double GetHeading() const;
    double GetHorizontalError() const;

    float altitude = 0;
    float positionError = 0;
    float horizontalError = 0;
    float verticalError = 0;
    std::uint32_t fixType = 0;
    double timeOfWeek = 0;
    double latitude = 0;
    double longitude = 0;
    float eastVelocity = 0;
    float northVelocity = 0;
    float upVelocity = 0;
    float mslHeight = 0;
    std::int16_t leapSeconds = 0;
    std::int32_t weekStartDays = 0;

    std::uint16_t productId = 0;
    std::int16_t softwareVersion = 0;
};

// 1989-12-31 00:00:00 UTC.
glo::Time_t PvtEpoch();

struct SatEntry_t {
    std::int16_t signalStrength = 0;
    std::uint8_t elevation = 0;
    std::uint16_t azimuth = 0;
    std::uint8_t satelliteNumber = 0;
    std::uint8_t status = 0;
    bool operator==(const SatEntry_t& o) const
    {
        return signalStrength == o.signalStrength && elevation == o.elevation && azimuth == o.azimuth &&
               satelliteNumber == o.satelliteNumber && status == o.status;
    }
};

// 12 records of 7 bytes: number u8, signal s16, elevation u8, azimuth u16, status u8.
class SatDataMsg_t : public iol::Packet_t {
public:
    SatDataMsg_t() : iol::Packet_t(kPidSatData) {}
    explicit SatDataMsg_t(const iol::Frame_t& frame) : SatDataMsg_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::array<SatEntry_t, 12> satellites{};
};

struct SvMonitorEntry_t {
    std::uint16_t first = 0;
    std::uint16_t signal = 0;
    std::uint8_t elevation = 0;
    std::uint8_t satelliteNumber = 0;  // counted from 1 here, from 0 on the wire
    std::uint8_t seventh = 0;
    std::uint8_t eighth = 0;
};

// 12 records of 8 bytes.
class SvMonitorMsg_t : public iol::Packet_t {
public:
    SvMonitorMsg_t() : iol::Packet_t(kPidSvMonitor) {}
    explicit SvMonitorMsg_t(const iol::Frame_t& frame) : SvMonitorMsg_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::array<SvMonitorEntry_t, 12> records{};
};

// month u8, day u8, year u16, hour s16, minute u8, second u8: UTC calendar fields.
class TimeData_t : public iol::Packet_t {
public:
    TimeData_t() : iol::Packet_t(kPidDateTime) {}
    explicit TimeData_t(const iol::Frame_t& frame) : TimeData_t() { Read(frame); }
    // The UTC fields of the time.
    explicit TimeData_t(glo::Time_t time);
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    // glo::OutOfRange_t when the fields form no valid time.
    glo::Time_t ToTime() const;

    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint16_t year = 0;
    std::int16_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

// A set of data kinds 0 to 12 as a 16-bit mask.
class DataRqst_t : public iol::Packet_t {
public:
    DataRqst_t() : iol::Packet_t(kPidDataRequest) {}
    explicit DataRqst_t(std::set<int> kinds);
    explicit DataRqst_t(const iol::Frame_t& frame) : DataRqst_t() { Read(frame); }
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint16_t GetMask() const;
    std::set<int> kinds;
};

// [satellite u8] week u16, ten f32 orbital parameters, [health u8]: 42, 43 or 44 bytes.
class AlmanacEntry_t : public iol::Packet_t {
public:
    AlmanacEntry_t() : iol::Packet_t(kPidAlmanac) {}
    // The layout the unit's almanac data type (D500, D501, D550, D551) uses;
    // ProtocolNotSupportedException_t when it lists none of them.
    explicit AlmanacEntry_t(const Protocols_t& protocols);
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;

    bool hasSatelliteNumber = false;
    std::uint8_t satelliteNumber = 0;
    std::uint16_t week = 0;
    std::array<float, 10> parameters{};
    bool hasHealth = false;
    std::uint8_t health = 0;
};

using Almanac_t = std::array<AlmanacEntry_t, 32>;

} // namespace ioa

#endif
