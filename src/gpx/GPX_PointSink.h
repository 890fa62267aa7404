#ifndef GPX_POINTSINK_H
#define GPX_POINTSINK_H
// GPX_PointSink.h - binds the points of a GPX file (wpt, rtept, trkpt) while the file is parsed,
// each as soon as the parser has completed it, and drops its DOM nodes: a track of millions of
// points never exists as a whole DOM. The records of routes, segments and roots then take their
// points from here.

#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPX_Read.h"
#include "xml/XML_IStream.h"
#include "xml/XML_LSParser.h"

#include <map>
#include <vector>

namespace gpx::detail {

class PointSink_t : public xml::ElementSink_t {
public:
    // The stream the points' extension elements are made through.
    explicit PointSink_t(xml::IStream_t& stream) : stream_(stream) {}
    // Takes a point of either GPX namespace whose parent is its standard container. A point that
    // fails to bind is left in the document, whose reading then reports the failure.
    bool TakeElement(xercesc::DOMElement* element) noexcept override;

    // The points bound for the parent element, in document order; handed over once.
    std::vector<gpx11::wptType> Take11(const xercesc::DOMElement* parent) { return TakeFrom(points11_, parent); }
    std::vector<gpx10::Wpt_t> Take10(const xercesc::DOMElement* parent) { return TakeFrom(points10_, parent); }
    std::vector<gpx10::TrackPoint_t> TakeTrack10(const xercesc::DOMElement* parent)
    {
        return TakeFrom(trackPoints10_, parent);
    }

private:
    template <class T>
    static std::vector<T> TakeFrom(std::map<const xercesc::DOMElement*, std::vector<T>>& table,
                                   const xercesc::DOMElement* parent)
    {
        std::vector<T> points;
        const auto found = table.find(parent);
        if (found == table.end()) return points;
        points = std::move(found->second);
        table.erase(found);
        return points;
    }

    xml::IStream_t& stream_;
    std::map<const xercesc::DOMElement*, std::vector<gpx11::wptType>> points11_;
    std::map<const xercesc::DOMElement*, std::vector<gpx10::Wpt_t>> points10_;
    std::map<const xercesc::DOMElement*, std::vector<gpx10::TrackPoint_t>> trackPoints10_;
};

// A point list: the points the stream's sink bound for the parent, then those still in the DOM.
template <class T, class Take_t>
std::vector<T> ReadPoints(const Children_t& children, std::size_t index, const xercesc::DOMElement* parent,
                          xml::IStream_t& stream, Take_t take)
{
    std::vector<T> points;
    if (auto* sink = dynamic_cast<PointSink_t*>(stream.GetElementSink())) points = (sink->*take)(parent);
    std::vector<T> rest = ReadList<T>(children, index, stream);
    if (points.empty()) return rest;
    for (T& point : rest) points.push_back(std::move(point));
    return points;
}

} // namespace gpx::detail

#endif
