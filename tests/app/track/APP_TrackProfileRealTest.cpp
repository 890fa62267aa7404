// A real track (gpsvisualizer-track.gpx of the shared data: 1,919 points with elevations, read by
// the GPX import) reduced by Douglas-Peucker to 200 points through the progress dialog, and its
// elevation profile before and after: the profile follows the recorded altitudes, zooms, and
// measures with markers A and B. With VELMOR_SHOTS_DIR set the dialogs' pictures are saved there.
#include "app/track/APP_DouglasFilterDlg.h"
#include "app/track/APP_VerticalTrackProfileDialog.h"

#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Import.h"
#include "pal/gui/PAL_Application.h"

#include "AppTrackTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace {

using tracktest::Shot;

const std::string kTrack = std::string(VELMOR_APP_TRACK_SOURCE_DIR) + "/../../../../shared/data/gpx/gpsvisualizer-track.gpx";

// Marker A a quarter and B three quarters along the plot, placed with the mouse.
void PlaceMarkers(app::VerticalTrackProfileDialog_t& dialog)
{
    app::VerticalProfileWindow_t& w = dialog.Window();
    w.UpdateNow();
    const pal::gui::Rect_t plot = w.PlotRect();
    app::VerticalProfileSelector_t& selector = w.Selector();
    dialog.RunCommand(app::kCmdProfileMarkerA);
    selector.OnLButtonDown(w, plot.left + plot.Width() / 4, plot.top + 20);
    selector.OnLButtonUp(w, plot.left + plot.Width() / 4, plot.top + 20);
    dialog.RunCommand(app::kCmdProfileMarkerB);
    selector.OnLButtonDown(w, plot.left + 3 * plot.Width() / 4, plot.top + 20);
    selector.OnLButtonUp(w, plot.left + 3 * plot.Width() / 4, plot.top + 20);
    w.Invalidate(true);
    w.UpdateNow();
}

TEST(TrackProfileReal, AReducedTrackKeepsItsShapeAndItsProfile)
{
    if (!std::filesystem::exists(kTrack)) GTEST_SKIP() << "no " << kTrack << " (the shared data folder is absent)";
    udb::Database_t database(udb::Name_t("WPT"), 6);
    gpx::ImportContent(database, gpx::ReadContentToImport(kTrack), gpx::ImportSettings_t{});
    database.EndTransaction();
    ASSERT_EQ(database.GetTracks().size(), 1u);
    const udb::TrackId_t key = database.GetTracks().begin()->first;
    const udb::Track_t original = database.GetTracks().begin()->second;
    ASSERT_EQ(original.PointCount(), 1919u);

    // The profile of the whole track: every point has its altitude, nothing is filled in.
    std::vector<double> d;
    std::vector<app::ElevationSample_t> e;
    app::TrackProfile(original, d, e);
    ASSERT_EQ(e.size(), 1919u);
    double low = e[0].elevation, high = e[0].elevation;
    for (const app::ElevationSample_t& s : e) {
        EXPECT_FALSE(s.estimated);
        low = std::min(low, s.elevation);
        high = std::max(high, s.elevation);
    }
    {
        app::VerticalTrackProfileDialog_t dialog(original);
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.SetSize({900, 520});
        dialog.Show(true);
        pal::gui::Application_t::ProcessEvents();
        EXPECT_DOUBLE_EQ(dialog.TotalLength(), d.back());
        EXPECT_EQ(dialog.Distances().Size(), 1919u);
        PlaceMarkers(dialog);
        app::VerticalProfileSelector_t& selector = dialog.Window().Selector();
        ASSERT_TRUE(selector.MarkerA() && selector.MarkerB());
        // The markers sit on the curve: their heights are the altitudes there.
        for (const auto& m : {*selector.MarkerA(), *selector.MarkerB()}) {
            const double at = dialog.Distances().ToBase(m.first);
            EXPECT_NEAR(dialog.Elevations().ToBase(m.second), app::ProfileElevationAt(d, e, at), 0.01);
        }
        Shot(dialog, "track-profile-markers.png");
        dialog.EndDialog(pal::gui::kIdCancel);
    }

    // Douglas-Peucker to 200 points through the dialog: one change, the ends kept.
    ASSERT_TRUE(app::SimplifyStoredTrack(database, key, 0, 1918, 200));
    const udb::Track_t& reduced = database.GetTracks().at(key);
    EXPECT_LE(reduced.PointCount(), 200u);
    EXPECT_GT(reduced.PointCount(), 20u);  // the tolerances grow in steps of 10 m: 88 points here
    EXPECT_EQ(reduced.Points().front(), original.Points().front());
    EXPECT_EQ(reduced.Points().back(), original.Points().back());
    // The profile of the reduced track stays within the recorded heights, and its length within
    // a few per cent of the original's.
    std::vector<double> rd;
    std::vector<app::ElevationSample_t> re;
    app::TrackProfile(reduced, rd, re);
    EXPECT_GT(rd.back(), 0.95 * d.back());
    EXPECT_LE(rd.back(), d.back() + 1e-6);
    for (const app::ElevationSample_t& s : re) {
        EXPECT_GE(s.elevation, low);
        EXPECT_LE(s.elevation, high);
    }
    app::VerticalTrackProfileDialog_t dialog(reduced);
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.SetSize({900, 520});
    dialog.Show(true);
    pal::gui::Application_t::ProcessEvents();
    dialog.ShowPointMarkers(true);
    PlaceMarkers(dialog);
    Shot(dialog, "track-profile-reduced.png");
    // Zoom in twice about the middle, then all the way out again.
    dialog.RunCommand(app::kCmdProfileZoomIn);
    dialog.RunCommand(app::kCmdProfileZoomIn);
    EXPECT_NEAR(dialog.VisibleLength(), dialog.TotalLength() * 0.5625, 1e-6);
    dialog.Window().UpdateNow();
    Shot(dialog, "track-profile-zoomed.png");
    while (dialog.CanZoomOut()) dialog.RunCommand(app::kCmdProfileZoomOut);
    EXPECT_NEAR(dialog.VisibleLength(), dialog.TotalLength(), 1e-6);
    dialog.EndDialog(pal::gui::kIdCancel);
}

} // namespace
