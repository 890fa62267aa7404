// IOV_RouteTrack.cpp - route headers and links, track points and headers, category names, and
// the handheld's byte forms of tracks.

#include "transfertool/iov/IOV_RouteTrack.h"

#include "glo/GLO_MBString.h"
#include "iol/IOL_Exception.h"
#include "transfertool/iov/IOV_Text.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace iov {

// Moves routes, tracks and category names between database objects and the unit's packets. On the
// way out a From... method fills a record's fields and Write serialises them through WriteFields;
// on the way in Read parses a frame through ReadFields, and a To... method then builds the
// database object. ReadFields and WriteFields must name the same fields in the same order, since
// nothing in the bytes tells them apart. The handheld functions at the end reuse the D310 and D301
// field forms on a bare stream, without a frame.
void Record_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, source_, __LINE__);
    iol::FrameStream_t stream(frame);
    ReadFields(stream);
    // ReadFields has no return value: it reports a forbidden value by setting failbit itself, so
    // this one test covers short payloads and bad values alike. Bytes left over after the last
    // field are not checked.
    if (stream.fail() || stream.bad()) throw iol::BadFrame_t(frame, source_, __LINE__);
}

iol::Frame_t Record_t::Write() const
{
    iol::FrameStream_t stream;
    WriteFields(stream);
    glo::Assert(stream.good(), source_, __LINE__);
    return iol::Frame_t(id, stream);
}

// --- Route headers

namespace {

void DefaultRouteKey(udb::RouteId_t& key, bool& routeZero)
{
    key = udb::RouteId_t();
    routeZero = false;
}

// Expects a key already reset by DefaultRouteKey. An empty name leaves that default untouched;
// autoNamed is cleared only together with a real name.
void NameRouteKey(udb::RouteId_t& key, const std::string& text)
{
    const udb::Name_t name(text);
    if (name.IsEmpty()) return;
    key.name = name;
    key.autoNamed = 0;
}

} // namespace

void D200RteHdr_t::FromUdb(const udb::RouteId_t& /*key*/, std::uint32_t routeNumber)
{
    // The number travels as one byte. 255 still fits, but 256 would wrap to 0, which ToUdb reports
    // as routeZero.
    if (routeNumber >= 256) throw glo::OutOfRange_t("IOV_D200RteHdr", __LINE__);
    number = static_cast<std::uint8_t>(routeNumber);
}

void D200RteHdr_t::ToUdb(udb::RouteId_t& key, bool& routeZero) const
{
    DefaultRouteKey(key, routeZero);
    routeZero = number == 0;
}

void D200RteHdr_t::ReadFields(iol::FrameStream_t& in)
{
    in.Get(number);
}

void D200RteHdr_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(number);
}

void D201RteHdr_t::FromUdb(const udb::RouteId_t& key, std::uint32_t routeNumber)
{
    D200RteHdr_t::FromUdb(key, routeNumber);
    comment = key.name.GetText();
}

void D201RteHdr_t::ToUdb(udb::RouteId_t& key, bool& routeZero) const
{
    // The base call resets the whole key, so it has to come before the name is set.
    D200RteHdr_t::ToUdb(key, routeZero);
    NameRouteKey(key, comment);
}

void D201RteHdr_t::ReadFields(iol::FrameStream_t& in)
{
    D200RteHdr_t::ReadFields(in);
    comment = ReadFixed(in, 20);
}

void D201RteHdr_t::WriteFields(iol::FrameStream_t& out) const
{
    D200RteHdr_t::WriteFields(out);
    WriteFixed(out, comment, 20);
}

// This form has no number field, so the route number is dropped and ToUdb reports routeZero as
// false.
void D202RteHdr_t::FromUdb(const udb::RouteId_t& key, std::uint32_t /*number*/)
{
    ident = key.name.GetText();
}

void D202RteHdr_t::ToUdb(udb::RouteId_t& key, bool& routeZero) const
{
    DefaultRouteKey(key, routeZero);
    NameRouteKey(key, ident);
}

void D202RteHdr_t::ReadFields(iol::FrameStream_t& in)
{
    ident = ReadBounded(in, 64);
}

void D202RteHdr_t::WriteFields(iol::FrameStream_t& out) const
{
    WriteBounded(out, ident, 64);
}

// --- Route link

// Our legs keep their map link as map, road and line: the line travels as the byte, the road and
// the map as the two 32-bit values.
void D210RteLink_t::FromPath(const udb::Path_t& path)
{
    // The line has one byte on the wire. A refWord of 255 is sent as it is; 256 or more cannot be,
    // so the whole link, name included, is replaced by class 3 with zeros rather than sent with a
    // truncated line.
    if (path.refWord >= 256) {
        linkClass = 3;
        direction = 0;
        linkByte = 0;
        linkSecond = 0;
        linkFirst = 0;
        ident.clear();
        return;
    }
    linkClass = static_cast<std::uint16_t>(Type210_t::FromDatabase(path.type).GetCode());
    direction = static_cast<std::uint8_t>(Direction210_t::FromDatabase(path.direction).GetCode());
    linkByte = static_cast<std::uint8_t>(path.refWord);
    // A negative road value goes out as its 32-bit pattern, -1 as 4294967295, and the cast in
    // ToPath turns it back.
    linkSecond = static_cast<std::uint32_t>(path.roadValue);
    linkFirst = path.mapId;
    ident = path.name;
}

// A class of 255 (which the units send for a leg they do not describe) becomes a straight leg.
void D210RteLink_t::ToPath(udb::Path_t& path) const
{
    path = udb::Path_t();
    path.type = linkClass == 255 ? udb::Path_t::kStraight : Type210_t(linkClass).Get();
    path.direction = Direction210_t(direction).Get();
    path.refWord = linkByte;
    path.roadValue = static_cast<std::int32_t>(linkSecond);
    path.mapId = linkFirst;
    path.name = ident;
}

void D210RteLink_t::ReadFields(iol::FrameStream_t& in)
{
    in.Get(linkClass).Get(direction).Get(linkByte).Get(linkSecond).Get(linkFirst);
    ident = ReadFree(in);
    if (in.fail()) return;
    // Restricts the codes to those ToPath can translate: classes 0 to 3 or 255, directions 0 to 2.
    // A class of 4 fails the record here, before any conversion.
    if ((linkClass > 3 && linkClass != 255) || direction > 2) in.setstate(std::ios::failbit);
}

void D210RteLink_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(linkClass).Put(direction).Put(linkByte).Put(linkSecond).Put(linkFirst);
    WriteFree(out, ident);
}

// --- Track points

void D300Base_t::FromUdb(const udb::Trackpoint_t& point, bool isNew)
{
    latitude = point.position.GetLatitude();
    longitude = point.position.GetLongitude();
    // A missing time, or one before the unit's epoch, is sent as 0, which FromUnitTime reads back
    // as no time.
    time = ToUnitTime(point.time, 0);
    newTrack = isNew;
}

void D300Base_t::ToUdb(udb::Trackpoint_t& point, bool& isNew) const
{
    point = udb::Trackpoint_t();
    point.time = FromUnitTime(time);
    point.position = geo::Position_t(latitude, longitude);
    isNew = newTrack;
}

// Leaves newTrack unread on purpose: the flag is the last field of every point form, after
// whatever a derived form adds, so the derived class reads it.
void D300Base_t::ReadFields(iol::FrameStream_t& in)
{
    in.Get(latitude).Get(longitude).Get(time);
}

void D300Base_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(latitude).Put(longitude).Put(time);
}

void D300TrkPt_t::ReadFields(iol::FrameStream_t& in)
{
    D300Base_t::ReadFields(in);
    in.GetBool(newTrack);
}

void D300TrkPt_t::WriteFields(iol::FrameStream_t& out) const
{
    D300Base_t::WriteFields(out);
    out.PutBool(newTrack);
}

// A point that was never filled carries the unset mark, not a height and depth of zero.
D301TrkPt_t::D301TrkPt_t() : altitude(UnsetFloat()), depth(UnsetFloat()) {}

void D301TrkPt_t::FromUdb(const udb::Trackpoint_t& point, bool isNew)
{
    D300Base_t::FromUdb(point, isNew);
    altitude = ToUnitFloat(point.position.GetElevation());
    depth = ToUnitFloat(point.depth);
}

void D301TrkPt_t::ToUdb(udb::Trackpoint_t& point, bool& isNew) const
{
    // Must come first, as the base assigns a fresh point and would wipe an elevation or depth set
    // earlier.
    D300Base_t::ToUdb(point, isNew);
    point.position.SetElevation(FromUnitFloat(altitude));
    point.depth = FromUnitFloat(depth);
}

void D301TrkPt_t::ReadFields(iol::FrameStream_t& in)
{
    D300Base_t::ReadFields(in);
    in.Get(altitude).Get(depth).GetBool(newTrack);
}

void D301TrkPt_t::WriteFields(iol::FrameStream_t& out) const
{
    D300Base_t::WriteFields(out);
    out.Put(altitude).Put(depth).PutBool(newTrack);
}

D302TrkPt_t::D302TrkPt_t() : temperature(UnsetFloat()) {}

void D302TrkPt_t::FromUdb(const udb::Trackpoint_t& point, bool isNew)
{
    D301TrkPt_t::FromUdb(point, isNew);
    temperature = ToUnitFloat(point.temperature);
}

void D302TrkPt_t::ToUdb(udb::Trackpoint_t& point, bool& isNew) const
{
    D301TrkPt_t::ToUdb(point, isNew);
    point.temperature = FromUnitFloat(temperature);
}

void D302TrkPt_t::ReadFields(iol::FrameStream_t& in)
{
    // Goes to D300Base_t and not to D301TrkPt_t, whose version would take the flag right after the
    // depth, where this form has the temperature.
    D300Base_t::ReadFields(in);
    in.Get(altitude).Get(depth).Get(temperature).GetBool(newTrack);
}

void D302TrkPt_t::WriteFields(iol::FrameStream_t& out) const
{
    D300Base_t::WriteFields(out);
    out.Put(altitude).Put(depth).Put(temperature).PutBool(newTrack);
}

// --- Track headers

namespace {

// A header without a name still needs a key, so it gets "Track".
void NameTrack(udb::TrackId_t& key, const std::string& ident)
{
    key = udb::TrackId_t(ident.empty() ? std::string("Track") : ident);
}

} // namespace

template <class Color_t>
void NamedTrackHeader_t<Color_t>::FromUdb(const udb::TrackId_t& key, const udb::Track_t& track)
{
    display = track.display;
    color.Set(track.color);
    ident = key.Text();
}

template <class Color_t>
void NamedTrackHeader_t<Color_t>::ToUdb(udb::TrackId_t& key, udb::Track_t& track) const
{
    track = udb::Track_t();
    track.display = display;
    track.color = color.Get();
    NameTrack(key, ident);
}

template <class Color_t>
void NamedTrackHeader_t<Color_t>::ReadFields(iol::FrameStream_t& in)
{
    std::uint8_t code = 0;
    in.GetBool(display).Get(code);
    ident = ReadFree(in);
    if (in.fail()) return;
    // The two colour sets treat unknown codes differently: 40 becomes 0 in a D312 header but fails
    // a D310 one at the next check.
    if (std::is_same_v<Color_t, Color110_t> && code > 16) code = 0;
    if (!Color_t::IsCode(code)) return in.setstate(std::ios::failbit);
    // Assigned last, so a rejected code never reaches the colour.
    color = Color_t(code);
}

template <class Color_t>
void NamedTrackHeader_t<Color_t>::WriteFields(iol::FrameStream_t& out) const
{
    out.PutBool(display).Put(static_cast<std::uint8_t>(color.GetCode()));
    WriteFree(out, ident);
}

// The template's members are defined in this source file, so other sources link against these two
// instantiations; a further colour type needs its own line here.
template class NamedTrackHeader_t<Color108_t>;
template class NamedTrackHeader_t<Color110_t>;

// The record holds just an index, which the caller has to set; nothing is taken from the track. On
// receipt the index becomes the name, 7 giving "7".
void D311TrkHdr_t::FromUdb(const udb::TrackId_t& /*key*/, const udb::Track_t& /*track*/) {}

void D311TrkHdr_t::ToUdb(udb::TrackId_t& key, udb::Track_t& track) const
{
    track = udb::Track_t();
    key = udb::TrackId_t(std::to_string(index));
}

void D311TrkHdr_t::ReadFields(iol::FrameStream_t& in)
{
    in.Get(index);
}

void D311TrkHdr_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(index);
}

// --- Category names

void D120WptCat_t::FromCategory(const win::RegValue_t<std::string>& setting)
{
    name.clear();
    glo::Assert(setting.GetDefault().IsSet(), "IOV_D120WptCat", __LINE__);
    const std::string& current = setting.Get();
    // The empty name stands for the default, so a received empty name must not overwrite the
    // setting in ToCategory.
    if (current != setting.GetDefault().Get()) name = current;
}

void D120WptCat_t::ToCategory(win::RegValue_t<std::string>& setting) const
{
    if (!name.empty()) setting.Set(name);
}

// A name the unit sends longer than the field is a bad record, not an assertion: it is the unit's
// data.
void D120WptCat_t::ReadFields(iol::FrameStream_t& in)
{
    name = ReadFree(in);
    // Counts characters, not bytes, after conversion to the runtime code page: 16 two-byte
    // characters pass, 17 of any size do not.
    if (!in.fail() && glo::MbCharCount(name) > kMaxName) in.setstate(std::ios::failbit);
}

void D120WptCat_t::WriteFields(iol::FrameStream_t& out) const
{
    glo::Assert(glo::MbCharCount(name) <= kMaxName, "IOV_D120WptCat", __LINE__);
    WriteFree(out, name);
}

// --- The handheld's track records

void TrackHeaderToHandheld(const udb::TrackId_t& key, const udb::Track_t& track, HandheldHeader_t& record)
{
    D310TrkHdr_t header;
    header.FromUdb(key, track);
    // Cuts by characters first; in a multi-byte code page the result can still exceed the record
    // in bytes, which the resize below handles.
    header.ident = CutText(header.ident, kHandheldIdentMax);
    iol::FrameStream_t stream;
    header.WriteFields(stream);
    std::string bytes = stream.str();
    // Display, colour, 51 ident bytes and the terminator make 54. An ident of 51 two-byte
    // characters yields 105 bytes and is shortened to that.
    bytes.resize(std::min(bytes.size(), 2 + kHandheldIdentMax + 1));  // a multi-byte ident cut to fit
    // Puts back the terminator a shortened ident has lost; otherwise it overwrites the zero
    // already there.
    bytes.back() = '\0';
    record[0] = static_cast<std::uint8_t>(bytes[0]);
    record[1] = static_cast<std::uint8_t>(bytes[1]);
    const auto count = static_cast<std::uint32_t>(track.PointCount());
    // Lowest byte first, at offsets 4 to 7: 300 points become 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    std::fill(record.begin() + 8, record.end(), 0);
    // At most 52 bytes, exactly the room from offset 8 to the end of the 60-byte record.
    std::memcpy(record.data() + 8, bytes.data() + 2, bytes.size() - 2);
}

void TrackPointToHandheld(const udb::Trackpoint_t& point, bool newTrack, HandheldPoint_t& record)
{
    D301TrkPt_t d301;
    d301.FromUdb(point, newTrack);
    iol::FrameStream_t stream;
    d301.WriteFields(stream);
    const std::string bytes = stream.str();
    std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
}

bool HandheldToTrackPoint(const HandheldPoint_t& record, udb::Trackpoint_t& point, bool& newTrack)
{
    iol::FrameStream_t stream;
    // A D301 point takes 21 bytes, five four-byte fields and the flag; the rest of the 24-byte
    // record is not parsed.
    stream.write(reinterpret_cast<const char*>(record.data()), 21);
    stream.seekg(0);
    D301TrkPt_t d301;
    d301.ReadFields(stream);
    // On failure point and newTrack keep their former values.
    if (stream.fail()) return false;
    d301.ToUdb(point, newTrack);
    return true;
}

// The ident is read within its 52 bytes of the record (51 characters and the terminator, as they
// are sent); a record without a terminator there is refused.
bool HandheldToTrackHeader(const HandheldHeader_t& record, udb::TrackId_t& key, udb::Track_t& track)
{
    std::array<char, 56> area{};
    area[0] = static_cast<char>(record[0]);
    area[1] = static_cast<char>(record[1]);
    // Closes the gap between the colour and the ident, so that the D310 reader finds them
    // adjacent. The point count at offsets 4 to 7 is skipped.
    std::memcpy(area.data() + 2, record.data() + 8, record.size() - 8);
    iol::FrameStream_t stream;
    // Passes 54 bytes, not the whole 56-byte area: its spare zeros would otherwise end an ident
    // that has no terminator of its own.
    stream.write(area.data(), 2 + static_cast<std::streamsize>(record.size() - 8));
    stream.seekg(0);
    D310TrkHdr_t header;
    header.ReadFields(stream);
    if (stream.fail()) return false;
    header.ToUdb(key, track);
    return true;
}

} // namespace iov
