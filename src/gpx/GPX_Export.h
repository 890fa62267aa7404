#ifndef GPX_EXPORT_H
#define GPX_EXPORT_H
// GPX_Export.h - GPX 1.1 and 1.0 roots made from plain values (the counterpart of
// gpx::ContentToImport), so that a file written from the user data reads back into the same
// waypoints, routes and tracks. The export of the database fills the content and calls these.

#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPX_Import.h"

#include <cstddef>
#include <string>

namespace xml {
class OStream_t;
}

namespace gpx {

// Waypoints with their extension (display mode always; proximity, temperature, depth and
// categories when present), routes with their route extension, tracks as one segment each with a
// track point extension where a point has a depth or a temperature; metadata with the maker's
// link, the time given and the bounds of all points; the published schema location. A content
// without any point, or a position outside the GPX 1.1 ranges, throws glo::OutOfRange_t, a
// symbol without a name too (gpx::SymbolToName), and a display mode outside 0 to 2 fails an
// assertion: nothing is made then. A track's segments are written as its segments.
gpx11::gpxType MakeGpx11Root(const ImportedContent_t& content, const std::wstring& creator, glo::Time_t time);

// Writes what MakeGpx11Root makes, byte for byte as its whole document, but piece by piece: each
// point is made and written as it comes (batchSize at a time), so neither the records nor a tree
// of the whole file exist. A position out of range throws glo::OutOfRange_t before anything is
// written (the bounds of all points come first); a display mode outside 0 to 2 fails an assertion
// part-way. The stream is not completed then: a file stream leaves the file as it was.
void WriteGpx11(xml::OStream_t& stream, const ImportedContent_t& content, const std::wstring& creator,
                glo::Time_t time, size_t batchSize = 512);

// The same as GPX 1.0: no extensions, links as "url", no schema location; the GPX 1.0 ranges.
gpx10::Gpx_t MakeGpx10Root(const ImportedContent_t& content, const std::wstring& creator, glo::Time_t time);

} // namespace gpx

#endif
