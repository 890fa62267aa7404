// Map drawing pieces over a 1920 x 1080 view: relief shading of the whole view and polyline
// projection with clipping. The full-window redraw figures come with the map window.

#include "map/MAP_DemShade.h"
#include "map/MAP_LabelGrid.h"
#include "map/MAP_Projector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Times three map steps on made-up data, each by itself and without a window or an application, so
// the stock benchmark main is enough. Each case builds its input ahead of the timed loop, from
// formulas or a fixed seed, so its iterations work on the same data. The two constants give the
// size of the view to all three.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Gradients of a hilly surface, one sample per pixel, in blocks of 256 x 256 like the DEM walk.
struct Terrain {
    std::vector<std::int32_t> gx, gy;
    Terrain() : gx(256 * 256), gy(256 * 256)
    {
        for (int j = 0; j < 256; ++j)
            for (int i = 0; i < 256; ++i) {
                // Sine times cosine stays within 1, so both gradients lie between -4000 and 4000,
                // cut towards zero.
                gx[j * 256 + i] = static_cast<std::int32_t>(4000 * std::sin(i * 0.05) * std::cos(j * 0.03));
                gy[j * 256 + i] = static_cast<std::int32_t>(4000 * std::cos(i * 0.04) * std::sin(j * 0.06));
            }
    }
};

void BM_ShadeFullView(benchmark::State& state)
{
    const Terrain terrain;
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
    const map::ShadeVector_t light = map::ShadeLight();
    const int vs = map::VerticalScaleFor(16);
    for (auto _ : state) {
        state.PauseTiming();
        // Shading changes the pixels in place, so each iteration starts again from one flat
        // colour; the refill is kept off the clock.
        std::fill(pixels.begin(), pixels.end(), 0xC0D0B0u);
        state.ResumeTiming();
        // Eight columns by five rows of blocks cover the view. The last ones reach past its edges
        // (1792 + 256 = 2048 and 1024 + 256 = 1280), so the picture's size is passed along with
        // its pixels.
        for (int top = 0; top < kHeight; top += 256)
            for (int left = 0; left < kWidth; left += 256) {
                const map::DemBlock_t block{0, 0, 256, 256, 3000, terrain.gx.data(), terrain.gy.data()};
                map::ShadeBlock({pixels.data(), kWidth, kHeight}, left, top, block, vs, light);
            }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ShadeFullView)->Unit(benchmark::kMillisecond);

// The projector is built on a selection; this one always reports a product, and as that answer
// never changes, it ignores listeners.
class BenchSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

// 100 000 positions of wandering lines around Vaduz, half of them outside the view.
void BM_ProjectAndClipPolylines(benchmark::State& state)
{
    BenchSelection_t selection;
    geo::Position_t centre;
    centre.SetLatitudeDegrees(47.14);
    centre.SetLongitudeDegrees(9.52);
    map::CosProjector_t pr(selection, 1, centre, map::IntRect_t{0, 0, kWidth, kHeight}, 0);
    // The scale is in position units per pixel, with 2147483648 units to 180 degrees: 0.00002
    // degrees come to about 238.6. At that scale 1080 pixels span 0.0216 degrees, while the lines
    // swing 0.03 degrees of latitude to either side of the centre.
    pr.SetScale(0.00002 * 2147483648.0 / 180);
    std::vector<std::vector<geo::Position_t>> lines(1000);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        for (int i = 0; i < 100; ++i) {
            geo::Position_t p;
            p.SetLatitudeDegrees(47.14 + 0.03 * std::sin(k * 0.7 + i * 0.01));
            p.SetLongitudeDegrees(9.52 + 0.05 * std::cos(k * 1.3 + i * 0.013));
            lines[k].push_back(p);
        }
    }
    const geo::Box_t box(centre, centre);
    map::ScrnPolylines_t out;
    for (auto _ : state) {
        out.clear();
        for (const auto& line : lines) pr.ProjectPolyline(line, box, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ProjectAndClipPolylines)->Unit(benchmark::kMillisecond);

// 3000 candidate labels over the view, lines turned, in random priorities: the admission pass of
// one redraw of a dense town view.
void BM_PlaceLabels(benchmark::State& state)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> px(0, kWidth - 20), py(0, kHeight - 20), len(20, 160), ang(0, 180);
    std::uniform_int_distribution<int> prio(0, 250);
    std::vector<map::PlacedLabel_t> candidates;
    for (unsigned i = 0; i < 3000; ++i) {
        map::PlacedLabel_t l;
        l.labelId = i;
        l.kind = i % 3 == 0 ? map::LabelKind_e::Line : map::LabelKind_e::Point;
        l.priority = prio(rng);
        const double x = px(rng), y = py(rng), w = len(rng);
        l.textPosition = {x, y};
        l.box = map::GenericBox_t<map::ScrnPoint_t>({x, y}, {x, y + 14}, {x + w, y + 14}, {x + w, y}, 0);
        // Turned about the middle of the box; textPosition stays at the corner from before the
        // turn.
        if (l.kind == map::LabelKind_e::Line) l.box.Rotate(x + w / 2, y + 7, ang(rng));
        l.text = "name " + std::to_string(i);
        candidates.push_back(std::move(l));
    }
    std::size_t placed = 0;
    for (auto _ : state) {
        // A new grid each time, since labels admitted in one iteration would otherwise still take
        // up room in the next.
        map::LabelGrid_t grid(map::IntRect_t{0, 0, kWidth, kHeight});
        placed = 0;
        for (const auto& l : candidates) {
            const int cell = grid.CellAt({static_cast<int>(l.textPosition.x), static_cast<int>(l.textPosition.y)});
            // A negative cell means there is none for the position, and the && then keeps the
            // label from Add.
            if (cell >= 0 && grid.Add(l, cell)) ++placed;
        }
        benchmark::DoNotOptimize(grid.Cells().data());
    }
    state.counters["admitted"] = static_cast<double>(placed);
}
BENCHMARK(BM_PlaceLabels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
