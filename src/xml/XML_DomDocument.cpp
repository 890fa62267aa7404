/*
 * Creates nodes in a Xerces DOM tree and links them through two thin wrappers. DomDocument_t
 * converts wide strings to UTF-16 and makes the nodes; DomElement_t attaches them, and until then
 * a new node has no place in the tree. Pointers are asserted before use, and a DOMException raised
 * while creating or attaching goes through ThrowDomException. Element wrappers own nothing, so
 * their document must outlive them.
 */
#include "xml/XML_DomDocument.h"

#include "xml/XML_Exception.h"
#include "xml/XML_Utilities.h"

#include <xercesc/dom/DOM.hpp>

namespace xml {

namespace {

// The caller passes its own __LINE__, so a failed assertion points at the method that was called
// and not at this helper.
void AssertElement(const xercesc::DOMElement* element, unsigned line)
{
    glo::Assert(element != nullptr, __FILE__, line);
}

} // namespace

OptString_t DomElement_t::GetNamespaceURI() const
{
    AssertElement(element_, __LINE__);
    return MakeOptString(element_->getNamespaceURI());
}

OptString_t DomElement_t::GetPrefix() const
{
    AssertElement(element_, __LINE__);
    return MakeOptString(element_->getPrefix());
}

xercesc::DOMDocument* DomElement_t::GetOwnerDocument() const
{
    AssertElement(element_, __LINE__);
    return element_->getOwnerDocument();
}

// By the DOM rules a node that already has a parent is moved, not copied, and a node of another
// document is refused with an exception.
void DomElement_t::AppendChild(xercesc::DOMNode* node) const
{
    AssertElement(element_, __LINE__);
    try {
        element_->appendChild(node);
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

void DomElement_t::AppendChild(const DomElement_t& child) const { AppendChild(child.Get()); }

// Replaces an attribute of the same name. One already in use by another element is refused, so
// each element needs its own attribute node.
void DomElement_t::SetAttributeNode(xercesc::DOMAttr* attribute) const
{
    AssertElement(element_, __LINE__);
    try {
        element_->setAttributeNode(attribute);
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

DomDocument_t::DomDocument_t(const DomElement_t& element) : owned_(false), document_(element.GetOwnerDocument()) {}

// Release can throw, and an exception leaving a destructor would end the program, so it is dropped
// here. Call Release beforehand to learn of a failure. The member user_ is destroyed only after
// this body, so it still exists during the release.
DomDocument_t::~DomDocument_t()
{
    try {
        Release();
    } catch (...) {
    }
}

// The element gets no namespace: the prefix is only part of its name.
DomElement_t DomDocument_t::CreateElement(const OptString_t& prefix, const std::wstring& localName)
{
    glo::Assert(document_ != nullptr, __FILE__, __LINE__);
    const std::u16string name = ToXml(QualifiedName(prefix, localName));
    try {
        return DomElement_t(document_->createElement(name.c_str()));
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

DomElement_t DomDocument_t::CreateElementNS(const OptString_t& namespaceUri, const OptString_t& prefix,
                                            const std::wstring& localName)
{
    // Without a namespace the plain createElement is used; a URI that is set, even to an empty
    // string, goes to createElementNS.
    if (!namespaceUri.IsSet()) return CreateElement(prefix, localName);
    glo::Assert(document_ != nullptr, __FILE__, __LINE__);
    const std::u16string uri = ToXml(namespaceUri.Get());
    const std::u16string name = ToXml(QualifiedName(prefix, localName));
    try {
        return DomElement_t(document_->createElementNS(uri.c_str(), name.c_str()));
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

xercesc::DOMText* DomDocument_t::CreateTextNode(const std::wstring& text)
{
    glo::Assert(document_ != nullptr, __FILE__, __LINE__);
    const std::u16string data = ToXml(text);
    try {
        return document_->createTextNode(data.c_str());
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

// The name is used as given, with no prefix added and no namespace.
xercesc::DOMAttr* DomDocument_t::CreateAttribute(const std::wstring& name)
{
    glo::Assert(document_ != nullptr, __FILE__, __LINE__);
    const std::u16string xmlName = ToXml(name);
    try {
        return document_->createAttribute(xmlName.c_str());
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

DomElement_t DomDocument_t::GetDocumentElement() const
{
    glo::Assert(document_ != nullptr, __FILE__, __LINE__);
    xercesc::DOMElement* element = document_->getDocumentElement();
    // A document without a root fails here instead of yielding an empty wrapper.
    glo::Assert(element != nullptr, __FILE__, __LINE__);
    return DomElement_t(element);
}

void DomDocument_t::Release()
{
    xercesc::DOMDocument* document = document_;
    // Cleared before the release, so that neither a throw nor a second call can release the
    // document twice. A borrowed document is merely forgotten.
    document_ = nullptr;
    if (owned_ && document) {
        try {
            document->release();
        } catch (const xercesc::DOMException& e) {
            ThrowDomException(e, "");
        }
    }
}

} // namespace xml
