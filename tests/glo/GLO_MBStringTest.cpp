#include "glo/GLO_Locale.h"
#include "glo/GLO_MBString.h"
#include "glo/GLO_SplitPath.h"

#include <gtest/gtest.h>

namespace {

std::string MbBytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// "日本" and "語" in 932 (Python's cp932 codec).
const std::string kNihon = MbBytes({0x93, 0xfa, 0x96, 0x7b});
const std::string kGo = MbBytes({0x8c, 0xea});

struct Count_t {
    const char* label;
    std::uint32_t codePage;
    std::string text;
    std::size_t count;
    bool valid;
};

const Count_t kCounts[] = {
    {"empty", 932, "", 0, true},
    {"double-byte characters", 932, kNihon + "ab", 4, true},
    {"lead byte at the end", 932, "ab" + MbBytes({0x93}), 3, false},
    {"single-byte page counts bytes", 1252, MbBytes({0x81, 0xe9, 'x'}), 3, true},
    {"UTF-8", 65001, u8"żółw", 4, true},
    {"UTF-8 broken", 65001, MbBytes({'a', 0xc5}), 2, false},
};

TEST(GloMbString, CountsCharacters)
{
    for (const auto& c : kCounts) {
        EXPECT_EQ(glo::MbCharCount(c.text, c.codePage), c.count) << c.label;
        EXPECT_EQ(glo::IsValidMbString(c.text, c.codePage), c.valid) << c.label;
    }
    glo::CLocaleSelector_t select(glo::MakeLocale("", "", 932));
    EXPECT_EQ(glo::MbCharCount(kNihon), 2u);
    EXPECT_EQ(glo::MbSubstring(kNihon + kGo, 1, 1), MbBytes({0x96, 0x7b}));
}

struct Substring_t {
    const char* label;
    std::string text;
    std::size_t first;
    std::size_t count;
    std::string expected;
};

const Substring_t kSubstrings[] = {
    {"ascii middle", "abcdef", 2, 3, "cde"},
    {"past the end", "abcdef", 4, 10, "ef"},
    {"first past the end", "abc", 5, 2, ""},
    {"whole characters", "a" + kNihon + kGo, 1, 2, kNihon},
    {"undecodable byte becomes ?", MbBytes({'a', 0x81, ' ', 'b'}), 0, 4, "a? b"},
    {"huge count", kGo, 0, SIZE_MAX, kGo},
};

TEST(GloMbString, CutsWholeCharacters)
{
    for (const auto& c : kSubstrings) EXPECT_EQ(glo::MbSubstring(c.text, c.first, c.count, 932), c.expected) << c.label;
    EXPECT_EQ(glo::MbSanitize("ok" + MbBytes({0x93}), 932), "ok?");
}

TEST(GloMbString, ValidPrefixEndsBeforeTheFirstBrokenCharacter)
{
    struct Row_t {
        std::uint32_t codePage;
        std::string text, prefix;
    } rows[] = {
        {65001, "Z\xC3\xBCrich", "Z\xC3\xBCrich"},
        {65001, "ab\xC3", "ab"},                  // a lead byte at the end
        {65001, "ab\xFF" "cd", "ab"},
        {932, "\x93\x8C\x8B\x9E", "\x93\x8C\x8B\x9E"},
        {932, "\x93\x8C\x8B", "\x93\x8C"},      // half a character
        {1252, "any \xFF byte", "any \xFF byte"},  // every byte is a character
    };
    for (const Row_t& row : rows) {
        glo::CLocaleSelector_t select(glo::MakeLocale("", "", row.codePage));
        EXPECT_EQ(glo::ValidMultibytePrefix(row.text), row.prefix) << row.codePage << " " << row.text;
    }
}

TEST(GloMbString, SubstringWithoutBlanksStillCountsThem)
{
    const std::locale& w = glo::MakeLocale("", "", 1252);
    EXPECT_EQ(glo::MbSubstringNoBlanks("a b c", 0, 3, w), "ab");
    EXPECT_EQ(glo::MbSubstringNoBlanks("a b c", 1, 4, w), "bc");
    EXPECT_EQ(glo::MbSubstringNoBlanks("a\tb" + MbBytes({0xa0}) + "c", 0, 5, w), "abc");
    // A double-byte ideographic space is not a single-byte blank in 932 and stays.
    const std::string ideoSpace = MbBytes({0x81, 0x40});
    EXPECT_EQ(glo::MbSubstringNoBlanks("x " + ideoSpace, 0, 3, glo::MakeLocale("", "", 932)), "x" + ideoSpace);
    // In UTF-8 every character is classified: the no-break space goes too.
    EXPECT_EQ(glo::MbSubstringNoBlanks(u8"a\u00a0b", 0, 3, glo::MakeLocale("", "", 65001)), "ab");
}

// Waypoint names are cut with the program's global locale, the classic one, which names no code
// page: the program's text is UTF-8 and is counted in characters, never split inside one.
TEST(GloMbString, SubstringWithoutBlanksCountsTheProgramsTextInCharacters)
{
    struct Row_t {
        const char* text;
        std::size_t count;
        const char* cut;
    };
    const Row_t rows[] = {
        {"Bäckerei Gassner", 15, "BäckereiGassne"},  // a point of interest made a waypoint of 15 characters
        {"Straße", 5, "Straß"},                      // the cut right after a two-byte character
        {"Straße", 4, "Stra"},                       // and right before it
        {"Zürich Ost", 7, "Zürich"},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(glo::MbSubstringNoBlanks(row.text, 0, row.count, std::locale::classic()), row.cut) << row.text;
        EXPECT_EQ(glo::MbSubstringNoBlanks(row.text, 0, row.count, std::locale()), row.cut) << row.text;
    }
    // A code page selected for the thread (a map's labels) is what a nameless locale counts in.
    glo::CLocaleSelector_t select(glo::MakeLocale("", "", 1252));
    EXPECT_EQ(glo::MbSubstringNoBlanks("Stra\xdf" "e", 0, 5, std::locale::classic()), "Stra\xdf");
}

TEST(GloMbString, UpperCasesSingleByteCharactersOfTheLocale)
{
    EXPECT_EQ(glo::ToUpper(MbBytes({'z', 0xfc, 'r', 'i', 'c', 'h'}), glo::MakeLocale("", "", 1252)),
              MbBytes({'Z', 0xdc, 'R', 'I', 'C', 'H'}));
    EXPECT_EQ(glo::ToUpper(MbBytes({0xb3, 0xf3, 'd', 0x9f}), glo::MakeLocale("", "", 1250)),
              MbBytes({0xa3, 0xd3, 'D', 0x8f}));  // łódź -> ŁÓDŹ
    // Double-byte characters and undecodable bytes stay as they are.
    EXPECT_EQ(glo::ToUpper("ab" + kNihon + MbBytes({0x93}), glo::MakeLocale("", "", 932)), "AB" + kNihon + MbBytes({0x93}));
    EXPECT_EQ(glo::ToUpper(u8"żółw é", glo::MakeLocale("", "", 65001)), u8"ŻÓŁW É");
    EXPECT_EQ(glo::ToUpper("abc", std::locale::classic()), "ABC");
}

TEST(GloMBString, WorksInItsOwnCodePageWhateverTheRuntimeOne)
{
    // The program runs in UTF-8; a 1250 map label must still be counted and cut as 1250 text,
    // not turned into "?" as invalid UTF-8.
    ASSERT_EQ(glo::GetRuntimeCodePage(), 65001u);
    const std::string lodz = MbBytes({0xb3, 0xf3, 'd', 0x9f});
    const glo::MBString_t label(glo::MakeLocale("", "", 1250), lodz);
    EXPECT_EQ(label.CharCount(), 4u);
    EXPECT_EQ(label.Substring(1, 2).GetString(), MbBytes({0xf3, 'd'}));
    EXPECT_EQ(label.ToUpper().GetString(), MbBytes({0xa3, 0xd3, 'D', 0x8f}));
    glo::MBString_t cut = label;
    cut.Truncate(3);
    EXPECT_EQ(cut.GetString(), MbBytes({0xb3, 0xf3, 'd'}));

    EXPECT_EQ(glo::MBString_t(glo::UsEnglishLocale()).CharCount(), 0u);
}

TEST(GloMBString, TruncateReplacesACharacterCutInHalf)
{
    glo::MBString_t s(glo::MakeLocale("", "", 932), "a" + kNihon);
    s.Truncate(4);  // "a", 日, and the lead byte of 本
    EXPECT_EQ(s.GetString(), "a" + MbBytes({0x93, 0xfa}) + "?");
    s.Truncate(10);  // not shorter: unchanged
    EXPECT_EQ(s.GetString(), "a" + MbBytes({0x93, 0xfa}) + "?");

    glo::MBString_t u(glo::MakeLocale("", "", 65001), u8"añ");
    u.Truncate(2);
    EXPECT_EQ(u.GetString(), "a?");
}

struct Split_t {
    const char* path;
    const char* drive;
    const char* directory;
    const char* fileName;
    const char* extension;
};

const Split_t kSplits[] = {
    {"C:\\maps\\a.img", "C:", "\\maps\\", "a", ".img"},
    {"/home/u/maps/a.b.img", "", "/home/u/maps/", "a.b", ".img"},
    {"Software\\Velmor\\Tarvik", "", "Software\\Velmor\\", "Tarvik", ""},
    {"dir/sub/", "", "dir/sub/", "", ""},
    {"notes", "", "", "notes", ""},
    {"/home/u/.profile", "", "/home/u/", "", ".profile"},
    {"dir.d/file", "", "dir.d/", "file", ""},
    {"D:", "D:", "", "", ""},
    {"", "", "", "", ""},
};

TEST(WinSplitPath, SplitsAndJoins)
{
    for (const auto& c : kSplits) {
        const win::SplitPath_t s(c.path);
        EXPECT_EQ(s.GetDrive(), c.drive) << c.path;
        EXPECT_EQ(s.GetDirectory(), c.directory) << c.path;
        EXPECT_EQ(s.GetFileName(), c.fileName) << c.path;
        EXPECT_EQ(s.GetExtension(), c.extension) << c.path;
        EXPECT_EQ(s.Join(), c.path);
    }
    const std::string longPath = "/" + std::string(600, 'd') + "/" + std::string(400, 'f') + ".img";
    EXPECT_EQ(win::SplitPath_t(longPath).Join(), longPath);
}

} // namespace
