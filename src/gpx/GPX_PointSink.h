#ifndef GPX_POINTSINK_H
#define GPX_POINTSINK_H
// GPX_PointSink.h - binds the points of a GPX file (wpt, rtept, trkpt) while the file is parsed,
// straight from the parser's events: a track of millions of points never exists as a DOM. The
// records of routes, segments and roots then take their points from here.

#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_Read.h"
#include "xml/XML_IStream.h"
#include "xml/XML_SaxReader.h"

#include <deque>
#include <exception>
#include <map>
#include <vector>

namespace gpx::detail {

class PointSink_t : public xml::ElementClaim_t {
public:
    // The stream the points' records are made through (their extension elements).
    explicit PointSink_t(xml::IStream_t& stream) : stream_(stream) {}

    // Claims a point of either GPX namespace whose parent is its standard container in the same
    // namespace.
    bool Claim(const xercesc::DOMElement* parent, const XMLCh* namespaceUri, const XMLCh* localName,
               const xercesc::Attributes& attributes) noexcept override;
    bool StartInside(unsigned depth, const XMLCh* namespaceUri, const XMLCh* localName) noexcept override
    {
        return parts_.StartInside(depth, namespaceUri, localName);
    }
    void TextInside(unsigned depth, const XMLCh* text, XMLSize_t length) noexcept override
    {
        parts_.TextInside(depth, text, length);
    }
    void Subtree(xercesc::DOMElement* element) noexcept override { parts_.Subtree(element); }
    // Binds the point. One that fails to bind fails its container when that is read (its first
    // failure is kept).
    void EndClaim() noexcept override;

    // The points bound for the parent element, in document order; handed over once.
    std::vector<gpx11::wptType> Take11(const xercesc::DOMElement* parent) { return TakeFrom(points11_, parent); }
    std::vector<gpx10::Wpt_t> Take10(const xercesc::DOMElement* parent) { return TakeFrom(points10_, parent); }
    std::vector<gpx10::TrackPoint_t> TakeTrack10(const xercesc::DOMElement* parent)
    {
        return TakeFrom(trackPoints10_, parent);
    }

private:
    enum class Kind_t { k11, k10, kTrack10 };

    // Points are collected in blocks (no copying as a list grows) and moved into one vector,
    // each block freed once moved.
    template <class T>
    using Table_t = std::map<const xercesc::DOMElement*, std::deque<T>>;

    template <class T>
    std::vector<T> TakeFrom(Table_t<T>& table, const xercesc::DOMElement* parent)
    {
        const auto failure = failures_.find(parent);
        if (failure != failures_.end()) std::rethrow_exception(failure->second);
        std::vector<T> points;
        const auto found = table.find(parent);
        if (found == table.end()) return points;
        std::deque<T>& collected = found->second;
        points.reserve(collected.size());
        while (!collected.empty()) {
            points.push_back(std::move(collected.front()));
            collected.pop_front();
        }
        table.erase(found);
        return points;
    }

    xml::IStream_t& stream_;
    PointParts_t parts_;
    Kind_t kind_ = Kind_t::k11;
    const xercesc::DOMElement* parent_ = nullptr;
    Table_t<gpx11::wptType> points11_;
    Table_t<gpx10::Wpt_t> points10_;
    Table_t<gpx10::TrackPoint_t> trackPoints10_;
    std::map<const xercesc::DOMElement*, std::exception_ptr> failures_;
};

// A point list: the points the stream's claim bound for the parent, then those in the DOM.
template <class T, class Take_t>
std::vector<T> ReadPoints(const Children_t& children, std::size_t index, const xercesc::DOMElement* parent,
                          xml::IStream_t& stream, Take_t take)
{
    std::vector<T> points;
    if (auto* sink = dynamic_cast<PointSink_t*>(stream.GetElementClaim())) points = (sink->*take)(parent);
    std::vector<T> rest = ReadList<T>(children, index, stream);
    if (points.empty()) return rest;
    for (T& point : rest) points.push_back(std::move(point));
    return points;
}

} // namespace gpx::detail

#endif
