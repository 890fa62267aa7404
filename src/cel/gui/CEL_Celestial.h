#ifndef CEL_CELESTIAL_H
#define CEL_CELESTIAL_H
// CEL_Celestial.h - what the sun and moon displays compute, without windows: the places of the
// sun and the moon in the sky, the risings and settings of one day, the moon's lit side and the
// day count to the nearest new or full moon. Angles in radians; the astronomy of utl.

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <cstdint>
#include <ctime>
#include <optional>

namespace cel {

// The computer's offset from UTC in force at an instant (daylight saving included).
glo::TimeSpan_t ComputerOffsetAt(glo::Time_t time);

// Seconds since 1989-12-31 00:00 UTC, the base of the astronomy (0 before it).
std::uint32_t CelestialStamp(glo::Time_t time);
glo::Time_t CelestialTime(std::uint32_t stamp);

struct SkyPlace_t {
    double azimuth = 0, elevation = 0;  // azimuth clockwise from north
};
SkyPlace_t SunPlace(const geo::Position_t& position, glo::Time_t time);
SkyPlace_t MoonPlace(const geo::Position_t& position, glo::Time_t time);

struct DayEvents_t {
    std::optional<glo::Time_t> sunrise, sunset, moonrise, moonset;
};
// The events of the day that starts at dayStart (00:00 of a calendar day in the display zone):
// the sun's of the UTC day of dayStart, a setting before the rising replaced by the next UTC
// day's (so that west of Greenwich the sunset of the same local day is shown; none when the sun
// sets no more), the moon's centre on the horizon within the 24 hours from dayStart, to the
// second. Polar day and night have neither sunrise nor sunset.
DayEvents_t ComputeDayEvents(const geo::Position_t& position, glo::Time_t dayStart);

// Cosine of the moon's elongation (1 new, -1 full) and whether it is waning.
struct MoonPhase_t {
    double cosine = 1;
    bool waning = false;
};
MoonPhase_t MoonPhaseAt(glo::Time_t time);

// The nearest phase event from a local calendar date: 0 next new moon, 1 last new moon, 2 next
// full moon, 3 last full moon, with its count of days (0: today). Of equal counts the first in
// that order wins. offsetMinutes is the local time's offset from UTC.
struct MoonPhaseCount_t {
    int event = 0;
    int days = 0;
};
MoonPhaseCount_t NearestMoonPhase(int year, int month, int day, std::int32_t offsetMinutes);

} // namespace cel

#endif
