/*
 * Computes where the moon stands, when it rises and sets, and when it is new or full. Positions
 * start from a time in seconds, turned into days since J2000, and pass through the ecliptic series
 * and a rotation to declination and right ascension; the rise and set search repeats this on every
 * pass. Phases take another path: a lunation number gives a mean Julian day that correction series
 * refine, and the search compares two candidates. The series work in degrees, the equatorial and
 * horizon steps in radians. A crossing not found travels as kNoCrossing inside and leaves as
 * kUtlNoMoonEvent.
 */
#include "utl/UTL_Moon.h"

#include "glo/GLO_Exception.h"
#include "utl/UTL_Trig.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kMoonSecondsPerDay = 86400;
constexpr double kDegreeToRadian = 0.017453292519943278;
constexpr double kQ31 = 1.0 / 2147483648.0;
// Sidereal angle per second of time, and seconds of time per radian of sidereal angle.
constexpr double kSiderealRate = 7.292115855300798e-5;
// The reciprocal of kSiderealRate: a full turn of 2 pi comes to about 86164 seconds, some 236
// short of a day of 86400.
constexpr double kSecondsPerSiderealRadian = 13713.440934225395;
// Larger than the end of any day, so a retry in CrossingOfDay that yields it fails the range test
// there without a check of its own.
constexpr std::int64_t kNoCrossing = std::numeric_limits<std::int64_t>::max();

double SinDegrees(double degrees)
{
    return std::sin(degrees * kDegreeToRadian);
}

double CosDegrees(double degrees)
{
    return std::cos(degrees * kDegreeToRadian);
}

std::int32_t ToSemicircleAngle(double radians)
{
    // A 32-bit semicircle angle spans a single turn, 2^31 units being 180 degrees, so the angle is
    // wrapped first; 90 degrees becomes 0x40000000.
    utl_wrap_angle_pi(radians);
    std::int32_t angle = 0;
    utl_convert_angle(angle, radians, 4, 0);
    return angle;
}

// The phase series take their sines from the integer trigonometry, so the instants they give
// are the same on every machine.
double FixedSin(double degrees)
{
    return utl::SinSemicircle(ToSemicircleAngle(degrees * kDegreeToRadian)) * kQ31;
}

// Reduces to [0, 2pi); false when the angle is out of range.
bool ReduceHalfOpen(double& x)
{
    if (!utl_reduce_angle_2pi(x)) return false;
    // Makes a full turn and zero the same value, since NearCrossing compares these angles
    // directly.
    if (x >= kUtlTwoPi) x -= kUtlTwoPi;
    return true;
}

// J2000 is a noon, hence the half day: time 0 is midnight 3653.5 days before it, and 315662400
// gives 0.
double DaysSinceJ2000(std::int64_t time)
{
    return static_cast<double>(time) / kMoonSecondsPerDay - 3653.5;
}

// The C++ remainder takes the sign of a, but the day start must lie at or before a negative time
// as well: for -43200 and 86400 this gives 43200, so the day starts at -86400. Needs b above zero.
std::int64_t FloorMod(std::int64_t a, std::int64_t b)
{
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// The polynomial gives the angle at longitude zero in seconds of time, and 7.2722e-5 is 2 pi /
// 86400, which turns them into radians. Longitude is added, so east counts positive. dayStart has
// to be a midnight; callers add the seconds since then at kSiderealRate.
double SiderealAngleAtDayStart(std::int64_t dayStart, double longitude)
{
    double theta = ((DaysSinceJ2000(dayStart) / 36525.0) * 8640184.812866 + 24110.54841) * 7.272205216643033e-5 +
                   longitude;
    utl_reduce_angle_2pi(theta);
    return theta;
}

// Rounding can push a sine slightly past 1, for which asin would return NaN.
double MoonClampUnit(double x)
{
    return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
}

// A periodic term of the lunar theory: amplitude (degrees) times the sine of a combination of
// the mean elongation D, the anomalies M and M' and the argument of latitude F, times E where
// the sun's anomaly enters.
struct LunarTerm_t {
    double amplitude;
    signed char d, m, mMoon, f;
    bool timesE;
};

// The four small integers multiply D, M, M' and F in that order: the second row is 1.274018 sin(2D
// - M'). Rows run from the largest amplitude to the smallest.
constexpr LunarTerm_t kLongitudeTerms[] = {
    {6.28875, 0, 0, 1, 0, false},      {1.274018, 2, 0, -1, 0, false},   {0.658309, 2, 0, 0, 0, false},
    {0.213616, 0, 0, 2, 0, false},     {-0.185596, 0, 1, 0, 0, true},    {-0.114336, 0, 0, 0, 2, false},
    {0.058793, 2, 0, -2, 0, false},    {0.057212, 2, -1, -1, 0, true},   {0.05332, 2, 0, 1, 0, false},
    {0.045874, 2, -1, 0, 0, true},     {0.041024, 0, -1, 1, 0, true},    {-0.034718, 1, 0, 0, 0, false},
    {-0.030465, 0, 1, 1, 0, true},     {0.015326, 2, 0, 0, -2, false},   {-0.012528, 0, 0, 1, 2, false},
    {-0.01098, 0, 0, -1, 2, false},    {0.010674, 4, 0, -1, 0, false},   {0.010034, 0, 0, 3, 0, false},
    {0.008548, 4, 0, -2, 0, false},    {-0.00791, 2, 1, -1, 0, true},    {-0.006783, 2, 1, 0, 0, true},
    {0.005162, -1, 0, 1, 0, false},    {0.005, 1, 1, 0, 0, true},        {0.004049, 2, -1, 1, 0, true},
    {0.003996, 2, 0, 2, 0, false},     {0.003862, 4, 0, 0, 0, false},    {0.003665, 2, 0, -3, 0, false},
    {0.002695, 0, -1, 2, 0, true},     {0.002602, -2, 0, 1, -2, false},  {0.002396, 2, -1, -2, 0, true},
};

// Read like the longitude rows, but each one here has an odd multiple of F, where those have an
// even one.
constexpr LunarTerm_t kLatitudeTerms[] = {
    {5.128189, 0, 0, 0, 1, false},     {0.280606, 0, 0, 1, 1, false},    {0.277693, 0, 0, 1, -1, false},
    {0.173238, 2, 0, 0, -1, false},    {0.055413, 2, 0, -1, 1, false},   {0.046272, 2, 0, -1, -1, false},
    {0.032573, 2, 0, 0, 1, false},     {0.017198, 0, 0, 2, 1, false},    {0.009267, 2, 0, 1, -1, false},
    {0.008823, 0, 0, 2, -1, false},    {0.008247, 2, -1, 0, -1, true},   {0.004323, 2, 0, -2, -1, false},
    {0.0042, 2, 0, 1, 1, false},       {0.003372, -2, -1, 0, 1, true},   {0.002472, 2, -1, -1, 1, true},
    {0.002222, 2, -1, 0, 1, true},     {0.002072, 2, -1, -1, -1, true},  {0.001877, 0, -1, 1, 1, true},
    {0.001828, 4, 0, -1, -1, false},   {-0.001803, 0, 1, 0, 1, true},    {-0.00175, 0, 0, 0, 3, false},
    {0.00157, 0, -1, 1, -1, true},     {-0.001487, 1, 0, 0, 1, false},   {-0.001481, 0, 1, 1, 1, true},
    {0.001417, 0, -1, -1, 1, true},    {0.00135, 0, -1, 0, 1, true},     {0.00133, -1, 0, 0, 1, false},
    {0.001106, 0, 0, 3, 1, false},     {0.00102, 4, 0, 0, -1, false},    {0.000833, 4, 0, -1, 1, false},
};

// The angles are in degrees and e is a plain factor near 1. utl_moon_ecliptic fills the members by
// position, so their order matters.
struct MeanElements_t {
    double d, m, mMoon, f, e;
};

template <std::size_t N>
double SumLunarTerms(const LunarTerm_t (&terms)[N], const MeanElements_t& el)
{
    double sum = 0.0;
    for (const LunarTerm_t& t : terms) {
        const double term = t.amplitude * SinDegrees(t.d * el.d + t.m * el.m + t.mMoon * el.mMoon + t.f * el.f);
        // Only rows that involve the sun's anomaly M shrink with e.
        sum += t.timesE ? el.e * term : term;
    }
    return sum;
}

// One row of the new and full moon corrections: coefficient times E^power times the sine of
// the combination of M, M' and 2F.
struct PhaseTerm_t {
    // Both amplitudes are in days, as the sum is added to a Julian day.
    double newMoon;
    double fullMoon;
    int powerOfE;
    signed char m, mMoon, twoF;
};

// The fifth row reads 0.00739 E sin(M' - M) at new moon and 0.00734 E sin(M' - M) at full moon.
// The last column counts multiples of 2F, an argument that arrives already doubled.
constexpr PhaseTerm_t kPhaseTerms[] = {
    {-0.40720, -0.40614, 0, 0, 1, 0}, {0.17241, 0.17302, 1, 1, 0, 0},   {0.01608, 0.01614, 0, 0, 2, 0},
    {0.01039, 0.01043, 0, 0, 0, 1},   {0.00739, 0.00734, 1, -1, 1, 0},  {-0.00514, -0.00515, 1, 1, 1, 0},
    {0.00208, 0.00209, 2, 2, 0, 0},   {-0.00111, -0.00111, 0, 0, 1, -1}, {-0.00057, -0.00057, 0, 0, 1, 1},
    {0.00056, 0.00056, 1, 1, 2, 0},   {-0.00042, -0.00042, 0, 0, 3, 0}, {0.00042, 0.00042, 1, 1, 0, 1},
    {0.00038, 0.00038, 1, 1, 0, -1},  {-0.00024, -0.00024, 1, -1, 2, 0}, {-0.00007, -0.00007, 0, 2, 1, 0},
    {0.00004, 0.00004, 0, 0, 2, -1},  {0.00004, 0.00004, 0, 3, 0, 0},   {0.00003, 0.00003, 0, 1, 1, -1},
    {0.00003, 0.00003, 0, 0, 2, 1},   {-0.00003, -0.00003, 0, 1, 1, 1}, {0.00003, 0.00003, 0, -1, 1, 1},
    {-0.00002, -0.00002, 0, -1, 1, -1}, {-0.00002, -0.00002, 0, 1, 3, 0}, {0.00002, 0.00002, 0, 0, 4, 0},
};

struct PlanetaryTerm_t {
    double constant;
    double kRate;
    double t2Rate;
    double amplitude;
};

constexpr PlanetaryTerm_t kPlanetaryTerms[] = {
    {299.77, 0.107408, -0.009173, 0.000325}, {251.88, 0.016321, 0, 0.000165}, {251.83, 26.651886, 0, 0.000164},
    {349.42, 36.412478, 0, 0.000126},        {84.66, 18.206239, 0, 0.000110}, {141.74, 53.303771, 0, 0.000062},
    {207.14, 2.453732, 0, 0.000060},         {154.84, 7.306860, 0, 0.000056}, {34.52, 27.261239, 0, 0.000047},
    {207.19, 0.121824, 0, 0.000042},         {291.34, 1.884379, 0, 0.000040}, {161.72, 24.198154, 0, 0.000037},
    {239.56, 25.513099, 0, 0.000035},        {331.55, 3.592518, 0, 0.000023},
};

void MoonEquatorial(double d, double& declination, double& rightAscension)
{
    double longitude = 0.0;
    double latitude = 0.0;
    utl_moon_ecliptic(d, longitude, latitude);
    utl_ecliptic_to_equatorial(d, longitude, latitude, declination, rightAscension);
}

// One pass of the iteration gives the crossing of the day it starts in whose sidereal angle is
// nearest; the counter bounds the passes, and 10 marks a moon that does not cross at all.
std::int64_t NearCrossing(std::int64_t t, const utl_radian_position_type& position, int set)
{
    int counter = 0;
    for (;;) {
        const std::int64_t secondOfDay = FloorMod(t, kMoonSecondsPerDay);
        // Midnight of the day t lies in; v is the local sidereal angle at that midnight and u the
        // one at t.
        std::int64_t c = t - secondOfDay;
        double v = SiderealAngleAtDayStart(c, position.lon);
        ReduceHalfOpen(v);
        double u = v + secondOfDay * kSiderealRate;
        ReduceHalfOpen(u);

        double declination = 0.0;
        double rightAscension = 0.0;
        MoonEquatorial(DaysSinceJ2000(t), declination, rightAscension);
        // The hour angle at altitude zero obeys cos h0 = -tan(declination) tan(latitude). Beyond 1
        // in size there is no solution, as the moon stays above or below the horizon; o is clamped
        // to keep acos defined and the counter ends the search in this pass. No refraction or
        // parallax enters.
        double o = std::tan(declination) * std::tan(position.lat);
        if (o > 1.0 || o < -1.0) {
            o = o > 1.0 ? 1.0 : -1.0;
            counter = 10;
        }
        const double h0 = std::acos(-o);
        // The moon rises h0 before it passes the meridian and sets h0 after, so r is the local
        // sidereal angle at the crossing.
        double r = set ? rightAscension + h0 : rightAscension - h0;
        if (!ReduceHalfOpen(r)) {
            counter = 10;
            r = 0.0;
        }

        // Sidereal angles restart at 2 pi within the day, so the day of the crossing follows from
        // the side of the restart: with u at or above v, an r below v belongs before this
        // midnight; with u below v, an r above v belongs to the next day.
        if (u >= v && r < v) c -= kMoonSecondsPerDay;
        if (u < v && r > v) c += kMoonSecondsPerDay;
        // When u and r lie within 1 radian of each other across the restart (5.283 is 2 pi - 1),
        // the crossing on the near side is wanted. With v = 3, u = 0.2 and r = 6.2 the step above
        // added a day and this one takes it back: the crossing is 43883 seconds after midnight,
        // about 3884 before t.
        if (u < 1.0 && r > 5.28318530717958 && u + (kUtlTwoPi - r) < 1.0) c -= kMoonSecondsPerDay;
        if (u > 5.28318530717958 && r < 1.0 && r + (kUtlTwoPi - u) < 1.0) c += kMoonSecondsPerDay;

        double w = r - v;
        if (!ReduceHalfOpen(w)) {
            counter = 10;
            w = 0.0;
        }
        // w is the turn from midnight to the crossing, so scaling it gives seconds after c.
        const std::int64_t next = c + static_cast<std::int64_t>(w * kSecondsPerSiderealRadian);
        ++counter;
        const std::int64_t step = next > t ? next - t : t - next;
        // The moon moves on between passes, so its position is taken again at each new t. The
        // first four passes must agree within 120 seconds, later ones within 600, and the tenth
        // gives up even if it agrees.
        const bool converged = step <= (counter < 5 ? 120 : 600);
        // Rounds to the nearest minute, halves upward: 89 gives 60, 90 and 100 give 120.
        if (converged && counter < 10) return next - FloorMod(next + 30, 60) + 30;
        if (counter >= 10) return kNoCrossing;
        t = next;
    }
}

std::uint32_t ToTimeStamp(std::int64_t t)
{
    // Times off the 32-bit base, and those that would collide with the marker, come out as no
    // event.
    if (t < 0 || t >= static_cast<std::int64_t>(kUtlNoMoonEvent)) return kUtlNoMoonEvent;
    return static_cast<std::uint32_t>(t);
}

// The crossing inside [a, a + 86400): the one nearest noon, else those near the neighbouring
// days' noons and this day's edges.
std::uint32_t CrossingOfDay(std::int64_t a, const utl_radian_position_type& position, int set)
{
    std::int64_t b = NearCrossing(a + 43200, position, set);
    if (b == kNoCrossing) return kUtlNoMoonEvent;
    // The noon search found an earlier day's crossing. Crossings follow each other by roughly 24
    // hours 50 minutes, so the next one is sought from the end of this day and then from the next
    // noon.
    if (b < a) {
        b = NearCrossing(a + kMoonSecondsPerDay, position, set);
        if (b < a) b = NearCrossing(a + 129600, position, set);
    }
    // The mirror case, sought from the start of the day and then from the previous noon. A
    // kNoCrossing from the retries above also comes this way.
    if (b >= a + kMoonSecondsPerDay) {
        b = NearCrossing(a, position, set);
        if (b >= a + kMoonSecondsPerDay) b = NearCrossing(a - 43200, position, set);
    }
    // With more than a day between crossings, some days have none, which is a regular result.
    if (b < a || b >= a + kMoonSecondsPerDay) return kUtlNoMoonEvent;
    return ToTimeStamp(b);
}

double DayStartOf(double jd)
{
    const double f = std::floor(jd);
    return f + 0.5 < jd ? f + 0.5 : f - 0.5;
}

} // namespace

void utl_moon_ecliptic(double d, double& longitude, double& latitude)
{
    const double c = d + 36525.0;  // days since 1900 January 0.5
    const double t = c / 36525.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // The linear parts from revolutions per day, keeping only the fraction of a turn.
    auto turns = [c](double rate) {
        // Dropping whole turns keeps the angles small. At J2000 c is 36525, so the first rate
        // gives 1336.855 turns, of which 0.855, or about 307.9 degrees, remains.
        const double x = c * rate;
        return (x - std::trunc(x)) * 360.0;
    };
    double lMoon = 270.434164 + turns(0.03660110147508504) - 0.001133 * t2 + 0.0000019 * t3;
    double m = 358.475833 + turns(0.0027377785240207627) - 0.000150 * t2 - 0.0000033 * t3;
    double mMoon = 296.104608 + turns(0.03629164569502507) + 0.009192 * t2 + 0.0000144 * t3;
    double dMoon = 350.737486 + turns(0.03386319219153473) - 0.001436 * t2 + 0.0000019 * t3;
    double f = 11.250889 + turns(0.036748195688121134) - 0.003211 * t2 - 0.0000003 * t3;
    const double node = 259.183275 - turns(0.00014709422766069893) + 0.002078 * t2 + 0.0000022 * t3;

    const double s1 = SinDegrees(51.2 + 20.2 * t);
    const double s2 = 0.003964 * SinDegrees(346.56 + 132.87 * t - 0.0091731 * t2);
    const double sinNode = SinDegrees(node);
    // These small corrections have to go in before the elements are collected, because both series
    // take their angles from the corrected values.
    lMoon += 0.000233 * s1 + s2 + 0.001964 * sinNode;
    m -= 0.001778 * s1;
    mMoon += 0.000817 * s1 + s2 + 0.002541 * sinNode;
    dMoon += 0.002011 * s1 + s2 + 0.001964 * sinNode;
    f += s2 - 0.024691 * sinNode - 0.004328 * SinDegrees(node + 275.05 - 2.3 * t);
    const double e = 1.0 - 0.002495 * t - 0.00000752 * t2;

    const MeanElements_t elements{dMoon, m, mMoon, f, e};
    longitude = (lMoon + SumLunarTerms(kLongitudeTerms, elements)) * kDegreeToRadian;
    utl_reduce_angle_2pi(longitude);
    const double factor = 1.0 - 0.0004664 * CosDegrees(node) - 0.0000754 * CosDegrees(node + 275.05 - 2.3 * t);
    latitude = SumLunarTerms(kLatitudeTerms, elements) * factor * kDegreeToRadian;
}

void utl_ecliptic_to_equatorial(double d, double longitude, double latitude, double& declination,
                                double& rightAscension)
{
    const double c = d * -6.981317007977311e-9;
    // The constants are rounded to float before they are widened; without the suffix the results
    // would change in their last digits.
    const double cosObliquity = static_cast<double>(0.9174841f) - static_cast<double>(0.3977725f) * c;
    const double sinObliquity = static_cast<double>(0.3977725f) + static_cast<double>(0.9174841f) * c;
    rightAscension = std::atan2(std::sin(longitude) * cosObliquity - std::tan(latitude) * sinObliquity,
                                std::cos(longitude));
    // atan2 answers between -pi and pi; right ascension is kept from 0 to 2 pi.
    if (rightAscension < 0.0) rightAscension += kUtlTwoPi;
    declination = std::asin(
        MoonClampUnit(sinObliquity * std::cos(latitude) * std::sin(longitude) + cosObliquity * std::sin(latitude)));
}

double utl_sidereal_angle_0h(std::uint32_t time, const utl_radian_position_type& position)
{
    // Cuts the time back to midnight, so 100000 becomes 86400.
    return SiderealAngleAtDayStart(time - time % kMoonSecondsPerDay, position.lon);
}

void utl_moon_az_el(const utl_semi_position_type& position, std::uint32_t time, float& azimuth, float& elevation)
{
    utl_radian_position_type radians;
    utl_convert_position(radians, position, 0, 1);
    double declination = 0.0;
    double rightAscension = 0.0;
    MoonEquatorial(DaysSinceJ2000(time), declination, rightAscension);
    double lst = utl_sidereal_angle_0h(time, radians) + (time % kMoonSecondsPerDay) * kSiderealRate;
    utl_reduce_angle_2pi(lst);
    // The hour angle, positive once the moon is past the meridian.
    const double h = lst - rightAscension;
    const double phi = radians.lat;
    const double y = std::sin(h);
    const double x = std::sin(phi) * std::cos(h) - std::cos(phi) * std::tan(declination);
    // The arctangent counts from south toward west, and adding pi turns that into a bearing from
    // north. On the meridian at latitude 45 degrees with declination 0, y is 0 and x positive, so
    // the azimuth is pi, due south.
    azimuth = static_cast<float>(utl_atan2(y, x) + kUtlPi);
    elevation = static_cast<float>(std::asin(
        MoonClampUnit(std::cos(phi) * std::cos(declination) * std::cos(h) + std::sin(phi) * std::sin(declination))));
}

// The crossing may lie before or after time. A nonzero set asks for the setting, zero for the
// rising.
std::uint32_t utl_moon_rise_set_near(std::uint32_t time, const utl_radian_position_type& position, int set)
{
    const std::int64_t t = NearCrossing(time, position, set);
    return t == kNoCrossing ? kUtlNoMoonEvent : ToTimeStamp(t);
}

// dayStart may be the start of a local day, not just a multiple of 86400: NearCrossing works out
// its own midnight and CrossingOfDay only tests the 24 hours from dayStart.
void utl_moon_rise_set(const utl_semi_position_type& position, std::uint32_t dayStart, std::uint32_t& rise,
                       std::uint32_t& set)
{
    utl_radian_position_type radians;
    utl_convert_position(radians, position, 0, 1);
    rise = CrossingOfDay(dayStart, radians, 0);
    set = CrossingOfDay(dayStart, radians, 1);
}

std::int32_t utl_moon_elongation(std::uint32_t time, utl_moon_elongation_type& elongation)
{
    const double d = DaysSinceJ2000(time);
    double moonLongitude = 0.0;
    double moonLatitude = 0.0;
    utl_moon_ecliptic(d, moonLongitude, moonLatitude);
    // Centuries from J2000 here, whereas utl_moon_ecliptic counts its own from 1900.
    const double t = d / 36525.0;

    // The sun's apparent longitude, degrees.
    const double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * FixedSin(m) +
                          (0.019993 - 0.000101 * t) * FixedSin(2.0 * m) + 0.000289 * FixedSin(3.0 * m);
    const double meanLongitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    double sunLongitude =
        (meanLongitude + centre - 0.00569 - 0.00478 * FixedSin(125.04 - 1934.136 * t)) * kDegreeToRadian;
    utl_reduce_angle_2pi(sunLongitude);

    // Zero at new moon and pi at full moon, so direction is -1 while the moon waxes and 1 while it
    // wanes.
    double e = moonLongitude - sunLongitude;
    ReduceHalfOpen(e);
    elongation.direction = e > kUtlPi ? 1 : -1;
    const std::int32_t cosine = utl::CosSemicircle(ToSemicircleAngle(e));
    // A float holds fewer bits than the Q31 value, which is therefore returned whole as well.
    elongation.cosine = static_cast<float>(cosine * kQ31);
    return cosine;
}

// k counts lunations, whole at new moon and ending in .5 at full moon; t is the same span in
// centuries. The angles are in degrees and grow over many turns, which FixedSin wraps.
void utl_moon_phase_arguments(double k, double t, utl_moon_phase_arguments_type& arguments)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    arguments.sunAnomaly = 2.5534 + 29.1053567 * k - 0.0000014 * t2 - 0.00000011 * t3;
    arguments.moonAnomaly = 201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
    arguments.twiceLatitudeArg =
        2.0 * (160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4);
    arguments.node = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;
    arguments.eccentricity = 1.0 - 0.002516 * t - 0.0000074 * t2;
}

double utl_moon_phase_periodic_terms(const utl_moon_phase_arguments_type& arguments, bool newMoon)
{
    double sum = 0.0;
    for (const PhaseTerm_t& term : kPhaseTerms) {
        double value = (newMoon ? term.newMoon : term.fullMoon) *
                       FixedSin(term.m * arguments.sunAnomaly + term.mMoon * arguments.moonAnomaly +
                                term.twoF * arguments.twiceLatitudeArg);
        for (int i = 0; i < term.powerOfE; ++i) value *= arguments.eccentricity;
        sum += value;
    }
    return sum;
}

double utl_moon_phase_planetary_terms(double k, double t)
{
    double sum = 0.0;
    for (const PlanetaryTerm_t& term : kPlanetaryTerms)
        sum += term.amplitude * FixedSin(term.constant + term.kRate * k + term.t2Rate * t * t);
    return sum;
}

// A year after 2100 returns false and leaves seconds untouched. For 2000, x is 0 and the result is
// 102 - 37 = 65 seconds.
bool utl_delta_t(std::uint16_t year, double& seconds)
{
    if (year > 2100) return false;
    const double x = (year - 2000) / 100.0;
    seconds = 102.0 + 102.0 * x + 25.3 * x * x + 0.37 * (year - 2100);
    return true;
}

double utl_moon_phase_jd(double k, std::uint16_t year)
{
    // The factor is 1 / 1236.85, the number of lunations in a century.
    const double t = k * 0.0008085054776246109;
    const double t2 = t * t;
    // The mean phase: k = 0 gives 2451550.09766, 6 January 2000 at about 14:20, before the
    // corrections.
    double jd = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.00000015 * t2 * t + 0.00000000073 * t2 * t2;
    utl_moon_phase_arguments_type arguments;
    utl_moon_phase_arguments(k, t, arguments);
    // A whole k selects the new moon column and any other the full moon one, so k must be a
    // multiple of one half. Halves are exact in binary, which makes the comparison reliable.
    jd += utl_moon_phase_periodic_terms(arguments, k == std::floor(k));
    jd += utl_moon_phase_planetary_terms(k, t);
    jd -= 0.00017 * FixedSin(arguments.node);
    double deltaT = 0.0;
    if (!utl_delta_t(year, deltaT)) {
        // Beyond 2100 the same fit without its correction for 2000 to 2100; both meet at 2100.
        const double x = (year - 2000) / 100.0;
        deltaT = 102.0 + 102.0 * x + 25.3 * x * x;
    }
    return jd - deltaT / 86400.0;
}

double utl_moon_phase_search(std::uint32_t time, int mode, std::int32_t minutesOffset)
{
    // The mode also indexes kFirst below, so a value outside the four would read past the table.
    glo::Assert(mode >= UTL_NEXT_NEW_MOON && mode <= UTL_PREVIOUS_FULL_MOON, __FILE__, __LINE__);
    const double jdNow = time / 86400.0 - 3653.5 + 2451545.0;

    // The shifted time stays on the time base, whose ends are far from any use.
    std::int64_t shifted = static_cast<std::int64_t>(time) + 60LL * minutesOffset;
    if (shifted < 0) shifted = 0;
    if (shifted > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        shifted = std::numeric_limits<std::uint32_t>::max();
    utl_date_type date{};
    utl_convert_date_seconds(date, static_cast<std::uint32_t>(shifted), 0, 1);
    const utl_date_type lastDay{12, 31, date.year};
    const double fraction = static_cast<double>(utl_day_of_year(date)) / utl_day_of_year(lastDay);
    // Estimates the lunation from the date as a decimal year. 2 July 2001 is day 183 of 365, so
    // 1.501 * 12.3685 = 18.57 gives 18, the new moon of 21 June.
    const double k0 = std::floor((fraction + date.year - 2000) * 12.3685);

    static constexpr double kFirst[] = {0.0, 0.5, -1.0, -0.5};
    // The first candidate, with the second one lunation later. With k0 = 18 the next new moon is
    // picked from 18 and 19, and the entry -1 picks from 17 and 18.
    const double k1 = k0 + kFirst[mode];
    const double k2 = k1 + 1.0;
    const double start1 = DayStartOf(utl_moon_phase_jd(k1, date.year) - minutesOffset / 1440.0);
    const double start2 = DayStartOf(utl_moon_phase_jd(k2, date.year) - minutesOffset / 1440.0);
    if (mode == UTL_NEXT_NEW_MOON || mode == UTL_NEXT_FULL_MOON) {
        const double r1 = start1 - jdNow;
        const double r2 = start2 - jdNow;
        // Distances run to the midnight that opens the phase's day, so a phase whose midnight has
        // passed gives way to the second candidate, while exactly 0 still counts as next. From
        // midnight of 2 July 2001 with no offset, 21 June is past and the result is 18 days, to 20
        // July.
        if (r1 < 0.0) return r2;
        return r1 < r2 ? r1 : r2;
    }
    const double r1 = jdNow - start1;
    const double r2 = jdNow - start2;
    // A second candidate that starts now or later is not previous, so the first one is taken. The
    // result is again a positive number of days, counted backward.
    return r2 <= 0.0 ? r1 : r2;
}
