// APP_FormViewTest.cpp - the information pages below the map: the page the sheet starts on and
// keeps, page commands, colour schemes reaching every page, the user-data lists with their
// stored columns, and the selection as text.

#include "APP_ShellTestSupport.h"

#include "APP_FormView.h"
#include "app/link/dlg/APP_CurrentStatusPage.h"
#include "app/link/dlg/APP_SatStatusDialog.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "udb/UDB_WaypointPreferences.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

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
    QTreeWidget* ListOf(std::int32_t page)
    {
        auto* list = dynamic_cast<app::ListPage_t*>(view->GetSheet().GetAppPage(page));
        return list != nullptr ? list->GetList().Tree() : nullptr;
    }

    support::TempDir_t dir;
    app::Scheme_t scheme = app::Scheme_t::Day;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::ColorSchemeMonitor_t> colours;
    std::unique_ptr<app::FormView_t> view;
};

TEST_F(AppFormView, TheSheetHoldsTheEightPagesAndStartsOnTheStoredOne)
{
    // A stored page beyond the sheet starts it on the first page.
    for (const auto& [stored, shown] : std::vector<std::pair<std::uint32_t, std::int32_t>>{{9, 0}, {7, 7}, {2, 2}}) {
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
        // The shown page fills the page area.
        EXPECT_EQ(sheet.GetPageArea(), sheet.GetActivePage()->GetRectInParent());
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
    QTreeWidget* waypoints = ListOf(0);
    ASSERT_TRUE(waypoints);
    ASSERT_EQ(10, waypoints->columnCount());
    // The name column shows first, the symbol column second.
    EXPECT_EQ(1, waypoints->header()->logicalIndex(0));
    EXPECT_EQ(0, waypoints->header()->logicalIndex(1));
    EXPECT_EQ(app::Text(9060), waypoints->headerItem()->text(1).toStdString());
    EXPECT_EQ(95, waypoints->header()->sectionSize(1));
    ASSERT_EQ(2, waypoints->topLevelItemCount());
    EXPECT_EQ("HOME", waypoints->topLevelItem(0)->text(1).toStdString());
    EXPECT_EQ("N47.14100\u00b0 E9.52100\u00b0", waypoints->topLevelItem(0)->text(3).toStdString());
    EXPECT_EQ("S12.50000\u00b0 W70.25000\u00b0", waypoints->topLevelItem(1)->text(3).toStdString());
    EXPECT_EQ("", waypoints->topLevelItem(0)->text(4).toStdString());  // no elevation: an empty cell
    // Display mode 1 by default: the language file's name of it.
    EXPECT_EQ(app::Text(udb::kFirstDisplayModeString + 1), waypoints->topLevelItem(0)->text(8).toStdString());

    // A change of the user data reaches the shown list with the document's view update.
    udb::Waypoint_t pass = apptest::WaypointAtDegrees(47.2, 9.6);
    pass.position.SetElevation(2105.4);
    pass.depth = 3.3;
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("PASS"), pass);
    document->GetDatabase().EndTransaction();
    form.OnUpdate();
    ASSERT_EQ(3, waypoints->topLevelItemCount());
    EXPECT_EQ("2105 m", waypoints->topLevelItem(2)->text(4).toStdString());
    EXPECT_EQ("3.3 m", waypoints->topLevelItem(2)->text(5).toStdString());

    // A change while another page is shown is there when the list is shown again.
    form.OnSelectPage(33878);
    document->GetDatabase().InsertWaypoint(udb::WaypointId_t("LAKE"), apptest::WaypointAtDegrees(47.3, 9.7));
    document->GetDatabase().EndTransaction();
    form.OnUpdate();
    form.OnSelectPage(33877);
    EXPECT_EQ(4, waypoints->topLevelItemCount());
    Picture("waypoints");

    form.OnSelectPage(33879);
    QTreeWidget* tracks = ListOf(2);
    ASSERT_TRUE(tracks);
    EXPECT_EQ(7, tracks->columnCount());
    ASSERT_EQ(1, tracks->topLevelItemCount());
    EXPECT_EQ("Walk", tracks->topLevelItem(0)->text(0).toStdString());
    EXPECT_EQ("30", tracks->topLevelItem(0)->text(1).toStdString());
    // The first point's time, 1700000000 s after 1970: 2023-11-14 22:13:20 UTC (minutes and
    // seconds in any whole-hour zone).
    EXPECT_NE(std::string::npos, tracks->topLevelItem(0)->text(2).toStdString().find(":13:20")) << tracks->topLevelItem(0)->text(2).toStdString();
    Picture("tracks");
    EXPECT_EQ(5, ListOf(1)->columnCount());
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
    ListOf(0)->topLevelItem(1)->setSelected(true);
    ListOf(0)->topLevelItem(0)->setSelected(true);
    form.OnSelectPage(33879);
    ListOf(2)->topLevelItem(0)->setSelected(true);
    text = "before";
    form.GetSheet().AppendSelectionText(text);
    const std::string mode = "\t" + app::Text(udb::kFirstDisplayModeString + 1);
    const std::string expected = "before\r\nHOME\tN47.14100\u00b0 E9.52100\u00b0" + mode + "\r\nHUT\tS12.50000\u00b0 W70.25000\u00b0" +
                                 mode + "\r\nWalk\t30\t";
    EXPECT_NE(std::string::npos, text.find("km/h"));
    EXPECT_EQ(0u, text.rfind(expected, 0)) << text;
}

TEST_F(AppFormView, TheActiveRoutePageListsTheViaPointsOfTheActiveRoute)
{
    app::FormView_t& form = Show(5);
    QTreeWidget* list = ListOf(5);
    ASSERT_TRUE(list);
    EXPECT_EQ(0, list->topLevelItemCount());
    EXPECT_EQ(app::Text(8992), form.GetPage(5).GetDlgItem(app::ActiveRouteDialog_t::kTitle)->GetText());

    udb::Database_t& active = document->GetActiveRouteDatabase();
    active.InsertWaypoint(udb::WaypointId_t("A"), apptest::WaypointAtDegrees(47.1, 9.5));
    active.InsertWaypoint(udb::WaypointId_t("B"), apptest::WaypointAtDegrees(47.2, 9.6));
    udb::ActiveRoute_t guided;
    guided.key = apptest::InsertStraightRoute(active, "To the lake", "A", "B");
    active.SetActiveRoute(guided);
    active.EndTransaction();
    form.RefreshActivePage();
    ASSERT_EQ(2, list->topLevelItemCount());
    EXPECT_EQ("A", list->topLevelItem(0)->text(0).toStdString());
    EXPECT_EQ("To the lake", form.GetPage(5).GetDlgItem(app::ActiveRouteDialog_t::kTitle)->GetText());
    Picture("active_route");
}

} // namespace

namespace {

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

TEST(AppFormSplitter, TheFormRowKeepsItsHeightOrHasNone)
{
    {
        SplitterRows_t rows(true, 600);
        const int total = 600 - rows.splitter.handleWidth();
        EXPECT_EQ((QList<int>{total - rows.Lower(), rows.Lower()}), rows.splitter.sizes());
        rows.splitter.resize(400, 800);
        pal::gui::Application_t::ProcessEvents(20);
        EXPECT_EQ(rows.Lower(), rows.splitter.sizes()[1]);  // the map row takes what is added
        EXPECT_FALSE(rows.splitter.handle(1)->isEnabled());  // the bar does not move
    }
    {
        // Lower than the form row: the map row has no height.
        SplitterRows_t rows(true, 100);
        EXPECT_EQ(0, rows.splitter.sizes()[0]);
    }
    {
        // Started hidden: no height, but enabled until the first hide.
        SplitterRows_t rows(false, 600);
        EXPECT_EQ(0, rows.splitter.sizes()[1]);
        EXPECT_TRUE(rows.form->isEnabled());
        rows.splitter.ShowInfoTabs();
        EXPECT_EQ(rows.Lower(), rows.splitter.sizes()[1]);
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
