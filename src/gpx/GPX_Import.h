#ifndef GPX_IMPORT_H
#define GPX_IMPORT_H
// GPX_Import.h - what an import takes from a GPX 1.0 or 1.1 document, as plain values in the
// form the user data keeps them: everything the import needs that does not depend on the
// database. Adding these to a database (names made unique, waypoints merged, routes and tracks
// keyed) is the import's own part.

#include "gpx/GPX_Symbols.h"
#include "gpx/GPX_Time.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gpx10 {
class Gpx_t;
}
namespace gpx11 {
class gpxType;
}

namespace gpx {

class Document_t;

// A waypoint or route point.
struct ImportedWaypoint_t {
    std::optional<std::wstring> name;  // absent: the import generates one; present may be empty
    double lat = 0;                    // degrees, as in the file
    double lon = 0;
    std::optional<double> ele;         // metres
    std::wstring comment;              // "cmt", else "desc"
    SymbolCode_t symbol = kDefaultSymbol;
    std::optional<Moment_t> time;      // as in the file (the user data keeps whole seconds)
    std::wstring link;                 // the first link's address ("url" in GPX 1.0), kept as text
    std::optional<double> proximity;   // metres; this and the rest from the waypoint extension
    std::optional<double> temperature; // degrees Celsius
    std::optional<double> depth;       // metres
    int displayMode = 1;               // 0 symbol only, 1 symbol and name, 2 symbol and description
    std::vector<std::wstring> categories;  // category names as in the file
};

struct ImportedTrackPoint_t {
    double lat = 0;
    double lon = 0;
    std::optional<double> ele;
    std::optional<Moment_t> time;
    std::optional<double> depth;
    std::optional<double> temperature;
};

struct ImportedRoute_t {
    std::optional<std::wstring> name;
    bool autoNamed = false;  // no name, or named by the program that wrote it (route extension)
    std::wstring link;
    std::vector<ImportedWaypoint_t> points;
};

struct ImportedTrack_t {
    std::optional<std::wstring> name;
    std::wstring link;
    std::vector<ImportedTrackPoint_t> points;  // every segment's points in file order
    // Where each segment after the first begins (indices into points, ascending, each above 0
    // and below the count): a segment's last point is not joined to the next one's first.
    // Segments without points are left out.
    std::vector<std::size_t> segmentStarts;
};

struct ImportedContent_t {
    std::vector<ImportedWaypoint_t> waypoints;
    std::vector<ImportedRoute_t> routes;  // routes without points are left out
    std::vector<ImportedTrack_t> tracks;  // so are tracks without points
    // What reading the file could not take as the file has it, one text each (a file that
    // breaks its schema, for one).
    std::vector<std::string> warnings;
};

// The points of each segment of the track: [first, last) index pairs into its points.
std::vector<std::pair<std::size_t, std::size_t>> SegmentRanges(const ImportedTrack_t& track);

ImportedContent_t ContentToImport(const gpx11::gpxType& root);
ImportedContent_t ContentToImport(const gpx10::Gpx_t& root);
ImportedContent_t ContentToImport(const Document_t& document);

namespace detail {
// What an import takes from a root; bound as gpx::Document_t::Content has it (null: none).
ImportedContent_t ContentOfRoot(const gpx11::gpxType& root, std::vector<std::vector<ImportedTrackPoint_t>>* bound);
ImportedContent_t ContentOfRoot(const gpx10::Gpx_t& root, std::vector<std::vector<ImportedTrackPoint_t>>* bound);
// The same for a document whose track points were bound straight into the import's form: one
// list per segment record, in the order of the root's tracks and their segments, each before the
// points the segment record holds itself.
ImportedContent_t ContentToImport(const Document_t& document,
                                  std::vector<std::vector<ImportedTrackPoint_t>> segmentPoints);
} // namespace detail

} // namespace gpx

#endif
