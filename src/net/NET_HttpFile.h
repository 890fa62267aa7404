#ifndef NET_HTTPFILE_H
#define NET_HTTPFILE_H
// NET_HttpFile.h - HTTP requests over libcurl: a text request (a form POST or any other verb,
// whose reply is read line by line) and a binary download (GET, streamed to the caller).
//
// Every request is HTTPS: the server's certificate and name are verified against the system's
// certificate store (or the file $SSL_CERT_FILE names), a redirect may lead only to another
// https URL and at most five times, and there is no way to accept a certificate that did not
// verify. A proxy comes from the environment as libcurl reads it (https_proxy, no_proxy); one
// that asks for credentials (407) is answered with what the connection's prompt returns, kept
// in memory only. A request can be cancelled from any thread; it ends within a tenth of a second
// with HttpCommError_t code kCancelled. One handle per request, used by one thread.

#include "glo/GLO_NonCopyable.h"
#include "net/NET_Exception.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace net {

enum Verb_t : std::int32_t { kPost = 0, kGet, kHead, kPut, kLink, kDelete, kUnlink };

struct Credentials_t {
    std::string user, password;
};

class ProxyPromptIntf_t {
public:
    virtual ~ProxyPromptIntf_t() = default;
    // The proxy refused the request (407); none: the user cancelled.
    virtual std::optional<Credentials_t> AskProxyCredentials(const std::string& url) = 0;
};

// The server the requests go to and what they share.
class Connection_t {
public:
    Connection_t(std::string host, std::uint16_t port);
    const std::string& GetHost() const noexcept { return host_; }
    std::uint16_t GetPort() const noexcept { return port_; }
    // "https://host:port" and the object path.
    std::string UrlOf(const std::string& objectPath) const;

    void SetProxyPrompt(ProxyPromptIntf_t* prompt) noexcept { prompt_ = prompt; }
    ProxyPromptIntf_t* GetProxyPrompt() const noexcept { return prompt_; }
    // The credentials the prompt last gave; used again by later requests of this connection.
    std::optional<Credentials_t> proxyCredentials;
    // Certificates to trust in place of the system's (tests); empty: the system's.
    std::string caFile;
    // The User-Agent: product name and version text of the program.
    std::string userAgent;
    // The longest a text request may take with all its attempts (0: no limit of its own); a
    // request past it ends with kTimeout, whatever the server does (silent, dripping).
    std::chrono::milliseconds textTotalLimit{0};

private:
    std::string host_;
    std::uint16_t port_;
    ProxyPromptIntf_t* prompt_ = nullptr;
};

// What a transfer received.
struct Reply_t {
    std::int32_t status = 0;
    std::optional<std::uint64_t> contentLength;
};

class HttpFile_t : public glo::NonCopyable_t {
public:
    virtual ~HttpFile_t();
    // Forgets the request and its reply.
    virtual void Close();
    // The full URL of the request; asserts that there is one.
    const std::string& GetFileUrl() const;
    // Any thread: the running transfer (or the next) ends with kCancelled.
    void Cancel() noexcept;
    bool IsCancelled() const noexcept { return cancel_->load(); }
    const Reply_t& GetReply() const noexcept { return reply_; }
    std::int32_t QueryInfoStatusCode() const noexcept { return reply_.status; }

protected:
    explicit HttpFile_t(Connection_t& connection);
    using Sink_t = std::function<void(const char* data, std::size_t size)>;
    using Progress_t = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;
    // One request with the proxy prompts: at most six sends, the prompt asked after each 407
    // of the first three. Failures of the transfer are HttpCommError_t.
    void Run(Verb_t verb, const std::string& url, const std::string* body, bool formBody, bool acceptText,
             const Sink_t& sink, const Progress_t& progress);

    Connection_t& connection_;
    std::string url_;
    Reply_t reply_;

public:
    // One transfer's state as libcurl's callbacks see it (internal).
    struct Transfer_t;

    // Until when the transfers of this request may run (none: no limit of their own).
    std::optional<std::chrono::steady_clock::time_point> deadline_;

private:
    void RunOnce(Transfer_t& transfer);
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::mutex wakeupLock_;
    std::shared_ptr<void> wakeup_;  // the running transfer's multi handle
};

class TextHttpFile_t : public HttpFile_t {
public:
    static constexpr std::size_t kMaxReply = 1u << 20;

    explicit TextHttpFile_t(Connection_t& connection);
    // Sends the request for the object path; the body only with POST, which also says it is a
    // form. The stop flag (may be null) is tested before every attempt: glo::Terminate_t. A
    // failure of the transfer is retried on the first three attempts, except a cancel or a
    // server that did not verify. A reply larger than kMaxReply is kReplyTooLarge.
    void Send(bool secure, Verb_t verb, const std::string& objectPath, const std::string& body,
              const std::atomic<bool>* stop = nullptr);
    // No byte of the reply is left.
    bool AtEnd() const;
    // The next line without its line end ("\r\n", "\n\r", "\r" or "\n"); HttpReadFailure_t with
    // the caller's place when the reply has ended.
    std::string ReadLine(const char* sourceFile, unsigned line);
    void Close() override;
    const std::string& GetReplyText() const noexcept { return text_; }

private:
    std::string text_;
    std::size_t position_ = 0;
    bool open_ = false;
};

class BinaryHttpFile_t : public HttpFile_t {
public:
    // A GET of an absolute https URL (a download's Location).
    BinaryHttpFile_t(Connection_t& connection, std::string url);
    // Receives the reply: each block to the sink, progress as bytes come. Statuses other than
    // 200 are HttpCommError_t with the status; a reply shorter than its Content-Length is
    // kReplyShort.
    void Download(const Sink_t& sink, const Progress_t& progress);
};

} // namespace net

#endif
