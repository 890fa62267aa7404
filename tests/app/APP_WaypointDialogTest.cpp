// APP_WaypointDialogTest.cpp - the waypoint dialog over its record dialog base, driven by keys and
// clicks as a user drives it: fields committed as they are left, Cancel leaving the user data
// byte for byte as it was, OK leaving one undo step, several waypoints edited at once each keeping
// its own untouched values, the messages of wrong input, and the focus rules of Tab, Shift+Tab,
// Ctrl+Tab and Enter.

#include "APP_ListRows.h"
#include "APP_ShellTestSupport.h"

#include "afx/AFX_Clipboard.h"
#include "app/data/APP_WaypointDialog.h"
#include "app/data/APP_WptVector.h"
#include "app/data/APP_WaypointSelectDialog.h"
#include "app/data/APP_NonUserWaypointDialog.h"
#include "app/data/APP_WayPtIdsConvertedDlg.h"
#include "app/data/APP_ListCtrlWaypoints.h"
#include "app/shell/APP_MergeDatabase.h"
#include "app/views/APP_ClipboardBridge.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_Selection.h"
#include "geo/GEO_Settings.h"
#include "map/MAP_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_FileHeader.h"
#include "support/SUP_WholeText.h"
#include "udb/UDB_Stream.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QHeaderView>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

namespace {

// Writes the database through an in-memory stream behind a default file header. Comparing two
// results therefore compares everything the stream format holds, which is how the tests below
// prove that a cancelled or undone edit left no trace.
std::string Bytes(const udb::Database_t& db)
{
    std::stringbuf buffer;
    udb::basic_ostream out(udb::FileHeader(), &buffer);
    db.Write(out);
    return buffer.str();
}

// Keeps the order of the keys, so comparing two results checks the sequence as well as the names.
std::vector<std::string> Names(const std::vector<udb::WaypointId_t>& keys)
{
    std::vector<std::string> names;
    for (const udb::WaypointId_t& key : keys) names.push_back(key.name.GetText());
    return names;
}

// Counts the entries that open a transaction, not all entries. An edit of three fields may leave
// many entries but must count as 1 to be a single undo step.
std::size_t Transactions(const journal::Journal_t& journal)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < journal.Size(); ++i) n += journal.At(i).IsTransactionStart() ? 1 : 0;
    return n;
}

// Builds a record whose comment carries its own latitude, so that mixed-up records show.
// std::to_string writes six decimals: latitude 47.2 gives "own 47.200000". Passing {} for altitude
// or depth stores the value as not set.
udb::Waypoint_t At(double lat, double lon, glo::Optional_t<double> altitude, glo::Optional_t<double> depth)
{
    udb::Waypoint_t w = apptest::WaypointAtDegrees(lat, lon);
    w.position.SetElevation(altitude);
    w.depth = depth;
    w.comment = "own " + std::to_string(lat);
    return w;
}

// Holds a database of three waypoints, the journal that stands for the document's undo history,
// and the dialog under test. The helpers act on the current dialog member, so Open, or an
// assignment to dialog, has to come before them.
class AppWaypointDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are global to the process. With metres chosen, the digits a test types
        // are the number stored: "612" becomes 612.0 without conversion.
        app::MapSettings().elevationUnits.Set(1);  // metres
        app::MapSettings().depthUnits.Set(1);
        app::CurrentWaypointCategory() = app::kAllWaypointCategories;
        db.InsertWaypoint(udb::WaypointId_t("HOME"), At(47.141, 9.521, 10.0, 3.0));
        db.InsertWaypoint(udb::WaypointId_t("HUT"), At(47.2, 9.6, 20.0, {}));
        db.InsertWaypoint(udb::WaypointId_t("PASS"), At(47.3, 9.7, 1500.0, {}));
        db.EndTransaction();
        // The journal is attached after the three inserts have been closed. So outer starts empty,
        // and whatever it holds later was left by the dialog; replaying it must lead back to the
        // bytes in before, not to an empty database.
        db.SetJournal(&outer);
        before = Bytes(db);
        // Message boxes are answered with OK at once and their text is kept, so a test neither
        // blocks nor misses one. The lambda captures this fixture, which is why TearDown must put
        // the previous handler back.
        previous = pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& r) {
            messages.push_back(r.text);
            return pal::gui::kIdOk;
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the database, the journal and the message handler it may
        // still use are in place. Only then is the handler exchanged and the journal detached.
        dialog.reset();
        pal::gui::SetMessageBoxHandler(previous);
        db.SetJournal(nullptr);
    }
    app::WaypointDialog_t& Open(const udb::WaypointIdSet_t& keys)
    {
        // A set of one key uses the constructor for a single waypoint, any other size the one for
        // several. The new dialog is constructed before the assignment destroys the old one, so a
        // test that opens dialogs in a loop resets the member first; otherwise the two would
        // overlap.
        dialog = keys.size() == 1 ? std::make_unique<app::WaypointDialog_t>(db, *keys.begin())
                                  : std::make_unique<app::WaypointDialog_t>(db, keys);
        EXPECT_TRUE(dialog->CreateModeless());
        dialog->Show(true);
        dialog->GetWidget()->activateWindow();
        // Focus changes and key events depend on the window being active, so typing must not start
        // before this wait succeeds.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog->GetWidget()));
        pal::gui::Application_t::ProcessEvents(10);
        return *dialog;
    }
    // The cast yields null when the control is not of the expected kind, and the callers use the
    // result unchecked. An id must therefore be passed to the helper that fits its widget.
    QLineEdit* Edit(std::int32_t id) const { return qobject_cast<QLineEdit*>(dialog->Item(id)->GetWidget()); }
    QCheckBox* Check(std::int32_t id) const { return qobject_cast<QCheckBox*>(dialog->Item(id)->GetWidget()); }
    QPushButton* Button(std::int32_t id) const { return qobject_cast<QPushButton*>(dialog->Item(id)->GetWidget()); }
    void Type(std::int32_t id, const QString& text)
    {
        // Moving the focus here also makes the field that had it lose it, which can commit that
        // field. All text is then selected so that the keys replace it. An empty text sends no key
        // and leaves the old text selected; callers that want an empty field press Backspace
        // afterwards.
        QLineEdit* edit = Edit(id);
        edit->setFocus();
        pal::gui::Application_t::ProcessEvents(5);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever widget has the focus now, not to a named field, so the outcome
        // depends on the last Type or Key. Events are processed afterwards to let the focus change
        // and its commit finish.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        pal::gui::Application_t::ProcessEvents(5);
    }
    void Click(std::int32_t id)
    {
        QTest::mouseClick(Button(id), Qt::LeftButton);
        pal::gui::Application_t::ProcessEvents(5);
    }
    // Looks the record up anew on each call, so a check directly after a keystroke sees what the
    // dialog has written by then.
    const udb::Waypoint_t& Waypoint(const char* name) const { return db.GetWaypoints().at(udb::WaypointId_t(name)); }
    void Picture(const char* name)
    {
        // Pictures are saved only when the environment variable names a folder; in an ordinary run
        // this does nothing.
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
            dialog->Grab().save(QString::fromStdString(std::string(folder) + "/Tarvik_" + name + ".png"));
    }

    // The database and the journal stand before dialog on purpose of lifetime: members are
    // destroyed in reverse order, so the dialog is gone before either of them.
    udb::Database_t db{udb::Name_t("WPT"), 10};
    journal::Journal_t outer;
    std::string before;
    std::vector<std::string> messages;
    pal::gui::MessageBoxHandler_t previous;
    // Held by pointer so that a test can destroy the dialog in mid-test and then look at what its
    // destruction leaves in the database and the journal.
    std::unique_ptr<app::WaypointDialog_t> dialog;
};

// The dialog shows every text whole in the desktop's font, the display modes of its drop-down
// list among them ("Symbol and nar" stood there), for one waypoint and for several.
TEST_F(AppWaypointDialog, EveryTextAndDisplayModeShowsWhole)
{
    for (const udb::WaypointIdSet_t& keys : {udb::WaypointIdSet_t{udb::WaypointId_t("HOME")},
                                             udb::WaypointIdSet_t{udb::WaypointId_t("HOME"), udb::WaypointId_t("HUT")}}) {
        app::WaypointDialog_t& shown = Open(keys);
        // Collects the texts that are cut off in the shown dialog; an empty list is a pass, and
        // otherwise the failure message describes each one.
        const std::vector<support::CutText_t> cut = support::CutTexts(*shown.GetWidget());
        EXPECT_TRUE(cut.empty()) << keys.size() << " waypoints:\n" << support::Describe(cut);
        Click(2);
        // Destroys this dialog before the next pass builds its own, since Open would construct the
        // second one while the first still held the database.
        dialog.reset();
    }
}

TEST_F(AppWaypointDialog, FieldsCommitAsTheyAreLeftAndCancelTakesEveryChangeBack)
{
    app::WaypointDialog_t& d = Open({udb::WaypointId_t("HOME")});
    EXPECT_EQ("HOME", Edit(app::WaypointDialog_t::kName)->text().toStdString());
    EXPECT_EQ("10", Edit(app::WaypointDialog_t::kAltitude)->text().toStdString());
    Picture("waypoint_dialog");
    // The comment is written when Tab leaves it, the altitude with every change that reads.
    Type(app::WaypointDialog_t::kComment, "a hut");
    Key(Qt::Key_Tab);
    EXPECT_EQ("a hut", Waypoint("HOME").comment);
    Type(app::WaypointDialog_t::kAltitude, "612");
    // Checked without leaving the field: the typed value is already in the database, unlike the
    // comment above, which needed the Tab.
    EXPECT_DOUBLE_EQ(612.0, Waypoint("HOME").position.GetElevation().Get());
    // The name is changed in the database when Shift+Tab leaves it.
    Type(app::WaypointDialog_t::kName, "CABIN");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(1u, db.GetWaypoints().count(udb::WaypointId_t("CABIN")));
    EXPECT_EQ(0u, db.GetWaypoints().count(udb::WaypointId_t("HOME")));
    // The unknown box of the depth empties it in the database.
    QTest::mouseClick(Check(app::WaypointDialog_t::kDepthUnknown), Qt::LeftButton);
    // From here the record has to be looked up as CABIN, because the rename has already removed
    // the key HOME.
    EXPECT_FALSE(db.GetWaypoints().at(udb::WaypointId_t("CABIN")).depth.IsSet());
    EXPECT_FALSE(Edit(app::WaypointDialog_t::kDepth)->isEnabled());
    EXPECT_TRUE(messages.empty());

    Click(pal::gui::kIdCancel);
    EXPECT_FALSE(d.IsVisible());
    // Compared while the dialog object still exists, so it is Cancel itself that restores the data
    // and not the destructor.
    EXPECT_EQ(before, Bytes(db));
    dialog.reset();
    // After destruction the database must write to the outer journal again, and that journal must
    // be empty: a cancelled edit offers nothing to undo.
    EXPECT_TRUE(outer.IsEmpty());
    EXPECT_EQ(&outer, db.GetJournal());
}

TEST_F(AppWaypointDialog, OkLeavesOneUndoStepThatTakesTheWholeEditBack)
{
    Open({udb::WaypointId_t("HUT")});
    Type(app::WaypointDialog_t::kComment, "shelter");
    Key(Qt::Key_Tab);
    Type(app::WaypointDialog_t::kAltitude, "2100");
    // The name is typed last and not left with Tab, so the click on OK has to commit it. The
    // lookup of SHELTER below would fail if it did not.
    Type(app::WaypointDialog_t::kName, "SHELTER");
    Click(pal::gui::kIdOk);
    EXPECT_FALSE(dialog->IsVisible());
    dialog.reset();
    const udb::Waypoint_t& w = Waypoint("SHELTER");
    EXPECT_EQ("shelter", w.comment);
    EXPECT_DOUBLE_EQ(2100.0, w.position.GetElevation().Get());
    EXPECT_EQ(1u, Transactions(outer));
    // The journal is detached before it is replayed, so that the changes made by the replay are
    // not recorded into the journal being read.
    db.SetJournal(nullptr);
    db.Replay(outer);
    EXPECT_EQ(before, Bytes(db));
}

TEST_F(AppWaypointDialog, SeveralWaypointsKeepTheirOwnValuesOfTheFieldsNotEdited)
{
    Open({udb::WaypointId_t("HOME"), udb::WaypointId_t("HUT")});
    // The two altitudes are 10 and 20: both known, so the unknown box is unchecked, but different,
    // so the field shows a text in place of a number. Depth is known for HOME and not set for HUT,
    // hence the half-checked box and the disabled field. The comments differ too and show their
    // own text.
    EXPECT_EQ(app::Text(9251), Edit(app::WaypointDialog_t::kAltitude)->text().toStdString());
    EXPECT_EQ(Qt::Unchecked, Check(app::WaypointDialog_t::kAltitudeUnknown)->checkState());
    EXPECT_EQ(Qt::PartiallyChecked, Check(app::WaypointDialog_t::kDepthUnknown)->checkState());
    EXPECT_FALSE(Edit(app::WaypointDialog_t::kDepth)->isEnabled());
    EXPECT_EQ(app::Text(9250), Edit(app::WaypointDialog_t::kComment)->text().toStdString());
    EXPECT_FALSE(Edit(app::WaypointDialog_t::kName)->isEnabled());
    EXPECT_FALSE(Edit(app::WaypointDialog_t::kPosition)->isEnabled());
    Picture("waypoint_dialog_several");
    // Only the category is changed: a click on the first row puts both into it.
    QTreeWidget* categories = qobject_cast<QTreeWidget*>(dialog->Item(app::WaypointDialog_t::kCategories)->GetWidget());
    categories->setFocus();
    // The row is ticked through the item rather than by mouse position, so the test does not
    // depend on the layout. Row index 2 belongs to category bit 2, which is what the checks below
    // test.
    categories->topLevelItem(2)->setCheckState(0, Qt::Checked);
    Click(pal::gui::kIdOk);
    for (const char* name : {"HOME", "HUT"}) EXPECT_TRUE(Waypoint(name).categories.test(2)) << name;
    // The placeholder texts were still in the fields when OK was clicked. These checks prove that
    // they were not written back as values: each waypoint keeps its own altitude, depth and
    // comment, and a depth that was not set stays so.
    EXPECT_DOUBLE_EQ(10.0, Waypoint("HOME").position.GetElevation().Get());
    EXPECT_DOUBLE_EQ(20.0, Waypoint("HUT").position.GetElevation().Get());
    EXPECT_DOUBLE_EQ(3.0, Waypoint("HOME").depth.Get());
    EXPECT_FALSE(Waypoint("HUT").depth.IsSet());
    EXPECT_EQ("own 47.141000", Waypoint("HOME").comment);
    EXPECT_EQ("own 47.200000", Waypoint("HUT").comment);
    // PASS was not among the keys the dialog was opened for, so it must not gain the category.
    EXPECT_FALSE(Waypoint("PASS").categories.test(2));
}

TEST_F(AppWaypointDialog, OneNewValueGoesToEveryWaypointWithTheTimeOfTheChange)
{
    Open({udb::WaypointId_t("HOME"), udb::WaypointId_t("HUT")});
    // HOME had 10 and HUT had 20; one typed number replaces both at once, with no Tab needed.
    Type(app::WaypointDialog_t::kAltitude, "15");
    for (const char* name : {"HOME", "HUT"}) {
        EXPECT_DOUBLE_EQ(15.0, Waypoint(name).position.GetElevation().Get()) << name;
        EXPECT_TRUE(Waypoint(name).time.IsSet()) << name;
    }
    // A click on the indeterminate depth box makes it known (0) for both.
    QTest::mouseClick(Check(app::WaypointDialog_t::kDepthUnknown), Qt::LeftButton);
    pal::gui::Application_t::ProcessEvents(5);
    EXPECT_EQ(Qt::Unchecked, Check(app::WaypointDialog_t::kDepthUnknown)->checkState());
    EXPECT_TRUE(Edit(app::WaypointDialog_t::kDepth)->isEnabled());
    for (const char* name : {"HOME", "HUT"}) EXPECT_DOUBLE_EQ(0.0, Waypoint(name).depth.Get()) << name;
    Click(pal::gui::kIdCancel);
    EXPECT_EQ(before, Bytes(db));
}

TEST_F(AppWaypointDialog, WrongInputIsToldAndKeptOutOfTheDatabase)
{
    // One wrong input: the field it is typed into, the text, and the id of the message text that
    // the box must begin with.
    struct Case_t {
        const char* what;
        std::int32_t field;
        QString text;
        std::uint32_t message;
    };
    const Case_t cases[] = {
        {"empty name", app::WaypointDialog_t::kName, "", 9035},
        {"name of another waypoint", app::WaypointDialog_t::kName, "PASS", 9036},
        {"position", app::WaypointDialog_t::kPosition, "nowhere", 9037},
        {"altitude", app::WaypointDialog_t::kAltitude, "12x", 9039},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        Open({udb::WaypointId_t("HOME")});
        Type(c.field, c.text);
        // Typing an empty text sends no keys, so the selected old name is deleted with Backspace
        // to make the field really empty.
        if (c.text.isEmpty()) QTest::keyClick(Edit(c.field), Qt::Key_Backspace);
        // Enter checks the field first and keeps the dialog open.
        QTest::keyClick(Edit(c.field), Qt::Key_Return);
        pal::gui::Application_t::ProcessEvents(5);
        EXPECT_TRUE(dialog->IsVisible());
        // An ASSERT rather than an EXPECT, because back() on an empty vector below would be
        // undefined.
        ASSERT_FALSE(messages.empty());
        // A result of 0 from rfind with start 0 means that the message begins with the text; what
        // follows it, such as details of the input, is not compared.
        EXPECT_EQ(0u, messages.back().rfind(app::Text(c.message), 0)) << messages.back();
        EXPECT_EQ(1u, db.GetWaypoints().count(udb::WaypointId_t("HOME")));
        // A click on Cancel while the field is wrong checks nothing more and takes all back.
        const std::size_t told = messages.size();
        Click(pal::gui::kIdCancel);
        EXPECT_EQ(told, messages.size());
        EXPECT_FALSE(dialog->IsVisible());
        EXPECT_EQ(before, Bytes(db));
        // The next pass opens a dialog on the same database, so this one has to be gone first.
        dialog.reset();
    }
}

TEST_F(AppWaypointDialog, TabOntoCancelChecksTheFieldAndCtrlTabDoesNot)
{
    Open({udb::WaypointId_t("HOME")});
    // The first wrong character of a number is passed over in silence.
    Type(app::WaypointDialog_t::kAltitude, "x");
    EXPECT_TRUE(messages.empty());
    // An empty name would be refused when checked. The field is cleared here, and the two ways of
    // leaving it, Ctrl+Tab and Tab, are then compared by the number of messages.
    Type(app::WaypointDialog_t::kName, "");
    QTest::keyClick(Edit(app::WaypointDialog_t::kName), Qt::Key_Backspace);
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(messages.empty());
    // Tab onto Cancel (whose focus skips checking) checks the field it leaves first.
    QWidget::setTabOrder(Edit(app::WaypointDialog_t::kName), Button(pal::gui::kIdCancel));
    Key(Qt::Key_Tab);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(0u, messages.back().rfind(app::Text(9035), 0));
    // The refused field has the focus again, although Tab had moved on to Cancel, and the database
    // still has the old name.
    EXPECT_EQ(Edit(app::WaypointDialog_t::kName), QApplication::focusWidget());
    EXPECT_EQ(1u, db.GetWaypoints().count(udb::WaypointId_t("HOME")));
    // The name is still empty, yet a mouse click on Cancel adds no second message: the count stays
    // at 1 and the data goes back.
    Click(pal::gui::kIdCancel);
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(before, Bytes(db));
}

TEST_F(AppWaypointDialog, CancelRemovesAWaypointTheDialogWasOpenedFor)
{
    app::CurrentWaypointCategory() = 4;
    // This constructor takes a function that makes the waypoint and returns its key. The insertion
    // thus happens once the dialog is in charge of the changes, which is what lets Cancel remove
    // it.
    dialog = std::make_unique<app::WaypointDialog_t>(db, [this] {
        const udb::WaypointId_t key("NEW");
        db.InsertNewWaypoint(key, At(47.0, 9.0, {}, {}));
        return key;
    });
    // True before CreateModeless is called, so the constructor has already run the function, and
    // the new record carries the current category, 4.
    EXPECT_TRUE(Waypoint("NEW").categories.test(4));
    ASSERT_TRUE(dialog->CreateModeless());
    Click(pal::gui::kIdCancel);
    EXPECT_EQ(0u, db.GetWaypoints().count(udb::WaypointId_t("NEW")));
    EXPECT_EQ(before, Bytes(db));
    app::CurrentWaypointCategory() = app::kAllWaypointCategories;
}

TEST_F(AppWaypointDialog, ANewWaypointKeptWithOkIsOneUndoStep)
{
    app::CurrentWaypointCategory() = 4;
    const auto saved = app::WaypointDialog_t::Runner();
    // Stands in for the user: writes a comment, clicks OK and returns OK as the result of the run.
    // Nothing is captured, because all that is needed comes with the dialog reference.
    app::WaypointDialog_t::Runner() = [](app::WaypointDialog_t& d) {
        EXPECT_TRUE(d.CreateModeless());
        d.Item(app::WaypointDialog_t::kComment)->SetText("made here");
        QTest::mouseClick(qobject_cast<QPushButton*>(d.Item(pal::gui::kIdOk)->GetWidget()), Qt::LeftButton);
        return static_cast<std::int32_t>(pal::gui::kIdOk);
    };
    const std::optional<udb::WaypointId_t> key = app::RunNewWaypointDialog(db, [this] {
        const udb::WaypointId_t made("NEW");
        db.InsertNewWaypoint(made, At(47.0, 9.0, {}, {}));
        return made;
    });
    // The global runner and category are restored before the ASSERT, which leaves the function on
    // failure and would otherwise hand them on changed to later tests.
    app::WaypointDialog_t::Runner() = saved;
    app::CurrentWaypointCategory() = app::kAllWaypointCategories;
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ("made here", Waypoint("NEW").comment);
    EXPECT_TRUE(Waypoint("NEW").categories.test(4));
    // Insertion and comment count as one transaction together, so a single replay removes the new
    // waypoint altogether.
    EXPECT_EQ(1u, Transactions(outer));
    db.SetJournal(nullptr);
    db.Replay(outer);
    EXPECT_EQ(before, Bytes(db));
}

TEST_F(AppWaypointDialog, NestedDialogsCancelledLeaveTheDataAsItWas)
{
    // A local dialog and not the fixture's member, so the fixture's Click cannot be used here. The
    // journals stack: opening the inner dialog puts its journal in place of the outer dialog's,
    // and the inner one must be destroyed first.
    auto outerDialog = std::make_unique<app::WaypointDialog_t>(db, udb::WaypointId_t("HOME"));
    {
        app::WaypointDialog_t inner(db, udb::WaypointId_t("HUT"));
        udb::Waypoint_t w = Waypoint("HUT");
        w.comment = "inner";
        db.UpdateWaypoint(udb::WaypointId_t("HUT"), w);
        db.EndTransaction();
        EXPECT_EQ(&inner.GetDialogJournal(), db.GetJournal());
    }
    // The inner dialog is destroyed without OK or Cancel. Its change stays in the database and the
    // outer dialog's journal is in use again.
    EXPECT_EQ(&outerDialog->GetDialogJournal(), db.GetJournal());
    EXPECT_EQ("inner", Waypoint("HUT").comment);
    ASSERT_TRUE(outerDialog->CreateModeless());
    // Cancelling the outer dialog also takes back the change made while the inner one was open, so
    // that change must have been passed on to the outer journal.
    QTest::mouseClick(qobject_cast<QPushButton*>(outerDialog->Item(pal::gui::kIdCancel)->GetWidget()), Qt::LeftButton);
    EXPECT_EQ(before, Bytes(db));
    outerDialog.reset();
    EXPECT_TRUE(outer.IsEmpty());
}

} // namespace

// --- the waypoint list over the clipboard

namespace {

// Works with two separate databases: source supplies the waypoints that are written to the
// clipboard, target receives them. They share nothing but the clipboard, so whatever arrives came
// through its bytes.
class AppWptVector : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.InsertWaypoint(udb::WaypointId_t("HOME"), At(47.141, 9.521, 10.0, 3.0));
        source.InsertWaypoint(udb::WaypointId_t("HUT"), At(47.2, 9.6, {}, {}));
        source.EndTransaction();
    }
    // Puts only the items of the given versions on the clipboard (0 current, 1 previous).
    void Offer(const app::WptVector_t& keys, std::initializer_list<int> versions)
    {
        // The position in this vector is the version: items[0] is the current format and items[1]
        // the previous one. The numbers in versions are used as indices, so only 0 and 1 are
        // valid.
        const std::vector<udb::ClipboardItem_t> items = keys.Write(source);
        afx::OClipboard_t out;
        for (const int v : versions) out.AddBinary(app::UserDataClipFormat(items[static_cast<std::size_t>(v)].format), items[static_cast<std::size_t>(v)].bytes);
    }
    udb::Database_t source{udb::Name_t("WPT"), 10};
    udb::Database_t target{udb::Name_t("WPT"), 10};
};

TEST_F(AppWptVector, ListsRoundTripInBothVersionsAndTheCurrentOneIsPreferred)
{
    // Deliberately not in name order, so that the comparison of names below also shows that the
    // list order survives the trip.
    const app::WptVector_t keys{udb::WaypointId_t("HUT"), udb::WaypointId_t("HOME")};
    const std::vector<udb::ClipboardItem_t> items = keys.Write(source);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("VELMOR UDB108 Waypoints", items[0].format);
    EXPECT_EQ("VELMOR UDB107 Waypoints", items[1].format);
    for (const auto& versions : {std::initializer_list<int>{0, 1}, {1}, {0}}) {
        // A fresh database for each offer; with a shared one, waypoints from an earlier pass would
        // hide a paste that inserted nothing.
        udb::Database_t into{udb::Name_t("WPT"), 10};
        Offer(keys, versions);
        app::WptVector_t pasted;
        const afx::IClipboard_t clipboard;
        ASSERT_TRUE(app::PasteWaypointsFromClipboard(clipboard, pasted, into));
        EXPECT_EQ(Names(keys), Names(pasted));
        for (const udb::WaypointId_t& key : keys) EXPECT_TRUE(into.GetWaypoints().at(key) == source.GetWaypoints().at(key)) << key.name.GetText();
    }
    // The whole copy offers both versions and the names as text.
    {
        afx::OClipboard_t out;
        app::CopyWaypointsToClipboard(out, keys, source);
    }
    afx::IClipboard_t clipboard;
    // The names are separated by CR LF, in list order, without a line end after the last one.
    EXPECT_EQ("HUT\r\nHOME", clipboard.GetText());
    for (const udb::ClipboardItem_t& item : items) EXPECT_TRUE(clipboard.Offers(app::UserDataClipFormat(item.format))) << item.format;
}

TEST_F(AppWptVector, APasteKeepsTheDatabasesOwnWaypointsAndRefusesDamagedListsWhole)
{
    // Same name as the source's HOME but other values, so the comment tells which record won after
    // the paste.
    udb::Waypoint_t mine = At(1.0, 2.0, 5.0, {});
    mine.comment = "mine";
    target.InsertWaypoint(udb::WaypointId_t("HOME"), mine);
    target.EndTransaction();
    const app::WptVector_t keys{udb::WaypointId_t("HOME"), udb::WaypointId_t("HUT")};
    Offer(keys, {0});
    app::WptVector_t pasted;
    ASSERT_TRUE(app::PasteWaypointsFromClipboard(afx::IClipboard_t(), pasted, target));
    // Both keys are returned, also that of HOME, whose record was not overwritten: the caller gets
    // the whole pasted list, not just what was inserted.
    EXPECT_EQ(Names(keys), Names(pasted));
    EXPECT_EQ("mine", target.GetWaypoints().at(udb::WaypointId_t("HOME")).comment);
    EXPECT_EQ(1u, target.GetWaypoints().count(udb::WaypointId_t("HUT")));

    // Cut short, with a count beyond the bytes, or empty: nothing is inserted, the keys stay.
    const std::string whole = keys.Write(source)[0].bytes;
    std::string huge = whole;
    // Writing nothing but the file header into a buffer gives its length, and that is the offset
    // at which the waypoint count starts. This avoids a fixed number that would break if the
    // header grew.
    std::stringbuf headerOnly;
    { udb::basic_ostream header(udb::FileHeader(), &headerOnly); }
    const std::size_t countAt = headerOnly.str().size();
    // The count is 2, stored as four bytes with the lowest first. The explicit length 4 is needed
    // because a string built from the literal alone would end at the first zero byte. The check
    // guards the replacement below against hitting other bytes.
    ASSERT_EQ(std::string("\x02\0\0\0", 4), whole.substr(countAt, 4));
    // The bytes ff ff ff 7f, lowest first, make 2147483647, the largest signed 32-bit count, while
    // the data still holds two records.
    huge.replace(countAt, 4, std::string("\xff\xff\xff\x7f", 4));
    std::string empty = whole.substr(0, countAt) + std::string(4, '\0');
    for (const std::string& bytes : {whole.substr(0, whole.size() - 3), huge, empty}) {
        udb::Database_t into{udb::Name_t("WPT"), 10};
        {
            afx::OClipboard_t out;
            out.AddBinary(app::UserDataClipFormat(keys.Write(source)[0].format), bytes);
        }
        // The list is filled beforehand so that a failed paste which cleared or replaced the
        // caller's keys would show.
        app::WptVector_t kept{udb::WaypointId_t("KEPT")};
        EXPECT_THROW(app::PasteWaypointsFromClipboard(afx::IClipboard_t(), kept, into), glo::Exception_t);
        // Even the shortened data, whose first record may be readable, leaves the database empty:
        // a list goes in complete or not at all.
        EXPECT_TRUE(into.GetWaypoints().empty());
        ASSERT_EQ(1u, kept.size());
        EXPECT_EQ("KEPT", kept.front().name.GetText());
    }
    // Nothing on the clipboard: false, the keys unchanged.
    { afx::OClipboard_t out; out.AddText("plain"); }
    app::WptVector_t none{udb::WaypointId_t("KEPT")};
    EXPECT_FALSE(app::PasteWaypointsFromClipboard(afx::IClipboard_t(), none, target));
    EXPECT_EQ(1u, none.size());
}

} // namespace

// --- the merge that asks

namespace {

// Makes a route of two points. Each point holds the path to the next one, so the last gets an
// empty path. Both waypoints must already be in db, from which the path is built, and the box is
// updated once the points are in place.
udb::Route_t RouteThrough(const udb::Database_t& db, const char* from, const char* to)
{
    udb::Route_t route;
    route.points.emplace_back(udb::WaypointId_t(from), udb::Path_t(udb::WaypointId_t(from), udb::WaypointId_t(to), db));
    route.points.emplace_back(udb::WaypointId_t(to), udb::Path_t());
    route.UpdateBox();
    return route;
}

// The document holds A, B, the route R from A to B and the track T; the source holds another A,
// a new C, another R (from A to C), another T, and the new route N and track U.
struct MergeFixture_t {
    MergeFixture_t()
    {
        // Each clashing object has a mark that tells which side won: waypoint A has elevation 1
        // here and 100 in the source, route R ends in B here and in C there, and track T has 5
        // points here and 9 there.
        db.InsertWaypoint(udb::WaypointId_t("A"), At(47.0, 9.0, 1.0, {}));
        db.InsertWaypoint(udb::WaypointId_t("B"), At(47.1, 9.1, 2.0, {}));
        udb::RouteId_t r("R");
        db.InsertRoute(r, RouteThrough(db, "A", "B"));
        db.InsertTrack(udb::TrackId_t("T"), apptest::TrackOf(5, 47.0, 9.0));
        db.EndTransaction();
        source.InsertWaypoint(udb::WaypointId_t("A"), At(46.0, 8.0, 100.0, {}));
        source.InsertWaypoint(udb::WaypointId_t("C"), At(46.1, 8.1, {}, {}));
        udb::RouteId_t r2("R"), n("N");
        source.InsertRoute(r2, RouteThrough(source, "A", "C"));
        source.InsertRoute(n, RouteThrough(source, "C", "A"));
        source.InsertTrack(udb::TrackId_t("T"), apptest::TrackOf(9, 46.0, 8.0));
        source.InsertTrack(udb::TrackId_t("U"), apptest::TrackOf(3, 46.0, 8.0));
        source.EndTransaction();
    }
    udb::Database_t db{udb::Name_t("WPT"), 10};
    udb::Database_t source{udb::Name_t("WPT"), 10};
};

TEST(AppMergeQuestions, AnswersDecideEachClashAndTheToAllAnswersHoldForTheKindsThatFollow)
{
    // A scripted run: the answers in the order given, the captions expected in the order asked,
    // and for each kind whether the source's object must have replaced the document's.
    struct Case_t {
        const char* what;
        std::vector<int> answers;
        std::vector<std::uint32_t> captions;  // the questions asked, by caption
        bool waypointReplaced, routeReplaced, trackReplaced;
    };
    const Case_t cases[] = {
        {"no to all at the first waypoint", {app::MergeQuestions_t::kNoToAll}, {62902}, false, false, false},
        {"yes, then yes to all at the route", {app::MergeQuestions_t::kYes, app::MergeQuestions_t::kYesToAll}, {62902, 62904}, true, true, true},
        {"no, no, yes", {7, 7, app::MergeQuestions_t::kYes}, {62902, 62904, 62906}, false, false, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair of databases for each case, since the merge changes the document.
        MergeFixture_t f;
        std::vector<std::uint32_t> asked;
        std::size_t next = 0;
        std::size_t recalculations = 0;
        app::MergeQuestions_t questions;
        // Turns each caption back into its text id to record which kind was asked about, then
        // gives the next scripted answer. In the second case Yes goes to the waypoint and Yes to
        // all to the route, so the track is replaced without a third question. When the script
        // runs out, the answer is 7, the plain no of the third case.
        questions.ask = [&](const std::string&, const std::string& caption) {
            for (const std::uint32_t id : {62902u, 62904u, 62906u})
                if (caption == app::Text(id)) asked.push_back(id);
            return next < c.answers.size() ? c.answers[next++] : 7;
        };
        questions.recalculate = [&](udb::Route_t&, udb::Database_t&) { ++recalculations; };
        const app::MergeAnswers_t result = app::MergeDatabase(f.source, f.db, questions);
        f.db.EndTransaction();
        EXPECT_EQ(c.captions, asked);
        EXPECT_EQ(c.waypointReplaced ? 100.0 : 1.0, f.db.GetWaypoints().at(udb::WaypointId_t("A")).position.GetElevation().Get());
        const udb::Route_t& r = f.db.GetRoutes().at(udb::RouteId_t("R"));
        EXPECT_EQ(c.routeReplaced ? "C" : "B", r.points.back().id.name.GetText());
        EXPECT_EQ(c.trackReplaced ? 9u : 5u, f.db.GetTracks().at(udb::TrackId_t("T")).PointCount());
        // What is new comes in whatever the answers; the routes through A are recalculated.
        EXPECT_EQ(1u, f.db.GetWaypoints().count(udb::WaypointId_t("C")));
        EXPECT_EQ(1u, f.db.GetRoutes().count(udb::RouteId_t("N")));
        EXPECT_EQ(1u, f.db.GetTracks().count(udb::TrackId_t("U")));
        // The callback must run once for each route reported in the result. R is expected there
        // even if it was not replaced, and N although it is new.
        EXPECT_EQ(result.recalculated.size(), recalculations);
        EXPECT_EQ(1u, result.recalculated.count(udb::RouteId_t("R")));
        EXPECT_EQ(1u, result.recalculated.count(udb::RouteId_t("N")));
    }
}

TEST(AppMergeQuestions, ASourceWithNothingInCommonIsTakenOverWithoutAQuestion)
{
    MergeFixture_t f;
    udb::Database_t fresh{udb::Name_t("WPT"), 10};
    fresh.InsertWaypoint(udb::WaypointId_t("Z"), At(40.0, 5.0, {}, {}));
    fresh.EndTransaction();
    app::MergeQuestions_t questions;
    std::size_t asked = 0, recalculated = 0;
    // The comma operator counts the call and then returns Yes, so an unexpected question would be
    // answered and still show up in the count.
    questions.ask = [&](const std::string&, const std::string&) { return ++asked, app::MergeQuestions_t::kYes; };
    questions.recalculate = [&](udb::Route_t&, udb::Database_t&) { ++recalculated; };
    app::MergeDatabase(fresh, f.db, questions);
    EXPECT_EQ(0u, asked);
    EXPECT_EQ(0u, recalculated);
    // A and B of the document plus the new Z.
    EXPECT_EQ(3u, f.db.GetWaypoints().size());
}

} // namespace

// --- the waypoint list's rows

namespace {

// Reads the names in the rows' present order, which is the order the sorting tests compare.
std::vector<std::string> RowNames(const app::ListCtrlWaypoints_t& rows)
{
    std::vector<std::string> names;
    for (const auto& r : rows.Rows()) names.push_back(r.key.name.GetText());
    return names;
}

// Four user waypoints whose order differs between name, comment, elevation and time, so that a
// sort by the wrong column is noticed in most cases. Alpha and bravo share the elevation 500 to
// produce a tie, and charlie has none.
class AppListCtrlWaypoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::MapSettings().elevationUnits.Set(1);
        app::CurrentWaypointCategory() = app::kAllWaypointCategories;
        const auto add = [this](const char* name, double lat, glo::Optional_t<double> elevation, const char* comment, std::int64_t seconds) {
            udb::Waypoint_t w = At(lat, 9.0, elevation, {});
            w.comment = comment;
            w.time.Assign(glo::Time_t::FromSeconds(seconds));
            db.InsertWaypoint(udb::WaypointId_t(name), w);
        };
        add("bravo", 47.3, 500.0, "c", 300);
        add("Alpha", 47.1, 500.0, "b", 100);
        add("charlie", 47.2, {}, "a", 200);
        add("alps", 47.4, 20.0, "d", 400);
        // A waypoint of another type, there to show that lists of the user's own waypoints leave
        // it out.
        udb::WaypointId_t node("node");
        node.type = udb::WaypointId_t::kMapPoint;
        db.InsertWaypoint(node, At(47.0, 9.0, {}, {}));
        db.EndTransaction();
    }
    udb::Database_t db{udb::Name_t("WPT"), 10};
};

TEST_F(AppListCtrlWaypoints, RowsSortByEveryColumnAndTiesFollowTheNames)
{
    app::ListCtrlWaypoints_t rows(true);
    rows.Build(db, nullptr);
    // Only the user's own waypoints, in name order at first.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alps", "bravo", "charlie"}), RowNames(rows));
    struct Case_t {
        int column;
        std::vector<std::string> ascending;
    };
    const Case_t cases[] = {
        {2, {"charlie", "Alpha", "bravo", "alps"}},  // comment
        {3, {"Alpha", "charlie", "bravo", "alps"}},  // position: latitude first
        {4, {"charlie", "alps", "Alpha", "bravo"}},  // elevation: none first, equal ones by name
        {9, {"Alpha", "charlie", "bravo", "alps"}},  // time
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.column);
        // Choosing another column starts ascending; choosing the same one again reverses it. The
        // descending order is the exact mirror, ties included: by elevation it is bravo, Alpha,
        // alps, charlie.
        rows.SortBy(c.column);
        EXPECT_TRUE(rows.IsAscending());
        EXPECT_EQ(c.ascending, RowNames(rows));
        rows.SortBy(c.column);
        EXPECT_FALSE(rows.IsAscending());
        EXPECT_EQ(std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()), RowNames(rows));
    }
    // A rebuild keeps the column and direction.
    rows.Build(db, nullptr);
    EXPECT_EQ((std::vector<std::string>{"alps", "bravo", "charlie", "Alpha"}), RowNames(rows));
    // An elevation that is no number (a damaged file) orders as a missing one: the sort needs a
    // strict order.
    db.InsertWaypoint(udb::WaypointId_t("echo"), At(47.5, 9.0, std::nan(""), {}));
    db.EndTransaction();
    rows.Build(db, nullptr);
    // Column 4 is new after column 9, so this sorts ascending. charlie without an elevation and
    // echo with NaN count as equal and fall back to their names, ahead of the numbers 20, 500 and
    // 500.
    rows.SortBy(4);
    EXPECT_EQ((std::vector<std::string>{"charlie", "echo", "alps", "Alpha", "bravo"}), RowNames(rows));
}

// Every row of the list as cells 1 to 9 and the item data.
std::vector<std::string> ListedRows(const pal::gui::ListView_t& list)
{
    std::vector<std::string> rows;
    for (std::int32_t r = 0; r < list.GetItemCount(); ++r) {
        // The item data leads each line, so two lists compare equal only if their rows carry the
        // same data and not merely the same visible text.
        std::string line = std::to_string(list.GetItemData(r));
        for (int c = 1; c < app::ListCtrlWaypoints_t::kColumns; ++c) line += "|" + list.GetItemText(r, c);
        rows.push_back(line);
    }
    return rows;
}

TEST_F(AppListCtrlWaypoints, ARefillWritesOnlyTheRowsThatChangedAndShowsWhatAFreshFillShows)
{
    pal::gui::Window_t parent;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
    // list is refilled after every change, and fresh is emptied and filled from nothing as the
    // standard to compare with.
    pal::gui::ListView_t list, fresh;
    ASSERT_TRUE(list.Create(parent, {0, 0, 400, 300}, 8754));
    ASSERT_TRUE(fresh.Create(parent, {0, 0, 400, 300}, 8755));
    app::InsertWaypointColumns(list);
    app::InsertWaypointColumns(fresh);
    app::ListCtrlWaypoints_t rows(false);
    rows.Fill(list, db, nullptr);
    // The same steps on a list of flat rows: rows kept in place are written without a reset.
    pal::gui::ListView_t flat;
    ASSERT_TRUE(flat.Create(parent, {0, 0, 400, 300}, 8756, false, true));
    app::InsertWaypointColumns(flat);
    app::ListCtrlWaypoints_t flatRows(false);
    flatRows.Fill(flat, db, nullptr);
    // Connected after the first fill, so that fill is not counted. A model reset would make the
    // view rebuild itself, and a refill that keeps its rows must not cause one.
    int resets = 0;
    QObject::connect(flat.FlatRows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const auto rename = [this](const char* from, const char* to) { db.ChangeWaypointKey(udb::WaypointId_t(from), udb::WaypointId_t(to)); };
    // Copies the record, lets the caller change the copy and writes it back, so each change goes
    // through UpdateWaypoint.
    const auto update = [this](const char* name, const std::function<void(udb::Waypoint_t&)>& change) {
        udb::Waypoint_t w = db.GetWaypoints().at(udb::WaypointId_t(name));
        change(w);
        db.UpdateWaypoint(udb::WaypointId_t(name), w);
    };
    struct Case_t {
        const char* what;
        int sortColumn;  // clicked before the change (-1: none)
        std::function<void()> change;
        bool inPlace;  // the list keeps its rows
    };
    // The cases build on one another: database, units and sorting carry over, so the sort by
    // elevation chosen in the second case still holds in those after it. Reordering the entries
    // changes what each one tests.
    const Case_t cases[] = {
        {"a comment", -1, [&] { update("bravo", [](udb::Waypoint_t& w) { w.comment = "new"; }); }, true},
        {"sorted by elevation, a waypoint climbs", 4, [&] { update("charlie", [](udb::Waypoint_t& w) { w.position.SetElevation(900.0); }); }, true},
        {"a renamed waypoint takes another place", -1, [&] { rename("alps", "zulu"); }, true},
        {"a new waypoint", -1, [&] { db.InsertWaypoint(udb::WaypointId_t("delta"), At(47.5, 9.0, 1.0, {})); }, false},
        {"the elevation in feet", -1, [&] { app::MapSettings().elevationUnits.Set(0); }, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sortColumn >= 0) {
            rows.SortBy(c.sortColumn);
            rows.Reorder(list);
            flatRows.SortBy(c.sortColumn);
            flatRows.Reorder(flat);
        }
        // Cleared after the sorting, so that only resets caused by the refill count.
        resets = 0;
        // Remembers the item objects themselves. Equal pointers in equal order afterwards mean
        // that the refill wrote into the existing rows and did not recreate or move them.
        std::vector<QTreeWidgetItem*> before;
        for (int r = 0; r < list.Tree()->topLevelItemCount(); ++r) before.push_back(list.Tree()->topLevelItem(r));
        c.change();
        db.EndTransaction();
        rows.Fill(list, db, nullptr);
        flatRows.Fill(flat, db, nullptr);
        // What a list made from nothing, sorted the same way, shows.
        app::ListCtrlWaypoints_t other(false);
        // A new row set starts with the names ascending. One SortBy brings it to another column,
        // and a further one on the same column turns it to descending, so it matches the list
        // under test.
        if (rows.GetSortColumn() != app::ListCtrlWaypoints_t::kNameColumn) other.SortBy(rows.GetSortColumn());
        if (!rows.IsAscending()) other.SortBy(rows.GetSortColumn());
        fresh.DeleteAllItems();
        other.Fill(fresh, db, nullptr);
        EXPECT_EQ(ListedRows(fresh), ListedRows(list));
        std::vector<QTreeWidgetItem*> after;
        for (int r = 0; r < list.Tree()->topLevelItemCount(); ++r) after.push_back(list.Tree()->topLevelItem(r));
        EXPECT_EQ(c.inPlace, before == after);
        EXPECT_EQ(ListedRows(fresh), ListedRows(flat));
        EXPECT_EQ(c.inPlace, resets == 0);
    }
    // The last case switched to feet without touching a waypoint, so the unit in the first row
    // proves that the refill compares the shown texts and not just the records. The global unit is
    // then set back.
    EXPECT_NE(std::string::npos, ListedRows(list).front().find(" ft"));
    app::MapSettings().elevationUnits.Set(1);
}

TEST_F(AppListCtrlWaypoints, TheColumnsShowTheDisplayUnits)
{
    // 100 m is 328.084 ft (100 / 0.3048).
    app::MapSettings().elevationUnits.Set(0);
    udb::Waypoint_t w = At(47.0, 9.0, 100.0, 3.3);
    // The texts are indexed by column number: 1 is the name, 4 the elevation and 6 the proximity.
    const auto feet = app::WaypointColumnTexts(udb::WaypointId_t("X"), w);
    EXPECT_EQ(0u, feet[4].rfind("328", 0)) << feet[4];
    app::MapSettings().elevationUnits.Set(1);
    const auto metres = app::WaypointColumnTexts(udb::WaypointId_t("X"), w);
    EXPECT_EQ("100 m", metres[4]);
    EXPECT_EQ("X", metres[1]);
    EXPECT_EQ("", metres[6]);  // no proximity: an empty cell
}

TEST_F(AppListCtrlWaypoints, TypingAFirstLetterStepsThroughTheNamesAndAnInputMethodTextFindsTheLongestMatch)
{
    pal::gui::Window_t parent;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
    pal::gui::ListView_t list;
    ASSERT_TRUE(list.Create(parent, {0, 0, 400, 300}, 8754));
    for (int c = 0; c < app::ListCtrlWaypoints_t::kColumns; ++c) list.InsertColumn(c, pal::gui::ListColumn_t{});
    app::ListCtrlWaypoints_t rows(true);
    rows.Build(db, nullptr);
    for (const auto& r : rows.Rows()) {
        const std::int32_t row = list.InsertItem(list.GetItemCount(), "");
        for (int c = 1; c < app::ListCtrlWaypoints_t::kColumns; ++c) list.SetItemText(row, c, app::ListCtrlWaypoints_t::TextsOf(r)[static_cast<std::size_t>(c)]);
    }
    // Attaching lets the row set answer the keys typed into the list. The list was filled in the
    // order of rows, and the two have to agree for a match to select the right line.
    rows.Attach(list);
    parent.Show(true);
    QTreeWidget* tree = list.Tree();
    // The rows as the page puts them in, then in another order, their item data going with them.
    {
        pal::gui::ListView_t copy;
        ASSERT_TRUE(copy.Create(parent, {0, 0, 400, 300}, 8755));
        for (int c = 0; c < app::ListCtrlWaypoints_t::kColumns; ++c) copy.InsertColumn(c, pal::gui::ListColumn_t{});
        copy.AppendItems(rows.ListRows());
        ASSERT_EQ(4, copy.GetItemCount());
        EXPECT_EQ("alps", copy.GetItemText(1, 1));
        // The item data is the waypoint's place in name order, here 1 for alps, and does not
        // change when the rows are sorted otherwise.
        EXPECT_EQ(1, copy.GetItemData(1));
        copy.SetItemState(1, pal::gui::kLvisSelected, pal::gui::kLvisSelected);  // alps
        rows.SortBy(4);
        rows.Reorder(copy);
        std::vector<std::string> shown;
        for (int r = 0; r < copy.GetItemCount(); ++r) shown.push_back(copy.GetItemText(r, 1));
        EXPECT_EQ(RowNames(rows), shown);
        EXPECT_EQ(3, copy.GetItemData(0));  // charlie, the last by name
        // The selection goes with its row.
        ASSERT_EQ(1, copy.GetSelectedCount());
        EXPECT_EQ("alps", copy.GetItemText(copy.GetNextItem(-1, pal::gui::kLvniSelected), 1));
        // A new order has to name each of the four rows once. The first list repeats row 0 and the
        // second is too short, so both are refused.
        EXPECT_FALSE(copy.ReorderItems({0, 0, 1, 2}));
        EXPECT_FALSE(copy.ReorderItems({0, 1}));
        // Back to name order, the order in which the attached list was filled, before the typing
        // tests use it.
        rows.SortBy(1);
    }
    const auto selected = [tree] {
        std::vector<std::string> names;
        for (QTreeWidgetItem* item : tree->selectedItems()) names.push_back(item->text(1).toStdString());
        return names;
    };
    // "a" finds Alpha, then alps, then wraps to Alpha; case does not matter.
    for (const char* expected : {"Alpha", "alps", "Alpha"}) {
        QTest::keyClick(tree, Qt::Key_A);
        EXPECT_EQ(std::vector<std::string>{expected}, selected());
    }
    // No name starts with z, so the selection stays where it was.
    QTest::keyClick(tree, Qt::Key_Z);
    EXPECT_EQ(std::vector<std::string>{"Alpha"}, selected());
    QInputMethodEvent commit;
    // No name starts with "alpx". Its first three letters fit both Alpha and alps, and with Alpha
    // selected the selection ends on alps.
    commit.setCommitString("alpx");
    QApplication::sendEvent(tree, &commit);
    EXPECT_EQ(std::vector<std::string>{"alps"}, selected());
    // Ends the connection while both the list and the rows still exist.
    rows.Detach();
}

} // namespace

// --- the report of renamed waypoints

namespace {

TEST(AppWayPtIdsConverted, ListsTheChangedNamesOnlyAndCopiesThemAsTabbedLines)
{
    // A pair that maps a name to itself gives no row, nor does one whose old name is not valid
    // text.
    udb::WaypointIdConversions_t same{{udb::WaypointId_t("A"), udb::WaypointId_t("A")}};
    EXPECT_FALSE(app::WayPtIdsConvertedDlg_t::HasRows(same));
    udb::WaypointIdConversions_t invalid{{udb::WaypointId_t(std::string("bad\xff")), udb::WaypointId_t("bad 1")}};
    EXPECT_FALSE(app::WayPtIdsConvertedDlg_t::HasRows(invalid));
    std::size_t shown = 0;
    const auto saved = app::WayPtIdsConvertedDlg_t::Runner();
    // Counts the runs in place of showing the dialog. With nothing to list, Show must return
    // without calling it.
    app::WayPtIdsConvertedDlg_t::Runner() = [&shown](app::WayPtIdsConvertedDlg_t&) { ++shown; };
    app::WayPtIdsConvertedDlg_t::Show(same);
    EXPECT_EQ(0u, shown);

    // The middle pair is unchanged, so of three pairs two rows are listed and copied.
    const udb::WaypointIdConversions_t renamed{{udb::WaypointId_t("HOME"), udb::WaypointId_t("HOME 1")},
                                               {udb::WaypointId_t("A"), udb::WaypointId_t("A")},
                                               {udb::WaypointId_t("HUT"), udb::WaypointId_t("HUT 2")}};
    app::WayPtIdsConvertedDlg_t::Show(renamed);
    EXPECT_EQ(1u, shown);
    app::WayPtIdsConvertedDlg_t::Runner() = saved;

    app::WayPtIdsConvertedDlg_t dialog(renamed);
    ASSERT_TRUE(dialog.CreateModeless());
    auto* list = qobject_cast<QTreeWidget*>(dialog.Item(app::WayPtIdsConvertedDlg_t::kList)->GetWidget());
    ASSERT_EQ(2, list->topLevelItemCount());
    EXPECT_EQ("HOME", list->topLevelItem(0)->text(0).toStdString());
    EXPECT_EQ("HOME 1", list->topLevelItem(0)->text(1).toStdString());
    QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(app::WayPtIdsConvertedDlg_t::kCopy)->GetWidget()), Qt::LeftButton);
    afx::IClipboard_t clipboard;
    // A heading line from two texts comes first, then one line for each row with a tab between old
    // and new name; every line, the last included, ends in a line feed.
    EXPECT_EQ(app::Text(9030) + "\t" + app::Text(9031) + "\nHOME\tHOME 1\nHUT\tHUT 2\n", clipboard.GetText());
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
        dialog.Grab().save(QString::fromStdString(std::string(folder) + "/Tarvik_waypoints_renamed.png"));
    dialog.Destroy();
}

} // namespace

// --- picking waypoints

TEST_F(AppListCtrlWaypoints, TheSelectDialogStartsOnTheFirstRowAndReturnsTheChosenKeysInKeyOrder)
{
    app::Selection_t::Instance().Clear();
    // charlie is selected in the application, yet the dialog is expected to start on Alpha: the
    // existing selection does not preselect a row.
    app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t("charlie"));
    app::WaypointSelectDialog_t dialog(db);
    ASSERT_TRUE(dialog.CreateModeless());
    // Thousands of waypoints: the dialog lists them as flat rows.
    ASSERT_NE(nullptr, dialog.GetList().FlatRows());
    QTreeView* tree = dialog.GetList().View();
    ASSERT_EQ(4, tree->model()->rowCount());  // the user's own only
    ASSERT_EQ(1, tree->selectionModel()->selectedRows().size());
    EXPECT_EQ("Alpha", tree->selectionModel()->selectedRows(1).front().data().toString().toStdString());
    // Sorted by elevation the rows stand otherwise; the chosen keys come in key order.
    apptest::ClickHeader(tree, 4);
    // The rows now stand as charlie, alps, Alpha, bravo. Rows are found by name, and each is
    // expressly selected or deselected, because the dialog opened with one already selected.
    for (int r = 0; r < tree->model()->rowCount(); ++r) {
        const std::string name = tree->model()->index(r, 1).data().toString().toStdString();
        const bool chosen = name == "bravo" || name == "alps" || name == "Alpha";
        tree->selectionModel()->select(tree->model()->index(r, 0),
                                       (chosen ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    }
    // The signal is sent directly, without a mouse press that would change the selection. It names
    // charlie's row, which is not selected, so the result shows that the selected rows are
    // returned and not the clicked one.
    emit tree->doubleClicked(tree->model()->index(0, 1));
    std::vector<std::string> chosen;
    for (const udb::WaypointId_t& key : dialog.GetChosen()) chosen.push_back(key.name.GetText());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alps", "bravo"}), chosen);
    dialog.Destroy();
    app::Selection_t::Instance().Clear();

    // With no waypoints there is no first row to select, and OK must still work and return no
    // keys.
    udb::Database_t empty(udb::Name_t("WPT"), 10);
    app::WaypointSelectDialog_t none(empty);
    ASSERT_TRUE(none.CreateModeless());
    EXPECT_EQ(0, none.GetList().GetItemCount());
    QTest::mouseClick(qobject_cast<QPushButton*>(none.Item(pal::gui::kIdOk)->GetWidget()), Qt::LeftButton);
    EXPECT_TRUE(none.GetChosen().empty());
    none.Destroy();
}

// --- the dialog of a waypoint from the map data

namespace {

TEST(AppNonUserWaypointDialog, ShowsTheRecordWithTheAddressOnlyForTypesThatHaveOne)
{
    app::MapSettings().elevationUnits.Set(1);
    app::MapSettings().depthUnits.Set(1);
    udb::Database_t db(udb::Name_t("WPT"), 10);
    udb::Waypoint_t w = At(47.0, 9.5, 455.0, {});
    w.city = "Vaduz";
    w.state = "Oberland";
    w.facility = "Post office";
    struct Case_t {
        std::int32_t type;
        const char* city;  // empty: the address part is cut off
    };
    // City and state are joined with a comma for the first type. The same record stored as a map
    // point must show no address, though the data is there.
    const Case_t cases[] = {{udb::WaypointId_t::kNdb, "Vaduz, Oberland"}, {udb::WaypointId_t::kMapPoint, ""}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.type);
        udb::WaypointId_t key("POST");
        key.type = c.type;
        key.countryCode = "LI";
        db.InsertWaypoint(key, w);
        db.EndTransaction();
        // Taken anew in each pass, because the inserted key differs by type.
        const std::string before = Bytes(db);
        app::NonUserWaypointDialog_t dialog(db, key);
        ASSERT_TRUE(dialog.CreateModeless());
        const auto text = [&dialog](std::int32_t id) { return dialog.Item(id)->GetText(); };
        EXPECT_EQ("POST", text(app::NonUserWaypointDialog_t::kName));
        EXPECT_EQ("455", text(app::NonUserWaypointDialog_t::kAltitude));
        EXPECT_EQ("", text(app::NonUserWaypointDialog_t::kDepth));
        EXPECT_EQ(geo::FormatPosition(w.position).text, text(app::NonUserWaypointDialog_t::kPosition));
        EXPECT_EQ(c.city, text(app::NonUserWaypointDialog_t::kCity));
        EXPECT_EQ(*c.city != 0, dialog.Item(app::NonUserWaypointDialog_t::kCity)->IsEnabled());
        // Cut off means that the window ends no lower than the top of the facility field, so the
        // address controls lie outside the visible part.
        if (*c.city == 0)
            EXPECT_LE(dialog.GetWidget()->height(), dialog.Item(app::NonUserWaypointDialog_t::kFacility)->GetRectInParent().top);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Item(pal::gui::kIdOk)->GetWidget()), Qt::LeftButton);
        // OK closes this dialog without writing: the record is for display.
        EXPECT_EQ(before, Bytes(db));
        dialog.Destroy();
        db.EraseWaypoint(key);
        db.EndTransaction();
    }
    // A key that is not in the database is refused by the constructor, so no dialog without a
    // record comes into being.
    EXPECT_THROW(app::NonUserWaypointDialog_t(db, udb::WaypointId_t("NONE")), glo::Exception_t);
}

} // namespace
