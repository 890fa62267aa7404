// The track dialog on the shared GPX track (1,919 points; a made-up walk without the shared data):
// the totals of the whole track and of a selected run (length and area against GeographicLib's
// polygon on the sphere), reverse, delete, the Douglas-Peucker run to 200 points, undo and redo
// of each, Cancel taking everything back, renames, the nearest point to a map position, and the
// read-only track log. With VELMOR_SHOTS_DIR set the dialog's pictures are saved there.
#include "app/track/APP_TrackDialog.h"

#include "afx/AFX_Clipboard.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_ClipboardBridge.h"
#include "udb/UDB_Clipboard.h"
#include "gpx/GPX_Database.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "gpx/GPX_Document.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include "AppTrackTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

namespace {

using tracktest::Shot;

const std::string kGpx = std::string(VELMOR_APP_TRACK_SOURCE_DIR) + "/../../../../shared/data/gpx/gpsvisualizer-track.gpx";

// The shared track, or a walk of as many points.
udb::Database_t& Fill(udb::Database_t& database)
{
    if (std::filesystem::exists(kGpx)) {
        gpx::ImportContent(database, gpx::ReadContentToImport(kGpx), gpx::ImportSettings_t{});
    } else {
        std::mt19937 random(8);
        std::normal_distribution<double> step(0, 2000);
        std::vector<udb::Trackpoint_t> points;
        double lat = 500000000, lon = 60000000;
        for (int i = 0; i < 1919; ++i)
            points.emplace_back(geo::Position_t(static_cast<std::int32_t>(lat += step(random)), static_cast<std::int32_t>(lon += step(random)),
                                                200.0 + i % 50),
                                glo::Optional_t<glo::Time_t>());
        udb::Track_t track;
        track.AssignPoints(points);
        database.InsertTrack(udb::TrackId_t("Walk"), track);
    }
    database.EndTransaction();
    return database;
}

// Length and area of the points by GeographicLib on the sphere; false without python3 and it.
bool Planimeter(const std::vector<udb::Trackpoint_t>& points, double& length, double& area)
{
    std::ostringstream in;
    in.precision(17);
    for (const udb::Trackpoint_t& p : points) in << p.position.GetLatitudeDegrees() << ' ' << p.position.GetLongitudeDegrees() << '\n';
    std::vector<double> out;
    if (!tracktest::RunReference("app_planimeter.py", in.str(), out) || out.size() != 2) return false;
    length = out[0];
    area = out[1];
    return true;
}

struct Open_t {
    explicit Open_t(udb::Database_t& database) : key(database.GetTracks().begin()->first), dialog(database, key)
    {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.SetSize({1000, 640});
        dialog.Show(true);
        pal::gui::Application_t::ProcessEvents();
    }
    udb::TrackId_t key;
    app::TrackDialog_t dialog;
};

TEST(TrackDialog, TotalsOfTheTrackAndOfASelectedRun)
{
    udb::Database_t database(udb::Name_t("WPT"), 6);
    Open_t o(Fill(database));
    const udb::Track_t& track = o.dialog.WorkingCopy();
    EXPECT_EQ(o.dialog.FieldText(app::TrackDialog_t::kCount), std::to_string(track.PointCount()));
    o.dialog.SelectRows(100, 399);
    EXPECT_EQ(o.dialog.FieldText(app::TrackDialog_t::kCount), "300");
    // The run's summary against GeographicLib on the sphere.
    const udb::Track_t::Summary_t run = track.GetSummary(track.IteratorAt(100), track.IteratorAt(399));
    const std::vector<udb::Trackpoint_t> all = track.Points();
    const std::vector<udb::Trackpoint_t> points(all.begin() + 100, all.begin() + 400);
    double length = 0, area = 0;
    if (!Planimeter(points, length, area)) GTEST_SKIP() << "python3 with geographiclib is needed";
    EXPECT_NEAR(run.distance, length, length * 1e-6);
    EXPECT_NEAR(run.Area(), area, std::max(1.0, area * 1e-3));
    // The dialog shows the run's own legs, in the display unit.
    const mat::UnitEntry_t& unit =
        mat::UnitConverterTable_t::Instance().GetDistanceConverter(app::MapSettings().distanceUnitsType.Get());
    EXPECT_EQ(o.dialog.FieldText(app::TrackDialog_t::kDistance), unit.FormatWithUnit(run.distance, true));
    double wholeLength = 0, wholeArea = 0;
    ASSERT_TRUE(Planimeter(all, wholeLength, wholeArea));
    EXPECT_NEAR(track.GetSummary().distance, wholeLength, wholeLength * 1e-6);
    EXPECT_NEAR(track.GetSummary().Area(), wholeArea, std::max(1.0, wholeArea * 1e-3));
    o.dialog.EndDialog(pal::gui::kIdCancel);
}

TEST(TrackDialog, EditsUndoRedoAndCancel)
{
    udb::Database_t database(udb::Name_t("WPT"), 6);
    Fill(database);
    const udb::Track_t stored = database.GetTracks().begin()->second;
    const std::size_t n = stored.PointCount();
    {
        Open_t o(database);
        const auto now = [&] { return database.GetTracks().at(o.dialog.Key()).Points(); };
        // Reverse, undo, redo, undo: back to the opened track.
        ASSERT_TRUE(o.dialog.Reverse());
        EXPECT_EQ(now().front(), stored.Points().back());
        ASSERT_TRUE(o.dialog.Undo());
        EXPECT_EQ(now(), stored.Points());
        EXPECT_EQ(o.dialog.WorkingCopy().Points(), stored.Points());
        ASSERT_TRUE(o.dialog.CanRedo());
        ASSERT_TRUE(o.dialog.Redo());
        EXPECT_EQ(now().front(), stored.Points().back());
        ASSERT_TRUE(o.dialog.Undo());
        // Douglas-Peucker to 200 points through its progress dialog, then undone.
        Shot(o.dialog, "track-dialog-opened.png");
        ASSERT_TRUE(o.dialog.Simplify(200));
        EXPECT_LE(now().size(), 200u);
        EXPECT_EQ(now().front(), stored.Points().front());
        EXPECT_EQ(now().back(), stored.Points().back());
        EXPECT_EQ(o.dialog.Model().rowCount(), static_cast<int>(now().size()) + 1);
        Shot(o.dialog, "track-dialog-douglas-peucker.png");
        // A new edit after an undo ends the redo history.
        ASSERT_TRUE(o.dialog.Undo());
        EXPECT_EQ(now().size(), n);
        Shot(o.dialog, "track-dialog-undone.png");
        o.dialog.SelectRows(10, 19);
        ASSERT_TRUE(o.dialog.DeleteSelected());
        EXPECT_EQ(now().size(), n - 10);
        EXPECT_FALSE(o.dialog.CanRedo());
        // The selection follows undo and redo: the deleted rows come back selected.
        EXPECT_EQ(o.dialog.SelectedRows(), std::vector<std::size_t>{10});
        ASSERT_TRUE(o.dialog.Undo());
        const std::vector<std::size_t> rows = o.dialog.SelectedRows();
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows.front(), 10u);
        EXPECT_EQ(rows.back(), 19u);
        ASSERT_TRUE(o.dialog.Redo());
        EXPECT_EQ(now().size(), n - 10);
        EXPECT_EQ(o.dialog.SelectedRows(), std::vector<std::size_t>{10});
        // A selection of two rows is too short to simplify.
        o.dialog.SelectRows(5, 6);
        EXPECT_FALSE(o.dialog.Simplify(1));
        // Renames: to the same name with blanks nothing, to a free name the key changes.
        EXPECT_TRUE(o.dialog.Rename(o.dialog.Key().Text() + "  "));
        ASSERT_TRUE(o.dialog.Rename("Renamed track"));
        EXPECT_EQ(database.GetTracks().count(udb::TrackId_t("Renamed track")), 1u);
        // Cancel takes every change back.
        pal::gui::Window_t::Send(o.dialog.Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
    }
    ASSERT_EQ(database.GetTracks().size(), 1u);
    EXPECT_TRUE(udb::SameTrack(database.GetTracks().begin()->second, stored));
    EXPECT_EQ(database.GetTracks().count(udb::TrackId_t("Renamed track")), 0u);
}

TEST(TrackDialog, NamesTheNearestPointAndRefusesTakenNames)
{
    udb::Database_t database(udb::Name_t("WPT"), 6);
    Fill(database);
    udb::Track_t other;
    other.AppendPoint(udb::Trackpoint_t(geo::Position_t(0, 0), {}));
    database.InsertTrack(udb::TrackId_t("Other"), other);
    database.EndTransaction();
    udb::TrackId_t key;
    for (const auto& [k, t] : database.GetTracks())
        if (k.Text() != "Other") key = k;
    app::TrackDialog_t dialog(database, key);
    const udb::Track_t& track = dialog.WorkingCopy();
    const geo::Position_t near = track.IteratorAt(700)->position;
    dialog.SelectNearestPoint(geo::Position_t(near.GetLatitude() + 3, near.GetLongitude() - 2));
    EXPECT_EQ(dialog.GetNearestIndex(), 700);
    pal::gui::SetMessageBoxHandler([](const pal::gui::MessageBoxRequest_t&) { return pal::gui::kIdOk; });
    EXPECT_FALSE(dialog.Rename("Other"));
    EXPECT_FALSE(dialog.Rename("   "));
    pal::gui::SetMessageBoxHandler(nullptr);
}

} // namespace

namespace {

TEST(TrackDialog, CopyCutAndPasteThroughTheClipboard)
{
    udb::Database_t database(udb::Name_t("WPT"), 6);
    Open_t o(Fill(database));
    const std::vector<udb::Trackpoint_t> before = o.dialog.WorkingCopy().Points();
    o.dialog.SelectRows(10, 19);
    ASSERT_TRUE(o.dialog.Copy());
    // Paste before row 0: ten points more, the copied ones first, the selection after them.
    o.dialog.SelectRows(0, 0);
    ASSERT_TRUE(o.dialog.Paste());
    const std::vector<udb::Trackpoint_t> after = database.GetTracks().at(o.dialog.Key()).Points();
    ASSERT_EQ(after.size(), before.size() + 10);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(after[i], before[10 + i]) << i;
    EXPECT_EQ(after[10], before[0]);
    EXPECT_EQ(o.dialog.SelectedRows(), std::vector<std::size_t>{10});
    // Cut takes them out again.
    o.dialog.SelectRows(0, 9);
    ASSERT_TRUE(o.dialog.Cut());
    EXPECT_EQ(database.GetTracks().at(o.dialog.Key()).Points(), before);
    // A damaged track on the clipboard is told and pastes nothing.
    {
        udb::Track_t one;
        one.AppendPoint(before.front());
        afx::OClipboard_t out;
        for (const udb::ClipboardItem_t& item : udb::CopyTrackToClipboard(one))
            out.AddBinary(app::UserDataClipFormat(item.format), std::string("\x01\x02\xff\xff\xff\x7f", 6));
    }
    int told = 0;
    pal::gui::SetMessageBoxHandler([&](const pal::gui::MessageBoxRequest_t&) {
        ++told;
        return pal::gui::kIdOk;
    });
    o.dialog.SelectRows(0, 0);
    EXPECT_FALSE(o.dialog.Paste());
    pal::gui::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(database.GetTracks().at(o.dialog.Key()).Points(), before);
    o.dialog.EndDialog(pal::gui::kIdCancel);
}

} // namespace

namespace {

// The live track log: the dialog follows each recorded fix, and a point the recording filter
// takes back leaves its table too; nothing of the log is edited.
TEST(TrackDialog, TheTrackLogFollowsTheRecording)
{
    udb::Database_t database(udb::Name_t("WPT"), 6);
    const udb::DistanceFilter_t every50m(50);
    database.AppendActiveTrackPoint(udb::Trackpoint_t(geo::Position_t(0, 0), {}), every50m);
    database.EndTransaction();
    const udb::TrackId_t log = database.GetTrackLogKey().Get();
    app::TrackDialog_t dialog(database, log);
    ASSERT_TRUE(dialog.CreateModeless());
    // Fixes 10 m apart along the equator: the filter keeps about one in five.
    for (int i = 1; i <= 40; ++i)
        database.AppendActiveTrackPoint(udb::Trackpoint_t(geo::Position_t(0, static_cast<std::int32_t>(i * 1071.75)), {}), every50m);
    EXPECT_EQ(dialog.WorkingCopy().Points(), database.GetTracks().at(log).Points());
    EXPECT_LT(dialog.WorkingCopy().PointCount(), 40u);
    EXPECT_EQ(dialog.Model().rowCount(), static_cast<int>(dialog.WorkingCopy().PointCount()) + 1);
    EXPECT_FALSE(dialog.Reverse());
    dialog.SelectRows(0, 2);
    EXPECT_FALSE(dialog.DeleteSelected());
    dialog.EndDialog(pal::gui::kIdCancel);
}

} // namespace

namespace {

// A view may read any row it has until it hears of a reset, and one it has not read yet only then
// makes the row's text from the track: every edit, undo and redo must change the working copy
// only after the table told its views, and leave no row behind that the track no longer has. The
// old rows are read when the reset is announced and the new ones after each edit, against a table
// of a snapshot of the track as it was (copies share the points, so the snapshot costs little).
TEST(TrackDialog, TheTableNeverAnswersARowTheTrackNoLongerHas)
{
    udb::Database_t database(udb::Name_t("WPT"), 6);
    Open_t o(Fill(database));
    app::TrackPointsModel_t& model = o.dialog.Model();
    auto snapshot = std::make_unique<udb::Track_t>(o.dialog.WorkingCopy());
    auto reference = std::make_unique<app::TrackPointsModel_t>(*snapshot);
    // Rows at the start, in the middle and at the end, k rows in from there: rows a table makes
    // from the track only when first asked (a row's values are kept until the next reset), so
    // each check asks for rows no check asked for before.
    int k = 0;
    const auto sameRows = [&](const char* when) {
        const int n = reference->rowCount();
        ASSERT_EQ(model.rowCount(), n) << when;
        ++k;
        for (const int row : {k, n / 2 + k, n - 1 - k, n - 1})
            for (const int column : {app::TrackPointsModel_t::kPosition, app::TrackPointsModel_t::kLegDistance})
                if (row >= 0 && row < n) EXPECT_EQ(model.Text(row, column), reference->Text(row, column)) << when << ", row " << row;
    };
    int announced = 0;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] {
        ++announced;
        sameRows("when the reset is announced");
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        reference.reset();
        snapshot = std::make_unique<udb::Track_t>(o.dialog.WorkingCopy());
        reference = std::make_unique<app::TrackPointsModel_t>(*snapshot);
    });
    const std::size_t n = o.dialog.WorkingCopy().PointCount();
    ASSERT_GT(n, 400u);
    const udb::NullFilter_t keepsAll;
    const struct {
        const char* label;
        std::function<bool()> edit;
        bool changes;
    } edits[] = {
        // Ten points out of the first block: the blocks no longer hold 100 points each.
        {"delete rows 10 to 19", [&] { o.dialog.SelectRows(10, 19); return o.dialog.DeleteSelected(); }, true},
        // The same points again, packed anew: the old rows would stand on other points.
        {"a filter that drops nothing", [&] { return o.dialog.ApplyFilter(keepsAll, false); }, false},
        // Whole blocks at the end go: the old last rows would stand on blocks no longer there.
        {"delete the last 300 rows", [&] { o.dialog.SelectRows(n - 310, n - 11); return o.dialog.DeleteSelected(); }, true},
        {"undo", [&] { return o.dialog.Undo(); }, true},
        {"redo", [&] { return o.dialog.Redo(); }, true},
        {"reverse", [&] { return o.dialog.Reverse(); }, true},
        {"Douglas-Peucker to 200", [&] { o.dialog.ClearSelection(); return o.dialog.Simplify(200); }, true},
        {"delete every point", [&] { o.dialog.SelectAll(); return o.dialog.DeleteSelected(); }, true},
        {"undo of the emptied track", [&] { return o.dialog.Undo(); }, true},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.label);
        const int before = announced;
        EXPECT_EQ(e.edit(), e.changes);
        EXPECT_EQ(announced > before, e.changes);
        sameRows("after the edit");
        pal::gui::Application_t::ProcessEvents();
    }
    EXPECT_LE(o.dialog.WorkingCopy().PointCount(), 200u);
    EXPECT_GT(o.dialog.WorkingCopy().PointCount(), 2u);
    o.dialog.EndDialog(pal::gui::kIdCancel);
}

} // namespace
