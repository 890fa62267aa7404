// The route dialog offscreen over a scratch user database without a main map: the controls of a
// new and of a stored route, the first stop storing a new route, undo and redo from the page's
// tool bar, renaming (an empty or taken name refused) and Cancel giving the database back.

#include "app/routeedit/APP_RouteDialog.h"
#include "app/views/APP_NavigationEntry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include <sstream>

namespace {

// Coordinates are built as multiples of this in 32-bit signed arithmetic. 47 * 11930465 =
// 560731855 fits; a factor of 180 gives 2147483700, just past the limit of 2147483647, so factors
// must stay below 180.
constexpr std::int32_t kDeg = 11930465;

udb::WaypointId_t Id(const std::string& name) { return udb::WaypointId_t(udb::Name_t(name)); }

// Flattens the routes into one string, so that a single comparison shows a changed name, auto-name
// flag, stop order or leg type. A route HOME over A and B reads "HOME/0:A", its leg type, ",B",
// its leg type, ",;". Links, boxes and waypoint positions are not in it, so a change to those
// alone goes unnoticed.
std::string Describe(const udb::Database_t& db)
{
    std::ostringstream out;
    for (const auto& [key, route] : db.GetRoutes()) {
        out << key.name.GetText() << '/' << int(key.autoNamed) << ':';
        for (const auto& p : route.points) out << p.id.name.GetText() << p.leg.type << ',';
        out << ';';
    }
    return out.str();
}

// Closes every message box that comes up, counting them.
struct MessageCloser_t {
    // Counts since it was last set to zero; a test that checks several cases resets it before
    // each.
    int shown = 0;
    QTimer timer;
    MessageCloser_t()
    {
        // A modal message box runs its own event loop inside the call that raised it, so the test
        // can't go on to close it. The timer fires in that loop and accepts the box, which lets
        // the call return. With no modal widget, or one of another class, the cast gives null and
        // the tick does nothing.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++shown;
                box->accept();
            }
        });
        timer.start(20);
    }
};

// Each test gets a new fixture and so a new database. The dialog's hooks and the navigation entry
// are shared by the whole process, which is why the tests that set them also clear them.
class AppRouteDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"}) {
            // The letter's code shifts the point on both axes: 'A' is 65 and gives 65000, 'B'
            // 66000, 'C' 67000. The three waypoints are therefore distinct and lie on one
            // diagonal.
            const geo::Position_t p(47 * kDeg + name[0] * 1000, 9 * kDeg + name[0] * 1000);
            db.InsertNewWaypoint(Id(name), udb::Waypoint_t(p, 0.0, "", {}, -1));
        }
    }

    // A stored route A-B with straight legs, made outside any dialog.
    udb::RouteId_t Stored(const std::string& name)
    {
        udb::Route_t route;
        // A leg hangs on the stop it leaves, so A carries the path to B and the last stop an empty
        // one. The box is updated only once both points are in.
        route.AppendWaypoint(Id("A"), udb::Path_t(Id("A"), Id("B"), db));
        route.AppendWaypoint(Id("B"), udb::Path_t());
        route.UpdateBox();
        udb::RouteId_t key{udb::Name_t(name)};
        db.InsertRoute(key, route);
        db.EndTransaction();
        return key;
    }

    udb::Database_t db{udb::Name_t("WAYPOINT"), 10};
};

TEST_F(AppRouteDialog, ANewRouteIsStoredByItsFirstStopAndUndoRedoFollowIt)
{
    app::RouteDialog_t dialog(db, udb::RouteId_t(), false, nullptr, nullptr);
    dialog.show();
    EXPECT_TRUE(app::RouteDialog_t::IsAnyOpen());
    EXPECT_TRUE(dialog.NameEdit().text().isEmpty());
    // With no route stored there is nothing to rename: the name is read-only, and automatic naming
    // is on and can't be switched off until the first stop is in.
    EXPECT_TRUE(dialog.NameEdit().isReadOnly());
    EXPECT_TRUE(dialog.AutoName().isChecked());
    EXPECT_FALSE(dialog.AutoName().isEnabled());
    EXPECT_EQ(dialog.NavigateButton(), nullptr);  // no product that routes
    app::RouteStopsPage_t& page = dialog.StopsPage();
    // The list ends in a row that is no stop, so its count is one more than the stops: 1 here, 3
    // with A and B.
    EXPECT_EQ(page.List().count(), 1);
    EXPECT_FALSE(page.Command(app::RouteStopsPage_t::kCmdUndo)->isEnabled());

    page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), Id("A")));
    // Marks the end of the first insertion, so that A and B are separate steps for the two Undo
    // commands further down.
    page.Journal().Edited();
    page.Refresh(page.Stops().InsertWaypoint(page.SelectedRows(), Id("B")));
    page.UpdateCommands();
    ASSERT_EQ(db.GetRoutes().size(), 1u);
    EXPECT_FALSE(dialog.NameEdit().text().isEmpty());
    EXPECT_EQ(dialog.NameEdit().text().toStdString(), db.GetRoutes().begin()->first.name.GetText());
    EXPECT_TRUE(dialog.AutoName().isEnabled());
    EXPECT_EQ(page.List().count(), 3);
    EXPECT_EQ(app::StopsOf(app::RouteDialog_t::GetEditedRoute()).size(), 2u);
    // The main map is given the route being edited while the dialog is open.
    app::ConnectRouteDialogs(nullptr);
    // Compares addresses: the entry must hand out the very route the dialog edits, not an equal
    // copy.
    EXPECT_EQ(app::NavigationEntry_t::Instance().EditedRoute(), &app::RouteDialog_t::GetEditedRoute());

    EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdUndo));
    EXPECT_EQ(page.List().count(), 2);
    // The second Undo takes back the first stop and with it the stored route, so the dialog is
    // again that of a new route, without a name.
    EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdUndo));
    EXPECT_TRUE(db.GetRoutes().empty());
    EXPECT_TRUE(dialog.Edited().IsNew());
    EXPECT_TRUE(dialog.NameEdit().text().isEmpty());
    EXPECT_FALSE(page.Command(app::RouteStopsPage_t::kCmdUndo)->isEnabled());
    EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdRedo));
    EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdRedo));
    EXPECT_EQ(page.List().count(), 3);
    // Both steps are redone by now, and Run reports false when there is nothing left to do.
    EXPECT_FALSE(page.Run(app::RouteStopsPage_t::kCmdRedo));

    dialog.reject();
    EXPECT_FALSE(app::RouteDialog_t::IsAnyOpen());
    EXPECT_EQ(app::NavigationEntry_t::Instance().EditedRoute(), nullptr);
    EXPECT_TRUE(db.GetRoutes().empty());
    // The entry outlives this test, so the hooks set by ConnectRouteDialogs are removed again.
    app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
    entry.newRouteDialog = nullptr;
    entry.routeDialog = nullptr;
    entry.editedRoute = nullptr;
}

TEST_F(AppRouteDialog, RenamingRefusesEmptyAndTakenNamesAndCancelPutsEverythingBack)
{
    const udb::RouteId_t key = Stored("HOME");
    Stored("WORK");
    const std::string before = Describe(db);
    // Has to be running before a name is committed: a refused name raises a modal box that nobody
    // else would close.
    MessageCloser_t messages;
    {
        app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
        dialog.show();
        EXPECT_EQ(dialog.NameEdit().text().toStdString(), "HOME");
        EXPECT_FALSE(dialog.NameEdit().isReadOnly());
        EXPECT_FALSE(dialog.AutoName().isChecked());
        EXPECT_TRUE(dialog.AutoName().isEnabled());

        // The column stored is the route's name after the case, whether the typed one was taken or
        // refused.
        struct Case_t {
            const char* typed;
            bool accepted;
            int messages;
            const char* stored;
        };
        const Case_t cases[] = {
            {"HOME  ", true, 0, "HOME"},  // the same name, trailing blanks trimmed
            {"   ", false, 1, "HOME"},
            {"WORK", false, 1, "HOME"},
            {"CABIN", true, 0, "CABIN"},
        };
        // The cases share one dialog and build on each other: the refused names leave HOME in
        // place, and only the last changes it. Setting the text from code doesn't count as
        // finished editing in Qt, so CommitName is called directly.
        for (const Case_t& c : cases) {
            SCOPED_TRACE(c.typed);
            messages.shown = 0;
            dialog.NameEdit().setText(c.typed);
            EXPECT_EQ(dialog.CommitName(), c.accepted);
            EXPECT_EQ(messages.shown, c.messages);
            EXPECT_EQ(dialog.Edited().key.name.GetText(), c.stored);
            EXPECT_EQ(db.GetRoutes().count(udb::RouteId_t{udb::Name_t(c.stored)}), 1u);
        }
        app::RouteStopsPage_t& page = dialog.StopsPage();
        page.Refresh(page.Stops().Reverse());
        // Looked up by the dialog's current key, since the route is called CABIN by now and the
        // key HOME would find nothing.
        EXPECT_EQ(app::StopsOf(db.GetRoutes().find(dialog.Edited().key)->second).front().name.GetText(), "B");
        dialog.reject();
    }
    // Cancel has to take back both the rename and the reversal, and leave WORK untouched.
    EXPECT_EQ(Describe(db), before);
}

TEST_F(AppRouteDialog, TheDirectionsPageAndTheProfileAreTheHooksTheyAreGivenAndOkWritesTheLink)
{
    const udb::RouteId_t key = Stored("HOME");
    app::RouteDialog_t* made = nullptr;
    // Set before the dialog is built, as the page is made along with it. This hook and the next
    // two capture locals of the test by reference, so they must be replaced or cleared before
    // those locals go.
    app::RouteDialog_t::SetDirectionsPageFactory([&made](app::RouteDialog_t& dialog, QWidget* parent) -> QWidget* {
        made = &dialog;
        return new QLabel("directions", parent);
    });
    std::vector<std::string> profiled;
    app::RouteDialog_t::SetProfileHook([&](const udb::Route_t& route, QWidget*) {
        for (const auto& stop : app::StopsOf(route)) profiled.push_back(stop.name.GetText());
    });
    {
        app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
        dialog.show();
        EXPECT_EQ(made, &dialog);
        const auto* sheet = dialog.findChild<QTabWidget*>();
        ASSERT_NE(sheet, nullptr);
        // The stops page and the one from the factory; without a factory the count is 1, as the
        // end of the test shows.
        EXPECT_EQ(sheet->count(), 2);
        EXPECT_TRUE(dialog.StopsPage().Run(app::RouteStopsPage_t::kCmdProfile));
        EXPECT_EQ(profiled, (std::vector<std::string>{"A", "B"}));
        dialog.findChild<QLineEdit*>("link")->setText("file:///home/user/trip.gpx");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(db.GetRoutes().find(key)->second.link, "file:///home/user/trip.gpx");
    // The profile is offered only where the maps hold elevations along the route: asked once for
    // the route as it opens, not again while it stays the same.
    int asked = 0;
    app::RouteDialog_t::SetProfileOfferedHook([&asked](const udb::Route_t& route, const udb::Database_t&) {
        ++asked;
        EXPECT_EQ(route.points.size(), 2u);
        return false;
    });
    {
        app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
        dialog.show();
        EXPECT_FALSE(dialog.StopsPage().Command(app::RouteStopsPage_t::kCmdProfile)->isEnabled());
        // Opening may ask more than once, so the number is kept and only compared: updating the
        // commands for an unchanged route must not raise it.
        const int once = asked;
        EXPECT_GE(once, 1);
        dialog.StopsPage().UpdateCommands();
        EXPECT_EQ(asked, once);
        dialog.reject();
    }
    app::RouteDialog_t::SetProfileOfferedHook([](const udb::Route_t&, const udb::Database_t&) { return true; });
    {
        app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
        dialog.show();
        EXPECT_TRUE(dialog.StopsPage().Command(app::RouteStopsPage_t::kCmdProfile)->isEnabled());
        dialog.reject();
    }
    // From here no hook is left, and a plain dialog has one page and a disabled profile command.
    app::RouteDialog_t::SetProfileOfferedHook(nullptr);
    app::RouteDialog_t::SetDirectionsPageFactory(nullptr);
    app::RouteDialog_t::SetProfileHook(nullptr);
    app::RouteDialog_t plain(db, key, false, nullptr, nullptr);
    EXPECT_EQ(plain.findChild<QTabWidget*>()->count(), 1);
    EXPECT_FALSE(plain.StopsPage().Command(app::RouteStopsPage_t::kCmdProfile)->isEnabled());
}

// Cut and Paste go through the clipboard as the waypoint lists of the other views do; Paste is
// offered only while the clipboard holds waypoints.
TEST_F(AppRouteDialog, CutStopsPasteBackFromTheClipboardAndPasteWaitsForWaypoints)
{
    // The clipboard is shared by the whole application, so it's given known text first; plain text
    // alone must not enable Paste.
    QApplication::clipboard()->setText("not waypoints");
    const udb::RouteId_t key = Stored("HOME");
    app::RouteDialog_t dialog(db, key, false, nullptr, nullptr);
    dialog.show();
    app::RouteStopsPage_t& page = dialog.StopsPage();
    page.UpdateCommands();
    EXPECT_FALSE(page.Command(app::RouteStopsPage_t::kCmdPaste)->isEnabled());
    page.Refresh(0);  // A
    EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdCut));
    EXPECT_EQ(page.List().count(), 2);  // B and the end row
    page.Refresh(1);  // the end row: paste appends
    EXPECT_TRUE(page.Command(app::RouteStopsPage_t::kCmdPaste)->isEnabled());
    EXPECT_TRUE(page.Run(app::RouteStopsPage_t::kCmdPaste));
    std::vector<std::string> stops;
    for (const auto& stop : app::StopsOf(db.GetRoutes().find(dialog.Edited().key)->second)) stops.push_back(stop.name.GetText());
    EXPECT_EQ(stops, (std::vector<std::string>{"B", "A"}));
    // Pasting doesn't use up the clipboard: the cut stop's name is still there as text.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "A");
    QApplication::clipboard()->clear();
    page.UpdateCommands();
    EXPECT_FALSE(page.Command(app::RouteStopsPage_t::kCmdPaste)->isEnabled());
    dialog.reject();
}

} // namespace
