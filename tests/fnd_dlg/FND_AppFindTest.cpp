// Find by name and Recent Finds from Tarvik's main map window over the Liechtenstein product:
// the commands are enabled once the entry points are connected; the dialog (answered here as a
// user would: 43, Städtle, Vaduz, Find, OK) centres the map on the address with a popup; Recent
// Finds lists it and goes there again.

#include "DemoView.h"
#include "FND_RealProduct.h"
#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_Document.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_NewWaypointDialog.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "geo/GEO_Vector.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

class FndAppFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fndtest::LiechtensteinProductFolder().empty()) GTEST_SKIP() << "no Liechtenstein extract, or velmor-mapgen failed";
        document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
        window = std::make_unique<app::MapWindow_t>();
        window->showProductNotice = [](const tdb::Product_t&) {};
        window->Create(nullptr, 1);
        window->PreSubclassWindow();
        demo::OpenFolderProduct(*window, fndtest::LiechtensteinProductFolder());
        window->MoveWindow({0, 0, 800, 600});
        window->UpdateScreenSize();
        window->SetFollowFlags({false, false});
        app::ConnectMapCommandEntries(app::FrameServer_t::Instance(), nullptr, nullptr, nullptr, window.get());
    }
    void TearDown() override
    {
        app::NavigationEntry_t::Instance().findByName = nullptr;
        app::NavigationEntry_t::Instance().findRecent = nullptr;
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

} // namespace

#endif
