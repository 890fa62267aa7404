#include "xml/XML_SaxReader.h"

#include "xml/XML_DomErrorHandler.h"
#include "xml/XML_Exception.h"
#include "xml/XML_Grammars.h"
#include "xml/XML_IStream.h"
#include "xml/XML_InputLimits.h"
#include "xml/XML_LSParser.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4DOMLSInput.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <new>
#include <string>
#include <vector>

namespace xml {

using xercesc::XMLUni;

namespace {

const XMLCh* SaxReaderNullIfEmpty(const XMLCh* text) { return text && *text ? text : nullptr; }

// Thrown through the parser to leave a document type declaration at once: stopping the parse at
// the next step instead would leave the parser holding parts of the declaration.
struct SaxReaderStop_t {};

} // namespace

// The parser's handler: builds the DOM, feeds the claim, keeps the first error.
class SaxReader_t::Handler_t : public xercesc::DefaultHandler {
public:
    explicit Handler_t(const NamespaceMap_t& namespaces);
    ~Handler_t() override;

    xercesc::DOMElement* Parse(xercesc::DOMLSInput* input, ElementClaim_t* claim);

    // ContentHandler
    void setDocumentLocator(const xercesc::Locator* const locator) override { locator_ = locator; }
    void startElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qName,
                      const xercesc::Attributes& attributes) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const qName) override;
    void characters(const XMLCh* const text, const XMLSize_t length) override;
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t) override {}
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override;
    // LexicalHandler
    void startDTD(const XMLCh* const name, const XMLCh* const publicId, const XMLCh* const systemId) override;
    // EntityResolver: nothing a document names is fetched.
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;
    // ErrorHandler
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { Keep(DomErrorHandler_t::Severity_t::kError, e); }
    void fatalError(const xercesc::SAXParseException& e) override
    {
        Keep(DomErrorHandler_t::IsSchemaLocationFault(e.getMessage()) ? DomErrorHandler_t::Severity_t::kError
                                                                      : DomErrorHandler_t::Severity_t::kFatalError,
             e);
    }
    void resetErrors() override {}

private:
    void Keep(DomErrorHandler_t::Severity_t severity, const xercesc::SAXParseException& e);
    void KeepHere(const std::string& message);
    void Fail(std::string message);
    void FlushText();
    void UseSchemas(const NamespaceMap_t& namespaces);
    xercesc::DOMElement* MakeElement(const XMLCh* uri, const XMLCh* qName, const xercesc::Attributes& attributes);
    void ThrowIfFailed();

    xercesc::SecurityManager securityManager_;
    xercesc::SAX2XMLReader* parser_ = nullptr;
    const xercesc::Locator* locator_ = nullptr;
    xercesc::DOMDocument* document_ = nullptr;

    ElementClaim_t* claim_ = nullptr;
    std::vector<xercesc::DOMNode*> open_;       // the open DOM elements, innermost last
    std::u16string text_;                       // text not yet added to open_.back()
    unsigned depth_ = 0;                        // of the element being read, 1 for the root
    bool claimed_ = false;
    unsigned claimDepth_ = 0;                   // below the claimed element
    std::vector<xercesc::DOMNode*> subtree_;    // the open elements of a subtree for the claim
    unsigned subtreeBase_ = 0;                  // the claim depth its root stands at
    std::size_t textLength_ = 0;                // of the text since the last tag
    InputLimitReport_t limit_;
    bool failed_ = false;
    bool invalid_ = false;  // the kept error is a schema's, not a fatal one
    std::string message_;
};

SaxReader_t::Handler_t::Handler_t(const NamespaceMap_t& namespaces)
{
    securityManager_.setEntityExpansionLimit(kEntityExpansionLimit);
    xercesc::XMLGrammarPool* pool = namespaces.empty() ? nullptr : CompiledSchemas(namespaces);
    try {
        parser_ = xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager, pool);
    } catch (const xercesc::XMLException& e) {
        ThrowXmlException(e, "");
    }
    try {
        parser_->setContentHandler(this);
        parser_->setErrorHandler(this);
        parser_->setEntityResolver(this);
        parser_->setLexicalHandler(this);
        parser_->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        parser_->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
        parser_->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        // Schemas come from the resources alone (see xml::LSParser_t).
        parser_->setFeature(XMLUni::fgXercesLoadSchema, false);
        parser_->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        parser_->setProperty(XMLUni::fgXercesSecurityManager, &securityManager_);
        // Without schemas a document's schema attributes (xsi:schemaLocation) are plain
        // attributes, as the DOM parser takes them.
        parser_->setFeature(XMLUni::fgXercesSchema, !namespaces.empty());
        parser_->setFeature(XMLUni::fgSAX2CoreValidation, true);
        if (namespaces.empty())
            parser_->setFeature(XMLUni::fgXercesDynamic, true);
        else
            UseSchemas(namespaces);
    } catch (const xercesc::SAXException& e) {
        delete parser_;
        parser_ = nullptr;
        ThrowSaxException(e, "");
    } catch (...) {
        delete parser_;
        parser_ = nullptr;
        throw;
    }
    static const XMLCh kCore[] = {u'C', u'o', u'r', u'e', 0};
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kCore);
    try {
        if (!implementation) throw Exception_t(__FILE__, __LINE__, "Dom Core API not supported");
        document_ = implementation->createDocument();
    } catch (const xercesc::DOMException& e) {
        delete parser_;
        ThrowDomException(e, "");
    } catch (...) {
        delete parser_;
        throw;
    }
}

SaxReader_t::Handler_t::~Handler_t()
{
    try {
        delete parser_;
        if (document_) document_->release();
    } catch (...) {
    }
}

// Validates against the pool's schemas only, caching nothing of the document's.
void SaxReader_t::Handler_t::UseSchemas(const NamespaceMap_t& namespaces)
{
    parser_->setFeature(XMLUni::fgXercesDynamic, false);
    parser_->setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    parser_->setFeature(XMLUni::fgXercesCacheGrammarFromParse, false);
    // Documents without a namespace are validated against the cached grammar of the empty
    // namespace although they name no schema.
    static const XMLCh kEmpty[] = {0};
    if (namespaces.count(std::wstring()) != 0)
        parser_->setProperty(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation, const_cast<XMLCh*>(kEmpty));
}

void SaxReader_t::Handler_t::ThrowIfFailed()
{
    if (!failed_) return;
    failed_ = false;
    if (invalid_) throw InvalidDocument_t(__FILE__, __LINE__, std::move(message_));
    throw Exception_t(__FILE__, __LINE__, std::move(message_));
}

void SaxReader_t::Handler_t::Fail(std::string message)
{
    if (failed_) return;
    failed_ = true;
    invalid_ = false;
    message_ = std::move(message);
}

void SaxReader_t::Handler_t::Keep(DomErrorHandler_t::Severity_t severity, const xercesc::SAXParseException& e)
{
    if (failed_) return;
    Fail(DomErrorHandler_t::FormatMessage(severity, ToNarrow(e.getSystemId()), e.getLineNumber(),
                                          e.getColumnNumber(), ToNarrow(e.getMessage())));
    invalid_ = severity == DomErrorHandler_t::Severity_t::kError;
}

// A fatal error at the parser's position.
void SaxReader_t::Handler_t::KeepHere(const std::string& message)
{
    const std::string uri = locator_ ? ToNarrow(locator_->getSystemId()) : std::string();
    Fail(DomErrorHandler_t::FormatMessage(DomErrorHandler_t::Severity_t::kFatalError, uri,
                                          locator_ ? locator_->getLineNumber() : 0,
                                          locator_ ? locator_->getColumnNumber() : 0, message));
}

xercesc::InputSource* SaxReader_t::Handler_t::resolveEntity(const XMLCh* const, const XMLCh* const)
{
    static const XMLByte kNothing[] = {0};
    static const XMLCh kEmptyId[] = {0};
    return new xercesc::MemBufInputSource(kNothing, 0, kEmptyId, false);
}

// A document type can declare external entities and entities that expand to gigabytes; no
// document of the system carries one. The parse stops before the document's content, with the
// DOM parser's message; the column is where the declaration's name and external id end (the
// DOM parser names the column after "<!DOCTYPE").
void SaxReader_t::Handler_t::startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const)
{
    KeepHere("invalid document structure");
    throw SaxReaderStop_t();
}

void SaxReader_t::Handler_t::FlushText()
{
    if (text_.empty()) return;
    std::vector<xercesc::DOMNode*>& open = subtree_.empty() ? open_ : subtree_;
    if (!open.empty()) open.back()->appendChild(document_->createTextNode(text_.c_str()));
    text_.clear();
}

xercesc::DOMElement* SaxReader_t::Handler_t::MakeElement(const XMLCh* uri, const XMLCh* qName,
                                                        const xercesc::Attributes& attributes)
{
    xercesc::DOMElement* element = document_->createElementNS(SaxReaderNullIfEmpty(uri), qName);
    const XMLSize_t count = attributes.getLength();
    for (XMLSize_t i = 0; i < count; ++i)
        element->setAttributeNS(SaxReaderNullIfEmpty(attributes.getURI(i)), attributes.getQName(i),
                                attributes.getValue(i));
    return element;
}

void SaxReader_t::Handler_t::startElement(const XMLCh* const uri, const XMLCh* const localName,
                                         const XMLCh* const qName, const xercesc::Attributes& attributes)
{
    if (failed_) return;
    textLength_ = 0;
    if (++depth_ > kElementDepthLimit) {
        Fail("Fatal Error: \nMessage: elements nested more than " + std::to_string(kElementDepthLimit) + " deep");
        return;
    }
    try {
        FlushText();
        if (claimed_) {
            ++claimDepth_;
            if (!subtree_.empty()) {
                xercesc::DOMElement* element = MakeElement(uri, qName, attributes);
                subtree_.back()->appendChild(element);
                subtree_.push_back(element);
            } else if (claim_->StartInside(claimDepth_, uri, localName)) {
                subtree_.push_back(MakeElement(uri, qName, attributes));
                subtreeBase_ = claimDepth_;
            }
            return;
        }
        xercesc::DOMElement* parent = open_.empty() ? nullptr : static_cast<xercesc::DOMElement*>(open_.back());
        if (claim_ && claim_->Claim(parent, uri, localName, attributes)) {
            claimed_ = true;
            claimDepth_ = 0;
            return;
        }
        xercesc::DOMElement* element = MakeElement(uri, qName, attributes);
        if (parent)
            parent->appendChild(element);
        else
            document_->appendChild(element);
        open_.push_back(element);
    } catch (const xercesc::DOMException& e) {
        KeepHere(FormatDomExceptionMessage(e.code, ""));
    } catch (const xercesc::OutOfMemoryException&) {
        Fail("Fatal Error: \nMessage: out of memory");
    } catch (const std::bad_alloc&) {
        Fail("Fatal Error: \nMessage: out of memory");
    }
}

void SaxReader_t::Handler_t::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const)
{
    if (failed_) return;
    textLength_ = 0;
    --depth_;
    try {
        FlushText();
        if (claimed_) {
            if (!subtree_.empty()) {
                xercesc::DOMNode* element = subtree_.back();
                subtree_.pop_back();
                if (subtree_.empty()) claim_->Subtree(static_cast<xercesc::DOMElement*>(element));
            }
            if (claimDepth_ == 0) {
                claimed_ = false;
                claim_->EndClaim();
            } else {
                --claimDepth_;
            }
            return;
        }
        if (!open_.empty()) open_.pop_back();
    } catch (const xercesc::DOMException& e) {
        KeepHere(FormatDomExceptionMessage(e.code, ""));
    } catch (const xercesc::OutOfMemoryException&) {
        Fail("Fatal Error: \nMessage: out of memory");
    } catch (const std::bad_alloc&) {
        Fail("Fatal Error: \nMessage: out of memory");
    }
}

void SaxReader_t::Handler_t::characters(const XMLCh* const text, const XMLSize_t length)
{
    if (failed_ || length == 0) return;
    textLength_ += length;
    if (textLength_ > kTextSizeLimit) {
        KeepHere("a text longer than " + std::to_string(kTextSizeLimit) + " characters");
        return;
    }
    if (claimed_ && subtree_.empty()) {
        claim_->TextInside(claimDepth_, text, length);
        return;
    }
    if (open_.empty() && subtree_.empty()) return;
    try {
        text_.append(text, length);
    } catch (const std::bad_alloc&) {
        Fail("Fatal Error: \nMessage: out of memory");
    }
}

void SaxReader_t::Handler_t::processingInstruction(const XMLCh* const target, const XMLCh* const data)
{
    if (failed_) return;
    if (claimed_ && subtree_.empty()) {
        claim_->TextInside(claimDepth_, nullptr, 0);
        return;
    }
    std::vector<xercesc::DOMNode*>& open = subtree_.empty() ? open_ : subtree_;
    if (open.empty()) return;
    try {
        FlushText();
        open.back()->appendChild(document_->createProcessingInstruction(target, data));
    } catch (const xercesc::DOMException& e) {
        KeepHere(FormatDomExceptionMessage(e.code, ""));
    }
}

xercesc::DOMElement* SaxReader_t::Handler_t::Parse(xercesc::DOMLSInput* input, ElementClaim_t* claim)
{
    glo::Assert(input != nullptr && !document_->getDocumentElement() && open_.empty() && !claimed_, __FILE__,
                __LINE__);
    claim_ = claim;
    failed_ = false;
    depth_ = 0;
    textLength_ = 0;
    limit_ = InputLimitReport_t();
    xercesc::Wrapper4DOMLSInput wrapped(input, nullptr, false);
    // A text's UTF-8 bytes: up to three for each UTF-16 unit.
    const LimitedInputSource_t source(wrapped, kMarkupSizeLimit, 3 * kTextSizeLimit, limit_);
    xercesc::XMLPScanToken token;
    // A progressive parse, so that the first error ends it here rather than by an exception
    // thrown through the parser.
    try {
        bool more = parser_->parseFirst(source, token);
        while (more && !failed_) more = parser_->parseNext(token);
        if (more) parser_->parseReset(token);
    } catch (const SaxReaderStop_t&) {
        // The parser has reset itself on the way out.
    } catch (const xercesc::OutOfMemoryException&) {
        throw Exception_t(__FILE__, __LINE__, "Fatal Error: \nMessage: out of memory");
    } catch (const xercesc::XMLException& e) {
        // As the DOM parser reports what the scanner throws (an undecodable first line): a fatal
        // error without a position. An input cut short by its limit is told below.
        if (!limit_.exceeded) ThrowIfFailed();
        if (!limit_.exceeded)
            throw Exception_t(__FILE__, __LINE__,
                          DomErrorHandler_t::FormatMessage(DomErrorHandler_t::Severity_t::kFatalError, "", 0, 0,
                                                           ToNarrow(e.getMessage())));
    } catch (const xercesc::SAXException& e) {
        if (!limit_.exceeded) ThrowIfFailed();
        if (!limit_.exceeded) ThrowSaxException(e, "");
    }
    // The input ended early for a tag too long: that, not the end, is the document's fault.
    if (limit_.exceeded)
        throw Exception_t(__FILE__, __LINE__,
                          InputLimitMessage(limit_, ToNarrow(wrapped.getSystemId()), kMarkupSizeLimit, kTextSizeLimit));
    ThrowIfFailed();
    xercesc::DOMElement* root = document_->getDocumentElement();
    if (!root || !open_.empty() || claimed_)
        throw Exception_t(__FILE__, __LINE__, "Fatal Error: \nMessage: the document has no root element");
    return root;
}

SaxReader_t::SaxReader_t(const NamespaceMap_t& namespaces) : handler_(std::make_unique<Handler_t>(namespaces)) {}

SaxReader_t::~SaxReader_t() = default;

xercesc::DOMElement* SaxReader_t::Parse(xercesc::DOMLSInput* input, ElementClaim_t* claim)
{
    return handler_->Parse(input, claim);
}

} // namespace xml
