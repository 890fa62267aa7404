// APP_DebugServer.cpp - lazy, private, append-only log files.

#include "app/shell/APP_DebugServer.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_DebugServer.h"
#include "win/WIN_Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

std::string DebugServerClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16];
    if (::localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%H:%M:%S", &local) == 0)
        return "00:00:00";
    return text;
}

std::string DebugServerDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    if (::localtime_r(&now, &local) == nullptr) return {};
    const std::size_t n = std::strftime(text, sizeof text, "%x", &local);
    return std::string(text, n);
}

} // namespace

DebugServer_t::DebugServer_t(std::string fileName, std::string folder) : name_(std::move(fileName)), folder_(std::move(folder))
{
    glo::Assert(!name_.empty() && name_.find('/') == std::string::npos && name_ != "." && name_ != "..", __FILE__, __LINE__);
}

DebugServer_t::~DebugServer_t()
{
    if (fd_ >= 0) ::close(fd_);
}

bool DebugServer_t::Begin()
{
    if (!win::DebugLoggingOn.load()) return false;
    if (!openTried_) {
        openTried_ = true;
        try {
            path_ = (folder_.empty() ? win::GetAppDataFolder("Tarvik") : folder_ + (folder_.back() == '/' ? "" : "/")) + name_;
        } catch (const std::exception& e) {
            error_ = e.what();
            return false;
        }
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            error_ = path_ + ": " + std::strerror(errno);
            return false;
        }
        struct stat st {};
        // Only a plain file of our own is written to (not a device or another user's file).
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            error_ = path_ + ": not a plain file of this user";
            return false;
        }
        // A log left from before with wider rights (it holds positions and times) is closed to others.
        if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
        fd_ = fd;
        Put(DebugServerClock() + ": " + DebugServerDate() + " ***************** New Run ****************************\n");
    }
    if (fd_ < 0) return false;
    if (!lineStarted_) {
        Put(DebugServerClock() + ": ");
        lineStarted_ = true;
    }
    return true;
}

void DebugServer_t::Put(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a log never stops the program
        done += static_cast<std::size_t>(n);
    }
}

DebugServer_t& DebugServer_t::Write(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        if (!Begin()) return *this;
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            Put(text.substr(start));
            break;
        }
        Put(text.substr(start, nl + 1 - start));
        lineStarted_ = false;
        start = nl + 1;
    }
    return *this;
}

DebugServer_t& DebugServer_t::Write(std::int64_t value)
{
    return Write(std::to_string(value));
}

DebugServer_t& DebugServer_t::Write(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return Write(std::string(text));
}

} // namespace app
