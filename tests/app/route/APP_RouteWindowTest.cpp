// Route calculation wired into the main map window over the Liechtenstein product velmor-mapgen
// makes from the shared data (Map data © OpenStreetMap contributors, ODbL): the window's
// Recalculate turns a straight route into one along the roads, a leg edited as the pointer tool
// edits it is calculated again alone (the other legs keep their points), and Reverse works on
// the routed route; the pointer tool's clicks on the routed route calculate only the legs they
// touch. With VELMOR_SCREENSHOT_DIR set, the window before and after Recalculate, and after the
// pointer tool's insert, is written there (grabbed from the screen under an X server,
// QT_QPA_PLATFORM=xcb).

#include "DemoView.h"
#include "app/link/APP_FrameServer.h"
#include "app/routeedit/APP_RouteDialog.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "app/route/APP_RouteAvoid.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Pointer.h"
#include "app/views/APP_Selection.h"
#include "map/MAP_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"

#include "APP_RouteTestProduct.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

geo::Position_t Deg(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

const std::string& ProductFolder()
{
    static support::TempDir_t made;
    static const std::string folder = routetest::MakeLiechtensteinProduct(made.Path(), "--name Liechtenstein");
    return folder;
}

class AppRouteWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ProductFolder().empty()) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
        app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
        document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
        window = std::make_unique<app::MapWindow_t>();
        window->showProductNotice = [](const tdb::Product_t&) {};
        window->Create(nullptr, 1);
        window->PreSubclassWindow();
        demo::OpenFolderProduct(*window, ProductFolder());
        window->MoveWindow({0, 0, 800, 600});
        window->UpdateScreenSize();
        window->SetFollowFlags({false, false});
        window->GetScale().SetScale(demo::ScaleOfMetresPerPixel(12));
        window->SetCenter(Deg(47.1420, 9.5180));
        // As the application connects them; no receiver, simulator or vessel here.
        app::ConnectMapCommandEntries(app::FrameServer_t::Instance(), nullptr, nullptr, nullptr, window.get());
        udb::Database_t& db = app::Document_t::GetDatabase();
        for (const auto& [name, at] : towns) {
            udb::Waypoint_t w;
            w.position = at;
            db.InsertWaypoint(udb::WaypointId_t(udb::Name_t(name)), w);
        }
        udb::Route_t route;
        for (const auto& [name, at] : towns) route.AppendWaypoint(udb::WaypointId_t(udb::Name_t(name)), udb::Path_t());
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i)
            route.points[i].leg = udb::Path_t(route.points[i].id, route.points[i + 1].id, db);
        route.UpdateBox();
        db.InsertRoute(key, route);
        db.EndTransaction();
    }
    void TearDown() override
    {
        app::NavigationEntry_t::Instance().routeMap = nullptr;
        app::NavigationEntry_t::Instance().recalculateStoredRoute = nullptr;
        app::NavigationEntry_t::Instance().reverseStoredRoute = nullptr;
        app::RouteLegs_t::alongRoads = nullptr;
        window.reset();
        document.reset();
    }

    const udb::Route_t& Stored() const { return app::Document_t::GetDatabase().GetRoutes().find(key)->second; }

    void Shoot(const std::string& name)
    {
        const char* folder = std::getenv("VELMOR_SCREENSHOT_DIR");
        if (!folder || !*folder) return;
        std::filesystem::create_directories(folder);
        window->Redraw();
        QImage image;
        if (QGuiApplication::platformName() == "xcb") {
            window->Show(true);
            for (int i = 0; i < 20; ++i) pal::gui::Application_t::ProcessEvents(20);
            window->UpdateNow();
            for (int i = 0; i < 10; ++i) pal::gui::Application_t::ProcessEvents(20);
            image = QGuiApplication::primaryScreen()->grabWindow(window->GetWidget()->winId()).toImage();
        } else {
            image = window->RenderImage();
        }
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QString::fromStdString(std::string(folder) + "/" + name)));
    }

    static std::vector<std::vector<std::string>> LegPoints(const udb::Route_t& route)
    {
        std::vector<std::vector<std::string>> legs;
        for (const auto& p : route.points) {
            if (!p.id.IsRouteNode()) legs.emplace_back();
            else legs.back().push_back(p.id.name.GetText());
        }
        return legs;
    }

    support::TempDir_t data;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::MapWindow_t> window;
    udb::RouteId_t key{udb::Name_t("Through Vaduz")};
    const std::vector<std::pair<std::string, geo::Position_t>> towns{
        {"Schaan", Deg(47.1660, 9.5100)}, {"Vaduz", Deg(47.1405, 9.5205)}, {"Triesen", Deg(47.1065, 9.5270)}};
};

TEST_F(AppRouteWindow, RecalculateFollowsTheRoadsEditsTouchOnlyTheirLegsReverseWorks)
{
    app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
    ASSERT_TRUE(entry.recalculateStoredRoute && entry.reverseStoredRoute && entry.routeMap);
    ASSERT_NE(entry.routeMap(), nullptr);
    Shoot("tarvik-route-straight.png");

    udb::RouteId_t k = key;
    entry.recalculateStoredRoute(k);
    const udb::Route_t routed = Stored();
    std::vector<std::vector<std::string>> legs = LegPoints(routed);
    ASSERT_EQ(legs.size(), 3u);
    EXPECT_GT(legs[0].size(), 3u);
    EXPECT_GT(legs[1].size(), 3u);
    double along = 0;
    for (const auto& p : routed.points) along += p.leg.Distance();
    EXPECT_GT(along, 1.15 * geo::Distance(towns[0].second, towns[1].second) + geo::Distance(towns[1].second, towns[2].second))
        << "roads are longer than the straight lines";
    Shoot("tarvik-route-recalculated.png");

    // The pointer tool drops a new via point on the second leg: only the legs around it are
    // calculated; the first leg keeps its points.
    udb::Database_t& db = app::Document_t::GetDatabase();
    udb::Waypoint_t w;
    w.position = Deg(47.1250, 9.5300);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Bridge")), w);
    udb::Route_t copy = routed;
    std::size_t at = 0;
    for (std::size_t i = 0, vias = 0; i < copy.points.size(); ++i)
        if (!copy.points[i].id.IsRouteNode() && vias++ == 2) at = i;
    copy.points.insert(copy.points.begin() + static_cast<std::ptrdiff_t>(at), udb::RouteWaypoint_t(udb::WaypointId_t(udb::Name_t("Bridge")), udb::Path_t()));
    app::RouteLegs_t::Recalculate(copy, at, db);
    EXPECT_EQ(app::LastRouteCalcStats().legs, 2u);
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 2u);
    db.UpdateRoute(key, copy);
    db.EndTransaction();
    const auto edited = LegPoints(Stored());
    ASSERT_EQ(edited.size(), 4u);
    EXPECT_EQ(edited[0], legs[0]) << "the untouched leg keeps its points";
    EXPECT_GT(edited[1].size(), 1u);
    EXPECT_GT(edited[2].size(), 1u);

    k = key;
    entry.reverseStoredRoute(k);
    const udb::Route_t reversed = Stored();
    std::string vias;
    for (const auto& p : reversed.points)
        if (!p.id.IsRouteNode()) vias += p.id.name.GetText() + " ";
    EXPECT_EQ(vias, "Triesen Bridge Vaduz Schaan ");
    const auto reversedLegs = LegPoints(reversed);
    for (std::size_t i = 0; i + 1 < reversedLegs.size(); ++i) EXPECT_FALSE(reversedLegs[i].empty()) << i;
}

// The pointer tool's edits of the routed route, clicked as the user clicks them: a click on the
// road the second leg follows and a click beside it put a new via point into that leg, and only
// the two legs around it are calculated (the first leg keeps its points); a click on the via
// point Vaduz and one elsewhere move it, and only the two legs that meet it are calculated (the
// last leg keeps its points). Each edit is one undo step.
TEST_F(AppRouteWindow, ThePointerToolsEditsCalculateOnlyTheLegsTheyTouch)
{
    app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
    udb::RouteId_t k = key;
    entry.recalculateStoredRoute(k);
    const auto routed = LegPoints(Stored());
    ASSERT_EQ(routed.size(), 3u);
    window->Show(true);
    window->OnPointerTool();
    app::Selection_t::Instance().Clear();
    app::Selection_t::Instance().AddRoute(key);
    window->UpdateNow();
    const auto screen = [this](const geo::Position_t& p) {
        const map::IntPoint_t s = window->GetProjector().PositionToScreen(p);
        return pal::gui::Point_t{s.x, s.y};
    };
    const auto click = [this](pal::gui::Point_t p) {
        QWidget* w = window->GetWidget();
        QTest::mouseMove(w, {p.x, p.y});
        pal::gui::Application_t::ProcessEvents(0);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, {p.x, p.y});
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, {p.x, p.y});
        pal::gui::Application_t::ProcessEvents(0);
    };
    app::Pointer_t& tool = *window->GetPointerTool();

    // On the second leg's road, away from its points: the middle of its longest stretch that
    // lies on the screen between Vaduz and the bottom of the window.
    const udb::Route_t& before = Stored();
    pal::gui::Point_t onLeg{-1, -1};
    std::int64_t longest = 0;
    for (std::size_t i = 0, vias = 0; i < before.points.size(); ++i) {
        if (!before.points[i].id.IsRouteNode()) ++vias;
        if (vias != 2) continue;
        const auto& shape = before.points[i].leg.points;
        for (std::size_t j = 0; j + 1 < shape.size(); ++j) {
            const pal::gui::Point_t a = screen(shape[j]), b = screen(shape[j + 1]);
            const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
            const pal::gui::Point_t mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (dx * dx + dy * dy > longest && mid.y > 340 && mid.y < 560 && mid.x > 20 && mid.x < 780) {
                longest = dx * dx + dy * dy;
                onLeg = mid;
            }
        }
    }
    ASSERT_GT(longest, 100) << "a stretch of the second leg on the screen";
    click(onLeg);
    ASSERT_EQ(tool.GetState(), app::Pointer_t::kInsertVia);
    const std::size_t calculationsBefore = app::LastRouteCalcStats().calculations;
    click(screen(Deg(47.1250, 9.5420)));
    EXPECT_EQ(tool.GetState(), app::Pointer_t::kIdle);
    EXPECT_EQ(app::LastRouteCalcStats().calculations, calculationsBefore + 1);
    EXPECT_EQ(app::LastRouteCalcStats().legs, 2u);
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 2u);
    const auto inserted = LegPoints(Stored());
    ASSERT_EQ(inserted.size(), 4u);
    EXPECT_EQ(inserted[0], routed[0]) << "the untouched leg keeps its points";
    EXPECT_GT(inserted[1].size(), 1u);
    EXPECT_GT(inserted[2].size(), 1u);
    Shoot("tarvik-route-edited.png");

    // Vaduz moved a little to the west.
    const udb::Database_t& db = app::Document_t::GetDatabase();
    click(screen(db.GetWaypoints().find(udb::WaypointId_t(udb::Name_t("Vaduz")))->second.position));
    ASSERT_EQ(tool.GetState(), app::Pointer_t::kMoveVia);
    click(screen(Deg(47.1380, 9.5150)));
    EXPECT_EQ(tool.GetState(), app::Pointer_t::kIdle);
    EXPECT_EQ(app::LastRouteCalcStats().legs, 2u);
    EXPECT_EQ(app::LastRouteCalcStats().engineCalls, 2u);
    const auto moved = LegPoints(Stored());
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[2], inserted[2]) << "the leg that does not meet the moved point keeps its points";
    EXPECT_NE(moved[0], inserted[0]);
    EXPECT_GT(moved[0].size(), 1u);
    EXPECT_GT(moved[1].size(), 1u);

    document->OnEditUndo();
    EXPECT_EQ(LegPoints(Stored()), inserted);
    document->OnEditUndo();
    EXPECT_EQ(LegPoints(Stored()), routed);
}

// The ways a user gets a route from the route dialog on the main map's product, each ended with
// OK: the selected waypoints with Recalculate, stops added one by one and a via point inserted
// (OK calculates the pending legs), and Reverse then Recalculate. Every leg of the stored route
// goes along the roads.
TEST_F(AppRouteWindow, RouteDialogWaysToARouteFollowTheRoads)
{
    using Page_t = app::RouteStopsPage_t;
    const auto id = [](const char* name) { return udb::WaypointId_t(udb::Name_t(name)); };
    struct Case_t {
        const char* name;
        std::vector<const char*> selected;                // the waypoints selected before New Route from Selection
        std::function<void(Page_t& page)> edit;           // what the user does on the stops page
        std::vector<std::string> vias;                    // the stored route's stops after OK
    };
    const Case_t cases[] = {
        {"from the selection, Recalculate", {"Schaan", "Vaduz"},
         [](Page_t& page) { ASSERT_TRUE(page.Run(Page_t::kCmdRecalculate)) << "Recalculate is offered"; },
         {"Schaan", "Vaduz"}},
        {"stops added, a via point inserted, OK", {},
         [&](Page_t& page) {
             page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), id("Schaan")));
             page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), id("Triesen")));
             page.Refresh(page.Stops().InsertWaypoint({1}, id("Vaduz")));
         },
         {"Schaan", "Vaduz", "Triesen"}},
        {"Reverse, then Recalculate", {"Schaan", "Vaduz"},
         [](Page_t& page) {
             ASSERT_TRUE(page.Run(Page_t::kCmdReverse));
             ASSERT_TRUE(page.Run(Page_t::kCmdRecalculate));
         },
         {"Vaduz", "Schaan"}},
    };
    udb::Database_t& db = app::Document_t::GetDatabase();
    app::Selection_t& selection = app::Selection_t::Instance();
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        selection.Clear();
        for (const char* name : c.selected) selection.AddWaypoint(id(name));
        udb::RouteId_t routeKey;
        {
            app::RouteDialog_t dialog(db, udb::RouteId_t(), !c.selected.empty(), window.get(), window->GetWidget());
            c.edit(dialog.StopsPage());
            routeKey = dialog.Edited().key;
            dialog.accept();
        }
        const auto found = db.GetRoutes().find(routeKey);
        ASSERT_NE(found, db.GetRoutes().end());
        std::vector<std::string> vias;
        double along = 0, straight = 0;
        const geo::Position_t* before = nullptr;
        for (const auto& p : found->second.points) {
            along += p.leg.Distance();
            if (p.id.IsRouteNode()) continue;
            vias.push_back(p.id.name.GetText());
            const geo::Position_t& at = db.GetWaypoints().find(p.id)->second.position;
            if (before != nullptr) straight += geo::Distance(*before, at);
            before = &at;
        }
        EXPECT_EQ(vias, c.vias);
        const auto legs = LegPoints(found->second);
        for (std::size_t i = 0; i + 1 < legs.size(); ++i) EXPECT_GT(legs[i].size(), 3u) << "leg " << i << " goes along the roads";
        EXPECT_GT(along, 1.05 * straight) << "roads are longer than the straight lines";
        db.EraseRoute(routeKey);
        db.EndTransaction();
    }
    selection.Clear();
}

// The main map draws the stored avoidances as the "Route avoidances" display setting says:
// automatic from map detail level 20 on, always, or never. Each picture is compared with the
// same view without avoidances stored: the pixels that differ lie in the area's box (the road
// of the shown product runs inside it; the one of another product is not drawn).
TEST_F(AppRouteWindow, TheMainMapShowsTheStoredAvoidancesAsTheDisplaySettingSays)
{
    using Display_t = map::Registry_t::Display_t;
    const geo::Position_t centre = Deg(47.1420, 9.5180);
    app::AreaAvoidance_t area;
    area.name = "Vaduz centre";
    area.box = geo::Box_t(Deg(47.1440, 0).GetLatitude(), Deg(47.1400, 0).GetLatitude(), Deg(0, 9.5210).GetLongitude(),
                          Deg(0, 9.5150).GetLongitude());
    // A road of the shown product across the area's box, and one of another product outside it.
    app::RoadAvoidance_t road, other;
    road.name = "Aeulestrasse";
    road.productId = window->GetProduct().GetCode();
    road.start = Deg(47.1435, 9.5160);
    road.stop = Deg(47.1405, 9.5200);
    road.polyline = {road.start, Deg(47.1420, 9.5175), road.stop};
    road.links = {app::AvoidedLink_t{1, 2, 3, 4}};
    other = road;
    other.name = "Elsewhere";
    other.productId = road.productId + 1;
    other.start = Deg(47.1480, 9.5100);
    other.stop = Deg(47.1470, 9.5120);
    other.polyline = {other.start, other.stop};
    const win::RegKey_t& key = app::GetRouteAvoidancesKey();
    const auto store = [&](const std::vector<app::AreaAvoidance_t>& areas) {
        const std::vector<app::RoadAvoidance_t> roads =
            areas.empty() ? std::vector<app::RoadAvoidance_t>{} : std::vector<app::RoadAvoidance_t>{road, other};
        app::SaveRouteAvoidances(app::OpenAreaAvoidancesKey(key), app::OpenRoadAvoidancesKey(key), areas, roads);
        app::AvoidanceOverlay_t::Instance().Reload();
    };
    // The pixels inside the area's box that differ between the pictures with and without it.
    const auto changed = [&](double metresPerPixel) {
        window->GetScale().SetScale(demo::ScaleOfMetresPerPixel(metresPerPixel));
        window->SetCenter(centre);
        store({});
        window->Redraw();
        const QImage bare = window->RenderImage().copy();
        store({area});
        window->Redraw();
        const QImage shown = window->RenderImage().copy();
        const map::IntPoint_t nw = window->GetProjector().PositionToScreen(geo::Position_t(area.box.North(), area.box.West()));
        const map::IntPoint_t se = window->GetProjector().PositionToScreen(geo::Position_t(area.box.South(), area.box.East()));
        int inside = 0, outside = 0;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x) {
                if (bare.pixel(x, y) == shown.pixel(x, y)) continue;
                const bool in = x >= nw.x - 1 && x <= se.x + 1 && y >= nw.y - 1 && y <= se.y + 1;
                (in ? inside : outside) += 1;
            }
        EXPECT_EQ(outside, 0) << "only the area's box changes";
        return inside;
    };
    const Display_t before = app::MapSettings().displayRouteAvoidances.Get();
    struct Case_t {
        Display_t setting;
        bool detailed, coarse;
    };
    const Case_t cases[] = {
        {Display_t::Automatic, true, false},
        {Display_t::Always, true, true},
        {Display_t::Never, false, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        app::MapSettings().displayRouteAvoidances.Set(c.setting);
        EXPECT_EQ(changed(3) > 0, c.detailed) << "detail level " << window->GetProjector().GetDetailBits();
        const int coarse = changed(40);
        ASSERT_LT(window->GetProjector().GetDetailBits(), 20);
        EXPECT_EQ(coarse > 0, c.coarse) << "detail level " << window->GetProjector().GetDetailBits();
    }
    app::MapSettings().displayRouteAvoidances.Set(before);
    store({});
}

} // namespace

#endif
