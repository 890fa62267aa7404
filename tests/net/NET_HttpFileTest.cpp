// HTTP requests against a stand-in HTTPS server started by the test, with a certificate authority
// made by openssl; the curl program runs against the same server as the independent client.
#include "net/NET_Download.h"
#include "net/NET_HttpFile.h"

#include "support/SUP_HttpsServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using support::HttpRequest_t;
using support::HttpResponse_t;

// The folder and the certificates are made once for the suite and shared by its tests, while each
// test starts its own server and connection through Serve, so request counts and stored
// credentials begin fresh in each test.
class Https_t : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before Make runs, which is given its path. When ca_ stays empty,
        // SetUp skips the test.
        folder_ = new support::TempDir_t();
        ca_ = support::TestCa_t::Make(folder_->Path());
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so Serve and Curl may use ca_ without
        // testing it again.
        if (!ca_) GTEST_SKIP() << "openssl could not make the test certificates";
    }
    // A server of the handler and a connection to it that trusts the test authority.
    void Serve(support::HttpHandler_t handler, bool selfSigned = false)
    {
        // The self-signed pair changes only what the server shows. The connection below still gets
        // the authority's certificate, which is what makes verification fail in that case.
        server_ = std::make_unique<support::HttpsServer_t>(selfSigned ? ca_->selfSignedCert : ca_->serverCert,
                                                            selfSigned ? ca_->selfSignedKey : ca_->serverKey, std::move(handler));
        // The server comes first because the connection needs the port it listens on.
        connection_ = std::make_unique<net::Connection_t>("127.0.0.1", server_->Port());
        connection_->caFile = ca_->caCert;
        connection_->userAgent = "Tarvik 5.1.0";
    }
    // What the curl program gets for the URL: its exit code and the body.
    std::pair<int, std::string> Curl(const std::string& url) const
    {
        // --noproxy '*' keeps curl off a proxy named in the environment. The URL and the path
        // stand in single quotes for the shell, so neither may contain one.
        const std::string command = "curl -s --noproxy '*' --cacert '" + ca_->caCert + "' '" + url + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string body;
        char buffer[65536];
        // The append takes the byte count from fread, so a body with NUL bytes arrives complete.
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) body.append(buffer, n);
        // pclose returns a wait status, not the exit code itself. WEXITSTATUS takes the code out,
        // such as the 60 that the certificate test expects.
        const int status = ::pclose(pipe);
        return {WEXITSTATUS(status), body};
    }

    static support::TempDir_t* folder_;
    static std::optional<support::TestCa_t> ca_;
    std::unique_ptr<support::HttpsServer_t> server_;
    std::unique_ptr<net::Connection_t> connection_;
};

support::TempDir_t* Https_t::folder_ = nullptr;
std::optional<support::TestCa_t> Https_t::ca_;

// The location may be a full URL or only a path on the same server; the tests use both forms.
HttpResponse_t Redirect(const std::string& location)
{
    HttpResponse_t response;
    response.status = 302;
    response.headers = {{"Location", location}};
    return response;
}

// Runs the call and turns its outcome into a number: the code of an HttpCommError_t, or -1 when
// nothing was thrown. EXPECT_NE with -1 therefore means "failed with some code". Any other
// exception type passes through and fails the test.
std::int32_t CommCode(const std::function<void()>& run)
{
    try {
        run();
    } catch (const net::HttpCommError_t& e) {
        return e.GetCode();
    }
    return -1;
}

TEST_F(Https_t, APostCarriesTheFormAndItsReplyReadsLineByLine)
{
    // The handler copies each request over the last one, so after a Send this holds that request.
    // What the curl call leaves here is overwritten by the next Send.
    HttpRequest_t seen;
    Serve([&](const HttpRequest_t& request) {
        seen = request;
        HttpResponse_t response;
        response.body = request.path == "/lines" ? "a\r\n\r\nb\n\rc\rd" : "x";
        return response;
    });
    net::TextHttpFile_t file(*connection_);
    file.Send(true, net::kPost, "/lines", "req=%3CRequests%2F%3E");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "req=%3CRequests%2F%3E");
    // Header names are looked up in lower case.
    EXPECT_EQ(seen.headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.headers["accept"], "text/*");
    EXPECT_EQ(seen.headers["user-agent"], "Tarvik 5.1.0");
    EXPECT_EQ(file.QueryInfoStatusCode(), 200);
    std::vector<std::string> lines;
    while (!file.AtEnd()) lines.push_back(file.ReadLine(__FILE__, __LINE__));
    // The body mixes its line ends: \r\n closes "a", a second \r\n gives the empty line, \n\r
    // after "b" counts as one end, a lone \r closes "c", and "d" has none. Were \n\r taken as two
    // ends, an empty line would stand between "b" and "c".
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c", "d"}));
    // Reading past the last line throws instead of giving an empty line, so callers have to ask
    // AtEnd first, as the loop above does.
    EXPECT_THROW(file.ReadLine(__FILE__, __LINE__), net::HttpReadFailure_t);
    // The same reply as the curl program gets it.
    EXPECT_EQ(Curl(server_->Url("/lines")), std::make_pair(0, std::string("a\r\n\r\nb\n\rc\rd")));

    // A GET carries neither the form type nor a body, though one is given.
    file.Send(true, net::kGet, "/other", "ignored");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, "");
    // count is used because indexing the map would add the missing key.
    EXPECT_EQ(seen.headers.count("content-type"), 0u);
}

TEST_F(Https_t, StatusesComeBackAndBadTransfersFailWithTheirCode)
{
    Serve([](const HttpRequest_t& request) {
        HttpResponse_t response;
        if (request.path == "/missing") response.status = 404;
        if (request.path == "/broken") response.status = 500;
        // One byte over the limit, the smallest reply that must be refused.
        if (request.path == "/huge") response.generated = net::TextHttpFile_t::kMaxReply + 1;
        if (request.path == "/to-http") response = Redirect("http://127.0.0.1:1/x");
        // The number after "/loop" goes up by one with each redirect: "/loop1" gives "01", so 1,
        // and leads to "/loop2". The leading "0" lets a bare "/loop" parse too, since stoi throws
        // on an empty string.
        if (request.path.rfind("/loop", 0) == 0)
            response = Redirect("/loop" + std::to_string(std::stoi("0" + request.path.substr(5)) + 1));
        // This must follow the line above: "/loop6" has the same prefix and would otherwise lead
        // on to "/loop7". The fresh response ends the chain.
        if (request.path == "/loop6") response = HttpResponse_t();
        return response;
    });
    net::TextHttpFile_t file(*connection_);
    file.Send(true, net::kGet, "/missing", "");
    // For a text request an error status is a normal result: Send returns and the caller has to
    // look at the status. BinaryHttpFile_t throws instead, as the download test shows.
    EXPECT_EQ(file.QueryInfoStatusCode(), 404);
    file.Send(true, net::kGet, "/broken", "");
    EXPECT_EQ(file.QueryInfoStatusCode(), 500);
    EXPECT_EQ(CommCode([&] { file.Send(true, net::kGet, "/huge", ""); }), net::kReplyTooLarge);
    // Plain HTTP is refused, as a request and as a redirect.
    EXPECT_EQ(CommCode([&] { file.Send(false, net::kGet, "/", ""); }), net::kBadUrl);
    // Only the failure is checked here, not which code it carries, unlike the direct request
    // above, which must give kBadUrl.
    EXPECT_NE(CommCode([&] { file.Send(true, net::kGet, "/to-http", ""); }), -1);
    // Five redirects are followed, the sixth is not.
    EXPECT_NE(CommCode([&] { file.Send(true, net::kGet, "/loop0", ""); }), -1);
    // From /loop1 the hops are 1 to 2, 2 to 3, 3 to 4, 4 to 5 and 5 to 6, which makes five.
    // Starting at /loop0 adds one more and goes over the limit.
    file.Send(true, net::kGet, "/loop1", "");
    EXPECT_EQ(file.QueryInfoStatusCode(), 200);
    // A stop already asked for ends the request before it is sent.
    const std::atomic<bool> stop{true};
    // The stop arrives as its own exception type, which CommCode would not catch.
    EXPECT_THROW(file.Send(true, net::kGet, "/", "", &stop), glo::Terminate_t);
}

TEST_F(Https_t, AServerWhoseCertificateDoesNotVerifyIsRefusedWithoutRetry)
{
    Serve([](const HttpRequest_t&) { return HttpResponse_t(); }, true);
    net::TextHttpFile_t file(*connection_);
    EXPECT_EQ(CommCode([&] { file.Send(true, net::kGet, "/", ""); }), net::kUntrustedServer);
    // The curl program refuses it as well (60: the peer's certificate did not verify).
    EXPECT_EQ(Curl(server_->Url("/")).first, 60);
    // The system's store does not know the test authority either.
    connection_->caFile.clear();
    ::unsetenv("SSL_CERT_FILE");
    // With caFile empty and SSL_CERT_FILE removed, no setting of the test points to its own
    // authority any more.
    EXPECT_EQ(CommCode([&] { file.Send(true, net::kGet, "/", ""); }), net::kUntrustedServer);
    // Covers all three attempts, the two Sends and the curl call: each broke off in the handshake,
    // before a request could reach the handler.
    EXPECT_EQ(server_->Requests(), 0u);
}

TEST_F(Https_t, DownloadsAreWholeOrFail)
{
    Serve([](const HttpRequest_t& request) {
        HttpResponse_t response;
        response.generated = 300000;
        // The server announces 400000 bytes but sends 300000, so the connection ends early.
        if (request.path == "/short") response.announcedLength = 400000;
        if (request.path == "/gone") response.status = 404;
        // 300000 bytes in blocks of 1000, with 200 ms for each, would take about a minute. A
        // download that ignored the cancel could not meet the one-second limit below.
        if (request.path == "/slow") {
            response.blockSize = 1000;
            response.blockDelayMs = 200;
        }
        return response;
    });
    std::string bytes;
    const auto sink = [&](const char* data, std::size_t size) { bytes.append(data, size); };
    std::uint64_t lastProgress = 0;
    net::BinaryHttpFile_t whole(*connection_, server_->Url("/file"));
    // The total is optional, as a server need not announce a length. value_or accepts an unknown
    // total, but one that is given must be right.
    whole.Download(sink, [&](std::uint64_t received, std::optional<std::uint64_t> total) {
        lastProgress = received;
        EXPECT_EQ(total.value_or(300000), 300000u);
    });
    ASSERT_EQ(bytes.size(), 300000u);
    // The server's byte i is i % 251, so a lost or repeated block shifts the pattern: byte 997
    // must be 244. The cast is needed because values above 127 would be negative in a signed char.
    for (std::size_t i = 0; i < bytes.size(); i += 997) ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i % 251);
    EXPECT_EQ(lastProgress, 300000u);
    EXPECT_EQ(Curl(server_->Url("/file")).second, bytes);

    net::BinaryHttpFile_t cut(*connection_, server_->Url("/short"));
    EXPECT_EQ(CommCode([&] { cut.Download(sink, nullptr); }), net::kReplyShort);
    net::BinaryHttpFile_t gone(*connection_, server_->Url("/gone"));
    // A download has no use for an error page, so the status itself becomes the error code.
    EXPECT_EQ(CommCode([&] { gone.Download(sink, nullptr); }), 404);
    // The object is built outside CommCode, so the bad URL must be reported by Download and not by
    // the constructor.
    net::BinaryHttpFile_t plain(*connection_, "http://127.0.0.1:" + std::to_string(server_->Port()) + "/file");
    EXPECT_EQ(CommCode([&] { plain.Download(sink, nullptr); }), net::kBadUrl);

    // A slow download cancelled from another thread ends at once.
    net::BinaryHttpFile_t slow(*connection_, server_->Url("/slow"));
    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The time is taken before Cancel, so the measured latency includes that call.
        cancelled = std::chrono::steady_clock::now();
        slow.Cancel();
    });
    EXPECT_EQ(CommCode([&] { slow.Download([](const char*, std::size_t) {}, nullptr); }), net::kCancelled);
    // Measured before the join, so that waiting for the other thread does not count. The join
    // itself cannot be left out: destroying a joinable std::thread ends the process.
    const auto latency = std::chrono::steady_clock::now() - cancelled;
    canceller.join();
    EXPECT_LT(latency, std::chrono::milliseconds(1000));
}

// Plays the user at the credentials prompt from a prepared list of answers; an empty optional
// stands for a cancelled prompt.
class Prompt_t : public net::ProxyPromptIntf_t {
public:
    explicit Prompt_t(std::vector<std::optional<net::Credentials_t>> answers) : answers_(std::move(answers)) {}
    std::optional<net::Credentials_t> AskProxyCredentials(const std::string&) override
    {
        // Counted before the list is looked at, so a question beyond the prepared answers still
        // shows in the count, though it is answered like a cancel.
        ++asked;
        if (answers_.empty()) return std::nullopt;
        auto answer = answers_.front();
        answers_.erase(answers_.begin());
        return answer;
    }
    int asked = 0;

private:
    std::vector<std::optional<net::Credentials_t>> answers_;
};

TEST_F(Https_t, AProxyThatAsksForCredentialsGetsWhatTheUserEnters)
{
    Serve([](const HttpRequest_t&) {
        HttpResponse_t response;
        response.body = "through the proxy";
        return response;
    });
    support::TunnelProxy_t proxy("traveller", "s3cret");
    support::ScopedEnv_t https("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    support::ScopedEnv_t noProxy("no_proxy", "");
    support::ScopedEnv_t noProxyUpper("NO_PROXY", "");
    const struct {
        const char* name;
        std::vector<std::optional<net::Credentials_t>> answers;
        bool through;
        int asked;
    } cases[] = {
        {"right at once", {net::Credentials_t{"traveller", "s3cret"}}, true, 1},
        {"wrong, then right", {net::Credentials_t{"traveller", "x"}, net::Credentials_t{"traveller", "s3cret"}}, true, 2},
        {"cancelled", {std::nullopt}, false, 1},
        {"wrong three times: the fourth 407 is the status", {net::Credentials_t{"a", "b"}, net::Credentials_t{"a", "b"},
                                                              net::Credentials_t{"a", "b"}}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prompt_t prompt(c.answers);
        // Credentials are kept with the connection. Without the reset, the second case would reuse
        // the first one's and get through without being asked.
        connection_->proxyCredentials.reset();
        // The connection holds a pointer to a prompt that lives for one pass only, so it has to be
        // set anew before each Send.
        connection_->SetProxyPrompt(&prompt);
        net::TextHttpFile_t file(*connection_);
        // There are three outcomes: the reply comes through, three wrong answers leave the proxy's
        // 407 as a plain status, or a cancelled prompt throws. The number of questions tells the
        // last two apart.
        if (c.through) {
            file.Send(true, net::kGet, "/", "");
            EXPECT_EQ(file.GetReplyText(), "through the proxy");
        } else if (c.asked == 3) {
            file.Send(true, net::kGet, "/", "");
            EXPECT_EQ(file.QueryInfoStatusCode(), 407);
        } else {
            EXPECT_THROW(file.Send(true, net::kGet, "/", ""), net::HttpProxyFail_t);
        }
        EXPECT_EQ(prompt.asked, c.asked);
    }
}

} // namespace

namespace {

TEST_F(Https_t, ADownloadListKeepsOnlyWholeFilesOfTheRightSize)
{
    Serve([](const HttpRequest_t& request) {
        HttpResponse_t response;
        // XferFile_t gives sizes in units of 1024 bytes, so this reply matches a listed size of 10
        // exactly.
        response.generated = 10 * 1024;
        if (request.path == "/big") response.generated = 64 * 1024;
        if (request.path == "/missing") response.status = 404;
        return response;
    });
    support::TempDir_t folder;
    const struct {
        const char* name;
        // The size is exact unless the third member is false. A 10 KiB reply therefore fails
        // against 12 with kReplyShort, but passes against an upper bound of 20.
        std::vector<net::XferFile_t> files;
        // Files finished before a failure stay in the list: when the second is missing, the first
        // is still kept.
        std::size_t kept;
        std::int32_t code;  // -1: none
    } cases[] = {
        {"two files", {{10, server_->Url("/a")}, {10, server_->Url("/b")}}, 2, -1},
        {"the second is missing", {{10, server_->Url("/a")}, {10, server_->Url("/missing")}}, 1, 404},
        {"larger than its size: stopped", {{10, server_->Url("/big")}}, 0, net::kReplyTooLarge},
        {"smaller than its size", {{12, server_->Url("/a")}}, 0, net::kReplyShort},
        {"an upper bound only", {{20, server_->Url("/a"), false}}, 1, -1},
        {"not https", {{10, "http://127.0.0.1:" + std::to_string(server_->Port()) + "/a"}}, 0, net::kBadUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net::SmartTempFileList_t list;
        net::Downloader_t downloader(*connection_, c.files, folder.Path());
        EXPECT_EQ(CommCode([&] { downloader.Run(list, nullptr); }), c.code);
        ASSERT_EQ(list.Size(), c.kept);
        for (const std::string& path : list.GetPaths()) EXPECT_EQ(std::filesystem::file_size(path), 10u * 1024);
        list.Clear();
        // Clear removes the kept files. An empty folder also shows that a failed transfer left no
        // partial file, as such a file would not have been in the list.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    }
    // More than the folder's volume holds: nothing is fetched.
    net::SmartTempFileList_t list;
    // Each entry asks for almost 4 TiB. Their sum, about 8 TiB, no longer fits in 32 bits even
    // when counted in KiB, so the space check has to add in a wider type.
    net::Downloader_t huge(*connection_, {{0xFFFFFFFFu, server_->Url("/a")}, {0xFFFFFFFFu, server_->Url("/b")}}, folder.Path());
    EXPECT_THROW(huge.Run(list, nullptr), net::NotEnoughSpace_t);
    // The cases above make 2, 2, 1, 1, 1 and 0 requests. The one for /missing counts, as the
    // server did answer it.
    EXPECT_EQ(server_->Requests(), 7u);  // none for the list that does not fit, none for plain HTTP
}

} // namespace
