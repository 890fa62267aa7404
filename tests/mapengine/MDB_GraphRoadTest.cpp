// NET road records in the bit-stream format: labels with their per-label flag, the block after
// the labels, the optional tail with its value groups, next-road value and block positions.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapNetMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::BitRoad_t;
using support::Bytes_t;

// A map whose NET is replaced by one holding only a bit-stream road section.
support::BuiltNet_t BitNetOf(const Bytes_t& netBytes)
{
    support::NetGraph_t g;
    g.nodes.resize(2);
    g.nodes[0].links = {{0, 1}};
    g.roads.resize(1);
    support::BuiltNet_t built = support::BuildNet(g);
    built.net = netBytes;
    return built;
}

struct BitNetMap_t {
    Bytes_t net;
    support::OpenedMap_t opened;
    MDB_map_type& map;
    explicit BitNetMap_t(const Bytes_t& netBytes)
        : net(netBytes), opened(support::NetMapDesc(BitNetOf(netBytes), {})), map(opened.map)
    {
    }
};

TEST(BitStreamRoad, HandWrittenRecordDecodes)
{
    // Flags 0x25 (labels, kept flag bit 2, tail); labels 0x123 (per-label flag set) and 0x456
    // (the last); tail 0x09: 4-bit values 3 and 9, next-road value 0x030201.
    const Bytes_t record = {0x25, 0x23, 0x01, 0x40, 0x56, 0x04, 0x80, 0x09, 0x39, 0x01, 0x02, 0x03};
    BitRoad_t r;
    r.flags = 0x04;
    r.labels = {0x123, 0x456};
    r.labelFlags = {true, false};
    r.hasTail = true;
    r.fourBit = {3, 9};
    r.nextRoad = 0x030201;
    ASSERT_EQ(record, support::EncodeBitRoad(r));

    std::vector<std::uint32_t> offsets;
    BitNetMap_t m(support::BuildBitNet({BitRoad_t(), r}, 2, &offsets));
    ASSERT_EQ(2u, offsets.size());
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(offsets[1]), &rec));
    EXPECT_TRUE(rec.bit_stream);
    EXPECT_EQ(0x25, rec.flags);
    EXPECT_EQ(2, rec.label_count);
    EXPECT_EQ(0x123, rec.labels[0]);
    EXPECT_EQ(0x456, rec.labels[1]);
    EXPECT_EQ(-1, rec.labels[2]);
    EXPECT_EQ(2, rec.label_byte);  // the second label is the last without the flag
    EXPECT_EQ(3, rec.directions[0]);
    EXPECT_EQ(9, rec.directions[1]);
    EXPECT_TRUE(rec.has_next);
    EXPECT_EQ(0x030201u, rec.next_road);
    EXPECT_EQ(0u, rec.link_table);
    EXPECT_EQ(0, rec.pieces);

    // The road without labels: label slot 0 is 0, the rest absent.
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(offsets[0]), &rec));
    EXPECT_EQ(0, rec.labels[0]);
    EXPECT_EQ(-1, rec.labels[1]);
    EXPECT_EQ(0, rec.label_count);
    EXPECT_FALSE(rec.has_next);
}

TEST(BitStreamRoad, BlocksAndValueGroupsRoundTrip)
{
    BitRoad_t r;
    r.labels = {1, 2, 3};
    r.labelFlags = {true, true, true};  // every label flagged: label byte 5
    r.hasBlock = true;
    r.block = Bytes_t(200, 0xAA);       // a two-byte count
    r.hasTail = true;
    r.fourBit = {1, 2, 3};               // 12 bits, padded to two bytes
    r.valueBits = 6;
    r.values = {0x3F, 0x01, 0x20};       // 18 bits, padded to three bytes
    r.hasLinkTable = true;
    r.linkTable = {1, 2, 3};
    r.hasSignTable = true;
    r.signTable = {4, 5};
    r.tailValue = 2;
    std::vector<std::uint32_t> offsets;
    const Bytes_t net = support::BuildBitNet({r}, 0, &offsets);
    BitNetMap_t m(net);
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(offsets[0]), &rec));
    EXPECT_EQ(5, rec.label_byte);
    EXPECT_EQ(3, rec.label_count);
    const std::uint32_t start = 0x70;
    // Flag byte, 9 label bytes, 2 count bytes: the block.
    EXPECT_EQ(start + 12, rec.label_block);
    EXPECT_EQ(0xAA, net[rec.label_block]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i + 1, rec.directions[i]);
    EXPECT_EQ(0x3F, rec.languages[0]);
    EXPECT_EQ(0x01, rec.languages[1]);
    EXPECT_EQ(0x20, rec.languages[2]);
    // Block, tail byte, 2 + 3 value bytes, a 1-byte count: the node link table.
    const std::uint32_t linkAt = start + 12 + 200 + 1 + 5 + 1;
    EXPECT_EQ(linkAt, rec.link_table);
    EXPECT_EQ(linkAt + 3 + 1, rec.sign_table);
    EXPECT_EQ(2, rec.tail_value);
    EXPECT_EQ(rec.sign_table + 2, rec.tail_end);
    EXPECT_EQ(net.size(), rec.tail_end);
}

TEST(BitStreamRoad, MalformedRecordsAndPositions)
{
    struct Case_t {
        const char* what;
        Bytes_t record;
    } cases[] = {
        {"five labels without an end", {0x01, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0x80}},
        {"a label cut off", {0x01, 1, 0}},
        {"a block longer than the section", {0x02, 0x21, 0, 0}},
        {"a tail without its flag byte", {0x20}},
        {"a next-road value cut off", {0x20, 0x08, 1, 2}},
        {"a tail block cut off", {0x20, 0x10, 0x02}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes_t net = support::BuildBitNet({}, 0, nullptr);
        net.insert(net.end(), c.record.begin(), c.record.end());
        support::PutLe(net, 0x47, static_cast<std::uint32_t>(c.record.size()), 4);
        BitNetMap_t m(net);
        MDB_ulnk_hdr_type rec;
        EXPECT_EQ(MDB_BAD_DATA, MDB_road_get(&m.map, 0, &rec));
    }
    std::vector<std::uint32_t> offsets;
    BitNetMap_t m(support::BuildBitNet({BitRoad_t()}, 0, &offsets));
    MDB_ulnk_hdr_type rec;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_get(&m.map, -1, &rec));
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_get(&m.map, 1, &rec));  // beyond the section
    EXPECT_EQ(MDB_OK, MDB_road_get(&m.map, 0, &rec));
}

} // namespace
