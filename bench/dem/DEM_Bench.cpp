// Elevation work of the map display and the profile views over a DEM level of 1024 x 1024
// samples in tiles of 64 x 64 (hilly terrain, tolerance 2): the elevation profile of a
// 10,000-point polyline (10,000 samples) on a map just opened (cold: its tile table and block
// buffers read afresh) and on an open map (warm); and the elevation and difference grid of a
// 1920 x 1080 hill-shading view over 960 x 540 samples, with the DEM tile cache emptied before
// each view (cold) and kept from the previous one (warm).

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/network/MDB_DemProfile.h"
#include "mapengine/objects/MDB_Elevation.h"

#include "support/SUP_MapDem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times profile and grid calls of the map engine against one made-up level that the four
// benchmarks share. DemBytes builds the level, DemOpen opens a new map over it, and small
// callbacks hand that single map to the engine when it asks for one. The profile pair sends
// DemTrack through DemProfileOnce; the hill-shading pair sends the request kept in DemView_t
// through MDB_dem_decode_tile. In each pair the cold variant renews its state in paused time
// before each pass, while the warm one makes one untimed pass before its loop.
constexpr std::uint32_t kDemSide = 1024;
constexpr std::uint32_t kDemTile = 64;
// Distance between neighbouring samples in map units: 1024 samples of 256 units make a side of
// 262144 (0x40000).
constexpr std::int32_t kDemStep = 0x100;
constexpr std::int32_t kDemNorth = 0x10000000, kDemWest = 0x20000000;

// Built on the first call and kept until the program ends, so every map opens over the same bytes.
// That first call comes from DemOpen, which runs in paused time or before a loop, so the building
// is not measured.
const support::Bytes_t& DemBytes()
{
    static const support::Bytes_t bytes = [] {
        support::DemDesc_t d;
        support::DemLevel_t lv;
        lv.rows = lv.cols = kDemSide;
        lv.tileWidth = lv.tileHeight = kDemTile;
        lv.tolerance = 2;
        lv.north = kDemNorth;
        lv.west = kDemWest;
        lv.latStep = lv.lonStep = kDemStep;
        lv.grid.reserve(std::size_t{kDemSide} * kDemSide);
        // Row by row, as one flat array. The heights stay between 440 and 1364; at r = 0, c = 1
        // the sum is 900 + 0 + 13.2 + 3, cut to 916.
        for (std::uint32_t r = 0; r < kDemSide; ++r)
            for (std::uint32_t c = 0; c < kDemSide; ++c)
                lv.grid.push_back(static_cast<std::int32_t>(900 + 400 * std::sin(r / 37.0) * std::cos(c / 51.0) +
                                                            60 * std::sin((r + 2 * c) / 9.0) + (r * 7 + c * 13) % 5));
        d.levels = {lv};
        return support::BuildDem(d).bytes;
    }();
    return bytes;
}

std::unique_ptr<support::DemMap_t> DemOpen()
{
    auto m = std::make_unique<support::DemMap_t>();
    if (m->Open(DemBytes()) != MDB_OK) return nullptr;
    return m;
}

// Lists the maps for the profile: previous 0 starts the listing and gets the map passed as user,
// any other value ends it. The box is ignored, so the track has to stay on the level.
int DemOnlyMap(void* user, std::uint32_t previous, const MDB_box_type*, MDB_map_type** out)
{
    if (previous != 0) return MDB_NOT_FOUND;
    *out = static_cast<MDB_map_type*>(user);
    return MDB_OK;
}
// Every id leads to the same map, as there is no other.
int DemById(void* user, std::uint32_t, MDB_map_type** out)
{
    *out = static_cast<MDB_map_type*>(user);
    return MDB_OK;
}

// A polyline of 10,000 points wandering over the level.
std::vector<MDB_position_type> DemTrack()
{
    std::vector<MDB_position_type> t;
    // The track keeps 20 samples away from the west and east edges and runs from column 20 to
    // column 1004. The sine moves it between about row 69 and row 955, so it crosses many tiles;
    // point 0 lies at row 512, column 20.
    const double span = double(kDemSide - 40) * kDemStep;
    for (int i = 0; i < 10000; ++i) {
        const double u = i / 9999.0;
        t.push_back({static_cast<std::int32_t>(kDemNorth - 20 * kDemStep - span * (0.5 + 0.45 * std::sin(u * 7.0))),
                     static_cast<std::int32_t>(kDemWest + 20 * kDemStep + span * u)});
    }
    return t;
}

// One profile over the caller's buffers, which are reused so that no allocation is timed.
// work_size is in bytes, hence the factor 8, while result.count is a number of samples.
int DemProfileOnce(MDB_map_type* map, const std::vector<MDB_position_type>& track, std::vector<std::uint64_t>& work,
                   std::vector<std::int32_t>& samples)
{
    MDB_elev_profile_cfg_type cfg;
    cfg.work = work.data();
    cfg.work_size = static_cast<std::uint32_t>(work.size() * 8);
    cfg.map = DemOnlyMap;
    cfg.map_user = map;
    cfg.map_by_id = DemById;
    cfg.map_by_id_user = map;
    MDB_elev_profile_type result;
    result.count = static_cast<std::uint32_t>(samples.size());
    result.samples = samples.data();
    return MDB_elev_profile(&cfg, track.data(), static_cast<std::uint32_t>(track.size()), &result);
}

void ProfileCold(benchmark::State& state)
{
    const auto track = DemTrack();
    std::vector<std::uint64_t> work(1 << 18);  // 2 MiB
    std::vector<std::int32_t> samples(10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto m = DemOpen();
        state.ResumeTiming();
        if (!m || DemProfileOnce(&m->map, track, work, samples) != MDB_OK) state.SkipWithError("profile");
        benchmark::DoNotOptimize(samples[5000]);
        // The map is released here in paused time; left to the end of the loop body, its
        // destruction would fall into the timed part.
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK(ProfileCold)->Unit(benchmark::kMillisecond);

void ProfileWarm(benchmark::State& state)
{
    const auto track = DemTrack();
    std::vector<std::uint64_t> work(1 << 18);
    std::vector<std::int32_t> samples(10000);
    auto m = DemOpen();
    // This untimed pass reads the tile table and fills the block buffers that the timed passes
    // then find ready.
    if (!m || DemProfileOnce(&m->map, track, work, samples) != MDB_OK) {
        state.SkipWithError("profile");
        return;
    }
    for (auto _ : state) {
        if (DemProfileOnce(&m->map, track, work, samples) != MDB_OK) state.SkipWithError("profile");
        benchmark::DoNotOptimize(samples[5000]);
    }
    state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK(ProfileWarm)->Unit(benchmark::kMillisecond);

// Holds a grid request together with all it points to. After Ready, rq contains pointers to this
// object and its buffers, so the object must stay where it is and outlive each decode call.
struct DemView_t {
    std::unique_ptr<support::DemMap_t> m = DemOpen();
    MDB_dem_cache_type cache;
    std::vector<std::int32_t> output = std::vector<std::int32_t>(1920 * 3 * 64);
    std::vector<std::int32_t> work = std::vector<std::int32_t>(64 * 1024);
    std::int64_t rows = 0;
    MDB_dem_grid_type rq;
    // Takes finished rows and only adds up their number, so no drawing enters the measured time.
    // user is the DemView_t that Ready stores in row_user.
    static int Row(const MDB_dem_grid_out_type* out, void* user)
    {
        static_cast<DemView_t*>(user)->rows += out->rows;
        return MDB_OK;
    }
    static int Map(std::uint32_t previous, const MDB_box_type*, MDB_map_type** map, void* user)
    {
        if (previous != 0) return MDB_NOT_FOUND;
        *map = &static_cast<DemView_t*>(user)->m->map;
        return MDB_OK;
    }
    // Must succeed before rq is used. Unlike the work size of the profile, capacity and work_size
    // here count elements, not bytes.
    bool Ready()
    {
        if (!m || m->Select(0) != MDB_OK) return false;
        rq.output = output.data();
        rq.capacity = static_cast<std::uint32_t>(output.size());
        rq.cache = &cache;
        rq.work = work.data();
        rq.work_size = static_cast<std::uint32_t>(work.size());
        rq.width = 1920;
        rq.height = 1080;
        // The window starts 32 samples, half a tile, inside the north-west corner. It covers rows
        // 32 to 572 and columns 32 to 992, so it cuts through tiles at its edges, and each sample
        // spreads over 2 x 2 pixels.
        rq.north = kDemNorth - 32 * kDemStep;
        rq.south = rq.north - 540 * kDemStep;
        rq.west = kDemWest + 32 * kDemStep;
        rq.east = rq.west + 960 * kDemStep;
        rq.row_callback = Row;
        rq.row_user = this;
        rq.map_callback = Map;
        rq.map_user = this;
        return MDB_dem_cache_alloc(&cache, 256) == MDB_OK;
    }
};

void HillShadeCold(benchmark::State& state)
{
    DemView_t v;
    if (!v.Ready()) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Sets the cache up again with the size used in Ready; keep the two equal, or cold and
        // warm no longer compare.
        MDB_dem_cache_alloc(&v.cache, 256);
        state.ResumeTiming();
        if (MDB_dem_decode_tile(&v.rq) != MDB_OK) state.SkipWithError("grid");
        benchmark::DoNotOptimize(v.output[100]);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(HillShadeCold)->Unit(benchmark::kMillisecond);

void HillShadeWarm(benchmark::State& state)
{
    DemView_t v;
    // The first decode fills the tile cache, so the loop measures views that find their tiles
    // there.
    if (!v.Ready() || MDB_dem_decode_tile(&v.rq) != MDB_OK) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        if (MDB_dem_decode_tile(&v.rq) != MDB_OK) state.SkipWithError("grid");
        benchmark::DoNotOptimize(v.output[100]);
    }
    // Items are screen pixels, 2,073,600 a view, not the 518,400 samples behind them.
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(HillShadeWarm)->Unit(benchmark::kMillisecond);

} // namespace
