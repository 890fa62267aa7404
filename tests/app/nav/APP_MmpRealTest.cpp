// The map matcher on the Liechtenstein product that velmor-mapgen's library makes from the
// shared extract (Map data © OpenStreetMap contributors, ODbL), as a grid of four maps: drives
// along routes the engine calculated, at 1 Hz and 50 km/h, with receiver noise of sigma 5, 10
// and 20 m and with a slow drift; the share of fixes placed on the road driven is printed and
// held to a floor. The benchmark (bench/nav) drives 200 routes beside a hidden Markov model.

#include "app/nav/APP_MmpMapMatcher.h"

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "NavDriveTrace.h"
#include "NavGuidedDrive.h"
#include "NavRouteDrives.h"
#include "mpl/MPL_ImageLocation.h"
#include "glo/GLO_MBString.h"
#include "mpl/MPL_Utilities.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

const win::RegKey_t::KeyCreator_t kCreate;

class AppMmpReal : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
        if (!std::filesystem::exists(pbf)) return;
        scratch_ = new support::TempDir_t;
        const mapgen::Extract_t extract = mapgen::ReadOsm(pbf);
        mapgen::Options_t options;
        options.folder = scratch_->Path() + "/liechtenstein";
        options.columns = options.rows = 2;
        // With its house numbers and search index, as velmor-mapgen makes it.
        const mapgen::Summary_t made = mapgen::MakeIndexedProduct(pbf, options);
        folder_ = new std::string(options.folder);
        ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
        code_ = options.productCode;
        maps_ = new mpl::RouteMaps_t;
        for (const mapgen::MapSummary_t& m : made.maps)
            maps_->Add(mpl::OpenProductMaps(code_, std::stoul(std::filesystem::path(m.image).stem().string()), ""));
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code_);
        image_ = new mpl::ImageLocation_t(product.GetBaseMapImage(), true, "", nullptr);
        const auto store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/user.db");
        app::RoutePreferences_t prefs(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
        navtest::RouteDrives_t drives(*maps_, prefs.GetRouteConfig(code_, false).Get());
        routes_ = new std::vector<std::vector<geo::Position_t>>(drives.Routes(extract.network, 5, 11));
        // Neighbouring junctions of the network's roads (every fifth pair): the shortest legs.
        neighbours_ = new std::vector<std::pair<geo::Position_t, geo::Position_t>>;
        std::size_t k = 0;
        for (const support::RnRoad_t& r : extract.network.roads)
            for (std::size_t j = 0; j + 1 < r.junctions.size(); ++j)
                if (k++ % 5 == 0) {
                    const support::RnPos_t& a = extract.network.junctions[r.junctions[j]];
                    const support::RnPos_t& b = extract.network.junctions[r.junctions[j + 1]];
                    neighbours_->emplace_back(geo::Position_t(a.lat * 256, a.lon * 256), geo::Position_t(b.lat * 256, b.lon * 256));
                }
    }
    static void TearDownTestSuite()
    {
        delete routes_;
        delete neighbours_;
        delete folder_;
        delete image_;
        delete maps_;
        delete scratch_;
    }
    void SetUp() override
    {
        if (!routes_) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder";
        ASSERT_EQ(routes_->size(), 5u);
        base.Open(code_, *image_, image_->MapNames().front());
    }

    static support::TempDir_t* scratch_;
    static mpl::RouteMaps_t* maps_;
    static mpl::ImageLocation_t* image_;
    static std::vector<std::vector<geo::Position_t>>* routes_;
    static std::vector<std::pair<geo::Position_t, geo::Position_t>>* neighbours_;
    static std::uint32_t code_;
    static std::string* folder_;
    mpl::Map_t base;
};

support::TempDir_t* AppMmpReal::scratch_ = nullptr;
mpl::RouteMaps_t* AppMmpReal::maps_ = nullptr;
mpl::ImageLocation_t* AppMmpReal::image_ = nullptr;
std::vector<std::vector<geo::Position_t>>* AppMmpReal::routes_ = nullptr;
std::vector<std::pair<geo::Position_t, geo::Position_t>>* AppMmpReal::neighbours_ = nullptr;
std::uint32_t AppMmpReal::code_ = 0;
std::string* AppMmpReal::folder_ = nullptr;

TEST_F(AppMmpReal, DrivesAlongEngineRoutesStayOnTheRoadDriven)
{
    // The floors lie a few points below the shares measured when they were set.
    const std::map<std::string, double> floors{{"sigma 5 m", 0.96}, {"sigma 10 m", 0.94}, {"sigma 20 m", 0.88}, {"slow drift", 0.94}};
    for (const navtest::Noise_t& noise : navtest::Noises()) {
        navtest::Score_t total;
        std::uint32_t seed = 1;
        for (const std::vector<geo::Position_t>& line : *routes_) {
            app::MmpMapMatcher_t matcher;
            matcher.GetMapCache().SetBaseMap([this]() -> const mpl::Map_t* { return &base; });
            total += navtest::Drive(line, navtest::Sample(line, 14.0), noise, seed++,
                                    [&matcher](const ioa::PvtData_t& fix, double heading) -> std::optional<geo::Position_t> {
                                        const app::MmpData_t data = matcher.Match(fix, heading);
                                        if (data.IsUnmatched()) return std::nullopt;
                                        return data.position;
                                    });
        }
        std::printf("%-11s %zu fixes, %.1f %% matched, %.1f %% on the road driven\n", noise.name.c_str(), total.fixes,
                    100.0 * total.matched / total.fixes, 100.0 * total.Share());
        EXPECT_GE(total.Share(), floors.at(noise.name)) << noise.name;
    }
}

// A matched road is named after its road record: "Heading South on Landstrasse", never
// "Heading South on" with the name left out (the product's roads carry house numbers, as
// velmor-mapgen makes them). The few roads without a name say only the heading.
TEST_F(AppMmpReal, AMatchedRoadIsNamedInItsDescription)
{
    std::size_t matched = 0, named = 0;
    std::set<std::string> names;
    std::string unnamedOn;
    for (const std::vector<geo::Position_t>& line : *routes_) {
        app::MmpMapMatcher_t matcher;
        matcher.GetMapCache().SetBaseMap([this]() -> const mpl::Map_t* { return &base; });
        navtest::Drive(line, navtest::Sample(line, 14.0), navtest::Noises().front(), 1,
                       [&](const ioa::PvtData_t& fix, double heading) -> std::optional<geo::Position_t> {
                           const app::MmpData_t data = matcher.Match(fix, heading);
                           if (data.IsUnmatched()) return std::nullopt;
                           ++matched;
                           const std::string text = data.Describe();
                           if (text.size() >= 3 && text.compare(text.size() - 3, 3, " on") == 0) unnamedOn = text;
                           if (!data.GetRoadName().empty()) ++named, names.insert(data.GetRoadName());
                           return data.position;
                       });
    }
    ASSERT_GT(matched, 0u);
    EXPECT_EQ("", unnamedOn);
    EXPECT_GE(double(named) / double(matched), 0.8) << named << " of " << matched << " matched fixes named";
    EXPECT_EQ(1u, names.count("Landstrasse")) << "the main road through the country";
    // Names are the program's UTF-8 text, not the map's code page: "Äulestrasse" read as
    // "\xc4ulestrasse" showed "\ufffdulestrasse" on the Current Status page.
    std::size_t beyondAscii = 0;
    for (const std::string& name : names) {
        EXPECT_TRUE(glo::IsValidMbString(name, 65001)) << name;
        if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) ++beyondAscii;
    }
    EXPECT_GT(beyondAscii, 0u) << "no road with a letter beyond ASCII matched";
}

// Guidance on the product: Go To the end of each route, half of it driven, off the road until
// the route counts as left, recalculated from there (the new route starts where the vehicle
// stands) and driven on to the arrival, with the prompts of the start and the arrival.
TEST_F(AppMmpReal, AGuidedDriveLeavesTheRouteIsRecalculatedAndArrives)
{
    const auto store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/guided.db");
    const win::RegKey_t root(store, "HKCU");
    app::RoutePreferences_t routePrefs(win::RegKey_t(root, "Routing", kCreate));
    app::NavPreferences_t navPrefs(win::RegKey_t(root, "Settings", kCreate));
    std::mt19937 random(3);
    for (std::size_t i = 0; i < routes_->size(); ++i) {
        SCOPED_TRACE("route " + std::to_string(i));
        const navtest::GuidedDrive_t drive = navtest::DriveGuided((*routes_)[i], base, routePrefs, navPrefs, scratch_->Path(), random);
        ASSERT_TRUE(drive.started);
        EXPECT_TRUE(drive.left);
        ASSERT_TRUE(drive.recalculated);
        EXPECT_TRUE(drive.arrived);
        // Calculating, started, following; off the route; calculating again, following; arrived.
        ASSERT_GE(drive.states.size(), 5u);
        EXPECT_EQ((std::vector<int>{7, 4, 5, 6, 9}), std::vector<int>(drive.states.end() - 5, drive.states.end()));
        const udb::WaypointId_t& start = drive.newRoute.points.front().id;
        EXPECT_FALSE(start.IsRouteNode());
        EXPECT_EQ(1, std::count(drive.said.begin(), drive.said.end(), std::make_pair('I', int(vpm::Instruction_t::ArrivingAtDestination))));
        ASSERT_FALSE(drive.messages.empty());
        EXPECT_EQ(0u, drive.messages.back().find("Arriving at GOAL"));
    }
}

// Go To from a vehicle standing off the road (north of Ruggell) to Vaduz: the route
// begins with a straight piece to the road, which the calculation does not time. The time to
// the first turn counts that piece at the off-road speed (2.2 m/s) instead of showing 0:00:00,
// and the time to the destination adds the calculated road time to it.
TEST_F(AppMmpReal, GoToFromOffTheRoadTimesTheWayToTheRoad)
{
    const auto store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/offroad.db");
    const win::RegKey_t root(store, "HKCU");
    app::RoutePreferences_t routePrefs(win::RegKey_t(root, "Routing", kCreate));
    app::NavPreferences_t navPrefs(win::RegKey_t(root, "Settings", kCreate));
    navtest::NavTestState_t state;
    udb::Database_t& user = state.user;
    udb::Database_t& active = state.active;
    const app::NavContext_t context = state.Context(navPrefs, scratch_->Path());
    app::Navigator_t navigator(context, std::make_unique<navtest::GuideVoice_t>());
    app::NavHost_t host;
    host.armRecalcTimer = [] {};
    host.calculate = [&](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
        app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, database, false, heading, 500, false}).CalcRoute();
    };
    navigator.SetHost(host);
    app::MmpMapMatcher_t matcher;
    matcher.GetMapCache().SetBaseMap([this]() -> const mpl::Map_t* { return &base; });
    geo::Position_t start, goalAt;
    start.SetLatitudeDegrees(47.2446);
    start.SetLongitudeDegrees(9.5712);
    goalAt.SetLatitudeDegrees(47.1410);
    goalAt.SetLongitudeDegrees(9.5215);
    std::mt19937 random(5);
    double be = 0, bn = 0;
    int second = 0;
    const auto stand = [&] {
        const navtest::Sample_t standing{start, 0, 0, 0};
        const ioa::PvtData_t fix = navtest::NoisyFix(standing, navtest::Noise_t{"none", 0, false}, random, second++, be, bn);
        const app::MmpData_t data = matcher.Match(fix, navtest::CourseOf(fix, navigator.GetHeading()));
        navigator.OnPvt(fix);
        navigator.OnMmp(data);
    };
    for (int i = 0; i < 3; ++i) stand();
    udb::Waypoint_t goal;
    goal.position = goalAt;
    user.InsertWaypoint(udb::WaypointId_t("GOAL"), goal);
    user.EndTransaction();
    navigator.GoTo(udb::WaypointId_t("GOAL"));
    ASSERT_EQ(app::Navigator_t::FollowingRoute, navigator.GetState());
    const udb::Route_t& route = navigator.GetWorkingRoute();
    ASSERT_GE(route.points.size(), 3u);
    // The straight piece to the road: the vehicle stands well off it.
    const udb::Path_t& toRoad = route.points.front().leg;
    ASSERT_FALSE(route.points.front().id.IsRouteNode());
    ASSERT_EQ(udb::Path_t::kStraight, toRoad.type);
    EXPECT_GT(toRoad.Distance(), 150.0);
    double calculated = 0;
    for (const udb::RouteWaypoint_t& p : route.points)
        if (p.id.IsRouteNode()) calculated += active.GetWaypoints().find(p.id)->second.ete;
    ASSERT_GT(calculated, 60.0);
    stand();
    ASSERT_EQ(app::Navigator_t::FollowingRoute, navigator.GetState());
    const app::Navigator_t::Progress_t& progress = navigator.GetProgress();
    ASSERT_TRUE(navigator.TimesValid());
    std::printf("to the next turn %.0f m, %.0f s; to go %.0f m, %.0f s (calculated %.0f s)\n", progress.distanceToNext,
                progress.timeToNext, progress.distanceToDestination, progress.timeToDestination, calculated);
    EXPECT_GE(progress.distanceToNext, toRoad.Distance() - 1);
    EXPECT_GE(progress.timeToNext, toRoad.Distance() / 2.2 - 1);
    EXPECT_GE(progress.timeToDestination, toRoad.Distance() / 2.2 + calculated - 1);
}

} // namespace


// Whole drives along each calculated route at 1 Hz with receiver noise of 5, 10 and 20 m, the
// course and speed from the fixes: never a recalculation (the vehicle never leaves the route),
// and every drive arrives, standing at its goal at the end.
TEST_F(AppMmpReal, NoisyDrivesAlongTheRouteArriveWithoutARecalculation)
{
    const auto store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/whole.db");
    const win::RegKey_t root(store, "HKCU");
    app::RoutePreferences_t routePrefs(win::RegKey_t(root, "Routing", kCreate));
    app::NavPreferences_t navPrefs(win::RegKey_t(root, "Settings", kCreate));
    std::mt19937 random(21);
    for (const navtest::Noise_t& noise : {navtest::Noise_t{"sigma 5 m", 5, false}, navtest::Noise_t{"sigma 10 m", 10, false},
                                          navtest::Noise_t{"sigma 20 m", 20, false}})
        for (std::size_t i = 0; i < routes_->size(); ++i) {
            SCOPED_TRACE(noise.name + ", route " + std::to_string(i));
            const navtest::WholeDrive_t d = navtest::DriveWhole((*routes_)[i], base, routePrefs, navPrefs, scratch_->Path(), noise, random);
            ASSERT_TRUE(d.started);
            EXPECT_EQ(0u, d.falseRecalcs);
            EXPECT_TRUE(d.arrived);
        }
}

namespace {

// The point metres along a polyline (its end when shorter).
geo::Position_t AlongPolyline(const std::vector<geo::Position_t>& line, double metres)
{
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        double e, n;
        navtest::Offset(line[i], line[i + 1], e, n);
        const double length = std::hypot(e, n);
        if (metres <= length && length > 0) return navtest::Moved(line[i], e * metres / length, n * metres / length);
        metres -= length;
    }
    return line.back();
}

// Degrees between two compass bearings, 0 to 180.
double BearingGap(double a, double b)
{
    const double d = std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
    return d;
}

double BearingOf(const geo::Position_t& a, const geo::Position_t& b)
{
    double e, n;
    navtest::Offset(a, b, e, n);
    return std::atan2(e, n) * 180 / M_PI;
}

} // namespace

// A route calculated for a vehicle that moves starts the way it faces: from points every 40 m
// along each route (the last stretch before the goal among them), heading along the road, the
// route to the goal leaves within 90 degrees of the heading (its point 40 m on). The heading
// reached only the first instruction's text: the start left its road either way, and some of
// these routes began by turning back.
TEST_F(AppMmpReal, ARouteFromAMovingVehicleStartsTheWayItFaces)
{
    const auto store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/heading.db");
    app::RoutePreferences_t prefs(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
    navtest::RouteDrives_t drives(*maps_, prefs.GetRouteConfig(code_, false).Get());
    std::size_t tried = 0, backwards = 0, none = 0;
    std::vector<std::string> failures;
    for (const std::vector<geo::Position_t>& line : *routes_) {
        const std::vector<navtest::Sample_t> samples = navtest::Sample(line, 40.0);
        for (std::size_t k = 1; k + 1 < samples.size(); ++k) {
            const navtest::Sample_t& s = samples[k];
            const double heading = std::atan2(s.east, s.north) * 180 / M_PI;
            // Where the road bends or the route itself turns back, the way ahead is not the
            // heading's.
            if (BearingGap(BearingOf(samples[k - 1].at, s.at), heading) > 30 ||
                BearingGap(BearingOf(s.at, samples[k + 1].at), heading) > 30)
                continue;
            const std::vector<geo::Position_t> route = drives.Route(s.at, line.back(), app::HeadingByte(heading));
            ++tried;
            if (!drives.failed.empty()) failures.push_back(drives.failed + " at sample " + std::to_string(k));
            if (route.size() < 2) {
                ++none;
                continue;
            }
            const geo::Position_t ahead = AlongPolyline(route, 40.0);
            if (geo::ArcDistance(route.front(), ahead) / 107.17 < 10) continue;  // the goal is that near
            if (BearingGap(BearingOf(route.front(), ahead), heading) > 90) {
                ++backwards;
                std::printf("backwards: sample %zu of %zu, heading %.0f, route %.0f\n", k, samples.size(), heading,
                            BearingOf(route.front(), ahead));
            }
        }
    }
    std::printf("%zu starts, %zu backwards, %zu without a route\n", tried, backwards, none);
    EXPECT_EQ(std::vector<std::string>{}, failures);
    EXPECT_EQ(0u, backwards);
    EXPECT_EQ(0u, none);
}

// Legs between neighbouring junctions (a start at a junction, the goal at the next one, both
// ways, with a heading either way and without): every one is calculated or found to have no
// route, none fails an internal check (a start at a node with its goal on another road of the
// next junction failed one, which stopped guidance near the goal).
TEST_F(AppMmpReal, LegsBetweenNeighbouringJunctionsAreCalculated)
{
    const auto store = std::make_shared<pal::Registry_t>(scratch_->Path() + "/neighbours.db");
    app::RoutePreferences_t prefs(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
    navtest::RouteDrives_t drives(*maps_, prefs.GetRouteConfig(code_, false).Get());
    std::vector<std::string> failures;
    std::size_t routed = 0;
    for (const auto& [a, b] : *neighbours_)
        for (int way = 0; way < 2; ++way) {
            const geo::Position_t& from = way == 0 ? a : b;
            const geo::Position_t& to = way == 0 ? b : a;
            const double towards = BearingOf(from, to);
            for (const std::optional<std::uint8_t> heading :
                 {std::optional<std::uint8_t>(), std::optional<std::uint8_t>(app::HeadingByte(towards)),
                  std::optional<std::uint8_t>(app::HeadingByte(towards + 180))}) {
                routed += drives.Route(from, to, heading).size() >= 2;
                if (!drives.failed.empty()) failures.push_back(drives.failed);
            }
        }
    std::printf("%zu neighbouring junctions, %zu legs routed\n", neighbours_->size(), routed);
    EXPECT_EQ(std::vector<std::string>{}, failures);
}

namespace {

// A drive of the route at 14 m/s with receiver noise as a GPX track: GPX 1.0 with the
// receiver's course and speed, or GPX 1.1 with positions and times only.
std::string DriveAsGpx(const std::vector<geo::Position_t>& line, double sigma, bool withCourse, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> unit(0.0, 1.0);
    std::ostringstream gpx;
    gpx << std::fixed;
    if (withCourse)
        gpx << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/0\"><trk><trkseg>\n";
    else
        gpx << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    const std::vector<navtest::Sample_t> samples = navtest::Sample(line, 14.0);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const navtest::Sample_t& s = samples[k];
        const geo::Position_t p = navtest::Moved(s.at, sigma * unit(random), sigma * unit(random));
        const std::time_t t = 1750000000 + static_cast<std::time_t>(k);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        gpx << std::setprecision(7) << "<trkpt lat=\"" << p.GetLatitudeDegrees() << "\" lon=\"" << p.GetLongitudeDegrees() << "\"><time>"
            << when << "</time>";
        if (withCourse) {
            const double east = s.east + 0.2 * unit(random), north = s.north + 0.2 * unit(random);
            double course = std::atan2(east, north) * 180 / M_PI;
            if (course < 0) course += 360;
            gpx << std::setprecision(2) << "<course>" << course << "</course><speed>" << std::hypot(east, north) << "</speed>";
        }
        gpx << "</trkpt>\n";
    }
    gpx << "</trkseg></trk></gpx>\n";
    return gpx.str();
}

} // namespace

// velmor-demo replay on the product: a drive recorded with noise, with the receiver's course
// and speed (GPX 1.0) and without (GPX 1.1), guided to the route's end. Every fix gives a line,
// guidance never stops, the vehicle arrives, and the matched positions lie on the road driven.
TEST_F(AppMmpReal, TheReplayCommandGuidesARecordedDriveToItsGoal)
{
    const struct {
        const char* label;
        double sigma;
        bool withCourse;
        double floor;  // share of fixes on the road driven
    } rows[] = {{"GPX 1.0 with course and speed, 10 m", 10, true, 0.9}, {"GPX 1.1 without, 10 m", 10, false, 0.85}};
    for (const auto& row : rows)
        for (std::size_t r = 0; r < 2; ++r) {
            SCOPED_TRACE(std::string(row.label) + ", route " + std::to_string(r));
            const std::vector<geo::Position_t>& line = (*routes_)[r];
            const std::string path = scratch_->Path() + "/drive.gpx";
            {
                std::ofstream file(path);
                file << DriveAsGpx(line, row.sigma, row.withCourse, 7 + std::uint32_t(r));
            }
            char goal[64];
            std::snprintf(goal, sizeof goal, "%.7f %.7f", line.back().GetLatitudeDegrees(), line.back().GetLongitudeDegrees());
            const std::string command = std::string(VELMOR_DEMO_PROGRAM) + " replay " + *folder_ + " " + path + " --to " + goal + " 2>&1";
            FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::vector<std::string> lines;
            char buffer[4096];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) lines.emplace_back(buffer);
            const int status = ::pclose(pipe);
            EXPECT_EQ(0, status);
            std::size_t fixes = 0, onRoad = 0, stopped = 0;
            const std::vector<navtest::Sample_t> samples = navtest::Sample(line, 14.0);
            for (const std::string& text : lines) {
                if (text.empty() || text[0] == '#' || text.find(':') != 2) continue;
                std::istringstream in(text);
                std::string clock;
                double lat = 0, lon = 0;
                in >> clock >> lat >> lon;
                if (fixes < samples.size()) {
                    geo::Position_t at;
                    at.SetLatitudeDegrees(lat);
                    at.SetLongitudeDegrees(lon);
                    const std::size_t seg = samples[fixes].segment;
                    if (text.find("(unmatched)") == std::string::npos &&
                        navtest::DistanceToPolyline(at, line, seg > 3 ? seg - 3 : 0, seg + 3) < 3.0)
                        ++onRoad;
                }
                stopped += text.find("  stopped  ") != std::string::npos;
                ++fixes;
            }
            EXPECT_EQ(samples.size(), fixes);
            EXPECT_EQ(0u, stopped);
            ASSERT_FALSE(lines.empty());
            const std::string summary = lines.size() >= 3 ? lines[lines.size() - 3] : lines.back();
            EXPECT_NE(std::string::npos, summary.find(" arrived")) << summary;
            std::printf("%s, route %zu: %.1f %% of %zu fixes on the road driven\n", row.label, r, 100.0 * onRoad / fixes, fixes);
            EXPECT_GE(double(onRoad) / double(fixes), row.floor);
        }
}
