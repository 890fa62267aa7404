// The block cache and the disk's write-back: replacement order, masking, growth of the medium,
// the checksum byte, read-only media and failures of the medium.
#include "dsk/DSK_Cache.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_PrivPartition.h"
#include "DSK_TestImages.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using support::MemoryMedia_t;

// The sum runs over the bytes as they read once the mask is taken off, modulo 256 because it is
// kept in eight bits. Two images can therefore be compared by one byte, under either mask.
std::uint8_t UnmaskedSum(const std::string& image, std::uint8_t mask)
{
    std::uint8_t sum = 0;
    for (char c : image) sum = static_cast<std::uint8_t>(sum + (static_cast<std::uint8_t>(c) ^ mask));
    return sum;
}

TEST(DskCache, LeastRecentlyUsedBlockLeavesFirst)
{
    // Sixteen blocks on the medium, eight slots, blocks of 2^9 bytes. Reading blocks 0 to 8 asks
    // for one more than fits, so exactly one block has to leave, and it is block 0.
    MemoryMedia_t media(std::string(16 * 512, 'x'));
    dsk::Cache_t cache(media, 8, 16, 9, 0, 0);
    for (std::uint16_t b = 0; b <= 8; ++b) cache.GetBlockData(b);
    EXPECT_FALSE(cache.IsHeld(0));
    EXPECT_TRUE(cache.IsHeld(1));
    EXPECT_EQ(cache.GetHeldCount(), 8u);

    dsk::Cache_t again(media, 8, 16, 9, 0, 0);
    for (std::uint16_t b = 0; b < 8; ++b) again.GetBlockData(b);
    // Reading block 0 a second time makes block 1 the one unused for longest. A cache that dropped
    // blocks in order of arrival would pass the first half of this test and fail here.
    again.GetBlockData(0);
    again.GetBlockData(8);
    EXPECT_TRUE(again.IsHeld(0));
    EXPECT_FALSE(again.IsHeld(1));
}

TEST(DskCache, EvictionWritesOnlyChangedBlocksMaskedAndGrowsTheMedium)
{
    MemoryMedia_t media(std::string(1024, '\0'));
    dsk::Cache_t cache(media, 1, 16, 9, 0x5A, 0);
    // With a single slot block 0 has to make room for block 1. It was only read, so its leaving
    // must not cost a write.
    cache.GetBlockData(0);
    cache.GetBlockData(1);
    EXPECT_EQ(media.GetWriteCount(), 0u);

    const std::string block(512, 'A');
    cache.WriteBlock(5, reinterpret_cast<const std::uint8_t*>(block.data()));
    // Asking for block 6 pushes the changed block 5 out. The medium had two blocks and now ends
    // after block 5, at 6 * 512 = 3072 bytes; block 6 was only read and adds nothing.
    cache.GetBlockData(6);
    const std::string stored = media.Bytes();
    ASSERT_EQ(stored.size(), 6u * 512);
    EXPECT_EQ(stored.find_first_not_of('\xFF', 1024), 5u * 512) << "the gap is 0xFF, stored as it is";
    // The block itself is stored masked: 'A' is 0x41, and 0x41 ^ 0x5A gives 0x1B. Only the gap
    // from byte 1024 to 2560 stays outside the mask.
    EXPECT_EQ(stored.find_first_not_of(static_cast<char>('A' ^ 0x5A), 5 * 512), std::string::npos);
}

// Whatever reaches the medium, the correction makes up for it against the medium as the cache
// read it (past its end every byte an unmasked 0xFF; the disk's close adds what growing the
// medium changed of that): a medium ending inside a block, a block written past a gap, whole
// blocks past the end, the one cut by the end written whole.
TEST(DskCache, TheCorrectionMakesUpForEveryByteWritten)
{
    for (std::uint8_t mask : {0, 0x5A}) {
        SCOPED_TRACE(static_cast<int>(mask));
        const std::string stored = support::PatternBytes(700, 3);
        MemoryMedia_t media(stored);
        dsk::Cache_t cache(media, 1, 16, 9, mask, 0);
        const std::string block = support::PatternBytes(512, 5), run = support::PatternBytes(2048, 6);
        cache.WriteBlock(5, reinterpret_cast<const std::uint8_t*>(block.data()));
        // The medium ends 188 bytes into block 1 (700 - 512), so this change of bytes 100 to 149
        // lies within what was stored, while the rest of the block past byte 187 has to come out
        // as filler.
        cache.WritePart(1, 100, reinterpret_cast<const std::uint8_t*>(block.data()), 50);
        const std::uint16_t blocks[] = {8, 9, 10, 11};
        cache.WriteWholeBlocks(blocks, 4, reinterpret_cast<const std::uint8_t*>(run.data()));
        cache.Flush();
        const std::string after = media.Bytes();
        ASSERT_EQ(after.size(), 12u * 512);
        // The bytes that were missing count as 0xFF after unmasking, so they are appended here as
        // 0xFF ^ mask. Blocks 2 to 4, 6 and 7 are never written by the test; whatever one value
        // fills them, 512 equal bytes add up to a multiple of 256 and leave the sum alone.
        const std::string asRead = stored + std::string(after.size() - stored.size(), static_cast<char>(0xFF ^ mask));
        // The difference between the new sum and the old one, plus the correction, must vanish
        // modulo 256; the cast brings the int result back to one byte.
        EXPECT_EQ(static_cast<std::uint8_t>(UnmaskedSum(after, mask) - UnmaskedSum(asRead, mask) + cache.GetCorrection()), 0);
    }
}

TEST(DskCache, BlocksPastTheEndReadAsFF)
{
    for (std::uint8_t mask : {0, 0x5A}) {
        // 700 bytes give block 1 only 188 of its own, so index 187 is the last stored byte and 188
        // the first one filled in. The filler is 0xFF for the caller under both masks, so it must
        // not pass through the unmasking.
        MemoryMedia_t media(std::string(700, static_cast<char>(0x11 ^ mask)));
        dsk::Cache_t cache(media, 4, 4, 9, mask, 0);
        const std::uint8_t* b1 = cache.GetBlockData(1);
        EXPECT_EQ(b1[0], 0x11);
        EXPECT_EQ(b1[187], 0x11);
        EXPECT_EQ(b1[188], 0xFF);
        std::uint8_t whole[1024];
        const std::uint16_t blocks[] = {2, 3};
        cache.ReadBlocks(blocks, 2, whole);
        EXPECT_EQ(whole[0], 0xFF);
        EXPECT_EQ(whole[1023], 0xFF);
    }
}

// A span of bytes across blocks: held blocks give their bytes as the cache holds them (a change
// not yet written back included), the rest comes from the medium unmasked, one read per run of
// blocks that follow each other there, nothing of it kept; past the medium's end 0xFF.
TEST(DskCache, SpansReadHeldBlocksFromTheCacheAndTheRestStraight)
{
    for (std::uint8_t mask : {0, 0x5A}) {
        SCOPED_TRACE(static_cast<int>(mask));
        std::string stored(7 * 512 + 100, '\0');
        // The term i / 512 tells the blocks apart. i * 7 alone repeats every 256 bytes, and a span
        // that took the wrong block would go unnoticed.
        for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<char>((i * 7 + i / 512) ^ mask);
        MemoryMedia_t media(stored);
        dsk::Cache_t cache(media, 4, 8, 9, mask, 0);
        // What a reader should get for a byte of a block nobody changed: the pattern without the
        // mask, and 0xFF from byte 100 of block 7 on, where the medium ends.
        const auto plain = [&](std::size_t block, std::size_t at) {
            const std::size_t i = block * 512 + at;
            return static_cast<std::uint8_t>(i < stored.size() ? (i * 7 + i / 512) : 0xFF);
        };
        const std::string changed(512, 'C');
        cache.WriteBlock(3, reinterpret_cast<const std::uint8_t*>(changed.data()));
        // The counts start afresh here, so that the three reads expected below are those of the
        // span alone.
        media.ResetCounts();

        // Blocks 1, 2 (on the medium in a row), 3 (held and changed), 5 and 7 (each alone, the last
        // beyond the end), from byte 100 of block 1 to byte 300 of block 7.
        const std::uint16_t blocks[] = {1, 2, 3, 5, 7};
        // 412 bytes are left of block 1 after its first 100, then come blocks 2, 3 and 5 whole and
        // 300 bytes of block 7: 2248 in all.
        std::vector<std::uint8_t> out(412 + 512 * 3 + 300, 0);
        cache.ReadSpan(blocks, 100, static_cast<std::uint32_t>(out.size()), out.data());
        EXPECT_EQ(3u, media.GetReadCount()) << "blocks 1-2, 5 and 7";
        EXPECT_FALSE(cache.IsHeld(1));
        EXPECT_FALSE(cache.IsHeld(5));
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t at = i + 100;
            // The position in the span is turned back into an index into blocks and an offset. For
            // i = 924, at is 1024, which is piece 2, offset 0: the first byte of the held block 3.
            const std::size_t piece = at / 512, offset = at % 512;
            const std::uint8_t want = piece == 2 ? 'C' : plain(blocks[piece], offset);
            ASSERT_EQ(want, out[i]) << i;
        }
        EXPECT_EQ(0xFF, out.back()) << "block 7 ends beyond the medium";

        // Within one block, and a span that starts in a held block.
        std::uint8_t small[10];
        cache.ReadSpan(blocks + 3, 20, 10, small);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(plain(5, static_cast<std::size_t>(20 + i)), small[i]) << i;
        // Bytes 506 to 511 of block 3 give six times 'C' from the cache, and the other four bytes
        // are the start of block 5, the next in the list though not the next on the medium.
        cache.ReadSpan(blocks + 2, 506, 10, small);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(i < 6 ? 'C' : plain(5, static_cast<std::size_t>(i - 6)), small[i]) << i;
    }
}

TEST(DskCache, ReadOnlyMediumRefusesEveryWrite)
{
    support::ImageOptions_t options;
    // The spare record leaves room for an entry, so that Create is not refused merely because the
    // directory is full.
    options.spareRecords = 1;
    const std::string image = support::BuildImage({{"A.TRE", "hello"}}, options);
    MemoryMedia_t media(image, true);
    dsk::Disk_t disk(media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    {
        dsk::File_t file("A.TRE", root, dsk::File_t::kRead);
        std::uint8_t text[5];
        file.Read(text, 5);
    }
    EXPECT_THROW(root.Create("B.TRE", false), dsk::BadFile_t);
    // Opening for appending is still allowed on such a medium; the refusal comes with the first
    // Write. Closing afterwards must neither throw nor change the image.
    dsk::File_t writer("A.TRE", root, dsk::File_t::kAppend);
    EXPECT_THROW(writer.Write(reinterpret_cast<const std::uint8_t*>("x"), 1), dsk::BadFile_t);
    writer.Close();
    disk.Close();
    EXPECT_EQ(media.Bytes(), image);
}

TEST(DskCache, ChecksumByteKeepsTheImageSum)
{
    for (std::uint8_t mask : {0, 0x5A}) {
        support::ImageOptions_t options;
        options.mask = mask;
        options.spareBlocks = 8;
        const std::string image = support::BuildImage({{"A.TRE", support::PatternBytes(3000, 1)}}, options);
        MemoryMedia_t media(image);
        {
            // Two slots for a file of six blocks (3000 bytes) force blocks out while the file is
            // still being written, so the checksum has to count those as well as the ones written
            // at Close.
            dsk::Disk_t disk(media, 2);
            dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
            dsk::File_t file("A.TRE", root, dsk::File_t::kWrite);
            const std::string other = support::PatternBytes(3000, 2);
            file.Write(reinterpret_cast<const std::uint8_t*>(other.data()), 3000);
            file.Close();
            disk.Close();
        }
        ASSERT_EQ(media.Bytes().size(), image.size());
        // Without this check the comparison of the sums would also hold if nothing had been
        // written.
        EXPECT_NE(media.Bytes(), image);
        EXPECT_EQ(UnmaskedSum(media.Bytes(), mask), UnmaskedSum(image, mask)) << int(mask);

        MemoryMedia_t reread(media.Bytes(), true);
        dsk::Disk_t disk(reread, 8);
        dsk::File_t file("A.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
        std::string bytes(3000, '\0');
        file.Read(reinterpret_cast<std::uint8_t*>(&bytes[0]), 3000);
        EXPECT_EQ(bytes, support::PatternBytes(3000, 2));
    }
}

TEST(DskCache, ChecksumByteCountsWritesToALaterPartition)
{
    MemoryMedia_t media;
    {
        dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1u << 20));
        disk.CreatePartition("ONE", {100, 0}).FormatDefault();
        disk.CreatePartition("TWO", {100, 0}).FormatDefault();
        disk.Close();
    }
    const std::string image = media.Bytes();
    {
        // Partition 0 is never opened: the first sector is written without going through it.
        dsk::Disk_t disk(media, 2);
        dsk::File_t file("B.TRE", disk.GetPartition(1).GetRootDirectory(), dsk::File_t::kWrite);
        // 5000 bytes take ten blocks of 512.
        file.Write(dsktest::Bytes(support::PatternBytes(5000, 6)), 5000);
        file.Close();
        disk.Close();
    }
    // The file's blocks extend the image from its end, without a gap.
    EXPECT_GT(media.Bytes().size(), image.size());
    // The added bytes had no counterpart in the shorter image, so their whole sum has to be made
    // up for, not just a difference from 0xFF.
    EXPECT_EQ(UnmaskedSum(media.Bytes(), 0), UnmaskedSum(image, 0));
}

TEST(DskCache, CloseWithoutWritesLeavesTheImageAlone)
{
    const std::string image = support::BuildImage({{"A.TRE", "hello"}});
    MemoryMedia_t media(image);
    {
        dsk::Disk_t disk(media, 8);
        dsk::File_t file("A.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
        file.Close();
        disk.Close();
    }
    // Closing must not write the checksum byte either when no byte has changed.
    EXPECT_EQ(media.GetWriteCount(), 0u);
}

TEST(DskCache, FailedWriteBackIsReportedByCloseAndCanBeRepeated)
{
    support::ImageOptions_t options;
    options.spareBlocks = 40;
    options.spareRecords = 1;
    const std::string image = support::BuildImage({{"A.TRE", "hello"}}, options);
    MemoryMedia_t media(image);
    // The 20 blocks of the file fit into 64 slots, so they can still wait in the cache when the
    // medium is limited below.
    dsk::Disk_t disk(media, 64);
    {
        dsk::File_t file("B.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kWrite);
        const std::string bytes = support::PatternBytes(10000, 3);
        file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), 10000);
        file.Close();
    }
    // The medium may not grow beyond its present size. The new blocks lie past that end, so the
    // write-back in Close fails.
    media.SetCapacity(image.size());
    EXPECT_THROW(disk.Close(), support::MediaFailure_t);
    media.SetCapacity(UINT64_MAX);
    // The second Close can succeed only if the blocks that did not reach the medium are still held
    // as changed after the failure.
    disk.Close();

    MemoryMedia_t reread(media.Bytes(), true);
    dsk::Disk_t again(reread, 8);
    dsk::File_t file("B.TRE", again.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
    std::string bytes(10000, '\0');
    file.Read(reinterpret_cast<std::uint8_t*>(&bytes[0]), 10000);
    EXPECT_EQ(bytes, support::PatternBytes(10000, 3));
}

TEST(DskCache, EvictionFailureReachesTheWriter)
{
    support::ImageOptions_t options;
    options.spareBlocks = 40;
    options.spareRecords = 1;
    MemoryMedia_t media(support::BuildImage({}, options));
    dsk::Disk_t disk(media, 2);
    dsk::File_t file("B.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kWrite);
    // Failures begin only after the file has been created, so they meet the contents. They stay
    // switched on to the end of the test, so the destructors of file and disk must not let an
    // exception out.
    media.SetFailWrites(true);
    const std::string bytes = support::PatternBytes(8 * 512, 4);
    EXPECT_THROW(file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), 8 * 512), support::MediaFailure_t);
    // Eight blocks pass through two slots, so the failure comes in the middle of the call. The
    // file must then show neither the size nor the position of a part written.
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Tell(), 0u);
}

} // namespace
