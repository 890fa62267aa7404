// The search index: opening and its header, the map list, names by kind, and the record readers
// on hand-made sections whose bytes are written out here.
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/queries/MDB_MdrSearch.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using support::Bytes_t;
using support::MemImage_t;
using support::SxRawSection_t;

namespace {

struct MdrFixture_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    int Open(const Bytes_t& bytes)
    {
        image->Put("INDEX.MDR", bytes);
        return MDB_mdr_open(&mdr, "INDEX", nullptr, MemImage_t::Location(image));
    }
};

// A map list of the given ids.
SxRawSection_t MdrMapList(std::initializer_list<std::uint32_t> ids)
{
    SxRawSection_t s;
    for (std::uint32_t id : ids) support::PutLe(s.bytes, s.bytes.size(), id, 4);
    s.recSize = 4;
    return s;
}

SxRawSection_t MdrRawNames(const std::string& zeroSeparated)
{
    SxRawSection_t s;
    s.bytes.assign(zeroSeparated.begin(), zeroSeparated.end());
    return s;
}

} // namespace

TEST(MdrOpen, HeaderLengthDecidesWhichSectionsExist)
{
    const std::map<int, SxRawSection_t> sections = {{1, MdrMapList({7, 9})}, {15, MdrRawNames(std::string("x\0", 2))}};
    struct Case_t {
        std::uint16_t length;
        std::uint32_t maps;
        std::uint32_t namesLength;
    };
    for (const Case_t& c : {Case_t{28, 0, 0}, Case_t{43, 2, 0}, Case_t{231, 2, 0}, Case_t{232, 2, 2}, Case_t{568, 2, 2}}) {
        MdrFixture_t f;
        ASSERT_EQ(f.Open(support::BuildRawSearchIndex(sections, c.length)), MDB_OK) << c.length;
        EXPECT_EQ(f.mdr.sec[1].count, c.maps) << c.length;
        EXPECT_EQ(f.mdr.sec[15].length, c.namesLength) << c.length;
        EXPECT_EQ(f.mdr.map_width, 1);
        EXPECT_EQ(f.mdr.name_width, 3);
    }
}

TEST(MdrOpen, BadHeadersAndSectionsOutsideTheFileAreRefused)
{
    const Bytes_t good = support::BuildRawSearchIndex({{1, MdrMapList({7})}});
    MdrFixture_t ok;
    ASSERT_EQ(ok.Open(good), MDB_OK);
    EXPECT_EQ(ok.mdr.sort_id, 1);

    struct Case_t {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        unsigned width;
    };
    const Case_t cases[] = {
        {"magic", 2, 'X', 1},
        {"format word", 12, 2, 2},
        {"map list offset past the end", 29, 0xFFFFFF00u, 4},
        {"map list length past the end", 33, 0x10000, 4},
    };
    for (const Case_t& c : cases) {
        Bytes_t bad = good;
        support::PutLe(bad, c.at, c.value, c.width);
        MdrFixture_t f;
        EXPECT_EQ(f.Open(bad), MDB_BAD_DATA) << c.what << " (" << MDB_last_failure().what << ")";
        EXPECT_FALSE(MDB_file_is_open(f.mdr.file)) << c.what;
    }
    // A file cut inside its header.
    MdrFixture_t cut;
    EXPECT_EQ(cut.Open(Bytes_t(good.begin(), good.begin() + 100)), MDB_BAD_DATA);
    // A negative header length has no sections.
    Bytes_t negative = good;
    support::PutLe(negative, 0, 0x8000, 2);
    MdrFixture_t f;
    ASSERT_EQ(f.Open(negative), MDB_OK);
    EXPECT_EQ(f.mdr.sec[1].count, 0u);
    // No file at all.
    MdrFixture_t none;
    EXPECT_EQ(MDB_mdr_open(&none.mdr, "NONE", nullptr, MemImage_t::Location(none.image)), MDB_BAD_DATA);
}

TEST(MdrOpen, DerivedWidthsAndCounts)
{
    // A record size of 0 keeps the count 0 whatever the length.
    SxRawSection_t zero;
    zero.bytes.assign(10, 0);
    // 300 maps need 2-byte map numbers.
    SxRawSection_t maps;
    for (std::uint32_t i = 1; i <= 300; ++i) support::PutLe(maps.bytes, maps.bytes.size(), i * 3, 4);
    maps.recSize = 4;
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, maps}, {5, zero}})), MDB_OK);
    EXPECT_EQ(f.mdr.sec[5].count, 0u);
    EXPECT_EQ(f.mdr.map_width, 2);

    std::uint8_t w = 0;
    EXPECT_EQ(MDB_byte_width(0, &w), MDB_OK);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(MDB_byte_width(0xFFFFFF, &w), MDB_OK);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(MDB_byte_width(0x1000000, &w), MDB_OK);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(MDB_byte_width(0x100000000ull, &w), MDB_BAD_DATA);
    const std::pair<std::uint32_t, std::uint8_t> bits[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {256, 8}, {257, 9}};
    for (auto [n, b] : bits) EXPECT_EQ(MDB_bit_width(n), b) << n;
}

TEST(MdrOpen, MapListLookups)
{
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, MdrMapList({101, 205, 3000000000u})}})), MDB_OK);
    std::uint32_t id = 1;
    EXPECT_EQ(MDB_mdr_get_map_id(&f.mdr, 0, &id), MDB_BAD_DATA);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(MDB_mdr_get_map_id(&f.mdr, 4, &id), MDB_BAD_DATA);
    ASSERT_EQ(MDB_mdr_get_map_id(&f.mdr, 3, &id), MDB_OK);
    EXPECT_EQ(id, 3000000000u);
    const std::pair<std::uint32_t, std::int32_t> finds[] = {{101, 1}, {205, 2}, {3000000000u, 3}, {100, -1}, {206, -1},
                                                            {4000000000u, -1}};
    for (auto [key, number] : finds) {
        std::int32_t n = 0;
        EXPECT_EQ(MDB_mdr_find_map(&f.mdr, key, &n), number < 0 ? MDB_NOT_FOUND : MDB_OK) << key;
        EXPECT_EQ(n, number) << key;
    }
}

TEST(MdrNames, PlainAndCompressedNamesAndControlCharacters)
{
    // Plain: "Vaduz", then a name with a control character, then one that runs to the end.
    const std::string plain("Vaduz\0Ober\x0Bland\0Schaan", 22);
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{15, MdrRawNames(plain)}})), MDB_OK);
    char buf[32];
    const std::pair<std::uint32_t, const char*> names[] = {{0, "Vaduz"}, {2, "duz"}, {6, "Ober land"}, {16, "Schaa"}};
    for (auto [offset, text] : names) {
        ASSERT_EQ(MDB_mdr_read_name(&f.mdr, offset, buf, sizeof buf, 0), MDB_OK) << offset;
        EXPECT_STREQ(buf, text);
    }
    // The last byte read becomes the terminator; a short buffer cuts.
    ASSERT_EQ(MDB_mdr_read_name(&f.mdr, 0, buf, 4, 0), MDB_OK);
    EXPECT_STREQ(buf, "Vad");
    EXPECT_EQ(MDB_mdr_read_name(&f.mdr, 0xFFFFFFFF, buf, sizeof buf, 0), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_mdr_read_name(&f.mdr, 23, buf, sizeof buf, 0), MDB_BAD_DATA);

    // Compressed with the table of 'a' 0, 'b' 10, 'c' 110, NUL 111: "abc" and "cab".
    const std::vector<support::HuffRecord_t> records = {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}};
    const Bytes_t table = support::HuffTable(0, 3, 8, false, records, {}, {'a', 'b', 'c', 0});
    SxRawSection_t names15;
    names15.bytes = {0x5B, 0x80, 0xCB, 0x80};  // 0 10 110 111 | 110 0 10 111
    names15.format = 1;
    SxRawSection_t sec16;
    sec16.bytes = table;
    sec16.recSize = 1;
    MdrFixture_t c;
    ASSERT_EQ(c.Open(support::BuildRawSearchIndex({{15, names15}, {16, sec16}})), MDB_OK);
    ASSERT_EQ(MDB_mdr_read_name(&c.mdr, 0, buf, sizeof buf, 0), MDB_OK);
    EXPECT_STREQ(buf, "abc");
    ASSERT_EQ(MDB_mdr_read_name(&c.mdr, 2, buf, sizeof buf, 0), MDB_OK);
    EXPECT_STREQ(buf, "cab");

    // A name table that is not a Huffman table makes the open fail; so does compression
    // without a table on reading, and an unknown name format at open.
    sec16.bytes = {0xFF, 0xFF, 0xFF};
    MdrFixture_t bad;
    EXPECT_EQ(bad.Open(support::BuildRawSearchIndex({{15, names15}, {16, sec16}})), MDB_BAD_DATA);
    MdrFixture_t noTable;
    ASSERT_EQ(noTable.Open(support::BuildRawSearchIndex({{15, names15}})), MDB_OK);
    EXPECT_EQ(MDB_mdr_read_name(&noTable.mdr, 0, buf, sizeof buf, 0), MDB_BAD_DATA);
    names15.format = 2;
    MdrFixture_t unknown;
    EXPECT_EQ(unknown.Open(support::BuildRawSearchIndex({{15, names15}})), MDB_BAD_DATA);
}

TEST(MdrNames, StreetNameStartAndSeparator)
{
    // "Via\x1ERoma" (separator 30) and "Am\x1BHang" (separator 27), both with name start 4.
    const std::string plain("Via\x1ERoma\0Am\x1BHang\0", 17);
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{15, MdrRawNames(plain)}})), MDB_OK);
    struct Case_t {
        std::uint32_t offset;
        int kind;
        std::uint32_t flags;
        const char* text;
    };
    const Case_t cases[] = {
        {0, MDB_MDR_NAME_STREET, 0, "Via Roma"},
        {0, MDB_MDR_NAME_STREET_START, MDB_MDR_FMT_FROM_START, "Roma"},
        {0, MDB_MDR_NAME_STREET, MDB_MDR_FMT_BEFORE_SEP, "Via "},
        {0, MDB_MDR_NAME_STREET_START, MDB_MDR_FMT_BEFORE_SEP, "Via Roma"},
        {9, MDB_MDR_NAME_STREET, MDB_MDR_FMT_BEFORE_SEP, "Am"},
        {9, MDB_MDR_NAME_STREET_START, MDB_MDR_FMT_BEFORE_SEP, "AmHang"},
    };
    for (const Case_t& c : cases) {
        MDB_mdr_street_type street;
        street.name = c.offset;
        street.name_start = 4;
        char buf[32];
        ASSERT_EQ(MDB_mdr_get_name(&f.mdr, &street, c.kind, buf, sizeof buf, c.flags), MDB_OK) << c.text;
        EXPECT_STREQ(buf, c.text);
    }
    // A name start beyond the buffer is bad data.
    MDB_mdr_street_type street;
    street.name = 0;
    street.name_start = 40;
    char buf[32];
    EXPECT_EQ(MDB_mdr_get_name(&f.mdr, &street, MDB_MDR_NAME_STREET_START, buf, sizeof buf, MDB_MDR_FMT_FROM_START),
              MDB_BAD_DATA);
}

TEST(MdrNames, MapLabelsComeFromTheLabelSource)
{
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, MdrMapList({5})}})), MDB_OK);
    const std::uint32_t words[2] = {1, 0xC00123};
    char buf[32];
    EXPECT_EQ(MDB_mdr_get_name(&f.mdr, words, MDB_MDR_NAME_LABEL, buf, sizeof buf, 0), MDB_BAD_DATA);
    struct Seen_t {
        std::uint32_t map = 0, label = 0;
    } seen;
    MDB_mdr_set_label_source(
        &f.mdr,
        [](void* user, std::uint32_t map, std::uint32_t label, char* out, int length, std::uint32_t) {
            auto* s = static_cast<Seen_t*>(user);
            s->map = map;
            s->label = label;
            std::snprintf(out, static_cast<std::size_t>(length), "label");
            return 0;
        },
        &seen);
    ASSERT_EQ(MDB_mdr_get_name(&f.mdr, words, MDB_MDR_NAME_LABEL, buf, sizeof buf, 0), MDB_OK);
    EXPECT_STREQ(buf, "label");
    EXPECT_EQ(seen.map, 1u);
    EXPECT_EQ(seen.label, 0x000123u);  // the low 22 bits
    EXPECT_EQ(MDB_mdr_get_name(&f.mdr, words, 11, buf, sizeof buf, 0), MDB_BAD_DATA);
}

TEST(MdrRecords, CityRecordForms)
{
    // Flags 0x1 (2-byte city index), 0x4 place, 0x100 first street, 0x1000 trailer, 0x200 index
    // flag. Two maps: 1-byte map numbers; section 20 of 3 records: 1-byte first streets.
    SxRawSection_t cities;
    cities.flags = 0x1 | 0x4 | 0x100 | 0x1000 | 0x200;
    cities.recSize = 1 + 2 + 3 + 2 + 1 + 1;
    const Bytes_t rec1 = {1, 0x05, 0x80, 0x11, 0x22, 0x33, 0x03, 0x40, 2, 0xC5};  // primary, listed, language 5
    const Bytes_t rec2 = {2, 0x06, 0x00, 0x44, 0x55, 0x66, 0x00, 0x00, 1, 0x00};  // not primary: primary is record 1
    cities.bytes = rec1;
    cities.bytes.insert(cities.bytes.end(), rec2.begin(), rec2.end());
    SxRawSection_t streets;
    streets.bytes.assign(3 * 5, 0);
    streets.recSize = 5;
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, MdrMapList({1, 2})}, {5, cities}, {20, streets}})), MDB_OK);
    MDB_mdr_city_type c;
    ASSERT_EQ(MDB_mdr_get_city(&f.mdr, &c, 1), MDB_OK);
    EXPECT_EQ(c.map, 1u);
    EXPECT_EQ(c.city_index, 5u);
    EXPECT_EQ(c.index_flag, 1);
    EXPECT_EQ(c.label, 0x332211u);
    EXPECT_EQ(c.place_ref, 0x4003u);
    EXPECT_EQ(c.first_street, 2u);
    EXPECT_EQ(c.primary_rec, 1u);
    EXPECT_EQ(c.language, 5);
    EXPECT_EQ(c.primary, 1);
    EXPECT_EQ(c.listed, 1);
    ASSERT_EQ(MDB_mdr_get_city(&f.mdr, &c, 2), MDB_OK);
    EXPECT_EQ(c.primary, 0);
    EXPECT_EQ(c.primary_rec, 1u);
    EXPECT_EQ(c.first_street, 0u);
    EXPECT_EQ(c.index_flag, 0);
    EXPECT_EQ(MDB_mdr_get_city(&f.mdr, &c, 0), MDB_BAD_DATA);
    EXPECT_EQ(MDB_mdr_get_city(&f.mdr, &c, 3), MDB_BAD_DATA);

    // Without the trailer flag a record is primary and listed with language 0.
    cities.flags = 0x1;
    cities.recSize = 6;
    cities.bytes = {1, 1, 0, 9, 9, 9};
    MdrFixture_t g;
    ASSERT_EQ(g.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {5, cities}})), MDB_OK);
    ASSERT_EQ(MDB_mdr_get_city(&g.mdr, &c, 1), MDB_OK);
    EXPECT_EQ(c.primary, 1);
    EXPECT_EQ(c.listed, 1);
    EXPECT_EQ(c.language, 0);
    EXPECT_EQ(c.primary_rec, 1u);
    // Flags that ask for more fields than the record holds fail instead of reading the next one.
    cities.flags = 0x1 | 0x8 | 0x1000;
    MdrFixture_t h;
    ASSERT_EQ(h.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {5, cities}})), MDB_OK);
    EXPECT_EQ(MDB_mdr_get_city(&h.mdr, &c, 1), MDB_BAD_DATA);
}

TEST(MdrRecords, PointRecordForms)
{
    // Flags 0x100 (4-byte object reference), 3-byte labels, 0x1 place of 2 bytes.
    SxRawSection_t pois;
    pois.flags = 0x100 | 0x1;
    pois.recSize = 1 + 4 + 3 + 2;
    // Object reference: bit 31 extended, subdivision 0x0ABC, index 0x123; label with bit 23.
    pois.bytes = {1, 0x23, 0xC1, 0xAB, 0x80, 0x56, 0x34, 0x92, 0x07, 0x00};
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {11, pois}})), MDB_OK);
    MDB_mdr_poi_type p;
    ASSERT_EQ(MDB_mdr_get_poi(&f.mdr, &p, 1), MDB_OK);
    EXPECT_EQ(p.object, 0x0ABC0000u | 0x123u | 0x8000u);
    EXPECT_EQ(p.label, 0x80123456u & 0x80FFFFFFu);
    EXPECT_EQ(p.label & 0x800000u, 0u);
    EXPECT_EQ(p.place, 7u);
    EXPECT_EQ(p.name, 0xFFFFFFFFu);

    // A place field of 5 bytes (flag bits 2-3 both set) is wider than any value: bad data, in
    // the reader and in the place-reference decoding.
    pois.flags = 0x1 | (3 << 2);
    MdrFixture_t wide;
    ASSERT_EQ(wide.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {11, pois}})), MDB_OK);
    EXPECT_EQ(MDB_mdr_get_poi(&wide.mdr, &p, 1), MDB_BAD_DATA);
    std::uint32_t refs[3];
    EXPECT_EQ(MDB_mdr_decode_place_ref(&wide.mdr, 1, 0x8001, &refs[0], &refs[1], &refs[2], false), MDB_BAD_DATA);

    // 3-byte object reference: index byte, then subdivision.
    const std::uint8_t ref3[3] = {0x12, 0x34, 0x05};
    EXPECT_EQ(MDB_obj_id_from_ref3(ref3), 0x05340012u);

    // Alternative names: the 3-byte label's bit 22 marks a record of section 34.
    pois.flags = 0x800;
    pois.recSize = 1 + 3 + 3;
    pois.bytes = {1, 0, 0, 0, 0x02, 0x00, 0x40};
    SxRawSection_t alt;
    alt.recSize = 4;
    alt.bytes = {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x83};  // record 2: label 0x332211, primary, language 3
    MdrFixture_t g;
    ASSERT_EQ(g.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {11, pois}, {34, alt}})), MDB_OK);
    ASSERT_EQ(MDB_mdr_get_poi(&g.mdr, &p, 1), MDB_OK);
    EXPECT_EQ(p.label, 0x332211u);
    EXPECT_EQ(p.language, 3);
    EXPECT_EQ(p.primary, 1);
    EXPECT_EQ(p.listed, 0);
}

TEST(MdrRecords, StreetFormsAndBitLists)
{
    // Section 7: name start (0x20), 1-byte trailing value (1 << 6) with k = 2 (2 << 9).
    SxRawSection_t streets;
    streets.flags = 0x20 | (1 << 6) | (2 << 9);
    streets.recSize = 1 + 3 + 1 + 1;
    streets.bytes = {1, 0x10, 0x20, 0x30, 4, 0b1011};
    // Section 21 references with flag bits 0x8000 and 0x10000: 2-byte numbers.
    SxRawSection_t refs;
    refs.flags = 0x1000 | 0x8000 | 0x10000;
    refs.recSize = 2;
    refs.bytes = {0x07, 0x00};  // bit 0 -> flag 1, bit 1 -> flag 4, record 1
    // Section 20 bit lists: two 30-bit entries [0, v]; entry 1 starts at bit 30 (byte 3, shift 6)
    // and straddles five bytes.
    SxRawSection_t bits;
    bits.flags = 0x20000 | 0x40000;
    bits.recSize = 1;
    bits.bytes.assign(9, 0);
    const std::uint32_t v = 0x2ABCDEF1u;
    for (int i = 0; i < 8; ++i)
        bits.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((std::uint64_t(v) << 30) >> (8 * i));
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {7, streets}, {20, bits}, {21, refs}})), MDB_OK);
    MDB_mdr_street_type s;
    ASSERT_EQ(MDB_mdr_get_street(&f.mdr, &s, 1), MDB_OK);
    EXPECT_EQ(s.label, 0x302010u);
    EXPECT_EQ(s.name, 0xFFFFFFFFu);
    EXPECT_EQ(s.name_start, 4);
    EXPECT_EQ(s.trail_flag, 1);
    EXPECT_EQ(s.trail_bits, 0b01u);
    EXPECT_EQ(s.trail_value, 0b1u);
    ASSERT_EQ(MDB_mdr_get_region_street(&f.mdr, &s, 1), MDB_OK);
    EXPECT_EQ(s.ref, 1u);
    EXPECT_EQ(s.ref_flags, 1 | 4);
    // A bit-packed city list cannot be read as records.
    EXPECT_EQ(MDB_mdr_get_city_street(&f.mdr, &s, 1), MDB_BAD_DATA);
    std::uint32_t value = 1;
    ASSERT_EQ(MDB_mdr_get_street_bits(&f.mdr, &value, 0, 30, 0), MDB_OK);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(MDB_mdr_get_street_bits(&f.mdr, &value, 0, 30, 1), MDB_OK);
    EXPECT_EQ(value, v);
    // From list offset 1 the same bytes read as other entries; widths above 32 and entries past
    // the section are refused.
    ASSERT_EQ(MDB_mdr_get_street_bits(&f.mdr, &value, 3, 8, 0), MDB_OK);
    EXPECT_EQ(value, bits.bytes[3]);
    EXPECT_EQ(MDB_mdr_get_street_bits(&f.mdr, &value, 0, 33, 0), MDB_BAD_DATA);
    EXPECT_EQ(MDB_mdr_get_street_bits(&f.mdr, &value, 0, 30, 3), MDB_BAD_DATA);
    EXPECT_EQ(value, 0u);
}

TEST(MdrRecords, EntriesPlaceRecordsAndCrossLists)
{
    // Section 28: region reference (1 byte), name (0x1), first street (0x2), first city (0x4,
    // record size of section 27), trailer (0x40).
    SxRawSection_t entries;
    entries.flags = 0x1 | 0x2 | 0x4 | 0x40;
    SxRawSection_t cross27;
    cross27.recSize = 1;
    cross27.bytes = {3, 1, 2};
    SxRawSection_t refs23;
    refs23.recSize = 1 + 2 + 2 + 3;
    refs23.bytes = {1, 4, 0, 2, 0, 0x10, 0x20, 0x30};
    entries.recSize = 1 + 3 + 1 + 1 + 1;
    entries.bytes = {1, 5, 0, 0, 2, 1, 0xC0,   // primary, listed
                     1, 9, 0, 0, 1, 0, 0x02};  // not primary: primary entry 1, language 2
    SxRawSection_t names = MdrRawNames(std::string("xxxxxNorth\0", 11));
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex(
                  {{1, MdrMapList({1})}, {15, names}, {23, refs23}, {27, cross27}, {28, entries}})),
              MDB_OK);
    MDB_mdr_region_entry_type e;
    ASSERT_EQ(MDB_mdr_get_region_entry(&f.mdr, &e, 1), MDB_OK);
    EXPECT_EQ(e.ref, 1u);
    EXPECT_EQ(e.name, 5u);
    EXPECT_EQ(e.first_street, 2u);
    EXPECT_EQ(e.first_city, 1u);
    EXPECT_EQ(e.primary, 1);
    char buf[16];
    ASSERT_EQ(MDB_mdr_get_name(&f.mdr, &e, MDB_MDR_NAME_REGION_ENTRY, buf, sizeof buf, 0), MDB_OK);
    EXPECT_STREQ(buf, "North");
    ASSERT_EQ(MDB_mdr_get_region_entry(&f.mdr, &e, 2), MDB_OK);
    EXPECT_EQ(e.primary, 0);
    EXPECT_EQ(e.primary_entry, 1u);
    EXPECT_EQ(e.first_street, 0u);
    EXPECT_EQ(e.language, 2);
    MDB_mdr_place_rec_type r;
    ASSERT_EQ(MDB_mdr_get_region_ref(&f.mdr, &r, 1), MDB_OK);
    EXPECT_EQ(r.map, 1u);
    EXPECT_EQ(r.index, 4);
    EXPECT_EQ(r.parent, 2);
    EXPECT_EQ(r.text, 0x302010u);
    std::uint32_t city = 0;
    ASSERT_EQ(MDB_mdr_get_region_city(&f.mdr, 1, &city), MDB_OK);
    EXPECT_EQ(city, 3u);
    EXPECT_EQ(MDB_mdr_get_region_city(&f.mdr, 4, &city), MDB_BAD_DATA);
    EXPECT_EQ(MDB_mdr_get_country_city(&f.mdr, 1, &city), MDB_BAD_DATA);  // section 25 empty
}

TEST(MdrRecords, RegionAndCountryEntriesWithEveryField)
{
    // The two entry lists share their fields, a country entry having its first region besides,
    // so its later flags stand one bit higher. Each entry: reference 1 byte, name 3, first
    // street 1, first city (the city section's record size), [first region (section 26's record
    // size)], extra value (2 bytes by its width bits), extra word 2, trailer 1, address
    // reference 1; then the same entry cut one byte short.
    struct Case_t {
        const char* what;
        int entries, refs, cities;
        std::uint32_t flags;
        bool regionField;
    };
    const Case_t cases[] = {
        {"region", 28, 23, 27, 0x1 | 0x2 | 0x4 | (2u << 3) | 0x20 | 0x40 | 0x80, false},
        {"country", 29, 24, 25, 0x1 | 0x2 | 0x4 | 0x8 | (2u << 4) | 0x40 | 0x80 | 0x100, true},
    };
    for (const Case_t& c : cases) {
        SxRawSection_t entries;
        entries.flags = c.flags;
        entries.bytes = {1, 5, 0, 0, 2, 3};
        if (c.regionField) entries.bytes.insert(entries.bytes.end(), {0x34, 0x12});
        entries.bytes.insert(entries.bytes.end(), {0xCD, 0xAB, 0x78, 0x56, 0xC3, 1});
        entries.recSize = static_cast<std::uint16_t>(entries.bytes.size());
        SxRawSection_t cities;
        cities.recSize = 1;
        cities.bytes = {9, 9, 9};
        SxRawSection_t regions;
        regions.recSize = 2;
        regions.bytes = {9, 9};
        SxRawSection_t refs;
        refs.recSize = 8;
        refs.bytes = Bytes_t(8, 0);
        std::map<int, SxRawSection_t> sections{{1, MdrMapList({1})},
                                               {15, MdrRawNames(std::string("xxxxxNorth\0", 11))},
                                               {c.refs, refs},
                                               {c.cities, cities},
                                               {c.entries, entries}};
        if (c.regionField) sections[26] = regions;
        MdrFixture_t f;
        ASSERT_EQ(f.Open(support::BuildRawSearchIndex(sections)), MDB_OK) << c.what;
        auto get = c.regionField ? MDB_mdr_get_country_entry : MDB_mdr_get_region_entry;
        MDB_mdr_area_entry_type e;
        ASSERT_EQ(get(&f.mdr, &e, 1), MDB_OK) << c.what;
        EXPECT_EQ(e.ref, 1u) << c.what;
        EXPECT_EQ(e.name, 5u) << c.what;
        EXPECT_EQ(e.first_street, 2u) << c.what;
        EXPECT_EQ(e.first_city, 3u) << c.what;
        EXPECT_EQ(e.first_region, c.regionField ? 0x1234u : 0u) << c.what;
        EXPECT_EQ(e.extra, 0xABCDu) << c.what;
        EXPECT_EQ(e.extra_word, 0x5678) << c.what;
        EXPECT_EQ(e.language, 3) << c.what;
        EXPECT_EQ(e.primary, 1) << c.what;
        EXPECT_EQ(e.listed, 1) << c.what;
        EXPECT_EQ(e.address_ref, 1u) << c.what;

        // The record size one byte short of the fields the flags give: the address reference
        // runs past the record and the read fails by the entry's name.
        entries.recSize = static_cast<std::uint16_t>(entries.recSize - 1);
        entries.bytes.pop_back();
        sections[c.entries] = entries;
        MdrFixture_t cut;
        ASSERT_EQ(cut.Open(support::BuildRawSearchIndex(sections)), MDB_OK) << c.what;
        MDB_failure_clear();
        EXPECT_EQ(get(&cut.mdr, &e, 1), MDB_BAD_DATA) << c.what;
        ASSERT_NE(MDB_last_failure().what, nullptr) << c.what;
        EXPECT_STREQ(MDB_last_failure().what, c.regionField ? "MDR country entry" : "MDR region entry");
    }
}

TEST(MdrRecords, PointTypesOfTheIndex)
{
    // Section 4: type 0x2A at levels up to 1 with subtypes 0 and 3, type 0x2F subtype 1; section
    // 32: extended type 0x05 (listed as 0x105) subtype 2.
    SxRawSection_t s4;
    s4.recSize = 3;
    s4.bytes = {0x2A, 1, 0, 0x2A, 1, 3, 0x2F, 0, 1};
    SxRawSection_t s32;
    s32.recSize = 3;
    s32.bytes = {0x05, 2, 2};
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{4, s4}, {32, s32}})), MDB_OK);
    std::uint16_t types[8] = {};
    std::uint32_t masks[8] = {};
    std::uint16_t count = 0;
    ASSERT_EQ(MDB_mdr_list_poi_types(&f.mdr, types, 8, &count, masks, nullptr, 0), MDB_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(types[0], 0x2A);
    EXPECT_EQ(masks[0], 0x9u);
    EXPECT_EQ(types[1], 0x2F);
    EXPECT_EQ(types[2], 0x105);
    EXPECT_EQ(masks[2], 0x4u);
    // At level 1 the type shown only on level 0 drops out; without section 32 the first pass stands.
    ASSERT_EQ(MDB_mdr_list_poi_types(&f.mdr, types, 8, &count, masks, nullptr, 1), MDB_OK);
    EXPECT_EQ(count, 2);
    MdrFixture_t g;
    ASSERT_EQ(g.Open(support::BuildRawSearchIndex({{4, s4}})), MDB_OK);
    ASSERT_EQ(MDB_mdr_list_poi_types(&g.mdr, types, 8, &count, masks, nullptr, 0), MDB_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(MDB_mdr_list_poi_types(&g.mdr, types, 1, &count, masks, nullptr, 0), MDB_NO_ROOM);
}

// A city's streets as a bit-packed list into its region's street run.
TEST(MdrRecords, BitPackedCityStreetLists)
{
    const std::string names("\0Alpha\0Beta\0Delta\0Gamma\0Omega\0", 30);
    SxRawSection_t streets21;  // plain records: map, label, name
    streets21.flags = 0x1;
    streets21.recSize = 7;
    for (std::uint32_t offset : {1u, 7u, 12u, 18u, 24u}) {
        const support::Bytes_t rec = {1, 0, 0, 0, static_cast<std::uint8_t>(offset), 0, 0};
        streets21.bytes.insert(streets21.bytes.end(), rec.begin(), rec.end());
    }
    SxRawSection_t entries28;  // region reference, name, first street 1
    entries28.flags = 0x1 | 0x2;
    entries28.recSize = 5;
    entries28.bytes = {1, 1, 0, 0, 1};
    SxRawSection_t refs23;
    refs23.recSize = 8;
    refs23.bytes.assign(8, 0);
    SxRawSection_t cities;  // map, index, label (bit 23: first of its run), street bit list, place entry
    cities.flags = 0x10 | 0x400 | 0x800;
    cities.recSize = 7;
    cities.bytes = {1, 1, 0, 0, 0x80, 0, 1,   // city 1: list at byte 0
                    1, 2, 0, 0, 0x80, 2, 1};  // city 2: list at byte 2
    SxRawSection_t bits20;
    bits20.flags = 0x20000 | 0x40000;
    bits20.recSize = 1;
    // City 1: four 3-bit entries 0, 1, 2, 4 in two bytes (the fifth slot is fill); city 2: 3.
    bits20.bytes = {0x88, 0x08, 0x03};
    MdrFixture_t f;
    ASSERT_EQ(f.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {5, cities}, {15, MdrRawNames(names)}, {20, bits20},
                                                   {21, streets21}, {23, refs23}, {28, entries28}})),
              MDB_OK);
    auto streetsOf = [&](std::int32_t city, const char* text, std::uint32_t mode) {
        MDB_mdr_search_type ws;
        char name[32];
        ws.name = name;
        ws.name_length = sizeof name;
        ws.flags = mode;
        ws.place_kind = MDB_MDR_PLACE_CITY;
        ws.place = city;
        std::vector<std::string> out;
        for (int st = MDB_mdr_street_first(&f.mdr, text, &ws, 0); st == MDB_OK && out.size() < 10;
             st = MDB_mdr_street_next(&f.mdr, &ws)) {
            out.push_back(name);
            EXPECT_EQ(ws.run_count, 1u);
        }
        return out;
    };
    EXPECT_EQ(streetsOf(1, "", MDB_MDR_MODE_AT), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Omega"}));
    EXPECT_EQ(streetsOf(1, "D", MDB_MDR_MODE_PREFIX), (std::vector<std::string>{"Delta"}));
    EXPECT_EQ(streetsOf(2, "", MDB_MDR_MODE_AT), (std::vector<std::string>{"Gamma"}));
    // Without the city fields the bit lists need: bad data.
    cities.flags = 0x400 | 0x800;
    MdrFixture_t g;
    ASSERT_EQ(g.Open(support::BuildRawSearchIndex({{1, MdrMapList({1})}, {5, cities}, {15, MdrRawNames(names)}, {20, bits20},
                                                   {21, streets21}, {23, refs23}, {28, entries28}})),
              MDB_OK);
    MDB_mdr_search_type ws;
    ws.place_kind = MDB_MDR_PLACE_CITY;
    ws.place = 1;
    EXPECT_EQ(MDB_mdr_street_first(&g.mdr, "", &ws, 0), MDB_BAD_DATA);
}
