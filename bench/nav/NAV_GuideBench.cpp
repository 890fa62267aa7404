// bench_nav_guide [country]: guidance on the Liechtenstein product (velmor-mapgen from the shared
// OpenStreetMap extract, a grid of 2 x 2 maps; Map data (c) OpenStreetMap contributors, ODbL), or
// with "country" on velmor-mapgen's generated country (about a million junctions, 4 x 4 maps).
// For routes between junctions 1.5 to 6 km apart the navigator calculates the route from the
// start (AutoRouter_t on the product), the vehicle drives it at 50 km/h with 5 m of receiver
// noise, every fix through the map matcher, the navigator and its listeners, then turns off the
// road until the navigator leaves the route. Measured: one fix through matcher, navigator and
// listeners (median, p99), and the off-route recalculation: from the recalculation timer's call
// (the 50 ms timer itself not counted) to the new route stored in the active-route database and
// the first prompt of the new route queued. The peer for the recalculation is the route
// calculation alone on the same legs (AutoRouter_t over start and destination), which bounds
// what the navigator adds.

#include "NAV_BenchCommon.h"
#include "NavGuidedDrive.h"
#include "NavRouteDrives.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;
using navbench::Percentile;
using navbench::Verdict;
constexpr std::size_t kRoutes = 60;  // NAV_BENCH_ROUTES: fewer, for a quick look
const win::RegKey_t::KeyCreator_t kCreate;

// The degrees between two compass bearings, 0 to 180.
double GuideBearingGap(double a, double b)
{
    return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

double GuideBearing(const geo::Position_t& a, const geo::Position_t& b)
{
    double e, n;
    navtest::Offset(a, b, e, n);
    return std::atan2(e, n) * 180 / M_PI;
}

// Routes from a vehicle moving along each route (every 100 m, heading along the road) to its
// goal: how many leave backwards (their point 40 m on more than 90 degrees off the heading).
std::pair<std::size_t, std::size_t> BackwardStarts(navtest::RouteDrives_t& drives, const std::vector<std::vector<geo::Position_t>>& routes)
{
    std::size_t tried = 0, backwards = 0;
    for (const std::vector<geo::Position_t>& line : routes) {
        const std::vector<navtest::Sample_t> samples = navtest::Sample(line, 100.0);
        for (std::size_t k = 1; k + 1 < samples.size(); ++k) {
            const navtest::Sample_t& s = samples[k];
            const double heading = std::atan2(s.east, s.north) * 180 / M_PI;
            if (GuideBearingGap(GuideBearing(samples[k - 1].at, s.at), heading) > 30 ||
                GuideBearingGap(GuideBearing(s.at, samples[k + 1].at), heading) > 30)
                continue;
            const std::vector<geo::Position_t> route = drives.Route(s.at, line.back(), app::HeadingByte(heading));
            if (route.size() < 2) continue;
            double left = 40;
            geo::Position_t ahead = route.back();
            for (std::size_t i = 0; i + 1 < route.size(); ++i) {
                double e, n;
                navtest::Offset(route[i], route[i + 1], e, n);
                const double length = std::hypot(e, n);
                if (left <= length && length > 0) {
                    ahead = navtest::Moved(route[i], e * left / length, n * left / length);
                    break;
                }
                left -= length;
            }
            if (geo::ArcDistance(route.front(), ahead) / 107.17 < 10) continue;
            ++tried;
            if (GuideBearingGap(GuideBearing(route.front(), ahead), heading) > 90) ++backwards;
        }
    }
    return {tried, backwards};
}

} // namespace

int main(int argc, char** argv)
{
    support::TempDir_t scratch;
    const bool country = argc > 1 && std::string(argv[1]) == "country";
    const std::unique_ptr<navbench::Product_t> li =
        country ? navbench::MakeCountry(scratch.Path()) : navbench::MakeLiechtenstein(scratch.Path());
    if (!li) {
        std::printf("bench_nav_guide: no Liechtenstein extract in the shared data: nothing measured\n");
        return 0;
    }
    const char* const productName = country ? "generated country" : "Liechtenstein product";
    const double recalcGoal = country ? 300 : 100;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pal::gui::Application_t application(argc, argv);
    const std::uint32_t code = li->code;
    const mpl::Map_t& base = li->base;

    const auto store = std::make_shared<pal::Registry_t>(scratch.Path() + "/user.db");
    const win::RegKey_t root(store, "HKCU");
    app::RoutePreferences_t routePrefs(win::RegKey_t(root, "Routing", kCreate));
    app::NavPreferences_t navPrefs(win::RegKey_t(root, "Settings", kCreate));
    navtest::RouteDrives_t drives(li->maps, routePrefs.GetRouteConfig(code, false).Get());
    const char* wanted = std::getenv("NAV_BENCH_ROUTES");
    const std::size_t count = wanted ? std::clamp<std::size_t>(std::strtoul(wanted, nullptr, 10), 1, kRoutes) : kRoutes;
    const std::vector<std::vector<geo::Position_t>> routes = drives.Routes(li->extract.network, count, 7, country ? 20000 : 0);

    std::vector<double> perFix, recalc, calcOnly, leaving;
    std::size_t arrivals = 0, recalcs = 0;
    std::mt19937 random(5);
    for (const std::vector<geo::Position_t>& line : routes) {
        navtest::GuidedDrive_t drive;
        try {
            drive = navtest::DriveGuided(line, base, routePrefs, navPrefs, scratch.Path(), random);
        } catch (const glo::Exception_t&) {
            continue;
        }
        perFix.insert(perFix.end(), drive.fixMs.begin(), drive.fixMs.end());
        arrivals += drive.arrived;
        if (drive.left) leaving.push_back(drive.fixesOffRoad);
        if (!drive.recalcMs) continue;
        ++recalcs;
        recalc.push_back(*drive.recalcMs);
        // The peer: the same calculation alone, from the same place to the same goal.
        udb::Database_t db{"WPT", 10};
        udb::Waypoint_t from, goal;
        from.position = drive.offRoad;
        goal.position = line.back();
        db.InsertWaypoint(udb::WaypointId_t("FROM"), from);
        db.InsertWaypoint(udb::WaypointId_t("GOAL"), goal);
        udb::Route_t route;
        route.AppendWaypoint(udb::WaypointId_t("FROM"), udb::Path_t());
        route.AppendWaypoint(udb::WaypointId_t("GOAL"), udb::Path_t());
        const Clock_t::time_point c = Clock_t::now();
        app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, db, false, {}, 500, false}).CalcRoute();
        calcOnly.push_back(navtest::GuideMsSince(c));
    }

    std::printf("bench_nav_guide: %s, %zu maps; %zu routes, %zu recalculated, %zu arrived, %zu fixes\n\n",
                productName, li->mapCount, routes.size(), recalcs, arrivals, perFix.size());
    const double fix99 = Percentile(perFix, 0.99), recalc99 = Percentile(recalc, 0.99);
    std::printf("one fix through matcher, navigator and two listeners: median %.3f ms, p99 %.3f ms\n", Percentile(perFix, 0.5),
                fix99);
    std::printf("off-route, timer call to new route stored and first prompt queued: median %.1f ms, p99 %.1f ms\n",
                Percentile(recalc, 0.5), recalc99);
    std::printf("peer: the route calculation alone on the same legs: median %.1f ms, p99 %.1f ms\n",
                Percentile(calcOnly, 0.5), Percentile(calcOnly, 0.99));
    std::printf("\ngoal: one fix through matcher, navigator and listeners under 2 ms p99 ... %s (%.3f ms)\n",
                Verdict(fix99 < 2), fix99);
    std::printf("goal: off-route decision to new route and first prompt under %.0f ms .... %s (p99 %.1f ms)\n",
                recalcGoal, Verdict(recalc99 < recalcGoal), recalc99);

    // Whole drives with noise, never off the route, and the routes' starts.
    std::printf("\nwhole drives along the route with receiver noise (course and speed from the fixes):\n");
    std::size_t falseAt[3] = {0, 0, 0}, drivesAt[3] = {0, 0, 0}, arrivedAt[3] = {0, 0, 0};
    const navtest::Noise_t noises[] = {{"sigma 5 m", 5, false}, {"sigma 10 m", 10, false}, {"sigma 20 m", 20, false}};
    std::mt19937 whole(9);
    for (int n = 0; n < 3; ++n) {
        for (const std::vector<geo::Position_t>& line : routes) {
            navtest::WholeDrive_t d;
            try {
                d = navtest::DriveWhole(line, base, routePrefs, navPrefs, scratch.Path(), noises[n], whole);
            } catch (const glo::Exception_t&) {
                continue;
            }
            if (!d.started) continue;
            ++drivesAt[n];
            falseAt[n] += d.falseRecalcs;
            arrivedAt[n] += d.arrived;
        }
        std::printf("%-11s %zu drives: %zu false recalculations, %zu arrived\n", noises[n].name.c_str(), drivesAt[n], falseAt[n],
                    arrivedAt[n]);
    }
    const auto [starts, backwards] = BackwardStarts(drives, routes);
    std::printf("routes from a moving vehicle: %zu, of which %zu leave backwards\n", starts, backwards);
    const double recalc50 = Percentile(recalc, 0.5);
    std::printf("\ngoal: no route from a moving vehicle leaves backwards ................ %s (%zu of %zu)\n", Verdict(backwards == 0),
                backwards, starts);
    std::printf("goal: no false recalculation at 5 and 10 m ........................... %s (%zu and %zu)\n",
                Verdict(falseAt[0] == 0 && falseAt[1] == 0), falseAt[0], falseAt[1]);
    std::printf("goal: at most one false recalculation per ten drives at 20 m ......... %s (%zu in %zu drives)\n",
                Verdict(falseAt[2] * 10 <= drivesAt[2]), falseAt[2], drivesAt[2]);
    std::printf("goal: every drive arrives ............................................ %s (%zu + %zu + %zu of %zu + %zu + %zu; "
                "%zu of %zu leaving the route)\n",
                Verdict(arrivedAt[0] == drivesAt[0] && arrivedAt[1] == drivesAt[1] && arrivedAt[2] == drivesAt[2] &&
                        arrivals == routes.size()),
                arrivedAt[0], arrivedAt[1], arrivedAt[2], drivesAt[0], drivesAt[1], drivesAt[2], arrivals, routes.size());
    std::printf("goal: recalculation calculated under 100 ms (median) ................. %s (%.1f ms)\n", Verdict(recalc50 < 100),
                recalc50);
    // From the first fix off the road (one a second) to the recalculation timer.
    const double leave50 = leaving.empty() ? 0 : Percentile(leaving, 0.5);
    std::printf("goal: recalculation within 2 s of leaving the route (median) ......... %s (%.0f s, %zu drives; the\n"
                "      navigator counts %u off-route fixes, one a second, before it recalculates)\n",
                Verdict(!leaving.empty() && leave50 <= 2), leave50, leaving.size(), navPrefs.offRouteThreshold.Get());
    std::printf("not measured here: the guidance displays (their own issue) as listeners\n");
    return 0;
}
