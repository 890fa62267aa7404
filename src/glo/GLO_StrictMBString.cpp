#include "glo/GLO_StrictMBString.h"

#include "glo/GLO_Locale.h"
#include "pal/PAL_CodePage.h"

#include <cstdio>
#include <cstring>

namespace glo {

namespace {

// Walks text (up to its first NUL) character by character while more() says so, handing each
// character to onChar(start, length); nothing is decoded once more() is false. An undecodable
// character throws with the whole text appended. Returns where the walk stopped.
template <typename More_t, typename OnChar_t>
std::size_t Walk(const std::string& text, More_t more, OnChar_t onChar)
{
    const std::size_t end = std::strlen(text.c_str());
    std::size_t at = 0;
    try {
        while (at < end && more()) {
            const std::size_t n = StrictMbCharLength(text.data() + at, end - at);
            onChar(at, n);
            at += n;
        }
    } catch (InvalidMBCharacter_t& e) {
        e.Append("Entire String:\n" + HexDump(text.data(), end));
        throw;
    }
    return at;
}

} // namespace

InvalidMBCharacter_t::InvalidMBCharacter_t(const char* sourceFile, unsigned line, std::string message)
    : Exception_t(sourceFile, line, std::move(message), {})
{
}

std::string HexDump(const char* bytes, std::size_t length)
{
    std::string out;
    char piece[8];
    for (std::size_t i = 0; i < length; ++i) {
        if (i % 16 == 0) {
            std::snprintf(piece, sizeof piece, "%04zx: ", i & 0xFFFF);
            out += piece;
        }
        std::snprintf(piece, sizeof piece, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += piece;
        if (i % 16 == 15) out += '\n';
    }
    if (length % 16) out += '\n';
    return out;
}

std::size_t StrictMbCharLength(const char* bytes, std::size_t length)
{
    if (length == 0) return 0;
    const pal::DecodedChar_t d = pal::DecodeChar(GetRuntimeCodePage(), std::string_view(bytes, length));
    if (d.length == 0 || d.length > length)
        throw InvalidMBCharacter_t(__FILE__, __LINE__, "Invalid MultiByte String\nFailed substring:\n" + HexDump(bytes, length));
    return d.length;
}

std::size_t StrictMbCharCount(const std::string& text)
{
    std::size_t count = 0;
    Walk(text, [] { return true; }, [&](std::size_t, std::size_t) { ++count; });
    return count;
}

std::string StrictMbSubstring(const std::string& text, std::size_t first, std::size_t count)
{
    std::size_t index = 0, start = std::string::npos;
    const std::size_t stop = Walk(
        text, [&] { return index < first + count; },
        [&](std::size_t at, std::size_t) {
            if (index++ == first) start = at;
        });
    return start == std::string::npos ? std::string() : text.substr(start, stop - start);
}

std::string MbValidPrefix(const std::string& text)
{
    std::size_t stop = 0;
    try {
        Walk(text, [] { return true; }, [&](std::size_t at, std::size_t n) { stop = at + n; });
    } catch (const InvalidMBCharacter_t&) {
    }
    return text.substr(0, stop);
}

std::string StrictMbSubstringNoBlanks(const std::string& text, std::size_t first, std::size_t count, const std::locale& locale)
{
    std::string out;
    std::size_t index = 0, taken = 0;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    Walk(
        text, [&] { return taken < count; },
        [&](std::size_t at, std::size_t n) {
            if (index++ < first) return;
            const char c = text[at];
            if (n == 1 && (ctype.is(std::ctype_base::space, c) || ctype.is(std::ctype_base::blank, c))) return;
            out.append(text, at, n);
            ++taken;
        });
    return out;
}

} // namespace glo
