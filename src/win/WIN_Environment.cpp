/*
 * Answers questions about the program's surroundings: disk space comes from the platform layer
 * with its failures turned into EnvironmentError_t, and the desktop rectangle from a function
 * installed at run time. Byte counts become text through string resources.
 */
#include "win/WIN_Environment.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_Resource.h"

#include <atomic>
#include <cerrno>
#include <iomanip>
#include <locale>
#include <sstream>

namespace win {

namespace {
std::atomic<ScreenRectProvider_t> g_screenRect{nullptr};
}

DiskSpace_t GetDiskSpace(const std::string& folder)
{
    try {
        const pal::DiskSpace_t space = pal::GetDiskSpace(folder);
        return {space.availableBytes, space.totalBytes};
    } catch (const pal::SystemError_t& e) {
        // Does not return, so no result is needed after the catch.
        ThrowEnvironmentError(__FILE__, __LINE__, e);
    }
}

std::uint64_t GetFreeDiskBytes(const std::string& folder) { return GetDiskSpace(folder).availableBytes; }

std::string FormatByteCount(std::uint64_t bytes) { return FormatByteCount(bytes, GetResourceModule()); }

std::string FormatByteCount(std::uint64_t bytes, const ResourceModule_t& module)
{
    // Rounded to the nearest kilobyte without the overflow of (bytes + 512) near 2^64.
    const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    // The rounded count decides: 1023487 bytes are 999 KB, while 1023488 round to 1000 and read
    // 0.98 in megabytes.
    if (kilobytes < 1000)
        return LoadResourceString(module, 10101, __FILE__, __LINE__).Format(std::to_string(kilobytes), __FILE__, __LINE__);
    std::ostringstream number;
    // Keeps the decimal point a "." whatever the global locale is.
    number.imbue(std::locale::classic());
    number << std::fixed << std::setprecision(kilobytes < 10000 ? 2 : 1) << static_cast<double>(bytes) / 1048576.0;
    return LoadResourceString(module, 10102, __FILE__, __LINE__).Format(number.str(), __FILE__, __LINE__);
}

// Hands back the provider replaced, so a caller can put it back later.
ScreenRectProvider_t SetVirtualScreenRectProvider(ScreenRectProvider_t provider) { return g_screenRect.exchange(provider); }

Rect_t GetVirtualScreenRect()
{
    // Loaded once into a local, so a concurrent change cannot put null between test and call.
    if (ScreenRectProvider_t provider = g_screenRect.load()) return provider();
    throw EnvironmentError_t(__FILE__, __LINE__, ENODEV, "The size of the desktop is not known without a window toolkit.");
}

} // namespace win
