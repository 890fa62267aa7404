#ifndef WIN_ENVIRONMENT_H
#define WIN_ENVIRONMENT_H
// WIN_Environment.h - free disk space, a byte count as a short text, and the rectangle of the
// whole desktop over all monitors.

#include <cstdint>
#include <string>

namespace win {

class ResourceModule_t;

struct DiskSpace_t {
    std::uint64_t availableBytes = 0;  // to the calling user
    std::uint64_t totalBytes = 0;
};

// The volume of the folder; win::Error_t naming the folder on failure.
DiskSpace_t GetDiskSpace(const std::string& folder);
std::uint64_t GetFreeDiskBytes(const std::string& folder);

// Kilobytes through string 10101 below 1000 KB, else megabytes with two decimals (one from
// 10000 KB on) through string 10102; "." as the decimal point, no grouping.
std::string FormatByteCount(std::uint64_t bytes);
// The same with the strings of a given resource file.
std::string FormatByteCount(std::uint64_t bytes, const ResourceModule_t& module);

struct Rect_t {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The window toolkit installs the function that knows the screens.
using ScreenRectProvider_t = Rect_t (*)();
ScreenRectProvider_t SetVirtualScreenRectProvider(ScreenRectProvider_t provider);

// The desktop over all monitors; win::Error_t (ENODEV) while no toolkit provides it.
Rect_t GetVirtualScreenRect();

} // namespace win

#endif
