#ifndef XML_LSPARSER_H
#define XML_LSPARSER_H
// XML_LSParser.h - the DOM load-and-save parser, set up for XML Schema validation against schemas
// from the resource file, and hardened against hostile documents.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_DomErrorHandler.h"
#include "xml/XML_NamespaceMap.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/dom/DOMLSParserFilter.hpp>
#include <xercesc/dom/DOMLSResourceResolver.hpp>
#include <xercesc/util/SecurityManager.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMLSInput;
class DOMLSParser;
XERCES_CPP_NAMESPACE_END

namespace xml {

// Answers every request for an external resource (DTD, entity, schema location) with an empty
// document: nothing a document names is fetched.
class LSResourceResolver_t : public xercesc::DOMLSResourceResolver {
public:
    ~LSResourceResolver_t() override = default;
    xercesc::DOMLSInput* resolveResource(const XMLCh* resourceType, const XMLCh* namespaceUri,
                                         const XMLCh* publicId, const XMLCh* systemId,
                                         const XMLCh* baseUri) override;
};

// Told of each element as soon as the parser has completed it (with all its descendants), in
// document order; it may consume the element, which is then dropped from the document. A
// reader of long documents binds their many small elements this way while the document is
// parsed, so that they never all exist at once as DOM nodes. Must not throw: the parser's own
// code is on the stack.
class ElementSink_t {
public:
    virtual ~ElementSink_t() = default;
    // True when the element was consumed.
    virtual bool TakeElement(xercesc::DOMElement* element) noexcept = 0;
};

// Most entity expansions a document may make (a second guard: document types are refused).
constexpr XMLSize_t kEntityExpansionLimit = 1000;

// Deepest nesting of elements a document may have. The parser's time grows with the square of
// the depth (a few megabytes of nested elements take minutes); no document of the system nests
// more than a few dozen levels.
constexpr unsigned kElementDepthLimit = 1000;

// Stops the parse at an element nested deeper than kElementDepthLimit; every node is kept.
class DepthLimitFilter_t : public xercesc::DOMLSParserFilter {
public:
    FilterAction acceptNode(xercesc::DOMNode* node) override;
    FilterAction startElement(xercesc::DOMElement* element) override;
    xercesc::DOMNodeFilter::ShowType getWhatToShow() const override;

    void Reset() noexcept { depth_ = 0, exceeded_ = false; }
    bool Exceeded() const noexcept { return exceeded_; }
    void SetSink(ElementSink_t* sink) noexcept { sink_ = sink; }

private:
    ElementSink_t* sink_ = nullptr;
    unsigned depth_ = 0;
    bool exceeded_ = false;
};

class LSParser_t : public glo::NonCopyable_t {
public:
    LSParser_t();
    // A parser that reads against the map's schemas, compiled once per process (see
    // xml::CompiledSchemas); LoadSchemas with the same map then only turns validation on.
    explicit LSParser_t(const NamespaceMap_t& namespaces);
    virtual ~LSParser_t();

    // The parser's configuration parameters; an unknown name or a refused value throws
    // xml::DomException_t.
    void SetFeature(const XMLCh* name, bool value);
    void SetProperty(const XMLCh* name, const void* value);
    // 0 no validation, 1 validation, 2 validation only where the document brings a grammar.
    void SetValidation(int mode);

    // The sink told of completed elements from now on (null: none); see ElementSink_t.
    void SetElementSink(ElementSink_t* sink) noexcept { depthFilter_.SetSink(sink); }
    // Releases every document the parser has built.
    void ResetDocumentPool();
    // Validates against the schema of every entry: those the parser was made with, else each
    // loaded, in key order, into the parser's own grammar cache.
    void LoadSchemas(const NamespaceMap_t& namespaces);

    // The parsed document, owned by the parser. A malformed or invalid document throws
    // xml::Exception_t with its line and column.
    xercesc::DOMDocument* Parse(xercesc::DOMLSInput* input);

private:
    XercesUser_t user_;
    DomErrorHandler_t errorHandler_;
    LSResourceResolver_t resolver_;
    DepthLimitFilter_t depthFilter_;
    xercesc::SecurityManager securityManager_;
    xercesc::DOMLSParser* parser_ = nullptr;
    bool sharedSchemas_ = false;
};

} // namespace xml

#endif
