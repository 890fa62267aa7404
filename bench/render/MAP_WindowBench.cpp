// MAP_WindowBench.cpp - the map window's render of a 1920 x 1080 view, on one core: the
// Liechtenstein product (made from the OpenStreetMap extract of ../shared/data) at its most
// detailed level in Vaduz, its streets at 5 m a pixel, and the demo product. Full redraw
// (median, 95th percentile), the first progressive copy, the redraw with hill shading over warm relief cells, a pan step over the
// retained picture, and the delay from a waiting input to the end of the aborted render.
// Map data © OpenStreetMap contributors, ODbL.

#include "DemoTown.h"
#include "DemoView.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "bin/BIN_Stream.h"
#include "map/MAP_DemShade.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapDem.h"
#include "support/SUP_MapSamples.h"
#include "support/SUP_ProductFile.h"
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
#include <cstring>
#include <filesystem>
#include <glob.h>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>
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

// The processor time this thread has used, in milliseconds.
double BenchThreadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A 1920 x 1080 window over the product of a folder, centred at (lat, lon) at a scale of metres
// a pixel, its files opened and warmed by a first render.
bool BenchOpen(map::Window_t& window, const std::string& folder, double lat, double lon, double metres)
{
    if (!window.Create(nullptr, {0, 0, 1920, 1080}, pal::gui::kWsPopup)) return false;
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, folder);
    geo::Position_t centre;
    centre.SetLatitudeDegrees(lat);
    centre.SetLongitudeDegrees(lon);
    window.SetCenter(centre);
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(metres));
    window.RenderImage();
    return true;
}

// 40 full redraws of the window's view (their processor times in cpu, when asked for).
Figures_t BenchRedraws(map::Window_t& window, std::vector<double>* cpu = nullptr)
{
    std::vector<double> full;
    for (int i = 0; i < 40; ++i) {
        window.InvalidateMaps();
        const double c = BenchThreadCpuMs();
        const auto t = Clock_t::now();
        window.RenderImage();
        full.push_back(BenchMs(Clock_t::now() - t));
        if (cpu) cpu->push_back(BenchThreadCpuMs() - c);
    }
    return BenchStats(full);
}

// The streets at 5 m a pixel: a full redraw of the Liechtenstein product's detailed level (every
// street, building and name) over Vaduz and Schaan.
void BenchStreets(const std::string& folder)
{
    map::Window_t window(false);
    if (!BenchOpen(window, folder, 47.1500, 9.5180, 5.0)) return;
    std::printf("Liechtenstein streets: 1920 x 1080 at 5 m per pixel, centre 47.1500, 9.5180, level of %d bits drawn\n",
                window.DrawingLevelBits());
    std::vector<double> cpu;
    const Figures_t f = BenchRedraws(window, &cpu);
    BenchLine("drawing at 5 m per pixel with the streets, median", f.median, "< 40", f.median < 40);
    BenchLine("drawing at 5 m per pixel with the streets, 95th pct", f.p95, "< 40", f.p95 < 40);
    std::printf("  %-52s %8.2f ms\n", "  processor time of the drawing, median", BenchStats(cpu).median);
}

// The full redraw's median of the view (0 when the window could not be made).
double BenchProduct(const std::string& title, const std::string& folder, double lat, double lon, double metres)
{
    map::Window_t window(false);
    if (!BenchOpen(window, folder, lat, lon, metres)) return 0;
    const geo::Position_t centre = window.GetProjector().GetCenter();
    std::printf("%s: 1920 x 1080 at %.2f m per pixel, centre %.4f, %.4f, detail bits %d\n", title.c_str(), metres, lat,
                lon, window.GetProjector().GetAdjustedDetailBits());

    const Figures_t f = BenchRedraws(window);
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
    // once (cold) and laid on at every redraw (warm). The window lays the relief on as it copies
    // the map picture into the picture that takes the labels, a copy every redraw makes: the
    // shading adds what that copy costs more than the plain one.
    {
        map::DemShader_t shader;
        shader.Prepare(1920, 1080);
        std::vector<std::int32_t> gx(std::size_t(shader.Columns()) * shader.Rows()), gy(gx.size());
        for (int j = 0; j < shader.Rows(); ++j)
            for (int i = 0; i < shader.Columns(); ++i) {
                gx[std::size_t(j) * shader.Columns() + i] = static_cast<std::int32_t>(4000 * std::sin(i * 0.2) * std::cos(j * 0.12));
                gy[std::size_t(j) * shader.Columns() + i] = static_cast<std::int32_t>(4000 * std::cos(i * 0.16) * std::sin(j * 0.24));
            }
        QImage picture(1920, 1080, QImage::Format_RGB32), composed(1920, 1080, QImage::Format_RGB32);
        composed.fill(0);
        std::vector<double> cold, warm, shadedRedraw, plainCopies, shadedCopies;
        for (int i = 0; i < 40; ++i) {
            window.InvalidateMaps();
            auto t = Clock_t::now();
            const QImage image = window.RenderImage();
            const double redraw = BenchMs(Clock_t::now() - t);
            for (int y = 0; y < 1080; ++y) std::memcpy(picture.scanLine(y), image.constScanLine(y), 1920 * 4);
            t = Clock_t::now();
            for (int y = 0; y < 1080; ++y) std::memcpy(composed.scanLine(y), picture.constScanLine(y), 1920 * 4);
            const auto copied = Clock_t::now();
            shader.CopyShaded(picture, composed, {0, 0, 1920, 1080});
            const auto shadedCopy = Clock_t::now();
            shader.ShadeGrid(shader.Columns(), shader.Rows(), gx.data(), gy.data(), 3000, map::VerticalScaleFor(16));
            const auto made = Clock_t::now();
            plainCopies.push_back(BenchMs(copied - t));
            shadedCopies.push_back(BenchMs(shadedCopy - copied));
            const double added = std::max(0.0, BenchMs(shadedCopy - copied) - BenchMs(copied - t));
            warm.push_back(added);
            cold.push_back(added + BenchMs(made - shadedCopy));
            shadedRedraw.push_back(redraw + added);
        }
        const Figures_t r = BenchStats(shadedRedraw);
        const double c = BenchStats(cold).median, w = BenchStats(warm).median;
        BenchLine("redraw with hill shading, warm cells, median", r.median, "<= +50 %", r.median <= 1.5 * f.median);
        BenchLine("redraw with hill shading, 95th percentile", r.p95, "<= +50 %", r.p95 <= 1.5 * f.p95);
        std::printf("  %-52s %8.2f ms   (+%.0f %% of the redraw; cells made anew: %.2f ms, +%.0f %%)\n",
                    "  shading laid on (beyond the plain copy)", w, 100 * w / f.median, c, 100 * c / f.median);
        std::printf("  %-52s %8.2f ms   (the plain copy %.2f ms)\n", "  the shaded copy of the map picture",
                    BenchStats(shadedCopies).median, BenchStats(plainCopies).median);
    }

    // Pan steps of 16 by 8 pixels over the retained picture.
    {
        window.InvalidateMaps();
        window.RenderImage();
        std::vector<double> pans, cpu;
        for (int i = 0; i < 40; ++i) {
            window.PanBy(i % 2 ? -16 : 16, 8);
            const double c = BenchThreadCpuMs();
            const auto t = Clock_t::now();
            window.RenderImage();
            pans.push_back(BenchMs(Clock_t::now() - t));
            cpu.push_back(BenchThreadCpuMs() - c);
        }
        const Figures_t p = BenchStats(pans);
        BenchLine("pan step (16 x 8 pixels), median", p.median, "< 16", p.median < 16);
        BenchLine("pan step, 95th percentile", p.p95, "< 16", p.p95 < 16);
        // The processor time of the step, which other work on the machine does not lengthen.
        std::printf("  %-52s %8.2f ms   (95th percentile %.2f ms)\n", "  processor time of a pan step, median", BenchStats(cpu).median,
                    BenchStats(cpu).p95);
    }

    // A key press posted by another thread during the render (the input look runs from the start).
    {
        // One key press handled first, untimed: the application's keyboard is set up at the
        // first one, as in a program that has seen keys before.
        QCoreApplication::postEvent(window.GetWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        QCoreApplication::processEvents();
        window.SetCenter(centre);
        window.RenderImage();
        window.SetAbortDelay(0);
        std::vector<double> delays;
        for (int i = 0; i < 20; ++i) {
            window.InvalidateMaps();
            std::atomic<long long> posted{0};
            const auto start = Clock_t::now();
            // The event is made here: its input device is an object of this thread's application.
            QKeyEvent* key = new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            std::thread poster([&, key] {
                std::this_thread::sleep_for(std::chrono::microseconds(1500));
                posted = (Clock_t::now() - start).count();
                QCoreApplication::postEvent(window.GetWidget(), key);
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
    return f.median;
}

// The peer in the same run: Mapnik's full redraw of the same view without labels
// (bench/render/mapnik_peer.py, Debian's python3-mapnik, in a child process on the same core),
// beside the window's full redraw of it (names included). The goal: at least 2.5 times faster.
void BenchMapnikPeer(double ours)
{
    const std::string script = std::string(VELMOR_SOURCE_DIR) + "/bench/render/mapnik_peer.py";
    const std::string command = "/usr/bin/python3 '" + script + "' 7 2>&1";
    std::fflush(stdout);
    std::FILE* peer = ::popen(command.c_str(), "r");
    std::string output;
    if (peer) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, peer)) output += buffer;
        ::pclose(peer);
    }
    double mapnik = 0;
    const char* key = "full redraw, median";
    const std::size_t at = output.find(key);
    if (at != std::string::npos) mapnik = std::atof(output.c_str() + at + std::strlen(key));
    std::printf("Peer in this run: Mapnik (python3-mapnik), the same view, no labels\n");
    if (mapnik <= 0 || ours <= 0) {
        std::printf("  Mapnik's redraw could not be timed (python3-mapnik missing?): %s\n",
                    output.empty() ? "no output" : output.substr(0, output.find('\n')).c_str());
        return;
    }
    std::printf("  %-52s %8.2f ms\n", "Mapnik's full redraw, median", mapnik);
    std::printf("  %-52s %8.2f ms\n", "the window's full redraw, median", ours);
    const double times = mapnik / ours;
    std::printf("  %-52s %8.2f x    goal %-10s %s\n", "the window's full redraw faster than Mapnik's by", times,
                ">= 2.5 x", times >= 2.5 ? "met" : "NOT MET");
}

// Hill shading from a map's own DEM (900 x 500 samples of rolling hills, 4 pixels a sample):
// a redraw of the same view (cells kept) and a pan step of 64 x 32 pixels (the cells of the
// uncovered strips worked out), each beside the same walk without shading.
void BenchDemProduct(const std::string& work)
{
    support::DemDesc_t dem;
    support::DemLevel_t level;
    level.number = 0;
    level.cols = 900;
    level.rows = 500;
    level.tileWidth = 100;
    level.tileHeight = 100;
    level.north = 0x100000;
    level.west = 0x200000;
    for (std::uint32_t r = 0; r < level.rows; ++r)
        for (std::uint32_t c = 0; c < level.cols; ++c)
            level.grid.push_back(static_cast<std::int32_t>(800 + 300 * std::sin(c * 0.05) * std::cos(r * 0.07)));
    dem.levels = {level};
    support::MapDesc_t desc = support::SmallSampleMap();
    desc.raw["DEM"] = support::BuildDem(dem).bytes;
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    const std::string path = work + "/00000005.img";
    support::WriteImage(path, files);
    support::ProductHeader_t header;
    header.code = 0x00050001;
    header.north = 0x100000 + 0x10000;
    header.south = 0x100000 - 0x30000;
    header.east = 0x200000 + 0x40000;
    header.west = 0x200000 - 0x10000;
    support::ProductFile_t file(header);
    file.Copyrights({"Relief bench"});
    tdb::Product_t product(work, path, "", {}, {}, {}, false);
    bin::basic_stringstream in(file.Signed(), std::ios_base::in);
    product.Read(in);
    map::Window_t window(false);
    if (!window.Create(nullptr, {0, 0, 1920, 1080}, pal::gui::kWsPopup)) return;
    window.PreSubclassWindow();
    window.OnProductChanged(product, "", "");
    const geo::Position_t centre(0x100000 - 150 * 0x100, 0x200000 + 260 * 0x100);
    window.SetCenter(centre);
    window.GetScale().SetScale(64);
    window.RenderImage();
    // The same walk without and with shading: a redraw of each view, then onward by 64 x 32
    // pixels (with shading, the corners of the new strips are read).
    const auto walk = [&](std::vector<double>& redraws, std::vector<double>& pans) {
        window.SetCenter(centre);
        window.RenderImage();
        for (int i = 0; i < 12; ++i) {
            window.InvalidateMaps();
            auto t = Clock_t::now();
            window.RenderImage();
            redraws.push_back(BenchMs(Clock_t::now() - t));
            window.PanBy(64, 32);
            t = Clock_t::now();
            window.RenderImage();
            pans.push_back(BenchMs(Clock_t::now() - t));
        }
    };
    // A zoom out and back: every cell of the view worked out anew.
    const auto zooms = [&](std::vector<double>& times) {
        window.SetCenter(centre);
        window.RenderImage();
        for (int i = 0; i < 6; ++i) {
            window.ZoomOut();
            const auto t = Clock_t::now();
            window.RenderImage();
            times.push_back(BenchMs(Clock_t::now() - t));
            window.ZoomIn();
            window.RenderImage();
        }
    };
    std::vector<double> plain, plainPans, warm, cold, plainZooms, shadedZooms;
    walk(plain, plainPans);
    zooms(plainZooms);
    window.SetDemWanted(true);
    walk(warm, cold);
    zooms(shadedZooms);
    const Figures_t p = BenchStats(plain), pp = BenchStats(plainPans), w = BenchStats(warm), c = BenchStats(cold);
    std::printf("Relief from a map's DEM: 1920 x 1080, %.2f m per pixel\n", window.GetProjector().GetScale() * 40007863.0 / 4294967296.0);
    BenchLine("redraw without shading, median", p.median, "", true);
    BenchLine("redraw without shading, 95th percentile", p.p95, "", true);
    BenchLine("redraw with shading, cells kept (same view), median", w.median, "<= +50 %", w.median <= 1.5 * p.median);
    BenchLine("redraw with shading, 95th percentile", w.p95, "<= +50 %", w.p95 <= 1.5 * p.p95);
    BenchLine("pan step of 64 x 32 pixels without shading, median", pp.median, "< 16", pp.median < 16);
    BenchLine("pan step of 64 x 32 pixels with shading, median", c.median, "< 16", c.median < 16);
    const Figures_t zp = BenchStats(plainZooms), zs = BenchStats(shadedZooms);
    BenchLine("zoomed out, without shading, median", zp.median, "< 40", zp.median < 40);
    BenchLine("zoomed out, with shading (all cells anew), median", zs.median, "< 40", zs.median < 40);
    BenchLine("zoomed out, with shading, 95th percentile", zs.p95, "< 40", zs.p95 < 40);
    BenchLine("pan step with shading, 95th percentile", c.p95, "< 16", c.p95 < 16);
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
    // One core, as the goals are stated (the first, or the one VELMOR_BENCH_CPU names: on a
    // shared machine an idle one).
    int cpu = 0;
    if (const char* named = std::getenv("VELMOR_BENCH_CPU")) cpu = std::clamp(std::atoi(named), 0, CPU_SETSIZE - 1);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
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
            const double vaduz =
                BenchProduct("Liechtenstein (Vaduz; map data (c) OpenStreetMap contributors, ODbL)", options.folder, 47.1410, 9.5215, 2.0);
            BenchMapnikPeer(vaduz);
            BenchStreets(options.folder);
        }
        demo::MakeDemoProduct(work + "/demo");
        BenchProduct("Demo product", work + "/demo", 52.5500, 9.3500, 2.0);
        BenchDemProduct(work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_render_window: %s\n", e.what());
        rc = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return rc;
}
