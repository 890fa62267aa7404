// Tide station records over tide tables written out byte by byte here, with the worked values.
#include "mapengine/queries/MDB_Tide.h"

#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

using support::Bytes_t;
using support::MemImage_t;

namespace {

// A map whose LBL file holds lead bytes, then the tide table, then trailing bytes.
struct TideMap_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_map_type map;
    explicit TideMap_t(const Bytes_t& table, std::size_t lead = 16, const Bytes_t& after = {})
    {
        Bytes_t file(lead, 0xEE);
        file.insert(file.end(), table.begin(), table.end());
        file.insert(file.end(), after.begin(), after.end());
        image->Put("T.LBL", file);
        if (MDB_file_open(MemImage_t::Location(image), &map.lbl.file, "T.LBL") != MDB_OK) throw std::runtime_error("open");
        map.lbl.tide_words[0] = static_cast<std::uint32_t>(lead);
        map.lbl.tide_words[1] = static_cast<std::uint32_t>(table.size());
    }
};

} // namespace

TEST(Tide, StationsAndConstituents)
{
    // Station 0: flags 0x25 (5 hours, a minutes byte 30), value 0x1234; constituents: short form
    // (amplitude 0x123, number 7, phase 2 * 256 + 0x45), long form with G = 0x6005 (phase 5 +
    // 1 * 8192, three bytes skipped) that is the last.
    // Station 12: flags 0x13 (3 hours, negative), value 1.
    const Bytes_t table = {0x25, 30, 0x34, 0x12,            // station 0
                           0x23, 0x21, 7, 0x45,             // W = 0x2123: phase high bits 2
                           0x00, 0xD1, 9, 0x05, 0x60, 1, 2, 3,  // W = 0xD100: long, last, phase high 1
                           0x13, 0x01, 0x00};
    TideMap_t t(table);
    MDB_tide_ref_info_type info;
    info.station = 0;
    ASSERT_EQ(MDB_tide_read_station(&t.map, &info), MDB_OK);
    EXPECT_EQ(info.time_offset, 5 * 60 + 30);
    EXPECT_EQ(info.header_length, 4);
    EXPECT_EQ(info.value, 0x1234);
    MDB_tide_constituent_ws_type ws;
    ASSERT_EQ(MDB_tide_const_first(&t.map, &info, &ws), MDB_OK);
    EXPECT_EQ(ws.constituent.amplitude, 0x123u << 20);
    EXPECT_EQ(ws.constituent.number, 7);
    EXPECT_EQ(ws.constituent.phase, 2 * 256 + 0x45);
    ASSERT_EQ(MDB_tide_const_next(&t.map, &ws), MDB_OK);
    EXPECT_EQ(ws.constituent.number, 9);
    EXPECT_EQ(ws.constituent.amplitude, 0x100u << 20);
    EXPECT_EQ(ws.constituent.phase, 8192 + 5);
    EXPECT_EQ(ws.position, -1);
    EXPECT_EQ(MDB_tide_const_next(&t.map, &ws), MDB_NOT_FOUND);

    info.station = 16;
    ASSERT_EQ(MDB_tide_read_station(&t.map, &info), MDB_OK);
    EXPECT_EQ(info.time_offset, -180);
    EXPECT_EQ(info.header_length, 3);
    // A station past the table, or none.
    for (std::int32_t bad : {-1, 19, 1000}) {
        info.station = bad;
        EXPECT_EQ(MDB_tide_read_station(&t.map, &info), MDB_NOT_FOUND) << bad;
    }
    // A station whose constituents run off the table's end stops there.
    info.station = 16;
    info.header_length = 3;
    EXPECT_EQ(MDB_tide_const_first(&t.map, &info, &ws), MDB_NOT_FOUND);
}

TEST(Tide, IndexWidthsAndPointInformation)
{
    const std::pair<std::uint32_t, unsigned> widths[] = {{256, 1}, {257, 2}, {65536, 2}, {65537, 3}, {0x1000000, 3}, {0x1000001, 0}};
    for (auto [length, width] : widths) EXPECT_EQ(MDB_tide_index_width(length), width) << length;

    // Points after a 200-byte table (1-byte station indexes); the point data follow the table.
    const Bytes_t points = {
        // subtype 1 at 216: reference 5, flag word 0xDE53: heights form 3 with bit 12, 11-bit time
        // differences, a minutes byte, negative, 1 hour; differences 3 and 2 in the high bits
        5, 0x53, 0xDE, 20, 0x10, 0xF0, 0x05, 0xFF,
        // subtype 1 at 224: reference 7, flag word 0x1000 (heights form 0 with bit 12), byte b, ratio byte 44
        7, 0x00, 0x10, 0x9A, 44,
        // subtype 2 at 229: reference 9
        9,
    };
    TideMap_t t(Bytes_t(200, 0), 16, points);
    MDB_ext_point_info_type point;
    point.a_start = 216;
    MDB_tide_point_info_type info;
    ASSERT_EQ(MDB_tide_read_ref_info(&t.map, &point, 0x1D, 1, &info), MDB_OK);
    EXPECT_EQ(info.reference, 5);
    EXPECT_EQ(info.time_offset, -(60 + 20));
    EXPECT_EQ(info.hw_time, 3 << 8 | 0x10);  // flag bits 0-2 above the word's low byte
    EXPECT_EQ(info.lw_time, 2 << 8 | 0xF0);  // flag bits 3-5 above its high byte
    EXPECT_EQ(info.hw_ratio, 100);  // form 3 keeps the ratios
    EXPECT_EQ(info.lw_ratio, 100);
    EXPECT_EQ(info.hw_height, 0x05 + 256 - 512);  // 9-bit signed: bit 12 makes it negative
    EXPECT_EQ(info.lw_height, 0xFF);              // bit 13 clear: 255
    point.a_start = 224;
    ASSERT_EQ(MDB_tide_read_ref_info(&t.map, &point, 0x1D, 1, &info), MDB_OK);
    EXPECT_EQ(info.reference, 7);
    EXPECT_EQ(info.hw_time, 0xA);
    EXPECT_EQ(info.lw_time, 0x9);
    EXPECT_EQ(info.hw_ratio, 44 + 256);
    EXPECT_EQ(info.lw_ratio, 44 + 256);
    // Subtype 0 only has the reference; other types and subtypes are not tide points.
    ASSERT_EQ(MDB_tide_read_ref_info(&t.map, &point, 0x1D, 0, &info), MDB_OK);
    EXPECT_EQ(info.reference, 7);
    EXPECT_EQ(MDB_tide_read_ref_info(&t.map, &point, 0x1D, 2, &info), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_tide_read_ref_info(&t.map, &point, 0x1C, 1, &info), MDB_NOT_FOUND);
    point.a_start = 229;
    std::uint32_t ref = 1;
    ASSERT_EQ(MDB_tide_ref_station(&t.map, &point, 0x1D, 2, &ref), MDB_OK);
    EXPECT_EQ(ref, 9u);
    EXPECT_EQ(MDB_tide_ref_station(&t.map, &point, 0x1D, 1, &ref), MDB_NOT_FOUND);
    EXPECT_EQ(ref, 0u);
    // Data cut by the end of the file fail instead of reading past it.
    point.a_start = 228;
    EXPECT_EQ(MDB_tide_read_ref_info(&t.map, &point, 0x1D, 1, &info), MDB_BAD_DATA);
}

TEST(Tide, FullStationAndCorrectionLists)
{
    // F = 0x6020 | 0x0400: a minutes byte, a reference, L1 and L2 lists; V one byte.
    Bytes_t table = {
        0x23, 0x64,            // F: low byte 0x23 (3 hours, minutes byte), high byte 0x64
        50,                    // V
        0x21, 0x43, 0x65,      // pair 1: 0x321, 0x654
        0x00, 0x00, 0x00,      // pair 2
        1, 2, 3, 4,            // A1..A4
        15,                    // minutes
        0x11,                  // reference (1-byte index)
        0x08,                  // L1: thousandths, 1-byte entries
        1, 2, 3, 0xFF, 0, 0, 0, 0,  // L1 list
        0x0D,                  // L2: list 0 one byte, list 1 absent... codes: 01, 11, 00, 00
    };
    // L2 lists: list 0 (code 1): 11 one-byte entries; list 1 (code 3): 11 two-byte entries.
    for (int i = 0; i < 11; ++i) table.push_back(static_cast<std::uint8_t>(i + 1));
    for (int i = 0; i < 11; ++i) {
        table.push_back(static_cast<std::uint8_t>(i == 0 ? 0xF6 : 10));  // -10, then 10 ...
        table.push_back(static_cast<std::uint8_t>(i == 0 ? 0xFF : 0));
    }
    // A packed list at the end: header 0xF9, data 0xF1 (entries 1 and -1) and more.
    const auto packedAt = static_cast<std::uint32_t>(table.size());
    table.insert(table.end(), {0xF9, 0xF1, 0x22, 0x00, 0x00, 0x00, 0x00});
    TideMap_t t(table);
    MDB_tide_station_type s;
    s.station = 0;
    ASSERT_EQ(MDB_tide_read_full_station(&t.map, &s), MDB_OK);
    EXPECT_EQ(s.flags, 0x6423);
    EXPECT_EQ(s.value, 50);
    EXPECT_EQ(s.pairs[0], 0x321u << 20);
    EXPECT_EQ(s.pairs[1], 0x654u << 20);
    EXPECT_EQ(s.a[3], 4u);
    EXPECT_EQ(s.reference, 0x11);
    EXPECT_EQ(s.time_offset, 3 * 60 + 15);
    EXPECT_EQ(s.l1, 0x08);
    EXPECT_EQ(s.l1_list, 16);
    EXPECT_EQ(s.l2, 0x0D);
    EXPECT_EQ(s.l2_lists, 25);

    std::int32_t value = 0;
    std::uint16_t scale = 0;
    // L1 with 8: scale 1000, s1 10 (F's low byte lacks 0x40): 50 * 10 + (1 + 2 + 3 - 1).
    ASSERT_EQ(MDB_tide_index_value(&t.map, &s, 3, &value, &scale), MDB_OK);
    EXPECT_EQ(value, 500 + 5);
    EXPECT_EQ(scale, 1000);
    EXPECT_EQ(MDB_tide_index_value(&t.map, &s, 8, &value, &scale), MDB_NOT_FOUND);
    // List 0 (selector 0): sum of the first 3 entries 1 + 2 + 3 = 6; 6 * 11.377778 = 68.27 -> 68,
    // plus the pair's first value.
    ASSERT_EQ(MDB_tide_list_value(&t.map, &s, 4, 0, &value, &scale), MDB_OK);
    EXPECT_EQ(static_cast<std::uint32_t>(value), (68u + 0x321u) << 20);
    EXPECT_EQ(scale, 1);
    // List 1 (selector 2, code 3: tenths): -10 + 10 = 0 over two entries; one entry: -10 / 10 *
    // 11.377778 = -11.38 -> -11.
    ASSERT_EQ(MDB_tide_list_value(&t.map, &s, 2, 2, &value, &scale), MDB_OK);
    EXPECT_EQ(value, static_cast<std::int32_t>(static_cast<std::uint32_t>(-11 + 0x654) << 20));
    // An absent list.
    EXPECT_EQ(MDB_tide_list_value(&t.map, &s, 2, 4, &value, &scale), MDB_NOT_FOUND);

    // Packed sums: 0xF9 is scale 10, base -1, 4-bit entries; 0xF1 holds 1 then -1.
    ASSERT_EQ(MDB_tide_packed_sum(&t.map, packedAt, 1, &value, &scale), MDB_OK);
    EXPECT_EQ(value, -1 + 1);
    EXPECT_EQ(scale, 10);
    ASSERT_EQ(MDB_tide_packed_sum(&t.map, packedAt, 2, &value, &scale), MDB_OK);
    EXPECT_EQ(value, -1 + 1 - 1);
    ASSERT_EQ(MDB_tide_packed_sum(&t.map, packedAt, 4, &value, &scale), MDB_OK);
    EXPECT_EQ(value, -1 + 1 - 1 + 2 + 2);
    EXPECT_EQ(MDB_tide_packed_sum(&t.map, static_cast<std::uint32_t>(table.size()), 1, &value, &scale), MDB_NOT_FOUND);
    s.station = -1;
    EXPECT_EQ(MDB_tide_read_full_station(&t.map, &s), MDB_NOT_FOUND);
}
