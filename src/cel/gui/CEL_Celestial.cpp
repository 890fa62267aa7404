// CEL_Celestial.cpp - sun and moon for the displays.

#include "cel/gui/CEL_Celestial.h"

#include "utl/UTL_Moon.h"
#include "utl/UTL_Sun.h"

#include <algorithm>
#include <cmath>

namespace cel {

namespace {

constexpr std::int64_t kCelestialEpoch = 631065600;  // 1989-12-31 00:00 UTC since 1970

utl_semi_position_type CelestialSemi(const geo::Position_t& p) { return {p.GetLatitude(), p.GetLongitude()}; }

double MoonElevation(const utl_semi_position_type& at, std::int64_t stamp)
{
    float azimuth = 0, elevation = 0;
    utl_moon_az_el(at, static_cast<std::uint32_t>(stamp), azimuth, elevation);
    return elevation;
}

// utl's moonrise and moonset settle to two minutes and are rounded to the minute, which at a
// shallow crossing is several minutes off the moon's centre on the horizon. The crossing in the
// same direction nearest the estimate, within half an hour of it, is placed to the second by
// false position; without one the estimate stands. A crossing that leaves the day is none.
std::uint32_t RefineMoonCrossing(const utl_semi_position_type& at, std::uint32_t estimate, bool rising, std::uint32_t dayStart)
{
    if (estimate == kUtlNoMoonEvent) return estimate;
    constexpr std::int64_t kStep = 300, kReach = 1800;
    const double sign = rising ? 1.0 : -1.0;
    const auto f = [&](std::int64_t t) { return sign * MoonElevation(at, t); };
    const std::int64_t e = estimate;
    std::int64_t lo = 0, hi = 0;
    bool found = false;
    for (std::int64_t k = 0; k * kStep < kReach && !found; ++k) {
        for (const std::int64_t a : {e + k * kStep, e - (k + 1) * kStep}) {
            if (a < 0 || found) continue;
            if (f(a) <= 0 && f(a + kStep) > 0) {
                lo = a;
                hi = a + kStep;
                found = true;
            }
        }
    }
    if (!found) return estimate;
    double flo = f(lo), fhi = f(hi);
    while (hi - lo > 1) {
        auto mid = lo + static_cast<std::int64_t>(std::llround((hi - lo) * flo / (flo - fhi)));
        mid = std::min(std::max(mid, lo + 1), hi - 1);
        const double fm = f(mid);
        if (fm <= 0) {
            lo = mid;
            flo = fm;
        } else {
            hi = mid;
            fhi = fm;
        }
    }
    if (hi < dayStart || hi >= static_cast<std::int64_t>(dayStart) + 86400) return kUtlNoMoonEvent;
    return static_cast<std::uint32_t>(hi);
}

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
        // A setting before the rising is the next day's own; when the sun sets no more the next
        // day (the midnight sun begins), there is none.
        if (set < rise) {
            std::int32_t nextRise = 0, nextSet = 0;
            utl_sun_rise_set(&at, a + 86400, nextRise, nextSet);
            set = nextSet == kUtlNoSunEvent ? -1 : (nextSet < nextRise ? nextSet : set) + 86400;
        }
        if (set >= 0) events.sunset = CelestialTime(a + static_cast<std::uint32_t>(set));
    }
    std::uint32_t moonRise = kUtlNoMoonEvent, moonSet = kUtlNoMoonEvent;
    utl_moon_rise_set(at, s, moonRise, moonSet);
    moonRise = RefineMoonCrossing(at, moonRise, true, s);
    moonSet = RefineMoonCrossing(at, moonSet, false, s);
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
