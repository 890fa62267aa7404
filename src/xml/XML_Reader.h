#ifndef XML_READER_H
#define XML_READER_H
// XML_Reader.h - one parse of one document with its own parser; the DOM dies with the reader.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_DomDocument.h"
#include "xml/XML_LSParser.h"
#include "xml/XML_NamespaceMap.h"

#include <memory>

namespace xml {

class Reader_t : public glo::NonCopyable_t {
public:
    // Parses at once: against the map's schemas when it has entries, otherwise validating only
    // where the document brings a grammar of its own.
    // The sink, when given, is told of every completed element (see xml::ElementSink_t).
    Reader_t(xercesc::DOMLSInput* input, const NamespaceMap_t& namespaces, ElementSink_t* sink = nullptr);
    virtual ~Reader_t() = default;

    DomElement_t GetRootElement() const { return document_->GetDocumentElement(); }

private:
    LSParser_t parser_;
    std::unique_ptr<DomDocument_t> document_;
};

} // namespace xml

#endif
