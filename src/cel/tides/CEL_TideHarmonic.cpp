// CEL_TideHarmonic.cpp - astronomical arguments, constituent speeds, arguments and node factors,
// and the height or slope of a harmonic station at an hour, with the blend between periods.

#include "cel/tides/CEL_Tides.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Math.h"
#include "utl/UTL_Sun.h"
#include "utl/UTL_Trig.h"

#include <cmath>

namespace {

// A full turn is 2^32 units, so 90 degrees is 2^30 and angle arithmetic in 32 bits wraps by
// itself.
constexpr double kSemicirclesPerDegree = 11930464.711111112;  // 2^31 / 180
// Brings the integer results of utl::CosSemicircle and utl::SinSemicircle to the range -1 to 1.
constexpr double kQ31 = 1.0 / 2147483648.0;
constexpr double kDegreesPerRadian = 57.29577951308239;
// Term speeds of kind 0, degrees per hour: T, s, h, p, p1.
constexpr double kSpeeds[5] = {15.0, 0.5490165320556696, 0.04106863906000456, 0.004641834360027379,
                               0.0000019609856262833678};
constexpr float kPerigeeSpeed = 0.004641834f;
// Constituent numbers of the base constituents for their satellite lists.
constexpr int kBaseNumbers[kTideBaseCount] = {5, 3, 29, 0, 1, 2, 32, 34, 25, 10, 31};
constexpr int kM2 = 3;  // slot of M2 among the base constituents
constexpr int kM7 = 175;

// Any angle in degrees (double) as a semicircle angle: the integer conversion wraps it exactly.
std::int32_t Semicircle(double degrees)
{
    // Going through 64 bits first keeps angles of many turns; dropping the upper half then removes
    // the whole turns. For example 450 degrees is about 5368709120 units, which leaves 1073741824,
    // or 90 degrees.
    const auto wide = static_cast<std::int64_t>(degrees * kSemicirclesPerDegree);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

double CosDeg(float degrees)
{
    const float w = utl_wrap_degrees_180(degrees);
    return utl::CosSemicircle(static_cast<std::int32_t>(w * kSemicirclesPerDegree)) * kQ31;
}

double SinDeg(float degrees)
{
    const float w = utl_wrap_degrees_180(degrees);
    return utl::SinSemicircle(static_cast<std::int32_t>(w * kSemicirclesPerDegree)) * kQ31;
}

float Atan2Deg(double y, double x)
{
    return static_cast<float>(utl_atan2_float(static_cast<float>(y), static_cast<float>(x)) * kDegreesPerRadian);
}

// Wraps into [0, 360) through the integer part of the magnitude.
float AstroWrap(double x)
{
    // For -725.5 the whole part 725 leaves 5, r is 5.5 and the result 354.5. For -720 r is 0 and w
    // is 360, which the last line turns into 0.
    const double magnitude = std::fabs(x);
    const auto whole = static_cast<std::int64_t>(magnitude);
    const double r = static_cast<double>(whole % 360) + (magnitude - static_cast<double>(whole));
    const double w = x < 0 ? 360.0 - r : r;
    return static_cast<float>(w >= 360.0 ? w - 360.0 : w);
}

// Inclination terms from the node longitude: cos I and sin I.
void Inclination(float node, double& c, double& s)
{
    // The cosine runs from about 0.878 at node 0 to 0.949 at node 180, so it never reaches 1 and s
    // stays above 0.31. tide_astro_args relies on that when it divides by the sine.
    c = 0.91369784 - 0.035689585 * CosDeg(node);
    s = std::sqrt(1.0 - c * c);
}

int CodingBytes(std::uint16_t mask, int bits)
{
    // Each set bit owns one coefficient byte after the mask, so this count is also the distance
    // from the first coefficient to whatever follows them.
    int n = 0;
    for (int b = 0; b < bits; ++b)
        if (mask & (1u << b)) ++n;
    return n;
}

std::uint16_t Mask(const std::uint8_t* coding)
{
    // The mask is stored low byte first.
    return static_cast<std::uint16_t>(coding[0] | (coding[1] << 8));
}

// Speed and argument of a basic coding (node factor left at 1).
tide_speed_arg BasicSpeedArg(const std::uint8_t* coding, const tide_astro& astro)
{
    // A coding is the two mask bytes, then one signed coefficient for each set bit, lowest bit
    // first. With bits 0 and 2 set and coefficients 2 and 2, the speed is 2 * 15 + 2 * 0.0410686 =
    // 30.0821 degrees per hour and the argument 2 * a[0] + 2 * a[2].
    const std::uint16_t mask = Mask(coding);
    const std::int8_t* k = reinterpret_cast<const std::int8_t*>(coding + 2);
    double speed = 0, arg = 0;
    const int argBits = astro.ios ? 6 : kTideArgCount;
    int at = 0;
    for (int b = 0; b < kTideArgCount; ++b) {
        if (!(mask & (1u << b))) continue;
        // The byte is consumed before the tests below, so that a term without effect in this kind
        // still keeps the later coefficients in step.
        const int c = k[at++];
        // In the ios kind, a[6] to a[10] hold the daily rates of the terms in bits 0 to 4, not
        // further angles.
        if (b < 5) speed += c * (astro.ios ? astro.a[6 + b] : kSpeeds[b]);
        // Angle 10 is derived from the perigee, so in kind 0 it adds to the speed as well as to
        // the argument.
        if (b == 10 && !astro.ios) speed += c * kPerigeeSpeed;
        // Bit 5 is a constant phase in hundredths of a turn: a coefficient of 25 adds 90 degrees.
        // a[5], the node, does not enter here.
        if (b == 5) arg += c * 3.6;
        else if (b < argBits) arg += c * static_cast<double>(astro.a[b]);
    }
    tide_speed_arg out;
    // The ios rates are per day; the factor is 1/24, so 360 a day becomes 15 an hour.
    out.speed = static_cast<float>(astro.ios ? speed * 0.041666668f : speed);
    out.arg = utl_wrap_degrees_360(static_cast<float>(arg));
    return out;
}

double LatitudeFactor(int kind, float sinLat, bool& ok)
{
    if (kind == 0) return 1.0;
    if (kind == 1) {
        // Kind 1 divides by the sine of the latitude. ok is only ever cleared here, so one
        // satellite that cannot be worked out spoils the whole sum of its caller. The 5 degree
        // floor of tide_ios_sin_latitude keeps the factor near 4.0 at most in size close to the
        // equator.
        if (sinLat == 0) ok = false;
        return sinLat == 0 ? 0 : (1.0 - 5.0 * sinLat * sinLat) / sinLat * 0.36309;
    }
    if (kind == 2) return sinLat * 2.59808;
    ok = false;
    return 0;
}

} // namespace

bool tide_date_seconds(std::uint32_t& seconds, int year, int month, int day)
{
    // The day is checked only against 31 here; the month's own length is left to the conversion.
    if (year < 1989 || year > 2126 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const utl_date_type d{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                          static_cast<std::uint16_t>(year)};
    return utl_convert_date_seconds(seconds, d, 0, 0);
}

std::uint32_t tide_day_start(int year, int month, int day)
{
    // A date rejected by the range check comes back as 0, because s keeps this value.
    std::uint32_t s = 0;
    tide_date_seconds(s, year, month, day);
    return s;
}

int tide_month_days(int year, int month)
{
    utl_date_type d{static_cast<std::uint8_t>(month), 1, static_cast<std::uint16_t>(year)};
    return utl_days_in_month(d);
}

void tide_astro_args(std::uint32_t time, tide_astro& astro)
{
    utl_date_type date{};
    utl_convert_date_seconds(date, time, 0, 1);
    // These are doubles so that a year before 2000 gives a negative difference below instead of
    // wrapping in unsigned arithmetic.
    const double a = tide_day_start(date.year, 1, 1);
    const double next = tide_day_start(date.year + 1, 1, 1);
    // tc is the start of the year in Julian centuries from the start of 2000, and tm the middle of
    // the year: in a common year it lies 182.5 / 36525 of a century later.
    const double tc = (a - tide_day_start(2000, 1, 1)) * 3.168808781402895e-10;
    const double tm = tc + (next - a) / (2.0 * 36525.0 * 86400.0);
    float* v = astro.a;
    v[0] = 180;
    v[1] = AstroWrap(211.744 + 481267.892 * tc);
    v[2] = AstroWrap(279.973 + 36000.769 * tc);
    v[3] = AstroWrap(83.294 + 4069.032 * tc);
    v[4] = AstroWrap(282.94 + 1.719 * tc);
    // The node is taken at mid-year, unlike the longitudes above, since the factors worked out
    // from it must serve the whole year while it moves by about 19 degrees.
    v[5] = AstroWrap(125.069 - 1934.142 * tm);
    astro.p_mid = AstroWrap(83.294 + 4069.032 * tm);
    astro.ios = false;
    const float node = v[5];
    double cosI = 0, sinI = 0;
    Inclination(node, cosI, sinI);
    const double sinN = SinDeg(node), cosN = CosDeg(node);
    const double q = sinN / sinI;
    const double sinNu = 0.0896766 * q;
    const double cosNu = std::sqrt(1.0 - sinNu * sinNu);
    // cosNu is a positive root, so the angle lies within a quarter turn of zero; wrapping turns a
    // negative one into a value below 360.
    const float nu = utl_wrap_degrees_360(Atan2Deg(sinNu, cosNu));
    v[7] = nu;
    v[6] = utl_wrap_degrees_360(node - Atan2Deg(0.397981 * q, cosN * cosNu + 0.917394 * sinN * sinNu));
    const double d = 1.004521 * sinI * cosI;
    v[8] = utl_wrap_degrees_360(Atan2Deg(d * sinNu, d * cosNu + 0.16809220337711397));
    const double s = 0.5022605076428357 * sinI * sinI;
    v[9] = utl_wrap_degrees_360(Atan2Deg(s * SinDeg(2 * nu), s * CosDeg(2 * nu) + 0.03646061695524931));
    const float p = utl_wrap_degrees_360(astro.p_mid - v[6]);
    float qa = utl_wrap_degrees_360(Atan2Deg(0.483 * SinDeg(p), CosDeg(p)));
    // Keeps qa in the same quadrant as p, with a tolerance of 0.1 degree at the edges. For p = 135
    // the arctangent gives about 154.2, which lies between 90 and 180 and stays as it is.
    if ((p >= 90 && p <= 180 && (qa <= 89.9f || qa >= 180.1f)) || (p >= 180 && p <= 270 && (qa <= 179.9f || qa >= 270.1f)))
        qa = utl_wrap_degrees_360(qa + 180);
    v[10] = qa;
    // (1 + cosI) / (1 - cosI) is the squared cotangent of half the inclination; cosI stays below
    // 1, so the divisor is not zero.
    v[11] = utl_wrap_degrees_360(Atan2Deg(SinDeg(2 * p), (1 + cosI) / (1 - cosI) / 6 - CosDeg(2 * p)));
}

void tide_astro_args_ios(std::uint32_t time, tide_astro& astro)
{
    utl_date_type date{};
    utl_convert_date_seconds(date, time, 0, 1);
    // Every instant of a month is moved to its 16th, so one set of arguments serves the whole
    // month and the day passed in has no effect.
    date.day = 16;
    int days = 0;
    for (int y = 1900; y < date.year; ++y) {
        MDB_date_type e;
        e.year = static_cast<std::uint16_t>(y);
        days += MDB_days_in_year(e);
    }
    // D counts days from 1900: whole years, then the day within the year, less half a day. The
    // small correction terms below use units of 10000 days.
    const double D = days + utl_day_of_year(date) - 0.5;
    const double d = D / 10000.0, d2 = d * d, d3 = d2 * d;
    float* v = astro.a;
    v[0] = 180;
    v[1] = AstroWrap(270.434164 + 13.1763965268 * D - 0.000085 * d2 + 0.000000039 * d3);
    v[2] = AstroWrap(279.696678 + 0.9856473354 * D + 0.00002267 * d2);
    v[3] = AstroWrap(334.329556 + 0.1114040803 * D - 0.0007739 * d2 - 0.00000026 * d3);
    v[4] = AstroWrap(281.220833 + 0.0000470684 * D + 0.0000339 * d2 + 0.00000007 * d3);
    // The node has the opposite sign from the one in tide_astro_args: it rises by 0.05295 degrees
    // a day where that one falls by 1934.142 a century. The satellite coefficients apply to this
    // sign.
    v[5] = AstroWrap(0.0529539222 * D - 259.183275 - 0.0001557 * d2 - 0.00000005 * d3);
    // From here on the slots hold daily rates, matched to bits 0 to 4 in BasicSpeedArg. The ios
    // flag set below tells the readers which meaning holds, so the two must change together.
    v[6] = 360;
    v[7] = static_cast<float>(13.1763965268 - 1.7e-12 * D + 1.17e-19 * D * D);
    v[8] = static_cast<float>(0.9856473354 + 4.534e-13 * D);
    v[9] = static_cast<float>(0.1114040803 - 1.5478e-11 * D - 7.8e-19 * D * D);
    v[10] = static_cast<float>(0.0000470684 + 6.78e-13 * D + 2.1e-19 * D * D);
    v[11] = 0;
    astro.ios = true;
}

bool tide_node_factor(const std::uint8_t* coding, const tide_astro& astro, float& f)
{
    const std::uint16_t mask = Mask(coding);
    // Bit 12 says that a formula number follows the coefficients: with coefficient bits 0 and 2
    // set it is coding[4]. Without the bit, formula 0 gives a factor of 1.
    const int formula = (mask & 0x1000u) ? coding[2 + CodingBytes(mask, kTideArgCount)] : 0;
    double c = 0, sI = 0;
    Inclination(astro.a[5], c, sI);
    // These are the squared cosine and sine of half the inclination.
    const double C = (1 + c) / 2, Sh = (1 - c) / 2;
    const double cos2P = CosDeg(2 * utl_wrap_degrees_360(astro.p_mid - astro.a[6]));
    double r = 0;
    switch (formula) {
    case 0: r = 1; break;
    case 1: r = (2.0 / 3.0 - sI * sI) * 1.9916352; break;
    case 2: r = sI * sI * 6.3371353; break;
    case 3: r = sI * C * 2.631579; break;
    case 4: r = c * sI * 2.772387; break;
    case 5: r = sI * Sh * 60.97561; break;
    case 6: r = C * C * 1.0924186; break;
    case 7: r = sI * sI * 6.3897767; break;
    case 8: r = C * (1 - 10 * Sh + 15 * Sh * Sh) * 1.7027073; break;
    case 9: r = C * C * C * 1.1418132; break;
    // The root's argument is at least 2.31 - 1.435 = 0.875, so it stays positive for any angle.
    case 10: r = sI * C / (0.38 / std::sqrt(1.435 * cos2P + 2.31)); break;
    case 11: {
        // t is the squared tangent of half the inclination. It stays below 0.065, so 6t is under
        // 0.4 and the root's argument, at least (1 - 6t)^2, cannot reach zero.
        const double t = (1 - c) / (1 + c);
        const double e = 1 / std::sqrt(1 - 12 * t * cos2P + 36 * t * t);
        r = C * C / (0.9154 * e);
        break;
    }
    case 12: {
        // a is the sine of twice the inclination. The angle a[7] must come from tide_astro_args;
        // in the ios kind that slot is a rate.
        const double a = 2 * sI * c;
        r = std::sqrt(a * (0.6001 * CosDeg(astro.a[7]) + 0.8965 * a) + 0.1006);
        break;
    }
    case 13: {
        const double a = sI * sI;
        r = std::sqrt(a * (2.7702 * CosDeg(2 * astro.a[7]) + 19.0444 * a) + 0.0981);
        break;
    }
    default: return false;
    }
    f = static_cast<float>(r);
    return true;
}

bool tide_ios_nodal(const std::uint8_t* coding, const tide_astro& astro, int number, tide_speed_arg& out)
{
    // The speed is final after this call; the satellites below change only the factor and the
    // argument.
    out = BasicSpeedArg(coding, astro);
    int count = 0;
    const std::uint8_t* sat = tide_ios_satellites(number, count);
    double x = 1, y = 0;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        // A satellite record has variable length: a flag byte, one signed byte for each of the low
        // four flags that is set, then a two-byte ratio. Bits 4 and 5 of the flags choose the
        // latitude factor. Every byte must be consumed, or the next record is read from the wrong
        // place.
        const std::uint8_t flags = *sat++;
        double theta = 0;
        // The coding's order is perigee, node, then a[4], which is not the order of the array.
        const float terms[3] = {astro.a[3], astro.a[5], astro.a[4]};
        for (int b = 0; b < 4; ++b) {
            if (!(flags & (1u << b))) continue;
            const auto k = static_cast<std::int8_t>(*sat++);
            theta += b < 3 ? k * static_cast<double>(terms[b]) : k * 0.01 * 360.0;
        }
        // The ratio is high byte first, unlike the mask, in ten-thousandths: bytes 1 and 119 give
        // 375, or 0.0375.
        const int ratio = (sat[0] << 8) | sat[1];
        sat += 2;
        const double r = LatitudeFactor((flags >> 4) & 3, astro.sin_lat, ok) * ratio * 0.0001;
        // The sum starts from the constituent itself as the vector (1, 0). One satellite of 0.0375
        // at 90 degrees gives a factor of about 1.0007 and turns the argument by 2.15 degrees;
        // without satellites both stay unchanged.
        x += r * CosDeg(static_cast<float>(theta));
        y += r * SinDeg(static_cast<float>(theta));
    }
    if (!ok) return false;
    out.f = static_cast<float>(std::sqrt(x * x + y * y));
    out.arg = utl_wrap_degrees_360(out.arg + Atan2Deg(y, x));
    return true;
}

bool tide_base_constituents(std::uint32_t time, tide_astro& astro)
{
    // The caller sets ios, and sin_lat for the ios kind, before the call. The arguments must be
    // filled before the loop, which reads them for each base constituent.
    if (astro.ios) tide_astro_args_ios(time, astro);
    else tide_astro_args(time, astro);
    for (int j = 0; j < kTideBaseCount; ++j) {
        const std::uint8_t* coding = tide_base_coding(j);
        if (astro.ios) {
            if (!tide_ios_nodal(coding, astro, kBaseNumbers[j], astro.base[j])) return false;
        } else {
            astro.base[j] = BasicSpeedArg(coding, astro);
            if (!tide_node_factor(coding, astro, astro.base[j].f)) return false;
        }
    }
    return true;
}

bool tide_constituent(const tide_astro& astro, int number, tide_speed_arg& out)
{
    if (number < 0 || number >= kTideConstituentCount) return false;
    if (number == kM7) {
        const tide_speed_arg& m2 = astro.base[kM2];
        // Compound codings hold whole multiples only, so this constituent at three and a half
        // times M2 is worked out apart.
        out.speed = 3.5f * m2.speed;
        out.arg = AstroWrap(3.5 * static_cast<double>(m2.arg));
        out.f = static_cast<float>(std::pow(static_cast<double>(m2.f), 3.5));
        return true;
    }
    const std::uint16_t entry = tide_table_entry(number);
    const std::uint8_t* coding = tide_table_coding(entry);
    // The high bit marks a coding in astronomical terms. Without it, the mask picks base
    // constituents and the coefficients are their multiples.
    if (entry & 0x8000u) {
        if (astro.ios) return tide_ios_nodal(coding, astro, number, out);
        out = BasicSpeedArg(coding, astro);
        return tide_node_factor(coding, astro, out.f);
    }
    const std::uint16_t mask = Mask(coding);
    const std::int8_t* k = reinterpret_cast<const std::int8_t*>(coding + 2);
    double speed = 0, arg = 0, f = 1;
    int at = 0;
    for (int j = 0; j < kTideBaseCount; ++j) {
        if (!(mask & (1u << j))) continue;
        const int m = k[at++];
        speed += m * static_cast<double>(astro.base[j].speed);
        arg += m * static_cast<double>(astro.base[j].arg);
        // The factor is applied even for a constituent that is subtracted, hence the magnitude. A
        // coding of twice M2 doubles its speed and argument and squares its factor; a multiple of
        // -1 subtracts the first two but still multiplies by the factor once.
        f *= std::pow(static_cast<double>(astro.base[j].f), std::abs(m));
    }
    out.speed = static_cast<float>(speed);
    out.arg = AstroWrap(arg);
    out.f = static_cast<float>(f);
    return true;
}

float tide_ios_sin_latitude(std::int32_t latitude)
{
    float degrees = static_cast<float>(latitude * (180.0 / 2147483648.0));
    // Latitudes nearer the equator than 5 degrees are moved out to it on their own side, -2 to -5
    // and 0 to +5, because one latitude factor divides by the sine.
    if (std::fabs(degrees) < 5.0f) degrees = degrees < 0 ? -5.0f : 5.0f;
    return static_cast<float>(SinDeg(degrees));
}

namespace {

// The period start a set is computed for: kind 0 the set's year, kind 2 its month (shift -1,
// 0 or +1 from the given date).
std::uint32_t PeriodTime(bool ios, int year, int month, int day, int shift)
{
    if (!ios) return tide_day_start(year + shift, 1, 1);
    if (shift == 0) return tide_day_start(year, month, day);
    int m = month + shift, y = year;
    // January less one month is December of the year before: 10 January 2024 with shift -1 gives
    // 31 December 2023.
    if (m < 1) m = 12, --y;
    if (m > 12) m = 1, ++y;
    return tide_day_start(y, m, shift < 0 ? tide_month_days(y, m) : 1);
}

} // namespace

bool tide_prepare_constituents(const tide_station_data& station, tide_workspace& ws, int year, int month, int day)
{
    if (station.count == 0 || station.constituents == nullptr) return false;
    bool any = false;
    for (int i = 0; i < station.count; ++i) any = any || station.constituents[i].amplitude != 0;
    if (!any) return false;
    ws.n = station.count;
    // period_code, ios and sin_lat must be set in the workspace beforehand. Code 0 needs one set;
    // otherwise set 1 is the next period for code 1 and the previous one for the rest.
    ws.periods = ws.period_code == 0 ? 1 : 2;
    // All speeds come first, then all arguments, then all factors, each set n wide. With 37
    // constituents and two sets, the factors of set 1 start at (4 + 1) * 37 = 185.
    ws.arrays.assign(static_cast<std::size_t>(3) * ws.n * ws.periods, 0.0f);
    const int shifts[2] = {0, ws.period_code == 1 ? 1 : -1};
    for (int set = 0; set < ws.periods; ++set) {
        tide_astro astro;
        astro.ios = ws.ios;
        astro.sin_lat = ws.sin_lat;
        if (!tide_base_constituents(PeriodTime(ws.ios, year, month, day, shifts[set]), astro)) return false;
        float* speed = ws.arrays.data() + set * ws.n;
        float* arg = ws.arrays.data() + (ws.periods + set) * ws.n;
        float* f = ws.arrays.data() + (2 * ws.periods + set) * ws.n;
        for (int i = 0; i < ws.n; ++i) {
            tide_speed_arg c;
            if (!tide_constituent(astro, station.constituents[i].number, c)) {
                // Empty arrays make tide_harmonic_value refuse the workspace, so a half-filled set
                // is not evaluated.
                ws.arrays.clear();
                return false;
            }
            speed[i] = c.speed;
            arg[i] = c.arg;
            f[i] = c.f;
        }
    }
    // What every evaluation needs of a constituent, worked out once.
    ws.terms.assign(static_cast<std::size_t>(2) * ws.n * ws.periods, 0.0);
    for (int set = 0; set < ws.periods; ++set) {
        double* amplitude = ws.terms.data() + 2 * set * ws.n;
        double* base = amplitude + ws.n;
        for (int i = 0; i < ws.n; ++i) {
            const tide_constituent_rec& c = station.constituents[i];
            // Amplitudes are stored in thousandths and phases as fractions of 2^32 of a turn, so a
            // phase of 2^30 takes 90 degrees off the argument.
            amplitude[i] = ws.f(set)[i] * (c.amplitude * 0.001);
            base[i] = ws.arg(set)[i] - c.phase * (360.0 / 4294967296.0);
        }
    }
    ws.half_hour.assign(static_cast<std::size_t>(3) * ws.n, 0.0);
    for (int i = 0; i < ws.n; ++i) {
        const std::int32_t step = Semicircle(ws.speed(0)[i] * 0.5);
        // Holds three runs of n for set 0 only: the slope weight, then the cosine and sine of half
        // an hour's turn. tide_slope_walk therefore has to stop where the adjacent set comes in.
        ws.half_hour[i] = ws.terms[i] * ws.speed(0)[i];
        ws.half_hour[ws.n + i] = utl::CosSemicircle(step) * kQ31;
        ws.half_hour[2 * ws.n + i] = utl::SinSemicircle(step) * kQ31;
    }
    ws.fine_turns.assign(static_cast<std::size_t>(2) * kTideFineStepCount * ws.n, 0.0);
    for (int k = 0; k < kTideFineStepCount; ++k) {
        // Each fine step owns a run of cosines followed by a run of sines, the layout
        // tide_rotor_slope indexes by 2 * step * n.
        double* cs = ws.fine_turns.data() + 2 * k * ws.n;
        for (int i = 0; i < ws.n; ++i) {
            const std::int32_t step = Semicircle(ws.speed(0)[i] * kTideFineSteps[k]);
            cs[i] = utl::CosSemicircle(step) * kQ31;
            cs[ws.n + i] = utl::SinSemicircle(step) * kQ31;
        }
    }
    return true;
}

bool tide_harmonic_value(int set, bool slope, const tide_workspace& ws, const tide_station_data& station,
                         double hour, float& value)
{
    if (ws.arrays.empty() || set >= ws.periods) return false;
    if (ws.terms.size() < static_cast<std::size_t>(2) * ws.n * ws.periods) return false;
    const double tau = hour - ws.set_offset[set];
    const float* speed = ws.speed(set);
    const double* amplitude = ws.terms.data() + 2 * set * ws.n;
    const double* base = amplitude + ws.n;
    double sum = 0;
    for (int i = 0; i < ws.n; ++i) {
        const std::int32_t angle = Semicircle(base[i] + speed[i] * tau);
        // The speed stays in degrees per hour, so the slope is larger than the true derivative by
        // 180 / pi; its sign and zeros are the same.
        if (slope) sum -= amplitude[i] * speed[i] * (utl::SinSemicircle(angle) * kQ31);
        else sum += amplitude[i] * (utl::CosSemicircle(angle) * kQ31);
    }
    // The mean level is a constant and so belongs to the height only.
    value = static_cast<float>(slope ? sum : station.z0 * 0.001 + sum);
    return true;
}

namespace {

// The weight of the adjacent set within half an hour of the switch (l = 2 (t - switch)).
double BlendWeight(double l)
{
    const double r = l * l;
    // The weight belongs to the later of the two periods: l = -1 gives 0, 0 gives 0.5 and 1 gives
    // 1. Its derivative is zero at both ends, so the curve joins each period without a kink.
    return ((3 * r - 10) * r + 15) * l / 16 + 0.5;
}

bool InBlend(const tide_workspace& ws, double hour)
{
    // Both ends are excluded; there the weight is exactly 0 or 1 and one set alone is enough.
    return ws.period_code != 0 && hour > ws.switch_hour - 0.5 && hour < ws.switch_hour + 0.5;
}

bool UsesAdjacent(const tide_workspace& ws, double hour)
{
    // With the switch at midnight + 24 for code 1, or at midnight for code 2, these limits meet
    // the blend window without a gap.
    return (ws.period_code == 1 && hour >= ws.midnight + 24.5) || (ws.period_code == 2 && hour <= ws.midnight - 0.5);
}

// The height of the blend from the current set's h0 and the adjacent set's h1.
double BlendHeight(const tide_workspace& ws, double hour, double h0, double h1)
{
    const double d = BlendWeight(2 * (hour - ws.switch_hour));
    // a is the earlier period and b the later one. For code 1 the current set is the earlier,
    // otherwise the adjacent set is.
    const double a = ws.period_code == 1 ? h0 : h1, b = ws.period_code == 1 ? h1 : h0;
    return a + d * (b - a);
}

} // namespace

bool tide_value(const tide_workspace& ws, const tide_station_data& station, double hour, bool slope, float& value)
{
    // Simplified stations use only ws.shm and need no prepared constituents.
    if (station.kind == kTideKindSimplified) {
        value = static_cast<float>(slope ? tide_shm_slope(ws.shm, hour) * 65536.0 : tide_shm_height(ws.shm, hour));
        return true;
    }
    float v = 0;
    if (InBlend(ws, hour)) {
        float h0 = 0, h1 = 0;
        // Both heights are needed for a slope too, where their difference is one of the terms.
        if (!tide_harmonic_value(0, false, ws, station, hour, h0) || !tide_harmonic_value(1, false, ws, station, hour, h1))
            return false;
        if (!slope) {
            value = static_cast<float>(BlendHeight(ws, hour, h0, h1));
            return true;
        }
        float s0 = 0, s1 = 0;
        if (!tide_harmonic_value(0, true, ws, station, hour, s0) || !tide_harmonic_value(1, true, ws, station, hour, s1))
            return false;
        const double l = 2 * (hour - ws.switch_hour), r = l * l;
        const double d = BlendWeight(l), c = ((r - 30) * r + 15) / 16;
        const bool next = ws.period_code == 1;
        const double a = next ? h0 : h1, b = next ? h1 : h0, sa = next ? s0 : s1, sb = next ? s1 : s0;
        v = static_cast<float>(sa + d * (sb - sa) + c * (b - a));
    } else if (!tide_harmonic_value(UsesAdjacent(ws, hour) ? 1 : 0, slope, ws, station, hour, v)) {
        return false;
    }
    // Slopes leave here scaled by 65536, as they do from tide_slope_walk and tide_rotor_slope, so
    // values from the three can be compared.
    value = slope ? v * 65536.0f : v;
    return true;
}

int tide_slope_walk(const tide_workspace& ws, const tide_station_data& station, double& t, double dt, bool positive,
                    int limit, bool& turned, tide_slope_rotor* rotor)
{
    turned = false;
    if (rotor) rotor->valid = false;
    const auto plain = [&ws](double h) { return !InBlend(ws, h) && !UsesAdjacent(ws, h); };
    const std::size_t n = ws.n;
    // A return of 0 leaves t unchanged and means this shortcut does not apply: it needs a harmonic
    // station, steps of exactly half an hour and a first step that set 0 alone covers.
    if (station.kind == kTideKindSimplified || std::fabs(dt) != 0.5 || ws.half_hour.size() != 3 * n ||
        ws.terms.size() < 2 * n || limit <= 0 || !plain(t + dt))
        return 0;
    const float* speed = ws.speed(0);
    const double* base = ws.terms.data() + n;
    const double* weight = ws.half_hour.data();
    const double* cs = weight + n;
    const double* sn = cs + n;
    // Going back in time negates only the sine of the step, so one table serves both directions.
    const double sign = dt > 0 ? 1.0 : -1.0;
    std::vector<double> xy(2 * n);
    double* x = xy.data();
    double* y = x + n;
    const double tau = t - ws.set_offset[0];
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t angle = Semicircle(base[i] + speed[i] * tau);
        x[i] = utl::CosSemicircle(angle) * kQ31;
        y[i] = utl::SinSemicircle(angle) * kQ31;
    }
    int steps = 0;
    while (steps < limit && plain(t + dt)) {
        t += dt;
        ++steps;
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // The new cosine is kept aside because the sine's line still needs the old one.
            const double nx = x[i] * cs[i] - y[i] * sign * sn[i];
            y[i] = x[i] * sign * sn[i] + y[i] * cs[i];
            x[i] = nx;
            sum -= weight[i] * y[i];
        }
        const float s = static_cast<float>(sum) * 65536.0f;
        // The limit lies below 2^31, so the integer conversion that follows is always in range. On
        // this return t has already moved and the rotor stays invalid.
        if (!std::isfinite(s) || std::fabs(s) > 2.0e9f) return -1;
        // The fraction is cut off first, so a scaled slope of 0.5 counts as zero, and zero counts
        // as not positive. When turned is set, the sign changed between t - dt and t.
        if ((static_cast<std::int32_t>(s) > 0) != positive) {
            turned = true;
            break;
        }
    }
    if (rotor) {
        // The rotor takes over the cosines and sines at the final t, so finer steps can go on from
        // there without evaluating the constituents again.
        rotor->t = t;
        rotor->x.assign(x, x + n);
        rotor->y.assign(y, y + n);
        rotor->valid = true;
    }
    return steps;
}

bool tide_rotor_slope(const tide_workspace& ws, tide_slope_rotor& rotor, int step, double sign, bool move, float& slope)
{
    const std::size_t n = ws.n;
    const double to = rotor.t + sign * kTideFineSteps[step];
    if (!rotor.valid || step < 0 || step >= kTideFineStepCount || ws.fine_turns.size() != 2 * kTideFineStepCount * n ||
        rotor.x.size() != n || InBlend(ws, to) || UsesAdjacent(ws, to)) {
        // Once invalid, the rotor refuses every later call until another walk fills it.
        rotor.valid = false;
        return false;
    }
    const double* weight = ws.half_hour.data();
    const double* cs = ws.fine_turns.data() + 2 * step * n;
    const double* sn = cs + n;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = rotor.x[i] * sign * sn[i] + rotor.y[i] * cs[i];
        // Without move this only probes the slope at the new time. x is worked out from the old y,
        // so y is stored last.
        if (move) rotor.x[i] = rotor.x[i] * cs[i] - rotor.y[i] * sign * sn[i], rotor.y[i] = y;
        sum -= weight[i] * y;
    }
    if (move) rotor.t = to;
    slope = static_cast<float>(sum) * 65536.0f;
    return true;
}

namespace {

// Heights of one set at hours t0 + k dt. Each constituent's cosine goes from one sample to the
// next by the recurrence cos(a + b) = 2 cos b cos a - cos(a - b) from its first two values instead
// of being evaluated afresh (its error grows by about one rounding a sample, a few billionths of
// a foot over a day). Four constituents go side by side, so that their steps do not wait on one
// another.
void HarmonicSeries(int set, const tide_workspace& ws, const tide_station_data& station, double t0, double dt,
                    int count, std::vector<double>& out)
{
    constexpr int kLanes = 4;
    out.assign(static_cast<std::size_t>(count), station.z0 * 0.001);
    const double tau0 = t0 - ws.set_offset[set];
    const float* speed = ws.speed(set);
    const double* amplitude = ws.terms.data() + 2 * set * ws.n;
    const double* base = amplitude + ws.n;
    for (int first = 0; first < ws.n; first += kLanes) {
        // The cosine at the sample, at the one before, and twice the cosine of the step.
        double a[kLanes] = {}, x[kLanes] = {}, before[kLanes] = {}, twice[kLanes] = {};
        // In the last group, lanes beyond n keep an amplitude of zero and add nothing: 37
        // constituents make ten groups, the last with one lane in use.
        for (int lane = 0; lane < kLanes && first + lane < ws.n; ++lane) {
            const int i = first + lane;
            a[lane] = amplitude[i];
            const std::int32_t start = Semicircle(base[i] + speed[i] * tau0);
            const std::int32_t step = Semicircle(speed[i] * dt);
            const double cs = utl::CosSemicircle(step) * kQ31, sn = utl::SinSemicircle(step) * kQ31;
            x[lane] = utl::CosSemicircle(start) * kQ31;
            // This is the cosine one step before the start, from cos(a - b) = cos a cos b + sin a
            // sin b; the recurrence needs two values to begin.
            before[lane] = x[lane] * cs + utl::SinSemicircle(start) * kQ31 * sn;
            twice[lane] = 2 * cs;
        }
        double* o = out.data();
        for (int k = 0; k < count; ++k) {
            o[k] += a[0] * x[0] + a[1] * x[1] + a[2] * x[2] + a[3] * x[3];
            for (int lane = 0; lane < kLanes; ++lane) {
                const double next = twice[lane] * x[lane] - before[lane];
                before[lane] = x[lane];
                x[lane] = next;
            }
        }
    }
}

} // namespace

bool tide_value_series(const tide_workspace& ws, const tide_station_data& station, double t0, double dt, int count,
                       float* heights)
{
    if (station.kind == kTideKindSimplified) {
        for (int k = 0; k < count; ++k) heights[k] = static_cast<float>(tide_shm_height(ws.shm, t0 + k * dt));
        return true;
    }
    if (ws.terms.size() < static_cast<std::size_t>(2) * ws.n * ws.periods) return false;
    std::vector<double> h0, h1;
    HarmonicSeries(0, ws, station, t0, dt, count, h0);
    if (ws.periods == 2) HarmonicSeries(1, ws, station, t0, dt, count, h1);
    for (int k = 0; k < count; ++k) {
        // The time is worked out from k each time, so rounding does not build up and move the
        // switch between sets.
        const double t = t0 + k * dt;
        const auto i = static_cast<std::size_t>(k);
        double h = h0[i];
        // With code 1, midnight 0 and the switch at 24, hour 23.5 takes h0, hour 24 the mean of
        // both and hour 24.5 takes h1.
        if (InBlend(ws, t)) h = BlendHeight(ws, t, h0[i], h1[i]);
        else if (UsesAdjacent(ws, t)) h = h1[i];
        heights[k] = static_cast<float>(h);
    }
    return true;
}
