// UPD_ServerSession.cpp - the exchange with the update server.
#include "upd/UPD_ServerSession.h"

#include "net/NET_Utilities.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_PrivateFolder.h"
#include "upd/UPD_Settings.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_DebugServer.h"
#include "xml/XML_Exception.h"

namespace upd {

InvalidRequest_t::InvalidRequest_t(const char* sourceFile, unsigned line, std::string request)
    : glo::Exception_t(sourceFile, line, std::string(), std::string()), request_(std::move(request))
{
}

InvalidResponse_t::InvalidResponse_t(const char* sourceFile, unsigned line, std::string text)
    : glo::Exception_t(sourceFile, line, std::string(), std::string()), text_(std::move(text))
{
}

ServerSession_t::ServerSession_t(std::string agent, std::string versionText, std::string host, std::uint16_t port)
    : connection_(std::move(host), port)
{
    connection_.userAgent = agent + " " + versionText;
}

ServerSession_t::ServerSession_t(const Settings_t& settings)
    : ServerSession_t(win::GetAppMetaData().GetProductName(), win::GetAppMetaData().GetVersionText(),
                      settings.GetWebServer(), settings.GetPort())
{
}

std::string DebugLogPath()
{
    return pal::UserDataFolder() + "/VELMOR/" + win::GetAppMetaData().GetProductName() + "/Logs/XMLDebug.txt";
}

namespace {

// Only while debug logging is on; nothing of it may end the exchange. The texts hold no
// credentials (those never leave the connection).
void WriteDebugCopy(const std::string& request, const std::string& reply)
{
    if (!win::DebugLoggingOn.load()) return;
    try {
        pal::EnsurePrivateFolder(pal::UserDataFolder(), "VELMOR/" + win::GetAppMetaData().GetProductName() + "/Logs");
        win::DebugServer_t log(DebugLogPath());
        log.Write(request);
        log.Write("\n");
        log.Write(reply);
        log.Write("\n");
    } catch (...) {
    }
}

} // namespace

xml::WildcardPtr_t PostRequest(net::Connection_t& connection, const std::string& objectPath,
                               const updpc2::Requests_t& requests, TextPosterIntf_t& poster)
{
    const std::string request = updpc2::WriteDocument(requests);
    const std::optional<std::string> reply = poster.Post(connection, objectPath, "req=" + net::UrlEncode(request));
    if (!reply) throw net::HttpCommError_t("UPD_ServerSession", 59, objectPath, 0);
    WriteDebugCopy(request, *reply);
    try {
        return updpc2::ReadDocument(*reply);
    } catch (const xml::Exception_t&) {
        if (reply->compare(0, 3, "400") == 0) throw InvalidRequest_t("UPD_ServerSession", 82, request);
        throw InvalidResponse_t("UPD_ServerSession", 86);
    }
}

updpc2::Responses_t ServerSession_t::Exchange(const updpc2::Requests_t& requests, const std::string& objectPath,
                                              TextPosterIntf_t& poster)
{
    const xml::WildcardPtr_t root = PostRequest(connection_, objectPath, requests, poster);
    const auto* responses = dynamic_cast<const updpc2::Responses_t*>(root.Get());
    if (!responses) throw InvalidResponse_t("UPD_ServerSession", 124);
    return *responses;
}

updpc2::Responses_t ServerSession_t::Exchange(const updpc2::Requests_t& requests, const Settings_t& settings,
                                              TextPosterIntf_t& poster)
{
    return Exchange(requests, settings.GetUrlPath() + settings.GetPCUpdateServletName(), poster);
}

} // namespace upd
