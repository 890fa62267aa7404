// The track dialog over the main map window of the demo town: Show on Map moves the map to a far
// track, and Cancel puts the map back where it was, at its zoom, following the vessel again; with
// the follow box checked the map goes to the selected points; the map draws the open track with
// its selected run.
#include "app/track/APP_TrackDialog.h"

#include "DemoTown.h"
#include "DemoView.h"
#include "app/shell/APP_Document.h"
#include "app/views/APP_MapWindow.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Controls.h"
#include "udb/UDB_PolylineStyle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackDialogOnTheMap, ShowOnMapAndFollowingAreTakenBackByCancel)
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
    EXPECT_EQ(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
    {
        // Unchecked, a selection leaves the map alone; checked, one point is centred and a run
        // is shown whole; Cancel puts the map back.
        app::TrackDialog_t dialog(db, udb::TrackId_t("Far"));
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.SelectRows(2, 2);
        EXPECT_EQ(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
        auto* follow = dynamic_cast<pal::gui::Button_t*>(dialog.Item(app::TrackDialog_t::kFollow));
        ASSERT_NE(follow, nullptr);
        follow->SetCheck(pal::gui::kBstChecked);
        pal::gui::Window_t::Send(dialog.Id(), pal::gui::Message_t{pal::gui::kMsgCommand, app::TrackDialog_t::kFollow, 0, nullptr});
        const geo::Position_t third = far.IteratorAt(2)->position;
        EXPECT_NEAR(window.GetProjector().GetCenter().GetLatitude(), third.GetLatitude(), 256);
        EXPECT_NEAR(window.GetProjector().GetCenter().GetLongitude(), third.GetLongitude(), 256);
        dialog.SelectRows(0, 4);
        const geo::Box_t shown = window.GetProjector().GetVisibleBox();
        for (auto it = far.BeginPoints(); !it.IsEnd(); ++it) {
            EXPECT_LE(it->position.GetLatitude(), shown.North());
            EXPECT_GE(it->position.GetLatitude(), shown.South());
            EXPECT_TRUE(shown.ContainsLongitude(it->position.GetLongitude()));
        }
        pal::gui::Window_t::Send(dialog.Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
    }
    EXPECT_EQ(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
    {
        // While the dialog is open the map draws its track plain with the selected run in the
        // selection's colour; once it is closed the track is plain again.
        udb::Track_t line;
        for (int i = 0; i <= 20; ++i)
            line.AppendPoint(udb::Trackpoint_t(geo::Position_t(start.GetLatitude(), start.GetLongitude() + (i - 10) * 2000), {}));
        db.InsertTrack(udb::TrackId_t("Line"), line);
        db.EndTransaction();
        const auto colourNear = [&](int point, std::int32_t kind) {
            const QImage picture = window.RenderImage();
            const auto at = window.GetProjector().PositionToScreen(line.IteratorAt(static_cast<std::size_t>(point))->position);
            const std::uint32_t c = udb::PolylineColor(kind);
            const QColor wanted(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (picture.valid(at.x + dx, at.y + dy) && QColor(picture.pixel(at.x + dx, at.y + dy)) == wanted) return true;
            return false;
        };
        app::TrackDialog_t dialog(db, udb::TrackId_t("Line"));
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.SelectRows(0, 9);
        EXPECT_TRUE(colourNear(4, 1));
        EXPECT_FALSE(colourNear(16, 1));
        EXPECT_TRUE(colourNear(16, 0));
        pal::gui::Window_t::Send(dialog.Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
        EXPECT_FALSE(colourNear(4, 1));
        EXPECT_TRUE(colourNear(4, 0));
    }
    app::ConnectTrackDialogs(nullptr, nullptr);
    EXPECT_EQ(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
    EXPECT_EQ(start.GetLongitude(), window.GetProjector().GetCenter().GetLongitude());
    EXPECT_EQ(level, window.GetScale().GetLevel());
    EXPECT_TRUE(window.GetFollowFlags().follow);
}

} // namespace
