// APP_AvoidancesBench.cpp - the avoidances dialog's load and save of 50 roads of 1,000 links and
// 20 areas over a scratch settings store: the first load (every road made a route), the save after
// every road changed (each written anew, its links taken from its calculated points), and the save
// with nothing changed (the areas rewritten, the roads untouched). The peer in the same run is the
// store's own whole-set save of the same records (one transaction, no database).
//
// Also the read of the avoided roads after another program wrote to the store (the kept set no
// longer stands, the store is read), beside its peer in the same run: the whole tree of the
// roads read in one statement, as the read was before it stopped at the links' keys.
//
// Goals: load under 100 ms, save under 100 ms, the read after another program's write under 5 ms.

#include "app/route/APP_RouteAvoid.h"
#include "app/routeedit/APP_RouteAvoidEdits.h"
#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRoads = 50, kLinks = 1000, kAreas = 20;
const win::RegKey_t::KeyCreator_t kCreate;

struct Store_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    win::RegKey_t key{root, "Software\\Velmor\\Common\\RouteAvoidances", kCreate};
    win::RegKey_t areas = app::OpenAreaAvoidancesKey(key);
    win::RegKey_t roads = app::OpenRoadAvoidancesKey(key);
};

std::vector<app::RoadAvoidance_t> BenchRoads()
{
    std::vector<app::RoadAvoidance_t> roads;
    for (int r = 0; r < kRoads; ++r) {
        app::RoadAvoidance_t road;
        road.name = "Road " + std::to_string(r);
        road.productId = 7;
        for (int i = 0; i <= kLinks; ++i) road.polyline.emplace_back(563000000 + r * 20000 + i * 10, 114000000 + i * 10);
        road.start = road.polyline.front();
        road.stop = road.polyline.back();
        for (int i = 0; i < kLinks; ++i)
            road.links.push_back(app::AvoidedLink_t{3, std::uint32_t(100 + r), std::uint32_t(i), std::uint32_t(i + 1)});
        roads.push_back(std::move(road));
    }
    return roads;
}

std::vector<app::AreaAvoidance_t> BenchAreas()
{
    std::vector<app::AreaAvoidance_t> areas;
    for (int a = 0; a < kAreas; ++a)
        areas.push_back({"Area " + std::to_string(a), geo::Box_t(563000000 + a * 100, 562000000, 114000000 + a * 100, 113000000)});
    return areas;
}

// A picked road as the picker leaves it: two via points around 1,001 calculated points whose
// keys carry the map and node of each link.
udb::Route_t BenchPickedRoute(app::RouteAvoidancesDatabase_t& db, int r)
{
    udb::Route_t route;
    const auto add = [&](bool calculated, int i) {
        const geo::Position_t at(563000000 + r * 20000 + i * 10, 114000000 + i * 10);
        udb::WaypointId_t key = app::CreateAvoidanceWaypoint(db, at);
        udb::Path_t leg;
        if (calculated) {
            key.refBytes[0] = 31;
            key.refBytes[1] = 0;
            key.refValue1 = 3;
            key.refValue2 = std::uint32_t(i);
            leg.type = udb::Path_t::kCalculated;
            leg.roadValue = 100 + r;
            leg.points = {at, geo::Position_t(at.GetLatitude() + 10, at.GetLongitude() + 10)};
            leg.box = udb::BoxOfPoints(leg.points);
        }
        route.points.emplace_back(key, leg);
    };
    add(false, 0);
    for (int i = 0; i <= kLinks; ++i) add(true, i);
    add(false, kLinks);
    route.UpdateBox();
    return route;
}

void BM_LoadFirstOpening(benchmark::State& state)
{
    Store_t s;
    app::SaveRouteAvoidances(s.areas, s.roads, BenchAreas(), BenchRoads());
    for (auto _ : state) {
        app::RouteAvoidanceEdits_t edits("WPT", 10);
        edits.Load(s.areas, s.roads);
        benchmark::DoNotOptimize(edits.Database().GetRoutes().size());
    }
}
BENCHMARK(BM_LoadFirstOpening)->Unit(benchmark::kMillisecond);

void BM_SaveEveryRoadChanged(benchmark::State& state)
{
    Store_t s;
    app::SaveRouteAvoidances(s.areas, s.roads, BenchAreas(), BenchRoads());
    for (auto _ : state) {
        state.PauseTiming();
        app::RouteAvoidanceEdits_t edits("WPT", 10);
        edits.Load(s.areas, s.roads);
        app::RouteAvoidancesDatabase_t& db = edits.Database();
        for (int r = 0; r < kRoads; ++r) {
            udb::RouteId_t key{udb::Name_t("Road " + std::to_string(r))};
            db.UpdateRoute(key, BenchPickedRoute(db, r));
        }
        db.EndTransaction();
        state.ResumeTiming();
        edits.SaveChanges(s.areas, s.roads);
    }
    std::vector<app::RoadAvoidance_t> back;
    app::ReadRoadAvoidances(s.roads, back);
    if (back.size() != std::size_t(kRoads) || back[0].links.size() != std::size_t(kLinks)) state.SkipWithError("not stored");
}
BENCHMARK(BM_SaveEveryRoadChanged)->Unit(benchmark::kMillisecond);

void BM_SaveNothingChanged(benchmark::State& state)
{
    Store_t s;
    app::SaveRouteAvoidances(s.areas, s.roads, BenchAreas(), BenchRoads());
    app::RouteAvoidanceEdits_t edits("WPT", 10);
    edits.Load(s.areas, s.roads);
    for (auto _ : state) edits.SaveChanges(s.areas, s.roads);
}
BENCHMARK(BM_SaveNothingChanged)->Unit(benchmark::kMillisecond);

// The peer: the store's whole-set save of the same records.
void BM_PeerWholeSetSave(benchmark::State& state)
{
    Store_t s;
    const auto roads = BenchRoads();
    const auto areas = BenchAreas();
    for (auto _ : state) app::SaveRouteAvoidances(s.areas, s.roads, areas, roads);
}
BENCHMARK(BM_PeerWholeSetSave)->Unit(benchmark::kMillisecond);
// Another program touches the store before each read.
void TouchFromElsewhere(Store_t& s, int n)
{
    const auto other = std::make_shared<pal::Registry_t>(s.dir / "user.db");
    win::RegKey_t(win::RegKey_t(other, "HKEY_CURRENT_USER"), "Software\\Velmor\\Elsewhere", kCreate).SetString("Touch", std::to_string(n));
}
void BM_ReadRoadsAfterAnotherProgramWrote(benchmark::State& state)
{
    Store_t s;
    app::SaveRouteAvoidances(s.areas, s.roads, BenchAreas(), BenchRoads());
    int n = 0;
    std::size_t links = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TouchFromElsewhere(s, ++n);
        state.ResumeTiming();
        const auto roads = app::ReadRoadAvoidancesShared(s.roads);
        links = roads->empty() ? 0 : roads->front().links.size();
    }
    if (links != std::size_t(kLinks)) state.SkipWithError("not read");
}
BENCHMARK(BM_ReadRoadsAfterAnotherProgramWrote)->Unit(benchmark::kMillisecond);
void BM_PeerReadWholeRoadsTree(benchmark::State& state)
{
    Store_t s;
    app::SaveRouteAvoidances(s.areas, s.roads, BenchAreas(), BenchRoads());
    pal::Registry_t& store = s.roads.GetHandle().Store();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TouchFromElsewhere(s, ++n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.ReadTree(s.roads.GetHandle().Id(), state.range(0) ? std::size_t(state.range(0)) : pal::Registry_t::kWholeTree).keys.size());
    }
}
// Argument 0: the whole tree (the peer); 2: the store's part of the read above, to the links' keys.
BENCHMARK(BM_PeerReadWholeRoadsTree)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
