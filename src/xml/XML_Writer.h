#ifndef XML_WRITER_H
#define XML_WRITER_H
// XML_Writer.h - writes whole documents as UTF-8 without a byte-order mark, indented.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_DomErrorHandler.h"
#include "xml/XML_XercesUser.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMImplementationLS;
class DOMLSSerializer;
XERCES_CPP_NAMESPACE_END

namespace xml {

class OStream_t;

// The layout is the parser's pretty printer: an XML declaration
// <?xml version="1.0" encoding="UTF-8" standalone="no" ?>, line feeds, two blanks per level,
// no blank lines between elements; namespace declarations that the DOM implies are added.
class Writer_t : public glo::NonCopyable_t {
public:
    Writer_t();
    virtual ~Writer_t();

    // Writes the document and completes the stream; asserts that the document exists.
    void Write(OStream_t& stream, const xercesc::DOMDocument* document);

private:
    XercesUser_t user_;
    DomErrorHandler_t errorHandler_;
    xercesc::DOMImplementationLS* implementation_ = nullptr;
    xercesc::DOMLSSerializer* serializer_ = nullptr;
};

} // namespace xml

#endif
