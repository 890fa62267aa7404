#include "glo/GLO_StringConv.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"

#include <cstring>
#include <cwchar>

namespace glo {
namespace {

using Codecvt_t = std::codecvt<wchar_t, char, std::mbstate_t>;

// Walks the text with one of the facet's conversions (out or in) through a 64-unit buffer.
// unconverted casts a unit through when the facet does not convert; unknown stands for a unit
// that does not convert.
template <class From_t, class To_t, class Convert_t, class Unconverted_t>
std::basic_string<To_t> Convert(const From_t* from, const From_t* end, Convert_t convert,
                                Unconverted_t unconverted, To_t unknown)
{
    std::basic_string<To_t> out;
    To_t buffer[64];
    std::mbstate_t state{};
    while (from < end) {
        const From_t* fromNext = from;
        To_t* toNext = buffer;
        const auto r = convert(state, from, end, fromNext, buffer, buffer + 64, toNext);
        out.append(buffer, static_cast<std::size_t>(toNext - buffer));
        if (r == Codecvt_t::noconv) {
            for (; from < end; ++from) out += unconverted(*from);
            break;
        }
        Assert(r == Codecvt_t::ok || r == Codecvt_t::partial || r == Codecvt_t::error, __FILE__, __LINE__);
        // A result without progress is treated as an error too, so that the loop always advances:
        // a multibyte character cut off at the end of the text gives "partial" that way.
        if (r == Codecvt_t::error || (fromNext == from && toNext == buffer)) {
            out += unknown;
            fromNext = fromNext + 1;
            state = std::mbstate_t{};
        }
        from = fromNext;
    }
    return out;
}

std::string ToMultiByte(const wchar_t* from, const wchar_t* end, const std::locale& locale)
{
    const Codecvt_t& cvt = std::use_facet<Codecvt_t>(locale);
    return Convert(
        from, end, [&cvt](auto&&... args) { return cvt.out(args...); },
        [](wchar_t c) { return static_cast<char>(c); }, '?');
}

std::wstring ToWide(const char* from, const char* end, const std::locale& locale)
{
    const Codecvt_t& cvt = std::use_facet<Codecvt_t>(locale);
    return Convert(
        from, end, [&cvt](auto&&... args) { return cvt.in(args...); },
        [](char c) { return static_cast<wchar_t>(static_cast<unsigned char>(c)); }, L'?');
}

} // namespace

std::string WideToMultiByte(const wchar_t* text, const char*, unsigned, const std::locale& locale)
{
    return ToMultiByte(text, text + std::wcslen(text), locale);
}

std::string WideToMultiByte(const std::wstring& text, const char* sourceFile, unsigned line, const std::locale& locale)
{
    return WideToMultiByte(text.c_str(), sourceFile, line, locale);
}

std::wstring MultiByteToWide(const char* text, const std::locale& locale)
{
    CLocaleSelector_t selector(locale);
    return ToWide(text, text + std::strlen(text), locale);
}

std::wstring MultiByteToWide(const std::string& text, const std::locale& locale)
{
    CLocaleSelector_t selector(locale);
    return ToWide(text.data(), text.data() + text.size(), locale);
}

} // namespace glo
