// The avoidances dialog over the Liechtenstein product that velmor-mapgen makes from the shared
// data (Map data © OpenStreetMap contributors, ODbL): a stretch of a route's road picked with two
// clicks and an area drawn on the dialog's map, saved with the route preferences, are avoided by
// the route calculated next, and the main map's overlay shows them; the shortest route around an
// avoided stretch is as long as networkx's shortest path (python3-networkx) over the product's
// road graph without it. With VELMOR_SCREENSHOT_DIR set, the dialog is written there (grabbed
// from the screen under an X server).

#include "APP_RoutePreferencesPage.h"
#include "afx/AFX_Resources.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteAvoidDialog.h"
#include "app/routeedit/APP_RouteAvoidDatabase.h"
#include "app/routeedit/APP_RouteAvoider.h"

#include "dsk/DSK_Exceptions.h"
#include "geo/GEO_Vector.h"
#include "map/MAP_Projector.h"
#include "mapengine/queries/MDB_RouteGraph.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include "../route/APP_RouteTestProduct.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

// The segment test of the pointer: ends inside, crossings, and misses beside the rectangle.
TEST(AppRouteAvoidTools, SegmentsMeetRectanglesAndBoxesKeepTheirPartInTheMap)
{
    const pal::gui::Rect_t r{10, 10, 20, 20};
    struct Case_t {
        pal::gui::Point_t a, b;
        bool meets;
    };
    const Case_t cases[] = {
        {{12, 12}, {15, 15}, true},  // inside
        {{0, 15}, {30, 15}, true},   // across
        {{0, 0}, {30, 30}, true},    // through a corner diagonal
        {{0, 0}, {9, 30}, false},    // left of it
        {{21, 0}, {40, 40}, false},  // right of it
        {{0, 25}, {25, 0}, true},    // across a corner
        {{0, 45}, {45, 0}, false},   // beside a corner
        {{20, 20}, {40, 40}, true},  // touching the edge
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(app::SegmentMeetsRect(c.a, c.b, r), c.meets) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        EXPECT_EQ(app::SegmentMeetsRect(c.b, c.a, r), c.meets);
    }
    const pal::gui::Region_t map(pal::gui::Rect_t{0, 0, 100, 80});
    EXPECT_EQ(app::BoxInRegion({90, 70, 120, 100}, map), (pal::gui::Rect_t{90, 70, 100, 80}));
    EXPECT_EQ(app::BoxInRegion({50, 50, 50, 50}, map), (pal::gui::Rect_t{50, 50, 50, 50}));
    EXPECT_EQ(app::BoxInRegion({150, 150, 160, 160}, map), (pal::gui::Rect_t{}));
}

// The list's order: names by collation, kinds, products; each falls back to the other key.
TEST(AppRouteAvoidTools, ListRowsSortByNameKindAndProduct)
{
    const app::AvoidanceDisplayItem_t roadB{"b", 0, 9}, roadA{"a", 0, 7}, areaA{"a", 1, 0}, areaC{"c", 1, 0};
    struct Case_t {
        app::AvoidanceDisplayItem_t x, y;
        int column;
        bool less;
    };
    const Case_t cases[] = {
        {roadA, roadB, 0, true},  {roadB, areaC, 0, true},  {roadA, areaA, 0, true},  {areaA, roadA, 0, false},
        {roadB, areaA, 1, true},  {areaA, areaC, 1, true},  {areaC, areaA, 1, false}, {areaA, roadA, 2, true},
        {roadA, roadB, 2, true},  {roadB, roadA, 2, false},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(app::AvoidanceRowLess(c.x, c.y, c.column), c.less) << c.x.name << " " << c.y.name << " " << c.column;
    EXPECT_THROW(app::AvoidanceRowLess(roadA, roadB, 3), glo::Assert_t);
}

// A selection shows its own row: names that differ only in case are different avoidances, and
// the row of "bridge" is not the one of "Bridge" (nor the first whose text matches blind to case).
TEST(AppRouteAvoidTools, TheListShowsTheRowOfTheSelectedAvoidanceByItsExactName)
{
    app::RouteAvoidancesDatabase_t db("WPT", 10);
    const app::RoadProducts_t products;
    app::RouteAvoidancesSelection_t selection(db);
    app::RouteAvoidancesMapWindow_t window(db, products, selection);
    app::RouteAvoidancesListCtrl_t list(db, products, selection, window);
    for (const char* name : {"Bridge", "BRIDGE", "bridge"}) db.InsertArea(name, geo::Box_t(100, 0, 100, 0));
    db.NotifyAreasChanged();
    list.Initialize();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    for (const char* name : {"bridge", "BRIDGE", "Bridge"}) {
        SCOPED_TRACE(name);
        selection.SelectArea(name, 2);
        const QList<QTreeWidgetItem*> chosen = list.selectedItems();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.front()->text(0).toStdString(), name);
        EXPECT_EQ(list.FindRow(1, name), list.indexOfTopLevelItem(chosen.front()));
    }
    EXPECT_EQ(list.FindRow(0, "Bridge"), -1) << "no road of that name";
}

// The rename dialogs' checks: trailing blanks go, an empty name or one another avoidance has is
// refused, the own name (for roads in the database's name order) is accepted.
TEST(AppRouteAvoidTools, RenameChecksRefuseEmptyAndTakenNames)
{
    app::RouteAvoidancesDatabase_t db("WPT", 10);
    app::RoadAvoidance_t road;
    road.name = "Landstrasse";
    road.start = geo::Position_t(563000000, 114000000);
    road.stop = geo::Position_t(563001000, 114001000);
    road.polyline = {road.start, road.stop};
    for (const char* name : {"Landstrasse", "Churerstrasse"}) {
        udb::RouteId_t key{udb::Name_t(name)};
        road.name = name;
        db.InsertRoute(key, app::RoadAvoidanceRoute(db, road));
    }
    db.EndTransaction();
    db.InsertArea("Vaduz", geo::Box_t(100, 0, 100, 0));
    db.InsertArea("Schaan", geo::Box_t(100, 0, 100, 0));
    const udb::RouteId_t key{udb::Name_t("Landstrasse")};
    struct Case_t {
        bool road;
        std::string text, trimmed;
        bool accepted;
    };
    const Case_t cases[] = {
        {true, "Landstrasse  ", "Landstrasse", true}, {true, "Rheinstrasse", "Rheinstrasse", true},
        {true, "   ", "", false},                     {true, "Churerstrasse", "Churerstrasse", false},
        {false, "Vaduz\t", "Vaduz", true},            {false, "Schaan", "Schaan", false},
        {false, "vaduz", "vaduz", true},              {false, "", "", false},
    };
    for (const Case_t& c : cases) {
        std::string text = c.text;
        const std::string message =
            c.road ? app::CheckRoadAvoidanceName(db, key, text) : app::CheckAreaAvoidanceName(db, "Vaduz", text);
        EXPECT_EQ(message.empty(), c.accepted) << c.text;
        EXPECT_EQ(text, c.trimmed);
    }
}

} // namespace

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

constexpr double kSemicircles = 11930464.711111112;
const win::RegKey_t::KeyCreator_t kCreate;

geo::Position_t Deg(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(lat * kSemicircles), static_cast<std::int32_t>(lon * kSemicircles));
}

class AppRouteAvoidDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new support::TempDir_t;
        made_ = !routetest::MakeLiechtensteinProduct(scratch_->Path(), "").empty();
    }
    static void TearDownTestSuite()
    {
        delete scratch_;
        scratch_ = nullptr;
    }

    void SetUp() override
    {
        if (!made_) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
        const std::vector<const tdb::Product_t*> products = app::AvoidanceProducts();
        ASSERT_EQ(products.size(), 1u) << "the product takes avoidances, the built-in base map does not";
        product = products.front();
        for (const auto& entry : std::filesystem::directory_iterator(product->GetMapImageFolder())) {
            if (entry.path().extension() != ".img" || entry.path().stem() == "SEARCH") continue;
            mpl::Map_t map = mpl::OpenMapAt(product->GetCode(), entry.path().stem().string(),
                                            MDB_position_type{vaduz.GetLatitude(), vaduz.GetLongitude()}, "", 24);
            if (map.IsOpen()) defaultMap = map;
        }
        ASSERT_TRUE(defaultMap.IsOpen());
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(win::RegKey_t(store, "HKCU"), "Routing", kCreate));
        db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("Vaduz")), udb::Waypoint_t(vaduz, 0.0, "", {}, -1));
        db.InsertNewWaypoint(udb::WaypointId_t(udb::Name_t("Schaan")), udb::Waypoint_t(schaan, 0.0, "", {}, -1));
    }

    // Vaduz to Schaan along roads with the stored avoidances.
    udb::Route_t Route()
    {
        udb::Route_t route;
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("Vaduz")), udb::Path_t());
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("Schaan")), udb::Path_t());
        app::AutoRouter_t(app::AutoRouteRequest_t{*prefs, route, defaultMap, db, false, {}, 0, false}).CalcRoute();
        return route;
    }
    std::vector<geo::Position_t> Generated(const udb::Route_t& route) const
    {
        std::vector<geo::Position_t> points;
        for (const auto& p : route.points)
            if (p.id.IsRouteNode()) points.push_back(db.GetWaypoints().find(p.id)->second.position);
        return points;
    }
    static void Shoot(app::RouteAvoidancesWindow_t& window, const std::string& name)
    {
        const char* folder = std::getenv("VELMOR_SCREENSHOT_DIR");
        if (!folder || !*folder) return;
        std::filesystem::create_directories(folder);
        window.Map().Redraw();
        for (int i = 0; i < 30; ++i) pal::gui::Application_t::ProcessEvents(20);
        const QImage image = QGuiApplication::platformName() == "xcb"
                                 ? QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage()
                                 : window.grab().toImage();
        ASSERT_TRUE(image.save(QString::fromStdString(std::string(folder) + "/" + name)));
    }

    static support::TempDir_t* scratch_;
    static bool made_;
    const tdb::Product_t* product = nullptr;
    const geo::Position_t vaduz = Deg(47.1405, 9.5205);
    const geo::Position_t schaan = Deg(47.1660, 9.5100);
    mpl::Map_t defaultMap;
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
};

support::TempDir_t* AppRouteAvoidDialog::scratch_ = nullptr;
bool AppRouteAvoidDialog::made_ = false;

TEST_F(AppRouteAvoidDialog, APickedRoadAndADrawnAreaAreAvoidedByTheNextRoute)
{
    const udb::Route_t bare = Route();
    const std::vector<geo::Position_t> points = Generated(bare);
    ASSERT_GT(points.size(), 12u);
    // Two clicks on the route's road a little apart, and an area further on.
    const geo::Position_t first = points[points.size() * 3 / 10], second = points[points.size() * 4 / 10];
    const geo::Position_t areaAt = points[points.size() * 7 / 10];

    app::RouteAvoidancesDialog_t dialog;
    std::size_t roadPoints = 0;
    bool messageShown = false;
    dialog.onShown = [&](app::RouteAvoidancesWindow_t& window) {
        app::RouteAvoidancesMapWindow_t& map = window.Map();
        EXPECT_EQ(map.ShownProduct(), product->GetCode());
        EXPECT_TRUE(window.List().IsPlaceholderShown());
        map.ZoomToArea(udb::BoxOfPoints({first, second, areaAt}));
        (void)map.RenderImage();  // the maps drawn name the roads under the clicks
        const auto screen = [&map](const geo::Position_t& p) {
            const map::IntPoint_t s = map.GetProjector().PositionToScreen(p);
            return pal::gui::Point_t{s.x, s.y};
        };
        map.StartRoadPicking();
        map.Picker().showNoRoad = [&messageShown] { messageShown = true; };
        map.Picker().StartAt(0, screen(first));
        EXPECT_EQ(map.Picker().GetState(), 1);
        map.Picker().ContinueAt(0, screen(second));
        EXPECT_EQ(map.Picker().GetState(), 0);
        const auto& routes = dialog.Edits().Database().GetRoutes();
        ASSERT_EQ(routes.size(), 1u);
        roadPoints = routes.begin()->second.points.size();
        ASSERT_NE(dialog.Selection().GetRoad(), nullptr) << "the new road is selected";
        EXPECT_FALSE(dialog.Selection().GetRoad()->IsAutomatic()) << "its name is fixed";
        EXPECT_GE(window.List().FindRow(0, dialog.Selection().GetRoad()->name.GetText()), 0);
        const udb::RouteId_t road = *dialog.Selection().GetRoad();
        const udb::Route_t picked = routes.begin()->second;
        const geo::Box_t stretch = picked.GetBox();
        map.ZoomToArea(stretch);
        Shoot(window, "avoidances-road.png");

        // A right click after the first click of a new road takes the half-made road away.
        map.StartRoadPicking();
        map.Picker().StartAt(0, screen(areaAt));
        EXPECT_EQ(routes.size(), 2u);
        map.Picker().Cancel();
        EXPECT_EQ(routes.size(), 1u);
        EXPECT_EQ(map.Picker().GetState(), 0);
        // A new start that finds no stretch (it lies west of the Rhine, where the product has no
        // roads) leaves the road as it was, with a message, and no waypoint of the attempt behind.
        const std::size_t waypoints = dialog.Edits().Database().GetWaypoints().size();
        dialog.Selection().SelectRoad(road, 1);
        map.PickNewStart();
        EXPECT_TRUE(map.IsPickerCurrent(1));
        const auto& ends = dialog.Edits().Database().GetWaypoints();
        map.Picker().ContinueAt(0, screen(Deg(47.15, 9.42)));
        EXPECT_TRUE(messageShown);
        messageShown = false;
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_EQ(routes.begin()->second.points.size(), picked.points.size());
        EXPECT_EQ(ends.size(), waypoints);
        map.ZoomToArea(udb::BoxOfPoints({first, second, areaAt}));

        const pal::gui::Point_t a = screen(areaAt);
        map.UseAreaTool();
        map.AreaTool().CreateArea({a.x - 12, a.y - 12, a.x + 12, a.y + 12});
        ASSERT_EQ(dialog.Edits().Database().GetAreas().size(), 1u);
        ASSERT_NE(dialog.Selection().GetArea(), nullptr);
        EXPECT_EQ(map.GetTool(), &map.Pointer()) << "one area per choice of the tool";
        Shoot(window, "avoidances-dialog.png");
        window.accept();
    };
    ASSERT_TRUE(dialog.Run(nullptr, nullptr));
    EXPECT_FALSE(messageShown);
    EXPECT_GE(roadPoints, 4u);
    dialog.SaveAndNotify();

    std::vector<app::RoadAvoidance_t> roads;
    app::ReadRoadAvoidances(app::OpenRoadAvoidancesKey(app::GetRouteAvoidancesKey()), roads);
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_EQ(roads[0].productId, product->GetCode());
    ASSERT_FALSE(roads[0].links.empty());
    EXPECT_EQ(app::AvoidanceOverlay_t::Instance().LoadRoads(product->GetCode()).size(), 1u);
    EXPECT_EQ(app::AvoidanceOverlay_t::Instance().LoadAreas().size(), 1u);

    // The next route runs along none of the avoided stretch (whose inner shape points the bare
    // route passes) and outside the area.
    const udb::Route_t around = Route();
    const std::vector<geo::Position_t>& stretch = roads[0].polyline;
    ASSERT_GT(stretch.size(), 2u);
    const auto passes = [](const udb::Route_t& route, const geo::Position_t& at) {
        for (const auto& p : route.points)
            for (const geo::Position_t& q : p.leg.points)
                if (geo::Distance(q, at) < 1.0) return true;
        return false;
    };
    std::size_t inBare = 0, inAround = 0;
    for (std::size_t i = 1; i + 1 < stretch.size(); ++i) {
        inBare += passes(bare, stretch[i]) ? 1 : 0;
        inAround += passes(around, stretch[i]) ? 1 : 0;
    }
    EXPECT_GT(inBare, 0u);
    EXPECT_EQ(inAround, 0u);
    std::vector<app::AreaAvoidance_t> areas;
    app::ReadAreaAvoidances(app::OpenAreaAvoidancesKey(app::GetRouteAvoidancesKey()), areas);
    ASSERT_EQ(areas.size(), 1u);
    for (const geo::Position_t& p : Generated(around))
        EXPECT_FALSE(areas[0].box.Intersects(geo::Box_t(p, p))) << "a route point in the avoided area";
    EXPECT_GT(around.GetLength(), bare.GetLength());

    // The second opening shows the edits without reading the store; the road's end moves.
    dialog.onShown = [&](app::RouteAvoidancesWindow_t& window) {
        EXPECT_EQ(dialog.Edits().Database().GetRoutes().size(), 1u);
        EXPECT_FALSE(window.List().IsPlaceholderShown());
        window.reject();
    };
    EXPECT_FALSE(dialog.Run(nullptr, nullptr));
    // The window's place is kept for the next opening.
    EXPECT_TRUE(win::RegKey_t(app::GetRouteAvoidancesKey(), "Dialog", kCreate).TryQueryValue("Placement").has_value());
}

// The links of one road between two of its nodes, as "from to" pairs: an avoided link names a
// stretch of its road, which passes every junction between its two nodes where the route goes
// on along the road without a record of its own.
std::set<std::pair<std::uint32_t, std::uint32_t>> StretchLinks(MDB_rte_map_type& slot, const app::AvoidedLink_t& x)
{
    std::map<std::uint32_t, std::uint32_t> from{{x.startNodeId, x.startNodeId}};
    std::deque<std::uint32_t> queue{x.startNodeId};
    while (!queue.empty() && !from.count(x.stopNodeId)) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        MDB_link_type links[64];
        int count = 0;
        if (MDB_node_links_read(&slot, static_cast<std::int32_t>(node), links, 64, &count) != MDB_OK) continue;
        for (int i = 0; i < count; ++i)
            if (links[i].road == x.linkId && links[i].target != 0xFFFFFFFFu && from.emplace(links[i].target, node).second)
                queue.push_back(links[i].target);
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> stretch;
    if (!from.count(x.stopNodeId)) return stretch;
    for (std::uint32_t n = x.stopNodeId; n != x.startNodeId; n = from[n]) {
        stretch.emplace(from[n], n);
        stretch.emplace(n, from[n]);
    }
    return stretch;
}

// The road graph of the route's map as its routing data gives it, from one node over every link
// it reaches: "from to metres" per line, each link once per direction it may be driven, the
// links of the avoided stretches left out.
bool WriteRoadGraph(const mpl::Map_t& map, std::uint32_t from, const std::vector<app::AvoidedLink_t>& avoided,
                    const std::string& path)
{
    MDB_rte_map_type slot;
    if (MDB_open_route_map(const_cast<MDB_map_type*>(map.Record()), &slot, false, false) != MDB_OK) return false;
    std::map<std::uint32_t, std::set<std::pair<std::uint32_t, std::uint32_t>>> stretches;  // by road
    for (const app::AvoidedLink_t& x : avoided) {
        const auto links = StretchLinks(slot, x);
        if (links.empty()) return false;
        stretches[x.linkId].insert(links.begin(), links.end());
    }
    const auto isAvoided = [&](std::uint32_t a, const MDB_link_type& l) {
        const auto road = stretches.find(l.road);
        return road != stretches.end() && road->second.count({a, l.target}) != 0;
    };
    std::ofstream out(path);
    std::set<std::uint32_t> seen{from};
    std::deque<std::uint32_t> queue{from};
    while (!queue.empty()) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        MDB_link_type links[64];
        int count = 0;
        if (MDB_node_links_read(&slot, static_cast<std::int32_t>(node), links, 64, &count) != MDB_OK) continue;
        for (int i = 0; i < count; ++i) {
            const MDB_link_type& l = links[i];
            // A one-way's link against its way (one-way bits 2) is listed but not driven.
            if (l.target == 0xFFFFFFFFu || (l.flags & MDB_LINK_ONEWAY_MASK) == 2 || isAvoided(node, l)) continue;
            out << node << ' ' << l.target << ' ' << l.length << '\n';
            if (seen.insert(l.target).second) queue.push_back(l.target);
        }
    }
    return static_cast<bool>(out);
}

// networkx's Dijkstra between two nodes of a graph file (the least sum of metres; of parallel
// links the shortest); negative when python3 or networkx is missing or no path exists.
double NetworkxShortest(const std::string& path, std::uint32_t from, std::uint32_t to)
{
    const std::string script =
        "import sys, networkx as nx\n"
        "g = nx.DiGraph()\n"
        "for line in open(sys.argv[1]):\n"
        "    a, b, w = map(int, line.split())\n"
        "    if not g.has_edge(a, b) or g[a][b]['w'] > w: g.add_edge(a, b, w=w)\n"
        "try: print(nx.dijkstra_path_length(g, int(sys.argv[2]), int(sys.argv[3]), weight='w'))\n"
        "except Exception: print(-1)\n";
    const std::string scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    // Debian's interpreter, with its python3-networkx.
    const std::string command = "/usr/bin/python3 " + scriptPath + " " + path + " " + std::to_string(from) + " " +
                                std::to_string(to) + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    double metres = -1;
    if (std::fscanf(pipe, "%lf", &metres) != 1) metres = -1;
    ::pclose(pipe);
    return metres;
}

// The metres of a calculated route from its first road node to its last, and those nodes.
struct NodeSpan_t {
    std::uint32_t first = 0, last = 0;
    double metres = 0;
};
NodeSpan_t SpanOf(const udb::Route_t& route)
{
    NodeSpan_t span;
    std::size_t a = route.points.size(), b = 0;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const udb::WaypointId_t& id = route.points[i].id;
        // Intersections carry their network node; points along a line do not.
        if (!id.IsRouteNode() || id.refBytes[0] != 31) continue;
        a = std::min(a, i);
        b = i;
    }
    if (a >= b) return span;
    span.first = route.points[a].id.refValue2;
    span.last = route.points[b].id.refValue2;
    for (std::size_t i = a; i < b; ++i) span.metres += route.points[i].leg.Distance();
    return span;
}

// The shortest route with a stretch of its own road avoided is as long as networkx's shortest
// path over the road graph without those links, and so is the bare route over the whole graph.
TEST_F(AppRouteAvoidDialog, TheAvoidedShortestRouteIsAsLongAsNetworkxsPathWithoutTheAvoidedLinks)
{
    prefs->calcType.Set(app::RoutePreferences_t::CalcType_t::kShorter);
    const win::RegKey_t& key = app::GetRouteAvoidancesKey();
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(key), app::OpenRoadAvoidancesKey(key), {}, {});
    const udb::Route_t bare = Route();
    const NodeSpan_t bareSpan = SpanOf(bare);
    ASSERT_GT(bareSpan.metres, 1000.0);
    const std::vector<app::AvoidedLink_t> links = app::AvoidedLinksOf(bare);
    ASSERT_GT(links.size(), 9u);
    app::RoadAvoidance_t road;
    road.name = "Middle";
    road.productId = product->GetCode();
    road.links.assign(links.begin() + static_cast<std::ptrdiff_t>(links.size() / 3),
                      links.begin() + static_cast<std::ptrdiff_t>(links.size() * 2 / 3));
    const std::vector<geo::Position_t> points = Generated(bare);
    road.start = points[points.size() / 3];
    road.stop = points[points.size() * 2 / 3];
    road.polyline = {road.start, road.stop};
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(key), app::OpenRoadAvoidancesKey(key), {}, {road});
    const udb::Route_t around = Route();
    app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(key), app::OpenRoadAvoidancesKey(key), {}, {});
    const NodeSpan_t aroundSpan = SpanOf(around);
    ASSERT_EQ(aroundSpan.first, bareSpan.first) << "the route leaves by the same first node";
    ASSERT_EQ(aroundSpan.last, bareSpan.last);

    const std::string whole = dir.Path() + "/whole.txt", reduced = dir.Path() + "/reduced.txt";
    ASSERT_TRUE(WriteRoadGraph(defaultMap, bareSpan.first, {}, whole));
    ASSERT_TRUE(WriteRoadGraph(defaultMap, bareSpan.first, road.links, reduced));
    const double bareRef = NetworkxShortest(whole, bareSpan.first, bareSpan.last);
    if (bareRef < 0) GTEST_SKIP() << "python3-networkx is not installed";
    const double aroundRef = NetworkxShortest(reduced, bareSpan.first, bareSpan.last);
    ASSERT_GT(aroundRef, bareRef) << "the avoided links lay on every shortest path";
    // Link lengths are whole metres, leg lengths great circles along the shape points.
    const auto tolerance = [](double metres) { return 0.002 * metres + 5.0; };
    EXPECT_NEAR(bareSpan.metres, bareRef, tolerance(bareRef));
    EXPECT_NEAR(aroundSpan.metres, aroundRef, tolerance(aroundRef));
    EXPECT_GT(aroundSpan.metres, bareSpan.metres + 0.5 * (aroundRef - bareRef));
}

// With a product that takes avoidances installed, the route preferences page's avoidances button
// is enabled while routes follow the roads (and only then).
TEST_F(AppRouteAvoidDialog, ThePreferencesPageOffersTheAvoidancesButtonWithTheProduct)
{
    afx::InstallToolkit();  // the driving speeds dialog's template
    app::RoutePreferencesPage_t page(*prefs);
    auto* button = page.findChild<QPushButton*>("Avoidances");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    page.findChild<QRadioButton*>("StraightLines")->click();
    EXPECT_FALSE(button->isEnabled());
    page.findChild<QRadioButton*>("FollowRoads")->click();
    EXPECT_TRUE(button->isEnabled());
}

// Each redraw of the dialog's map paints the whole picture anew: labels drawn over the last
// picture would come out darker at every paint. The pictures of several redraws and paints,
// without a selection, with a picked road selected (its ends labelled) and with an area drawn
// and selected, are the same.
TEST_F(AppRouteAvoidDialog, EveryRedrawOfTheMapGivesTheSamePicture)
{
    const std::vector<geo::Position_t> points = Generated(Route());
    ASSERT_GT(points.size(), 12u);
    const geo::Position_t first = points[points.size() * 3 / 10], second = points[points.size() * 4 / 10];
    app::RouteAvoidancesDialog_t dialog;
    dialog.onShown = [&](app::RouteAvoidancesWindow_t& window) {
        app::RouteAvoidancesMapWindow_t& map = window.Map();
        map.ZoomToArea(udb::BoxOfPoints({first, second}));
        const auto painted = [&map] {
            map.Redraw();
            for (int i = 0; i < 10; ++i) pal::gui::Application_t::ProcessEvents(20);
            return map.GetWidget()->grab().toImage();
        };
        const auto differing = [](const QImage& x, const QImage& y) {
            if (x.size() != y.size()) return -1;
            int n = 0;
            for (int row = 0; row < x.height(); ++row)
                for (int col = 0; col < x.width(); ++col) n += x.pixel(col, row) != y.pixel(col, row) ? 1 : 0;
            return n;
        };
        const auto screen = [&map](const geo::Position_t& p) {
            const map::IntPoint_t s = map.GetProjector().PositionToScreen(p);
            return pal::gui::Point_t{s.x, s.y};
        };
        for (const char* selected : {"nothing", "a road", "an area"}) {
            SCOPED_TRACE(selected);
            if (selected[1] == ' ') {
                (void)map.RenderImage();  // the maps drawn name the roads under the clicks
                map.StartRoadPicking();
                map.Picker().StartAt(0, screen(first));
                map.Picker().ContinueAt(0, screen(second));
                ASSERT_NE(dialog.Selection().GetRoad(), nullptr);
            } else if (selected[1] == 'n') {
                const pal::gui::Point_t a = screen(second);
                map.UseAreaTool();
                map.AreaTool().CreateArea({a.x - 40, a.y - 40, a.x + 40, a.y + 40});
                ASSERT_NE(dialog.Selection().GetArea(), nullptr);
            }
            const QImage first = map.RenderImage().copy();
            EXPECT_EQ(differing(map.RenderImage(), first), 0) << "rendered again";
            const QImage paint = painted();
            for (int i = 0; i < 3; ++i) EXPECT_EQ(differing(painted(), paint), 0) << "painted again " << i;
        }
        window.accept();
    };
    ASSERT_TRUE(dialog.Run(nullptr, nullptr));
}

// The avoidance map whose product's map media went missing while it was drawn (the file media's
// failure when the user does not put the medium back) shows the built-in base map, like the
// main and overview maps.
struct AvoidLosingMap_t : app::RouteAvoidancesMapWindow_t {
    using app::RouteAvoidancesMapWindow_t::RouteAvoidancesMapWindow_t;
    bool lose = false;
    void DrawBaseMap(pal::gui::Dc_t& target, const geo::Box_t& visible) override
    {
        if (lose) {
            lose = false;
            throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/maps");
        }
        app::RouteAvoidancesMapWindow_t::DrawBaseMap(target, visible);
    }
    void DrawDetailMaps(pal::gui::Dc_t& target, const geo::Box_t& detail) override
    {
        if (lose) {
            lose = false;
            throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/maps");
        }
        app::RouteAvoidancesMapWindow_t::DrawDetailMaps(target, detail);
    }
};

TEST_F(AppRouteAvoidDialog, TheAvoidanceMapFallsBackToTheBaseMap)
{
    ASSERT_NE(tdb::ProductDir_t::Instance().FindProduct(tdb::ProductDir_t::kBuiltInCode), nullptr);
    app::RouteAvoidancesDatabase_t db("WPT", 10);
    const app::RoadProducts_t products;
    app::RouteAvoidancesSelection_t selection(db);
    AvoidLosingMap_t window(db, products, selection);
    window.ChangeProduct(*product, std::string(), std::string());
    ASSERT_EQ(window.GetProduct().GetCode(), product->GetCode());
    ASSERT_TRUE(window.CreateMapWindow(nullptr, {0, 0, 320, 240}));
    window.ZoomToArea(product->GetBox());
    window.RenderImage();
    ASSERT_EQ(window.GetProduct().GetCode(), product->GetCode());
    window.lose = true;
    window.InvalidateMaps();
    window.RenderImage();
    EXPECT_TRUE(window.WasLastRenderAborted());
    ASSERT_TRUE(window.HasProduct());
    EXPECT_EQ(window.GetProduct().GetCode(), tdb::ProductDir_t::kBuiltInCode);
}


} // namespace


#endif

