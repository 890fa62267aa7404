/*
 * Exercises locales made by name and the work that depends on their code page: classification,
 * collation, number formats and wide to multibyte conversion. MakeLocale hands out references to
 * cached objects, so tests compare addresses to see whether two calls gave the same locale. A
 * CLocaleSelector_t sets the code page of the calling thread for its scope and then brings back
 * the earlier one. The conversions take their locale as an argument and put a question mark for
 * what they cannot convert.
 */
#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "glo/GLO_StringConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Takes ints so that values above 0x7f need no cast at each use. It also avoids a trap of string
// literals, where a hex escape swallows following hex digits: "\xb3a" is one escape, not the byte
// 0xb3 and an "a".
std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

TEST(GloMakeLocale, BuildsNamesAndCachesByKey)
{
    const std::locale& us = glo::MakeLocale("English", "United States", 1252);
    EXPECT_EQ(&us, &glo::MakeLocale("English", "United States", 1252));
    EXPECT_EQ(&us, &glo::UsEnglishLocale());
    EXPECT_EQ(glo::LocaleName(us), "English_United States.1252");
    EXPECT_EQ(glo::LocaleCodePage(us), 1252u);

    // Maps open their locale with empty names and the map's code page.
    const std::locale& map = glo::MakeLocale("", "", 1250);
    EXPECT_EQ(glo::LocaleName(map), ".1250");
    EXPECT_EQ(glo::LocaleCodePage(map), 1250u);
    // Without a language the country is dropped, and only the code page is left in the name.
    EXPECT_EQ(glo::LocaleName(glo::MakeLocale("", "Germany", 932)), ".932");
    // Without a country the code page is dropped as well, so the name is the bare language.
    EXPECT_EQ(glo::LocaleName(glo::MakeLocale("German", "", 1252)), "German");
    EXPECT_EQ(glo::LocaleName(glo::MakeLocale("ENU", "United States", 65001)), "ENU_United States.65001");
    // The code page is part of the cache key: the same names with 1250 give another object.
    EXPECT_NE(&us, &glo::MakeLocale("English", "United States", 1250));
}

TEST(GloMakeLocale, UnknownNamesThrowWithTheBuiltName)
{
    // The rows fail in turn on the language, the country and the code page. English with United
    // States is accepted with 1252, so in the third row 437 alone is the cause.
    const struct {
        const char* language;
        const char* country;
        std::uint32_t codePage;
        const char* name;
    } cases[] = {
        {"Klingonish", "Nowhere", 1252, "Klingonish_Nowhere.1252"},
        {"English", "Atlantis", 1252, "English_Atlantis.1252"},
        {"English", "United States", 437, "English_United States.437"},
        {"", "", 1234, ".1234"},
    };
    for (const auto& c : cases) {
        try {
            glo::MakeLocale(c.language, c.country, c.codePage);
            // ADD_FAILURE records the error and lets the loop go on to the remaining rows.
            ADD_FAILURE() << c.name << " accepted";
        } catch (const glo::LocaleDoesNotExist_t& e) {
            EXPECT_STREQ(e.what(), c.name);
        }
    }
    // A failure is not cached as a success.
    EXPECT_THROW(glo::MakeLocale("Klingonish", "Nowhere", 1252), glo::LocaleDoesNotExist_t);
}

TEST(GloMakeLocale, FirstUseFromManyThreadsGivesOneLocale)
{
    // The vector has its full size before any thread starts, and each thread writes only its own
    // element, so no lock is needed. The results are read after the joins.
    std::vector<const std::locale*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &glo::MakeLocale("Polish", "Poland", 1250); });
    for (auto& t : threads) t.join();
    for (const auto* l : seen) EXPECT_EQ(l, seen[0]);
}

TEST(GloLocaleFacets, ClassifyUpperCaseAndCollateInTheCodePage)
{
    const std::locale& w = glo::MakeLocale("German", "Germany", 1252);
    const auto& ctype = std::use_facet<std::ctype<char>>(w);
    EXPECT_EQ(ctype.toupper('\xfc'), '\xdc');  // ü -> Ü in 1252
    EXPECT_TRUE(ctype.is(std::ctype_base::alpha, '\xfc'));
    EXPECT_TRUE(ctype.is(std::ctype_base::space, '\xa0'));  // no-break space
    EXPECT_FALSE(ctype.is(std::ctype_base::alpha, '\x80')); // euro sign

    // The locale orders texts of its code page by the language's collation.
    std::vector<std::string> names = {"Zebra", Bytes({0xc4, 'p', 'f', 'e', 'l'}), "Apfel", "birne"};
    // A std::locale can itself be the sort predicate: its call operator compares two strings
    // through the collate facet. Plain byte order would give Apfel, Zebra, birne and then the name
    // starting with 0xc4.
    std::sort(names.begin(), names.end(), w);
    const std::vector<std::string> expected = {"Apfel", Bytes({0xc4, 'p', 'f', 'e', 'l'}), "birne", "Zebra"};
    EXPECT_EQ(names, expected);

    // Polish "ł" (0xB3 in 1250) sorts between "l" and "m".
    const std::locale& pl = glo::MakeLocale("Polish", "Poland", 1250);
    const auto& coll = std::use_facet<std::collate<char>>(pl);
    const std::string l = "la", lstroke = Bytes({0xb3, 'a'}), m = "ma";
    EXPECT_LT(coll.compare(l.data(), l.data() + 2, lstroke.data(), lstroke.data() + 2), 0);
    // Byte order would fail here, since 0xb3 is greater than "m" (0x6d).
    EXPECT_LT(coll.compare(lstroke.data(), lstroke.data() + 2, m.data(), m.data() + 2), 0);
    // Sort keys from transform must give the same order as compare when they are compared as plain
    // strings.
    EXPECT_EQ(coll.transform(lstroke.data(), lstroke.data() + 2) < coll.transform(m.data(), m.data() + 2), true);
}

TEST(GloLocaleFacets, NumbersUseTheDecimalPointWithoutGrouping)
{
    std::ostringstream us;
    us.imbue(glo::UsEnglishLocale());
    us << 1234567.5 << ' ' << 1234567;
    // The default precision of six digits turns the double into 1.23457e+06. The integer shows
    // that no thousands separators are put in.
    EXPECT_EQ(us.str(), "1.23457e+06 1234567");

    std::ostringstream de;
    de.imbue(glo::MakeLocale("German", "Germany", 1252));
    de << 3.5;
    EXPECT_EQ(de.str(), "3,5");
    std::istringstream in("2,25");
    in.imbue(glo::MakeLocale("German", "Germany", 1252));
    double v = 0;
    in >> v;
    // The comma has to be taken as the decimal sign. A locale with a point would stop reading
    // there and give 2.
    EXPECT_DOUBLE_EQ(v, 2.25);
}

TEST(GloLocaleSelector, SelectsForTheCallingThreadOnly)
{
    const std::uint32_t before = glo::GetRuntimeCodePage();
    {
        glo::CLocaleSelector_t outer(glo::MakeLocale("", "", 932));
        EXPECT_EQ(glo::GetRuntimeCodePage(), 932u);
        {
            glo::CLocaleSelector_t inner(glo::MakeLocale("", "", 1250));
            EXPECT_EQ(glo::GetRuntimeCodePage(), 1250u);
            std::uint32_t other = 0;
            std::thread([&] { other = glo::GetRuntimeCodePage(); }).join();
            // The new thread sees the code page from before both selections, not the 1250 in force
            // on the thread that started it.
            EXPECT_EQ(other, before);
        }
        // The end of the inner scope brings back the outer selection, not the starting value, so
        // selectors can be nested.
        EXPECT_EQ(glo::GetRuntimeCodePage(), 932u);
    }
    EXPECT_EQ(glo::GetRuntimeCodePage(), before);
    {
        glo::CLocaleSelector_t classic(std::locale::classic());
        // The classic locale names no code page, and selecting it gives 1252.
        EXPECT_EQ(glo::GetRuntimeCodePage(), 1252u);
    }
    EXPECT_THROW(glo::SetRuntimeCodePage(437), glo::Assert_t);
}

// Wide <-> multibyte; encoded bytes from Python's codecs.
struct Conversion_t {
    const char* label;
    std::uint32_t codePage;
    std::wstring wide;
    std::string multi;
};

const Conversion_t kConversions[] = {
    {"Polish", 1250, L"Zażółć", Bytes({0x5a, 0x61, 0xbf, 0xf3, 0xb3, 0xe6})},
    {"Japanese", 932, L"日本語", Bytes({0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea})},
    {"UTF-8", 65001, L"né 日", u8"né 日"},
    {"long text crosses the 64-unit buffer", 932, std::wstring(100, L'日') + L"x",
     [] {
         // 100 characters become 200 bytes plus the "x", so the text is longer than 64 units in
         // both directions.
         std::string s;
         for (int i = 0; i < 100; ++i) s += Bytes({0x93, 0xfa});
         return s + "x";
     }()},
};

TEST(GloStringConv, ConvertsInTheLocalesCodePage)
{
    for (const auto& c : kConversions) {
        const std::locale& l = glo::MakeLocale("", "", c.codePage);
        EXPECT_EQ(glo::WideToMultiByte(c.wide, __FILE__, __LINE__, l), c.multi) << c.label;
        EXPECT_EQ(glo::MultiByteToWide(c.multi, l), c.wide) << c.label;
        EXPECT_EQ(glo::MultiByteToWide(c.multi.c_str(), l), c.wide) << c.label;
    }
}

TEST(GloStringConv, UnconvertibleCharactersBecomeQuestionMarks)
{
    const std::locale& w = glo::MakeLocale("", "", 1252);
    EXPECT_EQ(glo::WideToMultiByte(L"a日b", __FILE__, __LINE__, w), "a?b");
    // 0x7fffffff lies beyond the last Unicode code point, 0x10ffff, so no code page can hold it.
    EXPECT_EQ(glo::WideToMultiByte(std::wstring{L'x', static_cast<wchar_t>(0x7fffffff)}, __FILE__, __LINE__, w), "x?");

    const std::locale& j = glo::MakeLocale("", "", 932);
    // A lead byte cut off at the end, and one before a byte that cannot follow it.
    EXPECT_EQ(glo::MultiByteToWide(Bytes({'a', 0x93}), j), L"a?");
    // Only the lead byte is replaced. The space after it is read again as a character of its own,
    // giving three characters from three bytes.
    EXPECT_EQ(glo::MultiByteToWide(Bytes({0x81, ' ', 'b'}), j), L"? b");
    // None of these bytes can start a UTF-8 character, and each gives its own question mark.
    EXPECT_EQ(glo::MultiByteToWide(Bytes({0xff, 0xc0, 0xaf}), glo::MakeLocale("", "", 65001)), L"???");
    // The classic locale converts through the library's own facet.
    EXPECT_EQ(glo::MultiByteToWide("plain", std::locale::classic()), L"plain");
    EXPECT_EQ(glo::WideToMultiByte(L"plain", __FILE__, __LINE__, std::locale::classic()), "plain");
}

TEST(GloStringConv, ManyThreadsConvertAtOnce)
{
    const std::locale& pl = glo::MakeLocale("Polish", "Poland", 1250);
    const std::locale& ja = glo::MakeLocale("Japanese", "Japan", 932);
    // Mismatches are counted across the threads and checked once after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads use 1250 and even ones 932, so two code pages are in use at the same
            // time. State shared between conversions would show up as a text that does not survive
            // the round trip.
            const std::locale& l = t % 2 ? pl : ja;
            const std::wstring text = t % 2 ? L"gęślą" : L"カナ";
            for (int i = 0; i < 300; ++i) {
                if (glo::MultiByteToWide(glo::WideToMultiByte(text, __FILE__, __LINE__, l), l) != text) ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
