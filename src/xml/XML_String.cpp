/*
 * Converts text between the UTF-16 that Xerces uses, UTF-8 in std::string and std::wstring with
 * one code point per element. Each conversion decodes one character at a time with NextUtf16 or
 * NextUtf8, or takes a wchar_t as it is, and appends the result through AppendUtf16, AppendUtf8 or
 * a plain push_back. Malformed input does not fail: it turns into U+FFFD. The converter class and
 * the pattern match at the end build on these functions.
 */
#include "xml/XML_String.h"

#include "xml/XML_Exception.h"

#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/regx/RegularExpression.hpp>

namespace xml {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Above U+FFFF the character becomes a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper
// ten bits (0x3D) give 0xD83D, its lower ten (0x200) give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Writes one to four bytes, six payload bits in each byte after the lead: U+20AC becomes E2 82 AC.
// Surrogates are replaced first, as UTF-8 has no valid form for them.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the UTF-16 character at text[i] and advances i; a lone surrogate is U+FFFD.
char32_t NextUtf16(const XMLCh* text, std::size_t length, std::size_t& i)
{
    char32_t c = text[i++];
    // i is already past the first unit here, so it must be checked against length before the
    // second is read. A high surrogate without its partner consumes only itself, and the unit
    // after it is decoded on its own.
    if (c >= 0xD800 && c <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    return IsSurrogate(c) ? kReplacement : c;
}

// Decodes the UTF-8 character at text[i] and advances i; an invalid sequence gives U+FFFD
// and skips one byte.
char32_t NextUtf8(const std::string& text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t count = 0;
    char32_t c = 0;
    // The smallest code point that needs this sequence length; a smaller result is an overlong
    // form.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // i + count is the index of the last continuation byte, so a sequence cut off by the end of
    // the text is caught before anything beyond it is read.
    if (i + count >= text.size()) {
        ++i;
        return kReplacement;
    }
    // i stays on the lead byte until the whole sequence has passed. In C3 41 the lead yields
    // U+FFFD and the 'A' is still decoded next.
    for (std::size_t k = 1; k <= count; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum of 0x80, and is refused; both bytes then yield a
    // U+FFFD each.
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) {
        ++i;
        return kReplacement;
    }
    i += count + 1;
    return c;
}

// Null counts as length 0, so the FromXml and ToNarrow overloads without a length return an empty
// string for it.
std::size_t Length(const XMLCh* text)
{
    std::size_t n = 0;
    if (text)
        while (text[n] != 0) ++n;
    return n;
}

} // namespace

std::u16string ToXml(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text) AppendUtf16(out, static_cast<char32_t>(c));
    return out;
}

std::u16string ToXml(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf16(out, NextUtf8(text, i));
    return out;
}

std::wstring FromXml(const XMLCh* text, std::size_t length)
{
    std::wstring out;
    out.reserve(length);
    for (std::size_t i = 0; i < length;) out.push_back(static_cast<wchar_t>(NextUtf16(text, length, i)));
    return out;
}

std::wstring FromXml(const XMLCh* text) { return FromXml(text, Length(text)); }

void AssignFromXml(std::wstring& out, const XMLCh* text, std::size_t length)
{
    out.clear();
    for (std::size_t i = 0; i < length;) out.push_back(static_cast<wchar_t>(NextUtf16(text, length, i)));
}

std::string ToNarrow(const XMLCh* text)
{
    const std::size_t length = Length(text);
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length;) AppendUtf8(out, NextUtf16(text, length, i));
    return out;
}

std::string ToNarrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

std::wstring ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(static_cast<wchar_t>(NextUtf8(text, i)));
    return out;
}

// Only null gives the default-constructed result; an empty text is still passed on as a value.
OptString_t MakeOptString(const XMLCh* text)
{
    if (!text) return OptString_t();
    return OptString_t(FromXml(text));
}

ParserStringConverter_t::ParserStringConverter_t(const std::string& text) : wide_(ToXml(text)) {}

ParserStringConverter_t::ParserStringConverter_t(const char* text)
{
    glo::Assert(text != nullptr, __FILE__, __LINE__);
    wide_.Assign(ToXml(std::string(text)));
}

ParserStringConverter_t::ParserStringConverter_t(const XMLCh* text)
{
    glo::Assert(text != nullptr, __FILE__, __LINE__);
    narrow_.Assign(ToNarrow(text));
}

// The missing form is made on the first request and kept for later calls, so even a getter changes
// the object.
const XMLCh* ParserStringConverter_t::GetWide()
{
    if (!wide_.IsSet()) {
        glo::Assert(narrow_.IsSet(), __FILE__, __LINE__);
        wide_.Assign(ToXml(narrow_.Get()));
    }
    return wide_.Get().c_str();
}

const char* ParserStringConverter_t::GetNarrow()
{
    if (!narrow_.IsSet()) {
        glo::Assert(wide_.IsSet(), __FILE__, __LINE__);
        narrow_.Assign(ToNarrow(wide_.Get().c_str()));
    }
    return narrow_.Get().c_str();
}

bool MatchesPattern(const std::wstring& value, const std::wstring& pattern)
{
    // Declared before the expression so that it is destroyed after it.
    XercesUser_t user;
    const std::u16string xmlPattern = ToXml(pattern);
    const std::u16string xmlValue = ToXml(value);
    // The X option selects XML Schema regular expressions, where the pattern has to match the
    // whole value: "[0-9]" does not match "12".
    static const XMLCh kSchemaMode[] = {u'X', 0};
    try {
        xercesc::RegularExpression expression(xmlPattern.c_str(), kSchemaMode);
        return expression.matches(xmlValue.c_str());
    } catch (const xercesc::XMLException& e) {
        ThrowXmlException(e, "");
    }
}

} // namespace xml
