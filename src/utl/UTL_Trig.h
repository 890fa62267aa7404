#ifndef UTL_TRIG_H
#define UTL_TRIG_H
// UTL_Trig.h - angle wrapping in radians and degrees, two-argument arctangents, and the integer
// trigonometry on semicircle angles (2^31 = 180 degrees) with Q31 results.
//
// The integer functions use 32- and 64-bit integer arithmetic only and give the same bits on
// every machine; the map engine uses the same kernels. Q31: value / 2^31, +1 written 0x7FFFFFFF.

#include <cstdint>

// Radian constants with 15 significant digits, slightly below the true values; results that
// other parts compare (wrap limits, atan2 of a negative x) depend on these exact figures.
constexpr double kUtlPi = 3.14159265358979;
constexpr double kUtlTwoPi = 6.28318530717958;
constexpr double kUtlHalfPi = 1.570796326794895;
constexpr float kUtlPiFloat = 3.1415927f;
constexpr float kUtlTwoPiFloat = 6.2831855f;
constexpr float kUtlHalfPiFloat = 1.5707964f;

// Each wraps x in place and returns it. A NaN or infinite angle becomes NaN.
double utl_wrap_angle_pi(double& x);       // into (-pi, pi]
float utl_wrap_angle_pi_float(float& x);   // into (-pi, pi]
double utl_wrap_angle_half_pi(double& x);  // modulo pi into (-pi/2, pi/2]

// Degrees into [0, 360) and [-180, 180). NaN and infinities give NaN.
float utl_wrap_degrees_360(float x);
float utl_wrap_degrees_180(float x);

// Angle of the vector (x, y) in radians, in (-pi, pi]; (0, 0) gives 0.
double utl_atan2(const double& y, const double& x);
float utl_atan2_float(const float& y, const float& x);

// a / b as a Q31 fraction, saturated to 0x7FFFFFFF or 0x80000000 when |a| >= |b| (also b = 0).
std::int32_t utl_fixed_divide(std::int32_t a, std::int32_t b);

// x is a ratio t as t * 2^32 with |t| <= 1/4; the result is atan(t) * 2^32 / pi.
std::int32_t utl_atan_kernel(std::int32_t x);

// r is a ratio in [0, 1) as a Q31 fraction; the result is atan(r) as a semicircle angle.
std::int32_t utl_atan_semicircle(std::int32_t r);

// Cosine of a semicircle angle within [-0x20000000, 0x20000000), as a Q31 fraction.
std::int32_t utl_cos_kernel(std::int32_t angle);

namespace utl {

// The angle of the vector (x, y), both on any one scale, as a semicircle angle. Never returns
// 0x80000000: the negative x axis is 0x80000001. (0, 0) gives 0x40000000.
std::int32_t Atan2Semicircle(std::int32_t x, std::int32_t y);

// Sine and cosine of any semicircle angle as Q31 fractions, within about two units of 2^-31.
std::int32_t SinSemicircle(std::int32_t angle);
std::int32_t CosSemicircle(std::int32_t angle);

} // namespace utl

#endif
