// CEL_TideSimplified.cpp - the simplified harmonic method: four main constituents (M2, S2, K1,
// O1), each standing for its species with the minor constituents folded in by fixed ratios, two
// shallow-water terms on the combined semidiurnal tide, and a mean level that may follow the
// season and the spring-neap cycle. Heights in metres.

#include "cel/tides/CEL_Tides.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "utl/UTL_Moon.h"
#include "utl/UTL_Sun.h"
#include "utl/UTL_Trig.h"

#include <cmath>
#include <cstdlib>

namespace {

// Angles pass between these helpers in degrees; this factor serves the derivative in
// tide_shm_slope, where a speed in degrees an hour has to become radians.
constexpr double kRadians = 0.017453292519943278;
constexpr double kShmQ31 = 1.0 / 2147483648.0;
constexpr double kBinaryToDegrees = 360.0 / 4294967296.0;
enum : int { kGroupM2 = 0, kGroupS2 = 1 };

// Scales degrees so that a full turn is 2^32, then lets the unsigned conversion drop whole turns:
// 90 and 450 degrees both become 2^30. Callers may therefore pass unwrapped or negative sums. The
// Q31 result is scaled back to -1..1.
double Cos(double degrees)
{
    return utl::CosSemicircle(static_cast<std::int32_t>(static_cast<std::uint32_t>(
               static_cast<std::uint64_t>(static_cast<std::int64_t>(degrees * 11930464.711111112))))) *
           kShmQ31;
}

double Sin(double degrees)
{
    return Cos(degrees - 90);
}

// Brings a finite angle into [0, 360) by whole turns. The second loop also matters after the
// first: a tiny negative x plus 360 can round to exactly 360, which must become 0.
double Wrap(double x)
{
    while (x < 0) x += 360;
    while (x >= 360) x -= 360;
    return x;
}

// The amplitude of a vector sum through the integer square root.
double Amplitude(double x, double y)
{
    // The sum of squares is scaled by 10^6 before the integer root, so the result is a whole
    // number of thousandths: x = 0.3, y = 0.4 gives 250000, root 500, amplitude 0.5.
    return MDB_isqrt64(static_cast<std::uint64_t>((x * x + y * y) * 1000000.0)) * 0.001;
}

double Atan2(double y, double x)
{
    return utl_atan2_float(static_cast<float>(y), static_cast<float>(x)) * 57.29577951308239;
}

// Running sum of vectors of length w at angle a in degrees; the total's length and direction
// describe a whole group as one wave.
struct Sum_t {
    double x = 0, y = 0;
    void Add(double w, double a)
    {
        x += w * Cos(a);
        y += w * Sin(a);
    }
};

// The M2, S2, K1 and O1 groups of one day, stored as negated wrapped arguments and amplitudes.
void GroupValues(int year, int dayOfYear, double* out)
{
    // g counts days with the leap days of earlier years since 1901, and j counts years. For 1
    // January 2000, g = 1 + 24 - 1 = 24 and j = 100; the leap day of the year itself is already in
    // dayOfYear.
    const int g = dayOfYear + (year - 1901) / 4 - 1, j = year - 1900;
    // Mean longitudes of the moon (s), the sun (h), the lunar perigee (p) and the ascending node
    // (n), each from a yearly and a daily rate.
    const double s = Wrap(277.02 + 129.3848 * j + 13.1764 * g);
    const double h = Wrap(280.19 - 0.2387 * j + 0.9857 * g);
    const double p = Wrap(334.39 + 40.6625 * j + 0.1114 * g);
    double n = Wrap(259.16 - 19.3282 * j - 0.053 * g);
    if (n >= 180) n -= 360;
    const double c1 = Cos(n), c2 = Cos(2 * n), c3 = Cos(3 * n), s1 = Sin(n), s2 = Sin(2 * n), s3 = Sin(3 * n);
    Sum_t o1, k1, m2, s2g;
    // The f values scale amplitudes and the u values shift angles, in degrees, with the lunar
    // node. A minor term borrows the pair of its main wave, multiplied by its fixed ratio to that
    // wave.
    const double fO = 1.0089 + 0.1871 * c1 - 0.0147 * c2 + 0.0014 * c3, uO = 10.8 * s1 - 1.34 * s2 + 0.19 * s3;
    o1.Add(fO, h - 2 * s - 90 + uO);
    o1.Add(0.19146 * fO, h - 3 * s + p - 90 + uO);
    o1.Add(0.03056 * fO, 3 * h - 4 * s - 90 + uO);
    o1.Add(0.02534 * fO, h - 4 * s + 2 * p - 90 + uO);
    o1.Add(0.03637 * fO, 3 * h - 3 * s - p - 90 + uO);
    const double fK = 1.006 + 0.115 * c1 - 0.0088 * c2 + 0.0006 * c3, uK = 0.68 * s2 - 8.86 * s1 - 0.07 * s3;
    const double fJ = 1.0129 + 0.1676 * c1 - 0.017 * c2 + 0.0016 * c3, uJ = 1.34 * s2 - 12.94 * s1 - 0.19 * s3;
    k1.Add(fK, h + 90 + uK);
    k1.Add(0.05591 * fJ, h + s - p + 90 + uJ);
    // The last three terms of this group carry no node factor, so their weights stay constant from
    // day to day.
    k1.Add(0.33093, -h - 90);
    k1.Add(0.01939, 282.9 - 2 * h - 90);
    k1.Add(0.01424, 3 * h + 90);
    const double fM = 1.0004 - 0.0373 * c1 + 0.0002 * c2, uM = -2.14 * s1;
    // This term's correction depends on perigee and node together, so it is built as a vector: its
    // length becomes the amplitude factor and its direction the phase shift when it is added to m2
    // below.
    const double xL = 1 - 0.2505 * Cos(2 * p) - 0.1102 * Cos(2 * p - n) - 0.0156 * Cos(2 * p - 2 * n) - 0.037 * c1;
    const double yL = -0.2505 * Sin(2 * p) - 0.1102 * Sin(2 * p - n) - 0.0156 * Sin(2 * p - 2 * n) - 0.037 * s1;
    m2.Add(fM, 2 * h - 2 * s + uM);
    m2.Add(0.02534 * fM, 2 * h - 4 * s + 2 * p + uM + 30);
    m2.Add(0.03636 * fM, 4 * h - 3 * s - p + uM + 15);
    m2.Add(0.03057 * fM, 4 * h - 4 * s + uM + 30);
    m2.Add(0.19146 * fM, 2 * h - 3 * s + p + uM + 15);
    m2.Add(0.00738 * fM, p - s + uM + 165);
    m2.Add(0.02827 * std::sqrt(xL * xL + yL * yL), 2 * h - s - p + Atan2(yL, xL) + 165);
    const double fK2 = 1.0246 + 0.2863 * c1 + 0.0083 * c2 - 0.0015 * c3, uK2 = 0.68 * s2 - 17.74 * s1 - 0.04 * s3;
    // The main wave of this group is the reference, with length 1 and angle 0 on every day; the
    // two smaller terms make the sum vary.
    s2g.Add(1, 0);
    s2g.Add(0.05861, 282.9 - h);
    s2g.Add(0.27215 * fK2, 2 * h + uK2);
    const Sum_t* groups[4] = {&m2, &s2g, &k1, &o1};
    for (int i = 0; i < 4; ++i) {
        // The order M2, S2, K1, O1 must match the station's phase and amplitude arrays. Angles are
        // negated, so HourlyValues subtracts the next day's value from today's to get the daily
        // advance.
        out[i] = Wrap(-Atan2(groups[i]->y, groups[i]->x));
        out[4 + i] = Amplitude(groups[i]->x, groups[i]->y);
    }
}

// Day counts to the nearest spring or neap tide: the distance and whether it is the neap side.
int SpringNeapDistance(std::uint32_t midnight, int lag, std::int16_t minutes, bool& neapSide)
{
    const int kinds[4] = {UTL_NEXT_NEW_MOON, UTL_PREVIOUS_NEW_MOON, UTL_NEXT_FULL_MOON, UTL_PREVIOUS_FULL_MOON};
    // 256 is above any distance that can occur, so the first search always sets neapSide; on a tie
    // the earlier kind in the list wins.
    int best = 256;
    for (int kind : kinds) {
        const auto d = static_cast<std::uint8_t>(static_cast<int>(std::fabs(utl_moon_phase_search(midnight, kind, minutes))));
        const bool previous = kind == UTL_PREVIOUS_NEW_MOON || kind == UTL_PREVIOUS_FULL_MOON;
        // The tide follows the moon by lag days. With lag 2, a new moon 5 days ago gives |5 - 2| =
        // 3, while a full moon 9 days ahead gives 11.
        const int distance = previous ? std::abs(d - lag) : (lag + d) % 256;
        if (distance < best) {
            best = distance;
            neapSide = previous;
        }
        if (distance == 0) break;
    }
    return best;
}

bool ReadLevel(const tide_station_data& st, int index, double& value)
{
    // The table ends at index 7. Beyond it the call succeeds and leaves value untouched, so the
    // caller must have put the plain mean level there first.
    if (index > 7) return true;
    return st.tables.spring_neap != nullptr && st.tables.spring_neap(st.tables.context, index, value);
}

bool SpringNeapLevels(const tide_station_data& st, tide_shm_day& day, std::uint32_t midnight);

// Levels of the other days when today's distance says nothing about them.
bool LevelAt(const tide_station_data& st, std::uint32_t midnight, double& value)
{
    bool neap = false;
    const int k = SpringNeapDistance(midnight, st.simplified->spring_neap & 7, st.simplified->time_offset, neap);
    return ReadLevel(st, k, value);
}

bool SpringNeapLevels(const tide_station_data& st, tide_shm_day& day, std::uint32_t t)
{
    bool neap = false;
    const int k = SpringNeapDistance(t, st.simplified->spring_neap & 7, st.simplified->time_offset, neap);
    double* lv = day.spring_neap;
    // Neighbouring days follow from today's distance while the direction is known. With k = 3 on
    // the neap side the indices are 2, 3, 4, 5; on the other side 4, 3, 2, 1. At k = 1
    // approaching, the day after tomorrow is 1 again, past the zero. Near or beyond 7 another moon
    // phase may be closer, so those days are searched afresh.
    int idx[4] = {-1, k, -1, -1};  // yesterday, today, tomorrow, the day after; -1: recompute
    if (k == 0) idx[0] = 1, idx[2] = 1, idx[3] = 2;
    else if (k <= 6 && neap) idx[0] = k - 1, idx[2] = k + 1, idx[3] = k + 2;
    else if (k <= 6) idx[0] = k + 1, idx[2] = k - 1, idx[3] = k == 1 ? 1 : k - 2;
    else if (k == 7 && neap) idx[0] = 6;
    else if (k == 7) idx[2] = 6, idx[3] = 5;
    if (k <= 7 && !ReadLevel(st, k, lv[1])) return false;
    const std::int64_t shifts[4] = {-86400, 0, 86400, 172800};
    for (int i : {0, 2, 3}) {
        const bool ok = idx[i] >= 0 ? ReadLevel(st, idx[i], lv[i])
                                    : LevelAt(st, static_cast<std::uint32_t>(static_cast<std::int64_t>(t) + shifts[i]), lv[i]);
        if (!ok) return false;
    }
    return true;
}

bool SeasonalTables(const tide_station_data& st, tide_shm_day& day)
{
    const tide_shm_record& r = *st.simplified;
    // Three months are loaded because the second day may fall in the next month, which is
    // interpolated towards the one after it. The modulo carries December into January.
    for (int m = 0; m < 3; ++m) {
        const int month = (day.month - 1 + m) % 12 + 1;
        double* v = day.seasonal[m];
        if ((r.flags_b & 4) && (st.tables.mean_level == nullptr || !st.tables.mean_level(st.tables.context, month, v[4])))
            return false;
        if (!(r.flags_b & 0x40)) continue;
        for (int k = 0; k < 4; ++k) {
            // Two selector bits belong to each quantity: k = 0 and 1 are the M2 and S2 phases, 2
            // and 3 their amplitudes. A selected quantity without a table entry fails the whole
            // preparation.
            if (!((r.seasonal_selector >> (2 * k)) & 3)) continue;
            std::uint32_t angle = 0;
            double value = 0;
            if (st.tables.seasonal == nullptr || !st.tables.seasonal(st.tables.context, month, 2 * k, angle, value))
                return false;
            v[k] = k < 2 ? Wrap(angle * kBinaryToDegrees) : value;
        }
    }
    // Bits 0 to 3 of present mark the seasonal quantities, bit 4 the monthly mean level;
    // tide_shm_prepare uses bit 5 for the spring-neap levels.
    if (r.flags_b & 4) day.present |= 16;
    if (r.flags_b & 0x40)
        for (int k = 0; k < 4; ++k)
            if ((r.seasonal_selector >> (2 * k)) & 3) day.present |= 1u << k;
    return true;
}

// Group values of hour t: speed (degrees an hour), phase (degrees), amplitude factor and its rate.
struct Hourly_t {
    double sigma[4], phi[4], f[4], df[4];
};

Hourly_t HourlyValues(const tide_shm_day& d, double t, const double* g)
{
    int j = 0;
    // Hours of the second day use the next pair of daily values, with t counted from that day's
    // midnight.
    if (t >= d.day_start + 24) j = 1, t -= 24;
    Hourly_t out{};
    for (int i = 0; i < 4; ++i) {
        const double delta = d.group[j][i] - d.group[j + 1][i];
        // A daily difference is known only up to whole turns. The ceiling picks the turns that
        // bring the advance to at least 600 degrees for the semidiurnal groups and 300 for the
        // diurnal ones. An M2 delta of 335.6 gets one turn, one of -24.4 gets two, and both give
        // about 28.98 degrees an hour.
        const double k = i < 2 ? 600 : 300;
        out.sigma[i] = delta / 24 + 15 * std::ceil((k - delta) / 360);
        // The stored angle is already negated, so the phase falls with time; tide_shm_slope relies
        // on that sign.
        out.phi[i] = g[i] + d.group[j][i] - out.sigma[i] * t;
        out.df[i] = (d.group[j + 1][4 + i] - d.group[j][4 + i]) / 24;
        out.f[i] = d.group[j][4 + i] + t * out.df[i];
    }
    return out;
}

// Seasonal corrections of the phases and amplitudes (and the mean-level addition) at hour t.
void Seasonal(const tide_shm_day& d, double t, double* g, double* h, double& meanAdd)
{
    int m = 0, dayOfMonth = d.day;
    const int days = tide_month_days(d.year, d.month);
    // Only the last day of a month needs the switch to the next month. On other days t simply runs
    // past 24 and the fraction below carries on.
    if (t >= d.day_start + 24 && d.day == days) m = 1, dayOfMonth = 1, t -= 24;
    const int monthDays = m == 0 ? days : tide_month_days(d.month == 12 ? d.year + 1 : d.year, d.month % 12 + 1);
    // Fraction of the month elapsed: hour 0 of day 16 in a month of 30 days gives 15 / 30 = 0.5.
    const double w = (t / 24 + dayOfMonth - 1) / monthDays;
    const auto value = [&](int k) {
        double a = d.seasonal[m][k], b = d.seasonal[m + 1][k];
        // Phases take the short way round: from 350 to 10 the end becomes 370, so halfway is 360
        // and not 180. The result may leave [0, 360), which Cos accepts.
        if (k < 2 && b - a > 180) b -= 360;
        if (k < 2 && a - b > 180) b += 360;
        return a + w * (b - a);
    };
    // Seasonal phases and amplitudes replace the station's constants, whereas the mean level is
    // handed back as an addition.
    if (d.present & 1) g[kGroupM2] = value(0);
    if (d.present & 2) g[kGroupS2] = value(1);
    if (d.present & 4) h[kGroupM2] = value(2);
    if (d.present & 8) h[kGroupS2] = value(3);
    meanAdd = (d.present & 16) ? value(4) : 0;
}

double SpringNeapLevel(const tide_shm_day& d, double t)
{
    // The levels stand at noon; the second day runs the same way one day later.
    const double b = d.day_start;
    const double* lv = d.spring_neap;
    const int later = t >= b + 24 ? 1 : 0;
    const double u = t - 24 * later;
    // At b + 6 the level is 18/24 of the way from yesterday's noon to today's. At b + 40 it is
    // 4/24 of the way from tomorrow's noon to the next, which is why four levels are kept.
    const int i = later + (u >= b + 12 ? 1 : 0);
    const double from = (u >= b + 12 ? b + 12 : b - 12) + 24 * later;
    return lv[i] + (t - from) / 24 * (lv[i + 1] - lv[i]);
}

// The combined semidiurnal vector at hour t: amplitude and angle (radians).
void Semidiurnal(const tide_shm_day& d, double t, double& a, double& phi)
{
    double g[4] = {d.g[0], d.g[1], d.g[2], d.g[3]}, h[4] = {d.h[0], d.h[1], d.h[2], d.h[3]}, mean = 0;
    Seasonal(d, t, g, h, mean);
    const Hourly_t v = HourlyValues(d, t, g);
    const double x = h[kGroupM2] * v.f[kGroupM2] * Cos(v.phi[kGroupM2]) + h[kGroupS2] * v.f[kGroupS2] * Cos(v.phi[kGroupS2]);
    const double y = h[kGroupM2] * v.f[kGroupM2] * Sin(v.phi[kGroupM2]) + h[kGroupS2] * v.f[kGroupS2] * Sin(v.phi[kGroupS2]);
    a = Amplitude(x, y);
    // The angle is in degrees, as Atan2 returns it, so ShallowWater can add its multiples to F4
    // and F6 directly.
    phi = Atan2(y, x);
}

double ShallowWater(const tide_shm_day& d, double t)
{
    if (d.f4 == 0 && d.f6 == 0) return 0;
    double a = 0, phi = 0;
    Semidiurnal(d, t, a, phi);
    double sum = 0;
    // The two terms grow with the square and the cube of the semidiurnal amplitude and run at two
    // and three times its angle.
    if (d.f4 != 0) sum += a * a * d.f4 * Cos(d.F4 + 2 * phi);
    if (d.f6 != 0) sum += a * a * a * d.f6 * Cos(d.F6 + 3 * phi);
    return sum;
}

} // namespace

bool tide_shm_prepare(const tide_station_data& station, tide_shm_day& day, std::uint32_t midnight)
{
    if (station.simplified == nullptr) return false;
    const tide_shm_record& r = *station.simplified;
    // This resets day_start too, so a caller must set it again after the call, as SetUpSimplified
    // does.
    day = tide_shm_day{};
    utl_date_type date{};
    utl_convert_date_seconds(date, midnight, 0, 1);
    day.year = date.year, day.month = date.month, day.day = date.day;
    // Two days of hours need three sets of daily values, since each day is interpolated towards
    // the next. Converting each date separately carries month and year ends.
    for (int k = 0; k < 3; ++k) {
        utl_date_type dk{};
        utl_convert_date_seconds(dk, midnight + static_cast<std::uint32_t>(k * 86400), 0, 1);
        GroupValues(dk.year, utl_day_of_year(dk), day.group[k]);
    }
    day.z0 = r.z0 * ((r.flags_a & 0x40) ? 0.001 : 0.01);
    // Filled before the table is read, because distances beyond its end keep this value.
    for (double& level : day.spring_neap) level = day.z0;
    if (r.flags_b & 0x20) {
        day.present |= 32;
        if (!SpringNeapLevels(station, day, midnight)) return false;
    }
    const double scale = (r.flags_b & 1) ? 0.001 : 0.01;
    for (int i = 0; i < 4; ++i) {
        day.h[i] = r.amplitude[i] * scale;
        day.g[i] = Wrap(r.phase[i] * kBinaryToDegrees);
    }
    // Either flag loads both shallow-water terms, always in thousandths whatever the scale of the
    // main amplitudes. With neither flag they stay zero and ShallowWater returns at once.
    if (r.flags_b & 0x18) {
        day.f4 = r.amplitude[4] * 0.001, day.f6 = r.amplitude[5] * 0.001;
        day.F4 = Wrap(r.phase[4] * kBinaryToDegrees), day.F6 = Wrap(r.phase[5] * kBinaryToDegrees);
    }
    if (!SeasonalTables(station, day)) return false;
    // Seasonal amplitudes can stand in for zero constants, so they count as well. With no
    // amplitude at all there is no tide to search, and the preparation reports failure.
    bool any = day.h[0] != 0 || day.h[1] != 0 || day.h[2] != 0 || day.h[3] != 0;
    for (int m = 0; m < 3; ++m) any = any || ((day.present & 4) && day.seasonal[m][2] != 0) || ((day.present & 8) && day.seasonal[m][3] != 0);
    return any;
}

double tide_shm_height(const tide_shm_day& d, double t)
{
    double g[4] = {d.g[0], d.g[1], d.g[2], d.g[3]}, h[4] = {d.h[0], d.h[1], d.h[2], d.h[3]}, mean = 0;
    Seasonal(d, t, g, h, mean);
    const Hourly_t v = HourlyValues(d, t, g);
    // The spring-neap level takes the place of z0 when present; the monthly mean is added to
    // either.
    double sum = ((d.present & 32) ? SpringNeapLevel(d, t) : d.z0) + mean;
    for (int i = 0; i < 4; ++i) sum += h[i] * v.f[i] * Cos(v.phi[i]);
    return sum + ShallowWater(d, t);
}

double tide_shm_slope(const tide_shm_day& d, double t)
{
    double g[4] = {d.g[0], d.g[1], d.g[2], d.g[3]}, h[4] = {d.h[0], d.h[1], d.h[2], d.h[3]}, mean = 0;
    Seasonal(d, t, g, h, mean);
    const Hourly_t v = HourlyValues(d, t, g);
    double sum = 0;
    // Product rule on f * cos(phi): because phi falls by sigma an hour, the sine term has a plus
    // sign. Changes of the mean level and the seasonal drift of g and h are not part of this
    // slope.
    for (int i = 0; i < 4; ++i) sum += h[i] * (v.df[i] * Cos(v.phi[i]) + v.sigma[i] * v.f[i] * kRadians * Sin(v.phi[i]));
    // Half a minute in hours. The two samples lie one minute apart, so multiplying their
    // difference by 60 gives the change per hour.
    const double step = 0.008333334f;
    return sum + (ShallowWater(d, t + step) - ShallowWater(d, t - step)) * 60;
}
