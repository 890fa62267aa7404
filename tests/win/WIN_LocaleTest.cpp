/*
 * Checks that the code page, language and country of a locale agree, whether they come from a
 * locale name, a locale number or the environment. Scoped variables set the user's language, item
 * queries turn it into strings, and those strings form a key from which glo::MakeLocale builds a
 * locale whose code page is read back. The environment belongs to the whole process, so tests that
 * change it do so only within a block. Short date pictures are checked separately, with fixed date
 * fields.
 */
#include "glo/GLO_Locale.h"
#include "win/WIN_Exception.h"
#include "win/WIN_Locale.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>
#include <vector>

namespace {

TEST(WinLocale, CodePageOfALocaleComesFromItsName)
{
    // The classic locale is named "C", which holds no code page, and gets 1252.
    EXPECT_EQ(win::GetLocaleCodePage(std::locale::classic()), 1252u);
    EXPECT_EQ(win::GetLocaleCodePage(glo::UsEnglishLocale()), 1252u);
    EXPECT_EQ(win::GetLocaleCodePage(glo::MakeLocale("", "", 1250)), 1250u);
    // Asked twice: the second answer comes from the cache and is the same.
    EXPECT_EQ(win::GetLocaleCodePage(glo::MakeLocale("", "", 932)), 932u);
    EXPECT_EQ(win::GetLocaleCodePage(glo::MakeLocale("", "", 932)), 932u);

    // A name without a code page is refused here and gets no such fallback.
    EXPECT_THROW(win::GetLocaleCodePage(glo::ConstructLocale("English_United States")), win::NoCodePageSpecified_t);
    // A language without a country fails although 1252 is passed in, while the empty language
    // above works. The check covers the whole expression, so either call may throw.
    EXPECT_THROW(win::GetLocaleCodePage(glo::MakeLocale("German", "", 1252)), win::NoCodePageSpecified_t);
    try {
        // The standard library throws runtime_error for a locale it cannot find, and the handler
        // lets the test pass on such machines.
        const std::locale utf8("C.UTF-8");
        EXPECT_EQ(win::GetLocaleCodePage(utf8), 65001u);
    } catch (const std::runtime_error&) {
        // The C library of this machine has no C.UTF-8 locale.
    }
}

TEST(WinLocale, MultiByteCodePages)
{
    // 932, 936, 949 and 950 are the East Asian double-byte pages and 65001 is UTF-8. 874 is Thai,
    // which needs one byte per character.
    const struct {
        std::uint32_t codePage;
        bool multiByte;
    } cases[] = {{1252, false}, {1250, false}, {874, false}, {932, true}, {936, true}, {949, true}, {950, true}, {65001, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(win::IsMultiByteCodePage(c.codePage), c.multiByte) << c.codePage;
        EXPECT_EQ(win::IsMultiByteLocale(glo::MakeLocale("", "", c.codePage)), c.multiByte) << c.codePage;
    }
    EXPECT_EQ(win::GetCodePageInfo(936).maxCharSize, 2u);
    // 437 is a real code page but not one this code knows, so it gives an error instead of a
    // guessed size.
    try {
        win::GetCodePageInfo(437);
        ADD_FAILURE() << "unknown code page accepted";
    } catch (const win::Error_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(EINVAL));
    }
}

TEST(WinLocale, LocaleItemsOfTheUserAndOfLocaleNumbers)
{
    {
        // LC_ALL outranks LANG, so setting it alone is enough whatever LANG holds on the machine.
        support::ScopedEnv_t env("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_SABBREVLANGNAME), "DEU");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_SENGCOUNTRY), "Germany");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_STIMEFORMAT), "HH:mm:ss");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_STIME), ":");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_SDECIMAL), ",");
        // The code page is the UTF-8 one of the environment, not a Windows page for German, and it
        // comes as decimal text.
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_SYSTEM_DEFAULT, win::LOCALE_IDEFAULTANSICODEPAGE), "65001");
    }
    {
        support::ScopedEnv_t env("LC_ALL", "en_US.UTF-8");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_STIMEFORMAT), "h:mm:ss tt");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_SABBREVLANGNAME), "ENU");
    }
    {
        // Unset or "C": US English.
        support::ScopedEnv_t all("LC_ALL", "");
        // An empty LC_ALL counts as unset, so this value of LANG decides.
        support::ScopedEnv_t lang("LANG", "C");
        EXPECT_EQ(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, win::LOCALE_SENGCOUNTRY), "United States");
    }
    // An explicit number does not depend on the environment: 0x0415 is Polish and 0x0411 Japanese.
    // Their code pages are the Windows ones, 1250 and 932, and not 65001.
    EXPECT_EQ(win::GetLocaleInfoString(0x0415, win::LOCALE_SABBREVLANGNAME), "PLK");
    EXPECT_EQ(win::GetLocaleInfoString(0x0415, win::LOCALE_IDEFAULTANSICODEPAGE), "1250");
    EXPECT_EQ(win::GetLocaleInfoString(0x0411, win::LOCALE_IDEFAULTANSICODEPAGE), "932");
    // Both an unknown locale number and an unknown item are errors, not empty strings.
    EXPECT_THROW(win::GetLocaleInfoString(0x7FFFFF, win::LOCALE_SENGCOUNTRY), win::Error_t);
    EXPECT_THROW(win::GetLocaleInfoString(win::LOCALE_USER_DEFAULT, 0x7777), win::Error_t);
}

// The system locale key is built from the environment; whatever LANG holds, the key must name a
// locale that exists and that keeps the system's code page (a Windows system locale always has a
// country; LANG may not, or may name one nobody knows).
TEST(WinLocale, EveryEnvironmentGivesAUsableSystemLocaleKey)
{
    const struct {
        const char* lang;
        const char* country;  // expected English country name
    } cases[] = {
        {"de_DE.UTF-8", "Germany"},
        {"de", "Germany"},             // no country: the language's usual one
        {"fr.UTF-8", "France"},
        {"de_XX.UTF-8", "Germany"},    // unknown country: as if none were given
        {"ja_JP", "Japan"},
        {"sr_Latn_RS", "Serbia"},
        {"tlh_AQ", "United States"},   // unknown language: US English
        {"C", "United States"},
    };
    // Each row goes the full way from LANG to a locale. With "de_XX.UTF-8" the unknown country is
    // dropped, the key gets "Germany" and 65001, and the locale made from it must report 65001
    // again.
    for (const auto& c : cases) {
        support::ScopedEnv_t all("LC_ALL", "");
        support::ScopedEnv_t lang("LANG", c.lang);
        win::SystemLocaleKey_t key;
        key.codePage = static_cast<std::uint32_t>(win::ParseLocaleNumber(
            win::GetLocaleInfoString(win::LOCALE_SYSTEM_DEFAULT, win::LOCALE_IDEFAULTANSICODEPAGE)));
        key.language = win::GetLocaleInfoString(win::LOCALE_SYSTEM_DEFAULT, win::LOCALE_SABBREVLANGNAME);
        key.country = win::GetLocaleInfoString(win::LOCALE_SYSTEM_DEFAULT, win::LOCALE_SENGCOUNTRY);
        EXPECT_EQ(key.country, c.country) << c.lang;
        // A key that names no locale makes MakeLocale throw. Catching it here reports the LANG
        // value at fault and lets the remaining rows run.
        try {
            const std::locale& l = glo::MakeLocale(key.language, key.country, key.codePage);
            EXPECT_EQ(win::GetLocaleCodePage(l), 65001u) << c.lang;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.lang << ": " << e.what();
        }
    }
}

TEST(WinLocale, ParsesLocaleNumbers)
{
    EXPECT_EQ(win::ParseLocaleNumber("1252"), 1252);
    // Leading blanks are skipped, while text without digits is refused.
    EXPECT_EQ(win::ParseLocaleNumber(" 65001"), 65001);
    EXPECT_THROW(win::ParseLocaleNumber("UTF-8"), glo::Assert_t);
    EXPECT_THROW(win::ParseLocaleNumber(""), glo::Assert_t);
    // This number does not fit 32 bits and must be refused, not wrapped to another code page.
    EXPECT_THROW(win::ParseLocaleNumber("99999999999"), glo::Assert_t);
}

TEST(WinLocale, SystemLocaleKeyNameAndUserLocaleAgree)
{
    const win::SystemLocaleKey_t& key = win::GetSystemLocaleKey();
    EXPECT_EQ(key.codePage, 65001u);
    EXPECT_FALSE(key.language.empty());
    EXPECT_EQ(win::GetSystemLocaleName(), key.language + "_" + key.country + ".65001");
    // Compares addresses, not values: the same key must give the same locale object each time, and
    // the user's locale is that object.
    EXPECT_EQ(&glo::GetUserLocale(), &glo::MakeLocale(key.language, key.country, key.codePage));
    EXPECT_EQ(glo::LocaleName(glo::GetUserLocale()), win::GetSystemLocaleName());
    EXPECT_EQ(win::GetLocaleCodePage(glo::GetUserLocale()), 65001u);
    EXPECT_TRUE(win::IsMultiByteLocale(glo::GetUserLocale()));
}

TEST(WinLocale, CodePageCacheTakesConcurrentFirstQueries)
{
    // The list is complete before a thread starts and is only read afterwards, so the threads
    // compete for nothing but the cache. No other test here asks for the first seven pages, which
    // leaves their first query to the threads.
    std::vector<std::locale> locales;
    for (const std::uint32_t cp : {1251u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 949u})
        locales.push_back(glo::MakeLocale("", "", cp));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The threads only count mismatches in an atomic, and the one check runs after all are
        // joined. Together they make 8 × 50 × 8 = 3200 queries.
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                for (const auto& l : locales)
                    if (win::GetLocaleCodePage(l) != glo::LocaleCodePage(l)) ++wrong;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

// Dates in a short date picture, as the lists of times write them, and the same picture in the
// date pickers' notation.
TEST(WinShortDate, PicturesOfTheLocales)
{
    // tm counts years from 1900 and months from 0, so these fields mean 5 January 2026.
    std::tm fields{};
    fields.tm_year = 2026 - 1900;
    fields.tm_mon = 0;
    fields.tm_mday = 5;
    // A lone "y" stands for the full year: "y-MM-dd" gives 2026-01-05, and the picker's notation
    // has to spell it "yyyy". Text in quotes is copied, so the "d" in 'de' is not taken for a day.
    const struct {
        const char* picture;
        const char* text;
        const char* picker;
    } cases[] = {
        {"M/d/yy", "1/5/26", "M/d/yy"},           {"dd.MM.yy", "05.01.26", "dd.MM.yy"},
        {"y-MM-dd", "2026-01-05", "yyyy-MM-dd"},  {"d/M/yyyy", "5/1/2026", "d/M/yyyy"},
        {"dd 'de' MM", "05 de 01", "dd 'de' MM"}, {"yyyy'年'M'月'd'日'", "2026年1月5日", "yyyy'年'M'月'd'日'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(c.text, win::FormatShortDate(fields, c.picture));
        EXPECT_EQ(c.picker, win::DatePickerPicture(c.picture));
    }
    // Without a picture the result depends on the user's locale, so only its presence can be
    // checked.
    EXPECT_FALSE(win::FormatShortDate(fields).empty());
}
