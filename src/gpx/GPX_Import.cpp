/*
 * Converts GPX roots of both versions into one version-neutral ImportedContent_t. Overloads for
 * each version pick out links, extensions and automatic names, and a shared template walks
 * waypoints, routes and tracks. Track points come either from the segment records or from lists
 * bound during parsing, which ImportSegmentSource_t hands out one per segment in document order.
 * Both ways must give equal points, so ImportedTrackPointFromParts mirrors TrackPointOf. Only the
 * conversions that start from a Document_t add its validation warning.
 */
#include "gpx/GPX_Import.h"

#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPXX2_Extensions.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_PointTables.h"

namespace gpx {

namespace {

// The first Get yields the element, the second its plain value.
template <class T>
std::optional<typename T::Value_t> Value(const xml::Optional_t<T>& optional)
{
    if (!optional.IsSet()) return std::nullopt;
    return optional.Get().Get();
}

// An unset element and an empty one both become an empty string. Where the difference matters, as
// for names, Value is used instead.
std::wstring Text(const xml::Optional_t<xml::String_t>& optional)
{
    return optional.IsSet() ? optional.Get().Get() : std::wstring();
}

// Returns a reference, so the optional passed in must outlive its use. The static empty list gives
// the unset case something lasting to refer to.
const std::vector<xml::WildcardPtr_t>& Entries(const xml::Optional_t<gpx11::extensionsType>& extensions)
{
    static const std::vector<xml::WildcardPtr_t> kNone;
    return extensions.IsSet() ? extensions.Get().wildcards : kNone;
}

// A missing mode or an unknown name counts as 1, the number the export writes as SymbolAndName.
int DisplayModeOf(const xml::Optional_t<gpxx2::DisplayMode_t>& mode)
{
    if (!mode.IsSet()) return 1;
    if (mode.Get().Get() == L"SymbolOnly") return 0;
    if (mode.Get().Get() == L"SymbolAndDescription") return 2;
    return 1;
}

void ApplyWaypointExtension(ImportedWaypoint_t& waypoint, const gpxx2::WaypointExtension_t* extension)
{
    // Without an extension the waypoint keeps its default values, display mode included.
    if (!extension) return;
    waypoint.proximity = Value(extension->Proximity);
    waypoint.temperature = Value(extension->Temperature);
    waypoint.depth = Value(extension->Depth);
    waypoint.displayMode = DisplayModeOf(extension->DisplayMode);
    if (extension->Categories.IsSet())
        for (const xml::String_t& name : extension->Categories.Get().Category) waypoint.categories.push_back(name.Get());
}

// The fields both versions share.
template <class Point_t>
ImportedWaypoint_t CommonWaypoint(const Point_t& point)
{
    ImportedWaypoint_t waypoint;
    waypoint.name = Value(point.name);
    waypoint.lat = point.lat.Get();
    waypoint.lon = point.lon.Get();
    waypoint.ele = Value(point.ele);
    // The description is only a substitute for a missing comment: a comment that is present but
    // empty still wins and gives an empty text.
    waypoint.comment = point.cmt.IsSet() ? point.cmt.Get().Get() : Text(point.desc);
    // Without a symbol element the waypoint keeps its default symbol.
    if (point.sym.IsSet()) waypoint.symbol = SymbolFromName(point.sym.Get().Get());
    waypoint.time = Value(point.time);
    return waypoint;
}

ImportedWaypoint_t WaypointOf(const gpx11::wptType& point)
{
    ImportedWaypoint_t waypoint = CommonWaypoint(point);
    // An imported waypoint holds one link, so further links of the record are dropped.
    if (!point.link.empty()) waypoint.link = point.link.front().href.Get();
    ApplyWaypointExtension(waypoint, gpxx2::FindExtension<gpxx2::WaypointExtension_t>(Entries(point.extensions)));
    return waypoint;
}

ImportedWaypoint_t WaypointOf(const gpx10::Wpt_t& point)
{
    ImportedWaypoint_t waypoint = CommonWaypoint(point);
    waypoint.link = Text(point.url);
    return waypoint;
}

template <class Point_t>
ImportedTrackPoint_t CommonTrackPoint(const Point_t& point)
{
    ImportedTrackPoint_t out;
    out.lat = point.lat.Get();
    out.lon = point.lon.Get();
    out.ele = Value(point.ele);
    out.time = Value(point.time);
    return out;
}

ImportedTrackPoint_t TrackPointOf(const gpx11::wptType& point)
{
    ImportedTrackPoint_t out = CommonTrackPoint(point);
    if (const auto* extension = gpxx2::FindExtension<gpxx2::TrackPointExtension_t>(Entries(point.extensions))) {
        out.depth = Value(extension->Depth);
        out.temperature = Value(extension->Temperature);
    }
    return out;
}

// GPX 1.0 has no extensions to import: extension elements standing in its records are passed over.
ImportedTrackPoint_t TrackPointOf(const gpx10::TrackPoint_t& point) { return CommonTrackPoint(point); }

// The first link of a route or track, as text.
std::wstring LinkOf(const gpx11::routeOrTrackType& route)
{
    return route.link.empty() ? std::wstring() : route.link.front().href.Get();
}

std::wstring LinkOf(const gpx10::RouteOrTrack_t& route) { return Text(route.url); }

// A route without a name, or one its extension says was named automatically.
bool AutoNamed(const gpx11::rteType& route)
{
    const auto* extension = gpxx2::FindExtension<gpxx2::RouteExtension_t>(Entries(route.extensions));
    // A missing name decides on its own, even if the extension says the route was not named
    // automatically.
    return !route.name.IsSet() || (extension && extension->IsAutoNamed.Get());
}

bool AutoNamed(const gpx10::Rte_t& route) { return !route.name.IsSet(); }

// The track points of the next segment: those bound straight for the import (when the points
// were bound so), then the record's own.
class ImportSegmentSource_t {
public:
    // The lists are not owned and must outlive this object, which empties them as it goes. Null
    // means that all points stand in the records.
    explicit ImportSegmentSource_t(std::vector<std::vector<ImportedTrackPoint_t>>* segments) : segments_(segments) {}
    void StartSegment(std::vector<ImportedTrackPoint_t>& points)
    {
        if (!segments_) return;
        // There must be one list for each segment record, empty ones included, because the lists
        // are matched to segments by position alone.
        glo::Assert(next_ < segments_->size(), __FILE__, __LINE__);
        std::vector<ImportedTrackPoint_t>& bound = (*segments_)[next_++];
        // The first points of a track are taken over without copying; those of later segments are
        // appended.
        if (points.empty()) {
            points = std::move(bound);
        } else {
            points.insert(points.end(), bound.begin(), bound.end());
        }
        // Swapping with a fresh vector also releases the memory, which clear would not, so long
        // tracks are not held twice for the rest of the import.
        std::vector<ImportedTrackPoint_t>().swap(bound);
    }

private:
    std::vector<std::vector<ImportedTrackPoint_t>>* segments_;
    std::size_t next_ = 0;
};

void AddValidationWarning(const Document_t& document, ImportedContent_t& content)
{
    std::string reason = document.GetValidationWarning();
    if (reason.empty()) return;
    if (reason.rfind("Error: ", 0) == 0) reason.erase(0, 7);
    for (char& c : reason)
        if (c == '\n') c = ' ';
    while (!reason.empty() && reason.front() == ' ') reason.erase(0, 1);
    content.warnings.push_back("The file does not follow the GPX schema; it was read as far as its content is "
                               "usable. " + reason);
}

// A segment that began at start and added points after others is a segment of its own.
void EndSegment(ImportedTrack_t& track, std::size_t start)
{
    // The first segment is implied and never recorded, and empty segments leave no trace. Segments
    // of 3, 0 and 2 points give the single start 3.
    if (start > 0 && track.points.size() > start) track.segmentStarts.push_back(start);
}

// What an import takes from a root of either version.
template <class Root>
ImportedContent_t ContentOfRootWith(const Root& root, ImportSegmentSource_t& source)
{
    ImportedContent_t content;
    for (const auto& point : root.wpt) content.waypoints.push_back(WaypointOf(point));
    for (const auto& route : root.rte) {
        // Routes without points are not imported; tracks are dropped likewise at the end of their
        // loop.
        if (route.rtept.empty()) continue;
        ImportedRoute_t imported;
        imported.name = Value(route.name);
        imported.autoNamed = AutoNamed(route);
        imported.link = LinkOf(route);
        for (const auto& point : route.rtept) imported.points.push_back(WaypointOf(point));
        content.routes.push_back(std::move(imported));
    }
    for (const auto& track : root.trk) {
        ImportedTrack_t imported;
        imported.name = Value(track.name);
        imported.link = LinkOf(track);
        for (const auto& segment : track.trkseg) {
            // Taken before StartSegment, so that the bound points count as part of this segment.
            const std::size_t start = imported.points.size();
            source.StartSegment(imported.points);
            for (const auto& point : segment.trkpt) imported.points.push_back(TrackPointOf(point));
            EndSegment(imported, start);
        }
        if (!imported.points.empty()) content.tracks.push_back(std::move(imported));
    }
    return content;
}

} // namespace

namespace detail {

// Builds the point from the parsed parts without making a record.
ImportedTrackPoint_t ImportedTrackPointFromParts(const PointParts_t& parts, xml::IStream_t& stream,
                                                 const PointTable_t& table)
{
    ImportedTrackPoint_t out;
    // What can fail, in the order the record reads it.
    out.ele = parts.Value<xml::Decimal_t>(table.ele, stream);
    out.time = parts.Value<gpx::DateTime_t>(table.time, stream);
    // Links of track points are not imported. They are still read, and the result discarded, so
    // that a link that cannot be read fails here too.
    if (table.link != kNoChild) (void)parts.List<gpx11::linkType>(table.link, stream);
    // Declared at this level because the extension found below points into it.
    xml::Optional_t<gpx11::extensionsType> extensions;
    if (table.extensions != kNoChild)
        extensions = parts.Optional<gpx11::extensionsType>(table.extensions, stream);
    else
        (void)parts.Foreign(stream);
    // Latitude and longitude are checked for their ranges once the whole file is read.
    out.lat = parts.Attribute<xml::Decimal_t>(kLatitude, stream).Get();
    out.lon = parts.Attribute<xml::Decimal_t>(kLongitude, stream).Get();
    if (const auto* extension = gpxx2::FindExtension<gpxx2::TrackPointExtension_t>(Entries(extensions))) {
        out.depth = Value(extension->Depth);
        out.temperature = Value(extension->Temperature);
    }
    return out;
}

// Takes the lists by value, as the conversion empties them.
ImportedContent_t ContentToImport(const Document_t& document,
                                  std::vector<std::vector<ImportedTrackPoint_t>> segmentPoints)
{
    ImportedContent_t content = document.Content(&segmentPoints);
    AddValidationWarning(document, content);
    return content;
}

} // namespace detail

// A bare root carries no validation warning, so none can be added here.
ImportedContent_t ContentToImport(const gpx11::gpxType& root) { return detail::ContentOfRoot(root, nullptr); }

ImportedContent_t ContentToImport(const gpx10::Gpx_t& root) { return detail::ContentOfRoot(root, nullptr); }

namespace detail {

ImportedContent_t ContentOfRoot(const gpx11::gpxType& root, std::vector<std::vector<ImportedTrackPoint_t>>* bound)
{
    // A new source for each conversion starts again at the first list.
    ImportSegmentSource_t source(bound);
    return ContentOfRootWith(root, source);
}

ImportedContent_t ContentOfRoot(const gpx10::Gpx_t& root, std::vector<std::vector<ImportedTrackPoint_t>>* bound)
{
    ImportSegmentSource_t source(bound);
    return ContentOfRootWith(root, source);
}

} // namespace detail

// Gives half-open index ranges that cover all points once and in order, whatever the starts hold.
std::vector<std::pair<std::size_t, std::size_t>> SegmentRanges(const ImportedTrack_t& track)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t first = 0;
    for (const std::size_t start : track.segmentStarts) {
        // Skips starts that would make an empty or backward range or lie past the end. With five
        // points, the starts 0, 2, 2, 9 give 0 to 2 and 2 to 5.
        if (start <= first || start >= track.points.size()) continue;
        ranges.emplace_back(first, start);
        first = start;
    }
    // Closes the last segment. Without any starts this is the whole track; without points there is
    // no range at all.
    if (first < track.points.size()) ranges.emplace_back(first, track.points.size());
    return ranges;
}

ImportedContent_t ContentToImport(const Document_t& document)
{
    // Null tells the document that its records hold all the track points.
    ImportedContent_t content = document.Content(nullptr);
    AddValidationWarning(document, content);
    return content;
}

} // namespace gpx
