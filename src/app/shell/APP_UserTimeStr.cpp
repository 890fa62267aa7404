// APP_UserTimeStr.cpp - fields of the time in the chosen zone and their texts.

#include "app/shell/APP_UserTimeStr.h"

#include "app/shell/APP_Registry.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace app {

UserTimeStr_t::UserTimeStr_t(glo::Time_t time)
    : UserTimeStr_t(time, Registry_t::Instance().useLocalTime.Get(), Registry_t::Instance().userUtcOffset.Get())
{
}

UserTimeStr_t::UserTimeStr_t(glo::Time_t time, bool useLocalTime, std::int32_t utcOffsetMinutes)
{
    const std::time_t t = time.GetSeconds();
    if (useLocalTime) {
        ::localtime_r(&t, &fields_);
        offsetMinutes_ = static_cast<std::int32_t>(fields_.tm_gmtoff / 60);
    } else {
        // The time page offers -12 to +13 hours; anything else stored is taken within that range.
        if (utcOffsetMinutes < -12 * 60) utcOffsetMinutes = -12 * 60;
        if (utcOffsetMinutes > 13 * 60) utcOffsetMinutes = 13 * 60;
        offsetMinutes_ = utcOffsetMinutes;
        const std::time_t shifted = t + static_cast<std::time_t>(utcOffsetMinutes) * 60;
        ::gmtime_r(&shifted, &fields_);
    }
}

std::string UserTimeStr_t::FormatTime() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", fields_.tm_hour, fields_.tm_min, fields_.tm_sec);
    return text;
}

std::string UserTimeStr_t::FormatDate() const
{
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%x", &fields_);
    return std::string(text, n);
}

std::string UserTimeStr_t::FormatUtcOffset() const
{
    if (offsetMinutes_ == 0) return "UTC";
    const int m = std::abs(offsetMinutes_);
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", offsetMinutes_ < 0 ? '-' : '+', m / 60, m % 60);
    return text;
}

std::string UserTimeStr_t::FormatDateTime() const
{
    return FormatTime() + " " + FormatUtcOffset();
}

} // namespace app
