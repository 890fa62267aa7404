// New images: geometry from a size, partition sizes and block-size choice, the first sector
// of a new image, partitions one after another, formatting and giving back free blocks.
#include "dsk/DSK_BootRecord.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_PartitionParams.h"
#include "dsk/DSK_PrivPartition.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

namespace {

using support::MemoryMedia_t;

// Two bytes, low one first: 0x2C 0x01 reads as 300. The casts matter where char is signed, since a
// byte such as 0xAA would otherwise spread its sign over the upper bits. The string must reach at
// least to at + 1.
std::uint32_t U16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8);
}

std::uint32_t U32(const std::string& s, std::size_t at) { return U16(s, at) | (U16(s, at + 2) << 16); }

TEST(DskCreate, GeometryFromSize)
{
    struct Row_t {
        std::uint32_t bytes;
        unsigned sectors, heads, cylinders;
    };
    // Worked examples of the geometry rule.
    const Row_t rows[] = {
        {4u << 20, 8, 1, 1024},      {(4u << 20) + 512, 16, 1, 512}, {24u << 20, 32, 2, 768},
        {0xFFFFFFFFu, 32, 256, 1023}, {1023, 1, 1, 1},                {512, 1, 1, 1},
    };
    // Size is rounded down to what the geometry can express. 4 MB + 512 is 8193 sectors, but 16 *
    // 1 * 512 covers 8192. The largest size has 8388607 whole sectors, of which 32 * 256 * 1023 =
    // 8380416 remain.
    for (const Row_t& r : rows) {
        const dsk::Geometry_t g = dsk::GeometryFromSize(r.bytes);
        EXPECT_EQ(g.sectors, r.sectors) << r.bytes;
        EXPECT_EQ(g.heads, r.heads) << r.bytes;
        EXPECT_EQ(g.cylinders, r.cylinders) << r.bytes;
    }
    EXPECT_EQ(dsk::GeometryFromSize(4u << 20).GetTotalSectors(), 8192u);
    EXPECT_EQ(dsk::GeometryFromSize((4u << 20) + 512).GetTotalSectors(), 8192u);
    EXPECT_EQ(dsk::GeometryFromSize(0xFFFFFFFFu).GetTotalSectors(), 8380416u);
    // 511 bytes do not make one sector, so there is no geometry to return; 512 is the smallest
    // size accepted.
    EXPECT_THROW(dsk::GeometryFromSize(511), glo::OutOfRange_t);
}

TEST(DskCreate, PartitionSizes)
{
    struct Row_t {
        std::uint32_t sectors;
        unsigned count, exponent;
    };
    // The count has 16 bits, so the block doubles until it fits. 65536 sectors become 32768 blocks
    // of two. 200001 would still be 100000 blocks of two, so it becomes 50000 blocks of four, and
    // the odd sector is dropped.
    for (const Row_t& r : {Row_t{65535, 65535, 0}, Row_t{65536, 32768, 1}, Row_t{200001, 50000, 2}}) {
        const dsk::PartitionSize_t size = dsk::PartitionSize_t::FromSectors(r.sectors);
        EXPECT_EQ(size.count, r.count) << r.sectors;
        EXPECT_EQ(size.exponent, r.exponent) << r.sectors;
    }

    // The file of one byte takes one block and the empty file none, which with the root
    // directory's five makes six.
    const dsk::PartitionParams_t small({1, 0}, 512);
    EXPECT_EQ(small.rootBlocks, 5);
    EXPECT_EQ(small.totalBlocks, 6);
    EXPECT_EQ(dsk::PartitionParams_t({1, 0}, 2048).exponent, 2);

    const dsk::PartitionParams_t three = dsk::PartitionParams_t::ChooseBest({100000, 100000, 100000});
    EXPECT_EQ(three.exponent, 0);
    // Each file of 100000 bytes needs 196 blocks of 512, rounded up from 195.3; 3 * 196 = 588,
    // plus 6 for the root directory.
    EXPECT_EQ(three.totalBlocks, 594);
    EXPECT_EQ(three.rootBlocks, 6);

    const std::vector<std::uint32_t> big = {30u << 20, 5u << 20, 12345};
    const dsk::PartitionParams_t best = dsk::PartitionParams_t::ChooseBest(big);
    EXPECT_EQ(best.exponent, 4);
    // In blocks of 8192 bytes the files take 3840, 640 and 2 blocks, and the root directory 2
    // more, which is 4484 blocks or 71744 sectors.
    EXPECT_EQ(best.totalBlocks, 4484);
    EXPECT_EQ(best.rootBlocks, 2);
    EXPECT_EQ(best.GetSectors(), 71744u);
    // Blocks of 1024 bytes waste less at the end of a file, but the root directory grows to 77 of
    // them, so the total is 116 sectors above the choice of exponent 4.
    EXPECT_EQ(dsk::PartitionParams_t::ForExponent(big, 1).GetSectors(), 71860u);

    const dsk::PartitionParams_t none = dsk::PartitionParams_t::ChooseBest({});
    EXPECT_EQ(none.exponent, 0);
    EXPECT_EQ(none.totalBlocks, 3);
    EXPECT_EQ(none.rootBlocks, 3);

    // A file of nearly 4 GB needs 8388608 blocks of 512, far beyond a 16-bit count. Three such
    // files are too much even when the exponent may be chosen.
    EXPECT_THROW(dsk::PartitionParams_t::ForExponent({0xFFFFFFFFu}, 0), dsk::DiskFull_t);
    EXPECT_THROW(dsk::PartitionParams_t::ChooseBest({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), dsk::DiskFull_t);
}

TEST(DskCreate, FirstSectorOfANewImage)
{
    MemoryMedia_t media;
    dsk::CreationTime_t when;
    when.year = 2024;
    when.month = 5;
    when.day = 17;
    when.hour = 13;
    when.minute = 45;
    when.second = 30;
    {
        dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(4u << 20), when);
        EXPECT_EQ(disk.GetPartitionCount(), 0u);
        EXPECT_FALSE(disk.IsImageFlagClear());
        // The whole 8192 sectors are free, the first one included: partition 0 starts at sector 0
        // and shares that sector with the image header.
        EXPECT_EQ(disk.GetFreeSectors(), 8192u);
        disk.Close();
        EXPECT_EQ(media.GetSize(), 0u) << "nothing is written before a partition exists";
        disk.CreatePartition(std::string(60, 'D'), {100, 0}).FormatDefault();
        disk.Close();
    }
    const std::string s = media.Bytes();
    ASSERT_GE(s.size(), 512u);
    EXPECT_EQ(s.substr(0, 10), std::string(10, '\0'));
    EXPECT_EQ(s[10], 5);
    // The year is stored here as an offset from 1900, so 2024 gives 124. At byte 57 it stands in
    // full.
    EXPECT_EQ(s[11], 124);
    EXPECT_EQ(s.substr(12, 2), std::string(2, '\0'));
    EXPECT_EQ(s[14], 1);
    EXPECT_EQ(s.substr(16, 6), "DSKIMG");
    EXPECT_EQ(U16(s, 22), 512u);
    EXPECT_EQ(U16(s, 24), 8u);
    EXPECT_EQ(U16(s, 26), 1u);
    EXPECT_EQ(U16(s, 28), 1024u);
    EXPECT_EQ(s.substr(30, 27), std::string(27, '\0'));
    EXPECT_EQ(U16(s, 57), 2024u);
    // Month, day, hour, minute and second, a byte each: 5, 17, 13, 45, 30.
    EXPECT_EQ(s.substr(59, 5), std::string("\x05\x11\x0D\x2D\x1E"));
    // The boot record of the first partition, its description cut to 50 characters.
    EXPECT_EQ(s[64], 2);
    EXPECT_EQ(s.substr(65, 6), "VELMOR");
    // The description is split: 20 characters here and the other 30 at byte 101.
    EXPECT_EQ(s.substr(73, 20), std::string(20, 'D'));
    // The boot record repeats heads and sectors in the opposite order to the image header, which
    // has sectors at byte 24 and heads at 26.
    EXPECT_EQ(U16(s, 93), 1u);
    EXPECT_EQ(U16(s, 95), 8u);
    EXPECT_EQ(s[97], 9);
    EXPECT_EQ(s[98], 0);
    EXPECT_EQ(U16(s, 99), 100u);
    EXPECT_EQ(s.substr(101, 30), std::string(30, 'D'));
    EXPECT_EQ(s.substr(131, 315), std::string(315, '\0'));
    // One table entry: sectors 0 to 99 in CHS (head, sector, cylinder) and LBA form.
    EXPECT_EQ(s.substr(446, 8), std::string("\x00\x00\x01\x00\x00\x00\x04\x0C", 8));
    // The last sector, 99, is 12 * 8 + 3 with one head of 8 sectors, which gives cylinder 12
    // (0x0C) and sector 4 in the bytes before, as CHS sectors count from 1.
    EXPECT_EQ(U32(s, 454), 0u);
    EXPECT_EQ(U32(s, 458), 100u);
    // The other three table entries of 16 bytes are unused and zero.
    EXPECT_EQ(s.substr(462, 48), std::string(48, '\0'));
    EXPECT_EQ(static_cast<std::uint8_t>(s[510]), 0x55);
    EXPECT_EQ(static_cast<std::uint8_t>(s[511]), 0xAA);

    MemoryMedia_t reread(s, true);
    dsk::Disk_t again(reread, 8);
    EXPECT_EQ(again.GetPartition(0).GetDescription(), std::string(50, 'D'));
}

TEST(DskCreate, PartitionsFollowEachOther)
{
    MemoryMedia_t media;
    {
        dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(1u << 20));
        const std::uint32_t free = disk.GetFreeSectors();
        disk.CreatePartition("FIRST", {300, 0}).FormatDefault();
        // One sector more than is left must be refused without leaving a table entry behind; the
        // partition created next takes the exact rest.
        EXPECT_THROW(disk.CreatePartition("TOO BIG", {static_cast<std::uint16_t>(free - 300 + 1), 0}), dsk::DiskFull_t);
        EXPECT_EQ(disk.GetPartitionCount(), 1u);
        dsk::Partition_t& second = disk.CreatePartition("SECOND", {static_cast<std::uint16_t>(free - 300), 0});
        EXPECT_EQ(disk.GetFreeSectors(), 0u);
        second.FormatDefault();
        disk.Close();
    }
    const std::string s = media.Bytes();
    // The second table entry starts at 462, with its first sector 8 bytes in: 300, right behind
    // the first partition.
    EXPECT_EQ(U32(s, 462 + 8), 300u);
    // A later partition has its boot record at byte 64 of its opening sector too, but the image
    // header, table and closing signature belong to sector 0 alone, so those places are zero here.
    const std::string opening = s.substr(300 * 512, 512);
    EXPECT_EQ(opening.substr(0, 64), std::string(64, '\0'));
    EXPECT_EQ(opening.substr(65, 6), "VELMOR");
    EXPECT_EQ(opening.substr(131), std::string(381, '\0'));
    MemoryMedia_t reread(s, true);
    dsk::Disk_t again(reread, 8);
    EXPECT_EQ(again.GetPartition(1).GetDescription().substr(0, 7), "SECOND ");
}

TEST(DskCreate, FormatDefaultSizesTheRootDirectory)
{
    struct Row_t {
        std::uint16_t blocks;
        std::uint8_t exponent;
        std::uint32_t rootBlocks;
    };
    for (const Row_t& r : {Row_t{8000, 2, 60}, Row_t{500, 2, 50}, Row_t{10, 0, 1}}) {
        MemoryMedia_t media;
        // The image gets one sector more than the partition needs.
        dsk::Disk_t disk(media, 8, dsk::GeometryFromSize((static_cast<std::uint32_t>(r.blocks) << r.exponent) * 512 + 512));
        dsk::Partition_t& p = disk.CreatePartition("P", {r.blocks, r.exponent});
        if (r.rootBlocks == 1) {
            // One 512-byte block cannot hold the header sectors and a record.
            EXPECT_THROW(p.FormatDefault(), dsk::DiskFull_t);
            continue;
        }
        p.FormatDefault();
        // The root directory is measured in blocks of the partition: 60 blocks of 2048 bytes are
        // 122880 bytes. Nothing else has been stored, so the used bytes come to the same number.
        EXPECT_EQ(p.GetRootDirectory().GetFile().GetSize(), r.rootBlocks * (512u << r.exponent)) << r.blocks;
        EXPECT_EQ(p.GetUsedBytes(), r.rootBlocks * (512u << r.exponent));
    }
    MemoryMedia_t media;
    dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1u << 20));
    EXPECT_THROW(disk.CreatePartition("TINY", {9, 0}).FormatDefault(), dsk::DiskFull_t);
    // The failed format leaves the partition in the table but without a root directory, so asking
    // for one is an assertion failure.
    EXPECT_THROW(disk.GetPartition(0).GetRootDirectory(), glo::Assert_t);
}

TEST(DskCreate, FreedBlockIsTakenFirstAndReadsAsFF)
{
    MemoryMedia_t media;
    dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1u << 20));
    disk.CreatePartition("P", {200, 0}).Format(4);
    dsk::PrivPartition_t& p = disk.GetPrivPartition(0);
    std::vector<std::uint16_t> taken;
    const std::vector<std::uint8_t> full(512, 0x33);
    for (int i = 0; i < 10; ++i) {
        taken.push_back(p.AllocateBlock());
        p.WriteBlock(taken.back(), full.data());
    }
    // Format gave blocks 0 to 3 to the root directory, so the ten blocks taken here are 4 to 13.
    EXPECT_EQ(taken.front(), 4);
    p.FreeBlock(taken[3]);
    EXPECT_EQ(p.AllocateBlock(), taken[3]);
    // Block 7, freed and taken again, held 0x33 throughout; its old contents must not show through
    // to the new owner. Once it is in use again, the next block is the untouched 14.
    EXPECT_EQ(p.GetBlockData(taken[3])[0], 0xFF);
    EXPECT_EQ(p.GetBlockData(taken[3])[511], 0xFF);
    EXPECT_EQ(p.AllocateBlock(), 14);
}

TEST(DskCreate, ReleaseFreeBlocksShortensTheLastPartition)
{
    MemoryMedia_t media;
    {
        dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1u << 20));
        const std::uint32_t total = disk.GetFreeSectors();
        dsk::Partition_t& p = disk.CreatePartition("P", dsk::PartitionSize_t::FromSectors(total));
        p.Format(10);
        {
            // The file is closed by leaving this scope, before the free blocks are given back, so
            // its blocks and its size must be settled by then.
            dsk::File_t file("A.TRE", p.GetRootDirectory(), dsk::File_t::kWrite);
            const std::string bytes(5000, 'x');
            file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), 5000);
        }
        disk.ReleaseFreeBlocks();
        // Ten blocks of root directory and ten for 5000 bytes remain. The exponent is 0, so 20
        // blocks are also 20 sectors.
        EXPECT_EQ(disk.GetPrivPartition(0).GetBlockCount(), 20);
        EXPECT_EQ(disk.GetFreeSectors(), total - 20);
        // With no free block left at the end there is nothing to give back, and that is reported
        // as an error rather than passed over.
        EXPECT_THROW(disk.ReleaseFreeBlocks(), dsk::DiskFull_t);
        disk.CreatePartition("REST", dsk::PartitionSize_t::FromSectors(disk.GetFreeSectors())).FormatDefault();
        disk.Close();
    }
    const std::string s = media.Bytes();
    // The new length has to appear in the boot record (blocks) and in the table entry (sectors),
    // and the next partition has to start at sector 20; were one of them left behind, the reopened
    // image would contradict itself.
    EXPECT_EQ(U16(s, 99), 20u);
    EXPECT_EQ(U32(s, 458), 20u);
    EXPECT_EQ(U32(s, 470), 20u);
    MemoryMedia_t reread(s, true);
    dsk::Disk_t again(reread, 8);
    dsk::File_t file("A.TRE", again.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
    EXPECT_EQ(file.GetSize(), 5000u);
    EXPECT_EQ(again.GetPartition(1).GetDescription().substr(0, 5), "REST ");
}

} // namespace
