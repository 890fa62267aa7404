/*
 * Builds small maps from descriptions, opens them from memory and compares what the engine decodes
 * with values worked out from the same description. Expected() repeats the delta arithmetic on its
 * own, and hand-written bytes pin the writer, since a writer and a reader that shared a mistake
 * would still agree. Objects are addressed by subdivision number and an index inside it, both
 * counted from 1, and loading a subdivision replaces the one held in the map record. The later
 * tests use the text from DecodeAll() as a baseline, for two records read on two threads and for
 * reads broken off by an exception.
 */
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using support::Bytes_t;
using support::MapDesc_t;
using support::MapShape_t;
using support::MapSubdiv_t;
using support::MemImage_t;

namespace {

// Turns 24-bit map units into the 32-bit units of decoded positions, so 0x200000 becomes
// 0x20000000. The shift is done unsigned because southern and western values are negative, and
// shifting those left as signed numbers is not defined in every C++ standard.
std::int32_t ObjectsSemi(std::int32_t mapUnits)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(mapUnits) << 8);
}

// Two levels: one coarse subdivision over two detailed ones with points, lines and areas.
MapDesc_t SampleMap()
{
    MapDesc_t d;
    // Each pair is a level number and its coordinate bits. One unit at 20 bits is 1 << 12
    // semicircles, and at 24 bits it is 1 << 8, so the top's half width of 0x400 spans as much as
    // a child's 0x4000.
    d.levels = {{1, 20}, {0, 24}};
    MapSubdiv_t top;
    top.lat = 0x100000;
    top.lon = 0x200000;
    top.halfWidth = 0x400;
    top.halfHeight = 0x400;
    top.points.push_back({0x10, 3, -4, 0x77});
    MapSubdiv_t a;
    a.lat = 0x100000;
    a.lon = 0x1FC000;
    a.halfWidth = 0x4000;
    a.halfHeight = 0x4000;
    // Indexed points are counted before ordinary ones. These two become indexes 1 and 2, and the
    // three ordinary points below become 3 to 5.
    a.indexed.push_back({0x2F, 1, 2, 0x101});
    a.indexed.push_back({0x2E, -1, -2, 0x102});
    a.points.push_back({0x30, 100, 200, 0x200, false, 5});
    // With the flag set, the number 0x201 comes back in info and the point's label reads -1.
    a.points.push_back({0x31, -100, -200, 0x201, true});
    a.points.push_back({0x32, 7, 8, 0x202});
    MapShape_t road;
    road.type = 0x06;
    road.direction = true;
    road.label = 0x1234;
    road.dlon = 10;
    road.dlat = -20;
    // The deltas mix signs and sizes and end with a zero step, which must still give a point of
    // its own. Four deltas after the start make five points.
    road.deltas = {{5, -1}, {300, 2}, {-7, 40000}, {0, 0}};
    a.lines.push_back(road);
    MapShape_t net = road;
    net.direction = false;
    // For a road line the label value is an offset into the road data. It comes back as net_road,
    // and the shape's label is then -1.
    net.netRoad = true;
    net.label = 0x4321;
    net.deltas = {{1, 1}, {2, 2}};
    a.lines.push_back(net);
    MapShape_t lake;
    lake.type = 0x3C;
    lake.label = 0x55;
    // Three deltas give four points, and the last is not the first again. The decoder is expected
    // to return the outline as stored, without a closing point.
    lake.deltas = {{100, 0}, {0, 100}, {-100, 0}};
    a.areas.push_back(lake);
    // The second child keeps its indexed points and its area but loses ordinary points and lines.
    // That gives the tests a subdivision in which some kinds are absent.
    MapSubdiv_t b = a;
    b.lon = 0x204000;
    b.points.clear();
    b.lines.clear();
    // Subdivisions are numbered level by level, so the top is 1 and the children are 2 and 3. The
    // tests below rely on these numbers.
    top.children = {a, b};
    d.subdivs.push_back(top);
    return d;
}

// The block size decides how much the file layer buffers at once. Very small blocks make fields
// and streams cross block borders, which the tests use on purpose.
struct ObjectsMap_t : support::OpenedMap_t {
    explicit ObjectsMap_t(const MapDesc_t& desc, std::uint32_t blockSize = 512) : OpenedMap_t(desc, blockSize) {}
};

// The points a shape of the description stands for, in semicircles.
std::vector<MDB_position_type> Expected(const MapSubdiv_t& s, const MapShape_t& shape, unsigned bits)
{
    // The number of semicircle bits below one level unit: 8 at 24 bits. A delta of -20 then moves
    // the position by -20 * 256 = -5120.
    const unsigned shift = 32 - bits;
    std::vector<MDB_position_type> out;
    // The sums are kept in 64 bits and narrowed when a point is stored. Multiplying, rather than
    // shifting, keeps negative deltas well defined.
    std::int64_t lat = ObjectsSemi(s.lat) + static_cast<std::int64_t>(shape.dlat) * (std::int64_t{1} << shift);
    std::int64_t lon = ObjectsSemi(s.lon) + static_cast<std::int64_t>(shape.dlon) * (std::int64_t{1} << shift);
    out.push_back({static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)});
    for (const auto& d : shape.deltas) {
        lon += static_cast<std::int64_t>(d.first) * (std::int64_t{1} << shift);
        lat += static_cast<std::int64_t>(d.second) * (std::int64_t{1} << shift);
        out.push_back({static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)});
    }
    return out;
}

void ObjectsExpectPoints(const std::vector<MDB_position_type>& got, const std::vector<MDB_position_type>& want)
{
    // The size check has to be an ASSERT because the loop indexes both lists. It leaves this
    // helper only, so the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].lat, want[i].lat) << i;
        EXPECT_EQ(got[i].lon, want[i].lon) << i;
    }
}

} // namespace

TEST(Subdivisions, RecordsGiveBoxKindsAndChildren)
{
    ObjectsMap_t m(SampleMap());
    ASSERT_EQ(MDB_load_subdivision(&m.map, 1, false), MDB_OK);
    // A reference to the one subdivision record in the map. Each load below overwrites it, so the
    // same name shows subdivision 1, then 2, then 3.
    const MDB_subdiv_type& s = m.map.tre.subdiv;
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.bits, 20);
    EXPECT_EQ(s.first_child, 2);
    EXPECT_TRUE(s.last_child);
    // One bit for each kind present: 1 for points, 2 for indexed points, 4 for lines and 8 for
    // areas. The first child has all four, 0x0F, and the second has indexed points and areas, 2 +
    // 8 = 0x0A.
    EXPECT_EQ(s.kinds, 0x01);
    // The half height is in level units, so it is scaled by the 20-bit shift of 12: 0x10000000 +
    // 0x400000 = 0x10400000.
    EXPECT_EQ(s.box.north, ObjectsSemi(0x100000) + (0x400 << 12));
    EXPECT_EQ(s.box.west, ObjectsSemi(0x200000) - (0x400 << 12));
    ASSERT_EQ(MDB_load_subdivision(&m.map, 2, false), MDB_OK);
    EXPECT_EQ(s.kinds, 0x0F);
    EXPECT_FALSE(s.last_child);
    EXPECT_EQ(s.first_child, 0);
    ASSERT_EQ(MDB_load_subdivision(&m.map, 3, false), MDB_OK);
    EXPECT_EQ(s.kinds, 0x0A);
    EXPECT_TRUE(s.last_child);
    // Three subdivisions exist, so 4 is one too many, and 0 is never a subdivision. After a
    // refused number the record's number is 0, so the subdivision loaded earlier cannot be taken
    // for the current one.
    EXPECT_EQ(MDB_load_subdivision(&m.map, 4, false), MDB_BAD_DATA);
    EXPECT_EQ(MDB_load_subdivision(&m.map, 0, false), MDB_BAD_DATA);
    EXPECT_EQ(s.number, 0);
}

TEST(Subdivisions, FullHalfWidthAtSixteenBitsKeepsEastBelowTheWrap)
{
    MapDesc_t d;
    d.levels = {{0, 16}};
    MapSubdiv_t s;
    // The top bit of the stored width field is the last-child mark, so 0x8000 itself does not fit
    // there and 0 stands for it. At 16 bits that is 0x8000 << 16 = 0x80000000 semicircles, half
    // the circle.
    s.halfWidth = 0;  // 0x8000 level units
    s.halfHeight = 0x10;
    d.subdivs.push_back(s);
    d.north = 0x10000;
    d.east = 0x7FFFFF;
    d.south = -0x10000;
    d.west = -0x800000;
    ObjectsMap_t m(d);
    ASSERT_EQ(MDB_load_subdivision(&m.map, 1, false), MDB_OK);
    EXPECT_EQ(m.map.tre.subdiv.half_width, 0x80000000u);
    EXPECT_EQ(m.map.tre.subdiv.box.west, INT32_MIN);
    // Centre plus half width would be 2^31, one more than a signed 32-bit value holds. East must
    // stop at 0x7FFFFFFF instead of wrapping round to the west edge.
    EXPECT_EQ(m.map.tre.subdiv.box.east, 0x7FFFFFFF);
}

TEST(StandardObjects, PointsByIdIndexedFirst)
{
    // Blocks of 7 bytes and 1 byte are smaller than an 8-byte point record, so its fields have to
    // be put together from several blocks. The answers must not depend on the block size.
    for (std::uint32_t block : {512u, 7u, 1u}) {
        SCOPED_TRACE(block);
        const MapDesc_t d = SampleMap();
        ObjectsMap_t m(d, block);
        const MapSubdiv_t& a = d.subdivs[0].children[0];
        struct Case_t {
            std::uint16_t index;
            const support::MapPoint_t* want;
            bool indexed;
        } cases[] = {
            {2, &a.indexed[1], true}, {1, &a.indexed[0], true}, {3, &a.points[0], false},
            {5, &a.points[2], false}, {4, &a.points[1], false}, {3, &a.points[0], false},
        };
        for (const Case_t& c : cases) {
            SCOPED_TRACE(c.index);
            MDB_point_type p;
            p.subdivision = 2;
            p.index = c.index;
            ASSERT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_OK);
            EXPECT_EQ(p.type, c.want->type);
            EXPECT_EQ(p.latitude, ObjectsSemi(a.lat) + c.want->dlat * 256);
            EXPECT_EQ(p.longitude, ObjectsSemi(a.lon) + c.want->dlon * 256);
            if (c.want->info) {
                EXPECT_EQ(p.label, -1);
                EXPECT_EQ(p.info, static_cast<std::int32_t>(c.want->label));
            } else {
                EXPECT_EQ(p.label, static_cast<std::int32_t>(c.want->label));
                EXPECT_EQ(p.info, -1);
            }
            // Indexed points carry no subtype and read 0, as do ordinary points described without
            // one. In this sample only the point with subtype 5 gives another value.
            EXPECT_EQ(p.subtype, c.want->subtype > 0 && !c.indexed ? c.want->subtype : 0);
        }
        MDB_point_type p;
        p.subdivision = 2;
        // Two indexed and three ordinary points end at index 5, so 6 is just past the end and is
        // not found. A subdivision number that does not exist is bad data instead, which lets a
        // caller stop a loop at the first answer without hiding the second.
        p.index = 6;
        EXPECT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_NOT_FOUND);
        p.subdivision = 9;
        p.index = 1;
        EXPECT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_BAD_DATA);
    }
}

TEST(StandardObjects, LinesAndAreasDecodeTheirStreams)
{
    for (std::uint32_t block : {512u, 5u, 1u}) {
        SCOPED_TRACE(block);
        const MapDesc_t d = SampleMap();
        ObjectsMap_t m(d, block);
        const MapSubdiv_t& a = d.subdivs[0].children[0];
        MDB_line_type line;
        line.shape.subdivision = 2;
        for (std::uint16_t index : {1, 2, 1}) {
            SCOPED_TRACE(index);
            line.shape.index = index;
            ASSERT_EQ(MDB_line_decode(&m.map, &line, 257, nullptr), MDB_OK);
            const MapShape_t& want = a.lines[index - 1];
            ObjectsExpectPoints(line.shape.points, Expected(a, want, 24));
            EXPECT_EQ(line.shape.type, 6);
            EXPECT_EQ(line.direction, want.direction ? 1 : 0);
            EXPECT_EQ(line.net_road, want.netRoad ? static_cast<std::int32_t>(want.label) : -1);
            EXPECT_EQ(line.shape.label, want.netRoad ? -1 : static_cast<std::int32_t>(want.label));
        }
        line.shape.index = 1;
        ASSERT_EQ(MDB_line_decode(&m.map, &line, 257, nullptr), MDB_OK);
        const auto want = Expected(a, a.lines[0], 24);
        // The latitude offsets run -20, -21, -19, 39981, 39981 and the longitudes 10, 15, 315,
        // 308, 308. Each edge of the box therefore comes from a different point, and mixing up two
        // edges would show.
        EXPECT_EQ(line.shape.north, want[3].lat);
        EXPECT_EQ(line.shape.east, want[2].lon);
        EXPECT_EQ(line.shape.south, want[1].lat);
        EXPECT_EQ(line.shape.west, want[0].lon);
        // The detail count decides how much of the shape is produced: 0 gives no points, 1 gives
        // the starting point with a box around it alone, and from 2 on these tests get the whole
        // shape. All three are successes.
        ASSERT_EQ(MDB_line_decode(&m.map, &line, 1, nullptr), MDB_OK);
        ASSERT_EQ(line.shape.points.size(), 1u);
        EXPECT_EQ(line.shape.north, want[0].lat);
        ASSERT_EQ(MDB_line_decode(&m.map, &line, 0, nullptr), MDB_OK);
        EXPECT_TRUE(line.shape.points.empty());

        MDB_area_type area;
        area.subdivision = 3;
        area.index = 1;
        ASSERT_EQ(MDB_area_decode(&m.map, &area, nullptr, 258), MDB_OK);
        ObjectsExpectPoints(area.points, Expected(d.subdivs[0].children[1], a.areas[0], 24));
        EXPECT_EQ(area.type, 0x3C);
        EXPECT_EQ(area.label, 0x55);
        area.index = 2;
        EXPECT_EQ(MDB_area_decode(&m.map, &area, nullptr, 258), MDB_NOT_FOUND);
        // Subdivision 3 has an area but no lines. An absent kind must be answered as not found,
        // not by reading the bytes of the next kind as a line.
        line.shape.subdivision = 3;
        line.shape.index = 1;
        EXPECT_EQ(MDB_line_decode(&m.map, &line, 257, nullptr), MDB_NOT_FOUND);
    }
}

TEST(StandardObjects, WriterMatchesAHandWrittenLine)
{
    // Type 0x46: type 6 with its direction bit. Base byte 0: both widths 2 bits with varying
    // signs, so each delta takes 3 bits; -4 is an escape adding 3 to the next magnitude.
    // Bits, first lowest: 0 0 | 001 (escape) 010 (2) | 111 (-1): longitude +5, latitude -1.
    const Bytes_t hand = {0x46, 0x23, 0x01, 0x00, 0x0A, 0x00, 0xEC, 0xFF, 0x02, 0x00, 0x50, 0x07};
    MapShape_t line;
    line.type = 6;
    line.direction = true;
    line.label = 0x123;
    line.dlon = 10;
    line.dlat = -20;
    line.deltas = {{5, -1}};
    // Widths and sign form are fixed by hand, so the writer has one possible result to compare
    // with the bytes above. Two bits of width and one of sign make the 3-bit deltas.
    line.lonWidth = 0;
    line.latWidth = 0;
    line.signedDeltas = true;
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lat = 0x1000;
    s.lon = 0x2000;
    s.lines.push_back(line);
    d.subdivs.push_back(s);
    const support::BuiltMap_t built = support::BuildMap(d);
    const Bytes_t& rgn = built.files.at("12345678.RGN");
    // The line is the only object in the map, so its record is the last 12 bytes of the file:
    // type, 3-byte label, two 2-byte deltas, stream length 2, base byte and the two stream bytes.
    EXPECT_EQ(Bytes_t(rgn.end() - 12, rgn.end()), hand);

    ObjectsMap_t m(d);
    MDB_line_type l;
    l.shape.subdivision = 1;
    l.shape.index = 1;
    ASSERT_EQ(MDB_line_decode(&m.map, &l, 2, nullptr), MDB_OK);
    EXPECT_EQ(l.shape.type, 6);
    EXPECT_EQ(l.direction, 1);
    ObjectsExpectPoints(l.shape.points, {{ObjectsSemi(0x1000 - 20), ObjectsSemi(0x2000 + 10)}, {ObjectsSemi(0x1000 - 21), ObjectsSemi(0x2000 + 15)}});
}

TEST(StandardObjects, FlagBitsStayInTheLatitudeOnRequest)
{
    MapShape_t line;
    line.type = 1;
    line.flagBits = true;
    line.deltas = {{3, 3}, {4, 4}, {5, 5}};
    // There is one flag for each point, the starting point included, so three deltas need four
    // flags.
    line.pointFlags = {1, 0, 1, 1};
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lines.push_back(line);
    d.subdivs.push_back(s);
    ObjectsMap_t m(d);
    MDB_line_type l;
    l.shape.subdivision = 1;
    l.shape.index = 1;
    ASSERT_EQ(MDB_line_decode(&m.map, &l, 2 | MDB_DETAIL_FLAG_BITS, nullptr), MDB_OK);
    ASSERT_EQ(l.shape.points.size(), 4u);
    // At 24 bits the low 8 bits of a decoded latitude are zero, which leaves room to return the
    // flag there. Without the request they must stay zero, or the position would be slightly off.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(l.shape.points[i].lat & 0xFF, line.pointFlags[i]) << i;
    ASSERT_EQ(MDB_line_decode(&m.map, &l, 2, nullptr), MDB_OK);
    ASSERT_EQ(l.shape.points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(l.shape.points[i].lat & 0xFF, 0) << i;
    EXPECT_EQ(l.shape.points[3].lat, ObjectsSemi(12));
}

TEST(StandardObjects, CriteriaFilterObjects)
{
    const MapDesc_t d = SampleMap();
    ObjectsMap_t m(d);
    MDB_criteria_type include;
    // In mode 1 an object passes only if its type and subtype are listed. A criteria record left
    // in its initial mode works the other way round and drops what is listed.
    include.mode = 1;
    // The index is the type and each bit is a subtype, so this admits type 0x30 with subtype 5.
    // Point 3 has both, while point 4 is of type 0x31 and is skipped.
    include.types[0x30] = 1u << 5;
    m.map.query.criteria = &include;
    MDB_point_type p;
    p.subdivision = 2;
    p.index = 3;
    EXPECT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_OK);
    p.index = 4;
    EXPECT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_NOT_FOUND);
    MDB_criteria_type exclude;
    exclude.types[0x06] = 1;
    // The map keeps a pointer, so the criteria must live for as long as objects are decoded with
    // them. Setting it back to null ends the filtering, and the line just refused decodes again.
    m.map.query.criteria = &exclude;
    MDB_line_type l;
    l.shape.subdivision = 2;
    l.shape.index = 1;
    EXPECT_EQ(MDB_line_decode(&m.map, &l, 2, nullptr), MDB_NOT_FOUND);
    m.map.query.criteria = nullptr;
    EXPECT_EQ(MDB_line_decode(&m.map, &l, 2, nullptr), MDB_OK);

    // 37 is 32 + 5, so it tests the same bit as subtype 5.
    EXPECT_TRUE(MDB_criteria_test(&include, 0x30, 37));  // subtype bits wrap at 32
    EXPECT_FALSE(MDB_criteria_test(&include, 0x31, 5));
    EXPECT_TRUE(MDB_criteria_test(&exclude, 0x07, 0));
    // Only bit 0 of type 6 is set, so subtype 0 is excluded and subtype 1 still passes.
    EXPECT_TRUE(MDB_criteria_test(&exclude, 0x06, 1));
}

TEST(StandardObjects, MalformedSubdivisionsAnswerBadData)
{
    struct Case_t {
        const char* label;
        // Each function damages the stored files in place. It gets a map with subdivision 2
        // loaded, so it can work out byte positions from the engine's own offsets instead of fixed
        // numbers.
        void (*spoil)(Bytes_t& tre, Bytes_t& rgn, const MDB_map_type& map);
    } cases[] = {
        {"pointers out of order",
         [](Bytes_t&, Bytes_t& rgn, const MDB_map_type& map) {
             // Subdivision 2 holds four kinds: its table's second pointer before its first.
             const std::uint32_t at = map.rgn.data_offset + map.tre.subdiv.rgn_offset;
             rgn[at + 2] = 1;
             rgn[at + 3] = 0;
         }},
        {"stream longer than its section",
         [](Bytes_t&, Bytes_t& rgn, const MDB_map_type& map) {
             const std::uint32_t at = map.rgn.data_offset + map.tre.subdiv.rgn_offset + map.rgn.cursor[MDB_SEC_LINES].start;
             // A line record has 8 bytes of type, label and deltas before its stream length.
             // Setting that byte to 0xF0 claims 240 stream bytes, more than the section holds.
             rgn[at + 8] = 0xF0;
         }},
        {"data beyond the RGN data section",
         [](Bytes_t& tre, Bytes_t&, const MDB_map_type& map) {
             // The record of subdivision 1 takes 16 bytes, so this is the start of the record of
             // subdivision 2. Its third byte is the high byte of the data offset, and 0x10 there
             // turns offset 8 into 0x100008.
             const std::uint32_t at = map.tre.subdiv_offset + 16;
             tre[at + 2] = 0x10;
         }},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        auto image = std::make_shared<MemImage_t>();
        support::BuildMap(SampleMap()).InstallInto(*image);
        {
            // The probe is a map of its own and is gone before the real one is opened. The second
            // open therefore starts from the damaged bytes and does not inherit anything the probe
            // had already read.
            MDB_map_type probe;
            ASSERT_EQ(MDB_open_map(&probe, "12345678", nullptr, MemImage_t::Location(image)), MDB_OK);
            ASSERT_EQ(MDB_load_subdivision(&probe, 2, false), MDB_OK);
            // The sections must be set up after the subdivision is loaded, because the stream case
            // reads the start of the line section from the cursors.
            ASSERT_EQ(MDB_setup_sections(&probe), MDB_OK);
            c.spoil(*image->Find("12345678.TRE"), *image->Find("12345678.RGN"), probe);
        }
        MDB_map_type map;
        ASSERT_EQ(MDB_open_map(&map, "12345678", nullptr, MemImage_t::Location(image)), MDB_OK);
        MDB_line_type l;
        l.shape.subdivision = 2;
        l.shape.index = 1;
        EXPECT_EQ(MDB_line_decode(&map, &l, 257, nullptr), MDB_BAD_DATA);
    }
}

TEST(SupportReads, FieldsAndBitRanges)
{
    auto image = std::make_shared<MemImage_t>();
    image->Put("F", {0x03, 0x02, 0x01, 0x04, 0x00, 0x01, 0x08, 0x00, 0x00, 0x01});
    MDB_file_ptr f;
    ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &f, "F"), 0);
    std::uint32_t pos = 0, v = 0;
    // The low bits of the first byte give the width, and the rest is the value. 0x03 is one byte,
    // 3 >> 1 = 1; 02 01 is two bytes, 0x0102 >> 2 = 0x40; three and four bytes both drop 3 bits,
    // so 0x01000008 >> 3 = 0x200001. The widths 1 + 2 + 3 + 4 account for the final position of
    // 10.
    const std::uint32_t expect[] = {1, 0x40, 0x2000, 0x200001};
    for (std::uint32_t e : expect) {
        ASSERT_EQ(MDB_fieldnum_at(f, &pos, &v, "test field"), MDB_OK);
        EXPECT_EQ(v, e);
    }
    EXPECT_EQ(pos, 10u);
    EXPECT_EQ(MDB_fieldnum_at(f, &pos, &v, "test field"), MDB_BAD_DATA);
    EXPECT_STREQ("test field", MDB_last_failure().what);
    EXPECT_EQ(10u, MDB_last_failure().offset);
    // A field whose width byte promises more bytes than the file has left.
    image->Put("G", {0x01, 0x08, 0x07});
    MDB_file_ptr g;
    ASSERT_EQ(MDB_file_open(MemImage_t::Location(image), &g, "G"), 0);
    // The field begins at byte 1 with 0x08, the mark of a four-byte field, but two bytes are left.
    pos = 1;
    EXPECT_EQ(MDB_fieldnum_at(g, &pos, &v, "short field"), MDB_BAD_DATA);
    EXPECT_STREQ("short field", MDB_last_failure().what);
    EXPECT_EQ(1u, pos) << "the position stays where the field began";

    const std::uint8_t bytes[] = {0xA3, 0x5C, 0xFF};
    // Both bit numbers are inclusive and count from the lowest bit of the first byte. The bytes A3
    // 5C read as 0x5CA3, and bits 4 to 11 of that are 0xCA.
    EXPECT_EQ(MDB_get_bits(bytes, 3, 4, 11, &v), MDB_OK);
    EXPECT_EQ(v, 0xCAu);
    // Bits 0 to 32 are 33 bits and cannot fit the 32-bit result, which is bad data even though the
    // range also runs past the array. Bits 20 to 24 are narrow enough, but three bytes end at bit
    // 23, so that range is not found.
    EXPECT_EQ(MDB_get_bits(bytes, 3, 0, 32, &v), MDB_BAD_DATA);
    EXPECT_EQ(MDB_get_bits(bytes, 3, 20, 24, &v), MDB_NOT_FOUND);
    // Zero still counts as one bit wide, so a width taken from this function is never 0.
    EXPECT_EQ(MDB_bit_length(0), 1);
    EXPECT_EQ(MDB_bit_length(1), 1);
    EXPECT_EQ(MDB_bit_length(2), 2);
    EXPECT_EQ(MDB_bit_length(0x80000000u), 32);
}

TEST(ExtraPrecision, RefinedShapesOfManyPointsAndPoints)
{
    // The corrections can be stored in two forms, and both must give the same positions wherever
    // both apply. Form 0 is the stream and form 1 the list.
    for (std::uint8_t form : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(form));
        MapDesc_t d;
        d.levels = {{0, 24}};
        // Two extra bits divide a map unit into four, so one correction step is 256 / 4 = 64
        // semicircles. This is the 64 used in the expected values below.
        d.extraBits = 2;
        d.refineForm = form;
        MapSubdiv_t s;
        s.lat = 0x1000;
        s.lon = 0x2000;
        MapShape_t line;
        line.type = 2;
        // With the starting point this makes 300 points, more than the detail count of 257 used
        // below, so the limit on corrections really takes effect.
        for (int i = 0; i < 299; ++i) line.deltas.push_back({1 + i % 3, (i % 5) - 2});
        for (int i = 0; i < 300; ++i) line.refine.push_back({i % 4 - 2, 1 - i % 3});
        s.lines.push_back(line);
        MapShape_t area;
        area.type = 0x10;
        area.deltas = {{10, 0}, {0, 10}};
        area.refine = {{1, 1}, {-1, 0}, {0, -2}};
        s.areas.push_back(area);
        s.indexed.push_back({0x20, 5, 5, 0, false, -1, 1, -1});
        s.points.push_back({0x21, 6, 6, 0, false, -1, -2, 1});
        d.subdivs.push_back(s);
        ObjectsMap_t m(d, 64);
        ASSERT_EQ(m.map.tre.subdiv.number, 0);
        // The stream form corrects no more points than the detail counts; the list form has no
        // such limit.
        auto check = [&](const MDB_shape_type& got, const MapShape_t& want, std::size_t detail = 0x7FFF) {
            std::vector<MDB_position_type> expect = Expected(s, want, 24);
            // Masking with 0x7FFF takes the top bit out of the detail value, which is not part of
            // the count. For 0x8000 | 299 the stream form corrects 299 points and leaves the last
            // of the 300 as it was.
            const std::size_t limit = form == 0 ? std::min(expect.size(), detail & 0x7FFF) : expect.size();
            for (std::size_t i = 0; i < limit; ++i) {
                expect[i].lon += want.refine[i].first * 64;
                expect[i].lat += want.refine[i].second * 64;
            }
            ObjectsExpectPoints(got.points, expect);
        };
        MDB_line_type l;
        l.shape.subdivision = 1;
        l.shape.index = 1;
        ASSERT_EQ(MDB_line_decode(&m.map, &l, 257, nullptr), MDB_OK) << "refined up to the detail count";
        ASSERT_EQ(l.shape.points.size(), 300u);
        check(l.shape, line, 257);
        MDB_area_type a;
        a.subdivision = 1;
        a.index = 1;
        ASSERT_EQ(MDB_area_decode(&m.map, &a, nullptr, 258), MDB_OK);
        check(a, area, 258);
        // Reading the line again after the area walks the extra data from its start; a detail
        // count of 2 refines the first two points only, the largest count every point.
        for (std::size_t detail : {257u, 2u, 0x7FFFu, 0x8000u | 299u}) {
            SCOPED_TRACE(detail);
            ASSERT_EQ(MDB_line_decode(&m.map, &l, static_cast<std::uint32_t>(detail), nullptr), MDB_OK);
            check(l.shape, line, detail);
        }

        MDB_point_type p;
        p.subdivision = 1;
        // The second point is read before the first, so the corrections cannot simply be consumed
        // in order. Index 2 is the ordinary point, since the indexed one is counted first: 6 map
        // units less two steps is 6 * 256 - 128.
        p.index = 2;
        ASSERT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_OK);
        EXPECT_EQ(p.longitude, ObjectsSemi(0x2000 + 6) - 2 * 64);
        EXPECT_EQ(p.latitude, ObjectsSemi(0x1000 + 6) + 1 * 64);
        p.index = 1;
        ASSERT_EQ(MDB_point_decode(&m.map, &p, nullptr), MDB_OK);
        EXPECT_EQ(p.longitude, ObjectsSemi(0x2000 + 5) + 1 * 64);
        EXPECT_EQ(p.latitude, ObjectsSemi(0x1000 + 5) - 1 * 64);
    }
}

namespace {

// Every object of every detailed subdivision, as text, read through the record given.
std::string DecodeAll(MDB_map_type* map)
{
    std::string out;
    // The level is set and the walk reset first, so every call starts at the first subdivision
    // whatever the record was used for before. The repeated calls in the tests below depend on
    // this.
    map->query.level = map->tre.lowest_level;
    MDB_reset_walk(map);
    MDB_point_type p;
    MDB_line_type l;
    while (MDB_next_subdivision(map, map->query.level) == MDB_OK) {
        const std::uint16_t n = map->tre.subdiv.number;
        // The number of points is not asked for: the index rises until an answer other than
        // MDB_OK. Any failure ends the loop the same way, and it shows up later as text that
        // differs from the baseline.
        for (std::uint16_t i = 1;; ++i) {
            p.subdivision = n;
            p.index = i;
            if (MDB_point_decode(map, &p, nullptr) != MDB_OK) break;
            out += std::to_string(p.latitude) + "," + std::to_string(p.longitude) + ";";
        }
        for (std::uint16_t i = 1;; ++i) {
            l.shape.subdivision = n;
            l.shape.index = i;
            if (MDB_line_decode(map, &l, 257, nullptr) != MDB_OK) break;
            for (const MDB_position_type& q : l.shape.points) out += std::to_string(q.lat) + "," + std::to_string(q.lon) + " ";
        }
    }
    return out;
}

} // namespace

TEST(Concurrency, RecordCopiesDecodeOnTwoThreadsAtOnce)
{
    MapDesc_t d = SampleMap();
    // Thirty more copies of the first child make 32 detailed subdivisions, enough work for the two
    // threads to overlap.
    for (int i = 0; i < 30; ++i) d.subdivs[0].children.push_back(d.subdivs[0].children[0]);
    ObjectsMap_t m(d, 16);  // small blocks: the readers reload blocks all the time
    const std::string expected = DecodeAll(&m.map);
    ASSERT_FALSE(expected.empty());
    MDB_map_type copy;
    // Each thread gets its own record, since walking and decoding change the cursors and the
    // loaded subdivision. The copy is made before the worker starts, while nothing else uses the
    // original.
    MDB_copy_map_rec(&copy, &m.map);
    std::string a, b;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) a += DecodeAll(&copy);
    });
    for (int i = 0; i < 20; ++i) b += DecodeAll(&m.map);
    // The worker writes to a and uses the copy, so both the comparison and the release of the copy
    // have to wait until it has ended.
    worker.join();
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += expected;
    EXPECT_EQ(a, twenty);
    EXPECT_EQ(b, twenty);
    MDB_map_copy_free(&copy);
}

TEST(Exceptions, FileLayerExceptionsPassThroughAndLeaveTheRecordUsable)
{
    const MapDesc_t d = SampleMap();
    ObjectsMap_t m(d, 8);
    const std::string expected = DecodeAll(&m.map);
    int thrown = 0;
    // Moving the failing read along one step at a time breaks the decoding off at many different
    // places, such as while loading a subdivision or in the middle of a stream.
    for (long reads = 0; reads < 40; ++reads) {
        m.image->FailAfter(reads);
        try {
            DecodeAll(&m.map);
        } catch (const support::MediaGone_t&) {
            ++thrown;
        }
        // Failures must be switched off before the check, which reads the same map again. Nothing
        // is reopened in between, so a cursor left half moved would change the text.
        m.image->FailAfter(-1);
        // The coordinate-stream lock was released and the cursors are still sound.
        EXPECT_EQ(DecodeAll(&m.map), expected) << reads;
    }
    // Without this count the test would also pass if no read had failed at all.
    EXPECT_GT(thrown, 5);
}

TEST(Subdivisions, WriterMatchesHandWrittenRecords)
{
    // Subdivision 1 (16 bytes): RGN offset 0 with kind 1 (points); centre longitude 0x200000,
    // latitude 0x100000; half width 0x400 with the last-child bit; half height 0x400; first
    // child 2. Subdivision 2 (most detailed level, 14 bytes): offset 8 with kinds 0xF.
    const Bytes_t records = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x20, 0x00, 0x00, 0x10, 0x00, 0x84, 0x00, 0x04,
                             0x02, 0x00, 0x08, 0x00, 0x00, 0xF0, 0x00, 0xC0, 0x1F, 0x00, 0x00, 0x10, 0x00, 0x40,
                             0x00, 0x40};
    // The point of subdivision 1: type 0x10, label 0x77, deltas 3 and -4.
    const Bytes_t point = {0x10, 0x77, 0x00, 0x00, 0x03, 0x00, 0xFC, 0xFF};
    const support::BuiltMap_t built = support::BuildMap(SampleMap());
    const Bytes_t& tre = built.files.at("12345678.TRE");
    // Only the low two bytes of the offset are read, which is enough because this map's tables lie
    // within the first 64 KB.
    const std::uint32_t at = tre[0x29] | tre[0x2A] << 8;
    EXPECT_EQ(Bytes_t(tre.begin() + at, tre.begin() + at + records.size()), records);
    const Bytes_t& rgn = built.files.at("12345678.RGN");
    const std::uint32_t data = rgn[0x15] | rgn[0x16] << 8;
    // One point record is 8 bytes long and is all the data of subdivision 1, which is why the data
    // of subdivision 2 starts at offset 8 in the records above.
    EXPECT_EQ(Bytes_t(rgn.begin() + data, rgn.begin() + data + 8), point);
}

TEST(StandardObjects, WidestLatitudeWidthFromBaseByteF0)
{
    // Base byte 0xF0: 2-bit longitude and 23-bit latitude deltas. Bits, first lowest: 1 0
    // (longitude fixed, positive), 1 1 (latitude fixed, negative), 11 (3), then 0x400000 in 23
    // bits: the bytes 3D 00 00 10.
    MapShape_t line;
    line.type = 1;
    line.deltas = {{3, -0x400000}};
    line.lonWidth = 0;
    // The high half of the base byte holds the latitude width and the low half the longitude
    // width, so 15 and 0 make 0xF0. The bit counts do not rise evenly with these codes: 0 means 2
    // bits and 15 means 23.
    line.latWidth = 15;
    // Six bits come before the latitude value, so its single set bit, number 22, lands at stream
    // bit 28. That is bit 4 of the fourth byte, hence 0x10.
    EXPECT_EQ(support::EncodeStream(line), (Bytes_t{0xF0, 0x3D, 0x00, 0x00, 0x10}));
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lat = 0x200000;
    s.lines.push_back(line);
    d.subdivs.push_back(s);
    ObjectsMap_t m(d);
    MDB_line_type l;
    l.shape.subdivision = 1;
    l.shape.index = 1;
    ASSERT_EQ(MDB_line_decode(&m.map, &l, 2, nullptr), MDB_OK);
    // The step crosses the equator: 0x200000 - 0x400000 = -0x200000 map units, which is
    // -0x20000000 after scaling.
    ObjectsExpectPoints(l.shape.points, {{0x20000000, 0}, {-0x20000000, 3 * 256}});
}
