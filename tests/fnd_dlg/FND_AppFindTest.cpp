// Find by name and Recent Finds from Tarvik's main map window over the Liechtenstein product:
// the commands are enabled once the entry points are connected; the dialog (answered here as a
// user would: 43, Städtle, Vaduz, Find, OK) centres the map on the address with a popup; Recent
// Finds lists it and goes there again. Find Nearest from a point of the map: fuel within 5 km,
// nearest first, the chosen one centred; the search saved as a favourite (a name taken asks
// first) and run again from it; the user's own waypoints as a category of their own.

#include "FND_AppWindow.h"
#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_FindNameDialog.h"
#include "app/views/APP_FindNearestDialog.h"
#include "app/views/APP_MapPrompts.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_NewWaypointDialog.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "geo/GEO_Vector.h"
#include "mat/MAT_UnitConverterTable.h"
#include "mpl/MPL_SearchParameters.h"
#include "support/TestSupport.h"
#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

class FndAppFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fndtest::LiechtensteinProductFolder().empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
        document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
        window = fndtest::MakeLiechtensteinWindow();
        app::ConnectMapCommandEntries(app::FrameServer_t::Instance(), nullptr, nullptr, nullptr, window.get());
    }
    void TearDown() override
    {
        app::NavigationEntry_t::Instance().findByName = nullptr;
        app::NavigationEntry_t::Instance().findRecent = nullptr;
        app::NavigationEntry_t::Instance().findNear = nullptr;
        app::NavigationEntry_t::Instance().findNearFavorite = nullptr;
        app::NavigationEntry_t::Instance().favoriteDialog = nullptr;
        fnd::NearestDialog_t::Runner() = [](fnd::NearestDialog_t& d) { return d.exec(); };
        fnd::FavoriteDialog_t::Runner() = [](fnd::FavoriteDialog_t& d) { return d.exec(); };
        fnd::FindNameDialog_t::Runner() = [](fnd::FindNameDialog_t& d) { return d.exec(); };
        fnd::RecentDialog_t::Runner() = [](fnd::RecentDialog_t& d) { return d.exec(); };
        window.reset();
        document.reset();
    }
    support::TempDir_t data;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::MapWindow_t> window;
};

TEST_F(FndAppFind, AnAddressFoundByNameIsCentredAndListedAmongTheRecentFinds)
{
    app::CmdUi_t ui;
    window->OnUpdateFind(ui);
    EXPECT_TRUE(ui.enabled) << "Find is enabled on a product with a search index";
    std::string found;
    geo::Position_t at;
    fnd::FindNameDialog_t::Runner() = [&](fnd::FindNameDialog_t& d) {
        // A first find opens on the points of interest: the address is on its own page.
        d.Pages()->setCurrentIndex(fnd::FindNameDialog_t::kAddressPage);
        d.HouseNumber()->setText("43");
        d.Street(0)->setText("St\xC3\xA4" "dtle");
        d.City()->setText("Vaduz");
        EXPECT_EQ(d.Find().toStdString(), "");
        if (d.Results().empty()) return static_cast<int>(QDialog::Rejected);
        found = d.Results().front().GetDisplayName();
        at = d.Results().front().GetPosition();
        // The waypoint button makes a waypoint of the user's own at the place.
        EXPECT_TRUE(d.WaypointButton()->isEnabled());
        app::NewWaypointDialog_t::Runner() = [](app::NewWaypointDialog_t&) { return true; };
        d.WaypointButton()->click();
        app::NewWaypointDialog_t::Runner() = [](app::NewWaypointDialog_t& w) { return w.exec() == QDialog::Accepted; };
        d.accept();
        return d.result();
    };
    ASSERT_TRUE(app::NavigationEntry_t::Instance().findByName(0));
    bool made = false;
    for (const auto& [key, waypoint] : app::Document_t::GetDatabase().GetWaypoints())
        made = made || (key.type == udb::WaypointId_t::kUser && geo::Distance(waypoint.position, at) < 1.0);
    EXPECT_TRUE(made) << "a waypoint of the user's own at the address";
    EXPECT_NE(found.find("Vaduz"), std::string::npos) << found;
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), at), 5.0) << "the map is centred on the result";
    EXPECT_TRUE(window->HasPopupRequest()) << "with a popup";

    // Somewhere else, then Recent Finds: the address again, first in the list.
    window->SetCenter(geo::Position_t(at.GetLatitude() + 200000, at.GetLongitude()));
    std::size_t listed = 0;
    fnd::RecentDialog_t::Runner() = [&](fnd::RecentDialog_t& d) {
        listed = d.Results().size();
        if (listed == 0) return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(d.Results().front().GetDisplayName(), found);
        d.Select(0);
        EXPECT_TRUE(d.WaypointButton()->isVisible() || !d.isVisible());
        EXPECT_TRUE(d.WaypointButton()->isEnabled());
        d.accept();
        return d.result();
    };
    ASSERT_TRUE(app::NavigationEntry_t::Instance().findRecent(std::string()));
    EXPECT_GE(listed, 1u);
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), at), 5.0);
    // Cancel: the view as it was.
    fnd::RecentDialog_t::Runner() = [](fnd::RecentDialog_t& d) {
        if (!d.Results().empty()) d.Select(0);
        d.reject();
        return d.result();
    };
    window->SetCenter(geo::Position_t(at.GetLatitude() + 100000, at.GetLongitude()));
    const geo::Position_t moved = window->GetProjector().GetCenter();
    EXPECT_FALSE(app::NavigationEntry_t::Instance().findRecent(std::string()));
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), moved), 5.0);
}

using fndtest::VaduzCentre;

void ChooseCode(QComboBox* combo, std::int32_t code)
{
    const int index = combo->findData(QVariant(qint64(code)));
    ASSERT_GE(index, 0) << code;
    combo->setCurrentIndex(index);
}

TEST_F(FndAppFind, FuelNearAPointIsListedNearestFirstAndSavedAsAFavourite)
{
    app::CmdUi_t ui;
    window->OnUpdateFindNearCurrentPosition(ui);
    EXPECT_TRUE(ui.enabled) << "Find Nearest is enabled once the entry point is connected";
    app::Favorites().DeleteFavorite("Fuel near Vaduz");
    std::vector<std::string> asked;
    app::MapPrompts_t::Instance().message = [&asked](const std::string& text, std::uint32_t) {
        asked.push_back(text);
        return pal::gui::kIdNo;
    };
    geo::Position_t chosen;
    std::vector<double> distances;
    fnd::FavoriteDialog_t::Runner() = [](fnd::FavoriteDialog_t& f) {
        f.NameEdit()->setText("Fuel near Vaduz");
        return static_cast<int>(QDialog::Accepted);
    };
    fnd::NearestDialog_t::Runner() = [&](fnd::NearestDialog_t& d) {
        ChooseCode(d.TypeCombo(), 230);
        ChooseCode(d.SubtypeCombo(), 334);
        d.DistanceEdit()->setText("5");
        d.ContainingEdit()->clear();
        d.OnFind();
        for (const fnd::FindResult_t& r : d.Results()) distances.push_back(geo::Distance(VaduzCentre(), r.GetPosition()));
        if (d.Results().size() < 2) return static_cast<int>(QDialog::Rejected);
        auto* jr = dynamic_cast<app::JRFindNearestDialog_t*>(&d);
        EXPECT_NE(jr, nullptr);
        if (jr) {
            EXPECT_TRUE(jr->OnSaveFavorite());
            // Saved again under the same name: asked, and No keeps the stored one.
            EXPECT_FALSE(jr->OnSaveFavorite());
        }
        d.Select(1);
        chosen = d.Results()[1].GetPosition();
        d.accept();
        return d.result();
    };
    ASSERT_TRUE(window->FindNear(VaduzCentre(), false, std::string()));
    ASSERT_GE(distances.size(), 2u);
    EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
    EXPECT_LT(distances.back(), 5000.0);
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), chosen), 5.0) << "the map is centred on the chosen place";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.front().find("Fuel near Vaduz"), std::string::npos);

    const std::optional<fnd::Favorite_t> saved = app::Favorites().Read("Fuel near Vaduz");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->type, 230);
    EXPECT_EQ(saved->subtype, 334);
    EXPECT_DOUBLE_EQ(saved->distance, fnd::QuantiseDistance(5000.0));

    // Run from the favourite: the same places, found before the dialog shows.
    std::size_t again = 0;
    fnd::NearestDialog_t::Runner() = [&](fnd::NearestDialog_t& d) {
        again = d.Results().size();
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(window->FindNearFavorite(VaduzCentre(), false, std::string(), *saved));
    EXPECT_EQ(again, distances.size());
    app::Favorites().DeleteFavorite("Fuel near Vaduz");
    app::MapPrompts_t::Instance().message = nullptr;
}

TEST_F(FndAppFind, TheUsersWaypointsNearAPlace)
{
    udb::Database_t& database = app::Document_t::GetDatabase();
    const geo::Position_t centre = VaduzCentre();
    const auto put = [&](const char* name, double northMetres) {
        udb::Waypoint_t w;
        w.position = geo::Position_t(centre.GetLatitude() + std::int32_t(northMetres / fnd::kMetresPerSemicircle),
                                     centre.GetLongitude());
        database.InsertWaypoint(udb::WaypointId_t(udb::Name_t(name)), w);
    };
    put("Home Base", 100);
    put("Far away", 9000);
    put("ALPINE HUT", 400);
    database.EndTransaction();
    std::vector<std::string> names;
    fnd::NearestDialog_t::Runner() = [&](fnd::NearestDialog_t& d) {
        ChooseCode(d.TypeCombo(), 201);
        d.DistanceEdit()->setText("5");
        d.ContainingEdit()->setText("a");
        d.OnFind();
        for (const fnd::FindResult_t& r : d.Results()) names.push_back(r.name);
        auto* jr = dynamic_cast<app::JRFindNearestDialog_t*>(&d);
        EXPECT_TRUE(jr && !jr->FavoriteButton()->isEnabled()) << "the user's waypoints are no favourite";
        d.reject();
        return d.result();
    };
    window->FindNear(centre, false, std::string());
    // Nearest first, the text in either case, the one past the distance left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Home Base", "ALPINE HUT"}));
}

// While a waypoint dialog of the nearest dialog runs, the dialog follows the edits: renaming
// the selected waypoint runs the search again and selects it under its new name; erasing every
// waypoint takes the waypoint category away, a new one brings it back.
TEST_F(FndAppFind, TheNearestDialogFollowsWaypointEdits)
{
    udb::Database_t& database = app::Document_t::GetDatabase();
    const geo::Position_t centre = VaduzCentre();
    udb::Waypoint_t w;
    w.position = centre;
    database.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Home Base")), w);
    w.position.SetLatitude(centre.GetLatitude() + 2000);
    database.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Alpine Hut")), w);
    database.EndTransaction();
    const auto hasWaypointCategory = [](fnd::NearestDialog_t& d) { return d.TypeCombo()->findData(QVariant(qint64(201))) >= 0; };
    fnd::NearestDialog_t::Runner() = [&](fnd::NearestDialog_t& d) {
        auto* dialog = dynamic_cast<app::FindNearestDialog_t*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return int(QDialog::Rejected);
        ChooseCode(d.TypeCombo(), 201);
        d.DistanceEdit()->setText("5");
        d.ContainingEdit()->setText("");
        d.OnFind();
        EXPECT_EQ(d.Results().size(), 2u);
        // The farther one selected, then renamed in lower case.
        for (std::size_t i = 0; i < d.Results().size(); ++i)
            if (d.Results()[i].name == "Alpine Hut") d.Select(static_cast<int>(i));
        dialog->WhileEditingWaypoints([&] {
            database.ChangeWaypointKey(udb::WaypointId_t(udb::Name_t("Alpine Hut")), udb::WaypointId_t(udb::Name_t("mountain hut")));
            database.EndTransaction();
        });
        const int selected = d.SelectedIndex();
        EXPECT_GE(selected, 0);
        if (selected >= 0) EXPECT_EQ(d.Results()[static_cast<std::size_t>(selected)].name, "mountain hut");
        // Edits outside a waypoint dialog of this one are not followed.
        database.EraseAllWaypoints();
        database.EndTransaction();
        EXPECT_TRUE(hasWaypointCategory(d));
        dialog->WhileEditingWaypoints([&] {
            database.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Spare")), w);
            database.EraseAllWaypoints();
            database.EndTransaction();
        });
        EXPECT_FALSE(hasWaypointCategory(d));
        dialog->WhileEditingWaypoints([&] {
            database.InsertWaypoint(udb::WaypointId_t(udb::Name_t("New")), w);
            database.EndTransaction();
        });
        EXPECT_TRUE(hasWaypointCategory(d));
        d.reject();
        return d.result();
    };
    window->FindNear(centre, false, std::string());
}

// The maps of a nearest search are opened on its worker, polled for its terminate event, and go
// back with the hits: they read on after the worker's event was set (a worker stopped late) or
// has gone with the worker, as the results' place names and later uses need.
TEST_F(FndAppFind, TheMapsOfANearestSearchReadOnAfterItsWorkerEnded)
{
    app::MapNearestSource_t source(*window);
    ASSERT_TRUE(source.HasOpenMap());
    fnd::NearestQuery_t query;
    query.centre = VaduzCentre();
    query.radius = 5000;
    query.categories = mpl::MdbSearchParameters_t(false).BuildTypeFilter(230, 334);
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    std::vector<fnd::NearestHit_t> hits;
    {
        thr::Event_t terminate(true, false);
        maps = source.OpenMaps(query.centre, query.radius, &terminate);
        ASSERT_FALSE(maps.empty());
        terminate.Set();
        EXPECT_NO_THROW(hits = fnd::SearchNearestPoints(maps, query, [] { return false; }));
        EXPECT_THROW(source.OpenMaps(query.centre, query.radius, &terminate), glo::Terminate_t)
            << "a set event stops the opening";
    }
    ASSERT_GE(hits.size(), 2u);
    for (const fnd::NearestHit_t& hit : hits) {
        fnd::FindResult_t result;
        EXPECT_NO_THROW(result = fnd::MakeNearestResult(hit, source.ProductCode(), fnd::FindResult_t::PointOfInterest));
        EXPECT_FALSE(result.locationName.empty()) << result.name;
    }
}

// The defaults come once, each a category the dialogs offer, at its distance in the larger unit;
// running a favourite needs a matched position.
TEST_F(FndAppFind, DefaultFavouritesComeOnceAndAFavouriteRunsFromTheMatchedPosition)
{
    fnd::FavoritesKey_t& favorites = app::Favorites();
    const mat::UnitEntry_t& km = mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t(0));
    const std::vector<fnd::Favorite_t> defaults = app::DefaultFavorites(km);
    ASSERT_EQ(defaults.size(), 5u);
    const mpl::MdbSearchParameters_t tree(false);
    const double expected[] = {5, 5, 5, 25, 20};
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_FALSE(defaults[i].name.empty());
        EXPECT_TRUE(tree.IsValid(mpl::Items_t(defaults[i].type), mpl::Items_t(defaults[i].subtype), fnd::GetNearestFilter()))
            << defaults[i].name;
        EXPECT_DOUBLE_EQ(defaults[i].distance, fnd::QuantiseDistance(km.LargeToBase(expected[i])));
        EXPECT_EQ(app::FavoriteRowTexts(defaults[i], km)[0], defaults[i].name);
    }
    const bool before = favorites.DefaultsAdded();
    app::AddDefaultFavoritesOnce();
    EXPECT_TRUE(favorites.DefaultsAdded());
    if (!before) {
        for (const fnd::Favorite_t& f : defaults) EXPECT_FALSE(favorites.IsMissing(f.name)) << f.name;
        favorites.DeleteFavorite(defaults[0].name);
        app::AddDefaultFavoritesOnce();
        EXPECT_TRUE(favorites.IsMissing(defaults[0].name)) << "a deleted default stays deleted";
    }
    // No matched position: the user is told, no dialog opens.
    std::vector<std::string> told;
    app::MapPrompts_t::Instance().message = [&told](const std::string& text, std::uint32_t) {
        told.push_back(text);
        return pal::gui::kIdOk;
    };
    int opened = 0;
    fnd::NearestDialog_t::Runner() = [&opened](fnd::NearestDialog_t&) { return ++opened, static_cast<int>(QDialog::Rejected); };
    EXPECT_FALSE(app::RunFavorite(defaults[2]));
    EXPECT_EQ(told, std::vector<std::string>{app::Text(462)});
    EXPECT_EQ(opened, 0);
    app::MapPrompts_t::Instance().message = nullptr;
}

// The favourites page's commands: add through the dialog (a taken name asked about), edit
// (a rename onto another's name asked about), delete after a yes.
TEST_F(FndAppFind, FavouritesAreAddedEditedAndDeletedThroughTheirDialog)
{
    fnd::FavoritesKey_t& favorites = app::Favorites();
    for (const char* name : {"Bakery", "Bank"}) favorites.DeleteFavorite(name);
    int answer = pal::gui::kIdNo;
    std::vector<std::string> asked;
    app::MapPrompts_t::Instance().message = [&](const std::string& text, std::uint32_t) {
        asked.push_back(text);
        return answer;
    };
    std::string typed = "Bakery";
    fnd::FavoriteDialog_t::Runner() = [&typed](fnd::FavoriteDialog_t& d) {
        d.NameEdit()->setText(QString::fromStdString(typed));
        return static_cast<int>(QDialog::Accepted);
    };
    EXPECT_TRUE(app::AddFavoriteByDialog(nullptr));
    EXPECT_FALSE(favorites.IsMissing("Bakery"));
    // Again under the same name: asked, No keeps it.
    EXPECT_FALSE(app::AddFavoriteByDialog(nullptr));
    ASSERT_EQ(asked.size(), 1u);
    // A name no favourite can have is refused with the message.
    typed = "a\\b";
    EXPECT_FALSE(app::AddFavoriteByDialog(nullptr));
    EXPECT_EQ(asked.back(), app::Text(9269));
    // Edit: renamed to a free name, the old one goes.
    typed = "Bank";
    EXPECT_TRUE(app::EditFavoriteByDialog(*favorites.Read("Bakery"), nullptr));
    EXPECT_TRUE(favorites.IsMissing("Bakery"));
    EXPECT_FALSE(favorites.IsMissing("Bank"));
    // Unchanged: nothing to store.
    EXPECT_FALSE(app::EditFavoriteByDialog(*favorites.Read("Bank"), nullptr));
    // Delete: No keeps it, Yes deletes.
    answer = pal::gui::kIdNo;
    EXPECT_FALSE(app::DeleteFavoritesAsked({"Bank"}));
    EXPECT_FALSE(favorites.IsMissing("Bank"));
    answer = pal::gui::kIdYes;
    EXPECT_TRUE(app::DeleteFavoritesAsked({"Bank"}));
    EXPECT_TRUE(favorites.IsMissing("Bank"));
    app::MapPrompts_t::Instance().message = nullptr;
}

// Edit > Find By > Point of Interest: the dialog opens on the point page; a restaurant typed
// by its name is found, and OK centres the map on it. Find By > City: Vaduz, at the town.
TEST_F(FndAppFind, ARestaurantFoundByNameFromTheMenuIsCentred)
{
    app::CmdUi_t ui;
    window->OnUpdateFindPage(ui);
    EXPECT_TRUE(ui.enabled) << "Find By is enabled on a product that routes";
    geo::Position_t at;
    std::string page;
    const auto answer = [&](const char* name) {
        return [&, name](fnd::FindNameDialog_t& d) {
            page = d.Pages()->currentWidget()->objectName().toStdString();
            auto* edit = d.Pages()->currentWidget()->findChild<fnd::SuggestEdit_t*>(page == "6207" ? "6270" : "6291");
            EXPECT_NE(edit, nullptr) << page;
            if (edit == nullptr) return static_cast<int>(QDialog::Rejected);
            edit->setText(name);
            // The place of the last address search (Vaduz) is not where this restaurant is.
            d.City()->clear();
            EXPECT_EQ(d.Find().toStdString(), "");
            EXPECT_FALSE(d.Results().empty()) << name;
            if (d.Results().empty()) return static_cast<int>(QDialog::Rejected);
            d.Select(0);
            at = d.Results().front().GetPosition();
            d.accept();
            return d.result();
        };
    };
    fnd::FindNameDialog_t::Runner() = answer("Restaurant R\xC3\xB6ssle");
    window->OnFindPage(33887);
    EXPECT_EQ(page, "6207");
    EXPECT_NE(at.GetLatitude(), 0);
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), at), 5.0) << "the map is centred on the restaurant";
    EXPECT_TRUE(window->HasPopupRequest());
    // Remembered: Recent Finds lists it first and goes there again, its map opened anew.
    window->SetCenter(geo::Position_t(at.GetLatitude() + 100000, at.GetLongitude()));
    std::string recent;
    fnd::RecentDialog_t::Runner() = [&](fnd::RecentDialog_t& d) {
        if (d.Results().empty()) return static_cast<int>(QDialog::Rejected);
        recent = d.Results().front().name;
        d.Select(0);
        d.accept();
        return d.result();
    };
    ASSERT_TRUE(app::NavigationEntry_t::Instance().findRecent(std::string()));
    EXPECT_EQ(recent, "Restaurant R\xC3\xB6ssle");
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), at), 5.0);
    fnd::FindNameDialog_t::Runner() = answer("Vaduz");
    window->OnFindPage(33891);
    EXPECT_EQ(page, "6208");
    EXPECT_LT(geo::Distance(window->GetProjector().GetCenter(), fndtest::VaduzCentre()), 1500.0);
    // Find without a page opens on the kind searched last: the city page.
    page.clear();
    fnd::FindNameDialog_t::Runner() = [&](fnd::FindNameDialog_t& d) {
        page = d.Pages()->currentWidget()->objectName().toStdString();
        return static_cast<int>(QDialog::Rejected);
    };
    window->OnFind();
    EXPECT_EQ(page, "6208");
}

// Find Near Here on a point of the map away from its centre: each row's distance is that from
// the point (measured by GeographicLib on the searches' sphere), none beyond the radius; the
// dialog has Properties and Preferences, as find by name has.
TEST_F(FndAppFind, FindNearHereMeasuresFromThePointNotTheMapsCentre)
{
    static const GeographicLib::Geodesic sphere(6378137.0, 0.0);
    const auto metres = [](const geo::Position_t& a, const geo::Position_t& b) {
        double s12 = 0;
        sphere.Inverse(a.GetLatitudeDegrees(), a.GetLongitudeDegrees(), b.GetLatitudeDegrees(), b.GetLongitudeDegrees(), s12);
        return s12;
    };
    window->SetCenter(VaduzCentre());
    const geo::Position_t here = fndtest::Degrees(47.1620, 9.5100);  // Schaan, about 2.4 km north
    ASSERT_GT(metres(here, VaduzCentre()), 2000.0);
    app::MapFindView_t units(*window);
    int rows = 0;
    fnd::NearestDialog_t::Runner() = [&](fnd::NearestDialog_t& d) {
        EXPECT_TRUE(d.PropertiesButton()->isVisibleTo(&d));
        EXPECT_TRUE(d.PreferencesButton()->isVisibleTo(&d));
        ChooseCode(d.TypeCombo(), 206);
        d.DistanceEdit()->setText("2");
        d.ContainingEdit()->clear();
        d.OnFind();
        QTreeWidget* list = d.List();
        for (int row = 0; row < list->topLevelItemCount() && !d.Results().empty(); ++row, ++rows) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const fnd::FindResult_t& r = d.Results().at(static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt()));
            const double expected = metres(here, r.GetPosition());
            EXPECT_LT(expected, fnd::QuantiseDistance(2000.0)) << r.name;
            EXPECT_EQ(item->text(1).toStdString(), units.DistanceText(expected).toStdString()) << r.name;
        }
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(window->FindNear(here, false, std::string()));
    EXPECT_GE(rows, 3);
}

} // namespace

#endif
