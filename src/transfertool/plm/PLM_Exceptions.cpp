/*
 * Builds the messages of the desktop failures: the types that take a text use a fixed one when it
 * is empty, and the two that take a code keep it for the handler.
 */
#include "PLM_Exceptions.h"

namespace plm {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::CommunicationsError_t(sourceFile, line, message.empty() ? "Palm desktop error" : std::move(message))
{
}

// The number stands in the message too, as a signed decimal such as -5.
Error_t::Error_t(const char* sourceFile, unsigned line, std::int32_t code)
    : Exception_t(sourceFile, line, "Palm desktop error. Error code: " + std::to_string(code)), code_(code)
{
}

PalmMissing_t::PalmMissing_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, message.empty() ? "No Palm folder is set" : std::move(message))
{
}

UserDataMissing_t::UserDataMissing_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, message.empty() ? "The Palm folder holds no users" : std::move(message))
{
}

InstaideMissing_t::InstaideMissing_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, message.empty() ? "The Palm folder cannot take files to install" : std::move(message))
{
}

// Derives from glo::Exception_t directly, so a handler for this namespace's Exception_t does not
// catch it.
ConError_t::ConError_t(const char* sourceFile, unsigned line, std::int32_t code)
    : glo::Exception_t(sourceFile, line, "No such conduit", {}), code_(code)
{
}

} // namespace plm
