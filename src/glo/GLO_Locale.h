#ifndef GLO_LOCALE_H
#define GLO_LOCALE_H
// GLO_Locale.h - locales by (language, country, code page) as std::locale objects whose facets
// convert, classify, upper-case and collate text in a Windows code page, and the per-thread
// "runtime" code page that the multibyte helpers follow.
//
// The system names its locales "English_United States.1252" or ".1250". The C library here knows
// no such names, so a locale is built from facets of our own: glo::LocaleInfo_t carries the name and
// the code page; ctype, codecvt (wide <-> multibyte), collate (ICU collation of the language) and
// numpunct replace the standard ones. Nothing switches the process-wide C locale.

#include <cstdint>
#include <locale>
#include <string>

namespace glo {

// The identity of a locale made by glo::ConstructLocale.
class LocaleInfo_t : public std::locale::facet {
public:
    static std::locale::id id;

    LocaleInfo_t(std::string name, std::string icuId, std::uint32_t codePage);

    // The system's name ("English_United States.1252").
    const std::string& Name() const noexcept { return name_; }
    // The ICU id of its language and country ("en_US"), for collation and locale data.
    const std::string& IcuId() const noexcept { return icuId_; }
    std::uint32_t CodePage() const noexcept { return codePage_; }

private:
    std::string name_;
    std::string icuId_;
    std::uint32_t codePage_;
};

// Stands in for constructing a std::locale from a system locale name: "language[_country][.codepage]"
// with English or abbreviated names and a known code page; "C" gives the classic locale. An empty
// language means the user's language. Throws std::runtime_error for a name it cannot resolve.
std::locale ConstructLocale(const std::string& name);

// The system name of a locale: that of its LocaleInfo_t, else std::locale::name().
std::string LocaleName(const std::locale& locale);

// The code page the locale's text is in: that of its LocaleInfo_t; 65001 for a library locale
// named after UTF-8; 1252 otherwise (the classic locale).
std::uint32_t LocaleCodePage(const std::locale& locale);
// The same, but a locale that names no code page (the classic locale, the program's global one)
// gives the runtime code page: the program's own narrow text is UTF-8, so its characters are
// counted as such.
std::uint32_t ProgramTextCodePage(const std::locale& locale);

// The cached locale of the key, created on first request; the reference stays valid until the
// process ends. Throws glo::LocaleDoesNotExist_t (message: the built name) for an unknown name.
// Safe to call from several threads.
const std::locale& MakeLocale(const std::string& language, const std::string& country, std::uint32_t codePage);

// MakeLocale ("English", "United States", 1252): for numbers in files and protocols.
const std::locale& UsEnglishLocale();

// The code page the multibyte helpers use when given none: the calling thread's selection
// (glo::CLocaleSelector_t), else the process's, which start-up sets from the system locale.
std::uint32_t GetRuntimeCodePage() noexcept;
// Sets the process's runtime code page; asserts that it is known.
void SetRuntimeCodePage(std::uint32_t codePage);

// Selects the code page of a locale as the calling thread's runtime code page for its lifetime.
// Only the calling thread is affected; the process-wide C locale is never touched.
class CLocaleSelector_t {
public:
    explicit CLocaleSelector_t(const std::locale& locale);
    ~CLocaleSelector_t();
    CLocaleSelector_t(const CLocaleSelector_t&) = delete;
    CLocaleSelector_t& operator=(const CLocaleSelector_t&) = delete;

private:
    std::uint32_t saved_;
};

} // namespace glo

#endif
