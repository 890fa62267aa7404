#ifndef GDI_EXCEPTION_H
#define GDI_EXCEPTION_H
// GDI_Exception.h - the drawing failures and the one failure policy of drawing calls.

#include "glo/GLO_Exception.h"

#include <cstdint>

namespace gdi {

class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {}, std::string extra = {});
};

// A failed drawing call or a failed creation or selection of a drawing object. Empty message;
// the detail is the drawing layer's last error code in decimal, taken when the object is built.
class RenderFailed_t : public Exception_t {
public:
    RenderFailed_t(const char* sourceFile, unsigned line);
    RenderFailed_t(const char* sourceFile, unsigned line, std::uint32_t code);
    std::uint32_t GetCode() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

// Error codes a failed call may leave that are not worth stopping a drawing for: the target
// went away (a switched or locked desktop, a window closed meanwhile).
enum : std::uint32_t { kErrorAccessDenied = 5, kErrorInvalidHandle = 6 };

// Reads the last error first; returns quietly when result is true or the error is one of the
// two above; otherwise throws RenderFailed_t with the caller's file and line.
void VerifyGdiCall(bool result, const char* sourceFile, unsigned line);
// The same test for a given error code (the drawing layer's LastError of the failed call).
void VerifyGdiCall(bool result, std::uint32_t lastError, const char* sourceFile, unsigned line);

} // namespace gdi

#endif
