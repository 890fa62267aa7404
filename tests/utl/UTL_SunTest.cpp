/*
 * Checks the calendar, time-of-day, angle and sun functions against fixed tables and independent
 * calculations. Times are unsigned 32-bit counts of seconds from 1989-12-31 00:00, and positions
 * go through At(), which turns degrees into the 32-bit semicircles the functions take. Azimuth and
 * elevation are judged together as one distance on the sky, while rise and set are seconds of the
 * UTC day, so a set may be smaller than its rise. The tests share only constants and helpers
 * without state, so their order does not matter.
 */
#include "utl/UTL_Sun.h"
#include "utl/UTL_Trig.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Unsigned, so that products up to the last day fit in 32 bits: 49710 * 86400 = 4294944000, just
// below 2^32.
constexpr std::uint32_t kDay = 86400;

// A half turn is 2^31 units, so -90 degrees gives -2^30, or 0xC0000000. Rounding goes through 64
// bits because +180 degrees gives 2^31, one more than an int32 holds; the cast wraps it to the
// same bits as -180.
std::int32_t Semicircles(double degrees)
{
    return static_cast<std::int32_t>(std::llround(degrees * 2147483648.0 / 180.0));
}

utl_semi_position_type At(double latDegrees, double lonDegrees)
{
    return {Semicircles(latDegrees), Semicircles(lonDegrees)};
}

bool SameDate(const utl_date_type& a, const utl_date_type& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// An independent proleptic Gregorian calendar: the date of a count of days since 1970-01-01.
utl_date_type CivilFromDays(std::int64_t z)
{
    // Moves day 0 to 0000-03-01. With years that start in March the leap day comes last and does
    // not shift the months before it. Day 7304 becomes 726772.
    z += 719468;
    // An era is 400 years or 146097 days. The adjustment for negative z makes the division round
    // down, so doe stays in 0..146096. For 726772 the era is 4 and doe is 142384.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; dividing directly would run into the next
    // year too early. Here (142384 - 97 + 3 - 0) / 365 gives year 389 of the era, and doy becomes
    // 305.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March hold 153 days, which gives the month without a table: (5 * 305 + 2) /
    // 153 = 9, counted from March as 0, so December. The next line then gives 305 - 275 + 1 = 31.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year but belong to the next calendar year. The
    // example ends as 389 + 1600 + 0 = 1989.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), static_cast<std::uint16_t>(year)};
}

// 1989-12-31 is day 7304 after 1970-01-01.
constexpr std::int64_t kBaseDayFrom1970 = 7304;

TEST(Calendar, TimeStampsAndDates)
{
    struct Row_t {
        const char* label;
        std::uint32_t stamp;
        // Fields are in the order month, day, year.
        utl_date_type date;
    };
    const Row_t rows[] = {
        {"time 0", 0, {12, 31, 1989}},
        {"first day", kDay, {1, 1, 1990}},
        {"leap day", 790 * kDay, {2, 29, 1992}},
        {"after the leap day", 791 * kDay, {3, 1, 1992}},
        {"end of a leap year", 1096 * kDay, {12, 31, 1992}},
        {"J2000 day", 3653 * kDay, {1, 1, 2000}},
        {"2000 is a leap year", 3712 * kDay, {2, 29, 2000}},
        {"2100 counts as a leap year here", 40237 * kDay, {2, 29, 2100}},
        {"then March", 40238 * kDay, {3, 1, 2100}},
        {"last day", 49710 * kDay, {2, 5, 2126}},
    };
    for (const Row_t& row : rows) {
        utl_date_type date{};
        EXPECT_TRUE(utl_convert_date_seconds(date, row.stamp, 0, 1)) << row.label;
        // The int casts matter: an 8-bit month or day would be printed as a character.
        EXPECT_TRUE(SameDate(date, row.date)) << row.label << ": " << int(date.year) << "-" << int(date.month) << "-"
                                              << int(date.day);
        // Starts at 1 so that the row expecting 0 fails if the function leaves its output
        // untouched.
        std::uint32_t stamp = 1;
        EXPECT_TRUE(utl_convert_date_seconds(stamp, row.date, 1, 0)) << row.label;
        EXPECT_EQ(stamp, row.stamp) << row.label;
    }
    utl_date_type date{};
    // The largest stamp lies 23295 seconds into day 49710, so the last day is only partly covered,
    // up to 06:28:15.
    utl_convert_date_seconds(date, 0xFFFFFFFFu, 0, 1);
    EXPECT_TRUE(SameDate(date, {2, 5, 2126}));
}

// Every day up to 2100-02-28, after which the receiver's four-year rule leaves the Gregorian
// calendar, against an independent calendar, both ways and at any second of the day.
TEST(Calendar, EveryDayMatchesTheGregorianCalendar)
{
    for (std::uint32_t day = 0; day <= 40236; ++day) {
        const utl_date_type expected = CivilFromDays(kBaseDayFrom1970 + day);
        utl_date_type date{};
        // The step of 7919 seconds moves the time of day along with the date: day 1 is tested at
        // second 7919, day 11 at 87109 - 86400 = 709. The way back must return midnight, since a
        // date carries no time.
        utl_convert_date_seconds(date, day * kDay + (day * 7919) % kDay, 0, 1);
        ASSERT_TRUE(SameDate(date, expected)) << "day " << day;
        std::uint32_t stamp = 0;
        ASSERT_TRUE(utl_convert_date_seconds(stamp, expected, 1, 0));
        ASSERT_EQ(stamp, day * kDay) << "day " << day;
    }
}

TEST(Calendar, DatesWithoutATimeStamp)
{
    struct Row_t {
        const char* label;
        utl_date_type date;
    };
    // 2126-02-06 would be day 49711, and 49711 * 86400 exceeds 2^32 - 1, so it is refused although
    // its first neighbour is valid.
    const Row_t rows[] = {
        {"month 0", {0, 1, 2000}},
        {"month 13", {13, 1, 2000}},
        {"month 255", {255, 1, 2000}},
        {"before the time base", {12, 30, 1989}},
        {"long before", {6, 1, 1985}},
        {"after the last time stamp", {2, 6, 2126}},
        {"year 65535", {1, 1, 65535}},
    };
    for (const Row_t& row : rows) {
        // The nonzero start shows that a refused date also clears the output to 0, so a caller
        // that ignores the return value sees time 0, not its old value.
        std::uint32_t stamp = 12345;
        EXPECT_FALSE(utl_convert_date_seconds(stamp, row.date, 1, 0)) << row.label;
        EXPECT_EQ(stamp, 0u) << row.label;
    }
}

// The last two arguments must fit the types of destination and source: 0, 1 from seconds to a date
// and 1, 0 from a date to seconds. Other pairs, as here, throw.
TEST(Calendar, SelectorMustAgreeWithTheDirection)
{
    utl_date_type date{};
    std::uint32_t stamp = 0;
    EXPECT_THROW(utl_convert_date_seconds(date, 0u, 0, 0), glo::Assert_t);
    EXPECT_THROW(utl_convert_date_seconds(stamp, date, 0, 1), glo::Assert_t);
}

// These two functions follow the full Gregorian rule, unlike the time stamp conversion: 1 March
// 2100 is day 60 here, while the conversion counts a 29 February before it. Do not mix them after
// that date.
TEST(Calendar, GregorianDayOfYearAndMonthLength)
{
    struct Row_t {
        const char* label;
        utl_date_type date;
        int dayOfYear;
        int daysInMonth;
    };
    const Row_t rows[] = {
        {"1 January", {1, 1, 2023}, 1, 31},
        {"February, common year", {2, 28, 2023}, 59, 28},
        {"February, leap year", {2, 29, 2024}, 60, 29},
        {"1 March, leap year", {3, 1, 2024}, 61, 31},
        {"31 December, leap year", {12, 31, 2024}, 366, 31},
        {"2000 is a leap year", {3, 1, 2000}, 61, 31},
        {"2100 is not", {3, 1, 2100}, 60, 31},
        {"February 2100", {2, 1, 2100}, 32, 28},
        {"April", {4, 30, 1999}, 120, 30},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(utl_day_of_year(row.date), row.dayOfYear) << row.label;
        EXPECT_EQ(utl_days_in_month(row.date), row.daysInMonth) << row.label;
    }
    for (const std::uint8_t month : {0, 13, 200}) {
        EXPECT_THROW(utl_day_of_year({month, 1, 2000}), glo::OutOfRange_t);
        EXPECT_THROW(utl_days_in_month({month, 1, 2000}), glo::OutOfRange_t);
    }
}

TEST(TimeOfDay, SecondsToHoursMinutesSeconds)
{
    struct Row_t {
        const char* label;
        std::int64_t seconds;
        // Kind 0 treats the seconds as a duration and keeps the whole hours; kind 1 first reduces
        // them to the second of the day, so 86400 + 3725 gives 1:02:05.
        int dstKind;
        int hours, minutes, secs;
        bool exact;
    };
    // Hours are limited to -32768..32767, and 32767 * 3600 + 3599 = 117964799 is the largest exact
    // value. Hours round down, so minutes and seconds stay positive: -30 is hour -1 plus 59:30.
    // Clamping returns false.
    const Row_t rows[] = {
        {"duration", 3725, 0, 1, 2, 5, true},
        {"second of the day of a time stamp", kDay + 3725, 1, 1, 2, 5, true},
        {"time stamp above 2^31", 0xFFFFFFFFu, 1, 6, 28, 15, true},
        {"largest", 117964799, 0, 32767, 59, 59, true},
        {"clamped", 117964800, 0, 32767, 59, 59, false},
        {"clamped far", std::numeric_limits<std::int64_t>::max(), 0, 32767, 59, 59, false},
        {"negative", -30, 0, -1, 59, 30, true},
        {"negative whole hour", -7200, 0, -2, 0, 0, true},
        {"smallest", -117964800, 0, -32768, 0, 0, true},
        {"clamped below", -117968399, 0, -32768, 0, 0, false},
    };
    for (const Row_t& row : rows) {
        utl_time_of_day_type time{};
        EXPECT_EQ(utl_convert_time_of_day(time, row.seconds, row.dstKind, 1), row.exact) << row.label;
        EXPECT_EQ(time.hours, row.hours) << row.label;
        EXPECT_EQ(time.minutes, row.minutes) << row.label;
        EXPECT_EQ(time.seconds, row.secs) << row.label;
        // Only exact durations can make the round trip; kind 1 has dropped the day and a clamped
        // value has lost its size.
        if (row.exact && row.dstKind == 0) {
            std::int32_t back = 0;
            EXPECT_TRUE(utl_convert_time_of_day(back, time, 0, 0));
            EXPECT_EQ(back, row.seconds) << row.label;
        }
    }
}

TEST(AngleConversion, SemicirclesAndRadians)
{
    double radians = 0.0;
    utl_convert_angle(radians, std::numeric_limits<std::int32_t>::min(), 0, 0);
    EXPECT_NEAR(radians, kUtlPi, 1e-14);  // never -pi
    EXPECT_GT(radians, 0.0);
    utl_convert_angle(radians, 0x40000000, 0, 0);
    EXPECT_NEAR(radians, kUtlHalfPi, 1e-14);

    struct Row_t {
        const char* label;
        double radians;
        // Unsigned so that patterns with the top bit set can be written directly. A turn and a
        // quarter is 2.5 * 2^31 units, which modulo 2^32 leaves 0x40000000.
        std::uint32_t semicircles;
    };
    const Row_t rows[] = {
        {"pi", kUtlPi, 0x80000000},
        {"true pi", M_PI, 0x80000000},
        {"-pi / 2", -kUtlHalfPi, 0xC0000000},
        {"a turn and a quarter wraps", 2.5 * M_PI, 0x40000000},
        {"small negative truncates toward zero", -1e-9, 0x00000000},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), 0},
    };
    for (const Row_t& row : rows) {
        std::int32_t angle = 1;
        EXPECT_TRUE(utl_convert_angle(angle, row.radians, 4, 0)) << row.label;
        EXPECT_EQ(angle, static_cast<std::int32_t>(row.semicircles)) << row.label;
    }
    // Beyond 2^63 semicircles the angle still wraps instead of overflowing the conversion.
    std::int32_t huge = 1;
    utl_convert_angle(huge, 1e300, 4, 0);
    // A double this large is a whole multiple of 2^32, so nothing remains after wrapping.
    EXPECT_EQ(huge, 0);

    float single = 0.0f;
    utl_convert_angle_float(single, std::numeric_limits<std::int32_t>::min(), 0, 0);
    EXPECT_GT(single, 0.0f);
    std::int32_t fromFloat = 0;
    utl_convert_angle_float(fromFloat, 1.5707964f, 0, 1);
    // Floats near 1.57 are 2^-23 apart, about 81 semicircle units, so an exact match cannot be
    // asked for.
    EXPECT_NEAR(fromFloat, 0x40000000, 64);

    utl_radian_position_type r{};
    utl_convert_position(r, At(45.0, -90.0), 0, 1);
    EXPECT_NEAR(r.lat, M_PI / 4, 1e-9);
    EXPECT_NEAR(r.lon, -M_PI / 2, 1e-9);
    utl_semi_position_type s{};
    utl_convert_position(s, utl_radian_position_type{-M_PI / 4, 3 * M_PI / 2}, 0, 0);
    EXPECT_NEAR(s.lat, Semicircles(-45.0), 1);
    EXPECT_NEAR(s.lon, Semicircles(-90.0), 1);  // 270 degrees east wraps
}

TEST(AngleConversion, ReduceToOneTurn)
{
    struct Row_t {
        const char* label;
        double x;
        double reduced;
        bool ok;
    };
    // A refused angle is set to 0 as well as reported by false. For -100, sixteen turns are added,
    // giving about 0.531.
    const Row_t rows[] = {
        {"inside", 1.0, 1.0, true},
        {"negative", -0.5, kUtlTwoPi - 0.5, true},
        {"one turn and more", 7.0, 7.0 - kUtlTwoPi, true},
        {"many turns back", -100.0, -100.0 + 16 * kUtlTwoPi, true},
        {"beyond 2^31 turns", 1e12, 0.0, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.0, false},
        {"infinity", -std::numeric_limits<double>::infinity(), 0.0, false},
    };
    for (const Row_t& row : rows) {
        double x = row.x;
        EXPECT_EQ(utl_reduce_angle_2pi(x), row.ok) << row.label;
        EXPECT_NEAR(x, row.reduced, 1e-12) << row.label;
    }
}

// Angular distance between two directions given as azimuth and elevation, degrees.
double Separation(double az1, double el1, double az2, double el2)
{
    const double d = M_PI / 180.0;
    const double c = std::sin(el1 * d) * std::sin(el2 * d) + std::cos(el1 * d) * std::cos(el2 * d) * std::cos((az1 - az2) * d);
    // Rounding can lift the cosine just above 1 for nearly equal directions, and acos would then
    // return NaN.
    return std::acos(std::min(1.0, c)) / d;
}

// Expected from python3-ephem 4.1.4: the sun's geocentric apparent place at the instant, turned
// into the local horizon without refraction. Within 0.05 degrees on the sky.
TEST(SunPosition, AzimuthAndElevation)
{
    struct Row_t {
        const char* label;
        double lat, lon;
        std::uint32_t time;
        double azimuth, elevation;  // degrees
    };
    const Row_t rows[] = {
        {"Greenwich morning", 51.48, 0.00, 1079856000u, 112.676, 17.159},
        {"equator noon, near the zenith", 0.00, 0.00, 322488000u, 87.743, 88.154},
        {"New York afternoon", 40.71, -74.00, 804976200u, 264.327, 42.803},
        {"Sydney night", -33.87, 151.21, 916063200u, 180.734, -34.185},
        {"Tromso midnight sun", 69.65, 18.96, 1024786800u, 3.198, 3.120},
        {"Quito", -0.18, -78.47, 1288806300u, 218.036, 71.147},
    };
    for (const Row_t& row : rows) {
        float azimuth = 0.0f;
        float elevation = 0.0f;
        utl_sun_az_el(At(row.lat, row.lon), row.time, azimuth, elevation);
        EXPECT_GE(azimuth, 0.0f) << row.label;
        EXPECT_LE(azimuth, 2 * M_PI) << row.label;
        // Comparing azimuths directly would be too strict near the zenith: at elevation 88.154 a
        // whole degree of azimuth is only about 0.03 degrees on the sky.
        EXPECT_LT(Separation(azimuth * 180 / M_PI, elevation * 180 / M_PI, row.azimuth, row.elevation), 0.05)
            << row.label << ": " << azimuth * 180 / M_PI << " " << elevation * 180 / M_PI;
    }
}

// Expected from python3-ephem 4.1.4: the sun's centre at -0:50 (refraction and radius),
// pressure 0, the rising and the setting that fall inside the UTC day, as seconds of it; within
// 30 seconds. Far from Greenwich one of them belongs to the local day before or after.
TEST(SunRiseSet, AgainstAnEphemeris)
{
    struct Row_t {
        const char* label;
        double lat, lon;
        std::uint32_t time;
        // In the Sydney row the set, 24835 or 06:53:55 UTC, comes before the rise, 75616 or
        // 21:00:16 UTC, which starts the next local day.
        std::int32_t rise, set;
    };
    const Row_t rows[] = {
        {"equator, 2000-03-20", 0.00, 0.00, 322488000u, 21848, 65437},
        {"London midsummer", 51.50, -0.13, 1087905600u, 13395, 73297},
        {"Sydney midwinter", -33.87, 151.21, 1087905600u, 75616, 24835},
        {"Tokyo midwinter", 35.68, 139.69, 1103716800u, 78456, 27094},
        {"Cape Town summer", -33.92, 18.42, 632491200u, 13848, 64814},
        {"Reykjavik midsummer", 64.15, -21.94, 1087905600u, 10512, 238},
        // The equinox far west at 61 degrees: the setting moves by 4.5 minutes a day, so the one
        // of the day before (in the first hours of the UTC day) must not be taken for another.
        {"Anchorage equinox, sunset after 0 h UTC", 61.20, -149.90, 1079870400u, 57505, 15242},
        // The right ascension and the mean longitude lie on either side of 180 degrees here, so
        // the transit offset is almost a day off; one step of 86400 left the set beyond the day.
        {"Los Angeles, 2000-09-22", 34.05, -118.25, 338558400u, 49282, 6625},
    };
    constexpr std::int32_t kTolerance = 30;
    for (const Row_t& row : rows) {
        const utl_semi_position_type position = At(row.lat, row.lon);
        std::int32_t rise = 0;
        std::int32_t set = 0;
        utl_sun_rise_set(&position, row.time, rise, set);
        EXPECT_NEAR(rise, row.rise, kTolerance) << row.label;
        EXPECT_NEAR(set, row.set, kTolerance) << row.label;
        // The first second of the day gives the same day.
        std::int32_t rise0 = 0;
        std::int32_t set0 = 0;
        // The table times are all 12 h UTC, so this steps back 43200 seconds. Equality is exact
        // because the result must depend on the day alone.
        utl_sun_rise_set(&position, row.time - row.time % kDay, rise0, set0);
        EXPECT_EQ(rise0, rise) << row.label;
        EXPECT_EQ(set0, set) << row.label;
    }
}

// Results are seconds of the day whatever the longitude and season.
TEST(SunRiseSet, AlwaysInsideTheDay)
{
    // Day 3653 is 2000-01-01, and 731 days cover one leap and one common year. Latitudes stop at
    // 60 degrees, where the sun still rises and sets daily.
    for (std::uint32_t day = 3653; day < 3653 + 731; ++day) {
        for (int lon = -180; lon <= 180; lon += 15) {
            for (const double lat : {-60.0, -30.0, 0.0, 34.0, 55.0}) {
                const utl_semi_position_type position = At(lat, lon);
                std::int32_t rise = 0;
                std::int32_t set = 0;
                utl_sun_rise_set(&position, day * kDay, rise, set);
                ASSERT_GE(rise, 0) << day << " " << lon << " " << lat;
                ASSERT_LT(rise, 86400) << day << " " << lon << " " << lat;
                ASSERT_GE(set, 0) << day << " " << lon << " " << lat;
                ASSERT_LT(set, 86400) << day << " " << lon << " " << lat;
            }
        }
    }
}

TEST(SunRiseSet, PolarDayAndNight)
{
    struct Row_t {
        const char* label;
        double lat;
        std::uint32_t time;
    };
    const Row_t rows[] = {
        {"80 N midsummer", 80.0, 1087905600u},
        {"80 N midwinter", 80.0, 1103716800u},
        {"80 S midwinter", -80.0, 1087905600u},
    };
    for (const Row_t& row : rows) {
        const utl_semi_position_type position = At(row.lat, 10.0);
        std::int32_t rise = 0;
        std::int32_t set = 0;
        utl_sun_rise_set(&position, row.time, rise, set);
        EXPECT_EQ(rise, kUtlNoSunEvent) << row.label;
        EXPECT_EQ(set, kUtlNoSunEvent) << row.label;
        // Polar day and polar night give the same answer, so a caller cannot tell them apart from
        // this result.
        EXPECT_EQ(utl_sun_day_night(position, row.time), UTL_SUN_UNKNOWN) << row.label;
    }
    std::int32_t rise = 0;
    std::int32_t set = 0;
    EXPECT_THROW(utl_sun_rise_set(nullptr, 1087905600u, rise, set), glo::Assert_t);
}

TEST(SunRiseSet, DayOrNight)
{
    const std::uint32_t midsummer = 1087862400u;  // 2024-06-21 00:00 UTC
    struct Row_t {
        const char* label;
        double lat, lon;
        std::uint32_t time;
        int expected;
    };
    // Time 0 is taken as no time, although the calendar conversion accepts it as 1989-12-31.
    // London rises near 13395 and sets near 73297, so 3600 is night and 43200 is day. In Los
    // Angeles the set precedes the rise within the UTC day, so the sun is up before the set or
    // after the rise, not between them.
    const Row_t rows[] = {
        {"no time", 51.5, 0.0, 0, UTL_SUN_UNKNOWN},
        {"London noon", 51.5, -0.13, midsummer + 12 * 3600, UTL_SUN_UP},
        {"London 01:00", 51.5, -0.13, midsummer + 3600, UTL_SUN_DOWN},
        // Daylight spans 0 h UTC: the sun sets after it and rises before the next one.
        {"Los Angeles 01:00 UTC", 34.05, -118.25, midsummer + 3600, UTL_SUN_UP},
        {"Los Angeles 08:00 UTC", 34.05, -118.25, midsummer + 8 * 3600, UTL_SUN_DOWN},
        {"Los Angeles 20:00 UTC", 34.05, -118.25, midsummer + 20 * 3600, UTL_SUN_UP},
        {"Sydney 02:00 UTC", -33.87, 151.21, midsummer + 2 * 3600, UTL_SUN_UP},
        {"Sydney 12:00 UTC", -33.87, 151.21, midsummer + 12 * 3600, UTL_SUN_DOWN},
    };
    for (const Row_t& row : rows) EXPECT_EQ(utl_sun_day_night(At(row.lat, row.lon), row.time), row.expected) << row.label;
}

} // namespace
