#ifndef NET_EXCEPTION_H
#define NET_EXCEPTION_H
// NET_Exception.h - the failures of HTTP requests: no usable exchange (with the HTTP status or
// the transfer's own error number), a reply line that could not be read, refused proxy
// credentials. Each keeps the URL it concerns.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace net {

// The numbers a failed exchange carries when no HTTP status explains it.
enum : std::int32_t {
    kNoReply = 0,
    kTimeout = 12002,
    kBadUrl = 12005,       // not a URL, or a scheme other than https
    kCancelled = 12017,
    kCannotConnect = 12029,
    kConnectionLost = 12030,
    kUntrustedServer = 12045,  // the server's certificate did not verify
    kReplyTooLarge = 12046,
    kReplyShort = 12047,       // fewer bytes than the reply announced
};

class HttpException_t : public glo::Exception_t {
public:
    HttpException_t(const char* sourceFile, unsigned line, std::string url, std::string message = {});
    const std::string& GetUrl() const noexcept { return url_; }

private:
    std::string url_;
};

class HttpCommError_t : public HttpException_t {
public:
    HttpCommError_t(const char* sourceFile, unsigned line, std::string url, std::int32_t code, std::string message = {});
    std::int32_t GetCode() const noexcept { return code_; }

private:
    std::int32_t code_;
};

class HttpReadFailure_t : public HttpException_t {
public:
    using HttpException_t::HttpException_t;
};

class HttpProxyFail_t : public HttpException_t {
public:
    using HttpException_t::HttpException_t;
};

} // namespace net

#endif
