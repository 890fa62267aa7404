// Sunrise, sunset, moonrise and moonset of one day, as a calendar view computes them for each of
// its days, and the phase search and positions the sky view calls; each iteration is one day at
// one of a few places.
#include "utl/UTL_Moon.h"
#include "utl/UTL_Sun.h"
#include "utl/UTL_Trig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kDay = 86400;
// Days count from 1989-12-31: 33 years of 365 days, 8 leap days and one day more make 12054. The
// last day used, 12054 + 365 = 12419, times 86400 gives 1,073,001,600 seconds, which fits 32 bits.
constexpr std::uint32_t kFirstDay = 12054;  // 2023-01-01

std::vector<utl_semi_position_type> Places()
{
    // Latitude, then longitude, in degrees. 180 degrees become 2^31 semicircles, so -74.0 becomes
    // -882,854,389. An entry must stay below +180, which would round to 2^31, one more than an
    // int32_t holds.
    const double places[][2] = {{51.5, -0.13}, {-33.87, 151.21}, {40.71, -74.0}, {0.0, 36.8}, {64.15, -21.94}};
    std::vector<utl_semi_position_type> out;
    for (const auto& p : places)
        out.push_back({static_cast<std::int32_t>(std::llround(p[0] * 2147483648.0 / 180.0)),
                       static_cast<std::int32_t>(std::llround(p[1] * 2147483648.0 / 180.0))});
    return out;
}

template <typename Fn>
void RunDays(benchmark::State& state, Fn fn)
{
    // Converted before the loop, so that the rounding is not timed.
    const std::vector<utl_semi_position_type> places = Places();
    std::uint32_t i = 0;
    for (auto _ : state) {
        const utl_semi_position_type& place = places[i % places.size()];
        // 5 places and 366 days share no factor, so every place meets every day within 1,830
        // iterations. With 365 days, a multiple of 5, each day would keep to a single place.
        fn(place, (kFirstDay + i % 366) * kDay);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SunRiseSet(benchmark::State& state)
{
    RunDays(state, [](const utl_semi_position_type& place, std::uint32_t day) {
        std::int32_t rise = 0;
        std::int32_t set = 0;
        utl_sun_rise_set(&place, day, rise, set);
        benchmark::DoNotOptimize(rise);
        benchmark::DoNotOptimize(set);
    });
}
BENCHMARK(BM_SunRiseSet);

void BM_MoonRiseSet(benchmark::State& state)
{
    RunDays(state, [](const utl_semi_position_type& place, std::uint32_t day) {
        std::uint32_t rise = 0;
        std::uint32_t set = 0;
        utl_moon_rise_set(place, day, rise, set);
        benchmark::DoNotOptimize(rise);
        benchmark::DoNotOptimize(set);
    });
}
BENCHMARK(BM_MoonRiseSet);

void BM_MoonPhaseSearch(benchmark::State& state)
{
    // The place is ignored here, so iterations differ only in the day the search starts from.
    RunDays(state, [](const utl_semi_position_type&, std::uint32_t day) {
        benchmark::DoNotOptimize(utl_moon_phase_search(day, UTL_NEXT_FULL_MOON, 0));
    });
}
BENCHMARK(BM_MoonPhaseSearch);

void BM_SunAndMoonPosition(benchmark::State& state)
{
    RunDays(state, [](const utl_semi_position_type& place, std::uint32_t day) {
        float azimuth = 0.0f;
        float elevation = 0.0f;
        // 37000 s is 10:16:40 after the start of the day. One item covers both bodies.
        utl_sun_az_el(place, day + 37000, azimuth, elevation);
        utl_moon_az_el(place, day + 37000, azimuth, elevation);
        benchmark::DoNotOptimize(azimuth);
        benchmark::DoNotOptimize(elevation);
    });
}
BENCHMARK(BM_SunAndMoonPosition);

// The integer kernels, for scale: one sine and one two-argument arctangent per item.
void BM_SemicircleSinAtan2(benchmark::State& state)
{
    std::uint32_t a = 0x12345678;
    for (auto _ : state) {
        // Unsigned overflow wraps by definition. The increment is odd and the multiplier is one
        // more than a multiple of 4, so all 2^32 values occur before any repeats.
        a = a * 1664525u + 1013904223u;
        const auto angle = static_cast<std::int32_t>(a);
        benchmark::DoNotOptimize(utl::SinSemicircle(angle));
        // The arguments are bits 31 to 8 and bits 24 to 1 of the state, each sign-extended from 24
        // bits. Their signs come from different bits, so all four quadrants occur.
        benchmark::DoNotOptimize(utl::Atan2Semicircle(angle >> 8, static_cast<std::int32_t>(a << 7) >> 8));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SemicircleSinAtan2);

} // namespace

BENCHMARK_MAIN();
