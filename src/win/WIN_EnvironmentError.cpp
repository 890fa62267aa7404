/*
 * Turns platform-layer failures into exceptions that carry a sentence of their own.
 */
#include "win/WIN_EnvironmentError.h"

#include "pal/PAL_Error.h"

namespace win {

// The base is built before text_, so the message copies text before it is moved.
EnvironmentError_t::EnvironmentError_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string text)
    : Error_t(sourceFile, line, code, FormatErrorMessage(code) + text + "\n"), text_(std::move(text))
{
}

void ThrowEnvironmentError(const char* sourceFile, unsigned line, const pal::SystemError_t& error)
{
    throw EnvironmentError_t(sourceFile, line, static_cast<std::uint32_t>(error.Code()), error.what());
}

} // namespace win
