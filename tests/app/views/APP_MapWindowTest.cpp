// The main map window offscreen over the demo town: the simulator's fixes move the vessel marker
// and the map follows it (north up and track up), the keep-in-view box, the course-up turn near
// north, the user's data drawn in its fixed order (pixels at projected positions), the tools and
// "CurrentTool", the update handlers of the message map, the zoom steps while following, and the
// product notice. With VELMOR_SCREENSHOT_DIR set, pictures of the window following the simulated
// vessel through the demo town and through the Liechtenstein product are written there.

#include "DemoTown.h"
#include "DemoView.h"

#include "app/link/APP_FrameServer.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_Simulator.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_MapWindowTides.h"
#include "cel/gui/CEL_TideDialog.h"
#include "cel/gui/CEL_UserTime.h"
#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "map/draw/MAP_MplProperties.h"
#include "app/views/APP_NavigationLinks.h"
#include "app/views/APP_Selection.h"
#include "app/views/APP_Vessel.h"
#include "app/views/APP_VesselUpdater.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_Popup.h"
#include "map/gui/MAP_DirectionArrow.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Menu.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_ProductNotice.h"
#include "tdb/TDB_Registry.h"
#include "udb/UDB_Database.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_TimeSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kMwtSemicirclesPerDegree = 11930464.711111112;

const std::string& MwtDemoFolder()
{
    static support::TempDir_t folder;
    static const std::string path = [] {
        demo::MakeDemoProduct(folder.Path() + "/demo");
        // The demo's catalogue and settings are the process's (the product notice's switch, the
        // settings the window reads), as they are for the program started on the demo.
        ::setenv("VELMOR_REGISTRY_DIR", (folder.Path() + "/demo/registry").c_str(), 1);
        map::Window_t first(false);
        first.Create(nullptr, {0, 0, 100, 100}, pal::gui::kWsPopup);
        demo::OpenFolderProduct(first, folder.Path() + "/demo");
        return folder.Path() + "/demo";
    }();
    return path;
}

// The demo is made before the first test, whichever runs first: the process's hives are those of
// the first read of the registry, and a test that reads it before the demo would leave the
// demo's catalogue and settings out of every later test.
class MwtDemoEnvironment_t : public testing::Environment {
public:
    void SetUp() override { MwtDemoFolder(); }
};
[[maybe_unused]] testing::Environment* const g_mwtDemo = testing::AddGlobalTestEnvironment(new MwtDemoEnvironment_t);

geo::Position_t MwtDegrees(double latitude, double longitude)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(latitude);
    p.SetLongitudeDegrees(longitude);
    return p;
}

// The settings a scene changes, put back when it ends.
struct MwtSettings_t {
    MwtSettings_t()
        : orientation(app::Registry_t::Instance().orientation.Get()),
          tracks(app::MapSettings().displayTracks.Get()),
          routes(app::MapSettings().displayRoutes.Get())
    {
    }
    ~MwtSettings_t()
    {
        app::Registry_t::Instance().orientation.Set(orientation);
        app::MapSettings().displayTracks.Set(tracks);
        app::MapSettings().displayRoutes.Set(routes);
    }
    app::Registry_t::Orientation_t orientation;
    map::Registry_t::DisplayUserData_t tracks, routes;
};

// The document, the main map window over a product at a scale, the vessel updater registered
// with it (as the application does) and the product notice counted instead of shown.
struct MwtScene_t {
    explicit MwtScene_t(double metresPerPixel = 4, int orientation = 0, const std::string& folder = MwtDemoFolder())
    {
        app::Selection_t::Instance().Clear();
        app::NavPreferences_t::Instance().ForgetLastPosition();
        app::Registry_t::Instance().orientation.Set(static_cast<app::Registry_t::Orientation_t>(orientation));
        document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
        window = std::make_unique<app::MapWindow_t>();
        window->showProductNotice = [this](const tdb::Product_t&) { ++notices; };
        window->Create(nullptr, 1);
        window->PreSubclassWindow();
        demo::OpenFolderProduct(*window, folder);
        window->GetScale().SetScale(demo::ScaleOfMetresPerPixel(metresPerPixel));
        window->SetFollowFlags({true, true});
        updater = std::make_unique<app::VesselUpdater_t>();
        updater->AddListener(window.get());
        window->SetVesselUpdater(updater.get());
        window->RenderImage();
    }
    ~MwtScene_t()
    {
        if (simulator) simulator->Stop();
        app::navigatorStateForTests = nullptr;
        app::Selection_t::Instance().Clear();
        window.reset();
        updater.reset();
        document.reset();
    }
    // The simulator drives along the polyline at about speed metres a second; one tick a fix.
    void Drive(const std::vector<geo::Position_t>& line, double seconds)
    {
        simulator = std::make_unique<app::Simulator_t>(app::PvtServer_t::Instance(), app::FrameServer_t::Instance(), line.front());
        simulator->scheduleTick = [](std::uint32_t) {};
        simulator->navigatorState = [] { return 5; };
        simulator->activeRoute = [line, seconds](std::vector<app::SimLeg_t>& legs) {
            legs.push_back(app::SimLeg_t{line, seconds});
            return true;
        };
        simulator->Start();
        simulator->OnNavState(5);
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) simulator->OnTimer();
        pal::gui::Application_t::ProcessEvents(0);
    }
    map::IntPoint_t VesselPixel() const
    {
        return window->GetProjector().PositionToScreen(window->GetVesselMarker()->GetPosition());
    }
    support::TempDir_t data;
    MwtSettings_t settings;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::MapWindow_t> window;
    std::unique_ptr<app::VesselUpdater_t> updater;
    std::unique_ptr<app::Simulator_t> simulator;
    int notices = 0;
};

// A straight drive across the demo town from south-west to north-east (about 600 m), in 40 s.
std::vector<geo::Position_t> MwtTownDrive()
{
    return {MwtDegrees(52.5500, 9.3450), MwtDegrees(52.5540, 9.3520)};
}

void MwtMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

bool MwtInside(const pal::gui::Rect_t& r, const map::IntPoint_t& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

// The keep-in-view box and its anchor, north up and track up, for a window of 900 by 600 pixels
// (and one of odd size, where the thirds truncate).
TEST(MapWindowFollow, TheKeepInViewBoxAndAnchorOfAClientRectangle)
{
    struct Case_t {
        pal::gui::Rect_t client;
        bool trackUp;
        pal::gui::Rect_t box;
        pal::gui::Point_t anchor;
    };
    const Case_t cases[] = {
        {{0, 0, 900, 600}, false, {300, 200, 600, 400}, {450, 300}},
        {{0, 0, 900, 600}, true, {300, 300, 600, 600}, {450, 582}},
        {{0, 0, 901, 601}, false, {300, 200, 601, 401}, {450, 300}},
        {{10, 20, 310, 220}, true, {110, 120, 210, 220}, {160, 214}},
    };
    for (const Case_t& c : cases) {
        const auto [box, anchor] = app::MapWindow_t::KeepInViewBox(c.client, c.trackUp);
        EXPECT_EQ(c.box.left, box.left);
        EXPECT_EQ(c.box.top, box.top);
        EXPECT_EQ(c.box.right, box.right);
        EXPECT_EQ(c.box.bottom, box.bottom);
        EXPECT_EQ(c.anchor.x, anchor.x);
        EXPECT_EQ(c.anchor.y, anchor.y);
    }
}

// The simulator's fixes reach the window through the updater: the marker appears, moves with
// every fix and stays inside the keep-in-view box, while the map's centre moves with it. North up
// the map never turns; track up it turns so that the direction of travel points up, and the
// vessel still stays in view (in the lower half).
TEST(MapWindowFollow, TheMapFollowsTheSimulatedVesselNorthUpAndTrackUp)
{
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation == 0 ? "north up" : "track up");
        MwtScene_t scene(2, orientation);
        scene.window->MoveWindow({0, 0, 900, 600});
        scene.window->UpdateScreenSize();
        scene.Drive(MwtTownDrive(), 40);
        scene.Tick(2);
        ASSERT_NE(nullptr, scene.window->GetVesselMarker());
        const geo::Position_t centre0 = scene.window->GetProjector().GetCenter();
        const geo::Position_t vessel0 = scene.window->GetVesselMarker()->GetPosition();
        const pal::gui::Rect_t client = scene.window->GetClientRect();
        const auto [box, anchor] = app::MapWindow_t::KeepInViewBox(client, orientation != 0);
        (void)anchor;
        // North up the box holds the vessel; track up the test is made on the box's latitude and
        // longitude bounds, which a turned box exceeds: the vessel stays on the screen.
        const pal::gui::Rect_t bounds = orientation == 0 ? pal::gui::Rect_t{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2}
                                                         : pal::gui::Rect_t{client.left, client.top, client.right, client.bottom};
        for (int i = 0; i < 30; ++i) {
            scene.Tick();
            scene.window->RenderImage();
            EXPECT_TRUE(MwtInside(bounds, scene.VesselPixel()))
                << "fix " << i << " at " << scene.VesselPixel().x << "," << scene.VesselPixel().y;
        }
        const geo::Position_t vessel1 = scene.window->GetVesselMarker()->GetPosition();
        const geo::Position_t centre1 = scene.window->GetProjector().GetCenter();
        EXPECT_GT(vessel1.GetLatitude() - vessel0.GetLatitude(), 0) << "the vessel drove north-east";
        EXPECT_GT(centre1.GetLatitude() - centre0.GetLatitude(), 0) << "and the map followed it";
        EXPECT_GT(centre1.GetLongitude() - centre0.GetLongitude(), 0);
        EXPECT_TRUE(scene.window->GetFollowFlags().follow) << "following goes on while the map follows";
        const double angle = scene.window->GetProjector().GetAngle();
        if (orientation == 0) {
            EXPECT_EQ(0.0, angle);
        } else {
            // The drive's bearing (north-east, about 47 degrees) points up: the map turned by minus it.
            const double bearing = app::PvtServer_t::Instance().GetHeading();
            EXPECT_NEAR(std::fmod(-bearing + 720.0, 360.0), std::fmod(angle + 720.0, 360.0), 5.0);
            EXPECT_NEAR(47.0, bearing, 8.0);
            ASSERT_NE(nullptr, scene.window->GetDirectionArrow());
            EXPECT_DOUBLE_EQ(angle, scene.window->GetDirectionArrow()->GetDirection());
        }
    }
}

// A vessel outside the box is brought onto the anchor (a pixel off at most, from rounding); one
// inside the box leaves the map where it is, even far from the anchor.
TEST(MapWindowFollow, CentreOnVesselMovesTheVesselOntoTheAnchorOnlyWhenItLeftTheBox)
{
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        MwtScene_t scene(2, orientation);
        scene.window->MoveWindow({0, 0, 900, 600});
        scene.window->UpdateScreenSize();
        const map::Projector_t& projector = scene.window->GetProjector();
        const auto [box, anchor] = app::MapWindow_t::KeepInViewBox(scene.window->GetClientRect(), orientation != 0);
        // Inside the box, at a corner far from the anchor.
        const geo::Position_t inside = projector.ScreenToPosition({box.left + 5, box.top + 5});
        scene.window->UpdateVessel(inside, 0.0);
        const geo::Position_t before = projector.GetCenter();
        scene.window->CenterOnVessel();
        EXPECT_EQ(before, scene.window->GetProjector().GetCenter());
        // Outside: at (650, 250), then the vessel stands at the anchor.
        const geo::Position_t outside = scene.window->GetProjector().ScreenToPosition({650, 100});
        scene.window->UpdateVessel(outside, 0.0);
        scene.window->CenterOnVessel();
        const map::IntPoint_t at = scene.window->GetProjector().PositionToScreen(outside);
        EXPECT_NEAR(anchor.x, at.x, 1);
        EXPECT_NEAR(anchor.y, at.y, 1);
        EXPECT_TRUE(scene.window->GetFollowFlags().follow) << "the keep-in-view step keeps following";
    }
}

// Across the 180-degree meridian the centre's longitude wraps (the sum is taken without signed
// overflow; the sanitiser would report one) and the vessel lands on the anchor; near the pole the
// centre's latitude stays within 2^30 semicircles.
TEST(MapWindowFollow, CentringWrapsAtTheDateLineAndIsLimitedNearThePole)
{
    MwtScene_t scene(20);
    scene.window->MoveWindow({0, 0, 900, 600});
    scene.window->UpdateScreenSize();
    scene.window->SetCenter(MwtDegrees(10, 179.9));
    scene.window->UpdateVessel(MwtDegrees(10, -179.5), 0.0);
    scene.window->CenterOnVessel();
    const geo::Position_t centre = scene.window->GetProjector().GetCenter();
    EXPECT_LT(centre.GetLongitudeDegrees(), -179.0) << "the centre crossed the date line";
    const map::IntPoint_t at = scene.window->GetProjector().PositionToScreen(MwtDegrees(10, -179.5));
    EXPECT_NEAR(450, at.x, 2);
    EXPECT_NEAR(300, at.y, 2);

    scene.window->SetCenter(MwtDegrees(80, 0));
    scene.window->UpdateVessel(MwtDegrees(89.9, 0), 0.0);
    scene.window->CenterOnVessel();
    EXPECT_LE(scene.window->GetProjector().GetCenter().GetLatitude(), 1 << 30);
}

// A window's first view of a product with no view stored, while the vessel is shown and followed
// (its fix came before the product): the product's whole extent with the vessel in the middle,
// not at the pixel it had in a view never shown (that put the map at the south pole). Later a
// zoom to the whole product keeps the pixel of a vessel on the screen and centres one off it.
TEST(MapWindowFollow, AFirstViewAndAZoomToTheWholeProductCentreAVesselOffTheScreen)
{
    const std::string folder = MwtDemoFolder();
    const win::RegKey_t products(win::AppSettingsKey(), "Products", win::RegKey_t::KeyCreator_t());
    const win::RegKey_t stored(products, std::to_string(demo::kProductCode), win::RegKey_t::KeyCreator_t());
    for (const char* value : {"MRUCenter", "MRUScale"})
        if (stored.HasValue(value)) stored.DeleteValue(value);
    ASSERT_FALSE(tdb::Registry_t::Instance().ReadProductViewData(demo::kProductCode).IsSet());
    support::TempDir_t data;
    app::Document_t document(data.Path(), "WPT", 10);
    app::MapWindow_t window;
    window.showProductNotice = [](const tdb::Product_t&) {};
    window.Create(nullptr, 1);
    window.PreSubclassWindow();
    window.MoveWindow({0, 0, 200, 150});
    window.UpdateScreenSize();
    window.SetFollowFlags({true, false});
    const geo::Position_t vessel = MwtDegrees(52.552, 9.348);
    window.UpdateVessel(vessel, 0.0);
    demo::OpenFolderProduct(window, folder);
    ASSERT_EQ(demo::kProductCode, window.GetProduct().GetCode());
    const auto vesselPixel = [&] { return window.GetProjector().PositionToScreen(vessel); };
    EXPECT_NEAR(100, vesselPixel().x, 2);
    EXPECT_NEAR(75, vesselPixel().y, 2);

    window.ScrollBy(30, 20);
    window.SetFollowFlags({true, false});
    const map::IntPoint_t kept = vesselPixel();
    ASSERT_TRUE(MwtInside({0, 0, 200, 150}, kept));
    window.ZoomToFullExtent();
    EXPECT_NEAR(kept.x, vesselPixel().x, 2);
    EXPECT_NEAR(kept.y, vesselPixel().y, 2);
    window.SetCenter(MwtDegrees(52.6, 9.5));
    window.SetFollowFlags({true, false});
    ASSERT_FALSE(MwtInside({0, 0, 200, 150}, vesselPixel()));
    window.ZoomToFullExtent();
    EXPECT_NEAR(100, vesselPixel().x, 2);
    EXPECT_NEAR(75, vesselPixel().y, 2);
}

// Track up while following: a heading change of 4 degrees leaves the map as it is and turns the
// marker relative to the map; 10 degrees turns the map, and the vessel keeps its pixel. From 359
// to 1 degree (2 degrees the short way round) the map does not turn: the comparison wraps around
// north.
TEST(MapWindowFollow, TrackUpTurnsTheMapOnlyForChangesOfMoreThanFiveDegreesTheShortWayRound)
{
    MwtScene_t scene(2, 1);
    scene.window->MoveWindow({0, 0, 900, 600});
    scene.window->UpdateScreenSize();
    const geo::Position_t at = scene.window->GetProjector().ScreenToPosition({450, 500});
    scene.window->UpdateVessel(at, 20.0);
    EXPECT_NEAR(-20.0, scene.window->GetProjector().GetAngle(), 1e-9);
    const map::IntPoint_t p1 = scene.window->GetProjector().PositionToScreen(at);

    struct Step_t {
        double heading;
        double expectedAngle;
    };
    const Step_t steps[] = {{24.0, -20.0}, {30.0, -30.0}, {359.0, -359.0}, {1.0, -359.0}, {3.0, -359.0}};
    for (const Step_t& s : steps) {
        scene.window->UpdateVessel(at, s.heading);
        const double angle = scene.window->GetProjector().GetAngle();
        EXPECT_NEAR(std::fmod(s.expectedAngle + 720.0, 360.0), std::fmod(angle + 720.0, 360.0), 1e-6) << s.heading;
        const map::IntPoint_t p = scene.window->GetProjector().PositionToScreen(at);
        EXPECT_NEAR(p1.x, p.x, 2) << s.heading;
        EXPECT_NEAR(p1.y, p.y, 2) << s.heading;
    }
}

// Zooming keeps the vessel on its pixel while following; during guidance with both flags on, a
// zoom by hand ends following and auto zoom; without guidance the flags stay.
TEST(MapWindowFollow, ZoomingByHandKeepsTheVesselsPixelAndEndsAutoZoomDuringGuidance)
{
    struct Case_t {
        int navigatorState;
        bool flagsAfter;
    };
    for (const Case_t c : {Case_t{0, true}, Case_t{5, false}}) {
        SCOPED_TRACE(c.navigatorState);
        MwtScene_t scene(8);
        app::navigatorStateForTests = [state = c.navigatorState] { return state; };
        const geo::Position_t at = scene.window->GetProjector().ScreenToPosition({500, 260});
        scene.window->UpdateVessel(at, 0.0);
        scene.window->SetFollowFlags({true, true});
        const map::IntPoint_t before = scene.window->GetProjector().PositionToScreen(at);
        const unsigned level = scene.window->GetScale().GetLevel();
        scene.window->RunCommand(9183);
        EXPECT_EQ(level - 1, scene.window->GetScale().GetLevel());
        EXPECT_EQ(c.flagsAfter, scene.window->GetFollowFlags().follow);
        EXPECT_EQ(c.flagsAfter, scene.window->GetFollowFlags().autoZoom);
        if (c.flagsAfter) {
            const map::IntPoint_t after = scene.window->GetProjector().PositionToScreen(at);
            EXPECT_NEAR(before.x, after.x, 1);
            EXPECT_NEAR(before.y, after.y, 1);
        }
    }
}

// Centre on the vessel (9209) ends following; the follow command while not following zooms in to
// level 23 (counted from the least detailed level) when the map shows less, and brings the vessel
// into view.
TEST(MapWindowFollow, CentreOnVesselEndsFollowingAndFollowZoomsInAndBringsTheVesselBack)
{
    MwtScene_t scene(4);
    const geo::Position_t at = scene.window->GetProjector().ScreenToPosition({30, 30});
    scene.window->UpdateVessel(at, 0.0);
    scene.window->RunCommand(9209);
    EXPECT_FALSE(scene.window->GetFollowFlags().follow);
    EXPECT_FALSE(scene.window->GetFollowFlags().autoZoom);

    map::Scale_t& scale = scene.window->GetScale();
    const unsigned count = scale.GetTable().GetLevelCount();
    ASSERT_GT(count, 23u);
    scale.SetZoomIndex(10);
    scene.window->SetCenter(MwtDegrees(52.0, 13.0));
    scene.window->RunCommand(33850);
    EXPECT_TRUE(scene.window->GetFollowFlags().follow);
    EXPECT_EQ(23u, count - 1 - scale.GetLevel());
    const map::IntPoint_t p = scene.window->GetProjector().PositionToScreen(at);
    EXPECT_TRUE(MwtInside(scene.window->GetClientRect(), p));
}

// The user's data in its fixed order, seen in the pixels at projected positions: where an
// unselected route and an unselected track cross, the route lies on top (tracks before routes);
// where a selected track crosses the route, the track lies on top; a waypoint at the crossing is
// over both, and the vessel marker over the waypoint.
TEST(MapWindowOverlays, TheUsersDataIsDrawnInItsFixedOrder)
{
    MwtScene_t scene(2);
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
    app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
    app::MapWindow_t& w = *scene.window;
    const map::Projector_t& projector = w.GetProjector();
    const auto at = [&](int x, int y) { return projector.ScreenToPosition({x, y}); };
    udb::Database_t& db = app::Document_t::GetDatabase();
    // A route across, a track down, crossing at (320, 200).
    udb::Waypoint_t a, b;
    a.position = at(120, 200);
    b.position = at(520, 200);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("A")), a);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("B")), b);
    udb::Route_t route;
    route.points.emplace_back(udb::WaypointId_t(udb::Name_t("A")),
                              udb::Path_t(udb::WaypointId_t("A"), udb::WaypointId_t("B"), db));
    route.points.emplace_back(udb::WaypointId_t(udb::Name_t("B")), udb::Path_t());
    route.UpdateBox();
    udb::RouteId_t routeKey{udb::Name_t("R")};
    db.InsertRoute(routeKey, route);
    udb::Track_t track;
    for (int y = 60; y <= 340; y += 20) {
        udb::Trackpoint_t p;
        p.position = at(320, y);
        track.AppendPoint(p);
    }
    db.InsertTrack(udb::TrackId_t("T"), track);
    db.EndTransaction();
    ASSERT_TRUE(w.IsOverlayDirty()) << "a transaction that changed user data marks the overlays";

    const auto pixelWith = [&](const std::function<void()>& setUp, int x, int y) {
        setUp();
        w.Redraw();
        return w.RenderImage().pixel(x, y);
    };
    // Each item alone fixes its own colour at the crossing.
    const auto onlyRoute = [&] { app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None); };
    const auto onlyTrack = [&] {
        app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
        app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::Active);
    };
    const auto both = [&] {
        app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
        app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
    };
    // Beside both centre lines, inside both bands.
    const int px = 318, py = 198;
    const QRgb routeColour = pixelWith(onlyRoute, px, py);
    const QRgb trackColour = pixelWith(onlyTrack, px, py);
    ASSERT_NE(routeColour, trackColour);
    EXPECT_EQ(routeColour, pixelWith(both, px, py)) << "an unselected route lies over an unselected track";
    app::Selection_t::Instance().AddTrack(udb::TrackId_t("T"));
    const QRgb selectedTrack = pixelWith(onlyTrack, px, py);
    EXPECT_EQ(selectedTrack, pixelWith(both, px, py)) << "a selected track lies over the routes";
    // A waypoint at the crossing covers both, the vessel covers the waypoint.
    udb::Waypoint_t c;
    c.position = at(320, 200);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("C")), c);
    db.EndTransaction();
    const QImage withWaypoint = [&] {
        w.Redraw();
        return w.RenderImage();
    }();
    EXPECT_NE(selectedTrack, withWaypoint.pixel(px, py));
    w.UpdateVessel(at(320, 200), 90.0);
    const QImage withVessel = w.RenderImage();
    const QRgb marker = withVessel.pixel(320 + 8, 200);
    EXPECT_EQ(qRgb(255, 0, 0), marker) << "the red marker points east, over the waypoint's symbol";
    EXPECT_NE(withWaypoint.pixel(320 + 8, 200), marker);
}

// The track log is drawn with "DisplayTracks  " 0 and 1 and not with 2 or 3; default settings
// draw no user track.
TEST(MapWindowOverlays, TheTrackLogFollowsDisplayTracks)
{
    MwtScene_t scene(2);
    app::MapWindow_t& w = *scene.window;
    const map::Projector_t& projector = w.GetProjector();
    udb::Database_t& active = app::Document_t::GetActiveRouteDatabase();
    udb::Track_t log;
    for (int x = 100; x <= 500; x += 25) {
        udb::Trackpoint_t p;
        p.position = projector.ScreenToPosition({x, 150});
        log.AppendPoint(p);
    }
    active.InsertTrack(udb::TrackId_t("Log"), log);
    active.EndTransaction();
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None);
    w.Redraw();
    const QImage none = w.RenderImage();
    struct Case_t {
        map::Registry_t::DisplayUserData_t setting;
        bool drawn;
    };
    for (const Case_t c : {Case_t{map::Registry_t::DisplayUserData_t::All, true},
                           Case_t{map::Registry_t::DisplayUserData_t::Active, true},
                           Case_t{map::Registry_t::DisplayUserData_t::Selected, false}}) {
        app::MapSettings().displayTracks.Set(c.setting);
        w.Redraw();
        const QImage image = w.RenderImage();
        EXPECT_EQ(c.drawn, image.pixel(300, 150) != none.pixel(300, 150)) << static_cast<int>(c.setting);
    }
}

// While a route dialog is open its working route is drawn even where the user's routes are
// hidden, with its points whatever their kind (a map point among them); closed, it is not.
TEST(MapWindowOverlays, TheOpenRouteDialogsRouteIsDrawnWhileTheUsersRoutesAreHidden)
{
    MwtScene_t scene(2);
    app::MapWindow_t& w = *scene.window;
    const map::Projector_t& projector = w.GetProjector();
    udb::Database_t& db = app::Document_t::GetDatabase();
    const udb::WaypointId_t c{udb::Name_t("C")}, d{udb::Name_t("D")}, m{udb::Name_t("M"), udb::WaypointId_t::kMapPoint};
    const std::pair<udb::WaypointId_t, int> places[] = {{c, 120}, {m, 320}, {d, 520}};
    for (const auto& [key, x] : places) {
        udb::Waypoint_t waypoint;
        waypoint.position = projector.ScreenToPosition({x, 300});
        db.InsertWaypoint(key, waypoint);
    }
    db.EndTransaction();
    // The dialog's copy, never stored: only the dialog can have it drawn.
    udb::Route_t through, straight, empty;
    through.AppendWaypoint(c, udb::Path_t());
    through.AppendWaypoint(m, udb::Path_t(c, m, db));
    through.AppendWaypoint(d, udb::Path_t(m, d, db));
    straight.AppendWaypoint(c, udb::Path_t());
    straight.AppendWaypoint(d, udb::Path_t(c, d, db));
    const udb::Route_t* open = nullptr;
    app::NavigationEntry_t::Instance().editedRoute = [&open] { return open; };
    const auto render = [&](map::Registry_t::DisplayUserData_t setting, const udb::Route_t* route) {
        app::MapSettings().displayRoutes.Set(setting);
        open = route;
        w.Redraw();
        return w.RenderImage();
    };
    using D = map::Registry_t::DisplayUserData_t;
    const QImage closed = render(D::None, nullptr);
    struct Case_t {
        const char* label;
        D setting;
        const udb::Route_t* route;
        bool drawn;
    };
    const Case_t cases[] = {
        {"routes hidden, dialog open", D::None, &straight, true},
        {"active route only, dialog open", D::Active, &straight, true},
        {"routes hidden, dialog open on a route without points", D::None, &empty, false},
        {"every route shown, the copy not stored", D::All, &straight, false},
        {"routes hidden, dialog closed", D::None, nullptr, false},
    };
    for (const Case_t& k : cases)
        EXPECT_EQ(k.drawn, render(k.setting, k.route).pixel(220, 300) != closed.pixel(220, 300)) << k.label;
    // The map point is drawn as one of the route's points, not as a waypoint of the user's.
    const QImage withPoint = render(D::None, &through), withoutPoint = render(D::None, &straight);
    EXPECT_NE(withPoint.copy(310, 290, 21, 21), withoutPoint.copy(310, 290, 21, 21));
    app::NavigationEntry_t::Instance().editedRoute = nullptr;
}

// Track up shows the north arrow near the top left corner; north up never does.
TEST(MapWindowOverlays, TheNorthArrowOnlyTrackUp)
{
    for (int orientation : {0, 1}) {
        MwtScene_t scene(2, orientation);
        const QImage image = scene.window->RenderImage();
        const QRgb arrow = image.pixel(30 + 22, 30 + 22);
        EXPECT_EQ(orientation == 1, arrow == qRgb(255, 255, 255)) << orientation;
    }
}

// The tools: without "CurrentTool" the pointer; 1 to 5 choose the five tools; other values the
// zoom tool; closing the window stores the current tool, and the next window starts with it.
TEST(MapWindowTools, CurrentToolIsReadAtStartAndStoredAtClose)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    if (!settings.currentTool.IsSet()) {
        MwtScene_t scene;
        EXPECT_EQ(app::MapWindow_t::ToolNumber_t::kPointer, scene.window->GetCurrentToolNumber());
    }
    using T = app::MapWindow_t::ToolNumber_t;
    const std::pair<int, T> cases[] = {{1, T::kZoom}, {2, T::kHand}, {3, T::kPointer}, {4, T::kWaypoint},
                                       {5, T::kRuler}, {0, T::kZoom}, {7, T::kZoom}};
    for (const auto& [stored, tool] : cases) {
        settings.currentTool.Set(stored);
        MwtScene_t scene;
        EXPECT_EQ(tool, scene.window->GetCurrentToolNumber()) << stored;
    }
    {
        MwtScene_t scene;
        scene.window->RunCommand(app::MapWindow_t::kCmdRulerTool);
    }
    EXPECT_EQ(5, settings.currentTool.Get());
    MwtScene_t next;
    EXPECT_EQ(T::kRuler, next.window->GetCurrentToolNumber());
    // Of the five tool buttons only the current one is checked.
    const std::uint32_t ids[] = {8707, 9186, 9198, 8712, 8713};
    for (std::uint32_t id : ids) {
        app::CmdUi_t ui;
        ui.id = id;
        ASSERT_TRUE(next.window->UpdateCommandUi(ui));
        EXPECT_EQ(id == 8713, ui.checked) << id;
    }
}

// Hover popups over Town Hall: none with the zoom tool, none while exactly one item is selected,
// shown with the pointer tool and an empty selection or two selected items.
TEST(MapWindowTools, HoverPopupsFollowTheToolAndTheSelection)
{
    MwtScene_t scene(2);
    app::MapWindow_t& w = *scene.window;
    w.SetCenter(geo::Position_t((2449008 + 40) * 256, (435742 + 150) * 256));
    w.RenderImage();
    const map::IntPoint_t c = w.GetProjector().GetCenterPoint();
    ASSERT_FALSE(w.map::Window_t::FindFeaturesAt({c.x, c.y}, false).empty()) << "Town Hall lies under the centre";
    struct Case_t {
        std::uint32_t tool;
        int selected;
        bool shown;
    };
    const Case_t cases[] = {{app::MapWindow_t::kCmdZoomTool, 0, false},
                            {app::MapWindow_t::kCmdPointerTool, 0, true},
                            {app::MapWindow_t::kCmdPointerTool, 1, false},
                            {app::MapWindow_t::kCmdPointerTool, 2, true}};
    for (const Case_t& k : cases) {
        app::Selection_t::Instance().Clear();
        for (int i = 0; i < k.selected; ++i) app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t(udb::Name_t("S" + std::to_string(i))));
        w.RunCommand(k.tool);
        w.ErasePopupsNow();
        w.HoverAt({c.x, c.y});
        EXPECT_EQ(k.shown, !w.GetPopups().Popups().empty()) << k.tool << " with " << k.selected << " selected";
    }
    w.ErasePopupsNow();
}

// A right click with the zoom tool zooms out one level and opens no menu.
TEST(MapWindowTools, ARightClickWithTheZoomToolZoomsOutWithoutAMenu)
{
    MwtScene_t scene;
    scene.window->RunCommand(app::MapWindow_t::kCmdZoomTool);
    int menus = 0;
    auto previous = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>&) {
        ++menus;
        return 0u;
    });
    const unsigned level = scene.window->GetScale().GetLevel();
    QWidget* widget = scene.window->GetWidget();
    MwtMouse(widget, QEvent::MouseButtonPress, {200, 150}, Qt::RightButton, Qt::RightButton);
    MwtMouse(widget, QEvent::MouseButtonRelease, {200, 150}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(level + 1, scene.window->GetScale().GetLevel());
    EXPECT_EQ(0, menus);
    pal::gui::SetPopupMenuHandler(std::move(previous));
}

// The tide and sun and moon dialogs show times in the zone of Tarvik's time page, not the
// computer's: 09:26 UTC at a fixed UTC+05:30 is 14:56 (worked by hand), whatever zone the computer is in.
TEST(MapWindowTides, TheDialogsShowTimesInTheTimePagesZone)
{
    win::TimeSettings_t& settings = win::GetTimeSettings();
    const bool local = settings.useLocalTime.Get();
    const glo::TimeSpan_t offset = settings.userUtcOffset.Get();
    settings.useLocalTime.Set(false);
    settings.userUtcOffset.Set(glo::TimeSpan_t(330 * 60));
    cel::SetUserTimeSource({});
    app::ConnectTideEntry(nullptr);
    const cel::UserTimeText_t text = cel::UserTimeAt(glo::Time_t::FromFieldsUtc(2015, 6, 12, 9, 26, 0));
    EXPECT_EQ(text.offsetMinutes, 330);
    EXPECT_EQ(text.time, "14:56:00");
    EXPECT_EQ(text.offset, "UTC+05:30");
    settings.useLocalTime.Set(local);
    settings.userUtcOffset.Set(offset);
    cel::SetUserTimeSource({});
}

// A right click on the harbour's tide point and "Tide..." open the tide dialog of its station
// (the demo's public-domain constants): the list of the day's high and low waters under the
// harbour's name. The map display's properties of the point are the same dialog.
TEST(MapWindowTides, TheHarbourOpensItsTideDialogFromTheContextMenu)
{
    MwtScene_t scene(2);
    app::MapWindow_t& w = *scene.window;
    w.SetCenter(geo::Position_t((2449008 - 281) * 256, (435742 + 200) * 256));
    w.RenderImage();
    app::ConnectTideEntry(&w);
    w.RunCommand(app::MapWindow_t::kCmdPointerTool);
    std::vector<std::string> menu;
    auto previousMenu = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        std::uint32_t chosen = 0;
        for (const pal::MenuItem_t& i : items) {
            menu.push_back(i.text);
            if (i.id == app::kCmdTideItem) chosen = i.id;
        }
        return chosen;
    });
    std::string title;
    std::vector<std::string> kinds;
    auto previousRunner = cel::TideDialog_t::Runner();
    cel::TideDialog_t::Runner() = [&](cel::TideDialog_t& d) {
        EXPECT_TRUE(d.CreateModeless());
        title = d.Item(cel::TideDialog_t::kTitle)->GetText();
        for (int row = 0; row < d.List().GetItemCount(); ++row) kinds.push_back(d.List().GetItemText(row, 2));
        if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR"); dir && *dir) {
            d.Graph().UpdateNow();
            d.Grab().save(QString(dir) + "/tide_dialog_harbour.png");
        }
        d.Destroy();
        return 1;
    };
    const map::IntPoint_t c = w.GetProjector().GetCenterPoint();
    QWidget* widget = w.GetWidget();
    MwtMouse(widget, QEvent::MouseButtonPress, {c.x, c.y}, Qt::RightButton, Qt::RightButton);
    MwtMouse(widget, QEvent::MouseButtonRelease, {c.x, c.y}, Qt::RightButton, Qt::NoButton);
    pal::gui::SetPopupMenuHandler(std::move(previousMenu));
    cel::TideDialog_t::Runner() = previousRunner;
    EXPECT_EQ(title, "Demo Town Harbour") << ::testing::PrintToString(menu);
    ASSERT_GE(kinds.size(), 3u);
    for (std::size_t i = 1; i < kinds.size(); ++i) EXPECT_NE(kinds[i], kinds[i - 1]) << "high and low waters alternate";
    for (const std::string& k : kinds) EXPECT_TRUE(k == "High" || k == "Low") << k;

    const std::vector<map::NrstFeature_t> found = w.map::Window_t::FindFeaturesAt({c.x, c.y}, false);
    const auto harbour = std::find_if(found.begin(), found.end(), [](const map::NrstFeature_t& f) { return f.type == 29; });
    ASSERT_NE(harbour, found.end());
    std::unique_ptr<pal::gui::Dialog_t> properties = map::MakePropertiesDialog(*harbour);
    auto* tide = dynamic_cast<cel::TideDialog_t*>(properties.get());
    ASSERT_NE(tide, nullptr) << "the properties of a tide point are its tide dialog";
    ASSERT_TRUE(tide->CreateModeless());
    EXPECT_EQ(tide->Item(cel::TideDialog_t::kTitle)->GetText(), "Demo Town Harbour");
    EXPECT_GE(tide->List().GetItemCount(), 3);
    tide->Destroy();
    map::TideDialogMaker() = nullptr;
}

// A track laid over the harbour leaves the harbour's point within reach: the right click's
// choice offers both, and the harbour chosen gives its own commands (its tide dialog); the track
// alone had been offered.
TEST(MapWindowTides, APointUnderATrackIsOfferedBesideIt)
{
    MwtScene_t scene(2);
    app::MapWindow_t& w = *scene.window;
    w.SetCenter(geo::Position_t((2449008 - 281) * 256, (435742 + 200) * 256));
    w.RenderImage();
    app::ConnectTideEntry(&w);
    w.RunCommand(app::MapWindow_t::kCmdPointerTool);
    const map::IntPoint_t c = w.GetProjector().GetCenterPoint();
    // A track from one side of the window to the other, through the harbour.
    udb::Track_t track;
    for (int x = c.x - 100; x <= c.x + 100; x += 10)
        track.AppendPoint(udb::Trackpoint_t(w.GetProjector().ScreenToPosition({x, c.y}), {}));
    app::Document_t::GetDatabase().InsertTrack(udb::TrackId_t("Harbour walk"), track);
    app::Document_t::GetDatabase().EndTransaction();
    w.RenderImage();
    std::vector<std::vector<std::string>> menus;
    auto previousMenu = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        menus.emplace_back();
        std::uint32_t chosen = 0;
        for (const pal::MenuItem_t& i : items) {
            menus.back().push_back(i.text);
            if (menus.size() == 1 && i.text.find("Harbour") != std::string::npos && i.text.find("walk") == std::string::npos) chosen = i.id;
            if (menus.size() == 2 && i.id == app::kCmdTideItem) chosen = i.id;
        }
        return chosen;
    });
    std::string title;
    auto previousRunner = cel::TideDialog_t::Runner();
    cel::TideDialog_t::Runner() = [&](cel::TideDialog_t& d) {
        EXPECT_TRUE(d.CreateModeless());
        title = d.Item(cel::TideDialog_t::kTitle)->GetText();
        d.Destroy();
        return 1;
    };
    QWidget* widget = w.GetWidget();
    MwtMouse(widget, QEvent::MouseButtonPress, {c.x, c.y}, Qt::RightButton, Qt::RightButton);
    MwtMouse(widget, QEvent::MouseButtonRelease, {c.x, c.y}, Qt::RightButton, Qt::NoButton);
    pal::gui::SetPopupMenuHandler(std::move(previousMenu));
    cel::TideDialog_t::Runner() = previousRunner;
    ASSERT_GE(menus.size(), 1u);
    const std::string first = ::testing::PrintToString(menus[0]);
    EXPECT_NE(first.find("Harbour walk"), std::string::npos) << first;
    EXPECT_EQ(title, "Demo Town Harbour") << first << (menus.size() > 1 ? ::testing::PrintToString(menus[1]) : std::string());
    map::TideDialogMaker() = nullptr;
}

// Update handlers: zoom commands at both ends of the table; auto zoom disabled outside guidance
// (its check mark still shows the flag); the orientation's menu text and check mark follow each
// toggle.
TEST(MapWindowMessages, UpdateHandlersOfZoomAutoZoomAndOrientation)
{
    MwtScene_t scene;
    app::MapWindow_t& w = *scene.window;
    const auto state = [&](std::uint32_t id) {
        app::CmdUi_t ui;
        ui.id = id;
        EXPECT_TRUE(w.UpdateCommandUi(ui)) << id;
        return ui;
    };
    w.GetScale().SetZoomIndex(w.GetScale().GetTable().GetLevelCount() - 1);  // most detailed
    EXPECT_FALSE(state(9183).enabled);
    EXPECT_FALSE(state(9187).enabled);
    EXPECT_TRUE(state(9184).enabled);
    EXPECT_TRUE(state(9188).enabled);
    w.GetScale().SetZoomIndex(0);  // least detailed
    EXPECT_TRUE(state(9183).enabled);
    EXPECT_FALSE(state(9184).enabled);
    EXPECT_TRUE(state(9188).enabled);

    w.SetFollowFlags({true, true});
    EXPECT_FALSE(state(33859).enabled);
    EXPECT_TRUE(state(33859).checked);
    app::navigatorStateForTests = [] { return 6; };
    EXPECT_TRUE(state(33859).enabled);

    const std::string northUpText = *state(33911).text;
    EXPECT_TRUE(state(33912).checked);
    w.RunCommand(33911);
    EXPECT_EQ(app::Registry_t::Orientation_t::TrackUp, app::Registry_t::Instance().orientation.Get());
    EXPECT_NE(northUpText, *state(33911).text);
    EXPECT_FALSE(state(33912).checked);
    w.RunCommand(33912);
    EXPECT_EQ(northUpText, *state(33911).text);
    EXPECT_TRUE(state(33912).checked);
}

// A drag of a scroll bar's thumb says how far the map moved, in the distance units of the
// display settings: 100 pixels at 2 m a pixel are 200 m, at 8 ft a pixel 800 ft.
TEST(MapWindowMessages, TheScrollTextNamesTheDistanceInTheDistanceUnits)
{
    MwtScene_t scene;
    app::MapWindow_t& w = *scene.window;
    std::string pane;
    w.setPaneText = [&](std::uint32_t id, const std::string& text) {
        if (id == app::MapWindow_t::kPanePosition) pane = text;
    };
    map::Registry_t& display = *map::GetRegistry();
    const mat::DistUnitsTypes_t units = display.distanceUnitsType.Get();
    const struct {
        const char* label;
        mat::DistUnitsTypes_t system;
        double metresPerPixel;
        const char* west;
    } rows[] = {
        {"metric", mat::DistUnitsTypes_t::Metric, 2.0, "Scrolled 200 m to the west"},
        {"statute", mat::DistUnitsTypes_t::Statute, 0.3048 * 8, "Scrolled 800 ft to the west"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        display.distanceUnitsType.Set(r.system);
        w.GetScale().LoadUnitsTable(r.system);
        w.GetScale().SetScale(demo::ScaleOfMetresPerPixel(r.metresPerPixel));
        w.OnHorzThumbTrack(-100);
        EXPECT_EQ(r.west, pane);
        w.OnVertThumbTrack(100);
        EXPECT_NE(std::string::npos, pane.find("to the south")) << pane;
    }
    display.distanceUnitsType.Set(units);
    w.GetScale().LoadUnitsTable(units);
}

// Keys of the window's own accelerator table run its commands: Ctrl+T turns the map track up
// and back, Ctrl+Home centres on the vessel (following ends).
TEST(MapWindowMessages, TheWindowsAcceleratorsRunItsCommands)
{
    MwtScene_t scene;
    QWidget* widget = scene.window->GetWidget();
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(widget, &e);
    };
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(app::Registry_t::Orientation_t::TrackUp, app::Registry_t::Instance().orientation.Get());
    EXPECT_NE(nullptr, dynamic_cast<map::AngledProjector_t*>(&scene.window->GetProjector()));
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(app::Registry_t::Orientation_t::NorthUp, app::Registry_t::Instance().orientation.Get());
    EXPECT_NE(nullptr, dynamic_cast<map::CosProjector_t*>(&scene.window->GetProjector()));

    const geo::Position_t at = scene.window->GetProjector().ScreenToPosition({40, 40});
    scene.window->UpdateVessel(at, 0.0);
    scene.window->SetFollowFlags({true, true});
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(scene.window->GetFollowFlags().follow);
    const map::IntPoint_t c = scene.window->GetProjector().GetCenterPoint();
    const map::IntPoint_t v = scene.window->GetProjector().PositionToScreen(at);
    EXPECT_NEAR(c.x, v.x, 1);
    EXPECT_NEAR(c.y, v.y, 1);
}

// A transaction marks the overlays dirty only when waypoints, routes or tracks changed.
TEST(MapWindowMessages, OnlyUserDataChangesMarkTheOverlaysDirty)
{
    MwtScene_t scene;
    const std::pair<std::uint32_t, bool> cases[] = {{0x01, true}, {0x02, true}, {0x04, true},
                                                    {0x08, false}, {0x10, false}, {0x20, false}};
    for (const auto& [flags, dirty] : cases) {
        scene.window->RenderImage();
        ASSERT_FALSE(scene.window->IsOverlayDirty());
        scene.window->TransactionComplete(flags);
        EXPECT_EQ(dirty, scene.window->IsOverlayDirty()) << flags;
        EXPECT_EQ(dirty, scene.window->IsPopupResetPending()) << flags;
    }
}

// The demo product is not meant for routing: choosing it posts the notice, until the user turns
// it off for the product.
TEST(MapWindowProduct, TheNoticeIsShownUntilTurnedOffForTheProduct)
{
    std::uint32_t code = 0;
    {
        MwtScene_t scene;
        ASSERT_EQ(0, scene.window->GetProduct().GetRoutingFlag()) << "the demo product has no routing flag";
        for (int i = 0; i < 5; ++i) pal::gui::Application_t::ProcessEvents(10);
        EXPECT_EQ(1, scene.notices);
        code = scene.window->GetProduct().GetCode();
    }
    tdb::StoreProductNoticeChoice(code, true, tdb::Registry_t::Instance());
    {
        MwtScene_t again;
        for (int i = 0; i < 5; ++i) pal::gui::Application_t::ProcessEvents(10);
        EXPECT_EQ(0, again.notices);
    }
    tdb::StoreProductNoticeChoice(code, false, tdb::Registry_t::Instance());
}

// The main map window whose product's medium goes away while its base map is drawn (the file
// media's failure when the user does not put the medium back).
struct MwtLosingWindow_t : app::MapWindow_t {
    bool lose = false;
    void DrawBaseMap(pal::gui::Dc_t& target, const geo::Box_t& visible) override
    {
        if (lose) {
            lose = false;
            throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/maps");
        }
        app::MapWindow_t::DrawBaseMap(target, visible);
    }
};

// The render ends and the window then shows the built-in base map, telling its owner with the
// message that says why (9069); the base map is drawn at the next render.
TEST(MapWindowProduct, AMediumLostWhileDrawingGivesTheBuiltInBaseMapWithItsMessage)
{
    const tdb::Product_t* base = tdb::ProductDir_t::Instance().FindProduct(tdb::ProductDir_t::kBuiltInCode);
    ASSERT_NE(base, nullptr);
    MwtSettings_t settings;
    MwtLosingWindow_t window;
    std::vector<std::string> told;
    window.selectBaseMap = [&told](const std::string& message) { told.push_back(message); };
    window.showProductNotice = [](const tdb::Product_t&) {};
    window.Create(nullptr, 1);
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, MwtDemoFolder());
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(4));
    window.RenderImage();
    const std::uint32_t demoCode = window.GetProduct().GetCode();
    ASSERT_NE(demoCode, base->GetCode());

    window.lose = true;
    window.InvalidateMaps();
    window.RenderImage();
    EXPECT_TRUE(window.WasLastRenderAborted());
    ASSERT_TRUE(window.HasProduct());
    EXPECT_EQ(window.GetProduct().GetCode(), base->GetCode());
    EXPECT_EQ(told, (std::vector<std::string>{glo::LoadString(9069)}));
    window.RenderImage();
    EXPECT_FALSE(window.WasLastRenderAborted());
    EXPECT_EQ(told.size(), 1u);
}

// Pictures for the documentation: the window following the simulated vessel through the demo town
// (north up) and through the Liechtenstein product (track up) with the track log and waypoints.
// Written only when VELMOR_SCREENSHOT_DIR names a folder; under an X server (xvfb-run with
// QT_QPA_PLATFORM=xcb) they are grabbed from the screen, else rendered off screen.
TEST(MapWindowScreenshots, FollowingTheSimulatedVessel)
{
    const char* folder = std::getenv("VELMOR_SCREENSHOT_DIR");
    if (!folder || !*folder) GTEST_SKIP() << "VELMOR_SCREENSHOT_DIR is not set";
    std::filesystem::create_directories(folder);
    const auto shoot = [&](MwtScene_t& scene, const std::vector<geo::Position_t>& drive, double seconds,
                           const std::string& name, int ticks) {
        app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
        app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
        app::NavPreferences_t::Instance().SetRecordTrack(true);
        scene.window->MoveWindow({0, 0, 800, 500});
        scene.window->UpdateScreenSize();
        scene.Drive(drive, seconds);
        udb::Database_t& db = app::Document_t::GetDatabase();
        const char* names[] = {"Harbour", "Old Mill", "Lookout"};
        for (int i = 0; i < 3; ++i) {
            const double f = (i + 1) / 4.0;
            udb::Waypoint_t w;
            w.position = MwtDegrees(drive.front().GetLatitudeDegrees() * (1 - f) + drive.back().GetLatitudeDegrees() * f + 0.0006,
                                    drive.front().GetLongitudeDegrees() * (1 - f) + drive.back().GetLongitudeDegrees() * f);
            db.InsertWaypoint(udb::WaypointId_t(udb::Name_t(names[i])), w);
        }
        db.EndTransaction();
        scene.Tick(ticks);
        scene.window->Redraw();
        QImage image;
        if (QGuiApplication::platformName() == "xcb") {
            // Under an X server (xvfb-run): the window on the screen, as the screen shows it.
            scene.window->Show(true);
            for (int i = 0; i < 20; ++i) pal::gui::Application_t::ProcessEvents(20);
            scene.window->UpdateNow();
            for (int i = 0; i < 10; ++i) pal::gui::Application_t::ProcessEvents(20);
            image = QGuiApplication::primaryScreen()->grabWindow(scene.window->GetWidget()->winId()).toImage();
        } else {
            image = scene.window->RenderImage();
        }
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(QString::fromStdString(std::string(folder) + "/" + name)));
        app::NavPreferences_t::Instance().SetRecordTrack(false);
    };
    {
        MwtScene_t scene(2, 0);
        shoot(scene, MwtTownDrive(), 60, "tarvik-demo-town-following.png", 40);
    }
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder";
    static support::TempDir_t made;
    const std::string product = made.Path() + "/liechtenstein";
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --name Liechtenstein '" + pbf + "' '" + product +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    MwtScene_t scene(6, 1, product);
    // Through Vaduz, from the south towards the castle road.
    shoot(scene, {MwtDegrees(47.1300, 9.5160), MwtDegrees(47.1420, 9.5230), MwtDegrees(47.1500, 9.5250)}, 150,
          "tarvik-liechtenstein-track-up.png", 110);
}
