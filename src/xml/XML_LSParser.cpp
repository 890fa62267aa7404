#include "xml/XML_LSParser.h"

#include "xml/XML_Exception.h"
#include "xml/XML_Grammars.h"
#include "xml/XML_IStream.h"
#include "xml/XML_InputLimits.h"
#include "xml/XML_SaxReader.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4DOMLSInput.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/common/Grammar.hpp>


namespace xml {

using xercesc::XMLUni;

xercesc::DOMLSInput* LSResourceResolver_t::resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*,
                                                           const XMLCh*)
{
    static const XMLByte kNothing[] = {0};
    static const XMLCh kEmptyId[] = {0};
    return new xercesc::Wrapper4InputSource(new xercesc::MemBufInputSource(kNothing, 0, kEmptyId, false));
}

DepthLimitFilter_t::FilterAction DepthLimitFilter_t::startElement(xercesc::DOMElement*)
{
    if (++depth_ <= kElementDepthLimit) return FILTER_ACCEPT;
    exceeded_ = true;
    return FILTER_INTERRUPT;
}

// Called once an element is complete.
DepthLimitFilter_t::FilterAction DepthLimitFilter_t::acceptNode(xercesc::DOMNode* node)
{
    if (depth_ > 0) --depth_;
    if (sink_ && node && node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
        sink_->TakeElement(static_cast<xercesc::DOMElement*>(node)))
        return FILTER_REJECT;
    return FILTER_ACCEPT;
}

xercesc::DOMNodeFilter::ShowType DepthLimitFilter_t::getWhatToShow() const
{
    return xercesc::DOMNodeFilter::SHOW_ELEMENT;
}

LSParser_t::LSParser_t() : LSParser_t(NamespaceMap_t()) {}

LSParser_t::LSParser_t(const NamespaceMap_t& namespaces) : sharedSchemas_(!namespaces.empty())
{
    securityManager_.setEntityExpansionLimit(kEntityExpansionLimit);
    xercesc::XMLGrammarPool* pool = namespaces.empty() ? nullptr : CompiledSchemas(namespaces);
    static const XMLCh kLS[] = {u'L', u'S', 0};
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kLS);
    if (!implementation) throw Exception_t(__FILE__, __LINE__, "Dom LS API not supported");
    try {
        parser_ = static_cast<xercesc::DOMImplementationLS*>(implementation)
                      ->createLSParser(xercesc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr,
                                       xercesc::XMLPlatformUtils::fgMemoryManager, pool);
    } catch (const xercesc::XMLException& e) {
        ThrowXmlException(e, "");
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
    glo::Assert(parser_ != nullptr, __FILE__, __LINE__);
    try {
        parser_->setFilter(&depthFilter_);
        SetProperty(XMLUni::fgDOMErrorHandler, static_cast<xercesc::DOMErrorHandler*>(&errorHandler_));
        SetProperty(XMLUni::fgDOMResourceResolver, static_cast<xercesc::DOMLSResourceResolver*>(&resolver_));
        SetFeature(XMLUni::fgDOMComments, false);
        // A document type can declare external entities and entities that expand to gigabytes;
        // no document of the system carries one.
        SetFeature(XMLUni::fgDOMDisallowDoctype, true);
        SetFeature(XMLUni::fgXercesLoadExternalDTD, false);
        // Schemas come from the resources alone. Asking the resolver for the schema locations a
        // document names would feed the parser an empty schema and fail every document that names
        // one for a namespace outside the map (GPX files list their extensions' schemas).
        SetFeature(XMLUni::fgXercesLoadSchema, false);
        SetFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        SetProperty(XMLUni::fgXercesSecurityManager, &securityManager_);
    } catch (...) {
        parser_->release();
        throw;
    }
}

LSParser_t::~LSParser_t()
{
    try {
        parser_->release();
    } catch (...) {
    }
}

void LSParser_t::SetFeature(const XMLCh* name, bool value)
{
    try {
        parser_->getDomConfig()->setParameter(name, value);
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

void LSParser_t::SetProperty(const XMLCh* name, const void* value)
{
    try {
        parser_->getDomConfig()->setParameter(name, value);
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

void LSParser_t::SetValidation(int mode)
{
    switch (mode) {
    case 0: SetFeature(XMLUni::fgDOMValidate, false); break;
    case 1: SetFeature(XMLUni::fgDOMValidate, true); break;
    case 2: SetFeature(XMLUni::fgDOMValidateIfSchema, true); break;
    default: glo::Assert(false, __FILE__, __LINE__);
    }
}

void LSParser_t::ResetDocumentPool()
{
    try {
        parser_->resetDocumentPool();
    } catch (const xercesc::DOMException& e) {
        ThrowDomException(e, "");
    }
}

void LSParser_t::LoadSchemas(const NamespaceMap_t& namespaces)
{
    SetFeature(XMLUni::fgDOMValidate, true);
    SetFeature(XMLUni::fgXercesSchema, true);
    SetFeature(XMLUni::fgXercesSchemaFullChecking, true);
    SetFeature(XMLUni::fgDOMElementContentWhitespace, false);
    SetFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    SetFeature(XMLUni::fgDOMDatatypeNormalization, true);
    static const XMLCh kEmpty[] = {0};
    if (sharedSchemas_) {
        // The shared pool is locked: nothing of a document is cached in it.
        SetFeature(XMLUni::fgXercesCacheGrammarFromParse, false);
        if (namespaces.count(std::wstring()) != 0)
            SetProperty(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation, kEmpty);
        return;
    }
    SetFeature(XMLUni::fgXercesCacheGrammarFromParse, true);
    parser_->resetCachedGrammarPool();

    for (const auto& entry : namespaces) {
        IResourceStream_t schema(entry.second.schemaId, "XSD");
        xercesc::Grammar* grammar = errorHandler_.Guard([&] {
            return parser_->loadGrammar(schema.GetInputSource(), xercesc::Grammar::SchemaGrammarType, true);
        });
        if (!grammar)
            throw Exception_t(__FILE__, __LINE__,
                              "Error: \nMessage: schema " + std::to_string(entry.second.schemaId) + " could not be loaded");
        // Any non-null location makes the parser use the cached grammar of the empty namespace,
        // so documents without a namespace are validated although they name no schema.
        if (entry.first.empty()) SetProperty(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation, kEmpty);
    }
}

xercesc::DOMDocument* LSParser_t::Parse(xercesc::DOMLSInput* input)
{
    xercesc::DOMDocument* document = nullptr;
    depthFilter_.Reset();
    // The parser holds a whole tag, and a whole text, in memory: the input ends at the first one
    // past the streaming reader's limits (a text's UTF-8 bytes: up to three for each UTF-16 unit),
    // and that, not the cut, is the document's fault.
    InputLimitReport_t limit;
    xercesc::Wrapper4DOMLSInput inner(input, nullptr, false);
    LimitedInputSource_t source(inner, kMarkupSizeLimit, 3 * kTextSizeLimit, limit);
    xercesc::Wrapper4InputSource limited(&source, false);
    const auto throwIfCut = [&] {
        if (limit.exceeded)
            throw Exception_t(__FILE__, __LINE__,
                              InputLimitMessage(limit, ToNarrow(inner.getSystemId()), kMarkupSizeLimit, kTextSizeLimit));
    };
    try {
        document = errorHandler_.Guard([&] { return parser_->parse(&limited); });
    } catch (const xercesc::OutOfMemoryException&) {
        throw Exception_t(__FILE__, __LINE__, "Fatal Error: \nMessage: out of memory");
    } catch (const Exception_t&) {
        throwIfCut();
        if (!depthFilter_.Exceeded()) throw;
        throw Exception_t(__FILE__, __LINE__,
                          "Fatal Error: \nMessage: elements nested more than " +
                              std::to_string(kElementDepthLimit) + " deep");
    }
    throwIfCut();
    if (!document || !document->getDocumentElement())
        throw Exception_t(__FILE__, __LINE__, "Fatal Error: \nMessage: the document has no root element");
    return document;
}

} // namespace xml
