// The day prediction: worked cases (an S2-only station, starts at and after midnight, the event
// choice, subordinate corrections, failures) and properties of real-looking stations (heights
// and events continuous across the turn of the year and month ends, highs and lows alternating).

#include "cel/tides/CEL_Tides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kFoot = 0.3048037;

struct Station_t {
    std::vector<tide_constituent_rec> recs;
    tide_station_data data;
    Station_t(std::uint8_t kind, std::uint16_t z0, std::vector<tide_constituent_rec> r) : recs(std::move(r))
    {
        data.kind = kind;
        data.z0 = z0;
        data.latitude = 0x1C71C71C;  // 40 degrees
        data.constituents = recs.data();
        data.count = static_cast<std::uint16_t>(recs.size());
    }
};

tide_constituent_rec Rec(int number, int amplitude, double phaseDegrees)
{
    tide_constituent_rec r;
    r.number = static_cast<std::uint8_t>(number);
    r.amplitude = static_cast<std::uint16_t>(amplitude);
    // The map keeps 12 bits of the phase.
    r.phase = static_cast<std::uint32_t>(std::lround(phaseDegrees / 360 * 4096) % 4096) << 20;
    return r;
}

// A mixed tide of a US east-coast kind: M2, S2, N2, K1, O1, K2, P1, Q1, M4, Sa, Ssa, L2, nu2.
Station_t Mixed(std::uint8_t kind)
{
    return Station_t(kind, 5000,
                     {Rec(0, 4500, 110), Rec(1, 700, 140), Rec(2, 1050, 80), Rec(3, 480, 100), Rec(5, 380, 95),
                      Rec(34, 190, 135), Rec(29, 150, 98), Rec(25, 70, 90), Rec(4, 120, 200), Rec(21, 200, 150),
                      Rec(20, 60, 40), Rec(32, 150, 115), Rec(10, 200, 75)});
}

std::uint32_t At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return tide_day_start(year, month, day) + static_cast<std::uint32_t>(hour * 3600 + minute * 60);
}

std::vector<tide_out_event> Events(const Station_t& s, std::uint32_t start, int capacity = 12)
{
    std::vector<tide_out_event> e(static_cast<std::size_t>(capacity));
    EXPECT_TRUE(tide_predict(s.data, start, 0, e.data(), capacity, nullptr, 0));
    e.erase(std::remove_if(e.begin(), e.end(), [](const tide_out_event& x) { return x.type == kTideNone; }), e.end());
    std::sort(e.begin(), e.end(), [](const tide_out_event& a, const tide_out_event& b) { return a.time < b.time; });
    return e;
}

TEST(TidePredict, S2OnlyStationTurnsAtFixedHours)
{
    struct Case_t {
        std::uint8_t kind;
        int year, month, day;
    };
    // Ordinary days, the first two days of a year (period blending) and a month end (kind 2).
    const Case_t cases[] = {{kTideKindHarmonic, 2015, 6, 10}, {kTideKindHarmonic, 2016, 1, 1},
                            {kTideKindHarmonic, 2016, 1, 2},  {kTideKindHarmonic, 2016, 12, 31},
                            {kTideKindIos, 2020, 3, 31},      {kTideKindIos, 2020, 4, 1},
                            {kTideKindIos, 2021, 1, 1},       {kTideKindIos, 2009, 8, 14}};
    for (const Case_t& c : cases) {
        const Station_t s(c.kind, 3000, {Rec(1, 1000, 0)});
        const std::uint32_t start = At(c.year, c.month, c.day);
        const std::vector<tide_out_event> e = Events(s, start);
        // Lows at 06:00 and 18:00, highs at 12:00 and at midnight: the one at the start or the
        // one at the end of the day, whichever lies within it (the IOS corrections move S2's
        // turns by seconds).
        ASSERT_EQ(e.size(), 4u) << c.year << "-" << c.month << "-" << c.day;
        const int first = e[0].time - static_cast<std::int64_t>(start) < 3 * 3600 ? 0 : 6;
        for (std::size_t i = 0; i < 4; ++i) {
            const int hour = first + 6 * static_cast<int>(i);
            const bool high = hour % 12 == 0;
            EXPECT_EQ(e[i].type, high ? kTideHigh : kTideLow);
            EXPECT_NEAR(e[i].time - static_cast<double>(start), hour * 3600.0, 120.0)
                << c.year << "-" << c.month << "-" << c.day << " event " << i;
            EXPECT_NEAR(e[i].height, (high ? 4.0 : 2.0) * kFoot, 0.002);
        }
        std::vector<float> h(25);
        ASSERT_TRUE(tide_predict(s.data, start, 0, nullptr, 0, h.data(), 25));
        for (int k = 0; k < 25; ++k) EXPECT_NEAR(h[static_cast<std::size_t>(k)], (3 + std::cos(k * 30 * M_PI / 180)) * kFoot, 0.002) << k;
    }
}

TEST(TidePredict, EventsOfTheDayAfterTheStart)
{
    // A start at 06:00 takes the events after 06:00 up to 06:00 the next day: those that the
    // predictions from the two midnights find in that span.
    for (const std::uint8_t kind : {kTideKindHarmonic, kTideKindIos}) {
        const Station_t s = Mixed(kind);
        const std::int32_t start = static_cast<std::int32_t>(At(2012, 5, 5, 6));
        std::vector<tide_out_event> expected;
        for (const std::uint32_t day : {At(2012, 5, 5), At(2012, 5, 6)})
            for (const tide_out_event& e : Events(s, day))
                if (e.time > start + 300 && e.time <= start + 86400 - 300) expected.push_back(e);
        std::vector<tide_out_event> got = Events(s, static_cast<std::uint32_t>(start));
        got.erase(std::remove_if(got.begin(), got.end(),
                                 [&](const tide_out_event& e) { return e.time <= start + 300 || e.time > start + 86400 - 300; }),
                  got.end());
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_LE(std::abs(got[i].time - expected[i].time), 120);
        }
    }
}

TEST(TidePredict, MostExtremeEventsWhenTheyDoNotFit)
{
    // M8 alone turns 16 times a day; with M4 beside it the highs and lows differ in height.
    const Station_t s(kTideKindHarmonic, 3000, {Rec(35, 1000, 0), Rec(4, 300, 30)});
    std::vector<tide_out_event> all(28), some(12);
    ASSERT_TRUE(tide_predict(s.data, At(2018, 3, 3), 0, all.data(), 28, nullptr, 0));
    ASSERT_TRUE(tide_predict(s.data, At(2018, 3, 3), 0, some.data(), 12, nullptr, 0));
    const auto real = std::count_if(all.begin(), all.end(), [](const tide_out_event& x) { return x.type != kTideNone; });
    ASSERT_GT(real, 12);
    std::vector<float> highs, lows;
    for (const tide_out_event& x : all) {
        if (x.type == kTideHigh) highs.push_back(x.height);
        if (x.type == kTideLow) lows.push_back(x.height);
    }
    std::sort(highs.rbegin(), highs.rend());
    std::sort(lows.begin(), lows.end());
    for (std::size_t i = 0; i < 12; ++i) {
        ASSERT_EQ(some[i].type, i % 2 == 0 ? kTideHigh : kTideLow) << i;
        EXPECT_EQ(some[i].height, i % 2 == 0 ? highs[i / 2] : lows[i / 2]) << i;
    }
}

TEST(TidePredict, SubordinateCorrectionsAndInterpolation)
{
    Station_t s(kTideKindHarmonic, 3000, {Rec(1, 1000, 0)});
    s.data.corrections.hw_time = 30;
    s.data.corrections.lw_time = -45;
    s.data.corrections.hw_ratio = 50;
    s.data.corrections.lw_height = 5;  // half a foot
    s.data.interpolated = true;
    const std::uint32_t start = At(2014, 9, 9);
    const std::vector<tide_out_event> e = Events(s, start);
    // Highs at 00:30 and 12:30 (half their height), lows at 05:15 and 17:15 (raised half a foot).
    ASSERT_EQ(e.size(), 4u);
    const int minutes[] = {30, 5 * 60 + 15, 12 * 60 + 30, 17 * 60 + 15};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(e[i].time - static_cast<double>(start), minutes[i] * 60, 120) << i;
        EXPECT_NEAR(e[i].height, (i % 2 == 0 ? 2.0 : 2.5) * kFoot, 0.002) << i;
    }
    // Heights between the events follow half cosines through them.
    std::vector<float> h(24 * 60 + 1);
    ASSERT_TRUE(tide_predict(s.data, start, 0, nullptr, 0, h.data(), static_cast<int>(h.size())));
    const std::size_t atLow = 5 * 60 + 15, atHigh = 12 * 60 + 30;
    EXPECT_NEAR(h[atLow], 2.5 * kFoot, 0.003);
    EXPECT_NEAR(h[atHigh], 2.0 * kFoot, 0.003);
    EXPECT_NEAR(h[(atLow + atHigh) / 2], 2.25 * kFoot, 0.01);
}

TEST(TidePredict, BadStationsFail)
{
    std::vector<tide_out_event> e(12);
    std::vector<float> h(25);
    const Station_t unknown(kTideKindHarmonic, 0, {Rec(0, 1000, 0), Rec(203, 100, 0)});
    EXPECT_FALSE(tide_predict(unknown.data, At(2010, 1, 5), 0, e.data(), 12, h.data(), 25));
    const Station_t empty(kTideKindHarmonic, 0, {});
    EXPECT_FALSE(tide_predict(empty.data, At(2010, 1, 5), 0, e.data(), 12, h.data(), 25));
    const Station_t flat(kTideKindIos, 0, {Rec(0, 0, 0), Rec(1, 0, 0)});
    EXPECT_FALSE(tide_predict(flat.data, At(2010, 1, 5), 0, e.data(), 12, h.data(), 25));
    // A constant level has no slope to follow: the search gives up after a day.
    const Station_t level(kTideKindHarmonic, 0, {Rec(0, 1, 0)});
    EXPECT_TRUE(tide_predict(level.data, At(2010, 1, 5), 0, e.data(), 12, h.data(), 25));
}

// Heights at one-minute samples over several days around a boundary: the day's last sample and
// the next day's first agree, and the curve has no step (its second difference stays small).
void ExpectSmooth(const Station_t& s, int year, int month, int day, int days)
{
    std::vector<double> series;
    for (int d = 0; d < days; ++d) {
        std::vector<float> h(24 * 60 + 1);
        const std::uint32_t start = At(year, month, day) + static_cast<std::uint32_t>(d * 86400);
        ASSERT_TRUE(tide_predict(s.data, start, 0, nullptr, 0, h.data(), static_cast<int>(h.size())));
        if (!series.empty()) {
            EXPECT_NEAR(series.back(), h[0], 1e-4) << year << "-" << month << "-" << day << " + " << d;
            series.pop_back();
        }
        series.insert(series.end(), h.begin(), h.end());
    }
    double worst = 0;
    for (std::size_t k = 1; k + 1 < series.size(); ++k)
        worst = std::max(worst, std::fabs(series[k + 1] - 2 * series[k] + series[k - 1]));
    // A smooth tide of a few metres bends by well under 0.1 mm a minute squared.
    EXPECT_LT(worst, 2e-4) << year << "-" << month << "-" << day;
}

TEST(TidePredict, HeightsContinuousAcrossYearsAndMonths)
{
    ExpectSmooth(Mixed(kTideKindHarmonic), 2015, 12, 31, 3);
    ExpectSmooth(Mixed(kTideKindHarmonic), 2024, 2, 28, 3);
    ExpectSmooth(Mixed(kTideKindIos), 2015, 12, 31, 3);
    ExpectSmooth(Mixed(kTideKindIos), 2019, 4, 30, 2);
    ExpectSmooth(Mixed(kTideKindIos), 2024, 2, 29, 2);
}

// Events found from starts every six hours agree where their windows overlap, and the merged
// list alternates high and low.
void ExpectConsistentEvents(const Station_t& s, int year, int month, int day)
{
    std::vector<tide_out_event> merged;
    for (int q = 0; q < 12; ++q) {
        const std::uint32_t start = At(year, month, day) + static_cast<std::uint32_t>(q * 6 * 3600);
        for (const tide_out_event& e : Events(s, start)) {
            const auto same = std::find_if(merged.begin(), merged.end(), [&](const tide_out_event& m) {
                return std::abs(m.time - e.time) < 3 * 3600 && m.type == e.type;
            });
            if (same == merged.end()) {
                merged.push_back(e);
                continue;
            }
            EXPECT_LE(std::abs(same->time - e.time), 120) << year << "-" << month << "-" << day << " start " << q;
            EXPECT_NEAR(same->height, e.height, 0.005);
        }
    }
    std::sort(merged.begin(), merged.end(), [](const tide_out_event& a, const tide_out_event& b) { return a.time < b.time; });
    ASSERT_GT(merged.size(), 8u);
    for (std::size_t i = 1; i < merged.size(); ++i) {
        EXPECT_NE(merged[i].type, merged[i - 1].type) << i;
        if (merged[i].type == kTideHigh) EXPECT_GT(merged[i].height, merged[i - 1].height);
    }
}

// Day after day from midnight, every turn of an M2-only tide once, half an M2 period after the
// one before: a day of three turns (low, high, low) keeps both lows, and a turn a minute from
// midnight belongs to one of the two days that meet there.
TEST(TidePredict, EveryTurnOfConsecutiveDays)
{
    const Station_t s(kTideKindHarmonic, 5000, {Rec(0, 3000, 40)});
    std::vector<tide_out_event> all;
    int threes = 0;
    for (int day = 1; day <= 28; ++day) {
        const std::vector<tide_out_event> e = Events(s, At(2021, 2, day));
        threes += e.size() == 3;
        all.insert(all.end(), e.begin(), e.end());
    }
    EXPECT_GT(threes, 0) << "some days have three turns";
    ASSERT_GT(all.size(), 100u);
    const double half = 12.4206012 / 2 * 3600;
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_NE(all[i].type, all[i - 1].type) << i;
        EXPECT_NEAR(all[i].time - all[i - 1].time, half, 10) << i;
    }
}

// A start after midnight: the high water at the next midnight, where the day's two passes meet,
// is kept once.
TEST(TidePredict, TheTurnAtMidnightAfterALateStart)
{
    for (int hour : {1, 5, 11}) {
        const Station_t s(kTideKindHarmonic, 3000, {Rec(1, 1000, 0)});
        const std::vector<tide_out_event> e = Events(s, At(2015, 6, 10, hour));
        std::vector<int> hours;
        for (const tide_out_event& x : e) hours.push_back(static_cast<int>(std::lround((x.time - At(2015, 6, 10)) / 3600.0)));
        std::vector<int> want;
        for (int h = 6; h <= 24 + hour; h += 6)
            if (h > hour) want.push_back(h);
        EXPECT_EQ(hours, want) << "from " << hour << ":00";
    }
}

TEST(TidePredict, EventsContinuousAndAlternating)
{
    ExpectConsistentEvents(Mixed(kTideKindHarmonic), 2016, 12, 31);
    ExpectConsistentEvents(Mixed(kTideKindHarmonic), 2030, 6, 14);
    ExpectConsistentEvents(Mixed(kTideKindIos), 2016, 12, 31);
    ExpectConsistentEvents(Mixed(kTideKindIos), 2011, 10, 31);
}

} // namespace

namespace {

// The turn search's half-hour walk turns each constituent instead of evaluating it: every step
// must see the sign the plain slope has there, stop at the first change of sign, and stop before
// the blend between two years' sets (and the next year's set), where the plain evaluation takes
// over.
// The workspace of 31 December 2016 from midnight: the next year's set joins at the day's end.
bool NewYearsEve(const Station_t& s, tide_workspace& ws)
{
    ws.period_code = 1;
    ws.midnight = 0;
    ws.switch_hour = 24;
    ws.set_offset[1] = 24;
    return tide_prepare_constituents(s.data, ws, 2016, 1, 1);
}

// The slope as tide_value gives it (x 65536).
float SlopeAt(const Station_t& s, const tide_workspace& ws, double t)
{
    float v = 0;
    EXPECT_TRUE(tide_value(ws, s.data, t, true, v));
    return v;
}

TEST(TidePredict, TheHalfHourWalkSeesThePlainSlopesSigns)
{
    const Station_t s = Mixed(kTideKindHarmonic);
    tide_workspace ws;
    ASSERT_TRUE(NewYearsEve(s, ws));
    const auto sign = [&](double t) { return static_cast<std::int32_t>(SlopeAt(s, ws, t)) > 0; };
    int turns = 0, stops = 0;
    for (double start = -30; start < 30; start += 0.37) {
        for (const double dt : {0.5, -0.5}) {
            const bool positive = sign(start);
            double t = start;
            bool turned = false;
            const int n = tide_slope_walk(ws, s.data, t, dt, positive, 1000, turned);
            ASSERT_GE(n, 0);
            double plain = start;
            for (int k = 0; k < n; ++k) plain += dt;
            EXPECT_EQ(t, plain) << start;
            for (int k = 1; k < n; ++k) EXPECT_EQ(sign(start + k * dt), positive) << start << " step " << k;
            if (turned) {
                ++turns;
                EXPECT_NE(sign(t), positive) << start;
            } else {
                // Only the blend from half an hour before midnight, and the next year's set
                // after it, stop a walk that has not turned.
                ++stops;
                EXPECT_GT(t + dt, 23.5 - 1e-9) << start;
            }
        }
    }
    EXPECT_GT(turns, 100);
    EXPECT_GT(stops, 0);
}

// From where a walk ends, the rotor's slope at each fine step, forth and back, and after it moved,
// is the slope evaluated afresh there (to a 65536th of a foot an hour); an hour
// of the blend before the next year's set is refused, and the rotor is then spent.
TEST(TidePredict, TheRotorsFineStepsAreTheEvaluatedSlopes)
{
    const Station_t s = Mixed(kTideKindHarmonic);
    tide_workspace ws;
    ASSERT_TRUE(NewYearsEve(s, ws));
    const auto slope = [&](double t) { return SlopeAt(s, ws, t); };
    int compared = 0;
    for (double start = -20; start < 20; start += 1.3) {
        tide_slope_rotor rotor;
        double t = start;
        bool turned = false;
        ASSERT_GE(tide_slope_walk(ws, s.data, t, 0.5, slope(start) > 0, 1000, turned, &rotor), 0);
        ASSERT_TRUE(rotor.valid);
        ASSERT_EQ(rotor.t, t);
        for (int step = 0; step < kTideFineStepCount; ++step) {
            for (const double sign : {1.0, -1.0}) {
                const double at = rotor.t + sign * kTideFineSteps[step];
                float v = 0;
                ASSERT_TRUE(tide_rotor_slope(ws, rotor, step, sign, step < 4, v)) << start;
                EXPECT_NEAR(v, slope(at), 1.0f) << start << " step " << step;
                if (step < 4) EXPECT_EQ(rotor.t, at);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 200);
    tide_slope_rotor rotor;
    double t = 23;
    bool turned = false;
    ASSERT_EQ(tide_slope_walk(ws, s.data, t, 0.5, slope(23) > 0, 1, turned, &rotor), 1);
    ASSERT_EQ(rotor.t, 23.5);  // a step of 0.25 on reaches into the blend
    float v = 0;
    EXPECT_FALSE(tide_rotor_slope(ws, rotor, 0, 1, true, v));
    EXPECT_FALSE(rotor.valid);
    EXPECT_FALSE(tide_rotor_slope(ws, rotor, 1, -1, true, v)) << "spent";
}

} // namespace
