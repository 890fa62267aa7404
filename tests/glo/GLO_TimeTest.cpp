/*
 * Checks glo's 32-bit time stamps, time spans and their text against known moments. Tests that
 * depend on the time zone put a ScopedTz_t in place first, since the C library keeps the zone as
 * process-wide state; the format test likewise swaps the global string loader and puts the old one
 * back. Expected values are fixed numbers or text, so most checks do not depend on the machine's
 * own zone or clock. The range edges are 0 and 2147483647 seconds, and crossing them must throw
 * glo::OutOfRange_t.
 */
#include "glo/GLO_Exception.h"
#include "glo/GLO_Time.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

namespace {

// Sets TZ for the life of the object (and tells the C library).
class ScopedTz_t {
public:
    explicit ScopedTz_t(const char* zone) : env_(std::make_unique<support::ScopedEnv_t>("TZ", zone)) { tzset(); }
    // The variable has to be released before tzset() runs. Left to the member's own destruction,
    // which comes after this body, the C library would read the temporary zone again and keep it.
    ~ScopedTz_t()
    {
        env_.reset();
        tzset();
    }

private:
    std::unique_ptr<support::ScopedEnv_t> env_;
};

// Covers zero, positive and negative offsets, a half-hour one (Kolkata), and a zone whose daylight
// saving moves by only half an hour (Lord Howe).
const char* const kZones[] = {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"};

// Prints the fields as they stand, with no zone conversion.
std::string TmText(const std::tm& tm)
{
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Knows just the two words the format cases need; a request for another id would show up as "#" in
// the text.
std::string WordLoader(std::uint32_t id)
{
    return id == 4016 ? "day" : id == 4017 ? "days" : "#";
}

TEST(GloTime, FromSecondsChecksThe32BitRange)
{
    EXPECT_THROW(glo::Time_t::FromSeconds(-1), glo::OutOfRange_t);
    // 2^31 is one more than the largest second accepted.
    EXPECT_THROW(glo::Time_t::FromSeconds(std::int64_t{1} << 31), glo::OutOfRange_t);
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(0).GetUtcTm(0)), "1970-01-01 00:00:00");
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(2147483647).GetUtcTm(0)), "2038-01-19 03:14:07");
    const glo::Time_t now;
    // Fails on a machine whose clock is set before late 2023.
    EXPECT_GT(now.GetSeconds(), 1700000000);
}

TEST(GloTime, FromFieldsIsTheSameMomentInEveryZone)
{
    for (const char* zone : kZones) {
        ScopedTz_t tz(zone);
        EXPECT_EQ(glo::Time_t::FromFieldsUtc(2000, 1, 1, 0, 0, 0).GetSeconds(), 946684800) << zone;
        // In summer too (daylight saving in force in Berlin, New York and Lord Howe is in winter).
        EXPECT_EQ(glo::Time_t::FromFieldsUtc(2021, 7, 1, 12, 0, 0).GetSeconds(), 1625140800) << zone;
        // The offset is subtracted from the fields: 02:00 at +7200 and 19:00 the evening before at
        // -18000 are both midnight UTC.
        EXPECT_EQ(glo::Time_t::FromFields(2000, 1, 1, 2, 0, 0, glo::TimeSpan_t(7200)).GetSeconds(), 946684800) << zone;
        EXPECT_EQ(glo::Time_t::FromFields(1999, 12, 31, 19, 0, 0, glo::TimeSpan_t(-18000)).GetSeconds(), 946684800)
            << zone;
        EXPECT_EQ(glo::Time_t::FromFieldsUtc(2038, 1, 19, 3, 14, 7).GetSeconds(), 2147483647) << zone;
        EXPECT_THROW(glo::Time_t::FromFieldsUtc(2038, 1, 19, 3, 14, 8), glo::OutOfRange_t) << zone;
    }
}

TEST(GloTime, MakeTimeFailureListsTheFields)
{
    // The message includes the local offset, so the zone is fixed to make that line predictable.
    ScopedTz_t tz("UTC");
    try {
        glo::Time_t::MakeTime(1969, 12, 31, 23, 59, 58, glo::TimeSpan_t(0), "caller.cpp", 9);
        ADD_FAILURE() << "1969 accepted";
    } catch (const glo::OutOfRange_t& e) {
        EXPECT_STREQ(e.GetSourceFile(), "caller.cpp");
        EXPECT_EQ(e.GetLine(), 9u);
        // The fields are listed as std::tm holds them: 1969 as 69 years since 1900, and December
        // as 11 because months count from 0.
        EXPECT_STREQ(e.what(), "Year 69\nMonth 11\nDay 31\nHour 23\nMinute 59\nSecond 58\nTarget Utc Offset 0\n"
                               "Local Utc Offset 0");
    }
    // NaN compares false with both bounds, so a check that only asks for too small or too large
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(glo::Time_t::FromFields(2000, 1, 1, 0, 0, 0, glo::TimeSpan_t(nan)), glo::OutOfRange_t);
}

TEST(GloTime, AddsRoundedSpansWithinTheRange)
{
    glo::Time_t t = glo::Time_t::FromSeconds(100);
    // The span is rounded on its own, halves away from zero: 0.5 adds 1 and -0.5 takes 1 away.
    // Rounding the sum 100.5 instead could not give both 101 and 100.
    t += glo::TimeSpan_t(0.5);
    EXPECT_EQ(t.GetSeconds(), 101);
    t += glo::TimeSpan_t(-0.5);
    EXPECT_EQ(t.GetSeconds(), 100);
    t -= glo::TimeSpan_t(40.4);
    EXPECT_EQ(t.GetSeconds(), 60);
    EXPECT_THROW(t += glo::TimeSpan_t(-61), glo::OutOfRange_t);
    EXPECT_EQ(t.GetSeconds(), 60) << "unchanged by a failed addition";
    EXPECT_THROW(t += glo::TimeSpan_t(2147483647.0), glo::OutOfRange_t);
    EXPECT_THROW(t += glo::TimeSpan_t(std::numeric_limits<double>::infinity()), glo::OutOfRange_t);
    // The result is the first argument minus the second: 10 - 60.
    EXPECT_DOUBLE_EQ(glo::Time_t::Difference(glo::Time_t::FromSeconds(10), t).GetSeconds(), -50);
    {
        // Across a daylight-saving change the sum stays exact.
        ScopedTz_t tz("Europe/Berlin");
        // Berlin's clocks go forward at 01:00 UTC that day, between the two moments compared.
        glo::Time_t before = glo::Time_t::FromFieldsUtc(2021, 3, 28, 0, 30, 0);
        before += glo::TimeSpan_t(3600);
        EXPECT_EQ(before.GetSeconds(), glo::Time_t::FromFieldsUtc(2021, 3, 28, 1, 30, 0).GetSeconds());
    }
}

TEST(GloTime, UtcTmCarriesOffsetsBeyondTheRange)
{
    // The result lies before 0 seconds, where no Time_t can be, but the broken-down fields can
    // still express it.
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(0).GetUtcTm(-3600)), "1969-12-31 23:00:00");
    const std::tm before = glo::Time_t::FromSeconds(0).GetUtcTm(-3600);
    // Days of the year count from 0, so 364 is the last day of a common year; weekday 3 is
    // Wednesday.
    EXPECT_EQ(before.tm_yday, 364);
    EXPECT_EQ(before.tm_wday, 3);
    // 40 days less 60 is 20 days before the start of 1970.
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(86400 * 40).GetUtcTm(-86400.0 * 60)), "1969-12-12 00:00:00");
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(2147483647).GetUtcTm(3600)), "2038-01-19 04:14:07");
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(0).GetUtcTm(0.9)), "1970-01-01 00:00:00");
    // The sum is truncated, not the offset: 10 - 0.5 is 9.5 seconds, shown as 9.
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(10).GetUtcTm(-0.5)), "1970-01-01 00:00:09");
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(0).GetUtcTm(-0.5)), "1970-01-01 00:00:00");
    // -1.5 is cut toward zero to -1, one second before midnight; rounding down would give
    // 23:59:58.
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(0).GetUtcTm(-1.5)), "1969-12-31 23:59:59");
    EXPECT_EQ(TmText(glo::Time_t::FromSeconds(946684800).GetUtcTm(19800)), "2000-01-01 05:30:00");
}

// A local wall-clock time, with the full year and months from 1, and the offset from UTC in
// seconds expected then, daylight saving included.
struct Offset_t {
    const char* zone;
    int year, month, day, hour, minute;
    double full;
};

// Offsets as Python's zoneinfo gives them.
const Offset_t kOffsets[] = {
    {"Europe/Berlin", 2021, 1, 15, 12, 0, 3600},
    {"Europe/Berlin", 2021, 7, 1, 12, 0, 7200},
    {"Europe/Berlin", 2021, 3, 28, 1, 59, 3600},   // last minute before the change
    {"Europe/Berlin", 2021, 3, 28, 3, 0, 7200},    // first minute after it
    {"Europe/Berlin", 2021, 10, 31, 3, 30, 3600},  // after the fall-back hour
    {"America/New_York", 2021, 3, 14, 1, 30, -18000},
    {"America/New_York", 2021, 3, 14, 3, 30, -14400},
    {"America/New_York", 2021, 11, 7, 0, 30, -14400},
    {"America/New_York", 2021, 11, 7, 2, 30, -18000},
    {"Asia/Kolkata", 2021, 7, 1, 0, 0, 19800},
};

TEST(GloTime, LocalOffsetsFollowTheTimeZone)
{
    for (const auto& c : kOffsets) {
        ScopedTz_t tz(c.zone);
        // The daylight-saving flag stays 0 even for the summer rows, so the function has to work
        // out from the zone whether it applies.
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        EXPECT_DOUBLE_EQ(glo::LocalUtcOffsetAt(local).GetSeconds(), c.full)
            << c.zone << " " << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
    // Without a moment the function gives the standard offset, so Berlin is 3600 in summer as
    // well.
    const struct {
        const char* zone;
        double standard;
    } standard[] = {{"UTC", 0}, {"Europe/Berlin", 3600}, {"America/New_York", -18000}, {"Asia/Kolkata", 19800}};
    for (const auto& s : standard) {
        ScopedTz_t tz(s.zone);
        EXPECT_DOUBLE_EQ(glo::LocalUtcOffset().GetSeconds(), s.standard) << s.zone;
    }
}

TEST(GloTime, SystemTimeConversions)
{
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds.
    const std::tm tm = glo::Time_t::FromSeconds(946684800 + 3723).GetUtcTm(0);
    const glo::SystemTime_t st = glo::TmToSystemTime(tm);
    EXPECT_EQ(st.wYear, 2000);
    // Months count from 1 here and from 0 in std::tm, and the year is written in full, so both
    // conversions must shift them.
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 6);
    EXPECT_EQ(st.wHour, 1);
    EXPECT_EQ(st.wMinute, 2);
    EXPECT_EQ(st.wSecond, 3);
    EXPECT_EQ(st.wMilliseconds, 0);
    const std::tm back = glo::TmFromSystemTime(st);
    EXPECT_EQ(TmText(back), "2000-01-01 01:02:03");
    EXPECT_EQ(back.tm_wday, 6);
    // SystemTime_t is not given a day of the year, so the way back has to derive it from the date.
    EXPECT_EQ(back.tm_yday, 0);
    EXPECT_EQ(back.tm_isdst, 0);
}

struct SplitCase_t {
    double seconds;
    std::int32_t days;
    std::int16_t hours, minutes;
    double rest;
};

// 93784.5 is 86400 + 2 * 3600 + 3 * 60 + 4.5. For negative spans each nonzero part carries the
// sign: -90 is -1 minute and -30 seconds, not -2 minutes and +30.
const SplitCase_t kSplitCases[] = {
    {93784.5, 1, 2, 3, 4.5},
    {-90, 0, 0, -1, -30},
    {0, 0, 0, 0, 0},
    {-93784.5, -1, -2, -3, -4.5},
    {86400, 1, 0, 0, 0},
};

TEST(GloTimeSpan, SplitsTowardZero)
{
    for (const auto& c : kSplitCases) {
        const glo::TimeSpan_t::Split_t s = glo::TimeSpan_t(c.seconds).Split();
        EXPECT_EQ(s.days, c.days) << c.seconds;
        EXPECT_EQ(s.hours, c.hours) << c.seconds;
        EXPECT_EQ(s.minutes, c.minutes) << c.seconds;
        EXPECT_DOUBLE_EQ(s.seconds, c.rest) << c.seconds;
    }
    EXPECT_THROW(glo::TimeSpan_t(std::numeric_limits<double>::quiet_NaN()).Split(), glo::OutOfRange_t);
    // The day count of such a span would not fit its 32-bit field.
    EXPECT_THROW(glo::TimeSpan_t(1e300).Split(), glo::OutOfRange_t);
}

struct FormatCase_t {
    double seconds;
    int dayStyle, secondsStyle;
    bool hideZeroHours;
    const char* expected;
};

// Day style 0 writes the days, 1 counts them as hours (24 + 2 = 26) and 2 drops them. Seconds
// style 0 shows seconds, 1 rounds them into the minutes and 2 leaves them out. Zero hours are
// hidden only if the span has no whole days, even when style 2 does not show those days. The 3570
// row is 59:30, which rounds to 60 minutes and so gains an hour that must be shown.
const FormatCase_t kFormatCases[] = {
    {93784, 0, 0, false, "1 day 2:03:04"},
    {93784, 1, 0, false, "26:03:04"},
    {93784, 1, 2, false, "26:03"},
    {93784, 2, 0, false, "2:03:04"},
    {59.6, 0, 1, false, "0:01"},
    {3 * 86400 + 5, 0, 0, false, "3 days 0:00:05"},
    {184, 0, 0, true, "03:04"},
    {86404, 0, 0, true, "1 day 0:00:04"},
    {86404, 2, 0, true, "0:00:04"},
    {184.9, 0, 2, false, "0:03"},
    // Seconds rounded into the minutes carry into the hours and days, never showing 60 minutes.
    {3599.6, 0, 1, false, "1:00"},
    {3570, 0, 1, true, "1:00"},
    {86399.5, 0, 1, false, "1 day 0:00"},
    {86399.5, 1, 1, false, "24:00"},
    {3629.9, 0, 1, false, "1:00"},
};

TEST(GloTimeSpan, Formats)
{
    // The loader is global, so the old one is put back at the end; the checks between are EXPECT,
    // which do not leave the function early on a mismatch.
    const glo::StringLoader_t old = glo::SetStringLoader(WordLoader);
    for (const auto& c : kFormatCases)
        EXPECT_EQ(glo::TimeSpan_t(c.seconds).Format(c.dayStyle, c.secondsStyle, c.hideZeroHours), c.expected)
            << c.seconds << " " << c.dayStyle << c.secondsStyle << c.hideZeroHours;
    EXPECT_EQ(glo::TimeSpan_t(93784).ToString(), "1 day 2:03:04");
    glo::SetStringLoader(old);
}

} // namespace
