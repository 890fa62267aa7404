#ifndef XML_DOMERRORHANDLER_H
#define XML_DOMERRORHANDLER_H
// XML_DomErrorHandler.h - turns the parser's and the writer's errors into xml::Exception_t.

#include <xercesc/dom/DOMErrorHandler.hpp>

#include <cstdint>
#include <string>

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
    // Throws the kept error as xml::Exception_t and forgets it; does nothing without one.
    void ThrowIfFailed();
    void Reset() noexcept;

    // "Error: " or "Fatal Error: ", then "\nFile Path: <uri>, line: <l>, char: <c>" when the
    // location has a URI, then "\nMessage: <message>" when there is one.
    static std::string FormatMessage(Severity_t severity, const std::string& uri, std::uint64_t line,
                                     std::uint64_t column, const std::string& message);

private:
    bool failed_ = false;
    std::string message_;
};

} // namespace xml

#endif
