/*
 * Translates between the ways a locale is named (environment value, LCID, abbreviated or English
 * names) and gives its code page, sort order, number symbols and date pictures, mostly by asking
 * ICU. Ids have the form language_COUNTRY, or the language alone. Names() builds the lookup tables
 * once for the process, and ResolveLocale, LikelyCountry and UserLocaleId depend on them.
 * Collators are opened on first use and kept per thread. ICU failures do not throw: the functions
 * return an empty string or a fixed default.
 */
#include "pal/PAL_Locale.h"

#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

namespace pal {
namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The abbreviated language names the system uses for its common locales.
struct Abbreviation_t {
    const char* abbreviation;
    const char* id;
};
// The order matters where an id occurs twice: AbbreviatedLanguageName takes the first hit, so
// es_ES gives ESN, while ResolveLocale accepts both ESN and ESP.
const Abbreviation_t kAbbreviations[] = {
    {"ENU", "en_US"}, {"ENG", "en_GB"}, {"ENA", "en_AU"}, {"ENC", "en_CA"}, {"ENZ", "en_NZ"},
    {"ENI", "en_IE"}, {"ENS", "en_ZA"}, {"DEU", "de_DE"}, {"DES", "de_CH"}, {"DEA", "de_AT"},
    {"DEL", "de_LU"}, {"FRA", "fr_FR"}, {"FRB", "fr_BE"}, {"FRC", "fr_CA"}, {"FRS", "fr_CH"},
    {"ITA", "it_IT"}, {"ITS", "it_CH"}, {"ESN", "es_ES"}, {"ESP", "es_ES"}, {"ESM", "es_MX"},
    {"NLD", "nl_NL"}, {"NLB", "nl_BE"}, {"PTB", "pt_BR"}, {"PTG", "pt_PT"}, {"DAN", "da_DK"},
    {"SVE", "sv_SE"}, {"FIN", "fi_FI"}, {"NOR", "nb_NO"}, {"PLK", "pl_PL"}, {"CSY", "cs_CZ"},
    {"SKY", "sk_SK"}, {"HUN", "hu_HU"}, {"SLV", "sl_SI"}, {"HRV", "hr_HR"}, {"ROM", "ro_RO"},
    {"RUS", "ru_RU"}, {"UKR", "uk_UA"}, {"BGR", "bg_BG"}, {"ELL", "el_GR"}, {"TRK", "tr_TR"},
    {"HEB", "he_IL"}, {"ARA", "ar_SA"}, {"JPN", "ja_JP"}, {"KOR", "ko_KR"}, {"CHS", "zh_CN"},
    {"CHT", "zh_TW"}, {"THA", "th_TH"}, {"VIT", "vi_VN"}, {"ETI", "et_EE"}, {"LVI", "lv_LV"},
    {"LTH", "lt_LT"}, {"ISL", "is_IS"},
};

// Country names the system spells differently from ICU.
const std::pair<const char*, const char*> kCountryAliases[] = {
    {"czech republic", "CZ"}, {"korea", "KR"}, {"people's republic of china", "CN"},
    {"hong kong s.a.r.", "HK"}, {"macao s.a.r.", "MO"}, {"usa", "US"}, {"america", "US"},
    {"britain", "GB"}, {"great britain", "GB"}, {"uk", "GB"}, {"taiwan", "TW"},
};

std::string ToUtf8(const UChar* s, int32_t n)
{
    // One UTF-16 unit needs at most three UTF-8 bytes; a four-byte character comes from two units.
    // The extra byte leaves room for ICU's terminator.
    std::string out(static_cast<std::size_t>(n) * 3 + 1, '\0');
    int32_t len = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strToUTF8(&out[0], static_cast<int32_t>(out.size()), &len, s, n, &e);
    if (U_FAILURE(e)) return {};
    out.resize(static_cast<std::size_t>(len));
    return out;
}

std::u16string FromUtf8(std::string_view s)
{
    std::u16string out(s.size() + 1, u'\0');
    int32_t len = 0;
    UErrorCode e = U_ZERO_ERROR;
    // Malformed bytes become U+FFFD instead of failing the whole text. The result never has more
    // units than the input has bytes, so the buffer is large enough.
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(&out[0]), static_cast<int32_t>(out.size()), &len, s.data(),
                         static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &e);
    if (U_FAILURE(e)) return {};
    out.resize(static_cast<std::size_t>(len));
    return out;
}

// Runs an ICU getter that fills a UChar buffer and returns its length. A text longer than 256
// units is reported as an error and gives an empty string, as does an empty result; exactly 256
// units still work, since the length is used and not a terminator.
template <typename Get_t>
std::string IcuText(Get_t get)
{
    UChar buf[256];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = get(buf, 256, &e);
    if (U_FAILURE(e) || n <= 0 || n > 256) return {};
    return ToUtf8(buf, n);
}

std::string LanguageOf(const std::string& id)
{
    char buf[ULOC_LANG_CAPACITY];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = uloc_getLanguage(id.c_str(), buf, sizeof buf, &e);
    return U_FAILURE(e) || n <= 0 || n >= static_cast<int32_t>(sizeof buf) ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

std::string CountryOf(const std::string& id)
{
    char buf[ULOC_COUNTRY_CAPACITY];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = uloc_getCountry(id.c_str(), buf, sizeof buf, &e);
    return U_FAILURE(e) || n <= 0 || n >= static_cast<int32_t>(sizeof buf) ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// Lower-case names and codes of every language and country ICU has data for.
struct NameTables_t {
    std::map<std::string, std::string> languages;
    std::map<std::string, std::string> countries;
};

const NameTables_t& Names()
{
    // Initialised once, even when several threads arrive together. Nothing called inside the
    // lambda may call Names() itself, because re-entering the initialisation of a static is
    // undefined.
    static const NameTables_t tables = [] {
        NameTables_t t;
        const int32_t count = uloc_countAvailable();
        for (int32_t i = 0; i < count; ++i) {
            const std::string id = uloc_getAvailable(i);
            const std::string lang = LanguageOf(id);
            if (!lang.empty()) {
                // emplace keeps an existing key, so the first locale to supply a name wins. Each
                // language is reachable by its short code, its ISO three-letter code and its
                // English name, all in lower case.
                t.languages.emplace(Lower(lang), lang);
                t.languages.emplace(Lower(uloc_getISO3Language(id.c_str())), lang);
                t.languages.emplace(Lower(EnglishLanguageName(id)), lang);
            }
            const std::string country = CountryOf(id);
            if (!country.empty()) {
                t.countries.emplace(Lower(country), country);
                t.countries.emplace(Lower(uloc_getISO3Country(id.c_str())), country);
                t.countries.emplace(Lower(EnglishCountryName(id)), country);
            }
        }
        // Added last, so an alias never displaces a name that ICU supplied.
        for (const auto& a : kCountryAliases) t.countries.emplace(a.first, a.second);
        // A locale without a three-letter code or display name leaves an empty key; removing it
        // makes the lookup of an empty name fail instead of hitting some arbitrary language.
        t.languages.erase("");
        t.countries.erase("");
        return t;
    }();
    return tables;
}

// The country a language is most often used in ("de" gives "DE"); empty when none is known.
std::string LikelyCountry(const std::string& lang)
{
    char buf[ULOC_FULLNAME_CAPACITY];
    UErrorCode e = U_ZERO_ERROR;
    // ICU expands "de" to "de_Latn_DE", from which the country is then taken.
    const int32_t n = uloc_addLikelySubtags(lang.c_str(), buf, sizeof buf, &e);
    if (U_FAILURE(e) || n <= 0 || n >= static_cast<int32_t>(sizeof buf)) return {};
    const std::string country = CountryOf(std::string(buf, static_cast<std::size_t>(n)));
    // A country outside the tables would not resolve by name later, so it counts as unknown.
    return Names().countries.count(Lower(country)) != 0 ? country : std::string();
}

// Collators of the calling thread, by locale id.
struct Collators_t {
    ~Collators_t()
    {
        for (auto& c : byId) ucol_close(c.second);
    }
    UCollator* Get(const std::string& id)
    {
        auto it = byId.find(id);
        if (it != byId.end()) return it->second;
        UErrorCode e = U_ZERO_ERROR;
        UCollator* c = ucol_open(id.c_str(), &e);
        if (U_FAILURE(e)) c = nullptr;
        // A failed open is stored as null too, so a bad id is tried once per thread and the
        // callers then fall back to byte order.
        return byId.emplace(id, c).first->second;
    }
    std::unordered_map<std::string, UCollator*> byId;
};

UCollator* CollatorFor(const std::string& id)
{
    // Each thread has its own collators, so no lock is needed. The pointer belongs to the cache
    // and is closed when the thread ends; it must not be closed by the caller or handed to another
    // thread.
    thread_local Collators_t collators;
    return collators.Get(id);
}

// Maps a run of one ICU pattern letter to the system's picture letters; run is the number of
// repeats and is at least 1.
void AppendRun(std::string& out, char32_t letter, int run)
{
    switch (letter) {
    case 'a': case 'b': case 'B': out += "tt"; break;
    // K and k are ICU's hour fields that count 0 to 11 and 1 to 24; the picture has only the
    // 12-hour h and the 24-hour H, so the nearest one is used.
    case 'K': out.append(static_cast<std::size_t>(run), 'h'); break;
    case 'k': out.append(static_cast<std::size_t>(run), 'H'); break;
    // A single y in ICU means the full year, so only a run of exactly two stays short: "d.M.y"
    // becomes "d.M.yyyy".
    case 'y': case 'u': case 'Y': out += run == 2 ? "yy" : "yyyy"; break;
    case 'L': out.append(static_cast<std::size_t>(run > 4 ? 4 : run), 'M'); break;
    // ICU's one to three letters all mean the short day name, while four or more become the full
    // one.
    case 'E': case 'c': case 'e': out += run <= 3 ? "ddd" : "dddd"; break;
    case 'G': out += "gg"; break;
    case 'h': case 'H': case 'm': case 's': case 'd': case 'M':
        out.append(static_cast<std::size_t>(run > 4 ? 4 : run), static_cast<char>(letter));
        break;
    default: break;  // fields the system's pictures do not have (zones, fractions ...)
    }
}

// An ICU date pattern in the system's picture syntax; quoted literals keep their quotes.
std::string ToPicture(const std::u16string& pattern)
{
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size();) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            // A doubled quote, which stands for a literal apostrophe, flips the state twice and is
            // copied as it is, so the text after it is read as before.
            quoted = !quoted;
            out += '\'';
            ++i;
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (letter && !quoted) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            // Whole runs are passed on, because their length selects the form: MMM is a short
            // month name and MMMM the full one.
            AppendRun(out, c, static_cast<int>(j - i));
            i = j;
            continue;
        }
        // ICU may put a narrow or ordinary no-break space before the day-half marker. Both become
        // a plain space, which the trimming below also recognises.
        if (c == 0x202F || c == 0x00A0) out += ' ';
        else out += ToUtf8(reinterpret_cast<const UChar*>(&pattern[i]), 1);
        ++i;
    }
    // A field left out may leave separators at the ends ("h:mm:ss tt z" without its zone).
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string DatePicture(const std::string& id, UDateFormatStyle time, UDateFormatStyle date)
{
    UErrorCode e = U_ZERO_ERROR;
    UDateFormat* f = udat_open(time, date, id.c_str(), u"UTC", -1, nullptr, 0, &e);
    if (U_FAILURE(e) || f == nullptr) return {};
    UChar buf[128];
    e = U_ZERO_ERROR;
    // false asks for the unlocalised pattern, whose field letters are the ASCII ones AppendRun
    // knows.
    const int32_t n = udat_toPattern(f, false, buf, 128, &e);
    udat_close(f);
    if (U_FAILURE(e) || n <= 0 || n > 128) return {};
    return ToPicture(std::u16string(reinterpret_cast<const char16_t*>(buf), static_cast<std::size_t>(n)));
}

} // namespace

std::string UserLocaleId()
{
    const char* v = std::getenv("LC_ALL");
    // An empty LC_ALL counts as unset.
    if (v == nullptr || *v == '\0') v = std::getenv("LANG");
    std::string name = v != nullptr ? v : "";
    // Drops the encoding and the modifier: de_DE.UTF-8@euro becomes de_DE. Without either,
    // find_first_of gives npos and the whole name stays.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en_US";
    const std::string lang = LanguageOf(name);
    if (lang.empty() || Names().languages.count(Lower(lang)) == 0) return "en_US";
    // A system locale always has a country, and the system locale key (abbreviated language,
    // English country name) must name a locale again: a missing or unknown country becomes the
    // language's usual one, and an id that still does not resolve gives US English.
    std::string country = CountryOf(name);
    if (country.empty() || Names().countries.count(Lower(country)) == 0) country = LikelyCountry(lang);
    if (country.empty()) return "en_US";
    const std::string id = lang + "_" + country;
    // For de_DE this looks up DEU with Germany, the same pair a stored system locale key would
    // hold.
    return ResolveLocale(AbbreviatedLanguageName(id), EnglishCountryName(id)).empty() ? "en_US" : id;
}

std::string LocaleIdForLcid(std::uint32_t lcid)
{
    char buf[ULOC_FULLNAME_CAPACITY];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = uloc_getLocaleForLCID(lcid, buf, sizeof buf, &e);
    if (U_FAILURE(e) || n <= 0 || n >= static_cast<int32_t>(sizeof buf)) return {};
    const std::string id(buf, static_cast<std::size_t>(n));
    const std::string lang = LanguageOf(id);
    const std::string country = CountryOf(id);
    // Only language and country are kept, so a script in ICU's answer is dropped: sr_Latn_RS
    // becomes sr_RS.
    return lang.empty() ? std::string() : country.empty() ? lang : lang + "_" + country;
}

std::uint32_t LcidForLocaleId(const std::string& id)
{
    // ICU returns 0 when it has no LCID for the id.
    return uloc_getLCID(id.c_str());
}

std::string ResolveLocale(std::string_view language, std::string_view country)
{
    std::string lang;
    std::string ctry;
    // The abbreviations go before the ICU names because some are also three-letter language codes.
    // ENG alone gives en_GB here, where the tables would give only en.
    for (const auto& a : kAbbreviations) {
        if (Upper(language) == a.abbreviation) {
            lang = LanguageOf(a.id);
            ctry = CountryOf(a.id);
        }
    }
    if (lang.empty()) {
        // Here a code or an English name is accepted in any ASCII case, but it sets no country:
        // "German" alone resolves to de.
        const auto& names = Names().languages;
        const auto it = names.find(Lower(language));
        if (it == names.end()) return {};
        lang = it->second;
    }
    // A given country replaces the one implied by the abbreviation, so ENG with Ireland gives
    // en_IE. An unknown country fails the whole lookup instead of being ignored.
    if (!country.empty()) {
        const auto& names = Names().countries;
        const auto it = names.find(Lower(country));
        if (it == names.end()) return {};
        ctry = it->second;
    }
    return ctry.empty() ? lang : lang + "_" + ctry;
}

std::string EnglishLanguageName(const std::string& id)
{
    return IcuText([&](UChar* b, int32_t n, UErrorCode* e) { return uloc_getDisplayLanguage(id.c_str(), "en", b, n, e); });
}

std::string EnglishCountryName(const std::string& id)
{
    return IcuText([&](UChar* b, int32_t n, UErrorCode* e) { return uloc_getDisplayCountry(id.c_str(), "en", b, n, e); });
}

std::string AbbreviatedLanguageName(const std::string& id)
{
    for (const auto& a : kAbbreviations)
        if (id == a.id) return a.abbreviation;
    // Ids outside the table get the three-letter language code in capitals. en_IN gives ENG, which
    // ResolveLocale turns back into en_IN once the country name is supplied.
    return Upper(uloc_getISO3Language(id.c_str()));
}

std::uint32_t LegacyAnsiCodePage(const std::string& id)
{
    static const std::map<std::string, std::uint32_t> byLanguage = {
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
        {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251}, {"mk", 1251}, {"sr", 1251}, {"kk", 1251}, {"ky", 1251}, {"mn", 1251},
        {"tt", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"uz", 1254}, {"he", 1255},
        {"yi", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257},
        {"lt", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},  {"ko", 949},
    };
    const std::string lang = LanguageOf(id);
    // Chinese is the one language whose code page depends on the country: 950 for TW, HK and MO,
    // 936 for others, including an id without a country.
    if (lang == "zh") {
        const std::string country = CountryOf(id);
        return country == "TW" || country == "HK" || country == "MO" ? 950 : 936;
    }
    const auto it = byLanguage.find(lang);
    // Languages not listed, and ids without a readable language, get the Western European page
    // 1252.
    return it != byLanguage.end() ? it->second : 1252;
}

int CollateUtf8(const std::string& id, std::string_view a, std::string_view b)
{
    UCollator* c = CollatorFor(id);
    // The fallback compares bytes and may return any positive or negative number, so callers
    // should rely on the sign alone.
    if (c == nullptr) return a.compare(b);
    UErrorCode e = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &e);
    if (U_FAILURE(e)) return a.compare(b);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Returns bytes whose plain comparison gives the locale's order, which saves collating again for
// each comparison in a large sort. Keys can be compared only with keys made for the same id.
// Without a collator the text is its own key, which matches the byte order CollateUtf8 falls back
// to.
std::string CollationKeyUtf8(const std::string& id, std::string_view text)
{
    UCollator* c = CollatorFor(id);
    if (c == nullptr) return std::string(text);
    const std::u16string u = FromUtf8(text);
    const auto* s = reinterpret_cast<const UChar*>(u.data());
    const auto n = static_cast<int32_t>(u.size());
    // The first call only measures; the size it returns includes the terminating zero.
    const int32_t size = ucol_getSortKey(c, s, n, nullptr, 0);
    if (size <= 0) return {};
    std::string key(static_cast<std::size_t>(size), '\0');
    ucol_getSortKey(c, s, n, reinterpret_cast<uint8_t*>(&key[0]), size);
    // The terminator carries no order, so it is removed and the string's length is that of the key
    // proper.
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

NumberSymbols_t GetNumberSymbols(const std::string& id)
{
    // These defaults stay for whichever symbol ICU cannot supply; the two are replaced
    // independently.
    NumberSymbols_t symbols{".", ","};
    UErrorCode e = U_ZERO_ERROR;
    UNumberFormat* f = unum_open(UNUM_DECIMAL, nullptr, 0, id.c_str(), nullptr, &e);
    if (U_FAILURE(e) || f == nullptr) return symbols;
    const std::string dec = IcuText([&](UChar* b, int32_t n, UErrorCode* err) {
        return unum_getSymbol(f, UNUM_DECIMAL_SEPARATOR_SYMBOL, b, n, err);
    });
    const std::string grp = IcuText([&](UChar* b, int32_t n, UErrorCode* err) {
        return unum_getSymbol(f, UNUM_GROUPING_SEPARATOR_SYMBOL, b, n, err);
    });
    // Closed only after both lambdas have run, since they read from f.
    unum_close(f);
    if (!dec.empty()) symbols.decimal = dec;
    if (!grp.empty()) symbols.grouping = grp;
    return symbols;
}

std::string TimePicture(const std::string& id)
{
    std::string p = DatePicture(id, UDAT_MEDIUM, UDAT_NONE);
    return p.empty() ? "HH:mm:ss" : p;
}

std::string TimeSeparator(const std::string& id)
{
    const std::string p = TimePicture(id);
    const auto h = p.find_first_of("hH");
    if (h == std::string::npos) return ":";
    const auto sepStart = p.find_first_not_of("hH", h);
    if (sepStart == std::string::npos) return ":";
    const auto sepEnd = p.find_first_of("hHms'", sepStart);
    // For h:mm:ss tt the separator starts at 1 and ends at 2, giving a colon. A quoted literal
    // right after the hour, as in HH'h'mm, ends the search where it began, and the empty result
    // becomes a colon.
    const std::string sep = p.substr(sepStart, sepEnd - sepStart);
    return sep.empty() ? ":" : sep;
}

std::string ShortDatePicture(const std::string& id)
{
    std::string p = DatePicture(id, UDAT_NONE, UDAT_SHORT);
    // Also reached when the pattern holds no field the picture syntax knows and so comes back
    // empty.
    return p.empty() ? "M/d/yyyy" : p;
}

} // namespace pal
