/*
 * Holds the first Xerces DOM error as text plus a flag until the parser's code has left the stack.
 * handleError classifies and formats it, ThrowIfFailed later turns it into one of two exception
 * types, and Reset empties the handler. Only one error is held at a time, so a handler must be
 * reset before it serves another run.
 */
#include "xml/XML_DomErrorHandler.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_Exception.h"
#include "xml/XML_String.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLMsgLoader.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>
#include <string>

namespace xml {

// Severity kError, "a.xml", 3, 7 and "bad" give "Error: ", then "File Path: a.xml, line: 3, char:
// 7" and "Message: bad" on lines of their own.
std::string DomErrorHandler_t::FormatMessage(Severity_t severity, const std::string& uri, std::uint64_t line,
                                             std::uint64_t column, const std::string& message)
{
    std::string detail;
    if (!uri.empty())
        detail += "\nFile Path: " + uri + ", line: " + std::to_string(line) + ", char: " + std::to_string(column);
    if (!message.empty()) detail += "\nMessage: " + message;
    return (severity == Severity_t::kFatalError ? "Fatal Error: " : "Error: ") + detail;
}

bool DomErrorHandler_t::IsSchemaLocationFault(const XMLCh* message)
{
    // The parser's own text for that fault, from its message catalogue.
    static const std::u16string kText = [] {
        const XercesUser_t user;  // the catalogue needs the platform, which a caller may not have started
        // The limit of 511 leaves the last of the 512 zeroed units as terminator. The loader is
        // declared after user, so it is destroyed while the platform is still held.
        XMLCh text[512] = {};
        const std::unique_ptr<xercesc::XMLMsgLoader> loader(
            xercesc::XMLPlatformUtils::loadMsgSet(xercesc::XMLUni::fgXMLErrDomain));
        if (!loader || !loader->loadMsg(xercesc::XMLErrs::BadSchemaLocation, text, 511)) return std::u16string();
        return std::u16string(text);
    }();
    // If the catalogue text could not be loaded, kText stays empty for the rest of the run,
    // nothing matches and the fault stays fatal.
    return message && !kText.empty() && xercesc::XMLString::equals(message, kText.c_str());
}

// Returning true lets the parser go on; false asks it to stop.
bool DomErrorHandler_t::handleError(const xercesc::DOMError& error)
{
    Severity_t severity;
    switch (error.getSeverity()) {
    case xercesc::DOMError::DOM_SEVERITY_WARNING: return true;
    case xercesc::DOMError::DOM_SEVERITY_ERROR: severity = Severity_t::kError; break;
    case xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR:
        severity = IsSchemaLocationFault(error.getMessage()) ? Severity_t::kError : Severity_t::kFatalError;
        break;
    // An unknown severity counts as fatal.
    default: severity = Severity_t::kFatalError; break;
    }
    // Later errors are often consequences of the first, so they do not overwrite it. Without a
    // location uri stays empty and the path line is left out.
    if (!failed_) {
        std::string uri;
        std::uint64_t line = 0;
        std::uint64_t column = 0;
        if (const xercesc::DOMLocator* location = error.getLocation()) {
            uri = ToNarrow(location->getURI());
            line = location->getLineNumber();
            column = location->getColumnNumber();
        }
        message_ = FormatMessage(severity, uri, line, column, ToNarrow(error.getMessage()));
        failed_ = true;
        invalid_ = severity == Severity_t::kError;
    }
    return false;
}

void DomErrorHandler_t::ThrowIfFailed()
{
    if (!failed_) return;
    // The state is moved out and reset before the throw, so the handler can be used again and a
    // second call does not throw the same error.
    std::string message = std::move(message_);
    const bool invalid = invalid_;
    Reset();
    if (invalid) throw InvalidDocument_t(__FILE__, __LINE__, std::move(message));
    throw Exception_t(__FILE__, __LINE__, std::move(message));
}

void DomErrorHandler_t::Reset() noexcept
{
    failed_ = false;
    invalid_ = false;
    message_.clear();
}

} // namespace xml
