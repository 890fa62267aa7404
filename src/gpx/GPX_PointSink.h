#ifndef GPX_POINTSINK_H
#define GPX_POINTSINK_H
// GPX_PointSink.h - binds the points of a GPX file (wpt, rtept, trkpt) while the file is parsed,
// straight from the parser's events: a track of millions of points never exists as a DOM. The
// records of routes, segments and roots then take their points from here. For an import, track
// points can go straight into the import's form instead of records.

#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPX_Import.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_Read.h"
#include "xml/XML_IStream.h"
#include "xml/XML_SaxReader.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

namespace gpx::detail {

// A list that grows in blocks, so that its values are never copied or moved as it grows. Blocks
// double in size up to one large enough to be given back to the system when freed.
template <class T>
class Blocks_t {
public:
    template <class... Args_t>
    void Emplace(Args_t&&... args)
    {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            const std::size_t capacity = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity(), kLastBlock);
            blocks_.emplace_back();
            blocks_.back().reserve(capacity);
        }
        blocks_.back().emplace_back(std::forward<Args_t>(args)...);
        ++size_;
    }
    // Moves every value into one vector, freeing each block once it is moved.
    std::vector<T> TakeAll()
    {
        std::vector<T> all;
        all.reserve(size_);
        for (std::vector<T>& block : blocks_) {
            for (T& value : block) all.push_back(std::move(value));
            std::vector<T>().swap(block);
        }
        blocks_.clear();
        size_ = 0;
        return all;
    }

private:
    static constexpr std::size_t kFirstBlock = 64;
    static constexpr std::size_t kLastBlock = (std::size_t(64) << 20) / sizeof(T);
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

struct PointTable_t;

// The import form of a track point, from its parts of the version the table belongs to; reads
// all that the record would, so that it fails where the record would.
ImportedTrackPoint_t ImportedTrackPointFromParts(const PointParts_t& parts, xml::IStream_t& stream,
                                                 const PointTable_t& table);

class PointSink_t : public xml::ElementClaim_t {
public:
    // The stream the points' records are made through (their extension elements).
    explicit PointSink_t(xml::IStream_t& stream) : stream_(stream) {}

    // From now on track points go into the import's form (TakeImportedSegments), and the
    // records of their segments get none of them.
    void BindTrackPointsForImport() noexcept { forImport_ = true; }

    // Claims a point of either GPX namespace whose parent is its standard container in the same
    // namespace.
    bool Claim(const xercesc::DOMElement* parent, const XMLCh* namespaceUri, const XMLCh* localName,
               const xercesc::Attributes& attributes) noexcept override;
    bool StartInside(unsigned depth, const XMLCh* namespaceUri, const XMLCh* localName) noexcept override
    {
        return parts_.StartInside(depth, namespaceUri, localName);
    }
    // A point whose parts cannot be kept (out of memory) fails as a point that does not bind.
    void TextInside(unsigned depth, const XMLCh* text, XMLSize_t length) noexcept override
    {
        try {
            parts_.TextInside(depth, text, length);
        } catch (...) {
            lost_ = std::current_exception();
        }
    }
    void Subtree(xercesc::DOMElement* element) noexcept override
    {
        try {
            parts_.Subtree(element);
        } catch (...) {
            element->release();
            lost_ = std::current_exception();
        }
    }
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

    // For an import: the track points of each segment record made so far, in the order the
    // records were made (the order of the root's tracks and their segments).
    std::vector<std::vector<ImportedTrackPoint_t>> TakeImportedSegments() { return std::move(segments_); }

private:
    enum class Kind_t { k11, k10, kTrack10 };

    template <class T>
    using Table_t = std::map<const xercesc::DOMElement*, Blocks_t<T>>;

    template <class T>
    std::vector<T> TakeFrom(Table_t<T>& table, const xercesc::DOMElement* parent)
    {
        const auto failure = failures_.find(parent);
        if (failure != failures_.end()) std::rethrow_exception(failure->second);
        if (forImport_ && IsSegment(parent)) {
            const auto imported = importTracks_.find(parent);
            if (imported == importTracks_.end()) {
                segments_.emplace_back();
            } else {
                segments_.push_back(std::move(imported->second));
                importTracks_.erase(imported);
                importTrack_ = nullptr;
            }
        }
        const auto found = table.find(parent);
        if (found == table.end()) return std::vector<T>();
        std::vector<T> points = found->second.TakeAll();
        table.erase(found);
        return points;
    }
    static bool IsSegment(const xercesc::DOMElement* parent);

    xml::IStream_t& stream_;
    PointParts_t parts_;
    Kind_t kind_ = Kind_t::k11;
    bool inSegment_ = false;
    bool forImport_ = false;
    const xercesc::DOMElement* parent_ = nullptr;
    std::exception_ptr lost_;  // why the current point's parts are incomplete
    Table_t<gpx11::wptType> points11_;
    Table_t<gpx10::Wpt_t> points10_;
    Table_t<gpx10::TrackPoint_t> trackPoints10_;
    // Plain values: a growing vector moves them as bytes.
    std::map<const xercesc::DOMElement*, std::vector<ImportedTrackPoint_t>> importTracks_;
    std::vector<ImportedTrackPoint_t>* importTrack_ = nullptr;  // the list of parent_, once looked up
    std::vector<std::vector<ImportedTrackPoint_t>> segments_;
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
