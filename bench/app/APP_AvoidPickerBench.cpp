// APP_AvoidPickerBench.cpp - the road-link picker and avoided routes on the Liechtenstein product
// that velmor-mapgen makes from the shared extract (Map data (c) OpenStreetMap contributors,
// ODbL), offscreen: the picker's second click until the road avoidance is stored in the dialog's
// database (its route calculation behind the progress dialog, the road's ends named), and a route
// from Vaduz to Schaan calculated with and without 50 stored road avoidances of 1,000 links (one
// of them the picked stretch) and 20 areas, with the picked stretch alone, and with only the
// avoidances that lie off its way (what avoiding costs the search where the route does not have
// to go round), in the same run. The cost of the avoidances is that of checking them, measured
// on the same route with and without them: off the way against the bare route, and every
// avoidance against the picked road alone (both drive the same detour); the detour against the
// bare route is shown apart. The click is the median of 7 runs, each route figure of 31 rounds.
//
// Goals: the picker's second click under 200 ms; the avoidances cost under 10 % of the route's
// time.

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RouteAvoid.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteAvoidEdits.h"
#include "app/routeedit/APP_RouteAvoidMapWindow.h"
#include "app/routeedit/APP_RouteAvoider.h"
#include "map/MAP_Projector.h"
#include "mpl/MPL_Utilities.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "APP_RouteBenchSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace routeedit_bench;

struct Bench_t {
    const tdb::Product_t* product = nullptr;
    mpl::Map_t defaultMap;
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    app::RoutePreferences_t prefs{win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate)};
    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};

    // Vaduz to Schaan along roads with the stored avoidances; its time in milliseconds.
    udb::Route_t Route(double& ms)
    {
        udb::Route_t route;
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("Vaduz")), udb::Path_t());
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("Schaan")), udb::Path_t());
        const auto t = Clock_t::now();
        app::AutoRouter_t(app::AutoRouteRequest_t{prefs, route, defaultMap, db, false, {}, 0, false}).CalcRoute();
        ms = MsSince(t);
        return route;
    }
};

// The other 49 roads and the 20 areas, on the product but away from the route; with the picked
// road or without it.
void StoreOthers(const app::RoadAvoidance_t& picked, std::uint32_t product, bool withPicked)
{
    std::vector<app::RoadAvoidance_t> roads;
    if (withPicked) roads.push_back(picked);
    for (int r = 1; r < 50; ++r) {
        app::RoadAvoidance_t road;
        road.name = "Road " + std::to_string(r);
        road.productId = product;
        road.start = Deg(47.05 + r * 0.001, 9.60);
        road.stop = Deg(47.05 + r * 0.001, 9.61);
        road.polyline = {road.start, road.stop};
        for (int i = 0; i < 1000; ++i)
            road.links.push_back(app::AvoidedLink_t{picked.links.front().mapId, std::uint32_t(900000 + r), std::uint32_t(i),
                                                    std::uint32_t(i + 1)});
        roads.push_back(std::move(road));
    }
    std::vector<app::AreaAvoidance_t> areas;
    for (int a = 0; a < 20; ++a) areas.push_back({"Area " + std::to_string(a), geo::Box_t(Deg(47.07 + a * 0.001, 9.62), Deg(47.069 + a * 0.001, 9.619))});
    const win::RegKey_t& key = app::GetRouteAvoidancesKey();
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(key), app::OpenRoadAvoidancesKey(key), areas, roads);
}

// Whether two calculated routes take the same way: as many points, every leg through the same
// positions.
bool SamePath(const udb::Route_t& a, const udb::Route_t& b)
{
    if (a.points.size() != b.points.size()) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].leg.points != b.points[i].leg.points) return false;
    return true;
}

// Route calculations are short (a few milliseconds): more rounds than the other figures.
constexpr int kRouteRuns = 31;

} // namespace

int main(int argc, char** argv)
{
    support::TempDir_t scratch;
    const std::string folder = scratch.Path() + "/liechtenstein";
    if (!MakeLiechtensteinProduct(folder)) {
        std::printf("  goal: the picker's second click < 200 ms: not measured (no extract or velmor-mapgen failed)\n");
        std::printf("  goal: avoidances cost < 10 %% of the route's time: not measured\n");
        return 0;
    }
    ::setenv("VELMOR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) {
        std::fprintf(stderr, "bench_avoid_picker: %s\n", problem.c_str());
        return 1;
    }
    pal::gui::Application_t app(argc, argv);
    Bench_t b;
    for (const auto& [code, product] : tdb::ProductDir_t::Instance())
        if (code != 0) b.product = &product;
    const geo::Position_t vaduz = Deg(47.1405, 9.5205), schaan = Deg(47.1660, 9.5100);
    for (const auto& entry : std::filesystem::directory_iterator(b.product->GetMapImageFolder())) {
        if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
        mpl::Map_t map = mpl::OpenMapAt(b.product->GetCode(), entry.path().stem().string(),
                                        MDB_position_type{vaduz.GetLatitude(), vaduz.GetLongitude()}, "", 24);
        if (map.IsOpen()) b.defaultMap = map;
    }
    b.db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("Vaduz")), udb::Waypoint_t(vaduz, 0.0, "", {}, -1));
    b.db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("Schaan")), udb::Waypoint_t(schaan, 0.0, "", {}, -1));
    double ms = 0;
    const udb::Route_t bare = b.Route(ms);
    std::vector<geo::Position_t> points;
    for (const auto& p : bare.points)
        if (p.id.IsRouteNode()) points.push_back(b.db.GetWaypoints().find(p.id)->second.position);
    const geo::Position_t first = points[points.size() * 3 / 10], second = points[points.size() * 4 / 10];

    // The picker on the dialog's map window (a window of its own here).
    app::RouteAvoidanceEdits_t edits("WPT", 10);
    app::RouteAvoidancesSelection_t selection(edits.Database());
    app::RouteAvoidancesMapWindow_t window(edits.Database(), edits.RoadProducts(), selection);
    window.Create(nullptr);
    window.ChangeProduct(*b.product, b.product->GetName(), std::string());
    edits.SetCurrentProduct(b.product->GetCode());
    window.ZoomToArea(udb::BoxOfPoints({first, second}));
    (void)window.RenderImage();
    const auto screen = [&window](const geo::Position_t& p) {
        const map::IntPoint_t s = window.GetProjector().PositionToScreen(p);
        return pal::gui::Point_t{s.x, s.y};
    };
    std::vector<double> clicks;
    for (int run = 0; run < kRuns; ++run) {
        while (!edits.Database().GetRoutes().empty()) edits.Database().EraseRoute(edits.Database().GetRoutes().begin()->first);
        edits.Database().EndTransaction();
        window.StartRoadPicking();
        window.Picker().StartAt(0, screen(first));
        const auto t = Clock_t::now();
        window.Picker().ContinueAt(0, screen(second));
        clicks.push_back(MsSince(t));
    }
    if (edits.Database().GetRoutes().size() != 1) {
        std::printf("  goal: the picker's second click < 200 ms: not measured (no road was picked)\n");
        return 1;
    }
    const auto& road = *edits.Database().GetRoutes().begin();
    const app::RoadAvoidance_t picked = app::StoredRoadOf(edits.Database(), road.first, road.second, b.product->GetCode());

    // The four stored sets, calculated in turn round after round so that a change of load
    // meets them all alike: no avoidances; only those off the route's way (the route stays the
    // bare one: what checking the avoidances costs); the picked road alone (the detour); every
    // avoidance (the same detour: what checking costs there). Each set is stored, then one
    // calculation untimed (the configuration made for the new set), then one timed.
    enum Set_t { kBare, kOthers, kPicked, kAll, kSets };
    std::vector<double> times[kSets], configs;
    udb::Route_t routes[kSets];
    const auto store = [&](int set) {
        if (set == kBare || set == kPicked) {
            const win::RegKey_t& key = app::GetRouteAvoidancesKey();
            std::vector<app::RoadAvoidance_t> roads;
            if (set == kPicked) roads.push_back(picked);
            app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(key), app::OpenRoadAvoidancesKey(key), {}, roads);
        } else {
            StoreOthers(picked, b.product->GetCode(), set == kAll);
        }
    };
    for (int run = 0; run < kRouteRuns; ++run) {
        for (int set = 0; set < kSets; ++set) {
            store(set);
            b.Route(ms);
            routes[set] = b.Route(ms);
            times[set].push_back(ms);
        }
    }
    // The engine configuration with every avoidance (stored last), which each calculation makes.
    for (int run = 0; run < kRuns; ++run) {
        const auto t = Clock_t::now();
        const auto cfg = b.prefs.GetRouteConfig(b.defaultMap.GetMapKey(), false);
        configs.push_back(MsSince(t));
        if (!cfg.IsSet()) return 1;
    }
    const double click = Median(clicks), bareMs = Median(times[kBare]), othersMs = Median(times[kOthers]);
    const double pickedMs = Median(times[kPicked]), allMs = Median(times[kAll]);
    const bool sameBare = SamePath(routes[kBare], routes[kOthers]), sameDetour = SamePath(routes[kPicked], routes[kAll]);
    const auto pct = [](double a, double base) { return 100.0 * (a - base) / base; };
    std::printf("Liechtenstein, Vaduz to Schaan (%zu route points, %.0f m bare, %.0f m around the avoidances); medians of %d "
                "rounds\n",
                bare.points.size(), bare.GetLength(), routes[kAll].GetLength(), kRouteRuns);
    std::printf("  picker's second click: %.1f ms (%zu links picked)\n", click, picked.links.size());
    std::printf("  checking, the route unchanged: bare %.2f ms; with the 49 other roads of 1,000 links and the 20 areas, none "
                "on its way: %.2f ms (%+.1f %%)%s\n",
                bareMs, othersMs, pct(othersMs, bareMs), sameBare ? "" : " ROUTE DIFFERS");
    std::printf("  checking, round the picked road: the picked road only %.2f ms; with every avoidance: %.2f ms (%+.1f %%)%s\n",
                pickedMs, allMs, pct(allMs, pickedMs), sameDetour ? "" : " ROUTE DIFFERS");
    std::printf("  the detour itself (picked road only against bare, not a cost of checking): %+.1f %%; every avoidance "
                "against bare: %+.1f %%\n",
                pct(pickedMs, bareMs), pct(allMs, bareMs));
    std::printf("  of a calculation: its configuration with 50,000 avoided links and 20 areas %.2f ms\n", Median(configs));
    std::printf("  goal: the picker's second click < 200 ms: %s\n", Verdict(click < 200));
    std::printf("  goal: avoidances cost < 10 %% of the route's time (off the way): %s\n",
                Verdict(sameBare && othersMs < 1.1 * bareMs));
    std::printf("  goal: avoidances cost < 10 %% of the route's time (round the picked road): %s\n",
                Verdict(sameDetour && allMs < 1.1 * pickedMs));
    return sameBare && sameDetour ? 0 : 1;
}
