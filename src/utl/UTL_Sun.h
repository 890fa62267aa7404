#ifndef UTL_SUN_H
#define UTL_SUN_H
// UTL_Sun.h - the receiver's calendar (time stamps, dates, time of day), angle and position
// conversions between semicircles and radians, and the sun's place, rise and set.
//
// A time stamp is unsigned seconds since 1989-12-31 00:00 UTC (86400 is 1990-01-01 00:00).
// J2000.0 (2000-01-01 12:00) is day 3653.5 of this base. The astronomy is low precision.

#include <cstdint>

struct utl_date_type {
    std::uint8_t month;  // 1 to 12
    std::uint8_t day;    // 1 to 31
    std::uint16_t year;
};

// A duration or clock time. A negative duration keeps minutes and seconds positive and counts
// whole hours down: -30 s is -1 h 59 min 30 s, so (hours * 60 + minutes) * 60 + seconds holds.
struct utl_time_of_day_type {
    std::int16_t hours;
    std::uint8_t minutes;
    std::uint8_t seconds;
};

struct utl_semi_position_type {
    std::int32_t lat;  // semicircles, 2^31 = 180 degrees, north and east positive
    std::int32_t lon;
};

struct utl_radian_position_type {
    double lat;
    double lon;
};

// No sunrise or sunset that day (polar day or night).
constexpr std::int32_t kUtlNoSunEvent = 0x7FFFFFFF;

// The sun is up, down, or it cannot be told (no time, or polar day or night).
enum : int { UTL_SUN_UP = 0, UTL_SUN_DOWN = 1, UTL_SUN_UNKNOWN = 2 };

// The conversions take (destination, source, destination kind, source kind). The direction is
// given by the types; the one selector each names must agree with it (an assertion otherwise).

// Source kind 1: a time stamp to a date. Every time stamp has a date.
bool utl_convert_date_seconds(utl_date_type& date, std::uint32_t seconds, int dstKind, int srcKind);
// Any other source kind: a date to a time stamp. Every year divisible by 4 counts as a leap year
// here, 2100 too. False, with 0 stored, for a month outside 1 to 12 and for a date before
// 1989-12-31 or after the last day of the time base (2126-02-05).
bool utl_convert_date_seconds(std::uint32_t& seconds, const utl_date_type& date, int dstKind, int srcKind);

// Source kind 1: seconds to a time of day; with destination kind 1 the seconds are a time stamp
// whose second of the day is taken. Counts beyond 32767 h 59 min 59 s or below -32768 h are
// clamped to those, and the result is then false.
bool utl_convert_time_of_day(utl_time_of_day_type& time, std::int64_t seconds, int dstKind, int srcKind);
// Any other source kind: a time of day to seconds, hours signed.
bool utl_convert_time_of_day(std::int32_t& seconds, const utl_time_of_day_type& time, int dstKind, int srcKind);

// Gregorian rule (2100 is a common year). A month outside 1 to 12 throws glo::OutOfRange_t.
int utl_day_of_year(const utl_date_type& date);
int utl_days_in_month(const utl_date_type& date);

// Source kind 1: semicircles to radians; otherwise radians to semicircles (angles wrap).
bool utl_convert_position(utl_radian_position_type& dst, const utl_semi_position_type& src, int dstKind, int srcKind);
bool utl_convert_position(utl_semi_position_type& dst, const utl_radian_position_type& src, int dstKind, int srcKind);

// Destination kind 4: radians to a semicircle angle (angles wrap; NaN and infinities give 0);
// otherwise a semicircle angle to radians in (-pi, pi].
bool utl_convert_angle(std::int32_t& dst, double src, int dstKind, int srcKind);
bool utl_convert_angle(double& dst, std::int32_t src, int dstKind, int srcKind);
// Source kind 1: radians to a semicircle angle; otherwise a semicircle angle to radians.
// Single precision.
bool utl_convert_angle_float(std::int32_t& dst, float src, int dstKind, int srcKind);
bool utl_convert_angle_float(float& dst, std::int32_t src, int dstKind, int srcKind);

// Reduces x to [0, 2pi]; false, with x set to 0, when x is beyond 2^31 turns or not a number.
bool utl_reduce_angle_2pi(double& x);

// The sun's azimuth (from north, clockwise) and elevation in radians, its geocentric place at
// the instant without refraction (within about 0.02 degrees).
void utl_sun_az_el(const utl_semi_position_type& position, std::uint32_t time, float& azimuth, float& elevation);

// Sunrise and sunset of the UTC day of time, as seconds of that day (0 to 86399), or
// kUtlNoSunEvent in both: the instants the sun's upper limb meets the horizon through the
// standard refraction (its centre 50' below), with the sun's place taken at each instant. No
// event that day (polar day or night) gives kUtlNoSunEvent. A null position is an assertion
// failure.
void utl_sun_rise_set(const utl_semi_position_type* position, std::uint32_t time, std::int32_t& rise,
                      std::int32_t& set);

// UTL_SUN_UP, UTL_SUN_DOWN or UTL_SUN_UNKNOWN (time 0, or no sunrise or sunset that day).
int utl_sun_day_night(const utl_semi_position_type& position, std::uint32_t time);

#endif
