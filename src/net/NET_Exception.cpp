#include "net/NET_Exception.h"

namespace net {

HttpException_t::HttpException_t(const char* sourceFile, unsigned line, std::string url, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string()), url_(std::move(url))
{
}

HttpCommError_t::HttpCommError_t(const char* sourceFile, unsigned line, std::string url, std::int32_t code, std::string message)
    : HttpException_t(sourceFile, line, std::move(url), std::move(message)), code_(code)
{
}

} // namespace net
