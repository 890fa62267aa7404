/*
 * Counts, cuts, cleans and upper-cases narrow text by whole characters of a code page rather than
 * by bytes. Cutting and upper-casing walk the text through ForEachChar, and Substring adds the
 * character window and a filter on top. Overloads without a code page use the calling thread's
 * runtime one, while MBString_t uses that of its own locale.
 */
#include "glo/GLO_MBString.h"

#include "glo/GLO_Locale.h"
#include "pal/PAL_CodePage.h"

#include <string_view>

namespace glo {
namespace {

// Calls onChar(bytes, decoded, ch) for each character; an undecodable byte comes as one byte with
// decoded false.
template <typename OnChar_t>
void ForEachChar(const std::string& text, std::uint32_t codePage, OnChar_t onChar)
{
    std::string_view rest(text);
    while (!rest.empty()) {
        const pal::DecodedChar_t d = pal::DecodeChar(codePage, rest);
        // An undecodable byte still advances by one, so the loop always ends. The callback returns
        // false to stop early.
        const std::size_t n = d.length == 0 ? 1 : d.length;
        if (!onChar(rest.substr(0, n), d.length != 0, d.ch)) return;
        rest.remove_prefix(n);
    }
}

template <typename Keep_t>
std::string Substring(const std::string& text, std::size_t first, std::size_t count, std::uint32_t codePage, Keep_t keep)
{
    std::string out;
    // Saturates instead of wrapping, so a count of SIZE_MAX means "to the end" for any first.
    const std::size_t end = count > SIZE_MAX - first ? SIZE_MAX : first + count;
    std::size_t index = 0;
    ForEachChar(text, codePage, [&](std::string_view bytes, bool decoded, char32_t ch) {
        // The index counts source characters, including those that keep rejects: "A B C" with
        // first 0 and count 3 gives "AB" without blanks, not "ABC". Undecodable bytes count as one
        // character each and come out as '?'.
        if (index >= end) return false;
        if (index >= first) {
            if (!decoded) out += '?';
            else if (keep(bytes, ch)) out += bytes;
        }
        ++index;
        return true;
    });
    return out;
}

} // namespace

std::size_t MbCharCount(const std::string& text) { return MbCharCount(text, GetRuntimeCodePage()); }
std::size_t MbCharCount(const std::string& text, std::uint32_t codePage) { return pal::CharCount(codePage, text); }

bool IsValidMbString(const std::string& text) { return IsValidMbString(text, GetRuntimeCodePage()); }
bool IsValidMbString(const std::string& text, std::uint32_t codePage) { return pal::IsValidText(codePage, text); }

std::string MbSubstring(const std::string& text, std::size_t first, std::size_t count)
{
    return MbSubstring(text, first, count, GetRuntimeCodePage());
}

std::string MbSubstring(const std::string& text, std::size_t first, std::size_t count, std::uint32_t codePage)
{
    return Substring(text, first, count, codePage, [](std::string_view, char32_t) { return true; });
}

std::string ValidMultibytePrefix(const std::string& text)
{
    const std::uint32_t codePage = GetRuntimeCodePage();
    std::size_t end = 0;
    while (end < text.size()) {
        const pal::DecodedChar_t d = pal::DecodeChar(codePage, std::string_view(text).substr(end));
        // Stops at the first undecodable byte and drops everything after it, unlike MbSanitize,
        // which replaces such bytes and goes on.
        if (d.length == 0) break;
        end += d.length;
    }
    return text.substr(0, end);
}

std::string MbSanitize(const std::string& text) { return MbSanitize(text, GetRuntimeCodePage()); }
std::string MbSanitize(const std::string& text, std::uint32_t codePage)
{
    return MbSubstring(text, 0, SIZE_MAX, codePage);
}

std::string MbSubstringNoBlanks(const std::string& text, std::size_t first, std::size_t count, const std::locale& locale)
{
    // Waypoint names are cut with the global locale: a name is counted in its own characters.
    const std::uint32_t codePage = ProgramTextCodePage(locale);
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    const bool utf8 = codePage == pal::kUtf8CodePage;
    return Substring(text, first, count, codePage, [&](std::string_view bytes, char32_t ch) {
        // The locale's ctype judges single bytes only. Longer characters are tested by code point,
        // and only in UTF-8; in other multibyte code pages they are kept.
        if (bytes.size() == 1) return !ctype.is(std::ctype_base::space | std::ctype_base::blank, bytes[0]);
        return !(utf8 && (pal::IsSpace(ch) || pal::IsBlank(ch)));
    });
}

std::string ToUpper(const std::string& text, const std::locale& locale)
{
    const std::uint32_t codePage = LocaleCodePage(locale);
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    const bool utf8 = codePage == pal::kUtf8CodePage;
    std::string out;
    out.reserve(text.size());
    ForEachChar(text, codePage, [&](std::string_view bytes, bool decoded, char32_t ch) {
        // Single bytes go through the locale's table. A longer character is mapped by code point
        // in UTF-8, where the result may differ in length, and is otherwise copied as it stands.
        if (bytes.size() == 1) out += ctype.toupper(bytes[0]);
        else if (!utf8 || !decoded || !pal::EncodeChar(codePage, pal::ToUpper(ch), out)) out += bytes;
        return true;
    });
    return out;
}

MBString_t::MBString_t(const std::locale& locale) : locale_(locale) {}

MBString_t::MBString_t(const std::locale& locale, std::string text) : locale_(locale), text_(std::move(text)) {}

std::uint32_t MBString_t::CodePage() const { return LocaleCodePage(locale_); }

std::size_t MBString_t::CharCount() const { return MbCharCount(text_, CodePage()); }

MBString_t MBString_t::Substring(std::size_t first, std::size_t count) const
{
    return MBString_t(locale_, MbSubstring(text_, first, count, CodePage()));
}

MBString_t MBString_t::ToUpper() const { return MBString_t(locale_, glo::ToUpper(text_, locale_)); }

void MBString_t::Truncate(std::size_t n)
{
    // n counts bytes, so the cut may split a character; sanitizing turns the leftover bytes into
    // '?'. In UTF-8, "aé" is three bytes, and cut to 2 it becomes "a?". Text of n bytes or fewer
    // is left untouched.
    if (n < text_.size()) text_ = MbSanitize(text_.substr(0, n), CodePage());
}

} // namespace glo
