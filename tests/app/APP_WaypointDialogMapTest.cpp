// APP_WaypointDialogMapTest.cpp - the waypoint dialog over the main map window of the demo town:
// a waypoint opened from the map's properties command, its elevation changed in feet and its
// position moved, Show on map, then Cancel: the map's centre, zoom and following and the user data
// are as before.

#include "DemoTown.h"
#include "DemoView.h"

#include "app/data/APP_WaypointDialog.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "geo/GEO_Settings.h"
#include "map/MAP_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "support/TestSupport.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The product and registry folder are built once, inside the initialiser of the static path; later
// calls return the same string. The static folder stands before path because the initialiser uses
// it, and statics are destroyed in reverse order, so the directory outlives the string that points
// into it.
const std::string& DemoFolder()
{
    static support::TempDir_t folder;
    static const std::string path = [] {
        demo::MakeDemoProduct(folder.Path() + "/demo");
        ::setenv("VELMOR_REGISTRY_DIR", demo::DemoLayout_t(folder.Path() + "/demo").registry.c_str(), 1);
        return folder.Path() + "/demo";
    }();
    return path;
}

TEST(AppWaypointDialogOnTheMap, ShowOnMapAndEditsAreTakenBackByCancel)
{
    // Called for its side effects: the demo product must exist and VELMOR_REGISTRY_DIR must be set
    // before the document and the window are made.
    DemoFolder();
    support::TempDir_t data;
    app::Document_t document(data.Path() + "/", "WPT", 10);
    app::MapWindow_t window;
    window.Create(nullptr, 1);
    window.showProductNotice = [](const tdb::Product_t&) {};
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, DemoFolder());
    const geo::Position_t start(2449008 * 256, 435742 * 256);
    window.SetCenter(start);
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(2));
    window.SetFollowFlags({true, false});
    window.RenderImage();
    app::ConnectWaypointDialogs(&window);

    udb::Database_t& db = app::Document_t::GetDatabase();
    // The waypoint starts 200000 units away from the centre on both axes, with an elevation of 100
    // m, so the two edits below really change the record.
    udb::Waypoint_t far;
    far.position = geo::Position_t(start.GetLatitude() + 200000, start.GetLongitude() + 200000, 100.0);
    db.InsertWaypoint(udb::WaypointId_t("FAR"), far);
    db.EndTransaction();
    // Taken after the transaction has ended and before the dialog opens. The final check writes
    // the database again with the same default header, so the two strings can differ only through
    // the user data.
    const std::string before = udb::WriteDatabaseStream(db, udb::FileHeader());
    const unsigned level = window.GetScale().GetLevel();
    app::MapSettings().elevationUnits.Set(0);  // feet

    app::Selection_t::Instance().Clear();
    app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t("FAR"));
    const auto saved = app::WaypointDialog_t::Runner();
    std::string altitudeShown;
    // Runner hands out a changeable reference, so this lambda takes the place of the normal run of
    // the dialog and drives it inside OnSelectionProperties. It captures locals by reference and
    // must be replaced before they go out of scope.
    app::WaypointDialog_t::Runner() = [&](app::WaypointDialog_t& dialog) {
        EXPECT_TRUE(dialog.CreateModeless());
        dialog.Show(true);
        dialog.GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
        auto* altitude = qobject_cast<QLineEdit*>(dialog.Item(app::WaypointDialog_t::kAltitude)->GetWidget());
        altitudeShown = altitude->text().toStdString();
        altitude->setFocus();
        altitude->selectAll();
        QTest::keyClicks(altitude, "1000");
        // 1000 ft are 304.8 m.
        EXPECT_NEAR(304.8, db.GetWaypoints().at(udb::WaypointId_t("FAR")).position.GetElevation().Get(), 1e-6);
        auto* position = qobject_cast<QLineEdit*>(dialog.Item(app::WaypointDialog_t::kPosition)->GetWidget());
        position->setFocus();
        position->setText(QString::fromStdString(geo::FormatPosition(start).text));
        QTest::keyClick(position, Qt::Key_Tab);
        // Dividing by 1000 leaves room for the rounding of the formatted text. The start latitude
        // is 2449008 * 256 = 626946048, so a stored value from 626946000 to 626946999 passes.
        EXPECT_EQ(start.GetLatitude() / 1000, db.GetWaypoints().at(udb::WaypointId_t("FAR")).position.GetLatitude() / 1000);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(app::WaypointDialog_t::kShowOnMap)->GetWidget()), Qt::LeftButton);
        // Following was switched on before the dialog opened. Show on map turns it off, and the
        // check after Cancel expects it on again.
        EXPECT_FALSE(window.GetFollowFlags().follow);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(pal::gui::kIdCancel)->GetWidget()), Qt::LeftButton);
        return static_cast<std::int32_t>(pal::gui::kIdCancel);
    };
    window.OnSelectionProperties();
    // Runner, navigation entry, dialog map window and units are shared by the whole process and
    // are put back here. The map window pointer has to be cleared because window is a local of
    // this test.
    app::WaypointDialog_t::Runner() = saved;
    app::NavigationEntry_t::Instance() = app::NavigationEntry_t();
    app::SetWaypointDialogMapWindow(nullptr);
    app::MapSettings().elevationUnits.Set(1);

    EXPECT_EQ(0u, altitudeShown.rfind("328", 0)) << altitudeShown;  // 100 m in feet
    EXPECT_EQ(before, udb::WriteDatabaseStream(db, udb::FileHeader()));
    EXPECT_EQ(start.GetLatitude(), window.GetProjector().GetCenter().GetLatitude());
    EXPECT_EQ(start.GetLongitude(), window.GetProjector().GetCenter().GetLongitude());
    EXPECT_EQ(level, window.GetScale().GetLevel());
    EXPECT_TRUE(window.GetFollowFlags().follow);
    app::Selection_t::Instance().Clear();
}

} // namespace
