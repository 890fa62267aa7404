// Information blocks of extended objects: the kind table and the readers of each kind.

#include "mapengine/objects/MDB_ObjInfo.h"

#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct Rgn_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(5);
    MDB_map_type map;

    explicit Rgn_t(const std::string& bytes)
    {
        // Four bytes of padding so that no block starts at position 0.
        const std::string file = std::string(4, '\0') + bytes;
        image->Put("INFO.RGN", support::Bytes_t(file.begin(), file.end()));
        map.location = support::MemImage_t::Location(image);
        EXPECT_EQ(MDB_OK, MDB_file_open(map.location, &map.rgn.file, "INFO.RGN"));
    }

    // Reads the block at the start; *next receives the position after it.
    MDB_obj_info_type Read(int cls, std::uint16_t type, std::uint8_t subtype, std::uint32_t* next = nullptr,
                           int expected = MDB_OK)
    {
        MDB_obj_info_type info;
        std::uint32_t pos = 4;
        EXPECT_EQ(expected, MDB_info_read(&map, cls, type, subtype, &pos, &info));
        if (next) *next = pos - 4;
        return info;
    }
};

TEST(ObjInfo, KindTable)
{
    struct Row_t { int cls; std::uint16_t type; std::uint8_t subtype; int kind; };
    const Row_t rows[] = {
        {12, 0x41, 5, 3},  {12, 0x41, 8, 6},  {12, 0x41, 9, 11}, {12, 0x41, 0, 1}, {2, 0x81, 5, 3},
        {2, 0x81, 4, 11},  {18, 0x103, 1, 2}, {18, 0x103, 0, 3}, {18, 0x103, 12, 2}, {18, 0x109, 3, 10},
        {18, 0x109, 2, 12}, {18, 0x10E, 0, 14}, {2, 0x86, 10, 5}, {18, 0x101, 31, 7}, {2, 0x41, 5, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.kind, MDB_info_kind(r.cls, r.type, r.subtype)) << r.cls << "/" << r.type << "/" << int(r.subtype);
}

TEST(ObjInfo, ValuesAndRanges)
{
    std::uint32_t next = 0;
    // 0xA3: two data bytes with 3 placed above them, an 18-bit value that is negative.
    auto v = Rgn_t("\xA3\x34\x12").Read(12, 0x43, 1, &next);
    EXPECT_EQ(2, v.kind);
    EXPECT_EQ(0x31234 - 0x40000, v.value);
    EXPECT_EQ(0, v.unit);
    EXPECT_EQ(3u, next);
    v = Rgn_t("\x5A").Read(12, 0x43, 1, &next);
    EXPECT_EQ(0x1A, v.value);
    EXPECT_EQ(2, v.unit);
    EXPECT_EQ(1u, next);
    v = Rgn_t("\x8D\x10").Read(12, 0x43, 1);
    EXPECT_EQ(0x510, v.value);
    EXPECT_EQ(1, v.unit);
    v = Rgn_t("\xAC\x12\x34").Read(12, 0x43, 1);  // bit 2: a range of two 8-bit halves
    EXPECT_EQ(13, v.kind);
    EXPECT_EQ(0x12, v.value);
    EXPECT_EQ(0x34, v.value2);
    EXPECT_EQ(1, v.unit);
    // Variable length 6 (0x0D), n = 3 bytes per value.
    v = Rgn_t(std::string("\xE1\x0D\x01\x02\x03\x04\x05\x06", 8)).Read(12, 0x43, 1, &next);
    EXPECT_EQ(13, v.kind);
    EXPECT_EQ(0x030201, v.value);
    EXPECT_EQ(0x060504, v.value2);
    EXPECT_EQ(8u, next);
}

TEST(ObjInfo, CodesNumbersAndLabels)
{
    std::uint32_t next = 0;
    auto c = Rgn_t(std::string("\x9A\x00", 2)).Read(18, 0x102, 0, &next);
    EXPECT_EQ(1, c.kind) << "kind 8 with one data byte decodes nothing";
    EXPECT_EQ(2u, next) << "and is stepped over";
    c = Rgn_t("\x35").Read(12, 0x44, 0);
    EXPECT_EQ(4, c.kind);
    EXPECT_EQ(5, c.code1);
    EXPECT_EQ(3, c.code2);
    c = Rgn_t("\x87\x1D").Read(12, 0x44, 0);
    EXPECT_EQ(7, c.code1);
    EXPECT_EQ(5, c.code2);
    EXPECT_EQ(3, c.code3);
    c = Rgn_t(std::string("\xA1\x00\x00", 3)).Read(12, 0x44, 0);
    EXPECT_EQ(1, c.kind) << "kind 4 takes at most one data byte";
    c = Rgn_t("\x9F\x0A").Read(18, 0x104, 0);  // kind 9, code1 7 taken from the data
    EXPECT_EQ(9, c.kind);
    EXPECT_EQ(2, c.code1);
    EXPECT_EQ(5, c.code2);
    EXPECT_EQ(3, c.code3);
    EXPECT_EQ(0, c.byte_count);
    c = Rgn_t("\xA3\x01\x02").Read(18, 0x109, 3);  // kind 10: (H & 0x1F) + (bytes << 5)
    EXPECT_EQ(3u + (0x0201u << 5), c.number);
    c = Rgn_t("\xA3\x01\x02").Read(18, 0x108, 0);  // kind 12: bytes | (H & 0x1F) << 16
    EXPECT_EQ(0x030201u, c.number);
    c = Rgn_t("\xA3\x01\x02").Read(2, 0x81, 4);  // kind 11 takes at most one byte
    EXPECT_EQ(1, c.kind);
    c = Rgn_t("\xC0\x10\x20\xC0").Read(18, 0x10B, 0);
    EXPECT_EQ(14, c.kind);
    EXPECT_EQ(0x002010u, c.number);
    c = Rgn_t("\xC1\x10\x20\x30").Read(18, 0x10B, 0);
    EXPECT_EQ(0x80000005u, c.number) << "the text lies in RGN at the data";
}

TEST(ObjInfo, LineInformationKind6)
{
    // Head 0xA6: L = 2 from the head byte, e = 1, style 2; byte 0 bit 4: a span of one byte.
    auto i = Rgn_t("\xA6\x10\x08").Read(12, 0x41, 8);
    EXPECT_EQ(6, i.kind);
    EXPECT_EQ(0x110, i.code);
    EXPECT_EQ(2, i.style);
    EXPECT_EQ(1, i.has_span);
    EXPECT_EQ(4, i.span);
    EXPECT_EQ(8, i.code3);
    Rgn_t("\xA6\x02\x08").Read(12, 0x41, 8, nullptr, MDB_BAD_DATA);  // extra needs L = 3
    // Variable length 7: code, flag byte 7 (span of two bytes, extra, codes).
    i = Rgn_t(std::string("\xE0\x0F\x22\x07\x03\x01\x34\x12\x5B", 9)).Read(12, 0x41, 8);
    EXPECT_EQ(0x22, i.code);
    EXPECT_EQ(1 + 256, i.span);
    EXPECT_EQ(0x1234, i.extra);
    EXPECT_EQ(0xB, i.code3);
    EXPECT_EQ(5, i.code4);
    Rgn_t(std::string("\xE0\x07\x22\x02\x34", 5)).Read(12, 0x41, 8, nullptr, MDB_BAD_DATA);  // extra cut short
}

TEST(ObjInfo, LightWithSectorsAndFlashes)
{
    // W = 0x8901: code1 1, flashes (bit 8), sectors (bit 11), extra byte (bit 15). G = 0x10.
    // Sectors: 0x1384 (colour 1, range byte), 0x8E10 (last). V = 0x82: two flashes per stream,
    // stream values 0x41 (two values) and 0x3F 0x10, 0x05. X = 1.
    const std::string data = std::string("\x01\x89\x10", 3) + "\x84\x13\x07" "\x10\x8E" + "\x82" +
                             "\x41" "\x3F\x10\x05" + "\x01";
    const std::string block = std::string("\xE1", 1) + std::string(1, char((data.size() << 1) | 1)) + data;
    std::uint32_t next = 0;
    Rgn_t rgn(block);
    const auto l = rgn.Read(18, 0x101, 0, &next);
    EXPECT_EQ(7, l.kind);
    EXPECT_EQ(1, l.flag);
    EXPECT_EQ(1, l.code1);
    EXPECT_EQ(1, l.code2);
    EXPECT_EQ(4 + 2 + 3, l.sectors);
    EXPECT_EQ(2, l.code7);
    EXPECT_EQ(4 + 2 + 9, l.flashes);
    EXPECT_EQ(4 + 2 + 14, l.extra_pos);
    EXPECT_EQ(block.size(), next);
    EXPECT_EQ(-1, l.ref1);
}

TEST(ObjInfo, BlocksBeyondTheFileAreBadData)
{
    MDB_obj_info_type info;
    Rgn_t rgn(std::string("\xE0\xF8\xFF\xFF\x7F", 5));  // a length far past the file
    std::uint32_t pos = 4;
    EXPECT_EQ(MDB_BAD_DATA, MDB_info_read(&rgn.map, 12, 0x43, 1, &pos, &info));
    // An unterminated sector list stops at the block's end.
    Rgn_t open(std::string("\xC1\x00\x08\x00", 4) + std::string(8, '\x10'));
    const auto l = open.Read(18, 0x101, 0, nullptr, MDB_BAD_DATA);
    EXPECT_EQ(7, l.kind);
}

} // namespace
