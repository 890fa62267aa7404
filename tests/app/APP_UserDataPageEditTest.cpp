// APP_UserDataPageEditTest.cpp - cut, copy and paste of the user-data list pages: what the
// clipboard holds after a copy, a paste that asks about the waypoints both sides hold (one undo
// step, the routes through them calculated again), damaged clipboard data refused whole, and the
// favourites page, which has no user data to cut or paste.

#include "APP_ListRows.h"
#include "APP_ShellTestSupport.h"

#include "APP_FormView.h"
#include "afx/AFX_ClipFormat.h"
#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_ClipboardBridge.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_MapPrompts.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_Selection.h"
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "udb/UDB_Clipboard.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::string PageEditBytes(const udb::Database_t& db) { return udb::WriteDatabaseStream(db, udb::FileHeader()); }

std::string DatabaseMimeType(const doc::Info_t& header)
{
    return afx::ClipboardFormatMimeType(app::UserDataClipFormat(udb::ClipboardFormatName(header, udb::ClipboardKind_t::kDatabase)));
}

// The document holds HOME and HUT and the route TRIP from HOME to HUT, on the waypoints page of
// a form view that is the active view; the questions of a merge are answered from a list.
class AppUserDataPageEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::Selection_t::Instance().Clear();
        document = std::make_unique<app::Document_t>(dir.Path() + "/", "WPT", 10);
        udb::Database_t& db = document->GetDatabase();
        db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.141, 9.521));
        udb::Waypoint_t hut = apptest::WaypointAtDegrees(47.2, 9.6);
        hut.categories.set(0);
        db.InsertWaypoint(udb::WaypointId_t("HUT"), hut);
        apptest::InsertStraightRoute(db, "TRIP", "HOME", "HUT");
        db.EndTransaction();
        colours = std::make_unique<app::ColorSchemeMonitor_t>([] { return app::Scheme_t::Day; }, glo::Optional_t<geo::Position_t>());
        app::Registry_t::Instance().activePage.Set(0);
        view = std::make_unique<app::FormView_t>(app::Registry_t::Instance(), colours.get());
        view->resize(700, 200);
        view->show();
        pal::gui::Application_t::ProcessEvents(20);
        view->OnActivateView(true);
        savedPrompts = app::MapPrompts_t::Instance();
        app::MapPrompts_t::Instance().query = [this](const std::string& text, const std::string&) {
            questions.push_back(text);
            return answers.empty() ? 7 : answers[(questions.size() - 1) % answers.size()];
        };
        app::MapPrompts_t::Instance().message = [this](const std::string& text, std::uint32_t) {
            messages.push_back(text);
            return messageAnswer;
        };
        app::NavigationEntry_t::Instance().sendToMainWindow = [this](std::uint32_t command) { sent.push_back(command); };
    }
    void TearDown() override
    {
        app::MapPrompts_t::Instance() = savedPrompts;
        app::NavigationEntry_t::Instance() = app::NavigationEntry_t();
        app::Selection_t::Instance().Clear();
        view.reset();
        colours.reset();
        document.reset();
        app::CurrentWaypointCategory() = app::kAllWaypointCategories;
    }
    QTreeView* List() { return dynamic_cast<app::ListPage_t*>(view->GetSheet().GetAppPage(0))->GetList().View(); }
    void SelectRow(const char* name)
    {
        for (int i = 0; i < apptest::RowCount(List()); ++i)
            apptest::SelectRow(List(), i, apptest::Cell(List(), i, 1) == name);
    }
    bool Enabled(std::uint32_t command)
    {
        app::CmdUi_t ui;
        ui.id = command;
        EXPECT_TRUE(view->OnCmdMsg(command, &ui)) << command;
        return ui.enabled;
    }
    udb::Database_t& Db() { return document->GetDatabase(); }
    double Latitude(const char* name) { return Db().GetWaypoints().at(udb::WaypointId_t(name)).position.GetLatitudeDegrees(); }

    support::TempDir_t dir;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::ColorSchemeMonitor_t> colours;
    std::unique_ptr<app::FormView_t> view;
    app::MapPrompts_t savedPrompts;
    std::vector<int> answers;
    std::vector<std::string> questions, messages;
    std::vector<std::uint32_t> sent;
    std::int32_t messageAnswer = pal::gui::kIdOk;
};

TEST_F(AppUserDataPageEdit, ACopyHoldsTheUserDataInBothVersionsAndTheRowsAsText)
{
    EXPECT_FALSE(Enabled(app::kCmdEditCopy));
    EXPECT_FALSE(Enabled(app::kCmdEditCut));
    QGuiApplication::clipboard()->setText("not user data");
    EXPECT_FALSE(Enabled(app::kCmdEditPaste));
    SelectRow("HUT");
    ASSERT_TRUE(Enabled(app::kCmdEditCopy));
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCopy, nullptr));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QStringList formats = data->formats();
    for (const doc::Info_t* header : {&udb::FileHeader(), &udb::FileHeaderPrevious()})
        EXPECT_TRUE(formats.contains(QString::fromStdString(DatabaseMimeType(*header)))) << formats.join(' ').toStdString();
    EXPECT_TRUE(data->hasText());
    EXPECT_TRUE(data->text().startsWith("HUT\t")) << data->text().toStdString();
    EXPECT_TRUE(Enabled(app::kCmdEditPaste));
    EXPECT_TRUE(sent.empty());
    // The copy read back is the waypoint alone (a database of its own, as another program's paste
    // would read it).
    const afx::IClipboard_t in;
    udb::Database_t pasted{udb::Name_t("WPT"), 10};
    ASSERT_TRUE(udb::PasteDatabase(app::UserDataClipSource_t(in), pasted));
    ASSERT_EQ(1u, pasted.GetWaypoints().size());
    EXPECT_EQ("HUT", pasted.GetWaypoints().begin()->first.name.GetText());
}

TEST_F(AppUserDataPageEdit, CutCopiesFirstAndOnlyThenHasTheSelectionDeleted)
{
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCut, nullptr));
    EXPECT_TRUE(sent.empty());  // nothing selected: nothing copied, nothing deleted
    SelectRow("HOME");
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCut, nullptr));
    EXPECT_EQ((std::vector<std::uint32_t>{app::kCmdDeleteSelection}), sent);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromStdString(DatabaseMimeType(udb::FileHeader()))));
}

TEST_F(AppUserDataPageEdit, APasteAsksAboutTheWaypointsBothHoldAndIsOneUndoStep)
{
    struct Case_t {
        const char* what;
        int answer;
        double hutLatitude;  // after the paste
    };
    const Case_t cases[] = {
        {"yes: the copied waypoint replaces the moved one", 6, 47.2},
        {"no: the document keeps its own", 7, 46.5},
        {"no to all", 4116, 46.5},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        SelectRow("HUT");
        ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCopy, nullptr));
        // HUT moves after the copy; a new waypoint comes along with the copy's second row.
        udb::Waypoint_t moved = Db().GetWaypoints().at(udb::WaypointId_t("HUT"));
        moved.position = apptest::WaypointAtDegrees(46.5, 9.6).position;
        Db().UpdateWaypoint(udb::WaypointId_t("HUT"), moved);
        Db().EndTransaction();
        const std::string before = PageEditBytes(Db());
        questions.clear();
        answers = {c.answer};
        ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditPaste, nullptr));
        ASSERT_EQ(1u, questions.size());
        EXPECT_NE(std::string::npos, questions[0].find("HUT"));
        EXPECT_NEAR(c.hutLatitude, Latitude("HUT"), 1e-6);
        // The route through HUT is calculated again either way: its leg ends where HUT now is.
        const geo::Box_t& box = Db().GetRoutes().at(udb::RouteId_t(udb::Name_t("TRIP"))).GetBox();
        EXPECT_NEAR(std::min(c.hutLatitude, 47.141), box.GetSouthWest().GetLatitudeDegrees(), 1e-6);
        EXPECT_NEAR(std::max(c.hutLatitude, 47.141), box.GetNorthEast().GetLatitudeDegrees(), 1e-6);
        EXPECT_TRUE(messages.empty());
        // One undo step takes the whole paste back.
        document->OnEditUndo();
        EXPECT_EQ(before, PageEditBytes(Db()));
        // HUT goes back where it was for the next case.
        udb::Waypoint_t back = Db().GetWaypoints().at(udb::WaypointId_t("HUT"));
        back.position = apptest::WaypointAtDegrees(47.2, 9.6).position;
        Db().UpdateWaypoint(udb::WaypointId_t("HUT"), back);
        Db().EndTransaction();
    }
}

TEST_F(AppUserDataPageEdit, DamagedUserDataOnTheClipboardIsRefusedWholeAndTold)
{
    SelectRow("HOME");
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCopy, nullptr));
    const QString type = QString::fromStdString(DatabaseMimeType(udb::FileHeader()));
    const QByteArray whole = QGuiApplication::clipboard()->mimeData()->data(type);
    Db().EraseWaypoint(udb::WaypointId_t("HOME"));  // its route goes with it
    Db().EndTransaction();
    const std::string before = PageEditBytes(Db());
    struct Case_t {
        const char* what;
        QByteArray block;
    };
    QByteArray longer = whole;
    longer[0] = static_cast<char>(0xff);  // a byte count beyond the block
    const Case_t cases[] = {{"cut in the middle", whole.left(whole.size() / 2)}, {"a count beyond the block", longer}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        auto* damaged = new QMimeData;
        damaged->setData(type, c.block);
        QGuiApplication::clipboard()->setMimeData(damaged);
        messages.clear();
        ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditPaste, nullptr));
        EXPECT_EQ(1u, messages.size());
        EXPECT_EQ(before, PageEditBytes(Db()));
    }
}

TEST_F(AppUserDataPageEdit, APasteFirstShowsEveryCategorySoThatThePastedWaypointsAreSeen)
{
    SelectRow("HUT");
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCopy, nullptr));
    Db().EraseWaypoint(udb::WaypointId_t("HUT"));
    Db().EndTransaction();
    app::Selection_t::Instance().Clear();
    // Only the waypoints in no category are shown: HUT has one (the first).
    app::CurrentWaypointCategory() = app::kNoWaypointCategory;
    view->OnUpdate();
    ASSERT_EQ(1, apptest::RowCount(List()));
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditPaste, nullptr));
    EXPECT_EQ(app::kAllWaypointCategories, app::CurrentWaypointCategory());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(1u, Db().GetWaypoints().count(udb::WaypointId_t("HUT")));
    std::vector<std::string> rows;
    for (int i = 0; i < apptest::RowCount(List()); ++i) rows.push_back(apptest::Cell(List(), i, 1));
    EXPECT_EQ((std::vector<std::string>{"HOME", "HUT"}), rows);
}

TEST_F(AppUserDataPageEdit, TheFavouritesPageOffersNoCutCopyOrPaste)
{
    SelectRow("HOME");
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdEditCopy, nullptr));
    view->OnSelectPage(33880);
    for (const std::uint32_t command : {app::kCmdEditCut, app::kCmdEditCopy, app::kCmdEditPaste}) {
        EXPECT_FALSE(Enabled(command)) << command;
        EXPECT_TRUE(view->OnCmdMsg(command, nullptr));
    }
    EXPECT_TRUE(sent.empty());
    // The page clears the program's selection: the map shows nothing highlighted meanwhile.
    EXPECT_EQ(0u, app::Selection_t::Instance().Total());
}

// The rows of the favourites page by name.
std::vector<std::string> FavouriteRows(QTreeView* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < apptest::RowCount(list); ++i) rows.push_back(apptest::Cell(list, i, 0));
    return rows;
}

TEST_F(AppUserDataPageEdit, TheFavouritesSortByTheirNumbersAndADeleteIsAskedFirst)
{
    const fnd::FavoritesKey_t& store = app::Favorites();
    for (const app::Favorite_t& f : store.LoadFavorites()) store.DeleteFavorite(f.name);
    // Types 230 and 206 and 223: the numbers order otherwise than the names.
    store.SaveFavorite(app::Favorite_t("b fuel", 230, 250, 900.0, ""));
    store.SaveFavorite(app::Favorite_t("c all", 206, 250, 100.0, "x"));
    store.SaveFavorite(app::Favorite_t("a food", 223, 250, 5000.0, ""));
    view->OnSelectPage(33880);
    auto* page = dynamic_cast<app::ListPage_t*>(view->GetSheet().GetAppPage(3));
    ASSERT_TRUE(page);
    QTreeView* list = page->GetList().View();
    ASSERT_EQ(3, apptest::RowCount(list));
    struct Case_t {
        int column;
        std::vector<std::string> rows;
    };
    const Case_t clicks[] = {
        {0, {"c all", "b fuel", "a food"}},  // the first click on the sorted column turns it round
        {1, {"c all", "a food", "b fuel"}},  // 206, 223, 230
        {1, {"b fuel", "a food", "c all"}},
        {3, {"c all", "b fuel", "a food"}},  // 100 m, 900 m, 5 km
        {4, {"b fuel", "a food", "c all"}},  // empty texts first; equal ones keep their order
    };
    for (const Case_t& c : clicks) {
        apptest::ClickHeader(list, c.column);
        EXPECT_EQ(c.rows, FavouriteRows(list)) << "column " << c.column;
    }
    EXPECT_THROW(app::FavoritesPage_t::Compare(app::Favorite_t(), app::Favorite_t(), 5), glo::Exception_t);

    // Choosing a row clears the program's selection.
    app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t("HOME"));
    apptest::SelectRow(list, 0, true);
    EXPECT_EQ(0u, app::Selection_t::Instance().Total());
    ASSERT_TRUE(Enabled(app::kCmdDeleteSelection));
    messageAnswer = pal::gui::kIdNo;
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdDeleteSelection, nullptr));
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(3u, store.LoadFavorites().size());
    messageAnswer = pal::gui::kIdYes;
    ASSERT_TRUE(view->OnCmdMsg(app::kCmdDeleteSelection, nullptr));
    EXPECT_TRUE(store.IsMissing("b fuel"));
    EXPECT_EQ((std::vector<std::string>{"a food", "c all"}), FavouriteRows(list));
    EXPECT_FALSE(Enabled(app::kCmdDeleteSelection));
    EXPECT_FALSE(Enabled(app::FavoritesPage_t::kCmdRun));
    for (const app::Favorite_t& f : store.LoadFavorites()) store.DeleteFavorite(f.name);
}

} // namespace
