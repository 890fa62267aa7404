// Card pages: the CRC plus the check code of 512-byte pages with 16-byte spares, as formatting
// and checking compute them, over one programmer transfer's worth of pages (124 pages), beside
// the CRC alone of crcmod's C extension over the same bytes in the same run.
//
// Goal: at least 1 GB/s for CRC plus check code on one core.

#include "transfertool/usb/USB_Page.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kData = 512;
constexpr std::uint32_t kSpare = 16;
constexpr std::size_t kPages = 124;

std::vector<std::uint8_t> Pages()
{
    std::vector<std::uint8_t> bytes(kPages * (kData + kSpare));
    std::mt19937 random(5);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

void BM_PageCrcAndCheckCode(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = Pages();
    usb::Page_t format(kData, kSpare);
    for (auto _ : state) {
        for (std::size_t p = 0; p < kPages; ++p) {
            std::uint8_t* page = bytes.data() + p * (kData + kSpare);
            format.SetCounter(static_cast<std::uint32_t>(p));
            format.FormatSpare(page);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PageCrcAndCheckCode);

void BM_PageCheck(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = Pages();
    usb::Page_t format(kData, kSpare);
    for (std::size_t p = 0; p < kPages; ++p) {
        format.SetCounter(static_cast<std::uint32_t>(p));
        format.FormatSpare(bytes.data() + p * (kData + kSpare));
    }
    for (auto _ : state) {
        for (std::size_t p = 0; p < kPages; ++p) {
            format.SetCounter(static_cast<std::uint32_t>(p));
            format.CheckPage(bytes.data() + p * (kData + kSpare));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PageCheck);

// crcmod's C extension (python3-crcmod) over the same bytes: seconds per pass from Python.
void BM_CrcmodC(benchmark::State& state)
{
    const char* script =
        "/usr/bin/python3 -c \"import crcmod, crcmod._crcfunext, random, time\n"
        "random.seed(5); data = bytes(random.getrandbits(8) for _ in range(124 * 528))\n"
        "f = crcmod.mkCrcFun(0x11021, 0xFFFF, rev=True, xorOut=0)\n"
        "n = 2000; t = time.perf_counter()\n"
        "for _ in range(n): f(data)\n"
        "print((time.perf_counter() - t) / n)\"";
    for (auto _ : state) {
        FILE* pipe = ::popen(script, "r");
        double seconds = 0;
        if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1 || ::pclose(pipe) != 0) {
            state.SkipWithError("python3-crcmod with its C extension is not installed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPages * (kData + kSpare)));
}
BENCHMARK(BM_CrcmodC)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
