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

using dsktest::FailingUnit;
using dsktest::Put16;
using support::MemoryMedia_t;

std::string SmallImage() { return support::BuildImage({{"A.TRE", "hello"}}); }

TEST(DskFormat, RecognisesTheMask)
{
    std::uint8_t sector[512] = {};
    std::memcpy(sector + 16, "DSKIMG", 6);
    EXPECT_EQ(dsk::ImageHeader_t::RecogniseMask(sector), 0);
    for (int i = 16; i < 22; ++i) sector[i] ^= 0x5A;
    EXPECT_EQ(sector[16], 0x1E);
    EXPECT_EQ(dsk::ImageHeader_t::RecogniseMask(sector), 0x5A);
    std::memcpy(sector + 16, "XSKIMG", 6);
    EXPECT_EQ(dsk::ImageHeader_t::RecogniseMask(sector), 0);
}

TEST(DskFormat, MaskedAndDsdImagesReadLikePlainOnes)
{
    const std::string plain = SmallImage();
    for (const support::ImageOptions_t& options : {support::ImageOptions_t{0x5A}, support::ImageOptions_t{0, true}}) {
        const std::string image = support::BuildImage({{"A.TRE", "hello"}}, options);
        if (options.mask) {
            EXPECT_EQ(static_cast<std::uint8_t>(image[16]), 0x1E);
        }
        MemoryMedia_t media(image, true);
        dsk::Disk_t disk(media, 8);
        dsk::File_t file("a.tre", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
        std::string text(5, '\0');
        file.Read(reinterpret_cast<std::uint8_t*>(&text[0]), 5);
        EXPECT_EQ(text, "hello");
        EXPECT_EQ(disk.GetPartition(0).GetDescription().substr(0, 11), "TEST IMAGE ");
    }
}

struct Patch_t {
    const char* label;
    std::function<void(std::string&)> patch;
    const char* unit;   // the unit whose check fails, or "accepted"
};

TEST(DskFormat, FirstSectorChecks)
{
    const Patch_t cases[] = {
        {"unchanged", [](std::string&) {}, "accepted"},
        {"shorter than the signature", [](std::string& s) { s.resize(21); }, "DSK_ImageHeader"},
        {"no signature", [](std::string& s) { s[17] = 'X'; }, "DSK_ImageHeader"},
        {"sector size 1024", [](std::string& s) { Put16(s, 22, 1024); }, "DSK_ImageHeader"},
        {"zero sectors per track", [](std::string& s) { s[24] = 0; }, "DSK_ImageHeader"},
        {"zero heads", [](std::string& s) { Put16(s, 26, 0); }, "DSK_ImageHeader"},
        {"zero cylinders", [](std::string& s) { Put16(s, 28, 0); }, "DSK_ImageHeader"},
        {"maker name", [](std::string& s) { s[65] = 'W'; }, "DSK_BootRecord"},
        {"e1 = 10", [](std::string& s) { s[97] = 10; }, "DSK_BootRecord"},
        {"e1 + e2 below 9", [](std::string& s) { s[97] = 8; s[98] = 0; }, "DSK_BootRecord"},
        {"e2 = 8 (128 KiB blocks)", [](std::string& s) { s[98] = 8; }, "DSK_BootRecord"},
        {"e2 = 200", [](std::string& s) { s[98] = static_cast<char>(200); }, "DSK_BootRecord"},
        {"no blocks", [](std::string& s) { Put16(s, 99, 0); }, "DSK_BootRecord"},
        {"first entry at sector 1", [](std::string& s) { s[454] = 1; }, "DSK_PartitionRecord"},
        {"start CHS off by one", [](std::string& s) { s[448] = 2; }, "DSK_PartitionRecord"},
        {"end CHS wrong", [](std::string& s) { s[451] ^= 1; }, "DSK_PartitionRecord"},
        {"bootable", [](std::string& s) { s[446] = static_cast<char>(0x80); }, "DSK_PartitionRecord"},
        {"type 1", [](std::string& s) { s[450] = 1; }, "DSK_PartitionRecord"},
        {"no 0x55 0xAA", [](std::string& s) { s[511] = 0; }, "DSK_PartitionRecord"},
        {"heads copy", [](std::string& s) { Put16(s, 93, 7); }, "DSK_FirstImageSector"},
        {"sectors-per-track copy as 16 bits", [](std::string& s) { s[96] = 1; }, "DSK_FirstImageSector"},
        {"more blocks than sectors", [](std::string& s) { Put16(s, 99, static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[99]) + 1)); }, "DSK_DiskImpl"},
        {"root record without its flags", [](std::string& s) { s[1024 + 16] = 1; }, "DSK_PrivPartition"},
        {"no partition", [](std::string& s) { std::memset(&s[446], 0, 64); }, "DSK_DiskImpl"},
    };
    const std::string good = SmallImage();
    for (const Patch_t& c : cases) {
        std::string image = good;
        c.patch(image);
        EXPECT_EQ(FailingUnit(image), c.unit) << c.label;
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
        disk.Close();
    }
    EXPECT_EQ(FailingUnit(media.Bytes()), "accepted");
    {
        MemoryMedia_t again(media.Bytes(), true);
        dsk::Disk_t disk(again, 8);
        EXPECT_EQ(disk.GetPartitionCount(), 2u);
        EXPECT_EQ(disk.GetPartition(1).GetDescription().substr(0, 4), "TWO ");
        EXPECT_EQ(&disk.GetPartition(1), &disk.GetPartition(1));
    }
    std::string moved = media.Bytes();
    moved[462 + 8] = static_cast<char>(101);
    EXPECT_EQ(FailingUnit(moved), "DSK_PartitionRecord");
}

} // namespace
