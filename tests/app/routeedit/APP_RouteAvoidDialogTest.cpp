// The avoidances dialog over the Liechtenstein product that velmor-mapgen makes from the shared
// data (Map data © OpenStreetMap contributors, ODbL): a stretch of a route's road picked with two
// clicks and an area drawn on the dialog's map, saved with the route preferences, are avoided by
// the route calculated next, and the main map's overlay shows them. With VELMOR_SCREENSHOT_DIR
// set, the dialog is written there (grabbed from the screen under an X server).

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteAvoidDialog.h"
#include "app/routeedit/APP_RouteAvoider.h"

#include "geo/GEO_Vector.h"
#include "map/MAP_Projector.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include "../route/APP_RouteTestProduct.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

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
        const geo::Box_t stretch = routes.begin()->second.GetBox();
        map.ZoomToArea(stretch);
        Shoot(window, "avoidances-road.png");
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
}

} // namespace

#endif
