// DEM tile decoding: samples decoded per second over a level of 256 x 256 samples in tiles of
// 64 x 64 (hilly terrain, tolerance 0 and 2), row by row through MDB_dem_load_row; and
// interpolated elevation lookups per second along a track that crosses the level.

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/objects/MDB_Elevation.h"

#include "support/SUP_MapDem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Synthetic terrain is encoded as a one-level DEM, opened and selected, then read in two ways: by
// tile and row number, and by position. Both benchmarks get their map from Level before the timed
// loop, so building it is not measured. Level returns null when opening or selecting fails, and
// the callers then report an error and return.
constexpr std::uint32_t kSide = 256;
constexpr std::uint32_t kTile = 64;

std::unique_ptr<support::DemMap_t> Level(std::uint16_t tolerance)
{
    support::DemDesc_t d;
    support::DemLevel_t lv;
    lv.rows = lv.cols = kSide;
    lv.tileWidth = lv.tileHeight = kTile;
    lv.tolerance = tolerance;
    lv.north = 0x100000;
    lv.west = 0x200000;
    // Samples are appended row by row. The waves stay within 300 of 800 and the remainder adds 0
    // to 4 of fine roughness: row 0, column 1 gives 800 + 0 + 13 % 5 = 803.
    for (std::uint32_t r = 0; r < kSide; ++r)
        for (std::uint32_t c = 0; c < kSide; ++c)
            lv.grid.push_back(static_cast<std::int32_t>(800 + 300 * std::sin(r / 17.0) * std::cos(c / 23.0) +
                                                        (r * 7 + c * 13) % 5));
    d.levels = {lv};
    auto m = std::make_unique<support::DemMap_t>();
    if (m->Open(support::BuildDem(d).bytes) != MDB_OK || m->Select(0) != MDB_OK) return nullptr;
    return m;
}

void DecodeTiles(benchmark::State& state)
{
    auto m = Level(static_cast<std::uint16_t>(state.range(0)));
    if (!m) {
        state.SkipWithError("fixture");
        return;
    }
    // 4 * 4 = 16 tiles of 64 rows make 1024 row loads per iteration, which together cover the
    // kSide * kSide samples reported below.
    const std::int32_t tiles = (kSide / kTile) * (kSide / kTile);
    for (auto _ : state) {
        for (std::int32_t t = 0; t < tiles; ++t)
            for (std::uint16_t r = 0; r < kTile; ++r)
                if (MDB_dem_load_row(&m->map, t, r) != MDB_OK) state.SkipWithError("decode");
        benchmark::DoNotOptimize(m->map.dem.row[1]);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// The argument is the tolerance passed to Level.
BENCHMARK(DecodeTiles)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void InterpolatedLookups(benchmark::State& state)
{
    auto m = Level(0);
    if (!m) {
        state.SkipWithError("fixture");
        return;
    }
    constexpr int kPoints = 4096;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            // The track starts at the level's north and west values; latitude falls by 65280 /
            // 4096, about 15.9, per point and ends 65264 lower at i = 4095. Multiplying before
            // dividing keeps the fractional step, and the LL constants are needed because the
            // product exceeds 32 bits.
            const MDB_position_type p{0x100000 - static_cast<std::int32_t>(i * 0xFF00LL * kSide / kPoints / 256),
                                      0x200000 + static_cast<std::int32_t>(i * 0xFE00LL * kSide / kPoints / 256)};
            std::int32_t e = 0;
            MDB_get_elevation(&m->map, &p, 1, &e);
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(InterpolatedLookups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
