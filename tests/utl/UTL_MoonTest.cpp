/*
 * Checks the moon routines against values from an ephemeris library, worked examples and points
 * whose answer follows from geometry. The tests climb from the moon's ecliptic position through
 * equatorial coordinates and the sidereal angle to azimuth and elevation, then to rise and set,
 * and last to the phase, so the first failing group points to the layer at fault. Cases stand in
 * tables, and a loop names the failing row. Times are seconds counted from 1989-12-31 00:00 UTC,
 * and the routines work in radians, while many tables give degrees.
 */
#include "utl/UTL_Moon.h"
#include "utl/UTL_Trig.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace {

constexpr std::uint32_t kOneDay = 86400;
// Radians in one degree: multiply to get radians, divide to get degrees back.
constexpr double kDegree = M_PI / 180.0;

// Turns degrees into the 32-bit position units, where 2^31 stands for 180 degrees; 90 degrees
// becomes 1073741824. A longitude of +180 would be 2^31 and not fit a signed 32-bit value, so
// callers stay below it.
utl_semi_position_type Place(double latDegrees, double lonDegrees)
{
    return {static_cast<std::int32_t>(std::llround(latDegrees * 2147483648.0 / 180.0)),
            static_cast<std::int32_t>(std::llround(lonDegrees * 2147483648.0 / 180.0))};
}

// Angle in degrees between two directions on the sky, by the spherical law of cosines. Comparing
// azimuths directly would be too strict high up: at 60 degrees elevation, 0.1 degrees of azimuth
// are about 0.05 degrees on the sky. The cosine also takes care of azimuths on both sides of
// north, such as 359.9 and 0.1.
double SkySeparation(double az1, double el1, double az2, double el2)
{
    const double c = std::sin(el1 * kDegree) * std::sin(el2 * kDegree) +
                     std::cos(el1 * kDegree) * std::cos(el2 * kDegree) * std::cos((az1 - az2) * kDegree);
    // For two nearly equal directions rounding can push the cosine just above 1, where acos would
    // return NaN; hence the limit.
    return std::acos(std::min(1.0, c)) / kDegree;
}

// Expected: python3-ephem 4.1.4, apparent ecliptic longitude and latitude of date. The lunar
// theory here runs on universal time and leaves out nutation, about 0.02 degrees at most.
TEST(MoonPosition, EclipticLongitudeAndLatitude)
{
    struct Row_t {
        const char* label;
        // Days from 2000-01-01 12:00, so a midnight ends in .5: 2024-07-01 00:00 is 8947.5.
        double d;
        double longitude, latitude;  // degrees
    };
    const Row_t rows[] = {
        {"2000-01-01 12:00", 0.0, 223.3276, 5.1707},
        {"1992-04-12 00:00", -2820.5, 133.1718, -3.2299},
        {"2024-07-01 00:00", 8947.5, 36.9871, 2.1720},
        {"2060-01-01 00:00", 21914.5, 247.2451, -1.8411},
    };
    for (const Row_t& row : rows) {
        double longitude = 0.0;
        double latitude = 0.0;
        utl_moon_ecliptic(row.d, longitude, latitude);
        EXPECT_GE(longitude, 0.0) << row.label;
        EXPECT_LE(longitude, kUtlTwoPi) << row.label;
        // Nutation shifts the longitude along the ecliptic but not the latitude, which is why the
        // latitude can be held to a tighter limit.
        EXPECT_NEAR(longitude / kDegree, row.longitude, 0.03) << row.label;
        EXPECT_NEAR(latitude / kDegree, row.latitude, 0.01) << row.label;
    }
}

TEST(MoonPosition, EclipticToEquatorial)
{
    // The tilt of the ecliptic against the equator, about 23.44 degrees, from its sine. The
    // expected values below are built from it.
    const double obliquity = std::asin(0.3977725);
    struct Row_t {
        const char* label;
        double longitude, latitude;
        double rightAscension, declination;
    };
    // At these points the result follows from the tilt alone. The row at longitude -0.1 would give
    // a right ascension of about -0.0918, which must come back as 6.1914. The pole row stays 1e-9
    // short of 90 degrees, since the tangent of the latitude grows without bound there.
    const Row_t rows[] = {
        {"equinox point", 0.0, 0.0, 0.0, 0.0},
        {"solstice point", M_PI / 2, 0.0, M_PI / 2, obliquity},
        {"autumn equinox point", M_PI, 0.0, M_PI, 0.0},
        {"just west of the equinox: right ascension in [0, 2pi)", -0.1, 0.0,
         2 * M_PI - std::atan(std::tan(0.1) * std::cos(obliquity)), -std::asin(std::sin(obliquity) * std::sin(0.1))},
        {"ecliptic pole", 0.0, M_PI / 2 - 1e-9, 3 * M_PI / 2, M_PI / 2 - obliquity},
    };
    for (const Row_t& row : rows) {
        double declination = 0.0;
        double rightAscension = 0.0;
        // The declination comes back before the right ascension, the reverse of the order in the
        // rows. Both are doubles, so the compiler would not notice a swap.
        utl_ecliptic_to_equatorial(0.0, row.longitude, row.latitude, declination, rightAscension);
        EXPECT_NEAR(rightAscension, row.rightAscension, 1e-6) << row.label;
        EXPECT_NEAR(declination, row.declination, 1e-6) << row.label;
    }
}

// Expected: python3-ephem 4.1.4, apparent local sidereal time at 0 h UTC (within the
// equation of the equinoxes, about 1 second); the second of the day does not count.
TEST(MoonPosition, SiderealAngleAtMidnight)
{
    struct Row_t {
        std::uint32_t time;
        double lonDegrees;
        double angle;
    };
    // These times lie 37000 seconds after midnight on purpose. If the routine counted them, the
    // angle would be off by about 2.7 radians.
    const Row_t rows[] = {
        {315656200u, 0.00, 1.744705},
        {1087899400u, -74.00, 3.415314},
        {163160200u, 151.21, 5.436931},
    };
    for (const Row_t& row : rows) {
        const utl_radian_position_type position{0.0, row.lonDegrees * kDegree};
        // The limit of 2e-4 radians is about 2.75 seconds of sidereal time, which leaves room for
        // the equation of the equinoxes.
        EXPECT_NEAR(utl_sidereal_angle_0h(row.time, position), row.angle, 2e-4) << row.time;
    }
}

// Expected: python3-ephem 4.1.4, apparent geocentric place turned into azimuth and elevation with
// the local sidereal time (these routines leave out parallax); within 0.05 degrees on the sky.
TEST(MoonPosition, AzimuthAndElevation)
{
    struct Row_t {
        const char* label;
        double lat, lon;
        std::uint32_t time;
        double azimuth, elevation;
    };
    // The rows cover both hemispheres, the equator and a place far north, and one has the moon
    // below the horizon, where the elevation must come out negative.
    const Row_t rows[] = {
        {"Greenwich", 51.48, 0.00, 1079906400u, 201.249, 58.466},
        {"equator", 0.00, 0.00, 315640800u, 109.716, 59.152},
        {"Boston", 42.36, -71.06, 872274300u, 222.276, 53.243},
        {"Auckland", -36.85, 174.76, 990961200u, 51.673, 66.593},
        {"Longyearbyen", 78.22, 15.65, 1105444800u, 57.901, 20.024},
        {"Santiago, below the horizon", -33.45, -70.67, 1599193800u, 99.340, -59.369},
    };
    for (const Row_t& row : rows) {
        float azimuth = 0.0f;
        float elevation = 0.0f;
        utl_moon_az_el(Place(row.lat, row.lon), row.time, azimuth, elevation);
        EXPECT_LT(SkySeparation(azimuth / kDegree, elevation / kDegree, row.azimuth, row.elevation), 0.05)
            << row.label << ": " << azimuth / kDegree << " " << elevation / kDegree;
    }
}

// Expected: python3-ephem 4.1.4 with the horizon lowered by the moon's horizontal parallax, so
// that it gives the geocentric centre on the horizon as these routines do; no refraction.
TEST(MoonRiseSet, AgainstAnEphemeris)
{
    constexpr std::uint32_t kNone = kUtlNoMoonEvent;
    struct Row_t {
        const char* label;
        double lat, lon;
        std::uint32_t dayStart;
        std::uint32_t rise, set;
    };
    // Each day starts at 00:00 UTC, whatever the longitude. Rise and set are independent and may
    // come in either order: in the first row the moon sets about 04:57 and rises about 12:49.
    const Row_t rows[] = {
        {"London", 51.50, -0.13, 1079827200u, 1079873339u, 1079845000u},
        {"equator", 0.00, 0.00, 315619200u, 315625803u, 315670312u},
        {"New York", 40.71, -74.00, 937353600u, 937439155u, 937392397u},
        {"Sydney", -33.87, 151.21, 1070409600u, 1070457184u, 1070494206u},
        {"Nairobi", -1.29, 36.82, 645062400u, 645067192u, 645111770u},
        {"Helsinki", 60.17, 24.94, 1297123200u, 1297178367u, 1297143667u},
        {"Honolulu", 21.31, -157.86, 491788800u, 491835744u, 491796963u},
        {"London, no moonrise that day", 51.50, -0.13, 1078185600u, kNone, 1078216053u},
        {"London, no moonset that day", 51.50, -0.13, 1079308800u, 1079336555u, kNone},
        {"70 N, moon above the horizon all day", 70.0, 20.0, 1105488000u, kNone, kNone},
        {"70 N, moon below the horizon all day", 70.0, 20.0, 1106784000u, kNone, kNone},
    };
    for (const Row_t& row : rows) {
        std::uint32_t rise = 0;
        std::uint32_t set = 0;
        utl_moon_rise_set(Place(row.lat, row.lon), row.dayStart, rise, set);
        // Runs the same checks on both results, with the name of the event for the failure text.
        for (const auto& [got, expected, what] :
             {std::make_tuple(rise, row.rise, "rise"), std::make_tuple(set, row.set, "set")}) {
            if (expected == kNone) {
                EXPECT_EQ(got, kNone) << row.label << " " << what;
                continue;
            }
            // Stops here if an expected event was not found, so the marker value is not compared
            // as if it were a time.
            ASSERT_NE(got, kNone) << row.label << " " << what;
            // Compared as doubles, because an unsigned difference would wrap when the result is
            // earlier than expected.
            EXPECT_NEAR(double(got), double(expected), 180.0) << row.label << " " << what;
            // The routine returns whole minutes, while the expected times keep their seconds, so
            // an exact match is not asked for.
            EXPECT_EQ(got % 60, 0u) << row.label << " " << what;
        }
    }
}

// Whatever the place and day, a result lies inside the day asked for and is a whole minute.
TEST(MoonRiseSet, ResultsStayInsideTheDay)
{
    const utl_radian_position_type equator{0.0, 0.0};
    EXPECT_EQ(utl_moon_rise_set_near(315619200u + 3600, equator, 0) % 60, 0u);
    // Sixty days in a row span two lunar months, so the event moves through the day and past
    // midnight. With four latitudes and five longitudes that makes 1200 calls.
    for (std::uint32_t day = 9000; day < 9060; ++day) {
        for (const double lat : {-55.0, 0.0, 48.0, 65.0}) {
            // Near 180 degrees the local day is shifted by almost half a day against the UTC day,
            // so an event found close by can easily belong to a neighbouring UTC day.
            for (const double lon : {-170.0, -60.0, 0.0, 100.0, 179.0}) {
                const std::uint32_t start = day * kOneDay;
                std::uint32_t rise = 0;
                std::uint32_t set = 0;
                utl_moon_rise_set(Place(lat, lon), start, rise, set);
                for (const std::uint32_t t : {rise, set}) {
                    if (t == kUtlNoMoonEvent) continue;
                    // The day is half open: an event at its first second belongs to it, one at the
                    // start of the next day does not.
                    ASSERT_GE(t, start) << day << " " << lat << " " << lon;
                    ASSERT_LT(t, start + kOneDay) << day << " " << lat << " " << lon;
                    ASSERT_EQ(t % 60, 0u);
                }
            }
        }
    }
    // At the very start of the time base the neighbouring days lie before it.
    std::uint32_t rise = 0;
    std::uint32_t set = 0;
    utl_moon_rise_set(Place(10.0, 0.0), 0, rise, set);
    // A time before zero would wrap to a huge unsigned value, which passes neither half of this
    // condition.
    EXPECT_TRUE(rise == kUtlNoMoonEvent || rise < kOneDay);
    EXPECT_TRUE(set == kUtlNoMoonEvent || set < kOneDay);
}

// Expected cosines: python3-ephem 4.1.4, apparent ecliptic longitudes of moon and sun.
TEST(MoonPhase, Elongation)
{
    struct Row_t {
        const char* label;
        std::uint32_t time;
        double cosine;
        int direction;
    };
    // The cosine of the angle between moon and sun is near 1 at new moon, near 0 at a quarter and
    // near -1 at full moon. It is the same for a waxing and a waning moon, so the direction has to
    // tell them apart: -1 while waxing, 1 while waning.
    const Row_t rows[] = {
        {"just after new moon, 2000-01-07", 316137600u, 0.99896, -1},
        {"first quarter, 2000-01-14", 316742400u, 0.12302, -1},
        {"just after full moon, 2000-01-22", 317433600u, -0.98124, 1},
        {"waning, 2024-07-01", 1088726400u, 0.45895, 1},
        {"waxing, 1992-04-12", 71971200u, -0.35560, -1},
    };
    for (const Row_t& row : rows) {
        utl_moon_elongation_type elongation{};
        const std::int32_t q31 = utl_moon_elongation(row.time, elongation);
        EXPECT_NEAR(elongation.cosine, row.cosine, 0.002) << row.label;
        // The return value is the same cosine as a fixed-point number, scaled by 2^31: 0.5 would
        // be 1073741824.
        EXPECT_FLOAT_EQ(elongation.cosine, static_cast<float>(q31 / 2147483648.0)) << row.label;
        EXPECT_EQ(elongation.direction, row.direction) << row.label;
    }
}

// Expected: the worked examples (k = 0 and 0.5), and python3-ephem 4.1.4 new and full moons
// (universal time), within a minute.
TEST(MoonPhase, InstantsOfNewAndFullMoon)
{
    struct Row_t {
        const char* label;
        // Counts lunations from the new moon of 2000-01-06: whole numbers are new moons, halves
        // are full moons, negative values lie before it. The year is passed separately and selects
        // the time correction.
        double k;
        std::uint16_t year;
        double jd;
    };
    // Julian days begin at noon, so 2451550.2595 is about 6.23 hours after noon, 18:14.
    const Row_t rows[] = {
        {"new moon 2000-01-06 18:14", 0.0, 2000, 2451550.2595},
        {"full moon 2000-01-21 04:40", 0.5, 2000, 2451564.6947},
        {"new moon 2000-02-05", 1.0, 2000, 2451580.04395},
        {"full moon 1999-12-22", -0.5, 1999, 2451535.23008},
        {"new moon 1999-12-07", -1.0, 1999, 2451520.43864},
        {"new moon 1995-03-31", -59.0, 1995, 2449807.58931},
        {"full moon 1995-03-17", -59.5, 1995, 2449793.55945},
        {"new moon 2013-07-08", 167.0, 2013, 2456481.80158},
        {"new moon 2024-02-09", 298.0, 2024, 2460350.45773},
        {"full moon 2024-02-24", 298.5, 2024, 2460365.02109},
        {"new moon 2035-11-29", 444.0, 2035, 2464661.31764},
    };
    for (const Row_t& row : rows) EXPECT_NEAR(utl_moon_phase_jd(row.k, row.year), row.jd, 1.0 / 1440) << row.label;
    // Past 2100 the time correction goes on without the fit's correction term.
    EXPECT_NEAR(utl_moon_phase_jd(1237.0, 2100) - utl_moon_phase_jd(1237.0, 2101), 0.0, 1e-4);
}

TEST(MoonPhase, DeltaT)
{
    double seconds = 0.0;
    EXPECT_TRUE(utl_delta_t(2000, seconds));
    EXPECT_NEAR(seconds, 65.0, 1e-9);
    EXPECT_TRUE(utl_delta_t(2100, seconds));
    EXPECT_NEAR(seconds, 229.3, 1e-9);
    // A value the routine would not produce by itself shows that a refused year leaves the output
    // untouched. Callers have to look at the return value before they use the seconds.
    seconds = -1.0;
    EXPECT_FALSE(utl_delta_t(2101, seconds));
    EXPECT_EQ(seconds, -1.0);
}

// 2000-01-01 00:00 UTC. Around it (ephem): new moons 1999-12-07 22:32 and 2000-01-06 18:14,
// full moons 1999-12-22 17:31 and 2000-01-21 04:40. Results are whole days to those days' starts.
TEST(MoonPhase, SearchFromATime)
{
    // 3653 days lie between the start of the time base and 2000-01-01.
    const std::uint32_t newYear = 3653 * kOneDay;
    struct Row_t {
        const char* label;
        std::uint32_t time;
        int mode;
        std::int32_t minutes;
        double days;
    };
    // The result counts to the start of the day of the phase, not to its instant: the new moon of
    // January 6 at 18:14 is 5.0 days away, not 5.76. Searches backwards give positive distances
    // too. The offset in minutes is taken off the UTC time: 300 moves the full moon of January 21
    // from 04:40 to 23:40 on January 20, so 19 days, while -300 gives 09:40 on the same day.
    const Row_t rows[] = {
        {"next new moon", newYear, UTL_NEXT_NEW_MOON, 0, 5.0},
        {"next full moon", newYear, UTL_NEXT_FULL_MOON, 0, 20.0},
        {"previous new moon", newYear, UTL_PREVIOUS_NEW_MOON, 0, 25.0},
        {"previous full moon", newYear, UTL_PREVIOUS_FULL_MOON, 0, 10.0},
        {"new moon later on the day asked for", newYear + 5 * kOneDay, UTL_NEXT_NEW_MOON, 0, 0.0},
        {"the day after it, the next one", newYear + 6 * kOneDay, UTL_NEXT_NEW_MOON, 0, 29.0},
        {"an offset moves the full moon to the evening before", newYear, UTL_NEXT_FULL_MOON, 300, 19.0},
        {"and the other way it stays", newYear, UTL_NEXT_FULL_MOON, -300, 20.0},
        {"from mid-day", newYear + 12 * 3600, UTL_NEXT_NEW_MOON, 0, 4.5},
    };
    for (const Row_t& row : rows)
        EXPECT_NEAR(utl_moon_phase_search(row.time, row.mode, row.minutes), row.days, 1e-6) << row.label;
    // Modes just outside the valid range on either side are refused with an assertion instead of
    // falling back to some search.
    EXPECT_THROW(utl_moon_phase_search(newYear, 4, 0), glo::Assert_t);
    EXPECT_THROW(utl_moon_phase_search(newYear, -1, 0), glo::Assert_t);
}

} // namespace
