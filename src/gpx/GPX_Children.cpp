/*
 * Finds the children and attributes of a GPX element by namespace and local name, so prefixes in
 * the file do not matter. Children_t walks the children once, keeping the first match and a count
 * for each name, and All walks again from that first match when a full list is needed. The Require
 * functions turn a missing part into an exception, and the wildcard functions handle children from
 * other namespaces. The DOM tree must outlive a Children_t, which keeps bare pointers into it.
 */
#include "gpx/GPX_Children.h"

#include "gpx/GPX_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_String.h"

#include <xercesc/util/XMLString.hpp>

namespace gpx::detail {

namespace {

bool SameText(const XMLCh* a, const XMLCh* b)
{
    // Null and empty both mean "no namespace", so they compare equal to each other and unequal to
    // any other text.
    if (!a || !*a) return !b || !*b;
    return b && xercesc::XMLString::equals(a, b);
}

std::string NodeName(const xercesc::DOMElement* element)
{
    const XMLCh* name = element->getLocalName();
    // The DOM gives a null local name for nodes created without namespace support, so the full
    // node name stands in for it.
    return xml::ToNarrow(name ? name : element->getNodeName());
}

} // namespace

bool InNamespace(const xercesc::DOMNode* node, const XMLCh* namespaceUri)
{
    return SameText(node->getNamespaceURI(), namespaceUri);
}

Children_t::Children_t(const xercesc::DOMElement* parent, const char16_t* const* names, std::size_t count)
    : parent_(parent), names_(names)
{
    // Checked before the walk because the slot arrays have a fixed size of kMaxNames.
    glo::Assert(parent != nullptr && count <= kMaxNames, __FILE__, __LINE__);
    const XMLCh* ns = parent->getNamespaceURI();
    for (const xercesc::DOMElement* child = parent->getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        const XMLCh* local = child->getLocalName();
        if (!local || !InNamespace(child, ns)) continue;
        for (std::size_t i = 0; i < count; ++i) {
            // Comparing first characters rejects most names cheaply. For a child "time", the entry
            // "type" passes this test and is then turned down by the full comparison.
            if (names[i][0] != local[0] || !xercesc::XMLString::equals(names[i], local)) continue;
            // With three rtept children the count ends at 3 and the pointer stays on the first.
            if (found_[i]++ == 0) first_[i] = child;
            break;
        }
    }
}

std::vector<const xercesc::DOMElement*> Children_t::All(std::size_t index) const
{
    std::vector<const xercesc::DOMElement*> all;
    if (found_[index] == 0) return all;
    all.reserve(found_[index]);
    const XMLCh* ns = parent_->getNamespaceURI();
    // Other elements may lie between the matches, so every sibling is tested again. Starting at
    // the first match skips those before it, and the stored count sizes the vector in advance.
    for (const xercesc::DOMElement* child = first_[index]; child; child = child->getNextElementSibling()) {
        const XMLCh* local = child->getLocalName();
        if (local && InNamespace(child, ns) && xercesc::XMLString::equals(names_[index], local)) all.push_back(child);
    }
    return all;
}

const xercesc::DOMAttr* FindAttribute(const xercesc::DOMElement* element, const char16_t* localName)
{
    glo::Assert(element != nullptr, __FILE__, __LINE__);
    // A null namespace matches only attributes without one: asking for "type" does not find
    // "xsi:type".
    return element->getAttributeNodeNS(nullptr, localName);
}

const xercesc::DOMAttr* RequireAttribute(const xercesc::DOMElement* element, const char16_t* localName)
{
    const xercesc::DOMAttr* attribute = FindAttribute(element, localName);
    if (!attribute)
        throw InvalidGpxFile_t(__FILE__, __LINE__,
                               "The element '" + NodeName(element) + "' has no attribute '" +
                                   xml::ToNarrow(localName) + "'.");
    return attribute;
}

// The index alone decides which child is returned. parent and localName serve the error text, so
// they must belong to the same slot.
const xercesc::DOMElement* RequireChild(const Children_t& children, std::size_t index,
                                        const xercesc::DOMElement* parent, const char16_t* localName)
{
    const xercesc::DOMElement* child = children.First(index);
    if (!child)
        throw InvalidGpxFile_t(__FILE__, __LINE__,
                               "The element '" + NodeName(parent) + "' has no element '" +
                                   xml::ToNarrow(localName) + "'.");
    return child;
}

std::vector<xml::WildcardPtr_t> ReadForeignElements(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    std::vector<xml::WildcardPtr_t> entries;
    const XMLCh* ns = element->getNamespaceURI();
    for (const xercesc::DOMElement* child = element->getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        // The reverse of the test in Children_t: children in the element's own namespace are left
        // to the named slots.
        if (InNamespace(child, ns)) continue;
        xml::WildcardPtr_t entry = stream.CreateRoot(const_cast<xercesc::DOMElement*>(child));
        // Null results are dropped, which lets WriteWildcards dereference the entries of this list
        // without a test.
        if (entry) entries.push_back(entry);
    }
    return entries;
}

void WriteWildcards(const std::vector<xml::WildcardPtr_t>& wildcards, const xml::DomElement_t& element)
{
    for (const xml::WildcardPtr_t& wildcard : wildcards) wildcard->WriteAsChild(element);
}

} // namespace gpx::detail
