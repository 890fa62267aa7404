// Objects decoded per second: every point, line and area of a generated map of 200,000 objects
// at its most detailed level, read through the file services; the RGN bytes they occupy per
// second; heap allocations per decoded object (the goal is none) and the peak memory.

#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"

#include "support/SUP_MapSamples.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// The replaced operator new allocates with malloc, so free is the matching release; GCC cannot
// see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

struct BenchMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(4096);
    MDB_map_type map;
    std::uint64_t objects = 0;
    std::uint64_t rgnBytes = 0;

    BenchMap_t()
    {
        const support::MapDesc_t desc = support::GeneratedMap(2000, 100, 7);
        support::BuildMap(desc).InstallInto(*image);
        if (MDB_open_map(&map, desc.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK) std::abort();
    }
    ~BenchMap_t() { MDB_close_map(&map); }
};

BenchMap_t& Map()
{
    static BenchMap_t m;
    return m;
}

// Decodes every object of the current level; returns the objects and adds the RGN bytes walked.
std::uint64_t DecodeLevel(MDB_map_type* map, MDB_point_type& p, MDB_line_type& l, MDB_area_type& a,
                          std::uint64_t* bytes)
{
    std::uint64_t objects = 0;
    MDB_reset_walk(map);
    while (MDB_next_subdivision(map, map->query.level) == MDB_OK) {
        const std::uint16_t n = map->tre.subdiv.number;
        *bytes += map->tre.subdiv.rgn_length;
        for (std::uint16_t i = 1;; ++i) {
            p.subdivision = n;
            p.index = i;
            if (MDB_point_decode(map, &p, nullptr) != MDB_OK) break;
            ++objects;
        }
        for (std::uint16_t i = 1;; ++i) {
            l.shape.subdivision = n;
            l.shape.index = i;
            if (MDB_line_decode(map, &l, 257, nullptr) != MDB_OK) break;
            ++objects;
        }
        for (std::uint16_t i = 1;; ++i) {
            a.subdivision = n;
            a.index = i;
            if (MDB_area_decode(map, &a, nullptr, 258) != MDB_OK) break;
            ++objects;
        }
    }
    return objects;
}

void BM_DecodeDetailedLevel(benchmark::State& state)
{
    BenchMap_t& m = Map();
    MDB_map_type* map = &m.map;
    map->query.level = map->tre.lowest_level;
    MDB_point_type p;
    MDB_line_type l;
    MDB_area_type a;
    std::uint64_t bytes = 0;
    DecodeLevel(map, p, l, a, &bytes);  // warms the point arrays
    std::uint64_t objects = 0, rgn = 0;
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) {
        objects += DecodeLevel(map, p, l, a, &rgn);
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = g_allocations.load() - before;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.SetItemsProcessed(static_cast<std::int64_t>(objects));
    state.SetBytesProcessed(static_cast<std::int64_t>(rgn));
    state.counters["objects"] = static_cast<double>(objects) / static_cast<double>(state.iterations());
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
    state.counters["RGN_MB/s"] =
        benchmark::Counter(static_cast<double>(rgn) / 1e6, benchmark::Counter::kIsRate);
    state.counters["allocs/object"] = objects ? static_cast<double>(allocations) / static_cast<double>(objects) : 0;
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenMap(benchmark::State& state)
{
    BenchMap_t& m = Map();
    MDB_map_type map;
    for (auto _ : state) {
        if (MDB_open_map(&map, m.map.name, nullptr, m.map.location) != MDB_OK) state.SkipWithError("open failed");
        MDB_close_map(&map);
    }
}

} // namespace

BENCHMARK(BM_DecodeDetailedLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMap)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
