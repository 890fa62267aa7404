// Tarvik's find-by-name and recent dialogs over the Liechtenstein product: the waypoint results
// follow a rename and a deletion made in a waypoint dialog opened from the dialog; the route
// stops page's dialog has no Waypoint button; Go To beside OK guides to the result; the Waypoint
// button makes a user waypoint at the ground's elevation and remembers the place; a city
// point's popup carries its picture, a waypoint's its symbol; points of interest have properties
// when their map gives their extended information; a result of a product that is no longer
// installed leaves the map on its product. A waypoint search that finds some shows every
// waypoint category; Cancel restores it.

#include "FND_AppWindow.h"
#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_FindNameDialog.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_MapWindowFind.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_NewWaypointDialog.h"
#include "app/views/APP_Selection.h"
#include "fnd/FND_MapCitySearch.h"
#include "fnd/FND_RecentResults.h"
#include "fnd/dlg/FND_ResultOnMap.h"
#include "map/draw/MAP_MplProperties.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mpl/MPL_SearchParameters.h"
#include "geo/GEO_Vector.h"
#include "mpl/MPL_MapDirectory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

class FndAppNameDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fndtest::LiechtensteinProductFolder().empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
        document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
        window = fndtest::MakeLiechtensteinWindow();
        directory = mpl::OpenMapDirectoryForProduct(window->GetProduct().GetCode());
    }
    void TearDown() override
    {
        app::NavigationEntry_t::Instance().goTo = nullptr;
        window.reset();
        document.reset();
    }
    void AddWaypoint(const std::string& name, std::int32_t north)
    {
        udb::Waypoint_t w;
        w.position = geo::Position_t(fndtest::VaduzCentre().GetLatitude() + north, fndtest::VaduzCentre().GetLongitude());
        app::Document_t::GetDatabase().InsertWaypoint(udb::WaypointId_t(udb::Name_t(name)), w);
        app::Document_t::GetDatabase().EndTransaction();
    }
    std::vector<std::string> Names(const fnd::FindDialogBase_t& dialog)
    {
        std::vector<std::string> names;
        for (const fnd::FindResult_t& r : dialog.Results()) names.push_back(r.name);
        return names;
    }
    support::TempDir_t data;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::MapWindow_t> window;
    mpl::MapDirectory_t* directory = nullptr;
};

TEST_F(FndAppNameDialog, WaypointResultsFollowEditsMadeFromTheDialog)
{
    ASSERT_NE(directory, nullptr);
    AddWaypoint("Aa", 0);
    AddWaypoint("AB1", 1000);
    AddWaypoint("abc", 2000);
    AddWaypoint("Ac", 3000);
    udb::Database_t& database = app::Document_t::GetDatabase();
    app::MapFindView_t view(*window);
    app::CurrentWaypointCategory() = 3;
    app::FindNameDialog_t dialog(*directory, view, fnd::FindNameDialog_t::kWaypointPage, *window, &database,
                                 app::FindMode_t::kMapWindow);
    ASSERT_EQ(dialog.Pages()->currentIndex(), fnd::FindNameDialog_t::kWaypointPage);
    dialog.WaypointName()->setText("zz");
    dialog.Find();
    EXPECT_EQ(app::CurrentWaypointCategory(), 3) << "nothing found: the category stays";
    dialog.WaypointName()->setText("ab");
    dialog.Find();
    ASSERT_EQ(Names(dialog), (std::vector<std::string>{"AB1", "abc"}));
    EXPECT_EQ(app::CurrentWaypointCategory(), app::kAllWaypointCategories) << "the views show the results' waypoints";
    EXPECT_TRUE(dialog.PropertiesButton()->isEnabled()) << "a waypoint's properties";

    struct Case_t {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> results;
        const char* selected;  // null: none
    };
    const Case_t cases[] = {
        {"renamed, still matching: selected under its new name",
         [&] {
             database.ChangeWaypointKey(udb::WaypointId_t(udb::Name_t("abc")), udb::WaypointId_t(udb::Name_t("ABD")));
             database.EndTransaction();
         },
         {"AB1", "ABD"}, "ABD"},
        {"renamed out of the search: nothing selected",
         [&] {
             database.ChangeWaypointKey(udb::WaypointId_t(udb::Name_t("ABD")), udb::WaypointId_t(udb::Name_t("Zed")));
             database.EndTransaction();
         },
         {"AB1"}, nullptr},
    };
    for (const Case_t& c : cases) {
        dialog.Select(1 < dialog.Results().size() ? 1 : 0);
        dialog.WhileEditingWaypoints(c.edit);
        EXPECT_EQ(Names(dialog), c.results) << c.what;
        const int selected = dialog.SelectedIndex();
        if (c.selected == nullptr) {
            EXPECT_EQ(selected, -1) << c.what;
        } else {
            ASSERT_GE(selected, 0) << c.what;
            EXPECT_EQ(dialog.Results()[std::size_t(selected)].name, c.selected) << c.what;
        }
    }
    // Deleted: the search again, its first result selected.
    AddWaypoint("ABE", 4000);
    dialog.Find();
    dialog.Select(1);
    dialog.WhileEditingWaypoints([&] {
        database.EraseWaypoint(udb::WaypointId_t(udb::Name_t("ABE")));
        database.EndTransaction();
    });
    EXPECT_EQ(Names(dialog), std::vector<std::string>{"AB1"});
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    // Edits not made from the dialog leave it alone.
    database.EraseAllWaypoints();
    database.EndTransaction();
    EXPECT_EQ(Names(dialog), std::vector<std::string>{"AB1"});
    dialog.reject();
    EXPECT_EQ(app::CurrentWaypointCategory(), 3) << "Cancel: the category the views showed";
}

TEST_F(FndAppNameDialog, NoWaypointButtonForRouteStopsGoToGuidesAndAPlaceBecomesAWaypoint)
{
    ASSERT_NE(directory, nullptr);
    udb::Database_t& database = app::Document_t::GetDatabase();
    app::MapFindView_t view(*window);
    // A waypoint's properties from the route stops page are a route stop's.
    AddWaypoint("Stop", 0);
    for (app::FindMode_t mode : {app::FindMode_t::kMapWindow, app::FindMode_t::kRouteStops}) {
        app::FindNameDialog_t dialog(*directory, view, fnd::FindNameDialog_t::kWaypointPage, *window, &database, mode);
        dialog.show();
        EXPECT_EQ(dialog.WaypointButton()->isVisible(), mode == app::FindMode_t::kMapWindow);
        dialog.WaypointName()->setText("Stop");
        dialog.Find();
        ASSERT_EQ(Names(dialog), std::vector<std::string>{"Stop"});
        dialog.Select(0);
        std::string title;
        app::NewWaypointDialog_t::Runner() = [&](app::NewWaypointDialog_t& w) {
            title = w.windowTitle().toStdString();
            return false;
        };
        dialog.PropertiesButton()->click();
        app::NewWaypointDialog_t::Runner() = [](app::NewWaypointDialog_t& w) { return w.exec() == QDialog::Accepted; };
        EXPECT_EQ(title, mode == app::FindMode_t::kMapWindow ? app::Text(62000, {"Stop"}) : app::Text(9154));
        EXPECT_NE(app::Text(62000, {"Stop"}), app::Text(9154));
        dialog.reject();
    }
    // Recent Finds with the product routable: Go To beside OK guides to the chosen place.
    fnd::FindResult_t place;
    place.searchType = fnd::FindResult_t::Address;
    place.name = "Somewhere";
    place.productId = window->GetProduct().GetCode();
    place.position = fndtest::VaduzCentre();
    fnd::Registry_t& settings = fnd::Registry_t::Instance();
    fnd::AddRecentResult(settings.recentResults, place, settings.RecentLimit(), 4000000000LL);
    std::vector<std::string> guided;
    app::NavigationEntry_t::Instance().goTo = [&](const udb::WaypointId_t& key) { guided.push_back(key.name.GetText()); };
    app::ConnectFindEntries(window.get());
    bool offered = false;
    fnd::RecentDialog_t::Runner() = [&](fnd::RecentDialog_t& d) {
        offered = d.ExtraButton() != nullptr;
        if (!offered || d.Results().empty()) return int(QDialog::Rejected);
        d.Select(0);
        d.ExtraButton()->click();
        return d.result();
    };
    const bool routable = window->GetProduct().GetRoutingFlag() != 0;
    EXPECT_TRUE(app::NavigationEntry_t::Instance().findRecent(std::string()));
    fnd::RecentDialog_t::Runner() = [](fnd::RecentDialog_t& d) { return d.exec(); };
    EXPECT_EQ(offered, routable);
    if (routable) EXPECT_EQ(guided, std::vector<std::string>{"Somewhere"});

    // The Waypoint button on a place: a user waypoint at its ground's elevation (where the maps
    // give one), and the place remembered.
    fnd::FindResult_t hall = place;
    hall.name = "Hall";
    app::NewWaypointDialog_t::Runner() = [](app::NewWaypointDialog_t&) { return true; };
    app::RunFindWaypoint(hall, nullptr, window.get());
    app::NewWaypointDialog_t::Runner() = [](app::NewWaypointDialog_t& w) { return w.exec() == QDialog::Accepted; };
    const auto& waypoints = database.GetWaypoints();
    const auto made = waypoints.find(udb::WaypointId_t(udb::Name_t("Hall")));
    ASSERT_NE(made, waypoints.end());
    EXPECT_EQ(made->first.type, udb::WaypointId_t::kUser);
    const glo::Optional_t<double> ground = window->GetElevation(place.position);
    ASSERT_EQ(made->second.position.GetElevation().IsSet(), ground.IsSet());
    if (ground.IsSet()) EXPECT_DOUBLE_EQ(made->second.position.GetElevation().Get(), ground.Get());
    const std::vector<fnd::FindResult_t> recent =
        fnd::LoadRecentResults(settings.recentResults, settings.RecentLimit(), fnd::InstalledProducts());
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front().name, "Hall");
}

TEST_F(FndAppNameDialog, PopupsCarryTheResultsPicturesAndGoneProductsStay)
{
    const std::vector<std::shared_ptr<mpl::Map_t>> maps = fnd::OpenProductDetailMaps(window->GetProduct().GetCode());
    ASSERT_FALSE(maps.empty());
    // A city point of the map: its popup with the point's picture, at the point.
    std::size_t cities = 0;
    for (const std::shared_ptr<mpl::Map_t>& map : maps) {
        for (const fnd::FindResult_t& own : fnd::FindMapCities(map, "Vaduz", 5, window->GetProduct().GetCode())) {
            fnd::FeatureHit_t hit;
            hit.featureId = own.featureId;
            hit.kind = 1;
            hit.subtype = own.subtype;
            fnd::FindResult_t city = fnd::MakeFeatureResult(map, window->GetProduct().GetCode(), hit, fnd::FindResult_t::City);
            ++cities;
            window->ErasePopupsNow();
            fnd::ShowOnMap(city, *window);
            ASSERT_TRUE(window->HasPopupRequest());
            EXPECT_EQ(window->GetPopupRequest().text, city.name);
            EXPECT_LT(geo::Distance(window->GetPopupRequest().position, city.position), 1.0);
            EXPECT_GT(window->GetPopupRequest().imageIndex, 0) << "the city's picture";
            EXPECT_GT(fnd::ResultImage(city, nullptr), 0);
        }
    }
    EXPECT_GT(cities, 0u);
    // Points of interest around Vaduz: a point has properties when its map gives its extended
    // information (this product's points have none), and then a dialog with their contents.
    fnd::NearestQuery_t query;
    query.centre = fndtest::VaduzCentre();
    query.radius = 3000;
    query.categories = mpl::MdbSearchParameters_t().BuildTypeFilter(206, 0);
    query.maxCount = 200;
    std::size_t points = 0;
    for (const fnd::NearestHit_t& hit : fnd::SearchNearestPoints(maps, query, [] { return false; })) {
        fnd::FindResult_t poi = fnd::MakeNearestResult(hit, window->GetProduct().GetCode(), fnd::FindResult_t::PointOfInterest);
        ++points;
        const mpl::Point_t point = hit.map->GetPoint(hit.objectId);
        MDB_ext_point_info_type info;
        const bool extended = MDB_get_ext_point_info(hit.map->Record(), &info, &point.point, 0x804) == 0;
        EXPECT_EQ(fnd::HasProperties(poi, window.get()), extended) << poi.name;
        if (extended) EXPECT_NE(map::MakePropertiesDialog(fnd::ResultFeature(poi, window.get())), nullptr) << poi.name;
    }
    EXPECT_GT(points, 20u);
    // An address is no feature of its map.
    fnd::FindResult_t address;
    address.searchType = fnd::FindResult_t::Address;
    address.map = maps.front();
    EXPECT_FALSE(fnd::HasProperties(address, window.get()));
    EXPECT_EQ(fnd::ResultFeature(address, window.get()).kind, map::NrstFeature_t::kNone);
    // A user waypoint: with its symbol from the waypoint images.
    const fnd::FindResult_t waypoint = fnd::MakeWaypointResult("Camp", fndtest::VaduzCentre(), 0, 18);
    fnd::FindResult_t shown = waypoint;
    window->ErasePopupsNow();
    fnd::ShowOnMap(shown, *window);
    ASSERT_TRUE(window->HasPopupRequest());
    EXPECT_EQ(window->GetPopupRequest().imageIndex, 18);
    EXPECT_FALSE(fnd::HasProperties(shown, window.get())) << "a waypoint is no map feature";
    // A product that is gone: the map stays on its own.
    const std::uint32_t before = window->GetProduct().GetCode();
    EXPECT_FALSE(app::ShowFindProduct(*window, 0xBEEF));
    EXPECT_EQ(window->GetProduct().GetCode(), before);
    EXPECT_TRUE(app::ShowFindProduct(*window, before)) << "the product shown already";
}

} // namespace

#endif
