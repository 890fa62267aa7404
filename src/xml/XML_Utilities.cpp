#include "xml/XML_Utilities.h"

#include "xml/XML_Exception.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

namespace xml {

std::wstring QualifiedName(const OptString_t& prefix, const std::wstring& localName)
{
    if (!prefix.IsSet()) return localName;
    return prefix.Get() + L":" + localName;
}

xercesc::DOMAttr* FindAttribute(const xercesc::DOMElement* element, const std::wstring& name)
{
    glo::Assert(element != nullptr, __FILE__, __LINE__);
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    if (!attributes) return nullptr;
    const std::u16string xmlName = ToXml(name);
    const XMLSize_t count = attributes->getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        xercesc::DOMNode* node = attributes->item(i);
        if (node && xercesc::XMLString::equals(node->getNodeName(), xmlName.c_str()))
            return static_cast<xercesc::DOMAttr*>(node);
    }
    return nullptr;
}

namespace {

// Calls visit for each child element of parent named prefix:localName (the parent's prefix),
// in document order, until visit returns false.
template <class Visit_t>
void ForEachNamedChild(const xercesc::DOMElement* parent, const std::wstring& localName, Visit_t visit)
{
    glo::Assert(parent != nullptr, __FILE__, __LINE__);
    const std::u16string name = ToXml(QualifiedName(MakeOptString(parent->getPrefix()), localName));
    for (xercesc::DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
        if (!xercesc::XMLString::equals(child->getNodeName(), name.c_str())) continue;
        if (!visit(static_cast<xercesc::DOMElement*>(child))) return;
    }
}

} // namespace

xercesc::DOMElement* FindChildElement(const xercesc::DOMElement* parent, const std::wstring& localName)
{
    xercesc::DOMElement* found = nullptr;
    ForEachNamedChild(parent, localName, [&](xercesc::DOMElement* child) {
        found = child;
        return false;
    });
    return found;
}

std::vector<xercesc::DOMElement*> FindChildElements(const xercesc::DOMElement* parent,
                                                    const std::wstring& localName)
{
    std::vector<xercesc::DOMElement*> found;
    ForEachNamedChild(parent, localName, [&](xercesc::DOMElement* child) {
        found.push_back(child);
        return true;
    });
    return found;
}

xercesc::DOMDocument* CreateDocument(const OptString_t& namespaceUri, const OptString_t& prefix,
                                     const std::wstring& localName)
{
    XercesUser_t user;
    const std::u16string name = ToXml(QualifiedName(prefix, localName));
    const std::u16string uri = namespaceUri.IsSet() ? ToXml(namespaceUri.Get()) : std::u16string();
    try {
        xercesc::DOMImplementation* implementation = xercesc::DOMImplementation::getImplementation();
        glo::Assert(implementation != nullptr, __FILE__, __LINE__);
        return implementation->createDocument(namespaceUri.IsSet() ? uri.c_str() : nullptr, name.c_str(), nullptr);
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

} // namespace xml
