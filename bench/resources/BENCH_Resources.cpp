// String lookups per second: the table access of the resource file, and win::LoadResourceString
// with the copy it returns. Figures are printed as items_per_second.

#include "pal/PAL_ResourceFile.h"
#include "win/WIN_Resource.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

constexpr std::uint32_t kStrings = 3000;

// A file shaped like a language file: thousands of short and medium texts on spread-out ids.
std::string BuildFile()
{
    pal::ResourceWriter_t writer;
    pal::VersionBlock_t block;
    block.version = {1, 0, 0, 1};
    block.translations = {0x04B00000};
    writer.SetVersion(block);
    for (std::uint32_t i = 0; i < kStrings; ++i)
        writer.Add(pal::ResourceKind_t::kString, 1000 + i * 3, std::string(8 + i % 56, 'a' + i % 26));
    return writer.Build();
}

std::vector<std::uint32_t> RandomIds()
{
    std::mt19937 random(42);
    std::vector<std::uint32_t> ids(4096);
    for (auto& id : ids) id = 1000 + (random() % kStrings) * 3;
    return ids;
}

void FindString(benchmark::State& state)
{
    const pal::ResourceFile_t file = pal::ResourceFile_t::Parse(BuildFile(), "bench.res");
    const auto ids = RandomIds();
    std::size_t i = 0;
    for (auto _ : state) {
        auto text = file.FindString(ids[i++ & 4095]);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FindString);

void LoadResourceString(benchmark::State& state)
{
    char path[] = "/tmp/bench_resourcesXXXXXX";
    const int fd = ::mkstemp(path);
    const std::string bytes = BuildFile();
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the resource file");
        return;
    }
    ::close(fd);
    const auto module = win::ResourceModule_t::Open(path, win::Version_t(1, 0, 0, 1));
    ::unlink(path);
    const auto ids = RandomIds();
    std::size_t i = 0;
    for (auto _ : state) {
        win::ResourceString_t s = win::LoadResourceString(*module, ids[i++ & 4095], __FILE__, __LINE__);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LoadResourceString);

} // namespace

BENCHMARK_MAIN();
