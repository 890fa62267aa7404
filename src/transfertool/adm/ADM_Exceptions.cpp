/*
 * Passes the source name, line and text of each user-data failure on to glo::Exception_t; the
 * derived types add no data, so only their type tells them apart.
 */
#include "ADM_Exceptions.h"

namespace adm {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), {})
{
}

InvalidFileFormat_t::InvalidFileFormat_t(const char* sourceFile, unsigned line) : Exception_t(sourceFile, line) {}

VersionMismatch_t::VersionMismatch_t(const char* sourceFile, unsigned line) : Exception_t(sourceFile, line) {}

TooLarge_t::TooLarge_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

} // namespace adm
