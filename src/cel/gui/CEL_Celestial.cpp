// CEL_Celestial.cpp - sun and moon for the displays.

#include "cel/gui/CEL_Celestial.h"

#include "utl/UTL_Moon.h"
#include "utl/UTL_Sun.h"

#include <cmath>

namespace cel {

namespace {

constexpr std::int64_t kCelestialEpoch = 631065600;  // 1989-12-31 00:00 UTC since 1970

utl_semi_position_type CelestialSemi(const geo::Position_t& p) { return {p.GetLatitude(), p.GetLongitude()}; }

} // namespace

glo::TimeSpan_t ComputerOffsetAt(glo::Time_t time)
{
    const std::time_t t = time.GetSeconds();
    std::tm local{};
    localtime_r(&t, &local);
    return glo::LocalUtcOffsetAt(local);
}

std::uint32_t CelestialStamp(glo::Time_t time)
{
    const std::int64_t s = static_cast<std::int64_t>(time.GetSeconds()) - kCelestialEpoch;
    return s > 0 ? static_cast<std::uint32_t>(s) : 0;
}

glo::Time_t CelestialTime(std::uint32_t stamp) { return glo::Time_t::FromSeconds(stamp + kCelestialEpoch); }

SkyPlace_t SunPlace(const geo::Position_t& position, glo::Time_t time)
{
    float azimuth = 0, elevation = 0;
    utl_sun_az_el(CelestialSemi(position), CelestialStamp(time), azimuth, elevation);
    return {azimuth, elevation};
}

SkyPlace_t MoonPlace(const geo::Position_t& position, glo::Time_t time)
{
    float azimuth = 0, elevation = 0;
    utl_moon_az_el(CelestialSemi(position), CelestialStamp(time), azimuth, elevation);
    return {azimuth, elevation};
}

DayEvents_t ComputeDayEvents(const geo::Position_t& position, glo::Time_t dayStart)
{
    DayEvents_t events;
    const std::uint32_t s = CelestialStamp(dayStart);
    const std::uint32_t a = s - s % 86400;  // 00:00 UTC of the UTC day of the start
    const utl_semi_position_type at = CelestialSemi(position);
    std::int32_t rise = 0, set = 0;
    utl_sun_rise_set(&at, s, rise, set);
    if (rise != kUtlNoSunEvent) {
        events.sunrise = CelestialTime(a + static_cast<std::uint32_t>(rise));
        if (set < rise) set += 86400;
        events.sunset = CelestialTime(a + static_cast<std::uint32_t>(set));
    }
    std::uint32_t moonRise = kUtlNoMoonEvent, moonSet = kUtlNoMoonEvent;
    utl_moon_rise_set(at, s, moonRise, moonSet);
    if (moonRise != kUtlNoMoonEvent) events.moonrise = CelestialTime(moonRise);
    if (moonSet != kUtlNoMoonEvent) events.moonset = CelestialTime(moonSet);
    return events;
}

MoonPhase_t MoonPhaseAt(glo::Time_t time)
{
    utl_moon_elongation_type e{};
    utl_moon_elongation(CelestialStamp(time), e);
    return {e.cosine, e.direction > 0};
}

MoonPhaseCount_t NearestMoonPhase(int year, int month, int day, std::int32_t offsetMinutes)
{
    std::uint32_t b = 0;
    const utl_date_type date{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), static_cast<std::uint16_t>(year)};
    utl_convert_date_seconds(b, date, 1, 0);
    static const int kCodes[4] = {UTL_NEXT_NEW_MOON, UTL_PREVIOUS_NEW_MOON, UTL_NEXT_FULL_MOON, UTL_PREVIOUS_FULL_MOON};
    MoonPhaseCount_t best{0, 256};
    for (int event = 0; event < 4; ++event) {
        // Both ends are starts of days: the difference is a whole number of days.
        const int days = static_cast<int>(std::lround(utl_moon_phase_search(b, kCodes[event], offsetMinutes)));
        if (days < best.days) best = {event, days};
        if (days == 0) break;
    }
    return best;
}

} // namespace cel
