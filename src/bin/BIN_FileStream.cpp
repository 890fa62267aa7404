#include "bin/BIN_FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <vector>

namespace bin {

namespace {

// Creates an empty file beside path with the permissions a new file would get.
std::string MakeTemporary(const std::string& path)
{
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st{};
    // Keep the permissions of the file being replaced.
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask);
    ::fchmod(fd, mode);
    ::close(fd);
    return name.data();
}

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A FIFO or socket where a file is expected makes the open wait for the other end, and a
// character device (/dev/zero, a terminal) may never end or may block: none is a file of ours.
bool IsStreamDevice(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
}

void SyncFolderOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

basic_ifstream::basic_ifstream()
{
    init(&buffer_);
}

basic_ifstream::basic_ifstream(const std::string& path, std::ios_base::openmode mode)
{
    init(&buffer_);
    open(path, mode);
}

void basic_ifstream::open(const std::string& path, std::ios_base::openmode mode)
{
    if (IsStreamDevice(path) ||
        buffer_.open(path, mode | std::ios_base::in | std::ios_base::binary) == nullptr)
        setstate(std::ios_base::failbit);
    else
        clear();
}

void basic_ifstream::close()
{
    if (buffer_.close() == nullptr) setstate(std::ios_base::failbit);
}

basic_ofstream::basic_ofstream() : uncaught_(std::uncaught_exceptions())
{
    init(&buffer_);
}

basic_ofstream::basic_ofstream(const std::string& path, std::ios_base::openmode mode)
    : uncaught_(std::uncaught_exceptions())
{
    init(&buffer_);
    open(path, mode);
}

basic_ofstream::~basic_ofstream()
{
    try {
        if (std::uncaught_exceptions() > uncaught_ || !good())
            discard();
        else
            close();
    } catch (...) {
    }
}

void basic_ofstream::open(const std::string& path, std::ios_base::openmode mode)
{
    if (is_open()) {
        setstate(std::ios_base::failbit);
        return;
    }
    mode |= std::ios_base::out | std::ios_base::binary;
    target_ = path;
    temporary_.clear();
    std::string name = path;
    if ((mode & std::ios_base::app) != 0 && IsStreamDevice(path)) {
        setstate(std::ios_base::failbit);
        return;
    }
    if ((mode & std::ios_base::app) == 0) {
        temporary_ = MakeTemporary(path);
        if (temporary_.empty()) {
            setstate(std::ios_base::failbit);
            return;
        }
        name = temporary_;
        mode |= std::ios_base::trunc;
    }
    if (buffer_.open(name, mode) == nullptr) {
        if (!temporary_.empty()) std::remove(temporary_.c_str());
        temporary_.clear();
        setstate(std::ios_base::failbit);
        return;
    }
    clear();
}

void basic_ofstream::close()
{
    if (!is_open()) return;
    const bool written = good() && buffer_.pubsync() == 0;
    const bool closed = buffer_.close() != nullptr;
    if (temporary_.empty()) {
        if (!written || !closed) setstate(std::ios_base::failbit);
        return;
    }
    const std::string temporary = temporary_;
    temporary_.clear();
    if (!written || !closed || !SyncFile(temporary) || std::rename(temporary.c_str(), target_.c_str()) != 0) {
        std::remove(temporary.c_str());
        setstate(std::ios_base::failbit);
        return;
    }
    SyncFolderOf(target_);
}

void basic_ofstream::discard()
{
    if (!is_open()) return;
    buffer_.close();
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

} // namespace bin
