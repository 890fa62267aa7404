// bench_nav_guide: guidance on the Liechtenstein product (velmor-mapgen from the shared
// OpenStreetMap extract, a grid of 2 x 2 maps; Map data (c) OpenStreetMap contributors, ODbL).
// For routes between junctions 1.5 to 6 km apart the navigator calculates the route from the
// start (AutoRouter_t on the product), the vehicle drives it at 50 km/h with 5 m of receiver
// noise, every fix through the map matcher, the navigator and its listeners, then turns off the
// road until the navigator leaves the route. Measured: one fix through matcher, navigator and
// listeners (median, p99), and the off-route recalculation: from the recalculation timer's call
// (the 50 ms timer itself not counted) to the new route stored in the active-route database and
// the first prompt of the new route queued. The peer for the recalculation is the route
// calculation alone on the same legs (AutoRouter_t over start and destination), which bounds
// what the navigator adds.

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "NavDriveTrace.h"
#include "NavRouteDrives.h"
#include "app/nav/APP_MmpMapMatcher.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouter.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;
constexpr std::size_t kRoutes = 60;  // NAV_BENCH_ROUTES: fewer, for a quick look
const win::RegKey_t::KeyCreator_t kCreate;

double MsSince(Clock_t::time_point t) { return std::chrono::duration<double, std::milli>(Clock_t::now() - t).count(); }

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }

// Notes when the first prompt after a mark was queued.
class TimedVoice_t : public app::NavVoice_t {
public:
    void Say(std::uint8_t, std::int32_t, double, std::int32_t, bool) override { Queued(); }
    void Say(vpm::Instruction_t, std::int32_t, double, std::int32_t, bool) override { Queued(); }
    void Say(vpm::Target_t, std::int32_t, double, std::int32_t, bool) override { Queued(); }
    void SetRequested(bool) override {}
    void Mark() { first_.reset(); }
    const std::optional<Clock_t::time_point>& First() const { return first_; }

private:
    void Queued()
    {
        if (!first_) first_ = Clock_t::now();
    }
    std::optional<Clock_t::time_point> first_;
};

// What a display does with each change: reads the values the navigator offers.
class ReadingListener_t : public app::NavListener_t {
public:
    explicit ReadingListener_t(const app::Navigator_t& navigator) : navigator_(navigator) {}
    void OnProgress() override
    {
        const auto& p = navigator_.GetProgress();
        sum += p.distanceToNext + p.distanceToDestination + p.timeToNext + p.timeToDestination;
    }
    void OnMessage(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>&) override { sum += double(text.size()); }
    void OnState(std::int32_t state) override { sum += state; }
    double sum = 0;

private:
    const app::Navigator_t& navigator_;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) {
        std::printf("bench_nav_guide: no Liechtenstein extract (%s): nothing measured\n", pbf.c_str());
        return 0;
    }
    support::TempDir_t scratch;
    const mapgen::Extract_t extract = mapgen::ReadOsm(pbf);
    mapgen::Options_t options;
    options.folder = scratch.Path() + "/liechtenstein";
    options.columns = options.rows = 2;
    const mapgen::Summary_t made = mapgen::MakeProduct(extract, options);
    ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pal::gui::Application_t application(argc, argv);
    const std::uint32_t code = options.productCode;
    mpl::RouteMaps_t maps;
    for (const mapgen::MapSummary_t& m : made.maps)
        maps.Add(mpl::OpenProductMaps(code, std::stoul(std::filesystem::path(m.image).stem().string()), ""));
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code);
    const mpl::ImageLocation_t image(product.GetBaseMapImage(), true, "", nullptr);
    mpl::Map_t base;
    base.Open(code, image, image.MapNames().front());
    const auto baseMap = [&base]() -> const mpl::Map_t* { return &base; };

    const auto store = std::make_shared<pal::Registry_t>(scratch.Path() + "/user.db");
    const win::RegKey_t root(store, "HKCU");
    app::RoutePreferences_t routePrefs(win::RegKey_t(root, "Routing", kCreate));
    app::NavPreferences_t navPrefs(win::RegKey_t(root, "Settings", kCreate));
    navtest::RouteDrives_t drives(maps, routePrefs.GetRouteConfig(code, false).Get());
    const char* wanted = std::getenv("NAV_BENCH_ROUTES");
    const std::size_t count = wanted ? std::clamp<std::size_t>(std::strtoul(wanted, nullptr, 10), 1, kRoutes) : kRoutes;
    const std::vector<std::vector<geo::Position_t>> routes = drives.Routes(extract.network, count, 7);

    std::vector<double> perFix, recalc, calcOnly;
    std::size_t arrivals = 0, recalcs = 0;
    std::mt19937 random(5);
    for (const std::vector<geo::Position_t>& line : routes) {
        udb::Database_t user{"WPT", 10}, active{"WPT", 10};
        std::set<udb::WaypointId_t> passed;
        bool navigating = false;
        app::NavContext_t context;
        context.prefs = &navPrefs;
        context.lockOnRoad = [] { return true; };
        context.navigating = [&navigating] { return navigating; };
        context.setNavigating = [&navigating](bool on) { navigating = on; };
        context.userDatabase = [&user] { return &user; };
        context.activeDatabase = [&active] { return &active; };
        context.passedVias = [&passed] { return &passed; };
        context.logFolder = scratch.Path();
        auto voiceOwner = std::make_unique<TimedVoice_t>();
        TimedVoice_t& voice = *voiceOwner;
        app::Navigator_t navigator(context, std::move(voiceOwner));
        bool timer = false;
        std::optional<Clock_t::time_point> stored;
        app::NavHost_t host;
        host.armRecalcTimer = [&timer] { timer = true; };
        host.calculate = [&](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
            app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, database, false, heading, 500, false}).CalcRoute();
        };
        navigator.SetHost(host);
        ReadingListener_t display(navigator), status(navigator);
        navigator.AddListener(&display);
        navigator.AddListener(&status);
        app::MmpMapMatcher_t matcher;
        matcher.GetMapCache().SetBaseMap(baseMap);
        matcher.SetLegSource([&navigator] {
            return std::make_pair(navigator.GetCurrentLegInfo(), navigator.GetNextManeuverLegInfo());
        });
        const auto step = [&](const ioa::PvtData_t& fix, bool timed) {
            const Clock_t::time_point t = Clock_t::now();
            const app::MmpData_t data = matcher.Match(fix, navtest::CourseOf(fix, navigator.GetHeading()));
            navigator.OnPvt(fix);
            navigator.OnMmp(data);
            if (timed) perFix.push_back(MsSince(t));
        };

        // Standing at the start: the first fixes, then Go To the end.
        const std::vector<navtest::Sample_t> standing = navtest::Sample({line.front(), line[1]}, 0.5);
        double be = 0, bn = 0;
        const navtest::Noise_t noise{"5 m", 5, false};
        int second = 0;
        for (int i = 0; i < 3; ++i) step(navtest::NoisyFix(standing.front(), noise, random, second++, be, bn), false);
        udb::Waypoint_t goal;
        goal.position = line.back();
        user.InsertWaypoint(udb::WaypointId_t("GOAL"), goal);
        user.EndTransaction();
        try {
            navigator.GoTo(udb::WaypointId_t("GOAL"));
        } catch (const glo::Exception_t&) {
            continue;
        }
        if (navigator.GetState() != app::Navigator_t::FollowingRoute) continue;
        const std::vector<navtest::Sample_t> drive = navtest::Sample(navtest::RoutePolyline(navigator.GetWorkingRoute()), 14.0);
        // Half the route, then off the road at right angles until the route counts as left.
        for (std::size_t i = 0; i < drive.size() / 2; ++i) step(navtest::NoisyFix(drive[i], noise, random, second++, be, bn), true);
        navtest::Sample_t off = drive[drive.size() / 2];
        std::swap(off.east, off.north);
        off.east = -off.east;
        for (int i = 0; i < 40 && !timer; ++i) {
            off.at = navtest::Moved(off.at, off.east, off.north);
            step(navtest::NoisyFix(off, noise, random, second++, be, bn), true);
        }
        if (!timer) continue;
        voice.Mark();
        const Clock_t::time_point t = Clock_t::now();
        try {
            navigator.OnRecalcTimer();
        } catch (const glo::Exception_t&) {
            continue;
        }
        stored = Clock_t::now();
        if (navigator.GetState() != app::Navigator_t::FollowingRoute || !voice.First()) continue;
        ++recalcs;
        recalc.push_back(std::chrono::duration<double, std::milli>(std::max(*stored, *voice.First()) - t).count());
        // The peer: the same calculation alone, from the same place to the same goal.
        {
            udb::Database_t db{"WPT", 10};
            udb::Route_t route;
            udb::Waypoint_t from;
            from.position = off.at;
            db.InsertWaypoint(udb::WaypointId_t("FROM"), from);
            db.InsertWaypoint(udb::WaypointId_t("GOAL"), goal);
            route.AppendWaypoint(udb::WaypointId_t("FROM"), udb::Path_t());
            route.AppendWaypoint(udb::WaypointId_t("GOAL"), udb::Path_t());
            const Clock_t::time_point c = Clock_t::now();
            app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, db, false, {}, 500, false}).CalcRoute();
            calcOnly.push_back(MsSince(c));
        }
        // And on to the end of the new route.
        const std::vector<navtest::Sample_t> rest = navtest::Sample(navtest::RoutePolyline(navigator.GetWorkingRoute()), 14.0);
        for (std::size_t i = 0; i < rest.size() && navigator.GetState() != app::Navigator_t::Arrived; ++i)
            step(navtest::NoisyFix(rest[i], noise, random, second++, be, bn), true);
        if (navigator.GetState() == app::Navigator_t::Arrived) ++arrivals;
        navigator.RemoveListener(&display);
        navigator.RemoveListener(&status);
    }

    std::printf("bench_nav_guide: Liechtenstein product, %zu maps; %zu routes, %zu recalculated, %zu arrived, %zu fixes\n\n",
                made.maps.size(), routes.size(), recalcs, arrivals, perFix.size());
    const double fix99 = Percentile(perFix, 0.99), recalc99 = Percentile(recalc, 0.99);
    std::printf("one fix through matcher, navigator and two listeners: median %.3f ms, p99 %.3f ms\n", Percentile(perFix, 0.5),
                fix99);
    std::printf("off-route, timer call to new route stored and first prompt queued: median %.1f ms, p99 %.1f ms\n",
                Percentile(recalc, 0.5), recalc99);
    std::printf("peer: the route calculation alone on the same legs: median %.1f ms, p99 %.1f ms\n",
                Percentile(calcOnly, 0.5), Percentile(calcOnly, 0.99));
    std::printf("\ngoal: one fix through matcher, navigator and listeners under 2 ms p99 ... %s (%.3f ms)\n",
                Verdict(fix99 < 2), fix99);
    std::printf("goal: off-route decision to new route and first prompt under 100 ms .... %s (p99 %.1f ms)\n",
                Verdict(recalc99 < 100), recalc99);
    std::printf("not measured here: the generated country; the guidance displays (their own issue) as listeners\n");
    return 0;
}
