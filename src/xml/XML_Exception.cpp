/*
 * Turns the three kinds of Xerces exception into this namespace's own types. Each Throw function
 * takes the parser's text or code, has the matching Format function build the message and throws
 * the result. The Format functions share FirstLine, which names the document when the caller knows
 * it.
 */
#include "xml/XML_Exception.h"

#include "xml/XML_String.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace xml {

namespace {

// The prefix brings the opening quote and this adds the closing one: "Error in document: '" with
// "a.xml" gives "Error in document: 'a.xml'" and a line break. An empty name drops the whole line.
std::string FirstLine(const char* prefix, const std::string& documentName)
{
    if (documentName.empty()) return {};
    return prefix + documentName + "'\n";
}

} // namespace

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string())
{
}

// The code is kept beside the text, so it need not be parsed out of the message.
DomException_t::DomException_t(const char* sourceFile, unsigned line, std::string message, int code)
    : Exception_t(sourceFile, line, std::move(message)), code_(code)
{
}

InvalidDocument_t::InvalidDocument_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

SaxException_t::SaxException_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

std::string FormatXmlExceptionMessage(const std::string& parserMessage, const std::string& documentName)
{
    return FirstLine("Error in document: '", documentName) + "Exception message is: " + parserMessage;
}

// Code 8 without a document name gives "Dom Exception code is: 8", followed by the parser's own
// text on a new line if it has one.
std::string FormatDomExceptionMessage(int code, const std::string& documentName)
{
    std::string message = FirstLine("Dom Error in document: '", documentName) + "Dom Exception code is: " +
                          std::to_string(code);
    // Holds the platform, which the message lookup needs, until the text has been converted.
    XercesUser_t user;
    XMLCh text[2048] = {};
    // A failed or empty lookup is no error: the message then ends with the code.
    if (xercesc::DOMImplementation::loadDOMExceptionMsg(static_cast<short>(code), text, 2047) && text[0] != 0)
        message += "\nDom Exception Message is: " + ToNarrow(text);
    return message;
}

std::string FormatSaxExceptionMessage(const std::string& saxMessage, const std::string& documentName)
{
    return FirstLine("Sax Error in document: '", documentName) + "Sax Exception message is: " + saxMessage;
}

void ThrowXmlException(const xercesc::XMLException& e, const std::string& documentName)
{
    // The source position recorded is the one in this function, not the caller's; the same goes
    // for the two functions below.
    throw Exception_t(__FILE__, __LINE__, FormatXmlExceptionMessage(ToNarrow(e.getMessage()), documentName));
}

void ThrowDomException(const xercesc::DOMException& e, const std::string& documentName)
{
    throw DomException_t(__FILE__, __LINE__, FormatDomExceptionMessage(e.code, documentName), e.code);
}

void ThrowSaxException(const xercesc::SAXException& e, const std::string& documentName)
{
    throw SaxException_t(__FILE__, __LINE__, FormatSaxExceptionMessage(ToNarrow(e.getMessage()), documentName));
}

} // namespace xml
