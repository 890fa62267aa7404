/*
 * Turns plain imported-style content into GPX roots, or streams it as GPX 1.1 without building the
 * whole root. Small builders make one waypoint, route head or track point each, and the templates
 * among them serve both versions because the record types share member names. MakeGpx11Root and
 * WriteGpx11 use the same builders, so a change to one of these reaches both outputs. The bounds
 * are computed from all points and throw when there is none, which makes a file without points
 * impossible. Segments come from SegmentRanges, never directly from the stored starts.
 */
#include "gpx/GPX_Export.h"

#include "gpx/GPXX2_Extensions.h"
#include "gpx/GPX_Constants.h"
#include "gpx/GPX_Decimal.h"
#include "gpx/GPX_Links.h"
#include "gpx/GPX_PlainPoints.h"
#include "gpx/GPX_Time.h"
#include "xml/XML_OStream.h"
#include "xml/XML_PieceWriter.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gpx {

namespace {

// Indexed by the display mode, 0 to 2. DisplayModeOf in the import maps the same names back to the
// same numbers, so order and spelling must stay in step.
const wchar_t* const kDisplayModeNames[] = {L"SymbolOnly", L"SymbolAndName", L"SymbolAndDescription"};

// The box around every point; empty when there is none.
struct Box_t {
    // Needed because 0, 0 is a real position: the zeros below mean nothing until a point has been
    // added.
    bool empty = true;
    double south = 0, west = 0, north = 0, east = 0;
    void Add(double lat, double lon)
    {
        // The first point sets all four edges. Without this, a lone point at 47, 11 would give a
        // box reaching from 0, 0 to 47, 11.
        if (empty) {
            south = north = lat, west = east = lon, empty = false;
            return;
        }
        south = std::min(south, lat), north = std::max(north, lat);
        west = std::min(west, lon), east = std::max(east, lon);
    }
};

// Every written file has bounds: a content without a point is not written at all.
Box_t Bounds(const ImportedContent_t& content)
{
    Box_t box;
    // Waypoints, route points and track points all count, so an edge of the box exceeds a limit as
    // soon as one point does. WriteGpx11 relies on this for its early range check.
    for (const auto& w : content.waypoints) box.Add(w.lat, w.lon);
    for (const auto& r : content.routes)
        for (const auto& w : r.points) box.Add(w.lat, w.lon);
    for (const auto& t : content.tracks)
        for (const auto& p : t.points) box.Add(p.lat, p.lon);
    if (box.empty) throw glo::OutOfRange_t("GEO_Box", 175, "There are no waypoints, routes or tracks to write.");
    return box;
}

// Keeps "no value" apart from zero: an empty optional gives an unset element, while a value of 0
// gives a set one.
template <class T>
xml::Optional_t<T> OptionalOf(const std::optional<typename T::Value_t>& value)
{
    return value ? xml::Optional_t<T>(T(*value)) : xml::Optional_t<T>();
}

// Written as exactly as it is held, a longitude below 180 never reads as 180, which GPX 1.1 does
// not allow: it is written as it is.
gpx11::longitudeType Longitude11(double lon) { return gpx11::longitudeType(xml::Decimal_t(lon)); }

// Widens byte by byte without decoding, so it suits ASCII text only. Here it is used for symbol
// names.
xml::String_t Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

xml::WildcardPtr_t WaypointExtension(const ImportedWaypoint_t& waypoint)
{
    // Must come before the lookup in kDisplayModeNames below, which has exactly three entries.
    glo::Assert(waypoint.displayMode >= 0 && waypoint.displayMode <= 2, "GPX_Document11", 692);
    auto* extension = new gpxx2::WaypointExtension_t(gpxx2::Placement_t::Standard());
    // The entry takes hold of the new extension before any field is set; the raw pointer serves
    // only to fill it.
    xml::WildcardPtr_t entry(extension);
    extension->Proximity = OptionalOf<gpxx2::Meters_t>(waypoint.proximity);
    extension->Temperature = OptionalOf<gpxx2::DegreesCelsius_t>(waypoint.temperature);
    extension->Depth = OptionalOf<gpxx2::Meters_t>(waypoint.depth);
    extension->DisplayMode = gpxx2::DisplayMode_t(xml::String_t(kDisplayModeNames[waypoint.displayMode]));
    // Without categories the element stays unset, so that no empty list is written.
    if (!waypoint.categories.empty()) {
        gpxx2::Categories_t categories;
        for (const std::wstring& name : waypoint.categories) categories.Category.emplace_back(name);
        extension->Categories = categories;
    }
    return entry;
}

// Fills what the waypoint records of both versions have in common. An empty comment is left out,
// whereas a name is written whenever the optional holds one, even an empty one. The symbol is
// always written, so a symbol that SymbolToName rejects stops the whole export.
template <class Point_t>
void FillCommon(Point_t& point, const ImportedWaypoint_t& waypoint)
{
    point.ele = OptionalOf<detail::ExactDecimal_t>(waypoint.ele);
    point.time = OptionalOf<gpx::DateTime_t>(waypoint.time);
    if (waypoint.name) point.name = xml::String_t(*waypoint.name);
    if (!waypoint.comment.empty()) point.cmt = xml::String_t(waypoint.comment);
    point.sym = Wide(SymbolToName(waypoint.symbol));
}

gpx11::wptType Wpt11(const ImportedWaypoint_t& waypoint)
{
    gpx11::wptType point(gpx11::latitudeType(xml::Decimal_t(waypoint.lat)), Longitude11(waypoint.lon));
    FillCommon(point, waypoint);
    if (const auto address = MakeLinkAddress(waypoint.link))
        point.link.push_back(gpx11::linkType({}, {}, xml::String_t(*address)));
    // Set for every waypoint, since the display mode is always part of the extension.
    point.extensions = gpx11::extensionsType({WaypointExtension(waypoint)});
    return point;
}

gpx10::longitudeType Longitude10(double lon) { return gpx10::longitudeType(xml::Decimal_t(lon)); }

gpx10::Wpt_t Wpt10(const ImportedWaypoint_t& waypoint)
{
    gpx10::Wpt_t point(gpx10::latitudeType(xml::Decimal_t(waypoint.lat)),
                       gpx10::longitudeType(xml::Decimal_t(waypoint.lon)));
    FillCommon(point, waypoint);
    if (const auto address = MakeLinkAddress(waypoint.link)) point.url = xml::String_t(*address);
    return point;
}

// Longitude_t is deduced from the function passed in, so callers name only the point and latitude
// types. Passing the function lets each version apply its own longitude type.
template <class Point_t, class Latitude_t, class Longitude_t>
Point_t TrackPoint(const ImportedTrackPoint_t& in, Longitude_t (*longitude)(double))
{
    Point_t point(Latitude_t(xml::Decimal_t(in.lat)), longitude(in.lon));
    point.ele = OptionalOf<detail::ExactDecimal_t>(in.ele);
    point.time = OptionalOf<gpx::DateTime_t>(in.time);
    return point;
}

gpx11::wptType TrackPoint11(const ImportedTrackPoint_t& in)
{
    gpx11::wptType point = TrackPoint<gpx11::wptType, gpx11::latitudeType>(in, Longitude11);
    // A point with neither value gets no extension at all. IsPlainTrackPoint tests the same two
    // fields; a further extension field has to be added in both places, or the streamed output
    // would lose it.
    if (in.depth || in.temperature) {
        auto* extension = new gpxx2::TrackPointExtension_t(gpxx2::Placement_t::Standard());
        xml::WildcardPtr_t entry(extension);
        extension->Temperature = OptionalOf<gpxx2::DegreesCelsius_t>(in.temperature);
        extension->Depth = OptionalOf<gpxx2::Meters_t>(in.depth);
        point.extensions = gpx11::extensionsType({entry});
    }
    return point;
}

// A track point the export can format itself: no extension, within the GPX 1.1 ranges (others go
// through the records, which throw for the ranges).
bool IsPlainTrackPoint(const ImportedTrackPoint_t& point)
{
    // Longitude 180 itself is not plain and takes the way through the records, as does a NaN, for
    // which every comparison here is false.
    return !point.depth && !point.temperature && point.lat >= -90.0 && point.lat <= 90.0 && point.lon >= -180.0 &&
           point.lon < 180.0;
}

// A route's or track's link: GPX 1.1 has a list of them, GPX 1.0 one url.
void SetLink(gpx11::routeOrTrackType& head, const std::wstring& link)
{
    if (const auto address = MakeLinkAddress(link)) head.link.push_back(gpx11::linkType({}, {}, xml::String_t(*address)));
}

void SetLink(gpx10::RouteOrTrack_t& head, const std::wstring& link)
{
    if (const auto address = MakeLinkAddress(link)) head.url = xml::String_t(*address);
}

// A route or track of either version without its points.
template <class Head_t, class Imported_t>
Head_t HeadOf(const Imported_t& imported)
{
    // The type of the head selects the SetLink overload, and with it a link list or a single url.
    Head_t head;
    if (imported.name) head.name = xml::String_t(*imported.name);
    SetLink(head, imported.link);
    return head;
}

template <class Route_t, class MakePoint_t>
Route_t RouteOf(const ImportedRoute_t& route, MakePoint_t makePoint)
{
    Route_t rte = HeadOf<Route_t>(route);
    for (const auto& point : route.points) rte.rtept.push_back(makePoint(point));
    return rte;
}

gpx11::rteType Route11(const ImportedRoute_t& route)
{
    gpx11::rteType rte = RouteOf<gpx11::rteType>(route, Wpt11);
    // Added to every route, named automatically or not, so that the import can read the flag back.
    rte.extensions = gpx11::extensionsType({gpxx2::MakeRouteExtension(route.autoNamed)});
    return rte;
}

// A track with its segments of points.
template <class Track_t, class MakePoint_t>
Track_t TrackOf(const ImportedTrack_t& track, MakePoint_t makePoint)
{
    Track_t trk = HeadOf<Track_t>(track);
    // Each range is half-open. Five points with a segment start at 2 give 0 to 2 and 2 to 5, hence
    // segments of two and three points.
    for (const auto& [first, last] : SegmentRanges(track)) {
        // The segment type is taken from the track's own list, which lets one template serve both
        // versions.
        typename decltype(trk.trkseg)::value_type segment;
        segment.trkpt.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) segment.trkpt.push_back(makePoint(track.points[i]));
        trk.trkseg.push_back(std::move(segment));
    }
    return trk;
}

gpx10::TrackPoint_t TrackPoint10(const ImportedTrackPoint_t& in)
{
    return TrackPoint<gpx10::TrackPoint_t, gpx10::latitudeType>(in, Longitude10);
}

gpx11::metadataType Metadata11(const ImportedContent_t& content, glo::Time_t time)
{
    gpx11::metadataType metadata;
    metadata.link.push_back(
        gpx11::linkType(xml::String_t(std::wstring(kMakerName)), {}, xml::String_t(std::wstring(kMakerSite))));
    metadata.time = gpx::DateTime_t(time);
    // Throws for a content without points, and the latitude and longitude types below check the
    // edges of the box.
    const Box_t box = Bounds(content);
    metadata.bounds = gpx11::boundsType(gpx11::latitudeType(xml::Decimal_t(box.south)), Longitude11(box.west),
                                        gpx11::latitudeType(xml::Decimal_t(box.north)), Longitude11(box.east));
    return metadata;
}

} // namespace

// The root is a local value until it is returned, so an exception from any builder discards
// everything made so far.
gpx11::gpxType MakeGpx11Root(const ImportedContent_t& content, const std::wstring& creator, glo::Time_t time)
{
    gpx11::gpxType root{xml::String_t(creator), std::wstring(kGpx11SchemaLocation), xml::OptString_t()};
    for (const auto& waypoint : content.waypoints) root.wpt.push_back(Wpt11(waypoint));
    for (const auto& route : content.routes) root.rte.push_back(Route11(route));
    for (const auto& track : content.tracks) root.trk.push_back(TrackOf<gpx11::trkType>(track, TrackPoint11));
    root.metadata = Metadata11(content, time);
    return root;
}

void WriteGpx11(xml::OStream_t& stream, const ImportedContent_t& content, const std::wstring& creator,
                glo::Time_t time, size_t batchSize)
{
    // Carries only the attributes of the root element; its lists stay empty because the children
    // are written one by one below.
    const gpx11::gpxType root{xml::String_t(creator), std::wstring(kGpx11SchemaLocation), xml::OptString_t()};
    // Has to be made before the writer exists. A latitude of 91 anywhere makes the northern edge
    // 91, which is refused here while the stream is still untouched.
    const gpx11::metadataType metadata = Metadata11(content, time);
    xml::PieceWriter_t writer(stream, root, [&](const xml::DomElement_t& element) {
        root.version.WriteAsAttribute(element, L"version");
        root.creator.WriteAsAttribute(element, L"creator");
        metadata.WriteAsChild(element, L"metadata");
    }, batchSize);
    for (const auto& waypoint : content.waypoints) writer.Child(Wpt11(waypoint), L"wpt");
    for (const auto& route : content.routes) writer.Child(Route11(route), L"rte");
    // One empty segment record is enough for every Open, as the points are written separately.
    const gpx11::trksegType segment;
    // Collects plain points for the same writer. They may still be pending after Add, so Flush
    // must come before anything else is written.
    detail::PlainTrackPoints_t plain(writer);
    for (const auto& track : content.tracks) {
        writer.Open(HeadOf<gpx11::trkType>(track), L"trk");
        for (const auto& [first, last] : SegmentRanges(track)) {
            writer.Open(segment, L"trkseg");
            for (std::size_t i = first; i < last; ++i) {
                const ImportedTrackPoint_t& point = track.points[i];
                if (IsPlainTrackPoint(point)) {
                    // The longitude passes through the GPX 1.1 type here too, so it is treated
                    // just as in a record.
                    plain.Add(point.lat, Longitude11(point.lon).Get(), point.ele, point.time);
                    continue;
                }
                // Writes the pending plain points first; otherwise this point would overtake them
                // and the track would change its order.
                plain.Flush();
                writer.Child(TrackPoint11(point), L"trkpt");
            }
            // The last plain points must be out before the segment is closed, or they would land
            // outside it.
            plain.Flush();
            writer.Close();
        }
        writer.Close();
    }
    writer.Finish();
}

// GPX 1.0 has no metadata element, so the maker's link, the time and the bounds are set on the
// root itself. Bounds is called before the points are converted, so a content without points fails
// early.
gpx10::Gpx_t MakeGpx10Root(const ImportedContent_t& content, const std::wstring& creator, glo::Time_t time)
{
    gpx10::Gpx_t root{xml::String_t(creator), xml::OptString_t(), xml::OptString_t()};
    root.url = xml::String_t(std::wstring(kMakerSite));
    root.urlname = xml::String_t(std::wstring(kMakerName));
    root.time = gpx::DateTime_t(time);
    const Box_t box = Bounds(content);
    root.bounds = gpx10::boundsType(
            gpx10::latitudeType(xml::Decimal_t(box.south)), gpx10::longitudeType(xml::Decimal_t(box.west)),
            gpx10::latitudeType(xml::Decimal_t(box.north)), gpx10::longitudeType(xml::Decimal_t(box.east)));
    for (const auto& waypoint : content.waypoints) root.wpt.push_back(Wpt10(waypoint));
    for (const auto& route : content.routes) root.rte.push_back(RouteOf<gpx10::Rte_t>(route, Wpt10));
    for (const auto& track : content.tracks) root.trk.push_back(TrackOf<gpx10::Trk_t>(track, TrackPoint10));
    return root;
}

} // namespace gpx
