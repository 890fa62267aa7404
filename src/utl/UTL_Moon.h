#ifndef UTL_MOON_H
#define UTL_MOON_H
// UTL_Moon.h - the moon's place by a low-precision lunar theory, its azimuth and elevation,
// moonrise and moonset, its elongation from the sun, and the instants of new and full moon.
//
// Time stamps and positions as in UTL_Sun.h; d is days since J2000.0 with the day fraction.

#include "utl/UTL_Sun.h"

#include <cstdint>

// No moonrise or moonset (a time stamp of -1).
constexpr std::uint32_t kUtlNoMoonEvent = 0xFFFFFFFF;

struct utl_moon_elongation_type {
    float cosine;             // cosine of the moon's elongation in longitude from the sun
    std::int32_t direction;   // -1 waxing (elongation in [0, pi]), 1 waning (in (pi, 2pi))
};

// Arguments of the phase series, degrees (E is a plain factor).
struct utl_moon_phase_arguments_type {
    double sunAnomaly;         // M
    double moonAnomaly;        // M'
    double twiceLatitudeArg;   // 2F
    double node;               // Omega
    double eccentricity;       // E
};

// Which phase utl_moon_phase_search looks for.
enum : int { UTL_NEXT_NEW_MOON = 0, UTL_NEXT_FULL_MOON = 1, UTL_PREVIOUS_NEW_MOON = 2, UTL_PREVIOUS_FULL_MOON = 3 };

// Ecliptic longitude in [0, 2pi] and latitude of the moon, radians.
void utl_moon_ecliptic(double d, double& longitude, double& latitude);

// Right ascension in [0, 2pi) and declination, radians.
void utl_ecliptic_to_equatorial(double d, double longitude, double latitude, double& declination,
                                double& rightAscension);

// Local sidereal angle at 0 h UTC of the day of time, radians in [0, 2pi].
double utl_sidereal_angle_0h(std::uint32_t time, const utl_radian_position_type& position);

// The moon's azimuth (from north, clockwise) and elevation in radians, without parallax or
// refraction.
void utl_moon_az_el(const utl_semi_position_type& position, std::uint32_t time, float& azimuth, float& elevation);

// The moonrise (set 0) or moonset (set 1) nearest the estimate time, in whole minutes, or
// kUtlNoMoonEvent when the moon does not cross the horizon or the iteration does not settle.
std::uint32_t utl_moon_rise_set_near(std::uint32_t time, const utl_radian_position_type& position, int set);

// Moonrise and moonset within [dayStart, dayStart + 86400), or kUtlNoMoonEvent.
void utl_moon_rise_set(const utl_semi_position_type& position, std::uint32_t dayStart, std::uint32_t& rise,
                       std::uint32_t& set);

// Fills the record and returns the cosine of the elongation as a Q31 fraction.
std::int32_t utl_moon_elongation(std::uint32_t time, utl_moon_elongation_type& elongation);

void utl_moon_phase_arguments(double k, double t, utl_moon_phase_arguments_type& arguments);
// Sums in days; k is a whole number for a new moon, a whole number and a half for a full moon.
double utl_moon_phase_periodic_terms(const utl_moon_phase_arguments_type& arguments, bool newMoon);
double utl_moon_phase_planetary_terms(double k, double t);

// Terrestrial minus universal time in seconds for the year; false, with seconds untouched, for
// years after 2100.
bool utl_delta_t(std::uint16_t year, double& seconds);

// Julian day (UTC) of the phase k in the given year.
double utl_moon_phase_jd(double k, std::uint16_t year);

// Days between time and the start of the day of the chosen phase (mode UTL_NEXT_NEW_MOON to
// UTL_PREVIOUS_FULL_MOON); the phase instant is moved back by minutesOffset minutes before its
// day is taken. Any other mode is an assertion failure.
double utl_moon_phase_search(std::uint32_t time, int mode, std::int32_t minutesOffset);

#endif
