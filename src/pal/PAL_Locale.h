#ifndef PAL_LOCALE_H
#define PAL_LOCALE_H
// PAL_Locale.h - the user's locale (from LC_ALL or LANG, never from a process-wide setlocale),
// resolution of English and abbreviated language and country names to locale ids, and the
// locale data that ICU holds: collation, number symbols, time and date pictures.
// Locale ids are ICU's ("de_DE", "en_US"); the empty id is the root locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace pal {

// The user's locale id: LC_ALL, else LANG ("de_DE.UTF-8@euro" gives "de_DE"); "C", "POSIX",
// unset or unknown gives "en_US". Always with a country: a missing or unknown one becomes the
// language's usual country ("de" gives "de_DE"). Read on every call.
std::string UserLocaleId();

// The id of a Windows locale number (0x0409 gives "en_US"); empty when unknown.
std::string LocaleIdForLcid(std::uint32_t lcid);
// The Windows locale number of an id; 0 when it has none.
std::uint32_t LcidForLocaleId(const std::string& id);

// The id for a language given by English name ("German"), abbreviation ("DEU") or ISO code
// ("de", "deu"), and a country given by English name ("Germany") or ISO code ("DE"); an empty
// country gives the language alone. Empty when either is unknown.
std::string ResolveLocale(std::string_view language, std::string_view country);

// English names of the language and country of an id ("German", "Germany").
std::string EnglishLanguageName(const std::string& id);
std::string EnglishCountryName(const std::string& id);
// The three-letter abbreviation of the language and country ("DEU", "ENU", "ENG").
std::string AbbreviatedLanguageName(const std::string& id);

// The Windows ANSI code page customarily used for the language of an id (1252 when none is known).
std::uint32_t LegacyAnsiCodePage(const std::string& id);

// Compares two UTF-8 texts by the collation of a locale: negative, 0 or positive.
// Thread-safe: each thread keeps its own collators.
int CollateUtf8(const std::string& id, std::string_view a, std::string_view b);
// A byte string whose byte order is the collation order.
std::string CollationKeyUtf8(const std::string& id, std::string_view text);

// Number symbols of a locale as UTF-8 text.
struct NumberSymbols_t {
    std::string decimal;
    std::string grouping;
};
NumberSymbols_t GetNumberSymbols(const std::string& id);

// Time and date pictures in the Windows style ("HH:mm:ss", "h:mm:ss tt", "M/d/yyyy"), and the
// time separator (":").
std::string TimePicture(const std::string& id);
std::string TimeSeparator(const std::string& id);
std::string ShortDatePicture(const std::string& id);

} // namespace pal

#endif
