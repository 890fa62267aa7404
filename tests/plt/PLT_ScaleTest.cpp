// The plots' data side: unit series (unit choice, precision, number texts), the interpolation
// along a curve against numpy.interp, the tick steps against matplotlib's MaxNLocator, the tick
// lists of both axes, zooming and scrolling.
#include "plt/PLT_LinearScale.h"
#include "plt/PLT_Series.h"

#include "PltTestUnits.h"
#include "support/SUP_PythonReference.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plttest::Metric;

using plt::ConverterDataType_t;
using plt::CurveSeries_t;

CurveSeries_t Series(const std::vector<double>& metres)
{
    std::vector<ConverterDataType_t> source;
    for (double m : metres) source.emplace_back(m, 0);
    return CurveSeries_t(source, Metric());
}

// A reference script of this folder (false without python3 or its module).
bool RunPython(const std::string& script, const std::string& input, std::vector<double>& out)
{
    return support::RunPythonReference(std::string(VELMOR_PLT_SOURCE_DIR) + "/" + script, input, out);
}

TEST(PlotSeries, ChoosesTheUnitAndFormatsItsNumbers)
{
    // At the threshold exactly the small unit; just above it the large one.
    const CurveSeries_t atThreshold = Series({0, 1000});
    EXPECT_EQ(atThreshold.GetConverterType(), plt::kSmallUnit);
    EXPECT_EQ(atThreshold.UnitName(), "m");
    EXPECT_EQ(atThreshold.Precision(), 0);
    EXPECT_DOUBLE_EQ(atThreshold.Max(), 1000);
    const CurveSeries_t above = Series({0, 1000.5});
    EXPECT_EQ(above.GetConverterType(), plt::kLargeUnit);
    EXPECT_DOUBLE_EQ(above.Max(), 1.0005);
    EXPECT_EQ(above.Precision(), 1);  // 1 km rounds below the limit of 100
    EXPECT_DOUBLE_EQ(above.ToBase(2.5), 2500);
    const struct {
        double value;
        bool extra;
        const char* text;
    } rows[] = {
        {2.35, true, "2.35"}, {2.30, true, "2.3"}, {2.35, false, "2.4"}, {7.0, true, "7.0"}, {0.25, true, "0.25"},
    };
    for (const auto& r : rows) EXPECT_EQ(above.Format(r.value, r.extra), r.text) << r.value;
    // A series in the small unit has no decimals of its own; the extra digit shows when it is not 0.
    EXPECT_EQ(atThreshold.Format(812.7, false), "813");
    EXPECT_EQ(atThreshold.Format(812.7, true), "812.7");
    EXPECT_EQ(atThreshold.Format(812.02, true), "812");
    // Number and unit through the entry: the large unit with the series' decimals, an extra
    // one when it shows.
    EXPECT_EQ(above.FormatWithUnit(2.35, true), "2.35 km");
    EXPECT_EQ(above.FormatWithUnit(2.3, true), "2.3 km");
    EXPECT_EQ(atThreshold.FormatWithUnit(120, true), "120 m");
    // A kilometre series over 150 km has no decimals.
    EXPECT_EQ(Series({0, 150000}).Precision(), 0);
    // Empty: no minimum or maximum, and none asked for.
    EXPECT_TRUE(CurveSeries_t(std::vector<ConverterDataType_t>{}, Metric(), plt::kSmallUnit).IsEmpty());
}

TEST(PlotSeries, InterpolatesAsNumpyDoesAtTheShiftedKey)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(0.0, 30.0), height(-50.0, 900.0);
    std::vector<double> xs, ys;
    double x = -40;
    for (int i = 0; i < 60; ++i) {
        x += i == 20 ? 1e-3 : step(random);  // one very short segment
        xs.push_back(x);
        ys.push_back(height(random));
    }
    std::vector<ConverterDataType_t> xe, ye;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xe.emplace_back(xs[i], 0);
        ye.emplace_back(ys[i], 0);
    }
    const CurveSeries_t sx(xe, Metric(), plt::kSmallUnit), sy(ye, Metric(), plt::kSmallUnit);
    const plt::LinearInterpFunctor_t functor(sx, sy);
    std::ostringstream input;
    input.precision(17);
    input << xs.size() << '\n';
    for (std::size_t i = 0; i < xs.size(); ++i) input << xs[i] << ' ' << ys[i] << '\n';
    std::vector<double> queries = {xs.front() - 100, xs.front(), xs[20], xs[21] - 5e-7, xs.back(), xs.back() + 10};
    std::uniform_real_distribution<double> anywhere(xs.front() - 5, xs.back() + 5);
    for (int i = 0; i < 200; ++i) queries.push_back(anywhere(random));
    for (double q : queries) input << q + 0.000001 << '\n';
    std::vector<double> expected;
    if (!RunPython("plt_interp.py", input.str(), expected)) GTEST_SKIP() << "python3 with numpy is needed";
    ASSERT_EQ(expected.size(), queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const plt::DataPoint_t p = functor.Interpolate(queries[i]);
        EXPECT_DOUBLE_EQ(p.first, queries[i] + 0.000001);
        EXPECT_NEAR(p.second, expected[i], 1e-9 * (1 + std::fabs(expected[i]))) << queries[i];
        EXPECT_NEAR(plt::InterpolateAt(xs, ys, queries[i]), expected[i], 1e-9 * (1 + std::fabs(expected[i])));
    }
}

// A scale over a series with the visible range set through zooming to full.
struct YScale_t {
    explicit YScale_t(const std::vector<double>& metres, std::int32_t height = 350, std::int32_t density = 4)
        : series(Series(metres)), scale({"Elevation", density, 5, 2, 0}, series)
    {
        scale.Resize(500, height);
    }
    CurveSeries_t series;
    plt::LinearYScale_t scale;
};

std::vector<double> Values(const std::vector<plt::Tick_t>& ticks)
{
    std::vector<double> v;
    for (const plt::Tick_t& t : ticks) v.push_back(t.value);
    return v;
}

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

TEST(PlotScale, TickStepsFollowMatplotlibsMaxNLocator)
{
    // Ranges over nine decades, each with its interval count; those whose range per interval
    // falls on a step boundary (2, 2.5, 5 times a power of ten) are left out: there the step is
    // the next larger one, as it is specified, where matplotlib keeps the boundary itself.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> exponent(-3.0, 6.0), start(-1.0, 1.0);
    std::uniform_int_distribution<int> intervals(4, 12);  // at least two ticks inside
    struct Case_t {
        double lo, hi;
        int n;
    };
    std::vector<Case_t> cases;
    std::ostringstream input;
    input.precision(17);
    while (cases.size() < 300) {
        const double span = std::pow(10.0, exponent(random));
        const Case_t c{start(random) * span * 3, 0, intervals(random)};
        const double r = span / c.n, m = r / std::pow(10.0, std::floor(std::log10(r)));
        bool boundary = false;
        for (double b : {1.0, 2.0, 2.5, 5.0, 10.0}) boundary = boundary || std::fabs(m - b) < 1e-4 * b;
        if (boundary) continue;
        cases.push_back({c.lo, c.lo + span, c.n});
        input << c.lo << ' ' << c.lo + span << ' ' << c.n << '\n';
    }
    std::vector<double> expected;
    if (!RunPython("plt_maxnlocator.py", input.str(), expected)) GTEST_SKIP() << "python3 with matplotlib is needed";
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case_t& c = cases[i];
        // A kilometre series with six decimals' room: the precision floor stays out of the way.
        std::vector<ConverterDataType_t> source{{c.lo, 0}, {c.hi, 0}};
        const CurveSeries_t s(source, Metric(), plt::kSmallUnit);
        plt::LinearXScale_t x({"", 0, 5, 2, 0}, s);
        // Width w gives trunc(w x 6 / 350) intervals.
        x.Resize(static_cast<std::int32_t>(std::ceil(c.n * 350.0 / 6)), 400);
        ASSERT_EQ(x.Intervals(), static_cast<std::uint32_t>(c.n));
        x.Reset();
        x.MakeTicks();
        // The precision floor (1 m, the small unit has no decimals) applies below a metre.
        EXPECT_NEAR(x.TickStep(), std::max(expected[i], 1.0), 1e-9 * expected[i]) << c.lo << ".." << c.hi << " / " << c.n;
    }
}

TEST(PlotScale, XTicksShowTheExactEnds)
{
    // X: the exact ends with the round steps between, no duplicate at an end on a step.
    const struct {
        double lo, hi;
        std::vector<double> ticks;
    } rows[] = {
        {3700, 48200, {3.7, 10, 20, 30, 40, 48.2}},
        {0, 50000, {0, 10, 20, 30, 40, 50}},
    };
    for (const auto& r : rows) {
        const CurveSeries_t s = Series({r.lo, r.hi});
        plt::LinearXScale_t x({"", 0, 5, 2, 0}, s);
        x.Resize(350, 400);  // 6 intervals: 44.5 / 6 = 7.4 -> step 10
        x.MakeTicks();
        ExpectValues(Values(x.Ticks()), r.ticks);
    }
}

TEST(PlotScale, TheSpecifiedYTickAboveAMaximumOnAStep)
{
    // The visible range 0..100 with step 20 (6 intervals: 16.7 a step): the ticks run to 120.
    const CurveSeries_t s = Series({0, 100});
    struct Probe_t : plt::LinearYScale_t {
        using plt::LinearYScale_t::LinearYScale_t;
        void Show(double lo, double hi)
        {
            resetPending_ = false;
            visibleMin_ = lo;
            visibleMax_ = hi;
        }
    } y({"", 4, 5, 2, 0}, s);
    y.Resize(500, 210);
    ASSERT_EQ(y.Intervals(), 6u);
    y.Show(0, 100);
    y.MakeTicks();
    ExpectValues(Values(y.Ticks()), {0, 20, 40, 60, 80, 100, 120});
    EXPECT_DOUBLE_EQ(y.RangeMax(), 120);
    y.Show(0, 95);
    y.Resize(500, 350);  // 10 intervals: 9.5 -> step 10, 0..100
    y.MakeTicks();
    ExpectValues(Values(y.Ticks()), {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
}

TEST(PlotScale, ZoomsAndScrollsWithinTheData)
{
    // Elevations in metres (precision 0): zooming in stops before a step below 1 m.
    YScale_t y({100, 103});
    y.scale.MakeTicks();
    int zooms = 0;
    while (y.scale.CanZoomIn() && zooms < 50) {
        y.scale.ZoomIn();
        ++zooms;
    }
    EXPECT_LT(zooms, 50);
    y.scale.MakeTicks();
    EXPECT_GE(y.scale.TickStep(), 1.0);

    // X: scrolling right at the data's end changes nothing; left moves by whole ticks.
    const CurveSeries_t s = Series({0, 900});
    plt::LinearXScale_t x({"", 0, 5, 2, 0}, s);
    x.Resize(350, 400);
    x.MakeTicks();
    EXPECT_FALSE(x.CanZoomOut());
    x.Scroll(pal::gui::ScrollCode_t::kLineDown, 0);
    EXPECT_FALSE(x.TicksDirty());
    x.ZoomIn();  // 150..750
    x.MakeTicks();
    EXPECT_DOUBLE_EQ(x.VisibleMin(), 150);
    EXPECT_TRUE(x.CanZoomOut());
    const double spacing = (x.RangeMax() - x.RangeMin()) / static_cast<double>(x.TickCount() - 1);
    x.Scroll(pal::gui::ScrollCode_t::kLineUp, 0);
    EXPECT_NEAR(x.VisibleMin(), 150 - spacing, 1e-9);
    x.MakeTicks();
    // A page left past the start stops at whole ticks inside the data.
    x.Scroll(pal::gui::ScrollCode_t::kPageUp, 0);
    EXPECT_GE(x.VisibleMin(), -1e-9);
    x.MakeTicks();
    const pal::gui::ScrollInfo_t info = x.GetScrollInfo();
    EXPECT_EQ(info.max, 0xFFFE);
    EXPECT_NEAR(info.page, (x.RangeMax() - x.RangeMin()) / 900 * 65535, 1);
    x.ZoomFull();
    x.MakeTicks();
    EXPECT_DOUBLE_EQ(x.RangeMin(), 0);
    EXPECT_DOUBLE_EQ(x.RangeMax(), 900);
}

} // namespace
