/*
 * Answers questions about locales and code pages, and writes dates by a picture string. Locale
 * numbers are first turned into a textual id, which the pal functions use to fetch the item asked
 * for. The system locale key is built from three such items, and the system locale name and the
 * user locale are built from that key. Values needed often are kept in function-local statics, so
 * they are computed on first use and do not follow later changes of the settings.
 */
#include "win/WIN_Locale.h"

#include "glo/GLO_Locale.h"
#include "pal/PAL_Locale.h"
#include "win/WIN_Exception.h"

#include <cerrno>
#include <cctype>
#include <exception>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace win {

NoCodePageSpecified_t::NoCodePageSpecified_t(const char* sourceFile, unsigned line)
    : glo::Exception_t(sourceFile, line, {}, {}) {}

CodePageInfo_t GetCodePageInfo(std::uint32_t codePage)
{
    // Checked first so that an unknown code page ends in an exception and is never passed on to
    // the pal lookup.
    if (!pal::IsKnownCodePage(codePage)) ThrowSystemError(__FILE__, __LINE__, EINVAL);
    return pal::GetCodePageInfo(codePage);
}

bool IsMultiByteCodePage(std::uint32_t codePage)
{
    const CodePageInfo_t info = GetCodePageInfo(codePage);
    // The first two leadByte entries are the bounds of the first range; zero in either means that
    // there is no range.
    return info.maxCharSize != 1 && info.leadByte[0] != 0 && info.leadByte[1] != 0;
}

namespace {

std::string LocaleIdOf(std::uint32_t locale)
{
    // Both default numbers give the same id, so the system locale is the user's here.
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) return pal::UserLocaleId();
    std::string id = pal::LocaleIdForLcid(locale);
    if (id.empty()) ThrowSystemError(__FILE__, __LINE__, EINVAL);
    return id;
}

bool IsUtf8Charset(std::string s)
{
    // A modifier after the charset is dropped: "UTF-8@euro" becomes "UTF-8" and then "utf-8".
    // Without an "@", find gives npos and substr keeps the whole text.
    s = s.substr(0, s.find('@'));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "utf-8" || s == "utf8";
}

} // namespace

std::string GetLocaleInfoString(std::uint32_t locale, std::uint32_t type)
{
    const std::string id = LocaleIdOf(locale);
    std::string text;
    switch (type) {
    case LOCALE_SABBREVLANGNAME: text = pal::AbbreviatedLanguageName(id); break;
    case LOCALE_SENGLANGUAGE: text = pal::EnglishLanguageName(id); break;
    case LOCALE_SENGCOUNTRY: text = pal::EnglishCountryName(id); break;
    case LOCALE_SDECIMAL: text = pal::GetNumberSymbols(id).decimal; break;
    case LOCALE_STHOUSAND: text = pal::GetNumberSymbols(id).grouping; break;
    case LOCALE_STIME: text = pal::TimeSeparator(id); break;
    case LOCALE_STIMEFORMAT: text = pal::TimePicture(id); break;
    case LOCALE_SSHORTDATE: text = pal::ShortDatePicture(id); break;
    // The choice depends on the number passed, not on the id: the user's own locale given by its
    // explicit number yields the legacy code page, while the two defaults yield 65001.
    case LOCALE_IDEFAULTANSICODEPAGE:
        // The program's own narrow text is UTF-8; a named locale reports its customary code page.
        text = std::to_string(locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT
                                  ? pal::kUtf8CodePage
                                  : pal::LegacyAnsiCodePage(id));
        break;
    default: ThrowSystemError(__FILE__, __LINE__, EINVAL);
    }
    return text;
}

std::int32_t ParseLocaleNumber(const std::string& text)
{
    std::istringstream in(text);
    // The classic locale keeps the global locale's digit grouping out of the parse. Reading stops
    // at the first character that is not part of the number, so "1252x" gives 1252; text without a
    // leading number, or a number too large, sets the fail state.
    in.imbue(std::locale::classic());
    std::int32_t value = 0;
    in >> value;
    glo::Assert(!in.fail(), __FILE__, __LINE__);
    return value;
}

const SystemLocaleKey_t& GetSystemLocaleKey()
{
    // If an item cannot be obtained, the exception leaves the static uninitialised and the next
    // call tries again.
    static const SystemLocaleKey_t key = [] {
        SystemLocaleKey_t k;
        k.codePage = static_cast<std::uint32_t>(
            ParseLocaleNumber(GetLocaleInfoString(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE)));
        k.language = GetLocaleInfoString(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME);
        k.country = GetLocaleInfoString(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGCOUNTRY);
        return k;
    }();
    return key;
}

const std::string& GetSystemLocaleName()
{
    static const std::string name = [] {
        const SystemLocaleKey_t& k = GetSystemLocaleKey();
        // Language "ENU", country "United States" and code page 65001 give "ENU_United
        // States.65001".
        return k.language + "_" + k.country + "." + std::to_string(k.codePage);
    }();
    return name;
}

std::uint32_t GetLocaleCodePage(const std::locale& locale)
{
    // Map-directory searches query from worker threads while the user interface does too.
    static std::mutex lock;
    static std::vector<std::pair<std::locale, std::uint32_t>> cache;
    {
        // The lock is held for the search only and released before the name is worked out. Two
        // threads may therefore both miss and append the same locale; the entries hold equal
        // values, and the first one found is returned.
        std::lock_guard<std::mutex> guard(lock);
        for (const auto& entry : cache)
            if (entry.first == locale) return entry.second;
    }
    const std::string name = glo::LocaleName(locale);
    std::uint32_t codePage = 0;
    // The last dot counts, so a dot inside the country name does no harm: "English_United
    // States.1252" gives "1252".
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        const std::string after = name.substr(dot + 1);
        codePage = IsUtf8Charset(after) ? pal::kUtf8CodePage : static_cast<std::uint32_t>(ParseLocaleNumber(after));
    } else if (name == "C") {
        codePage = pal::kDefaultAnsiCodePage;
    } else {
        // Thrown before the cache is touched, so a locale without a code page is examined again on
        // each call.
        throw NoCodePageSpecified_t(__FILE__, __LINE__);
    }
    std::lock_guard<std::mutex> guard(lock);
    cache.emplace_back(locale, codePage);
    return codePage;
}

bool IsMultiByteLocale(const std::locale& locale)
{
    return IsMultiByteCodePage(GetLocaleCodePage(locale));
}

} // namespace win

namespace glo {

const std::locale& GetUserLocale()
{
    // The static is a reference to the object MakeLocale returned, not a copy, hence the lambda's
    // explicit return type.
    static const std::locale& locale = [] () -> const std::locale& {
        const win::SystemLocaleKey_t& k = win::GetSystemLocaleKey();
        return MakeLocale(k.language, k.country, k.codePage);
    }();
    return locale;
}

} // namespace glo

namespace win {

const std::string& UserShortDatePicture()
{
    static const std::string picture = [] {
        try {
            return GetLocaleInfoString(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE);
        } catch (const std::exception&) {
            // The fallback is stored like a real picture, so a failed lookup is not repeated.
            return std::string("M/d/yyyy");
        }
    }();
    return picture;
}

namespace {

// Runs of one letter of the picture, quoted text and the rest, in order.
template <class Visit_t>
void WalkDatePicture(const std::string& picture, Visit_t visit)
{
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            const std::size_t end = picture.find('\'', i + 1);
            // An unclosed quote runs to the end of the picture. The run passed on includes its
            // quotes, and its count is 0.
            const std::size_t stop = end == std::string::npos ? picture.size() - 1 : end;
            visit('\'', 0, picture.substr(i, stop + 1 - i));
            i = stop + 1;
            continue;
        }
        std::size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c) ++n;
        visit(c, n, picture.substr(i, n));
        // n is at least 1, so every pass moves forward and the walk ends.
        i += n;
    }
}

} // namespace

std::string FormatShortDate(const std::tm& fields, const std::string& picture)
{
    std::string text;
    const auto number = [&text](int value, std::size_t digits) {
        // Pads with zeros but never cuts: 5 in two digits gives "05", 2024 in one digit stays
        // "2024".
        std::string s = std::to_string(value);
        while (s.size() < digits) s.insert(0, "0");
        text += s;
    };
    const int year = fields.tm_year + 1900;
    WalkDatePicture(picture, [&](char c, std::size_t n, const std::string& run) {
        // For 5 March 2024, "d.MM.yy" gives "5.03.24". Runs of three or more d or M match no
        // branch here and are copied as they stand.
        if (c == 'd' && n <= 2) number(fields.tm_mday, n);
        else if (c == 'M' && n <= 2) number(fields.tm_mon + 1, n);
        else if (c == 'y' && n == 2) number(((year % 100) + 100) % 100, 2);
        else if (c == 'y') number(year, n);
        else if (c == '\'') text += run.size() >= 2 && run.back() == '\'' ? run.substr(1, run.size() - 2) : run.substr(1);
        else text += run;
    });
    return text;
}

std::string FormatShortDate(const std::tm& fields) { return FormatShortDate(fields, UserShortDatePicture()); }

std::string DatePickerPicture(const std::string& picture)
{
    std::string qt;
    WalkDatePicture(picture, [&qt](char c, std::size_t n, const std::string& run) {
        // A single y means the full year in the source picture, so every run other than two
        // letters becomes "yyyy". Quoted text keeps its quotes.
        if (c == 'y') qt += n == 2 ? "yy" : "yyyy";
        else qt += run;
    });
    return qt;
}

} // namespace win
