// The database operations with their notifications, journal actions and undo, unique names,
// queries and merging.
#include "UDB_TestSupport.h"

#include "udb/UDB_Actions.h"
#include "udb/UDB_TrackFilter.h"
#include "glo/GLO_MBString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <locale>
#include <random>
#include <thread>

namespace {

using namespace udb;

std::string TestStrings(std::uint32_t id)
{
    switch (id) {
    case kTrackLogNameString: return "Log";
    case kDefaultRouteNameString: return "Route";
    case kRouteFromToString: return "%0 to %1";
    default: return "#" + std::to_string(id);
    }
}

// Records every notification as a short text.
class Recorder_t : public StdObserver_t {
public:
    std::vector<std::string> seen;
    void WaypointInserted(const WaypointId_t& k, const Waypoint_t&) override { seen.push_back("wi " + k.name.GetText()); }
    void WaypointErased(const WaypointId_t& k) override { seen.push_back("we " + k.name.GetText()); }
    void WaypointUpdated(const WaypointId_t& k, const Waypoint_t&) override { seen.push_back("wu " + k.name.GetText()); }
    void WaypointKeyChanged(const WaypointId_t& a, const WaypointId_t& b) override
    {
        seen.push_back("wk " + a.name.GetText() + ">" + b.name.GetText());
    }
    void WaypointsCleared() override { seen.push_back("wc"); }
    void RouteInserted(const RouteId_t& k, const Route_t&) override { seen.push_back("ri " + k.name.GetText()); }
    void RouteUpdated(const RouteId_t& k, const Route_t&) override { seen.push_back("ru " + k.name.GetText()); }
    void RouteErased(const RouteId_t& k) override { seen.push_back("re " + k.name.GetText()); }
    void RouteKeyChanged(const RouteId_t& a, const RouteId_t& b) override
    {
        seen.push_back("rk " + a.name.GetText() + ">" + b.name.GetText());
    }
    void RoutesCleared() override { seen.push_back("rc"); }
    void ActiveRouteCleared() override { seen.push_back("ac"); }
    void ActiveRouteSet(const ActiveRoute_t&) override { seen.push_back("as"); }
    void TrackInserted(const TrackId_t& k, const Track_t&) override { seen.push_back("ti " + k.Text()); }
    void TrackPointsChanged(const TrackId_t&) override { seen.push_back("tpc"); }
    void TrackPointAppended(const TrackId_t&, const Trackpoint_t&) override { seen.push_back("tpa"); }
    void MapInserted(const Map_t& m) override { seen.push_back("mi " + m.name); }
    void MapSetUpdated(const MapSet_t& s) override { seen.push_back("ms " + s.name); }
    void ChangeStarting() override { seen.push_back("cs"); }
    void TransactionComplete(const std::uint32_t& flags) override { seen.push_back("tc " + std::to_string(flags)); }
};

class UdbDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = glo::SetStringLoader(&TestStrings);
        db.AddObserver(&recorder);
    }
    void TearDown() override
    {
        db.RemoveObserver(&recorder);
        glo::SetStringLoader(previous_);
    }
    WaypointId_t Add(const char* name, std::int32_t lat, std::int32_t lon, std::int32_t type = 0)
    {
        const WaypointId_t key(Name_t(name), type);
        db.InsertWaypoint(key, udbtest::WaypointAt(lat, lon));
        return key;
    }
    Route_t RouteOf(std::initializer_list<WaypointId_t> keys)
    {
        Route_t r;
        const WaypointId_t* previous = nullptr;
        for (const WaypointId_t& k : keys) {
            r.AppendWaypoint(k, previous ? Path_t(*previous, k, db) : Path_t());
            previous = &k;
        }
        return r;
    }
    // A copy of the tables for before/after comparisons.
    std::string Snapshot() const { return WriteDatabaseStreamForTest(); }
    std::string WriteDatabaseStreamForTest() const
    {
        std::stringbuf buffer;
        basic_ostream out(FileHeader(), &buffer);
        db.Write(out);
        return buffer.str();
    }

    glo::StringLoader_t previous_ = nullptr;
    Database_t db{Name_t("WPT"), 6};
    Recorder_t recorder;
};

TEST_F(UdbDatabase, TransactionsGroupChangesAndReportTheirFlags)
{
    journal::Journal_t journal;
    db.SetJournal(&journal);
    Add("A", 0, 0);
    db.InsertTrack(TrackId_t("T"), Track_t());
    db.EndTransaction();
    db.EndTransaction();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"cs", "wi A", "cs", "ti T", "tc 5", "tc 0"}));
    ASSERT_EQ(journal.Size(), 4u);
    EXPECT_TRUE(journal.At(0).IsTransactionStart());
    EXPECT_TRUE(journal.At(3).IsTransactionComplete());
    // One undo reverses both changes with one transaction notification.
    recorder.seen.clear();
    journal::Journal_t redo;
    db.SetJournal(&redo);
    db.Replay(journal);
    db.SetJournal(&journal);
    EXPECT_TRUE(db.GetWaypoints().empty());
    EXPECT_TRUE(db.GetTracks().empty());
    EXPECT_EQ(std::count(recorder.seen.begin(), recorder.seen.end(), "tc 5"), 1);
    EXPECT_TRUE(journal.IsEmpty());
    // Redo brings them back and leaves the redo journal empty.
    db.SetJournal(&journal);
    db.Replay(redo);
    EXPECT_EQ(db.GetWaypoints().size(), 1u);
    EXPECT_EQ(db.GetTracks().size(), 1u);
    EXPECT_TRUE(redo.IsEmpty());
    EXPECT_EQ(journal.Size(), 4u);
    db.SetJournal(nullptr);
}

TEST_F(UdbDatabase, ChecksComeBeforeChanges)
{
    Add("Harbour", 0, 0);
    recorder.seen.clear();
    EXPECT_THROW(db.InsertWaypoint(WaypointId_t(Name_t("Harbour"), 8), Waypoint_t()), KeyExists_t);
    EXPECT_THROW(db.UpdateWaypoint(WaypointId_t(Name_t("Nope")), Waypoint_t()), KeyNotFound_t);
    RouteId_t automatic;
    EXPECT_THROW(db.InsertRoute(automatic, Route_t()), InvalidRoute_t);
    RouteId_t named(Name_t("R"));
    EXPECT_THROW(db.InsertRoute(named, RouteOf({WaypointId_t(Name_t("Ghost"))})), KeyNotFound_t);
    EXPECT_TRUE(recorder.seen.empty());
    try {
        db.InsertWaypoint(WaypointId_t(Name_t("Harbour")), Waypoint_t());
    } catch (const KeyExists_t& e) {
        EXPECT_STREQ(e.what(), "Waypoint: Harbour already exists.");
    }
}

TEST_F(UdbDatabase, RoutesNameThemselvesAndTakeTheirGeneratedWaypointsAlong)
{
    const auto a = Add("A", 0, 0);
    const auto m = Add("M", 500, 500, WaypointId_t::kMapPoint);
    const auto b = Add("B", 1000, 1000);
    RouteId_t key;
    db.InsertRoute(key, RouteOf({a, m, b}));
    EXPECT_EQ(key.name.GetText(), "A to B");
    RouteId_t second;
    db.InsertRoute(second, RouteOf({a, b}));
    EXPECT_EQ(second.name.GetText(), "A to B 1");
    EXPECT_EQ(db.EraseWaypoint(m), 0u);  // used by a route
    EXPECT_EQ(db.RoutesUsingWaypoint(a).size(), 2u);
    db.SetActiveRoute(ActiveRoute_t{key, 7});
    EXPECT_THROW(db.SetActiveRoute(ActiveRoute_t{second, 1}), KeyExists_t);
    recorder.seen.clear();
    db.EraseRoute(key);
    // The map point went with its route; the user waypoints stay; the active route is cleared.
    EXPECT_EQ(db.GetWaypoints().count(m), 0u);
    EXPECT_EQ(db.GetWaypoints().size(), 2u);
    EXPECT_TRUE(db.GetActiveRoute().empty());
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"cs", "cs", "ac", "re A to B", "cs", "we M"}));
    // Renaming the first point of an automatic route renames the route.
    recorder.seen.clear();
    db.ChangeWaypointKey(a, WaypointId_t(Name_t("Start")));
    EXPECT_EQ(db.GetRoutes().begin()->first.name.GetText(), "Start to B");
    EXPECT_NE(std::find(recorder.seen.begin(), recorder.seen.end(), "rk A to B 1>Start to B"), recorder.seen.end());
    EXPECT_EQ(recorder.seen.back(), "wk A>Start");
}

TEST_F(UdbDatabase, AnUpdatedRouteTakesAlongTheGeneratedWaypointsItNoLongerNames)
{
    const auto a = Add("A", 0, 0);
    const auto c = Add("C", 700, 700);
    const auto b = Add("B", 1000, 1000);
    std::vector<WaypointId_t> m;
    for (const char* name : {"M3", "M1", "M2", "M4"}) m.push_back(Add(name, 300, 300, WaypointId_t::kMapPoint));
    RouteId_t key(Name_t("R"));
    const Route_t before = RouteOf({a, m[0], m[1], c, m[2], b, m[3]});
    db.InsertRoute(key, before);
    const std::size_t waypoints = db.GetWaypoints().size();
    // A refused update changes nothing.
    Route_t ghost = RouteOf({a});
    ghost.AppendWaypoint(WaypointId_t(Name_t("Ghost")), Path_t());
    EXPECT_THROW(db.UpdateRoute(key, ghost), KeyNotFound_t);
    EXPECT_EQ(db.GetRoutes().at(key).points.size(), before.points.size());
    EXPECT_EQ(db.GetWaypoints().size(), waypoints);

    journal::Journal_t journal;
    db.SetJournal(&journal);
    db.UpdateRoute(key, RouteOf({a, m[2], b, m[0]}));
    db.EndTransaction();
    // The map points it no longer names went; the one it kept and the user waypoint it dropped stay.
    for (const auto& [point, kept] : std::vector<std::pair<WaypointId_t, bool>>{
             {a, true}, {c, true}, {b, true}, {m[0], true}, {m[1], false}, {m[2], true}, {m[3], false}})
        EXPECT_EQ(db.GetWaypoints().count(point), kept ? 1u : 0u) << point.name.GetText();
    EXPECT_EQ(db.GetRoutes().at(key).points.size(), 4u);
    // Undone: the route as it was, with its points.
    journal::Journal_t redo;
    db.SetJournal(&redo);
    db.Replay(journal);
    db.SetJournal(nullptr);
    const Route_t& undone = db.GetRoutes().at(key);
    ASSERT_EQ(undone.points.size(), before.points.size());
    for (std::size_t i = 0; i < before.points.size(); ++i) EXPECT_EQ(undone.points[i].id.name.GetText(), before.points[i].id.name.GetText()) << i;
    EXPECT_EQ(db.GetWaypoints().size(), waypoints);
}

// What an update drops is erased when no route names it any more, whichever of the old route,
// the new one and the other routes is the longer list; undone, every point is back.
TEST_F(UdbDatabase, AnUpdateErasesTheDroppedPointsNoRouteNames)
{
    struct Case_t {
        const char* what;
        std::vector<const char*> before, after, other;
        std::vector<const char*> erased;
    } cases[] = {
        {"new route shorter", {"A", "M1", "M2", "B"}, {"A", "B"}, {}, {"M1", "M2"}},
        {"new route longer", {"A", "M1", "B"}, {"A", "M2", "M3", "M4", "B"}, {}, {"M1"}},
        {"new route longer, keeps one", {"A", "M1", "B"}, {"A", "M2", "M1", "M3", "B"}, {}, {}},
        {"a point named twice", {"A", "M1", "B", "M1"}, {"A", "M2", "M3", "M4", "M5", "B"}, {}, {"M1"}},
        {"another route names one", {"A", "M1", "M2", "B"}, {"A", "B"}, {"C", "M1"}, {"M2"}},
        {"a longer other route names it", {"A", "M1", "B"}, {"A", "B"}, {"C", "M2", "M3", "M4", "M1", "M5"}, {}},
        {"many dropped, a short other route", {"A", "M1", "M2", "M3", "M4", "M5", "B"}, {"A", "B"}, {"C", "M3"},
         {"M1", "M2", "M4", "M5"}},
        {"user waypoints stay", {"A", "C", "M1", "B"}, {"A", "B"}, {}, {"M1"}},
    };
    const auto routeOf = [this](const std::vector<const char*>& names) {
        Route_t r;
        for (const char* name : names) {
            const WaypointId_t key = db.GetWaypoints().find(WaypointId_t(Name_t(name)))->first;
            r.AppendWaypoint(key, r.points.empty() ? Path_t() : Path_t(r.points.back().id, key, db));
        }
        return r;
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        db.EraseAllWaypoints();
        // The generated points as a calculation leaves them: each named by a route, those of
        // the new route stored in the update's transaction.
        const auto addPoints = [this](const std::vector<const char*>& names) {
            for (const char* name : names)
                if (db.GetWaypoints().count(WaypointId_t(Name_t(name))) == 0)
                    Add(name, 100, 100, name[0] == 'M' ? WaypointId_t::kMapPoint : WaypointId_t::kUser);
        };
        for (const char* name : {"A", "B", "C"}) Add(name, 0, 0);
        addPoints(c.before);
        addPoints(c.other);
        RouteId_t key(Name_t("R")), other(Name_t("O"));
        db.InsertRoute(key, routeOf(c.before));
        if (!c.other.empty()) db.InsertRoute(other, routeOf(c.other));
        db.EndTransaction();
        const std::string before = Snapshot();
        std::vector<WaypointId_t> present;
        for (const auto& entry : db.GetWaypoints()) present.push_back(entry.first);
        journal::Journal_t journal;
        db.SetJournal(&journal);
        addPoints(c.after);
        db.UpdateRoute(key, routeOf(c.after));
        db.EndTransaction();
        db.SetJournal(nullptr);
        std::vector<std::string> erased;
        for (const WaypointId_t& was : present)
            if (db.GetWaypoints().count(was) == 0) erased.push_back(was.name.GetText());
        EXPECT_EQ(erased, std::vector<std::string>(c.erased.begin(), c.erased.end()));
        db.Replay(journal);
        EXPECT_EQ(Snapshot(), before);
    }
}

// A route naming a waypoint the table lacks is refused, wherever the missing name sorts among
// the points before it (right after one of them, between two, before all); nothing changes.
TEST_F(UdbDatabase, AnUpdateNamingAMissingWaypointIsRefused)
{
    const auto a = Add("A", 0, 0);
    std::vector<WaypointId_t> m;
    for (const char* name : {"M1", "M2", "M3", "M5"}) m.push_back(Add(name, 100, 100, WaypointId_t::kMapPoint));
    RouteId_t key(Name_t("R"));
    db.InsertRoute(key, RouteOf({a, m[0], m[1]}));
    db.EndTransaction();
    const std::string before = Snapshot();
    const WaypointId_t missing[] = {WaypointId_t(Name_t("M4"), WaypointId_t::kMapPoint), WaypointId_t(Name_t("M15")),
                                    WaypointId_t(Name_t("0")), WaypointId_t(Name_t("Z"))};
    for (const WaypointId_t& ghost : missing) {
        SCOPED_TRACE(ghost.name.GetText());
        for (std::size_t at = 1; at <= m.size(); ++at) {
            Route_t route;
            route.points.emplace_back(a, Path_t());
            for (std::size_t i = 0; i < m.size(); ++i) {
                if (i + 1 == at) route.points.emplace_back(ghost, Path_t());
                route.points.emplace_back(m[i], Path_t());
            }
            recorder.seen.clear();
            try {
                db.UpdateRoute(key, route);
                ADD_FAILURE() << "accepted with the missing point at " << at;
            } catch (const KeyNotFound_t& e) {
                EXPECT_NE(std::string(e.what()).find(ghost.name.GetText()), std::string::npos) << e.what();
            }
            EXPECT_TRUE(recorder.seen.empty());
            EXPECT_EQ(Snapshot(), before);
        }
    }
    // Without the missing point the same route is taken.
    db.UpdateRoute(key, RouteOf({a, m[0], m[1], m[2], m[3], m[0]}));
    EXPECT_EQ(db.GetRoutes().at(key).points.size(), 6u);
}

// Generated names follow the prefix and length as they stand at each call, also when they
// change between names (the prefix cut to a length is kept from one name to the next).
TEST_F(UdbDatabase, GeneratedNamesFollowPrefixAndLengthChanges)
{
    struct Step_t {
        const char* prefix;  // null: the defaults stay; otherwise set with length
        std::uint32_t length;
        std::uint32_t ofLength;  // 0: MakeUniqueWaypointName, else ...OfLength(ofLength)
        const char* name;
    } steps[] = {
        {nullptr, 0, 0, "WPT001"}, {nullptr, 0, 6, "WPT002"}, {nullptr, 0, 4, "W003"},   {nullptr, 0, 0, "WPT004"},
        {"ROUTE", 7, 0, "ROUT005"}, {nullptr, 0, 6, "ROU006"}, {"ROUTE", 4, 0, "R007"},   {"", 6, 0, "008"},
        {"AB", 8, 0, "AB009"},      {nullptr, 0, 3, "010"},     {nullptr, 0, 0, "AB011"},
    };
    for (const Step_t& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.prefix != nullptr) db.SetWaypointNameDefaults(Name_t(step.prefix), step.length);
        WaypointId_t w;
        if (step.ofLength == 0)
            db.MakeUniqueWaypointName(w);
        else
            db.MakeUniqueWaypointNameOfLength(step.ofLength, w);
        EXPECT_EQ(w.name.GetText(), step.name);
        db.InsertWaypoint(w, Waypoint_t());
    }
}


// A run of uniquely named inserts names and stores what naming and inserting one waypoint after
// the other does, whatever waypoints lie between or on the numbered names and whatever place
// is given as the one before (also a wrong one).
TEST_F(UdbDatabase, UniquelyNamedInsertsMatchNamingThenInserting)
{
    enum class After_t { kPrevious, kEnd, kFirst };
    struct Case_t {
        const char* what;
        std::vector<const char*> existing;
        int count;
        After_t after;
    } cases[] = {
        {"an empty table", {}, 5, After_t::kPrevious},
        {"names taken on the way and one between two numbers", {"WPT003", "WPT004", "WPT005A", "WPT010", "ZZZ"}, 12, After_t::kPrevious},
        {"past 999", {"WPT1000", "WPT1002"}, 1005, After_t::kPrevious},
        {"no place given", {"WPT002", "WPT005A"}, 8, After_t::kEnd},
        {"a wrong place given", {"AAA", "WPT002", "WPT005A"}, 8, After_t::kFirst},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        Database_t oneByOne(Name_t("WPT"), 6), inRun(Name_t("WPT"), 6);
        for (const char* name : c.existing) {
            oneByOne.InsertWaypoint(WaypointId_t(Name_t(name)), Waypoint_t());
            inRun.InsertWaypoint(WaypointId_t(Name_t(name)), Waypoint_t());
        }
        auto after = inRun.GetWaypoints().end();
        for (int i = 0; i < c.count; ++i) {
            const Waypoint_t record(geo::Position_t(i, -i), 0.0, "", {}, -1);
            WaypointId_t expected;
            expected.refBytes[0] = 31;
            WaypointNode_t node = MakeWaypointNode(expected, Waypoint_t(record));
            oneByOne.MakeUniqueWaypointNameOfLength(6, expected);
            oneByOne.InsertNewWaypoint(expected, record);
            if (c.after == After_t::kEnd) after = inRun.GetWaypoints().end();
            if (c.after == After_t::kFirst) after = inRun.GetWaypoints().begin();
            after = inRun.InsertUniquelyNamedWaypoint(6, node, after);
            ASSERT_TRUE(node.empty());
            ASSERT_EQ(after->first.name.GetText(), expected.name.GetText()) << "waypoint " << i;
            EXPECT_EQ(after->first.refBytes[0], 31);
        }
        ASSERT_EQ(inRun.GetWaypoints().size(), oneByOne.GetWaypoints().size());
        auto a = oneByOne.GetWaypoints().begin();
        for (auto b = inRun.GetWaypoints().begin(); b != inRun.GetWaypoints().end(); ++a, ++b) {
            EXPECT_EQ(a->first.name.GetText(), b->first.name.GetText());
            EXPECT_EQ(a->second.position.GetLatitude(), b->second.position.GetLatitude());
        }
    }
}

// The tables as text: every key field, the position and the routes' point names (not the
// times, which the inserts take from the clock).
std::string Describe(const Database_t& db)
{
    std::string text;
    for (const auto& [key, w] : db.GetWaypoints()) {
        text += key.name.GetText() + " " + std::to_string(key.type) + " " + std::to_string(key.refBytes[0]) + " " +
                std::to_string(w.position.GetLatitude()) + ";";
    }
    for (const auto& [key, route] : db.GetRoutes()) {
        text += "|" + key.name.GetText() + ":";
        for (const RouteWaypoint_t& p : route.points) text += p.id.name.GetText() + ",";
    }
    return text;
}

// A calculated route's points stored as one run leave the database, the undo and the redo of
// the calculation and what an observer of single inserts hears exactly as storing them one by
// one does, in one journal entry; an observer of runs hears of the run once.
TEST(UdbWaypointRun, StoresUndoesAndRedoesAsOneByOne)
{
    struct Case_t {
        const char* what;
        std::vector<const char*> existing;  // user waypoints; the first two are the route's ends
        bool routeStored;                   // the route exists before and is updated
        int count;
        std::int32_t type;  // a route's own points go with it; user points only by their own undo
    } cases[] = {
        {"a new route", {"A", "B"}, false, 4, WaypointId_t::kUser},
        {"a stored route, names taken on the way", {"A", "B", "WPT002", "WPT004"}, true, 5, WaypointId_t::kUser},
        {"a stored route's own points", {"A", "B", "WPT003"}, true, 3, WaypointId_t::kMapIntersection},
        {"a new route's own points", {"A", "B"}, false, 2, WaypointId_t::kMapIntersection},
        {"no points", {"A", "B"}, true, 0, WaypointId_t::kUser},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        struct Side_t {
            Database_t db{Name_t("WPT"), 6};
            journal::Journal_t undo, redo;
            Recorder_t recorder;
        } oneByOne, inRun;
        for (Side_t* side : {&oneByOne, &inRun}) {
            side->db.AddObserver(&side->recorder);
            for (const char* name : c.existing) side->db.InsertWaypoint(WaypointId_t(Name_t(name)), udbtest::WaypointAt(1, 1));
            RouteId_t key(Name_t("R"));
            Route_t ends;
            for (const char* name : {"A", "B"}) ends.AppendWaypoint(WaypointId_t(Name_t(name)), Path_t());
            if (c.routeStored) side->db.InsertRoute(key, ends);
            side->db.EndTransaction();
            side->db.SetJournal(&side->undo);
        }
        // The change starts once for the run, not once a point; the rest is heard alike.
        const auto Heard = [](const Side_t& side) {
            std::vector<std::string> seen = side.recorder.seen;
            seen.erase(std::remove(seen.begin(), seen.end(), "cs"), seen.end());
            return seen;
        };
        // The calculation: the generated points, then the route through them, in one transaction.
        const auto calculate = [&](Side_t& side, bool run) {
            std::vector<WaypointNode_t> nodes;
            for (int i = 0; i < c.count; ++i) {
                WaypointId_t key;
                key.type = c.type;
                key.refBytes[0] = 31;
                nodes.push_back(MakeWaypointNode(key, udbtest::WaypointAt(100 + i, 7)));
            }
            std::vector<WaypointId_t> keys{WaypointId_t(Name_t("A"))};
            if (run) {
                std::vector<WaypointNode_t*> pointers;
                for (WaypointNode_t& n : nodes) pointers.push_back(&n);
                for (const auto& at : side.db.InsertUniquelyNamedWaypoints(6, pointers)) keys.push_back(at->first);
            } else {
                auto after = side.db.GetWaypoints().end();
                for (WaypointNode_t& n : nodes) keys.push_back((after = side.db.InsertUniquelyNamedWaypoint(6, n, after))->first);
            }
            keys.push_back(WaypointId_t(Name_t("B")));
            Route_t route;
            for (const WaypointId_t& k : keys) route.AppendWaypoint(k, Path_t());
            RouteId_t key(Name_t("R"));
            if (c.routeStored)
                side.db.UpdateRoute(key, route);
            else
                side.db.InsertRoute(key, route);
            side.db.EndTransaction();
        };
        const auto step = [&](const char* what, const std::function<void(Side_t&)>& act) {
            SCOPED_TRACE(what);
            for (Side_t* side : {&oneByOne, &inRun}) {
                side->recorder.seen.clear();
                act(*side);
            }
            EXPECT_EQ(Describe(inRun.db), Describe(oneByOne.db));
            EXPECT_EQ(Heard(inRun), Heard(oneByOne));
        };
        const std::string before = Describe(oneByOne.db);
        calculate(oneByOne, false);
        calculate(inRun, true);
        EXPECT_EQ(Describe(inRun.db), Describe(oneByOne.db));
        EXPECT_EQ(Heard(inRun), Heard(oneByOne));
        EXPECT_EQ(inRun.undo.Size(), oneByOne.undo.Size() - (c.count > 1 ? c.count - 1 : 0)) << "one entry for the run";
        const auto undo = [](Side_t& s) {
            s.db.SetJournal(&s.redo);
            s.db.Replay(s.undo);
            s.db.SetJournal(&s.undo);
        };
        const auto redo = [](Side_t& s) { s.db.Replay(s.redo); };
        step("undo", undo);
        EXPECT_EQ(Describe(inRun.db), before);
        step("redo", redo);
        if (c.count > 0) EXPECT_NE(Describe(inRun.db), before);
        step("undo again", undo);
        EXPECT_EQ(Describe(inRun.db), before);
        EXPECT_TRUE(inRun.undo.IsEmpty());
        for (Side_t* side : {&oneByOne, &inRun}) side->db.RemoveObserver(&side->recorder);
    }
}

TEST(UdbWaypointRun, ObserverOfRunsHearsItOnce)
{
    struct Runs_t : StdObserver_t {
        std::vector<std::string> seen;
        void WaypointInserted(const WaypointId_t& k, const Waypoint_t&) override { seen.push_back("wi " + k.name.GetText()); }
        void WaypointsInserted(const std::vector<const WaypointEntry_t*>& entries) override
        {
            std::string names = "run";
            for (const WaypointEntry_t* e : entries) names += " " + e->first.name.GetText();
            seen.push_back(names);
        }
    } runs;
    Database_t db(Name_t("WPT"), 6);
    db.AddObserver(&runs);
    db.InsertWaypoint(WaypointId_t(Name_t("WPT002")), Waypoint_t());
    std::vector<WaypointNode_t> nodes;
    for (int i = 0; i < 3; ++i) nodes.push_back(MakeWaypointNode(WaypointId_t(), udbtest::WaypointAt(i, i)));
    const auto stored = db.InsertUniquelyNamedWaypoints(6, {&nodes[0], &nodes[1], &nodes[2]});
    EXPECT_EQ(runs.seen, (std::vector<std::string>{"wi WPT002", "run WPT001 WPT003 WPT004"}));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2]->second.position.GetLatitude(), udbtest::WaypointAt(2, 2).position.GetLatitude());
    for (const WaypointNode_t& n : nodes) EXPECT_TRUE(n.empty());
    // A run whose key is stored already changes nothing.
    EXPECT_THROW(db.InsertWaypoints({WaypointRecord_t(WaypointId_t(Name_t("Z")), Waypoint_t()),
                                     WaypointRecord_t(WaypointId_t(Name_t("WPT003")), Waypoint_t())}),
                 KeyExists_t);
    EXPECT_EQ(db.GetWaypoints().size(), 4u);
    db.RemoveObserver(&runs);
}

TEST_F(UdbDatabase, GeneratedNames)
{
    RouteId_t r(Name_t("Trip"));
    db.MakeRouteKeyUnique(r);
    EXPECT_EQ(r.name.GetText(), "Trip 1");
    TrackId_t t("Walk");
    db.MakeTrackKeyUnique(t);
    EXPECT_EQ(t.Text(), "Walk 001");
    WaypointId_t w;
    db.MakeUniqueWaypointName(w);
    EXPECT_EQ(w.name.GetText(), "WPT001");
    db.MakeUniqueWaypointNameOfLength(3, w);
    EXPECT_EQ(w.name.GetText(), "002");
    EXPECT_EQ(db.GetWaypointNameLength(), 6u);
    // Unique names across databases, cut to the shortest name length.
    Database_t other(Name_t("X"), 8);
    db.InsertWaypoint(WaypointId_t(Name_t("Breakw")), Waypoint_t());
    for (int i = 1; i <= 9; ++i) db.InsertWaypoint(WaypointId_t(Name_t("Break" + std::to_string(i))), Waypoint_t());
    struct Row_t {
        const char* name;
        const char* unique;
    } rows[] = {{"Breakwater", "Brea10"}, {"Camp Site", "CampS"}, {"Bay", "Bay"}};
    for (const Row_t& row : rows) {
        WaypointId_t key(Name_t(row.name));
        MakeWaypointNameUniqueIn(key, {&db, &other});
        EXPECT_EQ(key.name.GetText(), row.unique);
    }
    Database_t wide(Name_t("X"), 15);
    WaypointId_t camp(Name_t("Camp Site"));
    MakeWaypointNameUnique(wide, camp);
    EXPECT_EQ(camp.name.GetText(), "CampSite");
    EXPECT_THROW(MakeWaypointNameUniqueIn(camp, {}), glo::Assert_t);
}

// The names the rule gives, found the plain way: the base cut to the limit, then the suffixes
// 1, 2, 3 ... tried from 1 each time.
std::string FirstFreeNameOf(const Database_t& db, const std::string& base)
{
    const std::uint32_t limit = db.GetWaypointNameLength();
    for (std::uint64_t counter = 0;; ++counter) {
        const std::string suffix = counter == 0 ? std::string() : std::to_string(counter);
        const std::size_t keep = suffix.size() >= limit ? 0 : limit - suffix.size();
        WaypointId_t key(Name_t(glo::MbSubstringNoBlanks(base, 0, keep, std::locale()) + suffix));
        if (db.GetWaypoints().count(key) == 0) return key.name.GetText();
    }
}

// Many waypoints of one name cost one look-up each, and still get the names the plain search
// gives: the lowest free one, also after waypoints were erased, renamed or undone.
TEST_F(UdbDatabase, UniqueNamesAreTheLowestFreeOnesWhateverCameBetween)
{
    for (const std::uint32_t limit : {6u, 3u}) {
        SCOPED_TRACE(limit);
        Database_t target(Name_t("WPT"), limit);
        std::mt19937 random(35);
        const char* bases[] = {"Breakwater", "Camp Site", "Bay", ""};
        std::vector<WaypointId_t> stored;
        for (int step = 0; step < 1500; ++step) {
            const unsigned what = random() % 10;
            if (what < 7 || stored.empty()) {
                const std::string base = bases[random() % 4];
                WaypointId_t key{Name_t(base)};
                if (base.empty()) {
                    // An empty name takes a generated one; the plain search starts from that.
                    MakeWaypointNameUnique(target, key);
                } else {
                    const std::string expected = FirstFreeNameOf(target, base);
                    MakeWaypointNameUnique(target, key);
                    ASSERT_EQ(key.name.GetText(), expected) << "step " << step;
                }
                target.InsertWaypoint(key, Waypoint_t());
                stored.push_back(key);
            } else if (what < 8) {
                const std::size_t i = random() % stored.size();
                ASSERT_EQ(target.EraseWaypoint(stored[i]), 1u);
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (what < 9) {
                const std::size_t i = random() % stored.size();
                const WaypointId_t renamed(Name_t("R" + std::to_string(step)));
                target.ChangeWaypointKey(stored[i], renamed);
                stored[i] = renamed;
            } else {
                // An insertion undone: its name is free again.
                journal::Journal_t undo, redo;
                target.EndTransaction();
                target.SetJournal(&undo);
                WaypointId_t key(Name_t("Bay"));
                MakeWaypointNameUnique(target, key);
                target.InsertWaypoint(key, Waypoint_t());
                target.EndTransaction();
                target.SetJournal(&redo);
                target.Replay(undo);
                target.SetJournal(nullptr);
                ASSERT_EQ(target.GetWaypoints().count(key), 0u);
            }
        }
    }
}

TEST_F(UdbDatabase, TrackLogAndMapSet)
{
    const Trackpoint_t p(geo::Position_t(0, 0), glo::Time_t::FromSeconds(100));
    db.AppendActiveTrackPoint(p, NullFilter_t());
    db.AppendActiveTrackPoint(p, NullFilter_t());
    ASSERT_TRUE(db.GetTrackLogKey().IsSet());
    EXPECT_EQ(db.GetTrackLogKey().Get().Text(), "Log 001");
    EXPECT_EQ(db.GetTracks().begin()->second.PointCount(), 2u);
    db.EraseTrack(db.GetTrackLogKey().Get());
    db.AppendActiveTrackPoint(p, NullFilter_t());
    EXPECT_EQ(db.GetTrackLogKey().Get().Text(), "Log 002");

    recorder.seen.clear();
    db.InsertMap(Map_t(1, 2, "North"));
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"cs", "cs", "ms North", "mi North"}));
    for (std::uint32_t i = 3; i < 20; ++i) db.InsertMap(Map_t(1, i, "Map number " + std::to_string(i)));
    EXPECT_EQ(db.GetMapSet().name.size(), 50u);
    EXPECT_THROW(db.InsertMap(Map_t(1, 2, "again")), KeyExists_t);
}

TEST_F(UdbDatabase, NestedJournalsMergeOrRollBack)
{
    journal::Journal_t document;
    db.SetJournal(&document);
    const std::string before = Snapshot();
    {
        journal::UndoJournal_t dialog(db);
        for (const char* name : {"A", "B", "C"}) {
            Add(name, 1, 1);
            db.EndTransaction();
        }
    }
    // OK: one transaction in the document's journal (one start, three complete markers).
    ASSERT_EQ(document.Size(), 7u);
    std::size_t starts = 0;
    for (std::size_t i = 0; i < document.Size(); ++i) starts += document.At(i).IsTransactionStart() ? 1 : 0;
    EXPECT_EQ(starts, 1u);
    db.SetJournal(nullptr);
    db.Replay(document);
    EXPECT_EQ(Snapshot(), before);
    // Cancel: merged and replayed, nothing left anywhere.
    db.SetJournal(&document);
    {
        journal::UndoJournal_t dialog(db);
        Add("D", 1, 1);
        db.EndTransaction();
        Add("E", 1, 1);
        db.EndTransaction();
        dialog.MergeTransactions();
        journal::JournalRestorer_t none(db, nullptr);
        db.Replay(dialog);
        EXPECT_TRUE(dialog.IsEmpty());
    }
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(Snapshot(), before);
    // Rollback of an open transaction records nothing; after EndTransaction it does nothing.
    {
        journal::UndoJournal_t dialog(db);
        Add("F", 1, 1);
        dialog.Rollback();
        EXPECT_TRUE(db.GetWaypoints().empty());
        EXPECT_TRUE(dialog.IsEmpty());
        Add("G", 1, 1);
        db.EndTransaction();
        dialog.Rollback();
        EXPECT_EQ(db.GetWaypoints().size(), 1u);
    }
    db.SetJournal(nullptr);
}

TEST_F(UdbDatabase, BulkChangesClearTheUndoHistory)
{
    // Without this, undoing the insertion of a route after EraseAllWaypoints would meet a missing
    // waypoint half-way through the transaction.
    journal::Journal_t journal;
    db.SetJournal(&journal);
    const auto a = Add("A", 0, 0);
    const auto b = Add("B", 1, 1);
    RouteId_t key(Name_t("R"));
    db.InsertRoute(key, RouteOf({a, b}));
    db.EndTransaction();
    db.EraseAllWaypoints();
    db.EndTransaction();
    EXPECT_TRUE(journal.IsEmpty());
    EXPECT_NO_THROW(db.Replay(journal));
    db.SetJournal(nullptr);
}

TEST_F(UdbDatabase, BroadcasterDefersRegistrations)
{
    struct Leaver_t : StdObserver_t {
        Database_t* db = nullptr;
        int completes = 0;
        void TransactionComplete(const std::uint32_t&) override
        {
            ++completes;
            db->RemoveObserver(this);
        }
    } leaver;
    struct Thrower_t : StdObserver_t {
        void WaypointInserted(const WaypointId_t&, const Waypoint_t&) override { throw std::runtime_error("no"); }
    } thrower;
    leaver.db = &db;
    db.AddObserver(&leaver);
    db.AddObserver(&leaver);
    db.EndTransaction();
    db.EndTransaction();
    EXPECT_EQ(leaver.completes, 1);
    db.AddObserver(&thrower);
    EXPECT_THROW(Add("A", 0, 0), std::runtime_error);
    db.RemoveObserver(&thrower);
    recorder.seen.clear();
    Add("B", 0, 0);  // the broadcaster is not left busy
    EXPECT_EQ(recorder.seen.back(), "wi B");
    {
        Detach_t deaf(recorder, db);
        Add("C", 0, 0);
    }
    EXPECT_EQ(recorder.seen.back(), "wi B");
}

TEST_F(UdbDatabase, Queries)
{
    Add("West", 0, -5000);
    Add("Edge", 1000, 1000);
    Add("Dateline", 0, 0x7FFFFF00);
    const auto far = Add("Far", 200000, 200000);
    EXPECT_EQ(db.WaypointsInBox(geo::Box_t(1000, -1000, 1000, -10000)).size(), 2u);  // edges included
    EXPECT_TRUE(db.WaypointsInBox(geo::Box_t()).empty());
    // A box across the 180-degree meridian (west edge above east edge).
    const auto across = db.WaypointsInBox(geo::Box_t(100, -100, static_cast<std::int32_t>(0x80000100), 0x7FFFF000));
    EXPECT_EQ(across.size(), 1u);
    EXPECT_EQ(across.begin()->name.GetText(), "Dateline");
    Waypoint_t alarm = db.GetWaypoints().at(far);
    alarm.proximity.Assign(100.0);
    db.UpdateWaypoint(far, alarm);
    const std::int32_t hundredMetres = static_cast<std::int32_t>(100 / 0.009330691929342794);
    EXPECT_EQ(db.WaypointsNear(geo::Box_t(200000 + hundredMetres - 10, 200000, 200010, 200000)).size(), 1u);
    EXPECT_TRUE(db.WaypointsNear(geo::Box_t(200000 + hundredMetres + 500, 200000 + hundredMetres + 100, 200010, 200000)).empty());
    const auto near = db.WaypointsMatching(geo::Circle_t(geo::Position_t(0, 0), 6000));
    EXPECT_EQ(near.size(), 2u);
    EXPECT_FALSE(db.HasNoUserWaypoints());
    EXPECT_FALSE(db.GetBounds().IsEmpty());
    // Every change is seen by the next query.
    const geo::Box_t box(1000, -1000, 1000, -10000);
    db.UpdateWaypoint(WaypointId_t(Name_t("West")), udbtest::WaypointAt(50000, 50000));
    EXPECT_EQ(db.WaypointsInBox(box).size(), 1u);
    db.ChangeWaypointKey(WaypointId_t(Name_t("Edge")), WaypointId_t(Name_t("Corner")));
    EXPECT_EQ(db.WaypointsInBox(box).begin()->name.GetText(), "Corner");
    db.EraseWaypoint(WaypointId_t(Name_t("Corner")));
    EXPECT_TRUE(db.WaypointsInBox(box).empty());
    Add("Again", 0, 0);
    EXPECT_EQ(db.WaypointsMatching(geo::Circle_t(geo::Position_t(0, 0), 10)).size(), 1u);
}

// A snapshot holds the tables as they were, writes the same bytes, and is written on another
// thread while the database goes on changing (the sanitizers watch the shared track points).
TEST_F(UdbDatabase, ASnapshotIsWrittenElsewhereWhileTheDatabaseChanges)
{
    const WaypointId_t a = Add("A", 0, 0);
    const WaypointId_t b = Add("B", 1000, 1000);
    RouteId_t route(Name_t("AB"));
    db.InsertRoute(route, RouteOf({a, b}));
    Track_t track;
    for (int i = 0; i < 5000; ++i) track.AppendPoint(Trackpoint_t(geo::Position_t(i * 10, 0), {}));
    db.InsertTrack(TrackId_t(Name_t("T")), track);
    Map_t map;
    map.name = "Map";
    db.InsertMap(map);
    db.EndTransaction();
    const std::string before = WriteDatabaseStreamForTest();
    recorder.seen.clear();
    const std::unique_ptr<Database_t> snapshot = db.Snapshot();
    EXPECT_TRUE(recorder.seen.empty());  // the database heard nothing
    std::string written;
    std::thread writer([&] {
        std::stringbuf buffer;
        basic_ostream out(FileHeader(), &buffer);
        snapshot->Write(out);
        written = buffer.str();
    });
    // Meanwhile: points appended, the track erased, a waypoint moved.
    const TrackId_t key(Name_t("T"));
    Track_t longer = db.GetTracks().find(key)->second;
    for (int i = 0; i < 1000; ++i) longer.AppendPoint(Trackpoint_t(geo::Position_t(-i, 5), {}));
    db.UpdateTrack(key, longer);
    db.UpdateWaypoint(a, udbtest::WaypointAt(7, 7));
    db.EraseTrack(key);
    db.EndTransaction();
    writer.join();
    EXPECT_EQ(before, written);
    EXPECT_EQ(1u, snapshot->GetTracks().size());
    EXPECT_EQ(5000u, snapshot->GetTracks().begin()->second.PointCount());
    EXPECT_EQ(0u, db.GetTracks().size());
    EXPECT_EQ(1u, snapshot->GetMaps().size());
    EXPECT_EQ(1u, snapshot->GetRoutes().size());
}

TEST_F(UdbDatabase, MergingAnIdenticalDatabaseChangesNothing)
{
    Database_t other(Name_t("WPT"), 6);
    for (Database_t* d : {&db, &other}) {
        d->InsertWaypoint(WaypointId_t(Name_t("A")), udbtest::WaypointAt(0, 0));
        d->InsertWaypoint(WaypointId_t(Name_t("B")), udbtest::WaypointAt(9, 9));
        RouteId_t key(Name_t("R"));
        Route_t r;
        r.AppendWaypoint(WaypointId_t(Name_t("A")), Path_t());
        r.AppendWaypoint(WaypointId_t(Name_t("B")), Path_t(WaypointId_t(Name_t("A")), WaypointId_t(Name_t("B")), *d));
        d->InsertRoute(key, r);
    }
    const std::string before = Snapshot();
    WaypointRemap_t remap;
    EXPECT_TRUE(db.MergeWaypoints(other, remap).empty());
    EXPECT_TRUE(db.MergeRoutes(other, remap).empty());
    EXPECT_TRUE(db.MergeTracks(other).empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UdbDatabase, MergingRenamesCollidingWaypoints)
{
    // An incoming user waypoint named like an existing map waypoint: the existing one moves aside.
    db.InsertWaypoint(WaypointId_t(Name_t("Buoy"), WaypointId_t::kMapPoint), udbtest::WaypointAt(1, 1));
    // An incoming map waypoint named like an existing user waypoint: a new name when its route brings it in.
    db.InsertWaypoint(WaypointId_t(Name_t("Pier")), udbtest::WaypointAt(2, 2));
    Database_t other(Name_t("WPT"), 6);
    other.InsertWaypoint(WaypointId_t(Name_t("Buoy")), udbtest::WaypointAt(5, 5));
    const WaypointId_t pier(Name_t("Pier"), WaypointId_t::kMapPoint);
    other.InsertWaypoint(pier, udbtest::WaypointAt(6, 6));
    other.InsertWaypoint(WaypointId_t(Name_t("Home")), udbtest::WaypointAt(7, 7));
    RouteId_t key(Name_t("Out"));
    Route_t r;
    r.AppendWaypoint(WaypointId_t(Name_t("Home")), Path_t());
    r.AppendWaypoint(pier, Path_t());
    other.InsertRoute(key, r);
    WaypointRemap_t remap;
    EXPECT_TRUE(db.MergeWaypoints(other, remap).empty());
    EXPECT_TRUE(db.MergeRoutes(other, remap).empty());
    const auto& w = db.GetWaypoints();
    EXPECT_EQ(w.find(WaypointId_t(Name_t("Buoy")))->first.type, WaypointId_t::kUser);
    EXPECT_EQ(w.find(WaypointId_t(Name_t("Buoy")))->second, udbtest::WaypointAt(5, 5));
    EXPECT_EQ(w.size(), 5u);  // Buoy, the moved map Buoy, Pier, Home and the renamed map Pier
    const Route_t& merged = db.GetRoutes().at(RouteId_t(Name_t("Out")));
    EXPECT_NE(merged.points[1].id.name.GetText(), "Pier");
    EXPECT_EQ(w.at(merged.points[1].id), udbtest::WaypointAt(6, 6));
    EXPECT_EQ(remap.size(), 1u);
}

// A route moves to a new key as it is, after one check: a free name, an automatic key (named
// after its ends), the name it has; a taken name is refused with the route where it was and
// nothing told; undone, the old key is back.
TEST_F(UdbDatabase, ARouteChangesItsKeyOrStaysWhereItWas)
{
    const auto a = Add("A", 0, 0);
    const auto b = Add("B", 1000, 1000);
    const auto via = Add("C", 500, 500);
    RouteId_t taken(Name_t("Taken"));
    db.InsertRoute(taken, RouteOf({b, a}));
    db.EndTransaction();
    const struct {
        const char* what;
        RouteId_t to;
        const char* stored;  // the name after the change (null: refused)
        std::vector<std::string> told;
    } cases[] = {
        {"a free name", RouteId_t(Name_t("Coast")), "Coast", {"cs", "rk R>Coast", "tc 2"}},
        {"an automatic key", RouteId_t(), "A to B", {"cs", "rk R>A to B", "tc 2"}},
        {"the name it has", RouteId_t(Name_t("R")), "R", {"tc 0"}},
        {"a taken name", RouteId_t(Name_t("Taken")), nullptr, {"tc 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RouteId_t key(Name_t("R"));
        db.InsertRoute(key, RouteOf({a, via, b}));
        db.EndTransaction();
        const Route_t stored = db.GetRoutes().at(key);
        const std::string before = Snapshot();
        journal::Journal_t journal;
        db.SetJournal(&journal);
        recorder.seen.clear();
        if (c.stored != nullptr)
            db.ChangeRouteKey(key, c.to);
        else
            EXPECT_THROW(db.ChangeRouteKey(key, c.to), KeyExists_t);
        db.EndTransaction();
        EXPECT_EQ(recorder.seen, c.told);
        const RouteId_t now(Name_t(c.stored != nullptr ? c.stored : "R"));
        ASSERT_EQ(db.GetRoutes().count(now), 1u);
        EXPECT_EQ(db.GetRoutes().at(now).points.size(), stored.points.size());
        EXPECT_EQ(db.GetRoutes().find(now)->first.IsAutomatic(), c.to.IsAutomatic() && c.stored != nullptr);
        EXPECT_EQ(db.GetRoutes().size(), 2u);
        db.SetJournal(nullptr);
        if (!journal.IsEmpty()) db.Replay(journal);
        EXPECT_EQ(Snapshot(), before);
        db.EraseRoute(key);
        db.EndTransaction();
    }
}

// Undone (or rolled back), a route change leaves the waypoints as they were before it: a
// waypoint made from a map feature (a map point of its own that no route named) which the change
// put into a route stays, and the points the change itself made go; redone, all is as after it.
TEST_F(UdbDatabase, UndoingARouteChangeKeepsTheMapPointsStoredBeforeIt)
{
    const auto a = Add("A", 0, 0);
    const auto b = Add("B", 1000, 1000);
    const auto p = Add("Bakery", 500, 500, WaypointId_t::kMapPoint);
    RouteId_t key(Name_t("R"));
    db.InsertRoute(key, RouteOf({a, b}));
    db.EndTransaction();
    const struct {
        const char* what;
        std::function<void(const WaypointId_t& made)> change;
    } changes[] = {
        {"an update", [&](const WaypointId_t& made) { db.UpdateRoute(key, RouteOf({a, p, made, b})); }},
        {"a new route", [&](const WaypointId_t& made) {
             RouteId_t other(Name_t("Other"));
             db.InsertRoute(other, RouteOf({p, made, a}));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const std::string before = Snapshot();
        journal::Journal_t journal, redo;
        db.SetJournal(&journal);
        c.change(Add("M1", 700, 700, WaypointId_t::kMapPoint));
        db.EndTransaction();
        const std::string after = Snapshot();
        db.SetJournal(&redo);
        db.Replay(journal);
        EXPECT_EQ(db.GetWaypoints().count(p), 1u);
        EXPECT_EQ(db.GetWaypoints().count(WaypointId_t(Name_t("M1"), WaypointId_t::kMapPoint)), 0u);
        EXPECT_EQ(Snapshot(), before);
        db.SetJournal(&journal);
        db.Replay(redo);
        EXPECT_EQ(Snapshot(), after);
        db.SetJournal(&redo);
        db.Replay(journal);
        db.SetJournal(nullptr);
    }
}

// Erasing a route takes along the generated points no other route names, in the one step the
// user undoes and redoes: undone, the route and all its points are back; redone, they go again.
TEST_F(UdbDatabase, ErasingARouteUndoesAndRedoesWithItsGeneratedPoints)
{
    const auto a = Add("A", 0, 0);
    const auto b = Add("B", 1000, 1000);
    std::vector<WaypointId_t> m;
    for (const char* name : {"M1", "M2", "M3"}) m.push_back(Add(name, 300, 300, WaypointId_t::kMapPoint));
    RouteId_t key(Name_t("R")), other(Name_t("O"));
    db.InsertRoute(key, RouteOf({a, m[0], m[1], b, m[2]}));
    db.InsertRoute(other, RouteOf({b, m[1]}));
    db.EndTransaction();
    const std::string before = Snapshot();
    journal::Journal_t journal, redo;
    db.SetJournal(&journal);
    db.EraseRoute(key);
    db.EndTransaction();
    const std::string after = Snapshot();
    for (const auto& [point, kept] : std::vector<std::pair<WaypointId_t, bool>>{{a, true}, {b, true}, {m[0], false}, {m[1], true}, {m[2], false}})
        EXPECT_EQ(db.GetWaypoints().count(point), kept ? 1u : 0u) << point.name.GetText();
    db.SetJournal(&redo);
    db.Replay(journal);
    EXPECT_EQ(Snapshot(), before);
    db.SetJournal(&journal);
    db.Replay(redo);
    EXPECT_EQ(Snapshot(), after);
    db.SetJournal(nullptr);
}

// What a cancelled calculation made goes when no route names it: one look-up of the routes' names
// for the whole list, with the result of asking, waypoint by waypoint, which routes use it
// (whichever list is the longer, a point listed twice or not stored, a listed user waypoint).
TEST_F(UdbDatabase, ErasingTheWaypointsNoRouteNamesIsAskingEachOneAtOnce)
{
    std::vector<const char*> many;
    static const std::vector<std::string> kMany = [] {
        std::vector<std::string> names;
        for (int i = 10; i < 60; ++i) names.push_back("M" + std::to_string(i));
        return names;
    }();
    for (const std::string& name : kMany) many.push_back(name.c_str());
    std::vector<const char*> manyAndNamed = many;
    manyAndNamed.insert(manyAndNamed.end(), {"M1", "M3"});
    const struct {
        const char* what;
        std::vector<const char*> listed;
        std::vector<const char*> erased;
    } cases[] = {
        {"nothing listed", {}, {}},
        {"named by no route", {"M4", "M5"}, {"M4", "M5"}},
        {"named by one route or the other", {"M1", "M3", "M4"}, {"M4"}},
        {"listed twice", {"M4", "M5", "M4"}, {"M4", "M5"}},
        {"not stored", {"M99", "M4"}, {"M4"}},
        {"a user waypoint no route names", {"D", "A"}, {"D"}},
        {"more listed than the routes name", manyAndNamed, many},
    };
    const auto fill = [](Database_t& d) {
        for (const char* name : {"A", "B", "C", "D"}) d.InsertWaypoint(WaypointId_t(Name_t(name)), udbtest::WaypointAt(0, 0));
        for (int i = 1; i < 60; ++i)
            d.InsertWaypoint(WaypointId_t(Name_t("M" + std::to_string(i)), WaypointId_t::kMapPoint), udbtest::WaypointAt(i, i));
        for (const auto& [name, points] : std::vector<std::pair<const char*, std::vector<const char*>>>{
                 {"R1", {"A", "M1", "M2", "B"}}, {"R2", {"C", "M3", "M2"}}}) {
            Route_t r;
            for (const char* point : points)
                r.AppendWaypoint(d.GetWaypoints().find(WaypointId_t(Name_t(point)))->first, Path_t());
            RouteId_t key{Name_t(name)};
            d.InsertRoute(key, r);
        }
        d.EndTransaction();
    };
    const auto keysOf = [](const std::vector<const char*>& names) {
        std::vector<WaypointId_t> keys;
        for (const char* name : names) keys.emplace_back(Name_t(name), name[0] == 'M' ? WaypointId_t::kMapPoint : WaypointId_t::kUser);
        return keys;
    };
    const auto erasedFrom = [](const Database_t& d) {
        std::vector<std::string> erased;
        for (const char* name : {"A", "B", "C", "D"})
            if (d.GetWaypoints().count(WaypointId_t(Name_t(name))) == 0) erased.push_back(name);
        for (int i = 1; i < 60; ++i) {
            const std::string name = "M" + std::to_string(i);
            if (d.GetWaypoints().count(WaypointId_t(Name_t(name), WaypointId_t::kMapPoint)) == 0) erased.push_back(name);
        }
        std::sort(erased.begin(), erased.end());
        return erased;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database_t atOnce(Name_t("WPT"), 6), eachOne(Name_t("WPT"), 6);
        fill(atOnce);
        fill(eachOne);
        atOnce.EraseWaypoints(keysOf(c.listed));
        for (const WaypointId_t& k : keysOf(c.listed))
            if (eachOne.GetWaypoints().count(k) != 0 && eachOne.RoutesUsingWaypoint(k).empty()) eachOne.EraseWaypoint(k);
        std::vector<std::string> expected(c.erased.begin(), c.erased.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(erasedFrom(atOnce), expected);
        EXPECT_EQ(erasedFrom(eachOne), expected);
        EXPECT_EQ(atOnce.GetRoutes().size(), 2u);
    }
}

} // namespace
