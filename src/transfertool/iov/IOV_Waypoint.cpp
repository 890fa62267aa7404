// IOV_Waypoint.cpp - the waypoint record base, the D100 family (D100 to D104, D107, D400, D403),
// D105 and D106.

#include "transfertool/iov/IOV_Waypoint.h"

#include "iol/IOL_Exception.h"
#include "transfertool/iov/IOV_Text.h"

namespace iov {

void Waypoint_t::SetProtocol(const ioa::Protocol_t& protocol)
{
    glo::Assert(protocol.tag == 'A', "IOV_Waypoint", __LINE__);
    switch (protocol.number) {
    case 100: id = 35; break;
    case 200:
    case 201: id = 30; break;
    case 400: id = 19; break;
    default: glo::Assert(false, "IOV_Waypoint", __LINE__);
    }
}

void Waypoint_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "IOV_Waypoint", __LINE__);
    iol::FrameStream_t stream(frame);
    ReadFields(stream);
    if (stream.fail() || stream.bad()) throw iol::BadFrame_t(frame, "IOV_Waypoint", __LINE__);
}

iol::Frame_t Waypoint_t::Write() const
{
    iol::FrameStream_t stream;
    WriteFields(stream);
    glo::Assert(stream.good(), "IOV_Waypoint", __LINE__);
    return iol::Frame_t(id, stream);
}

void Waypoint_t::FromUdb(const udb::WaypointId_t& /*key*/, const udb::Waypoint_t& waypoint)
{
    latitude = waypoint.position.GetLatitude();
    longitude = waypoint.position.GetLongitude();
}

void Waypoint_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    key = udb::WaypointId_t();
    waypoint = udb::Waypoint_t();
    waypoint.position = geo::Position_t(latitude, longitude);
}

void Waypoint_t::GetPath(udb::Path_t& path) const
{
    path = udb::Path_t();
}

void Waypoint_t::ReadFields(iol::FrameStream_t& in)
{
    in.Get(latitude).Get(longitude);
}

void Waypoint_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(latitude).Put(longitude);
}

// --- D100 family

void D100Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    Waypoint_t::FromUdb(key, waypoint);
    ident = blanksAllowed_ ? key.name.GetText() : RemoveBlanks(key.name.GetText());
    spare = 0;
    comment = waypoint.comment;
}

void D100Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    Waypoint_t::ToUdb(key, waypoint);
    key.name = udb::Name_t(ident);
    waypoint.SetText(comment);
}

void D100Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    ident = ReadFixed(in, 6);
    if (!blanksAllowed_) ident = RemoveBlanks(ident);
    Waypoint_t::ReadFields(in);
    in.Get(spare);
    comment = ReadFixed(in, 40);
}

void D100Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    WriteFixed(out, ident, 6);
    Waypoint_t::WriteFields(out);
    out.Put(spare);
    WriteFixed(out, comment, 40);
}

void D101Base_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D100Wpt_t::FromUdb(key, waypoint);
    proximity = waypoint.proximity.IsSet() ? static_cast<float>(waypoint.proximity.Get()) : 0.0f;
}

void D101Base_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D100Wpt_t::ToUdb(key, waypoint);
    waypoint.proximity = static_cast<double>(proximity);
}

void D101Base_t::ReadFields(iol::FrameStream_t& in)
{
    D100Wpt_t::ReadFields(in);
    in.Get(proximity);
}

void D101Base_t::WriteFields(iol::FrameStream_t& out) const
{
    D100Wpt_t::WriteFields(out);
    out.Put(proximity);
}

void D101Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D101Base_t::FromUdb(key, waypoint);
    symbol.Set(waypoint.symbol);
}

void D101Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D101Base_t::ToUdb(key, waypoint);
    waypoint.symbol = symbol.Get();
}

void D101Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D101Base_t::ReadFields(in);
    symbol.Read(in);
}

void D101Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D101Base_t::WriteFields(out);
    symbol.Write(out);
}

void D102Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D101Base_t::FromUdb(key, waypoint);
    symbol.Set(waypoint.symbol);
}

void D102Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D101Base_t::ToUdb(key, waypoint);
    waypoint.symbol = symbol.Get();
}

void D102Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D101Base_t::ReadFields(in);
    symbol.Read(in);
}

void D102Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D101Base_t::WriteFields(out);
    symbol.Write(out);
}

void D104Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D102Wpt_t::FromUdb(key, waypoint);
    display.Set(waypoint.displayMode);
}

void D104Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D102Wpt_t::ToUdb(key, waypoint);
    waypoint.displayMode = display.Get();
}

// The display byte: 1, 3 or 5; 0 is read as 3; anything else fails the record.
void D104Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D102Wpt_t::ReadFields(in);
    std::uint8_t code = 0;
    in.Get(code);
    if (code == 0) code = 3;
    if (!in.fail() && Dspl104_t::IsCode(code)) display = Dspl104_t(code);
    else in.setstate(std::ios::failbit);
}

void D104Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D102Wpt_t::WriteFields(out);
    out.Put(static_cast<std::uint8_t>(display.GetCode()));
}

void D103Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D100Wpt_t::FromUdb(key, waypoint);
    symbol.Set(waypoint.symbol);
    display.Set(waypoint.displayMode);
}

void D103Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D100Wpt_t::ToUdb(key, waypoint);
    waypoint.symbol = symbol.Get();
    waypoint.displayMode = display.Get();
}

void D103Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D100Wpt_t::ReadFields(in);
    std::uint8_t symbolCode = 0, displayCode = 0;
    in.Get(symbolCode).Get(displayCode);
    if (in.fail() || !Smbl103_t::IsCode(symbolCode) || !Dspl103_t::IsCode(displayCode)) {
        in.setstate(std::ios::failbit);
        return;
    }
    symbol = Smbl103_t(symbolCode);
    display = Dspl103_t(displayCode);
}

void D103Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D100Wpt_t::WriteFields(out);
    out.Put(static_cast<std::uint8_t>(symbol.GetCode())).Put(static_cast<std::uint8_t>(display.GetCode()));
}

void D107Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D103Wpt_t::FromUdb(key, waypoint);
    proximity = waypoint.proximity.IsSet() ? static_cast<float>(waypoint.proximity.Get()) : 0.0f;
    color.Set(waypoint.color);
}

void D107Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D103Wpt_t::ToUdb(key, waypoint);
    waypoint.proximity = static_cast<double>(proximity);
    waypoint.color = color.Get();
}

void D107Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    D103Wpt_t::ReadFields(in);
    std::uint8_t code = 0;
    in.Get(proximity).Get(code);
    if (!in.fail() && Color107_t::IsCode(code)) color = Color107_t(code);
    else in.setstate(std::ios::failbit);
}

void D107Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    D103Wpt_t::WriteFields(out);
    out.Put(proximity).Put(static_cast<std::uint8_t>(color.GetCode()));
}

void D403Prx_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D103Wpt_t::FromUdb(key, waypoint);
    proximity = waypoint.proximity.IsSet() ? static_cast<float>(waypoint.proximity.Get()) : 0.0f;
}

void D403Prx_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D103Wpt_t::ToUdb(key, waypoint);
    waypoint.proximity = static_cast<double>(proximity);
}

void D403Prx_t::ReadFields(iol::FrameStream_t& in)
{
    D103Wpt_t::ReadFields(in);
    in.Get(proximity);
}

void D403Prx_t::WriteFields(iol::FrameStream_t& out) const
{
    D103Wpt_t::WriteFields(out);
    out.Put(proximity);
}

// --- D105 and D106

void D105Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    Waypoint_t::FromUdb(key, waypoint);
    symbol.Set(waypoint.symbol);
    ident = key.name.GetText();
}

void D105Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    Waypoint_t::ToUdb(key, waypoint);
    waypoint.symbol = symbol.Get();
    key.name = udb::Name_t(ident);
}

void D105Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    Waypoint_t::ReadFields(in);
    symbol.Read(in);
    ident = ReadBounded(in, 64);
}

void D105Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    Waypoint_t::WriteFields(out);
    symbol.Write(out);
    WriteBounded(out, ident, 64);
}

namespace {

bool IsD106Class(std::uint8_t c)
{
    return c == 0 || (c >= 129 && c <= 131) || (c >= 144 && c <= 148);
}

bool IsD106LinkByte(std::uint8_t b)
{
    return (b >= 160 && b <= 167) || b == 255;
}

} // namespace

void D106Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    D105Wpt_t::FromUdb(key, waypoint);
    wptClass = key.type >= 8 && key.type <= 12 ? 255 : 0;
}

void D106Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D105Wpt_t::ToUdb(key, waypoint);
    switch (wptClass) {
    case 0: key.type = 0; break;
    case 129: key.type = 8; break;
    case 130: key.type = 8; key.refWord = 41; break;
    case 131: key.type = 9; break;
    case 144:
    case 146: key.type = 11; break;
    case 145: key.type = 8; key.refWord = 32; break;
    case 147: key.type = 12; break;
    case 148: key.type = 10; break;
    default: glo::Assert(false, "IOV_D106Wpt", __LINE__);
    }
}

void D106Wpt_t::GetPath(udb::Path_t& path) const
{
    path = udb::Path_t();
    if (linkByte == 255) return;
    glo::Assert(linkByte >= 160 && linkByte <= 167, "IOV_D106Wpt", __LINE__);
    path.type = linkByte <= 163 ? 1 : 2;
    static constexpr std::int32_t kDirections[] = {0, 0, 1, 2};
    path.direction = kDirections[(linkByte - 160) % 4];
}

void D106Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    in.Get(wptClass);
    in.Get(subclassFirst).Get(subclassSecond).Get(linkByte).Get(subclassThird).Get(subclassFourth);
    D105Wpt_t::ReadFields(in);
    linkIdent = ReadFree(in);
    if (!in.fail() && (!IsD106Class(wptClass) || !IsD106LinkByte(linkByte))) in.setstate(std::ios::failbit);
}

void D106Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(wptClass).Put(subclassFirst).Put(subclassSecond).Put(linkByte).Put(subclassThird).Put(subclassFourth);
    D105Wpt_t::WriteFields(out);
    WriteFree(out, linkIdent);
}

} // namespace iov
