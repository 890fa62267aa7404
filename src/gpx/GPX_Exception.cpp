/*
 * Both constructors only pass the source position and message up the class chain; glo::Exception_t
 * additionally gets an empty string.
 */
#include "gpx/GPX_Exception.h"

namespace gpx {

Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string())
{
}

InvalidGpxFile_t::InvalidGpxFile_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message))
{
}

} // namespace gpx
