// APP_DebugServer.cpp - lazy, private, append-only log files.

#include "app/shell/APP_DebugServer.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_DebugServer.h"
#include "win/WIN_Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace app {

namespace {

std::string DebugServerClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The text needs nine bytes, eight characters and the terminator.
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
    // When the date does not fit, strftime returns 0 and leaves the buffer unspecified, so the
    // string is built from the count and comes out empty.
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

// True means the file is open and the current line has its time prefix; on false the caller drops
// its text.
bool DebugServer_t::Begin()
{
    // Checked on every call, so logging can be switched during a run; while it is off, the single
    // attempt to open is not used up.
    if (!win::DebugLoggingOn.load()) return false;
    if (!openTried_) {
        // Set before the attempt, so a failed one is not repeated at each write.
        openTried_ = true;
        try {
            path_ = (folder_.empty() ? win::GetAppDataFolder("Tarvik") : folder_ + (folder_.back() == '/' ? "" : "/")) + name_;
        } catch (const std::exception& e) {
            error_ = e.what();
            return false;
        }
        // The run's log is made anew through the one safe replacement that every debug log uses.
        const int fd = win::OpenRunLog(path_, error_);
        if (fd < 0) return false;
        fd_ = fd;
        // Written with Put(), as Write() would come back into Begin(). The banner ends its own
        // line, so lineStarted_ stays false and the first text gets a prefix of its own.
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
        // write() may take only part of the bytes; done marks where the next call goes on.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a log never stops the program
        done += static_cast<std::size_t>(n);
    }
}

DebugServer_t& DebugServer_t::Write(const std::string& text)
{
    std::size_t start = 0;
    // Each pass handles one line: "a\nb" gives a prefixed "a" with its line feed, then a prefixed
    // "b" left open. Empty text does not even open the file.
    while (start < text.size()) {
        if (!Begin()) return *this;
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            // With no line feed, lineStarted_ stays true and the next Write() continues this line
            // without a new prefix.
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
    // Six significant digits are kept: 1234567.0 is logged as 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", value);
    return Write(std::string(text));
}

} // namespace app
