// APP_RoutesPageBench.cpp - the routes page of the information pages over 1,000 stored routes of
// 2 stops and 48 generated points each, offscreen: the form view shown on the routes page (every
// row with its length, time, heading and via count), and the page filled again after a change of
// the routes. Each figure is the median of 7 runs.
//
// Goal: the page fills under 100 ms.

#include "app/APP_FormView.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "APP_RouteBenchSupport.h"

#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace routeedit_bench;
constexpr int kRoutes = 1000;
constexpr int kPoints = 50;
constexpr std::uint32_t kRoutesPageCommand = 33878;

void StoreRoutes(udb::Database_t& db)
{
    for (int r = 0; r < kRoutes; ++r) {
        udb::Route_t route;
        for (int p = 0; p < kPoints; ++p) {
            udb::WaypointId_t id(udb::Name_t("R" + std::to_string(r) + "P" + std::to_string(p)));
            if (p != 0 && p != kPoints - 1) id.refBytes[0] = 31;
            db.InsertNewWaypoint(id, udb::Waypoint_t(Deg(47.0 + r * 1e-4 + p * 1e-5, 9.5 + p * 1e-5), 1.5, "", {}, -1));
            route.points.emplace_back(id, udb::Path_t());
        }
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i)
            route.points[i].leg = udb::Path_t(route.points[i].id, route.points[i + 1].id, db);
        route.UpdateBox();
        udb::RouteId_t key{udb::Name_t("Route " + std::to_string(r))};
        db.InsertRoute(key, route);
    }
    db.EndTransaction();
}

} // namespace

int main(int argc, char** argv)
{
    support::TempDir_t scratch;
    ::setenv("VELMOR_REGISTRY_DIR", scratch.Path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pal::gui::Application_t app(argc, argv);
    app::Document_t document(scratch.Path() + "/", "WPT", 10);
    StoreRoutes(document.GetDatabase());
    app::ColorSchemeMonitor_t colours([] { return app::Scheme_t::Day; }, glo::Optional_t<geo::Position_t>());
    std::vector<double> shown, refilled;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        app::Registry_t::Instance().activePage.Set(0);
        app::FormView_t view(app::Registry_t::Instance(), &colours);
        view.resize(700, 300);
        view.show();
        pal::gui::Application_t::ProcessEvents(20);
        auto t = Clock_t::now();
        view.OnSelectPage(kRoutesPageCommand);
        pal::gui::Application_t::ProcessEvents(0);
        shown.push_back(MsSince(t));
        auto* page = dynamic_cast<app::ListPage_t*>(view.GetSheet().GetAppPage(1));
        if (page != nullptr) rows = page->GetList().Tree()->topLevelItemCount();
        // A change of one route: the page lists the routes again.
        udb::Database_t& db = document.GetDatabase();
        const udb::RouteId_t first = db.GetRoutes().begin()->first;
        t = Clock_t::now();
        db.ChangeRouteKey(first, udb::RouteId_t{udb::Name_t("Route renamed " + std::to_string(run))});
        db.EndTransaction();
        pal::gui::Application_t::ProcessEvents(0);
        refilled.push_back(MsSince(t));
    }
    // The same rename without the page: what the database itself takes.
    std::vector<double> alone;
    for (int run = 0; run < kRuns; ++run) {
        udb::Database_t& db = document.GetDatabase();
        const udb::RouteId_t first = db.GetRoutes().begin()->first;
        const auto t = Clock_t::now();
        db.ChangeRouteKey(first, udb::RouteId_t{udb::Name_t("Route alone " + std::to_string(run))});
        db.EndTransaction();
        pal::gui::Application_t::ProcessEvents(0);
        alone.push_back(MsSince(t));
    }
    std::printf("the rename without the page: %.1f ms\n", Median(alone));
    const double s = Median(shown), f = Median(refilled);
    std::printf("routes page with %d routes (%d rows): shown %.1f ms, filled again after a rename %.1f ms\n", kRoutes, rows, s, f);
    std::printf("  goal: the page fills < 100 ms: %s\n", Verdict(s < 100 && f < 100));
    return 0;
}
