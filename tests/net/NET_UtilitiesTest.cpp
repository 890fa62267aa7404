// Form encoding beside Python's urllib (an encoder we did not write), and URLs taken apart.
#include "net/NET_Utilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// urllib.parse.quote(text, safe="-._~") of each text, from one run of python3; none without it.
std::optional<std::vector<std::string>> PythonQuote(const std::vector<std::string>& texts)
{
    // Each text goes to python3 as hex digits, so quotes, line feeds and percent signs in it never
    // meet the shell: "a b" becomes 612062.
    std::string arguments;
    // Two hex digits and the terminating NUL.
    char byte[3];
    for (const std::string& text : texts) {
        arguments += " ";
        // With a signed char a byte such as 0xC3 would be widened to a negative int and print as
        // ffffffc3, cut to "ff" by the buffer.
        for (unsigned char c : text) {
            std::snprintf(byte, sizeof byte, "%02x", c);
            arguments += byte;
        }
        // Without the quotes an empty text would vanish from the command line, and the results
        // after it would move up by one.
        if (text.empty()) arguments += "''";
    }
    // The results are joined with NUL, which cannot occur inside one, since quote turns a NUL byte
    // into %00.
    const std::string command = "python3 -c \"import sys,urllib.parse; sys.stdout.write(chr(0).join(urllib.parse.quote("
                                "bytes.fromhex(a), safe='-._~') for a in sys.argv[1:]))\"" + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // Without python3 the shell itself exits with a nonzero status, so this check, not the one on
    // popen, catches that case.
    if (::pclose(pipe) != 0) return std::nullopt;
    // Starts with one string because n texts have n - 1 separators between them. An empty text
    // gives an empty entry.
    std::vector<std::string> quoted(1);
    for (char c : out) {
        if (c == '\0') quoted.emplace_back();
        else quoted.back() += c;
    }
    return quoted;
}

TEST(UrlEncode, EncodesAFormValueAsPythonDoes)
{
    // "%25 already" must come out as %2525: the encoder does not try to detect text that is
    // encoded already. "Städtle" is encoded byte by byte, and the long text triples to 9000
    // characters.
    const std::vector<std::string> texts = {
        "plain-text_1.0~",  "100%",           "%25 already",       "what?",      "#1 and #2", "line\nfeed",
        "cr\r\nlf",         "a b",            "a&b=c+d",            "Städtle",   "<Requests xmlns=\"urn:x\"/>",
        std::string(3000, '?'),
    };
    const auto expected = PythonQuote(texts);
    if (!expected) GTEST_SKIP() << "python3 is not installed";
    // Must stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(expected->size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(net::UrlEncode(texts[i]), (*expected)[i]) << texts[i].substr(0, 40);
    // The characters that would break a form field are never left as they are.
    EXPECT_EQ(net::UrlEncode("&=+ "), "%26%3D%2B%20");
}

TEST(CrackUrl, TakesUrlsApartAndRefusesWhatIsNone)
{
    const struct {
        const char* url;
        // A refused URL leaves the other fields empty and the port 0, so no half-read parts come
        // back.
        bool ok;
        const char* scheme;
        const char* host;
        // Without a port in the URL the scheme decides: 443 for https, 80 for http. A given port
        // must be all digits and lie between 1 and 65535.
        std::uint16_t port;
        const char* directory;
        const char* fileName;
    } cases[] = {
        {"https://updates.example.org/files/v5/Tarvik-5.1.run", true, "https", "updates.example.org", 443, "/files/v5/", "Tarvik-5.1.run"},
        {"https://127.0.0.1:8443/a/b", true, "https", "127.0.0.1", 8443, "/a/", "b"},
        {"HTTPS://Host/dir/", true, "https", "Host", 443, "/dir/", ""},
        {"http://host/file", true, "http", "host", 80, "/", "file"},
        {"https://host", true, "https", "host", 443, "", ""},
        {"https://[::1]:9000/x?y=1#z", true, "https", "[::1]", 9000, "/", "x"},
        {"ftp://host/file", false, "", "", 0, "", ""},
        {"file:///etc/passwd", false, "", "", 0, "", ""},
        {"https://:443/file", false, "", "", 0, "", ""},
        {"https://host:0/", false, "", "", 0, "", ""},
        {"https://host:65536/", false, "", "", 0, "", ""},
        {"https://host:44x/", false, "", "", 0, "", ""},
        {"https://user:pw@host/", false, "", "", 0, "", ""},
        {"https://host/a b", false, "", "", 0, "", ""},
        {"no url at all", false, "", "", 0, "", ""},
        {"", false, "", "", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const net::CrackedUrl_t parts = net::CrackUrl(c.url);
        EXPECT_EQ(parts.ok, c.ok);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.directory, c.directory);
        EXPECT_EQ(parts.fileName, c.fileName);
    }
    // The query keeps its question mark, and the fragment is dropped.
    EXPECT_EQ(net::CrackUrl("https://h/x?y=1#z").query, "?y=1");
}

} // namespace
