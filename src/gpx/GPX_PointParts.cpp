/*
 * Collects one point from parser events into slots, one per known child name, and hands the parts
 * on for building a record. Begin resets the state, StartInside picks the slot for each direct
 * child, and TextInside or Subtree then fills it. The slot index current_ links these calls, so
 * they have to arrive in document order. ReleaseElements comes last, once the record has been
 * built from the collected DOM elements. When the object was made from a parsed element, Foreign
 * reads that element instead of the slots.
 */
#include "gpx/GPX_PointParts.h"

#include "xml/XML_IStream.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

namespace gpx::detail {

namespace {

bool PointPartsSameNamespace(const XMLCh* a, const XMLCh* b)
{
    // A null and an empty namespace both mean none, so they compare equal.
    if (!a || !*a) return !b || !*b;
    return b && xercesc::XMLString::equals(a, b);
}

} // namespace

PointParts_t::PointParts_t(const xercesc::DOMElement* element, const PointNames_t& names)
    : element_(element), children_(std::in_place, element, names.names, names.count), names_(&names)
{
}

void PointParts_t::Begin(const PointNames_t& names, const XMLCh* namespaceUri, const XMLCh* localName,
                         const XMLCh* lat, const XMLCh* lon)
{
    // Released at the end of the last point; left over only from a parse that stopped inside one.
    for (Slot_t& slot : slots_) slot.elements.clear();
    foreign_.clear();
    names_ = &names;
    // Only the pointer is kept, unlike the local name, so the namespace string has to stay valid
    // until the point has ended.
    namespace_ = namespaceUri;
    localName_.assign(localName);
    for (std::size_t i = 0; i < names.count; ++i) {
        Slot_t& slot = slots_[i];
        slot.present = slot.hasChild = slot.broken = false;
        slot.text.clear();
    }
    const XMLCh* texts[2] = {lat, lon};
    for (int i = 0; i < 2; ++i) {
        hasAttribute_[i] = texts[i] != nullptr;
        if (texts[i])
            attributes_[i].assign(texts[i]);
        else
            attributes_[i].clear();
    }
    current_ = -1;
}

bool PointParts_t::StartInside(unsigned depth, const XMLCh* namespaceUri, const XMLCh* localName)
{
    if (depth > 1) {
        // An element inside a simple child: that child has no text value.
        if (current_ >= 0) slots_[current_].broken = true;
        // current_ stays as it is, so later text directly in the same child still goes to its
        // slot, but the broken mark makes that child read as absent.
        return false;
    }
    current_ = -1;
    // Returning true asks for the subtree as a DOM element, which later arrives in Subtree; false
    // leaves the child out of the collected elements.
    if (!PointPartsSameNamespace(namespaceUri, namespace_)) {
        subtreeForeign_ = true;
        return names_->keepForeign;
    }
    for (std::size_t i = 0; i < names_->count; ++i) {
        const char16_t* name = names_->names[i];
        if (name[0] != localName[0] || !xercesc::XMLString::equals(name, localName)) continue;
        // Bit i of the mask belongs to names[i]. Complex children may repeat, and each one is
        // added to the slot's list.
        if (names_->complexMask & (std::uint32_t(1) << i)) {
            subtreeForeign_ = false;
            current_ = static_cast<int>(i);
            return true;
        }
        // Only the first occurrence of a simple child counts.
        if (slots_[i].present) return false;
        slots_[i].present = true;
        current_ = static_cast<int>(i);
        return false;
    }
    return false;
}

void PointParts_t::TextInside(unsigned depth, const XMLCh* text, XMLSize_t length)
{
    // Text between the children arrives with no current slot, and text deeper down is not part of
    // a simple value; both are ignored.
    if (depth != 1 || current_ < 0) return;
    Slot_t& slot = slots_[current_];
    // Set even without text, since a child that holds something is parsed as a value while an
    // empty one yields the type's default value.
    slot.hasChild = true;
    if (text) slot.text.append(text, length);
}

void PointParts_t::Subtree(xercesc::DOMElement* element)
{
    if (subtreeForeign_ || current_ < 0)
        foreign_.push_back(element);
    else
        slots_[current_].elements.push_back(element);
    current_ = -1;
}

void PointParts_t::ReleaseElements() noexcept
{
    // Elements of a parsed document are not owned here, so there is nothing to release.
    if (element_) return;
    const auto release = [](std::vector<xercesc::DOMElement*>& elements) {
        for (xercesc::DOMElement* element : elements) {
            try {
                // A failing release is swallowed so that the remaining elements still get their
                // turn and the function can stay noexcept.
                element->release();
            } catch (...) {
            }
        }
        elements.clear();
    };
    for (Slot_t& slot : slots_) release(slot.elements);
    release(foreign_);
}

std::vector<xml::WildcardPtr_t> PointParts_t::Foreign(xml::IStream_t& stream) const
{
    if (element_) return ReadForeignElements(element_, stream);
    std::vector<xml::WildcardPtr_t> entries;
    for (xercesc::DOMElement* element : foreign_) {
        xml::WildcardPtr_t entry = stream.CreateRoot(element);
        if (entry) entries.push_back(entry);
    }
    return entries;
}

void PointParts_t::ThrowMissing(int which) const
{
    throw InvalidGpxFile_t(__FILE__, __LINE__,
                           "The element '" + xml::ToNarrow(localName_.c_str()) + "' has no attribute '" +
                               (which == 0 ? "lat" : "lon") + "'.");
}

} // namespace gpx::detail
