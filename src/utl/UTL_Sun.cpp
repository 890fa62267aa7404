#include "utl/UTL_Sun.h"

#include "glo/GLO_Exception.h"
#include "utl/UTL_Trig.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr double kSemicircleToRadian = 1.4629180792671582e-9;
constexpr double kRadianToSemicircle = 683565275.5764323;
constexpr float kSemicircleToRadianFloat = 1.4629181e-9f;
constexpr float kRadianToSemicircleFloat = 683565248.0f;
constexpr double kSolarSecondsPerRadian = 13750.987083139773;
// The sun's centre when its upper limb rises or sets: 34' of refraction and 16' of radius below.
constexpr double kSunEventAltitude = -50.0 / 60.0 * 0.017453292519943295;

constexpr std::int64_t kMaxTimeOfDay = 32767LL * 3600 + 59 * 60 + 59;
constexpr std::int64_t kMinTimeOfDay = -32768LL * 3600;

// Indexed [leap][month]; index 0 holds nothing of use.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int kDaysInMonth[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

bool IsGregorianLeap(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool ValidMonth(const utl_date_type& date)
{
    return date.month >= 1 && date.month <= 12;
}

void CheckMonth(const utl_date_type& date)
{
    if (!ValidMonth(date)) throw glo::OutOfRange_t(__FILE__, __LINE__, "month outside 1 to 12");
}

// Truncates toward zero and keeps the low 32 bits, so angles wrap. fmod by 2^32 first is exact
// and leaves the low bits alone, so any finite product converts.
std::int32_t ToSemicircles(double product)
{
    if (!std::isfinite(product)) return 0;
    const auto whole = static_cast<std::int64_t>(std::fmod(product, 4294967296.0));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

// The sun's place for n days since J2000.0 (with the day fraction), by the low-precision
// series of the astronomical almanac: about 0.01 degrees from 1950 to 2050.
struct SunPlace_t {
    double meanLongitude;
    double eclipticLongitude;
    double sinObliquity;
    double rightAscension;
    double declination;
};

SunPlace_t ComputeSunPlace(double n)
{
    double g = n * 0.017201971 - 0.04314454;
    utl_wrap_angle_pi(g);
    double l = n * 0.017202793 - 1.3882349;
    utl_wrap_angle_pi(l);
    const double lambda = l + (0.0006981317 * std::cos(g) + 0.033423055) * std::sin(g);
    const double h = n * -6.981317e-9;
    SunPlace_t place;
    place.meanLongitude = l;
    place.eclipticLongitude = lambda;
    place.sinObliquity = 0.3977725 + 0.9174841 * h;
    const double y = (0.9174841 - 0.3977725 * h) * std::sin(lambda);
    place.rightAscension = utl_atan2(y, std::cos(lambda));
    place.declination = std::asin(place.sinObliquity * std::sin(lambda));
    return place;
}

double SunDaysSinceJ2000(double stamp)
{
    return stamp / kSecondsPerDay - 3653.5;
}

double ClampUnit(double x)
{
    return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
}

std::int32_t SecondOfDay(double seconds)
{
    auto s = static_cast<std::int64_t>(seconds);
    s %= kSecondsPerDay;
    if (s < 0) s += kSecondsPerDay;
    return static_cast<std::int32_t>(s);
}

// Local sidereal time in seconds at an instant, east longitude in radians.
double LocalSiderealSeconds(double stamp, double lambda)
{
    const double days = std::floor(stamp / kSecondsPerDay);
    const double d = days - 3653.5;
    const double s = stamp - days * kSecondsPerDay;
    return d * 2.7378508e-5 * 8640185.0 + lambda * 0.1591549430918955 * 86400.0 + 24110.5 + s * 1.0027379;
}

// The sun's hour angle at an instant, radians in (-pi, pi].
double SunHourAngle(double stamp, double lambda, const SunPlace_t& sun)
{
    double h = (LocalSiderealSeconds(stamp, lambda) - sun.rightAscension * kSolarSecondsPerRadian) / kSolarSecondsPerRadian;
    return utl_wrap_angle_pi(h);
}

// The cosine of the hour angle at which the sun's upper limb stands on the horizon, seen through
// the standard refraction; beyond +-1 it does not reach the horizon that day.
double CosEventHourAngle(double phi, double declination)
{
    return (std::sin(kSunEventAltitude) - std::sin(phi) * std::sin(declination)) / (std::cos(phi) * std::cos(declination));
}

// Moves t (a time stamp) to the sun's rising (sign -1) or setting (1) nearest it, taking the
// sun's place at each new estimate. False when the sun does not reach the horizon there.
bool RefineSunEvent(double& t, double phi, double lambda, int sign)
{
    for (int pass = 0; pass < 8; ++pass) {
        const SunPlace_t sun = ComputeSunPlace(SunDaysSinceJ2000(t));
        const double c = CosEventHourAngle(phi, sun.declination);
        if (!(c >= -1.0 && c <= 1.0)) return false;
        double delta = sign * std::acos(c) - SunHourAngle(t, lambda, sun);
        const double step = utl_wrap_angle_pi(delta) * kSolarSecondsPerRadian;
        t += step;
        if (std::abs(step) < 0.5) break;
    }
    return true;
}

// The event of the UTC day from dayStart nearest the estimate (seconds from dayStart, any
// value), as seconds of that day. An event that the refinement carries into a neighbouring day
// is looked for once more a day the other way; failing that, its second of the day is taken.
bool SunEventOfDay(std::uint32_t dayStart, double estimate, double phi, double lambda, int sign, std::int32_t& second)
{
    double t = dayStart + static_cast<double>(SecondOfDay(estimate));
    if (!RefineSunEvent(t, phi, lambda, sign)) return false;
    double shift = 0.0;
    if (t < dayStart) shift = kSecondsPerDay;
    if (t >= dayStart + static_cast<double>(kSecondsPerDay)) shift = -static_cast<double>(kSecondsPerDay);
    if (shift != 0.0) {
        double other = t + shift;
        if (RefineSunEvent(other, phi, lambda, sign) && other >= dayStart && other < dayStart + static_cast<double>(kSecondsPerDay))
            t = other;
    }
    second = SecondOfDay(std::round(t - dayStart));
    return true;
}

} // namespace

bool utl_convert_date_seconds(utl_date_type& date, std::uint32_t seconds, int, int srcKind)
{
    glo::Assert(srcKind == 1, __FILE__, __LINE__);
    const std::uint32_t days = seconds / kSecondsPerDay;
    unsigned year = 1990 + 4 * (days / 1461);
    unsigned b = days % 1461;
    while (b > 365) {
        b -= (year % 4 == 0) ? 366 : 365;
        ++year;
    }
    if (b == 0) {
        date = {12, 31, static_cast<std::uint16_t>(year - 1)};
        return true;
    }
    const bool leap = b >= 60 && year % 4 == 0;
    if (leap) --b;
    unsigned month = 12;
    if (b <= 334) {
        month = 1;
        while (month < 11 && static_cast<unsigned>(kDaysBeforeMonth[0][month + 1]) < b) ++month;
    }
    unsigned day = b - kDaysBeforeMonth[0][month];
    if (leap && month == 2 && day == 28) day = 29;
    date = {static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), static_cast<std::uint16_t>(year)};
    return true;
}

bool utl_convert_date_seconds(std::uint32_t& seconds, const utl_date_type& date, int, int srcKind)
{
    glo::Assert(srcKind != 1, __FILE__, __LINE__);
    seconds = 0;
    if (date.year == 1989 && date.month == 12 && date.day == 31) return true;
    if (!ValidMonth(date) || date.year < 1990) return false;
    const std::int64_t n = (date.year - 1990) / 4;
    std::int64_t days = 1461 * n;
    for (unsigned y = 1990 + 4 * static_cast<unsigned>(n); y < date.year; ++y) days += (y % 4 == 0) ? 366 : 365;
    const bool leap = date.year % 4 == 0;
    days += kDaysBeforeMonth[0][date.month] + ((date.month > 2 && leap) ? 1 : 0) + date.day;
    const std::int64_t stamp = days * kSecondsPerDay;
    if (stamp > std::numeric_limits<std::uint32_t>::max()) return false;
    seconds = static_cast<std::uint32_t>(stamp);
    return true;
}

bool utl_convert_time_of_day(utl_time_of_day_type& time, std::int64_t seconds, int dstKind, int srcKind)
{
    glo::Assert(srcKind == 1, __FILE__, __LINE__);
    std::int64_t s = seconds;
    if (dstKind == 1) s = static_cast<std::uint32_t>(seconds) % kSecondsPerDay;
    bool exact = true;
    if (s > kMaxTimeOfDay) {
        s = kMaxTimeOfDay;
        exact = false;
    } else if (s < kMinTimeOfDay) {
        s = kMinTimeOfDay;
        exact = false;
    }
    std::int64_t hours = s / 3600;
    std::int64_t rest = s % 3600;
    if (rest < 0) {
        --hours;
        rest += 3600;
    }
    time.hours = static_cast<std::int16_t>(hours);
    time.minutes = static_cast<std::uint8_t>(rest / 60);
    time.seconds = static_cast<std::uint8_t>(rest % 60);
    return exact;
}

bool utl_convert_time_of_day(std::int32_t& seconds, const utl_time_of_day_type& time, int, int srcKind)
{
    glo::Assert(srcKind != 1, __FILE__, __LINE__);
    seconds = (static_cast<std::int32_t>(time.hours) * 60 + time.minutes) * 60 + time.seconds;
    return true;
}

int utl_day_of_year(const utl_date_type& date)
{
    CheckMonth(date);
    return kDaysBeforeMonth[IsGregorianLeap(date.year)][date.month] + date.day;
}

int utl_days_in_month(const utl_date_type& date)
{
    CheckMonth(date);
    return kDaysInMonth[IsGregorianLeap(date.year)][date.month];
}

bool utl_convert_position(utl_radian_position_type& dst, const utl_semi_position_type& src, int, int srcKind)
{
    glo::Assert(srcKind == 1, __FILE__, __LINE__);
    dst.lat = src.lat * kSemicircleToRadian;
    dst.lon = src.lon * kSemicircleToRadian;
    return true;
}

bool utl_convert_position(utl_semi_position_type& dst, const utl_radian_position_type& src, int, int srcKind)
{
    glo::Assert(srcKind != 1, __FILE__, __LINE__);
    dst.lat = ToSemicircles(src.lat * kRadianToSemicircle);
    dst.lon = ToSemicircles(src.lon * kRadianToSemicircle);
    return true;
}

bool utl_convert_angle(std::int32_t& dst, double src, int dstKind, int)
{
    glo::Assert(dstKind == 4, __FILE__, __LINE__);
    dst = ToSemicircles(src * kRadianToSemicircle);
    return true;
}

bool utl_convert_angle(double& dst, std::int32_t src, int dstKind, int)
{
    glo::Assert(dstKind != 4, __FILE__, __LINE__);
    dst = src * kSemicircleToRadian;
    if (dst <= -kUtlPi) dst += kUtlTwoPi;
    return true;
}

bool utl_convert_angle_float(std::int32_t& dst, float src, int, int srcKind)
{
    glo::Assert(srcKind == 1, __FILE__, __LINE__);
    const float product = src * kRadianToSemicircleFloat;
    dst = ToSemicircles(product);
    return true;
}

bool utl_convert_angle_float(float& dst, std::int32_t src, int, int srcKind)
{
    glo::Assert(srcKind != 1, __FILE__, __LINE__);
    dst = static_cast<float>(src) * kSemicircleToRadianFloat;
    if (dst <= -kUtlPiFloat) dst += kUtlTwoPiFloat;
    return true;
}

bool utl_reduce_angle_2pi(double& x)
{
    double q = x * 0.1591549430918955;
    if (x < 0.0) q -= 1.0;
    if (!(q >= -2147483648.0 && q <= 2147483647.0)) {
        x = 0.0;
        return false;
    }
    x -= std::trunc(q) * kUtlTwoPi;
    return true;
}

void utl_sun_az_el(const utl_semi_position_type& position, std::uint32_t time, float& azimuth, float& elevation)
{
    azimuth = 1e25f;
    elevation = 1e25f;
    utl_radian_position_type radians;
    utl_convert_position(radians, position, 0, 1);
    const double phi = radians.lat;
    const SunPlace_t sun = ComputeSunPlace(SunDaysSinceJ2000(time));
    const double hourAngle = SunHourAngle(time, radians.lon, sun);

    const double sinH = std::sin(hourAngle);
    const double cosH = std::cos(hourAngle);
    const double x = std::sin(phi) * cosH - std::tan(sun.declination) * std::cos(phi);
    azimuth = static_cast<float>(utl_atan2(sinH, x) + kUtlPi);
    // Rounding may carry the sine a hair past 1 with the sun at the zenith.
    const double sinAltitude =
        ClampUnit(std::cos(sun.declination) * std::cos(phi) * cosH + std::sin(sun.declination) * std::sin(phi));
    double altitude = std::asin(sinAltitude);
    elevation = static_cast<float>(utl_wrap_angle_half_pi(altitude));
}

void utl_sun_rise_set(const utl_semi_position_type* position, std::uint32_t time, std::int32_t& rise,
                      std::int32_t& set)
{
    glo::Assert(position != nullptr, __FILE__, __LINE__);
    rise = kUtlNoSunEvent;
    set = kUtlNoSunEvent;
    utl_radian_position_type radians;
    utl_convert_position(radians, *position, 0, 1);
    const double phi = radians.lat;
    const double lambda = radians.lon;
    const std::uint32_t dayStart = time - time % kSecondsPerDay;

    // First estimates from the sun's place at the local noon of the day.
    const double noon = dayStart + 43200.0 - lambda * kSolarSecondsPerRadian;
    const SunPlace_t sun = ComputeSunPlace(SunDaysSinceJ2000(noon));
    const double c = CosEventHourAngle(phi, sun.declination);
    if (!(c >= -1.0 && c <= 1.0)) return;  // polar day or night
    // The transit offset is the longitude and the equation of time; where the right ascension and
    // the mean longitude lie on either side of +-pi it is almost a day off, which the reduction
    // into the day takes away.
    const double transit = 43200.0 + (sun.rightAscension - sun.meanLongitude - lambda) * kSolarSecondsPerRadian;
    const double halfArc = std::acos(c) * kSolarSecondsPerRadian;
    std::int32_t r = 0;
    std::int32_t s = 0;
    if (!SunEventOfDay(dayStart, transit - halfArc, phi, lambda, -1, r) ||
        !SunEventOfDay(dayStart, transit + halfArc, phi, lambda, 1, s))
        return;
    rise = r;
    set = s;
}

int utl_sun_day_night(const utl_semi_position_type& position, std::uint32_t time)
{
    if (time == 0) return UTL_SUN_UNKNOWN;
    std::int32_t rise = 0;
    std::int32_t set = 0;
    utl_sun_rise_set(&position, time, rise, set);
    if (rise == kUtlNoSunEvent || set == kUtlNoSunEvent) return UTL_SUN_UNKNOWN;
    const auto s = static_cast<std::int32_t>(time % kSecondsPerDay);
    if (rise < set) return (rise < s && s < set) ? UTL_SUN_UP : UTL_SUN_DOWN;
    return (s <= set || s >= rise) ? UTL_SUN_UP : UTL_SUN_DOWN;
}
