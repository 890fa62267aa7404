// Labels of one redraw of a 1920 x 1080 view: 3000 candidates (a third of them turned line
// labels, some road shields) built and admitted by the placement grid with the Qt label fonts,
// and the survivors drawn with their halos. A redraw's budget is 40 ms in all.

#include "map/MAP_Dymo.h"
#include "map/draw/MAP_LabelDraw.h"
#include "pal/gui/PAL_Application.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// Times label placement and label drawing separately. Both cases fill a Dymo_t through
// LabelBenchFill from a generator seeded with 20, so they work on the same candidates; placement
// builds a new one in each iteration, while drawing builds one and paints it again and again. The
// main function here creates the application before any benchmark runs, as Qt needs for fonts.
constexpr int kLabelBenchWidth = 1920;
constexpr int kLabelBenchHeight = 1080;

void LabelBenchFill(map::Dymo_t& dymo, std::mt19937& rng)
{
    std::uniform_int_distribution<int> x(0, kLabelBenchWidth - 1), y(0, kLabelBenchHeight - 1), len(30, 220), cls(0, 36);
    std::uniform_real_distribution<double> dir(0, 2 * M_PI);
    const std::string names[] = {"Landstrasse", "Vaduz", "Schaan", "Am Rhein", "Kirchstrasse 12", "Rathaus", "Post"};
    for (int i = 0; i < 3000; ++i) {
        const std::string& name = names[i % 7];
        if (i % 3 == 0) {
            const map::IntPoint_t a{x(rng), y(rng)};
            const double t = dir(rng);
            const int n = len(rng);
            // The shield text is joined from two strings because in "\x03A13" the hex escape would
            // take in the A13 as well. Testing i % 15 within i % 3 makes every fifth line label a
            // shield, 200 of the 1000.
            const std::string text = i % 15 == 0 ? std::string("\x03") + "A13" : name;
            // Ids repeat among the line labels, unlike those of the point labels: i = 0, 1200 and
            // 2400 all get 0.
            const auto id = std::uint32_t(i % 400);
            // The callback holds text by reference, so it is good only within this pass of the
            // loop.
            dymo.AddLineLabel(unsigned(cls(rng)), true, {a, {a.x + int(n * std::cos(t)), a.y + int(n * std::sin(t))}}, 200,
                              [&text, id](bool) { return map::Dymo_t::LineText_t{text, id}; });
        } else {
            map::PointLabelInput_t p;
            p.text = name;
            p.labelId = std::uint32_t(i);
            p.featureClass = unsigned(cls(rng));
            dymo.AddPointLabel(p, true, {x(rng), y(rng)}, 0x2F, 1);
        }
    }
}

void BM_PlaceLabelsWithFonts(benchmark::State& state)
{
    map::CreateLabelFonts();
    std::size_t placed = 0;
    for (auto _ : state) {
        std::mt19937 rng(20);
        map::Dymo_t dymo({0, 0, kLabelBenchWidth, kLabelBenchHeight}, map::GetLabelMetrics(), {});
        LabelBenchFill(dymo, rng);
        placed = dymo.Placed().size();
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = double(placed);
}
BENCHMARK(BM_PlaceLabelsWithFonts)->Unit(benchmark::kMillisecond);

void BM_DrawPlacedLabels(benchmark::State& state)
{
    map::CreateLabelFonts();
    map::SetLabelColorScheme(int(state.range(0)));
    std::mt19937 rng(20);
    map::Dymo_t dymo({0, 0, kLabelBenchWidth, kLabelBenchHeight}, map::GetLabelMetrics(), {});
    LabelBenchFill(dymo, rng);
    QImage image(kLabelBenchWidth, kLabelBenchHeight, QImage::Format_RGB32);
    const auto palette = map::PaletteFrom(std::vector<pal::gui::Color_t>(64, 0x202020));
    for (auto _ : state) {
        // Repainting the background keeps one iteration's text and halos from lying under the
        // next; its cost is in the timing.
        image.fill(qRgb(70, 80, 70));
        pal::gui::Dc_t dc(&image);
        map::DrawLabels(dc, dymo, nullptr, {0, 0, kLabelBenchWidth, kLabelBenchHeight}, palette);
        dc.End();
        benchmark::DoNotOptimize(image.constBits());
    }
    // The scheme outlasts this function, so it is put back to 0 for whatever runs next.
    map::SetLabelColorScheme(0);
    state.counters["labels"] = double(dymo.Placed().size());
}
// Argument: the colour scheme (0 by day with halos, 1 by night without).
BENCHMARK(BM_DrawPlacedLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pal::gui::Application_t app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
