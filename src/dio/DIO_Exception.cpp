/*
 * Passes file, line, message and extra text up to the glo base; only the system-error type works
 * out its own message, by looking up its code.
 */
#include "dio/DIO_Exception.h"

#include <cstring>
#include <utility>

namespace dio {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message, std::string extra)
    : glo::Exception_t(sourceFile, line, std::move(message), std::move(extra))
{
}

BadStackException_t::BadStackException_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

namespace {

std::string SystemText(std::uint32_t code)
{
    char buffer[256];
    // An empty string up front keeps the buffer readable even if the lookup writes nothing to it.
    buffer[0] = '\0';
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

// Code 32, for example, gives the system's text for 32 as message and "32" as extra text.
WindowsError_t::WindowsError_t(const char* sourceFile, unsigned line, std::uint32_t code)
    : Exception_t(sourceFile, line, SystemText(code), std::to_string(code)), code_(code)
{
}

CallFailed_t::CallFailed_t(const char* sourceFile, unsigned line, std::string message, std::string extra)
    : Exception_t(sourceFile, line, std::move(message), std::move(extra))
{
}

} // namespace dio
