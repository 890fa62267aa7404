// APP_DeviceStatus.cpp - the device-status file in the user's private folder.

#include "app/link/APP_DeviceStatus.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_FileReplace.h"

#include <cerrno>
#include <cstdlib>
#include "pal/PAL_Error.h"
#include "pal/PAL_PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Makes dir (mode 0700) when missing; it must be a real folder of this user that nobody else
// may enter (the one helper of private folders).
void EnsurePrivateFolder(const std::string& dir)
{
    try {
        pal::EnsurePrivateDirectory(dir);
    } catch (const pal::SystemError_t&) {
        throw glo::FileError_t(__FILE__, __LINE__, dir);
    }
}

} // namespace

std::string PrivateStatusFolder(const std::string& runtimeDir, const std::string& home)
{
    if (!runtimeDir.empty() && runtimeDir[0] == '/') {
        const std::string dir = runtimeDir + "/velmor";
        EnsurePrivateFolder(dir);
        return dir;
    }
    if (home.empty() || home[0] != '/') throw glo::FileError_t(__FILE__, __LINE__, "$HOME");
    const std::string cache = home + "/.cache";
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) throw glo::FileError_t(__FILE__, __LINE__, cache);
    const std::string dir = cache + "/velmor";
    EnsurePrivateFolder(dir);
    return dir;
}

const std::string& DeviceStatusFilePath()
{
    static const std::string path = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const char* home = std::getenv("HOME");
        return PrivateStatusFolder(runtime ? runtime : "", home ? home : "") + "/TarvikInfo.xml";
    }();
    return path;
}

void WriteDeviceStatus(const std::string& path, const ps1::PdaStatus_t& status)
{
    pal::ReplaceFileContents(path, status.ToXml(), 0600);
}

void DeleteDeviceStatus(const std::string& path) noexcept
{
    if (!path.empty()) ::unlink(path.c_str());
}

} // namespace app
