// Drawing throughput on the offscreen platform: filling and stroking 10,000 polylines of 20
// points into a 1920 x 1080 memory context, and copying the retained image of a full-screen
// window to the screen.

#include "gdi/GDI_Selectors.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

using namespace pal::gui;

namespace {

// Measures two drawing paths: shapes rendered into a bitmap in memory, and a finished window image
// sent to the screen. The shape benchmark takes its input from one list built on first use, so
// generating it stays outside the timed loop. The window benchmark paints once and then times only
// repeated updates. Both rely on main having made the application object first.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPolylines = 10000, kPoints = 20;

const std::vector<std::vector<Point_t>>& Polylines()
{
    static const std::vector<std::vector<Point_t>> lines = [] {
        // The fixed seed gives the same lines on each run with the same standard library, so
        // timings can be compared.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), step(-40, 40);
        std::vector<std::vector<Point_t>> all(kPolylines);
        for (auto& line : all) {
            Point_t p{x(random), y(random)};
            for (int i = 0; i < kPoints; ++i) {
                line.push_back(p);
                // Clamping keeps the walk inside the bitmap: from x = 1900 a step of 40 gives
                // 1940, which becomes 1919.
                p.x = std::min(std::max(p.x + step(random), 0), kWidth - 1);
                p.y = std::min(std::max(p.y + step(random), 0), kHeight - 1);
            }
        }
        return all;
    }();
    return lines;
}

void FillAndStrokePolylines(benchmark::State& state)
{
    const auto& lines = Polylines();
    Bitmap_t bitmap(kWidth, kHeight);
    Dc_t memory;
    // The bitmap is declared before the context, and the pen and brush after it, so destruction
    // runs pen and brush, context, bitmap.
    memory.SelectBitmap(&bitmap);
    gdi::SmartPen_t pen(memory, PenStyle_t::kSolid, 2, Rgb(20, 40, 160));
    gdi::SmartBrush_t brush(memory, Rgb(200, 220, 140));
    for (auto _ : state) {
        for (const auto& line : lines) {
            memory.Polygon(line);
            memory.Polyline(line);
        }
        // Inside the timed loop, so the cost of this call counts in each iteration.
        memory.End();
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    // One item is a line both filled and stroked, so an iteration counts 10,000 items, not 20,000.
    state.SetItemsProcessed(state.iterations() * kPolylines);
    state.counters["polylines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPolylines,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(FillAndStrokePolylines)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A window whose picture is all in its retained image.
class FullScreen_t : public Window_t {
protected:
    bool OnEraseBackground(Dc_t&) override { return true; }
    void OnPaint(Dc_t&, const Rect_t&) override {}
};

void CopyRetainedImageToScreen(benchmark::State& state)
{
    FullScreen_t window;
    window.Create(nullptr, Rect_t{0, 0, kWidth, kHeight}, kWsPopup | kWsVisible);
    {
        ClientDc_t dc(window);
        // Bands 20 high at every 40 rows: 27 of them, the last from 1040 to 1060.
        for (int y = 0; y < kHeight; y += 40) dc.FillSolidRect({0, y, kWidth, y + 20}, Rgb(0, 90, 200));
    }
    // Handles the events already waiting, so that they don't fall into the timed loop.
    Application_t::ProcessEvents();
    for (auto _ : state) window.UpdateNow();
    state.counters["copies/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CopyRetainedImageToScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Comes after the platform variable is set, because Qt chooses its platform when the
    // application object is constructed.
    Application_t app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
