// APP_GuidanceBench.cpp - the guidance displays' share of the user-interface thread's work per
// fix (beside the main map's figure of this program): the status view's update with its font
// fitting and paint, the active route page's update on a route of 1,000 points; and the
// directions of a route of 10,000 nodes built (as the page makes them, and on one thread, with
// the processor time of all threads beside the wall time: what a loaded machine cannot hide)
// and 10,000 rows printed to a PDF file.
//
// Goals: status view under 1 ms p99, active route page under 2 ms p99 per fix, the rows of
// 10,000 nodes under 20 ms, 10,000 rows printed under 2 s.

#include "app/guide/APP_DirectionRows.h"
#include "app/guide/APP_DrivingDirectionsPage.h"
#include "APP_GuidePages.h"
#include "app/guide/APP_StatusView.h"
#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct GuidanceBenchWorld_t {
    std::string root;
    GuidanceBenchWorld_t()
    {
        char pattern[] = "/tmp/velmor-bench-guidance-XXXXXX";
        root = ::mkdtemp(pattern);
        ::setenv("VELMOR_REGISTRY_DIR", (root + "/registry").c_str(), 0);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 0);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        int argc = 1;
        static char name[] = "bench_guidance";
        static char* argv[] = {name, nullptr};
        static pal::gui::Application_t* gui = new pal::gui::Application_t(argc, argv);
        (void)gui;
    }
    ~GuidanceBenchWorld_t() { fs::remove_all(root); }
    static GuidanceBenchWorld_t& Get()
    {
        static GuidanceBenchWorld_t world;
        return world;
    }
};

double GuidancePercentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5))];
}

double ProcessCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Report(benchmark::State& state, const char* what, const std::vector<double>& ms, double goal)
{
    const double median = GuidancePercentile(ms, 0.5), p99 = GuidancePercentile(ms, 0.99);
    state.counters["ms_median"] = median;
    state.counters["ms_p99"] = p99;
    state.counters["goal_ms"] = goal;
    std::printf("%s: median %.3f ms, p99 %.3f ms (goal < %.0f ms p99, of the 30 ms a fix)\n", what, median, p99, goal);
}

// A calculated route of n points about 20 m apart going north, every tenth a via point, the
// others generated with a route text.
udb::Route_t BenchRoute(udb::Database_t& db, std::size_t n)
{
    udb::Route_t route;
    std::vector<geo::Position_t> places(n);
    for (std::size_t i = 0; i < n; ++i) {
        places[i].SetLatitudeDegrees(47.0 + 0.0002 * static_cast<double>(i));
        places[i].SetLongitudeDegrees(9.52);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const bool via = i % 10 == 0 || i + 1 == n;
        udb::WaypointId_t key{udb::Name_t((via ? "V" : "N") + std::to_string(i))};
        if (!via) key.refBytes[0] = 31;
        udb::Waypoint_t record;
        record.position = places[i];
        record.ete = 2.0;
        record.roadName = via ? std::string() : "Turn right onto Street " + std::to_string(i);
        db.InsertWaypoint(key, record);
        udb::Path_t leg;
        if (i + 1 < n) {
            leg.type = udb::Path_t::kCalculated;
            leg.points = {places[i], places[i + 1]};
        }
        route.points.emplace_back(key, leg);
    }
    route.UpdateBox();
    return route;
}

ioa::PvtData_t BenchFix(int i)
{
    ioa::PvtData_t fix;
    fix.fixType = 3;
    fix.latitude = (47.1 + 0.0001 * i) * M_PI / 180.0;
    fix.longitude = 9.52 * M_PI / 180.0;
    fix.northVelocity = 14.0f + static_cast<float>(i % 7);
    fix.timeOfWeek = 3 * 86400 + i;
    fix.weekStartDays = 12000;
    return fix;
}

void BM_StatusViewPerFix(benchmark::State& state)
{
    GuidanceBenchWorld_t::Get();
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    app::MmpServer_t mmp(positions);
    app::Navigator_t navigator;
    app::StatusViewSources_t sources;
    sources.positions = &positions;
    sources.mmp = &mmp;
    sources.navigator = &navigator;
    app::StatusView_t view(sources);
    view.resize(1280, 90);
    view.show();
    view.OnInitialUpdate();
    navigator.SetState(app::Navigator_t::FollowingRoute);
    QImage target(1280, 90, QImage::Format_ARGB32_Premultiplied);
    // One fix: the fix and its map-matched position, the progress, now and then the next turn,
    // and the paint.
    const auto fixStep = [&](int i) {
        positions.ProcessFix(BenchFix(i));
        app::Navigator_t::Progress_t progress;
        progress.distanceToNext = 900 - (i % 60) * 15;
        progress.distanceToDestination = 25000 - i * 15;
        progress.timeToNext = 60 - i % 60;
        progress.timeToDestination = 1800 - i;
        navigator.SetProgress(progress, {});
        if (i % 60 == 0) navigator.Announce("Turn right onto Street " + std::to_string(i), app::MakeNavManeuver(static_cast<std::uint8_t>(2 + i % 5)));
        view.render(&target);
    };
    // The first minute of a drive meets every font size once (the font engines are made then);
    // it is measured apart from the drive after it.
    std::vector<double> firstMinute;
    int i = 0;
    for (; i < 60; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fixStep(i);
        firstMinute.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("status view, first minute of a drive: median %.3f ms, p99 %.3f ms, slowest %.3f ms\n",
                GuidancePercentile(firstMinute, 0.5), GuidancePercentile(firstMinute, 0.99), GuidancePercentile(firstMinute, 1.0));
    std::vector<double> perFix;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fixStep(i);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        perFix.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        ++i;
    }
    if (std::getenv("GUIDANCE_BENCH_SLOWEST")) {
        std::vector<std::size_t> order(perFix.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return perFix[a] > perFix[b]; });
        for (std::size_t k = 0; k < 8 && k < order.size(); ++k) std::printf("  fix %zu: %.3f ms\n", order[k], perFix[order[k]]);
    }
    Report(state, "status view, update and paint per fix after the first minute", perFix, 1.0);
}
BENCHMARK(BM_StatusViewPerFix)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ActiveRoutePagePerFix(benchmark::State& state)
{
    GuidanceBenchWorld_t& world = GuidanceBenchWorld_t::Get();
    fs::create_directories(world.root + "/doc");
    app::Document_t document(world.root + "/doc/", "WPT", 10);
    udb::Database_t& active = document.GetActiveRouteDatabase();
    udb::RouteId_t key{udb::Name_t("Bench")};
    const udb::Route_t route = BenchRoute(active, 1000);
    active.InsertRoute(key, route);
    active.EndTransaction();
    app::Navigator_t navigator;
    app::ActiveRouteDialog_t page(&navigator);
    pal::gui::PropertySheet_t sheet("Information");
    sheet.AddPage(page);
    std::vector<double> perFix;
    // The page lives in its sheet while the sheet runs: the fixes come from inside it.
    QTimer::singleShot(0, [&] {
        navigator.SetState(app::Navigator_t::RouteStarted);
        navigator.SetState(app::Navigator_t::FollowingRoute);
        int i = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            app::Navigator_t::Progress_t progress;
            progress.distanceToNext = 20 - (i % 2) * 10;
            progress.distanceToDestination = 20000 - i * 10;
            progress.timeToNext = 2 - i % 2;
            progress.timeToDestination = 2000 - i;
            navigator.SetProgress(progress, {});
            // Every second fix passes a point: the next one is announced.
            const int next = i / 2 + 1;
            if (i % 2 == 1 && next % 10 != 0) navigator.Announce("Turn right onto Street " + std::to_string(next), app::MakeNavManeuver(2));
            QCoreApplication::processEvents();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            perFix.push_back(ms);
            state.SetIterationTime(ms / 1000.0);
            ++i;
        }
        dynamic_cast<pal::gui::Button_t&>(*sheet.GetDlgItem(pal::gui::kIdOk)).Click();
    });
    sheet.DoModal();
    Report(state, "active route page (1,000 points), update per fix", perFix, 2.0);
}
BENCHMARK(BM_ActiveRoutePagePerFix)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// The rows as the page makes them (workers 0: the threads it chooses), and on one thread: the
// work itself, whatever the machine's other load leaves of its cores.
void BuildRows10000(benchmark::State& state, unsigned workers, const char* what)
{
    GuidanceBenchWorld_t::Get();
    udb::Database_t db(udb::Name_t("WPT"), 10);
    const udb::Route_t route = BenchRoute(db, 10000);
    const mat::UnitEntry_t& units = mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t::Metric);
    std::vector<double> runs, cpu;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        if (workers == 0) benchmark::DoNotOptimize(app::BuildDirectionRows(route, db, units));
        else benchmark::DoNotOptimize(app::BuildDirectionRows(route, db, units, workers));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        runs.push_back(ms);
        cpu.push_back(ProcessCpuMs() - cpuStart);
        state.SetIterationTime(ms / 1000.0);
    }
    Report(state, what, runs, 20.0);
    // The processor time of all its threads: what the rows cost, however loaded the machine is.
    state.counters["cpu_ms_median"] = GuidancePercentile(cpu, 0.5);
    std::printf("  processor time of all threads: median %.3f ms\n", GuidancePercentile(cpu, 0.5));
}

void BM_BuildRows10000(benchmark::State& state) { BuildRows10000(state, 0, "directions of 10,000 nodes"); }
BENCHMARK(BM_BuildRows10000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BuildRows10000OneThread(benchmark::State& state) { BuildRows10000(state, 1, "directions of 10,000 nodes, one thread"); }
BENCHMARK(BM_BuildRows10000OneThread)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Print10000Rows(benchmark::State& state)
{
    GuidanceBenchWorld_t& world = GuidanceBenchWorld_t::Get();
    udb::Database_t db(udb::Name_t("WPT"), 10);
    // Every point has a text: 10,000 rows.
    udb::Route_t route = BenchRoute(db, 10000);
    app::DirectionsOwner_t owner;
    owner.route = [&route] { return &route; };
    owner.routeName = [] { return std::string("Bench"); };
    owner.database = &db;
    owner.units = &mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t::Metric);
    app::DrivingDirectionsPage_t page(owner);
    std::vector<double> runs;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(world.root + "/rows.pdf"));
        const auto start = std::chrono::steady_clock::now();
        const std::uint32_t pages = page.Print(&printer, true);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(pages);
        runs.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        state.counters["pages"] = pages;
    }
    Report(state, "10,000 rows printed to PDF", runs, 2000.0);
}
BENCHMARK(BM_Print10000Rows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
