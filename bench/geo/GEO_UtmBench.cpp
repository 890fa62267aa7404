// UTM forward (latitude/longitude to zone, band, easting, northing) and inverse, against PROJ's
// UTM on the same points in the same run: its default exact transverse Mercator and its
// "+approx" series. Each iteration converts one point; the ratio printed at the end is PROJ's
// time over ours (above 1: ours is faster).

#include "geo/GEO_Datum.h"
#include "geo/GEO_Utm.h"

#include <proj.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Times UTM conversions on one shared table of points, so that this library and PROJ get identical
// input. The table holds each point both in radians and in UTM: forward runs read the first,
// inverse runs the second, and the PROJ runs also pick their projection object by the stored zone
// and band. Tables and PROJ objects are function statics, fetched before each timing loop starts.
// The reporter gathers the time of each benchmark by name as it is reported and prints the ratios
// once all have run.
constexpr double kDegree = 1 / 57.29577951308239;

struct Point_t {
    geo::RadianPosition_t position;
    geo::UtmCoordinate_t utm;
};

// 4096 points spread over the UTM latitudes, with their UTM coordinates.
const std::vector<Point_t>& Points()
{
    static const std::vector<Point_t> points = [] {
        std::mt19937 random(20261216);
        // Stays inside the UTM limits of 80 degrees south and 84 north, and just short of the 180
        // degree meridian.
        std::uniform_real_distribution<double> lat(-79.5, 83.5), lon(-179.9, 179.9);
        std::vector<Point_t> v;
        for (int i = 0; i < 4096; ++i) {
            Point_t p;
            p.position = geo::RadianPosition_t(lat(random) * kDegree, lon(random) * kDegree);
            // The inverse benchmarks take this result as their input, so both libraries start from
            // coordinates computed here.
            p.utm = geo::Utm_t::ToUtm(p.position, geo::Wgs84Datum().ellipsoid);
            v.push_back(p);
        }
        return v;
    }();
    return points;
}

// One PROJ object per zone and hemisphere, made before timing.
class ProjZones_t {
public:
    // The extra text is appended directly to the definition, so it must be empty or begin with a
    // space.
    explicit ProjZones_t(const std::string& extra)
    {
        for (int zone = 1; zone <= 60; ++zone)
            for (int south = 0; south < 2; ++south) {
                // For zone 32, south and the approximate form this gives "+proj=utm +ellps=WGS84
                // +zone=32 +south +approx".
                const std::string def = "+proj=utm +ellps=WGS84 +zone=" + std::to_string(zone) +
                                        (south ? " +south" : "") + extra;
                pj_[zone][south] = proj_create(PJ_DEFAULT_CTX, def.c_str());
            }
    }
    ~ProjZones_t()
    {
        // Row 0 is never filled, since zones count from 1; the null check skips it and any object
        // that could not be created.
        for (auto& zone : pj_)
            for (PJ* p : zone)
                if (p) proj_destroy(p);
    }
    // Band letters from N upwards lie north of the equator: 'M' picks the southern object, 'N' the
    // northern one.
    PJ* For(const geo::UtmCoordinate_t& utm) const { return pj_[utm.zone][utm.band < 'N' ? 1 : 0]; }

private:
    PJ* pj_[61][2] = {};
};

const ProjZones_t& ProjExact()
{
    static const ProjZones_t zones("");
    return zones;
}
const ProjZones_t& ProjApprox()
{
    static const ProjZones_t zones(" +approx");
    return zones;
}

void UtmForward(benchmark::State& state)
{
    const auto& points = Points();
    const geo::Ellipsoid_t& wgs84 = geo::Wgs84Datum().ellipsoid;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(geo::Utm_t::ToUtm(points[i].position, wgs84));
        // The mask works as a cheap wrap because the table size, 4096, is a power of two: after
        // 4095 comes 4096 & 4095 = 0.
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

void UtmInverse(benchmark::State& state)
{
    const auto& points = Points();
    const geo::Ellipsoid_t& wgs84 = geo::Wgs84Datum().ellipsoid;
    std::size_t i = 0;
    for (auto _ : state) {
        const geo::UtmCoordinate_t& u = points[i].utm;
        benchmark::DoNotOptimize(geo::Utm_t::FromUtm(wgs84, u.band, u.zone, u.easting, u.northing));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

void ProjForward(benchmark::State& state, const ProjZones_t& zones)
{
    const auto& points = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point_t& p = points[i];
        // PROJ takes longitude first, in radians. The zone was worked out beforehand, so this time
        // holds only a table lookup and the projection, while ToUtm also has to find zone and
        // band.
        benchmark::DoNotOptimize(
            proj_trans(zones.For(p.utm), PJ_FWD, proj_coord(p.position.longitude, p.position.latitude, 0, 0)));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

void ProjInverse(benchmark::State& state, const ProjZones_t& zones)
{
    const auto& points = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point_t& p = points[i];
        // The inverse takes easting and northing in metres. The object must be of the point's own
        // hemisphere, because southern northings carry a false origin of 10,000,000 m.
        benchmark::DoNotOptimize(proj_trans(zones.For(p.utm), PJ_INV,
                                            proj_coord(p.utm.easting, p.utm.northing, 0, 0)));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

// These wrappers fetch the objects as an argument, before the loop begins. Their names are also
// the keys that the reporter looks up, so renaming one means changing Finalize too.
void ProjExactForward(benchmark::State& state) { ProjForward(state, ProjExact()); }
void ProjApproxForward(benchmark::State& state) { ProjForward(state, ProjApprox()); }
void ProjExactInverse(benchmark::State& state) { ProjInverse(state, ProjExact()); }
void ProjApproxInverse(benchmark::State& state) { ProjInverse(state, ProjApprox()); }

// The same through the text forms users see.
void UtmFormatText(benchmark::State& state)
{
    const geo::Utm_t utm;
    const auto& points = Points();
    std::size_t i = 0;
    for (auto _ : state) {
        // The conversion from radians to a position is part of the measured time.
        benchmark::DoNotOptimize(utm.Format(geo::Position_t::FromRadians(points[i].position), geo::Wgs84Datum()));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

class RatioReporter_t : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Plain runs, or the medians of repeated ones.
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            // Aggregates carry a suffix after the last underscore: "UtmForward_median" is stored
            // as "UtmForward", while "_mean" or "_stddev" rows are skipped. This needs benchmark
            // names without an underscore of their own.
            const std::size_t cut = name.rfind('_');
            if (cut != std::string::npos) {
                if (name.substr(cut) != "_median") continue;
                name.erase(cut);
            }
            // A later report under the same name replaces the earlier one, so a median takes the
            // place of the single runs before it.
            seconds_[name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Prints nothing when either side is absent, for instance when a filter left it out. 300
        // over 150 prints 2.00.
        auto ratio = [&](const char* proj, const char* ours) {
            const auto p = seconds_.find(proj), o = seconds_.find(ours);
            if (p != seconds_.end() && o != seconds_.end())
                std::printf("  %-18s / %-10s %6.2f\n", proj, ours, p->second / o->second);
        };
        std::printf("\nPROJ time over ours on the same points (goal: at least 1.00):\n");
        ratio("ProjExactForward", "UtmForward");
        ratio("ProjApproxForward", "UtmForward");
        ratio("ProjExactInverse", "UtmInverse");
        ratio("ProjApproxInverse", "UtmInverse");
    }

private:
    // Time per iteration in the benchmark's time unit. No registration here sets a unit, so it
    // cancels out in the ratios.
    std::map<std::string, double> seconds_;
};

} // namespace

BENCHMARK(UtmForward);
BENCHMARK(ProjExactForward);
BENCHMARK(ProjApproxForward);
BENCHMARK(UtmInverse);
BENCHMARK(ProjExactInverse);
BENCHMARK(ProjApproxInverse);
BENCHMARK(UtmFormatText);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter_t reporter;
    // The reporter passed here takes the place of the default console one, which it extends.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
