/*
 * Answers HTTPS requests on the loopback interface through a handler the test supplies, and
 * tunnels CONNECT requests to loopback ports for clients with the expected credentials. Both
 * servers have an acceptor thread that polls the listening socket in short waits and starts one
 * thread per connection. stop_ tells those threads to end, and lock_ guards the list of connection
 * threads against the acceptor. Teardown has a fixed order: join the acceptor, join the
 * connections, then release the listener and, for HTTPS, the TLS context. The certificates come
 * from runs of the openssl command line.
 */
#include "support/SUP_HttpsServer.h"

#include "support/TestSupport.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace support {

namespace {

bool Run(const std::vector<std::string>& arguments)
{
    const bool ok = RunProgram(arguments);
    if (!ok) std::fprintf(stderr, "failed: %s %s\n", arguments[0].c_str(), arguments.size() > 1 ? arguments[1].c_str() : "");
    return ok;
}

// The port field stays zero, so the kernel picks a free port and tests running side by side do not
// collide. Returns -1 with the descriptor closed on failure, and port is then left as it was.
int Listen(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // bind left the choice to the kernel, so the number is read back from the socket.
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

// Waits up to 100 ms for a connection; -1 when none came.
int AcceptOne(int listener)
{
    // The short wait bounds how long the accept loops take to notice stop_.
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, hence the cast through
    // unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Request line and headers of a text that holds them up to the empty line.
HttpRequest_t ParseHead(const std::string& head)
{
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4 and
    // the version starts at 7. The last space is used for the version, so a path with spaces in it
    // stays whole.
    HttpRequest_t request;
    std::size_t at = head.find("\r\n");
    const std::string first = head.substr(0, at);
    const std::size_t a = first.find(' '), b = first.rfind(' ');
    request.method = first.substr(0, a);
    request.path = a == std::string::npos ? "" : first.substr(a + 1, b - a - 1);
    request.version = b == std::string::npos ? "" : first.substr(b + 1);
    // at stands on the line break before the next header. The loop ends when nothing follows that
    // break, so the head may end in one line break or in two.
    while (at != std::string::npos && at + 2 < head.size()) {
        const std::size_t end = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, end - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ') ++v;
            // Names are stored in lower case, so lookups must use lower case too. A repeated
            // header keeps its last value.
            request.headers[Lower(line.substr(0, colon))] = line.substr(v);
        }
        at = end;
    }
    return request;
}

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

std::optional<TestCa_t> TestCa_t::Make(const std::string& folder)
{
    TestCa_t ca;
    ca.caCert = folder + "/ca.pem";
    ca.serverCert = folder + "/server.pem";
    ca.serverKey = folder + "/server.key";
    ca.selfSignedCert = folder + "/self.pem";
    ca.selfSignedKey = folder + "/self.key";
    const std::string& f = folder;
    const std::string names = "subjectAltName=IP:127.0.0.1,DNS:localhost";
    const std::string curve = "ec_paramgen_curve:P-256";
    bool ok = Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-days", "2", "-subj", "/CN=Velmor-Test-CA",
                   "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout",
                   f + "/ca.key", "-out", f + "/ca.pem"}) &&
              Run({"openssl", "req", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                   f + "/server.key", "-out", f + "/server.csr"});
    // Signing a request with x509 does not by itself take over the subject names, so they go in
    // through an extension file. The closing brace flushes it before the next command reads it.
    if (ok) {
        std::ofstream ext(f + "/server.ext", std::ios::trunc);
        ext << names << "\n";
        ok = static_cast<bool>(ext);
    }
    ok = ok &&
         Run({"openssl", "x509", "-req", "-in", f + "/server.csr", "-CA", f + "/ca.pem", "-CAkey", f + "/ca.key", "-CAcreateserial",
              "-days", "2", "-extfile", f + "/server.ext", "-out", f + "/server.pem"}) &&
         Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", curve, "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
              "-addext", names, "-keyout", f + "/self.key", "-out", f + "/self.pem"});
    if (!ok) return std::nullopt;
    return ca;
}

// On a certificate or key that cannot be loaded, the object stays without context, listener and
// thread, and only stderr tells. context_ is set before the acceptor starts, because the
// connection threads read it.
HttpsServer_t::HttpsServer_t(const std::string& certFile, const std::string& keyFile, HttpHandler_t handler,
                             unsigned maxRequests, unsigned maxSeconds)
    : handler_(std::move(handler)), maxRequests_(maxRequests), maxSeconds_(maxSeconds)
{
    // A client that goes after its last byte must not end the process that serves it.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_chain_file(context, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        std::fprintf(stderr, "HttpsServer_t: cannot use %s\n", certFile.c_str());
        if (context) SSL_CTX_free(context);
        return;
    }
    context_ = context;
    listener_ = Listen(port_);
    if (listener_ >= 0) acceptor_ = std::thread([this] { Accept(); });
}

HttpsServer_t::~HttpsServer_t()
{
    // The connection threads use the context, so they must have ended before it is freed.
    Stop();
    if (context_) SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string HttpsServer_t::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

// May run twice, as it does when a test calls it before the destructor: by then the threads are
// joined, the list is empty and listener_ is -1.
void HttpsServer_t::Stop()
{
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> connections;
    {
        // With the acceptor joined the list can no longer grow. The threads are moved out so that
        // they are joined without holding the lock.
        const std::lock_guard<std::mutex> hold(lock_);
        connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void HttpsServer_t::Accept()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds_);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        const int fd = AcceptOne(listener_);
        if (fd < 0) continue;
        // Past the limit, clients see the connection close before any handshake. requests_ grows
        // in Serve once a request has been read, so connections already under way at that moment
        // are still answered.
        if (requests_.load() >= maxRequests_) {
            ::close(fd);
            continue;
        }
        const std::lock_guard<std::mutex> hold(lock_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void HttpsServer_t::Serve(int fd)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, fd);
    // A silent client makes a read give up after 10 seconds, which also bounds how long Stop waits
    // for this thread.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (SSL_accept(ssl) == 1) {
        std::string data;
        char buffer[16384];
        std::size_t headEnd;
        // A head that has not ended within 1 MiB is given up without an answer.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < (1u << 20)) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        if (headEnd != std::string::npos) {
            // The 2 extra characters keep the line break that ends the last header.
            HttpRequest_t request = ParseHead(data.substr(0, headEnd + 2));
            const std::size_t length = request.headers.count("content-length")
                                           ? static_cast<std::size_t>(std::stoull(request.headers["content-length"]))
                                           : 0;
            // The reads may have taken body bytes along with the head. They begin 4 characters on,
            // after the empty line, and the loop fetches the rest; a client that stops early gives
            // the handler a short body.
            request.body = data.substr(headEnd + 4);
            while (request.body.size() < length) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0) break;
                request.body.append(buffer, static_cast<std::size_t>(n));
            }
            ++requests_;
            const HttpResponse_t response = handler_(request);
            const std::uint64_t real = response.body.size() + response.generated;
            std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
            // The announced length may differ from what is sent: with 100 real bytes and 200
            // announced, the client sees the transfer break off halfway.
            head += "Content-Length: " + std::to_string(response.announcedLength.value_or(real)) + "\r\nConnection: close\r\n";
            for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
            head += "\r\n";
            bool ok = SSL_write(ssl, head.data(), static_cast<int>(head.size())) > 0;
            std::string block;
            // blockSize must be above zero for the loop to advance. Stop takes effect between two
            // blocks.
            for (std::uint64_t sent = 0; ok && sent < real && !stop_;) {
                const std::uint64_t n = std::min<std::uint64_t>(response.blockSize, real - sent);
                block.resize(static_cast<std::size_t>(n));
                // Past the real body, the bytes count 0 to 250 and start over. Since 251 does not
                // divide 4096, blocks of that size start with different values (0, then 80), which
                // shows up misplaced blocks.
                for (std::size_t i = 0; i < block.size(); ++i) {
                    const std::uint64_t at = sent + i;
                    block[i] = at < response.body.size() ? response.body[static_cast<std::size_t>(at)]
                                                         : static_cast<char>((at - response.body.size()) % 251);
                }
                ok = SSL_write(ssl, block.data(), static_cast<int>(block.size())) > 0;
                sent += n;
                if (response.blockDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(response.blockDelayMs));
            }
            SSL_shutdown(ssl);
        }
    }
    // SSL_set_fd does not hand over the descriptor, so it is closed separately after the SSL
    // object is gone.
    SSL_free(ssl);
    ::close(fd);
}

namespace {

std::string Base64(const std::string& text)
{
    // EVP_EncodeBlock also writes a final zero byte, which the resize drops: 3 input bytes need 4
    // + 1, and n is 4.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The ! is there because a cast to void alone does not silence the unused-result warning of some
// compilers. MSG_NOSIGNAL turns a vanished peer into an ignored error.
void SendAll(int fd, const std::string& text) { (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

} // namespace

// The header value must match expected_ exactly; user "u" with password "p" gives "Basic dTpw".
TunnelProxy_t::TunnelProxy_t(std::string user, std::string password) : expected_("Basic " + Base64(user + ":" + password))
{
    listener_ = Listen(port_);
    if (listener_ >= 0) acceptor_ = std::thread([this] { Accept(); });
}

TunnelProxy_t::~TunnelProxy_t()
{
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    // No lock is needed here, since only the joined acceptor adds to the list.
    for (std::thread& t : connections_) t.join();
    if (listener_ >= 0) ::close(listener_);
}

void TunnelProxy_t::Accept()
{
    while (!stop_) {
        const int fd = AcceptOne(listener_);
        if (fd < 0) continue;
        const std::lock_guard<std::mutex> hold(lock_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TunnelProxy_t::Serve(int fd)
{
    std::string data;
    char buffer[16384];
    while (data.find("\r\n\r\n") == std::string::npos && data.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    HttpRequest_t request = ParseHead(data);
    // A missing header reads as an empty string, which cannot equal expected_. A head that never
    // arrived has no method and is refused as well.
    if (request.method != "CONNECT" || request.headers["proxy-authorization"] != expected_) {
        ++refused_;
        SendAll(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n");
        ::close(fd);
        return;
    }
    // Only the port of the target counts. The host name is ignored and the connection goes to
    // loopback, so example.test:8443 reaches port 8443 on this machine.
    const std::size_t colon = request.path.rfind(':');
    const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(request.path.substr(colon + 1))));
    if (::connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        SendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        ::close(target);
        ::close(fd);
        return;
    }
    // Counted before the reply goes out, so a client that has its 200 finds the tunnel in the
    // count.
    ++tunnels_;
    SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
    pollfd both[2] = {{fd, POLLIN, 0}, {target, POLLIN, 0}};
    while (!stop_) {
        if (::poll(both, 2, 100) < 0) break;
        bool closed = false;
        for (int i = 0; i < 2 && !closed; ++i) {
            // A hang-up is read too: recv then returns the remaining data or 0, and 0 ends the
            // tunnel.
            if (!(both[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = ::recv(both[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) closed = true;
            else SendAll(both[1 - i].fd, std::string(buffer, static_cast<std::size_t>(n)));
        }
        // The end of either side closes both; there is no half-open state.
        if (closed) break;
    }
    ::close(target);
    ::close(fd);
}

} // namespace support
