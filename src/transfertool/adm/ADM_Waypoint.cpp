#include "ADM_Waypoint.h"
#include "ADM_Exceptions.h"

#include "udb/UDB_Name.h"
#include <algorithm>

namespace adm {

namespace {

constexpr const char* kSource = "ADM_Waypoint";

template <class W>
auto* TextMember(W& w, std::uint16_t id)
{
    using Text_t = decltype(&w.name);
    switch (id) {
    case 20: return static_cast<Text_t>(&w.name);
    case 21: return &w.comment;
    case 40: return &w.secondName;
    case 41: return &w.address;
    case 42: return &w.crossRoad;
    default: return static_cast<Text_t>(nullptr);
    }
}

// The size of a fixed field, 0 for a text field or an id the record does not know.
std::uint16_t FixedSize(std::uint16_t id)
{
    switch (id) {
    case 0: case 23: case 44: case 63: return 1;
    case 22: case 43: return 2;
    case 1: case 2: case 24: case 25: case 26: case 60: case 61: case 100: return 4;
    case 62: return 8;
    case 45: return 16;
    default: return 0;
    }
}

void ReadBytes(dsk::FileIntf_t& file, Waypoint_t::Bytes_t& bytes)
{
    file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}


std::uint32_t SymbolCode(udb::Symbol_t symbol)
{
    const auto& table = iov::Smbl102Table();
    const auto it = table.FindSecond(symbol);
    return it == table.end() ? 18 : it->first;
}


} // namespace

Waypoint_t::Bytes_t Waypoint_t::Filled()
{
    Bytes_t bytes;
    bytes.fill(0xFF);
    return bytes;
}

void Waypoint_t::Read(dsk::FileIntf_t& file, const DescriptorTable_t& table)
{
    *this = Waypoint_t();
    for (const Descriptor_t& d : table) {
        if (std::string* text = TextMember(*this, d.id)) {
            *text = ReadTextField(file, d.width);
            continue;
        }
        const std::uint16_t size = FixedSize(d.id);
        if (size == 0) {
            SkipField(file, d.width);
            continue;
        }
        CheckFieldWidth(size, d.width, kSource, __LINE__);
        if (!ReadField(file, d)) ReadSubclass(file, d);
    }
}

bool Waypoint_t::ReadField(dsk::FileIntf_t& file, const Descriptor_t& d)
{
    switch (d.id) {
    case 0: recordForm = ReadU8(file); return true;
    case 1: position.SetLatitude(static_cast<std::int32_t>(ReadU32(file))); return true;
    case 2: position.SetLongitude(static_cast<std::int32_t>(ReadU32(file))); return true;
    case 22: {
        const std::uint16_t code = ReadU16(file);
        symbol = iov::Smbl102_t(symbol.Holds(code) ? code : 18);
        return true;
    }
    case 23: display = DisplayOption_t::FromFlags(ReadU8(file)); return true;
    case 24: depth = ReadFloat(file); return true;
    case 25: temperature = ReadFloat(file); return true;
    case 26: time = ReadU32(file); return true;
    case 63: {
        const std::uint8_t b = ReadU8(file);
        wptClass = WaypointClass_t(WaypointClass_t::IsClass(b) ? b : 0);
        return true;
    }
    case 100: proximity = ReadFloat(file); return true;
    default: return false;
    }
}

void Waypoint_t::ReadSubclass(dsk::FileIntf_t& file, const Descriptor_t& d)
{
    switch (d.id) {
    case 43: subclassValue = ReadU16(file); break;
    case 44: subclassByte = ReadU8(file); break;
    case 45:
        olderFirst = ReadU32(file);
        olderSecond = ReadU32(file);
        ReadBytes(file, olderBytes);
        break;
    case 60: subclassFirst = ReadU32(file); break;
    case 61: subclassSecond = ReadU32(file); break;
    case 62: ReadBytes(file, subclassBytes); break;
    default: glo::Assert(false, kSource, __LINE__);
    }
}

void Waypoint_t::Write(dsk::FileIntf_t& file, const DescriptorTable_t& table) const
{
    for (const Descriptor_t& d : table) {
        if (const std::string* text = TextMember(*this, d.id)) {
            WriteTextField(file, *text, d.width);
            continue;
        }
        const std::uint16_t size = FixedSize(d.id);
        glo::Assert(size != 0 && d.id != 45, kSource, __LINE__);
        CheckFieldWidth(size, d.width, kSource, __LINE__);
        WriteField(file, d);
    }
}

void Waypoint_t::WriteField(dsk::FileIntf_t& file, const Descriptor_t& d) const
{
    switch (d.id) {
    case 0: WriteU8(file, recordForm); break;
    case 1: WriteU32(file, static_cast<std::uint32_t>(position.GetLatitude())); break;
    case 2: WriteU32(file, static_cast<std::uint32_t>(position.GetLongitude())); break;
    case 22: WriteU16(file, static_cast<std::uint16_t>(symbol.GetCode())); break;
    case 23: WriteU8(file, display.GetCode()); break;
    case 24: WriteFloat(file, depth); break;
    case 25: WriteFloat(file, temperature); break;
    case 26: WriteU32(file, time); break;
    case 43: WriteU16(file, subclassValue); break;
    case 44: WriteU8(file, subclassByte); break;
    case 60: WriteU32(file, subclassFirst); break;
    case 61: WriteU32(file, subclassSecond); break;
    case 62: file.Write(subclassBytes.data(), static_cast<std::uint32_t>(subclassBytes.size())); break;
    case 63: WriteU8(file, wptClass.GetByte()); break;
    case 100: WriteFloat(file, proximity); break;
    default: glo::Assert(false, kSource, __LINE__);
    }
}

Waypoint_t Waypoint_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    Waypoint_t w;
    w.recordForm = key.type != udb::WaypointId_t::kUser ? 2 : 0;
    w.wptClass = WaypointClass_t::FromUdb(key.type);
    w.position = waypoint.position;
    w.name = key.name.GetText();
    w.comment = waypoint.comment;
    w.symbol = iov::Smbl102_t(SymbolCode(waypoint.symbol));
    w.display = DisplayOption_t::FromUdb(waypoint.displayMode);
    w.secondName = w.name;
    w.address = waypoint.address;
    w.crossRoad = waypoint.crossRoad;
    w.subclassValue = key.refWord;
    w.subclassByte = waypoint.refHigh;
    w.subclassFirst = w.olderFirst = key.refValue1;
    w.subclassSecond = w.olderSecond = key.refValue2;
    static_assert(udb::RefBytes_t::kSize == std::tuple_size_v<Waypoint_t::Bytes_t>);
    std::copy(key.refBytes.begin(), key.refBytes.end(), w.subclassBytes.begin());
    w.olderBytes = w.subclassBytes;
    w.depth = iov::ToUnitFloat(waypoint.depth);
    w.proximity = iov::ToUnitFloat(waypoint.proximity);
    w.temperature = iov::ToUnitFloat(waypoint.temperature);
    w.time = iov::ToUnitTime(waypoint.time, 0xFFFFFFFFu);
    return w;
}

std::pair<udb::WaypointId_t, udb::Waypoint_t> Waypoint_t::ToUdb() const
{
    udb::WaypointId_t key;
    key.type = wptClass.ToUdb();
    key.name = udb::Name_t(IsMapType(key.type) ? secondName : name);
    udb::Waypoint_t w;
    w.position = geo::Position_t(position.GetLatitude(), position.GetLongitude());
    w.SetText(comment);
    w.symbol = symbol.Get();
    w.displayMode = display.ToUdb();
    w.depth = iov::FromUnitFloat(depth);
    w.proximity = iov::FromUnitFloat(proximity);
    w.temperature = iov::FromUnitFloat(temperature);
    if (time != 0xFFFFFFFFu) w.time = iov::FromUnitTime(time);
    if (key.type != udb::WaypointId_t::kUser) {
        w.address = address;
        w.crossRoad = crossRoad;
        w.refHigh = subclassByte;
        key.refWord = subclassValue;
        const bool current = recordForm == 2;
        key.refValue1 = current ? subclassFirst : olderFirst;
        key.refValue2 = current ? subclassSecond : olderSecond;
        const Bytes_t& bytes = current ? subclassBytes : olderBytes;
        key.refBytes.assign(bytes.begin(), bytes.end());
    }
    return {std::move(key), std::move(w)};
}

void Waypoint_t::GrowTextWidths(DescriptorTable_t& table) const
{
    for (std::uint16_t id : {20, 21, 40, 41, 42}) GrowTextWidth(table, id, *TextMember(*this, id));
}

} // namespace adm
