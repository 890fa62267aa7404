// Grouped address points: blocks of the extended-point section whose members share their
// field records, type bytes and coordinate differences, as the point search and reading by id
// deliver them, and what a malformed block gives.

#include "mapengine/objects/MDB_AddrGroup.h"
#include "mapengine/objects/MDB_ExtObjects.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/queries/MDB_AddrPoint.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapRoads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using support::Bytes_t;
using support::MapAddrMember_t;
using support::MapExtPoint_t;

// Builds small map images through the support writers, opens them and compares what the point
// search, reading by id, the address lookup and the field reader give with values worked out by
// hand. A test describes a block's members, a fixture turns them into map files, and only then is
// the map opened, so bytes are patched between building and opening. Positions are written in map
// units and read back in semicircles, 256 to the unit. Two hand-written byte blocks tie the writer
// to the format, and a sparse file source covers positions past 2 GiB.
constexpr std::int32_t kAddrGroupLat = 0x100000 << 8;  // subdivision centre, semicircles
constexpr std::int32_t kAddrGroupLon = 0x200000 << 8;

// Base value 0xFF, three members: a 4-bit number with a label offset, a label offset, a text in
// the field; longitudes all growing, latitudes all falling (sign bits 1 0 1 1).
MapExtPoint_t BlockA()
{
    MapExtPoint_t b;
    // The block's own position is that of its first member. Later members give differences from
    // the member before, so the longitudes here run 4, 4 + 3 = 7, 7 + 2 = 9 and the latitudes -2,
    // -3, -7.
    b.dlon = 4;
    b.dlat = -2;
    b.base = 0xFF;
    MapAddrMember_t m1;
    // The type byte holds the kind in its upper three bits and the subtype below them: kind 6 with
    // subtype 3 is 0xC3. The search reports kind k as type 0x10B + k, so the three members come
    // out as 0x10B, 0x10D and 0x111.
    m1.kind = 0;
    m1.subtype = 1;
    m1.label = 0x123;
    m1.number = 5;
    // No number is set for this member or the next one, so their field records carry none and the
    // reader has to hand on the 5 of the first member.
    MapAddrMember_t m2;
    m2.kind = 2;
    m2.label = 0x45;
    m2.dlon = 3;
    m2.dlat = -1;
    MapAddrMember_t m3;
    m3.kind = 6;
    m3.subtype = 3;
    m3.text = {'A', 'B'};
    m3.dlon = 2;
    m3.dlat = -4;
    b.members = {m1, m2, m3};
    return b;
}

// The second byte is the member count less one. The length byte 0x27 is 19 * 2 + 1, and its 19
// bytes run from the base value to the end of the differences: 1 + (5 + 4 + 3) + 3 + 3. Tests that
// patch or locate bytes count offsets from the start of this array, so a change here moves them.
const Bytes_t kBlockA = {0x0A, 0x02, 0x04, 0x00, 0xFE, 0xFF,  // record: type 10, 3 members, position
                         0xE0, 0x27, 0xFF,                    // header, 19 bytes, base value
                         0x59, 0x03, 0x23, 0x01, 0x00,        // number 5, label 0x123
                         0x18, 0x45, 0x00, 0x00,              // label 0x45
                         0x12, 0x41, 0x42,                    // text in the field
                         0x01, 0x40, 0xC3,                    // type bytes
                         0xB3, 0x12, 0x40};                   // 1011, 3 1, 2 4

// A 2-byte base value and an extension byte 3: numbers of 10 bits, the first completed by a
// byte; longitudes of both signs (sign bits 0 1 1), a zero difference without its sign bit.
MapExtPoint_t BlockB()
{
    MapExtPoint_t b;
    b.base = 0x102;
    b.extension = 3;
    // The members' longitudes do not share one sign, so each nonzero longitude difference brings
    // its own sign bit, while the latitudes still share theirs.
    b.lonSign = 0;
    MapAddrMember_t m1;
    m1.label = 0x10;
    m1.number = 0x2AB;
    MapAddrMember_t m2;
    m2.label = 0x20;
    m2.dlon = -2;
    m2.dlat = -1;
    MapAddrMember_t m3;
    m3.label = 0x30;
    m3.dlon = 0;
    m3.dlat = -3;
    b.members = {m1, m2, m3};
    return b;
}

// The length byte 0x31 stands for 24: 2 + 1 + (7 + 4 + 4) + 3 + 3. The last three bytes, read from
// the top bit down, are 011, then 0010 and sign 1 for -2, 0001 for 1, 0000 for the zero
// difference, 0011 for 3, and four bits of padding.
const Bytes_t kBlockB = {0x0A, 0x02, 0x00, 0x00, 0x00, 0x00,  //
                         0xE6, 0x31, 0x02, 0x01, 0x03,        // 24 bytes, base 0x102, extension 3
                         0xBB, 0x3A, 0x00, 0x02, 0x10, 0x00, 0x00,  // number 0x2AB, label 0x10
                         0x18, 0x20, 0x00, 0x00,              //
                         0x18, 0x30, 0x00, 0x00,              //
                         0x00, 0x00, 0x00,                    //
                         0x65, 0x10, 0x30};                   // 011, 2- 1, 0 3

// An ungrouped point, placed next to a block to show that the search gets into and out of the
// block at the right record. Its latitude difference stays at the default, and type t is reported
// as 0x100 + t.
MapExtPoint_t Plain(std::uint8_t type, std::int16_t dlon, std::uint32_t label)
{
    MapExtPoint_t p;
    p.type = type;
    p.dlon = dlon;
    p.label = label;
    return p;
}

// Holds one map with a single subdivision of extended points. The constructor only builds the
// files; nothing is installed or opened until Open, which leaves the bytes open to patching
// through Rgn in between.
struct GroupMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    support::BuiltMap_t built;
    MDB_map_type map;

    explicit GroupMap_t(const std::vector<MapExtPoint_t>& points, unsigned extraBits = 0)
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        d.extraBits = static_cast<std::uint8_t>(extraBits);
        support::MapSubdiv_t s;
        // The description takes the centre in map units while the constants are semicircles:
        // 0x10000000 >> 8 is 0x100000.
        s.lat = kAddrGroupLat >> 8;
        s.lon = kAddrGroupLon >> 8;
        s.extPoints = points;
        d.subdivs.push_back(s);
        built = support::BuildMap(d);
    }
    // Gives a reference into the built files, so a byte written through it before Open is part of
    // the map that gets opened.
    Bytes_t& Rgn() { return built.files.at("12345678.RGN"); }
    // Where bytes stand in RGN.
    std::size_t Find(const Bytes_t& bytes)
    {
        // Finds the first match only, so the pattern must be long enough to occur once; an
        // unmatched pattern gives npos, which callers check before they use the offset.
        auto it = std::search(Rgn().begin(), Rgn().end(), bytes.begin(), bytes.end());
        return it == Rgn().end() ? std::string::npos : static_cast<std::size_t>(it - Rgn().begin());
    }
    int Open()
    {
        built.InstallInto(*image);
        return MDB_open_map(&map, "12345678", nullptr, support::MemImage_t::Location(image));
    }
    // Runs for maps that were never opened too, as in the writer test, where the map is still in
    // its default state. The image is a member and therefore outlives this call.
    ~GroupMap_t() { MDB_close_map(&map); }
};

// Collects points until the search stops giving MDB_OK and hands the ending status back in last:
// MDB_NOT_FOUND is a normal end, MDB_BAD_DATA a broken block.
std::vector<MDB_point_type> SearchAll(MDB_map_type* map, int* last)
{
    std::vector<MDB_point_type> found;
    MDB_point_type p;
    int st = MDB_point_first(map, &p, nullptr);
    // The limit of 50 ends a search that would never finish. In that case last stays MDB_OK, which
    // fails the tests that expect an end status. Test maps must hold fewer than 50 points; the
    // largest here has 41.
    for (; st == MDB_OK && found.size() < 50; st = MDB_point_next(map, &p, nullptr)) found.push_back(p);
    *last = st;
    return found;
}

// Checks the writer against the hand-written bytes, since the other tests read blocks made by that
// writer and would not notice an error shared by writer and reader.
TEST(AddrGroup, WriterMatchesTheHandWrittenBlocks)
{
    GroupMap_t a({BlockA()});
    EXPECT_NE(std::string::npos, a.Find(kBlockA));
    GroupMap_t b({BlockB()});
    const Bytes_t& rgn = b.Rgn();
    // Comparing the tail rather than searching also proves that nothing follows block B, which the
    // test of a block at the section end depends on.
    const Bytes_t tail(rgn.end() - static_cast<std::ptrdiff_t>(kBlockB.size()), rgn.end());
    EXPECT_EQ(kBlockB, tail) << "the section is the last thing in RGN";
}

TEST(AddrGroup, SearchDeliversEveryMemberAndGoesOnAfterTheBlock)
{
    GroupMap_t m({Plain(5, 1, 0x77), BlockA(), Plain(1, -1, 0x88)});
    const std::size_t block = m.Find(kBlockA);
    ASSERT_NE(std::string::npos, block);
    ASSERT_EQ(MDB_OK, m.Open());
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    EXPECT_EQ(MDB_NOT_FOUND, last);
    ASSERT_EQ(5u, found.size());
    EXPECT_EQ(0x105, found[0].type);
    EXPECT_EQ(0x77, found[0].label);

    struct Want_t {
        std::uint16_t type;
        std::uint8_t subtype;
        std::int32_t label;  // -1: the text's RGN position
        std::int16_t number;
        std::int32_t lon, lat;  // from the centre, map units
        std::size_t field;      // the field record's place in the block record
    };
    // The field offsets follow from the record layout: 6 bytes of record, 2 of header and length
    // and 1 of base value put the first field at 9; its 5 bytes lead to 14, and the next 4 to 18.
    const Want_t want[3] = {{0x10B, 1, 0x123, 5, 4, -2, 9},
                            {0x10D, 0, 0x45, 5, 7, -3, 14},
                            {0x111, 3, -1, 5, 9, -7, 18}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MDB_point_type& p = found[1 + i];
        EXPECT_EQ(want[i].type, p.type);
        EXPECT_EQ(want[i].subtype, p.subtype);
        // A text held in the field is given as its RGN position with the top bit set, which makes
        // the signed label negative. The text starts at 19, one code byte after the field's start
        // at 18.
        const std::int32_t label = want[i].label >= 0 ? want[i].label
                                                      : static_cast<std::int32_t>(0x80000000u + block + 19);
        EXPECT_EQ(label, p.label);
        // The group value is the base value plus one.
        EXPECT_EQ(0x100u, p.group_value) << "base value 0xFF: road line 256";
        EXPECT_EQ(want[i].number, p.group_number) << "a member without a number keeps the one before";
        EXPECT_EQ(static_cast<std::int32_t>(block + want[i].field), p.info);
        EXPECT_EQ(kAddrGroupLon + want[i].lon * 256, p.longitude);
        EXPECT_EQ(kAddrGroupLat + want[i].lat * 256, p.latitude);
        // Each member takes an index of its own. The point before the block has 1, the members 2
        // to 4, and the next record 5.
        EXPECT_EQ(MDB_ID_EXTENDED | (2 + i), p.index);
    }
    EXPECT_EQ(0x101, found[4].type);
    EXPECT_EQ(MDB_ID_EXTENDED | 5, found[4].index) << "the record after the block takes the index after its members";
    EXPECT_EQ(0x88, found[4].label);

    // By id, in any order, and the same as the search gave.
    for (int index : {4, 2, 3, 2, 5, 1}) {
        SCOPED_TRACE(index);
        MDB_point_type p;
        // Subdivision and index are all that reading by id is given. The index order goes back,
        // forward and over the block's edges, so a result that depended on the previous read would
        // differ from the search.
        p.subdivision = found[0].subdivision;
        p.index = static_cast<std::uint16_t>(MDB_ID_EXTENDED | index);
        ASSERT_EQ(MDB_OK, MDB_point_get(&m.map, &p, nullptr));
        const MDB_point_type& s = found[index - 1];
        EXPECT_EQ(s.type, p.type);
        EXPECT_EQ(s.label, p.label);
        EXPECT_EQ(s.latitude, p.latitude);
        EXPECT_EQ(s.longitude, p.longitude);
        EXPECT_EQ(s.group_number, p.group_number);
    }
    MDB_point_type past;
    past.subdivision = found[0].subdivision;
    // The subdivision holds five points counted by member, so 6 is the first index past the end.
    past.index = MDB_ID_EXTENDED | 6;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_point_get(&m.map, &past, nullptr));
}

TEST(AddrGroup, BlockAtTheSectionEndWithWideNumbersAndSignBits)
{
    GroupMap_t m({BlockB()});
    ASSERT_EQ(MDB_OK, m.Open());
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    EXPECT_EQ(MDB_NOT_FOUND, last);
    ASSERT_EQ(3u, found.size()) << "the members after the one that reached the section's end";
    // Running sums of the differences: longitude 0, 0 - 2, -2 + 0 and latitude 0, 0 - 1, -1 - 3. A
    // reader that took a sign bit for the zero difference would get the last latitude wrong.
    const std::int32_t lon[3] = {0, -2, -2}, lat[3] = {0, -1, -4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0x10B, found[i].type);
        // The base value 0x102 plus one gives the low part, and the extension byte 3 stands above
        // it from bit 17 on.
        EXPECT_EQ(0x103u | (3u << 17), found[i].group_value);
        EXPECT_EQ(0x2AB, found[i].group_number) << "10 bits, the last two from the completing byte";
        EXPECT_EQ(kAddrGroupLon + lon[i] * 256, found[i].longitude);
        EXPECT_EQ(kAddrGroupLat + lat[i] * 256, found[i].latitude);
    }
    EXPECT_EQ(0x20, found[1].label);
    EXPECT_EQ(0x30, found[2].label);
}

TEST(AddrGroup, CriteriaPickMembersByType)
{
    GroupMap_t m({BlockA(), Plain(5, 0, 0)});
    ASSERT_EQ(MDB_OK, m.Open());
    // The criteria are part of the opened map's query. The table is indexed by point type and each
    // entry is a mask of subtypes, so bit 3 under 0x111 picks the third member of block A and bit
    // 0 under 0x105 the plain point.
    MDB_criteria_type& c = m.map.query.kind_criteria[0];
    c.mode = 1;
    c.types[0x111] = 1u << 3;
    c.types[0x105] = 1u;
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(0x111, found[0].type);
    EXPECT_EQ(kAddrGroupLon + (9 << 8), found[0].longitude) << "the members skipped still move the group position";
    EXPECT_EQ(0x105, found[1].type);
}

// Forty members are more than the record's subtype can count, so the count has to come from the
// block's data. The plain point behind the block shows that the reader still finds the block's
// end.
TEST(AddrGroup, LargeBlockCountsItsMembersInTheData)
{
    MapExtPoint_t b;
    for (int i = 0; i < 40; ++i) {
        MapAddrMember_t mm;
        mm.label = static_cast<std::uint32_t>(i + 1);
        mm.dlon = i ? 1 : 0;
        // The latitude steps repeat as 0, 2, -2, so both signs occur and the sum is back at the
        // centre after every third member. Longitude grows by one unit per member, which makes
        // each position tell its member's place.
        mm.dlat = i % 3 == 0 ? 0 : (i % 3 == 1 ? 2 : -2);
        b.members.push_back(mm);
    }
    GroupMap_t m({b, Plain(1, 0, 0x99)});
    ASSERT_EQ(MDB_OK, m.Open());
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    ASSERT_EQ(41u, found.size());
    std::int32_t lat = kAddrGroupLat;
    for (int i = 0; i < 40; ++i) {
        lat += b.members[i].dlat * 256;
        EXPECT_EQ(i + 1, found[i].label);
        EXPECT_EQ(kAddrGroupLon + (i << 8), found[i].longitude);
        EXPECT_EQ(lat, found[i].latitude);
    }
    EXPECT_EQ(0x99, found[40].label);
}

TEST(AddrGroup, ExtraPrecisionOfTheBlockStartsTheGroup)
{
    // With two extra bits one step is 2^6 = 64 semicircles instead of 256. The correction moves
    // the block's start to 4 * 256 + 64 in longitude and -2 * 256 - 2 * 64 in latitude, and from
    // there the members' differences are counted in the fine unit too.
    MapExtPoint_t b = BlockA();
    b.refineLon = 1;  // e = 2: a quarter of a map unit
    b.refineLat = -2;
    GroupMap_t m({b, Plain(1, 0, 0)}, 2);
    ASSERT_EQ(MDB_OK, m.Open());
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    ASSERT_EQ(4u, found.size());
    const std::int32_t lon0 = kAddrGroupLon + (4 << 8) + (1 << 6), lat0 = kAddrGroupLat - (2 << 8) - (2 << 6);
    EXPECT_EQ(lon0, found[0].longitude);
    EXPECT_EQ(lat0, found[0].latitude);
    // Differences in units of 2^(32 - 24 - 2).
    EXPECT_EQ(lon0 + (3 << 6), found[1].longitude);
    EXPECT_EQ(lat0 - (1 << 6), found[1].latitude);
    EXPECT_EQ(kAddrGroupLon, found[3].longitude) << "the point after the block has no correction";
}

TEST(AddrGroup, GroupFirstAndNextDirectly)
{
    // One member: the block is complete after the first call.
    MapExtPoint_t one = BlockA();
    one.members.resize(1);
    GroupMap_t m({one});
    // The second byte is 0x00 here because the block has one member, so the pattern differs from
    // the start of block A.
    const std::size_t block = m.Find({0x0A, 0x00, 0x04, 0x00, 0xFE, 0xFF});
    ASSERT_NE(std::string::npos, block);
    ASSERT_EQ(MDB_OK, m.Open());
    MDB_point_type p;
    p.subdivision = 1;
    p.index = MDB_ID_EXTENDED | 1;
    ASSERT_EQ(MDB_OK, MDB_point_get(&m.map, &p, nullptr));
    EXPECT_EQ(0x10B, p.type);
    // A run position of 0 means that no block is being read, so asking for the next member has
    // nothing to go on from and gives MDB_BAD_DATA.
    EXPECT_EQ(0u, m.map.rgn.group.run_pos);
    EXPECT_EQ(MDB_BAD_DATA, MDB_addr_group_next(&m.map, &p));

    // Subtype 4 holds 5 members: the sixth index lies in a later block, and nothing is read.
    MDB_point_type q;
    q.subtype = 4;
    // With the cursor at 10 the five members take the indices 10 to 14. The position 0x7FFFFFF0
    // lies far beyond this small file, so reading there fails: MDB_OK for index 15 proves that the
    // block was passed over from its count alone, and the error for 14 that its data was wanted.
    m.map.rgn.cursor[MDB_SEC_EXT_POINTS].index = 10;
    q.index = MDB_ID_EXTENDED | 15;
    EXPECT_EQ(MDB_OK, MDB_addr_group_first(&m.map, &q, 0x7FFFFFF0u));
    EXPECT_EQ(0u, m.map.rgn.group.run_pos);
    q.index = MDB_ID_EXTENDED | 14;
    EXPECT_EQ(MDB_BAD_DATA, MDB_addr_group_first(&m.map, &q, 0x7FFFFFF0u)) << "the last member is read";
}

TEST(AddrGroup, MalformedBlocksAreBadData)
{
    struct Case_t {
        const char* what;
        std::size_t at;  // in kBlockA
        std::uint8_t byte;
    };
    // Each case changes one byte of a good block. For the lengths, 0xFF stands for 127 bytes and
    // 0x23 for 17, which leaves one of the three bytes of differences. The subtype 0x1F tells the
    // reader to take the member count from the data.
    const Case_t cases[] = {
        {"header without its top bits", 6, 0x60},
        {"length beyond the section", 7, 0xFF},
        {"length that cuts the differences", 7, 0x23},
        {"field longer than the block", 10, 0xFF},
        {"field code of 3 bytes running past the block", 9, 0xFF},
        {"member count from the data beyond the section", 1, 0x1F},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        GroupMap_t m({BlockA()});
        const std::size_t block = m.Find(kBlockA);
        ASSERT_NE(std::string::npos, block);
        // The patch must come before Open, which installs the built files into the image and opens
        // the map from there.
        m.Rgn()[block + c.at] = c.byte;
        ASSERT_EQ(MDB_OK, m.Open());
        int last = 0;
        SearchAll(&m.map, &last);
        // A search over the whole block must end in an error, and not in MDB_NOT_FOUND, which
        // would look like an ordinary end of the points.
        EXPECT_EQ(MDB_BAD_DATA, last);
        for (int index = 1; index <= 4; ++index) {
            MDB_point_type p;
            p.subdivision = 1;
            p.index = static_cast<std::uint16_t>(MDB_ID_EXTENDED | index);
            const int st = MDB_point_get(&m.map, &p, nullptr);
            // Reading by id may succeed for a member in front of the damage, and index 4 is past
            // the block's three members, so the three statuses are accepted here; what matters is
            // that the call returns one of them.
            EXPECT_TRUE(st == MDB_BAD_DATA || st == MDB_OK || st == MDB_NOT_FOUND) << st;
        }
    }
}

TEST(AddrGroup, BlockWithoutGeometryTableIsBadData)
{
    GroupMap_t m({BlockA()});
    // Clearing these four bytes of NET leaves the block itself unchanged, so the error comes from
    // the table that the differences need. Not even the first member is delivered.
    support::PutLe(m.built.files.at("12345678.NET"), 0x3B, 0, 4);
    ASSERT_EQ(MDB_OK, m.Open());
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    EXPECT_EQ(MDB_BAD_DATA, last);
    EXPECT_TRUE(found.empty());
}

// Address points along a road with its own geometry and address data: road 1 of three pieces,
// whose road-reference entry 2 is its first piece; its first stream gives node 0 the ranges
// 2..20 | 1..19 and node 1 30..50 | 31..51, its cities are 5 | 6 and then 7 | 7.
struct RoadGroupMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    std::uint32_t mainSt = 0;
    // A constructor cannot return the open status, so it is kept here and each test checks it
    // before using the map.
    int opened = -1;

    explicit RoadGroupMap_t(const std::vector<MapAddrMember_t>& members, bool address = true)
    {
        support::LblBuilder_t lbl;
        mainSt = lbl.AddLabel("MAIN ST");
        support::NetGraph_t g;
        g.lonBase = support::kGeoLonBase;
        g.latBase = support::kGeoLatBase;
        g.geometryTable = 1;
        g.shiftValue = 10;
        g.nodes.resize(7);
        for (int i = 0; i < 7; ++i) {
            g.nodes[i].dlon = static_cast<std::int16_t>(10 * i);
            g.nodes[i].dlat = static_cast<std::int16_t>(-3 * i);
            // The nodes form a chain: the links from nodes 0 and 1 belong to road 0, those from 2
            // to 5 to road 1, which is why road 1 names node 2 as its first.
            if (i < 6) g.nodes[i].links = {{static_cast<std::uint8_t>(i < 2 ? 0 : 1), static_cast<std::uint16_t>(i + 1)}};
        }
        support::NetRoad_t straight;
        straight.cls = 0x06;
        support::NetRoad_t pieces;
        pieces.cls = 0x03;
        pieces.onePiece = false;
        pieces.firstNode = 2;
        pieces.countWidth = 6;
        pieces.counts = {0x01, 0x02};
        pieces.labels = {mainSt};
        pieces.hasAddress = address;
        support::AddrData_t& a = pieces.address;
        a.nodes = 2;
        a.postal.mode = 2;
        a.postal.single = 9;
        a.city.mode = 0;
        a.city.runs = {{1, 3, {5, 6}}, {1, 0, {7}}};
        a.first.start = 2;
        a.first.nodes = {{support::HnumRange_t{{{2, 20, 1}, {1, 19, 2}}}},
                         {support::HnumRange_t{{{30, 50, 1}, {31, 51, 2}}}}};
        g.roads = {straight, pieces};
        support::BuiltNet_t net = support::BuildNet(g);
        const std::uint32_t r0 = net.roadOffsets[0], r1 = net.roadOffsets[1];
        // One entry for each further piece of road 1; the entry for road 0 goes before or after
        // them by offset, which keeps the index in rising order of road offsets whichever way the
        // builder laid the roads out.
        std::vector<support::RoadIndexEntry_t> index = {{r1, 0, 1}, {r1, 1, 1}};
        index.insert(r0 < r1 ? index.begin() : index.end(), {r0, 0, 1});
        net.net = support::WithRoadIndex(net.net, index);

        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = support::kGeoLatBase >> 8;
        s.lon = support::kGeoLonBase >> 8;
        s.halfWidth = 0x4000;
        s.halfHeight = 0x4000;
        s.roadRefs = support::RoadRefGroup(1, {0}, {{1, 0}, {1, 1}, {1, 2}});
        MapExtPoint_t block;
        block.base = 1;  // road line 2
        block.members = members;
        s.extPoints = {block};
        d.subdivs.push_back(s);
        std::vector<std::uint32_t> symbols;
        for (std::uint32_t i = 0; i < 16; ++i) {
            symbols.push_back(i);
            d.geometryCodes.push_back({i, 4});
        }
        d.tables = {support::HuffTable(0, 4, 8, false, {{0, 4, 0}}, {}, symbols)};
        d.geometryTable = 1;
        const std::string lblBytes = lbl.Build();
        d.raw["LBL"] = Bytes_t(lblBytes.begin(), lblBytes.end());
        d.raw["NET"] = net.net;
        d.raw["NOD"] = net.nod;
        support::BuildMap(d).InstallInto(*image);
        opened = MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~RoadGroupMap_t() { MDB_close_map(&map); }
};

// A member on node `number` whose record gives the second-side flag and a 4-bit house number
// offset: the two bits after the label are the side and the end of the width count (0: four
// bits), the offset and the phone bit follow.
MapAddrMember_t RoadMember(int number, bool secondSide, std::uint8_t offset)
{
    MapAddrMember_t m;
    m.number = number;
    // The 22 bits of the label fill two bytes and the low six bits of the third, so the side flag
    // is bit 6, or 0x40. Masking the offset to 0 to 15 keeps it out of the phone bit above it:
    // 0x12 would be stored as 2.
    m.body = {0, 0, static_cast<std::uint8_t>(secondSide ? 0x40 : 0), static_cast<std::uint8_t>(offset & 0xF)};
    return m;
}

TEST(AddrGroup, HouseNumbersOfPointsAlongARoad)
{
    // The number of a member picks the node and its side flag picks the range: node 1 on the first
    // side starts at 30 with city 7, node 0 on the second side at 1 with city 6.
    RoadGroupMap_t m({RoadMember(1, false, 2), RoadMember(0, true, 1)});
    ASSERT_EQ(MDB_OK, m.opened);
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(2u, found[0].group_value);

    struct Want_t {
        const char* text;
        std::int32_t city;
    };
    const Want_t want[2] = {{"32 MAIN ST", 7}, {"2 MAIN ST", 6}};  // 30 + 2 on node 1; 1 + 1 on node 0's second side
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MDB_ext_point_info_type info;
        ASSERT_EQ(MDB_OK, MDB_get_ext_point_info(&m.map, &info, &found[i], 0));
        EXPECT_STREQ(want[i].text, info.text);
        EXPECT_EQ(want[i].city, info.city);
        EXPECT_EQ(9, info.postal_code);
        EXPECT_EQ(static_cast<std::int32_t>(m.mainSt), info.street);
        // The length covers the street name alone, the 7 characters of MAIN ST, and not the house
        // number before it in the text.
        EXPECT_EQ(7, info.street_length);
        EXPECT_EQ(-1, info.properties);
        EXPECT_EQ(0, info.a_length);
        EXPECT_EQ(-1, info.a_value);
    }

    MDB_addr_ref_type ref;
    ASSERT_EQ(MDB_OK, MDB_read_addr_ref(&m.map, &found[1], &ref));
    EXPECT_EQ(1, ref.second_side);
    EXPECT_EQ(0, ref.number_is_label);
    // The reference holds the offset as stored, 1; the house number 2 appears only once the start
    // of the node's range has been added.
    EXPECT_EQ(1u, ref.number);
    EXPECT_EQ(-1, ref.second_label);
}

TEST(AddrGroup, RoadWithoutAddressDataIsBadData)
{
    // The points are still found, because the search needs no address data; the error appears only
    // when a point's address is asked for.
    RoadGroupMap_t m({RoadMember(0, false, 1), RoadMember(1, false, 1)}, false);
    ASSERT_EQ(MDB_OK, m.opened);
    int last = 0;
    const std::vector<MDB_point_type> found = SearchAll(&m.map, &last);
    ASSERT_EQ(2u, found.size());
    MDB_ext_point_info_type info;
    EXPECT_EQ(MDB_BAD_DATA, MDB_get_ext_point_info(&m.map, &info, &found[0], 0));
    MDB_point_type elsewhere = found[0];
    elsewhere.group_value = 9;  // a road line the subdivision does not have
    EXPECT_EQ(MDB_NOT_FOUND, MDB_get_ext_point_info(&m.map, &info, &elsewhere, 0));
}

} // namespace

namespace {

// One file of size bytes, all 0 but for the bytes put at a few offsets: a map file past 2 GiB
// without holding it in memory.
class AddrGroupSparseImage_t : public MDB_map_image {
public:
    AddrGroupSparseImage_t(std::uint32_t size, std::vector<std::pair<std::uint32_t, Bytes_t>> parts)
        : source_(std::make_shared<Source_t>(size, std::move(parts)))
    {
    }
    // Only BIG.RGN exists; other names get a null pointer.
    std::shared_ptr<const MDB_file_source> OpenFile(const std::string& name) const override
    {
        return name == "BIG.RGN" ? source_ : nullptr;
    }

private:
    struct Source_t : MDB_file_source {
        Source_t(std::uint32_t size, std::vector<std::pair<std::uint32_t, Bytes_t>> parts) : size_(size), parts_(std::move(parts)) {}
        std::uint32_t Size() const override { return size_; }
        std::uint32_t BlockSize() const override { return 512; }
        bool ReadAt(std::uint32_t pos, void* dst, std::uint32_t n) const override
        {
            // The sum is taken in 64 bits because it could wrap in 32: position 0xFFFFFFF0 plus
            // 0x20 would become 0x10 and pass the test. A read that crosses the end fails as a
            // whole and leaves dst untouched.
            if (std::uint64_t{pos} + n > size_) return false;
            auto* out = static_cast<std::uint8_t*>(dst);
            std::fill(out, out + n, 0);
            // Each part is laid over the zeros where it overlaps the range read, so a read may
            // start or end in the middle of a part.
            for (const auto& [at, bytes] : parts_)
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    if (at + i >= pos && at + i < std::uint64_t{pos} + n) out[at + i - pos] = bytes[i];
            return true;
        }
        std::uint32_t size_;
        std::vector<std::pair<std::uint32_t, Bytes_t>> parts_;
    };
    std::shared_ptr<const Source_t> source_;
};

} // namespace

// Field records of a file past 2 GiB: the field's end is a 64-bit position, and reading the
// field (its label offset, then on to its end) works across the 2 GiB mark; a field that ends
// past the file's end fails and names the stream.
TEST(AddrGroup, FieldRecordsPastTwoGibibytes)
{
    // 3 GiB: more than a signed 32-bit position can hold, but still within an unsigned one.
    constexpr std::uint32_t kSize = 0xC0000000u;
    struct Case_t {
        const char* label;
        std::uint32_t at;  // the field's first byte
        bool ok;
    } cases[] = {
        {"ends past the 2 GiB mark", 0x7FFFFFF8u, true},
        {"starts past it", 0x90000000u, true},
        {"ends past the file", kSize - 8, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // A one-byte field code: length 20, no number, the label offset (22 bits) in the body.
        auto image = std::make_shared<AddrGroupSparseImage_t>(kSize, std::vector<std::pair<std::uint32_t, Bytes_t>>{
                                                                           {c.at, {20 << 3, 0x45, 0x23, 0x01}}});
        MDB_file_ptr file;
        ASSERT_EQ(MDB_file_open(MDB_map_location{image, 0}, &file, "BIG.RGN"), MDB_OK);
        MDB_bits_type rd;
        ASSERT_EQ(MDB_bits_open_at(&rd, file, c.at, MDB_bit_order::lsb_first, "big field"), MDB_OK);
        MDB_field_header_type h;
        ASSERT_EQ(MDB_read_field_header(&rd, 0, &h), MDB_OK);
        // The length of 20 counts from behind the code byte, so the end is 1 + 20 bytes after the
        // start. From 0x7FFFFFF8 that is 0x8000000D, across the mark.
        EXPECT_EQ(h.end, std::uint64_t{c.at} + 21);
        // Reading the text starts with the field's header again, so the reader has to go back to
        // the field's first byte.
        ASSERT_EQ(MDB_bits_seek(&rd, c.at), MDB_OK);
        std::uint32_t label = 0;
        std::uint16_t number = 0;
        const int st = MDB_read_field_text(&rd, 0, &number, &label);
        if (c.ok) {
            ASSERT_EQ(st, MDB_OK);
            EXPECT_EQ(label, 0x012345u);
            // Only 3 of the 20 body bytes hold the label; the reader must pass over the rest to
            // stand at the next field.
            EXPECT_EQ(MDB_bits_byte_position(&rd), std::uint64_t{c.at} + 21);
        } else {
            // The label bytes themselves lie inside the file here. The failure comes from the
            // field's end, 13 bytes past the file's, and carries the name the stream was opened
            // with.
            EXPECT_EQ(st, MDB_BAD_DATA);
            ASSERT_NE(MDB_last_failure().what, nullptr);
            EXPECT_STREQ(MDB_last_failure().what, "big field");
        }
    }
}
