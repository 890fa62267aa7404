#ifndef GLO_MBSTRING_H
#define GLO_MBSTRING_H
// GLO_MBString.h - counting, cutting and upper-casing multibyte text without splitting characters.
// A byte that does not begin a valid character counts as one character and, when copied, becomes "?".
//
// The forms without a code page follow the calling thread's runtime code page
// (glo::GetRuntimeCodePage). Forms that take a locale, and glo::MBString_t, use the code page of
// that locale, so a map label in 1250 is cut as 1250 text whatever the program's own code page is.

#include <cstdint>
#include <locale>
#include <string>

namespace glo {

std::size_t MbCharCount(const std::string& text);
std::size_t MbCharCount(const std::string& text, std::uint32_t codePage);

bool IsValidMbString(const std::string& text);
bool IsValidMbString(const std::string& text, std::uint32_t codePage);

// Characters first to first + count - 1 (fewer at the end of the text).
std::string MbSubstring(const std::string& text, std::size_t first, std::size_t count);
std::string MbSubstring(const std::string& text, std::size_t first, std::size_t count, std::uint32_t codePage);

// The longest start of the text made of whole valid characters of the runtime code page: it ends
// before the first byte sequence that is no character.
std::string ValidMultibytePrefix(const std::string& text);

// The whole text with every undecodable byte replaced by "?".
std::string MbSanitize(const std::string& text);
std::string MbSanitize(const std::string& text, std::uint32_t codePage);

// Like MbSubstring in the locale's code page, but characters the locale classifies as space or
// blank are left out; they still count toward the indexes. In UTF-8 every character is classified,
// in the other code pages only one-byte characters are.
std::string MbSubstringNoBlanks(const std::string& text, std::size_t first, std::size_t count, const std::locale& locale);

// Upper-cases every one-byte character through the locale's ctype facet; other characters and
// undecodable bytes stay as they are. In UTF-8 every character is upper-cased (Unicode simple
// case mapping), since all letters beyond ASCII are multibyte there.
std::string ToUpper(const std::string& text, const std::locale& locale);

// A multibyte text together with the locale (and so the code page) it is in.
class MBString_t {
public:
    explicit MBString_t(const std::locale& locale);
    MBString_t(const std::locale& locale, std::string text);

    std::size_t CharCount() const;
    MBString_t Substring(std::size_t first, std::size_t count) const;
    MBString_t ToUpper() const;
    // Keeps the first n bytes when n is less than the length; a character cut in half becomes "?".
    void Truncate(std::size_t n);

    const std::string& GetString() const noexcept { return text_; }
    const std::locale& GetLocale() const noexcept { return locale_; }

private:
    std::uint32_t CodePage() const;

    std::locale locale_;
    std::string text_;
};

} // namespace glo

#endif
