#ifndef PAL_CODEPAGE_H
#define PAL_CODEPAGE_H
// PAL_CodePage.h - the Windows code pages that map files and labels use (1250-1258, 874, 932, 936,
// 949, 950) and UTF-8 (65001): code-page information, character boundaries, and conversions to and
// from UTF-8 and wide text. Every operation is a pure function of its arguments: no process-wide
// locale is read or switched, so any thread may convert at any time.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pal {

constexpr std::uint32_t kUtf8CodePage = 65001;
constexpr std::uint32_t kDefaultAnsiCodePage = 1252;

struct CodePageInfo_t {
    std::uint32_t maxCharSize = 1;
    std::array<std::uint8_t, 2> defaultChar{{'?', 0}};
    // Pairs of first and last lead byte, ended by a zero pair.
    std::array<std::uint8_t, 12> leadByte{};
};

bool IsKnownCodePage(std::uint32_t codePage) noexcept;
// Whether the code page's bytes below 0x80 are those characters of ASCII, so that a text of
// such bytes alone is its own UTF-8. False for an unknown code page.
bool KeepsAscii(std::uint32_t codePage);
const std::vector<std::uint32_t>& KnownCodePages();

// Throws SystemError_t (EINVAL) for a code page that is not known.
CodePageInfo_t GetCodePageInfo(std::uint32_t codePage);

// One character at the start of a byte sequence. length is 0 when the bytes do not begin a valid
// character (an undecodable byte, a lead byte at the end or before a bad trail byte).
struct DecodedChar_t {
    std::size_t length = 0;
    char32_t ch = 0;
};

// Decodes the first character of bytes (which must not be empty). Unknown code pages throw
// SystemError_t. A single-byte code page decodes every byte: bytes the code page leaves
// unassigned decode to private stand-ins (0x80-0x9F to the C1 controls, others to U+F700 + byte)
// that encode back to the same byte.
DecodedChar_t DecodeChar(std::uint32_t codePage, std::string_view bytes);

// True when bytes are the valid beginning of a character that needs more bytes than given.
bool IsIncompleteChar(std::uint32_t codePage, std::string_view bytes);

// Appends the encoding of ch; false (nothing appended) when the code page cannot hold it.
bool EncodeChar(std::uint32_t codePage, char32_t ch, std::string& out);

// Whole-text conversions. An undecodable byte becomes '?' and one byte is skipped; a character
// the target cannot hold becomes '?'.
std::string ToUtf8(std::uint32_t codePage, std::string_view bytes);
std::string FromUtf8(std::uint32_t codePage, std::string_view utf8);
std::wstring ToWide(std::uint32_t codePage, std::string_view bytes);
std::string FromWide(std::uint32_t codePage, std::wstring_view text);

// The length of the longest start of UTF-8 text that has at most limit bytes and ends before a
// character (the whole text when it is no longer): where to cut a text that must fit.
std::size_t Utf8CutLength(std::string_view utf8, std::size_t limit) noexcept;

// Number of characters; an undecodable byte counts as one character.
std::size_t CharCount(std::uint32_t codePage, std::string_view bytes);
bool IsValidText(std::uint32_t codePage, std::string_view bytes);

// Unicode simple case mapping and classification (ICU character properties).
char32_t ToUpper(char32_t ch) noexcept;
char32_t ToLower(char32_t ch) noexcept;
bool IsSpace(char32_t ch) noexcept;
bool IsBlank(char32_t ch) noexcept;
bool IsAlpha(char32_t ch) noexcept;
bool IsUpper(char32_t ch) noexcept;
bool IsLower(char32_t ch) noexcept;
bool IsPunct(char32_t ch) noexcept;
bool IsControl(char32_t ch) noexcept;

} // namespace pal

#endif
