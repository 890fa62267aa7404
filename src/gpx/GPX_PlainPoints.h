#ifndef GPX_PLAINPOINTS_H
#define GPX_PLAINPOINTS_H
// GPX_PlainPoints.h - track points that hold only a position, an elevation and a time (nearly
// every point of a track log), formatted straight into text as the printer writes them: a million
// points cost the printer seconds, this a small part of it. Used by the piece writers of both
// versions (the element and its children are the same in both).

#include "gpx/GPX_Time.h"
#include "xml/XML_PieceWriter.h"

#include <optional>
#include <string>

namespace gpx::detail {

class PlainTrackPoints_t {
public:
    explicit PlainTrackPoints_t(xml::PieceWriter_t& writer) : writer_(writer) {}

    // A "trkpt" as a child of the writer's innermost open element; the values are written as
    // they are (the caller checked their ranges).
    void Add(double lat, double lon, const std::optional<double>& ele, const std::optional<Moment_t>& time);
    // Writes what was gathered: before anything else is written to the writer.
    void Flush();

private:
    void Time(const Moment_t& moment);

    xml::PieceWriter_t& writer_;
    std::string text_;
    std::string indent_;
};

} // namespace gpx::detail

#endif
