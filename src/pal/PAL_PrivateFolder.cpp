#include "pal/PAL_PrivateFolder.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pal {

namespace {

void CheckPrivate(const std::string& path, bool last)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) ThrowLastError(path);
    if (!S_ISDIR(info.st_mode)) throw SystemError_t(ENOTDIR, path);
    if (info.st_uid != ::geteuid()) throw SystemError_t(EPERM, path);
    if (last && (info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) ThrowLastError(path);
}

} // namespace

std::string EnsurePrivateFolder(const std::string& base, const std::string& relative)
{
    EnsureFolderTree(base);
    std::string path = base;
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::size_t at = 0;
    while (at < relative.size()) {
        std::size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == "." || part == "..") continue;
        path += "/" + part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ThrowLastError(path);
        CheckPrivate(path, at >= relative.size());
    }
    return path;
}

} // namespace pal
