#ifndef GPX_CHILDREN_H
#define GPX_CHILDREN_H
// GPX_Children.h - finding the parts of a GPX element: child elements by namespace URI and local
// name (whatever prefix the file gives them), attributes by local name without namespace.

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "xml/XML_Wildcards.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpx::detail {

// The child elements of one element that lie in the element's own namespace, sorted in a single
// walk into the slots of a list of local names. Children of other namespaces, and names the list
// does not hold, are passed over.
class Children_t {
public:
    static constexpr std::size_t kMaxNames = 24;

    // names: `count` local names (at most kMaxNames), which must outlive the object.
    Children_t(const xercesc::DOMElement* parent, const char16_t* const* names, std::size_t count);
    template <std::size_t N>
    Children_t(const xercesc::DOMElement* parent, const char16_t* const (&names)[N]) : Children_t(parent, names, N)
    {
        static_assert(N <= kMaxNames, "too many child names");
    }

    // The first child of the name at index, or null.
    const xercesc::DOMElement* First(std::size_t index) const { return first_[index]; }
    // Every child of that name, in document order.
    std::vector<const xercesc::DOMElement*> All(std::size_t index) const;

private:
    const xercesc::DOMElement* parent_;
    const char16_t* const* names_;
    const xercesc::DOMElement* first_[kMaxNames] = {};
    std::uint32_t found_[kMaxNames] = {};
};

// The attribute of that local name that has no namespace, or null.
const xercesc::DOMAttr* FindAttribute(const xercesc::DOMElement* element, const char16_t* localName);
// The same; a missing attribute throws gpx::InvalidGpxFile_t naming the element and the attribute.
const xercesc::DOMAttr* RequireAttribute(const xercesc::DOMElement* element, const char16_t* localName);
// The child of the element's own namespace and that local name; a missing one throws as above.
const xercesc::DOMElement* RequireChild(const Children_t& children, std::size_t index,
                                        const xercesc::DOMElement* parent, const char16_t* localName);

// One entry per child element of another namespace than the element's own, in document order:
// the record of a registered extension schema, or an unknown entry.
std::vector<xml::WildcardPtr_t> ReadForeignElements(const xercesc::DOMElement* element, xml::IStream_t& stream);
// Each entry written as a child of the element, in order.
void WriteWildcards(const std::vector<xml::WildcardPtr_t>& wildcards, const xml::DomElement_t& element);

// True when the element lies in the namespace (an empty or null namespace is "none").
bool InNamespace(const xercesc::DOMNode* node, const XMLCh* namespaceUri);

} // namespace gpx::detail

#endif
