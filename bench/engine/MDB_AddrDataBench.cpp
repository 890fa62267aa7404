// Address data decoded per second: the address block of a road of 1000 number nodes read and
// walked node by node (run lists, both house-number streams), and typed house numbers parsed.

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/queries/MDB_AddrData.h"
#include "mapengine/queries/MDB_HouseNum.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An encoded address block for one synthetic road is placed in an in-memory NET image, and the
// timed loop reads it and steps its postal, city and house-number parts once per node. LongRoad
// describes the data, and AddrNet_t encodes it and sets the map and road fields by hand instead of
// opening a map. The parsing benchmark shares none of this and cycles through a fixed set of
// texts.
constexpr std::uint16_t kNodes = 1000;

support::AddrData_t LongRoad()
{
    support::AddrData_t a;
    a.nodes = kNodes;
    a.postal.mode = 2;
    a.postal.single = 3;
    a.city.mode = 1;
    a.extraByte = true;
    a.hasSecond = true;
    a.longFirstLength = true;
    a.longSecondLength = true;
    a.first.start = 2;
    a.second.start = 2;
    std::int32_t at = 2;
    for (int n = 0; n < kNodes; ++n) {
        // Nodes 0, 4, 8 and so on get the value 3 with the list 5, 6, and the others get 7 with an
        // empty list, so the city walk meets entries of different sizes.
        a.city.runs.push_back({1, static_cast<std::uint8_t>(n % 4 == 0 ? 3 : 7), n % 4 == 0 ? std::vector<std::uint32_t>{5, 6}
                                                                                             : std::vector<std::uint32_t>{}});
        const support::HnumRange_t r{{{at, at + 10, 1}, {at + 1, at + 11, 2}}};
        // The first stream has one range per node and the second has the same range twice, which
        // is why the timed walk steps them differently.
        a.first.nodes.push_back({r});
        a.second.nodes.push_back({r, r});
        at += 12;
    }
    return a;
}

struct AddrNet_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(512);
    MDB_map_type map;
    MDB_ulnk_hdr_type road;
    AddrNet_t()
    {
        const support::Bytes_t block = support::EncodeAddress(LongRoad(), 10, 1, -1);
        image->Put("BENCH.NET", block);
        MDB_file_open(support::MemImage_t::Location(image), &map.net.file, "BENCH.NET");
        map.net.roads.length = static_cast<std::uint32_t>(block.size());
        // The same 10 is passed to EncodeAddress above, so change both together.
        map.net.shift_value = 10;
        road.labels[0] = 1;
        road.label_count = 1;
        road.has_address = true;
        road.address = 1;
        road.road_byte = block[0];
        // Repeats the extraByte setting of LongRoad, since no road record is read here to supply
        // it.
        road.extra_byte = true;
    }
};

void BM_AddressNodesDecoded(benchmark::State& state)
{
    AddrNet_t m;
    for (auto _ : state) {
        // The step calls below advance state held in b, so the block is read again in each
        // iteration to restart at the first node.
        MDB_addr_block_type b;
        if (MDB_addr_block_read(&m.map, &m.road, &b) != MDB_OK) {
            state.SkipWithError("address block");
            break;
        }
        for (int n = 0; n < kNodes; ++n) {
            MDB_addr_runs_next(&b.postal);
            MDB_addr_runs_next(&b.city);
            MDB_hnum_next_range(&b.stream[0]);
            // The second stream holds two ranges per node, so it is stepped until last_range marks
            // the end of the node's group.
            do
                MDB_hnum_next_range(&b.stream[1]);
            while (!b.stream[1].last_range);
        }
        // The last node starts at 2 + 12 * 999 = 11990, so a walk that lost step with the nodes
        // fails here instead of reporting a rate.
        if (b.stream[1].start[0] != 2 + 12 * (kNodes - 1)) {
            state.SkipWithError("second stream");
            break;
        }
        benchmark::DoNotOptimize(b.stream[1].end[1]);
    }
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}

void BM_HouseNumbersParsed(benchmark::State& state)
{
    const char* texts[] = {"12", "012", "N12W345", "12-5", "AB-12", "12A5", "ABCD12"};
    MDB_hnum_type out[8];
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(MDB_parse_house_number(texts[i++ % 7], out, 8));
    state.counters["texts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_AddressNodesDecoded);
BENCHMARK(BM_HouseNumbersParsed);
