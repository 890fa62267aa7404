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

// The sun's place for a day number n (days since J2000.0 plus the longitude in days).
struct SunPlace_t {
    float meanLongitude;
    float eclipticLongitude;
    float sinObliquity;
    float rightAscension;
};

SunPlace_t ComputeSunPlace(float n)
{
    float g = n * 0.017201971f - 0.04314454f;
    utl_wrap_angle_pi_float(g);
    float l = n * 0.017202793f - 1.3882349f;
    utl_wrap_angle_pi_float(l);
    const float lambda = l + (0.0006981317f * std::cos(g) + 0.033423055f) * std::sin(g);
    const float h = n * -6.981317e-9f;
    SunPlace_t place;
    place.meanLongitude = l;
    place.eclipticLongitude = lambda;
    place.sinObliquity = 0.3977725f + 0.9174841f * h;
    const float y = (0.9174841f - 0.3977725f * h) * std::sin(lambda);
    place.rightAscension = utl_atan2_float(y, std::cos(lambda));
    return place;
}

float ClampUnit(float x)
{
    return x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : x);
}

std::int32_t SecondOfDay(double seconds)
{
    auto s = static_cast<std::int64_t>(seconds);
    s %= kSecondsPerDay;
    if (s < 0) s += kSecondsPerDay;
    return static_cast<std::int32_t>(s);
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
    const auto phi = static_cast<float>(radians.lat);
    const auto lambda = static_cast<float>(radians.lon);

    const float d = static_cast<float>(time / kSecondsPerDay) - 3653.5f;
    const std::uint32_t s = time % kSecondsPerDay;
    const auto e = static_cast<float>(lambda * 0.1591549430918955);
    // Local sidereal time in seconds.
    const float lst = d * 2.7378508e-5f * 8640185.0f + e * 86400.0f + 24110.5f + static_cast<float>(s) * 1.0027379f;

    // The sun's place is taken for the local day number, not for the exact time.
    const SunPlace_t sun = ComputeSunPlace(d + e);
    const float declination = std::asin(sun.sinObliquity * std::sin(sun.eclipticLongitude));

    const double hourSeconds = static_cast<double>(lst) - sun.rightAscension * 13750.987083139773;
    const auto hourAngleSeconds = static_cast<std::int64_t>(hourSeconds) % kSecondsPerDay;
    const float hourAngle = static_cast<float>(hourAngleSeconds) * 1.1574074e-5f * kUtlTwoPiFloat;

    const float sinH = std::sin(hourAngle);
    const float cosH = std::cos(hourAngle);
    const double y = sinH;
    const double x = std::sin(phi) * cosH - std::tan(declination) * std::cos(phi);
    azimuth = static_cast<float>(utl_atan2(y, x) + kUtlPi);
    // Rounding may carry the sine a hair past 1 with the sun at the zenith.
    const float sinAltitude =
        ClampUnit(std::cos(declination) * std::cos(phi) * cosH + std::sin(declination) * std::sin(phi));
    double altitude = std::asin(sinAltitude);
    elevation = static_cast<float>(utl_wrap_angle_half_pi(altitude));
}

void utl_sun_rise_set(const utl_semi_position_type* position, std::uint32_t time, std::int32_t& rise,
                      std::int32_t& set)
{
    glo::Assert(position != nullptr, __FILE__, __LINE__);
    utl_radian_position_type radians;
    utl_convert_position(radians, *position, 0, 1);
    const auto phi = static_cast<float>(radians.lat);
    const auto lambda = static_cast<float>(radians.lon);

    const float n = static_cast<float>(time / kSecondsPerDay) + lambda * 0.15915494f - 3653.5f;
    const SunPlace_t sun = ComputeSunPlace(n);
    const float sinDec = sun.sinObliquity * std::sin(sun.eclipticLongitude);
    const float cosDec = std::sqrt(1.0f - sinDec * sinDec);
    const float a = cosDec * std::cos(phi) - sinDec * std::sin(phi);  // cos(phi + dec)
    const float b = cosDec * std::cos(phi) + sinDec * std::sin(phi);  // cos(phi - dec)
    if (a <= 3.9196398e-6f || b <= 3.9196398e-6f) {
        rise = kUtlNoSunEvent;
        set = kUtlNoSunEvent;
        return;
    }
    const float transit = (sun.rightAscension - sun.meanLongitude - lambda) * 13750.987f;
    // Half the day arc; the second term widens it by refraction and the sun's radius.
    const float halfArc = (1.0f - std::atan(std::sqrt(a / b)) * 0.63661975f) * 43200.0f + 204.0f / std::sqrt(a * b);
    // Where the right ascension and the mean longitude lie on either side of +-pi the transit
    // offset is almost a day off; the full reduction keeps the result inside the day.
    rise = SecondOfDay(std::trunc(43200.0f + transit - halfArc));
    set = SecondOfDay(std::trunc(43200.0f + transit + halfArc));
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
