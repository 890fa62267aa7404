// The tide graph's moves as the user-interface thread runs them: one wheel notch in the day view
// (a day predicted at the plot's samples an hour, laid out and drawn) and one in the week view
// (seven days), for stations of 37, 60 and 120 constituents, in a 900 x 300 graph; and the
// drawing alone.
// bench_tides gives the prediction alone and @neaps/tide-predictor's time for the same spans.
//
// Goals: a scroll step under 1 ms, a week under 5 ms.

#include "TideBenchStation.h"
#include "cel/gui/CEL_TideGraphCtrl.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dc.h"
#include "win/WIN_Resource.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BenchStation_t : public mpl::TideStation_t {
public:
    explicit BenchStation_t(int count) : recs_(TideBenchConstituents(count)) {}
    glo::TimeSpan_t TimeOffset() const override { return glo::TimeSpan_t(3600); }

protected:
    tide_station_data PredictionData() const override
    {
        tide_station_data d = TideStation_t::PredictionData();
        d.z0 = 8000;
        d.constituents = recs_.data();
        d.count = static_cast<std::uint16_t>(recs_.size());
        return d;
    }

private:
    std::vector<tide_constituent_rec> recs_;
};

void StartGui()
{
    static bool started = false;
    if (started) return;
    started = true;
    char pattern[] = "/tmp/velmor-bench-tidegraph-XXXXXX";
    ::setenv("VELMOR_REGISTRY_DIR", ::mkdtemp(pattern), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_tide_graph";
    static char* argv[] = {name, nullptr};
    new pal::gui::Application_t(argc, argv);
    // The axis titles come from the language resource file beside the program.
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
}

// One wheel notch (prediction, layout) and the graph's drawing into the window's picture;
// paintOnly: the drawing alone. The window stays hidden, so that the window system's own copy of
// the picture to the screen, which depends on the display, is not counted.
void ScrollSteps(benchmark::State& state, int days, bool paintOnly = false)
{
    StartGui();
    const BenchStation_t station(static_cast<int>(state.range(0)));
    pal::gui::Window_t parent;
    parent.Create(nullptr, {0, 0, 960, 360}, pal::gui::kWsPopup);
    cel::TideGraphCtrl_t graph;
    graph.Create(&parent, {0, 0, 900, 300}, pal::gui::kWsChild, 10325);
    graph.SetUp();
    const glo::Time_t earliest = glo::Time_t::FromFieldsUtc(1990, 1, 2, 0, 0, 0);
    const glo::Time_t latest = glo::Time_t::FromFieldsUtc(2037, 12, 1, 0, 0, 0);
    graph.SetData(station, glo::Time_t::FromFieldsUtc(2026, 3, 10, 15, 0, 0), earliest, latest, days, glo::TimeSpan_t(3600),
                  true);
    int step = 0;
    for (auto _ : state) {
        // A line of the scroll bar, forth and back, and the repaint it asks for (once: the
        // window's own paint into its picture).
        if (paintOnly)
            graph.Invalidate(false);
        else
            graph.ScrollBy(step++ % 2 == 0 ? graph.GetLineWidth() : -graph.GetLineWidth(), 0, {});
        graph.UpdateNow();
        QCoreApplication::processEvents();
    }
    state.counters["samples/h"] = graph.GetStats().SamplesPerHour();
}

void BM_TideGraphDayStep(benchmark::State& state) { ScrollSteps(state, 1); }
void BM_TideGraphWeekStep(benchmark::State& state) { ScrollSteps(state, 7); }
void BM_TideGraphDayPaint(benchmark::State& state) { ScrollSteps(state, 1, true); }

BENCHMARK(BM_TideGraphDayStep)->Arg(37)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TideGraphWeekStep)->Arg(37)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TideGraphDayPaint)->Arg(37)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
