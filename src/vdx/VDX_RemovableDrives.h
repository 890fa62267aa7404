#ifndef VDX_REMOVABLEDRIVES_H
#define VDX_REMOVABLEDRIVES_H
// VDX_RemovableDrives.h - the removable drives attached now: block devices whose "removable"
// attribute is 1 or that hang on a USB or MMC bus, joined with the mount table to the writable
// file systems mounted from them. Mounting is the desktop's business: a drive that is not
// mounted is not offered.

#include <cstdint>
#include <string>
#include <vector>

namespace vdx {

// One line of /proc/self/mountinfo that matters here.
struct MountEntry_t {
    unsigned major = 0, minor = 0;
    std::string root;        // the mounted subtree of the file system ("/" for the whole)
    std::string mountPoint;  // octal escapes decoded
    std::string fsType;
    bool readOnly = false;
};

// The lines of a mount table in the mountinfo form; lines that do not parse are skipped.
std::vector<MountEntry_t> ParseMountInfo(const std::string& text);

// A block device as the system describes it.
struct BlockDevice_t {
    std::string name;  // kernel name: "sdb1", "mmcblk0p1"
    unsigned major = 0, minor = 0;
    bool removable = false;  // the disk's "removable" attribute is 1
    std::string bus;         // "usb", "mmc" or empty
    std::string label;       // file system label, empty when none
};

struct RemovableDrive_t {
    std::string device;
    std::string label;
    std::string mountPoint;
    std::string fsType;
    // What the user sees: the label and the mount point, "CARD (/media/ann/CARD)".
    std::string DisplayName() const;
};

// The block devices through udev.
std::vector<BlockDevice_t> UdevBlockDevices();
// The block devices of a sysfs tree (<root>/class/block/...), labels from a by-label folder
// (links named by the escaped label to the device node).
std::vector<BlockDevice_t> SysfsBlockDevices(const std::string& sysRoot, const std::string& labelDir);

// The drives among the devices that are removable and mounted writable (the whole file
// system, not a bind mount of a folder of it), in the order of the mount table.
std::vector<RemovableDrive_t> JoinRemovableDrives(const std::vector<BlockDevice_t>& devices,
                                                  const std::vector<MountEntry_t>& mounts);

// Where the search looks; tests point it at a tree of their own.
struct DriveSources_t {
    std::string sysRoot;  // empty: the system's devices through udev
    std::string labelDir = "/dev/disk/by-label";
    std::string mountInfo = "/proc/self/mountinfo";
};
std::vector<RemovableDrive_t> FindRemovableDrives(const DriveSources_t& sources = {});

} // namespace vdx

#endif
