// NET_Utilities.cpp - form encoding and URL parts.
#include "net/NET_Utilities.h"

#include <cctype>

namespace net {

// Turns text into a form field's value and takes an http or https URL apart. Both functions work
// on strings alone and share no state. CrackUrl goes from scheme to authority, port, path and
// query, and at the first part that does not fit it returns a fresh empty result, so a half-filled
// one never reaches the caller.
std::string UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            // The high half of the byte comes first: "&" is 0x26, so kHex[2] and kHex[6] make
            // "%26".
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

namespace {

bool IsHostCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '-' || c == '.' || c == '[' || c == ']' || c == ':';
}

bool IsPathCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != '#';
}

} // namespace

CrackedUrl_t CrackUrl(const std::string& url)
{
    CrackedUrl_t parts;
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos) return {};
    for (std::size_t i = 0; i < colon; ++i) parts.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    if (parts.scheme != "https" && parts.scheme != "http") return {};
    const std::size_t authorityStart = colon + 3;
    std::size_t authorityEnd = url.find_first_of("/?", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
    std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    std::string portText;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    // A colon starts a port only behind the closing bracket: "[::1]:8080" splits into "[::1]" and
    // "8080", while the last colon of a plain "[::1]" belongs to the address.
    if (portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket)) {
        portText = authority.substr(portColon + 1);
        authority.resize(portColon);
    }
    if (authority.empty()) return {};
    for (const char c : authority)
        if (!IsHostCharacter(c)) return {};
    parts.host = authority;
    parts.port = parts.scheme == "https" ? 443 : 80;
    // An empty port, as in "host:", keeps the scheme's default. The limit of five digits holds
    // value to 99999, so it cannot overflow before the range test.
    if (!portText.empty()) {
        if (portText.size() > 5) return {};
        unsigned value = 0;
        for (const char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return {};
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return {};
        parts.port = static_cast<std::uint16_t>(value);
    }
    std::string rest = url.substr(authorityEnd);
    const std::size_t fragment = rest.find('#');
    if (fragment != std::string::npos) rest.resize(fragment);
    for (const char c : rest)
        if (!IsPathCharacter(c)) return {};
    // The query is cut off before the last slash is looked for, so a slash inside it does not
    // count: "/dl/a.bin?p=/x" gives "/dl/", "a.bin" and "?p=/x".
    const std::size_t question = rest.find('?');
    if (question != std::string::npos) {
        parts.query = rest.substr(question);
        rest.resize(question);
    }
    const std::size_t slash = rest.rfind('/');
    if (slash != std::string::npos) {
        parts.directory = rest.substr(0, slash + 1);
        parts.fileName = rest.substr(slash + 1);
    }
    parts.ok = true;
    return parts;
}

} // namespace net
