#include "glo/GLO_StringConv.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"

#include <cstring>
#include <cwchar>

namespace glo {
namespace {

using Codecvt_t = std::codecvt<wchar_t, char, std::mbstate_t>;

std::string ToMultiByte(const wchar_t* from, const wchar_t* end, const std::locale& locale)
{
    const Codecvt_t& cvt = std::use_facet<Codecvt_t>(locale);
    std::string out;
    char buffer[64];
    std::mbstate_t state{};
    while (from < end) {
        const wchar_t* fromNext = from;
        char* toNext = buffer;
        const auto r = cvt.out(state, from, end, fromNext, buffer, buffer + sizeof buffer, toNext);
        out.append(buffer, static_cast<std::size_t>(toNext - buffer));
        if (r == Codecvt_t::noconv) {
            for (; from < end; ++from) out += static_cast<char>(*from);
            break;
        }
        Assert(r == Codecvt_t::ok || r == Codecvt_t::partial || r == Codecvt_t::error, __FILE__, __LINE__);
        // A result without progress is treated as an error too, so that the loop always advances.
        if (r == Codecvt_t::error || (fromNext == from && toNext == buffer)) {
            out += '?';
            fromNext = fromNext + 1;
            state = std::mbstate_t{};
        }
        from = fromNext;
    }
    return out;
}

std::wstring ToWide(const char* from, const char* end, const std::locale& locale)
{
    const Codecvt_t& cvt = std::use_facet<Codecvt_t>(locale);
    std::wstring out;
    wchar_t buffer[64];
    std::mbstate_t state{};
    while (from < end) {
        const char* fromNext = from;
        wchar_t* toNext = buffer;
        const auto r = cvt.in(state, from, end, fromNext, buffer, buffer + 64, toNext);
        out.append(buffer, static_cast<std::size_t>(toNext - buffer));
        if (r == Codecvt_t::noconv) {
            for (; from < end; ++from) out += static_cast<wchar_t>(static_cast<unsigned char>(*from));
            break;
        }
        Assert(r == Codecvt_t::ok || r == Codecvt_t::partial || r == Codecvt_t::error, __FILE__, __LINE__);
        // A character cut off at the end of the text gives "partial" without progress: it is
        // undecodable, like an error, and must not stop the loop from advancing.
        if (r == Codecvt_t::error || (fromNext == from && toNext == buffer)) {
            out += L'?';
            fromNext = fromNext + 1;
            state = std::mbstate_t{};
        }
        from = fromNext;
    }
    return out;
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
