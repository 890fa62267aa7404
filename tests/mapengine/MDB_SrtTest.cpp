// Sort tables: opening, stepping over sort characters and the level-by-level comparison.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/reading/MDB_Status.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapSrt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using support::SrtSection_t;

// Opens a table from bytes held in memory. Without a status pointer a failed open is noted as a
// test failure, but the unopened table is still returned and the test runs on; with one, the
// caller judges the status itself.
MDB_srt_type OpenTable(const std::string& bytes, std::uint16_t id = 1, std::uint16_t version = 1, int* status = nullptr)
{
    // The image's files refer to it: keep every image for the life of the test program.
    static std::vector<std::shared_ptr<support::MemImage_t>> images;
    auto image = std::make_shared<support::MemImage_t>(16);
    images.push_back(image);
    image->Put("T.SRT", support::Bytes_t(bytes.begin(), bytes.end()));
    MDB_srt_type srt;
    const int st = MDB_srt_open_at(&srt, support::MemImage_t::Location(image), "T.SRT", id, version);
    if (status)
        *status = st;
    else
        EXPECT_EQ(MDB_OK, st);
    return srt;
}

// Passing a status pointer turns off the expectation in OpenTable, so refused files can be tested
// without failing there.
int OpenStatus(const std::string& bytes, std::uint16_t id = 1, std::uint16_t version = 1)
{
    int st = -1;
    OpenTable(bytes, id, version, &st);
    return st;
}

// Low byte first: 1252 is 0x04E4 and becomes E4 04. The braces build the string from two
// characters, so a zero byte is kept and does not end it.
std::string Le16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A one-level table written by hand: character c has the primary code c, entries of 2 bytes.
std::string HandWrittenSrt()
{
    std::string f;
    // The header takes 2 + 10 + 2 + 7 bytes here and 2 + 4 + 2 on the next line, 29 in all, which
    // is where the descriptor starts. Its 16 bytes put the section at 45.
    f += Le16(29) + "VELMOR SRT" + Le16(1) + std::string(7, '\0');
    f += Le16(1) + Le32(29) + Le16(16);                       // one descriptor at 29
    f += Le32(0x11111111) + Le32(0x22222222) + Le32(45) + Le32(0);  // section at 45
    std::string sec;
    // The section header is 52 bytes long, and the offsets in it count from the start of the
    // section, not of the file. The character table follows it directly: 255 entries of 2 bytes
    // are 510, so the empty expansion and contraction tables both point to 52 + 510 = 562.
    sec += Le16(52) + Le16(1) + Le16(1) + Le16(1252) + Le32(0);  // id 1, version 1, one level
    sec += Le32(52) + Le32(510) + Le32(2) + Le32(0);             // character table
    sec += Le32(562) + Le32(0) + Le32(1) + Le32(0);              // expansions (none), code size 1
    sec += Le32(562) + Le32(0);                                  // contractions (none)
    // Each entry is a zero flags byte and the code. There is no entry for character 0, so the
    // entry of c sits at (c - 1) * 2.
    for (int c = 1; c <= 255; ++c) sec += std::string{'\0', char(c)};
    return f + sec;
}

// Compares bytes laid out by hand with those of the writer, so the other tests can use the writer
// and patch its output at the offsets known from the hand-written file.
TEST(SrtOpen, HandWrittenBytesAndTheWriterAgree)
{
    SrtSection_t s;
    s.flags = 0;
    for (int c = 1; c <= 255; ++c) s.Set(static_cast<unsigned char>(c), {static_cast<std::uint16_t>(c)});
    EXPECT_EQ(HandWrittenSrt(), support::BuildSrt({s}));

    const MDB_srt_type srt = OpenTable(HandWrittenSrt());
    EXPECT_EQ(45u, srt.section);
    EXPECT_EQ(1252, srt.code_page);
    // The opened table holds positions in the file: section start 45 plus the offset 52 from the
    // header.
    EXPECT_EQ(45u + 52u, srt.char_table);
    EXPECT_EQ(2u, srt.char_entry_size);
    EXPECT_EQ(1u, srt.code_size);
    EXPECT_EQ(0x11111111u, srt.desc[0]);
    EXPECT_EQ(0x22222222u, srt.desc[1]);
    EXPECT_EQ(-1, MDB_srt_strncmp(&srt, "AB", "AC", 2, 0));
    EXPECT_EQ(0, MDB_srt_strncmp(&srt, "AB", "AB", 2, 0));
}

TEST(SrtOpen, SectionChoiceAndRefusals)
{
    // Both sections share one sort id; their code pages differ so that the result shows which one
    // was taken.
    SrtSection_t old = support::LatinSrtSection();
    old.sortId = 7;
    old.version = 2;
    SrtSection_t cur = old;
    cur.version = 5;
    cur.codePage = 1250;
    const std::string file = support::BuildSrt({old, cur});
    EXPECT_EQ(1250, OpenTable(file, 7, 3).code_page) << "a lower version is skipped";
    // Versions 2 and 5 both satisfy a minimum of 2. The section that stands first in the file is
    // taken, not the one with the higher version.
    EXPECT_EQ(1252, OpenTable(file, 7, 2).code_page) << "the first match wins";
    EXPECT_EQ(MDB_NOT_FOUND, OpenStatus(file, 8, 1));
    EXPECT_EQ(MDB_NOT_FOUND, OpenStatus(support::BuildSrt({}), 1, 1));
    // The version's bit 15 is not part of the minimum.
    EXPECT_EQ(1250, OpenTable(file, 7, 0x8005).code_page);

    std::string badMagic = file;
    // The magic starts at byte 2, after the 16-bit length, so this changes its second letter. Byte
    // 12 below is the first one after the ten letters.
    badMagic[3] = 'x';
    EXPECT_EQ(MDB_BAD_DATA, OpenStatus(badMagic, 7, 1));
    std::string badFlag = file;
    badFlag[12] = 2;
    EXPECT_EQ(MDB_BAD_DATA, OpenStatus(badFlag, 7, 1));
    EXPECT_EQ(MDB_BAD_DATA, OpenStatus(file.substr(0, 20), 7, 1)) << "short header";
    EXPECT_STREQ("sort table header", MDB_last_failure().what);
    // Two descriptors of 16 bytes end at 29 + 32 = 61, so the cut at 70 leaves 9 of the 52 header
    // bytes.
    EXPECT_EQ(MDB_BAD_DATA, OpenStatus(file.substr(0, 70), 7, 1)) << "section header cut off";
    EXPECT_STREQ("sort table: section header", MDB_last_failure().what);

    MDB_srt_type closed;
    EXPECT_EQ(MDB_BAD_DATA, MDB_read_srt(&closed, 1, 1));

    auto image = std::make_shared<support::MemImage_t>();
    MDB_srt_type none;
    EXPECT_EQ(MDB_BAD_DATA, MDB_srt_open_at(&none, support::MemImage_t::Location(image), "NONE.SRT", 1, 1));
    EXPECT_FALSE(MDB_srt_is_open(&none));
}

TEST(SrtOpen, EntriesThatDoNotHoldTheirRecordsAreBadData)
{
    std::string file = HandWrittenSrt();
    // Offset 20 in the section header is the entry size. One flags byte and a code of 1 byte need
    // 2.
    file.replace(45 + 20, 4, Le32(1));  // entry size 1 cannot hold flags and a code
    EXPECT_EQ(MDB_BAD_DATA, OpenStatus(file));
    file = HandWrittenSrt();
    // Offset 36 is the size of a sort code record, and 200 bytes do not fit into entries of 2.
    file.replace(45 + 36, 4, Le32(200));  // sort code records of 200 bytes
    EXPECT_EQ(MDB_BAD_DATA, OpenStatus(file));
}

// One comparison: n limits the sort codes compared, not the bytes, highest is the last level
// looked at, and expected is the exact result -1, 0 or 1, not just its sign.
struct Cmp_t {
    const char* label;
    std::string a, b;
    int n;
    int highest;
    int expected;
};

// A level is compared over the whole text before the next one starts, so in the last case the
// primary difference of b and a in second place wins over the accent in first place. Raw bytes
// decide at level 3, where the blank (0x20) comes before the hyphen (0x2D).
TEST(SrtCompare, LevelsIgnorablesAndPrefixes)
{
    const MDB_srt_type srt = OpenTable(support::BuildSrt({support::LatinSrtSection()}));
    const std::string cafe = "caf\xE9";
    const Cmp_t cases[] = {
        {"accent ignored at level 0", "cafe", cafe, 4, 0, 0},
        {"accent ordered at level 1", "cafe", cafe, 4, 1, -1},
        {"case ignored at level 1", "Cafe", "cafe", 4, 1, 0},
        {"lower before upper at level 2", "cafe", "Cafe", 4, 2, -1},
        {"full tie broken by bytes", "a b", "a-b", 3, 3, -1},
        {"not broken below the last level", "a b", "a-b", 3, 2, 0},
        {"ignorable blank", "a b", "ab", 3, 0, 0},
        {"primary difference", "abd", "abc", 3, 2, 1},
        {"digits before letters", "9", "a", 1, 0, -1},
        {"shorter A is before", "ab", "abc", 3, 0, -1},
        {"shorter B with a rest that is ignorable", "ab ", "ab", 3, 0, 1},
        {"shorter B", "abc", "ab", 3, 0, 1},
        {"n limits the codes", "abc", "abd", 2, 0, 0},
        {"primary beats accent order", "\xE9" "b", "ea", 2, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, MDB_srt_strncmp(&srt, c.a.c_str(), c.b.c_str(), c.n, c.highest)) << c.label;
}

// A table that was not opened is valid input: characters count as single bytes and compare by
// value, so 'a' (0x61) comes after 'B' (0x42).
TEST(SrtCompare, WithoutATableBytesDecide)
{
    const MDB_srt_type none;
    const Cmp_t cases[] = {
        {"bytes", "abc", "abd", 3, 0, -1},
        {"case by bytes", "a", "B", 1, 0, 1},
        {"prefix", "ab", "abc", 2, 0, 0},
        {"n = 0", "x", "y", 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, MDB_srt_strncmp(&none, c.a.c_str(), c.b.c_str(), c.n, c.highest)) << c.label;
    int len = -1;
    // The literal is split because \xE9b would be read as one hex escape. The table may also be a
    // null pointer, as the byte length below shows.
    EXPECT_EQ(5, MDB_lbl_strlen(&none, "a\xE9" "b c", &len));
    EXPECT_EQ(5, len);
    EXPECT_EQ(3, MDB_lbl_bytelen(nullptr, "abc"));
    int index = -1;
    const char* hay = "Grand Cafe";
    EXPECT_EQ(hay + 6, MDB_srt_strstr(&none, hay, "Cafe", &index));
    EXPECT_EQ(nullptr, MDB_srt_strstr(&none, hay, "CAFE"));
    EXPECT_EQ('a', MDB_srt_base_char(&none, 'a'));
}

TEST(SrtCompare, BackwardLevelComparesFromTheEnd)
{
    SrtSection_t s = support::LatinSrtSection();
    const std::string a = "\xE9" "e";  // accents 3, 1
    const std::string b = "e\xE9";     // accents 1, 3
    const MDB_srt_type forward = OpenTable(support::BuildSrt({s}));
    EXPECT_EQ(1, MDB_srt_strncmp(&forward, a.c_str(), b.c_str(), 2, 1));
    // Bit 3 + level makes that level run backward, here level 1. From the front the accents
    // compare 3 with 1, from the back 1 with 3, so the result changes sign, while level 0 still
    // finds the texts equal.
    s.flags |= 1u << (3 + 1);
    const MDB_srt_type backward = OpenTable(support::BuildSrt({s}));
    EXPECT_EQ(-1, MDB_srt_strncmp(&backward, a.c_str(), b.c_str(), 2, 1));
    EXPECT_EQ(0, MDB_srt_strncmp(&backward, a.c_str(), b.c_str(), 2, 0));
    EXPECT_EQ(-1, MDB_srt_strncmp(&backward, "e", b.c_str(), 2, 1)) << "shorter from the end";
}

TEST(SrtChars, DoubleByteCharactersAreOneCharacter)
{
    SrtSection_t s = support::LatinSrtSection();
    s.codePage = 932;
    // These flags alone do not pair bytes: the same ones with code page 1252 at the end of the
    // test count four characters in the text, where 932 counts three.
    s.flags |= 0x400 | 0x100;
    const MDB_srt_type srt = OpenTable(support::BuildSrt({s}));
    const char* text = "a\x82\xA0" "b";
    int len = 0;
    EXPECT_EQ(3, MDB_lbl_strlen(&srt, text, &len));
    EXPECT_EQ(3, len);
    EXPECT_EQ(text + 3, MDB_srt_skip_chars(&srt, text, 2));
    // Going back from b has to land on the lead byte at 1, not on the trail byte at 2.
    EXPECT_EQ(text + 1, MDB_srt_prev_char(&srt, text + 3, text));
    // The character's code is its two bytes at every level: above every letter.
    EXPECT_EQ(1, MDB_srt_strncmp(&srt, "\x82\xA0", "z", 1, 0));
    EXPECT_EQ(-1, MDB_srt_strncmp(&srt, "\x82\xA0", "\x82\xA1", 1, 2));
    // A lead byte before the terminator is a byte of its own.
    EXPECT_EQ(2, MDB_lbl_strlen(&srt, "a\x82"));
    s.codePage = 1252;
    const MDB_srt_type western = OpenTable(support::BuildSrt({s}));
    EXPECT_EQ(4, MDB_lbl_strlen(&western, text));
}

TEST(SrtChars, ContractionsAndExpansions)
{
    SrtSection_t s = support::LatinSrtSection();
    s.flags |= 0x100;
    // The longer contraction has to be listed before its prefix. With "ch" first, "chhx" would
    // split into ch, h and x and count three characters, not two.
    s.contractions.push_back({"chh", {{99, 1, 1}}});
    s.contractions.push_back({"ch", {{98, 1, 1}}});     // after z (primary 45)
    s.Set(0xC6, {});
    // One character with two sets of codes: the primaries of a and e, each with tertiary 2 for
    // upper case. It therefore equals "ae" at level 0 and comes after it at level 2.
    s.chars[0xC6] = {{20, 1, 2}, {24, 1, 2}};         // AE: a then e
    const MDB_srt_type srt = OpenTable(support::BuildSrt({s}));

    int len = 0;
    EXPECT_EQ(4, MDB_lbl_strlen(&srt, "chico", &len));
    EXPECT_EQ(4, len);
    EXPECT_EQ(2, MDB_lbl_strlen(&srt, "chhx")) << "the longer contraction comes first";
    EXPECT_EQ(2, MDB_lbl_strlen(&srt, "cx")) << "only the first character matches";
    // The contraction's primary 98 lies above the 45 of z, so "ch" sorts after "cz" although h
    // comes before z.
    EXPECT_EQ(1, MDB_srt_strncmp(&srt, "ch", "cz", 2, 0));
    EXPECT_EQ(-1, MDB_srt_strncmp(&srt, "ca", "ch", 2, 0));
    EXPECT_EQ(1, MDB_lbl_strlen(&srt, "\xC6", &len));
    EXPECT_EQ(2, len) << "an expanding character counts its sort codes";
    EXPECT_EQ(0, MDB_srt_strncmp(&srt, "\xC6" "b", "aeb", 3, 0));
    EXPECT_EQ(1, MDB_srt_strncmp(&srt, "\xC6" "b", "aeb", 3, 2)) << "upper-case elements";
    EXPECT_EQ(-1, MDB_srt_strncmp(&srt, "\xC6", "af", 2, 0));
    EXPECT_EQ(1, MDB_srt_strncmp(&srt, "\xC6", "ad", 2, 0));

    // The matched length counts haystack characters up to the needle's sort length.
    int index = -1, length = -1;
    const char* hay = "x\xC6y";
    // The ligature yields two sort codes, as many as "ae", so the match is one haystack character
    // long.
    EXPECT_EQ(hay + 1, MDB_srt_strstr(&srt, hay, "ae", &index, &length));
    EXPECT_EQ(1, index);
    EXPECT_EQ(1, length);
}

TEST(SrtChars, SubstringSearchAndBaseCharacters)
{
    const MDB_srt_type srt = OpenTable(support::BuildSrt({support::LatinSrtSection()}));
    int index = -1, length = -1;
    const char* hay = "Grand Caf\xE9";
    // The ignorable blank before the word already compares equal.
    EXPECT_EQ(hay + 5, MDB_srt_strstr(&srt, hay, "CAFE", &index, &length));
    EXPECT_EQ(5, index);
    EXPECT_EQ(4, length);
    // An empty needle is found at the very start, at index 0.
    EXPECT_EQ(hay, MDB_srt_strstr(&srt, hay, "", &index));
    EXPECT_EQ(0, index);
    EXPECT_EQ(nullptr, MDB_srt_strstr(&srt, "Caf", "Cafe"));
    EXPECT_EQ(nullptr, MDB_srt_strstr(&srt, hay, "Cafx"));

    EXPECT_EQ('A', MDB_srt_base_char(&srt, 'a'));
    EXPECT_EQ('E', MDB_srt_base_char(&srt, 0xE9));
    for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(c, MDB_srt_base_char(&srt, static_cast<unsigned char>(c)));
    // A control character comes back unchanged, where letters give their unaccented upper-case
    // form.
    EXPECT_EQ(0x1F, MDB_srt_base_char(&srt, 0x1F));
}

TEST(SrtChars, ContractionTableOutsideTheFileDoesNotHang)
{
    SrtSection_t s = support::LatinSrtSection();
    s.contractions.push_back({"ch", {{98, 1, 1}}});
    std::string file = support::BuildSrt({s});
    // Point the contraction table far past the end of the file.
    const std::size_t section = 29 + 16;
    // Offset 44 in the section header is the contraction table's position. Opening still succeeds
    // with it out of range; lookups then find no contraction, so "chico" counts five characters
    // where "ch" as one would give four.
    file.replace(section + 44, 4, Le32(0x7FFFFF00));
    const MDB_srt_type srt = OpenTable(file);
    EXPECT_EQ(5, MDB_lbl_strlen(&srt, "chico"));
    EXPECT_EQ(0, MDB_srt_strncmp(&srt, "chico", "chico", 5, 0));
}

} // namespace
