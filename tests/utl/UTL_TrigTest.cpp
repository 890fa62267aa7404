#include "utl/UTL_Trig.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kTwo31 = 2147483648.0;
constexpr double kSemicircle = M_PI / kTwo31;

std::int32_t S32(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

// Deterministic arguments spread over the whole 32-bit range.
struct Lcg_t {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 32);
    }
};

// A true value in Q31 units, +1 saturating as the format does.
double Q31(double x)
{
    return std::min(x * kTwo31, 2147483647.0);
}

// |a - b| for semicircle angles, taken around the circle.
double AngleError(std::int32_t a, double b)
{
    double d = std::fmod(a - b, 4294967296.0);
    if (d > kTwo31) d -= 4294967296.0;
    if (d < -kTwo31) d += 4294967296.0;
    return std::fabs(d);
}

// Worked examples of the integer functions.
TEST(SemicircleTrig, ExactValues)
{
    struct Row_t {
        const char* label;
        std::uint32_t angle;
        std::uint32_t sine;
        std::uint32_t cosine;
    };
    const Row_t rows[] = {
        {"0", 0x00000000, 0x00000000, 0x7FFFFFFF},
        {"45 degrees", 0x20000000, 0x5A82799A, 0x5A82799A},
        {"90 degrees", 0x40000000, 0x7FFFFFFF, 0x00000000},
        {"180 degrees", 0x80000000, 0x00000000, 0x80000001},
        {"-90 degrees", 0xC0000000, 0x80000001, 0x00000000},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(utl::SinSemicircle(S32(row.angle)), S32(row.sine)) << row.label;
        EXPECT_EQ(utl::CosSemicircle(S32(row.angle)), S32(row.cosine)) << row.label;
    }
}

// Bit patterns of an independent model of the integer recipes (a Python transcription, with its
// own 64-bit products and shifts), which agreed with these functions on 100 000 random arguments.
// Libm agreement within a few units would not notice a step that rounds differently; the engine
// shares these kernels and compares results exactly.
TEST(SemicircleTrig, BitsOfTheRecipe)
{
    struct SineRow_t {
        std::uint32_t angle;
        std::uint32_t sine;
        std::uint32_t cosine;
    };
    const SineRow_t sines[] = {
        {0x1FFFFFFF, 0x5A827997, 0x5A82799D},  // last angle of the sine series
        {0x5FFFFFFF, 0x5A82799D, 0xA57D8669},  // last angle of the cosine kernel
        {0x60000000, 0x5A82799A, 0xA57D8666},
        {0x9FFFFFFF, 0xA57D8669, 0xA57D8663},
        {0xE0000000, 0xA57D8666, 0x5A82799A},
        {0x0000CAFE, 0x00027DB7, 0x7FFFFFFA},
        {0xDEADBEEF, 0xA29A6D86, 0x5787030B},
        {0x1E7EA419, 0x571ACE27, 0x5DCA854F},
        {0x51C9BC70, 0x73FE684F, 0xC9E02BDA},
        {0x80A4DF5A, 0xFDFA0F38, 0x800417F7},
        {0xF38B2FFC, 0xD9796146, 0x7A10875D},
    };
    for (const SineRow_t& row : sines) {
        EXPECT_EQ(utl::SinSemicircle(S32(row.angle)), S32(row.sine)) << std::hex << row.angle;
        EXPECT_EQ(utl::CosSemicircle(S32(row.angle)), S32(row.cosine)) << std::hex << row.angle;
    }
    struct AtanRow_t {
        std::int32_t x, y;
        std::uint32_t angle;
    };
    const AtanRow_t atans[] = {
        {1000, 250, 0x09FB385B},        // ratio 1/4, the first reduction
        {1000, 750, 0x1A37F5C5},        // ratio 3/4, the second
        {-123456, 789, 0x7FBD574B},
        {7, -100000, 0xC000BAE9},
        {2147483647, std::numeric_limits<std::int32_t>::min(), 0xE0000000},
        {-75161614, -3888295, 0x821B1BC7},
        {-862, -12404, 0xBD2C515B},
        {6891, -59270, 0xC4B74355},
        {-4080, 14800692, 0x4002E011},
        {154210914, 1931252818, 0x3CC0E54A},
    };
    for (const AtanRow_t& row : atans)
        EXPECT_EQ(utl::Atan2Semicircle(row.x, row.y), S32(row.angle)) << row.x << ", " << row.y;
}

// Against libm: within three units of 2^-31 over the whole circle and at every quadrant edge,
// where the sine series and the cosine kernel take over from each other.
TEST(SemicircleTrig, SineAndCosineFollowLibm)
{
    double worst = 0.0;
    std::int32_t worstAngle = 0;
    auto check = [&](std::int32_t a) {
        const double error = std::max(std::fabs(utl::SinSemicircle(a) - Q31(std::sin(a * kSemicircle))),
                                      std::fabs(utl::CosSemicircle(a) - Q31(std::cos(a * kSemicircle))));
        if (error > worst) {
            worst = error;
            worstAngle = a;
        }
    };
    for (std::uint32_t edge = 0x20000000;; edge += 0x40000000) {
        for (int delta = -3; delta <= 3; ++delta) check(S32(edge + static_cast<std::uint32_t>(delta)));
        if (edge == 0xE0000000) break;
    }
    Lcg_t lcg;
    for (int i = 0; i < 200000; ++i) check(S32(lcg.Next()));
    EXPECT_LE(worst, 3.0) << "at 0x" << std::hex << worstAngle;
}

TEST(SemicircleTrig, Atan2ExactValues)
{
    struct Row_t {
        const char* label;
        std::int32_t x, y;
        std::uint32_t angle;
    };
    const Row_t rows[] = {
        {"east", 1, 0, 0x00000000},
        {"north", 0, 1, 0x40000000},
        {"south", 0, -1, 0xC0000000},
        {"north-east", 1, 1, 0x20000000},
        {"south-west", -1, -1, 0xA0000000},
        {"west is never 0x80000000", -5, 0, 0x80000001},
        {"origin", 0, 0, 0x40000000},
        {"3-4-5 triangle", 3, 4, 0x25C80A3B},
        {"most negative x", std::numeric_limits<std::int32_t>::min(), 0, 0x80000001},
    };
    for (const Row_t& row : rows) EXPECT_EQ(utl::Atan2Semicircle(row.x, row.y), S32(row.angle)) << row.label;
}

// Against libm on vectors of every scale and direction, including the ratios 1/4 and 3/4 where
// the arctangent's reduction changes.
TEST(SemicircleTrig, Atan2FollowsLibm)
{
    double worst = 0.0;
    std::int32_t worstX = 0;
    std::int32_t worstY = 0;
    auto check = [&](std::int32_t x, std::int32_t y) {
        if (x == 0 && y == 0) return;  // 90 degrees by definition
        const std::int32_t got = utl::Atan2Semicircle(x, y);
        EXPECT_NE(got, std::numeric_limits<std::int32_t>::min()) << x << ", " << y;
        const double error = AngleError(got, std::atan2(double(y), double(x)) / kSemicircle);
        if (error > worst) {
            worst = error;
            worstX = x;
            worstY = y;
        }
    };
    for (const std::int32_t r : {0x1FFFFFFF, 0x20000000, 0x20000001, 0x5FFFFFFF, 0x60000000, 0x60000001}) {
        check(1 << 30, r >> 1);
        check(-(1 << 30), -(r >> 1));
    }
    Lcg_t lcg;
    for (int i = 0; i < 200000; ++i) {
        const int shift = static_cast<int>(lcg.Next() % 31);
        check(S32(lcg.Next()) >> shift, S32(lcg.Next()) >> shift);
    }
    EXPECT_LE(worst, 3.0) << "at (" << worstX << ", " << worstY << ")";
}

TEST(SemicircleTrig, AtanOfRatio)
{
    EXPECT_EQ(utl_atan_semicircle(0), 0);
    EXPECT_EQ(utl_atan_semicircle(0x40000000), 0x12E4051D);  // atan 1/2
    EXPECT_EQ(utl_atan_semicircle(0x7FFFFFFF), 0x20000000);  // atan 1
    EXPECT_THROW(utl_atan_semicircle(-1), glo::Assert_t);
    EXPECT_THROW(utl_atan_kernel(0x40000001), glo::Assert_t);
}

TEST(FixedDivide, SaturatesAndTruncates)
{
    struct Row_t {
        std::int32_t a, b;
        std::uint32_t result;
    };
    const Row_t rows[] = {
        {1, 2, 0x40000000},
        {-1, 2, 0xC0000000},
        {2, 1, 0x7FFFFFFF},
        {5, 5, 0x7FFFFFFF},
        {-5, 5, 0x80000000},
        {0, 0, 0x7FFFFFFF},
        {3, 0, 0x7FFFFFFF},
        {-3, 0, 0x80000000},  // the sign bits differ
        {0, 7, 0x00000000},
        {1, 3, 0x2AAAAAAA},   // truncated toward zero
        {-1, 3, 0xD5555556},
        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF},
        {1, std::numeric_limits<std::int32_t>::min(), 0xFFFFFFFF},
    };
    for (const Row_t& row : rows)
        EXPECT_EQ(utl_fixed_divide(row.a, row.b), S32(row.result)) << row.a << " / " << row.b;
}

TEST(AngleWrap, Radians)
{
    struct Row_t {
        const char* label;
        double x;
        double pi;      // utl_wrap_angle_pi
        double halfPi;  // utl_wrap_angle_half_pi
    };
    const Row_t rows[] = {
        {"pi stays", kUtlPi, kUtlPi, 0.0},
        {"-pi becomes +pi", -kUtlPi, kUtlPi, 0.0},
        {"7", 7.0, 0.71681469282042, 0.71681469282042},
        {"-7", -7.0, -0.71681469282042, -0.71681469282042},
        {"half pi", kUtlHalfPi, kUtlHalfPi, kUtlHalfPi},
        {"-half pi", -kUtlHalfPi, -kUtlHalfPi, kUtlHalfPi},
        {"2", 2.0, 2.0, 2.0 - kUtlPi},
        {"a million turns", 1e6 * kUtlTwoPi + 0.25, 0.25, 0.25},
    };
    for (const Row_t& row : rows) {
        double a = row.x;
        double b = row.x;
        EXPECT_NEAR(utl_wrap_angle_pi(a), row.pi, 1e-9) << row.label;
        EXPECT_NEAR(utl_wrap_angle_half_pi(b), row.halfPi, 1e-9) << row.label;
    }
    for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
        double x = bad;
        EXPECT_TRUE(std::isnan(utl_wrap_angle_pi(x)));
    }
}

// The single-precision wrap counts turns in float; huge and non-finite angles must still come
// back in range (or NaN) at once.
TEST(AngleWrap, RadiansSinglePrecision)
{
    for (const float x : {0.0f, 1.0f, 3.1415927f, -3.1415927f, 7.0f, -7.0f, 100.0f, -12345.678f, 1e9f, -1e9f, 1e20f,
                          3e38f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()}) {
        float w = x;
        utl_wrap_angle_pi_float(w);
        EXPECT_GT(w, -kUtlPiFloat) << x;
        EXPECT_LE(w, kUtlPiFloat) << x;
        if (std::fabs(x) < 1e5f) {
            // The single-precision period is 1.7e-7 above the double one; at +-pi the two
            // limits may fall on either side.
            EXPECT_NEAR(std::remainder(w - static_cast<double>(x), 2 * M_PI), 0.0, 1e-6 + std::fabs(x) * 4e-8) << x;
        }
    }
    float pi = -3.1415927f;
    EXPECT_EQ(utl_wrap_angle_pi_float(pi), 3.1415927f);
    for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        float x = bad;
        EXPECT_TRUE(std::isnan(utl_wrap_angle_pi_float(x)));
    }
}

// Degrees wrap by fmod: the results of stepping by 360 for ordinary angles, and a prompt answer
// for angles where stepping would never end.
TEST(AngleWrap, Degrees)
{
    struct Row_t {
        const char* label;
        float x;
        float w360;
        float w180;
    };
    const Row_t rows[] = {
        {"-30", -30.0f, 330.0f, -30.0f},
        {"720", 720.0f, 0.0f, 0.0f},
        {"180", 180.0f, 180.0f, -180.0f},
        {"179.5", 179.5f, 179.5f, 179.5f},
        {"-0.1", -0.1f, -0.1f + 360.0f, (-0.1f + 360.0f) - 360.0f},
        {"tiny negative rounds to 360, so 0", -1e-10f, 0.0f, 0.0f},
        {"-1000.25", -1000.25f, 79.75f, 79.75f},
        {"1e10", 1e10f, 280.0f, -80.0f},
        {"-1e10", -1e10f, 80.0f, 80.0f},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(utl_wrap_degrees_360(row.x), row.w360) << row.label;
        EXPECT_EQ(utl_wrap_degrees_180(row.x), row.w180) << row.label;
    }
    const float huge = utl_wrap_degrees_360(3e38f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LT(huge, 360.0f);
    for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(utl_wrap_degrees_360(bad)));
        EXPECT_TRUE(std::isnan(utl_wrap_degrees_180(bad)));
    }
}

TEST(Atan2Radians, AxesAndQuadrants)
{
    struct Row_t {
        const char* label;
        double y, x;
        double angle;
    };
    const Row_t rows[] = {
        {"origin", 0.0, 0.0, 0.0},
        {"negative x axis", 0.0, -1.0, kUtlPi},
        {"negative y axis", -1.0, 0.0, -kUtlHalfPi},
        {"positive y axis", 2.0, 0.0, kUtlHalfPi},
        {"first quadrant", 1.0, 1.0, M_PI / 4},
        {"second quadrant", 1.0, -1.0, 3 * M_PI / 4},
        {"third quadrant", -1.0, -1.0, -3 * M_PI / 4},
        {"fourth quadrant", -1.0, 1.0, -M_PI / 4},
    };
    for (const Row_t& row : rows) {
        EXPECT_NEAR(utl_atan2(row.y, row.x), row.angle, 1e-13) << row.label;
        EXPECT_NEAR(utl_atan2_float(static_cast<float>(row.y), static_cast<float>(row.x)), row.angle, 1e-6)
            << row.label;
    }
    EXPECT_EQ(utl_atan2(0.0, -1.0), kUtlPi);
    EXPECT_EQ(utl_atan2_float(0.0f, -1.0f), kUtlPiFloat);
    EXPECT_TRUE(std::isnan(utl_atan2(1.0, std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
