#ifndef XML_EXCEPTION_H
#define XML_EXCEPTION_H
// XML_Exception.h - the XML layer's exceptions and the translation of the parser's own exceptions.

#include "glo/GLO_Exception.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class XMLException;
class DOMException;
class SAXException;
XERCES_CPP_NAMESPACE_END

namespace xml {

// Every failure of the layer: unreadable, malformed or invalid documents, parser failures.
class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message);
};

// A well-formed document that breaks its schema: the parser's first error short of a fatal one.
// What the document holds can still be read without validation.
class InvalidDocument_t : public Exception_t {
public:
    InvalidDocument_t(const char* sourceFile, unsigned line, std::string message);
};

class DomException_t : public Exception_t {
public:
    DomException_t(const char* sourceFile, unsigned line, std::string message, int code);
    int GetCode() const noexcept { return code_; }

private:
    int code_;
};

class SaxException_t : public Exception_t {
public:
    SaxException_t(const char* sourceFile, unsigned line, std::string message);
};

// The document name may be empty; with one, the message starts with a line naming it.
[[noreturn]] void ThrowXmlException(const xercesc::XMLException& e, const std::string& documentName);
[[noreturn]] void ThrowDomException(const xercesc::DOMException& e, const std::string& documentName);
[[noreturn]] void ThrowSaxException(const xercesc::SAXException& e, const std::string& documentName);

// The message texts, apart from the throwing.
std::string FormatXmlExceptionMessage(const std::string& parserMessage, const std::string& documentName);
std::string FormatDomExceptionMessage(int code, const std::string& documentName);
std::string FormatSaxExceptionMessage(const std::string& saxMessage, const std::string& documentName);

} // namespace xml

#endif
