/*
 * Compiles the schemas a namespace map names into a Xerces grammar pool, once for each set, and
 * gives later callers the same pool. A call turns the map into a text key and looks it up under a
 * mutex; on a miss it loads the schemas, builds their content models, locks the pool and stores
 * it, in that order. A failure throws before anything is stored. Parser errors go to a handler
 * that keeps the first, and the loading loop throws it.
 */
#include "xml/XML_Grammars.h"

#include "xml/XML_DomErrorHandler.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_Resources.h"
#include "xml/XML_String.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4DOMLSInput.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/common/Grammar.hpp>
#include <xercesc/validators/schema/ComplexTypeInfo.hpp>
#include <xercesc/validators/schema/SchemaElementDecl.hpp>
#include <xercesc/validators/schema/SchemaGrammar.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace xml {

namespace {

using xercesc::XMLUni;

// Keeps the first error of a schema's compilation, as the parsers word it.
class GrammarErrors_t : public xercesc::DefaultHandler {
public:
    // Nothing a schema names is fetched.
    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override
    {
        static const XMLByte kNothing[] = {0};
        static const XMLCh kEmptyId[] = {0};
        // The parser deletes the source it is given, so every call makes a new one; the bytes are
        // static, and false keeps the source from freeing them.
        return new xercesc::MemBufInputSource(kNothing, 0, kEmptyId, false);
    }
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override { Keep(DomErrorHandler_t::Severity_t::kError, e); }
    void fatalError(const xercesc::SAXParseException& e) override { Keep(DomErrorHandler_t::Severity_t::kFatalError, e); }
    void ThrowIfFailed()
    {
        // An empty message stands for no error. The swap clears the field before the throw, so an
        // error is reported once.
        if (message_.empty()) return;
        std::string message;
        message.swap(message_);
        throw Exception_t(__FILE__, __LINE__, std::move(message));
    }

private:
    // Returns normally, so after a plain error the parser goes on and may report more; even a
    // fatal error is dropped once message_ is filled.
    void Keep(DomErrorHandler_t::Severity_t severity, const xercesc::SAXParseException& e)
    {
        if (message_.empty())
            message_ = DomErrorHandler_t::FormatMessage(severity, ToNarrow(e.getSystemId()), e.getLineNumber(),
                                                        e.getColumnNumber(), ToNarrow(e.getMessage()));
    }
    std::string message_;
};

void CompileInto(xercesc::XMLGrammarPool& pool, const NamespaceMap_t& namespaces)
{
    // Must outlive the parser, which keeps pointers to it as handler and resolver; declared first,
    // it is destroyed last.
    GrammarErrors_t errors;
    std::unique_ptr<xercesc::SAX2XMLReader> parser(
        xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager, &pool));
    parser->setErrorHandler(&errors);
    parser->setEntityResolver(&errors);
    parser->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    parser->setFeature(XMLUni::fgXercesSchema, true);
    parser->setFeature(XMLUni::fgXercesSchemaFullChecking, true);
    parser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    parser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    for (const auto& entry : namespaces) {
        IResourceStream_t schema(entry.second.schemaId, "XSD");
        // false leaves the input with the stream that owns it; the wrapper would otherwise free it
        // a second time.
        xercesc::Wrapper4DOMLSInput source(schema.GetInputSource(), nullptr, false);
        xercesc::Grammar* grammar = nullptr;
        try {
            // true puts the compiled grammar into the pool, where it stays after the parser is
            // gone.
            grammar = parser->loadGrammar(source, xercesc::Grammar::SchemaGrammarType, true);
        } catch (const xercesc::XMLException& e) {
            // The handler's message is preferred, since it carries the line and column; the
            // exception itself is translated when the handler has none.
            errors.ThrowIfFailed();
            ThrowXmlException(e, "");
        } catch (const xercesc::SAXException& e) {
            errors.ThrowIfFailed();
            ThrowSaxException(e, "");
        }
        errors.ThrowIfFailed();
        if (!grammar)
            throw Exception_t(__FILE__, __LINE__,
                              "Error: \nMessage: schema " + std::to_string(entry.second.schemaId) + " could not be loaded");
    }
}

// Xerces builds a complex type's content model the first time a parser meets the type, without a
// lock: parsers on several threads sharing the pool's grammars would build it side by side (one
// copy kept, the others lost, and a data race). Built here once, before the pool is shared.
void BuildContentModels(xercesc::XMLGrammarPool& pool)
{
    xercesc::RefHashTableOfEnumerator<xercesc::Grammar> grammars = pool.getGrammarEnumerator();
    while (grammars.hasMoreElements()) {
        xercesc::Grammar& grammar = grammars.nextElement();
        if (grammar.getGrammarType() != xercesc::Grammar::SchemaGrammarType) continue;
        auto& schema = static_cast<xercesc::SchemaGrammar&>(grammar);
        if (xercesc::RefHashTableOf<xercesc::ComplexTypeInfo>* types = schema.getComplexTypeRegistry()) {
            xercesc::RefHashTableOfEnumerator<xercesc::ComplexTypeInfo> each(types, false);
            while (each.hasMoreElements()) each.nextElement().getContentModel();
        }
        xercesc::RefHash3KeysIdPoolEnumerator<xercesc::SchemaElementDecl> elements = schema.getElemEnumerator();
        while (elements.hasMoreElements())
            if (xercesc::ComplexTypeInfo* type = elements.nextElement().getComplexTypeInfo()) type->getContentModel();
    }
}

} // namespace

xercesc::XMLGrammarPool* CompiledSchemas(const NamespaceMap_t& namespaces)
{
    const XercesUser_t user;
    // Never destroyed: parsers may be made during static destruction.
    static std::mutex* mutex = new std::mutex;
    static auto* pools = new std::map<std::string, xercesc::XMLGrammarPool*>;
    std::string key = std::to_string(ResourceLoaderGeneration()) + '\n';
    for (const auto& entry : namespaces) key += ToNarrow(entry.first) + '\n' + std::to_string(entry.second.schemaId) + '\n';
    // Held through the compilation: a second thread asking for the same set waits and then finds
    // the pool instead of compiling it again.
    std::lock_guard<std::mutex> lock(*mutex);
    const auto found = pools->find(key);
    if (found != pools->end()) return found->second;
    auto pool = std::make_unique<xercesc::XMLGrammarPoolImpl>(xercesc::XMLPlatformUtils::fgMemoryManager);
    CompileInto(*pool, namespaces);
    BuildContentModels(*pool);
    // Comes after the loading, because a locked pool takes no more grammars.
    pool->lockPool();
    return pools->emplace(key, pool.release()).first->second;
}

} // namespace xml
