// CEL_UserTime.cpp - the user's zone as the program hands it down, else the computer's.

#include "cel/gui/CEL_UserTime.h"

#include "win/WIN_Locale.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace cel {

namespace {

UserTimeSource_t& UserTimeSourceHeld()
{
    // The function-local static is built on first use, so a source can be set during the start-up
    // of other translation units.
    static UserTimeSource_t source;
    return source;
}

UserTimeText_t ComputerZoneText(glo::Time_t time)
{
    const std::time_t t = time.GetSeconds();
    std::tm fields{};
    ::localtime_r(&t, &fields);
    UserTimeText_t text;
    // tm_gmtoff counts seconds east of UTC and includes daylight saving at that instant: 19800
    // gives 330 minutes.
    text.offsetMinutes = static_cast<std::int32_t>(fields.tm_gmtoff / 60);
    char buffer[64];
    text.date = win::FormatShortDate(fields);
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", fields.tm_hour, fields.tm_min, fields.tm_sec);
    text.time = buffer;
    // The sign is printed on its own, so hours and minutes come from the magnitude: -210 gives
    // "UTC-03:30".
    const int m = std::abs(text.offsetMinutes);
    if (m == 0) text.offset = "UTC";
    else {
        std::snprintf(buffer, sizeof buffer, "UTC%c%02d:%02d", text.offsetMinutes < 0 ? '-' : '+', m / 60, m % 60);
        text.offset = buffer;
    }
    return text;
}

} // namespace

void SetUserTimeSource(UserTimeSource_t source) { UserTimeSourceHeld() = std::move(source); }

UserTimeText_t UserTimeAt(glo::Time_t time)
{
    const UserTimeSource_t& source = UserTimeSourceHeld();
    // An empty source, also one set later, falls back to the computer's zone.
    return source ? source(time) : ComputerZoneText(time);
}

} // namespace cel
