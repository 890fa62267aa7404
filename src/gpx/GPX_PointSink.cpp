/*
 * Takes points out of the parser's event stream and turns each into a record or a plain import
 * value as soon as it ends. Claim decides by container, namespace and name whether a point is
 * wanted, and notes its kind and parent. EndClaim then builds the result from the collected parts
 * and files it under that parent element, which keeps the points of different segments and routes
 * apart. Neither lets an exception out; a failure while building is stored under the parent
 * instead.
 */
#include "gpx/GPX_PointSink.h"

#include "gpx/GPX_Children.h"
#include "gpx/GPX_PointTables.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

#include <utility>

namespace gpx::detail {

namespace {

const char16_t kSinkGpx10Namespace[] = u"http://www.topografix.com/GPX/1/0";
const char16_t kSinkGpx11Namespace[] = u"http://www.topografix.com/GPX/1/1";

bool SinkNamed(const XMLCh* name, const char16_t* localName)
{
    return name && xercesc::XMLString::equals(name, localName);
}

// The container a point of that name stands in: gpx, rte or trkseg.
const char16_t* SinkContainerOf(const XMLCh* localName)
{
    if (SinkNamed(localName, u"trkpt")) return u"trkseg";
    if (SinkNamed(localName, u"rtept")) return u"rte";
    if (SinkNamed(localName, u"wpt")) return u"gpx";
    return nullptr;
}

// The value of the attribute of that local name without namespace, or null.
const XMLCh* SinkAttribute(const xercesc::Attributes& attributes, const char16_t* localName)
{
    // Attributes with a namespace are skipped, so a prefixed "lat" from an extension is not taken
    // for the point's own.
    const XMLSize_t count = attributes.getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLCh* uri = attributes.getURI(i);
        if ((!uri || !*uri) && SinkNamed(attributes.getLocalName(i), localName)) return attributes.getValue(i);
    }
    return nullptr;
}

} // namespace

bool PointSink_t::Claim(const xercesc::DOMElement* parent, const XMLCh* namespaceUri, const XMLCh* localName,
                        const xercesc::Attributes& attributes) noexcept
{
    const char16_t* container = SinkContainerOf(localName);
    // A point in the wrong place is not claimed: a "trkpt" directly under "gpx", for example,
    // fails here because its container has to be "trkseg".
    if (!container || !parent || !SinkNamed(parent->getLocalName(), container)) return false;
    if (!InNamespace(parent, namespaceUri)) return false;
    const PointNames_t* names = nullptr;
    if (xercesc::XMLString::equals(namespaceUri, kSinkGpx11Namespace)) {
        kind_ = Kind_t::k11;
        names = &PointTable11().names;
    } else if (xercesc::XMLString::equals(namespaceUri, kSinkGpx10Namespace)) {
        // Of the three container names only "trkseg" begins with "t", so the first letter is
        // enough to tell track points from the others.
        kind_ = container[0] == u't' ? Kind_t::kTrack10 : Kind_t::k10;
        names = &PointTable10().names;
    } else {
        return false;
    }
    try {
        parts_.Begin(*names, namespaceUri, localName, SinkAttribute(attributes, u"lat"),
                     SinkAttribute(attributes, u"lon"));
    } catch (...) {
        return false;
    }
    // importTrack_ caches the list for the current parent, sparing a lookup per point; a new
    // parent must drop it, or points would land in the previous segment's list.
    if (parent != parent_) importTrack_ = nullptr;
    parent_ = parent;
    inSegment_ = container[0] == u't';
    lost_ = nullptr;
    return true;
}

bool PointSink_t::IsSegment(const xercesc::DOMElement* parent)
{
    return parent && SinkNamed(parent->getLocalName(), u"trkseg");
}

void PointSink_t::EndClaim() noexcept
{
    try {
        // A failure noted during the point is thrown here to reach the handler below, which files
        // it like a failure of the record itself. The exchange clears it first, so it is not
        // reported twice.
        if (lost_) std::rethrow_exception(std::exchange(lost_, nullptr));
        // Track points for an import skip the full record and go straight into the import's plain
        // form.
        if (forImport_ && inSegment_) {
            ImportedTrackPoint_t point = ImportedTrackPointFromParts(
                parts_, stream_, kind_ == Kind_t::k11 ? PointTable11() : PointTable10());
            if (!importTrack_) importTrack_ = &importTracks_[parent_];
            importTrack_->push_back(point);
            parts_.ReleaseElements();
            return;
        }
        switch (kind_) {
        case Kind_t::k11: points11_[parent_].Emplace(parts_, stream_); break;
        case Kind_t::k10: points10_[parent_].Emplace(parts_, stream_); break;
        case Kind_t::kTrack10: trackPoints10_[parent_].Emplace(parts_, stream_); break;
        }
    } catch (...) {
        try {
            failures_.emplace(parent_, std::current_exception());
        } catch (...) {
        }
    }
    // Reached after success and after failure alike, so a point that could not be built gives up
    // its DOM elements too.
    parts_.ReleaseElements();
}

} // namespace gpx::detail
