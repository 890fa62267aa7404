// The route dialog over the main map window of the demo town (a process of its own: the demo's
// catalogue becomes the process's): while the dialog is open the map draws the route being
// edited, also where the user's routes are hidden, and after Cancel the map is as it was.

#include "DemoView.h"

#include "app/routeedit/APP_RouteDialog.h"
#include "app/shell/APP_Document.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "fnd/dlg/FND_NearestDialog.h"
#include "map/MAP_Registry.h"
#include "support/SUP_DemoTownMap.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

udb::WaypointId_t Id(const char* name) { return udb::WaypointId_t(udb::Name_t(name)); }

// The map's posted paint requests handled: true when the map drew its overlays again (a change
// of the user data alone marks them, without asking for a paint).
bool Painted(const app::MapWindow_t& window)
{
    QApplication::processEvents();
    return !window.IsOverlayDirty();
}

// A document over a scratch folder and the main map on the demo town at 2 m a pixel, standing
// still, the route dialogs connected to it.
struct DemoTown_t {
    DemoTown_t()
    {
        support::OpenDemoTownMap(window);
        window.SetCenter(geo::Position_t(2449008 * 256, 435742 * 256));
        window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
        window.SetFollowFlags({false, false});
        app::ConnectRouteDialogs(&window);
    }
    const std::string& folder = support::DemoTownFolder();
    support::TempDir_t data;
    app::Document_t document{data.Path() + "/", "WPT", 10};
    app::MapWindow_t window;
};

} // namespace

TEST(AppRouteDialogOnTheMap, TheEditedRouteIsDrawnWhileTheDialogIsOpenAndCancelTakesItBack)
{
    DemoTown_t town;
    app::MapWindow_t& window = town.window;
    const auto routesShown = app::MapSettings().displayRoutes.Get();
    app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::None);

    udb::Database_t& db = app::Document_t::GetDatabase();
    const map::Projector_t& projector = window.GetProjector();
    for (const auto& [name, x] : {std::pair<const char*, int>{"A", 100}, {"B", 400}}) {
        udb::Waypoint_t w;
        w.position = projector.ScreenToPosition({x, 200});
        db.InsertWaypoint(Id(name), w);
    }
    db.EndTransaction();
    app::Selection_t::Instance().Clear();
    window.Redraw();
    const QImage before = window.RenderImage();
    {
        app::RouteDialog_t dialog(db, udb::RouteId_t(), false, &window, window.GetWidget());
        dialog.show();
        app::RouteStopsPage_t& page = dialog.StopsPage();
        page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), Id("A")));
        (void)Painted(window);
        page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), Id("B")));
        EXPECT_TRUE(Painted(window)) << "the map is painted again after an edit";
        ASSERT_EQ(db.GetRoutes().size(), 1u);
        const QImage open = window.RenderImage();
        EXPECT_NE(open.pixel(250, 200), before.pixel(250, 200)) << "the straight leg from A to B is drawn";
        dialog.reject();
        EXPECT_TRUE(db.GetRoutes().empty());
        EXPECT_TRUE(Painted(window)) << "the map is painted again on Cancel";
    }
    const QImage after = window.RenderImage();
    EXPECT_EQ(after.pixel(250, 200), before.pixel(250, 200)) << "the map is as it was";
    app::MapSettings().displayRoutes.Set(routesShown);
    app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
    entry.newRouteDialog = nullptr;
    entry.routeDialog = nullptr;
    entry.editedRoute = nullptr;
}

// The stops list's Find Near This Stop searches around the selected stop (the user's waypoints
// nearest first) and puts the chosen place before it; Find Nearest searches around the map.
TEST(AppRouteDialogOnTheMap, AStopFoundNearTheSelectedStopGoesBeforeIt)
{
    DemoTown_t town;
    app::MapWindow_t& window = town.window;
    udb::Database_t& db = app::Document_t::GetDatabase();
    const map::Projector_t& projector = window.GetProjector();
    // Along one line: A, then C 150 px on, then B 300 px on; the map's centre lies elsewhere.
    for (const auto& [name, x] : {std::pair<const char*, int>{"A", 20}, {"C", 170}, {"B", 320}}) {
        udb::Waypoint_t w;
        w.position = projector.ScreenToPosition({x, 20});
        db.InsertWaypoint(Id(name), w);
    }
    db.EndTransaction();
    app::Selection_t::Instance().Clear();
    std::vector<std::vector<std::string>> found;
    const auto previous = fnd::NearestDialog_t::Runner();
    fnd::NearestDialog_t::Runner() = [&found](fnd::NearestDialog_t& d) {
        const int waypoints = d.TypeCombo()->findData(QVariant(qint64(201)));
        if (waypoints < 0) return static_cast<int>(QDialog::Rejected);
        d.TypeCombo()->setCurrentIndex(waypoints);
        d.DistanceEdit()->setText("5");
        d.ContainingEdit()->clear();
        d.OnFind();
        found.emplace_back();
        for (const fnd::FindResult_t& r : d.Results()) found.back().push_back(r.name);
        if (d.Results().size() < 2) return static_cast<int>(QDialog::Rejected);
        d.Select(1);  // the second nearest
        d.accept();
        return d.result();
    };
    {
        app::RouteDialog_t dialog(db, udb::RouteId_t(), false, &window, window.GetWidget());
        dialog.show();
        app::RouteStopsPage_t& page = dialog.StopsPage();
        page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), Id("A")));
        page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), Id("B")));
        page.Refresh(0);  // A
        EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdFindNearStop));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], (std::vector<std::string>{"A", "C", "B"}));
        std::vector<std::string> stops;
        for (const auto& stop : app::StopsOf(db.GetRoutes().begin()->second)) stops.push_back(stop.name.GetText());
        EXPECT_EQ(stops, (std::vector<std::string>{"C", "A", "B"}));
        // Not on the end row: it is no stop to search around.
        page.Refresh(page.Stops().EndRow());
        EXPECT_FALSE(page.Command(app::RouteStopsPage_t::kCmdFindNearStop)->isEnabled());
        EXPECT_TRUE(page.Command(app::RouteStopsPage_t::kCmdFindNearest)->isEnabled());
        dialog.reject();
    }
    fnd::NearestDialog_t::Runner() = previous;
    app::NavigationEntry_t::Instance() = app::NavigationEntry_t();
}
