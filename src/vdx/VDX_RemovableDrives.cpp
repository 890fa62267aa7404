#include "vdx/VDX_RemovableDrives.h"

#include <libudev.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace vdx {

namespace fs = std::filesystem;

namespace {

// The escapes of the mount table (octal, "\040") and of udev's link names (hex, "\x20").
std::string Unescape(const std::string& s, bool hex)
{
    const char* digits = hex ? "0123456789abcdefABCDEF" : "01234567";
    const std::size_t width = hex ? 2 : 3, skip = hex ? 2 : 1;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + skip + width <= s.size() && (!hex || s[i + 1] == 'x')) {
            const std::string code = s.substr(i + skip, width);
            if (code.find_first_not_of(digits) == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(code, nullptr, hex ? 16 : 8)));
                i += skip + width - 1;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string ReadLine(const fs::path& p)
{
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

bool ParseDevNumber(const std::string& s, unsigned* major, unsigned* minor)
{
    const auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
    try {
        std::size_t a = 0, b = 0;
        const unsigned long ma = std::stoul(s.substr(0, colon), &a), mi = std::stoul(s.substr(colon + 1), &b);
        if (a != colon || b != s.size() - colon - 1 || ma > 0xFFFFFFFFul || mi > 0xFFFFFFFFul) return false;
        *major = static_cast<unsigned>(ma);
        *minor = static_cast<unsigned>(mi);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The bus a device path hangs on: a USB or MMC controller among its ancestors.
std::string BusOfPath(const std::string& devicePath)
{
    std::istringstream parts(devicePath);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.rfind("usb", 0) == 0) return "usb";
        if (part.rfind("mmc", 0) == 0) return "mmc";
    }
    return {};
}

} // namespace

std::vector<MountEntry_t> ParseMountInfo(const std::string& text)
{
    std::vector<MountEntry_t> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") ++dash;
        if (f.size() < 10 || dash + 2 >= f.size()) continue;
        MountEntry_t m;
        if (!ParseDevNumber(f[2], &m.major, &m.minor)) continue;
        m.root = Unescape(f[3], false);
        m.mountPoint = Unescape(f[4], false);
        m.fsType = f[dash + 1];
        std::istringstream opts(f[5]);
        for (std::string o; std::getline(opts, o, ',');)
            if (o == "ro") m.readOnly = true;
        out.push_back(m);
    }
    return out;
}

std::string RemovableDrive_t::DisplayName() const
{
    return label.empty() ? mountPoint : label + " (" + mountPoint + ")";
}

std::vector<BlockDevice_t> SysfsBlockDevices(const std::string& sysRoot, const std::string& labelDir)
{
    std::vector<BlockDevice_t> out;
    std::error_code ec;
    const fs::path classDir = fs::path(sysRoot) / "class" / "block";
    for (const fs::directory_entry& e : fs::directory_iterator(classDir, ec)) {
        const fs::path dev = fs::canonical(e.path(), ec);
        if (ec) continue;
        BlockDevice_t b;
        b.name = e.path().filename().string();
        if (!ParseDevNumber(ReadLine(dev / "dev"), &b.major, &b.minor)) continue;
        // A partition's "removable" is its disk's, the folder above it.
        const fs::path disk = fs::exists(dev / "partition") ? dev.parent_path() : dev;
        b.removable = ReadLine(disk / "removable") == "1";
        b.bus = BusOfPath(dev.string().substr(std::min(dev.string().size(), fs::path(sysRoot).string().size())));
        out.push_back(b);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(labelDir, ec)) {
        const fs::path target = fs::canonical(e.path(), ec);
        if (ec) continue;
        for (BlockDevice_t& b : out)
            if (target.filename() == b.name) b.label = Unescape(e.path().filename().string(), true);
    }
    return out;
}

std::vector<BlockDevice_t> UdevBlockDevices()
{
    std::vector<BlockDevice_t> out;
    std::unique_ptr<udev, decltype(&udev_unref)> u(udev_new(), &udev_unref);
    if (!u) return out;
    std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> en(udev_enumerate_new(u.get()), &udev_enumerate_unref);
    if (!en || udev_enumerate_add_match_subsystem(en.get(), "block") < 0 || udev_enumerate_scan_devices(en.get()) < 0)
        return out;
    for (udev_list_entry* e = udev_enumerate_get_list_entry(en.get()); e; e = udev_list_entry_get_next(e)) {
        std::unique_ptr<udev_device, decltype(&udev_device_unref)> d(
            udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(e)), &udev_device_unref);
        if (!d || !udev_device_get_sysname(d.get())) continue;
        BlockDevice_t b;
        b.name = udev_device_get_sysname(d.get());
        const dev_t n = udev_device_get_devnum(d.get());
        b.major = major(n);
        b.minor = minor(n);
        udev_device* disk = udev_device_get_parent_with_subsystem_devtype(d.get(), "block", "disk");
        const char* type = udev_device_get_devtype(d.get());
        if (type && std::string(type) == "disk") disk = d.get();
        const char* removable = disk ? udev_device_get_sysattr_value(disk, "removable") : nullptr;
        b.removable = removable && std::string(removable) == "1";
        if (udev_device_get_parent_with_subsystem_devtype(d.get(), "usb", "usb_device"))
            b.bus = "usb";
        else if (udev_device_get_parent_with_subsystem_devtype(d.get(), "mmc", nullptr))
            b.bus = "mmc";
        if (const char* label = udev_device_get_property_value(d.get(), "ID_FS_LABEL")) b.label = label;
        out.push_back(b);
    }
    return out;
}

std::vector<RemovableDrive_t> JoinRemovableDrives(const std::vector<BlockDevice_t>& devices,
                                                  const std::vector<MountEntry_t>& mounts)
{
    std::vector<RemovableDrive_t> out;
    for (const MountEntry_t& m : mounts) {
        if (m.readOnly || m.root != "/" || access(m.mountPoint.c_str(), W_OK) != 0) continue;
        for (const BlockDevice_t& b : devices) {
            if (b.major != m.major || b.minor != m.minor) continue;
            if (!b.removable && b.bus != "usb" && b.bus != "mmc") continue;
            out.push_back({b.name, b.label, m.mountPoint, m.fsType});
        }
    }
    return out;
}

std::vector<RemovableDrive_t> FindRemovableDrives(const DriveSources_t& sources)
{
    std::ifstream in(sources.mountInfo);
    std::stringstream text;
    text << in.rdbuf();
    const auto devices = sources.sysRoot.empty() ? UdevBlockDevices() : SysfsBlockDevices(sources.sysRoot, sources.labelDir);
    return JoinRemovableDrives(devices, ParseMountInfo(text.str()));
}

} // namespace vdx
