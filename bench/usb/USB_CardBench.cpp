// The card in the simulated programmer: a 128 MiB image erased, written and verified on a
// 128 MiB card (type 0x79, a few bad blocks) as a send does it, every page formatted, sent,
// read back and checked; beside it, the same bytes only copied through the simulator's pipes
// (no page formatting or checks), which is the floor the simulator itself sets.
//
// Goal: write and verify under 2 s.

#include "CARDSIM_Programmer.h"
#include "transfertool/usb/USB_DataCard.h"

#include "thr/THR_Event.h"

#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

namespace {

const std::set<std::uint16_t> kBad = {7, 1000, 5000};

std::string Image(std::size_t size)
{
    std::string image(size, '\0');
    std::mt19937 random(9);
    for (std::size_t i = 0; i < size; i += 4) {
        const std::uint32_t r = random();
        image.replace(i, 4, reinterpret_cast<const char*>(&r), 4);
    }
    std::fill(image.begin() + 512, image.begin() + 1024, '\0');
    return image;
}

void BM_WriteAndVerify128MiB(benchmark::State& state)
{
    auto programmer = std::make_shared<cardsim::Programmer_t>();
    programmer->InsertNewCard(0x79, 1, kBad);
    cardsim::Attach(programmer);
    thr::Event_t never;
    usb::DataCard_t card(never, cardsim::DevicePath(0), true, usb::CardAccess_t::kWrite);
    const std::string image = Image(card.Capacity());
    for (auto _ : state) {
        usb::Progress_t progress(0, usb::Phase_t::kStart);
        card.EraseAll(progress);
        std::istringstream in(image);
        card.WriteImage(in, static_cast<std::uint32_t>(image.size()), progress);
        in.clear();
        in.seekg(0);
        if (!card.VerifyImage(in, static_cast<std::uint32_t>(image.size()), progress)) state.SkipWithError("verify failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    cardsim::Detach();
}
BENCHMARK(BM_WriteAndVerify128MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pipes alone: the same number of bytes (with spares) written to and read from the
// simulated card in transfers of one buffer, without formatting or checking a page.
void BM_PipesOnly128MiB(benchmark::State& state)
{
    auto programmer = std::make_shared<cardsim::Programmer_t>();
    programmer->InsertNewCard(0x79, 1, {});
    cardsim::Attach(programmer);
    thr::Event_t never;
    usb::DataCardDevice_t device(never, cardsim::DevicePath(0));
    const std::uint32_t stride = 528, pages = 124, chip = 128u << 20;
    std::string buffer(pages * stride, '\x5A');
    for (auto _ : state) {
        std::size_t n = 0;
        device.Erase(0, 0, 3, chip / 16384, 16384);
        for (std::uint32_t i = 0; i < chip / 16384; ++i) device.CheckEraseStatus(0, i);
        device.StartProgram(0, 0, 4, 512);
        for (std::uint32_t at = 0; at < chip; at += pages * 512)
            device.WritePipe(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size(), n);
        device.EndProgram();
        device.StartRead(0, 0, 4, 512, true);
        for (std::uint32_t at = 0; at < chip; at += pages * 512)
            device.ReadPipe(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size(), n);
        device.EndRead();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * chip);
    cardsim::Detach();
}
BENCHMARK(BM_PipesOnly128MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
