/*
 * Opens, locks and transfers files through one owned descriptor. The constructor does the risky
 * work in a fixed order: open, back to blocking mode, refuse folders, take the lock, and only then
 * empty the file. Reads and writes, sequential or positioned, all run through Transfer, which
 * hides partial transfers and interrupted calls. The lock lasts as long as the open descriptor, so
 * closing the file also ends its claim on sharing. The path queries at the end need no open file.
 */
#include "pal/PAL_File.h"

#include "pal/PAL_Error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace pal {

namespace {

// An access value with neither bit set still opens, as read-only.
int OpenFlags(std::uint32_t access, Disposition_t disposition)
{
    int flags = O_CLOEXEC;
    const bool read = (access & kAccessRead) != 0;
    const bool write = (access & kAccessWrite) != 0;
    flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    // The two emptying dispositions add no O_TRUNC here, because open would then cut the file
    // before its lock is held; the constructor empties it later.
    switch (disposition) {
    case Disposition_t::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition_t::CreateAlways:
    case Disposition_t::OpenAlways: flags |= O_CREAT; break;
    case Disposition_t::OpenExisting:
    case Disposition_t::TruncateExisting: break;
    }
    return flags;
}

// Only the read and write bits count. kShareDelete alone (4 & 3 = 0) therefore takes the exclusive
// lock, just like kShareNone.
int LockFor(std::uint32_t share)
{
    return (share & (kShareRead | kShareWrite)) != 0 ? LOCK_SH : LOCK_EX;
}

[[noreturn]] void Fail(int code, const std::string& what)
{
    throw SystemError_t(code, what);
}

// Repeats a partial transfer until count bytes moved. step(done) moves some of the rest; a read
// that returns 0 has met the end of the file.
template <typename Step_t>
std::size_t Transfer(std::size_t count, const char* what, bool reading, Step_t step)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = step(done);
        if (n < 0) {
            // Interrupted before anything moved: the same step runs again with done unchanged. Any
            // other error throws, and the count moved so far is lost to the caller.
            if (errno == EINTR) continue;
            ThrowLastError(what);
        }
        if (n == 0 && reading) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void CheckOffset(std::uint64_t offset, const char* what)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) Fail(EINVAL, what);
}

} // namespace

File_t::File_t(const std::string& path, std::uint32_t access, Disposition_t disposition,
               std::uint32_t share)
    : access_(access)
{
    const bool truncate = disposition == Disposition_t::CreateAlways
                          || disposition == Disposition_t::TruncateExisting;
    // Checked before open, so that a refused CreateAlways leaves no new file behind; ftruncate
    // also needs a descriptor open for writing.
    if (truncate && (access & kAccessWrite) == 0) Fail(EACCES, "open " + path);
    // Non-blocking only while opening: a FIFO or a terminal at the path must not hang the open.
    int fd;
    do {
        fd = ::open(path.c_str(), OpenFlags(access, disposition) | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowLastError("open " + path);
    // Back to blocking mode, keeping the other status flags. Left non-blocking, a read from an
    // empty pipe would fail with EAGAIN, which Transfer throws as an error.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        // Saved first, since close may overwrite errno.
        const int code = errno;
        ::close(fd);
        Fail(code, "open " + path);
    }

    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        Fail(code, "open " + path);
    }
    // LOCK_NB makes a conflicting lock fail at once instead of waiting for the other opener. flock
    // locks belong to the open file, not the process, so a second File_t in the same process
    // conflicts as well.
    if (::flock(fd, LockFor(share) | LOCK_NB) != 0) {
        const int code = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        Fail(code, "open " + path + " (in use)");
    }
    // Emptied only once the sharing check passed, so a refused open never destroys data.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int code = errno;
        ::close(fd);
        Fail(code, "truncate " + path);
    }
    // Stored last: the destructor does not run when a constructor throws, so each failure above
    // closes fd itself.
    fd_ = fd;
}

File_t::~File_t()
{
    if (fd_ >= 0) ::close(fd_);
}

File_t::File_t(File_t&& other) noexcept : fd_(other.fd_), access_(other.access_)
{
    other.fd_ = -1;
}

File_t& File_t::operator=(File_t&& other) noexcept
{
    if (this != &other) {
        // The old file goes first, and its lock with it; an error from this close is dropped,
        // whereas Close reports it.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        access_ = other.access_;
        other.fd_ = -1;
    }
    return *this;
}

// Nothing is closed or unlocked here: the lock travels with the descriptor until the new owner
// closes it.
int File_t::Release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::size_t File_t::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    return Transfer(count, "read", true, [&](std::size_t done) { return ::read(fd_, out + done, count - done); });
}

std::size_t File_t::Write(const void* buffer, std::size_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    return Transfer(count, "write", false, [&](std::size_t done) { return ::write(fd_, in + done, count - done); });
}

// pread and pwrite leave the file position alone, so positioned calls don't disturb a sequence of
// Read or Write.
std::size_t File_t::ReadAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    CheckOffset(offset, "read");
    auto* out = static_cast<char*>(buffer);
    return Transfer(count, "read", true, [&](std::size_t done) {
        return ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    });
}

std::size_t File_t::WriteAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    CheckOffset(offset, "write");
    const auto* in = static_cast<const char*>(buffer);
    return Transfer(count, "write", false, [&](std::size_t done) {
        return ::pwrite(fd_, in + done, count - done, static_cast<off_t>(offset + done));
    });
}

// A position past the end is accepted and the file does not grow until something is written there;
// one before the start throws.
std::uint64_t File_t::Seek(std::int64_t offset, Origin_t origin)
{
    const int whence = origin == Origin_t::Begin ? SEEK_SET
                       : origin == Origin_t::Current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0) ThrowLastError("seek");
    return static_cast<std::uint64_t>(position);
}

std::uint64_t File_t::GetSize() const
{
    struct stat st{};
    if (::fstat(fd_, &st) != 0) ThrowLastError("size");
    return static_cast<std::uint64_t>(st.st_size);
}

void File_t::Truncate(std::uint64_t size)
{
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) Fail(EFBIG, "truncate");
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowLastError("truncate");
}

void File_t::Flush()
{
    // EINVAL comes from descriptors that cannot be synced, such as pipes, and EROFS from read-only
    // file systems; neither counts as a failure.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) ThrowLastError("flush");
}

void File_t::Close()
{
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before closing, so that the destructor does not close the same number again if this
    // throws.
    fd_ = -1;
    // The descriptor is gone even when close reports an error; retrying could close another file.
    if (::close(fd) != 0 && errno != EINTR) ThrowLastError("close");
}

// stat follows links, so a dangling link counts as missing, as does a path that cannot be reached
// for lack of permission.
bool PathExists(const std::string& path) noexcept
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) noexcept
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileTime_t GetLastWriteTime(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) ThrowLastError("stat " + path);
    // Widened before multiplying: 2 s and 5 ns give 2000000005.
    return static_cast<FileTime_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace pal
