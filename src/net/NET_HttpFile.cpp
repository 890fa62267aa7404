// NET_HttpFile.cpp - HTTP requests over libcurl.
#include "net/NET_HttpFile.h"

#include "net/NET_Utilities.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace net {

namespace {

struct CurlGlobal_t {
    CurlGlobal_t() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurl()
{
    static CurlGlobal_t global;
    (void)global;
}

const char* VerbName(Verb_t verb)
{
    static const char* const kNames[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};
    return kNames[verb];
}

std::int32_t CodeOf(CURLcode code)
{
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return kCancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM: return kUntrustedServer;
    case CURLE_OPERATION_TIMEDOUT: return kTimeout;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return kBadUrl;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kCannotConnect;
    case CURLE_PARTIAL_FILE: return kReplyShort;
    case CURLE_WRITE_ERROR: return kReplyTooLarge;
    default: return kConnectionLost;
    }
}

} // namespace

Connection_t::Connection_t(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}

std::string Connection_t::UrlOf(const std::string& objectPath) const
{
    const bool ipv6 = host_.find(':') != std::string::npos && host_.front() != '[';
    std::string url = "https://" + (ipv6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
    if (objectPath.empty() || objectPath.front() != '/') url += '/';
    return url + objectPath;
}

// One transfer's state, seen by libcurl's callbacks.
struct HttpFile_t::Transfer_t {
    Verb_t verb = kGet;
    std::string url;
    const std::string* body = nullptr;
    bool formBody = false, acceptText = false;
    const Sink_t* sink = nullptr;
    const Progress_t* progress = nullptr;
    std::atomic<bool>* cancel = nullptr;
    std::optional<std::uint64_t> contentLength;
    std::uint64_t received = 0;
    bool sinkFailed = false;
    std::exception_ptr sinkError;
    std::int32_t status = 0;
    std::int32_t connectStatus = 0;
    CURLcode result = CURLE_OK;
    std::string error;
};


HttpFile_t::HttpFile_t(Connection_t& connection)
    : connection_(connection), cancel_(std::make_shared<std::atomic<bool>>(false))
{
    EnsureCurl();
}

HttpFile_t::~HttpFile_t() = default;

void HttpFile_t::Close()
{
    url_.clear();
    reply_ = Reply_t();
}

const std::string& HttpFile_t::GetFileUrl() const
{
    glo::Assert(!url_.empty(), "NET_HttpFile", 100);
    return url_;
}

void HttpFile_t::Cancel() noexcept
{
    cancel_->store(true);
    const std::lock_guard<std::mutex> hold(wakeupLock_);
    if (void* multi = wakeup_.get()) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

namespace {

std::size_t WriteReply(char* data, std::size_t size, std::size_t count, void* user);
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// Drops the handle and the multi handle together.
struct Handles_t {
    CURL* easy = curl_easy_init();
    ~Handles_t() { curl_easy_cleanup(easy); }
};

} // namespace

void HttpFile_t::RunOnce(Transfer_t& t)
{
    Handles_t handles;
    CURL* curl = handles.easy;
    glo::Assert(curl != nullptr, "NET_HttpFile", __LINE__);
    const auto setString = [&](CURLoption option, const std::string& value) { curl_easy_setopt(curl, option, value.c_str()); };
    setString(CURLOPT_URL, t.url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = connection_.caFile;
    if (caFile.empty())
        if (const char* environment = std::getenv("SSL_CERT_FILE")) caFile = environment;
    if (!caFile.empty()) setString(CURLOPT_CAINFO, caFile);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (deadline_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
        const long ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(ms, 30000L));
    }
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    if (!connection_.userAgent.empty()) setString(CURLOPT_USERAGENT, connection_.userAgent);
    std::string credentials;
    if (connection_.proxyCredentials) {
        credentials = connection_.proxyCredentials->user + ":" + connection_.proxyCredentials->password;
        setString(CURLOPT_PROXYUSERPWD, credentials);
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    }
    curl_slist* headers = nullptr;
    if (t.acceptText) headers = curl_slist_append(headers, "Accept: text/*");
    if (t.verb == kPost && t.formBody) headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (t.verb == kPost) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        const std::string empty;
        const std::string& body = t.body ? *t.body : empty;
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else if (t.verb == kHead) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (t.verb != kGet) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, VerbName(t.verb));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    // A multi handle of its own, so that a cancel wakes the wait at once.
    std::shared_ptr<void> multi(curl_multi_init(), [](void* m) { curl_multi_cleanup(static_cast<CURLM*>(m)); });
    curl_multi_add_handle(static_cast<CURLM*>(multi.get()), curl);
    {
        const std::lock_guard<std::mutex> hold(wakeupLock_);
        wakeup_ = multi;
    }
    int running = 1;
    while (running) {
        if (cancel_->load()) {
            t.result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_perform(static_cast<CURLM*>(multi.get()), &running) != CURLM_OK) break;
        if (!running) break;
        curl_multi_poll(static_cast<CURLM*>(multi.get()), nullptr, 0, 100, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi.get()), &left))
        if (message->msg == CURLMSG_DONE && t.result == CURLE_OK) t.result = message->data.result;
    long status = 0, connectStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    t.status = static_cast<std::int32_t>(status);
    t.connectStatus = static_cast<std::int32_t>(connectStatus);
    t.error = errorText;
    curl_multi_remove_handle(static_cast<CURLM*>(multi.get()), curl);
    {
        const std::lock_guard<std::mutex> hold(wakeupLock_);
        wakeup_.reset();
    }
    curl_slist_free_all(headers);
    if (t.sinkError) std::rethrow_exception(t.sinkError);
}

namespace {

std::size_t WriteReply(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<HttpFile_t::Transfer_t*>(user);
    const std::size_t bytes = size * count;
    try {
        (*t.sink)(data, bytes);
    } catch (...) {
        t.sinkError = std::current_exception();
        return 0;
    }
    t.received += bytes;
    return bytes;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<HttpFile_t::Transfer_t*>(user);
    if (t.cancel->load()) return 1;
    if (total > 0) t.contentLength = static_cast<std::uint64_t>(total);
    if (t.progress && *t.progress && now > 0) (*t.progress)(static_cast<std::uint64_t>(now), t.contentLength);
    return 0;
}

} // namespace

void HttpFile_t::Run(Verb_t verb, const std::string& url, const std::string* body, bool formBody, bool acceptText,
                     const Sink_t& sink, const Progress_t& progress)
{
    url_ = url;
    const CrackedUrl_t parts = CrackUrl(url);
    if (!parts.ok || parts.scheme != "https") throw HttpCommError_t("NET_HttpFile", __LINE__, url, kBadUrl, "not an https URL");
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (deadline_ && std::chrono::steady_clock::now() >= *deadline_)
            throw HttpCommError_t("NET_HttpFile", __LINE__, url, kTimeout, "no reply in the time allowed");
        Transfer_t t;
        t.verb = verb;
        t.url = url;
        t.body = body;
        t.formBody = formBody;
        t.acceptText = acceptText;
        t.sink = &sink;
        t.progress = &progress;
        t.cancel = cancel_.get();
        RunOnce(t);
        reply_.status = t.status;
        reply_.contentLength = t.contentLength;
        const bool proxyRefused = t.connectStatus == 407 || t.status == 407;
        if (proxyRefused && attempt < 3) {
            // A cancelled request asks nothing more.
            if (IsCancelled()) throw HttpCommError_t("NET_HttpFile", __LINE__, url, kCancelled);
            ProxyPromptIntf_t* prompt = connection_.GetProxyPrompt();
            std::optional<Credentials_t> credentials = prompt ? prompt->AskProxyCredentials(url) : std::nullopt;
            if (!credentials) throw HttpProxyFail_t("NET_HttpFile", 47, url);
            connection_.proxyCredentials = std::move(credentials);
            continue;
        }
        if (proxyRefused) {
            reply_.status = 407;
            return;
        }
        if (t.result != CURLE_OK) throw HttpCommError_t("NET_HttpFile", __LINE__, url, CodeOf(t.result), t.error);
        return;
    }
}

TextHttpFile_t::TextHttpFile_t(Connection_t& connection) : HttpFile_t(connection) {}

void TextHttpFile_t::Send(bool secure, Verb_t verb, const std::string& objectPath, const std::string& body,
                          const std::atomic<bool>* stop)
{
    Close();
    glo::Assert(verb >= kPost && verb <= kUnlink, "NET_TextHttpFile", 72);
    const std::string url = connection_.UrlOf(objectPath);
    // Plain HTTP is never used: the request and its reply decide what is downloaded and run.
    if (!secure) throw HttpCommError_t("NET_TextHttpFile", __LINE__, url, kBadUrl, "not an https URL");
    const Sink_t sink = [this](const char* data, std::size_t size) {
        if (text_.size() + size > kMaxReply) throw HttpCommError_t("NET_TextHttpFile", __LINE__, url_, kReplyTooLarge);
        text_.append(data, size);
    };
    deadline_.reset();
    if (connection_.textTotalLimit.count() > 0) deadline_ = std::chrono::steady_clock::now() + connection_.textTotalLimit;
    for (int attempt = 0;; ++attempt) {
        if (stop && stop->load()) throw glo::Terminate_t("NET_TextHttpFile", 111);
        text_.clear();
        try {
            Run(verb, url, verb == kPost ? &body : nullptr, verb == kPost, true, sink, Progress_t());
            break;
        } catch (const HttpCommError_t& e) {
            const bool late = deadline_ && std::chrono::steady_clock::now() >= *deadline_;
            const bool final = e.GetCode() == kCancelled || e.GetCode() == kUntrustedServer || e.GetCode() == kBadUrl ||
                               e.GetCode() == kReplyTooLarge || late;
            if (final || attempt >= 2 || IsCancelled()) {
                Close();
                throw;
            }
        } catch (...) {
            Close();
            throw;
        }
    }
    url_ = url;
    open_ = true;
}

bool TextHttpFile_t::AtEnd() const
{
    glo::Assert(open_, "NET_TextHttpFile", 293);
    return position_ >= text_.size();
}

std::string TextHttpFile_t::ReadLine(const char* sourceFile, unsigned line)
{
    glo::Assert(open_, "NET_TextHttpFile", 183);
    const std::size_t start = position_;
    std::string result;
    while (position_ < text_.size() && text_[position_] != '\r' && text_[position_] != '\n') result += text_[position_++];
    bool sawCr = false, sawLf = false;
    while (position_ < text_.size()) {
        const char c = text_[position_];
        if (c == '\r' && !sawCr) sawCr = true;
        else if (c == '\n' && !sawLf) sawLf = true;
        else break;
        ++position_;
    }
    if (position_ == start) throw HttpReadFailure_t(sourceFile, line, url_);
    return result;
}

void TextHttpFile_t::Close()
{
    HttpFile_t::Close();
    text_.clear();
    position_ = 0;
    open_ = false;
}

BinaryHttpFile_t::BinaryHttpFile_t(Connection_t& connection, std::string url) : HttpFile_t(connection)
{
    url_ = std::move(url);
}

void BinaryHttpFile_t::Download(const Sink_t& sink, const Progress_t& progress)
{
    const std::string url = url_;
    std::uint64_t received = 0;
    const Sink_t counting = [&](const char* data, std::size_t size) {
        received += size;
        sink(data, size);
    };
    Run(kGet, url, nullptr, false, false, counting, progress);
    if (reply_.status != 200) throw HttpCommError_t("NET_BinaryHttpFile", __LINE__, url, reply_.status);
    if (reply_.contentLength && received < *reply_.contentLength)
        throw HttpCommError_t("NET_BinaryHttpFile", __LINE__, url, kReplyShort);
}

} // namespace net
