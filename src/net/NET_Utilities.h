#ifndef NET_UTILITIES_H
#define NET_UTILITIES_H
// NET_Utilities.h - texts for HTTP: a form field's value, and a URL taken apart.

#include <cstdint>
#include <string>

namespace net {

// The value of a form field (application/x-www-form-urlencoded): letters, digits and "-._~" pass,
// every other byte becomes "%" and two upper-case hexadecimal digits (a blank too, and "&", "="
// and "+", which would otherwise end the field or read as a blank).
std::string UrlEncode(const std::string& text);

struct CrackedUrl_t {
    bool ok = false;
    std::string scheme;     // lower case
    std::string host;
    std::uint16_t port = 0;  // the scheme's default when the URL names none
    std::string directory;   // the path up to and including its last "/"
    std::string fileName;    // the rest of the path
    std::string query;       // with its "?", empty when none
};

// An absolute http or https URL; anything else (no host, a bad port, user names, blanks or
// control characters) comes back with ok false and empty parts.
CrackedUrl_t CrackUrl(const std::string& url);

} // namespace net

#endif
