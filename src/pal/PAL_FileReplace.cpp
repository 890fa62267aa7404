#include "pal/PAL_FileReplace.h"

#include "pal/PAL_Error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace pal {

namespace {

detail::TemporarySuffix_t g_replaceSuffixSource = nullptr;

// Tries before giving up on finding a free temporary name; only a folder full of planted names
// or a broken random source gets near it.
constexpr int kReplaceNameTries = 64;
// The temporary's name repeats at most this much of the target's name, so that it stays within
// the 255 bytes a file name may have.
constexpr std::size_t kReplaceNameKept = 200;
// The random part of a temporary's name: this many characters of kReplaceAlphabet.
constexpr std::size_t kReplaceSuffixLength = 12;
constexpr const char kReplaceAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string ReplaceTemporaryPrefix(const std::string& name)
{
    return "." + name.substr(0, kReplaceNameKept) + ".tmp";
}

std::string RandomReplaceSuffix()
{
    std::uint8_t bytes[kReplaceSuffixLength];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError("getrandom");
        }
        got += static_cast<std::size_t>(n);
    }
    std::string suffix;
    for (std::uint8_t b : bytes) suffix += kReplaceAlphabet[b % (sizeof kReplaceAlphabet - 1)];
    return suffix;
}

void SplitReplaceTarget(const std::string& target, std::string& folder, std::string& name)
{
    const auto slash = target.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = target;
    } else {
        folder = slash == 0 ? "/" : target.substr(0, slash);
        name = target.substr(slash + 1);
    }
    if (name.empty() || name == "." || name == "..")
        throw SystemError_t(EISDIR, "replace " + target);
}

// The mode the new file gets: an existing regular file's permission bits, else newMode. Anything
// at the target that is not a regular file or a link (a folder, a device, a pipe) is refused
// instead of being replaced by a plain file.
bool ExistingReplaceMode(const std::string& target, mode_t& mode)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        ThrowLastError("replace " + target);
    }
    if (S_ISLNK(st.st_mode)) return false;
    if (S_ISDIR(st.st_mode)) throw SystemError_t(EISDIR, "replace " + target);
    if (!S_ISREG(st.st_mode)) throw SystemError_t(EINVAL, "replace " + target + " (not a regular file)");
    mode = st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    return true;
}

void SyncReplaceFolder(const std::string& folder, const std::string& target)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder we may write to but not read cannot be opened for the sync; the rename stands.
        if (errno == EACCES) return;
        ThrowLastError("sync folder of " + target);
    }
    const int rc = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; they keep the rename all the same.
    if (rc != 0 && code != EINVAL && code != EROFS) throw SystemError_t(code, "sync folder of " + target);
}

} // namespace

FileReplacement_t::FileReplacement_t(const std::string& target, mode_t newMode) : target_(target)
{
    std::string name;
    SplitReplaceTarget(target, folder_, name);
    mode_t mode = newMode & 07777;
    const bool existing = ExistingReplaceMode(target, mode);
    const std::string prefix = folder_ + "/" + ReplaceTemporaryPrefix(name);
    for (int attempt = 0; attempt < kReplaceNameTries && fd_ < 0; ++attempt) {
        temporary_ = prefix + (g_replaceSuffixSource ? g_replaceSuffixSource() : RandomReplaceSuffix());
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST && errno != EINTR) ThrowLastError("create temporary for " + target);
    }
    if (fd_ < 0) {
        temporary_.clear();
        throw SystemError_t(EEXIST, "create temporary for " + target);
    }
    // open() took the umask off; an existing file's bits are kept exactly.
    if (existing && ::fchmod(fd_, mode) != 0) {
        const int code = errno;
        Discard();
        throw SystemError_t(code, "set mode of temporary for " + target);
    }
}

FileReplacement_t::~FileReplacement_t() { Discard(); }

void FileReplacement_t::Discard() noexcept
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

int FileReplacement_t::Fd() const { return fd_; }

const std::string& FileReplacement_t::TemporaryPath() const { return temporary_; }

void FileReplacement_t::Write(const void* data, size_t size)
{
    if (fd_ < 0) throw SystemError_t(EBADF, "write " + target_);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError("write " + target_);
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void FileReplacement_t::Commit()
{
    if (fd_ < 0) throw SystemError_t(EBADF, "commit " + target_);
    if (::fsync(fd_) != 0) ThrowLastError("sync " + target_);
    const int fd = fd_;
    fd_ = -1;
    // After a failed close the descriptor is gone all the same; the data may not be.
    if (::close(fd) != 0 && errno != EINTR) ThrowLastError("close " + target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowLastError("rename over " + target_);
    committed_ = true;
    temporary_.clear();
    SyncReplaceFolder(folder_, target_);
}

void ReplaceFileContents(const std::string& target, std::string_view bytes, mode_t newMode)
{
    FileReplacement_t replacement(target, newMode);
    replacement.Write(bytes.data(), bytes.size());
    replacement.Commit();
}

std::string ReplaceTargetOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid()) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

std::size_t RemoveStaleTemporaries(const std::string& target, const timespec& olderThan)
{
    std::string folder, name;
    try {
        SplitReplaceTarget(target, folder, name);
    } catch (const SystemError_t&) {
        return 0;
    }
    const std::string prefix = ReplaceTemporaryPrefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string leaf = entry->d_name;
        if (leaf.size() != prefix.size() + kReplaceSuffixLength || leaf.compare(0, prefix.size(), prefix) != 0) continue;
        if (leaf.find_first_not_of(kReplaceAlphabet, prefix.size()) != std::string::npos) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const bool older = st.st_mtim.tv_sec < olderThan.tv_sec
                           || (st.st_mtim.tv_sec == olderThan.tv_sec && st.st_mtim.tv_nsec < olderThan.tv_nsec);
        if (older && ::unlinkat(::dirfd(dir), leaf.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

namespace {

// The file system stamps files from the coarse clock, which lags the precise one by up to a
// tick: a temporary written just after the start would otherwise look older than the start.
timespec ReplaceLoadTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Taken while the program loads, before main.
const timespec g_replaceLoadTime = ReplaceLoadTime();

} // namespace

timespec ProcessStartTime()
{
    return g_replaceLoadTime;
}

namespace detail {
void SetTemporarySuffixSource(TemporarySuffix_t source) { g_replaceSuffixSource = source; }
} // namespace detail

} // namespace pal
