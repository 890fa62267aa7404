/*
 * Builds std::locale objects for a code page, caches them by language, country and code page, and
 * tracks the runtime code page. ConstructLocale parses a name and stacks five facets on the
 * classic locale; MakeLocale calls it under a lock and keeps the result for good. Code that is
 * handed a locale finds its code page through LocaleInfo_t, with the library's own locale name as
 * fallback. The runtime code page is one process-wide value that a thread can override through
 * CLocaleSelector_t.
 */
#include "glo/GLO_Locale.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_CodePage.h"
#include "pal/PAL_Locale.h"
#include "pal/PAL_Thread.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace glo {

// The standard library finds a facet by the address of this object, so it needs exactly one
// definition.
std::locale::id LocaleInfo_t::id;

// The zero passed to the base is the initial reference count: the locales holding the facet own
// it, and the last one deletes it. The other facets here do the same.
LocaleInfo_t::LocaleInfo_t(std::string name, std::string icuId, std::uint32_t codePage)
    : std::locale::facet(std::size_t{0}), name_(std::move(name)), icuId_(std::move(icuId)), codePage_(codePage) {}

namespace {

using Ctype_t = std::ctype<char>;

// Single-byte characters of a code page: 0 for bytes that do not stand alone (lead bytes, and
// every byte from 0x80 in UTF-8).
char32_t SingleByteChar(std::uint32_t codePage, unsigned byte)
{
    const char c = static_cast<char>(byte);
    const pal::DecodedChar_t d = pal::DecodeChar(codePage, std::string_view(&c, 1));
    return d.length == 1 ? d.ch : 0;
}

// Returns an array made with new[]; the caller must hand it to a ctype that deletes it. Bytes
// below 0x80 copy the classic classification, so ASCII behaves the same in each code page.
Ctype_t::mask* BuildMaskTable(std::uint32_t codePage)
{
    auto* table = new Ctype_t::mask[Ctype_t::table_size];
    const Ctype_t::mask* classic = Ctype_t::classic_table();
    for (unsigned b = 0; b < Ctype_t::table_size; ++b) {
        if (b < 0x80) {
            table[b] = classic[b];
            continue;
        }
        const char32_t ch = SingleByteChar(codePage, b);
        Ctype_t::mask m{};
        // A byte that is no character by itself keeps an empty mask and so belongs to no class,
        // not even print.
        if (ch != 0) {
            if (pal::IsSpace(ch)) m |= Ctype_t::space;
            if (pal::IsBlank(ch)) m |= Ctype_t::blank;
            if (pal::IsControl(ch)) m |= Ctype_t::cntrl;
            else m |= Ctype_t::print;
            if (pal::IsAlpha(ch)) m |= Ctype_t::alpha;
            if (pal::IsUpper(ch)) m |= Ctype_t::upper;
            if (pal::IsLower(ch)) m |= Ctype_t::lower;
            if (pal::IsPunct(ch)) m |= Ctype_t::punct;
        }
        table[b] = m;
    }
    return table;
}

// Byte-to-byte case mapping of the single-byte characters whose other case is a single byte too.
std::array<unsigned char, 256> BuildCaseTable(std::uint32_t codePage, char32_t (*map)(char32_t) noexcept)
{
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        // Each byte starts out mapped to itself and stays so when it is no complete character or
        // its other case does not fit in one byte. In code page 1252 the upper-case table maps
        // 0xE9 (é) to 0xC9 (É).
        t[b] = static_cast<unsigned char>(b);
        const char32_t ch = SingleByteChar(codePage, b);
        if (ch == 0) continue;
        std::string out;
        if (pal::EncodeChar(codePage, map(ch), out) && out.size() == 1) t[b] = static_cast<unsigned char>(out[0]);
    }
    return t;
}

// Classifies and changes case byte by byte from tables built once in the constructor. The "true"
// passed to the base makes it delete the mask table. Multibyte characters pass through unchanged,
// so callers must handle their case themselves, as glo::ToUpper does for UTF-8.
class CodePageCtype_t : public Ctype_t {
public:
    explicit CodePageCtype_t(std::uint32_t codePage)
        : Ctype_t(BuildMaskTable(codePage), true),
          upper_(BuildCaseTable(codePage, pal::ToUpper)),
          lower_(BuildCaseTable(codePage, pal::ToLower)) {}

protected:
    // The cast to unsigned char is needed because char may be signed, and a byte from 0x80 would
    // then give a negative index.
    char do_toupper(char c) const override { return static_cast<char>(upper_[static_cast<unsigned char>(c)]); }
    const char* do_toupper(char* lo, const char* hi) const override
    {
        for (; lo < hi; ++lo) *lo = do_toupper(*lo);
        return hi;
    }
    char do_tolower(char c) const override { return static_cast<char>(lower_[static_cast<unsigned char>(c)]); }
    const char* do_tolower(char* lo, const char* hi) const override
    {
        for (; lo < hi; ++lo) *lo = do_tolower(*lo);
        return hi;
    }

private:
    std::array<unsigned char, 256> upper_;
    std::array<unsigned char, 256> lower_;
};

using Codecvt_t = std::codecvt<wchar_t, char, std::mbstate_t>;

// Stateless conversion between wide text (code points) and a code page.
class CodePageCodecvt_t : public Codecvt_t {
public:
    explicit CodePageCodecvt_t(std::uint32_t codePage)
        : Codecvt_t(std::size_t{0}), codePage_(codePage), maxLength_(static_cast<int>(pal::GetCodePageInfo(codePage).maxCharSize)) {}

protected:
    // Encodes one character at a time into a scratch string and copies it only if it fits whole,
    // so the output never ends in half a character. On error or partial, fromNext points at the
    // character that was not written, and the caller can resume there.
    result do_out(state_type&, const wchar_t* from, const wchar_t* fromEnd, const wchar_t*& fromNext, char* to,
                  char* toEnd, char*& toNext) const override
    {
        result r = ok;
        std::string bytes;
        for (; from < fromEnd; ++from) {
            bytes.clear();
            if (!pal::EncodeChar(codePage_, static_cast<char32_t>(*from), bytes)) {
                r = error;
                break;
            }
            if (bytes.size() > static_cast<std::size_t>(toEnd - to)) {
                r = partial;
                break;
            }
            std::memcpy(to, bytes.data(), bytes.size());
            to += bytes.size();
        }
        fromNext = from;
        toNext = to;
        return r;
    }

    result do_in(state_type&, const char* from, const char* fromEnd, const char*& fromNext, wchar_t* to,
                 wchar_t* toEnd, wchar_t*& toNext) const override
    {
        result r = ok;
        while (from < fromEnd && to < toEnd) {
            const std::string_view rest(from, static_cast<std::size_t>(fromEnd - from));
            const pal::DecodedChar_t d = pal::DecodeChar(codePage_, rest);
            if (d.length == 0) {
                // A character cut off by the end of the input is partial, not an error: fromNext
                // stays on its first byte, so the caller can offer it again with more bytes behind
                // it.
                r = pal::IsIncompleteChar(codePage_, rest) ? partial : error;
                break;
            }
            *to++ = static_cast<wchar_t>(d.ch);
            from += d.length;
        }
        // The loop also ends when the output is full; input left over then means partial.
        if (r == ok && from < fromEnd) r = partial;
        fromNext = from;
        toNext = to;
        return r;
    }

    // The encodings are treated as having no shift state, so there is nothing to write at the end.
    result do_unshift(state_type&, char* to, char*, char*& toNext) const override
    {
        toNext = to;
        return noconv;
    }

    // By the standard's convention 1 means a fixed one byte per character and 0 a variable width.
    int do_encoding() const noexcept override { return maxLength_ == 1 ? 1 : 0; }
    bool do_always_noconv() const noexcept override { return false; }
    int do_max_length() const noexcept override { return maxLength_; }

    // Returns the number of bytes, not characters, that do_in would consume to produce at most max
    // wide characters. It stops before the first byte sequence that does not decode.
    int do_length(state_type&, const char* from, const char* end, std::size_t max) const override
    {
        const char* p = from;
        for (std::size_t n = 0; n < max && p < end; ++n) {
            const pal::DecodedChar_t d =
                pal::DecodeChar(codePage_, std::string_view(p, static_cast<std::size_t>(end - p)));
            if (d.length == 0) break;
            p += d.length;
        }
        return static_cast<int>(p - from);
    }

private:
    std::uint32_t codePage_;
    int maxLength_;
};

// Collation of the locale's language (ICU), over text in the locale's code page.
class IcuCollate_t : public std::collate<char> {
public:
    IcuCollate_t(std::string icuId, std::uint32_t codePage)
        : std::collate<char>(std::size_t{0}), icuId_(std::move(icuId)), codePage_(codePage) {}

protected:
    int do_compare(const char* lo1, const char* hi1, const char* lo2, const char* hi2) const override
    {
        return pal::CollateUtf8(icuId_, Utf8(lo1, hi1), Utf8(lo2, hi2));
    }
    std::string do_transform(const char* lo, const char* hi) const override
    {
        return pal::CollationKeyUtf8(icuId_, Utf8(lo, hi));
    }
    long do_hash(const char* lo, const char* hi) const override
    {
        // Hashing the collation key instead of the bytes gives equal hashes to texts whose keys
        // are equal.
        return static_cast<long>(std::hash<std::string>()(do_transform(lo, hi)));
    }

private:
    std::string Utf8(const char* lo, const char* hi) const
    {
        return pal::ToUtf8(codePage_, std::string_view(lo, static_cast<std::size_t>(hi - lo)));
    }

    std::string icuId_;
    std::uint32_t codePage_;
};

// The locale's decimal point; numbers are written without grouping so that they read back the same.
class Numpunct_t : public std::numpunct<char> {
public:
    explicit Numpunct_t(const std::string& icuId) : std::numpunct<char>(std::size_t{0})
    {
        const pal::NumberSymbols_t s = pal::GetNumberSymbols(icuId);
        // Only one-byte symbols fit the char interface; a longer one leaves the default. With a
        // decimal ',' the separator first becomes '.', and the locale's own grouping sign replaces
        // it only if it is one byte and differs from the decimal point.
        if (s.decimal.size() == 1) decimal_ = s.decimal[0];
        thousands_ = decimal_ == ',' ? '.' : ',';
        if (s.grouping.size() == 1 && s.grouping[0] != decimal_) thousands_ = s.grouping[0];
    }

protected:
    char do_decimal_point() const override { return decimal_; }
    char do_thousands_sep() const override { return thousands_; }
    std::string do_grouping() const override { return {}; }

private:
    char decimal_ = '.';
    char thousands_ = ',';
};

bool AllDigits(const std::string& s)
{
    // At most nine digits, so the value cannot exceed 999999999: std::stoul does not overflow and
    // the cast to 32 bits loses nothing.
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

bool IsUtf8Name(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "utf-8" || s == "utf8";
}

struct Key_t {
    std::uint32_t codePage;
    std::string language;
    std::string country;
    bool operator<(const Key_t& o) const
    {
        return std::tie(codePage, language, country) < std::tie(o.codePage, o.language, o.country);
    }
};

// The process-wide value, used by threads whose own selection is 0, which means none.
std::atomic<std::uint32_t> g_runtimeCodePage{pal::kUtf8CodePage};
thread_local std::uint32_t t_selectedCodePage = 0;
// A kept thread's next entry starts with no code page selected.
[[maybe_unused]] const bool g_selectionReset = (pal::AddThreadEntryReset([] { t_selectedCodePage = 0; }), true);

} // namespace

std::locale ConstructLocale(const std::string& name)
{
    if (name == "C" || name == "POSIX") return std::locale::classic();
    // Splits at the last dot, then at the first underscore: "English_United States.1252" gives
    // language "English", country "United States" and code page 1252. ".1250" has an empty base
    // and takes the user's language with code page 1250.
    const auto dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    std::uint32_t codePage = 0;
    if (dot != std::string::npos) {
        const std::string cp = name.substr(dot + 1);
        if (!AllDigits(cp)) throw std::runtime_error("bad locale name: " + name);
        codePage = static_cast<std::uint32_t>(std::stoul(cp));
        if (!pal::IsKnownCodePage(codePage)) throw std::runtime_error("unknown code page: " + name);
    }
    std::string icuId;
    if (base.empty()) {
        if (dot == std::string::npos) throw std::runtime_error("empty locale name");
        icuId = pal::UserLocaleId();
    } else {
        const auto underscore = base.find('_');
        icuId = pal::ResolveLocale(base.substr(0, underscore),
                                   underscore == std::string::npos ? std::string() : base.substr(underscore + 1));
        if (icuId.empty()) throw std::runtime_error("unknown locale: " + name);
    }
    // The name gave no code page, so the language's legacy ANSI one is used.
    if (codePage == 0) codePage = pal::LegacyAnsiCodePage(icuId);

    // Each step copies the previous locale and replaces one facet. The derived classes inherit the
    // id of their standard base, so std::use_facet<std::ctype<char>> finds ours. A locale combined
    // this way loses its library name, which is why LocaleInfo_t carries one.
    std::locale l(std::locale::classic(), new LocaleInfo_t(name, icuId, codePage));
    l = std::locale(l, new CodePageCtype_t(codePage));
    l = std::locale(l, new CodePageCodecvt_t(codePage));
    l = std::locale(l, new IcuCollate_t(icuId, codePage));
    l = std::locale(l, new Numpunct_t(icuId));
    return l;
}

std::string LocaleName(const std::locale& locale)
{
    if (std::has_facet<LocaleInfo_t>(locale)) return std::use_facet<LocaleInfo_t>(locale).Name();
    return locale.name();
}

namespace {

// Takes the code page from our own facet first, then from the library name. "en_US.UTF-8@euro" is
// cut between dot and '@' to "UTF-8"; another encoding after the dot gives the default ANSI page.
// A name without a dot, such as "C", gives the caller's fallback.
std::uint32_t CodePageOr(const std::locale& locale, std::uint32_t unnamed)
{
    if (std::has_facet<LocaleInfo_t>(locale)) return std::use_facet<LocaleInfo_t>(locale).CodePage();
    const std::string name = locale.name();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return unnamed;
    if (IsUtf8Name(name.substr(dot + 1, name.find('@', dot) - dot - 1))) return pal::kUtf8CodePage;
    return pal::kDefaultAnsiCodePage;
}

} // namespace

std::uint32_t LocaleCodePage(const std::locale& locale) { return CodePageOr(locale, pal::kDefaultAnsiCodePage); }

std::uint32_t ProgramTextCodePage(const std::locale& locale) { return CodePageOr(locale, GetRuntimeCodePage()); }

const std::locale& MakeLocale(const std::string& language, const std::string& country, std::uint32_t codePage)
{
    static std::mutex lock;
    static std::map<Key_t, std::locale> table;

    const Key_t key{codePage, language, country};
    // Held through the construction too, so two threads asking for the same key cannot build it
    // twice. Entries are never erased and map nodes do not move, so the returned reference
    // outlives the lock.
    std::lock_guard<std::mutex> guard(lock);
    const auto it = table.find(key);
    if (it != table.end()) return it->second;

    std::string name = language;
    // An empty language yields a name such as ".1252", which ConstructLocale reads as the user's
    // language.
    if (language.empty()) name += "." + std::to_string(codePage);
    else if (!country.empty()) name += "_" + country + "." + std::to_string(codePage);
    try {
        return table.emplace(key, ConstructLocale(name)).first->second;
    } catch (const std::runtime_error&) {
        // Nothing was added to the table, so a later request for the same key tries again.
        throw LocaleDoesNotExist_t(__FILE__, __LINE__, name);
    }
}

const std::locale& UsEnglishLocale()
{
    // Looked up once; later calls need neither the table's lock nor the search.
    static const std::locale& l = MakeLocale("English", "United States", 1252);
    return l;
}

std::uint32_t GetRuntimeCodePage() noexcept
{
    return t_selectedCodePage != 0 ? t_selectedCodePage : g_runtimeCodePage.load();
}

void SetRuntimeCodePage(std::uint32_t codePage)
{
    // Checked before the store, so a failed assertion leaves the old value in force.
    Assert(pal::IsKnownCodePage(codePage), __FILE__, __LINE__);
    g_runtimeCodePage = codePage;
}

// The old selection is saved before anything can throw, and the new one is set last, so a failed
// assertion changes nothing. Selectors may nest if they are destroyed in reverse order on the
// thread that made them; a saved 0 returns the thread to the process's code page.
CLocaleSelector_t::CLocaleSelector_t(const std::locale& locale) : saved_(t_selectedCodePage)
{
    const std::uint32_t codePage = LocaleCodePage(locale);
    Assert(pal::IsKnownCodePage(codePage), __FILE__, __LINE__);
    t_selectedCodePage = codePage;
}

CLocaleSelector_t::~CLocaleSelector_t()
{
    t_selectedCodePage = saved_;
}

} // namespace glo
