// The bad-block table record "XBLKS": hand-made records read and written back byte for byte,
// "no table" told apart from "table unreadable", and the optional trailing values.
#include "transfertool/usb/USB_BadBlockTable.h"
#include "transfertool/usb/USB_Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Record_t = std::vector<std::uint8_t>;

// A record as the layout says, summed by hand.
Record_t MakeRecord(const std::vector<std::uint16_t>& blocks, std::uint8_t creator, std::uint8_t reserve,
                    std::uint32_t extra)
{
    Record_t r(512, 0);
    const char magic[] = "XBLKS";
    std::copy(magic, magic + 5, r.begin());
    // The count and the block numbers after it are stored low byte first: 0x1234 becomes 34 12.
    r[6] = static_cast<std::uint8_t>(blocks.size());
    r[7] = static_cast<std::uint8_t>(blocks.size() >> 8);
    std::size_t at = 8;
    for (std::uint16_t b : blocks) {
        r[at++] = static_cast<std::uint8_t>(b);
        r[at++] = static_cast<std::uint8_t>(b >> 8);
    }
    unsigned sum = 0;
    for (std::size_t i = 0; i < at; ++i) sum += r[i];
    // Byte 5 is still zero while the sum runs, so it can be set to whatever brings all bytes up to
    // the last block to 0 modulo 256. A sum of 0x1F0 gives 0x10, and the cast turns 256 into 0
    // when the sum is already a multiple.
    r[5] = static_cast<std::uint8_t>(256 - sum % 256);
    r[at] = creator;
    r[at + 1] = reserve;
    for (int i = 0; i < 4; ++i) r[at + 2 + i] = static_cast<std::uint8_t>(extra >> (8 * i));
    return r;
}

TEST(UsbBadBlockTable, RecordsReadAndWrittenBackByteForByte)
{
    std::vector<std::uint16_t> many;
    // 160 blocks are a full table: 8 header bytes, 320 bytes of blocks and 6 trailing bytes end at
    // 334. The numbers rise from 1 to 5884 without repeats, so the order of the set matches that
    // of the vector.
    for (std::uint16_t b = 0; b < 160; ++b) many.push_back(static_cast<std::uint16_t>(b * 37 + 1));
    const struct {
        std::vector<std::uint16_t> blocks;
        std::uint8_t creator;
        std::uint8_t reserve;
        std::uint32_t extra;
    } cases[] = {{{}, 0, 0, 0}, {{3, 4, 0x1234}, 1, 7, 0xDEADBEEF}, {many, 2, 0xFF, 1}};
    for (const auto& c : cases) {
        const Record_t record = MakeRecord(c.blocks, c.creator, c.reserve, c.extra);
        usb::BadBlockTable_t table;
        ASSERT_TRUE(table.Parse(record.data(), record.size()));
        EXPECT_EQ(std::vector<std::uint16_t>(table.GetBadBlocks().begin(), table.GetBadBlocks().end()), c.blocks);
        EXPECT_EQ(static_cast<int>(table.GetCreator().value()), c.creator);
        EXPECT_EQ(table.GetReserve().value(), c.reserve);
        // An extra value of 0 reads as absent, yet must still come back as four zero bytes in the
        // written record.
        EXPECT_EQ(table.GetExtra().has_value(), c.extra != 0);
        // The fill of 0xAA shows up wherever Serialize leaves a byte of the 512 unwritten, the
        // zero tail included.
        Record_t written(512, 0xAA);
        table.Serialize(written.data(), written.size());
        EXPECT_EQ(written, record) << c.blocks.size() << " blocks";
    }
}

TEST(UsbBadBlockTable, NoTableIsNotAnUnreadableTable)
{
    usb::BadBlockTable_t table;
    // The table starts filled, since an empty one could not show that a failed read clears it.
    ASSERT_TRUE(table.Parse(MakeRecord({9}, 0, 0, 0).data(), 512));
    for (std::uint8_t fill : {0x00, 0xFF}) {
        const Record_t blank(512, fill);
        EXPECT_FALSE(table.Parse(blank.data(), blank.size()));
        EXPECT_TRUE(table.GetBadBlocks().empty()) << "a failed read leaves no blocks of an earlier table";
    }
    Record_t sum = MakeRecord({3, 4}, 1, 0, 0);
    // Turns block 3 into 0x0103 without adjusting byte 5, so the sum is off by one.
    sum[9] ^= 1;
    EXPECT_THROW(table.Parse(sum.data(), sum.size()), usb::BbtCorrupted_t);
    Record_t count = MakeRecord({}, 0, 0, 0);
    count[6] = 161;
    // Lowering the sum byte by what the count gained keeps the sum right, so only the count of 161
    // can cause the refusal.
    count[5] = static_cast<std::uint8_t>(count[5] - 161);
    EXPECT_THROW(table.Parse(count.data(), count.size()), usb::BbtCorrupted_t);
    EXPECT_TRUE(table.GetBadBlocks().empty());

    Record_t tail = MakeRecord({3}, 3, 5, 0);
    ASSERT_TRUE(table.Parse(tail.data(), tail.size())) << "the trailing values are not summed";
    EXPECT_FALSE(table.GetCreator().has_value()) << "creator code 3 is not a creator";
    EXPECT_FALSE(table.GetExtra().has_value());
    EXPECT_EQ(table.GetReserve().value(), 5);
}

TEST(UsbBadBlockTable, WritingMoreThanTheRecordHoldsIsRefused)
{
    usb::BadBlockTable_t table;
    for (std::uint16_t b = 0; b < 161; ++b) table.BadBlocks().insert(b);
    Record_t out(512);
    EXPECT_THROW(table.Serialize(out.data(), out.size()), glo::Exception_t);
    // One byte less than the 334 that a full table takes.
    Record_t small(333);
    EXPECT_THROW(table.Parse(small.data(), small.size()), glo::Assert_t);
}

} // namespace
