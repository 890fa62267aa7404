#ifndef PAL_ERROR_H
#define PAL_ERROR_H
// PAL_Error.h - the platform layer's one error type: a failed system call with its errno.
// The foundation library turns it into win::Error_t at its boundary.

#include <stdexcept>
#include <string>

namespace pal {

class SystemError_t : public std::runtime_error {
public:
    // code is an errno value; what names the operation and its object.
    SystemError_t(int code, const std::string& what);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// The calling thread's last system error (errno).
int LastError() noexcept;

// The C library's English text for an errno value, without a trailing line break;
// empty when the library has no text for it.
std::string ErrorText(int code);

// Throws SystemError_t for the current errno.
[[noreturn]] void ThrowLastError(const std::string& what);

} // namespace pal

#endif
