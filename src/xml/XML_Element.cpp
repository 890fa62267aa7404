/*
 * Writes a bound element into a parser tree, under a given parent.
 */
#include "xml/XML_Element.h"

namespace xml {

void Element_t::WriteAsChild(const DomElement_t& parent, const std::wstring& localName) const
{
    DomDocument_t document(parent);
    const DomElement_t child = document.CreateElementNS(parent.GetNamespaceURI(), parent.GetPrefix(), localName);
    // Filled before it is linked, so a throw here leaves no half-written child under the parent.
    WriteContent(child);
    parent.AppendChild(child);
}

} // namespace xml
