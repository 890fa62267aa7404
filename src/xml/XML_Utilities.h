#ifndef XML_UTILITIES_H
#define XML_UTILITIES_H
// XML_Utilities.h - DOM lookup by the parent's prefix, and new documents.

#include "xml/XML_String.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

namespace xml {

// "prefix:localName", or the local name alone when there is no prefix.
std::wstring QualifiedName(const OptString_t& prefix, const std::wstring& localName);

// The first attribute whose node name equals name exactly, or null. Asserts that the element exists.
xercesc::DOMAttr* FindAttribute(const xercesc::DOMElement* element, const std::wstring& name);

// Children are matched by qualified name with the parent's own prefix, not by namespace: under
// "p:parent" only "p:localName" is found, under an unprefixed parent only "localName".
// Asserts that the parent exists.
xercesc::DOMElement* FindChildElement(const xercesc::DOMElement* parent, const std::wstring& localName);
std::vector<xercesc::DOMElement*> FindChildElements(const xercesc::DOMElement* parent,
                                                    const std::wstring& localName);

// A new document whose document element is prefix:localName, in the namespace when one is
// given; the caller owns it. Parser failures become xml::DomException_t.
xercesc::DOMDocument* CreateDocument(const OptString_t& namespaceUri, const OptString_t& prefix,
                                     const std::wstring& localName);

} // namespace xml

#endif
