// Address data of NET roads: the address block, run lists, label-mask list and house-number
// streams. Hand-written bytes from the block and stream layouts check the fixture writer and
// the reader against each other; round trips then cover the writer's wider range.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_AddrData.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using support::AddrData_t;
using support::AddrRun_t;
using support::Bytes_t;
using support::HnumRange_t;
using support::LsbBitWriter_t;

constexpr std::uint8_t kShift = 10;  // the NET shift value W of the fixture maps

// A file of the given bytes, for the list and stream readers.
struct ByteFile_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(7);
    MDB_file_ptr file;
    explicit ByteFile_t(const Bytes_t& bytes)
    {
        image->Put("T.BIN", bytes);
        EXPECT_EQ(MDB_OK, MDB_file_open(support::MemImage_t::Location(image), &file, "T.BIN"));
    }
};

// One road (plus further roads) with address data in a small map.
support::BuiltNet_t AddrNet(const std::vector<support::NetRoad_t>& roads, std::uint8_t shift, const Bytes_t* netBytes)
{
    support::NetGraph_t g;
    g.nodes.resize(2);
    g.nodes[0].links = {{0, 1}};
    g.roads = roads;
    g.shiftValue = shift;
    support::BuiltNet_t net = support::BuildNet(g);
    if (netBytes) net.net = *netBytes;
    return net;
}

struct AddrMap_t {
    support::BuiltNet_t net;
    support::OpenedMap_t opened;
    MDB_map_type& map;
    explicit AddrMap_t(const std::vector<support::NetRoad_t>& roads, std::uint8_t shift = kShift,
                       const Bytes_t* netBytes = nullptr)
        : net(AddrNet(roads, shift, netBytes)),
          opened(support::NetMapDesc(net, {support::NetMapLine(net.roadOffsets.empty() ? 0 : net.roadOffsets[0], {{0x100, 0}})})),
          map(opened.map)
    {
    }
    // The LBL table sizes that FullBlock's id widths stand for.
    void FullCounts()
    {
        map.lbl.section[MDB_LBL_POSTAL_CODES].count = 255;
        map.lbl.section[MDB_LBL_CITIES].count = 256;
    }
    int Read(std::size_t road, MDB_addr_block_type* block, MDB_ulnk_hdr_type* rec = nullptr)
    {
        MDB_ulnk_hdr_type own;
        if (!rec) rec = &own;
        if (int st = MDB_road_get(&map, static_cast<std::int32_t>(net.roadOffsets.at(road)), rec)) return st;
        return MDB_addr_block_read(&map, rec, block);
    }
};

support::NetRoad_t Road(const AddrData_t& a, std::vector<std::uint32_t> labels = {0x101})
{
    support::NetRoad_t r;
    r.labels = std::move(labels);
    r.hasAddress = true;
    r.address = a;
    return r;
}

// The ranges of one node (or one range of a second stream), as the stream hands them out.
struct Ranges_t {
    std::int32_t s0, e0, s1, e1;
};
bool operator==(const Ranges_t& a, const Ranges_t& b)
{
    return a.s0 == b.s0 && a.e0 == b.e0 && a.s1 == b.s1 && a.e1 == b.e1;
}
void PrintTo(const Ranges_t& r, std::ostream* os)
{
    *os << "(" << r.s0 << ".." << r.e0 << " | " << r.s1 << ".." << r.e1 << ")";
}
Ranges_t RangesOf(const MDB_hnum_stream_type& s)
{
    return {s.start[0], s.end[0], s.start[1], s.end[1]};
}

// The first stream node by node.
std::vector<Ranges_t> WalkFirst(MDB_hnum_stream_type* s, int nodes)
{
    std::vector<Ranges_t> out;
    for (int i = 0; i < nodes; ++i) {
        EXPECT_EQ(MDB_OK, MDB_hnum_next_range(s));
        EXPECT_TRUE(s->last_range);
        out.push_back(RangesOf(*s));
    }
    return out;
}

// A stream over bytes: the state MDB_addr_block_read would set up.
MDB_hnum_stream_type Stream(const ByteFile_t& f, bool second, bool sideOrder, std::uint8_t labels = 1)
{
    MDB_hnum_stream_type s;
    MDB_section_open(&s.rd, f.file, 0, f.file->size, "test bytes");
    s.second = second;
    s.parity[0] = sideOrder ? 1 : 2;
    s.parity[1] = sideOrder ? 2 : 1;
    s.label_count = labels;
    s.shift_value = kShift;
    return s;
}

TEST(AddressBlock, WriterMatchesHandWrittenBytes)
{
    AddrData_t a;
    a.nodes = 3;
    a.sideOrder = true;
    a.postal.mode = 2;
    a.postal.single = 7;
    a.city.mode = 0;
    a.city.runs = {{2, 0, {5}}, {1, 3, {6, 9}}};
    a.first.start = 2;
    a.first.skipBits = 6;
    a.first.lengthBits = 4;
    a.first.nodes = {{HnumRange_t{{{2, 6, 1}, {3, 7, 2}}}}};
    // Per-road byte F1 (mask 0xF, side order); address word 0x0802 (3 nodes, postal mode 2);
    // postal id 07; city list of 5 bytes (run of 2 nodes kind 0 id 5, run of 1 node kind 3 ids
    // 6 and 9); stream of 6 bytes: header 0x4182 (two's complement widths 6 and 4, start in 2
    // bits), start 2, opcode 1, flags 00, skip 0, length 5, G 00, skip 1, length 5.
    const Bytes_t expected = {0xF1, 0x02, 0x08, 0x07, 0x05, 0x01, 0x05, 0x60, 0x06, 0x09,
                              0x06, 0x82, 0x41, 0x0C, 0x40, 0x11, 0x14};
    EXPECT_EQ(expected, support::EncodeAddress(a, kShift, 1, -1));

    AddrMap_t m({Road(a)});
    MDB_ulnk_hdr_type rec;
    MDB_addr_block_type b;
    ASSERT_EQ(MDB_OK, m.Read(0, &b, &rec));
    EXPECT_TRUE(rec.has_address);
    EXPECT_TRUE(rec.side_order);
    EXPECT_FALSE(rec.extra_byte);
    EXPECT_EQ(0xF1, rec.road_byte);
    EXPECT_TRUE(b.present);
    EXPECT_EQ(3, b.nodes);
    EXPECT_EQ(rec.address + expected.size() - 1, b.end);
    EXPECT_EQ(0xFFFFFFFFu, b.next_road);
    EXPECT_FALSE(b.has_mask);
    EXPECT_FALSE(b.has_second);

    const std::int32_t postal[][2] = {{7, 7}, {7, 7}, {7, 7}, {-1, -1}};
    const std::int32_t city[][2] = {{5, 5}, {5, 5}, {6, 9}, {-1, -1}};
    for (int node = 0; node < 4; ++node) {
        SCOPED_TRACE(node);
        ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&b.postal));
        ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&b.city));
        EXPECT_EQ(postal[node][0], b.postal.side[0]);
        EXPECT_EQ(postal[node][1], b.postal.side[1]);
        EXPECT_EQ(city[node][0], b.city.side[0]);
        EXPECT_EQ(city[node][1], b.city.side[1]);
        EXPECT_EQ(node == 3, b.city.ended);
    }
    EXPECT_EQ((std::vector<Ranges_t>{{2, 6, 3, 7}, {0, 0, 0, 0}}), WalkFirst(&b.stream[0], 2));
    EXPECT_TRUE(b.stream[0].ended);
}

TEST(AddressBlock, AddressDataNeedsTheShiftValue)
{
    AddrData_t a;
    AddrMap_t m({Road(a)}, 0);
    MDB_ulnk_hdr_type rec;
    MDB_addr_block_type b;
    ASSERT_EQ(MDB_OK, m.Read(0, &b, &rec));
    EXPECT_FALSE(rec.has_address);
    EXPECT_FALSE(b.present);
    EXPECT_EQ(0xF, b.label_mask);
    EXPECT_EQ(1, b.label_count);
}

// A first stream written field by field: long start number, a width override that holds for
// its own node only, steps with the align and reuse flags, node skips of both forms and a
// one-sided step after a parity change.
TEST(HouseNumberStream, FirstStreamOpcodesByHand)
{
    LsbBitWriter_t w;
    w.Put(0x7200, 17);  // unsigned widths 5 (skip) and 4 (length), long start, low bits 3
    w.Put(18, 6);       // high bits (W - 4): start 3 + 18 * 16 = 291
    // Node 1: length width 6 for this node, then a step with both skips and lengths.
    w.Put(2, 3);
    w.Put(33, 7);  // length width, unsigned, 4 + 2 bits
    w.Put(1, 3);
    w.Put(0, 2);
    w.Put(1, 5);  // first side: skip 1, length 9 (6 bits)
    w.Put(9, 6);
    w.Put(0, 2);
    w.Put(0, 5);  // second side: skip 0, length 9
    w.Put(9, 6);
    // Node 2: opcode 7 aligns the second side on the first; F bits 4 and 5: no skip, last
    // length; G bit 1: the second side's last length.
    w.Put(7, 3);
    w.Put(6, 3);
    w.Put(1, 1);
    // Node 3: a node skip of 5.
    w.Put(6, 3);
    w.Put(8, 6);
    // Node 8: parities all and none, then a one-sided step with skip 2 and the last length.
    w.Put(4, 3);
    w.Put(1, 3);
    w.Put(5, 3);
    w.Put(2, 5);
    // Node 9: a long node skip of 40.
    w.Put(638, 14);
    ASSERT_EQ(14u, w.bytes.size());

    ByteFile_t f(w.bytes);
    MDB_hnum_stream_type s = Stream(f, false, true);
    const std::vector<Ranges_t> nodes = WalkFirst(&s, 48);
    EXPECT_EQ((Ranges_t{292, 300, 291, 299}), nodes[0]);  // even and odd bounds
    EXPECT_EQ((Ranges_t{302, 308, 301, 309}), nodes[1]);
    for (int i = 2; i < 7; ++i) EXPECT_EQ((Ranges_t{0, 0, 0, 0}), nodes[i]) << i;
    EXPECT_EQ((Ranges_t{312, 320, 0, 0}), nodes[7]);
    for (int i = 8; i < 48; ++i) EXPECT_EQ((Ranges_t{0, 0, 0, 0}), nodes[i]) << i;
    EXPECT_FALSE(s.ended);
    // The zero bits that fill the last byte end the stream.
    EXPECT_EQ((Ranges_t{0, 0, 0, 0}), WalkFirst(&s, 1).at(0));
    EXPECT_TRUE(s.ended);
}

// A second stream: negated lengths (ranges written downwards), a skip width of 0 bits (its
// width byte is 0, and the header is still read only once), a format block with the label
// mask, two ranges in one node and a node skip.
TEST(HouseNumberStream, SecondStreamOpcodesByHand)
{
    LsbBitWriter_t w;
    w.Put(165504, 20);  // skip width 0, lengths negated 3 bits, start in 5 bits
    w.Put(20, 5);
    // Node 1, range 1: parities all/all; format of side 0 = code 1 variant 2, label mask 2.
    w.Put(4, 3);
    w.Put(7, 3);
    w.Put(5, 3);
    w.Put(65, 8);
    w.Put(2, 2);
    w.Put(1, 3);
    w.Put(0, 2);
    w.Put(4, 3);  // first side length -4
    w.Put(0, 2);
    w.Put(2, 3);  // second side length -2
    w.Put(0, 1);  // more ranges follow
    // Range 2: first side reuses its length; the second side takes its own last length.
    w.Put(5, 3);
    w.Put(3, 2);
    w.Put(0, 1);
    w.Put(1, 1);  // the node's last range
    // Node 2 skipped, node 3 one more range.
    w.Put(6, 9);
    w.Put(1, 3);
    w.Put(0, 2);
    w.Put(1, 3);
    w.Put(0, 2);
    w.Put(1, 3);
    w.Put(1, 1);
    ASSERT_EQ(11u, w.bytes.size());

    ByteFile_t f(w.bytes);
    MDB_hnum_stream_type s = Stream(f, true, false, 2);
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_FALSE(s.last_range);
    EXPECT_EQ((Ranges_t{20, 17, 20, 19}), RangesOf(s));
    EXPECT_EQ(65, s.format[0]);
    EXPECT_EQ(0, s.format[1]);
    EXPECT_EQ(2u, s.label_mask);
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.last_range);
    EXPECT_EQ((Ranges_t{16, 13, 18, 17}), RangesOf(s));
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.last_range);
    EXPECT_EQ((Ranges_t{0, 0, 0, 0}), RangesOf(s));
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.last_range);
    EXPECT_EQ((Ranges_t{12, 12, 16, 16}), RangesOf(s));
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.last_range);
}

TEST(HouseNumberStream, EmptyStreamEndsAtOnce)
{
    ByteFile_t f(Bytes_t{0});
    MDB_hnum_stream_type s = Stream(f, false, false);
    s.rd.end = s.rd.position;
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.ended);
    EXPECT_TRUE(s.last_range);
    EXPECT_EQ((Ranges_t{0, 0, 0, 0}), RangesOf(s));
}

TEST(HouseNumberStream, FixRange)
{
    struct Case_t {
        std::int32_t start, end;
        std::uint8_t parity;
        std::int32_t s, e;
    } cases[] = {
        {2, 10, 3, 2, 9},   // the stored end is exclusive
        {2, 10, 1, 2, 8},   // even
        {3, 11, 1, 4, 10},
        {3, 11, 2, 3, 9},   // odd
        {20, 2, 1, 20, 4},  // written downwards: the order stays
        {5, 5, 2, 5, 5},
        {7, 9, 0, 0, 0},    // no numbers
    };
    for (const Case_t& c : cases) {
        std::int32_t s = c.start, e = c.end;
        MDB_hnum_fix_range(&s, &e, c.parity);
        EXPECT_EQ(c.s, s) << c.start << ".." << c.end << " parity " << int(c.parity);
        EXPECT_EQ(c.e, e) << c.start << ".." << c.end << " parity " << int(c.parity);
    }
}

// Ranges given per node come back from the written stream, through the block reader.
TEST(HouseNumberStream, RoundTrips)
{
    const auto side = [](std::int32_t from, std::int32_t to, std::uint8_t parity) {
        return support::HnumSide_t{from, to, parity, 0};
    };
    struct Case_t {
        const char* what;
        std::int32_t start;
        bool longStart;
        bool sideOrder;
        std::vector<std::vector<HnumRange_t>> nodes;
    } cases[] = {
        {"rising numbers, odd left",
         1,
         false,
         false,
         {{{{side(1, 9, 2), side(2, 10, 1)}}}, {{{side(11, 21, 2), side(12, 20, 1)}}}}},
        {"falling numbers and gaps",
         100,
         false,
         true,
         {{{{side(100, 80, 1), side(99, 81, 2)}}}, {}, {}, {{{side(60, 40, 1), side(61, 41, 2)}}}}},
        {"one side without numbers, long start",
         900,
         true,
         true,
         {{{{side(900, 910, 1), side(0, 0, 0)}}}, {{{side(0, 0, 0), side(921, 941, 2)}}}, {{{side(941, 951, 3), side(942, 950, 3)}}}}},
        {"a long run of skipped nodes", 2, false, true,
         std::vector<std::vector<HnumRange_t>>(40)},
    };
    cases[3].nodes.push_back({{{side(2, 8, 1), side(3, 9, 2)}}});
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        AddrData_t a;
        a.nodes = static_cast<std::uint16_t>(c.nodes.size());
        a.sideOrder = c.sideOrder;
        a.first.start = c.start;
        a.first.longStart = c.longStart;
        a.first.nodes = c.nodes;
        AddrMap_t m({Road(a)});
        MDB_addr_block_type b;
        ASSERT_EQ(MDB_OK, m.Read(0, &b));
        const std::vector<Ranges_t> got = WalkFirst(&b.stream[0], static_cast<int>(c.nodes.size()));
        for (std::size_t n = 0; n < c.nodes.size(); ++n) {
            Ranges_t want{0, 0, 0, 0};
            if (!c.nodes[n].empty()) {
                const auto& r = c.nodes[n][0];
                want = {r.side[0].from, r.side[0].to, r.side[1].from, r.side[1].to};
            }
            EXPECT_EQ(want, got[n]) << "node " << n;
        }
    }
}

TEST(RunList, KindsAndRunsNodeByNode)
{
    // Runs of one node each: kinds 0 to 6, kind 7 with a second byte of kind 7 (no change),
    // then a kind-7 run of 34 nodes of kind 1.
    const Bytes_t list = {0x00, 5, 0x20, 6, 0x40, 7, 0x60, 8, 9, 0xA0, 0xC0, 0x00, 4, 0xE0, 0xE0, 0x80, 0xE1, 0x21, 3};
    ByteFile_t f(list);
    MDB_addr_runs_type r;
    MDB_section_open(&r.rd, f.file, 0, static_cast<std::uint32_t>(list.size()), "test bytes");
    const std::int32_t sides[][2] = {{5, 5}, {6, 5}, {6, 7}, {8, 9}, {-1, 9}, {-1, -1}, {4, 4}, {4, 4}, {-1, -1}};
    for (const auto& want : sides) {
        ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&r));
        EXPECT_EQ(want[0], r.side[0]);
        EXPECT_EQ(want[1], r.side[1]);
    }
    for (int i = 0; i < 34; ++i) {
        ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&r));
        EXPECT_EQ(3, r.side[0]);
        EXPECT_EQ(-1, r.side[1]);
        EXPECT_FALSE(r.ended);
    }
    ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&r));
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(-1, r.side[0]);
}

TEST(RunList, WidthsAndCutIds)
{
    const Bytes_t list = {0x00, 0x34, 0x12, 0x60, 0x01};
    ByteFile_t f(list);
    MDB_addr_runs_type r;
    r.width = 2;
    MDB_section_open(&r.rd, f.file, 0, 5, "test bytes");
    ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&r));
    EXPECT_EQ(0x1234, r.side[0]);
    // Two ids announced, one byte left: bad data, and the list has ended.
    EXPECT_EQ(MDB_BAD_DATA, MDB_addr_runs_next(&r));
    EXPECT_STREQ("NET address list: id", MDB_last_failure().what);
    EXPECT_EQ(4u, MDB_last_failure().offset);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(MDB_OK, MDB_addr_runs_next(&r));
    EXPECT_EQ(-1, r.side[1]);

    struct Case_t {
        std::uint32_t count;
        std::uint8_t width;
    } widths[] = {{0, 1}, {255, 1}, {256, 2}, {65535, 2}, {65536, 3}};
    for (const Case_t& c : widths) EXPECT_EQ(c.width, MDB_addr_id_width(c.count)) << c.count;
}

TEST(LabelMaskList, ShiftReplaceAndEnd)
{
    // Two nodes of 0xB; one node shifted by the label count (2); one node of 0x1234; then 0xF.
    const Bytes_t list = {0x41, 0x0B, 0x00, 0x80, 0x34, 0x12};
    ByteFile_t f(list);
    MDB_addr_mask_type m;
    m.label_count = 2;
    MDB_section_open(&m.rd, f.file, 0, static_cast<std::uint32_t>(list.size()), "test bytes");
    const std::uint32_t want[] = {0xB, 0xB, 0x2, 0x4, 0xF, 0xF};
    for (std::uint32_t v : want) {
        std::uint32_t mask = 0;
        ASSERT_EQ(MDB_OK, MDB_addr_mask_next(&m, &mask));
        EXPECT_EQ(v, mask);
    }
    EXPECT_TRUE(m.ended);

    // Three value bytes announced, one left.
    ByteFile_t g(Bytes_t{0xC0, 0x01});
    MDB_addr_mask_type cut;
    MDB_section_open(&cut.rd, g.file, 0, 2, "test bytes");
    std::uint32_t mask = 0;
    EXPECT_EQ(MDB_BAD_DATA, MDB_addr_mask_next(&cut, &mask));
    EXPECT_STREQ("NET label-mask list: value", MDB_last_failure().what);
    EXPECT_EQ(1u, MDB_last_failure().offset);
}

// Every part of a block: 2-byte ids, skipped bytes, extra city lists of each form, a second
// stream, a label-mask list and the next record's reference.
AddrData_t FullBlock()
{
    AddrData_t a;
    a.nodes = 2;
    a.postalWidth = 1;
    a.cityWidth = 2;
    a.cityCount = 256;
    a.postal.mode = 1;
    a.postal.runs = {{2, 0, {9}}};
    a.city.mode = 0;
    a.city.runs = {{1, 1, {0x1234}}, {1, 2, {0x0201}}};
    a.first.start = 10;
    a.first.nodes = {{HnumRange_t{{{10, 20, 1}, {11, 21, 2}}}}, {HnumRange_t{{{22, 30, 1}, {23, 31, 2}}}}};
    a.extraByte = true;
    a.skipped = 2;
    support::ExtraCity_t single;  // 256 cities << 3: 2-byte id
    single.kind = 1;
    single.id = 300;
    support::ExtraCity_t runs;  // the city count itself: 1-byte ids
    runs.kind = 2;
    runs.single = false;
    runs.runs = {{2, 0, {200}}};
    support::ExtraCity_t kinded;  // 256 << 2: 2-byte ids
    kinded.kind = 3;
    kinded.single = false;
    kinded.kinded = true;
    kinded.runs = {{1, 3, {0x0405, 0x0013}}};
    a.extra = {single, runs, kinded};
    a.hasSecond = true;
    a.second.start = 40;
    a.second.nodes = {{HnumRange_t{{{40, 44, 1}, {41, 45, 2}}}, HnumRange_t{{{46, 50, 3, 0x21}, {47, 47, 3}}, 3}},
                      {HnumRange_t{{{52, 56, 1}, {53, 57, 2}}}}};
    a.labelMask = 0;
    a.maskList = {{1, 1, 0x2}, {1, 0, 0}};
    a.sideOrder = true;
    a.nextRoad = 1;
    return a;
}

// The road of FullBlock and the road of its next record.
std::vector<support::NetRoad_t> FullRoads()
{
    support::NetRoad_t next;
    next.labels = {0x202};
    return {Road(FullBlock(), {0x101, 0x102}), next};
}

TEST(AddressBlock, EveryPartOfTheBlock)
{
    AddrMap_t m(FullRoads());
    m.FullCounts();
    MDB_addr_block_type b;
    ASSERT_EQ(MDB_OK, m.Read(0, &b));
    EXPECT_EQ(2, b.label_count);
    EXPECT_EQ(0, b.label_mask);
    EXPECT_EQ(3, b.extra_count);
    EXPECT_TRUE(b.has_second);
    EXPECT_TRUE(b.has_mask);
    EXPECT_EQ(m.net.roadOffsets[1], b.next_road);

    ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&b.city));
    EXPECT_EQ(0x1234, b.city.side[0]);
    EXPECT_EQ(-1, b.city.side[1]);
    ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&b.city));
    EXPECT_EQ(0x0201, b.city.side[1]);

    const struct {
        std::uint8_t kind;
        bool kinded;
        std::int32_t first, second;
    } extra[] = {{1, false, 300, 300}, {2, false, 200, 200}, {3, true, 0x0405, 0x0013}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(MDB_OK, MDB_addr_runs_next(&b.extra_city[i]));
        EXPECT_EQ(extra[i].kind, b.extra_city[i].kind);
        EXPECT_EQ(extra[i].kinded, b.extra_city[i].kinded);
        EXPECT_EQ(extra[i].first, b.extra_city[i].side[0]);
        EXPECT_EQ(extra[i].second, b.extra_city[i].side[1]);
    }

    std::uint32_t mask = 0;
    ASSERT_EQ(MDB_OK, MDB_addr_mask_next(&b.mask, &mask));
    EXPECT_EQ(0x2u, mask);
    ASSERT_EQ(MDB_OK, MDB_addr_mask_next(&b.mask, &mask));
    EXPECT_EQ(0x0u, mask);

    EXPECT_EQ((std::vector<Ranges_t>{{10, 20, 11, 21}, {22, 30, 23, 31}}), WalkFirst(&b.stream[0], 2));
    MDB_hnum_stream_type& s = b.stream[1];
    EXPECT_EQ(0xFu, s.label_mask);
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_FALSE(s.last_range);
    EXPECT_EQ((Ranges_t{40, 44, 41, 45}), RangesOf(s));
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.last_range);
    EXPECT_EQ((Ranges_t{46, 50, 47, 47}), RangesOf(s));
    EXPECT_EQ(0x21, s.format[0]);
    EXPECT_EQ(3u, s.label_mask);
    ASSERT_EQ(MDB_OK, MDB_hnum_next_range(&s));
    EXPECT_TRUE(s.last_range);
    EXPECT_EQ((Ranges_t{52, 56, 53, 57}), RangesOf(s));
}

// Every cut of the road section inside the block is bad data; lengths that claim more than the
// section holds are too.
TEST(AddressBlock, MalformedBlocksAreBadData)
{
    AddrMap_t whole(FullRoads());
    whole.FullCounts();
    MDB_ulnk_hdr_type rec;
    MDB_addr_block_type b;
    ASSERT_EQ(MDB_OK, whole.Read(0, &b, &rec));
    const std::uint32_t blockAt = rec.address;
    const std::uint32_t blockEnd = b.end;
    const Bytes_t net = whole.net.net;
    for (std::uint32_t cut = blockAt; cut < blockEnd; ++cut) {
        SCOPED_TRACE(cut);
        Bytes_t bytes(net.begin(), net.begin() + cut);
        support::PutLe(bytes, 0x19, cut - 0x40, 4);
        AddrMap_t m(FullRoads(), kShift, &bytes);
        m.FullCounts();
        EXPECT_EQ(MDB_BAD_DATA, m.Read(0, &b));
    }
    // A city list length past the section's end.
    Bytes_t bytes = net;
    bytes[blockAt + 6] = 0xFF;  // after the word, the postal list's length (2) and runs (2)
    AddrMap_t m(FullRoads(), kShift, &bytes);
    m.FullCounts();
    EXPECT_EQ(MDB_BAD_DATA, m.Read(0, &b));
}

} // namespace
