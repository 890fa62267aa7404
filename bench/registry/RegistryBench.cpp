// Settings objects on the registry store: 300 typed values built on an empty key (every default
// written back) and on a key that holds them all already, and reads of the cached values; and
// wide keys exported and walked.
#include "RegText.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times the registry classes with Google Benchmark against store files in temporary folders. Each
// benchmark function sets up its own Hive_t or WideHive_t ahead of the timed loop, and the
// destructor deletes the folder afterwards. The four settings cases share Construct and differ
// only in its two flags; the two export cases share Export in the same way.
enum class Mode_t { Off, Day, Night };

// 300 values of the kinds a settings object holds.
struct Settings_t {
    // Each pass adds one value of each kind, so 60 passes make the 300. The vectors are not
    // reserved, so relocating earlier elements as they grow is part of the construction cost.
    explicit Settings_t(const win::RegKey_t& key)
    {
        for (int i = 0; i < 60; ++i) {
            const std::string n = std::to_string(i);
            flags.emplace_back(key, "Flag" + n, i % 2 == 0);
            counts.emplace_back(key, "Count" + n, static_cast<std::uint32_t>(i));
            modes.emplace_back(key, "Mode" + n, Mode_t::Day);
            scales.emplace_back(key, "Scale" + n, 0.5 * i);
            names.emplace_back(key, "Name" + n, std::string("Orbalis v3.02 ") + n);
        }
    }
    std::vector<win::RegValue_t<bool>> flags;
    std::vector<win::RegValue_t<std::uint32_t>> counts;
    std::vector<win::RegValue_t<Mode_t>> modes;
    std::vector<win::RegValue_t<double>> scales;
    std::vector<win::RegValue_t<std::string>> names;
};

class Hive_t {
public:
    Hive_t()
    {
        char pattern[] = "/tmp/velmor-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        store_ = std::make_shared<pal::Registry_t>(dir_ + "/user-registry.db");
        root_ = std::make_unique<win::RegKey_t>(store_, "HKEY_CURRENT_USER");
    }
    ~Hive_t()
    {
        // The key goes first, then the store it was made from, and the folder last, so the files
        // are not deleted while these members still hold the store.
        root_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    win::RegKey_t Key(const std::string& path) const
    {
        return win::RegKey_t(*root_, path, win::RegKey_t::KeyCreator_t());
    }

private:
    std::string dir_;
    std::shared_ptr<pal::Registry_t> store_;
    std::unique_ptr<win::RegKey_t> root_;
};

void Construct(benchmark::State& state, bool full, bool batch)
{
    Hive_t hive;
    const win::RegKey_t filled = hive.Key("Software\\Velmor\\Full");
    // Built only for its side effect: the temporary is gone at the end of the statement, and the
    // defaults it wrote stay in the key for the timed rounds.
    if (full) Settings_t{filled};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An empty key is empty for one construction only, so each iteration takes a new path:
        // Empty0, Empty1 and so on. The full case copies the one filled key instead. Making the
        // key is not what is measured, hence the pause.
        const win::RegKey_t key = full ? filled : hive.Key("Software\\Velmor\\Empty" + std::to_string(round++));
        state.ResumeTiming();
        if (batch) {
            // The batch opens before the first value is built, and Commit runs inside the timed
            // part, so its cost counts. The settings are destroyed before the batch, also on the
            // clock.
            win::RegBatch_t scope(key);
            Settings_t settings(key);
            scope.Commit();
            benchmark::DoNotOptimize(settings);
        } else {
            Settings_t settings(key);
            benchmark::DoNotOptimize(settings);
        }
    }
    state.SetItemsProcessed(state.iterations() * 300);
}

void BM_Settings300_EmptyKey(benchmark::State& state) { Construct(state, false, false); }
void BM_Settings300_EmptyKey_Batch(benchmark::State& state) { Construct(state, false, true); }
void BM_Settings300_FullKey(benchmark::State& state) { Construct(state, true, false); }
void BM_Settings300_FullKey_Batch(benchmark::State& state) { Construct(state, true, true); }

void BM_ReadCached300(benchmark::State& state)
{
    Hive_t hive;
    const Settings_t settings(hive.Key("Software\\Velmor\\Cached"));
    for (auto _ : state) {
        // The sum gives the reads a use, so the compiler cannot drop them. With the defaults, i =
        // 3 adds 0 + 3 + 1 + 1 + 15 = 20: flag off, count 3, Day, 1.5 cut to 1, and a name of 15
        // characters.
        std::size_t sum = 0;
        for (int i = 0; i < 60; ++i) {
            sum += settings.flags[i].Get() + settings.counts[i].Get() + static_cast<int>(settings.modes[i].Get()) +
                   static_cast<std::size_t>(settings.scales[i].Get()) + settings.names[i].Get().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 300);
}

// A key of 20,000 values or 20,000 sub-keys, exported whole by the settings tool and walked by
// index as the product catalogue walks its products. Each costs in proportion to the children.
class WideHive_t {
public:
    explicit WideHive_t(bool subKeys)
    {
        char pattern[] = "/tmp/velmor-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        store_ = std::make_shared<pal::Registry_t>(dir_ + "/wide.db");
        std::string text = "[Wide]\n";
        // The values all land in Wide itself, while each sub-key gets a section of its own with
        // the single value Id.
        for (int i = 0; i < kChildren; ++i)
            text += subKeys ? "[Wide\\Key" + std::to_string(i) + "]\n\"Id\" = dword:1\n"
                            : "\"Value" + std::to_string(i) + "\" = string:\"text\"\n";
        std::vector<regtool::ParseError_t> errors;
        regtool::Apply(*store_, regtool::Parse(text, errors));
    }
    ~WideHive_t()
    {
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    pal::Registry_t& Store() { return *store_; }
    // For callers that build a RegKey_t from the shared pointer. They must let go of it before the
    // hive is destroyed, since the destructor drops only its own reference before deleting the
    // folder.
    std::shared_ptr<pal::Registry_t> Shared() { return store_; }

    static constexpr int kChildren = 20000;

private:
    std::string dir_;
    std::shared_ptr<pal::Registry_t> store_;
};

void Export(benchmark::State& state, bool subKeys)
{
    WideHive_t hive(subKeys);
    for (auto _ : state) benchmark::DoNotOptimize(regtool::Export(hive.Store(), {}, "").size());
    state.SetItemsProcessed(state.iterations() * WideHive_t::kChildren);
}
void BM_Export20000Values(benchmark::State& state) { Export(state, false); }
void BM_Export20000SubKeys(benchmark::State& state) { Export(state, true); }

void BM_WalkSubKeysByIndex20000(benchmark::State& state)
{
    WideHive_t hive(true);
    const win::RegKey_t root(hive.Shared(), "HKEY_CURRENT_USER");
    const win::RegKey_t wide(root, "Wide", win::RegKey_t::KeyReader_t());
    for (auto _ : state) {
        std::size_t ids = 0;
        // The count is asked for again at each step, so one walk makes 20,001 counts and 20,000
        // opens.
        for (std::uint32_t i = 0; i < wide.CountSubKeys(); ++i)
            ids += win::RegKey_t::OpenSubKeyAt(wide, i).GetValueCount();
        benchmark::DoNotOptimize(ids);
    }
    state.SetItemsProcessed(state.iterations() * WideHive_t::kChildren);
}

BENCHMARK(BM_Export20000Values)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export20000SubKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkSubKeysByIndex20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings300_EmptyKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings300_EmptyKey_Batch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings300_FullKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings300_FullKey_Batch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCached300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
