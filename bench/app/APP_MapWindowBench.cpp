// APP_MapWindowBench.cpp - the user-interface thread's time per fix in Tarvik's main map window:
// the fix through the vessel updater (the marker moves, the map follows, the track log grows),
// then the redraw with the user's data over the map, at the most detailed level of the
// Liechtenstein product (made by velmor-mapgen from the shared extract), one fix a second of a
// drive through Vaduz at about 50 km/h.
//
// Goal: under 30 ms per fix (median and 99th percentile are reported beside the goal).

#include "DemoView.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_Simulator.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_VesselUpdater.h"
#include "map/MAP_Registry.h"
#include "pal/gui/PAL_Application.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kMapWindowBenchGoalMs = 30.0;

struct MapWindowBenchWorld_t {
    std::string root, product;
    bool made = false;
    MapWindowBenchWorld_t()
    {
        char pattern[] = "/tmp/velmor-bench-mapwindow-XXXXXX";
        root = ::mkdtemp(pattern);
        product = root + "/liechtenstein";
        const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
        if (fs::exists(extract)) {
            const std::string command = std::string("'") + MAPGEN_PROGRAM + "' --name Liechtenstein '" + extract + "' '" +
                                        product + "' >/dev/null 2>&1";
            made = std::system(command.c_str()) == 0;
        }
        ::setenv("VELMOR_REGISTRY_DIR", (product + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    ~MapWindowBenchWorld_t() { fs::remove_all(root); }
    static MapWindowBenchWorld_t& Get()
    {
        static MapWindowBenchWorld_t world;
        return world;
    }
};

geo::Position_t MapWindowBenchDegrees(double latitude, double longitude)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(latitude);
    p.SetLongitudeDegrees(longitude);
    return p;
}

double MapWindowBenchPercentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5));
    return values[index];
}

void BM_MapWindowUiPerFix(benchmark::State& state)
{
    MapWindowBenchWorld_t& world = MapWindowBenchWorld_t::Get();
    if (!world.made) {
        state.SkipWithError("no Liechtenstein extract in the shared data folder, or velmor-mapgen failed");
        return;
    }
    int argc = 1;
    char name[] = "bench_mapwindow";
    char* argv[] = {name, nullptr};
    static pal::gui::Application_t* gui = new pal::gui::Application_t(argc, argv);
    (void)gui;

    const bool trackUp = state.range(0) != 0;
    fs::create_directories(world.root + "/doc");
    app::Document_t document(world.root + "/doc", "WPT", 10);
    app::Registry_t::Instance().orientation.Set(trackUp ? app::Registry_t::Orientation_t::TrackUp
                                                        : app::Registry_t::Orientation_t::NorthUp);
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
    app::NavPreferences_t::Instance().SetRecordTrack(true);
    // Some of the user's data along the way.
    udb::Database_t& db = app::Document_t::GetDatabase();
    for (int i = 0; i < 200; ++i) {
        udb::Waypoint_t w;
        w.position = MapWindowBenchDegrees(47.125 + (i % 20) * 0.0015, 9.510 + (i / 20) * 0.002);
        db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("W" + std::to_string(i))), w);
    }
    db.EndTransaction();

    // The updater outlives the window (the window leaves it when it goes).
    app::VesselUpdater_t updater;
    app::MapWindow_t window;
    window.showProductNotice = [](const tdb::Product_t&) {};
    window.Create(nullptr, 1);
    window.PreSubclassWindow();
    window.MoveWindow({0, 0, 1280, 800});
    window.UpdateScreenSize();
    demo::OpenFolderProduct(window, world.product);
    window.GetScale().SetZoomIndex(window.GetScale().GetTable().GetLevelCount() - 1);
    window.SetFollowFlags({true, true});
    updater.AddListener(&window);
    window.SetVesselUpdater(&updater);

    // About 3.3 km through Vaduz in 240 s: 14 m a fix.
    const std::vector<geo::Position_t> drive = {MapWindowBenchDegrees(47.1240, 9.5120), MapWindowBenchDegrees(47.1420, 9.5230),
                                                MapWindowBenchDegrees(47.1520, 9.5260)};
    app::Simulator_t simulator(app::PvtServer_t::Instance(), app::FrameServer_t::Instance(), drive.front());
    simulator.scheduleTick = [](std::uint32_t) {};
    simulator.navigatorState = [] { return 5; };
    simulator.activeRoute = [&drive](std::vector<app::SimLeg_t>& legs) {
        legs.push_back(app::SimLeg_t{drive, 240.0});
        return true;
    };
    simulator.Start();
    simulator.OnNavState(5);
    simulator.OnTimer();
    window.RenderImage();

    std::vector<double> perFix;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        simulator.OnTimer();  // the fix: updater, marker, follow, track log
        window.RenderImage(); // the redraw with the overlays
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        perFix.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    simulator.Stop();
    app::NavPreferences_t::Instance().SetRecordTrack(false);
    const double median = MapWindowBenchPercentile(perFix, 0.5), p99 = MapWindowBenchPercentile(perFix, 0.99);
    state.counters["ms_per_fix_median"] = median;
    state.counters["ms_per_fix_p99"] = p99;
    state.counters["goal_ms"] = kMapWindowBenchGoalMs;
    std::printf("main map, %s, UI thread per fix: median %.1f ms, p99 %.1f ms (goal < %.0f ms)\n",
                trackUp ? "track up" : "north up", median, p99, kMapWindowBenchGoalMs);
}
BENCHMARK(BM_MapWindowUiPerFix)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
