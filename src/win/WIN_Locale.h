#ifndef WIN_LOCALE_H
#define WIN_LOCALE_H
// WIN_Locale.h - code-page and locale information of the system: code-page sizes and lead bytes,
// locale items, the system locale key, the user locale and the code page of a std::locale.
//
// The "system" locale is the user's (LC_ALL or LANG, see pal::UserLocaleId). Narrow text of the
// program is UTF-8, so the system's ANSI code page is reported as 65001.

#include "glo/GLO_Exception.h"
#include "pal/PAL_CodePage.h"

#include <cstdint>
#include <locale>
#include <ctime>
#include <string>

namespace win {

// A std::locale whose name carries no code page.
class NoCodePageSpecified_t : public glo::Exception_t {
public:
    NoCodePageSpecified_t(const char* sourceFile, unsigned line);
};

// Locale numbers and information types, with the system's values.
constexpr std::uint32_t LOCALE_USER_DEFAULT = 0x0400;
constexpr std::uint32_t LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr std::uint32_t LOCALE_SABBREVLANGNAME = 0x0003;
constexpr std::uint32_t LOCALE_SDECIMAL = 0x000E;
constexpr std::uint32_t LOCALE_STHOUSAND = 0x000F;
constexpr std::uint32_t LOCALE_STIME = 0x001E;
constexpr std::uint32_t LOCALE_SSHORTDATE = 0x001F;
constexpr std::uint32_t LOCALE_SENGLANGUAGE = 0x1001;
constexpr std::uint32_t LOCALE_SENGCOUNTRY = 0x1002;
constexpr std::uint32_t LOCALE_STIMEFORMAT = 0x1003;
constexpr std::uint32_t LOCALE_IDEFAULTANSICODEPAGE = 0x1004;

using CodePageInfo_t = pal::CodePageInfo_t;

// Throws win::Error_t for a code page the system does not know.
CodePageInfo_t GetCodePageInfo(std::uint32_t codePage);

// More than one byte per character and a first lead-byte range: false for 1252, true for 932
// (and for UTF-8, whose lead bytes are reported).
bool IsMultiByteCodePage(std::uint32_t codePage);

// The system's text for a locale item of LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT or a Windows
// locale number. Throws win::Error_t for an unknown locale number or item.
std::string GetLocaleInfoString(std::uint32_t locale, std::uint32_t type);

// The user's short date picture (LOCALE_SSHORTDATE of LOCALE_USER_DEFAULT: "M/d/yy", "dd.MM.yy"),
// read once.
const std::string& UserShortDatePicture();
// The date of the fields in a short date picture: runs of d, M and y are the day, month and year
// (one letter without a leading zero, two with; y and yyyy the full year, yy its last two digits),
// text in single quotes and every other character as it stands. The lists of times and the date
// pickers show dates in the same picture.
std::string FormatShortDate(const std::tm& fields, const std::string& picture);
std::string FormatShortDate(const std::tm& fields);
// The same picture in the date pickers' notation (the full year always as yyyy).
std::string DatePickerPicture(const std::string& picture);

// The text read as a decimal integer; asserts that it could be read.
std::int32_t ParseLocaleNumber(const std::string& text);

// The key glo::MakeLocale takes: abbreviated language name, English country name, ANSI code page.
struct SystemLocaleKey_t {
    std::string language;
    std::string country;
    std::uint32_t codePage = 0;
};

// Built on first use and kept for the process's life.
const SystemLocaleKey_t& GetSystemLocaleKey();

// "language_country.codepage" of the system locale key, built once.
const std::string& GetSystemLocaleName();

// The locale's ANSI code page: the number after the last "." of its name (glo::LocaleName); a
// library locale named after UTF-8 gives 65001; the classic locale "C" gives 1252; any other name
// without a code page throws win::NoCodePageSpecified_t. Results are cached; safe from any thread.
std::uint32_t GetLocaleCodePage(const std::locale& locale);

bool IsMultiByteLocale(const std::locale& locale);

} // namespace win

namespace glo {

// The locale of the system locale key (glo::MakeLocale), obtained once and kept for the process's
// life: user-visible comparisons, sorting, number formatting and parsing use it.
const std::locale& GetUserLocale();

} // namespace glo

#endif
