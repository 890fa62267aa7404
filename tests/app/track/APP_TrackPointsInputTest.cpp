// The track dialog's points table under the mouse, the keys and its menu: the row a navigation key
// moves to, clicks with and without Shift and Ctrl, the keys' table, select all and delete, the
// menu's greyed items and its commands; the track the main map draws while the dialog is open;
// the link written back by OK; the selection kept on its points by Reverse.
#include "app/track/APP_TrackDialog.h"
#include "app/track/APP_TrackPointsInput.h"

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Menu.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

namespace {

using app::TrackDialog_t;
using app::TrackListGeometry_t;
using app::TrackListKeyTarget;

TEST(TrackPointsInput, TheRowANavigationKeyMovesTo)
{
    // 100 rows, rows 20 to 39 visible, 20 a page.
    const TrackListGeometry_t g{100, 20, 39, 20};
    struct Case_t {
        std::uint32_t key;
        std::int32_t focus;
        std::optional<std::int32_t> row;
    };
    const Case_t cases[] = {
        {pal::gui::kVkPrior, 25, 20},  // inside the page: to its top
        {pal::gui::kVkPrior, 20, 1},   // at the top: a page up, the old top stays in sight
        {pal::gui::kVkPrior, 5, 1},    // above the page (scrolled away)
        {pal::gui::kVkNext, 25, 39},   // inside: to the last visible row
        {pal::gui::kVkNext, 39, 58},   // at the last visible row: a page down
        {pal::gui::kVkHome, 50, 0},    {pal::gui::kVkEnd, 5, 99},  {pal::gui::kVkUp, 30, 29}, {pal::gui::kVkUp, 0, std::nullopt},
        {pal::gui::kVkDown, 30, 31},   {pal::gui::kVkDown, 99, std::nullopt}, {pal::gui::kVkDown, -1, 0},
        {pal::gui::kVkLeft, 30, std::nullopt},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " from " + std::to_string(c.focus));
        EXPECT_EQ(TrackListKeyTarget(c.key, c.focus, g), c.row);
    }
    // Near the end a page down stops at the last row.
    EXPECT_EQ(TrackListKeyTarget(pal::gui::kVkNext, 95, TrackListGeometry_t{100, 80, 95, 16}), 99);
    EXPECT_EQ(TrackListKeyTarget(pal::gui::kVkNext, 0, TrackListGeometry_t{}), std::nullopt);
}

udb::Track_t Line(int n)
{
    udb::Track_t track;
    for (int i = 0; i < n; ++i) track.AppendPoint(udb::Trackpoint_t(geo::Position_t(500000000 + i * 10000, 60000000), {}));
    return track;
}

struct Opened_t {
    explicit Opened_t(int points, const std::string& link = "")
    {
        udb::Track_t track = Line(points);
        track.link = link;
        database.InsertTrack(udb::TrackId_t("Line"), track);
        database.EndTransaction();
        dialog = std::make_unique<TrackDialog_t>(database, udb::TrackId_t("Line"));
        EXPECT_TRUE(dialog->CreateModeless());
        dialog->SetSize({900, 600});
        dialog->Show(true);
        pal::gui::Application_t::ProcessEvents();
        view = qobject_cast<QTableView*>(dialog->Item(TrackDialog_t::kPoints)->GetWidget());
    }
    ~Opened_t()
    {
        if (dialog && dialog->HasWindow()) dialog->EndDialog(pal::gui::kIdCancel);
    }
    // The selection as (first, last, anchor, focus); first -1 when empty.
    std::array<std::int64_t, 4> State() const
    {
        const std::vector<std::size_t> rows = dialog->SelectedRows();
        const std::int64_t first = rows.empty() ? -1 : static_cast<std::int64_t>(rows.front());
        const std::int64_t last = rows.empty() ? -1 : static_cast<std::int64_t>(rows.back());
        return {first, last, dialog->GetAnchor(), dialog->GetFocus()};
    }
    void Click(int row, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = row >= 0 ? view->visualRect(view->model()->index(row, 0)).center()
                                   : QPoint(5, view->viewport()->height() - 2);
        QTest::mouseClick(view->viewport(), button, modifiers, at);
    }
    udb::Database_t database{udb::Name_t("WPT"), 6};
    std::unique_ptr<TrackDialog_t> dialog;
    QTableView* view = nullptr;
};

TEST(TrackPointsInput, ClicksAndKeysMoveOneRunWithItsAnchor)
{
    Opened_t o(10);  // 10 points and the end row
    ASSERT_NE(o.view, nullptr);
    struct Step_t {
        const char* what;
        std::function<void(Opened_t&)> act;
        std::array<std::int64_t, 4> state;  // first, last, anchor, focus
    };
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) { return [k, m](Opened_t& o) { QTest::keyClick(o.view, k, m); }; };
    const Step_t steps[] = {
        {"click row 3", [](Opened_t& o) { o.Click(3); }, {3, 3, 3, 3}},
        {"shift+click row 6", [](Opened_t& o) { o.Click(6, Qt::ShiftModifier); }, {3, 6, 3, 6}},
        {"ctrl+click changes nothing", [](Opened_t& o) { o.Click(8, Qt::ControlModifier); }, {3, 6, 3, 6}},
        {"shift+up", key(Qt::Key_Up, Qt::ShiftModifier), {3, 5, 3, 5}},
        {"down", key(Qt::Key_Down), {6, 6, 6, 6}},
        {"end selects the end row", key(Qt::Key_End), {10, 10, 10, 10}},
        {"shift+home", key(Qt::Key_Home, Qt::ShiftModifier), {0, 10, 10, 0}},
        {"left: the focus row alone", key(Qt::Key_Left), {0, 0, 0, 0}},
        {"up on the first row", key(Qt::Key_Up), {0, 0, 0, 0}},
        {"click below the rows empties it", [](Opened_t& o) { o.Click(-1); }, {-1, -1, 0, 0}},
        {"shift+click extends from the old anchor", [](Opened_t& o) { o.Click(4, Qt::ShiftModifier); }, {0, 4, 0, 4}},
        {"right click inside keeps it", [](Opened_t& o) { o.Click(2, {}, Qt::RightButton); }, {0, 4, 0, 4}},
        {"right click outside takes the row", [](Opened_t& o) { o.Click(7, {}, Qt::RightButton); }, {7, 7, 7, 7}},
        {"ctrl+a: every row, the end row too", key(Qt::Key_A, Qt::ControlModifier), {0, 10, 7, 7}},
    };
    pal::gui::SetPopupMenuHandler([](pal::gui::Point_t, const std::vector<pal::MenuItem_t>&) { return 0u; });
    for (const Step_t& s : steps) {
        s.act(o);
        EXPECT_EQ(o.State(), s.state) << s.what;
    }
    pal::gui::SetPopupMenuHandler({});
    // Select all, then Delete: no point is left and the stored track goes.
    QTest::keyClick(o.view, Qt::Key_Delete);
    EXPECT_EQ(o.dialog->WorkingCopy().PointCount(), 0u);
    EXPECT_EQ(o.database.GetTracks().count(udb::TrackId_t("Line")), 0u);
    // Undo brings it back.
    QTest::keyClick(o.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(o.database.GetTracks().at(udb::TrackId_t("Line")).PointCount(), 10u);
}

TEST(TrackPointsInput, PageDownGoesAPageAtATime)
{
    // A row cut off at the bottom of the table is not yet visible: Page Down stops on the last
    // whole row, and the next one goes a page further, not one row.
    Opened_t o(300);
    o.Click(0);
    QTest::keyClick(o.view, Qt::Key_PageDown);
    const std::int32_t first = o.dialog->GetFocus();
    const QRect shown = o.view->visualRect(o.view->model()->index(first, 0));
    EXPECT_LE(shown.bottom(), o.view->viewport()->height());
    EXPECT_GT(first, 3);
    QTest::keyClick(o.view, Qt::Key_PageDown);
    EXPECT_EQ(o.dialog->GetFocus(), first + app::TrackListGeometryOf(*o.view).perPage - 1);
    EXPECT_GT(o.dialog->GetFocus() - first, 3);
}

TEST(TrackPointsInput, TheMenuGreysWhatCannotBeDoneAndRunsTheChoice)
{
    Opened_t o(10);
    std::vector<pal::MenuItem_t> shown;
    std::uint32_t answer = 0;
    pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        shown = items;
        return answer;
    });
    const auto greyed = [&](std::uint32_t id) {
        for (const pal::MenuItem_t& item : shown)
            if (item.kind == pal::MenuItemKind_t::kCommand && item.id == id) return (item.flags & pal::kMenuGrayed) != 0;
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    // Only the end row selected: nothing to cut, copy or delete.
    o.dialog->SelectRow(10);
    o.dialog->ShowListMenu({0, 0});
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[4].kind, pal::MenuItemKind_t::kSeparator);
    EXPECT_TRUE(greyed(TrackDialog_t::kCmdCut));
    EXPECT_TRUE(greyed(TrackDialog_t::kCmdCopy));
    EXPECT_TRUE(greyed(TrackDialog_t::kCmdDelete));
    EXPECT_FALSE(greyed(TrackDialog_t::kCmdSelectAll));
    // Points selected: the menu's Delete erases them, the selection stays on their first row.
    o.dialog->SelectRows(2, 4);
    answer = TrackDialog_t::kCmdDelete;
    o.dialog->ShowListMenu({0, 0});
    EXPECT_FALSE(greyed(TrackDialog_t::kCmdDelete));
    EXPECT_EQ(o.database.GetTracks().at(udb::TrackId_t("Line")).PointCount(), 7u);
    EXPECT_EQ(o.State(), (std::array<std::int64_t, 4>{2, 2, 2, 2}));
    // Two rows selected: no paste, whatever the clipboard holds.
    o.dialog->SelectRows(2, 3);
    o.dialog->ShowListMenu({0, 0});
    EXPECT_TRUE(greyed(TrackDialog_t::kCmdPaste));
    pal::gui::SetPopupMenuHandler({});
}

TEST(TrackPointsInput, TheMapDrawsTheOpenTrackWithItsSelectedRun)
{
    {
        Opened_t o(10);
        ASSERT_TRUE(TrackDialog_t::IsOpen());
        const app::OpenTrackView_t& view = TrackDialog_t::GetOpenView();
        EXPECT_EQ(view.key.Text(), "Line");
        EXPECT_EQ(view.track, &o.dialog->WorkingCopy());
        EXPECT_FALSE(view.run.has_value());
        o.dialog->SelectRows(3, 5);
        ASSERT_TRUE(TrackDialog_t::GetOpenView().run.has_value());
        EXPECT_EQ(*TrackDialog_t::GetOpenView().run, (std::pair<std::size_t, std::size_t>{3, 5}));
        // A run reaching the end row ends at the last point.
        o.dialog->SelectRows(8, 10);
        EXPECT_EQ(*TrackDialog_t::GetOpenView().run, (std::pair<std::size_t, std::size_t>{8, 9}));
        pal::gui::Window_t::Send(o.dialog->Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
        EXPECT_FALSE(TrackDialog_t::IsOpen());
    }
    {
        Opened_t o(4);
        pal::gui::Window_t::Send(o.dialog->Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdOk, 0, nullptr});
        EXPECT_FALSE(TrackDialog_t::IsOpen());
    }
    EXPECT_FALSE(TrackDialog_t::IsOpen());
}

TEST(TrackPointsInput, OkStoresTheEditedLinkAndCancelDoesNot)
{
    struct Case_t {
        std::string opened, typed;
        std::int32_t button;  // 0: Enter in the link's edit
        std::string stored;
    };
    const Case_t cases[] = {{"", "/home/me/walk.gpx", pal::gui::kIdOk, "/home/me/walk.gpx"},
                            {"https://example.org/t", "", pal::gui::kIdOk, ""},
                            {"https://example.org/t", "/tmp/x", pal::gui::kIdCancel, "https://example.org/t"},
                            {"", "/home/me/run.gpx", 0, "/home/me/run.gpx"}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.opened + " -> " + c.typed);
        Opened_t o(5, c.opened);
        QWidget* bar = nullptr;
        for (QLineEdit* edit : o.dialog->GetWidget()->findChildren<QLineEdit*>())
            if (edit->text().toStdString() == c.opened && edit != o.dialog->Item(TrackDialog_t::kName)->GetWidget()) bar = edit;
        ASSERT_NE(bar, nullptr);
        qobject_cast<QLineEdit*>(bar)->setText(QString::fromStdString(c.typed));
        if (c.button == 0) {
            // Enter in the link row is the dialog's OK, not the row's own.
            bar->setFocus();
            QTest::keyClick(bar, Qt::Key_Return);
            pal::gui::Application_t::ProcessEvents(5);
            EXPECT_FALSE(o.dialog->IsVisible());
        } else {
            pal::gui::Window_t::Send(o.dialog->Id(), pal::gui::Message_t{pal::gui::kMsgCommand, static_cast<std::uint64_t>(c.button), 0, nullptr});
        }
        EXPECT_EQ(o.database.GetTracks().at(udb::TrackId_t("Line")).link, c.stored);
    }
}

TEST(TrackPointsInput, ReverseKeepsTheSelectionOnItsPoints)
{
    Opened_t o(10);
    o.dialog->SelectRows(1, 3);
    const udb::Track_t before = o.dialog->WorkingCopy();
    ASSERT_TRUE(o.dialog->Reverse());
    const std::vector<std::size_t> rows = o.dialog->SelectedRows();
    ASSERT_EQ(rows.size(), 3u);
    // Points 1 to 3 are now rows 6 to 8.
    EXPECT_EQ(rows.front(), 6u);
    EXPECT_EQ(rows.back(), 8u);
    EXPECT_EQ(*o.dialog->WorkingCopy().IteratorAt(8), *before.IteratorAt(1));
}

} // namespace
