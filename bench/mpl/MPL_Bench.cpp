// Map product library against the bare engine, in the same run: opening every map of a
// 50-product catalogue, and walking every point, line and area of a map through the search
// iterators. Goal: the library adds at most 10 % to the engine's time.

#include "MPL_TestMaps.h"
#include "mapengine/core/MDB_Levels.h"
#include "mapengine/core/MDB_Search.h"
#include "mpl/MPL_Map.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kProducts = 50;

struct Catalogue_t {
    support::TempDir_t dir;
    std::vector<mpl::ImageLocation_t> images;
    std::vector<std::string> names;
    Catalogue_t()
    {
        for (int product = 0; product < kProducts; ++product) {
            support::MapDesc_t desc = support::GeneratedMap(48, 16, static_cast<std::uint32_t>(product + 1));
            char name[16];
            std::snprintf(name, sizeof name, "%08d", 10000 + product);
            desc.name = name;
            desc.mapId = static_cast<std::uint32_t>(0x100000 + product);
            char image[32];
            std::snprintf(image, sizeof image, "%08d.img", product + 1);
            mpltest::WriteMapImage(dir / image, {desc});
            images.emplace_back(dir / image, true, "", nullptr);
            names.push_back(desc.name);
        }
    }
};

Catalogue_t& Products()
{
    static Catalogue_t catalogue;
    return catalogue;
}

void OpenAllLibrary()
{
    Catalogue_t& c = Products();
    for (int i = 0; i < kProducts; ++i) {
        mpl::Map_t map;
        map.Open(static_cast<std::uint32_t>(i + 1) << 16 | 1, c.images[i], c.names[i]);
        benchmark::DoNotOptimize(map.GetMapId());
    }
}

void OpenAllBare()
{
    Catalogue_t& c = Products();
    for (int i = 0; i < kProducts; ++i) {
        MDB_map_type map;
        MDB_init_map_rec(&map);
        if (MDB_open_map(&map, c.names[i].c_str(), nullptr, c.images[i].EngineLocation()) != MDB_OK) std::abort();
        benchmark::DoNotOptimize(map.map_id);
        MDB_close_map(&map);
    }
}

std::size_t WalkLibrary(mpl::Map_t& map, const mpl::Criteria_t& all)
{
    std::size_t n = 0;
    for (const auto& p : map.SearchPoints(all)) n += p.point.type;
    for (const auto& l : map.SearchLines(all)) n += l.line.shape.points.size();
    for (const auto& a : map.SearchAreas(all)) n += a.area.points.size();
    return n;
}

std::size_t WalkBare(MDB_map_type* map, const MDB_box_type& box)
{
    std::size_t n = 0;
    auto start = [&] {
        MDB_select_level(map, 24, 0);
        map->query.box = box;
        map->query.secondary = *MDB_empty_box();
        MDB_reset_walk(map);
    };
    MDB_obj_info_type info;
    start();
    MDB_point_type p;
    for (int st = MDB_point_first(map, &p, &info); st == MDB_OK; st = MDB_point_next(map, &p, &info)) n += p.type;
    start();
    MDB_line_type l;
    for (int st = MDB_line_first(map, &l, 0x101, &info); st == MDB_OK; st = MDB_line_next(map, &l, 0x101, &info))
        n += l.shape.points.size();
    start();
    MDB_area_type a;
    for (int st = MDB_area_first(map, &a, 0x101, &info); st == MDB_OK; st = MDB_area_next(map, &a, 0x101, &info))
        n += a.points.size();
    return n;
}

struct SearchMaps_t {
    mpl::Map_t map;
    MDB_map_type bare;
    mpl::Criteria_t all;
    SearchMaps_t()
    {
        Catalogue_t& c = Products();
        map.Open(0x00010001, c.images[0], c.names[0]);
        MDB_init_map_rec(&bare);
        MDB_copy_map_rec(&bare, map.Record());
        all.bits = 24;
        all.box = map.GetBoundingBox();
    }
    ~SearchMaps_t() { MDB_close_map(&bare); }
};

SearchMaps_t& Search()
{
    static SearchMaps_t maps;
    return maps;
}

void BM_OpenCatalogue_Library(benchmark::State& state)
{
    for (auto _ : state) OpenAllLibrary();
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_OpenCatalogue_Library)->Unit(benchmark::kMillisecond);

void BM_OpenCatalogue_Engine(benchmark::State& state)
{
    for (auto _ : state) OpenAllBare();
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_OpenCatalogue_Engine)->Unit(benchmark::kMillisecond);

void BM_WalkMap_Iterators(benchmark::State& state)
{
    SearchMaps_t& s = Search();
    for (auto _ : state) benchmark::DoNotOptimize(WalkLibrary(s.map, s.all));
}
BENCHMARK(BM_WalkMap_Iterators)->Unit(benchmark::kMillisecond);

void BM_WalkMap_Engine(benchmark::State& state)
{
    SearchMaps_t& s = Search();
    for (auto _ : state) benchmark::DoNotOptimize(WalkBare(&s.bare, s.bare.box));
}
BENCHMARK(BM_WalkMap_Engine)->Unit(benchmark::kMillisecond);

// Median time of one call, the two sides interleaved so that both see the same machine.
std::pair<double, double> Interleaved(const std::function<void()>& library, const std::function<void()>& engine)
{
    std::vector<double> a, b;
    for (int round = 0; round < 41; ++round) {
        for (int side = 0; side < 2; ++side) {
            const auto t0 = std::chrono::steady_clock::now();
            (side == (round & 1) ? library : engine)();
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            (side == (round & 1) ? a : b).push_back(us);
        }
    }
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    std::nth_element(b.begin(), b.begin() + b.size() / 2, b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

void Report(const char* what, const std::pair<double, double>& t)
{
    std::printf("%-44s library %10.1f us  engine %10.1f us  overhead %+6.1f %% (goal <= 10 %%)\n", what, t.first,
                t.second, 100.0 * (t.first / t.second - 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Products();  // the catalogue is written before any timing
    benchmark::RunSpecifiedBenchmarks();
    SearchMaps_t& s = Search();
    Report("open every map of 50 products", Interleaved(OpenAllLibrary, OpenAllBare));
    Report("walk points, lines and areas of one map",
           Interleaved([&] { benchmark::DoNotOptimize(WalkLibrary(s.map, s.all)); },
                       [&] { benchmark::DoNotOptimize(WalkBare(&s.bare, s.bare.box)); }));
    benchmark::Shutdown();
    return 0;
}
