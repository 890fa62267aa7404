// APP_UserTimeStr.cpp - fields of the time in the chosen zone and their texts.

#include "app/shell/APP_UserTimeStr.h"

#include "win/WIN_Locale.h"
#include "win/WIN_TimeSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

// Turns the stored seconds into whole minutes, rounded to the nearest: 19800 seconds give 330.
std::int32_t UserUtcOffsetMinutes()
{
    // The comparisons below are negated so that a stored NaN, which fails every comparison, leaves
    // at the first test and never reaches lround, whose result would be unspecified.
    const double seconds = win::GetTimeSettings().userUtcOffset.Get().GetSeconds();
    // The time page offers -12 to +13 hours; the holder clamps anything else stored.
    if (!(seconds > -24 * 3600.0)) return -24 * 60;
    if (!(seconds < 24 * 3600.0)) return 24 * 60;
    return static_cast<std::int32_t>(std::lround(seconds / 60));
}

UserTimeStr_t::UserTimeStr_t(glo::Time_t time)
    : UserTimeStr_t(time, win::GetTimeSettings().useLocalTime.Get(), UserUtcOffsetMinutes())
{
}

// Fills the broken-down fields once; the Format methods only read them.
UserTimeStr_t::UserTimeStr_t(glo::Time_t time, bool useLocalTime, std::int32_t utcOffsetMinutes)
{
    const std::time_t t = time.GetSeconds();
    if (useLocalTime) {
        ::localtime_r(&t, &fields_);
        // tm_gmtoff is in seconds east of UTC and includes daylight saving time in force at that
        // moment, so the offset can differ between two times in the same zone.
        offsetMinutes_ = static_cast<std::int32_t>(fields_.tm_gmtoff / 60);
    } else {
        // The time page offers -12 to +13 hours; anything else stored is taken within that range.
        if (utcOffsetMinutes < -12 * 60) utcOffsetMinutes = -12 * 60;
        if (utcOffsetMinutes > 13 * 60) utcOffsetMinutes = 13 * 60;
        offsetMinutes_ = utcOffsetMinutes;
        fixedOffset_ = true;
        // The time is shifted first and then split as if it were UTC, which yields the wall clock
        // of the chosen zone: 330 minutes add 19800 seconds. The fields themselves then know
        // nothing of the shift, hence the separate offsetMinutes_.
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
    return win::FormatShortDate(fields_);
}

// The sign is printed apart from the digits, so the division works on the absolute value: -210
// gives 3 and 30, thus "UTC-03:30".
std::string UserTimeStr_t::OffsetText(std::int32_t minutes)
{
    if (minutes == 0) return "UTC";
    const int m = std::abs(minutes);
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', m / 60, m % 60);
    return text;
}

std::string UserTimeStr_t::FormatUtcOffset() const { return fixedOffset_ ? OffsetText(offsetMinutes_) : std::string(); }

std::string UserTimeStr_t::FormatDateTime() const
{
    // The offset is empty when the computer's local time is used, and then no trailing blank is
    // added.
    const std::string offset = FormatUtcOffset();
    return offset.empty() ? FormatTime() : FormatTime() + " " + offset;
}

} // namespace app
