// Compressed labels: Huffman-coded text across blocks, word tables and escapes.

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using support::Bytes_t;

// Codes: 'a' 0, 'b' 10, 'c' 110, NUL 111.
Bytes_t LabelHuffLetterTable()
{
    // Read against the codes above, each triple gives the lowest code left-aligned to three bits,
    // its length and the index of its first symbol. 4 is 100, hence 'b' with 10; 6 is 110 with
    // length 3, so 110 and 111 take symbols 2 and 3.
    return support::HuffTable(0, 3, 8, false, {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}}, {}, {'a', 'b', 'c', 0});
}

// Appends the code of the terminator, then packs the bits into bytes with the highest bit first.
// The last byte is padded with zeros: "abc" gives 01011011 1, which is 5B 80.
std::string LabelHuffEncode(const std::string& text)
{
    // Lookup with at() throws for any other character, so test texts must be made of a, b and c.
    static const std::map<char, std::string> codes = {{'a', "0"}, {'b', "10"}, {'c', "110"}, {'\0', "111"}};
    std::string bits;
    for (char c : text) bits += codes.at(c);
    bits += codes.at('\0');
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        unsigned v = 0;
        // The length test comes first, so positions past the end count as 0 bits and are not read.
        for (std::size_t j = 0; j < 8; ++j) v = (v << 1) | (i + j < bits.size() && bits[i + j] == '1');
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// Opens a complete small map instead of a label file alone, because the Huffman table is part of
// the map description and not of the label section. The builder is left unchanged, so one set of
// labels can serve several maps.
struct HuffMap_t {
    std::shared_ptr<support::MemImage_t> image;
    MDB_map_type map;
    HuffMap_t(const support::LblBuilder_t& lbl, std::uint32_t block)
        : image(std::make_shared<support::MemImage_t>(block))
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        d.subdivs.resize(1);
        d.tables = {LabelHuffLetterTable()};
        const std::string bytes = lbl.Build();
        // The label section goes in as ready-made bytes, which lets the tests put damaged word
        // tables into it.
        d.raw["LBL"] = Bytes_t(bytes.begin(), bytes.end());
        support::BuildMap(d).InstallInto(*image);
        // The map reads from the image, so the image is declared before it and the destructor
        // closes the map while the image still exists.
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~HuffMap_t() { MDB_close_map(&map); }
};

TEST(HuffLabels, TextsAcrossBlocksAndTheirEnds)
{
    support::LblBuilder_t lbl;
    lbl.encoding = 11;
    const std::string abc = LabelHuffEncode("abc");
    EXPECT_EQ(std::string("\x5B\x80", 2), abc) << "0 10 110 111, padded";
    const std::uint32_t first = lbl.AddRaw(abc);
    const std::uint32_t second = lbl.AddRaw(LabelHuffEncode("cabbacab"));
    // Blocks of one byte force a new block for each byte of the text, blocks of three split some
    // texts, and 512 leaves few boundaries or none.
    for (std::uint32_t block : {1u, 3u, 512u}) {
        HuffMap_t m(lbl, block);
        char text[32];
        std::uint32_t end = 0;
        ASSERT_EQ(MDB_OK, MDB_lbl_read_text(&m.map, first, text, sizeof text, 0, &end)) << block;
        EXPECT_STREQ("abc", text) << block;
        // The reported end is the position after the last byte used, with the padding bits counted
        // as part of the text.
        EXPECT_EQ(lbl.Position(first) + 2, end) << block;
        ASSERT_EQ(MDB_OK, MDB_lbl_read_text(&m.map, second, text, sizeof text, 0, &end)) << block;
        EXPECT_STREQ("cabbacab", text) << block;
        EXPECT_EQ(lbl.Position(second) + 3, end) << "17 bits: three bytes";
        // Room for four bytes means three characters and the terminator; cutting the text is not
        // an error.
        ASSERT_EQ(MDB_OK, MDB_lbl_read_text(&m.map, second, text, 4, 0));
        EXPECT_STREQ("cab", text) << "cut at the buffer";
    }
}

TEST(HuffLabels, WordTableExpansion)
{
    support::LblBuilder_t lbl;
    lbl.encoding = 11;
    const std::uint32_t word = lbl.AddRaw(LabelHuffEncode("ab"));
    const std::uint32_t text = lbl.AddRaw(LabelHuffEncode("acb"));
    const std::uint32_t glued = lbl.AddRaw(LabelHuffEncode("acb"));
    // The table is indexed by the decoded byte. A zero entry leaves the character as it is, so 'a'
    // and 'b' stand for themselves and just 'c' expands.
    std::vector<std::uint32_t> entries(256, 0);
    // Bit 23 asks for the blanks and the rest is the label of the word, itself compressed. "acb"
    // thus becomes "a", " ab " and "b".
    entries['c'] = 0x800000u | word;  // a word set off by blanks
    lbl.SetWordTable(3, entries);
    HuffMap_t m(lbl, 5);
    char buf[32];
    ASSERT_EQ(MDB_OK, MDB_lbl_read_text(&m.map, text, buf, sizeof buf, 0));
    EXPECT_STREQ("a ab b", buf);

    // The copy keeps the labels at the same offsets, so glued remains valid in it while the word
    // table is replaced.
    support::LblBuilder_t plain = lbl;
    entries['c'] = word;  // a word written as it stands
    plain.SetWordTable(3, entries);
    HuffMap_t p(plain, 5);
    ASSERT_EQ(MDB_OK, MDB_lbl_read_text(&p.map, glued, buf, sizeof buf, 0));
    EXPECT_STREQ("aabb", buf);
    // The expansion "aabb" needs five bytes, so the cut falls right after the inserted word.
    ASSERT_EQ(MDB_OK, MDB_lbl_read_text(&p.map, glued, buf, 4, 0));
    EXPECT_STREQ("aab", buf) << "a full buffer ends the text";
}

TEST(HuffLabels, BadWordTablesAreBadData)
{
    support::LblBuilder_t lbl;
    lbl.encoding = 11;
    const std::uint32_t text = lbl.AddRaw(LabelHuffEncode("acb"));
    // A table of 100 entries: the byte 'c' (99) is inside, 'b' (98) too; then 'c' points outside
    // the label section.
    std::vector<std::uint32_t> entries(100, 0);
    // Bit 23 is clear, so this is a plain word reference, to an offset far beyond the few bytes of
    // labels.
    entries['c'] = 0x7FFFFF;
    lbl.SetWordTable(3, entries);
    HuffMap_t m(lbl, 512);
    char buf[32];
    // The leading 'a' decodes without trouble, yet the bad reference makes the whole read fail
    // instead of returning partial text.
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_read_text(&m.map, text, buf, sizeof buf, 0));

    support::LblBuilder_t small = lbl;
    small.SetWordTable(3, std::vector<std::uint32_t>(50, 0));  // 'a' (97) lies beyond the table
    HuffMap_t s(small, 512);
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_read_text(&s.map, text, buf, sizeof buf, 0));

    // These entries are all zero and cover each byte value, so the declared entry size is the one
    // thing left to reject.
    support::LblBuilder_t wide = lbl;
    wide.SetWordTable(3, std::vector<std::uint32_t>(256, 0));
    wide.wordTable.recSize = 5;  // entries of more than 4 bytes
    HuffMap_t w(wide, 512);
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_read_text(&w.map, text, buf, sizeof buf, 0));
}

} // namespace
