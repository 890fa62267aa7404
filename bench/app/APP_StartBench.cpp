// APP_StartBench.cpp - Tarvik from the start of its process to the first complete map in its
// main window (the drawn demo town, the routable demo town velmor-demo make writes, and the
// product velmor-mapgen makes from the Liechtenstein extract of data/osm, the map make run
// opens), its resident memory then, the same start with a user data file that holds a route of
// 40,000 points, how long velmor-demo make takes, and how long an autosave of a large user
// database holds the user-interface thread.
//
// Goals: first map of the Liechtenstein product under 500 ms and no slower than the drawn demo
// town's (about 150 ms), under 150 MB resident; the routable demo town made in under 2 s (its
// peer: the drawn town, made in the same process); the autosave never holding the
// user-interface thread for more than 50 ms; the long route never on the start's path (its first
// map as the start without it, its routes read after the first map). The peer of the start is a bare Qt window of the
// same size to its first paint, in the same run; the start's steps (the end of each since the
// process started) are given as counters.

#include "DemoTown.h"
#include "app/shell/APP_Document.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct StartBenchWorld_t {
    std::string root;
    std::string demo, routableDemo, liechtenstein;
    bool liechtensteinMade = false, routableDemoMade = false;
    StartBenchWorld_t()
    {
        char pattern[] = "/tmp/velmor-bench-app-XXXXXX";
        root = ::mkdtemp(pattern);
        demo = root + "/demo";
        demo::MakeDemoProduct(demo);
        routableDemo = root + "/routable-demo";
        routableDemoMade = std::system(("'" DEMO_PROGRAM "' make '" + routableDemo + "' >/dev/null 2>&1").c_str()) == 0;
        liechtenstein = root + "/liechtenstein";
        const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/data/osm/liechtenstein-2013-08-03.osm.pbf";
        if (fs::exists(extract)) {
            const std::string command = std::string("'") + MAPGEN_PROGRAM + "' --name Liechtenstein '" + extract + "' '" + liechtenstein + "' >/dev/null 2>&1";
            liechtensteinMade = std::system(command.c_str()) == 0;
        }
    }
    ~StartBenchWorld_t() { fs::remove_all(root); }
    static StartBenchWorld_t& Get()
    {
        static StartBenchWorld_t world;
        return world;
    }
};

struct StartFigures_t {
    double firstMapMs = -1;
    double residentMb = -1;
    double routesLoadedMs = -1;  // the user data's routes read (after the first map)
    std::vector<std::pair<std::string, double>> steps;
};

// The user data of a long imported route: 40,000 points that stand in the route only (as the
// GPX import stores a route's points), written as DOZ.udb.
const std::string& LongRouteUserData()
{
    static const std::string bytes = [] {
        udb::Database_t db(udb::Name_t("WPT"), 10);
        udb::Route_t route;
        for (int i = 0; i < 40000; ++i) {
            const udb::WaypointId_t key(udb::Name_t("P" + std::to_string(i)), udb::WaypointId_t::kMapPoint, "", 0, 0, {}, 0, 0);
            udb::Waypoint_t w;
            w.position.SetLatitudeDegrees(47.05 + 0.2 * i / 40000);
            w.position.SetLongitudeDegrees(9.50 + 0.05 * std::sin(i / 500.0));
            db.InsertWaypoint(key, w);
            route.points.emplace_back(key, udb::Path_t());
        }
        route.UpdateBox();
        udb::RouteId_t key{udb::Name_t("Long route")};
        db.InsertRoute(key, route);
        db.EndTransaction();
        return udb::WriteDatabaseStream(db, udb::FileHeader());
    }();
    return bytes;
}

// One start of the program, which reports and closes after the first map; with userData, that
// as the user data file.
StartFigures_t StartOnce(const std::string& product, int round, const std::string* userData = nullptr)
{
    const std::string home = StartBenchWorld_t::Get().root + "/home-" + std::to_string(round);
    fs::create_directories(home + "/runtime");
    ::chmod((home + "/runtime").c_str(), 0700);
    if (userData) {
        fs::create_directories(home + "/data/VELMOR/Tarvik");
        std::FILE* f = std::fopen((home + "/data/VELMOR/Tarvik/DOZ.udb").c_str(), "wb");
        if (f) {
            std::fwrite(userData->data(), 1, userData->size(), f);
            std::fclose(f);
        }
    }
    const std::string command = "env VELMOR_REGISTRY_DIR='" + product + "/registry' XDG_DATA_HOME='" + home + "/data' XDG_RUNTIME_DIR='" + home +
                                "/runtime' TARVIK_INSTANCE_DIR='" + home + "/instance' QT_QPA_PLATFORM=offscreen TARVIK_SKIP_CAUTION=1 "
                                "TARVIK_QUIET_MESSAGES=1 TARVIK_REPORT_START=exit '" TARVIK_PROGRAM "' /Sim 2>/dev/null";
    StartFigures_t f;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return f;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        double v = 0;
        if (std::sscanf(line, "first-map-ms %lf", &v) == 1) f.firstMapMs = v;
        if (std::sscanf(line, "resident-kb %lf", &v) == 1) f.residentMb = v / 1024.0;
        if (std::sscanf(line, "routes-loaded-ms %lf", &v) == 1) f.routesLoadedMs = v;
        char step[64];
        if (std::sscanf(line, "start-step %63s %lf", step, &v) == 2) f.steps.emplace_back(step, v);
    }
    ::pclose(p);
    fs::remove_all(home);
    return f;
}

double StartMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

enum class StartProduct_t { DrawnDemo, RoutableDemo, Liechtenstein };

void StartBench(benchmark::State& state, StartProduct_t which, const std::string* userData = nullptr)
{
    StartBenchWorld_t& world = StartBenchWorld_t::Get();
    if (which == StartProduct_t::Liechtenstein && !world.liechtensteinMade) {
        state.SkipWithError("velmor-mapgen could not make the Liechtenstein product of data/osm");
        return;
    }
    if (which == StartProduct_t::RoutableDemo && !world.routableDemoMade) {
        state.SkipWithError("velmor-demo make failed");
        return;
    }
    const std::string& product = which == StartProduct_t::Liechtenstein  ? world.liechtenstein
                                 : which == StartProduct_t::RoutableDemo ? world.routableDemo
                                                                         : world.demo;
    std::vector<double> first, resident, routes;
    std::map<std::string, std::vector<double>> steps;
    int round = 0;
    for (auto _ : state) {
        const StartFigures_t f = StartOnce(product, round++, userData);
        if (f.firstMapMs < 0) {
            state.SkipWithError("Tarvik did not report its first map");
            return;
        }
        first.push_back(f.firstMapMs);
        resident.push_back(f.residentMb);
        if (f.routesLoadedMs >= 0) routes.push_back(f.routesLoadedMs);
        for (const auto& [name, ms] : f.steps) steps[name].push_back(ms);
        state.SetIterationTime(f.firstMapMs / 1000.0);
    }
    state.counters["first_map_ms_median"] = StartMedian(first);
    state.counters["resident_MB_median"] = StartMedian(resident);
    if (userData) state.counters["routes_loaded_ms_median"] = StartMedian(routes);
    for (const auto& [name, values] : steps) state.counters["step_" + name + "_ms"] = StartMedian(values);
}

// The peer: a bare Qt window, process start to first paint.
void BM_FirstPaintBareQtWindow(benchmark::State& state)
{
    std::vector<double> first;
    for (auto _ : state) {
        FILE* p = ::popen("env QT_QPA_PLATFORM=offscreen '" BARE_WINDOW_PROGRAM "' 2>/dev/null", "r");
        double ms = -1;
        char line[256];
        while (p && std::fgets(line, sizeof line, p)) std::sscanf(line, "first-map-ms %lf", &ms);
        if (p) ::pclose(p);
        if (ms < 0) {
            state.SkipWithError("the bare window did not report its first paint");
            return;
        }
        first.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["first_paint_ms_median"] = StartMedian(first);
}

void BM_FirstMapDemo(benchmark::State& state) { StartBench(state, StartProduct_t::DrawnDemo); }
void BM_FirstMapRoutableDemo(benchmark::State& state) { StartBench(state, StartProduct_t::RoutableDemo); }
void BM_FirstMapLiechtenstein(benchmark::State& state) { StartBench(state, StartProduct_t::Liechtenstein); }
// The same with a user data file that holds a route of 40,000 points: its routes are read after the
// first map (routes_loaded_ms), which must not wait for them (its peer: the start above).
void BM_FirstMapLiechtensteinLongRoute(benchmark::State& state)
{
    StartBench(state, StartProduct_t::Liechtenstein, &LongRouteUserData());
}
BENCHMARK(BM_FirstPaintBareQtWindow)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstMapDemo)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstMapRoutableDemo)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstMapLiechtenstein)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstMapLiechtensteinLongRoute)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// velmor-demo make, the whole process: the routable demo town of make run (goal under 2 s).
void BM_MakeRoutableDemo(benchmark::State& state)
{
    const std::string folder = StartBenchWorld_t::Get().root + "/made-demo";
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(("'" DEMO_PROGRAM "' make '" + folder + "' >/dev/null 2>&1").c_str()) != 0) {
            state.SkipWithError("velmor-demo make failed");
            return;
        }
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ms.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    state.counters["make_ms_median"] = StartMedian(ms);
    state.counters["goal_ms"] = 2000;
}

// The peer: the drawn demo town (no route data, no index) made in this process.
void BM_MakeDrawnDemo(benchmark::State& state)
{
    const std::string folder = StartBenchWorld_t::Get().root + "/made-drawn-demo";
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        demo::MakeDemoProduct(folder);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ms.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    state.counters["make_ms_median"] = StartMedian(ms);
}
BENCHMARK(BM_MakeRoutableDemo)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeDrawnDemo)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10,000 waypoints and 200 tracks of 10,000 points (the user data).
void FillLargeDatabase(udb::Database_t& db)
{
    for (int i = 0; i < 10000; ++i) {
        udb::Waypoint_t w;
        w.position.SetLatitudeDegrees(47.0 + (i % 100) * 1e-3);
        w.position.SetLongitudeDegrees(9.4 + (i / 100) * 1e-3);
        w.comment = "waypoint " + std::to_string(i);
        db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("WPT" + std::to_string(i))), w);
    }
    for (int t = 0; t < 200; ++t) {
        std::vector<udb::Trackpoint_t> points;
        points.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            geo::Position_t p;
            p.SetLatitudeDegrees(47.0 + t * 1e-3 + i * 1e-6);
            p.SetLongitudeDegrees(9.4 + i * 1e-6);
            p.SetElevation(450.0 + i % 50);
            points.emplace_back(p, glo::Time_t::FromSeconds(1700000000 + i));
        }
        udb::Track_t track;
        track.AssignPoints(std::move(points));
        db.InsertTrack(udb::TrackId_t("Track " + std::to_string(t)), track);
    }
    db.EndTransaction();
}

// The user-interface thread's part of an autosave: SaveInBackground returning, and a change of
// the user data made at once after it (the worst moment: the change waits until the worker has
// read the database). For comparison the whole save on the user-interface thread (snapshot and
// write).
void BM_AutosaveUiHold(benchmark::State& state)
{
    const std::string folder = StartBenchWorld_t::Get().root + "/autosave/";
    fs::create_directories(folder);
    app::Document_t document(folder, udb::Name_t("WPT"), 10);
    FillLargeDatabase(document.GetDatabase());
    // And the track log of a long day (100,000 points) in the active-route file.
    {
        std::vector<udb::Trackpoint_t> points;
        points.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            geo::Position_t p;
            p.SetLatitudeDegrees(47.0 + i * 1e-6);
            p.SetLongitudeDegrees(9.5 + i * 1e-6);
            points.emplace_back(p, glo::Time_t::FromSeconds(1700000000 + i));
        }
        udb::Track_t log;
        log.AssignPoints(std::move(points));
        document.GetActiveRouteDatabase().InsertTrack(udb::TrackId_t("ACTIVE LOG"), log);
        document.GetActiveRouteDatabase().EndTransaction();
    }
    double worstStart = 0, worstChange = 0, worstUi = 0, worker = 0;
    int n = 0;
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        const auto t0 = std::chrono::steady_clock::now();
        document.SaveInBackground([&](bool) {
            std::lock_guard<std::mutex> lock(m);
            done = true;
            cv.notify_all();
        });
        const auto t1 = std::chrono::steady_clock::now();
        udb::Waypoint_t moved;
        moved.position.SetLatitudeDegrees(47.2);
        moved.position.SetLongitudeDegrees(9.5 + n * 1e-4);
        document.GetDatabase().UpdateWaypoint(udb::WaypointId_t(udb::Name_t("WPT1")), moved);
        document.GetDatabase().EndTransaction();
        const auto t2 = std::chrono::steady_clock::now();
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return done; });
        }
        document.WaitForBackgroundSave();
        const auto t3 = std::chrono::steady_clock::now();
        const double start = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double change = std::chrono::duration<double, std::milli>(t2 - t1).count();
        worstStart = std::max(worstStart, start);
        worstChange = std::max(worstChange, change);
        worstUi = std::max(worstUi, std::max(start, change));
        worker += std::chrono::duration<double, std::milli>(t3 - t1).count();
        ++n;
        state.SetIterationTime(std::max(start, change) / 1000.0);
    }
    state.counters["ui_hold_ms_worst"] = worstUi;
    state.counters["start_ms_worst"] = worstStart;
    state.counters["change_wait_ms_worst"] = worstChange;
    state.counters["worker_ms_mean"] = worker / std::max(1, n);
    const auto s0 = std::chrono::steady_clock::now();
    const auto snapshot = document.TakeSnapshot();
    const auto s1 = std::chrono::steady_clock::now();
    state.counters["snapshot_on_ui_ms"] = std::chrono::duration<double, std::milli>(s1 - s0).count();
    state.counters["file_MB"] = snapshot.userBytes.size() / 1048576.0;
}
BENCHMARK(BM_AutosaveUiHold)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
