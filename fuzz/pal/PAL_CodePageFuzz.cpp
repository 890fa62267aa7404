// Code-page conversion of arbitrary bytes: the first byte picks the code page, the rest is text in
// it. Converting to UTF-8 and to wide text must agree with each other and with the locale's codecvt
// facet (glo::MultiByteToWide / WideToMultiByte), give valid text, and, for text that is valid in a
// single-byte code page, convert back to the same bytes. Nothing may throw or loop.

#include "FUZZ_Check.h"
#include "glo/GLO_Locale.h"
#include "glo/GLO_StringConv.h"
#include "pal/PAL_CodePage.h"

#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzsupport::Require;

std::string Utf8Of(const std::wstring& wide)
{
    std::string out;
    for (const wchar_t w : wide) Require(pal::EncodeChar(pal::kUtf8CodePage, static_cast<char32_t>(w), out), "wide text holds code points");
    return out;
}

void Convert(std::uint32_t codePage, std::string_view bytes)
{
    const std::string utf8 = pal::ToUtf8(codePage, bytes);
    const std::wstring wide = pal::ToWide(codePage, bytes);
    Require(pal::IsValidText(pal::kUtf8CodePage, utf8), "ToUtf8 gives valid UTF-8");
    Require(Utf8Of(wide) == utf8, "ToWide and ToUtf8 agree");
    const std::size_t count = pal::CharCount(codePage, bytes);
    Require(count == wide.size() && count <= bytes.size(), "one wide character per character");

    const bool valid = pal::IsValidText(codePage, bytes);
    const pal::CodePageInfo_t info = pal::GetCodePageInfo(codePage);
    if (valid && (info.maxCharSize == 1 || codePage == pal::kUtf8CodePage)) {
        Require(pal::FromUtf8(codePage, utf8) == bytes, "valid text comes back from UTF-8");
        Require(pal::FromWide(codePage, wide) == bytes, "valid text comes back from wide text");
    }
    // A double-byte code page may spell a character two ways; it must still come back as itself.
    if (valid) Require(pal::ToUtf8(codePage, pal::FromUtf8(codePage, utf8)) == utf8, "valid text keeps its characters");
    // Back from arbitrary UTF-8: whatever the bytes, the result is text of the code page.
    const std::string narrowed = pal::FromUtf8(codePage, bytes);
    Require(pal::IsValidText(codePage, narrowed), "FromUtf8 gives valid text of the code page");

    if (!bytes.empty()) {
        const pal::DecodedChar_t first = pal::DecodeChar(codePage, bytes);
        Require(first.length <= bytes.size() && first.length <= info.maxCharSize, "a character fits its code page");
        Require(!(first.length > 0 && pal::IsIncompleteChar(codePage, bytes)), "a whole character is not incomplete");
    }

    const std::locale& locale = glo::MakeLocale("English", "United States", codePage);
    Require(glo::MultiByteToWide(std::string(bytes), locale) == wide, "the codecvt facet decodes like ToWide");
    const std::string text(bytes);
    Require(glo::MultiByteToWide(text.c_str(), locale) == pal::ToWide(codePage, text.substr(0, text.find('\0'))),
            "the NUL-terminated form stops at the first NUL");
    // The wide forms take NUL-terminated text.
    const std::wstring upToNul = wide.substr(0, wide.find(L'\0'));
    Require(glo::WideToMultiByte(upToNul, __FILE__, __LINE__, locale) == pal::FromWide(codePage, upToNul),
            "the codecvt facet encodes like FromWide");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::vector<std::uint32_t>& pages = pal::KnownCodePages();
    const std::uint32_t codePage = pages[data[0] % pages.size()];
    Convert(codePage, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
