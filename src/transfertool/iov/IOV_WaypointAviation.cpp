// IOV_WaypointAviation.cpp - the aviation records: D150, and D151 to D155 after the D101 layout.
// A class the unit keeps locked is refused; a class that is not an airport carries no altitude,
// and the user's own waypoints no facility, city, state or country.

#include "transfertool/iov/IOV_Waypoint.h"

#include "transfertool/iov/IOV_Text.h"

#include <algorithm>
#include <cmath>

namespace iov {
namespace {

// The altitude in whole metres toward zero, held in 16 bits; 0 when there is none.
std::int16_t Altitude16(const glo::Optional_t<double>& elevation)
{
    if (!elevation.IsSet() || !std::isfinite(elevation.Get())) return 0;
    return static_cast<std::int16_t>(std::clamp(std::trunc(elevation.Get()), -32768.0, 32767.0));
}

} // namespace

// --- D150

void D150Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    Waypoint_t::FromUdb(key, waypoint);
    ident = key.name.GetText();
    country = key.countryCode;
    wptClass = Type150_t::FromDatabase(key.type);
    altitude = Altitude16(waypoint.position.GetElevation());
    city = waypoint.city;
    state = waypoint.state;
    facility = waypoint.facility;
    comment = waypoint.comment;
}

void D150Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    Waypoint_t::ToUdb(key, waypoint);
    key.name = udb::Name_t(ident);
    key.countryCode = country;
    key.type = wptClass.Get();
    if (key.type == 1) waypoint.position.SetElevation(static_cast<double>(altitude));
    waypoint.city = city;
    waypoint.state = state;
    waypoint.facility = facility;
    waypoint.SetText(comment);
}

void D150Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    ident = ReadFixed(in, 6);
    country = ReadFixed(in, 2);
    std::uint8_t code = 0;
    in.Get(code);
    Waypoint_t::ReadFields(in);
    in.Get(altitude);
    city = ReadFixed(in, 24);
    state = ReadFixed(in, 2);
    facility = ReadFixed(in, 30);
    comment = ReadFixed(in, 40);
    if (in.fail()) return;
    if (!Type150_t::IsCode(code)) return in.setstate(std::ios::failbit);
    wptClass = Type150_t(code);
    const std::int32_t type = wptClass.Get();
    if (type != 1) altitude = 0;
    if (type == 0) facility.clear(), city.clear(), state.clear(), country.clear();
}

void D150Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    WriteFixed(out, ident, 6);
    WriteFixed(out, country, 2);
    out.Put(static_cast<std::uint8_t>(wptClass.GetCode()));
    Waypoint_t::WriteFields(out);
    out.Put(altitude);
    WriteFixed(out, city, 24);
    WriteFixed(out, state, 2);
    WriteFixed(out, facility, 30);
    WriteFixed(out, comment, 40);
}

// --- D151 to D155

void D151Base_t::ClearByType()
{
    const std::int32_t type = ClassType();
    if (type != 1) altitude = 0;
    if (type == 0) {
        facility.clear();
        city.clear();
        state.clear();
        country.clear();
    }
}

void D151Base_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D101Base_t::FromUdb(key, waypoint);
    facility = waypoint.facility;
    city = waypoint.city;
    state = waypoint.state;
    altitude = Altitude16(waypoint.position.GetElevation());
    country = key.countryCode;
    spare2 = 0;
    SetClass(key.type);
    ClearByType();
}

void D151Base_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D101Base_t::ToUdb(key, waypoint);
    waypoint.facility = facility;
    waypoint.city = city;
    waypoint.state = state;
    if (waypoint.comment.empty()) waypoint.SetText(facility);
    key.countryCode = country;
    key.type = ClassType();
    if (key.type == 1) waypoint.position.SetElevation(static_cast<double>(altitude));
}

void D151Base_t::ReadFields(iol::FrameStream_t& in)
{
    D101Base_t::ReadFields(in);
    facility = ReadFixed(in, 30);
    city = ReadFixed(in, 24);
    state = ReadFixed(in, 2);
    in.Get(altitude);
    country = ReadFixed(in, 2);
    in.Get(spare2).Get(wptClass);
    if (!in.fail() && !ClassAccepted(wptClass)) in.setstate(std::ios::failbit);
}

void D151Base_t::WriteFields(iol::FrameStream_t& out) const
{
    D101Base_t::WriteFields(out);
    WriteFixed(out, facility, 30);
    WriteFixed(out, city, 24);
    WriteFixed(out, state, 2);
    out.Put(altitude);
    WriteFixed(out, country, 2);
    out.Put(spare2).Put(wptClass);
}

void D151Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D151Base_t::ReadFields(in);
    if (in.good()) ClearByType();
}

void D152Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D151Base_t::ReadFields(in);
    if (in.good()) ClearByType();
}

std::int32_t D151Wpt_t::ClassType() const
{
    if (wptClass == 3) throw WaypointLocked_t("IOV_Type151", __LINE__);
    return Type151_t(wptClass).Get();
}

void D151Wpt_t::SetClass(std::int32_t type)
{
    wptClass = static_cast<std::uint8_t>(Type151_t::FromDatabase(type).GetCode());
}

std::int32_t D152Wpt_t::ClassType() const
{
    if (wptClass == 5) throw WaypointLocked_t("IOV_Type152", __LINE__);
    return Type152_t(wptClass).Get();
}

void D152Wpt_t::SetClass(std::int32_t type)
{
    wptClass = static_cast<std::uint8_t>(Type152_t::FromDatabase(type).GetCode());
}

std::int32_t D154Wpt_t::ClassType() const
{
    if (wptClass == 9) throw WaypointLocked_t("IOV_Type154", __LINE__);
    if (wptClass == 8) return 0;
    return Type154_t(wptClass).Get();
}

// Types 5 to 7 of the database have codes, but a unit takes them only as the user's own class.
void D154Wpt_t::SetClass(std::int32_t type)
{
    const std::uint32_t code = Type154_t::FromDatabase(type).GetCode();
    wptClass = static_cast<std::uint8_t>(code >= 5 && code <= 7 ? 4 : code);
}

void D154Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D151Base_t::FromUdb(key, waypoint);
    symbol.Set(waypoint.symbol);
}

void D154Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D151Base_t::ToUdb(key, waypoint);
    waypoint.symbol = symbol.Get();
}

void D154Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D151Base_t::ReadFields(in);
    symbol.Read(in);
    if (in.good()) ClearByType();
}

void D154Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D151Base_t::WriteFields(out);
    symbol.Write(out);
}

void D155Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D152Wpt_t::FromUdb(key, waypoint);
    symbol.Set(waypoint.symbol);
    display.Set(waypoint.displayMode);
}

void D155Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D152Wpt_t::ToUdb(key, waypoint);
    waypoint.symbol = symbol.Get();
    waypoint.displayMode = display.Get();
}

void D155Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D151Base_t::ReadFields(in);
    symbol.Read(in);
    std::uint8_t code = 0;
    in.Get(code);
    if (code == 0) code = 3;
    if (in.fail()) return;
    if (!Dspl104_t::IsCode(code)) return in.setstate(std::ios::failbit);
    display = Dspl104_t(code);
    ClearByType();
}

void D155Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D151Base_t::WriteFields(out);
    symbol.Write(out);
    out.Put(static_cast<std::uint8_t>(display.GetCode()));
}

} // namespace iov
