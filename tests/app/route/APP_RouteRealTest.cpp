// AutoRouter_t over the Liechtenstein product that velmor-mapgen makes from the shared data
// (Map data © OpenStreetMap contributors, ODbL), as a grid of four maps: a route along roads
// between towns crossing map edges, its generated points on roads, its leg times against the
// engine's own result for the same legs, and every via point edit, each calculating exactly the
// legs it touches.

#include "app/route/APP_AutoRouteDlg.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"

#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_Utilities.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include "APP_RouteTestProduct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <filesystem>
#include <set>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

constexpr double kSemicircles = 11930464.711111112;
const win::RegKey_t::KeyCreator_t kCreate;

geo::Position_t Deg(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(lat * kSemicircles), static_cast<std::int32_t>(lon * kSemicircles));
}

class AppRouteReal : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new support::TempDir_t;
        if (routetest::MakeLiechtensteinProduct(scratch_->Path(), "--grid 2x2").empty()) return;
        made_ = true;
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }

    void SetUp() override
    {
        if (!made_) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
        for (const auto& [code, product] : tdb::ProductDir_t::Instance())
            if (code != 0) productCode = code;
        ASSERT_NE(productCode, 0u);
        // The default map: the product's map that holds Vaduz.
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(productCode);
        for (const auto& entry : std::filesystem::directory_iterator(product.GetMapImageFolder())) {
            if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
            mpl::Map_t map = mpl::OpenMapAt(productCode, entry.path().stem().string(),
                                            MDB_position_type{vaduz.GetLatitude(), vaduz.GetLongitude()}, "", 24);
            const geo::Box_t box = map.GetBoundingBox();
            if (map.IsOpen() && vaduz.GetLatitude() >= box.South() && vaduz.GetLatitude() <= box.North() &&
                box.ContainsLongitude(vaduz.GetLongitude()))
                defaultMap = map;
        }
        ASSERT_TRUE(defaultMap.IsOpen());
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
        for (const auto& [name, at] : towns)
            db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t(name)), udb::Waypoint_t(at, 0.0, "", {}, -1));
    }

    udb::Route_t Straight(const std::vector<std::string>& names)
    {
        udb::Route_t route;
        for (const std::string& n : names) route.AppendWaypoint(udb::WaypointId_t(udb::Name_t(n)), udb::Path_t());
        return route;
    }
    app::AutoRouter_t Router(udb::Route_t& route)
    {
        return app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, db, false, {}, 0, false});
    }

    static support::TempDir_t* scratch_;
    static bool made_;
    std::uint32_t productCode = 0;
    const geo::Position_t vaduz = Deg(47.1405, 9.5205);
    const std::vector<std::pair<std::string, geo::Position_t>> towns{
        {"Schaan", Deg(47.1660, 9.5100)}, {"Vaduz", vaduz}, {"Triesen", Deg(47.1065, 9.5270)},
        {"Balzers", Deg(47.0665, 9.5030)}, {"Eschen", Deg(47.2110, 9.5225)}};
    mpl::Map_t defaultMap;
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
};

support::TempDir_t* AppRouteReal::scratch_ = nullptr;
bool AppRouteReal::made_ = false;

std::size_t Generated(const udb::Route_t& route)
{
    std::size_t n = 0;
    for (const auto& p : route.points) n += p.id.IsRouteNode() ? 1 : 0;
    return n;
}

TEST_F(AppRouteReal, RouteAlongRoadsAcrossTheMapsWithTheEnginesTimes)
{
    udb::Route_t route = Straight({"Eschen", "Schaan", "Vaduz", "Balzers"});
    app::AutoRouter_t router = Router(route);
    ASSERT_NO_THROW(router.CalcRoute());
    ASSERT_GT(Generated(route), 10u);
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 3u);

    // Every generated point lies on a road of the product: a road line passes within about
    // 20 m of it, found by the map's own line search.
    mpl::RouteMaps_t all;
    std::map<std::uint32_t, mpl::Map_t> maps;
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(productCode);
    for (const auto& entry : std::filesystem::directory_iterator(product.GetMapImageFolder())) {
        if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
        const mpl::Map_t map = mpl::OpenProductMaps(productCode, std::stoul(entry.path().stem().string()), "");
        maps[map.GetMapId()] = map;
        all.Add(map);
    }
    ASSERT_EQ(maps.size(), 4u);
    std::set<std::uint32_t> mapsUsed;
    std::size_t checked = 0;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const udb::RouteWaypoint_t& p = route.points[i];
        if (!p.id.IsRouteNode()) continue;
        mapsUsed.insert(p.id.refValue1);
        if (i % 3 != 0) continue;  // a sample keeps the test short under the sanitizers
        const geo::Position_t at = db.GetWaypoints().find(p.id)->second.position;
        mpl::Map_t& map = maps.at(p.id.refValue1);
        mpl::Criteria_t criteria;
        criteria.bits = map.FinestLevelBits();
        criteria.filter = mpl::RoadTypesCriteria();
        const std::int32_t d = 2000;  // about 20 m
        criteria.box = geo::Box_t(at.GetLatitude() + d, at.GetLatitude() - d, at.GetLongitude() + d, at.GetLongitude() - d);
        bool near = false;
        for (const mpl::Line_t& line : map.SearchLines(criteria)) {
            (void)line;
            near = true;
            break;
        }
        EXPECT_TRUE(near) << p.id.name.GetText();
        ++checked;
    }
    EXPECT_GT(checked, 3u);
    EXPECT_GE(mapsUsed.size(), 2u) << "the route crosses a map edge";

    // Leg times: the generated points' times of each leg add up to the engine's nodes' times for
    // the same leg over all four maps (within a few per cent: the router offers the maps of the
    // leg's corridor).
    std::vector<std::pair<geo::Position_t, geo::Position_t>> legs{{towns[4].second, towns[0].second},
                                                                  {towns[0].second, vaduz},
                                                                  {vaduz, towns[3].second}};
    std::size_t leg = 0;
    double legTime = 0;
    std::vector<double> times;
    for (std::size_t i = 1; i < route.points.size(); ++i) {
        if (route.points[i].id.IsRouteNode()) {
            legTime += db.GetWaypoints().find(route.points[i].id)->second.ete;
            continue;
        }
        times.push_back(legTime);
        legTime = 0;
    }
    ASSERT_EQ(times.size(), 3u);
    for (const auto& [from, to] : legs) {
        MDB_rte_cfg_type cfg = prefs->GetRouteConfig(productCode, false).Get();
        const mpl::RouteAnswer_t answer =
            mpl::CalculateRoute(all, MDB_position_type{from.GetLatitude(), from.GetLongitude()},
                                MDB_position_type{to.GetLatitude(), to.GetLongitude()}, cfg, 500);
        double engine = 0;
        for (std::size_t k = 0; k < answer.route.nodes.size(); ++k) engine += answer.route.nodes[k].GetTime();
        EXPECT_NEAR(times[leg], engine, 0.05 * engine + 1) << "leg " << leg;
        ++leg;
    }
}

TEST_F(AppRouteReal, EditsCalculateExactlyTheLegsTheyTouch)
{
    udb::Route_t route = Straight({"Schaan", "Vaduz", "Balzers"});
    app::AutoRouter_t router = Router(route);
    router.CalcRoute();
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 2u);
    const std::size_t before = Generated(route);

    auto v = route.via_begin();
    ++v;
    ++v;  // Balzers
    router.InsertVia(v, udb::WaypointId_t(udb::Name_t("Triesen")));
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 2u) << "one insert, two legs";
    EXPECT_GT(Generated(route), before / 2);

    v = route.via_begin();
    ++v;
    router.RemoveVia(v);  // Vaduz: Schaan to Triesen joined
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 1u);

    router.ReverseRoute();
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 2u);
    std::string vias;
    for (auto it = route.via_begin(); it != route.via_end(); ++it) vias += it->id.name.GetText() + " ";
    EXPECT_EQ(vias, "Balzers Triesen Schaan ");
    EXPECT_GT(Generated(route), 4u);
}

// The edits not met above, each on a route first calculated along the roads, in a table: the
// legs each hands the engine (none for a route of fewer than two via points), and every leg
// after the edit goes along the roads, the legs it does not touch with the points they had.
TEST_F(AppRouteReal, EveryViaEditOnTheProductRoutesOnlyItsLegs)
{
    using Via_t = app::AutoRouter_t::via_iterator;
    const auto id = [](const char* name) { return udb::WaypointId_t(udb::Name_t(name)); };
    const auto nth = [](udb::Route_t& route, int n) {
        Via_t v = route.via_begin();
        for (int i = 0; i < n; ++i) ++v;
        return v;
    };
    struct Case_t {
        const char* name;
        std::vector<std::string> start;
        std::function<void(app::AutoRouter_t&, udb::Route_t&)> edit;
        std::string vias;
        std::size_t legs;        // handed to the engine by the edit
        std::vector<int> kept;   // legs (by the via point they start at, after the edit) left as they were
    };
    const Case_t cases[] = {
        {"append to an empty route", {}, [&](auto& r, auto&) { r.AppendVia(id("Vaduz")); }, "Vaduz ", 0, {}},
        {"append to one point", {"Schaan"}, [&](auto& r, auto&) { r.AppendVia(id("Vaduz")); }, "Schaan Vaduz ", 1, {}},
        {"insert in front", {"Vaduz", "Triesen"}, [&](auto& r, auto&) { r.InsertFirstVia(id("Schaan")); },
         "Schaan Vaduz Triesen ", 1, {1}},
        {"append to many", {"Schaan", "Vaduz", "Triesen"}, [&](auto& r, auto&) { r.AppendVia(id("Balzers")); },
         "Schaan Vaduz Triesen Balzers ", 1, {0, 1}},
        {"replace the middle", {"Schaan", "Vaduz", "Triesen", "Balzers"},
         [&](auto& r, auto& route) { r.ReplaceVia(nth(route, 1), id("Eschen")); }, "Schaan Eschen Triesen Balzers ", 2, {2}},
        {"remove a range", {"Eschen", "Schaan", "Vaduz", "Triesen", "Balzers"},
         [&](auto& r, auto& route) { r.RemoveVias(nth(route, 1), nth(route, 3)); }, "Eschen Triesen Balzers ", 1, {1}},
        {"one leg again", {"Schaan", "Vaduz", "Triesen"}, [&](auto& r, auto& route) { r.CalcLeg(nth(route, 1)); },
         "Schaan Vaduz Triesen ", 1, {0}},
    };
    // The generated points' names of each via point's leg, in route order.
    const auto legPoints = [](const udb::Route_t& route) {
        std::vector<std::vector<std::string>> legs;
        for (const auto& p : route.points) {
            if (!p.id.IsRouteNode()) legs.emplace_back();
            else legs.back().push_back(p.id.name.GetText());
        }
        return legs;
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        udb::Route_t route = Straight(c.start);
        app::AutoRouter_t router = Router(route);
        if (route.points.size() >= 2) router.CalcRoute();
        std::map<std::pair<std::string, std::string>, std::vector<std::string>> before;
        const auto legsBefore = legPoints(route);
        for (std::size_t i = 0, v = 0; i < route.points.size(); ++i)
            if (!route.points[i].id.IsRouteNode()) {
                const auto next = std::find_if(route.points.begin() + i + 1, route.points.end(),
                                               [](const udb::RouteWaypoint_t& p) { return !p.id.IsRouteNode(); });
                if (next != route.points.end())
                    before[{route.points[i].id.name.GetText(), next->id.name.GetText()}] = legsBefore[v];
                ++v;
            }
        const std::size_t calculations = app::LastRouteCalcStats().calculations;
        c.edit(router, route);
        std::string vias;
        for (auto it = route.via_begin(); it != route.via_end(); ++it) vias += it->id.name.GetText() + " ";
        EXPECT_EQ(vias, c.vias);
        if (c.legs == 0) {
            EXPECT_EQ(app::LastRouteCalcStats().calculations, calculations) << "nothing to calculate";
        } else {
            EXPECT_EQ(app::LastRouteCalcStats().calculations, calculations + 1);
            EXPECT_EQ(app::LastRouteCalcStats().legs, c.legs);
            EXPECT_EQ(app::LastRouteCalcStats().engineCalls, c.legs);
        }
        const auto after = legPoints(route);
        for (std::size_t v = 0; v + 1 < after.size(); ++v) EXPECT_GT(after[v].size(), 1u) << "leg " << v << " along the roads";
        EXPECT_TRUE(after.empty() || after.back().empty()) << "the last via point has no leg";
        for (const int k : c.kept) {
            const std::string from = nth(route, k)->id.name.GetText(), to = nth(route, k + 1)->id.name.GetText();
            ASSERT_TRUE(before.count({from, to})) << from << " " << to;
            EXPECT_EQ(after[static_cast<std::size_t>(k)], (before[{from, to}])) << "leg " << k << " kept";
        }
    }
}

// A vehicle's first leg starts on the road it is matched to, also where another road lies
// nearer, and its start speed reaches the engine; without a heading neither applies.
TEST_F(AppRouteReal, TheMatchedRoadCarriesTheStartOfTheVehiclesLeg)
{
    std::unique_ptr<app::LegEngine_t> engine = app::MakeLegEngine(defaultMap);
    app::LegQuery_t leg;
    leg.from = leg.routeFrom = vaduz;
    leg.to = leg.routeTo = towns[3].second;
    leg.fromMap = leg.toMap = std::make_shared<const mpl::Map_t>(defaultMap);
    const auto go = [](int, int) { return true; };
    MDB_rte_cfg_type cfg = prefs->GetRouteConfig(productCode, false).Get();
    const std::vector<app::LegNode_t> plain = engine->Calculate(leg, cfg, {}, go);
    ASSERT_GE(plain.size(), 2u);
    EXPECT_EQ(cfg.start_free_distance, 0u);

    // Another road near the start, by the map's own line search.
    mpl::Map_t map(defaultMap);
    map.SelectLevel(24);
    const std::int32_t d = 4000;  // about 40 m
    map.SetQueryArea(geo::Box_t(vaduz.GetLatitude() + d, vaduz.GetLatitude() - d, vaduz.GetLongitude() + d,
                                vaduz.GetLongitude() - d));
    mpl::Line_t line;
    std::vector<MDB_line_match_type> near(8);
    ASSERT_TRUE(map.NearestLine(MDB_position_type{vaduz.GetLatitude(), vaduz.GetLongitude()}, line, near));
    std::int32_t other = -1;
    for (const MDB_line_match_type& m : near)
        if (m.net_road >= 0 && static_cast<std::uint32_t>(m.net_road) != plain.front().roadId && m.type >= 1 && m.type <= 7)
            other = m.net_road;
    ASSERT_NE(other, -1) << "a second road within about 40 m of the start";

    app::LegStart_t start;
    start.heading = std::uint8_t{64};
    start.startSpeed = 60;
    start.matched = app::MatchedLink_t{defaultMap.GetMapId(), static_cast<std::uint32_t>(other)};
    cfg = prefs->GetRouteConfig(productCode, false).Get();
    const std::vector<app::LegNode_t> matched = engine->Calculate(leg, cfg, start, go);
    ASSERT_GE(matched.size(), 2u);
    EXPECT_EQ(matched.front().roadId, static_cast<std::uint32_t>(other));
    EXPECT_EQ(cfg.start_free_distance, 60u);

    // A matched road far from the start, or on a map the leg does not use, is passed over.
    start.matched = app::MatchedLink_t{defaultMap.GetMapId() ^ 0x5A5A5Au, static_cast<std::uint32_t>(other)};
    cfg = prefs->GetRouteConfig(productCode, false).Get();
    const std::vector<app::LegNode_t> elsewhere = engine->Calculate(leg, cfg, start, go);
    ASSERT_GE(elsewhere.size(), 2u);
    EXPECT_EQ(elsewhere.front().roadId, plain.front().roadId);
    leg.from = leg.routeFrom = towns[4].second;  // Eschen, kilometres from the road
    start.matched = app::MatchedLink_t{defaultMap.GetMapId(), static_cast<std::uint32_t>(other)};
    cfg = prefs->GetRouteConfig(productCode, false).Get();
    const std::vector<app::LegNode_t> far = engine->Calculate(leg, cfg, start, go);
    ASSERT_GE(far.size(), 2u);
    EXPECT_NE(far.front().roadId, static_cast<std::uint32_t>(other));
}

// A vehicle matched to a road the engine cannot start from (on the hill by Vaduz castle: a path,
// or a short piece of road that joins no other, beside the castle road) still gets a route along
// roads: its leg starts on the road the engine places it on. The ends lie about 200 m apart as the
// crow flies (by hand: 0.00031 degrees of latitude, 34 m; 0.0026 degrees of longitude at 47.14
// degrees north, 197 m); the road down from the castle into the town is kilometres long.
TEST_F(AppRouteReal, AVehicleMatchedToARoadWithoutRoutesIsRoutedAlongRoads)
{
    const geo::Position_t castle = Deg(47.13899, 9.52480);
    const geo::Position_t town = Deg(47.1393, 9.5222);  // Staedtle, in the centre of Vaduz
    const MDB_position_type from{castle.GetLatitude(), castle.GetLongitude()};
    const MDB_position_type to{town.GetLatitude(), town.GetLongitude()};

    // The roads near the start that the engine finds no route from when the start is put on them.
    mpl::Map_t map(defaultMap);
    map.SelectLevel(24);
    const std::int32_t d = 10000;  // about 100 m
    map.SetQueryArea(geo::Box_t(castle.GetLatitude() + d, castle.GetLatitude() - d, castle.GetLongitude() + d,
                                castle.GetLongitude() - d));
    mpl::Line_t line;
    std::vector<MDB_line_match_type> near(8);
    ASSERT_TRUE(map.NearestLine(from, line, near));
    std::vector<std::uint32_t> dead;
    for (const MDB_line_match_type& m : near) {
        if (m.net_road < 0) continue;
        mpl::Map_t search(defaultMap);
        mpl::RouteStartCandidate_t candidate;
        if (!mpl::FindRoadCandidate(search, from, static_cast<std::uint32_t>(m.net_road), 500, candidate)) continue;
        mpl::RouteMaps_t maps;
        maps.Add(defaultMap);
        MDB_rte_cfg_type cfg = prefs->GetRouteConfig(productCode, false).Get();
        const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, from, to, cfg, 500, {}, &candidate);
        if (answer.route.nodes.size() < 2) dead.push_back(static_cast<std::uint32_t>(m.net_road));
    }
    ASSERT_FALSE(dead.empty()) << "a road by the castle that no route starts from";

    // The engine of a leg, for every such road and several headings.
    std::unique_ptr<app::LegEngine_t> engine = app::MakeLegEngine(defaultMap);
    app::LegQuery_t leg;
    leg.from = leg.routeFrom = castle;
    leg.to = leg.routeTo = town;
    leg.fromMap = leg.toMap = std::make_shared<const mpl::Map_t>(defaultMap);
    const auto go = [](int, int) { return true; };
    for (const std::uint32_t road : dead) {
        for (const int heading : {0, 64, 160, 224}) {
            SCOPED_TRACE(testing::Message() << "road " << road << ", heading byte " << heading);
            app::LegStart_t start;
            start.heading = static_cast<std::uint8_t>(heading);
            start.startSpeed = 30;
            start.matched = app::MatchedLink_t{defaultMap.GetMapId(), road};
            MDB_rte_cfg_type cfg = prefs->GetRouteConfig(productCode, false).Get();
            const std::vector<app::LegNode_t> nodes = engine->Calculate(leg, cfg, start, go);
            ASSERT_GE(nodes.size(), 2u);
            EXPECT_NE(nodes.front().roadId, road);
        }
    }

    // The navigator's recalculation: the vehicle's heading and matched road reach the calculation.
    db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("Castle")), udb::Waypoint_t(castle, 0.0, "", {}, -1));
    db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("Town")), udb::Waypoint_t(town, 0.0, "", {}, -1));
    const std::uint32_t matchedRoad = dead.front();
    const std::uint32_t mapId = defaultMap.GetMapId();
    app::SetMatchedLinkSource([mapId, matchedRoad] { return glo::Optional_t<app::MatchedLink_t>(app::MatchedLink_t{mapId, matchedRoad}); });
    struct Unset_t {
        ~Unset_t() { app::SetMatchedLinkSource({}); }
    } unset;
    udb::Route_t route = Straight({"Castle", "Town"});
    app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, db, false, glo::Optional_t<double>(225.0), 0, false})
        .CalcRoute();
    EXPECT_GE(Generated(route), 2u);
    double length = 0;
    for (const udb::RouteWaypoint_t& p : route.points) length += p.leg.Distance();
    EXPECT_GT(length, 1000.0);
    EXPECT_LT(length, 5000.0);
}

} // namespace

#endif
