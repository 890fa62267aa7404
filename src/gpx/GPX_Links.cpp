/*
 * Checks link texts against the URI syntax and repairs those that fail it. A text that already
 * passes is returned unchanged; otherwise its canonical form is tested in turn, so whatever
 * address comes back has passed the same check. Opening a link demands an absolute http or https
 * prefix on top of that.
 */
#include "gpx/GPX_Links.h"

#include "xml/XML_String.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/util/XMLUri.hpp>

namespace gpx {

namespace {

bool IsUriReference(const std::wstring& text)
{
    xml::XercesUser_t user;
    const std::u16string uri = xml::ToXml(text);
    // True tells Xerces that a base URI exists, which lets relative references pass.
    return xercesc::XMLUri::isValidURI(true, uri.c_str());
}

bool MayStandInUri(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}': return false;
    default: return true;
    }
}

std::wstring Canonical(const std::wstring& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    // Works on UTF-8 bytes, unsigned so that the shifts below index kHex within 0 to 15: "a\b é"
    // becomes "a/b%20%C3%A9". A "%" passes through, so existing escapes are not encoded twice.
    for (unsigned char c : xml::ToNarrow(text)) {
        if (c == '\\') c = '/';
        if (MayStandInUri(c)) {
            out.push_back(static_cast<wchar_t>(c));
        } else {
            out.push_back(L'%');
            out.push_back(static_cast<wchar_t>(kHex[c >> 4]));
            out.push_back(static_cast<wchar_t>(kHex[c & 0x0F]));
        }
    }
    return out;
}

// Only the text is folded, and only in ASCII, so prefix must be given in lower case.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

std::optional<std::wstring> MakeLinkAddress(const std::wstring& text)
{
    if (text.empty()) return std::nullopt;
    if (IsUriReference(text)) return text;
    const std::wstring canonical = Canonical(text);
    if (IsUriReference(canonical)) return canonical;
    return std::nullopt;
}

bool IsOpenableLink(const std::wstring& address)
{
    return (StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://")) &&
           IsUriReference(address);
}

} // namespace gpx
