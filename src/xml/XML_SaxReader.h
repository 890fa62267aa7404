#ifndef XML_SAXREADER_H
#define XML_SAXREADER_H
// XML_SaxReader.h - a streaming reader: the parser's events (validated against the schemas of a
// namespace map, hardened as xml::LSParser_t) become a DOM of the document, except for the
// elements a claim takes at their start. A reader of long documents binds their many small
// elements straight from the events; they never exist as DOM nodes.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_NamespaceMap.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <memory>

XERCES_CPP_NAMESPACE_BEGIN
class Attributes;
class DOMElement;
class DOMLSInput;
XERCES_CPP_NAMESPACE_END

namespace xml {

// Takes elements out of the document while it is parsed. The calls come from inside the parser
// and must not throw. Depths count from the claimed element (0), its children are at 1.
class ElementClaim_t {
public:
    virtual ~ElementClaim_t() = default;
    // At the start of an element outside any claimed one; true claims the element and its
    // content. parent: the element it would become a child of (null for the document element).
    virtual bool Claim(const xercesc::DOMElement* parent, const XMLCh* namespaceUri, const XMLCh* localName,
                       const xercesc::Attributes& attributes) noexcept = 0;
    // At the start of an element inside the claimed one. True asks for it as a DOM element
    // (with everything it holds), handed over by Subtree once it is complete.
    virtual bool StartInside(unsigned depth, const XMLCh* namespaceUri, const XMLCh* localName) noexcept = 0;
    // Text directly inside the element at that depth (also CDATA; it may come in pieces), or a
    // processing instruction there (text null, length 0).
    virtual void TextInside(unsigned depth, const XMLCh* text, XMLSize_t length) noexcept = 0;
    // The element StartInside asked for, detached; the claim owns it and releases it.
    virtual void Subtree(xercesc::DOMElement* element) noexcept = 0;
    // The claimed element is complete.
    virtual void EndClaim() noexcept = 0;
};

// A tag with its attributes, and a text between two tags, are held whole while they are read:
// longer ones stop the parse with a fatal error that names them, rather than taking memory
// without bound (characters: code units of the document's encoding, UTF-16 units of text).
constexpr std::size_t kMarkupSizeLimit = std::size_t(1) << 20;
constexpr std::size_t kTextSizeLimit = std::size_t(1) << 20;

class SaxReader_t : public glo::NonCopyable_t {
public:
    // Validates against the map's schemas when it has entries; otherwise only where the document
    // brings a grammar of its own (which, with external resources refused, it cannot). The
    // schemas of a map are compiled by the first reader of the process that uses them and kept
    // for every later one.
    explicit SaxReader_t(const NamespaceMap_t& namespaces);
    ~SaxReader_t();

    // Parses the input (once per reader) and returns its document element, owned by the reader. Comments and
    // ignorable white space are dropped, CDATA sections become text. The first error, warning
    // aside, stops the parse: xml::Exception_t with the same texts as xml::LSParser_t (line and
    // column), xml::InvalidDocument_t when the document is well-formed so far but breaks its
    // schema; a document type declaration and elements nested too deep are fatal errors.
    xercesc::DOMElement* Parse(xercesc::DOMLSInput* input, ElementClaim_t* claim);

    class Handler_t;

private:
    XercesUser_t user_;
    std::unique_ptr<Handler_t> handler_;
};

} // namespace xml

#endif
