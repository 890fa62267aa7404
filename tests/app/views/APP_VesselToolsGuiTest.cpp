// The map tools and markers on the offscreen platform over the demo product: dragging a waypoint
// with the pointer tool and undoing it, the ruler's figures for clicked points against
// GeographicLib, the vessel marker's shape and its small repaints, and the mini map following the
// main map (its product, zoom index 25, the frame of the main map's view).

#include "DemoTown.h"
#include "DemoView.h"

#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_MiniMapWindow.h"
#include "app/views/APP_NavigationLinks.h"
#include "app/views/APP_Pointer.h"
#include "app/views/APP_Ruler.h"
#include "app/views/APP_Selection.h"
#include "app/views/APP_Vessel.h"
#include "app/views/APP_VesselUpdater.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"
#include "mat/MAT_UnitConverterTable.h"
#include "map/gui/MAP_DirectionArrow.h"
#include "map/gui/MAP_Styles.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"

#include <GeographicLib/Geodesic.hpp>

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

const std::string& ToolsDemoFolder()
{
    static support::TempDir_t folder;
    static const std::string path = [] {
        const std::string p = folder.Path() + "/demo";
        demo::MakeDemoProduct(p);
        return p;
    }();
    return path;
}

geo::Position_t ToolsDemoCentre()
{
    geo::Position_t c;
    c.SetLatitudeDegrees(52.5500);
    c.SetLongitudeDegrees(9.3500);
    return c;
}

QPoint ToolsQt(pal::gui::Point_t p) { return {p.x, p.y}; }

pal::gui::Point_t ToolsScreen(const map::Window_t& window, const geo::Position_t& position)
{
    const map::IntPoint_t p = window.GetProjector().PositionToScreen(position);
    return {p.x, p.y};
}

// A document, a main map window over the demo product at 2 m a pixel, north up.
class AppVesselTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        ToolsDemoFolder();
        document = std::make_unique<app::Document_t>(dir.Path() + "/", "WPT", 10);
        app::Registry_t::Instance().orientation.Set(app::Registry_t::Orientation_t::NorthUp);
        window = std::make_unique<app::MapWindow_t>();
        window->showProductNotice = [](const tdb::Product_t&) {};
        window->Create(nullptr, 1);
        window->Show(true);
        demo::OpenFolderProduct(*window, ToolsDemoFolder());
        window->SetCenter(ToolsDemoCentre());
        window->GetScale().SetScale(demo::ScaleOfMetresPerPixel(2.0));
        window->UpdateNow();
        app::Selection_t::Instance().Clear();
    }
    void TearDown() override
    {
        window.reset();
        document.reset();
    }
    QWidget* Widget() const { return window->GetWidget(); }
    void Click(pal::gui::Point_t p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseMove(Widget(), ToolsQt(p));
        QTest::mousePress(Widget(), Qt::LeftButton, modifiers, ToolsQt(p));
        QTest::mouseRelease(Widget(), Qt::LeftButton, modifiers, ToolsQt(p));
        pal::gui::Application_t::ProcessEvents(0);
    }
    udb::Database_t& User() const { return app::Document_t::GetDatabase(); }
    // A user waypoint at a pixel offset from the centre of the window.
    udb::WaypointId_t AddWaypoint(const std::string& name, int dx, int dy)
    {
        const map::IntPoint_t c = window->GetProjector().GetCenterPoint();
        udb::Waypoint_t record;
        record.position = window->GetProjector().ScreenToPosition({c.x + dx, c.y + dy});
        const udb::WaypointId_t key(name);
        User().InsertWaypoint(key, record);
        User().EndTransaction();
        return key;
    }
    const geo::Position_t& PositionOf(const udb::WaypointId_t& key) const
    {
        return User().GetWaypoints().find(key)->second.position;
    }

    support::TempDir_t dir;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::MapWindow_t> window;
};

// Click the selected waypoint (the pointer starts moving it), move, click at the target: the
// waypoint lands under the target pixel and the legs of the route through it follow; undo
// puts it back. A release within the square root of 3 pixels moves nothing.
TEST_F(AppVesselTools, DraggingAWaypointWithThePointerMovesItAndUndoMovesItBack)
{
    const udb::WaypointId_t a = AddWaypoint("A", -120, 60);
    const udb::WaypointId_t w = AddWaypoint("W", 0, 0);
    const udb::WaypointId_t b = AddWaypoint("B", 120, 60);
    udb::Route_t route;
    route.AppendWaypoint(a, udb::Path_t());
    route.AppendWaypoint(w, udb::Path_t(a, w, User()));
    route.AppendWaypoint(b, udb::Path_t(w, b, User()));
    udb::RouteId_t routeKey("R");
    User().InsertRoute(routeKey, route);
    User().EndTransaction();
    window->OnPointerTool();
    ASSERT_EQ(window->GetTool(), window->GetPointerTool());

    struct Case_t {
        int dx, dy;
        bool moves;
    };
    const Case_t cases[] = {{1, 1, false}, {1, 0, false}, {2, 2, true}, {40, -25, true}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const geo::Position_t before = PositionOf(w);
        const pal::gui::Point_t at = ToolsScreen(*window, before);
        app::Selection_t::Instance().Clear();
        app::Selection_t::Instance().AddWaypoint(w);
        Click(at);
        ASSERT_EQ(window->GetPointerTool()->GetState(), app::Pointer_t::kMoveWaypoint);
        const pal::gui::Point_t target{at.x + c.dx, at.y + c.dy};
        QTest::mouseMove(Widget(), ToolsQt(target));
        pal::gui::Application_t::ProcessEvents(0);
        if (c.moves) {
            // Distance and bearing from the waypoint's old place to the cursor.
            const geo::Position_t cursor = window->GetProjector().ScreenToPosition({target.x, target.y});
            double s12 = 0, azi1 = 0, azi2 = 0;
            GeographicLib::Geodesic(6378137.0, 0.0)
                .Inverse(before.GetLatitudeDegrees(), before.GetLongitudeDegrees(), cursor.GetLatitudeDegrees(),
                         cursor.GetLongitudeDegrees(), s12, azi1, azi2);
            const mat::UnitEntry_t& units =
                mat::UnitConverterTable_t::Instance().GetDistanceConverter(app::MapSettings().distanceUnitsType.Get());
            const std::string status = window->GetPointerTool()->GetStatusText();
            EXPECT_NE(status.find(units.FormatWithUnit(s12, true)), std::string::npos) << status;
            EXPECT_NE(status.find(geo::FormatHeading(geo::Vector_t(before, s12, azi1))), std::string::npos) << status;
        }
        Click(target);
        EXPECT_EQ(window->GetPointerTool()->GetState(), app::Pointer_t::kIdle);
        EXPECT_TRUE(window->GetPointerTool()->GetStatusText().empty());
        const geo::Position_t after = PositionOf(w);
        if (!c.moves) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Within a pixel of the target at this scale.
        const pal::gui::Point_t landed = ToolsScreen(*window, after);
        EXPECT_LE(std::abs(landed.x - target.x), 1);
        EXPECT_LE(std::abs(landed.y - target.y), 1);
        const udb::Route_t& moved = User().GetRoutes().begin()->second;
        ASSERT_EQ(moved.points.size(), 3u);
        EXPECT_EQ(moved.points[0].leg.points.back(), after);
        EXPECT_EQ(moved.points[1].leg.points.front(), after);

        document->OnEditUndo();
        EXPECT_EQ(PositionOf(w), before);
        EXPECT_EQ(User().GetRoutes().begin()->second.points[0].leg.points.back(), before);
        document->OnEditRedo();
        EXPECT_EQ(PositionOf(w), after);
    }
}

// A route edit under way ends with Escape, as it does with a right click: extending the selected
// route after its last point, Escape leaves the tool idle without its rubber band, and the next
// click on the empty map adds no point to the route. Escape drops a measurement of the ruler too.
TEST_F(AppVesselTools, EscapeEndsARouteEditAndAMeasurement)
{
    const udb::WaypointId_t a = AddWaypoint("A", -120, 60);
    const udb::WaypointId_t b = AddWaypoint("B", 60, 0);
    udb::Route_t route;
    route.AppendWaypoint(a, udb::Path_t());
    route.AppendWaypoint(b, udb::Path_t(a, b, User()));
    udb::RouteId_t routeKey("R");
    User().InsertRoute(routeKey, route);
    User().EndTransaction();
    window->OnPointerTool();
    app::Pointer_t& pointer = *window->GetPointerTool();
    app::Selection_t::Instance().AddRoute(routeKey);

    const pal::gui::Point_t last = ToolsScreen(*window, PositionOf(b));
    Click(last);
    ASSERT_EQ(pointer.GetState(), app::Pointer_t::kExtendBack);
    const pal::gui::Point_t elsewhere{last.x + 80, last.y - 70};
    QTest::mouseMove(Widget(), ToolsQt(elsewhere));
    pal::gui::Application_t::ProcessEvents(0);
    ASSERT_TRUE(pointer.HasFeedback());

    QTest::keyClick(Widget(), Qt::Key_Escape);
    pal::gui::Application_t::ProcessEvents(0);
    EXPECT_EQ(pointer.GetState(), app::Pointer_t::kIdle);
    EXPECT_FALSE(pointer.HasFeedback());
    EXPECT_TRUE(pointer.GetStatusText().empty());
    Click(elsewhere);
    EXPECT_EQ(User().GetRoutes().find(routeKey)->second.points.size(), 2u);
    EXPECT_EQ(User().GetWaypoints().size(), 2u);

    window->OnRulerTool();
    app::Ruler_t& ruler = *window->GetRulerTool();
    Click(last);
    Click(elsewhere);
    ASSERT_EQ(ruler.GetState(), app::Ruler_t::kMeasuring);
    ASSERT_EQ(ruler.GetPoints().size(), 2u);
    QTest::keyClick(Widget(), Qt::Key_Escape);
    pal::gui::Application_t::ProcessEvents(0);
    EXPECT_EQ(ruler.GetState(), app::Ruler_t::kIdle);
    EXPECT_TRUE(ruler.GetPoints().empty());
    EXPECT_TRUE(ruler.GetStatusText().empty());
}

// A click on an unselected waypoint selects it; Shift-click toggles; a box selects what lies in
// it; a click at the window's top-left pixel leaves the selection as it is.
TEST_F(AppVesselTools, ClicksAndBoxesSelect)
{
    const udb::WaypointId_t a = AddWaypoint("A", -60, -40);
    const udb::WaypointId_t b = AddWaypoint("B", 60, 40);
    window->OnPointerTool();
    app::Selection_t& selection = app::Selection_t::Instance();
    Click(ToolsScreen(*window, PositionOf(a)));
    EXPECT_TRUE(selection.ContainsWaypoint(a));
    EXPECT_EQ(selection.WaypointCount(), 1u);
    Click(ToolsScreen(*window, PositionOf(b)), Qt::ShiftModifier);
    EXPECT_EQ(selection.WaypointCount(), 2u);
    Click(ToolsScreen(*window, PositionOf(a)), Qt::ShiftModifier);
    EXPECT_FALSE(selection.ContainsWaypoint(a));
    EXPECT_TRUE(selection.ContainsWaypoint(b));

    // A box around A only.
    const pal::gui::Point_t pa = ToolsScreen(*window, PositionOf(a));
    QTest::mouseMove(Widget(), ToolsQt({pa.x - 20, pa.y - 20}));
    QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, ToolsQt({pa.x - 20, pa.y - 20}));
    QTest::mouseMove(Widget(), ToolsQt({pa.x + 20, pa.y + 20}));
    QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, ToolsQt({pa.x + 20, pa.y + 20}));
    EXPECT_TRUE(selection.ContainsWaypoint(a));
    EXPECT_FALSE(selection.ContainsWaypoint(b));
    EXPECT_FALSE(window->GetPointerTool()->HasFeedback());

    // (QTest takes the point 0, 0 for the widget's middle: the tool is told directly.)
    window->GetPointerTool()->OnLButtonDown(pal::gui::kMkLButton, {0, 0});
    window->GetPointerTool()->OnLButtonUp(0, {0, 0});
    EXPECT_TRUE(selection.ContainsWaypoint(a));
    EXPECT_EQ(selection.Total(), 1u);
}

// Two clicks with the ruler: the status shows the great-circle distance and the bearing between
// the two points as GeographicLib measures them on the map's sphere; a right click finishes.
TEST_F(AppVesselTools, TheRulerShowsTheDistanceAndBearingBetweenTwoClickedPoints)
{
    window->OnRulerTool();
    ASSERT_EQ(window->GetTool(), window->GetRulerTool());
    app::Ruler_t& ruler = *window->GetRulerTool();
    const map::IntPoint_t c = window->GetProjector().GetCenterPoint();
    const pal::gui::Point_t first{c.x - 200, c.y + 150}, second{c.x + 180, c.y - 130};
    Click(first);
    ASSERT_EQ(ruler.GetState(), app::Ruler_t::kMeasuring);
    Click(second);
    QTest::mouseMove(Widget(), ToolsQt({c.x, c.y}));
    QTest::mouseMove(Widget(), ToolsQt(ToolsScreen(*window, ruler.GetPoints().back())));
    pal::gui::Application_t::ProcessEvents(0);
    // Over the map a right click opens the context menu, whose finishing item hands the click to
    // the tool: the tool is told directly here.
    ruler.OnRButtonUp(0, second);
    ASSERT_EQ(ruler.GetState(), app::Ruler_t::kFinished);
    ASSERT_EQ(ruler.GetPoints().size(), 2u);

    const geo::Position_t& p = ruler.GetPoints()[0];
    const geo::Position_t& q = ruler.GetPoints()[1];
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic(6378137.0, 0.0)
        .Inverse(p.GetLatitudeDegrees(), p.GetLongitudeDegrees(), q.GetLatitudeDegrees(), q.GetLongitudeDegrees(), s12, azi1,
                 azi2);
    EXPECT_GT(s12, 500.0);
    EXPECT_NEAR(ruler.GetLength(), s12, 1e-3);
    EXPECT_NEAR(ruler.GetShown().length, s12, 1e-3);
    EXPECT_NEAR(std::remainder(ruler.GetShown().bearing - azi1, 360.0), 0.0, 1e-6);
    EXPECT_EQ(ruler.GetArea(), 0.0);
    // The text shows those figures as the settings format them.
    const std::string text = ruler.GetStatusText();
    const mat::UnitEntry_t& units =
        mat::UnitConverterTable_t::Instance().GetDistanceConverter(app::MapSettings().distanceUnitsType.Get());
    EXPECT_NE(text.find(units.FormatWithUnit(s12, true)), std::string::npos) << text;
    EXPECT_NE(text.find(geo::FormatHeading(geo::Vector_t(p, s12, azi1))), std::string::npos) << text;

    // A right click now clears; so does switching tools.
    ruler.OnRButtonUp(0, second);
    EXPECT_EQ(ruler.GetState(), app::Ruler_t::kIdle);
    EXPECT_TRUE(ruler.GetStatusText().empty());
    Click(first);
    window->OnPointerTool();
    EXPECT_TRUE(ruler.GetPoints().empty());
}

// The marker's triangle: the tip ahead of the centre by half the length plus 3 pixels, the base
// half the length minus 3 behind it, half the width to either side.
TEST(AppVesselShape, TheTriangleFollowsTheHeading)
{
    struct Case_t {
        double heading;
        std::uint32_t length, width;
        pal::gui::Point_t tip, right, left;
    };
    const pal::gui::Point_t c{100, 100};
    const Case_t cases[] = {
        {0, 35, 20, {100, 80}, {110, 114}, {90, 114}},
        {90, 35, 20, {120, 100}, {86, 110}, {86, 90}},
        {180, 35, 20, {100, 120}, {90, 86}, {110, 86}},
        {-90, 24, 16, {85, 100}, {109, 92}, {109, 108}},
        {45, 20, 13, {109, 91}, {99, 109}, {91, 101}},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.heading);
        const app::VesselShape_t shape = app::ComputeVesselShape(c, k.heading, k.length, k.width);
        EXPECT_EQ(shape.tip, k.tip);
        EXPECT_EQ(shape.right, k.right);
        EXPECT_EQ(shape.left, k.left);
    }
    const app::VesselShape_t north = app::ComputeVesselShape(c, 0, 35, 20);
    const pal::gui::Rect_t bounds = north.GetBounds();
    EXPECT_EQ(bounds.left, 89);
    EXPECT_EQ(bounds.top, 79);
    EXPECT_EQ(bounds.right, 111);
    EXPECT_EQ(bounds.bottom, 115);
    EXPECT_THROW(app::VesselSizeFor(4), glo::OutOfRange_t);
    EXPECT_EQ(app::VesselSizeFor(1).mainLength, 35u);
    EXPECT_EQ(app::VesselSizeFor(3).pvtWidth, 90u);
}

// A map window that records the part of it each paint was asked to draw.
class ToolsPaintRecorder_t : public map::Window_t {
public:
    ToolsPaintRecorder_t() : map::Window_t(false) {}
    std::vector<pal::gui::Rect_t> updates;

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override
    {
        updates.push_back(update);
        map::Window_t::OnPaint(dc, update);
    }
};

pal::gui::Rect_t ToolsUnion(pal::gui::Rect_t a, pal::gui::Rect_t b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

TEST_F(AppVesselTools, AMoveRepaintsOnlyWhatTheMarkerLeavesAndCovers)
{
    ToolsPaintRecorder_t view;
    ASSERT_TRUE(view.CreateMapWindow(nullptr, {0, 0, 400, 300}));
    view.PreSubclassWindow();
    view.Show(true);
    demo::OpenFolderProduct(view, ToolsDemoFolder());
    view.SetCenter(ToolsDemoCentre());
    view.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2.0));
    view.UpdateNow();
    const geo::Position_t start = view.GetProjector().ScreenToPosition({200, 150});
    app::Vessel_t marker(view, start, 0.0, app::kVesselRed, 35, 20);
    view.UpdateNow();
    // Drawn (the owner window draws it over the map): the red triangle with its white outline
    // and centre pixel.
    QImage drawn = view.RenderImage().copy();
    {
        pal::gui::Dc_t dc(&drawn);
        marker.Draw(dc);
        dc.End();
    }
    EXPECT_EQ(QColor(drawn.pixel(200, 150)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(drawn.pixel(200, 140)), QColor(255, 0, 0));
    view.updates.clear();

    // The same pixel: nothing to repaint.
    marker.MoveTo(view.GetProjector().ScreenToPosition({200, 150}));
    view.UpdateNow();
    EXPECT_TRUE(view.updates.empty());

    // Ten pixels east, the track log not shown ("DisplayTracks  " 2): the old and new triangles.
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None);
    const app::VesselShape_t old = marker.GetShape();
    marker.MoveTo(view.GetProjector().ScreenToPosition({210, 150}));
    view.UpdateNow();
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0], ToolsUnion(old.GetBounds(), marker.GetShape().GetBounds()));
    EXPECT_FALSE(view.IsRedrawPending());

    // With the track log shown and a one-point log 60 pixels away, its 5 x 5 square too, and
    // the map picture is made again.
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
    udb::Database_t& log = app::Document_t::GetActiveRouteDatabase();
    log.AppendActiveTrackPoint(udb::Trackpoint_t(view.GetProjector().ScreenToPosition({270, 150}), {}), udb::NullFilter_t());
    log.EndTransaction();
    view.updates.clear();
    const app::VesselShape_t before = marker.GetShape();
    marker.MoveTo(view.GetProjector().ScreenToPosition({220, 150}));
    EXPECT_TRUE(view.IsRedrawPending());
    view.UpdateNow();
    ASSERT_EQ(view.updates.size(), 1u);
    const pal::gui::Rect_t expected =
        ToolsUnion(ToolsUnion(before.GetBounds(), marker.GetShape().GetBounds()), pal::gui::Rect_t{268, 148, 272, 152});
    EXPECT_EQ(view.updates[0], expected);
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None);

    // While a tool has feedback (a rubber band) on the window, a move repaints all of it.
    struct BandTool_t : map::AbstTool_t {
        BandTool_t() : map::AbstTool_t(1) {}
        bool HasFeedback() const override { return true; }
    } tool;
    view.AddTool(&tool);
    view.SetTool(&tool);
    view.UpdateNow();
    view.updates.clear();
    marker.MoveTo(view.GetProjector().ScreenToPosition({240, 150}));
    view.UpdateNow();
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0], view.GetClientRect());
    view.SetTool(nullptr);
}

TEST_F(AppVesselTools, WithoutAHeadingTheMarkerCarriesTheNoFixLabel)
{
    const geo::Position_t at = window->GetProjector().ScreenToPosition({320, 240});
    app::Vessel_t marker(*window, at, 0.0, app::kVesselRed, 35, 20);
    marker.UpdateShape();
    QImage with(window->GetClientRect().Width(), window->GetClientRect().Height(), QImage::Format_RGB32);
    with.fill(Qt::black);
    QImage without = with;
    {
        pal::gui::Dc_t dc(&with);
        marker.Draw(dc);
        dc.End();
    }
    marker.hasHeading = false;
    {
        pal::gui::Dc_t dc(&without);
        marker.Draw(dc);
        dc.End();
    }
    int labelPixels = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) ++labelPixels;
    EXPECT_GT(labelPixels, 20);
    // Outside the window: nothing at all, not even the label.
    marker.MoveTo(window->GetProjector().ScreenToPosition({-200, -200}));
    QImage outside(with.size(), QImage::Format_RGB32);
    outside.fill(Qt::black);
    {
        pal::gui::Dc_t dc(&outside);
        marker.Draw(dc);
        dc.End();
    }
    for (int y = 0; y < outside.height(); y += 3)
        for (int x = 0; x < outside.width(); x += 3) ASSERT_EQ(QColor(outside.pixel(x, y)), QColor(Qt::black));
}

// The mini map takes the main map's product when the main map's selection announces it, at zoom
// index 25, and frames the part of the map the main map window shows.
TEST_F(AppVesselTools, TheMiniMapShowsTheMainMapsViewBox)
{
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    app::VesselUpdater_t updater(positions);
    app::MiniMapWindow_t mini;
    ASSERT_TRUE(mini.CreateMapWindow(nullptr, {0, 0, 240, 180}));
    mini.PreSubclassWindow();
    // Joining takes the product the main map shows already: the overview is made long after
    // the product was chosen (it stayed grey, showing nothing but its north arrow, until the
    // product changed).
    mini.Attach(window.get(), &updater, nullptr);
    ASSERT_TRUE(mini.HasProduct());
    EXPECT_EQ(static_cast<std::uint32_t>(mini.GetShownProduct()), window->GetProduct().GetCode());

    window->GetProductSelection().SetProduct(window->GetProduct());
    ASSERT_TRUE(mini.HasProduct());
    EXPECT_EQ(static_cast<std::uint32_t>(mini.GetShownProduct()), window->GetProduct().GetCode());
    const unsigned levels = mini.GetScale().GetTable().GetLevelCount();
    EXPECT_EQ(mini.GetScale().GetLevel(), levels - 1 - std::min(25u, levels - 1));

    // Without a route only the background and the message.
    mini.SetCenter(window->GetProjector().GetCenter());
    EXPECT_TRUE(mini.IsNoRoute());
    const QImage empty = mini.RenderImage().copy();
    EXPECT_TRUE(mini.GetDrawnViewFrame().empty());
    // The message in black by day over the plain background: nothing of the map.
    const QRgb background = empty.pixel(1, 1);
    int text = 0, other = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) {
            const QRgb p = empty.pixel(x, y);
            if (p == background) continue;
            if (qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128) ++text;
            else ++other;
        }
    EXPECT_GT(text, 50);
    EXPECT_LT(other, text);

    // The main map several times as detailed as the mini map: its view is a frame of that
    // share of its size in the middle of the mini map.
    mini.SetNoRoute(false);
    window->GetScale().SetScale(mini.GetProjector().GetScale() / 8);
    window->SetCenter(mini.GetProjector().GetCenter());
    const double share = window->GetProjector().GetScale() / mini.GetProjector().GetScale();
    ASSERT_LT(share, 0.3);
    const QImage image = mini.RenderImage();
    const std::vector<pal::gui::Point_t> frame = mini.GetDrawnViewFrame();
    ASSERT_EQ(frame.size(), 4u);
    const pal::gui::Rect_t main = window->GetClientRect();
    EXPECT_NEAR(frame[1].x - frame[0].x, main.Width() * share, 2.0);
    EXPECT_NEAR(frame[3].y - frame[0].y, main.Height() * share, 2.0);
    EXPECT_EQ(frame[1].y, frame[0].y);
    EXPECT_EQ(frame[3].x, frame[0].x);
    EXPECT_NEAR((frame[0].x + frame[2].x) / 2.0, 120.0, 2.0);
    EXPECT_NEAR((frame[0].y + frame[2].y) / 2.0, 90.0, 2.0);
    // The frame is on the picture: the middle of its top and left edges in the frame colour.
    const pal::gui::Color_t colour = map::PaletteColor(1);
    const QColor expected(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    EXPECT_EQ(QColor(image.pixel((frame[0].x + frame[1].x) / 2, frame[0].y)), expected);
    EXPECT_EQ(QColor(image.pixel(frame[0].x, (frame[0].y + frame[3].y) / 2)), expected);

    // Panning the main map moves the frame by the same ground distance.
    window->PanBy(80, 0);
    mini.RenderImage();
    ASSERT_EQ(mini.GetDrawnViewFrame().size(), 4u);
    EXPECT_NEAR(mini.GetDrawnViewFrame()[0].x - frame[0].x, 80 * share, 1.0);
}

// The mini map with an active route S -> T -> U (east, then north) under guidance: a selected
// point turns the map so that the route into it runs upwards and draws the turn arrows; vessel
// updates are dropped while the page says there is no route.
TEST_F(AppVesselTools, TheMiniMapTurnsAlongTheArrivingLegAndDrawsTheTurnArrows)
{
    udb::Database_t& active = app::Document_t::GetActiveRouteDatabase();
    const map::Projector_t& main = window->GetProjector();
    const map::IntPoint_t c = main.GetCenterPoint();
    auto put = [&](const char* name, int dx, int dy) {
        udb::Waypoint_t record;
        record.position = main.ScreenToPosition({c.x + dx, c.y + dy});
        active.InsertWaypoint(udb::WaypointId_t(name), record);
        return udb::WaypointId_t(name);
    };
    const udb::WaypointId_t s = put("S", -100, 0), t = put("T", 0, 0), u = put("U", 0, -100);
    udb::Route_t route;
    route.AppendWaypoint(s, udb::Path_t());
    route.AppendWaypoint(t, udb::Path_t(s, t, active));
    route.AppendWaypoint(u, udb::Path_t(t, u, active));
    udb::RouteId_t key("ACTIVE");
    active.InsertRoute(key, route);
    active.EndTransaction();
    app::navigatorStateForTests = [] { return 5; };

    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    app::VesselUpdater_t updater(positions);
    app::MiniMapWindow_t mini;
    ASSERT_TRUE(mini.CreateMapWindow(nullptr, {0, 0, 240, 180}));
    mini.PreSubclassWindow();
    mini.Attach(window.get(), &updater, nullptr);
    window->GetProductSelection().SetProduct(window->GetProduct());

    // No route yet: vessel updates make no marker.
    const glo::Optional_t<geo::Position_t> at(active.GetWaypoints().find(t)->second.position);
    mini.UpdateVessel(at, glo::Optional_t<double>(90.0));
    EXPECT_EQ(mini.GetVesselMarker(), nullptr);
    mini.SetNoRoute(false);
    mini.UpdateVessel(at, glo::Optional_t<double>(90.0));
    ASSERT_NE(mini.GetVesselMarker(), nullptr);
    EXPECT_EQ(mini.GetVesselMarker()->length, 24u);
    EXPECT_EQ(mini.GetVesselMarker()->width, 16u);
    EXPECT_EQ(mini.GetVesselMarker()->GetColour(), app::kVesselRed);

    // The first point: north up, and the arrow only at the next announced point (T).
    mini.SetSelectedPoint(s);
    EXPECT_EQ(mini.GetProjector().GetAngle(), 0.0);
    mini.RenderImage();
    ASSERT_EQ(mini.GetDrawnTurnArrows().size(), 1u);
    const pal::gui::Point_t tScreen = ToolsScreen(mini, active.GetWaypoints().find(t)->second.position);
    bool throughT = false;
    for (const pal::gui::Point_t& q : mini.GetDrawnTurnArrows()[0]) throughT |= std::abs(q.x - tScreen.x) <= 1 && std::abs(q.y - tScreen.y) <= 1;
    EXPECT_TRUE(throughT);

    // T: the leg from S arrives eastwards, so the map turns by -90 degrees; the arrow is at T.
    EXPECT_EQ(mini.GetDirectionArrow().GetDirection(), 0.0);  // the north arrow, north up
    mini.SetSelectedPoint(t);
    EXPECT_NEAR(mini.GetProjector().GetAngle(), -90.0, 0.01);
    mini.RenderImage();
    ASSERT_EQ(mini.GetDrawnTurnArrows().size(), 1u);
    EXPECT_NEAR(mini.GetDirectionArrow().GetDirection(), -90.0, 0.01);  // and turned with the map
    // Turned: the route into T runs upwards, so S lies straight below T on the screen.
    const pal::gui::Point_t sScreen = ToolsScreen(mini, active.GetWaypoints().find(s)->second.position);
    const pal::gui::Point_t tTurned = ToolsScreen(mini, active.GetWaypoints().find(t)->second.position);
    EXPECT_NEAR(sScreen.x, tTurned.x, 1);
    EXPECT_GT(sScreen.y, tTurned.y);

    // The page says the route is gone: the selected point is dropped, updates ignored again.
    mini.SetNoRoute(true);
    EXPECT_FALSE(mini.GetSelectedPoint().IsSet());
    app::navigatorStateForTests = nullptr;
}

// Route edits with the pointer on the selected route A -> B -> C: extending after its last point
// (a release on that point adds nothing, each release elsewhere one more point), inserting a via
// point into a leg (a release on one of the leg's ends changes nothing), moving a via point (onto
// a neighbour changes nothing); each edit is one undo step; legs are straight.
class AppPointerEdits : public AppVesselTools {
protected:
    void SetUp() override
    {
        AppVesselTools::SetUp();
        a = AddWaypoint("A", -150, 0);
        b = AddWaypoint("B", 0, 0);
        c = AddWaypoint("C", 150, 0);
        udb::Route_t route;
        route.AppendWaypoint(a, udb::Path_t());
        route.AppendWaypoint(b, udb::Path_t(a, b, User()));
        route.AppendWaypoint(c, udb::Path_t(b, c, User()));
        User().InsertRoute(key, route);
        User().EndTransaction();
        window->OnPointerTool();
        app::Selection_t::Instance().AddRoute(key);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const udb::RouteWaypoint_t& point : User().GetRoutes().begin()->second.points)
            names.push_back(point.id.name.GetText());
        return names;
    }
    pal::gui::Point_t At(const udb::WaypointId_t& w) const { return ToolsScreen(*window, PositionOf(w)); }
    pal::gui::Point_t Offset(int dx, int dy) const
    {
        const map::IntPoint_t p = window->GetProjector().GetCenterPoint();
        return {p.x + dx, p.y + dy};
    }
    // Every leg of the stored route runs straight from its point to the next.
    void ExpectStraightLegs() const
    {
        const udb::Route_t& route = User().GetRoutes().begin()->second;
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(route.points[i].leg.points.size(), 2u);
            EXPECT_EQ(route.points[i].leg.points.front(), PositionOf(route.points[i].id));
            EXPECT_EQ(route.points[i].leg.points.back(), PositionOf(route.points[i + 1].id));
        }
        EXPECT_TRUE(route.points.back().leg.points.empty());
    }
    app::Pointer_t& Tool() const { return *window->GetPointerTool(); }
    udb::WaypointId_t a, b, c;
    udb::RouteId_t key{"R"};
};

TEST_F(AppPointerEdits, ExtendingAfterTheLastPoint)
{
    Click(At(c));
    ASSERT_EQ(Tool().GetState(), app::Pointer_t::kExtendBack);
    EXPECT_EQ(Tool().GetCursor(), app::Pointer_t::kEditCursor);
    Click(At(c));  // on the last point itself: nothing
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    QTest::mouseMove(Widget(), ToolsQt(Offset(150, 120)));
    Click(Offset(150, 120));
    ASSERT_EQ(Names().size(), 4u);
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kExtendBack);
    Click(Offset(30, 200));  // again, from the new end
    ASSERT_EQ(Names().size(), 5u);
    ExpectStraightLegs();
    Tool().Reset();
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kIdle);
    document->OnEditUndo();
    EXPECT_EQ(Names().size(), 4u);
    document->OnEditUndo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

    // Extending in front of the first point.
    Click(At(a));
    ASSERT_EQ(Tool().GetState(), app::Pointer_t::kExtendFront);
    Click(Offset(-150, 150));
    ASSERT_EQ(Names().size(), 4u);
    EXPECT_EQ(Names()[1], "A");
    ExpectStraightLegs();
}

TEST_F(AppPointerEdits, InsertingAndMovingViaPoints)
{
    // A click on the leg A-B (no point there) starts inserting; the map shows every route.
    app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
    Click(Offset(-75, 0));
    ASSERT_EQ(Tool().GetState(), app::Pointer_t::kInsertVia);
    Click(At(a));  // one of the leg's own ends: nothing, the edit goes on
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kInsertVia);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(Tool().CanDropAtCursor(At(a)));
    EXPECT_TRUE(Tool().CanDropAtCursor(Offset(-75, 90)));
    Click(Offset(-75, 90));
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kIdle);
    ASSERT_EQ(Names().size(), 4u);
    EXPECT_EQ(Names()[0], "A");
    EXPECT_EQ(Names()[2], "B");
    ExpectStraightLegs();
    document->OnEditUndo();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

    // A click on B (a via point of the selected route) starts moving it.
    Click(At(b));
    ASSERT_EQ(Tool().GetState(), app::Pointer_t::kMoveVia);
    EXPECT_EQ(Tool().GetCursor(), app::Pointer_t::kMoveCursor);
    Click(At(c));  // onto a neighbour: nothing
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kMoveVia);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    Click(Offset(0, -110));
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kIdle);
    const std::vector<std::string> moved = Names();
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_NE(moved[1], "B");
    ExpectStraightLegs();
    app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::Active);
}

// The database's reactions during an edit: renaming the route keeps the edit going under the new
// name, erasing it ends the edit.
TEST_F(AppPointerEdits, RenamingTheRouteKeepsTheEditErasingItEndsIt)
{
    Click(At(c));
    ASSERT_EQ(Tool().GetState(), app::Pointer_t::kExtendBack);
    const udb::RouteId_t renamed("Renamed");
    User().ChangeRouteKey(key, renamed);
    User().EndTransaction();
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kExtendBack);
    EXPECT_EQ(Tool().GetEditedRoute().name.GetText(), "Renamed");
    Click(Offset(150, 120));
    EXPECT_EQ(User().GetRoutes().find(renamed)->second.points.size(), 4u);
    User().EraseRoute(renamed);
    User().EndTransaction();
    EXPECT_EQ(Tool().GetState(), app::Pointer_t::kIdle);
}

// A double click opens the properties of what lies under it: a user waypoint's, else a route's,
// else the track log's and then the user track's, one after the other.
TEST_F(AppVesselTools, ADoubleClickOpensThePropertiesOfWhatLiesThere)
{
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::All);
    window->OnPointerTool();
    std::vector<std::string> opened;
    app::Pointer_t& tool = *window->GetPointerTool();
    tool.dialogs.waypoint = [&](const udb::WaypointId_t& k) { opened.push_back("waypoint " + k.name.GetText()); };
    tool.dialogs.route = [&](const udb::RouteId_t& k) { opened.push_back("route " + k.name.GetText()); };
    tool.dialogs.track = [&](const udb::TrackId_t& k, udb::Database_t& db, const geo::Position_t&) {
        opened.push_back(std::string(&db == &app::Document_t::GetDatabase() ? "user track " : "log ") + k.Text());
    };
    const map::Projector_t& projector = window->GetProjector();
    const map::IntPoint_t c = projector.GetCenterPoint();
    udb::Track_t track;
    track.AppendPoint(udb::Trackpoint_t(projector.ScreenToPosition({c.x - 100, c.y + 50}), {}));
    track.AppendPoint(udb::Trackpoint_t(projector.ScreenToPosition({c.x + 100, c.y + 50}), {}));
    User().InsertTrack(udb::TrackId_t("Walk"), track);
    User().EndTransaction();
    udb::Database_t& log = app::Document_t::GetActiveRouteDatabase();
    log.InsertTrack(udb::TrackId_t("Log"), track);
    log.EndTransaction();
    const udb::WaypointId_t w = AddWaypoint("W", 0, -80);

    QTest::mouseDClick(Widget(), Qt::LeftButton, Qt::NoModifier, ToolsQt({c.x, c.y + 50}));
    EXPECT_EQ(opened, (std::vector<std::string>{"log Log", "user track Walk"}));
    opened.clear();
    QTest::mouseDClick(Widget(), Qt::LeftButton, Qt::NoModifier, ToolsQt(ToolsScreen(*window, PositionOf(w))));
    EXPECT_EQ(opened, (std::vector<std::string>{"waypoint W"}));
    app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None);
}

// A click near a named map feature snaps the ruler's point onto it and names the point after it;
// three points enclose an area, shown while the cursor stands on the last point.
TEST_F(AppVesselTools, TheRulerSnapsToAFeatureAndMeasuresTheAreaOfThreePoints)
{
    window->OnRulerTool();
    app::Ruler_t& ruler = *window->GetRulerTool();
    // Town Hall of the demo town: 150 map units east and 40 north of the centre (24-bit units).
    const geo::Position_t hall((2449008 + 40) * 256, (435742 + 150) * 256);
    const pal::gui::Point_t hallScreen = ToolsScreen(*window, hall);
    Click({hallScreen.x + 3, hallScreen.y - 2});
    ASSERT_EQ(ruler.GetPoints().size(), 1u);
    const pal::gui::Point_t first = ToolsScreen(*window, ruler.GetPoints()[0]);
    EXPECT_EQ(first, hallScreen);
    const map::IntPoint_t c = window->GetProjector().GetCenterPoint();
    Click({c.x + 250, c.y + 180});
    Click({c.x - 230, c.y + 170});
    ASSERT_EQ(ruler.GetPoints().size(), 3u);
    const app::RulerFigures_t expected = app::MeasurePath(ruler.GetPoints());
    EXPECT_GT(expected.area, 1e4);
    EXPECT_NEAR(ruler.GetArea(), expected.area, 1e-6 * expected.area);
    EXPECT_NEAR(ruler.GetLength(), expected.length, 1e-6);
    ruler.OnRButtonUp(0, {c.x - 230, c.y + 170});
    ASSERT_EQ(ruler.GetState(), app::Ruler_t::kFinished);
    // Finished: the figures stay, the bearing runs from the first to the last point.
    EXPECT_NEAR(ruler.GetShown().area, expected.area, 1e-6 * expected.area);
    EXPECT_NE(ruler.GetStatusText().find("Town Hall"), std::string::npos) << ruler.GetStatusText();
}

} // namespace
