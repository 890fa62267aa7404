#ifndef XML_TEXT_H
#define XML_TEXT_H
// XML_Text.h - mixed text content: the text and CDATA children of an element.

#include "xml/XML_DomDocument.h"

#include <string>
#include <vector>

namespace xml {

// One entry per text or CDATA child, in document order; other children are skipped.
std::vector<std::wstring> ReadText(const xercesc::DOMElement* element);
// One text node per entry, appended in order.
void WriteText(const DomElement_t& element, const std::vector<std::wstring>& texts);

} // namespace xml

#endif
