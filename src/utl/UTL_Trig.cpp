#include "utl/UTL_Trig.h"

#include "glo/GLO_Exception.h"
#include "utl/UTL_FixedPoint.h"

#include <cmath>
#include <limits>

using utl::detail::High;
using utl::detail::MulShift;
using utl::detail::WrapAdd;

namespace {

// Sine of a semicircle angle within [-0x20000000, 0x20000000) (plus or minus 45 degrees) as a
// Q31 fraction. Integer arithmetic only, so the result is the same on every machine.
std::int32_t UtlTrigSinSeries(std::int32_t angle)
{
    // theta in radians as a Q31 fraction (0x6487ED51 / 2^32 is pi / 8); the series runs to
    // theta^13 in nested form, each step 1 - theta^2 / (n (n + 1)) times the next.
    struct Step_t {
        std::int32_t factor;
        int shift;
    };
    static constexpr Step_t kSteps[] = {
        {0x4A7904A7, 5}, {0x71C71C71, 5}, {0x61861861, 4}, {0x66666666, 3}, {0x55555555, 1},
    };
    const std::int32_t theta = MulShift(angle, 0x6487ED51, 29);
    const std::int32_t e = MulShift(theta, theta, 31);
    std::int32_t v = 0x7FFFFFFF - (High(e, 0x69069069) >> 6);
    for (const Step_t& step : kSteps) {
        const std::int32_t p = MulShift(v, e, 31);
        v = 0x7FFFFFFF - (High(p, step.factor) >> step.shift);
    }
    return MulShift(v, theta, 31);
}

} // namespace
using utl::detail::WrapNeg;

namespace {

constexpr std::int32_t kQ31One = 0x7FFFFFFF;
constexpr std::int32_t kMinInt32 = std::numeric_limits<std::int32_t>::min();

// |a|, taking the magnitude of -2^31 as 0x7FFFFFFF.
std::int32_t Magnitude(std::int32_t a)
{
    if (a == kMinInt32) return kQ31One;
    return a < 0 ? -a : a;
}

// fmod keeps the sign of x and is exact, so one correction step lands in (-period/2, period/2].
double WrapModulo(double x, double period, double limit)
{
    const double r = std::fmod(x, period);
    if (r > limit) return r - period;
    if (r <= -limit) return r + period;
    return r;
}

} // namespace

double utl_wrap_angle_pi(double& x)
{
    x = WrapModulo(x, kUtlTwoPi, kUtlPi);
    return x;
}

double utl_wrap_angle_half_pi(double& x)
{
    x = WrapModulo(x, kUtlPi, kUtlHalfPi);
    return x;
}

float utl_wrap_angle_pi_float(float& x)
{
    const double period = kUtlTwoPiFloat;
    const double limit = kUtlPiFloat;
    if (!std::isfinite(x)) {
        x = std::numeric_limits<float>::quiet_NaN();
        return x;
    }
    // The whole number of turns is counted in single precision. Beyond the range of a 32-bit
    // count, or where its rounding leaves the result outside the range, an exact fmod stands in.
    const double k = std::trunc(x * 0.15915494f);
    double r = std::numeric_limits<double>::infinity();
    if (std::fabs(k) < 2147483648.0) {
        r = static_cast<double>(x) - k * period;
        if (r > limit) r -= period;
        else if (r <= -limit) r += period;
    }
    if (!(r > -limit && r <= limit)) r = WrapModulo(x, period, limit);
    x = static_cast<float>(r);
    return x;
}

float utl_wrap_degrees_360(float x)
{
    // Equal to adding or subtracting 360 step by step for every angle where such steps are exact,
    // and bounded in time for every other one.
    if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
    float r = std::fmod(x, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float utl_wrap_degrees_180(float x)
{
    float r = utl_wrap_degrees_360(x);
    if (r >= 180.0f) r -= 360.0f;
    return r;
}

double utl_atan2(const double& y, const double& x)
{
    if (x == 0.0) {
        if (y > 0.0) return kUtlHalfPi;
        if (y < 0.0) return -kUtlHalfPi;
        return y == 0.0 ? 0.0 : y;
    }
    const double a = std::atan(y / x);
    if (x > 0.0) return a;
    double r = a + kUtlPi;
    return utl_wrap_angle_pi(r);
}

float utl_atan2_float(const float& y, const float& x)
{
    if (x == 0.0f) {
        if (y > 0.0f) return kUtlHalfPiFloat;
        if (y < 0.0f) return -kUtlHalfPiFloat;
        return y == 0.0f ? 0.0f : y;
    }
    const float a = std::atan(y / x);
    if (x > 0.0f) return a;
    float r = a + kUtlPiFloat;
    return utl_wrap_angle_pi_float(r);
}

std::int32_t utl_fixed_divide(std::int32_t a, std::int32_t b)
{
    if (Magnitude(a) >= Magnitude(b)) return (a < 0) == (b < 0) ? kQ31One : kMinInt32;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * 0x80000000LL / b);
}

std::int32_t utl_atan_kernel(std::int32_t x)
{
    // Pade form t (945 + 735 t^2 + 64 t^4) / (945 + 1050 t^2 + 225 t^4); 0x76200000 stands for 945.
    glo::Assert(x >= -0x40000000 && x <= 0x40000000, __FILE__, __LINE__);
    const std::int32_t c = MulShift(x, x, 30);
    const std::int32_t f = MulShift(c, c, 30);
    const std::int32_t den = (High(c, 0x41A00000) >> 1) + (High(f, 0x1C200000) >> 6) + 0x76200000;
    const std::int32_t num = (High(c, 0x5BE00000) >> 2) + (f >> 11) + 0x76200000;
    const auto h = static_cast<std::int32_t>(static_cast<std::int64_t>(num) * 0x40000000LL / den);
    const std::int32_t m = MulShift(h, x, 30);
    return High(m, 0x517CC1B6);  // 2^32 / pi, rounded down, less one
}

std::int32_t utl_atan_semicircle(std::int32_t r)
{
    glo::Assert(r >= 0, __FILE__, __LINE__);
    // atan r = atan c + atan((r - c) / (1 + r c)) with c = 0, 1/2 or 1.
    static constexpr std::int32_t kAtanOfC[] = {0, 0x12E4051D, 0x20000000};
    const unsigned b = ((static_cast<std::uint32_t>(r) + 0x20000000u) >> 30) & 3u;
    if (b == 0) return utl_atan_kernel(r * 2) / 2;
    const std::int64_t offset = static_cast<std::int64_t>(r) - static_cast<std::int64_t>(b) * 0x40000000LL;
    const std::int32_t t = utl_fixed_divide(static_cast<std::int32_t>(offset), (r >> (3 - b)) + 0x40000000);
    return kAtanOfC[b] + utl_atan_kernel(t) / 2;
}

std::int32_t utl_cos_kernel(std::int32_t angle)
{
    // Taylor series to theta^12 in nested form, as the sine series of the map engine.
    struct Step_t {
        std::int32_t factor;
        int shift;
    };
    static constexpr Step_t kSteps[] = {
        {0x5B05B05B, 5}, {0x49249249, 4}, {0x44444444, 3}, {0x55555555, 2},
    };
    const std::int32_t theta = MulShift(angle, 0x6487ED51, 29);
    const std::int32_t e = MulShift(theta, theta, 31);
    std::int32_t v = kQ31One - (High(e, 0x7C1F07C2) >> 6);
    for (const Step_t& step : kSteps) {
        const std::int32_t p = MulShift(v, e, 31);
        v = kQ31One - (High(p, step.factor) >> step.shift);
    }
    return kQ31One - High(v, e);
}

namespace utl {

std::int32_t Atan2Semicircle(std::int32_t x, std::int32_t y)
{
    const std::int32_t c = Magnitude(x);
    const std::int32_t e = Magnitude(y);
    std::int32_t d;
    if (c == 0) d = 0x40000000;
    else if (e == 0) d = 0;
    else if (c == e) d = 0x20000000;
    else if (e < c) d = utl_atan_semicircle(utl_fixed_divide(e, c));
    else d = 0x40000000 - utl_atan_semicircle(utl_fixed_divide(c, e));
    if (x < 0) d = WrapAdd(WrapNeg(d), kMinInt32);
    if (y < 0) d = WrapNeg(d);
    return d == kMinInt32 ? kMinInt32 + 1 : d;
}

std::int32_t SinSemicircle(std::int32_t angle)
{
    const auto s = static_cast<std::uint32_t>(WrapAdd(angle, 0x20000000));
    const unsigned quadrant = (s >> 30) & 3u;
    const std::int32_t r = static_cast<std::int32_t>(s & 0x3FFFFFFFu) - 0x20000000;
    switch (quadrant) {
    case 0: return UtlTrigSinSeries(r);
    case 1: return utl_cos_kernel(r);
    case 2: return -UtlTrigSinSeries(r);
    default: return -utl_cos_kernel(r);
    }
}

std::int32_t CosSemicircle(std::int32_t angle)
{
    return SinSemicircle(WrapAdd(angle, 0x40000000));
}

} // namespace utl
