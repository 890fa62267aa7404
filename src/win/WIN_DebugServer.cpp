#include "win/WIN_DebugServer.h"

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

} // namespace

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
    // Appending, created when missing, never truncated; private (the logs hold positions and
    // times) and never followed through a symbolic link.
    const int fd = ::open(fileName_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    struct stat st {};
    // Only a plain file of our own is written to (not a device or another user's file).
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    // A log left from before with wider rights is closed to others.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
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
