/*
 * Checks Huffman decoding from the raw table bytes up to its users: parsing, single symbols, whole
 * buffers, the tables cached with a map, coordinate streams and bit readers. Most tests share one
 * small alphabet, whose table is built with or without a lookup part and must decode alike both
 * ways. The table writer is itself checked against bytes written by hand, since the other tests
 * build on it. Damaged tables are made by overwriting single bytes of a good one, so those tests
 * depend on the exact byte layout.
 */
#include "mapengine/objects/MDB_Coords.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Section.h"

#include "support/SUP_MapBuilder.h"

#include <gtest/gtest.h>

#include <string>

using support::Bytes_t;
using support::HuffLookup_t;
using support::HuffRecord_t;
using support::MemImage_t;

namespace {

// Codes: 'a' 0, 'b' 10, 'c' 110, NUL 111 (runs of lengths 1, 2 and 3).
const std::vector<HuffRecord_t> kRecords = {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}};

// The records hold the first code, left-aligned to the longest length of 3 bits, then the code
// length and the index of the first symbol. Code 10 is therefore stored as 4 (binary 100). The
// record {6, 3, 2} serves two codes: 110 is symbol 2, and 111 is symbol 2 + (7 - 6) = 3, the NUL.
Bytes_t HuffmanLetterTable(std::uint8_t k)
{
    std::vector<HuffLookup_t> lookup;
    // Indexed by the next two bits. 00 and 01 both start with the code of 'a', and 10 is 'b' in
    // full. 11 cannot be settled by two bits, so its entry names the lowest and highest record to
    // search, here 2 for both.
    if (k == 2) lookup = {{true, 1, 'a'}, {true, 1, 'a'}, {true, 2, 'b'}, {false, 2, 2}};
    return support::HuffTable(k, 3, 8, false, kRecords, lookup, {'a', 'b', 'c', 0});
}

// The size of capacity must stay within the 32 bytes of the buffer. Passing null for the last
// three arguments makes this a single call without state carried over.
std::string Decode(const Bytes_t& table, const Bytes_t& input, int capacity)
{
    std::uint8_t out[32] = {};
    const int n = MDB_huff_decode(out, capacity, table.data(), static_cast<std::uint32_t>(table.size()), input.data(),
                                  static_cast<std::uint32_t>(input.size()), nullptr, nullptr, nullptr);
    // Built with an explicit length because NUL is an ordinary symbol here and would otherwise cut
    // the string short.
    return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

} // namespace

TEST(Huffman, HandWrittenTableMatchesTheWriter)
{
    // Length field 18 << 1 | 1; k 0, e 3, f 3, w 8; index width field of 1 byte; records;
    // symbols.
    const Bytes_t hand = {0x25, 0x00, 3, 3, 8, 0x01, 0, 1, 0, 4, 2, 1, 6, 3, 2, 'a', 'b', 'c', 0};
    EXPECT_EQ(HuffmanLetterTable(0), hand);
}

TEST(Huffman, SymbolsWithAndWithoutTheLookupTable)
{
    for (std::uint8_t k : {0, 2}) {
        SCOPED_TRACE(k);
        const Bytes_t bytes = HuffmanLetterTable(k);
        MDB_huff_table_type t;
        ASSERT_EQ(MDB_huff_parse_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &t), MDB_OK);
        struct Case_t {
            // The window holds the next 32 bits of the stream with the first bit on top. The
            // values probe the edges of the code ranges: 'a' ends at 0x7FFFFFFF and 'b' runs from
            // 0x80000000 to 0xBFFFFFFF.
            std::uint32_t window, symbol, length;
        } cases[] = {{0x00000000, 'a', 1}, {0x7FFFFFFF, 'a', 1}, {0x80000000, 'b', 2},
                     {0xBFFFFFFF, 'b', 2}, {0xC0000000, 'c', 3}, {0xE0000000, 0, 3}};
        for (const Case_t& c : cases) {
            // 99 is neither a symbol nor a code length of this table, so an output left unwritten
            // is noticed.
            std::uint32_t symbol = 99, length = 99;
            ASSERT_EQ(MDB_huff_decode_symbol(&t, c.window, &symbol, &length), MDB_OK);
            EXPECT_EQ(symbol, c.symbol);
            EXPECT_EQ(length, c.length);
        }
        // "abc" NUL: 0 10 110 111, then zero padding.
        EXPECT_EQ(Decode(bytes, {0x5B, 0x80}, -10), std::string("abc\0", 4));
        // A positive capacity goes on past the NUL and reads the zero padding as 'a' until ten
        // bytes are filled; the negative one above stops after the NUL.
        EXPECT_EQ(Decode(bytes, {0x5B, 0x80}, 10), std::string("abc\0aaaaaa", 10));
        EXPECT_EQ(Decode(bytes, {0x5B, 0x80}, 2), "ab");
    }
}

TEST(Huffman, PackedSymbolsAndCarryAcrossCalls)
{
    // Six-bit symbols 0x3F (code 0) and 0x01 (code 1): four symbols fill three bytes.
    const Bytes_t packed = support::HuffTable(0, 1, 6, true, {{0, 1, 0}}, {}, {0x3F, 0x01});
    std::uint8_t out[8] = {};
    const Bytes_t input = {0x50};
    // The result counts bytes, not symbols. 0x50 starts 0101, giving 3F 01 3F 01; packed from the
    // low bits up this is 0x07F07F, stored as 7F F0 07.
    ASSERT_EQ(MDB_huff_decode(out, 3, packed.data(), static_cast<std::uint32_t>(packed.size()), input.data(), 1,
                              nullptr, nullptr, nullptr),
              3);
    EXPECT_EQ(out[0], 0x7F);
    EXPECT_EQ(out[1], 0xF0);
    EXPECT_EQ(out[2], 0x07);

    // One stream in two pieces gives what it gives in one.
    const Bytes_t letters = HuffmanLetterTable(2);
    const Bytes_t whole = {0x5B, 0xAD, 0xC0};  // abc NUL abc NUL, then padding
    std::uint8_t a[16] = {}, b[16] = {};
    std::uint32_t carry = 0, count = 0, used = 0;
    // The first byte, 01011011, holds a, b and c in six bits and ends with 11, the start of the
    // NUL's code. Carry and count must take these two bits to the next call, or the NUL is lost.
    int n = MDB_huff_decode(a, 16, letters.data(), static_cast<std::uint32_t>(letters.size()), whole.data(), 1, &carry,
                            &count, &used);
    // Continues behind the bytes already written and with the room that is left.
    n += MDB_huff_decode(a + n, 16 - n, letters.data(), static_cast<std::uint32_t>(letters.size()), whole.data() + 1, 2,
                         &carry, &count, &used);
    // The second run starts a new stream, so no bits of the first may remain.
    carry = count = 0;
    const int m = MDB_huff_decode(b, 16, letters.data(), static_cast<std::uint32_t>(letters.size()), whole.data(), 3,
                                  &carry, &count, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a), static_cast<std::size_t>(n)),
              std::string(reinterpret_cast<char*>(b), static_cast<std::size_t>(m)));
    // Only eight bytes are compared, because the six padding bits can decode to further 'a'
    // symbols.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 8), std::string("abc\0abc\0", 8));
}

TEST(Huffman, MalformedTablesAreRefused)
{
    const Bytes_t good = HuffmanLetterTable(2);
    struct Case_t {
        const char* label;
        // Offsets into the table: 0 is the length field, 1 to 4 are k, e, f and w, 5 is the index
        // width field, and the three-byte records start at 6. Offset 7 is therefore the first
        // record's code length.
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"code longer than 32 bits", 2, 40},
        {"no code records", 3, 0},
        {"records past the table", 3, 200},
        {"lookup beyond the table", 1, 0x0F},
        {"record of code length 0", 7, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each case, so that only one byte is wrong at a time.
        Bytes_t bad = good;
        bad[c.at] = c.value;
        MDB_huff_table_type t;
        EXPECT_EQ(MDB_huff_parse_bytes(bad.data(), static_cast<std::uint32_t>(bad.size()), &t), MDB_BAD_DATA);
        EXPECT_EQ(Decode(bad, {0x5B}, 8), "");
    }
    // A lookup entry naming a record the table does not have, and a symbol index past the end.
    Bytes_t bad = good;
    // The records fill bytes 6 to 14 and the four two-byte lookup entries bytes 15 to 22. Parsing
    // accepts this damage; it shows only when a window starting with 11 uses the entry.
    bad[22] = 9;  // lookup entry 3's highest record
    MDB_huff_table_type t;
    ASSERT_EQ(MDB_huff_parse_bytes(bad.data(), static_cast<std::uint32_t>(bad.size()), &t), MDB_OK);
    std::uint32_t symbol, length;
    EXPECT_EQ(MDB_huff_decode_symbol(&t, 0xE0000000, &symbol, &length), MDB_BAD_DATA);
    // With two symbols stored, code 111 still leads to index 3, which must be refused at decoding.
    const Bytes_t shortSymbols = support::HuffTable(0, 3, 8, false, kRecords, {}, {'a', 'b'});
    ASSERT_EQ(MDB_huff_parse_bytes(shortSymbols.data(), static_cast<std::uint32_t>(shortSymbols.size()), &t), MDB_OK);
    EXPECT_EQ(MDB_huff_decode_symbol(&t, 0xE0000000, &symbol, &length), MDB_BAD_DATA);
}

TEST(Huffman, TablesOfTheMapAreCachedUpToNumberThree)
{
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    d.subdivs.resize(1);
    // Even numbers get k 0 and odd ones k 2, so tables 2 and 4 share one layout and the same patch
    // offset works for both.
    for (int i = 0; i < 5; ++i) d.tables.push_back(HuffmanLetterTable(static_cast<std::uint8_t>(i % 2 ? 2 : 0)));
    auto image = std::make_shared<MemImage_t>();
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    ASSERT_EQ(MDB_open_map(&map, "12345678", nullptr, MemImage_t::Location(image)), MDB_OK);
    std::uint32_t pos2 = 0, len = 0, pos4 = 0;
    ASSERT_EQ(MDB_huff_locate_table(&map, 2, &pos2, &len), MDB_OK);
    // The length includes the length field itself: 19 bytes, where the field says 18.
    EXPECT_EQ(len, HuffmanLetterTable(0).size());
    ASSERT_EQ(MDB_huff_locate_table(&map, 4, &pos4, &len), MDB_OK);
    // Five tables are numbered 0 to 4. The failed call must leave pos4 alone, as the patch further
    // down still uses it.
    EXPECT_EQ(MDB_huff_locate_table(&map, 5, &pos4, &len), MDB_NOT_FOUND);
    std::vector<std::uint8_t> bytes;
    bool cached = false;
    ASSERT_EQ(MDB_huff_get_table(&map, 2, &cached, &bytes), MDB_OK);
    EXPECT_TRUE(cached);
    ASSERT_EQ(MDB_huff_get_table(&map, 4, &cached, &bytes), MDB_OK);
    EXPECT_FALSE(cached);
    // Patch the file: table 2 comes from the cache, table 4 from the file again.
    Bytes_t& rgn = *image->Find("12345678.RGN");
    // Skips the length field, k to w, the index width field and nine record bytes, which lands on
    // the first symbol, 'a'. Table 2 must have been fetched before this point for the cache to
    // hold the old byte.
    rgn[pos2 + 1 + 4 + 1 + 9] = 'x';
    rgn[pos4 + 1 + 4 + 1 + 9] = 'x';
    ASSERT_EQ(MDB_huff_get_table(&map, 2, &cached, &bytes), MDB_OK);
    EXPECT_EQ(bytes[1 + 4 + 1 + 9], 'a');
    ASSERT_EQ(MDB_huff_get_table(&map, 4, &cached, &bytes), MDB_OK);
    EXPECT_EQ(bytes[1 + 4 + 1 + 9], 'x');
    MDB_huff_table_type parsed;
    EXPECT_EQ(MDB_huff_parse_table(&map, 3, &parsed), MDB_OK);
    EXPECT_EQ(parsed.k, 2);
    MDB_close_map(&map);
    // Closing the map also empties its table cache.
    EXPECT_TRUE(map.rgn.huff_cache[2].empty());
}

TEST(TableStreams, ZeroPairsRepeatThenEndTheShape)
{
    // Symbols 0..3 with the letter codes: 0 "0", 1 "10", 2 "110", 3 "111".
    const Bytes_t numbers = support::HuffTable(0, 3, 8, false, kRecords, {}, {0, 1, 2, 3});
    MDB_huff_table_type table;
    ASSERT_EQ(MDB_huff_parse_bytes(numbers.data(), static_cast<std::uint32_t>(numbers.size()), &table), MDB_OK);
    struct Case_t {
        const char* label;
        // 0x82 0xD0 is 1000 0010 1101 0000. After four leading bits come 0 0 for the first pair,
        // 10 for longitude 1, 110 and a sign bit for latitude -2, and 0 0 for the end.
        Bytes_t stream;
        bool area;
        // Latitude comes first here, although the stream carries longitude first.
        std::vector<std::pair<int, int>> points;  // (lat, lon) in level units from the first
    } cases[] = {
        // Longitude fixed positive, latitude signed, no extra bits; (0,0) repeats the first
        // point, (+1, -2) moves, (0,0) ends the line.
        {"line", {0x82, 0xD0}, false, {{0, 0}, {0, 0}, {-2, 1}}},
        {"area", {0x82, 0xD0}, true, {{0, 0}, {0, 0}, {-2, 1}}},
        {"line of zero pairs", {0x80, 0x00}, false, {{0, 0}, {0, 0}}},
        {"area of zero pairs", {0x80, 0x00}, true, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        auto image = std::make_shared<MemImage_t>();
        image->Put("S", c.stream);
        MDB_map_type map;
        ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &map.rgn.file, "S"), 0);
        MDB_table_stream_type s;
        s.table = &table;
        s.length = static_cast<std::uint32_t>(c.stream.size());
        s.level_bits = 24;
        s.detail = 2;
        s.area = c.area;
        std::vector<MDB_position_type> points;
        MDB_box_type box;
        const MDB_position_type first{0x1000, 0x2000};
        ASSERT_EQ(MDB_coord_table_stream(&map, &s, first, &points, &box), MDB_OK);
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // At 24 level bits one unit is 2^(32 - 24) = 256 position units.
            EXPECT_EQ(points[i].lat, first.lat + c.points[i].first * 256);
            EXPECT_EQ(points[i].lon, first.lon + c.points[i].second * 256);
        }
    }
    auto image = std::make_shared<MemImage_t>();
    image->Put("S", {0x80});
    MDB_map_type map;
    ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &map.rgn.file, "S"), 0);
    MDB_table_stream_type s;
    s.table = &table;
    // The file does hold a byte, but the stream's own length is the limit.
    s.length = 0;
    s.level_bits = 24;
    std::vector<MDB_position_type> points;
    MDB_box_type box;
    EXPECT_EQ(MDB_coord_table_stream(&map, &s, {0, 0}, &points, &box), MDB_BAD_DATA);  // no sign bits
}

TEST(Huffman, SymbolsThroughBitReadersInBothDirections)
{
    const Bytes_t bytes = HuffmanLetterTable(2);
    MDB_huff_table_type t;
    ASSERT_EQ(MDB_huff_parse_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &t), MDB_OK);
    // "abc" NUL twice, most significant bit first: 5B AD C0. Backward, the same codes read
    // from the last byte down: the bytes reversed.
    auto image = std::make_shared<MemImage_t>(2);
    image->Put("F", {0x5B, 0xAD, 0xC0});
    image->Put("B", {0xC0, 0xAD, 0x5B});
    MDB_file_ptr f, b;
    ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &f, "F"), 0);
    ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &b, "B"), 0);
    MDB_bits_type forward, backward;
    ASSERT_EQ(MDB_bits_open_at(&forward, f, 0, MDB_bit_order::msb_first, "test stream"), MDB_OK);
    // Opened at offset 2, the last byte, since this reader moves toward the start of the file.
    ASSERT_EQ(MDB_bits_open_at(&backward, b, 2, MDB_bit_order::backward, "test stream"), MDB_OK);
    const std::string expect("abc\0abc\0", 8);
    std::string gotForward, gotBackward;
    // Both readers advance in turn through the same table, so neither may leave state in it that
    // disturbs the other.
    for (std::size_t i = 0; i < expect.size(); ++i) {
        std::uint32_t s1 = 0, s2 = 0;
        ASSERT_EQ(MDB_huff_read_symbol_msb(&t, &forward, &s1), MDB_OK);
        ASSERT_EQ(MDB_huff_read_symbol_back(&t, &backward, &s2), MDB_OK);
        gotForward += static_cast<char>(s1);
        gotBackward += static_cast<char>(s2);
    }
    EXPECT_EQ(gotForward, expect);
    EXPECT_EQ(gotBackward, expect);
}
