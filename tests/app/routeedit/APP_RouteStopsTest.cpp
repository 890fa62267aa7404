// The route dialog's stop edits over a scratch user database and a fake route calculation (it
// marks every straight leg of the stored route as calculated and counts them): each edit stores
// the route at once with straight legs, the next calculation calculates exactly those legs, and
// undo, redo and Cancel give back the database as it was.

#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteStops.h"

#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kDeg = 11930465;
const win::RegKey_t::KeyCreator_t kCreate;

// A waypoint in these tests is one letter, so a whole list of stops can be written as a string
// such as "ABC".
udb::WaypointId_t Id(char c) { return udb::WaypointId_t(udb::Name_t(std::string(1, c))); }

// Keeps order and repeats: "CCD" gives three ids, two of them equal, which the folding cases rely
// on.
std::vector<udb::WaypointId_t> Ids(const std::string& names)
{
    std::vector<udb::WaypointId_t> ids;
    for (char c : names) ids.push_back(Id(c));
    return ids;
}

// Undoes Ids() as long as each name is a single letter. With longer names the joined text would no
// longer show where one stop ends.
std::string Names(const std::vector<udb::WaypointId_t>& ids)
{
    std::string names;
    for (const auto& id : ids) names += id.name.GetText();
    return names;
}

// Every route of the database: its name, and each point's waypoint with its leg's type.
std::string Describe(const udb::Database_t& db)
{
    // The tests compare two of these texts to tell whether the routes changed. Waypoint positions
    // are not in the text, so a difference there would not show.
    std::ostringstream out;
    for (const auto& [key, route] : db.GetRoutes()) {
        out << key.name.GetText() << ':';
        for (const auto& p : route.points) out << p.id.name.GetText() << p.leg.type << ',';
        out << route.link << ';';
    }
    return out.str();
}

// The legs of the stored route between its stops (the last point's leg is empty).
std::vector<std::int32_t> LegTypes(const udb::Route_t& route)
{
    std::vector<std::int32_t> types;
    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap to a huge number
    // for a route without points. Routes of no or one point give an empty list.
    for (std::size_t i = 0; i + 1 < route.points.size(); ++i) types.push_back(route.points[i].leg.type);
    return types;
}

class AppRouteStops : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store lies in the fixture's own temporary directory. gtest builds a new fixture for
        // each test, so no preference carries over from one test to the next.
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        const win::RegKey_t root(store, "HKEY_CURRENT_USER");
        prefs = std::make_unique<app::RoutePreferences_t>(win::RegKey_t(root, "Routing", kCreate));
        ResetDatabase();
    }

    // Waypoints A to H, no routes.
    void ResetDatabase()
    {
        // Replaces the database object itself, so every journal, edited route or reference that
        // belongs to the old one must be gone before this is called.
        db = std::make_unique<udb::Database_t>(udb::Name_t("WAYPOINT"), 10);
        for (char c = 'A'; c <= 'H'; ++c) {
            // Each letter is 0.01 degree further north and 1000 units further east than the one
            // before, so no two waypoints share a position.
            const geo::Position_t p(static_cast<std::int32_t>((47.0 + 0.01 * (c - 'A')) * kDeg), 9 * kDeg + (c - 'A') * 1000);
            db->InsertNewWaypoint(Id(c), udb::Waypoint_t(p, 0.0, "", {}, -1));
        }
    }

    // Marks every straight leg of the stored route calculated, as one undoable update.
    udb::Route_t FakeRecalculate(udb::RouteId_t& key, udb::Database_t& database)
    {
        // Throws before anything is read, counted or written, so an aborted calculation leaves the
        // database exactly as the edit stored it.
        if (abort) throw app::RouteAborted_t(__FILE__, __LINE__);
        // Works on a copy and hands it back through UpdateRoute. The result of find() is used
        // unchecked, so the key must belong to a stored route.
        udb::Route_t route = database.GetRoutes().find(key)->second;
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i)
            if (route.points[i].leg.type == udb::Path_t::kStraight) {
                route.points[i].leg.type = udb::Path_t::kCalculated;
                // Adds up over calls. Legs already calculated are passed over, so the count shows
                // which legs an edit really made straight.
                ++legsCalculated;
            }
        database.UpdateRoute(key, route);
        database.EndTransaction();
        return route;
    }

    // Builds the object under test with the fake calculation plugged in. The callbacks hold this
    // fixture, and callers declare the edited route before the result, so that the stops are
    // destroyed first.
    std::unique_ptr<app::RouteStops_t> Stops(app::EditedRoute_t& edited)
    {
        auto stops = std::make_unique<app::RouteStops_t>(
            edited, *prefs, [] { return nullptr; },
            [this](udb::RouteId_t& key, udb::Database_t& database) { return FakeRecalculate(key, database); });
        stops->duplicateFolded = [this] { ++folded; };
        return stops;
    }

    // A stored route of those stops with calculated legs, made outside any journal.
    udb::RouteId_t StoredRoute(const std::string& names)
    {
        // Without a key this is a new route. The insert below stores it and fills in edited.key,
        // which is copied out before the local objects go.
        app::EditedRoute_t edited(*db);
        auto stops = Stops(edited);
        // Nothing is selected, so the stops are appended in the order of the letters.
        stops->InsertWaypoints({}, Ids(names));
        EXPECT_TRUE(stops->Recalculate());
        // Building the route has already counted its legs, 2 for "ABC". The count restarts here so
        // that a test sees only the legs of its own edit.
        legsCalculated = 0;
        return edited.key;
    }

    // Gives a reference into the database, not a copy. The key must be stored, and the reference
    // should not be used after the route is erased or the database is reset.
    const udb::Route_t& Stored(const udb::RouteId_t& key) { return db->GetRoutes().find(key)->second; }

    // Declared first and so destroyed last: the store that keeps its file in this directory goes
    // before it.
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<app::RoutePreferences_t> prefs;
    std::unique_ptr<udb::Database_t> db;
    int legsCalculated = 0;
    int folded = 0;
    bool abort = false;
};

enum class Edit_t { kInsert, kInsertMany, kDelete, kUp, kDown, kReverse, kPaste };

// One row of the edit table. Stops are written as letters, and rows count from 0 with an extra end
// row after the last stop: "ABC" has stops in rows 0 to 2 and its end row is 3.
struct EditCase_t {
    const char* what;
    const char* before;
    Edit_t edit;
    std::vector<std::size_t> selected;
    const char* ids;  // inserted or pasted
    const char* after;
    // An insert selects the row after what it added: D before row 0 of "ABC" gives 1, which is A
    // again. A move follows its stop, and a paste at a row selects the first pasted stop.
    std::size_t row;  // selected afterwards
    // How often duplicateFolded is expected to be called. Equal stops that become neighbours are
    // folded into one: "ABAC" without B would be "AAC" and ends as "AC".
    int folded;
};

// Deleting rows 0 and 3 of "ABCDE" shows how the row is counted: the selection would stay at 3,
// but one deleted stop lay above it, so it becomes 2, which is E in "BCE".
const EditCase_t kEdits[] = {
    {"insert before the first stop", "ABC", Edit_t::kInsert, {0}, "D", "DABC", 1, 0},
    {"insert at the end row appends", "ABC", Edit_t::kInsert, {3}, "D", "ABCD", 4, 0},
    {"insert with nothing selected appends", "ABC", Edit_t::kInsert, {}, "D", "ABCD", 4, 0},
    {"insert next to the same waypoint folds", "ABC", Edit_t::kInsert, {1}, "B", "ABC", 1, 1},
    {"insert several in order", "AB", Edit_t::kInsertMany, {1}, "CDE", "ACDEB", 4, 0},
    {"insert several with a run folded", "AB", Edit_t::kInsertMany, {1}, "CCD", "ACDB", 3, 1},
    {"delete one stop", "ABCD", Edit_t::kDelete, {1}, "", "ACD", 1, 0},
    {"delete a stop and the end row", "ABCD", Edit_t::kDelete, {3, 4}, "", "ABC", 3, 0},
    {"delete two apart", "ABCDE", Edit_t::kDelete, {0, 3}, "", "BCE", 2, 0},
    {"delete folds the neighbours it joins", "ABAC", Edit_t::kDelete, {1}, "", "AC", 1, 1},
    {"move up", "ABCD", Edit_t::kUp, {2}, "", "ACBD", 1, 0},
    {"move the first stop up does nothing", "ABCD", Edit_t::kUp, {0}, "", "ABCD", 0, 0},
    {"move down", "ABCD", Edit_t::kDown, {1}, "", "ACBD", 2, 0},
    {"move the last stop down does nothing", "ABCD", Edit_t::kDown, {3}, "", "ABCD", 3, 0},
    {"reverse", "ABCD", Edit_t::kReverse, {1}, "", "DCBA", 4, 0},
    {"paste before the selected row", "ABC", Edit_t::kPaste, {1}, "EF", "AEFBC", 1, 0},
    {"paste with nothing selected appends", "ABC", Edit_t::kPaste, {}, "EF", "ABCEF", 5, 0},
    {"paste leaves out waypoints not stored", "ABC", Edit_t::kPaste, {0}, "XE", "EABC", 0, 0},
};

// Turns a table row into the matching call and returns the row the dialog should select next.
// Insert uses only the first letter of ids, and Reverse ignores the selection.
std::size_t RunEdit(app::RouteStops_t& stops, const EditCase_t& c)
{
    switch (c.edit) {
    case Edit_t::kInsert: return stops.InsertWaypoint(c.selected, Id(c.ids[0]));
    case Edit_t::kInsertMany: return stops.InsertWaypoints(c.selected, Ids(c.ids));
    case Edit_t::kDelete: return stops.DeleteSelected(c.selected);
    case Edit_t::kUp: return stops.MoveUp(c.selected);
    case Edit_t::kDown: return stops.MoveDown(c.selected);
    case Edit_t::kReverse: return stops.Reverse();
    case Edit_t::kPaste: return stops.Paste(c.selected, Ids(c.ids));
    }
    // Every Edit_t value returns inside the switch. This line only gives the function a result for
    // a value outside the enumeration.
    return 0;
}

TEST_F(AppRouteStops, EveryEditStoresStraightLegsThenExactlyThoseAreCalculatedAndUndoRedoCancelRestore)
{
    for (const EditCase_t& c : kEdits) {
        SCOPED_TRACE(c.what);
        ResetDatabase();
        // Stored before the journal exists, so undoing everything ends at this route and does not
        // take its creation back.
        const udb::RouteId_t key = StoredRoute(c.before);
        const std::string original = Describe(*db);
        // A std::string, so that the comparison with c.after looks at the letters. Both table
        // fields are const char*, and comparing them directly would compare addresses.
        const std::string unchanged = c.before;
        {
            app::RouteStopsJournal_t journal(*db);
            app::EditedRoute_t edited(*db, key);
            auto stops = Stops(edited);
            // Building the route, or an earlier row of the table, may have counted folds.
            folded = 0;
            EXPECT_EQ(RunEdit(*stops, c), c.row);
            EXPECT_EQ(Names(stops->Stops()), c.after);
            EXPECT_EQ(folded, c.folded);
            // Refers to the route inside the database, so it is read only up to the calculation,
            // which updates that route.
            const udb::Route_t& stored = Stored(edited.key);
            EXPECT_EQ(Names(app::StopsOf(stored)), c.after);
            // Three rows come here: the insert that folds away, the first stop moved up and the
            // last moved down. The first of them still reports its fold although nothing is
            // written.
            if (c.after == unchanged) {
                // Nothing changed: nothing was written, the legs stay calculated.
                EXPECT_EQ(Describe(*db), original);
                EXPECT_FALSE(journal.CanUndo());
                continue;
            }
            EXPECT_TRUE(edited.legsPending);
            // All legs are straight, also those the edit did not touch. The shortest changed route
            // in the table is "AC", so size() - 1 is at least 1 and cannot wrap.
            EXPECT_EQ(LegTypes(stored), std::vector<std::int32_t>(stored.points.size() - 1, udb::Path_t::kStraight));
            EXPECT_EQ(Names(app::StopsOf(edited.route)), c.after);

            ASSERT_TRUE(stops->Recalculate());
            EXPECT_FALSE(edited.legsPending);
            // A route of n stops has n - 1 legs: "DABC" must count 3.
            EXPECT_EQ(legsCalculated, static_cast<int>(std::string(c.after).size()) - 1);
            const std::string edited_state = Describe(*db);

            // Loops until nothing is left, because the edit and its calculation need not be one
            // step. The journal changes the database, and the resync after each step brings the
            // dialog's route and stops back in line with it.
            while (journal.CanUndo()) {
                journal.Undo();
                app::ResyncAfterUndo(edited, *stops);
            }
            EXPECT_EQ(Describe(*db), original);
            EXPECT_EQ(Names(stops->Stops()), c.before);
            while (journal.CanRedo()) {
                journal.Redo();
                app::ResyncAfterUndo(edited, *stops);
            }
            EXPECT_EQ(Describe(*db), edited_state);
            EXPECT_EQ(Names(stops->Stops()), c.after);
            // Cancel is tried from the redone state, so there really are changes for it to take
            // back.
            journal.Cancel();
            EXPECT_EQ(Describe(*db), original);
        }
        // Checked again once the journal is destroyed: its end must not bring the cancelled edit
        // back.
        EXPECT_EQ(Describe(*db), original);
    }
}

TEST_F(AppRouteStops, ANewRouteIsStoredByTheFirstInsertAndItsUndoLeavesANewRouteAgain)
{
    app::RouteStopsJournal_t journal(*db);
    app::EditedRoute_t edited(*db);
    int changes = 0;
    edited.changed = [&] { ++changes; };
    auto stops = Stops(edited);
    // A route without stops still has its end row, and the insert at row 0 below goes there.
    EXPECT_EQ(stops->RowCount(), 1u);
    EXPECT_EQ(stops->InsertWaypoint({0}, Id('A')), 1u);
    ASSERT_FALSE(edited.IsNew());
    EXPECT_TRUE(edited.key.IsAutomatic());
    EXPECT_EQ(db->GetRoutes().size(), 1u);
    EXPECT_GT(changes, 0);
    stops->InsertWaypoint({1}, Id('B'));
    journal.Edited();
    const std::string two = Describe(*db);

    // The two inserts are separate steps. This undo takes back B, and the next takes back A and
    // with it the stored route, so the edited route counts as new again.
    journal.Undo();
    app::ResyncAfterUndo(edited, *stops);
    EXPECT_EQ(Names(stops->Stops()), "A");
    journal.Undo();
    app::ResyncAfterUndo(edited, *stops);
    EXPECT_TRUE(edited.IsNew());
    EXPECT_TRUE(stops->Stops().empty());
    EXPECT_FALSE(edited.legsPending);
    EXPECT_TRUE(db->GetRoutes().empty());

    journal.Redo();
    app::ResyncAfterUndo(edited, *stops);
    journal.Redo();
    app::ResyncAfterUndo(edited, *stops);
    EXPECT_EQ(Describe(*db), two);
    EXPECT_EQ(Names(stops->Stops()), "AB");
    // The redone route "AB" has a straight leg that was never calculated, so the pending mark has
    // to return with it.
    EXPECT_TRUE(edited.legsPending);

    // A new edit after an undo: nothing is left to redo.
    journal.Undo();
    app::ResyncAfterUndo(edited, *stops);
    // The undo left "A", and with nothing selected C is appended, giving "AC". The undone B must
    // no longer be reachable.
    stops->InsertWaypoint({}, Id('C'));
    journal.Edited();
    EXPECT_FALSE(journal.CanRedo());
    EXPECT_EQ(Names(stops->Stops()), "AC");
}

TEST_F(AppRouteStops, DeletingEveryStopErasesTheRouteAndCancelBringsItBack)
{
    const udb::RouteId_t key = StoredRoute("ABC");
    const std::string original = Describe(*db);
    app::RouteStopsJournal_t journal(*db);
    app::EditedRoute_t edited(*db, key);
    auto stops = Stops(edited);
    // Row 3 is the end row of "ABC". It may be part of a selection, but alone it holds no stop to
    // delete.
    EXPECT_TRUE(stops->HasSelectedStops({0, 1, 2, 3}));
    EXPECT_FALSE(stops->HasSelectedStops({3}));
    EXPECT_EQ(stops->DeleteSelected({0, 1, 2, 3}), 0u);
    EXPECT_TRUE(db->GetRoutes().empty());
    EXPECT_TRUE(edited.IsNew());
    EXPECT_FALSE(edited.legsPending);
    EXPECT_EQ(stops->RowCount(), 1u);
    journal.Cancel();
    EXPECT_EQ(Describe(*db), original);
}

TEST_F(AppRouteStops, ACancelledCalculationKeepsTheStraightLegsPending)
{
    const udb::RouteId_t key = StoredRoute("ABC");
    app::RouteStopsJournal_t journal(*db);
    app::EditedRoute_t edited(*db, key);
    auto stops = Stops(edited);
    stops->MoveUp({1});
    const std::string straight = Describe(*db);
    // Set only now, because StoredRoute() needs a calculation that succeeds.
    abort = true;
    EXPECT_FALSE(stops->Recalculate());
    // Rolls back what the aborted calculation may have left open. The move made before it must
    // survive, with its legs still straight.
    journal.Rollback();
    EXPECT_TRUE(edited.legsPending);
    EXPECT_EQ(Describe(*db), straight);
}

TEST_F(AppRouteStops, ARenamedWaypointRenamesItsStopsAndAMovedOneWritesNothingUntilCalculated)
{
    // A occurs twice, so the rename has to reach both stops. They are read below without a resync.
    const udb::RouteId_t key = StoredRoute("ABA");
    app::RouteStopsJournal_t journal(*db);
    app::EditedRoute_t edited(*db, key);
    auto stops = Stops(edited);
    db->ChangeWaypointKey(Id('A'), Id('Z'));
    db->EndTransaction();
    EXPECT_EQ(Names(stops->Stops()), "ZBZ");

    const std::string before = Describe(*db);
    journal.Edited();
    // Set by hand to get the state where the stops are the same but the legs are out of date.
    // Applying the stops then makes only the dialog's copy straight, while the database keeps its
    // calculated legs.
    edited.legsPending = true;
    stops->ApplyStops();
    EXPECT_EQ(Describe(*db), before);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(LegTypes(edited.route), (std::vector<std::int32_t>{udb::Path_t::kStraight, udb::Path_t::kStraight}));
}

TEST_F(AppRouteStops, TheDialogsRouteFollowsRenamesAndUpdatesOfItsOwnKeyOnly)
{
    const udb::RouteId_t key = StoredRoute("AB");
    const udb::RouteId_t other = StoredRoute("CD");
    app::EditedRoute_t edited(*db, key);
    udb::RouteId_t renamed(udb::Name_t("HOME"));
    // The other route is renamed first: the edited route must take no notice of a key that is not
    // its own.
    db->ChangeRouteKey(other, udb::RouteId_t(udb::Name_t("ELSEWHERE")));
    db->EndTransaction();
    EXPECT_EQ(edited.key.name.GetText(), key.name.GetText());
    db->ChangeRouteKey(key, renamed);
    db->EndTransaction();
    EXPECT_EQ(edited.key.name.GetText(), "HOME");
    EXPECT_FALSE(edited.key.IsAutomatic());
}

} // namespace
