// The track dialog over the main map window of the demo town: Show on Map moves the map to a far
// track, and Cancel puts the map back where it was, at its zoom, following the vessel again.
#include "app/track/APP_TrackDialog.h"

#include "DemoTown.h"
#include "DemoView.h"
#include "app/shell/APP_Document.h"
#include "app/views/APP_MapWindow.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackDialogOnTheMap, ShowOnMapIsTakenBackByCancel)
{
    support::TempDir_t folder;
    demo::MakeDemoProduct(folder.Path() + "/demo");
    ::setenv("VELMOR_REGISTRY_DIR", demo::DemoLayout_t(folder.Path() + "/demo").registry.c_str(), 1);
    app::Document_t document(folder.Path() + "/", "WPT", 10);
    app::MapWindow_t window;
    window.Create(nullptr, 1);
    window.showProductNotice = [](const tdb::Product_t&) {};
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, folder.Path() + "/demo");
    const geo::Position_t start(2449008 * 256, 435742 * 256);
    window.SetCenter(start);
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    window.SetFollowFlags({true, false});
    window.RenderImage();
    app::ConnectTrackDialogs(&window, nullptr);
    const unsigned level = window.GetScale().GetLevel();

    udb::Database_t& db = app::Document_t::GetDatabase();
    udb::Track_t far;
    for (int i = 0; i < 5; ++i)
        far.AppendPoint(udb::Trackpoint_t(geo::Position_t(start.GetLatitude() + 300000 + i * 20000, start.GetLongitude() + 300000), {}));
    db.InsertTrack(udb::TrackId_t("Far"), far);
    db.EndTransaction();
    {
        app::TrackDialog_t dialog(db, udb::TrackId_t("Far"));
        ASSERT_TRUE(dialog.CreateModeless());
        pal::gui::Window_t::Send(dialog.Id(), pal::gui::Message_t{pal::gui::kMsgCommand, app::TrackDialog_t::kShowOnMap, 0, nullptr});
        EXPECT_NE(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
        pal::gui::Window_t::Send(dialog.Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
    }
    app::ConnectTrackDialogs(nullptr, nullptr);
    EXPECT_EQ(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
    EXPECT_EQ(start.GetLongitude(), window.GetProjector().GetCenter().GetLongitude());
    EXPECT_EQ(level, window.GetScale().GetLevel());
    EXPECT_TRUE(window.GetFollowFlags().follow);
}

} // namespace
