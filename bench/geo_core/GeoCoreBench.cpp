// The geodesy operations every shown position or bearing goes through: spherical distance and
// bearing, destination, magnetic variation, a datum shift, and writing and reading position text.

#include "geo/GEO_Datum.h"
#include "geo/GEO_LatLon.h"
#include "geo/GEO_MagVar.h"
#include "geo/GEO_Vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times single geodesy calls over a fixed set of 256 positions, computed by formula so that each
// run sees the same ones. Each benchmark that needs positions builds its own copy before its loop
// and steps through it with an index taken modulo 256. Results go to DoNotOptimize so that the
// compiler can't drop the work.
std::vector<geo::Position_t> Positions()
{
    std::vector<geo::Position_t> positions;
    for (int i = 0; i < 256; ++i) {
        geo::Position_t p;
        // Gives whole degrees from -80 to 79: i = 5 gives 185 % 160 = 25, so -55.
        p.SetLatitudeDegrees(-80 + (i * 37 % 160));
        // 71 and 360 share no factor, so all 256 longitudes differ; i = 6 gives 66 - 180 + 0.123 =
        // -113.877.
        p.SetLongitudeDegrees(-180 + (i * 71 % 360) + 0.123);
        positions.push_back(p);
    }
    return positions;
}

void Distance(benchmark::State& state)
{
    const auto positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        // Pairs each position with its successor; the second modulo pairs the last, 255, with 0.
        benchmark::DoNotOptimize(geo::Distance(positions[i % 256], positions[(i + 1) % 256]));
        ++i;
    }
}
BENCHMARK(Distance);

void DistanceAndBearing(benchmark::State& state)
{
    const auto positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(geo::Vector_t(geo::PositionPair_t(positions[i % 256], positions[(i + 1) % 256])));
        ++i;
    }
}
BENCHMARK(DistanceAndBearing);

void Destination(benchmark::State& state)
{
    const auto positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        // The angle wraps at 360 and the position at 256, so a combination comes back only after
        // 11,520 iterations.
        benchmark::DoNotOptimize(geo::PositionPair_t(geo::Vector_t(positions[i % 256], 25000.0, i % 360)));
        ++i;
    }
}
BENCHMARK(Destination);

void MagneticVariation(benchmark::State& state)
{
    const auto positions = Positions();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(geo::MagneticVariation(positions[i++ % 256]));
}
BENCHMARK(MagneticVariation);

void DatumShiftAndBack(benchmark::State& state)
{
    const auto positions = Positions();
    const geo::Datum_t& nad27 = *geo::FindBuiltInDatum(geo::kNad27Conus);
    std::size_t i = 0;
    for (auto _ : state) {
        // A fresh copy each time, because both shifts work on p in place; otherwise rounding would
        // build up from one iteration to the next.
        geo::RadianPosition_t p(positions[i++ % 256]);
        nad27.FromWgs84(p);
        nad27.ToWgs84(p);
        benchmark::DoNotOptimize(p.latitude);
    }
}
BENCHMARK(DatumShiftAndBack);

void FormatDegMins(benchmark::State& state)
{
    const auto positions = Positions();
    const geo::LatLonDegMins_t grid;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(grid.Format(positions[i++ % 256], geo::Wgs84Datum()));
}
BENCHMARK(FormatDegMins);

void ParseDegMins(benchmark::State& state)
{
    const geo::LatLonDegMins_t grid;
    // Built once outside the loop, so only the parsing is timed, on the same text each time.
    const geo::PositionText_t text("N47 36.204 E8 32.118");
    for (auto _ : state) benchmark::DoNotOptimize(grid.Parse(text, geo::Wgs84Datum()));
}
BENCHMARK(ParseDegMins);

} // namespace

BENCHMARK_MAIN();
