// APP_FrameTest.cpp - the main frame on the offscreen platform over the demo product, and the
// program itself started as the user starts it.

#include "APP_ProgramTestSupport.h"
#include "APP_ShellTestSupport.h"

#include "APP_Application.h"
#include "APP_Dialogs.h"
#include "APP_Preferences.h"
#include "udb/gui/UDB_DrawRoute.h"
#include "APP_FormView.h"
#include "APP_MainFrame.h"
#include "APP_MapView.h"
#include "APP_Power.h"
#include "APP_ShellDialogs.h"
#include "APP_ToolBarComboBox.h"
#include "DemoTown.h"
#include "ProductInstall.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_Simulator.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "pal/PAL_Registry.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/dlg/DSK_MediaPrompter.h"
#include "mpl/MPL_ImageLocation.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/guide/APP_StatusView.h"
#include "app/shell/APP_UserTimeStr.h"
#include "app/views/APP_MapPrompts.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_Selection.h"
#include "app/views/APP_VesselUpdater.h"
#include "pal/gui/PAL_Application.h"
#include "support/SUP_MediumOut.h"
#include "support/TestSupport.h"
#include "geo/GEO_DatumNames.h"
#include "geo/GEO_GridCatalogue.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"
#include "mat/MAT_UnitConverterTable.h"
#include "iol/IOL_Exception.h"
#include "map/MAP_LocalSyncChannel.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_TimeSettings.h"
#include "win/WIN_Exception.h"
#include "map/MAP_Registry.h"
#include "map/MAP_ZoomScale.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/MAP_SlaveModeManager.h"
#include "tdb/TDB_ProductDir.h"
#include "ioa/IOA_Identity.h"
#include "xfr/XFR_CommSettings.h"

#include <functional>
#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <ctime>
#include <cstring>
#include <limits>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One demo product, one registry, data and runtime folder for the whole program.
struct FrameTestWorld_t {
    support::TempDir_t root;
    std::string demo, data, runtime;
    FrameTestWorld_t()
    {
        demo = root / "demo";
        data = root / "data";
        runtime = root / "runtime";
        demo::MakeDemoProduct(demo);
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("VELMOR_REGISTRY_DIR", (demo + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("TARVIK_QUIET_MESSAGES", "1", 1);
    }
    static FrameTestWorld_t& Get()
    {
        static FrameTestWorld_t world;
        return world;
    }
};

// The world is made before the first test, whichever runs first: the process's hives are those
// of the first read of the registry, and a test that reads it before the world points it at the
// demo's would leave every later test without the demo product.
class FrameTestEnvironment_t : public testing::Environment {
public:
    void SetUp() override { FrameTestWorld_t::Get(); }
};
[[maybe_unused]] testing::Environment* const g_frameWorld = testing::AddGlobalTestEnvironment(new FrameTestEnvironment_t);

bool FrameTestWaitFor(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pal::gui::Application_t::ProcessEvents(20);
    }
    return true;
}

class AppFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        FrameTestWorld_t::Get();
        folder = dir.Path() + "/";
        document = std::make_unique<app::Document_t>(folder, "WPT", 10);
        colours = std::make_unique<app::ColorSchemeMonitor_t>([] { return app::Scheme_t::Day; }, glo::Optional_t<geo::Position_t>());
        frame = std::make_unique<app::MainFrame_t>(*document, app::Registry_t::Instance(), *colours);
        // The map window shows the vessel through the updater, as the application registers it.
        vessels = std::make_unique<app::VesselUpdater_t>();
        vessels->AddListener(frame->GetMapWindow());
        frame->GetMapWindow()->SetVesselUpdater(vessels.get());
    }
    void TearDown() override
    {
        frame.reset();
        vessels.reset();
        colours.reset();
        document.reset();
    }
    std::uint32_t DemoCode() const
    {
        for (const auto& [code, product] : tdb::ProductDir_t::Instance())
            if (code != tdb::ProductDir_t::kBuiltInCode) return code;
        return 0;
    }
    support::TempDir_t dir;
    std::string folder;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::ColorSchemeMonitor_t> colours;
    std::unique_ptr<app::MainFrame_t> frame;
    std::unique_ptr<app::VesselUpdater_t> vessels;
};

TEST_F(AppFrame, PanesBarsStatusPanesAndMenusAppear)
{
    frame->show();
    EXPECT_TRUE(frame->findChild<app::MapView_t*>("MapView"));
    auto* form = frame->findChild<app::FormView_t*>("FormView");
    ASSERT_TRUE(form);
    EXPECT_EQ(8, form->GetSheet().GetPageCount());
    EXPECT_TRUE(frame->findChild<QWidget*>("StatusRow"));
    for (std::uint32_t id : {769u, 757u, 758u, 770u, 797u, 801u}) {
        SCOPED_TRACE(id);
        QToolBar* bar = frame->findChild<QToolBar*>(QString("Bar%1").arg(id));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
    }
    for (std::uint32_t id : {9195u, 9194u, 9193u, 9192u, 9320u}) EXPECT_TRUE(frame->findChild<QLabel*>(QString("Pane%1").arg(id))) << id;
    QStringList menus;
    for (QAction* a : frame->menuBar()->actions()) menus << a->text();
    EXPECT_EQ((QStringList{"&File", "&Edit", "&View", "&Route", "&Tools", "&Help"}), menus);
    // Commands of later parts are shown but disabled; ours follow their state.
    frame->UpdateCommands();
    for (std::uint32_t later : {33893u, 33892u, 9190u, 57637u, 33920u}) {
        ASSERT_TRUE(frame->Action(later)) << later;
        EXPECT_FALSE(frame->Action(later)->isEnabled()) << later;
        EXPECT_FALSE(frame->Command(later));
    }
    EXPECT_TRUE(frame->Action(33856)->isEnabled());
    // A map window command without an update handler is enabled, as it runs: the new waypoint.
    EXPECT_TRUE(frame->Action(33851)->isEnabled());
    EXPECT_FALSE(frame->Action(57643)->isEnabled());  // nothing to undo
    // Menu help: the command's prompt in pane 0.
    emit frame->Action(9183)->hovered();
    EXPECT_EQ("Show a smaller area in more detail", frame->Pane(0)->text().toStdString());
    // Toggling a bar and the status row.
    EXPECT_TRUE(frame->Command(33865));
    EXPECT_FALSE(frame->Bar(801)->isVisible());
    EXPECT_TRUE(frame->Command(9207));
    EXPECT_TRUE(frame->Bar(801)->isVisible());
    const bool row = frame->StatusRow()->isVisible();
    EXPECT_TRUE(frame->Command(33919));
    EXPECT_NE(row, frame->StatusRow()->isVisible());
    frame->Command(33919);
}

// Each button of the six bars shows a picture of its own from the bar's bitmap, its corners
// transparent.
TEST_F(AppFrame, EveryToolBarButtonShowsItsOwnPicture)
{
    frame->show();
    std::vector<QImage> seen;
    for (std::uint32_t id : {769u, 757u, 758u, 770u, 797u, 801u}) {
        SCOPED_TRACE(id);
        QToolBar* bar = frame->findChild<QToolBar*>(QString("Bar%1").arg(id));
        ASSERT_TRUE(bar);
        EXPECT_EQ(Qt::ToolButtonIconOnly, bar->toolButtonStyle());
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || bar->widgetForAction(action) == nullptr ||
                qobject_cast<QComboBox*>(bar->widgetForAction(action)))
                continue;
            SCOPED_TRACE(action->text().toStdString());
            ASSERT_FALSE(action->icon().isNull());
            const QImage picture = action->icon().pixmap(19, 19).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(QSize(19, 19), picture.size());
            EXPECT_EQ(0, qAlpha(picture.pixel(0, 0)));
            int opaque = 0;
            for (int y = 0; y < 19; ++y)
                for (int x = 0; x < 19; ++x) opaque += qAlpha(picture.pixel(x, y)) == 255;
            EXPECT_GT(opaque, 20);
            for (const QImage& other : seen) EXPECT_NE(other, picture);
            seen.push_back(picture);
        }
    }
    EXPECT_EQ(26u, seen.size());
}

TEST_F(AppFrame, TheDemoProductIsDrawnAndTheViewListsFollowIt)
{
    const std::uint32_t code = DemoCode();
    ASSERT_NE(0u, code);
    bool drawn = false;
    frame->firstMapDrawn = [&] { drawn = true; };
    frame->FillProducts(code);
    frame->SelectProduct(code);
    frame->SelectScaleEntry(8);
    EXPECT_GT(frame->GetMapView()->ObjectCount(), 10u);
    frame->show();
    frame->grab();
    EXPECT_TRUE(FrameTestWaitFor([&] { return drawn; }, 5000));
    // The zoom commands move through the table and stop at its ends.
    EXPECT_TRUE(frame->Command(9183));
    EXPECT_EQ(7, frame->GetMapView()->GetZoomLevel());
    frame->SelectScaleEntry(0);
    frame->UpdateCommands();
    EXPECT_FALSE(frame->Command(9183));
    EXPECT_EQ(0, frame->GetMapView()->GetZoomLevel());
    // The simulator drives the active route once guidance starts: a straight leg of 2 km east
    // from the map's centre.
    udb::Database_t& active = app::Document_t::GetActiveRouteDatabase();
    geo::Position_t from, to;
    from.SetLatitudeDegrees(frame->GetMapView()->CentreLatitude());
    from.SetLongitudeDegrees(frame->GetMapView()->CentreLongitude());
    to.SetLatitudeDegrees(frame->GetMapView()->CentreLatitude());
    to.SetLongitudeDegrees(frame->GetMapView()->CentreLongitude() + 0.03);
    udb::Waypoint_t a, b;
    a.position = from;
    b.position = to;
    active.InsertWaypoint(udb::WaypointId_t("SIMA"), a);
    active.InsertWaypoint(udb::WaypointId_t("SIMB"), b);
    udb::Route_t route;
    route.points = {udb::RouteWaypoint_t(udb::WaypointId_t("SIMA"), udb::Path_t(udb::WaypointId_t("SIMA"), udb::WaypointId_t("SIMB"), active)),
                    udb::RouteWaypoint_t(udb::WaypointId_t("SIMB"), udb::Path_t())};
    udb::RouteId_t key("SIM");
    active.InsertRoute(key, route);
    active.EndTransaction();
    frame->StartSimulator();
    frame->GetSimulator()->OnNavState(5);
    ASSERT_TRUE(frame->GetSimulator()->IsFollowing());
    ASSERT_TRUE(FrameTestWaitFor([] { return app::PvtServer_t::Instance().GetLastFix().IsSet(); }, 5000));
    const geo::Position_t first = app::PvtServer_t::Instance().GetLastFix().Get().GetPosition();
    ASSERT_TRUE(FrameTestWaitFor([&] { return !(app::PvtServer_t::Instance().GetLastFix().Get().GetPosition() == first); }, 8000));
    EXPECT_TRUE(frame->GetMapView()->HasVessel());
    frame->StopSimulator();
}

// The product, zoom and detail menus take their ids downward from 57343, one range below the
// other; the detail menu lists the seven levels of the map display, least detail first, and
// checks the one in force.
// The product's base map on a medium that is out: the program's box asks for it with the
// product's text; OK once it is back shows the product, Cancel leaves the product unchanged
// and the medium unavailable to the caller (the start then takes the built-in base map).
TEST_F(AppFrame, AProductWhoseMediumIsOutIsAskedForWithItsName)
{
    const std::uint32_t code = DemoCode();
    ASSERT_NE(0u, code);
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code);
    const std::string image = product.GetBaseMapImage();
    for (const bool putBack : {false, true}) {
        SCOPED_TRACE(putBack ? "OK once it is back" : "Cancel");
        // A prompter of its own: one that was answered Cancel does not ask again at once.
        dsk::MediaPrompter_t prompter;
        const mpl::MediaPrompterScope_t installed(prompter);
        support::MediumOut_t out(image, std::filesystem::path(image).parent_path().string());
        std::vector<std::string> asked;
        const pal::gui::MessageBoxHandler_t previous =
            pal::gui::SetMessageBoxHandler([&](const pal::gui::MessageBoxRequest_t& r) -> std::int32_t {
                asked.push_back(r.caption + ": " + r.text);
                if (!putBack) return pal::gui::kIdCancel;
                out.PutBack();
                return pal::gui::kIdOk;
            });
        if (putBack) {
            EXPECT_NO_THROW(frame->SelectProduct(code));
            EXPECT_EQ(frame->GetMapView()->GetProductCode(), code);
        } else {
            EXPECT_THROW(frame->SelectProduct(code), dsk::MediaUnavailable_t);
            EXPECT_NE(frame->GetMapView()->GetProductCode(), code);
        }
        pal::gui::SetMessageBoxHandler(previous);
        EXPECT_EQ(asked, std::vector<std::string>{"Insert Medium: Map product: " + product.GetName() + " "});
    }
}

TEST_F(AppFrame, TheRunTimeMenusTakeTheirIdsDownwardAndTheDetailMenuListsTheLevels)
{
    const std::uint32_t code = DemoCode();
    ASSERT_NE(0u, code);
    frame->FillProducts(code);
    frame->SelectProduct(code);
    // One product (the built-in one has no maps of its own): 57343, the range one further down.
    const app::MainFrame_t::IdRange_t products = frame->GetProductIds();
    EXPECT_EQ(57342u, products.first);
    EXPECT_EQ(57343u, products.last);
    ASSERT_TRUE(frame->Action(57343));
    EXPECT_TRUE(frame->Action(57343)->isChecked());
    const std::uint32_t levels = static_cast<std::uint32_t>(frame->GetMapView()->ZoomLevelCount());
    const app::MainFrame_t::IdRange_t zoom = frame->GetZoomIds();
    EXPECT_EQ(57341u, zoom.last);
    EXPECT_EQ(57341u - levels + 1, zoom.first);
    const app::MainFrame_t::IdRange_t detail = frame->GetDetailIds();
    EXPECT_EQ(zoom.first - 1, detail.last);
    EXPECT_EQ(zoom.first - 7, detail.first);

    // The names are strings 6168 to 6172, 6186 and 6187 of the language file, in this order.
    const std::uint32_t names[] = {6168, 6169, 6170, 6171, 6172, 6186, 6187};
    ASSERT_TRUE(frame->GetDetailMenu());
    const QList<QAction*> items = frame->GetDetailMenu()->actions();
    ASSERT_EQ(7, items.size());
    app::Registry_t::Instance().detail.Set(0);
    frame->UpdateCommands();
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(app::Text(names[k]), items[k]->text().toStdString());
        EXPECT_NE('#', items[k]->text().toStdString().front());  // a string the language file holds
        EXPECT_EQ(detail.first + static_cast<std::uint32_t>(k), items[k]->data().toUInt());
        EXPECT_EQ(k == 3, items[k]->isChecked());  // "Detail" 0 is the middle item
    }
    // The view bar's detail list shows the same names with their values.
    auto* box = frame->findChild<QComboBox*>("DetailList");
    ASSERT_TRUE(box);
    ASSERT_EQ(7, box->count());
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(items[k]->text(), box->itemText(k));
        EXPECT_EQ(k - 3, box->itemData(k).toInt());
    }

    // Choosing the item of value 2 sets "Detail" and checks it; the list follows.
    EXPECT_TRUE(frame->Command(detail.first + 5));
    EXPECT_EQ(2, app::Registry_t::Instance().detail.Get());
    EXPECT_TRUE(items[5]->isChecked());
    EXPECT_FALSE(items[3]->isChecked());
    EXPECT_EQ(2, box->currentData().toInt());
    EXPECT_TRUE(frame->Command(detail.first));
    EXPECT_EQ(-3, app::Registry_t::Instance().detail.Get());

    // Menu help: each range its own line, other items the first line of their string.
    EXPECT_EQ(app::Text(9056), frame->MenuHelp(57343).toStdString());
    EXPECT_EQ(app::Text(9057), frame->MenuHelp(zoom.first).toStdString());
    EXPECT_EQ(app::Text(9293), frame->MenuHelp(detail.last).toStdString());
    EXPECT_EQ("Show a smaller area in more detail", frame->MenuHelp(9183).toStdString());
    EXPECT_EQ("", frame->MenuHelp(0).toStdString());
    emit items[1]->hovered();
    EXPECT_EQ(app::Text(9293), frame->Pane(0)->text().toStdString());
    // The zoom menu lists the coarsest level first and checks the level shown.
    frame->SelectScaleEntry(8);
    EXPECT_TRUE(frame->Action(zoom.first + levels - 1 - 8)->isChecked());
    EXPECT_TRUE(frame->Command(zoom.first + levels - 1 - 5));
    EXPECT_EQ(5, frame->GetMapView()->GetZoomLevel());
    app::Registry_t::Instance().detail.Set(0);
}

// Select All reaches the shown list only while the form view is the active view.
TEST_F(AppFrame, ACommandIsOfferedToTheShownPageWhileTheFormViewIsActive)
{
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("A"), apptest::WaypointAtDegrees(47.1, 9.5));
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("B"), apptest::WaypointAtDegrees(47.2, 9.6));
    document->GetDatabase().EndTransaction();
    frame->show();
    pal::gui::Application_t::ProcessEvents(20);
    app::Selection_t::Instance().Clear();
    app::FormView_t* form = frame->GetFormView();
    form->OnSelectPage(33877);
    form->OnActivateView(false);
    frame->UpdateCommands();
    ASSERT_TRUE(frame->Action(app::kSelectAllCommand));
    EXPECT_FALSE(frame->Action(app::kSelectAllCommand)->isEnabled());
    EXPECT_FALSE(frame->Command(app::kSelectAllCommand));
    EXPECT_EQ(0u, app::Selection_t::Instance().WaypointCount());
    form->OnActivateView(true);
    frame->UpdateCommands();
    EXPECT_TRUE(frame->Action(app::kSelectAllCommand)->isEnabled());
    EXPECT_TRUE(frame->Command(app::kSelectAllCommand));
    EXPECT_EQ(2u, app::Selection_t::Instance().WaypointCount());
    // Erased through the document, a selected waypoint leaves the selection.
    document->GetDatabase().EraseWaypoint(udb::WaypointId_t("A"));
    document->GetDatabase().EndTransaction();
    EXPECT_EQ(1u, app::Selection_t::Instance().WaypointCount());
    EXPECT_FALSE(app::Selection_t::Instance().ContainsWaypoint(udb::WaypointId_t("A")));
    app::Selection_t::Instance().Clear();
}

// Products B, a and A in this directory order: the menu lists A, B, a (capitals sort first by
// their bytes) with the ids 57341, 57343 and 57342; "&" shows as itself; a name that begins
// another comes first; equal names keep the directory's order.
TEST(AppRunTimeMenus, ProductItemsAreSortedByTheirBytesAndTakeIdsInDirectoryOrder)
{
    using Item_t = app::MainFrame_t::ProductMenuItem_t;
    const auto items = app::MainFrame_t::ProductMenuItems({{1, "B"}, {2, "a"}, {3, "A"}, {4, "R&D"}, {5, "AB"}, {6, "B"}});
    std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> got;
    for (const Item_t& i : items) got.emplace_back(i.text, i.id, i.code);
    const std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> expected = {
        {"A", 57341, 3}, {"AB", 57339, 5}, {"B", 57343, 1}, {"B", 57338, 6}, {"R&&D", 57340, 4}, {"a", 57342, 2}};
    EXPECT_EQ(expected, got);
}

// A pane grows at once to its text's width and 10 pixels, and shrinks only by more than 8.
TEST(AppStatusBar, APaneGrowsAtOnceAndShrinksOnlyByMoreThanEightPixels)
{
    struct Case_t {
        const char* label;
        int current, text, width;
    };
    const Case_t cases[] = {
        {"fits exactly", 100, 90, 100},     {"1 pixel wider", 100, 91, 101},   {"1 below", 100, 89, 100},
        {"8 below", 100, 82, 100},          {"9 below", 100, 81, 91},          {"much narrower", 200, 20, 30},
        {"a message is cut", 100, 2000, 600},
    };
    for (const Case_t& c : cases) EXPECT_EQ(c.width, app::MainFrame_t::PaneWidth(c.current, c.text)) << c.label;
}

ioa::PvtData_t FrameTestFix(double latitude, double longitude, std::uint32_t type)
{
    ioa::PvtData_t fix;
    fix.fixType = type;
    fix.latitude = latitude * M_PI / 180.0;
    fix.longitude = longitude * M_PI / 180.0;
    fix.timeOfWeek = 1000;
    fix.weekStartDays = 13000;
    return fix;
}

// Pane 0 counts the selection, or for one waypoint gives its distance and bearing from the vessel
// or the last position; with nothing selected its own text.
TEST_F(AppFrame, TheSelectionPaneCountsTheSelectionOrDescribesOneWaypoint)
{
    udb::Database_t& db = document->GetDatabase();
    db.InsertWaypoint(udb::WaypointId_t("A"), apptest::WaypointAtDegrees(47.01, 9.5));
    db.InsertWaypoint(udb::WaypointId_t("B"), apptest::WaypointAtDegrees(47.02, 9.5));
    apptest::InsertStraightRoute(db, "AB", "A", "B");
    db.EndTransaction();
    app::Selection_t& selection = app::Selection_t::Instance();
    const auto pane = [&] {
        frame->UpdateSelectionPane();
        return frame->Pane(0)->text().toStdString();
    };
    selection.Clear();
    EXPECT_EQ(app::Text(9195), pane());
    // One waypoint, but no fix and no stored position: counted.
    app::NavPreferences_t::Instance().ForgetLastPosition();
    app::PvtServer_t::Instance().ProcessFix(FrameTestFix(47.0, 9.5, 1));
    selection.AddWaypoint(udb::WaypointId_t("A"));
    EXPECT_EQ(app::Text(9051, {app::Text(9047, {"1"})}), pane());
    selection.AddRoute(udb::RouteId_t("AB"));
    EXPECT_EQ(app::Text(9051, {app::Text(9047, {"1"}) + app::Text(9050) + app::Text(9048, {"1"})}), pane());
    selection.Clear();
    selection.AddMap(udb::Map_t());
    EXPECT_EQ(app::Text(9051, {""}), pane());  // maps have no part of their own

    // From the last stored position, 0.01 degrees south of A: about 1112 m, due north.
    selection.Clear();
    selection.AddWaypoint(udb::WaypointId_t("A"));
    geo::Position_t last;
    last.SetLatitudeDegrees(47.0);
    last.SetLongitudeDegrees(9.5);
    app::NavPreferences_t::Instance().SetLastPosition(last);
    // The distance as the units write distances (one decimal in kilometres), never "1.1132 km".
    const auto described = [&](const geo::Position_t& from, const geo::Position_t& to, const std::string& distance) {
        const geo::Vector_t way(geo::PositionPair_t(from, to));
        // A meridian degree at 47 degrees north is 111.17 km on the ellipsoid, 111.19 on the sphere.
        EXPECT_NEAR(std::fabs(to.GetLatitudeDegrees() - from.GetLatitudeDegrees()) * 111180.0, way.GetDistance(), 15.0);
        return app::Text(463, {"A", distance, geo::FormatHeading(way)});
    };
    const geo::Position_t a = db.GetWaypoints().find(udb::WaypointId_t("A"))->second.position;
    EXPECT_EQ(described(last, a, "1.1 km"), pane());
    // A fix moves the reference: the pane follows the vessel by itself.
    app::PvtServer_t::Instance().ProcessFix(FrameTestFix(46.99, 9.5, 3));
    const geo::Position_t vessel = app::PvtServer_t::Instance().GetLastFix().Get().GetPosition();
    EXPECT_EQ(described(vessel, a, "2.2 km"), frame->Pane(0)->text().toStdString());
    selection.Clear();
}

// A waypoint of the document is drawn onto the map at its place, with its symbol and its name's
// label box (far more than the small square a view without the user-data drawing would show):
// the map view's picture changes around the view's centre, and nowhere far from it.
TEST_F(AppFrame, AWaypointOfTheDocumentIsDrawnAtItsPlaceOnTheMap)
{
    const std::uint32_t code = DemoCode();
    ASSERT_NE(0u, code);
    bool drawn = false;
    frame->firstMapDrawn = [&] { drawn = true; };
    frame->FillProducts(code);
    frame->SelectProduct(code);
    frame->SelectScaleEntry(8);
    frame->show();
    frame->grab();
    ASSERT_TRUE(FrameTestWaitFor([&] { return drawn; }, 5000));
    app::MapView_t& view = *frame->GetMapView();
    const QImage before = view.grab().toImage();
    auto& db = app::Document_t::GetDatabase();
    db.InsertWaypoint(udb::WaypointId_t("CENTRE"), apptest::WaypointAtDegrees(view.CentreLatitude(), view.CentreLongitude()));
    db.EndTransaction();
    app::Document_t::Get().updateViews(0);
    QImage after;
    auto changedNear = [&](int cx, int cy, int half) {
        int n = 0;
        for (int y = std::max(0, cy - half); y < std::min(after.height(), cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(after.width(), cx + half); ++x) n += before.pixel(x, y) != after.pixel(x, y);
        return n;
    };
    const int cx = before.width() / 2, cy = before.height() / 2;
    ASSERT_TRUE(FrameTestWaitFor([&] {
        after = view.grab().toImage();
        return changedNear(cx, cy, 40) > 200;
    }, 5000));
    EXPECT_EQ(0, changedNear(12, 12, 12)) << "a corner of the view, far from the waypoint";
    db.EraseWaypoint(udb::WaypointId_t("CENTRE"));
    db.EndTransaction();
}

TEST_F(AppFrame, TheAutosaveWritesAndAFailingCommandIsReportedWithoutEndingTheProgram)
{
    apptest::FillDatabase(document->GetDatabase(), 7);
    bool saved = false, result = false;
    frame->autosaved = [&](bool ok) {
        saved = true;
        result = ok;
    };
    frame->SetAutosavePeriod(50);
    ASSERT_TRUE(FrameTestWaitFor([&] { return saved; }, 10000));
    EXPECT_TRUE(result);
    EXPECT_EQ(7u, udb::LoadDatabaseFile(folder + "DOZ.udb", "WPT", 10)->GetWaypoints().size());
    frame->SetAutosavePeriod(300000);
    // An exception escaping a handler is reported and the frame goes on.
    frame->Guarded("test command", [] { throw std::runtime_error("broken handler"); });
    EXPECT_NE(std::string::npos, frame->LastReportedFailure().find("broken handler"));
    frame->Guarded("another", [] { throw glo::OutOfRange_t(__FILE__, __LINE__); });
    EXPECT_NE(std::string::npos, frame->LastReportedFailure().find("another"));
    EXPECT_TRUE(frame->Command(9184));
}

TEST_F(AppFrame, SuspendAndLowBatterySaveTheUserData)
{
    apptest::FillDatabase(document->GetDatabase(), 2);
    frame->OnSuspend();
    EXPECT_EQ(2u, udb::LoadDatabaseFile(folder + "DOZ.udb", "WPT", 10)->GetWaypoints().size());
    frame->OnResume();
    ::unlink((folder + "DOZ.udb").c_str());
    app::PowerStatus_t low;
    low.known = true;
    low.onBattery = true;
    low.percent = 2;
    frame->OnPowerStatus(low);
    EXPECT_EQ(0, ::access((folder + "DOZ.udb").c_str(), F_OK));
    // Once per low spell, not on every report.
    ::unlink((folder + "DOZ.udb").c_str());
    frame->OnPowerStatus(low);
    EXPECT_NE(0, ::access((folder + "DOZ.udb").c_str(), F_OK));
}

TEST_F(AppFrame, DroppedFilesAreImportedByTheirFullPaths)
{
    // Deeper than the 260 characters some systems cut paths at.
    std::string deep = dir.Path();
    for (int i = 0; i < 8; ++i) {
        deep += "/a-rather-long-folder-name-to-make-the-path-long-" + std::to_string(i);
        ::mkdir(deep.c_str(), 0700);
    }
    const std::string path = deep + "/points.gpx";
    ASSERT_GT(path.size(), 300u);
    support::WriteFile(path, R"(<?xml version="1.0"?><gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1"><wpt lat="47.1" lon="9.5"><name>Deep</name></wpt></gpx>)");
    frame->ImportFiles({path, dir / "missing.gpx"});
    EXPECT_EQ(1u, document->GetDatabase().GetWaypoints().count(udb::WaypointId_t("Deep")));
    EXPECT_TRUE(document->IsModified());
}

// An import tells what it brought and shows it; the same file again adds no copies and says so.
TEST_F(AppFrame, AnImportIsToldAndShownAndTheSameFileAgainAddsNoCopies)
{
    const std::string path = dir / "walk.gpx";
    support::WriteFile(path, R"(<?xml version="1.0"?>
<gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="47.10" lon="9.50"><name>Hut</name></wpt>
 <trk><name>Walk</name><trkseg>
  <trkpt lat="47.10" lon="9.50"><time>2024-05-01T10:00:00Z</time></trkpt>
  <trkpt lat="47.12" lon="9.53"><time>2024-05-01T10:10:00Z</time></trkpt>
  <trkpt lat="47.14" lon="9.55"><time>2024-05-01T10:20:00Z</time></trkpt>
 </trkseg></trk>
</gpx>)");
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None);
    const udb::Database_t& db = document->GetDatabase();
    const std::size_t tracksBefore = db.GetTracks().size(), waypointsBefore = db.GetWaypoints().size();
    frame->ImportFiles({path});
    ASSERT_EQ(tracksBefore + 1, db.GetTracks().size());
    EXPECT_EQ(waypointsBefore + 1, db.GetWaypoints().size());
    const std::string told = frame->Pane(0)->text().toStdString();
    EXPECT_NE(std::string::npos, told.find("walk.gpx")) << told;
    EXPECT_NE(std::string::npos, told.find(app::Text(62004))) << told;  // one waypoint
    EXPECT_NE(std::string::npos, told.find(app::Text(62008))) << told;  // one track
    // The tracks show, and the map shows what came in.
    EXPECT_EQ(map::Registry_t::DisplayUserData_t::All, app::MapSettings().displayTracks.Get());
    const geo::Position_t centre = frame->GetMapWindow()->GetProjector().GetCenter();
    EXPECT_NEAR(47.12, centre.GetLatitudeDegrees(), 0.02);
    EXPECT_NEAR(9.525, centre.GetLongitudeDegrees(), 0.03);

    frame->ImportFiles({path});
    EXPECT_EQ(tracksBefore + 1, db.GetTracks().size());
    EXPECT_EQ(waypointsBefore + 1, db.GetWaypoints().size());
    EXPECT_EQ(app::Text(62002, {"walk.gpx"}), frame->Pane(0)->text().toStdString());

    // A file with one new track beside the old ones adds that one, and tells both.
    std::string more = support::ReadFile(path);
    more.replace(more.find("</gpx>"), 6, R"(<trk><name>Walk</name><trkseg>
  <trkpt lat="47.20" lon="9.60"><time>2024-05-02T10:00:00Z</time></trkpt>
  <trkpt lat="47.21" lon="9.61"><time>2024-05-02T10:10:00Z</time></trkpt>
 </trkseg></trk></gpx>)");
    support::WriteFile(dir / "more.gpx", more);
    frame->ImportFiles({dir / "more.gpx"});
    EXPECT_EQ(tracksBefore + 2, db.GetTracks().size());
    const std::string both = frame->Pane(0)->text().toStdString();
    EXPECT_EQ(app::Text(62001, {"more.gpx", app::Text(62008)}), both);
}

// The user moved a waypoint the file also holds: importing the file again asks about it, as a
// paste does, and keeps or replaces it by the answer.
TEST_F(AppFrame, ImportingAWaypointTheUserChangedAsksWhetherToReplaceIt)
{
    const std::string path = dir / "hut.gpx";
    support::WriteFile(path, R"(<?xml version="1.0"?><gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1"><wpt lat="47.1" lon="9.5"><name>Hut</name></wpt></gpx>)");
    frame->ImportFiles({path});
    udb::Database_t& db = document->GetDatabase();
    const udb::WaypointId_t hut("Hut");
    ASSERT_EQ(1u, db.GetWaypoints().count(hut));
    std::vector<std::string> asked;
    int answer = 7;
    const auto saved = app::MapPrompts_t::Instance().query;
    app::MapPrompts_t::Instance().query = [&asked, &answer](const std::string& text, const std::string&) {
        asked.push_back(text);
        return answer;
    };
    for (const int given : {7, 6}) {
        SCOPED_TRACE(given);
        udb::Waypoint_t moved = db.GetWaypoints().at(hut);
        moved.position.SetLatitudeDegrees(47.3);
        db.UpdateWaypoint(hut, moved);
        db.EndTransaction();
        asked.clear();
        answer = given;
        frame->ImportFiles({path});
        ASSERT_EQ(1u, asked.size());
        EXPECT_NE(std::string::npos, asked[0].find("Hut")) << asked[0];
        EXPECT_EQ(1u, db.GetWaypoints().size());  // no renamed copy beside it
        EXPECT_NEAR(given == 6 ? 47.1 : 47.3, db.GetWaypoints().at(hut).position.GetLatitudeDegrees(), 1e-6);
        // The file did not come in as new, and the message says so in words.
        EXPECT_EQ("Imported from hut.gpx: nothing new.", frame->Pane(0)->text().toStdString());
    }
    app::MapPrompts_t::Instance().query = saved;
}

TEST_F(AppFrame, TheLayoutIsKept)
{
    frame->show();
    frame->setGeometry(40, 50, 900, 640);
    frame->Bar(758)->setVisible(false);
    frame->StoreLayout();
    app::Registry_t& settings = app::Registry_t::Instance();
    ASSERT_TRUE(settings.frameRect.IsSet());
    EXPECT_EQ(900, settings.frameRect.Get().Width());
    EXPECT_EQ(640, settings.frameRect.Get().Height());
    frame.reset();
    frame = std::make_unique<app::MainFrame_t>(*document, settings, *colours);
    frame->RestoreFrameRect(false);
    frame->RestoreBarLayout();
    frame->show();
    EXPECT_EQ(QSize(900, 640), frame->geometry().size());
    EXPECT_FALSE(frame->Bar(758)->isVisible());
    EXPECT_TRUE(frame->Bar(757)->isVisible());
    frame->Bar(758)->setVisible(true);
    frame->StoreLayout();
}

// Another map program of the same user moves our view; records that are no view are dropped.
TEST_F(AppFrame, ViewsFromTheUsersOtherMapProgramsMoveTheMap)
{
    map::GetSlaveModeManager().SetEnabled(true);
    auto record = [](double lat, double lon, double scale) {
        map::SyncRecord_t r{};
        const double values[3] = {lat, lon, scale};
        std::memcpy(r.data() + 4, values, sizeof values);
        return r;
    };
    // The other program: a child process with a channel of its own.
    auto sendFromPeer = [](const map::SyncRecord_t& r) {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                map::LocalSyncChannel_t peer(map::LocalSyncChannel_t::DefaultFolder());
                peer.SendToPeers(r);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    frame->GetMapView()->SetCentre(10, 10);
    // Not finite, beyond the world, no positive scale: the view stays.
    for (const auto& bad : {record(std::numeric_limits<double>::quiet_NaN(), 9.5, 5), record(95, 9.5, 5), record(47, 9.5, -1)}) {
        ASSERT_TRUE(sendFromPeer(bad));
        pal::gui::Application_t::ProcessEvents(200);
        EXPECT_NEAR(10, frame->GetMapView()->CentreLatitude(), 1e-6);
    }
    ASSERT_TRUE(sendFromPeer(record(47.141, 9.521, 2.0)));
    EXPECT_TRUE(FrameTestWaitFor([&] { return std::fabs(frame->GetMapView()->CentreLatitude() - 47.141) < 1e-4; }, 5000));
    EXPECT_NEAR(9.521, frame->GetMapView()->CentreLongitude(), 1e-4);
    // While the frame is minimised the views are read and left.
    frame->showMinimized();
    ASSERT_TRUE(frame->isMinimized());
    ASSERT_TRUE(sendFromPeer(record(46.5, 8.5, 2.0)));
    pal::gui::Application_t::ProcessEvents(300);
    EXPECT_NEAR(47.141, frame->GetMapView()->CentreLatitude(), 1e-4);
    frame->showNormal();
    map::GetSlaveModeManager().SetEnabled(false);
}

// Runs fn on the preferences sheet once it is open (modal), then presses its OK button.
void FrameOnPreferences(const std::function<void(app::PreferencesSheet_t&)>& fn)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fn] {
        auto* sheet = qobject_cast<app::PreferencesSheet_t*>(QApplication::activeModalWidget());
        if (!sheet) return;
        poll->stop();
        poll->deleteLater();
        fn(*sheet);
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    poll->start(10);
}

// A double click on the info bar opens the preferences on the info-bar page; confirming a new
// colour scheme reaches the frame: night stops the scheme's timer, automatic starts it again.
TEST_F(AppFrame, TheInfoBarOpensThePreferencesAndTheFrameFollowsTheScheme)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    settings.colorScheme.Set(app::Scheme_t::Automatic);
    frame->show();
    auto* timer = frame->findChild<QTimer*>("ColorSchemeTimer");
    ASSERT_TRUE(timer);
    timer->start();
    int shown = -1, infoBar = -2;
    FrameOnPreferences([&](app::PreferencesSheet_t& sheet) {
        shown = sheet.Pages()->currentIndex();
        infoBar = sheet.PageIndex(771);
        sheet.findChild<QComboBox*>("ColorScheme")->setCurrentIndex(2);
    });
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->StatusRow(), &click);
    ASSERT_TRUE(FrameTestWaitFor([&] { return shown >= 0 && !QApplication::activeModalWidget(); }, 5000));
    EXPECT_EQ(infoBar, shown);
    EXPECT_EQ(app::Scheme_t::Night, settings.colorScheme.Get());
    EXPECT_FALSE(timer->isActive());
    // Back to automatic from the Preferences command.
    bool done = false;
    FrameOnPreferences([&](app::PreferencesSheet_t& sheet) {
        sheet.findChild<QComboBox*>("ColorScheme")->setCurrentIndex(0);
        done = true;
    });
    frame->Command(9189);
    EXPECT_TRUE(done);
    EXPECT_TRUE(timer->isActive());
    settings.colorScheme.Set(app::Scheme_t::Day);
}

// The scale list and the zoom menu name the levels of the map window's zoom table in the
// distance units; new units from the preferences refill both, and the detail menu, whose range
// lies just below the zoom range, moves with a table of another length.
TEST_F(AppFrame, TheScaleListAndTheZoomMenuFollowTheDistanceUnits)
{
    map::Registry_t& display = *map::GetRegistry();
    const mat::DistUnitsTypes_t units = display.distanceUnitsType.Get();
    display.distanceUnitsType.Set(mat::DistUnitsTypes_t::Metric);
    app::MapView_t& view = *frame->GetMapView();
    view.LoadZoomUnits(mat::DistUnitsTypes_t::Metric);
    frame->SelectScaleEntry(view.GetZoomLevel());
    auto* box = frame->findChild<QComboBox*>("ScaleList");
    ASSERT_TRUE(box);
    const auto labelsEndIn = [&](std::initializer_list<const char*> names) {
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            bool any = false;
            for (const char* name : names) any |= text.endsWith(QString(" ") + name);
            if (!any) return text.toStdString();
        }
        return std::string();
    };
    const auto checkedZoomItem = [&] {
        for (QAction* a : frame->GetZoomMenu()->actions())
            if (a->isChecked()) return a->text();
        return QString();
    };
    const auto rangesTouch = [&] {
        const app::MainFrame_t::IdRange_t zoom = frame->GetZoomIds(), detail = frame->GetDetailIds();
        EXPECT_EQ(57341u, zoom.last);
        EXPECT_EQ(zoom.last + 1 - static_cast<std::uint32_t>(box->count()), zoom.first);
        EXPECT_EQ(zoom.first - 1, detail.last);
        EXPECT_EQ(7, frame->GetDetailMenu()->actions().size());
    };
    // The first view shows 2 m a pixel: 100 pixels are 200 m, an entry of the metric table.
    EXPECT_EQ(static_cast<int>(map::GetUnitsZoomScales(mat::DistUnitsTypes_t::Metric).GetLevelCount()), box->count());
    EXPECT_EQ("200 m", box->currentText().toStdString());
    EXPECT_EQ("", labelsEndIn({"m", "km"}));
    frame->UpdateCommands();
    EXPECT_EQ(box->currentText(), checkedZoomItem());
    rangesTouch();

    FrameOnPreferences([](app::PreferencesSheet_t& sheet) {
        QComboBox* distance = sheet.findChild<QComboBox*>("DistanceUnits");
        distance->setCurrentIndex(distance->findData(static_cast<int>(mat::DistUnitsTypes_t::Statute)));
    });
    frame->Command(9189);
    EXPECT_EQ(static_cast<int>(map::GetUnitsZoomScales(mat::DistUnitsTypes_t::Statute).GetLevelCount()), box->count());
    EXPECT_EQ("", labelsEndIn({"ft", "mi"}));
    // The level nearest the scale shown before: 8 ft a pixel (6.56 ft before).
    EXPECT_EQ("800 ft", box->currentText().toStdString());
    frame->UpdateCommands();
    EXPECT_EQ(box->currentText(), checkedZoomItem());
    rangesTouch();

    // Back to the longer metric table: the zoom range grows over the old detail range.
    FrameOnPreferences([](app::PreferencesSheet_t& sheet) {
        QComboBox* distance = sheet.findChild<QComboBox*>("DistanceUnits");
        distance->setCurrentIndex(distance->findData(static_cast<int>(mat::DistUnitsTypes_t::Metric)));
    });
    frame->Command(9189);
    EXPECT_EQ("", labelsEndIn({"m", "km"}));
    rangesTouch();
    const app::MainFrame_t::IdRange_t detail = frame->GetDetailIds();
    EXPECT_TRUE(frame->Command(detail.first));
    EXPECT_EQ(-3, app::Registry_t::Instance().detail.Get());
    EXPECT_TRUE(frame->Command(detail.first + 3));
    EXPECT_EQ(0, app::Registry_t::Instance().detail.Get());
    // The list's first entry is the coarsest level.
    emit box->activated(0);
    EXPECT_EQ(box->count() - 1, view.GetZoomLevel());
    EXPECT_EQ(0, box->currentIndex());
    // A zoom of the map window itself shows in the list at the next update.
    view.GetMapWindow().GetScale().SetZoomIndex(4);
    frame->UpdateCommands();
    EXPECT_EQ(4, box->currentIndex());
    display.distanceUnitsType.Set(units);
}

// A new map font reaches the waypoint labels too: their font is made anew from it.
TEST_F(AppFrame, ANewMapFontRemakesTheWaypointLabelFont)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    const std::optional<app::FontRecord_t> before = settings.mapFont.IsSet() ? std::optional(settings.mapFont.Get()) : std::nullopt;
    const std::int32_t first = udb::WaypointLabelFont().GetLogFont().height;
    QFont font("DejaVu Sans");
    font.setPixelSize(map::LabelMapFont().height == -40 ? 12 : 40);
    FrameOnPreferences([&](app::PreferencesSheet_t& sheet) { sheet.ChooseMapFont(font); });
    frame->Command(9189);
    EXPECT_NE(first, udb::WaypointLabelFont().GetLogFont().height);
    if (before) settings.mapFont.Set(*before);
    app::ApplyStoredMapFont(settings);
    udb::ReleaseWaypointLabelFont();
}

// The pages write back only on Apply and only what changed; a refused value keeps the sheet open.
TEST_F(AppFrame, PreferencesAreWrittenOnApplyAndRefusedValuesStay)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    settings.colorScheme.Set(app::Scheme_t::Automatic);
    settings.detail.Set(0);
    settings.mappingData1.Set(app::Registry_t::DataType_t(2));
    int applied = 0;
    app::PreferencesSheet_t sheet(settings, [&] { ++applied; });
    QComboBox* scheme = sheet.findChild<QComboBox*>("ColorScheme");
    QComboBox* detail = sheet.findChild<QComboBox*>("Detail");
    ASSERT_TRUE(scheme && detail);
    scheme->setCurrentIndex(2);  // night
    detail->setCurrentIndex(detail->findData(3));  // most detail
    EXPECT_EQ(app::Scheme_t::Automatic, settings.colorScheme.Get());  // nothing before Apply
    ASSERT_TRUE(sheet.Apply());
    EXPECT_EQ(app::Scheme_t::Night, settings.colorScheme.Get());
    EXPECT_EQ(3, settings.detail.Get());
    EXPECT_EQ(1, applied);
    // An offset beyond +13 hours is refused and nothing of the sheet is written.
    QCheckBox* local = sheet.findChild<QCheckBox*>("UseLocalTime");
    ASSERT_TRUE(local);
    local->setChecked(false);
    sheet.findChild<QDoubleSpinBox*>("UtcOffset")->setValue(14);
    scheme->setCurrentIndex(1);
    EXPECT_FALSE(sheet.Apply());
    EXPECT_EQ(app::Scheme_t::Night, settings.colorScheme.Get());
    EXPECT_EQ(sheet.PageIndex(8729), sheet.Pages()->currentIndex());
    EXPECT_EQ(1, applied);
    settings.colorScheme.Set(app::Scheme_t::Day);
    settings.detail.Set(0);
    win::GetTimeSettings().useLocalTime.Set(true);
}

// The status row is the status view: the two kinds of field the settings choose, from the fixes.
TEST_F(AppFrame, TheStatusRowFollowsItsFieldSettings)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    app::StatusView_t* view = frame->GetStatusView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(frame->StatusRow()->isAncestorOf(view));
    ioa::PvtData_t fix;
    fix.fixType = 3;
    fix.latitude = 47.141 * M_PI / 180;
    fix.longitude = 9.521 * M_PI / 180;
    fix.eastVelocity = 10;
    fix.weekStartDays = 13000;
    fix.timeOfWeek = 3600;
    // Data types 1 speed and 0 the time of the fix.
    settings.mappingData1.Set(app::Registry_t::DataType_t(1));
    settings.mappingData2.Set(app::Registry_t::DataType_t(0));
    view->ApplyPaneTypes();
    app::PvtServer_t::Instance().ProcessFix(fix);
    pal::gui::Application_t::ProcessEvents(50);
    const mat::UnitEntry_t& speed =
        mat::UnitConverterTable_t::Instance().GetSpeedConverter(app::MapSettings().distanceUnitsType.Get());
    EXPECT_EQ(view->GetPaneLabel(0), app::Text(407) + " (" + speed.GetLargeAbbreviation() + ")");
    EXPECT_EQ(view->GetPaneValue(0), speed.FormatLargeNumber(10, true));
    EXPECT_EQ(view->GetPaneLabel(1), app::Text(441));
    EXPECT_EQ(view->GetPaneValue(1), app::UserTimeStr_t(fix.GetTime()).FormatTime());
    // Out of range: the field's default (speed).
    settings.mappingData2.Set(app::Registry_t::DataType_t(99));
    view->ApplyPaneTypes();
    EXPECT_EQ(view->GetPaneType(1), 1);
    settings.mappingData1.Set(app::Registry_t::DataType_t(2));
    settings.mappingData2.Set(app::Registry_t::DataType_t(1));
    view->ApplyPaneTypes();

    // At night the row around the view darkens; the view keeps light yellow on black.
    frame->show();
    frame->OnColorSchemeChanged(app::Scheme_t::Night);
    pal::gui::Application_t::ProcessEvents(50);
    const QImage shot = view->grab().toImage();
    const QRect value = view->GetLayout().values[1];
    int yellow = 0, other = 0;
    for (int y = value.top(); y <= value.bottom(); ++y)
        for (int x = value.left(); x <= value.right(); ++x) {
            const QColor c(shot.pixel(x, y));
            if (c.red() > 200 && c.green() > 200 && c.blue() < 200) ++yellow;
            else if (c.red() > 40 || c.green() > 40 || c.blue() > 40) ++other;
        }
    EXPECT_GT(yellow, 20);
    EXPECT_LT(other, yellow);
    frame->OnColorSchemeChanged(app::Scheme_t::Day);
}

TEST(AppDialogs, CautionAndAboutShowTheirTexts)
{
    app::CautionDialog_t caution;
    QLabel* title = caution.findChildren<QLabel*>().value(0);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(24, title->font().pixelSize());
    bool warns = false;
    for (QLabel* l : caution.findChildren<QLabel*>()) warns = warns || l->text().contains("traffic");
    EXPECT_TRUE(warns);
    app::AboutBox_t about;
    QLabel* picture = about.findChildren<QLabel*>().value(0);
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->pixmap().width(), 420);
}

// The Caution stays until the user answers: closed by anything else (hidden, rejected by the
// program) it shows again, unless the program is ending. Each case closes it once by program,
// then (where the program goes on) the user's answer ends it.
TEST(AppDialogs, TheCautionStaysUntilTheUserAnswersIt)
{
    struct Case_t {
        const char* what;
        std::function<void(app::CautionDialog_t&)> close;  // what the program does to it
        bool ending;
        bool answered;
        int shows;
    };
    const Case_t cases[] = {
        {"hidden", [](app::CautionDialog_t& d) { d.hide(); }, false, true, 2},
        {"rejected", [](app::CautionDialog_t& d) { d.reject(); }, false, true, 2},
        {"rejected while ending", [](app::CautionDialog_t& d) { d.reject(); }, true, false, 1},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        app::CautionDialog_t caution;
        int shows = 0;
        struct ShowCounter_t : QObject {
            int* shows;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Show) ++*shows;
                return false;
            }
        } counter;
        counter.shows = &shows;
        caution.installEventFilter(&counter);
        QTimer::singleShot(50, &caution, [&] { c.close(caution); });
        // The user's OK, once it is shown again.
        QTimer::singleShot(300, &caution, [&] {
            if (auto* ok = caution.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)) ok->click();
        });
        caution.Show([&] { return c.ending; });
        EXPECT_EQ(caution.Answered(), c.answered);
        EXPECT_EQ(shows, c.shows);
        EXPECT_FALSE(caution.isVisible());
    }
}

// The first window fits the screen it opens on (it was 890 x 645 on a 1600 x 1000 screen).
TEST(AppMainFrameSize, TheFirstWindowTakesFourFifthsOfTheScreenInItsMiddle)
{
    struct Case_t {
        QRect available, expected;
    };
    const Case_t cases[] = {
        {QRect(0, 0, 1600, 1000), QRect(160, 100, 1280, 800)},
        {QRect(0, 0, 1024, 768), QRect(102, 77, 819, 614)},
        {QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)},         // at least 800 x 600 ...
        {QRect(0, 0, 640, 480), QRect(0, 0, 640, 480)},         // ... where the screen has room
        {QRect(1600, 30, 1920, 1050), QRect(1792, 135, 1536, 840)},  // a second screen, a panel on top
        {QRect(), QRect()},
    };
    for (const Case_t& c : cases) EXPECT_EQ(app::DefaultFrameRect(c.available), c.expected) << c.available.width();
}

// A product of another region than the stored vessel opens on its own area (the map stayed grey
// at the vessel); the middles worked out by hand, one across the date line.
TEST(AppProductArea, AVesselOutsideTheProductShowsTheProductsMiddle)
{
    const auto box = [](double north, double south, double east, double west) {
        const auto s = [](double d) { return static_cast<std::int32_t>(std::lround(d * 2147483648.0 / 180.0)); };
        return geo::Box_t(s(north), s(south), s(east), s(west));
    };
    const auto at = [](double lat, double lon) {
        geo::Position_t p;
        p.SetLatitudeDegrees(lat);
        p.SetLongitudeDegrees(lon);
        return glo::Optional_t<geo::Position_t>(p);
    };
    struct Case_t {
        geo::Box_t area;
        glo::Optional_t<geo::Position_t> vessel;
        bool shown;
        double lat, lon;
    };
    const geo::Box_t liechtenstein = box(47.27, 47.04, 9.64, 9.47);
    const Case_t cases[] = {
        {liechtenstein, at(52.55, 9.35), true, 47.155, 9.555},     // the vessel in Demo Town
        {liechtenstein, at(47.14, 9.52), false, 0, 0},            // in Vaduz: its own view
        {liechtenstein, {}, false, 0, 0},                         // nothing stored
        {geo::Box_t(), at(52.55, 9.35), false, 0, 0},             // a product without an area
        {box(-15, -20, -178, 176), at(0, 0), true, -17.5, 179},   // Fiji, across the date line
    };
    for (const Case_t& c : cases) {
        const std::optional<geo::Position_t> centre = app::ProductAreaAwayFromVessel(c.area, c.vessel);
        ASSERT_EQ(centre.has_value(), c.shown) << c.lat;
        if (!centre) continue;
        EXPECT_NEAR(centre->GetLatitudeDegrees(), c.lat, 1e-6);
        EXPECT_NEAR(centre->GetLongitudeDegrees(), c.lon, 1e-6);
    }
}

TEST(AppCommandLine, SwitchesInAnyCaseAndTheUnitIdAfterItsSwitch)
{
    const struct {
        std::vector<std::string> args;
        bool slave, sim;
        std::optional<std::uint32_t> unit;
    } cases[] = {
        {{"/slave", "-SIM"}, true, true, std::nullopt},
        {{"--Sim"}, false, true, std::nullopt},
        {{"/UsbUnitId", "3"}, false, false, 3u},
        {{"/UsbUnitId", "/Sim", "4"}, false, true, 4u},  // another switch in between: still waiting
        {{"/UsbUnitId", "three"}, false, false, std::nullopt},
        {{"/UsbUnitId", "3x"}, false, false, std::nullopt},
        {{"some-file.udb", "/UsbUnitId"}, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        app::CommandLineInfo_t info;
        info.Parse(c.args);
        EXPECT_EQ(c.slave, info.slave);
        EXPECT_EQ(c.sim, info.sim);
        EXPECT_EQ(c.unit.has_value(), info.usbUnitId.IsSet());
        if (c.unit && info.usbUnitId.IsSet()) EXPECT_EQ(*c.unit, info.usbUnitId.Get());
        EXPECT_TRUE(info.files.empty());
    }

    // The desktop hands a file over by its full path, which begins like a switch.
    support::TempDir_t dir;
    support::WriteFile(dir / "Walk.gpx", "<gpx/>");
    app::CommandLineInfo_t info;
    info.Parse({"/Sim", dir / "Walk.gpx", dir / "missing.gpx"});
    EXPECT_TRUE(info.sim);
    EXPECT_EQ(info.files, std::vector<std::string>{dir / "Walk.gpx"});
}

TEST(AppDialogs, PositionsAreParsedOrRefused)
{
    const struct {
        const char* text;
        std::optional<std::pair<double, double>> expected;
    } cases[] = {
        {"47.1410 9.5215", std::make_pair(47.141, 9.5215)},     {"47.1410, 9.5215", std::make_pair(47.141, 9.5215)},
        {"N47.5 W122.25", std::make_pair(47.5, -122.25)},       {"33.9S 151.2E", std::make_pair(-33.9, 151.2)},
        {"91 0", std::nullopt},                                 {"0 181", std::nullopt},
        {"N47 S9", std::nullopt},                               {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = app::ParsePosition(c.text);
        ASSERT_EQ(c.expected.has_value(), p.has_value());
        if (p) {
            EXPECT_DOUBLE_EQ(c.expected->first, p->first);
            EXPECT_DOUBLE_EQ(c.expected->second, p->second);
        }
    }
}

TEST(AppPower, TheLowBatteryRuleAndTheSysfsFallback)
{
    auto status = [](bool battery, double percent, std::int64_t left, bool critical) {
        app::PowerStatus_t s;
        s.known = true;
        s.onBattery = battery;
        s.percent = percent;
        s.secondsLeft = left;
        s.critical = critical;
        return s;
    };
    EXPECT_TRUE(app::IsBatteryLow(status(true, 3, -1, false)));
    EXPECT_TRUE(app::IsBatteryLow(status(true, 50, 300, false)));
    EXPECT_TRUE(app::IsBatteryLow(status(true, 50, -1, true)));
    EXPECT_FALSE(app::IsBatteryLow(status(true, 4, 301, false)));
    EXPECT_FALSE(app::IsBatteryLow(status(false, 1, 10, true)));
    EXPECT_FALSE(app::IsBatteryLow(app::PowerStatus_t{}));
    support::TempDir_t sys;
    ::mkdir((sys / "AC").c_str(), 0700);
    ::mkdir((sys / "BAT0").c_str(), 0700);
    support::WriteFile(sys / "AC/type", "Mains\n");
    support::WriteFile(sys / "AC/online", "0\n");
    support::WriteFile(sys / "BAT0/type", "Battery\n");
    support::WriteFile(sys / "BAT0/capacity", "2\n");
    support::WriteFile(sys / "BAT0/status", "Discharging\n");
    const app::PowerStatus_t read = app::ReadPowerSupplyFolder(sys.Path());
    EXPECT_TRUE(read.known);
    EXPECT_TRUE(read.onBattery);
    EXPECT_DOUBLE_EQ(2, read.percent);
    EXPECT_TRUE(app::IsBatteryLow(read));
    support::WriteFile(sys / "AC/online", "1\n");
    EXPECT_FALSE(app::ReadPowerSupplyFolder(sys.Path()).onBattery);
    EXPECT_FALSE(app::ReadPowerSupplyFolder(sys / "none").known);
}

// The program as the user starts it.
class AppProgram : public apptest::ProgramTest_t {
protected:
    void SetUp() override
    {
        FrameTestWorld_t::Get();
        apptest::ProgramTest_t::SetUp();
    }
};

TEST_F(AppProgram, StartsOnTheDemoDrawsItsMapAndSavesOnClosing)
{
    auto p = Start({"/Sim"}, "exit");
    ASSERT_TRUE(p->waitForFinished(60000));
    const QString out = p->readAllStandardOutput();
    EXPECT_EQ(0, p->exitCode()) << p->readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("first-map-ms")) << out.toStdString();
    // The first view in metres, about 200 m across 100 pixels, whatever the product's extent.
    EXPECT_TRUE(out.contains("scale 200 m\n")) << out.toStdString();
    EXPECT_NO_THROW(udb::LoadDatabaseFile(dataFolder + "DOZ.udb", "WPT", 10));
    EXPECT_NO_THROW(udb::LoadDatabaseFile(dataFolder + "ActiveRte.udb", "WPT", 10));
}

TEST_F(AppProgram, ADamagedUserFileIsMovedAsideAndTheUserTold)
{
    MakeDataFolder();
    const std::string garbage = "DvRc\x66\x00 this is not user data at all";
    support::WriteFile(dataFolder + "DOZ.udb", garbage);
    auto p = Start({"/Sim"}, "exit");
    ASSERT_TRUE(p->waitForFinished(60000));
    const std::string err = p->readAllStandardError().toStdString();
    const auto aside = apptest::FilesStartingWith(dataFolder, "DOZ.udb.damaged-");
    ASSERT_EQ(1u, aside.size()) << err;
    EXPECT_EQ(garbage, support::ReadFile(dataFolder + aside[0]));
    EXPECT_NE(std::string::npos, err.find(dataFolder + aside[0])) << err;
    EXPECT_NO_THROW(udb::LoadDatabaseFile(dataFolder + "DOZ.udb", "WPT", 10));
}

// The user deleted a product they had installed, and installed the demo's extract again in their
// own settings: Tarvik starts on the demo, and says once which registrations it left out.
TEST_F(AppProgram, RegisteredProductsWhoseFilesAreGoneOrWhoseCodeIsTakenAreLeftOutAndNamed)
{
    const demo::DemoLayout_t layout(dir / "demo");
    demo::MakeDemoProduct(layout.folder);
    demo::ProductRegistration_t gone = demo::ReadFolderRegistration(layout.folder);
    demo::ProductRegistration_t copy = gone;
    gone.keyName = "Deleted";
    gone.tdb = dir / "deleted/product.tdb";
    copy.keyName = "Again";
    demo::WriteRegistration(demo::UserHive(layout), gone);
    demo::WriteRegistration(demo::UserHive(layout), copy);
    environment.insert("VELMOR_REGISTRY_DIR", QString::fromStdString(layout.registry));

    auto p = Start({"/Sim"}, "exit");
    ASSERT_TRUE(p->waitForFinished(60000));
    const std::string err = p->readAllStandardError().toStdString();
    EXPECT_EQ(0, p->exitCode()) << err;
    EXPECT_TRUE(QString(p->readAllStandardOutput()).contains("first-map-ms"));
    EXPECT_NE(std::string::npos, err.find(app::Text(62600, {gone.tdb}))) << err;
    EXPECT_NE(std::string::npos, err.find("left out: " + layout.tdb + " holds a product of the same code")) << err;
    EXPECT_EQ(std::string::npos, err.find(app::Text(8925, {"Tarvik"}))) << err;

    // With the only product deleted: the product named, then that none is installed; no settings error.
    std::filesystem::remove(layout.tdb);
    auto none = Start({"/Sim"}, "exit");
    ASSERT_TRUE(none->waitForFinished(60000));
    const std::string noneErr = none->readAllStandardError().toStdString();
    EXPECT_EQ(1, none->exitCode()) << noneErr;
    const std::size_t named = noneErr.find(app::Text(62600, {layout.tdb}));
    EXPECT_NE(std::string::npos, named) << noneErr;
    EXPECT_LT(named, noneErr.find(app::Text(8923, {"Tarvik"}))) << noneErr;
    EXPECT_EQ(std::string::npos, noneErr.find(app::Text(8925, {"Tarvik"}))) << noneErr;
}

// The colour scheme at start follows the sun at the stored last position (the computer's clock
// decides until a fix comes): a start where the sun is down draws the night colours at once.
// The places lie on the equator at local midnight and noon of the computer's clock.
TEST_F(AppProgram, TheColourSchemeStartsFromTheStoredLastPosition)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    app::NavPreferences_t& nav = app::NavPreferences_t::Instance();
    const app::Scheme_t scheme = settings.colorScheme.Get();
    const glo::Optional_t<geo::Position_t> last = nav.GetLastPosition();
    settings.colorScheme.Set(app::Scheme_t::Automatic);
    const double hours = std::fmod(double(std::time(nullptr)) / 3600.0, 24.0);
    struct Row_t {
        const char* label;
        double localHours;
        const char* colours;
    };
    for (const Row_t& row : {Row_t{"midnight", 0, "night"}, Row_t{"noon", 12, "day"}}) {
        SCOPED_TRACE(row.label);
        geo::Position_t at;
        at.SetLatitudeDegrees(0);
        at.SetLongitudeDegrees(geo::NormalizeBearing((row.localHours - hours) * 15.0 + 180.0) - 180.0);
        nav.SetLastPosition(at);
        auto p = Start({}, "exit");
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = p->readAllStandardOutput();
        EXPECT_TRUE(out.contains(QString("colours ") + row.colours + "\n")) << out.toStdString();
    }
    settings.colorScheme.Set(scheme);
    if (last.IsSet()) nav.SetLastPosition(last.Get());
    else nav.ForgetLastPosition();
}

TEST_F(AppProgram, ASecondStartHandsOverToTheFirstAndEnds)
{
    auto first = Start({"/Sim"}, "1");
    ASSERT_TRUE(first->waitForReadyRead(60000));
    ASSERT_TRUE(FrameTestWaitFor([&] { return first->canReadLine() || first->state() != QProcess::Running; }, 30000));
    ASSERT_EQ(QProcess::Running, first->state());
    auto second = Start({}, {});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(0, second->exitCode()) << second->readAllStandardError().toStdString();
    EXPECT_TRUE(QString(second->readAllStandardError()).contains("running already"));
    // The first goes on, and the second did not draw or save anything of its own.
    EXPECT_FALSE(QString(second->readAllStandardOutput()).contains("first-map-ms"));
    EXPECT_EQ(QProcess::Running, first->state());
    first->kill();
    first->waitForFinished(10000);
}

} // namespace

// The unit's battery report (packet 167): the percent from the voltage, the picture from the
// charge light, the wire form.
TEST(AppPower, TheUnitsBatteryReportGivesItsPercentAndPicture)
{
    struct Percent_t { std::uint16_t voltage; int percent; };
    for (const Percent_t c : {Percent_t{0, 0}, {3449, 0}, {3450, 0}, {3456, 0}, {3457, 1}, {3775, 50}, {4099, 99}, {4100, 100},
                              {9000, 100}, {0x8000, 0}, {0xFFFF, 0}}) {
        EXPECT_EQ(c.percent, app::BatteryPercent(c.voltage)) << c.voltage;
    }
    struct Icon_t { int percent; std::int32_t state; std::uint32_t icon; };
    for (const Icon_t c : {Icon_t{100, 0, 9321}, {91, 0, 9321}, {90, 0, 9322}, {71, 0, 9322}, {51, 0, 9323}, {31, 0, 9324}, {11, 0, 9325},
                           {10, 0, 9326}, {0, 0, 9326}, {100, 1, 9326}, {100, 2, 9328}, {0, 3, 9327}, {80, 5, 9327}, {80, 8, 9327},
                           {80, 9, 0}, {80, -1, 0}}) {
        EXPECT_EQ(c.icon, app::BatteryIconId(c.percent, c.state)) << c.percent << " " << c.state;
    }
    // Little-endian: 0x0FA0 = 4000 mV, state 2.
    const app::BatteryReport_t read = app::ReadBatteryReport(iol::Frame_t(167, std::vector<std::uint8_t>{0xA0, 0x0F, 0x02, 0x00}));
    EXPECT_EQ(4000, read.voltage);
    EXPECT_EQ(2, read.ledFlashState);
    EXPECT_EQ((std::vector<std::uint8_t>{0xA0, 0x0F, 0x02, 0x00}), app::WriteBatteryReport(read).GetBytes());
    EXPECT_EQ(read, app::ReadBatteryReport(app::WriteBatteryReport(read)));
    EXPECT_THROW(app::ReadBatteryReport(iol::Frame_t(167, std::vector<std::uint8_t>{0xA0, 0x0F, 0x02})), iol::BadFrame_t);
    app::BatteryReport_t wide;
    wide.ledFlashState = 40000;
    EXPECT_THROW(app::WriteBatteryReport(wide), glo::OutOfRange_t);
}

// The frame hears the unit's battery through the frame server, as the link delivers it, and
// forgets it when the link is lost.
TEST_F(AppFrame, TheUnitsBatteryReachesItsPaneAndIsForgottenWhenTheLinkIsLost)
{
    app::FrameServer_t& server = app::FrameServer_t::Instance();
    QLabel* icon = frame->findChild<QLabel*>("Pane9320Icon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isHidden());
    server.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    server.OnFrame(app::WriteBatteryReport({3775, 0}));  // 50 %
    EXPECT_FALSE(icon->isHidden());
    EXPECT_EQ(9324u, icon->property("iconId").toUInt());
    EXPECT_EQ("Battery of the GPS unit: 50%", frame->Pane(4)->toolTip().toStdString());
    // An unknown charge-light state keeps the picture; the percent follows.
    server.OnFrame(app::WriteBatteryReport({4100, 12}));
    EXPECT_EQ(9324u, icon->property("iconId").toUInt());
    EXPECT_EQ("Battery of the GPS unit: 100%", frame->Pane(4)->toolTip().toStdString());
    server.OnFrame(app::WriteBatteryReport({4100, 2}));
    EXPECT_EQ(9328u, icon->property("iconId").toUInt());
    // A damaged report is dropped by the server; the pane keeps the last good one.
    server.OnFrame(iol::Frame_t(167, std::vector<std::uint8_t>{1}));
    EXPECT_EQ(9328u, icon->property("iconId").toUInt());
    server.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    EXPECT_TRUE(icon->isHidden());
    EXPECT_TRUE(frame->Pane(4)->toolTip().isEmpty());
}

// The grid and datum pane shows the position settings' grid with its datum, and follows them.
TEST_F(AppFrame, TheGridPaneShowsTheGridAndDatumOfThePositionSettings)
{
    geo::Settings_t& position = geo::GetSettings();
    const int grid = position.GetGrid().GetId();
    const geo::Datums_t datum = position.GetDatum().id;
    frame->UpdateGridPane();
    EXPECT_EQ(geo::GridName(grid) + "(" + geo::DatumName(datum) + ")", frame->Pane(1)->text().toStdString());
    position.SetDatum(geo::kNad27Conus);
    frame->UpdateGridPane();
    EXPECT_NE(std::string::npos, frame->Pane(1)->text().toStdString().find("(" + geo::DatumName(geo::kNad27Conus) + ")"));
    position.SetDatum(datum);
}

// Setting the computer's clock: the message says what happened; a missing right is told as
// such, never thrown.
TEST(AppClock, SettingTheClockTellsTheOutcome)
{
    const glo::Time_t time = glo::Time_t::FromFieldsUtc(2026, 5, 4, 3, 2, 1);
    struct Case_t { int result; int error; const char* contains; };
    for (const Case_t c : {Case_t{0, 0, "The computer's clock was set to"}, {-1, EPERM, "CAP_SYS_TIME"}, {-1, EINVAL, "could not be set"}}) {
        std::int64_t asked = -1;
        const std::string message = app::SetComputerClock(time, [&](const timespec& t) {
            asked = t.tv_sec;
            errno = c.error;
            return c.result;
        });
        EXPECT_EQ(time.GetSeconds(), asked);
        EXPECT_NE(std::string::npos, message.find(c.contains)) << message;
    }
}

// The clock command sets the computer's clock to the time of the last fix.
TEST_F(AppFrame, TheClockCommandSetsTheComputersClockToTheFix)
{
    ioa::PvtData_t fix;
    fix.fixType = 3;
    fix.latitude = 47.141 * M_PI / 180;
    fix.longitude = 9.521 * M_PI / 180;
    fix.weekStartDays = 13000;
    fix.timeOfWeek = 3600;
    app::PvtServer_t::Instance().ProcessFix(fix);
    std::int64_t asked = -1;
    frame->clockSetter_ = [&](const timespec& t) {
        asked = t.tv_sec;
        errno = EPERM;
        return -1;
    };
    frame->UpdateCommands();
    ASSERT_TRUE(frame->Command(9211));
    EXPECT_EQ(fix.GetTime().GetSeconds(), asked);
}

// The magnetic variation as the units page shows and reads it.
TEST(AppPreferences, MagneticVariationTextsAreShownAndRead)
{
    struct Shown_t { double degrees; const char* text; };
    for (const Shown_t c : {Shown_t{12.34, "E12.3"}, {-4, "W4.0"}, {0, "E0.0"}, {-0.04, "W0.0"}, {179.96, "E180.0"}})
        EXPECT_EQ(c.text, app::VariationText(c.degrees)) << c.degrees;
    struct Read_t { const char* text; std::optional<double> degrees; std::uint32_t refusal; };
    const Read_t cases[] = {
        {"W 3.5", -3.5, 0}, {"  E2.5", 2.5, 0}, {"E190", -170, 0}, {"W180", -180, 0}, {"E180", -180, 0}, {"E0", 0, 0},
        {"w3", std::nullopt, 9021}, {"3.5", std::nullopt, 9021}, {"", std::nullopt, 9021}, {"   ", std::nullopt, 9021},
        {"Eabc", std::nullopt, 9022}, {"E", std::nullopt, 9022}, {"E3x", std::nullopt, 9022}, {"Einf", std::nullopt, 9022},
    };
    for (const Read_t& c : cases) {
        std::uint32_t refusal = 0;
        const std::optional<double> got = app::ParseVariation(c.text, &refusal);
        EXPECT_EQ(c.degrees.has_value(), got.has_value()) << c.text;
        if (c.degrees && got) EXPECT_DOUBLE_EQ(*c.degrees, *got) << c.text;
        EXPECT_EQ(c.refusal, got ? 0u : refusal) << c.text;
    }
}

// The map font record keeps its 60 bytes in the settings and comes back as it was stored.
TEST(AppPreferences, TheMapFontRecordIsStoredInSixtyBytes)
{
    app::FontRecord_t record;
    record.height = -17;
    record.weight = 700;
    record.flags[0] = 1;
    record.faceName = "DejaVu Sans";
    std::uint8_t bytes[60];
    win::RegCodec_t<app::FontRecord_t>::Encode(record, bytes);
    EXPECT_EQ(0xEF, bytes[0]);  // -17, little-endian
    EXPECT_EQ(0xFF, bytes[3]);
    EXPECT_EQ(700, bytes[16] | (bytes[17] << 8));
    EXPECT_EQ('D', bytes[28]);
    EXPECT_EQ(0, bytes[28 + 11]);
    EXPECT_EQ(record, win::RegCodec_t<app::FontRecord_t>::Decode(bytes));
    // A face of more than 31 characters keeps 31 and its ending zero.
    record.faceName = std::string(40, 'x');
    win::RegCodec_t<app::FontRecord_t>::Encode(record, bytes);
    EXPECT_EQ(0, bytes[59]);
    EXPECT_EQ(std::string(31, 'x'), win::RegCodec_t<app::FontRecord_t>::Decode(bytes).faceName);
    // Through a font of the toolkit and back.
    QFont font("DejaVu Sans");
    font.setPixelSize(15);
    font.setItalic(true);
    const app::FontRecord_t fromQt = app::FontRecordFromQFont(font);
    EXPECT_EQ(-15, fromQt.height);
    EXPECT_EQ(1, fromQt.flags[0]);
    EXPECT_EQ(15, app::QFontFromRecord(fromQt).pixelSize());
    EXPECT_TRUE(app::QFontFromRecord(fromQt).italic());
}

// The units page: distance units of the map display, the heading kind and the user's variation
// of the position settings; the display page's font goes to the map's labels.
TEST_F(AppFrame, UnitsHeadingVariationAndFontAreStoredAndUsed)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    map::Registry_t* mapSettings = map::GetRegistry();
    ASSERT_TRUE(mapSettings);
    geo::Settings_t& position = geo::GetSettings();
    const mat::DistUnitsTypes_t units = mapSettings->distanceUnitsType.Get();
    const geo::Headings_t heading = position.GetHeading().GetId();
    const double variation = position.GetUserMagVar();
    {
        app::PreferencesSheet_t sheet(settings, {});
        QComboBox* distance = sheet.findChild<QComboBox*>("DistanceUnits");
        QComboBox* kind = sheet.findChild<QComboBox*>("Heading");
        QLineEdit* edit = sheet.findChild<QLineEdit*>("MagVariation");
        ASSERT_TRUE(distance && kind && edit);
        EXPECT_EQ(4, distance->count());
        EXPECT_EQ(static_cast<int>(units), distance->currentData().toInt());
        // Grid north has no variation; the user's is editable.
        kind->setCurrentIndex(kind->findData(static_cast<int>(geo::kGridHeading)));
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_TRUE(edit->text().isEmpty());
        kind->setCurrentIndex(kind->findData(static_cast<int>(geo::kUserMagHeading)));
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_FALSE(edit->isReadOnly());
        // A refused variation writes nothing and shows the units page.
        edit->setText("w3");
        distance->setCurrentIndex(distance->findData(static_cast<int>(mat::DistUnitsTypes_t::Nautical)));
        EXPECT_FALSE(sheet.Apply());
        EXPECT_EQ(sheet.PageIndex(8724), sheet.Pages()->currentIndex());
        EXPECT_EQ(units, mapSettings->distanceUnitsType.Get());
        edit->setText("W 3.5");
        QFont font("DejaVu Sans");
        font.setPixelSize(19);
        sheet.ChooseMapFont(font);
        ASSERT_TRUE(sheet.Apply());
    }
    EXPECT_EQ(mat::DistUnitsTypes_t::Nautical, mapSettings->distanceUnitsType.Get());
    EXPECT_EQ(geo::kUserMagHeading, position.GetHeading().GetId());
    EXPECT_DOUBLE_EQ(-3.5, position.GetUserMagVar());
    ASSERT_TRUE(settings.mapFont.IsSet());
    EXPECT_EQ(-19, settings.mapFont.Get().height);
    EXPECT_EQ(-19, map::LabelMapFont().height);
    EXPECT_EQ(settings.mapFont.Get().faceName, map::LabelMapFont().faceName);
    // A new sheet shows the stored variation.
    {
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_EQ("W3.5", sheet.findChild<QLineEdit*>("MagVariation")->text().toStdString());
    }
    mapSettings->distanceUnitsType.Set(units);
    position.SetUserMagVar(variation);
    position.SetHeadingType(heading);
}

// The about box's driver button: the versions of the unit's driver files in the drivers folder.
TEST(AppDialogs, TheDriverVersionsAreListedFromTheDriversFolder)
{
    support::TempDir_t folder;
    EXPECT_EQ(app::Text(8921), app::DriverVersionsText(folder.Path()));
    // This program carries a version block of its own: as the USB driver it gives one line.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::filesystem::copy_file(self, folder / "vlmrusb.sys");
    const win::Version_t v = win::GetAppMetaData().GetFileVersion();
    const std::string line = "vlmrusb.sys: " + std::to_string(v.GetMajor()) + "." + std::to_string(v.GetMinor()) + "." +
                             std::to_string(v.GetBuild()) + "." + std::to_string(v.GetRevision()) + "\n";
    EXPECT_EQ(app::Text(8922, {line}), app::DriverVersionsText(folder.Path()));
    EXPECT_NE(std::string::npos, app::DriverVersionsText(folder.Path()).find("vlmrusb.sys: "));
    // A driver file without a version block is an error, not a silent line.
    support::WriteFile(folder / "vlmr0200.sys", "no version here");
    EXPECT_THROW(app::DriverVersionsText(folder.Path()), win::Error_t);
}

// The home query names the command, the home waypoint and the set-home command in its text.
TEST(AppDialogs, TheHomeQueryNamesTheCommandTheWaypointAndTheSetHomeCommand)
{
    app::HomeQueryDialog_t query;
    EXPECT_EQ("Go Home", query.windowTitle().toStdString());
    QLabel* text = query.findChild<QLabel*>("HomeQueryText");
    ASSERT_TRUE(text);
    EXPECT_EQ("Go Home guides you to the waypoint \"Home\", which does not exist yet. Find your home's place now and set it, as Set Home Here does?",
              text->text().toStdString());
    bool ok = false;
    for (QPushButton* b : query.findChildren<QPushButton*>()) ok = ok || b->text() == "&Find Home...";
    EXPECT_TRUE(ok);
}

// The time page: an offset of 13 hours is kept; a stored offset beyond the limits is replaced by
// 0 as soon as the page is built.
TEST_F(AppFrame, TheTimePageKeepsItsOffsetWithinItsLimits)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    win::TimeSettings_t& times = win::GetTimeSettings();
    struct Case_t { std::int32_t stored; std::int32_t after; };
    for (const Case_t c : {Case_t{13 * 60, 13 * 60}, {-12 * 60, -12 * 60}, {14 * 60, 0}, {-13 * 60, 0}}) {
        times.userUtcOffset.Set(glo::TimeSpan_t(c.stored * 60.0));
        app::PreferencesSheet_t sheet(settings, {});
        EXPECT_EQ(c.after * 60.0, times.userUtcOffset.Get().GetSeconds()) << c.stored;
        EXPECT_DOUBLE_EQ(c.after / 60.0, sheet.findChild<QDoubleSpinBox*>("UtcOffset")->value()) << c.stored;
    }
    times.userUtcOffset.Set(glo::TimeSpan_t(0));
}

namespace {

// Answers the message boxes instead of the user and keeps their texts.
struct FrameBoxes_t {
    std::vector<std::string> texts;
    std::int32_t answer = pal::gui::kIdOk;
    pal::gui::MessageBoxHandler_t previous;
    FrameBoxes_t()
    {
        previous = pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& r) {
            texts.push_back(r.text);
            return answer;
        });
    }
    ~FrameBoxes_t() { pal::gui::SetMessageBoxHandler(previous); }
};

} // namespace

// With one product besides the base map there is nothing to choose: the view bar has no product
// list and no gap for it; the scale and detail lists keep Escape to themselves.
TEST_F(AppFrame, TheProductListNeedsTwoProductsAndTheListsKeepEscape)
{
    std::size_t products = 0;
    for (const auto& entry : tdb::ProductDir_t::Instance()) products += entry.first != tdb::ProductDir_t::kBuiltInCode;
    ASSERT_EQ(1u, products);
    EXPECT_EQ(nullptr, frame->GetProductList());
    EXPECT_EQ(nullptr, frame->findChild<QComboBox*>("ProductList"));
    frame->FillProducts(DemoCode());  // nothing to fill: no failure
    QToolBar* view = frame->Bar(757);
    ASSERT_TRUE(view);
    ASSERT_FALSE(view->actions().isEmpty());
    EXPECT_FALSE(view->actions().front()->isSeparator());
    auto* scale = frame->findChild<app::ToolBarComboBox_t*>("ScaleList");
    ASSERT_TRUE(scale);
    EXPECT_TRUE(frame->findChild<app::ToolBarComboBox_t*>("DetailList"));

    const struct {
        Qt::KeyboardModifiers modifiers;
        bool kept;
    } keys[] = {{Qt::NoModifier, true}, {Qt::AltModifier, true}, {Qt::ShiftModifier, false}, {Qt::ControlModifier, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(static_cast<int>(k.modifiers));
        EXPECT_EQ(k.kept, app::ToolBarComboBox_t::IsPlainEscape(Qt::Key_Escape, k.modifiers));
        // The main window's Escape shortcut does not get the key first.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Escape, k.modifiers);
        override.ignore();
        QApplication::sendEvent(scale, &override);
        EXPECT_EQ(k.kept, override.isAccepted());
    }
    EXPECT_FALSE(app::ToolBarComboBox_t::IsPlainEscape(Qt::Key_Return, Qt::NoModifier));
    // A closed list swallows Escape; the window above it never sees the key.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    escape.ignore();
    QApplication::sendEvent(scale, &escape);
    EXPECT_TRUE(escape.isAccepted());
}

// The product switch: a medium that is not supplied changes nothing and says nothing; a product
// whose language is not installed gives the base map with string 8941.
TEST_F(AppFrame, TheProductSwitchsFailuresLeaveTheMapOrGiveTheBaseMap)
{
    const std::uint32_t code = DemoCode();
    frame->SelectProduct(code);
    ASSERT_EQ(code, frame->GetMapView()->GetProductCode());
    FrameBoxes_t boxes;
    frame->productLoader = [](std::uint32_t) { throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/card"); };
    EXPECT_NO_THROW(frame->SwitchProduct(code));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(code, frame->GetMapView()->GetProductCode());
    frame->productLoader = [](std::uint32_t) { throw glo::LocaleDoesNotExist_t(__FILE__, __LINE__, "xx_XX"); };
    EXPECT_NO_THROW(frame->SwitchProduct(code));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(app::Text(8941), boxes.texts[0]);
    EXPECT_EQ(0u, frame->GetMapView()->GetProductCode());
    // Other failures are the command's: reported by the command's guard.
    frame->productLoader = [](std::uint32_t) { throw glo::Exception_t(__FILE__, __LINE__, "other", {}); };
    EXPECT_THROW(frame->SwitchProduct(code), glo::Exception_t);
    frame->productLoader = nullptr;
    frame->SwitchProduct(code);
    EXPECT_EQ(code, frame->GetMapView()->GetProductCode());
}

// The maps' medium gone while they were drawn: the map falls back to the base map, and the
// status bar no longer names the product as the one shown.
TEST_F(AppFrame, AFallBackToTheBaseMapLeavesNoProductNamedInTheStatusBar)
{
    const std::uint32_t code = DemoCode();
    frame->SelectProduct(code);
    const QString name = QString::fromStdString(tdb::ProductDir_t::Instance().GetProduct(code).GetName());
    const auto named = [&] {
        for (const QLabel* label : frame->statusBar()->findChildren<QLabel*>())
            if (label->text().contains(name)) return true;
        return false;
    };
    ASSERT_TRUE(named());
    app::MapWindow_t& window = frame->GetMapView()->GetMapWindow();
    ASSERT_TRUE(window.selectBaseMap);
    window.selectBaseMap(glo::LoadString(9069));
    EXPECT_FALSE(named());
}

// Every grid of the position settings: the text Go To shows for a place in Liechtenstein reads
// back as the same place, within the grid's rounding; where the grid's text would not read
// back (a place outside its area) the dialog shows degrees, which every grid reads.
TEST_F(AppFrame, GoToTextsRoundTripInEveryGrid)
{
    geo::Settings_t& settings = geo::GetSettings();
    const int kept = settings.GetGrid().GetId();
    geo::Position_t place;
    place.SetLatitudeDegrees(47.1410);
    place.SetLongitudeDegrees(9.5215);
    int tried = 0;
    for (const auto& [id, grid] : geo::GridCatalogue()) {
        SCOPED_TRACE(id);
        settings.SetGrid(id);
        const std::string text = app::GoToDialog_t::FormatPosition(place);
        ++tried;
        geo::Position_t back;
        try {
            back = app::GoToDialog_t::ParsePosition(text);
        } catch (const glo::InvalidInput_t& e) {
            ADD_FAILURE() << text << ": " << e.GetText();
            continue;
        }
        // The coarsest grids name squares of a few kilometres; the others metres.
        EXPECT_LT(geo::Distance(back, place), 10000.0) << text;
        EXPECT_EQ(app::GoToDialog_t::FormatPosition(back), text);
    }
    EXPECT_GT(tried, 10);
    // A UTM text of a zone far from the place it names is refused.
    for (const auto& [id, grid] : geo::GridCatalogue()) {
        if (geo::GridName(id).find("UTM") == std::string::npos) continue;
        settings.SetGrid(id);
        EXPECT_THROW(app::GoToDialog_t::ParsePosition("60T 0500000 9999999"), glo::InvalidInput_t);
        break;
    }
    settings.SetGrid(kept);
}

// Go To shows the map's centre in the grid and datum of the position settings and reads what
// the user wrote there (in that grid, or plain degrees); text it cannot read keeps the dialog
// open with the grid's own message.
TEST_F(AppFrame, GoToShowsAndReadsThePositionInTheCurrentGrid)
{
    geo::Settings_t& settings = geo::GetSettings();
    const int grid = settings.GetGrid().GetId();
    FrameBoxes_t boxes;
    geo::Position_t centre;
    centre.SetLatitudeDegrees(47.141);
    centre.SetLongitudeDegrees(9.5215);
    int utm = -1;
    for (int id = 0; id < 36 && utm < 0; ++id) {
        try {
            if (geo::GridName(id).find("UTM") != std::string::npos) utm = id;
        } catch (const glo::Exception_t&) {
        }
    }
    ASSERT_GE(utm, 0);
    for (const int id : {grid, utm}) {
        SCOPED_TRACE(geo::GridName(id));
        settings.SetGrid(id);
        app::GoToDialog_t dialog(centre);
        ASSERT_TRUE(dialog.CreateModeless());
        pal::gui::Window_t* edit = dialog.Item(app::GoToDialog_t::kEdit);
        ASSERT_TRUE(edit);
        // The grid's own text of the position, as the grid pane and the waypoint dialogs show it.
        EXPECT_EQ(geo::FormatPosition(centre).text, edit->GetText());
        EXPECT_NE(std::string::npos, dialog.Item(app::GoToDialog_t::kGridName)->GetText().find(geo::GridName(id)));
        // Read back unchanged, within the grid's resolution.
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_NEAR(47.141, dialog.GetPosition().GetLatitudeDegrees(), 1e-4);
        EXPECT_NEAR(9.5215, dialog.GetPosition().GetLongitudeDegrees(), 1e-4);
        // Another place in the grid's words.
        geo::Position_t elsewhere;
        elsewhere.SetLatitudeDegrees(46.5);
        elsewhere.SetLongitudeDegrees(8.25);
        edit->SetText(geo::FormatPosition(elsewhere).text);
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_NEAR(46.5, dialog.GetPosition().GetLatitudeDegrees(), 1e-4);
        EXPECT_NEAR(8.25, dialog.GetPosition().GetLongitudeDegrees(), 1e-4);
        // Plain degrees are understood in every grid.
        edit->SetText("45.25 7.5");
        ASSERT_TRUE(dialog.UpdateData(true));
        EXPECT_NEAR(45.25, dialog.GetPosition().GetLatitudeDegrees(), 1e-6);
        // Nonsense is refused with a message; the position stays.
        boxes.texts.clear();
        edit->SetText("somewhere");
        EXPECT_FALSE(dialog.UpdateData(true));
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_FALSE(boxes.texts[0].empty());
        EXPECT_NEAR(45.25, dialog.GetPosition().GetLatitudeDegrees(), 1e-6);
        dialog.EndDialog(pal::gui::kIdCancel);
    }
    settings.SetGrid(grid);
}

// The Go To command opens at the map's centre (not wherever the tool was last) and, on OK, centres
// the map on the position typed, ending the map's following of the vessel and its automatic zoom.
TEST_F(AppFrame, GoToOpensAtTheMapCentreAndCentresTheMapOnThePositionGiven)
{
    frame->SelectProduct(DemoCode());
    frame->show();
    app::MapWindow_t& window = frame->GetMapView()->GetMapWindow();
    geo::Position_t centre;
    centre.SetLatitudeDegrees(52.5512);
    centre.SetLongitudeDegrees(9.3481);
    window.SetCenter(centre);
    window.SetFollowFlags({true, true});
    const geo::Position_t opened = window.GetProjector().GetCenter();
    geo::Position_t target;
    target.SetLatitudeDegrees(52.5530);
    target.SetLongitudeDegrees(9.3402);
    std::string shown;
    bool seen = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<app::GoToDialog_t*>(pal::gui::Window_t::FromWidget(w));
            if (dialog == nullptr || !w->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            seen = true;
            pal::gui::Window_t* edit = dialog->Item(app::GoToDialog_t::kEdit);
            shown = edit->GetText();
            edit->SetText(app::GoToDialog_t::FormatPosition(target));
            if (dialog->UpdateData(true)) dialog->EndDialog(pal::gui::kIdOk);
            return;
        }
    });
    poll->start(10);
    frame->Action(8706)->trigger();
    ASSERT_TRUE(FrameTestWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 5000));
    EXPECT_EQ(shown, app::GoToDialog_t::FormatPosition(opened));
    EXPECT_NEAR(frame->GetMapView()->CentreLatitude(), 52.5530, 1e-4);
    EXPECT_NEAR(frame->GetMapView()->CentreLongitude(), 9.3402, 1e-4);
    EXPECT_FALSE(window.GetFollowFlags().follow);
    EXPECT_FALSE(window.GetFollowFlags().autoZoom);
}

// Rename Unit: the one-text question refuses an empty name; a USB unit with protocol A601 whose
// name is known gets the new name as packet 525; without them string 2717 and nothing is sent.
TEST_F(AppFrame, RenamingTheUnitSendsItsNewNameOrSaysWhyNot)
{
    FrameBoxes_t boxes;
    {
        app::GenericInputDialog_t<std::string> dialog(app::Text(454, {"Old"}), app::Text(455), app::Text(471), false, 1);
        dialog.SetValue("Old");
        ASSERT_TRUE(dialog.CreateModeless());
        EXPECT_EQ(app::Text(454, {"Old"}), dialog.Item(1591)->GetText());
        EXPECT_EQ(app::Text(455), dialog.GetText());
        EXPECT_EQ("Old", dialog.Item(1588)->GetText());
        dialog.Item(1588)->SetText("");
        EXPECT_FALSE(dialog.UpdateData(true));
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ(app::Text(471), boxes.texts[0]);
        dialog.Item(1588)->SetText("Sea Eagle");
        EXPECT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ("Sea Eagle", dialog.GetValue());
        dialog.EndDialog(pal::gui::kIdOk);
    }
    // No empty-text message given: string 456.
    EXPECT_EQ(app::Text(456), app::GenericInputDialog_t<std::string>("p", "t", "", false, 1).GetEmptyMessage());

    app::FrameServer_t& server = app::FrameServer_t::Instance();
    app::SharedTxQueue_t& queue = app::SharedTxQueue_t::Instance();
    queue.Clear();
    xfr::CommSettings_t& comm = xfr::CommSettings();
    const xfr::XferMethod_t method = comm.GetTransferMethod();
    comm.SetTransferMethod(xfr::XferMethod_t::kUsb);
    server.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    std::string asked;
    const auto ask = [&](const std::string& present) -> std::optional<std::string> {
        asked = present;
        return std::string("Sea Eagle");
    };
    struct Case_t {
        std::vector<ioa::Protocol_t> protocols;
        bool named;
        bool sent;
    } cases[] = {{{{'L', 1}, {'A', 10}}, true, false}, {{{'A', 601}}, false, false}, {{{'L', 1}, {'A', 601}}, true, true}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.protocols.size());
        boxes.texts.clear();
        asked.clear();
        ioa::Protocols_t protocols;
        protocols.entries = c.protocols;
        server.OnFrame(protocols.Write());
        if (c.named) server.OnFrame(ioa::UnitNamePacket_t("Old Boat").Write());
        EXPECT_TRUE(frame->CanRenameUnit());
        frame->RenameUnit(ask);
        iol::Frame_t sent;
        EXPECT_EQ(c.sent, queue.TryPop(sent));
        if (c.sent) {
            EXPECT_EQ("Old Boat", asked);
            EXPECT_EQ(525, sent.id);
            EXPECT_EQ("Sea Eagle", ioa::UnitNamePacket_t(sent).name);
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            EXPECT_TRUE(asked.empty());
            ASSERT_EQ(1u, boxes.texts.size());
            EXPECT_EQ(app::Text(2717), boxes.texts[0]);
        }
        server.OnConnectionStatus(app::ConnectionStatus_t::kLost);
        server.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    }
    // Cancel sends nothing; the serial method offers no renaming.
    server.OnFrame(ioa::Protocols_t{{'A', 601}}.Write());
    server.OnFrame(ioa::UnitNamePacket_t("Old Boat").Write());
    frame->RenameUnit([](const std::string&) { return std::optional<std::string>(); });
    iol::Frame_t none;
    EXPECT_FALSE(queue.TryPop(none));
    comm.SetTransferMethod(xfr::XferMethod_t::kSerial);
    EXPECT_FALSE(frame->CanRenameUnit());
    comm.SetTransferMethod(method);
    server.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    EXPECT_FALSE(frame->CanRenameUnit());
}

// Choose Device: a running simulator is stopped only after the user agrees (536), and runs
// again when the device dialog is cancelled; a connected unit is asked about first (443).
TEST_F(AppFrame, ChoosingADeviceAsksFirstAndRestartsTheSimulatorAfterCancel)
{
    FrameBoxes_t boxes;
    int dialogs = 0;
    const auto cancelled = [&] {
        ++dialogs;
        return static_cast<int>(pal::gui::kIdCancel);
    };
    frame->StartSimulator();
    ASSERT_TRUE(frame->IsSimulatorRunning());
    boxes.answer = pal::gui::kIdCancel;
    frame->SelectDevice(cancelled);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(app::Text(536), boxes.texts[0]);
    EXPECT_EQ(0, dialogs);
    EXPECT_TRUE(frame->IsSimulatorRunning());
    boxes.answer = pal::gui::kIdOk;
    bool simulatingDuringDialog = true;
    frame->SelectDevice([&] {
        simulatingDuringDialog = frame->IsSimulatorRunning();
        return cancelled();
    });
    EXPECT_FALSE(simulatingDuringDialog);
    EXPECT_EQ(1, dialogs);
    EXPECT_TRUE(frame->IsSimulatorRunning());
    frame->StopSimulator();

    // Connected: Cancel to 443 leaves everything as it was.
    app::PvtServer_t::Instance().OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    boxes.texts.clear();
    boxes.answer = pal::gui::kIdCancel;
    frame->SelectDevice(cancelled);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(app::Text(443), boxes.texts[0]);
    EXPECT_EQ(1, dialogs);
    app::PvtServer_t::Instance().OnConnectionStatus(app::ConnectionStatus_t::kLost);
    // Nothing connected and nothing simulated: no question, the dialog at once.
    boxes.texts.clear();
    frame->SelectDevice(cancelled);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(2, dialogs);
    EXPECT_FALSE(frame->IsSimulatorRunning());
}

// Timer 6 restarts the link 500 ms after the last request: requests close together restart it
// once. The link thread's failure asks (532) and, on yes, schedules the restart.
TEST_F(AppFrame, TheLinkRestartWaitsHalfASecondAfterTheLastRequest)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    const bool initialised = settings.transferInitialized.Get();
    settings.transferInitialized.Set(false);  // the restart starts no thread here
    frame->ScheduleLinkRestart();
    pal::gui::Application_t::ProcessEvents(300);
    frame->ScheduleLinkRestart();
    EXPECT_TRUE(frame->IsLinkRestartScheduled());
    pal::gui::Application_t::ProcessEvents(300);
    EXPECT_TRUE(frame->IsLinkRestartScheduled());  // 600 ms after the first, 300 after the last
    EXPECT_TRUE(FrameTestWaitFor([&] { return !frame->IsLinkRestartScheduled(); }, 2000));
    EXPECT_FALSE(frame->IsLinkRunning());
    // Status 3 from the link: asked; quiet runs answer no and nothing is scheduled.
    app::FrameServer_t::Instance().OnConnectionStatus(app::ConnectionStatus_t::kFailed);
    EXPECT_FALSE(frame->IsLinkRestartScheduled());
    settings.transferInitialized.Set(initialised);
}

// A resume without the suspend's notice (a critical suspend) says so once; a resume after the
// notice does not.
TEST_F(AppFrame, AResumeAfterACriticalSuspendIsTold)
{
    testing::internal::CaptureStderr();
    frame->OnSuspend();
    frame->OnResume();
    frame->OnResume();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = app::Text(446, {"Tarvik"});
    const std::size_t first = err.find(told);
    EXPECT_NE(std::string::npos, first) << err;
    EXPECT_EQ(std::string::npos, err.find(told, first + told.size())) << err;
}

// Without usable voice files the first prompt builds the voice player, which warns once (10200,
// naming the voice folder looked in) after the prompt; later prompts are silent and say nothing.
// The player and its folder are made once a process, by its first prompt, which another test of
// the program may have given: this one runs in a process of its own.
TEST_F(AppFrame, TheNoVoiceWarningIsShownOnceWhenThePlayerIsBuilt)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            support::TempDir_t install;
            std::filesystem::create_directories(install / "VOICE/AMERICAN ENG");  // a voice folder without its files
            const win::RegKey_t machine(pal::Registry_t::ForHive(pal::Hive_t::Machine), "HKEY_LOCAL_MACHINE");
            win::RegKey_t(machine, "Software\\Velmor\\Tarvik", win::RegKey_t::KeyCreator_t()).SetString("InstallDir", install.Path());
            frame->ConnectGuidance();
            testing::internal::CaptureStderr();
            app::Navigator_t::Instance().AnnounceOnRequest();
            app::Navigator_t::Instance().AnnounceOnRequest();
            pal::gui::Application_t::ProcessEvents(50);
            app::Navigator_t::Instance().AnnounceOnRequest();
            pal::gui::Application_t::ProcessEvents(50);
            const std::string err = testing::internal::GetCapturedStderr();
            const std::string told = app::Text(10200, {install / "VOICE", win::GetAppMetaData().GetProductName()});
            const std::size_t first = err.find(told);
            const bool once = first != std::string::npos && err.find(told, first + told.size()) == std::string::npos;
            std::fprintf(stderr, "%s: %s\n%s", once ? "WARNED ONCE" : "NOT WARNED OR WARNED AGAIN", told.c_str(), err.c_str());
            std::fflush(stderr);
            std::_Exit(once ? 0 : 1);
        },
        testing::ExitedWithCode(0), "WARNED ONCE");
    GTEST_FLAG_SET(death_test_style, style);
}

// The map printed: one page of a PDF file, read back with pdftoppm: the map's picture with its
// black frame at the top of a white page. The preview shows the same single page.
TEST_F(AppFrame, TheMapIsPrintedOnOnePageAndPreviewed)
{
    frame->UpdateCommands();
    frame->GetMapView()->SelectBaseMap();
    frame->UpdateCommands();
    EXPECT_FALSE(frame->Action(57607)->isEnabled());  // no product, nothing to print
    EXPECT_FALSE(frame->PrintMap(true));
    frame->SelectProduct(DemoCode());
    frame->SelectScaleEntry(8);
    frame->show();
    frame->grab();
    frame->UpdateCommands();
    for (std::uint32_t id : {57606u, 57607u, 57609u}) EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;

    const std::string pdf = dir.Path() + "/map.pdf";
    QPrinter& printer = frame->GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(frame->PrintMap(true));
    const std::string png = dir.Path() + "/map";
    const std::string command = "pdftoppm -r 40 -png '" + pdf + "' '" + png + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    QImage page;
    for (const char* suffix : {"-1.png", "-01.png"})
        if (page.isNull()) page.load(QString::fromStdString(png + suffix));
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(png + "-2.png")));
    EXPECT_LT(page.width(), page.height());  // A4 upright
    // The map at the top of the page, the paper white below it down to the copyright notices,
    // which are dark text at the bottom.
    const auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x) n += page.pixelColor(x, y).lightness() < 245;
        return double(n) / (page.width() * std::max(1, bottom - top));
    };
    EXPECT_GT(inked(0, page.height() / 8), 0.3);
    EXPECT_EQ(0.0, inked(page.height() * 2 / 5, page.height() * 4 / 5));
    EXPECT_GT(inked(page.height() * 19 / 20, page.height()), 0.01);
    // The preview: one page; closing it prints nothing.
    int pages = -1;
    QTimer::singleShot(200, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
        preview->reject();
    });
    printer.setOutputFileName({});
    EXPECT_TRUE(frame->PrintPreview());
    EXPECT_EQ(1, pages);
}

// The click that activates the inactive frame does not reach the map tools; later clicks do.
TEST_F(AppFrame, TheClickThatActivatesTheFrameOnlyActivatesIt)
{
    frame->show();
    QWidget* map = frame->GetMapWindow()->GetWidget();
    ASSERT_TRUE(map);
    const QPointF at(20, 20);
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, at, map->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, map->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &release);
    };
    click();
    EXPECT_EQ(0, frame->EatenActivationClicks());
    frame->OnActivate(false);
    frame->OnActivate(true);
    click();
    EXPECT_EQ(1, frame->EatenActivationClicks());
    click();
    EXPECT_EQ(1, frame->EatenActivationClicks());
    // An activation without a deactivation before it (the frame was already in front): the
    // click is the user's.
    frame->OnActivate(true);
    click();
    EXPECT_EQ(1, frame->EatenActivationClicks());
}

// The frame cannot be made smaller than everything but the map view; the status row may not grow
// past 100 pixels, nor take more than the map view has.
TEST_F(AppFrame, OnlyTheMapViewGivesWayWhenTheFrameShrinks)
{
    frame->show();
    frame->resize(900, 700);
    pal::gui::Application_t::ProcessEvents(50);
    frame->UpdateMinimumHeight();
    const int map = frame->GetMapView()->height();
    EXPECT_EQ(frame->height() - map, frame->minimumHeight());
    EXPECT_GT(map, 0);
    struct Case_t {
        int status, map, form, splitter, max;
    } cases[] = {{40, 400, 200, 606, 100}, {40, 20, 200, 226, 63}, {30, 0, 200, 206, 33}};
    for (const Case_t& c : cases) EXPECT_EQ(c.max, app::MainFrame_t::StatusRowMaximum(c.status, c.map, c.form, c.splitter));
}

// The default layout docks the bars at the top in their order with bar 769 hidden; a stored
// layout replaces it.
TEST_F(AppFrame, TheDefaultBarLayoutHidesTheStandardBar)
{
    app::Registry_t& settings = app::Registry_t::Instance();
    const std::string kept = settings.dockState.Get();
    settings.dockState.Set("");
    frame->resize(1400, 700);
    frame->RestoreBarLayout();
    frame->show();
    EXPECT_FALSE(frame->Bar(769)->isVisible());
    int lastX = -1, lastY = -1;
    for (std::uint32_t id : app::MainFrame_t::DefaultBarOrder()) {
        if (id == 769) continue;
        QToolBar* bar = frame->Bar(id);
        SCOPED_TRACE(id);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(Qt::TopToolBarArea, frame->toolBarArea(bar));
        // Each to the right of the one before, or on a new row below it.
        const QPoint p = bar->geometry().topLeft();
        EXPECT_TRUE(p.y() > lastY || (p.y() == lastY && p.x() > lastX)) << p.x() << "," << p.y();
        lastX = p.x();
        lastY = p.y();
    }
    settings.dockState.Set(kept);
}

// The about box: the version line, the build stamp of Internal and Alpha builds, and the
// product information button.
TEST(AppDialogs, TheAboutBoxShowsTheBuildStampAndLeadsToTheProductInformation)
{
    const win::AppMetaData_t& meta = win::GetAppMetaData();
    const std::string stamp = app::AboutBuildStamp(meta);
    if (meta.GetBuildType() == "Internal") {
        EXPECT_EQ(meta.GetBuildDate() + " " + meta.GetBuildTime() + "(" + meta.GetBuilder() + ")", stamp);
    } else if (meta.GetBuildType() == "Alpha") {
        EXPECT_EQ(meta.GetBuildDate() + " " + meta.GetBuildTime(), stamp);
    } else {
        EXPECT_TRUE(stamp.empty());
    }
    app::AboutBox_t about;
    EXPECT_TRUE(about.findChild<QPushButton*>("ProductInformation"));
    EXPECT_TRUE(about.findChild<QPushButton*>("DriverVersions"));
}

// The unit's rename item is in the Tools menu only while the USB driver is installed.
TEST_F(AppFrame, TheRenameItemFollowsTheUsbDriver)
{
    QAction* rename = frame->Action(9244);
    QAction* info = frame->Action(33876);
    ASSERT_TRUE(rename && info);
    QMenu* tools = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(info)) tools = top->menu();
    ASSERT_TRUE(tools);
    support::TempDir_t drivers;
    frame->UpdateUsbMenuItem(drivers.Path());
    EXPECT_FALSE(tools->actions().contains(rename));
    support::WriteFile(drivers / "vlmrusb.sys", "driver");
    frame->UpdateUsbMenuItem(drivers.Path());
    ASSERT_TRUE(tools->actions().contains(rename));
    EXPECT_EQ(tools->actions().indexOf(info) - 1, tools->actions().indexOf(rename));
    EXPECT_EQ("Re&name Unit...", rename->text().toStdString());
    // Removed again with the driver; asking twice inserts it once.
    frame->UpdateUsbMenuItem(drivers.Path());
    EXPECT_EQ(1, tools->actions().count(rename));
    std::filesystem::remove(drivers / "vlmrusb.sys");
    frame->UpdateUsbMenuItem(drivers.Path());
    EXPECT_FALSE(tools->actions().contains(rename));
}
