// APP_RouteEditBench.cpp - the route dialog's editing paths, offscreen: the dialog opened on a
// stored route of 10,000 nodes, and on the Liechtenstein product that velmor-mapgen makes from
// the shared extract (Map data (c) OpenStreetMap contributors, ODbL) a route of 25 stops from
// Balzers to Ruggell recalculated after a stop moved (the whole route, as the stops list does),
// beside the time the engine itself spent on its 24 legs in the same calculation, with the
// stops page's undo journal recording, as in the dialog; and the move itself (the route stored
// with straight legs, its generated points erased). Each figure is
// the median of 7 runs; the recalculation's of VELMOR_EDIT_RUNS runs when set (more on a loaded
// machine, or for a profiler).
//
// Goals: the dialog opens under 100 ms; the recalculation within 1.2 times its 24 bare legs.

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteDialog.h"
#include "app/routeedit/APP_RouteStops.h"
#include "mpl/MPL_Utilities.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "APP_RouteBenchSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Resource.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace routeedit_bench;
constexpr int kNodes = 10000;
constexpr int kStops = 25;
const int kMoves = [] {
    const char* runs = std::getenv("VELMOR_EDIT_RUNS");
    const int n = runs != nullptr ? std::atoi(runs) : 0;
    return n > 0 && n < 100000 ? n : kRuns;
}();

// The dialog opened (shown, its events handled) on a route of two stops and 9,998 generated
// points between them.
void DialogOnLargeRoute()
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    udb::Route_t route;
    for (int i = 0; i < kNodes; ++i) {
        udb::WaypointId_t id(udb::Name_t("N" + std::to_string(100000 + i)));
        if (i != 0 && i != kNodes - 1) id.refBytes[0] = 31;
        db.InsertNewWaypoint(id, udb::Waypoint_t(Deg(47.0 + i * 1e-5, 9.5 + i * 1e-5), 0.0, "", {}, -1));
        route.points.emplace_back(id, udb::Path_t());  // the box once, below
    }
    for (std::size_t i = 0; i + 1 < route.points.size(); ++i)
        route.points[i].leg = udb::Path_t(route.points[i].id, route.points[i + 1].id, db);
    route.UpdateBox();
    udb::RouteId_t key{udb::Name_t("LARGE")};
    db.InsertRoute(key, route);
    db.EndTransaction();
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        const auto t = Clock_t::now();
        app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
        dialog.show();
        QApplication::processEvents();
        times.push_back(MsSince(t));
        dialog.reject();
    }
    const double ms = Median(times);
    std::printf("route dialog opened on a route of %d nodes: %.1f ms\n", kNodes, ms);
    std::printf("  goal: opens < 100 ms: %s\n", Verdict(ms < 100));
}

// The real engine, timed leg by leg.
class TimedEngine_t : public app::LegEngine_t {
public:
    TimedEngine_t(std::unique_ptr<app::LegEngine_t> real, double& ms) : real_(std::move(real)), ms_(ms) {}
    std::vector<app::LegNode_t> Calculate(const app::LegQuery_t& leg, MDB_rte_cfg_type& cfg, const app::LegStart_t& start,
                                          const std::function<bool(int, int)>& progress) override
    {
        const auto t = Clock_t::now();
        std::vector<app::LegNode_t> nodes = real_->Calculate(leg, cfg, start, progress);
        ms_ += MsSince(t);
        return nodes;
    }
    const mpl::RoadGeometry_t& Geometry(std::uint32_t mapId, std::uint32_t roadId) override
    {
        return real_->Geometry(mapId, roadId);
    }
    std::size_t EngineCalls() const override { return real_->EngineCalls(); }

private:
    std::unique_ptr<app::LegEngine_t> real_;
    double& ms_;
};

double engineMs = 0;

void TimeTheEngine()
{
    app::SetLegEngineFactory([](const mpl::Map_t& map) -> std::unique_ptr<app::LegEngine_t> {
        app::SetLegEngineFactory(nullptr);
        std::unique_ptr<app::LegEngine_t> real = app::MakeLegEngine(map);
        TimeTheEngine();
        return std::make_unique<TimedEngine_t>(std::move(real), engineMs);
    });
}

mpl::Map_t DefaultMap(const tdb::Product_t& product, const geo::Position_t& at)
{
    mpl::Map_t found;
    for (const auto& entry : std::filesystem::directory_iterator(product.GetMapImageFolder())) {
        if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
        mpl::Map_t map = mpl::OpenMapAt(product.GetCode(), entry.path().stem().string(),
                                        MDB_position_type{at.GetLatitude(), at.GetLongitude()}, "", 24);
        if (map.IsOpen()) found = map;
    }
    return found;
}

void RecalculationAfterAMove(const tdb::Product_t& product)
{
    support::TempDir_t dir;
    auto store = std::make_shared<pal::Registry_t>(dir / "user.db");
    app::RoutePreferences_t prefs(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
    udb::Database_t db(udb::Name_t("WPT"), 10);
    const geo::Position_t balzers = Deg(47.0665, 9.5030), ruggell = Deg(47.2380, 9.5280);
    const mpl::Map_t map = DefaultMap(product, balzers);
    std::vector<udb::WaypointId_t> stops;
    for (int i = 0; i < kStops; ++i) {
        const double f = static_cast<double>(i) / (kStops - 1);
        const double lat = 47.0665 + f * (47.2380 - 47.0665), lon = 9.5030 + f * (9.5280 - 9.5030) + (i % 2 ? 0.004 : -0.004);
        stops.emplace_back(udb::Name_t("S" + std::to_string(10 + i)));
        db.InsertNewWaypoint(stops.back(), udb::Waypoint_t(Deg(lat, lon), 0.0, "", {}, -1));
    }
    (void)ruggell;
    app::EditedRoute_t edited(db);
    app::RouteStopsJournal_t journal(db);
    app::RouteStops_t list(edited, prefs, [&map] { return &map; },
                           [&map](udb::RouteId_t& key, udb::Database_t& database) { return app::RecalculateRoute(map, key, database); });
    list.InsertWaypoints({}, stops);
    list.Recalculate();
    std::vector<double> move, whole, bare;
    for (int r = 0; r < kMoves; ++r) {
        const auto m = Clock_t::now();
        list.MoveDown({static_cast<std::size_t>(5 + r % 15)});
        journal.Edited();
        move.push_back(MsSince(m));
        engineMs = 0;
        const auto t = Clock_t::now();
        list.Recalculate();
        journal.Edited();
        whole.push_back(MsSince(t));
        bare.push_back(engineMs);
    }
    std::printf("the move stored with straight legs (the calculated route's %zu points back to %d stops): %.2f ms\n",
                edited.route.points.size(), kStops, Median(move));
    const double w = Median(whole), b = Median(bare);
    std::printf("route of %d stops recalculated after a stop moved: %.1f ms; its %d bare engine legs: %.1f ms (%.2fx); %zu engine runs\n",
                kStops, w, kStops - 1, b, b > 0 ? w / b : 0.0, app::LastRouteCalcStats().engineCalls);
    std::printf("  goal: within 1.2x its bare legs: %s\n", Verdict(b > 0 && w <= 1.2 * b));
}

} // namespace

int main(int argc, char** argv)
{
    support::TempDir_t scratch;
    const std::string folder = scratch.Path() + "/liechtenstein";
    const bool made = MakeLiechtensteinProduct(folder);
    ::setenv("VELMOR_REGISTRY_DIR", (made ? folder + "/registry" : scratch.Path()).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) {
        std::fprintf(stderr, "bench_route_edit: %s\n", problem.c_str());
        return 1;
    }
    pal::gui::Application_t app(argc, argv);
    DialogOnLargeRoute();
    const tdb::Product_t* product = nullptr;
    if (made)
        for (const auto& [code, p] : tdb::ProductDir_t::Instance())
            if (code != 0) product = &p;
    if (product == nullptr) {
        std::printf("  goal: recalculation within 1.2x its bare legs: not measured (no extract or velmor-mapgen failed)\n");
        return 0;
    }
    TimeTheEngine();
    RecalculationAfterAMove(*product);
    return 0;
}
