#ifndef XML_DOMERRORHANDLER_H
#define XML_DOMERRORHANDLER_H
// XML_DomErrorHandler.h - turns the parser's and the writer's errors into xml::Exception_t.

#include "xml/XML_Exception.h"

#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstdint>
#include <string>
#include <type_traits>

namespace xml {

// The parser reports an error while its own code is on the stack, so the handler does not
// throw through it: it keeps the first error, asks the parser to stop, and the caller throws
// it with ThrowIfFailed once the parser has returned. Warnings are ignored.
class DomErrorHandler_t : public xercesc::DOMErrorHandler {
public:
    enum class Severity_t { kWarning, kError, kFatalError };

    ~DomErrorHandler_t() override = default;
    bool handleError(const xercesc::DOMError& error) override;

    bool HasFailed() const noexcept { return failed_; }
    // Throws the kept error and forgets it: xml::InvalidDocument_t for an error, xml::Exception_t
    // for a fatal error; does nothing without one.
    void ThrowIfFailed();
    void Reset() noexcept;

    // Runs a call into Xerces and returns its result. An error the handler kept wins over the
    // exception Xerces threw for it; either way the caller gets xml::Exception_t.
    template <class Call>
    auto Guard(Call&& call) -> decltype(call())
    {
        Reset();
        try {
            if constexpr (std::is_void_v<decltype(call())>) {
                call();
                ThrowIfFailed();
                return;
            } else {
                auto result = call();
                ThrowIfFailed();
                return result;
            }
        } catch (const xercesc::XMLException& e) {
            ThrowIfFailed();
            ThrowXmlException(e, "");
        } catch (const xercesc::DOMException& e) {
            ThrowIfFailed();
            ThrowDomException(e, "");
        } catch (const xercesc::SAXException& e) {
            ThrowIfFailed();
            ThrowSaxException(e, "");
        }
    }

    // The parser's message is its complaint that an xsi:schemaLocation does not hold pairs of
    // namespace and address. The parser stops there as at a fault of the XML itself, but a schema
    // location is only a hint about the document's schemas: the document is taken as one that
    // breaks its schemas (an error, not a fatal error).
    static bool IsSchemaLocationFault(const XMLCh* message);

    // "Error: " or "Fatal Error: ", then "\nFile Path: <uri>, line: <l>, char: <c>" when the
    // location has a URI, then "\nMessage: <message>" when there is one.
    static std::string FormatMessage(Severity_t severity, const std::string& uri, std::uint64_t line,
                                     std::uint64_t column, const std::string& message);

private:
    bool failed_ = false;
    bool invalid_ = false;
    std::string message_;
};

} // namespace xml

#endif
