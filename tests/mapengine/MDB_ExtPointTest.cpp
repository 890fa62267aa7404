// Extended point information: point-properties records of LBL, address records of RGN, number
// fields, units, coded phone numbers and extra positions.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/queries/MDB_AddrPoint.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using support::Bytes_t;

using support::Le;

// A number-or-label field naming a label.
std::string LabelField(std::uint32_t label)
{
    // The high six bits come first and the low 16 follow little-endian, unlike the label offsets
    // written whole with Le(label, 3): label 0x012345 becomes the bytes 01 45 23. The mask keeps
    // the top two bits of the first byte clear.
    return std::string(1, static_cast<char>((label >> 16) & 0x3F)) + Le(label & 0xFFFF, 2);
}

using Bits_t = support::LsbBitWriter_t;

// A map of one subdivision in memory, with its LBL tables filled by the constructor. A test adds
// its labels, records and points first and calls Open last, because Open serialises lbl and subdiv
// as they then are; what is added later does not reach the image.
struct ExtPointInfoMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    support::LblBuilder_t lbl;
    support::MapDesc_t desc;
    support::MapSubdiv_t subdiv;
    MDB_map_type map;
    // Offsets of the three labels. CAFE must stay the first one added, because the phone number
    // test writes its offset as the constant 1.
    std::uint32_t cafe = 0, mainSt = 0, elmRd = 0;

    ExtPointInfoMap_t()
    {
        desc.levels = {{0, 24}};
        subdiv.lat = 0x100000;
        subdiv.lon = 0x200000;
        cafe = lbl.AddLabel("CAFE");
        mainSt = lbl.AddLabel("MAIN ST");
        elmRd = lbl.AddLabel("ELM RD");
        lbl.cities.recSize = 3;
        lbl.cities.bytes.assign(300 * 3, '\0');  // 300 cities: 2-byte indexes, 9-bit ones
        lbl.AddPostalCode(0);
        lbl.AddPostalCode(0);
        lbl.AddHighway(0, 0);
        lbl.pointProps.word = 0x1FF | 4u << 9;  // every field; phone numbers end in 4 digits
        // Prefix 0 starts at suffix 0 and prefix 1 at suffix 3 of the five added below. The gap of
        // 3 gives prefix 0 a two-bit suffix offset; the two suffixes left for prefix 1 need one
        // bit.
        lbl.AddNumberPrefix("", 3, 0, 1);
        lbl.AddNumberPrefix("555", 3, 3, 1);
        for (const char* s : {"-1", "-2", "-3", "-77", "-88"}) lbl.AddNumberSuffix(s, 3);
    }
    int Open()
    {
        desc.subdivs = {subdiv};
        const std::string bytes = lbl.Build();
        desc.raw["LBL"] = Bytes_t(bytes.begin(), bytes.end());
        support::BuildMap(desc).InstallInto(*image);
        return MDB_open_map(&map, desc.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    // The point of the standard section at that index.
    MDB_point_type Point(int index, bool extended = false)
    {
        // Indexes count from 1 in the order the points were added. The extended section counts
        // separately, and the flag ORed into the index selects it.
        MDB_point_type p;
        p.subdivision = 1;
        p.index = static_cast<std::uint16_t>((extended ? MDB_ID_EXTENDED : 0) | index);
        EXPECT_EQ(MDB_OK, MDB_point_get(&map, &p, nullptr));
        return p;
    }
    ~ExtPointInfoMap_t() { MDB_close_map(&map); }
};

TEST(ExtPointInfo, PropertiesRecordWithEveryField)
{
    ExtPointInfoMap_t m;
    // Bit 23 of the name is clear, so the record has no mask of its own and must hold every field
    // of the global mask 0x1FF in bit order: house number, street, city, postal code, phone, exit,
    // block A, block B, entries. Bits 22 and 23 of the exit field go with exit_flag and the
    // facility byte.
    std::string r = Le(m.cafe, 3) + LabelField(m.lbl.AddLabel("12-3B")) + Le(m.mainSt, 3) + Le(0x123, 2) + Le(2, 1) +
                    support::PackedDigits("5551234") + Le(0x55 | 1u << 22 | 1u << 23, 3) + Le(1, 1) + Le(7, 1);
    // 0xC5 is the end bit 0x80, the value 4 shifted left by 4, and the length 5. The length counts
    // the bytes after it, and a_value is the last three of them read little-endian.
    r += "\xC5\x01\x02\xAA\xBB\xCC";                     // block A: length 5, 3-bit value 4
    // 0x11 is 8 << 1 | 1: one byte of flags, three bytes for flag 0x01 and four for flag 0x40. The
    // value 0x561234 is reported in two parts, the low 16 bits as b_value1 and the high byte as
    // b_byte1.
    r += "\x11\x41" + Le(0x561234, 3) + Le(0x12345678, 4);  // block B: 8 bytes, flags 0x41
    // 0x27 is 19 << 1 | 1: the byte 0x12 and two entries of nine bytes, each a latitude, a
    // longitude and a label of three bytes.
    const std::string entries = "\x27\x12" + Le(0x001000, 3) + Le(0x800020, 3) + Le(0x400033, 3) + Le(0xFFFFFF, 3) +
                                Le(0x7FFFFF, 3) + Le(0xC00044, 3);
    r += entries;
    const std::uint32_t record = m.lbl.AddPointProps(r);
    m.subdiv.points.push_back({0x2A, 0, 0, record, true});
    ASSERT_EQ(MDB_OK, m.Open());
    const MDB_point_type p = m.Point(1);
    MDB_ext_point_info_type info;
    ASSERT_EQ(MDB_OK, MDB_get_ext_point_info(&m.map, &info, &p, 0));
    EXPECT_EQ(static_cast<std::int32_t>(record), info.properties);
    EXPECT_EQ(static_cast<std::int32_t>(m.cafe), info.name);
    EXPECT_EQ(MDB_XPI_SERVICES, info.kind);
    EXPECT_STREQ("12 MAIN ST DEPT B", info.text);
    EXPECT_EQ(2, info.number_length);
    EXPECT_EQ(7, info.street_length);
    EXPECT_EQ(5, info.unit_length) << "what was appended less 2";
    EXPECT_EQ(static_cast<std::int32_t>(m.mainSt), info.street);
    EXPECT_EQ(0x123, info.city) << "2-byte index for a table of 300";
    EXPECT_EQ(2, info.postal_code);
    EXPECT_STREQ("5551234", info.number);
    EXPECT_EQ(0x55, info.exit_label);
    EXPECT_EQ(1, info.exit_flag);
    EXPECT_EQ(1, info.highway);
    EXPECT_EQ(7, info.exit_facility);
    EXPECT_EQ(5, info.a_length);
    EXPECT_EQ(4u, info.a_values);
    EXPECT_EQ(0xCCBBAA, info.a_value);
    EXPECT_EQ(0x41, info.b_flags);
    EXPECT_EQ(0x1234, info.b_value1);
    EXPECT_EQ(0x56, info.b_byte1);
    EXPECT_EQ(0x12345678u, info.b_value);
    EXPECT_EQ(0x12, info.entries);

    MDB_ext_entry_iter_type it;
    it.info = &info;
    ASSERT_EQ(MDB_OK, MDB_ext_entry_first(&m.map, &it));
    // Entries hold 24-bit units, shifted left by 8 for the result. The top bit of the longitude
    // word is the flag, inverted, so 0x800020 gives flag 0 and longitude 0x20. The top two bits of
    // the label word 0x400033 are the kind, 1.
    EXPECT_EQ(0x1000 << 8, it.latitude);
    EXPECT_EQ(0x20 << 8, it.longitude);
    EXPECT_EQ(0, it.flag) << "top bit set";
    EXPECT_EQ(0x33u, it.label);
    EXPECT_EQ(1, it.label_kind);
    ASSERT_EQ(MDB_OK, MDB_ext_entry_next(&m.map, &it));
    // 0xFFFFFF is -1 in 24 bits, and 0x7FFFFF is -1 in the 23 bits left for a longitude. Both must
    // be sign-extended at their own width to give -256.
    EXPECT_EQ(-256, it.latitude);
    EXPECT_EQ(-256, it.longitude);
    EXPECT_EQ(1, it.flag);
    EXPECT_EQ(0u, it.label) << "a third label byte of 0xC0";
    EXPECT_EQ(3, it.label_kind);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_ext_entry_next(&m.map, &it));
    MDB_ext_entry_iter_type none;
    EXPECT_EQ(MDB_BAD_DATA, MDB_ext_entry_first(&m.map, &none));
}

TEST(ExtPointInfo, AddressLinesOfPropertiesRecords)
{
    struct Case_t {
        const char* house;  // label text, or packed digits with a leading '#'
        bool street;
        const char* text;
        int numberLength, unitLength;
    };
    // A single dash starts the unit: the digit after it picks the designator and the rest names
    // the unit, so "12-3B" puts DEPT B behind the street. A double dash is a dash inside the
    // number, which is why "12--3" has a number length of 4.
    const Case_t cases[] = {
        {"12-3B", true, "12 MAIN ST DEPT B", 2, 5},
        {"12--3", true, "12-3 MAIN ST", 4, 0},
        {"#12-", true, "12 MAIN ST", 2, 0},  // the packed dash at the end is lost
        {"7-9X", true, "7 MAIN ST # X", 1, 2}, // any other designator character is "# "
        {"", true, "MAIN ST", 0, 0},
        {"#345", false, "345", 3, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.house);
        ExtPointInfoMap_t m;
        // Bit 23 of the name announces a mask of the record's own, which then chooses among the
        // fields of the global mask. Its last byte carries 0x80; bits 0 and 1 are house number and
        // street, so a record with both has 0x83.
        std::string r = Le(m.cafe | 1u << 23, 3);
        const bool house = c.house[0] != '\0';
        r += static_cast<char>(0x80 | (house ? 1 : 0) | (c.street ? 2 : 0));
        if (house)
            r += c.house[0] == '#' ? support::PackedDigits(c.house + 1) : LabelField(m.lbl.AddLabel(c.house));
        if (c.street) r += Le(m.mainSt, 3);
        m.subdiv.points.push_back({0x2A, 0, 0, m.lbl.AddPointProps(r), true});
        ASSERT_EQ(MDB_OK, m.Open());
        const MDB_point_type p = m.Point(1);
        MDB_ext_point_info_type info;
        ASSERT_EQ(MDB_OK, MDB_get_ext_point_info(&m.map, &info, &p, 0));
        EXPECT_STREQ(c.text, info.text);
        EXPECT_EQ(c.numberLength, info.number_length);
        EXPECT_EQ(c.unitLength, info.unit_length);
        EXPECT_EQ(-1, info.city);
        EXPECT_STREQ("", info.number) << "no phone";
    }
}

TEST(ExtPointInfo, GlobalMaskWithoutStreetTakesOneMaskBitLess)
{
    ExtPointInfoMap_t m;
    // With bit 1 missing from the global mask, the street has no place in a record's own mask and
    // the later fields move down by one. The mask 0x83 therefore means house number and city here,
    // where under 0x1FF it means house number and street.
    m.lbl.pointProps.word = 0x1FD;
    // Own mask bits: house number, city (the street uses no bit).
    const std::string r = Le(m.cafe | 1u << 23, 3) + "\x83" + support::PackedDigits("7") + Le(0x101, 2);
    m.subdiv.points.push_back({0x12, 0, 0, m.lbl.AddPointProps(r), true});
    ASSERT_EQ(MDB_OK, m.Open());
    const MDB_point_type p = m.Point(1);
    MDB_ext_point_info_type info;
    ASSERT_EQ(MDB_OK, MDB_get_ext_point_info(&m.map, &info, &p, 0));
    EXPECT_EQ(MDB_XPI_KIND4, info.kind);
    EXPECT_STREQ("7", info.text);
    EXPECT_EQ(0x101, info.city);
}

TEST(ExtPointInfo, MissingAndMalformedPropertiesRecords)
{
    struct Case_t {
        const char* what;
        std::string record;
        int status;
    };
    // In the first case no mask byte carries the end bit 0x80. 0xC0 selects block A, whose header
    // then has no end bit in five bytes. The mask 00 81 selects block B, and 0xFB is 125 << 1 | 1,
    // a length past the end. The last record has bit 23 clear and so owes every global field.
    const Case_t cases[] = {
        {"own mask of six bytes", Le(1u << 23, 3) + std::string(6, '\x01'), MDB_BAD_DATA},
        {"block A of five bytes", Le(1u << 23, 3) + "\xC0" + std::string(5, '\x01'), MDB_BAD_DATA},
        {"block B longer than the file", Le(1u << 23, 3) + std::string("\x00\x81\xFB\xFF", 4), MDB_BAD_DATA},
        {"record cut short", Le(0, 3), MDB_BAD_DATA},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        ExtPointInfoMap_t m;
        m.subdiv.points.push_back({0x2A, 0, 0, m.lbl.AddPointProps(c.record), true});
        ASSERT_EQ(MDB_OK, m.Open());
        const MDB_point_type p = m.Point(1);
        MDB_ext_point_info_type info;
        EXPECT_EQ(c.status, MDB_get_ext_point_info(&m.map, &info, &p, 0));
    }
    ExtPointInfoMap_t m;
    m.lbl.AddPointProps(Le(m.cafe, 3));
    ASSERT_EQ(MDB_OK, m.Open());
    MDB_point_type p;
    p.type = 0x2C;
    MDB_ext_point_info_type info;
    // With no record to read, the kind is still set from the type, and the properties position
    // reads -1.
    p.info = -1;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_get_ext_point_info(&m.map, &info, &p, 0));
    EXPECT_EQ(-1, info.properties);
    EXPECT_EQ(MDB_XPI_SERVICES, info.kind);
    p.info = 1000;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_get_ext_point_info(&m.map, &info, &p, 0)) << "beyond the section";
}

TEST(ExtPointInfo, AddressRecordOfAnUngroupedPoint)
{
    ExtPointInfoMap_t m;
    const std::uint32_t house = m.lbl.AddLabel("42-1A");
    Bits_t b;
    // Bits are packed from the lowest up. After the label, each field follows a presence bit, in
    // the order of the first five fields of a properties record. Unlike there, city and postal
    // code are stored counting from 0, so 4 is reported as city 5.
    b.Put(0, 22);                                   // the point's label, skipped
    b.Put(1, 1).Put(house >> 16, 8).Put(house & 0xFFFF, 16);  // house number from a label
    b.Put(1, 1).Put(m.elmRd, 22);                   // street
    b.Put(1, 1).Put(4, 9);                          // city 5 of 300: 9 bits
    b.Put(1, 1).Put(1, 1);                          // postal code 2 of 2
    b.Put(1, 1);                                    // phone: coded
    // The first bit chooses a coded number over a plain label. Prefix 1 is then written as a 1 and
    // a 0, where prefix 0 is a single 0.
    b.Put(1, 1).Put(1, 1).Put(0, 1);                // prefix 1 ("555", value 3)
    b.Put(0, 1);                                    // suffix 3 + 0 ("-77")
    // Fourteen bits reach 16383, enough for 9999. The value is padded with zeros to four digits,
    // so 42 after "555" and "-77" gives 555-770042.
    b.Put(42, 14);                                  // 4 digits
    support::MapExtPoint_t p;
    p.type = 0x0B;
    p.info = {0xF0};
    p.info.push_back(static_cast<std::uint8_t>(b.bytes.size() << 1 | 1));
    p.info.insert(p.info.end(), b.bytes.begin(), b.bytes.end());
    m.subdiv.extPoints.push_back(p);
    support::MapExtPoint_t bad = p;
    bad.info[0] = 0xE0;  // a header whose high 4 bits are not 0xF
    m.subdiv.extPoints.push_back(bad);
    // The point's own label in the record: the bits go on after its text.
    Bits_t own;
    const std::string packed = support::PackedDigits("9");
    own.Put(1, 1);
    for (char c : packed) own.Put(static_cast<std::uint8_t>(c), 8);
    own.Put(0, 4);
    support::MapExtPoint_t named = p;
    named.info = {0xF1, 0, 'O', 'A', 'K', 0};
    named.info.insert(named.info.end(), own.bytes.begin(), own.bytes.end());
    // The length is known once the bits are appended. It covers the text "OAK" with its zero byte,
    // but not the header or the length byte itself.
    named.info[1] = static_cast<std::uint8_t>((named.info.size() - 2) << 1 | 1);
    m.subdiv.extPoints.push_back(named);
    ASSERT_EQ(MDB_OK, m.Open());
    const MDB_point_type point = m.Point(1, true);
    EXPECT_EQ(0x10B, point.type);
    MDB_ext_point_info_type info;
    ASSERT_EQ(MDB_OK, MDB_get_ext_point_info(&m.map, &info, &point, 0));
    EXPECT_STREQ("42 ELM RD APT A", info.text);
    EXPECT_EQ(2, info.number_length);
    // "APT A" is counted whole here, whereas the properties record above reports 5 for the six
    // characters of "DEPT B".
    EXPECT_EQ(5, info.unit_length);
    EXPECT_EQ(6, info.street_length);
    EXPECT_EQ(static_cast<std::int32_t>(m.elmRd), info.street);
    EXPECT_EQ(5, info.city);
    EXPECT_EQ(2, info.postal_code);
    EXPECT_STREQ("555-770042", info.number);
    EXPECT_EQ(-1, info.properties);
    EXPECT_EQ(0, info.kind);

    const MDB_point_type second = m.Point(2, true);
    EXPECT_EQ(MDB_BAD_DATA, MDB_get_ext_point_info(&m.map, &info, &second, 0));
    const MDB_point_type third = m.Point(3, true);
    ASSERT_EQ(MDB_OK, MDB_get_ext_point_info(&m.map, &info, &third, 0));
    EXPECT_STREQ("9", info.text);
    EXPECT_EQ(-1, info.street);
    EXPECT_EQ(-1, info.city);

    // A member of a group block takes its house number from its road.
    MDB_point_type member = point;
    member.group_value = 0x100;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_get_ext_point_info_near(&m.map, &info, &member));
}

TEST(ExtPointInfo, PhoneNumbersOfAddressRecords)
{
    struct Case_t {
        const char* what;
        std::vector<std::pair<std::uint32_t, unsigned>> bits;  // after the phone's presence bit
        int status;
        const char* number;
    };
    const std::uint32_t plainLabel = 1;  // the fixture's first label, "CAFE"
    // Offset 3 from prefix 0 is still accepted, although suffix 3 is where prefix 1 starts, so its
    // two-bit offset may take any value from 0 to 3. Two ones in a row name no prefix of this
    // table.
    const Case_t cases[] = {
        {"a plain label", {{0, 1}, {plainLabel, 22}}, MDB_OK, "CAFE"},
        {"prefix 0, suffix 2 of its range of 3", {{1, 1}, {0, 1}, {2, 2}, {7, 14}}, MDB_OK, "-30007"},
        {"prefix 1, the last, up to the suffix count", {{1, 1}, {1, 1}, {0, 1}, {1, 1}, {9999, 14}}, MDB_OK, "555-889999"},
        {"prefix index beyond the table", {{1, 1}, {1, 1}, {1, 1}}, MDB_BAD_DATA, ""},
        {"the last suffix of prefix 0's range", {{1, 1}, {0, 1}, {3, 2}, {7, 14}}, MDB_OK, "-770007"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        ExtPointInfoMap_t m;
        Bits_t b;
        // The label, then house number, street, city and postal code marked absent, then the phone
        // marked present.
        b.Put(0, 22).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(1, 1);
        for (const auto& [v, n] : c.bits) b.Put(v, n);
        support::MapExtPoint_t p;
        p.type = 0x0C;
        p.info = {0xF0, static_cast<std::uint8_t>(b.bytes.size() << 1 | 1)};
        p.info.insert(p.info.end(), b.bytes.begin(), b.bytes.end());
        m.subdiv.extPoints.push_back(p);
        ASSERT_EQ(MDB_OK, m.Open());
        const MDB_point_type point = m.Point(1, true);
        MDB_ext_point_info_type info;
        EXPECT_EQ(c.status, MDB_get_ext_point_info(&m.map, &info, &point, 0));
        EXPECT_STREQ(c.number, info.number);
    }
}

TEST(ExtPointInfo, SplitUnit)
{
    struct Case_t {
        const char* in;
        int capacity;
        int status;
        const char* number;
        const char* unit;
    };
    // The number is cut in place, so the text loses its unit even when the unit is dropped or does
    // not fit. With MDB_NO_ROOM the number is still "12" and the unit is left empty.
    const Case_t cases[] = {
        {"12-3B", 51, MDB_OK, "12", "DEPT B"},
        {"12-9B", 51, MDB_OK, "12", ""},  // no designator 9: the unit is dropped
        {"12--3", 51, MDB_OK, "12-3", ""},
        {"12-7", 51, MDB_OK, "12", "UNIT "},
        {"12", 51, MDB_OK, "12", ""},
        {"12-5LONG", 6, MDB_NO_ROOM, "12", ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.in);
        char text[32];
        std::strcpy(text, c.in);
        char unit[51] = "x";
        EXPECT_EQ(c.status, MDB_split_unit(text, unit, c.capacity));
        EXPECT_STREQ(c.number, text);
        EXPECT_STREQ(c.unit, unit);
    }
    char unit[4];
    EXPECT_EQ(MDB_BAD_DATA, MDB_split_unit(nullptr, unit, 4));
}

// Nearest points by their information: the highway of an exit ahead, and block B's flags.
TEST(ExtPointInfo, NearestPointsByHighwayAndFlags)
{
    ExtPointInfoMap_t m;
    m.lbl.AddHighway(m.lbl.AddLabel("I-5"), 0);     // highway 2 (the fixture's first one is 1)
    m.lbl.AddHighway(m.lbl.AddLabel("US-101"), 0);  // 3
    // Own masks: the exit field (bit 5) and block B (bit 7).
    const auto exitTo = [&](std::uint32_t highway, std::uint8_t flags) {
        // The length depends on the flags: 4 bytes for 0x01, 5 for 0x40 and 8 for 0x41, stored
        // below as size << 1 | 1.
        std::string blockB = Le(flags, 1) + ((flags & 0x01) ? Le(0x561234, 3) : "") + ((flags & 0x40) ? Le(7, 4) : "");
        blockB = Le(static_cast<std::uint32_t>(blockB.size()) << 1 | 1, 1) + blockB;
        // The mask 20 81 holds seven bits a byte, with 0x80 on the last: 0x20 is bit 5, and the 1
        // in the second byte is bit 7.
        return m.lbl.AddPointProps(Le(m.cafe | 1u << 23, 3) + std::string("\x20\x81", 2) + Le(0x10, 3) +
                                   Le(highway, 1) + blockB);
    };
    m.subdiv.halfWidth = m.subdiv.halfHeight = 0x1000;
    m.subdiv.points.push_back({0x21, 0, 100, exitTo(2, 0x01), true});
    m.subdiv.points.push_back({0x21, 0, 200, exitTo(3, 0x41), true});
    m.subdiv.points.push_back({0x2A, 0, 300, 5});  // no information
    m.subdiv.points.push_back({0x21, 0, -150, exitTo(3, 0x40), true});  // behind
    ASSERT_EQ(MDB_OK, m.Open());
    const std::int32_t lat = 0x100000 << 8, lon = 0x200000 << 8;
    const MDB_position_type pos{lat, lon};
    const auto ids = [&](const MDB_point_cond_type& c) {
        MDB_point_type point;
        MDB_near_point_type r[4];
        std::vector<int> found;
        const int st = MDB_nearest_points(&m.map, &pos, &point, r, 4, &c);
        EXPECT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << st;
        for (const MDB_near_point_type& e : r)
            if (e.id) found.push_back(static_cast<int>(e.id & 0xFFF));
        return found;
    };
    MDB_point_cond_type ahead;
    ahead.tolerance = 0x08000000;
    ahead.highway = "US-101";
    char buffer[16] = "";
    ahead.highway_buffer = buffer;
    ahead.highway_size = sizeof buffer;
    EXPECT_EQ((std::vector<int>{2, 3}), ids(ahead)) << "the exit to US-101 and the point without information";
    EXPECT_STRNE("", buffer);
    ahead.highway = "I-5";
    EXPECT_EQ((std::vector<int>{1, 3}), ids(ahead));
    ahead.highway = nullptr;
    EXPECT_EQ((std::vector<int>{1, 2, 3}), ids(ahead));

    MDB_point_cond_type flags;
    flags.mode = 1;
    // Mode 1 does not leave out what lies behind, so point 4 is found, and at 150 it comes before
    // point 2 at 200. Point 3 has no block B and fails the flag test, though it passed the highway
    // test.
    flags.flag_mask = 0x40;
    EXPECT_EQ((std::vector<int>{4, 2}), ids(flags)) << "nearest first";
    flags.flag_mask = 0x01;
    EXPECT_EQ((std::vector<int>{1, 2}), ids(flags));
    flags.flag_mask = 0x80;
    EXPECT_TRUE(ids(flags).empty());
    // Point 2 has both bits of 0x41, so the empty list comes from the name alone.
    flags.flag_mask = 0x41;
    flags.name = "NOTHING LIKE IT";
    EXPECT_TRUE(ids(flags).empty()) << "the name test applies as well";
}

} // namespace
