#ifndef GPX_POINTPARTS_H
#define GPX_POINTPARTS_H
// GPX_PointParts.h - the parts of one point (wpt, rtept, trkpt) that its record is made from:
// either a parsed element, or what the streaming reader collected from the parser's events
// (attribute texts, the texts of the simple children, DOM elements for the complex ones). Both
// give the record the same values.

#include "gpx/GPX_Children.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPX_Read.h"
#include "xml/XML_Optional.h"
#include "xml/XML_String.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace gpx::detail {

// The child names of a point record in schema order, which of them are complex (read from DOM
// elements), and whether children of other namespaces are kept (as DOM elements).
// The two attributes of every point.
enum PointAttribute_t : int { kLatitude = 0, kLongitude = 1 };

struct PointNames_t {
    const char16_t* const* names;
    std::size_t count;
    std::uint32_t complexMask;
    bool keepForeign;
};

class PointParts_t {
public:
    // From a parsed element; the element must outlive the parts.
    PointParts_t(const xercesc::DOMElement* element, const PointNames_t& names);
    // Empty, to be filled from events (Begin ... End).
    PointParts_t() = default;
    PointParts_t(const PointParts_t&) = delete;
    PointParts_t& operator=(const PointParts_t&) = delete;
    // Elements still held belong to the reader's document, which frees them with itself (a parse
    // that failed inside a point may already have).
    ~PointParts_t() = default;

    // Filling from events. Begin takes the point's local name and its lat and lon texts (null when
    // absent); the rest follow xml::ElementClaim_t.
    void Begin(const PointNames_t& names, const XMLCh* namespaceUri, const XMLCh* localName, const XMLCh* lat,
               const XMLCh* lon);
    bool StartInside(unsigned depth, const XMLCh* namespaceUri, const XMLCh* localName);
    void TextInside(unsigned depth, const XMLCh* text, XMLSize_t length);
    void Subtree(xercesc::DOMElement* element);
    // Releases the DOM elements collected (the record has copied what it needs), for reuse while
    // the document is parsed.
    void ReleaseElements() noexcept;

    // The value of the child at index (its first occurrence), as xml::Optional_t reads it.
    template <class T>
    xml::Optional_t<T> Optional(std::size_t index, xml::IStream_t& stream) const;
    // The same for a simple value, as a plain value (absent where the optional would be).
    template <class T>
    std::optional<typename T::Value_t> Value(std::size_t index, xml::IStream_t& stream) const;
    // Every child at index, in document order (complex children only).
    template <class T>
    std::vector<T> List(std::size_t index, xml::IStream_t& stream) const;
    // The required attribute lat or lon; a missing one throws gpx::InvalidGpxFile_t.
    template <class T>
    T Attribute(PointAttribute_t which, xml::IStream_t& stream) const;
    // One entry per child of another namespace, in document order (see ReadForeignElements).
    std::vector<xml::WildcardPtr_t> Foreign(xml::IStream_t& stream) const;

private:
    struct Slot_t {
        bool present = false;  // the first occurrence has started
        bool hasChild = false; // it holds text or a processing instruction
        bool broken = false;   // it holds an element: no text value
        std::u16string text;
        std::vector<xercesc::DOMElement*> elements;  // complex children
    };

    [[noreturn]] void ThrowMissing(int which) const;

    // The parsed element, when made from one.
    const xercesc::DOMElement* element_ = nullptr;
    std::optional<Children_t> children_;

    const PointNames_t* names_ = nullptr;
    const XMLCh* namespace_ = nullptr;
    std::u16string localName_;
    std::array<Slot_t, Children_t::kMaxNames> slots_;
    std::u16string attributes_[2];  // kept between points for their storage
    bool hasAttribute_[2] = {false, false};
    std::vector<xercesc::DOMElement*> foreign_;
    mutable std::wstring scratch_;  // a value's text, converted
    int current_ = -1;           // the slot of the direct child being read, -1 for none
    bool subtreeForeign_ = false;  // the subtree asked for is a foreign child
};

template <class T>
xml::Optional_t<T> PointParts_t::Optional(std::size_t index, xml::IStream_t& stream) const
{
    if (element_) return ReadOptional<T>(*children_, index, stream);
    const Slot_t& slot = slots_[index];
    if constexpr (std::is_base_of<xml::detail::SimpleValue_t, T>::value) {
        // As xml::Optional_t: a value that cannot be read is left out.
        if (!slot.present || slot.broken) return xml::Optional_t<T>();
        try {
            T value;
            if (slot.hasChild) value.SetFromText(xml::FromXml(slot.text.data(), slot.text.size()));
            return xml::Optional_t<T>(value);
        } catch (const glo::InvalidInput_t&) {
            return xml::Optional_t<T>();
        }
    } else {
        return xml::Optional_t<T>(slot.elements.empty() ? nullptr : slot.elements.front(), stream);
    }
}

template <class T>
std::optional<typename T::Value_t> PointParts_t::Value(std::size_t index, xml::IStream_t& stream) const
{
    static_assert(std::is_base_of<xml::detail::SimpleValue_t, T>::value, "a simple value");
    if (element_) {
        const xml::Optional_t<T> value = Optional<T>(index, stream);
        if (!value.IsSet()) return std::nullopt;
        return value.Get().Get();
    }
    const Slot_t& slot = slots_[index];
    if (!slot.present || slot.broken) return std::nullopt;
    try {
        T value;
        if (slot.hasChild) {
            xml::AssignFromXml(scratch_, slot.text.data(), slot.text.size());
            value.SetFromText(scratch_);
        }
        return value.Get();
    } catch (const glo::InvalidInput_t&) {
        return std::nullopt;
    }
}

template <class T>
std::vector<T> PointParts_t::List(std::size_t index, xml::IStream_t& stream) const
{
    if (element_) return ReadList<T>(*children_, index, stream);
    std::vector<T> values;
    values.reserve(slots_[index].elements.size());
    for (const xercesc::DOMElement* element : slots_[index].elements) values.emplace_back(element, stream);
    return values;
}

template <class T>
T PointParts_t::Attribute(PointAttribute_t which, xml::IStream_t& stream) const
{
    if (element_) return ReadAttribute<T>(element_, which == kLatitude ? u"lat" : u"lon", stream);
    if (!hasAttribute_[which]) ThrowMissing(which);
    const std::u16string& text = attributes_[which];
    T value;
    if (!text.empty()) {
        xml::AssignFromXml(scratch_, text.data(), text.size());
        value.SetFromText(scratch_);
    }
    return value;
}

} // namespace gpx::detail

#endif
