/*
 * Configures the parser and parses within the constructor, so a constructed reader already holds
 * its document.
 */
#include "xml/XML_Reader.h"

#include <xercesc/util/XMLUni.hpp>

namespace xml {

Reader_t::Reader_t(xercesc::DOMLSInput* input, const NamespaceMap_t& namespaces, ElementSink_t* sink)
    : parser_(namespaces)
{
    parser_.SetElementSink(sink);
    parser_.ResetDocumentPool();
    parser_.SetFeature(xercesc::XMLUni::fgDOMNamespaces, true);
    if (namespaces.empty())
        parser_.SetValidation(2);
    else
        parser_.LoadSchemas(namespaces);
    // The parser owns the document; declared before document_, it is destroyed after it.
    document_ = std::make_unique<DomDocument_t>(parser_.Parse(input), false);
}

} // namespace xml
