#ifndef XML_DOMDOCUMENT_H
#define XML_DOMDOCUMENT_H
// XML_DomDocument.h - thin wrappers of parser documents (owned or borrowed) and elements (never owned).

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_String.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMAttr;
class DOMDocument;
class DOMElement;
class DOMNode;
class DOMText;
XERCES_CPP_NAMESPACE_END

namespace xml {

class DomElement_t {
public:
    DomElement_t(xercesc::DOMElement* element = nullptr) : element_(element) {}  // NOLINT: implicit by design
    virtual ~DomElement_t() = default;

    xercesc::DOMElement* Get() const noexcept { return element_; }

    // Each asserts that the element exists.
    OptString_t GetNamespaceURI() const;
    OptString_t GetPrefix() const;
    xercesc::DOMDocument* GetOwnerDocument() const;
    void AppendChild(xercesc::DOMNode* node) const;
    void AppendChild(const DomElement_t& child) const;
    void SetAttributeNode(xercesc::DOMAttr* attribute) const;

private:
    xercesc::DOMElement* element_;
};

class DomDocument_t : public glo::NonCopyable_t {
public:
    DomDocument_t(xercesc::DOMDocument* document, bool owned) : owned_(owned), document_(document) {}
    // Borrows the element's owner document; asserts that the element exists.
    explicit DomDocument_t(const DomElement_t& element);
    virtual ~DomDocument_t();

    xercesc::DOMDocument* Get() const noexcept { return document_; }

    // Each asserts that the document exists. Parser failures become xml::DomException_t.
    DomElement_t CreateElement(const OptString_t& prefix, const std::wstring& localName);
    DomElement_t CreateElementNS(const OptString_t& namespaceUri, const OptString_t& prefix,
                                 const std::wstring& localName);
    xercesc::DOMText* CreateTextNode(const std::wstring& text);
    xercesc::DOMAttr* CreateAttribute(const std::wstring& name);
    // Also asserts that the document element exists.
    DomElement_t GetDocumentElement() const;

    // Releases an owned document; the wrapper holds none afterwards.
    void Release();

private:
    XercesUser_t user_;
    bool owned_;
    xercesc::DOMDocument* document_;
};

} // namespace xml

#endif
