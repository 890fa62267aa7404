/*
 * Converts routes and tracks between the database, the record classes here and the bytes of the
 * card file. Table A drives the fields of a record header and table B those of its points, so
 * reading follows the field order and widths found in the file. A header carries the count and the
 * absolute offset of its points, which Read follows and Write computes in advance. For writing,
 * GrowTextWidths has to run over all records before the first Write, since it changes the record
 * sizes.
 */
#include "ADM_RouteTrack.h"
#include "ADM_Exceptions.h"

#include "udb/UDB_Exceptions.h"

namespace adm {

namespace {

// Call it before the first header field is written, while the position is still the record's
// start: at 100 with a 24-byte header the points begin at 124.
std::uint32_t HeaderEnd(const dsk::FileIntf_t& file, const DescriptorTable_t& tableA)
{
    return static_cast<std::uint32_t>(file.Tell() + RecordSize(tableA));
}

// The points follow their header: a first point before the header's end, or points of no bytes,
// would let a small file make the reader go over the same bytes again and again.
template <class Point_t>
void ReadPoints(dsk::FileIntf_t& file, std::vector<Point_t>& points, std::uint32_t offset, std::uint32_t count,
                const DescriptorTable_t& tableB, const char* source)
{
    // All header fields have been consumed by now, so the current position is the header's end.
    if (count != 0 && (offset < file.Tell() || RecordSize(tableB) == 0)) throw InvalidFileFormat_t(source, __LINE__);
    file.SeekAbsolute(offset);
    // Has to come before resize, which would otherwise reserve memory for whatever count the file
    // states.
    CheckCountFits(file, count, RecordSize(tableB), source, __LINE__);
    points.resize(count);
    for (Point_t& p : points) p.Read(file, tableB);
}


} // namespace

void Route_t::Read(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB)
{
    *this = Route_t();
    std::uint32_t count = 0;
    std::uint32_t first = 0;
    // The count and offset are only collected here, as the table may list them in either order;
    // the points are read after the whole header.
    for (const Descriptor_t& d : tableA) {
        switch (d.id) {
        case 200: name = ReadTextField(file, d.width); break;
        case 201: CheckFieldWidth(4, d.width, "ADM_Route", __LINE__); count = ReadU32(file); break;
        case 202: CheckFieldWidth(4, d.width, "ADM_Route", __LINE__); first = ReadU32(file); break;
        // Unknown fields are passed over by their width, so files with additional fields can still
        // be read.
        default: SkipField(file, d.width);
        }
    }
    ReadPoints(file, points, first, count, tableB, "ADM_Route");
}

void Route_t::Write(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB) const
{
    const std::uint32_t first = HeaderEnd(file, tableA);
    for (const Descriptor_t& d : tableA) {
        switch (d.id) {
        case 200: WriteTextField(file, name, d.width); break;
        case 201:
            CheckFieldWidth(4, d.width, "ADM_Route", __LINE__);
            WriteU32(file, static_cast<std::uint32_t>(points.size()));
            break;
        case 202: CheckFieldWidth(4, d.width, "ADM_Route", __LINE__); WriteU32(file, first); break;
        // Reading skips unknown fields, but writing cannot: leaving one out would make the header
        // shorter than its table says and shift everything after it.
        default: glo::Assert(false, "ADM_Route", __LINE__);
        }
    }
    // The points must follow at once, because first already promises them at the header's end.
    for (const Waypoint_t& p : points) p.Write(file, tableB);
}

Route_t Route_t::FromUdb(const udb::Database_t& database, const udb::RouteId_t& key, const udb::Route_t& route)
{
    Route_t r;
    r.name = key.name.GetText();
    for (const udb::RouteWaypoint_t& point : route.points) {
        // Route nodes are no waypoints of the database and have no place in the record, so they
        // are left out before the lookup.
        if (point.id.IsRouteNode()) continue;
        const auto found = database.GetWaypoints().find(point.id);
        if (found == database.GetWaypoints().end()) throw udb::KeyNotFound_t(point.id, "ADM_Route", __LINE__);
        r.points.push_back(Waypoint_t::FromUdb(point.id, found->second));
    }
    return r;
}

void Route_t::GrowTextWidths(DescriptorTable_t& tableA, DescriptorTable_t& tableB) const
{
    GrowTextWidth(tableA, 200, name);
    // All points of all routes share table B, so each of them may widen it.
    for (const Waypoint_t& p : points) p.GrowTextWidths(tableB);
}

void Trackpoint_t::Read(dsk::FileIntf_t& file, const DescriptorTable_t& table)
{
    *this = Trackpoint_t();
    for (const Descriptor_t& d : table) {
        // The fields 500 to 506 are known; skipping the others first lets the default case below
        // stand for 505, the temperature, alone.
        if (d.id < 500 || d.id > kTrackpointElevation) {
            SkipField(file, d.width);
            continue;
        }
        // Field 504 is a single byte, the others take 4. A different width is refused, since
        // reading a fixed size would lose step with the next field.
        CheckFieldWidth(d.id == 504 ? 1 : 4, d.width, "ADM_Trackpoint", __LINE__);
        switch (d.id) {
        case 500: position.SetLatitude(static_cast<std::int32_t>(ReadU32(file))); break;
        case 501: position.SetLongitude(static_cast<std::int32_t>(ReadU32(file))); break;
        case 502: time = ReadU32(file); break;
        case 503: depth = ReadFloat(file); break;
        case 504: newSegment = ReadU8(file) != 0; break;
        case kTrackpointElevation: position.SetElevation(iov::FromUnitFloat(ReadFloat(file))); break;
        default: temperature = ReadFloat(file);
        }
    }
}

void Trackpoint_t::Write(dsk::FileIntf_t& file, const DescriptorTable_t& table) const
{
    for (const Descriptor_t& d : table) {
        // This bound also keeps an unknown field from being written as a temperature by the
        // default case.
        glo::Assert(d.id >= 500 && d.id <= kTrackpointElevation, "ADM_Trackpoint", __LINE__);
        CheckFieldWidth(d.id == 504 ? 1 : 4, d.width, "ADM_Trackpoint", __LINE__);
        switch (d.id) {
        case 500: WriteU32(file, static_cast<std::uint32_t>(position.GetLatitude())); break;
        case 501: WriteU32(file, static_cast<std::uint32_t>(position.GetLongitude())); break;
        case 502: WriteU32(file, time); break;
        case 503: WriteFloat(file, depth); break;
        case 504: WriteU8(file, newSegment ? 1 : 0); break;
        case kTrackpointElevation: WriteFloat(file, iov::ToUnitFloat(position.GetElevation())); break;
        default: WriteFloat(file, temperature);
        }
    }
}

Trackpoint_t Trackpoint_t::FromUdb(const udb::Trackpoint_t& point, bool newSegment)
{
    Trackpoint_t p;
    p.position = point.position;
    p.time = iov::ToUnitTime(point.time, 0);
    p.depth = iov::ToUnitFloat(point.depth);
    p.temperature = iov::ToUnitFloat(point.temperature);
    p.newSegment = newSegment;
    return p;
}

udb::Trackpoint_t Trackpoint_t::ToUdb() const
{
    geo::Position_t point(position.GetLatitude(), position.GetLongitude());
    point.SetElevation(position.GetElevation());
    return udb::Trackpoint_t(point, iov::FromUnitTime(time), iov::FromUnitFloat(depth), iov::FromUnitFloat(temperature));
}

void Track_t::Read(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB)
{
    *this = Track_t();
    std::uint16_t count = 0;
    std::uint32_t first = 0;
    for (const Descriptor_t& d : tableA) {
        switch (d.id) {
        case 300: name = ReadTextField(file, d.width); break;
        case 301: CheckFieldWidth(2, d.width, "ADM_Track", __LINE__); count = ReadU16(file); break;
        case 302: CheckFieldWidth(1, d.width, "ADM_Track", __LINE__); visible = ReadU8(file); break;
        case 303: {
            CheckFieldWidth(1, d.width, "ADM_Track", __LINE__);
            const std::uint8_t code = ReadU8(file);
            // A code that the colour type does not hold becomes 0, so an odd colour does not cost
            // the user the track.
            colour = iov::Color110_t(colour.Holds(code) ? code : 0);
            break;
        }
        case 304: CheckFieldWidth(4, d.width, "ADM_Track", __LINE__); first = ReadU32(file); break;
        default: SkipField(file, d.width);
        }
    }
    ReadPoints(file, points, first, count, tableB, "ADM_Track");
}

void Track_t::Write(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB) const
{
    // Comes before any byte is written, since the cast below would turn 65536 points into a count
    // of 0.
    CheckPointCount();
    const std::uint32_t first = HeaderEnd(file, tableA);
    for (const Descriptor_t& d : tableA) {
        switch (d.id) {
        case 300: WriteTextField(file, name, d.width); break;
        case 301:
            CheckFieldWidth(2, d.width, "ADM_Track", __LINE__);
            WriteU16(file, static_cast<std::uint16_t>(points.size()));
            break;
        case 302: CheckFieldWidth(1, d.width, "ADM_Track", __LINE__); WriteU8(file, visible); break;
        case 303:
            CheckFieldWidth(1, d.width, "ADM_Track", __LINE__);
            WriteU8(file, static_cast<std::uint8_t>(colour.GetCode()));
            break;
        case 304: CheckFieldWidth(4, d.width, "ADM_Track", __LINE__); WriteU32(file, first); break;
        default: glo::Assert(false, "ADM_Track", __LINE__);
        }
    }
    for (const Trackpoint_t& p : points) p.Write(file, tableB);
}

Track_t Track_t::FromUdb(const udb::TrackId_t& key, const udb::Track_t& track)
{
    Track_t t;
    t.name = static_cast<const udb::Name_t&>(key).GetText();
    t.visible = track.display ? 1 : 0;
    t.colour.Set(track.color);
    t.points.reserve(track.PointCount());
    for (auto it = track.BeginPoints(); it != track.EndPoints(); ++it)
        t.points.push_back(Trackpoint_t::FromUdb(*it, t.points.empty()));
    return t;
}

// Collects points in run and closes a piece whenever a new segment starts. Flags of 1, 0, 1, 0, 0
// give two pieces, of 2 and 3 points, with the same key, visibility and colour; the caller has to
// make the keys unique.
Track_t::Pieces_t Track_t::ToUdb() const
{
    const udb::TrackId_t key(name.empty() ? std::string("Track") : name);
    udb::Track_t piece;
    piece.display = visible != 0;
    piece.color = colour.Get();
    Pieces_t pieces;
    std::vector<udb::Trackpoint_t> run;
    const auto flush = [&] {
        pieces.emplace_back(key, piece);
        pieces.back().second.AssignPoints(std::move(run));
        // After the move the vector's content is unspecified, so clear makes it empty for the next
        // segment.
        run.clear();
    };
    for (const Trackpoint_t& p : points) {
        // The check for a non-empty run keeps the flag of the very first point from producing an
        // empty piece.
        if (p.newSegment && !run.empty()) flush();
        run.push_back(p.ToUdb());
    }
    // The last segment has no successor to close it. This also runs without points, so the result
    // holds at least one piece.
    flush();
    return pieces;
}

void Track_t::CheckPointCount() const
{
    // 65535 points are the most the 16-bit count can express and still pass; 65536 are refused.
    if (points.size() > 0xFFFF)
        throw TooLarge_t(__FILE__, __LINE__,
                         "The track \"" + name + "\" has " + std::to_string(points.size()) +
                             " points; a data card track holds at most 65535. Split the track first.");
}

void Track_t::GrowTextWidths(DescriptorTable_t& tableA) const
{
    GrowTextWidth(tableA, 300, name);
}

} // namespace adm
