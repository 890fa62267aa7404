// The avoidances dialog's database and its store: area names made unique and their
// notifications, the selection following renames and erasures, loading the store into four-point
// routes, and saving the edits back so that the store then holds exactly one item per road
// (under its current name) and every area, also when a writer is killed in the middle.

#include "app/route/APP_AvoidanceOverlay.h"
#include "app/route/APP_RouteAvoid.h"
#include "app/routeedit/APP_RouteAvoidEdits.h"

#include "pal/PAL_Registry.h"
#include "support/SUP_KilledWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passed with the same path by the fixture's Open and by the writer of the killed-save test, so
// both work on one RouteAvoidances key.
const win::RegKey_t::KeyCreator_t kCreate;

// The argument order is north, south, east, west. Swapping a pair still compiles, and east below
// west is a legal box that wraps around the date line, as the Fiji area shows.
geo::Box_t Box(std::int32_t north, std::int32_t south, std::int32_t east, std::int32_t west)
{
    return geo::Box_t(north, south, east, west);
}

// Every notification as a line of text, in the order received.
struct Recorder_t : app::RouteAvoidancesDatabaseListener_t {
    // Both recorders hold a reference to one shared log, so the tag tells who was notified and the
    // line order shows which listener came first. The log has to outlive the recorders.
    explicit Recorder_t(std::string tag, std::vector<std::string>& log) : tag(std::move(tag)), log(log) {}
    void AreaRenamed(const std::string& a, const std::string& b) override { log.push_back(tag + " renamed " + a + ">" + b); }
    void AreaErased(const std::string& a) override { log.push_back(tag + " erased " + a); }
    void AreaInserted(const std::string& a, const geo::Box_t&) override { log.push_back(tag + " inserted " + a); }
    void AreasChanged() override { log.push_back(tag + " changed"); }
    std::string tag;
    std::vector<std::string>& log;
};

TEST(AppRouteAvoidDatabase, AreaNamesAreUniqueAndListenersHearEachChangeOnceInOrder)
{
    app::RouteAvoidancesDatabase_t db("WPT", 10);
    std::vector<std::string> log;
    Recorder_t first("1", log), second("2", log);
    db.AddListener(&first);
    db.AddListener(&second);
    db.AddListener(&first);  // once only
    const geo::Box_t box = Box(100, 0, 100, 0);
    struct Case_t {
        std::function<void()> step;
        std::vector<std::string> heard;
    };
    // The steps build on one another in one database, so their order matters. After four inserts
    // the names are Vaduz, Vaduz 0, Vaduz 1 and vaduz. Renaming Vaduz 1 to Vaduz finds that name
    // taken, 0 taken and 1 still held by the area itself, so it becomes Vaduz 2. Renaming an area
    // to its own name notifies nobody.
    const Case_t cases[] = {
        {[&] { db.InsertArea("Vaduz", box); }, {"1 inserted Vaduz", "2 inserted Vaduz"}},
        {[&] { db.InsertArea("Vaduz", box); }, {"1 inserted Vaduz 0", "2 inserted Vaduz 0"}},
        {[&] { db.InsertArea("Vaduz", box); }, {"1 inserted Vaduz 1", "2 inserted Vaduz 1"}},
        {[&] { db.InsertArea("vaduz", box); }, {"1 inserted vaduz", "2 inserted vaduz"}},  // case counts
        {[&] { db.RenameArea("Vaduz 1", "Vaduz 1"); }, {}},
        {[&] { db.RenameArea("Vaduz 1", "Vaduz"); }, {"1 renamed Vaduz 1>Vaduz 2", "2 renamed Vaduz 1>Vaduz 2"}},
        {[&] { db.EraseArea("Vaduz 0"); }, {"1 erased Vaduz 0", "2 erased Vaduz 0"}},
        {[&] { db.NotifyAreasChanged(); }, {"1 changed", "2 changed"}},
        {[&] { db.RemoveListener(&first); db.EraseArea("vaduz"); }, {"2 erased vaduz"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Emptied before the step, so that the comparison sees the notifications of this step
        // alone, including the expected silence of the rename to the same name.
        log.clear();
        cases[i].step();
        EXPECT_EQ(log, cases[i].heard) << "step " << i;
    }
    std::vector<std::string> names;
    // Joins the name kept inside the area with its key in the map. After the rename both must say
    // Vaduz 2; an area whose inner name lagged behind would show up here.
    for (const auto& [name, area] : db.GetAreas()) names.push_back(area.name + "=" + name);
    EXPECT_EQ(names, (std::vector<std::string>{"Vaduz=Vaduz", "Vaduz 2=Vaduz 2"}));
    // An unknown name is a broken precondition reported by an assertion exception, not a silent
    // no-op. The same holds for a null listener.
    EXPECT_THROW(db.EraseArea("Schaan"), glo::Assert_t);
    EXPECT_THROW(db.AddListener(nullptr), glo::Assert_t);
    // The first recorder was already removed in the last step. The recorders are declared after
    // the database and so die before it, which is why none should stay registered.
    db.RemoveListener(&second);
}

TEST(AppRouteAvoidDatabase, AreasInABoxAcrossTheDateLine)
{
    app::RouteAvoidancesDatabase_t db("WPT", 10);
    // Longitudes use the whole signed 32-bit range for the full circle: 2^31 * 170 / 180 is about
    // 2028179000. Stepping east past 180 degrees therefore wraps to negative values.
    constexpr std::int32_t k170 = 2028179000, kMinus170 = -2028179000;
    // East is smaller than west here, which means the box runs from 170 degrees eastwards over the
    // meridian to -170 degrees. A plain west <= x <= east test would find nothing in it.
    db.InsertArea("Fiji", Box(-1000, -2000, kMinus170, k170));  // across the 180-degree meridian
    db.InsertArea("Alps", Box(564000000, 560000000, 114000000, 110000000));
    // The query starts exactly on Fiji's eastern edge and lies east of it, so this also fixes that
    // touching edges count as a hit. The next query lies just inside the western edge, on the
    // other side of the meridian.
    EXPECT_EQ(db.AreasInBox(Box(-1500, -1600, kMinus170 + 10, kMinus170)), std::vector<std::string>{"Fiji"});
    EXPECT_EQ(db.AreasInBox(Box(-1500, -1600, k170 + 10, k170)), std::vector<std::string>{"Fiji"});
    // A partial overlap is enough: the query reaches up to 563000000 and 112000000, into the
    // middle of the Alps box, without containing it.
    EXPECT_EQ(db.AreasInBox(Box(563000000, 0, 112000000, 0)), std::vector<std::string>{"Alps"});
    EXPECT_TRUE(db.AreasInBox(Box(100, 0, 100, 0)).empty());
    // A default-constructed box finds no areas.
    EXPECT_TRUE(db.AreasInBox(geo::Box_t()).empty());
}

// The source is logged behind the name, so the expected lines can tell a selection made by a
// caller from one that merely follows a change in the database.
struct SelectionLog_t : app::RouteAvoidancesSelectionListener_t {
    void SelectionCleared() override { heard.push_back("cleared"); }
    void AreaSelected(const std::string& name, int source) override { heard.push_back("area " + name + " " + std::to_string(source)); }
    void RoadSelected(const udb::RouteId_t& key, int source) override
    {
        heard.push_back("road " + key.name.GetText() + " " + std::to_string(source));
    }
    std::vector<std::string> heard;
};

// The offset moves the whole road north or south, so roads with different offsets have different
// polylines. The polyline has three points, its middle one 500 units north of the ends; the
// killed-save test relies on that count.
app::RoadAvoidance_t Road(const std::string& name, std::int32_t at, std::uint32_t product = 7)
{
    app::RoadAvoidance_t road;
    road.name = name;
    road.productId = product;
    road.start = geo::Position_t(563000000 + at, 114000000);
    road.stop = geo::Position_t(563000000 + at, 114100000);
    road.polyline = {road.start, geo::Position_t(563000000 + at + 500, 114050000), road.stop};
    return road;
}

TEST(AppRouteAvoidDatabase, TheSelectionFollowsRenamesAndErasures)
{
    app::RouteAvoidancesDatabase_t db("WPT", 10);
    // The selection works on the database it is given and is declared after it, so it is destroyed
    // first.
    app::RouteAvoidancesSelection_t selection(db);
    SelectionLog_t log;
    selection.AddListener(&log);
    db.InsertArea("Triesen", Box(100, 0, 100, 0));
    udb::RouteId_t key{udb::Name_t("Landstrasse")};
    db.InsertRoute(key, app::RoadAvoidanceRoute(db, Road("Landstrasse", 0)));
    // Road edits are closed with EndTransaction before their effect is checked. The area rename
    // and erasure below are checked without one.
    db.EndTransaction();

    selection.SelectArea("Triesen", 1);
    db.RenameArea("Triesen", "Triesenberg");
    ASSERT_NE(selection.GetArea(), nullptr);
    // The selection must hold the new name. Had it kept Triesen, it would point at an area that no
    // longer exists.
    EXPECT_EQ(*selection.GetArea(), "Triesenberg");
    db.EraseArea("Triesenberg");
    EXPECT_TRUE(selection.IsEmpty());

    selection.SelectRoad(key, 2);
    db.ChangeRouteKey(key, udb::RouteId_t{udb::Name_t("Hauptstrasse")});
    db.EndTransaction();
    ASSERT_NE(selection.GetRoad(), nullptr);
    EXPECT_EQ(selection.GetRoad()->name.GetText(), "Hauptstrasse");
    db.EraseRoute(*selection.GetRoad());
    db.EndTransaction();
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_TRUE(db.GetWaypoints().empty());  // the avoidance's waypoints go with it
    // A selection that follows a rename is announced again with source 0, whatever source selected
    // it first: Triesen came with 1 and Landstrasse with 2, yet both successors carry 0. Erasing
    // the selected item is heard as a clear.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"area Triesen 1", "area Triesenberg 0", "cleared", "road Landstrasse 2",
                                                   "road Hauptstrasse 0", "cleared"}));
    // Clearing an empty selection tells nobody; selecting the same area again tells again.
    log.heard.clear();
    selection.Clear();
    db.InsertArea("Schaan", Box(100, 0, 100, 0));
    selection.SelectArea("Schaan", 1);
    selection.SelectArea("Schaan", 1);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"area Schaan 1", "area Schaan 1"}));
    selection.RemoveListener(&log);
}

// A scratch store with the "Areas" and "Roads" keys.
class AppRouteAvoidEdits : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // Opens the registry file and the chain of keys from the root down, each built from the one
    // before. Calling it again replaces all of them with fresh objects on the same file, which the
    // killed-save test uses to look at what a writer left behind.
    void Open()
    {
        store = std::make_shared<pal::Registry_t>(dir / "user.db");
        root = std::make_unique<win::RegKey_t>(store, "HKEY_CURRENT_USER");
        avoidances = std::make_unique<win::RegKey_t>(*root, "Software\\Velmor\\Common\\RouteAvoidances", kCreate);
        areas = std::make_unique<win::RegKey_t>(app::OpenAreaAvoidancesKey(*avoidances));
        roads = std::make_unique<win::RegKey_t>(app::OpenRoadAvoidancesKey(*avoidances));
    }
    std::vector<app::RoadAvoidance_t> StoredRoads() const
    {
        std::vector<app::RoadAvoidance_t> out;
        app::ReadRoadAvoidances(*roads, out);
        return out;
    }
    // These are the subkey names that identify the stored items, not the road names inside them.
    // Comparing them before and after a save shows whether an item was kept or written anew.
    std::vector<std::string> RoadKeys() const
    {
        std::vector<std::string> keys;
        for (std::uint32_t i = 0; i < roads->CountSubKeys(); ++i) keys.push_back(roads->GetSubKeyName(i));
        return keys;
    }
    // The store mirrors the edits: one item per road under its current name with its polyline.
    void ExpectStoreMirrors(const app::RouteAvoidanceEdits_t& edits, const std::string& what) const
    {
        // The wanted names are not sorted below, because the comparison relies on the database
        // iterating its routes in ascending name order. Comparing whole lists also catches a
        // leftover item under an old name and a road stored twice.
        std::vector<std::string> stored, wanted;
        for (const app::RoadAvoidance_t& road : StoredRoads()) {
            stored.push_back(road.name);
            const auto route = edits.Database().GetRoutes().find(udb::RouteId_t{udb::Name_t(road.name)});
            // A failed ASSERT leaves this helper, not the calling test, and it protects the use of
            // the iterator in the next statement.
            ASSERT_NE(route, edits.Database().GetRoutes().end()) << what << ": " << road.name;
            // Converts the edited route back into the form in which it is stored, so both sides
            // can be compared field by field.
            const app::RoadAvoidance_t mine =
                app::StoredRoadOf(edits.Database(), route->first, route->second, edits.RoadProducts().at(route->first));
            EXPECT_EQ(road.polyline, mine.polyline) << what << ": " << road.name;
            EXPECT_EQ(road.productId, mine.productId) << what << ": " << road.name;
        }
        for (const auto& [key, route] : edits.Database().GetRoutes()) wanted.push_back(key.name.GetText());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, wanted) << what;
        std::vector<app::AreaAvoidance_t> storedAreas;
        app::ReadAreaAvoidances(*areas, storedAreas);
        // Areas are compared by number alone; their names and boxes are not checked here.
        EXPECT_EQ(storedAreas.size(), edits.Database().GetAreas().size()) << what;
    }

    // Declared first and therefore destroyed last, after the registry and the keys that use the
    // file in it.
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<win::RegKey_t> root, avoidances, areas, roads;
};

TEST_F(AppRouteAvoidEdits, LoadingMakesFourPointRoutesAndUniqueAreas)
{
    app::RoadAvoidance_t road = Road("Landstrasse", 0, 42);
    road.links = {app::AvoidedLink_t{3, 17, 100, 101}};
    // Two areas of the same name can be stored. Uniqueness is made on loading, where the second
    // one becomes Vaduz 0.
    app::SaveRouteAvoidances(*areas, *roads, {{"Vaduz", Box(100, 0, 100, 0)}, {"Vaduz", Box(300, 200, 300, 200)}},
                             {road});
    app::RouteAvoidanceEdits_t edits("WPT", 10);
    edits.Load(*areas, *roads);
    ASSERT_TRUE(edits.IsLoaded());
    const auto& routes = edits.Database().GetRoutes();
    ASSERT_EQ(routes.size(), 1u);
    const udb::Route_t& route = routes.begin()->second;
    ASSERT_EQ(route.points.size(), 4u);
    // The first and last points are the via points, the two between carry the calculated marker.
    std::vector<bool> calculated;
    for (const auto& p : route.points) calculated.push_back(p.id.IsRouteNode());
    EXPECT_EQ(calculated, (std::vector<bool>{false, true, true, false}));
    // The complete stored polyline sits on the leg of the second point, between the two calculated
    // ones. Tests that change the shape of a road therefore edit points[1].leg.
    EXPECT_EQ(route.points[1].leg.points, road.polyline);
    // The product is kept beside the route, by its key, and not in it. 42 differs from the default
    // 7 of Road, so a fallback to that value would be noticed.
    EXPECT_EQ(edits.RoadProducts().at(routes.begin()->first), 42u);
    EXPECT_EQ(edits.Database().GetWaypoints().size(), 4u);
    std::vector<std::string> areaNames;
    for (const auto& [name, area] : edits.Database().GetAreas()) areaNames.push_back(name);
    EXPECT_EQ(areaNames, (std::vector<std::string>{"Vaduz", "Vaduz 0"}));
    // The way back from four points to a stored road must lose neither the polyline nor the ends,
    // or a plain load and save would alter the store.
    const app::RoadAvoidance_t back = app::StoredRoadOf(edits.Database(), routes.begin()->first, route, 42);
    EXPECT_EQ(back.polyline, road.polyline);
    EXPECT_EQ(back.start, road.start);
    EXPECT_EQ(back.stop, road.stop);

    // A second load keeps the edits: the dialog reads the store once.
    edits.Database().InsertArea("Schaan", Box(100, 0, 100, 0));
    edits.Load(*areas, *roads);
    // Vaduz, Vaduz 0 and the new Schaan. A load that started afresh would leave two areas, and one
    // that added the stored areas again would leave five.
    EXPECT_EQ(edits.Database().GetAreas().size(), 3u);
}

// Each case edits the loaded avoidances of three stored roads, saves, and says which stored
// items keep their item key (untouched) and which names the store then holds.
TEST_F(AppRouteAvoidEdits, SavingStoresExactlyOneItemPerRoadUnderItsCurrentName)
{
    using Db = app::RouteAvoidancesDatabase_t;
    // Every helper ends its own transaction, so a case such as a double rename reaches the edits
    // as separate steps that have to be combined when saving.
    const auto rename = [](Db& db, const std::string& from, const std::string& to) {
        db.ChangeRouteKey(udb::RouteId_t{udb::Name_t(from)}, udb::RouteId_t{udb::Name_t(to)});
        db.EndTransaction();
    };
    const auto erase = [](Db& db, const std::string& name) {
        db.EraseRoute(udb::RouteId_t{udb::Name_t(name)});
        db.EndTransaction();
    };
    const auto change = [](Db& db, const std::string& name) {
        udb::RouteId_t key{udb::Name_t(name)};
        udb::Route_t route = db.GetRoutes().at(key);
        // Works on a copy of the route and hands it back through UpdateRoute. The extra point
        // makes the polyline four points long, so the stored item no longer matches.
        route.points[1].leg.points.push_back(geo::Position_t(563009000, 114090000));
        db.UpdateRoute(key, route);
        db.EndTransaction();
    };
    const auto add = [](Db& db, const std::string& name) {
        udb::RouteId_t key{udb::Name_t(name)};
        db.InsertRoute(key, app::RoadAvoidanceRoute(db, Road(name, 9000)));
        db.EndTransaction();
    };
    struct Case_t {
        const char* what;
        std::function<void(Db&)> edit;
        std::vector<std::string> untouched;  // stored names whose item key stays
    };
    // The names in the last column are those from before the edit. In the swap, A goes through X
    // to B while B becomes A; all three items keep their keys and only the names in them change.
    // When A is erased and B renamed to A, the item of B stays and that of the old A goes.
    const Case_t cases[] = {
        {"no change", [](Db&) {}, {"A", "B", "C"}},
        {"renamed twice", [&](Db& db) { rename(db, "A", "X"); rename(db, "X", "Y"); }, {"A", "B", "C"}},
        {"renamed back", [&](Db& db) { rename(db, "A", "X"); rename(db, "X", "A"); }, {"A", "B", "C"}},
        {"renamed, then erased", [&](Db& db) { rename(db, "A", "X"); erase(db, "X"); }, {"B", "C"}},
        {"changed", [&](Db& db) { change(db, "B"); }, {"A", "C"}},
        {"renamed, then changed", [&](Db& db) { rename(db, "B", "X"); change(db, "X"); }, {"A", "C"}},
        {"new", [&](Db& db) { add(db, "D"); }, {"A", "B", "C"}},
        {"erased, its name given to another", [&](Db& db) { erase(db, "A"); rename(db, "B", "A"); }, {"B", "C"}},
        {"erased, its name given to a new one", [&](Db& db) { erase(db, "A"); add(db, "A"); }, {"B", "C"}},
        {"names swapped", [&](Db& db) { rename(db, "A", "X"); rename(db, "B", "A"); rename(db, "X", "B"); },
         {"A", "B", "C"}},
    };
    for (const Case_t& c : cases) {
        // Replaces what the previous case left, so every case starts with exactly these three
        // roads.
        app::SaveRouteAvoidances(*areas, *roads, {{"Vaduz", Box(100, 0, 100, 0)}},
                                 {Road("A", 0), Road("B", 1000), Road("C", 2000)});
        // Taken before the edits, in the order A, B, C in which the roads were saved.
        const std::vector<std::string> keysBefore = RoadKeys();
        app::RouteAvoidanceEdits_t edits("WPT", 10);
        edits.SetCurrentProduct(7);
        edits.Load(*areas, *roads);
        c.edit(edits.Database());
        edits.SaveChanges(*areas, *roads);
        ExpectStoreMirrors(edits, c.what);
        // The untouched items keep their item keys (found by the polyline of the stored road).
        const std::vector<std::string> keysAfter = RoadKeys();
        for (const std::string& name : c.untouched) {
            // Turns A, B, C into 0, 1, 2, so it works only for names that are single capital
            // letters in the saved order.
            const std::size_t index = static_cast<std::size_t>(name[0] - 'A');
            // Searches the whole list instead of the same position, since removing or adding an
            // item shifts the indexes of the others.
            EXPECT_NE(std::find(keysAfter.begin(), keysAfter.end(), keysBefore[index]), keysAfter.end())
                << c.what << ": " << name;
        }
        // A second save with nothing changed touches no road item.
        edits.SaveChanges(*areas, *roads);
        EXPECT_EQ(RoadKeys(), keysAfter) << c.what;
        ExpectStoreMirrors(edits, c.what);
    }
}

// The store is read before any item is loaded: a failure leaves the edits unloaded, and an
// item the database refuses is left out without stopping the others.
TEST_F(AppRouteAvoidEdits, SavingBeforeLoadingWritesNothing)
{
    app::SaveRouteAvoidances(*areas, *roads, {}, {Road("A", 0)});
    app::RouteAvoidanceEdits_t edits("WPT", 10);
    // The edits are still empty at this point. A save that mirrored them would erase road A, so
    // SaveChanges must do nothing until the store has been loaded.
    edits.SaveChanges(*areas, *roads);
    EXPECT_EQ(StoredRoads().size(), 1u);
}

// The preferences page stores the avoidances only when the dialog changed something: loading
// (also of items made unique) is no change; every kind of edit is one until the next save.
TEST_F(AppRouteAvoidEdits, EveryEditIsUnsavedUntilTheNextSaveAndLoadingIsNone)
{
    using Db = app::RouteAvoidancesDatabase_t;
    // The repeated area name makes loading rename one area to Vaduz 0. That must not count as an
    // edit, and the rename case below depends on the resulting name.
    app::SaveRouteAvoidances(*areas, *roads, {{"Vaduz", Box(100, 0, 100, 0)}, {"Vaduz", Box(300, 200, 300, 200)}},
                             {Road("Landstrasse", 0), Road("Zollstrasse", 5000)});
    const struct {
        const char* what;
        std::function<void(Db&)> edit;
    } edits[] = {
        {"rename a road", [](Db& db) { db.ChangeRouteKey(udb::RouteId_t{udb::Name_t("Landstrasse")}, udb::RouteId_t{udb::Name_t("Rhein")}); }},
        {"erase a road", [](Db& db) { db.EraseRoute(udb::RouteId_t{udb::Name_t("Zollstrasse")}); }},
        {"change a road", [](Db& db) {
             udb::RouteId_t key{udb::Name_t("Landstrasse")};
             udb::Route_t route = db.GetRoutes().find(key)->second;
             // Shortens the three-point polyline to two points, a change of shape with the name
             // left alone.
             route.points[1].leg.points.pop_back();
             db.UpdateRoute(key, route);
         }},
        {"make a road", [](Db& db) {
             udb::RouteId_t key{udb::Name_t("Neu")};
             db.InsertRoute(key, app::RoadAvoidanceRoute(db, Road("Neu", 9000)));
         }},
        {"draw an area", [](Db& db) { db.InsertArea("Schaan", Box(500, 400, 500, 400)); }},
        {"rename an area", [](Db& db) { db.RenameArea("Vaduz 0", "Triesen"); }},
        {"erase an area", [](Db& db) { db.EraseArea("Vaduz"); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        app::RouteAvoidanceEdits_t loaded("WPT", 10);
        EXPECT_FALSE(loaded.HasUnsavedChanges()) << "nothing loaded";
        loaded.Load(*areas, *roads);
        EXPECT_FALSE(loaded.HasUnsavedChanges());
        e.edit(loaded.Database());
        loaded.Database().EndTransaction();
        loaded.Database().NotifyAreasChanged();
        EXPECT_TRUE(loaded.HasUnsavedChanges());
        // Saved into a scratch copy of the keys, so that every case starts from the same store.
        const win::RegKey_t::KeyCreator_t create;
        const win::RegKey_t scratch(*root, std::string("Scratch\\") + e.what, create);
        // The two opened keys are temporaries that live until the end of this call. Saving clears
        // the unsaved state even though the target is not the key loaded from.
        loaded.SaveChanges(app::OpenAreaAvoidancesKey(scratch), app::OpenRoadAvoidancesKey(scratch));
        EXPECT_FALSE(loaded.HasUnsavedChanges());
    }
}

// A writer killed at random moments while it saves sets of 20 roads and 5 areas (alternately
// two different sets): every time the store holds one whole set.
TEST_F(AppRouteAvoidEdits, AKilledSaveLeavesTheOldOrTheNewStore)
{
    // 1 gives the roads Old0 to Old19 and 0 gives New0 to New19, at the same positions. The sets
    // differ in their names, which is how the check recognises them.
    const auto setOf = [](unsigned which) {
        std::vector<app::RoadAvoidance_t> roadSet;
        for (int i = 0; i < 20; ++i) roadSet.push_back(Road(std::string(which ? "Old" : "New") + std::to_string(i), i * 1000));
        return roadSet;
    };
    // The number of areas belongs to the set too: 5 with the Old roads, 3 with the New ones. Roads
    // of one save next to areas of another would fail the check.
    const auto areaCount = [](unsigned which) { return which ? 5u : 3u; };
    // Starts with a complete Old set, so the check holds even if the first writer is killed before
    // it has stored anything.
    app::SaveRouteAvoidances(*areas, *roads, std::vector<app::AreaAvoidance_t>(5, {"Area", Box(100, 0, 100, 0)}), setOf(1));
    const std::string path = dir / "user.db";
    bool seen[2] = {false, false};
    support::KilledWriter_t writer;
    writer.rounds = 100;
    writer.everyTenthLong = true;
    writer.write = [&](unsigned i) {
        // The writer opens the file and its keys by itself and does not use the fixture's objects.
        const auto mine = std::make_shared<pal::Registry_t>(path);
        const win::RegKey_t myRoot(mine, "HKEY_CURRENT_USER");
        const win::RegKey_t myKey(myRoot, "Software\\Velmor\\Common\\RouteAvoidances", kCreate);
        const win::RegKey_t myAreas = app::OpenAreaAvoidancesKey(myKey), myRoads = app::OpenRoadAvoidancesKey(myKey);
        app::RouteAvoidanceEdits_t edits("WPT", 10);
        // Needed before the save, because edits that were never loaded write nothing.
        edits.Load(myAreas, myRoads);
        app::RouteAvoidancesDatabase_t& db = edits.Database();
        // Even numbers write the New set and odd ones the Old set, so the first write already
        // differs from the starting store.
        const unsigned which = i % 2;
        while (!db.GetRoutes().empty()) db.EraseRoute(db.GetRoutes().begin()->first);
        for (const app::RoadAvoidance_t& road : setOf(which)) {
            udb::RouteId_t key{udb::Name_t(road.name)};
            db.InsertRoute(key, app::RoadAvoidanceRoute(db, road));
        }
        db.EndTransaction();
        while (!db.GetAreas().empty()) db.EraseArea(db.GetAreas().begin()->first);
        // The repeated name is made unique on insertion: five areas become Area, Area 0, Area 1,
        // Area 2 and Area 3.
        for (unsigned a = 0; a < areaCount(which); ++a) db.InsertArea("Area", Box(100 + a, 0, 100, 0));
        edits.SaveChanges(myAreas, myRoads);
    };
    writer.check = [&](int round) {
        // Reopens the file, so that the check reads what is stored there now and not through
        // objects opened before the kill.
        Open();
        const std::vector<app::RoadAvoidance_t> stored = StoredRoads();
        std::vector<app::AreaAvoidance_t> storedAreas;
        app::ReadAreaAvoidances(*areas, storedAreas);
        // Stops this check before stored[0] is used, which would be out of range on an empty
        // store.
        ASSERT_EQ(stored.size(), 20u) << "round " << round;
        // The first road decides which set is expected; the full name list and the area count must
        // then agree with it, so a mixture fails whichever road comes first.
        const unsigned which = stored[0].name.rfind("Old", 0) == 0 ? 1 : 0;
        std::vector<std::string> names, wanted;
        for (const auto& road : stored) names.push_back(road.name);
        for (const auto& road : setOf(which)) wanted.push_back(road.name);
        // Both lists are sorted the same way, as text, so Old10 before Old2 does no harm and the
        // order of the stored items does not matter.
        std::sort(names.begin(), names.end());
        std::sort(wanted.begin(), wanted.end());
        ASSERT_EQ(names, wanted) << "round " << round;
        for (const auto& road : stored) ASSERT_EQ(road.polyline.size(), 3u) << "round " << round;
        ASSERT_EQ(storedAreas.size(), areaCount(which)) << "round " << round;
        // Reached only when all the assertions of this round have passed.
        seen[which] = true;
    };
    writer.Run();
    // The writers got through whole saves: both sets were found.
    EXPECT_TRUE(seen[0] && seen[1]);
}

// The main map's overlay reads the store once per product and again only after Reload.
TEST_F(AppRouteAvoidEdits, TheOverlayReadsTheStoreOnlyAfterAReload)
{
    app::SaveRouteAvoidances(*areas, *roads, {{"Vaduz", Box(100, 0, 100, 0)}}, {Road("A", 0, 7), Road("B", 1000, 8)});
    // The overlay gets a function that yields the key when called. The explicit return type
    // matters: without it the lambda would return a key by value instead of a reference to the
    // fixture's.
    app::AvoidanceOverlay_t overlay([this]() -> const win::RegKey_t& { return *avoidances; });
    ASSERT_EQ(overlay.LoadRoads(7).size(), 1u);
    EXPECT_EQ(overlay.LoadRoads(7)[0].polyline, Road("A", 0).polyline);
    const geo::Box_t box = udb::BoxOfPoints(Road("A", 0).polyline);
    EXPECT_EQ(overlay.LoadRoads(7)[0].box.GetNorthEast(), box.GetNorthEast());
    EXPECT_EQ(overlay.LoadRoads(7)[0].box.GetSouthWest(), box.GetSouthWest());
    ASSERT_EQ(overlay.LoadAreas().size(), 1u);
    app::SaveRouteAvoidances(*areas, *roads, {}, {Road("C", 0, 7), Road("D", 0, 7)});
    // Still road A, although the store now holds C and D for this product.
    EXPECT_EQ(overlay.LoadRoads(7).size(), 1u);  // kept
    EXPECT_EQ(overlay.LoadAreas().size(), 1u);
    // Road B, the only one of product 8, was replaced in the meantime. Asking for another product
    // also gives up the kept roads, so going back to 7 reads the store and finds C and D.
    EXPECT_EQ(overlay.LoadRoads(8).size(), 0u);  // another product reads again
    EXPECT_EQ(overlay.LoadRoads(7).size(), 2u);
    overlay.Reload();
    // The one area counted above was kept from before the second save; after Reload the empty list
    // is read.
    EXPECT_EQ(overlay.LoadAreas().size(), 0u);
    // With latitude first, the ring runs clockwise from the northwest corner: {10, 5}, {10, 20},
    // {0, 20}, {0, 5}. It has four points and does not repeat the first one at the end.
    EXPECT_EQ(app::BoxRing(Box(10, 0, 20, 5)),
              (std::vector<geo::Position_t>{{10, 5}, {10, 20}, {0, 20}, {0, 5}}));
}

} // namespace
