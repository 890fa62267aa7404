#include "xml/XML_SchemaBuiltin.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_StringConv.h"
#include "xml/XML_Exception.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>

namespace xml {

namespace detail {

bool ReadNodeText(const xercesc::DOMNode* node, std::wstring& text)
{
    glo::Assert(node != nullptr, __FILE__, __LINE__);
    try {
        if (node->getNodeType() == xercesc::DOMNode::ATTRIBUTE_NODE) {
            const XMLCh* value = node->getNodeValue();
            if (!value || value[0] == 0) return false;
            text = FromXml(value);
            return true;
        }
        const xercesc::DOMNode* child = node->getFirstChild();
        if (!child) return false;
        // Text split by CDATA sections or processing instructions is one value: reading the
        // first piece alone would drop the rest when the document is saved again.
        text.clear();
        for (; child; child = child->getNextSibling()) {
            const auto type = child->getNodeType();
            if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE)
                text += FromXml(child->getNodeValue());
            else if (type != xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE && type != xercesc::DOMNode::COMMENT_NODE)
                throw glo::InvalidInput_t("The element '" + ToNarrow(node->getNodeName()) + "' holds no text value.",
                                          __FILE__, __LINE__);
        }
        return true;
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

void WriteSimpleChild(const DomElement_t& parent, const std::wstring& localName, const std::wstring& text)
{
    DomDocument_t document(parent);
    // In the parent's namespace, not in none: the writer declares namespaces from the DOM and
    // would otherwise give the child xmlns="" under a default namespace.
    const DomElement_t child = document.CreateElementNS(parent.GetNamespaceURI(), parent.GetPrefix(), localName);
    child.AppendChild(document.CreateTextNode(text));
    parent.AppendChild(child);
}

void WriteSimpleAttribute(const DomElement_t& element, const std::wstring& name, const std::wstring& text)
{
    DomDocument_t document(element);
    xercesc::DOMAttr* attribute = document.CreateAttribute(name);
    const std::u16string value = ToXml(text);
    try {
        attribute->setValue(value.c_str());
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
    element.SetAttributeNode(attribute);
}

} // namespace detail

std::string ConvertToMultiByte(const String_t& value, const std::locale& locale)
{
    return glo::WideToMultiByte(value.Get(), __FILE__, __LINE__, locale);
}

} // namespace xml
