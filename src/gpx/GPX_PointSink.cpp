#include "gpx/GPX_PointSink.h"

#include "gpx/GPX_Children.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

namespace gpx::detail {

namespace {

const char16_t kSinkGpx10Namespace[] = u"http://www.topografix.com/GPX/1/0";
const char16_t kSinkGpx11Namespace[] = u"http://www.topografix.com/GPX/1/1";

bool Named(const xercesc::DOMNode* node, const char16_t* localName)
{
    const XMLCh* name = node->getLocalName();
    return name && xercesc::XMLString::equals(name, localName);
}

// The container a point of that name stands in: gpx, rte or trkseg.
const char16_t* ContainerOf(const xercesc::DOMElement* point)
{
    if (Named(point, u"trkpt")) return u"trkseg";
    if (Named(point, u"rtept")) return u"rte";
    if (Named(point, u"wpt")) return u"gpx";
    return nullptr;
}

} // namespace

bool PointSink_t::TakeElement(xercesc::DOMElement* element) noexcept
{
    try {
        const char16_t* container = ContainerOf(element);
        if (!container) return false;
        const xercesc::DOMNode* parent = element->getParentNode();
        if (!parent || parent->getNodeType() != xercesc::DOMNode::ELEMENT_NODE || !Named(parent, container))
            return false;
        const XMLCh* ns = element->getNamespaceURI();
        if (!InNamespace(parent, ns)) return false;
        const auto* parentElement = static_cast<const xercesc::DOMElement*>(parent);
        if (InNamespace(element, kSinkGpx11Namespace)) {
            points11_[parentElement].emplace_back(element, stream_);
        } else if (InNamespace(element, kSinkGpx10Namespace) && ns && *ns) {
            if (container[0] == u't')
                trackPoints10_[parentElement].emplace_back(element, stream_);
            else
                points10_[parentElement].emplace_back(element, stream_);
        } else {
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace gpx::detail
