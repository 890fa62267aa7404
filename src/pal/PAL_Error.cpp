#include "pal/PAL_Error.h"

#include <cerrno>
#include <cstring>

namespace pal {

SystemError_t::SystemError_t(int code, const std::string& what)
    : std::runtime_error(what + ": " + ErrorText(code)), code_(code) {}

int LastError() noexcept { return errno; }

std::string ErrorText(int code)
{
    if (code <= 0 || code > 4095) return {};
    char buffer[256];
    // GNU strerror_r returns a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return {};
    return text;
}

void ThrowLastError(const std::string& what)
{
    throw SystemError_t(errno, what);
}

} // namespace pal
