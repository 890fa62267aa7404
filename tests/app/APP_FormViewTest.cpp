// APP_FormViewTest.cpp - the information pages below the map: the page the sheet starts on and
// keeps, page commands, colour schemes reaching every page, the user-data lists with their
// stored columns and symbol pictures, the selection as text and kept in step with the program's
// selection, commands offered to the shown page, and the first tab stop.

#include "APP_ListRows.h"
#include "APP_ShellTestSupport.h"

#include "APP_FormView.h"
#include "app/data/APP_WaypointDialog.h"
#include "APP_GuidePages.h"
#include "app/nav/APP_Navigator.h"
#include "app/nav/dlg/APP_CurrentStatusPage.h"
#include "app/link/dlg/APP_SatStatusDialog.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_MapWindow.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_NavigationEntry.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Menu.h"
#include "app/views/APP_Selection.h"
#include "geo/GEO_Settings.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_Application.h"
#include "support/SUP_WholeText.h"
#include "support/TestSupport.h"
#include "udb/UDB_TrackFilter.h"

#include "udb/UDB_WaypointPreferences.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTest>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A position as the position settings write it (the status bar's form).
std::string Degrees(double latitude, double longitude)
{
    return geo::FormatPosition(apptest::WaypointAtDegrees(latitude, longitude).position).text;
}

class AppFormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<app::Document_t>(dir.Path() + "/", "WPT", 10);
        udb::Database_t& db = document->GetDatabase();
        db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.141, 9.521));
        db.InsertWaypoint(udb::WaypointId_t("HUT"), apptest::WaypointAtDegrees(-12.5, -70.25));
        db.InsertTrack(udb::TrackId_t("Walk"), apptest::TrackOf(30, 47.14, 9.52));
        db.EndTransaction();
        colours = std::make_unique<app::ColorSchemeMonitor_t>([this] { return scheme; }, glo::Optional_t<geo::Position_t>());
    }
    void TearDown() override
    {
        view.reset();
        colours.reset();
        document.reset();
    }
    app::FormView_t& Show(std::uint32_t activePage)
    {
        app::Registry_t::Instance().activePage.Set(activePage);
        view = std::make_unique<app::FormView_t>(app::Registry_t::Instance(), colours.get());
        view->resize(700, 200);
        view->show();
        pal::gui::Application_t::ProcessEvents(20);
        return *view;
    }
    // With VELMOR_DIALOG_PNG_DIR set, the form view as it stands is written there for a person
    // to look at.
    void Picture(const char* name)
    {
        pal::gui::Application_t::ProcessEvents(20);  // the shown page is fitted by a posted message
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
            view->grab().save(QString::fromStdString(std::string(folder) + "/Tarvik_form_" + name + ".png"));
    }
    QTreeView* ListOf(std::int32_t page)
    {
        if (auto* active = dynamic_cast<app::ActiveRouteDialog_t*>(view->GetSheet().GetAppPage(page)))
            return active->GetList().HasWindow() ? active->GetList().View() : nullptr;
        auto* list = dynamic_cast<app::ListPage_t*>(view->GetSheet().GetAppPage(page));
        return list != nullptr ? list->GetList().View() : nullptr;
    }

    support::TempDir_t dir;
    app::Scheme_t scheme = app::Scheme_t::Day;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::ColorSchemeMonitor_t> colours;
    std::unique_ptr<app::FormView_t> view;
};

TEST_F(AppFormView, TheSheetHoldsTheEightPagesAndStartsOnTheStoredOne)
{
    // A stored page beyond the sheet starts it on the first page. Started on the current status
    // page (4), the fitting the first page had asked for met a page that is not resizable and
    // threw from the event loop: Tarvik ended at its next start after closing on that page.
    for (const auto& [stored, shown] : std::vector<std::pair<std::uint32_t, std::int32_t>>{{9, 0}, {7, 7}, {2, 2}, {4, 4}, {5, 5}, {6, 6}}) {
        SCOPED_TRACE(stored);
        app::FormView_t& form = Show(stored);
        app::PropertySheet_t& sheet = form.GetSheet();
        ASSERT_TRUE(sheet.IsCreated());
        EXPECT_EQ(shown, sheet.GetActiveIndex());
        const std::uint32_t templates[] = {816, 8711, 772, 796, 774, 763, 746, 748};
        ASSERT_EQ(8, sheet.GetPageCount());
        for (std::int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(templates[i], dynamic_cast<afx::PropertyPage_t&>(*sheet.GetPage(i)).GetTemplateId()) << i;
        // The satellite page is the device link's own page.
        EXPECT_EQ(&sheet.GetSatellitePage(), &form.GetPage(7));
        EXPECT_THROW(form.GetPage(8), glo::OutOfRange_t);
        // Every page but the favourites has its window after the first update.
        for (std::int32_t i : {0, 1, 2, 4, 5, 6, 7}) EXPECT_TRUE(sheet.GetPage(i)->HasWindow()) << i;
        // The user-data tabs take their own texts, the others their pages' captions.
        QTabBar* tabs = sheet.GetTabControl()->Bar();
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(app::Text(457 + i), tabs->tabText(static_cast<int>(i)).toStdString());
        EXPECT_EQ(sheet.GetPage(7)->GetTitle(), tabs->tabText(7).toStdString());
        // The shown page fills the page area, also once the view has changed its size.
        EXPECT_EQ(sheet.GetPageArea(), sheet.GetActivePage()->GetRectInParent());
        const pal::gui::Rect_t before = sheet.GetActivePage()->GetRectInParent();
        view->resize(820, 320);
        pal::gui::Application_t::ProcessEvents(20);
        EXPECT_EQ(sheet.GetPageArea(), sheet.GetActivePage()->GetRectInParent());
        EXPECT_GT(sheet.GetActivePage()->GetRectInParent().Width(), before.Width());
    }
}

// Every text of a page shows whole in the program's font, as Qt's style measures it: "Record
// track lo" stood on the Tracks page.
TEST_F(AppFormView, EveryButtonAndLabelOfThePagesShowsItsWholeText)
{
    app::FormView_t& form = Show(0);
    app::PropertySheet_t& sheet = form.GetSheet();
    for (std::int32_t i = 0; i < sheet.GetPageCount(); ++i) {
        sheet.SetActivePage(i);
        pal::gui::Application_t::ProcessEvents(5);
        if (!sheet.GetPage(i)->HasWindow()) continue;
        const std::vector<support::CutText_t> cut = support::CutTexts(*sheet.GetPage(i)->GetWidget());
        EXPECT_TRUE(cut.empty()) << "page " << i << ":\n" << support::Describe(cut);
    }
}

TEST_F(AppFormView, AChosenTabIsStoredAndAPageCommandIsNot)
{
    app::FormView_t& form = Show(0);
    app::PropertySheet_t& sheet = form.GetSheet();
    sheet.GetTabControl()->Bar()->setCurrentIndex(2);  // as a click on the tab
    EXPECT_EQ(2, sheet.GetActiveIndex());
    EXPECT_EQ(2u, app::Registry_t::Instance().activePage.Get());
    form.OnSelectPage(33877);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(0, sheet.GetTabControl()->GetCurSel());
    EXPECT_EQ(2u, app::Registry_t::Instance().activePage.Get());
    form.OnSelectPage(33884);
    EXPECT_EQ(7, sheet.GetActiveIndex());
    EXPECT_THROW(form.OnSelectPage(33885), glo::Assert_t);

    // Ctrl+Page Down and Up in a page choose the next and the previous page, round the ends, as
    // their tabs would.
    QWidget* inPage = sheet.GetActivePage()->GetWidget();
    QTest::keyClick(inPage, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(0u, app::Registry_t::Instance().activePage.Get());
    QTest::keyClick(sheet.GetActivePage()->GetWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(7, sheet.GetActiveIndex());
    EXPECT_EQ(7u, app::Registry_t::Instance().activePage.Get());
    QTest::keyClick(sheet.GetActivePage()->GetWidget(), Qt::Key_PageUp);  // without Control: nothing
    EXPECT_EQ(7, sheet.GetActiveIndex());
}

TEST_F(AppFormView, AColourSchemeChangeReachesEveryPageAlsoThoseNotYetMade)
{
    const auto expectEvery = [](app::PropertySheet_t& sheet, app::Scheme_t expected) {
        for (std::int32_t i : {0, 1, 2, 3, 5, 6}) {
            ASSERT_TRUE(sheet.GetAppPage(i)) << i;
            EXPECT_EQ(expected, sheet.GetAppPage(i)->GetScheme()) << i;
        }
        // The status and satellite pages are the device link's own: they take the scheme's number.
        EXPECT_EQ(nullptr, sheet.GetAppPage(4));
        EXPECT_EQ(nullptr, sheet.GetAppPage(7));
        EXPECT_EQ(expected == app::Scheme_t::Night ? 1 : 0, sheet.GetStatusPage().GetColorScheme());
    };
    // Before the sheet has a window.
    view = std::make_unique<app::FormView_t>(app::Registry_t::Instance(), colours.get());
    app::PropertySheet_t& sheet = view->GetSheet();
    sheet.OnColorSchemeChanged(app::Scheme_t::Night);
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_FALSE(sheet.GetPage(i)->HasWindow()) << i;
    expectEvery(sheet, app::Scheme_t::Night);
    // Made, the sheet takes the monitor's scheme, and follows it.
    view->resize(700, 200);
    view->show();
    pal::gui::Application_t::ProcessEvents(20);
    expectEvery(sheet, app::Scheme_t::Day);
    const QColor dayBase = ListOf(0)->palette().color(QPalette::Base);
    scheme = app::Scheme_t::Night;
    colours->NotifyListeners();
    expectEvery(sheet, app::Scheme_t::Night);
    // The lists turn light yellow on black, and back by day.
    for (std::int32_t i : {0, 1, 2, 3, 5}) {
        EXPECT_EQ(QColor(Qt::black), ListOf(i)->palette().color(QPalette::Base)) << i;
        EXPECT_EQ(QColor(255, 255, 176), ListOf(i)->palette().color(QPalette::Text)) << i;
    }
    scheme = app::Scheme_t::Day;
    colours->NotifyListeners();
    EXPECT_EQ(dayBase, ListOf(0)->palette().color(QPalette::Base));
}

TEST_F(AppFormView, TheUserDataListsShowTheDatabaseUnderTheirStoredColumns)
{
    app::FormView_t& form = Show(0);
    QTreeView* waypoints = ListOf(0);
    ASSERT_TRUE(waypoints);
    ASSERT_EQ(10, waypoints->model()->columnCount());
    // The name column shows first, the symbol column second.
    EXPECT_EQ(1, waypoints->header()->logicalIndex(0));
    EXPECT_EQ(0, waypoints->header()->logicalIndex(1));
    EXPECT_EQ(app::Text(9060), waypoints->model()->headerData(1, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(95, waypoints->header()->sectionSize(1));
    ASSERT_EQ(2, apptest::RowCount(waypoints));
    EXPECT_EQ("HOME", apptest::Cell(waypoints, 0, 1));
    // Positions as the position settings write them, as the status bar does.
    EXPECT_EQ(Degrees(47.141, 9.521), apptest::Cell(waypoints, 0, 3));
    EXPECT_EQ(Degrees(-12.5, -70.25), apptest::Cell(waypoints, 1, 3));
    EXPECT_EQ("", apptest::Cell(waypoints, 0, 4));  // no elevation: an empty cell
    // Display mode 1 by default: the language file's name of it.
    EXPECT_EQ(app::Text(udb::kFirstDisplayModeString + 1), apptest::Cell(waypoints, 0, 8));

    // A change of the user data reaches the shown list with the document's view update.
    udb::Waypoint_t pass = apptest::WaypointAtDegrees(47.2, 9.6);
    pass.position.SetElevation(2105.4);
    pass.depth = 3.3;
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("PASS"), pass);
    document->GetDatabase().EndTransaction();
    form.OnUpdate();
    ASSERT_EQ(3, apptest::RowCount(waypoints));
    EXPECT_EQ("2105.4 m", apptest::Cell(waypoints, 2, 4));  // the unit's own precision
    EXPECT_EQ("3.3 m", apptest::Cell(waypoints, 2, 5));

    // A change while another page is shown is there when the list is shown again.
    form.OnSelectPage(33878);
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("LAKE"), apptest::WaypointAtDegrees(47.3, 9.7));
    document->GetDatabase().EndTransaction();
    form.OnUpdate();
    form.OnSelectPage(33877);
    EXPECT_EQ(4, apptest::RowCount(waypoints));
    Picture("waypoints");

    form.OnSelectPage(33879);
    QTreeView* tracks = ListOf(2);
    ASSERT_TRUE(tracks);
    EXPECT_EQ(7, tracks->model()->columnCount());
    ASSERT_EQ(1, apptest::RowCount(tracks));
    EXPECT_EQ("Walk", apptest::Cell(tracks, 0, 0));
    EXPECT_EQ("30", apptest::Cell(tracks, 0, 1));
    // The first point's time, 1700000000 s after 1970: 2023-11-14 22:13:20 UTC (minutes and
    // seconds in any whole-hour zone).
    EXPECT_NE(std::string::npos, apptest::Cell(tracks, 0, 2).find(":13:20")) << apptest::Cell(tracks, 0, 2);
    Picture("tracks");
    EXPECT_EQ(5, ListOf(1)->model()->columnCount());
}

TEST_F(AppFormView, AMovedOrWidenedColumnIsKeptAndItsLabelFollowsTheLanguage)
{
    {
        Show(0);
        QHeaderView* header = ListOf(0)->header();
        header->moveSection(header->visualIndex(3), 0);  // the position column first
        header->resizeSection(2, 133);
        view.reset();  // the page gives its columns back to the header
    }
    app::WaypointsHeader_t& stored = app::FormHeaders_t::Instance().waypoints;
    EXPECT_EQ(0, stored.GetColumns()[3].position);
    EXPECT_EQ(133, stored.GetColumns()[2].width);
    // In the settings as soon as the page went, not when the header goes at the process's end.
    auto inSettings = [](const win::RegKey_t& key, const char* name) {
        win::ConstRegValue_t<std::int32_t> value(key, name, {});
        value.Read();
        return value.Get();
    };
    EXPECT_EQ(0, inSettings(stored.GetColumns()[3].key, "Position"));
    EXPECT_EQ(133, inSettings(stored.GetColumns()[2].key, "Width"));
    // A header built again over the same key takes the labels of the language file whatever the
    // key holds.
    stored.GetColumns()[1].key.SetString("Label", "Nom");
    app::WaypointsHeader_t again(app::Registry_t::Instance().tabs);
    EXPECT_EQ(app::Text(9060), again.GetColumns()[1].label);
    EXPECT_EQ(app::Text(9060), again.GetColumns()[1].key.QueryString("Label"));
}

TEST_F(AppFormView, TheSelectedRowsOfTheUserDataPagesComeAsText)
{
    app::FormView_t& form = Show(0);
    std::string text;
    form.GetSheet().AppendSelectionText(text);
    EXPECT_EQ("", text);  // nothing selected
    apptest::SelectRow(ListOf(0), 1);
    apptest::SelectRow(ListOf(0), 0);
    form.OnSelectPage(33879);
    apptest::SelectRow(ListOf(2), 0);
    text = "before";
    form.GetSheet().AppendSelectionText(text);
    const std::string mode = "\t" + app::Text(udb::kFirstDisplayModeString + 1);
    const std::string expected = "before\r\nHOME\t" + Degrees(47.141, 9.521) + mode + "\r\nHUT\t" + Degrees(-12.5, -70.25) +
                                 mode + "\r\nWalk\t30\t";
    EXPECT_NE(std::string::npos, text.find("km/h"));
    EXPECT_EQ(0u, text.rfind(expected, 0)) << text;
}

TEST_F(AppFormView, TheActiveRoutePageListsThePointsAheadOnceGuidanceStarts)
{
    app::FormView_t& form = Show(5);
    QTreeView* list = ListOf(5);
    ASSERT_TRUE(list);
    EXPECT_EQ(0, apptest::RowCount(list));
    EXPECT_EQ("", form.GetPage(5).GetDlgItem(app::ActiveRouteDialog_t::kTitle)->GetText());

    udb::Database_t& active = document->GetActiveRouteDatabase();
    active.InsertWaypoint(udb::WaypointId_t("A"), apptest::WaypointAtDegrees(47.1, 9.5));
    active.InsertWaypoint(udb::WaypointId_t("B"), apptest::WaypointAtDegrees(47.2, 9.6));
    udb::ActiveRoute_t guided;
    guided.key = apptest::InsertStraightRoute(active, "To the lake", "A", "B");
    active.SetActiveRoute(guided);
    active.EndTransaction();
    // The start point is where guidance began: only the destination is ahead.
    app::Navigator_t::Instance().SetState(app::Navigator_t::RouteStarted);
    ASSERT_EQ(1, apptest::RowCount(list));
    EXPECT_EQ(app::Text(425) + "B", apptest::Cell(list, 0, 0));
    EXPECT_EQ(app::Text(417, {"To the lake"}), form.GetPage(5).GetDlgItem(app::ActiveRouteDialog_t::kTitle)->GetText());
    Picture("active_route");
    app::Navigator_t::Instance().SetState(app::Navigator_t::NoFix);
    EXPECT_EQ(0, apptest::RowCount(list));
}

// The rows of a list that are selected, by the text of a column.
std::vector<std::string> SelectedRows(QTreeView* list, int column)
{
    std::vector<std::string> rows;
    for (int i = 0; i < apptest::RowCount(list); ++i)
        if (apptest::IsRowSelected(list, i)) rows.push_back(apptest::Cell(list, i, column));
    return rows;
}

std::vector<std::string> Names(const udb::WaypointIdSet_t& keys)
{
    std::vector<std::string> names;
    for (const udb::WaypointId_t& k : keys) names.push_back(k.name.GetText());
    return names;
}

TEST_F(AppFormView, ACommandReachesTheShownPageOnlyWhileTheFormViewIsTheActiveView)
{
    app::Selection_t::Instance().Clear();
    app::FormView_t& form = Show(0);
    int redrawn = 0;
    form.redrawMap = [&] { ++redrawn; };
    app::CmdUi_t ui;
    // The map view is the active one: no page hears the command, though nobody else takes it.
    EXPECT_FALSE(form.IsViewActive());
    EXPECT_FALSE(form.OnCmdMsg(app::kSelectAllCommand, &ui));
    EXPECT_FALSE(form.OnCmdMsg(app::kSelectAllCommand, nullptr));
    EXPECT_FALSE(form.OnCmdMsg(33879, nullptr));
    EXPECT_TRUE(SelectedRows(ListOf(0), 1).empty());

    form.OnActivateView(true);
    ASSERT_TRUE(form.OnCmdMsg(app::kSelectAllCommand, &ui));
    EXPECT_TRUE(ui.enabled);
    ASSERT_TRUE(form.OnCmdMsg(app::kSelectAllCommand, nullptr));
    EXPECT_EQ((std::vector<std::string>{"HOME", "HUT"}), SelectedRows(ListOf(0), 1));
    EXPECT_EQ(2u, app::Selection_t::Instance().WaypointCount());
    EXPECT_EQ(0u, app::Selection_t::Instance().TrackCount());
    // The view's own page commands come after the pages, and draw the map again.
    ASSERT_TRUE(form.OnCmdMsg(33879, nullptr));
    EXPECT_EQ(2, form.GetSheet().GetActiveIndex());
    EXPECT_EQ(1, redrawn);
    ASSERT_TRUE(form.OnCmdMsg(app::kSelectAllCommand, nullptr));
    EXPECT_EQ(1u, app::Selection_t::Instance().TrackCount());
    // The favourites page selects its own rows and clears the program's selection.
    form.OnSelectPage(33880);
    ASSERT_TRUE(form.OnCmdMsg(app::kSelectAllCommand, nullptr));
    EXPECT_EQ(0u, app::Selection_t::Instance().Total());
    EXPECT_EQ(apptest::RowCount(ListOf(3)), apptest::SelectedRowCount(ListOf(3)));
    // An empty list offers the command disabled.
    form.OnSelectPage(33878);
    ui = app::CmdUi_t();
    ASSERT_TRUE(form.OnCmdMsg(app::kSelectAllCommand, &ui));
    EXPECT_FALSE(ui.enabled);
    form.OnActivateView(false);
    EXPECT_FALSE(form.OnCmdMsg(33877, nullptr));
    EXPECT_EQ(1, form.GetSheet().GetActiveIndex());
    app::Selection_t::Instance().Clear();
}

TEST_F(AppFormView, TheFirstTabStopOfTheViewTakesTheFocus)
{
    app::FormView_t& form = Show(0);
    form.activateWindow();
    pal::gui::Application_t::ProcessEvents(20);
    QWidget* first = form.FirstTabStop();
    ASSERT_TRUE(first);
    EXPECT_TRUE(form.isAncestorOf(first));
    EXPECT_EQ(first, form.focusWidget());
    // It is where Tab starts in the view: no control of the view comes before it in the chain.
    for (QWidget* w = form.nextInFocusChain(); w != first; w = w->nextInFocusChain())
        EXPECT_FALSE(form.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&form))
            << w->metaObject()->className();
    // A control that cannot take the focus is passed over.
    first->setEnabled(false);
    QWidget* next = form.FirstTabStop();
    ASSERT_TRUE(next);
    EXPECT_NE(first, next);
    first->setEnabled(true);
}

TEST_F(AppFormView, AColumnClickSortsTheWaypointsAndADoubleClickOpensTheirDialog)
{
    udb::Database_t& db = document->GetDatabase();
    udb::Waypoint_t low = apptest::WaypointAtDegrees(47.0, 9.0);
    low.position.SetElevation(400.0);
    db.InsertWaypoint(udb::WaypointId_t("LOW"), low);
    db.EndTransaction();
    Show(0);
    QTreeView* waypoints = ListOf(0);
    ASSERT_TRUE(waypoints);
    const auto names = [waypoints] {
        std::vector<std::string> shown;
        for (int i = 0; i < apptest::RowCount(waypoints); ++i) shown.push_back(apptest::Cell(waypoints, i, 1));
        return shown;
    };
    EXPECT_EQ((std::vector<std::string>{"HOME", "HUT", "LOW"}), names());
    // Latitude order, then the other way round.
    apptest::ClickHeader(waypoints, 3);
    EXPECT_EQ((std::vector<std::string>{"HUT", "LOW", "HOME"}), names());
    apptest::ClickHeader(waypoints, 3);
    EXPECT_EQ((std::vector<std::string>{"HOME", "LOW", "HUT"}), names());

    std::vector<std::string> edited;
    const auto saved = app::WaypointDialog_t::Runner();
    app::WaypointDialog_t::Runner() = [&edited](app::WaypointDialog_t& dialog) {
        for (const auto& [key, copy] : dialog.GetWorkingCopies()) edited.push_back(key.name.GetText());
        return static_cast<std::int32_t>(pal::gui::kIdCancel);
    };
    apptest::SelectRow(waypoints, 0, true);
    apptest::SelectRow(waypoints, 2, true);
    apptest::DoubleClickRow(waypoints, 2, 1);
    EXPECT_EQ((std::vector<std::string>{"HOME", "HUT"}), edited);
    // Enter on the list opens it too.
    edited.clear();
    waypoints->setFocus();
    QTest::keyClick(waypoints, Qt::Key_Return);
    app::WaypointDialog_t::Runner() = saved;
    EXPECT_EQ((std::vector<std::string>{"HOME", "HUT"}), edited);
    app::Selection_t::Instance().Clear();
}

// Del in a user-data list deletes what is selected there (Edit > Delete in the main window); it
// did nothing on the tracks page. Without a selection, or with a modifier, it is left alone.
TEST_F(AppFormView, DelInAUserDataListDeletesTheSelectedRows)
{
    struct Case_t {
        int page;  // waypoints, tracks
        Qt::KeyboardModifiers modifiers;
        bool select;
        bool deletes;
    };
    const Case_t cases[] = {
        {0, Qt::NoModifier, true, true},
        {2, Qt::NoModifier, true, true},
        {2, Qt::NoModifier, false, false},
        {2, Qt::ControlModifier, true, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.page);
        app::Selection_t::Instance().Clear();
        Show(c.page);
        QTreeView* list = ListOf(c.page);
        ASSERT_TRUE(list);
        std::vector<std::uint32_t> sent;
        app::NavigationEntry_t::Instance().sendToMainWindow = [&sent](std::uint32_t command) { sent.push_back(command); };
        if (c.select) apptest::SelectRow(list, 0, true);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete, c.modifiers);
        EXPECT_EQ(sent, c.deletes ? std::vector<std::uint32_t>{9190} : std::vector<std::uint32_t>{});
        app::NavigationEntry_t::Instance().sendToMainWindow = nullptr;
    }
    app::Selection_t::Instance().Clear();
}

TEST_F(AppFormView, TheRightClickMenuOfTheWaypointsSendsItsCommandsToTheMainWindow)
{
    app::Selection_t::Instance().Clear();
    Show(0);
    QTreeView* waypoints = ListOf(0);
    ASSERT_TRUE(waypoints);
    apptest::SelectRow(waypoints, 0, true);
    ASSERT_EQ(1, apptest::SelectedRowCount(waypoints));
    ASSERT_EQ(1u, app::Selection_t::Instance().WaypointCount());
    std::vector<std::vector<pal::MenuItem_t>> menus;
    std::vector<std::uint32_t> answers{9200, 9229, 0};
    const auto previous = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        menus.push_back(items);
        return answers[menus.size() - 1];
    });
    std::vector<std::uint32_t> sent;
    app::NavigationEntry_t::Instance().sendToMainWindow = [&sent](std::uint32_t command) { sent.push_back(command); };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), waypoints->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(waypoints->viewport(), &click);
    }
    pal::gui::SetPopupMenuHandler(previous);
    app::NavigationEntry_t::Instance() = app::NavigationEntry_t();
    ASSERT_EQ(3u, menus.size());
    // The page's own item for one waypoint (no map window here: only a new route), then the
    // common ones; the menu's delete and properties reach the main window as its commands.
    std::vector<std::uint32_t> ids;
    for (const pal::MenuItem_t& item : menus[0]) ids.push_back(item.id);
    EXPECT_EQ((std::vector<std::uint32_t>{9259, 0, 57635, 57634, 57637, 9229, 0, 9230, 9200}), ids);
    EXPECT_EQ(app::Text(9257), menus[0].back().text);
    EXPECT_EQ((std::vector<std::uint32_t>{9200, 9190}), sent);
}

// On a page too narrow for it the category box is hidden and disabled; widened again, it comes
// back, at the page's right edge.
TEST_F(AppFormView, TheCategoryBoxHidesOnANarrowPage)
{
    app::FormView_t& form = Show(0);
    auto* page = dynamic_cast<app::WaypointsPage_t*>(form.GetSheet().GetAppPage(0));
    ASSERT_TRUE(page);
    QComboBox* box = page->GetCategoryList().Combo();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    const auto widthOfPage = [box] { return box->parentWidget()->width(); };
    for (const int width : {60, 12, 700}) {
        SCOPED_TRACE(width);
        form.resize(width, 200);
        pal::gui::Application_t::ProcessEvents(20);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = QRect(0, 0, 200, box->height());
        const int button = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).width();
        const bool fits = std::min(box->geometry().right() + 1, widthOfPage()) >= button + 4;
        EXPECT_EQ(fits, box->isVisible());
        EXPECT_EQ(fits, box->isEnabled());
        if (width == 12) EXPECT_FALSE(box->isVisible());
        if (width == 700) {
            EXPECT_TRUE(box->isVisible());
            EXPECT_GT(box->geometry().left(), widthOfPage() / 2);
        }
        EXPECT_GE(box->geometry().left(), 0);
    }
}

// The selection's menu texts name what is selected in the words of the language file, never a
// count: an empty selection is "Selection" (no "Delete 0 Waypoints"), with its items disabled and
// the plain properties text.
TEST_F(AppFormView, TheMenuNamesTheSelectionInTheLanguageStrings)
{
    app::Selection_t& selection = app::Selection_t::Instance();
    const udb::WaypointId_t a("A"), b("B");
    const udb::RouteId_t r{udb::Name_t("Hike")};
    const struct {
        std::vector<udb::WaypointId_t> waypoints;
        bool route;
        std::uint32_t description;
    } cases[] = {{{}, false, 9016}, {{a}, false, 9018}, {{a, b}, false, 8999}, {{}, true, 9019}, {{a}, true, 9017}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        selection.Clear();
        for (const auto& w : c.waypoints) selection.AddWaypoint(w);
        if (c.route) selection.AddRoute(r);
        EXPECT_EQ(app::Text(c.description), selection.GetDescription());
    }

    // The waypoints page's menu on an empty selection.
    selection.Clear();
    Show(0);
    QTreeView* waypoints = ListOf(0);
    ASSERT_TRUE(waypoints);
    std::vector<pal::MenuItem_t> menu;
    const auto previous = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        menu = items;
        return 0u;
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), waypoints->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(waypoints->viewport(), &click);
    pal::gui::SetPopupMenuHandler(previous);
    const auto item = [&menu](std::uint32_t id) {
        for (const pal::MenuItem_t& m : menu)
            if (m.id == id) return m;
        ADD_FAILURE() << id;
        return pal::MenuItem_t();
    };
    EXPECT_EQ(app::Text(9065, {app::Text(9016)}), item(9229).text);
    EXPECT_EQ("&Delete Selection", item(9229).text);
    EXPECT_NE(0u, item(9229).flags & pal::kMenuGrayed);
    EXPECT_EQ(app::Text(8964), item(9200).text);
    EXPECT_NE(0u, item(9200).flags & pal::kMenuGrayed);
    // A waypoint and a route: the plain properties text, disabled.
    selection.AddWaypoint(a);
    selection.AddRoute(r);
    const auto again = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        menu = items;
        return 0u;
    });
    QContextMenuEvent second(QContextMenuEvent::Mouse, QPoint(5, 5), waypoints->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(waypoints->viewport(), &second);
    pal::gui::SetPopupMenuHandler(again);
    EXPECT_EQ(app::Text(9065, {"Items"}), item(9229).text);
    EXPECT_EQ(app::Text(8964), item(9200).text);
    EXPECT_NE(0u, item(9200).flags & pal::kMenuGrayed);
    selection.Clear();
}

// The routes page's menu for one route: copy, reverse and recalculate (no map window here: no
// navigate item); reverse and recalculate reach the route utilities with the route's key, a
// double click the route dialog of the only selected route.
TEST_F(AppFormView, TheRoutesPageMenuReversesAndRecalculatesTheSelectedRoute)
{
    udb::Database_t& db = document->GetDatabase();
    udb::Route_t route;
    route.AppendWaypoint(udb::WaypointId_t("HOME"), udb::Path_t());
    route.AppendWaypoint(udb::WaypointId_t("HUT"), udb::Path_t());
    udb::RouteId_t key{udb::Name_t("Hike")};
    db.InsertRoute(key, route);
    db.EndTransaction();
    app::Selection_t::Instance().Clear();
    app::FormView_t& form = Show(1);
    form.OnSelectPage(33878);
    QTreeView* routes = ListOf(1);
    ASSERT_TRUE(routes);
    ASSERT_EQ(1, apptest::RowCount(routes));
    apptest::SelectRow(routes, 0, true);
    ASSERT_EQ(1u, app::Selection_t::Instance().GetRoutes().size());
    std::vector<std::vector<pal::MenuItem_t>> menus;
    std::vector<std::uint32_t> answers{app::kCmdReverseRoute, app::kCmdRecalculateRoute, app::kCmdCopyRoute};
    const auto previous = pal::gui::SetPopupMenuHandler([&](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
        menus.push_back(items);
        return answers[menus.size() - 1];
    });
    std::vector<std::string> calls;
    app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
    entry.reverseStoredRoute = [&calls](udb::RouteId_t& k) { calls.push_back("reverse " + k.name.GetText()); };
    entry.recalculateStoredRoute = [&calls](udb::RouteId_t& k) { calls.push_back("recalculate " + k.name.GetText()); };
    entry.sendToMainWindow = [&calls](std::uint32_t command) { calls.push_back("send " + std::to_string(command)); };
    entry.routeDialog = [&calls](const udb::RouteId_t& k) { calls.push_back("dialog " + k.name.GetText()); };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), routes->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(routes->viewport(), &click);
    }
    apptest::DoubleClickRow(routes, 0, 0);
    pal::gui::SetPopupMenuHandler(previous);
    app::NavigationEntry_t::Instance() = app::NavigationEntry_t();
    ASSERT_EQ(3u, menus.size());
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < 4; ++i) ids.push_back(menus[0][i].id);
    EXPECT_EQ((std::vector<std::uint32_t>{app::kCmdCopyRoute, app::kCmdReverseRoute, app::kCmdRecalculateRoute, 0}), ids);
    EXPECT_EQ((std::vector<std::string>{"reverse Hike", "recalculate Hike", "send 9204", "dialog Hike"}), calls);
    app::Selection_t::Instance().Clear();
}

// The routes page measures in the display's units and heading settings and sorts by any column
// (ties by name); a page that wrote kilometres and degrees whatever the settings, and kept the
// rows in name order, would fail here.
TEST_F(AppFormView, AColumnClickSortsTheRoutesByLengthHeadingAndViasInTheDisplaysUnits)
{
    udb::Database_t& db = document->GetDatabase();
    db.InsertWaypoint(udb::WaypointId_t("NORTH"), apptest::WaypointAtDegrees(47.341, 9.521));
    db.InsertWaypoint(udb::WaypointId_t("EAST"), apptest::WaypointAtDegrees(47.141, 9.621));
    const auto routeOf = [&db](std::vector<const char*> stops) {
        udb::Route_t route;
        for (std::size_t i = 0; i < stops.size(); ++i)
            route.AppendWaypoint(udb::WaypointId_t(stops[i]),
                                 i > 0 ? udb::Path_t(udb::WaypointId_t(stops[i - 1]), udb::WaypointId_t(stops[i]), db) : udb::Path_t());
        return route;
    };
    // Name, stops: about 22 km due north; about 7.6 km due east; north, then back and east.
    const std::vector<std::pair<const char*, udb::Route_t>> made = {
        {"Alp", routeOf({"HOME", "NORTH"})}, {"Bank", routeOf({"HOME", "EAST"})}, {"Loop", routeOf({"HOME", "NORTH", "HOME", "EAST"})}};
    for (const auto& [name, route] : made) {
        udb::RouteId_t key{udb::Name_t(name)};
        db.InsertRoute(key, route);
    }
    db.EndTransaction();
    map::Registry_t& display = app::MapSettings();
    const mat::DistUnitsTypes_t units = display.distanceUnitsType.Get();
    display.distanceUnitsType.Set(mat::DistUnitsTypes_t::Statute);
    const geo::Headings_t heading = geo::GetSettings().GetHeading().GetId();
    geo::GetSettings().SetHeadingType(geo::kCardinalHeading);
    app::Selection_t::Instance().Clear();
    Show(1);
    QTreeView* routes = ListOf(1);
    ASSERT_TRUE(routes);
    const auto column = [routes](int c) {
        std::vector<std::string> shown;
        for (int i = 0; i < apptest::RowCount(routes); ++i) shown.push_back(apptest::Cell(routes, i, c));
        return shown;
    };
    using Names_t = std::vector<std::string>;
    EXPECT_EQ(column(0), (Names_t{"Alp", "Bank", "Loop"}));
    // Lengths in miles, headings as the heading settings write them (here as compass points).
    const mat::UnitEntry_t& miles = mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t::Statute);
    EXPECT_EQ(apptest::Cell(routes, 0, 1), miles.FormatWithUnit(made[0].second.GetLength(), true));
    EXPECT_EQ(apptest::Cell(routes, 0, 3),
              geo::FormatHeading(geo::Vector_t(geo::PositionPair_t(apptest::WaypointAtDegrees(47.141, 9.521).position,
                                                                   apptest::WaypointAtDegrees(47.341, 9.521).position))));
    EXPECT_EQ(column(4), (Names_t{"2", "2", "4"}));
    const struct {
        int column;
        Names_t ascending;
    } orders[] = {
        {1, {"Bank", "Alp", "Loop"}},  // 7.6 km, 22 km, 22 + 22 + 7.6 km
        {2, {"Alp", "Bank", "Loop"}},  // none has a time: by name
        {3, {"Alp", "Bank", "Loop"}},  // 0 degrees, then east twice: by name
        {4, {"Alp", "Bank", "Loop"}},  // 2, 2, 4 via points
        {0, {"Alp", "Bank", "Loop"}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.column);
        apptest::ClickHeader(routes, order.column);
        EXPECT_EQ(column(0), order.ascending);
        apptest::ClickHeader(routes, order.column);
        EXPECT_EQ(column(0), Names_t(order.ascending.rbegin(), order.ascending.rend()));
    }
    EXPECT_THROW(app::CompareRoutesPageRows(5, udb::RouteId_t(), {}, udb::RouteId_t(), {}), glo::Exception_t);
    display.distanceUnitsType.Set(units);
    geo::GetSettings().SetHeadingType(heading);
}

TEST_F(AppFormView, AWaypointRowShowsThePictureOfItsSymbol)
{
    udb::Database_t& db = document->GetDatabase();
    udb::Waypoint_t home = db.GetWaypoints().find(udb::WaypointId_t("HOME"))->second;
    udb::Waypoint_t hut = db.GetWaypoints().find(udb::WaypointId_t("HUT"))->second;
    home.symbol = 8;
    hut.symbol = 150;
    db.UpdateWaypoint(udb::WaypointId_t("HOME"), home);
    db.UpdateWaypoint(udb::WaypointId_t("HUT"), hut);
    db.EndTransaction();
    Show(0);
    const udb::WaypointImages_t* images = udb::GetWaypointImages().GetImages();
    ASSERT_TRUE(images);
    QTreeView* list = ListOf(0);
    const auto picture = [&](int row, int side) {
        return apptest::RowIcon(list, row).pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto expected = [&](udb::Symbol_t symbol) {
        return udb::GetWaypointImages().GetImages()->Get(udb::GetWaypointImages().GetImages()->ImageIndexOfSymbol(symbol)).convertToFormat(
            QImage::Format_ARGB32);
    };
    ASSERT_EQ(2, apptest::RowCount(list));
    const int side = images->GetImageSize().cx;
    ASSERT_EQ(16, side);
    EXPECT_EQ(expected(8), picture(0, side));
    EXPECT_EQ(expected(150), picture(1, side));
    EXPECT_NE(picture(0, side), picture(1, side));
    // The large pictures, once the setting asks for them, reach the rows.
    udb::SetLargeImagesSetting([] { return true; });
    udb::GetWaypointImages().ReloadAndNotify();
    ASSERT_EQ(24, udb::GetWaypointImages().GetImages()->GetImageSize().cx);
    ASSERT_EQ(2, apptest::RowCount(list));
    EXPECT_EQ(expected(150), picture(1, 24));
    Picture("waypoint_symbols");
    udb::SetLargeImagesSetting([] { return false; });
    udb::GetWaypointImages().ReloadAndNotify();
}

TEST_F(AppFormView, ListRowsAndTheProgramsSelectionFollowEachOther)
{
    app::Selection_t& selection = app::Selection_t::Instance();
    selection.Clear();
    // Selected in no list (a point of another database): a choice in the list leaves it alone.
    const udb::WaypointId_t elsewhere("ELSEWHERE");
    selection.AddWaypoint(elsewhere);
    app::SelectionKeeper_t keeper(selection, document->GetDatabase());
    document->GetDatabase().AddObserver(&keeper);
    app::FormView_t& form = Show(0);
    int told = 0;
    form.selectionChanged = [&] { ++told; };
    QTreeView* waypoints = ListOf(0);
    ASSERT_EQ(2, apptest::RowCount(waypoints));

    // In the list, then in the program's selection.
    apptest::SelectRow(waypoints, 1, true);
    EXPECT_TRUE(selection.ContainsWaypoint(udb::WaypointId_t("HUT")));
    EXPECT_FALSE(selection.ContainsWaypoint(udb::WaypointId_t("HOME")));
    EXPECT_TRUE(selection.ContainsWaypoint(elsewhere));
    EXPECT_EQ(1, told);
    apptest::SelectRow(waypoints, 1, false);
    apptest::SelectRow(waypoints, 0, true);
    EXPECT_EQ((std::vector<std::string>{"ELSEWHERE", "HOME"}), Names(selection.GetWaypoints()));

    // In the program (the map), then in the list with the document's view update.
    selection.Clear();
    selection.AddWaypoint(udb::WaypointId_t("HUT"));
    selection.AddTrack(udb::TrackId_t("Walk"));
    told = 0;
    form.OnUpdate();
    EXPECT_EQ((std::vector<std::string>{"HUT"}), SelectedRows(waypoints, 1));
    EXPECT_EQ(0, told);  // showing it is no change of the selection
    EXPECT_EQ(1u, selection.WaypointCount());
    form.OnSelectPage(33879);
    EXPECT_EQ((std::vector<std::string>{"Walk"}), SelectedRows(ListOf(2), 0));
    form.OnSelectPage(33877);

    // A list filled anew (a change of the user data) keeps the selected rows.
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("PASS"), apptest::WaypointAtDegrees(47.2, 9.6));
    document->GetDatabase().EndTransaction();
    ASSERT_EQ(3, apptest::RowCount(waypoints));
    EXPECT_EQ((std::vector<std::string>{"HUT"}), SelectedRows(waypoints, 1));
    EXPECT_TRUE(selection.ContainsWaypoint(udb::WaypointId_t("HUT")));

    // Erased, a selected waypoint leaves the selection and the list; renamed, it stays selected.
    document->GetDatabase().EraseWaypoint(udb::WaypointId_t("HUT"));
    document->GetDatabase().EndTransaction();
    EXPECT_FALSE(selection.ContainsWaypoint(udb::WaypointId_t("HUT")));
    EXPECT_EQ(0u, selection.WaypointCount());
    ASSERT_EQ(2, apptest::RowCount(waypoints));
    EXPECT_TRUE(SelectedRows(waypoints, 1).empty());
    selection.AddWaypoint(udb::WaypointId_t("PASS"));
    document->GetDatabase().ChangeWaypointKey(udb::WaypointId_t("PASS"), udb::WaypointId_t("SADDLE"));
    document->GetDatabase().EndTransaction();
    EXPECT_EQ((std::vector<std::string>{"SADDLE"}), Names(selection.GetWaypoints()));
    EXPECT_EQ((std::vector<std::string>{"SADDLE"}), SelectedRows(waypoints, 1));
    // Undone, the erased waypoint comes back unselected.
    document->OnEditUndo();
    document->OnEditUndo();
    EXPECT_EQ(3, apptest::RowCount(waypoints));
    EXPECT_FALSE(selection.ContainsWaypoint(udb::WaypointId_t("HUT")));
    view.reset();
    document->GetDatabase().RemoveObserver(&keeper);
    selection.Clear();
}

} // namespace

namespace {

// The filter of the waypoint lists: all categories, the user's waypoints in none, or one of
// the sixteen; waypoints that are not the user's pass every filter.
TEST(AppWaypointCategory, AFilterLetsThroughTheWaypointsOfItsCategory)
{
    udb::Waypoint_t none, first, firstAndSixth;
    first.categories.set(0);
    firstAndSixth.categories.set(0);
    firstAndSixth.categories.set(5);
    const udb::WaypointId_t user("U"), airport(udb::Name_t("A"), udb::WaypointId_t::kAirport);
    const struct {
        const char* label;
        int category;
        bool none, first, both, other;
    } rows[] = {
        {"all", app::kAllWaypointCategories, true, true, true, true},
        {"in no category", app::kNoWaypointCategory, true, false, false, true},
        {"the first", 0, false, true, true, true},
        {"the sixth", 5, false, false, true, true},
        {"the sixteenth", 15, false, false, false, true},
        {"out of range", 40, true, true, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(r.none, app::InWaypointCategory(user, none, r.category));
        EXPECT_EQ(r.first, app::InWaypointCategory(user, first, r.category));
        EXPECT_EQ(r.both, app::InWaypointCategory(user, firstAndSixth, r.category));
        EXPECT_EQ(r.other, app::InWaypointCategory(airport, none, r.category));
    }
}

// The waypoints page lists the category chosen in its box: all, none, then the sixteen by the
// names of the preferences. A choice drops the selected waypoints, a paste shows all again.
TEST_F(AppFormView, TheWaypointListShowsTheCategoryChosenAboveIt)
{
    udb::Database_t& db = document->GetDatabase();
    udb::Waypoint_t boat = apptest::WaypointAtDegrees(47.2, 9.5), dock = apptest::WaypointAtDegrees(47.3, 9.5);
    boat.categories.set(0);
    dock.categories.set(0);
    dock.categories.set(5);
    db.InsertWaypoint(udb::WaypointId_t("BOAT"), boat);
    db.InsertWaypoint(udb::WaypointId_t("DOCK"), dock);
    db.EndTransaction();
    app::CurrentWaypointCategory() = app::kAllWaypointCategories;
    app::FormView_t& form = Show(0);
    auto* page = dynamic_cast<app::WaypointsPage_t*>(form.GetSheet().GetAppPage(0));
    ASSERT_TRUE(page);
    pal::gui::ComboBox_t& categories = page->GetCategoryList();
    QComboBox* box = categories.Combo();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(18, box->count());
    EXPECT_EQ(app::Text(9174), box->itemText(0).toStdString());
    EXPECT_EQ(16, categories.GetItemData(0));
    EXPECT_EQ(app::Text(9175), box->itemText(1).toStdString());
    EXPECT_EQ(17, categories.GetItemData(1));
    auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(names[static_cast<std::size_t>(c)]->Get(), box->itemText(c + 2).toStdString());
        EXPECT_EQ(c, categories.GetItemData(c + 2));
    }
    EXPECT_EQ(0, box->currentIndex());
    QTreeView* list = ListOf(0);
    const auto rows = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < apptest::RowCount(list); ++i) names.push_back(apptest::Cell(list, i, 1));
        return names;
    };
    const auto choose = [&](int category) {
        for (int i = 0; i < categories.GetCount(); ++i)
            if (categories.GetItemData(i) == category) categories.SetCurSel(i);
        emit box->activated(box->currentIndex());
    };
    const struct {
        const char* label;
        int category;
        std::vector<std::string> shown;
    } cases[] = {
        {"all", 16, {"BOAT", "DOCK", "HOME", "HUT"}},
        {"in no category", 17, {"HOME", "HUT"}},
        {"the first", 0, {"BOAT", "DOCK"}},
        {"the sixth", 5, {"DOCK"}},
        {"the second", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        choose(c.category);
        EXPECT_EQ(c.category, app::CurrentWaypointCategory());
        EXPECT_EQ(c.shown, rows());
    }
    // A choice drops the selected waypoints (also the same choice again), not the tracks.
    choose(0);
    app::Selection_t& selection = app::Selection_t::Instance();
    selection.Clear();
    selection.AddWaypoint(udb::WaypointId_t("BOAT"));
    selection.AddTrack(udb::TrackId_t("Walk"));
    choose(0);
    EXPECT_EQ(0u, selection.WaypointCount());
    EXPECT_EQ(1u, selection.TrackCount());
    // A new waypoint of the category shows; one of another does not.
    udb::Waypoint_t fuel = apptest::WaypointAtDegrees(47.4, 9.5);
    fuel.categories.set(0);
    db.InsertWaypoint(udb::WaypointId_t("FUEL"), fuel);
    db.InsertWaypoint(udb::WaypointId_t("PEAK"), apptest::WaypointAtDegrees(47.5, 9.5));
    db.EndTransaction();
    EXPECT_EQ((std::vector<std::string>{"BOAT", "DOCK", "FUEL"}), rows());
    Picture("waypoints_category");
    // Select All takes the waypoints shown, no others.
    selection.Clear();
    EXPECT_TRUE(page->OnCmdMsg(app::kSelectAllCommand, nullptr));
    EXPECT_EQ((std::vector<std::string>{"BOAT", "DOCK", "FUEL"}), Names(selection.GetWaypoints()));
    // A paste shows every category first.
    form.OnActivateView(true);
    form.OnCmdMsg(app::kPasteCommand, nullptr);
    EXPECT_EQ(app::kAllWaypointCategories, app::CurrentWaypointCategory());
    EXPECT_EQ(6, apptest::RowCount(list));
    EXPECT_EQ(0, box->currentIndex());
    selection.Clear();
}

TEST(AppFormSplitter, TheLowerRowIs165PixelsAt96DotsPerInchScaledWithTheScreen)
{
    const std::pair<int, int> cases[] = {{96, 165}, {120, 206}, {144, 248}, {72, 124}, {192, 330}};
    for (const auto& [dpi, height] : cases) EXPECT_EQ(height, app::FormSplitterWnd_t::LowerHeight(dpi)) << dpi;
}

struct SplitterRows_t {
    app::FormSplitterWnd_t splitter;
    QPlainTextEdit* map = new QPlainTextEdit(&splitter);
    QPlainTextEdit* form = new QPlainTextEdit(&splitter);
    explicit SplitterRows_t(bool shown, int height) : splitter(shown)
    {
        splitter.addWidget(map);
        splitter.addWidget(form);
        splitter.resize(400, height);
        splitter.show();
        pal::gui::Application_t::ProcessEvents(20);
    }
    int Lower() const { return app::FormSplitterWnd_t::LowerHeight(splitter.logicalDpiY()); }
};

TEST(AppFormSplitter, TheFittedHeightKeepsTheLeastAndLeavesTheMapAThird)
{
    struct Case_t {
        int wanted, total, dpi, expected;
    };
    const Case_t cases[] = {
        {0, 900, 96, 240},     // nothing dragged yet: the default
        {0, 900, 192, 480},    // scaled with the screen
        {420, 900, 96, 420},   // dragged
        {50, 900, 96, 165},    // never below the least
        {800, 900, 96, 600},   // the map keeps a third
        {0, 300, 96, 200},     // a small window: the map's third
        {0, 120, 96, 120},     // smaller than the least: all of it
        {0, 0, 96, 0},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(c.expected, app::FormSplitterWnd_t::FittedLowerHeight(c.wanted, c.total, c.dpi))
            << c.wanted << " " << c.total << " " << c.dpi;
}

TEST(AppFormSplitter, TheBarDragsAndTheFormRowKeepsTheDraggedHeightOrHasNone)
{
    {
        SplitterRows_t rows(true, 600);
        const int total = 600 - rows.splitter.handleWidth();
        const int first = app::FormSplitterWnd_t::FittedLowerHeight(0, total, rows.splitter.logicalDpiY());
        EXPECT_EQ((QList<int>{total - first, first}), rows.splitter.sizes());
        rows.splitter.resize(400, 800);
        pal::gui::Application_t::ProcessEvents(20);
        EXPECT_EQ(first, rows.splitter.sizes()[1]);  // the map row takes what is added
        // The bar dragged 80 pixels up with the mouse: the pages grow by that, and keep it.
        QSplitterHandle* bar = rows.splitter.handle(1);
        ASSERT_TRUE(bar->isEnabled());
        int told = 0;
        rows.splitter.lowerHeightChanged = [&told](int h) { told = h; };
        // The mouse's travel on the screen; the bar moves under it.
        const QPointF start = bar->mapToGlobal(QPointF(200, bar->height() / 2.0));
        const auto send = [bar, start](QEvent::Type type, double up, Qt::MouseButton b, Qt::MouseButtons bs) {
            const QPointF global = start - QPointF(0, up);
            QMouseEvent e(type, bar->mapFromGlobal(global), global, b, bs, Qt::NoModifier);
            QCoreApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, 40, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, 80, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, 80, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(first + 80, rows.splitter.sizes()[1]);
        EXPECT_EQ(first + 80, told);
        rows.splitter.resize(400, 700);
        pal::gui::Application_t::ProcessEvents(20);
        EXPECT_EQ(first + 80, rows.splitter.sizes()[1]);
    }
    {
        // Lower than the form row: the map row keeps the least it can show, the pages the rest.
        SplitterRows_t rows(true, 100);
        EXPECT_EQ(rows.map->minimumSizeHint().height(), rows.splitter.sizes()[0]);
        EXPECT_EQ(100 - rows.splitter.handleWidth() - rows.splitter.sizes()[0], rows.splitter.sizes()[1]);
    }
    {
        // Started hidden: no height, but enabled until the first hide; shown, the stored height.
        SplitterRows_t rows(false, 600);
        EXPECT_EQ(0, rows.splitter.sizes()[1]);
        EXPECT_TRUE(rows.form->isEnabled());
        rows.splitter.SetWantedLowerHeight(250);
        EXPECT_EQ(0, rows.splitter.sizes()[1]);
        rows.splitter.ShowInfoTabs();
        EXPECT_EQ(250, rows.splitter.sizes()[1]);
    }
}

TEST(AppFormSplitter, HidingTheFormRowWhileItHasTheFocusGivesTheFocusToTheMap)
{
    SplitterRows_t rows(true, 600);
    rows.splitter.activateWindow();
    rows.form->setFocus();
    pal::gui::Application_t::ProcessEvents(20);
    ASSERT_EQ(rows.form, QApplication::focusWidget());
    rows.splitter.HideInfoTabs();
    EXPECT_EQ(rows.map, QApplication::focusWidget());
    EXPECT_FALSE(rows.form->isEnabled());
    EXPECT_EQ(600 - rows.splitter.handleWidth(), rows.splitter.sizes()[0]);
    rows.splitter.ShowInfoTabs();
    EXPECT_TRUE(rows.form->isEnabled());
}

} // namespace

namespace {

// The sky plot grows into the room right of the satellite page's fields, square, its numbers
// apart; a page without that room keeps the template's places.
TEST(AppSatellitePage, TheSkyPlotTakesTheRoomRightOfTheFields)
{
    const pal::gui::Rect_t sky{10, 30, 130, 130}, bars{140, 30, 380, 130};
    const std::int32_t fieldsRight = 380;
    struct Case_t {
        const char* what;
        std::int32_t width, height;
        pal::gui::Rect_t sky, bars;
    };
    const Case_t cases[] = {
        {"the template's size", 390, 300, sky, bars},
        {"high, but no room beside", 500, 500, sky, bars},
        {"wide: the page's height decides", 1000, 340, {406, 26, 694, 314}, {10, 30, 380, 130}},
        {"wide and high: the width decides", 700, 900, {406, 26, 674, 294}, {10, 30, 380, 130}},
    };
    for (const Case_t& c : cases) {
        const auto at = app::SatStatusDialog_t::LayOutSky(sky, bars, fieldsRight, c.width, c.height);
        EXPECT_EQ(c.sky, at.sky) << c.what;
        EXPECT_EQ(c.bars, at.bars) << c.what;
        if (at.sky.right > fieldsRight) EXPECT_EQ(at.sky.Width(), at.sky.Height()) << c.what;
    }
}

} // namespace

namespace {

// The tracks page: a double click opens the track dialog of its track; the record box follows and
// sets the recording setting; the track log's buttons wait for a track log.
TEST_F(AppFormView, TheTracksPageOpensTheTrackDialogAndHoldsTheTrackLogButtons)
{
    app::Selection_t::Instance().Clear();
    app::FormView_t& form = Show(2);
    QTreeView* tracks = ListOf(2);
    ASSERT_TRUE(tracks);
    ASSERT_EQ(apptest::RowCount(tracks), 1);
    std::vector<std::string> opened;
    app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
    const auto saved = entry.trackDialog;
    entry.trackDialog = [&opened](const udb::TrackId_t& key, const glo::Optional_t<geo::Position_t>&) { opened.push_back(key.Text()); };
    apptest::SelectRow(tracks, 0, true);
    apptest::DoubleClickRow(tracks, 0, 0);
    entry.trackDialog = saved;
    EXPECT_EQ(opened, std::vector<std::string>{"Walk"});

    auto* page = dynamic_cast<app::TracksPage_t*>(form.GetSheet().GetAppPage(2));
    ASSERT_TRUE(page);
    auto* record = dynamic_cast<pal::gui::Button_t*>(page->Item(app::TracksPage_t::kRecord));
    ASSERT_TRUE(record);
    app::NavPreferences_t& nav = app::NavPreferences_t::Instance();
    const bool was = nav.GetRecordTrack();
    EXPECT_EQ(record->GetCheck() == pal::gui::kBstChecked, was);
    record->Click();
    pal::gui::Application_t::ProcessEvents(5);
    EXPECT_EQ(nav.GetRecordTrack(), !was);
    nav.SetRecordTrack(was);
    // No track log yet: its dialog and its save wait.
    EXPECT_FALSE(page->Item(app::TracksPage_t::kLogDialog)->IsEnabled());
    EXPECT_FALSE(page->Item(app::TracksPage_t::kSaveLog)->IsEnabled());
    EXPECT_TRUE(page->Item(app::TracksPage_t::kLogFilter)->IsEnabled());
    // The first recorded point makes a track log: both are offered at once (they stayed grey
    // while a receiver recorded for twenty minutes). Saving the log takes them away again.
    udb::Database_t& log = app::Document_t::GetActiveRouteDatabase();
    log.AppendActiveTrackPoint(udb::Trackpoint_t(apptest::WaypointAtDegrees(47.15, 9.51).position, glo::Time_t::FromSeconds(5)),
                               udb::NullFilter_t());
    log.EndTransaction();
    EXPECT_TRUE(page->Item(app::TracksPage_t::kLogDialog)->IsEnabled());
    EXPECT_TRUE(page->Item(app::TracksPage_t::kSaveLog)->IsEnabled());
    auto* save = dynamic_cast<pal::gui::Button_t*>(page->Item(app::TracksPage_t::kSaveLog));
    ASSERT_TRUE(save);
    save->Click();
    pal::gui::Application_t::ProcessEvents(5);
    EXPECT_TRUE(log.GetTracks().empty());
    EXPECT_EQ(apptest::RowCount(tracks), 2);
    EXPECT_FALSE(page->Item(app::TracksPage_t::kLogDialog)->IsEnabled());
    EXPECT_FALSE(page->Item(app::TracksPage_t::kSaveLog)->IsEnabled());
    app::Selection_t::Instance().Clear();
}

// A press in a user-data list keeps only the page's own kind in the program's selection, so that
// the page's menu and commands act on what it shows: with a route and a track selected elsewhere
// a click on a waypoint row left "Delete 3 Items" in the waypoints page's menu, the route and the
// track among them. The waypoints page also drops the waypoints that are not the user's.
TEST_F(AppFormView, APressInAUserDataListKeepsOnlyItsOwnKindSelected)
{
    udb::Database_t& db = document->GetDatabase();
    udb::Route_t route;
    route.AppendWaypoint(udb::WaypointId_t("HOME"), udb::Path_t());
    route.AppendWaypoint(udb::WaypointId_t("HUT"), udb::Path_t());
    udb::RouteId_t hike{udb::Name_t("Hike")};
    db.InsertRoute(hike, route);
    db.EndTransaction();
    const udb::WaypointId_t airport(udb::Name_t("LSZR"), udb::WaypointId_t::kAirport);
    struct Row_t {
        const char* label;
        std::int32_t page;
        std::size_t waypoints, routes, tracks;  // selected after the click on the first row
    };
    const Row_t rows[] = {{"waypoints", 0, 1, 0, 0}, {"routes", 1, 0, 1, 0}, {"tracks", 2, 0, 0, 1}};
    app::Selection_t& selection = app::Selection_t::Instance();
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        app::FormView_t& form = Show(static_cast<std::uint32_t>(row.page));
        int told = 0;
        form.selectionChanged = [&] { ++told; };
        QTreeView* list = ListOf(row.page);
        ASSERT_TRUE(list);
        ASSERT_GT(apptest::RowCount(list), 0);
        selection.Clear();
        selection.AddWaypoint(udb::WaypointId_t("HUT"));
        selection.AddWaypoint(airport);
        selection.AddRoute(hike);
        selection.AddTrack(udb::TrackId_t("Walk"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        EXPECT_EQ(row.waypoints, selection.WaypointCount());
        EXPECT_FALSE(selection.ContainsWaypoint(airport));
        EXPECT_EQ(row.routes, selection.GetRoutes().size());
        EXPECT_EQ(row.tracks, selection.GetTracks().size());
        EXPECT_EQ(row.waypoints + row.routes + row.tracks, selection.Total());
        EXPECT_GT(told, 0) << "the views are told";
        form.selectionChanged = nullptr;
    }
    selection.Clear();
}

TEST_F(AppFormView, AColumnClickSortsTheTracksByTheirTotalsAndAClickKeepsOnlyTracksSelected)
{
    udb::Database_t& db = document->GetDatabase();
    udb::Track_t untimed;
    for (int i = 0; i < 30; ++i) untimed.AppendPoint(udb::Trackpoint_t(geo::Position_t(500000000 + i * 1000, 60000000), {}));
    db.InsertTrack(udb::TrackId_t("Alpha"), untimed);
    db.InsertTrack(udb::TrackId_t("Zed"), apptest::TrackOf(10, 47.2, 9.6));
    db.EndTransaction();
    Show(2);
    QTreeView* tracks = ListOf(2);
    ASSERT_TRUE(tracks);
    const auto names = [tracks] {
        std::vector<std::string> shown;
        for (int i = 0; i < apptest::RowCount(tracks); ++i) shown.push_back(apptest::Cell(tracks, i, 0));
        return shown;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Walk", "Zed"}));
    // By points (equal counts by name), then the other way round.
    apptest::ClickHeader(tracks, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Zed", "Alpha", "Walk"}));
    apptest::ClickHeader(tracks, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Walk", "Alpha", "Zed"}));
    // By start time: the track without times first, equal times by name.
    apptest::ClickHeader(tracks, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Walk", "Zed"}));
    EXPECT_EQ(apptest::Cell(tracks, 0, 2), "");
    EXPECT_EQ(apptest::Cell(tracks, 0, 6), "");  // no speed without times
    // The distance in the display unit.
    const mat::UnitEntry_t& unit = mat::UnitConverterTable_t::Instance().GetDistanceConverter(app::MapSettings().distanceUnitsType.Get());
    EXPECT_EQ(apptest::Cell(tracks, 0, 4), unit.FormatWithUnit(untimed.GetSummary().distance, true));
    EXPECT_THROW(app::CompareTracksPageRows(7, udb::TrackId_t("A"), untimed, udb::TrackId_t("B"), untimed), glo::Exception_t);
    // A click in the list keeps only tracks selected.
    app::Selection_t& selection = app::Selection_t::Instance();
    selection.Clear();
    selection.AddWaypoint(udb::WaypointId_t("HOME"));
    selection.AddTrack(udb::TrackId_t("Zed"));
    QTest::mouseClick(tracks->viewport(), Qt::LeftButton, {}, tracks->visualRect(tracks->model()->index(0, 0)).center());
    EXPECT_TRUE(selection.GetWaypoints().empty());
    EXPECT_TRUE(selection.ContainsTrack(udb::TrackId_t("Alpha")));
    selection.Clear();
}

} // namespace
