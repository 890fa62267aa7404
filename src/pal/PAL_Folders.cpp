/*
 * Works out where the programs keep and find their files, and creates folders on request. The
 * user's folders come from the environment first, then from the password database or the user-dirs
 * file, then from fixed defaults; nothing is created while looking them up. A program's own files
 * are searched for relative to the path of its executable. The two slash helpers keep the forms
 * apart: paths are stripped before mkdir or a comparison, and end in a slash when handed out.
 */
#include "pal/PAL_Folders.h"

#include "pal/PAL_Error.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pal {

namespace {

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The size test keeps the root: "/" stays "/" instead of becoming empty.
std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An environment value usable as a folder: set, absolute, no NUL tricks possible in getenv.
const char* AbsoluteEnv(const char* name)
{
    // A relative value counts as unset, so the callers go on to their next source.
    const char* value = std::getenv(name);
    return (value && value[0] == '/') ? value : nullptr;
}

std::string HomeFolder()
{
    if (const char* home = AbsoluteEnv("HOME")) return home;
    std::vector<char> buffer(16384);
    struct passwd pw, *found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only found tells the difference, so
    // both are tested.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    throw SystemError_t(ENOENT, "The home folder is unknown");
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from the user-dirs file; empty when absent or unusable.
std::string DocumentsFromUserDirs(const std::string& home)
{
    const char* config = AbsoluteEnv("XDG_CONFIG_HOME");
    const std::string file = (config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    // The limits bound the work on an odd file: at most 1000 lines are read, and longer lines than
    // 4096 bytes are skipped. The first complete entry decides, even when its value turns out
    // unusable.
    for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
        if (line.size() > 4096 || line.compare(0, key.size(), key) != 0) continue;
        const std::size_t close = line.find('"', key.size());
        if (close == std::string::npos) continue;
        std::string value = line.substr(key.size(), close - key.size());
        // With home /home/me, $HOME/Documents becomes /home/me/Documents.
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // "$HOME/" alone means the feature is off; other variables are not expanded.
        if (value.empty() || value[0] != '/' || value.find('$') != std::string::npos ||
            WithoutSlash(value) == WithoutSlash(home))
            return {};
        return value;
    }
    return {};
}

} // namespace

bool EnsureFolder(const std::string& path)
{
    const std::string folder = WithoutSlash(path);
    if (folder.empty()) throw SystemError_t(EINVAL, "Cannot create a folder with an empty name");
    // Creating first and asking afterwards leaves no gap in which another process could make the
    // folder between a check and the mkdir.
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    // Saved at once, because the stat below may overwrite errno.
    const int code = errno;
    if (code == EEXIST) {
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder here.
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
        throw SystemError_t(EEXIST, "Cannot create the folder " + folder + ": something other than a folder is there");
    }
    throw SystemError_t(code, "Cannot create the folder " + folder);
}

void EnsureFolderTree(const std::string& path)
{
    const std::string folder = WithoutSlash(path);
    // The search starts at 1 to pass over the root's slash. /a/b/c makes /a and /a/b here and the
    // full path after the loop; a failure partway leaves the folders already made.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        EnsureFolder(folder.substr(0, at));
    EnsureFolder(folder);
}

std::string UserDataFolder()
{
    if (const char* data = AbsoluteEnv("XDG_DATA_HOME")) return WithSlash(data);
    return HomeFolder() + "/.local/share/";
}

std::string UserDocumentsFolder()
{
    if (const char* docs = AbsoluteEnv("XDG_DOCUMENTS_DIR")) return WithSlash(docs);
    const std::string home = HomeFolder();
    std::string fromFile = DocumentsFromUserDirs(home);
    return WithSlash(fromFile.empty() ? home + "/Documents" : fromFile);
}

std::string TempFolder()
{
    if (const char* tmp = AbsoluteEnv("TMPDIR")) return WithSlash(tmp);
    return "/tmp/";
}

std::string ConfiguredWindowsFolder()
{
    if (const char* dir = AbsoluteEnv("VELMOR_WINDOWS_DIR")) return WithSlash(dir);
    return "/usr/share/velmor/windows/";
}

std::string ProgramPath()
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) ThrowLastError("Cannot find the program's path");
        // readlink neither terminates the text nor reports truncation, so a completely filled
        // buffer may hold a cut path and is doubled. The tries run from 256 to 65536 bytes before
        // giving up.
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        if (buffer.size() >= (1u << 16)) throw SystemError_t(ENAMETOOLONG, "Cannot find the program's path");
        buffer.resize(buffer.size() * 2);
    }
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> ProgramFileFolders(const std::string& programPath)
{
    const std::string folder = FolderOf(programPath);
    // A bare program name gives no bin folder to start from, so only the current folder is
    // searched.
    if (folder.empty()) return {"./"};
    // Lexically, so that a message reads /usr/share/velmor/ rather than /usr/bin/../share/velmor/.
    const std::string shared = std::filesystem::path(folder + "../share/velmor/").lexically_normal().string();
    return {folder, WithSlash(shared)};
}

std::vector<std::string> ProgramFileFolders() { return ProgramFileFolders(ProgramPath()); }

std::string FindProgramFile(const std::string& programPath, const std::string& name)
{
    const std::vector<std::string> folders = ProgramFileFolders(programPath);
    for (const std::string& folder : folders) {
        struct stat st;
        if (::stat((folder + name).c_str(), &st) == 0) return folder + name;
    }
    return folders.front() + name;
}

std::string FindProgramFile(const std::string& name) { return FindProgramFile(ProgramPath(), name); }

DiskSpace_t GetDiskSpace(const std::string& path)
{
    struct statvfs vfs;
    if (::statvfs(path.c_str(), &vfs) != 0) ThrowLastError("Cannot find the free space of " + path);
    DiskSpace_t space;
    // Both counts are in units of f_frsize, and the cast makes the product 64 bits wide. f_bavail
    // leaves out the blocks reserved for privileged users.
    space.availableBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    space.totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return space;
}

} // namespace pal
