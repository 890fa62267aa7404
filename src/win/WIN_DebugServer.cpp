#include "win/WIN_DebugServer.h"

#include "pal/PAL_FileReplace.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <ctime>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <locale.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

std::atomic<bool> DebugLoggingOn{false};

namespace {

const char* const kBanner = "***************** New Run ****************************";

// Copies the log's earlier runs into the temporary `to`: true when there were none, or when the
// log is a plain file of our own whose bytes were all copied.
bool CarryOver(const std::string& path, int to)
{
    const int from = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (from < 0) return errno == ENOENT;
    struct stat st {};
    bool copied = ::fstat(from, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    char buffer[64 * 1024];
    while (copied) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            copied = false;
            break;
        }
        for (ssize_t done = 0; done < n && copied;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) copied = false;
            else done += w;
        }
    }
    ::close(from);
    return copied;
}

} // namespace

int OpenRunLog(const std::string& path, std::string& error)
{
    error.clear();
    try {
        pal::FileReplacement_t out(path, 0600);
        if (!CarryOver(path, out.Fd())) {
            error = path + ": not a plain file of this user";
            return -1;
        }
        // A log left from before with wider rights is closed to others.
        ::fchmod(out.Fd(), 0600);
        const int fd = ::fcntl(out.Fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return -1;
        }
        try {
            out.Commit();
        } catch (...) {
            ::close(fd);
            throw;
        }
        // The copy of the descriptor shares the temporary's offset; appending keeps every later
        // line at the end whatever writes it.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_APPEND);
        return fd;
    } catch (const std::exception& e) {
        error = e.what();
        return -1;
    }
}

DebugServer_t::DebugServer_t(std::string fileName) : fileName_(std::move(fileName)) {}

DebugServer_t::~DebugServer_t()
{
    if (stream_) stream_->flush();
}

std::string DebugServer_t::ClockText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16];
    if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr
        || std::strftime(text, sizeof text, "%H:%M:%S", &local) == 0)
        return "00:00:00  ";
    return text;
}

std::string DebugServer_t::DateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return {};
    char text[64];
    std::size_t length = 0;
    // The user's locale for this one call only; the process locale is never switched.
    locale_t user = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user != static_cast<locale_t>(0)) {
        length = ::strftime_l(text, sizeof text, "%x", &local, user);
        ::freelocale(user);
    } else {
        length = std::strftime(text, sizeof text, "%x", &local);
    }
    return std::string(text, length);
}

void DebugServer_t::Open()
{
    // A log that cannot be made stays silent; it reports nothing of its own.
    std::string error;
    const int fd = OpenRunLog(fileName_, error);
    if (fd < 0) return;
    // The buffer owns the descriptor from here on.
    buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios_base::out | std::ios_base::app);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    stream_->imbue(std::locale::classic());
    WritePrefix();
    *stream_ << DateText() << kBanner << '\n';
}

void DebugServer_t::WritePrefix()
{
    if (!DebugLoggingOn || lineStarted_ || !stream_) return;
    *stream_ << ClockText() << ':';
    lineStarted_ = true;
}

bool DebugServer_t::Begin()
{
    if (!DebugLoggingOn) return false;
    if (openPending_) {
        Open();
        openPending_ = false;
    }
    // A log that cannot be opened stays silent.
    if (!stream_) return false;
    WritePrefix();
    return true;
}

void DebugServer_t::Write(const char* text)
{
    if (!Begin() || text == nullptr) return;
    *stream_ << text;
    if (std::strchr(text, '\n') != nullptr) {
        stream_->flush();
        lineStarted_ = false;
    }
}

DebugServer_t& DebugServer_t::Write(const std::string& text)
{
    if (Begin()) *stream_ << text;
    return *this;
}

DebugServer_t& DebugServer_t::Write(std::uint32_t value)
{
    if (Begin()) *stream_ << value;
    return *this;
}

DebugServer_t& DebugServer_t::Write(std::int32_t value)
{
    if (Begin()) *stream_ << value;
    return *this;
}

DebugServer_t& DebugServer_t::Write(double value)
{
    if (Begin()) *stream_ << value;
    return *this;
}

} // namespace win
