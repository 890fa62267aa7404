// User-data figures: the file round trip of a large database, undo and redo of a big transaction,
// box and proximity queries over 100,000 waypoints, and track simplification of a 1,000,000-point
// track and of a saw-tooth track (the input that makes a plain Douglas-Peucker quadratic) against
// a random track of the same length.
//
// Goals: round trip under 1 s; undo of 1,000 actions under 10 ms; a query under 1 ms;
// 1,000,000 points simplified under 300 ms; the saw-tooth at most 3 times the random track;
// 20,000 waypoints of one name (as a GPX or LOC import adds them) named and stored under 1 s,
// beside the plain search that tries every suffix from 1 (the way names were found before); the
// points of a cancelled calculation erased in time linear in the points.

#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "udb/UDB_Simplify.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

namespace {

using namespace udb;

std::string Name(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

std::unique_ptr<Database_t> LargeDatabase()
{
    auto db = std::make_unique<Database_t>(Name_t("WPT"), 10);
    std::mt19937 random(1);
    std::vector<WaypointId_t> keys;
    for (int i = 0; i < 10000; ++i) {
        Waypoint_t w;
        w.position = geo::Position_t(static_cast<std::int32_t>(random() % 100000000), static_cast<std::int32_t>(random() % 100000000));
        w.comment = "waypoint comment";
        keys.emplace_back(Name_t(Name("W", i)));
        db->InsertWaypoint(keys.back(), w);
    }
    for (int r = 0; r < 500; ++r) {
        Route_t route;
        for (int k = 0; k < 20; ++k) {
            const WaypointId_t& key = keys[(r * 20 + k) % keys.size()];
            route.AppendWaypoint(key, route.points.empty() ? Path_t() : Path_t(route.points.back().id, key, *db));
        }
        RouteId_t key(Name_t(Name("R", r)));
        db->InsertRoute(key, route);
    }
    for (int t = 0; t < 200; ++t) {
        Track_t track;
        for (int i = 0; i < 10000; ++i)
            track.AppendPoint(Trackpoint_t(geo::Position_t(i * 100, t * 1000 + i, 10.0), glo::Time_t::FromSeconds(1000000 + i)));
        db->InsertTrack(TrackId_t(Name("T", t)), track);
    }
    db->EndTransaction();
    return db;
}

// 20,000 waypoints of one name, each made unique and stored, as an import does.
void BM_WaypointsOfOneName(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Database_t db(Name_t("WPT"), 10);
        for (int i = 0; i < count; ++i) {
            WaypointId_t key(Name_t("Summit"));
            MakeWaypointNameUnique(db, key);
            db.InsertWaypoint(key, Waypoint_t());
        }
        benchmark::DoNotOptimize(db.GetWaypoints().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WaypointsOfOneName)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: the same names found by trying the suffixes from 1 for every waypoint.
void BM_WaypointsOfOneNamePlainSearch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Database_t db(Name_t("WPT"), 10);
        for (int i = 0; i < count; ++i) {
            WaypointId_t key;
            for (int n = 0;; ++n) {
                const std::string suffix = n == 0 ? std::string() : std::to_string(n);
                key = WaypointId_t(Name_t(std::string("Summit").substr(0, 10 - suffix.size()) + suffix));
                if (db.GetWaypoints().count(key) == 0) break;
            }
            db.InsertWaypoint(key, Waypoint_t());
        }
        benchmark::DoNotOptimize(db.GetWaypoints().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WaypointsOfOneNamePlainSearch)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FileRoundTrip(benchmark::State& state)
{
    const auto db = LargeDatabase();
    for (auto _ : state) {
        const std::string bytes = WriteDatabaseStream(*db, FileHeader());
        Database_t back(Name_t("WPT"), 10);
        ReadDatabaseStream(bytes, back);
        benchmark::DoNotOptimize(back.GetTracks().size());
        state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    }
    state.counters["goal_s"] = 1.0;
}
BENCHMARK(BM_FileRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves of the round trip apart (the read includes letting the database go again).
void BM_FileWrite(benchmark::State& state)
{
    const auto db = LargeDatabase();
    for (auto _ : state) benchmark::DoNotOptimize(WriteDatabaseStream(*db, FileHeader()).size());
}
BENCHMARK(BM_FileWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FileRead(benchmark::State& state)
{
    const std::string bytes = WriteDatabaseStream(*LargeDatabase(), FileHeader());
    for (auto _ : state) {
        Database_t back(Name_t("WPT"), 10);
        ReadDatabaseStream(bytes, back);
        benchmark::DoNotOptimize(back.GetTracks().size());
    }
}
BENCHMARK(BM_FileRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoRedoOf1000Actions(benchmark::State& state)
{
    Database_t db(Name_t("WPT"), 10);
    journal::Journal_t undo, redo;
    for (auto _ : state) {
        state.PauseTiming();
        db.SetJournal(&undo);
        for (int i = 0; i < 1000; ++i) db.InsertWaypoint(WaypointId_t(Name_t(Name("U", i))), Waypoint_t());
        db.EndTransaction();
        state.ResumeTiming();
        db.SetJournal(&redo);
        db.Replay(undo);  // undo: 1,000 erasures
        db.SetJournal(&undo);
        db.Replay(redo);  // redo: 1,000 insertions
        state.PauseTiming();
        db.SetJournal(nullptr);
        db.Replay(undo);
        undo.Clear();
        state.ResumeTiming();
    }
    state.counters["goal_ms_undo"] = 10;
}
BENCHMARK(BM_UndoRedoOf1000Actions)->Unit(benchmark::kMillisecond);

// What a cancelled calculation leaves: a stored route of n generated points and n more points
// the calculation made for a route copy it threw away, all erased at once (one look-up of the
// routes' names) or point by point (which routes use it, then the erase that asks again), the
// way they were erased before. Goal: linear in the points (4 times the points, about 4 times the
// time).
void CancelledCalculation(benchmark::State& state, bool atOnce)
{
    const int n = static_cast<int>(state.range(0));
    Database_t db(Name_t("WPT"), 10);
    Route_t route;
    for (int i = 0; i < n; ++i) {
        const WaypointId_t key(Name_t(Name("R", i)), WaypointId_t::kMapPoint);
        db.InsertWaypoint(key, Waypoint_t());
        route.AppendWaypoint(key, Path_t());
    }
    RouteId_t routeKey(Name_t("Route"));
    db.InsertRoute(routeKey, route);
    std::vector<WaypointId_t> made;
    for (int i = 0; i < n; ++i) made.emplace_back(Name_t(Name("M", i)), WaypointId_t::kMapPoint);
    for (auto _ : state) {
        state.PauseTiming();
        for (const WaypointId_t& key : made) db.InsertWaypoint(key, Waypoint_t());
        db.EndTransaction();
        state.ResumeTiming();
        if (atOnce) {
            db.EraseWaypoints(made);
        } else {
            for (const WaypointId_t& key : made)
                if (db.GetWaypoints().count(key) != 0 && db.RoutesUsingWaypoint(key).empty()) db.EraseWaypoint(key);
        }
        state.PauseTiming();
        db.EndTransaction();
        if (db.GetWaypoints().size() != static_cast<std::size_t>(n)) state.SkipWithError("points left over");
        state.ResumeTiming();
    }
}
void BM_EraseCancelledPointsAtOnce(benchmark::State& state) { CancelledCalculation(state, true); }
void BM_EraseCancelledPointsOneByOne(benchmark::State& state) { CancelledCalculation(state, false); }
BENCHMARK(BM_EraseCancelledPointsAtOnce)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseCancelledPointsOneByOne)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

const Database_t& QueryDatabase()
{
    static const std::unique_ptr<Database_t> db = [] {
        auto d = std::make_unique<Database_t>(Name_t("WPT"), 10);
        std::mt19937 random(2);
        for (int i = 0; i < 100000; ++i) {
            Waypoint_t w;
            // About 90 km square.
            w.position = geo::Position_t(static_cast<std::int32_t>(random() % 10000000), static_cast<std::int32_t>(random() % 10000000));
            if (i % 10 == 0) w.proximity.Assign(50.0);
            d->InsertWaypoint(WaypointId_t(Name_t(Name("Q", i))), w);
        }
        return d;
    }();
    return *db;
}

void BM_BoxQuery(benchmark::State& state)
{
    const Database_t& db = QueryDatabase();
    const geo::Box_t box(5500000, 5000000, 5500000, 5000000);
    for (auto _ : state) benchmark::DoNotOptimize(db.WaypointsInBox(box).size());
    state.counters["goal_ms"] = 1;
}
BENCHMARK(BM_BoxQuery)->Unit(benchmark::kMillisecond);

void BM_ProximityQuery(benchmark::State& state)
{
    const Database_t& db = QueryDatabase();
    const geo::Box_t box(5500000, 5000000, 5500000, 5000000);
    for (auto _ : state) benchmark::DoNotOptimize(db.WaypointsNear(box).size());
    state.counters["goal_ms"] = 1;
}
BENCHMARK(BM_ProximityQuery)->Unit(benchmark::kMillisecond);

void BM_NearestQuery(benchmark::State& state)
{
    const Database_t& db = QueryDatabase();
    const geo::Circle_t circle(geo::Position_t(5000000, 5000000), 100000);
    for (auto _ : state) benchmark::DoNotOptimize(db.WaypointsMatching(circle).size());
    state.counters["goal_ms"] = 1;
}
BENCHMARK(BM_NearestQuery)->Unit(benchmark::kMillisecond);

std::vector<Trackpoint_t> RandomTrack(std::size_t n)
{
    std::mt19937 random(3);
    std::normal_distribution<double> turn(0, 0.3);
    std::vector<Trackpoint_t> points;
    double lat = 0, lon = 0, heading = 0;
    for (std::size_t i = 0; i < n; ++i) {
        heading += turn(random);
        lat += 500 * std::cos(heading);
        lon += 500 * std::sin(heading);
        points.emplace_back(geo::Position_t(static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)), glo::Optional_t<glo::Time_t>());
    }
    return points;
}

// Teeth of equal height along a straight line: every peak is as far from the chord as the first,
// so the split always falls next to one end.
std::vector<Trackpoint_t> SawTooth(std::size_t n)
{
    std::vector<Trackpoint_t> points;
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(geo::Position_t(i % 2 ? 20000 : 0, static_cast<std::int32_t>(i * 1000)), glo::Optional_t<glo::Time_t>());
    return points;
}

void Simplify(benchmark::State& state, const std::vector<Trackpoint_t>& points)
{
    std::size_t kept = 0;
    for (auto _ : state) {
        SimplifyRun_t run(points);
        run.Pass(kStartHorizontalTolerance, kStartVerticalTolerance, nullptr, {});
        kept = run.Remaining();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_SimplifyRandom(benchmark::State& state)
{
    Simplify(state, RandomTrack(static_cast<std::size_t>(state.range(0))));
    state.counters["goal_ms_at_1M"] = 300;
}
BENCHMARK(BM_SimplifyRandom)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SimplifySawTooth(benchmark::State& state)
{
    Simplify(state, SawTooth(static_cast<std::size_t>(state.range(0))));
    state.counters["goal_x_random"] = 3;
}
BENCHMARK(BM_SimplifySawTooth)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
