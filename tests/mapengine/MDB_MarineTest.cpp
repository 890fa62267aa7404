// Marine charts: chart information records, light sectors and flash rhythms, text entities.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Marine.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using support::Bytes_t;

using support::Le;

// Codes: 'a' 0, 'b' 10, 'c' 110, NUL 111.
Bytes_t MarineLetterTable()
{
    // Each triple holds the lowest 3-bit value with that code length, the length, and the index of
    // its first symbol. From 6 on the codes have three bits, so 6 (110) is symbol 2, 'c', and 7
    // (111) is symbol 3, NUL.
    return support::HuffTable(0, 3, 8, false, {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}}, {}, {'a', 'b', 'c', 0});
}

// Packs the codes highest bit first and fills the last byte with zero bits: "abc" is 0 10 110,
// stored as 01011000 or 0x58. The fill would read as more 'a's, so a part must state its decoded
// size. Characters outside the table make at() throw.
std::string MarineEncode(const std::string& text)
{
    static const std::map<char, std::string> codes = {{'a', "0"}, {'b', "10"}, {'c', "110"}, {'\0', "111"}};
    std::string bits;
    for (char c : text) bits += codes.at(c);
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        unsigned v = 0;
        for (std::size_t j = 0; j < 8; ++j) v = (v << 1) | (i + j < bits.size() && bits[i + j] == '1');
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// A map with the given LBL and RGN bytes appended after the built RGN data; rgnAt receives
// where they start.
struct MarineMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    // An offset from the start of the RGN file, used as it stands for the positions in information
    // records.
    std::uint32_t rgnAt = 0;

    MarineMap_t(const support::LblBuilder_t& lbl, const Bytes_t& rgnTail = {})
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        d.subdivs.resize(1);
        // Becomes Huffman table 0, the one the compressed text parts refer to.
        d.tables = {MarineLetterTable()};
        const std::string bytes = lbl.Build();
        d.raw["LBL"] = Bytes_t(bytes.begin(), bytes.end());
        support::BuiltMap_t built = support::BuildMap(d);
        Bytes_t& rgn = built.files.at(d.name + ".RGN");
        // Taken before the tail is inserted. The tail ends the file, which the tests for data
        // running off the end depend on.
        rgnAt = static_cast<std::uint32_t>(rgn.size());
        rgn.insert(rgn.end(), rgnTail.begin(), rgnTail.end());
        built.InstallInto(*image);
        // EXPECT because a constructor cannot return through ASSERT; after a failure here the test
        // carries on with a map that did not open.
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~MarineMap_t() { MDB_close_map(&map); }
};

// A chart record of 46 bytes (padded to the record size).
std::string ChartRecord(std::uint8_t head, std::uint32_t label1, std::int32_t coord1, std::uint16_t date1,
                        std::uint16_t date2, std::uint32_t date3, unsigned size = 46)
{
    // Fields follow each other without gaps: head at 0, two labels at 1 and 4, six coordinates
    // from 7, the value at 25, two more labels at 29 and 32, dates at 35, 37 and 39, then type and
    // text entity up to byte 46.
    std::string r = Le(head, 1) + Le(label1, 3) + Le(0x654321, 3);
    // Le keeps the low three bytes, so -2 is stored as FE FF FF and the reader has to extend the
    // sign.
    r += Le(static_cast<std::uint32_t>(coord1), 3);
    for (int i = 1; i < 6; ++i) r += Le(0x1000 * i, 3);
    // The third label is stored as 0x400003 with bit 22 set, so the expected 3 shows that only the
    // low 22 bits are taken.
    r += Le(0xDEADBEEF, 4) + Le(0x400003, 3) + Le(4, 3);
    r += Le(date1, 2) + Le(date2, 2) + Le(date3, 3);
    r += Le(0x42, 1) + Le(0x4344, 2) + Le(0x45, 1);
    // Also shortens the record when the size is below 46. The filler is not zero, so fields read
    // from the padding would be noticed.
    r.resize(size, '\x77');
    return r;
}

TEST(MarineInfo, RecordFieldsAndDates)
{
    support::LblBuilder_t lbl;
    lbl.marine.recSize = 50;  // longer than the fields known: the stride is the record size
    // Three records with different labels, so a wrong stride or index shows. The head byte keeps
    // the chart kind in bits 0 and 1 and the scale code in bits 2 and 3: 0x06 is kind 2 with code
    // 1.
    lbl.marine.bytes = ChartRecord(0x01, 7, 0, 0, 0, 0, 50) +
                       ChartRecord(0x06, 0xC12345, -2, 0x3000 | 1998, 0xC000 | 2004, (9u << 16) | (0x5000 | 2007), 50) +
                       ChartRecord(0x08, 1, 0, 0, 0, 0, 50);
    // With this word the stored day 9 of the third date reads as 10. The two-byte dates have no
    // day field and report day 1.
    lbl.marine.word = 1;  // days counted from 0
    MarineMap_t m(lbl);

    MDB_marine_info_type info;
    info.number = 2;
    ASSERT_EQ(MDB_OK, MDB_get_marine_info(&m.map, &info));
    EXPECT_EQ(2u, info.number);
    EXPECT_EQ(2, info.chart_kind);
    EXPECT_EQ(2, info.scale_kind) << "code 1";
    EXPECT_EQ(0x012345u, info.label1) << "low 22 bits";
    EXPECT_EQ(0x254321u, info.label2);
    EXPECT_EQ(-2 * 256, info.coord[0]) << "signed map units to semicircles";
    EXPECT_EQ(0x5000 << 8, info.coord[5]);
    EXPECT_EQ(0xDEADBEEFu, info.value);
    EXPECT_EQ(0x000003u, info.label3);
    EXPECT_EQ(4u, info.label4);
    EXPECT_EQ(1998, info.date1.year);
    EXPECT_EQ(3, info.date1.month);
    EXPECT_EQ(1, info.date1.day);
    EXPECT_EQ(2004, info.date2.year);
    EXPECT_EQ(12, info.date2.month);
    EXPECT_EQ(1, info.date2.day);
    EXPECT_EQ(2007, info.date3.year);
    EXPECT_EQ(5, info.date3.month);
    EXPECT_EQ(10, info.date3.day) << "stored from 0";
    EXPECT_EQ(0x42, info.chart_type);
    EXPECT_EQ(0x4344, info.text_entity_low);
    EXPECT_EQ(0x45, info.text_entity_high);

    info.number = 1;
    ASSERT_EQ(MDB_OK, MDB_get_marine_info(&m.map, &info));
    EXPECT_EQ(0, info.scale_kind);
    EXPECT_EQ(7u, info.label1);
    info.number = 3;
    // Preset to a value no code produces, so the 4 below must have been written by the call.
    info.scale_kind = 9;
    ASSERT_EQ(MDB_OK, MDB_get_marine_info(&m.map, &info));
    EXPECT_EQ(4, info.scale_kind) << "code 2";
    // Records are numbered from 1, so with three records 0 and 4 are the first numbers outside.
    for (std::uint32_t n : {0u, 4u}) {
        info.number = n;
        EXPECT_EQ(MDB_NOT_FOUND, MDB_get_marine_info(&m.map, &info)) << n;
    }
}

TEST(MarineInfo, ShortRecordsCodeThreeAndAbsentTables)
{
    support::LblBuilder_t lbl;
    // Twenty bytes end inside the fifth coordinate, which starts at byte 19. The value and the
    // dates are cut away, so their fields must read as zero although the 0xFFFF dates were passed
    // in.
    lbl.marine.recSize = 20;  // only the first fields are stored
    lbl.marine.bytes = ChartRecord(0x0F, 5, 0x123, 0xFFFF, 0xFFFF, 0xFFFFFF, 20);
    MarineMap_t m(lbl);
    MDB_marine_info_type info;
    info.number = 1;
    info.scale_kind = 9;
    ASSERT_EQ(MDB_OK, MDB_get_marine_info(&m.map, &info));
    EXPECT_EQ(9, info.scale_kind) << "code 3 leaves the field";
    EXPECT_EQ(3, info.chart_kind);
    EXPECT_EQ(0x123 << 8, info.coord[0]);
    EXPECT_EQ(0u, info.value) << "beyond the record";
    EXPECT_EQ(0, info.date3.year);

    // A record size of zero counts as an absent table, although the section's bytes are still
    // there.
    m.map.lbl.section[MDB_LBL_MARINE].rec_size = 0;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_get_marine_info(&m.map, &info));
    // A table that claims more records than the file holds fails the read.
    m.map.lbl.section[MDB_LBL_MARINE].rec_size = 20;
    m.map.lbl.section[MDB_LBL_MARINE].length = 20 * 1000;
    info.number = 1000;
    // Record 1000 lies within the claimed length, so the number is accepted and the read at byte
    // 19980 of the table is what fails.
    EXPECT_EQ(MDB_BAD_DATA, MDB_get_marine_info(&m.map, &info));
}

// A light with sectors: information record of kind 7 at RGN positions of the tail.
MDB_obj_info_type Light(std::int32_t sectors, std::int32_t nibbles, std::uint8_t colour, std::uint8_t range)
{
    MDB_obj_info_type aux;
    aux.kind = 7;
    // A position of -1 means there is no such list; colour and range are the defaults used when no
    // sector list exists.
    aux.sectors = sectors;
    aux.extra_pos = nibbles;
    aux.code5 = colour;
    aux.code6 = range;
    return aux;
}

// Walks the sectors until a call returns something other than MDB_OK and hands that status back:
// MDB_NOT_FOUND for a normal end, an error otherwise. The cap of 20 stops a list that never ends,
// in which case the status stays MDB_OK.
std::vector<MDB_light_sctr_type> Sectors(MDB_map_type* map, const MDB_obj_info_type& aux, int* last)
{
    MDB_light_sctr_sws_type ws;
    MDB_light_sctr_type s;
    std::vector<MDB_light_sctr_type> out;
    int st = MDB_light_sctr_first(map, &aux, &ws, &s);
    while (st == MDB_OK && out.size() < 20) {
        out.push_back(s);
        st = MDB_light_sctr_next(map, &ws, &s);
    }
    *last = st;
    return out;
}

std::string MarineBoundary(unsigned bearing, unsigned colour, bool last, int range = -1)
{
    // Bearing in bits 0 to 11, colour in bits 12 to 14, bit 15 on the last boundary: bearing 2700
    // with colour 2, last, is 0xAA8C. The full circle is 3600. A negative range leaves the range
    // byte out, as a boundary of colour 0 requires.
    std::string s = Le(bearing | (colour << 12) | (last ? 0x8000u : 0), 2);
    if (range >= 0) s += Le(static_cast<std::uint32_t>(range), 1);
    return s;
}

TEST(LightSectors, BoundariesNibblesAndAllRound)
{
    // At 0: two boundaries (900 colour 1 range 12, 2700 colour 2 range 8, last). At 6: three
    // boundaries with a repeated bearing. At 14: colour nibbles.
    const std::string tail = MarineBoundary(900, 1, false, 12) + MarineBoundary(2700, 2, true, 8) +
                             MarineBoundary(100, 3, false, 5) + MarineBoundary(100, 0, false) + MarineBoundary(200, 4, true, 6) +
                             "\x21\x03";
    // The offsets follow from the boundary sizes: two of 3 bytes put the second list at 6, and its
    // 3 + 2 + 3 bytes put the nibbles at 14.
    MarineMap_t m(support::LblBuilder_t{}, Bytes_t(tail.begin(), tail.end()));
    const std::int32_t at = static_cast<std::int32_t>(m.rgnAt);
    const auto same = [](const MDB_light_sctr_type& s, unsigned a, unsigned b, unsigned c, unsigned r) {
        return s.start == a && s.end == b && s.colour == c && s.range == r;
    };
    int st = -1;
    auto s = Sectors(&m.map, Light(at, -1, 0, 0), &st);
    ASSERT_EQ(2u, s.size());
    // A sector runs from its own boundary to the next one and takes colour and range from the
    // boundary it starts at.
    EXPECT_TRUE(same(s[0], 900, 2700, 1, 12));
    EXPECT_TRUE(same(s[1], 2700, 900, 2, 8)) << "the last boundary closes the circle";
    EXPECT_EQ(MDB_NOT_FOUND, st);

    // The same bearing twice keeps the sector start; a boundary of colour 0 has no range.
    s = Sectors(&m.map, Light(at + 6, -1, 0, 0), &st);
    ASSERT_EQ(3u, s.size());
    EXPECT_TRUE(same(s[0], 100, 100, 3, 5));
    EXPECT_TRUE(same(s[1], 100, 200, 0, 0));
    EXPECT_TRUE(same(s[2], 200, 100, 4, 6));

    // Colour nibbles replace the stored colours: sector n takes nibble n, low one first.
    s = Sectors(&m.map, Light(at, at + 14, 0, 0), &st);
    ASSERT_EQ(2u, s.size());
    EXPECT_EQ(1, s[0].colour);
    EXPECT_EQ(2, s[1].colour);
    s = Sectors(&m.map, Light(at + 6, at + 14, 0, 0), &st);
    ASSERT_EQ(3u, s.size());
    EXPECT_EQ(3, s[2].colour) << "third sector: low nibble of the second byte";

    // No sector data: one sector all round in the default colour and range, or the nibble's.
    s = Sectors(&m.map, Light(-1, -1, 5, 17), &st);
    ASSERT_EQ(1u, s.size());
    EXPECT_TRUE(same(s[0], 0, 3600, 5, 17));
    EXPECT_EQ(MDB_NOT_FOUND, st);
    // Position 15 holds 0x03, whose low nibble 3 replaces the default colour 5.
    s = Sectors(&m.map, Light(-1, at + 15, 5, 17), &st);
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(3, s[0].colour);

    // Not a light with sectors; sector data cut off by the end of the file.
    MDB_obj_info_type other = Light(at, -1, 0, 0);
    other.kind = 8;
    EXPECT_TRUE(Sectors(&m.map, other, &st).empty());
    EXPECT_EQ(MDB_NOT_FOUND, st);
    // Reads the nibble bytes as a boundary: 0x0321 is bearing 801 with colour 0 and no last bit.
    // It has no range byte, so the next boundary would start exactly at the end of the file.
    s = Sectors(&m.map, Light(at + 14, -1, 0, 0), &st);
    EXPECT_EQ(MDB_BAD_DATA, st) << "a list without a last boundary runs into the end of the file";
}

// Collects the value pairs in the same way as Sectors, one value from each stream per pair, with
// the same cap and closing status.
std::vector<std::pair<int, int>> Flashes(MDB_map_type* map, const MDB_obj_info_type& aux, int* last)
{
    MDB_light_flash_sws_type ws;
    MDB_light_flash_type f;
    std::vector<std::pair<int, int>> out;
    int st = MDB_light_flash_first(map, &aux, &ws, &f);
    while (st == MDB_OK && out.size() < 20) {
        out.emplace_back(f.first, f.second);
        st = MDB_light_flash_next(map, &ws, &f);
    }
    *last = st;
    return out;
}

TEST(LightFlashes, RunLengthStreamsOfBothKinds)
{
    // Stream 1: 0x85 (5, three times), 0x3F 0x10 (79). Stream 2: 1, 2, 0x7F 0x81 (64), 0x03.
    const std::string tail = std::string("\x85\x3F\x10\x01\x02\x7F\x81\x03", 8);
    MarineMap_t m(support::LblBuilder_t{}, Bytes_t(tail.begin(), tail.end()));
    const std::int32_t at = static_cast<std::int32_t>(m.rgnAt);
    MDB_obj_info_type light;
    light.kind = 7;
    light.flashes = at;
    // Four values per stream. Stream 1 uses up 0x85 0x3F 0x10 for 5, 5, 5, 79, and stream 2 starts
    // at the byte after.
    light.code7 = 4;
    int st = -1;
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 1}, {5, 2}, {5, 64}, {79, 64}}), Flashes(&m.map, light, &st))
        << "the repeat bits of 0x7F hand 64 out twice";
    EXPECT_EQ(MDB_NOT_FOUND, st);

    MDB_obj_info_type kind8;
    kind8.kind = 8;
    // Kind 8 keeps the position and the count of its flashes in other fields than kind 7.
    kind8.more = at;
    kind8.code4 = 1;
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 79}}), Flashes(&m.map, kind8, &st))
        << "stream 2 starts after the byte of stream 1's one value, its repeats not carried over";

    // No flash data, a count of 0, another kind.
    for (auto [kind, pos, count] : {std::tuple<int, int, int>{7, -1, 3}, {7, 0, 3}, {7, at, 0}, {5, at, 3}}) {
        MDB_obj_info_type aux;
        aux.kind = static_cast<std::uint8_t>(kind);
        aux.flashes = pos;
        aux.code7 = static_cast<std::uint8_t>(count);
        EXPECT_TRUE(Flashes(&m.map, aux, &st).empty());
        EXPECT_EQ(MDB_NOT_FOUND, st) << kind << " " << pos << " " << count;
    }
    // The tail expands to nine values in all, so the first stream alone runs past the end of the
    // file.
    light.code7 = 100;  // more values than the file holds
    Flashes(&m.map, light, &st);
    EXPECT_EQ(MDB_BAD_DATA, st);
}

TEST(LightSectors, LightsAsTheirInformationBlocksDescribeThem)
{
    // Block 1: a light with a sector list and two flashes. Block 2: a light without sectors,
    // colour 3 and range 10 in its byte U.
    const std::string sectors = MarineBoundary(900, 1, false, 12) + MarineBoundary(2700, 2, true, 8);
    // After the word and one byte come the sector list, the flash count (2, from 0x82) and two
    // values for each stream: 5 and 6, then 7 and 8.
    const std::string data1 = Le(0x0900, 2) + Le(0, 1) + sectors + Le(0x82, 1) + "\x05\x06\x07\x08";
    // Colour in the top three bits and range in the low five: 3 << 5 | 10 is 0x6A.
    const std::string data2 = Le(0x0000, 2) + Le(0, 1) + Le(3 << 5 | 10, 1);
    // The length byte counts only the data behind it: 14 bytes give 14 << 1 | 1 = 29.
    const std::string block1 = "\xE0" + Le(static_cast<std::uint32_t>(data1.size() << 1 | 1), 1) + data1;
    const std::string tail = block1 + "\xE0" + Le(static_cast<std::uint32_t>(data2.size() << 1 | 1), 1) + data2;
    MarineMap_t m(support::LblBuilder_t{}, Bytes_t(tail.begin(), tail.end()));

    std::uint32_t pos = m.rgnAt;
    MDB_obj_info_type info;
    ASSERT_EQ(MDB_OK, MDB_info_read(&m.map, MDB_INFO_CLASS_POINT, 0x101, 0, &pos, &info));
    ASSERT_EQ(7, info.kind);
    int st = -1;
    const auto s = Sectors(&m.map, info, &st);
    ASSERT_EQ(2u, s.size());
    EXPECT_EQ(900, s[0].start);
    EXPECT_EQ(2700, s[0].end);
    EXPECT_EQ(12, s[0].range);
    EXPECT_EQ(900, s[1].end);
    MDB_light_flash_sws_type fws;
    MDB_light_flash_type f;
    ASSERT_EQ(MDB_OK, MDB_light_flash_first(&m.map, &info, &fws, &f));
    EXPECT_EQ(5, f.first);
    EXPECT_EQ(7, f.second);
    ASSERT_EQ(MDB_OK, MDB_light_flash_next(&m.map, &fws, &f));
    EXPECT_EQ(6, f.first);
    EXPECT_EQ(8, f.second);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_light_flash_next(&m.map, &fws, &f));

    // Reading a block moves pos just past it, here by 2 + 14 bytes, so the second read starts at
    // the second block.
    ASSERT_EQ(m.rgnAt + block1.size(), pos);
    ASSERT_EQ(MDB_OK, MDB_info_read(&m.map, MDB_INFO_CLASS_POINT, 0x101, 0, &pos, &info));
    const auto round = Sectors(&m.map, info, &st);
    ASSERT_EQ(1u, round.size());
    EXPECT_EQ(3600, round[0].end);
    EXPECT_EQ(3, round[0].colour);
    EXPECT_EQ(10, round[0].range);
    MDB_light_flash_sws_type none;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_light_flash_first(&m.map, &info, &none, &f)) << "no flash list";
}

// A part of a text entity as stored: length field, word, optional fields, data.
std::string Part(std::uint16_t word, const std::string& data, std::uint32_t decompressed = 0, int table = -1)
{
    std::string body = Le(word, 2);
    // The decoded size is stored only if bits 10 to 12 are not all zero, and bits 13 and 14 hold
    // its width less one: 0x0400 uses one byte, 0x2C00 two, 0x6400 four. Bit 15 adds the byte
    // naming the table.
    if ((word >> 10) & 7) body += Le(decompressed, ((word >> 13) & 3) + 1);
    if (word & 0x8000) body += Le(static_cast<std::uint32_t>(table), 1);
    body += data;
    // One-byte length field: value << 1 | 1.
    return Le(static_cast<std::uint32_t>(body.size() << 1 | 1), 1) + body;
}

// The two vectors run in parallel, one entry per piece; last is the status that ended the reading.
struct Texts_t {
    std::vector<std::string> pieces;
    std::vector<bool> more;
    int last = -1;
};

// Reads a whole entity through first and next. A caller that passes its own workspace may look at
// its counters and words afterwards, but not at its text pointer, which refers to the buffer local
// to this function.
Texts_t ReadEntity(MDB_map_type* map, std::uint32_t entity, int size, MDB_text_entity_ws_type* ws = nullptr)
{
    MDB_text_entity_ws_type own;
    if (!ws) ws = &own;
    // Filled with '#' and one byte longer than the size announced, so a terminator has to come
    // from the reader and is not there by chance.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '#');
    ws->entity = entity;
    ws->text = size > 0 ? buffer.data() : nullptr;
    ws->size = size;
    Texts_t t;
    int st = MDB_text_entity_first(map, ws);
    while (st == MDB_OK && t.pieces.size() < 40) {
        t.pieces.push_back(ws->text ? std::string(ws->text) : std::string());
        t.more.push_back(ws->more);
        st = MDB_text_entity_next(map, ws);
    }
    t.last = st;
    return t;
}

TEST(TextEntities, PlainAndCompressedPartsInPieces)
{
    support::LblBuilder_t lbl;
    lbl.textEntityShift = 1;
    lbl.textEntityTable = 0x08;  // table 0 (bits 0-2)
    // Entity at 0: two plain parts. Entity at 2 (shifted: 4 bytes in): a two-byte part count,
    // a compressed part of the default table and a compressed part naming table 0.
    std::string table = Le(0, 1) + Le(2, 1) + Part(0x0005, "Wreck") + Part(0x0000, "Depth unknown");
    while (table.size() % 2) table.push_back('\0');
    // Entity numbers count units of two bytes because of the shift of 1. The first entity takes 2
    // + 8 + 16 = 26 bytes, so the second is number 13.
    const std::uint32_t second = static_cast<std::uint32_t>(table.size() / 2);
    // The first byte is the width of the part count less one: 0 in the entity above for one byte,
    // 1 here for two.
    table += Le(1, 1) + Le(2, 2) + Part(0x0400, MarineEncode("abcab"), 5) + Part(0x2C00 | 0x8000, MarineEncode("cc"), 2, 0);
    lbl.textEntities.bytes = table;
    MarineMap_t m(lbl);

    Texts_t t = ReadEntity(&m.map, 0, 40);
    EXPECT_EQ((std::vector<std::string>{"Wreck", "Depth unknown"}), t.pieces);
    EXPECT_EQ((std::vector<bool>{false, false}), t.more);
    EXPECT_EQ(MDB_NOT_FOUND, t.last);

    // A part longer than the buffer comes in pieces of size - 1 bytes.
    t = ReadEntity(&m.map, 0, 5);
    EXPECT_EQ((std::vector<std::string>{"Wrec", "k", "Dept", "h un", "know", "n"}), t.pieces);
    EXPECT_EQ((std::vector<bool>{true, false, true, true, true, false}), t.more);
    EXPECT_EQ(MDB_NOT_FOUND, t.last);

    MDB_text_entity_ws_type ws;
    t = ReadEntity(&m.map, second, 40, &ws);
    EXPECT_EQ((std::vector<std::string>{"abcab", "cc"}), t.pieces);
    EXPECT_EQ(MDB_NOT_FOUND, t.last);
    EXPECT_EQ(2u, ws.parts);
    EXPECT_EQ(0x2C00u | 0x8000u, ws.part_word) << "the word is kept for the caller";
    // Pieces of two characters stop inside the compressed bytes. "abcab" is 0 10 110 0 10: the
    // first piece ends after bit 3 and the last 'b' spans two bytes, so the bit position has to
    // survive between calls.
    t = ReadEntity(&m.map, second, 3);
    EXPECT_EQ((std::vector<std::string>{"ab", "ca", "b", "cc"}), t.pieces);
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), t.more);

    // Without a buffer, or with room for the terminator only, parts are stepped over.
    EXPECT_EQ(2u, ReadEntity(&m.map, 0, 0).pieces.size());
    t = ReadEntity(&m.map, 0, 1);
    EXPECT_EQ((std::vector<std::string>{"", ""}), t.pieces);
    EXPECT_EQ(MDB_NOT_FOUND, t.last);

    // The shift doubles this number, which puts it well past the end of the table.
    EXPECT_EQ(MDB_NOT_FOUND, ReadEntity(&m.map, static_cast<std::uint32_t>(table.size()), 40).last)
        << "beyond the table";
}

// Repeated text compresses to an eighth of its size or less, so a part can decode to more than
// its whole subfile holds; a decoded size beyond what the part's bits can give is refused.
TEST(TextEntities, APartDecodesToMoreThanItsSubfile)
{
    const std::string text(900, 'a');
    support::LblBuilder_t lbl;
    lbl.textEntityTable = 0x08;
    // 900 one-bit codes make 113 bytes; with the word and a four-byte size the part has 119, still
    // within the one-byte length field.
    lbl.textEntities.bytes = Le(0, 1) + Le(1, 1) + Part(0x6400, MarineEncode(text), 900);
    MarineMap_t m(lbl);
    ASSERT_LT(m.map.lbl.file->size, text.size()) << "the fixture shows the case";
    Texts_t t = ReadEntity(&m.map, 0, 1000);
    EXPECT_EQ(std::vector<std::string>{text}, t.pieces);

    support::LblBuilder_t tooMuch;
    tooMuch.textEntityTable = 0x08;
    const std::string data = MarineEncode("abc");
    // "abc" packs into a single byte, so the claimed size is 33, while a byte holds at most eight
    // codes. The caller's buffer of 1000 would be large enough, so MDB_NO_ROOM concerns the part
    // itself.
    tooMuch.textEntities.bytes = Le(0, 1) + Le(1, 1) + Part(0x6400, data, 32 * static_cast<std::uint32_t>(data.size()) + 1);
    MarineMap_t bad(tooMuch);
    EXPECT_EQ(MDB_NO_ROOM, ReadEntity(&bad.map, 0, 1000).last);
}

TEST(TextEntities, MalformedParts)
{
    struct Case_t {
        const char* what;
        std::string entity;
        int status;
        const char* reason;  // the field the failure names, where the part's head is at fault
    };
    // The lengths are chosen to fail at successive steps: 127 bytes claimed with two present, 1
    // byte where the word needs two, and 3 bytes that leave one for a four-byte size. Then come a
    // table number with no table behind it and a count far above the single part stored.
    const Case_t cases[] = {
        {"decoded length beyond the subfile", Le(0, 1) + Le(1, 1) + Part(0x6400, MarineEncode("a"), 0x7FFFFF00u), MDB_NO_ROOM,
         nullptr},
        {"part longer than the file", Le(0, 1) + Le(1, 1) + Le(0x7F << 1 | 1, 1) + "ab", MDB_BAD_DATA,
         "LBL text entity part: length"},
        {"part shorter than its word", Le(0, 1) + Le(1, 1) + Le(1 << 1 | 1, 1) + "a", MDB_BAD_DATA,
         "LBL text entity part: length"},
        {"optional fields beyond the part", Le(0, 1) + Le(1, 1) + Le(3 << 1 | 1, 1) + Le(0x6400, 2) + "a", MDB_BAD_DATA,
         "LBL text entity part: decompressed size"},
        {"Huffman table that is not there", Le(0, 1) + Le(1, 1) + Part(0x8400, "x", 1, 9), MDB_BAD_DATA, nullptr},
        {"more parts than stored", Le(3, 1) + Le(0xFFFFFFFFu, 4) + Part(0, "ok"), MDB_BAD_DATA, nullptr},
    };
    for (const Case_t& c : cases) {
        support::LblBuilder_t lbl;
        lbl.textEntities.bytes = c.entity;
        MarineMap_t m(lbl);
        MDB_failure_clear();
        // Only the closing status is compared, so pieces handed out before the failure do not
        // matter.
        EXPECT_EQ(c.status, ReadEntity(&m.map, 0, 40).last) << c.what;
        if (c.reason) {
            ASSERT_NE(nullptr, MDB_last_failure().what) << c.what;
            EXPECT_STREQ(c.reason, MDB_last_failure().what) << c.what;
        }
    }
}

} // namespace
