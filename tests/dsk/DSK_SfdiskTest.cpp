// The first sector of a new image read by an independent tool: sfdisk (util-linux) lists the
// partition table of the image file as the image writer laid it out, also after the first
// partition gave its free blocks back (the first sector and block 0 of the first partition tell
// one story). Skipped where sfdisk is not installed.
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_PartitionParams.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const char* Sfdisk()
{
    for (const char* p : {"/usr/sbin/sfdisk", "/sbin/sfdisk", "/usr/bin/sfdisk"})
        if (::access(p, X_OK) == 0) return p;
    return nullptr;
}

// (start, size) of each entry sfdisk --dump lists for the image bytes.
std::vector<std::pair<std::uint32_t, std::uint32_t>> SfdiskEntries(const std::string& image)
{
    char path[] = "/tmp/dsk-sfdisk-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    std::ofstream(path, std::ios::binary) << image;
    const std::string command = std::string(Sfdisk()) + " --dump '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    std::string text;
    std::array<char, 256> buf{};
    while (pipe && std::fgets(buf.data(), buf.size(), pipe.get())) text += buf.data();
    pipe.reset();
    std::remove(path);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    const std::regex line(R"(start=\s*(\d+), size=\s*(\d+), type=0)");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        out.emplace_back(static_cast<std::uint32_t>(std::stoul((*it)[1])), static_cast<std::uint32_t>(std::stoul((*it)[2])));
    if (text.find("label: dos") == std::string::npos) ADD_FAILURE() << text;
    return out;
}

} // namespace

TEST(DskSfdisk, ReadsThePartitionTableOfANewImage)
{
    if (!Sfdisk()) GTEST_SKIP() << "sfdisk is not installed (Debian fdisk)";
    support::MemoryMedia_t media;
    std::uint32_t free = 0;
    {
        dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(1u << 20));
        free = disk.GetFreeSectors();
        disk.CreatePartition("FIRST", {300, 0}).FormatDefault();
        disk.CreatePartition("SECOND", {static_cast<std::uint16_t>(free - 300), 0}).FormatDefault();
        disk.Close();
    }
    using Entries_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(SfdiskEntries(media.Bytes()), (Entries_t{{0, 300}, {300, free - 300}}));
}

TEST(DskSfdisk, FreeBlocksGivenBackShowInTheTable)
{
    if (!Sfdisk()) GTEST_SKIP() << "sfdisk is not installed (Debian fdisk)";
    support::MemoryMedia_t media;
    std::uint32_t total = 0;
    {
        dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1u << 20));
        total = disk.GetFreeSectors();
        dsk::Partition_t& p = disk.CreatePartition("P", dsk::PartitionSize_t::FromSectors(total));
        p.Format(10);
        {
            dsk::File_t file("A.TRE", p.GetRootDirectory(), dsk::File_t::kWrite);
            const std::string bytes(5000, 'x');
            file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), 5000);
        }
        disk.ReleaseFreeBlocks();
        disk.Close();
    }
    using Entries_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(SfdiskEntries(media.Bytes()), (Entries_t{{0, 20}}));
}
