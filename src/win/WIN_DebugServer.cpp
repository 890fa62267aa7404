#include "win/WIN_DebugServer.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <sstream>

namespace win {

std::atomic<bool> DebugLoggingOn{false};

namespace {

const char* const kBanner = "***************** New Run ****************************";

} // namespace

DebugServer_t::DebugServer_t(std::string fileName) : fileName_(std::move(fileName)) {}

DebugServer_t::~DebugServer_t() = default;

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
    // Appending, created when missing, never truncated.
    stream_ = std::make_unique<std::ofstream>(fileName_, std::ios_base::out | std::ios_base::app);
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
