// Times of the tide and the sun and moon displays in the user's zone: the computer's zone until
// the program hands its own down, then the program's. Expected texts worked out by hand from the
// UTC time and the zone's offset.

#include "cel/gui/CEL_CelestialInfoDialog.h"
#include "cel/gui/CEL_TideGraphCtrl.h"
#include "cel/gui/CEL_UserTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The clock part of an event's text: 24 hours, or 12 with AM/PM as the locale says.
bool ClockIs(const std::string& text, const std::string& h24, const std::string& h12)
{
    return text.rfind(h24, 0) == 0 || text.rfind(h12, 0) == 0;
}

struct UserTimeZoneCase_t {
    const char* tz;        // POSIX zone of the computer
    const char* clock;     // 2015-06-12 09:26:00 UTC there, "HH:MM:SS"
    const char* clock12;   // the same on a 12-hour clock, "H:MM AM"
    const char* offset;
    int minutes;
};

TEST(CelUserTime, WithoutTheProgramsZoneTimesAreInTheComputersZone)
{
    const glo::Time_t t = glo::Time_t::FromFieldsUtc(2015, 6, 12, 9, 26, 0);
    const UserTimeZoneCase_t cases[] = {
        {"UTC0", "09:26:00", "9:26 AM", "UTC", 0},
        {"IST-5:30", "14:56:00", "2:56 PM", "UTC+05:30", 330},
        {"<-03>3", "06:26:00", "6:26 AM", "UTC-03:00", -180},
        {"<+1245>-12:45", "22:11:00", "10:11 PM", "UTC+12:45", 765},
    };
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    cel::SetUserTimeSource({});
    for (const UserTimeZoneCase_t& c : cases) {
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        const cel::UserTimeText_t text = cel::UserTimeAt(t);
        EXPECT_EQ(text.offsetMinutes, c.minutes) << c.tz;
        EXPECT_EQ(text.time, c.clock) << c.tz;
        EXPECT_EQ(text.offset, c.offset) << c.tz;
        EXPECT_TRUE(EndsWith(cel::TideGraphCtrl_t::FormatTideTime(false, t, glo::TimeSpan_t(0)),
                             std::string(" ") + c.clock + " " + c.offset))
            << c.tz;
        const std::string event = cel::CelestialInfoDialog_t::EventText(t);
        EXPECT_TRUE(ClockIs(event, std::string(c.clock).substr(0, 5), c.clock12)) << event;
        EXPECT_TRUE(EndsWith(event, std::string(" ") + c.offset)) << event;
    }
    if (before) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(CelUserTime, TheProgramsZoneIsWhatTheDisplaysShow)
{
    const glo::Time_t t = glo::Time_t::FromFieldsUtc(2015, 6, 12, 9, 26, 0);
    cel::SetUserTimeSource([](glo::Time_t) { return cel::UserTimeText_t{-180, "12/06/15", "06:26:00", "UTC-03:00"}; });
    EXPECT_EQ(cel::TideGraphCtrl_t::FormatTideTime(false, t, glo::TimeSpan_t(0)), "12/06/15 06:26:00 UTC-03:00");
    const std::string event = cel::CelestialInfoDialog_t::EventText(t);
    EXPECT_TRUE(ClockIs(event, "06:26", "6:26 AM")) << event;
    EXPECT_TRUE(EndsWith(event, " UTC-03:00")) << event;
    // A tide station's own zone, when the graph is asked to use it, is not the user's.
    EXPECT_EQ(cel::TideGraphCtrl_t::FormatTideTime(true, t, glo::TimeSpan_t(3600)).find("UTC-03:00"), std::string::npos);
    cel::SetUserTimeSource({});
}

} // namespace
