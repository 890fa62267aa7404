// A route over a product of many maps that must leave the box around its two ends: the maps
// the router offers for the leg are those near its ends, the others are asked for by the engine
// as its search reaches them. The network (made here, a product of 5 x 5 maps and one of a
// single map, both installed for the process): a square ring road 12 km wide with a cross of
// roads through its middle; its west side is cut between 2.5 and 3.5 km, so that from one side
// of the cut to the other the way runs 6 km east and back.

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"

#include "mpl/MPL_Utilities.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

constexpr double kSupplyLat0 = 47.0, kSupplyLon0 = 9.0;
constexpr double kSupplyMetresPerDegree = 111195.0;
constexpr double kSupplySide = 12000;  // metres
const win::RegKey_t::KeyCreator_t kSupplyCreate;

geo::Position_t SupplyAt(double x, double y)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(kSupplyLat0 + y / kSupplyMetresPerDegree);
    p.SetLongitudeDegrees(kSupplyLon0 + x / (kSupplyMetresPerDegree * std::cos(kSupplyLat0 * M_PI / 180)));
    return p;
}

double SupplyEastOf(const geo::Position_t& p)
{
    return (p.GetLongitudeDegrees() - kSupplyLon0) * kSupplyMetresPerDegree * std::cos(kSupplyLat0 * M_PI / 180);
}

// The network as an OpenStreetMap file: each way a straight road with a node every 500 m (the
// nodes of crossing roads shared).
std::string SupplyNetwork()
{
    struct Way_t {
        const char* name;
        double x0, y0, x1, y1;
    };
    const double s = kSupplySide, h = kSupplySide / 2;
    const Way_t ways[] = {{"South Road", 0, 0, s, 0},      {"East Road", s, 0, s, s},       {"North Road", s, s, 0, s},
                          {"West Road", 0, s, 0, 3500},    {"Cut Road", 0, 2500, 0, 0},     {"Middle Road", 0, h, s, h},
                          {"Centre Road", h, 0, h, s}};
    std::map<std::pair<long, long>, long> ids;
    std::string nodes, body;
    const auto node = [&](double x, double y) {
        const auto key = std::make_pair(std::lround(x), std::lround(y));
        const auto found = ids.find(key);
        if (found != ids.end()) return found->second;
        const long id = static_cast<long>(ids.size()) + 1;
        ids[key] = id;
        const geo::Position_t p = SupplyAt(x, y);
        char line[160];
        std::snprintf(line, sizeof line, "  <node id=\"%ld\" version=\"1\" lat=\"%.7f\" lon=\"%.7f\"/>\n", id,
                      p.GetLatitudeDegrees(), p.GetLongitudeDegrees());
        nodes += line;
        return id;
    };
    long wayId = 0;
    for (const Way_t& w : ways) {
        const double length = std::hypot(w.x1 - w.x0, w.y1 - w.y0);
        const int steps = static_cast<int>(std::lround(length / 500));
        body += "  <way id=\"" + std::to_string(++wayId) + "\" version=\"1\">\n";
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            body += "    <nd ref=\"" + std::to_string(node(w.x0 + t * (w.x1 - w.x0), w.y0 + t * (w.y1 - w.y0))) + "\"/>\n";
        }
        body += "    <tag k=\"highway\" v=\"secondary\"/>\n    <tag k=\"name\" v=\"" + std::string(w.name) + "\"/>\n  </way>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"hand\">\n" + nodes + body + "</osm>\n";
}

class AppRouteSupply : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new support::TempDir_t;
        const std::string dir = scratch_->Path();
        const std::string osm = dir + "/ring.osm";
        std::ofstream(osm) << SupplyNetwork();
        // Both products in one registry: the process's catalogue lists them side by side.
        ::setenv("VELMOR_REGISTRY_DIR", (dir + "/registry").c_str(), 1);
        const auto make = [&](const std::string& options, const std::string& folder) {
            const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --install " + options + " '" + osm +
                                        "' '" + dir + "/" + folder + "' >>'" + dir + "/mapgen.txt' 2>&1";
            return std::system(command.c_str()) == 0;
        };
        made_ = make("--grid 5x5", "grid") && make("--grid 1x1 --family 121", "single");
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(made_) << "velmor-mapgen failed";
        store = std::make_shared<pal::Registry_t>(dir.Path() + "/user.db");
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kSupplyCreate));
        db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("SOUTH")), udb::Waypoint_t(from, 0.0, "", {}, -1));
        db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("NORTH")), udb::Waypoint_t(to, 0.0, "", {}, -1));
    }

    // The map of the product (by its family's product code) that holds the position, and the
    // number of the product's maps.
    static mpl::Map_t MapAt(std::uint32_t productCode, const geo::Position_t& at, std::size_t& maps)
    {
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(productCode);
        mpl::Map_t found;
        maps = 0;
        for (const auto& entry : std::filesystem::directory_iterator(product.GetMapImageFolder())) {
            if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
            ++maps;
            mpl::Map_t map = mpl::OpenMapAt(productCode, entry.path().stem().string(),
                                            MDB_position_type{at.GetLatitude(), at.GetLongitude()}, "", 24);
            const geo::Box_t box = map.GetBoundingBox();
            if (map.IsOpen() && at.GetLatitude() >= box.South() && at.GetLatitude() <= box.North() &&
                box.ContainsLongitude(at.GetLongitude()))
                found = map;
        }
        return found;
    }

    struct Routed_t {
        std::size_t generated = 0;
        double seconds = 0;  // the generated points' leg times
        double farthestEast = -1e9;  // metres
        std::set<std::uint32_t> maps;
    };
    Routed_t Route(const mpl::Map_t& defaultMap)
    {
        udb::Route_t route;
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("SOUTH")), udb::Path_t());
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("NORTH")), udb::Path_t());
        app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, db, false, {}, 0, true}).CalcRoute();
        Routed_t r;
        for (const udb::RouteWaypoint_t& p : route.points) {
            if (!p.id.IsRouteNode()) continue;
            ++r.generated;
            r.maps.insert(p.id.refValue1);
            r.seconds += db.GetWaypoints().find(p.id)->second.ete;
            for (const geo::Position_t& q : p.leg.points) r.farthestEast = std::max(r.farthestEast, SupplyEastOf(q));
        }
        return r;
    }

    static support::TempDir_t* scratch_;
    static bool made_;
    // Either side of the cut in the west road, 30 m off it.
    const geo::Position_t from = SupplyAt(30, 2200), to = SupplyAt(30, 3800);
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
};

support::TempDir_t* AppRouteSupply::scratch_ = nullptr;
bool AppRouteSupply::made_ = false;

TEST_F(AppRouteSupply, ARouteLeavingTheBoxOfItsEndsGetsItsMapsFromTheEngine)
{
    std::size_t gridMaps = 0, singleMaps = 0;
    const mpl::Map_t grid = MapAt(0x00780001, from, gridMaps);
    const mpl::Map_t single = MapAt(0x00790001, from, singleMaps);
    ASSERT_TRUE(grid.IsOpen());
    ASSERT_TRUE(single.IsOpen());
    ASSERT_GT(gridMaps, 16u) << "more maps than the router offers whole";
    ASSERT_EQ(singleMaps, 1u);

    const Routed_t whole = Route(single);
    const Routed_t split = Route(grid);
    // On the single map: the way round by the middle road, 6 km east of the ends, which lie
    // 1.6 km apart (the box the router offers maps in reaches 3.4 km east of them).
    ASSERT_GT(whole.generated, 2u);
    EXPECT_NEAR(whole.farthestEast, kSupplySide / 2, 50);
    // On the grid, the same way over the maps the engine asked for.
    ASSERT_GT(split.generated, 2u);
    EXPECT_NEAR(split.farthestEast, kSupplySide / 2, 50);
    EXPECT_GE(split.maps.size(), 3u);
    EXPECT_NEAR(split.seconds, whole.seconds, 0.03 * whole.seconds + 1);
}

} // namespace

#endif
