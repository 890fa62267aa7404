#include "vdx/VDX_CardImage.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "win/WIN_Resource.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace vdx {

namespace {

constexpr const char* kTempPrefix = ".vmapsupp.img.";

// The user's text of a drive failure: the language file's string with the path and the system's
// reason; a language file without it (another program's) gives the English words.
std::string SystemText(std::uint32_t id, const char* english, const std::string& path)
{
    const std::string reason = std::strerror(errno);
    try {
        return win::LoadResourceString(id, __FILE__, __LINE__).Format({path, reason}, __FILE__, __LINE__);
    } catch (const std::exception&) {
        return std::string(english) + " " + path + ": " + reason;
    }
}

// Closes a descriptor when it leaves scope.
class Fd_t {
public:
    explicit Fd_t(int fd = -1) : fd_(fd) {}
    ~Fd_t()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd_t(const Fd_t&) = delete;
    Fd_t& operator=(const Fd_t&) = delete;
    int Get() const { return fd_; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The entry of folder whose name equals name without case, "" when none.
std::string FindEntry(const std::string& folder, const char* name)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// Removes the temporary copies that a killed copy left behind.
void RemoveStaleCopies(const std::string& folder)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, kTempPrefix, std::strlen(kTempPrefix)) == 0) stale.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& s : stale) ::unlink((folder + "/" + s).c_str());
}

void WriteAll(int fd, const std::uint8_t* p, std::size_t n, const std::string& path)
{
    while (n) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20513, "cannot write", path));
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Copies source into the temporary file; false when the user cancelled.
bool CopyPieces(int source, int target, std::uint64_t total, const std::string& stagedImage, const std::string& temp,
                const CopyProgress_t& progress, std::size_t pieceBytes)
{
    std::vector<std::uint8_t> piece(pieceBytes ? pieceBytes : 1);
    std::uint64_t done = 0;
    while (done < total) {
        const ssize_t r = ::read(source, piece.data(), piece.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20514, "cannot read", stagedImage));
        // The staged image is ours: ending early is a failure, not the end of it.
        if (r == 0) throw DriveError_t(__FILE__, __LINE__, "the staged image " + stagedImage + " ended early");
        WriteAll(target, piece.data(), static_cast<std::size_t>(r), temp);
        done += static_cast<std::uint64_t>(r);
        if (progress && !progress(done, total)) return false;
    }
    if (::fsync(target) != 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20513, "cannot write", temp));
    return true;
}

} // namespace

DriveError_t::DriveError_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), {})
{
}

DriveFull_t::DriveFull_t(const char* sourceFile, unsigned line, std::uint64_t needed, std::uint64_t available)
    : DriveError_t(sourceFile, line, "not enough space on the drive"), needed_(needed), available_(available)
{
}

std::string ImageFolder(const std::string& mountPoint, bool create)
{
    struct stat root {};
    if (::stat(mountPoint.c_str(), &root) != 0 || !S_ISDIR(root.st_mode))
        throw DriveError_t(__FILE__, __LINE__, SystemText(20515, "cannot open the drive", mountPoint));
    std::string name = FindEntry(mountPoint, kImageFolder);
    if (name.empty()) {
        if (!create) return {};
        name = kImageFolder;
        if (::mkdir((mountPoint + "/" + name).c_str(), 0755) != 0 && errno != EEXIST)
            throw DriveError_t(__FILE__, __LINE__, SystemText(20516, "cannot make the folder", mountPoint + "/" + name));
    }
    const std::string folder = mountPoint + "/" + name;
    struct stat st {};
    // lstat: a link named "velmor" could lead the image anywhere on the computer.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != root.st_dev)
        throw DriveError_t(__FILE__, __LINE__, folder + " is not a folder of the drive");
    return folder;
}

std::string FindImage(const std::string& mountPoint)
{
    const std::string folder = ImageFolder(mountPoint, false);
    if (folder.empty()) return {};
    const std::string name = FindEntry(folder, kImageName);
    if (name.empty()) return {};
    struct stat st {};
    const std::string path = folder + "/" + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path;
}

namespace {

FreeSpaceProbe_t& Probe()
{
    static FreeSpaceProbe_t probe;
    return probe;
}

} // namespace

void SetFreeSpaceProbe(FreeSpaceProbe_t probe) { Probe() = std::move(probe); }

std::uint64_t FreeSpace(const std::string& path)
{
    if (Probe()) return Probe()(path);
    struct statvfs v {};
    if (::statvfs(path.c_str(), &v) != 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20517, "cannot read the free space of", path));
    return std::uint64_t(v.f_bavail) * v.f_frsize;
}

std::uint32_t ClampToUint32(std::uint64_t value)
{
    return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                               : static_cast<std::uint32_t>(value);
}

void CopyImageToDrive(const std::string& stagedImage, const std::string& mountPoint, const CopyProgress_t& progress,
                      std::size_t pieceBytes)
{
    const std::string folder = ImageFolder(mountPoint, true);
    RemoveStaleCopies(folder);
    Fd_t source(::open(stagedImage.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (source.Get() < 0 || ::fstat(source.Get(), &st) != 0)
        throw DriveError_t(__FILE__, __LINE__, SystemText(20514, "cannot read", stagedImage));
    const auto total = static_cast<std::uint64_t>(st.st_size);
    std::string name = FindEntry(folder, kImageName);
    std::uint64_t oldSize = 0;
    struct stat old {};
    if (!name.empty() && ::lstat((folder + "/" + name).c_str(), &old) == 0 && S_ISREG(old.st_mode))
        oldSize = static_cast<std::uint64_t>(old.st_size);
    if (name.empty()) name = kImageName;
    const std::string target = folder + "/" + name;
    const std::uint64_t free = FreeSpace(folder);
    if (free < total) {
        if (free + oldSize < total) throw DriveFull_t(__FILE__, __LINE__, total, free + oldSize);
        // No room for both: the old image has to go first.
        if (::unlink(target.c_str()) != 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20518, "cannot remove", target));
    }
    std::string temp = folder + "/" + kTempPrefix + "XXXXXX";
    Fd_t out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.Get() < 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20519, "cannot write in", folder));
    try {
        if (!CopyPieces(source.Get(), out.Get(), total, stagedImage, temp, progress, pieceBytes))
            throw glo::Terminate_t(__FILE__, __LINE__);
        if (::close(out.Release()) != 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20513, "cannot write", temp));
        ::chmod(temp.c_str(), 0644);
        if (::rename(temp.c_str(), target.c_str()) != 0) throw DriveError_t(__FILE__, __LINE__, SystemText(20520, "cannot replace", target));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    Fd_t dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

} // namespace vdx
