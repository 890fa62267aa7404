// IOV_WaypointRich.cpp - the records with classes, subclasses and the six free texts (D108,
// D109, D110).

#include "transfertool/iov/IOV_Waypoint.h"

#include "transfertool/iov/IOV_Text.h"

#include <algorithm>
#include <cmath>

namespace iov {
namespace {

// A class byte of D108 to D110: the table's codes and 0xFF, which counts as the user's own type.
bool IsRichClass(std::uint8_t code)
{
    return code == 0xFF || Type108_t::IsCode(code);
}

// Class 0xFF becomes type 0, the type under which Normalise keeps the comment, so such a record is
// stored as one of the user's own waypoints.
std::int32_t RichClassType(std::uint8_t code)
{
    return code == 0xFF ? 0 : Type108_t(code).Get();
}

// The way back has no case for 0xFF: a record read with that class is stored as type 0 and is
// later written with the code the table gives type 0.
std::uint8_t RichClassOf(std::int32_t type)
{
    return static_cast<std::uint8_t>(Type108_t::FromDatabase(type).GetCode());
}

// The key and record fields every rich record starts with (steps shared by D108 to D110).
void RichFromUdb(RichFields_t& f, const udb::WaypointId_t& key, const udb::Waypoint_t& w)
{
    // Values are taken over as they stand in the database. The callers run Normalise only
    // afterwards, because D108 and D110 still change subclass fields in between.
    f.subclassValue = key.refWord;
    f.subclassByte = w.refHigh;
    f.subclassFirst = key.refValue1;
    f.subclassSecond = key.refValue2;
    // std::copy takes its length from the source alone, so the two sizes are tied together at
    // compile time; a longer source would write past the array.
    static_assert(udb::RefBytes_t::kSize == std::tuple_size_v<decltype(f.subclassBytes)>);
    std::copy(key.refBytes.begin(), key.refBytes.end(), f.subclassBytes.begin());
    f.altitude = ToUnitFloat(w.position.GetElevation());
    f.depth = ToUnitFloat(w.depth);
    f.proximity = ToUnitFloat(w.proximity);
    f.state = w.state;
    f.country = key.countryCode;
    f.ident = key.name.GetText();
    f.comment = w.comment;
    f.facility = w.facility;
    f.city = w.city;
    f.address = w.address;
    f.crossRoad = w.crossRoad;
}

// What a record of the class may carry: texts cut, subclass only for map points, comments only
// for the user's own waypoints, facility and city only for the unit's own classes, address and
// cross road only for map addresses and intersections.
void Normalise(RichFields_t& f, std::int32_t type)
{
    f.ident = CutText(f.ident, 50);
    f.comment = CutText(f.comment, 50);
    f.address = CutText(f.address, 50);
    f.crossRoad = CutText(f.crossRoad, 50);
    f.facility = CutText(f.facility, 30);
    f.city = CutText(f.city, 24);
    // Types 8 to 12 keep their subclass; for the others it is set to fixed filler values, not left
    // as found. Type 11, for instance, keeps subclass and address but loses comment, facility,
    // city and cross road, while type 0 keeps only ident and comment among the texts.
    if (type < 8 || type > 12) {
        f.subclassValue = 0;
        f.subclassByte = 0;
        f.subclassFirst = 0;
        f.subclassSecond = 0xFFFFFFFFu;
        f.subclassBytes.fill(0xFF);
    }
    if (type != 0) f.comment.clear();
    if (type < 1 || type > 7) {
        f.facility.clear();
        f.city.clear();
    }
    if (type != 11) f.address.clear();
    if (type != 10) f.crossRoad.clear();
}

// An unset measure leaves what the waypoint already holds, while the texts, state and country are
// passed on even when empty. The callers run the base class's ToUdb first, so the values set here
// are the ones that stay.
void RichToUdb(const RichFields_t& f, udb::WaypointId_t& key, udb::Waypoint_t& w)
{
    if (!IsUnset(f.altitude)) w.position.SetElevation(static_cast<double>(f.altitude));
    if (!IsUnset(f.depth)) w.depth = static_cast<double>(f.depth);
    if (!IsUnset(f.proximity)) w.proximity = static_cast<double>(f.proximity);
    w.state = f.state;
    key.countryCode = f.country;
    key.name = udb::Name_t(f.ident);
    w.SetText(f.comment);
    w.facility = f.facility;
    w.city = f.city;
    w.address = f.address;
    w.crossRoad = f.crossRoad;
}

// Packs two fields into 16 bits: the value in the low 11, the byte in the high 5. Value 0x123 with
// byte 5 gives 0x123 | 0x2800 = 0x2923. Higher bits are dropped without a sign, so value 0x923
// would also go out as 0x123.
void WriteSubclassWord(iol::FrameStream_t& out, const RichFields_t& f)
{
    out.Put(static_cast<std::uint16_t>((f.subclassValue & 0x7FF) | ((f.subclassByte & 0x1Fu) << 11)));
}

// Undoes WriteSubclassWord: 0x2923 gives value 0x123 and byte 5. The shift leaves at most five
// bits, so the cast loses nothing.
void ReadSubclassWord(iol::FrameStream_t& in, RichFields_t& f)
{
    std::uint16_t word = 0;
    in.Get(word);
    f.subclassValue = word & 0x7FF;
    f.subclassByte = static_cast<std::uint8_t>(word >> 11);
}

// Kept apart from the subclass word because D108 puts two separate bytes in front of this part,
// where D109 and D110 put the packed word.
void WriteSubclassRest(iol::FrameStream_t& out, const RichFields_t& f)
{
    out.Put(f.subclassFirst).Put(f.subclassSecond);
    for (const std::uint8_t b : f.subclassBytes) out.Put(b);
}

void ReadSubclassRest(iol::FrameStream_t& in, RichFields_t& f)
{
    in.Get(f.subclassFirst).Get(f.subclassSecond);
    for (std::uint8_t& b : f.subclassBytes) in.Get(b);
}

// The order and the two-character widths are the record's layout; ReadMeasures has to change
// together with them.
void WriteMeasures(iol::FrameStream_t& out, const RichFields_t& f)
{
    out.Put(f.altitude).Put(f.depth).Put(f.proximity);
    WriteFixed(out, f.state, 2);
    WriteFixed(out, f.country, 2);
}

void ReadMeasures(iol::FrameStream_t& in, RichFields_t& f)
{
    in.Get(f.altitude).Get(f.depth).Get(f.proximity);
    f.state = ReadFixed(in, 2);
    f.country = ReadFixed(in, 2);
}

// Nothing in the record labels a text, so its place in this list alone tells which one it is.
// ReadTexts must name the same six in the same order.
void WriteTexts(iol::FrameStream_t& out, const RichFields_t& f)
{
    for (const std::string* text : {&f.ident, &f.comment, &f.facility, &f.city, &f.address, &f.crossRoad})
        WriteFree(out, *text);
}

void ReadTexts(iol::FrameStream_t& in, RichFields_t& f)
{
    for (std::string* text : {&f.ident, &f.comment, &f.facility, &f.city, &f.address, &f.crossRoad})
        *text = ReadFree(in);
}

// Rounds to whole seconds and clamps: 59.5 gives 60, 0.4 gives 0. The negated test also catches
// NaN, which compares false with everything, and the upper limit is checked before the cast
// because converting a double that does not fit is undefined.
std::uint32_t EteSeconds(double ete)
{
    const double rounded = std::round(ete);
    if (!(rounded > 0)) return 0;
    return rounded >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rounded);
}

// Refused contents are reported by the same stream state as a record that ends too early, so a
// caller has one thing to test.
void Fail(iol::FrameStream_t& in)
{
    in.setstate(std::ios::failbit);
}


// The class, codes and shared fields of a rich record from the database, and back.
template <class Record_t>
void CodesFromUdb(Record_t& r, const udb::WaypointId_t& key, const udb::Waypoint_t& w)
{
    r.wptClass = RichClassOf(key.type);
    r.color.Set(w.color);
    r.display.Set(w.displayMode);
    r.symbol.Set(w.symbol);
    RichFromUdb(r.fields, key, w);
}

// The second subclass value is left out here because its slot differs: D108 and D109 store it in
// refValue2, D110 in refMap.
template <class Record_t>
void CodesToUdb(const Record_t& r, udb::WaypointId_t& key, udb::Waypoint_t& w)
{
    key.type = RichClassType(r.wptClass);
    w.color = r.color.Get();
    w.displayMode = r.display.Get();
    w.symbol = r.symbol.Get();
    key.refWord = static_cast<std::uint16_t>(r.fields.subclassValue);
    w.refHigh = r.fields.subclassByte;
    key.refValue1 = r.fields.subclassFirst;
    key.refBytes.assign(r.fields.subclassBytes.begin(), r.fields.subclassBytes.end());
}

// D108 and D109 back to the database: the second subclass value goes to the key's own slot.
template <class Record_t>
void SecondInKeyToUdb(const Record_t& r, udb::WaypointId_t& key, udb::Waypoint_t& waypoint)
{
    // The qualified name picks the base class's version; a plain ToUdb call would run the record's
    // own, which leads back here.
    r.Waypoint_t::ToUdb(key, waypoint);
    CodesToUdb(r, key, waypoint);
    key.refValue2 = r.fields.subclassSecond;
    RichToUdb(r.fields, key, waypoint);
}

// The fields of D109 and D110 up to the estimated time en route, which the two lay out alike.
template <class Record_t>
void ReadWordHead(iol::FrameStream_t& in, Record_t& r, std::uint8_t& dataType, std::uint8_t& colorDisplay,
                  std::uint8_t& attribute)
{
    // The type byte, the packed colour and display byte and the attribute are handed back raw,
    // since D109 refuses display and colour codes that D110 replaces.
    in.Get(dataType).Get(r.wptClass).Get(colorDisplay).Get(attribute);
    r.symbol.Read(in);
    ReadSubclassWord(in, r.fields);
    ReadSubclassRest(in, r.fields);
    r.Waypoint_t::ReadFields(in);
    ReadMeasures(in, r.fields);
    in.Get(r.ete);
}

template <class Record_t>
void WriteWordHead(iol::FrameStream_t& out, const Record_t& r, std::uint8_t attribute)
{
    out.Put<std::uint8_t>(0x01).Put(r.wptClass);
    // Colour takes the low five bits and display the bits from 5 up: colour 4 with display 2 gives
    // 0x04 | 0x40 = 0x44. A colour code of 32 or more would run into the display bits.
    out.Put(static_cast<std::uint8_t>(r.color.GetCode() | (r.display.GetCode() << 5))).Put(attribute);
    r.symbol.Write(out);
    WriteSubclassWord(out, r.fields);
    WriteSubclassRest(out, r.fields);
    r.Waypoint_t::WriteFields(out);
    WriteMeasures(out, r.fields);
    out.Put(r.ete);
}

} // namespace

// --- D108

void D108Wpt_t::FromUdb(const udb::WaypointId_t& keyIn, const udb::Waypoint_t& waypointIn)
{
    // A map reference the record cannot hold goes as a plain waypoint of the same name.
    udb::WaypointId_t plainKey;
    udb::Waypoint_t plain;
    // D108 has a single byte for this number. Cutting 300 down to 44 would point at a different
    // map item, so the whole reference is given up and only the fields copied below go out.
    const bool fallback = keyIn.refWord > 255;
    if (fallback) {
        plainKey.name = keyIn.name;
        plain.position = waypointIn.position;
        plain.comment = waypointIn.comment;
        plain.proximity = waypointIn.proximity;
        plain.displayMode = waypointIn.displayMode;
        plain.color = waypointIn.color;
        plain.symbol = waypointIn.symbol;
        plain.depth = waypointIn.depth;
    }
    const udb::WaypointId_t& key = fallback ? plainKey : keyIn;
    const udb::Waypoint_t& waypoint = fallback ? plain : waypointIn;

    Waypoint_t::FromUdb(key, waypoint);
    CodesFromUdb(*this, key, waypoint);
    fields.subclassValue = key.refWord & 0xFF;
    // The type is worked back from the class just stored, not taken from key.type, so the fields
    // kept agree with the class that is sent.
    Normalise(fields, RichClassType(wptClass));
}

void D108Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    SecondInKeyToUdb(*this, key, waypoint);
}

void D108Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    // Colour and display are read into locals and become members only after the checks. The other
    // fields are filled directly, so after a failure the record is partly overwritten and must not
    // be used.
    std::uint8_t colorCode = 0, displayCode = 0, low = 0;
    in.Get(wptClass).Get(colorCode).Get(displayCode).Get(attribute);
    symbol.Read(in);
    // Here value and byte have eight bits each, unlike the 11 and 5 bits of the packed word in
    // D109 and D110.
    in.Get(low).Get(fields.subclassByte);
    fields.subclassValue = low;
    ReadSubclassRest(in, fields);
    Waypoint_t::ReadFields(in);
    ReadMeasures(in, fields);
    ReadTexts(in, fields);
    // A failed read leaves the stream failed, so one test after the last field covers them all. It
    // comes before the code checks, which would otherwise judge values that did not arrive.
    if (in.fail()) return;
    if (!IsRichClass(wptClass) || !Color108_t::IsCode(colorCode) || !Dspl103_t::IsCode(displayCode)) return Fail(in);
    color = Color108_t(colorCode);
    display = Dspl103_t(displayCode);
}

void D108Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    out.Put(wptClass).Put(static_cast<std::uint8_t>(color.GetCode())).Put(static_cast<std::uint8_t>(display.GetCode()));
    out.Put(attribute);
    symbol.Write(out);
    out.Put(static_cast<std::uint8_t>(fields.subclassValue & 0xFF)).Put(fields.subclassByte);
    WriteSubclassRest(out, fields);
    Waypoint_t::WriteFields(out);
    WriteMeasures(out, fields);
    WriteTexts(out, fields);
}

// --- D109

void D109Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    Waypoint_t::FromUdb(key, waypoint);
    CodesFromUdb(*this, key, waypoint);
    ete = EteSeconds(waypoint.ete);
    Normalise(fields, RichClassType(wptClass));
}

void D109Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    SecondInKeyToUdb(*this, key, waypoint);
}

void D109Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    std::uint8_t dataType = 0, colorDisplay = 0, attribute = 0;
    ReadWordHead(in, *this, dataType, colorDisplay, attribute);
    ReadTexts(in, fields);
    if (in.fail()) return;
    // 0x44 splits into colour 4 and display 2; the top bit is ignored.
    const std::uint32_t colorCode = colorDisplay & 0x1F, displayCode = (colorDisplay >> 5) & 0x03;
    if (dataType != 0x01 || attribute != 0x70 || !IsRichClass(wptClass) || !DsplColor109_t::Color_t::IsCode(colorCode) ||
        !DsplColor109_t::Dspl_t::IsCode(displayCode))
        return Fail(in);
    color = DsplColor109_t::Color_t(colorCode);
    display = DsplColor109_t::Dspl_t(displayCode);
}

void D109Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    WriteWordHead(out, *this, 0x70);
    WriteTexts(out, fields);
}

void D109BWpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    // The base class looks for the second subclass value in refValue2, so refMap is moved there in
    // a copy of the key. 0xFFFFFFFF in refMap means there is none, and refValue2 then stays as it
    // was.
    udb::WaypointId_t moved = key;
    if (key.refMap != 0xFFFFFFFFu) moved.refValue2 = key.refMap;
    D109Wpt_t::FromUdb(moved, waypoint);
}

void D109BWpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    D109Wpt_t::ToUdb(key, waypoint);
    // This has to follow the base call, which has just written the same value into refValue2; that
    // slot is then set back to 0xFFFFFFFF.
    key.refMap = fields.subclassSecond;
    key.refValue2 = 0xFFFFFFFFu;
}

// --- D110

void D110Wpt_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    Waypoint_t::FromUdb(key, waypoint);
    CodesFromUdb(*this, key, waypoint);
    // Must come before Normalise, which resets this value for types outside 8 to 12; set later, a
    // plain waypoint could go out with a map reference.
    if (key.refMap != 0xFFFFFFFFu) fields.subclassSecond = key.refMap;
    ete = EteSeconds(waypoint.ete);
    Normalise(fields, RichClassType(wptClass));
    temperature = ToUnitFloat(waypoint.temperature);
    time = ToUnitTime(waypoint.time, 0xFFFFFFFFu);
    categories = static_cast<std::uint16_t>(waypoint.categories.to_ulong());
}

void D110Wpt_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    Waypoint_t::ToUdb(key, waypoint);
    CodesToUdb(*this, key, waypoint);
    key.refMap = fields.subclassSecond;
    key.refValue2 = 0xFFFFFFFFu;
    RichToUdb(fields, key, waypoint);
    if (!IsUnset(temperature)) waypoint.temperature = static_cast<double>(temperature);
    waypoint.time = FromUnitTime(time);
    waypoint.categories = std::bitset<16>(categories);
}

void D110Wpt_t::ReadFields(iol::FrameStream_t& in)
{
    std::uint8_t dataType = 0, colorDisplay = 0, attribute = 0;
    ReadWordHead(in, *this, dataType, colorDisplay, attribute);
    // These three fields are D110's own and lie between the shared head and the texts.
    in.Get(temperature).Get(time).Get(categories);
    ReadTexts(in, fields);
    if (in.fail()) return;
    if (dataType != 0x01 || attribute != 0x80 || !IsRichClass(wptClass)) return Fail(in);
    std::uint32_t colorCode = colorDisplay & 0x1F, displayCode = (colorDisplay >> 5) & 0x03;
    // Unlike D109, unknown codes do not refuse the record. A byte of 0x7F splits into colour 31
    // and display 3, and both become 0.
    if (colorCode > 16) colorCode = 0;
    if (displayCode == 3) displayCode = 0;
    color = DsplColor110_t::Color_t(colorCode);
    display = DsplColor110_t::Dspl_t(displayCode);
}

void D110Wpt_t::WriteFields(iol::FrameStream_t& out) const
{
    WriteWordHead(out, *this, 0x80);
    out.Put(temperature).Put(time).Put(categories);
    WriteTexts(out, fields);
}

} // namespace iov
