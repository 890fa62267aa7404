// Tide predictions as the tide graph asks for them: seven days at 60 samples an hour (a week
// view) and one day (a scroll step), for stations of 37, 60 and 120 constituents, beside
// @neaps/tide-predictor's timeline of the same span in the same run (its station has the same
// standard 37 constituents, made up to the count with more of its own).
//
// Goals: a week under 5 ms, a scroll step under 1 ms, at least 5 times faster than the peer.

#include "TideBenchStation.h"
#include "cel/tides/CEL_Tides.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kStandardNames[37] = {"M2",  "S2",  "N2",  "K1",  "M4",   "O1",  "M6",  "MK3", "S4",   "MN4",
                                        "NU2", "S6",  "MU2", "2N2", "OO1",  "LAM2", "S1", "M1",  "J1",   "MM",
                                        "SSA", "SA",  "MSF", "MF",  "RHO1", "Q1",  "T2",  "R2",  "2Q1",  "P1",
                                        "2SM2", "M3", "L2",  "2MK3", "K2",  "M8",  "MS4"};

void PredictDays(benchmark::State& state, int days)
{
    const std::vector<tide_constituent_rec> recs = TideBenchConstituents(static_cast<int>(state.range(0)));
    tide_station_data s;
    s.z0 = 8000;
    s.constituents = recs.data();
    s.count = static_cast<std::uint16_t>(recs.size());
    const std::uint32_t start = tide_day_start(2026, 3, 10) + 15 * 3600;
    std::vector<float> heights(24 * 60 + 1);
    tide_out_event events[12];
    for (auto _ : state) {
        for (int d = 0; d < days; ++d) {
            const bool ok = tide_predict(s, start + static_cast<std::uint32_t>(d) * 86400, 0, events, 12, heights.data(),
                                         static_cast<int>(heights.size()));
            if (!ok) state.SkipWithError("prediction failed");
            benchmark::DoNotOptimize(heights.data());
        }
    }
}

void BM_TideWeek(benchmark::State& state)
{
    PredictDays(state, 7);
}

void BM_TideScrollStep(benchmark::State& state)
{
    PredictDays(state, 1);
}

BENCHMARK(BM_TideWeek)->Arg(37)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TideScrollStep)->Arg(37)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);

// The peer's mean time for one prediction of `days` days at one sample a minute, in ms (-1 when
// Node or the package is missing).
double PeerMs(int count, int days)
{
    std::ifstream package(TIDES_PEER_DIR "/node_modules/@neaps/tide-predictor/package.json");
    if (!package.good()) return -1;
    char name[] = "/tmp/bench_tidesXXXXXX";
    if (mkstemp(name) < 0) return -1;
    {
        std::ofstream q(name);
        q << "{\"constituents\":[";
        for (int i = 0; i < 37; ++i)
            q << (i ? "," : "") << "{\"name\":\"" << kStandardNames[i] << "\",\"amplitude\":0.1,\"phase\":" << i * 37 % 360
              << "}";
        q << "],\"count\":" << count << ",\"offset\":2,\"start\":\"2026-03-10T15:00:00Z\",\"end\":\"2026-03-"
          << 10 + days << "T15:00:00Z\",\"step\":60,\"repeat\":20}";
    }
    const std::string command = std::string("cd '") + TIDES_PEER_DIR + "' && node predict.mjs < '" + name + "'";
    double ms = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        char reply[256] = {};
        const std::size_t n = std::fread(reply, 1, sizeof reply - 1, p);
        pclose(p);
        const std::string text(reply, n);
        const std::size_t at = text.find("\"ms\":");
        if (at != std::string::npos) ms = std::strtod(text.c_str() + at + 5, nullptr);
    }
    std::remove(name);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n@neaps/tide-predictor 0.11.0 (Node %s), same span and sampling:\n", "20");
    for (int count : {37, 60, 120}) {
        const double week = PeerMs(count, 7), day = PeerMs(count, 1);
        if (week < 0) {
            std::printf("  peer not installed (npm ci in tests/cel_tides/neaps)\n");
            break;
        }
        std::printf("  %3d constituents: week %8.2f ms, scroll step %7.2f ms\n", count, week, day);
    }
    return 0;
}
