// The postal-code suffix table of a map's LBL subfile: groups written bit by bit as the format
// lays them out (a bit, the entry count as a Huffman symbol, the postal code's number, the
// entries' 6-bit suffix characters), read back as texts, directly and as the name of a search
// index's address-data record.

#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/queries/MDB_PostalSuffix.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Status.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Most-significant-first bits; Align fills to the next byte.
struct PostalSuffixWriter_t {
    std::string bytes;
    unsigned used = 8;
    void Put(std::uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
            ++used;
        }
    }
    void Align() { used = 8; }
};

// 6-bit codes of the first character set: A to Z are 1 to 26, the digits 32 to 41, 0 a blank.
std::uint32_t PostalSuffixCode(char c) { return c == ' ' ? 0 : c >= 'A' && c <= 'Z' ? c - 'A' + 1u : c - '0' + 32u; }

// A map with the postal codes 9490, 9494 and 9485 and a suffix table of two characters per
// entry coded by Huffman table 0 (4-bit codes, the symbols 0 to 15): group A (byte 0) of
// 9494 with the entries "A ", "B1", "ZZ"; group B after it of 9485 with "X9".
struct PostalSuffixMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_map_type map;
    int opened = 1;
    std::uint32_t groupB = 0, tableLength = 0;

    PostalSuffixMap_t()
    {
        support::LblBuilder_t lbl;
        for (const char* code : {"9490", "9494", "9485"}) lbl.AddPostalCode(lbl.AddLabel(code));
        std::string bytes = lbl.Build();
        PostalSuffixWriter_t w;
        const auto group = [&w](unsigned postal, std::initializer_list<const char*> entries) {
            w.Put(0, 1);
            w.Put(static_cast<std::uint32_t>(entries.size() - 1), 4);  // the symbol's 4-bit code
            w.Put(postal - 1, 2);                                       // 3 postal codes: 2 bits
            for (const char* e : entries)
                for (int k = 0; k < 2; ++k) w.Put(PostalSuffixCode(e[k]), 6);
            w.Align();
        };
        group(2, {"A ", "B1", "ZZ"});
        groupB = static_cast<std::uint32_t>(w.bytes.size());
        group(3, {"X9"});
        tableLength = static_cast<std::uint32_t>(w.bytes.size());
        const auto at = static_cast<std::uint32_t>(bytes.size());
        bytes += w.bytes;
        support::Bytes_t lblBytes(bytes.begin(), bytes.end());
        support::PutLe(lblBytes, 0x14E, at, 4);
        support::PutLe(lblBytes, 0x152, tableLength, 4);
        support::PutLe(lblBytes, 0x156, 2 << 3, 4);  // table 0, two characters, characters present

        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = 0x080000;
        s.lon = 0x040000;
        s.halfWidth = 0x100;
        s.halfHeight = 0x100;
        d.subdivs.push_back(s);
        std::vector<std::uint32_t> symbols;
        for (std::uint32_t i = 0; i < 16; ++i) symbols.push_back(i);
        d.tables = {support::HuffTable(0, 4, 8, false, {{0, 4, 0}}, {}, symbols)};
        d.raw["LBL"] = lblBytes;
        support::BuildMap(d).InstallInto(*image);
        opened = MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~PostalSuffixMap_t() { MDB_close_map(&map); }
};

} // namespace

TEST(PostalSuffix, TextsOfTheEntries)
{
    PostalSuffixMap_t m;
    ASSERT_EQ(MDB_OK, m.opened);
    struct Case_t {
        bool second;  // group B
        std::uint16_t entry;
        std::uint16_t length;
        int status;
        const char* text;
    } const cases[] = {
        {false, 0, 32, MDB_OK, "9494A "}, {false, 1, 32, MDB_OK, "9494B1"}, {false, 2, 32, MDB_OK, "9494ZZ"},
        {true, 0, 32, MDB_OK, "9485X9"},
        {false, 1, 6, MDB_OK, "9494B"},   // cut to the buffer
        {false, 1, 3, MDB_OK, "94"},
        {false, 3, 32, MDB_BAD_DATA, ""},  // no fourth entry in the group
        {true, 1, 32, MDB_BAD_DATA, ""},
    };
    for (const Case_t& c : cases) {
        char text[32];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(c.status, MDB_lbl_postal_suffix_text(&m.map, c.second ? m.groupB : 0, c.entry, text, c.length, 0))
            << c.entry;
        EXPECT_STREQ(c.text, text) << c.entry;
    }
}

TEST(PostalSuffix, FlagsAndBadTables)
{
    PostalSuffixMap_t m;
    ASSERT_EQ(MDB_OK, m.opened);
    char text[32];
    // A group beyond the table's end.
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_postal_suffix_text(&m.map, m.tableLength, 0, text, sizeof text, 0));
    EXPECT_STREQ("", text);
    // Entries without suffix characters (bit 6): the postal code's label alone.
    m.map.lbl.postal_suffix[2] = 0x40 | 2 << 3;
    EXPECT_EQ(MDB_OK, MDB_lbl_postal_suffix_text(&m.map, 0, 2, text, sizeof text, 0));
    EXPECT_STREQ("9494", text);
    // No suffix characters per entry: the label alone again.
    m.map.lbl.postal_suffix[2] = 0;
    EXPECT_EQ(MDB_OK, MDB_lbl_postal_suffix_text(&m.map, 0, 0, text, sizeof text, 0));
    EXPECT_STREQ("9494", text);
    // A table that ends inside group B's characters: the group is cut short, not read on with
    // zero bits (which would give "9485X8").
    m.map.lbl.postal_suffix[2] = 2 << 3;
    m.map.lbl.postal_suffix[1] = m.tableLength - 1;
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_postal_suffix_text(&m.map, m.groupB, 0, text, sizeof text, 0));
    EXPECT_STREQ("LBL postal-code suffixes", MDB_last_failure().what);
    m.map.lbl.postal_suffix[1] = m.tableLength;
    // A Huffman table the map does not have, a map without the table, one without postal codes.
    m.map.lbl.postal_suffix[2] = 5 | 2 << 3;
    EXPECT_NE(MDB_OK, MDB_lbl_postal_suffix_text(&m.map, 0, 0, text, sizeof text, 0));
    m.map.lbl.postal_suffix[2] = 2 << 3;
    m.map.lbl.section[MDB_LBL_POSTAL_CODES].count = 0;
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_postal_suffix_text(&m.map, 0, 0, text, sizeof text, 0));
    m.map.lbl.postal_suffix[1] = 0;
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_postal_suffix_text(&m.map, 0, 0, text, sizeof text, 0));
}

// The name of an address-data record of the search index when the index keeps no names for
// them: the record's map is opened for the text and closed again, also when the text fails.
TEST(PostalSuffix, AddressDataNamesFromTheirMap)
{
    PostalSuffixMap_t m;
    ASSERT_EQ(MDB_OK, m.opened);
    struct Maps_t {
        MDB_map_type* map;
        int opens = 0, closes = 0;
        std::uint32_t asked = 0;
    } maps{&m.map};
    MDB_mdr_type mdr;
    MDB_mdr_init(&mdr);
    MDB_mdr_set_map_source(
        &mdr,
        [](void* user, std::uint32_t number, MDB_map_type** map) {
            auto* s = static_cast<Maps_t*>(user);
            ++s->opens;
            s->asked = number;
            if (number != 2) return static_cast<int>(MDB_NOT_FOUND);
            *map = s->map;
            return static_cast<int>(MDB_OK);
        },
        [](void* user, MDB_map_type*) { ++static_cast<Maps_t*>(user)->closes; }, &maps);
    char text[32];
    const std::uint32_t record[4] = {2, m.groupB, 0x70000, 0};  // entry 0 (the high half is not the entry)
    EXPECT_EQ(MDB_OK, MDB_mdr_get_name(&mdr, record, MDB_MDR_NAME_ADDRESS, text, sizeof text, 0));
    EXPECT_STREQ("9485X9", text);
    EXPECT_EQ(2u, maps.asked);
    const std::uint32_t missing[4] = {2, 0, 5, 0};  // no sixth entry
    EXPECT_EQ(MDB_BAD_DATA, MDB_mdr_get_name(&mdr, missing, MDB_MDR_NAME_ADDRESS, text, sizeof text, 0));
    EXPECT_EQ(2, maps.opens);
    EXPECT_EQ(2, maps.closes);
    const std::uint32_t elsewhere[4] = {7, 0, 0, 0};  // a map that does not open
    EXPECT_EQ(MDB_NOT_FOUND, MDB_mdr_get_name(&mdr, elsewhere, MDB_MDR_NAME_ADDRESS, text, sizeof text, 0));
    EXPECT_EQ(2, maps.closes);
}
