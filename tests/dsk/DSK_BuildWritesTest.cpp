// A new image filled file after file as the map builder fills one: what reaches the medium (no
// reads at all, few large writes), and that the image holds the same bytes whatever the cache
// holds, reopens with every file and keeps its byte sum; and a write-back of the directory that
// fails half way; and the byte sum kept by an image whose medium ends inside a block.
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_Geometry.h"
#include "dsk/DSK_ImageHeader.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using support::MemoryMedia_t;

struct Build_t {
    std::string image;
    unsigned reads = 0;  // while the files were written, before one of them was written again
    unsigned writes = 0;
};

// Files of every size from a byte to many blocks more than the cache holds, each created,
// written in pieces and closed; then the first one written again, shorter.
std::map<std::string, std::string> Files()
{
    std::map<std::string, std::string> files;
    const std::uint32_t sizes[] = {1, 511, 512, 4000, 20000, 70000, 131072, 300001, 9, 65537};
    unsigned k = 0;
    for (std::uint32_t size : sizes) files["F" + std::to_string(k) + ".DAT"] = support::PatternBytes(size, ++k);
    return files;
}

Build_t BuildNewImage(std::uint8_t exponent, std::uint32_t capacity, std::uint32_t piece)
{
    MemoryMedia_t media;
    Build_t build;
    dsk::CreationTime_t when;
    when.year = 2025;
    {
        dsk::Disk_t disk(media, capacity, dsk::GeometryFromSize(4u << 20), when);
        dsk::Partition_t& partition = disk.CreatePartition("BUILD", {static_cast<std::uint16_t>(6000 >> exponent), exponent});
        partition.Format(static_cast<std::uint16_t>(64 >> exponent));
        dsk::Directory_t& root = partition.GetRootDirectory();
        const auto files = Files();
        for (const auto& [name, bytes] : files) {
            dsk::File_t file(name, root, dsk::File_t::kWrite);
            for (std::size_t at = 0; at < bytes.size(); at += piece) {
                const std::size_t n = std::min<std::size_t>(piece, bytes.size() - at);
                file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), static_cast<std::uint32_t>(n));
            }
            file.Close();
        }
        build.reads = media.GetReadCount();
        dsk::File_t again(files.begin()->first, root, dsk::File_t::kWrite);
        const std::string shorter = support::PatternBytes(100, 99);
        again.Write(reinterpret_cast<const std::uint8_t*>(shorter.data()), 100);
        again.Close();
        disk.Close();
    }
    build.image = media.Bytes();
    build.writes = media.GetWriteCount();
    return build;
}

std::uint8_t ByteSum(const std::string& image)
{
    std::uint8_t sum = 0;
    for (char c : image) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return sum;
}

TEST(DskBuildWrites, NewImageIsReadNeverWrittenInRunsAndTheSameWhateverTheCache)
{
    struct Case_t {
        std::uint8_t exponent;
        std::uint32_t piece;
    };
    for (const Case_t c : {Case_t{0, 2048}, Case_t{0, 65536}, Case_t{3, 2048}, Case_t{3, 65536}, Case_t{3, 3000}}) {
        SCOPED_TRACE("exponent " + std::to_string(c.exponent) + ", pieces of " + std::to_string(c.piece));
        // One block held at a time: every block leaves the cache as soon as another comes.
        const Build_t single = BuildNewImage(c.exponent, 1, c.piece);
        const Build_t usual = BuildNewImage(c.exponent, 32, c.piece);
        EXPECT_EQ(usual.image, single.image);
        EXPECT_EQ(usual.reads, 0u) << "a new image has nothing to read back";
        const std::size_t blocks = usual.image.size() >> (9 + c.exponent);
        EXPECT_LT(usual.writes * 3, blocks) << "blocks that follow each other go out together";
        EXPECT_EQ(ByteSum(usual.image), 0) << "the checksum byte makes up for every byte written";

        MemoryMedia_t reread(usual.image, true);
        dsk::Disk_t disk(reread, 8);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        auto files = Files();
        files.begin()->second = support::PatternBytes(100, 99);
        for (const auto& [name, bytes] : files) {
            dsk::File_t file(name, root, dsk::File_t::kRead);
            ASSERT_EQ(file.GetSize(), bytes.size()) << name;
            std::string got(bytes.size(), '\0');
            file.Read(reinterpret_cast<std::uint8_t*>(got.data()), static_cast<std::uint32_t>(got.size()));
            EXPECT_EQ(got, bytes) << name;
        }
    }
}

TEST(DskBuildWrites, AnImageOfAnyLengthKeepsItsByteSumWhileItGrows)
{
    // An image whose medium ends inside a block (here after odd bytes past its last block): a
    // file written past that end takes the rest of that block and fills up to later blocks.
    MemoryMedia_t built;
    {
        dsk::Disk_t disk(built, 8, dsk::GeometryFromSize(4u << 20), dsk::CreationTime_t());
        dsk::Partition_t& partition = disk.CreatePartition("ODD", {400, 0});
        partition.Format(8);
        dsk::File_t file("A.DAT", partition.GetRootDirectory(), dsk::File_t::kWrite);
        const std::string a = support::PatternBytes(700, 1);
        file.Write(reinterpret_cast<const std::uint8_t*>(a.data()), static_cast<std::uint32_t>(a.size()));
        file.Close();
        disk.Close();
    }
    const std::string b = support::PatternBytes(20000, 2);
    for (const std::size_t tail : {1u, 300u, 700u}) {
        for (const std::uint32_t capacity : {1u, 32u}) {
            SCOPED_TRACE(std::to_string(tail) + " bytes past the last block, a cache of " + std::to_string(capacity));
            MemoryMedia_t media(built.Bytes() + support::PatternBytes(tail, 7));
            const std::uint8_t before = ByteSum(media.Bytes());
            {
                dsk::Disk_t disk(media, capacity);
                dsk::File_t file("B.DAT", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kWrite);
                file.Write(reinterpret_cast<const std::uint8_t*>(b.data()), static_cast<std::uint32_t>(b.size()));
                file.Close();
                disk.Close();
            }
            ASSERT_GT(media.Bytes().size(), built.Bytes().size() + tail);
            EXPECT_EQ(ByteSum(media.Bytes()), before);
            MemoryMedia_t reread(media.Bytes(), true);
            dsk::Disk_t disk(reread, 8);
            dsk::File_t file("B.DAT", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
            std::string got(b.size(), '\0');
            ASSERT_EQ(file.GetSize(), b.size());
            file.Read(reinterpret_cast<std::uint8_t*>(got.data()), static_cast<std::uint32_t>(got.size()));
            EXPECT_EQ(got, b);
        }
    }
}

TEST(DskBuildWrites, AWriteBackCutShortIsWrittenWholeByTheNext)
{
    // One block held at a time, a record to a block: creating B.DAT between A.DAT and C.DAT
    // writes B's record over C's and fails before C's record reaches its new place.
    MemoryMedia_t media;
    const std::string a = support::PatternBytes(700, 1), c = support::PatternBytes(900, 3);
    {
        dsk::Disk_t disk(media, 1, dsk::GeometryFromSize(4u << 20), dsk::CreationTime_t());
        dsk::Partition_t& partition = disk.CreatePartition("CUT", {400, 0});
        partition.Format(8);
        dsk::Directory_t& root = partition.GetRootDirectory();
        for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"A.DAT", a}, {"C.DAT", c}}) {
            dsk::File_t file(name, root, dsk::File_t::kWrite);
            file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
            file.Close();
        }
        disk.Close();
        media.SetFailWrites(true);
        EXPECT_THROW(root.Create("B.DAT", false), support::MediaFailure_t);
        EXPECT_EQ(root.Find("B.DAT"), nullptr);
        media.SetFailWrites(false);
        // The next write-back: A.DAT grows.
        dsk::File_t more("A.DAT", root, dsk::File_t::kAppend);
        more.Write(reinterpret_cast<const std::uint8_t*>(a.data()), 10);
        more.Close();
        disk.Close();
    }
    MemoryMedia_t reread(media.Bytes(), true);
    dsk::Disk_t disk(reread, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    EXPECT_EQ(root.Find("B.DAT"), nullptr);
    ASSERT_NE(root.Find("C.DAT"), nullptr);
    dsk::File_t file("C.DAT", root, dsk::File_t::kRead);
    std::string got(c.size(), '\0');
    ASSERT_EQ(file.GetSize(), c.size());
    file.Read(reinterpret_cast<std::uint8_t*>(got.data()), static_cast<std::uint32_t>(got.size()));
    EXPECT_EQ(got, c);
}

} // namespace
