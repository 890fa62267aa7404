#ifndef UPD_SERVERSESSION_H
#define UPD_SERVERSESSION_H
// UPD_ServerSession.h - the exchange with the update server: the request document posted as
// the form field "req" (through whatever runs the request, the text exchange dialog in the
// program), the reply parsed and validated as a Responses document.

#include "glo/GLO_Exception.h"
#include "net/NET_HttpFile.h"
#include "upd/UPDPC2_Update.h"

#include <optional>
#include <string>

namespace upd {

class Settings_t;

// The server rejected the request: the reply is no document and begins with "400". Keeps the
// request's text.
class InvalidRequest_t : public glo::Exception_t {
public:
    InvalidRequest_t(const char* sourceFile, unsigned line, std::string request);
    const std::string& GetRequest() const noexcept { return request_; }

private:
    std::string request_;
};

// The reply cannot be used (not valid, another root, not one response, another part number).
class InvalidResponse_t : public glo::Exception_t {
public:
    InvalidResponse_t(const char* sourceFile, unsigned line, std::string text = {});
    const std::string& GetText() const noexcept { return text_; }

private:
    std::string text_;
};

// Runs one POST on the connection and gives its reply text; none when there was no reply (the
// runner has told the user why, where there was a failure).
class TextPosterIntf_t {
public:
    virtual ~TextPosterIntf_t() = default;
    virtual std::optional<std::string> Post(net::Connection_t& connection, const std::string& objectPath,
                                            const std::string& body) = 0;
};

class ServerSession_t {
public:
    // A server of its own (tests, downloads).
    ServerSession_t(std::string agent, std::string versionText, std::string host, std::uint16_t port);
    // The update server of the settings (which must be set up).
    explicit ServerSession_t(const Settings_t& settings);

    net::Connection_t& GetConnection() noexcept { return connection_; }
    bool IsSecure() const noexcept { return true; }

    // The exchange; net::HttpCommError_t (code 0) when there was no reply, InvalidRequest_t,
    // InvalidResponse_t.
    updpc2::Responses_t Exchange(const updpc2::Requests_t& requests, const std::string& objectPath,
                                 TextPosterIntf_t& poster);
    // With the object path of the settings: UpdateUrlPath and the servlet's name.
    updpc2::Responses_t Exchange(const updpc2::Requests_t& requests, const Settings_t& settings, TextPosterIntf_t& poster);

private:
    net::Connection_t connection_;
};

// The posting and parsing steps of the exchange: the parsed root of the reply.
xml::WildcardPtr_t PostRequest(net::Connection_t& connection, const std::string& objectPath,
                               const updpc2::Requests_t& requests, TextPosterIntf_t& poster);

// The debug log of the exchanges (XMLDebug.txt in the program's log folder).
std::string DebugLogPath();

} // namespace upd

#endif
