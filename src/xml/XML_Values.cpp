#include "xml/XML_Values.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_String.h"
#include "xml/XML_Utilities.h"

#include <xercesc/dom/DOM.hpp>

namespace xml {

const xercesc::DOMElement& RequiredChild(const xercesc::DOMElement& parent, const wchar_t* name)
{
    const xercesc::DOMElement* child = FindChildElement(&parent, name);
    glo::Assert(child != nullptr, "XML_Values", __LINE__);
    return *child;
}

std::string TextOf(const xercesc::DOMElement& element) { return ToNarrow(element.getTextContent()); }

std::string ChildText(const xercesc::DOMElement& parent, const wchar_t* name) { return TextOf(RequiredChild(parent, name)); }

std::optional<std::string> OptionalChildText(const xercesc::DOMElement& parent, const wchar_t* name)
{
    const xercesc::DOMElement* child = FindChildElement(&parent, name);
    return child ? std::optional<std::string>(TextOf(*child)) : std::nullopt;
}

std::uint64_t ParseNumber(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) throw glo::OutOfRange_t("XML_Values", __LINE__);
    std::uint64_t value = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const char c = text[i];
        // Every 64-bit number, up to 18446744073709551615, and nothing above it.
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (c < '0' || c > '9' || value > (UINT64_MAX - digit) / 10) throw glo::OutOfRange_t("XML_Values", __LINE__);
        value = value * 10 + digit;
    }
    return value;
}

std::uint64_t NumberOf(const xercesc::DOMElement& element) { return ParseNumber(TextOf(element)); }

std::uint64_t ChildNumber(const xercesc::DOMElement& parent, const wchar_t* name) { return NumberOf(RequiredChild(parent, name)); }

DomElement_t AppendChild(const DomElement_t& parent, const wchar_t* name)
{
    DomDocument_t document(parent);
    const DomElement_t child = document.CreateElementNS(parent.GetNamespaceURI(), parent.GetPrefix(), name);
    parent.AppendChild(child);
    return child;
}

void AppendText(const DomElement_t& parent, const wchar_t* name, const std::string& text)
{
    detail::WriteSimpleChild(parent, name, ToWide(text));
}

void AppendNumber(const DomElement_t& parent, const wchar_t* name, std::uint64_t value)
{
    AppendText(parent, name, std::to_string(value));
}

} // namespace xml
