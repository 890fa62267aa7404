/*
 * Checks the conversion between legacy code pages, UTF-8 and wide text, and the locale data that
 * goes with it. Two tables drive the conversions: one of valid texts, which must survive every
 * direction, and one of malformed bytes, which must turn into question marks. Single characters,
 * lead bytes and ASCII are then checked for each page the library knows, and eight threads convert
 * at once. The locale tests cover names, formats, sorting and the choice of the user's locale from
 * the environment.
 */
#include "pal/PAL_CodePage.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Locale.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Takes ints so that values above 0x7F can be listed without a cast, and adds them one by one, so
// a zero byte stays in the string.
std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// Encoded forms taken from Python's codecs (cp1250, cp932, gbk, cp949, cp950, cp1253, cp1251, cp874).
struct RoundTrip_t {
    const char* label;
    std::uint32_t codePage;
    // The u8 literals fit this type up to C++17. From C++20 on they consist of char8_t and no
    // longer convert to const char*.
    const char* utf8;
    std::string encoded;
};

const RoundTrip_t kRoundTrips[] = {
    {"Polish in 1250", 1250, u8"Zażółć gęślą jaźń",
     Bytes({0x5a, 0x61, 0xbf, 0xf3, 0xb3, 0xe6, 0x20, 0x67, 0xea, 0x9c, 0x6c, 0xb9, 0x20, 0x6a, 0x61, 0x9f, 0xf1})},
    {"Japanese in 932", 932, u8"日本語カナ", Bytes({0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, 0x83, 0x4a, 0x83, 0x69})},
    {"Chinese in 936", 936, u8"中文", Bytes({0xd6, 0xd0, 0xce, 0xc4})},
    {"Korean in 949", 949, u8"한국", Bytes({0xc7, 0xd1, 0xb1, 0xb9})},
    {"Chinese in 950", 950, u8"臺灣", Bytes({0xbb, 0x4f, 0xc6, 0x57})},
    {"Greek in 1253", 1253, u8"Ελλάδα", Bytes({0xc5, 0xeb, 0xeb, 0xdc, 0xe4, 0xe1})},
    {"Cyrillic in 1251", 1251, u8"Москва", Bytes({0xcc, 0xee, 0xf1, 0xea, 0xe2, 0xe0})},
    {"Thai in 874", 874, u8"ไทย", Bytes({0xe4, 0xb7, 0xc2})},
    {"Western in 1252", 1252, u8"Zürich €5", Bytes({0x5a, 0xfc, 0x72, 0x69, 0x63, 0x68, 0x20, 0x80, 0x35})},
    {"UTF-8 unchanged", pal::kUtf8CodePage, u8"Zürich 日本", u8"Zürich 日本"},
};

TEST(PalCodePage, ConvertsBothWays)
{
    for (const auto& c : kRoundTrips) {
        EXPECT_EQ(pal::FromUtf8(c.codePage, c.utf8), c.encoded) << c.label;
        EXPECT_EQ(pal::ToUtf8(c.codePage, c.encoded), c.utf8) << c.label;
        // Wide text is reached from both sides, from the encoded bytes and from UTF-8, and must be
        // the same. This ties the two decoders together.
        const std::wstring wide = pal::ToWide(c.codePage, c.encoded);
        EXPECT_EQ(pal::FromWide(c.codePage, wide), c.encoded) << c.label;
        EXPECT_EQ(pal::ToWide(pal::kUtf8CodePage, c.utf8), wide) << c.label;
        EXPECT_TRUE(pal::IsValidText(c.codePage, c.encoded)) << c.label;
        // A long text is converted in pieces: characters straddle the joins of the pieces.
        std::string longEncoded, longUtf8;
        // The repeated text has to be much longer than one entry. The Japanese one, for example,
        // grows from 10 encoded bytes to 1010.
        for (int i = 0; i < 101; ++i) {
            longEncoded += c.encoded;
            longUtf8 += c.utf8;
        }
        EXPECT_EQ(pal::ToUtf8(c.codePage, longEncoded), longUtf8) << c.label;
    }
}

TEST(PalCodePage, ReportsSizesAndLeadBytes)
{
    const pal::CodePageInfo_t w = pal::GetCodePageInfo(1252);
    EXPECT_EQ(w.maxCharSize, 1u);
    // A first lead byte of 0 means that the page has no lead bytes.
    EXPECT_EQ(w.leadByte[0], 0);
    EXPECT_EQ(w.defaultChar[0], '?');

    const pal::CodePageInfo_t j = pal::GetCodePageInfo(932);
    EXPECT_EQ(j.maxCharSize, 2u);
    // Lead bytes come as pairs of first and last value, here 0x81 to 0x9F and 0xE0 to 0xFC. The
    // remaining places are filled with zeros, which end the list.
    const std::array<std::uint8_t, 12> leads932{{0x81, 0x9F, 0xE0, 0xFC}};
    EXPECT_EQ(j.leadByte, leads932);
    EXPECT_EQ(pal::GetCodePageInfo(949).leadByte[1], 0xFE);

    const pal::CodePageInfo_t u = pal::GetCodePageInfo(pal::kUtf8CodePage);
    EXPECT_EQ(u.maxCharSize, 4u);
    // UTF-8 reports lead bytes as well, so a nonzero entry does not mean a page of two-byte
    // characters; maxCharSize has to tell.
    EXPECT_NE(u.leadByte[0], 0);

    try {
        // Written as a try block because the error code is checked too, which EXPECT_THROW cannot
        // do.
        pal::GetCodePageInfo(1234);
        ADD_FAILURE() << "unknown code page accepted";
    } catch (const pal::SystemError_t& e) {
        EXPECT_EQ(e.Code(), EINVAL);
    }
    // 437 is a real code page but not one the library converts, so it fails just like an invented
    // number.
    EXPECT_THROW(pal::ToUtf8(437, "x"), pal::SystemError_t);
}

// Malformed input never fails: each undecodable byte becomes one '?' and counts as one character.
struct Malformed_t {
    const char* label;
    std::uint32_t codePage;
    std::string bytes;
    std::string utf8;
    // Valid characters count as well: a lead byte before " b" gives "? b", which is 3. The lead
    // byte does not swallow the blank, since a blank cannot be its second byte.
    std::size_t count;
};

// UTF-8 errors are counted by byte, not by sequence: the surrogate's three bytes give three
// question marks, and the four bytes beyond U+10FFFF give four. The entry with NUL passes its
// length, as the string would otherwise end there.
const Malformed_t kMalformed[] = {
    {"932 lead byte at the end", 932, Bytes({'a', 0x93}), "a?", 2},
    {"932 lead byte before a blank", 932, Bytes({0x81, ' ', 'b'}), "? b", 3},
    {"936 lead byte before NUL", 936, Bytes({0xd6, 0x00}), std::string("?\0", 2), 2},
    {"UTF-8 stray continuation", pal::kUtf8CodePage, Bytes({'x', 0x80, 'y'}), "x?y", 3},
    {"UTF-8 overlong slash", pal::kUtf8CodePage, Bytes({0xc0, 0xaf}), "??", 2},
    {"UTF-8 surrogate", pal::kUtf8CodePage, Bytes({0xed, 0xa0, 0x80}), "???", 3},
    {"UTF-8 cut character", pal::kUtf8CodePage, Bytes({0xe6, 0x97}), "??", 2},
    {"UTF-8 beyond U+10FFFF", pal::kUtf8CodePage, Bytes({0xf4, 0x90, 0x80, 0x80}), "????", 4},
};

TEST(PalCodePage, MalformedInputBecomesQuestionMarks)
{
    for (const auto& c : kMalformed) {
        EXPECT_EQ(pal::ToUtf8(c.codePage, c.bytes), c.utf8) << c.label;
        EXPECT_EQ(pal::CharCount(c.codePage, c.bytes), c.count) << c.label;
        // IsValidText is how a caller can tell a replaced byte from a real question mark, because
        // the conversion itself reports no error.
        EXPECT_FALSE(pal::IsValidText(c.codePage, c.bytes)) << c.label;
    }
    // Characters a code page cannot hold.
    EXPECT_EQ(pal::FromUtf8(1252, u8"a日b"), "a?b");
    // A value beyond U+10FFFF and a lone surrogate are not characters, and each gives one question
    // mark. The first needs a wchar_t of 32 bits.
    EXPECT_EQ(pal::FromWide(1250, std::wstring{L'x', static_cast<wchar_t>(0x110000), L'\xD800'}), "x??");
    EXPECT_EQ(pal::ToUtf8(1252, ""), "");
}

// A text that must fit is cut before the character that does not, never inside it.
TEST(PalCodePage, CutsUtf8BeforeACharacter)
{
    // A limit beyond the end gives the whole length. At limit 4, "Café" is cut to 3, because the
    // fourth byte is only half of the é. If even the first character does not fit, the result is
    // 0.
    const struct {
        const char* text;
        std::size_t limit;
        std::size_t length;
    } cuts[] = {
        {"", 0, 0},
        {"Vaduz", 9, 5},
        {"Vaduz", 5, 5},
        {"Vaduz", 3, 3},
        {"Caf\xC3\xA9", 4, 3},            // the two bytes of é
        {"Caf\xC3\xA9", 5, 5},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 5, 3},  // 日本: three bytes each
        {"\xE6\x97\xA5", 2, 0},
        {"a\xF0\x9F\x8C\x8D", 4, 1},     // a and a character of four bytes
        {"a\xF0\x9F\x8C\x8D", 0, 0},
    };
    for (const auto& c : cuts) EXPECT_EQ(pal::Utf8CutLength(c.text, c.limit), c.length) << c.text << " at " << c.limit;
}

TEST(PalCodePage, EverySingleByteOfEveryPageRoundTrips)
{
    for (const std::uint32_t cp : pal::KnownCodePages()) {
        // In UTF-8 a byte from 0x80 up is no character by itself, so the round trip of single
        // bytes does not apply.
        if (cp == pal::kUtf8CodePage) continue;
        const pal::CodePageInfo_t info = pal::GetCodePageInfo(cp);
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const pal::DecodedChar_t d = pal::DecodeChar(cp, byte);
            // The test for two-byte pages and the one for an unused second range are both needed:
            // unused ranges are 0 to 0, and byte 0 would otherwise be taken for a lead byte.
            const bool lead = info.maxCharSize == 2 &&
                              ((b >= info.leadByte[0] && b <= info.leadByte[1]) ||
                               (info.leadByte[2] != 0 && b >= info.leadByte[2] && b <= info.leadByte[3]));
            if (lead) {
                // DecodeChar reports a lone lead byte as incomplete, with length 0. Turning it
                // into a question mark is left to whole-text conversions such as ToUtf8.
                EXPECT_EQ(d.length, 0u) << cp << " byte " << b;
                continue;
            }
            ASSERT_EQ(d.length, 1u) << cp << " byte " << b;
            std::string back;
            ASSERT_TRUE(pal::EncodeChar(cp, d.ch, back)) << cp << " byte " << b;
            EXPECT_EQ(back, byte) << cp << " byte " << b;
        }
    }
    // An unassigned byte of 1252 decodes to a stand-in that comes back unchanged.
    EXPECT_EQ(pal::DecodeChar(1252, "\x81").ch, U'\u0081');
}

// Python's codecs decode bytes 0 to 0x7F of every one of these pages as ASCII; the converter of
// 932 swaps three control codes (0x1A, 0x1C, 0x7F). KeepsAscii says what the conversion does.
TEST(PalCodePage, KeepsAsciiWhereTheConversionDoes)
{
    std::string ascii;
    // All 128 values, NUL included, which is why the string is built by length and not from a
    // literal.
    for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
    for (const std::uint32_t cp : pal::KnownCodePages()) {
        EXPECT_EQ(pal::KeepsAscii(cp), cp != 932) << cp;
        // The answer is also compared with a real conversion, so a page added later is checked
        // without a change to this test.
        EXPECT_EQ(pal::KeepsAscii(cp), pal::ToUtf8(cp, ascii) == ascii) << cp;
    }
    // The three codes change places in a circle: 0x1A becomes 0x1C, 0x1C becomes 0x7F and 0x7F
    // becomes 0x1A.
    EXPECT_EQ(pal::ToUtf8(932, "\x1A\x1C\x7F"), "\x1C\x7F\x1A");
    // For a page it does not know, KeepsAscii says no, where the conversions throw.
    EXPECT_FALSE(pal::KeepsAscii(437));
}

TEST(PalCodePage, ConvertsFromManyThreadsAtOnce)
{
    // 950 is built on first use here, by all threads together.
    const std::string encoded = Bytes({0xbb, 0x4f, 0xc6, 0x57, 'x'});
    // The threads only count mismatches, and one check after the joins reports them. Otherwise a
    // single fault could print thousands of failures from 8 threads with 200 rounds each.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (pal::ToUtf8(950, encoded) != u8"臺灣x") ++wrong;
                if (pal::FromUtf8(1257, u8"ąč") != Bytes({0xe0, 0xe8})) ++wrong;
                if (pal::CollateUtf8("de_DE", u8"Äpfel", "Zebra") >= 0) ++wrong;
            }
        });
    }
    // The threads use the locals above by reference, so all have to end before the count is read
    // and the test returns.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(PalLocale, ResolvesNamesAndGivesLocaleData)
{
    // A language may be given by its English name, its three-letter abbreviation or its two-letter
    // code, in any of the spellings tried here. Without a country only the language comes back,
    // and an unknown name in either place gives an empty string.
    EXPECT_EQ(pal::ResolveLocale("English", "United States"), "en_US");
    EXPECT_EQ(pal::ResolveLocale("ENU", "United States"), "en_US");
    EXPECT_EQ(pal::ResolveLocale("german", "Switzerland"), "de_CH");
    EXPECT_EQ(pal::ResolveLocale("pl", "PL"), "pl_PL");
    EXPECT_EQ(pal::ResolveLocale("French", ""), "fr");
    EXPECT_EQ(pal::ResolveLocale("Klingonish", "United States"), "");
    EXPECT_EQ(pal::ResolveLocale("English", "Atlantis"), "");

    EXPECT_EQ(pal::EnglishCountryName("en_US"), "United States");
    EXPECT_EQ(pal::AbbreviatedLanguageName("en_US"), "ENU");
    EXPECT_EQ(pal::LegacyAnsiCodePage("pl_PL"), 1250u);
    EXPECT_EQ(pal::LegacyAnsiCodePage("ja_JP"), 932u);
    EXPECT_EQ(pal::LegacyAnsiCodePage("zh_TW"), 950u);
    EXPECT_EQ(pal::LegacyAnsiCodePage("en_US"), 1252u);

    EXPECT_EQ(pal::TimePicture("de_DE"), "HH:mm:ss");
    EXPECT_EQ(pal::TimePicture("en_US"), "h:mm:ss tt");
    EXPECT_EQ(pal::TimeSeparator("en_US"), ":");
    EXPECT_EQ(pal::GetNumberSymbols("de_DE").decimal, ",");
    EXPECT_EQ(pal::GetNumberSymbols("en_US").decimal, ".");

    // Swedish sorts "ä" after "z"; German sorts it with "a".
    EXPECT_LT(pal::CollateUtf8("de_DE", u8"är", "zu"), 0);
    EXPECT_GT(pal::CollateUtf8("sv_SE", u8"är", "zu"), 0);
    // Keys compare as plain strings and must give the same order as CollateUtf8, so a list can be
    // sorted by keys computed once.
    EXPECT_LT(pal::CollationKeyUtf8("de_DE", u8"är"), pal::CollationKeyUtf8("de_DE", "zu"));
}

// The user's locale stands in for the system locale, which always has a country.
TEST(PalLocale, UserLocaleAlwaysHasAKnownCountry)
{
    // An empty LC_ALL counts as not set. The encoding and the modifier are cut off, so
    // "ja.UTF-8@x" leaves "ja", which gets its usual country, JP. An unknown country is replaced
    // in the same way, and an unknown language gives en_US.
    const struct {
        const char* lcAll;
        const char* lang;
        const char* id;
    } cases[] = {
        {"", "de_AT.UTF-8", "de_AT"},
        {"pl_PL.UTF-8", "de_AT.UTF-8", "pl_PL"},  // LC_ALL wins
        {"", "de", "de_DE"},
        {"", "ja.UTF-8@x", "ja_JP"},
        {"", "fr_XX", "fr_FR"},
        {"", "xx_YY", "en_US"},
        {"", "POSIX", "en_US"},
        {"", "", "en_US"},
    };
    for (const auto& c : cases) {
        // Both variables are set in each case, so the result does not depend on what the
        // surrounding environment has in them.
        support::ScopedEnv_t all("LC_ALL", c.lcAll);
        support::ScopedEnv_t lang("LANG", c.lang);
        EXPECT_EQ(pal::UserLocaleId(), c.id) << c.lcAll << " " << c.lang;
    }
}

} // namespace
