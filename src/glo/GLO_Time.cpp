#include "glo/GLO_Time.h"

#include "glo/GLO_Exception.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace glo {
namespace {

constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kOneDayString = 4016;
constexpr std::uint32_t kDaysString = 4017;

// Rounds to whole seconds, halves away from zero; a value that cannot be a 32-bit time offset
// (not finite, or beyond twice the range) throws.
std::int64_t RoundSeconds(double seconds, const char* sourceFile, unsigned line)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2.0 * kMaxSeconds) throw OutOfRange_t(sourceFile, line);
    return static_cast<std::int64_t>(std::round(seconds));
}

std::tm UtcTm(std::int64_t seconds)
{
    std::tm tm{};
    const auto t = static_cast<std::time_t>(seconds);
    Assert(gmtime_r(&t, &tm) != nullptr, __FILE__, __LINE__);
    return tm;
}

std::string TwoDigits(long long value)
{
    if (value >= 0 && value < 100) return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", value);
    return buf;
}

} // namespace

TimeSpan_t::Split_t TimeSpan_t::Split() const
{
    const double days = std::trunc(seconds_ / 86400);
    if (!std::isfinite(seconds_) || std::fabs(days) > std::numeric_limits<std::int32_t>::max())
        throw OutOfRange_t(__FILE__, __LINE__);
    Split_t s;
    s.days = static_cast<std::int32_t>(days);
    double rest = seconds_ - days * 86400;
    const double hours = std::trunc(rest / 3600);
    rest -= hours * 3600;
    const double minutes = std::trunc(rest / 60);
    s.hours = static_cast<std::int16_t>(hours);
    s.minutes = static_cast<std::int16_t>(minutes);
    s.seconds = rest - minutes * 60;
    return s;
}

std::string TimeSpan_t::Format(int dayStyle, int secondsStyle, bool hideZeroHours) const
{
    // Rounding the seconds into the minutes of the split form would show 59 minutes 36 seconds
    // as "0:60": round the span itself to whole minutes, so that the carry reaches the hours and days.
    if (secondsStyle == 1 && seconds_ >= 0)
        return TimeSpan_t(std::floor(seconds_ / 60 + 0.5) * 60).Format(dayStyle, 2, hideZeroHours);
    const Split_t s = Split();
    std::string out;
    long long hours = s.hours;
    long long countedDays = s.days;
    if (dayStyle == 0 && s.days > 0) {
        out += std::to_string(s.days) + " " + LoadString(s.days == 1 ? kOneDayString : kDaysString) + " ";
    } else if (dayStyle == 1) {
        hours += static_cast<long long>(s.days) * 24;
        countedDays = 0;
    }
    if (!(hideZeroHours && hours + countedDays == 0)) out += std::to_string(hours) + ":";
    long long minutes = s.minutes;
    if (secondsStyle == 1) minutes = static_cast<long long>(std::trunc(s.minutes + s.seconds / 60 + 0.5));
    out += TwoDigits(minutes);
    if (secondsStyle == 0) out += ":" + TwoDigits(static_cast<long long>(std::trunc(s.seconds)));
    return out;
}

Time_t::Time_t() : seconds_(0)
{
    const std::time_t now = std::time(nullptr);
    Assert(now != static_cast<std::time_t>(-1) && now >= 0 && now <= kMaxSeconds, __FILE__, __LINE__);
    seconds_ = static_cast<std::int32_t>(now);
}

Time_t Time_t::FromSeconds(std::int64_t seconds)
{
    if (seconds < 0 || seconds > kMaxSeconds) throw OutOfRange_t(__FILE__, __LINE__);
    return Time_t(static_cast<std::int32_t>(seconds));
}

Time_t Time_t::FromFields(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                          std::uint16_t minute, std::uint16_t second, TimeSpan_t targetOffset)
{
    return MakeTime(year, month, day, hour, minute, second, targetOffset, __FILE__, __LINE__);
}

Time_t Time_t::FromFieldsUtc(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                             std::uint16_t minute, std::uint16_t second)
{
    return MakeTime(year, month, day, hour, minute, second, TimeSpan_t(0), __FILE__, __LINE__);
}

Time_t Time_t::MakeTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                        std::uint16_t minute, std::uint16_t second, TimeSpan_t targetOffset,
                        const char* sourceFile, unsigned line)
{
    const TimeSpan_t localOffset = LocalUtcOffset();
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = 0;  // the fields are read as local standard time, hence the standard offset
    const double correction = targetOffset.GetSeconds() - localOffset.GetSeconds();
    const bool finite = std::isfinite(correction) && std::fabs(correction) < 1e9;
    if (finite) tm.tm_sec = static_cast<int>(std::round(second - correction));
    const std::time_t t = finite ? std::mktime(&tm) : static_cast<std::time_t>(-1);
    if (t == static_cast<std::time_t>(-1) || t < 0 || t > kMaxSeconds) {
        std::ostringstream m;
        m << "Year " << year - 1900 << "\nMonth " << month - 1 << "\nDay " << day << "\nHour " << hour
          << "\nMinute " << minute << "\nSecond " << second << "\nTarget Utc Offset " << targetOffset.GetSeconds()
          << "\nLocal Utc Offset " << localOffset.GetSeconds();
        throw OutOfRange_t(sourceFile, line, m.str());
    }
    return Time_t(static_cast<std::int32_t>(t));
}

Time_t& Time_t::operator+=(TimeSpan_t span)
{
    const std::int64_t sum = seconds_ + RoundSeconds(span.GetSeconds(), __FILE__, __LINE__);
    if (sum < 0) throw OutOfRange_t(__FILE__, __LINE__);
    if (sum > kMaxSeconds) throw OutOfRange_t(__FILE__, __LINE__);
    seconds_ = static_cast<std::int32_t>(sum);
    return *this;
}

Time_t& Time_t::operator-=(TimeSpan_t span)
{
    return *this += -span;
}

TimeSpan_t Time_t::Difference(Time_t a, Time_t b)
{
    return TimeSpan_t(std::difftime(a.seconds_, b.seconds_));
}

std::tm Time_t::GetUtcTm(double offsetSeconds) const
{
    // The C library's 64-bit time covers every sum, including those before 1970 and after 2038.
    if (!std::isfinite(offsetSeconds) || std::fabs(offsetSeconds) > 1e15) throw OutOfRange_t(__FILE__, __LINE__);
    return UtcTm(static_cast<std::int64_t>(std::trunc(seconds_ + offsetSeconds)));
}

TimeSpan_t LocalUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    Assert(now != static_cast<std::time_t>(-1), __FILE__, __LINE__);
    std::tm local{};
    Assert(localtime_r(&now, &local) != nullptr, __FILE__, __LINE__);
    std::tm utc{};
    Assert(gmtime_r(&now, &utc) != nullptr, __FILE__, __LINE__);
    utc.tm_isdst = 0;
    return TimeSpan_t(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

TimeSpan_t LocalUtcOffsetAt(const std::tm& localTime)
{
    std::tm copy = localTime;
    copy.tm_isdst = -1;
    const std::time_t t = std::mktime(&copy);
    std::tm local{};
    Assert(localtime_r(&t, &local) != nullptr, __FILE__, __LINE__);
    std::tm utc{};
    Assert(gmtime_r(&t, &utc) != nullptr, __FILE__, __LINE__);
    utc.tm_isdst = local.tm_isdst;
    return TimeSpan_t(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

SystemTime_t TmToSystemTime(const std::tm& tm)
{
    SystemTime_t st;
    st.wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    st.wDay = static_cast<std::uint16_t>(tm.tm_mday);
    st.wHour = static_cast<std::uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<std::uint16_t>(tm.tm_min);
    st.wSecond = static_cast<std::uint16_t>(tm.tm_sec);
    st.wMilliseconds = 0;
    return st;
}

std::tm TmFromSystemTime(const SystemTime_t& st)
{
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_yday = 0;
    tm.tm_isdst = 0;
    return tm;
}

} // namespace glo
