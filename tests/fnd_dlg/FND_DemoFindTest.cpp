// Find by name in Tarvik's map window over the demo product (an invented town, its own program:
// the process-wide product catalogue holds the demo product alone): the user's own waypoints are
// found by name on their page whether or not the product has a search index, and the dialog
// opens instead of saying that the product cannot be searched.

#include "DemoTown.h"
#include "DemoView.h"
#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_Document.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_MapPrompts.h"
#include "app/views/APP_NavigationEntry.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTabWidget>

#include <cstdlib>
#include <memory>

namespace {

TEST(FndDemoFind, TheUsersWaypointsAreFoundByNameOnTheDemoProduct)
{
    support::TempDir_t root;
    const std::string folder = root / "demo";
    demo::MakeDemoProduct(folder);
    ::setenv("VELMOR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    support::TempDir_t data;
    auto document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
    auto window = std::make_unique<app::MapWindow_t>();
    window->showProductNotice = [](const tdb::Product_t&) {};
    window->Create(nullptr, 1);
    window->PreSubclassWindow();
    demo::OpenFolderProduct(*window, folder);
    window->MoveWindow({0, 0, 800, 600});
    window->UpdateScreenSize();
    window->SetFollowFlags({false, false});
    app::ConnectMapCommandEntries(app::FrameServer_t::Instance(), nullptr, nullptr, nullptr, window.get());
    udb::Database_t& db = app::Document_t::GetDatabase();
    udb::Waypoint_t mill;
    mill.position = window->GetProjector().GetCenter();
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Old Mill")), mill);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Oldtown Gate")), mill);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Harbour")), mill);

    std::vector<std::string> said;
    app::MapPrompts_t::Instance().message = [&said](const std::string& text, std::uint32_t) {
        said.push_back(text);
        return pal::gui::kIdOk;
    };
    std::vector<std::string> found;
    bool opened = false;
    fnd::FindNameDialog_t::Runner() = [&](fnd::FindNameDialog_t& d) {
        opened = true;
        EXPECT_NE(d.WaypointName(), nullptr);
        if (d.WaypointName() == nullptr) return static_cast<int>(QDialog::Rejected);
        EXPECT_EQ(d.Pages()->currentWidget(), d.WaypointName()->parentWidget()) << "the waypoint page asked for";
        d.WaypointName()->setText("old");
        EXPECT_EQ(d.Find().toStdString(), "");
        for (const fnd::FindResult_t& r : d.Results()) found.push_back(r.name);
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(app::NavigationEntry_t::Instance().findByName(6209));
    EXPECT_TRUE(opened) << (said.empty() ? std::string() : said.front());
    EXPECT_EQ(found, (std::vector<std::string>{"Old Mill", "Oldtown Gate"}));
    app::MapPrompts_t::Instance().message = nullptr;
    fnd::FindNameDialog_t::Runner() = [](fnd::FindNameDialog_t& d) { return d.exec(); };
    app::NavigationEntry_t::Instance().findByName = nullptr;
    window.reset();
    document.reset();
}

} // namespace
