// The simplified harmonic method: its worked cases (a pure M2 station, the turn of the year,
// the seasonal mean level, spring-neap levels) and its day predictions.

#include "cel/tides/CEL_Tides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::uint32_t Midnight(int y, int m, int d)
{
    return tide_day_start(y, m, d);
}

tide_station_data Simplified(const tide_shm_record& r)
{
    tide_station_data s;
    s.kind = kTideKindSimplified;
    s.simplified = &r;
    return s;
}

tide_shm_record M2Only()
{
    tide_shm_record r;
    r.z0 = 250;              // 2.50 m
    r.amplitude[0] = 100;    // 1.00 m
    r.phase[0] = 0x40000000;  // 90 degrees
    return r;
}

TEST(TideSimplified, PureM2CurveFollowsTheGroupAmplitude)
{
    const tide_shm_record r = M2Only();
    const tide_station_data s = Simplified(r);
    for (const std::uint32_t day : {Midnight(2003, 4, 12), Midnight(2019, 12, 31), Midnight(2020, 1, 1)}) {
        tide_shm_day d;
        ASSERT_TRUE(tide_shm_prepare(s, d, day));
        const double f0 = d.group[0][4], f1 = d.group[1][4];
        // The group stands for M2 with N2 and the minor ones: its amplitude beats with N2.
        EXPECT_GT(f0, 0.75);
        EXPECT_LT(f0, 1.25);
        std::vector<tide_out_event> e(12);
        std::vector<float> h(24 * 60 + 1);
        ASSERT_TRUE(tide_predict(s, day, 0, e.data(), 12, h.data(), static_cast<int>(h.size())));
        const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
        EXPECT_NEAR(*hi - 2.5, 0.5 * (f0 + f1), 0.5 * std::fabs(f1 - f0) + 0.002);
        EXPECT_NEAR(2.5 - *lo, 0.5 * (f0 + f1), 0.5 * std::fabs(f1 - f0) + 0.002);
        // Highs about 12.42 hours apart: the speed rule gives M2's 28.98 degrees an hour.
        std::vector<std::int32_t> highs;
        for (const tide_out_event& x : e)
            if (x.type == kTideHigh) highs.push_back(x.time);
        std::sort(highs.begin(), highs.end());
        ASSERT_GE(highs.size(), 1u);
        if (highs.size() == 2) EXPECT_NEAR((highs[1] - highs[0]) / 3600.0, 12.42, 0.06);
        // No shallow-water terms: highs and lows lie about the mean level by the group amplitude,
        // which moves from the day's value to the next day's.
        for (const tide_out_event& x : e) {
            if (x.type == kTideNone) continue;
            EXPECT_GE(std::fabs(x.height - 2.5), std::min(f0, f1) - 0.005);
            EXPECT_LE(std::fabs(x.height - 2.5), std::max(f0, f1) + 0.005);
        }
    }
}

TEST(TideSimplified, TurnOfTheYearUsesTheNextYear)
{
    const tide_shm_record r = M2Only();
    const tide_station_data s = Simplified(r);
    tide_shm_day december, january;
    ASSERT_TRUE(tide_shm_prepare(s, december, Midnight(2015, 12, 31)));
    ASSERT_TRUE(tide_shm_prepare(s, january, Midnight(2016, 1, 1)));
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(december.group[1][k], january.group[0][k], 1e-9) << k;
    for (double t = 0; t < 24; t += 0.5)
        EXPECT_NEAR(tide_shm_height(december, t + 24), tide_shm_height(january, t), 0.002) << t;
}

struct Tables_t {
    double mean[13] = {};
    double levels[8] = {};
};

bool MeanLevel(void* c, int month, double& v)
{
    v = static_cast<Tables_t*>(c)->mean[month];
    return true;
}

bool SpringNeap(void* c, int days, double& v)
{
    v = static_cast<Tables_t*>(c)->levels[days];
    return true;
}

double DayMean(const tide_station_data& s, std::uint32_t day)
{
    std::vector<float> h(24 * 12 + 1);
    EXPECT_TRUE(tide_predict(s, day, 0, nullptr, 0, h.data(), static_cast<int>(h.size())));
    double sum = 0;
    for (std::size_t k = 0; k + 1 < h.size(); ++k) sum += h[k];
    return sum / static_cast<double>(h.size() - 1);
}

TEST(TideSimplified, SeasonalMeanLevelIsInterpolatedThroughTheMonth)
{
    tide_shm_record r;
    r.z0 = 100;
    r.amplitude[2] = 20;  // K1, 0.20 m: a day's mean is close to the mean level
    r.flags_b = 4;
    Tables_t tables;
    tables.mean[3] = 0.10;
    tables.mean[4] = 0.40;
    tables.mean[5] = 0.0;
    tide_station_data s = Simplified(r);
    s.tables.context = &tables;
    s.tables.mean_level = MeanLevel;
    // On 16 March the addition is a half of March's days into the rise to April's value.
    EXPECT_NEAR(DayMean(s, Midnight(2022, 3, 16)) - 1.0, 0.10 + (15.5 / 31) * 0.30, 0.01);
    EXPECT_NEAR(DayMean(s, Midnight(2022, 4, 1)) - 1.0, 0.40 + (0.5 / 30) * -0.40, 0.01);
    // Without the table the mean stays put.
    r.flags_b = 0;
    EXPECT_NEAR(DayMean(s, Midnight(2022, 3, 16)), 1.0, 0.01);
}

TEST(TideSimplified, SpringNeapLevelsStandAtNoon)
{
    tide_shm_record r = M2Only();
    r.spring_neap = 0;  // no lag: spring tide on the day of new or full moon
    Tables_t tables;
    for (int i = 0; i < 8; ++i) tables.levels[i] = 3.0 + 0.1 * i;
    tide_station_data plain = Simplified(r);
    tide_shm_record withLevels = r;
    withLevels.flags_b = 0x20;
    tide_station_data s = Simplified(withLevels);
    s.tables.context = &tables;
    s.tables.spring_neap = SpringNeap;
    // Full moon on 25 January 2024 at 17:54 UTC.
    const std::uint32_t day = Midnight(2024, 1, 25);
    tide_shm_day a, b;
    ASSERT_TRUE(tide_shm_prepare(plain, a, day));
    ASSERT_TRUE(tide_shm_prepare(s, b, day));
    EXPECT_NEAR(tide_shm_height(b, 12) - tide_shm_height(a, 12), 3.0 - 2.5, 1e-3);
    EXPECT_NEAR(tide_shm_height(b, 36) - tide_shm_height(a, 36), 3.1 - 2.5, 1e-3);
    EXPECT_NEAR(tide_shm_height(b, 24) - tide_shm_height(a, 24), 3.05 - 2.5, 1e-3);
    EXPECT_NEAR(tide_shm_height(b, 0) - tide_shm_height(a, 0), 3.05 - 2.5, 1e-3);
}

TEST(TideSimplified, StationsWithoutAmplitudeFail)
{
    tide_shm_record r;
    r.z0 = 100;
    const tide_station_data s = Simplified(r);
    std::vector<float> h(25);
    EXPECT_FALSE(tide_predict(s, Midnight(2010, 5, 5), 0, nullptr, 0, h.data(), 25));
    tide_station_data none;
    none.kind = kTideKindSimplified;
    EXPECT_FALSE(tide_predict(none, Midnight(2010, 5, 5), 0, nullptr, 0, h.data(), 25));
}

} // namespace
