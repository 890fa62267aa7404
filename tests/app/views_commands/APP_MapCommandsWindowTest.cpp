// The main map window's commands on the user's data, offscreen over the demo town: a waypoint
// made by a click of the waypoint tool, copy and paste through the clipboard (and a damaged
// clipboard payload), the objects a right click finds and picks, and the context menu's items.

#include "DemoTown.h"
#include "DemoView.h"

#include "afx/AFX_Clipboard.h"
#include "app/link/APP_FrameServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "cel/gui/CEL_CelestialInfoDialog.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_MapObjects.h"
#include "app/shell/APP_MergeDatabase.h"
#include "app/views/APP_MapPrompts.h"
#include "app/views/APP_MapWindow.h"
#include "app/views/APP_NavigationEntry.h"
#include "app/views/APP_NavigationLinks.h"
#include "app/views/APP_NewWaypointDialog.h"
#include "app/views/APP_Ruler.h"
#include "app/views/APP_Selection.h"
#include "app/views/APP_Vessel.h"
#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_NrstFeature.h"
#include "pal/gui/PAL_Menu.h"
#include "support/TestSupport.h"
#include "udb/UDB_Clipboard.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "iol/IOL_Frame.h"
#include "iol/IOL_Packet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string& MwcDemoFolder()
{
    static support::TempDir_t folder;
    static const std::string path = [] {
        demo::MakeDemoProduct(folder.Path() + "/demo");
        // The demo's catalogue is the process's, as the installed one is Tarvik's (the main map
        // window asks the process's catalogue for the product's maps).
        ::setenv("VELMOR_REGISTRY_DIR", demo::DemoLayout_t(folder.Path() + "/demo").registry.c_str(), 1);
        return folder.Path() + "/demo";
    }();
    return path;
}

// The demo is made before the first test, whichever runs first: the process's hives are those of
// the first read of the registry, and a test that reads it before the demo would leave the
// demo's catalogue out of every later test.
class MwcDemoEnvironment_t : public testing::Environment {
public:
    void SetUp() override { MwcDemoFolder(); }
};
[[maybe_unused]] testing::Environment* const g_mwcDemo = testing::AddGlobalTestEnvironment(new MwcDemoEnvironment_t);

void MwcMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The document, the map window over the demo town at a scale, and the answers to its menus,
// dialogs and questions.
struct MwcScene_t {
    explicit MwcScene_t(double metresPerPixel = 2)
    {
        app::Selection_t::Instance().Clear();
        MwcDemoFolder();
        document = std::make_unique<app::Document_t>(data.Path(), "WPT", 10);
        window = std::make_unique<app::MapWindow_t>();
        window->Create(nullptr, 1);
        window->showProductNotice = [](const tdb::Product_t&) {};
        window->PreSubclassWindow();
        demo::OpenFolderProduct(*window, MwcDemoFolder());
        window->SetCenter(geo::Position_t(2449008 * 256, 435742 * 256));
        window->GetScale().SetScale(demo::ScaleOfMetresPerPixel(metresPerPixel));
        window->RenderImage();
        previousMenus = pal::gui::SetPopupMenuHandler([this](pal::gui::Point_t, const std::vector<pal::MenuItem_t>& items) {
            menus.push_back(items);
            return menus.size() <= menuAnswers.size() ? menuAnswers[menus.size() - 1] : 0u;
        });
        previousRunner = app::NewWaypointDialog_t::Runner();
        app::NewWaypointDialog_t::Runner() = [this](app::NewWaypointDialog_t& dialog) {
            ++dialogs;
            titles.push_back(dialog.windowTitle().toStdString());
            if (!newName.empty()) dialog.NameField()->setText(QString::fromStdString(newName));
            return acceptDialog && dialog.Store();
        };
        previousPrompts = app::MapPrompts_t::Instance();
        app::MapPrompts_t::Instance().message = [this](const std::string& text, std::uint32_t) {
            messages.push_back(text);
            return 1;
        };
    }
    ~MwcScene_t()
    {
        pal::gui::SetPopupMenuHandler(std::move(previousMenus));
        app::NewWaypointDialog_t::Runner() = previousRunner;
        app::MapPrompts_t::Instance() = previousPrompts;
        app::navigatorStateForTests = nullptr;
        app::NavigationEntry_t::Instance() = app::NavigationEntry_t();
        app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::Active);
        app::MapSettings().displayTracks.Set(map::Registry_t::DisplayUserData_t::None);
        app::Selection_t::Instance().Clear();
        window.reset();
        document.reset();
    }
    udb::Database_t& User() { return app::Document_t::GetDatabase(); }
    udb::Database_t& Active() { return app::Document_t::GetActiveRouteDatabase(); }
    pal::gui::Point_t Centre() const
    {
        const map::IntPoint_t c = window->GetProjector().GetCenterPoint();
        return {c.x, c.y};
    }
    geo::Position_t At(pal::gui::Point_t p) const { return window->GetProjector().ScreenToPosition({p.x, p.y}); }
    map::IntPoint_t ScreenOf(const geo::Position_t& p) const { return window->GetProjector().PositionToScreen(p); }
    void Waypoint(udb::Database_t& db, const std::string& name, pal::gui::Point_t at)
    {
        udb::Waypoint_t w;
        w.position = At(at);
        db.InsertWaypoint(udb::WaypointId_t(udb::Name_t(name)), w);
        db.EndTransaction();
    }
    void Route(udb::Database_t& db, const std::string& name, const std::vector<std::string>& points)
    {
        udb::Route_t route;
        for (std::size_t i = 0; i < points.size(); ++i) {
            udb::Path_t leg;
            if (i + 1 < points.size()) leg = udb::Path_t(udb::WaypointId_t(points[i]), udb::WaypointId_t(points[i + 1]), db);
            route.points.emplace_back(udb::WaypointId_t(udb::Name_t(points[i])), leg);
        }
        route.UpdateBox();
        udb::RouteId_t key{udb::Name_t(name)};
        db.InsertRoute(key, route);
        db.EndTransaction();
    }
    // A point of the window with no map feature within the search's reach.
    pal::gui::Point_t EmptyPoint()
    {
        for (int y = 20; y < 280; y += 10)
            for (int x = 20; x < 380; x += 10)
                if (window->map::Window_t::FindFeaturesAt({x, y}, false).empty()) return {x, y};
        ADD_FAILURE() << "no empty place in the view";
        return {0, 0};
    }
    // A click as the user makes it: on the picture the window shows (no redraw pending).
    void RightClick(pal::gui::Point_t at)
    {
        window->RenderImage();
        QWidget* w = window->GetWidget();
        MwcMouse(w, QEvent::MouseButtonPress, {at.x, at.y}, Qt::RightButton, Qt::RightButton);
        MwcMouse(w, QEvent::MouseButtonRelease, {at.x, at.y}, Qt::RightButton, Qt::NoButton);
    }
    void LeftClick(pal::gui::Point_t at)
    {
        window->RenderImage();
        QWidget* w = window->GetWidget();
        MwcMouse(w, QEvent::MouseButtonPress, {at.x, at.y}, Qt::LeftButton, Qt::LeftButton);
        MwcMouse(w, QEvent::MouseButtonRelease, {at.x, at.y}, Qt::LeftButton, Qt::NoButton);
    }
    std::string Snapshot() { return udb::WriteDatabaseStream(User(), udb::FileHeader()).substr(64); }

    support::TempDir_t data;
    std::unique_ptr<app::Document_t> document;
    std::unique_ptr<app::MapWindow_t> window;
    std::vector<std::vector<pal::MenuItem_t>> menus;
    std::vector<std::uint32_t> menuAnswers;
    pal::gui::PopupMenuHandler_t previousMenus;
    std::function<bool(app::NewWaypointDialog_t&)> previousRunner;
    app::MapPrompts_t previousPrompts;
    std::vector<std::string> messages;
    int dialogs = 0;
    std::vector<std::string> titles;  // of the waypoint dialogs, in their order
    bool acceptDialog = true;
    std::string newName;
};

std::vector<std::uint32_t> MwcIds(const std::vector<pal::MenuItem_t>& menu)
{
    std::vector<std::uint32_t> ids;
    for (const pal::MenuItem_t& item : menu)
        if (item.kind != pal::MenuItemKind_t::kSeparator) ids.push_back(item.id);
    return ids;
}

bool MwcHas(const std::vector<pal::MenuItem_t>& menu, std::uint32_t id)
{
    const std::vector<std::uint32_t> ids = MwcIds(menu);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// --- waypoints made by a click

TEST(MapWindowCommands, AWaypointToolClickLandsAtTheClickedPoint)
{
    for (const double metresPerPixel : {0.5, 2.0, 25.0}) {
        SCOPED_TRACE(metresPerPixel);
        MwcScene_t s(metresPerPixel);
        s.window->SetTool(s.window->GetWaypointTool());
        const pal::gui::Point_t at = s.EmptyPoint();
        s.newName = "Picnic";
        s.LeftClick(at);
        ASSERT_EQ(s.dialogs, 1);
        ASSERT_EQ(s.User().GetWaypoints().size(), 1u);
        const auto& [key, w] = *s.User().GetWaypoints().begin();
        EXPECT_EQ(key.name.GetText(), "Picnic");
        EXPECT_EQ(key.type, udb::WaypointId_t::kUser);
        const map::IntPoint_t back = s.ScreenOf(w.position);
        EXPECT_LE(std::abs(back.x - at.x), 1);
        EXPECT_LE(std::abs(back.y - at.y), 1);
        // One undo step takes it away.
        ASSERT_TRUE(s.document->CanUndo());
        s.document->OnEditUndo();
        EXPECT_TRUE(s.User().GetWaypoints().empty());
    }
}

TEST(MapWindowCommands, ACancelledNewWaypointLeavesNothing)
{
    MwcScene_t s;
    s.window->SetTool(s.window->GetWaypointTool());
    s.acceptDialog = false;
    const bool couldUndo = s.document->CanUndo();
    s.LeftClick(s.EmptyPoint());
    EXPECT_EQ(s.dialogs, 1);
    EXPECT_TRUE(s.User().GetWaypoints().empty());
    EXPECT_EQ(s.document->CanUndo(), couldUndo);
}

TEST(MapWindowCommands, AClickOnAMapPointTakesItsNameAndPlace)
{
    MwcScene_t s;
    // Town Hall of the demo town, found by the map's own search.
    s.window->SetCenter(geo::Position_t((2449008 + 40) * 256, (435742 + 150) * 256));
    s.window->RenderImage();
    const std::vector<map::NrstFeature_t> here = s.window->map::Window_t::FindFeaturesAt(s.Centre(), false);
    ASSERT_FALSE(here.empty());
    ASSERT_EQ(here.front().names.front(), "Town Hall");
    s.window->SetTool(s.window->GetWaypointTool());
    const pal::gui::Point_t click{s.Centre().x + 3, s.Centre().y - 2};
    s.LeftClick(click);
    ASSERT_EQ(s.User().GetWaypoints().size(), 1u);
    const auto& [key, w] = *s.User().GetWaypoints().begin();
    // The label, made a waypoint name by the user data's rule.
    udb::Database_t empty("WPT", 10);
    udb::WaypointId_t expected(udb::Name_t("Town Hall"));
    udb::MakeWaypointNameUnique(empty, expected);
    EXPECT_EQ(key.name.GetText(), expected.name.GetText());
    EXPECT_EQ(w.comment.rfind("Town Hall", 0), 0u);
    ASSERT_TRUE(here.front().position.has_value());
    EXPECT_EQ(w.position.GetLatitude(), here.front().position->GetLatitude());
    EXPECT_EQ(w.position.GetLongitude(), here.front().position->GetLongitude());
}

// --- clipboard

TEST(MapWindowCommands, CopyAndPasteOfASelectionThroughTheClipboard)
{
    MwcScene_t s;
    const pal::gui::Point_t c = s.Centre();
    s.Waypoint(s.User(), "Start", {c.x - 50, c.y});
    s.Waypoint(s.User(), "Middle", {c.x, c.y + 20});
    s.Waypoint(s.User(), "End", {c.x + 50, c.y});
    s.Waypoint(s.User(), "Other", {c.x, c.y - 60});
    s.Route(s.User(), "Walk", {"Start", "Middle", "End"});
    const std::string before = s.Snapshot();
    app::Selection_t& sel = app::Selection_t::Instance();
    sel.AddRoute(udb::RouteId_t(udb::Name_t("Walk")));
    sel.AddWaypoint(udb::WaypointId_t("Other"));

    {
        app::CmdUi_t ui;
        ui.id = app::kCmdEditCopy;
        s.window->OnUpdateEditCutCopy(ui);
        EXPECT_TRUE(ui.enabled);
    }
    s.window->OnEditCut();
    // Cut copied, then deleted what was selected (the route's waypoints stay: only the route
    // and "Other" were selected).
    EXPECT_EQ(s.User().GetRoutes().size(), 0u);
    EXPECT_EQ(s.User().GetWaypoints().count(udb::WaypointId_t("Other")), 0u);
    {
        afx::IClipboard_t clipboard;
        const std::string text = clipboard.GetText();
        EXPECT_NE(text.find("Walk"), std::string::npos);
        EXPECT_NE(text.find("Other"), std::string::npos);
    }
    app::CmdUi_t paste;
    paste.id = app::kCmdEditPaste;
    s.window->OnUpdateEditPaste(paste);
    EXPECT_TRUE(paste.enabled);
    s.window->OnEditPaste();
    EXPECT_TRUE(s.messages.empty());
    // Everything is back as it was: the same waypoints (the route's own were not doubled), the
    // route through them.
    EXPECT_EQ(s.Snapshot(), before);
}

// A paste onto the main map merges as the pages' paste does: a waypoint the document holds with
// other contents is offered to the user, kept on No and replaced on Yes; nothing is renamed.
TEST(MapWindowCommands, PasteAsksAboutAWaypointHeldWithOtherContents)
{
    struct Row_t {
        const char* label;
        int answer;
        bool replaced;
    } rows[] = {{"no", 7, false}, {"yes", app::MergeQuestions_t::kYes, true}, {"no to all", app::MergeQuestions_t::kNoToAll, false}};
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        MwcScene_t s;
        const pal::gui::Point_t c = s.Centre();
        s.Waypoint(s.User(), "Tower", c);
        app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t("Tower"));
        s.window->OnEditCopy();
        const geo::Position_t copied = s.User().GetWaypoints().begin()->second.position;
        // The stored waypoint moves away after the copy.
        udb::Waypoint_t moved = s.User().GetWaypoints().begin()->second;
        moved.position = s.At({c.x + 40, c.y + 40});
        s.User().UpdateWaypoint(udb::WaypointId_t("Tower"), moved);
        s.User().EndTransaction();
        std::vector<std::string> asked;
        app::MapPrompts_t::Instance().query = [&asked, &row](const std::string& text, const std::string&) {
            asked.push_back(text);
            return row.answer;
        };
        s.window->OnEditPaste();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked.front().find("Tower"), std::string::npos);
        ASSERT_EQ(s.User().GetWaypoints().size(), 1u);
        const geo::Position_t now = s.User().GetWaypoints().begin()->second.position;
        EXPECT_EQ(now.GetLatitude() == copied.GetLatitude() && now.GetLongitude() == copied.GetLongitude(), row.replaced);
        EXPECT_TRUE(s.messages.empty());
    }
}

TEST(MapWindowCommands, ADamagedClipboardPayloadIsRefusedAndNothingChanges)
{
    MwcScene_t s;
    const pal::gui::Point_t c = s.Centre();
    s.Waypoint(s.User(), "Keep", c);
    // A real copy gives the format and a payload to damage.
    app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t("Keep"));
    s.window->OnEditCopy();
    udb::Database_t one("WPT", 10);
    one.InsertWaypoint(udb::WaypointId_t("New"), udb::Waypoint_t());
    const std::vector<udb::ClipboardItem_t> items = udb::CopyDatabaseToClipboard(one);
    std::string format = items.front().format;
    std::replace(format.begin(), format.end(), ' ', '_');
    const std::string good = items.front().bytes;
    const std::string before = s.Snapshot();
    for (const std::string& bad : {good.substr(0, good.size() - 5), std::string(good.size(), '\xFF'), std::string("x")}) {
        {
            afx::OClipboard_t out;
            out.AddBinary(afx::RegisterClipboardFormat(format), bad);
        }
        s.messages.clear();
        s.window->OnEditPaste();
        EXPECT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.Snapshot(), before);
    }
}

// --- objects at a point and the pick

TEST(MapWindowCommands, ObjectsAtAPointComeActiveRouteFirstThenUserDataThenTheMap)
{
    MwcScene_t s;
    const pal::gui::Point_t at = s.EmptyPoint();
    s.Waypoint(s.User(), "Mine", {at.x + 2, at.y});
    s.Waypoint(s.Active(), "Guided", {at.x - 2, at.y});
    s.Waypoint(s.User(), "West", {at.x - 100, at.y + 1});
    s.Waypoint(s.User(), "East", {at.x + 100, at.y + 1});
    s.Route(s.User(), "Across", {"West", "East"});
    app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
    const auto names = [&s, &at] {
        std::vector<std::string> out;
        for (const map::NrstFeature_t& f : s.window->FindFeaturesAt(at, false))
            out.push_back(std::to_string(f.kind) + " " + (f.names.empty() ? std::string() : f.names.front()));
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"0 Mine", "1 Across"}));
    app::navigatorStateForTests = [] { return 6; };
    EXPECT_EQ(names(), (std::vector<std::string>{"0 Guided", "0 Mine", "1 Across"}));
    // Only the active route shown: the user's route is not found any more.
    app::MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::Active);
    EXPECT_EQ(names(), (std::vector<std::string>{"0 Guided", "0 Mine"}));
}

// The pick menu names each object with its kind before the name, but a name that already begins
// with the kind's word (the generated "Track 001", "Route 2") is not given it a second time; the
// menu's "&" is doubled either way.
TEST(MapWindowCommands, PickMenuTextsNameTheKindOnce)
{
    // The English texts put the kind's word first.
    ASSERT_EQ(app::Text(9082, {"x"}), "Track x");
    ASSERT_EQ(app::Text(9081, {"x"}), "Route x");
    ASSERT_EQ(app::Text(9080, {"x"}), "Waypoint x");
    using K = app::PickObject_t;
    const struct {
        K::Kind_t kind;
        const char* name;
        const char* text;
    } cases[] = {
        {K::kTrack, "Track 001", "Track 001"},
        {K::kTrack, "Track", "Track"},
        {K::kTrack, "Morning run", "Track Morning run"},
        {K::kTrack, "Tracking & mapping", "Track Tracking && mapping"},
        {K::kRoute, "Route 2", "Route 2"},
        {K::kRoute, "Track 001", "Route Track 001"},
        {K::kWaypoint, "001", "Waypoint 001"},
        {K::kWaypoint, "Waypoint 7", "Waypoint 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        K object;
        object.kind = c.kind;
        object.name = c.name;
        EXPECT_EQ(app::PickMenuText(object), c.text);
    }
}

TEST(MapWindowCommands, ARightClickPicksWhatLiesUnderIt)
{
    MwcScene_t s;
    const pal::gui::Point_t at = s.EmptyPoint();
    s.Waypoint(s.User(), "A", {at.x + 1, at.y});
    s.Waypoint(s.User(), "B", {at.x - 1, at.y});
    s.Waypoint(s.User(), "C", {at.x + 200, at.y});
    app::Selection_t& sel = app::Selection_t::Instance();

    // Two unselected waypoints: the pick menu lists both; cancelling it leaves the selection
    // empty and shows no context menu.
    sel.AddWaypoint(udb::WaypointId_t("C"));
    s.RightClick(at);
    ASSERT_EQ(s.menus.size(), 1u);
    EXPECT_EQ(MwcIds(s.menus[0]), (std::vector<std::uint32_t>{6800, 6801}));
    EXPECT_EQ(s.menus[0][0].text, app::Text(9080, {"A"}));
    EXPECT_EQ(sel.Total(), 0u);

    // Choosing the second: B is selected and the context menu follows for it.
    s.menus.clear();
    s.menuAnswers = {6801, 0};
    s.RightClick(at);
    ASSERT_EQ(s.menus.size(), 2u);
    EXPECT_TRUE(sel.ContainsWaypoint(udb::WaypointId_t("B")));
    EXPECT_EQ(sel.Total(), 1u);
    // On a selected user waypoint with the pointer idle the menu starts with "move waypoint" and
    // offers a route from the selection.
    EXPECT_EQ(MwcIds(s.menus[1]).front(), app::kCmdMoveWaypoint);
    EXPECT_TRUE(MwcHas(s.menus[1], app::kCmdNewRouteFromSelection));

    // One selected waypoint among three selected: no pick menu, it alone stays selected.
    sel.AddWaypoint(udb::WaypointId_t("A"));
    sel.AddWaypoint(udb::WaypointId_t("C"));
    sel.EraseWaypoint(udb::WaypointId_t("A"));
    s.menus.clear();
    s.menuAnswers.clear();
    s.RightClick(at);
    ASSERT_EQ(s.menus.size(), 1u);  // the context menu only
    EXPECT_EQ(sel.Total(), 1u);
    EXPECT_TRUE(sel.ContainsWaypoint(udb::WaypointId_t("B")));
    // Outside the click nothing is held.
    EXPECT_FALSE(s.window->GetHeldWaypoint().IsSet());
}

// --- the context menu over the window

TEST(MapWindowCommands, TheContextMenuOffersTheItemsThatFit)
{
    MwcScene_t s;
    const pal::gui::Point_t at = s.EmptyPoint();
    {
        afx::OClipboard_t clear;
        clear.AddText("nothing of ours");
    }
    struct Case_t {
        const char* situation;
        std::function<void(MwcScene_t&)> prepare;
        std::vector<std::uint32_t> offered, notOffered;
        std::uint32_t homeText;
    };
    const Case_t cases[] = {
        {"empty map, nothing selected",
         [](MwcScene_t&) {},
         {app::kCmdNewWaypointHere, app::kCmdMeasure, app::kCmdSetHome, app::kCmdCelestialHere, app::kCmdSetPosition},
         {app::kCmdEditPaste, app::kCmdDeleteItem, app::kCmdNewRouteFromSelection, app::kCmdMoveWaypoint},
         533},
        {"home set, user data on the clipboard",
         [&at](MwcScene_t& sc) {
             sc.window->StoreHomeWaypoint(sc.At({at.x + 150, at.y}));
             app::Selection_t::Instance().AddWaypoint(udb::WaypointId_t(app::Text(529)));
             sc.window->OnEditCopy();
             app::Selection_t::Instance().Clear();
         },
         {app::kCmdEditPaste, app::kCmdSetHome},
         {app::kCmdEditCut, app::kCmdDeleteItem},
         552},
        {"ruler measuring",
         [&at](MwcScene_t& sc) {
             // The context menu's "measure distance" starts the ruler at the point.
             sc.menuAnswers = {app::kCmdMeasure};
             sc.menus.clear();
             sc.RightClick(at);
             sc.menuAnswers.clear();
             ASSERT_EQ(sc.menus.size(), 1u);
             EXPECT_EQ(sc.window->GetTool(), static_cast<map::Tool_t*>(sc.window->GetRulerTool()));
             EXPECT_EQ(sc.window->GetRulerTool()->GetState(), 2);
         },
         {app::kCmdRulerPoint, app::kCmdEndMeasuring, app::kCmdFinish},
         {app::kCmdNewWaypointHere},
         552},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.situation);
        c.prepare(s);
        s.menus.clear();
        s.RightClick(at);
        ASSERT_EQ(s.menus.size(), 1u);
        for (std::uint32_t id : c.offered) EXPECT_TRUE(MwcHas(s.menus[0], id)) << id;
        for (std::uint32_t id : c.notOffered) EXPECT_FALSE(MwcHas(s.menus[0], id)) << id;
        for (const pal::MenuItem_t& item : s.menus[0]) {
            if (item.id == app::kCmdSetHome) {
                EXPECT_EQ(item.text, app::Text(c.homeText));
            }
            // Guidance is not part of the program: "go to" shows, grayed.
            if (item.id == app::kCmdGoTo || item.id == app::kCmdFindNearHere) {
                EXPECT_NE(item.flags & pal::kMenuGrayed, 0) << item.id;
            }
            if (item.id == app::kCmdNewWaypointHere || item.id == app::kCmdEditPaste) {
                EXPECT_EQ(item.flags & pal::kMenuGrayed, 0) << item.id;
            }
        }
    }
}

TEST(MapWindowCommands, SetHomeFromTheMenuStoresOneHome)
{
    MwcScene_t s;
    const pal::gui::Point_t at = s.EmptyPoint();
    for (const pal::gui::Point_t p : {at, pal::gui::Point_t{at.x + 40, at.y + 10}}) {
        s.menuAnswers = {app::kCmdSetHome};
        s.menus.clear();
        s.RightClick(p);
    }
    ASSERT_EQ(s.User().GetWaypoints().size(), 1u);
    const auto& [key, w] = *s.User().GetWaypoints().begin();
    EXPECT_EQ(key.name.GetText(), app::Text(529));
    EXPECT_EQ(w.symbol, 10);
    const map::IntPoint_t back = s.ScreenOf(w.position);
    EXPECT_LE(std::abs(back.x - (at.x + 40)), 1);
    EXPECT_LE(std::abs(back.y - (at.y + 10)), 1);
}

// --- guidance and the position from the map

TEST(MapWindowCommands, GoToAPointGuidesToATemporaryWaypointThatLeavesNoTrace)
{
    MwcScene_t s;
    const pal::gui::Point_t at = s.EmptyPoint();
    s.Waypoint(s.User(), "Cafe", {at.x + 150, at.y + 20});
    std::vector<std::string> guidedTo;
    std::vector<geo::Position_t> guidedAt;
    app::NavigationEntry_t::Instance().goTo = [&](const udb::WaypointId_t& key) {
        guidedTo.push_back(key.name.GetText());
        guidedAt.push_back(s.User().GetWaypoints().at(key).position);
    };
    const bool couldUndo = s.document->CanUndo();
    const std::string before = s.Snapshot();

    // On empty map: a temporary waypoint at the point, gone again afterwards, no undo step.
    s.menuAnswers = {app::kCmdGoTo};
    s.RightClick(at);
    ASSERT_EQ(guidedTo.size(), 1u);
    const map::IntPoint_t p = s.ScreenOf(guidedAt.front());
    EXPECT_LE(std::abs(p.x - at.x), 1);
    EXPECT_LE(std::abs(p.y - at.y), 1);
    EXPECT_EQ(s.Snapshot(), before);
    EXPECT_EQ(s.document->CanUndo(), couldUndo);

    // On a user waypoint: guidance to that waypoint, nothing made.
    s.menus.clear();
    s.menuAnswers = {app::kCmdGoTo};
    s.RightClick({at.x + 150, at.y + 20});
    ASSERT_EQ(guidedTo.size(), 2u);
    EXPECT_EQ(guidedTo.back(), "Cafe");
    EXPECT_EQ(s.Snapshot(), before);
}

// The receiver's set-position packet (id 17): latitude and longitude in radians, as doubles.
std::pair<double, double> MwcRadians(const iol::Frame_t& frame)
{
    iol::FrameStream_t stream(frame);
    double lat = 0, lon = 0;
    stream.Get(lat).Get(lon);
    return {lat, lon};
}

TEST(MapWindowCommands, SetPositionHereTellsTheReceiverTheSimulatorAndTheVessel)
{
    // Guidance goes on either way: the vessel that left its route is brought back by the
    // navigator's recalculation, as after a wrong turn.
    struct Case_t {
        bool simulator;
        bool stopsGuidance;
    };
    for (const Case_t c : {Case_t{false, false}, Case_t{true, false}}) {
        SCOPED_TRACE(c.simulator);
        MwcScene_t s;
        const pal::gui::Point_t at = s.EmptyPoint();
        app::NavigationEntry_t& entry = app::NavigationEntry_t::Instance();
        std::vector<iol::Frame_t> sent;
        int stops = 0;
        std::vector<geo::Position_t> simulator, vessel;
        entry.sendToReceiver = [&sent](const iol::Packet_t& packet) { sent.push_back(packet.Write()); };
        entry.simulatorRunning = [&c] { return c.simulator; };
        entry.stopNavigation = [&stops] { ++stops; };
        entry.setSimulatorPosition = [&simulator](const geo::Position_t& p) { simulator.push_back(p); };
        entry.setVesselPosition = [&vessel](const geo::Position_t& p) { vessel.push_back(p); };
        s.window->SetPositionHere(at);
        const geo::Position_t expected = s.At(at);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 17);
        const auto [lat, lon] = MwcRadians(sent[0]);
        EXPECT_NEAR(lat, expected.GetLatitudeDegrees() * 3.14159265358979323846 / 180, 1e-9);
        EXPECT_NEAR(lon, expected.GetLongitudeDegrees() * 3.14159265358979323846 / 180, 1e-9);
        EXPECT_EQ(stops, c.stopsGuidance ? 1 : 0);
        EXPECT_EQ(simulator.size(), c.simulator ? 1u : 0u);
        ASSERT_EQ(vessel.size(), 1u);
        EXPECT_EQ(vessel[0].GetLatitude(), expected.GetLatitude());
    }
}

TEST(MapWindowCommands, TheConnectedEntriesSendThePositionThroughTheLink)
{
    MwcScene_t s;
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames(queue);
    std::vector<std::uint32_t> mainWindow;
    app::ConnectMapCommandEntries(frames, [] { return static_cast<app::Simulator_t*>(nullptr); }, nullptr,
                                  [&mainWindow](std::uint32_t id) { mainWindow.push_back(id); });
    const pal::gui::Point_t at = s.EmptyPoint();
    s.window->SetPositionHere(at);
    iol::Frame_t frame;
    ASSERT_TRUE(queue.TryPop(frame));
    EXPECT_EQ(frame.id, 17);
    EXPECT_NEAR(MwcRadians(frame).first, s.At(at).GetLatitudeDegrees() * 3.14159265358979323846 / 180, 1e-9);
    EXPECT_FALSE(queue.TryPop(frame));
    // A main-menu command of the context menu goes to the main window.
    s.window->OnContextCommand(0, at, app::kCmdSaveActiveRoute);
    EXPECT_EQ(mainWindow, std::vector<std::uint32_t>{app::kCmdSaveActiveRoute});
}

// --- zoom to the selection and its properties

TEST(MapWindowCommands, ZoomToTheSelectionCentresOnOnePointAndShowsABox)
{
    MwcScene_t s;
    const pal::gui::Point_t c = s.Centre();
    s.Waypoint(s.User(), "P", {c.x + 120, c.y + 80});
    s.Waypoint(s.User(), "Q", {c.x - 300, c.y - 200});
    s.Waypoint(s.User(), "R", {c.x + 500, c.y + 300});
    s.Route(s.User(), "QR", {"Q", "R"});
    const geo::Position_t p = s.User().GetWaypoints().at(udb::WaypointId_t("P")).position;
    app::Selection_t& sel = app::Selection_t::Instance();
    sel.AddWaypoint(udb::WaypointId_t("P"));
    s.window->OnZoomToSelection();
    EXPECT_EQ(s.window->GetProjector().GetCenter().GetLatitude(), p.GetLatitude());
    EXPECT_EQ(s.window->GetProjector().GetCenter().GetLongitude(), p.GetLongitude());

    // A route while only the active route is shown: asked first; Cancel leaves it out (only P
    // counts: the map stays centred on it), OK shows all routes and takes it in.
    sel.AddRoute(udb::RouteId_t(udb::Name_t("QR")));
    app::MapPrompts_t::Instance().message = [&s](const std::string& text, std::uint32_t) {
        s.messages.push_back(text);
        return 2;  // Cancel
    };
    const unsigned levelBefore = s.window->GetScale().GetLevel();
    s.window->OnZoomToSelection();
    EXPECT_EQ(s.messages, std::vector<std::string>{app::Text(487)});
    EXPECT_EQ(s.window->GetScale().GetLevel(), levelBefore);
    app::MapPrompts_t::Instance().message = [](const std::string&, std::uint32_t) { return 1; };  // OK
    s.window->OnZoomToSelection();
    EXPECT_EQ(app::MapSettings().displayRoutes.Get(), map::Registry_t::DisplayUserData_t::All);
    s.window->RenderImage();
    for (const char* name : {"Q", "R", "P"}) {
        const map::IntPoint_t at = s.ScreenOf(s.User().GetWaypoints().at(udb::WaypointId_t(name)).position);
        const map::IntRect_t screen = s.window->GetProjector().GetScreenRect();
        EXPECT_TRUE(at.x >= screen.left && at.x <= screen.right && at.y >= screen.top && at.y <= screen.bottom) << name;
    }
}

TEST(MapWindowCommands, PropertiesTextsAndWhatTheCommandOpens)
{
    MwcScene_t s;
    const pal::gui::Point_t c = s.Centre();
    s.Waypoint(s.User(), "A", c);
    s.Waypoint(s.User(), "B", {c.x + 10, c.y});
    s.Route(s.User(), "AB", {"A", "B"});
    app::Selection_t& sel = app::Selection_t::Instance();
    std::vector<std::string> routeDialogs;
    app::NavigationEntry_t::Instance().routeDialog = [&](const udb::RouteId_t& k) { routeDialogs.push_back(k.name.GetText()); };
    struct Case_t {
        std::vector<const char*> waypoints, routes;
        bool enabled;
        std::string text;
    };
    const Case_t cases[] = {
        {{"A"}, {}, true, app::Text(9257)},
        {{"A", "B"}, {}, true, app::Text(9257)},
        {{}, {"AB"}, true, app::Text(9096, {sel.GetDescription()})},
        {{"A"}, {"AB"}, false, app::Text(9266)},
    };
    for (const Case_t& cs : cases) {
        sel.Clear();
        for (const char* w : cs.waypoints) sel.AddWaypoint(udb::WaypointId_t(w));
        for (const char* r : cs.routes) sel.AddRoute(udb::RouteId_t(udb::Name_t(r)));
        app::CmdUi_t ui;
        ui.id = app::kCmdSelectionProperties;
        s.window->OnUpdateSelectionProperties(ui);
        EXPECT_EQ(ui.enabled, cs.enabled) << cs.text;
        if (cs.routes.size() == 1 && cs.waypoints.empty()) {
            EXPECT_EQ(*ui.text, app::Text(9096, {sel.GetDescription()}));
        } else {
            EXPECT_EQ(*ui.text, cs.text);
        }
    }
    // Sent directly with one waypoint and one route selected, it opens the waypoint's dialog;
    // with the route alone, the route's.
    s.window->OnSelectionProperties();
    EXPECT_EQ(s.dialogs, 1);
    EXPECT_TRUE(routeDialogs.empty());
    // The dialog of a waypoint the user has is titled with its name, a new one's as new.
    EXPECT_EQ((std::vector<std::string>{app::Text(62000, {"A"})}), s.titles);
    s.window->RunNewWaypointDialogAt({c.x - 30, c.y - 20});
    ASSERT_EQ(2u, s.titles.size());
    EXPECT_EQ(app::Text(9267), s.titles[1]);
    sel.Clear();
    sel.AddRoute(udb::RouteId_t(udb::Name_t("AB")));
    s.window->OnSelectionProperties();
    EXPECT_EQ(routeDialogs, std::vector<std::string>{"AB"});
    // The context menu's properties item with a route selected opens the route's dialog, not
    // the map feature's.
    s.window->OnContextCommand(0, c, app::kCmdPropertiesItem);
    EXPECT_EQ(routeDialogs, (std::vector<std::string>{"AB", "AB"}));
}

// --- route points, favourites, sun and moon

TEST(MapWindowCommands, ARoutePointDroppedOnTheMapStandsForTheWaypointThere)
{
    MwcScene_t s;
    const pal::gui::Point_t at = s.EmptyPoint();
    s.Waypoint(s.User(), "There", {at.x + 2, at.y + 1});
    app::CurrentWaypointCategory() = 4;
    struct Restore_t {
        ~Restore_t() { app::CurrentWaypointCategory() = app::kAllWaypointCategories; }
    } restore;
    // The user waypoint under the point (of the shown category) is the route point...
    udb::Waypoint_t inCategory = s.User().GetWaypoints().at(udb::WaypointId_t("There"));
    inCategory.categories.set(4);
    s.User().UpdateWaypoint(udb::WaypointId_t("There"), inCategory);
    EXPECT_EQ(s.window->WaypointForRoutePoint(at).name.GetText(), "There");
    EXPECT_EQ(s.User().GetWaypoints().size(), 1u);
    // ...elsewhere a new plain waypoint is made there, in the shown category.
    const pal::gui::Point_t away{at.x, at.y + 40};
    if (!s.window->map::Window_t::FindFeaturesAt(away, false).empty()) GTEST_SKIP() << "the demo has a feature there";
    const udb::WaypointId_t made = s.window->WaypointForRoutePoint(away);
    EXPECT_EQ(made.type, udb::WaypointId_t::kUser);
    ASSERT_EQ(s.User().GetWaypoints().size(), 2u);
    EXPECT_TRUE(s.User().GetWaypoints().at(made).categories.test(4));
}

TEST(MapWindowCommands, AddingAFavouriteChecksItsNameAndAsksBeforeReplacing)
{
    MwcScene_t s;
    const fnd::FavoritesKey_t& store = app::Favorites();
    app::Favorite_t next;
    app::NavigationEntry_t::Instance().favoriteDialog = [&next](app::Favorite_t& f) {
        f = next;
        return true;
    };
    next = {"..\\..\\Settings", 230, 334, 5000.0, "fuel"};
    s.window->OnAddFavorite();
    EXPECT_EQ(s.messages, std::vector<std::string>{app::Text(9269)});
    EXPECT_TRUE(store.IsMissing("Settings"));

    next = {"Fuel stops", 230, 334, 5000.0, "fuel"};
    s.messages.clear();
    s.window->OnAddFavorite();
    EXPECT_TRUE(s.messages.empty());
    ASSERT_TRUE(store.Read("Fuel stops").has_value());
    // The same name again: asked (the scene answers 1, not yes), the stored one stays.
    next = {"Fuel stops", 230, 334, 5000.0, "diesel"};
    s.window->OnAddFavorite();
    EXPECT_EQ(s.messages, std::vector<std::string>{app::Text(476, {"Fuel stops"})});
    EXPECT_EQ(store.Read("Fuel stops")->searchText, "fuel");
    store.DeleteFavorite("Fuel stops");
}

TEST(MapWindowCommands, SunAndMoonAreShownForThePointClicked)
{
    MwcScene_t s;
    std::vector<geo::Position_t> shown;
    const auto previous = cel::CelestialInfoDialog_t::Runner();
    cel::CelestialInfoDialog_t::Runner() = [&shown](cel::CelestialInfoDialog_t& d) {
        shown.push_back(d.GetPosition());
        return pal::gui::kIdOk;
    };
    const pal::gui::Point_t at = s.EmptyPoint();
    s.menuAnswers = {app::kCmdCelestialHere};
    s.RightClick(at);
    cel::CelestialInfoDialog_t::Runner() = previous;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].GetLatitude(), s.At(at).GetLatitude());
    EXPECT_EQ(shown[0].GetLongitude(), s.At(at).GetLongitude());
}

TEST(MapWindowCommands, AWaypointOnARoadHidesTheRoadFromThePick)
{
    MwcScene_t s;
    // Mill Lane of the demo town under the centre.
    s.window->SetCenter(geo::Position_t((2449008 - 120) * 256, (435742 - 300) * 256));
    s.window->RenderImage();
    const pal::gui::Point_t c = s.Centre();
    ASSERT_FALSE(s.window->FindNearbyFeatures(c).lines.empty());
    // The road alone: the context menu follows at once, about the road.
    s.RightClick(c);
    EXPECT_EQ(s.menus.size(), 1u);
    // With a user waypoint on it: still no pick menu; the waypoint is picked.
    s.Waypoint(s.User(), "OnTheLane", c);
    s.menus.clear();
    s.RightClick(c);
    ASSERT_EQ(s.menus.size(), 1u);
    EXPECT_TRUE(MwcHas(s.menus[0], app::kCmdNewWaypointHere));  // the context menu, not a pick
    EXPECT_TRUE(app::Selection_t::Instance().ContainsWaypoint(udb::WaypointId_t("OnTheLane")));
    // Two waypoints there: the pick offers the two, not the road.
    s.Waypoint(s.User(), "Second", {c.x + 1, c.y});
    app::Selection_t::Instance().Clear();
    s.menus.clear();
    s.RightClick(c);
    ASSERT_GE(s.menus.size(), 1u);
    EXPECT_EQ(MwcIds(s.menus[0]), (std::vector<std::uint32_t>{6800, 6801}));
}

TEST(MapWindowCommands, SetHomeHereUsesTheVesselWhenThereIsOneElseTheCentre)
{
    MwcScene_t s;
    const geo::Position_t centre = s.window->GetProjector().GetCenter();
    s.window->OnSetHomeHere();
    const udb::WaypointId_t home(app::Text(529));
    ASSERT_EQ(s.User().GetWaypoints().count(home), 1u);
    EXPECT_EQ(s.User().GetWaypoints().at(home).position.GetLatitude(), centre.GetLatitude());
    // With a vessel marker the vessel's place; the home moves there, still one waypoint.
    const geo::Position_t vessel = s.At({s.Centre().x + 60, s.Centre().y - 30});
    s.window->UpdateVessel(glo::Optional_t<geo::Position_t>(vessel), glo::Optional_t<double>(90.0));
    ASSERT_NE(s.window->GetVesselMarker(), nullptr);
    s.window->OnSetHomeHere();
    EXPECT_EQ(s.User().GetWaypoints().size(), 1u);
    EXPECT_EQ(s.User().GetWaypoints().at(home).position.GetLatitude(), s.window->GetVesselMarker()->GetPosition().GetLatitude());
    EXPECT_EQ(s.User().GetWaypoints().at(home).position.GetLongitude(), s.window->GetVesselMarker()->GetPosition().GetLongitude());
}

} // namespace
