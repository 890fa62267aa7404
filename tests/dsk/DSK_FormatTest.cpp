// The first sector: mask recognition, header, boot record and partition table checks.
#include "dsk/DSK_BootRecord.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FirstImageSector.h"
#include "DSK_TestImages.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using dsktest::FailingCheck;
using dsktest::Put16;
using support::MemoryMedia_t;

std::string SmallImage() { return support::BuildImage({{"A.TRE", "hello"}}); }

TEST(DskFormat, RecognisesTheMask)
{
    std::uint8_t sector[512] = {};
    // The signature fills bytes 16 to 21, the same six bytes that the loop below masks.
    std::memcpy(sector + 16, "DSKIMG", 6);
    EXPECT_EQ(dsk::ImageHeader_t::RecogniseMask(sector), 0);
    for (int i = 16; i < 22; ++i) sector[i] ^= 0x5A;
    // 'D' is 0x44, and 0x44 ^ 0x5A = 0x1E.
    EXPECT_EQ(sector[16], 0x1E);
    EXPECT_EQ(dsk::ImageHeader_t::RecogniseMask(sector), 0x5A);
    std::memcpy(sector + 16, "XSKIMG", 6);
    // The first byte alone would suggest the mask 0x58 ^ 0x44 = 0x1C, but the other five bytes do
    // not fit it. The result 0 thus stands for a plain image as well as for no signature, and
    // callers have to check the signature separately.
    EXPECT_EQ(dsk::ImageHeader_t::RecogniseMask(sector), 0);
}

TEST(DskFormat, MaskedAndDsdImagesReadLikePlainOnes)
{
    const std::string plain = SmallImage();
    for (const support::ImageOptions_t& options : {support::ImageOptions_t{0x5A}, support::ImageOptions_t{0, true}}) {
        const std::string image = support::BuildImage({{"A.TRE", "hello"}}, options);
        if (options.mask) {
            // Shows that the builder really masked the image; otherwise this round would just read
            // a plain one again.
            EXPECT_EQ(static_cast<std::uint8_t>(image[16]), 0x1E);
        }
        MemoryMedia_t media(image, true);
        dsk::Disk_t disk(media, 8);
        // The lower-case name opens A.TRE, since names are matched in upper case.
        dsk::File_t file("a.tre", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
        std::string text(5, '\0');
        file.Read(reinterpret_cast<std::uint8_t*>(&text[0]), 5);
        EXPECT_EQ(text, "hello");
        // The description is padded with spaces, so its beginning is compared, with one space to
        // show where the name ends.
        EXPECT_EQ(disk.GetPartition(0).GetDescription().substr(0, 11), "TEST IMAGE ");
    }
}

struct Patch_t {
    const char* label;
    std::function<void(std::string&)> patch;
    const char* check;  // the check that fails and its offset, or "accepted"
};

TEST(DskFormat, FirstSectorChecks)
{
    // Each patch breaks one field. Cutting to 21 bytes loses the last signature byte. Blocks are
    // 2^(e1 + e2) bytes: 8 + 0 gives 256, less than a sector, and 9 + 8 gives 128 KiB. A bad first
    // sector is reported at the start of its table entry, 446, though the field is at 454. Heads
    // and sectors per track are stored twice and must agree; setting byte 96 changes just the high
    // half of the second copy, so that copy has to be compared as 16 bits.
    const Patch_t cases[] = {
        {"unchanged", [](std::string&) {}, "accepted"},
        {"shorter than the signature", [](std::string& s) { s.resize(21); }, "image header: signature at 16"},
        {"no signature", [](std::string& s) { s[17] = 'X'; }, "image header: signature at 16"},
        {"sector size 1024", [](std::string& s) { Put16(s, 22, 1024); }, "image header: sector size at 22"},
        {"zero sectors per track", [](std::string& s) { s[24] = 0; }, "image header: sectors per track at 24"},
        {"zero heads", [](std::string& s) { Put16(s, 26, 0); }, "image header: heads at 26"},
        {"zero cylinders", [](std::string& s) { Put16(s, 28, 0); }, "image header: cylinders at 28"},
        {"maker name", [](std::string& s) { s[65] = 'W'; }, "boot record: maker name at 65"},
        {"e1 = 10", [](std::string& s) { s[97] = 10; }, "boot record: sector exponent at 97"},
        {"e1 + e2 below 9", [](std::string& s) { s[97] = 8; s[98] = 0; }, "boot record: block smaller than a sector at 98"},
        {"e2 = 8 (128 KiB blocks)", [](std::string& s) { s[98] = 8; }, "boot record: block exponent at 98"},
        {"e2 = 200", [](std::string& s) { s[98] = static_cast<char>(200); }, "boot record: block exponent at 98"},
        {"no blocks", [](std::string& s) { Put16(s, 99, 0); }, "boot record: block count at 99"},
        {"first entry at sector 1", [](std::string& s) { s[454] = 1; }, "partition table: first sector at 446"},
        {"start CHS off by one", [](std::string& s) { s[448] = 2; }, "partition table: start CHS at 447"},
        {"end CHS wrong", [](std::string& s) { s[451] ^= 1; }, "partition table: end CHS at 451"},
        {"bootable", [](std::string& s) { s[446] = static_cast<char>(0x80); }, "partition table: boot indicator at 446"},
        {"type 1", [](std::string& s) { s[450] = 1; }, "partition table: type at 450"},
        {"no 0x55 0xAA", [](std::string& s) { s[511] = 0; }, "first sector: boot mark at 510"},
        {"heads copy", [](std::string& s) { Put16(s, 93, 7); }, "first sector: heads differ from the boot record at 26"},
        {"sectors-per-track copy as 16 bits", [](std::string& s) { s[96] = 1; }, "first sector: sectors per track differ from the boot record at 24"},
        {"more blocks than sectors", [](std::string& s) { Put16(s, 99, static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[99]) + 1)); }, "boot record: more blocks than the partition holds at 99"},
        {"root record without its flags", [](std::string& s) { s[1024 + 16] = 1; }, "root directory: flags at 1024"},
        {"no partition", [](std::string& s) { std::memset(&s[446], 0, 64); }, "partition table: no partition at 0"},
    };
    // The image must stay small: the case with one block too many builds the new count from the
    // low byte alone, so a count of 256 or more would shrink instead of grow.
    const std::string good = SmallImage();
    for (const Patch_t& c : cases) {
        // A fresh copy for each case keeps one patch from adding to the next.
        std::string image = good;
        c.patch(image);
        EXPECT_EQ(FailingCheck(image), c.check) << c.label;
    }
}

TEST(DskFormat, SecondPartitionMustStartAfterTheFirst)
{
    // A valid two-entry table is built by the writer; then the second entry is moved.
    MemoryMedia_t media;
    {
        dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1 << 20));
        disk.CreatePartition("ONE", {100, 0}).FormatDefault();
        disk.CreatePartition("TWO", {100, 0}).FormatDefault();
        // Closed before the bytes are taken, so that the image examined below is the finished one.
        disk.Close();
    }
    // The table is accepted as written, so the refusal at the end comes from the moved entry.
    EXPECT_EQ(FailingCheck(media.Bytes()), "accepted");
    {
        MemoryMedia_t again(media.Bytes(), true);
        dsk::Disk_t disk(again, 8);
        EXPECT_EQ(disk.GetPartitionCount(), 2u);
        EXPECT_EQ(disk.GetPartition(1).GetDescription().substr(0, 4), "TWO ");
        // A partition is read once: the object stays the same while the other one is used.
        const dsk::Partition_t* second = &disk.GetPartition(1);
        disk.GetPartition(0);
        EXPECT_EQ(&disk.GetPartition(1), second);
    }
    std::string moved = media.Bytes();
    // Table entries are 16 bytes long, so the second begins at 446 + 16 = 462, and its first
    // sector is 8 bytes into it. Changing the lowest byte to 101 puts the start where the first
    // partition does not allow it.
    moved[462 + 8] = static_cast<char>(101);
    EXPECT_EQ(FailingCheck(moved), "partition table: first sector at 462");
}

} // namespace
