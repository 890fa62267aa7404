// Removable drives: the mount table's lines, a sysfs tree of our own (a USB stick, an SD card, a
// fixed disk, a removable disk that is not mounted) joined with its mount table, and the system's
// own devices read through udev and through sysfs giving one list.
#include "vdx/VDX_RemovableDrives.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// A sysfs look-alike in a temporary folder. dir stands before root because members are initialised
// in the order of declaration and root takes its path from dir.
struct Tree_t {
    support::TempDir_t dir;
    fs::path root = dir.Path();
    void Write(const fs::path& p, const std::string& text)
    {
        // Parent folders are made on demand, so devices, labels and the mount table can be written
        // in any order.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text << "\n";
    }
    // A block device at <root>/sys/devices/<path>, linked from class/block as sysfs links it.
    void Device(const std::string& path, const std::string& dev, const char* removable, bool partition)
    {
        const fs::path d = root / "sys" / "devices" / path;
        Write(d / "dev", dev);
        // A null pointer leaves the file out, as sysfs has no removable file for a partition. What
        // sdb1 is must then be learnt from the directories above it, which is why its path lies
        // inside that of sdb.
        if (removable) Write(d / "removable", removable);
        if (partition) Write(d / "partition", "1");
        fs::create_directories(root / "sys" / "class" / "block");
        // The link takes the last part of the path as its name: ".../block/sdb/sdb1" becomes
        // class/block/sdb1. A device name can be used once in a tree, since a second link of the
        // same name throws.
        fs::create_symlink(d, root / "sys" / "class" / "block" / d.filename());
    }
    void Label(const std::string& escaped, const std::string& device)
    {
        fs::create_directories(root / "by-label");
        // The link is made before its target, which a symbolic link allows; the next line puts an
        // empty file where it points. The link's own name carries the label, the target's name the
        // device.
        fs::create_symlink(root / "dev" / device, root / "by-label" / escaped);
        Write(root / "dev" / device, "");
    }
};

} // namespace

TEST(VdxMountInfo, LinesOfTheMountTable)
{
    const std::string text =
        "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "40 22 8:17 / /media/ann/MY\\040CARD rw,nosuid,nodev shared:5 - vfat /dev/sdb1 rw,fmask=0022\n"
        "41 22 179:1 / /media/ann/RO ro,nosuid - vfat /dev/mmcblk0p1 ro\n"
        "broken line\n"
        "42 22 x:1 / /bad rw - vfat /dev/x rw\n";
    const auto m = vdx::ParseMountInfo(text);
    // Five lines give three mounts: the line without the fields and the one whose device number is
    // "x:1" are skipped without losing the others. The file system type stands after the lone
    // dash, and the fields before it vary: master:1, shared:5, or none.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].root, "/mnt1");
    EXPECT_EQ(m[0].fsType, "ext3");
    EXPECT_EQ(m[1].major, 8u);
    EXPECT_EQ(m[1].minor, 17u);
    // The table writes a blank as a backslash and three octal digits; 040 octal is 32, the blank.
    EXPECT_EQ(m[1].mountPoint, "/media/ann/MY CARD");
    EXPECT_FALSE(m[1].readOnly);
    EXPECT_TRUE(m[2].readOnly);
}

TEST(VdxRemovableDrives, RemovableOrUsbOrMmcAndMountedWritable)
{
    Tree_t t;
    t.Device("pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", "8:16", "1", false);
    t.Device("pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1", "8:17", nullptr, true);
    t.Device("platform/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "179:0", "0", false);
    t.Device("platform/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1", "179:1", nullptr, true);
    t.Device("pci0000:00/0000:00:17.0/ata1/host0/block/sda", "8:0", "0", false);
    t.Device("pci0000:00/0000:00:17.0/ata1/host0/block/sda/sda1", "8:1", nullptr, true);
    t.Device("pci0000:00/0000:00:17.0/ata2/host1/block/sdc", "8:32", "1", false);  // a card reader slot
    t.Label("MY\\x20CARD", "sdb1");
    const fs::path stick = t.root / "media" / "MY CARD", sd = t.root / "media" / "sd", disk = t.root / "home",
                   reader = t.root / "media" / "reader", bound = t.root / "media" / "bound";
    for (const fs::path& p : {stick, sd, disk, reader, bound}) fs::create_directories(p);
    // The temporary folder's own path goes through this too. The loop ends because the replacement
    // holds no blank, so each pass leaves one fewer.
    auto esc = [](std::string s) {
        for (std::size_t i; (i = s.find(' ')) != std::string::npos;) s.replace(i, 1, "\\040");
        return s;
    };
    // The third field joins a mount to a device: 8:17 is the text in sdb1's dev file, 179:1 that
    // in mmcblk0p1's.
    t.Write(t.root / "mountinfo",
            "20 1 8:1 / " + esc(disk) + " rw - ext4 /dev/sda1 rw\n"
            "21 1 8:17 / " + esc(stick) + " rw,nosuid - vfat /dev/sdb1 rw\n"
            "22 1 179:1 / " + esc(sd) + " rw - exfat /dev/mmcblk0p1 rw\n"
            "23 1 8:17 /velmor " + esc(bound) + " rw - vfat /dev/sdb1 rw\n"
            "24 1 8:32 / " + esc(reader) + " ro - vfat /dev/sdc ro\n");
    vdx::DriveSources_t src;
    src.sysRoot = (t.root / "sys").string();
    src.labelDir = (t.root / "by-label").string();
    src.mountInfo = (t.root / "mountinfo").string();
    const auto drives = vdx::FindRemovableDrives(src);
    // Two of five mounts remain. The home folder is on a disk that is neither removable nor on USB
    // or MMC, the bound folder shows /velmor of sdb1 and not its root, and the reader's card is
    // mounted read-only. The SD card counts although its removable file says 0.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].device, "sdb1");
    EXPECT_EQ(drives[0].label, "MY CARD");
    EXPECT_EQ(drives[0].DisplayName(), "MY CARD (" + stick.string() + ")");
    EXPECT_EQ(drives[1].device, "mmcblk0p1");
    EXPECT_EQ(drives[1].fsType, "exfat");
    // No by-label link leads to mmcblk0p1, so its mount point stands alone, without parentheses.
    EXPECT_EQ(drives[1].DisplayName(), sd.string());
}

TEST(VdxRemovableDrives, UdevAndSysfsSeeTheSameDevices)
{
    if (!fs::exists("/sys/class/block")) GTEST_SKIP() << "no sysfs";
    // Sets make the order in which the two sources list their devices irrelevant. Labels are left
    // out of the comparison.
    std::set<std::tuple<std::string, unsigned, unsigned, bool>> viaUdev, viaSysfs;
    for (const auto& b : vdx::UdevBlockDevices()) viaUdev.insert({b.name, b.major, b.minor, b.removable});
    for (const auto& b : vdx::SysfsBlockDevices("/sys", "/dev/disk/by-label")) viaSysfs.insert({b.name, b.major, b.minor, b.removable});
    if (viaUdev.empty()) GTEST_SKIP() << "udev lists no block devices here";
    EXPECT_EQ(viaUdev, viaSysfs);
}
