#include "xml/XML_Text.h"

#include "glo/GLO_Exception.h"

#include <xercesc/dom/DOM.hpp>

namespace xml {

std::vector<std::wstring> ReadText(const xercesc::DOMElement* element)
{
    glo::Assert(element != nullptr, __FILE__, __LINE__);
    std::vector<std::wstring> texts;
    for (const xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        const auto type = child->getNodeType();
        if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE)
            texts.push_back(FromXml(child->getNodeValue()));
    }
    return texts;
}

void WriteText(const DomElement_t& element, const std::vector<std::wstring>& texts)
{
    DomDocument_t document(element);
    for (const std::wstring& text : texts) element.AppendChild(document.CreateTextNode(text));
}

} // namespace xml
