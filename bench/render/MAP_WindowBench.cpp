// MAP_WindowBench.cpp - the map window's render of a 1920 x 1080 view, on one core: the
// Liechtenstein product (made from the OpenStreetMap extract of ../shared/data) at its most
// detailed level in Vaduz, and the demo product. Full redraw (median, 95th percentile), the first
// progressive copy, the redraw with hill shading over warm relief cells, a pan step over the
// retained picture, and the delay from a waiting input to the end of the aborted render.
// Map data © OpenStreetMap contributors, ODbL.

#include "DemoTown.h"
#include "DemoView.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "map/MAP_DemShade.h"
#include "map/gui/MAP_DemShader.h"
#include "map/gui/MAP_Window.h"
#include "pal/gui/PAL_Application.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glob.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;

double BenchMs(Clock_t::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures_t {
    double median = 0, p95 = 0;
};

Figures_t BenchStats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Figures_t f;
    if (v.empty()) return f;
    f.median = v[v.size() / 2];
    f.p95 = v[std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(v.size() * 0.95)) - 1)];
    return f;
}

void BenchLine(const char* what, double value, const char* goal, bool met)
{
    std::printf("  %-52s %8.2f ms   goal %-10s %s\n", what, value, goal, met ? "met" : "NOT MET");
}

void BenchProduct(const std::string& title, const std::string& folder, double lat, double lon, double metres)
{
    map::Window_t window(false);
    if (!window.Create(nullptr, {0, 0, 1920, 1080}, pal::gui::kWsPopup)) return;
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, folder);
    geo::Position_t centre;
    centre.SetLatitudeDegrees(lat);
    centre.SetLongitudeDegrees(lon);
    window.SetCenter(centre);
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(metres));
    window.RenderImage();  // opens and warms the files
    std::printf("%s: 1920 x 1080 at %.2f m per pixel, centre %.4f, %.4f, detail bits %d\n", title.c_str(), metres, lat,
                lon, window.GetProjector().GetAdjustedDetailBits());

    std::vector<double> full;
    for (int i = 0; i < 40; ++i) {
        window.InvalidateMaps();
        const auto t = Clock_t::now();
        window.RenderImage();
        full.push_back(BenchMs(Clock_t::now() - t));
    }
    const Figures_t f = BenchStats(full);
    if (const char* dump = std::getenv("VELMOR_BENCH_DUMP")) {
        window.InvalidateMaps();
        window.RenderImage().save(QString::fromStdString(std::string(dump) + "-" + title.substr(0, 4) + ".png"));
    }
    BenchLine("full redraw, median", f.median, "< 40", f.median < 40);
    BenchLine("full redraw, 95th percentile", f.p95, "< 40", f.p95 < 40);

    // The first progressive copy: copies allowed from the start of the render.
    {
        window.SetAbortDelay(0);
        Clock_t::time_point start, first;
        bool seen = false;
        window.SetProgressListener([&] {
            if (!seen) first = Clock_t::now();
            seen = true;
        });
        std::vector<double> firsts;
        for (int i = 0; i < 10; ++i) {
            seen = false;
            window.InvalidateMaps();
            start = Clock_t::now();
            window.RenderImage();
            if (seen) firsts.push_back(BenchMs(first - start));
        }
        window.SetProgressListener({});
        window.SetAbortDelay(150);
        if (firsts.empty()) std::printf("  first progressive copy: none (the render has nothing to copy)\n");
        else std::printf("  %-52s %8.2f ms   (copies every 150 ms after that)\n", "time to the first progressive copy",
                         BenchStats(firsts).median);
    }

    // Hill shading: relief cells of a hilly surface (the products carry no elevation data), made
    // once (cold) and laid on at every redraw (warm).
    {
        map::DemShader_t shader;
        shader.Prepare(1920, 1080);
        std::vector<std::int32_t> gx(std::size_t(shader.Columns()) * shader.Rows()), gy(gx.size());
        for (int j = 0; j < shader.Rows(); ++j)
            for (int i = 0; i < shader.Columns(); ++i) {
                gx[std::size_t(j) * shader.Columns() + i] = static_cast<std::int32_t>(4000 * std::sin(i * 0.2) * std::cos(j * 0.12));
                gy[std::size_t(j) * shader.Columns() + i] = static_cast<std::int32_t>(4000 * std::cos(i * 0.16) * std::sin(j * 0.24));
            }
        std::vector<double> cold, warm;
        for (int i = 0; i < 20; ++i) {
            window.InvalidateMaps();
            auto t = Clock_t::now();
            QImage image = window.RenderImage();
            const auto rendered = Clock_t::now();
            shader.ShadeGrid(shader.Columns(), shader.Rows(), gx.data(), gy.data(), 3000, map::VerticalScaleFor(16));
            const auto shaded = Clock_t::now();
            shader.ApplyToImage(image, {0, 0, 1920, 1080});
            const auto applied = Clock_t::now();
            cold.push_back(BenchMs(applied - rendered));
            warm.push_back(BenchMs(applied - shaded));
            (void)t;
        }
        const double c = BenchStats(cold).median, w = BenchStats(warm).median;
        BenchLine("redraw with hill shading, warm cells", f.median + w, "<= +50 %", w <= 0.5 * f.median);
        std::printf("  %-52s %8.2f ms   (+%.0f %% of the redraw; cells made anew: %.2f ms, +%.0f %%)\n",
                    "  shading laid on", w, 100 * w / f.median, c, 100 * c / f.median);
    }

    // Pan steps of 16 by 8 pixels over the retained picture.
    {
        window.InvalidateMaps();
        window.RenderImage();
        std::vector<double> pans;
        for (int i = 0; i < 40; ++i) {
            window.PanBy(i % 2 ? -16 : 16, 8);
            const auto t = Clock_t::now();
            window.RenderImage();
            pans.push_back(BenchMs(Clock_t::now() - t));
        }
        const Figures_t p = BenchStats(pans);
        BenchLine("pan step (16 x 8 pixels), median", p.median, "< 16", p.median < 16);
        BenchLine("pan step, 95th percentile", p.p95, "< 16", p.p95 < 16);
    }

    // A key press posted by another thread during the render (the input look runs from the start).
    {
        window.SetAbortDelay(0);
        std::vector<double> delays;
        for (int i = 0; i < 20; ++i) {
            window.InvalidateMaps();
            std::atomic<long long> posted{0};
            const auto start = Clock_t::now();
            std::thread poster([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
                posted = (Clock_t::now() - start).count();
                QCoreApplication::postEvent(window.GetWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
            });
            window.RenderImage();
            const auto end = Clock_t::now();
            poster.join();
            if (window.WasLastRenderAborted())
                delays.push_back(BenchMs(end - start - Clock_t::duration(posted.load())));
            QCoreApplication::processEvents();
            window.SetCenter(centre);
        }
        window.SetAbortDelay(150);
        if (delays.empty()) {
            std::printf("  abort: every render ended before the input came (render shorter than 1.5 ms)\n");
        } else {
            const Figures_t a = BenchStats(delays);
            BenchLine("input to the end of the aborted render, median", a.median, "< 20", a.median < 20);
            BenchLine("input to the end of the aborted render, worst", delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end()), "< 20",
                      *std::max_element(delays.begin(), delays.end()) < 20);
        }
    }
}

std::string BenchFindExtract(const std::string& data)
{
    glob_t g{};
    std::string found;
    if (::glob((data + "/osm/liechtenstein-*.osm.pbf").c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[0];
    ::globfree(&g);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    // One core, as the goals are stated.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    ::sched_setaffinity(0, sizeof one, &one);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    const std::string work = std::filesystem::temp_directory_path().string() + "/velmor-bench-render-" + std::to_string(::getpid());
    std::filesystem::create_directories(work);
    ::setenv("VELMOR_REGISTRY_DIR", (work + "/registry").c_str(), 1);
    pal::gui::Application_t app(argc, argv);
    int rc = 0;
    try {
        const std::string data = std::string(VELMOR_SOURCE_DIR) + "/../shared/data";
        const std::string extract = BenchFindExtract(data);
        if (extract.empty()) {
            std::printf("Liechtenstein: no extract under %s/osm; skipped\n", data.c_str());
        } else {
            mapgen::Options_t options;
            options.folder = work + "/liechtenstein";
            options.productName = "Liechtenstein";
            mapgen::MakeProduct(mapgen::ReadOsm(extract), options);
            BenchProduct("Liechtenstein (Vaduz; map data (c) OpenStreetMap contributors, ODbL)", options.folder, 47.1410, 9.5215, 2.0);
        }
        demo::MakeDemoProduct(work + "/demo");
        BenchProduct("Demo product", work + "/demo", 52.5500, 9.3500, 2.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_render_window: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return rc;
}
