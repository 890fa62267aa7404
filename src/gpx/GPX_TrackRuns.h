#ifndef GPX_TRACKRUNS_H
#define GPX_TRACKRUNS_H
// GPX_TrackRuns.h - the fast road of a track log into an import. Nearly every point of a real
// track log is a plain trkpt: a latitude and a longitude, an elevation and a time. Validating and
// binding those through the parser costs most of an import (the parser keeps every child of a
// segment until the segment ends), so a filter over the file's bytes checks the run of such points
// that opens each track segment against the schema itself, binds them straight into the import's
// form and leaves them (with the white space between them) out of what the parser reads. The parser still reads and validates all the
// rest, and the segments keep their places.
//
// The filter only takes what it can check completely (UTF-8 files of XML 1.0, points with lat and
// lon and at most ele and time, values in their plainest forms, positions in range); anything else
// goes to the parser as it stands. A file the parser then finds at fault is read again without the
// filter, so that every message names the file's own lines and columns.

#include "gpx/GPX_Import.h"

#include <xercesc/sax/InputSource.hpp>

#include <cstddef>
#include <vector>

namespace gpx::detail {

// What the filter took out of a file: for each track segment in document order (each trkseg of a
// trk of the root "gpx", all in one GPX namespace), the points of the run that opens it.
struct TrackRuns_t {
    std::vector<std::vector<ImportedTrackPoint_t>> segments;
    std::size_t points = 0;  // taken out in all
};

// The bytes of the inner source with the runs taken out into runs (which must outlive the streams
// made).
class TrackRunInputSource_t : public xercesc::InputSource {
public:
    TrackRunInputSource_t(const xercesc::InputSource& inner, TrackRuns_t& runs);
    xercesc::BinInputStream* makeStream() const override;

private:
    const xercesc::InputSource& inner_;
    TrackRuns_t& runs_;
};

// Adds the runs' points in front of the points the parser bound for each segment (see
// PointSink_t::TakeImportedSegments). False when the runs name more segments than the document's
// records have: the file must then be read without the filter.
bool MergeTrackRuns(TrackRuns_t& runs, std::vector<std::vector<ImportedTrackPoint_t>>& segments);

} // namespace gpx::detail

#endif
