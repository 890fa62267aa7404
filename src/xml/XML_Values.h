#ifndef XML_VALUES_H
#define XML_VALUES_H
// XML_Values.h - plain values of element-only documents read and written without a binding class
// per element: the text or number of a child found by the parent's prefix, and new children in
// the parent's namespace.

#include "xml/XML_DomDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace xml {

// The child; glo::Assert_t when there is none (the schema guaranteed it).
const xercesc::DOMElement& RequiredChild(const xercesc::DOMElement& parent, const wchar_t* name);
// The text content of an element as UTF-8.
std::string TextOf(const xercesc::DOMElement& element);
std::string ChildText(const xercesc::DOMElement& parent, const wchar_t* name);
std::optional<std::string> OptionalChildText(const xercesc::DOMElement& parent, const wchar_t* name);
// The decimal number of the element (blanks around it allowed); glo::OutOfRange_t otherwise.
std::uint64_t NumberOf(const xercesc::DOMElement& element);
std::uint64_t ChildNumber(const xercesc::DOMElement& parent, const wchar_t* name);
std::uint64_t ParseNumber(const std::string& text);

// A new last child of parent, in parent's namespace and with its prefix.
DomElement_t AppendChild(const DomElement_t& parent, const wchar_t* name);
void AppendText(const DomElement_t& parent, const wchar_t* name, const std::string& text);
void AppendNumber(const DomElement_t& parent, const wchar_t* name, std::uint64_t value);

} // namespace xml

#endif
