// IOA_Pvt.cpp - fixes, satellite reports, times, data requests and almanac records.

#include "ioa/IOA_Pvt.h"

#include <cmath>

namespace ioa {

namespace {

// Decodes and encodes the live data of a unit: fixes, satellite reports, clock fields, data
// requests and almanac records. Reading a fix corrects its type for the product and version, then
// checks the values, so that position, time and heading can be derived from it later without
// checking them again. Those derived values need a fix and assert it. Clock fields are stored as
// received and checked when they are turned into a time. An almanac record must know its layout
// from the unit's protocol list before it is read.
struct FixTypeCorrection_t {
    std::uint16_t productId;
    std::int16_t lastVersion;
};

// Units up to these versions number their fix types one higher than the rest.
constexpr FixTypeCorrection_t kFixTypeCorrections[] = {
    {111, 264}, {126, 262}, {128, 219}, {130, 210}, {141, 207}, {151, 210}, {153, 210}, {154, 220},
    {156, 203}, {157, 201}, {165, 201}, {169, 212}, {175, 201}, {179, 224}, {185, 249},
};

// The last version is included: product 126 is corrected at version 262 but not at 263. A product
// without a row is not corrected.
bool NumbersFixTypesHigher(std::uint16_t productId, std::int16_t version)
{
    for (const auto& row : kFixTypeCorrections)
        if (row.productId == productId && version <= row.lastVersion) return true;
    return false;
}

constexpr std::int64_t kPvtEpochSeconds = 631065600;  // 1989-12-31 since 1970-01-01

// GPS time runs ahead of UTC by the leap seconds, so they are taken off. Week start day 7000, time
// of week 100 and 18 leap seconds give 604800000 + 100 - 18 = 604800082.
long double PvtSecondsAfterEpoch(const PvtData_t& pvt)
{
    return static_cast<long double>(pvt.weekStartDays) * 86400.0L + pvt.timeOfWeek - pvt.leapSeconds;
}

} // namespace

glo::Time_t PvtEpoch()
{
    static const glo::Time_t epoch = glo::Time_t::FromSeconds(kPvtEpochSeconds);
    return epoch;
}

PvtData_t::PvtData_t(const iol::Frame_t& frame, const ProductData_t& unit) : PvtData_t()
{
    // Product and version have to be set before Read, which uses them to decide on the fix type
    // correction.
    productId = unit.productId;
    softwareVersion = unit.softwareVersion;
    Read(frame);
}

void PvtData_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    std::uint16_t rawFixType = 0;
    stream.Get(altitude).Get(positionError).Get(horizontalError).Get(verticalError).Get(rawFixType);
    stream.Get(timeOfWeek).Get(latitude).Get(longitude);
    stream.Get(eastVelocity).Get(northVelocity).Get(upVelocity).Get(mslHeight).Get(leapSeconds).Get(weekStartDays);
    CheckRead(stream, frame, __FILE__, __LINE__);
    // The raw type may be 6 here because a unit that numbers one higher sends 6 for type 5. The
    // narrower check follows the correction.
    if (rawFixType >= 7) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
    // A raw 0 from such a unit wraps to 65535 and is refused by the next check.
    if (NumbersFixTypesHigher(productId, softwareVersion)) rawFixType = static_cast<std::uint16_t>(rawFixType - 1);
    if (rawFixType >= 6) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
    fixType = rawFixType;
    // Without a fix the remaining values are not examined, so whatever the unit sends in them does
    // not make the frame bad.
    if (!HasFix()) return;
    const bool finite = std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(timeOfWeek) &&
                        std::isfinite(eastVelocity) && std::isfinite(northVelocity) && std::isfinite(altitude) &&
                        std::isfinite(mslHeight);
    // Longitudes up to a full turn either way are accepted, so both -90 and 270 degrees pass.
    // Latitude is limited to a quarter turn.
    if (!finite || std::fabs(latitude) > M_PI / 2 || std::fabs(longitude) > 2 * M_PI) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
    // The time must lie between 1970 and the largest signed 32-bit count of seconds. The members
    // are already filled at this point, so after an exception the object holds the refused values.
    const long double seconds = kPvtEpochSeconds + PvtSecondsAfterEpoch(*this);
    if (seconds < 0 || seconds > 2147483647.0L) throw iol::BadFrame_t(frame, __FILE__, __LINE__);
}

iol::Frame_t PvtData_t::Write() const
{
    iol::FrameStream_t stream;
    stream.Put(altitude).Put(positionError).Put(horizontalError).Put(verticalError).Put(static_cast<std::uint16_t>(fixType));
    stream.Put(timeOfWeek).Put(latitude).Put(longitude);
    stream.Put(eastVelocity).Put(northVelocity).Put(upVelocity).Put(mslHeight).Put(leapSeconds).Put(weekStartDays);
    return MakeFrame(stream);
}

geo::Position_t PvtData_t::GetPosition() const
{
    glo::Assert(HasFix(), "IOA_PvtData", __LINE__);
    geo::Position_t position;
    position.SetLatitudeRadians(latitude);
    position.SetLongitudeRadians(longitude);
    // Elevation is set for types 3 and 5 alone, as the sum of both heights: altitude 150 and
    // mslHeight -30 give 120.
    if (fixType == 3 || fixType == 5) position.SetElevation(static_cast<double>(altitude) + mslHeight);
    return position;
}

glo::Time_t PvtData_t::GetTime() const
{
    glo::Assert(HasFix(), "IOA_PvtData", __LINE__);
    const long double x = PvtSecondsAfterEpoch(*this);
    // Rounds to the nearest whole second, halves away from zero: 2.5 becomes 3 and -2.5 becomes
    // -3. Plain truncation would turn 499.9999 into 499.
    const long double rounded = x < 0 ? -std::floor(-x + 0.5L) : std::floor(x + 0.5L);
    glo::Time_t time = PvtEpoch();
    time += glo::TimeSpan_t(static_cast<double>(rounded));
    return time;
}

double PvtData_t::GetHeading() const
{
    glo::Assert(HasFix(), "IOA_PvtData", __LINE__);
    // East comes first so that the angle is measured clockwise from north, in degrees from -180 to
    // 180: due east is 90, due west -90.
    return std::atan2(static_cast<double>(eastVelocity), static_cast<double>(northVelocity)) * 57.29577951308232;
}

double PvtData_t::GetHorizontalError() const
{
    glo::Assert(HasFix(), "IOA_PvtData", __LINE__);
    return horizontalError * 0.5;
}

void SatDataMsg_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    for (auto& sat : satellites) {
        stream.Get(sat.satelliteNumber).Get(sat.signalStrength).Get(sat.elevation).Get(sat.azimuth).Get(sat.status);
        // Checked per record, so a short frame is refused at the first incomplete one; the records
        // before it have been overwritten by then.
        CheckRead(stream, frame, __FILE__, __LINE__);
    }
}

iol::Frame_t SatDataMsg_t::Write() const
{
    iol::FrameStream_t stream;
    for (const auto& sat : satellites)
        stream.Put(sat.satelliteNumber).Put(sat.signalStrength).Put(sat.elevation).Put(sat.azimuth).Put(sat.status);
    return MakeFrame(stream);
}

void SvMonitorMsg_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    for (auto& record : records) {
        stream.Get(record.first).Get(record.signal).Get(record.elevation).Get(record.satelliteNumber);
        stream.Get(record.seventh).Get(record.eighth);
        CheckRead(stream, frame, __FILE__, __LINE__);
        // The packet counts satellites from 0, the field from 1: a received 5 is stored as 6.
        // Write takes the 1 off again, and the two must change together.
        record.satelliteNumber = static_cast<std::uint8_t>(record.satelliteNumber + 1);
    }
}

iol::Frame_t SvMonitorMsg_t::Write() const
{
    iol::FrameStream_t stream;
    for (const auto& record : records) {
        stream.Put(record.first).Put(record.signal).Put(record.elevation);
        stream.Put(static_cast<std::uint8_t>(record.satelliteNumber - 1)).Put(record.seventh).Put(record.eighth);
    }
    return MakeFrame(stream);
}

TimeData_t::TimeData_t(glo::Time_t time) : TimeData_t()
{
    const std::tm utc = time.GetUtcTm(0);
    const int fullYear = utc.tm_year + 1900;
    // Tested before the cast to 16 bits, which would otherwise wrap a year out of range into a
    // plausible one.
    if (fullYear < 0 || fullYear > 65535) throw glo::OutOfRange_t("IOA_TimeData", __LINE__, "year");
    month = static_cast<std::uint8_t>(utc.tm_mon + 1);
    day = static_cast<std::uint8_t>(utc.tm_mday);
    year = static_cast<std::uint16_t>(fullYear);
    hour = static_cast<std::int16_t>(utc.tm_hour);
    minute = static_cast<std::uint8_t>(utc.tm_min);
    second = static_cast<std::uint8_t>(utc.tm_sec);
}

void TimeData_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    stream.Get(month).Get(day).Get(year).Get(hour).Get(minute).Get(second);
    CheckRead(stream, frame, __FILE__, __LINE__);
}

iol::Frame_t TimeData_t::Write() const
{
    iol::FrameStream_t stream;
    stream.Put(month).Put(day).Put(year).Put(hour).Put(minute).Put(second);
    return MakeFrame(stream);
}

glo::Time_t TimeData_t::ToTime() const
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested first because it indexes the table. February is listed with 29 days and
    // loses one outside leap years, so 29 February 2023 is compared with 28 and refused. 2000 is a
    // leap year, 1900 is not. A second of 60 is refused too.
    const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] - (month == 2 && !leap) &&
                       hour >= 0 && hour <= 23 && minute <= 59 && second <= 59;
    if (!valid) throw glo::OutOfRange_t("IOA_TimeData", __LINE__, "the unit's date and time fields form no time");
    return glo::Time_t::FromFieldsUtc(year, month, day, static_cast<std::uint16_t>(hour), minute, second);
}

DataRqst_t::DataRqst_t(std::set<int> set) : DataRqst_t()
{
    kinds = std::move(set);
}

std::uint16_t DataRqst_t::GetMask() const
{
    std::uint16_t mask = 0;
    // Each kind is a bit number: {0, 3} gives 1 + 8 = 9, and an empty set gives 0. Kinds outside 0
    // to 12 are left out without an error.
    for (int kind : kinds)
        if (kind >= 0 && kind <= 12) mask = static_cast<std::uint16_t>(mask | 1u << kind);
    return mask;
}

void DataRqst_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    std::uint16_t mask = 0;
    stream.Get(mask);
    CheckRead(stream, frame, __FILE__, __LINE__);
    kinds.clear();
    // Bits 13 to 15 of a received mask are ignored, so they are lost when the request is written
    // again.
    for (int kind = 0; kind <= 12; ++kind)
        if (mask & (1u << kind)) kinds.insert(kind);
}

iol::Frame_t DataRqst_t::Write() const
{
    iol::FrameStream_t stream;
    stream.Put(GetMask());
    return MakeFrame(stream);
}

// Picks the record layout from the data types listed. The tests run in order, so the first type
// found wins: 500 has neither optional field, 501 adds health, 550 the satellite number, 551 both.
AlmanacEntry_t::AlmanacEntry_t(const Protocols_t& protocols) : AlmanacEntry_t()
{
    if (protocols.Holds({'D', 500})) return;
    if (protocols.Holds({'D', 501})) {
        hasHealth = true;
    } else if (protocols.Holds({'D', 550})) {
        hasSatelliteNumber = true;
    } else if (protocols.Holds({'D', 551})) {
        hasSatelliteNumber = true;
        hasHealth = true;
    } else {
        throw ProtocolNotSupportedException_t(__FILE__, __LINE__);
    }
}

void AlmanacEntry_t::Read(const iol::Frame_t& frame)
{
    iol::Packet_t::Read(frame);
    iol::FrameStream_t stream(frame);
    // The two flags must match what the unit sends: a wrong one for the number shifts all fields
    // behind it. Write uses the same order and flags.
    if (hasSatelliteNumber) stream.Get(satelliteNumber);
    stream.Get(week);
    for (float& parameter : parameters) stream.Get(parameter);
    if (hasHealth) stream.Get(health);
    CheckRead(stream, frame, __FILE__, __LINE__);
}

iol::Frame_t AlmanacEntry_t::Write() const
{
    iol::FrameStream_t stream;
    if (hasSatelliteNumber) stream.Put(satelliteNumber);
    stream.Put(week);
    for (float parameter : parameters) stream.Put(parameter);
    if (hasHealth) stream.Put(health);
    return MakeFrame(stream);
}

} // namespace ioa
