/*
 * Creates folders with mkdir, then checks each through an open descriptor, so that one that
 * already existed must pass the same test as a new one. A relative path is walked piece by piece
 * below its base, and a failure throws with the path reached.
 */
#include "pal/PAL_PrivateFolder.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pal {

namespace {

// A real folder (opened without following a link) owned by this user; with last, its mode
// becomes 0700. Checked and changed through the descriptor of what was opened.
void CheckPrivate(const std::string& path, bool last)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno == ELOOP ? ENOTDIR : errno;
        throw SystemError_t(code, path);
    }
    struct stat info{};
    // The error is kept here so that the descriptor is closed before the throw and close cannot
    // overwrite errno.
    int code = 0;
    if (::fstat(fd, &info) != 0) code = errno;
    else if (!S_ISDIR(info.st_mode)) code = ENOTDIR;
    else if (info.st_uid != ::geteuid()) code = EPERM;
    else if (last && (info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) code = errno;
    ::close(fd);
    if (code != 0) throw SystemError_t(code, path);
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
        // For "a/b" this gives 2, then 4, which is past the size 3 and ends the loop.
        at = end + 1;
        // Dropping ".." keeps the path from climbing above base: "../a" gives base/a.
        if (part.empty() || part == "." || part == "..") continue;
        path += "/" + part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ThrowLastError(path);
        CheckPrivate(path, at >= relative.size());
    }
    return path;
}

void EnsurePrivateDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ThrowLastError(path);
    CheckPrivate(path, true);
}

} // namespace pal
