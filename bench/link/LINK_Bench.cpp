// The device link's figures: serial blocks decoded per second from a stuffed byte stream; the
// time from the last byte of a fix on a pseudo-terminal to the position listener's call on the
// user-interface thread (median and 99th percentile); the CPU an idle connected link uses.
// Goals: decoding at least 100 MB/s; a fix reaches its listeners within 2 ms at the 99th
// percentile; an idle link under 1 % of a core.

#include "APP_LinkFixture.h"
#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"
#include "ios/IOS_Block.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <ctime>
#include <sys/resource.h>

namespace {

// Fix-sized blocks whose payload bytes are a quarter DLE, so stuffing is exercised.
std::vector<std::uint8_t> StuffedStream(std::size_t blocks)
{
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> payload(64);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = (i + b) % 4 == 0 ? 0x10 : static_cast<std::uint8_t>(i * 7 + b);
        const auto block = ios::EncodeBlock(iol::Frame_t(51, payload));
        stream.insert(stream.end(), block.begin(), block.end());
    }
    return stream;
}

void BM_DecodeStuffedStream(benchmark::State& state)
{
    const auto stream = StuffedStream(4096);
    std::size_t frames = 0;
    for (auto _ : state) {
        ios::ByteMachine_t machine;
        // In port-sized reads, as the receiver gets them.
        for (std::size_t at = 0; at < stream.size(); at += 256) {
            machine.Feed(stream.data() + at, std::min<std::size_t>(256, stream.size() - at));
            while (!machine.IsEmpty()) {
                benchmark::DoNotOptimize(machine.Pop());
                ++frames;
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["goal MB/s"] = 100;
}
BENCHMARK(BM_DecodeStuffedStream)->Unit(benchmark::kMillisecond);

struct Latencies_t {
    std::mutex mutex;
    std::map<double, std::chrono::steady_clock::time_point> written;  // by time of week
};

void BM_FixToListenerLatency(benchmark::State& state)
{
    std::vector<double> microseconds;
    for (auto _ : state) {
        // Declared before the unit, so that it outlives the unit's thread, which the observer
        // writes it from until the unit stops.
        Latencies_t latencies;
        auto pty = std::make_unique<sim::PtyPort_t>();
        const std::string path = pty->GetSlavePath();
        sim::SerialUnit_t unit(sim::Unit_t(sim::UnitConfig_t{}, sim::Track_t::Circle(4000)), std::move(pty), 20);
        unit.SetWriteObserver([&latencies](const iol::Frame_t& frame, std::chrono::steady_clock::time_point done) {
            if (frame.id != 51) return;
            std::lock_guard<std::mutex> hold(latencies.mutex);
            latencies.written[ioa::PvtData_t(frame, ioa::ProductData_t{}).timeOfWeek] = done;
        });
        linktest::LinkFixture_t fixture;
        fixture.settings->SetPort(path);
        fixture.services->wakeUp = false;
        fixture.services->quickWakeups = state.range(0) != 0;
        fixture.services->framesInFlight = static_cast<std::size_t>(state.range(1));
        fixture.Start();
        fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 1000; }, std::chrono::seconds(90));
        fixture.Stop();
        unit.SetWriteObserver({});
        std::lock_guard<std::mutex> hold(latencies.mutex);
        for (std::size_t i = 0; i < fixture.recorder.fixes.size(); ++i) {
            const auto at = latencies.written.find(fixture.recorder.fixes[i].timeOfWeek);
            if (at == latencies.written.end()) continue;
            microseconds.push_back(std::chrono::duration<double, std::micro>(fixture.recorder.arrivals[i] - at->second).count());
        }
    }
    std::sort(microseconds.begin(), microseconds.end());
    if (microseconds.empty()) return state.SkipWithError("no fix arrived");
    state.counters["fixes"] = static_cast<double>(microseconds.size());
    state.counters["median us"] = microseconds[microseconds.size() / 2];
    state.counters["p99 us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
    state.counters["goal p99 us"] = 2000;
}
// Arguments: whether the receive thread and the serving thread ask for quick wake-ups, and how
// many received frames may be on their way to the serving thread (1: each frame waits for the
// delivery of the one before, as a synchronous hand-over does). The program runs quick:1/inflight:64;
// the others are for comparison on the same machine in the same run.
BENCHMARK(BM_FixToListenerLatency)
    ->ArgNames({"quick", "inflight"})
    ->Args({0, 1})
    ->Args({0, 64})
    ->Args({1, 64})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThisThreadCpuSeconds()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// Connected, the unit reporting once a second, over a few seconds of wall time: the CPU of the
// link (the process less this serving thread and the simulated unit's thread), and of the
// whole process for comparison.
void BM_IdleConnectedLinkCpu(benchmark::State& state)
{
    double share = 0;
    double processShare = 0;
    for (auto _ : state) {
        auto pty = std::make_unique<sim::PtyPort_t>();
        const std::string path = pty->GetSlavePath();
        sim::SerialUnit_t unit(sim::Unit_t(sim::UnitConfig_t{}), std::move(pty), 1000);
        linktest::LinkFixture_t fixture;
        fixture.settings->SetPort(path);
        fixture.services->wakeUp = false;
        fixture.services->watchdogTimeout = [] { return 3000u; };
        fixture.Start();
        fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 2; }, std::chrono::seconds(30));
        const double cpu = ProcessCpuSeconds();
        const double serving = ThisThreadCpuSeconds();
        const double simulated = unit.GetThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        fixture.ServeFor(std::chrono::seconds(5));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double process = ProcessCpuSeconds() - cpu;
        share = (process - (ThisThreadCpuSeconds() - serving) - (unit.GetThreadCpuSeconds() - simulated)) / wall * 100;
        processShare = process / wall * 100;
        fixture.Stop();
    }
    state.counters["link cpu %"] = share;
    state.counters["process cpu %"] = processShare;
    state.counters["goal %"] = 1;
}
BENCHMARK(BM_IdleConnectedLinkCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
